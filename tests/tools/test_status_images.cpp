// Status Images: list files written and read through the profile functions, the 20 rows and
// their commands, the list commands, Enable, OK and the reset of every page's status, on a
// folder of real bitmaps and a project made from the template.

#include "tools/qv_StatusImages.h"

#include "common/KxIni.h"
#include "common/mz_IniFuncs.h"
#include "common/qv_GetResponse.h"
#include "common/qv_UITexts.h"
#include "data/qv_DataHost.h"
#include "data/qv_PropertyNumbers.h"
#include "data/qv_dm.h"
#include "platform/database/Connection.h"
#include "platform/forms/Dialogs.h"
#include "platform/system/Exception.h"
#include "platform/system/ProfileIni.h"
#include "platform/system/SystemInfo.h"
#include "platform/tree/VirtualTree.h"
#include "LogCapture.h"
#include "ScriptedAnswerer.h"
#include "TempDir.h"

#include <QApplication>
#include <QCheckBox>
#include <QRegularExpression>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QProcess>

namespace qv::test {
namespace {

class Host : public TDataHost {
public:
    int loads = 0, trees = 0;
    void LoadStatusImages() override { ++loads; }
    void LoadVContentsTree() override { ++trees; }
};

class StatusImages : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        answers.Install();
        CreateUIStringLists();
        LoadUILanguage(QStringLiteral("English"));
        folder = Dir() + QStringLiteral("/Status Images");
        QDir().mkpath(folder);
        ini.DirStatusImages = folder;
        host.kxIni = &ini;
        Bitmap(QStringLiteral("Done.bmp"), 16);
        Bitmap(QStringLiteral("Open.bmp"), 16);
        Bitmap(QStringLiteral("Big.bmp"), 24);
    }
    void TearDown() override
    {
        form.reset();
        answers.VerifyAllUsed();
        answers.Uninstall();
        FlushProfileCache();
        TempDirTest::TearDown();
    }
    void Bitmap(const QString &name, int size)
    {
        QImage img(size, size, QImage::Format_RGB888);
        img.fill(Qt::green);
        ASSERT_TRUE(img.save(folder + QLatin1Char('/') + name, "BMP"));
    }
    void List(const QString &name, const QStringList &images)
    {
        const QString file = folder + QLatin1Char('/') + name + QStringLiteral(".txt");
        for (int i = 0; i < images.size(); ++i) {
            WriteIniString(file, QStringLiteral("Images"), QString::number(i + 1), images[i]);
            WriteIniString(file, QStringLiteral("Captions"), QString::number(i + 1), images[i].section(u'.', 0, 0));
        }
        FlushProfileCache();
    }
    TfrmStatusImages &Show()
    {
        form = std::make_unique<TfrmStatusImages>(host, dmPtr);
        form->show();
        QCoreApplication::processEvents();
        return *form;
    }
    void Answer(const QString &text, int result = mrOk)
    {
        answers.ExpectDialog(QStringLiteral("frmGetResponse"), [text, result](QDialog &d) {
            static_cast<TfrmGetResponse &>(d).editText->setText(text);
            return result;
        });
    }
    QByteArray Bytes(const QString &file)
    {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    QString Row(int n) { return form->fldImage[size_t(n - 1)]->text() + QLatin1Char('|') + form->fldCaption[size_t(n - 1)]->text(); }
    void Focus(QWidget *w)
    {
        form->activateWindow();
        w->setFocus();
        QApplication::setActiveWindow(form.get());
        QCoreApplication::processEvents();
    }

    ScriptedAnswerer &answers = ScriptedAnswerer::Global();
    Host host;
    TIniSettings ini;
    Tdm *dmPtr = nullptr;
    QString folder;
    std::unique_ptr<TfrmStatusImages> form;
};

TEST_F(StatusImages, ANewListIsTheEightLinesThenASaveWritesTheSizeAndAllTwentyKeys)
{
    List(QStringLiteral("Simple"), {QStringLiteral("Done.bmp")});
    TfrmStatusImages &f = Show();
    // Property 212 empty: "Simple" is checked and loaded.
    ASSERT_TRUE(f.EntryOf(QStringLiteral("Simple")));
    EXPECT_EQ(f.vt->CheckState(f.EntryOf(QStringLiteral("Simple"))), CheckState::Checked);
    EXPECT_EQ(f.CurrentListName(), QStringLiteral("Simple"));
    EXPECT_EQ(Row(1), QStringLiteral("Done.bmp|Done"));

    Answer(QStringLiteral("Draft"));
    f.btnNewImageListClick();
    EXPECT_EQ(Bytes(folder + QStringLiteral("/Draft.txt")),
              QByteArray("[Image Dimensions]\r\nWidth=16\r\nHeight=16\r\n \r\n[Images]\r\n \r\n[Captions]\r\n \r\n"));
    EXPECT_EQ(host.GetProjectProperty(pp::StatusImageList), QStringLiteral("Draft.txt"));
    EXPECT_EQ(f.CurrentListName(), QStringLiteral("Draft"));
    EXPECT_EQ(f.vt->CheckState(f.EntryOf(QStringLiteral("Draft"))), CheckState::Checked);
    EXPECT_EQ(Row(1), QStringLiteral("|"));

    // A picked bitmap names its row's caption when that is empty; a set caption stays.
    f.PickImage(1, folder + QStringLiteral("/Done.bmp"));
    f.fldCaption[1]->setText(QStringLiteral("Mine"));
    f.PickImage(2, folder + QStringLiteral("/Open.bmp"));
    EXPECT_EQ(Row(1), QStringLiteral("Done.bmp|Done"));
    EXPECT_EQ(Row(2), QStringLiteral("Open.bmp|Mine"));
    EXPECT_TRUE(f.ListModified());
    ASSERT_TRUE(f.SaveStatusImagesList());
    FlushProfileCache();
    const QString file = folder + QStringLiteral("/Draft.txt");
    EXPECT_EQ(ReadIniString(file, QStringLiteral("Image Dimensions"), QStringLiteral("Width"), QString()), QStringLiteral("16"));
    EXPECT_EQ(ReadIniString(file, QStringLiteral("Captions"), QStringLiteral("2"), QString()), QStringLiteral("Mine"));
    const QString text = QString::fromLatin1(Bytes(file));
    for (int n = 1; n <= 20; ++n)
        EXPECT_EQ(text.count(QRegularExpression(QStringLiteral("^%1=").arg(n), QRegularExpression::MultilineOption)), 2) << n;

    // A name already there is refused with its path.
    Answer(QStringLiteral("Draft"));
    answers.ExpectBox(QStringLiteral("This file already exists. Please choose a new name. ") + file, IDOK);
    f.btnNewImageListClick();
}

TEST_F(StatusImages, ARowOfAnotherSizeIsRefusedAndTheFileStaysAsItWas)
{
    List(QStringLiteral("Simple"), {QStringLiteral("Big.bmp"), QStringLiteral("Big.bmp"), QStringLiteral("Big.bmp"),
                                    QStringLiteral("Big.bmp"), QStringLiteral("Done.bmp")});
    const QByteArray before = Bytes(folder + QStringLiteral("/Simple.txt"));
    TfrmStatusImages &f = Show();
    answers.ExpectBox(QStringLiteral("Image number 5, is not the same size as Image number 1. All images within a list need to "
                                     "be the same width and height."),
                      IDOK);
    EXPECT_FALSE(f.SaveStatusImagesList());
    EXPECT_EQ(Bytes(folder + QStringLiteral("/Simple.txt")), before);
    f.fldImage[0]->clear();
    answers.ExpectBox(QStringLiteral("The first image cannot be blank."), IDOK);
    EXPECT_FALSE(f.SaveStatusImagesList());
}

TEST_F(StatusImages, RowCommandsMoveTheRowsAndAskBeforeDroppingTheTwentieth)
{
    QStringList twenty;
    for (int i = 0; i < 20; ++i)
        twenty << (i % 2 ? QStringLiteral("Open.bmp") : QStringLiteral("Done.bmp"));
    List(QStringLiteral("Simple"), twenty);
    TfrmStatusImages &f = Show();
    f.fldCaption[19]->setText(QStringLiteral("Last"));
    // Insert on row 3 with row 20 filled: No changes nothing.
    Focus(f.fldImage[2]);
    ASSERT_EQ(f.GetStartingRow(), 3);
    answers.ExpectBox(QStringLiteral("All 20 available rows are currently filled"), IDNO);
    f.InsertRow1Click();
    EXPECT_EQ(Row(3), QStringLiteral("Done.bmp|Done"));
    EXPECT_EQ(Row(20), QStringLiteral("Open.bmp|Last"));
    // Delete on row 19 moves row 20 up; on row 20 it only empties it.
    Focus(f.fldCaption[18]);
    f.popDeleteRowClick();
    EXPECT_EQ(Row(19), QStringLiteral("Open.bmp|Last"));
    EXPECT_EQ(Row(20), QStringLiteral("|"));
    EXPECT_TRUE(f.Picture(20).isNull());
    Focus(f.fldImage[18]);
    f.popDeleteRowClick(); // row 19 again: row 20 is empty now
    Focus(f.fldImage[19]);
    f.fldImage[19]->setText(QStringLiteral("Done.bmp"));
    f.popDeleteRowClick();
    EXPECT_EQ(Row(20), QStringLiteral("|"));
    EXPECT_EQ(Row(18), QStringLiteral("Open.bmp|Open"));
    // Insert on row 3 when row 20 is free: rows move down, row 3 is empty.
    Focus(f.fldImage[2]);
    f.InsertRow1Click();
    EXPECT_EQ(Row(3), QStringLiteral("|"));
    EXPECT_EQ(Row(4), QStringLiteral("Done.bmp|Done"));
}

TEST_F(StatusImages, RenameEnableAndOk)
{
    List(QStringLiteral("Simple"), {QStringLiteral("Done.bmp")});
    TfrmStatusImages &f = Show();
    // Its own name or an empty one does nothing.
    Answer(QStringLiteral("Simple"));
    f.btnRenameImageListClick();
    Answer(QString());
    f.btnRenameImageListClick();
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/Simple.txt")));
    Answer(QStringLiteral("Renamed"));
    f.btnRenameImageListClick();
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/Simple.txt")));
    EXPECT_EQ(f.CurrentListName(), QStringLiteral("Renamed"));
    f.PickImage(2, folder + QStringLiteral("/Open.bmp"));
    ASSERT_TRUE(f.SaveStatusImagesList());
    FlushProfileCache();
    EXPECT_EQ(ReadIniString(folder + QStringLiteral("/Renamed.txt"), QStringLiteral("Images"), QStringLiteral("2"), QString()),
              QStringLiteral("Open.bmp"));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/Simple.txt")));

    // Enable writes 211 and 210 at once.
    EXPECT_FALSE(f.xbxEnableStatusImages->isChecked());
    f.btnEnableStatusImagesClick();
    EXPECT_EQ(host.GetProjectProperty(pp::ShowStatusImages), QStringLiteral("Yes"));
    EXPECT_EQ(host.GetProjectProperty(pp::StatusImagesFolder), folder);
    EXPECT_EQ(f.btnEnableStatusImages->text(), QStringLiteral("Di&sable Status Images"));
    // Preview stores the list and shows it; OK with no checked list asks for one.
    f.btnPreviewClick();
    EXPECT_EQ(host.GetProjectProperty(pp::StatusImageList), QStringLiteral("Renamed.txt"));
    EXPECT_EQ(host.loads, 1);
    f.vt->SetCheckStateDirect(f.EntryOf(QStringLiteral("Renamed")), CheckState::Unchecked);
    answers.ExpectBox(QStringLiteral("Please choose an Image List."), IDOK);
    f.btnOKClick();
    EXPECT_NE(f.result(), QDialog::Accepted);
    f.vt->SetCheckStateDirect(f.EntryOf(QStringLiteral("Renamed")), CheckState::Checked);
    f.btnOKClick();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_TRUE(host.StatusImagesOn);
}

TEST_F(StatusImages, ResetSetsEveryPageAfterABackupAndNothingWhenTheBackupFails)
{
    // A project of its own with two topics and a popup.
    const QString project = Dir() + QStringLiteral("/p/p.mdb");
    QDir().mkpath(Dir() + QStringLiteral("/p"));
    ASSERT_TRUE(QFile::copy(ProgramFolder() + QStringLiteral("/Templates/MasterDatabase.mdb"), project));
    QFile(project).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    {
        Connection c;
        c.Open(project);
        c.Execute(QStringLiteral("INSERT INTO Topics (ParentID, Sequence, PageType, Title, StatusIndex) VALUES (0, 1, 'T', 'A', 0), (0, 2, 'T', 'B', 2)"));
        c.Execute(QStringLiteral("INSERT INTO Popups (Title, StatusIndex) VALUES ('P', 1)"));
    }
    host.ProjectsFolder = Dir() + QStringLiteral("/");
    Tdm data(host);
    qv::dm = &data;
    ASSERT_TRUE(data.OpenProjectDatabase(project, false));
    dmPtr = &data;
    ini.DirStatusImages = folder; // the project's own setting names another folder
    List(QStringLiteral("Simple"), {QStringLiteral("Done.bmp"), QStringLiteral("Open.bmp"), QStringLiteral("Done.bmp"),
                                    QStringLiteral("Open.bmp")});
    TfrmStatusImages &f = Show();
    QStringList backups;
    bool failBackup = false;
    f.BackupProjectNow = [&](const QString &reason) {
        if (failBackup)
            throw Exception(QStringLiteral("The database p.mdb could not be copied for the backup: the disk is full"));
        backups << reason;
    };
    const auto statuses = [&] {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {project, QStringLiteral("select group_concat(StatusIndex) from (select StatusIndex from Topics union all select StatusIndex from Popups)")});
        p.waitForFinished();
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    };
    const QString before = statuses();
    for (const char *n : {"21", "0", "-3"}) {
        Answer(QLatin1String(n));
        f.btnResetAllClick();
    }
    Answer(QStringLiteral("x"));
    answers.ExpectBox(QStringLiteral("Please retry this action, using a number, such as 1 or 2."), IDOK);
    f.btnResetAllClick();
    EXPECT_EQ(statuses(), before);

