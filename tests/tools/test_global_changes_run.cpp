// Global Changes in the main window on the Welcome project: the wizard's pages and checks,
// the remembered settings, and the command's runs (the variable replacement with its report
// read back by LibreOffice, "Add" with its kept document, a format change on the translation,
// a page that cannot be written, restore points and a failing backup).

#include "TranslationFixture.h"

#include "LogCapture.h"
#include "RequireTool.h"
#include "common/mz_IniFuncs.h"
#include "common/qv_ColorBox.h"
#include "data/qv_dm.h"
#include "pages/qv_PageBlob.h"
#include "pages/qv_RestorePoints.h"
#include "platform/richtext/RVStream.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/system/Paths.h"
#include "tools/qv_FormatGlobalChanges.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrl>

namespace qv::test {
namespace {

// Runs the Global Changes command through the main window on the copied project and then checks
// the stored rows, the trees, the files and the ini keys. A test first prepares the project with
// Before, which uses a connection of its own, then creates the window, whose dm is what Blob reads
// through. The dialogs are answered from a queue: ExpectWizard and ExpectDone must be called
// before the menu click that makes them appear. Page and Stored are the two directions of the
// stored page format, so tests can write a page and read it back as a document.
class GlobalChangesRun : public TranslationTest {
protected:
    // Builds a stored page with a single text item. Black text uses style 0; any other colour goes
    // into an appended style, so such an item does not fall under the special treatment of style
    // 0, whose items are moved to a copy when it matches.
    static QByteArray Page(const QString &text, int color = kColorBlack)
    {
        RVDocument doc(std::make_shared<RVStyle>(RVStyle::MakeDefault()));
        RVTextStyle t = doc.Style().TextStyles[0];
        t.Color = color;
        const int s = color == kColorBlack ? 0 : doc.Style().TextStyles.Add(t);
        doc.AddNL(text, s, 0);
        return CompressStream(RVStream::SaveRVF(doc));
    }
    // A blob that yields no document comes back as an empty one, so callers check ItemCount or
    // IsEmpty before they touch item 0.
    static RVDocument Stored(const QByteArray &blob)
    {
        std::optional<RVDocument> d = ReadStoredRegion(blob);
        return d ? *d : RVDocument();
    }
    // Changes the copied project before the window opens it.
    void Before(const QString &sql, const QList<QPair<QString, QVariant>> &params = {})
    {
        Connection c;
        c.Open(project, OpenMode::ReadWrite);
        Execute(c, sql, params);
        c.Close();
    }
    // Takes the project path, not the window's connection, and hands the result back as text;
    // numbers are therefore compared as strings or converted by the caller.
    QString Scalar(const QString &sql) { return Sqlite(project, sql); }
    // Reads through dm, so it can be used only once the main window exists. Table and field go
    // into the SQL as plain text and must be identifiers; the field name also serves to look up
    // the result column.
    QByteArray Blob(const char *table, const char *field, int id)
    {
        DataSet ds(&dm->db);
        ds.SetCommandText(QStringLiteral("select %1 from %2 where ID = %3").arg(QLatin1String(field), QLatin1String(table)).arg(id));
        ds.Open();
        return ds.FieldByName(QString::fromLatin1(field)).AsBytes();
    }
    // The lowest ID among the pages that are not of type 'H', which need not be the first page
    // shown in the tree.
    int FirstTopic() { return Scalar(QStringLiteral("select ID from Topics where PageType <> 'H' order by ID limit 1")).toInt(); }
    // The wizard the command shows: shown, then driven by the test's choices.
    void ExpectWizard(std::function<void(TfrmFormatGlobalChanges &)> choose)
    {
        // The handler runs later, inside the menu click, so it holds choose by value. FormShow is
        // called by hand before the choices, which then override whatever it set up. The command
        // receives w.result(), so choose has to end with the btnNextClick that finishes the
        // wizard.
        answers.ExpectDialog(QStringLiteral("TfrmFormatGlobalChanges"), [choose](QDialog &d) {
            auto &w = static_cast<TfrmFormatGlobalChanges &>(d);
            w.FormShow();
            choose(w);
            return w.result();
        });
    }
    // Queue this after ExpectWizard, as the box comes at the end of the run. A run that is meant
    // to stop early queues its own message instead.
    void ExpectDone() { answers.ExpectBox(QStringLiteral("Your Global Changes have completed successfully."), IDOK); }
};

// Drives one wizard object directly, without the command and without a modal loop. Finishing
// therefore only sets the result and the same object can go on to the next case, but an old mrOk
// stays until setResult(0) clears it.
TEST_F(GlobalChangesRun, TheWizardsPagesCheckWhatTheyNeedBeforeTheyFinish)
{
    TfrmMain &f = Create();
    f.show();
    ASSERT_TRUE(dm && dm->db.Connected());
    // Has to be written before LoadSettings; set any later, the remembered choice would not be
    // there to fall back from.
    SetIni("Preferences", "GlobalChangesLastOptionChosen", QStringLiteral("1"));
    TfrmFormatGlobalChanges w(&f);
    w.LoadSettings(iniFile);
    w.FormShow();
    // No translation language: its two choices are off and a remembered 1 falls back to 0.
    EXPECT_FALSE(w.xbxConvertTranslationToUnicode->isEnabled());
    EXPECT_FALSE(w.xbxVCurrentTranslation->isEnabled());
    EXPECT_TRUE(w.xbxConvertProjectToUnicode->isChecked());
    EXPECT_EQ(w.btnNext->text(), QStringLiteral("&Finish"));
    w.btnNextClick();
    EXPECT_EQ(w.result(), int(mrOk)) << "a Unicode conversion finishes from step 1";

    // The text-format checks, in order; each case starts from every box off.
    w.setResult(0);
    w.xbxFindFont->setChecked(true);
    // In Qt, setChecked emits toggled but not clicked, so the click handler is called by hand
    // after the choice is changed.
    w.xbxConvertProjectToUnicodeClick();
    w.btnNextClick();
    ASSERT_EQ(w.pc->currentWidget(), w.tsFindText);
    EXPECT_TRUE(w.btnPrevious->isEnabled());
    // The order of the checks shows in what each row leaves out. The first row has no replacement
    // checked either, yet expects the font message, so the Find side is checked first; only with a
    // valid Find criterion, as in "nothing to replace", does the replacement message appear.
    const struct {
        const char *name;
        std::function<void()> set;
        const char *message; // nullptr: accepted
    } rows[] = {
        {"font without a name", [&] { w.grpFindFont->setChecked(true); w.cmbFindFontname->setEditText(QString()); },
         "Please select a Font to find."},
        {"size not a number", [&] { w.grpFindSize->setChecked(true); w.cmbFindSize->setEditText(QStringLiteral("1x")); },
         "Please select a Font Size to find."},
        {"nothing to find", [] {}, "Please check the Find options"},
        {"replacement font without a name",
         [&] { w.grpFindColor->setChecked(true); w.grpReplaceFont->setChecked(true); w.cmbReplaceFontname->setEditText(QString()); },
         "Please select the replacement Font."},
        {"replacement size not a number",
         [&] { w.grpFindColor->setChecked(true); w.grpReplaceSize->setChecked(true); w.cmbReplaceSize->setEditText(QStringLiteral("big")); },
         "Please select the replacement Font Size."},
        {"nothing to replace", [&] { w.grpFindColor->setChecked(true); }, "Please check the Replacement options"},
        {"a colour alone", [&] { w.grpFindColor->setChecked(true); w.grpReplaceColor->setChecked(true); }, nullptr},
        {"bold alone", [&] { w.grpFindOptions->setChecked(true); w.btnFindBold->setChecked(true); w.grpReplaceColor->setChecked(true); },
         nullptr},
    };
    for (const auto &r : rows) {
        // Only the boxes are reset, not the texts typed by earlier rows. The empty font name and
        // the size "1x" are still there when "a colour alone" is accepted, which shows that the
        // content of an unchecked box is not checked.
        for (QGroupBox *g : {w.grpFindFont, w.grpFindSize, w.grpFindColor, w.grpFindOptions, w.grpReplaceFont,
                             w.grpReplaceSize, w.grpReplaceColor, w.grpReplaceOptions})
            g->setChecked(false);
        // Without this the mrOk of "a colour alone" would still stand when "bold alone" runs, and
        // that row would pass even if it were refused.
        w.setResult(0);
        r.set();
        if (r.message)
            answers.ExpectBox(QLatin1String(r.message), IDOK);
        w.btnNextClick();
        EXPECT_EQ(w.result(), r.message ? 0 : int(mrOk)) << r.name;
        // Catches a message that was queued but never shown; the result alone would not tell a
        // refusal with the right message from a silent one.
        EXPECT_EQ(answers.PendingCount(), 0) << r.name;
    }
    // A text style from the list switches on the four replacement boxes and fills them.
    for (QGroupBox *g : {w.grpReplaceFont, w.grpReplaceSize, w.grpReplaceColor, w.grpReplaceOptions})
        g->setChecked(false);
    // Entry 1 is selected next, so the list needs at least two entries. The selection handler is
    // then called directly.
    ASSERT_GT(w.cmbS->count(), 1);
    w.cmbS->setCurrentIndex(1);
    w.cmbSSelect();
    for (QGroupBox *g : {w.grpReplaceFont, w.grpReplaceSize, w.grpReplaceColor, w.grpReplaceOptions})
        EXPECT_TRUE(g->isChecked()) << g->title().toStdString();
    const QString style = w.cmbS->currentText();
    // The style's own row in Styles is the reference, so the test depends on no particular font or
    // size in the project.
    EXPECT_EQ(w.cmbReplaceFontname->currentText(),
              Scalar(QStringLiteral("select FontName from Styles where StyleName = '%1'").arg(style)));
    EXPECT_EQ(w.cmbReplaceSize->currentText(), Scalar(QStringLiteral("select Size from Styles where StyleName = '%1'").arg(style)));

    // "Delete" finishes with no region checked.
    w.btnPreviousClick();
    EXPECT_EQ(w.pc->currentWidget(), w.tsStep1);
    EXPECT_FALSE(w.btnPrevious->isEnabled());
    w.xbxDelete->setChecked(true);
    // The first Next only opens the page with the region boxes; the second one, after they are
    // cleared, finishes.
    w.btnNextClick();
    w.xbxDeleteFromNonscroll->setChecked(false);
    w.xbxDeleteFromScroll->setChecked(false);
    // The last accepted row of the table above left mrOk behind, which would make the check below
    // pass by itself.
    w.setResult(0);
    w.btnNextClick();
    EXPECT_EQ(w.result(), int(mrOk));

    // "Add": its second page wants a region, and Previous goes back to the sample editor.
    w.btnPreviousClick();
    w.xbxAdd->setChecked(true);
    w.btnNextClick();
    ASSERT_EQ(w.pc->currentWidget(), w.tsAdd);
    w.btnNextClick();
    // "Add" needs two pages after the first, so the button reads Finish only here and returns to
    // Next when Previous leads back to the sample editor.
    ASSERT_EQ(w.pc->currentWidget(), w.tsAdd2);
    EXPECT_EQ(w.btnNext->text(), QStringLiteral("&Finish"));
    w.xbxAddToNonscroll->setChecked(false);
    w.xbxAddToScroll->setChecked(false);
    w.setResult(0);
    answers.ExpectBox(QStringLiteral("Please check either the Header section or the main help text area to add the formatted text to."), IDOK);
    w.btnNextClick();
    EXPECT_EQ(w.result(), 0);
    w.btnPreviousClick();
    EXPECT_EQ(w.pc->currentWidget(), w.tsAdd);
    EXPECT_EQ(w.btnNext->text(), QStringLiteral("&Next"));
    // The first page still lies behind the sample editor, so there is somewhere to go back to.
    EXPECT_TRUE(w.btnPrevious->isEnabled());
}

// The variable run: page text (whole words, letter case ignored, two tokens and two log
// lines for a word twice), a contents title (the first occurrence, letter case kept) in the
// row and both trees, keywords in Keys and their KeysTopics rows, the report read back by
// LibreOffice, and the end on the first page.
TEST_F(GlobalChangesRun, TheVariableRunReplacesTextTitlesAndKeywordsAndWritesItsReport)
{
    QV_REQUIRE_TOOL(soffice, "soffice", "libreoffice-writer-nogui");
    int id = 0;
    {
        // The window and its dm do not exist yet, so the page is looked up on a separate read-only
        // connection, closed before the project is changed.
        Connection c;
        c.Open(project, OpenMode::ReadOnly);
        DataSet ds(&c);
        ds.SetCommandText(QStringLiteral("select ID from Topics where PageType <> 'H' order by ID"));
        ds.Open();
        id = ds.FieldByName(u"ID").AsInteger();
        c.Close();
    }
    ASSERT_GT(id, 0);
    // The blobs are binary and are bound as parameters. The body holds the word twice, in
    // different letter case, plus "widgets", so two tokens are expected there; the title holds it
    // twice in the same case, so only its first place may change.
    Before(QStringLiteral("UPDATE Topics SET Title = 'Widget and Widget', RV = :R, RVNonscroll = :N WHERE ID = :I"),
           {{QStringLiteral("R"), Page(QStringLiteral("One widget, another WIDGET; widgets stay."))},
            {QStringLiteral("N"), Page(QStringLiteral("Plain header"))},
            {QStringLiteral("I"), id}});
    Before(QStringLiteral("UPDATE Keys SET Keyword = 'Widget tips' WHERE ID = (select min(ID) from Keys)"));
    // The rows differ in the first letter's case. Keywords are matched with letter case kept, so
    // the row of 'a' becomes "[$ProductName] tips" while the row of 'b' stays "widget tips".
    Before(QStringLiteral("INSERT INTO KeysTopics (Keyword, ContextString, Title) VALUES ('Widget tips', 'a', 'A'), "
                          "('widget tips', 'b', 'B')"));
    TfrmMain &f = Create();
    f.show();
    ASSERT_TRUE(dm && dm->db.Connected());
    // Backup and restore points are switched off, leaving the report as the output under test. The
    // first Next opens the variable page, the second finishes; the word and the variable must be
    // set between them.
    ExpectWizard([](TfrmFormatGlobalChanges &w) {
        w.xbxVariable->setChecked(true);
        w.xbxBackup->setChecked(false);
        w.xbxRestorePoints->setChecked(false);
        w.btnNextClick();
        w.fldVText->setText(QStringLiteral("Widget"));
        w.fldV->setCurrentIndex(w.fldV->findText(QStringLiteral("[$ProductName]")));
        w.btnNextClick();
    });
    ExpectDone();
    f.mnuFormatGlobalChangesClick();

    RVDocument body = Stored(Blob("Topics", "RV", id));
    EXPECT_EQ(body.GetPlainText().trimmed(), QStringLiteral("One [$ProductName], another [$ProductName]; widgets stay."));
    EXPECT_EQ(Scalar(QStringLiteral("select Title from Topics where ID = %1").arg(id)),
              QStringLiteral("[$ProductName] and Widget"));
    // The title lives in the database row, in the node's record and in the text the tree displays.
    // They are checked separately, as updating one does not show that the others followed.
    ASSERT_TRUE(Rec(f.vtC, Entry(f.vtC, id)));
    EXPECT_EQ(Rec(f.vtC, Entry(f.vtC, id))->Title, QStringLiteral("[$ProductName] and Widget"));
    EXPECT_EQ(f.vtC->Text(Entry(f.vtC, id), 0), QStringLiteral("[$ProductName] and Widget")) << "the tree shows the old title";
    if (Entry(f.vtNav, id)) { // the navigation list, when it is filled
        EXPECT_EQ(Rec(f.vtNav, Entry(f.vtNav, id))->Title, QStringLiteral("[$ProductName] and Widget"));
    }
    EXPECT_EQ(Scalar(QStringLiteral("select Keyword from Keys where ID = (select min(ID) from Keys)")),
              QStringLiteral("[$ProductName] tips"));
    EXPECT_EQ(Scalar(QStringLiteral("select group_concat(Keyword, '|') from KeysTopics where ContextString in ('a', 'b') "
                                    "order by ContextString")),
              QStringLiteral("[$ProductName] tips|widget tips"));
    EXPECT_EQ(f.vtC->FocusedNode(), f.vtC->GetFirst()) << "the run ends on the first page";

    const QStringList reports = QDir(IncludeTrailingSlash(f.kxIni->CurrentProjectDataPath) + QStringLiteral("Reports"))
                                    .entryList({QStringLiteral("Global Changes - Variables *.rtf")}, QDir::Files);
    // Exactly one report is required, because the first name found is the one converted below.
    ASSERT_EQ(reports.size(), 1);
    // LibreOffice's profile and output stay on a plain path.
    QTemporaryDir plain;
    const QString rtf = plain.path() + QStringLiteral("/report.rtf");
    ASSERT_TRUE(QFile::copy(f.kxIni->CurrentProjectDataPath + QStringLiteral("/Reports/") + reports[0], rtf));
    QProcess office;
    // Error output is merged into the normal output, so the readAll in the failure message below
    // shows both.
    office.setProcessChannelMode(QProcess::MergedChannels);
    // The profile folder inside the temporary directory keeps this conversion apart from a
    // LibreOffice the user may have running. The output takes the base name of the input, so
    // report.rtf becomes report.txt.
    office.start(soffice, {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(plain.path() + QStringLiteral("/lo")).toString(),
                           QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
                           QStringLiteral("txt:Text (encoded):UTF8"), QStringLiteral("--outdir"), plain.path(), rtf});
    // The limit is 240000 ms, four minutes. On a timeout the process is killed before the
    // assertion leaves the test.
    const bool done = office.waitForFinished(240000);
    if (!done)
        office.kill();
    ASSERT_TRUE(done) << office.readAll().toStdString();
    QFile txt(plain.path() + QStringLiteral("/report.txt"));
    ASSERT_TRUE(txt.open(QIODevice::ReadOnly));
    // Runs of spaces come back as other space characters: lines are compared simplified.
    QStringList lines;
    // A byte order mark left on the first line would defeat the startsWith check below. simplified
    // also drops a carriage return that splitting at the line feed leaves behind.
    for (const QString &l : QString::fromUtf8(txt.readAll()).split(QLatin1Char('\n')))
        lines << QString(l).remove(QChar(0xFEFF)).simplified();
    const QString text = lines.join(QLatin1Char('\n'));
    EXPECT_TRUE(lines.value(0).startsWith(QStringLiteral("Global Changes - Variables "))) << text.toStdString();
    for (const char *line : {"Checking Topics", "Checking Popups", "Checking Contents", "Checking Index",
                             "Inserted Variable in Contents Title [Widget and Widget]",
                             "Inserted Variable in Keyword [Widget tips]"})
        EXPECT_TRUE(lines.contains(QLatin1String(line))) << line << "\n" << text.toStdString();
    // Whole lines are counted, so the "Contents Title" line is not included. The two lines stand
    // for the two tokens in the body, and the brackets hold the title as it was before its own
    // replacement.
    EXPECT_EQ(lines.count(QStringLiteral("Inserted Variable in Title [Widget and Widget]")), 2) << text.toStdString();
}

// "Add" with the header box alone writes the sample document kept for the next wizard; a page
// whose row cannot be written stays as stored while the run goes on; restore points rotate
// with N = 5 and none is written with N = 0.
TEST_F(GlobalChangesRun, AddKeepsItsDocumentAPageThatCannotBeWrittenStaysAndRestorePointsRotate)
{
    TfrmMain &f = Create();
    f.show();
    ASSERT_TRUE(dm && dm->db.Connected());
    const int first = FirstTopic();
    // The next page after the first one by ID, so the run has one page it can write and another
    // one it cannot.
    const int refused = Scalar(QStringLiteral("select ID from Topics where PageType <> 'H' and ID > %1 order by ID limit 1").arg(first)).toInt();
    ASSERT_GT(refused, first);
    // The trigger makes an UPDATE of this one row fail and leaves other rows writable. It is
    // created after the window has opened the project.
    Sqlite(project, QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Topics WHEN NEW.ID = %1 BEGIN "
                                   "SELECT RAISE(ABORT, 'the disk is full'); END;").arg(refused));
    // Taken before the run, these blobs are the reference for the regions that must come out byte
    // for byte the same.
    const QByteArray refusedMain = Blob("Topics", "RV", refused), refusedHeader = Blob("Topics", "RVNonscroll", refused);
    const QByteArray firstMain = Blob("Topics", "RV", first);
    // Five points of the first topic, the oldest written first.
    const QString dataPath = IncludeTrailingSlash(f.kxIni->CurrentProjectDataPath);
    const QString folder = RestorePointFolder(dataPath, RestorePointKind::Topic, first);
    QDir().mkpath(folder);
    for (int i = 1; i <= 5; ++i)
        for (const char *prefix : {"TS", "TN"}) {
            // The number is padded to eight digits, so i = 1 gives TS00000001.qvr and
            // TN00000001.qvr, the pair expected to disappear.
            QFile p(folder + QStringLiteral("/%1%2.qvr").arg(QLatin1String(prefix)).arg(i, 8, 10, QLatin1Char('0')));
            ASSERT_TRUE(p.open(QIODevice::WriteOnly));
            p.write("old");
            // The time passed for i = 1 is -600 + 60 = -540 seconds from now, for i = 5 it is
            // -300, so the numbering and the intended age agree and both lie before the run.
            p.setFileTime(QDateTime::currentDateTime().addSecs(-600 + i * 60), QFileDevice::FileModificationTime);
        }
    // The folder already holds five pairs, which is the limit. The run adds a sixth, so the pair
    // numbered 1 has to go and five of each kind remain.
    f.I_RESTORE_POINT_COUNT = 5;
    // Three Next clicks: from the options to the sample editor, on to the region page, and finish.
    // The text must be loaded while the editor page is open, and adding it at the top is what
    // makes the banner item 0 of the header.
    auto chooseAdd = [](TfrmFormatGlobalChanges &w) {
        w.xbxAdd->setChecked(true);
        w.xbxBackup->setChecked(false);
        w.xbxRestorePoints->setChecked(true);
        w.btnNextClick();
        w.rv->Clear();
        w.rv->LoadText(QStringLiteral("Added banner"), 0, 0);
        w.rv->Format();
        w.btnNextClick();
        w.xbxAddToNonscroll->setChecked(true);
        w.xbxAddToScroll->setChecked(false);
        w.xbxAddAsNewParaTop->setChecked(true);
        w.btnNextClick();
    };
    ExpectWizard(chooseAdd);
    // The completion box is expected although one page is refused: that failure goes to the log
    // and does not stop the run.
    ExpectDone();
    // Must exist before the click, since the message is logged while the command runs.
    LogCapture log;
    f.mnuFormatGlobalChangesClick();
    EXPECT_TRUE(log.Contains(QStringLiteral("LoadTopicHidden exception: "))) << "the refused page was not reported";

