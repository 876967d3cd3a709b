// The translation XML export: the section writers over entries and documents handed in, and
// the whole set from the Export to Translator dialog on the German Welcome project; files are
// checked with xmllint, ExportPython's ElementTree and zipfile, and read back with the readers.

#include "TranslationFixture.h"
#include "LogCapture.h"

#include "common/mz_IniFuncs.h"
#include "common/qv_UITexts.h"
#include "data/qv_PropertyNumbers.h"
#include "mainwindow/qv_CommandForms.h"
#include "pages/qv_PageBlob.h"
#include "platform/richtext/RVStream.h"
#include "platform/richtext/RVXml.h"
#include "translation/qv_MainTrIndex.h"
#include "translation/qv_MainTrStrings.h"
#include "translation/qv_TrExport.h"
#include "translation/qv_TrXmlExport.h"
#include "translation/qv_TrXmlFiles.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTabWidget>

namespace qv::test {
namespace {

// Gives an empty string when xmllint accepts the file and its error text otherwise, so a test that
// compares with QString() prints the parser's complaint when it fails. The " (failed)" suffix
// keeps the result non-empty even if xmllint wrote nothing to its error channel.
QString ExportLint(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file});
    p.waitForFinished(60000);
    return p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAllStandardError()) + QStringLiteral(" (failed)");
}

// Reads the file with a parser that shares no code with the readers under test and brings the root
// element back as JSON. Attributes travel as a list of pairs, because a QJsonObject sorts its keys
// and the order in the file would be lost. Children are the tags directly under the root, in
// document order.
QJsonObject ExportPython(const QString &file)
{
    static const char *script = R"PY(
import json, sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
print(json.dumps({"root": root.tag, "attributes": [[k, v] for k, v in root.attrib.items()],
                  "children": [c.tag for c in root]}))
)PY";
    QProcess p;
    p.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(script), file});
    p.waitForFinished(60000);
    // A failed parse is reported with Python's traceback but does not stop the test; the caller
    // then compares against an empty object.
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// Returns the member names in the order of the archive's directory, so a caller that compares sets
// has to sort first. SkipEmptyParts drops the empty piece after the last line end.
QStringList ZipMembers(const QString &zip)
{
    QProcess p;
    p.start(QStringLiteral("python3"), {QStringLiteral("-c"),
                                        QStringLiteral("import zipfile,sys\nfor n in zipfile.ZipFile(sys.argv[1]).namelist(): print(n)"), zip});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Checks for the UTF-8 byte order mark and returns the text behind it, so expected strings need
// not carry the mark. The file is opened without text mode, which leaves "\r\n" in place for the
// tests that compare line ends.
QString Utf8(const QString &file)
{
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    QByteArray b = f.readAll();
    EXPECT_TRUE(b.startsWith("\xEF\xBB\xBF")) << file.toStdString();
    return QString::fromUtf8(b.mid(3));
}

// Makes a document of one line in text style 0 and paragraph style 0. Each call builds its own
// default style object, so no style is shared between the documents of a test.
RVDocument Doc(const QString &text)
{
    RVDocument d(std::make_shared<RVStyle>(RVStyle::MakeDefault()));
    d.AddNL(text, 0, 0);
    return d;
}

// The trim takes off white space that the conversion to plain text may leave at the ends, so the
// result can be compared directly with the text given to Doc.
QString ExportDocText(const RVDocument &d) { return d.GetPlainText(80).trimmed(); }

// Calls the section writers directly with input made by hand. The files go to an xml folder of
// their own because the file set tests list that folder at the end and expect nothing in it but
// their own files.
class TrXmlExport : public TranslationTest {
protected:
    QString Out(const QString &name) { return Dir() + QStringLiteral("/xml/") + name; }
    void SetUp() override
    {
        TranslationTest::SetUp();
        QDir().mkpath(Dir() + QStringLiteral("/xml"));
    }
};

// Compares the complete file once, which fixes the order of the elements, the attributes and the
// line ends together, and then checks the two filters, revision and website, on a second write of
// the same settings.
TEST_F(TrXmlExport, GeneralSettingsListWindowsThenTitlesAndTheWebsiteOnlyWithItsOption)
{
    TTrXmlGeneralSettings s;
    // The members are ID, revision, title and the captions of button one and button two. An empty
    // caption gives no element: window 3 has no first caption and yields windowtitle and
    // windowbuttontwo, window 7 yields windowtitle and windowbuttonone.
    s.Windows = {{3, QStringLiteral("1.0"), QStringLiteral("Main"), QString(), QStringLiteral("Two")},
                 {7, QStringLiteral("2.0"), QStringLiteral("Second"), QStringLiteral("One"), QString()}};
    s.ProjectTitle = QStringLiteral("Handbuch");
    // The ampersand is expected unescaped in the file. That is why this format is read back with
    // the line file reader below and is not handed to xmllint.
    s.Copyright = QStringLiteral("(c) A & B");
    // The bare "\n" is expected as "\r\n" in the file, like the other line ends, so a text with
    // several lines does not come back byte for byte.
    s.Citation = QStringLiteral("line one\nline two");
    s.TocTitle = QStringLiteral("Inhalt");
    s.IndexTitle = QStringLiteral("Index");
    s.PdfTitle = QStringLiteral("P");
    s.PdfSubject = QStringLiteral("S");
    s.PdfKeywords = QStringLiteral("K");
    s.WebsiteTocTitle = QStringLiteral("W");
    s.WebsiteCopyright = QStringLiteral("WC");
    const QString file = Out(QStringLiteral("general.xml"));
    // An empty revision means no filter, so windows of revision 1.0 and 2.0 are both written. The
    // last argument is the website option.
    WriteTrGeneralSettingsXml(file, QStringLiteral("Manual"), QStringLiteral("French"), s, QString(), true);
    const QString expected = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<topic project=\"Manual\" language=\"French\">\r\n"
        "<windowtitle id=\"3\">Main</windowtitle>\r\n<windowbuttontwo id=\"3\">Two</windowbuttontwo>\r\n"
        "<windowtitle id=\"7\">Second</windowtitle>\r\n<windowbuttonone id=\"7\">One</windowbuttonone>\r\n"
        "<projecttitle>Handbuch</projecttitle>\r\n<copyright>(c) A & B</copyright>\r\n"
        "<citation>line one\r\nline two</citation>\r\n<toctitle>Inhalt</toctitle>\r\n<indextitle>Index</indextitle>\r\n"
        "<pdftitle>P</pdftitle>\r\n<pdfsubject>S</pdfsubject>\r\n<pdfkeywords>K</pdfkeywords>\r\n"
        "<websitetoctitle>W</websitetoctitle>\r\n<websitecopyright>WC</websitecopyright>\r\n</topic>");
    EXPECT_EQ(Utf8(file), expected);

    // A revision keeps its own windows only; without the website option its titles stay out.
    WriteTrGeneralSettingsXml(file, QStringLiteral("Manual"), QStringLiteral("French"), s, QStringLiteral("2.0"), false);
    // The revision filter works on windows, the entries here that carry a revision: window 7 of
    // revision 2.0 stays and window 3 of revision 1.0 goes.
    const QString text = Utf8(file);
    EXPECT_FALSE(text.contains(QStringLiteral("id=\"3\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("<windowtitle id=\"7\">Second</windowtitle>")));
    EXPECT_FALSE(text.contains(QStringLiteral("website")));
    // The reader of the import side finds every element again.
    TTrXmlLineFileReader r;
    // The project and language passed in are compared with the attributes of the topic element, so
    // they have to be the same as in the write. The assertion is fatal because looking up an entry
    // makes sense only after a successful load.
    ASSERT_EQ(r.LoadFromFile(file, QStringLiteral("Manual"), QStringLiteral("French")), TrXmlFileStatus::Ok);
    EXPECT_EQ(r.Entry(QStringLiteral("citation")).value_or(QString()), QStringLiteral("line one\r\nline two"));
}

