#include "platform/richtext/formats/RVHtmlReader.h"

#include "platform/richtext/RVTable.h"
#include "platform/system/CodePages.h"
#include "platform/system/Exception.h"
#include "platform/system/Paths.h"

#include <QColor>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QSet>
#include <gumbo.h>
#include <map>

namespace qv {

namespace {

int ParseColor(const QString &text, int fallback)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("transparent"), Qt::CaseInsensitive) == 0 || t.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0)
        return kColorNone;
    const QColor c(t);
    return c.isValid() ? (c.alpha() == 0 ? kColorNone : QColorToColor(c)) : fallback;
}

// A CSS length in pixels (96 per inch); fontPt is the size "em" refers to. False for what is
// not a length (percentages, "auto", words).
bool ParseLength(const QString &value, double fontPt, double &px)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(-?[0-9]*\\.?[0-9]+)\\s*(px|pt|pc|in|cm|mm|em|rem|ex)?\\s*$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(value);
    if (!m.hasMatch())
        return false;
    const double v = m.captured(1).toDouble();
    const QString unit = m.captured(2).toLower();
    if (unit.isEmpty() && v != 0)
        return false;
    if (unit == QLatin1String("pt")) px = v * 96 / 72;
    else if (unit == QLatin1String("pc")) px = v * 16;
    else if (unit == QLatin1String("in")) px = v * 96;
    else if (unit == QLatin1String("cm")) px = v * 96 / 2.54;
    else if (unit == QLatin1String("mm")) px = v * 96 / 25.4;
    else if (unit == QLatin1String("em") || unit == QLatin1String("rem")) px = v * fontPt * 96 / 72;
    else if (unit == QLatin1String("ex")) px = v * fontPt * 48 / 72;
    else px = v;
    px = qBound(-100000.0, px, 100000.0);
    return true;
}

// The picture of a data: address ("data:image/png;base64,..."); empty for anything else.
RVPicture DataPicture(const QString &src)
{
    constexpr qsizetype kMaxDataPicture = 16 * 1024 * 1024;
    const qsizetype comma = src.indexOf(QLatin1Char(','));
    if (comma < 0 || src.size() - comma > kMaxDataPicture * 4 / 3 + 4)
        return RVPicture();
    const QString head = src.left(comma).toLower();
    if (!head.startsWith(QLatin1String("data:image/")))
        return RVPicture();
    const QByteArray payload = src.mid(comma + 1).toLatin1();
    const QByteArray bytes = head.endsWith(QLatin1String(";base64"))
                                 ? QByteArray::fromBase64(payload.simplified().replace(' ', QByteArray()))
                                 : QByteArray::fromPercentEncoding(payload);
    if (bytes.isEmpty() || bytes.size() > kMaxDataPicture)
        return RVPicture();
    return RVPicture::FromData(bytes);
}

QString Attr(const GumboElement &e, const char *name)
{
    const GumboAttribute *a = gumbo_get_attribute(&e.attributes, name);
    return a ? QString::fromUtf8(a->value) : QString();
}

// Elements that never hold others, or whose end the parser supplies itself: they do not
// add to the nesting that CapNesting bounds.
bool NestsFreely(const QByteArray &name)
{
    static const QSet<QByteArray> names = {
        "area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param", "source", "track", "wbr",
        "basefont", "bgsound", "frame", "keygen", "p", "li", "dt", "dd", "option", "optgroup", "tr", "td", "th",
        "tbody", "thead", "tfoot", "colgroup", "caption", "rb", "rt", "rtc", "rp", "html", "head", "body", "!doctype"};
    return names.contains(name);
}

// The HTML with the start and end tags of elements nested deeper than maxDepth left out
// (their text stays in the element around them). The parser's work grows with the square of
// the nesting, so without this a page of deeply nested elements takes minutes and gigabytes.
// Returns the input itself when it nests no deeper.
QByteArray CapNesting(const QByteArray &html, int maxDepth)
{
    struct Open {
        QByteArray Name;
        bool Dropped;
    };
    std::vector<Open> open;
    int kept = 0;
    QByteArray out;
    bool changed = false;
    const qsizetype n = html.size();
    qsizetype copied = 0; // input before this position is in out (once changed)
    auto drop = [&](qsizetype from, qsizetype to) {
        if (!changed) {
            out.reserve(n);
            changed = true;
        }
        out.append(html.constData() + copied, from - copied);
        copied = to;
    };
    auto isNameChar = [](char c) { return std::isalnum(uchar(c)) || c == '-' || c == ':' || c == '!'; };
    qsizetype i = 0;
    while (i < n) {
        const qsizetype lt = html.indexOf('<', i);
        if (lt < 0)
            break;
        i = lt + 1;
        if (html.mid(lt, 4) == "<!--") {
            const qsizetype end = html.indexOf("-->", lt + 4);
            i = end < 0 ? n : end + 3;
            continue;
        }
        const bool endTag = i < n && html[i] == '/';
        if (endTag)
            ++i;
        const qsizetype nameStart = i;
        while (i < n && isNameChar(html[i]))
            ++i;
        if (i == nameStart)
            continue; // a "<" of text
        const QByteArray name = html.mid(nameStart, i - nameStart).toLower();
        // The end of the tag, past quoted attribute values.
        char quote = 0;
        while (i < n && (quote || html[i] != '>')) {
            if (quote && html[i] == quote)
                quote = 0;
            else if (!quote && (html[i] == '"' || html[i] == '\''))
                quote = html[i];
            ++i;
        }
        const bool selfClosing = i > 0 && i < n && html[i - 1] == '/';
        i = qMin(n, i + 1);
        const qsizetype tagEnd = i;
        if (!endTag && (name == "script" || name == "style" || name == "textarea" || name == "title" ||
                        name == "xmp" || name == "noscript")) {
            // Raw text up to the element's end tag.
            const QByteArray close = "</" + name;
            qsizetype at = i;
            while (at < n) {
                at = html.indexOf("</", at);
                if (at < 0 || html.mid(at, close.size()).toLower() == close)
                    break;
                at += 2;
            }
            i = at < 0 ? n : at;
            continue;
        }
        if (NestsFreely(name) || name.startsWith('!') || (selfClosing && !endTag))
            continue;
        if (!endTag) {
            const bool dropped = kept >= maxDepth;
            if (dropped)
                drop(lt, tagEnd);
            else
                ++kept;
            open.push_back({name, dropped});
            continue;
        }
        // An end tag closes the nearest open element of its name; the parser ignores one
        // that matches none near the top, and so does this count.
        for (size_t k = open.size(), looked = 0; k > 0 && looked < 64; --k, ++looked) {
            if (open[k - 1].Name != name)
                continue;
            if (open[k - 1].Dropped)
                drop(lt, tagEnd);
            for (size_t j = k - 1; j < open.size(); ++j)
                if (!open[j].Dropped)
                    --kept;
            open.resize(k - 1);
            break;
        }
    }
    if (!changed)
        return html;
    out.append(html.constData() + copied, n - copied);
    return out;
}

