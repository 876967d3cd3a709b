#pragma once
// What the form-like translation pages share (general, documentation, web site; the list pages
// take what fits). How a page is built on it:
//
//   class TfrmMainTrFoo : public TTrFormPage {
//   public:
//       explicit TfrmMainTrFoo(TTrPageHost &host) : TTrFormPage(host, "TfrmMainTrFoo", "pnlTrFoo") {
//           auto *ed = Make<RichViewEdit>(Panel(), "rvTrFoo");        // controls named as the code names them
//           m_status.Build(Panel());                                   // three buttons, hints, handlers
//           ...
//       }
//       void LoadFields() override {                                  // the registry calls the operations
//           DataSet &ds = Host().DataModule()->dsTrDoc;
//           LoadTrDocumentPair(*m_tr, *m_orig, ds.FieldByName(u"FooTranslated").AsBytes(),
//                              ds.FieldByName(u"FooOriginal").AsBytes(), {80, 81, "WARNING - ..."});
//           m_status.Show(ds.FieldByName(u"FooStatusIndex").AsInteger());
//       }
//       void SaveChanges() override { SaveTrDocument(*m_tr, ds.FieldByName(u"FooTranslated")); }
//   private:
//       TTrStatusGroup m_status{*this, "btnTrFooStatus", [this] { return TrDataSet(Host(), "dsTrDoc"); }, "FooStatusIndex"};
//   };
//
// and one line in CreateTranslationPages (qv_TrPages.cpp) that makes it and registers it under
// its form name. The page reaches the main window only through TTrPageHost (the window's
// implementation lives in src/mainwindow/translation/qv_Main_TrPages.cpp; tests hand a double).
// Controls are found by name: Control("vtTrI") looks below the page's top panel.

#include "translation/qv_TrPages.h"

#include <QIcon>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QTabWidget;
class QToolButton;

namespace qv {

class DataSet;
class Field;
class RichViewEdit;
class RVControl;
class RVStyle;
class TDataHost;
class Tdm;

// What the translation pages use of the main window.
class TTrPageHost {
public:
    virtual ~TTrPageHost() = default;
    // The data module of the open project; null while none is open.
    virtual Tdm *DataModule() = 0;
    // The window's hidden fields and property stores (SetTrProjectProperty, WS_TEMPFILE, kxIni).
    virtual TDataHost &Data() = 0;
    // BO_TR_RIGHT_TO_LEFT: the loaded translation is written right to left.
    virtual bool &TrRightToLeft() = 0;
    virtual void UpdateTrStatusIcons() = 0;
    // A tab of the window's translation tabs (tsTrGeneral, tsTrDoc, tsTrWebsite) shows a status.
    virtual void SetTrTabIcon(const QString &tab, int status) = 0;
    // A status picture of the Status tab (btnTrStatusG, btnTrStatusDocHF ...).
    virtual void SetTrSectionIcon(const QString &button, int status) = 0;
    virtual int TrSectionIcon(const QString &button) = 0;
    // imgTr: the picture of a status (0 red, 1 amber, 2 green).
    virtual QIcon TrStatusImage(int status) = 0;
    // imgTrUp: a status button's picture, up or pressed.
    virtual QIcon TrStatusButtonImage(int status, bool pressed) = 0;
    // The window's shared style sheets "rvsHeader", "rvsFooter" and "RvSUnicode".
    virtual std::shared_ptr<RVStyle> SharedStyle(const QString &name) = 0;
    // The window's find, replace, copy and paste commands are enabled.
    virtual void EnableEditCommands() = 0;
    // The right-to-left switch's part on the window: the tab order of pcTranslations and the
    // reading direction of rvTrNonscroll and rvTrScroll.
    virtual void SetWindowRightToLeft(bool rightToLeft) = 0;
    // The pages, for the switch that walks them.
    virtual TTrPageRegistry &TrPages() = 0;

