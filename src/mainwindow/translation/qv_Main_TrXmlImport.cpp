// The translation XML readers of the main window: the six section readers, the whole set on
// the import dialog (after its backup) and the contents lists' "Import from XML". The reading
// itself is TTrXmlImporter's; here the window's messages, log, progress and reload.

#include "mainwindow/qv_Main.h"
#include "host/qv_MainHost.h"

#include "common/mz_IniFuncs.h"
#include "common/qv_Log.h"
#include "common/qv_Progress.h"
#include "common/qv_RunMarker.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "data/qv_dm.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/FileDialogs.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/richtext/formats/RVPrint.h"
#include "platform/richtext/formats/RVRtfWriter.h"
#include "platform/system/Exception.h"
#include "platform/system/Paths.h"
#include "platform/tree/VirtualTree.h"
#include "platform/zip/Zip.h"
#include "translation/qv_MainTrIndex.h"
#include "translation/qv_MainTrStrings.h"
#include "translation/qv_TrImport.h"
#include "translation/qv_TrXmlImport.h"

#include <QAction>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QTabWidget>

#include <optional>

namespace qv {

namespace {


// Collects the table ids of one tree in the order TreeOrder gives them. The importer gets plain
// ids this way and needs no access to the window's tree nodes. An empty tree gives an empty list.
QList<int> TreeIds(TMainHost &host, TMainHost::Tree tree)
{
    QList<int> ids;
    for (const TMainHost::TreeNode &n : host.TreeOrder(tree))
        ids << n.Record.TableID;
    return ids;
}

} // namespace

// Builds a new importer for each call, so it takes the project and language that are current at
// that moment. The section readers call it inside their try block, so the exception for a closed
// project becomes a log line and a false result there.
TTrXmlImporter TfrmMain::TrXmlImporter()
{
    if (!dm)
        throw Exception(QStringLiteral("No project is open"));
    // With BO_SPLIT_TR the translation lives in dbTr, apart from the project's db. Without it the
    // third and fourth arguments are the same database. The fourth is the project's own db in both
    // cases.
    return TTrXmlImporter(fldProject, fldTrLanguage, BO_SPLIT_TR ? dm->dbTr : dm->db, dm->db);
}

// Turns a reader's status into the yes or no that the section readers return, and shows the reason
// for a refusal unless quiet is set. The status is a TrXmlFileStatus handed over as int and cast
// back here, so pass no other number.
bool TfrmMain::TrXmlLineFileAccepted(int status, const QString &fileName, bool quiet)
{
    const auto s = TrXmlFileStatus(status);
    if (s == TrXmlFileStatus::Ok)
        return true;
    // A quiet caller gets only the false and has to report the file itself, as the import of the
    // whole set does through its log.
    if (!quiet) {
        // The chain names three refusals. Whatever other status is not Ok ends in the
        // wrong-language message, so a status added to the enum needs a branch of its own here.
        if (s == TrXmlFileStatus::Missing)
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_FILE_DOES_NOT_EXIST"), QDir::toNativeSeparators(fileName),
                           MB_OK | MB_ICONWARNING);
        else if (s == TrXmlFileStatus::TooLarge)
            WideMessageBox(QStringLiteral("IDS_WARNING"),
                           QStringLiteral("This XML file is larger than a translation can hold and was not imported: %s"),
                           QDir::toNativeSeparators(fileName), MB_OK | MB_ICONWARNING);
        else if (s == TrXmlFileStatus::NotOurs)
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_THIS_FILE_IS_NOT_OUR_XML"), QDir::toNativeSeparators(fileName),
                           MB_OK | MB_ICONWARNING);
        else
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_XML_FILE_NOT_FOR_THIS_LANGUAGE"),
                           QDir::toNativeSeparators(fileName), MB_OK | MB_ICONWARNING);
    }
    return false;
}

// Unlike the contents, index and strings readers, this one shows no message on success and reloads
// nothing. A caller that needs the new settings in the window has to reload them.
bool TfrmMain::ImportGeneralSettingsFromXML(const QString &fileName, bool quiet)
{
    try {
        TTrXmlImporter importer = TrXmlImporter();
        return TrXmlLineFileAccepted(int(importer.ImportGeneralSettings(fileName)), fileName, quiet);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("ImportGeneralSettingsFromXML exception: ") + What(e));
        return false;
    }
}

