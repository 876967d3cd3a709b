// The commands beside a translated page on the German Welcome project: Copy Original,
// copy and paste in the original, the output exclusions and the "do not send" mark, the
// Display and error-log submenus, restore points, Edit the Original and the regional
// settings command started as argument lists, and Export to Translator.

#include "TranslationFixture.h"

#include "data/qv_PropertyNumbers.h"
#include "mainwindow/qv_OutputFiles.h"
#include "pages/qv_RestorePoints.h"
#include "platform/database/Connection.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/system/Process.h"
#include "translation/qv_TrExportPackage.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QElapsedTimer>

using namespace qv;
using namespace qv::test;

namespace {

// The SQL in the tests below spells this page out as ID=3, so a different page here means changing
// those texts as well.
constexpr int kCommandsPage = 3;

// Each test calls Open, which leaves page 3 loaded, then runs a command's handler or clicks its
// control. Message boxes and dialogs are answered from a queue filled beforehand, and programs are
// replaced by a script or a hook that records what it was given.
class TrPageCommands : public TranslationTest {
protected:
    TfrmMain &Open()
    {
        TfrmMain &f = GermanWelcome();
        f.pcMain->setCurrentWidget(f.tsTranslations);
        // Many tests change the page and then load another. With this flag set, leaving a changed
        // page raises no question that would need an answer.
        f.BO_SAVE_WITHOUT_ASKING = true;
        QCoreApplication::processEvents();
        Reopen(kCommandsPage);
        return f;
    }
    // Loads the page even if it is already the current one, which lets a test see rows it has just
    // changed. The assertions need a function returning void, and a failed one ends this helper,
    // not the test that called it.
    void Reopen(int id)
    {
        frm->pcTrContents->setCurrentWidget(frm->tsTrContents);
        frm->I_TR_CURRENT_TOPIC_ID = -1;
        PVirtualNode n = Entry(frm->vtTrT, id);
        ASSERT_TRUE(n);
        frm->vtTrT->MakeCurrent(n);
        // If the node already had the focus, MakeCurrent may bring no focus change. The handler is
        // then called directly, so the page is loaded either way.
        if (frm->I_TR_CURRENT_TOPIC_ID != id)
            frm->vtTrTFocusChanged(frm->vtTrT, n);
        ASSERT_EQ(frm->I_TR_CURRENT_TOPIC_ID, id);
    }
    // Reads the first column through the application's own translation connection, one line for
    // each row; no rows give an empty string. Boolean columns come back as "True" or "False".
    QString TrQuery(const QString &sql)
    {
        DataSet ds(&dm->dbTr);
        ds.SetCommandText(sql);
        ds.Open();
        QStringList values;
        for (; !ds.Eof(); ds.Next())
            values << ds.Fields(0).AsString();
        return values.join(QLatin1Char('\n'));
    }
    // Trimming keeps line breaks at the ends of a document from making two equal texts differ.
    static QString Text(RichViewEdit *ed) { return ed->GetPlainText().trimmed(); }
    static void Touch(const QString &file)
    {
        // Opening a file for writing does not create its folders, so they are made first. The
        // single byte has no meaning; the menus under test ask whether the file is there.
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    static QByteArray Rvf(const QString &text)
    {
        RichViewEdit ed;
        ed.LoadText(text, 0, 0);
        return ed.SaveRVF();
    }
    // A script that writes its arguments, one a line, to "<its folder>/args.txt".
    QString Stub()
    {
        // The space in "stub dir" is deliberate: a caller that splits the program path at blanks
        // would never start the script.
        const QString file = Dir() + QStringLiteral("/stub dir/stub.sh");
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The arguments go to args.tmp, which is then renamed to args.txt. StubArgs waits for the
        // second name, so it cannot read a file that is half written.
        f.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args.tmp\"\nmv \"$(dirname \"$0\")/args.tmp\" "
                "\"$(dirname \"$0\")/args.txt\"\n");
        f.close();
        // The script is started as a program, so its owner needs the right to execute it.
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return file;
    }
    QString StubArgs()
    {
        const QString file = Dir() + QStringLiteral("/stub dir/args.txt");
        // The script runs as a separate process, so its result may come late. The loop looks up to
        // 100 times, 50 ms apart, which allows about five seconds; after that the text "<not
        // started>" makes the comparison fail readably.
        for (int i = 0; i < 100 && !QFileInfo::exists(file); ++i)
            QTest::qWait(50);
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return QStringLiteral("<not started>");
        return QString::fromUtf8(f.readAll()).trimmed();
    }
};

TEST_F(TrPageCommands, CopyOriginalAsksAndCopiesTheRegionsOfThePage)
{
    TfrmMain &f = Open();
    const QString scroll = Text(f.rvTrScroll), nonscroll = Text(f.rvTrNonscroll);
    // The two texts must differ at the start, or the copy could not be told from doing nothing.
    ASSERT_NE(scroll, Text(f.rvTrOriginal));
    answers.ExpectBox(QStringLiteral("This will copy the Original text to the Translated text"), IDNO,
                      QStringLiteral("Please Confirm"));
    // The No is tried first, while the page still holds its own text, to show that both regions
    // stay as they were.
    f.btnCopyOriginalToTrClick();
    EXPECT_EQ(Text(f.rvTrScroll), scroll);
    EXPECT_EQ(Text(f.rvTrNonscroll), nonscroll);

    answers.ExpectBox(QStringLiteral("This will copy the Original text to the Translated text"), IDYES);
    f.btnCopyOriginalToTrClick();
    EXPECT_EQ(Text(f.rvTrScroll), Text(f.rvTrOriginal));
    EXPECT_EQ(Text(f.rvTrNonscroll), Text(f.rvTrOriginalNonscroll));
    EXPECT_TRUE(f.rvTrScroll->Modified());
    EXPECT_TRUE(f.BO_TR_RV_MODIFIED);

    // A popup: only the scrolling region.
    f.pcTrContents->setCurrentWidget(f.tsTrPopups);
    PVirtualNode popup = f.vtTrP->GetFirst();
    ASSERT_TRUE(popup);
    // The same steps as in Reopen, for the popup tree: the ID is reset, the node made current, and
    // the handler called directly if that did not load it.
    f.I_TR_CURRENT_POPUP_ID = -1;
    f.vtTrP->MakeCurrent(popup);
    if (f.I_TR_CURRENT_POPUP_ID < 0)
        f.vtTrPFocusChanged(f.vtTrP, popup);
    // The non-scrolling editor is not part of a popup, so whatever it holds now must still be
    // there after the copy.
    const QString before = Text(f.rvTrNonscroll);
    answers.ExpectBox(QStringLiteral("This will copy the Original text to the Translated text"), IDYES);
    f.btnCopyOriginalToTrClick();
    EXPECT_EQ(Text(f.rvTrScroll), Text(f.rvTrOriginal));
    EXPECT_EQ(Text(f.rvTrNonscroll), before);
}

TEST_F(TrPageCommands, TheOriginalCopiesItsSelectionAndTakesNoPasteWhileReadOnly)
{
    TfrmMain &f = Open();
    ASSERT_TRUE(f.rvTrOriginal->isReadOnly());
    f.rvTrOriginal->SelectAll();
    // With an empty clipboard to start from, any text found afterwards must come from the copy
    // command.
    QApplication::clipboard()->clear();
    f.popTrOrigCopyClick(f.rvTrOriginal);
    EXPECT_FALSE(QApplication::clipboard()->text().trimmed().isEmpty());
    const QString original = Text(f.rvTrOriginal);
    // The clipboard gets text that could be pasted, so an unchanged original shows that the
    // read-only state stopped it and not a lack of content.
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    f.popTrOrigPasteClick(f.rvTrOriginal);
    EXPECT_EQ(Text(f.rvTrOriginal), original);
}

TEST_F(TrPageCommands, AnExclusionClickWritesAtOnceAndMarksBothListsALoadWritesNothing)
{
    TfrmMain &f = Open();
    auto *box = qobject_cast<QCheckBox *>(f.Control(QStringLiteral("xbxTrHtmlHelp")));
    ASSERT_TRUE(box);
    ASSERT_FALSE(box->isChecked());
    // click() goes through the same signals as the user's mouse. The row is read straight
    // afterwards, with no save in between, because an exclusion is stored at once.
    box->click();
    EXPECT_EQ(TrQuery(QStringLiteral("select ExcludeHtmlHelp from TranslatedTopics where ID=3")), QStringLiteral("True"));
    // The loop skips a tree that has no record for the page. The assertion after it makes sure the
    // topic tree had one, so at least that record was really checked.
    for (VirtualTree *t : {f.vtTrT, f.vtTrC})
        if (TPageNodeData *rec = Rec(t, Entry(t, kCommandsPage))) {
            EXPECT_TRUE(rec->ExcludeHtmlHelp);
        }
    ASSERT_TRUE(Rec(f.vtTrT, Entry(f.vtTrT, kCommandsPage)));

    // Loading other pages fills the box from their rows and writes nothing.
    Reopen(2);
    EXPECT_FALSE(box->isChecked());
    // Loading page 2 has just switched the box from checked to unchecked. If that counted as a
    // click, a row would have been written; the count of 1 shows that page 3 is still the one
    // excluded.
    EXPECT_EQ(TrQuery(QStringLiteral("select count(*) from TranslatedTopics where ExcludeHtmlHelp")), QStringLiteral("1"));
    Reopen(kCommandsPage);
    EXPECT_TRUE(box->isChecked());
    box->click();
    EXPECT_EQ(TrQuery(QStringLiteral("select ExcludeHtmlHelp from TranslatedTopics where ID=3")), QStringLiteral("False"));
    EXPECT_FALSE(Rec(f.vtTrT, Entry(f.vtTrT, kCommandsPage))->ExcludeHtmlHelp);
}

TEST_F(TrPageCommands, TheDoNotSendMarkIsATranslationPagePropertyThePackageExportReads)
{
    TfrmMain &f = Open();
    auto *box = qobject_cast<QCheckBox *>(f.Control(QStringLiteral("xbxTrDoNotSend")));
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isEnabled());
    EXPECT_FALSE(box->isChecked());
    box->click();
    // The stored properties are decoded with TrPageKeptFromTranslator, the function from the
    // export's own header, so the test breaks if the box and the export stop agreeing on the mark.
    EXPECT_TRUE(TrPageKeptFromTranslator(TrQuery(QStringLiteral("select TranslationProperties from TranslatedTopics where ID=3"))));
    // Page 2 is the control: the mark must not spread to a page that was not clicked.
    EXPECT_FALSE(TrPageKeptFromTranslator(TrQuery(QStringLiteral("select TranslationProperties from TranslatedTopics where ID=2"))));
    Reopen(2);
    EXPECT_FALSE(box->isChecked());
    Reopen(kCommandsPage);
    EXPECT_TRUE(box->isChecked());
    box->click();
    EXPECT_FALSE(TrPageKeptFromTranslator(TrQuery(QStringLiteral("select TranslationProperties from TranslatedTopics where ID=3"))));
}

