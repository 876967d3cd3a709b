// A compile run from a script makes the files the compile dialog makes: for each option a tab
// of the dialog loads from the project, the option is stored in a copy of the Welcome sample,
// compiled once unattended ("-compile=<target>") and once through the window's Compile
// command with the dialog shown and OK pressed, and the two sets of files are compared.

#include "MainWindowFixture.h"

#include "common/mz_IniFuncs.h"
#include "compiler/qv_Compile.h"
#include "mainwindow/qv_CompileDialogRunner.h"
#include "mainwindow/qv_CompileRunner.h"
#include "outputs/qv_OutputGenerators.h"
#include "pages/qv_PageBlob.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStream.h"
#include "platform/system/Process.h"
#include "settings/qv_HHP.h"
#include "settings/qv_HhpG.h"
#include "settings/qv_Hpj.h"
#include "settings/qv_PDF.h"

#include <QCheckBox>
#include <QDirIterator>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <map>
#include <sqlite3.h>

namespace qv::test {
namespace {

// ---- The project file in its stored form, read and written with sqlite3 ----

QByteArray ReadBlob(const QString &file, const char *sql)
{
    QByteArray out;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            out = QByteArray(static_cast<const char *>(sqlite3_column_blob(st, 0)), sqlite3_column_bytes(st, 0));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

bool Execute(const QString &file, const QByteArray &sql, const QByteArray &blob = {})
{
    sqlite3 *db = nullptr;
    bool ok = sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    sqlite3_stmt *st = nullptr;
    ok = ok && sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK;
    if (ok && !blob.isNull())
        ok = sqlite3_bind_blob(st, 1, blob.constData(), int(blob.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    ok = ok && sqlite3_step(st) == SQLITE_DONE;
    sqlite3_finalize(st);
    sqlite3_close(db);
    return ok;
}

// The project's numbered properties: UTF-16LE after FF FE, one item a line, CR LF between.
QStringList StoredProperties(const QString &file)
{
    QByteArray blob = ReadBlob(file, "SELECT Properties FROM Project");
    if (blob.startsWith("\xFF\xFE"))
        blob.remove(0, 2);
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(blob.constData()), blob.size() / 2).split(QStringLiteral("\r\n"));
}

bool StoreProperty(const QString &file, int n, const QString &value)
{
    QStringList items = StoredProperties(file);
    while (items.size() <= n)
        items << QString();
    items[n] = value;
    const QString text = items.join(QStringLiteral("\r\n"));
    QByteArray blob("\xFF\xFE", 2);
    blob.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    return Execute(file, "UPDATE Project SET Properties = ?", blob);
}

// ---- What a compile left in the project's folder ----

// Every file below root but the project's own (database, settings, logs, the authors' page
// locks), by relative path,
// with what changes from one run to the next (dates, times, the PDF's identity) masked.
std::map<QString, QByteArray> Outputs(const QString &root)
{
    static const QRegularExpression stamps[] = {
        QRegularExpression(QStringLiteral("\\d{4}-\\d\\d-\\d\\d[T ]\\d\\d:\\d\\d(:\\d\\d)?")),
        QRegularExpression(QStringLiteral("\\d{1,2}[./]\\d{1,2}[./]\\d{2,4}( \\d{1,2}:\\d\\d(:\\d\\d)?( ?[AP]M)?)?")),
        QRegularExpression(QStringLiteral("\\d{1,2}:\\d\\d:\\d\\d")),
        QRegularExpression(QStringLiteral("D:\\d{14}[^)]*")),
        QRegularExpression(QStringLiteral("/ID ?\\[<[0-9A-Fa-f]+> ?<[0-9A-Fa-f]+>\\]")),
        QRegularExpression(QStringLiteral("\\\\(creatim|revtim|printim)\\\\yr\\d+\\\\mo\\d+\\\\dy\\d+(\\\\hr\\d+)?(\\\\min\\d+)?(\\\\sec\\d+)?")),
    };
    std::map<QString, QByteArray> files;
    for (QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        const QString rel = QDir(root).relativeFilePath(path);
        const QString suffix = QFileInfo(path).suffix().toLower();
        if (suffix == QLatin1String("mdb") || suffix == QLatin1String("ldb") || suffix == QLatin1String("ini") ||
            suffix == QLatin1String("log") || suffix == QLatin1String("lck") || suffix == QLatin1String("topiclocks") ||
            rel.startsWith(QLatin1String("Reports/")))
            continue;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        QByteArray bytes = f.readAll();
        // Containers whose own stamps are binary are compared by size; their parts lie beside them.
        if (suffix == QLatin1String("chm") || suffix == QLatin1String("htb") || suffix == QLatin1String("zip")) {
            files[rel] = QByteArray::number(bytes.size() / 64);
            continue;
        }
        QString text = QString::fromLatin1(bytes);
        for (const QRegularExpression &re : stamps)
            text.replace(re, QStringLiteral("<stamp>"));
        files[rel] = text.toLatin1();
    }
    return files;
}

struct OptionCase {
    const char *target;  // the -compile= keyword
    const char *choice;  // the dialog's tab ([UserSettings] LastCompileChoice)
    int property;        // 0: none (the row sql changes, or else the Documentation row's page numbers); -1: nothing set
    const char *value;
    const char *what;
    const char *sql = nullptr; // with property 0: a row of the web-site or Documentation table
};

// Every option a tab of the dialog loads from the project that changes a compiled file, set
// to the value that differs from a new project's.
const OptionCase kCases[] = {
    // The sample as shipped, nothing set but the document kind the Doc tab compiles.
    {"htmlhelp", "HtmlHelp", -1, "", "as shipped"},
    {"wxwidgets", "wxWidgets", -1, "", "as shipped"},
    {"website", "Website", -1, "", "as shipped"},
    {"rtf", "Doc", -1, "", "as shipped"},
    {"pdf", "PDF", -1, "", "as shipped"},
    {"pocketpc", "PocketPC", -1, "", "as shipped"},
    {"htmlhelp", "HtmlHelp", 6, "Y", "international character set"},
    {"htmlhelp", "HtmlHelp", 37, "Yes", "copy the help file (36: the folder)"},
    {"htmlhelp", "HtmlHelp", 45, "Yes", "sort the index"},
    {"htmlhelp", "HtmlHelp", 46, "Yes", "quick compile"},
    {"htmlhelp", "HtmlHelp", 175, "N", "BMPs stay BMPs"},
    {"htmlhelp", "HtmlHelp", 213, "Yes", "diacritics as entities"},
    {"htmlhelp", "HtmlHelp", 51, "N", "no heading regions"},
    {"htmlhelp", "HtmlHelp", 52, "Y", "browse buttons"},
    {"wxwidgets", "wxWidgets", 6, "Y", "international character set"},
    {"wxwidgets", "wxWidgets", 175, "N", "BMPs stay BMPs"},
    {"wxwidgets", "wxWidgets", 190, "Y", "copy the book (185: the folder)"},
    {"wxwidgets", "wxWidgets", 186, "N", "no heading regions"},
    {"wxwidgets", "wxWidgets", 220, "Yes", "contents as Unicode"},
    {"website", "Website", 198, "Y", "Apple Mac support"},
    {"website", "Website", 202, "Y", "SSL"},
    {"website", "Website", 46, "Yes", "quick compile"},
    {"website", "Website", 213, "Yes", "diacritics as entities"},
    {"website", "Website", 52, "Y", "browse buttons"},
    {"website", "Website", 19, "Yes", "full-text search"},
    {"rtf", "Doc", 41, "Yes", "headings start on a new page"},
    {"rtf", "Doc", 42, "Yes", "topics start on a new page"},
    {"rtf", "Doc", 17, "Y", "first topic after a heading on a new page"},
    {"rtf", "Doc", 9, "N", "images inside the document"},
    {"rtf", "Doc", 16, "N", "PNGs stay PNGs"},
    {"rtf", "Doc", 153, "Y", "style names"},
    {"rtf", "Doc", 172, "Y", "editable headings printed"},
    {"rtf", "Doc", 174, "N", "BMPs stay BMPs"},
    {"rtf", "Doc", 0, "", "page numbers in the header"},
    {"pdf", "PDF", 173, "Y", "editable headings printed"},
    {"pdf", "PDF", 41, "Yes", "headings start on a new page"},
    {"pdf", "PDF", 42, "Yes", "topics start on a new page"},
    {"pdf", "PDF", 17, "Y", "first topic after a heading on a new page"},
    {"pdf", "PDF", 171, "N", "no links"},
    {"pdf", "PDF", 0, "", "page numbers in the header"},
    {"pocketpc", "PocketPC", 100, "No", "no contents made"},
    {"pocketpc", "PocketPC", 102, "No", "no index"},
    {"pocketpc", "PocketPC", 127, "Yes", "link to the contents"},
    {"pocketpc", "PocketPC", 99, "2.0", "version 2.0"},
    {"htmlhelp", "HtmlHelp", 161, "Y", "AutoLink"},
    {"wxwidgets", "wxWidgets", 187, "N", "no browse buttons"},
    {"wxwidgets", "wxWidgets", 188, "No", "the index as it stands"},
    {"wxwidgets", "wxWidgets", 46, "Yes", "the HTML Help tab's quick compile is not the book's"},
    {"website", "Website", 205, "N", "no flyover popups"},
    {"website", "Website", 51, "N", "no heading regions"},
    {"website", "Website", 49, "start.html", "another home page"},
    {"website", "Website", 162, "Y", "AutoLink"},
    {"website", "Website", 0, "", "no search button", "UPDATE Website SET UseSearchImage = 0"},
    {"website", "Website", 0, "", "no contents and index buttons", "UPDATE Website SET UseContentsImage = 0, UseIndexImage = 0"},
    {"rtf", "Doc", 170, "N", "not optimized"},
    {"rtf", "Doc", 47, "Manual", "another file name"},
    {"rtf", "Doc", 0, "", "no page numbers", "UPDATE Documentation SET IncludePageNumbers = 0"},
    {"pdf", "PDF", 154, "N", "not optimized"},
    {"pdf", "PDF", 33, "Manual", "another file name"},
    {"pdf", "PDF", 16, "N", "PNGs stay PNGs"},
    {"pdf", "PDF", 0, "", "another title, uncompressed", "UPDATE Documentation SET PDFTitle = 'The Manual', PDFCompress = 0"},
    {"pocketpc", "PocketPC", 103, "No", "no search keywords"},
    {"pocketpc", "PocketPC", 104, "No", "no link file"},
    {"pocketpc", "PocketPC", 128, "Yes", "link to the index"},
    {"pocketpc", "PocketPC", 219, "No", "not UTF-8"},
    {"pocketpc", "PocketPC", 18, "Handheld.htm", "another file name"},
    {"pocketpc", "PocketPC", 126, "Pictures", "an images folder"},
};

class SameFilesTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        RegisterOutputGenerators();
        RegisterCompileRunner(&runner);
        SetShellOpenHook([this](const QString &file) {
            opened << file;
            return true;
        });
        sample = ProgramFolder() + QStringLiteral("/Sample Projects/Welcome");
        folder = Dir() + QStringLiteral("/Welcome");
        project = folder + QStringLiteral("/Welcome.mdb");
    }
    void TearDown() override
    {
        frm.reset();
        SetShellOpenHook({});
        RegisterCompileRunner(nullptr);
        MainWindowTest::TearDown();
    }
    // A fresh copy of the sample at the same place for every run, so that paths agree.
    void FreshCopy(const OptionCase &c)
    {
        QDir(folder).removeRecursively();
        for (QDirIterator it(sample, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
            const QString from = it.next();
            const QString to = folder + QLatin1Char('/') + QDir(sample).relativeFilePath(from);
            QDir().mkpath(QFileInfo(to).absolutePath());
            ASSERT_TRUE(QFile::copy(from, to));
            QFile(to).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        const QString target = QLatin1String(c.target);
        // The RTF output's page-number notice was answered "don't show again".
        WriteIniBool(iniFile, QStringLiteral("CheckBoxQuestions"), QStringLiteral("RtfUpdatePageNumbers"), true);
        // The document kind the Doc tab compiles.
        ASSERT_TRUE(StoreProperty(project, 48, target == QLatin1String("rtf") ? QStringLiteral("RTF") : QStringLiteral("Print")));
        if (alsoStore.first > 0) {
            ASSERT_TRUE(StoreProperty(project, alsoStore.first, alsoStore.second));
        }
        if (c.property < 0)
            return;
        // The copy options' folders (36 for the help file, 185 for the book).
        if (c.property == 37 || c.property == 190) {
            ASSERT_TRUE(StoreProperty(project, c.property == 37 ? 36 : 185, folder + QStringLiteral("/copied")));
            QDir().mkpath(folder + QStringLiteral("/copied"));
        }
        // The headings' pages are editable (page property 22), so that printing them shows.
        if (c.property == 172 || c.property == 173) {
            QStringList page(33, QString());
            page[0] = QStringLiteral("N");
            page[22] = QStringLiteral("Yes");
            const QString text = page.join(QStringLiteral("\r\n"));
            QByteArray blob("\xFF\xFE", 2);
            blob.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
            ASSERT_TRUE(Execute(project, "UPDATE Topics SET Properties = ? WHERE PageType = 'H'", blob));
        }
        if (c.property > 0) {
            ASSERT_TRUE(StoreProperty(project, c.property, QLatin1String(c.value)));
        } else {
            ASSERT_TRUE(Execute(project, c.sql ? QByteArray(c.sql) : QByteArray("UPDATE Documentation SET IncludePageNumbers = 1, PNShowInHeader = 1")));
        }
    }
    std::map<QString, QByteArray> Unattended(const OptionCase &c)
    {
        FreshCopy(c);
        TApplication::Instance()->ClearTerminated();
        TfrmMain &f = Create({project, QStringLiteral("-compile=") + QLatin1String(c.target)});
        f.FormShow();
        EXPECT_TRUE(TApplication::Instance()->Terminated());
        EXPECT_EQ(TApplication::Instance()->TerminateCode(), 0) << f.UnattendedReport.join(u'\n').toStdString();
        report = f.UnattendedReport;
        lastRunProperties = f.Props.rvProperties;
        frm.reset();
        TApplication::Instance()->ClearTerminated();
        return Outputs(folder);
    }
    std::map<QString, QByteArray> FromTheDialog(const OptionCase &c)
    {
        FreshCopy(c);
        SetIni("IDE", "LastProject", project);
        SetIni("UserSettings", "LastCompileChoice", QLatin1String(c.choice));
        TfrmMain &f = Create();
        f.show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return dm && dm->db.Connected() && f.BO_FormLoaded; }, 60000));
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
            const QString target = QLatin1String(c.target);
            // No wxWidgets viewer is set here: the book is made and the author told so.
            if (target == QLatin1String("wxwidgets"))
                answers->ExpectBox(QStringLiteral("Welcome.htb\", but no viewer is set to display wxWidgets books"), IDOK);
            if (moreAnswers)
                moreAnswers(*answers.operator->());
            f.btnCompileClick();
        }
        EXPECT_TRUE(made) << "the dialog did not compile";
        lastRunProperties = f.Props.rvProperties;
        f.close();
        QCoreApplication::processEvents();
        frm.reset();
        return Outputs(folder);
    }

