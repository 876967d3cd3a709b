#pragma once
// The outgoing translator package: a copy of the template "MasterExport.mdb" filled with the
// project settings a translator needs and with one language's translated rows (all, or one
// revision's), zipped with the translation's images into "TrData.zip" or "TrRevision.zip".
// A plain class over explicit inputs; the export dialog gathers them and reports the end.

#include <QString>
#include <functional>

namespace qv {

class Connection;
class Tdm;

struct TTrPackageRequest {
    QString Language;
    QString Revision;     // empty: every row of the language
    QString ProjectName;  // names the package database
    QString TargetFolder; // where the package is made (it exists)
    QString TemplateFile; // "MasterExport.mdb" of the templates folder
    QString TrDataFolder; // the language's data folder; "Images" below it is zipped
    Connection *ProjectDb = nullptr;
    Connection *TrDb = nullptr; // the translated tables; the project database when not split
    // The progress box: shows the status text, keeps the loop turning and answers true when
    // the author pressed Cancel. Null: no box, never cancelled.
    std::function<bool(const QString &status)> Step;
};

enum class TrPackageOutcome {
    Done,      // the data zip is made and nothing was left out
    RowsLost,  // the data zip is made, but rows whose save failed are missing from it
    Cancelled, // the author pressed Cancel; the partly filled database stays, no zip
    Refused,   // a check failed before anything was copied; the author has been told
    Failed,    // an error ended the export; the author has been told
};

struct TTrPackageResult {
    TrPackageOutcome Outcome = TrPackageOutcome::Failed;
    QString DatabaseFile; // the package database's path
    QString DataZip;      // the data zip's path once made
    int LostRows = 0;
    QString FirstLostRow; // table, ID and error of the first row that could not be saved
};

// The package database's file name: the project name and ".mdb", or for a revision the
// project name, "Revision", the revision name and ".mdb".
QString TrPackageDatabaseName(const QString &projectName, const QString &revision);
// The translated page's mark "Do not send this page to the Translator" (its numbered
// properties as stored): such a page goes into no package and no XML set.
bool TrPageKeptFromTranslator(const QString &translationProperties);
// "TrRevision.zip" for a revision, "TrData.zip" for every row.
QString TrPackageZipName(const QString &revision);

class TTrPackageExport {
public:
    // dm lends its second data module's road to the package database (Tdm2).
    TTrPackageExport(Tdm &dm, TTrPackageRequest request);

    // Steps from the package database's name to the data zip; every refusal and failure is
    // shown to the author here, the completion message is the caller's.
    TTrPackageResult Run();

private:
    struct Copy;
    bool Cancelled(const QString &sectionKey);
    void CopyTables(class Connection &package, TTrPackageResult &result);

    Tdm &m_dm;
    TTrPackageRequest m_req;
    bool m_cancelled = false;
};

} // namespace qv
