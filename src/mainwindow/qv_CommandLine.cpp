/*
 * Turns the program's arguments into a TCommandLine and checks whether an unattended run has
 * something to compile. Parse decides the mode from the first argument and reads switches for a
 * project only. CheckUnattendedTargets takes that result and, for an ini file, loads it to look at
 * its targets. Both kinds of target are measured against the one list in CompileTargetNames.
 */
#include "mainwindow/qv_CommandLine.h"
#include "mainwindow/qv_CompileIni.h"

#include <QDir>
#include <QFileInfo>

namespace qv {

const QStringList &CompileTargetNames()
{
    static const QStringList names = {QStringLiteral("winhelp"), QStringLiteral("htmlhelp"),
                                      QStringLiteral("wxwidgets"), QStringLiteral("website"),
                                      QStringLiteral("rtf"),       QStringLiteral("pdf"),
                                      QStringLiteral("pocketpc")};
    return names;
}

// The list is in lower case, so the name is trimmed and lowered first: " PDF " is accepted.
bool IsCompileTarget(const QString &name) { return CompileTargetNames().contains(name.trimmed().toLower()); }

QString CheckUnattendedTargets(const TCommandLine &c)
{
    const QString known = CompileTargetNames().join(QStringLiteral(", "));
    if (c.Mode == TCommandLineMode::Project && c.ValueIsTarget) {
        const QString target = c.Value.trimmed();
        if (target.isEmpty())
            return QStringLiteral("The command line's -compile= names no target. Give one of: ") + known + QLatin1Char('.');
        if (!IsCompileTarget(target))
            return QStringLiteral("The command line's -compile= names \"") + target +
                   QStringLiteral("\", which is not a target. Give one of: ") + known + QLatin1Char('.');
        return {};
    }
    if (c.Mode != TCommandLineMode::IniFile || !QFileInfo(c.File).isFile())
        return {};
    TCompileIni ini;
    if (!ini.Load(c.File))
        return QStringLiteral("The ini file [") + c.File + QStringLiteral("] could not be read.");
    const QString head = QStringLiteral("The ini file [") + c.File + QStringLiteral("] ");
    if (ini.FormatToCompileTo.isEmpty())
        return head + QStringLiteral("names no target: FormatToCompileTo of section [Compile Options] is missing or "
                                     "empty. Give one of: ") + known + QLatin1Char('.');
    // One known name is enough: a list of pdf and an unknown name passes here.
    for (const QString &t : ini.Targets)
        if (IsCompileTarget(t))
            return {};
    return head + QStringLiteral("names no known target (") + ini.Targets.join(QStringLiteral(", ")) +
           QStringLiteral("). Give one of: ") + known + QLatin1Char('.');
}

QString IniProjectFile(const QString &iniFile, const QString &projectFileName)
{
    const QString name = projectFileName.trimmed();
    if (name.isEmpty())
        return {};
    if (QFileInfo(name).isAbsolute())
        return name;
    // The result is cleaned of dot steps: "../help/a.mdb" named in "C:/jobs/run.ini" gives
    // "C:/help/a.mdb".
    return QDir::cleanPath(QFileInfo(iniFile).absoluteDir().filePath(name));
}

// The list must not include the program's own name, as its first item is taken as the file.
TCommandLine TCommandLine::Parse(const QStringList &arguments)
{
    TCommandLine c;
    c.ArgumentCount = int(arguments.size());
    if (c.ArgumentCount > 1) {
        bool switchSeen = false;
        for (const QString &a : arguments) {
            const QString l = a.toLower();
            // Matching by part means that "-opentopic=" and the other open switches count as
            // "-open" too.
            if (l.contains(u"-stayopen") || l.contains(u"-open"))
                switchSeen = true;
        }
        c.KeepOutOfSight = !switchSeen;
    }
    if (arguments.isEmpty())
        return c;

    const QString first = arguments.first();
    const QString firstLower = first.toLower();
    if (firstLower.right(3) == u"ini") {
        c.Mode = TCommandLineMode::IniFile;
        c.File = first;
        return c;
    }
    if (!firstLower.contains(u".mdb"))
        return c;
    c.Mode = TCommandLineMode::Project;
    c.File = first;

    struct Switch {
        const char16_t *text;
        bool keepCase;
        int kind; // 0 compile, 1 topic, 2 popup
        bool translated;
    };
    static const Switch switches[] = {
        {u"-compile=", false, 0, false},   {u"-opentopic=", false, 1, false}, {u"-opentrtopic=", true, 1, true},
        {u"-openpopup=", false, 2, false}, {u"-opentrpopup=", true, 2, true},
    };
    for (int i = 1; i < c.ArgumentCount; ++i) {
        const QString &arg = arguments[i];
        const QString lower = arg.toLower();
        if (lower.contains(u"-stayopen"))
            c.StayOpen = true;
        for (const Switch &s : switches) {
            // The switch text's length is cut from the front: "-compile=PDF" loses 9 characters
            // and gives "pdf", while "-opentrtopic=Home" keeps its case and gives "Home".
            const QString text = QString::fromUtf16(s.text);
            if (!lower.contains(text))
                continue;
            // The value follows the switch text, which is expected at the start.
            c.Value = s.keepCase ? arg.mid(text.size()) : lower.mid(text.size());
            // All four flags are set anew, so that they describe the switch whose value now fills
            // the slot. StayOpen is not reset by a later "-compile=".
            c.ValueIsTarget = s.kind == 0;
            c.OpenTopic = s.kind == 1;
            c.OpenPopup = s.kind == 2;
            c.OpenTranslated = s.translated;
            if (s.kind != 0)
                c.StayOpen = true;
            break;
        }
    }
    return c;
}

} // namespace qv
