#pragma once
// A file stream opened by wide name, failing with a message that names the file and the
// system's reason.

#include "platform/system/Exception.h"

#include <QFile>
#include <QString>

namespace qv {

class EFOpenError : public Exception {
public:
    using Exception::Exception;
};

enum : unsigned {
    fmOpenRead = 0x0000,
    fmOpenWrite = 0x0001,
    fmOpenReadWrite = 0x0002,
    fmShareDenyWrite = 0x0020,
    fmCreate = 0xFF00,
};

class TFileStreamW {
public:
    // Raises EFOpenError 'TFileStreamW: Cannot create file "<path>". <reason>' (or "open").
    TFileStreamW(const QString &fileName, unsigned mode);

    const QString &FileName() const { return m_fileName; }
    qint64 Read(char *buffer, qint64 count) { return m_file.read(buffer, count); }
    qint64 Write(const char *buffer, qint64 count) { return m_file.write(buffer, count); }
    QByteArray ReadAll() { return m_file.readAll(); }
    qint64 Write(const QByteArray &bytes) { return m_file.write(bytes); }
    bool Seek(qint64 position) { return m_file.seek(position); }
    qint64 Position() const { return m_file.pos(); }
    qint64 Size() const { return m_file.size(); }
    bool SetSize(qint64 size) { return m_file.resize(size); }
    QIODevice &Device() { return m_file; }

private:
    QString m_fileName;
    QFile m_file;
};

} // namespace qv
