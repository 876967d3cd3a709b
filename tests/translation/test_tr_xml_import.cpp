// Reading the translation XML files back: files written by the export's section writers (or
// damaged by hand) read into a translation, with the status rules and what a file that fails
// leaves alone.

#include "TrExchangeFixture.h"

#include "pages/qv_PageBlob.h"
#include "platform/richtext/RVStream.h"
#include "translation/qv_TrXmlExport.h"
#include "translation/qv_TrXmlImport.h"

#include <QDir>

namespace qv::test {
namespace {

RVDocument Doc(const QString &text)
{
    RVDocument d;
    d.AddNL(text, 0, 0);
    return d;
}

// An empty blob gives "<empty>", which sets a missing document apart from one that holds no text.
// Line ends are reduced to "\n" so expected values can be written simply.
QString TextOf(const QByteArray &rvf)
{
    if (rvf.isEmpty())
        return QStringLiteral("<empty>");
    RVDocument d;
    RVStream::LoadRVF(rvf, d);
    return d.GetPlainText().trimmed().replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// Brings the French rows to known statuses before each test, so a status read afterwards shows
// whether the import raised it or left it alone.
class TrXmlImportTest : public TrExchangeTest {
protected:
    void SetUp() override
    {
        TrExchangeTest::SetUp();
        OpenPackage();
        // Most rows start at 0; topic 3 and key 3 start at 1, topic 4 and the footer at 2, to show
        // that an import does not lower or reset them. The context strings become topic1, popup1
        // and so on, which the page files are named after. The two bytes in the website row are a
        // marker to recognise later.
        dm->db.ExecuteScript(QStringLiteral(
            "UPDATE TranslatedTopics SET ContextString = 'topic' || ID, StatusIndex = 0 WHERE TrLanguage = 'French';"
            "UPDATE TranslatedTopics SET StatusIndex = 1 WHERE ID = 3; UPDATE TranslatedTopics SET StatusIndex = 2 WHERE ID = 4;"
            "UPDATE TranslatedPopups SET ContextString = 'popup' || ID, StatusIndex = 0 WHERE TrLanguage = 'French';"
            "UPDATE TranslatedKeys SET StatusIndex = 0 WHERE TrLanguage = 'French'; UPDATE TranslatedKeys SET StatusIndex = 1 WHERE ID = 3;"
            "UPDATE TranslatedStrings SET StatusIndex = 0 WHERE TrLanguage = 'French';"
            "UPDATE TranslatedWindows SET StatusIndex = 0 WHERE TrLanguage = 'French';"
            "UPDATE TranslatedVariables SET StatusIndex = 0 WHERE TrLanguage = 'French';"
            "UPDATE TranslatedStatus SET GeneralTitles = 0; UPDATE TranslatedDocumentation SET FooterStatusIndex = 2;"
            "UPDATE TranslatedWebsite SET RVTranslated = x'0102';"));
        folder = PathOf(QStringLiteral("xml"));
        QDir().mkpath(folder);
    }
    // Builds the name with the function from the export side, so a test writes and reads the same
    // path for a given section key.
    QString File(const char *key) const
    {
        return folder + QLatin1Char('/') + TrXmlSectionFileName(QStringLiteral("Manual"), QStringLiteral("French"), QLatin1String(key));
    }
    // Reads the project file by its path and not through dm->db, so it sees what has really been
    // stored.
    QString Value(const QString &sql) { return Sqlite(dm->CurrentProjectFile(), sql); }
    // The same database serves for both connection arguments. The log callback refers to this
    // fixture, so the importer must not outlive the test.
    TTrXmlImporter Importer()
    {
        TTrXmlImporter i(QStringLiteral("Manual"), QStringLiteral("French"), dm->db, dm->db);
        i.Log = [this](const QString &l) { logged << l; };
        return i;
    }
    // Goes through a DataSet to get the raw bytes of the column. Column and table are put into the
    // SQL text as they are and have to be plain identifiers.
    QByteArray Blob(const char *column, const char *table, int id)
    {
        DataSet q(&dm->db);
        q.SetCommandText(QStringLiteral("select %1 from %2 where TrLanguage='French' and ID=%3").arg(QLatin1String(column), QLatin1String(table)).arg(id));
        q.Open();
        return q.Fields(0).AsBytes();
    }

    QString folder;
    QStringList logged;
};

// Imports titles, keywords and strings and shows where their rules differ: a new title raises
// status 0 to 1, a new keyword or string raises it to 2, and a status already above 0 stays as it
// is.
TEST_F(TrXmlImportTest, TheLineFilesFollowTheStatusRules)
{
    WriteTrEntriesXml(File("IDS_CONTENTS"), QStringLiteral("Manual"), QStringLiteral("French"), QStringLiteral("contentsentry"),
                      {{QStringLiteral("1"), QStringLiteral("Title"), {}},          // equal to the original: stored, stays 0
                       {QStringLiteral("2"), QStringLiteral("Titre <2> & co"), {}}, // 0 -> 1
                       {QStringLiteral("3"), QStringLiteral("Titre 3"), {}},        // 1 stays
                       {QStringLiteral("4"), QStringLiteral("Titre 4"), {}},        // 2 stays
                       {QStringLiteral("99"), QStringLiteral("no such row"), {}}});
    // Key 1 stays at 0 like the title that equals its original, key 2 goes from 0 to 2, and key 3
    // keeps the 1 it was given in SetUp.
    WriteTrEntriesXml(File("IDS_INDEX"), QStringLiteral("Manual"), QStringLiteral("French"), QStringLiteral("indexentry"),
                      {{QStringLiteral("1"), QStringLiteral("key"), {}}, {QStringLiteral("2"), QStringLiteral("clé"), {}},
                       {QStringLiteral("3"), QStringLiteral("clé 3"), {}}});
    // The second text contains the characters "&amp;" literally. They must survive the round trip
    // as they are and not shrink to a single ampersand, while the line end inside the text becomes
    // "\r\n".
    WriteTrEntriesXml(File("IDS_STRINGS"), QStringLiteral("Manual"), QStringLiteral("French"), QStringLiteral("string"),
                      {{QStringLiteral("IDS_1"), QStringLiteral("Pain & beurre"), {}},
                       {QStringLiteral("IDS_2"), QStringLiteral("déjà &amp; écrit\nsur deux lignes"), {}}});
    TTrXmlImporter i = Importer();
    // The contents file also names row 99, which does not exist. Such an entry is passed over and
    // does not change the status of the file.
    EXPECT_EQ(i.ImportContents(File("IDS_CONTENTS")), TrXmlFileStatus::Ok);
    EXPECT_EQ(i.ImportIndex(File("IDS_INDEX")), TrXmlFileStatus::Ok);
    EXPECT_EQ(i.ImportStrings(File("IDS_STRINGS")), TrXmlFileStatus::Ok);
    // Topic 5 is not in the file and keeps its title and status. The last part of each group shows
    // that the import leaves the revision alone. The inner query sorts the rows so that
    // group_concat joins them in a fixed order.
    EXPECT_EQ(Value(QStringLiteral("select group_concat(ID || '=' || TranslatedTitle || '/' || StatusIndex || '/' || TrRevision, ';') "
                                   "from (select * from TranslatedTopics where TrLanguage='French' and ID<=5 order by ID)")),
              QStringLiteral("1=Title/0/1.0;2=Titre <2> & co/1/2.0;3=Titre 3/1/O'Brien;4=Titre 4/2/1.0;5=French title 5/0/2.0"));
    EXPECT_EQ(Value(QStringLiteral("select group_concat(ID || '=' || KeywordTranslated || '/' || StatusIndex, ';') "
                                   "from (select * from TranslatedKeys where TrLanguage='French' and ID<=3 order by ID)")),
              QStringLiteral("1=key/0;2=clé/2;3=clé 3/1"));
    EXPECT_EQ(Value(QStringLiteral("select TranslatedString || '/' || StatusIndex from TranslatedStrings where TrLanguage='French' and ID=1")),
              QStringLiteral("Pain & beurre/2"));
    EXPECT_EQ(Value(QStringLiteral("select TranslatedString from TranslatedStrings where TrLanguage='French' and ID=2")),
              QStringLiteral("déjà &amp; écrit\r\nsur deux lignes"));
    // The other language is never touched.
    EXPECT_EQ(Value(QStringLiteral("select TranslatedTitle from TranslatedTopics where TrLanguage='German' and ID=2")), QStringLiteral("German title 2"));
}

// Writes one settings file with the website option and follows its values into the four places
// they belong to: windows, project, documentation and website, each with its status.
TEST_F(TrXmlImportTest, TheGeneralSettingsFileFillsWindowsTitlesAndRaisesTheGeneralStatuses)
{
    TTrXmlGeneralSettings g;
    // Each window has one of its two button captions. The other gets no element in the file, and
    // its column must then stay NULL, which the query below shows as "-".
    g.Windows = {{1, QStringLiteral("1.0"), QStringLiteral("Fenêtre"), QStringLiteral("Un"), QString()},
                 {2, QStringLiteral("2.0"), QStringLiteral("Deux"), QString(), QStringLiteral("Bouton")}};
    g.ProjectTitle = QStringLiteral("Manuel");
    g.Copyright = QStringLiteral("(c) moi");
    g.Citation = QStringLiteral("Ligne un\nLigne deux");
    g.TocTitle = QStringLiteral("Sommaire");
    g.IndexTitle = QStringLiteral("Index FR");
    g.PdfTitle = QStringLiteral("PDF FR");
    g.WebsiteTocTitle = QStringLiteral("Site");
    g.WebsiteCopyright = QStringLiteral("(c) site");
    WriteTrGeneralSettingsXml(File("IDS_PROJECT_SETTINGS"), QStringLiteral("Manual"), QStringLiteral("French"), g, QString(), true);
    TTrXmlImporter i = Importer();
    EXPECT_EQ(i.ImportGeneralSettings(File("IDS_PROJECT_SETTINGS")), TrXmlFileStatus::Ok);
    // Windows 1 and 2 go from status 0 to 1; window 3 is not in the file and keeps its title and
    // its 0.
    EXPECT_EQ(Value(QStringLiteral("select group_concat(ID || '=' || TranslatedTitle || '/' || ifnull(TranslatedHJump1Caption,'-') || '/' || "
                                   "ifnull(TranslatedHJump2Caption,'-') || '/' || StatusIndex, ';') from (select * from TranslatedWindows "
                                   "where TrLanguage='French' and ID<=3 order by ID)")),
              QStringLiteral("1=Fenêtre/Un/-/1;2=Deux/-/Bouton/1;3=French title 3/-/-/0"));
    EXPECT_EQ(Value(QStringLiteral("select TranslatedHelpTitle || '|' || TranslatedCopyright from TranslatedProject where TrLanguage='French'")),
              QStringLiteral("Manuel|(c) moi"));
    // The last three digits are the statuses of the miscellaneous titles, the footer and the back
    // cover. The footer was set to 2 in SetUp and is not lowered, the others stand at 1, which
    // gives "121".
    EXPECT_EQ(Value(QStringLiteral("select TOCTitleTranslated || '|' || KTitleTranslated || '|' || PDFTitleTranslated || '|' || MiscStatusIndex || "
                                   "FooterStatusIndex || BackCoverStatusIndex from TranslatedDocumentation where TrLanguage='French'")),
              QStringLiteral("Sommaire|Index FR|PDF FR|121"));
    EXPECT_EQ(Value(QStringLiteral("select TitleTextTranslated || '|' || CopyrightTextTranslated || '|' || MiscStatusIndex || TopStatusIndex "
                                   "from TranslatedWebsite where TrLanguage='French'")),
              QStringLiteral("Site|(c) site|11"));
    // Was set to 0 in SetUp, so the 1 comes from this import.
    EXPECT_EQ(Value(QStringLiteral("select GeneralTitles from TranslatedStatus where TrLanguage='French'")), QStringLiteral("1"));
    // The citation is stored with the rest, documentation file or not.
    DataSet q(&dm->db);
    // The citation is plain text in the file but is stored as a document, so it has to be loaded
    // as RVF before its text can be compared.
    q.SetCommandText(QStringLiteral("select HpjCitationTranslated from TranslatedProject where TrLanguage='French'"));
    q.Open();
    EXPECT_EQ(TextOf(q.Fields(0).AsBytes()), QStringLiteral("Ligne un\nLigne deux"));
}

// Covers the three refusals of the line file reader, each with its own status, and proves with a
// dump of the database before and after that none of them wrote anything.
TEST_F(TrXmlImportTest, AFileOfAnotherProjectOrNotOursIsRefusedAndChangesNothing)
{
    // The file carries the right name for this project but names another one inside. The content
    // decides, not the file name.
    WriteTrEntriesXml(File("IDS_CONTENTS"), QStringLiteral("Other"), QStringLiteral("French"), QStringLiteral("contentsentry"),
                      {{QStringLiteral("2"), QStringLiteral("Titre"), {}}});
    // The byte C3 opens a two-byte UTF-8 sequence, and the "(" after it cannot continue one. The
    // header of the file is correct, so the refusal comes from the bad text alone.
    WriteFile(QStringLiteral("xml/bad.xml"), QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<topic project=\"Manual\" "
                                                        "language=\"French\">\r\n<string id=\"IDS_1\">\xC3\x28</string>\r\n</topic>"));
    const QString before = Sqlite(dm->CurrentProjectFile(), QStringLiteral(".dump"));
    TTrXmlImporter i = Importer();
    EXPECT_EQ(i.ImportContents(File("IDS_CONTENTS")), TrXmlFileStatus::OtherProjectOrLanguage);
    EXPECT_EQ(i.ImportStrings(folder + QStringLiteral("/bad.xml")), TrXmlFileStatus::NotOurs);
    EXPECT_EQ(i.ImportIndex(folder + QStringLiteral("/none.xml")), TrXmlFileStatus::Missing);
    EXPECT_EQ(Sqlite(dm->CurrentProjectFile(), QStringLiteral(".dump")), before);
}

// The first half imports good files and checks what they leave alone; the second half feeds
// damaged ones to the same importer and expects no change in the database.
TEST_F(TrXmlImportTest, DocumentFilesReplaceOnlyTheDocumentsTheyHoldAndBadOnesChangeNothing)
{
    const RVDocument header = Doc(QStringLiteral("En-tête")), cover = Doc(QStringLiteral("Couverture"));
    TTrXmlDocumentation docs;
    docs.Header = &header;
    docs.FrontCover = &cover;
    // Written without the web-site option: the web-site top section must stay.
    WriteTrDocumentationXml(File("IDS_DOCUMENTATION"), QStringLiteral("Manual"), QStringLiteral("French"), docs, false);
    const RVDocument v1 = Doc(QStringLiteral("Valeur un"));
    WriteTrVariablesXml(File("IDS_VARIABLES"), QStringLiteral("Manual"), QStringLiteral("French"),
                        {{1, QStringLiteral("1.0"), RVStream::SaveRVF(v1)}}, QString());
    TTrXmlImporter i = Importer();
    // These two imports answer with true or false, not with a file status as the line files do.
    EXPECT_TRUE(i.ImportDocumentation(File("IDS_DOCUMENTATION")));
    EXPECT_TRUE(i.ImportVariables(File("IDS_VARIABLES")));
    DataSet q(&dm->db);
    q.SetCommandText(QStringLiteral("select HeaderTranslated, FrontCoverTranslated, hex(ForewordTranslated) from TranslatedDocumentation where TrLanguage='French'"));
    q.Open();
    EXPECT_EQ(TextOf(q.Fields(0).AsBytes()), QStringLiteral("En-tête"));
    EXPECT_EQ(TextOf(q.Fields(1).AsBytes()), QStringLiteral("Couverture"));
    // The marker from SetUp is still there, because a file written without the website option has
    // no element for this section.
    EXPECT_EQ(Value(QStringLiteral("select hex(RVTranslated) from TranslatedWebsite where TrLanguage='French'")), QStringLiteral("0102"));
    EXPECT_EQ(TextOf(Blob("ReplaceWithTranslated", "TranslatedVariables", 1)), QStringLiteral("Valeur un"));
    // Variable 1 was in the file and rises to 1; variable 2 was not and stays at 0.
    EXPECT_EQ(Value(QStringLiteral("select group_concat(ID || '/' || StatusIndex, ';') from TranslatedVariables where TrLanguage='French' and ID<=2")),
              QStringLiteral("1/1;2/0"));

    // Damaged files: each fails and its rows stay as they are.
    const QString before = Sqlite(dm->CurrentProjectFile(), QStringLiteral(".dump"));
    QFile good(File("IDS_DOCUMENTATION"));
    good.open(QIODevice::ReadOnly);
    const QByteArray bytes = good.readAll();
    good.close();
    // Half of a good file starts correctly and then breaks off with elements still open, so a
    // reader that stored documents as it went would already have changed rows before it met the
    // error.
    WriteFile(QStringLiteral("xml/cut.xml"), bytes.left(bytes.size() / 2));
    // Well-formed XML, but with list as its root element instead of topic.
    WriteFile(QStringLiteral("xml/list.xml"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><list><variable1/></list>");
    // A document type with an entity of its own is refused as a whole; its text must not end up in
    // the header.
    WriteFile(QStringLiteral("xml/doctype.xml"),
              "<?xml version=\"1.0\"?><!DOCTYPE topic [<!ENTITY e \"boom\">]><topic project=\"Manual\"><header>&e;</header></topic>");
    EXPECT_FALSE(i.ImportDocumentation(folder + QStringLiteral("/cut.xml")));
    EXPECT_FALSE(i.ImportVariables(folder + QStringLiteral("/list.xml")));
    EXPECT_FALSE(i.ImportDocumentation(folder + QStringLiteral("/doctype.xml")));
    EXPECT_FALSE(i.ImportVariables(folder + QStringLiteral("/none.xml")));
    EXPECT_EQ(Sqlite(dm->CurrentProjectFile(), QStringLiteral(".dump")), before);
}

// Places a complete topic, an incomplete one, a foreign one and two popups in a folder and imports
// the folder. The importer finds the files by the context strings from SetUp, and the result has
// one item for each file here, not one for each row of the table.
TEST_F(TrXmlImportTest, PageFilesWriteTheirRegionsAndTellWhatWasNotOurs)
{
    const QByteArray ns = CompressStream(RVStream::SaveRVF(Doc(QStringLiteral("Haut")))),
                     sc = CompressStream(RVStream::SaveRVF(Doc(QStringLiteral("Texte de page"))));
    WriteTrPageXml(folder + QStringLiteral("/") + TrXmlPageFileName(false, QStringLiteral("topic1")), QStringLiteral("Manual"),
                   QStringLiteral("French"), false, QString(), QString(), ns, sc);
    // A topic file without its non-scrolling region.
    WriteFile(QStringLiteral("xml/") + TrXmlPageFileName(false, QStringLiteral("topic2")),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><topic project=\"Manual\" language=\"French\"><helptextscroll/></topic>");
    // The root element is page instead of topic, so nothing in this file may be used even though
    // its name fits topic 3.
    WriteFile(QStringLiteral("xml/") + TrXmlPageFileName(false, QStringLiteral("topic3")),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><page project=\"Manual\"><helptextscroll/></page>");
    // This popup has an empty translated title and the next one has "Bulle deux". The empty one
    // must not wipe out the stored title, yet its row still rises to status 1 because the text was
    // imported.
    WriteTrPageXml(folder + QStringLiteral("/") + TrXmlPageFileName(true, QStringLiteral("popup1")), QStringLiteral("Manual"),
                   QStringLiteral("French"), true, QStringLiteral("Popup"), QString(), QByteArray(), sc);
    WriteTrPageXml(folder + QStringLiteral("/") + TrXmlPageFileName(true, QStringLiteral("popup2")), QStringLiteral("Manual"),
                   QStringLiteral("French"), true, QStringLiteral("Popup"), QStringLiteral("Bulle deux"), QByteArray(), sc);
    const QByteArray topic3Before = Blob("RVTranslation", "TranslatedTopics", 3);
    TTrXmlImporter i = Importer();
    const auto popups = i.ImportPopupPages(folder);
    const auto topics = i.ImportTopicPages(folder);
    ASSERT_EQ(topics.size(), 3u);
    // The two flags are independent. Topic 1 is complete; topic 2 is imported but also marked,
    // since one region was missing; topic 3 is marked and not imported.
    EXPECT_TRUE(topics[0].Imported && !topics[0].NotOurs);
    EXPECT_TRUE(topics[1].Imported && topics[1].NotOurs);
    EXPECT_TRUE(!topics[2].Imported && topics[2].NotOurs);
    ASSERT_EQ(popups.size(), 2u);
    // Page regions are stored compressed, so they are unpacked before the text is read.
    EXPECT_EQ(TextOf(UnCompressStream(Blob("RVNonscrollTranslation", "TranslatedTopics", 1))), QStringLiteral("Haut"));
    EXPECT_EQ(TextOf(UnCompressStream(Blob("RVTranslation", "TranslatedTopics", 1))), QStringLiteral("Texte de page"));
    // The file for topic 2 had no non-scrolling region, so the bytes stored before must remain
    // exactly as they were.
    EXPECT_EQ(Blob("RVNonscrollTranslation", "TranslatedTopics", 2), QByteArray("document 2"));
    EXPECT_EQ(Blob("RVTranslation", "TranslatedTopics", 3), topic3Before);
    // Topics 1 and 2 were raised from 0 by the import. Topic 3 shows 1 because SetUp gave it that
    // value, not because its file was accepted.
    EXPECT_EQ(Value(QStringLiteral("select group_concat(ID || '/' || StatusIndex, ';') from TranslatedTopics where TrLanguage='French' and ID<=3")),
              QStringLiteral("1/1;2/1;3/1"));
    EXPECT_EQ(Value(QStringLiteral("select group_concat(ID || '=' || TranslatedTitle || '/' || StatusIndex, ';') from TranslatedPopups "
                                   "where TrLanguage='French' and ID<=3")),
              QStringLiteral("1=French title 1/1;2=Bulle deux/1;3=French title 3/0"));
}

// Needs no project or database. The time is passed in as text, so the heading can be compared word
// for word.
TEST(TrXmlImportLog, TheLogHasItsHeadingStylesAndLines)
{
    TTrXmlImportLog log;
    log.Heading(QStringLiteral("Manual"), QStringLiteral("French"), QStringLiteral("17/12/2026 18:00"));
    log.Imported(QStringLiteral("a.xml"));
    log.Failed(QStringLiteral("b.xml"));
    const RVDocument &d = log.Document();
    // Text styles are addressed by their position in the list, so inserting a style before number
    // 12 would change the look of lines that use it.
    EXPECT_TRUE(d.Style().TextStyles[12].Style & fsBold);
    EXPECT_EQ(d.Style().TextStyles[12].BackColor, kColorRed);
    const QString text = d.GetPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("IMPORTING TRANSLATION. Project=[Manual] Language=[French] 17/12/2026 18:00")));
    EXPECT_TRUE(text.contains(QStringLiteral("Successfully Imported - a.xml")));
    EXPECT_TRUE(text.contains(QStringLiteral("This file failed to import -b.xml")));
}

} // namespace
} // namespace qv::test
