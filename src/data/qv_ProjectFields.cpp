/*
 * Spreads the open project row over the host's fields, the settings component and a few shared
 * switches. LoadProjectFields decodes the property blob first, because most later steps read
 * numbered properties from it. RecoverFromCorruptSettings fills in defaults, either at the end of
 * a normal load or in place of the remaining steps when the blob cannot be read. The host's kxIni
 * must be set beforehand, as both functions dereference it.
 */
#include "data/qv_ProjectFields.h"

#include "common/KxIni.h"
#include "common/mz_IniFuncs.h"
#include "common/qv_Log.h"
#include "data/qv_DataHost.h"
#include "data/qv_PropertyNumbers.h"
#include "data/qv_dm.h"
#include "platform/forms/Dialogs.h"
#include "platform/system/Paths.h"
#include "platform/system/SystemInfo.h"
#include "platform/system/Exception.h"

#include <QDir>
#include <QFileInfo>

namespace qv {

namespace {

// The empty test matters: QDir takes an empty path as the working directory, which would count as
// existing.
bool FolderExists(const QString &f) { return !f.isEmpty() && QDir(f).exists(); }

// Properties 31 and 32 follow the program settings, re-pointed at the program's own
// compilers when the configured folder lost them.
void ApplyCompilerFolder(TDataHost &host, int prop, const QString &key, const QString &exe)
{
    const QString iniFile = host.kxIni->IniFile;
    const QString configured = iniFile.isEmpty() ? QString() : ReadIniString(iniFile, QStringLiteral("Settings"), key, QString());
    // The settings file's value replaces the project's stored one, even when it is empty.
    host.SetProjectProperty(prop, configured);
    const QString own = ProgramFolder() + QStringLiteral("/Compilers");
    // Both conditions are needed: if the program's own folder lacks the compiler too, the
    // configured folder stays. When HHC.exe is found in the program's folder alone, that folder
    // goes into both the settings file and the property.
    if (!QFileInfo::exists(configured + QLatin1Char('/') + exe) && QFileInfo::exists(own + QLatin1Char('/') + exe)) {
        SiMain().LogMessage(QStringLiteral("User must have changed install folders, adjusting compiler locations automatically"));
        if (!iniFile.isEmpty())
            WriteIniString(iniFile, QStringLiteral("Settings"), key, own);
        host.SetProjectProperty(prop, own);
    }
}

} // namespace

bool LoadProjectFields(TDataHost &host, Tdm &dm)
{
    TProjectProperties &props = host.Props;
    TIniSettings &ini = *host.kxIni;
    try {
        SiMain().LogMessage(QStringLiteral("LoadProjectFields"));
        LogMessage(QStringLiteral("------------------------ LoadProjectFields BEGIN"));
        if (host.WS_TEMPFILE.isEmpty())
            host.WS_TEMPFILE = host.MakeTempFileName();

        host.fldProject = dm.ds.FieldByName(u"Project").AsString();
        // Built from the original caption rather than the current one, so loading again does not
        // pile up bracketed project names.
        host.Caption = dm.OriginalCaption() + QStringLiteral(" [") + host.fldProject + QLatin1Char(']');
        dm.TopicLockFile = dm.ProjectNamedFile(QStringLiteral(".TopicLocks"));
        dm.PopupLockFile = dm.ProjectNamedFile(QStringLiteral(".PopupLocks"));
        dm.ProjectSettings().SetFileName(dm.ProjectSettingsFileName());

        try {
            props.rvProperties.LoadFromUtf16(dm.ds.FieldByName(u"Properties").AsBytes());
            // Copied before the steps below change properties, so it keeps the values as read from
            // the row, without adjustments such as the compiler folders.
            props.StoredProjectItems = props.rvProperties.Items();
            props.StoredProjectName = host.fldProject;
        } catch (const std::exception &e) {
            SiMain().LogError(QStringLiteral("LoadProjectFields: SaveToFile exception: ") + What(e));
            // Nothing below can work without the properties, so the load ends here with the
            // recovered defaults and still reports true.
            RecoverFromCorruptSettings(host, dm);
            return true;
        }
        // The line-break glyph repair belongs to one Windows version; elsewhere the store is kept as read.
        SiMain().LogMessage(QStringLiteral("Checking for Vista Carriage Returns"));
        SiMain().LogMessage(QStringLiteral("Bypassing Vista Checks"));

        SiMain().LogMessage(QStringLiteral("Load Individual Properties"));
        host.fldFilename = host.GetProjectProperty(pp::OutputFileName);
        host.fldHelpTitle = host.GetProjectProperty(pp::HelpTitle);

        SiMain().LogSeparator();
        SiMain().LogMessage(QStringLiteral("PROJECT PROPERTIES"));
        SiMain().LogSeparator();
        SiMain().LogMessage(QStringLiteral("Loading Project Fields..."));
        SiMain().LogMessage(props.rvProperties.Get(0));
        const QStringList &items = props.rvProperties.Items();
        // The list may be shorter than the highest property number, so both bounds are checked.
        for (int n = 0; n <= pp::Last && n < items.size(); ++n)
            if (!items.at(n).isEmpty())
                SiMain().LogMessage(QStringLiteral("%1=%2").arg(n).arg(items.at(n)));
        SiMain().LogMessage(QString(62, u'-'));

        host.StatusImagesOn = host.GetProjectProperty(pp::ShowStatusImages) == u"Yes";
        host.LoadStatusImages();

        ApplyCompilerFolder(host, pp::WinHelpCompilerFolder, QStringLiteral("HCW"), QStringLiteral("HCW.exe"));
        ApplyCompilerFolder(host, pp::HtmlHelpCompilerFolder, QStringLiteral("HHC"), QStringLiteral("HHC.exe"));

        host.SaveAllWithoutAsking = host.GetProjectProperty(pp::SaveWithoutAsking) == u"Yes";
        host.RestorePointsKept = RestorePointsKeptOf(host.GetProjectProperty(pp::RestorePointsKept));

        SiMain().LogMessage(QStringLiteral("LoadWindowNames"));
        host.LoadWindowNames();

        // The left image's path decides for both images.
        if (host.GetProjectProperty(pp::BrowseLeftImage).contains(u"D:")) {
            for (auto [prop, label] : {std::pair{pp::BrowseLeftImage, "Left Browse Image="}, std::pair{pp::BrowseRightImage, "Right Browse Image="}}) {
                QString name = host.GetProjectProperty(prop);
                // Keeps what follows the last separator of either kind: in "D:\Art\left.png" it is
                // at index 6, so mid(7) gives "left.png". With no separator the index is -1 and
                // the whole text is kept.
                name = name.mid(qMax(name.lastIndexOf(u'\\'), name.lastIndexOf(u'/')) + 1);
                // A name SafeJoin refuses becomes an empty candidate, and the property then stays
                // as it was, just as when the file is missing from the templates' images.
                const QString candidate = SafeJoin(ini.DirTemplates + QStringLiteral("/Images"), name).value_or(QString());
                if (!candidate.isEmpty() && QFileInfo(candidate).isFile()) {
                    host.SetProjectProperty(prop, candidate);
                    SiMain().LogMessage(QLatin1String(label) + candidate);
                }
            }
        }

        const QString custom = host.GetProjectProperty(pp::TemplatesFolder).trimmed();
        if (FolderExists(custom)) {
            // The "True" flag makes this a one-time move: the block below writes "False", so later
            // loads leave a custom templates folder alone. Status images move along because their
            // folder lies inside the templates folder.
            if (!ini.IniFile.isEmpty()
                && ReadIniString(ini.IniFile, QStringLiteral("Settings"), QStringLiteral("CheckForCustomTemplatesFolder"), QString()) == u"True") {
                const QString folder = host.ProjectsFolder + QStringLiteral("Templates");
                host.SetProjectProperty(pp::TemplatesFolder, folder);
                ini.SetDirTemplates(folder);
                ini.DirStatusImages = folder + QStringLiteral("/Status Images");
                host.SetProjectProperty(pp::StatusImagesFolder, ini.DirStatusImages);
                WriteIniString(ini.IniFile, QStringLiteral("Preferences"), QStringLiteral("DefaultProjectsAndSettingsFolder"), host.ProjectsFolder);
                MessageBox(QStringLiteral("This version of Quorvane uses new Template files. Your Templates folder has been changed to \"")
                               + folder + QStringLiteral("\"."),
                           QString());
            }
            if (!ini.IniFile.isEmpty())
                WriteIniString(ini.IniFile, QStringLiteral("Settings"), QStringLiteral("CheckForCustomTemplatesFolder"), QStringLiteral("False"));
        }
        // A folder that no longer exists is ignored, so the settings component keeps the one it
        // has. This runs after the move above and therefore reads the new status images folder.
        if (const QString themes = host.GetProjectProperty(pp::ThemesFolder).trimmed(); FolderExists(themes))
            ini.DirThemes = themes;
        if (const QString status = host.GetProjectProperty(pp::StatusImagesFolder).trimmed(); FolderExists(status))
            ini.DirStatusImages = status;

        BO_REFRESH_TR_REFERENCED = host.GetProjectProperty(pp::RefreshReferencedTranslations) == u"Yes";
        BO_SILENT_REFERENCED = host.GetProjectProperty(pp::SilentReferencedProjects) == u"Yes";

        // Cleared before the test below, so a project without translations does not go on showing
        // the previous project's language, title and revision.
        host.fldTrLanguage.clear();
        host.TranslationsEnabled = false;
        host.fldTrTitle.clear();
        host.fldRevisionT.clear();
        if (dm.dsTr.Active() && !dm.dsTr.IsEmpty()) {
            host.fldTrLanguage = host.GetProjectProperty(pp::LastTranslationLanguage);
            SiMain().LogMessage(QStringLiteral("LoadTranslationLanguage=") + host.fldTrLanguage);
            dm.LoadTranslationLanguage(host.fldTrLanguage);
        }

        host.LoadCSRules();
        host.Resequencing = false;
        LogMessage(QStringLiteral("LoadProjectFields END ------------------------"));
        // Returns at once when the project has a help title; this call serves a blob that was
        // readable but held none.
        RecoverFromCorruptSettings(host, dm);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("EXCEPTION - LoadProjectFields: ") + What(e));
        LogMessage(QStringLiteral("* Exception: ") + What(e));
    }
    // An exception above is logged and the load still reports true; fields set before it keep
    // their new values.
    return true;
}

