// System information and environment checks.

#include "common/qv_generic.h"

#include "common/qv_Log.h"
#include "platform/forms/Dialogs.h"
#include "platform/system/Exception.h"
#include "platform/system/Process.h"
#include "platform/system/ProfileIni.h"
#include "platform/system/SystemInfo.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include "platform/system/CheckedFile.h"
#include <QScreen>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QWidget>
#include <malloc.h>
#include <sqlite3.h>

namespace qv {

// Reports on the system and does desktop chores: naming and checking the OS, judging files and
// drives, finding folders, registering file types, saving window placement, opening help and
// giving back memory. The functions are largely independent of one another. Two replaceable hooks,
// kept in function-local statics, answer for the ADO version and the help viewer, and built-in
// fallbacks run while none is set. ShowHelpFile and DisplayFTH both go through DisplayHelpContext,
// so one registered opener serves both.
QString SupportContactAddress = QStringLiteral("support@quorvane.com");

// Only exact pairs have a name. Any other pair keeps its numbers in the text: 5 and 2 give
// "Unknown (Windows 5.2)", which IsSupportedWindowsName looks for.
QString GetWindowsNameFor(int major, int minor)
{
    if (major == 4 && minor == 0) return QStringLiteral("Windows 95");
    if (major == 4 && minor == 10) return QStringLiteral("Windows 98");
    if (major == 4 && minor == 90) return QStringLiteral("Windows ME");
    if (major == 5 && minor == 0) return QStringLiteral("Windows 2000");
    if (major == 5 && minor == 1) return QStringLiteral("Windows XP");
    if (major == 6 && minor == 0) return QStringLiteral("Vista");
    if (major == 6 && minor == 1) return QStringLiteral("Windows 7");
    if (major == 6 && minor == 2) return QStringLiteral("Windows 8");
    return QStringLiteral("Unknown (Windows %1.%2)").arg(major).arg(minor);
}

// The program declares no compatibility with later systems, so they report themselves as
// 6.2; Linux counts as such a later system.
QString GetWindowsName() { return GetWindowsNameFor(6, 2); }

bool IsSupportedWindowsName(const QString &name)
{
    return name == QLatin1String("Windows XP") || name == QLatin1String("Vista") || name == QLatin1String("Windows 7") ||
           name == QLatin1String("Windows 8") || name.contains(QLatin1String("5.2"));
}

QString CheckWindowsVersion()
{
    const QString name = GetWindowsName();
    SiMain().LogMessage(QStringLiteral("OS=") + name + QStringLiteral(" (") + OsVersionText() + QLatin1Char(')'));
    if (IsSupportedWindowsName(name))
        return name;
    MessageBox(QStringLiteral("This version of Windows \"") + name + QStringLiteral("\" is not supported. Please contact ") +
                   SupportContactAddress +
                   QStringLiteral(" for the latest version that supports your operating system."),
               QApplication::applicationName(), MB_OK);
    // Queued, so the request also holds when the check runs before the event loop has started; a
    // direct quit would be lost then. The function still returns to its caller first.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    return name;
}

namespace {
// A static inside a function is made at its first use, so a hook can be set from another file's
// start-up code whatever the order of initialisation.
std::function<QString()> &adoVersionHook()
{
    static std::function<QString()> h;
    return h;
}
} // namespace

void SetADOVersionHook(std::function<QString()> hook) { adoVersionHook() = std::move(hook); }

QString GetADOVersion()
{
    if (adoVersionHook())
        return adoVersionHook()();
    // Projects are SQLite databases; the engine stands where the database components stood.
    const char *v = sqlite3_libversion();
    return v ? QString::fromLatin1(v) : QStringLiteral("0");
}

int GetColorDepth()
{
    // Without a screen there is no primary one, and the depth is reported as 0.
    const QScreen *s = QGuiApplication::primaryScreen();
    return s ? s->depth() : 0;
}

// A missing file counts as read-only too, so false means that the file exists and could be opened
// for writing at that moment.
bool IsFileReadOnly(const QString &fileName)
{
    try {
        const QFileInfo fi(fileName);
        if (!fi.exists())
            return true;
        if (!fi.isWritable())
            return true;
        QFile f(fileName);
        // The attribute test can pass where a real open fails, so the file is opened as well.
        // ReadWrite does not truncate, and the existence test above keeps it from creating a file.
        if (!f.open(QIODevice::ReadWrite))
            return true;
        return false;
    } catch (const std::exception &e) {
        // Taken as read-only: the caller then writes nothing to it.
        LogErrorLine(QStringLiteral("IsFileReadOnly"), What(e));
        return true;
    }
}

// Both ends of each range are included: 57 passes, 58 to 64 do not, 65 and 220 pass.
bool IsEditingKey(int key) { return key == 8 || key == 46 || (key >= 48 && key <= 57) || (key >= 65 && key <= 220); }

QString GetFileDateTimeStr(const QString &fileName)
{
    const QFileInfo fi(fileName);
    if (fileName.isEmpty() || !fi.exists())
        return QString();
    // As the file system stores it, in UTC.
    const QDateTime utc = fi.lastModified().toUTC();
    // Rebuilding the value from its bare date and time drops the UTC mark, so a file changed at
    // 12:00 UTC is shown as 12:00 and not moved to local time.
    return QLocale().toString(QDateTime(utc.date(), utc.time()), QLocale::ShortFormat);
}

// An empty name or a missing file gives an invalid QDateTime, which callers can tell with isValid.
QDateTime GetFileModifiedTime(const QString &fileName)
{
    const QFileInfo fi(fileName);
    if (fileName.isEmpty() || !fi.exists())
        return QDateTime();
    return fi.lastModified().toUTC();
}

bool IsFixedOrNetworkDrive(const QString &path)
{
    if (path.isEmpty() || path.startsWith(QLatin1String("\\\\")))
        return false;
    // Drive letters do not exist here; a path names a place on a mounted file system.
    if (path.size() >= 2 && path[1] == QLatin1Char(':'))
        return false;
    QString probe = QFileInfo(path).absoluteFilePath();
    // Climbs to the nearest folder that exists, so a path still to be created can be judged. With
    // only /data present, /data/new/x is tried, then /data/new, then /data. The root is its own
    // parent; a probe that gets no further becomes empty, which ends the loop.
    while (!probe.isEmpty() && !QFileInfo::exists(probe))
        probe = QFileInfo(probe).absolutePath() == probe ? QString() : QFileInfo(probe).absolutePath();
    if (probe.isEmpty())
        return false;
    const QStorageInfo si(probe);
    if (!si.isValid() || !si.isReady())
        return false;
    const QString fs = QString::fromLatin1(si.fileSystemType()).toLower();
    // The file systems of optical discs.
    static const QStringList removable = {QStringLiteral("iso9660"), QStringLiteral("udf")};
    if (removable.contains(fs))
        return false;
    // Desktop systems mount removable media below these two folders, so a volume there does not
    // count as fixed.
    return !si.rootPath().startsWith(QLatin1String("/media/")) && !si.rootPath().startsWith(QLatin1String("/run/media/"));
}

// Numbers listed together share a folder. An unlisted number gives an empty string, which a caller
// has to test before it appends a file name, or the path would start at the root.
QString GetSpecialFolderPath(int folder)
{
    auto loc = [](QStandardPaths::StandardLocation l) { return QStandardPaths::writableLocation(l); };
    switch (folder) {
    case 0: case 16: return loc(QStandardPaths::DesktopLocation);
    case 5: case 46: return DocumentsFolder();
    case 13: return loc(QStandardPaths::MusicLocation);
    case 14: return loc(QStandardPaths::MoviesLocation);
    case 20: return loc(QStandardPaths::FontsLocation);
    case 26: case 28: return loc(QStandardPaths::GenericConfigLocation);
    case 32: return loc(QStandardPaths::CacheLocation);
    case 35: return QStringLiteral("/usr/share");
    case 36: case 37: return QStringLiteral("/usr/bin");
    case 38: return QStringLiteral("/usr/lib");
    case 39: return loc(QStandardPaths::PicturesLocation);
    case 40: return HomeFolder();
    default: return QString();
    }
}

namespace {
// Creates the missing folders first, then succeeds only if the open, the full write and the commit
// all do. A short write stops the chain, so commit is not reached.
bool writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    CheckedFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit();
}

QString xmlEscaped(const QString &s) { return s.toHtmlEscaped(); }
} // namespace

