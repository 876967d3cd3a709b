#pragma once
// The plain steps of making a new project from an import: the template database (restored
// from the program's own copy when the templates folder lost it), the language of a WinHelp
// project's LCID, the window definitions of its [WINDOWS] section, and the request a wizard
// hands to the main window's CreateBasicProject.

#include <QString>
#include <QStringList>
#include <optional>

namespace qv {

class DataSet;
class TfrmProgress;

// What a wizard's new-project step and its source give CreateBasicProject.
struct TNewProjectRequest {
    QString Folder;              // created with its parents when missing
    QString Name;                // the database is Folder/Name.mdb
    QString Title;
    QString Hpj;                 // a WinHelp source: COPYRIGHT, LCID and the windows; empty otherwise
    QStringList WindowLines;     // the [WINDOWS] definitions collected from Hpj
    bool RestoreTemplate = false;  // a missing template comes back from the program's "Templates"
    TfrmProgress *Progress = nullptr; // closed when the project cannot be made
};

// The template "MasterDatabase.mdb" of the templates folder; when it is missing there and
// restore is set, it is first copied from programDir/Templates. Empty when there is none.
QString EnsureProjectTemplate(const QString &templatesFolder, const QString &programDir, bool restore);

// LCID "0x0409 0x0 0x0 ;English (United States)" -> "English (United States)"; a value
// without ";" is kept whole.
QString LanguageFromLcid(const QString &lcid);

// One definition of [WINDOWS], name="caption",(left,top,width,height),sizing,(scroll
// colour),(non-scrolling colour),flags. A field left empty stays as the row has it.
struct TWindowDefinition {
    QString Name;
    std::optional<QString> Title;
    std::optional<int> Left, Top, Width, Height;
    std::optional<int> BackColorScroll, BackColorNonscroll;
    bool AutoSizeHeight = false; // "f3" among the flags
};
// Null for a line that defines no window (empty, a ";" comment, no "=").
std::optional<TWindowDefinition> ParseWindowDefinition(const QString &line);
// Edits the Windows row of that name, or appends one, and posts it.
void ApplyWindowDefinition(DataSet &windows, const TWindowDefinition &definition);

// Gives the Windows row named "Main" the title; the templates hold no window rows, so a new
// project gets one in the project's default colours.
void SetMainWindowTitle(DataSet &windows, const QString &title);

// "main=..." of the [WINDOWS] section: the lines up to the first empty line or next
// section, leading blanks removed.
QStringList ExtractWindows(const QStringList &hpjLines);

} // namespace qv
