#include "import/qv_HhkReader.h"

#include "common/qv_HtmlCleanup.h"
#include "common/qv_Log.h"
#include "data/qv_dm.h"
#include "platform/system/Exception.h"
#include "platform/system/Paths.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace qv {

namespace {

void HhkReaderRemoveFirst(QString &line, const char *tag)
{
    const qsizetype at = line.indexOf(QLatin1String(tag), 0, Qt::CaseInsensitive);
    if (at >= 0)
        line.remove(at, qsizetype(qstrlen(tag)));
}

QString HhkReaderLeftTrimmed(const QString &s)
{
    qsizetype i = 0;
    while (i < s.size() && s[i].isSpace())
        ++i;
    return s.mid(i);
}

} // namespace

bool THhkReader::Read()
{
    m_file = FindSitemapFile(m_source, QStringLiteral("hhk"), QStringLiteral("Had to scan for the Keywords file, but have it now: "),
                             QStringLiteral("Index file"));
    if (m_file.isEmpty())
        return false;
    bool ok = true;
    try {
        Run();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("ReadInHHK exception: ") + QString::fromUtf8(e.what()));
        ok = false;
    }
    try {
        Resequence();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("ReadInHHK exception: ") + QString::fromUtf8(e.what()));
        ok = false;
    }
    return ok;
}

