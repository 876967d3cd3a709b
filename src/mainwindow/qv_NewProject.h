#pragma once
// The name, title and folder dialog of New Project, shared with Save Project As and the
// command that saves a translation as a project of its own. The caller fills the fields
// (and SaveAsMode) before showing it and reads them after OK.

#include "import/qv_NewProjectStep.h"

#include <QDialog>

class QPushButton;

namespace qv {

// The fields (TNewProjectFields) are laid out as in the import wizards' last step.
class TfrmNewProject : public QDialog, public TNewProjectFields {
    Q_OBJECT
public:
    explicit TfrmNewProject(QWidget *owner = nullptr);

    QPushButton *btnOK = nullptr, *btnCancel = nullptr, *btnHelp = nullptr;

    bool TitleEdited = false; // the title no longer follows the name
    bool SaveAsMode = false;  // set by Save Project As before showing
    // The caption Save As mode shows (the main window's Save As item without "&").
    QString SaveAsCaption;

    void FormShow();
    void fldProjectNameChange();
    void fldTitleKeyPress();
    void fldProjectDirChange();
    void fldProjectDirButtonClick();
    void btnHelpClick();
    void btnOKClick();

    // The project file the fields name: folder + "/" + name + ".mdb".
    QString ProjectFile() const;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// A project name is one file name: not empty, no separators or characters that file
// systems refuse.
bool IsValidProjectName(const QString &name);

// The program's help at a context number, through the main window when there is one.
bool ShowHelpContext(int helpContext);

class Tdm;

// The web site's top section a new project starts with (a document stream, as the web-site
// options store it): the project's title in one line above the Contents, Index and Search
// tabs.
QByteArray DefaultWebTopSection(const QString &title);
// Gives the project's Website row that top section when it has none of its own yet; the
// template's row has none, since the template knows no title.
void StoreDefaultWebTopSection(Tdm &dm, const QString &title);

} // namespace qv
