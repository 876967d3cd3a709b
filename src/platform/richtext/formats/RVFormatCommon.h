#pragma once
// What the RTF and HTML writers and readers share: the callbacks through which callers
// decide what controls, links and pictures become, and the charset and colour helpers.

#include "platform/richtext/RVDocument.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <functional>

namespace qv {

enum RVSaveFormat : int { rvsfText = 0, rvsfHTML = 1, rvsfRTF = 2 };

// The text written in place of an embedded control: empty on entry; whatever it holds on
// return is written as it stands (RTF or HTML code); an empty text leaves the control out.
using RVSaveComponentHandler =
    std::function<void(const RVDocument &doc, int itemNo, RVControl *control, RVSaveFormat format, QString &outStr)>;

// The target of a hyperlink item (text of a jump style, or a hot picture): the item's tag on
// entry. extras are parameters written after the target (RTF field switches); an empty
// target and empty extras write no link.
using RVWriteHyperlinkHandler =
    std::function<void(const RVDocument &doc, int itemNo, RVSaveFormat format, QString &target, QString &extras)>;

// Windows character set numbers and code pages. Charset 1 (default) and unknown ones give
// the fallback; 2 (symbol) gives 0, meaning "bytes are the characters' low bytes".
int CharsetToCodePage(int charset, int fallback);
int CodePageToCharset(int codePage);
// IANA name of a code page for HTML meta tags ("windows-1252", "shift_jis", ...).
QString CodePageHtmlName(int codePage);

// "#RRGGBB" of a colour number (upper-case hex), or lower-case when asked.
QString ColorToHtml(int color, bool lowerCase = false);

// Encodes single characters into a code page, remembering the answers.
class CodePageCache {
public:
    explicit CodePageCache(int codePage) : m_codePage(codePage) {}
    int CodePage() const { return m_codePage; }
    // The bytes of the UTF-16 unit (or surrogate pair given as two units); empty when the
    // code page cannot hold it.
    QByteArray Encode(const QString &chars);

private:
    int m_codePage;
    QHash<QString, QByteArray> m_cache;
};

// Marker numbers of list markers, counted through a document as every view counts them.
class ListCounter {
public:
    int Next(const RVListMarkerInfo &marker);
    // The number Next would give, without counting it.
    int Peek(const RVListMarkerInfo &marker) const;

private:
    QHash<quint64, int> m_counters;
};

// The marker text of a list marker item with its number (empty when the list is unknown).
QString ListMarkerText(const RVStyle &style, const RVListMarkerInfo &marker, int number);
const RVListLevel *ListLevelOf(const RVStyle &style, const RVListMarkerInfo &marker);

// Picture bytes as PNG unless they are already PNG or JPEG (or "keep" lists the format).
struct EncodedPicture {
    QByteArray Data;
    QByteArray Format; // "png", "jpeg", "gif", "wmf", "emf"
};
EncodedPicture PictureForExport(const RVPicture &picture, bool allowGif, bool allowMetafile);

} // namespace qv
