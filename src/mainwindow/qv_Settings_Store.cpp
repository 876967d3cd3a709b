// The settings dialog's showing, captions, OK, folders, background image and UI language.

#include "mainwindow/qv_Settings.h"

#include "common/qv_generic.h"
#include "data/qv_ProjectFields.h"
#include "data/qv_PropertyNumbers.h"
#include "data/qv_dm.h"
#include "mainwindow/qv_Main.h"
#include "mainwindow/qv_MainRules.h"
#include "mainwindow/qv_NewProject.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/FileDialogs.h"
#include "platform/system/SystemInfo.h"
#include "platform/system/Exception.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <limits>

namespace qv {

namespace {

// Carries the settings between the dialog's controls and their stores: numbered project
// properties, the program settings file named by Main.Settings.IniFile, and the records reached
// through dm. FormShow fills the controls, and btnOKClick writes them back and calls StoreFolders
// for the folders whose change has further effects. The browse buttons change only the text of
// their field, though picking a background image can also copy the file. A new interface language
// is different: it takes effect as soon as it is selected, and OK only records its name. Reading
// and writing must agree on key, default and spelling of each value, so change both sides
// together.
const QString kDefaultStringsFormat = QStringLiteral("[STRING_ID]=[STRING]");

// Adds a slash only when neither kind is at the end, so "D:/Help" becomes "D:/Help/" and
// "D:\Help\" stays as it is. Empty text stays empty; a slash added there would turn "no folder"
// into the root.
QString SettingsStoreWithSlash(QString folder)
{
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    return folder;
}

// Drops one trailing slash for display. The length test keeps a lone "/" from becoming empty text.
QString WithoutSlash(QString folder)
{
    if (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))))
        folder.chop(1);
    return folder;
}

// The spelling of most on/off project properties. FormShow compares with this exact text, case
// included. RightToLeft is the exception and uses Y and N.
QString YesNo(bool on) { return on ? QStringLiteral("Yes") : QStringLiteral("No"); }

} // namespace

// ---- showing -----------------------------------------------------------------------------------

