#include "platform/richtext/formats/RVTextWriter.h"

#include "platform/system/Exception.h"

#include "platform/system/CheckedFile.h"

namespace qv {

QByteArray RVTextWriter::SaveTextToBytes(const RVDocument &doc, int lineWidth, bool unicode, int codePage, bool *lossy)
{
    return doc.SaveTextToBytes(lineWidth, unicode, unicode, codePage, lossy);
}

void RVTextWriter::SaveText(const RVDocument &doc, const QString &path, int lineWidth, bool unicode, int codePage,
                            bool *lossy)
{
    const QByteArray bytes = SaveTextToBytes(doc, lineWidth, unicode, codePage, lossy);
    CheckedFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Exception(QStringLiteral("The text file %1 could not be written: %2").arg(path, file.errorString()));
}

} // namespace qv
