// The Office document import: markers and their titles, the pages cut at them, and Finish
// writing the pages into a real project; Word and OpenDocument files made by LibreOffice.

#include "ImportFixture.h"
#include "RequireTool.h"
#include "editor/zelButtonPanel.h"
#include "import/qv_ImportWord.h"
#include "import/qv_ImportWordMarkers.h"
#include "pages/qv_PageBlob.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/richtext/formats/RVRtfReader.h"
#include "platform/system/Process.h"

#include "common/qv_GetResponse.h"
#include "common/qv_Progress.h"

#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace qv::test {
namespace {

// Bold headings, three page breaks with text directly before each, an empty paragraph
// after the second.
const char *const kRtf = R"({\rtf1\ansi\deff0{\fonttbl{\f0 Arial;}}
{\b Getting Started}\par
Intro text one.\par
Text before break one.\page
{\b Second Page}\par
Body two.\par
Text before break two.\page
\par
{\b Third Page}\par
Body three.\page
{\b Fourth Page}\par
Body four.\par
})";

// Formats each page has of its own: italic on the third page only, a code font and bold
// italic on the fourth.
const char *const kFormatsRtf = R"({\rtf1\ansi\deff0{\fonttbl{\f0 Arial;}{\f1 Courier New;}}
{\b Getting Started}\par
Plain one.\page
{\b Second Page}\par
Plain two.\page
{\b Third Page}\par
{\i Slanted three.}\page
{\b Fourth Page}\par
{\f1 code_four();}\par
{\b\i Strong four.}\par
})";

// Each call builds a document with a style set of its own, so documents read from the same RTF can
// be changed independently. The result of the load is not checked here: a failed read shows up in
// the items the tests compare.
RVDocument Read(const QByteArray &rtf)
{
    RVDocument doc(std::make_shared<RVStyle>());
    RVRtfReader::LoadRTF(doc, rtf);
    return doc;
}

// Both bounds are inclusive. The bar after each text item makes item borders part of the result,
// so an item that was split, merged or repeated changes the string. Items without text, such as
// markers, are passed over, which lets a document with markers be compared with one without.
QString TextOf(const RVDocument &doc, int first, int last)
{
    QString out;
    for (int i = first; i <= last; ++i)
        if (doc.GetItem(i).IsText())
            out += doc.GetItem(i).Text + QLatin1Char('|');
    return out;
}

QStringList Titles(const std::vector<TImportPage> &pages)
{
    QStringList out;
    for (const TImportPage &p : pages)
        out << p.Title;
    return out;
}

// The sample has three page breaks, so the expected count is one marker at the start plus three
// after breaks, 4 in all. The titles come from the first bold text behind each marker, also on the
// third page, which begins with an empty paragraph.
TEST(ImportWordMarkers, OneAtTheStartAndOneAfterEveryPageBreak)
{
    LoadUILanguage(QStringLiteral("English"));
    RVDocument doc = Read(kRtf);
    // The capture has to exist before the markers are placed, because the logged count is written
    // during that call.
    LogCapture log;
    EXPECT_EQ(PlaceTopicMarkers(doc), 4);
    EXPECT_TRUE(log.Contains(QStringLiteral("iAdded=4")));
    ASSERT_NE(TopicMarkerAt(doc, 0), nullptr);
    const std::vector<TImportPage> pages = ImportPagesOf(doc);
    EXPECT_EQ(Titles(pages), (QStringList{"Getting Started", "Second Page", "Third Page", "Fourth Page"}));
    TzelButtonPanel *first = TopicMarkerAt(doc, 0);
    EXPECT_EQ(first->HHType(), QStringLiteral("TAG"));
    EXPECT_EQ(first->Caption(), QStringLiteral("<BEGIN TOPIC> \"Getting Started\""));
    // The width is compared with the function that derives it from the caption, not with a fixed
    // number, so a change of font does not break the test.
    EXPECT_EQ(first->Width(), TopicMarkerWidth(first->Caption()));
    EXPECT_EQ(first->Height(), 25);
    EXPECT_EQ(first->Color(), 0x00FFFF);
    // Each marker opens its page: the text before every break stays on the page before.
    EXPECT_TRUE(doc.GetItem(pages[1].First).ParaStart);
    EXPECT_TRUE(TextOf(doc, pages[0].First, pages[0].Last).contains(QStringLiteral("Text before break one.")));
    EXPECT_TRUE(TextOf(doc, pages[1].First, pages[1].Last).contains(QStringLiteral("Text before break two.")));
    // Nothing is lost and nothing doubled: the pages hold every text item once.
    const RVDocument original = Read(kRtf);
    // The pages' texts are joined in page order and compared with a fresh read of the same RTF. A
    // gap between two page ranges would drop an item from the string and an overlap would repeat
    // one.
    QString all;
    for (const TImportPage &p : pages)
        all += TextOf(doc, p.First, p.Last);
    EXPECT_EQ(all, TextOf(original, 0, original.ItemCount() - 1));
}

