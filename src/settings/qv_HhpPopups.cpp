// The Popups page of the HTML Help options: the four style buttons, the example pictures,
// the flyover preview and the way to the theme manager.

#include "settings/qv_HhpPopups.h"

#include "common/KxIni.h"
#include "common/qv_FormParts.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "data/qv_DataHost.h"
#include "data/qv_PropertyNumbers.h"
#include "platform/forms/Dialogs.h"
#include "settings/qv_FlyoverPopups.h"
#include "settings/qv_FlyoverThemes.h"
#include "settings/qv_HHP.h"

#include <QButtonGroup>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

namespace {

// The form's own example pictures: a page with a link and the popup each kind shows.
QPixmap ExamplePicture(int kind)
{
    // The pictures are drawn in code, so each page has one even when no image file is found for
    // the language. LoadExamplePictures may replace those of kinds 0 to 2 later.
    QPixmap p(240, 150);
    p.fill(Qt::white);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QColor(0x90, 0x90, 0x90));
    // An outline drawn with a one-pixel pen is one pixel larger than its rectangle, so 239 x 149
    // just reaches the last column and row of the 240 x 150 picture.
    g.drawRect(0, 0, 239, 149);
    g.setPen(QColor(0xA0, 0xA0, 0xA0));
    // Nine grey lines, from y = 18 to y = 130, stand for the page's text. The third, at y = 46,
    // stops at x = 60 to make room for the green link line, which starts at x = 64.
    for (int y = 18; y < 140; y += 14)
        g.drawLine(12, y, y == 46 ? 60 : 220, y);
    g.setPen(QColor(0x00, 0x66, 0x00));
    g.drawLine(64, 47, 120, 47);
    const QRect box(70, 56, 150, 70);
    // Each kind paints its shadow before its box, so that only a strip to the right and below
    // stays visible. Kinds 0, 2 and the default go on to the shared text lines after the switch.
    switch (kind) {
    case 0: // HTML Help popup: a yellow box with a shadow
        g.fillRect(box.translated(4, 4), QColor(0x80, 0x80, 0x80));
        g.fillRect(box, QColor(0xFF, 0xFF, 0xE1));
        g.setPen(Qt::black);
        g.drawRect(box);
        break;
    case 1: // plain text popup
        g.fillRect(box.translated(3, 3), QColor(0x60, 0x60, 0x60));
        g.fillRect(box, QColor(0xFF, 0xFF, 0xE1));
        g.setPen(Qt::black);
        g.drawRect(box);
        g.setPen(Qt::black);
        // The box runs from y = 56 to y = 125, so the lines fall at y = 70, 82, 94, 106 and 118,
        // the last one just under the limit of 119. They reach x = 211, where the shared lines
        // stop at 189.
        for (int y = box.top() + 14; y < box.bottom() - 6; y += 12)
            g.drawLine(box.left() + 8, y, box.right() - 8, y);
        // Returns here so that the shorter shared lines are not drawn over these.
        return p;
    case 2: // WinHelp-style popup: a framed box
        g.fillRect(box.translated(5, 5), QColor(0x40, 0x40, 0x40));
        g.fillRect(box, QColor(0xFF, 0xFF, 0xFF));
        g.setPen(QPen(Qt::black, 2));
        g.drawRect(box);
        break;
    default: { // flyover: a pale blue box with an arrow down to the link
        QPolygon arrow;
        // The tip lies at y = 48, just below the link line at y = 47, and the base rests on the
        // top edge of the box at y = 56.
        arrow << QPoint(86, 48) << QPoint(80, 56) << QPoint(92, 56);
        g.setBrush(QColor(0x6E, 0x9C, 0xD8));
        g.setPen(Qt::NoPen);
        g.drawPolygon(arrow);
        g.fillRect(box.translated(3, 3), QColor(0xB0, 0xB0, 0xB0));
        g.fillRect(box, QColor(0xD5, 0xE5, 0xFA));
        g.setPen(Qt::black);
        // Without this reset, drawRect would fill the box with the arrow's darker blue and cover
        // the pale background.
        g.setBrush(Qt::NoBrush);
        g.drawRect(box);
        break;
    }
    }
    g.setPen(QColor(0x20, 0x20, 0x20));
    for (int y = box.top() + 14; y < box.bottom() - 6; y += 12)
        g.drawLine(box.left() + 8, y, box.right() - 30, y);
    return p;
}

