/*
 * Opens a file for a stream in the constructor, turning the mode bits into Qt open flags. A failed
 * open throws, so a constructed stream has its file open.
 */
#include "common/FileStreamW.h"

#include "common/qv_generic.h"

#include <cerrno>

namespace qv {

TFileStreamW::TFileStreamW(const QString &fileName, unsigned mode) : m_fileName(fileName), m_file(fileName)
{
    QIODevice::OpenMode m;
    // Tested first, because the low bits of fmCreate are 0 and would otherwise select reading.
    const bool create = (mode & 0xFF00) == fmCreate;
    if (create)
        m = QIODevice::ReadWrite | QIODevice::Truncate;
    else if ((mode & 3) == fmOpenWrite)
        m = QIODevice::WriteOnly | QIODevice::ExistingOnly;
    else if ((mode & 3) == fmOpenReadWrite)
        m = QIODevice::ReadWrite | QIODevice::ExistingOnly;
    else
        m = QIODevice::ReadOnly;
    // Cleared so that an older error is not reported as the reason.
    errno = 0;
    if (!m_file.open(m)) {
        const QString reason = errno ? SystemErrorText(errno) : m_file.errorString();
        throw EFOpenError(QStringLiteral("TFileStreamW: Cannot %1 file \"%2\". %3")
                              .arg(create ? QStringLiteral("create") : QStringLiteral("open"), fileName, reason));
    }
}

} // namespace qv