// Sends the same entries through the same writer under two element names. The name decides about
// escaping: contentsentry keeps a bare ampersand, string turns it into an entity.
TEST_F(TrXmlExport, LineFilesEscapeOnlyTheStringsAmpersandsAndFilterByRevision)
{
    // One ID is the beginning of the other on purpose. The checks below include the closing quote,
    // so id="5" cannot be found by accident inside id="50".
    const std::vector<TTrXmlEntry> entries = {{QStringLiteral("5"), QStringLiteral("A <b> & c"), QStringLiteral("1.0")},
                                              {QStringLiteral("50"), QStringLiteral("Fish & Chips"), QStringLiteral("2.0")}};
    const QString contents = Out(QStringLiteral("contents.xml"));
    WriteTrEntriesXml(contents, QStringLiteral("Manual"), QStringLiteral("French"), QStringLiteral("contentsentry"), entries);
    EXPECT_TRUE(Utf8(contents).contains(QStringLiteral("<contentsentry id=\"5\">A <b> & c</contentsentry>\r\n")));
    EXPECT_TRUE(Utf8(contents).contains(QStringLiteral("<contentsentry id=\"50\">Fish & Chips</contentsentry>")));

    const QString strings = Out(QStringLiteral("strings.xml"));
    WriteTrEntriesXml(strings, QStringLiteral("Manual"), QStringLiteral("French"), QStringLiteral("string"), entries,
                      QStringLiteral("2.0"));
    // With the filter at 2.0, entry 50 is written and entry 5 of revision 1.0 is left out.
    EXPECT_TRUE(Utf8(strings).contains(QStringLiteral("<string id=\"50\">Fish &amp; Chips</string>")));
    EXPECT_FALSE(Utf8(strings).contains(QStringLiteral("id=\"5\"")));
    TTrXmlLineFileReader r;
    ASSERT_EQ(r.LoadFromFile(strings, QStringLiteral("Manual"), QStringLiteral("French")), TrXmlFileStatus::Ok);
    // The reader undoes the escaping, so "Fish &amp; Chips" in the file is "Fish & Chips" again
    // for the caller.
    EXPECT_EQ(r.Entry(QStringLiteral("string"), QStringLiteral("50")).value_or(QString()), QStringLiteral("Fish & Chips"));
}

