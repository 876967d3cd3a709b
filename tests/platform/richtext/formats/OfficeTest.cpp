// Our RTF and HTML as LibreOffice reads them, and LibreOffice's RTF and HTML as our readers
// read them. LibreOffice runs headless, once per format with every file of the test, in a
// profile folder of its own so that test programs running side by side do not meet.

#include "FeaturePage.h"
#include "Fixtures.h"

#include "platform/richtext/RVTable.h"
#include "platform/richtext/formats/RVFormatCommon.h"
#include "platform/richtext/formats/RVHtmlReader.h"
#include "platform/richtext/formats/RVHtmlWriter.h"
#include "platform/richtext/formats/RVRtfReader.h"
#include "platform/richtext/formats/RVRtfWriter.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include "RequireTool.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {

// The search goes through PATH and gives an empty string when nothing is found. Each test calls
// REQUIRE_SOFFICE before its first Convert, which starts whatever program this returns.
QString Soffice() { return QStandardPaths::findExecutable(QStringLiteral("soffice")); }

#define REQUIRE_SOFFICE() QV_REQUIRE_TOOL(soffice, "soffice", "libreoffice-writer-nogui")

// The tests work by way of files: Write puts input in the test's folder, Convert has LibreOffice
// turn it into another format in a subfolder, and Read fetches the result for our readers, for
// OdfText or for a plain text search. The input folder is new for each test, while the LibreOffice
// profile is shared by the whole suite.
class OfficeTest : public testing::Test {
protected:
    // One profile for every conversion of the program: LibreOffice's first start in a new
    // profile costs most of the time.
    static void SetUpTestSuite() { s_profile = new QTemporaryDir(); }
    // Deleting the QTemporaryDir also removes the profile folder from disk, so this has to wait
    // until the last conversion is over. With the pointer reset, a repeated run of the suite
    // starts from a new profile in SetUpTestSuite.
    static void TearDownTestSuite()
    {
        delete s_profile;
        s_profile = nullptr;
    }
    // This is set only between SetUpTestSuite and TearDownTestSuite. Convert dereferences it
    // without a check, so it can be called from test bodies but not from static initialisers.
    static inline QTemporaryDir *s_profile = nullptr;

    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without a
        // folder to write to.
        ASSERT_TRUE(m_tmp.isValid());
        // Only the presence of the variable counts, not its value: setting it to 0 keeps the files
        // too. The shared profile is still removed.
        if (qEnvironmentVariableIsSet("QV_OFFICE_KEEP")) { // to look at the files afterwards
            m_tmp.setAutoRemove(false);
            std::cout << "Files in " << m_tmp.path().toStdString() << std::endl;
        }
    }
    // The name may contain a subfolder, as in "rtf/source.rtf". The path is only put together;
    // nothing is created or checked.
    QString Path(const QString &name) const { return m_tmp.filePath(name); }

    // This takes a name inside the test folder and returns void because ASSERT_TRUE returns from
    // the function it stands in. A failed open therefore ends Write, not the calling test.
    void Write(const QString &name, const QByteArray &bytes)
    {
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Unlike Write this takes a full path, so callers wrap the name in Path(). A file that cannot
    // be opened gives empty bytes, which show up later as failed text checks or as OdfText::Ok
    // being false.
    QByteArray Read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Converts the files (names in the test folder) into outDir with one soffice run.
    void Convert(const QStringList &names, const QString &format, const QString &outDir)
    {
        // The output folder is made beforehand. Giving each format its own folder matters because
        // results are named after the input: two filters that both write "source.html" would
        // otherwise overwrite each other.
        QDir().mkpath(Path(outDir));
        // UserInstallation expects a URL rather than a path, hence fromLocalFile. The format is
        // "extension" or "extension:filter name", and the input files have to follow all the
        // options.
        QStringList args{QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(s_profile->path()).toString(),
                         QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"), format,
                         QStringLiteral("--outdir"), Path(outDir)};
        for (const QString &n : names)
            args << Path(n);
        QProcess p;
        // Error output is merged into standard output so that the single readAll below catches
        // both for the failure messages.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(Soffice(), args);
        ASSERT_TRUE(p.waitForStarted(30000));
        // Four minutes cover all the files of the run together, including the slow first start in
        // a new profile. The result is kept rather than asserted at once, so that the log can be
        // read and the process killed before the ASSERT leaves the function.
        const bool done = p.waitForFinished(240000);
        const QString log = QString::fromLocal8Bit(p.readAll());
        if (!done)
            p.kill();
        ASSERT_TRUE(done) << "soffice did not finish: " << log.toStdString();
        ASSERT_EQ(p.exitCode(), 0) << log.toStdString();
        for (const QString &n : names) {
            // The expected name is the input's base name plus the part of the format before the
            // colon: "source.fodt" with "html:HTML (StarWriter)" must give "source.html". Inputs
            // of one run therefore need different base names, not just different extensions.
            const QString out = Path(outDir + QLatin1Char('/') + QFileInfo(n).completeBaseName() + QLatin1Char('.') +
                                     format.section(QLatin1Char(':'), 0, 0));
            // An exit code of 0 is not taken as proof that a file was written, so each expected
            // result is looked for as well.
            ASSERT_TRUE(QFile::exists(out)) << out.toStdString() << "\n" << log.toStdString();
        }
    }

    // GoogleTest builds a new fixture object for each test, so this folder is never shared between
    // tests and goes away with the object unless SetUp turned automatic removal off.
    QTemporaryDir m_tmp;
};



// What LibreOffice read, from its flat ODF text: paragraphs with their runs and the
// effective text properties of each run, links, bookmarks, pictures, lists and tables.
class OdfText {
public:
    // A stretch of text with one set of styles. Walk makes one per text node, blank element or
    // tab, so a sentence with a bold word in it becomes several runs.
    struct Run {
        QString Text;
        QStringList Styles; // innermost first, then the paragraph's
    };
    // Text is the concatenation of the Runs. InList, ListContinues and ListStart are copied from
    // the state of the walk when the paragraph is met, so they describe the list around it and not
    // the paragraph's own number.
    struct Para {
        QString Style;
        QString Text;
        std::vector<Run> Runs;
        bool InList = false, ListContinues = false;
        int ListStart = 1; // the number the list's first item has
    };
    // Spans are at least 1. Covered marks a place hidden by a neighbour's span; such places are
    // kept in the row so that the index in the row still counts columns.
    struct Cell {
        QString Text;
        int ColSpan = 1, RowSpan = 1;
        bool Covered = false;
        QString Style;
    };