void TfrmSettings::FormShow()
{
    // The name is kept in a variable because EnterMethod and LeaveMethod must be given the same
    // one.
    const QString block = QStringLiteral("TfrmSettings.FormShow");
    SiMain().EnterMethod(block);
    try {
        btnHelp->setToolTip(LoadStrWDef(QStringLiteral("IDS_HELP"), QStringLiteral("Help")));
        const QString ini = Main.Settings.IniFile;
        // Without a program settings file each lookup yields its default, so the dialog can still
        // be filled. The defaults given here decide what a key never written means.
        auto iniS = [&](const char *section, const char *key, const char *def) {
            return ini.isEmpty() ? QString::fromLatin1(def) : ReadIniString(ini, QLatin1String(section), QLatin1String(key), QLatin1String(def));
        };
        auto iniI = [&](const char *section, const char *key, int def) {
            return ini.isEmpty() ? def : ReadIniInteger(ini, QLatin1String(section), QLatin1String(key), def);
        };
        auto prop = [this](int n) { return Main.GetProjectProperty(n); };

        // A format of two characters or fewer is no format: the default takes its place.
        for (auto [field, number] : {std::pair{fldImportStringsFormat, 56}, std::pair{fldExportStringsFormat, 57}}) {
            // The replaced format goes into the project property at once, before OK is clicked,
            // not just into the field.
            QString v = prop(number);
            if (v.size() <= 2) {
                v = kDefaultStringsFormat;
                Main.SetProjectProperty(number, v);
            }
            field->setText(v);
        }
        xbxShowWinHelpOptionsUnderVista->setChecked(iniS("Preferences", "ShowWinHelpOptionsUnderVista", "0") == u"1");
        // The last used IDs come from the current record, so the data set must be open and hold
        // one. Otherwise both fields keep what they had; btnOKClick makes the same test before
        // writing.
        if (dm && dm->ds.Active() && !dm->ds.IsEmpty()) {
            fldLastTopicID->SetValue(dm->ds.FieldByName(u"NextHelpID").AsInt64());
            fldLastPopupID->SetValue(dm->ds.FieldByName(u"NextPopupHelpID").AsInt64());
        }
        // This property is stored as Y or N; comparing with "Yes", as the lines around it do,
        // would show it as off every time.
        xbxR2L->setChecked(prop(pp::RightToLeft) == u"Y");
        xbxHtmlDirection->setChecked(prop(pp::HtmlRightToLeft) == u"Yes");
        xbxAutoSortIndex->setChecked(prop(pp::SortIndexAutomatically) == u"Yes");
        xbxAutoSave->setChecked(prop(pp::SaveWithoutAsking) == u"Yes");
        fldRestorePoints->setValue(RestorePointsKeptOf(prop(pp::RestorePointsKept)));
        // The default is "1", so the box is checked until the author has stored a "0".
        xbxAddTitleToPopupHelpText->setChecked(iniS("Preferences", "AddTitleToPopupHelpText", "1") == u"1");
        xbxHPJAsUnicode->setChecked(iniS("Preferences", "SaveHPJAsUnicode", "0") == u"1");
        xbxShowStatusImages->setChecked(prop(pp::ShowStatusImages) == u"Yes");
        // The snapshot panel's two settings live under keys that speak of topic hints. btnOKClick
        // writes the same keys, so renaming one here alone would lose the stored choice.
        xbxSnapshotPanel->setChecked(iniI("IDE", "EnableTopicHints", 0) == 1);
        fldCloseSnapshotPanelAfter->setValue(iniI("IDE", "CloseTopicHintsAfterXseconds", 3));
        xbxLiveSpelling->setChecked(iniI("IDE", "EnableLiveSpelling", 1) == 1);
        xbxEditorIsUnicodeOnly->setChecked(prop(pp::EditorUnicodeOnly) == u"Yes");
        xbxUseAdvancedUnicodeKeyboardEditing->setChecked(prop(pp::AdvancedUnicodeKeyboard) == u"Yes");
        xbxTrEditorIsUnicodeOnly->setChecked(prop(pp::TrEditorUnicodeOnly) == u"Yes");
        xbxShowTasks->setChecked(iniI("IDE", "ShowTasks", 0) == 1);
        xbxSaveDiagnosticLogs->setChecked(iniI("Settings", "SaveDiagnosticLogs", 1) == 1);
        xbxWhenEditingContextStringsSelectAllText->setChecked(iniI("Settings", "WhenEditingContextStringsSelectAllAtext", 0) == 1);
        // The test is against "No", so a property never set counts as on and spaces are removed by
        // default. The hyphen and underscore choices need an explicit "Yes" and are applied after
        // it.
        cbxCSSpacesNothing->setChecked(prop(pp::CSRemoveSpaces) != u"No");
        if (prop(pp::CSSpacesToHyphen) == u"Yes")
            cbxCSSpacesHyphen->setChecked(true);
        if (prop(pp::CSSpacesToUnderscore) == u"Yes")
            cbxCSSpacesUnderscore->setChecked(true);
        xbxTreatHyphenAsSpace->setChecked(prop(pp::CSHyphenAsSpace) == u"Yes");
        xbxCS2Upper->setChecked(prop(pp::CSUpperCase) == u"Yes");
        xbxCS2Lower->setChecked(prop(pp::CSLowerCase) == u"Yes");
        fldCSPrefix->setText(prop(pp::CSPrefix));
        fldDefaultExt->setText(Main.Settings.DefaultHtmlExtension);
        fldBackImage->setText(prop(pp::HtmlBackgroundImage));
        xbxSaveListsAsText->setChecked(iniS("Preferences", "SaveListsAsText", "0") == u"1");
        // As with removing spaces, anything other than "No" means on, including an empty property.
        xbxForceWebFramework->setChecked(prop(pp::WebForceFrames) != u"No");
        xbxDiactric->setChecked(prop(pp::DiacriticsToEntities) == u"Yes");
        // This key and OpenLastProject hold True or False as text, while the other text flags of
        // the Preferences section hold 1 or 0. The comparison is exact, so "1" here would read as
        // off.
        xbxResizeImages->setChecked(iniS("Preferences", "ResizeImagesDuringCompile", "True") == u"True");
        xbxOpenTheLastProject->setChecked(iniS("Preferences", "OpenLastProject", "True") == u"True");

        // OpenOnBackgroundColors picks the page in front. It is only read here, so its value still
        // holds at the next showing unless something else changes it.
        pc->setCurrentWidget(OpenOnBackgroundColors ? tsBackgroundColors : tsGeneral);
        // The colours have their own try block: a failure in them is logged and the folders,
        // viewer and language below are still filled in.
        try {
            bool okS = false, okN = false;
            // Empty or non-numeric text leaves okS false, and the default colour is used. A stored
            // "0" does parse and is passed on as 0.
            const unsigned scroll = prop(pp::ScrollColor).trimmed().toUInt(&okS);
            const unsigned nonscroll = prop(pp::NonscrollColor).trimmed().toUInt(&okN);
            SetScrollColor(okS ? scroll : 16777215u);
            SetNonscrollColor(okN ? nonscroll : 16750950u);
            cobScrollChange();
            cobNonscrollChange();
        } catch (const std::exception &e) {
            LogErrorLine(QStringLiteral("TfrmSettings.ScrollColors"), What(e));
        }

        // Folders.
        QString projects = iniS("Preferences", "DefaultProjectsAndSettingsFolder", "");
        // The folder in use is written to the settings file when none is recorded. StoreFolders
        // compares the field with this recorded value, and against an empty one a plain OK would
        // look like a move to another folder.
        if (projects.isEmpty()) {
            projects = ProjectsFolder;
            if (!ini.isEmpty())
                WriteIniString(ini, QStringLiteral("Preferences"), QStringLiteral("DefaultProjectsAndSettingsFolder"), projects);
        }
        // Shown without the trailing slash; StoreFolders puts it back before using the path.
        fldProjects->setText(WithoutSlash(projects));
        fldTemplates->setText(Main.Settings.DirTemplates);
        // The project's own templates folder wins over the program's if it exists. If it is set
        // but gone, the property is changed at once to the program's folder, provided that one
        // exists. An empty property is left empty.
        const QString custom = prop(pp::TemplatesFolder).trimmed();
        if (!custom.isEmpty() && FolderExists(custom))
            fldTemplates->setText(custom);
        else if (!custom.isEmpty() && FolderExists(fldTemplates->text()))
            Main.SetProjectProperty(pp::TemplatesFolder, fldTemplates->text());
        fldThemes->setText(Main.Settings.DirThemes);
        fldStatusImages->setText(Main.Settings.DirStatusImages);
        fldTemporaryFilesFolder->setText(TempFolder);

        // A stored viewer is shown even if its file is gone. Only when none is stored is the one
        // under the program folder suggested, and it is recorded only on OK.
        QString viewer = iniS("IDE", "wxWidgetsHelpViewer", "");
        const QString own = Main.ProgramDir + QStringLiteral("/Compilers/HelpView.exe");
        if (viewer.isEmpty() && QFileInfo::exists(own))
            viewer = own;
        fldHelpViewer->setText(viewer);

        // The captions are loaded before the language is selected, since that method relabels the
        // language items and then restores whichever index was current.
        LoadInternationalStrings();
        // The index is a position in SettingsLanguageNames, so the list items must stand in that
        // order. An unknown language gives -1, which selects nothing, and btnOKClick then leaves
        // the stored language alone.
        fldGUILanguage->setCurrentIndex(int(SettingsLanguageNames().indexOf(Main.Settings.Language)));
        // A stored value outside 0 to 10 is pulled to the nearer end: 25 shows as 10 and -4 as 0.
        // The clamped value is what OK writes back.
        fldDelayWriteFor->setValue(qBound(0, iniI("UserSettings", "WaitForDelayedWriteOnNetwork", 0), 10));
        // Unlike the delay above, which has the same section name, this value goes through
        // ReadProjectSettingInteger and not through the program settings file.
        fldIncrementHelpIDsBy->SetValue(ReadProjectSettingInteger(QStringLiteral("UserSettings"), QStringLiteral("IncrementHelpIdBy"), 1));
    } catch (const std::exception &e) {
        // An exception ends the filling at that point; controls further down keep their earlier
        // contents. It is not passed on, so LeaveMethod below still runs and matches EnterMethod.
        SiMain().LogError(QStringLiteral("frmSettings.FormShow exception: ") + What(e));
    }
    SiMain().LeaveMethod(block);
}

