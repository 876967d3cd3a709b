#pragma once
// Deal with Duplicated Text: the options dialog, the report and the run that copies the
// translation of one kind of item (titles, non-scrolling regions or keywords) into every
// other item that still carries the same original. The run works on the rows and documents
// it is given, so that it needs no window.

#include "platform/richtext/RVDocument.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace qv {

class Connection;
class DataSet;

// The options of one run, as properties 129 to 137 keep them.
struct TDupOptions {
    enum Source { Titles = 0, Nonscroll = 1, Index = 2 };
    int SourceKind = Titles;
    bool UsePartToo = true;         // 130
    bool ApplyToPart = true;        // 131
    bool ApplyToTranslated = false; // 132
    bool ApplyNonscroll = true;     // 133
    bool ApplyTitles = false;       // 134
    bool ApplyIndex = true;         // 135
    bool ApplyHelpText = false;     // 136
    bool ApplyStrings = true;       // 137

    // Lowest status a source may have: 1 with part-translated sources, else 2.
    int SourceThreshold() const { return UsePartToo ? 1 : 2; }
    // 0 untranslated targets only, 1 with part-translated, 3 any status.
    int TargetMode() const { return ApplyToTranslated ? 3 : ApplyToPart ? 1 : 0; }
    // The source kind's own box never applies.
    bool Applies(int kind) const;

    static TDupOptions FromProperties(const std::function<QString(int)> &get);
    void ToProperties(const std::function<void(int, const QString &)> &set) const;
};

// Whether a target of that status is treated in that target mode.
bool DupTargetAdmits(int targetMode, int status);

// Replaces the original by the translation in every text item of a document (table cells
// included), ignoring letter case; with wholeWords only where no letter or digit adjoins.
// Returns the number of replacements.
int ReplaceDuplicatedText(RVDocument &doc, const QString &original, const QString &translation, bool wholeWords);

// The report document: header table, section tables, lines and the summary.
class TDupReport {
public:
    enum TextStyle { tsNormal = 0, tsNormalBold = 1, tsDupHeader = 2, tsDupSmallText = 3 };
    static constexpr int kHeaderColor = 9035260;

    TDupReport();
    RVDocument Doc;

    void Header(const QString &title, const QString &dateTime);
    void Line(const QString &text, int style = tsNormal);
    // A one-cell section table of the full width with its header text.
    void AddSection(const QString &header);
    // Text into a cell: the cell is cleared first; the colour only when one is given (>= 0).
    static void SetCellText(RVTable &table, int row, int col, const QString &text, int color, int para, int style);
};

// One run over a translation database.
class TDuplicatedTextRun {
public:
    // x and x2: work datasets (pointed at translation for the run); keys and strings: the
    // language's keyword and string datasets, open.
    TDuplicatedTextRun(Connection &translation, DataSet &x, DataSet &x2, DataSet &keys, DataSet &strings,
                       TDupReport &report);

    TDupOptions Options;
    // The progress box: title and status lines; Cancelled lets messages run and tells
    // whether Cancel was pressed.
    std::function<void(const QString &)> ShowTitle, ShowStatus;
    std::function<bool()> Cancelled;
    // Told of every error an apply routine caught (its name, " exception: ", the message).
    std::function<void(const QString &)> LogError;
    // A test may make one apply routine fail.
    std::function<void(const char *routine)> FailHook;

    // Counts per target: nonscroll, index, help text, titles, strings.
    int TotalNonscroll = 0, TotalIndex = 0, TotalHelpText = 0, TotalTitles = 0, TotalStrings = 0;

    // The whole run; false when it was cancelled (no summary then).
    bool Run();
    // The summary section with the totals above zero.
    void WriteSummary();

    int ApplyTranslationToNonscroll(const QString &translated, const QString &original, int targetMode);
    int ApplyTranslationToTitles(const QString &translated, const QString &original, int targetMode);
    int ApplyTranslationToIndex(const QString &translated, const QString &original, int targetMode);
    int ApplyTranslationToHelpText(const QString &translated, const QString &original, int targetMode);
    int ApplyTranslationToStrings(const QString &translated, const QString &original, int targetMode);

    // The section header of the source now applied; written with its first change.
    QString SourceHeader;
    bool FirstChangePending = false;

private:
    bool Stop();
    void Status(const QString &text);
    void Replaced(const QString &line);
    int ApplyToDocuments(const char *routine, const QString &translated, const QString &original, int targetMode,
                         bool helpText);
    int ApplyToItems(const char *routine, DataSet &rows, const char16_t *translatedField, const char16_t *originalField,
                     const QString &checkKey, const QString &replacedKey, bool raiseStatus, const QString &translated,
                     const QString &original, int targetMode);
    Connection &m_tr;
    DataSet &m_x, &m_x2, &m_keys, &m_strings;
    TDupReport &m_report;
    bool m_cancelled = false;
};

// The plain text of a stored region (zipped or plain RVF; empty when neither loads).
QString DupRegionText(const QByteArray &blob);
// A stored region as a document; false when it does not load (the document is then empty).
bool DupLoadRegion(const QByteArray &blob, RVDocument &doc);

// The report's file name for a moment as the locale prints it: "DuplicatedText " + the
// moment with "/" and "\" as "-" and no ":" + ".rtf".
QString DuplicatedTextReportName(const QString &localeDateTime);

class TfrmTrDuplicatedText : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTrDuplicatedText(QWidget *owner = nullptr);

    QLabel *labSomeText = nullptr, *labOne = nullptr, *labTwo = nullptr, *labThree = nullptr, *labFour = nullptr,
           *labRules = nullptr;
    QGroupBox *grpFrom = nullptr, *grpApply = nullptr;
    QRadioButton *cbxSearchTitles = nullptr, *cbxSearchNonscroll = nullptr, *cbxSearchIndex = nullptr;
    QCheckBox *xbxUsePartToo = nullptr, *xbxApplyToPartTranslated = nullptr, *xbxApplyToTranslated = nullptr;
    QCheckBox *xbxApplyNonscroll = nullptr, *xbxApplyTitles = nullptr, *xbxApplyIndex = nullptr,
              *xbxApplyHelpText = nullptr, *xbxApplyStrings = nullptr;
    QPushButton *btnOK = nullptr, *btnCancel = nullptr;
    QToolButton *btnHelp = nullptr;
    // Opens the program's help at a context (the window's help).
    std::function<void(int)> OnHelp;

    void SetOptions(const TDupOptions &o);
    TDupOptions Options() const;
    void cbxSearchTitlesClick();
    void btnOKClick();
};

} // namespace qv