    TCompileDialogRunner runner;
    QString sample, folder, project;
    QStringList opened, report;
    TPropertyStore lastRunProperties;
    // Boxes a test expects of the dialog's compile besides the compile dialog itself.
    std::function<void(ScriptedAnswerer &)> moreAnswers;
    // One more property every fresh copy stores (0: none).
    std::pair<int, QString> alsoStore{0, QString()};
};

TEST_F(SameFilesTest, EveryOptionOfTheDialogCompilesTheSameUnattended)
{
    for (const OptionCase &c : kCases) {
        SCOPED_TRACE(std::string(c.target) + ", property " + std::to_string(c.property) + " \"" + c.value + "\": " + c.what);
        const auto script = Unattended(c);
        const auto dialog = FromTheDialog(c);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_FALSE(script.empty());
        QStringList onlyScript, onlyDialog, differ;
        for (const auto &[rel, bytes] : script) {
            const auto it = dialog.find(rel);
            if (it == dialog.end())
                onlyScript << rel;
            else if (it->second != bytes)
                differ << rel;
        }
        for (const auto &[rel, bytes] : dialog)
            if (!script.count(rel))
                onlyDialog << rel;
        EXPECT_EQ(onlyScript, QStringList()) << "made only unattended";
        EXPECT_EQ(onlyDialog, QStringList()) << "made only by the dialog";
        EXPECT_EQ(differ, QStringList()) << "different files";
    }
}

