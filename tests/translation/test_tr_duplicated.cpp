// Deal with Duplicated Text in the window, on the German Welcome project: the options
// through the dialog, the run, the language reloaded and the RTF report read back by
// LibreOffice.

#include "TranslationFixture.h"

#include "RequireTool.h"
#include "common/qv_Progress.h"
#include "pages/qv_PageBlob.h"
#include "platform/database/Connection.h"
#include "platform/database/DataSet.h"
#include "platform/database/Field.h"
#include "platform/richtext/RVStream.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/richtext/formats/RVPrint.h"
#include "platform/system/Exception.h"
#include "translation/qv_TrDuplicatedText.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>

namespace qv::test {

// ---- The command in the window ---------------------------------------------------------------

class DuplicatedTextCommand : public TranslationTest {
protected:
    // Two topics sharing one title, the first translated, the second not.
    void ShareTitle(TfrmMain &f)
    {
        // The rows are written straight to the translation database through dm, so the window is
        // needed only as a sign that a project is open.
        Q_UNUSED(f);
        DataSet q(&dm->dbTr);
        q.SetCommandText(QStringLiteral("select ID from TranslatedTopics order by ID"));
        q.Open();
        ASSERT_GE(q.RecordCount(), 2);
        // Ordering by ID makes the two lowest ids first and second, so each run of the test picks
        // the same topics.
        first = q.FieldByName(u"ID").AsInteger();
        q.Next();
        second = q.FieldByName(u"ID").AsInteger();
        // This row can serve as a source: its translation differs from the original and its status
        // is 2, which passes either source threshold.
        Execute(dm->dbTr,
                QStringLiteral("UPDATE TranslatedTopics SET OriginalTitle='Welcome', TranslatedTitle='Willkommen', StatusIndex=2 WHERE ID=:I"),
                {{QStringLiteral("I"), first}});
        // This row can be a target: its translation still equals the original, and status 0 is
        // admitted in every target mode.
        Execute(dm->dbTr,
                QStringLiteral("UPDATE TranslatedTopics SET OriginalTitle='Welcome', TranslatedTitle='Welcome', StatusIndex=0 WHERE ID=:I"),
                {{QStringLiteral("I"), second}});
        // The SQL above changed rows behind the loaded language, so it is loaded again before the
        // command runs.
        dm->LoadTranslationLanguage(QStringLiteral("German"));
    }
    QString Title(int id)
    {
        // The query goes to the database file itself rather than to the datasets in dm, so a test
        // sees what was really stored.
        return Sqlite(dm->TranslationDatabaseFile(QStringLiteral("German")),
                      QStringLiteral("select TranslatedTitle from TranslatedTopics where ID=%1").arg(id));
    }
    // The options dialog answered with titles applied (the source is the contents' titles,
    // so the targets are the keywords; the titles are reached through a nonscroll source).
    void AnswerOptions(std::function<void(TfrmTrDuplicatedText &)> set, int result = mrOk)
    {
        // The answer is registered first and used later, when the command opens the dialog, hence
        // the capture of set and result by value. Locals that a caller's own lambda captures by
        // reference must live until the command has returned.
        answers.ExpectDialog(QStringLiteral("TfrmTrDuplicatedText"), [set, result](QDialog &d) {
            // The cast is unchecked and rests on the class name given to ExpectDialog.
            auto &dlg = static_cast<TfrmTrDuplicatedText &>(d);
            if (set)
                set(dlg);
            return result;
        });
    }
    int first = 0, second = 0;
};

TEST_F(DuplicatedTextCommand, ReportOfARunIsSavedAsRtfAndPreviewed)
{
    TfrmMain &f = GermanWelcome();
    ShareTitle(f);
    QAction *unprotect = f.Action(QStringLiteral("mnuTrUnprotect"));
    ASSERT_TRUE(unprotect);
    // Starting unticked lets the test see the command tick the action for the time of the dialog
    // and untick it again afterwards.
    unprotect->setChecked(false);
    // Text that is no number is read as the titles source, which is why the dialog is expected to
    // open with that choice.
    f.SetProjectProperty(129, QStringLiteral("abc"));
    f.SetProjectProperty(134, QStringLiteral("Yes"));
    bool sawUnprotected = false;
    AnswerOptions([&](TfrmTrDuplicatedText &d) {
        // The state has to be sampled while the dialog is open, because it is already restored
        // when the command returns.
        sawUnprotected = unprotect->isChecked();
        EXPECT_TRUE(d.cbxSearchTitles->isChecked());
        EXPECT_FALSE(d.xbxApplyTitles->isEnabled());
        d.cbxSearchNonscroll->setChecked(true); // titles become a target
        d.xbxApplyTitles->setChecked(true);
        d.xbxApplyHelpText->setChecked(false);
    });
    int previews = 0;
    // The hook stays installed for the second run too, so the count is checked before that run
    // starts.
    f.ShowDuplicatedTextPreview = [&](RichViewEdit &) { ++previews; };
    f.mnuTrDealwithDuplicatedTextClick();
    EXPECT_TRUE(sawUnprotected);
    EXPECT_FALSE(unprotect->isChecked());
    EXPECT_EQ(previews, 1);
    // The dialog's choices replace the stored values: 129 goes from abc to 1 for nonscroll, and
    // 136 becomes No because the help text box was unticked.
    EXPECT_EQ(f.GetProjectProperty(129), "1");
    EXPECT_EQ(f.GetProjectProperty(134), "Yes");
    EXPECT_EQ(f.GetProjectProperty(136), "No");
    // Both shared datasets must come back closed and attached to dm->db, not to the translation
    // database, since other code expects them that way.
    EXPECT_FALSE(dm->dsX.Active());
    EXPECT_FALSE(dm->dsX2.Active());
    EXPECT_EQ(dm->dsX.GetConnection(), &dm->db);
    EXPECT_EQ(dm->dsX2.GetConnection(), &dm->db);
    const QString file = f.LastDuplicatedTextReport;
    EXPECT_TRUE(QFileInfo(file).fileName().startsWith("DuplicatedText ")) << file.toStdString();
    // Both sides are made absolute, so a relative data path or a doubled separator cannot make
    // equal folders look different.
    EXPECT_EQ(QFileInfo(file).absolutePath(), QFileInfo(f.Settings.CurrentTrProjectDataPath + "/Reports").absoluteFilePath());
    EXPECT_FALSE(QFileInfo(file).fileName().contains(':'));
    ASSERT_TRUE(QFile::exists(file));

    // A titles run: the second topic takes the first's title; the tree shows it after the reload.
    Execute(dm->dbTr, QStringLiteral("UPDATE TranslatedKeys SET KeywordOriginal='Welcome', KeywordTranslated='Willkommen', StatusIndex=2"),
            {});
    // The update above has no WHERE, so each keyword row becomes the pair Welcome and Willkommen.
    // With the index as the source, that pair fits the second topic's unfinished title.
    AnswerOptions([](TfrmTrDuplicatedText &d) {
        d.cbxSearchIndex->setChecked(true);
        d.xbxApplyTitles->setChecked(true);
    });
    f.mnuTrDealwithDuplicatedTextClick();
    EXPECT_EQ(Title(second), "Willkommen");
    EXPECT_EQ(Title(first), "Willkommen");
    bool shown = false;
    // Rec is tested before TableID is read, and one node carrying the second topic's id is enough.
    for (PVirtualNode n = f.vtTrT->GetFirst(); n; n = f.vtTrT->GetNext(n))
        if (Rec(f.vtTrT, n) && Rec(f.vtTrT, n)->TableID == second)
            shown = true;
    EXPECT_TRUE(shown);

    // The conversion comes last, so the checks above are made whether or not the tool is at hand.
    QV_REQUIRE_TOOL(soffice, "soffice", "libreoffice-writer-nogui");
    // A profile folder of its own keeps the conversion apart from the user's LibreOffice settings
    // and from an instance already running.
    QTemporaryDir out, profile;
    QProcess p;
    // With merged channels the failure message further down also carries what soffice wrote to its
    // error output.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(soffice, {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
                      QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
                      QStringLiteral("txt:Text (encoded):UTF8"), QStringLiteral("--outdir"), out.path(), f.LastDuplicatedTextReport});
    // The limit is four minutes, as a first start has to fill the empty profile. A process that
    // never started fails here too.
    ASSERT_TRUE(p.waitForFinished(240000));
    // The converter keeps the report's base name and changes only the suffix, so the result is
    // found under that name in the output folder.
    QFile txt(out.path() + QLatin1Char('/') + QFileInfo(f.LastDuplicatedTextReport).completeBaseName() + QStringLiteral(".txt"));
    ASSERT_TRUE(txt.open(QIODevice::ReadOnly)) << p.readAll().toStdString();
    const QString text = QString::fromUtf8(txt.readAll());
    EXPECT_TRUE(text.contains("Dealing with Duplicated Text [Welcome] German")) << text.toStdString();
    EXPECT_TRUE(text.contains("Searching for Translated Text in the Index")) << text.toStdString();
    EXPECT_TRUE(text.contains("[Title] Original Topic Title = \"Welcome\"")) << text.toStdString();
    EXPECT_TRUE(text.contains("Summary")) << text.toStdString();
    EXPECT_TRUE(text.contains("changes made to Titles.")) << text.toStdString();
    EXPECT_TRUE(text.contains("This Report has been saved to:")) << text.toStdString();
}

