#pragma once
// The pages an HTML output wrote, read back as a reader gets them: a variable marker left in
// the text, a link to a file the output lacks and a picture the output lacks each become a
// warning line of the compile (TfrmCompile::CompileWarning), naming the page.

#include <QString>
#include <QStringList>

namespace qv {

class TfrmCompile;

// One line for each loss found in the page files (relative to folder); how many were found.
int WarnAboutLostParts(TfrmCompile &dialog, const QString &folder, const QStringList &pageFiles);
// One line for each variable marker left in text (compiler markers, "[$#..]" and "[$X$..]",
// are the writer's own); where names the page or part. How many were found.
int WarnAboutMarkersLeft(TfrmCompile &dialog, const QString &where, const QString &text);

} // namespace qv
