// The floating translation panel of the main window, the "Automated Translation" submenu and
// the machine translation of the project strings.

#include "mainwindow/qv_Main.h"

#include "common/qv_Log.h"
#include "common/qv_Progress.h"
#include "common/qv_UITexts.h"
#include "data/qv_dm.h"
#include "platform/database/DataSet.h"
#include "platform/forms/Dialogs.h"
#include "platform/tree/VirtualTree.h"
#include "translation/qv_MainTrStrings.h"
#include "translation/qv_TrScriptPage.h"
#include "translation/qv_Translate.h"
#include "translation/qv_TranslateOnline.h"
#include "translation/qv_TranslatePanel.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

namespace {

// The language code drawn on a 24-pixel tile; no flag artwork ships with the program.
QIcon Badge(const QString &code)
{
    // The tile has the same 24x16 size that BuildTranslatePanel sets as icon size on both language
    // lists, so a badge fills its place without being scaled.
    QPixmap pm(24, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The hue depends on the code alone, so one language keeps one colour wherever its badge
    // shows. The remainder stays within the 0 to 359 that fromHsv accepts: a hash of 725 gives hue
    // 5. Saturation and value are fixed, which keeps the black label readable on every hue.
    const uint hash = qHash(code);
    p.setBrush(QColor::fromHsv(int(hash % 360), 120, 200));
    p.setPen(QColor(60, 60, 60));
    // The half-pixel offsets put the centre of the one-pixel outline in the middle of the border
    // pixels. The frame runs from 0.5 to 23.5 across and so is not cut off at the edge of the
    // pixmap.
    p.drawRoundedRect(QRectF(0.5, 0.5, 23, 15), 3, 3);
    QFont f = p.font();
    // "zh-CHS" and "zh-CHT" are told apart by their script part.
    const QString label = code.size() > 3 ? code.section(QLatin1Char('-'), -1) : code;
    // Three letters need the smaller size to fit: "zh-CHS" has six characters, is cut to "CHS" and
    // drawn at 8 pixels, while a two-letter code gets 9.
    f.setPixelSize(label.size() > 2 ? 8 : 9);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(QRect(0, 0, 24, 16), Qt::AlignCenter, label);
    return QIcon(pm);
}

// Lets the panel be dragged by its caption.
class TPanelMover : public QObject {
public:
    // The panel is held but not owned. The mover's parent is the caption label, itself a child of
    // the panel, so the filter goes when the panel goes and m_panel does not dangle.
    TPanelMover(QWidget *panel, QObject *parent) : QObject(parent), m_panel(panel) {}
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::MouseButtonPress) {
            // Stores the distance between the pointer, in screen coordinates, and the panel, in
            // its parent's coordinates. The parent's own offset is in both steps and cancels out:
            // pointer (500,300) with the panel at (200,100) gives (300,200), and a move to
            // (520,310) puts the panel at (220,110).
            m_grab = static_cast<QMouseEvent *>(e)->globalPosition().toPoint() - m_panel->pos();
            m_dragging = true;
        } else if (e->type() == QEvent::MouseMove && m_dragging) {
            m_panel->move(static_cast<QMouseEvent *>(e)->globalPosition().toPoint() - m_grab);
        } else if (e->type() == QEvent::MouseButtonRelease) {
            m_dragging = false;
        }
        // Events are only watched, not consumed, so the label still handles them itself.
        return false;
    }

private:
    QWidget *m_panel;
    QPoint m_grab;
    bool m_dragging = false;
};

// Stands in for a clicked signal, which QLabel does not have: installed as an event filter, it
// runs the callback when the left button is released.
class TLabelClick : public QObject {
public:
    TLabelClick(std::function<void()> click, QObject *parent) : QObject(parent), m_click(std::move(click)) {}
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton)
            m_click();
        return false;
    }

private:
    std::function<void()> m_click;
};