TEST_F(DuplicatedTextCommand, NothingReplacedStillWritesTheReport)
{
    TfrmMain &f = GermanWelcome();
    // With the folder gone, the report can exist afterwards only if the command creates the folder
    // itself.
    QDir(f.Settings.CurrentTrProjectDataPath + "/Reports").removeRecursively();
    AnswerOptions([](TfrmTrDuplicatedText &d) {
        d.cbxSearchIndex->setChecked(true);
        // The index is the source and never applies to itself, so with the other four boxes
        // unticked no target kind is left.
        for (QCheckBox *b : {d.xbxApplyTitles, d.xbxApplyNonscroll, d.xbxApplyHelpText, d.xbxApplyStrings})
            b->setChecked(false);
    });
    RVDocument seen;
    // The document is taken out of the editor inside the hook, because the checks run after the
    // command has returned.
    f.ShowDuplicatedTextPreview = [&](RichViewEdit &e) { seen = e.GetDocument(); };
    f.mnuTrDealwithDuplicatedTextClick();
    ASSERT_TRUE(QFile::exists(f.LastDuplicatedTextReport));
    ASSERT_GE(seen.ItemCount(), 1);
    RVTable *header = seen.GetTable(0);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->Cell(0, 0)->Color, 9035260);
    QStringList lines = seen.GetPlainText().split("\r\n");
    // Blank lines are dropped so that the indexes below count only lines with text. Summary
    // directly after the search line shows that no replacement was listed.
    lines.removeAll(QString());
    ASSERT_GE(lines.size(), 6);
    EXPECT_EQ(lines.at(0), "Dealing with Duplicated Text [Welcome] German");
    EXPECT_EQ(lines.at(2), "Searching for Translated Text in the Index");
    EXPECT_EQ(lines.at(3), "Summary");
    EXPECT_EQ(lines.at(4), "This Report has been saved to:");
    EXPECT_EQ(lines.at(5), f.LastDuplicatedTextReport);
}

