// Shutdown, first activation, the shared-use timer and the window's events.

#include "mainwindow/qv_Main.h"

#include "common/qv_generic.h"
#include "data/qv_PropertyNumbers.h"
#include "data/qv_dm.h"
#include "data/qv_dm2.h"
#include "mainwindow/qv_MainRules.h"
#include "mainwindow/qv_Splash.h"
#include "platform/forms/Application.h"
#include "platform/database/DatabaseError.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/tree/VirtualTree.h"
#include "platform/system/CheckedImageFile.h"

#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>

namespace qv {

namespace {
QString CloseIniFile() { return kxIni ? kxIni->IniFile : QString(); }
} // namespace

void TfrmMain::btnExitClick()
{
    // What escapes the save is said, and the program stays open with the text in the editor,
    // as Save does: an exit must not pass an unsaved page off as saved.
    QString reason;
    try {
        BO_SAVE_CANCELLED = false;
        btnSaveProjectClick();
    } catch (const std::exception &e) {
        reason = ReasonOf(e);
    } catch (...) {
        reason = QStringLiteral("an unexpected error");
    }
    if (!reason.isEmpty()) {
        LogErrorLine(QStringLiteral("btnExitClick"), reason);
        MessageBox(LoadStrWExV(QStringLiteral("IDS_PAGE_NOT_SAVED"), reason,
                               QStringLiteral("This page could not be saved: %s. Your changes are still in the editor.")),
                   LoadStrWDef(QStringLiteral("IDS_WARNING"), QStringLiteral("Warning")), MB_OK | MB_ICONWARNING);
        return;
    }
    if (BO_SAVE_CANCELLED)
        return;
    try {
        BusyCursor busy;
        m_exitConfirmed = true;
        close();
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("btnExitClick"), What(e));
    }
}

void TfrmMain::EndOnSignal(int signal)
{
    LogMessage(QStringLiteral("Signal %1: the window closes as File > Exit closes it").arg(signal));
    m_endingOnSignal = true;
    BO_SAVE_WITHOUT_ASKING = true;
    InstallUnattendedAnswers();
    // A dialog that is open ends first, so that its loop has returned before the window closes.
    if (QWidget *modal = QApplication::activeModalWidget()) {
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
        QTimer::singleShot(0, this, [this, signal] { EndOnSignal(signal); });
        return;
    }
    close();
}

bool TfrmMain::FormCloseQuery()
{
    if (m_closeDone)
        return true;
    // Step 6 may ask; Cancel keeps the window open with the edits, as Exit does, except
    // when the desktop session ends.
    const bool sessionEnding = m_endingOnSignal || (qApp && qApp->isSavingSession());
    if (!m_exitConfirmed) {
        BO_SAVE_CANCELLED = false;
        btnSaveProjectClick();
        if (BO_SAVE_CANCELLED && !sessionEnding) {
            LogMessage(QStringLiteral("FormClose cancelled: the author kept the unsaved changes"));
            return false;
        }
    }
    m_exitConfirmed = false;
    m_closeDone = true;
    try {
        WriteLogLine(QString(72, QLatin1Char('-')), 2);
        LogMessage(QStringLiteral("FormClose BEGIN"));
        LogMemoryUsed();
        // 4. Placement and splitters.
        SaveWindowPlacement(this, QStringLiteral("Preferences"), CloseIniFile());
        const QString p = QStringLiteral("Preferences");
        WriteIniInteger(CloseIniFile(), p, QStringLiteral("MainTop"), y());
        WriteIniInteger(CloseIniFile(), p, QStringLiteral("MainLeft"), x());
        WriteIniInteger(CloseIniFile(), p, QStringLiteral("MainWidth"), width());
        WriteIniInteger(CloseIniFile(), p, QStringLiteral("MainHeight"), height());
        WriteIniInteger(CloseIniFile(), p, QStringLiteral("ContentSplitter"), splitContents->sizes().value(0));
        if (pcLeft->currentWidget() == tsC)
            WriteIniInteger(CloseIniFile(), p, QStringLiteral("HelpTextSplitter"), splitScrollNonscroll->sizes().value(0));
        if (pcMain->isTabVisible(pcMain->indexOf(tsTranslations)))
            WriteIniInteger(CloseIniFile(), p, QStringLiteral("MainTrContentSplitter"), trMainSplitter->sizes().value(0));
        // 5.
        if (dm && dm->db.Connected())
            SetProjectProperty(pp::LastTranslationLanguage, fldTrLanguage);
        cmbTrStatusFilter->clear();
        // 6. Save All; the temporary file it writes through goes afterwards.
        LogMessage(QStringLiteral("Save All"));
        if (!WS_TEMPFILE.isEmpty() && QFile::exists(WS_TEMPFILE))
            QFile::remove(WS_TEMPFILE);
        // 7.
        cmbS->clear();
        cmbTrS->clear();
        // 8.
        if (dm && dm->db.Connected())
            WriteProjectSettingInteger(WindowsUserName, QStringLiteral("LastTopicWorkedOn"), FocusedContentsPageID());
        // 9.
        WriteIniString(CloseIniFile(), QStringLiteral("Defaults"), QStringLiteral("HtmlExtension"),
                       Settings.DefaultHtmlExtension);
        // 10.
        BO_CLOSING = true;
        BO_FormLoaded = false;
        // 11.
        try {
            for (int i = 0; i < 16; ++i) {
                const QChar letter(u'A' + i);
                WriteIniString(CloseIniFile(), QStringLiteral("UserSettings"), QStringLiteral("CustomColor") + letter,
                               QStringLiteral("Color") + letter + QLatin1Char('=') +
                                   QColorDialog::customColor(i).name().mid(1).toUpper());
            }
        } catch (const std::exception &e) {
            // The custom colours are a convenience: the close goes on, the log keeps why.
            LogErrorLine(QStringLiteral("FormCloseQuery.CustomColors"), What(e));
        }
        // 12. - 13.
        LogMessage(QStringLiteral("CloseProjecDatabase"));
        if (dm)
            dm->CloseProjectDatabase();
        LogMessage(QStringLiteral("Closing other tables..."));
        // 14.
        QFile::remove(ProjectsFolder + QStringLiteral("~uni.txt"));
        // 15.
        LogMessage(QStringLiteral("Clearing all RV fields in case AV when components are destroyed later"));
        for (RichViewEdit *e : {rvTrNonscroll, rvTrScroll, rvNonscroll, rvScroll, rvTrOriginalNonscroll, rvTrOriginal}) {
            e->Clear();
            e->setEnabled(false);
        }
        // 16.
        QDir().rmdir(ProjectsFolder + QStringLiteral("~KxTemp"));
        // 17. - 19.
        LogMessage(QStringLiteral("Destroying PDF"));
        LogMessage(QStringLiteral("Closing dm"));
        DataModule2.reset();
        dm2 = nullptr;
        DataModule.reset();
        dm = nullptr;
        // The text lists go after everything that looks texts up.
        FreeUIStringLists();
        // 20.
        setEnabled(false);
        LogMemoryUsed();
        LogMessage(QStringLiteral("FormClose completed"));
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("FormClose exception: ") + QString::fromUtf8(e.what()));
    }
    return true;
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    event->accept();
}

