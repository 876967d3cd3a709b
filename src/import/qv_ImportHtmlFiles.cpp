/*
 * Turns a folder's HTML files into project pages through a three-step wizard: pick files, edit
 * titles, choose the target. BuildList fills a tree with file names and titles, and btnFinishClick
 * walks that tree in its displayed order, has THtmlFileConverter turn each file into a scrolling
 * and a nonscrolling part, and hands the result to the host, which makes the page. Converter and
 * host share one list of imported pictures, which starts empty for each file. The page added last
 * may still be unsaved in the editors, so stopping early has to save it. The rows are written in
 * one transaction that is also committed when the import is cancelled or fails.
 */
#include "import/qv_ImportHtmlFiles.h"

#include "common/KxIni.h"
#include "common/qv_HtmlCleanup.h"
#include "common/qv_Progress.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "data/qv_DataHost.h"
#include "data/qv_dm.h"
#include "import/qv_HhcReader.h"
#include "import/qv_ImportQuiet.h"
#include "import/qv_NewImportProject.h"
#include "import/qv_NewProjectStep.h"
#include "host/qv_MainHost.h"
#include "pages/qv_PageNodeData.h"
#include "pages/qv_TreeViewRules.h"
#include "platform/forms/FolderBox.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/ShellFileList.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStream.h"
#include "platform/richtext/RVTable.h"
#include "platform/richtext/formats/RVHtmlReader.h"
#include "platform/richtext/formats/RVNormalize.h"
#include "platform/system/Exception.h"
#include "platform/system/Paths.h"
#include "platform/tree/HeaderSort.h"
#include "platform/tree/VirtualTree.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QTextDocumentFragment>
#include <QUrl>
#include <QVBoxLayout>

