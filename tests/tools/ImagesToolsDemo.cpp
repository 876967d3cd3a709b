// Status Images, the Images Report and Save/Replace Image as real windows, driven by mouse
// clicks and typing: a 20-row list edited and saved, every report tab browsed, an image saved
// under a new name as PNG and another replaced through the chooser. Each step's screen is
// taken with ImageMagick's import into the folder given. Run under Xvfb; not part of the
// test run.

#include "common/KxIni.h"
#include "common/mz_IniFuncs.h"
#include "common/qv_Pictures.h"
#include "common/qv_UITexts.h"
#include "data/qv_DataHost.h"
#include "data/qv_dm.h"
#include "dialogs/qv_InsertImage.h"
#include "pages/qv_PageNodeData.h"
#include "platform/database/Connection.h"
#include "platform/forms/Dialogs.h"
#include "platform/system/ProfileIni.h"
#include "platform/system/SystemInfo.h"
#include "platform/tree/VirtualTree.h"
#include "tools/qv_ReportImages.h"
#include "tools/qv_SaveImage.h"
#include "tools/qv_StatusImages.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

using namespace qv;

namespace {

QString g_out;

void Settle(int rounds = 30)
{
    for (int i = 0; i < rounds; ++i) {
        QApplication::processEvents();
        QTest::qWait(10);
    }
}

void Shot(const char *name)
{
    Settle();
    const QString file = QDir(g_out).filePath(QLatin1String(name) + QStringLiteral(".png"));
    QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), file});
    std::printf("shot: %s\n", qPrintable(file));
}

void Click(QWidget *w, QPoint at = QPoint())
{
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at.isNull() ? w->rect().center() : at);
    Settle(5);
}

void ClickNode(VirtualTree &tree, PVirtualNode node)
{
    tree.ScrollIntoView(node);
    Settle(5);
    Click(tree.viewport(), tree.GetDisplayRect(node).center());
}

QImage Picture(QSize size, QColor colour, const QString &text)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(colour);
    QPainter p(&img);
    p.setPen(Qt::white);
    p.drawText(img.rect(), Qt::AlignCenter, text);
    return img;
}

class ReportHost : public TImagesReportHost {
public:
    QString folder;
    QString ImagesFolder() override { return folder; }
    void RefreshPageImages(const QString &) override {}
    void OpenPage(bool topic, int id) override { std::printf("open %s %d\n", topic ? "topic" : "popup", id); }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    g_out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : dir.path();
    QDir().mkpath(g_out);
    CreateUIStringLists();
    LoadUILanguage(QStringLiteral("English"));
    SetMessageBoxHook([](const MessageBoxRequest &r) {
        std::printf("box: %s\n", qPrintable(r.text.left(100)));
        return int(IDYES);
    });
    TIniSettings ini;
    ini.IniFile = dir.filePath(QStringLiteral("settings.ini"));

    // ---- Status Images: a list of 20 rows, a caption typed and the list saved -------------
    {
        const QString folder = dir.filePath(QStringLiteral("Status Images"));
        QDir().mkpath(folder);
        const QString list = folder + QStringLiteral("/Simple.txt");
        for (int i = 1; i <= 20; ++i) {
            const QString name = QStringLiteral("State%1.bmp").arg(i);
            Picture(QSize(16, 16), QColor::fromHsv((i * 18) % 360, 200, 220), QString()).save(folder + u'/' + name, "BMP");
            WriteIniString(list, QStringLiteral("Images"), QString::number(i), name);
            WriteIniString(list, QStringLiteral("Captions"), QString::number(i), QStringLiteral("State %1").arg(i));
        }
        FlushProfileCache();
        ini.DirStatusImages = folder;
        TDataHost host;
        host.kxIni = &ini;
        TfrmStatusImages form(host, nullptr);
        form.resize(900, 780);
        form.show();
        Settle();
        Shot("status_images_loaded");
        QLineEdit *caption = form.fldCaption[0];
        Click(caption);
        caption->selectAll();
        QTest::keyClicks(caption, QStringLiteral("Draft"));
        Settle(5);
        std::printf("modified after typing: %d\n", int(form.ListModified()));
        Shot("status_images_edited");
        Click(form.btnSave);
        FlushProfileCache();
        std::printf("saved caption 1: %s, modified: %d\n",
                    qPrintable(ReadIniString(list, QStringLiteral("Captions"), QStringLiteral("1"), QString())),
                    int(form.ListModified()));
        form.close();
    }