void RecoverFromCorruptSettings(TDataHost &host, Tdm &dm)
{
    // An empty help title is taken as the sign of lost settings; with a title present nothing is
    // touched.
    if (!host.fldHelpTitle.isEmpty())
        return;
    try {
        TIniSettings &ini = *host.kxIni;
        if (dm.dsW.Active() && !dm.dsW.IsEmpty()) {
            // Moves the windows dataset to its first row, whose title becomes the help title.
            dm.dsW.First();
            host.fldHelpTitle = dm.dsW.FieldByName(u"Title").AsString();
            host.SetProjectProperty(pp::HelpTitle, host.fldHelpTitle);
        }
        if (host.fldProject.isEmpty() && !host.fldFilename.isEmpty()) {
            host.fldProject = host.fldFilename;
            host.SetProjectProperty(pp::OutputFileName, host.fldProject);
        }
        // Both folders are tried in turn and the later assignment wins, so Templates under the
        // projects folder takes precedence over the program's own.
        if (ini.DirTemplates.isEmpty()) {
            if (QDir(ProgramFolder() + QStringLiteral("/Templates")).exists())
                ini.SetDirTemplates(ProgramFolder() + QStringLiteral("/Templates"));
            if (QDir(host.ProjectsFolder + QStringLiteral("Templates")).exists())
                ini.SetDirTemplates(host.ProjectsFolder + QStringLiteral("Templates"));
            host.SetProjectProperty(pp::TemplatesFolder, ini.DirTemplates);
        }
        // Must follow the templates step, since the path is built from that folder:
        // "C:/P/Templates" gives "C:/P/Templates/Status Images", created if absent.
        if (ini.DirStatusImages.isEmpty()) {
            const QString f = ini.DirTemplates + QStringLiteral("/Status Images");
            QDir().mkpath(f);
            ini.DirStatusImages = f;
            host.SetProjectProperty(pp::StatusImagesFolder, f);
        }
        // From here the values are written unconditionally, replacing whatever font and
        // contents-tree settings the project had.
        host.SetProjectProperty(pp::DialogFontName, QStringLiteral("Arial"));
        host.SetProjectProperty(pp::DialogFontSize, QStringLiteral("8"));
        for (int n : {pp::TocPlusMinus, pp::TocLinesFromRoot, pp::TocTrackSelection, pp::TocBorder, pp::TocShowSelectionAlways})
            host.SetProjectProperty(n, QStringLiteral("Y"));
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("EXCEPTION - RecoverFromCorruptSettings: ") + What(e));
    }
}

} // namespace qv
