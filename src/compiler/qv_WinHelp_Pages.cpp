// The topic and popup passes: every page goes into the assembly document with the markers
// of its WinHelp footnotes and regions, and the document is written out as an RTF part
// after about 1000 topics or 50 popups, so that no part grows too large.

#include "compiler/qv_WinHelp.h"

#include "common/qv_Log.h"
#include "common/qv_PageVariables.h"
#include "common/qv_UITexts.h"
#include "compiler/qv_Compile.h"
#include "compiler/qv_CompileHost.h"
#include "compiler/qv_CompileWarnings.h"
#include "pages/qv_PageBlob.h"
#include "data/qv_DataHost.h"
#include "data/qv_PropertyStore.h"
#include "data/qv_dm.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RVItem.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/formats/RVRtfWriter.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include "platform/system/CheckedFile.h"
#include <QHash>
#include <QLabel>

namespace qv {

namespace {

constexpr int kTopicsPerPart = 1000;
constexpr int kPopupsPerPart = 50;

// Fills in the variables that depend on one page, such as its title and help ID. This has to
// happen while the region is still a document of its own: once appended to rvAll, its items no
// longer tell which page they came from. Items without "[$" are not touched.
void ReplaceReservedVariables(RVDocument &doc, const TopicVariableFields &fields, const QDateTime &now)
{
    for (int i = 0; i < doc.ItemCount(); ++i)
        if (doc.GetItem(i).IsText() && doc.GetItemText(i).contains(QLatin1String("[$")))
            doc.SetItemText(i, ReplaceTopicVariables(doc.GetItemText(i), fields, now));
}

// Alignment of the paragraph that the first item belongs to; an empty document or an invalid
// paragraph style counts as left.
int FirstAlignment(const RVDocument &doc)
{
    if (doc.IsEmpty())
        return rvaLeft;
    const int para = doc.GetItemPara(0);
    return doc.Style().ParaStyles.IsValid(para) ? doc.Style().ParaStyles[para].Alignment : int(rvaLeft);
}

// The test for an empty document comes first, since the index of the last item would otherwise be
// -1.
bool EndsWithPageBreak(const RVDocument &doc)
{
    return !doc.IsEmpty() && doc.GetItemStyle(doc.ItemCount() - 1) == rvsPageBreak;
}

void LogRegionError(const char *operation, const QString &label, const QString &what)
{
    const QString op = QLatin1String(operation);
    LogMessage(op + QLatin1Char(' ') + label + QStringLiteral(" exception: ") + what);
    WriteLogLine(QStringLiteral("* EXCEPT ") + op + QLatin1Char(' ') + label + QStringLiteral(": ") + what, 0);
}

// WinHelp orders a browse sequence by comparing text, so unpadded "10" would come before "9".
// Zeros in front bring the value to 11 characters: "42" becomes "00000000042". Longer values pass
// unchanged.
QString PadBrowse(const QString &value)
{
    return value.size() >= 11 ? value : QString(11 - value.size(), QLatin1Char('0')) + value;
}

} // namespace

// Markers added one after another share a paragraph, since -1 starts no new one. EndsWithPageBreak
// is false for an empty document, hence the separate IsEmpty test.
void TWinHelpCompile::AppendMarker(const QString &text)
{
    // A marker continues the last paragraph; after a page break (or in an empty document)
    // it starts one.
    rvAll.AddNL(text, 0, rvAll.IsEmpty() || EndsWithPageBreak(rvAll) ? 0 : -1);
}

// Loads one region from its blob, fills in the page's variables and appends it with its markers to
// rvAll. False means that the region had nothing to show and nothing was added; the caller decides
// whether the page needs filler. A blob with a problem is logged and reported, and whatever could
// be read still goes on through the steps below. The popup flag affects just the wording of that
// warning.
bool TWinHelpCompile::AppendRegion(const QByteArray &blob, const QString &loadLabel, const QString &insertLabel, bool nonscroll, const QString &title,
                                   int helpId, const QString &contextString, const QDateTime &modified, bool popup)
{
    QString problem;
    RVDocument region = PageDocumentOfBlob(blob, rvAll.Style(), contextString, &problem);
    if (!problem.isEmpty()) {
        LogRegionError(loadLabel == QLatin1String("ABC60") ? "LoadRVFFromStream" : "InsertRVFFromStreamEd", loadLabel, problem);
        m_dialog.CompileWarning(UnreadablePageWarning(title, problem, popup));
    }
    region.DeleteUnusedStyles(true, true, true);
    ReplaceReservedVariables(region, {title, helpId, contextString, modified}, Clock());
    if (nonscroll) {
        if (IsRichViewEmpty(region))
            return false;
    } else if (region.IsEmpty()) {
        return false;
    }
    // A region starting with text has its first paragraph merged into the markers' paragraph and
    // would lose its own alignment there. It is read beforehand and carried by a marker; left
    // needs none.
    const int align = FirstAlignment(region);
    // A failing insertion leaves out this region only; the pages already assembled stay.
    const int before = rvAll.ItemCount();
    try {
        // This marker and ENDKEEPN enclose the nonscrolling region, so they must be added as a
        // pair.
        if (nonscroll)
            AppendMarker(QStringLiteral("[$#KEEPN]"));
        if (align == rvaCenter)
            AppendMarker(nonscroll ? QStringLiteral("[$#2QC]") : QStringLiteral("[$#2QC2]"));
        else if (align == rvaRight)
            AppendMarker(nonscroll ? QStringLiteral("[$#2QR]") : QStringLiteral("[$#2QR2]"));
        if (!region.IsEmpty()) {
            RVItem &first = region.GetItem(0);
            if (first.IsText())
                first.ParaStart = false; // the region's first paragraph continues the markers' one
            rvAll.AppendDocument(region, true);
        }
        if (nonscroll)
            AppendMarker(QStringLiteral("[$#ENDKEEPN]"));
    } catch (const std::exception &e) {
        // Takes back the markers too. With 120 items before the call, everything from index 120 on
        // goes, so no KEEPN is left without its ENDKEEPN.
        if (rvAll.ItemCount() > before)
            rvAll.DeleteItems(before, rvAll.ItemCount() - before);
        LogRegionError("InsertRVFFromStreamEd", insertLabel, QString::fromUtf8(e.what()));
    }
    // Also reached after a rolled-back insertion, so the caller does not treat a failed region as
    // an empty one.
    return true;
}

// Saves rvAll as the next RTF part. The part number comes from the length of RtfFileList, which
// topics and popups share: after three topic parts the first popup part is number 4, with a "P"
// before the number. rvAll is not cleared here; a caller that goes on filling it must do that. On
// failure StopMessagePath holds the path and the result is false.
bool TWinHelpCompile::WritePart(bool popup)
{
    // The replacement has to come before WarnAboutMarkersLeft, which would otherwise see variables
    // that are still due to be filled in.
    m_dialog.ReplaceVariables(rvAll);
    const QString name = Base + (popup ? QStringLiteral("P") : QString()) + WinHelpPartNumber(int(RtfFileList.size()) + 1) +
                         QStringLiteral(".rtf");
    WarnAboutMarkersLeft(m_dialog, name, rvAll.GetPlainText());
    RtfFileList << name;
    rvAll.DeleteUnusedStyles(true, true, true);
    const QString path = QDir(OutFolder).filePath(name);
    RVRtfSaveOptions options;
    // The same switch is tested in rvAllURLNeeded. Both have to agree, or the writer's link form
    // would not fit the text supplied for it.
    options.LinkMode = BO_RTF_WINHELP_LINKS ? rvrlWinHelp : rvrlField;
    options.CodePage = CodePage();
    options.OnWriteHyperlink = [this](const RVDocument &doc, int itemNo, RVSaveFormat, QString &target, QString &) {
        rvAllURLNeeded(doc, itemNo, target);
    };
    options.OnSaveComponentToFile = [this](const RVDocument &doc, int itemNo, RVControl *control, RVSaveFormat format,
                                           QString &out) { rvAllSaveComponentToFile(doc, itemNo, control, format, out); };
    try {
        RVRtfWriter::SaveRTF(rvAll, path, options);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("Saving ") + path + QStringLiteral(" failed: ") + QString::fromUtf8(e.what()));
        StopMessagePath = path;
        return false;
    }
    ProcessMessages();
    return true;
}