TEST(ImportWordMarkers, TitleSearch)
{
    LoadUILanguage(QStringLiteral("English"));
    QString thirty;
    // The loop runs from 0 to 30 and makes 31 plain paragraphs. The bold "Late" is then paragraph
    // 32, beyond the 30 that are searched, and the title falls back to "Unknown Title".
    for (int i = 0; i < 31; ++i)
        thirty += QStringLiteral("plain %1\\par\n").arg(i);
    struct Case {
        const char *name;
        QString rtf;
        const char *title;
    } cases[] = {
        {"heading of the third paragraph", QStringLiteral("{\\rtf1 one\\par two\\par {\\b Heading Three}\\par}"), "Heading Three"},
        {"empty bold passed over", QStringLiteral("{\\rtf1 {\\b   }\\par {\\b Real}\\par}"), "Real"},
        {"first item is the heading", QStringLiteral("{\\rtf1 {\\b First}\\par text\\par}"), "First"},
        {"no bold within 30 paragraphs", QStringLiteral("{\\rtf1 ") + thirty + QStringLiteral("{\\b Late}\\par}"), "Unknown Title"},
    };
    for (const Case &c : cases) {
        const RVDocument doc = Read(c.rtf.toLatin1());
        LogCapture log;
        // The upper bound of 1000 is far above the number of items in these documents, so the
        // search has to cope with a range that runs past the end.
        EXPECT_EQ(FindTopicTitle(doc, 0, 1000, false), QLatin1String(c.title)) << c.name;
        // The log line is only asked for in the fallback case; the other cases find their heading
        // before the limit is reached.
        if (QLatin1String(c.title) == QLatin1String("Unknown Title")) {
            EXPECT_TRUE(log.Contains(QStringLiteral("Exceeded 30 paragraphs while looking for a bold heading")));
        }
    }
}

// Ignoring the second marker leaves three pages, and the first now also holds "Body two.".
// Ignoring the first marker is the edge case: there is no page before it, so its text, "Intro text
// one." among it, goes into no page at all.
TEST(ImportWordMarkers, IgnoredMarkersJoinTheirTextToThePageBefore)
{
    LoadUILanguage(QStringLiteral("English"));
    struct Case {
        int ignored;
        QStringList titles;
        const char *firstPageHas;
        const char *nowhere;
    } cases[] = {
        {1, {"Getting Started", "Third Page", "Fourth Page"}, "Body two.", nullptr},
        {0, {"Second Page", "Third Page", "Fourth Page"}, "Body two.", "Intro text one."},
    };
    for (const Case &c : cases) {
        RVDocument doc = Read(kRtf);
        PlaceTopicMarkers(doc);
        // This counts markers, not items. The increment stands behind the test for a marker, so
        // items that are not markers leave it alone: with ignored = 1 the first marker compares 0,
        // the second compares 1 and is retitled.
        int seen = 0;
        for (int i = 0; i < doc.ItemCount(); ++i)
            if (TzelButtonPanel *m = TopicMarkerAt(doc, i); m && seen++ == c.ignored)
                SetTopicMarkerTitle(*m, IgnoreTopicText());
        const std::vector<TImportPage> pages = ImportPagesOf(doc);
        EXPECT_EQ(Titles(pages), c.titles);
        EXPECT_TRUE(TextOf(doc, pages[0].First, pages[0].Last).contains(QLatin1String(c.firstPageHas)));
        if (c.nowhere) {
            QString all;
            for (const TImportPage &p : pages)
                all += TextOf(doc, p.First, p.Last);
            EXPECT_FALSE(all.contains(QLatin1String(c.nowhere)));
        }
        // An ignored marker is still a marker in the document, so all four are removed even though
        // only three pages were made.
        EXPECT_EQ(RemoveTopicMarkers(doc), 4);
        EXPECT_EQ(TopicMarkerAt(doc, 0), nullptr);
    }
}

