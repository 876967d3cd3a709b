#pragma once
// One reader of outside input per driver. Built with libFuzzer (clang) each driver is a fuzzer
// of its own; otherwise all drivers go into one program that replays the seed corpora, so the
// drivers keep compiling and every seed stays a passing case in the normal test run.
//
// A driver may see any exception derived from std::exception: a clear error is the sound
// answer to bad input. Crashes, hangs, sanitizer reports and other exceptions are faults.

#include <QString>
#include <cstddef>
#include <cstdint>
#include <exception>

#ifdef QV_LIBFUZZER
#define QV_FUZZ_TARGET(name)                                                                                           \
    static void QvFuzzBody(const std::uint8_t *data, std::size_t size);                                              \
    extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)                                \
    {                                                                                                                  \
        qv::fuzz::Prepare();                                                                                           \
        try {                                                                                                          \
            QvFuzzBody(data, size);                                                                                    \
        } catch (const std::exception &) {                                                                             \
        }                                                                                                              \
        return 0;                                                                                                      \
    }                                                                                                                  \
    static void QvFuzzBody(const std::uint8_t *data, std::size_t size)
#else
#define QV_FUZZ_CONCAT2(a, b) a##b
#define QV_FUZZ_CONCAT(a, b) QV_FUZZ_CONCAT2(a, b)
#define QV_FUZZ_TARGET(name)                                                                                           \
    static void QV_FUZZ_CONCAT(QvFuzzBody_, name)(const std::uint8_t *data, std::size_t size);                       \
    static const bool QV_FUZZ_CONCAT(qvFuzzRegistered_, name) =                                                       \
        qv::fuzz::Register(#name, &QV_FUZZ_CONCAT(QvFuzzBody_, name));                                                \
    static void QV_FUZZ_CONCAT(QvFuzzBody_, name)(const std::uint8_t *data, std::size_t size)
#endif

namespace qv::fuzz {

using Body = void (*)(const std::uint8_t *data, std::size_t size);

// Registers a driver with the replay program.
bool Register(const char *name, Body body);

// Once per process: a headless application object and a scratch folder.
void Prepare();

// A folder of the process's own for drivers that must go through files.
QString ScratchFolder();

// Writes the input to the named file of the scratch folder and returns its path; the profile
// cache is dropped so that the next read sees the new bytes.
QString WriteScratch(const QString &name, const std::uint8_t *data, std::size_t size);

} // namespace qv::fuzz
