#pragma once
// Builds a sample project from its readable sources (a descriptor, HTML pages and images)
// with the system's own parts: the project template, the data module and packed page blobs.

#include <QString>

namespace qv {

// sourceDir holds "<Name>.txt", pages/ and Images/; the project goes to outFile (its
// Images folder beside it). False, with the reason, when something could not be built;
// outFile is then left as it was.
bool BuildSampleProject(const QString &sourceDir, const QString &descriptor, const QString &templateFile,
                        const QString &outFile, QString *error);

} // namespace qv
