/*
 * Reads single entries of one INI file directly, and sends each change through one locked cycle of
 * read, edit and write-back. WriteInteger formats its number for WriteString, which passes a small
 * edit to Update. Update runs that edit on a copy of the section and stores just the differences.
 * Reads take no lock, and with no file name set they return the default while writes return false.
 */
#include "data/qv_dm_SettingsFile.h"

#include "common/IniFilesW.h"
#include "common/qv_generic.h"
#include "data/qv_PropertyStore.h"
#include "platform/system/Log.h"
#include "platform/system/ProfileIni.h"

#include <QFile>
#include <QLockFile>
#include "platform/system/CheckedFile.h"

namespace qv {

namespace {

// TIniFileW keeps an 8-bit file 8-bit; this file is always written as UTF-16LE.
void MakeUnicode(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return; // missing: TIniFileW creates it as UTF-16LE
    // FF FE is the UTF-16LE byte order mark. An empty or one-byte file compares unequal and so
    // goes on to the conversion.
    const bool unicode = f.read(2) == QByteArrayLiteral("\xFF\xFE");
    f.close();
    if (unicode)
        return;
    if (!ConvertTextFileToUnicode(file))
        throw EIniFileException(QStringLiteral("Unable to convert %1 to Unicode").arg(file));
    // The conversion changed the file behind the profile cache, so later INI calls must not work
    // from the old contents.
    FlushProfileCache();
}

bool SameKey(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Null means the key is absent, which differs from an empty value. The pointer goes into the
// vector and is good only until that vector changes.
const QString *ValueOf(const TProjectSettingsFile::Section &values, const QString &key)
{
    for (const auto &[k, v] : values)
        if (SameKey(k, key))
            return &v;
    return nullptr;
}

} // namespace

bool WithFileLock(const QString &file, const std::function<bool()> &work)
{
    QLockFile lock(file + QStringLiteral(".lock"));
    lock.setStaleLockTime(30000);
    if (!lock.tryLock(5000)) {
        LogLine(QStringLiteral("Could not lock %1 (error %2)").arg(file).arg(int(lock.error())));
        return false;
    }
    // The lock is released when `lock` goes out of scope, also when `work` throws.
    return work();
}

bool WriteFileAtomically(const QString &file, const QByteArray &bytes, QString *error)
{
    CheckedFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

QString TProjectSettingsFile::ReadString(const QString &section, const QString &key, const QString &def) const
{
    if (m_file.isEmpty())
        return def;
    return TIniFileW(m_file).ReadString(section, key, def);
}

int TProjectSettingsFile::ReadInteger(const QString &section, const QString &key, int def) const
{
    if (m_file.isEmpty())
        return def;
    return TIniFileW(m_file).ReadInteger(section, key, def);
}

bool TProjectSettingsFile::Update(const QString &section, const std::function<bool(Section &)> &change)
{
    if (m_file.isEmpty())
        return false;
    return WithFileLock(m_file, [&] {
        try {
            // Another author may have rewritten the file since this process cached it.
            FlushProfileCache();
            TIniFileW ini(m_file);
            TStringListW lines;
            ini.ReadSectionValues(section, lines);
            Section before;
            for (int i = 0; i < lines.Count(); ++i)
                before.emplace_back(lines.Names(i), lines.ValueFromIndex(i));
            Section values = before;
            // Declining the change counts as success, and the file is neither converted nor
            // written.
            if (!change(values))
                return true;
            MakeUnicode(m_file);
            // Only what changed is written: an untouched entry stays exactly as it was.
            for (const auto &[k, v] : before)
                if (!ValueOf(values, k))
                    ini.DeleteKey(section, k);
            // With A=1, B=2 before and A=1, B=3, C=4 after, B and C are written and A is left
            // alone.
            for (const auto &[k, v] : values)
                if (const QString *old = ValueOf(before, k); !old || *old != v)
                    ini.WriteString(section, k, v);
            return true;
        } catch (const std::exception &e) {
            LogLine(QStringLiteral("Could not write %1: %2").arg(m_file, QString::fromUtf8(e.what())));
            return false;
        }
    });
}

bool TProjectSettingsFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    if (TPropertyStore::HasLineBreak(value))
        return false;
    return Update(section, [&](Section &values) {
        for (auto &[k, v] : values)
            if (SameKey(k, key)) {
                // An equal value ends the edit with false, so Update reports success without
                // writing.
                if (v == value)
                    return false;
                v = value;
                return true;
            }
        values.emplace_back(key, value);
        return true;
    });
}

bool TProjectSettingsFile::WriteInteger(const QString &section, const QString &key, int value)
{
    return WriteString(section, key, QString::number(value));
}

} // namespace qv