// An unattended run stores the options the dialog's OK stores (in memory, from where the next
// save writes them), and writes nothing to the project file itself.
TEST_F(SameFilesTest, AnUnattendedRunStoresWhatTheDialogStores)
{
    auto items = [](const TPropertyStore &store) {
        QStringList out;
        for (int n = 0; n < store.Count(); ++n)
            out << store.Get(n);
        return out;
    };
    for (const OptionCase &c : {OptionCase{"htmlhelp", "HtmlHelp", 46, "", ""}, OptionCase{"wxwidgets", "wxWidgets", 46, "", ""},
                                OptionCase{"website", "Website", 46, "", ""}, OptionCase{"rtf", "Doc", 46, "", ""},
                                OptionCase{"pdf", "PDF", 46, "", ""}, OptionCase{"pocketpc", "PocketPC", 46, "", ""}}) {
        SCOPED_TRACE(c.target);
        FreshCopy(c);
        const QStringList before = StoredProperties(project);
        const QByteArray doc = ReadBlob(project, "SELECT quote(IncludePageNumbers) || quote(PNShowInHeader) || quote(PDFTitle) || "
                                                 "quote(PDFCompress) FROM Documentation");
        Unattended(c);
        EXPECT_EQ(StoredProperties(project), before);
        EXPECT_EQ(ReadBlob(project, "SELECT quote(IncludePageNumbers) || quote(PNShowInHeader) || quote(PDFTitle) || "
                                    "quote(PDFCompress) FROM Documentation"),
                  doc);
        const QStringList script = items(lastRunProperties);
        FromTheDialog(c);
        const QStringList dialog = items(lastRunProperties);
        QStringList differ;
        for (int n = 0; n < std::max(script.size(), dialog.size()); ++n)
            if (script.value(n) != dialog.value(n))
                differ << QStringLiteral("%1: unattended \"%2\", dialog \"%3\"").arg(n).arg(script.value(n), dialog.value(n));
        EXPECT_EQ(differ, QStringList());
    }
}