QLabel *PopupsText(QWidget *parent, const char *name, QVBoxLayout *into, bool bold = false)
{
    // Labels appear on the page in the order of these calls, as each is appended to the given
    // column. They have no text until LoadCaptions runs, so a new label also needs a row in its
    // table.
    auto *l = Named(new QLabel(parent), name);
    l->setWordWrap(true);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    into->addWidget(l);
    return l;
}

} // namespace

// The page is a child of the dialog, which deletes it, so the stored reference stays usable for
// the page's normal life. dialog.tsPopups must exist before this runs. No project property is read
// here: no style button is checked until ApplyPopupStyle runs or the author clicks one, and the
// preview keeps its starting layout until UpdateFlyoverPreview.
THhpPopupsPage::THhpPopupsPage(TfrmHHP &dialog) : QObject(&dialog), m_dialog(dialog)
{
    QWidget *page = dialog.tsPopups;
    // A widget can have only one layout, so a vertical one already on the page is reused. The cast
    // also accepts a null layout and then gives null.
    auto *outer = qobject_cast<QVBoxLayout *>(page->layout());
    if (!outer)
        outer = new QVBoxLayout(page);
    grpPopups = Named(new QGroupBox(page), "grpPopups");
    auto *buttons = new QHBoxLayout(grpPopups);
    auto *group = new QButtonGroup(this);
    // Checking one button unchecks the others, and clicking the checked one leaves it checked.
    // ShowStyle, HelpContext and the click handler rely on there being at most one checked button.
    group->setExclusive(true);
    auto button = [&](const char *name) {
        auto *b = Named(new QToolButton(grpPopups), name);
        b->setCheckable(true);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setMinimumHeight(32);
        group->addButton(b);
        buttons->addWidget(b);
        // The four buttons share one handler, which finds the chosen button by its checked state
        // and not by the sender.
        connect(b, &QToolButton::clicked, this, &THhpPopupsPage::btnPopupsTextClick);
        return b;
    };
    btnPopupsHtml = button("btnPopupsHtml");
    btnPopupsText = button("btnPopupsText");
    btnPopupsWinHelp = button("btnPopupsWinHelp");
    btnPopupsFlyover = button("btnPopupsFlyover");
    imgNotUnderVista = Named(new QLabel(grpPopups), "imgNotUnderVista");
    imgNotUnderVista2 = Named(new QLabel(grpPopups), "imgNotUnderVista2");
    for (QLabel *m : {imgNotUnderVista, imgNotUnderVista2}) {
        m->setText(QStringLiteral("\u26A0"));
        m->setToolTip(QStringLiteral("This feature is not supported under Vista or Windows 7"));
        // The marks stay hidden until ApplyVistaRestriction shows them.
        m->hide();
    }
    buttons->addStretch(1);
    outer->addWidget(grpPopups);

    pcPopups = Named(new QStackedWidget(page), "pcPopups");
    outer->addWidget(pcPopups, 1);
    // Builds one page of the stack and hands back two things by reference: the picture label goes
    // into the given member, and texts is pointed at the new page's column. The same variable t is
    // passed each time, so the labels and stretch that follow a call land on the page just made.
    // The page starts without a parent and the stack takes ownership of it.
    auto explanation = [&](const char *name, QLabel *&picture, const char *pictureName, int kind, QVBoxLayout *&texts) {
        auto *w = Named(new QWidget, name);
        auto *row = new QHBoxLayout(w);
        texts = new QVBoxLayout;
        row->addLayout(texts, 1);
        picture = Named(new QLabel(w), pictureName);
        picture->setPixmap(ExamplePicture(kind));
        picture->setAlignment(Qt::AlignTop);
        row->addWidget(picture, 0, Qt::AlignTop);
        pcPopups->addWidget(w);
        return w;
    };
    QVBoxLayout *t = nullptr;
    // The numbers 0 to 3 passed to these calls must match the cases of ExamplePicture.
    tsHtmlPopups = explanation("tsHtmlPopups", imgHtml, "imgHtml", 0, t);
    labHHExample = PopupsText(tsHtmlPopups, "labHHExample", t, true);
    labH1 = PopupsText(tsHtmlPopups, "labH1", t, true);
    labH2 = PopupsText(tsHtmlPopups, "labH2", t);
    labH3 = PopupsText(tsHtmlPopups, "labH3", t, true);
    labH4 = PopupsText(tsHtmlPopups, "labH4", t);
    labH5 = PopupsText(tsHtmlPopups, "labH5", t);
    labH6 = PopupsText(tsHtmlPopups, "labH6", t);
    t->addStretch(1);
    tsTextPopups = explanation("tsTextPopups", imgText, "imgText", 1, t);
    labTextPopupsExample = PopupsText(tsTextPopups, "labTextPopupsExample", t, true);
    labT1 = PopupsText(tsTextPopups, "labT1", t, true);
    labT2 = PopupsText(tsTextPopups, "labT2", t);
    labT3 = PopupsText(tsTextPopups, "labT3", t, true);
    labT4 = PopupsText(tsTextPopups, "labT4", t);
    t->addStretch(1);
    tsWinHelpPopups = explanation("tsWinHelpPopups", imgWinHelp, "imgWinHelp", 2, t);
    labWinHelpExample = PopupsText(tsWinHelpPopups, "labWinHelpExample", t, true);
    labW1 = PopupsText(tsWinHelpPopups, "labW1", t, true);
    labW2 = PopupsText(tsWinHelpPopups, "labW2", t);
    labW3 = PopupsText(tsWinHelpPopups, "labW3", t, true);
    labW4 = PopupsText(tsWinHelpPopups, "labW4", t);
    labW5 = PopupsText(tsWinHelpPopups, "labW5", t);
    t->addStretch(1);
    tsFlyoverPopups = explanation("tsFlyoverPopups", Image2, "Image2", 3, t);
    labFlyoverPopupsExample = PopupsText(tsFlyoverPopups, "labFlyoverPopupsExample", t, true);
    labFlyoverAdvantages = PopupsText(tsFlyoverPopups, "labFlyoverAdvantages", t, true);
    labFlyoverAdvantage1 = PopupsText(tsFlyoverPopups, "labFlyoverAdvantage1", t);
    labFlyoverAdvantage2 = PopupsText(tsFlyoverPopups, "labFlyoverAdvantage2", t);
    labFlyoverAdvantage3 = PopupsText(tsFlyoverPopups, "labFlyoverAdvantage3", t);
    labFlyoverDisadvantages = PopupsText(tsFlyoverPopups, "labFlyoverDisadvantages", t, true);
    labFlyoverDisadvantage1 = PopupsText(tsFlyoverPopups, "labFlyoverDisadvantage1", t);
    labFlyoverDisadvantage2 = PopupsText(tsFlyoverPopups, "labFlyoverDisadvantage2", t);
    // The preview area is laid out by position: top 102 is where the arrow starts.
    auto *area = Named(new QWidget(tsFlyoverPopups), "pnlFlyoverPreviewArea");
    // The height leaves room for the panels to move down with the arrow. With an arrow 11 high,
    // the shadow ends at 116 + 75 = 191; an arrow up to 20 high still fits in the 200.
    area->setFixedSize(360, 200);
    t->addWidget(area);
    btnFlyoverThemes = Named(new QPushButton(area), "btnFlyoverThemes");
    btnFlyoverThemes->setGeometry(0, 8, 300, 28);
    connect(btnFlyoverThemes, &QPushButton::clicked, this, &THhpPopupsPage::btnFlyoverThemesClick);
    pnlShadow = Named(new TFlyoverPanel(area), "pnlShadow");
    pnlShadow->Framed = false;
    pnlShadow->Color = QColor(0xA0, 0xA0, 0xA0);
    // Sits 4 pixels to the right of and below the preview panel, which starts at 20, 102.
    // UpdateFlyoverPreview keeps the same 4 pixels when it moves the panel down.
    pnlShadow->setGeometry(24, 106, 300, 75);
    pnlPreview = Named(new TFlyoverPanel(area), "pnlPreview");
    pnlPreview->setGeometry(20, 102, 300, 75);
    // The sample texts are children of the preview panel, so they move with it and need no
    // repositioning of their own.
    labGermanShepard = Named(new QLabel(pnlPreview), "labGermanShepard");
    QFont bold = labGermanShepard->font();
    bold.setBold(true);
    labGermanShepard->setFont(bold);
    labGermanShepard->setGeometry(8, 6, 280, 20);
    labOriginallyUsedAsSheepdog = Named(new QLabel(pnlPreview), "labOriginallyUsedAsSheepdog");
    labOriginallyUsedAsSheepdog->setGeometry(8, 28, 280, 40);
    labOriginallyUsedAsSheepdog->setWordWrap(true);
    pnlHideBaseOfArrow = Named(new TFlyoverPanel(pnlPreview), "pnlHideBaseOfArrow");
    pnlHideBaseOfArrow->Framed = false;
    // Under the arrow: its left edge plus one, in the sample popup.
    pnlHideBaseOfArrow->setGeometry(40 - 20 + 1, 0, 0, 2);
    // Created after the preview panel and in the same parent, so it is stacked above it. The
    // one-row overlap set up in UpdateFlyoverPreview depends on this order.
    imgArrowPreview = Named(new QLabel(area), "imgArrowPreview");
    imgArrowPreview->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    imgArrowPreview->setGeometry(40, 102, 32, 11);
    // Keeps the shadow at the bottom of the stack, beneath the preview panel and the arrow.
    pnlShadow->lower();
    t->addStretch(1);

    // Both loaders use the labels made above, so they have to come last.
    LoadExamplePictures();
    LoadCaptions();
}

