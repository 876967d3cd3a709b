// The index writers' keyword filter, the keyword and page rows a compile reads once, and
// the clean-up of the editor's invisible highlight.
#include "compiler/qv_Compile.h"

#include "common/qv_Log.h"
#include "data/qv_dm.h"
#include "data/qv_dm_PageKeywords.h"
#include "platform/database/NoCase.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/system/Exception.h"

#include <QCheckBox>
#include <QTabWidget>
#include <algorithm>
#include <array>
#include <iterator>

namespace qv {

namespace {

constexpr int kInvisibleHighlight = 8053758; // 7AE3FE

// The exclusion flag of each output's keyword test, in the order of TPageFacts::Flags.
constexpr std::pair<const char *, const char16_t *> kExclusionFlags[] = {
    {"HtmlHelp", u"ExcludeHtmlHelp"}, {"Website", u"ExcludeWebsiteHelp"}, {"Printable", u"ExcludePrintable"},
    {"PDF", u"ExcludePDF"},           {"RTF", u"ExcludeRTF"},             {"PocketPC", u"ExcludePocketPC"},
    {"WxWidgets", u"ExcludeWxWidgets"}};
constexpr int kWxFlag = 6;

// -1 for an output whose pages carry no flag of their own.
int ExclusionFlag(const QString &type)
{
    for (int i = 0; i < kWxFlag; ++i)
        if (type == QLatin1String(kExclusionFlags[i].first))
            return i;
    return -1;
}

} // namespace

struct TfrmCompile::TPageFacts {
    QString ContextString;
    int Id = 0;
    bool Revised = false, ExternalOnly = false;
    std::array<bool, std::size(kExclusionFlags)> Flags{};
};

// The keyword and page rows as a query for one keyword or page finds them: a keyword's rows
// match it without case (the column's collation, for all of Unicode), a page is found by
// its exact context string, and where several rows qualify the first in the table counts.
struct TfrmCompile::TLookups {
    bool KeywordsRead = false, PagesRead = false, PagesReadable = true;
    QHash<QString, QStringList> KeywordPages; // folded keyword -> context strings of its rows
    QHash<QString, TPageFacts> Exact;         // context string -> its first page
    QHash<QString, TPageFacts> Folded;        // folded context string -> the first page matching it

    void ReadKeywords(Tdm &dm)
    {
        KeywordsRead = true;
        DataSet q(&dm.db);
        q.SetCommandText(QStringLiteral("select Keyword, ContextString from KeysTopics"));
        q.Open();
        Field &keyword = q.FieldByName(u"Keyword"), &cs = q.FieldByName(u"ContextString");
        for (q.First(); !q.Eof(); q.Next())
            if (!keyword.IsNull())
                KeywordPages[FoldCase(keyword.AsString())].append(cs.AsString());
    }

