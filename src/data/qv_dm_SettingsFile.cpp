#include "data/qv_dm_SettingsFile.h"

#include "data/qv_PropertyStore.h"
#include "platform/system/Log.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QSaveFile>

namespace qv {

namespace {

struct IniLine {
    QString section; // for a section header
    QString key, value;
    QString raw;     // other lines, kept as they are
    enum Kind { Header, Entry, Other } kind = Other;
};

std::vector<IniLine> ReadLines(const QString &file)
{
    std::vector<IniLine> out;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    const QByteArray bytes = f.readAll();
    QString text;
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        text = TPropertyStore::DecodeUtf16(bytes);
    else
        text = QString::fromUtf8(bytes);
    for (const QString &line : text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
        IniLine l;
        const QString t = line.trimmed();
        if (t.startsWith(u'[') && t.endsWith(u']')) {
            l.kind = IniLine::Header;
            l.section = t.mid(1, t.size() - 2).trimmed();
        } else if (const qsizetype eq = line.indexOf(u'='); eq > 0 && !t.startsWith(u';')) {
            l.kind = IniLine::Entry;
            l.key = line.left(eq).trimmed();
            l.value = line.mid(eq + 1);
        } else {
            l.raw = line;
        }
        out.push_back(std::move(l));
    }
    while (!out.empty() && out.back().kind == IniLine::Other && out.back().raw.trimmed().isEmpty())
        out.pop_back();
    return out;
}

QByteArray Render(const std::vector<IniLine> &lines)
{
    QString text;
    for (const IniLine &l : lines) {
        switch (l.kind) {
        case IniLine::Header: text += u'[' + l.section + u']'; break;
        case IniLine::Entry: text += l.key + u'=' + l.value; break;
        case IniLine::Other: text += l.raw; break;
        }
        text += QStringLiteral("\r\n");
    }
    TPropertyStore st;
    st.SetItems({text});
    return st.ToUtf16(true);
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
    return work();
}

bool WriteFileAtomically(const QString &file, const QByteArray &bytes, QString *error)
{
    QSaveFile f(file);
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
    bool inSection = false;
    for (const IniLine &l : ReadLines(m_file)) {
        if (l.kind == IniLine::Header)
            inSection = l.section.compare(section, Qt::CaseInsensitive) == 0;
        else if (inSection && l.kind == IniLine::Entry && l.key.compare(key, Qt::CaseInsensitive) == 0)
            return l.value;
    }
    return def;
}

int TProjectSettingsFile::ReadInteger(const QString &section, const QString &key, int def) const
{
    bool ok = false;
    const int v = ReadString(section, key, QString()).trimmed().toInt(&ok);
    return ok ? v : def;
}

bool TProjectSettingsFile::Update(const QString &section, const std::function<bool(Section &)> &change)
{
    if (m_file.isEmpty())
        return false;
    return WithFileLock(m_file, [&] {
        std::vector<IniLine> lines = ReadLines(m_file);
        Section values;
        qsizetype header = -1, end = -1;
        for (size_t i = 0; i < lines.size(); ++i) {
            const IniLine &l = lines[i];
            if (l.kind == IniLine::Header) {
                if (header >= 0 && end < 0)
                    end = qsizetype(i);
                if (header < 0 && l.section.compare(section, Qt::CaseInsensitive) == 0)
                    header = qsizetype(i);
            } else if (header >= 0 && end < 0 && l.kind == IniLine::Entry) {
                values.emplace_back(l.key, l.value);
            }
        }
        if (header >= 0 && end < 0)
            end = qsizetype(lines.size());
        if (!change(values))
            return true;
        std::vector<IniLine> body;
        for (const auto &[k, v] : values) {
            IniLine l;
            l.kind = IniLine::Entry;
            l.key = k;
            l.value = v;
            body.push_back(l);
        }
        if (header < 0) {
            IniLine h;
            h.kind = IniLine::Header;
            h.section = section;
            lines.push_back(h);
            lines.insert(lines.end(), body.begin(), body.end());
        } else {
            // Keep comments and blank lines of the section after its entries.
            std::vector<IniLine> others;
            for (qsizetype i = header + 1; i < end; ++i)
                if (lines[size_t(i)].kind == IniLine::Other)
                    others.push_back(lines[size_t(i)]);
            lines.erase(lines.begin() + header + 1, lines.begin() + end);
            body.insert(body.end(), others.begin(), others.end());
            lines.insert(lines.begin() + header + 1, body.begin(), body.end());
        }
        QString err;
        if (!WriteFileAtomically(m_file, Render(lines), &err)) {
            LogLine(QStringLiteral("Could not write %1: %2").arg(m_file, err));
            return false;
        }
        return true;
    });
}

bool TProjectSettingsFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    if (TPropertyStore::HasLineBreak(value))
        return false;
    return Update(section, [&](Section &values) {
        for (auto &[k, v] : values)
            if (k.compare(key, Qt::CaseInsensitive) == 0) {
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
