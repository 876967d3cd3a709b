// Drives the backups dialog (a backup, then a restore), the restore-point viewer on a topic
// and on a popup, the style cascade question and Delete Multiple Pages in the real main
// window by mouse clicks on their controls, and photographs the screen at each step with
// ImageMagick's "import". Not part of the test run; run it under Xvfb:
//
//   xvfb-run -a -s "-screen 0 1600x1000x24" qv_tools_demo <project.mdb> <picture folder>

#include "data/qv_dm.h"
#include "mainwindow/qv_Main.h"
#include "pages/qv_PageBlob.h"
#include "pages/qv_RestorePoints.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RVStream.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/system/Paths.h"
#include "platform/system/SystemInfo.h"
#include "platform/tree/VirtualTree.h"
#include "tools/qv_Backups.h"
#include "tools/qv_DeleteAll.h"
#include "tools/qv_RestorePoint.h"
#include "tools/qv_StylesCascadeChanges.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <cstdio>

namespace qv {
void RunStyleCascade(TfrmMain &f);
}

using namespace qv;

namespace {

QString g_pictures;

void Settle()
{
    for (int i = 0; i < 10; ++i) {
        QApplication::processEvents();
        QThread::msleep(30);
    }
}

// The whole screen, as a person would see it.
void Shot(const QString &name)
{
    Settle();
    const QString file = g_pictures + QLatin1Char('/') + name + QStringLiteral(".png");
    QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), file});
    std::printf("picture: %s\n", qPrintable(file));
}

void Click(QWidget *w, QPoint at = QPoint())
{
    if (!w) {
        std::printf("no such control\n");
        return;
    }
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at.isNull() ? w->rect().center() : at);
    Settle();
}

void ClickTab(QTabWidget *tabs, QWidget *page)
{
    QTabBar *bar = tabs->tabBar();
    Click(bar, bar->tabRect(tabs->indexOf(page)).center());
}

void ClickRow(QListWidget *list, int row)
{
    Click(list->viewport(), list->visualItemRect(list->item(row)).center());
}

