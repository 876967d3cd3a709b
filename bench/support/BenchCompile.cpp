#include "BenchCompile.h"

#include "compiler/qv_HtmlHelpCompile.h"

namespace qv::bench {

TBenchCompile::TBenchCompile(const TBenchPages &pages, const std::function<void(Connection &)> &fill)
    : TBenchProject(pages, fill)
{
    compileHost = std::make_unique<TCompileHost>(*dm);
    dialog = std::make_unique<TfrmCompile>(*dm, *compileHost);
}

TBenchCompile::~TBenchCompile()
{
    SetHtmlCompileSeams({});
    dialog.reset();
    compileHost.reset();
}

} // namespace qv::bench
