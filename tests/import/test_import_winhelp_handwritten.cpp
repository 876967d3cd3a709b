// The WinHelp import from its menu command in the shown window, on sources as an author
// writes them by hand in a word processor: no contents file, topics in the word processor's
// footnote form, a browse sequence, a non-scrolling region, a topic without a context string.
// Each page is saved once, and the author's later edits are saved without a warning.

#include "ProjectFixture.h"
#include "import/qv_ImportWinHelp.h"
#include "mainwindow/import/qv_MainImport.h"
#include "pages/qv_PageNodeData.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/system/Log.h"
#include "platform/system/Paths.h"
#include "platform/tree/VirtualTree.h"

#include <QAction>
#include <QLineEdit>

#include <functional>
#include <QPushButton>

using namespace qv;

namespace {

// The word processor's form: a style sheet, footnote marks in a character style of their
// own, each footnote a paragraph of the footnote style.
const char *const kHandwrittenHeader =
    "{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0\\deflang1033{\\fonttbl{\\f0\\froman\\fcharset0\\fprq2 Times New Roman;}"
    "{\\f1\\fswiss\\fcharset0\\fprq2 Arial;}}{\\colortbl;\\red0\\green0\\blue0;\\red0\\green128\\blue0;}"
    "{\\stylesheet{\\ql \\li0\\ri0\\widctlpar\\f0\\fs24 \\snext0 Normal;}{\\s1\\keepn\\f1\\fs32\\b \\sbasedon0 \\snext0 heading 1;}"
    "{\\*\\cs10 \\additive Default Paragraph Font;}{\\s15\\f0\\fs20 \\sbasedon0 \\snext15 footnote text;}"
    "{\\*\\cs16 \\additive \\super \\sbasedon10 footnote reference;}}\r\n"
    "\\widowctrl\\ftnbj\\aenddoc\\sectd\\linex0\\endnhere\r\n";

// Builds one footnote as the help sources carry it: the mark in character style 16, then a
// footnote group that repeats the mark before the text. Foot("#", "IDH_INTRO") gives {\cs16\super
// #{\footnote \pard\plain \s15\ql \f0\fs20 {\cs16\super #} IDH_INTRO}}. The text goes in as it
// stands, so a caller may pass RTF escapes in it, and its braces must balance.
QByteArray Foot(const char *mark, const char *text)
{
    // The first piece has to be a QByteArray: adding two plain char pointers would not compile.
    return QByteArray("{\\cs16\\super ") + mark + "{\\footnote \\pard\\plain \\s15\\ql \\f0\\fs20 {\\cs16\\super " + mark + "} " +
           text + "}}";
}

// Shares what the tests need before the menu command can run: a folder of templates, sources on
// disk, and scripted answers for the wizard and its closing box. The helpers that assert return
// void, as the ASSERT macros demand, and a failure there ends only the helper; a caller that must
// stop as well wraps the call in ASSERT_NO_FATAL_FAILURE.
class WinHelpHandWrittenTest : public qv::test::ProjectTest {
protected:
    // Static, so that the rewrite lambda of the damaged sources test can call it without an
    // object. The file is opened without text translation, so the \r\n in the sources reaches the
    // disk unchanged, and an existing file is replaced.
    static void Write(const QString &file, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The shipped master database in a templates folder of the test's own.
    void UseTemplatesCopy(TfrmMain &f)
    {
        const QString templates = Dir() + QStringLiteral("/templates");
        QDir().mkpath(templates);
        // QFile::copy does not overwrite and returns false if the target exists, so this can run
        // only once for a given Dir().
        ASSERT_TRUE(QFile::copy(ProgramFolder() + QStringLiteral("/Templates/MasterDatabase.mdb"),
                                templates + QStringLiteral("/MasterDatabase.mdb")));
        f.Settings.SetDirTemplates(templates);
    }
    // The import wizard answered as an author does: the .hpj, then a new project in folder;
    // then the closing box (inside the test's AnswererScope).
    static void AnswerImportInto(const QString &hpj, const QString &folder)
    {
        qv::test::ScriptedAnswerer &answers = qv::test::ScriptedAnswerer::Global();
        // The lambda keeps its own copies of both paths, because it runs when the wizard opens,
        // after this function has returned.
        answers.ExpectDialog(QStringLiteral("TfrmImportWinHelp"), [hpj, folder](QDialog &d) {
            auto &w = static_cast<TfrmImportWinHelp &>(d);
            w.ChooseHpj(hpj);
            w.btnNextClick();
            // The folder is filled in between the two Next clicks: the first leaves the page with
            // the .hpj, the second goes on with the folder typed here.
            w.NewProject->fldProjectDir->setText(folder);
            w.btnNextClick();
            return w.result();
        });
        answers.ExpectBox(QStringLiteral("Thank you for your patience"), IDOK);
    }
    // Writes a project file and one RTF file of seven topics and returns the path of the .hpj.
    // Each topic differs in one way an importer can stumble over, and the context strings and
    // window name used in the footnotes match those in the .hpj.
    QString WriteSources(const QString &folder)
    {
        // manual.rtf is named relative to the project file, so both go into the same folder.
        // [FILES] stands after [OPTIONS] and before the other sections; the damaged sources test
        // cuts the file at that heading. Only IDH_INTRO and IDH_SETUP have map numbers.
        Write(folder + QStringLiteral("/Manual.hpj"),
              "; Written by hand\r\n[OPTIONS]\r\nTITLE=Hand Manual\r\nCOMPRESS=12 Hall Zeck\r\nERRORLOG=manual.err\r\n"
              "LCID=0x409 0x0 0x0\r\nREPORT=Yes\r\n\r\n[FILES]\r\nmanual.rtf\r\n\r\n[MAP]\r\n#define IDH_INTRO 100\r\n"
              "#define IDH_SETUP 200\r\n\r\n[WINDOWS]\r\nmain=\"Hand Manual\",,27904,(r14876671),(r12632256),f3\r\n\r\n"
              "[CONFIG]\r\nBrowseButtons()\r\n");
        // The header opens the outermost RTF group and leaves it open; the brace after the last
        // topic closes it.
        QByteArray rtf = kHandwrittenHeader;
        // In WinHelp sources # gives the context string, $ the title, K the keywords parted by
        // semicolons and + the browse sequence. The \keepn heading forms the non-scrolling region,
        // \page ends the topic, and a jump is double underlined text followed by its target in
        // hidden text.
        rtf += "\\pard\\plain \\s1\\keepn\\f1\\fs32\\b " + Foot("#", "IDH_INTRO") + Foot("$", "Introduction") +
               Foot("K", "introduction;start") + Foot("+", "manual:010") + " Introduction\\par \\pard\\plain \\f0\\fs24 "
               "Welcome to the manual. See {\\uldb Setting up}{\\v IDH_SETUP}.\\par \\page\r\n";
        // The > footnote names the window "main", which the [WINDOWS] section defines.
        rtf += "\\pard\\plain \\s1\\keepn\\f1\\fs32\\b " + Foot("#", "IDH_SETUP") + Foot("$", "Setting up") +
               Foot("K", "setup;installing") + Foot("+", "manual:020") + Foot(">", "main") +
               " Setting up\\par \\pard\\plain \\f0\\fs24 Run the installer.\\par {\\b Note:} keep the key.\\par \\page\r\n";
        // No \keepn paragraph here, so this topic has no non-scrolling region. The ! footnote
        // holds a macro, and the jump leads back to the first topic.
        rtf += "\\pard\\plain \\f0\\fs24 " + Foot("#", "IDH_USING") + Foot("$", "Using the program") + Foot("K", "using") +
               Foot("+", "manual:030") + Foot("!", "CloseSecondarys()") +
               " Open a file and go on. Back to {\\uldb the introduction}{\\v IDH_INTRO}.\\par \\page\r\n";
        // Without a # footnote nothing can refer to this topic by name; the import has to find it
        // by its page break alone.
        rtf += "\\pard\\plain \\f0\\fs24 " + Foot("$", "Untitled note") + " A topic without a context string.\\par \\page\r\n";
        // The context string begins with a number and holds a space, and the topic has neither
        // keywords nor a browse sequence.
        rtf += "\\pard\\plain \\s1\\keepn\\f1\\fs32\\b " + Foot("#", "300 IDH_NUMBERED") + Foot("$", "Numbered") +
               " Numbered\\par \\pard\\plain \\f0\\fs24 A numbered topic.\\par \\page\r\n";
        // IDH_SETUP was already used by the second topic, so the import meets a duplicate context
        // string with a different title.
        rtf += "\\pard\\plain \\f0\\fs24 " + Foot("#", "IDH_SETUP") + Foot("$", "Setting up again") + Foot("K", "setup") +
               " The same context string twice.\\par \\page\r\n";
        // The last topic ends with the closing brace of the document instead of a \page.
        rtf += "\\pard\\plain \\f0\\fs24 " + Foot("#", "IDH_LAST") + Foot("$", "Last") + " The end.\\par }";
        Write(folder + QStringLiteral("/manual.rtf"), rtf);
        return folder + QStringLiteral("/Manual.hpj");
    }
};

TEST_F(WinHelpHandWrittenTest, FromTheMenuEachPageIsSavedOnceAndLaterEditsWithoutAWarning)
{
    TfrmMain &f = CreateShown();
    ASSERT_NO_FATAL_FAILURE(UseTemplatesCopy(f));
    const QString hpj = WriteSources(Dir() + QStringLiteral("/src"));
    const QString folder = Dir() + QStringLiteral("/made");
    qv::test::LogCapture log;
    qv::test::AnswererScope answers;
    AnswerImportInto(hpj, folder);
    QAction *command = f.findChild<QAction *>(QStringLiteral("mnuImportWinHelp"));
    ASSERT_TRUE(command);
    // The wizard and the closing box are answered from the script while the command runs, so the
    // expectations must be in place before this call.
    command->trigger();
    QCoreApplication::processEvents();
    // The new database takes its name from the project file: Manual.hpj becomes Manual.mdb in the
    // chosen folder.
    EXPECT_EQ(dm->CurrentProjectFile(), folder + QStringLiteral("/Manual.mdb"));
    EXPECT_EQ(log.Lines().filter(QStringLiteral("Another user has changed")).size(), 0) << log.Lines().join(u'\n').toStdString();
    for (const auto &box : answers->Seen())
        EXPECT_FALSE(box.text.contains(QStringLiteral("could not be saved"))) << box.text.toStdString();
    const int pages = f.vtC->TotalCount();
    EXPECT_GE(pages, 3);
    // One such line per page: a page saved a second time during the import would push the count
    // above the number of pages.
    EXPECT_EQ(log.Lines().filter(QStringLiteral("Saving Nonscroll")).size(), pages);

    // The author goes on: each page, changed and left, is saved from what it was last read as.
    f.BO_SAVE_WITHOUT_ASKING = true;
    // Moving the focus is what leaves a page, so the marks set in one round lead to a save in the
    // next. They are set only after the new page has been focused and events have run, or they
    // would belong to the page before.
    for (PVirtualNode node = f.vtC->GetFirst(); node; node = f.vtC->GetNext(node)) {
        f.vtC->ClearSelection();
        f.vtC->SetSelected(node, true);
        ASSERT_TRUE(f.vtC->SetFocusedNode(node));
        QCoreApplication::processEvents();
        f.rvScroll->SetModified(true);
        f.BO_RV_MODIFIED = true;
    }
    // The last page of the loop is still marked and has not been left; going back to the first one
    // makes it save too.
    f.vtC->SetFocusedNode(f.vtC->GetFirst());
    QCoreApplication::processEvents();
    // The capture has run since before the import, so this covers the import and the later edits
    // together.
    EXPECT_EQ(log.Lines().filter(QStringLiteral("Another user has changed")).size(), 0);
    for (const auto &box : answers->Seen())
        EXPECT_FALSE(box.text.contains(QStringLiteral("could not be saved"))) << box.text.toStdString();
}

// The box that tells of the finished import stands over the imported project: the contents
// tree shows its pages (not those of the project open before), painted.
TEST_F(WinHelpHandWrittenTest, TheFinishedImportsBoxStandsOverTheImportedProject)
{
    TfrmMain &f = CreateShown();
    dm->db.Execute(QStringLiteral("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, ContextString) "
                                  "VALUES (1, 0, 1, 'T', 'Before', 'before')"));
    // The row was written straight to the database, so the tree must be reloaded to show it. Only
    // then does the missing "Before" at the end prove that the tree was replaced.
    f.LoadVContentsTree();
    ASSERT_NO_FATAL_FAILURE(UseTemplatesCopy(f));
    const QString hpj = WriteSources(Dir() + QStringLiteral("/src"));
    const QString folder = Dir() + QStringLiteral("/made");
    qv::test::AnswererScope answers;
    AnswerImportInto(hpj, folder);
    QStringList titles;
    bool painted = false;
    // The hook in force is kept so that the replacement can look at the window first and then pass
    // the box on to the scripted answer.
    const MessageBoxHook answer = CurrentMessageBoxHook();
    SetMessageBoxHook([&](const MessageBoxRequest &r) {
        for (PVirtualNode n = f.vtC->GetFirst(); n; n = f.vtC->GetNext(n))
            titles << f.vtC->GetNodeData<TPageNodeData>(n)->Title;
        // The tree counts as painted only if neither the form nor the tree has updates switched
        // off and the tree is not inside an update bracket.
        painted = f.updatesEnabled() && f.vtC->updatesEnabled() && !f.vtC->IsUpdating();
        return answer(r);
    });
    f.findChild<QAction *>(QStringLiteral("mnuImportWinHelp"))->trigger();
    // Put back as soon as the command returns, because the replacement refers to local variables
    // of this test.
    SetMessageBoxHook(answer);
    ASSERT_EQ(dm->CurrentProjectFile(), folder + QStringLiteral("/Manual.mdb"));
    EXPECT_TRUE(titles.contains(QStringLiteral("Introduction"))) << titles.join(u'|').toStdString();
    EXPECT_FALSE(titles.contains(QStringLiteral("Before"))) << titles.join(u'|').toStdString();
    EXPECT_TRUE(painted);
}

// Four topics, an accented title ("\\'e9"), no contents file: the import through the menu,
// answered Yes, saves every page without a warning that someone else changed it.
TEST_F(WinHelpHandWrittenTest, FourTopicsWithAnAccentedTitleAndNoContentsFileSaveWithoutAWarning)
{
    TfrmMain &f = CreateShown();
    const QString templates = Dir() + QStringLiteral("/templates");
    QDir().mkpath(templates);
    ASSERT_TRUE(QFile::copy(ProgramFolder() + QStringLiteral("/Templates/MasterDatabase.mdb"),
                            templates + QStringLiteral("/MasterDatabase.mdb")));
    f.Settings.SetDirTemplates(templates);
    const QString src = Dir() + QStringLiteral("/four");
    Write(src + QStringLiteral("/Four.hpj"), "[OPTIONS]\r\nTITLE=Four\r\n\r\n[FILES]\r\nfour.rtf\r\n");
    QByteArray rtf = kHandwrittenHeader;
    // The doubled backslash leaves \'e9 in the file, which is é in code page 1252, the one the
    // header declares.
    rtf += "\\pard\\plain \\f0\\fs24 " + Foot("#", "IDH_ONE") + Foot("$", "Caf\\'e9 one") + Foot("K", "one") + " First.\\par \\page\r\n";
    rtf += "\\pard\\plain \\f0\\fs24 " + Foot("#", "IDH_TWO") + Foot("$", "Two") + Foot("K", "two") + " Second.\\par \\page\r\n";
    rtf += "\\pard\\plain \\f0\\fs24 " + Foot("#", "IDH_THREE") + Foot("$", "Three") + Foot("K", "three") + " Third.\\par \\page\r\n";
    rtf += "\\pard\\plain \\f0\\fs24 " + Foot("#", "IDH_FOUR") + Foot("$", "Four") + Foot("K", "four") + " Fourth.\\par }";
    Write(src + QStringLiteral("/four.rtf"), rtf);
    qv::test::LogCapture log;
    qv::test::AnswererScope answers;
    answers->ExpectDialog(QStringLiteral("TfrmImportWinHelp"), [&](QDialog &d) {
        auto &w = static_cast<TfrmImportWinHelp &>(d);
        w.ChooseHpj(src + QStringLiteral("/Four.hpj"));
        // Here the button itself is clicked, unlike in AnswerImportInto; QAbstractButton::click
        // does nothing on a disabled button, so Next must be enabled at both steps.
        w.btnNext->click();
        w.NewProject->fldProjectDir->setText(Dir() + QStringLiteral("/made4"));
        w.btnNext->click();
        return w.result();
    });
    answers->ExpectBox(QStringLiteral("Thank you for your patience"), IDYES);
    f.findChild<QAction *>(QStringLiteral("mnuImportWinHelp"))->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(dm->CurrentProjectFile(), Dir() + QStringLiteral("/made4/Four.mdb"));
    EXPECT_EQ(log.Lines().filter(QStringLiteral("Another user has changed")).size(), 0) << log.Lines().join(u'\n').toStdString();
    for (const auto &box : answers->Seen())
        EXPECT_FALSE(box.text.contains(QStringLiteral("could not be saved"))) << box.text.toStdString();
    // Four clean topics with distinct context strings must give exactly four pages, where the
    // mixed sources of the first test only set a lower bound.
    EXPECT_EQ(f.vtC->TotalCount(), 4);
}

// Damaged sources are no success: a topic file cut in half or without its closing braces, a
// contents file of random bytes, a project file cut before its [FILES]; each import says what
// was damaged and what was imported.
TEST_F(WinHelpHandWrittenTest, DamagedSourcesAreToldWithWhatWasImported)
{
    TfrmMain &f = CreateShown();
    const QString templates = Dir() + QStringLiteral("/templates");
    QDir().mkpath(templates);
    ASSERT_TRUE(QFile::copy(ProgramFolder() + QStringLiteral("/Templates/MasterDatabase.mdb"),
                            templates + QStringLiteral("/MasterDatabase.mdb")));
    f.Settings.SetDirTemplates(templates);
    // The name marks the case in failure messages and in its folders, told is a part of the text
    // expected in the closing box, and spoil damages the sources after they have been written
    // whole.
    struct Case {
        const char *name, *told;
        std::function<void(const QString &folder)> spoil;
    };
    // Reads the whole file, changes the bytes and writes them back. The file is closed first
    // because Write opens the same path again and truncates it.
    auto rewrite = [](const QString &file, const std::function<QByteArray(QByteArray)> &change) {
        QFile in(file);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const QByteArray bytes = change(in.readAll());
        in.close();
        Write(file, bytes);
    };
    // The first case keeps the first half of the topic file. The second turns each }} into }, so
    // that every footnote leaves a group open and the file ends before its groups are closed.
    const std::vector<Case> cases = {
        {"cut", "is damaged: it ends before", [&](const QString &d) { rewrite(d + "/manual.rtf", [](QByteArray b) { return b.left(b.size() / 2); }); }},
        {"braces", "is damaged: it ends before", [&](const QString &d) { rewrite(d + "/manual.rtf", [](QByteArray b) { return b.replace("}}", "}"); }); }},
        {"cnt", "could not be read (it holds no contents lines)", [&](const QString &d) {
             QByteArray noise;
             // The noise is the same on each run: it starts 11, 84, 157, and since 73 is odd, the
             // 512 steps give each byte value exactly twice.
             for (int i = 0; i < 512; ++i)
                 noise.append(char((i * 73 + 11) % 256));
             Write(d + "/Manual.cnt", noise);
         }},
        {"hpj", "names no topic file", [&](const QString &d) {
             // What remains is the [OPTIONS] section; the sections after [FILES] go with it.
             rewrite(d + "/Manual.hpj", [](QByteArray b) { return b.left(b.indexOf("[FILES]")); });
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own source and target folder, so nothing left by one import can be met
        // by the next.
        const QString src = Dir() + QStringLiteral("/damaged-") + QLatin1String(c.name);
        const QString hpj = WriteSources(src);
        c.spoil(src);
        qv::test::AnswererScope answers;
        answers->ExpectDialog(QStringLiteral("TfrmImportWinHelp"), [&](QDialog &d) {
            auto &w = static_cast<TfrmImportWinHelp &>(d);
            w.ChooseHpj(hpj);
            w.btnNextClick();
            w.NewProject->fldProjectDir->setText(Dir() + QStringLiteral("/made-") + QLatin1String(c.name));
            w.btnNextClick();
            return w.result();
        });
        answers->ExpectBox(QLatin1String(c.told), IDOK, QStringLiteral("Warning"));
        f.findChild<QAction *>(QStringLiteral("mnuImportWinHelp"))->trigger();
        QCoreApplication::processEvents();
        answers->VerifyAllUsed();
        // Must stop here if no box was seen, since back() on an empty list is undefined.
        ASSERT_FALSE(answers->Seen().empty());
        const QString told = answers->Seen().back().text;
        EXPECT_TRUE(told.contains(QStringLiteral("pages and"))) << told.toStdString();
        EXPECT_FALSE(told.contains(QStringLiteral("successfully"))) << told.toStdString();
    }
}

} // namespace
