#pragma once
// ".HM Import": reads a help map file of "#define ContextString 0xNumber" lines and brings
// the topics' HelpIDs and context strings in line with it, with a report of every line in
// "Misc/HM File Import Results.txt" of the project, opened when done.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace qv {

class TMainHost;

class TfrmImportList : public QDialog {
public:
    explicit TfrmImportList(TMainHost &host, QWidget *owner = nullptr);

    QLabel *labFile = nullptr, *labStructure = nullptr, *labHeading = nullptr, *labOne = nullptr, *labTwo = nullptr;
    QLineEdit *fldFile = nullptr;
    QToolButton *btnFile = nullptr; // the file field's browse button
    QPushButton *btnOK = nullptr, *btnCancel = nullptr, *btnHelp = nullptr;

    void fldFileButtonClick();
    void btnNextClick();
    void btnHelpClick();

    // The report of the last import.
    QString ReportFile() const;

private:
    TMainHost &m_host;
};

} // namespace qv
