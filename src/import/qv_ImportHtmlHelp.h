#pragma once
// "HtmlHelp Import Wizard": a new project from an HTML Help project file (.hhp) with its
// pages, contents and index, or from a compiled file (.chm) unpacked first. Step 1 picks the
// source and lists its pages; step 2 takes the new project's name, title and folder and runs
// the import: the contents, the pictures and pages, the index.

#include "import/qv_HhcReader.h"
#include "import/qv_ImportWizard.h"

#include <QStringList>

class QLabel;
class QLineEdit;
class QToolButton;

namespace qv {

class TImportHost;
class TfrmProgress;

class TfrmImportHtmlHelp : public TfrmImportWizard {
public:
    explicit TfrmImportHtmlHelp(TImportHost &host, QWidget *owner = nullptr);

    QWidget *tsPick = nullptr;
    QLabel *labHHPHeading = nullptr, *labHHP = nullptr, *labOR = nullptr, *labCHMHeading = nullptr, *labCHM = nullptr;
    QLineEdit *fldHHP = nullptr, *fldCHM = nullptr;
    QToolButton *btnHHP = nullptr, *btnCHM = nullptr;
    QPushButton *btnHelp = nullptr, *btnDiagnostic = nullptr;

    void FormShow();
    void fldHHPButtonClick();
    void fldCHMButtonClick();
    void btnHelpClick();
    void btnDiagnosticClick();
    // What a browse dialog does with the chosen file: into its field, remembered, the other
    // field emptied.
    void ChooseHhp(const QString &file);
    void ChooseChm(const QString &file);

    // Step 1's checks, the file list and the proposals; false keeps step 1.
    bool CheckSource();
    // The import of step 2.
    void btnFinishClick();

    THtmlHelpSource Source;  // the files to import (STL_FILES) and what was unpacked
    bool Imported = false;

protected:
    bool LeaveStep(int step) override;
    void Finish() override { btnFinishClick(); }

private:
    QString Settings() const;
    bool CheckProjectFile(const QString &hhp);
    bool CheckCompiledFile(const QString &chm);
    void Propose(const QString &name, const QString &title, const QString &folder);

    TImportHost &m_host;
};

} // namespace qv
