// Images Report: the size figures, the tables of the images folder and of the images in use,
// the lists of pages using an image and of each page's images, the missing images, the
// opener's page and the refresh, on a project made from the template.

#include "tools/qv_ReportImages.h"

#include "QStringPrinter.h"

#include "common/KxIni.h"
#include "common/qv_UITexts.h"
#include "data/qv_DataHost.h"
#include "data/qv_dm.h"
#include "pages/qv_PageNodeData.h"
#include "platform/database/Connection.h"
#include "platform/forms/Dialogs.h"
#include "platform/system/SystemInfo.h"
#include "platform/tree/VirtualTree.h"
#include "ScriptedAnswerer.h"
#include "TempDir.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTabWidget>

namespace qv::test {
namespace {

class ReportHost : public TImagesReportHost {
public:
    QString folder;
    bool saveOk = true;
    QStringList calls;
    QString ImagesFolder() override { return folder; }
    bool SaveAllPages() override
    {
        calls << QStringLiteral("save");
        return saveOk;
    }
    void RefreshPageImages(const QString &key) override { calls << key; }
    void ShowFirstContentsPage() override { calls << QStringLiteral("first"); }
    void OpenPage(bool topic, int id) override { calls << (topic ? QStringLiteral("open T") : QStringLiteral("open P")) + QString::number(id); }
};

TEST(ImagesReportFigures, SizesInKBAndThousands)
{
    const std::pair<qint64, qint64> kb[] = {{0, 0}, {500, 1}, {1023, 1}, {1024, 1}, {2047, 1}, {2048, 2}, {1048576, 1024}};
    for (auto [bytes, expected] : kb)
        EXPECT_EQ(ImageSizeInKB(bytes), expected) << bytes;
    const std::pair<qint64, const char *> sep[] = {{0, "0"}, {999, "999"}, {1000, "1,000"}, {1234567, "1,234,567"}};
    for (auto [value, text] : sep)
        EXPECT_EQ(WithThousands(value), QLatin1String(text));
}

class ImagesReport : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        answers.Install();
        CreateUIStringLists();
        LoadUILanguage(QStringLiteral("English"));
        host.folder = Dir() + QStringLiteral("/Images");
        project = Dir() + QStringLiteral("/p/p.mdb");
        QDir().mkpath(Dir() + QStringLiteral("/p"));
        ASSERT_TRUE(QFile::copy(ProgramFolder() + QStringLiteral("/Templates/MasterDatabase.mdb"), project));
        QFile(project).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        {
            Connection c;
            c.Open(project);
            c.Execute(QStringLiteral("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title) VALUES (1, 0, 1, 'T', 'First'), "
                                     "(2, 0, 2, 'T', 'Second')"));
            c.Execute(QStringLiteral("INSERT INTO Popups (ID, Title, ContextString, HelpID) VALUES (7, 'Pop', 'pop', 7)"));
            // shared.gif twice on topic 1 and once on the popup; a page that is gone; a
            // name too short to have a type; a missing file.
            c.Execute(QStringLiteral("INSERT INTO Images (PageID, ImageName, Used, ISize, Missing) VALUES "
                                     "('T1', 'shared.gif', 2, 500, 0), ('P7', 'shared.gif', 1, 500, 0), "
                                     "('T1', 'a.gif', 1, 2048, 0), ('T2', 'agif', 1, 10, 0), "
                                     "('T2', 'gone.png', 1, NULL, 1), ('T99', 'orphan.JPG', 1, 1023, 0)"));
        }
        dataHost.kxIni = &ini;
        dataHost.ProjectsFolder = Dir() + QStringLiteral("/");
        data = std::make_unique<Tdm>(dataHost);
        qv::dm = data.get();
        ASSERT_TRUE(data->OpenProjectDatabase(project, false));
    }
    void TearDown() override
    {
        form.reset();
        data->CloseProjectDatabase();
        qv::dm = nullptr;
        data.reset();
        answers.VerifyAllUsed();
        answers.Uninstall();
        TempDirTest::TearDown();
    }
    static void AddPage(VirtualTree &tree, int id, const QString &title)
    {
        auto *d = tree.GetNodeData<TPageNodeData>(tree.AddChild(nullptr));
        d->TableID = id;
        d->Title = title;
    }
    TfrmReportImages &Make()
    {
        form = std::make_unique<TfrmReportImages>(host, data.get());
        AddPage(*form->vtC, 1, QStringLiteral("First"));
        AddPage(*form->vtC, 2, QStringLiteral("Second"));
        AddPage(*form->vtP, 7, QStringLiteral("Pop"));
        return *form;
    }
    static QStringList Rows(VirtualTree &tree)
    {
        QStringList out;
        for (PVirtualNode n = tree.GetFirst(); n; n = tree.GetNext(n)) {
            const auto *d = tree.GetNodeData<TPageNodeData>(n);
            out << d->Title + QLatin1Char('|') + (d->HelpID.isEmpty() ? QString::number(d->ImageIndex) : d->HelpID);
        }
        return out;
    }
    static PVirtualNode Named(VirtualTree &tree, const QString &title)
    {
        for (PVirtualNode n = tree.GetFirst(); n; n = tree.GetNext(n))
            if (tree.GetNodeData<TPageNodeData>(n)->Title == title)
                return n;
        return nullptr;
    }
    static QColor Painted(VirtualTree &tree, PVirtualNode n)
    {
        TreeTextStyle style;
        style.FontColor = Qt::black;
        tree.OnPaintText(&tree, style, n, 0);
        return style.FontColor;
    }
    static void WriteBytes(const QString &file, int size) { QFile f(file); f.open(QIODevice::WriteOnly); f.write(QByteArray(size, 'x')); }

