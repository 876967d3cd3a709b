#include "tools/qv_GlobalChanges.h"

#include "pages/qv_PageBlob.h"
#include "platform/richtext/RVStream.h"
#include "platform/richtext/RVTable.h"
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

namespace {

void SwitchTextStyle0(RVDocument &doc, int to)
{
    for (int i = 0; i < doc.ItemCount(); ++i) {
        RVItem &item = doc.GetItem(i);
        if (item.StyleNo == 0)
            item.StyleNo = to;
        else if (RVTable *table = doc.GetTable(i))
            for (int r = 0; r < table->RowCount(); ++r)
                for (int c = 0; c < table->ColCount(); ++c)
                    if (RVTableCell *cell = table->Cell(r, c))
                        SwitchTextStyle0(cell->Doc, to);
    }
}

} // namespace

bool FindTextStyles(RVDocument &doc, const TTextStyleValues &find, const TTextStyleValues &replace)
{
    const int wanted = int(find.FontName.has_value()) + int(find.Size.has_value()) + int(find.Color.has_value()) +
                       int(find.StyleSet.has_value());
    if (wanted == 0)
        return false;
    RVStyle &sheet = doc.Style();
    bool any = false;
    const int count = sheet.TextStyles.Count();
    for (int i = 0; i < count; ++i) {
        RVTextStyle &t = sheet.TextStyles[i];
        int met = 0;
        if (find.FontName && t.FontName == *find.FontName)
            ++met;
        if (find.Size && t.Size == *find.Size)
            ++met;
        if (find.Color && t.Color == *find.Color)
            ++met;
        if (find.StyleSet && !(t.Style & fsStrikeOut) && (t.Style & (fsBold | fsItalic | fsUnderline)) == *find.StyleSet)
            ++met;
        if (met != wanted)
            continue;
        any = true;
        if (replace.FontName)
            t.FontName = *replace.FontName;
        if (replace.Size)
            t.Size = *replace.Size;
        if (replace.Color)
            t.Color = *replace.Color;
        if (replace.StyleSet)
            t.Style = *replace.StyleSet & (fsBold | fsItalic | fsUnderline);
        if (i == 0) {
            RVTextStyle copy = sheet.TextStyles[0];
            copy.Standard = false;
            SwitchTextStyle0(doc, sheet.TextStyles.Add(copy));
        }
    }
    return any;
}

TPageOperation GlobalFindTextStylesOperation(TTextStyleValues find, TTextStyleValues replace)
{
    return [find = std::move(find), replace = std::move(replace)](TPageRegions &r) {
        TPageChange change;
        if (r.Header)
            change.Header = FindTextStyles(*r.Header, find, replace);
        if (r.Main)
            change.Main = FindTextStyles(*r.Main, find, replace);
        return change;
    };
}

void ChangeFontTo(RVDocument &doc, const QString &fontName)
{
    RVStyle &sheet = doc.Style();
    for (int i = 0; i < sheet.TextStyles.Count(); ++i)
        sheet.TextStyles[i].FontName = fontName;
    RVTextStyle copy = sheet.TextStyles[0];
    copy.Standard = false;
    SwitchTextStyle0(doc, sheet.TextStyles.Add(copy));
}

TPageOperation GlobalChangeFontOperation(QString fontName)
{
    return [fontName = std::move(fontName)](TPageRegions &r) {
        TPageChange change;
        if (r.Header) {
            ChangeFontTo(*r.Header, fontName);
            change.Header = true;
        }
        if (r.Main) {
            ChangeFontTo(*r.Main, fontName);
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