    // folder: where pictures the file links to are.
    OdfText(const QByteArray &xml, const QString &folder) : m_folder(folder)
    {
        // The DOM drops text nodes of blanks only; they are text here.
        QString text = QString::fromUtf8(xml);
        // The pattern takes blanks only, not line ends, so indentation on a new line is left for
        // the DOM to drop. Blanks between two tags, as in "</text:span> <text:span>", become
        // <text:s text:c="1"/>, which Walk turns back into one blank. Those that end up outside a
        // paragraph are ignored there.
        static const QRegularExpression blanks(QStringLiteral(">( +)<"));
        QString fixed;
        qsizetype last = 0;
        for (auto it = blanks.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            fixed += text.mid(last, m.capturedStart(1) - last);
            fixed += QStringLiteral("<text:s text:c=\"%1\"/>").arg(m.capturedLength(1));
            last = m.capturedEnd(1);
        }
        fixed += text.mid(last);
        QDomDocument dom;
        // The second argument switches on namespace processing, without which localName and the NS
        // lookups below would find nothing. Empty or malformed input leaves Ok false, and the
        // tests assert Ok before looking at the content.
        Ok = bool(dom.setContent(fixed, true));
        // Start numbers of the list styles have to be gathered before Walk, which looks them up by
        // style name on entering a list. Only level 1 is recorded, and a missing start-value reads
        // as 0 and is raised to 1.
        const QDomNodeList listStyles = dom.elementsByTagNameNS(kText, QStringLiteral("list-level-style-number"));
        for (int i = 0; i < listStyles.size(); ++i) {
            const QDomElement e = listStyles.at(i).toElement();
            if (e.attributeNS(kText, QStringLiteral("level")) == QLatin1String("1"))
                m_listStarts[e.parentNode().toElement().attributeNS(kStyle, QStringLiteral("name"))] =
                    qMax(1, e.attributeNS(kText, QStringLiteral("start-value")).toInt());
        }
        const QDomNodeList styles = dom.elementsByTagNameNS(kStyle, QStringLiteral("style"));
        for (int i = 0; i < styles.size(); ++i) {
            const QDomElement e = styles.at(i).toElement();
            // Named and automatic styles go into the same map, keyed by style name. The properties
            // of all child elements (text, paragraph, cell) are put together under their local
            // names, so Prop can be asked for "font-weight" and "border" in the same way.
            Style &st = m_styles[e.attributeNS(kStyle, QStringLiteral("name"))];
            st.Parent = e.attributeNS(kStyle, QStringLiteral("parent-style-name"));
            for (QDomElement k = e.firstChildElement(); !k.isNull(); k = k.nextSiblingElement()) {
                const QDomNamedNodeMap attrs = k.attributes();
                for (int a = 0; a < attrs.size(); ++a)
                    st.Props[attrs.item(a).localName()] = attrs.item(a).nodeValue();
            }
        }
        const QDomNodeList defaults = dom.elementsByTagNameNS(kStyle, QStringLiteral("default-style"));
        for (int i = 0; i < defaults.size(); ++i)
            for (QDomElement k = defaults.at(i).firstChildElement(); !k.isNull(); k = k.nextSiblingElement()) {
                const QDomNamedNodeMap attrs = k.attributes();
                // The defaults of all style families share one map; where two set the same
                // property, the one later in the file replaces the earlier.
                for (int a = 0; a < attrs.size(); ++a)
                    m_defaults.insert(attrs.item(a).localName(), attrs.item(a).nodeValue());
            }
        // The lookup is for the body's text element in the office namespace. The walk begins
        // without a paragraph, so character data directly between block elements is not collected.
        const QDomNodeList bodies = dom.elementsByTagNameNS(kOffice, QStringLiteral("text"));
        if (!bodies.isEmpty())
            Walk(bodies.at(0).toElement(), nullptr, {}, false, false);
    }

    // The property of a run (local attribute name: "font-weight", "color", "text-position").
    QString Prop(const Run &run, const QString &name) const
    {
        // Each style's whole parent chain is searched before the next outer style gets its turn.
        // With Styles {"T1", "P1"}, a font size missing from T1 and its parents is looked for in
        // P1 and its parents, and only then in the defaults.
        for (const QString &s : run.Styles)
            for (QString n = s; !n.isEmpty();) {
                auto it = m_styles.find(n);
                // A name that has no entry ends this chain only; the search goes on with the next
                // outer style. Empty names, which spans without a style leave in the list, never
                // enter the inner loop.
                if (it == m_styles.end())
                    break;
                if (it->second.Props.contains(name))
                    return it->second.Props.value(name);
                n = it->second.Parent;
            }
        // A property that is set nowhere gives an empty string, so callers can tell "not set" from
        // "none".
        return m_defaults.value(name);
    }
    // The probe run carries only the paragraph's style, so formats set by spans inside the
    // paragraph do not count here.
    QString ParaProp(const Para &p, const QString &name) const { return Prop(Run{QString(), {p.Style}}, name); }
    // The border of a cell's side ("left", "top", ...): "none" when it has none.
    QString CellBorder(const Cell &c, const QString &side) const
    {
        // A side's own property wins over the shorthand: with "border" solid and "border-left" set
        // to "none", the left side is "none". Only when both are missing is "none" supplied here.
        const Run probe{QString(), {c.Style}};
        const QString own = Prop(probe, QStringLiteral("border-") + side);
        const QString all = own.isEmpty() ? Prop(probe, QStringLiteral("border")) : own;
        return all.isEmpty() ? QStringLiteral("none") : all;
    }