// Swaps the drawn examples for localized image files where there are any. Without kxIni, or with a
// language not in the table, the drawn pictures stay. The flyover example is not in the list of
// files and keeps its drawn picture.
void THhpPopupsPage::LoadExamplePictures()
{
    try {
        if (!kxIni)
            return;
        static const std::pair<const char *, const char *> prefixes[] = {
            {"German", "de"}, {"Italian", "it"}, {"French", "fr"}, {"ChineseSimplified", "cs"}};
        QString prefix;
        // The language name must match exactly, including case. "German" gives the prefix de, so
        // the first file looked for is /Images/deHtmlPopupsDW.gif below the templates folder.
        for (const auto &[language, p] : prefixes)
            if (kxIni->Language == QLatin1String(language))
                prefix = QLatin1String(p);
        if (prefix.isEmpty())
            return;
        const QString base = kxIni->DirTemplates + QStringLiteral("/Images/") + prefix;
        const std::pair<QLabel *, const char *> pictures[] = {
            {imgHtml, "HtmlPopupsDW.gif"}, {imgWinHelp, "WinHelpPopupsDW.gif"}, {imgText, "TextPopupsDW.gif"}};
        for (const auto &[label, file] : pictures) {
            const QString path = base + QLatin1String(file);
            // Each picture is handled on its own: a missing or unreadable file leaves that label's
            // drawn picture in place and the others are still tried.
            if (!QFileInfo::exists(path))
                continue;
            QPixmap p(path);
            if (!p.isNull())
                label->setPixmap(p);
        }
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("LoadExamplePictures exception: ") + QString::fromUtf8(e.what()));
    }
}

