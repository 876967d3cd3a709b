// The unattended INI file's exclusions, conditions and variables.
#include "CompileFixture.h"

#include "common/mz_IniFuncs.h"

using namespace qv;
using namespace qv::test;

namespace {

// Runs the dialog's INI steps against a small project and reads the outcome back from the
// database. SetUp opens the project and hands the dialog only a path, so each test first writes
// the file, then calls a step, then queries rows. One file can serve several steps or targets in
// turn, and a test can rewrite it between calls. The translated fixture further down builds its
// own project with a second database, to show which of the two sets of rows a step changes.
class IniTest : public CompileTest {
protected:
    void SetUp() override
    {
        CompileTest::SetUp();
        // The starting flags are chosen so that a wrongly accepted value shows. Topics 1 and 3
        // start included, so a Y that counts turns 0 into 1; topics 2 and 4 start excluded, so a
        // value taken as N turns 1 into 0. Topic 5 is for a page that the INI file leaves out.
        OpenProject(R"(
            INSERT INTO Topics (ID, Title, ContextString, PageType, ExcludeHtmlHelp) VALUES
                (1, 'One', 'one', 'T', 0), (2, 'Two', 'two', 'T', 1), (3, 'Three', 'three', 'T', 0),
                (4, 'Four', 'four', 'T', 1), (5, 'Five', 'five', 'T', 1);
            INSERT INTO Popups (ID, Title, ContextString, HelpID, ExcludeHtmlHelp) VALUES (1, 'P', 'pop', 1, 0);
        )");
        ini = PathOf("compile.ini");
        dialog->CommandLineIniFile = ini;
    }
    void WriteIni(const QByteArray &text) { WriteFile("compile.ini", text); }
    // Opens a fresh DataSet for each call, so the answer comes from the stored row and not from a
    // row that one of the module's own datasets has already loaded. The field can be another
    // boolean column; the conditions test passes Revised. Table and field go into the SQL text as
    // they are, so pass plain identifiers.
    bool Excluded(const char *table, int id, const char *field = "ExcludeHtmlHelp")
    {
        DataSet d(&dmod->db);
        d.SetCommandText(QStringLiteral("select %1 from %2 where ID = %3").arg(QLatin1String(field), QLatin1String(table)).arg(id));
        d.Open();
        return d.Fields(0).AsBoolean();
    }
    QString ini;
};

} // namespace

TEST_F(IniTest, OnlyAnUpperCaseYOrNChangesAnExclusion)
{
    // The keys are the pages' context strings, and topics and popups have a section each. " Y "
    // with blanks around it still counts, while "y" and "Yes" leave the flag at its starting
    // value.
    WriteIni("[ExcludeTopics]\r\none= Y \r\ntwo=N\r\nthree=y\r\nfour=Yes\r\n[ExcludePopups]\r\npop=Y\r\n");
    dialog->ProcessCommandLineIniExcludes("htmlhelp");
    EXPECT_TRUE(Excluded("Topics", 1)) << "Y, trimmed";
    EXPECT_FALSE(Excluded("Topics", 2)) << "N";
    EXPECT_FALSE(Excluded("Topics", 3)) << "y changes nothing";
    EXPECT_TRUE(Excluded("Topics", 4)) << "Yes changes nothing";
    EXPECT_TRUE(Excluded("Topics", 5)) << "a page the file does not name";
    EXPECT_TRUE(Excluded("Popups", 1));
    EXPECT_FALSE(Excluded("Topics", 1, "ExcludeWinHelp")) << "only the target's field";

    // The file is the same as before; only the target argument differs, and with it the column
    // that is written.
    dialog->ProcessCommandLineIniExcludes("winhelp");
    EXPECT_TRUE(Excluded("Topics", 1, "ExcludeWinHelp"));
}

TEST_F(IniTest, AMissingFileChangesNothing)
{
    dialog->CommandLineIniFile = PathOf("absent.ini");
    dialog->ProcessCommandLineIniExcludes("htmlhelp");
    dialog->ProcessCommandLineIniConditions();
    dialog->ProcessCommandLineIniVariables();
    EXPECT_FALSE(Excluded("Topics", 1));
    EXPECT_TRUE(Excluded("Topics", 2));
    // Looking for settings must not leave an empty INI file behind.
    EXPECT_FALSE(QFileInfo::exists(PathOf("absent.ini")));
}

