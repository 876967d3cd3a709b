#include "import/qv_HhcReader.h"

#include "common/mz_IniFuncs.h"
#include "common/qv_CodePages.h"
#include "common/qv_ContextStrings.h"
#include "common/qv_HtmlCleanup.h"
#include "common/qv_Log.h"
#include "common/qv_generic.h"
#include "data/qv_dm.h"
#include "platform/system/CodePages.h"
#include "platform/system/Paths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include <array>

namespace qv {

QString THtmlHelpSource::Unpacked() const
{
    return IncludeTrailingSlash(UnpackFolder.isEmpty() ? ProjectsFolder + QStringLiteral("~decompiled001") : UnpackFolder);
}

QString THtmlHelpSource::FirstCandidate(const QString &ext) const
{
    QString name = Compiled() ? Unpacked() + QFileInfo(ChmFile).fileName() : HhpFile;
    if (name.size() >= 3)
        name.chop(3);
    return name + ext;
}

namespace {

bool IsRelative(const QString &path)
{
    return !path.startsWith(QLatin1Char('/')) && !path.contains(QLatin1Char(':'));
}

} // namespace

QString FindSitemapFile(const THtmlHelpSource &source, const QString &ext, const QString &scanLog,
                        const QString &optionKey)
{
    const QString candidate = source.FirstCandidate(ext);
    if (QFileInfo(candidate).isFile())
        return candidate;
    for (const QString &path : source.DecompiledFiles) {
        const QString tail = path.right(3).toLower();
        LogMessage(tail + QStringLiteral(" : ") + path);
        if (tail == ext) {
            LogMessage(scanLog + path);
            return path;
        }
    }
    const QString hhp = source.FirstCandidate(QStringLiteral("hhp"));
    if (!QFileInfo(hhp).isFile())
        return {};
    QString value = ReadIniString(hhp, QStringLiteral("OPTIONS"), optionKey, QString()).trimmed();
    if (value.isEmpty())
        return {};
    value.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!source.Compiled() && !IsRelative(value) && QFileInfo(value).isFile())
        return value;
    const QString folder = source.Compiled() ? source.Unpacked() : QFileInfo(hhp).absolutePath();
    const std::optional<QString> joined = SafeJoin(folder, value);
    if (joined && QFileInfo(*joined).isFile())
        return *joined;
    return {};
}

QString DecodeSitemapText(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8.decode(bytes);
        if (!utf8.hasError())
            return text;
    }
    static const QRegularExpression declared(QStringLiteral("<meta[^>]*charset\\s*=\\s*[\"']?([-_.:a-zA-Z0-9]+)"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QString name = declared.match(QString::fromLatin1(bytes.left(4096))).captured(1).toLower();
    if (!name.isEmpty()) {
        static const QRegularExpression windows(QStringLiteral("^(?:windows-|cp|x-cp)(\\d{3,4})$"));
        const auto wm = windows.match(name);
        if (wm.hasMatch() && IsSupportedCodePage(wm.captured(1).toInt()))
            return CodePageToWide(bytes, wm.captured(1).toInt());
        QStringDecoder d(name.toLatin1().constData());
        if (d.isValid())
            return d.decode(bytes);
    }
    return CodePageToWide(bytes, AnsiCodePage());
}

std::optional<QString> SitemapParameter(const QString &line, const QString &name)
{
    // `="Name" value="` for the name and `"Local" value="` for the file, as the sitemap
    // writers put them.
    const QString sequence = name.compare(QLatin1String("Local"), Qt::CaseInsensitive) == 0
                                 ? QStringLiteral("\"LOCAL\" VALUE=\"")
                                 : QStringLiteral("=\"") + name.toUpper() + QStringLiteral("\" VALUE=\"");
    const qsizetype at = line.indexOf(sequence, 0, Qt::CaseInsensitive);
    if (at < 0)
        return std::nullopt;
    const qsizetype from = at + sequence.size();
    const qsizetype end = line.indexOf(QLatin1Char('"'), from);
    return end < 0 ? line.mid(from) : line.mid(from, end - from);
}

std::optional<QString> SitemapLocalFile(const THtmlHelpSource &source, const QString &baseFolder, QString value)
{
    value.replace(QLatin1Char('\\'), QLatin1Char('/'));
    value.replace(QLatin1String("%20"), QLatin1String(" "));
    if (source.Compiled()) {
        // Every file of a compiled source lies in the unpack folder; any other name would
        // have the page import read a file of this machine into the project.
        if (value.isEmpty())
            return value;
        const std::optional<QString> inside = SafeJoin(baseFolder, value);
        if (!inside) {
            LogMessage(QStringLiteral("Local value leads outside the unpacked files, the entry gets no file: ") + value);
            return std::nullopt;
        }
        return value.contains(QLatin1Char('/')) ? *inside : value;
    }
    if (value.contains(QLatin1Char('/')) && IsRelative(value))
        return baseFolder + value;
    return value;
}

QString ContextStringOfFile(const QString &file)
{
    QString name = file;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

void DropToFirstList(QStringList &lines)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const qsizetype at = lines[i].indexOf(QLatin1String("<UL>"), 0, Qt::CaseInsensitive);
        if (at < 0)
            continue;
        const QString rest = lines[i].mid(at + 4);
        lines = lines.mid(i + 1);
        if (!rest.trimmed().isEmpty())
            lines.prepend(rest);
        return;
    }
    lines.clear();
}