// The window's Compile command on a desktop without a viewer: the help file is made and the
// author is told over the compile which file could not be shown and how to open it.
TEST_F(SameFilesTest, AMissingViewerIsToldWithTheFileAfterTheCompile)
{
    SetShellOpenHook([this](const QString &file) {
        opened << file;
        return false;
    });
    const OptionCase c{"htmlhelp", "HtmlHelp", 46, "No", ""};
    moreAnswers = [](ScriptedAnswerer &answers) {
        answers.ExpectBox(QStringLiteral("HtmlHelp/Welcome.chm\", but no program could be started to display it. Open it with a "
                                         "viewer of compiled HTML Help (xchm, for instance)"),
                          IDOK, QStringLiteral("Information"));
    };
    FromTheDialog(c);
    EXPECT_EQ(opened.size(), 1);
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/HtmlHelp/Welcome.chm")).isFile());
}

// The stored form of a page region holding one line of text.
QByteArray PageBlobOf(const QString &text)
{
    RVDocument doc;
    doc.AddNL(text, 0, 0);
    return CompressStream(RVStream::SaveRVF(doc));
}

// A page taken from a registered project is compiled as the source project holds it at the
// time of the compile, also when the source changed after this project was opened.
TEST_F(SameFilesTest, AReferencedPageIsCompiledFromItsSourceAsItStandsNow)
{
    const OptionCase web{"website", "Website", -1, "", "referenced page"};
    FreshCopy(web);
    const QString other = Dir() + QStringLiteral("/Other");
    QDir().mkpath(other);
    const QString otherFile = other + QStringLiteral("/Other.mdb");
    ASSERT_TRUE(QFile::copy(ProgramFolder() + QStringLiteral("/Templates/MasterDatabase.mdb"), otherFile));
    QFile(otherFile).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ASSERT_TRUE(Execute(otherFile, "UPDATE Project SET Project = 'Other'"));
    ASSERT_TRUE(Execute(otherFile, "INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, ContextString, HelpID, RV) "
                                   "VALUES (5, 0, 1, 'T', 'Shared page', 'shared_page', 500, ?)",
                        PageBlobOf(QStringLiteral("Source text, first version"))));
    ASSERT_TRUE(Execute(project, ("INSERT INTO ProjectRegister (ID, ReferencedProject, FolderPath, FolderPath2) VALUES (1, 'Other', '" +
                                  other.toUtf8() + "/', 'Other.mdb')")));
    ASSERT_TRUE(Execute(project, "UPDATE Topics SET ReferencedProject = 1, ReferencedID = 5 WHERE ContextString = 'project_parts'"));

    SetIni("IDE", "LastProject", project);
    SetIni("UserSettings", "LastCompileChoice", QLatin1String(web.choice));
    TfrmMain &f = Create();
    f.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dm && dm->db.Connected() && f.BO_FormLoaded; }, 60000));
    // The source project is changed while this one is open (by its own author, say).
    ASSERT_TRUE(Execute(otherFile, "UPDATE Topics SET RV = ? WHERE ID = 5", PageBlobOf(QStringLiteral("Source text, second version"))));
    {
        AnswererScope answers;
        answers->ExpectDialog(QStringLiteral("TfrmCompile"), [&](QDialog &d) {
            auto &dialog = static_cast<TfrmCompile &>(d);
            dialog.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
            QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
            return dialog.result() == QDialog::Accepted ? int(mrOk) : int(mrCancel);
        });
        f.btnCompileClick();
    }
    QFile page(folder + QStringLiteral("/Website/project_parts.html"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << page.fileName().toStdString();
    const QByteArray html = page.readAll();
    EXPECT_TRUE(html.contains("Source text, second version")) << html.toStdString();
    EXPECT_FALSE(html.contains("Source text, first version"));
    f.close();
    QCoreApplication::processEvents();
    frm.reset();
}

// The AutoLink log of a compile holds what AutoLink did: the phrases it used and, page by page,
// the links it made, after its closing line; a run with AutoLink off keeps the closing line only.
TEST_F(SameFilesTest, TheAutoLinkLogTellsThePhrasesAndTheLinksOfEveryPage)
{
    struct Case {
        const char *target;
        int property; // the target's AutoLink switch
    };
    for (const Case &c : {Case{"htmlhelp", 161}, Case{"website", 162}}) {
        SCOPED_TRACE(c.target);
        alsoStore = {156, QStringLiteral("Yes")}; // page titles are phrases
        Unattended(OptionCase{c.target, "", c.property, "Y", "AutoLink"});
        ASSERT_FALSE(HasFatalFailure());
        QFile log(folder + QStringLiteral("/Reports/AutoLinkLog.txt"));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(log.readAll());
        EXPECT_TRUE(text.contains(QStringLiteral(" AutoLink Log "))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("unique phrases, as follows:")));
        EXPECT_TRUE(text.contains(QStringLiteral("=project_parts.html")));
        EXPECT_TRUE(text.contains(QStringLiteral("AutoLink results for ")));
        EXPECT_TRUE(text.contains(QStringLiteral("  [AutoLink] ")));
        EXPECT_TRUE(text.contains(QStringLiteral("  AutoLinking completed: ")));
    }
}