// Finds the help ID after which TopicPass leaves out the page break, so it has to run before that
// pass. It looks at no more than the last three contents nodes, from the end backwards, and takes
// the first one of page type T: with ten nodes, indexes 9, 8 and 7. The value stays 0 if none
// fits.
void TWinHelpCompile::FindLastTopicHelpID()
{
    iLastTopicHelpID = 0;
    const auto nodes = m_dialog.Host().ContentsTreeOrder();
    DataSet d(&m_dm.db);
    d.SetCommandText(QStringLiteral("select PageType, HelpID from Topics where ID=:ID"));
    for (int back = 0; back < 3 && back < int(nodes.size()); ++back) {
        // The query is closed and opened again to run with the new ID.
        d.ParamByName(QStringLiteral("ID")).SetValue(nodes[nodes.size() - 1 - size_t(back)].TableID);
        d.Close();
        d.Open();
        if (!d.IsEmpty() && d.FieldByName(u"PageType").AsString().toUpper() == QLatin1String("T")) {
            iLastTopicHelpID = d.FieldByName(u"HelpID").AsInteger();
            LogMessage(QStringLiteral("Last Topic HelpID is: ") + QString::number(iLastTopicHelpID));
            break;
        }
    }
    LogMessage(QStringLiteral("iLastTopicHelpID=") + QString::number(iLastTopicHelpID));
}

