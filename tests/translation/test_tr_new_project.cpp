// Save Translation to a New Project on the German Welcome project: the new file read back
// with the sqlite3 tool, the window afterwards, the refusals and a run that fails half-way.

#include "TranslationFixture.h"

#include "RequireTool.h"
#include "data/qv_PropertyStore.h"
#include "mainwindow/qv_NewProject.h"
#include "platform/database/Connection.h"
#include "platform/database/DataSet.h"
#include "platform/database/Field.h"
#include "platform/system/Exception.h"
#include "translation/qv_TrNewProject.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>

namespace qv::test {

// Nine entries go in and at least 69 come out, so the high indexes read below exist only because
// the rewrite grows the list. Entries 0 and 6 must come through untouched while fixed positions
// around them are overwritten.
TEST(TrNewProjectProperties, ListIsRepairedGrownAndRewritten)
{
    TPropertyStore stored;
    // Position is what counts here: index 5 holds "7" and must come back as "0", and indexes 7 and
    // 8 hold the old name and title that the new ones replace.
    stored.SetItems({"a", "b", "c", "d", "e", "7", "x", "old name", "old title"});
    QByteArray blob = stored.ToUtf16(true);
    TTrNewProjectNames names{"Welcome - German", "Willkommen", "German"};
    TTrProjectFacts facts{"0", "Arial", "(c) Firma", 11, true};
    TPropertyStore out;
    out.LoadFromUtf16(RewriteNewProjectProperties(blob, names, facts));
    ASSERT_GE(out.Count(), 69);
    EXPECT_EQ(out.Get(0), "a");
    EXPECT_EQ(out.Get(6), "x");
    EXPECT_EQ(out.Get(7), "Welcome - German");
    EXPECT_EQ(out.Get(8), "Willkommen");
    EXPECT_EQ(out.Get(65), "German");
    EXPECT_EQ(out.Get(66), "0");
    EXPECT_EQ(out.Get(67), "Arial");
    EXPECT_EQ(out.Get(68), "11");
    EXPECT_EQ(out.Get(11), "Y");
    EXPECT_EQ(out.Get(26), "(c) Firma");
    EXPECT_EQ(out.Get(63), "");
    EXPECT_EQ(out.Get(50), "N");
    EXPECT_EQ(out.Get(5), "0");
    // Same blob, one fact changed: index 11 must follow the flag passed in, not anything kept from
    // the first call.
    facts.RightToLeft = false;
    out.LoadFromUtf16(RewriteNewProjectProperties(blob, names, facts));
    EXPECT_EQ(out.Get(11), "N");

    // A list whose line breaks went through a wrong code page is repaired before the numbers count.
    const QString broken = QStringLiteral("p0\u266A\u25D9p1\u266A\u25D9p2");
    // U+266A and U+25D9 are the signs that code page 437 shows for carriage return and line feed.
    // The bytes FF FE mark UTF-16 little endian, and size() counts 16-bit units, hence the
    // doubling: 10 units give 20 bytes after the mark.
    QByteArray glyphs("\xff\xfe", 2);
    glyphs += QByteArray(reinterpret_cast<const char *>(broken.utf16()), broken.size() * 2);
    out.LoadFromUtf16(RewriteNewProjectProperties(glyphs, names, facts));
    // Without the repair the whole text would be a single entry 0. Split properly it gives three,
    // and the name still goes to index 7, past the end of what was stored.
    EXPECT_EQ(out.Get(0), "p0");
    EXPECT_EQ(out.Get(2), "p2");
    EXPECT_EQ(out.Get(7), "Welcome - German");
}

// A test calls Window first, then Prepare if it needs known rows, and queues its answers before
// the menu click, because the dialog and boxes come up inside that click.
class TrNewProject : public TranslationTest {
protected:
    // The German Welcome project, with no earlier new project left in the projects folder.
    TfrmMain &Window()
    {
        TfrmMain &f = GermanWelcome();
        // The whole folder goes, images included, so a run starts without a file that would raise
        // the overwrite question or change the image counts. Code that puts files there has to
        // come after Window.
        QDir(QFileInfo(Target()).absolutePath()).removeRecursively();
        return f;
    }
    // Folder and file share one name. This path holds only as long as a test accepts the name and
    // folder the dialog proposes.
    QString Target() const { return ProjectsFolder + QStringLiteral("Welcome - German/Welcome - German.mdb"); }
    // The dialog as it comes, checked, then OK (or the result given).
    void AnswerDialog(std::function<void(TfrmNewProject &)> check, int result = mrOk)
    {
        // The handler runs after AnswerDialog has returned, so check and result are captured by
        // value. Checks that capture a test's locals by reference stay valid because the click
        // happens in that same test.
        answers.ExpectDialog(QStringLiteral("qv::TfrmNewProject"), [check, result](QDialog &d) {
            auto &n = static_cast<TfrmNewProject &>(d);
            // Calling an empty std::function would throw, so passing {} means answering the dialog
            // without looking at it.
            if (check)
                check(n);
            return result;
        });
    }
    // Translations the checks below look for, put into the language's rows.
    void Prepare(TfrmMain &f)
    {
        Q_UNUSED(f);
        Connection &tr = dm->dbTr;
        DataSet t(&tr);
        t.SetCommandText("select ID, ContextString from TranslatedTopics order by ID");
        t.Open();
        // The ASSERT macros return without a value, so this helper has to stay void and hands its
        // results over in the members. Three rows are needed, one for each case set up below.
        ASSERT_GE(t.RecordCount(), 3);
        topicA = t.FieldByName(u"ID").AsInteger();
        csA = t.FieldByName(u"ContextString").AsString();
        t.Next();
        topicB = t.FieldByName(u"ID").AsInteger();
        t.Next();
        topicC = t.FieldByName(u"ID").AsInteger();
        t.Close();
        // Topic A has a full translation, B an empty title and C no row at all. The new file must
        // then show "Erste Seite", an empty title and the original title: an empty translation is
        // taken over, a missing one is not.
        Execute(tr, "UPDATE TranslatedTopics SET TranslatedTitle='Erste Seite', TranslatedSearchKeys='eins' WHERE ID=:I", {{"I", topicA}});
        Execute(tr, "UPDATE TranslatedTopics SET TranslatedTitle='' WHERE ID=:I", {{"I", topicB}});
        Execute(tr, "DELETE FROM TranslatedTopics WHERE ID=:I", {{"I", topicC}});
        // A popup with the ID of topic A takes its own translation.
        Execute(dm->db, "DELETE FROM Popups WHERE ID=:I", {{"I", topicA}});
        // Any row already using this ID is removed on both sides, so the inserts below cannot
        // collide with it. Sharing the ID with topic A shows whether popup and topic translations
        // are kept apart.
        Execute(tr, "DELETE FROM TranslatedPopups WHERE ID=:I", {{"I", topicA}});
        Execute(dm->db, "INSERT INTO Popups (ID, Title, ContextString) VALUES (:I, 'Note', 'note_cs')", {{"I", topicA}});
        Execute(tr, "INSERT INTO TranslatedPopups (ID, TrLanguage, OriginalTitle, TranslatedTitle, RVTranslation) "
                    "VALUES (:I, 'German', 'Note', 'Hinweis', X'0102')",
                {{"I", topicA}});
        // Two keywords translated to the same word.
        Execute(dm->db, "DELETE FROM Keys", {});
        Execute(dm->db, "DELETE FROM KeysTopics", {});
        Execute(tr, "DELETE FROM TranslatedKeys", {});
        Execute(dm->db, "INSERT INTO Keys (ID, Keyword) VALUES (901, 'print'), (902, 'printing'), (903, 'Print me')", {});
        // 901 takes "drucken" first, so 902 cannot have it too and keeps "printing"; 903 becomes
        // "Druck mich".
        Execute(tr, "INSERT INTO TranslatedKeys (ID, TrLanguage, KeywordOriginal, KeywordTranslated) VALUES "
                    "(901, 'German', 'print', 'drucken'), (902, 'German', 'printing', 'drucken'), (903, 'German', 'Print me', 'Druck mich')",
                {});
        // The first row has an exact keyword and topic A's context string, so both its keyword and
        // title get translated. The second differs in case and points to no topic, and must stay
        // "Print" and "y".
        Execute(dm->db, "INSERT INTO KeysTopics (Keyword, ContextString, Title) VALUES ('print', :C, 'x'), ('Print', 'nowhere', 'y')",
                {{"C", csA}});
        Execute(dm->db, "INSERT INTO Strings (StringID, String) VALUES ('s1', 'Hello')", {});
        Execute(tr, "INSERT INTO TranslatedStrings (TrLanguage, StringID, OriginalString, TranslatedString) VALUES ('German', 's1', 'Hello', 'Hallo')",
                {});
        // With the project's own row gone, the translated website can only reach the new file if a
        // row is added there; updating an existing one would change nothing.
        Execute(dm->db, "DELETE FROM Website", {});
        Execute(tr, "UPDATE TranslatedWebsite SET TitleTextTranslated='Netz', TitleSizeTranslated=14", {});
        // The empty KTitleTranslated is a case of its own: it must arrive as an empty title, not
        // fall back to the original.
        Execute(tr, "UPDATE TranslatedDocumentation SET TOCTitleTranslated='Inhalt', KTitleTranslated='', PDFTitleTranslated='PDF de'", {});
        // This table is in the project file, not in the translation database. Its values come back
        // as the dialog's proposed title, as project properties and as HpjCitation in the new
        // file.
        Execute(dm->db, "UPDATE TranslatedProject SET FontName='Tahoma', FontSize=9, FontCharset='0', RightToLeft=1, "
                        "TranslatedCopyright='(c) de', HpjCitationTranslated=X'4142', TranslatedHelpTitle='Willkommen Hilfe'",
                {});
        // The statements above bypassed the open dataset, so it is read again before the window
        // relies on it.
        dm->dsTr.Requery();
        QDir().mkpath(f.Settings.DirTrSharedImages);
        // The test puts a file of the same name but other content into the target folder, so the
        // bytes tell which of the two survived.
        QFile img(f.Settings.DirTrSharedImages + "/bild.png");
        ASSERT_TRUE(img.open(QIODevice::WriteOnly));
        img.write("new image");
        img.close();
        // Comes last so that the language is loaded with the rows written above.
        dm->LoadTranslationLanguage("German");
    }
    // Set by Prepare and zero until then; csA is the context string that ties a KeysTopics row to
    // topic A.
    int topicA = 0, topicB = 0, topicC = 0;
    QString csA;
};

TEST_F(TrNewProject, NoLanguageOnlySaysSo)
{
    TfrmMain &f = Create();
    f.show();
    ASSERT_TRUE(f.fldTrLanguage.isEmpty());
    answers.ExpectBox("There is no Translation Language. Please add on first", IDOK);
    f.mnuTrSaveTranslationtoaNewProjectClick();
    // A language is set so that the missing-language refusal no longer applies and only the saving
    // flag can stop the command.
    f.fldTrLanguage = QStringLiteral("German");
    f.BO_SAVING_PAGE = true;
    f.mnuTrSaveTranslationtoaNewProjectClick(); // nothing, not even a box
    f.BO_SAVING_PAGE = false;
    f.fldTrLanguage = QString();
}

TEST_F(TrNewProject, TheNewFileHoldsTheTranslationAndOpens)
{
    QV_REQUIRE_TOOL(sqlite3, "sqlite3", "sqlite3");
    TfrmMain &f = Window();
    Prepare(f);
    // These values are read before the click, because afterwards the window holds the new project
    // and would name the new file.
    const QString original = f.CurrentProjectFileName();
    const QString trFile = dm->TranslationDatabaseFile("German");
    const int trImages = int(QDir(f.Settings.DirTrSharedImages).entryList(QDir::Files).size());
    const QString topicTitleC = Sqlite(original, QString("select Title from Topics where ID=%1").arg(topicC));
    // An image already in the target folder is kept; the copy gets a new name.
    QDir().mkpath(QFileInfo(Target()).absolutePath() + "/Images");
    {
        // The inner scope closes the file, so its content is on disk before the command copies
        // images into the folder.
        QFile old(QFileInfo(Target()).absolutePath() + "/Images/bild.png");
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old image");
    }
    // The command saves the project itself. Saving now puts pending edits into the dump below, so
    // they don't show up as a difference in the comparison at the end.
    f.btnSaveProjectClick();
    const QString before = Sqlite(original, ".dump");

    AnswerDialog([&](TfrmNewProject &d) {
        EXPECT_EQ(d.fldProjectName->text(), "Welcome - German");
        EXPECT_EQ(d.fldProjectDir->text(), ProjectsFolder + "Welcome - German");
        EXPECT_EQ(d.fldTitle->text(), "Willkommen Hilfe");
        d.fldTitle->setText("Hilfe zu Welcome");
    });
    f.mnuTrSaveTranslationtoaNewProjectClick();
    // Save All ran first: the author's page may have stored its own right-to-left switch.
    const QString rightToLeft = Sqlite(original, "select RightToLeft from TranslatedProject where TrLanguage='German'");
    const QString file = Target();
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_TRUE(QDir(QFileInfo(file).absolutePath()).entryList({"~*"}, QDir::Files).isEmpty());

    EXPECT_EQ(Sqlite(file, "select Project from Project"), "Welcome - German");
    EXPECT_EQ(Sqlite(file, "select hex(HpjCitation) from Project"), "4142");
    EXPECT_EQ(Sqlite(file, "select count(*) from TranslatedProject"), "0");
    // In SQL, joining with || gives NULL if either side is NULL, so this also shows that both
    // columns hold real values.
    EXPECT_EQ(Sqlite(file, QString("select Title || '|' || SearchKeys from Topics where ID=%1").arg(topicA)), "Erste Seite|eins");
    EXPECT_EQ(Sqlite(file, QString("select Title from Topics where ID=%1").arg(topicB)), "");
    EXPECT_EQ(Sqlite(file, QString("select Title from Topics where ID=%1").arg(topicC)), topicTitleC);
    // The single arg call fills both %1 places. The attach statement is put in front afterwards,
    // so a percent sign in the path cannot be taken for a placeholder. If the translated row were
    // missing, the comparison would give NULL rather than 1.
    EXPECT_EQ(Sqlite(file, QString("select hex(RV) = (select hex(RVTranslation) from tr.TranslatedTopics where ID=%1) from Topics where ID=%1")
                               .arg(topicA)
                               .prepend("attach '" + trFile + "' as tr; ")),
              "1");
    EXPECT_EQ(Sqlite(file, QString("select Title || '|' || hex(RV) from Popups where ID=%1").arg(topicA)), "Hinweis|0102");
    EXPECT_EQ(Sqlite(file, "select Keyword from Keys order by ID"), "drucken\nprinting\nDruck mich");
    // Ordering by rowid keeps the order in which Prepare inserted the two rows.
    EXPECT_EQ(Sqlite(file, "select Keyword || '|' || Title from KeysTopics order by rowid"), "drucken|Erste Seite\nPrint|y");
    EXPECT_EQ(Sqlite(file, "select String from Strings where StringID='s1'"), "Hallo");
    EXPECT_EQ(Sqlite(file, "select TitleText || '|' || TitleSize from Website"), "Netz|14");
    EXPECT_EQ(Sqlite(file, "attach '" + trFile + "' as tr; select hex(RV) = (select hex(RVTranslated) from tr.TranslatedWebsite) from Website"), "1");
    // The two bars side by side show that KTitle is an empty string: a NULL there would have
    // blanked the whole line.
    EXPECT_EQ(Sqlite(file, "select TOCTitle || '|' || KTitle || '|' || PDFTitle from Documentation"), "Inhalt||PDF de");

    // The window holds the new project without a language, its tree the translated titles.
    EXPECT_EQ(QFileInfo(f.CurrentProjectFileName()).absoluteFilePath(), QFileInfo(file).absoluteFilePath());
    EXPECT_EQ(f.GetProjectProperty(63), "");
    EXPECT_EQ(f.GetProjectProperty(7), "Welcome - German");
    EXPECT_EQ(f.GetProjectProperty(8), "Hilfe zu Welcome");
    EXPECT_EQ(f.GetProjectProperty(65), "German");
    EXPECT_EQ(f.GetProjectProperty(67), "Tahoma");
    EXPECT_EQ(f.GetProjectProperty(68), "9");
    EXPECT_EQ(f.GetProjectProperty(11), rightToLeft == "1" ? "Y" : "N");
    EXPECT_EQ(f.GetProjectProperty(26), "(c) de");
    EXPECT_EQ(f.GetProjectProperty(50), "N");
    EXPECT_TRUE(f.fldTrLanguage.isEmpty());
    bool titleShown = false;
    // Walks the tree node by node until GetNext returns null, looking for topic A's translated
    // title in column 0.
    for (PVirtualNode n = f.vtC->GetFirst(); n; n = f.vtC->GetNext(n))
        if (f.vtC->Text(n, 0) == QLatin1String("Erste Seite"))
            titleShown = true;
    EXPECT_TRUE(titleShown);

    // Images: the old file kept, the copy under a new name.
    const QStringList images = QDir(QFileInfo(file).absolutePath() + "/Images").entryList(QDir::Files);
    // Every translation image arrives and the one already there stays. If the translation had only
    // bild.png, the folder would end up with two files, the old one and the renamed copy.
    EXPECT_EQ(images.size(), trImages + 1) << images.join(',').toStdString();
    EXPECT_EQ(images.filter("bild").size(), 2) << images.join(',').toStdString();
    QFile old(QFileInfo(file).absolutePath() + "/Images/bild.png");
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old image"));

    // The original file is as it was.
    EXPECT_EQ(Sqlite(original, ".dump"), before);
}

// The three refusals can share one window because each must leave the original project open, which
// the next one starts from.
TEST_F(TrNewProject, RefusalsLeaveEverythingAsItWas)
{
    TfrmMain &f = Window();
    const QString original = f.CurrentProjectFileName();
    // Cancel.
    AnswerDialog({}, mrCancel);
    f.mnuTrSaveTranslationtoaNewProjectClick();
    EXPECT_FALSE(QFile::exists(Target()));
    EXPECT_EQ(f.CurrentProjectFileName(), original);
    // The language must still be set, so a refused run may not have closed it on the way.
    EXPECT_EQ(QString(f.fldTrLanguage), "German");

    // The open project's own file.
    AnswerDialog([&](TfrmNewProject &d) {
        // completeBaseName cuts only the last suffix, so name and folder together lead back to the
        // open file even if its name contains further dots.
        d.fldProjectName->setText(QFileInfo(original).completeBaseName());
        d.fldProjectDir->setText(QFileInfo(original).absolutePath());
    });
    answers.ExpectBox("cannot be the open project itself", IDOK);
    f.mnuTrSaveTranslationtoaNewProjectClick();
    EXPECT_EQ(f.CurrentProjectFileName(), original);
    EXPECT_EQ(QString(f.fldTrLanguage), "German");

    // A folder that cannot be made.
    QFile blocker(Dir() + "/blocker");
    // A plain file stands where a parent folder would be needed, so creating "sub" below it fails
    // whatever the access rights are.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    AnswerDialog([&](TfrmNewProject &d) {
        d.fldProjectDir->setText(Dir() + "/blocker/sub");
    });
    answers.ExpectBox("This project folder could not be created. Please ensure the name is valid. Thank you", IDOK);
    f.mnuTrSaveTranslationtoaNewProjectClick();
    EXPECT_EQ(f.CurrentProjectFileName(), original);
}