// The host that the wizard works through in these tests. It passes on the fixture's main host,
// hands out a plain master style, counts the requests to save images, and refuses to create a
// project, so an import can only go into the project that is already open.
class WordHost : public TImportWordHost {
public:
    explicit WordHost(TMainHost &main) : m_main(main) {}
    TMainHost &Main() override { return m_main; }
    const RVStyle &MasterStyle() override { return master; }
    void SaveAllUnknownImages(RichViewEdit &) override { ++imageSaves; }
    bool CreateBasicProject(const TNewProjectRequest &) override { return false; }
    RVStyle master;
    int imageSaves = 0;

private:
    // Held by reference, so the main host must outlive this object.
    TMainHost &m_main;
};

// Fixture for the tests that write into a real project. SetUp makes and opens a project and
// prepares the settings and the template folder; the helpers write a source file, run the wizard
// through to its end and read formats back from the stored pages.
class ImportWordTest : public ImportTest {
protected:
    void SetUp() override
    {
        // The base goes first, because the project, the settings file and the folder used below
        // come from it.
        ImportTest::SetUp();
        project = MakeProject(QStringLiteral("Manual"));
        ASSERT_TRUE(Open(project));
        WriteIniString(host.ini.IniFile, QStringLiteral("IDE"), QStringLiteral("LastProject"), project);
        WriteIniInteger(host.ini.IniFile, QStringLiteral("FirstTimeHelp"), QStringLiteral("ImportMSOfficeDoc"), 1);
        host.ini.DirTemplates = Dir() + QStringLiteral("/Templates");
        // The folder has to exist before a test writes a template into it, since the Write helper
        // creates no folders.
        QDir().mkpath(host.ini.DirTemplates);
    }
    // The name is taken relative to the test's folder and may contain an existing subfolder. The
    // open is checked with EXPECT because ASSERT can only be used in functions that return void.
    // The file is closed when the function returns, so the caller can read it at once.
    QString Write(const QString &name, const QByteArray &bytes)
    {
        const QString file = Dir() + QLatin1Char('/') + name;
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return file;
    }
    // Reads the file and finishes into the open project.
    int Import(TfrmImportWord &w, const QString &file)
    {
        // No page count can be -1, so a document that was not read is told apart from one that
        // gave no pages.
        if (!w.ReadDocument(file))
            return -1;
        // This goes straight to the last step, where the Next button finishes the import. The step
        // must be set first, because the same button serves the earlier steps too.
        w.ShowStep(2);
        w.btnNextClick();
        return w.PagesWritten();
    }
    // The font, bold and italic of the stored page's text item that holds text.
    static QString FormatOf(const QString &title, const QString &text)
    {
        DataSet q(&dm->db);
        q.SetCommandText(QStringLiteral("select RV from Topics where Title = '%1'").arg(title));
        q.Open();
        RichViewEdit ed;
        // The editor gets a new style set before loading, so the formats found below are not
        // shared with the editor of the wizard.
        ed.SetStyle(std::make_shared<RVStyle>());
        ed.LoadRVF(UnCompressStream(q.FieldByName(u"RV").AsBytes()));
        // Items with a negative style are not text and have no entry in the style table, so they
        // are passed over before the style is used as an index.
        for (int i = 0; i < ed.ItemCount(); ++i)
            if (ed.GetItemStyle(i) >= 0 && ed.GetItemText(i).contains(text)) {
                const RVTextStyle &s = ed.Style().TextStyles[ed.GetItemStyle(i)];
                // The font name is followed by "+b" and then "+i" where they apply, so bold italic
                // Arial reads "Arial+b+i" and plain Courier New reads "Courier New".
                return QStringLiteral("%1%2%3").arg(s.FontName, (s.Style & fsBold) ? "+b" : "", (s.Style & fsItalic) ? "+i" : "");
            }
        // Reached when no text item holds the text, for instance because the page was not stored.
        // A comparison then fails with a readable word.
        return QStringLiteral("missing");
    }
    // Every page's own formats, read back from the stored pages.
    static void ExpectEveryPagesFormats()
    {
        // Only pages after the first are looked at, because a style number that is right for the
        // first page could point to another format on a later one. The fourth page is checked
        // three times, since it mixes a second font, bold italic and a bold heading.
        EXPECT_EQ(FormatOf(QStringLiteral("Third Page"), QStringLiteral("Slanted three.")), QStringLiteral("Arial+i"));
        EXPECT_EQ(FormatOf(QStringLiteral("Fourth Page"), QStringLiteral("code_four")), QStringLiteral("Courier New"));
        EXPECT_EQ(FormatOf(QStringLiteral("Fourth Page"), QStringLiteral("Strong four.")), QStringLiteral("Arial+b+i"));
        EXPECT_EQ(FormatOf(QStringLiteral("Fourth Page"), QStringLiteral("Fourth Page")), QStringLiteral("Arial+b"));
    }
    QString project;
    // Base members are constructed before those of this class, so the main host already exists
    // when its reference is taken here.
    WordHost wordHost{mainHost};
};

