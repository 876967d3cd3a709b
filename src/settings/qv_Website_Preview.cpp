// The web-site options' model of the generated site: the top section with its tab strip,
// the contents pane drawn with the chosen colours, fonts and tree pictures, its refresh
// from storage or from the fields, the clicks that lead to a setting, and the highlight
// example of the Search page.

#include "settings/qv_Website.h"

#include "common/qv_ColorBox.h"
#include "common/qv_FormParts.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "data/qv_DataHost.h"
#include "data/qv_PropertyNumbers.h"
#include "data/qv_dm.h"
#include "platform/richtext/RichViewEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qv {

namespace {

// The form's own tab picture: a tab with its caption.
QPixmap DefaultTab(const QString &caption)
{
    QPixmap pm(84, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The half-pixel coordinates put the one-pixel pen on pixel centres, which keeps the top edge
    // sharp under antialiasing. The path is left open at the bottom: the fill closes it by itself,
    // but no line is drawn there.
    path.moveTo(0.5, 23.5);
    path.lineTo(6.5, 2.5);
    path.lineTo(77.5, 2.5);
    path.lineTo(83.5, 23.5);
    p.fillPath(path, QColor(0xDD, 0xE6, 0xF4));
    p.setPen(QColor(0x5A, 0x78, 0xA8));
    p.drawPath(path);
    p.setPen(Qt::black);
    p.drawText(QRect(0, 3, 84, 21), Qt::AlignCenter, caption);
    return pm;
}

// The form's own tree pictures: a closed book, an open book and a page.
QPixmap DefaultTreePicture(char kind)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(0x30, 0x50, 0x90));
    // A kind other than 'p' or 'c' draws the open book; BuildContentsModel passes 'o' for it.
    if (kind == 'p') {
        p.fillRect(3, 1, 10, 14, Qt::white);
        // An outline reaches one pixel beyond its given size: 3 + 10 ends at column 13 and 1 + 14
        // at row 15, the last row of the picture.
        p.drawRect(3, 1, 10, 14);
        // Draws three text lines, at y = 4, 7 and 10.
        for (int y = 4; y < 13; y += 3)
            p.drawLine(5, y, 11, y);
    } else if (kind == 'c') {
        p.fillRect(2, 2, 12, 12, QColor(0x50, 0x78, 0xC0));
        p.drawRect(2, 2, 12, 12);
    } else {
        p.fillRect(1, 3, 6, 10, Qt::white);
        p.fillRect(9, 3, 6, 10, Qt::white);
        p.drawRect(1, 3, 6, 10);
        p.drawRect(9, 3, 6, 10);
    }
    return pm;
}

// The example's sentence and the words of it that a search for them marks, in the UI language;
// a translation whose words are not in its sentence falls back to the English pair.
struct THighlightExample {
    QString text, words;
    // Index of words within text. HighlightExampleText returns it as 0 or more, and
    // HighlightExample relies on that.
    qsizetype at = 0;
};

THighlightExample HighlightExampleText()
{
    THighlightExample e{LoadStrWDef(QStringLiteral("IDS_HIGHLIGHT_EXAMPLE_TEXT"), QString()),
                        LoadStrWDef(QStringLiteral("IDS_HIGHLIGHT_EXAMPLE_WORDS"), QString())};
    // Blank words are rejected before the search, because indexOf finds an empty string at 0 and
    // would report a match.
    e.at = e.words.trimmed().isEmpty() ? -1 : e.text.indexOf(e.words);
    // The English words start at 11: "Search " takes 7 characters and "for " 4.
    if (e.at < 0)
        e = {QStringLiteral("Search for help topic words"), QStringLiteral("help topic"), 11};
    return e;
}

