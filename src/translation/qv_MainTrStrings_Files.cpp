// The strings page's file commands: the translated strings out to a Unicode text file, project
// strings in from one, and the developer's UI-text table and resource script with the
// resource compiler.

#include "translation/qv_MainTrStrings.h"

#include "common/KxIni.h"
#include "common/mz_IniFuncs.h"
#include "common/qv_GetResponse.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "data/qv_DataHost.h"
#include "data/qv_dm.h"
#include "platform/system/CheckedFile.h"
#include "platform/database/DataSet.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/FileDialogs.h"
#include "platform/system/Process.h"
#include "platform/system/SystemInfo.h"
#include "translation/qv_StringsTextFile.h"
#include "platform/system/Exception.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLineEdit>
#include <QProcess>
#include <QToolButton>

namespace qv {

namespace {


// Moves strings between the database and files on disk. Translated strings go out to a text file,
// project strings are merged in from one, and the project strings of two named projects become a
// text table and a resource script, on which an external compiler can be started. Export and
// import each take their delimiter from a project property and stop when none comes back. The
// export collects its lines in memory before writing, while the import works inside one database
// transaction and then reloads the project list. The compile command derives the script's folder
// and name as the write command does, so the script must be written first.
void Warning(const QString &key, const QString &parameter = QString())
{
    WideMessageBox(QStringLiteral("IDS_WARNING"), key, parameter, MB_OK | MB_ICONWARNING);
}

// The pattern of a property (56 import, 57 export), the default stored when it is unset; the
// delimiter, or empty after the warning was shown.
QString PatternDelimiter(TDataHost &data, int property, bool import)
{
    QString pattern = data.GetProjectProperty(property);
    // The default is stored in the project as well as used here, so the next run finds a pattern
    // in the property.
    if (StringsPatternUnset(pattern)) {
        pattern = kDefaultStringsPattern;
        data.SetProjectProperty(property, pattern);
    }
    const TStringsPatternCheck check = CheckStringsPattern(pattern, import);
    // In this case the parameter is itself a string key and is looked up before it goes into the
    // message; for the other failures it is passed as it stands. Either way the user has been
    // told, so callers just return on an empty result.
    if (check.MessageKey == QLatin1String("IDS_STRINGS_NEED_DELIMITER")) {
        LogMessage(QStringLiteral("stDelimiter=") + check.Delimiter);
        Warning(check.MessageKey, LoadStrW(check.Parameter));
        return {};
    }
    if (!check.MessageKey.isEmpty()) {
        Warning(check.MessageKey, check.Parameter);
        return {};
    }
    LogMessage(QStringLiteral("stDelimiter=") + check.Delimiter);
    return check.Delimiter;
}

// False with *error naming the file and the reason, which the caller shows.
bool WriteWhole(const QString &file, const QByteArray &bytes, QString *error)
{
    if (WriteFileBytes(file, bytes, error))
        return true;
    // The caller's error string must not be null, because the failure text is read back from it
    // here.
    LogMessage(*error);
    return false;
}

void TellNotWritten(const QString &error)
{
    WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_FILE_NOT_WRITTEN_CHECK_DISK"), error, MB_OK | MB_ICONWARNING);
}

// The folder comes from the [Settings] section of the ini file, with a folder under the user's
// documents as the default. It serves the Quorvane project; Verdanel uses the folder of its
// database file instead.
QString ExportFolderSetting(TDataHost &data)
{
    const QString ini = data.kxIni ? data.kxIni->IniFile : QString();
    return ReadIniString(ini, QStringLiteral("Settings"), QStringLiteral("ExportEnglishStringsAndRcFile"),
                         DocumentsFolder() + QStringLiteral("/Quorvane/Translation Strings for RC file"));
}

} // namespace

void TfrmMainTrStrings::btnExportStringsClick()
{
    try {
        Tdm *d = T.Host.DataModule();
        TDataHost &data = T.Host.Data();
        if (!d)
            return;
        TfrmGetResponse prompt(T.Host.DialogParent());
        prompt.setWindowTitle(LoadStrW(QStringLiteral("IDS_EXPORT_TR_STRINGS")));
        prompt.lblTitle->setText(LoadStrW(QStringLiteral("IDS_TYPE_IN_EXPORT_STRINGS_FILENAME")));
        prompt.btnHelp->hide();
        QString name = data.GetTrProjectProperty(12).trimmed();
        if (name.isEmpty()) {
            name = data.GetProjectProperty(13);
            // Leading blanks only.
            qsizetype lead = 0;
            while (lead < name.size() && name.at(lead).isSpace())
                ++lead;
            name.remove(0, lead);
        }
        // A property 13 made up of blanks was emptied by the loop above and so ends up here too.
        // Without kxIni the prompt opens empty.
        if (name.isEmpty() && data.kxIni)
            name = data.kxIni->CurrentTrProjectDataPath + QLatin1Char('/') + data.fldTrLanguage + QStringLiteral(".txt");
        prompt.editText->setText(name);
        if (ShowModal(prompt) != QDialog::Accepted)
            return;
        const QString file = prompt.editText->text();
        // Stored before the delimiter is checked, so the chosen name is suggested again even when
        // the export stops at the next step.
        data.SetTrProjectProperty(12, file);
        const QString delimiter = PatternDelimiter(data, 57, false);
        if (delimiter.isEmpty())
            return;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        bool written = false;
        QString writeError;
        // This inner try makes sure the wait cursor is taken off again after a failure, since
        // override cursors stack and each one set needs its own restore. An exception while the
        // rows are read leaves written false and writeError empty, which leads to the last of the
        // three messages below.
        try {
            QStringList lines;
            DataSet &ds = d->dsTrSt;
            if (ds.Active()) {
                for (ds.First(); !ds.Eof(); ds.Next())
                    lines << StringsExportLines(ds.FieldByName(u"StringID").AsString(), delimiter,
                                                ds.FieldByName(u"TranslatedString").AsString());
                // The scan leaves the dataset past its end; this puts it back on a row.
                ds.First();
            }
            if (DeveloperMode)
                lines << QStringLiteral("$THE_END") << QString();
            // Drops a single empty line at the top so that the file does not open with one; empty
            // lines further down stay.
            if (!lines.isEmpty() && lines.first().isEmpty())
                lines.removeFirst();
            written = WriteWhole(file, StringsLinesToBytes(lines), &writeError);
        } catch (const std::exception &e) {
            LogMessage(QStringLiteral("btnExportStringsClick exception: ") + What(e));
        }
        QApplication::restoreOverrideCursor();
        if (written)
            WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_STRINGS_EXPORTED_OK"), file,
                           MB_OK | MB_ICONINFORMATION);
        else if (!writeError.isEmpty())
            TellNotWritten(writeError); // the file named, the earlier one kept as it was
        else
            Warning(QStringLiteral("IDS_STRINGS_FILE_NOT_LOADED"));
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnExportStringsClick exception: ") + What(e));
    }
}