void TfrmSettings::LoadInternationalStrings()
{
    // Runs at each showing and again after a language change, so every caption must be set afresh
    // from the loaded strings and not only on first use.
    try {
        // The second argument is the English text handed over as the default for the string. It is
        // read as UTF-8.
        auto t = [](const char *key, const char *def) { return LoadStrWDef(QLatin1String(key), QString::fromUtf8(def)); };
        const QString title = t("IDS_PROJECT_SETTINGS", "Project Settings");
        setWindowTitle(title);
        labTopBack->setText(title);
        labTopFront->setText(title);
        // One row for each caption, with its string ID and English default. Two controls may share
        // an ID, as the two "Editor is Unicode only" boxes do. A new control needs a row here to
        // follow the interface language.
        const struct {
            QObject *control;
            const char *key, *def;
        } captions[] = {
            {xbxShowWinHelpOptionsUnderVista, "IDS_SHOW_WINHELP_OPTIONS", "Show the WinHelp options"},
            {xbxLiveSpelling, "IDS_ENABLE_LIVE_SPELLING", "Enable live spelling"},
            {xbxEditorIsUnicodeOnly, "IDS_EDITOR_IS_UNICODE_ONLY", "Editor is Unicode only"},
            {xbxTrEditorIsUnicodeOnly, "IDS_EDITOR_IS_UNICODE_ONLY", "Editor is Unicode only"},
            {xbxUseAdvancedUnicodeKeyboardEditing, "IDS_USE_ADVANCED_UNICODE_KEYBOARD_EDITING", "Use advanced Unicode keyboard editing"},
            {xbxShowTasks, "IDS_SHOW_TASKS", "Show Tasks"},
            {xbxDiactric, "IDS_CONVERT_DIACTRIC_ACCENTS", "Convert diacritic accents"},
            {xbxResizeImages, "IDS_RESIZE_IMAGES_DURING_COMPILE", "Resize images during compile"},
            {tsGeneral, "IDS_GENERAL", "General"},
            {labLastUsedTopicID, "IDS_LAST_USED_TOPIC_ID", "Last used Topic ID"},
            {labLastUsedPopupID, "IDS_LAST_USED_POPUP_ID", "Last used Popup ID"},
            {labIncrementHelpIDsBy, "IDS_INCREMENT_HELPID_BY", "Increment Help IDs by"},
            {xbxAutoSortIndex, "IDS_2_AUTO_SORT_INDEX", "Auto sort the Index"},
            {xbxR2L, "IDS_RIGHT_TO_LEFT", "Right to left"},
            {xbxHtmlDirection, "IDS_HTML_RTL_DIRECTION", "HTML right to left direction"},
            {tsHtml, "IDS_HTML_SETTINGS", "HTML Settings"},
            {labDefault, "IDS_DEFAULT_HTML_EXT", "Default HTML extension"},
            {grpBackImage, "IDS_BACKGROUND_IMAGE", "Background Image"},
            {labNote, "IDS_HTML_SETTINGS_NOTE", "These settings apply to every HTML output."},
            {tsTr, "IDS_TRANSLATIONS", "Translations"},
            {grpTrStrings, "IDS_TRANSLATION_STRINGS", "Translation Strings"},
            {labImportFormat, "IDS_IMPORT_FORMAT", "Import format"},
            {labExport, "IDS_EXPORT_FORMAT", "Export format"},
            {grpSaveRP, "IDS_AUTO_SAVE_RESTORE_POINTS", "Automatically save Restore Points"},
            {labMaxSave, "IDS_MAX_RESTORE_POINTS", "Maximum Restore Points"},
            {xbxAutoSave, "IDS_SAVE_WITHOUT_ASKING", "Save without asking"},
            {btnChangeScrollColor, "IDS_CHANGE_SCROLL_COLOR", "Change"},
            {btnChangeNonscrollColor, "IDS_CHANGE_NONSCROLL_COLOR", "Change"},
            {tsBackgroundColors, "IDS_BACK_COLORS", "Back Colors"},
            {labHT, "IDS_HELP_TEXT", "Help Text"},
            {xbxSaveListsAsText, "IDS_SAVE_LISTS_INLINE", "Save lists inline"},
            {xbxHPJAsUnicode, "IDS_SAVE_WINHELP_AS_UNICODE", "Save the WinHelp project as Unicode"},
            {labNon, "IDS_DUP_NONSCROLL_ABOVE_HT", "Non-scrolling region above the Help Text"},
            {xbxAddTitleToPopupHelpText, "IDS_ADD_TITLE_TO_POPUPS", "Add the title to popups"},
            {grpMisc, "IDS_MISCELLANEOUS_SETTINGS", "Miscellaneous Settings"},
            {grpLastUsed, "IDS_LAST_USED_IDS", "Last used IDs"},
            {grpRulesCS, "IDS_CS_RULES", "Rules for Assigning Context Strings"},
            {grpReplaceSpaces, "IDS_CS_REPLACE_SPACES_WITH", "Replace spaces with"},
            {cbxCSSpacesNothing, "IDS_CS_REPLACE_WITH_NOTHING", "Nothing"},
            {cbxCSSpacesHyphen, "IDS_CS_REPLACE_WITH_HYPHEN", "Hyphen"},
            {cbxCSSpacesUnderscore, "IDS_CS_REPLACE_WITH_UNDERSCORE", "Underscore"},
            {xbxCS2Upper, "IDS_CS_CONVERT_TO_UPPERCASE", "Convert to upper case"},
            {xbxCS2Lower, "IDS_CS_CONVERT_TO_LOWERCASE", "Convert to lower case"},
            {labCSPrefix, "IDS_CS_PREFIX", "Prefix"},
            {tsPaths, "IDS_PATHS", "Paths"},
            {tsCS, "IDS_CONTEXT_STRINGS", "Context Strings"},
            {grpProjectsFolder, "IDS_EXP_FOLDERS", "Folders"},
            {labProjectsFolder, "IDS_PROJECTS_FOLDER_INFO", "Projects and settings folder"},
            {labTemplates, "IDS_TEMPLATES_FOLDER_INFO", "Templates folder"},
            {labThemes, "IDS_THEMES_FOLDER", "Themes folder"},
            {grpGUILanguage, "IDS_GUI_LANGUAGE", "User Interface Language"},
            {xbxTreatHyphenAsSpace, "IDS_TREAT_HYPEN_AS_SPACE", "Treat a hyphen as a space"},
            {grpWx, "IDS_WXWIDGETS_HELP_VIEWER", "wxWidgets Help Viewer"},
            {labHelpViewer, "IDS_WXWIDGETS_HELP_VIEWER_EXE", "wxWidgets Help Viewer program"},
            {xbxForceWebFramework, "IDS_FORCE_FRAMEWORK", "Force the web framework"},
            {xbxSnapshotPanel, "IDS_ENABLE_SNAPSHOT_PANEL", "Enable the snapshot panel"},
            {labCloseAfterSeconds, "IDS_CLOSE_SNAPSHOT_PANEL_IN_SECONDS", "Close the snapshot panel after (seconds)"},
            {xbxShowStatusImages, "IDS_SHOW_IMAGES_FOLDER", "Show Status Images"},
            {labStatusImages, "IDS_STATUS_IMAGES_FOLDER", "Status Images folder"},
            {labTemporaryFilesFolder, "IDS_TEMPORARY_FILES_FOLDER", "Temporary files folder"},
            {xbxSaveDiagnosticLogs, "IDS_SAVE_DIAGNOSTIC_LOGS", "Save diagnostic logs"},
            {xbxWhenEditingContextStringsSelectAllText, "IDS_SELECT_CONTEXT_STRING_TEXT_WHEN_EDITING",
             "Select all the text when editing context strings"},
            {grpWait, "IDS_WAIT_FOR_DELAYED_WRITES_ON_NETWORK", "Wait for delayed writes on a network"},
            {labSecondsToWait, "IDS_SECONDS_TO_WAIT", "Seconds to wait"},
            {xbxOpenTheLastProject, "IDS_OPEN_THE_LAST_PROJECT", "Open the last project"},
            {btnOK, "IDS_OK", "&OK"},
            {btnCancel, "IDS_CANCEL", "&Cancel"},
        };
        // The kind of control decides where its text goes. Buttons, labels and group boxes are
        // widgets too, so the QWidget case must come last; it is meant for the tab pages, whose
        // caption belongs to pc and not to the page.
        for (const auto &c : captions) {
            const QString text = t(c.key, c.def);
            if (auto *b = qobject_cast<QAbstractButton *>(c.control))
                b->setText(text);
            else if (auto *l = qobject_cast<QLabel *>(c.control))
                l->setText(text);
            else if (auto *g = qobject_cast<QGroupBox *>(c.control))
                g->setTitle(text);
            else if (auto *w = qobject_cast<QWidget *>(c.control))
                pc->setTabText(pc->indexOf(w), text);
        }
        // Each language by its own name, whatever the language shown: the author who looks
        // for their language finds it as they write it.
        const int selected = fldGUILanguage->currentIndex();
        const QStringList names = SettingsLanguageOwnNames();
        // Items are relabelled by position and none are added or removed; the shorter of the two
        // lists ends the loop. The own names must therefore be in the same order as
        // SettingsLanguageNames, which turns the index back into a language.
        for (int i = 0; i < fldGUILanguage->count() && i < names.size(); ++i)
            fldGUILanguage->setItemText(i, names.at(i));
        // Relabelling must not change the author's choice, so the index noted before the loop is
        // set again.
        fldGUILanguage->setCurrentIndex(selected);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("TfrmSettings.LoadInternationalStrings exception: ") + What(e));
    }
}

