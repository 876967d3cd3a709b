/*
 * Turns stored page bytes into documents and back, and builds the operations that change them in
 * between. Each Global...Operation function returns a closure holding its options; given a page's
 * regions, it edits those that are present, and chosen where it takes such flags, and reports
 * which changed. The style operations edit the style sheet rather than the items, except that
 * items of style 0 are moved to an appended copy. Add, Delete and the variable replacement work on
 * the items themselves. Regions are edited through the caller's pointers, and storing them again
 * is left to the caller.
 */
#include "tools/qv_GlobalChanges.h"

#include "editor/qv_MasterStyles.h"
#include "pages/qv_PageBlob.h"
#include "platform/richtext/RVStream.h"
#include "platform/richtext/RVTable.h"
#include "platform/system/Exception.h"

namespace qv {

std::optional<RVDocument> ReadStoredRegion(const QByteArray &stored)
{
    // An empty region (an imported page's header, a heading's text) is a page region like
    // any other: the operations see an empty document.
    if (stored.isEmpty())
        return RVDocument(std::make_shared<RVStyle>(RVStyle::MakeDefault()));
    // Unpacking is tried first, and bytes reported as damaged or unpacking to nothing are taken as
    // stored. One IsRVF test then serves plain and unpacked regions alike. Bytes that fail it
    // throw, rather than come back as an empty document that could later replace the page.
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
    // The paragraph flag is set on a copy, because add is const and the same document goes into
    // the next region and page. Joining a last paragraph needs the flag off, but an empty page has
    // no paragraph to join, so there it is on.
    RVDocument added = add;
    const bool ownParagraph =
        placement == TGlobalAddPlacement::NewFirstParagraph || placement == TGlobalAddPlacement::NewLastParagraph;
    added.GetItem(0).ParaStart = ownParagraph || doc.IsEmpty();
    if (placement == TGlobalAddPlacement::EndOfLastParagraph || placement == TGlobalAddPlacement::NewLastParagraph) {
        doc.AppendDocument(added, true);
        return;
    }
    // At the top: the add document first, then the page's items on the same sheet.
    RVDocument out(doc.StylePtr());
    out.Layout = doc.Layout;
    added.GetItem(0).ParaStart = true;
    out.AppendDocument(added, true);
    RVDocument rest = doc;
    // The page's old first item decides the join. It opens a paragraph for NewFirstParagraph and
    // continues one for StartOfFirstParagraph, where "Note: " before "Press F1" gives the single
    // paragraph "Note: Press F1".
    if (!rest.IsEmpty())
        rest.GetItem(0).ParaStart = ownParagraph;
    // The style numbers of these items already refer to the sheet out was made with, unlike those
    // of the add document.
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
    // The number in to belongs to the outermost document's sheet and is written into cells at any
    // depth unchanged, so the cells have to number their styles by that same sheet.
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
    // A style matches when it meets as many values as were asked for. Arial with size 10 makes
    // wanted 2; an Arial 12 style reaches met 1 and is left alone. With nothing asked for, every
    // style would match with 0 of 0, so that case returns first.
    const int wanted = int(find.FontName.has_value()) + int(find.Size.has_value()) + int(find.Color.has_value()) +
                       int(find.StyleSet.has_value());
    if (wanted == 0)
        return false;
    RVStyle &sheet = doc.Style();
    bool any = false;
    // Fixed before the loop, so that the copy of style 0 appended below is not examined and
    // changed in its turn.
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
        // A StyleSet of 0 is a value too: it finds styles with none of the three flags, while an
        // unset one is not compared.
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
            // Copied after the replacements, so the copy carries the changed look. t refers into
            // the list that Add extends and should not be used past this point.
            RVTextStyle copy = sheet.TextStyles[0];
            copy.Standard = false;
            SwitchTextStyle0(doc, sheet.TextStyles.Add(copy));
        }
    }
    return any;
}

