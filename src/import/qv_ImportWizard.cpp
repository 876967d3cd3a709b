/*
 * Runs the step-by-step frame that import dialogs derive from, and keeps dialog sizes, positions
 * and last-used files in an ini file. The constructor builds the target page and the buttons;
 * derived wizards then put their own pages in front of it through AddStep or AddSourceStep. A
 * click on Next asks LeaveStep first, then either shows the following page or, on the last one,
 * runs CheckTarget and Finish. The page stack and the subtitle list are parallel, so an index
 * means the same step in both. Placement is read at the end of construction and written back by
 * the destructor.
 */
#include "import/qv_ImportWizard.h"

#include "common/KxIni.h"
#include "common/mz_IniFuncs.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/FileDialogs.h"

#include <QFileInfo>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

namespace {
// Gives an empty string while kxIni is null. Both placement functions take that as having no
// settings: loading falls back to the default size and saving does nothing.
QString Ini() { return kxIni ? kxIni->IniFile : QString(); }
const QString kPrefs = QStringLiteral("Preferences");
} // namespace

bool ChooseFromLastUsed(const QString &settingsFile, const QString &lastUsedKey, FileDialogOptions &options,
                        QString &chosen)
{
    const QString last = ReadIniString(settingsFile, QStringLiteral("LastUsed"), lastUsedKey, QString());
    // With nothing stored, the options keep whatever folder and file name the caller put in them.
    if (!last.isEmpty()) {
        options.initialDir = QFileInfo(last).absolutePath();
        options.fileName = QFileInfo(last).fileName();
    }
    return GetOpenFileName(options, chosen);
}

void LoadDialogPlacement(QWidget &form, const QString &name, const QSize &def)
{
    const QString ini = Ini();
    if (ini.isEmpty()) {
        form.resize(def);
        return;
    }
    // The default is both the fallback for a missing key and the lower bound. With a default
    // height of 246, a stored 200 gives 246 and a stored 300 stays 300.
    const int h = std::max(ReadIniInteger(ini, kPrefs, name + QStringLiteral("Height"), def.height()), def.height());
    const int w = std::max(ReadIniInteger(ini, kPrefs, name + QStringLiteral("Width"), def.width()), def.width());
    form.resize(w, h);
    if (QSize(w, h) != def) {
        // The form's present coordinates are the fallback, so a missing Top or Left key leaves
        // that coordinate unchanged.
        const int top = ReadIniInteger(ini, kPrefs, name + QStringLiteral("Top"), form.y());
        const int left = ReadIniInteger(ini, kPrefs, name + QStringLiteral("Left"), form.x());
        form.move(left, top);
    }
}

void SaveDialogPlacement(const QWidget &form, const QString &name)
{
    const QString ini = Ini();
    if (ini.isEmpty())
        return;
    WriteIniInteger(ini, kPrefs, name + QStringLiteral("Height"), form.height());
    WriteIniInteger(ini, kPrefs, name + QStringLiteral("Width"), form.width());
    WriteIniInteger(ini, kPrefs, name + QStringLiteral("Top"), form.y());
    WriteIniInteger(ini, kPrefs, name + QStringLiteral("Left"), form.x());
}

