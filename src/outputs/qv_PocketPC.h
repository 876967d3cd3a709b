#pragma once
// Pocket PC help: one PegHelp file with its contents, index and link file.

namespace qv {

class TfrmCompile;

// True when the PegHelp file was written.
bool CompilePocketPCOutput(TfrmCompile &dialog);

} // namespace qv
