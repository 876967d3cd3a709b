// Project utilities (backups, clearing the shared-use locks, the HTML Help viewer's
// remembered settings, templates, the property-list dump, About) and the wiring of the
// compile, output, print, task, import and utility commands into menus and buttons.

#include "mainwindow/qv_Main.h"

#include "common/qv_GetResponse.h"
#include "common/qv_generic.h"
#include "data/qv_dm.h"
#include "dialogs/qv_EditLink.h"
#include "mainwindow/qv_BackupName.h"
#include "mainwindow/qv_CommandForms.h"
#include "mainwindow/qv_HorizontalLine.h"
#include "mainwindow/import/qv_MainImport.h"
#include "mainwindow/qv_SendLog.h"
#include "mainwindow/qv_Splash.h"
#include "pages/qv_PageProperties.h"
#include "platform/system/CheckedFile.h"
#include "platform/forms/Dialogs.h"
#include "platform/system/Paths.h"
#include "settings/qv_Doc.h"
#include "settings/qv_HHP.h"
#include "settings/qv_Hpj.h"
#include "settings/qv_OptionsShared.h"
#include "settings/qv_PDF.h"
#include "settings/qv_PPC.h"
#include "settings/qv_Website.h"
#include "platform/system/Exception.h"

#include <QAction>
#include <QCalendarWidget>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

namespace {
QString UtilitiesIniFile() { return kxIni ? kxIni->IniFile : QString(); }
} // namespace

// ---- wiring ----