// The result tells only whether the application entry was written. A failed MIME file is logged
// and the work goes on, and an empty open command gives false even when the MIME file is in place.
bool RegisterFileType(const QString &typeName, const QString &extension, const QString &description,
                      const QString &iconFile, const QString &iconIndex, const QString &openCommand)
{
    (void)iconIndex;
    // The desktop's equivalents of the registry keys: a MIME type for the extension with its
    // description and icon, and an application entry for the open command.
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString mime = QStringLiteral("application/x-") + typeName.toLower();
    const QString id = QStringLiteral("quorvane-") + typeName.toLower();
    // The extension may come with or without its dot: "abc" and ".abc" both lead to the pattern
    // "*.abc".
    const QString ext = extension.startsWith(QLatin1Char('.')) ? extension : QLatin1Char('.') + extension;
    // The four values go into one arg call, which fills the markers in a single pass. With chained
    // calls, a "%2" inside the description would be taken for a marker.
    const QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                       "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                                       "  <mime-type type=\"%1\">\n    <comment>%2</comment>\n"
                                       "    <icon name=\"%3\"/>\n    <glob pattern=\"*%4\"/>\n  </mime-type>\n</mime-info>\n")
                            .arg(xmlEscaped(mime), xmlEscaped(description), xmlEscaped(iconFile), xmlEscaped(ext.toLower()));
    if (!writeFileAtomically(dataHome + QStringLiteral("/mime/packages/") + id + QStringLiteral(".xml"), xml.toUtf8()))
        LogMessage(QStringLiteral("RegisterFileType: cannot write the MIME type of ") + ext);
    bool written = false;
    if (!openCommand.isEmpty()) {
        QString exec = openCommand;
        // A registry command marks the file by %1, a desktop entry by %f.
        exec.replace(QLatin1String("%1"), QLatin1String("%f"));
        const QString entry = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\nIcon=%3\nMimeType=%4;\n"
                                             "NoDisplay=true\n")
                                  .arg(description, exec, iconFile, mime);
        written = writeFileAtomically(dataHome + QStringLiteral("/applications/") + id + QStringLiteral(".desktop"),
                                      entry.toUtf8());
    }
    // Both tools rebuild the caches through which the desktop finds the new entries. A tool that
    // is not installed is skipped, and whether it started does not change the result.
    for (const auto &[tool, folder] : {std::pair{QStringLiteral("update-mime-database"), QStringLiteral("/mime")},
                                       std::pair{QStringLiteral("update-desktop-database"), QStringLiteral("/applications")}}) {
        const QString exe = QStandardPaths::findExecutable(tool);
        if (!exe.isEmpty())
            StartDetached(exe, {dataHome + folder});
    }
    return written;
}

