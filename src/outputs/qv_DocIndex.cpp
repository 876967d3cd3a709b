// The index of the printed document: every keyword with the pages it points to, under
// letter headings when asked. PDF and the printable document list page numbers, RTF
// page-reference fields the word processor fills.

#include "outputs/qv_DocIndex.h"

#include "common/qv_CodePages.h"
#include "common/qv_Log.h"
#include "common/qv_PageVariables.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "compiler/qv_Compile.h"
#include "compiler/qv_KeywordTree.h"
#include "data/qv_PropertyNumbers.h"
#include "data/qv_dm.h"
#include "outputs/qv_DocPdf.h"
#include "outputs/qv_DocStages.h"
#include "platform/database/DataSet.h"
#include "platform/forms/Dialogs.h"
#include "platform/system/CodePages.h"

#include <QCheckBox>
#include <QSet>

namespace qv {

namespace {

constexpr int kIndexTitleStyle = 0, kLetterStyle = 1, kEntryStyle = 2;
const QString kIndexIndentUnit = QStringLiteral("    ");

// The sheet grows with copies of style 0 until n exists. An empty font or a size of 0 or less
// keeps what the style already has, while the colour and the bold, italic and underline flags are
// always set.
void SetIndexStyle(RVStyle &sheet, int n, const QString &font, int size, int color, bool bold, bool italic, bool underline)
{
    while (sheet.TextStyles.Count() <= n) {
        RVTextStyle s = sheet.TextStyles[0];
        s.Standard = true;
        sheet.TextStyles.Add(s);
    }
    RVTextStyle &s = sheet.TextStyles[n];
    if (!font.isEmpty())
        s.FontName = font;
    if (size > 0)
        s.Size = size;
    s.Color = color;
    s.Style = (bold ? fsBold : 0) | (italic ? fsItalic : 0) | (underline ? fsUnderline : 0);
    s.Unicode = true;
}

// Maps the stored alignment to a paragraph style number: 0 to 0, 1 to 2, 2 to 3. Anything else
// gives -1, which RunAddIndex turns into paragraph 0.
int IndexParaOfAlignment(int align) { return align == 0 ? 0 : align == 1 ? 2 : align == 2 ? 3 : -1; }

// The "all included" test of the RTF and printable index: no condition switched off and no
// page left out of this output that keywords point to.
bool AllIncluded(DocCompileState &st)
{
    // When this returns true, AddEntries takes every keyword without asking IncludeKeyword. One
    // condition switched off is enough for false, and the contents tree is then not looked at.
    LogMessage(QStringLiteral("Checking to see if all index entries should be included or need checking"));
    bool all = true;
    {
        DataSet conditions(&st.dm.db);
        conditions.SetCommandText(QStringLiteral("select Use from Conditions"));
        conditions.Open();
        for (conditions.First(); !conditions.Eof(); conditions.Next())
            if (!conditions.FieldByName(u"Use").AsBoolean()) {
                all = false;
                LogMessage(QStringLiteral("boIncludeAll := False; ContextString: "));
                break;
            }
    }
    if (all) {
        // Context strings are case-folded on both sides, so that a difference in case alone does
        // not hide a match.
        QSet<QString> withKeywords;
        DataSet kt(&st.dm.db);
        kt.SetCommandText(QStringLiteral("select ContextString from KeysTopics"));
        kt.Open();
        for (kt.First(); !kt.Eof(); kt.Next())
            withKeywords.insert(kt.FieldByName(u"ContextString").AsString().toCaseFolded());
        for (const TContentsEntry &node : st.Tree.Nodes) {
            const bool flag = st.boTranslation ? (st.RtfFile() ? node.TrExcludeRTF : node.TrExcludePrintable)
                                               : (st.RtfFile() ? node.ExcludeRTF : node.ExcludePrintable);
            if (flag && withKeywords.contains(node.ContextString.toCaseFolded())) {
                all = false;
                LogMessage(QStringLiteral("boIncludeAll := False; ContextString: ") + node.ContextString);
                break;
            }
        }
    }
    SiMain().LogBool(QStringLiteral("Checks complete. boIncludeAll"), all);
    return all;
}

struct Candidate {
    int KeyId = 0;
    int Level = 0;
    QString Text;    // the text written
    QString Keyword; // the project's own keyword, which KeysTopics names
};

// The index entries in rvIndex; false when a status step saw the cancel.
bool AddEntries(DocCompileState &st, int codeStyle)
{
    // Works in two passes: the keywords are first collected as candidates in index order, then
    // each is looked up and written with its pages. On false rvIndex may hold part of the list,
    // and RunAddIndex returns without appending it.
    const bool pdf = st.Pdf(), rtf = st.RtfFile();
    const TListValues contextPages(st.SL_ContextPages); // the page numbers, read once
    std::vector<Candidate> candidates;
    // A translated row is tied to the project's own keyword by its Id, and KeysTopics is queried
    // by the own keyword, so this map leads from one to the other.
    QHash<int, QString> ownKeyword;
    const std::vector<KeyRow> own = ReadKeys(&st.dm.db, false);
    for (const KeyRow &r : own)
        ownKeyword.insert(r.Id, r.Keyword);
    if (st.boTranslation) {
        Connection *c = st.dm.dsTrK.GetConnection() ? st.dm.dsTrK.GetConnection() : &st.dm.dbTr;
        KeyTree tree = BuildTree(ReadKeys(c, true), true);
        SortByTextWithoutRepeats(tree);
        ProcessMessages();
        for (const int n : tree.Order()) {
            const KeyNode &k = tree.Nodes[size_t(n)];
            candidates.push_back({k.Id, k.Level, k.Text, ownKeyword.value(k.Id)});
        }
    } else {
        KeyTree tree = BuildTree(own, false);
        if (st.Property(pp::SortIndexAutomatically) == QLatin1String("Yes"))
            SortByKeyword(tree);
        const bool all = !pdf && AllIncluded(st);
        for (const int n : tree.Order()) {
            const KeyNode &k = tree.Nodes[size_t(n)];
            if (!all && !st.Dialog.IncludeKeyword(k.Text, st.OutputKind))
                continue;
            QString text = ReplaceTopicVariables(k.Text, TopicVariableFields());
            if (pdf)
                text = st.Dialog.ReplaceAllDmVariables(text);
            // k.Text goes in unreplaced as the Keyword, because the query below compares it with
            // the stored names; only the written text has its variables filled in.
            candidates.push_back({k.Id, k.Level, text, k.Text});
        }
    }

    const bool headings = st.DocBool(u"KUseAlphabeticalHeadings");
    const bool indent = !st.boTranslation || !pdf;
    // Every entry is written unless the PDF lists its own keywords: those keep an empty list.
    const bool needPages = st.boTranslation || !pdf;
    QString letter;
    DataSet pages(&st.dm.db);
    pages.SetCommandText(QStringLiteral("select * from KeysTopics where Keyword=:K"));
    for (const Candidate &c : candidates) {
        ProcessMessages();
        if (!UpdateCompileStatus(st, st.Text(QStringLiteral("IDS_PROGRESS_PROCESSING_INDEX_ENTRY")) + QLatin1Char(' ') + c.Text))
            return false;
        // In the project's own language only level 0 entries can open a letter, so subentries stay
        // under their parent's. In a translation entries of any level can.
        if (headings && (st.boTranslation || c.Level == 0)) {
            const QString first = IndexLetter(c.Text, AnsiCodePage());
            // Each letter is compared only with the one before, so an unsorted index can repeat a
            // heading: Apple, Bird, Ant gives A, B, A.
            if (first != letter) {
                if (!letter.isEmpty())
                    st.rvIndex.AddNL(QString(), kEntryStyle, 0);
                letter = first;
                st.rvIndex.AddNL(QStringLiteral("- ") + letter + QStringLiteral(" -"), kLetterStyle, 0);
            }
        }
        QStringList items;
        pages.Close();
        pages.ParamByName(QStringLiteral("K")).SetValue(c.Keyword);
        pages.Open();
        for (pages.First(); !pages.Eof(); pages.Next()) {
            ProcessMessages();
            // A page without a number (left out, or not found) gives no item.
            const QString number = contextPages.Value(pages.FieldByName(u"ContextString").AsString());
            if (number.isEmpty())
                continue;
            // For RTF the number is part of a bookmark name: 12 gives a PAGEREF field to p12,
            // whose empty result the word processor fills in. The PDF and the printable list write
            // the number itself.
            items << (rtf ? QStringLiteral("{\\field{\\*\\fldinst {PAGEREF p") + number + QStringLiteral(" \\\\h }}{\\fldrslt {}}}") : number);
        }
        if (needPages && items.isEmpty())
            continue;
        // Four spaces per level, so level 2 starts eight spaces in; a translated PDF index is
        // written flat.
        const QString text = (indent ? kIndexIndentUnit.repeated(std::max(0, c.Level)) : QString()) + c.Text;
        const QString list = QStringLiteral("  ") + items.join(QStringLiteral(", "));
        // The field codes need a style of their own, so an RTF entry is two items; paragraph -1
        // makes the second continue the line of the first.
        if (rtf) {
            st.rvIndex.AddNL(text, kEntryStyle, 0);
            st.rvIndex.AddNL(list, codeStyle, -1);
        } else {
            st.rvIndex.AddNL(text + list, kEntryStyle, 0);
        }
    }
    return true;
}

// Sets the styles, builds the title in rvIndex and appends it to rvAll, then empties rvIndex and
// builds the entries in it. A cancel during the entries leaves the page break and the title in
// rvAll.
void RunAddIndex(DocCompileState &st)
{
    const bool pdf = st.Pdf();
    st.rvIndex.Clear();
    InsertPageBreak(st.rvAll); // the index starts on a page of its own

    const bool trStyles = pdf && st.Dialog.xbxCompileTr && st.Dialog.xbxCompileTr->isChecked();
    RVStyle &sheet = st.rvIndex.Style();
    auto style = [&](int n, const char *prefix) {
        auto f = [&](const char *name) { return QLatin1String(prefix) + QLatin1String(name); };
        SetIndexStyle(sheet, n, st.DocString(f("Font"), trStyles), st.DocInt(f("Size"), 10, trStyles),
                      st.DocInt(f("Color"), 0, trStyles), st.DocBool(f("StyleBold"), trStyles),
                      st.DocBool(f("StyleItalic"), trStyles), st.DocBool(f("StyleUnderline"), trStyles));
    };
    // The title comes first because it is style 0, which SetIndexStyle copies to make missing
    // styles: on a sheet with a single style, a letter heading or entry without a font of its own
    // gets the title's.
    style(kIndexTitleStyle, "K");
    style(kLetterStyle, "KAH");
    style(kEntryStyle, "KW");
    const int codeStyle = st.RtfFile() ? RtfCodeStyle(sheet) : -1;

    // The title: only when the project's own title is set, also for a translation.
    if (!st.DocString(u"KTitle").isEmpty()) {
        const int para = IndexParaOfAlignment(st.DocInt(u"KAlignment"));
        QString title = st.boTranslation ? st.DocString(u"KTitleTranslated", true) : st.DocString(u"KTitle");
        title = ReplaceTopicVariables(title, TopicVariableFields());
        title = pdf ? st.Dialog.ReplaceAllDmVariables(title) : st.Dialog.ReplaceDmVariables(title);
        st.rvIndex.AddNL(title, kIndexTitleStyle, para < 0 ? 0 : para);
        st.rvIndex.AddNL(QString(), kEntryStyle, para < 0 ? 0 : para);
        try {
            // A title that cannot be appended is logged, and the entries still follow.
            AppendDocumentTo(st.rvAll, st.rvIndex);
        } catch (const std::exception &e) {
            LogInsertFailure(51, QString::fromUtf8(e.what()));
        }
        AddBlankParagraph(st.rvAll);
        st.rvIndex.Clear();
    }

    if (!AddEntries(st, codeStyle))
        return;
    if (st.boTranslation)
        LogMessage(QStringLiteral("AddIndexColumns"));
    AppendDocumentTo(st.rvAll, st.rvIndex);
    ForceMemoryFreedom();
}

} // namespace

QString IndexLetter(const QString &keyword, int codePage)
{
    if (keyword.isEmpty())
        return QString();
    // A character outside the basic plane takes two QChars, and half of the pair would not be a
    // character.
    const QString first = keyword.left(keyword.at(0).isHighSurrogate() && keyword.size() > 1 ? 2 : 1);
    if (!FitsCodePage(first, codePage))
        return first; // stays itself rather than a question mark
    const QChar c = first.at(0);
    // Only "a" to "z" are raised, by 32 (97 becomes 65). "é" stays "é", so it heads a group apart
    // from "E".
    if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
        return QString(QChar(c.unicode() - 32));
    return first;
}

void AddIndex(DocCompileState &st)
{
    if (!st.DocBool(u"IncludeIndex"))
        return;
    if (st.Pdf()) {
        RunAddIndex(st); // an error ends the compile through the driver
        return;
    }
    // RTF and printable: the bookmark numbers come from the contents.
    if (!st.DocBool(u"IncludeTOC"))
        return;
    // Errors stop here: they are logged, and what RunAddIndex had already put into rvAll stays.
    // LeaveMethod is then still reached, which keeps the two method calls matched.
    SiMain().EnterMethod(QStringLiteral("AddIndex"));
    try {
        RunAddIndex(st);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("AddIndex: ") + QString::fromUtf8(e.what()));
    }
    SiMain().LeaveMethod(QStringLiteral("AddIndex"));
}

} // namespace qv