// Merges a text file into the project strings. A line whose StringID exists replaces that row's
// String, other usable lines add a row, and rows the file does not name are left as they are. A
// line that cannot be posted is skipped by the inner try, but an exception outside it rolls back
// the whole import.
void TfrmMainTrStrings::btnImportStringsClick()
{
    try {
        Tdm *d = S.Host.DataModule();
        TDataHost &data = S.Host.Data();
        if (!d || data.fldTrLanguage.isEmpty())
            return;
        DataSet &ds = d->dsStrings;
        // The question is asked only when there are rows that could be overwritten; an answer of 0
        // means go on.
        if (ds.Active() && !ds.IsEmpty() &&
            CheckBoxQuestions(QStringLiteral("Please Confirm"),
                              QStringLiteral("The existing Strings may be overwritten by any new strings. Do you wish to continue?"),
                              QStringLiteral("ImportStringsOverwrite")) != 0)
            return;
        const QString delimiter = PatternDelimiter(data, 56, true);
        if (delimiter.isEmpty())
            return;
        FileDialogOptions options;
        options.title = LoadStrW(QStringLiteral("IDS_IMPORT_TR_STRINGS"));
        options.filter = QStringLiteral("All Files|*.*");
        options.parent = S.Host.DialogParent();
        QString file;
        if (!GetOpenFileName(options, file))
            return;
        // Opened before the transaction starts, so an unreadable file ends in a warning with the
        // strings unchanged.
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly)) {
            Warning(QStringLiteral("IDS_STRINGS_FILE_NOT_LOADED"));
            return;
        }
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const QStringList lines = StringsBytesToLines(in.readAll());
        in.close();
        int posted = 0;
        try {
            d->db.BeginTrans();
            // Raised because lines with new IDs append rows. Both the commit path and the catch
            // below lower it, so a new way out of this block has to do the same.
            d->boAllowStringsInsert = true;
            // The first row of each StringID in the dataset's order, as a scan from the first
            // row finds it; exact comparison, so IDs differing in letter case are different.
            QHash<QString, Bookmark> firstRow;
            // With rows A, B, A the map keeps the bookmark of the first A, so a line for A changes
            // that row and leaves the later one alone. The map also saves a scan of the dataset
            // for each line.
            for (ds.First(); !ds.Eof(); ds.Next()) {
                const QString key = ds.FieldByName(u"StringID").AsString();
                if (!firstRow.contains(key))
                    firstRow.insert(key, ds.GetBookmark());
            }
            for (const QString &line : lines) {
                ProcessMessages();
                LogMessage(line);
                QString id, text;
                if (!SplitStringsLine(line, delimiter, id, text))
                    continue;
                LogMessage(QStringLiteral("wsSID=") + id);
                LogMessage(QStringLiteral("wsStr=") + text);
                // An empty text therefore cannot blank an existing string, and an empty ID cannot
                // create a row. Such lines do not count as posted.
                if (id.isEmpty() || text.isEmpty())
                    continue;
                const auto row = firstRow.constFind(id);
                const bool found = row != firstRow.constEnd();
                if (found)
                    ds.GotoBookmark(*row);
                try {
                    if (found) {
                        ds.Edit();
                    } else {
                        ds.Append();
                        ds.FieldByName(u"StringID").SetAsString(id);
                    }
                    ds.FieldByName(u"String").SetAsString(text);
                    ds.Post();
                    // A later line with the same ID now edits this row instead of adding a second
                    // one. For a new ID X with the lines "one" and then "two", one row holding
                    // "two" remains, and posted has gone up by 2.
                    if (!found)
                        firstRow.insert(id, ds.GetBookmark());
                    ++posted;
                } catch (const std::exception &e) {
                    // One line that cannot be stored is skipped; the others go on.
                    LogMessage(QStringLiteral("btnImportStringsClick post exception: ") + What(e));
                    // Ends the unfinished edit, so the next line starts from a dataset that is not
                    // in edit or insert state.
                    ds.Cancel();
                }
                // Called outside the inner try, so an exception thrown by the hook ends the import
                // and rolls it back. Lines passed over by the continue statements above do not
                // reach it.
                if (ImportRowHook)
                    ImportRowHook(posted);
            }
            d->db.CommitTrans();
            LogMessage(QStringLiteral("File read in successfully"));
            d->boAllowStringsInsert = false;
            QApplication::restoreOverrideCursor();
            // Edited and added rows both count. When no line could be used, the encoding of the
            // file is taken as the likely cause and the user gets a hint about it.
            if (posted > 0)
                WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_MSG_FILE_READ_IN_OK"), QString(),
                               MB_OK | MB_ICONINFORMATION);
            else
                MessageBox(QStringLiteral("The text file needs to be in Unicode format. You can save it to Unicode from "
                                          "Notepad by selecting Unicode from the Encoding combo box."),
                           QString());
        } catch (const std::exception &e) {
            QApplication::restoreOverrideCursor();
            if (ds.State() == DataSetState::Edit || ds.State() == DataSetState::Insert)
                ds.Cancel();
            Warning(QStringLiteral("IDS_STRINGS_IMPORT_FAILED"), What(e));
            // There is no transaction to undo when BeginTrans itself threw or the exception came
            // after the commit, hence the test.
            if (d->db.InTransaction())
                d->db.RollbackTrans();
            d->boAllowStringsInsert = false;
        }
        // Runs after a rollback as well as after a commit, so the list is read afresh either way;
        // 0 puts the focus on its first entry.
        ReloadProjectStrings(0);
    } catch (const std::exception &e) {
        QApplication::restoreOverrideCursor();
        LogMessage(QStringLiteral("btnImportStringsClick exception: ") + What(e));
    }
}