    void ReadPages(Tdm &dm)
    {
        PagesRead = true;
        try {
            QString columns = QStringLiteral("ID, ContextString, Revised, ExternalOnly");
            for (const auto &flag : kExclusionFlags)
                columns += QStringLiteral(", ") + QString::fromUtf16(flag.second);
            DataSet q(&dm.db);
            q.SetCommandText(QStringLiteral("select ") + columns + QStringLiteral(" from Topics order by ID"));
            q.Open();
            Field &id = q.FieldByName(u"ID"), &cs = q.FieldByName(u"ContextString"), &revised = q.FieldByName(u"Revised"),
                  &external = q.FieldByName(u"ExternalOnly");
            std::vector<Field *> flags;
            for (const auto &flag : kExclusionFlags)
                flags.push_back(&q.FieldByName(QStringView(flag.second)));
            for (q.First(); !q.Eof(); q.Next()) {
                if (cs.IsNull())
                    continue;
                TPageFacts p;
                p.ContextString = cs.AsString();
                p.Id = id.AsInteger();
                p.Revised = revised.AsBoolean();
                p.ExternalOnly = external.AsBoolean();
                for (size_t i = 0; i < flags.size(); ++i)
                    p.Flags[i] = flags[i]->AsBoolean();
                // Rows come in table order: the first of each name stays.
                const QString name = cs.AsString(), folded = FoldCase(name);
                if (!Exact.contains(name))
                    Exact.insert(name, p);
                if (!Folded.contains(folded))
                    Folded.insert(folded, p);
            }
        } catch (const std::exception &e) {
            PagesReadable = false;
            LogMessage(QStringLiteral("The pages' flags could not be read: ") + What(e));
        }
    }
};

TfrmCompile::LookupScope::LookupScope(TfrmCompile &dialog) : m_dialog(dialog)
{
    ++m_dialog.m_lookupScopes;
    HoldPageKeywords(m_dialog.m_dm, true);
}

TfrmCompile::LookupScope::~LookupScope()
{
    HoldPageKeywords(m_dialog.m_dm, false);
    if (--m_dialog.m_lookupScopes == 0)
        m_dialog.m_lookups.reset();
}

std::shared_ptr<TfrmCompile::TLookups> TfrmCompile::Lookups()
{
    if (m_lookupScopes == 0)
        return std::make_shared<TLookups>();
    if (!m_lookups)
        m_lookups = std::make_shared<TLookups>();
    return m_lookups;
}

QStringList TfrmCompile::KeywordPages(const QString &keyword)
{
    const std::shared_ptr<TLookups> l = Lookups();
    if (!l->KeywordsRead)
        l->ReadKeywords(m_dm);
    return l->KeywordPages.value(FoldCase(keyword));
}

std::optional<TfrmCompile::TPageRow> TfrmCompile::PageNoCase(const QString &contextString)
{
    const std::shared_ptr<TLookups> l = Lookups();
    if (!l->PagesRead)
        l->ReadPages(m_dm);
    const auto page = l->Folded.constFind(FoldCase(contextString));
    if (page == l->Folded.cend())
        return std::nullopt;
    return TPageRow{page->ContextString, page->Revised};
}

bool TfrmCompile::ExternalOnlyPage(const QString &contextString)
{
    const std::shared_ptr<TLookups> l = Lookups();
    if (!l->PagesRead)
        l->ReadPages(m_dm);
    const auto page = l->Folded.constFind(FoldCase(contextString));
    return page != l->Folded.cend() && page->ExternalOnly;
}

bool TfrmCompile::IncludeKeyword(const QString &keyword, const QString &outputType)
{
    bool result = true;
    try {
        const QStringList pages = KeywordPages(keyword);
        if (pages.isEmpty())
            return true;
        const std::shared_ptr<TLookups> l = Lookups();
        if (!l->PagesRead)
            l->ReadPages(m_dm);
        if (!l->PagesReadable)
            return true;
        std::vector<int> tests;
        if (const int flag = ExclusionFlag(outputType); flag >= 0)
            tests.push_back(flag);
        if (pcNav->currentWidget() == tsWxWidgets)
            tests.push_back(kWxFlag);
        const bool translated = TranslationCompiled() && m_dm.dsTrT.Active();
        int excluded = 0;
        for (const QString &cs : pages) {
            const auto page = l->Exact.constFind(cs);
            if (page == l->Exact.cend()) {
                // A keyword pointing at a page that is gone leads nowhere in any output.
                LogMessage(QStringLiteral("IncludeKeyword: the page of this keyword does not exist: ") + cs);
                ++excluded;
                continue;
            }
            if (page->Revised) {
                ++excluded;
                continue;
            }
            bool out = false;
            if (translated) {
                DataSet &tr = m_dm.dsTrT;
                const Bookmark here = tr.GetBookmark();
                // A page without a translated row tests no translated flag.
                if (tr.Locate(QStringLiteral("ID"), page->Id))
                    for (const int f : tests) {
                        const QStringView field(kExclusionFlags[f].second);
                        out = out || (tr.FindField(field) && tr.FieldByName(field).AsBoolean());
                    }
                if (here && tr.BookmarkValid(here))
                    tr.GotoBookmark(here);
            } else {
                for (const int f : tests)
                    out = out || page->Flags[size_t(f)];
            }
            if (out)
                ++excluded;
        }
        result = excluded < pages.size();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("IncludeKeyword exception: ") + QString::fromUtf8(e.what()));
    }
    return result;
}

void TfrmCompile::RemoveInvisibleHighlightColors(RVStyle &style)
{
    LogMessage(QStringLiteral("RemoveInvisibleHighlightColors"));
    try {
        for (RVTextStyle &ts : style.TextStyles)
            if (ts.BackColor == kInvisibleHighlight)
                ts.BackColor = kColorNone;
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("RemoveInvisibleHighlightColors exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmCompile::RemoveInvisibleHighlightColors(RichViewEdit &editor)
{
    editor.Format();
    RemoveInvisibleHighlightColors(editor.Style());
    editor.Format();
}

int TfrmCompile::vtICompareNodes(const QString &a, const QString &b)
{
    // Full Unicode without case, so that Cyrillic or Greek keywords sort as well as Latin.
    const int c = QString::compare(a.toCaseFolded(), b.toCaseFolded(), Qt::CaseSensitive);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

void TfrmCompile::SortVtI()
{
    std::stable_sort(vtI.begin(), vtI.end(), [](const QString &a, const QString &b) { return vtICompareNodes(a, b) < 0; });
}

} // namespace qv