// The tab's Options button: what the options dialog stores among the options the tab shows
// (the PDF title and compression, the HTML Help page layout) is what the tab shows afterwards
// and what its OK stores and compiles, not the tab's older values.
TEST_F(SameFilesTest, WhatTheOptionsButtonsDialogStoresIsCompiled)
{
    struct Case {
        const char *choice, *optionsDialog;
        std::function<void(QDialog &)> change;              // in the options dialog, before its OK
        std::function<QString(TfrmCompile &)> shown;        // what the tab shows afterwards
        const char *expectedShown;
        std::function<void()> checkOutput;
        bool compiles = true;       // without a WinHelp compiler the project is written, no help file
        const char *notice = nullptr; // a box the compile shows (no WinHelp compiler here)
    };
    const Case cases[] = {
        {"PDF", "TfrmPDF",
         [](QDialog &o) {
             auto &options = static_cast<TfrmPDF &>(o);
             options.fldTitle->setText(QStringLiteral("The Manual"));
             options.xbxCompress->setChecked(false);
         },
         [](TfrmCompile &d) { return d.fldPDFTitle->text() + (d.xbxPDFCompress->isChecked() ? "|1" : "|0"); }, "The Manual|0",
         [this] {
             EXPECT_EQ(ReadBlob(project, "SELECT CAST(PDFTitle AS BLOB) || '|' || PDFCompress FROM Documentation"),
                       QByteArray("The Manual|0"));
             QProcess info;
             info.start(QStringLiteral("pdfinfo"), {folder + QStringLiteral("/PDF/Welcome.pdf")});
             ASSERT_TRUE(info.waitForFinished(30000));
             EXPECT_TRUE(info.readAllStandardOutput().contains("Title:           The Manual"));
         }},
        {"HtmlHelp", "TfrmHHP",
         [](QDialog &o) { static_cast<TfrmHHP &>(o).frmHhpG->xbxIncludeNonscroll->setChecked(false); },
         [](TfrmCompile &d) { return QString(d.xbxIncludeNonscroll->isChecked() ? "with" : "without"); }, "without",
         [this] {
             EXPECT_EQ(lastRunProperties.Get(51), QStringLiteral("N"));
             QFile page(folder + QStringLiteral("/HtmlHelp/welcome.html"));
             ASSERT_TRUE(page.open(QIODevice::ReadOnly));
             EXPECT_FALSE(page.readAll().contains("id=\"QVNonScroll\"")) << "the heading region was written";
         }},
        {"WinHelp", "qv::TfrmHPJ",
         [](QDialog &o) {
             auto &options = static_cast<TfrmHPJ &>(o);
             options.fldHelpTitle->setText(QStringLiteral("Retitled"));
             options.xbxCompress->setChecked(true);
         },
         [](TfrmCompile &d) { return d.fldHelpTitle->text() + (d.xbxHlpCompress->isChecked() ? "|Y" : "|N"); }, "Retitled|Y",
         [this] {
             EXPECT_EQ(lastRunProperties.Get(8), QStringLiteral("Retitled"));
             EXPECT_EQ(lastRunProperties.Get(71), QStringLiteral("Y"));
         },
         false, "No WinHelp compiler is set up."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.choice);
        FreshCopy(OptionCase{"pdf", c.choice, -1, "", ""});
        SetIni("IDE", "LastProject", project);
        SetIni("UserSettings", "LastCompileChoice", QLatin1String(c.choice));
        TfrmMain &f = Create();
        f.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return dm && dm->db.Connected() && f.BO_FormLoaded; }, 60000));
        QString shown;
        bool made = false;
        {
            AnswererScope answers;
            answers->ExpectDialog(QStringLiteral("TfrmCompile"), [&](QDialog &d) {
                auto &dialog = static_cast<TfrmCompile &>(d);
                dialog.show();
                EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
                answers->ExpectDialog(QLatin1String(c.optionsDialog), [&](QDialog &o) {
                    o.show();
                    c.change(o);
                    if (auto *pdf = qobject_cast<TfrmPDF *>(&o))
                        pdf->btnOKClick();
                    else if (auto *hpj = qobject_cast<TfrmHPJ *>(&o))
                        hpj->btnOKClick();
                    else
                        static_cast<TfrmHHP &>(o).btnOKClick();
                    return o.result();
                });
                QTest::mouseClick(dialog.btnOptions, Qt::LeftButton);
                shown = c.shown(dialog);
                if (c.notice)
                    answers->ExpectBox(QLatin1String(c.notice), IDOK, QStringLiteral("Information"));
                QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
                made = dialog.result() == QDialog::Accepted;
                return made ? int(mrOk) : int(mrCancel);
            });
            f.btnCompileClick();
        }
        lastRunProperties = f.Props.rvProperties;
        f.close();
        QCoreApplication::processEvents();
        frm.reset();
        EXPECT_EQ(shown, QLatin1String(c.expectedShown));
        EXPECT_EQ(made, c.compiles);
        c.checkOutput();
    }
}