// ---- UI language ---------------------------------------------------------------------------------

void TfrmSettings::fldGUILanguageSelect(int index)
{
    try {
        // An index of -1, meaning no selection, or one past the list leaves the present language
        // in force.
        if (index < 0 || index >= SettingsLanguageNames().size())
            return;
        const QString name = SettingsLanguageNames().at(index);
        // The string lists are created on first need; they must exist before the next line
        // dereferences UIStrings.
        if (!UIStrings)
            CreateUIStringLists();
        Main.LoadLanguage(name, *UIStrings);
        // From here the language is in force for this run, whether or not OK follows. Only
        // btnOKClick writes its name to the settings file.
        Main.Settings.Language = name;
        Main.FormattingActionsLanguage = FormattingActionsLanguageOf(name);
        // The main window is relabelled after LoadLanguage has loaded the new strings, and before
        // the tab widths are measured further down.
        Main.LoadInternationalStrings();
        {
            // The inner block limits the busy cursor to the relabelling, so it has ended before
            // the message box at the end can appear.
            BusyCursor busy;
            ProcessMessages();
            LoadInternationalStrings();
            Main.ReLoadOtherFormsInternationalStrings();
        }
        // Adds up the widths of two tab captions in the new language. Measured any earlier, they
        // would still be the widths of the old captions.
        const int w = QVGetLabelWidth(Main.pcLeft->tabText(Main.pcLeft->indexOf(Main.tsC))) +
                      QVGetLabelWidth(Main.pcLeft->tabText(Main.pcLeft->indexOf(Main.tsP)));
        // Widens the left pane to x and takes the space from the right one; it never narrows it.
        // With sizes 200 and 600 and x = 260 the result is 260 and 540. If x exceeds the total,
        // the right pane gets 0 and not a negative size.
        auto moveTo = [](QSplitter *s, int x) {
            QList<int> sizes = s->sizes();
            if (sizes.size() < 2 || sizes.at(0) >= x)
                return;
            const int total = sizes.at(0) + sizes.at(1);
            sizes[0] = x;
            sizes[1] = qMax(0, total - x);
            s->setSizes(sizes);
        };
        // Short captions leave the splitter where it is. With w = 150 the left pane is brought to
        // at least 229.
        if (w > 131)
            moveTo(Main.splitContents, w + 79);
        // The translation side is measured only when a translation language is set. For captions
        // of 140 together, the pane is brought to at least 251 in English and 262 in other
        // languages.
        if (!Main.fldTrLanguage.isEmpty()) {
            const int c = QVGetLabelWidth(Main.pcTrContents->tabText(Main.pcTrContents->indexOf(Main.tsTrContents)));
            const int p = QVGetLabelWidth(Main.pcTrContents->tabText(Main.pcTrContents->indexOf(Main.tsTrPopups)));
            SiMain().LogInt(QStringLiteral("iC"), c);
            SiMain().LogInt(QStringLiteral("iP"), p);
            if (c + p > 130)
                moveTo(Main.trMainSplitter, c + p + (name == u"English" ? 111 : 122));
        }
        // A question mark in the newly loaded General caption is taken as a sign that the language
        // does not suit the regional setting. The author is told, but the language stays selected.
        if (pc->tabText(pc->indexOf(tsGeneral)).contains(QLatin1Char('?')))
            WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_SELECTED_LANGUAGE_DOES_NOT_MATCH_REGIONAL_LANGUAGE"),
                           QString(), MB_OK, this);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("fldGUILanguageSelect exception: ") + What(e));
    }
}

