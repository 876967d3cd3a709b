#pragma once
// Process-wide settings made once at start, by the program and by every test program alike.

namespace qv {

// A file-size limit (ulimit -f) no longer ends the process with SIGXFSZ: the write that
// crosses it fails with EFBIG, which the writing layer reports as its own error.
void PrepareProcess();

} // namespace qv
