/*
 * Shows the dialog that picks a help map file and runs its import on the open project. The browse
 * button fills the file field and stores the choice in the settings file; OK checks the field,
 * decodes the file into lines and hands them to ImportHelpMap, which returns the report lines. The
 * report is then saved under the project's data folder and opened, and the dialog closes with
 * mrOk. Errors in either handler are logged and leave the dialog open, so another file can be
 * tried.
 */
#include "import/qv_ImportList.h"

#include "common/KxIni.h"
#include "common/mz_IniFuncs.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "data/qv_DataHost.h"
#include "data/qv_dm.h"
#include "import/qv_HelpIDs.h"
#include "host/qv_MainHost.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/FileDialogs.h"
#include "platform/system/CodePages.h"
#include "platform/system/Exception.h"
#include "platform/system/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include "platform/system/CheckedFile.h"
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

namespace {
// Empty when no settings are loaded, so the reads and writes of the last used file get an empty
// path instead of a null pointer being followed.
QString IniFile(TMainHost &host) { return host.Data().kxIni ? host.Data().kxIni->IniFile : QString(); }
} // namespace

TfrmImportList::TfrmImportList(TMainHost &host, QWidget *owner) : QDialog(owner ? owner : MainWindow()), m_host(host)
{
    setObjectName(QStringLiteral("TfrmImportList"));
    setWindowTitle(LoadStrWDef(QStringLiteral("IDS_HM_IMPORT"), QStringLiteral(".HM Import")));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Makes a label with its text looked up by key and def as the fallback. Wrapping is on unless
    // switched off, since the explanations are whole sentences; the file label turns it off to
    // stay on one line beside the field.
    auto label = [this](const char *name, const char *key, const char *def, bool wrap = true) {
        auto *l = new QLabel(LoadStrWDef(QLatin1String(key), QLatin1String(def)), this);
        l->setObjectName(QLatin1String(name));
        l->setWordWrap(wrap);
        return l;
    };
    labFile = label("labFile", "IDS_HM_FILENAME", ".HM File Name:", false);
    fldFile = new QLineEdit(this);
    fldFile->setObjectName(QStringLiteral("fldFile"));
    fldFile->setMinimumWidth(360);
    btnFile = new QToolButton(this);
    btnFile->setObjectName(QStringLiteral("btnFile"));
    btnFile->setText(QStringLiteral("..."));
    labStructure = label("labStructure", "IDS_HM_STRUCTURE", ".HM files have the following structure: #define ContextString HelpID");
    labHeading = label("labHeading", "IDS_HM_FILE_PROCESS_HEADING", "This file will be processed as follows");
    QFont bold = labHeading->font();
    bold.setBold(true);
    labHeading->setFont(bold);
    labOne = label("labOne", "IDS_HM_FILE_PROCESS_ONE",
                   "If the ContextString exists then the imported HelpID will replace the existing HelpID.");
    labTwo = label("labTwo", "IDS_HM_FILE_PROCESS_TWO",
                   "If the ContextString is NOT found, then the HelpID is searched for. If it is found then the existing "
                   "ContextString is replaced with the imported ContextString.");

    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(labFile);
    fileRow->addWidget(fldFile, 1);
    fileRow->addWidget(btnFile);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fileRow);
    layout->addSpacing(6);
    layout->addWidget(labStructure);
    layout->addSpacing(6);
    layout->addWidget(labHeading);
    layout->addWidget(labOne);
    layout->addWidget(labTwo);

    btnHelp = new QPushButton(QStringLiteral("?"), this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    btnHelp->setToolTip(LoadStrWDef(QStringLiteral("IDS_HELP"), QStringLiteral("Help")));
    btnHelp->setFixedWidth(28);
    btnOK = new QPushButton(LoadStrWDef(QStringLiteral("IDS_OK"), QStringLiteral("&OK")), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(LoadStrWDef(QStringLiteral("IDS_CANCEL"), QStringLiteral("&Cancel")), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnHelp);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    setMinimumWidth(520);

    connect(btnFile, &QToolButton::clicked, this, &TfrmImportList::fldFileButtonClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmImportList::btnNextClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(btnHelp, &QPushButton::clicked, this, &TfrmImportList::btnHelpClick);
}

// Built anew from the current project's data path at each call, so it follows a change of project.
// Without settings the base is empty.
QString TfrmImportList::ReportFile() const
{
    const TIniSettings *ini = m_host.Data().kxIni;
    const QString base = ini ? ini->CurrentProjectDataPath : QString();
    return IncludeTrailingSlash(base) + QStringLiteral("Misc/HM File Import Results.txt");
}

void TfrmImportList::fldFileButtonClick()
{
    try {
        FileDialogOptions o;
        o.title = LoadStrWDef(QStringLiteral("IDS_SELECT_HM_FILE"), QStringLiteral("Select a .HM File"));
        o.filter = QStringLiteral("HM Files|*.hm");
        o.parent = this;
        const QString last = ReadIniString(IniFile(m_host), QStringLiteral("LastUsed"), QStringLiteral("LastImportedHMFile"), QString());
        // The dialog starts at the last file's folder with its name filled in; on a first run both
        // stay unset and the dialog uses its own defaults.
        if (!last.isEmpty()) {
            o.initialDir = QFileInfo(last).absolutePath();
            o.fileName = QFileInfo(last).fileName();
        }
        QString chosen;
        if (!GetOpenFileName(o, chosen))
            return;
        fldFile->setText(chosen);
        // Stored as soon as a file is chosen, whether or not it is imported afterwards.
        WriteIniString(IniFile(m_host), QStringLiteral("LastUsed"), QStringLiteral("LastImportedHMFile"), chosen);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("fldFileButtonClick exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmImportList::btnHelpClick() { m_host.ShowHelpContext(10401); }

// The checks run from the cheapest on, and each leaves the dialog open when it fails. The file is
// read in full before ImportHelpMap is called, so an unreadable file changes nothing in the
// project.
void TfrmImportList::btnNextClick()
{
    try {
        const QString file = fldFile->text().trimmed();
        if (file.isEmpty()) {
            WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("Please choose a .hm file."), QString(), MB_OK, this);
            return;
        }
        // isFile also turns down a folder, which a plain test for existence would let through.
        if (!QFileInfo(file).isFile()) {
            WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("The .hm file you entered, could not be found."),
                           QString(), MB_OK, this);
            return;
        }
        Tdm *dm = m_host.DataModule();
        if (!dm)
            return;
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("cannot read ") + file);
        // The bytes are read in the system's ANSI code page. "\r\n" stands first in the pattern so
        // that a Windows line end is one break; as two breaks it would add an empty line after
        // each real one.
        const QStringList lines = CodePageToWide(in.readAll(), AnsiCodePage()).split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
        QStringList report;
        {
            // The block ends the busy cursor as soon as the import returns, before the report is
            // saved and opened.
            BusyCursor busy;
            report = ImportHelpMap(*dm, file, lines);
        }
        const QString out = ReportFile();
        // The Misc folder may not exist yet in a project, and opening the file for writing would
        // not create it.
        QDir().mkpath(QFileInfo(out).absolutePath());
        CheckedFile save(out);
        if (!save.open(QIODevice::WriteOnly))
            throw Exception(QStringLiteral("cannot write ") + out);
        save.write(report.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
        // The report counts as written only after commit succeeds, so ShellOpen is not reached
        // with a failed one. The import has already run by then, and nothing here takes it back
        // when the report fails.
        if (!save.commit())
            throw Exception(QStringLiteral("cannot write ") + out);
        ShellOpen(out, this);
        done(mrOk);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnImportWinHelpClick exception: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace qv
