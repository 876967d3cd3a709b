// File, folder and shell helpers, the printer's paper size and web colours.

#include "common/qv_generic.h"
#include "common/qv_Log.h"
#include "common/qv_WebColorHook.h"

#include "platform/forms/Dialogs.h"
#include "platform/system/Exception.h"
#include "platform/system/Process.h"
#include "platform/system/SystemInfo.h"

#include <cstdio>
#include <QColorDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include "platform/system/CheckedFile.h"
#include <QStandardPaths>
#include <memory>

namespace qv {

namespace {
QString folderOfMask(const QString &mask)
{
    const qsizetype cut = qMax(mask.lastIndexOf(QLatin1Char('/')), mask.lastIndexOf(QLatin1Char('\\')));
    return cut < 0 ? QStringLiteral(".") : mask.left(cut);
}

// The entries of the mask's folder whose names match its last part ("*.*" matches all),
// without regard to case.
QStringList matchingEntries(const QString &mask)
{
    const QString folder = folderOfMask(mask);
    const qsizetype cut = qMax(mask.lastIndexOf(QLatin1Char('/')), mask.lastIndexOf(QLatin1Char('\\')));
    // Without a separator cut is -1, so mid(0) takes the whole mask as the pattern.
    QString pattern = mask.mid(cut + 1);
    // Taken literally, "*.*" would demand a dot and miss names such as "README", so it is widened
    // to "*", as is a mask that ends in a separator.
    if (pattern.isEmpty() || pattern == QLatin1String("*.*"))
        pattern = QStringLiteral("*");
    // The converted wildcard is anchored at both ends: "*.txt" does not match "a.txt.bak".
    const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern),
                                QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    // AllEntries brings folders as well as files, sorted by name, so a folder whose name fits the
    // pattern ends up in the result too.
    const QStringList all = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                                   QDir::Name);
    // Names with a leading dot are dropped here, although the listing itself includes hidden
    // entries.
    for (const QString &name : all)
        if (!name.startsWith(QLatin1Char('.')) && re.match(name).hasMatch())
            out << name;
    return out;
}

// A free name in folder for name: "name (2).ext", "name (3).ext", ...
QString freeName(const QString &folder, const QString &name)
{
    // Only the last suffix counts as the extension: "a.tar.gz" splits into "a.tar" and ".gz" and
    // becomes "a.tar (2).gz".
    const QFileInfo fi(name);
    const QString base = fi.completeBaseName();
    const QString ext = fi.suffix().isEmpty() ? QString() : QLatin1Char('.') + fi.suffix();
    // Counting starts at 2 because the file already there counts as the first. The loop ends at
    // the first number whose name is not taken in the folder.
    for (int n = 2;; ++n) {
        const QString candidate = QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(ext);
        if (!QFileInfo::exists(folder + QLatin1Char('/') + candidate))
            return candidate;
    }
}

// Merges the contents of one folder into another, calling itself for each subfolder. Files already
// in the target are kept and the new one gets a free name. The target must not lie inside the
// source, or the copy would keep finding its own output; WinCopyThisFolder checks this before the
// first call.
void copyTree(const QString &from, const QString &to)
{
    // Done before anything is copied, so the files have a folder to land in and empty subfolders
    // are recreated as well. A folder that already exists is no error.
    QDir().mkpath(to);
    const QDir src(from);
    for (const QFileInfo &fi : src.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        QString target = to + QLatin1Char('/') + fi.fileName();
        // A link to a folder is not entered, so a link pointing back up the tree cannot make the
        // recursion endless. It goes to the file copy below instead.
        if (fi.isDir() && !fi.isSymLink()) {
            copyTree(fi.absoluteFilePath(), target);
            continue;
        }
        // With "notes.txt" already in the target, the copy is written as "notes (2).txt".
        if (QFileInfo::exists(target))
            target = to + QLatin1Char('/') + freeName(to, fi.fileName());
        // One file that fails is logged and the loop goes on, so a copy can end up partial with
        // only the log to show it.
        if (QString error; !CopyFileChecked(fi.absoluteFilePath(), target, &error))
            LogMessage(QStringLiteral("WinCopyThisFolder: could not copy ") + fi.absoluteFilePath() + QStringLiteral(": ") + error);
    }
}
} // namespace