// The two flags stand in the opposite order to those of ImportIndexFromXML, and the compiler
// accepts a mix-up since both are bool. Quiet without reload is (file, false, true) here but
// (file, true, false) there.
bool TfrmMain::ImportContentsFromXML(const QString &fileName, bool reload, bool quiet)
{
    try {
        TTrXmlImporter importer = TrXmlImporter();
        // The reader also gets the ids of the translated topics as the tree lists them now, so the
        // list has to be collected before any reload.
        const bool ok = TrXmlLineFileAccepted(
            int(importer.ImportContents(fileName, TreeIds(Host(), TMainHost::Tree::TrTopics))), fileName, quiet);
        if (!ok)
            return false;
        // The reload comes before the success message, so the window already holds the imported
        // contents while the message is open. The import of the whole set passes false and reloads
        // once at its end.
        if (reload && dm)
            dm->LoadTranslationLanguage(fldTrLanguage);
        if (!quiet)
            WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_XML_IMPORTED_OK"), QDir::toNativeSeparators(fileName),
                           MB_OK | MB_ICONINFORMATION);
        return true;
    } catch (const std::exception &e) {
        // An exception goes to the log alone, whatever quiet says. The caller sees the same false
        // as for a refused file.
        LogMessage(QStringLiteral("ImportContentsFromXML exception: ") + What(e));
        return false;
    }
}

// Works as ImportContentsFromXML does, but with quiet before reload. The index list's menu command
// passes false for reload too, because it refreshes its own keyword list afterwards.
bool TfrmMain::ImportIndexFromXML(const QString &fileName, bool quiet, bool reload)
{
    try {
        TTrXmlImporter importer = TrXmlImporter();
        if (!TrXmlLineFileAccepted(int(importer.ImportIndex(fileName)), fileName, quiet))
            return false;
        if (reload && dm)
            dm->LoadTranslationLanguage(fldTrLanguage);
        if (!quiet)
            WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_XML_IMPORTED_OK"), QDir::toNativeSeparators(fileName),
                           MB_OK | MB_ICONINFORMATION);
        return true;
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("ImportIndexFromXML exception: ") + What(e));
        return false;
    }
}

// Has no reload flag: the strings menu command refreshes its list itself, and the import of the
// whole set reloads the language at its end.
bool TfrmMain::ImportStringsFromXML(const QString &fileName, bool quiet)
{
    try {
        TTrXmlImporter importer = TrXmlImporter();
        if (!TrXmlLineFileAccepted(int(importer.ImportStrings(fileName)), fileName, quiet))
            return false;
        if (!quiet)
            WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_XML_IMPORTED_OK"), QDir::toNativeSeparators(fileName),
                           MB_OK | MB_ICONINFORMATION);
        return true;
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("ImportStringsFromXML exception: ") + What(e));
        return false;
    }
}

// ImportDocumentation answers with a bool instead of a file status, so there is no reason to show
// and no quiet flag. The caller reports a false.
bool TfrmMain::ImportTrDocFromXML(const QString &fileName)
{
    try {
        TTrXmlImporter importer = TrXmlImporter();
        return importer.ImportDocumentation(fileName);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("ImportTrDocFromXML exception: ") + What(e));
        return false;
    }
}

// As with the documentation, the result is a plain bool and no message appears here.
bool TfrmMain::ImportTrVariablesFromXML(const QString &fileName)
{
    try {
        TTrXmlImporter importer = TrXmlImporter();
        return importer.ImportVariables(fileName);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("ImportTrVariablesFromXML exception: ") + What(e));
        return false;
    }
}

