#pragma once
// The project's own settings file ("<project>.HelpSettings" beside the project), read and
// written through common's Unicode INI file (TIniFileW). What this wrapper adds is shared
// use: every change reads, edits and rewrites the file under a lock file beside it, so that
// two authors sharing the project do not lose each other's entries, and a file that another
// program left 8-bit is turned into UTF-16LE before the first change.

#include <QString>
#include <functional>
#include <utility>
#include <vector>

namespace qv {

class TProjectSettingsFile {
public:
    explicit TProjectSettingsFile(QString fileName = {}) : m_file(std::move(fileName)) {}
    void SetFileName(const QString &f) { m_file = f; }
    const QString &FileName() const { return m_file; }

    QString ReadString(const QString &section, const QString &key, const QString &def) const;
    int ReadInteger(const QString &section, const QString &key, int def) const;
    // False when the file could not be written (the reason is logged) or the value holds a
    // line break, which would split the entry.
    bool WriteString(const QString &section, const QString &key, const QString &value);
    bool WriteInteger(const QString &section, const QString &key, int value);

    // Runs `change` on the values of one section (read under the lock) and writes back what
    // it changed when it returns true. Keys keep their order; new keys are appended.
    using Section = std::vector<std::pair<QString, QString>>;
    bool Update(const QString &section, const std::function<bool(Section &)> &change);

private:
    QString m_file;
};

// Runs `work` while holding the lock file `<file>.lock`; false (logged) when the lock could
// not be taken within a few seconds. A lock left by a process that died is taken over.
bool WithFileLock(const QString &file, const std::function<bool()> &work);

// Writes bytes through a temporary file in the same folder, renamed into place.
bool WriteFileAtomically(const QString &file, const QByteArray &bytes, QString *error = nullptr);

} // namespace qv
