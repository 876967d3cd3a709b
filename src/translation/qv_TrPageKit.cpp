/*
 * Supplies the shared parts of the translation pages: a form object owning a panel, a group of
 * three status buttons, loading and saving of rich and plain text, font and size boxes, and a grid
 * tying controls to dataset fields. Values go from a dataset row into the controls when a page
 * loads and back into the row's fields when it saves, with the original shown read-only beside the
 * translation. A status click is different, as it is written to the row at once. The grid's Build
 * must run before its other methods, which find the controls by row index. Errors in guarded
 * handlers and in document insertion are logged and not thrown on.
 */
#include "translation/qv_TrPageKit.h"

#include "common/qv_Log.h"
#include "common/qv_RichTextHelpers.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "compiler/qv_HhpFile.h"
#include "data/qv_dm.h"
#include "platform/system/CheckedFile.h"
#include "platform/database/DataSet.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/system/Exception.h"
#include "platform/richtext/FontFamilies.h"

#include <QComboBox>
#include <QFile>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

namespace qv {

namespace {


void ToTop(RichViewEdit &editor)
{
    if (QScrollBar *bar = editor.verticalScrollBar())
        bar->setValue(bar->minimum());
}

} // namespace

// Turns a dataset name, as the grid rows carry it, into the data module's dataset. The result is
// null without a data module or for an unknown name, so callers have to test it.
DataSet *TrDataSet(TTrPageHost &host, const char *name)
{
    Tdm *dm = host.DataModule();
    if (!dm)
        return nullptr;
    const QLatin1String n(name);
    if (n == QLatin1String("dsTr"))
        return &dm->dsTr;
    if (n == QLatin1String("dsTrDoc"))
        return &dm->dsTrDoc;
    if (n == QLatin1String("dsTrWeb"))
        return &dm->dsTrWeb;
    if (n == QLatin1String("dsTrStatus"))
        return &dm->dsTrStatus;
    if (n == QLatin1String("dsDoc"))
        return &dm->dsDoc;
    if (n == QLatin1String("dsWeb"))
        return &dm->dsWeb;
    return nullptr;
}

// ---- the form ------------------------------------------------------------------------------

TTrFormPage::TTrFormPage(TTrPageHost &host, const QString &formName, const QString &panelName)
    : m_host(host), m_form(formName), m_panel(new QWidget)
{
    setObjectName(formName);
    m_panel->setObjectName(panelName);
    // The panel has no parent yet; shown now, it would open as a window of its own.
    m_panel->hide();
}

TTrFormPage::~TTrFormPage()
{
    // Docked, the panel belongs to the window's host panel; it goes with the page.
    delete m_panel.data();
}

RichViewEdit *TTrFormPage::Editor(const QString &name)
{
    return m_panel ? m_panel->findChild<RichViewEdit *>(name) : nullptr;
}

QWidget *TTrFormPage::Control(const QString &name)
{
    if (!m_panel)
        return nullptr;
    // findChild looks at descendants only, so the panel's own name needs a test of its own.
    if (m_panel->objectName() == name)
        return m_panel;
    return m_panel->findChild<QWidget *>(name);
}

// Runs fn and turns a standard exception into a log line under the routine's name, which keeps it
// out of Qt's event loop. The steps of fn after the throw are skipped, and exceptions of other
// types pass through.
void TTrFormPage::Guard(const QString &routine, const std::function<void()> &fn) const
{
    try {
        fn();
    } catch (const std::exception &e) {
        LogMessage(routine + QStringLiteral(" exception: ") + What(e));
    }
}

// ---- status groups -------------------------------------------------------------------------

TTrStatusGroup::TTrStatusGroup(TTrFormPage &page, const QString &prefix, std::function<DataSet *()> dataset,
                               const QString &field)
    : m_page(page), m_prefix(prefix), m_field(field), m_dataset(std::move(dataset))
{
}

// The index n is at once the button's place, the picture number and the status stored in the
// field: 0 red, 1 amber, 2 green. All three uses must stay in step if the order changes.
QWidget *TTrStatusGroup::Build(QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(m_prefix + QStringLiteral("Group"));
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    static const char *const endings[] = {"Red", "Amber", "Green"};
    for (int n = 0; n < 3; ++n) {
        auto *b = new QToolButton(row);
        b->setObjectName(m_prefix + QLatin1String(endings[n]));
        b->setIconSize(QSize(16, 16));
        b->setIcon(m_page.Host().TrStatusButtonImage(n, false));
        b->setAutoRaise(true);
        // With the page as context object the connection ends when the page is destroyed. The
        // lambda also captures this group, which must live as long as its buttons can be clicked.
        QObject::connect(b, &QToolButton::clicked, &m_page, [this, n] { Click(n); });
        m_buttons[n] = b;
        l->addWidget(b);
    }
    l->addStretch(1);
    LoadInternationalStrings();
    return row;
}

// Stores the status first and changes the buttons afterwards, so a failed write leaves them
// showing the old state. With a closed or empty dataset nothing is written, but the buttons still
// change.
void TTrStatusGroup::Click(int status)
{
    static const char *const endings[] = {"Red", "Amber", "Green"};
    m_page.Guard(m_prefix + QLatin1String(endings[status]) + QStringLiteral("Click"), [&] {
        DataSet *ds = m_dataset ? m_dataset() : nullptr;
        if (ds && ds->Active() && !ds->IsEmpty()) {
            // An edit already under way is kept, together with its pending changes.
            if (!Editing(*ds))
                ds->Edit();
            ds->FieldByName(m_field).SetAsInteger(status);
            // Whatever else of the row was changed goes with it.
            ds->CheckBrowseMode();
        }
        for (int n = 0; n < 3; ++n)
            if (m_buttons[n])
                m_buttons[n]->setProperty("Pressed", n == status);
        Paint();
        m_page.Host().UpdateTrStatusIcons();
    });
}

// Shows a stored status without writing anything. A value outside 0 to 2 presses no other button:
// after Show(1), Show(5) leaves amber pressed.
void TTrStatusGroup::Show(int value)
{
    if (value >= 0 && value <= 2)
        for (int n = 0; n < 3; ++n)
            if (m_buttons[n])
                m_buttons[n]->setProperty("Pressed", n == value);
    Paint();
}

// Gives 0 to 2 for the pressed button, or -1 when none is pressed or the buttons are not built.
int TTrStatusGroup::Pressed() const
{
    for (int n = 0; n < 3; ++n)
        if (m_buttons[n] && m_buttons[n]->property("Pressed").toBool())
            return n;
    return -1;
}

// Takes the look from the buttons' Pressed property, so it has to run after every change of that
// property.
void TTrStatusGroup::Paint()
{
    // Pressed: the full colour, opaque; up: the pale picture, transparent.
    for (int n = 0; n < 3; ++n) {
        QToolButton *b = m_buttons[n];
        if (!b)
            continue;
        const bool pressed = b->property("Pressed").toBool();
        b->setAutoRaise(!pressed);
        b->setProperty("Transparent", !pressed);
        b->setIcon(m_page.Host().TrStatusButtonImage(n, pressed));
        b->setStyleSheet(pressed ? QStringLiteral("QToolButton { border: 1px solid #808080; background: #e8e8e8; }")
                                 : QString());
    }
}

void TTrStatusGroup::LoadInternationalStrings()
{
    static const char *const hints[] = {"IDS_UNTRANSLATED", "IDS_PART_TRANSLATED", "IDS_TRANSLATED"};
    for (int n = 0; n < 3; ++n)
        if (m_buttons[n])
            m_buttons[n]->setToolTip(LoadStrW(QLatin1String(hints[n])));
}

// ---- translated documents ------------------------------------------------------------------

bool InsertTrDocument(RichViewEdit &editor, const QByteArray &rvf, int insertion)
{
    // The number only marks the calling place in the log, as in F8AN3 for insertion 3.
    const QString number = QStringLiteral("F8AN") + QString::number(insertion);
    editor.Clear();
    ToTop(editor);
    QString failure;
    try {
        // An empty document counts as success, since the editor has already been cleared.
        if (rvf.isEmpty() || editor.InsertRVFFromStream(rvf))
            return true;
        failure = QStringLiteral("the editor refused the insertion");
    } catch (const std::exception &e) {
        failure = What(e);
    }
    // Drops whatever a broken insertion left behind, so a failure shows an empty editor and not
    // half a document.
    editor.Clear();
    LogMessage(QStringLiteral("InsertRVFFromStreamEd ") + number + QStringLiteral(" exception: ") + failure);
    LogMessage(QStringLiteral("* EXCEPT InsertRVFFromStreamEd ") + number + QStringLiteral(": ") + failure);
    return false;
}

// Each half inserts, formats and scrolls before it clears the undo list and the modified flag. In
// that order the loading itself cannot be undone and does not count as an edit that SaveTrDocument
// would write.
void LoadTrDocumentPair(RichViewEdit &translation, RichViewEdit &original, const QByteArray &translationRvf,
                        const QByteArray &originalRvf, const TTrDocumentNumbers &numbers)
{
    InsertTrDocument(translation, translationRvf, numbers.Translation);
    translation.Format();
    ToTop(translation);
    translation.ClearUndo();
    translation.SetModified(false);
    // An empty warning text switches this step off, whatever the size of the document.
    if (!numbers.HugeWarning.isEmpty() && qint64(translationRvf.size()) > kTrDocumentReduceAbove) {
        LogMessage(numbers.HugeWarning);
        try {
            translation.DeleteUnusedStyles(true, true, true);
        } catch (...) {
            // The reduction is a saving of space only; the document stays as it is.
        }
        // Marked as changed so that SaveTrDocument writes the reduced document even if the user
        // edits nothing.
        translation.SetModified(true);
    }

    // Read-only is lifted just for the load and set again at the end, as the original is for
    // reading and copying only.
    original.setReadOnly(false);
    InsertTrDocument(original, originalRvf, numbers.Original);
    original.Format();
    ToTop(original);
    original.ClearUndo();
    original.SetModified(false);
    original.setReadOnly(true);
}

// Returns the document without its unused styles. On a sheet of its own the clean-up changes the
// open editor too, not just the returned bytes.
QByteArray TrDocumentBytes(RichViewEdit &editor, bool sheetShared)
{
    if (!sheetShared) {
        editor.DeleteUnusedStyles(true, true, true);
        return editor.SaveRVF();
    }
    // On a sheet other editors use, the clean-up runs on a copy: their styles keep their numbers.
    RichViewEdit scratch;
    // The scratch editor gets a copy of the sheet; handing it the same one would bring the
    // clean-up back to the other editors.
    scratch.SetStyle(std::make_shared<RVStyle>(editor.Style()));
    scratch.LoadRVF(editor.SaveRVF());
    scratch.DeleteUnusedStyles(true, true, true);
    return scratch.SaveRVF();
}

// Returns whether the field was set, so the caller knows if the row has changed. It neither posts
// the row nor clears the modified flag; both are left to the caller.
bool SaveTrDocument(RichViewEdit &translation, Field &blob, bool sheetShared)
{
    if (!translation.Modified())
        return false;
    blob.SetAsBytes(TrDocumentBytes(translation, sheetShared));
    return true;
}

// Asks first, because the whole translation is replaced. False means that the user declined and
// nothing was touched.
bool CopyOriginalToTranslation(RichViewEdit &original, RichViewEdit &translation, int insertion)
{
    if (WideMessageBox(QStringLiteral("IDS_CONFIRM"), QStringLiteral("IDS_MSG_CONFIRM_ORIGINAL_TO_TRANSLATION"), QString(),
                       MB_YESNO | MB_ICONQUESTION) == IDNO)
        return false;
    const QByteArray whole = original.SaveRVF();
    InsertTrDocument(translation, whole, insertion);
    translation.Format();
    ToTop(translation);
    // Unlike a load, the copy counts as an edit, so SaveTrDocument will write it.
    translation.SetModified(true);
    return true;
}

// ---- plain-text documents ------------------------------------------------------------------

QString TrPlainTextOfBlob(const QByteArray &blob) { return HhpBlobLines(blob).join(QLatin1Char('\n')); }

// U+25D9 is turned into a line break only when U+266A is present too. "A", U+266A, U+25D9, "B"
// becomes two lines, while "A", U+25D9, "B" comes back unchanged.
QString RepairTrPlainText(QString text)
{
    if (!text.contains(QChar(0x266A)))
        return text;
    text.remove(QChar(0x266A));
    text.replace(QChar(0x25D9), QLatin1Char('\n'));
    return text;
}

// Writes the bytes to the shared work file and returns what is read back from it. WS_TEMPFILE is
// named on first use and then serves every call, so each call replaces the content left by the one
// before.
QByteArray PassThroughTempFile(const QByteArray &blob)
{
    if (WS_TEMPFILE.isEmpty())
        WS_TEMPFILE = MakeTempFileName();
    const auto write = [&](const QString &file) { return WriteFileBytes(file, blob, nullptr, FileSync::Intermediate); };
    if (!write(WS_TEMPFILE)) {
        // The second name is tried once and stays in use.
        WS_TEMPFILE = MakeTempFileName2();
        // The page's own bytes when neither could be written: the work file still holds the
        // page passed before, which would stand in for this one.
        if (!write(WS_TEMPFILE))
            return blob;
    }
    QFile f(WS_TEMPFILE);
    // If the file cannot be opened again, the caller still gets the bytes it passed in.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : blob;
}

// The bytes go through the work file, are split into lines and have their glyphs repaired before
// the editor sees them.
void LoadTrPlainText(RichViewEdit &editor, const QByteArray &blob)
{
    const QByteArray bytes = PassThroughTempFile(blob);
    const QString text = RepairTrPlainText(TrPlainTextOfBlob(bytes));
    // The text replaces the whole document, laid out as it loads.
    if (text.isEmpty())
        editor.Clear();
    else
        editor.LoadText(text, 0, 0);
    editor.Format();
}

QByteArray TrPlainTextBytes(RichViewEdit &editor)
{
    // Styles do not reach plain text, and the sheet is shared with other editors, whose
    // styles an own clean-up would renumber: the text is written as it stands.
    return PassThroughTempFile(editor.GetPlainText(80).toUtf8());
}

// ---- font and size combos -------------------------------------------------------------------

void FillTrFontCombo(QComboBox *combo)
{
    // Signals are held back so that refilling the list does not reach connected handlers as if the
    // user had chosen a font.
    const QSignalBlocker quiet(combo);
    combo->clear();
    combo->addItems(FontFamilyList());
}

void FillTrSizeCombo(QComboBox *combo)
{
    const QSignalBlocker quiet(combo);
    combo->clear();
    // Editable, so that a size outside the list, such as 13, can be shown and typed.
    combo->setEditable(true);
    for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        combo->addItem(QString::number(size));
}

// Selects a font by its exact name. An empty name clears the selection, and a font missing from
// the list is added, so that saving gives back the stored name even where the font is not
// installed.
void SelectTrFont(QComboBox *combo, const QString &name)
{
    if (!combo)
        return;
    const QSignalBlocker quiet(combo);
    if (name.isEmpty()) {
        combo->setCurrentIndex(-1);
        return;
    }
    int found = -1;
    // The search runs to the end, so among equal entries the last one is selected.
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i) == name)
            found = i;
    if (found < 0) {
        combo->addItem(name);
        found = combo->count() - 1;
    }
    combo->setCurrentIndex(found);
}