// The strings page's side of the panel.
class TMainTranslatePanel : public QObject, public TTranslatePanel {
public:
    // Parented to the main window, so the adapter lives as long as the window whose reference it
    // keeps, and nobody has to delete it.
    explicit TMainTranslatePanel(TfrmMain &m) : QObject(&m), m(m) {}
    QString GetTranslateFromCode() override { return m.GetTranslateFromCode(); }
    QString GetTranslateToCode() override { return m.GetTranslateToCode(); }
    bool PanelVisible() override { return m.pnlTranslate->isVisible(); }
    // The lists are refilled first, which also resets the chosen languages and shows the panel.
    // The window's centre is then mapped into the coordinates of the panel's parent, because
    // move() counts from there; the parent must therefore lie inside the main window. With a
    // 1200x800 window whose area starts at (200,50), the centre maps to (400,350), and a 420x500
    // panel goes to (190,100). A negative result becomes 0, so the caption and its drag handle
    // stay within reach when the panel is larger than the space.
    void LoadLanguagesAndCentre() override
    {
        m.LoadTranslateLanguages();
        QWidget *area = m.pnlTranslate->parentWidget();
        const QPoint centre = area->mapFrom(&m, QPoint(m.width() / 2, m.height() / 2));
        m.pnlTranslate->move(qMax(0, centre.x() - m.pnlTranslate->width() / 2),
                             qMax(0, centre.y() - m.pnlTranslate->height() / 2));
    }
    void ShowPanel() override
    {
        m.pnlTranslate->show();
        m.pnlTranslate->raise();
    }
    void SetCaption(const QString &caption) override { m.labTrPanelCaption->setText(caption); }
    QPlainTextEdit *TextToTranslate() override { return m.mTextToTranslate; }
    QPlainTextEdit *Translation() override { return m.mTranslation; }
    QPlainTextEdit *ReversedTranslation() override { return m.mReversedTranslation; }
    bool ReverseTranslation() override { return m.xbxReverseTranslation->isChecked(); }
    // Index 0 is the item BuildTranslatePanel adds, and the one btnAssignPairClick looks for
    // before it writes the translation back.
    void SelectStringsField() override { m.cmbCurrentTrField->setCurrentIndex(0); }
    void SetTranslationPageLanguages(const QString &s, const QString &t) override { m.SetTranslationPageLanguages(s, t); }
    QString TranslateThroughWebPage(const QString &text) override { return m.TranslateThroughWebPage(text); }
    QString TranslateOnline(const QString &text, const QString &s, const QString &t) override
    {
        // The qualifier is needed: inside the class the plain name finds this very method, which
        // takes the same three strings, and the call would recurse without end.
        return qv::TranslateOnline(text, s, t);
    }

private:
    TfrmMain &m;
};

} // namespace

