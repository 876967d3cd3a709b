#pragma once
// Wide INI files: the project settings file is UTF-16LE with a byte-order mark, read and
// written with the profile functions' rules. An 8-bit file is read as it stands and kept
// 8-bit by writes until it is converted.

#include "common/StringsW.h"
#include "platform/system/Exception.h"

#include <QDate>
#include <QDateTime>
#include <QIODevice>
#include <QString>
#include <QTime>

namespace qv {

class EIniFileException : public Exception {
public:
    using Exception::Exception;
};

class TCustomIniFileW {
public:
    explicit TCustomIniFileW(QString fileName) : m_fileName(std::move(fileName)) {}
    virtual ~TCustomIniFileW() = default;

    const QString &FileName() const { return m_fileName; }

    virtual void DeleteFile() = 0;
    virtual void FileDeleted() = 0;
    virtual QString ReadString(const QString &section, const QString &key, const QString &def) = 0;
    virtual void WriteString(const QString &section, const QString &key, const QString &value) = 0;
    // "0x"/"0X" followed by hexadecimal digits, or a decimal number; anything else gives def.
    virtual int ReadInteger(const QString &section, const QString &key, int def);
    virtual void WriteInteger(const QString &section, const QString &key, int value);
    virtual bool ReadBool(const QString &section, const QString &key, bool def);
    virtual void WriteBool(const QString &section, const QString &key, bool value);
    // Hexadecimal text to bytes at the stream's position, which is then set back to where
    // the bytes begin. Returns the number of bytes.
    virtual int ReadBinaryStream(const QString &section, const QString &key, QIODevice &stream);
    virtual QDate ReadDate(const QString &section, const QString &key, const QDate &def);
    virtual QDateTime ReadDateTime(const QString &section, const QString &key, const QDateTime &def);
    virtual double ReadFloat(const QString &section, const QString &key, double def);
    virtual QTime ReadTime(const QString &section, const QString &key, const QTime &def);
    // The stream's bytes from its position to its end, as upper-case hexadecimal text.
    virtual void WriteBinaryStream(const QString &section, const QString &key, QIODevice &stream);
    virtual void WriteDate(const QString &section, const QString &key, const QDate &value);
    virtual void WriteDateTime(const QString &section, const QString &key, const QDateTime &value);
    virtual void WriteFloat(const QString &section, const QString &key, double value);
    virtual void WriteTime(const QString &section, const QString &key, const QTime &value);
    virtual void ReadSection(const QString &section, TStringsW &list, bool clearFirst = true) = 0;
    virtual void ReadSections(TStringsW &list) = 0;
    virtual void ReadSectionValues(const QString &section, TStringsW &list, bool clearFirst = true) = 0;
    virtual void EraseSection(const QString &section) = 0;
    virtual void DeleteKey(const QString &section, const QString &key) = 0;
    virtual void UpdateFile() = 0;
    // Raises "List index out of bounds (0)" for a file without sections.
    virtual QString FirstSectionName();
    virtual void CopyAllSections(TCustomIniFileW &other);
    virtual void CopySection(TCustomIniFileW &other, const QString &section);

private:
    QString m_fileName;
};

class TIniFileW : public TCustomIniFileW {
public:
    explicit TIniFileW(QString fileName) : TCustomIniFileW(std::move(fileName)) {}
    ~TIniFileW() override;

    void DeleteFile() override;
    void FileDeleted() override {}
    // At most 2,047 characters.
    QString ReadString(const QString &section, const QString &key, const QString &def) override;
    // Raises EIniFileException "Unable to write to <path>".
    void WriteString(const QString &section, const QString &key, const QString &value) override;
    void ReadSection(const QString &section, TStringsW &list, bool clearFirst = true) override;
    void ReadSections(TStringsW &list) override;
    void ReadSectionValues(const QString &section, TStringsW &list, bool clearFirst = true) override;
    void EraseSection(const QString &section) override;
    void DeleteKey(const QString &section, const QString &key) override;
    void UpdateFile() override {}
};

} // namespace qv