// ---- Shell ----

QString ExecuteErrorText(int code, const QString &fileName)
{
    // ExecuteFile itself sets only 0, 2, 3 and 31 as failures; the other codes matter to callers
    // that bring a code of their own.
    switch (code) {
    case 0: return QStringLiteral("System was out of memory, executable file was corrupt, or relocations were invalid.");
    case 2: return QStringLiteral("File was not found.\r\n") + fileName;
    case 3: return QStringLiteral("Path was not found.\r\n") + fileName;
    case 5: return QStringLiteral("Attempt was made to dynamically link to a task, or there was a sharing or network-protection error.");
    case 6: return QStringLiteral("Library required separate data segments for each task.");
    case 8: return QStringLiteral("There was insufficient memory to start the application.");
    case 10: return QStringLiteral("Windows version was incorrect.");
    case 11: return QStringLiteral("Executable file was invalid. Either it was not a Windows application or there was an error in the .EXE image.");
    case 12: return QStringLiteral("Application was designed for a different operating system.");
    case 13: return QStringLiteral("Application was designed for MS-DOS 4.0.");
    case 14: return QStringLiteral("Type of executable file was unknown.");
    case 15: return QStringLiteral("Attempt was made to load a real-mode application (developed for an earlier version of Windows).");
    case 16: return QStringLiteral("Attempt was made to load a second instance of an executable file containing multiple data segments that were not marked read-only.");
    case 19: return QStringLiteral("Attempt was made to load a compressed executable file. The file must be decompressed before it can be loaded.");
    case 20: return QStringLiteral("Dynamic-link library (DLL) file was invalid.  One of the DLLs required to run this application was corrupt.");
    case 21: return QStringLiteral("Application requires 32-bit extensions.");
    case 26: return QStringLiteral("A sharing violation occurred.\r\n") + fileName;
    case 27: case 31: return QStringLiteral("There is no application associated with the given file.\r\n") + fileName;
    // The file name is appended after arg() has run, so a percent sign in the name is not taken
    // for a placeholder.
    default: return QStringLiteral("The file could not be started (error %1).\r\n").arg(code) + fileName;
    }
}

void ShowExecuteError(int code, const QString &fileName)
{
    MessageBox(ExecuteErrorText(code, fileName), QStringLiteral("Win Exe Error"), MB_OK);
}

// Returns a code in the style of the old Windows call: above 32 means started, below 32 is an
// error that ExecuteErrorText can put into words. The owner and the show command have no effect
// here.
int ExecuteFile(QWidget *owner, const QString &file, const QStringList &arguments, const QString &folder, int showCommand,
                bool silent)
{
    (void)owner;
    (void)showCommand;
    // Success is assumed, and each failing branch below overwrites it.
    int code = 33;
    // The folder is put in front only of a relative file name. An absolute one is used as it is,
    // and the folder then serves only as an argument to the start.
    const QFileInfo fi(folder.isEmpty() || QFileInfo(file).isAbsolute() ? file : folder + QLatin1Char('/') + file);
    if (!fi.exists()) {
        // A missing file in an existing folder gives 2, file not found; if the folder is missing
        // as well it gives 3, path not found.
        code = fi.absoluteDir().exists() ? 2 : 3;
    } else if (fi.isFile() && fi.isExecutable()) {
        // Only this branch passes on the arguments and the folder. A document or a folder goes to
        // ShellOpen with its path alone.
        if (StartDetached(fi.absoluteFilePath(), arguments, folder) != 0)
            code = 0;
    } else if (!qv::ShellOpen(fi.absoluteFilePath())) {
        code = 31;
    }
    // The message names the file as the caller wrote it, not the joined path. A silent caller has
    // to look at the returned code.
    if (code < 32 && !silent)
        ShowExecuteError(code, file);
    return code;
}

