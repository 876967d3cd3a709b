/*
 * Fills the project's keyword tables from an HTML Help index. The entries come from the sitemap
 * text file when one is found, else from the binary keyword tree inside the compiled file. Both
 * parsers only return a list of links and touch no dataset; Store then writes keywords to dsK and
 * keyword-page pairs to dsKT. A link is kept only when its page already stands in dsT, so the
 * pages must be imported before the index. PrepareStore has to run before the first Store, because
 * Store relies on the open datasets and the lookup sets it loads. Resequence numbers the keywords
 * last.
 */
#include "import/qv_HhkReader.h"

#include "common/qv_HtmlCleanup.h"
#include "common/qv_Log.h"
#include "data/qv_dm.h"
#include "platform/chm/Chm.h"
#include "platform/system/Exception.h"
#include "platform/system/Paths.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace qv {

namespace {

// Removes the first occurrence only, in any letter case, and leaves the line as it is when the tag
// is missing.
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

// Returns false when neither form of the index gave a link, or when reading or numbering threw.
// Exceptions are logged here and do not reach the caller, and rows posted before one stay.
bool THhkReader::Read()
{
    m_file = FindSitemapFile(m_source, QStringLiteral("hhk"), QStringLiteral("Had to scan for the Keywords file, but have it now: "),
                             QStringLiteral("Index file"));
    if (m_file.isEmpty()) {
        // A compiled file may keep its index in its binary form only.
        if (!ReadCompiledIndex())
            return false;
        Resequence();
        return true;
    }
    bool ok = true;
    try {
        Run();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("ReadInHHK exception: ") + QString::fromUtf8(e.what()));
        ok = false;
    }
    // Runs even after Run has failed, since the keywords posted up to then still need their
    // sequence numbers.
    try {
        Resequence();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("ReadInHHK exception: ") + QString::fromUtf8(e.what()));
        ok = false;
    }
    return ok;
}