// How the generated search marks the words in a result: as one phrase or word by word.
QPixmap HighlightExample(const THighlightExample &e, bool phrase)
{
    // The same font is used for measuring and for painting; otherwise the marks would not line up
    // with the letters. The picture leaves 4 pixels at each side of the text and 2 above and
    // below.
    QFont f;
    f.setPointSize(9);
    const QFontMetrics m(f);
    QPixmap pm(m.horizontalAdvance(e.text) + 8, m.height() + 4);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setFont(f);
    const QColor mark(0xFF, 0xDF, 0x2B);
    // The left edge of a mark is the width of the text before it plus the 4-pixel margin, the same
    // margin the text is drawn with. The marks are painted before the text, which would otherwise
    // be covered.
    auto markSpan = [&](qsizetype from, qsizetype length) {
        const int x = m.horizontalAdvance(e.text.left(from));
        p.fillRect(4 + x, 2, m.horizontalAdvance(e.text.mid(from, length)), m.height(), mark);
    };
    if (phrase) {
        markSpan(e.at, e.words.size());
    } else {
        qsizetype from = e.at;
        // Each search starts behind the previous match, so a repeated word marks its next
        // occurrence. With the English pair, "help" is found at 11 and from becomes 15, then
        // "topic" is found at 16. The space at 15 stays unmarked, which is the visible difference
        // from the phrase. A search cannot miss, because the words stand in this order from e.at
        // on.
        for (const QString &word : e.words.split(u' ', Qt::SkipEmptyParts)) {
            from = e.text.indexOf(word, from);
            markSpan(from, word.size());
            from += word.size();
        }
    }
    p.drawText(QRect(4, 2, pm.width(), m.height()), Qt::AlignLeft | Qt::AlignVCenter, e.text);
    return pm;
}

QString ImagePath(const QString &name) { return WebImagesFolder() + QLatin1Char('/') + name; }

// Loads a picture of the web-site images folder into the labels; a missing file leaves them.
void LoadPreviewPicture(const QString &name, std::initializer_list<QLabel *> labels)
{
    if (name.isEmpty() || !QFileInfo(ImagePath(name)).isFile())
        return;
    QPixmap pm;
    // A file that exists but cannot be read as a picture also leaves the labels as they are.
    if (!pm.load(ImagePath(name)))
        return;
    for (QLabel *l : labels) {
        l->setPixmap(pm);
        // LayOutTabs places the tabs by their label sizes, so the size has to follow the picture.
        // The tree labels have a fixed size of 16 by 16 and keep it.
        l->resize(pm.size());
    }
}

// An empty family or a size of 0 or less keeps what the label has now, which may come from an
// earlier refresh. The weight is not touched, so BuildModel sets bold itself after calling this.
void SetLabelLook(QLabel *label, const QString &family, int size, TColor color)
{
    QFont f = label->font();
    if (!family.isEmpty())
        f.setFamily(family);
    if (size > 0)
        f.setPointSize(size);
    label->setFont(f);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, TColorToQColor(color));
    label->setPalette(p);
}

// Text that is not a number, including an empty one, throws when strict and gives 0 otherwise.
// BuildModel is strict for the fields on the form; for stored values the 0 makes SetLabelLook keep
// the label's size. For example " 12 " gives 12 in both modes.
int Size(const QString &text, bool strict)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok && strict)
        throw std::runtime_error(("\"" + text + "\" is not a valid integer value").toStdString());
    return ok ? n : 0;
}

} // namespace

QWidget *TfrmWebsite::BuildTopPane()
{
    auto *pane = new QWidget(this);
    auto *v = new QVBoxLayout(pane);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    rvV = Named(new RichViewEdit(pane), "rvV");
    rvV->SetStyle(MakeTopSectionStyle());
    rvV->setMinimumHeight(69);
    v->addWidget(BuildToolbar(pane));
    v->addWidget(rvV, 1);
    // A child of the editor itself and in no layout, so it lies over the text area. LayOutTabs has
    // to place it whenever the editor or a tab changes size.
    pnlImages = Named(new QWidget(rvV), "pnlImages");
    pnlImages->setAutoFillBackground(true);
    // The table holds the addresses of the members, so that the loop can create each label and
    // store it in its member.
    const std::tuple<QLabel **, const char *, const char *> tabs[] = {
        {&imgContents, "imgContents", "Contents"}, {&imgIndex, "imgIndex", "Index"}, {&imgSearch, "imgSearch", "Search"}};
    for (const auto &[img, name, caption] : tabs) {
        *img = Named(new QLabel(pnlImages), name);
        (*img)->setPixmap(DefaultTab(QLatin1String(caption)));
        (*img)->resize((*img)->pixmap().size());
        (*img)->setCursor(Qt::PointingHandCursor);
        (*img)->installEventFilter(this);
    }
    // Lets eventFilter see the editor's Resize, after which the tab strip must move.
    rvV->installEventFilter(this);
    // Set after BuildToolbar, because the handler uses the boxes and the format bar made there.
    // Entering the editor refreshes them as well as a style change does.
    rvV->OnCurTextStyleChanged = [this] { rvVCurTextStyleChanged(); };
    rvV->OnEnter = [this] { rvVCurTextStyleChanged(); };
    ConnectEditorControls();
    return pane;
}