TfrmImportWizard::TfrmImportWizard(const QString &name, const QSize &defaultSize, QWidget *owner)
    : QDialog(owner ? owner : MainWindow()), m_name(name), m_default(defaultSize)
{
    setObjectName(name);
    auto *layout = new QVBoxLayout(this);
    labSubtitle = new QLabel(this);
    labSubtitle->setObjectName(QStringLiteral("labSubtitle"));
    QFont bold = labSubtitle->font();
    bold.setBold(true);
    labSubtitle->setFont(bold);
    labSubtitle->setWordWrap(true);
    layout->addWidget(labSubtitle);
    pcMain = new QStackedWidget(this);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    layout->addWidget(pcMain, 1);

    tsTarget = new QWidget(this);
    tsTarget->setObjectName(QStringLiteral("tsTarget"));
    auto *target = new QVBoxLayout(tsTarget);
    rbCurrentProject = new QRadioButton(LoadStrWDef(QStringLiteral("IDS_THE_CURRENT_PROJECT"), QStringLiteral("The current Project")), tsTarget);
    rbCurrentProject->setObjectName(QStringLiteral("rbCurrentProject"));
    rbNewProject = new QRadioButton(LoadStrWDef(QStringLiteral("IDS_CREATE_NEW_PROJECT"), QStringLiteral("Create a New Project")), tsTarget);
    rbNewProject->setObjectName(QStringLiteral("rbNewProject"));
    rbNewProject->setChecked(true);
    NewProject = new TNewProjectStep(tsTarget);
    target->addWidget(rbCurrentProject);
    target->addWidget(rbNewProject);
    target->addWidget(NewProject);
    target->addStretch();
    // Connected after rbNewProject was checked, so the first check sends nothing here; the fields
    // simply start enabled, which matches the checked button. From then on they follow the button.
    connect(rbNewProject, &QRadioButton::toggled, NewProject, &QWidget::setEnabled);
    pcMain->addWidget(tsTarget);
    // Each page added to pcMain needs its key at the same index in m_subtitles, because ShowStep
    // looks the subtitle up by page index. This entry belongs to the target page.
    m_subtitles << QStringLiteral("IDS_CREATE_NEW_PROJECT");

    auto *buttons = ButtonRow = new QHBoxLayout;
    btnPrevious = new QPushButton(LoadStrWDef(QStringLiteral("IDS_PREVIOUS"), QStringLiteral("&Previous")), this);
    btnPrevious->setObjectName(QStringLiteral("btnPrevious"));
    btnNext = new QPushButton(this);
    btnNext->setObjectName(QStringLiteral("btnNext"));
    btnNext->setDefault(true);
    btnCancel = new QPushButton(LoadStrWDef(QStringLiteral("IDS_CANCEL"), QStringLiteral("&Cancel")), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addStretch();
    buttons->addWidget(btnPrevious);
    buttons->addWidget(btnNext);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnPrevious, &QPushButton::clicked, this, &TfrmImportWizard::btnPreviousClick);
    connect(btnNext, &QPushButton::clicked, this, &TfrmImportWizard::btnNextClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    LoadDialogPlacement(*this, m_name, m_default);
    // Gives btnNext its first caption, as it was created without one. The target page is still the
    // only page here, so it counts as the last step and the caption is "Finish" until AddStep puts
    // another page before it.
    ShowStep(0);
}

// Member objects outlive the destructor body and the QDialog base is still whole, so both the name
// and the geometry can be read here. The placement is therefore saved however the dialog was
// closed.
TfrmImportWizard::~TfrmImportWizard() { SaveDialogPlacement(*this, m_name); }

int TfrmImportWizard::AddStep(QWidget *page, const QString &subtitleKey)
{
    // With only the target page present, count is 1 and the new page goes to index 0, moving the
    // target to 1. The next call returns 1 and moves the target to 2, so pages keep the order in
    // which they were added.
    const int at = pcMain->count() - 1; // before the target step
    pcMain->insertWidget(at, page);
    m_subtitles.insert(at, subtitleKey);
    // Inserting before the current page shifts the stack's current index along with that page.
    // Showing step 0 again returns to the first page and works out the caption of Next for the new
    // page count.
    ShowStep(0);
    return at;
}

int TfrmImportWizard::Step() const { return pcMain->currentIndex(); }

void TfrmImportWizard::SetStepSubtitle(int step, const QString &subtitleKey)
{
    // An index without a subtitle is ignored. The label is touched only when the changed step is
    // the one on display; other steps pick up the new key when ShowStep reaches them.
    if (step < 0 || step >= m_subtitles.size())
        return;
    m_subtitles[step] = subtitleKey;
    if (step == Step())
        labSubtitle->setText(LoadStrW(subtitleKey));
}

void TfrmImportWizard::ShowStep(int step)
{
    // Out-of-range steps are pulled to the nearest page, so Previous on step 0 asks for -1 and
    // stays at 0. The upper bound relies on the target page, which is in the stack from
    // construction on.
    step = std::clamp(step, 0, pcMain->count() - 1);
    pcMain->setCurrentIndex(step);
    labSubtitle->setText(LoadStrW(m_subtitles.value(step)));
    btnPrevious->setEnabled(step > 0);
    const bool last = step == pcMain->count() - 1;
    btnNext->setText(last ? LoadStrWDef(QStringLiteral("IDS_FINISH"), QStringLiteral("&Finish"))
                          : LoadStrWDef(QStringLiteral("IDS_NEXT"), QStringLiteral("&Next")));
}

// The new-project fields are checked only while that choice is selected; the current project
// passes without a check.
bool TfrmImportWizard::CheckTarget() { return !rbNewProject->isChecked() || NewProject->Check(); }

void TfrmImportWizard::btnNextClick()
{
    const int step = Step();
    // False means that nothing more happens here. An override may use it to refuse, or after it
    // has moved to another step itself, in which case going on would advance a second time.
    if (!LeaveStep(step))
        return;
    if (step < pcMain->count() - 1) {
        ShowStep(step + 1);
        return;
    }
    if (CheckTarget())
        Finish();
}

void TfrmImportWizard::btnPreviousClick() { ShowStep(Step() - 1); }

void TfrmImportWizard::AddSourceStep(const TSourceStepNames &names, const TSourceStep &s, const QString &subtitleKey)
{
    // The struct is const but its members are references to the wizard's own pointers, so these
    // assignments fill the derived class's fields. The struct itself is needed only during this
    // call.
    QWidget *page = s.Page = new QWidget(this);
    page->setObjectName(QLatin1String(names.Page));
    auto *grid = new QGridLayout(page);
    auto label = [page](const char *name, bool bold = false) {
        auto *l = new QLabel(page);
        l->setObjectName(QLatin1String(name));
        if (bold) {
            QFont font = l->font();
            font.setBold(true);
            l->setFont(font);
        }
        return l;
    };
    // Returns the line edit and hands the browse button back through the reference parameter, so
    // one call fills two of the wizard's members.
    auto field = [page](const char *name, const char *button, QToolButton *&browse) {
        auto *e = new QLineEdit(page);
        e->setObjectName(QLatin1String(name));
        e->setMinimumWidth(380);
        browse = new QToolButton(page);
        browse->setObjectName(QLatin1String(button));
        browse->setText(QStringLiteral("..."));
        return e;
    };
    s.ProjectHeading = label(names.ProjectHeading, true);
    s.Project = label(names.Project);
    s.ProjectField = field(names.ProjectField, names.ProjectBrowse, s.ProjectBrowse);
    s.Or = label(names.Or, true);
    s.CompiledHeading = label(names.CompiledHeading, true);
    s.Compiled = label(names.Compiled);
    s.CompiledField = field(names.CompiledField, names.CompiledBrowse, s.CompiledBrowse);
    grid->addWidget(s.ProjectHeading, 0, 0, 1, 2);
    grid->addWidget(s.Project, 1, 0, 1, 2);
    grid->addWidget(s.ProjectField, 2, 0);
    grid->addWidget(s.ProjectBrowse, 2, 1);
    grid->addWidget(s.Or, 3, 0, 1, 2, Qt::AlignCenter);
    grid->addWidget(s.CompiledHeading, 4, 0, 1, 2);
    grid->addWidget(s.Compiled, 5, 0, 1, 2);
    grid->addWidget(s.CompiledField, 6, 0);
    grid->addWidget(s.CompiledBrowse, 6, 1);
    grid->setRowStretch(7, 1);
    AddStep(page, subtitleKey);
}

void TfrmImportWizard::ChooseSource(QLineEdit *chosen, QLineEdit *other, const QString &settingsFile,
                                    const QString &lastUsedKey, const QString &file)
{
    chosen->setText(file);
    other->clear();
    WriteIniString(settingsFile, QStringLiteral("LastUsed"), lastUsedKey, file);
}

void TfrmImportWizard::BrowseForSource(const QString &settingsFile, const QString &lastUsedKey, const QString &titleKey,
                                       const QString &filter, const std::function<void(const QString &)> &choose,
                                       const QString &handler)
{
    try {
        FileDialogOptions o;
        o.title = LoadStrW(titleKey);
        o.filter = filter;
        o.parent = this;
        QString chosen;
        // A cancelled dialog skips choose, which leaves the fields and the stored last-used file
        // as they were.
        if (ChooseFromLastUsed(settingsFile, lastUsedKey, o, chosen))
            choose(chosen);
    } catch (const std::exception &e) {
        // The exception ends here, whether it came from the dialog or from choose, and is only
        // logged; the wizard stays open on the same step.
        LogMessage(handler + QStringLiteral(" exception: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace qv