// A size outside the list is not added to it, unlike a font. For 13 the index becomes -1 and "13"
// stands in the edit field, from where TrSizeOf reads it back.
void SelectTrSize(QComboBox *combo, int size)
{
    if (!combo)
        return;
    const QSignalBlocker quiet(combo);
    const QString text = QString::number(size);
    int found = -1;
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i) == text)
            found = i;
    combo->setCurrentIndex(found);
    // Has to follow setCurrentIndex, which overwrites the edit field and empties it for -1.
    if (combo->isEditable())
        combo->setEditText(text);
}

QString TrFontOf(const QComboBox *combo) { return combo ? combo->currentText() : QString(); }

// " 12 " gives 12; an empty box, "12pt" or a null combo gives defaultSize.
int TrSizeOf(const QComboBox *combo, int defaultSize)
{
    bool ok = false;
    const int size = combo ? combo->currentText().trimmed().toInt(&ok) : 0;
    return ok ? size : defaultSize;
}

// ---- the titles-and-fonts grid ---------------------------------------------------------------

QWidget *TTrTextGrid::Build(QWidget *parent)
{
    // Makes one line for each entry of m_rows: heading, label, control and read-only original in
    // columns 0 to 3. One control and one original are appended per entry, so index i means the
    // same row in m_rows, m_controls and m_originals. Call it once only, as a second call would
    // append further entries and break nothing but add controls the other methods never reach.
    auto *box = new QWidget(parent);
    auto *grid = new QGridLayout(box);
    int r = 0;
    for (const TTrTextRow &row : m_rows) {
        // A group's heading stands beside its first row, not on a row of its own: with a row
        // each, the documentation's six groups made the Translations tab taller than a
        // screen of 768 pixels leaves the window.
        if (row.GroupLabel) {
            auto *group = m_page.Make<QLabel>(box, row.GroupLabel);
            QFont bold = group->font();
            bold.setBold(true);
            group->setFont(bold);
            grid->addWidget(group, r, 0);
            // Kept with its text key, so that LoadInternationalStrings can set the caption now and
            // again later.
            m_captions.emplace_back(group, row.GroupKey);
        }
        auto *label = m_page.Make<QLabel>(box, row.Label);
        m_captions.emplace_back(label, row.LabelKey);
        QWidget *control = nullptr;
        if (row.Type == TTrTextRow::Title) {
            control = m_page.Make<QLineEdit>(box, row.Control);
        } else {
            auto *combo = m_page.Make<QComboBox>(box, row.Control);
            if (row.Type == TTrTextRow::Font)
                FillTrFontCombo(combo);
            else
                FillTrSizeCombo(combo);
            control = combo;
        }
        auto *original = m_page.Make<QLineEdit>(box, row.OriginalControl);
        original->setReadOnly(true);
        grid->addWidget(label, r, 1);
        grid->addWidget(control, r, 2);
        grid->addWidget(original, r, 3);
        m_controls.push_back(control);
        m_originals.push_back(original);
        ++r;
    }
    grid->setColumnStretch(2, 1);
    grid->setColumnStretch(3, 1);
    // The empty row below the last one takes the spare height and keeps the lines together at the
    // top.
    grid->setRowStretch(r, 1);
    return box;
}