// Works for the two project names tested below and returns without a message for others. The rows
// are gathered first, then the table and the script are written to one folder.
void TfrmMainTrStrings::btnWriteEnglishFilesClick()
{
    try {
        Tdm *d = S.Host.DataModule();
        TDataHost &data = S.Host.Data();
        if (!d)
            return;
        const bool program = data.fldProject == QLatin1String("Quorvane");
        const bool verdanel = data.fldProject == QLatin1String("Verdanel");
        if (!program && !verdanel)
            return;
        QList<QPair<QString, QString>> rows;
        DataSet &ds = d->dsStrings;
        if (ds.Active()) {
            // Controls bound to the dataset do not follow the cursor through the scan.
            ds.DisableControls();
            for (ds.First(); !ds.Eof(); ds.Next()) {
                ProcessMessages();
                rows.append({ds.FieldByName(u"StringID").AsString(), ds.FieldByName(u"String").AsString()});
            }
            ds.EnableControls();
            ds.First();
        }
        // btnCompileRCFileClick repeats this choice of folder and script name, so a change here
        // has to be made there too.
        const QString folder = program ? ExportFolderSetting(data) : QFileInfo(d->db.FileName()).absolutePath();
        QDir().mkpath(folder);
        const QString script = program ? QStringLiteral("qv_str.rc") : QStringLiteral("vd_str.rc");
        QString error;
        // The script is written only if the table was, so error describes the first file that
        // failed.
        if (!WriteWhole(folder + QStringLiteral("/English.uni"), UiTextTableBytes(rows), &error) ||
            !WriteWhole(folder + QLatin1Char('/') + script, ResourceScriptBytes(ResourceScriptLines(verdanel)), &error)) {
            TellNotWritten(error);
            return;
        }
        MessageBox((program ? QStringLiteral("Saved to English.unit and qv_str.rc to this folder: ")
                            : QStringLiteral("Verdanel: Saved to English.unit and vd_str.rc to this folder: ")) +
                       folder,
                   QString());
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnWriteEnglishFilesClick exception: ") + What(e));
    }
}