namespace qv {

namespace {

const QString kDashes = QString(64, QLatin1Char('-'));

// The import's rows in one journal: a post each would wait for the disk several times per
// page. What was written before an error or Cancel is kept all the same.
class TImportTransaction {
public:
    explicit TImportTransaction(Tdm *dm) : m_dm(dm)
    {
        // Begins a transaction only when none is open. If the caller already has one, m_began
        // stays false, and Commit and the destructor leave that transaction to its owner.
        m_began = m_dm && m_dm->db.Connected() && !m_dm->db.InTransaction();
        if (m_began)
            m_dm->db.BeginTrans();
    }
    // Runs on every way out of the import, including an exception. Errors are logged here and not
    // passed on, because an exception leaving a destructor ends the program.
    ~TImportTransaction()
    {
        try {
            Commit();
        } catch (const std::exception &e) {
            LogMessage(QStringLiteral("btnNextClick exception: ") + QString::fromUtf8(e.what()));
        }
        // A journal that could not be committed must not stay open for the window's next write.
        try {
            // True only when the commit above failed and left this object's own transaction open.
            if (m_began && m_dm->db.InTransaction())
                m_dm->db.RollbackTrans();
        } catch (const std::exception &e) {
            LogMessage(QStringLiteral("btnNextClick exception: ") + QString::fromUtf8(e.what()));
        }
    }
    void Commit()
    {
        if (m_began && !m_committed && m_dm->db.InTransaction()) {
            // Set before the call, so that a CommitTrans that throws is not tried a second time by
            // the destructor, which goes on to the rollback instead.
            m_committed = true;
            m_dm->db.CommitTrans();
        }
    }

private:
    Tdm *m_dm;
    bool m_began = false, m_committed = false;
};

// The lowest byte is red and the third byte blue, the reverse of the usual 0xRRGGBB: BgrColor(255)
// is pure red.
QColor BgrColor(int bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

// The generator tag of a page this program (or its predecessor) wrote.
bool OwnPage(const QByteArray &html)
{
    // Searches the undecoded bytes, case-sensitively. The closing quote is left out of the
    // pattern, so anything may follow the name in the attribute, such as a version.
    return html.contains("content=\"Quorvane") || html.contains("content=\"Wrenfold");
}

// Links to files as the pages' context strings will be: blanks (also written "%20") as "_". A
// link leading out of the folder (a path from the root, a drive, "..") names no page of the
// import: it keeps only the file's name, so that no path reaches the project's link targets.
// Addresses (http:, mailto: ...) and anchors stay as they are.
QString KeepLinksInFolder(const QString &html, const QString &folder)
{
    // Group 1 is everything up to the opening quote and group 2 the address. Only double-quoted
    // values match; other forms pass through unchanged.
    static const QRegularExpression href(QStringLiteral("(href\\s*=\\s*\")([^\"]*)\""), QRegularExpression::CaseInsensitiveOption);
    // At least two characters are needed before the colon, so "C:\page.htm" is not taken for an
    // address and goes on to the folder check, while "http:" and "mailto:" match.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    QString out;
    qsizetype last = 0;
    for (auto it = href.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QString target = m.captured(2);
        // The anchor is split off for the folder check and put back afterwards. "My%20Page.htm#a"
        // gives the path "My%20Page.htm", decoded "My Page.htm", and ends as "My_Page.htm#a". For
        // "#top" the path is empty and the link stays as it is.
        const qsizetype hash = target.indexOf(QLatin1Char('#'));
        const QString path = hash < 0 ? target : target.left(hash);
        if (path.isEmpty() || scheme.match(path).hasMatch()) {
            // an address or an anchor of the page
        } else if (const QString decoded = QUrl::fromPercentEncoding(path.toUtf8()); SafeJoin(folder, decoded)) {
            // A page's context string has "_" for each blank of its file name.
            target = QString(decoded).replace(QLatin1Char(' '), QLatin1Char('_')) + (hash < 0 ? QString() : target.mid(hash));
        } else {
            LogMessage(QStringLiteral("IMH: link leaves the import folder: ") + target);
            QString name = path;
            // Backslashes are turned first, so that the cut at the last slash works for both kinds
            // of path: "..\other\My Page.htm" becomes "My Page.htm" and then "My_Page.htm".
            name.replace(QLatin1Char('\\'), QLatin1Char('/'));
            name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
            // A drive path without a slash, such as "C:page.htm", still carries its drive after
            // the cut above; what follows the colon is kept.
            if (const qsizetype colon = name.lastIndexOf(QLatin1Char(':')); colon >= 0)
                name = name.mid(colon + 1);
            target = name.replace(QLatin1Char(' '), QLatin1Char('_')) + (hash < 0 ? QString() : target.mid(hash));
        }
        // Copies the text since the previous link unchanged and puts the new target after it. The
        // closing quote lies beyond capturedEnd(2), so it comes along with the next piece or with
        // the rest returned at the end.
        out += html.mid(last, m.capturedStart(2) - last) + target;
        last = m.capturedEnd(2);
    }
    return out + html.mid(last);
}

QString TitleFromFileName(const QString &path)
{
    QString stem = QFileInfo(path).fileName();
    // Cuts at the first dot, not the last: "setup.de.htm" gives "setup".
    if (const qsizetype dot = stem.indexOf(QLatin1Char('.')); dot >= 0)
        stem = stem.left(dot);
    // A name that has blanks, or has no lower-case letter at all ("README", "2024"), is taken as
    // it stands.
    if (stem.contains(QLatin1Char(' ')) || stem == stem.toUpper())
        return stem;
    QString title;
    for (const QChar c : stem) {
        const QString upper = QString(c).toUpper();
        if (upper != QString(c))
            title += upper;
        else
            title += QLatin1Char(' ') + c;
    }
    return title.trimmed();
}

// The colour of a new-project field while the group is off.
void Tint(QLineEdit *edit, bool enabled)
{
    QPalette p = edit->palette();
    // The disabled colour 14540253 is 0xDDDDDD, so red, green and blue are each 221 and the result
    // is a light grey.
    p.setColor(QPalette::Base, enabled ? edit->style()->standardPalette().color(QPalette::Base) : BgrColor(14540253));
    edit->setPalette(p);
}

} // namespace

// Gives the text of the first title element, and falls back to a title made from the file name. An
// exception is logged and gives an empty title, so one unreadable file does not stop the list from
// being built.
QString GetTitleForHtmlFile(const QString &path)
{
    try {
        QFile f(path);
        if (QFileInfo(path).isFile() && f.open(QIODevice::ReadOnly)) {
            const QString text = DecodeSitemapText(f.readAll());
            const qsizetype open = text.indexOf(QStringLiteral("<title>"), 0, Qt::CaseInsensitive);
            if (open >= 0) {
                // Seven is the length of "<title>". The search for the closing tag starts behind
                // it, so a stray "</title>" earlier in the text is not paired with this one.
                const qsizetype start = open + 7;
                const qsizetype close = text.indexOf(QStringLiteral("</title>"), start, Qt::CaseInsensitive);
                if (close >= 0) {
                    QString title = text.mid(start, close - start);
                    // A title broken over several source lines has to become one line, as it is
                    // shown in a tree column and in a one-line edit field.
                    title.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
                    title = title.trimmed();
                    if (!title.isEmpty()) {
                        title.remove(QStringLiteral("&nbsp;"));
                        // Every character entity, named or numbered ("&mdash;", "&#8212;").
                        if (title.contains(QLatin1Char('&')))
                            title = QTextDocumentFragment::fromHtml(title).toPlainText().trimmed();
                        return title;
                    }
                }
            }
        }
        // Reached when the file is missing or cannot be opened, has no complete title element, or
        // has a title of nothing but white space.
        return TitleFromFileName(path);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("GetTitleForHtmlFile exception: ") + What(e));
        return QString();
    }
}

// ---- the conversion ----

THtmlFileConverter::THtmlFileConverter(QString folder, QString imagesFolder, QStringList &importedImages)
    : m_folder(QDir::cleanPath(folder)), m_imported(importedImages), m_images(m_source, std::move(imagesFolder), importedImages)
{
}

// Resolves one picture address for the HTML reader. Both ways out append exactly one entry to
// m_requests, an empty one when no file was listed, because ConvertPart matches pictures to
// requests by position. A new early return has to append one too, or the later pictures get their
// neighbours' names.
RVPicture THtmlFileConverter::ImageRequired(const QString &src, int width, int height)
{
    QString relative = src.trimmed();
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (relative.startsWith(QStringLiteral("./")))
        relative = relative.mid(2);
    // A picture of the page is a file of its folder: a drive, an address, a path from the
    // root or ".." leading out would copy some other file of this machine into the project.
    std::optional<QString> file = relative.contains(QLatin1Char(':')) ? std::nullopt : SafeJoin(m_folder, relative);
    // The name is tried as written first and percent-decoded only if no such file exists. A file
    // really called "a%20b.png" is therefore found, and otherwise "a b.png" is looked for. If
    // neither exists, the path as written goes on to m_images.
    if (file && !QFileInfo(*file).isFile()) {
        const std::optional<QString> decoded = SafeJoin(m_folder, QUrl::fromPercentEncoding(relative.toUtf8()));
        if (decoded && QFileInfo(*decoded).isFile())
            file = decoded;
    }
    // A refused picture does not stop the page: it is logged, gets an empty request entry and is
    // replaced by a placeholder of the requested size.
    if (!file) {
        LogMessage(QStringLiteral("ImageRequired2 refused, outside the import folder: ") + src);
        m_requests << QString();
        return THtmlHelpPageImport::Placeholder(width, height);
    }
    // m_images was given the same list as m_imported, so growth of the list during the call shows
    // that this picture was listed, and its entry is then the last one. Without growth the request
    // is recorded as empty.
    const qsizetype listed = m_imported.size();
    RVPicture picture = m_images.ImageRequired(*file, width, height);
    m_requests << (m_imported.size() > listed ? m_imported.last() : QString());
    return picture;
}

namespace {
// Every picture of the document in reading order, table cells included.
void ForEachPicture(RVDocument &doc, const std::function<void(RVItem &)> &visit)
{
    for (RVItem &item : doc.Items()) {
        // Items are visited in document order, going down into a table's cells row by row where
        // the table stands. ConvertPart relies on this being the order in which the reader asked
        // for the pictures.
        if (item.StyleNo == rvsPicture || item.StyleNo == rvsHotPicture)
            visit(item);
        else if (item.Table)
            for (int r = 0; r < item.Table->RowCount(); ++r)
                for (int c = 0; c < item.Table->ColCount(); ++c)
                    if (RVTableCell *cell = item.Table->Cell(r, c))
                        ForEachPicture(cell->Doc, visit);
    }
}
} // namespace

// Turns one part of a page into RVF: loads the HTML, gives each picture the file name its request
// recorded, normalizes the document and streams it. Convert calls it once or twice for a page.
// m_requests starts anew for each part, while m_imported goes on growing over both.
QByteArray THtmlFileConverter::ConvertPart(const QString &html, THtmlFilePage &page)
{
    RVDocument doc;
    RVHtmlReadOptions options;
    options.BasePath = m_folder;
    options.DefaultFontName = QStringLiteral("Verdana");
    options.DefaultFontSize = 10;
    options.DefaultColor = kColorBlack;
    options.DefaultBGColor = kColorWhite;
    options.OnImageRequired = [this](const QString &src, int w, int h) { return ImageRequired(src, w, h); };
    // Taken before loading, because the background is requested ahead of the text's pictures. If
    // the scrolling part listed three files, a background first met in the nonscrolling part has
    // index 3.
    const qsizetype listedBefore = m_imported.size();
    bool backgroundAsked = false;
    options.OnBackgroundPicture = [&](const QString &, const RVPicture &) {
        backgroundAsked = true;
        // The scrolling part's background wins; the request just made resolved it, so a
        // copy it listed is the entry after those of earlier parts.
        if (page.HasBackground)
            return;
        // Set even if no file was listed for the background, so a missing background in the
        // scrolling part still keeps the other part's from being used.
        page.HasBackground = true;
        if (m_imported.size() > listedBefore) {
            page.BackgroundEntry = int(listedBefore);
            page.Background = m_imported.at(listedBefore);
        }
    };
    // Requests left from the previous part would shift every picture of this one to a wrong name.
    m_requests.clear();
    backgroundAsked = false;
    // The text was decoded before and is now written as UTF-8. The byte order mark says so,
    // whatever charset the page itself declares.
    RVHtmlReader::LoadHTML(doc, QByteArray("\xEF\xBB\xBF") + html.toUtf8(), options);
    // Each picture carries the file its request gave, so that the image save finds it by name:
    // pairing by order would hand a missing picture's place to the next picture's file. The
    // background, asked first, is no picture of the text.
    qsizetype next = backgroundAsked ? 1 : 0;
    // The counter moves on for every picture, named or not. With the requests background, "",
    // "b.png" it starts at 1: the first picture finds an empty entry and stays unnamed, and the
    // second gets "b.png".
    ForEachPicture(doc, [&](RVItem &item) {
        const QString file = next < m_requests.size() ? m_requests.at(next) : QString();
        ++next;
        if (!file.isEmpty() && item.ExtraStr.value(rvespImageFileName).isEmpty())
            item.ExtraStr.insert(rvespImageFileName, file);
    });
    RVNormalize(doc);
    return RVStream::SaveRVF(doc);
}

// Gives the markup for the nonscrolling region and cuts the heading it took out of html, so the
// page does not show it twice. Without a usable heading the document's title is returned as an h1
// and html stays unchanged; without a title either, the result is empty.
QString TakeFirstHeading(QString &html)
{
    // The first heading element, or the title block of a generated reference page; a
    // navigation bar or banner before it is no heading.
    static const QRegularExpression heading(
        QStringLiteral("<(h[1-6])\\b[^>]*>(.*?)</\\1\\s*>|<div\\s+class\\s*=\\s*\"title\"\\s*>(.*?)</div\\s*>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // Documentation generators put a permalink anchor inside their headings; in a page header it
    // would show up as a stray sign.
    static const QRegularExpression headerLink(QStringLiteral("<a\\b[^>]*class\\s*=\\s*\"headerlink\"[^>]*>.*?</a\\s*>"),
                                               QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression bodyStart(QStringLiteral("<body\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    // Navigation blocks ("<div class="related" role="navigation">", "<nav>", a texinfo
    // header) may hold headings of their own; those are passed over.
    static const QRegularExpression navOpen(
        QStringLiteral("<(?:nav\\b|div\\b[^>]*(?:role\\s*=\\s*\"navigation\"|class\\s*=\\s*\"(?:related|header|nav-panel|navheader|navfooter)\"))[^>]*>"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression navClose(QStringLiteral("</(?:nav|div)\\s*>"), QRegularExpression::CaseInsensitiveOption);
    // Tells whether a position lies in a navigation block: finds the last block opened before it
    // and looks for a closing tag between the two. The first </nav> or </div> after the opening
    // tag counts as the end of the block.
    auto insideNavigation = [&html](qsizetype at) {
        qsizetype open = -1;
        // Matches come in text order, so the value left after the loop belongs to the nearest
        // opening tag before the position.
        for (auto it = navOpen.globalMatch(QStringView(html).left(at)); it.hasNext();)
            open = it.next().capturedEnd();
        if (open < 0)
            return false;
        return !navClose.match(QStringView(html).mid(open, at - open)).hasMatch();
    };
    const QRegularExpressionMatch body = bodyStart.match(html);
    // Starting behind the body tag keeps anything in the head from matching. A fragment without a
    // body tag is searched from its beginning.
    QRegularExpressionMatch m = heading.match(html, body.hasMatch() ? body.capturedEnd() : 0);
    // Group 1 is filled only for h1 to h6, so a title block is accepted without the navigation
    // check. A heading inside navigation is skipped and the search goes on behind it.
    while (m.hasMatch() && !m.captured(1).isEmpty() && insideNavigation(m.capturedStart()))
        m = heading.match(html, m.capturedEnd());
    if (m.hasMatch()) {
        // Tests for null, not empty: an empty "<h2></h2>" did match group 2 and has to stay an h2
        // with no text, while a null group 2 means that the title block matched and its text is in
        // group 3.
        QString inner = m.captured(2).isNull() ? m.captured(3) : m.captured(2);
        inner.remove(headerLink);
        // A title block has no heading level of its own and becomes an h1.
        const QString tag = m.captured(1).isEmpty() ? QStringLiteral("h1") : m.captured(1).toLower();
        // The match positions refer to html as it was searched, so the cut comes after everything
        // needed has been read from the match.
        html.remove(m.capturedStart(), m.capturedLength());
        // The tag is rebuilt without its attributes: <h2 class="x">Intro</h2> comes back as
        // <h2>Intro</h2>.
        return QLatin1Char('<') + tag + QLatin1Char('>') + inner + QStringLiteral("</") + tag + QLatin1Char('>');
    }
    static const QRegularExpression title(QStringLiteral("<title\\b[^>]*>(.*?)</title\\s*>"),
                                          QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // The title goes into the h1 as it stands in the source, with its entities still encoded,
    // which is what markup needs.
    const QString text = title.match(html).captured(1).trimmed();
    return text.isEmpty() ? QString() : QStringLiteral("<h1>") + text + QStringLiteral("</h1>");
}

// Reads one file of the folder and gives the page's parts, bookmarks and background. The link and
// popup rewriting works on the whole text, then the header is split off, and only then is each
// part processed and converted. Failures to find or open the file are thrown, and btnFinishClick
// ends the import on them.
THtmlFilePage THtmlFileConverter::Convert(const QString &fileName, const QString &title, bool useNonscroll)
{
    THtmlFilePage page;
    page.FileName = fileName;
    page.Title = title;
    page.Folder = m_folder;
    page.UseNonscroll = useNonscroll;
    // SafeJoin gives nothing for a name that would lead out of the folder.
    const std::optional<QString> path = SafeJoin(m_folder, fileName);
    if (!path)
        throw Exception(QStringLiteral("The file name leaves the folder: ") + fileName);
    if (QFileInfo(*path).isDir())
        throw Exception(*path + QStringLiteral(" is a folder, not a file"));
    QFile f(*path);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot open ") + *path + QStringLiteral(": ") + f.errorString());
    // The list is shared with the host and still has the previous page's entries. ConvertPart
    // stores an index into it as the background's entry, so it has to start empty for each page.
    m_imported.clear();
    // Fresh for each page but shared by its two parts, so that the bookmarks handed over below
    // come from both.
    m_lists = HtmlImportLists();
    // The raw bytes are kept beside the decoded text because OwnPage looks for the generator tag
    // in them.
    const QByteArray bytes = f.readAll();
    f.close();
    QString raw = DecodeSitemapText(bytes), nonscroll;
    // The popup calls of this program's pages name the popup's file: the link goes to its page.
    raw = PopupCallsAsPageLinks(raw);
    // Comes after the popup calls were turned into links, so that those links go through the same
    // folder check and blank replacement as the rest.
    raw = KeepLinksInFolder(raw, m_folder);
    // A page of this program marks its nonscrolling region, so it is split there. Other pages take
    // the branch below, which uses their first heading.
    if (useNonscroll && OwnPage(bytes)) {
        QString scroll = raw;
        ExtractQVNonscrollRegion(raw, scroll, nonscroll);
        raw = scroll;
        if (!nonscroll.isEmpty())
            nonscroll = ProcessImportedRawHtml(nonscroll, m_lists);
    }
    const bool own = OwnPage(bytes);
    if (useNonscroll && !own) {
        // Changes raw as well: the heading is gone from it before the scrolling part is processed.
        nonscroll = TakeFirstHeading(raw);
        if (!nonscroll.isEmpty())
            nonscroll = ProcessImportedRawHtml(nonscroll, m_lists);
    }
    raw = ProcessImportedRawHtml(raw, m_lists);
    LogMessage(QStringLiteral("IMH:   Processed Imported Raw Html"));
    // Has to come before the conversion of the nonscrolling part, since ConvertPart keeps the
    // first background that is reported.
    page.Scroll = ConvertPart(raw, page);
    LogMessage(QStringLiteral("IMH:   Loading raw html into rvHtml"));
    // Another tool's page had its heading taken above; only this program's page without a
    // header of its own lets its first paragraph become the header.
    page.NonscrollEmpty = own && nonscroll.trimmed().isEmpty();
    // With the option off, Nonscroll stays empty and the whole text, heading included, is in the
    // scrolling part.
    if (useNonscroll)
        page.Nonscroll = ConvertPart(nonscroll, page);
    page.Bookmarks = m_lists.Bookmarks;
    // Every picture found is named now; a placeholder must not take a listed file.
    for (QString &entry : m_imported)
        entry.clear();
    // The entries were blanked, not removed, so the list keeps its length and BackgroundEntry is
    // still a valid index into it. The background's name itself is kept in page.Background.
    return page;
}

// ---- the wizard ----

TfrmImportHtmlFiles::TfrmImportHtmlFiles(TImportHtmlFilesHost &host, QWidget *owner)
    : TfrmImportWizard(QStringLiteral("TfrmImportHtmlFiles"), QSize(640, 480), owner), m_host(host)
{
    BusyCursor busy;
    labHeading = new QLabel(this);
    labHeading->setObjectName(QStringLiteral("labHeading"));
    QFont big = labHeading->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 3);
    labHeading->setFont(big);
    // The cast relies on the base wizard using a vertical box layout; index 0 puts the heading
    // above the steps.
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, labHeading);

    // Step 1: the folder and its files.
    tsPick = new QWidget(this);
    tsPick->setObjectName(QStringLiteral("tsPick"));
    auto *pick = new QGridLayout(tsPick);
    shFiles = new TShellFileList(tsPick);
    shDrives = shFiles->Drives;
    shList = shFiles->List;
    auto *bar = new QHBoxLayout;
    // Makes a tool button, names it and adds it to the bar, so the order of the calls below is the
    // order on screen.
    auto tool = [&](const char *name, const QString &text) {
        auto *b = new QToolButton(tsPick);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        bar->addWidget(b);
        return b;
    };
    btnUpOneLevel = tool("btnUpOneLevel", QStringLiteral("↑"));
    btnViewIcons = tool("btnViewIcons", QStringLiteral("▦"));
    btnViewList = tool("btnViewList", QStringLiteral("☰"));
    btnViewDetails = tool("btnViewDetails", QStringLiteral("≡"));
    // Auto-exclusive buttons of one parent act as a group: checking one view unchecks the other
    // two.
    for (QToolButton *b : {btnViewIcons, btnViewList, btnViewDetails}) {
        b->setCheckable(true);
        b->setAutoExclusive(true);
    }
    btnViewList->setChecked(true);
    bar->addStretch(1);
    labFilename = new QLabel(tsPick);
    // BuildList takes any text containing "*.htm" to mean all HTML files of the folder, so leaving
    // this field untouched imports them all.
    fldFilename = new QLineEdit(QStringLiteral("*.htm"), tsPick);
    fldFilename->setObjectName(QStringLiteral("fldFilename"));
    labFileType = new QLabel(tsPick);
    cbxFileType = new QComboBox(tsPick);
    cbxFileType->setObjectName(QStringLiteral("cbxFileType"));
    cbxFileType->addItems({QStringLiteral("All (*.*)"), QStringLiteral("*.html"), QStringLiteral("*.htm"), QStringLiteral("*.html;*.htm")});
    pick->addLayout(bar, 0, 0, 1, 2);
    pick->addWidget(shFiles, 1, 0, 1, 2);
    pick->addWidget(labFilename, 2, 0);
    pick->addWidget(fldFilename, 2, 1);
    pick->addWidget(labFileType, 3, 0);
    pick->addWidget(cbxFileType, 3, 1);
    pick->setRowStretch(1, 1);
    AddStep(tsPick, QStringLiteral("IDS_IMPORT_HTML_STEP1"));

    // Step 2: the titles.
    tsTopics = new QWidget(this);
    tsTopics->setObjectName(QStringLiteral("tsTopics"));
    auto *topics = new QVBoxLayout(tsTopics);
    vt = new VirtualTree(tsTopics);
    vt->setObjectName(QStringLiteral("vt"));
    // Set before a node is added, because the callbacks and BuildList read every node's data as
    // TPageNodeData.
    vt->SetNodeDataType<TPageNodeData>();
    vt->SetShowRoot(false);
    vt->SetFullRowSelect(true);
    vt->SetGridLines(true);
    vt->Header.AddColumn(LoadStrWDef(QStringLiteral("IDS_TITLE"), QStringLiteral("Title")), 160);
    vt->Header.AddColumn(LoadStrWDef(QStringLiteral("IDS_FILENAME"), QStringLiteral("File Name")), 330);
    vt->Header.SetVisible(true);
    vt->Header.SetShowSortGlyphs(true);
    vt->Header.SetSortColumn(0);
    vt->Header.SetSortDirection(SortDirection::Ascending);
    vt->Header.SetColumnColor(0, BgrColor(kSortColumnColor));
    // The tree stores no texts of its own: column 1 shows the file name kept in ContextString, and
    // the other column the title, so a changed title needs just a repaint of its node.
    vt->OnGetText = [](VirtualTree *t, PVirtualNode n, int column, QString &text) {
        if (const auto *d = t->GetNodeData<TPageNodeData>(n))
            text = column == 1 ? d->ContextString : d->Title;
    };
    vt->OnGetImageIndex = [](VirtualTree *t, PVirtualNode n, ImageKind kind, int column, bool &, int &index) {
        if (kind == ImageKind::Normal && column == 0)
            if (const auto *d = t->GetNodeData<TPageNodeData>(n))
                index = d->ImageIndex;
    };
    // Each column sorts by what it shows.
    vt->OnCompareNodes = [](VirtualTree *t, PVirtualNode a, PVirtualNode b, int column, int &result) {
        const auto *x = t->GetNodeData<TPageNodeData>(a);
        const auto *y = t->GetNodeData<TPageNodeData>(b);
        // Nodes without data compare as equal. Both columns ignore case, so "about.htm" and
        // "Index.htm" sort by letter and not by capitals first.
        result = !x || !y ? 0
                 : column == 1 ? x->ContextString.compare(y->ContextString, Qt::CaseInsensitive)
                               : x->Title.compare(y->Title, Qt::CaseInsensitive);
    };
    vt->OnHeaderClick = [this](VirtualTree *, const HeaderClickInfo &info) { vtHeaderClick(info.Column, info.Button); };
    vt->OnFocusChanged = [this](VirtualTree *, PVirtualNode, int) { vtFocusChanged(); };
    labCurrentTitle = new QLabel(tsTopics);
    fldNewTitle = new QLineEdit(tsTopics);
    fldNewTitle->setObjectName(QStringLiteral("fldNewTitle"));
    topics->addWidget(vt, 1);
    topics->addWidget(labCurrentTitle);
    topics->addWidget(fldNewTitle);
    AddStep(tsTopics, QStringLiteral("IDS_IMPORT_HTML_STEP2"));

    // Step 3: the project and the option.
    tsMethod = tsTarget;
    SetStepSubtitle(pcMain->count() - 1, QStringLiteral("IDS_IMPORT_HTML_STEP3"));
    rbtnCurrenProject = rbCurrentProject;
    rbtnCreateProject = rbNewProject;
    auto *target = static_cast<QVBoxLayout *>(tsTarget->layout());
    grpImportInto = new QGroupBox(tsTarget);
    auto *into = new QVBoxLayout(grpImportInto);
    // Moves the base wizard's target controls into a group box. They are taken out of the old
    // layout first, and the order of the list is their order in the box.
    for (QWidget *w : {static_cast<QWidget *>(rbCurrentProject), static_cast<QWidget *>(rbNewProject), static_cast<QWidget *>(NewProject)}) {
        target->removeWidget(w);
        w->setParent(grpImportInto);
        into->addWidget(w);
    }
    target->insertWidget(0, grpImportInto);
    grpOptions = new QGroupBox(tsTarget);
    auto *options = new QVBoxLayout(grpOptions);
    xbxUseNonscroll = new QCheckBox(grpOptions);
    xbxUseNonscroll->setObjectName(QStringLiteral("xbxUseNonscroll"));
    xbxUseNonscroll->setChecked(true);
    options->addWidget(xbxUseNonscroll);
    target->insertWidget(1, grpOptions);
    rbtnCurrenProject->setChecked(true);
    // setChecked does not emit clicked, so the handler is called directly to disable and tint the
    // new-project fields from the start.
    rbtnCurrenProjectClick();

    btnHelp = new QPushButton(this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    ButtonRow->addWidget(btnHelp);

    connect(btnHelp, &QPushButton::clicked, this, &TfrmImportHtmlFiles::btnHelpClick);
    connect(btnUpOneLevel, &QToolButton::clicked, this, &TfrmImportHtmlFiles::btnUpOneLevelClick);
    connect(btnViewIcons, &QToolButton::clicked, this, &TfrmImportHtmlFiles::btnViewIconsClick);
    connect(btnViewList, &QToolButton::clicked, this, &TfrmImportHtmlFiles::btnViewListClick);
    connect(btnViewDetails, &QToolButton::clicked, this, &TfrmImportHtmlFiles::btnViewDetailsClick);
    // The activated signal comes from a choice by the user and not from setCurrentIndex, which is
    // why the constructor calls cbxFileTypeSelect itself at its end.
    connect(cbxFileType, &QComboBox::activated, this, [this] { cbxFileTypeSelect(); });
    // Follows keyboard movement, which gives no click. The current item can also change without
    // being selected, and then the file name field is left alone.
    connect(shList->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &i) {
        if (i.isValid() && shList->selectionModel()->isSelected(i))
            shListSelectItem(shFiles->Model->fileName(i));
    });
    connect(shList, &QListView::clicked, this, [this](const QModelIndex &i) { shListSelectItem(shFiles->Model->fileName(i)); });
    connect(shFiles->Details, &QAbstractItemView::clicked, this, [this](const QModelIndex &i) { shListSelectItem(shFiles->Model->fileName(i)); });
    // A double-click opens nothing: no handler for it.
    connect(fldNewTitle, &QLineEdit::textEdited, this, [this] { fldNewTitleKeyUp(); });
    connect(rbtnCreateProject, &QRadioButton::clicked, this, &TfrmImportHtmlFiles::rbtnCreateProjectClick);
    connect(rbtnCurrenProject, &QRadioButton::clicked, this, &TfrmImportHtmlFiles::rbtnCurrenProjectClick);

    ShowStep(0);
    // Entry 3 is "*.html;*.htm", so the list opens with both extensions.
    cbxFileType->setCurrentIndex(3);
    cbxFileTypeSelect();
}

TfrmImportHtmlFiles::~TfrmImportHtmlFiles() { CloseProgress(); }

void TfrmImportHtmlFiles::showEvent(QShowEvent *event)
{
    TfrmImportWizard::showEvent(event);
    if (!m_shown)
        FormShow();
}

void TfrmImportHtmlFiles::done(int result)
{
    // The opener reads back the folder shown last.
    setProperty("StartFolder", shFiles->Folder());
    TfrmImportWizard::done(result);
}

void TfrmImportHtmlFiles::FormShow()
{
    // Set first, so that showEvent fills the form once only, even if something below throws or the
    // window is hidden and shown again.
    m_shown = true;
    try {
        // A folder given in StartFolder wins; the property, which done also writes, is used when
        // none was given.
        if (StartFolder.isEmpty())
            StartFolder = property("StartFolder").toString();
        btnHelp->setText(LoadStrWDef(QStringLiteral("IDS_HELP"), QStringLiteral("Help")));
        btnHelp->setToolTip(btnHelp->text());
        shFiles->SetMultiSelect(true);
        shFiles->SetFolder(StartFolder);
        setWindowTitle(LoadStrW(QStringLiteral("IDS_IMPORT_HTMLFILES")));
        labHeading->setText(LoadStrW(QStringLiteral("IDS_HTML_FILE_IMPORT")));
        btnUpOneLevel->setToolTip(LoadStrW(QStringLiteral("IDS_MOVE_UP_ONE_LEVEL")));
        btnViewIcons->setToolTip(LoadStrW(QStringLiteral("IDS_VIEW_ICONS")));
        btnViewList->setToolTip(LoadStrW(QStringLiteral("IDS_VIEW_LIST")));
        btnViewDetails->setToolTip(LoadStrW(QStringLiteral("IDS_VIEW_DETAILS")));
        labFileType->setText(LoadStrW(QStringLiteral("IDS_FILES_OF_TYPE")));
        labFilename->setText(LoadStrW(QStringLiteral("IDS_FILENAME")) + QStringLiteral(":"));
        labCurrentTitle->setText(LoadStrW(QStringLiteral("IDS_CURRENT_TITLE")));
        vt->Header.SetColumnText(0, LoadStrW(QStringLiteral("IDS_TITLE")));
        vt->Header.SetColumnText(1, LoadStrW(QStringLiteral("IDS_FILENAME")));
        grpImportInto->setTitle(LoadStrW(QStringLiteral("IDS_IMPORT_INTO")));
        rbtnCurrenProject->setText(LoadStrW(QStringLiteral("IDS_THE_CURRENT_PROJECT")));
        rbtnCreateProject->setText(LoadStrW(QStringLiteral("IDS_CREATE_NEW_PROJECT")));
        NewProject->LoadTexts();
        grpOptions->setTitle(LoadStrW(QStringLiteral("IDS_OPTIONS")));
        xbxUseNonscroll->setText(LoadStrW(QStringLiteral("IDS_MOVE_FIRST_HEADING_TO_NONSCROLL")));
        ShowStep(Step());
        DisplayFTH(QStringLiteral("ImportHtmlFiles"), 10292);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("FormShow exception: ") + What(e));
    }
}

void TfrmImportHtmlFiles::btnHelpClick() { m_host.Main().ShowHelpContext(10288); }

void TfrmImportHtmlFiles::cbxFileTypeSelect()
{
    // The first entry's text, "All (*.*)", is a label and not a pattern, so the pattern is passed
    // in its place. The other entries are patterns themselves.
    shFiles->SetFilter(cbxFileType->currentIndex() == 0 ? QStringLiteral("*.*") : cbxFileType->currentText());
}

void TfrmImportHtmlFiles::btnUpOneLevelClick() { shFiles->UpOneLevel(); }
void TfrmImportHtmlFiles::btnViewIconsClick()
{
    shFiles->SetView(TShellFileList::View::Icons);
    btnViewIcons->setChecked(true);
}
void TfrmImportHtmlFiles::btnViewListClick()
{
    shFiles->SetView(TShellFileList::View::List);
    btnViewList->setChecked(true);
}
void TfrmImportHtmlFiles::btnViewDetailsClick()
{
    shFiles->SetView(TShellFileList::View::Details);
    btnViewDetails->setChecked(true);
}

// A name without a dot, as folders usually have, clears the field, and BuildList then asks the
// user for a file instead of going on.
void TfrmImportHtmlFiles::shListSelectItem(const QString &name)
{
    if (!name.contains(QLatin1Char('.')))
        fldFilename->clear();
    else
        fldFilename->setText(name);
}

// The list is built each time the first step is left. Going back and forward again therefore reads
// the titles from the files anew and drops those typed on the second step.
bool TfrmImportHtmlFiles::LeaveStep(int step)
{
    if (step == 0)
        return BuildList();
    return true;
}

void TfrmImportHtmlFiles::AddFile(const QString &name, const QString &folder)
{
    PVirtualNode node = vt->AddChild(nullptr);
    if (auto *d = vt->GetNodeData<TPageNodeData>(node)) {
        // Holds the real file name, blanks included: btnFinishClick passes it to Convert, which
        // opens the file by it.
        d->ContextString = name;
        d->Title = GetTitleForHtmlFile(folder + QLatin1Char('/') + name);
        d->ImageIndex = 67;
    }
    vt->InvalidateNode(node);
}

// Fills the tree from the folder and returns false to keep the user on the first step, either
// because the file name field is empty or because an error was logged.
bool TfrmImportHtmlFiles::BuildList()
{
    try {
        if (fldFilename->text().isEmpty()) {
            WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_SELECT_FILE_OR_ALL_HTML_FILES"), QString(), MB_OK, this);
            return false;
        }
        vt->Clear();
        const QString folder = shFiles->Folder();
        vt->BeginUpdate();
        // This also matches "*.html" and "*.html;*.htm". In each case both extensions are taken,
        // whatever their capitals.
        if (fldFilename->text().toLower().contains(QStringLiteral("*.htm"))) {
            LogMessage(QStringLiteral("IMH: User wants us to get all html files"));
            for (const QFileInfo &entry : shFiles->Entries()) {
                const QString ext = entry.suffix().toLower();
                if (ext == QLatin1String("html") || ext == QLatin1String("htm"))
                    AddFile(entry.fileName(), folder);
            }
        } else {
            LogMessage(QStringLiteral("IMH: Get the files the user selected"));
            // The field's text just chose this branch; the files come from the selection in the
            // list, which may hold several.
            for (const QFileInfo &entry : shFiles->SelectedEntries())
                AddFile(entry.fileName(), folder);
        }
        vt->EndUpdate();
        // The list keeps itself in the order of its sort column.
        if (vt->Header.SortColumn() >= 0)
            vt->SortTree(vt->Header.SortColumn(), vt->Header.SortDirection());
        // Focusing the first node lets vtFocusChanged put its title into the edit field. With no
        // node there is nothing to focus, so an old title has to be cleared by hand.
        if (PVirtualNode first = vt->GetFirst()) {
            vt->SetSelected(first, true);
            vt->SetFocusedNode(first);
        }
        else
            fldNewTitle->clear();
        return true;
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnNextClick exception: ") + What(e));
        return false;
    }
}

// Sorting changes more than the view: btnFinishClick imports the pages in tree order.
void TfrmImportHtmlFiles::vtHeaderClick(int column, Qt::MouseButton button)
{
    try {
        if (button == Qt::LeftButton)
            SortByHeaderClick(*vt, column, BgrColor(kSortColumnColor));
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("vtHeaderClick exception: ") + What(e));
    }
}

void TfrmImportHtmlFiles::vtFocusChanged()
{
    if (const auto *d = vt->GetNodeData<TPageNodeData>(vt->FocusedNode()))
        fldNewTitle->setText(d->Title);
}

void TfrmImportHtmlFiles::fldNewTitleKeyUp()
{
    PVirtualNode node = vt->FocusedNode();
    if (auto *d = vt->GetNodeData<TPageNodeData>(node)) {
        // Each keystroke goes straight into the node, so there is nothing to confirm before
        // Finish; Convert gets this text as the page's title. The tree is not sorted again while
        // typing.
        d->Title = fldNewTitle->text();
        vt->InvalidateNode(node);
    }
}

void TfrmImportHtmlFiles::rbtnCreateProjectClick()
{
    // Has to come before setFocus, since a disabled field cannot take the focus.
    NewProject->setEnabled(true);
    Tint(NewProject->fldProjectName, true);
    Tint(NewProject->fldTitle, true);
    NewProject->fldProjectName->setFocus();
}

void TfrmImportHtmlFiles::rbtnCurrenProjectClick()
{
    NewProject->setEnabled(false);
    Tint(NewProject->fldProjectName, false);
    Tint(NewProject->fldTitle, false);
}

// May be called at any time and more than once: without a box it does nothing, and the pointer is
// reset after the delete. Cancel, error, normal end and the destructor all come through here.
void TfrmImportHtmlFiles::CloseProgress()
{
    if (!Progress)
        return;
    Progress->hide();
    delete Progress;
    Progress = nullptr;
}

// Runs the import: makes the new project if one is wanted, then converts and adds one page per
// tree node. Cancelling or an error keeps the pages made so far and leaves the wizard open; only a
// complete run calls FinishImport and closes it.
void TfrmImportHtmlFiles::btnFinishClick()
{
    m_imported = 0;
    // Declared outside the try block so that the message at the end can name the file being worked
    // on.
    QString current;
    try {
        if (rbtnCreateProject->isChecked()) {
            // The details and the question about an existing project were settled by CheckTarget.
            TNewProjectRequest request = NewProject->Request();
            request.RestoreTemplate = false;
            // On false the host has already shown the reason, so the wizard just stays open. This
            // has to come before the transaction, which is begun on the project that is open at
            // that moment.
            if (!m_host.CreateBasicProject(request))
                return;
            ProcessMessages();
        }
        Progress = new TfrmProgress(this);
        Progress->SetTitle(LoadStrW(QStringLiteral("IDS_IMPORTING")));
        Progress->labStatus->setText(LoadStrWV(QStringLiteral("IDS_TR_IMPORTING"), LoadStrW(QStringLiteral("IDS_TOPICS"))) +
                                     QStringLiteral("..."));
        Progress->btnCancelCompile->setVisible(true);
        Progress->CancelPressed = false;
        Progress->show();

        const QString folder = QDir::cleanPath(shFiles->Folder());
        LogMessage(kDashes);
        LogMessage(QStringLiteral("Importing Html files now"));
        LogMessage(kDashes);
        LogMessage(QStringLiteral("IMH: wsPath=") + folder);
        const TIniSettings *ini = m_host.Main().Data().kxIni;
        // Works on the host's own picture list, so the host sees in AddImportedPage what Convert
        // left there.
        THtmlFileConverter converter(folder, ini ? ini->DirSharedImages : QString(), m_host.ImportedImages());
        // Declared before the two guards below, so it is destroyed after them: their cleanup still
        // runs inside the transaction unless it was committed explicitly.
        TImportTransaction transaction(m_host.Main().DataModule());
        const TImportQuiet quiet(m_host.Main().DialogParent());
        // Takes the host out of its new-pages mode on every way out, by return or exception, even
        // if the mode was never switched on.
        struct NewPages {
            TImportHtmlFilesHost &host;
            ~NewPages() { host.NewPagesOnly(false); }
        } newPages{m_host};
        TPacedStatus status([this](const QString &text) {
            Progress->labStatus->setText(text);
            Progress->repaint();
        });
        int index = 0;
        for (PVirtualNode node = vt->GetFirst(); node; node = vt->GetNext(node), ++index) {
            // Lets the progress box receive a click on Cancel, which the next line tests.
            // Cancelling thus takes effect between two pages and not in the middle of one.
            ProcessMessages();
            if (Progress->CancelPressed) {
                CloseProgress();
                LogMessage(QStringLiteral("User Cancelled"));
                // The last page's text may still be only in the editors. It is saved before the
                // commit, so that its rows belong to the same transaction.
                if (m_imported > 0)
                    m_host.SaveCurrentPage();
                // The destructor would commit as well, but it only logs a failure; from here an
                // exception reaches the handler below and the user is told.
                transaction.Commit();
                return;
            }
            const auto *d = vt->GetNodeData<TPageNodeData>(node);
            current = d->ContextString;
            status(LoadStrW(QStringLiteral("IDS_IMPORTING")) + current);
            const QString path = folder + QLatin1Char('/') + current;
            LogMessage(QStringLiteral("IMH: ") + QString::number(index) + QStringLiteral(" ws=") + path);
            ImportSourceFile = path;
            // Conversion comes before the host adds anything, so a file that cannot be read leaves
            // no empty page behind.
            const THtmlFilePage page = converter.Convert(current, d->Title, xbxUseNonscroll->isChecked());
            m_host.AddImportedPage(page);
            // From now on the page left for the next one is always one made here.
            if (m_imported == 0)
                m_host.NewPagesOnly(true);
            // Counts a page only after the host has added it. Cancel and the error handler use the
            // count to tell whether there is a page of this import to save.
            ++m_imported;
        }
        LogMessage(QStringLiteral("IMH:  Finished"));
        LogMessage(kDashes);
        CloseProgress();
        // Committed before FinishImport, so that the host's closing work does not run inside the
        // import's transaction and the imported rows do not depend on its success.
        transaction.Commit();
        m_host.FinishImport();
        done(mrOk);
    } catch (const std::exception &e) {
        // The objects of the try block are already destroyed here: the rows written so far were
        // committed or rolled back, and the host has left its new-pages mode. The save below is
        // therefore outside the import's transaction.
        LogMessage(QStringLiteral("btnNextClick exception: ") + What(e));
        CloseProgress();
        // The page made last holds its text only in the editors until it is saved.
        if (m_imported > 0)
            m_host.SaveCurrentPage();
        WideMessageBox(QString(), QStringLiteral("The import stopped at ") + current + QStringLiteral(": ") + What(e), QString(),
                       MB_OK | MB_ICONWARNING, this);
    }
}

} // namespace qv