TEST_F(IniTest, ConditionsAreSetAndEveryPageIsRefreshedEvenWhenNoneChanged)
{
    // Both conditions start in use. Topic 3 has no build tags but carries a Revised mark from
    // before, so it shows whether the refresh also reaches pages without a condition.
    Exec(R"(
        INSERT INTO Conditions (ID, Condition, Use) VALUES (1, 'Beta', 1), (2, 'Internal', 1);
        UPDATE Topics SET BuildTags = X'4200650074006100' WHERE ID = 1;
        UPDATE Topics SET BuildTags = X'78000D000A0049006E007400650072006E0061006C00' WHERE ID = 2;
        UPDATE Topics SET Revised = 1 WHERE ID = 3;
    )");
    // Internal goes from 1 to 0. Beta=Yes is neither Y nor N, so Beta stays at 1 and topic 1 must
    // not be marked.
    WriteIni("[Conditions]\r\nInternal=N\r\nBeta=Yes\r\n");
    dialog->ProcessCommandLineIniConditions();
    EXPECT_EQ(compileHost->refreshes, 1);
    EXPECT_FALSE(Excluded("Topics", 1, "Revised")) << "Beta stays in use";
    EXPECT_TRUE(Excluded("Topics", 2, "Revised")) << "Internal went out of use";
    EXPECT_FALSE(Excluded("Topics", 3, "Revised")) << "a stale mark is cleared";

    // Without a [Conditions] section nothing can change, yet the refresh count must go from 1 to 2
    // and the mark set on topic 4 must be cleared.
    WriteIni("[Other]\r\n");
    Exec("UPDATE Topics SET Revised = 1 WHERE ID = 4;");
    dialog->ProcessCommandLineIniConditions();
    EXPECT_EQ(compileHost->refreshes, 2);
    EXPECT_FALSE(Excluded("Topics", 4, "Revised"));
}

TEST_F(IniTest, VariablesBecomePlainTextCutTo254Characters)
{
    AddVariable("[$Version]", {"1.0"});
    AddVariable("[$Product]", {"Old"});
    AddVariable("[$Blank]", {"kept"});
    const QByteArray longValue(300, 'v');
    // The keys leave out the brackets and the dollar sign: Version addresses [$Version]. The 300
    // characters for Product must come back as 254, and a value of blanks alone must count as no
    // value.
    WriteIni("[Variables]\r\nVersion=Version 2\r\nProduct=" + longValue + "\r\nBlank=   \r\n");
    dialog->ProcessCommandLineIniVariables();
    // Besides returning the parsed contents, this moves dsV to the marker's row. The PlainText
    // checks below read whichever row was located last, so each must directly follow the call for
    // its own marker.
    const auto content = [&](const char *marker) {
        EXPECT_TRUE(dmod->dsV.Locate("Variable", QString::fromLatin1(marker)));
        return RVStream::ReadRVF(dmod->dsV.FieldByName("ReplaceWith").AsBytes(), RVStyle::MakeDefault());
    };
    const RVDocument version = content("[$Version]");
    EXPECT_EQ(version.ItemCount(), 1);
    EXPECT_EQ(version.GetPlainText(), "Version 2");
    EXPECT_TRUE(dmod->dsV.FieldByName("PlainText").AsBoolean());
    EXPECT_EQ(content("[$Product]").GetPlainText().size(), 254);
    EXPECT_EQ(content("[$Blank]").GetPlainText(), "kept");
    // Still on the row of [$Blank]: a variable that was skipped must not get the plain text flag
    // either.
    EXPECT_FALSE(dmod->dsV.FieldByName("PlainText").AsBoolean());
}