// Runs in the order backup, source folder, check for the settings file, sections, pages, reload
// and report. A return before the import starts leaves the dialog open for another try, since only
// the done call at the end closes it.
void TfrmMain::ImportXMLTranslation(TfrmTrImport &form)
{
    std::unique_ptr<TfrmProgress> progress;
    const QString temp = IncludeTrailingSlash(Settings.CurrentTrProjectDataPath) + QStringLiteral("QV Temp Import");
    // Removes the temporary folder on every way out, the early returns and exceptions included. It
    // holds only the unzip path, so a folder the user picked is not touched.
    struct Cleanup {
        QString folder;
        ~Cleanup()
        {
            if (QFileInfo(folder).isDir())
                QDir(folder).removeRecursively();
        }
    } cleanup{temp};
    try {
        progress = std::make_unique<TfrmProgress>(this);
        LogMessage(QStringLiteral("ImportXMLTranslation"));
        // With the box ticked, a backup that returns false ends the run before anything is read or
        // written. With it clear, the import goes ahead without one.
        if (form.xbxBackup->isChecked() && !form.BackupTranslationBeforeImport())
            return;
        // Copies, so that the file names, the INI key and the log heading keep one project and
        // language for the whole run, although events are processed in between.
        const QString project = fldProject;
        const QString language = fldTrLanguage;
        TTrXmlImportLog log;
        log.Heading(project, language, QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat));
        // One key per language in the project's INI section: for a language named German it is
        // "German ImportTranslationFromXML". The menu commands of the lists use the same key, so
        // their file dialogs start where this import last found its files.
        const QString key = language + QStringLiteral(" ImportTranslationFromXML");

        QString folder;
        if (form.xbxQVVD->isChecked()) {
            const QString zip = form.fldXmlZipFile->text().trimmed();
            if (zip.isEmpty()) {
                WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_SELECT_ZIP_FROM_TRANSLATOR"), QString(), MB_OK | MB_ICONWARNING);
                form.fldXmlZipFile->setFocus();
                return;
            }
            if (!QFileInfo(zip).isFile()) {
                WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_FILE_DOES_NOT_EXIST"), QDir::toNativeSeparators(zip),
                               MB_OK | MB_ICONWARNING);
                return;
            }
            // For an archive the remembered value is the folder that holds it, not the archive
            // itself, because the readers of this key use it as a start folder.
            WriteIniString(Settings.IniFile, project, key, QFileInfo(zip).absolutePath());
            LogMessage(QStringLiteral("Unzipping ") + zip);
            std::vector<ZipEntryInfo> entries;
            ZipExtractResult unpacked;
            // A damaged archive is handled here, while no section has been imported yet and the
            // progress box has not been shown.
            try {
                entries = ZipListArchive(zip);
                for (const ZipEntryInfo &e : entries)
                    LogMessage(QStringLiteral("  ") + e.name);
                // The folder name is fixed, so files left by an interrupted run could still be
                // there. Without this step a section missing from the new archive would be read
                // from the old one.
                QDir(temp).removeRecursively();
                unpacked = ZipExtractArchive(zip, temp, TrXmlSetZipBudget());
            } catch (const std::exception &e) {
                LogMessage(QStringLiteral("ImportXMLTranslation exception: ") + What(e));
                WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_IMPORT_FAILED"), What(e), MB_OK | MB_ICONWARNING);
                return;
            }
            // A refused member does not stop the import. It is listed as failed in the report, and
            // the rest of the archive is used.
            for (const QString &r : unpacked.refused) {
                LogMessage(QStringLiteral("Refused zip member outside the import folder: ") + r);
                log.Failed(r);
            }
            LogMessage(QStringLiteral("Unzipped"));
            folder = temp;
        } else {
            folder = form.fldXmlFolder->text().trimmed();
            if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
                MessageBox(QStringLiteral("This folder does not exist. Please select the folder where the XML files are located."), QString());
                form.fldXmlFolder->setFocus();
                return;
            }
            WriteIniString(Settings.IniFile, project, key, folder);
        }
        // Gives the full path of a section's file directly inside the source folder. Files in a
        // subfolder, or named for another project or language, are not found this way.
        const auto file = [&](const char *section) {
            return folder + QLatin1Char('/') + TrXmlSectionFileName(project, language, QLatin1String(section));
        };
        // The settings file is the one section that has to exist. The test comes before the first
        // write, so a wrong folder changes nothing. Other sections are optional: a missing one is
        // skipped and does not appear in the report.
        const QString general = file("IDS_PROJECT_SETTINGS");
        if (!QFileInfo(general).isFile()) {
            WideMessageBox(QStringLiteral("IDS_WARNING"),
                           LoadStrW(QStringLiteral("IDS_IMPORT_FILE_NOT_FOUND2")) + QLatin1Char(' ') + QDir::toNativeSeparators(general),
                           QString(), MB_OK | MB_ICONWARNING);
            return;
        }

        BusyCursor busy;
        // The set is written section by section: a run cut short is named at the next start.
        std::optional<TRunMarker> running;
        // Set only after the last early return, so a run that was refused leaves no marker. The
        // optional lets the marker end right after the reload instead of staying through the
        // message and the preview below.
        running.emplace(QStringLiteral("IDS_RUN_UNFINISHED_TR_XML_IMPORT"), language + QStringLiteral(" (") + project + QLatin1Char(')'));
        progress->SetTitle(LoadStrW(QStringLiteral("IDS_IMPORTING")));
        progress->labStatus->setText(LoadStrW(QStringLiteral("IDS_SAVING_CHANGES")));
        progress->show();
        progress->raise();
        // Edits still open in the window are saved before the first section is imported, so that a
        // later save does not put the old text over the imported one.
        Host().SaveAll();

        // Books one section's result. A false covers both a refused file and an exception, because
        // the readers catch their own, so one failed section does not keep the next from being
        // read.
        const auto outcome = [&](bool ok, const QString &fileName, const char *failedLine) {
            if (ok) {
                log.Imported(QFileInfo(fileName).fileName());
            } else {
                LogMessage(QLatin1String(failedLine));
                log.Failed(QFileInfo(fileName).fileName());
            }
            ProcessMessages();
        };
        if (QFileInfo(general).isFile())
            outcome(ImportGeneralSettingsFromXML(general, true), general, "ImportGeneralSettingsFromXML Failed");
        const QString contents = file("IDS_CONTENTS");
        if (QFileInfo(contents).isFile()) {
            BO_VTC_READY = false;
            outcome(ImportContentsFromXML(contents, false, true), contents, "ImportContentsFromXML Failed");
        }
        const QString index = file("IDS_INDEX");
        if (QFileInfo(index).isFile())
            outcome(ImportIndexFromXML(index, true, false), index, "ImportIndexFromXML Failed");
        const QString variables = file("IDS_VARIABLES");
        if (QFileInfo(variables).isFile())
            outcome(ImportTrVariablesFromXML(variables), variables, "ImportTrVariablesFromXML Failed");
        const QString strings = file("IDS_STRINGS");
        if (QFileInfo(strings).isFile())
            outcome(ImportStringsFromXML(strings, true), strings, "ImportStringsFromXML Failed");
        const QString documentation = file("IDS_DOCUMENTATION");
        if (QFileInfo(documentation).isFile())
            outcome(ImportTrDocFromXML(documentation), documentation, "ImportTrDocFromXML Failed");

        TfrmProgress *box = progress.get();
        // Passed to the page readers as their progress callback. It holds a raw pointer to the
        // progress box, which stays valid because the box is released only after both page calls
        // are over.
        const auto step = [box](const QString &status) {
            box->labStatus->setText(status);
            ProcessMessages();
            return true;
        };
        TTrXmlImporter pages = TrXmlImporter();
        // The two flags are tested separately. A page with neither of them set adds no line to the
        // report.
        const auto report = [&](const std::vector<TTrXmlImporter::PageOutcome> &outcomes) {
            for (const auto &o : outcomes) {
                if (o.NotOurs)
                    log.NotOurs(o.FileName);
                if (o.Imported)
                    log.Imported(o.FileName);
            }
        };
        report(pages.ImportPopupPages(folder, TreeIds(Host(), TMainHost::Tree::TrPopups), step));
        report(pages.ImportTopicPages(folder, TreeIds(Host(), TMainHost::Tree::TrTopics), step));

        // No test of dm is needed here: TrXmlImporter above has already thrown if no project is
        // open. The open dataset is queried again first, then the window loads the language from
        // the imported rows.
        if (dm->dsTr.Active())
            dm->dsTr.Requery();
        dm->LoadTranslationLanguage(language);
        running.reset();
        UpdateTrStatusIcons();
        if (pcMain && tsTranslations)
            pcMain->setCurrentWidget(tsTranslations);
        if (vtTrT) {
            if (PVirtualNode first = vtTrT->GetFirst()) {
                vtTrT->ClearSelection();
                vtTrT->SetFocusedNode(first);
                vtTrT->ScrollIntoView(first);
                // The focus handler is called by hand for the first topic. The current id is set
                // to -1 before that, so no topic from before the import counts as current when it
                // runs.
                I_TR_CURRENT_TOPIC_ID = -1;
                vtTrTFocusChanged(vtTrT, first);
            }
        }
        progress->hide();
        // Sets the result only; the dialog stays open behind the message and the preview until
        // done is called.
        form.setResult(mrOk);
        WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_IMPORT_XML_SUCCESSFUL"), QString(), MB_OK | MB_ICONINFORMATION);

        // The log's own styles go in before its content, since the items refer to styles by
        // number. Format then lays the text out for the preview.
        rvLog->SetStyle(log.Document().StylePtr());
        rvLog->LoadDocument(log.Document());
        rvLog->Format();
        const QString reports = IncludeTrailingSlash(Settings.CurrentTrProjectDataPath) + QStringLiteral("Reports");
        QDir().mkpath(reports);
        // The report has a fixed name, so each import replaces the one before it.
        RVRtfWriter::SaveRTF(rvLog->GetDocument(), reports + QStringLiteral("/XML Import Log.rtf"));
        // The preview works on the panel's default control, so the log takes that place for its
        // duration and the active editor gets it back afterwards.
        RVAControlPanel1.SetDefaultControl(rvLog);
        if (ShowXmlImportLogPreview) {
            ShowXmlImportLogPreview(*rvLog);
        } else {
            RVPrint print;
            print.AssignSource(rvLog->GetDocument());
            print.Preview(this, QStringLiteral("XML Import Log"));
        }
        RVAControlPanel1.SetDefaultControl(ActiveEditor);
        form.done(mrOk);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("ImportXMLTranslation exception: ") + What(e));
        // The progress box is destroyed before the message appears, so it cannot cover it.
        // Sections imported before the exception are not undone here.
        progress.reset();
        WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_IMPORT_FAILED"), What(e), MB_OK | MB_ICONWARNING);
    }
}