TPageOperation GlobalFindTextStylesOperation(TTextStyleValues find, TTextStyleValues replace)
{
    // The match result becomes the change report, so a region in which no style matched is
    // reported as unchanged.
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
    // Taken after the loop, so the copy has the new font as well. The sheet must hold at least one
    // text style, since style 0 is read without a check.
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

namespace {

void SwitchParaStyle0(RVDocument &doc, int to)
{
    for (int i = 0; i < doc.ItemCount(); ++i) {
        RVItem &item = doc.GetItem(i);
        if (item.ParaNo == 0)
            item.ParaNo = to; // a table of style 0 is switched itself, its cells left alone
        else if (RVTable *table = doc.GetTable(i))
            for (int r = 0; r < table->RowCount(); ++r)
                for (int c = 0; c < table->ColCount(); ++c)
                    if (RVTableCell *cell = table->Cell(r, c))
                        SwitchParaStyle0(cell->Doc, to);
    }
}

} // namespace

bool FindParaStyles(RVDocument &doc, const TParaStyleValues &find, const TParaStyleValues &replace)
{
    // Counts as FindTextStyles does, with indents and spacing as one value each: indents 10, 0, 0
    // do not match a style with 10, 0, 5, although two of the three agree.
    const int wanted = int(find.Alignment.has_value()) + int(find.BackColor.has_value()) +
                       int(find.Indents.has_value()) + int(find.Spacing.has_value());
    if (wanted == 0)
        return false;
    RVStyle &sheet = doc.Style();
    bool any = false;
    const int count = sheet.ParaStyles.Count();
    for (int i = 0; i < count; ++i) {
        RVParaStyle &p = sheet.ParaStyles[i];
        int met = 0;
        if (find.Alignment && p.Alignment == *find.Alignment)
            ++met;
        if (find.BackColor && p.BackgroundColor == *find.BackColor)
            ++met;
        if (find.Indents && TParaIndents{p.LeftIndent, p.RightIndent, p.FirstIndent} == *find.Indents)
            ++met;
        if (find.Spacing && TParaSpacing{p.SpaceBefore, p.SpaceAfter, p.LineSpacing} == *find.Spacing)
            ++met;
        if (met != wanted)
            continue;
        any = true;
        if (replace.Alignment)
            p.Alignment = *replace.Alignment;
        if (replace.BackColor)
            p.BackgroundColor = *replace.BackColor;
        if (replace.Indents) {
            p.LeftIndent = replace.Indents->Left;
            p.RightIndent = replace.Indents->Right;
            p.FirstIndent = replace.Indents->First;
        }
        if (replace.Spacing) {
            p.SpaceBefore = replace.Spacing->Before;
            p.SpaceAfter = replace.Spacing->After;
            p.LineSpacing = replace.Spacing->LineSpacing;
            // The number is a percentage, 150 for one and a half lines, so the type is set with
            // it; a style that measured line spacing in another way would otherwise read the
            // number in its old unit.
            p.LineSpacingType = rvlsPercent;
        }
        if (i == 0) {
            RVParaStyle copy = sheet.ParaStyles[0];
            copy.Standard = false;
            SwitchParaStyle0(doc, sheet.ParaStyles.Add(copy));
        }
    }
    return any;
}

TPageOperation GlobalFindParaStylesOperation(TParaStyleValues find, TParaStyleValues replace, bool header, bool mainText)
{
    return [find = std::move(find), replace = std::move(replace), header, mainText](TPageRegions &r) {
        TPageChange change;
        if (header && r.Header)
            change.Header = FindParaStyles(*r.Header, find, replace);
        if (mainText && r.Main)
            change.Main = FindParaStyles(*r.Main, find, replace);
        return change;
    };
}

namespace {

bool IsWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// The character just before or after a position of a text item in its paragraph (a text item
// beside it continues the word); a null character when none.
QChar Neighbour(const RVDocument &doc, int itemNo, int offset, bool before)
{
    const RVItem &item = doc.GetItem(itemNo);
    if (before) {
        if (offset > 0)
            return item.Text.at(offset - 1);
        if (itemNo == 0 || item.FromNewLine())
            return {};
        const RVItem &prev = doc.GetItem(itemNo - 1);
        return prev.IsText() && !prev.Text.isEmpty() ? prev.Text.back() : QChar();
    }
    if (offset < item.Text.size())
        return item.Text.at(offset);
    if (itemNo + 1 >= doc.ItemCount())
        return {};
    const RVItem &next = doc.GetItem(itemNo + 1);
    return next.IsText() && !next.FromNewLine() && !next.Text.isEmpty() ? next.Text.front() : QChar();
}

bool IsWholeWordAt(const RVDocument &doc, int itemNo, int offset, int length)
{
    // The null character from the edge of a paragraph is no word character, so it ends a word.
    // "cat" is accepted in "a cat." and refused in "cat_1", and also when the text item before it
    // on the same line ends in "con".
    return !IsWordChar(Neighbour(doc, itemNo, offset, true)) && !IsWordChar(Neighbour(doc, itemNo, offset + length, false));
}

// Puts the token in place of length characters of a text item; returns the token's item.
int PutToken(RVDocument &doc, int itemNo, int offset, int length, const QString &token, int styleNo)
{
    // A copy, since the item is overwritten or shortened below while its text and flags are still
    // needed. Replacing 3 characters at offset 4 of "Use Foo now" leaves the items "Use ", the
    // token and " now", and returns itemNo + 1.
    const RVItem original = doc.GetItem(itemNo);
    const QString before = original.Text.left(offset);
    const QString after = original.Text.mid(offset + length);
    RVItem tokenItem = RVItem::MakeText(token, styleNo, original.ParaNo, false);
    int at = itemNo;
    if (before.isEmpty()) {
        // With nothing before it the token takes the item's place, so it takes over the paragraph
        // start, line break and checkpoint; without them its paragraph could run into the one
        // above.
        tokenItem.ParaStart = original.ParaStart;
        tokenItem.LineBreak = original.LineBreak;
        tokenItem.Checkpoint = original.Checkpoint;
        doc.GetItem(itemNo) = std::move(tokenItem);
    } else {
        doc.SetItemText(itemNo, before);
        doc.InsertItem(++at, std::move(tokenItem));
    }
    if (!after.isEmpty()) {
        RVItem rest = original;
        rest.Text = after;
        // The rest continues the token's line, and the checkpoint stays with the first piece
        // alone.
        rest.ParaStart = false;
        rest.LineBreak = false;
        rest.Checkpoint.reset();
        doc.InsertItem(at + 1, std::move(rest));
    }
    return at;
}

int ReplaceIn(RVDocument &doc, const QString &text, const QString &token, const std::function<void()> &onInserted)
{
    int replaced = 0;
    for (int i = 0; i < doc.ItemCount(); ++i) {
        if (RVTable *table = doc.GetTable(i)) {
            for (int r = 0; r < table->RowCount(); ++r)
                for (int c = 0; c < table->ColCount(); ++c)
                    if (RVTableCell *cell = table->Cell(r, c))
                        replaced += ReplaceIn(cell->Doc, text, token, onInserted);
            continue;
        }
        if (!doc.GetItem(i).IsText())
            continue;
        const QString &t = doc.GetItem(i).Text;
        int at = -1;
        // A refused hit moves the search on by one character: in "concat cat" the text "cat" is
        // refused at 3 and accepted at 7.
        for (int k = 0; (k = t.indexOf(text, k, Qt::CaseInsensitive)) >= 0; ++k)
            if (IsWholeWordAt(doc, i, k, int(text.size()))) {
                at = k;
                break;
            }
        if (at < 0)
            continue;
        // Each token gets a variable style of its own, as the page editor's insertion does;
        // the search goes on in the item after the token (the rest of this one).
        const int style = doc.Style().TextStyles.Add(VariableTextStyle(token));
        // Going on from the token's number lets ++i land on the rest of the text, so a token that
        // itself contains the searched text is not replaced again.
        i = PutToken(doc, i, at, int(text.size()), token, style);
        ++replaced;
        if (onInserted)
            onInserted();
    }
    return replaced;
}

} // namespace

int ReplaceTextWithVariable(RVDocument &doc, const QString &text, const QString &token,
                            const std::function<void()> &onInserted)
{
    // indexOf finds an empty text at every position, so it is turned away here, before the
    // recursion starts.
    if (text.isEmpty())
        return 0;
    return ReplaceIn(doc, text, token, onInserted);
}

TPageOperation GlobalReplaceWithVariableOperation(QString text, QString token, bool header, bool mainText,
                                                  std::function<void()> onInserted)
{
    return [text = std::move(text), token = std::move(token), header, mainText,
            onInserted = std::move(onInserted)](TPageRegions &r) {
        TPageChange change;
        if (header && r.Header) {
            ReplaceTextWithVariable(*r.Header, text, token, onInserted);
            change.Header = true;
        }
        if (mainText && r.Main) {
            ReplaceTextWithVariable(*r.Main, text, token, onInserted);
            change.Main = true;
        }
        return change;
    };
}

std::optional<QString> ReplaceFirstOccurrence(const QString &in, const QString &text, const QString &token)
{
    if (text.isEmpty())
        return std::nullopt;
    // Case counts here and word borders do not: "foo" in "Foo and foo" is replaced at 8. The
    // nullopt results tell the caller that there is nothing to change.
    const int at = in.indexOf(text, 0, Qt::CaseSensitive);
    if (at < 0)
        return std::nullopt;
    QString out = in;
    out.replace(at, text.size(), token);
    return out;
}

} // namespace qv