// ---- buttons -------------------------------------------------------------------------------------

void TfrmSettings::btnHelpClick()
{
    // The help topic follows the page in front. A page without a number of its own falls through
    // to 10223, so a new tab needs an entry here to get its own topic.
    QWidget *w = pc->currentWidget();
    const int context = w == tsGeneral ? 10418 : w == tsHtml ? 10419 : w == tsBackgroundColors ? 10420
                        : w == tsTr ? 10421 : w == tsPaths ? 10423 : w == tsCS ? 10424 : 10223;
    ShowHelpContext(context);
}

void TfrmSettings::fldBackImageButtonClick()
{
    try {
        const QString shared = Main.Settings.DirSharedImages;
        FileDialogOptions o;
        o.title = LoadStrWDef(QStringLiteral("IDS_SELECT_BACKGROUND_IMAGE"), QStringLiteral("Select a Background Image"));
        o.initialDir = shared;
        o.filter = QStringLiteral("Pictures (*.png *.jpg *.jpeg *.gif *.bmp)|*.png;*.jpg;*.jpeg;*.gif;*.bmp|All files|*.*");
        o.parent = this;
        QString file;
        if (!GetOpenFileName(o, file))
            return;
        const QFileInfo fi(file);
        // The project keeps only the file name, so the image has to be in the shared images
        // folder. Picking "D:/Art/sky.png" gives a target of "sky.png" in that folder and puts
        // "sky.png" in the field.
        const QString target = shared + QLatin1Char('/') + fi.fileName();
        // A file of that name already in the folder is used as it stands and not overwritten. This
        // also covers picking an image from the shared folder itself, where there is nothing to
        // copy.
        if (!QFileInfo::exists(target) && !FileCopy(file, target)) {
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_MSG_PROJECT_COPY_FAILED"), target, MB_OK, this);
            // Leaving here keeps the previous image in the field, so the project does not come to
            // name a file that was not copied.
            return;
        }
        fldBackImage->setText(fi.fileName());
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("fldBackImageButtonClick exception: ") + What(e));
    }
}

