#include "mainwindow/editor/qv_LinkAnalysis.h"

#include "common/qv_UITexts.h"
#include "editor/qv_LinkModel.h"
#include "pages/qv_PageBlob.h"
#include "platform/database/Connection.h"
#include "platform/database/DataSet.h"
#include "platform/database/Field.h"
#include "platform/richtext/RVStream.h"
#include "platform/richtext/RVTable.h"

#include <QImage>
#include <QPainter>

namespace qv {

namespace {
constexpr int kHeaderColor = 39168;       // green
constexpr int kEveryOtherRow = 13434828;  // light green
constexpr int kSilver = 0xC0C0C0;
enum { tsPageHeading = 13, tsSection = 14, tsTotals = 15, tsHeader = 16, tsGood = 17, tsBad = 18 };

QString Text(const char *key, const char *english) { return LoadStrWDef(QLatin1String(key), QLatin1String(english)); }

QString Fold(const QString &s) { return s.toCaseFolded(); }

int CounterOf(const QString &kind)
{
    if (kind == QLatin1String("P"))
        return 1;
    if (kind == QLatin1String("I"))
        return 2;
    if (kind == QLatin1String("M"))
        return 3;
    return 0;
}

RVPicture Mark(bool good)
{
    QImage img(12, 12, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(good ? QColor(0, 150, 0) : QColor(200, 0, 0), 2));
    if (good) {
        p.drawLine(2, 6, 5, 9);
        p.drawLine(5, 9, 10, 2);
    } else {
        p.drawLine(2, 2, 10, 10);
        p.drawLine(10, 2, 2, 10);
    }
    p.end();
    return RVPicture::FromImage(img);
}

void SetCell(RVTable &t, int row, int col, const QString &text, int color, int para, int style)
{
    RVTableCell *cell = t.Cell(row, col);
    if (!cell)
        return;
    cell->Doc.Clear();
    cell->Doc.AddNL(text, style, para);
    if (color >= 0)
        cell->Color = color;
}

std::unique_ptr<RVTable> NewTable(int rows, int cols, const std::shared_ptr<RVStyle> &st, std::initializer_list<int> widths)
{
    auto t = std::make_unique<RVTable>(rows, cols, st);
    t->BestWidth = -100;
    t->CellPadding = 0;
    t->CellSpacing = 0;
    t->BorderSpacing = 1;
    t->BorderColor = kSilver;
    t->CellBorderColor = kSilver;
    t->CellBorderWidth = 1;
    int c = 0;
    for (int w : widths) {
        for (int r = 0; r < rows; ++r)
            if (RVTableCell *cell = t->Cell(r, c))
                cell->BestWidth = -w;
        ++c;
    }
    return t;
}

void AddSection(RVDocument &doc, const QString &text)
{
    doc.AddNL(QString(), 0, 0);
    doc.AddNL(QString(), 0, 0);
    auto t = NewTable(1, 1, doc.StylePtr(), {100});
    t->BorderWidth = 2;
    t->BorderColor = kColorBlack;
    t->BorderSpacing = 0;
    SetCell(*t, 0, 0, text, kHeaderColor, 2, tsSection);
    doc.AddTable(std::move(t), 0);
}

QString KindText(const QString &kind)
{
    if (kind == QLatin1String("TB"))
        return Text("IDS_TOPIC", "Topic") + QStringLiteral(" - ") + Text("IDS_BOOKMARK", "Anchor");
    if (kind == QLatin1String("P"))
        return Text("IDS_POPUP", "Popup");
    if (kind == QLatin1String("I"))
        return Text("IDS_INTERNET", "Internet");
    if (kind == QLatin1String("M"))
        return Text("IDS_MACRO", "Macro");
    return Text("IDS_TOPIC", "Topic");
}
} // namespace

TLinkChecker::TLinkChecker(Connection &project, bool brokenOnly) : m_db(project), m_brokenOnly(brokenOnly)
{
    DataSet q(&m_db);
    q.SetCommandText(QStringLiteral("select LinkID, LinkFromCS, LinkToCS, LinkType, Bookmark from Links"));
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        m_links.insert(q.Fields(0).AsInteger(), Row{q.Fields(1).AsString(), q.Fields(2).AsString(),
                                                    q.Fields(3).AsString().toUpper(), q.Fields(4).AsString()});
    q.Close();
    for (auto [table, map] : {std::pair{"Topics", &m_topicTitles}, std::pair{"Popups", &m_popupTitles}}) {
        q.SetCommandText(QStringLiteral("select ContextString, Title from ") + QLatin1String(table));
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            const QString key = Fold(q.Fields(0).AsString());
            if (!map->contains(key))
                map->insert(key, q.Fields(1).AsString());
        }
        q.Close();
    }
}