// Creates the panel's controls as children of pnlTranslate and ends with the panel hidden. It has
// to run before the handlers below, which use the member pointers set here. The language lists
// stay empty until LoadTranslateLanguages fills them.
void TfrmMain::BuildTranslatePanel()
{
    // A floating panel over the window's centre, out of the layout it was held in.
    if (QWidget *area = pnlTranslate->parentWidget(); area && area->layout())
        area->layout()->removeWidget(pnlTranslate);
    // A child widget does not paint a background of its own by default; without this the controls
    // underneath would show through the floating panel.
    pnlTranslate->setAutoFillBackground(true);
    // A widget takes a new layout only when it has none, so the old one has to go before the
    // QVBoxLayout below is set. Deleting a layout leaves its widgets alive.
    delete pnlTranslate->layout();
    // The table's generic button of that name gives way to the panel's own.
    delete Control(QStringLiteral("btnSelectAll"));

    auto *outer = new QVBoxLayout(pnlTranslate);
    outer->setContentsMargins(4, 4, 4, 4);
    auto *captionRow = new QHBoxLayout;
    outer->addLayout(captionRow);
    labTrPanelCaption = new QLabel(QStringLiteral(" Translate"), pnlTranslate);
    Register(labTrPanelCaption, QStringLiteral("labTrPanelCaption"));
    labTrPanelCaption->setStyleSheet(QStringLiteral("font-weight: bold; background: palette(highlight); "
                                                    "color: palette(highlighted-text); padding: 2px;"));
    labTrPanelCaption->setCursor(Qt::SizeAllCursor);
    labTrPanelCaption->installEventFilter(new TPanelMover(pnlTranslate, labTrPanelCaption));
    captionRow->addWidget(labTrPanelCaption, 1);
    btnTrPanelClose = new QToolButton(pnlTranslate);
    Register(btnTrPanelClose, QStringLiteral("btnTrPanelClose"));
    btnTrPanelClose->setIcon(DeferredStandardIcon(QStyle::SP_TitleBarCloseButton));
    btnTrPanelClose->setAutoRaise(true);
    captionRow->addWidget(btnTrPanelClose);
    // Closing only hides the panel, so its texts, languages and position are still there when it
    // is shown again.
    connect(btnTrPanelClose, &QToolButton::clicked, pnlTranslate, &QWidget::hide);

    auto *grid = new QGridLayout;
    outer->addLayout(grid);
    // Makes a registered button but puts it in no layout; the caller places it.
    auto tool = [this](const char *name, const QString &hint, QStyle::StandardPixmap icon) {
        auto *b = new QToolButton(pnlTranslate);
        Register(b, QLatin1String(name));
        b->setToolTip(hint);
        b->setIcon(DeferredStandardIcon(icon));
        b->setAutoRaise(true);
        return b;
    };
    auto textBox = [this](const char *name) {
        auto *e = new QPlainTextEdit(pnlTranslate);
        Register(e, QLatin1String(name));
        // With the scroll bar permanently there, the width for the text does not change as the
        // text grows, so its lines do not wrap anew.
        e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        e->setMinimumWidth(360);
        e->setFixedHeight(72);
        return e;
    };
    // Copy, Select All and Paste beside each text box.
    auto clipboardRow = [&](QToolButton *&copy, const char *copyName, QToolButton *&select, const char *selectName,
                            QToolButton *&paste, const char *pasteName) {
        auto *row = new QVBoxLayout;
        // The three references are the window's own member pointers. They are set here, so the
        // table of click handlers further down must come after all the clipboardRow calls.
        copy = tool(copyName, QStringLiteral("Copy"), QStyle::SP_FileDialogDetailedView);
        select = tool(selectName, QStringLiteral("Select All"), QStyle::SP_DialogApplyButton);
        paste = tool(pasteName, QStringLiteral("Paste"), QStyle::SP_DialogOpenButton);
        row->addWidget(copy);
        row->addWidget(select);
        row->addWidget(paste);
        row->addStretch(1);
        return row;
    };
    // Goes up only after the last item of a row is placed. The first label takes row 0, the text
    // box and its button column share row 1, and the languages follow in row 2.
    int row = 0;
    grid->addWidget(new QLabel(QStringLiteral("Text to Translate"), pnlTranslate), row++, 0, 1, 3);
    mTextToTranslate = textBox("mTextToTranslate");
    grid->addWidget(mTextToTranslate, row, 0, 1, 2);
    grid->addLayout(clipboardRow(btnCopyTranslationString, "btnCopyTranslationString", btnSelectAll, "btnSelectAll",
                                 btnPasteTranslation, "btnPasteTranslation"),
                    row++, 2);
    auto *langRow = new QHBoxLayout;
    TntLabel5 = new QLabel(QStringLiteral("From:"), pnlTranslate);
    Register(TntLabel5, QStringLiteral("TntLabel5"));
    langRow->addWidget(TntLabel5);
    cmdTranslateFrom = new QComboBox(pnlTranslate);
    Register(cmdTranslateFrom, QStringLiteral("cmdTranslateFrom"));
    langRow->addWidget(cmdTranslateFrom, 1);
    langRow->addWidget(new QLabel(QStringLiteral("To:"), pnlTranslate));
    cmdTranslateTo = new QComboBox(pnlTranslate);
    Register(cmdTranslateTo, QStringLiteral("cmdTranslateTo"));
    langRow->addWidget(cmdTranslateTo, 1);
    for (QComboBox *c : {cmdTranslateFrom, cmdTranslateTo}) {
        c->setMaxVisibleItems(18);
        c->setIconSize(QSize(24, 16));
    }
    btnTranslateString = tool("btnTranslateString", QStringLiteral("Translate"), QStyle::SP_MediaPlay);
    langRow->addWidget(btnTranslateString);
    btnTrSettings = tool("btnTrSettings", QStringLiteral("Settings"), QStyle::SP_FileDialogInfoView);
    langRow->addWidget(btnTrSettings);
    grid->addLayout(langRow, row++, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Translation"), pnlTranslate), row++, 0, 1, 3);
    mTranslation = textBox("mTranslation");
    grid->addWidget(mTranslation, row, 0, 1, 2);
    // The button numbers do not follow their order on screen: 3 copies, 5 selects and 4 pastes for
    // the translation, and 7, 10 and 8 do the same for the reversed translation.
    grid->addLayout(clipboardRow(RzToolButton3, "RzToolButton3", RzToolButton5, "RzToolButton5", RzToolButton4,
                                 "RzToolButton4"),
                    row++, 2);
    xbxReverseTranslation = new QCheckBox(QStringLiteral("Translate back into the original language"), pnlTranslate);
    Register(xbxReverseTranslation, QStringLiteral("xbxReverseTranslation"));
    xbxReverseTranslation->setChecked(true);
    grid->addWidget(xbxReverseTranslation, row++, 0, 1, 3);
    mReversedTranslation = textBox("mReversedTranslation");
    grid->addWidget(mReversedTranslation, row, 0, 1, 2);
    grid->addLayout(clipboardRow(RzToolButton7, "RzToolButton7", RzToolButton10, "RzToolButton10", RzToolButton8,
                                 "RzToolButton8"),
                    row++, 2);
    auto *fieldRow = new QHBoxLayout;
    fieldRow->addWidget(new QLabel(QStringLiteral("Current field:"), pnlTranslate));
    cmbCurrentTrField = new QComboBox(pnlTranslate);
    Register(cmbCurrentTrField, QStringLiteral("cmbCurrentTrField"));
    cmbCurrentTrField->addItem(QStringLiteral("Project Strings - Translation"));
    // Adding the first item to a combo box selects it, so the choice is taken back here. Until the
    // user or SelectStringsField picks the field, btnAssignPairClick writes nothing.
    cmbCurrentTrField->setCurrentIndex(-1);
    fieldRow->addWidget(cmbCurrentTrField, 1);
    grid->addLayout(fieldRow, row++, 0, 1, 3);
    btnAssignPair = new QPushButton(QStringLiteral("Overwrite the current field with this Translation"), pnlTranslate);
    Register(btnAssignPair, QStringLiteral("btnAssignPair"));
    grid->addWidget(btnAssignPair, row++, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Characters used this month:"), pnlTranslate), row++, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Max chars per month:"), pnlTranslate), row++, 0, 1, 3);
    // The panel is no longer in its parent's layout, so nothing else gives it a size.
    // LoadLanguagesAndCentre needs that width and height to centre it.
    pnlTranslate->adjustSize();
    pnlTranslate->hide();

    connect(btnTranslateString, &QToolButton::clicked, this, &TfrmMain::btnTranslateStringClick);
    connect(btnAssignPair, &QPushButton::clicked, this, &TfrmMain::btnAssignPairClick);
    connect(btnTrSettings, &QToolButton::clicked, this, &TfrmMain::btnTrSettingsClick);
    // The pointers are copied into the table at this point, so each button must exist already. The
    // handlers take no argument; connect drops the checked flag that clicked carries.
    const std::pair<QToolButton *, void (TfrmMain::*)()> clicks[] = {
        {btnCopyTranslationString, &TfrmMain::btnCopyTranslationStringClick}, {RzToolButton3, &TfrmMain::RzToolButton3Click},
        {RzToolButton7, &TfrmMain::RzToolButton7Click}, {btnSelectAll, &TfrmMain::btnSelectAllClick},
        {RzToolButton5, &TfrmMain::RzToolButton5Click}, {RzToolButton10, &TfrmMain::RzToolButton10Click},
        {btnPasteTranslation, &TfrmMain::btnPasteTranslationClick}, {RzToolButton4, &TfrmMain::RzToolButton4Click},
        {RzToolButton8, &TfrmMain::RzToolButton8Click}};
    for (const auto &[button, handler] : clicks)
        connect(button, &QToolButton::clicked, this, handler);
    // A click on "From:" tells how many languages the list holds.
    TntLabel5->installEventFilter(new TLabelClick([this] { TntLabel5Click(); }, TntLabel5));
}