TEST_F(DuplicatedTextCommand, CancelInTheDialogOrTheProgressBox)
{
    TfrmMain &f = GermanWelcome();
    ShareTitle(f);
    QAction *unprotect = f.Action(QStringLiteral("mnuTrUnprotect"));
    unprotect->setChecked(false);
    f.SetProjectProperty(129, QStringLiteral("2"));
    // A different source is picked before cancelling, so the property still reading 2 proves that
    // the choice was dropped.
    AnswerOptions([](TfrmTrDuplicatedText &d) { d.cbxSearchTitles->setChecked(true); }, mrCancel);
    int previews = 0;
    f.ShowDuplicatedTextPreview = [&](RichViewEdit &) { ++previews; };
    f.mnuTrDealwithDuplicatedTextClick();
    EXPECT_FALSE(unprotect->isChecked());
    EXPECT_EQ(f.GetProjectProperty(129), "2");
    EXPECT_TRUE(f.LastDuplicatedTextReport.isEmpty());

    // Cancel pressed in the progress box as the first apply routine starts.
    Execute(dm->dbTr, QStringLiteral("UPDATE TranslatedKeys SET KeywordOriginal='Welcome', KeywordTranslated='Willkommen', StatusIndex=2"),
            {});
    AnswerOptions([](TfrmTrDuplicatedText &d) {
        d.cbxSearchIndex->setChecked(true);
        d.xbxApplyTitles->setChecked(true);
    });
    // The hook is called with the name of a routine as it starts. Here it serves only as a moment
    // to press Cancel: it throws nothing and ignores the name.
    f.DuplicatedTextFailHook = [&f](const char *) {
        for (TfrmProgress *p : f.findChildren<TfrmProgress *>())
            p->CancelPressed = true;
    };
    f.mnuTrDealwithDuplicatedTextClick();
    EXPECT_EQ(previews, 0);
    EXPECT_TRUE(f.LastDuplicatedTextReport.isEmpty());
    // This holds when the folder is absent and also when it exists without a report in it.
    EXPECT_FALSE(QDir(f.Settings.CurrentTrProjectDataPath + "/Reports").exists() &&
                 !QDir(f.Settings.CurrentTrProjectDataPath + "/Reports").entryList({"DuplicatedText*"}).isEmpty());
    EXPECT_FALSE(unprotect->isChecked());
    EXPECT_FALSE(dm->dsX.Active());
    EXPECT_EQ(dm->dsX2.GetConnection(), &dm->db);
    // Cancelled before the first target row: nothing changed.
    EXPECT_EQ(Title(second), "Welcome");
}