    const RVDocument header = Stored(Blob("Topics", "RVNonscroll", first));
    ASSERT_GT(header.ItemCount(), 0);
    EXPECT_EQ(header.GetItemText(0), QStringLiteral("Added banner"));
    EXPECT_EQ(Blob("Topics", "RV", first), firstMain) << "the main text changed without its box";
    EXPECT_EQ(Blob("Topics", "RV", refused), refusedMain);
    EXPECT_EQ(Blob("Topics", "RVNonscroll", refused), refusedHeader);
    // The point is there even though the row update failed, so writing it does not depend on the
    // page being saved.
    EXPECT_FALSE(QDir(RestorePointFolder(dataPath, RestorePointKind::Topic, refused)).entryList(QDir::Files).isEmpty())
        << "the refused page got no restore point";
    const QStringList ts = QDir(folder).entryList({QStringLiteral("TS*.qvr")}, QDir::Files);
    EXPECT_EQ(ts.size(), 5);
    EXPECT_FALSE(ts.contains(QStringLiteral("TS00000001.qvr"))) << "the oldest point stayed";
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/TN00000001.qvr")));
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("TN*.qvr")}, QDir::Files).size(), 5);
    // The default of -1 equals none of the expected values, so a key that was never written fails
    // the check instead of passing.
    EXPECT_EQ(ReadIniInteger(iniFile, QStringLiteral("Preferences"), QStringLiteral("GlobalChangesLastOptionChosen"), -1), 5);
    EXPECT_EQ(ReadIniInteger(iniFile, QStringLiteral("Preferences"), QStringLiteral("GlobalChangesAddAsNewParaTop"), -1), 1);
    EXPECT_EQ(ReadIniInteger(iniFile, QStringLiteral("Preferences"), QStringLiteral("GlobalChangesAddToScroll"), -1), 0);

    // The next wizard opens with the document added last.
    ASSERT_TRUE(QFile::exists(dataPath + QStringLiteral("Misc/LastGlobalAdd.qv")));
    {
        // LoadSettings is not called here, so the sample text does not depend on it.
        TfrmFormatGlobalChanges next(&f);
        next.FormShow();
        EXPECT_EQ(next.rv->GetPlainText().trimmed(), QStringLiteral("Added banner"));
    }

    // With N = 0 no point is written.
    f.I_RESTORE_POINT_COUNT = 0;
    // The points of the first run are removed so that any file found afterwards comes from the
    // second one. The restore point box stays checked below, which leaves the count of 0 as the
    // only reason for none to be written.
    QDir(folder).removeRecursively();
    ExpectWizard([](TfrmFormatGlobalChanges &w) {
        w.xbxDelete->setChecked(true);
        w.xbxBackup->setChecked(false);
        w.xbxRestorePoints->setChecked(true);
        w.btnNextClick();
        w.btnNextClick();
    });
    ExpectDone();
    f.mnuFormatGlobalChangesClick();
    EXPECT_TRUE(QDir(folder).entryList({QStringLiteral("*.qvr")}, QDir::Files).isEmpty());
}

