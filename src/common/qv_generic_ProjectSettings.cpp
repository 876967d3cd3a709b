// The project's own settings file beside its database, kept as UTF-16 text.

#include "common/IniFilesW.h"
#include "common/qv_Log.h"
#include "common/qv_generic.h"

#include "platform/forms/Dialogs.h"
#include "platform/system/CodePages.h"
#include "platform/system/Exception.h"
#include "platform/system/Paths.h"
#include "platform/system/ProfileIni.h"

#include <QFile>
#include <QFileInfo>
#include "platform/system/CheckedFile.h"
#include <QStringDecoder>
#include <cstdio>

namespace qv {

namespace {
std::function<QString()> &projectNameSource()
{
    static std::function<QString()> f;
    return f;
}

QString currentSettingsFile() { return ProjectSettingsFileName(CurrentProjectName()); }

// Text of a file by its byte-order mark; without one the system code page (UTF-8), and
// bytes that are no UTF-8 as the Windows ANSI code page that older files were written in.
QString decodeText(const QByteArray &raw)
{
    auto decode = [&](QStringConverter::Encoding e, int skip) {
        QStringDecoder d(e);
        return QString(d.decode(QByteArrayView(raw).sliced(skip)));
    };
    if (raw.startsWith(QByteArray("\xFF\xFE\x00\x00", 4)))
        return decode(QStringConverter::Utf32LE, 4);
    if (raw.startsWith(QByteArray("\x00\x00\xFE\xFF", 4)))
        return decode(QStringConverter::Utf32BE, 4);
    if (raw.startsWith("\xFF\xFE"))
        return decode(QStringConverter::Utf16LE, 2);
    if (raw.startsWith("\xFE\xFF"))
        return decode(QStringConverter::Utf16BE, 2);
    if (raw.startsWith("\xEF\xBB\xBF"))
        return decode(QStringConverter::Utf8, 3);
    QStringDecoder utf8(QStringConverter::Utf8);
    const QString s = utf8.decode(raw);
    if (!utf8.hasError())
        return s;
    return CodePageToWide(raw, 1252);
}
} // namespace

void SetProjectNameSource(std::function<QString()> source) { projectNameSource() = std::move(source); }

QString CurrentProjectName() { return projectNameSource() ? projectNameSource()() : QString(); }

QString ProjectSettingsFileName(const QString &projectName)
{
    const QString folder = kxIni ? kxIni->CurrentProjectDataPath : QString();
    // The name comes from the project's data: it must not lead out of the project's folder.
    if (const auto path = SafeJoin(folder, FileStemOfName(projectName) + QStringLiteral(".HelpSettings")))
        return *path;
    LogMessage(QStringLiteral("The project name \"%1\" cannot name a settings file").arg(projectName));
    return {};
}

bool ConvertTextFileToUnicode(const QString &path)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QString text = decodeText(in.readAll());
    in.close();

    QString lines = text;
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList parts = lines.split(QLatin1Char('\n'));
    if (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    QString out;
    for (const QString &l : parts)
        out += l + QStringLiteral("\r\n");

    QByteArray bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char *>(out.utf16()), out.size() * 2);
    // Written whole and synced under a work name, then one rename: until it succeeds the
    // original stays as it was.
    QString error;
    if (WriteFileBytes(path, bytes, &error))
        return true;
    LogMessage(error);
    return false;
}

void ConvertProjectSettingsFileToUnicode() { ConvertProjectSettingsFileToUnicode(CurrentProjectName()); }

void ConvertProjectSettingsFileToUnicode(const QString &projectName)
{
    try {
        const QString path = ProjectSettingsFileName(projectName);
        TIniFileW ini(path);
        if (ini.ReadString(QStringLiteral("Project"), QStringLiteral("SettingsFileConvertedToUnicode"),
                           QStringLiteral("No")) == QLatin1String("Yes"))
            return;
        if (!ConvertTextFileToUnicode(path)) {
            LogMessage(QStringLiteral("ConvertProjectSettingsFileToUnicode: not converted: ") + path);
            return;
        }
        FlushProfileCache();
        ProcessMessages();
        ini.WriteString(QStringLiteral("Project"), QStringLiteral("SettingsFileConvertedToUnicode"), QStringLiteral("Yes"));
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("ConvertProjectSettingsFileToUnicode"), QString::fromUtf8(e.what()));
    }
}

int ReadProjectSettingInteger(const QString &section, const QString &key, int def)
{
    try {
        return TIniFileW(currentSettingsFile()).ReadInteger(section, key, def);
    } catch (const std::exception &e) {
        // An unreadable settings file reads as one without the key: the caller's default.
        LogErrorLine(QStringLiteral("ReadProjectSettingInteger"), What(e));
        return def;
    }
}

void WriteProjectSettingInteger(const QString &section, const QString &key, int value)
{
    try {
        TIniFileW(currentSettingsFile()).WriteInteger(section, key, value);
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("WriteProjectSettingInteger"), QString::fromUtf8(e.what()));
    }
}

QString ReadProjectSettingString(const QString &section, const QString &key, const QString &def)
{
    try {
        return TIniFileW(currentSettingsFile()).ReadString(section, key, def);
    } catch (const std::exception &e) {
        // An unreadable settings file reads as one without the key: the caller's default.
        LogErrorLine(QStringLiteral("ReadProjectSettingString"), What(e));
        return def;
    }
}

void WriteProjectSettingString(const QString &section, const QString &key, const QString &value)
{
    try {
        TIniFileW(currentSettingsFile()).WriteString(section, key, value);
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("WriteProjectSettingString"), QString::fromUtf8(e.what()));
    }
}

} // namespace qv
