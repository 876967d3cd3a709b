// The index writers' keyword filter, and the clean-up of the editor's invisible highlight.
#include "compiler/qv_Compile.h"

#include "common/qv_Log.h"
#include "data/qv_dm.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RichViewEdit.h"

#include <QCheckBox>
#include <QTabWidget>
#include <algorithm>

namespace qv {

namespace {

constexpr int kInvisibleHighlight = 8053758; // 7AE3FE

const char16_t *ExclusionFlag(const QString &type)
{
    static const std::pair<const char *, const char16_t *> flags[] = {
        {"HtmlHelp", u"ExcludeHtmlHelp"}, {"Website", u"ExcludeWebsiteHelp"}, {"Printable", u"ExcludePrintable"},
        {"PDF", u"ExcludePDF"},           {"RTF", u"ExcludeRTF"},             {"PocketPC", u"ExcludePocketPC"}};
    for (const auto &[name, field] : flags)
        if (type == QLatin1String(name))
            return field;
    return nullptr;
}

} // namespace

bool TfrmCompile::IncludeKeyword(const QString &keyword, const QString &outputType)
{
    LogMessage(QStringLiteral("BEGIN IncludeKeyword: Keyword=") + keyword + QStringLiteral(", Type=") + outputType);
    bool result = true;
    try {
        DataSet q(&m_dm.db);
        q.SetCommandText(QStringLiteral("select * from KeysTopics where Keyword=:K"));
        q.ParamByName(QStringLiteral("K")).SetValue(keyword);
        q.Open();
        if (q.IsEmpty())
            return true;
        // Pages by exact context string, read apart from the page writer's own position.
        DataSet pages(&m_dm.db);
        // Only the columns the test reads: the page rows hold the page texts as well.
        pages.SetCommandText(QStringLiteral("select ID, ContextString, Revised, ExcludeHtmlHelp, ExcludeWebsiteHelp, ExcludePrintable, "
                                            "ExcludePDF, ExcludeRTF, ExcludePocketPC, ExcludeWxWidgets from Topics where ContextString=:C"));
        const char16_t *flag = ExclusionFlag(outputType);
        const bool wx = pcNav->currentWidget() == tsWxWidgets;
        const bool translated = TranslationCompiled() && m_dm.dsTrT.Active();
        int rows = 0, excluded = 0;
        for (q.First(); !q.Eof(); q.Next()) {
            ++rows;
            const QString cs = q.FieldByName(u"ContextString").AsString();
            pages.Close();
            pages.ParamByName(QStringLiteral("C")).SetValue(cs);
            pages.Open();
            bool found = false;
            for (pages.First(); !pages.Eof(); pages.Next())
                if (pages.FieldByName(u"ContextString").AsString() == cs) {
                    found = true;
                    break;
                }
            if (!found) {
                // A keyword pointing at a page that is gone leads nowhere in any output.
                LogMessage(QStringLiteral("IncludeKeyword: the page of this keyword does not exist: ") + cs);
                ++excluded;
                continue;
            }
            if (pages.FieldByName(u"Revised").AsBoolean()) {
                LogMessage(QStringLiteral("This is excluded cos of a Condition"));
                ++excluded;
                continue;
            }
            std::vector<const char16_t *> tests;
            if (flag)
                tests.push_back(flag);
            if (wx)
                tests.push_back(u"ExcludeWxWidgets");
            bool out = false;
            if (translated) {
                DataSet &tr = m_dm.dsTrT;
                const Bookmark here = tr.GetBookmark();
                // A page without a translated row tests no translated flag.
                if (tr.Locate(QStringLiteral("ID"), pages.FieldByName(u"ID").AsInteger()))
                    for (const char16_t *f : tests)
                        out = out || (tr.FindField(QStringView(f)) && tr.FieldByName(QStringView(f)).AsBoolean());
                if (here && tr.BookmarkValid(here))
                    tr.GotoBookmark(here);
            } else {
                for (const char16_t *f : tests)
                    out = out || (pages.FindField(QStringView(f)) && pages.FieldByName(QStringView(f)).AsBoolean());
            }
            if (out)
                ++excluded;
        }
        result = excluded < rows;
        LogMessage(QStringLiteral("END IncludeKeyword"));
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
