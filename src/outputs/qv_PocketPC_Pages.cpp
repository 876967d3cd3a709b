// Pocket PC page conversion: the two regions of each page staged and appended to the
// collected document, the links that cannot be followed in one file made plain, and what
// the export writes for controls and link targets.

#include "outputs/qv_PocketPCRun.h"

#include "common/KxIni.h"
#include "common/qv_Log.h"
#include "common/qv_PageVariables.h"
#include "compiler/qv_Compile.h"
#include "compiler/qv_HtmlPages.h"
#include "data/qv_DataHost.h"
#include "data/qv_dm.h"
#include "pages/qv_PageBlob.h"
#include "platform/richtext/RVControl.h"
#include "platform/richtext/RVItem.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RVTable.h"
#include "platform/system/Exception.h"

#include <QCheckBox>
#include <QLocale>

#include <iterator>
#include <optional>

namespace qv {

namespace {

// A column the data set lacks reads as empty text, so its marker is replaced by nothing instead of
// ending the compile.
QString PageRowText(DataSet &ds, const char16_t *name)
{
    return ds.FindField(QStringView(name)) ? ds.FieldByName(QStringView(name)).AsString() : QString();
}

// Every text item of the document and of its tables.
template <typename F>
void ForEachTextItem(RVDocument &doc, const F &f)
{
    // Items are passed by reference so that the callback can change their text in place. Tables
    // inside table cells are reached through the recursion, and positions without a cell are
    // skipped.
    for (RVItem &item : doc.Items()) {
        if (item.IsText())
            f(item);
        if (item.Table)
            for (int r = 0; r < item.Table->RowCount(); ++r)
                for (int c = 0; c < item.Table->ColCount(); ++c)
                    if (RVTableCell *cell = item.Table->Cell(r, c))
                        ForEachTextItem(cell->Doc, f);
    }
}

// Whether the text holds the start of a marker ("[$"). Most items hold none: the search
// for the bracket alone is the quick one.
bool HoldsPageMarker(const QString &text)
{
    // In "[a] [$TITLE]" the bracket at 0 is followed by "a", so the search goes on to the one at 4
    // and finds the "$". The size test covers a bracket that ends the text.
    const QStringView v(text);
    for (qsizetype at = v.indexOf(u'['); at >= 0; at = v.indexOf(u'[', at + 1))
        if (at + 1 < v.size() && v[at + 1] == u'$')
            return true;
    return false;
}

} // namespace

// Keeps references to the dialog and its data module, so the run must not outlive them. The
// collected document gets a style sheet of its own; folders, names and flags keep their defaults
// until they are set, and with IncludeNonscroll still false the nonscroll loader does nothing.
TPocketPCRun::TPocketPCRun(TfrmCompile &dialog)
    : Dialog(dialog), dm(dialog.DataModule()), MainWindow(dialog.MainWindow()), kx(dialog.MainWindow().kxIni),
      rvPPC(std::make_shared<RVStyle>())
{
}

// Works in place and leaves the project's own variables to the caller. The result tells
// StageRegion whether the costlier Dialog.ReplaceVariables has anything to do.
bool TPocketPCRun::ReplaceReservedVariables(RVDocument &doc, DataSet &row, DataSet *trRow)
{
    // Each value is made when its marker is first met: most regions hold none, or only the
    // project's own variables, and the dates in the locale's words cost most.
    static const QString markers[] = {QStringLiteral("[$TITLE]"),         QStringLiteral("[$HELPID]"),
                                      QStringLiteral("[$CONTEXT_STRING]"), QStringLiteral("[$TODAY]"),
                                      QStringLiteral("[$TIME]"),           QStringLiteral("[$DATE_AND_TIME]"),
                                      QStringLiteral("[$DATE_LAST_MODIFIED]"), QStringLiteral("[$DATE_AND_TIME_LAST_MODIFIED]")};
    const QLocale locale;
    // Taken once per region, so that its date, time and combined markers all describe the same
    // moment.
    const QDateTime now = HtmlRunNow();
    std::optional<QDateTime> modified;
    // The field is read at the first need and kept, as two markers use it.
    auto lastModified = [&]() -> const QDateTime & {
        if (!modified)
            modified = row.FieldByName(u"ModifiedDateTime").AsDateTime();
        return *modified;
    };
    // The case numbers are positions in markers, with the default standing for the last one. A
    // marker added or moved there needs the same change here.
    auto make = [&](size_t i) -> QString {
        switch (i) {
        case 0: return Translation && trRow ? PageRowText(*trRow, u"TranslatedTitle") : PageRowText(row, u"Title");
        case 1: return PageRowText(row, u"HelpID");
        case 2: return PageRowText(row, u"ContextString");
        case 3: return locale.toString(now.date(), QLocale::ShortFormat);
        case 4: return locale.toString(now.time(), QLocale::LongFormat);
        case 5: return locale.toString(now, QLocale::ShortFormat);
        // An invalid date gives empty text, so the marker disappears from the page.
        case 6: return lastModified().isValid() ? locale.toString(lastModified().date(), QLocale::ShortFormat) : QString();
        default: return lastModified().isValid() ? locale.toString(lastModified(), QLocale::ShortFormat) : QString();
        }
    };
    // Optional, so that a value that was made and came out empty is not made again for the next
    // item.
    std::optional<QString> values[std::size(markers)];
    bool marked = false;
    ForEachTextItem(doc, [&](RVItem &item) {
        if (!HoldsPageMarker(item.Text))
            return;
        // The markers are taken in table order on the changing text: a title that contains
        // "[$HELPID]" has that marker filled in too, because it comes later in the table.
        for (size_t i = 0; i < std::size(markers); ++i) {
            if (!item.Text.contains(markers[i], Qt::CaseInsensitive))
                continue;
            if (!values[i])
                values[i] = make(i);
            item.Text.replace(markers[i], *values[i], Qt::CaseInsensitive);
        }
        // Tested after the replacements, so a marker brought in by a value, such as a project
        // variable inside a title, also counts. Once true it stays true for the region.
        marked = marked || HoldsPageMarker(item.Text);
    });
    return marked;
}

// Reads one region's blob, turns it into a document and fills in its variables. In translation the
// content comes from the translation row when there is one, while the context string and the
// reserved values other than the title still come from the page row. False means the region is
// empty and there is nothing to append.
bool TPocketPCRun::StageRegion(DataSet &row, DataSet *trRow, bool scroll, RVDocument &staged)
{
    static const RVStyle kTemplate;
    DataSet &source = Translation && trRow ? *trRow : row;
    const char16_t *field = scroll ? (Translation ? u"RVTranslation" : u"RV") : (Translation ? u"RVNonscrollTranslation" : u"RVNonscroll");
    // A missing field gives an empty blob, which then goes the same way as a region without
    // content.
    const QByteArray blob = source.FindField(QStringView(field)) ? source.FieldByName(QStringView(field)).AsBytes() : QByteArray();
    QString problem;
    staged = PageDocumentOfBlob(blob, kTemplate, row.FieldByName(u"ContextString").AsString(), &problem);
    // An unreadable blob costs a warning and not the compile: the work goes on with the document
    // that was returned. The warning names the page by its translated title if the row has that
    // field.
    if (!problem.isEmpty()) {
        const QString title = Translation && trRow && trRow->FindField(u"TranslatedTitle") ? trRow->FieldByName(u"TranslatedTitle").AsString()
                                                                                          : row.FieldByName(u"Title").AsString();
        Dialog.CompileWarning(UnreadablePageWarning(title, problem));
    }
    // Page by page: in the collected document every marker would be looked for and put in
    // place in all pages at once, and each variable's bound of replacements would hold for
    // the whole file instead of each page (pages after the first few hundred kept their
    // markers). A region without a marker left has nothing to replace.
    if (ReplaceReservedVariables(staged, row, trRow))
        Dialog.ReplaceVariables(staged);
    return !IsRichViewEmpty(staged);
}

// Has to run before LoadPocketPCScroll for the same page, because that one closes the page with
// its topic break. An empty region adds no line either, so it leaves no gap above the text.
void TPocketPCRun::LoadPocketPCNonscroll(DataSet &row, DataSet *trRow)
{
    if (!IncludeNonscroll)
        return;
    LogMessage(QStringLiteral("  Nonscroll"));
    RVDocument staged;
    if (!StageRegion(row, trRow, false, staged))
        return;
    // The staged document is moved from here and must not be used afterwards.
    rvPPC.AppendDocument(std::move(staged), true);
    rvPPC.AddNL(QString(), 0, 0);
}

void TPocketPCRun::LoadPocketPCScroll(DataSet &row, DataSet *trRow)
{
    LogMessage(QStringLiteral("  Scroll"));
    RVDocument staged;
    if (StageRegion(row, trRow, true, staged))
        rvPPC.AppendDocument(std::move(staged), true);
    // Added even when the region is empty, so that each page passed through here ends in one break
    // and the following page starts its own topic.
    rvPPC.AddNL(QStringLiteral("[$PegHelpBreak]"), 0, 0);
}

// Keeps links of type "T" and empties the tag of those whose row has another type. A tag that is
// no number or has no row is left alone here; rvPPCURLNeeded later gives it an empty target. The
// data set's position moves with each lookup, so callers cannot count on the current link row.
void TPocketPCRun::DeletePopupLinks(RVDocument &doc)
{
    LogMessage(QStringLiteral("DeletePopupLinks"));
    DataSet &links = dm.dsLinks;
    try {
        RVStyle &style = doc.Style();
        for (RVItem &item : doc.Items()) {
            if (item.Table) {
                // The recursion has its own try block, so an error inside one cell is logged there
                // and the remaining cells are still worked through.
                for (int r = 0; r < item.Table->RowCount(); ++r)
                    for (int c = 0; c < item.Table->ColCount(); ++c)
                        if (RVTableCell *cell = item.Table->Cell(r, c))
                            DeletePopupLinks(cell->Doc);
                continue;
            }
            // The style number is checked before it is used as an index, since pictures and other
            // objects carry special values in StyleNo. Hot pictures are recognised by such a value
            // in the next test.
            const bool jumpText = item.IsText() && style.TextStyles.IsValid(item.StyleNo) && style.TextStyles[item.StyleNo].Jump;
            if (!jumpText && item.StyleNo != rvsHotPicture)
                continue;
            bool ok = false;
            const int linkId = item.Tag.trimmed().toInt(&ok);
            if (!ok || !links.Active() || !links.Locate(QStringLiteral("LinkID"), linkId))
                continue;
            if (links.FieldByName(u"LinkType").AsString() == QLatin1String("T"))
                continue;
            // For a picture the emptied tag is all there is to do; the steps below concern text
            // only.
            item.Tag.clear();
            if (!jumpText)
                continue;
            // A style of its own: the topic links sharing the old one keep their look.
            RVTextStyle plain = style.TextStyles[item.StyleNo];
            // Only the colour and the underline change. The copied style is still a jump style,
            // and it is the empty tag that makes rvPPCURLNeeded return no target for it.
            plain.Color = kColorBlack;
            plain.Style &= ~int(fsUnderline);
            // Popup links that looked alike end up sharing one plain style, so the style list does
            // not grow with each link.
            item.StyleNo = style.FindOrAddTextStyle(plain);
        }
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("DeletePopupLinks exception: ") + What(e));
    }
}