    failBackup = true;
    Answer(QStringLiteral("4"));
    answers.ExpectBox(QStringLiteral("so that they all have the Status of \"Open\""), IDYES);
    answers.ExpectBox(QStringLiteral("Please retry this action"), IDOK);
    f.btnResetAllClick();
    EXPECT_EQ(statuses(), before);
    // What stopped it follows the retry text: the file and why.
    ASSERT_FALSE(answers.Seen().empty());
    EXPECT_TRUE(answers.Seen().back().text.endsWith(QStringLiteral("\n\nThe database p.mdb could not be copied for the backup: the disk is full")))
        << answers.Seen().back().text.toStdString();

    failBackup = false;
    Answer(QStringLiteral("4"));
    answers.ExpectBox(QStringLiteral("Status of \"Open\""), IDYES);
    answers.ExpectBox(QStringLiteral("All pages have had their Status Image reset."), IDOK);
    f.btnResetAllClick();
    EXPECT_EQ(backups, QStringList{QStringLiteral("Pre the resetting of Status Index on all Pages")});
    const QString after = statuses();
    EXPECT_EQ(after.count(QLatin1Char(',')), before.count(QLatin1Char(',')));
    EXPECT_EQ(QString(after).remove(QLatin1Char(',')), QString(after.count(QLatin1Char(',')) + 1, QLatin1Char('4')));
    EXPECT_TRUE(host.ContentsTreeReady);
    EXPECT_GT(host.trees, 0);
    form.reset();
    data.CloseProjectDatabase();
    qv::dm = nullptr;
}

} // namespace
} // namespace qv::test

namespace qv::test {
namespace {

// The dialog with a list of 20 rows loaded (QV_SCREENSHOT names the picture; run under Xvfb).
TEST_F(StatusImages, Screenshot)
{
    const QString shot = qEnvironmentVariable("QV_SCREENSHOT");
    if (shot.isEmpty())
        GTEST_SKIP() << "QV_SCREENSHOT not set";
    QStringList twenty;
    for (int i = 0; i < 20; ++i) {
        const QString name = QStringLiteral("State%1.bmp").arg(i + 1);
        QImage img(16, 16, QImage::Format_RGB888);
        img.fill(QColor::fromHsv(i * 18, 200, 230));
        img.save(folder + QLatin1Char('/') + name, "BMP");
        twenty << name;
    }
    List(QStringLiteral("Simple"), twenty);
    TfrmStatusImages &f = Show();
    f.resize(900, 760);
    f.activateWindow();
    QApplication::processEvents();
    EXPECT_EQ(Row(20), QStringLiteral("State20.bmp|State20"));
    EXPECT_FALSE(f.Picture(20).isNull());
    f.grab().save(shot);
}

} // namespace
} // namespace qv::test