void TLinkChecker::Add(std::vector<TReportedLink> &out, const QString &kind, const QString &text, const QString &target,
                       const char *analysisKey)
{
    static const QHash<QString, QString> english = {
        {QStringLiteral("IDS_VERIFIED_OK"), QStringLiteral("Verified OK")},
        {QStringLiteral("IDS_NOT_VERIFIED_PLEASE_CHECK_MANUALLY"), QStringLiteral("Check URLs manually.")},
        {QStringLiteral("IDS_DESTINATION_PAGE_NO_LONGER_EXISTS"), QStringLiteral("The destination page no longer exists.")},
        {QStringLiteral("IDS_LINK_NO_LONGER_EXISTS"), QStringLiteral("This link no longer exists.")},
        {QStringLiteral("IDS_PASTED_LINK"),
         QStringLiteral("This link does not link to anything. It may be a pasted link from MS Word.")}};
    const QString key = QLatin1String(analysisKey);
    TReportedLink link{kind, text, target, LoadStrWDef(key, english.value(key)), false};
    // Judged by the key: two languages' texts may read alike.
    link.Good = key == QLatin1String("IDS_VERIFIED_OK") || key == QLatin1String("IDS_NOT_VERIFIED_PLEASE_CHECK_MANUALLY");
    (link.Good ? Counts.Good : Counts.Bad)[CounterOf(kind)]++;
    out.push_back(std::move(link));
}

void TLinkChecker::Check(const QString &tag, const QString &text, const QString &cs, std::vector<TReportedLink> &out)
{
    bool ok = false;
    const int id = tag.trimmed().toInt(&ok);
    if (!ok) {
        if (!text.trimmed().isEmpty()) {
            if (Log)
                Log(QStringLiteral("Bad link, selected text = ") + text.trimmed());
            Add(out, QStringLiteral("T"), text, QString(), "IDS_PASTED_LINK");
        }
        return;
    }
    auto it = m_links.find(id);
    if (it == m_links.end()) {
        if (!text.isEmpty())
            Add(out, QStringLiteral("T"), text, QString(), "IDS_LINK_NO_LONGER_EXISTS");
        return;
    }
    Row &row = it.value();
    if (row.LinkFromCS != cs) {
        m_db.Execute(QStringLiteral("UPDATE Links SET LinkFromCS = :C WHERE LinkID = :I"),
                     {{QStringLiteral("C"), cs}, {QStringLiteral("I"), id}});
        row.LinkFromCS = cs;
        ++Repairs;
        if (Log)
            Log(QStringLiteral("LINK FROMCS was damaged - repaired."));
    }
    if (row.LinkType == QLatin1String("X") || text.isEmpty())
        return;
    const QString target = Fold(row.LinkToCS);
    if (row.LinkType == QLatin1String("T")) {
        const QString kind = row.Bookmark.isEmpty() ? QStringLiteral("T") : QStringLiteral("TB");
        auto t = m_topicTitles.constFind(target);
        if (t == m_topicTitles.cend())
            Add(out, kind, text, row.LinkToCS, "IDS_DESTINATION_PAGE_NO_LONGER_EXISTS");
        else if (!m_brokenOnly)
            Add(out, kind, text, t.value(), "IDS_VERIFIED_OK");
    } else if (row.LinkType == QLatin1String("P")) {
        auto p = m_popupTitles.constFind(target);
        if (p != m_popupTitles.cend()) {
            if (!m_brokenOnly)
                Add(out, QStringLiteral("P"), text, p.value(), "IDS_VERIFIED_OK");
            return;
        }
        auto t = m_topicTitles.constFind(target);
        if (t == m_topicTitles.cend()) {
            Add(out, QStringLiteral("P"), text, row.LinkToCS, "IDS_DESTINATION_PAGE_NO_LONGER_EXISTS");
            return;
        }
        m_db.Execute(QStringLiteral("UPDATE Links SET LinkType = 'T' WHERE LinkID = :I"), {{QStringLiteral("I"), id}});
        row.LinkType = QStringLiteral("T");
        ++Repairs;
        if (Log)
            Log(QStringLiteral("LINK Type was damaged - changed from Popup to Topic."));
        if (!m_brokenOnly)
            Add(out, QStringLiteral("T"), text, t.value(), "IDS_VERIFIED_OK");
    } else if (row.LinkType == QLatin1String("I")) {
        if (!m_brokenOnly)
            Add(out, QStringLiteral("I"), text, row.LinkToCS, "IDS_NOT_VERIFIED_PLEASE_CHECK_MANUALLY");
    } else if (row.LinkType == QLatin1String("M")) {
        if (!m_brokenOnly)
            Add(out, QStringLiteral("M"), text, row.LinkToCS, "IDS_VERIFIED_OK");
    }
}

