// Shows the real main window on a project of its own with a link whose row goes to an
// anchor, moves the real pointer over the link and saves a screenshot: the status bar then
// reads "[12] - You can press Ctrl + Click to go to: intro#sec". Not part of the test run.
// Given a second file name, it then runs the link analyzer over that page and saves a
// picture of the screen while the report's print preview is open.
// Run it with HOME pointing at an empty folder: it writes the settings file there.

#include "common/qv_generic.h"
#include "data/qv_dm.h"
#include "mainwindow/qv_Main.h"
#include "pages/qv_PageBlob.h"
#include "platform/richtext/RVStream.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/system/ProfileIni.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <cstdio>

using namespace qv;

// Copies the template database into the home folder, records it as the last project and opens the
// main window on it; the rest happens in four timers: 800 ms fills the tables and the editor, 1500
// and 2000 ms move the pointer, 3000 ms reads the status label, saves the pictures and quits. The
// steps share the window and its editor by reference and depend on this order. The two hooks
// answer boxes and dialogs, so the run needs no user.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    SetMessageBoxHook([](const MessageBoxRequest &r) {
        std::printf("box: %s\n", qPrintable(r.text.left(80)));
        return int(IDCANCEL);
    });
    const QString shot = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const QString reportShot = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    // The return value stands for the user's choice: mrOk lets the link analyzer go ahead to its
    // report, while the preview and other dialogs end with mrCancel.
    SetModalHook([&](QDialog &d) {
        std::printf("dialog: %s\n", d.metaObject()->className());
        if (d.objectName() == QLatin1String("frmLinkAnalyzer"))
            return int(mrOk);
        if (qobject_cast<QPrintPreviewDialog *>(&d)) {
            // The real preview, shown long enough to be painted and photographed.
            d.resize(1300, 900);
            d.show();
            QElapsedTimer t;
            t.start();
            // Pumping events in slices of up to 50 ms keeps the preview painting during the wait;
            // a plain sleep would leave it blank in the picture.
            while (t.elapsed() < 2500)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            if (!reportShot.isEmpty())
                QGuiApplication::primaryScreen()->grabWindow(0).save(reportShot);
            d.hide();
        }
        return int(mrCancel);
    });
    const QString programDir = QCoreApplication::applicationDirPath();
    const QString folder = QDir::homePath() + QStringLiteral("/hover");
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("/hover.mdb");
    // QFile::copy does not overwrite, so a database left by an earlier run has to go first. The
    // copy also takes over the template's permissions, hence the explicit owner write right that
    // the SQL below needs.
    QFile::remove(file);
    QFile::copy(programDir + QStringLiteral("/Templates/MasterDatabase.mdb"), file);
    QFile(file).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString projects = GetMyDocumentsFolder() + QStringLiteral("/Quorvane Projects v9/");
    QDir().mkpath(projects);
    // Written before FormCreate runs, so that start-up can find the project in the settings.
    WritePrivateProfileString(QStringLiteral("IDE"), QStringLiteral("LastProject"), file, projects + QStringLiteral("HelpSettings.ini"));

    TfrmMain f;
    f.ProgramDir = programDir;
    f.FormCreate();
    f.resize(1400, 900);
    f.show();
    RichViewEdit &ed = *f.rvScroll;
    QTimer::singleShot(800, [&] {
        if (!dm) {
            std::printf("no project\n");
            return;
        }
        dm->db.Execute(QStringLiteral("DELETE FROM Links"));
        dm->db.Execute(QStringLiteral("INSERT INTO Links (LinkID, LinkFromCS, LinkToCS, LinkType, Bookmark) "
                                      "VALUES (12, 'intro', 'intro', 'T', 'sec')"));
        // The rows went in by direct SQL, so the open dataset sees them only after a requery; row
        // 13 and the new topic need the second one below.
        dm->dsLinks.Requery();
        RVStyle &st = ed.Style();
        RVTextStyle link = st.TextStyles[0];
        link.Jump = true;
        link.Color = 0xFF0000;
        link.Style |= fsUnderline;
        // The style is added to the editor's own sheet before the document is built on that same
        // sheet, so the index stays valid in both.
        const int linkStyle = st.TextStyles.Add(link);
        RVDocument doc(ed.StylePtr());
        doc.AddNL(QStringLiteral("Read the "), 0, 0);
        RVItem item = RVItem::MakeText(QStringLiteral("section on anchors"), linkStyle, 0, false);
        // The tag holds the LinkID as text: "12" leads to the row whose target is intro with
        // bookmark sec.
        item.Tag = QStringLiteral("12");
        doc.AddItem(std::move(item));
        doc.AddNL(QStringLiteral(" before you go on, or the "), 0, -1);
        RVItem gone = RVItem::MakeText(QStringLiteral("old page"), linkStyle, 0, false);
        gone.Tag = QStringLiteral("13");
        doc.AddItem(std::move(gone));
        // Once Topics holds nothing but 'intro', the target 'deleted' matches no topic, which
        // gives the analyzer a broken link to report.
        dm->db.Execute(QStringLiteral("INSERT INTO Links (LinkID, LinkFromCS, LinkToCS, LinkType, Bookmark) "
                                      "VALUES (13, 'intro', 'deleted', 'T', '')"));
        dm->db.Execute(QStringLiteral("DELETE FROM Topics"));
        dm->db.Execute(QStringLiteral("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, ContextString, "
                                      "ReferencedProject, RV) VALUES (1, 0, 10000, 'T', 'Introduction', 'intro', 0, :B)"),
                       {{QStringLiteral("B"), CompressStream(RVStream::SaveRVF(doc))}});
        dm->dsLinks.Requery();
        f.pcMain->setCurrentWidget(f.tsContentsTopics);
        ed.setReadOnly(false);
        ed.LoadDocument(doc);
        f.ActiveEditor = &ed;
        f.BO_FormLoaded = true;
        ed.show();
        ed.raise();
    });
    QTimer::singleShot(1500, [&] {
        QTextCursor c(ed.document()->findBlock(0));
        // "Read the " takes 9 characters, so position 14 falls inside "section", the first word of
        // the link.
        c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 14);
        QCursor::setPos(ed.viewport()->mapToGlobal(ed.cursorRect(c).center()));
    });
    QTimer::singleShot(2000, [&] {
        QTextCursor c(ed.document()->findBlock(0));
        // Two characters further on, still over the link: the second move makes sure the pointer
        // really travels within the text.
        c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 16);
        QCursor::setPos(ed.viewport()->mapToGlobal(ed.cursorRect(c).center()));
    });
    QTimer::singleShot(3000, [&] {
        std::printf("status: %s\n", qPrintable(f.labStatus->text()));
        std::fflush(stdout);
        if (!shot.isEmpty())
            f.grab().save(shot);
        if (!reportShot.isEmpty()) {
            // The topics were replaced by SQL after the form had started, so the tree is loaded
            // here, before the analyzer runs.
            f.LoadVContentsTree();
            f.Settings.CurrentProjectDataPath = QDir::homePath() + QStringLiteral("/hover/");
            f.RunLinkAnalyzer(false);
            std::printf("report: %s\n", qPrintable(f.LastLinkAnalysisFile));
        }
        app.quit();
    });
    return app.exec();
}