// The text of an HTML file as UTF-8, the parser's only encoding: a byte-order mark decides,
// then a charset the file declares near its start (meta tag, XML declaration); without
// either, valid UTF-8 stays as it is and anything else is read as windows-1252, as browsers do.
QByteArray HtmlToUtf8(const QByteArray &html)
{
    if (html.startsWith("\xEF\xBB\xBF"))
        return html.mid(3);
    if (html.startsWith("\xFF\xFE") || html.startsWith("\xFE\xFF")) {
        QStringDecoder d(html.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        return QString(d.decode(html.mid(2))).toUtf8();
    }
    static const QRegularExpression declared(
        QStringLiteral("(?:<meta[^>]*charset\\s*=\\s*[\"']?|<\\?xml[^>]*encoding\\s*=\\s*[\"'])([-_.:a-zA-Z0-9]+)"),
        QRegularExpression::CaseInsensitiveOption);
    const QString head = QString::fromLatin1(html.left(4096));
    QString name = declared.match(head).captured(1).toLower();
    if (name.isEmpty() || name == QLatin1String("utf-8") || name == QLatin1String("utf8") ||
        name.startsWith(QLatin1String("utf-16")) || name == QLatin1String("unicode")) {
        // Declared UTF-8 is taken at its word (UTF-16 declared in a file of bytes cannot be
        // right either); undeclared text is UTF-8 when it decodes as such.
        if (!name.isEmpty())
            return html;
        // Stateless: a lead byte left at the end is an error, not a sequence still to come.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8.decode(html);
        if (!utf8.hasError())
            return html;
        name = QStringLiteral("windows-1252");
    }
    if (name == QLatin1String("iso-8859-1") || name == QLatin1String("latin1") || name == QLatin1String("us-ascii") ||
        name == QLatin1String("ascii"))
        name = QStringLiteral("windows-1252"); // what the web means by them
    static const QRegularExpression windows(QStringLiteral("^(?:windows-|cp|x-cp)(\\d{3,4})$"));
    const auto wm = windows.match(name);
    if (wm.hasMatch() && IsSupportedCodePage(wm.captured(1).toInt()))
        return CodePageToWide(html, wm.captured(1).toInt()).toUtf8();
    QStringDecoder d(name.toLatin1().constData());
    if (d.isValid())
        return QString(d.decode(html)).toUtf8();
    return html;
}

struct Format {
    RVTextStyle Text;
    QString Link;
    int Align = rvaLeft;
    int LeftIndent = 0, FirstIndent = 0; // pixels
    bool Pre = false;
};

class HtmlReader {
public:
    HtmlReader(RVDocument &doc, const RVHtmlReadOptions &o) : m_doc(doc), m_opt(o) {}

    void Run(GumboNode *root)
    {
        m_doc.Clear();
        FindStyles(root, 0);
        Format f;
        f.Text.FontName = m_opt.DefaultFontName;
        f.Text.Size = m_opt.DefaultFontSize;
        f.Text.Color = m_opt.DefaultColor;
        f.Text.StyleName.clear();
        Walk(root, f, m_doc, 0);
        EndPara(m_doc);
    }

private:
    void FindStyles(GumboNode *n, int depth)
    {
        if (n->type == GUMBO_NODE_DOCUMENT) {
            for (unsigned i = 0; i < n->v.document.children.length; ++i)
                FindStyles(static_cast<GumboNode *>(n->v.document.children.data[i]), depth + 1);
            return;
        }
        if (depth > RVHtmlReader::kMaxDepth || n->type != GUMBO_NODE_ELEMENT)
            return;
        if (n->v.element.tag == GUMBO_TAG_STYLE) {
            QString css;
            const GumboVector &kids = n->v.element.children;
            for (unsigned i = 0; i < kids.length; ++i) {
                const GumboNode *k = static_cast<const GumboNode *>(kids.data[i]);
                if (k->type == GUMBO_NODE_TEXT || k->type == GUMBO_NODE_CDATA || k->type == GUMBO_NODE_COMMENT)
                    css += QString::fromUtf8(k->v.text.text);
            }
            static const QRegularExpression comments(QStringLiteral("/\\*.*?\\*/"),
                                                     QRegularExpression::DotMatchesEverythingOption);
            css.remove(comments);
            static const QRegularExpression rule(QStringLiteral("([^{}]*)\\{([^}]*)\\}"));
            // Simple selectors only ("p", ".c", "h2.c", "a:link"), each under its own key,
            // so that rules of one class on different elements stay apart.
            static const QRegularExpression simple(QStringLiteral("^([a-zA-Z][a-zA-Z0-9]*)?(?:\\.([-_a-zA-Z0-9]+))?(:link|:visited)?$"));
            auto it = rule.globalMatch(css);
            while (it.hasNext()) {
                const auto m = it.next();
                for (QString sel : m.captured(1).split(QLatin1Char(','))) {
                    sel = sel.trimmed();
                    if (sel.startsWith(QLatin1String("<!--")))
                        sel = sel.mid(4).trimmed();
                    const auto sm = simple.match(sel);
                    if (sel.isEmpty() || !sm.hasMatch())
                        continue;
                    const QString key = sm.captured(1).toLower() + QLatin1Char('.') + sm.captured(2) +
                                        (sm.captured(3).isEmpty() ? QString() : QStringLiteral(":link"));
                    m_rules[key] += m.captured(2) + QLatin1Char(';');
                }
            }
        }
        const GumboVector &kids = n->v.element.children;
        for (unsigned i = 0; i < kids.length; ++i)
            FindStyles(static_cast<GumboNode *>(kids.data[i]), depth + 1);
    }

    static void ApplyCss(const QString &css, Format &f)
    {
        static const QRegularExpression important(QStringLiteral("!\\s*important\\s*$"), QRegularExpression::CaseInsensitiveOption);
        for (const QString &decl : css.split(QLatin1Char(';'))) {
            const int colon = int(decl.indexOf(QLatin1Char(':')));
            if (colon < 0)
                continue;
            const QString name = decl.left(colon).trimmed().toLower();
            QString v = decl.mid(colon + 1).trimmed();
            v.remove(important);
            v = v.trimmed();
            const QString lv = v.toLower();
            if (name == QLatin1String("font-family")) {
                v = v.section(QLatin1Char(','), 0, 0).trimmed();
                v.remove(QLatin1Char('\'')).remove(QLatin1Char('"'));
                if (!v.isEmpty())
                    f.Text.FontName = v;
            } else if (name == QLatin1String("font-size")) {
                // Relative sizes (%, em, larger) are of the size around the element.
                static const QHash<QString, double> keywords = {
                    {QStringLiteral("xx-small"), 7}, {QStringLiteral("x-small"), 7.5}, {QStringLiteral("small"), 10},
                    {QStringLiteral("medium"), 12}, {QStringLiteral("large"), 13.5}, {QStringLiteral("x-large"), 18},
                    {QStringLiteral("xx-large"), 24}};
                static const QRegularExpression num(QStringLiteral("^([0-9]*\\.?[0-9]+)\\s*(pt|px|%|em|rem|ex|in|cm|mm|pc)?$"));
                const double parent = f.Text.Size;
                double size = -1;
                const auto m = num.match(lv);
                if (m.hasMatch()) {
                    const double n = m.captured(1).toDouble();
                    const QString unit = m.captured(2);
                    if (unit == QLatin1String("%")) size = parent * n / 100;
                    else if (unit == QLatin1String("em") || unit == QLatin1String("rem")) size = parent * n;
                    else if (unit == QLatin1String("ex")) size = parent * n / 2;
                    else if (unit == QLatin1String("px") || unit.isEmpty()) size = n * 3 / 4;
                    else if (unit == QLatin1String("in")) size = n * 72;
                    else if (unit == QLatin1String("cm")) size = n * 72 / 2.54;
                    else if (unit == QLatin1String("mm")) size = n * 72 / 25.4;
                    else if (unit == QLatin1String("pc")) size = n * 12;
                    else size = n;
                } else if (keywords.contains(lv)) {
                    size = keywords.value(lv);
                } else if (lv == QLatin1String("larger")) {
                    size = parent * 1.2;
                } else if (lv == QLatin1String("smaller")) {
                    size = parent / 1.2;
                }
                if (size > 0)
                    f.Text.Size = qBound(1, int(size + 0.5), 1638);
            } else if (name == QLatin1String("color")) {
                f.Text.Color = ParseColor(v, f.Text.Color);
            } else if (name == QLatin1String("background-color")) {
                f.Text.BackColor = ParseColor(v, f.Text.BackColor);
            } else if (name == QLatin1String("background")) {
                // The shorthand: its colour is the word that reads as one.
                for (const QString &part : v.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                    const int c = ParseColor(part, -2);
                    if (c != -2) {
                        f.Text.BackColor = c;
                        break;
                    }
                }
            } else if (name == QLatin1String("margin-left") || name == QLatin1String("text-indent")) {
                double px = 0;
                if (ParseLength(v, f.Text.Size, px))
                    (name == QLatin1String("text-indent") ? f.FirstIndent : f.LeftIndent) = int(px + (px < 0 ? -0.5 : 0.5));
            } else if (name == QLatin1String("font-weight")) {
                f.Text.Style = (lv == QLatin1String("bold") || lv.toInt() >= 600) ? (f.Text.Style | fsBold) : (f.Text.Style & ~fsBold);
            } else if (name == QLatin1String("font-style")) {
                f.Text.Style = lv == QLatin1String("italic") ? (f.Text.Style | fsItalic) : (f.Text.Style & ~fsItalic);
            } else if (name == QLatin1String("text-decoration")) {
                f.Text.Style &= ~(fsUnderline | fsStrikeOut);
                if (lv.contains(QLatin1String("underline"))) f.Text.Style |= fsUnderline;
                if (lv.contains(QLatin1String("line-through"))) f.Text.Style |= fsStrikeOut;
            } else if (name == QLatin1String("text-align")) {
                f.Align = lv == QLatin1String("center") ? rvaCenter : lv == QLatin1String("right") ? rvaRight
                        : lv == QLatin1String("justify") ? rvaJustify : rvaLeft;
            } else if (name == QLatin1String("vertical-align")) {
                f.Text.VShift = lv == QLatin1String("super") ? 50 : lv == QLatin1String("sub") ? -50 : 0;
            }
        }
    }

    void EndPara(RVDocument &doc)
    {
        (void)doc;
        m_pending = true;
    }

    void AddItem(RVDocument &doc, RVItem item, const Format &f)
    {
        item.ParaStart = m_pending || doc.IsEmpty();
        if (item.ParaStart) {
            RVParaStyle p;
            p.Alignment = f.Align;
            if (item.StyleNo != rvsListMarker) { // a list level holds its items' indents
                p.LeftIndent = qBound(0, f.LeftIndent, 2000);
                p.FirstIndent = qBound(-2000, f.FirstIndent, 2000);
            }
            m_paraNo = m_doc.Style().FindOrAddParaStyle(p);
        } else if (m_lineBreak) {
            item.LineBreak = true;
        }
        item.ParaNo = m_paraNo;
        m_pending = m_lineBreak = false;
        m_lastEndsBlank = false;
        m_markerOnly = item.StyleNo == rvsListMarker;
        m_markerText = false;
        if (!m_anchor.isEmpty()) {
            item.Checkpoint = RVCheckpoint{m_anchor, QString(), false};
            m_anchor.clear();
        }
        doc.Items().push_back(std::move(item));
    }

    void AddText(RVDocument &doc, QString text, const Format &f)
    {
        if (!f.Pre) {
            static const QRegularExpression blanks(QStringLiteral("[ \\t\\r\\n\\f]+"));
            text.replace(blanks, QStringLiteral(" "));
            if (m_pending || m_lineBreak || doc.IsEmpty() || m_lastEndsBlank)
                while (text.startsWith(QLatin1Char(' ')))
                    text.remove(0, 1);
        }
        if (text.isEmpty())
            return;
        if (f.Pre) {
            const QStringList lines = text.split(QLatin1Char('\n'));
            for (int i = 0; i < lines.size(); ++i) {
                if (i > 0)
                    m_lineBreak = true;
                if (!lines[i].isEmpty())
                    AddRun(doc, lines[i], f);
            }
            return;
        }
        AddRun(doc, text, f);
    }

    void AddRun(RVDocument &doc, const QString &text, const Format &f)
    {
        RVTextStyle t = f.Text;
        t.Jump = !f.Link.isEmpty();
        if (t.Jump)
            t.HoverColor = kColorRed;
        const int styleNo = m_doc.Style().FindOrAddTextStyle(t);
        if (!m_pending && !m_lineBreak && !doc.IsEmpty() && m_anchor.isEmpty()) {
            RVItem &last = doc.GetItem(doc.ItemCount() - 1);
            if (last.IsText() && last.StyleNo == styleNo && last.Tag == f.Link) {
                last.Text += text;
                m_lastEndsBlank = text.endsWith(QLatin1Char(' '));
                return;
            }
        }
        RVItem item = RVItem::MakeText(text, styleNo, 0, false);
        item.Tag = f.Link;
        AddItem(doc, std::move(item), f);
        m_lastEndsBlank = text.endsWith(QLatin1Char(' '));
    }

    void Block(RVDocument &doc)
    {
        if (m_markerOnly && !m_pending)
            return; // <li><p>: the paragraph inside the item is the item's own
        if (!m_pending && !doc.IsEmpty())
            m_pending = true;
        m_lineBreak = false;
    }

    RVPicture Picture(const QString &src, int w, int h)
    {
        RVPicture pic;
        if (src.startsWith(QLatin1String("data:"), Qt::CaseInsensitive)) {
            pic = DataPicture(src);
        } else if (m_opt.OnImageRequired) {
            pic = m_opt.OnImageRequired(src, w, h);
        } else if (!src.isEmpty() && !src.contains(QLatin1Char(':')) && !m_opt.BasePath.isEmpty()) {
            // Sources from the page never leave its folder.
            if (const auto path = SafeJoin(m_opt.BasePath, QString(src).replace(QLatin1Char('\\'), QLatin1Char('/')))) {
                QFile file(*path);
                if (file.size() < 64 * 1024 * 1024 && file.open(QIODevice::ReadOnly))
                    pic = RVPicture::FromData(file.readAll());
            }
        }
        if (w > 0 && h > 0) {
            const QSize own = pic.Image().size();
            if (own != QSize(w, h)) {
                pic.Width = qMin(w, 20000);
                pic.Height = qMin(h, 20000);
            }
        }
        return pic;
    }

    // A marker of the innermost list; text is the number the item shows, when it says it.
    void AddMarker(RVDocument &doc, const Format &f, const QString &text)
    {
        RVItem marker;
        marker.StyleNo = rvsListMarker;
        marker.Marker.ListNo = m_lists.back();
        marker.Marker.Level = qMin(int(m_lists.size()) - 1, 8);
        const RVListLevel &level = m_doc.Style().ListStyles[m_lists.back()].Levels[0];
        marker.Marker.StartFrom = level.StartFrom;
        static const QRegularExpression number(QStringLiteral("^\\d{1,6}"));
        const auto m = number.match(text);
        if (m.hasMatch() && level.ListType == rvlstDecimal) {
            marker.Marker.StartFrom = m.captured(0).toInt();
            marker.Marker.UseStartFrom = true;
        }
        AddItem(doc, std::move(marker), f);
        m_markerText = false;
    }

    static QString SubtreeText(GumboNode *root)
    {
        QString text;
        std::vector<GumboNode *> stack{root};
        while (!stack.empty()) {
            GumboNode *n = stack.back();
            stack.pop_back();
            if (n->type == GUMBO_NODE_TEXT || n->type == GUMBO_NODE_WHITESPACE || n->type == GUMBO_NODE_CDATA) {
                text += QString::fromUtf8(n->v.text.text);
            } else if (n->type == GUMBO_NODE_ELEMENT || n->type == GUMBO_NODE_TEMPLATE) {
                const GumboVector &kids = n->v.element.children;
                for (unsigned i = kids.length; i > 0; --i)
                    stack.push_back(static_cast<GumboNode *>(kids.data[i - 1]));
            }
        }
        return text;
    }

    // Below the depth the reader follows, only the text is kept, in the format around it.
    void FlatText(GumboNode *root, const Format &f, RVDocument &doc)
    {
        std::vector<GumboNode *> stack{root};
        while (!stack.empty()) {
            GumboNode *n = stack.back();
            stack.pop_back();
            if (n->type == GUMBO_NODE_TEXT || n->type == GUMBO_NODE_WHITESPACE || n->type == GUMBO_NODE_CDATA) {
                AddText(doc, QString::fromUtf8(n->v.text.text), f);
            } else if (n->type == GUMBO_NODE_ELEMENT || n->type == GUMBO_NODE_TEMPLATE) {
                const GumboTag tag = n->v.element.tag;
                if (tag == GUMBO_TAG_SCRIPT || tag == GUMBO_TAG_STYLE || tag == GUMBO_TAG_HEAD || tag == GUMBO_TAG_TITLE)
                    continue;
                const GumboVector &kids = n->v.element.children;
                for (unsigned i = kids.length; i > 0; --i)
                    stack.push_back(static_cast<GumboNode *>(kids.data[i - 1]));
            }
        }
    }

    void Walk(GumboNode *n, Format f, RVDocument &doc, int depth)
    {
        if (depth > RVHtmlReader::kMaxDepth) {
            FlatText(n, f, doc);
            return;
        }
        if (n->type == GUMBO_NODE_TEXT || n->type == GUMBO_NODE_WHITESPACE || n->type == GUMBO_NODE_CDATA) {
            AddText(doc, QString::fromUtf8(n->v.text.text), f);
            return;
        }
        if (n->type != GUMBO_NODE_ELEMENT && n->type != GUMBO_NODE_DOCUMENT && n->type != GUMBO_NODE_TEMPLATE)
            return;
        const GumboVector &kids = n->type == GUMBO_NODE_DOCUMENT ? n->v.document.children : n->v.element.children;
        if (n->type == GUMBO_NODE_DOCUMENT) {
            for (unsigned i = 0; i < kids.length; ++i)
                Walk(static_cast<GumboNode *>(kids.data[i]), f, doc, depth + 1);
            return;
        }
        const GumboElement &e = n->v.element;
        const GumboTag tag = e.tag;
        switch (tag) {
        case GUMBO_TAG_HEAD: case GUMBO_TAG_SCRIPT: case GUMBO_TAG_STYLE: case GUMBO_TAG_TITLE: return;
        case GUMBO_TAG_BODY: {
            const QString bg = Attr(e, "bgcolor");
            if (!bg.isEmpty())
                m_doc.Layout.Color = ParseColor(bg, m_opt.DefaultBGColor);
            break;
        }
        case GUMBO_TAG_B: case GUMBO_TAG_STRONG: f.Text.Style |= fsBold; break;
        case GUMBO_TAG_I: case GUMBO_TAG_EM: f.Text.Style |= fsItalic; break;
        case GUMBO_TAG_U: f.Text.Style |= fsUnderline; break;
        case GUMBO_TAG_S: case GUMBO_TAG_STRIKE: case GUMBO_TAG_DEL: f.Text.Style |= fsStrikeOut; break;
        case GUMBO_TAG_SUP: f.Text.VShift = 50; break;
        case GUMBO_TAG_SUB: f.Text.VShift = -50; break;
        case GUMBO_TAG_PRE: f.Pre = true; f.Text.FontName = QStringLiteral("Courier New"); break;
        case GUMBO_TAG_CODE: case GUMBO_TAG_TT: f.Text.FontName = QStringLiteral("Courier New"); break;
        case GUMBO_TAG_FONT: {
            const QString face = Attr(e, "face"), size = Attr(e, "size"), color = Attr(e, "color");
            if (!face.isEmpty()) f.Text.FontName = face.section(QLatin1Char(','), 0, 0).trimmed();
            if (!size.isEmpty()) {
                static const int sizes[] = {8, 10, 12, 14, 18, 24, 36};
                f.Text.Size = sizes[qBound(1, size.toInt(), 7) - 1];
            }
            if (!color.isEmpty()) f.Text.Color = ParseColor(color, f.Text.Color);
            break;
        }
        case GUMBO_TAG_H1: case GUMBO_TAG_H2: case GUMBO_TAG_H3: case GUMBO_TAG_H4: case GUMBO_TAG_H5: case GUMBO_TAG_H6: {
            static const int sizes[] = {24, 18, 14, 12, 10, 8};
            f.Text.Size = sizes[tag - GUMBO_TAG_H1];
            f.Text.Style |= fsBold;
            break;
        }
        case GUMBO_TAG_A: {
            const QString name = Attr(e, "name").isEmpty() ? Attr(e, "id") : Attr(e, "name");
            if (!name.isEmpty())
                m_anchor = name;
            const GumboAttribute *href = gumbo_get_attribute(&e.attributes, "href");
            if (href)
                f.Link = QString::fromUtf8(href->value);
            break;
        }
        default: break;
        }
        const QString align = Attr(e, "align").toLower();
        if (!align.isEmpty() && tag != GUMBO_TAG_IMG && tag != GUMBO_TAG_TABLE)
            f.Align = align == QLatin1String("center") ? rvaCenter : align == QLatin1String("right") ? rvaRight
                    : align == QLatin1String("justify") ? rvaJustify : rvaLeft;
        const QString css = ElementCss(e, f); // for the page-break checks
        if (tag == GUMBO_TAG_BODY || tag == GUMBO_TAG_HTML || tag == GUMBO_TAG_TD || tag == GUMBO_TAG_TH)
            f.LeftIndent = f.FirstIndent = 0; // their margins are the page's or the cell's
        const bool breakBefore = PageBreakRule(css, "before");
        if (breakBefore)
            AddPageBreak(doc, f);
        const bool breakAfter = PageBreakRule(css, "after");

        static const QRegularExpression inlineDisplay(QStringLiteral("(?:^|[;\\s])display\\s*:\\s*inline"),
                                                      QRegularExpression::CaseInsensitiveOption);
        const bool block = (tag == GUMBO_TAG_P || tag == GUMBO_TAG_DIV || tag == GUMBO_TAG_LI || tag == GUMBO_TAG_PRE ||
                            (tag >= GUMBO_TAG_H1 && tag <= GUMBO_TAG_H6) || tag == GUMBO_TAG_BLOCKQUOTE ||
                            tag == GUMBO_TAG_UL || tag == GUMBO_TAG_OL || tag == GUMBO_TAG_DT || tag == GUMBO_TAG_DD ||
                            tag == GUMBO_TAG_CENTER) &&
                           !(tag != GUMBO_TAG_LI && css.contains(inlineDisplay));
        // An item that draws no marker of its own and writes its number as floating text (the
        // XHTML of word processors): that text becomes the marker, with its number.
        static const QRegularExpression floatLeft(QStringLiteral("float\\s*:\\s*left"), QRegularExpression::CaseInsensitiveOption);
        if (m_markerText && tag != GUMBO_TAG_LI && css.contains(floatLeft)) {
            m_markerText = false;
            AddMarker(doc, f, SubtreeText(n).trimmed());
            return;
        }
        if (tag == GUMBO_TAG_CENTER)
            f.Align = rvaCenter;
        if (block)
            Block(doc);
        switch (tag) {
        case GUMBO_TAG_BR:
            if (breakBefore) // Word's page break: <br clear=all style="page-break-before:always">
                return;
            if (m_pending || doc.IsEmpty())
                AddItem(doc, RVItem::MakeText(QString(), m_doc.Style().FindOrAddTextStyle(f.Text), 0, false), f);
            m_lineBreak = true;
            m_brPending = true;
            return;
        case GUMBO_TAG_HR: {
            Block(doc);
            RVItem item;
            item.StyleNo = rvsBreak;
            item.Break.Width = qBound(1, Attr(e, "size").toInt(), 20);
            const QString c = Attr(e, "color");
            item.Break.Color = c.isEmpty() ? kColorNone : ParseColor(c, kColorNone);
            m_pending = true;
            AddItem(doc, std::move(item), f);
            m_pending = true;
            return;
        }
        case GUMBO_TAG_IMG: {
            RVItem item;
            item.StyleNo = f.Link.isEmpty() ? rvsPicture : rvsHotPicture;
            item.Tag = f.Link;
            item.Picture = Picture(Attr(e, "src"), Attr(e, "width").toInt(), Attr(e, "height").toInt());
            const QString alt = Attr(e, "alt");
            if (!alt.isEmpty())
                item.ExtraStr[rvespAlt] = alt;
            item.Text = Attr(e, "src");
            if (item.Text.startsWith(QLatin1String("data:"), Qt::CaseInsensitive))
                item.Text.clear(); // the picture holds it; the address is no name
            AddItem(doc, std::move(item), f);
            return;
        }
        case GUMBO_TAG_TABLE: ReadTable(n, f, doc, depth); return;
        case GUMBO_TAG_UL: case GUMBO_TAG_OL: {
            const bool ordered = tag == GUMBO_TAG_OL;
            RVListStyle ls;
            ls.StyleName = ordered ? QStringLiteral("Numbered") : QStringLiteral("Bullets");
            ls.Standard = false;
            RVListLevel lv;
            if (ordered) {
                const QString type = Attr(e, "type");
                lv.ListType = type == QLatin1String("a") ? rvlstLowerAlpha : type == QLatin1String("A") ? rvlstUpperAlpha
                            : type == QLatin1String("i") ? rvlstLowerRoman : type == QLatin1String("I") ? rvlstUpperRoman : rvlstDecimal;
                lv.FormatString = QStringLiteral("%s.");
                const int start = Attr(e, "start").toInt();
                if (start > 0) lv.StartFrom = start;
            }
            ls.Levels.push_back(lv);
            m_lists.push_back(m_doc.Style().FindOrAddListStyle(ls));
            for (unsigned i = 0; i < kids.length; ++i)
                Walk(static_cast<GumboNode *>(kids.data[i]), f, doc, depth + 1);
            m_lists.pop_back();
            Block(doc);
            return;
        }
        case GUMBO_TAG_LI: {
            static const QRegularExpression noMarker(QStringLiteral("list-style(?:-type)?\\s*:\\s*none"),
                                                     QRegularExpression::CaseInsensitiveOption);
            if (m_lists.empty())
                break;
            if (css.contains(noMarker))
                m_markerText = true;
            else
                AddMarker(doc, f, QString());
            break;
        }
        default: break;
        }
        m_brPending = false;
        for (unsigned i = 0; i < kids.length; ++i)
            Walk(static_cast<GumboNode *>(kids.data[i]), f, doc, depth + 1);
        if (block) {
            // A trailing <br> ends the paragraph without an extra line.
            if (m_brPending)
                m_lineBreak = false;
            Block(doc);
        }
        if (breakAfter)
            AddPageBreak(doc, f);
    }

    // The element's style sheet rules, least specific first, then its own style; applied to f.
    QString ElementCss(const GumboElement &e, Format &f)
    {
        QString css;
        auto apply = [&](const QString &key) {
            auto it = m_rules.find(key);
            if (it != m_rules.end()) {
                ApplyCss(it->second, f);
                css += it->second;
            }
        };
        if (m_rules.empty() && !gumbo_get_attribute(&e.attributes, "style"))
            return css;
        const QString tag = QString::fromUtf8(gumbo_normalized_tagname(e.tag));
        const QStringList classes = Attr(e, "class").split(QLatin1Char(' '), Qt::SkipEmptyParts);
        apply(tag + QLatin1Char('.'));
        if (e.tag == GUMBO_TAG_A && gumbo_get_attribute(&e.attributes, "href"))
            apply(tag + QStringLiteral(".:link"));
        for (const QString &cls : classes)
            apply(QStringLiteral(".") + cls);
        for (const QString &cls : classes)
            apply(tag + QLatin1Char('.') + cls);
        const QString ownStyle = Attr(e, "style");
        ApplyCss(ownStyle, f);
        css += ownStyle;
        return css;
    }

    // The visible sides (rvcb bits) of the border declarations in css, with the widest width
    // in pixels and the colour of a visible side (left as it was when none is given); -1
    // when css declares no border.
    static int CssBorderSides(const QString &css, int &width, int &color)
    {
        if (!css.contains(QLatin1String("border"), Qt::CaseInsensitive))
            return -1;
        static const QRegularExpression decl(
            QStringLiteral("^border(-top|-bottom|-left|-right)?(-style|-width|-color)?$"));
        static const QSet<QString> styles = {QStringLiteral("solid"), QStringLiteral("dotted"), QStringLiteral("dashed"),
                                             QStringLiteral("double"), QStringLiteral("groove"), QStringLiteral("ridge"),
                                             QStringLiteral("inset"), QStringLiteral("outset")};
        int sides = -1;
        for (const QString &d : css.split(QLatin1Char(';'))) {
            const int colon = int(d.indexOf(QLatin1Char(':')));
            if (colon < 0)
                continue;
            const auto m = decl.match(d.left(colon).trimmed().toLower());
            if (!m.hasMatch())
                continue;
            if (m.captured(2) == QLatin1String("-color")) {
                const int c = ParseColor(d.mid(colon + 1).section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty), kColorNone);
                if (c != kColorNone)
                    color = c;
                continue;
            }
            const QString side = m.captured(1);
            const int bits = side.isEmpty() ? int(rvcbAll) : side == QLatin1String("-top") ? int(rvcbTop)
                           : side == QLatin1String("-bottom") ? int(rvcbBottom) : side == QLatin1String("-left") ? int(rvcbLeft)
                                                                                                            : int(rvcbRight);
            const QStringList parts = d.mid(colon + 1).trimmed().toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
            int w = 0, c = kColorNone;
            bool styled = false;
            for (const QString &part : parts) {
                double px = 0;
                if (ParseLength(part, 10, px))
                    w = qMax(1, int(px + 0.5));
                else if (styles.contains(part))
                    styled = true;
                else if (part != QLatin1String("none") && part != QLatin1String("hidden"))
                    c = ParseColor(part, c);
            }
            if (styled && c != kColorNone)
                color = c;
            if (sides < 0)
                sides = 0;
            if (m.captured(2) == QLatin1String("-width")) {
                width = qMax(width, w);
                continue;
            }
            if (styled) {
                sides |= bits;
                width = qMax(width, w);
            } else {
                sides &= ~bits;
            }
        }
        return sides;
    }

    // "page-break-before: always" (or "break-before: page"), likewise after.
    static bool PageBreakRule(const QString &css, const char *where)
    {
        if (!css.contains(QLatin1String("break-"), Qt::CaseInsensitive))
            return false;
        static const QRegularExpression before(
            QStringLiteral("(?:^|[;\\s])(?:page-)?break-before\\s*:\\s*(always|page|left|right)"), QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression after(
            QStringLiteral("(?:^|[;\\s])(?:page-)?break-after\\s*:\\s*(always|page|left|right)"), QRegularExpression::CaseInsensitiveOption);
        return (qstrcmp(where, "before") == 0 ? before : after).match(css).hasMatch();
    }

    void AddPageBreak(RVDocument &doc, const Format &f)
    {
        Block(doc);
        m_pending = true;
        RVItem item;
        item.StyleNo = rvsPageBreak;
        AddItem(doc, std::move(item), f);
        m_pending = true;
        m_lineBreak = false;
    }

    void ReadTable(GumboNode *n, const Format &f, RVDocument &doc, int depth)
    {
        // Rows of the table (in thead, tbody, tfoot or directly below it).
        std::vector<GumboNode *> rows;
        const GumboVector &kids = n->v.element.children;
        for (unsigned i = 0; i < kids.length; ++i) {
            GumboNode *k = static_cast<GumboNode *>(kids.data[i]);
            if (k->type != GUMBO_NODE_ELEMENT)
                continue;
            if (k->v.element.tag == GUMBO_TAG_TR)
                rows.push_back(k);
            else if (k->v.element.tag == GUMBO_TAG_TBODY || k->v.element.tag == GUMBO_TAG_THEAD || k->v.element.tag == GUMBO_TAG_TFOOT)
                for (unsigned j = 0; j < k->v.element.children.length; ++j) {
                    GumboNode *r = static_cast<GumboNode *>(k->v.element.children.data[j]);
                    if (r->type == GUMBO_NODE_ELEMENT && r->v.element.tag == GUMBO_TAG_TR)
                        rows.push_back(r);
                }
        }
        if (rows.empty() || rows.size() > 10000)
            return;
        struct Cell { GumboNode *Node; int Row, Col, RowSpan, ColSpan; };
        std::vector<Cell> cells;
        std::map<std::pair<int, int>, bool> taken;
        int cols = 0;
        for (int r = 0; r < int(rows.size()); ++r) {
            int c = 0;
            const GumboVector &rk = rows[size_t(r)]->v.element.children;
            for (unsigned j = 0; j < rk.length; ++j) {
                GumboNode *td = static_cast<GumboNode *>(rk.data[j]);
                if (td->type != GUMBO_NODE_ELEMENT || (td->v.element.tag != GUMBO_TAG_TD && td->v.element.tag != GUMBO_TAG_TH))
                    continue;
                while (taken.count({r, c}))
                    ++c;
                if (c >= 64)
                    break;
                const int cs = qBound(1, Attr(td->v.element, "colspan").toInt(), 64 - c);
                const int rs = qBound(1, Attr(td->v.element, "rowspan").toInt(), int(rows.size()) - r);
                for (int rr = r; rr < r + rs; ++rr)
                    for (int cc = c; cc < c + cs; ++cc)
                        taken[{rr, cc}] = true;
                cells.push_back({td, r, c, rs, cs});
                c += cs;
                cols = qMax(cols, c);
            }
        }
        if (cols == 0)
            return;
        auto table = std::make_unique<RVTable>(int(rows.size()), cols, m_doc.StylePtr());
        table->BorderWidth = qMax(0, Attr(n->v.element, "border").toInt());
        const QString pad = Attr(n->v.element, "cellpadding");
        if (!pad.isEmpty()) table->CellPadding = qBound(0, pad.toInt(), 100);
        const QString width = Attr(n->v.element, "width");
        if (width.endsWith(QLatin1Char('%'))) table->BestWidth = -qBound(1, width.chopped(1).toInt(), 100);
        else if (width.toInt() > 0) table->BestWidth = width.toInt();
        const bool savePending = m_pending, saveBreak = m_lineBreak;
        const int saveParaNo = m_paraNo;
        bool cssBorders = false;
        int cssBorderWidth = 0;
        std::vector<RVTableCell *> undeclared; // cells whose CSS names no border
        const QString anchor = m_anchor;
        m_anchor.clear();
        for (const Cell &c : cells) {
            RVTableCell *cell = table->Cell(c.Row, c.Col);
            if (!cell)
                continue;
            m_pending = true;
            m_lineBreak = false;
            Format cf = f;
            cf.Align = rvaLeft;
            cf.LeftIndent = cf.FirstIndent = 0;
            Walk(c.Node, cf, cell->Doc, depth + 1);
            if (cell->Doc.IsEmpty()) {
                m_pending = true;
                AddItem(cell->Doc, RVItem::MakeText(QString(), m_doc.Style().FindOrAddTextStyle(f.Text), 0, false), cf);
            }
            const QString bg = Attr(c.Node->v.element, "bgcolor");
            if (!bg.isEmpty()) cell->Color = ParseColor(bg, kColorNone);
            Format probe = f;
            const QString cellCss = ElementCss(c.Node->v.element, probe);
            int width = 0, borderColor = kColorNone;
            const int sides = CssBorderSides(cellCss, width, borderColor);
            if (sides >= 0) {
                cssBorders = true;
                cell->VisibleBorders = sides;
                // Black is the table's own cell border colour.
                if (borderColor != kColorNone && borderColor != kColorBlack)
                    cell->BorderColor = borderColor;
                cssBorderWidth = qMax(cssBorderWidth, width);
            } else {
                undeclared.push_back(cell);
            }
            if (probe.Text.BackColor != f.Text.BackColor && probe.Text.BackColor != kColorNone)
                cell->Color = probe.Text.BackColor;
            const QString va = Attr(c.Node->v.element, "valign").toLower();
            cell->VAlign = va == QLatin1String("middle") ? 1 : va == QLatin1String("bottom") ? 2 : 0;
            const QString w = Attr(c.Node->v.element, "width");
            if (w.endsWith(QLatin1Char('%'))) cell->BestWidth = -qBound(1, w.chopped(1).toInt(), 100);
            else if (w.toInt() > 0) cell->BestWidth = w.toInt();
        }
        // Cell borders: as the cells' CSS gives them, else the table's border attribute.
        if (cssBorders) {
            table->CellBorderWidth = qBound(1, cssBorderWidth, 20);
            // Beside cells with borders of their own, a cell without any has none, unless
            // the table's border attribute draws it.
            if (table->BorderWidth == 0)
                for (RVTableCell *cell : undeclared)
                    cell->VisibleBorders = 0;
        } else if (table->BorderWidth == 0) {
            table->CellBorderWidth = 0;
        }
        for (const Cell &c : cells)
            if (c.RowSpan > 1 || c.ColSpan > 1) {
                try {
                    table->MergeCells(c.Row, c.Col, c.RowSpan, c.ColSpan);
                } catch (const Exception &) {
                }
            }
        m_pending = savePending;
        m_lineBreak = saveBreak;
        m_paraNo = saveParaNo;
        m_anchor = anchor;
        RVItem item;
        item.StyleNo = rvsTable;
        item.Table = std::move(table);
        m_pending = true;
        AddItem(doc, std::move(item), f);
        m_pending = true;
    }

    RVDocument &m_doc;
    const RVHtmlReadOptions &m_opt;
    std::map<QString, QString> m_rules; // by "tag.class" ("p.", ".c", "h2.c", "a.:link")
    std::vector<int> m_lists;
    bool m_pending = true, m_lineBreak = false, m_lastEndsBlank = false, m_brPending = false;
    bool m_markerOnly = false; // the open paragraph holds only a list marker so far
    bool m_markerText = false; // the open list item writes its marker as text, still to come
    int m_paraNo = 0;
    QString m_anchor;
};

} // namespace

