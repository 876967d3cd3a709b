// Shared use by up to ten authors: slotValues in the project settings file and topic locks in
// the ".TopicLocks" file beside the project. Both files are changed read-modify-write under
// a lock file, so that two authors never lose each other's entries. Every running instance
// has a slot of its own ("user@host#pid"): an unattended compile that ends must not make the
// project look unused while the author's window still has it open.
#include "data/qv_dm.h"

#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "data/qv_DataHost.h"
#include "platform/forms/Dialogs.h"
#include "platform/system/SystemInfo.h"
#include "platform/system/Exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>

namespace qv {

namespace {

constexpr int kSlots = 10;
const QString kSection = QStringLiteral("Multi-Users");

QString SlotKey(int i) { return QStringLiteral("User%1").arg(i, 2, 10, QLatin1Char('0')); }

QString ProjectFullText()
{
    return LoadStrWDef(QStringLiteral("IDS_MULTI_USER_PROJECT_FULL"),
                       QStringLiteral("This Project is already being used by ten other authors, the most it can be shared by. "
                                      "You can read it, but you cannot change it until one of them closes it."));
}

// The entry of a lock list whose name (the text before the first "=") is `name`.
int IndexOfName(const QStringList &lines, const QString &name)
{
    for (int i = 0; i < lines.size(); ++i) {
        const qsizetype eq = lines.at(i).indexOf(u'=');
        if (eq >= 0 && lines.at(i).left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Whether a process of this machine runs under `pid` as this program: a process that ended,
// or whose number now belongs to another program, holds nothing. A process of another user,
// whose program cannot be read, counts as running.
bool ProcessRuns(qint64 pid)
{
    if (pid <= 0)
        return false;
    if (::kill(pid_t(pid), 0) != 0 && errno != EPERM)
        return false;
    const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    return exe.isEmpty() || self.isEmpty() || QFileInfo(exe).fileName() == QFileInfo(self).fileName();
}

QString AuthorOf(const QString &holder)
{
    const qsizetype hash = holder.lastIndexOf(u'#');
    return hash < 0 ? holder : holder.left(hash);
}

QString HostOf(const QString &author)
{
    const qsizetype at = author.lastIndexOf(u'@');
    return at < 0 ? QString() : author.mid(at + 1);
}

} // namespace

bool Tdm::HolderIsGone(const QString &holder, const QString &self)
{
    if (holder.isEmpty())
        return true;
    const QString author = AuthorOf(holder);
    const QString selfAuthor = AuthorOf(self);
    const qsizetype hash = holder.lastIndexOf(u'#');
    if (hash < 0)
        return author == selfAuthor; // left by this author's run of an earlier version
    // A process number is only known on its own machine.
    if (HostOf(author).compare(HostOf(selfAuthor), Qt::CaseInsensitive) != 0)
        return false;
    bool ok = false;
    const qint64 pid = holder.mid(hash + 1).toLongLong(&ok);
    return ok && !ProcessRuns(pid);
}

QString Tdm::InstanceIdentity() const
{
    return AuthorIdentity + u'#' + QString::number(InstanceProcessId);
}

namespace {

QStringList ReadLockLines(const QString &file)
{
    QStringList out;
    QFile f(file);
    if (!f.exists())
        return out;
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot read %1: %2").arg(file, f.errorString()));
    for (const QString &line : QString::fromUtf8(f.readAll()).split(QRegularExpression(QStringLiteral("\r\n|\n|\r"))))
        if (!line.trimmed().isEmpty())
            out << line;
    return out;
}

QByteArray RenderLockLines(const QStringList &lines)
{
    QByteArray out;
    for (const QString &l : lines)
        out += l.toUtf8() + "\r\n";
    return out + "\r\n";
}

} // namespace

bool Tdm::MultiUserLogon()
{
    try {
        if (!m_host.timMultiUserEnabled)
            m_host.timMultiUserEnabled = true;
        const QString self = InstanceIdentity();
        int count = 0;
        bool have = false;
        const bool ok = m_settings.Update(kSection, [&](TProjectSettingsFile::Section &values) {
            QStringList slotValues(kSlots);
            for (int i = 0; i < kSlots; ++i)
                for (const auto &[k, v] : values)
                    if (k.compare(SlotKey(i + 1), Qt::CaseInsensitive) == 0)
                        slotValues[i] = v;
            bool changed = false;
            // Slots of instances that no longer run are taken back, whoever left them.
            for (QString &v : slotValues)
                if (!v.isEmpty() && v != self && HolderIsGone(v, self)) {
                    SiMain().LogMessage(QStringLiteral("Shared use: the slot of %1, which no longer runs, is free again").arg(v));
                    v.clear();
                    changed = true;
                }
            int mine = int(slotValues.indexOf(self));
            for (int i = 0; i < kSlots && mine < 0; ++i)
                if (slotValues.at(i).isEmpty()) {
                    slotValues[i] = self;
                    mine = i;
                    changed = true;
                }
            have = mine >= 0;
            for (const QString &v : slotValues)
                count += v.isEmpty() ? 0 : 1;
            if (!changed)
                return false;
            for (int i = 0; i < kSlots; ++i) {
                bool found = false;
                for (auto &[k, v] : values)
                    if (k.compare(SlotKey(i + 1), Qt::CaseInsensitive) == 0) {
                        v = slotValues.at(i);
                        found = true;
                    }
                if (!found)
                    values.emplace_back(SlotKey(i + 1), slotValues.at(i));
            }
            return true;
        });
        if (!ok)
            throw Exception(QStringLiteral("The project settings file could not be updated: ") + m_settings.FileName());
        const bool wasFull = !m_haveSlot;
        m_haveSlot = have;
        if (!have) {
            m_host.statusSharedImage = kSlots - 1;
            m_host.statusSharedCaption = ProjectFullText();
            if (!wasFull)
                WideMessageBox(QStringLiteral("IDS_WARNING"), ProjectFullText(), QString(), MB_OK | MB_ICONWARNING);
        } else {
            m_host.statusSharedImage = count - 1;
            m_host.statusSharedCaption = count == 1 ? LoadStrW(QStringLiteral("IDS_STATUS_SHARED_SOLO"))
                                                    : LoadStrWV(QStringLiteral("IDS_STATUS_SHARED_BY"), QString::number(count - 1));
        }
        m_host.statusSharedVisible = true;
        m_host.SharedStatusChanged();
        return true;
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("MultiUserLogon exception: ") + What(e));
        return false;
    }
}

void Tdm::MultiUserLogout()
{
    try {
        m_settings.Update(kSection, [&](TProjectSettingsFile::Section &values) {
            bool changed = false;
            const QString self = InstanceIdentity();
            for (auto &[k, v] : values)
                if (k.startsWith(u"User", Qt::CaseInsensitive) && v == self) {
                    v.clear();
                    changed = true;
                }
            return changed;
        });
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("MultiUserLogout exception: ") + What(e));
    }
}

void Tdm::StopSharedUse()
{
    m_host.timMultiUserEnabled = false;
    m_host.statusSharedVisible = false;
    m_haveSlot = true;
    m_host.SharedStatusChanged();
}

bool Tdm::AnotherAuthorHasProjectOpen() const
{
    return AnotherAuthorHasProjectOpen(m_settings.FileName(), InstanceIdentity());
}

bool Tdm::AnotherAuthorHasProjectOpen(const QString &settingsFile, const QString &instance)
{
    if (settingsFile.isEmpty())
        return false;
    const TProjectSettingsFile file(settingsFile);
    for (int i = 0; i < kSlots; ++i) {
        const QString holder = file.ReadString(kSection, SlotKey(i + 1), QString());
        if (!holder.isEmpty() && holder != instance && !HolderIsGone(holder, instance))
            return true;
    }
    return false;
}

void Tdm::LoadTopicLockFile()
{
    try {
        TopicLocks = ReadLockLines(TopicLockFile);
    } catch (const std::exception &e) {
        TopicLocks.clear();
        SiMain().LogError(QStringLiteral("LoadTopicLockFile exception: ") + What(e));
    }
}

bool Tdm::SaveTopicLockFile()
{
    QString err;
    if (!WriteFileAtomically(TopicLockFile, RenderLockLines(TopicLocks), &err)) {
        SiMain().LogError(QStringLiteral("SaveTopicLockFile exception: ") + err);
        return false;
    }
    return true;
}

bool Tdm::MultiUserCanWeEditThisPage(bool isTopic)
{
    try {
        m_host.statusEditConflictVisible = false;
        // Popups are never locked; an author without a slot changes no page at all.
        if (!m_haveSlot) {
            // The shared-state item beside it says why at length.
            m_host.statusEditConflictCaption =
                LoadStrWDef(QStringLiteral("IDS_MULTI_USER_READ_ONLY"), QStringLiteral("Read only: ten other authors are using this project"));
            m_host.statusEditConflictVisible = true;
            m_host.SharedStatusChanged();
            return false;
        }
        if (!isTopic) {
            m_host.SharedStatusChanged();
            return true;
        }
        bool result = false;
        const QString id = QString::number(m_host.I_V5_CURRENTLY_LOADED_TOPIC_ID);
        const bool done = WithFileLock(TopicLockFile, [&] {
            LoadTopicLockFile();
            const int i = IndexOfName(TopicLocks, id);
            const QString value = i >= 0 ? TopicLocks.at(i).mid(TopicLocks.at(i).indexOf(u'=') + 1) : QString();
            const qsizetype colon = value.indexOf(u':');
            const QString owner = colon >= 0 ? value.left(colon) : QString();
            const QString user = colon >= 0 ? value.mid(colon + 1) : QString();
            if (!value.isEmpty() && owner == InstanceIdentity()) {
                m_heldTopics.insert(m_host.I_V5_CURRENTLY_LOADED_TOPIC_ID);
                result = true;
                return true;
            }
            // The lock of an instance that no longer runs is taken over.
            if (!value.isEmpty() && !(!owner.isEmpty() && HolderIsGone(owner, InstanceIdentity()))) {
                m_host.statusEditConflictCaption = LoadStrW(QStringLiteral("IDS_MULTI_USER_TOPIC_LOCKED")) + u' ' + user;
                m_host.statusEditConflictVisible = true;
                result = false;
                return true;
            }
            const QStringList inFile = TopicLocks;
            if (i >= 0)
                TopicLocks.removeAt(i);
            TopicLocks << id + u'=' + InstanceIdentity() + u':' + UserName();
            // A lock that is not in the file protects nothing: another author would be
            // granted the same page.
            if (!SaveTopicLockFile()) {
                TopicLocks = inFile;
                ShowLockNotWritten();
                result = false;
                return true;
            }
            m_heldTopics.insert(m_host.I_V5_CURRENTLY_LOADED_TOPIC_ID);
            result = true;
            return true;
        });
        if (!done) {
            ShowLockNotWritten();
            throw Exception(QStringLiteral("The lock file could not be locked: ") + TopicLockFile);
        }
        m_host.SharedStatusChanged();
        return result;
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("MultiUserCanWeEditThisPage exception: ") + What(e));
        m_host.SharedStatusChanged();
        return false;
    }
}

void Tdm::ShowLockNotWritten()
{
    m_host.statusEditConflictCaption =
        LoadStrWExV(QStringLiteral("IDS_MULTI_USER_LOCK_NOT_WRITTEN"), QDir::toNativeSeparators(TopicLockFile),
                    QStringLiteral("This page is read-only: it could not be locked for you, because the lock file %s "
                                   "could not be written. Check that the project folder can be written to, then "
                                   "select the page again."));
    m_host.statusEditConflictVisible = true;
}

bool Tdm::MultiUserClearModifyRequest(bool isTopic)
{
    try {
        const bool wasShown = m_host.statusEditConflictVisible;
        m_host.statusEditConflictVisible = false;
        if (wasShown)
            m_host.SharedStatusChanged();
        // Without this instance's lock on the page there is none to clear: the lock file's
        // round (a lock, a read and a disk wait) twice a page was most of an import's time.
        if (!isTopic || !m_heldTopics.contains(m_host.I_V5_CURRENTLY_LOADED_TOPIC_ID))
            return true;
        const QString id = QString::number(m_host.I_V5_CURRENTLY_LOADED_TOPIC_ID);
        const bool released = WithFileLock(TopicLockFile, [&] {
            LoadTopicLockFile();
            const int i = IndexOfName(TopicLocks, id);
            if (i < 0)
                return true;
            const QString value = TopicLocks.at(i).mid(TopicLocks.at(i).indexOf(u'=') + 1);
            const qsizetype colon = value.indexOf(u':');
            if ((colon >= 0 ? value.left(colon) : value) != InstanceIdentity())
                return true;
            TopicLocks.removeAt(i);
            return SaveTopicLockFile();
        });
        if (released)
            m_heldTopics.remove(m_host.I_V5_CURRENTLY_LOADED_TOPIC_ID);
        // The entry stays this instance's: its page stays editable for it, and closing the
        // project tries again.
        if (!released)
            SiMain().LogError(QStringLiteral("MultiUserClearModifyRequest: the lock of topic %1 could not be removed from %2")
                                  .arg(id, TopicLockFile));
        return released;
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("MultiUserClearModifyRequest exception: ") + What(e));
        return false;
    }
}

bool Tdm::MultiUserClearAllModifyRequestsOnClosingProject()
{
    try {
        m_host.statusEditConflictVisible = false;
        m_host.SharedStatusChanged();
        if (TopicLockFile.isEmpty())
            return true;
        const bool released = WithFileLock(TopicLockFile, [&] {
            LoadTopicLockFile();
            bool changed = false;
            for (QString &line : TopicLocks) {
                const qsizetype eq = line.indexOf(u'=');
                const qsizetype colon = eq >= 0 ? line.indexOf(u':', eq + 1) : -1;
                if (colon > eq && line.mid(eq + 1, colon - eq - 1) == InstanceIdentity()) {
                    line.clear();
                    changed = true;
                }
            }
            return !changed || SaveTopicLockFile();
        });
        if (released)
            m_heldTopics.clear();
        // Left behind, the entries are taken back by the next author who selects their
        // pages, once this process has ended.
        if (!released)
            SiMain().LogError(QStringLiteral("MultiUserClearAllModifyRequestsOnClosingProject: the locks of this "
                                             "instance could not be removed from ") + TopicLockFile);
        return released;
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("MultiUserClearAllModifyRequestsOnClosingProject exception: ") + What(e));
        return false;
    }
}

} // namespace qv
