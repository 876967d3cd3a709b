// Every statement the data module and the tree loaders write runs against a project
// database and a translation database of the shape they expect.

#include "DatabaseTestSupport.h"

using namespace qv;

namespace {

// The tables as an older project has them: the columns the structure checks add are missing.
const char *const kSchema[] = {
    "CREATE TABLE Project (Project TEXT(50), Language TEXT(100), NextHelpID Integer, NextPopupHelpID Integer, "
    "Created DateTime, Properties OleObject)",
    "CREATE TABLE Topics (ID Counter, ParentID Integer, Sequence Integer, PageType TEXT(1), Title TEXT(255), "
    "ContextString TEXT(255), HelpID Integer, SearchKeys TEXT(255), ImageIndex Integer, Completed LOGICAL, "
    "ModifiedDateTime DateTime, RV OleObject, RVNonscroll OleObject, Properties OleObject)",
    "CREATE TABLE Popups (ID Counter, ParentID Integer, Title TEXT(255), ContextString TEXT(255), HelpID Integer, "
    "StatusIndex Integer, RV OleObject)",
    "CREATE TABLE Keys (ParentID Integer, Sequence Integer, ID Counter, Keyword TEXT(255), AlternatePage TEXT(100))",
    "CREATE TABLE KeysTopics (Keyword TEXT(100), ContextString TEXT(255), Title TEXT(255))",
    "CREATE TABLE Links (LinkID Counter, LinkToCS TEXT(255), LinkType TEXT(1), LinkFromCS TEXT(255), Window TEXT(50))",
    "CREATE TABLE Styles (StyleID Integer, StyleType Integer, StyleName TEXT(50), DefaultStyle LOGICAL, General Memo)",
    "CREATE TABLE Windows (ID Counter, Name TEXT(255), Title TEXT(255))",
    "CREATE TABLE Conditions (Condition TEXT(25), Use LOGICAL, ID Counter, Notes OleObject)",
    "CREATE TABLE Variables (ID Counter, Variable TEXT(255), ReplaceWith TEXT(255), Modified DateTime)",
    "CREATE TABLE Strings (ID Counter, StringID TEXT(255), String TEXT(255), Notes OleObject)",
    "CREATE TABLE Tasks (ID Counter, ParentID Integer, Done Integer, Priority Integer, ToDo TEXT(255), DateDue DateTime)",
    "CREATE TABLE Website (BackColor TEXT(7), RV OleObject, ID Counter)",
    "CREATE TABLE Documentation (IncludeFrontPage LOGICAL, FrontCover OleObject, ID Counter)",
    "CREATE TABLE Multi (UserName TEXT(50))",
    "CREATE TABLE TranslatedProject (TrLanguage TEXT(100), Properties OleObject, ImageIndex Integer)",
    "CREATE TABLE TrExportImportLog (TrLanguage TEXT(100), Logged DateTime)",
    "CREATE TABLE CheckProject (Project TEXT(50), Language TEXT(100))",
    "CREATE TABLE TranslatedTopics (ID Integer, TrLanguage TEXT(100), TrRevision TEXT(20), ParentID Integer, "
    "Sequence Integer, StatusIndex Integer, OriginalTitle TEXT(255), TranslatedTitle TEXT(255), RVTranslation OleObject)",
    "CREATE TABLE TranslatedPopups (ID Integer, TrLanguage TEXT(100), StatusIndex Integer, OriginalTitle TEXT(255), "
    "TranslatedTitle TEXT(255))",
    "CREATE TABLE TranslatedRevisions (TrLanguage TEXT(100), TrRevision TEXT(20), Notes Memo)",
    "CREATE TABLE TranslatedStatus (TrLanguage TEXT(100), StringsR Integer, StringsA Integer, StringsG Integer)",
    "CREATE TABLE TranslatedWindows (ID Integer, TrLanguage TEXT(100), StatusIndex Integer, Name TEXT(255))",
    "CREATE TABLE TranslatedKeys (ID Integer, TrLanguage TEXT(100), ParentID Integer, Sequence Integer, "
    "StatusIndex Integer, KeywordOriginal TEXT(255), KeywordTranslated TEXT(255))",
    "CREATE TABLE TranslatedKeysTopics (TrLanguage TEXT(100), KeywordOriginal TEXT(255), ContextString TEXT(255))",
    "CREATE TABLE TranslatedDocumentation (TrLanguage TEXT(100), TrRevision TEXT(20), HelpText OleObject)",
    "CREATE TABLE TranslatedWebsite (TrLanguage TEXT(100), TrRevision TEXT(20), RVTranslated OleObject)",
    "CREATE TABLE TranslatedVariables (ID Integer, TrLanguage TEXT(100), Variable TEXT(255), StatusIndex Integer)",
    "CREATE TABLE TranslatedStrings (ID Integer, TrLanguage TEXT(100), StatusIndex Integer, StringID TEXT(255), "
    "OriginalString TEXT(255), TranslatedString TEXT(50))",
    "INSERT INTO Project (Project, NextHelpID) VALUES ('Hilfe', 100)",
    "INSERT INTO Topics (ParentID, Sequence, Title, ContextString, HelpID) VALUES (0, 10000, 'Intro', 'Intro', 101)",
    "INSERT INTO Popups (Title, ContextString, HelpID) VALUES ('Blank', NULL, 0)",
    "INSERT INTO KeysTopics VALUES ('Intro', 'Intro', 'Intro')",
    "INSERT INTO TranslatedStrings (ID, TrLanguage, StringID, TranslatedString) VALUES (1, 'German', 'S1', 'Hallo')",
};

struct Statement {
    const char *sql;
    const char *params; // "X=German;Y=Intro"; every value is text
};

// In the order the data module runs them; each distinct statement once.
const Statement kStatements[] = {
    {"select Project from Project AS Project", ""},
    {"select * from Project", ""},
    {"ALTER TABLE Project ADD COLUMN AutoLinkExceptions OleObject", ""},
    {"ALTER TABLE Project ADD COLUMN AutoLinkCustom OleObject", ""},
    {"ALTER TABLE Project ADD COLUMN AutoLinkInternetPrefixes OleObject", ""},
    {"ALTER TABLE Project ADD COLUMN AutoLinkEmailExtensions OleObject", ""},
    {"select * from Topics order by ParentID, Sequence", ""},
    {"ALTER TABLE Topics ADD COLUMN ExcludeHtmlHelp LOGICAL", ""},
    {"ALTER TABLE Topics ADD COLUMN AuthorNotes OleObject", ""},
    {"ALTER TABLE Topics ADD COLUMN ExcludeWxWidgets LOGICAL", ""},
    {"ALTER TABLE Topics ADD COLUMN ReferencedProject Integer", ""},
    {"ALTER TABLE Topics ADD COLUMN ReferencedID Integer", ""},
    {"ALTER TABLE Topics ADD COLUMN StatusIndex Integer", ""},
    {"ALTER TABLE Popups ADD COLUMN ExcludeHtmlHelp LOGICAL", ""},
    {"DELETE * from Popups where ContextString IS NULL AND HelpID=0", ""},
    {"select * from Popups order by Title", ""},
    {"select * from Keys order by ParentID, Sequence", ""},
    {"select * from KeysTopics", ""},
    {"select * from KeysTopics where Keyword=:K", "K=Intro"},
    {"select * from KeysTopics where ContextString=:CS", "CS=Intro"},
    {"select * from Links order by LinkID", ""},
    {"select * from Styles order by StyleName", ""},
    {"select * from Variables  order by Variable", ""},
    {"ALTER TABLE Variables ADD COLUMN PlainText LOGICAL", ""},
    {"select * from TranslatedProject", ""},
    {"select * from Windows", ""},
    {"select * from Conditions order by Condition", ""},
    {"select * from Website", ""},
    {"select *  from Documentation", ""},
    {"select * from Strings", ""},
    {"select * from Tasks order by Done, Priority", ""},
    {"select * from Tasks order by Priority, Done", ""},
    {"select * from Multi", ""},
    {"select * from Keys", ""},
    {"CREATE TABLE PreCompile (PageID TEXT(20))", ""},
    {"ALTER TABLE PreCompile ADD COLUMN PDF OleObject", ""},
    {"ALTER TABLE PreCompile ADD COLUMN PDFModified DateTime", ""},
    {"ALTER TABLE PreCompile ADD COLUMN RTF OleObject", ""},
    {"ALTER TABLE PreCompile ADD COLUMN RTFModified DateTime", ""},
    {"ALTER TABLE PreCompile ADD COLUMN Printable OleObject", ""},
    {"ALTER TABLE PreCompile ADD COLUMN PrintableModified DateTime", ""},
    {"ALTER TABLE PreCompile ADD COLUMN WinHelp OleObject", ""},
    {"ALTER TABLE PreCompile ADD COLUMN WinHelpModified DateTime", ""},
    {"ALTER TABLE PreCompile ADD COLUMN Web OleObject", ""},
    {"ALTER TABLE PreCompile ADD COLUMN WebModified DateTime", ""},
    {"ALTER TABLE PreCompile ADD COLUMN CHM OleObject", ""},
    {"ALTER TABLE PreCompile ADD COLUMN CHMModified DateTime", ""},
    {"ALTER TABLE PreCompile ADD PRIMARY KEY(PageID)", ""},
    {"select * from PreCompile", ""},
    {"select * from PreCompile order by PageID", ""},
    {"CREATE TABLE Images (PageID TEXT(20))", ""},
    {"ALTER TABLE Images ADD COLUMN ImageName TEXT(255)", ""},
    {"ALTER TABLE Images ADD COLUMN Used Integer", ""},
    {"ALTER TABLE Images ADD COLUMN ISize Integer", ""},
    {"ALTER TABLE Images ADD COLUMN Missing LOGICAL", ""},
    {"ALTER TABLE Images ADD PRIMARY KEY(PageID, ImageName)", ""},
    {"select * from Images", ""},
    {"select * from Images order by PageID", ""},
    {"CREATE TABLE ProjectRegister (ID Counter)", ""},
    {"ALTER TABLE ProjectRegister ADD COLUMN ParentID Integer", ""},
    {"ALTER TABLE ProjectRegister ADD COLUMN ReferencedProject TEXT(50)", ""},
    {"ALTER TABLE ProjectRegister ADD COLUMN FolderPath TEXT(255)", ""},
    {"ALTER TABLE ProjectRegister ADD COLUMN FolderPath2 TEXT(255)", ""},
    {"ALTER TABLE ProjectRegister ADD COLUMN DateAdded DateTime", ""},
    {"ALTER TABLE ProjectRegister ADD PRIMARY KEY(ID)", ""},
    {"ALTER TABLE ProjectRegister ADD COLUMN AvailableTopics Integer", ""},
    {"ALTER TABLE ProjectRegister ADD COLUMN UsedTopics Integer", ""},
    {"ALTER TABLE ProjectRegister ADD COLUMN AvailablePopups Integer", ""},
    {"ALTER TABLE ProjectRegister ADD COLUMN UsedPopups Integer", ""},
    {"select * from ProjectRegister", ""},
    {"select * from ProjectRegister order by ReferencedProject", ""},
    {"SELECT * FROM Topics WHERE ID = 1", ""},
    // LocateW: "select * from " + table + " where " + field + "=:V".
    {"select * from Topics where HelpID=:V", "V=101"},
    {"select * from Topics where ContextString=:V", "V=intro"},
    {"select * from Topics where ID=:V", "V=1"},
    {"select * from Popups where ContextString=:V", "V=Intro"},
    {"select * from Keys where Keyword=:V", "V=Intro"},
    {"select * from KeysTopics where Keyword=:V", "V=Intro"},
    {"select * from Links where LinkToCS=:V", "V=Intro"},
    // Keywords and tree loading.
    {"select * from KeysTopics where ContextString=:X", "X=Intro"},
    {"select * from KeysTopics where Keyword=:X", "X=Intro"},
    {"select * from KeysTopics where ContextString=:X AND Title=:Y", "X=Intro;Y=Intro"},
    {"select * from KeysTopics where ContextString=:X order by Keyword", "X=Intro"},
    {"select * from Topics order by HelpID", ""},
    {"select * from Strings order by StringID", ""},
    // The translation database.
    {"select * from CheckProject", ""},
    {"select * from TranslatedStatus where TrLanguage=:X", "X=German"},
    {"select * from TranslatedWindows where TrLanguage=:X order by ID", "X=German"},
    {"select * from TranslatedWindows where TrLanguage=:X order by StatusIndex", "X=German"},
    {"select * from TranslatedTopics where TrLanguage=:X", "X=German"},
    {"select * from TranslatedTopics where TrLanguage=:X order by ParentID, Sequence", "X=German"},
    {"select * from TranslatedTopics where TrLanguage=:X order by StatusIndex, TranslatedTitle", "X=German"},
    {"select * from TranslatedTopics order by ParentID, Sequence", ""},
    {"select * from TranslatedTopics", ""},
    {"ALTER TABLE TranslatedTopics ADD COLUMN ExcludeHtmlHelp LOGICAL", ""},
    {"ALTER TABLE TranslatedTopics ADD COLUMN ExcludeWxWidgets LOGICAL", ""},
    {"ALTER TABLE TranslatedTopics ADD COLUMN ReferencedProject Integer", ""},
    {"ALTER TABLE TranslatedTopics ADD COLUMN ReferencedID Integer", ""},
    {"ALTER TABLE TranslatedTopics ADD COLUMN CascadeLock LOGICAL", ""},
    {"select * from TranslatedPopups", ""},
    {"select * from TranslatedPopups where TrLanguage=:X order by OriginalTitle", "X=German"},
    {"select * from TranslatedPopups where TrLanguage=:X order by StatusIndex, TranslatedTitle", "X=German"},
    {"select * from TranslatedPopups order by TranslatedTitle", ""},
    {"select * from TranslatedKeys where TrLanguage=:X order by ParentID, Sequence", "X=German"},
    {"select * from TranslatedKeys where TrLanguage=:X order by StatusIndex", "X=German"},
    {"select * from TranslatedKeys where TrLanguage=:X AND KeywordOriginal=:Y", "X=German;Y=Intro"},
    {"select * from TranslatedKeysTopics where TrLanguage=:X", "X=German"},
    {"select * from TranslatedDocumentation where TrLanguage=:X", "X=German"},
    {"select * from TranslatedWebsite where TrLanguage=:X", "X=German"},
    {"select * from TranslatedVariables", ""},
    {"select * from TranslatedVariables where TrLanguage=:X", "X=German"},
    {"select * from TranslatedVariables where TrLanguage=:X order by StatusIndex", "X=German"},
    {"select * from TranslatedStrings", ""},
    {"select * from TranslatedStrings where TrLanguage=:X", "X=German"},
    {"select * from TranslatedStrings where TrLanguage=:X order by StringID", "X=German"},
    {"ALTER TABLE TranslatedStrings ADD COLUMN CascadeLock Logical", ""},
    {"ALTER TABLE TranslatedStrings ALTER COLUMN TranslatedString TEXT(255)", ""},
    {"select * from TranslatedRevisions where TrLanguage=:X", "X=German"},
    {"CREATE TABLE TranslatedPreCompile (PageID TEXT(20))", ""},
    {"ALTER TABLE TranslatedPreCompile ADD COLUMN PDF OleObject", ""},
    {"ALTER TABLE TranslatedPreCompile ADD COLUMN PDFModified DateTime", ""},
    {"ALTER TABLE TranslatedPreCompile ADD COLUMN CHM OleObject", ""},
    {"ALTER TABLE TranslatedPreCompile ADD COLUMN CHMModified DateTime", ""},
    {"ALTER TABLE TranslatedPreCompile ADD PRIMARY KEY(PageID)", ""},
    {"select * from TranslatedPreCompile", ""},
    {"select * from TranslatedPreCompile order by PageID", ""},
    // Splitting old projects: "select * from " + table + " where TrLanguage=:X", then the drops.
    {"select * from TranslatedRevisions where TrLanguage=:X", "X=German"},
    {"select * from TranslatedKeysTopics where TrLanguage=:X", "X=German"},
    // Deleting a language.
    {"DELETE * from TranslatedDocumentation where TrLanguage=:X", "X=German"},
    {"DELETE * from TranslatedKeys where TrLanguage=:X", "X=German"},
    {"DELETE * from TranslatedKeysTopics where TrLanguage=:X", "X=German"},
    {"DELETE * from TranslatedPopups where TrLanguage=:X", "X=German"},
    {"DELETE * from TranslatedRevisions where TrLanguage=:X", "X=German"},
    {"DELETE * from TranslatedStatus where TrLanguage=:X", "X=German"},
    {"DELETE * from TranslatedStrings where TrLanguage=:X", "X=German"},
    {"DELETE * from TranslatedTopics where TrLanguage=:X", "X=German"},
    {"DELETE * from TranslatedVariables where TrLanguage=:X", "X=German"},
    {"DELETE * from TranslatedWebsite where TrLanguage=:X", "X=German"},
    {"DELETE * from TranslatedWindows where TrLanguage=:X", "X=German"},
    {"DELETE * from TrExportImportLog where TrLanguage=:X", "X=German"},
    {"DROP TABLE TranslatedTopics", ""},
    {"DROP TABLE TranslatedDocumentation", ""},
    {"DROP TABLE TranslatedKeys", ""},
    {"DROP TABLE TranslatedKeysTopics", ""},
    {"DROP TABLE TranslatedPopups", ""},
    {"DROP TABLE TranslatedRevisions", ""},
    {"DROP TABLE TranslatedStatus", ""},
    {"DROP TABLE TranslatedStrings", ""},
    {"DROP TABLE TranslatedVariables", ""},
    {"DROP TABLE TranslatedWebsite", ""},
    {"DROP TABLE TranslatedWindows", ""},
};

class StatementsTest : public qv::test::DatabaseTest {};

TEST_F(StatementsTest, EveryStatementOfTheDataModuleRuns)
{
    for (const char *s : kSchema)
        db.Execute(QString::fromUtf8(s));
    for (const Statement &s : kStatements) {
        const QString sql = QString::fromUtf8(s.sql);
        SCOPED_TRACE(s.sql);
        ParameterList params;
        for (const QString &p : QString::fromUtf8(s.params).split(u';', Qt::SkipEmptyParts))
            params.SetValue(p.section(u'=', 0, 0), p.section(u'=', 1));
        try {
            if (sql.startsWith(u"select", Qt::CaseInsensitive)) {
                DataSet ds(&db);
                ds.SetCommandText(sql);
                for (int i = 0; i < params.Count(); ++i)
                    ds.ParamByName(params[i].Name()).SetValue(params[i].Value());
                ds.Open();
                for (int f = 0; f < ds.FieldCount(); ++f)
                    ds.Fields(f).AsString();
            } else {
                db.Execute(sql, params);
            }
        } catch (const Exception &e) {
            ADD_FAILURE() << e.Message().toStdString();
        }
    }
    // What the statements did.
    EXPECT_EQ(qv::test::RawScalar(File(), "SELECT count(*) FROM Popups").toInt(), 0);
    const auto images = db.GetColumns("Images");
    EXPECT_TRUE(images[0].primaryKey && images[1].primaryKey);
    EXPECT_TRUE(db.GetColumns("ProjectRegister")[0].autoIncrement);
    EXPECT_FALSE(db.TableExists("TranslatedTopics"));
    EXPECT_EQ(db.GetColumns("Topics").back().name, "StatusIndex");
}

TEST_F(StatementsTest, TheStructureChecksStopAtAColumnThatExists)
{
    for (const char *s : kSchema)
        db.Execute(QString::fromUtf8(s));
    db.Execute("ALTER TABLE Topics ADD COLUMN StatusIndex Integer");
    // The group of the structure check: the first failing statement ends it.
    EXPECT_THROW(db.Execute("ALTER TABLE Topics ADD COLUMN StatusIndex Integer"), DatabaseError);
    EXPECT_THROW(db.Execute("ALTER TABLE Topics ADD COLUMN statusindex LOGICAL"), DatabaseError);
    // The translation strings column is widened from 50 to 255 once, keeping its text.
    DataSet st(&db);
    st.SetCommandText("select * from TranslatedStrings where TrLanguage=:X order by StringID");
    st.ParamByName("X").SetValue(QStringLiteral("german"));
    st.Open();
    EXPECT_EQ(st.FieldByName("TranslatedString").Size(), 50);
    st.Close();
    db.Execute("ALTER TABLE TranslatedStrings ALTER COLUMN TranslatedString TEXT(255)");
    st.Open();
    EXPECT_EQ(st.FieldByName("TranslatedString").Size(), 255);
    EXPECT_EQ(st.FieldByName("TranslatedString").AsString(), "Hallo");
}

} // namespace