void TLinkChecker::CollectPageLinks(const RVDocument &doc, const QString &contextString, std::vector<TReportedLink> &out)
{
    ForEachItem(const_cast<RVDocument &>(doc), [&](RVDocument &d, int i, const QList<int> &) {
        const RVItem &item = d.GetItem(i);
        const bool link = (item.IsText() && d.Style().TextStyles.IsValid(item.StyleNo) &&
                           d.Style().TextStyles[item.StyleNo].Jump) ||
                          item.StyleNo == rvsHotPicture;
        if (link)
            Check(item.Tag, item.IsText() ? item.Text : QString(), contextString, out);
    });
}

RVDocument JoinPageRegions(const QByteArray &first, const QByteArray &second, const RVStyle &styles, QString *error)
{
    RVDocument doc(std::make_shared<RVStyle>(styles));
    for (const QByteArray *blob : {&first, &second}) {
        if (blob->isEmpty())
            continue;
        try {
            PageBlobState state = PageBlobState::Unpacked;
            QByteArray rvf = UnCompressStream(*blob, &state);
            if (rvf.isEmpty())
                rvf = *blob; // stored before compression
            RVStream::AppendRVF(rvf, doc);
        } catch (const std::exception &e) {
            if (error)
                *error = QString::fromUtf8(e.what());
        }
    }
    return doc;
}

std::shared_ptr<RVStyle> LinkReportStyles()
{
    auto st = std::make_shared<RVStyle>(RVStyle::MakeDefault());
    while (st->TextStyles.Count() <= tsBad)
        st->TextStyles.Add(st->TextStyles[0]);
    auto set = [&](int n, int size, bool bold, int color) {
        RVTextStyle &s = st->TextStyles[n];
        s.Size = size;
        s.Style = bold ? fsBold : 0;
        s.Color = color;
        s.Standard = false;
    };
    set(tsPageHeading, 11, true, kColorBlack);
    set(tsSection, 13, true, kColorWhite);
    set(tsTotals, 10, true, kColorWhite);
    set(tsHeader, 10, true, kColorWhite);
    set(tsGood, 9, false, kColorBlack);
    set(tsBad, 9, false, 0x0000C0);
    while (st->ParaStyles.Count() < 4)
        st->ParaStyles.Add(st->ParaStyles[0]);
    st->ParaStyles[1].Alignment = rvaLeft;
    st->ParaStyles[2].Alignment = rvaCenter;
    st->ParaStyles[3].Alignment = rvaRight;
    return st;
}