    // The first run whose text is exactly text.
    const Run *FindRun(const QString &text) const
    {
        // The comparison is for the entire run, so text that was split at a format change is not
        // found by its full wording. The pointer refers into Paras and lasts as long as this
        // object.
        for (const Para &p : Paras)
            for (const Run &r : p.Runs)
                if (r.Text == text)
                    return &r;
        return nullptr;
    }
    // Here a part of the text is enough and the first match in Paras wins, so the wording searched
    // for should not occur in an earlier paragraph. The result is null when nothing matches.
    const Para *FindPara(const QString &contains) const
    {
        for (const Para &p : Paras)
            if (p.Text.contains(contains))
                return &p;
        return nullptr;
    }
    QString AllText() const
    {
        QString s;
        for (const Para &p : Paras)
            s += p.Text + QLatin1Char('\n');
        return s;
    }

    // False until the constructor has parsed the XML. The other members are then simply empty, so
    // checks on them mean something only when this is true.
    bool Ok = false;
    std::vector<Para> Paras;
    std::vector<std::pair<QString, QString>> Links; // href, text
    QStringList Bookmarks;
    std::vector<QImage> Pictures;
    std::vector<std::vector<std::vector<Cell>>> Tables;

private:
    static inline const QString kStyle = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:style:1.0");
    static inline const QString kOffice = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
    static inline const QString kText = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
    static inline const QString kTable = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
    static inline const QString kXlink = QStringLiteral("http://www.w3.org/1999/xlink");

    // Parent is empty at the end of a chain, which is what stops the loop in Prop. Props is keyed
    // by local attribute name, without the namespace prefix.
    struct Style {
        QString Parent;
        QHash<QString, QString> Props;
    };

    // Goes depth first through the children of e. para is the paragraph that receives text, or
    // null outside one; styles lists the enclosing styles from the inside out. Both, and the list
    // flags, are passed down as arguments, so they fall back by themselves on return, while m_cell
    // and m_listStart are members and are restored by hand.
    void Walk(const QDomElement &e, Para *para, QStringList styles, bool inList, bool continues)
    {
        for (QDomNode n = e.firstChild(); !n.isNull(); n = n.nextSibling()) {
            if (n.isText()) {
                if (para) {
                    para->Text += n.nodeValue();
                    para->Runs.push_back({n.nodeValue(), styles});
                }
                continue;
            }
            const QDomElement k = n.toElement();
            if (k.isNull())
                continue;
            const QString name = k.localName();
            if (name == QLatin1String("p") || name == QLatin1String("h")) {
                // The paragraph is filled while it is a local and stored only when complete. One
                // nested inside it, in a text frame for example, therefore comes before it in
                // Paras, and the inner text does not become part of the outer.
                Para p;
                p.Style = k.attributeNS(kText, QStringLiteral("style-name"));
                p.InList = inList;
                p.ListContinues = continues;
                p.ListStart = m_listStart;
                Walk(k, &p, {p.Style}, inList, continues);
                // Paragraphs of a cell are joined without a separator: "One" and "Two" give
                // "OneTwo". The text goes to the innermost cell only.
                if (m_cell)
                    m_cell->Text += p.Text;
                Paras.push_back(std::move(p));
            } else if (name == QLatin1String("span") || name == QLatin1String("a")) {
                QStringList inner = styles;
                // Putting the new style in front is what gives the inner span priority in Prop.
                // Links are handled the same way because they can carry a text style too.
                inner.prepend(k.attributeNS(kText, QStringLiteral("style-name")));
                if (name == QLatin1String("a"))
                    Links.emplace_back(k.attributeNS(QStringLiteral("http://www.w3.org/1999/xlink"), QStringLiteral("href")), k.text());
                Walk(k, para, inner, inList, continues);
            } else if (name == QLatin1String("s") || name == QLatin1String("tab")) {
                // A blank element without a count stands for one blank; the missing attribute
                // reads as 0 and is raised to 1. text:c="3" gives three.
                const QString t = name == QLatin1String("s")
                                      ? QString(qMax(1, k.attributeNS(kText, QStringLiteral("c")).toInt()), QLatin1Char(' '))
                                      : QStringLiteral("\t");
                if (para) {
                    para->Text += t;
                    para->Runs.push_back({t, styles});
                }
            } else if (name == QLatin1String("bookmark") || name == QLatin1String("bookmark-start")) {
                // A bookmark over a range has a start and an end element with the same name; only
                // the start is recorded, so the name appears once.
                Bookmarks << k.attributeNS(kText, QStringLiteral("name"));
            } else if (name == QLatin1String("binary-data")) {
                // The base64 text may be broken into lines, which fromBase64 skips. Data that
                // cannot be decoded still adds a null image, so the count stays right and the size
                // check is what fails.
                Pictures.push_back(QImage::fromData(QByteArray::fromBase64(k.text().toLatin1())));
            } else if (name == QLatin1String("image") && k.hasAttributeNS(kXlink, QStringLiteral("href"))) {
                // Pictures come either embedded or as links. An image element without an href
                // falls through to the last branch, which descends to its binary-data; a linked
                // one is loaded here, with relative names taken from the folder given to the
                // constructor.
                const QString href = k.attributeNS(kXlink, QStringLiteral("href"));
                Pictures.push_back(QImage(href.startsWith(QLatin1String("file:")) ? QUrl(href).toLocalFile()
                                                                                  : m_folder + QLatin1Char('/') + href));
            } else if (name == QLatin1String("list-item") && k.hasAttributeNS(kText, QStringLiteral("start-value"))) {
                // A start value on an item overrides that of its list for the paragraphs inside
                // this item only, so the old value is put back for the items that follow.
                const int outerStart = m_listStart;
                m_listStart = k.attributeNS(kText, QStringLiteral("start-value")).toInt();
                Walk(k, para, styles, inList, continues);
                m_listStart = outerStart;
            } else if (name == QLatin1String("list")) {
                // Either attribute says that the numbering goes on from an earlier list. The flag
                // reaches every paragraph below, whatever its level.
                const bool cont = k.attributeNS(kText, QStringLiteral("continue-numbering")) == QLatin1String("true") ||
                                  k.hasAttributeNS(kText, QStringLiteral("continue-list"));
                const int outerStart = m_listStart;
                const QString listStyle = k.attributeNS(kText, QStringLiteral("style-name"));
                // A list without a style name, as nested ones may be, keeps the start of the list
                // around it. A name that has no number level, such as a bullet list, starts at 1.
                if (!listStyle.isEmpty())
                    m_listStart = m_listStarts.value(listStyle, 1);
                Walk(k, para, styles, true, cont);
                m_listStart = outerStart;
            } else if (name == QLatin1String("table") && k.namespaceURI() == kTable) {
                // The table is added before going down, because the row branch appends to
                // Tables.back() and the cell branch to the last row there.
                Tables.emplace_back();
                Walk(k, para, styles, inList, continues);
            } else if (name == QLatin1String("table-row")) {
                Tables.back().emplace_back();
                Walk(k, para, styles, inList, continues);
            } else if (name == QLatin1String("table-cell") || name == QLatin1String("covered-table-cell")) {
                Cell c;
                // Places hidden by a span are separate elements in ODF and are stored like cells.
                // If A1 spans two columns, index 0 is A1, index 1 is covered and index 2 is the
                // third column.
                c.Covered = name != QLatin1String("table-cell");
                c.Style = k.attributeNS(kTable, QStringLiteral("style-name"));
                c.ColSpan = qMax(1, k.attributeNS(kTable, QStringLiteral("number-columns-spanned")).toInt());
                c.RowSpan = qMax(1, k.attributeNS(kTable, QStringLiteral("number-rows-spanned")).toInt());
                // m_cell points to the local c only while its content is walked, and the outer
                // cell is restored before c is copied into the row. That order keeps the pointer
                // from outliving c and lets a table inside a cell collect its own text.
                Cell *outer = m_cell;
                m_cell = &c;
                Walk(k, para, styles, inList, continues);
                m_cell = outer;
                Tables.back().back().push_back(c);
            } else {
                // Elements without a meaning of their own here, such as sections, frames or
                // ordinary list items, are passed through with the state unchanged, so their
                // content is still found.
                Walk(k, para, styles, inList, continues);
            }
        }
    }