// The casts rely on Build having made a QLineEdit for Title and a QComboBox for Font and Size; a
// new row type needs a case in Build, Load, Save and Differs.
void TTrTextGrid::Load(DataSet &row)
{
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const TTrTextRow &r = m_rows[i];
        switch (r.Type) {
        case TTrTextRow::Title: static_cast<QLineEdit *>(m_controls[i])->setText(row.FieldByName(r.Field).AsString()); break;
        case TTrTextRow::Font: SelectTrFont(static_cast<QComboBox *>(m_controls[i]), row.FieldByName(r.Field).AsString()); break;
        case TTrTextRow::Size: SelectTrSize(static_cast<QComboBox *>(m_controls[i]), row.FieldByName(r.Field).AsInteger()); break;
        }
        DataSet *source = TrDataSet(m_page.Host(), r.OriginalSource);
        QString original;
        // With the source missing, closed or empty the original is set to blank, so no text from
        // an earlier load stays on show.
        if (source && source->Active() && !source->IsEmpty())
            original = source->FieldByName(r.OriginalField).AsString();
        static_cast<QLineEdit *>(m_originals[i])->setText(original);
    }
}

// Writes every control into the row, which the caller must have put into edit state and must post
// afterwards.
void TTrTextGrid::Save(DataSet &row) const
{
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const TTrTextRow &r = m_rows[i];
        Field &f = row.FieldByName(r.Field);
        switch (r.Type) {
        case TTrTextRow::Title: f.SetAsString(static_cast<QLineEdit *>(m_controls[i])->text()); break;
        case TTrTextRow::Font: f.SetAsString(TrFontOf(static_cast<QComboBox *>(m_controls[i]))); break;
        case TTrTextRow::Size: f.SetAsInteger(TrSizeOf(static_cast<QComboBox *>(m_controls[i]), r.DefaultSize)); break;
        }
    }
}