std::vector<THhkLink> ReadHhkLinks(const QString &text, const THtmlHelpSource &source, const QString &baseFolder,
                                   const QHash<QString, QString> *pageOfFile)
{
    QStringList lines = SitemapTagsOnOwnLines(text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r"))));
    DropToFirstList(lines);
    // One entry: its keyword (a Keyword parameter, else the first Name), the Name next to
    // each Local as that page's title, and every Local. At the entry's end the keyword goes
    // to each of its pages and nothing carries over into the next entry. Writers put a
    // page's Name before its Local or after it.
    std::vector<THhkLink> links;
    QString keyword, title;
    bool keywordParam = false;
    struct Page {
        QString cs, title;
    };
    QList<Page> pages;
    for (const QString &raw : std::as_const(lines)) {
        QString line = HhkReaderLeftTrimmed(raw);
        if (line.isEmpty())
            continue;
        HhkReaderRemoveFirst(line, "<UL>");
        HhkReaderRemoveFirst(line, "</UL>");
        if (line.trimmed().isEmpty())
            continue;
        if (const auto kw = SitemapParameter(line, QStringLiteral("Keyword"))) {
            keyword = CheckCharacterEntityValues(*kw).trimmed();
            keywordParam = true;
        } else if (const auto name = SitemapParameter(line, QStringLiteral("Name"))) {
            const QString value = CheckCharacterEntityValues(*name).trimmed();
            // Names a generator makes of the entry's number and address ("[0] page.html#index-0")
            // tell the reader nothing: the page is shown by the keyword.
            static const QRegularExpression numbered(QStringLiteral("^\\[\\d+\\] "));
            if (keyword.isEmpty() && !keywordParam)
                keyword = value;
            else if (!numbered.match(value).hasMatch())
                title = value;
        } else if (const auto local = SitemapParameter(line, QStringLiteral("Local"))) {
            const QString part = SplitLocalAnchor(*local).first;
            const std::optional<QString> path = SitemapLocalFile(source, baseFolder, part);
            if (!path || path->isEmpty())
                continue;
            QString cs;
            if (pageOfFile)
                cs = pageOfFile->value(SitemapFileKey(baseFolder, *path));
            if (cs.isEmpty())
                cs = ContextStringOfFile(*path);
            LogMessage(QStringLiteral("stCS=") + cs);
            pages.append({cs, title});
            title.clear();
        } else if (line.contains(QLatin1String("</OBJECT>"), Qt::CaseInsensitive)) {
            if (!keyword.isEmpty())
                for (const Page &p : std::as_const(pages))
                    links.push_back({keyword, p.cs, p.title.isEmpty() || p.title == keyword ? keyword : p.title});
            keyword.clear();
            title.clear();
            pages.clear();
            keywordParam = false;
        }
    }
    return links;
}

void THhkReader::Run()
{
    Tdm &dm = m_dm;
    const QString base = IncludeTrailingSlash(QFileInfo(m_source.FirstCandidate(QStringLiteral("hhk"))).absolutePath());
    QFile f(m_file);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot read ") + m_file);
    LogMessage(QStringLiteral("Reading in HHK file"));
    const QString text = DecodeSitemapText(f.readAll());

    for (auto *d : {&dm.dsK, &dm.dsKT, &dm.dsT})
        if (!d->Active())
            d->Open();
    for (dm.dsK.First(); !dm.dsK.Eof(); dm.dsK.Next())
        m_keywords.insert(dm.dsK.FieldByName(u"Keyword").AsString());
    for (dm.dsKT.First(); !dm.dsKT.Eof(); dm.dsKT.Next())
        m_links.insert({dm.dsKT.FieldByName(u"Keyword").AsString(), dm.dsKT.FieldByName(u"ContextString").AsString()});
    for (dm.dsT.First(); !dm.dsT.Eof(); dm.dsT.Next()) {
        const QString cs = dm.dsT.FieldByName(u"ContextString").AsString();
        m_pages.insert(cs.toCaseFolded(), cs);
    }
    for (const THhkLink &link : ReadHhkLinks(text, m_source, base, m_pageOfFile.isEmpty() ? nullptr : &m_pageOfFile))
        Store(link.Keyword, link.ContextString, link.Title);
}

void THhkReader::Store(const QString &keyword, const QString &contextString, const QString &title)
{
    Tdm &dm = m_dm;
    if (!m_keywords.contains(keyword)) {
        LogMessage(QStringLiteral("Adding new Keyword"));
        try {
            dm.dsK.Append();
            dm.dsK.FieldByName(u"Keyword").SetAsString(keyword);
            dm.dsK.Post();
            m_keywords.insert(keyword);
        } catch (const std::exception &e) {
            if (dm.dsK.State() != DataSetState::Browse)
                dm.dsK.Cancel();
            LogMessage(QStringLiteral("Posting New Keyword [") + keyword + QStringLiteral("] exception: ") +
                       QString::fromUtf8(e.what()));
        }
    }
    const auto page = m_pages.constFind(contextString.toCaseFolded());
    if (page == m_pages.constEnd()) {
        LogMessage(QStringLiteral("Keyword [") + keyword + QStringLiteral("] not added, because ContextString [") +
                   contextString + QStringLiteral("] was not found."));
        return;
    }
    if (m_links.contains({keyword, *page}))
        return;
    try {
        dm.dsKT.Append();
        dm.dsKT.FieldByName(u"Keyword").SetAsString(keyword);
        dm.dsKT.FieldByName(u"ContextString").SetAsString(*page);
        dm.dsKT.FieldByName(u"Title").SetAsString(title);
        dm.dsKT.Post();
        m_links.insert({keyword, *page});
    } catch (const std::exception &e) {
        if (dm.dsKT.State() != DataSetState::Browse)
            dm.dsKT.Cancel();
        LogMessage(QStringLiteral("Posting in dsKT Keyword [") + keyword + QStringLiteral("] CS=[") + contextString +
                   QStringLiteral("] exception: ") + QString::fromUtf8(e.what()));
    }
}

void THhkReader::Resequence()
{
    // Alphabetical within each parent keyword, from 0.
    Tdm &dm = m_dm;
    dm.dsK.Close();
    dm.dsK.Open();
    dm.dsK.SetSort(QStringLiteral("ParentID, Keyword"));
    LogMessage(QStringLiteral("Resequencing..."));
    qint64 parent = -1;
    int sequence = 0;
    for (dm.dsK.First(); !dm.dsK.Eof(); dm.dsK.Next()) {
        const qint64 p = dm.dsK.FieldByName(u"ParentID").AsInt64();
        if (p != parent) {
            parent = p;
            sequence = 0;
        }
        if (dm.dsK.FieldByName(u"Sequence").IsNull() || dm.dsK.FieldByName(u"Sequence").AsInteger() != sequence) {
            dm.dsK.Edit();
            dm.dsK.FieldByName(u"Sequence").SetAsInteger(sequence);
            dm.dsK.Post();
        }
        ++sequence;
    }
    dm.dsK.Close();
    dm.dsK.Open();
    dm.dsK.SetSort(QStringLiteral("ParentID, Sequence"));
}

} // namespace qv