// Walks the contents tree in its order and turns the topic pages into markers and regions in
// rvAll. False means cancelled or not saved; Cancelled tells the two apart.
bool TWinHelpCompile::TopicPass()
{
    const bool tr = Translation();
    const QString processing = LoadStrWDef(QStringLiteral("IDS_2_PROCESSING"), QStringLiteral("Processing"));
    int processed = 0;
    BrowseNumber = 1;
    // One query for the pass; each page's row is reached by its bookmark.
    DataSet row(&m_dm.db);
    row.SetCommandText(QStringLiteral("select * from Topics"));
    row.Open();
    QHash<int, Bookmark> rows;
    for (row.First(); !row.Eof(); row.Next())
        rows.insert(row.FieldByName(u"ID").AsInteger(), row.GetBookmark());
    for (const TCompileHost::ContentsNode &node : m_dialog.Host().ContentsTreeOrder()) {
        const auto found = rows.constFind(node.TableID);
        if (found != rows.constEnd())
            row.GotoBookmark(*found);
        if (found == rows.constEnd()) {
            LogMessage(QStringLiteral("TOPIC: no Topics row for page ") + QString::number(node.TableID) +
                       QStringLiteral(", left out"));
            continue;
        }
        const QString rowTitle = row.FieldByName(u"Title").AsString();
        LogMessage(QStringLiteral("TOPIC: ") + rowTitle);
        // Pages skipped here or further down take no place in the part count, no browse number and
        // no map line.
        if (node.Revised || row.FieldByName(u"ExcludeWinHelp").AsBoolean())
            continue;
        QString title = rowTitle;
        QByteArray rv = row.FieldByName(u"RV").AsBytes(), rvNonscroll = row.FieldByName(u"RVNonscroll").AsBytes();
        // A translation replaces the title and both regions. Page type, context string, help ID,
        // properties and date still come from the Topics row, so links reach the translated page
        // by the same context string.
        if (tr) {
            DataSet &t = m_dm.dsTrT;
            if (!t.Active() || !t.Locate(QStringLiteral("ID"), node.TableID)) {
                LogMessage(QStringLiteral("TOPIC: no translated row for ") + rowTitle + QStringLiteral(", left out"));
                continue;
            }
            if (t.FieldByName(u"ExcludeWinHelp").AsBoolean())
                continue;
            title = t.FieldByName(u"TranslatedTitle").AsString();
            rv = t.FieldByName(u"RVTranslation").AsBytes();
            rvNonscroll = t.FieldByName(u"RVNonscrollTranslation").AsBytes();
        }
        Status(processing + QStringLiteral(" \"") + title + QLatin1Char('"'));
        // Cancelling returns before the page is added and without saving the part in progress.
        if (m_dialog.CancelRequested) {
            Cancelled = true;
            return false;
        }
        LogMessage(QStringLiteral("Saving ") + title);
        if (row.FieldByName(u"PageType").AsString().toUpper() != QLatin1String("T"))
            continue;
        // The 1001st topic first causes the 1000 before it to be saved, then opens the next part
        // itself. The counter restarts at 0 without counting that topic, so later parts can hold
        // 1001.
        if (++processed > kTopicsPerPart) {
            LogMessage(QStringLiteral("iTopicsProcessed > iTopicsBreakPoint"));
            processed = 0;
            if (!WritePart(false))
                return false;
            // Cleared after a successful save alone; the new part then starts without a page
            // break.
            rvAll.Clear();
            LogMessage(QStringLiteral("Finished this stage of split and stitch"));
        }
        TPropertyStore props;
        props.LoadFromUtf16(row.FieldByName(u"Properties").AsBytes());
        const QString cs = row.FieldByName(u"ContextString").AsString();
        const int helpId = row.FieldByName(u"HelpID").AsInteger();
        const QDateTime modified = row.FieldByName(u"ModifiedDateTime").AsDateTime();
        const TopicVariableFields fields{title, helpId, cs, modified};
        AddMapLine(cs, helpId);

        // A footnote marker encloses its value: context string "intro" gives
        // [$#FOOTNOTE]intro[$#2BAR]. They go before the regions because the page's text continues
        // their paragraph.
        AppendMarker(QStringLiteral("[$#FOOTNOTE]") + cs + QStringLiteral("[$#2BAR]"));
        AppendMarker(QStringLiteral("[$#FOOTNOTE_TITLE]") +
                     m_dialog.ReplaceAllDmVariables(ReplaceTopicVariables(title, fields, Clock())) + QStringLiteral("[$#2BAR]"));
        // Keywords are looked up by context string, with 1 selecting the translated ones. The
        // page's own variables are replaced before the general ones, as in the title.
        const QString keys =
            m_dialog.ReplaceAllDmVariables(ReplaceTopicVariables(m_dm.GetKeywords(cs, tr ? 1 : 0), fields, Clock()));
        if (!keys.isEmpty())
            AppendMarker(QStringLiteral("[$#FOOTNOTE_KEYS]") + keys + QStringLiteral("[$#2BAR]"));
        // Removes leading spaces only; spaces at the end count as part of the value.
        auto leadTrimmed = [&](int n) {
            QString v = props.Get(n);
            int i = 0;
            while (i < v.size() && v[i] == QLatin1Char(' '))
                ++i;
            return v.mid(i);
        };
        // The trimmed text decides, so " 0" counts as "0" and gives no footnote, but the property
        // is written as stored.
        if (const QString a = leadTrimmed(5); !a.isEmpty() && a != QLatin1String("0"))
            AppendMarker(QStringLiteral("[$#FOOTNOTE_A]") + props.Get(5) + QStringLiteral("[$#2BAR]"));
        if (const QString b = leadTrimmed(6); !b.isEmpty() && b != QLatin1String("N"))
            AppendMarker(QStringLiteral("[$#FOOTNOTE_B]") + props.Get(6) + QStringLiteral("[$#2BAR]"));
        // Empty and "Yes" both mean no macro here, and a value with a space after its first
        // character is left out as well.
        if (const QString m = leadTrimmed(7); !m.isEmpty() && m != QLatin1String("Yes") && !m.contains(QLatin1Char(' ')))
            AppendMarker(QStringLiteral("[$#FOOTNOTE_TOPICMACRO]") + m + QStringLiteral("[$#2BAR]"));
        // Automatic browsing puts the topics into one sequence named main, in contents order.
        // BrowseNumber is not reset at a split, so the sequence runs on across the parts.
        // Otherwise the row's own BrowseName and BrowseID are used, and an empty or "0" ID leaves
        // the topic out of browsing.
        if (m_dialog.xbxAutoBrowse->isChecked()) {
            AppendMarker(QStringLiteral("[$#FOOTNOTE_BROWSE]main : ") + PadBrowse(QString::number(BrowseNumber++)) +
                         QStringLiteral("[$#2BAR]"));
        } else if (const QString id = row.FieldByName(u"BrowseID").AsString(); !id.isEmpty() && id != QLatin1String("0")) {
            AppendMarker(QStringLiteral("[$#FOOTNOTE_BROWSE]") + row.FieldByName(u"BrowseName").AsString() +
                         QStringLiteral(" : ") + PadBrowse(id) + QStringLiteral("[$#2BAR]"));
        }
        // Property 8 is written twice, before and after the second marker, and property 9 follows
        // as the footnote's text. Without property 8 there is no custom footnote.
        if (const QString c = leadTrimmed(8); !c.isEmpty())
            AppendMarker(QStringLiteral("[$#FOOTNOTE_CUSTOM_PART1]") + c + QStringLiteral("[$#FOOTNOTE_CUSTOM_PART2]") + c +
                         QStringLiteral("[$#FOOTNOTE_CUSTOM_PART3]") + leadTrimmed(9) + QStringLiteral("[$#2BAR]"));
        LogMessage(QStringLiteral("Footnotes inserted, now calling Format"));

        LogMessage(QStringLiteral("Nonscroll"));
        // WinHelp expects the nonscrolling region at the top of a topic, so it goes first. The
        // result is ignored because a topic may do without one.
        AppendRegion(rvNonscroll, QStringLiteral("F8AN16"), QStringLiteral("F8AN17"), true, title, helpId, cs, modified);
        LogMessage(QStringLiteral("  Scroll"));
        // An empty scrolling region is replaced by a paragraph with one space, so that the topic
        // still has a body.
        if (!AppendRegion(rv, QStringLiteral("ABC60"), QStringLiteral("F8AN18"), false, title, helpId, cs, modified))
            rvAll.AddNL(QStringLiteral(" "), 0, 0);

        // The break separates a topic from the one after it; the last topic has none to be
        // separated from.
        if (helpId == iLastTopicHelpID) {
            LogMessage(QStringLiteral("  The last HelpID: ") + QString::number(helpId) +
                       QStringLiteral(" = ilastTopicHelpID, so we are not inserting a page here."));
        } else {
            rvAll.AddNL(QStringLiteral(" "), 0, 0);
            rvAll.AddPageBreak(0);
        }
    }
    LogMessage(QStringLiteral("  Replacing Variables"));
    // Saves what came after the last split. This runs even if no topic was added, so the topic
    // pass puts at least one part into RtfFileList.
    if (!WritePart(false))
        return false;
    LogMessage(QStringLiteral("TOPICS FINISHED"));
    LogMessage(QStringLiteral("Processing POPUPS"));
    return true;
}