// Sets the captions from a table of widget and string key, in which several widgets may share a
// key, such as the four headings for advantages. There is no try block here, so an exception from
// a lookup leaves the constructor too.
void THhpPopupsPage::LoadCaptions()
{
    const std::pair<QWidget *, const char *> texts[] = {
        {grpPopups, "IDS_WHICH_STYLE_POPUPS"},
        {btnPopupsHtml, "IDS_HTML_ACTIVEX_POPUPS"},
        {btnPopupsText, "IDS_PLAIN_TEXT_POPUPS"},
        {btnPopupsWinHelp, "IDS_WINHELP_POPUPS"},
        {labWinHelpExample, "IDS_WINHELP_POPUPS_EXAMPLE"},
        {labTextPopupsExample, "IDS_TEXT_POPUPS_EXAMPLE"},
        {labHHExample, "IDS_HTML_POPUPS_EXAMPLE"},
        {labFlyoverPopupsExample, "IDS_FLYOVER_POPUPS_EXAMPLE"},
        {labW1, "IDS_ADVANTAGES"},
        {labT1, "IDS_ADVANTAGES"},
        {labH1, "IDS_ADVANTAGES"},
        {labFlyoverAdvantages, "IDS_ADVANTAGES"},
        {labW3, "IDS_DISADVANTAGES"},
        {labT3, "IDS_DISADVANTAGES"},
        {labH3, "IDS_DISADVANTAGES"},
        {labFlyoverDisadvantages, "IDS_DISADVANTAGES"},
        {labW2, "IDS_WINHELP_POPUPS_NOTE1"},
        {labH2, "IDS_WINHELP_POPUPS_NOTE1"},
        {labW4, "IDS_WINHELP_POPUPS_NOTE2"},
        {labW5, "IDS_WINHELP_POPUPS_NOTE3"},
        {labT2, "IDS_TEXT_POPUPS_NOTE1"},
        {labT4, "IDS_TEXT_POPUPS_NOTE2"},
        {labH4, "IDS_HTML_POPUPS_NOTE1"},
        {labH5, "IDS_HTML_POPUPS_NOTE2"},
        {labH6, "IDS_HTML_POPUPS_NOTE3"},
        {labFlyoverAdvantage1, "IDS_FLYOVER_ADVANTAGE1"},
        {labFlyoverAdvantage2, "IDS_FLYOVER_ADVANTAGE2"},
        {labFlyoverAdvantage3, "IDS_FLYOVER_ADVANTAGE3"},
        {labFlyoverDisadvantage1, "IDS_FLYOVER_DISADVANTAGE1"},
        {labFlyoverDisadvantage2, "IDS_FLYOVER_DISADVANTAGE2"},
        {btnFlyoverThemes, "IDS_CONFIGURE_FLYOVER_POPUPS"},
        {labGermanShepard, "IDS_GERMAN_SHEPARD"},
        {labOriginallyUsedAsSheepdog, "IDS_GERMAN_SHEPARD_ORIGINAL_USE"}};
    for (const auto &[w, key] : texts) {
        const QString t = LoadStrW(QLatin1String(key));
        // The table stores plain QWidget pointers, so the real type is found by cast to pick the
        // right setter. A widget that is not a label, button or group box would be passed over
        // silently, so adding another kind needs a new branch.
        if (auto *l = qobject_cast<QLabel *>(w))
            l->setText(t);
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            b->setText(t);
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            g->setTitle(t);
    }
    // Set apart from the table because this text is loaded with a fallback, which the table's
    // plain lookup does not offer.
    btnPopupsFlyover->setText(LoadStrWDef(QStringLiteral("IDS_FLYOVER_POPUPS"), QStringLiteral("Flyover Popups")));
    // The layout places labH6 below labH5 whatever its height.
}