// "Convert Unicode to Ansi" of the wxWidgets tab, unticked in the dialog, is what the book is
// compiled with and what the next dialog shows: the book's compile no longer puts the HTML Help
// tab's tick back into the settings.
TEST_F(SameFilesTest, TheBooksAnsiSwitchStaysAsTheAuthorLeftIt)
{
    FreshCopy(OptionCase{"wxwidgets", "wxWidgets", -1, "", ""});
    SetIni("IDE", "LastProject", project);
    SetIni("UserSettings", "LastCompileChoice", QStringLiteral("wxWidgets"));
    SetIni("Preferences", "CompileConvertToAnsi", QStringLiteral("1"));
    TfrmMain &f = Create();
    f.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dm && dm->db.Connected() && f.BO_FormLoaded; }, 60000));
    bool shownAgain = true;
    for (int run = 0; run < 2; ++run) {
        AnswererScope answers;
        answers->ExpectDialog(QStringLiteral("TfrmCompile"), [&](QDialog &d) {
            auto &dialog = static_cast<TfrmCompile &>(d);
            dialog.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
            if (run == 1) {
                shownAgain = dialog.xbxWxAnsi->isChecked();
                return int(mrCancel);
            }
            EXPECT_TRUE(dialog.xbxWxAnsi->isChecked());
            // On the box itself (a check box takes clicks on its mark and caption only).
            QTest::mouseClick(dialog.xbxWxAnsi, Qt::LeftButton, {}, QPoint(6, dialog.xbxWxAnsi->height() / 2));
            EXPECT_FALSE(dialog.xbxWxAnsi->isChecked());
            answers->ExpectBox(QStringLiteral("Welcome.htb\", but no viewer is set to display wxWidgets books"), IDOK);
            QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
            return dialog.result() == QDialog::Accepted ? int(mrOk) : int(mrCancel);
        });
        f.btnCompileClick();
    }
    f.close();
    QCoreApplication::processEvents();
    frm.reset();
    EXPECT_EQ(Ini("Preferences", "CompileConvertToAnsi"), QStringLiteral("0"));
    EXPECT_FALSE(shownAgain);
}

