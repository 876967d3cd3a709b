#pragma once
// A test that reads its result with an outside program (a reader, a compiler, a converter)
// needs that program. Without it the test is skipped, naming the package; under CI, where
// scripts/install-deps.sh installs every such program, the missing program is a failure.
//
//   QV_REQUIRE_TOOL(chmcmd, "chmcmd", "fp-utils");   // then chmcmd is its full path

#include <QStandardPaths>
#include <QString>
#include <gtest/gtest.h>

#define QV_REQUIRE_TOOL(var, program, package)                                                                     \
    const QString var = QStandardPaths::findExecutable(QStringLiteral(program));                                  \
    do {                                                                                                           \
        if (var.isEmpty()) {                                                                                       \
            if (qEnvironmentVariableIsSet("CI"))                                                                   \
                FAIL() << program << " is missing; CI installs it (package " << package                            \
                       << ") through scripts/install-deps.sh";                                                     \
            GTEST_SKIP() << program << " (package " << package << ") is not installed; "                         \
                         << "scripts/install-deps.sh installs it";                                                 \
        }                                                                                                          \
    } while (0)