// An unchecked button is drawn flat until the mouse is over it, while the checked one keeps its
// raised frame. This follows the checked state only when called, so it must run after each change
// of style.
void THhpPopupsPage::DrawButtons()
{
    for (QToolButton *b : {btnPopupsHtml, btnPopupsText, btnPopupsWinHelp, btnPopupsFlyover})
        b->setAutoRaise(!b->isChecked());
}

// Checks the button and brings up its page. setChecked does not emit clicked, so
// btnPopupsTextClick does not run and nothing is written to the project. Any button other than the
// first three leads to the flyover page.
void THhpPopupsPage::ShowStyle(QToolButton *button)
{
    button->setChecked(true);
    pcPopups->setCurrentWidget(button == btnPopupsHtml      ? tsHtmlPopups
                               : button == btnPopupsText    ? tsTextPopups
                               : button == btnPopupsWinHelp ? tsWinHelpPopups
                                                            : tsFlyoverPopups);
}

// Brings the buttons and the visible page in line with the style stored in the project. The
// comparison is case-sensitive, so "text" does not count as "Text" and ends up as Html.
void THhpPopupsPage::ApplyPopupStyle()
{
    TDataHost &h = m_dialog.Host();
    const QString style = h.GetProjectProperty(pp::HtmlPopupKind);
    if (style == QLatin1String("Text"))
        ShowStyle(btnPopupsText);
    else if (style == QLatin1String("WinHelp"))
        ShowStyle(btnPopupsWinHelp);
    else if (style == QLatin1String("Flyover"))
        ShowStyle(btnPopupsFlyover);
    else {
        // A blank or unknown value is replaced in the project as well, so that it agrees with the
        // button shown. When the value is already "Html", nothing is written.
        if (style != QLatin1String("Html"))
            h.SetProjectProperty(pp::HtmlPopupKind, QStringLiteral("Html"));
        ShowStyle(btnPopupsHtml);
    }
    // Runs after ShowStyle, because it draws the buttons from the new checked state.
    DrawButtons();
}