// An exception becomes a plain false, so callers have a single kind of failure to handle.
bool ShellOpen(const QString &fileOrUrl, QWidget *owner)
{
    (void)owner;
    try {
        return qv::ShellOpen(fileOrUrl);
    } catch (const std::exception &e) {
        // The caller tells the author the file did not open; the log keeps why.
        LogErrorLine(QStringLiteral("ShellOpen"), What(e));
        return false;
    }
}

// Works in three steps: the document's MIME type, the desktop entry registered for that type, and
// the program in that entry's Exec line. If a step yields nothing, the result is the text
// "ERROR_FILE_NOT_FOUND" and not an empty string, so callers must compare with that text.
QString FindAssociatedExecutable(const QString &document)
{
    static const QString notFound = QStringLiteral("ERROR_FILE_NOT_FOUND");
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty() || !QFileInfo::exists(document))
        return notFound;
    // The tool ends its answer with a line break, which has to be trimmed before the type can be
    // used as an argument in the next query.
    const QString type =
        QString::fromUtf8(RunAndWait(xdgMime, {QStringLiteral("query"), QStringLiteral("filetype"), document}, QString(), 5000).output)
            .trimmed();
    if (type.isEmpty())
        return notFound;
    const QString desktop =
        QString::fromUtf8(RunAndWait(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), type}, QString(), 5000).output)
            .trimmed();
    if (desktop.isEmpty())
        return notFound;
    const QString path = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, desktop);
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
        return notFound;
    // The first Exec line that is found decides. Later ones in a desktop entry usually belong to
    // its extra actions.
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (!line.startsWith("Exec="))
            continue;
        // Splitting respects quotes, so a quoted program path with spaces stays whole. "Exec=gedit
        // %U" gives "gedit" and "%U", and only the first part is used.
        const QStringList parts = QProcess::splitCommand(QString::fromUtf8(line.mid(5)));
        if (parts.isEmpty())
            break;
        const QString exe = QStandardPaths::findExecutable(parts.front());
        // A program that is not found on the search path is returned as the entry spells it.
        return exe.isEmpty() ? parts.front() : exe;
    }
    return notFound;
}

// Asks for the state of the keys at this moment, not the state at the last event handled.
bool IsCtrlKeyDown() { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier); }

// ---- Files and folders ----

bool CopyFileOverwrite(const QString &source, const QString &destination)
{
    // A source that is not there is no failed write: callers copy files that may be missing.
    if (!QFileInfo(source).isFile() || !QFileInfo(source).isReadable())
        return false;
    return CopyFileChecked(source, destination);
}

