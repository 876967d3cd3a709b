// Folders, temporary files, start-up settings and a few small services.

#include "common/qv_generic.h"

#include "common/qv_Log.h"
#include "platform/forms/Dialogs.h"
#include "platform/system/Exception.h"
#include "platform/system/Paths.h"
#include "platform/system/Process.h"
#include "platform/system/SystemInfo.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPalette>
#include <QPointer>
#include <QProcess>
#include <memory>

namespace qv {

QString ProjectsFolder;
QString TempFolder;
QString WS_TEMPFILE;

namespace {
QPointer<QLabel> &widthTester()
{
    static QPointer<QLabel> l;
    return l;
}

QLabel *measuringLabel()
{
    if (widthTester())
        return widthTester();
    static std::unique_ptr<QLabel> own;
    if (!own)
        own = std::make_unique<QLabel>();
    return own.get();
}

int labelWidth(const QString &text, bool bold)
{
    try {
        LogMessageC(QStringLiteral("QVGetLabelWidth"));
        QLabel *l = measuringLabel();
        QFont f = l->font();
        f.setBold(bold);
        l->setFont(f);
        l->setText(text);
        l->adjustSize();
        return l->width();
    } catch (const std::exception &e) {
        // A width of 0 only leaves the caption's own width.
        LogErrorLine(QStringLiteral("labelWidth"), What(e));
        return 0;
    }
}

bool isSeparator(QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('\\'); }

// Folder text joined with a file name by exactly one separator.
QString joinName(const QString &folder, const QString &name)
{
    if (folder.isEmpty())
        return name;
    return isSeparator(folder.back()) ? folder + name : folder + QLatin1Char('/') + name;
}
} // namespace

QString GetMyDocumentsFolder()
{
    QString d = DocumentsFolder();
    while (d.size() > 1 && isSeparator(d.back()))
        d.chop(1);
    if (d.isEmpty())
        throw Exception(QStringLiteral("Could not determine My Documents path"));
    return d;
}

void LoadStartupSettings()
{
    try {
        if (ProjectsFolder.isEmpty())
            ProjectsFolder = GetMyDocumentsFolder() + QStringLiteral("/Quorvane Projects v9/");
        const QString file = ProjectsFolder + QStringLiteral("HelpSettings.ini");
        TempFolder = ReadIniString(file, QStringLiteral("Settings"), QStringLiteral("CreateTemporaryFilesInThisFolder"),
                                        ProjectsFolder);
        QDir().mkpath(ProjectsFolder);
        StartDiagnosticLog(ProjectsFolder, ReadIniInteger(file, QStringLiteral("Settings"),
                                                          QStringLiteral("SaveDiagnosticLogs"), 1));
    } catch (const std::exception &e) {
        // The start goes on with the folders as they are; a folder that is missing fails its first write, in words.
        LogErrorLine(QStringLiteral("LoadStartupSettings"), What(e));
    }
}

namespace {
// Before the settings name a temporary folder, a bare name would land in whatever folder the
// program was started from: the system's temporary folder takes it instead.
QString TempFileFolder() { return TempFolder.isEmpty() ? QDir::tempPath() : TempFolder; }
} // namespace

QString MakeTempFileName() { return joinName(TempFileFolder(), QStringLiteral("QVTempFile.txt")); }
QString MakeTempFileName2() { return joinName(TempFileFolder(), QStringLiteral("QVTempFile2.txt")); }

void NextTempFileName()
{
    try {
        qsizetype cut = WS_TEMPFILE.size();
        while (cut > 0 && !isSeparator(WS_TEMPFILE[cut - 1]))
            --cut;
        const QString folder = WS_TEMPFILE.left(cut);
        const QString name = WS_TEMPFILE.mid(cut);
        static const QString stem = QStringLiteral("QVTempFile");
        if (!name.startsWith(stem, Qt::CaseSensitive))
            return;
        bool ok = false;
        int n = name.left(qMax<qsizetype>(0, name.size() - 4)).mid(stem.size()).trimmed().toInt(&ok);
        if (!ok)
            n = 0;
        WS_TEMPFILE = folder + stem + QString::number(n + 1) + QStringLiteral(".txt");
    } catch (const std::exception &e) {
        // The temporary file keeps its name; the next write replaces it whole.
        LogErrorLine(QStringLiteral("NextTempFileName"), What(e));
    }
}

void DeleteTempFile()
{
    const QString file = WS_TEMPFILE;
    if (file.isEmpty() || !QFileInfo::exists(file))
        return;
    QFile::remove(file);
    // A second try once the waiting events have run (a handler may have let the file go); an
    // open file does not stop a delete here, so waiting a set time would gain nothing.
    if (QFileInfo::exists(file)) {
        ProcessMessages();
        QFile::remove(file);
        ProcessMessages();
    }
    if (QFileInfo::exists(file))
        LogMessage(QStringLiteral("DeleteTempFile: could not delete ") + file);
}

int QVGetLabelWidth(const QString &text) { return labelWidth(text, false); }
int QVGetBoldLabelWidth(const QString &text) { return labelWidth(text, true); }
void SetWidthTesterLabel(QLabel *label) { widthTester() = label; }

bool DeleteFolder(const QString &folder)
{
    try {
        QDir d(folder);
        if (folder.isEmpty() || !d.exists())
            return true;
        return d.removeRecursively();
    } catch (const std::exception &e) {
        // The caller is told by the false.
        LogErrorLine(QStringLiteral("DeleteFolder"), What(e));
        return false;
    }
}

QString ColorToHtml(TColor color)
{
    QColor c;
    if ((color & 0xFF000000u) == 0xFF000000u) {
        // The Windows system colour indexes, resolved through the current palette.
        const QPalette p = QApplication::palette();
        switch (color & 0xFF) {
        case 1: case 2: case 3: case 4: case 11: case 27: case 28: case 30: c = p.color(QPalette::Window); break;
        case 5: c = p.color(QPalette::Base); break;
        case 6: case 21: c = p.color(QPalette::Shadow); break;
        case 7: case 9: case 18: c = p.color(QPalette::WindowText); break;
        case 8: c = p.color(QPalette::Text); break;
        case 10: case 15: case 25: case 29: c = p.color(QPalette::Button); break;
        case 12: case 16: c = p.color(QPalette::Dark); break;
        case 13: c = p.color(QPalette::Highlight); break;
        case 14: c = p.color(QPalette::HighlightedText); break;
        case 17: c = p.color(QPalette::PlaceholderText); break;
        case 19: c = p.color(QPalette::ButtonText); break;
        case 20: c = p.color(QPalette::Light); break;
        case 22: c = p.color(QPalette::Midlight); break;
        case 23: c = p.color(QPalette::ToolTipText); break;
        case 24: c = p.color(QPalette::ToolTipBase); break;
        case 26: c = p.color(QPalette::Link); break;
        default: return QString();
        }
    } else {
        c = TColorToQColor(color);
    }
    return QStringLiteral("#%1%2%3")
        .arg(c.red(), 2, 16, QLatin1Char('0'))
        .arg(c.green(), 2, 16, QLatin1Char('0'))
        .arg(c.blue(), 2, 16, QLatin1Char('0'))
        .toUpper();
}

int StartProcess(const QString &commandLine, int showWindow)
{
    (void)showWindow;
    try {
        const QStringList parts = QProcess::splitCommand(commandLine);
        if (parts.isEmpty()) {
            LogErrorLine(QStringLiteral("StartProcess"), QStringLiteral("empty command line"));
            return -1;
        }
        if (StartDetached(parts.front(), parts.mid(1)) != 0) {
            LogErrorLine(QStringLiteral("StartProcess"), QStringLiteral("cannot start ") + parts.front());
            return -1;
        }
        return 0;
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("StartProcess"), QString::fromUtf8(e.what()));
        return -1;
    }
}

} // namespace qv