// Reads the controls through the same conversions as Save, so true means that Save would store a
// different value. An empty size box with a default of 10 does not differ from a stored 10.
bool TTrTextGrid::Differs(DataSet &row) const
{
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const TTrTextRow &r = m_rows[i];
        const Field &f = row.FieldByName(r.Field);
        switch (r.Type) {
        case TTrTextRow::Title:
            if (static_cast<QLineEdit *>(m_controls[i])->text() != f.AsString())
                return true;
            break;
        case TTrTextRow::Font:
            if (TrFontOf(static_cast<QComboBox *>(m_controls[i])) != f.AsString())
                return true;
            break;
        case TTrTextRow::Size:
            if (TrSizeOf(static_cast<QComboBox *>(m_controls[i]), r.DefaultSize) != f.AsInteger())
                return true;
            break;
        }
    }
    return false;
}

void TTrTextGrid::LoadInternationalStrings()
{
    for (const auto &[label, key] : m_captions)
        static_cast<QLabel *>(label)->setText(LoadStrW(QLatin1String(key)));
}

// Finds either control of a line by name, the editable one or its original; null when no row has
// the name.
QWidget *TTrTextGrid::Control(const char *name) const
{
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (qstrcmp(m_rows[i].Control, name) == 0)
            return m_controls[i];
        if (qstrcmp(m_rows[i].OriginalControl, name) == 0)
            return m_originals[i];
    }
    return nullptr;
}

