#include "platform/system/Startup.h"

#include <csignal>

namespace qv {

void PrepareProcess()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace qv