void TfrmMain::ConnectProjectToolCommands()
{
    // The import dialogs and HelpID tools.
    RegisterImportForms(*this);
    RegisterProjectRegisterForm(*this);
    RegisterImportWordForm(*this);
    RegisterImportHtmlFilesForm(*this);
    RegisterImportPagesForm(*this);
    RegisterAddReferencedPageForm(*this);
    // The compiler-option and web-site option dialogs open on the project this window holds.
    RegisterCommandForm(QStringLiteral("TfrmHPJ"), [this](QWidget *parent) -> std::unique_ptr<QDialog> {
        return std::make_unique<TfrmHPJ>(*this, *DataModule, parent);
    });
    RegisterCommandForm(QStringLiteral("TfrmHHP"), [this](QWidget *parent) -> std::unique_ptr<QDialog> {
        return std::make_unique<TfrmHHP>(*this, *DataModule, parent);
    });
    RegisterCommandForm(QStringLiteral("TfrmWebsite"), [this](QWidget *parent) -> std::unique_ptr<QDialog> {
        // The top-section document's pictures and markers are dressed while it loads.
        return std::make_unique<TfrmWebsite>(*this, *DataModule, parent, &rvsMaster, [this](TfrmWebsite &form) {
            form.ActionsPanel = &RVAControlPanel1;
            form.StyleNameMap = StyleNameMap;
            form.DefaultTextStyleName = DefaultTextStyleName;
            form.StyleBoxPause = StyleBoxPause;
            form.hsTemplate = hsTemplate.get();
            form.hsTemplateDblClick = [this](RVControl *image) { hsTemplateDblClick(image); };
            form.hsTemplateEndDock = [this](RVControl *image) { hsTemplateEndDock(image); };
            form.tagTemplateDblClick = [this](RVControl *panel) { tagTemplateDblClick(panel); };
            form.Conditions = &DataModule->dsConditions;
            form.imgConditionInclude = imgConditionInclude;
            form.imgConditionExclude = imgConditionExclude;
        });
    });
    // The PDF and Pocket PC options.
    RegisterCommandForm(QStringLiteral("TfrmPDF"), [this](QWidget *parent) -> std::unique_ptr<QDialog> {
        return std::make_unique<TfrmPDF>(*this, *DataModule, parent);
    });
    RegisterCommandForm(QStringLiteral("TfrmPPC"), [this](QWidget *parent) -> std::unique_ptr<QDialog> {
        return std::make_unique<TfrmPPC>(*this, parent);
    });
    // The printed-document options, with what the page editor lends its six documents.
    RegisterCommandForm(QStringLiteral("TfrmDoc"), [this](QWidget *parent) -> std::unique_ptr<QDialog> {
        TDocWindowParts parts;
        parts.PageStyles = rvScroll ? &rvScroll->Style() : nullptr;
        parts.ActionsPanel = &RVAControlPanel1;
        parts.SaveAllUnknownImages = [this](RichViewEdit &editor) { SaveAllUnknownImages(editor, editor); };
        parts.ImageTemplate = hsTemplate.get();
        return std::make_unique<TfrmDoc>(*this, *DataModule, parent, std::move(parts));
    });
    // Format > Horizontal Line edits the line at the caret through its dialog.
    ShowHorizontalLineDialog = [this](THorizontalLineDialogValues &values) {
        TfrmHorizontalLine dialog(this);
        dialog.SetSelectedColor(static_cast<TColor>(values.Color));
        dialog.SetLineWidth(values.WidthIndex + 1);
        const int result = ShowModal(dialog);
        if (result == mrOk) {
            values.Color = static_cast<int>(dialog.SelectedColor());
            values.WidthIndex = dialog.LineWidth() - 1;
        }
        return result;
    };
    auto onAction = [this](const char *name, auto handler) {
        if (QAction *a = Action(QLatin1String(name)))
            connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    };
    auto onButton = [this](const char *name, auto handler) {
        if (auto *b = qobject_cast<QAbstractButton *>(Control(QLatin1String(name))))
            connect(b, &QAbstractButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    auto onShow = [this](const char *menu, auto handler) {
        if (auto *m = qobject_cast<QMenu *>(Control(QLatin1String(menu))))
            connect(m, &QMenu::aboutToShow, this, [this, handler] { (this->*handler)(); });
    };
    auto addItem = [this](const char *menu, const char *name, const QString &caption) {
        auto *m = qobject_cast<QMenu *>(Control(QLatin1String(menu)));
        if (!m || Control(QLatin1String(name)))
            return;
        auto *a = new QAction(caption, m);
        Register(a, QLatin1String(name));
        m->addAction(a);
    };
    addItem("mnuProjectDisplayHelpFile", "mnuDisplaywxWidgetsHelp", QStringLiteral("wxWidgets Help"));
    addItem("mnuTrDisplay", "mnuTrDisplaywxWidgetsHelp", QStringLiteral("wxWidgets Help"));
    addItem("mnuTools", "mnuTemplates", QStringLiteral("Templates"));
    // A developers' command: it sits in the Diagnosis menu, which only their set-up shows.
    if (QAction *diag = Action(QStringLiteral("mnuDiagnosis")); diag && !Action(QStringLiteral("mnuDumpPropertiesFields"))) {
        if (!diag->menu())
            diag->setMenu(new QMenu(this));
        auto *dump = new QAction(QStringLiteral("Dump Properties Fields"), diag->menu());
        Register(dump, QStringLiteral("mnuDumpPropertiesFields"));
        diag->menu()->addAction(dump);
    }

    // Compile and outputs.
    onButton("btnCompile", &TfrmMain::btnCompileClick);
    onAction("mnuCompile", &TfrmMain::btnCompileClick);
    onAction("mnuCompileAgain", &TfrmMain::mnuCompileAgainClick);
    onAction("mnuHtmlHelpCompilerOptions", &TfrmMain::mnuHtmlHelpCompilerOptionsClick);
    // The options dialogs pick their pages with the link dialog over this window's contents
    // tree; without the window they fall back to their own picker.
    OptionsSeams().PickTopic = [](QWidget *owner, QString &contextString, const QString &caption) {
        QString title;
        return PickTopic(contextString, title, owner, caption);
    };
    connect(this, &QObject::destroyed, [] { OptionsSeams().PickTopic = {}; });
    onAction("mnuProjectCompilerOptions", &TfrmMain::mnuProjectCompilerOptionsClick);
    onAction("mnuWebsiteOptions", &TfrmMain::mnuWebsiteOptionsClick);
    onAction("mnuDoc", &TfrmMain::mnuDocClick);
    onAction("mnuPDFOptions", &TfrmMain::mnuPDFOptionsClick);
    onAction("mnuPocketPCOptions", &TfrmMain::mnuPocketPCOptionsClick);
    onShow("mnuProject", &TfrmMain::mnuProjectClick);
    onShow("mnuProjectDisplayHelpFile", &TfrmMain::btnDisplayCompiledHelpFileClick);
    onShow("mnuViewErrorLog", &TfrmMain::btnViewErrorLogClick);
    onAction("mnuDisplayCHM", &TfrmMain::mnuDisplayCHMClick);
    onAction("mnuDisplayHLP", &TfrmMain::mnuDisplayHLPClick);
    onAction("mnuDisplayWebHelp", &TfrmMain::mnuDisplayWebHelpClick);
    onAction("mnuDisplayRTF", &TfrmMain::mnuDisplayRTFClick);
    onAction("mnuDisplayPDF", &TfrmMain::mnuDisplayPDFClick);
    onAction("mnuDisplayPocketPCHelp", &TfrmMain::mnuDisplayPocketPCHelpClick);
    onAction("mnuDisplaywxWidgetsHelp", &TfrmMain::mnuDisplaywxWidgetsHelpClick);
    onAction("mnuTrDisplayPocketPCHelp", &TfrmMain::mnuTrDisplayPocketPCHelpClick);
    onAction("mnuTrDisplaywxWidgetsHelp", &TfrmMain::mnuTrDisplaywxWidgetsHelpClick);
    onAction("mnuViewHtmlHelpErrorLog", &TfrmMain::mnuViewHtmlHelpErrorLogClick);
    onAction("mnuViewWinHelpErrorLog", &TfrmMain::mnuViewWinHelpErrorLogClick);
    onAction("mnuHelpSearch", &TfrmMain::mnuHelpSearchClick);
    // Help > Contents: this command's logs and folder change, then the program's help.
    if (QAction *contents = Action(QStringLiteral("mnuHelpContents"))) {
        disconnect(contents, &QAction::triggered, this, nullptr);
        connect(contents, &QAction::triggered, this, &TfrmMain::mnuHelpContentsClick);
        // F1 opens the help wherever the focus is in the window.
        contents->setShortcut(QKeySequence::HelpContents);
        contents->setShortcutContext(Qt::WindowShortcut);
        if (!actions().contains(contents))
            addAction(contents);
    }

    // Printing.
    onAction("mnuFilePrintPage", &TfrmMain::mnuFilePrintPageClick);
    onAction("mnuFilePrintPagePreview", &TfrmMain::mnuFilePrintPagePreviewClick);
    onAction("mnuDisplayPrintableDoc", &TfrmMain::mnuDisplayPrintableDocClick);

    // Tasks.
    onButton("btnAddTask", &TfrmMain::btnAddTaskClick);
    onButton("btnDeleteTask", &TfrmMain::btnDeleteTaskClick);
    for (const char *name : {"btnTaskPri1", "btnTaskPri2", "btnTaskPri3"})
        if (auto *b = qobject_cast<QAbstractButton *>(Control(QLatin1String(name))))
            connect(b, &QAbstractButton::clicked, this, [this, b] { btnTaskPri1Click(b); });
    if (pnlDatePicker && rxCalendar) {
        // The picker floats over the window, placed in window coordinates.
        pnlDatePicker->setParent(this);
        pnlDatePicker->setAutoFillBackground(true);
        pnlDatePicker->hide();
        auto *buttons = new QWidget(pnlDatePicker);
        auto *bl = new QHBoxLayout(buttons);
        bl->setContentsMargins(2, 2, 2, 2);
        btnCalOk = new QPushButton(QStringLiteral("&OK"), buttons);
        Register(btnCalOk, QStringLiteral("btnCalOk"));
        btnCalCancel = new QPushButton(QStringLiteral("&Cancel"), buttons);
        Register(btnCalCancel, QStringLiteral("btnCalCancel"));
        bl->addStretch(1);
        bl->addWidget(btnCalOk);
        bl->addWidget(btnCalCancel);
        if (pnlDatePicker->layout())
            pnlDatePicker->layout()->addWidget(buttons);
        connect(btnCalOk, &QPushButton::clicked, this, &TfrmMain::btnCalOkClick);
        connect(btnCalCancel, &QPushButton::clicked, this, &TfrmMain::btnCalCancelClick);
        connect(rxCalendar, &QCalendarWidget::clicked, this, &TfrmMain::rxCalendarClick);
    }
    if (gridTasks) {
        connect(gridTasks, &QTableWidget::currentCellChanged, this, [this](int, int column, int, int previousColumn) {
            if (column != previousColumn)
                gridTasksColEnter(column);
        });
        connect(gridTasks, &QTableWidget::cellPressed, this, [this](int row, int column) {
            gridTasksMouseDown();
            // The date picker opens just below a cell of the three date columns.
            if (column < 3 || column > 5) {
                pnlDatePicker->hide();
                return;
            }
            QRect r = gridTasks->visualRect(gridTasks->model()->index(row, column));
            pnlDatePicker->adjustSize();
            pnlDatePicker->move(gridTasks->viewport()->mapTo(this, r.bottomLeft() + QPoint(0, 2)));
            const QDate d = QDate::fromString(gridTasks->item(row, column) ? gridTasks->item(row, column)->text() : QString(),
                                              Qt::ISODate);
            if (d.isValid())
                rxCalendar->setSelectedDate(d);
            pnlDatePicker->show();
            pnlDatePicker->raise();
        });
        // Text typed into the task and assignee cells goes to the row at once.
        connect(gridTasks, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
            if (!item || (item->column() != 2 && item->column() != 6) || !dm || !dm->dsTasks.Active())
                return;
            try {
                DataSet &t = dm->dsTasks;
                if (item->row() >= t.RecordCount())
                    return;
                t.CheckBrowseMode();
                t.SetRecNo(item->row() + 1);
                t.Edit();
                t.FieldByName(item->column() == 2 ? u"ToDo" : u"AssignedTo").SetAsString(item->text());
                t.Post();
            } catch (const std::exception &e) {
                SiMain().LogError(QStringLiteral("gridTasks edit exception: ") + QString::fromUtf8(e.what()));
            }
        });
    }
    if (pcMain)
        connect(pcMain, &QTabWidget::currentChanged, this, [this](int) {
            if (pcMain->currentWidget() == tsTasks)
                LoadTasksGrid();
        });

    // Imports and referenced projects.
    onAction("mnuImportWinHelp", &TfrmMain::mnuImportWinHelpClick);
    onAction("mnuImportCHMHtmlHelpProject", &TfrmMain::mnuImportCHMHtmlHelpProjectClick);
    onAction("mnuImportHtmlFiles", &TfrmMain::mnuImportHtmlFilesClick);
    onAction("mnuImportMSOfficeDocuments", &TfrmMain::mnuImportMSOfficeDocumentsClick);
    onAction("mnuImportPagesfromotherProjects", &TfrmMain::mnuImportPagesfromotherProjectsClick);
    onAction("mnuProjectRegister", &TfrmMain::mnuProjectRegisterClick);
    onAction("mnuAddaPagefromanotherProject", &TfrmMain::mnuPopAddaTopicfromanotherProjectClick);
    onAction("mnuPopAddaTopicfromanotherProject", &TfrmMain::mnuPopAddaTopicfromanotherProjectClick);
    onAction("mnuPopAddaPopupfromanotherProject", &TfrmMain::mnuPopAddaTopicfromanotherProjectClick);

    // Utilities.
    onAction("mnuBackupRestoreProject", &TfrmMain::mnuBackupRestoreProjectClick);
    onAction("mnuFormatGlobalChanges", &TfrmMain::mnuFormatGlobalChangesClick);
    onAction("mnuClearAllLocks", &TfrmMain::mnuClearAllLocksClick);
    onAction("mnuCleartheWindowsHtmlHelpRememberedSettings", &TfrmMain::mnuCleartheWindowsHtmlHelpRememberedSettingsClick);
    onAction("mnuTemplates", &TfrmMain::mnuTemplatesClick);
    onAction("mnuDumpPropertiesFields", &TfrmMain::mnuDumpPropertiesFieldsClick);
    onAction("mnuAbout", &TfrmMain::mnuAboutClick);
    onAction("mnuSendDiagnosticLogtoSupport", &TfrmMain::mnuSendDiagnosticLogtoSupportClick);
}

// ---- backups ----

// A backup is the saved project, and a restore closes it: neither goes on past a page that
// could not be saved (the edits stay in the editor).
void TfrmMain::mnuBackupRestoreProjectClick()
{
    try {
        if (!SavedBeforeClosing())
            return;
        auto form = CreateCommandForm(QStringLiteral("TfrmBackups"), this);
        ShowModal(*form);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuBackupRestoreProjectClick exception: ") + What(e));
        LogMessage(QStringLiteral("* EXCEPT mnuBackupRestoreProjectClick: ") + What(e));
    }
}

void TfrmMain::BackupProjectNow(const QString &reason)
{
    if (!kxIni)
        throw Exception(QStringLiteral("No project is open"));
    const QString projectFile = ReadIniString(UtilitiesIniFile(), QStringLiteral("IDE"), QStringLiteral("LastProject"), QString());
    if (projectFile.isEmpty() || !QFileInfo(projectFile).isFile())
        throw Exception(QStringLiteral("The project file was not found: ") + projectFile);
    TBackupZip zip(TBackupKind::QuickProject, kxIni->CurrentProjectDataPath);
    // The open database is copied through the database itself, so that the copy holds only
    // committed data even while pages are being written.
    const bool isOpen = dm && dm->db.Connected() &&
                        QFileInfo(dm->CurrentProjectFile()).canonicalFilePath() == QFileInfo(projectFile).canonicalFilePath();
    if (isOpen)
        zip.CopyDatabase = [](const QString &, const QString &to) { dm->db.BackupTo(to); };
    // Seconds in the name and a free name: a second backup never replaces the first.
    const QString archive =
        zip.QuickBackup(projectFile, BackupArchiveName(fldProject, BackupMomentText(QDateTime::currentDateTime()), reason));
    LogMessage(QStringLiteral("Backup made: ") + archive);
}

// ---- Clear All Locks ----

void TfrmMain::mnuClearAllLocksClick()
{
    try {
        if (WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_CLEAR_LOCKS_WARNING"), QStringLiteral("Quorvane"),
                           MB_YESNO | MB_ICONWARNING) != IDYES)
            return;
        TfrmGetResponse prompt(this);
        prompt.setObjectName(QStringLiteral("TfrmGetResponse"));
        const QString caption = LoadStrWDef(QStringLiteral("IDS_PASSWORD"), QStringLiteral("Password"));
        prompt.setWindowTitle(caption);
        prompt.lblTitle->setText(caption + QStringLiteral(":"));
        prompt.editText->setEchoMode(QLineEdit::Password);
        if (prompt.btnHelp)
            prompt.btnHelp->hide();
        if (ShowModal(prompt) != mrOk)
            return;
        // The phrase is a program setting, compared exactly.
        const QString phrase = ReadIniString(UtilitiesIniFile(), QStringLiteral("Preferences"), QStringLiteral("ClearLocksPhrase"),
                                             QStringLiteral("I do mean"));
        if (prompt.editText->text() != phrase) {
            MessageBox(QStringLiteral("Wrong Password."), QStringLiteral("Quorvane"), MB_OK | MB_ICONWARNING);
            return;
        }
        if (!dm || !dm->db.Connected())
            return;
        if (!dm->ClearAllLocks()) {
            MessageBox(QStringLiteral("Not every lock could be cleared. The diagnostic log says which."),
                       QStringLiteral("Quorvane"), MB_OK | MB_ICONWARNING);
            return;
        }
        WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_LOCKS_CLEARED"), QString(),
                       MB_OK | MB_ICONINFORMATION);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuClearAllLocks exception: ") + What(e));
        LogMessage(QStringLiteral("* EXCEPT mnuClearAllLocks: ") + What(e));
    }
}