namespace {

bool ReadsExactly(const QString &line, const char *tag)
{
    return line.trimmed().compare(QLatin1String(tag), Qt::CaseInsensitive) == 0;
}
bool Holds(const QString &line, const char *tag) { return line.contains(QLatin1String(tag), Qt::CaseInsensitive); }
void RemoveFirst(QString &line, const char *tag)
{
    const qsizetype at = line.indexOf(QLatin1String(tag), 0, Qt::CaseInsensitive);
    if (at >= 0)
        line.remove(at, qsizetype(qstrlen(tag)));
}

// Writers that put a whole entry on one line ("<LI><OBJECT ...><PARAM name="Name" ...>
// <PARAM name="Local" ...></OBJECT>", lists opened and closed beside it) give the lines the
// other writers give: each list tag, parameter and object end starts a line of its own, in
// the order they stand. A file with one of them per line is left as it is.
QStringList HhcReaderOneTagPerLine(const QStringList &lines)
{
    static const QRegularExpression tag(QStringLiteral("<(?:/?UL>|PARAM\\b|/OBJECT>)"), QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    out.reserve(lines.size());
    for (const QString &line : lines) {
        qsizetype from = 0;
        for (auto it = tag.globalMatch(line); it.hasNext();) {
            const qsizetype at = it.next().capturedStart();
            if (at > from && !line.mid(from, at - from).trimmed().isEmpty()) {
                out << line.mid(from, at - from);
                from = at;
            }
        }
        out << line.mid(from);
    }
    return out;
}

// Lists that follow each other are one list: a "</UL>" followed by a "<UL>" goes, both
// where the tags stand alone and where they share a line with other text.
void JoinLists(QStringList &lines)
{
    int last = -1;
    for (int i = 0; i < lines.size(); ++i) {
        if (!ReadsExactly(lines[i], "<UL>")) {
            last = i;
            continue;
        }
        if (last >= 0 && ReadsExactly(lines[last], "</UL>")) {
            lines[last].clear();
            lines[i].clear();
        }
    }
    last = -1;
    for (int i = 0; i < lines.size(); ++i) {
        if (!Holds(lines[i], "<UL>")) {
            last = i;
            continue;
        }
        if (last >= 0 && Holds(lines[last], "</UL>")) {
            RemoveFirst(lines[i], "<UL>");
            RemoveFirst(lines[last], "</UL>");
        }
    }
}

QString LeftTrimmed(const QString &s)
{
    qsizetype i = 0;
    while (i < s.size() && s[i].isSpace())
        ++i;
    return s.mid(i);
}

} // namespace

bool THhcReader::Read()
{
    m_file = FindSitemapFile(m_source, QStringLiteral("hhc"), QStringLiteral("Had to scan for the Contents file, but have it now: "),
                             QStringLiteral("Contents file"));
    if (m_file.isEmpty())
        return false;
    try {
        Run();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("ReadInHHC2 exception: ") + QString::fromUtf8(e.what()));
        if (m_dm.dsT.State() != DataSetState::Browse)
            m_dm.dsT.Cancel();
        return false;
    }
    return true;
}