namespace {
void PickFolder(QWidget *owner, QLineEdit *field, const QString &start)
{
    // The copy serves as both the starting folder and the result of BrowseForFolder. The field
    // changes only when the call reports success, so cancelling leaves the typed text alone.
    QString folder = start;
    if (BrowseForFolder(QString(), folder, owner))
        field->setText(folder);
}
} // namespace

void TfrmSettings::fldProjectsButtonClick()
{
    try {
        // If the typed folder does not exist, browsing starts from the projects folder in use.
        PickFolder(this, fldProjects, FolderExists(fldProjects->text()) ? fldProjects->text() : WithoutSlash(ProjectsFolder));
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("fldProjectsButtonClick exception: ") + What(e));
    }
}
// This button and the three after it start from the field's text as it is, without the existence
// test made for the projects folder.
void TfrmSettings::fldTemplatesButtonClick() { PickFolder(this, fldTemplates, fldTemplates->text()); }
void TfrmSettings::fldThemesButtonClick() { PickFolder(this, fldThemes, fldThemes->text()); }
void TfrmSettings::fldStatusImagesButtonClick() { PickFolder(this, fldStatusImages, fldStatusImages->text()); }
void TfrmSettings::fldTemporaryFilesFolderButtonClick() { PickFolder(this, fldTemporaryFilesFolder, fldTemporaryFilesFolder->text()); }

void TfrmSettings::fldHelpViewerButtonClick()
{
    try {
        FileDialogOptions o;
        o.title = QStringLiteral("wxWidgets Help Viewer");
        // Browsing starts beside the viewer now named in the field, or in the program folder when
        // the field is empty.
        o.initialDir = fldHelpViewer->text().isEmpty() ? Main.ProgramDir : QFileInfo(fldHelpViewer->text()).absolutePath();
        o.parent = this;
        QString file;
        if (GetOpenFileName(o, file))
            fldHelpViewer->setText(file);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("fldHelpViewerButtonClick exception: ") + What(e));
    }
}

bool TfrmSettings::CopyAllFilesFrom(const QString &source, const QString &destination)
{
    // Copies the files directly in the source folder, not those in its subfolders. The result is
    // false if any copy failed; an empty or missing source has nothing to copy and gives true.
    bool all = true;
    for (const QFileInfo &fi : QDir(source).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        QString target = destination + QLatin1Char('/') + fi.fileName();
        // Existing files are never overwritten: a number is raised until the name is free. If
        // "ok.png" is taken, "ok (2).png" is tried, then "ok (3).png". A file without a suffix
        // gets no trailing dot.
        for (int n = 2; QFileInfo::exists(target); ++n)
            target = destination + QLatin1Char('/') + QStringLiteral("%1 (%2)").arg(fi.completeBaseName()).arg(n) +
                     (fi.suffix().isEmpty() ? QString() : QLatin1Char('.') + fi.suffix());
        // FileCopy stands before && so that it is called for every file. With the operands
        // swapped, the first failure would stop all further copying.
        all = FileCopy(fi.absoluteFilePath(), target) && all;
    }
    return all;
}

// ---- OK --------------------------------------------------------------------------------------