RVDocument BuildLinkReport(const std::vector<TLinkAnalysisPage> &pages, const TLinkAnalysisCounts &counts,
                           const TLinkReportTexts &texts, bool popupsSection)
{
    RVDocument doc(LinkReportStyles());
    const auto st = doc.StylePtr();
    {
        auto t = NewTable(1, 2, st, {80, 10});
        t->BorderWidth = 2;
        t->BorderColor = kColorBlack;
        t->BorderSpacing = 0;
        SetCell(*t, 0, 0, texts.Title, kHeaderColor, 2, tsSection);
        SetCell(*t, 0, 1, texts.DateTime, kHeaderColor, 2, tsHeader);
        doc.AddTable(std::move(t), 0);
    }
    const RVPicture good = Mark(true), bad = Mark(false);
    bool popupsStarted = false;
    auto pageTable = [&](const TLinkAnalysisPage &page) {
        doc.AddNL(QString(), 0, 0);
        auto h = NewTable(1, 1, st, {100});
        h->BorderSpacing = 0;
        const QString label = page.Popup ? Text("IDS_POPUP", "Popup") : Text("IDS_TOPIC", "Topic");
        SetCell(*h, 0, 0, QLatin1Char('[') + label + QStringLiteral("]: ") + page.Title, -1, 0, tsPageHeading);
        doc.AddTable(std::move(h), 0);
        const int n = int(page.Links.size());
        auto t = NewTable(n + 1, 5, st, {5, 10, 30, 35, 20});
        const QString heads[5] = {QString(), Text("IDS_TYPE", "Type"), Text("IDS_LINK_TEXT", "Link Text"),
                                  Text("IDS_LINKS_TO", "Links To") + QStringLiteral("..."), Text("IDS_ANALYSIS", "Analysis")};
        for (int c = 0; c < 5; ++c)
            SetCell(*t, 0, c, heads[c], kHeaderColor, 2, tsHeader);
        for (int i = 0; i < n; ++i) {
            const TReportedLink &l = page.Links[size_t(i)];
            const int style = l.Good ? tsGood : tsBad;
            const int color = i % 2 == 1 ? kEveryOtherRow : -1;
            RVTableCell *mark = t->Cell(i + 1, 0);
            mark->Doc.Clear();
            mark->Doc.AddPicture(QStringLiteral("img"), l.Good ? good : bad, 0);
            mark->Doc.AddNL(QStringLiteral(" "), style, -1);
            if (color >= 0)
                mark->Color = color;
            SetCell(*t, i + 1, 1, KindText(l.Kind), color, 0, style);
            SetCell(*t, i + 1, 2, QStringLiteral("...") + l.Text + QStringLiteral("..."), color, 0, style);
            SetCell(*t, i + 1, 3, l.Target, color, 0, style);
            SetCell(*t, i + 1, 4, l.Analysis, color, 0, style);
        }
        doc.AddTable(std::move(t), 0);
    };
    for (const TLinkAnalysisPage &page : pages) {
        if (page.Popup && !popupsStarted && popupsSection) {
            AddSection(doc, Text("IDS_POPUPS", "Popups"));
            popupsStarted = true;
        }
        if (!page.Links.empty())
            pageTable(page);
    }
    if (popupsSection && !popupsStarted)
        AddSection(doc, Text("IDS_POPUPS", "Popups"));
    AddSection(doc, Text("IDS_SUMMARY", "Summary"));
    auto s = NewTable(6, 3, st, {70, 15, 15});
    SetCell(*s, 0, 0, Text("IDS_TYPE", "Type"), kHeaderColor, 2, tsHeader);
    SetCell(*s, 0, 1, Text("IDS_BAD_LINKS", "Bad Links"), kHeaderColor, 2, tsHeader);
    SetCell(*s, 0, 2, Text("IDS_GOOD_LINKS", "Good Links"), kHeaderColor, 2, tsHeader);
    const QString labels[4] = {Text("IDS_TOPICS", "Topics"), Text("IDS_POPUPS", "Popups"), Text("IDS_INTERNET", "Internet"),
                               Text("IDS_MACRO", "Macro")};
    int badSum = 0, goodSum = 0;
    for (int k = 0; k < 4; ++k) {
        const int color = k % 2 == 1 ? kEveryOtherRow : -1;
        SetCell(*s, k + 1, 0, labels[k], color, 1, 0);
        SetCell(*s, k + 1, 1, QString::number(counts.Bad[k]), color, 3, 0);
        SetCell(*s, k + 1, 2, QString::number(counts.Good[k]), color, 3, 0);
        badSum += counts.Bad[k];
        goodSum += counts.Good[k];
    }
    SetCell(*s, 5, 0, QString(), kHeaderColor, 3, tsTotals);
    SetCell(*s, 5, 1, QString::number(badSum), kHeaderColor, 3, tsTotals);
    SetCell(*s, 5, 2, QString::number(goodSum), kHeaderColor, 3, tsTotals);
    doc.AddTable(std::move(s), 0);
    return doc;
}

} // namespace qv