// Runs the import twice into one project and checks the topic rows, the keywords with their links,
// and both stored regions of a page. The counts are taken relative to what the project held
// before, so the topics of a new project do not matter.
TEST_F(ImportWordTest, FinishWritesOnePageAMarkerWithKeywordsAndTheTemplatesRegion)
{
    // The last used template names its non-scrolling region.
    {
        // The region is saved as BlueNonscroll.qvt while the setting below names Blue.qvt, so the
        // import has to get from one name to the other. Its [title] is a placeholder: for the
        // second page the region must read "Heading: Second Page".
        RichViewEdit ed;
        ed.SetStyle(std::make_shared<RVStyle>());
        ed.LoadText(QStringLiteral("Heading: [title]"), 0, 0);
        Write(QStringLiteral("Templates/BlueNonscroll.qvt"), ed.SaveRVF());
    }
    WriteIniString(host.ini.IniFile, QStringLiteral("LastUsedTemplates"), QStringLiteral("0"), QStringLiteral("Blue.qvt"));
    // This keyword exists before the import, so four pages may add only three keywords. A fourth
    // new row would mean that the existing one was doubled.
    dm->db.Execute(QStringLiteral("INSERT INTO Keys (ParentID, Sequence, Keyword) VALUES (0, 0, 'Second Page')"));
    // On an empty table max gives null, which coalesce turns into 0, so the sums below work in
    // both cases.
    const int seqBefore = Value(QStringLiteral("select coalesce(max(Sequence), 0) from Topics")).toInt();
    const int keysBefore = Value(QStringLiteral("select count(*) from Keys")).toInt();
    const QString rtf = Write(QStringLiteral("doc.rtf"), kRtf);
    {
        TfrmImportWord w(wordHost);
        AnswererScope answers;
        EXPECT_EQ(Import(w, rtf), 4);
        EXPECT_EQ(w.result(), int(mrOk));
    }
    EXPECT_EQ(Column(QStringLiteral("select Title from Topics where Sequence > %1 order by Sequence").arg(seqBefore)),
              QStringLiteral("Getting Started,Second Page,Third Page,Fourth Page"));
    // One query checks all the fields together: a row that misses any one of the conditions lowers
    // the count below 4.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from Topics where Sequence > %1 and PageType = 'T' and ImageIndex = 9 "
                                   "and BrowseID = HelpID and SearchKeys = Title and ParentID = 0")
                        .arg(seqBefore)),
              QStringLiteral("4"));
    EXPECT_EQ(Value(QStringLiteral("select max(Sequence) from Topics")).toInt(), seqBefore + 4);
    EXPECT_EQ(Value(QStringLiteral("select count(*) from KeysTopics where Keyword = 'Third Page' and Title = 'Third Page'")),
              QStringLiteral("1"));
    EXPECT_EQ(Value(QStringLiteral("select count(*) from Keys")).toInt(), keysBefore + 3); // "Second Page" was there
    // The host is asked to save images once for each page, not once for the whole document.
    EXPECT_EQ(wordHost.imageSaves, 4);

    // Both regions are zipped documents that load; the region holds the title, the text
    // no marker.
    DataSet q(&dm->db);
    q.SetCommandText(QStringLiteral("select RV, RVNonscroll from Topics where Title = 'Second Page'"));
    q.Open();
    RichViewEdit scroll, nonscroll;
    scroll.SetStyle(std::make_shared<RVStyle>());
    nonscroll.SetStyle(std::make_shared<RVStyle>());
    scroll.LoadRVF(UnCompressStream(q.FieldByName(u"RV").AsBytes()));
    nonscroll.LoadRVF(UnCompressStream(q.FieldByName(u"RVNonscroll").AsBytes()));
    // Both regions have been loaded into the editors by now, so the query is no longer needed.
    q.Close();
    EXPECT_TRUE(scroll.GetPlainText().contains(QStringLiteral("Text before break two.")));
    EXPECT_FALSE(scroll.GetPlainText().contains(QStringLiteral("BEGIN TOPIC")));
    // The markers are controls set among the text, so a page without any control item has kept no
    // marker. The check for the caption above would miss a control that adds nothing to the plain
    // text.
    for (int i = 0; i < scroll.ItemCount(); ++i)
        EXPECT_NE(scroll.GetItemStyle(i), rvsControl);
    EXPECT_EQ(nonscroll.GetPlainText().trimmed(), QStringLiteral("Heading: Second Page"));

    // A second import numbers on.
    {
        // The titles are the same as in the first import, yet four more rows are expected: a
        // repeated title neither replaces a page nor stops the import.
        TfrmImportWord w(wordHost);
        EXPECT_EQ(Import(w, rtf), 4);
    }
    EXPECT_EQ(Value(QStringLiteral("select max(Sequence) from Topics")).toInt(), seqBefore + 8);
}