TEST_F(TrNewProject, AFailureHalfWayOpensNothingAndLeavesNoFile)
{
    TfrmMain &f = Window();
    const QString original = f.CurrentProjectFileName();
    // The hook is handed a table name and throws at Keys; its message is the text expected in the
    // box. It stays set, so the second run below fails at the same point.
    f.TrNewProjectFailHook = [](const QString &table) {
        if (table == QLatin1String("Keys"))
            throw Exception(QStringLiteral("disk full"));
    };
    AnswerDialog({});
    answers.ExpectBox("disk full", IDOK);
    f.mnuTrSaveTranslationtoaNewProjectClick();
    EXPECT_FALSE(QFile::exists(Target()));
    // Checks for files of any name, so working files and copied images must be gone as well as the
    // project file.
    EXPECT_TRUE(QDir(QFileInfo(Target()).absolutePath()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(f.CurrentProjectFileName(), original);

    // An earlier file of that name stays as it was; the dialog asks before reusing it.
    QFile earlier(Target());
    // Opening for writing creates the file but not its folder, so this relies on the first run
    // having left the folder in place.
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    earlier.close();
    // The other answers just return a result; here the OK handler is called, because it is what
    // raises the question about the existing file. That question comes first, the failure second.
    AnswerDialog([](TfrmNewProject &d) { d.btnOKClick(); });
    answers.ExpectBox("", IDYES);
    answers.ExpectBox("disk full", IDOK);
    f.mnuTrSaveTranslationtoaNewProjectClick();
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    // Even after the user agreed to reuse the name, a failed run must not have touched the old
    // content.
    EXPECT_EQ(earlier.readAll(), QByteArray("earlier"));
}

} // namespace qv::test

namespace qv::test {

// Makes pictures for a person to look at and checks nothing itself. It is skipped unless the
// environment variable names a folder.
TEST_F(TrNewProject, Screenshot)
{
    const QByteArray shots = qgetenv("QV_SCREENSHOT_DIR");
    if (shots.isEmpty())
        GTEST_SKIP() << "QV_SCREENSHOT_DIR names the folder for the pictures";
    const QString dir = QString::fromLocal8Bit(shots);
    TfrmMain &f = Window();
    f.resize(1400, 900);
    AnswerDialog([&](TfrmNewProject &d) {
        d.show();
        // Layout and painting happen through events, so they are run before the picture is taken.
        QCoreApplication::processEvents();
        d.grab().save(dir + "/newproject_dialog.png");
        d.hide();
    });
    f.mnuTrSaveTranslationtoaNewProjectClick();
    // Handling one event can queue more, so several rounds let the newly opened project settle
    // before the window is captured.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    f.grab().save(dir + "/newproject_window.png");
}

} // namespace qv::test
