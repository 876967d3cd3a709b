#pragma once
// Zip archives: one-entry archives in memory (page text blobs, packed streams) and
// folder archives on disk (backups, packages). Extraction never writes outside its target.

#include "platform/system/Exception.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace qv {

// The bytes are not a zip archive at all (no end-of-central-directory record).
class ZipNotArchiveError : public Exception {
public:
    using Exception::Exception;
};

// A zip archive whose structure or data is damaged (bad directory, CRC, truncated data).
class ZipDamagedError : public Exception {
public:
    using Exception::Exception;
};

enum class ZipEmptyInput {
    Error,       // empty bytes are "not a zip"
    EmptyResult, // empty bytes unpack to empty bytes
};

// An archive holding one entry with the given bytes, deflated at level (0 = stored, 1-9).
QByteArray ZipPackEntry(const QByteArray &data, const QString &entryName, int level = 6);

// The bytes of the named entry, or of the first entry when entryName is empty.
QByteArray ZipUnpackEntry(const QByteArray &archive, const QString &entryName = QString(),
                          ZipEmptyInput empty = ZipEmptyInput::Error);

struct ZipEntryInfo {
    QString name;
    qint64 size = 0;
    qint64 compressedSize = 0;
    bool isFolder = false;
};

// Entries of an archive file.
std::vector<ZipEntryInfo> ZipListArchive(const QString &archivePath);

// Packs every file under folder with names relative to it ('/' separators); written to a
// temporary file beside archivePath and renamed into place.
void ZipFolder(const QString &folder, const QString &archivePath, int level = 6);

struct ZipExtractResult {
    QStringList extracted;   // relative names written
    QStringList refused;     // entry names that would land outside the target
};

// Extracts into targetFolder, refusing entries with absolute names, drive letters or
// ".." that leaves the target. Existing files are overwritten.
ZipExtractResult ZipExtractArchive(const QString &archivePath, const QString &targetFolder);

} // namespace qv