// "FindTextStyles" with the colour alone changes every style of that colour whatever its font,
// and the keys are written as the wizard left them.
TEST_F(GlobalChangesRun, AColourAloneFindsItsStylesAndTheKeysAreRemembered)
{
    // Red sits in the lowest byte of these colour values, so 0x0000FF is red, and it is remembered
    // in the ini file as decimal 255.
    const int red = 0x0000FF, green = 0x00FF00;
    int id = 0;
    {
        Connection c;
        c.Open(project, OpenMode::ReadOnly);
        DataSet ds(&c);
        ds.SetCommandText(QStringLiteral("select ID from Topics where PageType <> 'H' order by ID"));
        ds.Open();
        id = ds.FieldByName(u"ID").AsInteger();
        c.Close();
    }
    Before(QStringLiteral("UPDATE Topics SET RV = :R WHERE ID = :I"), {{QStringLiteral("R"), Page(QStringLiteral("red words"), red)},
                                                                       {QStringLiteral("I"), id}});
    TfrmMain &f = Create();
    f.show();
    ExpectWizard([red, green](TfrmFormatGlobalChanges &w) {
        w.xbxFindFont->setChecked(true);
        w.xbxBackup->setChecked(false);
        w.xbxRestorePoints->setChecked(false);
        w.btnNextClick();
        // The other criteria and replacements are switched off explicitly, so neither defaults nor
        // remembered settings can narrow the search or change more than the colour.
        for (QGroupBox *g : {w.grpFindFont, w.grpFindSize, w.grpFindOptions, w.grpReplaceFont, w.grpReplaceSize,
                             w.grpReplaceOptions})
            g->setChecked(false);
        w.grpFindColor->setChecked(true);
        w.cobFindColor->SetSelected(TColor(red));
        w.grpReplaceColor->setChecked(true);
        w.cobReplaceColor->SetSelected(TColor(green));
        w.btnNextClick();
    });
    ExpectDone();
    f.mnuFormatGlobalChangesClick();
    const RVDocument doc = Stored(Blob("Topics", "RV", id));
    ASSERT_GT(doc.ItemCount(), 0);
    // The style is reached through the item, so the check holds wherever the red style sits in the
    // page's style list.
    EXPECT_EQ(doc.Style().TextStyles[doc.GetItemStyle(0)].Color, green);
    for (const auto &[key, value] : std::initializer_list<std::pair<const char *, const char *>>{
             {"GlobalChangesLastOptionChosen", "3"},
             {"GlobalChangesFindTextFontName", ""},
             {"GlobalChangesFindTextFontSize", "10"},
             {"GlobalChangesFindTextFontNameChecked", "0"},
             {"GlobalChangesFindTextColorChecked", "1"},
             {"GlobalChangesFindTextFontColor", "255"}})
        EXPECT_EQ(Ini("Preferences", key), QLatin1String(value)) << key;
}