// Decides by class name what a control turns into. Formats other than HTML and classes not handled
// below leave outStr as it came in, and an exception is logged here so that the export can go on.
void TPocketPCRun::rvPPCSaveComponentToFile(RVControl *saveMe, RVSaveFormat format, QString &outStr)
{
    if (format != rvsfHTML || !saveMe)
        return;
    LogMessage(QStringLiteral("rvPPCSaveComponentToFile"));
    try {
        const QString cls = saveMe->ClassName();
        if (cls == QLatin1String("TRzToolButton")) {
            QString name = saveMe->StringProp(QStringLiteral("Hint"));
            // The anchor name ends before the first " [": "intro [5]" becomes "intro".
            // rvPPCURLNeeded cuts bookmarks the same way, and the two must stay alike or links to
            // bookmarks miss their anchors.
            const qsizetype cut = name.indexOf(QLatin1String(" ["));
            if (cut >= 0)
                name.truncate(cut);
            outStr = QStringLiteral("<a name=\"") + name + QStringLiteral("\">");
        } else if (cls == QLatin1String("TzelButtonPanel")) {
            // The lines may arrive as a list or as one text; the text is split at line feeds to
            // give the same list.
            const QVariant lines = saveMe->Property(QStringLiteral("Lines"));
            const QStringList list = lines.typeId() == QMetaType::QStringList ? lines.toStringList()
                                                                             : lines.toString().split(QLatin1Char('\n'));
            // The marker follows each line, the last one included: "a" and "b" give
            // "a[$#VK_RETURN_HERE]b[$#VK_RETURN_HERE]".
            for (const QString &line : list)
                outStr += line + QStringLiteral("[$#VK_RETURN_HERE]");
        } else if (cls == QLatin1String("TqvHotImage")) {
            // Writes the bitmap file as a side effect, so exporting the page is also what produces
            // its images.
            outStr = WriteImage(*saveMe);
        } else if (cls == QLatin1String("TExpandablePara")) {
            outStr.clear();
        } else if (cls == QLatin1String("TCondition")) {
            // Markers are written only for a condition that exists and is not in use. Condition 7
            // then gives "[$X$IF_CON7]" for the hint "IF" and "[$X$END_CON7]" for any other hint;
            // a condition in use, or one without a row, leaves outStr alone.
            const QString id = saveMe->StringProp(QStringLiteral("Caption")).trimmed();
            DataSet &conditions = dm.dsConditions;
            if (!conditions.Active() || !conditions.Locate(QStringLiteral("ID"), id.toInt()))
                return;
            if (conditions.FieldByName(u"Use").AsBoolean())
                return;
            outStr = (saveMe->StringProp(QStringLiteral("Hint")) == QLatin1String("IF") ? QStringLiteral("[$X$IF_CON")
                                                                                         : QStringLiteral("[$X$END_CON")) +
                     id + QLatin1Char(']');
        }
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("rvPPCSaveComponentToFile exception: ") + What(e));
    }
}

