/*
 * Turns texts and lines into the bytes of an HTML Help list file and back, and builds the contents
 * tree in memory. A character set name first becomes an encoding record; the text conversions and
 * the saving both take the code page from it, so they agree on what the file can hold. Conversions
 * return Unicode text again, because the bytes are made only when the lines are saved. Characters
 * that do not fit become "?", and the loss is passed along in flags until it is logged or shown.
 * The tree joins database rows by ID to the order and levels of the main window's tree.
 */
#include "compiler/qv_HtmlHelpLists.h"

#include "common/qv_Charsets.h"
#include "common/qv_CodePages.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "compiler/qv_Compile.h"
#include "data/qv_PropertyStore.h"
#include "data/qv_dm.h"
#include "pages/qv_PageProperties.h"
#include "platform/forms/Dialogs.h"
#include "platform/system/CodePages.h"

#include <QFile>
#include <QHash>
#include "platform/system/CheckedFile.h"
#include <QSet>
#include <algorithm>

namespace qv {

// Code pages 0 and 1, and those the system does not support, fall back to the ANSI code page. The
// result can therefore be used for a conversion without a further check.
int THtmlListEncoding::FileCodePage() const
{
    return CodePage == 0 || CodePage == 1 || !IsSupportedCodePage(CodePage) ? AnsiCodePage() : CodePage;
}

// Only code pages in the set are accepted; another one, such as 65001, becomes 0 and so leads to
// the ANSI code page. The character set number is kept even then, since it is found separately. An
// empty name gives 0 for both.
THtmlListEncoding HtmlListEncoding(const QString &charsetName, bool utf8)
{
    THtmlListEncoding e;
    e.Utf8 = utf8;
    e.CharsetNumber = charsetName.isEmpty() ? 0 : GetCharsetNumber(charsetName).toInt();
    const int cp = charsetName.isEmpty() ? 0 : GetCodePageNumberForCharsetName(charsetName);
    static const QSet<int> usable = {0, 1, 874, 932, 936, 949, 950, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258};
    e.CodePage = usable.contains(cp) ? cp : 0;
    return e;
}

// Converts to the code page and back, so the returned text is already what a reader of the file
// will see.
QString ToListCodePage(const QString &text, const THtmlListEncoding &enc, bool *lost)
{
    if (FitsCodePage(text, AnsiCodePage()))
        return text;
    const int cp = enc.FileCodePage();
    // The loss is found here, before the "?" it leaves looks like a character of the text.
    bool l = false;
    QString out;
    try {
        out = CodePageToWide(WideToCodePage(text, cp, &l), cp);
    } catch (const std::exception &) {
        // If the conversion itself fails, only ASCII can be relied on: everything above 0x7F
        // becomes "?" and counts as lost.
        out = text;
        for (QChar &c : out)
            if (c.unicode() > 0x7F) {
                c = QLatin1Char('?');
                l = true;
            }
    }
    // Set to true but never reset, so a caller can collect the loss of many texts in one flag.
    if (l && lost)
        *lost = true;
    return out;
}

bool ConvertByLanguage(const QString &lid, QString &text, const THtmlListEncoding &enc)
{
    QByteArray bytes;
    int cp = 0;
    // Letter case in the ID is ignored. An empty or different ID matches none of the three and
    // returns false, and the caller then has to convert the text itself.
    if (lid.compare(QLatin1String("0x0402"), Qt::CaseInsensitive) == 0) {
        bytes = UnicodeToBulgarianAnsi(text);
        cp = 1251;
    } else if (lid.compare(QLatin1String("0x0419"), Qt::CaseInsensitive) == 0) {
        bytes = UnicodeToRussianAnsi(text);
        cp = 1251;
    } else if (lid.compare(QLatin1String("0x0415"), Qt::CaseInsensitive) == 0) {
        bytes = UnicodeToPolishAnsi(text);
        cp = 1250;
    } else {
        return false;
    }
    // The bytes are those of the language's code page; the file is written in its own.
    (void)enc;
    text = CodePageToWide(bytes, cp);
    return true;
}

// One wording for both the log line and the warning box.
QString ListLossText(const QString &fileName, int codePage)
{
    return QStringLiteral("Some characters of ") + fileName + QStringLiteral(" are not in code page ") + QString::number(codePage) +
           QStringLiteral(" and were written as \"?\"");
}

void WarnListCharactersLost(const QString &fileName, int codePage)
{
    WideMessageBox(QStringLiteral("IDS_WARNING"), ListLossText(fileName, codePage), QString(), MB_OK | MB_ICONWARNING);
}

// Ends every line with CR LF, the last one too, which ReadListLines relies on. lossy is filled in
// before the file is opened, so it is valid even when the result is false.
bool SaveListLines(const QStringList &lines, const QString &fileName, const THtmlListEncoding &enc, bool *lossy, bool lostBefore)
{
    QString text;
    for (const QString &l : lines)
        text += l + QStringLiteral("\r\n");
    QByteArray bytes;
    bool lost = false;
    if (enc.Utf8)
        bytes = QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    else
        bytes = WideToCodePage(text, enc.FileCodePage(), &lost);
    // Earlier losses must be added by hand, because a "?" that was put in before encodes without
    // any loss.
    lost = lost || lostBefore;
    if (lossy)
        *lossy = lost;
    if (lost)
        LogMessage(ListLossText(fileName, enc.FileCodePage()));
    CheckedFile f(fileName);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // A short write returns before commit, the step that completes the saving.
    if (f.write(bytes) != bytes.size())
        return false;
    return f.commit();
}

// Throws when the file cannot be opened, so that an unreadable file is not taken for an empty one;
// PostProcessHHKFile turns this into false.
QStringList ReadListLines(const QString &fileName, int codePage, bool *utf8)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(("Cannot read " + fileName).toStdString());
    QByteArray bytes = f.readAll();
    QString text;
    // The mark overrules the code page passed in. Its 3 bytes are cut off before decoding, so they
    // don't end up in the first line.
    const bool bom = bytes.startsWith("\xEF\xBB\xBF");
    if (utf8)
        *utf8 = bom;
    text = bom ? QString::fromUtf8(bytes.mid(3)) : CodePageToWide(bytes, codePage);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    // The final line end leaves an empty piece after the split: "a", CR LF, "b", CR LF gives "a",
    // "b" and "". Without its removal each reading and saving would add a blank line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Counts every occurrence, so a line with two tags adds 2. Only the bare tag matches; one with
// attributes is not counted, and neither is a closing tag.
int CountOpenLists(const QStringList &lines)
{
    int n = 0;
    for (const QString &l : lines)
        n += int(l.count(QLatin1String("<UL>"), Qt::CaseInsensitive));
    return n;
}

int CountCloseLists(const QStringList &lines)
{
    int n = 0;
    for (const QString &l : lines)
        n += int(l.count(QLatin1String("</UL>"), Qt::CaseInsensitive));
    return n;
}

// Loads the blob into a temporary store just to list its items. An error is logged and gives an
// empty list, so one bad page does not stop the loading of the tree.
QStringList PagePropertyItems(const QByteArray &blob)
{
    if (blob.isEmpty())
        return {};
    TPropertyStore store;
    const PagePropertiesLoad load = LoadPagePropertyBlob(store, blob, RvfPropertyItems, TPropertyStore::PageStoreFill::Empty);
    if (!load.Error.isEmpty()) {
        LogMessage(QStringLiteral("The page properties could not be read: ") + load.Error);
        return {};
    }
    return store.Items();
}

// Works in three steps: the Topics rows are gathered by ID, the translated rows are added to them,
// and then the nodes are made in the order of the main window's tree. A row that the tree does not
// mention gets no node.
TContentsTree TContentsTree::Load(TfrmCompile &dialog, bool translation, bool properties)
{
    Tdm &dm = dialog.DataModule();
    TContentsTree t;
    QHash<int, TContentsEntry> rows;
    {
        DataSet q(&dm.db);
        q.SetCommandText(QStringLiteral("select ID, ParentID, PageType, Title, ContextString, ImageIndex, HelpID, Revised, "
                                        "ExcludeHtmlHelp, ExcludeWxWidgets, ExcludeWebsiteHelp, ExcludePocketPC, ExcludePDF, "
                                        "ExcludeRTF, ExcludePrintable") +
                         QLatin1String(properties ? ", Properties from Topics" : " from Topics"));
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            TContentsEntry e;
            e.Id = q.FieldByName(u"ID").AsInteger();
            e.Parent = q.FieldByName(u"ParentID").AsInteger(); // the row's parent ID for now
            e.HasRow = true;
            e.PageType = q.FieldByName(u"PageType").AsString();
            e.Title = q.FieldByName(u"Title").AsString();
            e.ContextString = q.FieldByName(u"ContextString").AsString();
            e.ImageIndex = q.FieldByName(u"ImageIndex").AsInteger();
            e.HelpID = q.FieldByName(u"HelpID").AsInteger();
            e.Revised = q.FieldByName(u"Revised").AsBoolean();
            e.ExcludeHtmlHelp = q.FieldByName(u"ExcludeHtmlHelp").AsBoolean();
            e.ExcludeWxWidgets = q.FieldByName(u"ExcludeWxWidgets").AsBoolean();
            e.ExcludeWebsiteHelp = q.FieldByName(u"ExcludeWebsiteHelp").AsBoolean();
            e.ExcludePocketPC = q.FieldByName(u"ExcludePocketPC").AsBoolean();
            e.ExcludePDF = q.FieldByName(u"ExcludePDF").AsBoolean();
            e.ExcludeRTF = q.FieldByName(u"ExcludeRTF").AsBoolean();
            e.ExcludePrintable = q.FieldByName(u"ExcludePrintable").AsBoolean();
            if (properties)
                e.Properties = PagePropertyItems(q.FieldByName(u"Properties").AsBytes());
            rows.insert(e.Id, e);
        }
    }
    if (translation && dm.dsTrT.Active()) {
        DataSet &tr = dm.dsTrT;
        // The loop moves the position of a data set that is shared with the dialog, so the place
        // is remembered and restored. An empty set gives 0, and then nothing is restored.
        const Bookmark here = tr.IsEmpty() ? 0 : tr.GetBookmark();
        for (tr.First(); !tr.Eof(); tr.Next()) {
            const int id = tr.FieldByName(u"ID").AsInteger();
            auto it = rows.find(id);
            TContentsEntry blank;
            // A reference, so that the values land in the stored row. A translated row without a
            // Topics row is written to blank and dropped.
            TContentsEntry &e = it != rows.end() ? *it : blank;
            e.HasTrRow = true;
            e.TrExcludeHtmlHelp = tr.FieldByName(u"ExcludeHtmlHelp").AsBoolean();
            e.TrExcludeWxWidgets = tr.FieldByName(u"ExcludeWxWidgets").AsBoolean();
            e.TrExcludeWebsiteHelp = tr.FieldByName(u"ExcludeWebsiteHelp").AsBoolean();
            e.TrExcludePocketPC = tr.FieldByName(u"ExcludePocketPC").AsBoolean();
            e.TrExcludePDF = tr.FieldByName(u"ExcludePDF").AsBoolean();
            e.TrExcludeRTF = tr.FieldByName(u"ExcludeRTF").AsBoolean();
            e.TrExcludePrintable = tr.FieldByName(u"ExcludePrintable").AsBoolean();
            e.TrTitle = tr.FieldByName(u"TranslatedTitle").AsString();
            e.TrContextString = tr.FieldByName(u"ContextString").AsString();
        }
        if (here && tr.BookmarkValid(here))
            tr.GotoBookmark(here);
    }
    // The shape: the main window's tree as the walk gives it, each node under the last node
    // one level up.
    std::vector<int> path;
    for (const TCompileHost::ContentsNode &n : dialog.Host().ContentsTreeOrder()) {
        TContentsEntry e;
        // A node without a row is kept with its ID only and HasRow false, so that its children
        // still have a parent.
        if (const auto it = rows.constFind(n.TableID); it != rows.constEnd())
            e = *it;
        else
            e.Id = n.TableID;
        // The tree's flag replaces the one read from the row.
        e.Revised = n.Revised;
        e.Children.clear();
        // path holds the last node of each level. For levels 0, 1, 2, 1 it is [0, 1, 2] after the
        // third node; the fourth cuts it to [0], gets node 0 as parent and leaves [0, 3]. A
        // negative level counts as 0.
        path.resize(std::min(path.size(), size_t(std::max(n.Level, 0))));
        e.Parent = path.empty() ? kRoot : path.back();
        // Taken from the path and not from the node, so a jump from level 0 to level 3 gives level
        // 1 and no gap.
        e.Level = int(path.size());
        // The index the entry will have once it is appended below. A parent is always appended
        // before its children, so its place in Nodes already exists.
        const int index = int(t.Nodes.size());
        if (e.Parent == kRoot)
            t.RootChildren.push_back(index);
        else
            t.Nodes[size_t(e.Parent)].Children.push_back(index);
        path.push_back(index);
        t.Nodes.push_back(std::move(e));
    }
    return t;
}

} // namespace qv
