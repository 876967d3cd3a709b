// Covers, foreword, appendix, header and footer of the printed document.

#include "outputs/qv_DocStages.h"

namespace qv {

void AddFrontCover(DocCompileState &) {}
void AddForeword(DocCompileState &) {}
void PrepareHeaderAndFooter(DocCompileState &) {}
void AddAppendix(DocCompileState &) {}
void AddBackCover(DocCompileState &) {}

} // namespace qv