    // ---- Images Report: a project with topics, a popup and their images --------------------
    {
        TDataHost dataHost;
        TIniSettings projectIni;
        dataHost.kxIni = &projectIni;
        dataHost.ProjectsFolder = dir.path() + u'/';
        const QString project = dir.filePath(QStringLiteral("p/p.mdb"));
        QDir().mkpath(dir.filePath(QStringLiteral("p/Images")));
        QFile::copy(ProgramFolder() + QStringLiteral("/Templates/MasterDatabase.mdb"), project);
        QFile(project).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QString images = dir.filePath(QStringLiteral("p/Images"));
        Picture(QSize(320, 200), QColor(30, 120, 200), QStringLiteral("banner.png")).save(images + QStringLiteral("/banner.png"));
        Picture(QSize(120, 90), QColor(200, 80, 40), QStringLiteral("photo.jpg")).save(images + QStringLiteral("/photo.jpg"));
        Picture(QSize(32, 32), QColor(40, 160, 60), QStringLiteral("i")).save(images + QStringLiteral("/icon.bmp"));
        {
            Connection c;
            c.Open(project);
            c.Execute(QStringLiteral("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title) VALUES "
                                     "(1, 0, 1, 'T', 'Welcome'), (2, 0, 2, 'T', 'Getting started'), (3, 2, 1, 'T', 'Installing')"));
            c.Execute(QStringLiteral("INSERT INTO Popups (ID, Title, ContextString, HelpID) VALUES (7, 'Glossary term', 'term', 7)"));
            c.Execute(QStringLiteral("INSERT INTO Images (PageID, ImageName, Used, ISize, Missing) VALUES "
                                     "('T1', 'banner.png', 2, 5321, 0), ('T2', 'banner.png', 1, 5321, 0), ('T1', 'photo.jpg', 1, 2400, 0), "
                                     "('T3', 'icon.bmp', 3, 3126, 0), ('P7', 'icon.bmp', 1, 3126, 0), ('T3', 'screenshot.gif', 1, NULL, 1)"));
        }
        Tdm data(dataHost);
        qv::dm = &data;
        data.OpenProjectDatabase(project, false);
        ReportHost host;
        host.folder = images;
        TfrmReportImages report(host, &data);
        auto add = [](VirtualTree &t, PVirtualNode parent, int id, const char *title, int image) {
            PVirtualNode n = t.AddChild(parent);
            auto *d = t.GetNodeData<TPageNodeData>(n);
            d->TableID = id;
            d->Title = QLatin1String(title);
            d->PageKind = 1;
            d->ImageIndex = image;
            return n;
        };
        add(*report.vtC, nullptr, 1, "Welcome", 9);
        PVirtualNode started = add(*report.vtC, nullptr, 2, "Getting started", 9);
        add(*report.vtC, started, 3, "Installing", 9);
        report.vtC->FullExpand();
        add(*report.vtP, nullptr, 7, "Glossary term", 53);
        report.StartPageIsTopic = true;
        report.StartPageID = 3;
        report.resize(1000, 640);
        report.show();
        Settle();
        Click(report.labProjectSummary, QPoint(10, report.labProjectSummary->height() / 2));
        Shot("report_summary");
        QTabBar *tabs = report.pc->tabBar();
        const char *names[] = {"report_summary_tab", "report_all_images", "report_topics", "report_popups", "report_missing"};
        for (int i = 1; i < tabs->count(); ++i) {
            Click(tabs, tabs->tabRect(i).center());
            if (i == 1)
                if (PVirtualNode n = report.vtNames->GetNext(report.vtNames->GetFirst()))
                    ClickNode(*report.vtNames, n);
            if (i == 2)
                ClickNode(*report.vtC, report.vtC->GetFirst());
            Shot(names[i]);
        }
        report.close();
        data.CloseProjectDatabase();
        qv::dm = nullptr;
    }

    // ---- Save Image: photo.gif saved as PNG by clicks; Replace Image through the chooser --
    {
        const QString images = dir.filePath(QStringLiteral("Images"));
        QDir().mkpath(images);
        WriteGifFile(Picture(QSize(200, 140), QColor(120, 60, 160), QStringLiteral("photo.gif")), images + QStringLiteral("/photo.gif"));
        const QString elsewhere = dir.filePath(QStringLiteral("new-logo.png"));
        Picture(QSize(160, 100), QColor(20, 150, 150), QStringLiteral("new-logo.png")).save(elsewhere);
        {
            TfrmSaveImage save;
            save.CurrentFolder = save.TargetFolder = images;
            save.CurrentImageName = QStringLiteral("photo.gif");
            save.CurrentPicture = QImage(images + QStringLiteral("/photo.gif"));
            save.IniFile = ini.IniFile;
            save.TempFolder = dir.path();
            save.show();
            Settle();
            Click(save.xbxType[TfrmSaveImage::itPng]);
            Shot("save_image_png");
            Click(save.btnOK);
            std::printf("saved: %s, result %d, reads as %s\n", qPrintable(save.NewImageName), save.result(),
                        QImageReader(images + QStringLiteral("/photo.png")).format().constData());
        }
        {
            TfrmSaveImage replace;
            replace.ReplaceMode = true;
            replace.CurrentFolder = replace.TargetFolder = images;
            replace.CurrentImageName = QStringLiteral("photo.gif");
            replace.CurrentPicture = QImage(images + QStringLiteral("/photo.gif"));
            replace.IniFile = ini.IniFile;
            // The chooser opens as the dialog shows: pictured, then the file is picked.
            SetModalHook([&](QDialog &d) {
                int answer = mrCancel;
                if (auto *chooser = dynamic_cast<TfrmInsertImage *>(&d)) {
                    chooser->show();
                    Settle();
                    chooser->SelectFile(elsewhere);
                    Shot("replace_chooser");
                    chooser->hide();
                    answer = mrOk;
                } else {
                    d.show();
                    Settle();
                    Shot("replace_notice");
                    d.hide();
                    answer = mrOk;
                }
                return answer;
            });
            replace.show();
            Settle(60);
            Shot("replace_image");
            Click(replace.btnReplace);
            std::printf("replaced by: %s, result %d, copied: %d\n", qPrintable(replace.NewImageName), replace.result(),
                        int(QFileInfo::exists(images + QStringLiteral("/new-logo.png"))));
        }
    }
    return 0;
}