// A write that fails on the third page (after its topic row was posted): the first two pages
// stay whole, the third leaves no row at all, the author is told, the progress box is gone
// and the wizard stays on its last step.
TEST_F(ImportWordTest, ErrorDuringFinishKeepsWholePagesOnly)
{
    // RAISE(ABORT) undoes only the statement that failed and leaves the transaction open. The
    // topic row of the third page was inserted before it, so it only disappears if the import
    // rolls that page back itself.
    dm->db.ExecuteScript(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON KeysTopics WHEN NEW.Keyword = 'Third Page' "
                                  "BEGIN SELECT RAISE(ABORT, 'disk is full'); END;"));
    const int topicsBefore = Value(QStringLiteral("select count(*) from Topics")).toInt();
    const QString rtf = Write(QStringLiteral("doc.rtf"), kRtf);
    TfrmImportWord w(wordHost);
    ASSERT_TRUE(w.ReadDocument(rtf));
    w.ShowStep(2);
    AnswererScope answers;
    // Only the fixed beginning of the message is expected here; the cause and the count of pages
    // are checked on the recorded text below.
    answers->ExpectBox(QStringLiteral("Sorry there was a problem: "), IDOK);
    LogCapture log;
    w.btnNextClick();
    answers->VerifyAllUsed();
    // This must be an ASSERT, since back() on an empty list is undefined.
    ASSERT_FALSE(answers->Seen().empty());
    const QString told = answers->Seen().back().text;
    EXPECT_TRUE(told.contains(QStringLiteral("disk is full"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("2 of 4 pages were imported"))) << told.toStdString();
    EXPECT_EQ(w.findChild<TfrmProgress *>(), nullptr) << "the progress box is closed";
    EXPECT_TRUE(log.Contains(QStringLiteral("btnNextClick exception: ")));
    EXPECT_NE(w.result(), int(mrOk));
    EXPECT_EQ(w.Step(), 2);
    // The count covers pages that were completed. The third was begun and undone, so it is not
    // part of it.
    EXPECT_EQ(w.PagesWritten(), 2);
    EXPECT_EQ(Value(QStringLiteral("select count(*) from Topics")).toInt(), topicsBefore + 2);
    EXPECT_EQ(Value(QStringLiteral("select count(*) from Topics where Title = 'Third Page'")), QStringLiteral("0"));
    EXPECT_EQ(Value(QStringLiteral("select count(*) from Keys where Keyword = 'Third Page'")), QStringLiteral("0"));
    // The kept pages are whole: text, region and keyword link.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from Topics t join KeysTopics k on k.ContextString = t.ContextString "
                                   "where t.Title in ('Getting Started', 'Second Page') and length(t.RV) > 0 and "
                                   "t.RVNonscroll is not null and t.SearchKeys = t.Title")),
              QStringLiteral("2"));
    EXPECT_FALSE(dm->db.InTransaction());
}

