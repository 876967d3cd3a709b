// The compiled help file made with chmcmd and read back with chmlib, the header repair, the
// project clean-up chmcmd needs, copying and showing; and the wxWidgets book.
#include "RequireTool.h"
#include "HtmlListsFixture.h"
#include "SitemapReader.h"

#include "compiler/qv_HtmlHelpChm.h"
#include "dialogs/qv_HtmlHelpTag.h"
#include "platform/richtext/RVControl.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/formats/RVHtmlWriter.h"
#include "platform/chm/Chm.h"
#include "platform/system/Process.h"
#include "platform/zip/Zip.h"

#include <QCheckBox>
#include <QDirIterator>
#include <QRegularExpression>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QThread>

#include <gumbo.h>

using namespace qv;
using namespace qv::test;

namespace {

// A host that notes each menu command and reports it as done, so a test can see that a failed
// compile asked for the error log without a main window being there.
class MenuHost : public RecordingHost {
public:
    using RecordingHost::RecordingHost;
    QStringList commands;
    bool RunMenuCommand(const QString &command) override
    {
        commands << command;
        return true;
    }
};

// Only the page loop is replaced, by WritePages, which writes tiny pages. The lists, chmcmd, the
// repair, copying and showing run as in a real compile, and the tests look at the resulting file,
// the menu commands and the paths passed to the shell.
class ChmTest : public ListsTest {
protected:
    void SetUp() override
    {
        ListsTest::SetUp();
        QV_REQUIRE_TOOL(chmcmd, "chmcmd", "fp-utils");
        auto menuHost = std::make_unique<MenuHost>(*dmod);
        // The pointer is taken before the host is moved into compileHost, which owns it from then
        // on.
        menus = menuHost.get();
        // The dialog was built on a reference to the old host, so it has to go before that host is
        // replaced.
        dialog.reset();
        compileHost = std::move(menuHost);
        dialog = std::make_unique<TfrmCompile>(*dmod, *compileHost);
        // The new dialog has none of what the base fixture set on the old one, so generators and
        // fields are set again here.
        dialog->Generators = generators;
        // The tab in front decides which kind of help is made; the wxWidgets test turns to another
        // one.
        dialog->pcNav->setCurrentWidget(dialog->tsHtmlHelp);
        dialog->fldChmFileName->setText("MyHelp.chm");
        dialog->xbxCompileTr->setChecked(false);
        dialog->xbxDisplayCHMAfterCompile->setChecked(true);
        host.SetProjectProperty(32, QFileInfo(QStandardPaths::findExecutable("chmcmd")).absolutePath());
        // Records the path instead of starting a viewer, and answers that opening worked.
        SetShellOpenHook([this](const QString &path) {
            opened << path;
            return true;
        });
        HtmlCompileSeams().PageLoop = [this](THtmlHelpRun &run) { return WritePages(run); };
    }
    void TearDown() override
    {
        // The hook refers to this fixture, so it must be gone before the fixture is.
        SetShellOpenHook({});
        ListsTest::TearDown();
    }
    // The page loop's stand-in: a small page file for every page it lists.
    THtmlPhaseResult WritePages(THtmlHelpRun &run)
    {
        DataSet q(&dmod->db);
        q.SetCommandText("select Title, ContextString, HelpID, PageType from Topics order by ID");
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            // Headings and other kinds of topic have no file of their own.
            if (q.FieldByName(u"PageType").AsString() != "T")
                continue;
            const QString cs = q.FieldByName(u"ContextString").AsString();
            QFile f(run.OutputFolder + "/" + cs + run.Ext);
            // A page named in skipFile gets no file but is still listed below. That gives the
            // compiler a name it cannot open.
            if (!skipFile.contains(cs) && f.open(QIODevice::WriteOnly))
                f.write("<html><head><title>" + q.FieldByName(u"Title").AsString().toUtf8() + "</title></head><body>" + cs.toUtf8() +
                        "</body></html>");
            run.AddPageListLines(cs, q.FieldByName(u"HelpID").AsInteger());
        }
        QDir().mkpath(run.OutputFolder + "/Images");
        QFile img(run.OutputFolder + "/Images/Screen.png");
        // The three bytes are no picture; they merely have to be packed, and these tests do not
        // decode them.
        if (img.open(QIODevice::WriteOnly))
            img.write("png");
        // Nothing in the small pages mentions the image, so it is reported here for the project's
        // list of files.
        run.ImageReferences << "Images/Screen.png";
        return THtmlPhaseResult::Ok;
    }
    bool Run() { return CompileHtmlHelpDriver(*dialog, 0); }
    // Returns nothing because ASSERT_TRUE needs a void function. A failure ends this helper, not
    // the test that called it.
    void WriteOut(const QString &name, const QByteArray &bytes) const
    {
        QFile f(Out(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QString Chm() const { return Out("MyHelp.chm"); }

    MenuHost *menus = nullptr;
    QStringList opened, skipFile;
};

} // namespace

TEST_F(ChmTest, TinyProjectCompilesIsRepairedAndShown)
{
    ASSERT_TRUE(Run());
    // The first 0x38 bytes end with two GUIDs of 16 bytes each, at 0x18 and 0x28.
    const QByteArray head = Read(Chm()).left(0x38);
    ASSERT_EQ(head.left(4), "ITSF");
    // In the file format the second GUID begins with 11, the first with 10. chmcmd writes 10 in
    // both places, and readers can reject that, so the repair must have run.
    EXPECT_EQ(uchar(head[0x28]), 0x11) << "the directory GUID";
    ChmFile chm(Chm());
    const QStringList entries = chm.Entries();
    for (const char *name : {"/Installing.htm", "/First_steps.htm", "/MyHelp.hhc", "/MyHelp.hhk", "/Images/Screen.png"})
        EXPECT_TRUE(entries.contains(name)) << name << " in " << entries.join(' ').toStdString();
    const QString hhc = QString::fromLatin1(chm.Read("/MyHelp.hhc"));
    EXPECT_TRUE(hhc.contains("<param name=\"Local\" value=\"Installing.htm\">"));
    EXPECT_TRUE(QString::fromLatin1(chm.Read("/MyHelp.hhk")).contains("<param name=\"Local\" value=\"First_steps.htm\">"));
    // The numbers are the HelpID values that WritePages passed on with each page.
    EXPECT_TRUE(chm.FileForContextId(10).endsWith("Installing.htm")) << chm.FileForContextId(10).toStdString();
    EXPECT_TRUE(chm.FileForContextId(20).endsWith("First_steps.htm"));
    // Another reader unpacks it as well.
    if (const QString extract = QStandardPaths::findExecutable("extract_chmLib"); !extract.isEmpty()) {
        const QString to = Dir() + "/extracted";
        EXPECT_EQ(RunAndWaitExitCode(extract, {Chm(), to}, QString(), 60000), 0);
        for (const char *name : {"/Installing.htm", "/First_steps.htm", "/MyHelp.hhc", "/MyHelp.hhk"})
            EXPECT_TRUE(QFileInfo::exists(to + name)) << name;
    }
    // The intermediate files are trimmed, the log stays, the file is shown.
    for (const char *name : {"MyHelp.hhp", "MyHelp.hhc", "MyHelp.hhk"})
        EXPECT_FALSE(QFileInfo::exists(Out(name))) << name;
    // The log is kept after a good compile too, unlike the project file and the two lists.
    EXPECT_TRUE(QFileInfo(Out("MyHelp.err")).size() > 0);
    EXPECT_EQ(opened, QStringList{Chm()});
    EXPECT_TRUE(menus->commands.isEmpty());
}

TEST_F(ChmTest, MissingPageFileFailsWithTheErrorLogAndShowsNothing)
{
    // An older help file must not pass for this compile's result.
    QFile old(Chm());
    // A file from before stands where the result belongs. If it were still there after the
    // failure, it would look like a fresh one.
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("ITSF old");
    old.close();
    skipFile << "First_steps";
    AnswererScope answers;
    // The message is expected once for each run, so it is announced again before the second one.
    answers->ExpectBox("Sorry, the compile failed to complete successfully", IDOK);
    EXPECT_FALSE(Run());
    EXPECT_TRUE(opened.isEmpty());
    // After an interactive failure the log is opened through the menu command, and nothing goes to
    // the shell.
    EXPECT_EQ(menus->commands, QStringList{"mnuViewHtmlHelpErrorLogClick"});
    EXPECT_NE(Read(Chm()), "ITSF old");
    EXPECT_TRUE(QFileInfo::exists(Out("MyHelp.err")));

    // A command-line compile says so too and closes its dialog.
    dialog->CommandLineTarget = "htmlhelp";
    // Set to Accepted first, so that Rejected at the end can only come from the run.
    dialog->setResult(QDialog::Accepted);
    answers->ExpectBox("Sorry, the compile failed to complete successfully", IDOK);
    EXPECT_FALSE(Run());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(ChmTest, CopyingAndShowingByKindOfCompile)
{
    struct Case {
        const char *name;
        bool commandLine, translation, copyIntoOutput;
        bool copied, shown;
    } const cases[] = {
        {"interactive", false, false, false, true, true},
        {"unattended: copies but shows nothing", true, false, false, true, false},
        {"copy folder is the output folder", false, false, true, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // In the last case source and target are the same file. Copying it onto itself could
        // destroy it, so no copy may be made.
        const QString copyFolder = c.copyIntoOutput ? host.ini.DirHtmlHelp : Dir() + "/copy";
        // Removes the copy of the round before, else it would count as made by this one.
        QDir(Dir() + "/copy").removeRecursively();
        // The copy is asked for in the project's properties as well as in the dialog's controls.
        host.SetProjectProperty(36, copyFolder);
        host.SetProjectProperty(37, "Yes");
        dialog->btnCopyHtmlFilesTo->setText(copyFolder);
        dialog->xbxCopyHtmlFilesTo->setChecked(true);
        dialog->CommandLineTarget = c.commandLine ? "htmlhelp" : "";
        // Cleared for each round, since the hook keeps adding to the list.
        opened.clear();
        ASSERT_TRUE(Run());
        EXPECT_EQ(QFileInfo::exists(Dir() + "/copy/MyHelp.chm"), c.copied);
        EXPECT_EQ(!opened.isEmpty(), c.shown);
        // Opening the file throws when it is damaged, so this shows that the compile's own result
        // is still whole.
        EXPECT_NO_THROW(ChmFile{Chm()}) << "the help file was not copied onto itself";
    }
}

TEST_F(ChmTest, TranslationNeverCopies)
{
    dmod->db.Execute("INSERT INTO TranslatedProject (Project, TrLanguage) VALUES ('MyHelp', 'German')");
    const QString f = host.ini.CurrentProjectDataPath + "Translations/German/[MyHelp] German.mdb";
    QDir().mkpath(QFileInfo(f).absolutePath());
    ASSERT_TRUE(QFile::copy(TemplateFile("TrMaster.mdb"), f));
    // QFile::copy takes over the permissions of its source, and a read-only template would make
    // the inserts fail.
    QFile(f).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    {
        // The block closes this connection before the project's own datasets turn to the file.
        Connection c;
        c.Open(f);
        c.ExecuteScript("INSERT INTO TranslatedTopics (ID, TrLanguage, ContextString, TranslatedTitle, PageType) VALUES "
                        "(1, 'German', 'Cafe_basics', 'Grundlagen', 'H'), (2, 'German', 'Installing', 'Installieren', 'T'),"
                        "(3, 'German', 'First_steps', 'Erste Schritte', 'T');");
    }
    // The language was inserted past the dataset, which must know it before it can be loaded.
    dmod->dsTr.Requery();
    dmod->LoadTranslationLanguage("German");
    // A translation has folders of its own; the help file is looked for there and not in the
    // original's folder.
    host.ini.DirTrHtmlHelp = Dir() + "/tr/HTMLHelp";
    host.ini.DirTrSharedImages = Dir() + "/tr/Images";
    QDir().mkpath(host.ini.DirTrHtmlHelp);
    QDir().mkpath(host.ini.DirTrSharedImages);
    dialog->xbxCompileTr->setChecked(true);
    dialog->labLanguage->setText("German");
    host.SetProjectProperty(36, Dir() + "/copy");
    host.SetProjectProperty(37, "Yes");
    // Copying is switched on exactly as in the test before, so the missing copy is owed to the
    // translation alone.
    dialog->btnCopyHtmlFilesTo->setText(Dir() + "/copy");
    dialog->xbxCopyHtmlFilesTo->setChecked(true);
    ASSERT_TRUE(Run());
    const QString chm = host.ini.DirTrHtmlHelp + "/MyHelp.chm";
    EXPECT_FALSE(QFileInfo::exists(Dir() + "/copy/MyHelp.chm"));
    EXPECT_EQ(opened, QStringList{chm});
    EXPECT_TRUE(QString::fromLatin1(ChmFile(chm).Read("/MyHelp.hhc")).contains("Erste Schritte"));
}

TEST_F(ChmTest, ThousandPagesAreAllListedAfterTheRepair)
{
    QString rows;
    // %1 is the comma that every row but the first needs, %2 the number and %3 the HelpID: the
    // second row reads ",(2, 0, 2, 'Page 2', 'Page2', 102, 'T')".
    for (int i = 1; i <= 1000; ++i)
        rows += QString("%1(%2, 0, %2, 'Page %2', 'Page%2', %3, 'T')").arg(i > 1 ? "," : "").arg(i).arg(100 + i);
    Pages("INSERT INTO Topics (ID, ParentID, Sequence, Title, ContextString, HelpID, PageType) VALUES " + rows + ";");
    ASSERT_TRUE(Run());
    QStringList pages = ChmFile(Chm()).Entries().filter(QRegularExpression("^/Page\\d+\\.htm$"));
    EXPECT_EQ(pages.size(), 1000);
    {
        // The context map of a directory of many chunks: every HelpID opens its page.
        ChmFile chm(Chm());
        int resolved = 0;
        for (int i = 1; i <= 1000; ++i) {
            const QString name = chm.FileForContextId(quint32(100 + i));
            // Counts 1 when the number leads to exactly its own page and that page is in the file.
            // One sum at the end replaces a thousand separate checks.
            resolved += name == QString("Page%1.htm").arg(i) && chm.Contains(name);
        }
        EXPECT_EQ(resolved, 1000);
    }

    // chmcmd's own header: the reader skips the directory's first chunk until it is repaired.
    QByteArray bytes = Read(Chm());
    // At 0x48 the header gives the position of the directory, which begins with its own mark ITSP.
    // The check makes sure the bytes changed below are the right ones.
    const quint64 itsp = qFromLittleEndian<quint64>(bytes.constData() + 0x48);
    ASSERT_EQ(bytes.mid(qsizetype(itsp), 4), "ITSP");
    // At 0x20 in the directory's header stands the number of the first chunk that lists files.
    const qint32 first = qFromLittleEndian<qint32>(bytes.constData() + itsp + 0x20);
    // One too high, so a reader starts at the second listing chunk. Together with 10 at 0x28 this
    // gives back the header as it was before the repair.
    qToLittleEndian<qint32>(first + 1, bytes.data() + itsp + 0x20);
    bytes[0x28] = 0x10;
    const QString broken = Dir() + "/broken.chm";
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    // The names in the skipped chunk are still in the file but no longer listed, so fewer than
    // 1000 pages turn up.
    EXPECT_LT(ChmFile(broken).Entries().filter(QRegularExpression("^/Page\\d+\\.htm$")).size(), 1000);
    const ChmRepairResult r = RepairChmHeader(broken);
    EXPECT_TRUE(r.ok && r.changed && r.secondGuidFixed && r.firstListingChunkFixed);
    EXPECT_EQ(r.firstListingChunk, first);
    // Equal to the last byte, so the repair changed these two places and nothing else.
    EXPECT_EQ(Read(broken), Read(Chm()));
    EXPECT_EQ(ChmFile(broken).Entries().filter(QRegularExpression("^/Page\\d+\\.htm$")).size(), 1000);
}

// The help file an author ships tells nobody where the author's files lay: no byte sequence
// of the build folder's path (as given or as the system resolves it) is anywhere in the
// compiled file or in any file a reader extracts from it, system files included, and every
// HelpID still opens its page.
TEST_F(ChmTest, NoByteOfTheBuildFolderIsLeftInTheCompiledFile)
{
    QString rows;
    for (int i = 1; i <= 40; ++i)
        rows += QString("%1(%2, 0, %2, 'Page %2', 'Page%2', %3, 'T')").arg(i > 1 ? "," : "").arg(i).arg(100 + i);
    Pages("INSERT INTO Topics (ID, ParentID, Sequence, Title, ContextString, HelpID, PageType) VALUES " + rows + ";");
    ASSERT_TRUE(Run());
    // Cleaned, the path has no slash at its end and is found whether or not one follows it in the
    // file.
    const QString folder = QDir::cleanPath(Out(""));
    // The folder can be reached through a link, in which case the resolved path differs from the
    // given one; both must be absent. Dir() also catches paths to neighbouring folders.
    QList<QByteArray> paths{folder.toUtf8(), QFileInfo(folder).canonicalFilePath().toUtf8(), Dir().toUtf8()};
    auto leaks = [&paths](const QByteArray &bytes) {
        QStringList found;
        // An empty path is passed over because every byte array contains the empty one.
        // canonicalFilePath gives one when the folder does not exist.
        for (const QByteArray &p : paths)
            if (!p.isEmpty() && bytes.contains(p))
                found << QString::fromUtf8(p);
        return found;
    };
    EXPECT_EQ(leaks(Read(Chm())), QStringList()) << "in the compiled file";
    const QString extract = QStandardPaths::findExecutable("extract_chmLib");
    ASSERT_FALSE(extract.isEmpty()) << "extract_chmLib (libchm-bin) reads the file as its readers do";
    const QString to = Dir() + "/unpacked";
    ASSERT_EQ(RunAndWaitExitCode(extract, {Chm(), to}, QString(), 60000), 0);
    int systemFiles = 0;
    // Hidden files are included and folders below are entered, so nothing that was unpacked
    // escapes the search.
    QDirIterator it(to, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // The format's system files begin with # or $, and that is where a compiler notes names
        // and paths.
        systemFiles += it.fileName().startsWith('#') || it.fileName().startsWith('$');
        EXPECT_EQ(leaks(Read(file)), QStringList()) << QDir(to).relativeFilePath(file).toStdString();
    }
    // Without this the loop would also pass if the reader had unpacked no system files at all.
    EXPECT_GE(systemFiles, 3) << "#IVB, #STRINGS and #SYSTEM are among the extracted files";
    ChmFile chm(Chm());
    int opened = 0;
    for (int i = 1; i <= 40; ++i)
        opened += chm.FileForContextId(quint32(100 + i)) == QString("Page%1.htm").arg(i);
    EXPECT_EQ(opened, 40);
}

TEST_F(ChmTest, ContextMapRewriteIsDoneOnceAndLeavesDamagedFilesAlone)
{
    ASSERT_TRUE(Run());
    const QByteArray compiled = Read(Chm());
    // The compile has already rewritten the map, so a second call finds nothing to do. It still
    // counts the two numbers, 10 and 20.
    const ChmContextMapResult again = RelativeChmContextMap(Chm(), Out(""));
    EXPECT_TRUE(again.ok);
    EXPECT_FALSE(again.changed) << "the names already are the pages inside the file";
    EXPECT_EQ(again.numbers, 2);
    EXPECT_EQ(Read(Chm()), compiled);
    struct Case {
        const char *name;
        QByteArray bytes;
    } const cases[] = {
        {"no compiled help file", "plain text"},
        {"cut off inside the directory", compiled.left(0x200)},
        {"cut off inside the content", compiled.left(compiled.size() / 2)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WriteOut("damaged.chm", c.bytes);
        // The call may succeed or fail on such a file, but a failure must give a reason and the
        // bytes must stay as they were.
        const ChmContextMapResult r = RelativeChmContextMap(Out("damaged.chm"), Out(""));
        EXPECT_FALSE(r.changed);
        EXPECT_TRUE(r.ok || !r.error.isEmpty()) << "a failure says why";
        EXPECT_EQ(Read(Out("damaged.chm")), c.bytes);
    }
}

TEST_F(ChmTest, RepairLeavesWhatIsNoCompiledHelpFileAlone)
{
    const QString path = PathOf("x.chm");
    // A directory offset or chunk count that points far outside the file.
    QByteArray wild = "ITSF" + QByteArray(0x54, '\0');
    // Copied before wild gets its offset: the header is 4 + 0x54 = 0x58 bytes long, so this
    // directory begins right behind it.
    QByteArray wildChunks = wild + "ITSP" + QByteArray(0x50, '\0');
    // Close to the largest 64-bit number. Adding the 0x54 bytes of a directory header wraps round
    // to 0x33, which lies inside the 0x58 bytes, so a bounds check made on that sum would let it
    // pass.
    qToLittleEndian<quint64>(~quint64(0x20), wild.data() + 0x48);
    // Here the directory is where the header says, with a believable header length and chunk size.
    // Just the count of chunks is absurd: 0xFFFFFFFF chunks of 0x1000 bytes would be about 16 TB.
    qToLittleEndian<quint64>(0x58, wildChunks.data() + 0x48);
    qToLittleEndian<quint32>(0x54, wildChunks.data() + 0x58 + 8);
    qToLittleEndian<quint32>(0x1000, wildChunks.data() + 0x58 + 0x10);
    qToLittleEndian<quint32>(0xFFFFFFFF, wildChunks.data() + 0x58 + 0x2C);
    // Besides the two above: an empty file, the bare mark, and bytes without the mark. Each must
    // be refused by repair and reader alike and come through unchanged.
    for (const QByteArray &bytes : {QByteArray(), QByteArray("ITSF"), QByteArray(200, 'x'), wild, wildChunks}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        EXPECT_FALSE(RepairChmHeader(path).ok);
        EXPECT_EQ(Read(path), bytes);
        EXPECT_THROW(ChmFile{path}, ChmError);
    }
    EXPECT_THROW(ChmFile{PathOf("none.chm")}, ChmError);
}

TEST_F(ChmTest, ProjectFileIsMadeAcceptableToChmcmd)
{
    // Exists in the output folder, so its definition can be taken over into [MAP]. CSP.h is not
    // written and is named in the call instead.
    WriteOut("Extra.h", "#define FromHeader 77\n");
    const QString hhp = Out("P.hhp");
    WriteOut("P.hhp",
              "[OPTIONS]\r\nCompiled file=P.chm\r\n \r\n[FILES]\r\nA.htm\r\nB.htm\r\nSub\\C.htm\r\nFromHeader.htm\r\n \r\n[MAP]\r\n"
              "#define A 1\r\n#define B 2\r\n#define C 3\r\n#define Anchor 4\r\n#define Twice 5\r\n#define Nowhere 6\r\n"
              "#include Extra.h\r\n#include CSP.h\r\n \r\n[ALIAS]\r\nC=Sub\\C.htm\r\nAnchor=A.htm#top\r\nTwice=C.htm\r\nTwice2=Sub/C.htm\r\n"
              " \r\n[TEXT POPUPS]\r\n");
    const TChmcmdProject r = PrepareProjectForChmcmd(hhp, 1252, ".htm", "CSP.h");
    const QStringList l = QString::fromLatin1(Read(hhp)).split("\r\n");
    const int map = int(l.indexOf("[MAP]")), alias = int(l.indexOf("[ALIAS]"));
    // The definitions whose names end up with a page stay, and the line of Extra.h stands in place
    // of its #include.
    EXPECT_EQ(l.mid(map + 1, 4), QStringList({"#define A 1", "#define B 2", "#define C 3", "#define FromHeader 77"}));
    // C keeps its alias with the backslash turned into a slash. A, B and FromHeader had none and
    // get one each, because [FILES] holds a page of that name.
    EXPECT_EQ(l.mid(alias + 1, 4), QStringList({"C=Sub/C.htm", "A=A.htm", "B=B.htm", "FromHeader=FromHeader.htm"}));
    // The blank line follows at once, so the aliases for Anchor, Twice and Twice2 are gone.
    EXPECT_EQ(l[alias + 5], " ");
    for (const char *gone : {"Anchor", "Twice", "Nowhere", "CSP.h"})
        EXPECT_FALSE(r.LeftOut.filter(gone).isEmpty()) << gone;
    // Names the new aliases alone; C was merely rewritten and is not among them.
    EXPECT_EQ(r.Added, QStringList({"A=A.htm", "B=B.htm", "FromHeader=FromHeader.htm"}));
}

TEST_F(ChmTest, ChmcmdGetsFileNamesInUtf8AndTheViewerItsTextsInTheCodePage)
{
    // chmcmd opens what the project names by its bytes, and names on disk are UTF-8; what it
    // copies into the help as text is read there in the code page.
    const struct {
        const char *saved, *written; // nullptr: not in the saved file; written as saved
        bool utf8;
    } lines[] = {
        {"[OPTIONS]", nullptr, false},
        {"Compiled file=Größe.chm", nullptr, true},
        {"Contents file=Größe.hhc", nullptr, true},
        {"Index file=Größe.hhk", nullptr, true},
        {"Default topic=Über uns.htm", nullptr, false},
        {"TITLE=Hilfe für Größen", nullptr, false},
        {" ", nullptr, false},
        {"[WINDOWS]", nullptr, false},
        {"Main=\"Hilfe für Größen\",\"Größe.hhc\",\"Größe.hhk\",\"Über uns.htm\",,,,,,0x20,200,0x0,[0,0,600,400],0x0,0x0,,,0,,0", nullptr,
         false},
        {" ", nullptr, false},
        {"[FILES]", nullptr, false},
        {"Über uns.htm", nullptr, true},
        {"Images/Straße.png", nullptr, true},
        {" ", nullptr, false},
        {"[MAP]", nullptr, false},
        // A context string with a blank gets its context ID under a name chmcmd reads whole.
        {"#define Über uns 40", "#define Über_uns 40", true},
        {" ", nullptr, false},
        {"[ALIAS]", nullptr, false},
        {nullptr, "Über_uns=Über uns.htm", true},
        {" ", nullptr, false},
        {"[MERGE FILES]", nullptr, false},
        {"Andere Größe.chm", nullptr, false},
    };
    // The table gives both the file as saved, wholly in the code page, and the bytes expected
    // afterwards.
    QString saved;
    QByteArray expected;
    for (const auto &l : lines) {
        if (l.saved)
            saved += QString::fromUtf8(l.saved) + "\r\n";
        const char *written = l.written ? l.written : l.saved;
        // The result mixes two encodings, so it is put together line by line and compared as
        // bytes: ö is C3 B6 in a file name and F6 in a title.
        expected += (l.utf8 ? QByteArray(written) : WideToCodePage(QString::fromUtf8(written), 1252)) + "\r\n";
    }
    WriteOut("P.hhp", WideToCodePage(saved, 1252));
    // The picture is there (a missing one would be taken out).
    QDir().mkpath(Out("Images"));
    WriteOut("Images/Straße.png", "png");
    const TChmcmdProject r = PrepareProjectForChmcmd(Out("P.hhp"), 1252, ".htm", QString());
    // The alias uses the same name with an underscore as the #define, as the two have to match;
    // the file keeps its blank.
    EXPECT_EQ(r.Added, QStringList{"Über_uns=Über uns.htm"});
    EXPECT_TRUE(r.LeftOut.isEmpty()) << r.LeftOut.join('\n').toStdString();
    EXPECT_EQ(Read(Out("P.hhp")), expected);
}

TEST_F(ChmTest, WxBookHoldsItsFilesAndASecondCompileReplacesIt)
{
    const QString marker = Dir() + "/viewer-args.txt";
    // The viewer is a small script that writes its arguments to a file. That shows both that it
    // was started and which book it was given.
    const QString viewer = WriteFile("viewer", ("#!/bin/sh\necho \"$@\" > '" + marker + "'\n").toUtf8());
    QFile(viewer).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    WriteIniString(host.ini.IniFile, "IDE", "wxWidgetsHelpViewer", viewer);
    // One file asked for by the author, stored as bytes in the form of project file lines. The
    // dataset is read again so that the compile sees it.
    dmod->db.Execute("UPDATE Project SET HhpFiles = :F", {{"F", QByteArray("extra.txt\r\n")}});
    dmod->ds.Requery();
    WriteOut("extra.txt", "x");
    dialog->pcNav->setCurrentWidget(dialog->tsWxWidgets);
    dialog->fldWxFileName->setText("MyHelp");
    dialog->xbxWxAddBrowseButtons->setChecked(true);
    ASSERT_TRUE(Run());
    const QString book = host.ini.CurrentProjectDataPath + "wxWidgets/MyHelp.htb";
    QStringList names;
    for (const ZipEntryInfo &e : ZipListArchive(book))
        names << e.name;
    // The author's file, pages, picture and lists, and the support files that come along because
    // browse buttons are switched on or pages use them.
    for (const char *name : {"extra.txt", "Installing.htm", "First_steps.htm", "Images/Screen.png", "MyHelp.hhp", "MyHelp.hhc", "MyHelp.hhk",
                             "Images/BrowseBlueLeft.png", "Images/BrowseBlueRight.png", "QVUtilities.js", "QVHtmlPopups.js"})
        EXPECT_TRUE(names.contains(name)) << name << " in " << names.join(' ').toStdString();
    // The book is a zip archive under another ending; no second file with the ending .zip may be
    // left beside it.
    EXPECT_FALSE(QFileInfo::exists(host.ini.CurrentProjectDataPath + "wxWidgets/MyHelp.zip"));
    // Another reader sees the same book.
    {
        // The macro declares the variable that holds the program's path; the block keeps it local.
        QV_REQUIRE_TOOL(unzip, "unzip", "unzip");
        const ProcessResult listed = RunAndWait(unzip, {"-l", book}, QString(), 60000);
        EXPECT_EQ(listed.exitCode, 0);
        for (const char *name : {"Installing.htm", "MyHelp.hhc", "MyHelp.hhk", "Images/Screen.png"})
            EXPECT_TRUE(listed.output.contains(name)) << name;
    }
    QElapsedTimer t;
    t.start();
    // The viewer runs on its own and the compile does not wait for it, so its file is awaited for
    // up to ten seconds in steps of 50 ms.
    while (!QFileInfo::exists(marker) && t.elapsed() < 10000)
        QThread::msleep(50);
    EXPECT_EQ(QString::fromUtf8(Read(marker).trimmed()), book);

    // A second compile with another page replaces the book.
    Exec("INSERT INTO Topics (ID, ParentID, Sequence, Title, ContextString, HelpID, PageType) VALUES (4, 0, 2, 'More', 'More', 30, 'T');");
    ASSERT_TRUE(Run());
    // The names are appended below, and those of the first book would otherwise still be in the
    // list.
    names.clear();
    for (const ZipEntryInfo &e : ZipListArchive(book))
        names << e.name;
    EXPECT_TRUE(names.contains("More.htm"));
}

TEST_F(ChmTest, ListFilesThatCannotBeSavedStopTheCompile)
{
    for (const char *name : {"MyHelp.hhc", "MyHelp.hhk"}) {
        SCOPED_TRACE(name);
        QDir(host.ini.DirHtmlHelp).removeRecursively();
        // Makes a folder with the name of the list file, so that it cannot be opened for writing.
        // The output folder itself, removed just before, comes back with it.
        QDir().mkpath(Out(name));
        AnswererScope answers;
        // The message has to name the path that could not be written.
        answers->ExpectBox(Out(name), IDOK);
        EXPECT_FALSE(Run());
        // The compile stops before chmcmd, so there is no help file to show.
        EXPECT_FALSE(QFileInfo::exists(Chm()));
        EXPECT_TRUE(opened.isEmpty());
    }
}

// A page holding one HTML Help control of each kind: the compile's export writes every tag
// line into the page, the help file keeps them verbatim, and each OBJECT parses with its PARAMs.
namespace {

// The name and value of every param line, read from the text itself.
QList<std::pair<QString, QString>> ParamsOfLines(const QStringList &lines)
{
    // Works on the raw text, apart from the HTML parser, so the two can be compared with each
    // other. A value ends at the next double quote.
    static const QRegularExpression re(QStringLiteral("<param name=\"([^\"]*)\" value=\"([^\"]*)\">"),
                                       QRegularExpression::CaseInsensitiveOption);
    QList<std::pair<QString, QString>> params;
    for (const QString &line : lines)
        for (auto it = re.globalMatch(line); it.hasNext();) {
            const auto m = it.next();
            params.append({m.captured(1), m.captured(2)});
        }
    return params;
}

// Gives the tag lines of each kind with just the fields it needs, in the order of AllKinds.
QList<QStringList> OneControlOfEachKind()
{
    const THHTagSettings s;
    QList<QStringList> tags;
    for (THHKind kind : THtmlHelpTag::AllKinds()) {
        // New for each kind, so no field of the one before gets into the next tag.
        THHTagFields f;
        switch (kind) {
        case THHKind::Tag:
            // This kind is the author's own text: the lines are taken as they are, and so make up
            // the whole OBJECT here.
            f.FreeLines = {QStringLiteral("<OBJECT id=free type=\"application/x-oleobject\" "
                                          "classid=\"clsid:adb880a6-d8ff-11cf-9377-00aa003b7a11\">"),
                           QStringLiteral("<param name=\"Command\" value=\"Close\">"), QStringLiteral("</OBJECT>")};
            break;
        case THHKind::ShortCut: f.Program = QStringLiteral("CALC.EXE"); break;
        case THHKind::RelatedTopics: f.Topics = {{QStringLiteral("First steps"), QStringLiteral("First_steps"), QString()}}; break;
        case THHKind::ALinkSearch: f.Names = {QStringLiteral("alpha")}; break;
        case THHKind::KLink: f.Names = {QStringLiteral("beta")}; break;
        case THHKind::Splash:
            f.SplashImage = QStringLiteral("logo.bmp");
            f.SplashSeconds = QStringLiteral("5");
            break;
        case THHKind::WinHelp:
            f.HlpFile = QStringLiteral("old.hlp");
            f.HelpID = QStringLiteral("7");
            break;
        case THHKind::Index:
            f.IndexFile = QStringLiteral("MyHelp.hhk");
            f.Width = QStringLiteral("50");
            f.Height = QStringLiteral("60");
            f.Percentages = true;
            break;
        case THHKind::TCard:
            f.WParam = QStringLiteral("1");
            f.LParam = QStringLiteral("2");
            break;
        case THHKind::ALinkName: f.ALinkName = QStringLiteral("gamma"); break;
        case THHKind::CloseWindow: break;
        }
        QStringList lines = THtmlHelpTag::Compose(kind, f, s);
        // Compose gives no lines for this kind, whose text comes from a function of its own.
        if (lines.isEmpty() && kind == THHKind::ALinkName)
            lines = THtmlHelpTag::ALinkNameLines(f.ALinkName);
        tags << lines;
    }
    return tags;
}

} // namespace

TEST_F(ChmTest, ControlTagsReachTheHelpFileVerbatimAndParse)
{
    const QList<QStringList> tags = OneControlOfEachKind();
    // One for each case of the switch above. A kind added later fails here until it is given its
    // fields there.
    ASSERT_EQ(tags.size(), 11);
    // The page's body as the compile's export writes the control objects.
    QString body;
    for (const QStringList &lines : tags) {
        RVControl panel(QStringLiteral("TzelButtonPanel"));
        // The type is the same for all panels. What differs is Lines, and those are what must
        // reach the page.
        panel.SetProperty(QStringLiteral("HHType"), QStringLiteral("ShortCut"));
        panel.SetProperty(QStringLiteral("Lines"), lines);
        QString out;
        RVDocument doc;
        dialog->RvScrollSaveComponentToFile(doc, 0, &panel, rvsfHTML, out);
        // The export marks line ends with a placeholder. They are put in here so that each tag
        // line stands on a line of its own, as the comparison below needs.
        body += out.replace(QStringLiteral("[$#VK_RETURN_HERE]"), QStringLiteral("\r\n"));
    }
    // WritePages runs first and the page is then written over; in the other order its short text
    // would replace the controls. The lambda holds its own copy of body.
    HtmlCompileSeams().PageLoop = [this, body](THtmlHelpRun &run) {
        const THtmlPhaseResult r = WritePages(run);
        QFile f(run.OutputFolder + "/Installing" + run.Ext);
        if (f.open(QIODevice::WriteOnly))
            f.write("<html><head><title>Installing</title></head><body>\r\n" + body.toUtf8() + "</body></html>");
        return r;
    };
    ASSERT_TRUE(Run());
    QV_REQUIRE_TOOL(extract, "extract_chmLib", "libchm-bin");
    const QString to = Dir() + "/extracted";
    ASSERT_EQ(RunAndWaitExitCode(extract, {Chm(), to}, QString(), 60000), 0);
    QFile page(to + "/Installing.htm");
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QByteArray html = page.readAll();
    // CR LF is tried before the single characters, else each line end would count twice and add
    // empty lines.
    const QStringList pageLines = QString::fromUtf8(html).split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (const QStringList &lines : tags)
        for (const QString &line : lines)
            EXPECT_TRUE(pageLines.contains(line)) << line.toStdString();

    const QList<ParsedObject> objects = SitemapObjects(html);
    // The objects are compared by position below, so none may be lost and none added.
    ASSERT_EQ(objects.size(), tags.size());
    for (int i = 0; i < tags.size(); ++i) {
        SCOPED_TRACE(tags[i].join(QLatin1Char('\n')).toStdString());
        // Two empty lists would be equal, so a tag whose parameters neither side found is caught
        // here.
        EXPECT_FALSE(objects[i].Params.isEmpty());
        EXPECT_EQ(objects[i].Params, ParamsOfLines(tags[i]));
    }
}