// Throws when a value cannot be written, so a caller needs a handler. A null form skips the
// rectangle and its state but still stores the main window's state.
void SaveWindowPlacement(QWidget *form, const QString &section, const QString &iniFile)
{
    auto state = [](const QWidget *w) -> QString {
        if (w->isMinimized())
            return QStringLiteral("Minimized");
        if (w->isMaximized())
            return QStringLiteral("Maximized");
        return QStringLiteral("Normal");
    };
    ProfileIni ini(iniFile, IniEncoding::Utf8);
    auto write = [&](const QString &key, const QString &value) {
        if (!ini.WriteString(section, key, value))
            throw Exception(QStringLiteral("Unable to write to %1").arg(iniFile));
    };
    if (form) {
        // The normal rectangle, also while maximised or minimised. Qt forgets it when it had
        // to enlarge the window to its smallest size (a screen smaller than that, such as a
        // window maximised on its first start there): then the window's own rectangle stands
        // in, so that a later start does not take the -1 of an empty one for a first start.
        QRect r = form->geometry();
        if (form->isWindow() && (form->isMaximized() || form->isMinimized()) && form->normalGeometry().isValid())
            r = form->normalGeometry();
        write(QStringLiteral("Left"), QString::number(r.left()));
        write(QStringLiteral("Top"), QString::number(r.top()));
        // Right and Bottom are stored one past the last pixel: left 100 and width 800 give 900,
        // where QRect::right() would give 899. A reader gets the width back as Right minus Left.
        write(QStringLiteral("Right"), QString::number(r.left() + r.width()));
        write(QStringLiteral("Bottom"), QString::number(r.top() + r.height()));
        write(QStringLiteral("Form State"), state(form));
    }
    if (QWidget *main = MainWindow())
        write(QStringLiteral("Application State"), state(main));
}