// ---- right to left, icons, texts -------------------------------------------------------------

void SetTrEditorRightToLeft(RichViewEdit *editor, bool rightToLeft)
{
    if (!editor)
        return;
    editor->SetBiDiMode(rightToLeft ? rvbdRightToLeft : rvbdLeftToRight);
}

void SetTrTabOrderRightToLeft(QTabWidget *tabs, bool rightToLeft)
{
    // Only the tabs turn round: the pages on them keep their own direction.
    if (tabs)
        tabs->tabBar()->setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
}

void SetTrListRightToLeft(QWidget *list, bool rightToLeft)
{
    if (list)
        list->setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
}

// For two statuses from 0 to 2: 2 and 2 give 2, 0 and 2 give 1, 0 and 0 give 0.
int TrPairIcon(int a, int b) { return TrSumIcon(a + b, 2); }

// Sums up count statuses of 0 to 2 each: 0 if all are 0, 2 if all are 2, otherwise 1. Statuses 2,
// 2 and 1 make 5 and not 6, so the result is 1.
int TrSumIcon(int sum, int count)
{
    // Tested first, so that an empty set, with sum and count both 0, gives 0 and not 2.
    if (sum == 0)
        return 0;
    return sum == 2 * count ? 2 : 1;
}

QString TrOriginalCaption() { return LoadStrW(QStringLiteral("IDS_ORIGINAL")).toUpper(); }

QString TrColonCaption(const QString &key) { return LoadStrW(key) + QLatin1Char(':'); }

} // namespace qv
