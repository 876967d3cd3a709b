// Unattended compiles of the HTML outputs, started from an INI file as a build script starts
// them, on a copy of the Welcome sample: what the INI file's options change in the files
// made, read back as their readers read them (the book with a zip reader, the pages as text).

#include "MainWindowFixture.h"

#include "compiler/qv_Compile.h"
#include "mainwindow/qv_CompileDialogRunner.h"
#include "mainwindow/qv_CompileRunner.h"
#include "outputs/qv_OutputGenerators.h"
#include "platform/system/Process.h"

#include <QDirIterator>
#include <QPushButton>
#include <QTest>
#include <QProcess>
#include <QRegularExpression>
#include <sqlite3.h>

namespace qv::test {
namespace {

// A page's numbered properties as the page store keeps them: UTF-16LE after FF FE, one a line.
QByteArray PageProperties(const QMap<int, QString> &set)
{
    QStringList items(33, QString());
    for (int i = 0; i <= 4; ++i)
        items[i] = QStringLiteral("N");
    for (auto it = set.begin(); it != set.end(); ++it)
        items[it.key()] = it.value();
    const QString text = items.join(QStringLiteral("\r\n"));
    QByteArray blob("\xFF\xFE", 2);
    blob.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    return blob;
}

bool StoreBlob(const QString &file, const char *sql, const QByteArray &blob)
{
    sqlite3 *db = nullptr;
    bool ok = sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    sqlite3_stmt *st = nullptr;
    ok = ok && sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK &&
         sqlite3_bind_blob(st, 1, blob.constData(), int(blob.size()), SQLITE_TRANSIENT) == SQLITE_OK && sqlite3_step(st) == SQLITE_DONE;
    sqlite3_finalize(st);
    sqlite3_close(db);
    return ok;
}

bool Execute(const QString &file, const char *sql)
{
    sqlite3 *db = nullptr;
    bool ok = sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

class HelpCompileIniTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        RegisterOutputGenerators();
        RegisterCompileRunner(&runner);
        SetShellOpenHook([](const QString &) { return true; });
        folder = Dir() + QStringLiteral("/Welcome");
        project = folder + QStringLiteral("/Welcome.mdb");
        const QString sample = ProgramFolder() + QStringLiteral("/Sample Projects/Welcome");
        for (QDirIterator it(sample, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
            const QString from = it.next();
            const QString to = folder + QLatin1Char('/') + QDir(sample).relativeFilePath(from);
            QDir().mkpath(QFileInfo(to).absolutePath());
            ASSERT_TRUE(QFile::copy(from, to));
            QFile(to).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
    }
    void TearDown() override
    {
        frm.reset();
        SetShellOpenHook({});
        RegisterCompileRunner(nullptr);
        MainWindowTest::TearDown();
    }
    // Runs the INI file (its [Project] names the copy) as "quorvane run.ini" does; the exit code.
    int RunIni(const QByteArray &sections)
    {
        const QString ini = folder + QStringLiteral("/run.ini");
        QFile f(ini);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[Project]\r\nProjectFileName=Welcome.mdb\r\n" + sections);
        f.close();
        TApplication::Instance()->ClearTerminated();
        TfrmMain &w = Create({ini});
        w.FormShow();
        EXPECT_TRUE(TApplication::Instance()->Terminated()) << "the run waited for a person";
        report = w.UnattendedReport.join(u'\n');
        const int code = TApplication::Instance()->TerminateCode();
        frm.reset();
        TApplication::Instance()->ClearTerminated();
        return code;
    }
    QString Read(const QString &relative)
    {
        QFile f(folder + QLatin1Char('/') + relative);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    TCompileDialogRunner runner;
    QString folder, project, report;
};

// The output name an INI file gives is the name the help is made under, and the name checks
// see it: the book was made under the project's old name, and a CHM name holding a character
// the compiler (and the pages' popup addresses "name.chm::/page") cannot take passed.
TEST_F(HelpCompileIniTest, TheIniFilesOutputNameIsTheNameMadeAndChecked)
{
    struct Case {
        const char *what;
        QByteArray ini;
        int code;
        QString made, notMade, reported;
    } cases[] = {
        {"a book's name", "[Compile Options]\r\nFormatToCompileTo=wxWidgets\r\n[wxWidgets Options]\r\nFileName=Other.htb\r\n", 0,
         QStringLiteral("wxWidgets/Other.htb"), QStringLiteral("wxWidgets/Welcome.htb"), QStringLiteral("wxWidgets/Other.htb")},
        {"a CHM name up to its first dot", "[Compile Options]\r\nFormatToCompileTo=HtmlHelp\r\n[HtmlHelp Options]\r\nFileName=Other.Name\r\n",
         0, QStringLiteral("HtmlHelp/Other.chm"), QStringLiteral("HtmlHelp/Welcome.chm"), QStringLiteral("HtmlHelp/Other.chm")},
        {"a CHM name with #", "[Compile Options]\r\nFormatToCompileTo=HtmlHelp\r\n[HtmlHelp Options]\r\nFileName=My#Help\r\n", 1,
         QString(), QStringLiteral("HtmlHelp/My#Help.chm"), QStringLiteral("You cannot use the \"#\" character in a CHM file name")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(folder + QStringLiteral("/HtmlHelp")).removeRecursively();
        EXPECT_EQ(RunIni(c.ini), c.code) << report.toStdString();
        EXPECT_TRUE(report.contains(c.reported)) << report.toStdString();
        if (!c.made.isEmpty()) {
            EXPECT_TRUE(QFileInfo(folder + QLatin1Char('/') + c.made).isFile());
        }
        EXPECT_FALSE(QFileInfo::exists(folder + QLatin1Char('/') + c.notMade));
    }
    // The book holds its project, contents and index under the name asked for.
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-Z1"), folder + QStringLiteral("/wxWidgets/Other.htb")});
    ASSERT_TRUE(unzip.waitForFinished(30000));
    const QStringList names = QString::fromUtf8(unzip.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(names.contains(QStringLiteral("Other.hhp"))) << names.join(u' ').toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("Other.hhc")));
}

// A popup page's title has its variables replaced, as the pages' titles have: the popup's
// title once kept the marker and the compile warned that no variable of its name existed.
TEST_F(HelpCompileIniTest, APopupPagesTitleHasItsVariablesReplaced)
{
    ASSERT_TRUE(Execute(project, "UPDATE Popups SET Title = 'About [$ProductName]' WHERE ContextString = 'popup_keyword'"));
    for (const char *target : {"HtmlHelp", "Website"}) {
        SCOPED_TRACE(target);
        EXPECT_EQ(RunIni(QByteArray("[Compile Options]\r\nFormatToCompileTo=") + target + "\r\n"), 0) << report.toStdString();
        EXPECT_FALSE(report.contains(QStringLiteral("[$ProductName]"))) << report.toStdString();
        const QString page = Read(QLatin1String(target) + QStringLiteral("/popup_keyword.html"));
        EXPECT_TRUE(page.contains(QStringLiteral("<TITLE>About Quorvane</TITLE>"), Qt::CaseInsensitive)) << page.left(400).toStdString();
    }
}

// The web site's home page takes the help title with its variables replaced, as the CHM's
// title does: the browser's title bar once showed the marker "[$ProductName]".
TEST_F(HelpCompileIniTest, TheWebSitesHomePageTitleHasItsVariablesReplaced)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(project).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_stmt *st = nullptr;
    QByteArray blob;
    if (sqlite3_prepare_v2(db, "SELECT Properties FROM Project", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        blob = QByteArray(static_cast<const char *>(sqlite3_column_blob(st, 0)), sqlite3_column_bytes(st, 0));
    sqlite3_finalize(st);
    sqlite3_close(db);
    ASSERT_TRUE(blob.startsWith("\xFF\xFE"));
    QStringList items = QString::fromUtf16(reinterpret_cast<const char16_t *>(blob.constData() + 2), (blob.size() - 2) / 2)
                            .split(QStringLiteral("\r\n"));
    ASSERT_GT(items.size(), 8);
    items[8] = QStringLiteral("[$ProductName] Help");
    const QString text = items.join(QStringLiteral("\r\n"));
    QByteArray stored("\xFF\xFE", 2);
    stored.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    ASSERT_TRUE(StoreBlob(project, "UPDATE Project SET Properties = ?", stored));

    EXPECT_EQ(RunIni("[Compile Options]\r\nFormatToCompileTo=Website\r\n"), 0) << report.toStdString();
    const QString home = Read(QStringLiteral("Website/index.html"));
    ASSERT_FALSE(home.isEmpty()) << report.toStdString();
    EXPECT_TRUE(home.contains(QStringLiteral("<title>Quorvane Help</title>"), Qt::CaseInsensitive)) << home.left(600).toStdString();
    EXPECT_FALSE(home.contains(QStringLiteral("[$ProductName]")));
}

// A contents entry that opens its page in another help file names the file after an at sign,
// as the WinHelp contents format reads it, also when the page's properties hold the file as
// it was picked (the context string once ran on into the file name).
TEST_F(HelpCompileIniTest, AWinHelpContentsEntryNamesItsHelpFileAfterAnAtSign)
{
    const struct {
        const char *page, *helpFile, *window;
        QString line;
    } cases[] = {
        {"links", "other.hlp", "Main", QStringLiteral("2 Links between pages=links@other.hlp>Main\r\n")},
        {"compiling", "@second.hlp", " ", QStringLiteral("2 Compiling help=compiling@second.hlp\r\n")},
    };
    for (const auto &c : cases)
        ASSERT_TRUE(StoreBlob(project, (QByteArray("UPDATE Topics SET Properties = ? WHERE ContextString = '") + c.page + "'").constData(),
                              PageProperties({{10, QLatin1String(c.helpFile)}, {11, QLatin1String(c.window)}})));
    // No WinHelp compiler is set here: the target fails, and its sources stay for a compile elsewhere.
    RunIni("[Compile Options]\r\nFormatToCompileTo=WinHelp\r\n");
    const QString cnt = Read(QStringLiteral("WinHelp/Welcome.cnt"));
    ASSERT_FALSE(cnt.isEmpty()) << report.toStdString();
    for (const auto &c : cases)
        EXPECT_TRUE(cnt.contains(c.line)) << cnt.toStdString();
}

// A page that stands for a web address opens that address from the CHM's contents, whatever
// its scheme: an "https:" address lost everything up to its colon ("//example.org/x.html").
TEST_F(HelpCompileIniTest, AContentsEntryOfAWebAddressNamesTheWholeAddress)
{
    const char *addresses[] = {"https://example.org/guide.html", "http://example.org/old.html"};
    const char *pages[] = {"images", "translations"};
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(StoreBlob(project, (QByteArray("UPDATE Topics SET Properties = ? WHERE ContextString = '") + pages[i] + "'").constData(),
                              PageProperties({{20, QStringLiteral("Yes")}, {21, QLatin1String(addresses[i])}})));
    EXPECT_EQ(RunIni("[Compile Options]\r\nFormatToCompileTo=HtmlHelp\r\n"), 0) << report.toStdString();
    const QString extracted = Dir() + QStringLiteral("/chm");
    QProcess chm;
    chm.start(QStringLiteral("extract_chmLib"), {folder + QStringLiteral("/HtmlHelp/Welcome.chm"), extracted});
    ASSERT_TRUE(chm.waitForFinished(30000));
    QFile hhc(extracted + QStringLiteral("/Welcome.hhc"));
    ASSERT_TRUE(hhc.open(QIODevice::ReadOnly)) << "the CHM holds no contents file";
    const QString contents = QString::fromLatin1(hhc.readAll());
    for (const char *address : addresses)
        EXPECT_TRUE(contents.contains(QStringLiteral("<param name=\"Local\" value=\"") + QLatin1String(address) + QStringLiteral("\">")))
            << contents.toStdString();
}

// A page or popup kept in a sub-folder (its context string "Sub\Deep", as an imported site
// gives it) is compiled into the CHM under that folder, and every picture, script and page
// it names is found from there: chmcmd once refused the project (the alias it was given
// named the page with a backslash), and the page named its files as if it lay beside them.
TEST_F(HelpCompileIniTest, APageInASubFolderFindsTheOutputsFiles)
{
    ASSERT_TRUE(Execute(project, "UPDATE Topics SET ContextString = 'Sub\\Deep' WHERE ContextString = 'welcome';"
                                 "UPDATE Links SET LinkToCS = 'Sub\\Deep' WHERE LinkToCS = 'welcome';"
                                 "UPDATE Popups SET ContextString = 'Sub\\Pop' WHERE ContextString = 'popup_context_string';"
                                 "UPDATE Links SET LinkToCS = 'Sub\\Pop' WHERE LinkToCS = 'popup_context_string'"));
    const QByteArray browse = "[HtmlHelp Options]\r\nAddBrowseButtons=Y\r\n[WebSite Options]\r\nAddBrowseButtons=Y\r\n";
    EXPECT_EQ(RunIni("[Compile Options]\r\nFormatToCompileTo=HtmlHelp\r\nSecondCompile=Website\r\n" + browse), 0) << report.toStdString();
    EXPECT_FALSE(report.contains(QStringLiteral("leads to no file"))) << report.toStdString();
    EXPECT_FALSE(report.contains(QStringLiteral("is missing from the output"))) << report.toStdString();
    EXPECT_FALSE(Read(QStringLiteral("HtmlHelp/Welcome.err")).contains(QStringLiteral("couldn't find it on disk")))
        << Read(QStringLiteral("HtmlHelp/Welcome.err")).toStdString();

    const QString extracted = Dir() + QStringLiteral("/chm");
    QProcess chm;
    chm.start(QStringLiteral("extract_chmLib"), {folder + QStringLiteral("/HtmlHelp/Welcome.chm"), extracted});
    ASSERT_TRUE(chm.waitForFinished(30000));
    for (const QString &root : {extracted, folder + QStringLiteral("/Website")})
        for (const auto &[file, least] : {std::pair{"/Sub/Deep.html", 4}, std::pair{"/Sub/Pop.html", root == extracted ? 1 : 0}}) {
            SCOPED_TRACE((root + QLatin1String(file)).toStdString());
            QFile f(root + QLatin1String(file));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QString page = QString::fromUtf8(f.readAll());
            static const QRegularExpression address(QStringLiteral("\\b(?:src|href)=\"([^\"#:]+)\""));
            int local = 0;
            for (auto it = address.globalMatch(page); it.hasNext(); ++local) {
                const QString a = it.next().captured(1);
                EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/Sub/") + a)) << a.toStdString();
            }
            // The page: its picture, browse button, a page and the scripts; the CHM's popup: its scripts.
            EXPECT_GE(local, least);
        }
}

// A picture deleted from the project's images folder costs the pages that show it their
// picture, named in a warning, not the whole help file: chmcmd stopped at the [FILES] entry
// and left an empty CHM, and the target failed.
TEST_F(HelpCompileIniTest, AMissingPictureLeavesTheHelpFileWhole)
{
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/Images/welcome.png")));
    EXPECT_EQ(RunIni("[Compile Options]\r\nFormatToCompileTo=HtmlHelp\r\n"), 0) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("warning: Page welcome: the picture Images/welcome.png is missing from the output")))
        << report.toStdString();
    EXPECT_TRUE(Read(QStringLiteral("HtmlHelp/Welcome.err")).contains(QStringLiteral("left out of the compiled file, no such file: Images/welcome.png")));
    const QString extracted = Dir() + QStringLiteral("/chm");
    QProcess chm;
    chm.start(QStringLiteral("extract_chmLib"), {folder + QStringLiteral("/HtmlHelp/Welcome.chm"), extracted});
    ASSERT_TRUE(chm.waitForFinished(30000));
    for (const char *page : {"/welcome.html", "/links.html", "/Welcome.hhc"})
        EXPECT_TRUE(QFileInfo(extracted + QLatin1String(page)).isFile()) << page;
}

// The WinHelp sources put a placeholder where a picture is missing; the author is told which
// picture to put back (nothing said so).
TEST_F(HelpCompileIniTest, AMissingPictureOfTheWinHelpSourcesIsNamed)
{
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/Images/welcome.png")));
    // No WinHelp compiler is set here: the target fails, and its sources stay.
    RunIni("[Compile Options]\r\nFormatToCompileTo=WinHelp\r\n");
    EXPECT_TRUE(report.contains(QStringLiteral("warning: The picture welcome.png is not in the images folder ") +
                                QDir::toNativeSeparators(folder + QStringLiteral("/Images")) +
                                QStringLiteral(", so the help shows a placeholder picture in its place")))
        << report.toStdString();
    EXPECT_TRUE(Read(QStringLiteral("WinHelp/Welcome001.rtf")).contains(QStringLiteral("ImageNotFound.bmp")));
}

// The window's Compile command: what the output lost is shown to the author before the dialog
// closes (its list closed with it, unread, when the compile succeeded).
TEST_F(HelpCompileIniTest, TheDialogShowsWhatTheOutputLostBeforeItCloses)
{
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/Images/welcome.png")));
    SetIni("IDE", "LastProject", project);
    SetIni("UserSettings", "LastCompileChoice", QStringLiteral("HtmlHelp"));
    TfrmMain &w = Create();
    w.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dm && dm->db.Connected() && w.BO_FormLoaded; }, 60000));
    bool made = false;
    {
        AnswererScope answers;
        answers->ExpectDialog(QStringLiteral("TfrmCompile"), [&](QDialog &d) {
            auto &dialog = static_cast<TfrmCompile &>(d);
            dialog.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
            QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
            made = dialog.result() == QDialog::Accepted;
            return made ? int(mrOk) : int(mrCancel);
        });
        answers->ExpectBox(QStringLiteral("The compile is done, but its output lost what follows:\n\nPage welcome: the picture "
                                          "Images/welcome.png is missing from the output"),
                           IDOK);
        w.btnCompileClick();
    }
    EXPECT_TRUE(made);
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/HtmlHelp/Welcome.chm")).size() > 0);
    w.close();
    QCoreApplication::processEvents();
    frm.reset();
}