// Covers the three kinds of file that hold documents: documentation, variables and single pages.
// Their output has to be well-formed XML, which is why xmllint or ElementTree can be used on them
// here and real readers take them back.
TEST_F(TrXmlExport, DocumentFilesHoldTheConvertedDocumentsUnderTheirElements)
{
    const RVDocument header = Doc(QStringLiteral("Kopf")), footer = Doc(QStringLiteral("Fuß")), web = Doc(QStringLiteral("Oben"));
    TTrXmlDocumentation docs;
    // The structure holds pointers to the local documents, so these must live until the last
    // write. The members that are not set still get an element in the file: three documents go in
    // and seven elements come out.
    docs.Header = &header;
    docs.Footer = &footer;
    docs.WebsiteTopSection = &web;
    const QString doc = Out(QStringLiteral("doc.xml"));
    WriteTrDocumentationXml(doc, QStringLiteral("Manual"), QStringLiteral("French"), docs, true);
    EXPECT_EQ(ExportLint(doc), QString());
    EXPECT_EQ(ExportPython(doc)[QStringLiteral("children")].toArray(),
              QJsonArray({"header", "footer", "frontcover", "foreword", "appendix", "backcover", "websitetopsection"}));
    const TTrXmlDocumentFile back = TTrXmlDocumentFile::ReadFromFile(doc);
    // A fatal check, since the lines after it dereference the footer element and use its document.
    ASSERT_TRUE(back.Child(QStringLiteral("footer")) && back.Child(QStringLiteral("footer"))->HasDocument);
    EXPECT_EQ(ExportDocText(back.Child(QStringLiteral("footer"))->Doc), QStringLiteral("Fuß"));
    // Each text style of the document read back must be marked as Unicode, not just the one that
    // carries the text "Fuß".
    for (const RVTextStyle &s : back.Child(QStringLiteral("footer"))->Doc.Style().TextStyles)
        EXPECT_TRUE(s.Unicode);
    WriteTrDocumentationXml(doc, QStringLiteral("Manual"), QStringLiteral("French"), docs, false);
    // Without the website option the element itself is missing, not merely empty: seven children
    // become six. The import relies on this to leave the stored website section alone.
    EXPECT_EQ(ExportPython(doc)[QStringLiteral("children")].toArray().size(), 6);

    // Variables: one element per row of the revision, named after the row's ID, in row order.
    std::vector<TTrXmlVariable> vars = {{12, QStringLiteral("1.0"), RVStream::SaveRVF(Doc(QStringLiteral("zwölf")))},
                                        {3, QStringLiteral("2.0"), RVStream::SaveRVF(Doc(QStringLiteral("drei")))},
                                        {4, QStringLiteral("1.0"), QByteArray()}};
    const QString var = Out(QStringLiteral("vars.xml"));
    WriteTrVariablesXml(var, QStringLiteral("Manual"), QStringLiteral("French"), vars, QString());
    EXPECT_EQ(ExportLint(var), QString());
    // The IDs 12, 3, 4 come out in the order they were handed in, not sorted. Row 4 has no
    // document at all and still gets its element.
    EXPECT_EQ(ExportPython(var)[QStringLiteral("children")].toArray(), QJsonArray({"variable12", "variable3", "variable4"}));
    WriteTrVariablesXml(var, QStringLiteral("Manual"), QStringLiteral("French"), vars, QStringLiteral("1.0"));
    // Revision 1.0 keeps rows 12 and 4 and drops row 3, with the order of the rest unchanged.
    EXPECT_EQ(ExportPython(var)[QStringLiteral("children")].toArray(), QJsonArray({"variable12", "variable4"}));
    EXPECT_EQ(ExportDocText(TTrXmlDocumentFile::ReadFromFile(var).Child(QStringLiteral("variable12"))->Doc), QStringLiteral("zwölf"));

    // Page files: a popup carries its titles, a topic only the project and language.
    const QByteArray scroll = CompressStream(RVStream::SaveRVF(Doc(QStringLiteral("Text"))));
    // The regions of a page are handed in compressed, unlike the variables above, which are plain
    // RVF.
    const QByteArray nonscroll = CompressStream(RVStream::SaveRVF(Doc(QStringLiteral("Titel"))));
    const QString popup = Out(QStringLiteral("popup.xml")), topic = Out(QStringLiteral("topic.xml"));
    // An empty non-scrolling region gives no helptextnonscroll element, so the popup file has
    // helptextscroll as its single child. The topic below is given both regions and gets both
    // elements.
    WriteTrPageXml(popup, QStringLiteral("Manual"), QStringLiteral("French"), true, QStringLiteral("Orig"), QStringLiteral("Trad"),
                   QByteArray(), scroll);
    WriteTrPageXml(topic, QStringLiteral("Manual"), QStringLiteral("French"), false, QStringLiteral("Orig"), QStringLiteral("Trad"),
                   nonscroll, scroll);
    // The pairs are compared as an ordered list: project and language come first, then the two
    // titles. The topic gets the same titles as arguments, yet its file must not show them.
    EXPECT_EQ(ExportPython(popup)[QStringLiteral("attributes")].toArray(),
              QJsonArray({QJsonArray({"project", "Manual"}), QJsonArray({"language", "French"}),
                          QJsonArray({"originaltitle", "Orig"}), QJsonArray({"translatedtitle", "Trad"})}));
    EXPECT_EQ(ExportPython(popup)[QStringLiteral("children")].toArray(), QJsonArray({"helptextscroll"}));
    EXPECT_EQ(ExportPython(topic)[QStringLiteral("attributes")].toArray(),
              QJsonArray({QJsonArray({"project", "Manual"}), QJsonArray({"language", "French"})}));
    EXPECT_EQ(ExportPython(topic)[QStringLiteral("children")].toArray(), QJsonArray({"helptextnonscroll", "helptextscroll"}));
    EXPECT_EQ(ExportDocText(TTrXmlDocumentFile::ReadFromFile(topic).Child(QStringLiteral("helptextnonscroll"))->Doc), QStringLiteral("Titel"));
    // A region that cannot be unpacked has to reach the caller as an exception instead of turning
    // into an empty element.
    EXPECT_THROW(WriteTrPageXml(topic, QStringLiteral("M"), QStringLiteral("F"), false, {}, {}, QByteArray("PK\x03\x04broken", 10), scroll),
                 std::exception);
}