void TfrmSettings::btnOKClick()
{
    // The values are stored one after another with no way back: if something throws, what was
    // already written stays written, while the dialog remains open because done is not reached.
    try {
        // The program settings file in force at each write: a new projects folder moves it.
        auto ini = [this] { return Main.Settings.IniFile; };
        // Without a program settings file the value is quietly dropped, the counterpart of
        // FormShow falling back to its defaults.
        auto putS = [&](const char *section, const char *key, const QString &v) {
            if (!ini().isEmpty())
                WriteIniString(ini(), QLatin1String(section), QLatin1String(key), v);
        };
        auto putI = [&](const char *section, const char *key, int v) {
            if (!ini().isEmpty())
                WriteIniInteger(ini(), QLatin1String(section), QLatin1String(key), v);
        };
        auto setP = [this](int n, const QString &v) { Main.SetProjectProperty(n, v); };
        // Two spellings of on and off for the settings file. Each key must get the one FormShow
        // compares it with: OpenLastProject written as "1" would be shown as off next time.
        auto one = [](QAbstractButton *b) { return b->isChecked() ? QStringLiteral("1") : QStringLiteral("0"); };
        auto tf = [](QAbstractButton *b) { return b->isChecked() ? QStringLiteral("True") : QStringLiteral("False"); };

        setP(pp::TrStringsImportFormat, fldImportStringsFormat->text());
        setP(pp::TrStringsExportFormat, fldExportStringsFormat->text());
        setP(pp::ShowStatusImages, YesNo(xbxShowStatusImages->isChecked()));
        // The running program keeps its own copy of this setting, so the property and the member
        // must change together. The same goes for SaveAllWithoutAsking and RestorePointsKept
        // below.
        Main.StatusImagesOn = xbxShowStatusImages->isChecked();
        putI("IDE", "EnableTopicHints", xbxSnapshotPanel->isChecked() ? 1 : 0);
        putI("IDE", "CloseTopicHintsAfterXseconds", fldCloseSnapshotPanelAfter->value());
        if (dm && dm->ds.Active() && !dm->ds.IsEmpty()) {
            const qint64 topic = fldLastTopicID->Value(), popup = fldLastPopupID->Value();
            // The record is edited and posted only if one of the two IDs differs, so a plain OK
            // does not touch it.
            if (topic != dm->ds.FieldByName(u"NextHelpID").AsInt64() || popup != dm->ds.FieldByName(u"NextPopupHelpID").AsInt64()) {
                dm->ds.Edit();
                dm->ds.FieldByName(u"NextHelpID").SetAsInt64(topic);
                dm->ds.FieldByName(u"NextPopupHelpID").SetAsInt64(popup);
                dm->ds.Post();
            }
        }
        putS("Preferences", "AddTitleToPopupHelpText", one(xbxAddTitleToPopupHelpText));
        setP(pp::RightToLeft, xbxR2L->isChecked() ? QStringLiteral("Y") : QStringLiteral("N"));
        setP(pp::HtmlRightToLeft, YesNo(xbxHtmlDirection->isChecked()));
        setP(pp::SortIndexAutomatically, YesNo(xbxAutoSortIndex->isChecked()));
        setP(pp::SaveWithoutAsking, YesNo(xbxAutoSave->isChecked()));
        Main.SaveAllWithoutAsking = xbxAutoSave->isChecked();
        setP(pp::RestorePointsKept, QString::number(fldRestorePoints->value()));
        Main.RestorePointsKept = fldRestorePoints->value();
        putS("Preferences", "SaveHPJAsUnicode", one(xbxHPJAsUnicode));
        putI("IDE", "EnableLiveSpelling", xbxLiveSpelling->isChecked() ? 1 : 0);
        setP(pp::EditorUnicodeOnly, YesNo(xbxEditorIsUnicodeOnly->isChecked()));
        setP(pp::AdvancedUnicodeKeyboard, YesNo(xbxUseAdvancedUnicodeKeyboardEditing->isChecked()));
        setP(pp::TrEditorUnicodeOnly, YesNo(xbxTrEditorIsUnicodeOnly->isChecked()));
        putI("IDE", "ShowTasks", xbxShowTasks->isChecked() ? 1 : 0);
        // The three ways to treat spaces are stored as separate properties, all rewritten each
        // time so that an earlier choice does not linger beside the new one.
        setP(pp::CSRemoveSpaces, YesNo(cbxCSSpacesNothing->isChecked()));
        setP(pp::CSSpacesToHyphen, YesNo(cbxCSSpacesHyphen->isChecked()));
        setP(pp::CSHyphenAsSpace, YesNo(xbxTreatHyphenAsSpace->isChecked()));
        setP(pp::CSSpacesToUnderscore, YesNo(cbxCSSpacesUnderscore->isChecked()));
        setP(pp::CSUpperCase, YesNo(xbxCS2Upper->isChecked()));
        setP(pp::CSLowerCase, YesNo(xbxCS2Lower->isChecked()));
        setP(pp::CSPrefix, fldCSPrefix->text());
        putS("Preferences", "ShowWinHelpOptionsUnderVista", one(xbxShowWinHelpOptionsUnderVista));
        Main.Settings.DefaultHtmlExtension = fldDefaultExt->text();
        setP(pp::HtmlBackgroundImage, fldBackImage->text());
        putS("Preferences", "SaveListsAsText", one(xbxSaveListsAsText));
        setP(pp::WebForceFrames, YesNo(xbxForceWebFramework->isChecked()));
        setP(pp::DiacriticsToEntities, YesNo(xbxDiactric->isChecked()));
        putS("Preferences", "ResizeImagesDuringCompile", tf(xbxResizeImages));
        putS("Preferences", "OpenLastProject", tf(xbxOpenTheLastProject));

        // Colours: black is stored as 1, which the editors read as black too, because 0
        // stands for "no colour set".
        const unsigned scroll = ScrollColor() == 0 ? 1 : ScrollColor();
        const unsigned nonscroll = NonscrollColor() == 0 ? 1 : NonscrollColor();
        // The colours are stored twice: in the window record called Main and in the project
        // properties below. If the data set is closed or has no such record, only the properties
        // are updated.
        if (dm && dm->dsW.Active()) {
            dm->dsW.Refresh();
            for (dm->dsW.First(); !dm->dsW.Eof(); dm->dsW.Next()) {
                if (dm->dsW.FieldByName(u"Name").AsString() == u"Main") {
                    dm->dsW.Edit();
                    dm->dsW.FieldByName(u"BackColorNonscroll").SetAsInt64(nonscroll);
                    dm->dsW.FieldByName(u"BackColorScroll").SetAsInt64(scroll);
                    dm->dsW.Post();
                    // Only the first record called Main is changed, and the data set is left
                    // standing on it.
                    break;
                }
            }
        }
        // Written as a decimal number, the form FormShow parses back.
        setP(pp::ScrollColor, QString::number(scroll));
        setP(pp::NonscrollColor, QString::number(nonscroll));

        putS("IDE", "wxWidgetsHelpViewer", fldHelpViewer->text());
        // Everything put in the settings file so far is in the old file, and a move copies it
        // along. Main.Settings.IniFile may name another file afterwards, and the writes below go
        // there.
        StoreFolders();
        const int language = fldGUILanguage->currentIndex();
        // With nothing selected the index is -1 and the stored language stays. The name is taken
        // from SettingsLanguageNames and not from the item's text, which shows the language's own
        // name.
        if (language >= 0 && language < SettingsLanguageNames().size())
            putS("IDE", "Language", SettingsLanguageNames().at(language));
        putI("UserSettings", "WaitForDelayedWriteOnNetwork", fldDelayWriteFor->value());
        // The field holds a 64-bit number but the setting an int, so larger values are cut to the
        // largest int: 3000000000 is stored as 2147483647.
        WriteProjectSettingInteger(QStringLiteral("UserSettings"), QStringLiteral("IncrementHelpIdBy"),
                                   int(qMin<qint64>(fldIncrementHelpIDsBy->Value(), std::numeric_limits<int>::max())));
        putI("Settings", "SaveDiagnosticLogs", xbxSaveDiagnosticLogs->isChecked() ? 1 : 0);
        putI("Settings", "WhenEditingContextStringsSelectAllAtext", xbxWhenEditingContextStringsSelectAllText->isChecked() ? 1 : 0);
        const QString temp = fldTemporaryFilesFolder->text().trimmed();
        // Unlike the folders in StoreFolders, this one is not created. If it does not exist, the
        // previous temporary folder stays in force.
        if (FolderExists(temp)) {
            TempFolder = SettingsStoreWithSlash(temp);
            putS("Settings", "CreateTemporaryFilesInThisFolder", TempFolder);
        }
        // Closing comes last, so the dialog reports mrOk only when all the steps above ran without
        // an exception.
        done(mrOk);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("frmSettings.btnOKClick exception: ") + What(e));
    }
}

