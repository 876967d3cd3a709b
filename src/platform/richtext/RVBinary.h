#pragma once
// Little-endian writer and bounds-checked reader of the document stream's binary fields.
// The reader never reads past its data: every failure raises qv::Exception naming what was
// being read, and counts are checked against what the remaining bytes can hold.

#include "platform/system/Exception.h"

#include <QByteArray>
#include <QString>
#include <cstring>

namespace qv {

class BinaryWriter {
public:
    void U8(quint8 v) { m_data.append(char(v)); }
    void U16(quint16 v) { Raw(&v, 2); }
    void U32(quint32 v) { Raw(&v, 4); }
    void I32(qint32 v) { Raw(&v, 4); }
    void I64(qint64 v) { Raw(&v, 8); }
    void F64(double v) { Raw(&v, 8); }
    void Bool(bool v) { U8(v ? 1 : 0); }
    void Bytes(const QByteArray &b)
    {
        U32(quint32(b.size()));
        m_data.append(b);
    }
    void Str(const QString &s) { Bytes(s.toUtf8()); }
    void Append(const QByteArray &b) { m_data.append(b); }
    const QByteArray &Data() const { return m_data; }
    QByteArray &Data() { return m_data; }

private:
    void Raw(const void *p, int n)
    {
        // The format is little-endian; so is every platform this runs on, which is checked once.
        static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "document stream assumes a little-endian host");
        m_data.append(static_cast<const char *>(p), n);
    }
    QByteArray m_data;
};

class BinaryReader {
public:
    BinaryReader(const QByteArray &data, QString what, qsizetype offset = 0)
        : m_data(data), m_pos(offset), m_what(std::move(what)) {}

    [[noreturn]] void Fail(const QString &why) const
    {
        throw Exception(QStringLiteral("The %1 is damaged (%2 at byte %3).").arg(m_what, why).arg(m_pos));
    }
    qsizetype Pos() const { return m_pos; }
    qsizetype Remaining() const { return m_data.size() - m_pos; }
    bool AtEnd() const { return m_pos >= m_data.size(); }
    void ExpectEnd() const
    {
        if (!AtEnd())
            Fail(QStringLiteral("unexpected data after the end"));
    }

    quint8 U8()
    {
        Need(1);
        return quint8(m_data[m_pos++]);
    }
    quint16 U16() { quint16 v; Raw(&v, 2); return v; }
    quint32 U32() { quint32 v; Raw(&v, 4); return v; }
    qint32 I32() { qint32 v; Raw(&v, 4); return v; }
    qint64 I64() { qint64 v; Raw(&v, 8); return v; }
    double F64() { double v; Raw(&v, 8); return v; }
    bool Bool()
    {
        const quint8 v = U8();
        if (v > 1)
            Fail(QStringLiteral("bad flag"));
        return v != 0;
    }
    // An integer limited to [lo, hi].
    qint32 I32In(qint32 lo, qint32 hi)
    {
        const qint32 v = I32();
        if (v < lo || v > hi)
            Fail(QStringLiteral("value %1 out of range").arg(v));
        return v;
    }
    // A count of records of at least minBytes each; refused when the rest cannot hold them.
    quint32 Count(quint32 cap, quint32 minBytes)
    {
        const quint32 n = U32();
        if (n > cap || (minBytes > 0 && qint64(n) * minBytes > Remaining()))
            Fail(QStringLiteral("bad count %1").arg(n));
        return n;
    }
    QByteArray Bytes()
    {
        const quint32 n = U32();
        Need(n);
        QByteArray b = m_data.mid(m_pos, n);
        m_pos += n;
        return b;
    }
    QString Str()
    {
        const quint32 n = U32();
        Need(n);
        QString s = QString::fromUtf8(m_data.constData() + m_pos, qsizetype(n));
        m_pos += n;
        return s;
    }

private:
    void Need(qint64 n) const
    {
        if (n < 0 || n > Remaining())
            Fail(QStringLiteral("truncated"));
    }
    void Raw(void *p, int n)
    {
        Need(n);
        std::memcpy(p, m_data.constData() + m_pos, size_t(n));
        m_pos += n;
    }

    const QByteArray &m_data;
    qsizetype m_pos;
    QString m_what;
};

} // namespace qv