    ScriptedAnswerer &answers = ScriptedAnswerer::Global();
    ReportHost host;
    TIniSettings ini;
    TDataHost dataHost;
    std::unique_ptr<Tdm> data;
    std::unique_ptr<TfrmReportImages> form;
    QString project;
};

TEST_F(ImagesReport, TheAvailableTableCountsTheFolderByTypeAndIsZeroWithoutAFolder)
{
    TfrmReportImages &none = Make();
    for (int r = 0; r < TfrmReportImages::kRows; ++r) {
        EXPECT_EQ(none.labProjNumber[size_t(r)]->text(), QStringLiteral("0")) << r;
        EXPECT_EQ(none.labProjSize[size_t(r)]->text(), QStringLiteral("0")) << r;
    }
    QDir().mkpath(host.folder);
    WriteBytes(host.folder + QStringLiteral("/one.jpg"), 500);
    WriteBytes(host.folder + QStringLiteral("/TWO.JPG"), 2048);
    WriteBytes(host.folder + QStringLiteral("/p.png"), 1023);
    WriteBytes(host.folder + QStringLiteral("/.hidden.png"), 5000);
    WriteBytes(host.folder + QStringLiteral("/b.bmp"), 0);
    WriteBytes(host.folder + QStringLiteral("/notes.txt"), 900);
    TfrmReportImages &f = Make();
    const char *expected[][2] = {{"2", "2"}, {"0", "0"}, {"1", "1"}, {"1", "0"}, {"4", "3"}};
    for (int r = 0; r < TfrmReportImages::kRows; ++r) {
        EXPECT_EQ(f.labProjNumber[size_t(r)]->text(), QLatin1String(expected[r][0])) << r;
        EXPECT_EQ(f.labProjSize[size_t(r)]->text(), QLatin1String(expected[r][1])) << r;
    }
}