void TfrmSettings::StoreFolders()
{
    // A reference, not a copy: changing IniFile through it is what redirects the later writes of
    // btnOKClick.
    TIniSettings &s = Main.Settings;
    // Projects and settings folder: the settings file moves with it, or nothing changes.
    QString n = fldProjects->text().trimmed();
    // An emptied field means no change; the projects folder cannot be cleared this way.
    if (!n.isEmpty()) {
        QDir().mkpath(n);
        // The result of mkpath is not looked at; whether the folder exists now is what counts, be
        // it new or old.
        if (FolderExists(n)) {
            n = SettingsStoreWithSlash(n);
            // The recorded folder is kept in a variable because it is needed again to undo the
            // change if the copy fails.
            const QString stored = s.IniFile.isEmpty() ? QString()
                                                      : ReadIniString(s.IniFile, QStringLiteral("Preferences"),
                                                                      QStringLiteral("DefaultProjectsAndSettingsFolder"), {});
            // Cleaned paths are compared so that "D:/Help" and "D:/Help/" count as the same folder
            // and do not set off a move.
            if (QDir::cleanPath(n) != QDir::cleanPath(stored) && !s.IniFile.isEmpty()) {
                const QString oldFile = s.IniFile;
                const QString newFile = n + QStringLiteral("HelpSettings.ini");
                // The new folder is written before the copy, so both files name it: the copy
                // carries it along, and the old file points to the new place.
                WriteIniString(oldFile, QStringLiteral("Preferences"), QStringLiteral("DefaultProjectsAndSettingsFolder"), n);
                // If both paths lead to the same file there is nothing to copy, and the step
                // counts as done. ProjectsFolder and IniFile change only after this succeeds, and
                // always together.
                if (QFileInfo(newFile) == QFileInfo(oldFile) || FileCopy(oldFile, newFile)) {
                    ProjectsFolder = n;
                    s.IniFile = newFile;
                } else {
                    // The program would start without its settings: the folder stays.
                    WriteIniString(oldFile, QStringLiteral("Preferences"), QStringLiteral("DefaultProjectsAndSettingsFolder"), stored);
                    WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_MSG_SETTINGS_NOT_COPIED"), newFile, MB_OK, this);
                }
            }
        }
    }
    // Creates the folder if needed and returns its trimmed path, or empty text when it is blank or
    // cannot be had. The callers below take empty text as "leave the setting alone".
    auto folder = [](QLineEdit *f) {
        const QString v = f->text().trimmed();
        if (!v.isEmpty())
            QDir().mkpath(v);
        return FolderExists(v) ? v : QString();
    };
    // The project property is set even when the folder is the one already in use; the program's
    // setting changes and the project is saved only if the path differs.
    if (const QString t = folder(fldTemplates); !t.isEmpty()) {
        Main.SetProjectProperty(pp::TemplatesFolder, t);
        if (t != s.DirTemplates) {
            LogMessage(QStringLiteral("Requesting copy of template files: wsNew = ") + t + QStringLiteral(", ws = ") + s.DirTemplates);
            s.SetDirTemplates(t);
            Main.SetProjectProperty(pp::TemplatesFolder, t);
            Main.btnSaveProjectClick();
        }
    }
    // The paths are compared as plain text here, so a mere trailing slash counts as a change and
    // saves the project.
    if (const QString t = folder(fldThemes); !t.isEmpty() && t != s.DirThemes) {
        s.DirThemes = t;
        Main.SetProjectProperty(pp::ThemesFolder, t);
        Main.btnSaveProjectClick();
    }
    if (const QString t = folder(fldStatusImages); !t.isEmpty() && t != s.DirStatusImages) {
        // The previous folder is noted before it is replaced, since it is the source for the
        // copying offered below.
        const QString old = s.DirStatusImages;
        s.DirStatusImages = t;
        Main.SetProjectProperty(pp::StatusImagesFolder, t);
        Main.btnSaveProjectClick();
        // The new folder is already stored when the question appears, so answering No only skips
        // the copying. Because && stops early, files are copied only after Yes, and the warning
        // follows only if a copy then failed.
        if (WideMessageBox(QStringLiteral("IDS_CONFIRM"), QStringLiteral("IDS_COPY_STATUS_IMAGE_FILES_NOW"), QString(),
                           MB_YESNO | MB_ICONQUESTION, this) == IDYES &&
            !CopyAllFilesFrom(old, t))
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_MSG_PROJECT_COPY_FAILED"), t, MB_OK, this);
    }
}

} // namespace qv