// Fills both lists in the order of kPanelLanguages, so that a list index is also an index into
// that table; the two code getters below rely on it, and sorting a list would break them. Clearing
// first keeps a repeated call from doubling the entries, but each call also drops the user's
// choice in favour of the two preset languages.
void TfrmMain::LoadTranslateLanguages()
{
    for (QComboBox *c : {cmdTranslateFrom, cmdTranslateTo})
        c->clear();
    // The badges are drawn when the lists are first filled: most starts never show them.
    if (imgFlags.isEmpty())
        for (const TPanelLanguage &l : kPanelLanguages)
            imgFlags.append(Badge(QLatin1String(l.Code)));
    // imgFlags was filled in the same table order, so icon and name of an entry share the index.
    for (int i = 0; i < int(std::size(kPanelLanguages)); ++i)
        cmdTranslateFrom->addItem(imgFlags.value(i), PanelLanguageName(kPanelLanguages[i]));
    // This index and the 33 below are positions in kPanelLanguages: an entry inserted ahead of
    // them changes which languages are preselected.
    cmdTranslateFrom->setCurrentIndex(8);
    for (int i = 0; i < cmdTranslateFrom->count(); ++i)
        cmdTranslateTo->addItem(cmdTranslateFrom->itemIcon(i), cmdTranslateFrom->itemText(i));
    cmdTranslateTo->setCurrentIndex(33);
    pnlTranslate->show();
    pnlTranslate->raise();
}

