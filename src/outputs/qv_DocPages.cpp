// The page stage of the printed document: each page of the contents tree built in rvDOC
// and appended to rvAll, or taken from its stored compiled form.

#include "outputs/qv_DocStages.h"

namespace qv {

bool LoadPageAndProcess(DocCompileState &) { return false; }
void LoadProcessedPage(DocCompileState &) {}
bool DoWeInsertHelpText(DocCompileState &) { return false; }

} // namespace qv
