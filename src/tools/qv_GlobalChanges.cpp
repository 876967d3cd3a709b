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

void AddDocument(RVDocument &doc, const RVDocument &add, TGlobalAddPlacement placement)
{
    if (add.IsEmpty())
        return;
    RVDocument piece = add;
    const bool ownParagraph =
        placement == TGlobalAddPlacement::NewFirstParagraph || placement == TGlobalAddPlacement::NewLastParagraph;
    piece.GetItem(0).ParaStart = ownParagraph || doc.IsEmpty();
    if (placement == TGlobalAddPlacement::EndOfLastParagraph || placement == TGlobalAddPlacement::NewLastParagraph) {
        doc.AppendDocument(piece, true);
        return;
    }
    // At the top: the add document first, then the page's items on the same sheet.
    RVDocument out(doc.StylePtr());
    out.Layout = doc.Layout;
    piece.GetItem(0).ParaStart = true;
    out.AppendDocument(piece, true);
    RVDocument rest = doc;
    if (!rest.IsEmpty())
        rest.GetItem(0).ParaStart = ownParagraph;
    out.AppendDocument(rest, false);
    doc = std::move(out);
}

TPageOperation GlobalAddOperation(RVDocument add, TGlobalAddPlacement placement, bool header, bool mainText)
{
    return [add = std::move(add), placement, header, mainText](TPageRegions &r) {
        TPageChange change;
        if (header && r.Header) {
            AddDocument(*r.Header, add, placement);
            change.Header = true;
        }
        if (mainText && r.Main) {
            AddDocument(*r.Main, add, placement);
            change.Main = true;
        }
        return change;
    };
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