// Follows one set of files through its life: what is on disk while the set is open, what an error
// in the middle does, and what remains after the set has ended.
TEST_F(TrXmlExport, ASetReplacesItsFilesOnlyWhenCommittedAndStopsAtAPageThatCannotBeMade)
{
    const QString kept = Out(QStringLiteral("kept.xml"));
    {
        // The inner block closes the file, so "old" is on disk before the set begins.
        QFile old(kept);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
        // Narrow permissions, so that the check after the commit can tell whether the replacement
        // took them over from the old file or got the usual defaults.
        old.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    const QByteArray scroll = CompressStream(RVStream::SaveRVF(Doc(QStringLiteral("Text"))));
    const QByteArray broken("PK\x03\x04broken", 10);
    // The broken page stands between two good ones: the first shows that earlier work is kept, the
    // third that nothing is tried after the error.
    std::vector<TTrXmlPageOut> pages = {{Out(QStringLiteral("one.xml")), true, QStringLiteral("O"), QStringLiteral("T"), {}, scroll},
                                        {Out(QStringLiteral("two.xml")), true, QStringLiteral("O"), QStringLiteral("T"), {}, broken},
                                        {Out(QStringLiteral("three.xml")), true, QStringLiteral("O"), QStringLiteral("T"), {}, scroll}};
    QStringList saved;
    {
        // While this object lives, files that would replace existing ones are held back. There is
        // no call to Commit in this block; leaving it is what puts the files in place, also after
        // an error.
        TTrXmlFileBatch batch;
        SaveTrXmlFile(kept, "new");
        // The callback receives the index of a page once that page has been saved. It runs for
        // index 0 and not for index 1, whose region throws, so the list holds just one.xml.
        EXPECT_THROW(WriteTrPagesXml(QStringLiteral("M"), QStringLiteral("F"), pages, {},
                                     [&](size_t i) { saved << QFileInfo(pages[i].File).fileName(); }),
                     Exception);
        EXPECT_EQ(saved, QStringList{QStringLiteral("one.xml")});
        // No file is replaced before the set is committed: the good file is still the old one
        // (a new file, which replaces nothing, is there at once).
        QFile f(kept);
        f.open(QIODevice::ReadOnly);
        EXPECT_EQ(f.readAll(), QByteArray("old"));
        EXPECT_TRUE(QFileInfo::exists(Out(QStringLiteral("one.xml"))));
        // A folder where a file belongs is told at once.
        QDir().mkpath(Out(QStringLiteral("folder.xml")));
        EXPECT_THROW(SaveTrXmlFile(Out(QStringLiteral("folder.xml")), "x"), Exception);
    } // the set is committed as it goes: the files written before the error stay
    QFile f(kept);
    f.open(QIODevice::ReadOnly);
    EXPECT_EQ(f.readAll(), QByteArray("new"));
    // Two flags were set and four are expected: for a file owned by the current user, Qt on Unix
    // reports the owner's rights a second time as the user's rights.
    EXPECT_EQ(QFile::permissions(kept), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    EXPECT_EQ(ExportLint(Out(QStringLiteral("one.xml"))), QString());
    EXPECT_FALSE(QFileInfo::exists(Out(QStringLiteral("two.xml"))));
    EXPECT_FALSE(QFileInfo::exists(Out(QStringLiteral("three.xml"))));
    // The filter lists plain files, so the folder named folder.xml made above is not in the
    // result. Any temporary file left behind by the broken page would be.
    QStringList left = QDir(Dir() + QStringLiteral("/xml")).entryList(QDir::Files);
    left.sort();
    EXPECT_EQ(left, (QStringList{QStringLiteral("kept.xml"), QStringLiteral("one.xml")})) << "no temporary file is left";
}

// When a name occurs twice in a set, the order within the set must decide, not the moment of
// writing. The first file checks this through SaveTrXmlFile, the second through the separate steps
// that parallel writing needs.
TEST_F(TrXmlExport, AFileNamedTwiceInASetEndsAsTheLaterOneWhicheverWasWrittenFirst)
{
    const auto read = [](const QString &name) {
        QFile f(name);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    };
    const QString inOrder = Out(QStringLiteral("in-order.xml")), raced = Out(QStringLiteral("raced.xml"));
    {
        TTrXmlFileBatch batch;
        SaveTrXmlFile(inOrder, "earlier");
        SaveTrXmlFile(inOrder, "later");
        // Workers may write the later file first; the set still takes them in its own order.
        const QString later = TTrXmlFileBatch::Write(raced, "later");
        // Write is static and works without the batch, so it can run anywhere and in any order.
        // What it returns is handed to Adopt together with the target name, and that call is what
        // puts the file into the set.
        const QString earlier = TTrXmlFileBatch::Write(raced, "earlier");
        // The calls to Adopt define the order. "later" was written first but is adopted second, so
        // it is the content that stays.
        batch.Adopt(raced, earlier);
        batch.Adopt(raced, later);
        // An explicit commit, in contrast to the test above, which leaves it to the end of the
        // block. The end of the block follows here as well and must not disturb the result.
        batch.Commit();
    }
    EXPECT_EQ(read(inOrder), QByteArray("later"));
    EXPECT_EQ(read(raced), QByteArray("later"));
    // Four writes went to two targets, so exactly two files may remain; the contents that lost
    // must be gone too.
    EXPECT_EQ(QDir(Dir() + QStringLiteral("/xml")).entryList(QDir::Files).size(), 2) << "no temporary file is left";
}

// Runs the export through the real dialog and menus. Window has to be called before Open or before
// using the folder member, because that is where the folder gets its path.
class TrXmlSet : public TranslationTest {
protected:
    TfrmMain &Window()
    {
        TfrmMain &f = GermanWelcome();
        folder = Dir() + QStringLiteral("/xmlset");
        return f;
    }
    // Takes the dialog from the same factory as the program's commands and moves ownership to the
    // typed pointer. Language and revision are set before show, the boxes after the events of
    // showing have been handled, so what the form does while it opens cannot undo the choices of
    // the test.
    std::unique_ptr<TfrmTrExport> Open(TfrmMain &f)
    {
        std::unique_ptr<QDialog> d = CreateCommandForm(QStringLiteral("TfrmTrExport"), &f);
        std::unique_ptr<TfrmTrExport> form(qobject_cast<TfrmTrExport *>(d.release()));
        EXPECT_TRUE(form);
        form->setProperty("fldLanguage", QStringLiteral("German"));
        form->setProperty("fldRevision", QStringList{QStringLiteral("1.0")});
        form->show();
        QCoreApplication::processEvents();
        form->xbxXML->setChecked(true);
        form->fldProjectDir->setText(folder);
        form->xbxDisplayFolder->setChecked(false);
        // The boxes for variables, strings and the zip file are not touched here; a test that
        // depends on one of them sets it itself.
        for (QCheckBox *b : {form->xbxTopics, form->xbxPopups, form->xbxContents, form->xbxIndex, form->xbxDocumentation,
                             form->xbxWebsite})
            b->setChecked(true);
        return form;
    }
    // The middle part of the name is a resource text, so the test looks it up as well.
    // IDS_CONTENTS, for example, gives "[Welcome] German Contents.xml".
    QString Section(const char *key) { return QStringLiteral("[Welcome] German ") + LoadStrW(QLatin1String(key)) + QStringLiteral(".xml"); }
    QString folder;
};

// Prepares rows that must be left out and rows with known content, exports everything, and
// compares the folder and the archive with a list built separately from the data sets.
TEST_F(TrXmlSet, TheWholeSetFromTheDialogHasEverySectionAndPageAndAZipBesideIt)
{
    TfrmMain &f = Window();
    // A popup of a referenced project and a topic kept back by the author get no file.
    Execute(dm->dbTr, QStringLiteral("UPDATE TranslatedPopups SET ReferencedProject = 2 WHERE ID = (SELECT MIN(ID) FROM TranslatedPopups)"), {});
    // The column holds one property per line, found by its position, so the list needs tg::Count
    // entries even though just one of them is filled.
    QStringList props(tg::Count, QString());
    props[tg::DoNotSendToTranslator] = QStringLiteral("Yes");
    Execute(dm->dbTr, QStringLiteral("UPDATE TranslatedTopics SET TranslationProperties = :P WHERE ID = (SELECT MAX(ID) FROM TranslatedTopics)"),
            {{QStringLiteral("P"), props.join(QStringLiteral("\r\n"))}});
    Execute(dm->dbTr, QStringLiteral("INSERT INTO TranslatedVariables (ID, TrLanguage, TrRevision, ReplaceWithTranslated) VALUES (12, 'German', '1.0', :R)"),
            {{QStringLiteral("R"), RVStream::SaveRVF(Doc(QStringLiteral("zwölf")))}});
    Execute(dm->dbTr, QStringLiteral("INSERT INTO TranslatedStrings (TrLanguage, ID, TrRevision, StringID, TranslatedString) VALUES ('German', 1, '1.0', 'S1', 'Fisch & Pommes')"), {});
    // The rows above were changed by direct SQL. Loading the language again brings the changes
    // into the data sets, from which the expected names are built further down.
    dm->LoadTranslationLanguage(QStringLiteral("German"));
    QCoreApplication::processEvents();
    QDir().mkpath(folder);
    // An archive of the same name that is no valid zip file is already there. The export has to
    // replace it, and it must not turn up among the members of the new one.
    QFile old(folder + QStringLiteral("/XML.zip"));
    old.open(QIODevice::WriteOnly);
    old.write("old");
    old.close();

    auto form = Open(f);
    form->xbxVariables->setChecked(true);
    form->xbxStrings->setChecked(true);
    form->xbxZip->setChecked(true);
    // With the zip option on and no name given, the form has to fill in XML.zip itself, which is
    // checked after the click.
    form->fldZip->clear();
    // The answer is queued before the click because the message box opens and closes inside
    // btnOKClick.
    answers.ExpectBox(QStringLiteral("Your Translation has been successfully exported to XML."), IDOK);
    form->btnOKClick();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(form->fldZip->text(), QStringLiteral("XML.zip"));

    QStringList expected = {Section("IDS_PROJECT_SETTINGS"), Section("IDS_CONTENTS"), Section("IDS_INDEX"),
                            Section("IDS_DOCUMENTATION"), Section("IDS_VARIABLES"), Section("IDS_STRINGS")};
    int popups = 0, topics = 0;
    DataSet &p = dm->dsTrP;
    // Applies the rule the export should follow: a row counts when ReferencedProject is below 1.
    // The popup that was set to 2 above therefore adds no name.
    for (p.First(); !p.Eof(); p.Next())
        if (p.FieldByName(u"ReferencedProject").AsInteger() < 1) {
            expected << QStringLiteral("[Popup] ") + p.FieldByName(u"ContextString").AsString() + QStringLiteral(".xml");
            ++popups;
        }
    // Finds the topic held back with the same MAX(ID) condition that marked it, so the two cannot
    // drift apart if the sample project changes.
    const QString kept = Sqlite(dm->dbTr.FileName(), QStringLiteral("select ContextString from TranslatedTopics where ID = (select max(ID) from TranslatedTopics)"));
    DataSet &t = dm->dsTrT;
    for (t.First(); !t.Eof(); t.Next())
        if (t.FieldByName(u"ReferencedProject").AsInteger() < 1 && t.FieldByName(u"ContextString").AsString() != kept) {
            expected << QStringLiteral("[Topic] ") + t.FieldByName(u"ContextString").AsString() + QStringLiteral(".xml");
            ++topics;
        }
    // Without these lower limits an empty data set would give an empty list on both sides, and the
    // comparison would prove nothing.
    ASSERT_GT(popups, 0);
    ASSERT_GT(topics, 2);
    // The order from QDir need not be that of QString's comparison, so both lists are sorted again
    // in the same way. The archive lies in the same folder and is taken out, as it is not one of
    // the exported files.
    QStringList onDisk = QDir(folder).entryList(QDir::Files, QDir::Name);
    onDisk.removeAll(QStringLiteral("XML.zip"));
    QStringList sortedExpected = expected;
    std::sort(sortedExpected.begin(), sortedExpected.end());
    std::sort(onDisk.begin(), onDisk.end());
    EXPECT_EQ(onDisk, sortedExpected);
    QStringList members = ZipMembers(folder + QStringLiteral("/XML.zip"));
    std::sort(members.begin(), members.end());
    EXPECT_EQ(members, sortedExpected);

    // Checks the popup and topic files. The files starting with "[Welcome]" are skipped because
    // the line files among them may hold bare ampersands; the documentation file is checked on its
    // own afterwards.
    for (const QString &name : expected) {
        if (name.startsWith(u'[') && !name.startsWith(QStringLiteral("[Welcome]"))) {
            EXPECT_EQ(ExportLint(folder + QLatin1Char('/') + name), QString()) << name.toStdString();
        }
    }
    EXPECT_EQ(ExportLint(folder + QLatin1Char('/') + Section("IDS_DOCUMENTATION")), QString());
    QJsonArray variables;
    // Collects the names in the order of the data set, so the comparison covers the order of the
    // elements as well as their number.
    for (dm->dsTrVar.First(); !dm->dsTrVar.Eof(); dm->dsTrVar.Next())
        variables.append(QStringLiteral("variable") + dm->dsTrVar.FieldByName(u"ID").AsString());
    EXPECT_TRUE(variables.contains(QStringLiteral("variable12")));
    EXPECT_EQ(ExportPython(folder + QLatin1Char('/') + Section("IDS_VARIABLES"))[QStringLiteral("children")].toArray(), variables);
    EXPECT_TRUE(Utf8(folder + QLatin1Char('/') + Section("IDS_STRINGS")).contains(QStringLiteral("<string id=\"S1\">Fisch &amp; Pommes</string>")));
    EXPECT_TRUE(Utf8(folder + QLatin1Char('/') + Section("IDS_PROJECT_SETTINGS")).contains(QStringLiteral("<websitetoctitle>")));
    // The folder is remembered for each project and language, the choice of XML under a general
    // section.
    EXPECT_EQ(ReadIniString(f.Settings.IniFile, QStringLiteral("Welcome"), QStringLiteral("German ExportToTranslatorFolder"), QString()), folder);
    EXPECT_EQ(ReadIniInteger(f.Settings.IniFile, QStringLiteral("LastUsed"), QStringLiteral("ExportToTranslatorXML"), -1), 1);
    // A topic file carries the translated regions of its row.
    t.First();
    const QString first = folder + QStringLiteral("/[Topic] ") + t.FieldByName(u"ContextString").AsString() + QStringLiteral(".xml");
    const TTrXmlDocumentFile back = TTrXmlDocumentFile::ReadFromFile(first);
    // Compares the plain text of both documents, since the conversion to XML and back need not
    // reproduce the stored bytes.
    EXPECT_EQ(ExportDocText(back.Child(QStringLiteral("helptextscroll"))->Doc),
              ExportDocText(TrXmlDocumentOfBlob(t.FieldByName(u"RVTranslation").AsBytes())));
}

// Two kinds of failure: one section file that cannot be written, which costs only that section,
// and an export folder that cannot be made, which ends the export. In both cases the dialog must
// not count as accepted.
TEST_F(TrXmlSet, ASectionThatCannotBeWrittenIsNamedAndTheOthersAreStillWritten)
{
    TfrmMain &f = Window();
    QDir().mkpath(folder + QLatin1Char('/') + Section("IDS_CONTENTS")); // a folder in the file's way
    auto form = Open(f);
    form->xbxZip->setChecked(false);
    // Has to exist before the click, as it catches what is logged while it is alive.
    LogCapture log;
    answers.ExpectBox(QStringLiteral("these files could not be written: ") + Section("IDS_CONTENTS"), IDOK,
                      LoadStrW(QStringLiteral("IDS_WARNING")));
    form->btnOKClick();
    EXPECT_NE(form->result(), QDialog::Accepted);
    EXPECT_TRUE(log.Contains(QStringLiteral("ExportContentsToXML exception: ")));
    // Asks for isFile rather than mere existence, because a folder under that name, such as the
    // one blocking the contents, would exist too.
    EXPECT_TRUE(QFileInfo(folder + QLatin1Char('/') + Section("IDS_PROJECT_SETTINGS")).isFile());
    EXPECT_TRUE(QFileInfo(folder + QLatin1Char('/') + Section("IDS_INDEX")).isFile());

    // A folder that cannot be made writes nothing.
    QFile blocker(Dir() + QStringLiteral("/blocked"));
    // A plain file stands where a parent folder would be needed, so creating the path fails
    // whatever rights the user of the test has.
    blocker.open(QIODevice::WriteOnly);
    blocker.close();
    form->fldProjectDir->setText(Dir() + QStringLiteral("/blocked/xml"));
    answers.ExpectBox(QStringLiteral("This folder does not exist."), IDOK);
    form->btnOKClick();
    EXPECT_NE(form->result(), QDialog::Accepted);
}

TEST_F(TrXmlSet, TheContentsCommandSavesWhereTheAuthorChoseAndTheMenuFollowsTheTab)
{
    TfrmMain &f = Window();
    const QString chosen = Dir() + QStringLiteral("/menu/contents");
    QDir().mkpath(Dir() + QStringLiteral("/menu"));
    QString proposed, startDir;
    // Runs while the save dialog is open: it notes what the program proposes before it picks
    // another file. The captured variables are locals of the test, which is fine because the
    // dialog is finished when trigger returns.
    answers.ExpectDialog(QStringLiteral("GetSaveFileName"), [&](QDialog &d) {
        auto &fd = static_cast<QFileDialog &>(d);
        startDir = fd.directory().absolutePath();
        // fileNameEdit is the object name of the input line in Qt's own file dialog. If it is not
        // found, the proposed name stays empty and the comparison below fails.
        if (auto *edit = d.findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            proposed = edit->text();
        fd.selectFile(chosen);
        return int(mrOk);
    });
    answers.ExpectBox(QStringLiteral("Your XML file has been successfully exported."), IDOK);
    f.Action(QStringLiteral("mnuTrExportToXML"))->trigger();
    EXPECT_EQ(proposed, QStringLiteral("[Welcome] German Contents.xml"));
    EXPECT_EQ(startDir, QDir(f.Settings.CurrentProjectDataPath + QStringLiteral("Translations/German/XML Export")).absolutePath());
    // The name was chosen without an extension, so the file must be found with ".xml" added.
    ASSERT_TRUE(QFileInfo(chosen + QStringLiteral(".xml")).isFile());
    EXPECT_TRUE(Utf8(chosen + QStringLiteral(".xml")).contains(QStringLiteral("<contentsentry id=\"")));
    // What is remembered is the folder alone, without the file name.
    EXPECT_EQ(ReadIniString(f.Settings.IniFile, QStringLiteral("Welcome"), QStringLiteral("German ExportTranslationToXML"), QString()),
              Dir() + QStringLiteral("/menu"));
    EXPECT_TRUE(f.Action(QStringLiteral("mnuTrExportToXML"))->isEnabled());
    EXPECT_TRUE(f.Action(QStringLiteral("mnuTr2ExportToXML"))->isEnabled());

    // A dot in a folder name: no ".xml" is added.
    const QString dotted = Dir() + QStringLiteral("/v1.2/contents");
    QDir().mkpath(Dir() + QStringLiteral("/v1.2"));
    answers.ExpectDialog(QStringLiteral("GetSaveFileName"), [&](QDialog &d) {
        static_cast<QFileDialog &>(d).selectFile(dotted);
        return int(mrOk);
    });
    answers.ExpectBox(QStringLiteral("Your XML file has been successfully exported."), IDOK);
    f.mnuTrExportToXMLClick();
    EXPECT_TRUE(QFileInfo(dotted).isFile());

    f.pcTrContents->setCurrentWidget(f.tsTrPopups);
    // Calls the handler that runs when the context menu opens, so the items can be checked without
    // showing a menu. It has to be called again after each change of tab.
    f.popTrTPopup();
    EXPECT_FALSE(f.Action(QStringLiteral("mnuTrExportToXML"))->isVisible());
    EXPECT_FALSE(f.N_TrTContents->isVisible());
    f.pcTrContents->setCurrentWidget(f.tsTrContents);
    f.popTrTPopup();
    EXPECT_TRUE(f.Action(QStringLiteral("mnuTrExportToXML"))->isVisible());
    EXPECT_TRUE(f.N_TrTContents->isVisible());
}

// Runs the same steps for two pages from a table. They differ in whether the chosen folder is
// remembered afterwards.
TEST_F(TrXmlSet, TheIndexAndStringsPagesExportTheirSectionsAndOnlyTheStringsRememberTheFolder)
{
    TfrmMain &f = Window();
    Execute(dm->dbTr, QStringLiteral("INSERT INTO TranslatedStrings (TrLanguage, ID, TrRevision, StringID, TranslatedString) VALUES ('German', 1, '2.0', 'S1', 'Fisch & Pommes')"), {});
    dm->LoadTranslationLanguage(QStringLiteral("German"));
    const QString key = QStringLiteral("German ExportTranslationToXML");
    const struct {
        const char *name;
        QAction *item;
        QString proposed, entry;
        bool remembers;
    } rows[] = {
        {"index", f.frmMainTrIndex->mnuTrIExportToXML, QStringLiteral("[Welcome] German Index.xml"), QStringLiteral("<indexentry id=\""), false},
        // Every revision: the string of revision 2.0 is written.
        {"strings", f.frmMainTrStrings->mnuTrExportToXML, QStringLiteral("[Welcome] German Strings.xml"),
         QStringLiteral("<string id=\"S1\">Fisch &amp; Pommes</string>"), true},
    };
    for (const auto &row : rows) {
        // Both pages are checked against the same key. Emptying it before each pass ensures that a
        // value found afterwards was written in that pass.
        WriteIniString(f.Settings.IniFile, QStringLiteral("Welcome"), key, QString());
        const QString folder = Dir() + QStringLiteral("/page-") + QLatin1String(row.name);
        QDir().mkpath(folder);
        QString proposed;
        answers.ExpectDialog(QStringLiteral("GetSaveFileName"), [&](QDialog &d) {
            if (auto *edit = d.findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                proposed = edit->text();
            static_cast<QFileDialog &>(d).selectFile(folder + QStringLiteral("/section"));
            return int(mrOk);
        });
        answers.ExpectBox(QStringLiteral("Your XML file has been successfully exported."), IDOK);
        ASSERT_TRUE(row.item->isEnabled()) << row.name;
        row.item->trigger();
        EXPECT_EQ(proposed, row.proposed) << row.name;
        EXPECT_TRUE(Utf8(folder + QStringLiteral("/section.xml")).contains(row.entry)) << row.name;
        // The index page must leave the key empty although the author chose a folder; the strings
        // page must store that folder.
        EXPECT_EQ(ReadIniString(f.Settings.IniFile, QStringLiteral("Welcome"), key, QString()), row.remembers ? folder : QString())
            << row.name;
    }
}

} // namespace
} // namespace qv::test