void TfrmMain::mnuTrImportFromXMLClick()
{
    try {
        // An empty language would give a key that starts with a blank and a default folder without
        // a language level, so the command stops before building either.
        if (BO_SAVING_PAGE || fldTrLanguage.isEmpty())
            return;
        const QString language = fldTrLanguage;
        const QString key = language + QStringLiteral(" ImportTranslationFromXML");
        const QString def = IncludeTrailingSlash(Settings.CurrentProjectDataPath) + QStringLiteral("Translations/") + language +
                            QLatin1Char('/') + LoadStrW(QStringLiteral("IDS_XML_IMPORT"));
        QString start = ReadIniString(Settings.IniFile, fldProject, key, QString());
        // Only the default folder is created. For a language named German it is
        // Translations/German below the project's data path, followed by the text of
        // IDS_XML_IMPORT.
        if (start.isEmpty()) {
            start = def;
            QDir().mkpath(start);
        }
        FileDialogOptions o;
        o.filter = QStringLiteral("XML|*.xml");
        o.defaultExt = QStringLiteral("xml");
        o.fileName = TrXmlSectionFileName(fldProject, language, QStringLiteral("IDS_CONTENTS"));
        o.initialDir = start;
        // The dialog lets a name through that does not exist, such as the proposed one left
        // unchanged. The test below then answers with the program's own message.
        o.fileMustExist = false;
        o.parent = this;
        QString chosen;
        if (!GetOpenFileName(o, chosen))
            return;
        if (!QFileInfo(chosen).isFile()) {
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_FILE_DOES_NOT_EXIST"), QDir::toNativeSeparators(chosen),
                           MB_OK | MB_ICONWARNING);
            return;
        }
        ImportContentsFromXML(chosen, true, false);
        // The folder is remembered even if the file was refused, so the next try starts in the
        // same place.
        WriteIniString(Settings.IniFile, fldProject, key, QFileInfo(chosen).absolutePath());
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("mnuTrImportFromXMLClick exception: ") + What(e));
    }
}