TEST_F(ImagesReport, NamesUsesTypesMissingImagesAndThePagesOfEach)
{
    TfrmReportImages &f = Make();
    f.LoadImageNames();
    EXPECT_EQ(Rows(*f.vtNames), (QStringList{QStringLiteral("a.gif|1"), QStringLiteral("agif|1"), QStringLiteral("gone.png|1"),
                                             QStringLiteral("orphan.JPG|1"), QStringLiteral("shared.gif|3")}));
    EXPECT_EQ(f.labTotalImagesInUseNumber->text(), QStringLiteral("5"));
    EXPECT_EQ(f.pc->tabText(f.pc->indexOf(f.tsAllImages)), QStringLiteral("All Images (5)"));
    // a.gif and shared.gif are GIFs (2548 bytes: 2 KB); agif is in no type row.
    EXPECT_EQ(f.labInUseNumber[TfrmReportImages::kGif]->text(), QStringLiteral("2"));
    EXPECT_EQ(f.labInUseSize[TfrmReportImages::kGif]->text(), QStringLiteral("2"));
    EXPECT_EQ(f.labInUseNumber[TfrmReportImages::kJpg]->text(), QStringLiteral("1"));
    EXPECT_EQ(f.labInUseSize[TfrmReportImages::kJpg]->text(), QStringLiteral("1"));
    EXPECT_EQ(f.labInUseNumber[TfrmReportImages::kPng]->text(), QStringLiteral("1"));
    EXPECT_EQ(f.labInUseSize[TfrmReportImages::kPng]->text(), QStringLiteral("0"));
    EXPECT_EQ(f.labInUseNumber[TfrmReportImages::kTotal]->text(), QStringLiteral("4"));
    // Missing: listed, counted in red, red in the lists.
    EXPECT_EQ(Rows(*f.vtMissingNames), QStringList{QStringLiteral("gone.png|1")});
    EXPECT_EQ(f.labTotalMissingNumber->text(), QStringLiteral("1"));
    EXPECT_TRUE(f.labTotalMissingNumber->styleSheet().contains(QStringLiteral("red")));
    EXPECT_EQ(Painted(*f.vtNames, Named(*f.vtNames, QStringLiteral("gone.png"))), QColor(Qt::red));
    EXPECT_EQ(Painted(*f.vtNames, Named(*f.vtNames, QStringLiteral("a.gif"))), QColor(Qt::black));

    // The pages of an image: 2 and 1 uses, a topic and a popup; a deleted page is "Not Found".
    f.vtNames->MakeCurrent(Named(*f.vtNames, QStringLiteral("shared.gif")));
    QStringList pages = Rows(*f.vtTP);
    pages.sort();
    EXPECT_EQ(pages, (QStringList{QStringLiteral("First|9"), QStringLiteral("Pop|53")}));
    f.vtNames->MakeCurrent(Named(*f.vtNames, QStringLiteral("orphan.JPG")));
    EXPECT_EQ(Rows(*f.vtTP), QStringList{QStringLiteral("Not Found|9")});
    f.vtC->MakeCurrent(f.vtC->GetFirst());
    EXPECT_EQ(Rows(*f.vtCI), (QStringList{QStringLiteral("a.gif|1"), QStringLiteral("shared.gif|2")}));
    f.vtP->MakeCurrent(f.vtP->GetFirst());
    EXPECT_EQ(Rows(*f.vtPI), QStringList{QStringLiteral("shared.gif|1")});
    PVirtualNode second = f.vtC->GetNext(f.vtC->GetFirst());
    f.vtC->MakeCurrent(second);
    EXPECT_EQ(Painted(*f.vtCI, Named(*f.vtCI, QStringLiteral("gone.png"))), QColor(Qt::red));

    // A double-click opens the focused page.
    f.vtNames->MakeCurrent(Named(*f.vtNames, QStringLiteral("shared.gif")));
    f.vtTP->MakeCurrent(Named(*f.vtTP, QStringLiteral("Pop")));
    f.vtTPDblClick();
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("open P7")});

    // Without missing rows the count is 0 in black.
    data->db.Execute(QStringLiteral("DELETE FROM Images WHERE Missing <> 0"));
    f.LoadImageNames();
    EXPECT_EQ(f.labTotalMissingNumber->text(), QStringLiteral("0"));
    EXPECT_TRUE(f.labTotalMissingNumber->styleSheet().contains(QStringLiteral("black")));
    EXPECT_EQ(f.vtMissingNames->TotalCount(), 0);
}

TEST_F(ImagesReport, ThePreviewShowsTheFileWhenItIsThere)
{
    QDir().mkpath(host.folder);
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(host.folder + QStringLiteral("/Shared.GIF"), "PNG"));
    TfrmReportImages &f = Make();
    f.LoadImageNames();
    f.vtNames->MakeCurrent(Named(*f.vtNames, QStringLiteral("shared.gif")));
    EXPECT_EQ(f.imgPreview->Picture().size(), QSize(40, 20)) << "found whatever its letter case";
    f.vtNames->MakeCurrent(Named(*f.vtNames, QStringLiteral("gone.png")));
    EXPECT_TRUE(f.imgPreview->Picture().isNull());
}

TEST_F(ImagesReport, ShowingSelectsTheOpenersPageAndARefreshRebuildsEveryPage)
{
    TfrmReportImages &f = Make();
    f.StartPageIsTopic = true;
    f.StartPageID = 2;
    f.FormShow();
    EXPECT_EQ(f.vtC->GetNodeData<TPageNodeData>(f.vtC->FocusedNode())->TableID, 2);
    EXPECT_EQ(Rows(*f.vtCI), (QStringList{QStringLiteral("agif|1"), QStringLiteral("gone.png|1")}));
    EXPECT_EQ(f.vtP->GetNodeData<TPageNodeData>(f.vtP->FocusedNode())->TableID, 7);
    EXPECT_EQ(f.pc->currentWidget(), f.tsSummary);
    EXPECT_TRUE(f.ReportReady());

    answers.ExpectBox(QStringLiteral("The Images Report had now been refreshed."), IDOK);
    f.btnRefreshReportClick();
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("save"), QStringLiteral("T1"), QStringLiteral("T2"), QStringLiteral("P7"),
                                       QStringLiteral("first")}));
    // A Save All that fails rebuilds nothing.
    host.calls.clear();
    host.saveOk = false;
    f.btnRefreshReportClick();
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("save")});
}

} // namespace
} // namespace qv::test

