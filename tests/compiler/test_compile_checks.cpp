// The HTML Help pre-compile checks and the removal of the last compile's leftovers.
#include "CompileFixture.h"

#include "common/mz_IniFuncs.h"

using namespace qv;
using namespace qv::test;

namespace {

class ChecksTest : public CompileTest {
protected:
    void SetUp() override
    {
        CompileTest::SetUp();
        OpenProject();
        // A stand-in for the HTML Help compiler in the folder of P32.
        const QString folder = Dir() + "/compiler";
        QDir().mkpath(folder);
        QFile f(folder + "/chmcmd");
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nexit 0\n");
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        compilerFolder = folder;
        Reset();
    }
    // The state every case starts from.
    void Reset()
    {
        host.SetProjectProperty(32, compilerFolder);
        host.SetProjectProperty(7, "Manual");
        host.SetProjectProperty(8, "");
        host.SetProjectProperty(53, "");
        host.fldProject = host.fldFilename = host.fldHelpTitle = "Manual";
        host.ini.CurrentProjectDataPath = QFileInfo(projectFile).absolutePath() + "/";
        Exec("INSERT OR IGNORE INTO Topics (ID, Title, ContextString, PageType) VALUES (1, 'One', 'one', 'T');");
        dialog->pcNav->setCurrentWidget(dialog->tsHtmlHelp);
        dialog->fldChmFileName->setText("Manual.chm");
    }
    QString compilerFolder;
    QString Out(const QString &name) const { return host.ini.DirHtmlHelp + "/" + name; }
    void Touch(const QString &path) { QDir().mkpath(QFileInfo(path).absolutePath()); QFile f(path); EXPECT_TRUE(f.open(QIODevice::WriteOnly)); }
};

} // namespace

TEST_F(ChecksTest, EmptyNameFieldsTakeTheFirstWindowsTitle)
{
    Exec("INSERT INTO Windows (Name, Title) VALUES ('main', 'Main');");
    host.fldProject.clear();
    host.fldFilename.clear();
    host.fldHelpTitle.clear();
    host.SetProjectProperty(8, "");
    EXPECT_TRUE(dialog->CompileHtmlHelpCheckBasics());
    EXPECT_EQ(host.fldHelpTitle, "Main");
    EXPECT_EQ(host.fldProject, "Main");
    EXPECT_EQ(host.fldFilename, "Main");
    EXPECT_EQ(host.GetProjectProperty(8), "Main");
}

TEST_F(ChecksTest, EachFailingCheckShowsItsMessageAndStops)
{
    struct Case {
        const char *name;
        std::function<void()> arrange;
        const char *message;
    };
    const Case cases[] = {
        {"no names at all", [this] {
             host.fldProject.clear();
             host.fldFilename.clear();
             host.fldHelpTitle.clear();
             host.SetProjectProperty(8, "");
         }, "please fill in your Project name, File name and Title"},
        {"dot in the name", [this] { dialog->fldChmFileName->setText("My.Help.chm"); },
         "You cannot use the \".\" character in a CHM file name."},
        {"upper-case extension is not cut", [this] { dialog->fldChmFileName->setText("MyHelp.CHM"); },
         "You cannot use the \".\" character"},
        {"hash first", [this] { dialog->fldChmFileName->setText("a#b/c.chm"); }, "You cannot use the \"#\" character"},
        {"a parent folder in the name", [this] { dialog->fldChmFileName->setText("../x"); }, "the \"/\" character"},
        {"hash in the data folder", [this] { host.ini.CurrentProjectDataPath = Dir() + "/my#project/"; },
         "The # character is a part of your Project Folder path."},
        {"compiler missing", [this] {
             host.SetProjectProperty(32, Dir() + "/nowhere");
             qputenv("PATH", (Dir() + "/nowhere").toLocal8Bit()); // nor one on PATH
         }, "chmcmd"},
        {"spaces with WinHelp popups", [this] {
             host.SetProjectProperty(53, "WinHelp");
             dialog->fldChmFileName->setText("My Help.chm");
         }, "your CHM file name cannot contain spaces"},
        {"no pages", [this] { Exec("DELETE FROM Topics;"); }, "you need to have some Topics"},
        {"a wxWidgets book without a name", [this] {
             dialog->pcNav->setCurrentWidget(dialog->tsWxWidgets);
             host.SetProjectProperty(7, "");
         }, "please fill in your Project name, File name and Title"},
    };
    const QString old = Out("Manual.chm");
    const QByteArray path = qgetenv("PATH");
    for (const Case &c : cases) {
        Reset();
        Touch(old);
        c.arrange();
        {
            AnswererScope answers;
            answers->ExpectBox(QString::fromUtf8(c.message), IDOK);
            EXPECT_FALSE(dialog->CompileHtmlHelpCheckBasics()) << c.name;
        }
        EXPECT_TRUE(QFileInfo::exists(old)) << c.name << ": a refused compile deletes nothing";
        qputenv("PATH", path);
    }
}

