// The page writer's URL event: the href of each link of a page, by its Links row.
#include "compiler/qv_Compile.h"

#include "common/KxIni.h"
#include "common/qv_Log.h"
#include "common/qv_generic.h"
#include "compiler/qv_Compile_ExportPaths.h"
#include "data/qv_DataHost.h"
#include "data/qv_PropertyStore.h"
#include "data/qv_dm.h"
#include "data/qv_dm2.h"
#include "platform/richtext/RVDocument.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTabWidget>

namespace qv {

namespace {
// Cuts at the first " [", so "Intro [Heading 1]" gives "Intro". A text without it comes back
// whole, and an empty one stays empty, which the caller takes as a link without a bookmark.
QString BookmarkName(const QString &bookmark)
{
    const qsizetype cut = bookmark.indexOf(QLatin1String(" ["));
    return cut < 0 ? bookmark : bookmark.left(cut);
}
} // namespace

// Gives property 21 from the topic's stored Properties, or an empty string when no topic has this
// context string. The caller uses the result as the whole href, with no extension added.
QString TfrmCompile::ExternalPageFile(const QString &contextString)
{
    // A separate query, so that the page writer's own position in the Topics stays put.
    DataSet q(&m_dm.db);
    q.SetCommandText(QStringLiteral("select Properties from Topics where ContextString=:C"));
    q.ParamByName(QStringLiteral("C")).SetValue(contextString);
    q.Open();
    if (q.IsEmpty())
        return {};
    TPropertyStore store;
    store.LoadFromUtf16(q.FieldByName(u"Properties").AsBytes());
    return store.Get(21);
}

// The result is more than an address: it starts inside a quoted attribute, closes that quote, adds
// an href of its own and ends within an unfinished img tag. What is written after it has to
// complete that tag. The row of the link must already be located in the data set.
QString TfrmCompile::ExpandableParagraphAddress(DataSet &links)
{
    const TIniSettings *kx = MainWindow().kxIni;
    const QString linkId = links.FieldByName(u"LinkID").AsString();
    const QString from = kx ? kx->DirTemplates + QStringLiteral("/Images") : QString();
    // The image folder of the pages being written, never one relative to the current folder.
    QString to;
    if (pcNav->currentWidget() == tsWebsite)
        to = ExportBaseFolder(true) + QStringLiteral("/Images");
    else if (pcNav->currentWidget() == tsHtmlHelp || pcNav->currentWidget() == tsWxWidgets)
        to = ExportBaseFolder(false) + QStringLiteral("/Images");
    // For this kind of link HelpFile holds the picture of the open state and LinkToCS that of the
    // closed one. An empty field falls back to project property 22 or 21.
    QString open = links.FieldByName(u"HelpFile").AsString();
    if (open.isEmpty())
        open = P(22);
    QString closed = links.FieldByName(u"LinkToCS").AsString();
    if (closed.isEmpty())
        closed = P(21);
    // A picture already in the output folder is kept and not copied again. A name for which
    // ExportJoin gives no path on either side is passed over.
    for (const QString &name : {closed, open}) {
        const std::optional<QString> source = ExportJoin(from, name), dest = ExportJoin(to, name);
        if (source && dest && !QFileInfo::exists(*dest)) {
            // Through the checked writer: a copy the disk could not take fails the compile.
            QDir().mkpath(QFileInfo(*dest).absolutePath());
            if (!CopyFileOverwrite(*source, *dest))
                LogMessage(QStringLiteral("The picture %1 could not be copied to %2").arg(*source, *dest));
        }
    }
    // Both pictures are listed, whichever one is shown first, because the script switches between
    // them in the reader's viewer.
    AddHtmlHelpImageFile(QStringLiteral("Images/") + closed);
    AddHtmlHelpImageFile(QStringLiteral("Images/") + open);
    // Only the exact bookmark "none" starts with the closed picture; any other value, an empty one
    // included, starts with the open one.
    const QString first = QStringLiteral("Images/") + (links.FieldByName(u"Bookmark").AsString() != QLatin1String("none") ? open : closed);
    // The four values go in with a single arg call, so a "%1" within a picture name is not
    // replaced in turn. For link 12 the script gets ExpPara12 and ExpParaStateImage12, and the img
    // carries that second id.
    return QStringLiteral("QVToggleHiddenParagraphs(ExpPara%1, ExpParaStateImage%1,'Images/%2','Images/%3')\"  href=\"#dummy\">"
                          "<img src=\"%4\" id=\"ExpParaStateImage%1\" border=0")
        .arg(linkId, closed, open, first);
}

// Turns the tag of a link item, which is the LinkID as text, into the href. The url is first
// overwritten with the tag and then replaced according to LinkType, so a return before that step
// leaves the bare ID in it. On the document and PDF tabs the caller's url is not touched.
void TfrmCompile::RvScrollURLNeeded(const RVDocument &doc, int itemNo, QString &url)
{
    try {
        if (pcNav->currentWidget() == tsDoc || pcNav->currentWidget() == tsPDF)
            return;
        LogMessage(QStringLiteral("RvScrollURLNeeded"));
        url = doc.GetItemTag(itemNo);
        if (url.isEmpty()) {
            LogMessage(QStringLiteral("Compile URL needed - INVALID url for id:%1").arg(itemNo));
            return;
        }
        LogMessage(QStringLiteral("LinkID=") + url);
        const int linkId = url.toInt();

        DataSet *links = &m_dm.dsLinks;
        // A page taken in from a referenced project has its links in that project's table, so the
        // ID is looked up there. When no such table is given, the project's own links are used.
        if (CurrentPageReferenced && (WritingPagesPass || WritingPopupsPass) && dm2) {
            DataSet &row = WritingPagesPass ? m_dm.dsTGeneric : m_dm.dsP;
            if (row.Active() && !row.IsEmpty())
                if (DataSet *ref = dm2->GetReferencedLinksDataSet(row.FieldByName(u"ReferencedProject").AsInteger()))
                    links = ref;
        }
        if (!links->Active() || !links->Locate(QStringLiteral("LinkID"), linkId)) {
            LogMessage(QStringLiteral("URL=") + url);
            return;
        }
        const TIniSettings *kx = MainWindow().kxIni;
        const QString ext = kx ? kx->DefaultHtmlExtension : QStringLiteral(".htm");
        // Reads from the row found by Locate above, so nothing may move this data set before the
        // href is finished.
        auto f = [links](const char16_t *name) { return links->FieldByName(QStringView(name)).AsString(); };
        const QString type = f(u"LinkType").toUpper(), to = f(u"LinkToCS"), bookmark = BookmarkName(f(u"Bookmark"));
        QString current;
        // The name of the page being written comes from a different data set in each pass. It
        // stays empty outside both passes, and a bookmark link then names its target page in full.
        if (m_dm.dsTGeneric.Active() && !m_dm.dsTGeneric.IsEmpty() && WritingPagesPass)
            current = m_dm.dsTGeneric.FieldByName(u"ContextString").AsString();
        else if (WritingPopupsPass && m_dm.dsP.Active() && !m_dm.dsP.IsEmpty())
            current = m_dm.dsP.FieldByName(u"ContextString").AsString();
        const bool website = pcNav->currentWidget() == tsWebsite;
        // With bookmark "b1" and target "Intro", a link on the page "intro" becomes "#b1", and on
        // any other page "Intro.htm#b1" when the extension is ".htm".
        auto withBookmark = [&](const QString &target) {
            return target.compare(current, Qt::CaseInsensitive) != 0 ? to + ext + QLatin1Char('#') + bookmark
                                                                      : QLatin1Char('#') + bookmark;
        };

        // The order of the tests is the precedence: a frame or window wins over a bookmark, and a
        // bookmark over another help file.
        if (type == QLatin1String("T")) {
            if (!f(u"Frame").isEmpty() || !f(u"Window").isEmpty())
                url = website ? to + ext : QStringLiteral("JavaScript:QVHHSW%1.Click()").arg(linkId);
            else if (!bookmark.isEmpty())
                url = withBookmark(to);
            else if (!f(u"HelpFile").isEmpty())
                url = QStringLiteral("ms-its:") + f(u"HelpFile") + QStringLiteral("::/") + to;
            else {
                // A page that exists only as an external file has no written page to point to, so
                // its stored file replaces the name built here.
                url = to + ext;
                if (ExternalOnlyPage(to))
                    url = ExternalPageFile(to);
            }
        } else if (type == QLatin1String("P")) {
            QString w = f(u"HtmlPopupWidth");
            if (w.isEmpty() || w == QLatin1String("0"))
                w = QStringLiteral("250");
            if (WebsiteRun && xbxFlyoverPopups->isChecked()) {
                url = FlyoverFor(to, w, true);
            } else if (WebsiteRun) {
                // As topic links do: the target page decides whether the anchor is local.
                url = bookmark.isEmpty() ? to + ext : withBookmark(to);
            } else {
                const QString style = P(53);
                // A book has no compiled help file to name and its viewer runs no scripts:
                // its popup links open the popup page the book holds.
                if (style == QLatin1String("Html") && BookPageActive())
                    url = bookmark.isEmpty() ? to + ext : withBookmark(to);
                else if (style == QLatin1String("Html"))
                    url = QStringLiteral("JavaScript:DisplayHtmlPopup('%1.chm::/%2%3',-1,-1,%4)").arg(P(7), to, ext, w);
                else if (style == QLatin1String("Flyover"))
                    url = FlyoverFor(to, w, false);
                else if (style == QLatin1String("Text"))
                    url = QStringLiteral("JavaScript:TxtPopup.TextPopup(popup_%1,popFont,7,7,-1,-1)")
                              .arg(QString(to).replace(QLatin1Char('-'), QLatin1Char('_')));
                else if (style == QLatin1String("WinHelp"))
                    url = QStringLiteral("JavaScript:QVWHPop%1.Click()").arg(linkId);
            }
        } else if (type == QLatin1String("I")) {
            // The added text closes the href quote and leaves the target attribute open, so the
            // quote that would have ended the href ends the target instead.
            url = to;
            if (!f(u"Window").isEmpty())
                url += QStringLiteral("\" target=\"_blank");
        } else if (type == QLatin1String("M")) {
            const QString upper = to.toUpper();
            qsizetype pos = -1;
            for (const char *scheme : {"MAILTO:", "HTTP:", "WWW."})
                if ((pos = upper.indexOf(QLatin1String(scheme))) >= 0)
                    break;
            url.clear();
            if (pos >= 0) {
                url = to.mid(pos);
                // A quote left inside would end the href attribute early, so the address stops at
                // the first one: "mailto:me' class=x" becomes "mailto:me".
                for (const QChar quote : {QLatin1Char('\''), QLatin1Char('"')}) {
                    const qsizetype q = url.indexOf(quote);
                    if (q >= 0)
                        url.truncate(q);
                }
            }
        } else if (type == QLatin1String("X")) {
            url = ExpandableParagraphAddress(*links);
        } else {
            url.clear();
        }
        LogMessage(QStringLiteral("URL=") + url);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("RvScrollURLNeeded exception: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace qv
