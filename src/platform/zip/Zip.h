#pragma once
// Zip archives: one-entry archives in memory (page text blobs, packed streams) and
// folder archives on disk (backups, packages). Extraction never writes outside its target.

#include "platform/system/Exception.h"

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace qv {

// Every failure of this layer; the subclasses tell the outcomes apart.
class ZipError : public Exception {
public:
    using Exception::Exception;
};

// The bytes are not a zip archive at all (no end-of-central-directory record).
class ZipNotArchiveError : public ZipError {
public:
    using ZipError::ZipError;
};

// A zip archive whose structure or data is damaged (bad directory, CRC, truncated data, an
// entry whose data does not match the size its headers give).
class ZipDamagedError : public ZipError {
public:
    using ZipError::ZipError;
};

// A sound archive that holds no entry of the name asked for.
class ZipEntryMissingError : public ZipError {
public:
    using ZipError::ZipError;
};

// An entry larger than the caller allows, or than the memory the process can get.
class ZipTooLargeError : public ZipError {
public:
    using ZipError::ZipError;
};

// Unpacked bytes allowed per entry unless the caller says otherwise: far above any page
// or page property document, far below what would exhaust memory.
constexpr qint64 kZipDefaultMaxEntrySize = qint64(256) << 20;

enum class ZipEmptyInput {
    Error,       // empty bytes are "not a zip"
    EmptyResult, // empty bytes unpack to empty bytes
};

// An archive holding one entry with the given bytes, deflated at level (0 = stored, 1-9).
QByteArray ZipPackEntry(const QByteArray &data, const QString &entryName, int level = 6);

// The bytes of the named entry, or of the first entry when entryName is empty. An entry
// whose unpacked size would pass maxSize raises ZipTooLargeError before it is unpacked.
QByteArray ZipUnpackEntry(const QByteArray &archive, const QString &entryName = QString(),
                          ZipEmptyInput empty = ZipEmptyInput::Error, qint64 maxSize = kZipDefaultMaxEntrySize);

struct ZipEntryInfo {
    QString name;
    qint64 size = 0;
    qint64 compressedSize = 0;
    bool isFolder = false;
};

// Entries of an archive file.
std::vector<ZipEntryInfo> ZipListArchive(const QString &archivePath);

// Packs every file under folder with names relative to it ('/' separators); written to a
// temporary file beside archivePath and renamed into place. With mode given, the archive has
// that mode from its first byte on (an archive of the project database is as private as it).
void ZipFolder(const QString &folder, const QString &archivePath, int level = 6, QFileDevice::Permissions mode = {});

struct ZipPackResult {
    QStringList added;     // entry names written, in list order
    QStringList missing;   // listed names that name no file or folder
    QStringList refused;   // listed names that lead outside the root folder
};

// Packs the listed files, named relative to rootFolder, under those names ('/' separators);
// a listed folder adds the files beneath it. Written like ZipFolder.
ZipPackResult ZipFiles(const QString &rootFolder, const QStringList &relativeNames, const QString &archivePath,
                       int level = 6, QFileDevice::Permissions mode = {});

// What one extraction may write in all, checked against the central directory before anything
// is written: the size of each entry, the sum of the sizes, the number of entries. The sum must
// also fit the free space of the disk that holds the target.
struct ZipBudget {
    qint64 MaxEntryBytes = kZipDefaultMaxEntrySize * 16;
    qint64 MaxTotalBytes = kZipDefaultMaxEntrySize * 16;
    qint64 MaxEntries = 65535;
};

// Data ranges of an archive's entries that overlap (entries sharing one stream), or an
// archive whose sizes do not fit its budget or the disk. No file has been written.
class ZipBudgetError : public ZipTooLargeError {
public:
    using ZipTooLargeError::ZipTooLargeError;
};

// An entry whose first bytes are not those its caller expects (a database that is none).
class ZipUnexpectedContentError : public ZipError {
public:
    using ZipError::ZipError;
};

// The bytes free on the disk that holds folder; tests set a probe of their own (empty: the
// real one again).
qint64 ZipFreeSpace(const QString &folder);
void ZipSetFreeSpaceProbe(std::function<qint64(const QString &folder)> probe);

struct ZipExtractResult {
    QStringList extracted;   // relative names written
    QStringList refused;     // entry names that would land outside the target or on a link
};

// Extracts into targetFolder, refusing entries with absolute names, drive letters, ".."
// that leaves the target, or a path through a symbolic link already in the target (the
// folders on the way are checked on disk, not only as text; nothing is written through a
// link). Existing files are overwritten. Each entry is unpacked to at most maxEntrySize bytes.
// Before anything is written, the archive is held against the budget (count, each size, the
// sum, the free space of the target's disk) and refused with ZipBudgetError when it does not
// fit or when the data of two entries overlap.
ZipExtractResult ZipExtractArchive(const QString &archivePath, const QString &targetFolder, const ZipBudget &budget);
// The same with a budget of maxEntrySize per entry (and at least the default in all).
ZipExtractResult ZipExtractArchive(const QString &archivePath, const QString &targetFolder,
                                   qint64 maxEntrySize = kZipDefaultMaxEntrySize * 16);

// Streams the entry of exactly that name (letter case counts) into targetFile, replaced only
// when the entry unpacked whole; at most maxSize bytes. Raises ZipEntryMissingError when the
// archive has no such entry, ZipTooLargeError past maxSize.
// The entry must fit the free space of the target's disk (ZipBudgetError). With head given,
// the entry must begin with those bytes: ZipUnexpectedContentError as soon as they are read,
// with nothing left behind.
void ZipExtractEntryToFile(const QString &archivePath, const QString &entryName, const QString &targetFile,
                           qint64 maxSize = kZipDefaultMaxEntrySize * 16, const QByteArray &head = QByteArray());

} // namespace qv
