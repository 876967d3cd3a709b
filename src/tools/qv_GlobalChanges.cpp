#include "tools/qv_GlobalChanges.h"

#include "pages/qv_PageBlob.h"
#include "platform/richtext/RVStream.h"
#include "platform/system/Exception.h"

namespace qv {

std::optional<RVDocument> ReadStoredRegion(const QByteArray &stored)
{
    if (stored.isEmpty())
        return std::nullopt;
    PageBlobState state = PageBlobState::Unpacked;
    QByteArray plain;
    UnCompressStreamVar(stored, plain, &state);
    if (state == PageBlobState::Damaged || plain.isEmpty())
        plain = stored; // stored before compression, or not a page at all (IsRVF tells)
    if (!RVStream::IsRVF(plain))
        throw Exception(QStringLiteral("The stored page text could not be read."));
    return RVStream::ReadRVF(plain, RVStyle::MakeDefault());
}

QByteArray PackRegion(const RVDocument &doc)
{
    QByteArray packed;
    CompressStreamVar(RVStream::SaveRVF(doc), packed);
    return packed;
}

TPageOperation GlobalDeleteOperation(bool header, bool mainText)
{
    return [header, mainText](TPageRegions &r) {
        TPageChange change;
        if (header && r.Header) {
            r.Header->Clear();
            change.Header = true;
        }
        if (mainText && r.Main) {
            r.Main->Clear();
            change.Main = true;
        }
        return change;
    };
}

} // namespace qv