// One wizard goes through all the failures in turn, so each of them also has to leave it usable
// for the next.
TEST_F(ImportWordTest, BadDocumentsAndMarkerCommandsWithoutAMarker)
{
    const QString oneLine = Write(QStringLiteral("one.rtf"), "{\\rtf1 just one line}");
    const QString empty = Write(QStringLiteral("empty.rtf"), "");
    TfrmImportWord w(wordHost);
    // Each file gets a new set of expected answers, so the problems dialog answered for the first
    // file does not count for the second.
    for (const QString &file : {oneLine, empty}) {
        AnswererScope answers;
        answers->ExpectDialog(QStringLiteral("TfrmImportWordProblems"), [](QDialog &d) {
            EXPECT_TRUE(d.findChild<QLabel *>(QStringLiteral("lblTitle"))->text().contains(QStringLiteral("This document could not be imported")));
            return int(mrOk);
        });
        EXPECT_FALSE(w.ReadDocument(file));
        EXPECT_FALSE(w.btnNext->isEnabled());
        EXPECT_EQ(w.Step(), 0);
    }
    {
        AnswererScope answers;
        // The box is expected twice, once for each command. No marker has been clicked in this
        // wizard, so neither command has one to work on.
        answers->ExpectBox(QStringLiteral("Please click on the Topic Marker first. Thank you."), IDOK);
        answers->ExpectBox(QStringLiteral("Please click on the Topic Marker first. Thank you."), IDOK);
        w.mnuPopEditTitleClick();
        w.mnuPopIgnorethisTopicClick();
    }
    // A document that is not there names the cause and leaves the wizard where it was.
    {
        AnswererScope answers;
        // A file that is missing brings a message box, where the readable but unsuitable files
        // above bring the dialog that lists problems.
        answers->ExpectBox(QStringLiteral("could not be opened"), IDOK);
        EXPECT_FALSE(w.ReadDocument(Dir() + QStringLiteral("/gone.rtf")));
    }
}

// The menu commands work on the marker that was clicked last, so each command below is preceded by
// a click on the marker at item 0. The steps build on each other: the same marker is retitled,
// then ignored, then deleted.
TEST_F(ImportWordTest, MarkerCommandsRetitleIgnoreAndDelete)
{
    const QString rtf = Write(QStringLiteral("doc.rtf"), kRtf);
    TfrmImportWord w(wordHost);
    ASSERT_TRUE(w.ReadDocument(rtf));
    w.zelButtonPanel1Click(0);
    // The click opens the popup menu. The command is called directly instead of being picked from
    // it, so the menu is closed by hand.
    w.popTopicMarker->hide();
    {
        AnswererScope answers;
        answers->ExpectDialog(QStringLiteral("frmGetResponse"), [](QDialog &d) {
            auto &p = static_cast<TfrmGetResponse &>(d);
            // The prompt starts with the bare title, without the <BEGIN TOPIC> prefix and the
            // quotes of the caption.
            EXPECT_EQ(p.editText->text(), QStringLiteral("Getting Started"));
            p.editText->setText(QStringLiteral("Welcome"));
            return int(mrOk);
        });
        w.mnuPopEditTitleClick();
    }
    // The pointer is read again after the Ignore command, which changes this same marker in place.
    // It must not be used after the Delete command below.
    auto *m = dynamic_cast<TzelButtonPanel *>(w.rvDOC->GetItemControl(0));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Lines(), QStringList{QStringLiteral("Welcome")});
    // The width has to follow the new title, so the marker neither cuts off a longer caption nor
    // keeps the room of the old one.
    EXPECT_EQ(m->Width(), TopicMarkerWidth(TopicMarkerCaption(QStringLiteral("Welcome"))));
    w.zelButtonPanel1Click(0);
    w.popTopicMarker->hide();
    w.mnuPopIgnorethisTopicClick();
    EXPECT_EQ(m->Lines(), QStringList{QStringLiteral("Ignore this Topic")});
    RVDocument doc = w.rvDOC->GetDocument();
    // Four markers less the ignored one give three pages; the text behind the ignored first marker
    // has no page before it to join.
    EXPECT_EQ(ImportPagesOf(doc).size(), 3u);
    w.zelButtonPanel1Click(0);
    w.popTopicMarker->hide();
    w.mnuPopDeletethisTopicMarkerClick();
    // The document is fetched again, so the check sees it as the Delete command left it and the
    // count below compares with that state.
    doc = w.rvDOC->GetDocument();
    EXPECT_EQ(TopicMarkerAt(doc, 0), nullptr);
    // Add proposes the selected text; Cancel inserts nothing.
    {
        AnswererScope answers;
        answers->ExpectDialog(QStringLiteral("frmGetResponse"), [](QDialog &) { return int(mrCancel); });
        w.btnAddClick();
    }
    EXPECT_EQ(w.rvDOC->ItemCount(), doc.ItemCount());
}