// Gives an empty string while the list does not exist yet, is empty or has nothing selected, so
// callers must allow for a missing code. GetTranslateToCode keeps the same rule for the target
// language.
QString TfrmMain::GetTranslateFromCode()
{
    const int i = cmdTranslateFrom ? cmdTranslateFrom->currentIndex() : -1;
    return i >= 0 && i < int(std::size(kPanelLanguages)) ? QLatin1String(kPanelLanguages[i].Code) : QString();
}

QString TfrmMain::GetTranslateToCode()
{
    const int i = cmdTranslateTo ? cmdTranslateTo->currentIndex() : -1;
    return i >= 0 && i < int(std::size(kPanelLanguages)) ? QLatin1String(kPanelLanguages[i].Code) : QString();
}

// Translates the upper box into the middle one and, if ticked, translates that result back into
// the lower one. An exception is logged and not shown; when it comes from the second call, the
// translation already set stays in its box.
void TfrmMain::btnTranslateStringClick()
{
    BusyCursor busy;
    try {
        const QString source = GetTranslateFromCode();
        const QString target = GetTranslateToCode();
        const QString text = mTextToTranslate->toPlainText();
        // Tested before any request is made, so an empty source leaves the earlier results in
        // place.
        if (text.isEmpty()) {
            MessageBox(QStringLiteral("There is no text to translate."), QStringLiteral("Quorvane"), MB_OK | MB_ICONINFORMATION);
            return;
        }
        mTranslation->setPlainText(TranslateOnline(text, source, target));
        // The way back starts from the translation just shown, with the languages swapped: after
        // English to German, the German result goes from German to English. Ticking the box
        // therefore means a second request per click.
        if (xbxReverseTranslation->isChecked())
            mReversedTranslation->setPlainText(TranslateOnline(mTranslation->toPlainText(), target, source));
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("btnTranslateStringClick"), QString::fromUtf8(e.what()));
    }
}

void TfrmMain::btnAssignPairClick()
{
    // Comes before the test of frmMainTrStrings, so that a page made by this call is already seen
    // there.
    TrPages().Make();
    if (cmbCurrentTrField->currentIndex() == 0 && frmMainTrStrings)
        frmMainTrStrings->fldTrStringTranslated->setText(mTranslation->toPlainText());
}

// Connected to the menu's aboutToShow, so the state is worked out anew at each opening; a null
// first node means the list has no strings.
void TfrmMain::mnuTranslateClick()
{
    mnuTranslateAllStrings->setEnabled(frmMainTrStrings && frmMainTrStrings->vtTrS &&
                                       frmMainTrStrings->vtTrS->GetFirst() != nullptr);
}

// Unlike LoadLanguagesAndCentre, this leaves the languages and the position of the panel as they
// are.
void TfrmMain::mnuTranslationSettingsClick()
{
    pnlTranslate->show();
    pnlTranslate->raise();
}