// Works on text alone, so it can run without a project. pageOfFile may be null; each page's
// context string is then taken from its file name. Repeated links are returned as they come, and
// Store drops them.
std::vector<THhkLink> ReadHhkLinks(const QString &text, const THtmlHelpSource &source, const QString &baseFolder,
                                   const QHash<QString, QString> *pageOfFile)
{
    // "\r\n" counts as one line break. The tags must be put on their own lines before the first
    // list is looked for, and the loop below relies on finding at most one parameter per line.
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
            // Remembered apart from the text: after an empty Keyword parameter, a following Name
            // still counts as a title and does not become the keyword.
            keywordParam = true;
        } else if (const auto name = SitemapParameter(line, QStringLiteral("Name"))) {
            const QString value = CheckCharacterEntityValues(*name).trimmed();
            // Names a generator makes of the entry's number and address ("[0] page.html#index-0")
            // tell the reader nothing: the page is shown by the keyword.
            static const QRegularExpression numbered(QStringLiteral("^\\[\\d+\\] "));
            // For Name "Printing", Name "Setup", Local "setup.htm", the first Name becomes the
            // keyword and the second the title, which gives the link Printing, setup, "Setup" when
            // pageOfFile has no other page for the file.
            if (keyword.isEmpty() && !keywordParam)
                keyword = value;
            else if (!numbered.match(value).hasMatch())
                title = value;
        } else if (const auto local = SitemapParameter(line, QStringLiteral("Local"))) {
            // The anchor goes first, as SitemapLocalFile requires; the link then leads to the page
            // as a whole.
            const QString part = SplitLocalAnchor(*local).first;
            const std::optional<QString> path = SitemapLocalFile(source, baseFolder, part);
            if (!path || path->isEmpty())
                continue;
            QString cs;
            // The contents reader may have given the file's page another context string than its
            // file name, so its map is asked before the name is used.
            if (pageOfFile)
                cs = pageOfFile->value(SitemapFileKey(baseFolder, *path));
            if (cs.isEmpty())
                cs = ContextStringOfFile(*path);
            LogMessage(QStringLiteral("stCS=") + cs);
            pages.append({cs, title});
            title.clear();
        } else if (line.contains(QLatin1String("</OBJECT>"), Qt::CaseInsensitive)) {
            // An entry without a keyword gives no link, however many pages it names. A page
            // without a title of its own is shown by the keyword.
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

namespace {

// Reads four bytes, lowest first. Out of range gives 0xFFFFFFFF, the same value that ends the
// block chain and marks a missing title, so a file cut short reads as one that ends there.
quint32 Dword(const QByteArray &b, qsizetype at)
{
    if (at < 0 || at + 4 > b.size())
        return 0xFFFFFFFFu;
    return quint32(uchar(b[at])) | quint32(uchar(b[at + 1])) << 8 | quint32(uchar(b[at + 2])) << 16 | quint32(uchar(b[at + 3])) << 24;
}
// Reads two bytes, lowest first: 00 08 gives 0x0800, or 2048. Out of range gives 0xFFFF.
quint16 Word(const QByteArray &b, qsizetype at)
{
    if (at < 0 || at + 2 > b.size())
        return 0xFFFF;
    return quint16(uchar(b[at]) | uchar(b[at + 1]) << 8);
}

} // namespace

// The links returned here are raw: ContextString still holds the Local value with its anchor, and
// Title may be empty. ReadCompiledIndex turns them into context strings and titles.
std::vector<THhkLink> ReadBinaryIndex(const QByteArray &btree, const QByteArray &topics, const QByteArray &urlTable,
                                      const QByteArray &urlStrings, const QByteArray &strings)
{
    std::vector<THhkLink> links;
    // The keyword tree: a 76-byte header ("; )" and the block size), then blocks; the listing
    // blocks are chained from the first one. Anything out of range ends the reading.
    if (btree.size() < 76 || Word(btree, 0) != 0x293B)
        return links;
    const int blockSize = Word(btree, 4);
    // Keeps the division below from dividing by zero and leaves room for the 12 bytes that precede
    // a block's entries.
    if (blockSize < 16)
        return links;
    const qsizetype blocks = (btree.size() - 76) / blockSize;
    // Follows a topic number to its address and title. Topic rows are 16 bytes long, so topic 3
    // has its title offset at byte 52 and its URL table offset at byte 56. An offset out of range
    // at any step leads to an empty address, which the caller skips.
    auto pageOf = [&](quint32 topic) -> std::pair<QString, QString> {
        const quint32 urlAt = Dword(topics, qsizetype(topic) * 16 + 8);
        const quint32 titleAt = Dword(topics, qsizetype(topic) * 16 + 4);
        const quint32 strAt = Dword(urlTable, qsizetype(urlAt) + 8);
        if (strAt == 0xFFFFFFFFu || qsizetype(strAt) + 8 >= urlStrings.size())
            return {};
        const qsizetype from = qsizetype(strAt) + 8, end = urlStrings.indexOf('\0', from);
        const QString local = QString::fromLatin1(urlStrings.mid(from, (end < 0 ? urlStrings.size() : end) - from));
        QString title;
        if (titleAt != 0xFFFFFFFFu && qsizetype(titleAt) < strings.size()) {
            const qsizetype e = strings.indexOf('\0', titleAt);
            title = QString::fromUtf8(strings.mid(titleAt, (e < 0 ? strings.size() : e) - titleAt));
        }
        return {local, title};
    };
    // Blocks already read; a chain that leads back to one of them ends the loop instead of running
    // forever.
    QSet<qsizetype> seen;
    for (qsizetype block = 0; block >= 0 && block < blocks && !seen.contains(block);) {
        seen.insert(block);
        // The block's first word is the count of unused bytes at its end. With blocks of 2048
        // bytes, block 1 starts at 76 + 2048 = 2124, and 100 unused bytes put stop at 4072.
        const qsizetype base = 76 + block * blockSize, stop = base + blockSize - Word(btree, base);
        const int entries = Word(btree, base + 2);
        qsizetype at = base + 12;
        for (int e = 0; e < entries && at < stop; ++e) {
            QString keyword;
            // The keyword is stored as 16-bit characters up to a zero; the step after the loop
            // passes over that zero.
            for (; at + 1 < stop; at += 2) {
                const quint16 c = Word(btree, at);
                if (c == 0)
                    break;
                keyword += QChar(c);
            }
            at += 2;
            const bool seeAlso = Word(btree, at) != 0;
            const quint32 count = Dword(btree, at + 12);
            at += 16;
            // A see-also entry holds a text in place of topic numbers. It is skipped and gives no
            // link, but must be walked over so that the next entry is read from its right start.
            if (seeAlso) {
                while (at + 1 < stop && Word(btree, at) != 0)
                    at += 2;
                at += 2;
            } else {
                // The count comes from the file, so the block's end limits the loop as well.
                for (quint32 k = 0; k < count && at + 4 <= stop; ++k, at += 4) {
                    const auto [local, title] = pageOf(Dword(btree, at));
                    if (!local.isEmpty() && !keyword.isEmpty())
                        links.push_back({keyword.trimmed(), local, title});
                }
            }
            at += 8;
        }
        const quint32 next = Dword(btree, base + 8);
        block = next == 0xFFFFFFFFu ? -1 : qsizetype(next);
    }
    return links;
}

// Returns true as soon as the tree gave any link, even if Store then found no page for it.
bool THhkReader::ReadCompiledIndex()
{
    if (!m_source.Compiled())
        return false;
    try {
        ChmFile chm(m_source.ChmFile);
        if (!chm.Contains(QStringLiteral("/$WWKeywordLinks/BTree")))
            return false;
        // A stream the file lacks reads as empty, which the bounds checks in ReadBinaryIndex turn
        // into missing addresses or titles.
        auto read = [&chm](const char *name) {
            const QString n = QLatin1String(name);
            return chm.Contains(n) ? chm.Read(n) : QByteArray();
        };
        const std::vector<THhkLink> raw = ReadBinaryIndex(read("/$WWKeywordLinks/BTree"), read("/#TOPICS"), read("/#URLTBL"),
                                                          read("/#URLSTR"), read("/#STRINGS"));
        LogMessage(QStringLiteral("Reading the compiled index: %1 links").arg(raw.size()));
        PrepareStore();
        const QString base = m_source.Unpacked();
        for (const THhkLink &link : raw) {
            const QString part = SplitLocalAnchor(link.ContextString).first;
            const std::optional<QString> path = SitemapLocalFile(m_source, base, part);
            if (!path || path->isEmpty())
                continue;
            QString cs = m_pageOfFile.value(SitemapFileKey(base, *path));
            if (cs.isEmpty())
                cs = ContextStringOfFile(*path);
            Store(link.Keyword, cs, link.Title.isEmpty() ? link.Keyword : link.Title);
        }
        return !raw.empty();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("ReadInHHK exception: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

// Loads what the tables already hold, so that a repeated import adds no second row for the same
// keyword or link. Pages are keyed by their case-folded context string and keep the exact spelling
// as the value.
void THhkReader::PrepareStore()
{
    Tdm &dm = m_dm;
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
}

void THhkReader::Run()
{
    // Local values are resolved against the first candidate's folder, even when the index file
    // itself was found elsewhere by the scan.
    const QString base = IncludeTrailingSlash(QFileInfo(m_source.FirstCandidate(QStringLiteral("hhk"))).absolutePath());
    QFile f(m_file);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot read ") + m_file);
    LogMessage(QStringLiteral("Reading in HHK file"));
    const QString text = DecodeSitemapText(f.readAll());

    PrepareStore();
    for (const THhkLink &link : ReadHhkLinks(text, m_source, base, m_pageOfFile.isEmpty() ? nullptr : &m_pageOfFile))
        Store(link.Keyword, link.ContextString, link.Title);
}

// The keyword is posted before its page is looked up, so a keyword whose pages are all unknown
// still gets its row, without links.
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
            // A failed post can leave the dataset in the middle of its append; it must return to
            // browsing before the next one. The keyword stays out of m_keywords, so its next link
            // tries again.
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
    // Compared and stored in the page's own spelling: links to "Setup" and "setup" both become the
    // one row that dsT spells "setup".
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
    // Numbering restarts whenever the parent changes: three keywords under one parent get 0, 1, 2
    // and the first under the next gets 0 again. This needs the rows of a parent to stand
    // together, as the sort by ParentID ensures.
    qint64 parent = -1;
    int sequence = 0;
    for (dm.dsK.First(); !dm.dsK.Eof(); dm.dsK.Next()) {
        const qint64 p = dm.dsK.FieldByName(u"ParentID").AsInt64();
        if (p != parent) {
            parent = p;
            sequence = 0;
        }
        // Posts only rows whose number changes. An empty Sequence is tested for by itself, so that
        // the first keyword of a parent gets a stored 0.
        if (dm.dsK.FieldByName(u"Sequence").IsNull() || dm.dsK.FieldByName(u"Sequence").AsInteger() != sequence) {
            dm.dsK.Edit();
            dm.dsK.FieldByName(u"Sequence").SetAsInteger(sequence);
            dm.dsK.Post();
        }
        ++sequence;
    }
    dm.dsK.Close();
    dm.dsK.Open();
    // Leaves the dataset open in the order of the new numbers.
    dm.dsK.SetSort(QStringLiteral("ParentID, Sequence"));
}

} // namespace qv