// Same course as TopicPass, but in ID order and with fewer markers: popups have a single region
// and no keywords, macros or browse sequence.
bool TWinHelpCompile::PopupPass()
{
    const bool tr = Translation();
    const QString processing = LoadStrWDef(QStringLiteral("IDS_2_PROCESSING"), QStringLiteral("Processing"));
    int processed = 0;
    // rvAll still holds the last topic part, because WritePart does not clear it. This pass must
    // therefore come after TopicPass has saved.
    rvAll.Clear();
    // A translation database may hold several languages: only the compiled one's popups.
    DataSet q(tr && BO_SPLIT_TR ? &m_dm.dbTr : &m_dm.db);
    if (tr) {
        q.SetCommandText(QStringLiteral("select * from TranslatedPopups where TrLanguage=:L order by ID"));
        q.ParamByName(QStringLiteral("L")).SetValue(m_dm.Host().fldTrLanguage);
    } else {
        q.SetCommandText(QStringLiteral("select * from Popups order by ID"));
    }
    q.Open();
    // With a split translation database the two tables lie in different databases, so the original
    // row is fetched separately for each popup. It supplies the context string, the Revised flag
    // and the date; a translated popup without an original is left out.
    DataSet popup(&m_dm.db);
    popup.SetCommandText(QStringLiteral("select ID, ContextString, Title, HelpID, Revised, ModifiedDateTime from Popups where ID=:ID"));
    for (q.First(); !q.Eof(); q.Next()) {
        const int id = q.FieldByName(u"ID").AsInteger();
        popup.ParamByName(QStringLiteral("ID")).SetValue(id);
        popup.Close();
        popup.Open();
        if (popup.IsEmpty()) {
            LogMessage(QStringLiteral("POPUP: no Popups row for ") + QString::number(id) + QStringLiteral(", left out"));
            continue;
        }
        // Revised is read from the original, ExcludeWinHelp from the row being compiled, so a
        // translation can be excluded on its own.
        if (popup.FieldByName(u"Revised").AsBoolean() || q.FieldByName(u"ExcludeWinHelp").AsBoolean())
            continue;
        // Works as in TopicPass: the 51st popup causes the 50 before it to be saved and then
        // starts the next part.
        if (++processed > kPopupsPerPart) {
            LogMessage(QStringLiteral("iPopupsProcessed > iTopicsBreakPoint"));
            processed = 0;
            if (!WritePart(true))
                return false;
            rvAll.Clear();
            LogMessage(QStringLiteral("Finished this stage of split and stitch"));
        }
        const QString title = tr ? q.FieldByName(u"TranslatedTitle").AsString() : q.FieldByName(u"Title").AsString();
        Status(processing + QLatin1Char(' ') + title);
        if (m_dialog.CancelRequested) {
            Cancelled = true;
            return false;
        }
        LogMessage(QStringLiteral("Saving ") + title);
        const QString cs = popup.FieldByName(u"ContextString").AsString();
        const int helpId = q.FieldByName(u"HelpID").AsInteger();
        AddMapLine(cs, helpId);
        // Here the break comes before the page, not after it as with topics. The first footnote
        // marker then opens a new paragraph behind it.
        rvAll.AddPageBreak(0);
        AppendMarker(QStringLiteral("[$#FOOTNOTE]") + cs + QStringLiteral("[$#2BAR]"));
        AppendMarker(QStringLiteral("[$#FOOTNOTE_TITLE]") + title + QStringLiteral("[$#2BAR]"));
        LogMessage(QStringLiteral("  Popup Scroll"));
        AppendRegion(q.FieldByName(tr ? u"RVTranslation" : u"RV").AsBytes(), QStringLiteral("F8AN20"), QStringLiteral("F8AN21"), false, title,
                     popup.FieldByName(u"HelpID").AsInteger(), cs, popup.FieldByName(u"ModifiedDateTime").AsDateTime(), true);
        rvAll.AddNL(QStringLiteral(" "), 0, 0);
    }
    LogMessage(QStringLiteral("CheckTime: End of Stepping through all records"));
    if (!WritePart(true))
        return false;
    LogMessage(QStringLiteral("File saved!"));
    LogMessage(QStringLiteral("STAGE 1"));
    return true;
}

