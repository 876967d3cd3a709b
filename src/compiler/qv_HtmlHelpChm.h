#pragma once
// The last stage of an HTML Help or wxWidgets compile: the contents and index files, then
// the compiled help file (chmcmd, its log, the header repair, copy and show) or the
// wxWidgets book (zip, copy, viewer). The driver calls these when its seams are empty.

#include "compiler/qv_HtmlHelpCompile.h"

#include <QString>
#include <QStringList>

namespace qv {

THtmlPhaseResult HtmlHelpContentsAndIndex(THtmlHelpRun &run);
THtmlPhaseResult HtmlHelpCompileAndShow(THtmlHelpRun &run);

// What chmcmd refuses is taken out of a project file before it runs: every [MAP] name
// gets an [ALIAS] line to its page (a page of the map list without one gets "name=page");
// aliases to anchors, second aliases of a file, aliases to files not in [FILES] and the
// text-popup header's "#include" go, with their [MAP] lines, and each is reported.
struct TChmcmdProject {
    QStringList Added;   // alias lines added
    QStringList LeftOut; // what was taken out, one line each
};
// Rewrites the project file in place in its own encoding; raises when it cannot.
TChmcmdProject PrepareProjectForChmcmd(const QString &hhpPath, int codePage, const QString &ext, const QString &textPopupHeader);

} // namespace qv