// Disables two styles and shows the warning marks, or undoes both when the version is another one.
// It touches neither the checked button nor the stored style, so a project that already uses one
// of the two keeps it.
void THhpPopupsPage::ApplyVistaRestriction()
{
    const bool vista = CheckWindowsVersion() == QLatin1String("Vista");
    btnPopupsHtml->setEnabled(!vista);
    btnPopupsWinHelp->setEnabled(!vista);
    imgNotUnderVista->setVisible(vista);
    imgNotUnderVista2->setVisible(vista);
}

void THhpPopupsPage::btnPopupsTextClick()
{
    try {
        // Qt has already moved the check mark when clicked arrives, so the frames can be redrawn
        // at once.
        DrawButtons();
        // These values must be spelled exactly as ApplyPopupStyle tests them; otherwise a stored
        // choice would be turned back into Html the next time it is applied.
        const std::pair<QToolButton *, const char *> order[] = {
            {btnPopupsHtml, "Html"}, {btnPopupsText, "Text"}, {btnPopupsWinHelp, "WinHelp"}, {btnPopupsFlyover, "Flyover"}};
        for (const auto &[b, value] : order) {
            if (b->isChecked()) {
                // The choice is stored as soon as the button is clicked, and before the page
                // changes. If storing throws, the visible page stays the old one.
                m_dialog.Host().SetProjectProperty(pp::HtmlPopupKind, QLatin1String(value));
                ShowStyle(b);
                break;
            }
        }
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnPopupsTextClick exception: ") + QString::fromUtf8(e.what()));
    }
}

// Gives each style its own help topic. At most one button is checked, so the order of the tests
// does not matter; 0 is the answer while none is checked, as before ApplyPopupStyle has run.
int THhpPopupsPage::HelpContext() const
{
    if (btnPopupsText->isChecked())
        return 10190;
    if (btnPopupsHtml->isChecked())
        return 10191;
    if (btnPopupsWinHelp->isChecked())
        return 10192;
    if (btnPopupsFlyover->isChecked())
        return 10360;
    return 0;
}

