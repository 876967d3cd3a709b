#pragma once
// The footnotes of one WinHelp page: "#" context string, "$" title, "K" keywords, "+" browse
// sequence, "A"/"B" keyword lists, ">" window, "@" comment. They are read from the page's
// 8-bit RTF and taken out of it. The decompiler's fixed forms are read first, then a general
// scan finds the forms word processors write.

#include <QByteArray>
#include <QList>
#include <functional>

namespace qv {

struct TFootnotes {
    QByteArray Title;
    QList<QByteArray> Hash; // "#" values, in order
    QList<QByteArray> Key;  // "K" values, in order
    QByteArray BrowseName, BrowseNumber;
    QByteArray A, B;
};

// False when cancelled (the page is then left as it was); true otherwise, also when the
// scan gave up on a page it could not take apart (logged, page unchanged).
// `cancelled` is asked before each footnote of the general scan; `idle` lets messages run.
// Letters written as escapes ("\'e9", "\u233") become bytes of the code page (0: the ANSI
// code page) before formatting words are cut from a value.
bool ExtractFootnotesV2(QByteArray &page, TFootnotes &out, const std::function<bool()> &cancelled = {},
                        const std::function<void()> &idle = {}, int codePage = 0);

} // namespace qv
