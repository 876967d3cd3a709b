#pragma once
// The file, folder and printer dialogs, run through the modal runner (ShowModal) so that
// tests answer them like any other dialog: the dialog's objectName is the operation's name
// ("GetOpenFileName", "GetSaveFileName", "BrowseForFolder", "PrinterSetup") and a test's
// handler fills it (QFileDialog::selectFile, QPrintDialog's printer) and returns mrOk.
//
// The dialogs are Qt's own widgets, never the desktop's native ones, which no test could
// answer; the overwrite question goes through MessageBox for the same reason.

#include <QString>
#include <QStringList>

class QPrinter;
class QWidget;

namespace qv {

struct FileDialogOptions {
    QString title;
    QString initialDir;
    QString fileName;     // proposed name, shown selected
    // "CSV files (*.csv);;All files (*)" or the system's "CSV files|*.csv|All files|*.*".
    QString filter;
    int filterIndex = 1;  // 1-based, as the system counts; set to the one chosen
    // Added (without its dot) to a name typed without an extension: "list" -> "list.csv".
    QString defaultExt;
    bool overwritePrompt = true; // save: ask before replacing an existing file
    bool fileMustExist = true;   // open: refuse names of files that do not exist
    QWidget *parent = nullptr;   // the main window when none
};

// True with the chosen file (absolute path) when the author chose one; false when cancelled.
bool GetOpenFileName(FileDialogOptions &options, QString &fileName);
bool GetOpenFileNames(FileDialogOptions &options, QStringList &fileNames);
bool GetSaveFileName(FileDialogOptions &options, QString &fileName);
// A folder; `folder` gives the one shown first and receives the choice.
bool BrowseForFolder(const QString &title, QString &folder, QWidget *parent = nullptr);
// Page and printer setup for `printer`; false when cancelled (the printer is unchanged).
bool PrinterSetup(QPrinter &printer, QWidget *parent = nullptr);

// "Text|*.txt|All|*.*" -> "Text (*.txt);;All (*)"; a filter in Qt's form stays as it is.
QString QtFileFilter(const QString &filter);
// The name with "." + defaultExt added when it has no extension of its own.
QString WithDefaultExtension(const QString &fileName, const QString &defaultExt);

} // namespace qv
