#pragma once
// HTML into page documents through gumbo: paragraphs and headings, inline styles and
// classes of the page's style sheet, fonts and colours, links (the href is the item's tag),
// anchors (checkpoints), pictures (the caller supplies them), tables, lists, <pre> and
// entities. Styles are found in, or added to, the document's sheet. Any input gives a
// document; deep nesting is flattened (its text kept), never followed without bound.

#include "platform/richtext/RVDocument.h"

#include <QByteArray>
#include <functional>

namespace qv {

struct RVHtmlReadOptions {
    QString BasePath; // folder of relative picture sources when no handler is given
    QString DefaultFontName = QStringLiteral("Verdana");
    int DefaultFontSize = 10;
    int DefaultColor = kColorBlack;
    int DefaultBGColor = kColorWhite;
    // The picture for an <img>: its src as written and the width and height the HTML gives
    // (0 when none). An empty picture leaves a placeholder of that size.
    std::function<RVPicture(const QString &src, int width, int height)> OnImageRequired;
    // The body's background picture (<body background>, or a background-image of the body in
    // its style attribute or a style sheet): its source as written and the picture
    // OnImageRequired gave for it (asked before any <img>). Not called without one.
    std::function<void(const QString &src, const RVPicture &picture)> OnBackgroundPicture;
};

class RVHtmlReader {
public:
    static constexpr int kMaxDepth = 200;
    // Elements nested deeper than this (not counting those whose end tags are optional) lose
    // their tags before parsing; their text stays.
    static constexpr int kMaxNesting = 150;
    static constexpr qsizetype kMaxSize = 64 * 1024 * 1024;
    // Replaces the document's items; raises qv::Exception only for input beyond kMaxSize.
    static void LoadHTML(RVDocument &doc, const QByteArray &html, const RVHtmlReadOptions &options = {});
};

} // namespace qv