// Walks the strings list from top to bottom and translates the entries whose StatusIndex is 0.
// Each node is made current first, because the original text, the status and the target field are
// then read from the page and the data set, not from the node. An empty result counts in neither
// total: of 10 strings with 4 ignored and 1 empty, the message reports ignored=4, translated=5.
void TfrmMain::mnuTranslateAllStringsClick()
{
    if (!frmMainTrStrings || !frmMainTrStrings->vtTrS || !dm)
        return;
    BusyCursor busy;
    TfrmMainTrStrings &page = *frmMainTrStrings;
    VirtualTree *list = page.vtTrS;
    int ignored = 0, translated = 0;
    auto *box = new TfrmProgress(this);
    try {
        // The strings page has to be in front before the walk, since the loop gives the focus to
        // its translation field and a hidden field cannot take it at once.
        if (tsTranslations)
            pcMain->setCurrentWidget(tsTranslations);
        if (tsTrStrings)
            pcTranslations->setCurrentWidget(tsTrStrings);
        const QString translating = LoadStrWDef(QStringLiteral("IDS_TRANSLATING"), QStringLiteral("Translating"));
        box->setWindowTitle(translating);
        box->SetTitle(translating);
        box->labStatus->setText(translating);
        box->show();
        for (PVirtualNode node = list->GetFirst(); node; node = list->GetNext(node)) {
            list->MakeCurrent(node);
            list->ScrollIntoView(node);
            // Copied before messages are processed, so the text sent for translation is the one
            // shown in the status line even if the field changes meanwhile.
            const QString original = page.fldTrStringOriginal->text();
            box->labStatus->setText(QStringLiteral("Translating: ") + original);
            // The loop keeps control for the whole walk; without this the progress window would
            // not repaint. Other waiting events may run here too.
            ProcessMessages();
            if (dm->dsTrSt.FieldByName(u"StatusIndex").AsInteger() != 0) {
                ++ignored;
                continue;
            }
            page.fldTrStringTranslated->setFocus();
            // Goes through the web page and not through TranslateOnline, which the panel's own
            // button uses. SiteReached and WB are looked at right after it, to tell an unreachable
            // site from an empty answer.
            const QString translation = TranslateThroughWebPage(original);
            if (translation.isEmpty()) {
                // The site out of reach ends the walk; an empty result leaves the string as it was.
                if (!SiteReached || WB->Failed())
                    break;
                continue;
            }
            // The text must be in the field before the button is clicked, because click() runs the
            // connected handler at once and that handler should find the new translation.
            page.fldTrStringTranslated->setText(translation);
            page.btnTrStringsStatusGreen->click();
            ++translated;
            ProcessMessages();
        }
    } catch (const std::exception &e) {
        // The try block encloses the whole loop, so an exception ends the walk and not just one
        // string. The strings done so far stay done, and their counts are still reported below.
        LogErrorLine(QStringLiteral("mnuTranslateAllStringsClick"), QString::fromUtf8(e.what()));
    }
    // Reached after a full walk, a break or an exception alike. The progress window goes first, so
    // it does not stand beside the result message.
    box->hide();
    delete box;
    MessageBox(QStringLiteral("results, ignored=") + QString::number(ignored) + QStringLiteral(", translated=") +
                   QString::number(translated),
               QStringLiteral("Quorvane"), MB_OK | MB_ICONINFORMATION);
}

void TfrmMain::btnTrSettingsClick()
{
    MessageBox(QStringLiteral("Tr Settings"), QStringLiteral("Quorvane"), MB_OK);
}

void TfrmMain::TntLabel5Click()
{
    MessageBox(QString::number(cmdTranslateFrom->count()), QStringLiteral("Quorvane"), MB_OK);
}

namespace {
// copy() takes only the selection, hence selectAll() first; the box is left with its whole text
// selected. An empty box has no selection, and the clipboard then keeps what it had.
void CopyAll(QPlainTextEdit *e)
{
    e->setFocus();
    e->selectAll();
    e->copy();
}
void SelectAllOf(QPlainTextEdit *e)
{
    e->setFocus();
    e->selectAll();
}
// Pasting replaces a selection and otherwise inserts at the cursor, so Select All followed by
// Paste exchanges the whole text, while Paste alone adds to it.
void PasteInto(QPlainTextEdit *e)
{
    e->setFocus();
    e->paste();
}
} // namespace