namespace {
HelpOpener &helpOpener()
{
    static HelpOpener h;
    return h;
}
} // namespace

void SetHelpOpener(HelpOpener opener) { helpOpener() = std::move(opener); }

// A registered opener decides alone. Otherwise xchm gets the file with the context number, and
// without xchm the file goes to its default program, which is not told the number. A start result
// of 0 counts as success.
bool DisplayHelpContext(const QString &helpFile, int helpContext)
{
    if (helpOpener())
        return helpOpener()(helpFile, helpContext);
    const QString viewer = QStandardPaths::findExecutable(QStringLiteral("xchm"));
    return !viewer.isEmpty() ? StartDetached(viewer, {QStringLiteral("-c"), QString::number(helpContext), FileArgument(helpFile)}) == 0
                             : qv::ShellOpen(helpFile);
}

// Tells a missing file from a missing viewer: each has its own message and log line, and true
// means that a viewer was started or the opener accepted the file.
bool ShowHelpFile(const QString &helpFile, int helpContext, const QString &missingText, const QString &noViewerText,
                  const QString &caption)
{
    if (!QFileInfo::exists(helpFile)) {
        LogMessage(QStringLiteral("Help: the help file is missing: ") + helpFile);
        MessageBox(missingText, caption, MB_OK | MB_ICONWARNING);
        return false;
    }
    if (!DisplayHelpContext(helpFile, helpContext)) {
        LogMessage(QStringLiteral("Help: no viewer could open ") + helpFile);
        MessageBox(noViewerText, caption, MB_OK | MB_ICONWARNING);
        return false;
    }
    return true;
}

bool DisplayFTH(const QString &topic, int helpContext)
{
    try {
        const QString file = kxIni ? kxIni->IniFile : QString();
        // A non-zero mark means this topic's help was already offered. That counts as success, so
        // true does not mean that a viewer was opened now.
        if (ReadIniInteger(file, QStringLiteral("FirstTimeHelp"), topic, 0) != 0)
            return true;
        // Marked first, so that a viewer that cannot start does not nag every time.
        WriteIniInteger(file, QStringLiteral("FirstTimeHelp"), topic, 1);
        const QString help = ProgramFolder() + QStringLiteral("/Quorvane.chm");
        const bool started = DisplayHelpContext(help, helpContext);
        if (!started)
            LogErrorLine(QStringLiteral("DisplayFTH"), QStringLiteral("the help viewer could not be started for ") + help);
        return started;
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("DisplayFTH"), QString::fromUtf8(e.what()));
        WriteLogLine(QStringLiteral("* DisplayFTH Exception: ") + QString::fromUtf8(e.what()), 3);
        return false;
    }
}

void TrimWorkingSet()
{
    try {
        SiMain().LogInt(QStringLiteral("Win32Platform"), 2);
        // Hands free heap pages back to the system; memory still in use is not touched.
        malloc_trim(0);
    } catch (const std::exception &e) {
        // Only memory given back.
        LogErrorLine(QStringLiteral("TrimWorkingSet"), What(e));
    }
}

void ForceMemoryFreedom()
{
    try {
        malloc_trim(0);
    } catch (const std::exception &e) {
        LogMessageB(QStringLiteral(" EXCEPTION: ForceMemoryFreedom: ") + QString::fromUtf8(e.what()));
    }
}

void LogMemoryUsed() {}

} // namespace qv