TEST_F(DuplicatedTextCommand, Screenshot)
{
    const QByteArray shots = qgetenv("QV_SCREENSHOT_DIR");
    if (shots.isEmpty())
        GTEST_SKIP() << "QV_SCREENSHOT_DIR names the folder for the pictures";
    TfrmMain &f = GermanWelcome();
    ShareTitle(f);
    const QString dir = QString::fromLocal8Bit(shots);
    Execute(dm->dbTr, QStringLiteral("UPDATE TranslatedKeys SET KeywordOriginal='Welcome', KeywordTranslated='Willkommen', StatusIndex=2"),
            {});
    AnswerOptions([&](TfrmTrDuplicatedText &d) {
        d.cbxSearchIndex->setChecked(true);
        d.xbxApplyTitles->setChecked(true);
        // The dialog is shown and its events processed before the grab, so that the picture has
        // the finished layout.
        d.show();
        QCoreApplication::processEvents();
        d.grab().save(dir + "/duplicated_options.png");
        d.hide();
    });
    f.ShowDuplicatedTextPreview = [&](RichViewEdit &e) {
        RVPrint print;
        // The order matters: the source is assigned, the pages are laid out from it, and only then
        // is page 1 drawn.
        print.AssignSource(e.GetDocument());
        print.FormatPages();
        print.PageImage(1, 96).save(dir + "/duplicated_report.png");
    };
    f.mnuTrDealwithDuplicatedTextClick();
}

} // namespace qv::test