// An empty result means either a cancelled dialog or a missing file, for which the message has
// already been shown, so callers just stop. The remembered folder is read here but not stored;
// that is left to the caller.
QString TfrmMain::ChooseTrXmlImportFile(const QString &sectionKey)
{
    const QString language = fldTrLanguage;
    const QString key = language + QStringLiteral(" ImportTranslationFromXML");
    QString start = ReadIniString(Settings.IniFile, fldProject, key, QString());
    if (start.isEmpty()) {
        start = IncludeTrailingSlash(Settings.CurrentProjectDataPath) + QStringLiteral("Translations/") + language + QLatin1Char('/') +
                LoadStrW(QStringLiteral("IDS_XML_IMPORT"));
        QDir().mkpath(start);
    }
    FileDialogOptions o;
    o.filter = QStringLiteral("XML|*.xml");
    o.defaultExt = QStringLiteral("xml");
    o.fileName = TrXmlSectionFileName(fldProject, language, sectionKey);
    o.initialDir = start;
    o.fileMustExist = false;
    o.parent = this;
    QString chosen;
    if (!GetOpenFileName(o, chosen))
        return QString();
    if (!QFileInfo(chosen).isFile()) {
        WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_FILE_DOES_NOT_EXIST"), QDir::toNativeSeparators(chosen),
                       MB_OK | MB_ICONWARNING);
        return QString();
    }
    return chosen;
}