// Second stage, run on the saved parts: each file in RtfFileList is read back, passed through
// RewriteWinHelpRtf and written to the same path. It therefore needs both passes finished. A
// failure stops at that file, with its path in StopMessagePath; files before it are already
// rewritten.
bool TWinHelpCompile::RewriteRtfFiles()
{
    QVector<int> conditions;
    DataSet c(&m_dm.db);
    c.SetCommandText(QStringLiteral("select ID from Conditions order by Condition"));
    c.Open();
    for (c.First(); !c.Eof(); c.Next())
        conditions << c.FieldByName(u"ID").AsInteger();
    for (int i = 0; i < RtfFileList.size(); ++i) {
        const QString path = QDir(OutFolder).filePath(RtfFileList[i]);
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly)) {
            StopMessagePath = path;
            return false;
        }
        // The whole file is in memory before its path is opened for writing, and the reader is
        // closed first. The last argument is true for the first part only.
        const QByteArray rewritten = RewriteWinHelpRtf(in.readAll(), conditions, i == 0);
        in.close();
        ProcessMessages();
        LogMessage(QStringLiteral("Saving Updated Rtf file: ") + path);
        Status(LoadStrWDef(QStringLiteral("IDS_2_SAVING"), QStringLiteral("Saving...")));
        CheckedFile out(path);
        // The tests run in this order: a file that did not open is not written to, and a write
        // that falls short of the full size is not committed.
        if (!out.open(QIODevice::WriteOnly) || out.write(rewritten) != rewritten.size() || !out.commit()) {
            StopMessagePath = path;
            return false;
        }
        LogMessage(QStringLiteral("File saved!"));
    }
    return true;
}

} // namespace qv