// Both names must be on the same file system, since rename does not move data between two. On
// failure the result is false and the source stays where it was.
bool ReplaceFileAtomically(const QString &from, const QString &to)
{
    // rename(2) replaces an existing target atomically, where QFile::rename refuses one.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Copies the contents and then the source's times. A missing source returns false without a log
// entry, while a copy that fails is logged.
bool FileCopy(const QString &source, const QString &destination)
{
    if (!QFileInfo::exists(source))
        return false;
    try {
        // A false is turned into an exception so that it is logged in the same place as errors
        // thrown from within the copy.
        if (!CopyFileOverwrite(source, destination))
            throw Exception(QStringLiteral("cannot copy ") + source + QStringLiteral(" to ") + destination);
        const QFileInfo fi(source);
        QFile out(destination);
        // Setting a time needs an open file, and ReadWrite opens it without emptying it; WriteOnly
        // alone would truncate the fresh copy. If the open fails, the copy still counts as done,
        // only with its own times.
        if (out.open(QIODevice::ReadWrite)) {
            out.setFileTime(fi.lastModified(), QFileDevice::FileModificationTime);
            // Linux file systems keep no settable creation time; the attempt may fail.
            out.setFileTime(fi.birthTime(), QFileDevice::FileBirthTime);
        }
        return true;
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("FileCopy - ") + QString::fromUtf8(e.what()));
        LogMessage(QStringLiteral("FileCopy Failed: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

bool FolderExists(const QString &path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

// The file must be readable, not merely present. -1 marks failure, so 0 still means an empty file.
qint64 GetFileSizeBytes(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return f.size();
}

// Throws for a missing or unreadable file instead of returning an invalid date.
QDateTime GetFileDate(const QString &fileName)
{
    const QFileInfo fi(fileName);
    if (!fi.exists() || !fi.isReadable())
        throw Exception(QStringLiteral("Cannot open file \"%1\"").arg(fileName));
    QDateTime t = fi.lastModified().toLocalTime();
    const QTime tm = t.time();
    // Seconds are rounded down to an even number and milliseconds dropped, as in DOS file times:
    // 12:30:47.5 becomes 12:30:46. A time compared with this result must be rounded in the same
    // way.
    t.setTime(QTime(tm.hour(), tm.minute(), tm.second() - tm.second() % 2));
    return t;
}

QString GetShortPath(const QString &path) { return path; }

QString GetWindowsUserName() { return UserName(); }

QString GetSystemFolder() { return QStringLiteral("/usr/bin/"); }

QString GetCurrentFolder() { return CurrentFolder() + QLatin1Char('/'); }

// Fills the list with bare names, without the folder. It is emptied first, so after a failure the
// caller does not see old entries.
void ListFilesInFolderWithExtension(const QString &mask, const QString &extension, QStringList &list)
{
    try {
        list.clear();
        if (!QFileInfo(folderOfMask(mask)).isDir()) {
            LogMessage(QStringLiteral("ListFilesInFolderWithExtension - Folder does not exist: ") + mask);
            return;
        }
        LogMessage(QStringLiteral("ListFilesInFolderWithExtension - 01"));
        const QStringList names = matchingEntries(mask);
        LogMessage(QStringLiteral("ListFilesInFolderWithExtension - 02"));
        const QString ext = extension.toLower();
        for (const QString &name : names) {
            // The extension is compared with the end of the name in lower case and should include
            // its dot: "Report.TXT" is cut to ".txt" and matches ".TXT" or ".txt". Given as "txt",
            // it would also match a name like "mytxt".
            QString lower = name.toLower();
            if (lower.size() > 3)
                lower = lower.right(ext.size());
            if (lower == ext)
                list << name;
        }
        LogMessage(QStringLiteral("ListFilesInFolderWithExtension - END"));
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("ListFilesInFolderWithExtension"), QString::fromUtf8(e.what()));
    }
}

// Gives bare names as well; a missing folder leaves the list empty without a log entry.
void ListFilesByMask(const QString &mask, QStringList &list)
{
    try {
        list.clear();
        if (QFileInfo(folderOfMask(mask)).isDir())
            list << matchingEntries(mask);
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("ListFilesByMask"), QString::fromUtf8(e.what()));
        WriteLogLine(QStringLiteral("* Exception: ") + QString::fromUtf8(e.what()), 3);
    }
}

// Copies the contents of the source into the destination, which is created if needed. Nothing is
// returned: a missing source ends the call quietly, and failures appear only in the log.
void WinCopyThisFolder(const QString &sourceFolder, const QString &destinationFolder)
{
    try {
        if (!QFileInfo(sourceFolder).isDir())
            return;
        // Both paths are made absolute and cleaned so that the text comparison below holds:
        // "/a/b/../b/" becomes "/a/b". The slash added there keeps a sibling such as "/a/bc" from
        // passing for a folder inside "/a/b".
        const QString from = QDir::cleanPath(QFileInfo(sourceFolder).absoluteFilePath());
        const QString to = QDir::cleanPath(QFileInfo(destinationFolder).absoluteFilePath());
        // A destination inside the source would copy itself without end.
        if (to == from || to.startsWith(from + QLatin1Char('/'))) {
            LogErrorLine(QStringLiteral("WinCopyThisFolder"), QStringLiteral("destination lies inside the source: ") + to);
            return;
        }
        copyTree(from, to);
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("WinCopyThisFolder"), QString::fromUtf8(e.what()));
    }
}

// ---- Printing and colours ----

QPrinter &Printer()
{
    // Created on the first call and not at program start, because a QPrinter needs the application
    // object to exist. Later calls share this one printer and its settings.
    static std::unique_ptr<QPrinter> p;
    if (!p)
        p = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *p;
}

// The size is set on the shared printer, so it stays in force for later print jobs until it is
// changed again.
void SetPrinterPaperSize(int paperSize)
{
    QPrinter &p = Printer();
    if (!p.isValid())
        throw Exception(QStringLiteral("Error initializing printer"));
    // Custom serves as the mark for "no match", so no case below may assign it.
    QPageSize::PageSizeId id = QPageSize::Custom;
    switch (paperSize) {
    case 1: case 2: id = QPageSize::Letter; break;
    case 3: id = QPageSize::Tabloid; break;
    case 4: id = QPageSize::Ledger; break;
    case 5: id = QPageSize::Legal; break;
    case 6: id = QPageSize::Statement; break;
    case 7: id = QPageSize::Executive; break;
    case 8: id = QPageSize::A3; break;
    case 9: case 10: id = QPageSize::A4; break;
    case 11: id = QPageSize::A5; break;
    case 12: id = QPageSize::B4; break;
    case 13: id = QPageSize::B5; break;
    case 14: id = QPageSize::Folio; break;
    case 20: id = QPageSize::Envelope10; break;
    case 27: id = QPageSize::EnvelopeDL; break;
    case 28: id = QPageSize::EnvelopeC5; break;
    default: break;
    }
    // An unknown size is only logged, and the printer keeps the size it had.
    if (id == QPageSize::Custom) {
        LogMessage(QStringLiteral("SetPrinterPaperSize: unknown paper size %1").arg(paperSize));
        return;
    }
    p.setPageSize(QPageSize(id));
}

// "#FF8000" loses its "#", is reordered to "0080FF" and gives 0x0080FF. Text that cannot be read
// gives 0, which is also black, so the caller cannot tell the two apart.
TColor HtmlToColor(const QString &text)
{
    QString s = text;
    if (s.startsWith(QLatin1Char('#')))
        s.remove(0, 1);
    // Blue, green, red: "RRGGBB" becomes 0x00BBGGRR.
    const QString bgr = s.mid(4, 2) + s.mid(2, 2) + s.mid(0, 2);
    bool ok = false;
    const uint v = bgr.toUInt(&ok, 16);
    // toUInt also accepts a sign or surrounding blanks, which are not hex digits of a colour, so
    // they are refused separately.
    if (!ok || bgr.contains(QLatin1Char('+')) || bgr.contains(QLatin1Char('-')) || bgr.contains(QLatin1Char(' ')))
        return 0;
    return TColor(v);
}

namespace {
// The hook is held inside the function, so it is constructed on first use and can be set at any
// point during start-up.
std::function<QString(const QString &)> &PickWebColorHook()
{
    static std::function<QString(const QString &)> hook;
    return hook;
}
} // namespace

// Setting an empty function brings the dialog back.
void SetPickWebColorHook(std::function<QString(const QString &current)> hook) { PickWebColorHook() = std::move(hook); }

// Returns the chosen colour as upper-case "#RRGGBB". After a cancel the current text comes back
// exactly as it was passed in, without a change of case.
QString PickWebColor(const QString &current)
{
    QString result = current;
    try {
        // A hook replaces the dialog altogether and its answer is returned as it is. It runs
        // inside the try, so if it throws, the current colour is kept.
        if (PickWebColorHook())
            return PickWebColorHook()(current);
        QColorDialog dlg(MainWindow());
        dlg.setObjectName(QStringLiteral("frmWebColor"));
        dlg.setWindowTitle(QStringLiteral("Pick a Color"));
        // Text shorter than the seven characters of "#RRGGBB", such as an empty one or "#FFF",
        // starts the dialog at black.
        const QString start = current.size() < 7 ? QStringLiteral("#000000") : current.toUpper();
        dlg.setCurrentColor(QColor(start));
        if (ShowModal(dlg) == mrOk)
            result = dlg.currentColor().name(QColor::HexRgb).toUpper();
    } catch (const std::exception &e) {
        // The colour stays as it was, as if the dialog had been cancelled; the log keeps why.
        LogErrorLine(QStringLiteral("PickWebColor"), What(e));
    }
    return result;
}

} // namespace qv