    std::map<QString, Style> m_styles;
    QHash<QString, QString> m_defaults;
    Cell *m_cell = nullptr;
    QString m_folder;
    QHash<QString, int> m_listStarts;
    // The start number that paragraphs met now will get as ListStart; it is 1 outside lists.
    int m_listStart = 1;
};

// Every text of a document and its cells, paragraphs joined by line ends.
QString DocText(const RVDocument &doc)
{
    QString s;
    for (const RVItem &item : doc.Items()) {
        // The separator goes in front of each paragraph but the first, so the text neither begins
        // nor ends with an extra line end. Items within a paragraph are joined directly, which
        // lets a phrase be found across format changes.
        if (item.ParaStart && !s.isEmpty())
            s += QLatin1Char('\n');
        if (item.IsText())
            s += item.Text;
        if (item.StyleNo == rvsTab)
            s += QLatin1Char('\t');
        // Each cell is put on a new line by a recursive call, which also covers tables inside
        // cells. Cell can give null for a position, so the pointer is tested first.
        if (item.StyleNo == rvsTable && item.Table)
            for (int r = 0; r < item.Table->RowCount(); ++r)
                for (int c = 0; c < item.Table->ColCount(); ++c)
                    if (const RVTableCell *cell = item.Table->Cell(r, c))
                        s += QLatin1Char('\n') + DocText(cell->Doc);
    }
    return s;
}

// A small document as LibreOffice's own flat XML: the source of the files it writes for our
// readers. pngBase64 is the picture both frames show (one in the line, one anchored to its
// paragraph, which LibreOffice writes to RTF as a shape).
QByteArray SourceDocument(const QByteArray &pngBase64)
{
    // The document has one example of each thing the reading test checks. List L1 is used twice,
    // the second time with continue-numbering, so "Three" should show 3. The empty paragraph P3
    // with only a bottom border stands for a horizontal line. The table is three by three, with A1
    // over two columns and C2 over two rows.
    QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:xlink="http://www.w3.org/1999/xlink"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" office:version="1.3"
 office:mimetype="application/vnd.oasis.opendocument.text">
 <office:styles>
  <style:style style:name="Alpha" style:family="paragraph"><style:text-properties fo:font-size="11pt"/></style:style>
  <style:style style:name="Beta" style:family="text"><style:text-properties fo:color="#008000"/></style:style>
 </office:styles>
 <office:automatic-styles>
  <style:style style:name="P1" style:family="paragraph"><style:paragraph-properties fo:text-align="center"/>
   <style:text-properties fo:font-weight="bold" fo:font-size="16pt"/></style:style>
  <style:style style:name="P2" style:family="paragraph"><style:paragraph-properties fo:break-before="page"/></style:style>
  <style:style style:name="P3" style:family="paragraph"><style:paragraph-properties fo:border-top="none"
   fo:border-left="none" fo:border-right="none" fo:border-bottom="0.75pt solid #000000" fo:padding="0in"/></style:style>
  <style:style style:name="T1" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>
  <style:style style:name="T2" style:family="text"><style:text-properties fo:font-style="italic"/></style:style>
  <style:style style:name="T3" style:family="text"><style:text-properties style:text-position="super 58%"/></style:style>
  <style:style style:name="T4" style:family="text"><style:text-properties fo:background-color="#ffff00"/></style:style>
  <style:style style:name="C1" style:family="table-cell"><style:table-cell-properties fo:border="0.75pt solid #000000"/></style:style>
  <style:style style:name="fr1" style:family="graphic"/>
  <text:list-style style:name="L1"><text:list-level-style-number text:level="1" style:num-suffix="." style:num-format="1">
   <style:list-level-properties text:list-level-position-and-space-mode="label-alignment"><style:list-level-label-alignment
   text:label-followed-by="listtab" text:list-tab-stop-position="0.5in" fo:text-indent="-0.25in" fo:margin-left="0.5in"/>
   </style:list-level-properties></text:list-level-style-number></text:list-style>
  <text:list-style style:name="L2"><text:list-level-style-bullet text:level="1" text:bullet-char="•">
   <style:list-level-properties text:list-level-position-and-space-mode="label-alignment"><style:list-level-label-alignment
   text:label-followed-by="listtab" text:list-tab-stop-position="0.5in" fo:text-indent="-0.25in" fo:margin-left="0.5in"/>
   </style:list-level-properties></text:list-level-style-bullet></text:list-style>
 </office:automatic-styles>
 <office:body><office:text>
  <text:h text:style-name="P1" text:outline-level="1">Source title</text:h>
  <text:p text:style-name="Alpha">Plain <text:span text:style-name="T1">bold</text:span> <text:span text:style-name="T2">italic</text:span> E=mc<text:span text:style-name="T3">2</text:span> <text:span text:style-name="T4">marked</text:span> <text:span text:style-name="Beta">green</text:span></text:p>
  <text:p>Ελληνικά и русский</text:p>
  <text:list text:style-name="L1"><text:list-item><text:p>One</text:p></text:list-item><text:list-item><text:p>Two</text:p></text:list-item></text:list>
  <text:p>Between</text:p>
  <text:list text:style-name="L1" text:continue-numbering="true"><text:list-item><text:p>Three</text:p></text:list-item></text:list>
  <text:list text:style-name="L2"><text:list-item><text:p>Dot</text:p></text:list-item></text:list>
  <text:p>Picture <draw:frame draw:style-name="fr1" draw:name="I1" text:anchor-type="as-char" svg:width="0.5in" svg:height="0.25in"><draw:image><office:binary-data>@PNG@</office:binary-data></draw:image></draw:frame> end</text:p>
  <text:p>Anchored<draw:frame draw:style-name="fr1" draw:name="I2" text:anchor-type="paragraph" svg:width="0.5in" svg:height="0.25in"><draw:image><office:binary-data>@PNG@</office:binary-data></draw:image></draw:frame></text:p>
  <text:p text:style-name="P3"/>
  <text:p><text:a xlink:type="simple" xlink:href="https://example.org/">External</text:a> and <text:a xlink:type="simple" xlink:href="#mark">internal</text:a></text:p>
  <text:p text:style-name="P2"><text:bookmark text:name="mark"/>After break</text:p>
  <table:table table:name="T"><table:table-column table:number-columns-repeated="3"/>
   <table:table-row><table:table-cell table:style-name="C1" table:number-columns-spanned="2"><text:p>A1</text:p></table:table-cell><table:covered-table-cell/><table:table-cell table:style-name="C1"><text:p>C1</text:p></table:table-cell></table:table-row>
   <table:table-row><table:table-cell table:style-name="C1"><text:p>A2</text:p></table:table-cell><table:table-cell table:style-name="C1"><text:p>B2</text:p></table:table-cell><table:table-cell table:style-name="C1" table:number-rows-spanned="2"><text:p>C2</text:p></table:table-cell></table:table-row>
   <table:table-row><table:table-cell table:style-name="C1"><text:p>A3</text:p></table:table-cell><table:table-cell table:style-name="C1"><text:p>B3</text:p></table:table-cell><table:covered-table-cell/></table:table-row>
  </table:table>
  <text:p>End</text:p>
 </office:text></office:body></office:document>
)";
    // The marker occurs in both frames, and replace changes every occurrence, so both show the
    // same picture. The argument must already be base64, as it goes into the XML unchanged.
    return xml.replace("@PNG@", pngBase64);
}

