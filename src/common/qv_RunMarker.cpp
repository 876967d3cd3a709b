/*
 * Keeps a small file on disk for as long as a TRunMarker object lives, so that a run cut short can
 * be named later. The constructor writes five lines and the destructor removes the file;
 * TakeUnfinished reads the lines back by position, so their order must stay the same on both
 * sides. It takes its wording from LoadStrW, so the interface language has to be loaded first.
 */
#include "common/qv_RunMarker.h"

#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "platform/system/CheckedFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace qv {

namespace {

constexpr auto kMarkerPrefix = ".QuorvaneRun-";

// Together with the pid this keeps the names apart when one process holds several markers at once.
std::atomic<int> &MarkerSequence()
{
    static std::atomic<int> n{0};
    return n;
}

// The marker's lines: pid, program, start, text key, subject (one value per line).
QByteArray MarkerBytes(const QString &textKey, const QString &subject)
{
    // The subject is the last line and only lines[4] is read back, so a line break in it would cut
    // it short.
    QString flat = subject;
    flat.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    return QStringList{QString::number(::getpid()), QCoreApplication::applicationFilePath(),
                       QDateTime::currentDateTime().toString(Qt::ISODate), textKey, flat}
               .join(QLatin1Char('\n'))
               .toUtf8();
}

// A process of that number still running this program: its run goes on (another instance).
bool StillRunning(qint64 pid, const QString &program)
{
    // Text that is no number arrives here as 0, and kill() takes 0 and negative numbers as process
    // groups.
    if (pid <= 0)
        return false;
    // Signal 0 only tests for existence. Any error but ESRCH, such as EPERM for another user's
    // process, still means that the process exists.
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
        return false;
    // The number may have been given to another program since.
    const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    return exe.isEmpty() || exe == program;
}

} // namespace

QString TRunMarker::Folder()
{
    QString folder = ProjectsFolder;
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return QDir(folder).absolutePath();
}

TRunMarker::TRunMarker(const QString &textKey, const QString &subject)
{
    // The first marker of process 4321 is ".QuorvaneRun-4321-1.txt"; the leading dot hides it,
    // hence QDir::Hidden in TakeUnfinished.
    const QString name = QStringLiteral("%1%2-%3.txt").arg(QLatin1String(kMarkerPrefix)).arg(::getpid()).arg(++MarkerSequence());
    m_file = QDir(Folder()).filePath(name);
    QString error;
    // A marker that cannot be written costs only the note at the next start; the run goes on.
    if (!WriteFileBytes(m_file, MarkerBytes(textKey, subject), &error, FileSync::Kept)) {
        LogMessage(QStringLiteral("TRunMarker: ") + error);
        // An empty name tells the destructor that there is nothing to remove.
        m_file.clear();
    }
}

TRunMarker::~TRunMarker()
{
    if (!m_file.isEmpty() && !QFile::remove(m_file) && QFileInfo::exists(m_file))
        LogMessage(QStringLiteral("TRunMarker: could not remove ") + m_file);
}

QStringList TRunMarker::TakeUnfinished()
{
    QStringList texts;
    const QDir dir(Folder());
    const QStringList names = dir.entryList({QLatin1String(kMarkerPrefix) + QLatin1Char('*')}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &name : names) {
        const QString file = dir.filePath(name);
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        f.close();
        // The size test must come first, as the lines are then read by index. A marker skipped
        // here stays on disk.
        if (lines.size() < 5 || StillRunning(lines[0].toLongLong(), lines[1]))
            continue;
        const QDateTime started = QDateTime::fromString(lines[2], Qt::ISODate);
        QString text = FillPlaceholders(LoadStrW(lines[3]), lines[4]);
        if (started.isValid())
            text += QStringLiteral("\n\n") + FillPlaceholders(LoadStrW(QStringLiteral("IDS_RUN_STARTED_AT")),
                                                              QLocale().toString(started, QLocale::ShortFormat));
        texts << text;
        LogMessage(QStringLiteral("Unfinished run found: ") + lines[3] + QStringLiteral(" ") + lines[4] +
                   QStringLiteral(" (started ") + lines[2] + QStringLiteral(")"));
        // A marker that cannot be removed is named again at the next start.
        if (!QFile::remove(file))
            LogMessage(QStringLiteral("TRunMarker: could not remove ") + file);
    }
    return texts;
}

} // namespace qv