void TfrmMain::mnuCleartheWindowsHtmlHelpRememberedSettingsClick()
{
    try {
        // The CHM viewer's remembered window settings: xchm keeps them in its own file.
        for (const QString &file : {GetSpecialFolderPath(26) + QStringLiteral("/Microsoft/HTML Help/hh.dat"),
                                    QDir::homePath() + QStringLiteral("/.xchm")})
            if (QFileInfo(file).isFile())
                QFile::remove(file);
        WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_HH_DAT_DELETED"), QString(),
                       MB_OK | MB_ICONINFORMATION);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuCleartheWindowsHtmlHelpRememberedSettingsClick exception: ") + What(e));
    }
}

void TfrmMain::mnuTemplatesClick()
{
    try {
        auto form = CreateCommandForm(QStringLiteral("TfrmTemplates"), this);
        ShowModal(*form);
        // The dialog's own editors had the actions; they go back to the page editor.
        RVAControlPanel1.SetDefaultControl(ActiveEditor);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuTemplatesClick exception: ") + What(e));
    }
}

void TfrmMain::LoadControls()
{
    try {
        // The page-property panels sit in pnlHTPropsParent from the start in this window;
        // what remains is to show the one that is there.
        LogMessage(QStringLiteral("Loading Controls"));
        if (pnlHTPropsParent)
            for (QWidget *child : pnlHTPropsParent->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
                child->move(0, 0);
                child->show();
            }
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("LoadControls exception: ") + What(e));
    }
}