QWidget *TfrmWebsite::BuildContentsModel()
{
    pnlTOC = Named(new QFrame(this), "pnlTOC");
    // The member is used through a wider type here; the cast holds because the line above has just
    // created a QFrame.
    static_cast<QFrame *>(pnlTOC)->setFrameShape(QFrame::StyledPanel);
    pnlTOC->setAutoFillBackground(true);
    pnlTOC->setMinimumWidth(180);
    auto *v = new QVBoxLayout(pnlTOC);
    labWTitle = Named(new QLabel(pnlTOC), "labWTitle");
    v->addWidget(labWTitle);
    auto *rows = new QGridLayout;
    const std::tuple<QLabel **, const char *, QLabel **, const char *, char> entries[] = {
        {&imgOpen, "imgOpen", &labLastVisited, "labLastVisited", 'o'},
        {&imgTopic, "imgTopic", &labActiveColor, "labActiveColor", 'p'},
        {&imgTopic2, "imgTopic2", &labTopicTitle, "labTopicTitle", 'p'},
        {&imgClosed, "imgClosed", &labHeadingTitle, "labHeadingTitle", 'c'}};
    int row = 0;
    // The fixed size with scaled contents keeps the rows even when LoadPreviewPicture later puts
    // in a picture of another size.
    for (const auto &[img, imgName, label, labelName, kind] : entries) {
        *img = Named(new QLabel(pnlTOC), imgName);
        (*img)->setPixmap(DefaultTreePicture(kind));
        (*img)->setFixedSize(16, 16);
        (*img)->setScaledContents(true);
        *label = Named(new QLabel(pnlTOC), labelName);
        rows->addWidget(*img, row, 0);
        rows->addWidget(*label, row, 1);
        ++row;
    }
    rows->setColumnStretch(1, 1);
    v->addLayout(rows);
    auto *line = new QFrame(pnlTOC);
    line->setFrameShape(QFrame::HLine);
    v->addWidget(line);
    labCopyright = Named(new QLabel(pnlTOC), "labCopyright");
    labCopyright->setWordWrap(true);
    labCopyright->setTextFormat(Qt::PlainText);
    labCopyright->setMinimumHeight(73);
    labCopyright->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    v->addWidget(labCopyright);
    v->addStretch(1);
    // Plain text makes a title containing markup appear as typed. The event filter turns clicks on
    // these labels into jumps to the matching setting.
    for (QLabel *l : {labWTitle, labLastVisited, labActiveColor, labTopicTitle, labHeadingTitle}) {
        l->setTextFormat(Qt::PlainText);
        l->setCursor(Qt::PointingHandCursor);
        l->installEventFilter(this);
    }
    labCopyright->installEventFilter(this);
    return pnlTOC;
}

void TfrmWebsite::ConnectRefreshTriggers()
{
    // Only the author's own typing or choosing rebuilds: loading never does.
    for (QLineEdit *e : {fldTOCTitle, fldTOCSize, fldHSize, fldCText, fldCSize})
        connect(e, &QLineEdit::textEdited, this, &TfrmWebsite::LoadCurrentSimulation);
    // A choice from the list and typing are separate signals, and both are needed. A box that is
    // not editable has no line edit, hence the test.
    for (QComboBox *b : {cmbTOCFont, fldHFont, fldCFont}) {
        connect(b, &QComboBox::textActivated, this, &TfrmWebsite::LoadCurrentSimulation);
        if (b->lineEdit())
            connect(b->lineEdit(), &QLineEdit::textEdited, this, &TfrmWebsite::LoadCurrentSimulation);
    }
    // The clicked signal, unlike toggled, is not sent when code sets the check box.
    connect(xbxHBold, &QCheckBox::clicked, this, &TfrmWebsite::LoadCurrentSimulation);
}