QByteArray Page(const QString &text)
{
    RVDocument d;
    d.AddNL(text, 0, 0);
    return CompressStream(RVStream::SaveRVF(d));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::printf("usage: %s <project.mdb> <picture folder>\n", argv[0]);
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const QString project = QString::fromLocal8Bit(argv[1]);
    g_pictures = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(g_pictures);
    SetMessageBoxHook([](const MessageBoxRequest &r) {
        std::printf("box: %s\n", qPrintable(r.text.left(140).replace(QLatin1Char('\n'), QLatin1Char(' '))));
        for (const char *yes : {"All your current files will be overwritten", "Restoring will delete", "You have checked"})
            if (r.text.contains(QLatin1String(yes)))
                return int(IDYES);
        return int(IDOK);
    });
    TfrmMain f;
    f.ProgramDir = ProgramFolder();
    f.Arguments = {project};
    f.FormCreate();
    f.move(0, 0);
    f.resize(1400, 900);
    f.show();
    Settle();
    if (!dm || !dm->db.Connected()) {
        std::printf("the project did not open\n");
        return 1;
    }
    const QString dataPath = IncludeTrailingSlash(f.Settings.CurrentProjectDataPath);

    // Each modal dialog is shown and driven by clicks; the hook returns what it closed with.
    int backupsRound = 0;
    SetModalHook([&](QDialog &d) {
        const int widthBefore = d.width();
        d.show();
        Settle();
        std::printf("%s: %d wide before showing, %d after\n", d.metaObject()->className(), widthBefore, d.width());
        if (auto *b = dynamic_cast<TfrmBackups *>(&d)) {
            if (backupsRound++ == 0) {
                Shot(QStringLiteral("01-backups-minimum"));
                Click(b->cbxFull);
                Shot(QStringLiteral("02-backups-full"));
                std::printf("backups width %d, full boxes enabled: %d\n", b->width(), int(b->xbxDoc->isEnabled()));
                b->xbxDisplayFolder->setChecked(false);
                Click(b->btnBackup);
                std::printf("archive: %s\n", qPrintable(b->LastArchive));
            } else {
                ClickTab(b->pcMain, b->tsRestores);
                std::printf("restores width %d, archives listed %d\n", b->width(), b->shList->count());
                Click(b->btnRestore); // nothing chosen yet
                ClickRow(b->shList, 0);
                Shot(QStringLiteral("03-restores"));
                Click(b->btnRestore);
            }
        } else if (auto *rp = dynamic_cast<TfrmRestorePoint *>(&d)) {
            std::printf("restore points listed %d, popup %d\n", rp->listRP->count(), int(rp->IsPopup()));
            ClickRow(rp->listRP, rp->listRP->count() > 1 ? 1 : 0);
            Shot(rp->IsPopup() ? QStringLiteral("05-restore-point-popup") : QStringLiteral("04-restore-point-topic"));
            Click(rp->btnOK);
        } else if (auto *c = dynamic_cast<TfrmStylesCascadeChanges *>(&d)) {
            std::printf("question: %s\n", qPrintable(c->lblChanges->text()));
            Click(c->xbxBackup);
            Click(c->xbxBackup); // off and on again, by the mouse
            Shot(QStringLiteral("06-cascade-question"));
            Click(c->btnOK);
        } else if (d.objectName() == QLatin1String("frmSave")) {
            d.done(mrYes); // pages are saved as the author goes
        } else {
            std::printf("dialog %s cancelled\n", d.metaObject()->className());
            d.done(mrCancel);
        }
        const int result = d.result();
        d.hide();
        return result;
    });

    // Backup/Restore Project from the menu: a Full backup, then its restore.
    QAction *backup = f.Action(QStringLiteral("mnuBackupRestoreProject"));
    backup->trigger();
    Settle();
    backup = f.Action(QStringLiteral("mnuBackupRestoreProject"));
    backup->trigger();
    Settle();

    // Restore points of a topic with text of its own, opened by a click; three of them.
    f.I_RESTORE_POINT_COUNT = 5;
    if (PVirtualNode n = f.vtC->GetNext(f.vtC->GetFirst()))
        Click(f.vtC->viewport(), f.vtC->GetDisplayRect(n).center());
    const int topic = f.TableIDOf(f.vtC, f.vtC->FocusedNode());
    const QString topicPoints = RestorePointFolder(dataPath, RestorePointKind::Topic, topic);
    for (uint32_t i = 1; i <= 3; ++i) {
        WriteRestorePoint(topicPoints, RestorePointKind::Topic, 5, 0x1000 + i, Page(QStringLiteral("Earlier text number %1").arg(i)),
                          Page(QStringLiteral("Earlier heading %1").arg(i)));
        QThread::msleep(1100);
    }
    f.Action(QStringLiteral("mnuPopRestoretoanearlierPoint"))->trigger();
    Settle();
    std::printf("editor after the restore: %s (modified %d)\n", qPrintable(f.rvScroll->toPlainText().left(60)), int(f.BO_RV_MODIFIED));
    f.btnSaveProjectClick();

    // A popup's restore point: no header panes.
    ClickTab(f.pcLeft, f.tsP);
    if (PVirtualNode p = f.vtP->GetFirst()) {
        Click(f.vtP->viewport(), f.vtP->GetDisplayRect(p).center());
        const int popup = f.TableIDOf(f.vtP, p);
        WriteRestorePoint(RestorePointFolder(dataPath, RestorePointKind::Popup, popup), RestorePointKind::Popup, 5, 0x2001,
                          Page(QStringLiteral("An earlier popup text")));
        f.Action(QStringLiteral("mnuPopRestoretoanearlierPoint"))->trigger();
        Settle();
        f.btnSaveProjectClick();
    }
    ClickTab(f.pcLeft, f.tsC);

    // The style cascade question after a change of the Heading 1 style.
    f.rvsOldMaster = f.rvsMaster;
    dm->db.Execute(QStringLiteral("UPDATE Styles SET Size = Size + 2 WHERE StyleID IN (1, 2, 3)"));
    dm->dsStyles.Close();
    dm->dsStyles.Open();
    f.SL_CHANGES_STYLES = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    RunStyleCascade(f);
    Settle();

    // Delete Multiple Pages: the window with check boxes in the contents tree, two ticked by clicks.
    f.Action(QStringLiteral("mnuDeleteMultiplePages"))->trigger();
    Settle();
    if (!f.frmDeleteAll || !f.frmDeleteAll->isVisible()) {
        std::printf("the delete window did not open\n");
        return 1;
    }
    f.frmDeleteAll->move(1000, 80);
    const int before = f.vtC->TotalCount();
    int ticked = 0;
    for (PVirtualNode n = f.vtC->GetLast(); n && ticked < 2; n = f.vtC->GetPrevious(n)) {
        if (f.vtC->GetFirstChild(n))
            continue;
        const QRect box = f.vtC->CheckBoxRect(n);
        if (box.isEmpty())
            continue;
        Click(f.vtC->viewport(), box.center());
        ticked += f.vtC->CheckState(n) == CheckState::Checked;
    }
    std::printf("ticked by clicks: %d; delete window \"%s\" with \"%s\"\n", ticked, qPrintable(f.frmDeleteAll->windowTitle()),
                qPrintable(f.frmDeleteAll->btnDelete->text()));
    f.frmDeleteAll->repaint();
    Shot(QStringLiteral("07-delete-ticked"));
    Click(f.frmDeleteAll->btnDelete);
    std::printf("contents entries: %d before, %d after; delete window shown %d\n", before, f.vtC->TotalCount(),
                int(f.frmDeleteAll->isVisible()));
    Shot(QStringLiteral("08-after-delete"));
    f.close();
    return 0;
}
