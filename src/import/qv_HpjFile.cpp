/*
 * Reads a WinHelp project in one pass: the constructor decodes it, keeps its lines and writes the
 * decoded text to a temporary .ini. ReadString queries that copy for as long as the object lives,
 * and the destructor deletes it.
 */
#include "import/qv_HpjFile.h"

#include "common/mz_IniFuncs.h"
#include "common/qv_CodePages.h"
#include "platform/system/CodePages.h"
#include "platform/system/ProfileIni.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryFile>

namespace qv {

THpjFile::THpjFile(const QString &path, int codePage) : m_path(path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    // Set once the source opens, so it stays true even when the temporary copy cannot be made.
    m_exists = true;
    const QString text = CodePageToWide(f.readAll(), codePage > 0 ? codePage : AnsiCodePage());
    m_lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    // A final line end leaves an empty last piece: "a\r\n" splits into "a" and "".
    if (!m_lines.isEmpty() && m_lines.last().isEmpty())
        m_lines.removeLast();
    QTemporaryFile copy(QDir::tempPath() + QStringLiteral("/qv_hpj_XXXXXX.ini"));
    // The copy has to outlive this local object; the destructor removes it.
    copy.setAutoRemove(false);
    if (copy.open()) {
        copy.write(text.toUtf8());
        m_copy = copy.fileName();
    }
}

THpjFile::~THpjFile()
{
    if (!m_copy.isEmpty()) {
        QFile::remove(m_copy);
        FlushProfileCache();
    }
}

QString THpjFile::ReadString(const QString &section, const QString &key) const
{
    if (m_copy.isEmpty())
        return QString();
    return ReadIniString(m_copy, section, key, QString());
}

QStringList LinesAfterSection(const QStringList &lines, const QString &header)
{
    const QString wanted = header.toUpper();
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines.at(i).toUpper() == wanted)
            return lines.mid(i + 1);
    return {};
}

} // namespace qv