    // Images in the documentation editors. The window's LoadAndAssignImage: logs "  Loading
    // Image: " and the file, loads it into the conversion image Image1 by extension, sets
    // ActualWidth/ActualHeight, resamples (Mitchell) to the control's size, "  Image loaded".
    virtual void LoadAndAssignImage(const QString &file, RVControl &image, RichViewEdit *editor) = 0;
    // The file loaded through Image1 by extension and resampled to the size; Image1 is empty
    // again afterwards. Raises when the file cannot be read.
    virtual QImage ResampleThroughImage1(const QString &file, QSize size, RichViewEdit *editor) = 0;
    // An image control takes the cursors of the window's template image hsTemplate.
    virtual void DressLikeTemplateImage(RVControl &image) = 0;
    // The invalid-picture placeholder of the editor style sheet RvSScroll.
    virtual QImage InvalidPicture() = 0;
};

// The dataset of the loaded language by its name in dm ("dsTr", "dsTrDoc", "dsTrWeb",
// "dsTrStatus"; the project's "dsDoc", "dsWeb"); null without a data module.
DataSet *TrDataSet(TTrPageHost &host, const char *name);

// A translation page that is a form: its controls sit on one top panel, which the main window
// docks into its host panel; the page frees the panel wherever it was docked.
class TTrFormPage : public QObject, public TTrPage {
public:
    TTrFormPage(TTrPageHost &host, const QString &formName, const QString &panelName);
    ~TTrFormPage() override;

    QWidget *RootPanel() override { return m_panel; }
    QWidget *HostPanel(const QString &name) override { return Control(name); }
    RichViewEdit *Editor(const QString &name) override;
    QWidget *Control(const QString &name) override;

    const QString &FormName() const { return m_form; }
    TTrPageHost &Host() const { return m_host; }
    QWidget *Panel() const { return m_panel; }

    // A control made on a parent and named.
    template <class W, class... Args> W *Make(QWidget *parent, const char *name, Args &&...args)
    {
        auto *w = new W(std::forward<Args>(args)..., parent);
        w->setObjectName(QLatin1String(name));
        return w;
    }

