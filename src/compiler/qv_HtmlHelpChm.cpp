// The contents and index files, the compiled help file and the wxWidgets book.

#include "compiler/qv_HtmlHelpChm.h"

#include "common/KxIni.h"
#include "common/mz_IniFuncs.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "platform/system/Process.h"
#include "compiler/qv_Compile.h"
#include "compiler/qv_HhpFile.h"
#include "compiler/qv_HtmlHelpLists.h"
#include "data/qv_DataHost.h"
#include "data/qv_PropertyNumbers.h"
#include "data/qv_dm.h"
#include "platform/chm/Chm.h"
#include "platform/forms/Dialogs.h"
#include "platform/system/CodePages.h"
#include "platform/system/Paths.h"
#include "platform/zip/Zip.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include "platform/system/CheckedFile.h"
#include <QSet>

namespace qv {

namespace {

void Warn(THtmlHelpRun &run, const char *key, const QString &value = QString())
{
    WideMessageBox(QStringLiteral("IDS_WARNING"), QLatin1String(key), value, MB_OK | MB_ICONWARNING, &run.Dialog);
}

QString HtmlHelpFolder(const THtmlHelpRun &run) { return run.OutputFolder; }

QString FileIn(const THtmlHelpRun &run, const QString &ext) { return HtmlHelpFolder(run) + QLatin1Char('/') + run.Base + ext; }

// The author's copy of an output: the copy there keeps its place until the new one is
// complete. A failure is a failed write of the compile (its watch fails the target and
// names the file), and logged.
bool CopyReplacing(const QString &from, const QString &to)
{
    if (SameFile(from, to))
        return true;
    QString error;
    if (CopyFileChecked(from, to, &error))
        return true;
    LogMessage(QStringLiteral("Could not copy ") + from + QStringLiteral(": ") + error);
    return false;
}

// The compile made nothing that can be opened: the author is told, sees the log, and the
// compile is not a success.
THtmlPhaseResult MissingOutput(THtmlHelpRun &run, const QString &file)
{
    LogMessage(QStringLiteral("Could not find compiled file: ") + file);
    Warn(run, "IDS_COMPILE_WAS_UNSUCCESSFUL");
    run.Dialog.Host().RunMenuCommand(QStringLiteral("mnuViewHtmlHelpErrorLogClick"));
    if (!run.Dialog.CommandLineTarget.isEmpty())
        run.Dialog.reject();
    return THtmlPhaseResult::Failed;
}

// True when the file is a compiled help file that opens after the repair.
bool UsableChm(const QString &chm)
{
    if (QFileInfo(chm).size() <= 0)
        return false;
    const ChmRepairResult r = RepairChmHeader(chm);
    if (!r.ok) {
        LogMessage(QStringLiteral("CHM header repair: ") + r.error);
        return false;
    }
    if (r.changed)
        LogMessage(QStringLiteral("CHM header repaired: second GUID %1, first listing chunk %2")
                       .arg(r.secondGuidFixed ? QStringLiteral("set") : QStringLiteral("kept"))
                       .arg(r.firstListingChunk));
    try {
        ChmFile f(chm);
        return !f.Entries().isEmpty();
    } catch (const std::exception &e) {
        LogMessage(QString::fromUtf8(e.what()));
        return false;
    }
}

// chmcmd names the pages of the context map by where they lay on disk; a context call looks
// them up inside the file, so each name becomes the page's path there.
void MakeContextMapRelative(const QString &chm, const QString &folder)
{
    const ChmContextMapResult r = RelativeChmContextMap(chm, folder);
    if (!r.ok)
        LogMessage(QStringLiteral("CHM context map: ") + r.error);
    else if (r.changed)
        LogMessage(QStringLiteral("CHM context map: %1 of %2 context IDs now name their page inside the file").arg(r.renamed).arg(r.numbers));
    for (const QString &name : r.unresolved)
        LogMessage(QStringLiteral("CHM context map: no page inside the file for ") + name);
}

THtmlPhaseResult CompileChm(THtmlHelpRun &run)
{
    TfrmCompile &d = run.Dialog;
    TDataHost &mw = run.MainWindow;
    const QString folder = HtmlHelpFolder(run);
    const QString hhp = FileIn(run, QStringLiteral(".hhp")), hhc = FileIn(run, QStringLiteral(".hhc")),
                  hhk = FileIn(run, QStringLiteral(".hhk")), err = FileIn(run, QStringLiteral(".err")),
                  chm = FileIn(run, QStringLiteral(".chm"));
    run.Status(LoadStrW(QStringLiteral("IDS_COMPILING")));
    // An older help file must not pass for this compile's result.
    QFile::remove(chm);

    QStringList errLines;
    const QString program = d.HtmlHelpCompilerProgram();
    if (program.isEmpty()) {
        errLines << QStringLiteral("Error: the HTML Help compiler chmcmd (package fp-utils) was not found.");
    } else {
        const bool utf8 = run.Wx && run.Options.ContentsAsUnicode;
        const QString charset = run.Tr ? (run.dm.dsTr.Active() && !run.dm.dsTr.IsEmpty() ? run.dm.dsTr.FieldByName(u"FontCharset").AsString()
                                                                                           : QString())
                                       : mw.GetProjectProperty(pp::HelpCharset);
        try {
            const TChmcmdProject prepared = PrepareProjectForChmcmd(hhp, utf8 ? 65001 : CodePageOfCharsetName(charset), run.Ext,
                                                                    run.PopupKind == QLatin1String("Text") ? QStringLiteral("CS") + run.Base + QStringLiteral(".h")
                                                                                                           : QString());
            for (const QString &l : prepared.LeftOut) {
                LogMessage(QStringLiteral("Left out for chmcmd: ") + l);
                errLines << QStringLiteral("Note: left out of the compiled file's context map: ") + l;
            }
            for (const QString &l : prepared.Missing) {
                LogMessage(QStringLiteral("Left out for chmcmd, no such file: ") + l);
                errLines << QStringLiteral("Note: left out of the compiled file, no such file: ") + l;
            }
        } catch (const std::exception &e) {
            LogMessage(QStringLiteral("PrepareProjectForChmcmd exception: ") + QString::fromUtf8(e.what()));
        }
        // The project's bare name in its own folder keeps the names inside the file relative.
        const QString bare = FileArgument(run.Base + QStringLiteral(".hhp"));
        LogMessage(QStringLiteral("Compiling: ") + program + QLatin1Char(' ') + bare);
        LogMessage(QStringLiteral("  Compiling CHM file: ") + program + QLatin1Char(' ') + bare);
        QByteArray output;
        const int code = d.RunAndWait(program, {bare}, folder, &output);
        LogMessage(QStringLiteral("Finished Compiling"));
        errLines << QString::fromUtf8(output).split(QLatin1Char('\n'));
        if (code != 0)
            errLines << QStringLiteral("chmcmd ended with exit code %1").arg(code);
    }
    // chmcmd writes no log of its own: its output is the log.
    {
        while (!errLines.isEmpty() && errLines.last().trimmed().isEmpty())
            errLines.removeLast();
        if (errLines.isEmpty())
            errLines << QStringLiteral("chmcmd wrote no messages.");
        // The log is the author's to read after the compile.
        QString error;
        if (!WriteFileBytes(err, (errLines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8(), &error))
            LogMessage(error);
    }
    // chmcmd has ended (RunAndWait waits for the process) and the log is written whole or
    // not at all: there is nothing left to wait for.
    ProcessMessages();
    LogMessage(QStringLiteral("FileSize or .err log is: ") + QString::number(GetFileSizeBytes(err)));
    LogMessage(QStringLiteral("RemoveWarningsFromCHMErrorLog..."));
    d.RemoveWarningsFromCHMErrorLog(err);
    LogMessage(QStringLiteral("Trimming..."));
    for (const QString &f : {hhp, hhc, hhk})
        QFile::remove(f);
    if (run.PopupKind == QLatin1String("WinHelp"))
        LogMessage(QStringLiteral("The help file's folder is given to the viewer; the program's own folder stays: ") + folder);

    LogMessage(QStringLiteral("Displaying help file: ") + chm);
    if (!UsableChm(chm))
        return MissingOutput(run, chm);
    MakeContextMapRelative(chm, folder);
    LogMessage(QStringLiteral("File Exists"));
    const QString copyFolder = run.Options.CopyFolder.trimmed();
    const QString copy = copyFolder + QLatin1Char('/') + run.Base + QStringLiteral(".chm");
    bool copied = true;
    if (mw.GetProjectProperty(pp::ChmCopy) == QLatin1String("Yes")) {
        LogMessage(QStringLiteral("Copying..."));
        ProcessMessages();
        if (!run.Tr && run.Options.CopyTo && !mw.GetProjectProperty(pp::ChmCopyFolder).isEmpty() && !copyFolder.isEmpty()) {
            // A folder that cannot be made fails the copy below, which names it.
            QDir().mkpath(copyFolder);
            ProcessMessages();
            copied = CopyReplacing(chm, copy);
            if (run.PopupKind == QLatin1String("WinHelp")) {
                const QString popups = run.Base + QStringLiteral("Popups.hlp");
                const QString from = (run.kx ? run.kx->DirHtmlHelp : folder) + QLatin1Char('/') + popups;
                if (QFileInfo::exists(from) && !CopyReplacing(from, copyFolder + QLatin1Char('/') + popups))
                    copied = false;
            }
        }
    }
    ProcessMessages();
    if (d.CommandLineTarget.isEmpty()) {
        if (run.Options.DisplayAfterCompile) {
            QString shown = chm;
            if (copied && !run.Tr && run.Options.DisplayUsingCopy && !copyFolder.isEmpty() && QFileInfo::exists(copy))
                shown = copy;
            LogMessage(QStringLiteral("Opening file now."));
            d.DisplayCompiledFile(shown);
        } else {
            LogMessage(QStringLiteral("User settings say that the CHM file should not be displayed."));
        }
    }
    return THtmlPhaseResult::Ok;
}

THtmlPhaseResult CompileWxBook(THtmlHelpRun &run)
{
    TfrmCompile &d = run.Dialog;
    run.Status(LoadStrW(QStringLiteral("IDS_COMPILING")));
    const QString dataPath = run.kx ? (run.Tr ? run.kx->CurrentTrProjectDataPath : run.kx->CurrentProjectDataPath) : QString();
    const QString bookFolder = IncludeTrailingSlash(dataPath) + QStringLiteral("wxWidgets");
    QDir().mkpath(bookFolder);
    const QString archive = bookFolder + QLatin1Char('/') + run.Base + QStringLiteral(".zip");
    const QString book = bookFolder + QLatin1Char('/') + run.Base + QStringLiteral(".htb");
    const QString root = HtmlHelpFolder(run);
    QStringList list;
    QSet<QString> seen;
    for (QString name : run.ZipList + QStringList{run.Base + QStringLiteral(".hhp"), run.Base + QStringLiteral(".hhc"),
                                                  run.Base + QStringLiteral(".hhk")}) {
        name = name.trimmed();
        name.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (name.isEmpty() || seen.contains(name.toLower()))
            continue;
        seen.insert(name.toLower());
        list << name;
    }
    LogMessage(QStringLiteral("ZIP Manifest: Root=") + root);
    for (const QString &name : list)
        LogMessage(name);
    // An older book must not pass for this compile's result.
    QFile::remove(archive);
    QFile::remove(book);
    try {
        const ZipPackResult packed = ZipFiles(root, list, archive);
        for (const QString &m : packed.missing)
            LogMessage(QStringLiteral("Not in the book, no such file: ") + m);
        for (const QString &m : packed.refused)
            LogMessage(QStringLiteral("Not in the book, outside the output folder: ") + m);
        LogMessage(QStringLiteral("Zip complete"));
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("Zip exception: ") + QString::fromUtf8(e.what()));
    }
    ProcessMessages();
    if (QFileInfo::exists(archive) && !QFile::rename(archive, book))
        LogMessage(QStringLiteral("Could not rename the book archive to ") + book);
    bool usable = false;
    try {
        usable = QFileInfo::exists(book) && !ZipListArchive(book).empty();
    } catch (const std::exception &e) {
        LogMessage(QString::fromUtf8(e.what()));
    }
    if (!usable)
        return MissingOutput(run, book);
    if (run.Options.CopyTo) {
        const QString to = run.Options.CopyFolder.trimmed();
        if (!to.isEmpty())
            CopyReplacing(book, to + QLatin1Char('/') + run.Base + QStringLiteral(".htb"));
    }
    ProcessMessages();
    if (d.CommandLineTarget.isEmpty()) {
        const QString settings = run.kx ? run.kx->IniFile : QString();
        const QString viewer = ReadIniString(settings, QStringLiteral("IDE"), QStringLiteral("wxWidgetsHelpViewer"), QString());
        if (viewer.isEmpty() || !QFileInfo(viewer).isFile())
            d.TellNoViewer(book, QStringLiteral("no viewer is set to display wxWidgets books: select \"Project Settings\" and "
                                                "specify one in the \"Folder Paths\" tab"));
        else
            ExecuteFile(&d, viewer, {FileArgument(book)}, QString(), 1, false);
    }
    return THtmlPhaseResult::Ok;
}

QString Key(QString name)
{
    name = name.trimmed();
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return name.toLower();
}

// "[FILES]" for a section line, upper case; empty for any other line.
QString SectionOf(const QString &line)
{
    const QString t = line.trimmed();
    return t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')) ? t.toUpper() : QString();
}

// The lines whose names chmcmd opens or writes on disk: the file options and the sections of
// files and context names (a [MAP] name must match its [ALIAS] name byte for byte).
bool NamesFileOnDisk(const QString &section, const QString &line)
{
    for (const char *s : {"[FILES]", "[MAP]", "[ALIAS]", "[TEXT POPUPS]"})
        if (section == QLatin1String(s))
            return true;
    if (section != QLatin1String("[OPTIONS]"))
        return false;
    const QString key = line.section(QLatin1Char('='), 0, 0).trimmed();
    for (const char *k : {"Compiled file", "Contents file", "Index file", "Error log file", "Full text search stop list file"})
        if (key.compare(QLatin1String(k), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// chmcmd reads a context name up to the first blank, so a page whose context string holds
// blanks ("Über uns", imported from "Über uns.htm") is named with underscores in [MAP] and
// [ALIAS]; the names stay inside the project file, only the numbers and pages reach the help.
QString ChmcmdContextName(QString name)
{
    static const QRegularExpression blanks(QStringLiteral("\\s"));
    return name.replace(blanks, QStringLiteral("_"));
}

// A "#define name number" line; the name is everything between (it may hold blanks) when the
// last word is a number, else the second word as before.
bool ParseDefine(const QString &line, QString &name, QString &number)
{
    const QStringList parts = line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (parts.size() < 3 || parts[0].compare(QLatin1String("#define"), Qt::CaseInsensitive) != 0)
        return false;
    bool isNumber = false;
    parts.last().toUInt(&isNumber, 0);
    if (parts.size() > 3 && isNumber) {
        const qsizetype last = line.trimmed().lastIndexOf(QRegularExpression(QStringLiteral("\\s")));
        name = line.trimmed().mid(7, last - 7).trimmed();
        number = parts.last();
    } else {
        name = parts[1];
        number = parts[2];
    }
    return true;
}

// chmcmd opens a file by the very bytes the project file gives, and file names here are
// UTF-8: a name in the code page ("\xDCber uns.htm") is no file, and chmcmd stops. Those
// lines are written in UTF-8, which is also how the compiled file's directory stores names.
// The rest (title, default topic, window lines) goes into the compiled file as text that its
// viewers read in the code page of the help's language, and stays in that code page.
QByteArray ChmcmdProjectBytes(const QStringList &lines, int codePage)
{
    QByteArray bytes;
    QString section;
    for (const QString &line : lines) {
        if (const QString s = SectionOf(line); !s.isEmpty())
            section = s;
        bytes += NamesFileOnDisk(section, line) ? line.toUtf8() : WideToCodePage(line, codePage);
        bytes += "\r\n";
    }
    return bytes;
}

} // namespace

THtmlPhaseResult HtmlHelpContentsAndIndex(THtmlHelpRun &run)
{
    TfrmCompile &d = run.Dialog;
    const QString hhc = FileIn(run, QStringLiteral(".hhc")), hhk = FileIn(run, QStringLiteral(".hhk"));
    run.Status(LoadStrW(QStringLiteral("IDS_2_SAVING_CONTENTS")));
    if (!(run.Tr ? d.SaveTrHtmlHelpContents(hhc) : d.SaveHtmlHelpContents(hhc))) {
        Warn(run, "IDS_FILE_COULD_NOT_BE_SAVED", hhc);
        return THtmlPhaseResult::Failed;
    }
    run.Status(LoadStrWV(QStringLiteral("IDS_SAVING_FILE"), hhk) + QStringLiteral("..."));
    LogMessage(QStringLiteral("QuickCompileHasIndexChanged=") + run.MainWindow.GetProjectProperty(pp::IndexChanged));
    if (!(run.Tr ? d.SaveTrHtmlHelpIndex(hhk) : d.SaveHtmlHelpIndex(hhk))) {
        Warn(run, "IDS_FILE_COULD_NOT_BE_SAVED", hhk);
        return THtmlPhaseResult::Failed;
    }
    d.PostProcessHHKFile(hhk);
    return THtmlPhaseResult::Ok;
}

THtmlPhaseResult HtmlHelpCompileAndShow(THtmlHelpRun &run)
{
    return run.Wx ? CompileWxBook(run) : CompileChm(run);
}

TChmcmdProject PrepareProjectForChmcmd(const QString &hhpPath, int codePage, const QString &ext, const QString &textPopupHeader)
{
    TChmcmdProject result;
    QFile in(hhpPath);
    if (!in.open(QIODevice::ReadOnly))
        throw std::runtime_error(("Cannot read " + hhpPath).toStdString());
    const QByteArray bytes = in.readAll();
    in.close();
    const bool bom = bytes.startsWith("\xEF\xBB\xBF");
    const bool utf8 = bom || codePage == 65001;
    const QString text = utf8 ? QString::fromUtf8(bom ? bytes.mid(3) : bytes) : CodePageToWide(bytes, codePage);
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();

    const QString folder = QFileInfo(hhpPath).absolutePath();
    // A picture of [FILES] that is not there (deleted from the project's images folder, say)
    // makes chmcmd stop and write an empty help file; it is taken out and named, and the
    // compile's warnings have told the author which page lost it. Any other missing file is a
    // compile that did not write its output, which the missing help file then reports.
    auto onDisk = [&folder](const QString &name) {
        if (!Key(name).startsWith(QLatin1String("images/")))
            return true;
        const auto path = SafeJoin(folder, QString(name.trimmed()).replace(QLatin1Char('\\'), QLatin1Char('/')));
        return path && QFileInfo(*path).isFile();
    };
    QSet<QString> files;
    {
        QString section;
        for (const QString &l : lines) {
            if (const QString s = SectionOf(l); !s.isEmpty()) {
                section = s;
                continue;
            }
            if (section == QLatin1String("[FILES]") && !l.trimmed().isEmpty() && onDisk(l))
                files.insert(Key(l));
        }
    }
    // [MAP] with the author's "#include"d headers read in, [ALIAS] parsed.
    struct Define {
        QString name, line; // the name as the project gives it, the line chmcmd gets
    };
    auto define = [](const QString &name, const QString &number, const QString &line) {
        const QString forChmcmd = ChmcmdContextName(name);
        return Define{name, forChmcmd == name ? line : QStringLiteral("#define ") + forChmcmd + QLatin1Char(' ') + number};
    };
    std::vector<Define> defines;
    struct Alias {
        QString name, target, line;
    };
    std::vector<Alias> aliases;
    QStringList out;
    int mapAt = -1, aliasAt = -1;
    QString section;
    for (const QString &l : lines) {
        if (const QString s = SectionOf(l); !s.isEmpty()) {
            section = s;
            out << l;
            if (s == QLatin1String("[MAP]"))
                mapAt = int(out.size());
            else if (s == QLatin1String("[ALIAS]"))
                aliasAt = int(out.size());
            continue;
        }
        const QString t = l.trimmed();
        if (section == QLatin1String("[MAP]") && !t.isEmpty()) {
            if (t.startsWith(QLatin1String("#define"), Qt::CaseInsensitive)) {
                QString name, number;
                if (ParseDefine(t, name, number))
                    defines.push_back(define(name, number, t));
                else
                    result.LeftOut << t + QStringLiteral(" (not a context definition)");
            } else if (t.startsWith(QLatin1String("#include"), Qt::CaseInsensitive)) {
                const QString name = t.mid(8).trimmed().remove(QLatin1Char('"'));
                if (!textPopupHeader.isEmpty() && name.compare(textPopupHeader, Qt::CaseInsensitive) == 0) {
                    result.LeftOut << t + QStringLiteral(" (the text popups' context IDs)");
                    continue;
                }
                const auto path = SafeJoin(folder, QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')));
                QFile h(path ? *path : QString());
                if (!path || !h.open(QIODevice::ReadOnly)) {
                    result.LeftOut << t + QStringLiteral(" (the header cannot be read)");
                    continue;
                }
                for (const QString &hl : QString::fromLatin1(h.readAll()).split(QLatin1Char('\n'))) {
                    QString name, number;
                    if (hl.trimmed().startsWith(QLatin1String("#define")) && ParseDefine(hl, name, number))
                        defines.push_back(define(name, number, QStringLiteral("#define ") + name + QLatin1Char(' ') + number));
                }
            } else {
                out << l;
            }
            continue;
        }
        if (section == QLatin1String("[FILES]") && !t.isEmpty() && !files.contains(Key(t))) {
            result.Missing << t;
            continue;
        }
        if (section == QLatin1String("[ALIAS]") && !t.isEmpty()) {
            const int eq = int(t.indexOf(QLatin1Char('=')));
            if (eq <= 0) {
                result.LeftOut << t + QStringLiteral(" (not an alias)");
                continue;
            }
            aliases.push_back({ChmcmdContextName(t.left(eq).trimmed()), t.mid(eq + 1).trimmed(), t});
            continue;
        }
        out << l;
    }
    // The aliases chmcmd takes: one per file, to a file of [FILES], no anchor.
    QSet<QString> aliasedFiles, aliasedNames, droppedNames;
    QStringList aliasLines;
    for (const Alias &a : aliases) {
        QString target = a.target;
        target.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QString why = target.contains(QLatin1Char('#'))            ? QStringLiteral("an anchor")
                            : !files.contains(Key(target))               ? QStringLiteral("not a file of the project")
                            : aliasedFiles.contains(Key(target))         ? QStringLiteral("a second alias of the file")
                            : aliasedNames.contains(a.name.toLower()) ? QStringLiteral("a second alias of the name")
                                                                         : QString();
        if (!why.isEmpty()) {
            result.LeftOut << a.line + QStringLiteral(" (") + why + QLatin1Char(')');
            droppedNames.insert(a.name.toLower());
            continue;
        }
        aliasedFiles.insert(Key(target));
        aliasedNames.insert(a.name.toLower());
        aliasLines << a.name + QLatin1Char('=') + target;
    }
    QStringList mapLines;
    QHash<QString, QString> defined; // the name chmcmd reads, lower case: the project's name
    for (const Define &def : defines) {
        const QString key = ChmcmdContextName(def.name).toLower();
        if (const auto it = defined.constFind(key); it != defined.constEnd()) {
            // The same definition twice is written once; two names chmcmd would read alike lose the second.
            if (it->compare(def.name, Qt::CaseInsensitive) != 0)
                result.LeftOut << def.line + QStringLiteral(" (read by chmcmd as ") + *it + QLatin1Char(')');
            continue;
        }
        if (!aliasedNames.contains(key)) {
            // A page in a sub-folder ("Sub\Page") is found by chmcmd only under "/", as the
            // author's own aliases are.
            const QString page = QString(def.name + ext).replace(QLatin1Char('\\'), QLatin1Char('/'));
            if (!droppedNames.contains(key) && files.contains(Key(page)) && !aliasedFiles.contains(Key(page))) {
                aliasLines << ChmcmdContextName(def.name) + QLatin1Char('=') + page;
                result.Added << aliasLines.last();
                aliasedFiles.insert(Key(page));
                aliasedNames.insert(key);
            } else {
                result.LeftOut << def.line;
                continue;
            }
        }
        defined.insert(key, def.name);
        mapLines << def.line;
    }
    // Section bodies in place; the two insertion points move as lines go in.
    auto insertAt = [&out](int at, const QStringList &body) {
        for (int i = int(body.size()) - 1; i >= 0; --i)
            out.insert(at, body[i]);
    };
    if (aliasAt < 0 && !aliasLines.isEmpty()) {
        out << QStringLiteral(" ") << QStringLiteral("[ALIAS]");
        aliasAt = int(out.size());
    }
    if (mapAt < 0 && !mapLines.isEmpty()) {
        out << QStringLiteral(" ") << QStringLiteral("[MAP]");
        mapAt = int(out.size());
    }
    if (aliasAt > mapAt) {
        insertAt(aliasAt, aliasLines);
        insertAt(mapAt, mapLines);
    } else {
        insertAt(mapAt, mapLines);
        insertAt(aliasAt, aliasLines);
    }
    const QByteArray written = utf8 ? (bom ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + (out.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8()
                                    : ChmcmdProjectBytes(out, codePage);
    CheckedFile f(hhpPath);
    if (!f.open(QIODevice::WriteOnly) || f.write(written) != written.size() || !f.commit())
        throw std::runtime_error(("Cannot write " + hhpPath).toStdString());
    return result;
}

} // namespace qv
