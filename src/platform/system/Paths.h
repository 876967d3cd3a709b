#pragma once
// Paths built from project data, imported files or archives go through here, so that no
// stored or received name can reach outside the folder it belongs in.

#include <QString>
#include <optional>

namespace qv {

// Joins base and a relative name (backslashes count as separators). Null when the name is
// empty, absolute ("/x", "\\x", "//server"), has a drive letter ("C:"), or leads outside base.
std::optional<QString> SafeJoin(const QString &base, const QString &relative);

// As SafeJoin, but raises qv::Exception naming the offending name.
QString SafeJoinOrThrow(const QString &base, const QString &relative);

// The existing entry of folder whose name equals name without regard to case (an exact
// match wins; name may hold sub-folders). Null when none exists or the name leaves folder.
std::optional<QString> FindFileNoCase(const QString &folder, const QString &name);

// A stored name (a project's name, an output name) as the stem of the file names made from
// it: "/" and "\\" become "_", so that the name cannot reach into another folder. When a
// character had to be replaced, the log says which name the files get.
QString FileStemOfName(const QString &name);

// Folder text with exactly one trailing '/'.
QString IncludeTrailingSlash(const QString &folder);

// Both names lead to the same file: two existing names compare by device and inode, so a
// symbolic or hard link, or other letter case on a case-insensitive mount, is the same
// file; otherwise the cleaned absolute paths compare. Empty names are never the same.
bool SameFile(const QString &a, const QString &b);

// Two files of the same bytes (false when either cannot be read).
bool SameFileBytes(const QString &a, const QString &b);

// A name written with Windows separators, with '/' instead.
QString ForwardSlashes(QString path);

} // namespace qv