namespace {

// The source of the body's background picture in the page's text; empty without one.
QString BodyBackgroundSource(const QString &text)
{
    static const QRegularExpression patterns[] = {
        QRegularExpression(QStringLiteral("<body\\b[^>]*\\sbackground\\s*=\\s*[\"']?([^\"'\\s>]+)"),
                           QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral("<body\\b[^>]*\\sstyle\\s*=\\s*[\"'][^\"']*background(?:-image)?\\s*:[^;\"']*url\\(\\s*[\"']?([^\"')]+)"),
                           QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral("(?:^|[}\\s,>])body\\s*\\{[^}]*background(?:-image)?\\s*:[^;}]*url\\(\\s*[\"']?([^\"')]+)"),
                           QRegularExpression::CaseInsensitiveOption),
    };
    for (const QRegularExpression &re : patterns) {
        const QRegularExpressionMatch m = re.match(text);
        if (m.hasMatch())
            return m.captured(1).trimmed();
    }
    return QString();
}

} // namespace

void RVHtmlReader::LoadHTML(RVDocument &doc, const QByteArray &html, const RVHtmlReadOptions &options)
{
    if (html.size() > kMaxSize)
        throw Exception(QStringLiteral("The HTML text is too large to read (%1 bytes).").arg(html.size()));
    GumboOptions go = kGumboDefaultOptions;
    go.max_errors = 1000;
    const QByteArray capped = CapNesting(HtmlToUtf8(html), kMaxNesting);
    if (options.OnBackgroundPicture) {
        const QString src = BodyBackgroundSource(QString::fromUtf8(capped));
        if (!src.isEmpty())
            options.OnBackgroundPicture(src, options.OnImageRequired ? options.OnImageRequired(src, 0, 0) : RVPicture());
    }
    GumboOutput *out = gumbo_parse_with_options(&go, capped.constData(), size_t(capped.size()));
    if (!out)
        throw Exception(QStringLiteral("The HTML text could not be parsed."));
    RVDocument work(doc.StylePtr());
    work.Layout = doc.Layout;
    try {
        HtmlReader r(work, options);
        r.Run(out->document);
    } catch (...) {
        gumbo_destroy_output(&go, out);
        throw;
    }
    gumbo_destroy_output(&go, out);
    doc = std::move(work);
}

} // namespace qv
