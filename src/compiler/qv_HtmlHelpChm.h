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
    QStringList Missing; // pictures of [FILES] that are not there, taken out (chmcmd would stop at them)
};
// Read in the code page (UTF-8 after a byte-order mark or for 65001) and rewritten in place:
// a UTF-8 file stays UTF-8; otherwise the lines naming files chmcmd opens or writes (the file
// options of [OPTIONS], [FILES], [MAP], [ALIAS], [TEXT POPUPS]) are UTF-8, as file names are
// here, and the rest stays in the code page. Raises when the file cannot be read or written.
TChmcmdProject PrepareProjectForChmcmd(const QString &hhpPath, int codePage, const QString &ext, const QString &textPopupHeader);

} // namespace qv