namespace {
// Sets up a project with a German translation kept in a separate database. The translated rows
// have to be in that file before the project is opened and the language is loaded, and the dialog
// is made last.
class TranslatedIniTest : public CompileTest {
protected:
    void SetUp() override
    {
        CompileTest::SetUp();
        const QString file = MakeProject("Tr", R"(
            INSERT INTO TranslatedProject (Project, TrLanguage) VALUES ('Tr', 'German');
            INSERT INTO Topics (ID, Title, ContextString, PageType) VALUES (1, 'One', 'one', 'T');
        )");
        const QString f = QFileInfo(file).absolutePath() + "/Translations/German/[Tr] German.mdb";
        QDir().mkpath(QFileInfo(f).absolutePath());
        ASSERT_TRUE(QFile::copy(TemplateFile("TrMaster.mdb"), f));
        // QFile::copy carries the permissions over, so a copy of a read-only template would refuse
        // the inserts below.
        QFile(f).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        Connection c;
        c.Open(f);
        c.ExecuteScript(R"(
            INSERT INTO TranslatedTopics (ID, TrLanguage, ContextString) VALUES (1, 'German', 'one');
            INSERT INTO TranslatedVariables (ID, TrLanguage, Variable) VALUES (7, 'German', '[$Product]');
        )");
        c.Close();
        ASSERT_TRUE(Open(file));
        host.fldProject = "Tr";
        dmod->LoadTranslationLanguage("German");
        // Without an open translation dataset the test would have no translated rows to look at.
        ASSERT_TRUE(dmod->dsTrT.Active());
        MakeDialog();
        dialog->CommandLineIniFile = PathOf("tr.ini");
        WriteFile("tr.ini", "[Translations]\r\nCompileTranslation=Y\r\n[ExcludeTopics]\r\none=Y\r\n[Variables]\r\nProduct=Produkt\r\n");
    }
};
} // namespace

TEST_F(TranslatedIniTest, TranslationModeChangesOnlyTranslatedRows)
{
    dialog->ProcessCommandLineIniExcludes("htmlhelp");
    dmod->dsTrT.First();
    EXPECT_TRUE(dmod->dsTrT.FieldByName("ExcludeHtmlHelp").AsBoolean());
    // dsT may still hold the row as it was loaded; reading it again makes the check see what is
    // stored.
    dmod->dsT.Requery();
    EXPECT_FALSE(dmod->dsT.FieldByName("ExcludeHtmlHelp").AsBoolean()) << "the project's own row is untouched";

    // Without base variables the section is not read at all, even in translation mode.
    dialog->ProcessCommandLineIniVariables();
    dmod->dsTrVar.First();
    EXPECT_TRUE(dmod->dsTrVar.FieldByName("ReplaceWithTranslated").AsBytes().isEmpty());

    // The base variable gets ID 7, the same as the translated row inserted in SetUp. It goes
    // straight into the database, so dsV has to be queried again before the step can see it.
    dmod->db.Execute("INSERT INTO Variables (ID, Variable) VALUES (7, '[$Product]')");
    dmod->dsV.Requery();
    dialog->ProcessCommandLineIniVariables();
    dmod->dsTrVar.First();
    const RVDocument doc = RVStream::ReadRVF(dmod->dsTrVar.FieldByName("ReplaceWithTranslated").AsBytes(), RVStyle::MakeDefault());
    EXPECT_EQ(doc.GetPlainText(), "Produkt");
    ASSERT_TRUE(dmod->dsV.Locate("ID", 7));
    EXPECT_TRUE(dmod->dsV.FieldByName("PlainText").AsBoolean()) << "the base row carries the flag";
    // The translated text must not spill over into the base variable; that row receives the flag
    // alone.
    EXPECT_TRUE(dmod->dsV.FieldByName("ReplaceWith").AsBytes().isEmpty());

    // A translation compile reads the translated contents, with the base row's plain flag.
    dialog->xbxCompileTr->setChecked(true);
    EXPECT_EQ(dialog->ReplaceAllDmVariables("[$Product] 9"), "Produkt 9");
    RVDocument page(std::make_shared<RVStyle>(RVStyle::MakeScrollSheet()));
    // The marker is in lower case while the variable is [$Product], so this also covers matching
    // without regard to case. Style number 4 is there to be found again on the replaced text.
    page.AddNL("Das [$product]", 4, 0);
    dialog->ReplaceVariables(page);
    EXPECT_EQ(page.GetPlainText(), "Das Produkt");
    for (const auto &item : page.Items())
        EXPECT_EQ(item.StyleNo, 4) << "plain text in the marker's style";
}