    // Runs fn; an error is logged as "<routine> exception: <message>" and swallowed.
    void Guard(const QString &routine, const std::function<void()> &fn) const;

private:
    TTrPageHost &m_host;
    QString m_form;
    QPointer<QWidget> m_panel;
};

// One status group: three tool buttons <prefix>Red, <prefix>Amber, <prefix>Green that write
// 0, 1 or 2 into a field of a dataset and post it at once.
class TTrStatusGroup {
public:
    TTrStatusGroup(TTrFormPage &page, const QString &prefix, std::function<DataSet *()> dataset, const QString &field);
    // Makes the buttons (in a row, returned) on the parent and connects them.
    QWidget *Build(QWidget *parent);
    QToolButton *Button(int status) const { return m_buttons[status]; }
    // The click of a button: edit state, the value, the post, the buttons, the icons.
    void Click(int status);
    // The stored value presses its button; any value outside 0..2 leaves the pressed one.
    void Show(int value);
    // -1 when none is pressed.
    int Pressed() const;
    void LoadInternationalStrings();
    const QString &Prefix() const { return m_prefix; }

private:
    void Paint();
    TTrFormPage &m_page;
    QString m_prefix, m_field;
    std::function<DataSet *()> m_dataset;
    QToolButton *m_buttons[3] = {nullptr, nullptr, nullptr};
};

// ---- translated documents ---------------------------------------------------------------

// Clears the editor, scrolls it to the top and inserts the RVF as one undoable editing step.
// When it cannot be inserted the editor is cleared again and two lines are logged:
// "InsertRVFFromStreamEd F8AN<n> exception: <message>" and "* EXCEPT InsertRVFFromStreamEd F8AN<n>: <message>".
bool InsertTrDocument(RichViewEdit &editor, const QByteArray &rvf, int insertion);

// A pair's insertion numbers and, for the documentation pages, the warning of the reduction
// rule (empty: the rule does not apply).
struct TTrDocumentNumbers {
    int Translation = 0;
    int Original = 0;
    QString HugeWarning;
};
// Largest translated document that loads without the reduction rule.
constexpr qint64 kTrDocumentReduceAbove = 100000;

// Loads the translation (formatted, at the top, unmodified; over the limit its unused styles
// go and it is marked modified) and the original (read-only again afterwards, never reduced).
void LoadTrDocumentPair(RichViewEdit &translation, RichViewEdit &original, const QByteArray &translationRvf,
                        const QByteArray &originalRvf, const TTrDocumentNumbers &numbers);
// The editor's whole document as stored: unused text, paragraph and list styles deleted first
// (sheetShared: the sheet serves other editors too, so the clean-up leaves it alone and only
// the stored bytes lose them).
QByteArray TrDocumentBytes(RichViewEdit &editor, bool sheetShared = false);
// Writes the translation into the blob when the editor is modified (the row is in edit state);
// true when it wrote.
bool SaveTrDocument(RichViewEdit &translation, Field &blob, bool sheetShared = false);

// The copy buttons: asks "Please Confirm"; any answer but No replaces the translation by the
// original (one undo step), formatted, at the top, modified. True when it copied.
bool CopyOriginalToTranslation(RichViewEdit &original, RichViewEdit &translation, int insertion);

// ---- plain-text documents (citation, HTML header) -----------------------------------------

// The text of a plain-text blob as the compilers read it (UTF-8, UTF-16 with its mark, older
// ANSI blobs), lines joined by "\n".
QString TrPlainTextOfBlob(const QByteArray &blob);
// When the text holds U+266A: every U+266A goes and every U+25D9 becomes a line break.
QString RepairTrPlainText(QString text);
// The bytes written to the temporary file WS_TEMPFILE and read back; when it cannot be written
// the second temporary name is tried once and stays in use.
QByteArray PassThroughTempFile(const QByteArray &blob);
// Loads a plain-text blob into the editor (text style 0, paragraph style 0, one paragraph per
// line) through the temporary file, repaired, formatted.
void LoadTrPlainText(RichViewEdit &editor, const QByteArray &blob);
// The editor's text as a plain-text blob (UTF-8, lines of at most 80 characters).
QByteArray TrPlainTextBytes(RichViewEdit &editor);

// ---- font and size combos (documentation titles and fonts, web site) --------------------------

// The installed font families, in the font database's order.
void FillTrFontCombo(QComboBox *combo);
// The sixteen sizes 8 ... 72; the combo takes typed text too.
void FillTrSizeCombo(QComboBox *combo);
// Selects the item whose text is the name (letter case counts; of several the last). A name
// the combo does not list (a Windows font on Linux) is added as an item and selected, so that
// an untouched save writes back what was stored; an empty name selects nothing.
void SelectTrFont(QComboBox *combo, const QString &name);
// Selects the item of the size; a size not among them becomes the combo's text.
void SelectTrSize(QComboBox *combo, int size);
QString TrFontOf(const QComboBox *combo);
// The combo's text as a number, or the default when it is not one.
int TrSizeOf(const QComboBox *combo, int defaultSize);

// A grid of titles, fonts and sizes, translation beside original (documentation titles and
// fonts, web site titles and fonts). The original controls are read-only edits showing the
// original value as text.
struct TTrTextRow {
    enum Kind { Title, Font, Size };
    Kind Type;
    const char *GroupLabel;         // a group caption starts here ("labTOC"), or nullptr
    const char *GroupKey;
    const char *Label;              // the row's caption ("labTitle") and its text key
    const char *LabelKey;
    const char *Control;            // edit or combo of the translation
    const char *OriginalControl;    // edit of the original
    const char16_t *Field;          // translation field of the page's row
    const char *OriginalSource;     // dataset of the original ("dsTrDoc", "dsDoc", "dsTrWeb")
    const char16_t *OriginalField;
    int DefaultSize;                // stored when the size text is not a number
};
class TTrTextGrid {
public:
    TTrTextGrid(TTrFormPage &page, std::vector<TTrTextRow> rows) : m_page(page), m_rows(std::move(rows)) {}
    QWidget *Build(QWidget *parent);
    // Fills the controls from the row (originals from their own datasets).
    void Load(DataSet &row);
    // Writes every field of the table into the row (in edit state).
    void Save(DataSet &row) const;
    // A control shows what Save would change in the row.
    bool Differs(DataSet &row) const;
    void LoadInternationalStrings();
    QWidget *Control(const char *name) const;
    const std::vector<TTrTextRow> &Rows() const { return m_rows; }

private:
    TTrFormPage &m_page;
    std::vector<TTrTextRow> m_rows;
    std::vector<QWidget *> m_controls, m_originals;
    std::vector<std::pair<QWidget *, const char *>> m_captions; // labels and their keys
};

// ---- right to left, icons, texts ------------------------------------------------------------

// The reading direction of a translation editor: right to left or, explicitly, left to right.
void SetTrEditorRightToLeft(RichViewEdit *editor, bool rightToLeft);
// Tabs shown in reverse order (right to left) or forward.
void SetTrTabOrderRightToLeft(QTabWidget *tabs, bool rightToLeft);
// A list's bidirectional mode: its columns mirror.
void SetTrListRightToLeft(QWidget *list, bool rightToLeft);

// The icon of two statuses together: 0 when both are 0, 2 when both are 2, else 1.
int TrPairIcon(int a, int b);
// The icon of n statuses by their sum: 0 when 0, 2 when 2n, else 1.
int TrSumIcon(int sum, int count);

// "ORIGINAL": IDS_ORIGINAL in upper case.
QString TrOriginalCaption();
// A UI text followed by ":".
QString TrColonCaption(const QString &key);

} // namespace qv
