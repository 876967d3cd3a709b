#pragma once
// The WinHelp tab of the page-properties panel: the page's contents-file entry (help file,
// window, macro), its footnotes and its browse sequence. The values live in the current
// page's numbered properties (5 to 12) and in BrowseName / BrowseID of the current topic row;
// every change is stored as the author types.

#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace qv {

class DataSet;
class TfrmMain;

class TfrmMainPropsWinHelp : public QWidget {
public:
    explicit TfrmMainPropsWinHelp(TfrmMain &main, QWidget *parent = nullptr);

    QWidget *pnlWinHelp = nullptr;
    QGroupBox *grpContents = nullptr, *grpFootnotes = nullptr;
    QLabel *labHelpFile = nullptr, *labWindow = nullptr, *labMacro = nullptr, *labBrowseName = nullptr,
           *labBrowseID = nullptr, *labAFootnote = nullptr, *labBFootnote = nullptr, *labTopicMacro = nullptr,
           *labCustom = nullptr;
    QComboBox *fldPP32Window = nullptr;
    QLineEdit *fldPP32HelpFile = nullptr, *fldPP32Macro = nullptr, *fldPPBrowseName = nullptr, *fldPPBrowseID = nullptr,
              *fldPPAFootnote = nullptr, *fldPPBFootnote = nullptr, *fldPPTopicMacro = nullptr,
              *fldPPCustomChar = nullptr, *fldPPCustomText = nullptr;
    QToolButton *btnPP32HelpFile = nullptr;
    // The ten fields whose colour follows grpContents.
    QList<QWidget *> ColouredFields() const;

    void LoadInternationalStrings();
    void LoadPageRow(bool isTopic, DataSet &row);
    void LoadLocalPageProperties(bool isTopic);

    // The plain text handlers: property n := the field's text; save.
    void fldPPAFootnoteChange();
    void fldPPBFootnoteChange();
    void fldPPTopicMacroChange();
    void fldPPCustomCharChange();
    void fldPPCustomTextChange();
    void fldPP32HelpFileChange();
    void fldPP32WindowChange(int index);
    void fldPP32MacroChange();
    void fldPP32HelpFileButtonClick();
    void fldPPBrowseNameChange();
    void fldPPBrowseIDChange();

    // Property 12 "Yes" (trimmed) marks the page's WinHelp properties as damaged.
    static bool IsDamaged(const QString &macro);

private:
    void Load(bool isTopic, bool deferred);
    void StoreText(int n, QLineEdit *field);
    void StoreBrowseField(const char16_t *field, QLineEdit *edit, const char *log);
    TfrmMain &m_main;
    bool m_loading = false;
};

} // namespace qv
