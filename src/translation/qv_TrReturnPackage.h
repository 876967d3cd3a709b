#pragma once
// The return package a translator sends back: the translated rows of one language (all of
// them, or those of one revision) copied into a copy of the template "MasterImport.mdb",
// which is then zipped as the single member "MasterImport.mdb". The package import reads
// the same tables; both sides share the table list and the columns the import needs.
//
//   TTrReturnPackageWriter w(language, revision, dm->db, BO_SPLIT_TR ? dm->dbTr : dm->db, work);
//   w.PrepareTemplate();
//   TTrReturnPackageResult r = w.CopyTables();

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace qv {

class Connection;

struct TTrReturnTable {
    QString Name;
    bool ByRevision = false; // only the chosen revision's rows travel
    int MaxColumns = 0;      // 0: every column of the source row
    QString StatusKey;       // the progress text after IDS_EXPORTING_STATUS; "-" leaves it
};

// The eleven tables in the order they are copied.
const std::vector<TTrReturnTable> &TrReturnPackageTables();

// The tables and columns the package import reads (every table also needs TrLanguage).
const std::vector<std::pair<QString, QStringList>> &TrReturnPackageReadColumns();
// What a package database lacks of those, as "TranslatedWindows" or
// "TranslatedTopics.RVTranslation"; empty when it has everything.
QStringList MissingReturnPackageStructure(const Connection &package);
// Why a file cannot serve as the template (not a file, too large, not an SQLite database,
// a table or column missing); empty when it can.
QString CheckReturnPackageTemplate(const QString &file, qint64 maxBytes);

// The largest template a download may bring.
constexpr qint64 kMaxReturnTemplateBytes = qint64(32) << 20;

struct TTrReturnPackageResult {
    bool Cancelled = false;
    int RowsWritten = 0;
    int RowsLeftOut = 0;       // rows whose save failed, each logged with its table and ID
    QString FirstError;
};

class TTrReturnPackageWriter {
public:
    // An empty revision takes every row.
    TTrReturnPackageWriter(QString language, QString revision, Connection &source, Connection &work);
    // TranslatedProject read from project, the other translated tables from translation (the
    // language's own database once the translations are split, else the project's).
    TTrReturnPackageWriter(QString language, QString revision, Connection &project, Connection &translation, Connection &work);

    // Called before each row with the progress text (empty: leave it as it is); false cancels.
    std::function<bool(const QString &status)> OnRow;
    std::function<void(const QString &line)> Log;

    // The template's column changes: TranslatedStrings gets Notes when it has none.
    void PrepareTemplate();
    // The tables in order, row by row; a cancel ends it where it stands.
    TTrReturnPackageResult CopyTables();

private:
    void Line(const QString &text) const;
    bool CopyTable(const TTrReturnTable &table, TTrReturnPackageResult &result);
    void WidenTranslatedString();

    QString m_language, m_revision;
    Connection &m_project, &m_source, &m_work;
};

} // namespace qv
