#pragma once
// A WinHelp project file (.hpj) as the importers read it: an INI-like text in the ANSI code
// page. The options are read through the program's profile functions from a UTF-8 copy of
// the decoded text, so that keys, comments and quotes follow the same rules as every other
// INI file; the lines are there for the section readers.

#include <QString>
#include <QStringList>

namespace qv {

class THpjFile {
public:
    // codePage 0: the setting AnsiCodePage.
    explicit THpjFile(const QString &path, int codePage = 0);
    ~THpjFile();
    THpjFile(const THpjFile &) = delete;
    THpjFile &operator=(const THpjFile &) = delete;

    bool Exists() const { return m_exists; }
    const QString &Path() const { return m_path; }
    // [OPTIONS] and other sections: empty when the key is missing.
    QString ReadString(const QString &section, const QString &key) const;
    QString Option(const QString &key) const { return ReadString(QStringLiteral("OPTIONS"), key); }
    // Every line of the file, without line ends.
    const QStringList &Lines() const { return m_lines; }

private:
    QString m_path;
    QString m_copy; // the UTF-8 copy the profile functions read
    QStringList m_lines;
    bool m_exists = false;
};

// The lines after the first line whose upper-cased text is exactly the header ("[WINDOWS]");
// nothing when no line is. The header itself is not part of the result.
QStringList LinesAfterSection(const QStringList &lines, const QString &header);

} // namespace qv