TEST_F(TrPageCommands, TheDisplayAndErrorLogMenusShowOnlyExistingOutputs)
{
    TfrmMain &f = Open();
    QStringList opened;
    // Records the file in place of opening it. The lambda holds a reference to the local list, so
    // the hook has to be removed before the test returns, as the last line does.
    SetShellOpenHook([&opened](const QString &file) {
        opened << file;
        return true;
    });
    const auto visible = [&f](const char *item) {
        QAction *a = f.Action(QLatin1String(item));
        return a && a->isVisible();
    };
    // The click handler is what decides which items are visible, so it is called again after each
    // change to the files on disk.
    f.mnuTrDisplayClick();
    for (const char *item : {"mnuTrDisplayCHM", "mnuTrDisplayHLP", "mnuTrDisplayWebHelp", "mnuTrDisplayPrintableDoc",
                             "mnuTrDisplayRTF", "mnuTrDisplayPDF"})
        EXPECT_FALSE(visible(item)) << item;
    answers.ExpectBox(QStringLiteral("Your compiled help file was not found. Please Compile it first. Thank you"), IDOK);
    // The command is called directly, past the hidden item: it checks for the file itself and
    // answers with a message, and the list stays empty.
    f.mnuTrDisplayOutputClick(TOutputFile::TrHtmlHelp);
    answers.ExpectBox(QStringLiteral("Your RTF Document was not found. Please Compile it first. Thank you"), IDOK);
    f.mnuTrDisplayOutputClick(TOutputFile::TrRtf);
    EXPECT_TRUE(opened.isEmpty());

    const auto prop = [&f](int n) { return f.GetProjectProperty(n); };
    // The expected path comes from the same function the menu uses, fed with the project's
    // properties, so the test does not repeat how the name is put together.
    const QString chm = OutputFilePath(TOutputFile::TrHtmlHelp, *kxIni, prop);
    ASSERT_FALSE(chm.isEmpty());
    EXPECT_TRUE(chm.startsWith(kxIni->DirTrHtmlHelp));
    Touch(chm);
    f.mnuTrDisplayClick();
    EXPECT_TRUE(visible("mnuTrDisplayCHM"));
    // One file is there now, so one item appears; the RTF item stays hidden because its own output
    // is still missing.
    EXPECT_FALSE(visible("mnuTrDisplayRTF"));
    f.mnuTrDisplayOutputClick(TOutputFile::TrHtmlHelp);
    EXPECT_EQ(opened, QStringList{chm});

    // The error logs alike.
    f.mnuTrViewErrorLogClick();
    EXPECT_FALSE(visible("mnuTrViewHtmlHelpErrorLog"));
    answers.ExpectBox(QStringLiteral("The error log was not found. Please Compile first and then it will be generated. Thank you"),
                      IDOK);
    f.mnuTrViewErrorLogItemClick(TOutputFile::TrHtmlHelpErrorLog);
    const QString err = OutputFilePath(TOutputFile::TrHtmlHelpErrorLog, *kxIni, prop);
    Touch(err);
    f.mnuTrViewErrorLogClick();
    EXPECT_TRUE(visible("mnuTrViewHtmlHelpErrorLog"));
    EXPECT_FALSE(visible("mnuTrViewWinHelpErrorLog"));

    // A file name leading outside the folder shows nothing.
    const QString name = f.GetProjectProperty(7);
    f.Props.SetProjectProperty(7, QStringLiteral("../../x"));
    // The file is really created at the place the name leads to, two folders up: from /a/b/c that
    // is /a/x.chm. The item is therefore hidden because of where the path leads and not because
    // nothing is there.
    Touch(QDir(kxIni->DirTrHtmlHelp).absoluteFilePath(QStringLiteral("../../x.chm")));
    f.mnuTrDisplayClick();
    EXPECT_FALSE(visible("mnuTrDisplayCHM"));
    f.mnuTrViewErrorLogClick();
    EXPECT_FALSE(visible("mnuTrViewHtmlHelpErrorLog"));
    f.Props.SetProjectProperty(7, name);
    SetShellOpenHook({});
}

