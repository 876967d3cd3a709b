#include "pages/qv_TreeViewRules.h"

#include "common/qv_Log.h"
#include "pages/qv_PageNodeData.h"
#include "platform/tree/VirtualTree.h"

#include <algorithm>

namespace qv {

namespace {

// Letters fold to capitals, so that "[", "\\", "]", "^", "_" and "`" (between the capitals and
// the small letters) sort after every letter, as the page lists always sorted them.
char16_t FoldAscii(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; }

} // namespace

int AnsiCompareText(const QString &a, const QString &b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = FoldAscii(a.at(i).unicode()), y = FoldAscii(b.at(i).unicode());
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int PrefixCompareText(const QString &typed, const QString &text)
{
    const qsizetype n = std::min(typed.size(), text.size());
    return AnsiCompareText(typed.left(n), text.left(n));
}

qint64 NumberOrZero(const QString &text)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    return ok ? v : 0;
}

int ContentsIcon(const TPageNodeData &rec, bool expanded)
{
    const int b = rec.ImageIndex;
    if (rec.PageKind != 0) {
        if (rec.Locked && b == 9)
            return 48;
        if (rec.Locked && b == 46)
            return 52;
        return b;
    }
    if (b == 1 || b == 2)
        return rec.Locked ? (expanded ? 49 : 50) : (expanded ? 2 : 1);
    if (b == 3 || b == 4)
        return rec.Locked ? (expanded ? 49 : 50) : (expanded ? 4 : 3);
    if (rec.Locked && b == 21)
        return 51;
    if (rec.Locked && b == 46)
        return 52;
    return b;
}

int NavigationIcon(const TPageNodeData &rec)
{
    if (rec.PageKind == 0 && (rec.ImageIndex >= 1 && rec.ImageIndex <= 4))
        return rec.Locked ? 49 : (rec.ImageIndex <= 2 ? 2 : 4);
    return ContentsIcon(rec, true);
}

int PopupIcon(const TPageNodeData &rec)
{
    if (rec.ReferencedProject > 0)
        return 56;
    return rec.Locked ? 54 : 53;
}

int StateImageOf(const QString &statusNumber)
{
    bool ok = false;
    const int n = statusNumber.trimmed().toInt(&ok);
    return ok && n > 0 ? n - 1 : -1;
}

bool ExcludedFromAnyOutput(const TPageNodeData &r)
{
    return r.ExcludeHtmlHelp || r.ExcludeWinHelp || r.ExcludeWebsiteHelp || r.ExcludePrintable || r.ExcludeRTF ||
           r.ExcludePDF || r.ExcludePocketPC || r.ExcludeEBook || r.ExcludeWxWidgets;
}

QString CsvQuote(const QString &field)
{
    if (!field.contains(QLatin1Char(',')) && !field.contains(QLatin1Char('"')) && !field.contains(QLatin1Char('\n')) &&
        !field.contains(QLatin1Char('\r')))
        return field;
    QString quoted = field;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

namespace {

void CheckAndOpen(VirtualTree *sender, VirtualNode *node, CheckState state)
{
    try {
        if (!sender || !node)
            return;
        sender->SetCheckState(node, state);
        sender->SetExpanded(node, true);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("IndexTreeCallBack exception: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace

void CheckNodeCallBack(VirtualTree *sender, VirtualNode *node, void *, bool &) { CheckAndOpen(sender, node, CheckState::Checked); }
void UncheckNodeCallBack(VirtualTree *sender, VirtualNode *node, void *, bool &) { CheckAndOpen(sender, node, CheckState::Unchecked); }

} // namespace qv