// An unattended INI file's document options reach the document: the PDF's title and
// compression, and the page numbers' place, which the generators took from the stored
// Documentation row instead of the options the INI file had set.
TEST_F(SameFilesTest, AnIniFilesDocumentOptionsReachTheDocument)
{
    struct Case {
        const char *target, *section, *lines;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"pdf", "PDF Options", "Title=Ini Title\nCompress=N\n",
         [this] {
             QProcess info;
             info.start(QStringLiteral("pdfinfo"), {folder + QStringLiteral("/PDF/Welcome.pdf")});
             ASSERT_TRUE(info.waitForFinished(30000));
             EXPECT_TRUE(info.readAllStandardOutput().contains("Title:           Ini Title"));
             QFile pdf(folder + QStringLiteral("/PDF/Welcome.pdf"));
             ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
             EXPECT_FALSE(pdf.readAll().contains("/FlateDecode")) << "compressed although the INI file said N";
         }},
        {"rtf", "RTF Options", "IncludePageNumbersInHeader=Y\nIncludePageNumbersInFooter=N\n",
         [this] {
             QFile rtf(folder + QStringLiteral("/Documents/Welcome.rtf"));
             ASSERT_TRUE(rtf.open(QIODevice::ReadOnly));
             const QByteArray text = rtf.readAll();
             const qsizetype header = text.indexOf("{\\header");
             ASSERT_GE(header, 0) << "no header";
             EXPECT_TRUE(text.mid(header, 120).contains("\\fldinst PAGE")) << text.mid(header, 120).constData();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.target);
        FreshCopy(OptionCase{c.target, "", -1, "", ""});
        const QString ini = folder + QStringLiteral("/run.ini");
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Project]\nProjectFileName=" + project.toUtf8() + "\n[Compile Options]\nFormatToCompileTo=" + c.target +
                "\nCloseAfterCompile=Y\n[" + c.section + "]\n" + c.lines);
        f.close();
        TApplication::Instance()->ClearTerminated();
        TfrmMain &m = Create({ini});
        m.FormShow();
        EXPECT_TRUE(TApplication::Instance()->Terminated());
        EXPECT_EQ(TApplication::Instance()->TerminateCode(), 0) << m.UnattendedReport.join(u'\n').toStdString();
        frm.reset();
        TApplication::Instance()->ClearTerminated();
        c.check();
    }
}

} // namespace
} // namespace qv::test