// Redraws the sample popup from the project's theme file. The steps depend on each other: the
// arrow's size decides where the preview panel goes, and the panel's place decides where the
// shadow goes. If an exception interrupts the work, the changes made up to then stay.
void THhpPopupsPage::UpdateFlyoverPreview()
{
    try {
        TDataHost &h = m_dialog.Host();
        QString name = h.GetProjectProperty(pp::FlyoverTheme).trimmed();
        // A project without a theme gets the default one, and the name is stored, so that merely
        // showing the preview can change the project.
        if (name.isEmpty()) {
            name = kDefaultThemeName;
            h.SetProjectProperty(pp::FlyoverTheme, name);
        }
        const QString folder = kxIni ? kxIni->DirThemes : QString();
        const auto file = ThemeFilePath(folder, name);
        // When the theme has no usable path or its file is gone, the author is told and the
        // preview keeps its last look. The stored theme name is left alone.
        if (!file || !QFileInfo::exists(*file)) {
            MessageBox(QStringLiteral("This Theme no longer exists. The file was not found. ") + name, QString());
            return;
        }
        const QString &f = *file;
        const QString show = ReadThemeString(f, QStringLiteral("ShowArrowImage"), QStringLiteral("Y"));
        const QString up = ReadThemeString(f, QStringLiteral("ArrowUpImage"), QString()).trimmed();
        if (!up.isEmpty()) {
            const auto image = ThemeImagePath(folder, up);
            if (image && QFileInfo::exists(*image)) {
                // The old arrow is removed and pending events are processed before the new one is
                // loaded. This happens only when the new file exists; otherwise the previous
                // picture stays.
                imgArrowPreview->setPixmap(QPixmap());
                ProcessMessages();
                imgArrowPreview->setPixmap(QPixmap(*image));
            }
        }
        // The fallback of 11 equals the height that the constructor gave the arrow label.
        const int height = ReadThemeInteger(f, QStringLiteral("HeightOfArrowToReveal"), 11);
        const QPixmap arrow = imgArrowPreview->pixmap();
        // Without a picture, the label's present width stands in, which is 32 at first.
        const int arrowWidth = arrow.isNull() ? imgArrowPreview->width() : arrow.width();
        if (show == QLatin1String("Y")) {
            imgArrowPreview->setVisible(true);
            imgArrowPreview->setGeometry(imgArrowPreview->x(), 102, arrowWidth, height);
            // The strip is two pixels narrower than the arrow, one on each side, so an arrow of 32
            // gives 30. qMax keeps the width from going negative for arrows under two pixels wide.
            pnlHideBaseOfArrow->resize(qMax(0, arrowWidth - 2), pnlHideBaseOfArrow->height());
            // The panel overlaps the arrow's last row by one pixel. With a height of 11 it moves
            // to 102 + 11 - 1 = 112, so there is no gap between the two.
            pnlPreview->move(pnlPreview->x(), imgArrowPreview->y() + imgArrowPreview->height() - 1);
        } else {
            // With no arrow, the panel moves up to 102 where the arrow would have begun, and the
            // strip shrinks to nothing so the top border is whole again.
            imgArrowPreview->setVisible(false);
            pnlPreview->move(pnlPreview->x(), 102);
            pnlHideBaseOfArrow->resize(0, pnlHideBaseOfArrow->height());
        }
        const QString back = ReadThemeString(f, QStringLiteral("BackgroundColor"), QStringLiteral("#ffffff")).trimmed();
        if (!back.isEmpty()) {
            const QColor c = TColorToQColor(ThemeColor(back));
            // SetColors takes both colours at once, so the current border colour is passed back to
            // keep it. A theme that lacks the entry gets white, while a blank entry keeps the
            // earlier colours.
            pnlPreview->SetColors(c, pnlPreview->BorderColor);
            // The strip uses the background for its border as well, so it blends into the panel
            // and hides the panel's border under the arrow.
            pnlHideBaseOfArrow->SetColors(c, c);
        }
        const QString border = ReadThemeString(f, QStringLiteral("BorderColor"), QStringLiteral("#ffffff")).trimmed();
        if (!border.isEmpty())
            pnlPreview->SetColors(pnlPreview->Color, TColorToQColor(ThemeColor(border)));
        if (ReadThemeString(f, QStringLiteral("ShowShadow"), QStringLiteral("Y")) == QLatin1String("Y")) {
            pnlShadow->setVisible(true);
            // Reads the panel's final position, so it must come after the moves above: a panel at
            // 112 puts the shadow at 116. Its x never changes.
            pnlShadow->move(pnlShadow->x(), pnlPreview->y() + 4);
        } else {
            pnlShadow->setVisible(false);
        }
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("UpdateFlyoverPreview exception: ") + QString::fromUtf8(e.what()));
    }
}

// The inner block destroys the theme dialog before the preview is refreshed. The result of
// ShowModal is not looked at, so the theme is read again however the dialog was closed.
void THhpPopupsPage::btnFlyoverThemesClick()
{
    try {
        {
            TfrmFlyoverPopups dialog(m_dialog.Host(), &m_dialog);
            ShowModal(dialog);
        }
        UpdateFlyoverPreview();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnFlyoverThemesClick exception: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace qv
