#pragma once
// bench/run-once.sh sets QV_BENCH_ONCE: each program then only shows that it ends without an
// error, so the slowest programs take their smallest sizes and a single iteration (their
// figures mean nothing in that run).

#include <QtGlobal>

namespace qv::bench {

inline bool Once()
{
    static const bool once = qEnvironmentVariableIsSet("QV_BENCH_ONCE");
    return once;
}

// n, or small under QV_BENCH_ONCE.
inline int Sized(int n, int small) { return Once() ? small : n; }

} // namespace qv::bench