// The first text item whose text contains text, anywhere in the document or its cells.
const RVItem *FindText(const RVDocument &doc, const QString &text)
{
    // Cells are searched where their table stands, so the first match in reading order wins. The
    // pointer belongs to the document and must not be used after the document changes.
    for (const RVItem &item : doc.Items()) {
        if (item.IsText() && item.Text.contains(text))
            return &item;
        if (item.StyleNo == rvsTable && item.Table)
            for (int r = 0; r < item.Table->RowCount(); ++r)
                for (int c = 0; c < item.Table->ColCount(); ++c)
                    if (const RVTableCell *cell = item.Table->Cell(r, c))
                        if (const RVItem *found = FindText(cell->Doc, text))
                            return found;
    }
    return nullptr;
}

} // namespace

// RTF, HTML and XHTML that LibreOffice wrote, read by our readers.
TEST_F(OfficeTest, OurReadersReadWhatLibreOfficeWrites)
{
    REQUIRE_SOFFICE();
    // 48 by 24 pixels match the 0.5 by 0.25 inch of the frames at 96 pixels per inch. The same
    // pixel size is expected back from the readers below.
    const QByteArray png = test::PngBytes(48, 24, qRgb(30, 160, 60));
    Write(QStringLiteral("source.fodt"), SourceDocument(png.toBase64()));
    Convert({QStringLiteral("source.fodt")}, QStringLiteral("rtf"), QStringLiteral("rtf"));
    Convert({QStringLiteral("source.fodt")}, QStringLiteral("html:HTML (StarWriter)"), QStringLiteral("html"));
    Convert({QStringLiteral("source.fodt")}, QStringLiteral("html:XHTML Writer File"), QStringLiteral("xhtml"));
    struct Source {
        const char *name;
        QString path;
    };
    const Source sources[] = {{"rtf", Path(QStringLiteral("rtf/source.rtf"))},
                              {"html", Path(QStringLiteral("html/source.html"))},
                              {"xhtml", Path(QStringLiteral("xhtml/source.html"))}};
    for (const Source &src : sources) {
        SCOPED_TRACE(src.name);
        const bool rtf = qstrcmp(src.name, "rtf") == 0;
        // Each format is read into a document with a style sheet of its own, so styles added for
        // one source cannot help the next to pass.
        RVDocument doc(std::make_shared<RVStyle>(RVStyle::MakeScrollSheet()));
        if (rtf) {
            RVRtfReader::LoadRTF(doc, Read(src.path));
        } else {
            RVHtmlReadOptions o;
            // An HTML page can name its pictures by relative path, so the reader is given the
            // folder the page lies in. The RTF branch needs only the bytes.
            o.BasePath = QFileInfo(src.path).absolutePath();
            RVHtmlReader::LoadHTML(doc, Read(src.path), o);
        }
        const QString all = DocText(doc);
        // The texts are listed in the pieces that formatting cuts them into. "Plain " and "Picture
        // " keep their last blank on purpose: it stands next to a format change or a picture,
        // where blanks are easily lost.
        for (const char *t : {"Source title", "Plain ", "bold", "italic", "E=mc", "marked", "green", "Ελληνικά и русский",
                              "One", "Two", "Between", "Three", "Dot", "Picture ", "end", "Anchored", "External",
                              "internal", "After break", "A1", "C1", "A2", "B2", "C2", "A3", "B3", "End"})
            EXPECT_TRUE(all.contains(QString::fromUtf8(t))) << t << "\n" << all.toStdString();
        const RVStyle &st = doc.Style();
        // This gives the style of the first text item containing the text, or null when there is
        // none. All the texts used below are asserted in one go first, so that the later
        // dereferences hold.
        auto styleOf = [&](const char *text) -> const RVTextStyle * {
            const RVItem *item = FindText(doc, QString::fromUtf8(text));
            return item ? &st.TextStyles[item->StyleNo] : nullptr;
        };
        ASSERT_TRUE(styleOf("bold") && styleOf("italic") && styleOf("marked") && styleOf("green") && styleOf("Source title"));
        EXPECT_TRUE(styleOf("bold")->Style & fsBold);
        EXPECT_TRUE(styleOf("italic")->Style & fsItalic);
        // Colours are kept with red in the lowest byte. Yellow, #ffff00 in the source, is
        // therefore 0x00FFFF; the green #008000 reads the same in both orders.
        EXPECT_EQ(styleOf("marked")->BackColor, 0x00FFFF);
        EXPECT_EQ(styleOf("green")->Color, 0x008000);
        EXPECT_EQ(styleOf("Source title")->Size, 16);
        EXPECT_TRUE(styleOf("Source title")->Style & fsBold);
        EXPECT_EQ(styleOf("Plain ")->Size, 11);
        // The superscript is its own item, raised.
        bool raised = false;
        // The loop stops one short of the end because it looks at the following item. Both
        // conditions are needed: "2" as an item of its own and a positive VShift in its style.
        for (int i = 0; i + 1 < doc.ItemCount(); ++i)
            if (doc.GetItem(i).IsText() && doc.GetItem(i).Text.endsWith(QLatin1String("E=mc")))
                raised = doc.GetItem(i + 1).Text == QLatin1String("2") && st.TextStyles[doc.GetItem(i + 1).StyleNo].VShift > 0;
        EXPECT_TRUE(raised);
        // Lists with the numbers the source shows; the title heading gets no marker.
        ListCounter counter;
        QStringList markers;
        // The counter carries the numbers from one marker to the next, so it has to see every
        // marker once and in document order. The visible text is then built from the style, the
        // marker and the number.
        for (int i = 0; i < doc.ItemCount(); ++i) {
            const RVItem &item = doc.GetItem(i);
            if (item.StyleNo != rvsListMarker)
                continue;
            const QString text = ListMarkerText(st, item.Marker, counter.Next(item.Marker));
            const RVItem *next = i + 1 < doc.ItemCount() ? &doc.GetItem(i + 1) : nullptr;
            // Joining the marker with the item after it shows that the number stands before the
            // right text: "1." and "One" give "1. One". Comparing the whole list also catches
            // markers too many.
            markers << (text + QLatin1Char(' ') + (next && next->IsText() ? next->Text : QString())).trimmed();
        }
        EXPECT_EQ(markers, QStringList({QStringLiteral("1. One"), QStringLiteral("2. Two"), QStringLiteral("3. Three"),
                                        QStringLiteral("\u2022 Dot")}));
        // Pictures, links, the checkpoint, the page break and the table with both merges.
        int pictures = 0, pageBreaks = 0, lines = 0;
        const RVTable *table = nullptr;
        for (const RVItem &item : doc.Items()) {
            if (item.StyleNo == rvsPicture) {
                ++pictures;
                EXPECT_EQ(item.Picture.Image().size(), QSize(48, 24));
            }
            pageBreaks += item.StyleNo == rvsPageBreak;
            lines += item.StyleNo == rvsBreak;
            if (item.StyleNo == rvsTable)
                table = item.Table.get();
        }
        EXPECT_EQ(pictures, 2);
        if (qstrcmp(src.name, "xhtml") != 0) { // its style sheet leaves the page break out
            EXPECT_EQ(pageBreaks, 1);
        }
        // The bordered empty paragraph has to arrive as exactly one line item when it comes by way
        // of RTF; for the HTML forms the count is not checked.
        if (rtf) {
            EXPECT_EQ(lines, 1);
        }
        const RVItem *external = FindText(doc, QStringLiteral("External"));
        const RVItem *internal = FindText(doc, QStringLiteral("internal"));
        ASSERT_TRUE(external && internal);
        EXPECT_EQ(external->Tag, QStringLiteral("https://example.org/"));
        EXPECT_TRUE(st.TextStyles[external->StyleNo].Jump);
        EXPECT_EQ(internal->Tag, QStringLiteral("#mark"));
        const RVItem *after = FindText(doc, QStringLiteral("After break"));
        ASSERT_TRUE(after);
        // The bookmark stands just before the text in the source, and a checkpoint belongs to an
        // item, so it is expected on the text item itself.
        EXPECT_TRUE(after->Checkpoint && after->Checkpoint->Name == QLatin1String("mark"));
        ASSERT_TRUE(table);
        // The size is asserted before any cell is addressed. Rows and columns count from 0, so
        // Cell(1, 2) is C2, the third cell of the second row.
        ASSERT_EQ(table->RowCount(), 3);
        ASSERT_EQ(table->ColCount(), 3);
        EXPECT_EQ(table->Cell(0, 0)->ColSpan, 2);
        EXPECT_EQ(table->Cell(1, 2)->RowSpan, 2);
        EXPECT_GT(table->CellBorderWidth, 0);
    }
}