TEST_F(TrPageCommands, RestoreOffersTheNewestPointsOfTheTranslatedPage)
{
    TfrmMain &f = Open();
    // Zero points kept means the feature is off, which has its own message. With 5 set but no
    // files yet, the second message is expected.
    f.Props.SetProjectProperty(pp::RestorePointsKept, QStringLiteral("0"));
    answers.ExpectBox(QStringLiteral("You do not have any Restore Points set. Please select \"Project | Project Settings\" and "
                                     "set the number of Restore Points to track."),
                      IDOK);
    f.mnuTrPopRestoretoanearlierPointClick();

    f.Props.SetProjectProperty(pp::RestorePointsKept, QStringLiteral("5"));
    answers.ExpectBox(QStringLiteral("There are no Restore Points for this Topic."), IDOK);
    f.mnuTrPopRestoretoanearlierPointClick();

    const QString folder = RestorePointFolder(kxIni->CurrentTrProjectDataPath, RestorePointKind::Topic, kCommandsPage);
    EXPECT_TRUE(folder.startsWith(kxIni->CurrentTrProjectDataPath));
    const QDateTime base = QDateTime::currentDateTime().addDays(-1);
    for (int i = 1; i <= 10; ++i) {
        // Eight hexadecimal digits, padded with zeros: i = 10 gives 0000000A, so that point is the
        // pair TS0000000A.qvr and TN0000000A.qvr, one file for each region.
        const QString stamp = QStringLiteral("%1").arg(i, 8, 16, QLatin1Char('0')).toUpper();
        for (const QString &prefix : {QStringLiteral("TS"), QStringLiteral("TN")}) {
            QFile file(folder + QLatin1Char('/') + prefix + stamp + QStringLiteral(".qvr"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(Rvf(prefix + QStringLiteral(" Stand %1").arg(i)));
            // The times are set explicitly, one minute apart, so the order does not depend on how
            // fast the loop runs. Point 10 lies 600 seconds after the base and is the newest.
            file.setFileTime(base.addSecs(60 * i), QFileDevice::FileModificationTime);
        }
    }
    // Ten points are on disk but the setting is 5, so five are listed. The test accepts without
    // choosing a row, and the newest point is what comes back. The lambda returns a value, so it
    // uses EXPECT and an if where ASSERT would not compile.
    answers.ExpectDialog(QStringLiteral("qv::TfrmRestorePoint"), [](QDialog &d) {
        auto *list = d.findChild<QListWidget *>(QStringLiteral("listRP"));
        EXPECT_TRUE(list);
        if (list) {
            EXPECT_EQ(list->count(), 5);
        }
        return int(mrOk);
    });
    // Cleared first so that the flag found afterwards was set by the restore, which leaves the
    // page due for saving.
    f.rvTrScroll->SetModified(false);
    f.mnuTrPopRestoretoanearlierPointClick();
    EXPECT_EQ(Text(f.rvTrScroll), QStringLiteral("TS Stand 10"));
    EXPECT_EQ(Text(f.rvTrNonscroll), QStringLiteral("TN Stand 10"));
    EXPECT_TRUE(f.rvTrScroll->Modified());
    EXPECT_TRUE(f.BO_TR_RV_MODIFIED);
}

TEST_F(TrPageCommands, EditTheOriginalStartsTheProgramWithAnArgumentList)
{
    TfrmMain &f = Open();
    // The folder name holds an apostrophe, double quotes and a space. Passed as one command line
    // it would fall apart; as a list of arguments it has to arrive unchanged.
    const QString other = Dir() + QStringLiteral("/Other's \"project\"/");
    Execute(dm->db, QStringLiteral("INSERT INTO ProjectRegister (ID, FolderPath, FolderPath2) VALUES (78, :P, 'Other.mdb')"),
            {{QStringLiteral("P"), other}});
    dm->dsRegister.Requery();
    Execute(dm->dbTr, QStringLiteral("UPDATE TranslatedTopics SET ReferencedProject = 78, ReferencedID = 12 WHERE ID = 3"), {});
    dm->dsTrT.Requery();
    Reopen(kCommandsPage);
    // A language of two words shows the second rule of the argument: the space becomes an
    // underscore, giving Brazilian_Portuguese.
    f.fldTrLanguage = QStringLiteral("Brazilian Portuguese");
    f.EditOriginalProgram = Stub();
    // The second instance records its own project while the window waits for it.
    QElapsedTimer waited;
    waited.start();
    // The timer is set before the click because the click does not return until its wait is over.
    // It fires during that wait and plays the part of the other instance.
    QTimer::singleShot(50, [] {
        WriteIniString(kxIni->IniFile, QStringLiteral("IDE"), QStringLiteral("LastProject"), QStringLiteral("/elsewhere.mdb"));
    });
    f.btnEditOriginalClick();
    EXPECT_LT(waited.elapsed(), 5000) << "the wait ends when the other instance has written its project";
    // The script prints two lines: the project file, built from the register's folder and
    // FolderPath2, and the option with the referenced ID 12, not the page's own ID 3.
    EXPECT_EQ(StubArgs(), other + QStringLiteral("Other.mdb\n-opentrtopic=12:Brazilian_Portuguese"));
    // The other instance wrote its own path here, so this window must put its own project back
    // once the wait ends.
    EXPECT_EQ(Ini("IDE", "LastProject"), project);
    f.fldTrLanguage = QStringLiteral("German");
}

TEST_F(TrPageCommands, RefreshCopiesTheSourceTranslationOfAReferencedTopic)
{
    TfrmMain &f = Open();
    // The registered project's German translation: a copy of this one, its topic 2 green.
    const QString other = Dir() + QStringLiteral("/Other");
    const QString file = other + QStringLiteral("/Translations/German/[Other] German.mdb");
    QDir().mkpath(QFileInfo(file).absolutePath());
    // Copying the open translation gives the other project the same topics, so only the columns
    // changed below can differ. Its folder and file name follow the registered project's name and
    // the language.
    ASSERT_TRUE(QFile::copy(dm->dbTr.FileName(), file));
    {
        // The block closes this extra connection before the refresh opens the same file.
        Connection c;
        c.Open(file);
        Execute(c, QStringLiteral("UPDATE TranslatedTopics SET StatusIndex = 2, TranslatedTitle = 'Quelle', "
                                  "TranslatedSearchKeys = 'quellwort' WHERE ID = 2"),
                {});
        c.Close();
    }
    Execute(dm->db, QStringLiteral("INSERT INTO ProjectRegister (ID, ReferencedProject, FolderPath, FolderPath2) "
                                   "VALUES (79, 'Other', :P, 'Other.mdb')"),
            {{QStringLiteral("P"), other + QLatin1Char('/')}});
    dm->dsRegister.Requery();
    const QString sourceText = TrQuery(QStringLiteral("select TranslatedTitle from TranslatedTopics where ID=2"));
    // The page with the same ID here must not already be called "Quelle", or a refresh that read
    // the wrong file would go unnoticed.
    ASSERT_NE(sourceText, QStringLiteral("Quelle"));

    // A missing source row: nothing changes, the page is loaded again.
    Execute(dm->dbTr, QStringLiteral("UPDATE TranslatedTopics SET ReferencedProject = 79, ReferencedID = 999 WHERE ID = 3"), {});
    dm->dsTrT.Requery();
    Reopen(kCommandsPage);
    const QString title = TrQuery(QStringLiteral("select TranslatedTitle from TranslatedTopics where ID=3"));
    f.btnRefreshClick();
    EXPECT_EQ(TrQuery(QStringLiteral("select TranslatedTitle from TranslatedTopics where ID=3")), title);
    EXPECT_EQ(f.I_TR_CURRENT_TOPIC_ID, kCommandsPage);

    Execute(dm->dbTr, QStringLiteral("UPDATE TranslatedTopics SET ReferencedID = 2 WHERE ID = 3"), {});
    dm->dsTrT.Requery();
    Reopen(kCommandsPage);
    // This is read from page 2 of the project's own file. The copy kept the same bytes there, so
    // it can stand for the source's text.
    const QString scroll2 = TrQuery(QStringLiteral("select hex(RVTranslation) from TranslatedTopics where ID=2"));
    f.btnRefreshClick();
    EXPECT_EQ(TrQuery(QStringLiteral("select TranslatedTitle from TranslatedTopics where ID=3")), QStringLiteral("Quelle"));
    EXPECT_EQ(TrQuery(QStringLiteral("select TranslatedSearchKeys from TranslatedTopics where ID=3")), QStringLiteral("quellwort"));
    // The source is green, status 2, and the referencing page stores 11, which is 9 + 2: a
    // referenced page keeps its status in the range from 9 up.
    EXPECT_EQ(TrQuery(QStringLiteral("select StatusIndex from TranslatedTopics where ID=3")), QStringLiteral("11"));
    EXPECT_EQ(TrQuery(QStringLiteral("select hex(RVTranslation) from TranslatedTopics where ID=3")), scroll2);
    EXPECT_EQ(f.I_TR_CURRENT_TOPIC_ID, kCommandsPage);
    EXPECT_EQ(f.fldTrTitle, QStringLiteral("Quelle"));
    EXPECT_TRUE(f.rvTrScroll->isReadOnly());
}

TEST_F(TrPageCommands, TheRegionalSettingsItemStartsTheConfiguredCommandOnly)
{
    TfrmMain &f = Open();
    // With no command configured nothing is started, and the message names the setting that is
    // missing.
    answers.ExpectBox(QStringLiteral("RegionalSettingsCommand"), IDOK);
    f.mnuTrWindowsRegionalandLanguageOptionsClick();
    const QString stub = Stub();
    // The stored value is one line with quotes. It has to split into the program, whose path
    // contains a space, and the two arguments "a b" and c.
    SetIni("IDE", "RegionalSettingsCommand", QLatin1Char('"') + stub + QStringLiteral("\" \"a b\" c"));
    f.mnuTrWindowsRegionalandLanguageOptionsClick();
    EXPECT_EQ(StubArgs(), QStringLiteral("a b\nc"));
}

TEST_F(TrPageCommands, ExportHandsTheLanguageAndRevisionsAndNeedsALanguage)
{
    TfrmMain &f = Open();
    answers.ExpectDialog(QStringLiteral("TfrmTrExport"), [](QDialog &d) {
        // The dialog's fields are read by property name while it is open, and it is then rejected
        // so that no package is written.
        EXPECT_EQ(d.property("fldLanguage").toString(), QStringLiteral("German"));
        EXPECT_TRUE(d.property("fldRevision").toStringList().contains(QStringLiteral("1.0")));
        return int(QDialog::Rejected);
    });
    f.mnuTrExportClick();
    // Without a language nothing opens.
    f.fldTrLanguage = QString();
    // No dialog is queued for this call, so opening one would be unexpected.
    f.mnuTrExportClick();
    f.fldTrLanguage = QStringLiteral("German");
}

// Under Xvfb: the Properties tab of a translated topic with its boxes, and the Display
// submenu with its item once the translation's HTML Help file is there. The pictures land in
// QV_SCREENSHOT_DIR (or the test's folder).
TEST_F(TrPageCommands, ScreenshotsOfThePropertiesTabAndTheDisplaySubmenu)
{
    const QString dir = qEnvironmentVariable("QV_SCREENSHOT_DIR", Dir());
    QDir().mkpath(dir);
    TfrmMain &f = Open();
    f.resize(1400, 900);
    auto *props = qobject_cast<QWidget *>(f.Control(QStringLiteral("tsTrPropProperties")));
    ASSERT_TRUE(props);
    f.pcTrEdit->setCurrentWidget(props);
    // One box is ticked so that the picture shows both states. The click also stores that
    // exclusion in the page's row.
    qobject_cast<QCheckBox *>(f.Control(QStringLiteral("xbxTrRtf")))->click();
    // Several short rounds of events let the layout settle and the widgets paint before the
    // picture is taken.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(f.grab().save(dir + QStringLiteral("/tr-properties-tab.png")));

    // The output file has to be there before the menu opens, because visibility is decided at that
    // moment.
    Touch(OutputFilePath(TOutputFile::TrHtmlHelp, *kxIni, [&f](int n) { return f.GetProjectProperty(n); }));
    auto *display = qobject_cast<QMenu *>(f.Control(QStringLiteral("mnuTrDisplay")));
    ASSERT_TRUE(display);
    // popup() returns at once, unlike exec(), so the test can go on to look at the open menu. The
    // handler is not called here, so the item's visibility comes from opening the menu.
    display->popup(f.mapToGlobal(QPoint(200, 100)));
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(f.Action(QStringLiteral("mnuTrDisplayCHM"))->isVisible());
    EXPECT_TRUE(display->grab().save(dir + QStringLiteral("/tr-display-submenu.png")));
    display->hide();
}

} // namespace