void TfrmMain::btnCopyTranslationStringClick() { CopyAll(mTextToTranslate); }
void TfrmMain::RzToolButton3Click() { CopyAll(mTranslation); }
void TfrmMain::RzToolButton7Click() { CopyAll(mReversedTranslation); }
void TfrmMain::btnSelectAllClick() { SelectAllOf(mTextToTranslate); }
void TfrmMain::RzToolButton5Click() { SelectAllOf(mTranslation); }
void TfrmMain::RzToolButton10Click() { SelectAllOf(mReversedTranslation); }
void TfrmMain::btnPasteTranslationClick() { PasteInto(mTextToTranslate); }
void TfrmMain::RzToolButton4Click() { PasteInto(mTranslation); }
void TfrmMain::RzToolButton8Click() { PasteInto(mReversedTranslation); }

void TfrmMain::mnuPopTranslateTitleClick()
{
    // The dialog is made in BuildMachineTranslationCommands; before that there is nothing to show.
    if (frmTranslate)
        ShowModal(*frmTranslate);
}

// The dialog, the submenu and the strings page's buttons, once the pages exist.
void TfrmMain::BuildMachineTranslationCommands()
{
    frmTranslate = new TfrmTranslate(this);
    // Both callbacks read their value when the dialog asks, so it gets the language current at
    // that moment and not the one at start-up. The ID is empty while the data module is missing or
    // its languages data set is closed.
    frmTranslate->TranslationLanguage = [this] { return fldTrLanguage.Text(); };
    frmTranslate->TranslationLanguageID = [this] {
        return dm && dm->dsTr.Active() ? dm->dsTr.FieldByName(u"LID").AsString() : QString();
    };
    mnuPopTranslateTitle = new QAction(QStringLiteral("Title"), popTranslate);
    Register(mnuPopTranslateTitle, QStringLiteral("mnuPopTranslateTitle"));
    // Puts "Title" directly before the help text item, which must therefore exist in popTranslate
    // already.
    popTranslate->insertAction(mnuPopTranslateHelpText, mnuPopTranslateTitle);
    connect(mnuPopTranslateTitle, &QAction::triggered, this, &TfrmMain::mnuPopTranslateTitleClick);

    mnuTranslate = new QMenu(QStringLiteral("Automated Translation"), mnuTr);
    Register(mnuTranslate, QStringLiteral("mnuTranslate"));
    // The action that represents the menu inside mnuTr is an object of its own, so it has to be
    // given the name separately.
    mnuTranslate->menuAction()->setObjectName(QStringLiteral("mnuTranslate"));
    mnuTr->addMenu(mnuTranslate);
    mnuTranslate->menuAction()->setVisible(false); // nothing in the program shows it
    mnuTranslationSettings = mnuTranslate->addAction(QStringLiteral("Translation Settings"));
    Register(mnuTranslationSettings, QStringLiteral("mnuTranslationSettings"));
    mnuTranslateAllStrings = mnuTranslate->addAction(QStringLiteral("Translate All Strings"));
    Register(mnuTranslateAllStrings, QStringLiteral("mnuTranslateAllStrings"));
    connect(mnuTranslate, &QMenu::aboutToShow, this, &TfrmMain::mnuTranslateClick);
    connect(mnuTranslationSettings, &QAction::triggered, this, &TfrmMain::mnuTranslationSettingsClick);
    connect(mnuTranslateAllStrings, &QAction::triggered, this, &TfrmMain::mnuTranslateAllStringsClick);
}

// The strings page's two machine-translation buttons work on the window's translation panel.
void TfrmMain::WireTrStringsTranslation()
{
    // Without the strings page there is nothing to wire, so this has to be called after the page
    // is made. The lambdas hold the adapter by pointer, which stays valid because the main window
    // owns it.
    if (frmMainTrStrings) {
        auto *panel = new TMainTranslatePanel(*this);
        frmMainTrStrings->SetTranslateCommands([this, panel] { frmMainTrStrings->btnTranslateStringClick(*panel); },
                                               [this, panel] { frmMainTrStrings->btnCheckTranslationClick(*panel); });
    }
}

} // namespace qv
