// The page writer's services for web and HTML Help output: the flyover popup theme written
// into the copied flyover script and style sheet, and the previous compile's bullet images
// removed from the web site's image folder.

#include "outputs/qv_WebsiteCompile.h"
#include "outputs/qv_WebsiteRun.h"

#include "common/KxIni.h"
#include "common/mz_IniFuncs.h"
#include "common/qv_CodePages.h"
#include "common/qv_Log.h"
#include "compiler/qv_Compile.h"
#include "compiler/qv_HtmlHelpCompile.h"
#include "compiler/qv_HtmlText.h"
#include "data/qv_DataHost.h"
#include "platform/system/Paths.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QTabWidget>

namespace qv {

namespace {

// Fits the copied flyover script and style sheet to a theme and clears old bullet images from the
// site. The theme is named by project property 204 and read as an INI file from the themes folder;
// its values, or defaults, are written over markers in the two files, which are saved in place.
// Both public functions catch standard exceptions and log them, so such a failure does not end the
// compile that called them.
const QString kDefaultTheme = QStringLiteral("Long Arrow Pale Blue");

// The theme's keys, or the defaults of every key when there is no theme file.
class ThemeValues {
public:
    explicit ThemeValues(const QString &file) : m_file(file) {}
    QString Text(const char *key, const char *def) const
    {
        if (m_file.isEmpty())
            return QLatin1String(def);
        return ReadIniString(m_file, QStringLiteral("Flyover Popups"), QLatin1String(key), QLatin1String(def));
    }
    QString Integer(const char *key, int def) const
    {
        if (m_file.isEmpty())
            return QString::number(def);
        // The value is read as a number and turned back into text, because the marker replacement
        // takes text.
        return QString::number(ReadIniInteger(m_file, QStringLiteral("Flyover Popups"), QLatin1String(key), def));
    }

private:
    // Empty means that no theme file was found, and then the defaults passed in are returned.
    QString m_file;
};

bool Put(THtmlText &t, const char *marker, const QString &value) { return PutMarker(t, QLatin1String(marker), value); }

} // namespace

// The script and the style sheet must already have been copied into the same folder. The script is
// saved before the style sheet is loaded, so a style sheet that cannot be read leaves the script
// themed, while an unreadable script leaves both files untouched.
void ApplyFlyoverPopupThemeToJavaScript(THtmlHelpRun &run, const QString &scriptFile)
{
    try {
        TfrmCompile &d = run.Dialog;
        const QString themes = run.kx ? run.kx->DirThemes : QString();
        QString name = run.MainWindow.GetProjectProperty(204).trimmed();
        if (name.isEmpty()) {
            name = kDefaultTheme;
            // The default name is stored in the project, so the property is no longer blank at the
            // next compile.
            run.MainWindow.SetProjectProperty(204, name);
        }
        QString themeFile;
        // The join is tested before its value is used. This branch and the next leave themeFile
        // empty, which makes ThemeValues fall back to the defaults.
        if (const auto file = SafeJoin(themes, name + QStringLiteral(".HelpTheme")); !file || themes.isEmpty()) {
            LogMessage(QStringLiteral("The Theme name leaves the themes folder: ") + name);
        } else if (!QFileInfo(*file).isFile()) {
            LogMessage(QStringLiteral("The Theme was not found: ") + *file);
        } else {
            themeFile = *file;
        }
        // Without a theme the markers take the defaults, so that the copied script still runs.
        const ThemeValues theme(themeFile);
        const QString folder = QFileInfo(scriptFile).absolutePath();
        const bool htmlHelpTab = d.pcNav->currentWidget() == d.tsHtmlHelp;
        // Copies one arrow image beside the script and returns the theme's path with forward
        // slashes. A value of "Images\down.gif" is copied to Images/down.gif under the script's
        // folder and returned as "Images/down.gif".
        auto arrow = [&](const char *key) {
            QString value = theme.Text(key, "").trimmed();
            if (value.isEmpty() || themeFile.isEmpty())
                return value.replace(QLatin1Char('\\'), QLatin1Char('/'));
            const auto source = SafeJoin(themes, value);
            // Backslashes are turned first because QFileInfo splits at "/" on every platform. The
            // replacement works on a copy, since replace changes its string and value is still
            // needed.
            const QString bare = QFileInfo(QString(value).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
            if (!source) {
                LogMessage(QStringLiteral("The Theme's arrow image leaves the themes folder: ") + value);
            } else {
                // Image references are collected for the HTML Help tab alone; a web compile just
                // copies the file.
                if (htmlHelpTab)
                    run.ImageReferences << QStringLiteral("Images/") + bare;
                if (QFileInfo(*source).isFile()) {
                    QDir().mkpath(folder + QStringLiteral("/Images"));
                    CopyWebFile(*source, folder + QStringLiteral("/Images/") + bare);
                }
            }
            return value.replace(QLatin1Char('\\'), QLatin1Char('/'));
        };

        THtmlText js(AnsiCodePage());
        if (!js.Load(scriptFile))
            throw std::runtime_error(("The flyover script could not be read: " + scriptFile).toStdString());
        js.Top();
        // Only an exact "Y" gives 1. A key that is not set counts as "Y", while "Yes" or "y" gives
        // 0.
        Put(js, "[$SHOW_ARROW]", theme.Text("ShowArrowImage", "Y") == QLatin1String("Y") ? QStringLiteral("1") : QStringLiteral("0"));
        js.Top();
        // Both arrows are filled after a single Top(), down before up; keep that order in step
        // with the script when markers are added.
        Put(js, "[$DOWN_ARROW]", arrow("ArrowDownImage"));
        Put(js, "[$UP_ARROW]", arrow("ArrowUpImage"));
        js.Top();
        Put(js, "[$ARROW_HEIGHT_TO_REVEAL]", theme.Integer("HeightOfArrowToReveal", 11));
        Put(js, "[$DISTANCE_FROM_LINK]", theme.Integer("DistanceFromLink", 0));
        js.Top();
        Put(js, "[$OPERA_ADJUSTMENT]", theme.Integer("OPERA_ADJUSTMENT", 1));
        js.Top();
        Put(js, "[$IE_ADJUSTMENT]", theme.Integer("IE_ADJUSTMENT", 6));
        SaveAnsi(scriptFile, js.Bytes());

        const QString css = folder + QStringLiteral("/QVFlyoverPopupStyle.css");
        THtmlText style(AnsiCodePage());
        if (!style.Load(css))
            throw std::runtime_error(("The flyover style sheet could not be read: " + css).toStdString());
        style.Top();
        Put(style, "[$PADDING]", theme.Integer("Padding", 5));
        Put(style, "[$BORDER_WIDTH]", theme.Integer("BorderWidth", 1));
        Put(style, "[$BORDER_STYLE]", theme.Text("BorderStyle", "solid"));
        Put(style, "[$BORDER_COLOR]", theme.Text("BorderColor", "#ffffff").trimmed());
        Put(style, "[$BACKGROUND_COLOR]", theme.Text("BackgroundColor", "#ffffff").trimmed());
        // Both values end with the closing brace, so this marker also closes the style rule.
        // Dropping the brace from either value would leave the rule open.
        Put(style, "[$ADD_SHADOW]",
            theme.Text("ShowShadow", "Y") == QLatin1String("Y")
                ? QStringLiteral("filter: progid:DXImageTransform.Microsoft.Shadow(color=gray,direction=135,Strength=5);\r}")
                : QStringLiteral("}"));
        SaveAnsi(css, style.Bytes());
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("ApplyFlyoverPopupThemeToJavaScript exception: ") + QString::fromUtf8(e.what()));
    }
}

void DeleteAllTempBulletImagesWebsite(TfrmCompile &d)
{
    const QString line(40, QLatin1Char('-'));
    LogMessage(line + QStringLiteral(" DeleteAllTempBulletImagesWebsite"));
    try {
        if (!d.HtmlOptions(THtmlTab::HtmlHelp).QuickCompile) {
            const TIniSettings *kx = d.MainWindow().kxIni;
            // Without settings the folder stays empty and nothing is deleted; a translation
            // compile clears its own site folder, not the project's.
            const QString web = kx ? (d.xbxCompileTr->isChecked() ? kx->DirTrWeb : kx->DirWeb) : QString();
            if (!web.isEmpty()) {
                const QDir images(web + QStringLiteral("/Images"));
                // The pattern takes files directly in Images: "QVBullets1.jpg" matches, while
                // "QVBullets1.png" and files in subfolders stay.
                for (const QFileInfo &f : images.entryInfoList({QStringLiteral("QVBullets*.jpg")}, QDir::Files | QDir::Hidden)) {
                    if (f.fileName().startsWith(QLatin1Char('.')))
                        continue;
                    LogMessage(QStringLiteral("Deleting: ") + f.filePath());
                    // A file that cannot be deleted is logged and the loop goes on with the next
                    // one.
                    if (!QFile::remove(f.filePath()))
                        LogMessage(QStringLiteral("Error DeleteAllTempBulletImagesWebsite exception: cannot delete ") + f.filePath());
                }
            }
        }
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("DeleteAllTempBulletImagesWebsite exception: ") + QString::fromUtf8(e.what()));
    }
    LogMessage(line + QStringLiteral(" DeleteAllTempBulletImagesWebsite"));
}

} // namespace qv
