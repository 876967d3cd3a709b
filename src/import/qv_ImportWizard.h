#pragma once
// What the import wizards share: one form with hidden-tab steps, Previous/Next/Cancel, a
// subtitle per step loaded by text key and Next captioned "Finish" on the last step; the last
// step's choice of the current project or a new one (name, title, folder); and the dialogs'
// size and position in section Preferences under <name>Height/Width/Top/Left.

#include "import/qv_NewProjectStep.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QLineEdit;
class QRadioButton;
class QStackedWidget;
class QToolButton;

namespace qv {

// A stored size below the default is raised to it; the stored position is applied only when
// the size differs from the default.
void LoadDialogPlacement(QWidget &form, const QString &name, const QSize &defaultSize);
void SaveDialogPlacement(const QWidget &form, const QString &name);

struct FileDialogOptions;
// The open dialog, started on the file last chosen under [LastUsed] lastUsedKey of the
// settings file (its folder and name); true with the author's choice.
bool ChooseFromLastUsed(const QString &settingsFile, const QString &lastUsedKey, FileDialogOptions &options,
                        QString &chosen);

class TfrmImportWizard : public QDialog {
public:
    // name: the form's name and the prefix of its placement keys.
    TfrmImportWizard(const QString &name, const QSize &defaultSize, QWidget *owner = nullptr);
    ~TfrmImportWizard() override;

    QLabel *labSubtitle = nullptr;
    QStackedWidget *pcMain = nullptr;
    QPushButton *btnPrevious = nullptr, *btnNext = nullptr, *btnCancel = nullptr;
    QHBoxLayout *ButtonRow = nullptr; // the buttons, for a wizard's own (Help)

    // The last step: the current project or a new one.
    QWidget *tsTarget = nullptr;
    QRadioButton *rbCurrentProject = nullptr, *rbNewProject = nullptr;
    TNewProjectStep *NewProject = nullptr;

    // Appends a step; the target step is always the last one.
    int AddStep(QWidget *page, const QString &subtitleKey);
    int Step() const;
    // A step's subtitle by text key (the target step's is IDS_CREATE_NEW_PROJECT).
    void SetStepSubtitle(int step, const QString &subtitleKey);
    void ShowStep(int step);
    void btnNextClick();
    void btnPreviousClick();
    // The target step's check: a new project's three fields and the question about an
    // existing database.
    bool CheckTarget();

protected:
    // The first step of a wizard that imports a project file or a compiled one: for each a bold
    // heading, a caption and a field with its browse button, a bold "or" between them. The names
    // are the controls' object names, which the wizard's code and tests find them by.
    struct TSourceStepNames {
        const char *Page, *ProjectHeading, *Project, *ProjectField, *ProjectBrowse, *Or, *CompiledHeading, *Compiled,
            *CompiledField, *CompiledBrowse;
    };
    // The wizard's members that receive the controls, in the same order.
    struct TSourceStep {
        QWidget *&Page;
        QLabel *&ProjectHeading;
        QLabel *&Project;
        QLineEdit *&ProjectField;
        QToolButton *&ProjectBrowse;
        QLabel *&Or;
        QLabel *&CompiledHeading;
        QLabel *&Compiled;
        QLineEdit *&CompiledField;
        QToolButton *&CompiledBrowse;
    };
    // Lays the step out and appends it with its subtitle.
    void AddSourceStep(const TSourceStepNames &names, const TSourceStep &controls, const QString &subtitleKey);

    // May refuse to leave a step (its fields are incomplete).
    virtual bool LeaveStep(int /*step*/) { return true; }
    // Next on the last step, after CheckTarget.
    virtual void Finish() {}

    // The source is a project or a compiled file, one of two fields: the chosen field takes
    // the file, the other is cleared, and the choice is kept under [LastUsed] lastUsedKey.
    void ChooseSource(QLineEdit *chosen, QLineEdit *other, const QString &settingsFile, const QString &lastUsedKey,
                      const QString &file);
    // The open dialog of a source field, started on the file last chosen for it; the choice
    // goes to choose. handler names the field's button in the log.
    void BrowseForSource(const QString &settingsFile, const QString &lastUsedKey, const QString &titleKey,
                         const QString &filter, const std::function<void(const QString &)> &choose, const QString &handler);

private:
    QString m_name;
    QSize m_default;
    QStringList m_subtitles;
};

} // namespace qv