// Starts the compiler named in the ini file as a detached process. A result other than 0 from
// StartDetached is treated as a failure to start.
void TfrmMainTrStrings::btnCompileRCFileClick()
{
    try {
        Tdm *d = S.Host.DataModule();
        TDataHost &data = S.Host.Data();
        const bool program = data.fldProject == QLatin1String("Quorvane");
        const bool verdanel = data.fldProject == QLatin1String("Verdanel");
        if (program || verdanel) {
            const QString folder = program ? ExportFolderSetting(data)
                                           : (d ? QFileInfo(d->db.FileName()).absolutePath() : QString());
            const QString script = folder + (program ? QStringLiteral("/qv_str.rc") : QStringLiteral("/vd_str.rc"));
            const QString ini = data.kxIni ? data.kxIni->IniFile : QString();
            const QString compiler = ReadIniString(ini, QStringLiteral("Settings"), QStringLiteral("ResourceCompiler"), QString());
            // The setting is split into arguments before %s is replaced. With "-v %s" this gives
            // two arguments, the second becoming the full script path; replacing first would cut
            // the path at its blanks, which the default export folder has.
            QStringList args = QProcess::splitCommand(
                ReadIniString(ini, QStringLiteral("Settings"), QStringLiteral("ResourceCompilerArguments"), QString()));
            // Without configured arguments the script's path is the only one passed.
            if (args.isEmpty())
                args << QStringLiteral("%s");
            // The script's path is one argument, blanks and all.
            for (QString &a : args)
                a.replace(QStringLiteral("%s"), script);
            // The empty name is tested first, so StartDetached is not called without a program.
            if (compiler.isEmpty() || StartDetached(compiler, args, folder) != 0) {
                MessageBox(QStringLiteral("The resource compiler could not be started. Name it in the setting "
                                          "ResourceCompiler of the section [Settings] of HelpSettings.ini (its arguments in "
                                          "ResourceCompilerArguments, %s for the script).") +
                               (compiler.isEmpty() ? QString() : QStringLiteral("\n\n") + compiler),
                           LoadStrW(QStringLiteral("IDS_WARNING")), MB_OK | MB_ICONWARNING);
                return;
            }
        }
        MessageBox(QStringLiteral("Compiled to .rc"), QString());
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnCompileRCFileClick exception: ") + What(e));
    }
}

} // namespace qv
