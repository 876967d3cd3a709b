#include "mainwindow/qv_Splash.h"

#include "common/qv_Log.h"
#include "common/qv_generic.h"
#include "platform/forms/Dialogs.h"
#include "platform/system/Exception.h"
#include "platform/system/SystemInfo.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTimer>

namespace qv {

TfrmSplash *frmSplash = nullptr;

namespace {
bool SplashBeside(const QString &dir, const char *name) { return QFile::exists(dir + QLatin1Char('/') + QLatin1String(name)); }

QPixmap SplashPicture(int w, int h)
{
    QPixmap pm(w, h);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 150);
    g.setColorAt(0, QColor(40, 70, 140));
    g.setColorAt(1, QColor(90, 130, 210));
    p.fillRect(0, 0, w, 150, g);
    p.setPen(Qt::white);
    QFont f(QStringLiteral("DejaVu Sans"), 30, QFont::Bold);
    p.setFont(f);
    p.drawText(QRect(0, 30, w, 60), Qt::AlignCenter, QStringLiteral("Quorvane"));
    f.setPointSize(11);
    f.setBold(false);
    p.setFont(f);
    p.drawText(QRect(0, 90, w, 30), Qt::AlignCenter, QStringLiteral("Help authoring"));
    return pm;
}
} // namespace

QString ProgramVersionText()
{
    const QString v = QCoreApplication::applicationVersion();
    return QStringLiteral("v") + (v.isEmpty() ? QStringLiteral("9.0.0") : v);
}

QString SplashLoadingWord(const QString &programDir)
{
    struct Marker {
        const char *file;
        const char *word;
    };
    static const Marker markers[] = {{"Portuguese.txt", "Carregando"}, {"German.txt", "Laden"},
                                     {"Hungarian.txt", "Betöltés"},    {"Italian.txt", "Caricamento"},
                                     {"French.txt", "Chargement"},     {"Polish.txt", "Otwieranie"}};
    for (const Marker &m : markers)
        if (SplashBeside(programDir, m.file))
            return QString::fromUtf8(m.word);
    return QStringLiteral("Loading");
}