// A page or popup whose context string would lead out of the output folder is left out, and
// the author is told which one and what to do (it was only a line of the diagnostic log).
TEST_F(HelpCompileIniTest, APageLeftOutForItsContextStringIsNamedToTheAuthor)
{
    ASSERT_TRUE(Execute(project, "UPDATE Topics SET ContextString = '..\\evil' WHERE ContextString = 'links';"
                                 "UPDATE Popups SET ContextString = '../pevil' WHERE ContextString = 'popup_keyword'"));
    EXPECT_EQ(RunIni("[Compile Options]\r\nFormatToCompileTo=HtmlHelp\r\n"), 0) << report.toStdString();
    for (const QString &line : {QStringLiteral("warning: The context string \"..\\evil\" of the page \"Links between pages\" leads out"),
                                QStringLiteral("warning: The context string \"../pevil\" of the popup \"What is a keyword?\" leads out")})
        EXPECT_TRUE(report.contains(line)) << report.toStdString();
    EXPECT_FALSE(QFileInfo::exists(Dir() + QStringLiteral("/evil.html")));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/pevil.html")));
}

// A translation that lacks a page's translated row leaves the page out, and says so: the
// contents and the browse buttons still name the page, whose file was missing without a word.
// A variable without its translated text is named with the same remedy.
TEST_F(HelpCompileIniTest, AnUntranslatedPageOfATranslationIsNamedToTheAuthor)
{
    const QString trFolder = folder + QStringLiteral("/Translations/German");
    const QString trFile = trFolder + QStringLiteral("/[Welcome] German.mdb");
    QDir().mkpath(trFolder + QStringLiteral("/Images"));
    ASSERT_TRUE(QFile::copy(ProgramFolder() + QStringLiteral("/Templates/TrMaster.mdb"), trFile));
    QFile(trFile).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    for (const QFileInfo &picture : QDir(folder + QStringLiteral("/Images")).entryInfoList(QDir::Files))
        ASSERT_TRUE(QFile::copy(picture.filePath(), trFolder + QStringLiteral("/Images/") + picture.fileName()));
    ASSERT_TRUE(Execute(project, "INSERT INTO TranslatedProject (Project, TrLanguage, FontCharset, LID, TranslatedHelpTitle) "
                                 "VALUES ('Welcome', 'German', '', '0x0407', 'Willkommen')"));
    const QByteArray fill = "ATTACH '" + QFile::encodeName(project).replace("'", "''") + "' AS p;"
        "INSERT INTO TranslatedTopics (ID, TrLanguage, ParentID, Sequence, PageType, ContextString, HelpID, ImageIndex, TranslatedTitle,"
        " RVTranslation, RVNonscrollTranslation, ExcludeHtmlHelp, ReferencedProject)"
        " SELECT ID, 'German', ParentID, Sequence, PageType, ContextString, HelpID, ImageIndex, 'DE ' || Title, RV, RVNonscroll, 0, 0"
        " FROM p.Topics WHERE ContextString <> 'links';"
        "INSERT INTO TranslatedPopups (ID, TrLanguage, ContextString, HelpID, TranslatedTitle, RVTranslation, ExcludeHtmlHelp, ReferencedProject)"
        " SELECT ID, 'German', ContextString, HelpID, 'DE ' || Title, RV, 0, 0 FROM p.Popups;";
    ASSERT_TRUE(Execute(trFile, fill.constData()));
    EXPECT_EQ(RunIni("[Compile Options]\r\nFormatToCompileTo=HtmlHelp\r\n[Translations]\r\nLanguageToLoad=German\r\nCompileTranslation=Y\r\n"), 0)
        << report.toStdString();
    EXPECT_TRUE(QFileInfo(trFolder + QStringLiteral("/HtmlHelp/welcome.html")).isFile()) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("warning: The page \"Links between pages\" has no translation in German, so it is left out: "
                                               "run Cascade Changes and compile again.")))
        << report.toStdString();
    // The translation was made before the variable: its marker stays, and the warning says why.
    EXPECT_TRUE(report.contains(QStringLiteral("the variable [$ProductName] was left in the output (the translation has no text for a "
                                               "variable of that name: run Cascade Changes, or translate the variable)")))
        << report.toStdString();
}

} // namespace
} // namespace qv::test