// A table LibreOffice wrote in HTML, read by us and written as our RTF and HTML: LibreOffice
// finds every cell's borders where they were, in their colour, and none where there were none.
TEST_F(OfficeTest, LibreOfficeFindsTheCellBordersOfAnImportedTable)
{
    REQUIRE_SOFFICE();
    RVDocument page(std::make_shared<RVStyle>(RVStyle::MakeScrollSheet()));
    // The borders go through our HTML reader first and then through both writers, so a side lost
    // at either step shows up below.
    RVHtmlReader::LoadHTML(page, test::BorderedCellsHtml());
    Write(QStringLiteral("cells-rtf.rtf"), RVRtfWriter::SaveRTFToBytes(page));
    RVHtmlWriter::SaveHTMLEx(page, Path(QStringLiteral("cells-css.html")));
    // Both results are fodt files in one folder, so the base names have to differ.
    const QStringList names{QStringLiteral("cells-rtf.rtf"), QStringLiteral("cells-css.html")};
    Convert(names, QStringLiteral("fodt:OpenDocument Text Flat XML"), QStringLiteral("out"));
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        const OdfText odf(Read(Path(QStringLiteral("out/") + QFileInfo(name).completeBaseName() + QStringLiteral(".fodt"))),
                          Path(QStringLiteral("out")));
        ASSERT_TRUE(odf.Ok);
        ASSERT_EQ(odf.Tables.size(), 1u);
        const auto &t = odf.Tables[0];
        ASSERT_EQ(t.size(), 2u);
        // The expected cells are listed row by row in a table of two by two: i = 3 is row 3 / 2 =
        // 1 and column 3 % 2 = 1. The sizes are asserted before the indexing.
        for (int i = 0; i < 4; ++i) {
            ASSERT_EQ(t[size_t(i / 2)].size(), 2u);
            const OdfText::Cell &cell = t[size_t(i / 2)][size_t(i % 2)];
            const test::CellSides &want = test::kBorderedCells[i];
            EXPECT_EQ(cell.Text, QLatin1String(want.text));
            const std::pair<const char *, int> sides[] = {{"left", rvcbLeft}, {"top", rvcbTop}, {"right", rvcbRight}, {"bottom", rvcbBottom}};
            // Each side is one bit of want.sides. A set bit asks for a solid border in the cell's
            // colour, and a clear one for exactly "none", so a border that spreads to a
            // neighbouring side fails too.
            for (const auto &[side, bit] : sides) {
                // The value holds width, line style and colour together, as in "0.75pt solid
                // #000000", so the parts are looked for inside it. Lower case keeps the spelling
                // of the hex digits from mattering.
                const QString border = odf.CellBorder(cell, QLatin1String(side)).toLower();
                if (want.sides & bit) {
                    EXPECT_TRUE(border.contains(QLatin1String("solid"))) << want.text << " " << side << ": " << border.toStdString();
                    EXPECT_TRUE(border.contains(ColorToHtml(want.color, true))) << want.text << " " << side << ": " << border.toStdString();
                } else {
                    EXPECT_EQ(border, QLatin1String("none")) << want.text << " " << side;
                }
            }
        }
    }
}