// Shows the stored values, and also sets the background colour box and the background picture's
// name from them.
void TfrmWebsite::LoadSimulation()
{
    try {
        BuildModel(false);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("LoadSimulation exception: ") + QString::fromUtf8(e.what()));
    }
}

// Shows what the form holds at the moment. A size that is not a number stops the refresh at that
// step: with a bad heading size the pane colour and the title are already updated, while the
// headings and everything after them keep their former look until the next refresh.
void TfrmWebsite::LoadCurrentSimulation()
{
    try {
        BuildModel(true);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("LoadCurrentSimulation; exception: ") + QString::fromUtf8(e.what()));
    }
}

// One routine serves both sources, so that the stored and the edited view cannot drift apart: pick
// takes the field's text when fromControls is true and the dsWeb column otherwise. The check boxes
// of the tabs are read from the form in both modes, so they must be loaded before LoadSimulation
// is called.
void TfrmWebsite::BuildModel(bool fromControls)
{
    DataSet &web = m_dm.dsWeb;
    auto stored = [&web](const char *column) { return web.FieldByName(QLatin1String(column)).AsString(); };
    auto pick = [&](const char *column, const QString &field) { return fromControls ? field : stored(column); };

    // 1.
    QPalette toc = pnlTOC->palette();
    toc.setColor(QPalette::Window, TColorToQColor(HtmlToColor(pick("BackColor", fldCBackColor->text()))));
    pnlTOC->setPalette(toc);
    // Both colours are read here but used in step 3, for the labels of the last visited heading
    // and the active topic.
    const TColor lastVisited = HtmlToColor(pick("LastVisitedColor", fldCLastVisitedColor->text()));
    const TColor active = HtmlToColor(pick("Activecolor", fldCActiveColor->text()));
    // 2.
    labWTitle->setText(pick("TitleText", fldTOCTitle->text()));
    SetLabelLook(labWTitle, pick("TitleFont", cmbTOCFont->currentText()), Size(pick("TitleSize", fldTOCSize->text()), fromControls),
                 HtmlToColor(pick("TitleColor", fldCTOCColor->text())));
    // 3.
    const QString headingFont = pick("HeadingFont", fldHFont->currentText());
    const int headingSize = Size(pick("HeadingSize", fldHSize->text()), fromControls);
    const TColor headingColor = HtmlToColor(pick("HeadingColor", fldHColor->text()));
    const QString headingTitle = LoadStrW(QStringLiteral("IDS_NORMAL_HEADING_TITLE"));
    const QString topicTitle = LoadStrW(QStringLiteral("IDS_NORMAL_TOPIC_TITLE"));
    labLastVisited->setText(headingTitle);
    labActiveColor->setText(topicTitle);
    labTopicTitle->setText(topicTitle);
    labHeadingTitle->setText(headingTitle);
    SetLabelLook(labLastVisited, headingFont, headingSize, lastVisited);
    SetLabelLook(labActiveColor, headingFont, headingSize, active);
    SetLabelLook(labTopicTitle, headingFont, headingSize, headingColor);
    SetLabelLook(labHeadingTitle, headingFont, headingSize, headingColor);
    // Taken after SetLabelLook, so that the new family and size are kept and only the weight
    // changes. The stored property counts as bold only when it is exactly "Yes".
    QFont bold = labTopicTitle->font();
    bold.setBold(fromControls ? xbxHBold->isChecked() : m_host.GetProjectProperty(pp::WebHeadingsBold) == QLatin1String("Yes"));
    labTopicTitle->setFont(bold);
    // Only labTopicTitle shows the bold setting. The other labels are set to normal explicitly,
    // since SetLabelLook would leave their weight alone.
    for (QLabel *l : {labLastVisited, labActiveColor, labHeadingTitle}) {
        QFont f = l->font();
        f.setBold(false);
        l->setFont(f);
    }
    // 4.
    labCopyright->setText(pick("CopyrightText", fldCText->text()));
    SetLabelLook(labCopyright, pick("CopyrightFont", fldCFont->currentText()),
                 Size(pick("CopyrightSize", fldCSize->text()), fromControls), HtmlToColor(pick("CopyrightColor", fldCColor->text())));
    // 5.
    LoadPreviewPicture(pick("ImageOpen", fldImageOpen->text()), {imgOpen});
    LoadPreviewPicture(pick("ImageClosed", fldImageClosed->text()), {imgClosed});
    // Both page entries show the same picture.
    LoadPreviewPicture(pick("ImageTopic", fldImageTopic->text()), {imgTopic, imgTopic2});
    // 6.
    const TColor top = fromControls ? cobBackColor->Selected() : HtmlToColor(stored("TopBackColor"));
    rvV->SetBackgroundColor(int(top));
    if (!fromControls)
        cobBackColor->SetSelected(top);
    // The strip lies over the editor, so it takes the same background colour to look like part of
    // it.
    QPalette strip = pnlImages->palette();
    strip.setColor(QPalette::Window, TColorToQColor(top));
    pnlImages->setPalette(strip);
    // 7. The background picture always follows the stored name.
    const QString back = stored("TopBackImage");
    fldBackImage->setText(back);
    // An empty name removes the picture. A name whose file is missing or unreadable leaves the
    // current one in place.
    if (back.isEmpty()) {
        rvV->SetBackgroundPicture(QImage());
    } else if (QFileInfo(ImagePath(back)).isFile()) {
        QImage picture(ImagePath(back));
        if (!picture.isNull())
            rvV->SetBackgroundPicture(picture.convertToFormat(QImage::Format_RGB32));
    }
    // 8.
    const std::tuple<QLabel *, QCheckBox *, const char *, QLineEdit *> tabs[] = {
        {imgContents, xbxContentsTab, "ContentsImage", fldContentsTab},
        {imgIndex, xbxIndexTab, "IndexImage", fldIndexTab},
        {imgSearch, xbxSearchTab, "SearchImage", fldSearchTab}};
    for (const auto &[img, box, column, field] : tabs) {
        img->setVisible(box->isChecked());
        const QString name = pick(column, field->text());
        // A tab that is switched on but has no picture name shrinks to nothing, so LayOutTabs
        // gives it no room. The drawn default is then gone until a named picture is loaded.
        if (box->isChecked() && name.isEmpty()) {
            img->setPixmap(QPixmap());
            img->resize(0, 0);
        } else {
            // Also runs for a tab that is switched off, so its picture is ready when it is shown
            // again.
            LoadPreviewPicture(name, {img});
        }
    }
    // 9.
    LayOutTabs();
}

