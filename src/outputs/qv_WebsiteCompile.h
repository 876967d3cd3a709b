#pragma once
// The web-site compile: templates, the site's pages through the HTML page writer, its
// contents data, search and keywords pages.

#include <QString>

namespace qv {

class TfrmCompile;
struct THtmlHelpRun;

// The whole web compile (the dialog's CompileWebsite). True when it ran to the end with the
// home page written; false when a check stopped it or an error ended it.
bool CompileWebsiteOutput(TfrmCompile &dialog);

// The page writer's services: the flyover theme put into a copied "QVFlyoverPopups.js" and
// its style sheet beside it, and the previous compile's bullet images removed.
void ApplyFlyoverPopupThemeToJavaScript(THtmlHelpRun &run, const QString &scriptFile);
void DeleteAllTempBulletImagesWebsite(TfrmCompile &dialog);

} // namespace qv
