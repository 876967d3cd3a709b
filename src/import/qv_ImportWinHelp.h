#pragma once
// "WinHelp Import Wizard": a new project from a WinHelp project file (.hpj) with its topic
// files, or from a compiled help file (.hlp) that the outside decompiler first turns back
// into such a source. Step 1 picks the source and proposes the project; step 2 takes the
// new project's name, title and folder and runs the import: the readers of the project,
// topic and contents files, the migration of the pages' RTF into page documents, and one
// save of every page through the page editor.

#include "import/qv_ImportWizard.h"

#include <QStringList>

class QLabel;
class QLineEdit;
class QToolButton;

namespace qv {

class TImportHost;
class TfrmProgress;

// Copies the file into the folder under its own name; a taken name gets " (2)", " (3)" ...
// before the extension, unless a file there already has the same bytes, which is then
// reused. The name used, empty when the copy failed.
QString CopyFileRenamingOnClash(const QString &file, const QString &folder);

// Files of the folder whose names end in one of the extensions (without regard to case),
// sorted by name.
QStringList FilesWithExtensions(const QString &folder, const QStringList &extensions);

// What is wrong with a topic file's RTF as a whole (not an RTF file, groups left open, more
// groups closed than opened); empty when nothing is.
QString TopicFileDamage(const QByteArray &rtf);
// Whether a contents file holds bytes but not one contents line (a command or an entry).
bool ContentsFileUnreadable(const QByteArray &cnt);

class TfrmImportWinHelp : public TfrmImportWizard {
public:
    explicit TfrmImportWinHelp(TImportHost &host, QWidget *owner = nullptr);

    QWidget *tsWinHelp = nullptr;
    QLabel *labHPJHeading = nullptr, *labHPJ = nullptr, *labOR = nullptr, *labHLPHeading = nullptr, *labHLP = nullptr;
    QLineEdit *fldHPJ = nullptr, *fldHLP = nullptr;
    QToolButton *btnHPJ = nullptr, *btnHLP = nullptr;
    QLabel *labHint = nullptr;
    QPushButton *btnHelp = nullptr;

    void FormShow();
    void fldHPJButtonClick();
    void fldHLPButtonClick();
    void btnHelpClick();
    // What a browse dialog does with the chosen file: into its field, remembered, the other
    // field emptied.
    void ChooseHpj(const QString &file);
    void ChooseHlp(const QString &file);

    // Step 1's checks and proposals; false keeps step 1.
    bool CheckSource();
    // The import of step 2.
    void btnFinishClick();

    // "~KxTemp" of the projects folder.
    static QString DecompileFolder();
    // The decompiler's program and leading arguments: [Preferences] WinHelpDecompiler of the
    // program settings, else "Compilers/HELPDECO.EXE" beside the program run through wine.
    // Empty when there is none.
    QStringList DecompilerCommand() const;
    // Empties the decompile folder and runs the decompiler there; false (with the message)
    // when there is no decompiler.
    bool DecompileHelpFile(const QString &hlpFile);
    void MoveDecompiledFilesIntoPlace();
    void CopyImages();

    bool HlpSource = false;
    QString RtxFile;
    bool RtxFlag = false;
    TfrmProgress *Progress = nullptr; // the running import's
    bool Imported = false;

protected:
    bool LeaveStep(int step) override;
    void Finish() override { btnFinishClick(); }

private:
    QString Settings() const;
    QString ContentsFile() const;
    bool Cancelled() const;
    void Status(const QString &text);

    TImportHost &m_host;
};

} // namespace qv