// The project's RTF and both HTML forms of the feature page, opened by LibreOffice.
// A list that starts again at a number of its own (the Bullets and Numbering dialog's
// "Start at") keeps its numbers in LibreOffice, which numbers from the list table.
TEST_F(OfficeTest, LibreOfficeNumbersARestartedListFromItsOwnStart)
{
    REQUIRE_SOFFICE();
    auto style = std::make_shared<RVStyle>(RVStyle::MakeDefault());
    RVListStyle steps;
    RVListLevel decimal;
    decimal.ListType = rvlstDecimal;
    // The number takes the place of %s, so the first step shows as "1.".
    decimal.FormatString = QStringLiteral("%s.");
    steps.Levels.push_back(decimal);
    const int listNo = style->ListStyles.Add(steps);
    RVDocument doc(style);
    const struct {
        const char *text;
        int start; // 0: goes on
    } items[] = {{"Step one", 0}, {"Step two", 0}, {"Step five", 5}, {"Step six", 0}, {"Step one again", 1}};
    // An ordinary paragraph goes before "Step five", so that restart follows an interruption,
    // while "Step one again" restarts directly after another item. Both cases have to keep their
    // own number.
    for (const auto &item : items) {
        if (QLatin1String(item.text) == QLatin1String("Step five"))
            doc.AddNL(QStringLiteral("Between the lists"), 0, 0);
        // The last argument marks a restart, and only then does the start number matter. This is
        // how "Step one again", with a start of 1, differs from an item that just goes on, whose 0
        // is replaced by 1 here.
        doc.AddListMarker(listNo, 0, item.start ? item.start : 1, 0, item.start != 0);
        // Paragraph number -1 adds the text to the paragraph the marker has begun instead of
        // starting a new one.
        doc.AddNL(QString::fromLatin1(item.text), 0, -1);
    }
    Write(QStringLiteral("restart.rtf"), RVRtfWriter::SaveRTFToBytes(doc));
    // In plain text LibreOffice writes list numbers out as characters, so the file shows the
    // numbers it worked out itself.
    Convert({QStringLiteral("restart.rtf")}, QStringLiteral("txt:Text"), QStringLiteral("out"));
    const QString text = QString::fromUtf8(Read(Path(QStringLiteral("out/restart.txt"))));
    const std::pair<const char *, const char *> shown[] = {
        {"1.", "Step one"}, {"2.", "Step two"}, {"5.", "Step five"}, {"6.", "Step six"}, {"1.", "Step one again"}};
    for (const auto &[number, words] : shown) {
        // The number and the words have to fill a line by themselves, whatever blanks or tabs lie
        // between. "1. Step one again" therefore does not count as a match for "Step one", and the
        // escaped dot matches only a dot.
        const QRegularExpression line(QStringLiteral("(^|\\n)\\s*%1\\s+%2\\s*(\\r?\\n|$)")
                                          .arg(QRegularExpression::escape(QLatin1String(number)), QLatin1String(words)));
        EXPECT_TRUE(line.match(text).hasMatch()) << number << " " << words << "\n" << text.toStdString();
    }
}