namespace {
struct DumpWriteFailed {
    QString message;
};
} // namespace

void TfrmMain::mnuDumpPropertiesFieldsClick()
{
    try {
        if (!dm || !dm->dsT.Active() || !kxIni)
            return;
        const QString folder = IncludeTrailingSlash(kxIni->CurrentProjectDataPath) + QStringLiteral("Dump of Property Fields/");
        auto writeText = [](const QString &file, const QStringList &items) {
            QString error;
            if (!WriteFileBytes(file, items.join(QStringLiteral("\r\n")).toUtf8(), &error))
                throw DumpWriteFailed{error};
        };
        DataSet &t = dm->dsT;
        for (t.First(); !t.Eof(); t.Next()) {
            QDir().mkpath(folder);
            const QByteArray blob = t.FieldByName(u"Properties").AsBytes();
            const QString id = t.FieldByName(u"ID").AsString();
            LogMessage(QStringLiteral("  LoadPageProperties: Title=") + t.FieldByName(u"Title").AsString() +
                       QStringLiteral(", ID=") + id + QStringLiteral(", size=") + QString::number(blob.size()));
            TPropertyStore store;
            store.LoadFromUtf16(blob);
            writeText(folder + id + QStringLiteral(" original.txt"), store.Items());
            if (store.Count() > 33) {
                store.Truncate(33);
                const QByteArray fresh = store.ToUtf16(true);
                t.Edit();
                t.FieldByName(u"Properties").SetAsBytes(fresh);
                t.Post();
                LogMessage(QStringLiteral("  New size=") + QString::number(fresh.size()));
                writeText(folder + id + QStringLiteral(" new.txt"), store.Items());
            }
        }
    } catch (const DumpWriteFailed &e) {
        // The dump stops at the first file it could not write; the pages after it keep their fields.
        SiMain().LogError(QStringLiteral("mnuDumpPropertiesFieldsClick: ") + e.message);
        WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_FILE_NOT_WRITTEN_CHECK_DISK"), e.message,
                       MB_OK | MB_ICONWARNING, this);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuDumpPropertiesFieldsClick exception: ") + What(e));
    }
}