std::vector<THhcEntry> ReadHhcEntries(const QString &text, const THtmlHelpSource &source, const QString &baseFolder)
{
    QStringList lines = HhcReaderOneTagPerLine(text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r"))));
    DropToFirstList(lines);
    JoinLists(lines);
    std::vector<THhcEntry> entries;
    int level = 1;
    std::array<int, 10> parents; // levels 1 to 9: the entry whose list that level is
    parents.fill(-1);
    int last = -1;
    QString title, contextString, file;
    bool titlePending = false;
    for (const QString &raw : std::as_const(lines)) {
        QString line = LeftTrimmed(raw);
        if (line.isEmpty())
            continue;
        if (Holds(line, "<UL>")) {
            ++level;
            RemoveFirst(line, "<UL>");
            if (last >= 0) {
                entries[size_t(last)].Heading = true;
                if (level >= 1 && level <= 9)
                    parents[size_t(level)] = last;
            }
        }
        while (Holds(line, "</UL>")) {
            --level;
            RemoveFirst(line, "</UL>");
        }
        if (line.trimmed().isEmpty())
            continue;
        if (const auto name = SitemapParameter(line, QStringLiteral("Name"))) {
            title = CheckCharacterEntityValues(*name).trimmed();
            if (title.isEmpty())
                title = QStringLiteral("Unknown");
            titlePending = true;
            LogMessage(QStringLiteral("stTitle=") + title);
        } else if (const auto local = SitemapParameter(line, QStringLiteral("Local"))) {
            const std::optional<QString> path = SitemapLocalFile(source, baseFolder, *local);
            file = path.value_or(QString());
            contextString = ContextStringOfFile(path ? *path : *local);
            LogMessage(QStringLiteral("stCS=") + contextString);
        } else if (Holds(line, "</OBJECT>")) {
            if (titlePending) {
                LogMessage(QString::number(level) + QStringLiteral(": Topic: Title=") + title + QStringLiteral(", CS=") +
                           contextString);
                // Below the top level the nearest level that has a parent; deeper than the
                // ninth level, the ninth's.
                THhcEntry e;
                e.Title = title;
                e.ContextString = contextString;
                e.File = file;
                e.Parent = level <= 1 ? -1 : parents[size_t(std::min(level, 9))];
                entries.push_back(std::move(e));
                last = int(entries.size()) - 1;
            }
            title.clear();
            contextString.clear();
            file.clear();
            titlePending = false;
        }
    }
    return entries;
}

void THhcReader::Run()
{
    Tdm &dm = m_dm;
    const QString base = IncludeTrailingSlash(QFileInfo(m_source.FirstCandidate(QStringLiteral("hhc"))).absolutePath());
    QFile f(m_file);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot read ") + m_file);
    LogMessage(QStringLiteral("Reading in HHC file"));
    const QString text = DecodeSitemapText(f.readAll());

    // Pages already in the project go behind the imported ones; HelpIDs continue from theirs.
    qint64 helpId = 0;
    dm.dsX.Close();
    dm.dsX.SetConnection(&dm.db);
    dm.dsX.SetCommandText(QStringLiteral("select * from Topics"));
    dm.dsX.Open();
    int later = 40000;
    for (dm.dsX.First(); !dm.dsX.Eof(); dm.dsX.Next()) {
        helpId = std::max(helpId, dm.dsX.FieldByName(u"HelpID").AsInt64());
        dm.dsX.Edit();
        dm.dsX.FieldByName(u"Sequence").SetAsInteger(later++);
        dm.dsX.Post();
    }
    dm.dsX.Close();
    if (dm.dsT.Active())
        dm.dsT.Requery();
    else
        dm.dsT.Open();

    const QString dashes(40, QLatin1Char('-'));
    LogMessage(dashes);
    LogMessage(QStringLiteral("Reading in a useable tree structure"));
    LogMessage(dashes);
    int sequence = 1;
    auto status = [&](const QString &s) {
        if (m_source.Status)
            m_source.Status(s);
    };
    const std::vector<THhcEntry> entries = ReadHhcEntries(text, m_source, base);
    std::vector<qint64> ids(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const THhcEntry &e = entries[i];
        status(QStringLiteral("Importing: ") + e.Title);
        dm.dsT.Append();
        dm.dsT.FieldByName(u"ParentID").SetAsInt64(e.Parent < 0 ? 0 : ids[size_t(e.Parent)]);
        dm.dsT.FieldByName(u"Sequence").SetAsInteger(sequence++);
        dm.dsT.FieldByName(u"ImageIndex").SetAsInteger(e.Heading ? 1 : 9);
        dm.dsT.FieldByName(u"PageType").SetAsString(e.Heading ? QStringLiteral("H") : QStringLiteral("T"));
        dm.dsT.FieldByName(u"Title").SetAsString(e.Title);
        dm.dsT.FieldByName(u"Filename").SetAsString(e.File);
        dm.dsT.FieldByName(u"HelpID").SetAsInt64(++helpId);
        QString cs = e.ContextString;
        if (cs.isEmpty())
            cs = dm.GetContextString(MakeCamelCaseName(e.Title), QString::number(helpId));
        dm.dsT.FieldByName(u"ContextString").SetAsString(cs);
        dm.dsT.FieldByName(u"ModifiedDateTime").SetAsDateTime(QDateTime::currentDateTime());
        dm.dsT.Post();
        ids[i] = dm.dsT.FieldByName(u"ID").AsInt64();
    }

    LogMessage(dashes);
    LogMessage(QStringLiteral("Now we add any Ghost Topics"));
    QSet<QString> known;
    for (dm.dsT.First(); !dm.dsT.Eof(); dm.dsT.Next())
        known.insert(dm.dsT.FieldByName(u"ContextString").AsString());
    for (const QString &entry : m_source.Files) {
        if (entry.trimmed().isEmpty())
            continue;
        const QString name = ContextStringOfFile(entry);
        if (known.contains(name)) {
            LogMessage(QStringLiteral("  Found ContextString: ") + name);
            continue;
        }
        status(QStringLiteral("Importing: ") + name);
        QString path = entry;
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (path.contains(QLatin1Char('/')) && IsRelative(path))
            path = base + path;
        dm.dsT.Append();
        dm.dsT.FieldByName(u"Sequence").SetAsInteger(sequence++);
        dm.dsT.FieldByName(u"ParentID").SetAsInteger(0);
        dm.dsT.FieldByName(u"Title").SetAsString(name);
        dm.dsT.FieldByName(u"Filename").SetAsString(path);
        dm.dsT.FieldByName(u"ContextString").SetAsString(name);
        dm.dsT.FieldByName(u"PageType").SetAsString(QStringLiteral("T"));
        dm.dsT.FieldByName(u"HelpID").SetAsInt64(++helpId);
        dm.dsT.FieldByName(u"ImageIndex").SetAsInteger(46);
        dm.dsT.Post();
        known.insert(name);
        LogMessage(QStringLiteral("  Added Ghost: ") + name);
    }
}

} // namespace qv