// The feature page goes out through all three writers and comes back as flat ODF, so one set of
// checks on OdfText serves every form. What a form cannot carry, or is not checked for, is left
// out by file name inside the loop.
TEST_F(OfficeTest, LibreOfficeReadsOurRtfAndHtml)
{
    REQUIRE_SOFFICE();
    const RVDocument page = test::MakeFeaturePage();
    Write(QStringLiteral("ours-rtf.rtf"), RVRtfWriter::SaveRTFToBytes(page));
    RVHtmlWriter::SaveHTMLEx(page, Path(QStringLiteral("ours-css.html")));
    RVHtmlWriter::SaveHTML(page, Path(QStringLiteral("ours-plain.html")));
    const QStringList names{QStringLiteral("ours-rtf.rtf"), QStringLiteral("ours-css.html"), QStringLiteral("ours-plain.html")};
    Convert(names, QStringLiteral("fodt:OpenDocument Text Flat XML"), QStringLiteral("out"));

    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        const bool rtf = name.endsWith(QLatin1String(".rtf"));
        const OdfText odf(Read(Path(QStringLiteral("out/") + QFileInfo(name).completeBaseName() + QStringLiteral(".fodt"))),
                          Path(QStringLiteral("out")));
        ASSERT_TRUE(odf.Ok);
        const QString all = odf.AllText();
        for (const QString &t : test::FeaturePageTexts())
            EXPECT_TRUE(all.contains(t)) << t.toStdString() << "\n" << all.toStdString();
        // Text after a superscript stays where it was.
        const OdfText::Para *emc = odf.FindPara(QStringLiteral("E=mc"));
        ASSERT_TRUE(emc);
        EXPECT_EQ(emc->Text, QStringLiteral("E=mc2."));
        // The paragraph is asserted to exist before it is dereferenced on the next line. The full
        // text is compared because the raised and lowered digits are runs of their own and have to
        // stay in their places.
        ASSERT_TRUE(odf.FindPara(QStringLiteral("x23")));
        EXPECT_EQ(odf.FindPara(QStringLiteral("x23"))->Text, QStringLiteral("x23 and H2O"));
        // Run formats.
        struct Expect {
            const char *text, *prop, *value;
        };
        const Expect formats[] = {
            {"bold", "font-weight", "bold"},     {"italic", "font-style", "italic"},
            {"underlined", "text-underline-style", "solid"},
            {"red on yellow", "color", "#ff0000"}, {"red on yellow", "background-color", "#ffff00"},
            {"E=mc", "font-size", "10pt"},       {"Next", "font-size", "10pt"},
            {"Unnamed style", "font-weight", "bold"}, {"Unnamed style", "font-style", "italic"},
            {"Green body", "color", "#008000"},  {"Brown body", "color", "#800000"},
            {"Feature page", "font-size", "16pt"}, {"Feature page", "font-weight", "bold"},
        };
        for (const Expect &x : formats) {
            if (name.contains(QLatin1String("plain")) && qstrcmp(x.prop, "font-size") == 0)
                continue; // the form without a style sheet has only the seven sizes of <font size>
            // FindRun wants the exact text of a run, so this also checks that a format covers
            // precisely these words and was not cut up or spread over its neighbours.
            const OdfText::Run *run = odf.FindRun(QString::fromUtf8(x.text));
            ASSERT_TRUE(run) << x.text;
            EXPECT_EQ(odf.Prop(*run, QLatin1String(x.prop)).toLower(), QLatin1String(x.value)) << x.text << " " << x.prop;
        }
        for (const OdfText::Para &p : odf.Paras)
            for (const OdfText::Run &r : p.Runs)
                if (r.Text == QLatin1String("2") || r.Text == QLatin1String("23")) {
                    // The property has a raise and a size, such as "super 58%" or "33% 58%". A
                    // value beginning with "0%" means text on the base line, so it counts as not
                    // raised, just like a missing one.
                    const QString pos = odf.Prop(r, QStringLiteral("text-position"));
                    EXPECT_TRUE(!pos.isEmpty() && !pos.startsWith(QLatin1String("0%")))
                        << p.Text.toStdString() << " " << pos.toStdString();
                }
        EXPECT_EQ(odf.ParaProp(*odf.FindPara(QStringLiteral("Feature page")), QStringLiteral("text-align")), QStringLiteral("center"));
        const QString right = odf.ParaProp(*odf.FindPara(QStringLiteral("Right aligned")), QStringLiteral("text-align"));
        // In text running from left to right both values mean the same side, and either may come
        // out.
        EXPECT_TRUE(right == QLatin1String("end") || right == QLatin1String("right")) << right.toStdString();
        // Lists, and the numbered one going on after the note.
        for (const char *item : {"First bullet", "Second bullet", "Step one", "Step two"})
            EXPECT_TRUE(odf.FindPara(QString::fromUtf8(item))->InList) << item;
        EXPECT_FALSE(odf.FindPara(QStringLiteral("A note between"))->InList);
        const OdfText::Para *two = odf.FindPara(QStringLiteral("Step two"));
        // LibreOffice can express the second step in two ways: as a list that continues the
        // earlier one, or as a new list starting at 2. Either shows the right number.
        EXPECT_TRUE(two->ListContinues || two->ListStart == 2);
        // Pictures, the table with both merges, both links and the checkpoint.
        ASSERT_EQ(odf.Pictures.size(), 2u);
        // Pictures are stored in the order Walk meets them, so the two different sizes also prove
        // that their order was kept.
        EXPECT_EQ(odf.Pictures[0].size(), QSize(40, 30));
        EXPECT_EQ(odf.Pictures[1].size(), QSize(20, 20));
        ASSERT_EQ(odf.Tables.size(), 1u);
        const auto &t = odf.Tables[0];
        ASSERT_EQ(t.size(), 3u);
        EXPECT_EQ(t[0][0].Text, QStringLiteral("A1"));
        EXPECT_EQ(t[0][0].ColSpan, 2);
        // Covered places are stored as well, so index 2 is the third column whatever is merged in
        // the table.
        EXPECT_EQ(t[1][2].Text, QStringLiteral("C2"));
        EXPECT_EQ(t[1][2].RowSpan, 2);
        bool external = false, internal = false;
        // Target and text have to match on the same link. The flags are gathered over all links,
        // so further links and their order do not matter.
        for (const auto &[href, text] : odf.Links) {
            external |= href == QLatin1String("https://example.com/help") && text == QLatin1String("Example site");
            internal |= href == QLatin1String("#tbl") && text == QLatin1String("see the table");
        }
        EXPECT_TRUE(external);
        EXPECT_TRUE(internal);
        EXPECT_TRUE(odf.Bookmarks.contains(QStringLiteral("tbl")));
        // The page break is looked for on the paragraph after it, where ODF keeps it as a
        // paragraph property. Only the RTF form is checked for this.
        if (rtf) {
            const OdfText::Para *after = odf.FindPara(QStringLiteral("After the break"));
            EXPECT_EQ(odf.ParaProp(*after, QStringLiteral("break-before")), QStringLiteral("page"));
        }
    }
}