void TfrmMain::mnuAboutClick()
{
    if (BO_SAVING)
        return;
    try {
        LogMessage(QStringLiteral("mnuAboutClick"));
        LogMessage(QString(72, QLatin1Char('-')));
        LogMessage(QStringLiteral("Help | About"));
        QDialog about(this);
        about.setObjectName(QStringLiteral("frmAbout"));
        about.setWindowTitle(QStringLiteral("About Quorvane"));
        auto *layout = new QVBoxLayout(&about);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *splash = new TfrmSplash(ProgramDir, &about);
        splash->setWindowFlags(Qt::Widget);
        layout->addWidget(splash);
        LogMessage(QStringLiteral("Splash formcreate finished"));
        if (splash->btnOK) {
            splash->btnOK->setText(LoadStrWDef(QStringLiteral("IDS_CLOSE"), QStringLiteral("&Close")));
            splash->btnOK->show();
            connect(splash->btnOK, &QPushButton::clicked, &about, &QDialog::accept);
        }
        for (QLabel *l : {splash->urlEmail, splash->urlWeb})
            if (l)
                l->show();
        LogMessage(QStringLiteral("Ready to ShowModal"));
        ShowModal(about);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuAboutClick exception: ") + What(e));
        LogMessage(QStringLiteral("* mnuAboutClick Exception: ") + What(e));
    }
}

void TfrmMain::mnuSendDiagnosticLogtoSupportClick()
{
    try {
        TfrmSendLog form(*this, this);
        ShowModal(form);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuSendDiagnosticLogtoSupportClick exception: ") + What(e));
    }
}

} // namespace qv
