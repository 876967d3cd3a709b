#pragma once
// The new-project step the import wizards share: name, title and folder. The name proposes
// the folder (the projects folder + name) and the title until the author types into them;
// Check asks for all three and confirms replacing an existing project.

#include "import/qv_NewImportProject.h"

#include <QWidget>

class QGridLayout;
class QLabel;
class QLineEdit;
class QToolButton;

namespace qv {

// The name, title and folder fields of a new project, in the first three rows of a grid, as
// the New Project dialog and the first step of the import wizards show them.
struct TNewProjectFields {
    QLabel *labNewProject = nullptr, *labTitle = nullptr, *labProjectFolder = nullptr;
    QLineEdit *fldProjectName = nullptr, *fldTitle = nullptr, *fldProjectDir = nullptr;
    QToolButton *btnProjectDir = nullptr;
};
// keyFilter, when given, sees the key presses of the three fields.
TNewProjectFields AddNewProjectFields(QWidget *owner, QGridLayout *grid, QObject *keyFilter = nullptr);

class TNewProjectStep : public QWidget, public TNewProjectFields {
public:
    explicit TNewProjectStep(QWidget *parent = nullptr);

    bool TitleEdited = false;  // the title no longer follows the name
    bool FolderEdited = false; // nor the folder

    void LoadTexts();
    void fldProjectNameChange();
    void fldProjectDirButtonClick();
    // All three fields filled (IDS_ENTER_NEW_PROJECT_DETAILS otherwise) and, when the
    // database exists, Yes to replacing it.
    bool Check();
    // Folder + "/" + name + ".mdb".
    QString ProjectFile() const;
    // The request for CreateBasicProject with these fields.
    TNewProjectRequest Request() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace qv
