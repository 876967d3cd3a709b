// Compile-time variables: each marker ("[$Name]") in a page being compiled, or in a title
// or entry, becomes the variable's content. The project's pages keep their markers.

#include "compiler/qv_Compile.h"

#include "common/qv_Log.h"
#include "data/qv_dm.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RVStream.h"
#include "platform/richtext/RVTable.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/system/Exception.h"

#include <QCheckBox>
#include <QListWidget>
#include <QStringDecoder>

namespace qv {

namespace {
// A content may hold its own marker: the number of replacements per variable and page is
// bounded, and so is the number of passes over a plain text.
constexpr int kMaxReplacementsPerVariable = 401;
constexpr int kMaxPlainTextPasses = 20;

bool VariablesDocHolds(const RVDocument &doc, QChar c);

// Whether a text item of the item (of its cells, for a table) holds the character.
bool VariablesItemHolds(const RVItem &item, QChar c)
{
    if (item.IsText())
        return QStringView(item.Text).contains(c);
    if (item.Table)
        for (int r = 0; r < item.Table->RowCount(); ++r)
            for (int col = 0; col < item.Table->ColCount(); ++col)
                if (const RVTableCell *cell = item.Table->Cell(r, col); cell && VariablesDocHolds(cell->Doc, c))
                    return true;
    return false;
}

bool VariablesDocHolds(const RVDocument &doc, QChar c)
{
    for (const RVItem &item : doc.Items())
        if (VariablesItemHolds(item, c))
            return true;
    return false;
}

// The first item at or after `from` that holds the character, itself or in a table cell;
// -1 when none does. A marker starting with a character that has no letter case is found
// (letter case ignored) only where that character is, and this search is the quick one:
// the search for the marker starts there, and most pages have no such character after
// their last marker.
int VariablesFirstItemHolding(const RVDocument &doc, QChar c, int from)
{
    const std::vector<RVItem> &items = doc.Items();
    for (size_t i = size_t(std::max(from, 0)); i < items.size(); ++i)
        if (VariablesItemHolds(items[i], c))
            return int(i);
    return -1;
}

bool HasNoLetterCase(QChar c) { return c.unicode() < 0x80 && !c.isLetter(); }
} // namespace

std::vector<TfrmCompile::VariableRow> TfrmCompile::VariableRows()
{
    std::vector<VariableRow> out;
    const bool tr = TranslationCompiled();
    DataSet &rows = tr ? m_dm.dsTrVar : m_dm.dsV;
    if (!rows.Active())
        return out;
    for (rows.First(); !rows.Eof(); rows.Next()) {
        VariableRow row;
        row.Marker = rows.FieldByName(u"Variable").AsString();
        if (!tr) {
            row.Content = rows.FieldByName(u"ReplaceWith").AsBytes();
            row.PlainText = rows.FieldByName(u"PlainText").AsBoolean();
        } else {
            row.Content = rows.FieldByName(u"ReplaceWithTranslated").AsBytes();
            // A translated variable takes the plain-text flag of its base row.
            const QVariant plain = m_dm.dsV.Lookup(QStringLiteral("ID"), rows.FieldByName(u"ID").AsInteger(), QStringLiteral("PlainText"));
            row.PlainText = plain.isValid() && !plain.isNull() && plain.toBool();
        }
        if (!row.Marker.isEmpty())
            out.push_back(std::move(row));
    }
    return out;
}

void TfrmCompile::WarnUnreadableVariable(const QString &marker, const QString &page, const QString &why)
{
    CompileWarning((page.isEmpty() ? QString() : QStringLiteral("Page ") + page + QStringLiteral(": ")) +
                   QStringLiteral("the variable ") + marker + QStringLiteral(" ") + why);
}

QString TfrmCompile::ContentPlainText(const QByteArray &content, const QString &marker, const QString &page)
{
    if (content.isEmpty())
        return {};
    if (const auto it = m_plainTexts.constFind(content); it != m_plainTexts.constEnd())
        return *it;
    QString text;
    if (RVStream::IsRVF(content)) {
        text = RVStream::ReadRVF(content, RVStyle::MakeDefault()).GetPlainText();
    } else {
        // Not what the Variables dialog stores: the bytes are taken as the text they most
        // likely are, and the author is told, so that no marker is left in the output.
        QStringDecoder utf8(QStringDecoder::Utf8);
        text = utf8(content);
        if (utf8.hasError())
            text = QString::fromLatin1(content);
        WarnUnreadableVariable(marker, page, QStringLiteral("holds no document stream; its content was used as plain text "
                                                            "(open Tools > Variables and save it again)"));
        return text;
    }
    if (m_plainTexts.size() >= 256)
        m_plainTexts.clear();
    m_plainTexts.insert(content, text);
    return text;
}

struct TfrmCompile::PreparedContent {
    QString plainText;
    std::unique_ptr<RVDocument> doc;
    bool merge = false;
};

// One marker of the row replaced; false when none is left. Raises when the content
// cannot be inserted: the document is then as it was before.
bool TfrmCompile::ReplaceOne(RVDocument &doc, const VariableRow &row, std::unique_ptr<PreparedContent> &prepared,
                             std::pair<int, int> &from, const QString &page)
{
    if (HasNoLetterCase(row.Marker.front())) {
        const int first = VariablesFirstItemHolding(doc, row.Marker.front(), from.first);
        if (first < 0)
            return false;
        if (first > from.first)
            from = {first, 0};
    }
    const RVDocument::TextMatch m = doc.FindText(row.Marker, from.first, from.second);
    if (!m)
        return false;
    // Nothing before this marker holds one and the content comes as items of its own (a
    // match never spans items), so the next search may start where this marker was: it
    // finds what a search from the top would. Inside a table cell it starts at the top.
    from = m.Doc == &doc ? std::pair{m.ItemNo, m.Offset} : std::pair{0, 0};
    RVDocument &d = *m.Doc;
    RVItem &found = d.GetItem(m.ItemNo);
    // Everything that can fail (reading the content) comes before the document changes, so
    // that a content which cannot be inserted leaves the page as it was, marker included.
    if (!prepared) {
        auto p = std::make_unique<PreparedContent>();
        if (row.PlainText || (!row.Content.isEmpty() && !RVStream::IsRVF(row.Content))) {
            p->plainText = ContentPlainText(row.Content, row.Marker, page);
        } else if (!row.Content.isEmpty()) {
            bool hadStyles = false;
            // Cells share the page's sheet, so the content is read once for every place.
            p->doc = std::make_unique<RVDocument>(RVStream::ReadRVF(row.Content, d.Style(), &hadStyles));
            p->merge = hadStyles;
        }
        prepared = std::move(p);
    }
    const int styleNo = found.StyleNo;
    const int paraNo = found.ParaNo;
    const bool wholeItem = found.Text.size() == row.Marker.size();
    RVDocument content(d.StylePtr());
    // The plain text takes the text style of the marker's place.
    if (!prepared->doc)
        content.LoadText(prepared->plainText, styleNo, paraNo);
    const RVDocument &insert = prepared->doc ? *prepared->doc : content;

    RVTextStyle &style = d.Style().TextStyles[styleNo];
    if (style.Protection != 0)
        style.Protection = 0;
    LogMessage(QStringLiteral("About to delete: \"") + found.Text.mid(m.Offset, row.Marker.size()) + QStringLiteral("\""));
    found.Text.remove(m.Offset, row.Marker.size());
    const int after = d.InsertDocument(m.ItemNo, m.Offset, insert, prepared->doc && prepared->merge);
    // The marker was a whole item: what is left of it is an empty item behind the content.
    if (wholeItem && after < d.ItemCount() && d.GetItem(after).IsText() && d.GetItem(after).Text.isEmpty())
        d.DeleteText(after, 0, 0);
    return true;
}

void TfrmCompile::ReplaceVariables(RVDocument &doc, const QString &page)
{
    SiMain().EnterMethod(QStringLiteral("ReplaceVariables"));
    int total = 0;
    // A compile replaces the variables of every page: the messages run now and then.
    static TMessagePump messages;
    try {
        for (const VariableRow &row : VariableRows()) {
            messages.NowAndThen();
            LogMessage(QStringLiteral("Searching for: ") + row.Marker);
            int count = 0;
            std::unique_ptr<PreparedContent> prepared;
            std::pair<int, int> from{0, 0};
            // Each search starts at the top again, so a content holding its own marker
            // is found again: the bound stops it.
            while (count < kMaxReplacementsPerVariable) {
                try {
                    if (!ReplaceOne(doc, row, prepared, from, page))
                        break;
                } catch (const std::exception &e) {
                    // The page keeps this marker; the same content would fail again.
                    LogMessage(QStringLiteral("InsertRVFFromStreamEd F8AN29 exception: ") + QString::fromUtf8(e.what()));
                    WarnUnreadableVariable(row.Marker, page, QStringLiteral("could not be inserted (") + QString::fromUtf8(e.what()) +
                                                                 QStringLiteral("); the marker was left in the page"));
                    break;
                }
                ++count;
            }
            total += count;
        }
        LogMessage(QStringLiteral("Overall=") + QString::number(total));
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("ReplaceVariables exception: ") + QString::fromUtf8(e.what()));
    }
    SiMain().LeaveMethod(QStringLiteral("ReplaceVariables"));
}