void TfrmMain::mnuPopTrIImportFromXMLClick()
{
    try {
        if (BO_SAVING_PAGE || fldTrLanguage.isEmpty())
            return;
        const QString file = ChooseTrXmlImportFile(QStringLiteral("IDS_INDEX"));
        if (file.isEmpty())
            return;
        // The keyword is remembered by its table id, because LoadFields fills the list again and
        // the old node may no longer exist. With nothing in focus the value is -1.
        const int focused = frmMainTrIndex && frmMainTrIndex->L.FocusedRecord() ? frmMainTrIndex->L.FocusedRecord()->TableID : -1;
        if (!ImportIndexFromXML(file, false, false) || !frmMainTrIndex)
            return;
        // The list shows the imported keywords; the keyword in focus stays in focus.
        if (dm && dm->dsTrK.Active())
            dm->dsTrK.Requery();
        frmMainTrIndex->LoadFields();
        // Looks for the remembered id among the new nodes. If the keyword is no longer there, the
        // loop ends without moving the focus.
        for (PVirtualNode n = frmMainTrIndex->vtTrI->GetFirst(); n; n = frmMainTrIndex->vtTrI->GetNext(n))
            if (const TPageNodeData *r = frmMainTrIndex->L.Record(n); r && r->TableID == focused) {
                frmMainTrIndex->vtTrI->MakeCurrent(n);
                break;
            }
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("mnuPopTrIImportFromXMLClick exception: ") + What(e));
    }
}

void TfrmMain::mnuTrStringsImportFromXMLClick()
{
    try {
        if (BO_SAVING_PAGE || fldTrLanguage.isEmpty())
            return;
        const QString file = ChooseTrXmlImportFile(QStringLiteral("IDS_STRINGS"));
        if (file.isEmpty())
            return;
        // The query runs again before LoadFields, so the list is filled from the imported rows. A
        // refused file leaves the list as it is.
        if (ImportStringsFromXML(file, false) && frmMainTrStrings) {
            if (dm && dm->dsTrSt.Active())
                dm->dsTrSt.Requery();
            frmMainTrStrings->LoadFields(); // the list again, ready for the next selection
        }
        WriteIniString(Settings.IniFile, fldProject, fldTrLanguage.Text() + QStringLiteral(" ImportTranslationFromXML"),
                       QFileInfo(file).absolutePath());
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("mnuTrImportFromXMLClick exception: ") + What(e));
    }
}

} // namespace qv
