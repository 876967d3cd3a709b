#pragma once
// The folders the program makes inside a project's data folder (outputs, images, restore
// points, translation languages ...) carry a small marker file, so that deleting a project
// removes only folders the program made and never a folder of the author's own that happens
// to share one of those names.
//
//   MakeProjectFolder(ini.CurrentProjectDataPath, "Translations/French");
//   if (IsProjectFolder(dataPath + "Documents")) ...

#include <QString>

namespace qv {

// The marker's file name (hidden on Linux).
extern const QString kProjectFolderMarker;

// Creates the folder `relative` (one or more components separated by "/") inside
// `dataPath`, with its missing parents, and leaves the marker in every folder this call
// created. A folder that already existed is taken as it is (no marker is added: it may
// be the author's own). Returns the folder's path; empty when `relative` would lead
// outside `dataPath` or when the folder could not be created.
QString MakeProjectFolder(const QString &dataPath, const QString &relative);

// True when the folder exists, is a real folder (not a link) and carries the marker.
bool IsProjectFolder(const QString &folder);

enum class TProjectFolderDelete {
    Missing,      // nothing there
    Deleted,      // removed with everything in it
    KeptUnmarked, // not the program's folder: left as it is
    Failed,       // the program's folder, but something in it could not be removed
};

// Deletes the folder `relative` inside `dataPath` when it carries the marker.
TProjectFolderDelete DeleteProjectFolder(const QString &dataPath, const QString &relative);

} // namespace qv