TfrmSplash::TfrmSplash(const QString &programDir, QWidget *parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::SplashScreen), m_programDir(programDir)
{
    setObjectName(QStringLiteral("frmSplash"));
    setFixedSize(473, 363);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    imgFH = new QLabel(this);
    imgFH->setObjectName(QStringLiteral("imgFH"));
    imgFH->setGeometry(0, 0, 473, 363);
    imgFH->setPixmap(SplashPicture(473, 363));
    labVersion = new QLabel(this);
    labVersion->setObjectName(QStringLiteral("labVersion"));
    labVersion->setGeometry(20, 170, 433, 20);
    labVersion->setAlignment(Qt::AlignCenter);
    labVersionNew = new QLabel(this);
    labVersionNew->setObjectName(QStringLiteral("labVersionNew"));
    labVersionNew->hide();
    labStatus7 = new QLabel(this);
    labStatus7->setObjectName(QStringLiteral("labStatus7"));
    labStatus7->setGeometry(20, 300, 433, 24);
    labStatus7->setAlignment(Qt::AlignCenter);
    QFont bold = labStatus7->font();
    bold.setBold(true);
    labStatus7->setFont(bold);
    btnOK = new QPushButton(QStringLiteral("&Close"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setGeometry(190, 325, 93, 28);
    btnOK->hide();
    connect(btnOK, &QPushButton::clicked, this, &QWidget::close);
    urlEmail = new QLabel(this);
    urlEmail->setObjectName(QStringLiteral("urlEmail"));
    urlEmail->setGeometry(20, 220, 433, 20);
    urlEmail->setAlignment(Qt::AlignCenter);
    urlEmail->setOpenExternalLinks(true);
    urlEmail->hide();
    urlWeb = new QLabel(this);
    urlWeb->setObjectName(QStringLiteral("urlWeb"));
    urlWeb->setGeometry(20, 245, 433, 20);
    urlWeb->setAlignment(Qt::AlignCenter);
    urlWeb->setOpenExternalLinks(true);
    urlWeb->hide();
    labDistributor = new QLabel(this);
    labDistributor->setObjectName(QStringLiteral("labDistributor"));
    labDistributor->hide();
    labDistributorName = new QLabel(this);
    labDistributorName->setObjectName(QStringLiteral("labDistributorName"));
    labDistributorName->hide();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(300);
    connect(Timer1, &QTimer::timeout, this, &TfrmSplash::Timer1Timer);
    Timer1->start();
    FormCreate();
}

TfrmSplash::~TfrmSplash()
{
    if (frmSplash == this)
        frmSplash = nullptr;
}

void TfrmSplash::FormCreate()
{
    try {
        ProjectsFolder = GetMyDocumentsFolder() + QStringLiteral("/Quorvane Projects v9/");
        const QString ini = ProjectsFolder + QStringLiteral("HelpSettings.ini");
        // No registry: an older version's settings can only be where this one keeps them.
        if (ReadIniString(ini, QStringLiteral("Preferences"), QStringLiteral("DefaultProjectsAndSettingsFolder"), {})
                .isEmpty())
            LogMessage(QStringLiteral("Settings migration: no settings of an older version were found"));
        Diagnostic = SplashBeside(m_programDir, "Test.txt");
        ProcessMessages();
        QDir().mkpath(ProjectsFolder);
        const QList<QScreen *> screens = QGuiApplication::screens();
        if (screens.size() < 2) {
            if (QScreen *s = QGuiApplication::primaryScreen())
                move(s->geometry().center() - QPoint(width() / 2, height() / 2));
        } else {
            const int mainLeft = ReadIniInteger(ini, QStringLiteral("Preferences"), QStringLiteral("MainLeft"), 0);
            LogMessage(QStringLiteral("There is more than one monitor. MainLeft=") + QString::number(mainLeft));
            const QRect first = screens[0]->geometry(), second = screens[1]->geometry();
            if (first.width() - 5 < mainLeft) {
                move(first.width() + second.width() / 2 - width() / 2, second.height() / 2 - height() / 2);
                LogMessage(QStringLiteral("We are on the SECOND monitor. Splash left=") + QString::number(x()));
            } else {
                move(first.width() / 2 - width() / 2, first.height() / 2 - height() / 2);
                LogMessage(QStringLiteral("We are on the FIRST monitor. Splash left=") + QString::number(x()));
            }
        }
    } catch (const std::exception &e) {
        // Only where the splash stands.
        LogErrorLine(QStringLiteral("TfrmSplash.FormCreate"), What(e));
    }
}

void TfrmSplash::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    ReShowNewDate();
}

void TfrmSplash::ReShowNewDate()
{
    try {
        imgFH->show();
        raise();
        urlEmail->setText(QStringLiteral("<a href=\"mailto:support@quorvane.example\">support@quorvane.example</a>"));
        urlWeb->setText(QStringLiteral("<a href=\"https://quorvane.example\">quorvane.example</a>"));
        const QString reseller = m_programDir + QStringLiteral("/Reseller.dat");
        if (QFile::exists(reseller)) {
            const QString email = ReadIniString(reseller, QStringLiteral("Reseller"), QStringLiteral("Email"),
                                                QStringLiteral("support@quorvane.example")).trimmed();
            const QString web = ReadIniString(reseller, QStringLiteral("Reseller"), QStringLiteral("Website"),
                                              QStringLiteral("https://quorvane.example")).trimmed();
            urlEmail->setText(QStringLiteral("<a href=\"mailto:%1\">%1</a>").arg(email.toHtmlEscaped()));
            urlWeb->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(web.toHtmlEscaped()));
        }
        ProjectsFolder = GetMyDocumentsFolder() + QStringLiteral("/Quorvane Projects v9/");
        QDir().mkpath(ProjectsFolder);
        WriteLogLine(QStringLiteral("--START SPLASH----------------------------------------------------------"), 1);
        QString sample = QStringLiteral("Welcome/Welcome.mdb");
        if (SplashBeside(m_programDir, "German.txt"))
            sample = QStringLiteral("Willkommen/Willkommen.mdb");
        else if (SplashBeside(m_programDir, "French.txt"))
            sample = QStringLiteral("Bienvenue/Bienvenue.mdb");
        else if (SplashBeside(m_programDir, "Italian.txt"))
            sample = QStringLiteral("Benvenuto/Benvenuto.mdb");
        else if (SplashBeside(m_programDir, "Polish.txt"))
            sample = QStringLiteral("Witamy/Witamy.mdb");
        SampleProjectPath = ProjectsFolder + QStringLiteral("Sample Projects/") + sample;
        const QString ini = ProjectsFolder + QStringLiteral("HelpSettings.ini");
        LogMessage(QStringLiteral("End Citrix Check"));
        LogMessage(ini);
        LogMessage(QStringLiteral("Reg Check"));
        const QString settings = QStringLiteral("Settings");
        for (const char *key : {"HCW", "HHC"})
            if (ReadIniString(ini, settings, QLatin1String(key), {}).isEmpty())
                WriteIniString(ini, settings, QLatin1String(key), m_programDir + QStringLiteral("/Compilers"));
        const QString last = ReadIniString(ini, settings, QStringLiteral("LastProject"), {});
        if (!last.isEmpty() && QFile::exists(last)) {
            const QString test = QFileInfo(last).absolutePath() + QStringLiteral("/QVTempTest.txt");
            QFile f(test);
            bool ok = f.open(QIODevice::WriteOnly) && f.write("Testing\r\n") > 0;
            f.close();
            ok = ok && QFile::exists(test);
            QFile::remove(test);
            if (!ok)
                MessageBox(QStringLiteral("Please ask your Network Administrator to grant you rights to create files in the \"") +
                               QFileInfo(last).absolutePath() +
                               QStringLiteral("\" folder. You will not be able to compile without these permissions."),
                           QStringLiteral("Quorvane"));
        } else {
            WriteIniString(ini, settings, QStringLiteral("LastProject"), SampleProjectPath);
            WriteIniInteger(ini, settings, QStringLiteral("LastTopic"), 0);
        }
        if (ReadIniString(ini, settings, QStringLiteral("JustInstalled"), {}).isEmpty()) {
            WriteIniString(ini, settings, QStringLiteral("LastUsedTemplates0"), QStringLiteral("NavyTitle.qvt"));
            WriteIniString(ini, settings, QStringLiteral("JustInstalled"), QStringLiteral("Yes"));
        }
        LogMessage(QStringLiteral("Version Check"));
        labVersion->setText(ProgramVersionText());
        labVersionNew->setText(labVersion->text());
        labStatus7->clear();
        LogMessage(labVersion->text());
        WriteLogLine(QStringLiteral("Finished Splash"), 3);
        WriteLogLine(QString(64, QLatin1Char('-')), 2);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("Splash FormShow exception: ") + QString::fromUtf8(e.what()));
        if (Diagnostic)
            MessageBox(QStringLiteral("SPLASH EXCEPTION: ") + QString::fromUtf8(e.what()), QStringLiteral("Quorvane"));
    }
}

void TfrmSplash::Timer1Timer()
{
    if (btnOK->isVisible()) {
        labStatus7->hide();
        Timer1->stop();
        return;
    }
    if (LoadingText.isEmpty())
        LoadingText = QStringLiteral("Loading");
    const QString current = labStatus7->text();
    const qsizetype dot = current.indexOf(QLatin1Char('.'));
    const QString dots = (dot < 0 ? QString() : current.mid(dot)) + QLatin1Char('.');
    labStatus7->setText(LoadingText + dots);
    repaint();
    ++TickCount;
    if (TickCount > 20)
        Timer1->stop();
}

} // namespace qv
