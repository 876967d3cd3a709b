#pragma once
// The shared routines of the common services: process-wide folders and temporary files,
// start-up settings, the project settings file, string, file and shell helpers, and
// system information. Everything here runs on the GUI thread.

#include "common/KxIni.h"
#include "common/mz_IniFuncs.h"
#include "common/qv_Colors.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"

// The unit's other concerns, kept in files of their own.
#include "common/qv_Charsets.h"
#include "common/qv_CodePages.h"
#include "common/qv_ContextStrings.h"
#include "common/qv_HtmlCleanup.h"
#include "common/qv_HtmlEntities.h"
#include "common/qv_PageImages.h"
#include "common/qv_PageObjects.h"
#include "common/qv_PageVariables.h"
#include "common/qv_Pictures.h"
#include "common/qv_RichTextHelpers.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class QLabel;
class QPrinter;
class QWidget;

namespace qv {

class Connection;
class DataSet;

// ---- Process-wide names ----

// The documents folder followed by "/Quorvane Projects v9/".
extern QString ProjectsFolder;
// The temporary-files folder, used as stored (default ProjectsFolder).
extern QString TempFolder;
// The current temporary file through which page and property data pass.
extern QString WS_TEMPFILE;

// ---- Folders, temporary files, start-up (folders) ----

// The documents folder without a trailing separator; raises qv::Exception
// "Could not determine My Documents path" when there is none.
QString GetMyDocumentsFolder();
// The start-up step: folders, temporary-files folder and the diagnostic log switch.
void LoadStartupSettings();
// TempFolder joined with "QVTempFile.txt" / "QVTempFile2.txt", one separator between.
QString MakeTempFileName();
QString MakeTempFileName2();
// "QVTempFile.txt" -> "QVTempFile1.txt", "QVTempFile24.txt" -> "QVTempFile25.txt"; other names stay.
void NextTempFileName();
// Deletes WS_TEMPFILE, retrying while another program holds it.
void DeleteTempFile();
// Width in pixels of the text in the measuring label's font (regular or bold); 0 on failure.
int QVGetLabelWidth(const QString &text);
int QVGetBoldLabelWidth(const QString &text);
// The main window's hidden measuring label; without one a label of the application font is used.
void SetWidthTesterLabel(QLabel *label);
// Removes a folder with everything in it; false when something stayed.
bool DeleteFolder(const QString &folder);
// "#RRGGBB"; system colours (0xFF0000nn) resolve to their current value. Empty for an
// unknown system colour.
QString ColorToHtml(TColor color);
// Starts a command line (program and arguments split as a shell would, but never run
// through one) without waiting. 0 when it started, -1 when it could not.
int StartProcess(const QString &commandLine, int showWindow = 1);

// What LocateW works on: the data module's find dataset, the project database, the open
// translation database and whether translations live in databases of their own.
struct LocateWSources {
    DataSet *dsFind = nullptr;
    Connection *projectDb = nullptr;
    Connection *translationDb = nullptr;
    bool translationsSplit = false;
};
// The data module supplies its sources when it is created; empty removes them.
void SetLocateWSources(std::function<LocateWSources()> sources);
// True when the table has a row whose field equals the value; dsFind is left open on the
// matching rows. Table and field are names from code: anything but a plain name is refused.
bool LocateW(const QString &table, const QString &field, const QVariant &value);
bool LocateW(const LocateWSources &sources, const QString &table, const QString &field, const QVariant &value);

// ---- Project settings file ----

// Where the open project's name comes from (the main window's project-name field).
void SetProjectNameSource(std::function<QString()> source);
QString CurrentProjectName();
// kxIni->CurrentProjectDataPath + project + ".HelpSettings"; empty when the name would lead
// outside that folder.
QString ProjectSettingsFileName(const QString &projectName);
// Converts the open project's settings file to UTF-16 once; the marker is written only
// after the file has really been replaced.
void ConvertProjectSettingsFileToUnicode();
void ConvertProjectSettingsFileToUnicode(const QString &projectName);
int ReadProjectSettingInteger(const QString &section, const QString &key, int def);
void WriteProjectSettingInteger(const QString &section, const QString &key, int value);
QString ReadProjectSettingString(const QString &section, const QString &key, const QString &def);
void WriteProjectSettingString(const QString &section, const QString &key, const QString &value);
// Rewrites a text file as UTF-16LE with a byte-order mark and CR LF lines (through
// path + "~" and a rename). False, with the original untouched, when it could not.
bool ConvertTextFileToUnicode(const QString &path);

// ---- String helpers ----

enum TFindReplaceFlag : unsigned char { frWholeWord = 1, frMatchCase = 2, frReplaceAll = 4 };
using TFindReplaceFlags = unsigned char;

QString RemoveChar(const QString &text, QChar c);
QString RemoveTrailingBackslash(const QString &text);
QString LastChar(const QString &text);
int CountChar(const QString &text, QChar c);
QString ReplaceChar(const QString &text, QChar c, const QString &replacement);
QString ReplaceCharByChar(const QString &text, QChar c, QChar replacement);
QString SlashesToBackslashes(QString &text);
// 1-based; 0 when absent.
int LastCharPos(const QString &text, QChar c);
// The search resumes after each replacement, so a replacement holding the search text ends.
void FindAndReplace(QString &text, const QString &search, const QString &replacement, TFindReplaceFlags flags);
bool IsAlphaNumeric(const QString &text);

// ---- Shell and processes ----

// Opens the file with its viewer, or starts it when it is a program, with each of arguments
// as one argument of its own (no command line is split) in folder. Returns 33 when started,
// or a shell error code (2 file not found, 3 path not found, 31 no association) after
// showing ShowExecuteError unless silent.
int ExecuteFile(QWidget *owner, const QString &file, const QStringList &arguments, const QString &folder, int showCommand,
                bool silent);
void ShowExecuteError(int code, const QString &fileName);
QString ExecuteErrorText(int code, const QString &fileName);
bool ShellOpen(const QString &fileOrUrl, QWidget *owner);
// The program registered for the document's type, or "ERROR_FILE_NOT_FOUND".
QString FindAssociatedExecutable(const QString &document);
bool IsCtrlKeyDown();

// ---- Files and folders ----

bool CopyFileOverwrite(const QString &source, const QString &destination);
// Puts `from` in the place of `to` in one rename (both in the same folder): `to` is the old
// file or the new one at every moment, never missing. False, with `to` untouched, on failure.
bool ReplaceFileAtomically(const QString &from, const QString &to);
// Copies the bytes and gives the copy the source's file times.
bool FileCopy(const QString &source, const QString &destination);
bool FolderExists(const QString &path);
qint64 GetFileSizeBytes(const QString &fileName);
// Last-write time in local time at two-second resolution; raises when the file cannot be read.
QDateTime GetFileDate(const QString &fileName);
QString GetShortPath(const QString &path);
// The login name, never cut.
QString GetWindowsUserName();
QString GetSystemFolder();
QString GetCurrentFolder();
void ListFilesInFolderWithExtension(const QString &mask, const QString &extension, QStringList &list);
void ListFilesByMask(const QString &mask, QStringList &list);
// Copies a folder's content; a name already taken in the destination gets a new name.
void WinCopyThisFolder(const QString &sourceFolder, const QString &destinationFolder);

// ---- Printing and colours ----

// The process's printer, which printing and the printable documents use.
QPrinter &Printer();
// Paper size by the Windows paper code (1 Letter, 5 Legal, 8 A3, 9 A4, 11 A5, ...) on the
// process's printer; raises "Error initializing printer" when there is no printer.
void SetPrinterPaperSize(int paperSize);
TColor HtmlToColor(const QString &text);
QString PickWebColor(const QString &current);

// ---- Wide-string helpers ----

int WidePosFrom(const QString &part, const QString &text, int start);
enum : unsigned { NORM_IGNORECASE = 1 };
int WideCompareLocale(const QString &a, const QString &b, unsigned flags);
int WideCompareTextLocale(const QString &a, const QString &b);
QString SystemErrorText(int code);
QString GetFullPathW(const QString &fileName);

// ---- System information ----

QString GetWindowsName();
QString GetWindowsNameFor(int major, int minor);
bool IsSupportedWindowsName(const QString &name);
QString CheckWindowsVersion();
// The support address named in the refusal of an unsupported system (a setting).
extern QString SupportContactAddress;
QString GetADOVersion();
// Tests stand in for the database engine's answer ("0": none, empty: no version); an empty
// function restores the real one.
void SetADOVersionHook(std::function<QString()> hook);
int GetColorDepth();
bool IsFileReadOnly(const QString &fileName);
bool IsEditingKey(int key);
QString GetFileDateTimeStr(const QString &fileName);
// Null when the file's attributes cannot be read.
QDateTime GetFileModifiedTime(const QString &fileName);
bool IsFixedOrNetworkDrive(const QString &path);
QString GetSpecialFolderPath(int folder);
bool RegisterFileType(const QString &typeName, const QString &extension, const QString &description,
                      const QString &iconFile, const QString &iconIndex, const QString &openCommand);
void SaveWindowPlacement(QWidget *form, const QString &section, const QString &iniFile);
// Shows a first-time help page once per topic; false when the viewer could not be started.
bool DisplayFTH(const QString &topic, int helpContext);
// Opens the program's help file at a context number; the default uses xchm when installed,
// else the desktop's viewer. Tests and the main window may replace it; empty restores it.
using HelpOpener = std::function<bool(const QString &helpFile, int helpContext)>;
void SetHelpOpener(HelpOpener opener);
// Opens a help file at a context number through the opener above; false when no viewer starts.
bool DisplayHelpContext(const QString &helpFile, int helpContext);
// The program's help buttons and commands: opens the help file at a context number; a
// missing file or a viewer that cannot start is logged and told with the caller's texts.
bool ShowHelpFile(const QString &helpFile, int helpContext, const QString &missingText, const QString &noViewerText,
                  const QString &caption);
void TrimWorkingSet();
void ForceMemoryFreedom();
void LogMemoryUsed();

} // namespace qv
