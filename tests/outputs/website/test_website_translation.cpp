// The web compile of a translation: a translation database of the program's own template
// with German texts, compiled into the translation's web folder.

#include "WebsiteFixture.h"

#include "platform/database/Connection.h"

#include <QRegularExpression>

namespace qv::test {
namespace {

// Compiles a project's website with German chosen and checks what lands in the translation's own
// folder. SetUp adds the language and keywords to the project database, fills a copy of the
// template translation database with German rows, and only then requeries the datasets and loads
// the language. Keyword rows in the two databases carry the same IDs, 1 to 3, so each German text
// has an untranslated partner. The dialog's check box, its language label and the host's language
// field are set last, after which each test calls Compile and reads the output through T.
class WebsiteTranslationTest : public WebsiteTest {
protected:
    void SetUp() override
    {
        // The base class goes first: the lines below already work on dmod, host and dialog.
        WebsiteTest::SetUp();
        dmod->db.Execute("INSERT INTO TranslatedProject (Project, TrLanguage, FontCharset, LID) VALUES ('MyHelp', 'German', '', '0x0407')");
        dmod->db.Execute("UPDATE Website SET CopyrightText = 'All rights kept'");
        // The keywords in one order; their translations sort differently, and two of them read
        // the same but for letter case.
        Exec(R"(
            INSERT INTO Keys (ID, ParentID, Sequence, Keyword) VALUES (1, 0, 1, 'reading'), (2, 0, 2, 'setup'), (3, 0, 3, 'install');
            INSERT INTO KeysTopics (Keyword, ContextString) VALUES
                ('reading', 'First_steps'), ('setup', 'Installing'), ('install', 'Last_words');
        )");
        const QString f = host.ini.CurrentProjectDataPath + "Translations/German/[MyHelp] German.mdb";
        // QFile::copy creates no folders, so the path has to exist before the template is copied.
        QDir().mkpath(QFileInfo(f).absolutePath());
        ASSERT_TRUE(QFile::copy(TemplateFile("TrMaster.mdb"), f));
        // QFile::copy passes on the source's permissions; a read-only template would give a
        // database that refuses the inserts below.
        QFile(f).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        {
            // The block ends this connection's lifetime before the datasets are requeried and the
            // language is loaded.
            Connection tr;
            tr.Open(f);
            tr.ExecuteScript(R"(
                INSERT INTO TranslatedTopics (ID, TrLanguage, ContextString, TranslatedTitle, PageType) VALUES
                    (1, 'German', 'Getting_started', 'Erste Hilfe', 'H'), (2, 'German', 'Installing', 'Installieren', 'T'),
                    (3, 'German', 'First_steps', 'Erste Schritte', 'T'), (4, 'German', 'Last_words', 'Schlusswort', 'T');
                INSERT INTO TranslatedWebsite (TrLanguage, TitleTextTranslated, CopyrightTextTranslated) VALUES
                    ('German', 'Meine Hilfe', 'Alle Rechte vorbehalten');
                INSERT INTO TranslatedKeys (ID, TrLanguage, ParentID, Sequence, KeywordTranslated) VALUES
                    (1, 'German', 0, 1, 'lesen'), (2, 'German', 0, 2, 'Einrichten'), (3, 'German', 0, 3, 'EINRICHTEN');
            )");
            // Topic 1 is of type H and gets no body. The others get their own ID in the text, so
            // "Deutscher Text 2" can only come from Installing.
            for (int id : {2, 3, 4})
                tr.Execute("UPDATE TranslatedTopics SET RVTranslation = :R WHERE ID = :I",
                           {{"R", Blob(TextDoc({QString("Deutscher Text %1").arg(id)}))}, {"I", id}});
        }
        host.ini.DirTrWeb = Dir() + "/tr/Website";
        QDir().mkpath(host.ini.DirTrWeb);
        // The rows above were written by plain SQL, so the datasets are read again before the
        // language is loaded.
        dmod->ds.Requery();
        dmod->dsTr.Requery();
        Requery();
        dmod->LoadTranslationLanguage("German");
        // A fatal failure in SetUp makes googletest skip the test body, so a translation that did
        // not open is reported here and not as missing pages.
        ASSERT_TRUE(dmod->dsTrT.Active());
        ASSERT_TRUE(dmod->dsTrWeb.Active());
        dialog->xbxCompileTr->setChecked(true);
        dialog->labLanguage->setText("German");
        host.fldTrLanguage = "German";
    }
    QString T(const QString &name) const { return host.ini.DirTrWeb + "/" + name; }
};

TEST_F(WebsiteTranslationTest, SiteGoesIntoTheTranslationsFolderWithTranslatedTexts)
{
    ASSERT_TRUE(Compile());
    // The project's own web folder must stay empty. Files and folders both count; the two dot
    // entries are left out because they exist in any folder.
    EXPECT_TRUE(QDir(host.ini.DirWeb).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty())
        << QDir(host.ini.DirWeb).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(' ').toStdString();
    for (const char *f : {"index.htm", "QVTocTab.js", "QVDisplayToc.js", "QVKeywords.htm", "QVSearch.js", "Installing.htm"})
        EXPECT_TRUE(QFileInfo(T(f)).isFile()) << f;
    ASSERT_EQ(opened.size(), 1);
    // Canonical paths resolve links and redundant parts, so two spellings of the same file compare
    // equal.
    EXPECT_EQ(QFileInfo(opened.first()).canonicalFilePath(), QFileInfo(T("index.htm")).canonicalFilePath());

    // The contents: the translated site title and page titles.
    const QStringList toc = QString::fromLatin1(Read(T("QVTocTab.js"))).split("\r\n");
    // value(1) is the second line, and gives an empty string instead of an assertion when the file
    // is too short.
    EXPECT_EQ(toc.value(1), "tocTab[ir++] = new Array (\"Top\", \"Meine Hilfe\", \"Installing.htm\", \"\", \"\");");
    const QString rows = toc.join('\n');
    for (const char *title : {"\"Erste Hilfe\"", "\"Installieren\"", "\"Erste Schritte\"", "\"Schlusswort\""})
        EXPECT_TRUE(rows.contains(title)) << title;
    EXPECT_FALSE(rows.contains("Installing\", \"Installing")) << "an untranslated title";
    // The translated copyright in the contents pane.
    const QString display = Text(Read(T("QVDisplayToc.js")));
    EXPECT_TRUE(display.contains("Alle Rechte vorbehalten"));
    EXPECT_FALSE(display.contains("All rights kept"));
    EXPECT_FALSE(display.contains("[$X$COPYRIGHT]"));
    // The pages and their search records.
    EXPECT_TRUE(Read(T("Installing.htm")).contains("<TITLE>Installieren</TITLE>"));
    EXPECT_TRUE(BodyText(Read(T("Installing.htm"))).contains("Deutscher Text 2"));
    // A record joins title, file name and the start of the text with carets. The first one belongs
    // to Installieren, not to the heading Erste Hilfe.
    EXPECT_TRUE(Text(Read(T("QVSearch.js"))).contains("s[0] = \"Installieren^Installing.htm^Deutscher Text 2...^"));
}

TEST_F(WebsiteTranslationTest, KeywordsPageListsTranslatedKeywordsSortedAndOnce)
{
    LogCapture log;
    ASSERT_TRUE(Compile());
    // The count is taken before duplicates are dropped: three keywords are loaded, two reach the
    // page.
    EXPECT_TRUE(log.Contains("vtDb now loaded, TotalCount=3"));
    const QString page = QString::fromLatin1(Read(T("QVKeywords.htm")));
    // Group 1 is the link's target and group 2 its text; the loop below puts the text first, so
    // the list reads in the page's sort order.
    static const QRegularExpression link("<a href=\"([^\"]*)\"[^>]*><font[^>]*>([^<]*)</font></a>");
    QStringList shown;
    for (auto it = link.globalMatch(page); it.hasNext();) {
        const auto m = it.next();
        shown << m.captured(2) + " -> " + m.captured(1);
    }
    // Sorted by the translated text; the keyword that reads the same in capitals is left out,
    // and each links to the page of its untranslated keyword.
    EXPECT_EQ(shown, (QStringList{"Einrichten -> Installing.htm", "lesen -> First_steps.htm"})) << page.toStdString();
    EXPECT_FALSE(page.contains("EINRICHTEN"));
    // The angle brackets restrict the match to a link's whole text, so the same word elsewhere in
    // the page does not count.
    EXPECT_FALSE(page.contains(">setup<") || page.contains(">reading<"));
}

} // namespace
} // namespace qv::test