// Puts the shown tabs side by side and fits the strip around them. Three default tabs of 84 by 24
// land at x = 0, 84 and 168, in a strip of 252 by 24.
void TfrmWebsite::LayOutTabs()
{
    int x = 0, height = 0;
    for (QLabel *img : {imgContents, imgIndex, imgSearch}) {
        // isHidden tells whether the tab itself was hidden. isVisible would also be false while
        // the dialog or the strip is not showing, and the tabs would then be skipped.
        if (img->isHidden())
            continue;
        img->move(x, 0);
        x += img->width();
        height = qMax(height, img->height());
    }
    pnlImages->resize(x, height);
    // Places the strip in the lower left corner inside the frame. With a height of 69, a frame of
    // 1 and tabs of 24, y is 69 - 1 - 24 = 44.
    pnlImages->move(rvV->frameWidth(), rvV->height() - rvV->frameWidth() - height);
    pnlImages->setVisible(x > 0);
    pnlImages->raise();
}

// Serves the editor and the labels that BuildTopPane and BuildContentsModel registered. It acts on
// an event without consuming it: the base class still decides the result.
bool TfrmWebsite::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == rvV && event->type() == QEvent::Resize)
        LayOutTabs();
    // The type is tested before the cast, because only a mouse event may be read as a QMouseEvent.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == imgContents)
            imgContentsClick();
        else if (watched == imgIndex)
            imgIndexClick();
        else if (watched == imgSearch)
            imgSearchClick();
        else if (watched == labWTitle)
            labWTitleClick();
        else if (watched == labLastVisited || watched == labActiveColor || watched == labTopicTitle || watched == labHeadingTitle)
            labLastVisitedClick();
        else if (watched == labCopyright)
            labCopyrightClick();
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmWebsite::imgContentsClick() { pcMain->setCurrentWidget(tsContents); }
void TfrmWebsite::imgIndexClick() { pcMain->setCurrentWidget(tsIndex); }
void TfrmWebsite::imgSearchClick() { pcMain->setCurrentWidget(tsSearch); }

