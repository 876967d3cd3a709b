#include "FuzzTarget.h"

#include "platform/zip/Zip.h"

QV_FUZZ_TARGET(zip)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        qv::ZipUnpackEntry(bytes, {}, qv::ZipEmptyInput::EmptyResult, 1 << 24);
    } catch (const qv::ZipError &) {
    }
    // The same bytes as an archive file, extracted into a folder of its own.
    const QString archive = qv::fuzz::WriteScratch(QStringLiteral("input.zip"), data, size);
    qv::ZipListArchive(archive);
    qv::ZipExtractArchive(archive, qv::fuzz::ScratchFolder() + QStringLiteral("/out"), 1 << 24);
}