TEST_F(ChecksTest, MissingFoldersAreReported)
{
    QDir(host.ini.DirSharedImages).removeRecursively();
    AnswererScope answers;
    answers->ExpectBox("Your Project directories no longer exist.", IDOK);
    EXPECT_FALSE(dialog->CompileHtmlHelpCheckBasics());
}

TEST_F(ChecksTest, OldOutputIsDeletedInsideTheOutputFolderOnly)
{
    Touch(Out("Manual.chm"));
    Touch(Out("Manual.err"));
    Touch(Out("Manual.hhp"));
    const QString images = host.ini.DirHtmlHelp + "/Images/";
    for (const char *name : {"QVBullets1.jpg", "QVOle2.jpg", "QVBullets1.png", "Photo.jpg"})
        Touch(images + name);
    EXPECT_TRUE(dialog->CompileHtmlHelpCheckBasics());
    EXPECT_FALSE(QFileInfo::exists(Out("Manual.chm")));
    EXPECT_FALSE(QFileInfo::exists(Out("Manual.err")));
    EXPECT_TRUE(QFileInfo::exists(Out("Manual.hhp")));
    EXPECT_EQ(QDir(images).entryList(QDir::Files, QDir::Name), (QStringList{"Photo.jpg", "QVBullets1.png"}));

    // A stored name that leads out of the folder deletes nothing there.
    const QString outside = QFileInfo(host.ini.DirHtmlHelp).absolutePath() + "/x.chm";
    Touch(outside);
    host.SetProjectProperty(7, "../x");
    EXPECT_TRUE(dialog->CompileHtmlHelpCheckBasics());
    EXPECT_TRUE(QFileInfo::exists(outside));
}

TEST_F(ChecksTest, QuickCompileKeepsTheTemporaryImages)
{
    const QString bullet = host.ini.DirHtmlHelp + "/Images/QVBullets1.jpg";
    Touch(bullet);
    dialog->xbxQuickCompile->setChecked(true);
    EXPECT_TRUE(dialog->CompileHtmlHelpCheckBasics());
    EXPECT_TRUE(QFileInfo::exists(bullet));
    WriteIniInteger(host.ini.IniFile, "Preferences", "DeleteQVBulletImages", 0);
    dialog->xbxQuickCompile->setChecked(false);
    EXPECT_TRUE(dialog->CompileHtmlHelpCheckBasics());
    EXPECT_TRUE(QFileInfo::exists(bullet)) << "switched off in the settings";
}

TEST_F(ChecksTest, WebsiteSkipsTheNameChecksAndWxGoesOnWithoutAViewer)
{
    dialog->pcNav->setCurrentWidget(dialog->tsWebsite);
    dialog->fldChmFileName->setText("My.Help.chm");
    EXPECT_TRUE(dialog->CompileHtmlHelpCheckBasics());

    // Without a viewer the book is still made; the author is told after the compile.
    dialog->pcNav->setCurrentWidget(dialog->tsWxWidgets);
    {
        AnswererScope answers;
        EXPECT_TRUE(dialog->CompileHtmlHelpCheckBasics());
    }
    EXPECT_TRUE(QDir(host.ini.CurrentProjectDataPath + "wxWidgets").exists());
    const QString viewer = WriteFile("viewer", "#!/bin/sh\n");
    WriteIniString(host.ini.IniFile, "IDE", "wxWidgetsHelpViewer", viewer);
    Touch(host.ini.CurrentProjectDataPath + "wxWidgets/Manual.htb");
    EXPECT_TRUE(dialog->CompileHtmlHelpCheckBasics());
    EXPECT_FALSE(QFileInfo::exists(host.ini.CurrentProjectDataPath + "wxWidgets/Manual.htb"));
}
