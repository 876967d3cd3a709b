#include "platform/richtext/RVXml.h"
#include "platform/richtext/RVBinary.h"
#include "platform/richtext/RVTable.h"
#include "platform/system/Exception.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <cstring>
#include <deque>
#include <optional>
#include <type_traits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qv {

namespace {

// ---- characters XML 1.0 cannot carry ----

bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
bool IsPlainXmlChar(char16_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD);
}

// Length of the valid XML character at i (1 or 2 code units), 0 when it cannot be carried.
int XmlCharAt(const QString &s, qsizetype i)
{
    const char16_t c = s[i].unicode();
    if (IsHigh(c))
        return i + 1 < s.size() && IsLow(s[i + 1].unicode()) ? 2 : 0;
    return IsPlainXmlChar(c) ? 1 : 0;
}

bool AllXmlChars(const QString &s)
{
    for (qsizetype i = 0; i < s.size();) {
        const int n = XmlCharAt(s, i);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

QString Hex4(char16_t c) { return QStringLiteral("%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper(); }

// The "-u" form of an attribute: backslash doubled, every code unit XML cannot carry as \uXXXX.
QString EscapeAttr(const QString &s)
{
    QString out;
    out.reserve(s.size() + 8);
    for (qsizetype i = 0; i < s.size();) {
        const int n = XmlCharAt(s, i);
        if (n == 0) {
            out += QStringLiteral("\\u") + Hex4(s[i].unicode());
            ++i;
            continue;
        }
        if (s[i] == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += s.mid(i, n);
        i += n;
    }
    return out;
}

std::optional<QString> UnescapeAttr(QStringView s)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] != QLatin1Char('\\')) {
            out += s[i];
            continue;
        }
        if (i + 1 < s.size() && s[i + 1] == QLatin1Char('\\')) {
            out += QLatin1Char('\\');
            ++i;
            continue;
        }
        if (i + 5 >= s.size() || s[i + 1] != QLatin1Char('u'))
            return std::nullopt;
        bool ok = false;
        const uint c = s.mid(i + 2, 4).toUInt(&ok, 16);
        if (!ok)
            return std::nullopt;
        out += QChar(char16_t(c));
        i += 5;
    }
    return out;
}

// ---- element names ----

const QString eLayout = QStringLiteral("layout"), eStyles = QStringLiteral("styles"),
              eTextStyle = QStringLiteral("textstyle"), eParaStyle = QStringLiteral("parastyle"),
              eListStyle = QStringLiteral("liststyle"), eLevel = QStringLiteral("level"), eItems = QStringLiteral("items"),
              eText = QStringLiteral("text"), eHr = QStringLiteral("hr"), ePicture = QStringLiteral("picture"),
              eHotPicture = QStringLiteral("hotpicture"), eControl = QStringLiteral("control"), eTab = QStringLiteral("tab"),
              eListMarker = QStringLiteral("listmarker"), ePageBreak = QStringLiteral("pagebreak"),
              eTable = QStringLiteral("table"), eCheckpoint = QStringLiteral("checkpoint"), eEi = QStringLiteral("ei"),
              eEs = QStringLiteral("es"), eTei = QStringLiteral("tei"), eTes = QStringLiteral("tes"),
              eData = QStringLiteral("data"), eBody = QStringLiteral("body"), eProp = QStringLiteral("prop"),
              eLi = QStringLiteral("li"), eRow = QStringLiteral("row"), eCell = QStringLiteral("cell"),
              eMerged = QStringLiteral("merged"), eU = QStringLiteral("u");

QString KindElement(int styleNo)
{
    switch (styleNo) {
    case rvsBreak: return eHr;
    case rvsPicture: return ePicture;
    case rvsHotPicture: return eHotPicture;
    case rvsControl: return eControl;
    case rvsTab: return eTab;
    case rvsListMarker: return eListMarker;
    case rvsPageBreak: return ePageBreak;
    case rvsTable: return eTable;
    default: return eText;
    }
}

std::optional<int> ElementKind(QStringView name)
{
    if (name == eText) return 0;
    if (name == eHr) return int(rvsBreak);
    if (name == ePicture) return int(rvsPicture);
    if (name == eHotPicture) return int(rvsHotPicture);
    if (name == eControl) return int(rvsControl);
    if (name == eTab) return int(rvsTab);
    if (name == eListMarker) return int(rvsListMarker);
    if (name == ePageBreak) return int(rvsPageBreak);
    if (name == eTable) return int(rvsTable);
    return std::nullopt;
}

// ---- control bodies: the typed property list every registered class stores ----

enum XmlPropType : quint8 { ptBool = 1, ptInt = 2, ptDouble = 3, ptWide = 4, ptBytes = 5, ptStrings = 6 };

struct TypedProp {
    QString Name;
    quint8 Type = 0;
    QVariant Value;
};

QByteArray EncodeProps(const std::vector<TypedProp> &props)
{
    BinaryWriter w;
    w.U32(quint32(props.size()));
    for (const TypedProp &p : props) {
        w.Str(p.Name);
        w.U8(p.Type);
        switch (p.Type) {
        case ptBool: w.U8(p.Value.toBool() ? 1 : 0); break;
        case ptInt: w.I64(p.Value.toLongLong()); break;
        case ptDouble: w.F64(p.Value.toDouble()); break;
        case ptWide: w.Str(p.Value.toString()); break;
        case ptBytes: w.Bytes(p.Value.toByteArray()); break;
        case ptStrings: {
            const QStringList l = p.Value.toStringList();
            w.U32(quint32(l.size()));
            for (const QString &s : l)
                w.Str(s);
            break;
        }
        default: break;
        }
    }
    return w.Data();
}

// The body as typed properties, when it is in that form and writing them gives it back.
std::optional<std::vector<TypedProp>> DecodeProps(const QByteArray &body)
{
    try {
        BinaryReader r(body, QStringLiteral("control body"));
        const quint32 n = r.Count(100000, 6);
        std::vector<TypedProp> props;
        props.reserve(n);
        for (quint32 i = 0; i < n; ++i) {
            TypedProp p;
            p.Name = r.Str();
            p.Type = r.U8();
            switch (p.Type) {
            case ptBool: {
                const quint8 b = r.U8();
                if (b > 1)
                    return std::nullopt;
                p.Value = b != 0;
                break;
            }
            case ptInt: p.Value = qlonglong(r.I64()); break;
            case ptDouble: p.Value = r.F64(); break;
            case ptWide: p.Value = r.Str(); break;
            case ptBytes: p.Value = r.Bytes(); break;
            case ptStrings: {
                const quint32 k = r.Count(1000000, 4);
                QStringList l;
                for (quint32 j = 0; j < k; ++j)
                    l << r.Str();
                p.Value = l;
                break;
            }
            default: return std::nullopt;
            }
            props.push_back(std::move(p));
        }
        r.ExpectEnd();
        if (EncodeProps(props) != body)
            return std::nullopt; // not canonical (bad UTF-8 in a name, say): kept as bytes
        return props;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

QString TypeName(quint8 t)
{
    switch (t) {
    case ptBool: return QStringLiteral("bool");
    case ptInt: return QStringLiteral("int");
    case ptDouble: return QStringLiteral("double");
    case ptWide: return QStringLiteral("wide");
    case ptBytes: return QStringLiteral("bytes");
    default: return QStringLiteral("strings");
    }
}

quint8 TypeOf(QStringView s)
{
    if (s == u"bool") return ptBool;
    if (s == u"int") return ptInt;
    if (s == u"double") return ptDouble;
    if (s == u"wide") return ptWide;
    if (s == u"bytes") return ptBytes;
    if (s == u"strings") return ptStrings;
    return 0;
}

// ---- writing ----

// Numbers in attributes: the text writer formats them in place.
void NumberAttribute(QXmlStreamWriter &w, const QString &name, qint64 value) { w.writeAttribute(name, QString::number(value)); }
void NumberAttribute(RVXmlTextWriter &w, const QString &name, qint64 value) { w.writeAttribute(name, value); }
// Base64 content: the text writer takes it as it is, nothing in it needs escaping.
void Base64(QXmlStreamWriter &w, const QByteArray &bytes) { w.writeCharacters(QString::fromLatin1(bytes.toBase64())); }
void Base64(RVXmlTextWriter &w, const QByteArray &bytes) { w.writeBase64(bytes); }

// The document writer over either XML writer (W: QXmlStreamWriter or RVXmlTextWriter).
template <typename W>
class Out {
public:
    Out(W &w, const RVXmlWriteOptions &opt) : w(w), opt(opt) {}

    void Indent(int level)
    {
        if constexpr (std::is_same_v<W, RVXmlTextWriter>) {
            w.writeNewLine(level * 2);
            return;
        }
        auto it = m_indents.constFind(level);
        if (it == m_indents.constEnd())
            it = m_indents.insert(level, IndentText(level));
        w.writeCharacters(*it);
    }
    void Start(const QString &name, int level)
    {
        Indent(level);
        w.writeStartElement(name);
    }
    void End(int level)
    {
        Indent(level);
        w.writeEndElement();
    }
    void Attr(const QString &name, const QString &value)
    {
        if constexpr (std::is_same_v<W, RVXmlTextWriter>) {
            // Checked while it is written: one pass over the value.
            if (w.writeCarriedAttribute(name, value))
                return;
        } else if (AllXmlChars(value)) {
            w.writeAttribute(name, value);
            return;
        }
        w.writeAttribute(name + QStringLiteral("-u"), EscapeAttr(value));
    }
    void Attr(const QString &name, qint64 value) { NumberAttribute(w, name, value); }
    void Flag(const QString &name, bool value) { w.writeAttribute(name, value ? QStringLiteral("1") : QStringLiteral("0")); }
    // Values equal to those of a default-constructed style, table or cell are left out: the
    // reader starts from the same defaults.
    void Attr(const QString &name, qint64 value, qint64 def)
    {
        if (value != def)
            Attr(name, value);
    }
    void Flag(const QString &name, bool value, bool def)
    {
        if (value != def)
            Flag(name, value);
    }
    void Attr(const QString &name, const QString &value, const QString &def)
    {
        if (value != def)
            Attr(name, value);
    }

    // Element content exactly: CR as a character reference (a parser would make it LF),
    // characters XML cannot carry as <u>.
    void Text(const QString &s)
    {
        if constexpr (std::is_same_v<W, RVXmlTextWriter>) {
            w.writeDocumentText(s);
            return;
        }
        const QChar *d = s.constData();
        qsizetype run = 0;
        for (qsizetype i = 0; i < s.size();) {
            const char16_t c = d[i].unicode();
            if ((c >= 0x20 && c < 0xD800) || c == u'\n' || c == u'\t') {
                ++i;
                continue;
            }
            const int n = XmlCharAt(s, i);
            if (n != 0 && s[i] != QLatin1Char('\r')) {
                i += n;
                continue;
            }
            if (i > run)
                w.writeCharacters(s.mid(run, i - run));
            if (n != 0) {
                w.writeEntityReference(QStringLiteral("#13"));
            } else {
                w.writeEmptyElement(eU);
                w.writeAttribute(QStringLiteral("c"), Hex4(s[i].unicode()));
            }
            ++i;
            run = i;
        }
        if (run < s.size())
            w.writeCharacters(run == 0 ? s : s.mid(run));
    }
    void TextElement(const QString &name, const QString &s)
    {
        w.writeStartElement(name);
        Text(s);
        w.writeEndElement();
    }

    void Document(const RVDocument &doc, int level)
    {
        Start(RVXml::kDocumentElement, level);
        Attr(QStringLiteral("version"), RVXml::kVersion);
        if (opt.SaveLayout) {
            const RVLayout &l = doc.Layout, dl;
            Start(eLayout, level + 1);
            Attr(QStringLiteral("left"), l.LeftMargin, dl.LeftMargin); Attr(QStringLiteral("top"), l.TopMargin, dl.TopMargin);
            Attr(QStringLiteral("right"), l.RightMargin, dl.RightMargin); Attr(QStringLiteral("bottom"), l.BottomMargin, dl.BottomMargin);
            Attr(QStringLiteral("color"), l.Color, dl.Color); Attr(QStringLiteral("bidimode"), l.BiDiMode, dl.BiDiMode);
            Attr(QStringLiteral("mintextwidth"), l.MinTextWidth, dl.MinTextWidth); Attr(QStringLiteral("maxtextwidth"), l.MaxTextWidth, dl.MaxTextWidth);
            w.writeEndElement();
        }
        if (opt.SaveStyles)
            Styles(doc.Style(), level + 1);
        Items(doc, level + 1);
        End(level);
    }

    void Styles(const RVStyle &st, int level)
    {
        Start(eStyles, level);
        const RVStyle ds;
        Attr(QStringLiteral("color"), st.Color, ds.Color); Attr(QStringLiteral("hovercolor"), st.HoverColor, ds.HoverColor);
        Attr(QStringLiteral("checkpointcolor"), st.CheckpointColor, ds.CheckpointColor); Attr(QStringLiteral("selcolor"), st.SelColor, ds.SelColor);
        for (const RVTextStyle &s : st.TextStyles) {
            const RVTextStyle d;
            Start(eTextStyle, level + 1);
            Attr(QStringLiteral("name"), s.StyleName, d.StyleName); Flag(QStringLiteral("standard"), s.Standard, d.Standard);
            Attr(QStringLiteral("nextstyle"), s.NextStyleNo, d.NextStyleNo); Attr(QStringLiteral("font"), s.FontName, d.FontName);
            Attr(QStringLiteral("size"), s.Size, d.Size); Attr(QStringLiteral("color"), s.Color, d.Color);
            Attr(QStringLiteral("backcolor"), s.BackColor, d.BackColor); Attr(QStringLiteral("style"), s.Style, d.Style);
            Attr(QStringLiteral("styleex"), s.StyleEx, d.StyleEx); Attr(QStringLiteral("vshift"), s.VShift, d.VShift);
            Attr(QStringLiteral("charscale"), s.CharScale, d.CharScale); Attr(QStringLiteral("charspacing"), s.CharSpacing, d.CharSpacing);
            Attr(QStringLiteral("charset"), s.Charset, d.Charset); Flag(QStringLiteral("unicode"), s.Unicode, d.Unicode);
            Flag(QStringLiteral("jump"), s.Jump, d.Jump); Attr(QStringLiteral("hovercolor"), s.HoverColor, d.HoverColor);
            Attr(QStringLiteral("hoverbackcolor"), s.HoverBackColor, d.HoverBackColor); Attr(QStringLiteral("jumpcursor"), s.JumpCursor, d.JumpCursor);
            Attr(QStringLiteral("protection"), s.Protection, d.Protection); Attr(QStringLiteral("options"), s.Options, d.Options);
            Attr(QStringLiteral("bidimode"), s.BiDiMode, d.BiDiMode);
            w.writeEndElement();
        }
        for (const RVParaStyle &s : st.ParaStyles) {
            const RVParaStyle d;
            Start(eParaStyle, level + 1);
            Attr(QStringLiteral("name"), s.StyleName, d.StyleName); Flag(QStringLiteral("standard"), s.Standard, d.Standard);
            Attr(QStringLiteral("nextpara"), s.NextParaNo, d.NextParaNo); Attr(QStringLiteral("alignment"), s.Alignment, d.Alignment);
            Attr(QStringLiteral("firstindent"), s.FirstIndent, d.FirstIndent); Attr(QStringLiteral("leftindent"), s.LeftIndent, d.LeftIndent);
            Attr(QStringLiteral("rightindent"), s.RightIndent, d.RightIndent); Attr(QStringLiteral("spacebefore"), s.SpaceBefore, d.SpaceBefore);
            Attr(QStringLiteral("spaceafter"), s.SpaceAfter, d.SpaceAfter); Attr(QStringLiteral("linespacing"), s.LineSpacing, d.LineSpacing);
            Attr(QStringLiteral("linespacingtype"), s.LineSpacingType, d.LineSpacingType); Attr(QStringLiteral("bidimode"), s.BiDiMode, d.BiDiMode);
            Attr(QStringLiteral("options"), s.Options, d.Options); Attr(QStringLiteral("bordercolor"), s.BorderColor, d.BorderColor);
            Attr(QStringLiteral("borderwidth"), s.BorderWidth, d.BorderWidth); Attr(QStringLiteral("borderinternalwidth"), s.BorderInternalWidth, d.BorderInternalWidth);
            Attr(QStringLiteral("borderstyle"), s.BorderStyle, d.BorderStyle);
            Flag(QStringLiteral("bordervisibleleft"), s.BorderVisibleLeft, d.BorderVisibleLeft); Flag(QStringLiteral("bordervisibletop"), s.BorderVisibleTop, d.BorderVisibleTop);
            Flag(QStringLiteral("bordervisibleright"), s.BorderVisibleRight, d.BorderVisibleRight); Flag(QStringLiteral("bordervisiblebottom"), s.BorderVisibleBottom, d.BorderVisibleBottom);
            Attr(QStringLiteral("borderleft"), s.BorderLeft, d.BorderLeft); Attr(QStringLiteral("bordertop"), s.BorderTop, d.BorderTop);
            Attr(QStringLiteral("borderright"), s.BorderRight, d.BorderRight); Attr(QStringLiteral("borderbottom"), s.BorderBottom, d.BorderBottom);
            Attr(QStringLiteral("backgroundcolor"), s.BackgroundColor, d.BackgroundColor);
            Attr(QStringLiteral("padleft"), s.PadLeft, d.PadLeft); Attr(QStringLiteral("padtop"), s.PadTop, d.PadTop);
            Attr(QStringLiteral("padright"), s.PadRight, d.PadRight); Attr(QStringLiteral("padbottom"), s.PadBottom, d.PadBottom);
            w.writeEndElement();
        }
        for (const RVListStyle &s : st.ListStyles) {
            const RVListStyle d;
            Start(eListStyle, level + 1);
            Attr(QStringLiteral("name"), s.StyleName, d.StyleName); Flag(QStringLiteral("standard"), s.Standard, d.Standard);
            for (const RVListLevel &l : s.Levels) {
                const RVListLevel dl;
                Start(eLevel, level + 2);
                Attr(QStringLiteral("type"), l.ListType, dl.ListType); Attr(QStringLiteral("format"), l.FormatString, dl.FormatString);
                Attr(QStringLiteral("font"), l.FontName, dl.FontName); Attr(QStringLiteral("fontsize"), l.FontSize, dl.FontSize);
                Attr(QStringLiteral("fontcolor"), l.FontColor, dl.FontColor); Attr(QStringLiteral("leftindent"), l.LeftIndent, dl.LeftIndent);
                Attr(QStringLiteral("markerindent"), l.MarkerIndent, dl.MarkerIndent); Attr(QStringLiteral("firstindent"), l.FirstIndent, dl.FirstIndent);
                Attr(QStringLiteral("startfrom"), l.StartFrom, dl.StartFrom);
                w.writeEndElement();
            }
            if (!s.Levels.empty())
                End(level + 1);
            else
                w.writeEndElement();
        }
        End(level);
    }

    void Extras(const QMap<int, int> &ints, const QMap<int, QString> &strs, const QString &ei, const QString &es,
                int level)
    {
        for (auto it = ints.begin(); it != ints.end(); ++it) {
            Start(ei, level);
            Attr(QStringLiteral("k"), it.key());
            Attr(QStringLiteral("v"), it.value());
            w.writeEndElement();
        }
        for (auto it = strs.begin(); it != strs.end(); ++it) {
            Start(es, level);
            Attr(QStringLiteral("k"), it.key());
            Text(it.value());
            w.writeEndElement();
        }
    }

    void Items(const RVDocument &doc, int level)
    {
        Start(eItems, level);
        for (int i = 0; i < doc.ItemCount(); ++i)
            Item(doc.GetItem(i), i, level + 1);
        if (doc.ItemCount() > 0)
            End(level);
        else
            w.writeEndElement();
    }

    void CommonAttrs(const RVItem &item)
    {
        Attr(QStringLiteral("para"), item.ParaNo, 0);
        if (item.ParaStart)
            w.writeAttribute(QStringLiteral("break"), QStringLiteral("para"));
        else if (item.LineBreak)
            w.writeAttribute(QStringLiteral("break"), QStringLiteral("line"));
        if (!item.Tag.isEmpty())
            Attr(QStringLiteral("tag"), item.Tag);
        if (item.VAlign != rvvaBaseline)
            Attr(QStringLiteral("valign"), item.VAlign);
    }

    // Checkpoint and extra properties; inline (no indentation) inside a text item.
    void CommonChildren(const RVItem &item, int level, bool inline_)
    {
        if (item.Checkpoint) {
            if (!inline_)
                Indent(level);
            w.writeStartElement(eCheckpoint);
            Attr(QStringLiteral("name"), item.Checkpoint->Name);
            Attr(QStringLiteral("tag"), item.Checkpoint->Tag);
            Flag(QStringLiteral("raiseevent"), item.Checkpoint->RaiseEvent);
            w.writeEndElement();
        }
        if (inline_) {
            for (auto it = item.ExtraInt.begin(); it != item.ExtraInt.end(); ++it) {
                w.writeStartElement(eEi);
                Attr(QStringLiteral("k"), it.key());
                Attr(QStringLiteral("v"), it.value());
                w.writeEndElement();
            }
            for (auto it = item.ExtraStr.begin(); it != item.ExtraStr.end(); ++it) {
                w.writeStartElement(eEs);
                Attr(QStringLiteral("k"), it.key());
                Text(it.value());
                w.writeEndElement();
            }
        } else {
            Extras(item.ExtraInt, item.ExtraStr, eEi, eEs, level);
        }
    }

    void Item(const RVItem &item, int itemNo, int level)
    {
        if (item.IsText()) {
            Start(eText, level);
            Attr(QStringLiteral("style"), item.StyleNo, 0);
            CommonAttrs(item);
            CommonChildren(item, level + 1, true);
            Text(item.Text);
            w.writeEndElement();
            return;
        }
        Start(KindElement(item.StyleNo), level);
        CommonAttrs(item);
        if (!item.Text.isEmpty())
            Attr(QStringLiteral("name"), item.Text);
        bool children = item.Checkpoint || !item.ExtraInt.isEmpty() || !item.ExtraStr.isEmpty();
        switch (item.StyleNo) {
        case rvsPicture: case rvsHotPicture: {
            const QByteArray &f = item.Picture.Format;
            bool printable = true;
            for (char c : f)
                printable = printable && c >= 0x20 && c < 0x7F;
            if (printable)
                w.writeAttribute(QStringLiteral("format"), QString::fromLatin1(f));
            else
                w.writeAttribute(QStringLiteral("format64"), QString::fromLatin1(f.toBase64()));
            Attr(QStringLiteral("width"), item.Picture.Width, 0);
            Attr(QStringLiteral("height"), item.Picture.Height, 0);
            CommonChildren(item, level + 1, false);
            Start(eData, level + 1);
            Base64(w, item.Picture.Data);
            w.writeEndElement();
            children = true;
            break;
        }
        case rvsBreak:
            Attr(QStringLiteral("width"), item.Break.Width, RVBreakInfo().Width);
            Attr(QStringLiteral("color"), item.Break.Color, RVBreakInfo().Color);
            Attr(QStringLiteral("linestyle"), item.Break.Style, RVBreakInfo().Style);
            CommonChildren(item, level + 1, false);
            break;
        case rvsListMarker:
            Attr(QStringLiteral("list"), item.Marker.ListNo, RVListMarkerInfo().ListNo);
            Attr(QStringLiteral("level"), item.Marker.Level, RVListMarkerInfo().Level);
            Attr(QStringLiteral("startfrom"), item.Marker.StartFrom, RVListMarkerInfo().StartFrom);
            Flag(QStringLiteral("usestartfrom"), item.Marker.UseStartFrom, RVListMarkerInfo().UseStartFrom);
            CommonChildren(item, level + 1, false);
            break;
        case rvsControl:
            Control(item, itemNo, level);
            children = true;
            break;
        case rvsTable:
            if (!item.Table)
                throw Exception(QStringLiteral("Table item %1 has no table.").arg(itemNo));
            Table(item, *item.Table, level);
            children = true;
            break;
        default:
            CommonChildren(item, level + 1, false);
            break;
        }
        if (children)
            End(level);
        else
            w.writeEndElement();
    }

    void Control(const RVItem &item, int itemNo, int level)
    {
        if (!item.Control)
            throw Exception(QStringLiteral("Control item %1 has no control.").arg(itemNo));
        // As the stream does: the handler changes the copy that is written.
        std::unique_ptr<RVControl> written;
        const RVControl *out = item.Control.get();
        if (opt.OnControlAction) {
            written = item.Control->Clone();
            opt.OnControlAction(rvcaBeforeRVFSave, itemNo, written.get());
            out = written.get();
        }
        Attr(QStringLiteral("class"), out->ClassName());
        CommonChildren(item, level + 1, false);
        const QByteArray body = out->SaveBody();
        std::optional<std::vector<TypedProp>> props;
        if (!out->IsOpaque())
            props = DecodeProps(body);
        if (!props) {
            Start(eBody, level + 1);
            Base64(w, body);
            w.writeEndElement();
        } else {
            for (const TypedProp &p : *props) {
                Start(eProp, level + 1);
                Attr(QStringLiteral("name"), p.Name);
                w.writeAttribute(QStringLiteral("type"), TypeName(p.Type));
                switch (p.Type) {
                case ptBool: w.writeCharacters(p.Value.toBool() ? QStringLiteral("1") : QStringLiteral("0")); break;
                case ptInt: w.writeCharacters(QString::number(p.Value.toLongLong())); break;
                case ptDouble: {
                    const double d = p.Value.toDouble();
                    const QString text = QString::number(d, 'g', 17);
                    const double back = text.toDouble();
                    if (std::memcmp(&back, &d, sizeof d) != 0) {
                        quint64 bits;
                        std::memcpy(&bits, &d, sizeof d);
                        w.writeAttribute(QStringLiteral("bits"), QString::number(bits, 16));
                    }
                    w.writeCharacters(text);
                    break;
                }
                case ptWide: Text(p.Value.toString()); break;
                case ptBytes: Base64(w, p.Value.toByteArray()); break;
                case ptStrings: {
                    const QStringList l = p.Value.toStringList();
                    for (const QString &s : l) {
                        Indent(level + 2);
                        TextElement(eLi, s);
                    }
                    if (!l.isEmpty())
                        Indent(level + 1);
                    break;
                }
                default: break;
                }
                w.writeEndElement();
            }
        }
        if (opt.OnControlAction)
            opt.OnControlAction(rvcaAfterRVFSave, itemNo, written.get());
    }

    void Table(const RVItem &item, const RVTable &t, int level)
    {
        const RVTable dt(0, 0);
        Attr(QStringLiteral("rows"), t.RowCount()); Attr(QStringLiteral("cols"), t.ColCount());
        Attr(QStringLiteral("bestwidth"), t.BestWidth, dt.BestWidth); Attr(QStringLiteral("color"), t.Color, dt.Color);
        Attr(QStringLiteral("borderwidth"), t.BorderWidth, dt.BorderWidth); Attr(QStringLiteral("bordercolor"), t.BorderColor, dt.BorderColor);
        Attr(QStringLiteral("borderlightcolor"), t.BorderLightColor, dt.BorderLightColor); Attr(QStringLiteral("borderstyle"), t.BorderStyle, dt.BorderStyle);
        Attr(QStringLiteral("cellborderwidth"), t.CellBorderWidth, dt.CellBorderWidth); Attr(QStringLiteral("cellbordercolor"), t.CellBorderColor, dt.CellBorderColor);
        Attr(QStringLiteral("cellborderlightcolor"), t.CellBorderLightColor, dt.CellBorderLightColor);
        Attr(QStringLiteral("cellborderstyle"), t.CellBorderStyle, dt.CellBorderStyle); Attr(QStringLiteral("cellpadding"), t.CellPadding, dt.CellPadding);
        Attr(QStringLiteral("cellspacing"), t.CellSpacing, dt.CellSpacing); Attr(QStringLiteral("borderspacing"), t.BorderSpacing, dt.BorderSpacing);
        CommonChildren(item, level + 1, false);
        Extras(t.ExtraInt, t.ExtraStr, eTei, eTes, level + 1);
        for (int r = 0; r < t.RowCount(); ++r) {
            Start(eRow, level + 1);
            for (int c = 0; c < t.ColCount(); ++c) {
                const RVTableCell *cell = t.Cell(r, c);
                if (!cell) {
                    Start(eMerged, level + 2);
                    w.writeEndElement();
                    continue;
                }
                Start(eCell, level + 2);
                const RVTableCell dc;
                Attr(QStringLiteral("color"), cell->Color, dc.Color); Attr(QStringLiteral("bordercolor"), cell->BorderColor, dc.BorderColor);
                Attr(QStringLiteral("borderlightcolor"), cell->BorderLightColor, dc.BorderLightColor);
                Attr(QStringLiteral("visibleborders"), cell->VisibleBorders, dc.VisibleBorders);
                Attr(QStringLiteral("bestwidth"), cell->BestWidth, dc.BestWidth); Attr(QStringLiteral("bestheight"), cell->BestHeight, dc.BestHeight);
                Attr(QStringLiteral("valign"), cell->VAlign, dc.VAlign); Attr(QStringLiteral("padding"), cell->Padding, dc.Padding);
                Attr(QStringLiteral("rowspan"), cell->RowSpan, dc.RowSpan); Attr(QStringLiteral("colspan"), cell->ColSpan, dc.ColSpan);
                Extras(cell->ExtraInt, cell->ExtraStr, eEi, eEs, level + 3);
                Items(cell->Doc, level + 3);
                End(level + 2);
            }
            if (t.ColCount() > 0)
                End(level + 1);
            else
                w.writeEndElement();
        }
    }

private:
    static QString IndentText(int level) { return QLatin1Char('\n') + QString(level * 2, QLatin1Char(' ')); }
    W &w;
    const RVXmlWriteOptions &opt;
    QHash<int, QString> m_indents;
};

// ---- reading ----

// Plain decimal numbers as the writer gives them, read in place; anything else is left to
// QStringView::toLongLong, so the values accepted stay the same.
bool Decimal(QStringView v, qint64 &out)
{
    const qsizetype n = v.size();
    qsizetype i = n > 0 && v[0] == u'-' ? 1 : 0;
    if (i == n || n > 18)
        return false;
    qint64 value = 0;
    for (; i < n; ++i) {
        const char16_t c = v[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c - u'0');
    }
    out = v[0] == u'-' ? -value : value;
    return true;
}

// Qt's reader as a token source: for a document inside a file of the caller's, and for
// every file the plain reader leaves.
class QtTokens {
public:
    explicit QtTokens(QXmlStreamReader &r) : r(r) {}
    int Next() { return RVXml::NextToken(r); }
    [[noreturn]] void Fail(const QString &why) const { RVXml::Fail(r, why); }
    QStringView name() const { return r.name(); }
    QStringView text() const { return r.text(); }
    bool isWhitespace() const { return r.isWhitespace(); }
    void TakeAttributes() { m_attrs = r.attributes(); }
    qsizetype AttrCount() const { return m_attrs.size(); }
    QStringView AttrName(qsizetype i) const { return m_attrs[i].name(); }
    QStringView AttrValue(qsizetype i) const { return m_attrs[i].value(); }
    // An attribute of the element just started, leaving the taken ones as they are.
    QString CurrentAttr(QStringView name) const { return r.attributes().value(name.toString()).toString(); }

private:
    QXmlStreamReader &r;
    QXmlStreamAttributes m_attrs;
};

// Thrown where a file leaves the plain form; the file is then read by Qt's reader, which
// takes the rest of XML and words the errors with line and column.
struct NotPlain {};

// A token source for whole files in the form the writer gives: the UTF-8 declaration first,
// elements, attributes in quotes, text with the predefined entities and character
// references. Anything else (comments, processing instructions, CDATA, a DOCTYPE,
// namespaces, CR or a line break where a parser would normalise it, U+FFFD, which bad
// UTF-8 decodes to, characters XML cannot carry) and every fault, in the XML or in the
// document, is NotPlain. It takes only well-formed XML, and reads it to the tokens Qt's
// reader gives, so the document read is the same; it reads the decoded file in place,
// where Qt's reader copies every character into tokens of its own.
class PlainTokens {
public:
    explicit PlainTokens(const QByteArray &xml)
    {
        static constexpr QByteArrayView kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
        if (!QByteArrayView(xml).startsWith(kDeclaration))
            throw NotPlain{};
        m_buf = QString::fromUtf8(QByteArrayView(xml).sliced(kDeclaration.size()));
        p = m_buf.constData();
        end = p + m_buf.size();
        m_open.reserve(32);
    }

    int Next()
    {
        if (m_pendingEnd) {
            m_pendingEnd = false;
            return Close();
        }
        if (!m_started) {
            m_started = true;
            return QXmlStreamReader::StartDocument;
        }
        if (p == end) {
            if (!m_rootDone) // no root, or elements left open
                throw NotPlain{};
            return QXmlStreamReader::EndDocument;
        }
        if (*p == u'<')
            return Tag();
        Text();
        return QXmlStreamReader::Characters;
    }
    [[noreturn]] void Fail(const QString &) const { throw NotPlain{}; }
    QStringView name() const { return m_name; }
    QStringView text() const { return m_text; }
    bool isWhitespace() const
    {
        if (m_textHasReference)
            return false;
        for (QChar c : m_text)
            if (c != u' ' && c != u'\n' && c != u'\t')
                return false;
        return true;
    }
    void TakeAttributes() { m_taken = m_attrs; }
    qsizetype AttrCount() const { return qsizetype(m_taken.size()); }
    QStringView AttrName(qsizetype i) const { return m_taken[size_t(i)].Name; }
    QStringView AttrValue(qsizetype i) const { return m_taken[size_t(i)].Value; }
    QString CurrentAttr(QStringView name) const
    {
        for (const Attribute &a : m_attrs)
            if (a.Name == name)
                return a.Value.toString();
        return QString();
    }

private:
    struct Attribute {
        QStringView Name, Value;
    };

    static bool IsNameStart(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'; }
    static bool IsNameChar(char16_t c)
    {
        return IsNameStart(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.';
    }

    int Close()
    {
        m_name = m_open.back();
        m_open.pop_back();
        m_rootDone = m_open.empty();
        return QXmlStreamReader::EndElement;
    }

    // ASCII names only: no prefixes, nothing a parser could read otherwise.
    QStringView Name()
    {
        const QChar *s = p;
        if (p == end || !IsNameStart(p->unicode()))
            throw NotPlain{};
        ++p;
        while (p != end && IsNameChar(p->unicode()))
            ++p;
        return QStringView(s, p);
    }
    bool SkipBlanks()
    {
        const QChar *s = p;
        while (p != end && (*p == u' ' || *p == u'\n' || *p == u'\t' || *p == u'\r'))
            ++p;
        return p != s;
    }
    void Expect(char16_t c)
    {
        if (p == end || *p != c)
            throw NotPlain{};
        ++p;
    }

    int Tag()
    {
        ++p;
        if (p != end && *p == u'/') {
            ++p;
            const QStringView n = Name();
            SkipBlanks();
            Expect(u'>');
            if (m_open.empty() || m_open.back() != n)
                throw NotPlain{};
            return Close();
        }
        if (m_rootDone)
            throw NotPlain{};
        m_name = Name(); // "<!" and "<?" end here
        m_attrs.clear();
        for (;;) {
            const bool blank = SkipBlanks();
            if (p == end)
                throw NotPlain{};
            if (*p == u'>') {
                ++p;
                break;
            }
            if (*p == u'/') {
                ++p;
                Expect(u'>');
                m_pendingEnd = true;
                break;
            }
            if (!blank)
                throw NotPlain{};
            Attribute a;
            a.Name = Name();
            if (a.Name == u"xmlns")
                throw NotPlain{};
            for (const Attribute &o : m_attrs)
                if (o.Name == a.Name)
                    throw NotPlain{};
            SkipBlanks();
            Expect(u'=');
            SkipBlanks();
            if (p == end || (*p != u'"' && *p != u'\''))
                throw NotPlain{};
            a.Value = Value((p++)->unicode());
            m_attrs.push_back(a);
        }
        m_open.push_back(m_name);
        return QXmlStreamReader::StartElement;
    }

    // A character outside the common run: one that XML carries is passed, else NotPlain.
    void Other()
    {
        const char16_t c = p->unicode();
        if (c >= 0xE000 && c <= 0xFFFC) {
            ++p;
            return;
        }
        if (IsHigh(c) && p + 1 != end && IsLow(p[1].unicode())) {
            p += 2;
            return;
        }
        throw NotPlain{};
    }

    // At "&": the character it stands for appended to out.
    void Reference(QString &out)
    {
        ++p;
        if (p != end && *p == u'#') {
            ++p;
            const bool hex = p != end && *p == u'x';
            if (hex)
                ++p;
            uint v = 0;
            int digits = 0;
            for (; p != end && digits < 8; ++p, ++digits) {
                const char16_t c = p->unicode();
                if (c >= u'0' && c <= u'9')
                    v = v * (hex ? 16 : 10) + (c - u'0');
                else if (hex && c >= u'a' && c <= u'f')
                    v = v * 16 + (c - u'a' + 10);
                else if (hex && c >= u'A' && c <= u'F')
                    v = v * 16 + (c - u'A' + 10);
                else
                    break;
            }
            Expect(u';');
            if (digits == 0 || !(v == 0x9 || v == 0xA || v == 0xD || (v >= 0x20 && v <= 0xD7FF) ||
                                 (v >= 0xE000 && v <= 0xFFFD) || (v >= 0x10000 && v <= 0x10FFFF)))
                throw NotPlain{};
            if (v > 0xFFFF) {
                out += QChar(QChar::highSurrogate(v));
                out += QChar(QChar::lowSurrogate(v));
            } else {
                out += QChar(char16_t(v));
            }
            return;
        }
        const QChar *s = p;
        while (p != end && *p != u';' && p - s < 4)
            ++p;
        const QStringView n(s, p);
        Expect(u';');
        if (n == u"lt")
            out += u'<';
        else if (n == u"gt")
            out += u'>';
        else if (n == u"amp")
            out += u'&';
        else if (n == u"quot")
            out += u'"';
        else if (n == u"apos")
            out += u'\'';
        else
            throw NotPlain{};
    }

    // An attribute value after its opening quote, up to and past the closing one. A value
    // with references is kept in m_values, which never moves what it holds.
    QStringView Value(char16_t quote)
    {
        const QChar *s = p;
        QString *decoded = nullptr;
        for (;;) {
            if (p == end)
                throw NotPlain{};
            const char16_t c = p->unicode();
            if (c == quote)
                break;
            if (c >= 0x20 && c < 0xD800 && c != u'<' && c != u'&') {
                ++p;
                continue;
            }
            if (c == u'&') {
                if (!decoded)
                    decoded = &m_values.emplace_back();
                decoded->append(s, p - s);
                Reference(*decoded);
                s = p;
                continue;
            }
            Other(); // tab, LF and CR too: a parser turns them into blanks
        }
        QStringView v(s, p);
        if (decoded) {
            decoded->append(s, p - s);
            v = *decoded;
        }
        ++p;
        return v;
    }

    void Text()
    {
        const QChar *s = p;
        bool decoded = false;
        while (p != end) {
            const char16_t c = p->unicode();
            if ((c >= 0x20 && c < 0xD800 && c != u'<' && c != u'&' && c != u']') || c == u'\n' || c == u'\t') {
                ++p;
                continue;
            }
            if (c == u'<')
                break;
            if (c == u']') {
                if (end - p >= 3 && p[1] == u']' && p[2] == u'>')
                    throw NotPlain{};
                ++p;
                continue;
            }
            if (c == u'&') {
                if (!decoded)
                    m_scratch.clear();
                decoded = true;
                m_scratch.append(s, p - s);
                Reference(m_scratch);
                s = p;
                continue;
            }
            Other(); // CR too: a parser turns CR LF into LF
        }
        m_textHasReference = decoded;
        if (decoded) {
            m_scratch.append(s, p - s);
            m_text = m_scratch;
        } else {
            m_text = QStringView(s, p);
        }
    }

    QString m_buf;
    const QChar *p = nullptr, *end = nullptr;
    std::vector<QStringView> m_open;
    std::vector<Attribute> m_attrs, m_taken;
    std::deque<QString> m_values;
    QString m_scratch;
    QStringView m_name, m_text;
    bool m_textHasReference = false;
    bool m_started = false, m_pendingEnd = false, m_rootDone = false;
};

using XmlLoaded = RVLoadedDocument;

// The document reader over a token source R: Qt's reader (QtTokens) or the plain one.
template <typename R>
class In {
public:
    In(R &r, const RVXmlReadOptions &opt) : r(r), opt(opt) {}

    [[noreturn]] void Fail(const QString &why) const { r.Fail(why); }

    // The next child element of the element being read (true), or its end (false); only
    // blanks may lie between children.
    bool NextChild()
    {
        for (;;) {
            const int t = r.Next();
            if (t == QXmlStreamReader::StartElement)
                return true;
            if (t == QXmlStreamReader::EndElement)
                return false;
            if (t == QXmlStreamReader::Characters) {
                if (!r.isWhitespace())
                    Fail(QStringLiteral("text where none belongs"));
                continue;
            }
            Fail(QStringLiteral("unexpected end of the document"));
        }
    }
    [[noreturn]] void Unknown() const { Fail(QStringLiteral("unknown element <%1>").arg(r.name().toString())); }
    // An element that must be empty (blanks allowed).
    void EndEmpty()
    {
        if (NextChild())
            Unknown();
    }

    // The attributes of the element just started, kept while its children are read.
    void TakeAttributes() { r.TakeAttributes(); }
    std::optional<QStringView> Raw(QStringView name) const
    {
        for (qsizetype i = 0, n = r.AttrCount(); i < n; ++i)
            if (r.AttrName(i) == name)
                return r.AttrValue(i);
        return std::nullopt;
    }

    qint64 Int64(QStringView name, qint64 def, qint64 lo, qint64 hi) const
    {
        const auto v = Raw(name);
        if (!v)
            return def;
        qint64 n = 0;
        bool ok = Decimal(*v, n);
        if (!ok)
            n = v->toLongLong(&ok);
        if (!ok || n < lo || n > hi)
            Fail(QStringLiteral("bad value \"%1\" of %2").arg(v->toString(), name.toString()));
        return n;
    }
    int Int(QStringView name, int def, int lo = INT_MIN, int hi = INT_MAX) const { return int(Int64(name, def, lo, hi)); }
    bool Bool(QStringView name, bool def) const
    {
        const auto v = Raw(name);
        if (!v)
            return def;
        if (*v == u"1")
            return true;
        if (*v == u"0")
            return false;
        Fail(QStringLiteral("bad flag \"%1\" of %2").arg(v->toString(), name.toString()));
    }
    QString Str(QStringView name, const QString &def = QString()) const
    {
        for (qsizetype i = 0, count = r.AttrCount(); i < count; ++i) {
            const QStringView n = r.AttrName(i);
            if (!n.startsWith(name))
                continue;
            if (n.size() == name.size())
                return r.AttrValue(i).toString();
            if (n.size() == name.size() + 2 && n.endsWith(u"-u")) {
                const auto s = UnescapeAttr(r.AttrValue(i));
                if (!s)
                    Fail(QStringLiteral("bad escape in %1-u").arg(name.toString()));
                return *s;
            }
        }
        return def;
    }

    // The content of a text element up to its end: characters and <u> escapes.
    QString ReadText()
    {
        QString s;
        for (;;) {
            const int t = r.Next();
            if (t == QXmlStreamReader::Characters)
                s += r.text();
            else if (t == QXmlStreamReader::EndElement)
                return s;
            else if (t == QXmlStreamReader::StartElement && r.name() == eU)
                s += ReadU();
            else if (t == QXmlStreamReader::StartElement)
                Unknown();
            else
                Fail(QStringLiteral("unexpected end of the document"));
        }
    }
    QChar ReadU()
    {
        bool ok = false;
        const uint c = r.CurrentAttr(u"c").toUInt(&ok, 16);
        if (!ok || c > 0xFFFF)
            Fail(QStringLiteral("bad escaped character"));
        EndEmpty();
        return QChar(char16_t(c));
    }
    // Base64 content, refused over the size limit or when it is not base64.
    QByteArray ReadBinary()
    {
        QByteArray text;
        const qint64 cap = opt.MaxBinaryBytes / 3 * 4 + 8;
        for (;;) {
            const int t = r.Next();
            if (t == QXmlStreamReader::Characters) {
                if (text.size() + r.text().size() > cap)
                    Fail(QStringLiteral("binary data larger than %1 bytes").arg(opt.MaxBinaryBytes));
                text += r.text().toLatin1();
            } else if (t == QXmlStreamReader::EndElement) {
                break;
            } else if (t == QXmlStreamReader::StartElement) {
                Unknown();
            } else {
                Fail(QStringLiteral("unexpected end of the document"));
            }
        }
        const auto result = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
        if (!result)
            Fail(QStringLiteral("the binary data is not base64"));
        if (result.decoded.size() > opt.MaxBinaryBytes)
            Fail(QStringLiteral("binary data larger than %1 bytes").arg(opt.MaxBinaryBytes));
        return result.decoded;
    }

    XmlLoaded Document()
    {
        TakeAttributes();
        if (Int(u"version", 1, 1, 1000000) > RVXml::kVersion)
            Fail(QStringLiteral("the document has version %1; this program reads up to version %2")
                     .arg(Int(u"version", 1)).arg(RVXml::kVersion));
        XmlLoaded out;
        bool items = false;
        while (NextChild()) {
            if (r.name() == eLayout && !out.hasLayout && !out.hasStyles && !items) {
                TakeAttributes();
                RVLayout &l = out.layout;
                l.LeftMargin = Int(u"left", l.LeftMargin); l.TopMargin = Int(u"top", l.TopMargin);
                l.RightMargin = Int(u"right", l.RightMargin); l.BottomMargin = Int(u"bottom", l.BottomMargin);
                l.Color = Int(u"color", l.Color); l.BiDiMode = Int(u"bidimode", l.BiDiMode);
                l.MinTextWidth = Int(u"mintextwidth", l.MinTextWidth); l.MaxTextWidth = Int(u"maxtextwidth", l.MaxTextWidth);
                out.hasLayout = true;
                EndEmpty();
            } else if (r.name() == eStyles && !out.hasStyles && !items) {
                Styles(out.style);
                out.hasStyles = true;
            } else if (r.name() == eItems && !items) {
                Items(out.items, 0);
                items = true;
            } else {
                Unknown();
            }
        }
        if (!items)
            Fail(QStringLiteral("the document has no items element"));
        return out;
    }

    void Styles(RVStyle &st)
    {
        TakeAttributes();
        st.Color = Int(u"color", st.Color); st.HoverColor = Int(u"hovercolor", st.HoverColor);
        st.CheckpointColor = Int(u"checkpointcolor", st.CheckpointColor); st.SelColor = Int(u"selcolor", st.SelColor);
        while (NextChild()) {
            TakeAttributes();
            if (r.name() == eTextStyle) {
                RVTextStyle s;
                s.StyleName = Str(QStringLiteral("name")); s.Standard = Bool(u"standard", s.Standard);
                s.NextStyleNo = Int(u"nextstyle", s.NextStyleNo); s.FontName = Str(QStringLiteral("font"), s.FontName);
                s.Size = Int(u"size", s.Size); s.Color = Int(u"color", s.Color); s.BackColor = Int(u"backcolor", s.BackColor);
                s.Style = Int(u"style", s.Style); s.StyleEx = Int(u"styleex", s.StyleEx); s.VShift = Int(u"vshift", s.VShift);
                s.CharScale = Int(u"charscale", s.CharScale); s.CharSpacing = Int(u"charspacing", s.CharSpacing);
                s.Charset = Int(u"charset", s.Charset); s.Unicode = Bool(u"unicode", s.Unicode); s.Jump = Bool(u"jump", s.Jump);
                s.HoverColor = Int(u"hovercolor", s.HoverColor); s.HoverBackColor = Int(u"hoverbackcolor", s.HoverBackColor);
                s.JumpCursor = Int(u"jumpcursor", s.JumpCursor); s.Protection = Int(u"protection", s.Protection);
                s.Options = Int(u"options", s.Options); s.BiDiMode = Int(u"bidimode", s.BiDiMode);
                st.TextStyles.Add(s);
                EndEmpty();
            } else if (r.name() == eParaStyle) {
                RVParaStyle s;
                s.StyleName = Str(QStringLiteral("name")); s.Standard = Bool(u"standard", s.Standard);
                s.NextParaNo = Int(u"nextpara", s.NextParaNo); s.Alignment = Int(u"alignment", s.Alignment);
                s.FirstIndent = Int(u"firstindent", s.FirstIndent); s.LeftIndent = Int(u"leftindent", s.LeftIndent);
                s.RightIndent = Int(u"rightindent", s.RightIndent); s.SpaceBefore = Int(u"spacebefore", s.SpaceBefore);
                s.SpaceAfter = Int(u"spaceafter", s.SpaceAfter); s.LineSpacing = Int(u"linespacing", s.LineSpacing);
                s.LineSpacingType = Int(u"linespacingtype", s.LineSpacingType); s.BiDiMode = Int(u"bidimode", s.BiDiMode);
                s.Options = Int(u"options", s.Options); s.BorderColor = Int(u"bordercolor", s.BorderColor);
                s.BorderWidth = Int(u"borderwidth", s.BorderWidth);
                s.BorderInternalWidth = Int(u"borderinternalwidth", s.BorderInternalWidth);
                s.BorderStyle = Int(u"borderstyle", s.BorderStyle);
                s.BorderVisibleLeft = Bool(u"bordervisibleleft", s.BorderVisibleLeft);
                s.BorderVisibleTop = Bool(u"bordervisibletop", s.BorderVisibleTop);
                s.BorderVisibleRight = Bool(u"bordervisibleright", s.BorderVisibleRight);
                s.BorderVisibleBottom = Bool(u"bordervisiblebottom", s.BorderVisibleBottom);
                s.BorderLeft = Int(u"borderleft", s.BorderLeft); s.BorderTop = Int(u"bordertop", s.BorderTop);
                s.BorderRight = Int(u"borderright", s.BorderRight); s.BorderBottom = Int(u"borderbottom", s.BorderBottom);
                s.BackgroundColor = Int(u"backgroundcolor", s.BackgroundColor);
                s.PadLeft = Int(u"padleft", s.PadLeft); s.PadTop = Int(u"padtop", s.PadTop);
                s.PadRight = Int(u"padright", s.PadRight); s.PadBottom = Int(u"padbottom", s.PadBottom);
                st.ParaStyles.Add(s);
                EndEmpty();
            } else if (r.name() == eListStyle) {
                RVListStyle s;
                s.StyleName = Str(QStringLiteral("name")); s.Standard = Bool(u"standard", s.Standard);
                while (NextChild()) {
                    if (r.name() != eLevel)
                        Unknown();
                    if (s.Levels.size() >= 64)
                        Fail(QStringLiteral("too many list levels"));
                    TakeAttributes();
                    RVListLevel l;
                    l.ListType = Int(u"type", l.ListType); l.FormatString = Str(QStringLiteral("format"), l.FormatString);
                    l.FontName = Str(QStringLiteral("font"), l.FontName); l.FontSize = Int(u"fontsize", l.FontSize);
                    l.FontColor = Int(u"fontcolor", l.FontColor); l.LeftIndent = Int(u"leftindent", l.LeftIndent);
                    l.MarkerIndent = Int(u"markerindent", l.MarkerIndent); l.FirstIndent = Int(u"firstindent", l.FirstIndent);
                    l.StartFrom = Int(u"startfrom", l.StartFrom);
                    s.Levels.push_back(l);
                    EndEmpty();
                }
                st.ListStyles.Add(s);
            } else {
                Unknown();
            }
        }
    }

    void Items(std::vector<RVItem> &items, int depth)
    {
        if (depth > RVXml::kMaxNesting)
            Fail(QStringLiteral("tables nested too deeply"));
        while (NextChild())
            Item(items.emplace_back(), depth); // read in place: an item is large to move
        if (!items.empty() && !items.front().ParaStart)
            Fail(QStringLiteral("the first item continues no paragraph"));
    }

    void CommonAttrs(RVItem &item)
    {
        item.ParaNo = Int(u"para", 0);
        const auto br = Raw(u"break");
        item.ParaStart = br && *br == u"para";
        item.LineBreak = br && *br == u"line";
        if (br && !item.ParaStart && !item.LineBreak)
            Fail(QStringLiteral("bad break \"%1\"").arg(br->toString()));
        item.Tag = Str(QStringLiteral("tag"));
        item.VAlign = Int(u"valign", rvvaBaseline);
    }

    // A checkpoint or extra property of an item; false when the element is none of them.
    bool CommonChild(RVItem &item)
    {
        if (r.name() == eCheckpoint && !item.Checkpoint) {
            TakeAttributes();
            RVCheckpoint cp;
            cp.Name = Str(QStringLiteral("name"));
            cp.Tag = Str(QStringLiteral("tag"));
            cp.RaiseEvent = Bool(u"raiseevent", false);
            item.Checkpoint = cp;
            EndEmpty();
            return true;
        }
        return Extra(item.ExtraInt, item.ExtraStr, eEi, eEs);
    }
    bool Extra(QMap<int, int> &ints, QMap<int, QString> &strs, const QString &ei, const QString &es)
    {
        if (r.name() == ei) {
            TakeAttributes();
            const int k = Int(u"k", 0);
            if (ints.contains(k) || !Raw(u"k"))
                Fail(QStringLiteral("repeated or unnamed property"));
            ints.insert(k, Int(u"v", 0));
            EndEmpty();
            return true;
        }
        if (r.name() == es) {
            TakeAttributes();
            const int k = Int(u"k", 0);
            if (strs.contains(k) || !Raw(u"k"))
                Fail(QStringLiteral("repeated or unnamed property"));
            strs.insert(k, ReadText());
            return true;
        }
        return false;
    }

    void Item(RVItem &item, int depth)
    {
        const auto kind = ElementKind(r.name());
        if (!kind)
            Unknown();
        TakeAttributes();
        CommonAttrs(item);
        if (*kind == 0) {
            item.StyleNo = Int(u"style", 0, 0, INT_MAX);
            // Mixed content: the text, with the checkpoint and extras as elements.
            for (;;) {
                const int t = r.Next();
                if (t == QXmlStreamReader::Characters) {
                    item.Text += r.text();
                } else if (t == QXmlStreamReader::EndElement) {
                    break;
                } else if (t == QXmlStreamReader::StartElement) {
                    if (r.name() == eU)
                        item.Text += ReadU();
                    else if (!CommonChild(item))
                        Unknown();
                } else {
                    Fail(QStringLiteral("unexpected end of the document"));
                }
            }
            return;
        }
        item.StyleNo = *kind;
        item.Text = Str(QStringLiteral("name"));
        switch (item.StyleNo) {
        case rvsPicture: case rvsHotPicture: {
            if (const auto f64 = Raw(u"format64")) {
                const auto f = QByteArray::fromBase64Encoding(f64->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
                if (!f)
                    Fail(QStringLiteral("bad picture format"));
                item.Picture.Format = f.decoded;
            } else {
                item.Picture.Format = Str(QStringLiteral("format")).toLatin1();
            }
            item.Picture.Width = Int(u"width", 0, 0, 32000);
            item.Picture.Height = Int(u"height", 0, 0, 32000);
            bool data = false;
            while (NextChild()) {
                if (r.name() == eData && !data) {
                    item.Picture.Data = ReadBinary();
                    data = true;
                } else if (!CommonChild(item)) {
                    Unknown();
                }
            }
            break;
        }
        case rvsBreak:
            item.Break.Width = Int(u"width", item.Break.Width);
            item.Break.Color = Int(u"color", item.Break.Color);
            item.Break.Style = Int(u"linestyle", item.Break.Style);
            ChildrenOnly(item);
            break;
        case rvsListMarker:
            item.Marker.ListNo = Int(u"list", 0);
            item.Marker.Level = Int(u"level", 0, 0, 1000);
            item.Marker.StartFrom = Int(u"startfrom", 1);
            item.Marker.UseStartFrom = Bool(u"usestartfrom", false);
            ChildrenOnly(item);
            break;
        case rvsControl: Control(item); break;
        case rvsTable: item.Table = Table(item, depth); break;
        default: ChildrenOnly(item); break;
        }
    }

    void ChildrenOnly(RVItem &item)
    {
        while (NextChild())
            if (!CommonChild(item))
                Unknown();
    }

    void Control(RVItem &item)
    {
        const QString cls = Str(QStringLiteral("class"));
        if (cls.isEmpty())
            Fail(QStringLiteral("control without class name"));
        std::optional<QByteArray> body;
        std::vector<TypedProp> props;
        qint64 total = 0;
        while (NextChild()) {
            if (r.name() == eBody && !body && props.empty()) {
                body = ReadBinary();
            } else if (r.name() == eProp && !body) {
                TakeAttributes();
                TypedProp p;
                p.Name = Str(QStringLiteral("name"));
                p.Type = TypeOf(Raw(u"type").value_or(QStringView()));
                if (p.Type == 0)
                    Fail(QStringLiteral("unknown property type"));
                const auto bits = Raw(u"bits");
                if (p.Type == ptStrings) {
                    QStringList l;
                    while (NextChild()) {
                        if (r.name() != eLi)
                            Unknown();
                        l << ReadText();
                        total += l.back().size() * 2;
                    }
                    p.Value = l;
                } else if (p.Type == ptBytes) {
                    p.Value = ReadBinary();
                    total += p.Value.toByteArray().size();
                } else {
                    const QString text = ReadText();
                    total += text.size() * 2;
                    bool ok = true;
                    switch (p.Type) {
                    case ptBool:
                        ok = text == u"0" || text == u"1";
                        p.Value = text == u"1";
                        break;
                    case ptInt: p.Value = text.toLongLong(&ok); break;
                    case ptDouble:
                        if (bits) {
                            const quint64 b = bits->toULongLong(&ok, 16);
                            double d;
                            std::memcpy(&d, &b, sizeof d);
                            p.Value = d;
                        } else {
                            p.Value = text.toDouble(&ok);
                        }
                        break;
                    default: p.Value = text; break;
                    }
                    if (!ok)
                        Fail(QStringLiteral("bad value of property %1").arg(p.Name));
                }
                if (total > opt.MaxBinaryBytes)
                    Fail(QStringLiteral("control body larger than %1 bytes").arg(opt.MaxBinaryBytes));
                props.push_back(std::move(p));
            } else if (!CommonChild(item)) {
                Unknown();
            }
        }
        const QByteArray stored = body ? *body : EncodeProps(props);
        try {
            if (opt.LoadControl)
                item.Control = opt.LoadControl(cls, stored);
            if (!item.Control)
                item.Control = RVControlRegistry::Instance().CreateFromStream(cls, stored);
        } catch (const std::exception &e) {
            Fail(QString::fromUtf8(e.what()));
        }
    }

    std::unique_ptr<RVTable> Table(RVItem &item, int depth)
    {
        const int rows = Int(u"rows", 0, 0, 100000), cols = Int(u"cols", 0, 0, 100000);
        if (qint64(rows) * cols > 1000000)
            Fail(QStringLiteral("table too large"));
        auto sheet = std::make_shared<RVStyle>();
        auto t = std::make_unique<RVTable>(rows, cols, sheet);
        t->BestWidth = Int(u"bestwidth", t->BestWidth); t->Color = Int(u"color", t->Color);
        t->BorderWidth = Int(u"borderwidth", t->BorderWidth); t->BorderColor = Int(u"bordercolor", t->BorderColor);
        t->BorderLightColor = Int(u"borderlightcolor", t->BorderLightColor); t->BorderStyle = Int(u"borderstyle", t->BorderStyle);
        t->CellBorderWidth = Int(u"cellborderwidth", t->CellBorderWidth);
        t->CellBorderColor = Int(u"cellbordercolor", t->CellBorderColor);
        t->CellBorderLightColor = Int(u"cellborderlightcolor", t->CellBorderLightColor);
        t->CellBorderStyle = Int(u"cellborderstyle", t->CellBorderStyle); t->CellPadding = Int(u"cellpadding", t->CellPadding);
        t->CellSpacing = Int(u"cellspacing", t->CellSpacing); t->BorderSpacing = Int(u"borderspacing", t->BorderSpacing);
        std::vector<bool> covered(size_t(rows) * size_t(cols), false);
        int row = 0;
        while (NextChild()) {
            if (CommonChild(item) || Extra(t->ExtraInt, t->ExtraStr, eTei, eTes))
                continue;
            if (r.name() != eRow)
                Unknown();
            if (row >= rows)
                Fail(QStringLiteral("more rows than the table has"));
            int col = 0;
            while (NextChild()) {
                if (col >= cols)
                    Fail(QStringLiteral("more cells than the table has columns"));
                if (r.name() == eMerged) {
                    EndEmpty();
                    t->SetCell(row, col++, nullptr);
                    continue;
                }
                if (r.name() != eCell)
                    Unknown();
                if (covered[size_t(row) * size_t(cols) + size_t(col)])
                    Fail(QStringLiteral("a cell lies under a merged cell"));
                TakeAttributes();
                auto cell = std::make_unique<RVTableCell>(sheet);
                cell->Color = Int(u"color", cell->Color); cell->BorderColor = Int(u"bordercolor", cell->BorderColor);
                cell->BorderLightColor = Int(u"borderlightcolor", cell->BorderLightColor);
                cell->VisibleBorders = Int(u"visibleborders", cell->VisibleBorders);
                cell->BestWidth = Int(u"bestwidth", cell->BestWidth); cell->BestHeight = Int(u"bestheight", cell->BestHeight);
                cell->VAlign = Int(u"valign", cell->VAlign); cell->Padding = Int(u"padding", cell->Padding);
                cell->RowSpan = Int(u"rowspan", 1, 1, rows - row);
                cell->ColSpan = Int(u"colspan", 1, 1, cols - col);
                for (int rr = row; rr < row + cell->RowSpan; ++rr)
                    for (int cc = col; cc < col + cell->ColSpan; ++cc) {
                        const size_t k = size_t(rr) * size_t(cols) + size_t(cc);
                        if (covered[k])
                            Fail(QStringLiteral("merged cells overlap"));
                        covered[k] = true;
                    }
                bool items = false;
                while (NextChild()) {
                    if (Extra(cell->ExtraInt, cell->ExtraStr, eEi, eEs))
                        continue;
                    if (r.name() != eItems || items)
                        Unknown();
                    Items(cell->Doc.Items(), depth + 1);
                    items = true;
                }
                t->SetCell(row, col++, std::move(cell));
            }
            if (col != cols)
                Fail(QStringLiteral("a row with %1 cells in a table of %2 columns").arg(col).arg(cols));
            ++row;
        }
        if (row != rows)
            Fail(QStringLiteral("%1 rows in a table of %2").arg(row).arg(rows));
        return t;
    }

private:
    R &r;
    const RVXmlReadOptions &opt;
};

// Nothing of the target changes before the whole element has been read.
void Commit(XmlLoaded &&loaded, RVDocument &target, const RVXmlReadOptions &options)
{
    std::move(loaded).MoveInto(target, options.LoadStyles, options.LoadLayout, options.OnControlAction);
}

// A file whose root is <document>, read up to its end.
template <typename R>
XmlLoaded ReadFile(R &tokens, const RVXmlReadOptions &options)
{
    int t = tokens.Next();
    while (t == QXmlStreamReader::StartDocument || (t == QXmlStreamReader::Characters && tokens.isWhitespace()))
        t = tokens.Next();
    if (t != QXmlStreamReader::StartElement)
        tokens.Fail(QStringLiteral("no root element"));
    if (tokens.name() != RVXml::kDocumentElement)
        tokens.Fail(QStringLiteral("a <document> element was expected"));
    XmlLoaded loaded = In<R>(tokens, options).Document();
    for (t = tokens.Next(); t != QXmlStreamReader::EndDocument; t = tokens.Next())
        if (!(t == QXmlStreamReader::Characters && tokens.isWhitespace()))
            tokens.Fail(QStringLiteral("data after the root element"));
    return loaded;
}

} // namespace

void RVXml::Fail(const QXmlStreamReader &reader, const QString &why)
{
    QString reason = why;
    while (reason.endsWith(QLatin1Char('.')))
        reason.chop(1);
    throw Exception(QStringLiteral("The XML document is damaged at line %1, column %2: %3.")
                        .arg(reader.lineNumber())
                        .arg(reader.columnNumber())
                        .arg(reason));
}

int RVXml::NextToken(QXmlStreamReader &reader)
{
    for (;;) {
        const QXmlStreamReader::TokenType t = reader.readNext();
        switch (t) {
        case QXmlStreamReader::Invalid:
            Fail(reader, reader.errorString());
        case QXmlStreamReader::DTD:
            Fail(reader, QStringLiteral("a DOCTYPE is not accepted"));
        case QXmlStreamReader::EntityReference:
            Fail(reader, QStringLiteral("the entity &%1; is not accepted").arg(reader.name().toString()));
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
            continue;
        default:
            return t;
        }
    }
}

void RVXml::WriteXml(const RVDocument &doc, QXmlStreamWriter &writer, int indent, const RVXmlWriteOptions &options)
{
    Out<QXmlStreamWriter>(writer, options).Document(doc, indent);
}

void RVXml::WriteXml(const RVDocument &doc, RVXmlTextWriter &writer, int indent, const RVXmlWriteOptions &options)
{
    Out<RVXmlTextWriter>(writer, options).Document(doc, indent);
}

QByteArray RVXml::WriteXml(const RVDocument &doc, const RVXmlWriteOptions &options)
{
    RVXmlTextWriter w;
    w.writeStartDocument();
    WriteXml(doc, w, 0, options);
    w.writeEndDocument();
    if (w.hasError())
        throw Exception(QStringLiteral("The document could not be written as XML."));
    return w.ToUtf8();
}

// ---- the text writer ----

namespace {

// What a text becomes: a name (encoded only), characters or an attribute value as the stream
// writer escapes them, or a document's text (the document writer's rule over that).
enum class Esc { Name, Characters, Attribute, DocumentText };

constexpr quint64 Bit(char c) { return 1ull << c; }
constexpr quint64 kMarkup = Bit('<') | Bit('>') | Bit('&') | Bit('"');
constexpr quint64 kControls = 0xFFFFFFFFull;
// The characters below '@' that are not written as they are.
template <Esc M>
constexpr quint64 kSpecial = M == Esc::Name        ? 0
                             : M == Esc::Attribute  ? kMarkup | kControls
                             : M == Esc::Characters ? kMarkup | (kControls & ~(Bit('\t') | Bit('\n') | Bit('\r')))
                                                    : kMarkup | (kControls & ~(Bit('\t') | Bit('\n')));

} // namespace

// The file's bytes are written through a pointer: the array is made larger (doubling) only
// when a write does not fit, and cut to what was written when the file is taken.
void RVXmlTextWriter::Grow(qsizetype n)
{
    m_out.resize(std::max(m_out.size() * 2, m_used + n + 4096));
    m_bytes = m_out.data();
    m_room = m_out.size();
}

QByteArray RVXmlTextWriter::ToUtf8()
{
    m_out.truncate(m_used);
    // The array now shared with the caller is not written again: the next write makes another.
    m_room = m_used;
    return m_out;
}

namespace {

// How many units from p on are plain ASCII for M, each copied to d as its byte; d has room
// for three bytes a unit. Eight at a time where the processor has SSE2.
template <Esc M>
qsizetype PlainRun(const char16_t *p, qsizetype n, char *d)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), high = _mm_set1_epi16(qint16(0xFF80)), space = _mm_set1_epi16(0x20);
    const auto is = [](__m128i v, char c) { return _mm_cmpeq_epi16(v, _mm_set1_epi16(c)); };
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        __m128i stop = _mm_xor_si128(_mm_cmpeq_epi16(_mm_and_si128(v, high), zero), _mm_set1_epi16(-1));
        if constexpr (M != Esc::Name) {
            stop = _mm_or_si128(stop, _mm_or_si128(_mm_or_si128(is(v, '<'), is(v, '>')), _mm_or_si128(is(v, '&'), is(v, '"'))));
            __m128i controls = _mm_cmplt_epi16(v, space);
            if constexpr (M != Esc::Attribute)
                controls = _mm_andnot_si128(_mm_or_si128(is(v, '\t'), is(v, '\n')), controls);
            if constexpr (M == Esc::Characters)
                controls = _mm_andnot_si128(is(v, '\r'), controls);
            stop = _mm_or_si128(stop, controls);
        }
        // All eight are stored; those from the first stop on are written again by the caller.
        _mm_storel_epi64(reinterpret_cast<__m128i *>(d + i), _mm_packus_epi16(v, v));
        if (const int mask = _mm_movemask_epi8(stop))
            return i + (__builtin_ctz(unsigned(mask)) >> 1);
    }
#endif
    for (; i < n; ++i) {
        const char16_t c = p[i];
        if (c >= 0x80 || (c < 0x40 && ((kSpecial<M> >> c) & 1)))
            break;
        d[i] = char(c);
    }
    return i;
}

} // namespace

// Appends s as UTF-8, escaped as M says: room is made once for the whole text (three bytes a
// code unit at most) and again only before an escape, which is longer. <, >, & and " are
// escaped (not in names), tab, LF and CR too in attribute values; a document's text has CR as
// a character reference and a code unit XML cannot carry as <u c="hex"/>. Elsewhere such a unit
// sets the error; in an attribute value it also ends the writing at once (false).
template <int Mode>
bool RVXmlTextWriter::Escaped(QStringView s)
{
    constexpr Esc M = Esc(Mode);
    const char16_t *p = s.utf16();
    const qsizetype n = s.size();
    char *d = Room(3 * n);
    char *end = d + 3 * n;
    // Room for extra bytes now and three for each unit after i.
    const auto room = [&](qsizetype i, qsizetype extra) {
        const qsizetype need = extra + 3 * (n - i - 1);
        if (end - d < need) {
            Used(d);
            d = Room(need);
            end = d + need;
        }
    };
    const auto put = [&](const char *text, qsizetype len) {
        std::memcpy(d, text, size_t(len));
        d += len;
    };
    // A code unit XML cannot carry.
    const auto refused = [&](qsizetype i, char16_t c) {
        if constexpr (M == Esc::DocumentText) {
            static const char hex[] = "0123456789ABCDEF";
            room(i, 13);
            const char u[13] = {'<', 'u', ' ', 'c', '=', '"', hex[c >> 12], hex[c >> 8 & 0xF], hex[c >> 4 & 0xF],
                                hex[c & 0xF], '"', '/', '>'};
            put(u, 13);
        } else if constexpr (M == Esc::Name) {
            put("\xEF\xBF\xBD", 3);
        } else {
            m_error = true;
            if (c < 0x80)
                *d++ = char(c);
        }
    };
    for (qsizetype i = 0; i < n; ++i) {
        if (const qsizetype plain = PlainRun<M>(p + i, n - i, d)) {
            d += plain;
            i += plain;
            if (i == n)
                break;
        }
        // An ASCII unit here is one the run stopped at.
        const char16_t c = p[i];
        if (c < 0x80) {
            const char *with = nullptr;
            switch (c) {
            case u'<': with = "&lt;"; break;
            case u'>': with = "&gt;"; break;
            case u'&': with = "&amp;"; break;
            case u'"': with = "&quot;"; break;
            case u'\t': with = "&#9;"; break;
            case u'\n': with = "&#10;"; break;
            case u'\r': with = "&#13;"; break;
            default: break;
            }
            if (with) {
                const qsizetype len = qsizetype(std::strlen(with));
                room(i, len);
                put(with, len);
                continue;
            }
        } else if (c < 0x800) {
            *d++ = char(0xC0 | c >> 6);
            *d++ = char(0x80 | (c & 0x3F));
            continue;
        } else if (c < 0xD800 || (c >= 0xE000 && (M == Esc::Name || c < 0xFFFE))) {
            *d++ = char(0xE0 | c >> 12);
            *d++ = char(0x80 | (c >> 6 & 0x3F));
            *d++ = char(0x80 | (c & 0x3F));
            continue;
        } else if (IsHigh(c) && i + 1 < n && IsLow(p[i + 1])) {
            const char32_t cp = 0x10000 + (char32_t(c - 0xD800) << 10) + char32_t(p[i + 1] - 0xDC00);
            *d++ = char(0xF0 | cp >> 18);
            *d++ = char(0x80 | (cp >> 12 & 0x3F));
            *d++ = char(0x80 | (cp >> 6 & 0x3F));
            *d++ = char(0x80 | (cp & 0x3F));
            ++i;
            continue;
        }
        if constexpr (M == Esc::Attribute) {
            m_error = true;
            Used(d);
            return false;
        }
        refused(i, c);
    }
    Used(d);
    return true;
}

void RVXmlTextWriter::Name(const QString &name) { Escaped<int(Esc::Name)>(name); }

void RVXmlTextWriter::writeStartDocument()
{
    static constexpr char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    Put(kDeclaration, sizeof kDeclaration - 1);
}

void RVXmlTextWriter::writeEndDocument()
{
    CloseStartTag();
    while (!m_open.isEmpty())
        writeEndElement();
    Put("\n", 1);
}

// An element's start tag stays open for its attributes until something else is written.
void RVXmlTextWriter::CloseStartTag()
{
    if (!m_startOpen)
        return;
    if (m_emptyOpen)
        Put("/>", 2);
    else
        Put(">", 1);
    m_startOpen = m_emptyOpen = false;
}

void RVXmlTextWriter::writeStartElement(const QString &name)
{
    CloseStartTag();
    Put("<", 1);
    Name(name);
    m_open.append(name);
    m_startOpen = true;
}

void RVXmlTextWriter::writeEmptyElement(const QString &name)
{
    CloseStartTag();
    Put("<", 1);
    Name(name);
    m_startOpen = m_emptyOpen = true;
}

void RVXmlTextWriter::writeEndElement()
{
    if (m_emptyOpen)
        CloseStartTag();
    if (m_open.isEmpty())
        return;
    const QString name = m_open.takeLast();
    if (m_startOpen) {
        Put("/>", 2);
        m_startOpen = false;
    } else {
        Put("</", 2);
        Name(name);
        Put(">", 1);
    }
}

void RVXmlTextWriter::writeAttribute(const QString &name, const QString &value)
{
    Put(" ", 1);
    Name(name);
    Put("=\"", 2);
    if (Escaped<int(Esc::Attribute)>(value))
        Put("\"", 1);
}

bool RVXmlTextWriter::writeCarriedAttribute(const QString &name, const QString &value)
{
    const qsizetype mark = m_used;
    const bool error = m_error;
    Put(" ", 1);
    Name(name);
    Put("=\"", 2);
    if (!Escaped<int(Esc::Attribute)>(value)) {
        m_used = mark;
        m_error = error;
        return false;
    }
    Put("\"", 1);
    return true;
}

void RVXmlTextWriter::writeAttribute(const QString &name, qint64 value)
{
    char digits[24];
    int n = 0;
    quint64 v = value < 0 ? 0 - quint64(value) : quint64(value);
    do {
        digits[n++] = char('0' + v % 10);
        v /= 10;
    } while (v);
    if (value < 0)
        digits[n++] = '-';
    Put(" ", 1);
    Name(name);
    char *d = Room(n + 3);
    *d++ = '=';
    *d++ = '"';
    while (n > 0)
        *d++ = digits[--n];
    *d++ = '"';
    Used(d);
}

void RVXmlTextWriter::writeCharacters(const QString &text)
{
    CloseStartTag();
    Escaped<int(Esc::Characters)>(text);
}

void RVXmlTextWriter::writeDocumentText(const QString &text)
{
    if (text.isEmpty())
        return;
    CloseStartTag();
    Escaped<int(Esc::DocumentText)>(text);
}

void RVXmlTextWriter::writeNewLine(int blanks)
{
    CloseStartTag();
    char *d = Room(1 + blanks);
    *d = '\n';
    std::memset(d + 1, ' ', size_t(blanks));
    m_used += 1 + blanks;
}

void RVXmlTextWriter::writeBase64(const QByteArray &bytes)
{
    CloseStartTag();
    const QByteArray b64 = bytes.toBase64();
    Put(b64.constData(), b64.size());
}

void RVXmlTextWriter::writeEntityReference(const QString &name)
{
    CloseStartTag();
    Put("&", 1);
    Name(name);
    Put(";", 1);
}

void RVXml::ReadXml(QXmlStreamReader &reader, RVDocument &target, const RVXmlReadOptions &options)
{
    if (!reader.isStartElement() || reader.name() != kDocumentElement)
        Fail(reader, QStringLiteral("a <document> element was expected"));
    QtTokens tokens(reader);
    Commit(In<QtTokens>(tokens, options).Document(), target, options);
}

void RVXml::ReadXml(const QByteArray &xml, RVDocument &target, const RVXmlReadOptions &options)
{
    std::optional<XmlLoaded> loaded;
    if (options.PlainReader) {
        try {
            PlainTokens plain(xml);
            loaded = ReadFile(plain, options);
        } catch (const NotPlain &) {
            // Read again by Qt's reader: it takes what the plain reader leaves, or says what is wrong.
        }
    }
    if (!loaded) {
        QXmlStreamReader reader(xml);
        QtTokens tokens(reader);
        loaded = ReadFile(tokens, options);
    }
    Commit(std::move(*loaded), target, options);
}

} // namespace qv