void TfrmMain::FormDestroy()
{
    try {
        StopFadeThread();
        FadeFrames = QImage();
        RemoveUnattendedAnswers();
        // The application's events must not reach a window that is gone.
        if (auto *app = TApplication::Instance(); app && frmMain == this) {
            app->SetOnException({});
            app->SetOnHint({});
            app->SetLeftButtonHook({});
        }
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("FormDestroy"), What(e));
    } catch (...) {
        // The window is going away: nothing may escape, and nothing is stored here.
    }
    try {
        // After a termination the close sequence has not run: the data modules go here.
        DataModule2.reset();
        if (dm2 == nullptr || dm2 == DataModule2.get())
            dm2 = nullptr;
        if (DataModule) {
            DataModule->CloseProjectDatabase();
            DataModule.reset();
            dm = nullptr;
        }
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("FormDestroy.CloseProjectDatabase"), What(e));
    } catch (...) {
        // The window is going away: nothing may escape it.
    }
}

void TfrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
        if (!Activated && !(TApplication::Instance() && TApplication::Instance()->Terminated()))
            QTimer::singleShot(0, this, [this] { FormActivate(); });
    }
}

void TfrmMain::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_shown)
        FormActivate();
}

void TfrmMain::FormActivate()
{
    if (Activated)
        return;
    Activated = true;
    if (CommandLine.ArgumentCount > 1)
        return;
    try {
        QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
        const QSize area = s ? s->availableGeometry().size() : QSize(1024, 768);
        const TPlacement p = FirstActivationPlacement(ReadIniInteger(CloseIniFile(), QStringLiteral("Preferences"), QStringLiteral("MainTop"), 0),
                                                      ReadIniInteger(CloseIniFile(), QStringLiteral("Preferences"), QStringLiteral("MainLeft"), 0),
                                                      ReadIniInteger(CloseIniFile(), QStringLiteral("Preferences"), QStringLiteral("MainHeight"), 580),
                                                      ReadIniInteger(CloseIniFile(), QStringLiteral("Preferences"), QStringLiteral("MainWidth"), 797),
                                                      area);
        if (p.Maximise) {
            setWindowState(windowState() | Qt::WindowMaximized);
        } else {
            setWindowState(windowState() & ~Qt::WindowMaximized);
            setGeometry(p.Geometry);
        }
        FormResize();
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("FormActivate exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmMain::timMultiUserTimer()
{
    if (dm)
        dm->MultiUserLogon();
}

bool TfrmMain::SaveScreenshot(const QString &file)
{
    QPixmap pm = grab();
    if (frmSplash && frmSplash->isVisible()) {
        // The splash lies over the window; the picture shows it where it stands.
        QPainter painter(&pm);
        painter.drawPixmap(mapFromGlobal(frmSplash->pos()), frmSplash->grab());
    }
    const QByteArray format = QFileInfo(file).suffix().toLatin1();
    return SaveImageFile(pm.toImage(), file, format.isEmpty() ? "PNG" : format.constData());
}

} // namespace qv
