// Embedded objects and links of a printed page: markers, pictures and hyperlinks made
// printable.

#include "outputs/qv_DocStages.h"

namespace qv {

bool ProcessAllControls(RVDocument &, bool &, DocCompileState &) { return true; }
void RemoveControlProtection(RVDocument &, DocCompileState &) {}
void DeleteLinks(RVDocument &, DocCompileState &) {}

} // namespace qv
