// Placeholders of the printed-document stages that are not built yet. Each is weak, so a
// real stage linked beside it wins; whoever builds a stage deletes its placeholder here in
// the same commit (a static library may otherwise keep the placeholder), and this file
// goes once it is empty.

#include "outputs/qv_DocStages.h"

#include "common/qv_Log.h"

namespace qv {

namespace {
void NotBuilt(const char *stage) { LogMessage(QStringLiteral("%1: this stage is not built yet").arg(QLatin1String(stage))); }
} // namespace

[[gnu::weak]] void AddTOC(DocCompileState &) { NotBuilt("AddTOC"); }
[[gnu::weak]] void BuildPageArray(DocCompileState &) { NotBuilt("BuildPageArray"); }
[[gnu::weak]] int GetPageNumberForItem(int, DocCompileState &) { return 1; }
[[gnu::weak]] void AddIndex(DocCompileState &) { NotBuilt("AddIndex"); }
[[gnu::weak]] void ReadRtfPageReferenceOptions(DocCompileState &) { NotBuilt("ReadRtfPageReferenceOptions"); }
[[gnu::weak]] bool FinishPdf(DocCompileState &)
{
    NotBuilt("FinishPdf");
    return false;
}
[[gnu::weak]] bool FinishRtfOrPrintable(DocCompileState &)
{
    NotBuilt("FinishRtfOrPrintable");
    return false;
}

} // namespace qv
