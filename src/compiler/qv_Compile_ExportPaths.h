#pragma once
// Paths of the export events: names from page data joined inside their folders only.

#include <QString>
#include <optional>

namespace qv {

// folder/name when the name stays inside the folder; otherwise logged and nullopt (the
// caller treats the file as missing).
std::optional<QString> ExportJoin(const QString &folder, const QString &name);
// As ExportJoin, for a file that exists, its name matched without regard to case.
std::optional<QString> ExistingFileNoCase(const QString &folder, const QString &name);
// The text between a page file's "<body ...>" and "</body>"; empty without a body.
QString ReadFlyoverBody(const QString &pageFile);

} // namespace qv
