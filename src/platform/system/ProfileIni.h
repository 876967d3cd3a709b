#pragma once
// INI files with the semantics of the Windows profile functions, which the program
// settings file relies on: section and key names compared without regard to case,
// values trimmed of blanks and of one pair of enclosing quotes, the caller's buffer size
// cutting long values, the file and section created on first write.
//
// Two flavours, kept apart: the program settings file is a code-page INI (UTF-8, the
// system code page on Linux); the project settings file is UTF-16LE with a byte-order mark.
// Reading recognises a byte-order mark whatever the flavour; writing keeps an existing
// file's encoding and gives a new file the flavour's encoding.

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace qv {

enum class IniEncoding { Utf8, Utf16LE };

class ProfileIni {
public:
    ProfileIni(QString path, IniEncoding encoding);

    const QString &Path() const { return m_path; }

    // bufferSize counts the terminating zero as Windows does: at most bufferSize-1
    // characters come back. bufferSize <= 0 means no limit.
    QString ReadString(const QString &section, const QString &key, const QString &def, int bufferSize = 0) const;
    // Parses the value as Windows does: blanks, an optional sign, "0x"/"0o"/"0b" prefixes,
    // digits up to the first non-digit; a missing or empty value gives def.
    int ReadInt(const QString &section, const QString &key, int def) const;
    // The "key=value" lines of a section (comments left out); empty when missing.
    QStringList ReadSection(const QString &section) const;
    // Every key of a section with the value ReadString gives it (a key written twice has
    // its first value each time), in one pass over the file.
    QList<std::pair<QString, QString>> ReadSectionValues(const QString &section, int bufferSize = 0) const;
    QStringList SectionNames() const;
    bool SectionExists(const QString &section) const;
    bool KeyExists(const QString &section, const QString &key) const;

    // Writes key=value, creating file and section as needed. A null value deletes the key.
    // Returns false (and logs) when the file cannot be written.
    bool WriteString(const QString &section, const QString &key, const std::optional<QString> &value);
    bool DeleteKey(const QString &section, const QString &key) { return WriteString(section, key, std::nullopt); }
    bool DeleteSection(const QString &section);
    // Replaces a section's lines with "key=value" lines.
    bool WriteSection(const QString &section, const QStringList &lines);

private:
    QString m_path;
    IniEncoding m_encoding;
};

// The Windows-style functions for the program settings file (UTF-8 flavour).
QString GetPrivateProfileString(const QString &section, const QString &key, const QString &def, int bufferSize,
                                const QString &file);
int GetPrivateProfileInt(const QString &section, const QString &key, int def, const QString &file);
QStringList GetPrivateProfileSection(const QString &section, const QString &file);
QStringList GetPrivateProfileSectionNames(const QString &file);
// A null key deletes the section; a null value deletes the key.
bool WritePrivateProfileString(const QString &section, const std::optional<QString> &key,
                               const std::optional<QString> &value, const QString &file);

// Drops every cached INI file (tests that write files behind the cache's back).
void FlushProfileCache();

} // namespace qv