// Converts the RTF samples with LibreOffice and imports the results, first for the titles, then
// for the formats, and last tries a file that cannot be converted.
TEST_F(ImportWordTest, WordAndOpenDocumentFilesMadeByLibreOffice)
{
    QV_REQUIRE_TOOL(soffice, "soffice", "libreoffice-writer-nogui");
    const QString rtf = Write(QStringLiteral("source.rtf"), kRtf);
    // LibreOffice gets a user profile of its own for this test, so neither the settings of the
    // user nor an instance already running affects the conversion. It is shared by all the
    // conversions here.
    QTemporaryDir profile;
    for (const char *format : {"docx", "odt"}) {
        const ProcessResult r = RunAndWait(soffice,
                                           {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
                                            QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
                                            QLatin1String(format), QStringLiteral("--outdir"), Dir(), rtf},
                                           QString(), 240000);
        ASSERT_EQ(r.exitCode, 0) << r.output.toStdString();
        // The converter keeps the base name and changes the extension, so source.rtf becomes
        // source.docx or source.odt in the output folder.
        const QString file = Dir() + QStringLiteral("/source.") + QLatin1String(format);
        TfrmImportWord w(wordHost);
        ASSERT_TRUE(w.ReadDocument(file)) << format;
        RVDocument doc = w.rvDOC->GetDocument();
        // The same four titles as from the RTF show that both the page breaks and the bold
        // headings came through the conversion.
        EXPECT_EQ(Titles(ImportPagesOf(doc)), (QStringList{"Getting Started", "Second Page", "Third Page", "Fourth Page"}))
            << format;
    }
    // A document of several pages with formats of their own, as Word and OpenDocument files:
    // every page keeps them.
    const QString formats = Write(QStringLiteral("formats.rtf"), kFormatsRtf);
    for (const char *format : {"docx", "odt"}) {
        SCOPED_TRACE(format);
        const ProcessResult r = RunAndWait(soffice,
                                           {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
                                            QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
                                            QLatin1String(format), QStringLiteral("--outdir"), Dir(), formats},
                                           QString(), 240000);
        ASSERT_EQ(r.exitCode, 0) << r.output.toStdString();
        // The formats are looked up by page title, and both rounds import the same titles. Without
        // emptying the table, the odt round could read the pages stored by the docx round.
        dm->db.Execute(QStringLiteral("DELETE FROM Topics"));
        TfrmImportWord w(wordHost);
        AnswererScope answers;
        ASSERT_EQ(Import(w, Dir() + QStringLiteral("/formats.") + QLatin1String(format)), 4);
        ExpectEveryPagesFormats();
    }
    // A damaged document: the author is told it could not be read and what to do, not the
    // converter's console.
    const QString damaged = Write(QStringLiteral("damaged.docx"), QByteArray("PK\x03\x04 this is no document") + QByteArray(200, 'x'));
    TfrmImportWord w(wordHost);
    AnswererScope answers;
    // The message must name the file, and its title must be "Warning".
    answers->ExpectBox(QStringLiteral("The document could not be read: ") + damaged, IDOK, QStringLiteral("Warning"));
    EXPECT_FALSE(w.ReadDocument(damaged));
    answers->VerifyAllUsed();
    ASSERT_FALSE(answers->Seen().empty());
    EXPECT_FALSE(answers->Seen().back().text.contains(QStringLiteral("javaldx"))) << answers->Seen().back().text.toStdString();
}

// Each page keeps its formats once stored, not only the first.
TEST_F(ImportWordTest, EveryPageKeepsItsFormatting)
{
    // The RTF is read directly, so this check of the formats needs no LibreOffice, unlike the one
    // for docx and odt above.
    const QString file = Write(QStringLiteral("formats.rtf"), kFormatsRtf);
    TfrmImportWord w(wordHost);
    AnswererScope answers;
    ASSERT_EQ(Import(w, file), 4);
    ExpectEveryPagesFormats();
}

} // namespace
} // namespace qv::test
