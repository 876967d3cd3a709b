#pragma once
// The compile dialog's generators with every output built in; the program registers them
// once at start-up.

#include "compiler/qv_CompileGenerators.h"

namespace qv {

class TOutputGenerators : public TCompileGenerators {
public:
    bool CompileWebsite(TfrmCompile &dialog) override;
    bool CompileRtfJuly005(TfrmCompile &dialog) override;
    bool CompilePDFMay2005(TfrmCompile &dialog) override;
    bool CompilePocketPC(TfrmCompile &dialog) override;
};

// Makes TOutputGenerators the generators of every compile dialog created afterwards.
void RegisterOutputGenerators();

} // namespace qv