void TPocketPCRun::rvPPCURLNeeded(const RVDocument &doc, int itemNo, QString &target)
{
    LogMessage(QStringLiteral("rvPPCURLNeeded"));
    try {
        const QString tag = doc.GetItemTag(itemNo).trimmed();
        // Cleared up front, so that each path below that sets nothing leaves the text without a
        // link.
        target.clear();
        if (tag.isEmpty()) {
            SiMain().LogWarning(QStringLiteral("Compile URL needed - INVALID url for id:") + QString::number(itemNo));
            return;
        }
        LogMessage(QStringLiteral("LinkID=") + tag);
        DataSet &links = dm.dsLinks;
        bool ok = false;
        const int linkId = tag.toInt(&ok);
        // A number without its row leads nowhere: the text is written without a link.
        if (ok && links.Active() && links.Locate(QStringLiteral("LinkID"), linkId) &&
            links.FieldByName(u"LinkType").AsString() == QLatin1String("T")) {
            QString bookmark = links.FieldByName(u"Bookmark").AsString();
            // The same cut as for the anchor: "usage [3]" looks for the anchor "usage".
            const qsizetype cut = bookmark.indexOf(QLatin1String(" ["));
            if (cut >= 0)
                bookmark.truncate(cut);
            const QString helpFile = links.FieldByName(u"HelpFile").AsString();
            const QString linkTo = links.FieldByName(u"LinkToCS").AsString();
            // The order decides: a link with a frame or window gets no target, then a bookmark
            // wins over a help file. With FileName "help.htm", the bookmark "intro" gives
            // "help.htm#intro", the help file "other.htm" with "setup" gives "other.htm#setup",
            // and "setup" alone gives "help.htm#setup".
            if (!links.FieldByName(u"Frame").AsString().isEmpty() || !links.FieldByName(u"Window").AsString().isEmpty())
                target.clear();
            else if (!bookmark.isEmpty())
                target = FileName + QLatin1Char('#') + bookmark;
            else if (!helpFile.isEmpty())
                target = helpFile + QLatin1Char('#') + linkTo;
            else
                target = FileName + QLatin1Char('#') + linkTo;
        }
        LogMessage(QStringLiteral("URL=") + target);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("rvPPCURLNeeded exception: ") + What(e));
    }
}

} // namespace qv