void TfrmWebsite::labWTitleClick()
{
    // The page is switched first, since a field on a page that is not showing cannot take the
    // focus at once.
    pcMain->setCurrentWidget(tsContents);
    fldTOCTitle->setFocus();
    fldTOCTitle->selectAll();
}

// Shared by the four heading and topic labels, because one heading font and size applies to them
// all.
void TfrmWebsite::labLastVisitedClick()
{
    pcMain->setCurrentWidget(tsContents);
    fldHFont->setFocus();
}

void TfrmWebsite::labCopyrightClick()
{
    pcMain->setCurrentWidget(tsContents);
    fldCText->setFocus();
    fldCText->selectAll();
}

// Toggles the example, using the first picture's hidden state as the only record of whether it is
// open. The positions are worked out anew on each click, from the current sizes of the buttons and
// pictures.
void TfrmWebsite::btnShowExampleClick()
{
    const bool show = imgPhrase->isHidden();
    if (show) {
        // The pictures are drawn on the first showing and reused after that.
        if (imgPhrase->pixmap().isNull()) {
            const THighlightExample e = HighlightExampleText();
            imgPhrase->setPixmap(HighlightExample(e, true));
            imgIndividually->setPixmap(HighlightExample(e, false));
            // A picture of text says its text to a screen reader.
            imgPhrase->setAccessibleName(e.text);
            imgIndividually->setAccessibleName(e.text);
            imgPhrase->adjustSize();
            imgIndividually->adjustSize();
        }
        // The buttons move left to make room for the pictures below them. If the first button is
        // 20 high and its picture 20, the picture covers y = 47 to 66, so the second button goes
        // to 67 instead of 65.
        cbxHighlightAsOnePhrase->move(16, 27);
        imgPhrase->move(36, 27 + cbxHighlightAsOnePhrase->height());
        // Below the first picture where the font's taller lines (Japanese, Chinese) make it
        // reach past the second button's place.
        cbxHighlightAnyMatchingWord->move(16, qMax(65, imgPhrase->geometry().bottom() + 1));
        imgIndividually->move(36, cbxHighlightAnyMatchingWord->y() + cbxHighlightAnyMatchingWord->height());
        // Makes the group tall enough for the second picture plus 8 pixels, wherever the steps
        // above have put it.
        grpHighlightBehavior->setMinimumHeight(imgIndividually->y() + imgIndividually->height() + 8);
        btnShowExample->setText(LoadStrWDef(QStringLiteral("IDS_HIDE_EXAMPLE"), QStringLiteral("Hide the example")));
    } else {
        // Returns to the compact layout with fixed places; the pictures are only hidden and keep
        // their content.
        cbxHighlightAsOnePhrase->move(32, 27);
        cbxHighlightAnyMatchingWord->move(32, 59);
        grpHighlightBehavior->setMinimumHeight(110);
        btnShowExample->setText(LoadStrWDef(QStringLiteral("IDS_SHOW_AN_EXAMPLE"), QStringLiteral("Show an example")));
    }
    imgPhrase->setVisible(show);
    imgIndividually->setVisible(show);
    // The new caption changes the button's width, so the size is adjusted before PlaceShowExample
    // runs.
    btnShowExample->adjustSize();
    PlaceShowExample();
}

} // namespace qv