void TfrmCompile::ReplaceVariables(RichViewEdit &editor)
{
    RVDocument doc = editor.GetDocument();
    ReplaceVariables(doc);
    editor.LoadDocument(doc);
    editor.SetLinearCaretPos(0);
}

QString TfrmCompile::ReplaceDmVariables(const QString &text)
{
    try {
        const int start = text.indexOf(QLatin1String("[$"));
        if (start < 0)
            return text;
        const int end = text.indexOf(QLatin1Char(']'), start);
        if (end < 0)
            return text;
        const QString marker = text.mid(start, end - start + 1);
        const bool tr = TranslationCompiled();
        DataSet &rows = tr ? m_dm.dsTrVar : m_dm.dsV;
        if (!rows.Active() || !rows.Locate(QStringLiteral("Variable"), marker))
            return text;
        QString plain = ContentPlainText(rows.FieldByName(tr ? u"ReplaceWithTranslated" : u"ReplaceWith").AsBytes(), marker);
        plain.replace(QLatin1Char('\r'), QLatin1Char(' '));
        plain.remove(QLatin1Char('\n'));
        if (plain.isEmpty())
            return text;
        return text.left(start) + plain + text.mid(end + 1);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("ReplaceDmVariables exception: ") + QString::fromUtf8(e.what()));
        return text;
    }
}

QString TfrmCompile::ReplaceAllDmVariables(const QString &text)
{
    QString result = text;
    for (int pass = 0; pass < kMaxPlainTextPasses && result.contains(QLatin1String("[$")); ++pass)
        result = ReplaceDmVariables(result);
    return result;
}

void TfrmCompile::CompileWarning(const QString &line)
{
    if (line.isEmpty() || Warnings.contains(line))
        return;
    Warnings << line;
    SiMain().LogWarning(QStringLiteral("Compile warning: ") + line);
    if (lstWarnings) {
        lstWarnings->addItem(line);
        lstWarnings->show();
    }
}

} // namespace qv