// With the translations tab shown a format change touches the translated pages only and ends
// on the first of them; a failing backup is shown and changes no page.
TEST_F(GlobalChangesRun, TheTranslationTabTakesTheChangeAndAFailingBackupChangesNothing)
{
    TfrmMain &f = GermanWelcome();
    // The tab showing when the command starts decides which pages it works on, so it is set first
    // and pending events are processed before the click.
    f.pcMain->setCurrentWidget(f.tsTranslations);
    QCoreApplication::processEvents();
    // Joins the main text of the project pages into one string, so a single comparison covers
    // them. hex turns the binary blobs into plain text that can be joined and compared.
    const QString projectBefore = Scalar(QStringLiteral("select group_concat(hex(RV)) from Topics"));
    ExpectWizard([](TfrmFormatGlobalChanges &w) {
        w.xbxChangeFontsTo->setChecked(true);
        w.xbxBackup->setChecked(false);
        w.xbxRestorePoints->setChecked(false);
        w.btnNextClick();
        w.cmbChangeAllToNewFontname->setEditText(QStringLiteral("DejaVu Serif"));
        w.btnNextClick();
    });
    ExpectDone();
    f.mnuFormatGlobalChangesClick();
    EXPECT_EQ(Scalar(QStringLiteral("select group_concat(hex(RV)) from Topics")), projectBefore) << "a project page changed";
    // The command has changed the stored rows, so the data set is read again before it is walked.
    dm->dsTrT.Requery();
    int seen = 0;
    for (dm->dsTrT.First(); !dm->dsTrT.Eof(); dm->dsTrT.Next()) {
        const RVDocument doc = Stored(dm->dsTrT.FieldByName(u"RVTranslation").AsBytes());
        if (doc.IsEmpty())
            continue;
        // Pages with an empty document are skipped. The count makes sure at least one was
        // examined, as otherwise the loop would pass without checking a font.
        ++seen;
        for (const RVTextStyle &t : doc.Style().TextStyles)
            EXPECT_EQ(t.FontName, QStringLiteral("DejaVu Serif"));
    }
    EXPECT_GT(seen, 0);
    EXPECT_EQ(f.vtTrT->FocusedNode(), f.vtTrT->GetFirst());
    // The focused node and the current page ID are separate state; if they differed, the window
    // would show one page as selected while working on another.
    EXPECT_EQ(f.I_TR_CURRENT_TOPIC_ID, Rec(f.vtTrT, f.vtTrT->GetFirst())->TableID);

    // A backup that cannot be made: the author is told and no page changes.
    SetIni("IDE", "LastProject", Dir() + QStringLiteral("/gone.mdb"));
    // A new baseline for the second run. It covers the project's own pages, because the contents
    // tab is the one shown for that run.
    const QString trBefore = Scalar(QStringLiteral("select group_concat(hex(RV)) from Topics"));
    f.pcMain->setCurrentWidget(f.tsContentsTopics);
    ExpectWizard([](TfrmFormatGlobalChanges &w) {
        w.xbxDelete->setChecked(true);
        w.xbxBackup->setChecked(true);
        w.btnNextClick();
        w.xbxDeleteFromScroll->setChecked(true);
        w.btnNextClick();
    });
    // Only the error box is queued, with no completion box after it: the run has to stop at the
    // failed backup, before the deletion reaches a page.
    answers.ExpectBox(QStringLiteral("The project file was not found"), IDOK);
    f.mnuFormatGlobalChangesClick();
    EXPECT_EQ(Scalar(QStringLiteral("select group_concat(hex(RV)) from Topics")), trBefore) << "a page changed after the failed backup";
}

} // namespace
} // namespace qv::test
