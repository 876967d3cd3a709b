// The XML form of page documents: exact round trip through the stream, files other XML
// tools accept, and refusal of bad files without touching the target.

#include "Fixtures.h"
#include "platform/richtext/RVXml.h"
#include "platform/system/Exception.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

using namespace qv;
using namespace qv::test;

namespace {

// xmllint's verdict on a file (empty when it accepts it).
QString XmlLintErrors(const QByteArray &xml)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("doc.xml"));
    QFile f(file);
    f.open(QIODevice::WriteOnly);
    f.write(xml);
    f.close();
    QProcess p;
    p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file});
    if (!p.waitForFinished(60000))
        return QStringLiteral("xmllint did not run");
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString::fromUtf8(p.readAllStandardError()) + QStringLiteral(" (exit %1)").arg(p.exitCode());
    return QString();
}

QString S(std::initializer_list<char16_t> units)
{
    QString s;
    for (char16_t u : units)
        s += QChar(u);
    return s;
}

RVDocument UnicodeDocument()
{
    auto style = std::make_shared<RVStyle>(RVStyle::MakeScrollSheet());
    RVParaStyle rtl;
    rtl.BiDiMode = rvbdRightToLeft;
    rtl.Alignment = rvaRight;
    rtl.StyleName = QStringLiteral("RTL \\ para ") + QChar(0x0002); // a name XML cannot carry as it is
    const int rtlPara = style->ParaStyles.Add(rtl);
    RVTextStyle uni;
    uni.Unicode = true;
    uni.FontName = QStringLiteral("Noto Sans CJK SC");
    const int uniStyle = style->TextStyles.Add(uni);
    RVDocument doc(style);
    doc.Layout.BiDiMode = rvbdRightToLeft;
    doc.Layout.TopMargin = 0;
    doc.AddNL(QStringLiteral("  blanks at both ends  "), 0, 0);
    doc.AddNL(QStringLiteral("中文文本 日本語のテキスト"), uniStyle, 0);
    doc.AddNL(QStringLiteral("نص عربي من اليمين إلى اليسار"), uniStyle, rtlPara);
    doc.AddNL(QStringLiteral("emoji \U0001F600 and \U0001F30D"), uniStyle, -1);
    doc.AddNL(QStringLiteral("ctrl ") + QChar(0x0001) + QStringLiteral(" tab\there ") + QChar(0x001F), 0, 0);
    doc.AddNL(S({u'x', 0xFFFE, u'y', 0xFFFF, u'z'}), 0, 0);
    doc.AddNL(S({u'a', 0xD800, u'b', 0xDC00, 0xDC01, 0xD801}), 0, 0); // lone surrogates
    doc.AddNL(QStringLiteral("markup <b>&amp;</b> ]]> \"q\" 'a'"), 0, 0);
    RVItem cr = RVItem::MakeText(QStringLiteral("\r"), 0, 0, false); // a text that is a CR alone
    doc.AddItem(std::move(cr));
    doc.GetItem(0).Tag = QStringLiteral("tag with\r\nline break, ") + QChar(0x0007) + QStringLiteral(" and \\u0041");
    doc.GetItem(1).ExtraStr[rvespHint] = QStringLiteral(" hint ") + QChar(0x000B);
    doc.GetItem(1).Checkpoint = RVCheckpoint{QStringLiteral("\tcp "), QString(QChar(0x0008)), false};
    doc.AddNL(QString(), 0, 0); // an empty paragraph
    doc.AddNL(QStringLiteral("   "), 0, 0);
    return doc;
}

RVDocument ListsDocument()
{
    auto style = std::make_shared<RVStyle>(RVStyle::MakeScrollSheet());
    RVListStyle bullets;
    bullets.StyleName = QStringLiteral("Symbol bullets");
    for (const QString &marker : {QString(QChar(0xB7)), QString(QChar(0xA7)), QString(QChar(0x2022))}) {
        RVListLevel l;
        l.FormatString = marker;
        l.FontName = QStringLiteral("Symbol");
        bullets.Levels.push_back(l);
    }
    RVListStyle numbers;
    numbers.Standard = false;
    for (int t : {rvlstDecimal, rvlstLowerAlpha, rvlstUpperRoman}) {
        RVListLevel l;
        l.ListType = t;
        l.FormatString = QStringLiteral("%s.");
        l.StartFrom = 3;
        numbers.Levels.push_back(l);
    }
    numbers.Levels.back().FormatString = QStringLiteral("(%s)");
    RVListStyle empty;
    const int b = style->ListStyles.Add(bullets), n = style->ListStyles.Add(numbers);
    style->ListStyles.Add(empty);
    RVDocument doc(style);
    for (int level = 0; level < 3; ++level) {
        doc.AddListMarker(b, level, 1, 0);
        doc.AddNL(QStringLiteral("bullet %1").arg(level), 0, -1);
    }
    doc.AddListMarker(n, 0, 7, 0, true);
    doc.AddNL(QStringLiteral("numbered"), 0, -1);
    return doc;
}

// A table two deep: the outer 2x2 table has a merged cell holding an inner table.
RVDocument NestedTablesDocument()
{
    auto style = std::make_shared<RVStyle>(RVStyle::MakeScrollSheet());
    RVDocument doc(style);
    doc.AddNL(QStringLiteral("before"), 0, 0);
    auto outer = std::make_unique<RVTable>(2, 3, style);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            outer->Cell(r, c)->Doc.AddNL(QStringLiteral("o%1%2").arg(r).arg(c), 0, 0);
    outer->MergeCells(0, 1, 2, 2);
    outer->Cell(0, 1)->ExtraInt[4] = -9;
    outer->Cell(0, 1)->ExtraStr[2] = QStringLiteral("cell extra");
    outer->ExtraInt[1] = 77;
    auto inner = std::make_unique<RVTable>(1, 2, style);
    inner->Cell(0, 0)->Doc.AddNL(QStringLiteral("inner a"), 1, 0);
    inner->Cell(0, 1)->Doc.AddPicture(QStringLiteral("p.png"), RVPicture::FromData(PngBytes(2, 2, qRgb(1, 2, 3)), "png"), 0);
    inner->Cell(0, 1)->Padding = 7;
    outer->Cell(0, 1)->Doc.AddTable(std::move(inner), 0);
    RVTable &t = doc.AddTable(std::move(outer), 0);
    (void)t;
    doc.GetItem(1).Tag = QStringLiteral("table tag");
    doc.GetItem(1).Checkpoint = RVCheckpoint{QStringLiteral("tbl"), QString(), true};
    doc.AddNL(QStringLiteral("after"), 0, 0);
    // An empty table and one whose cells are all merged into one.
    doc.AddTable(std::make_unique<RVTable>(0, 0, style), 0);
    auto all = std::make_unique<RVTable>(2, 2, style);
    all->MergeCells(0, 0, 2, 2);
    doc.AddTable(std::move(all), 0);
    return doc;
}

// Every standard control class with a property of every type, and a foreign one.
RVDocument ControlsDocument()
{
    TestButton::Register();
    RVDocument doc(std::make_shared<RVStyle>(RVStyle::MakeScrollSheet()));
    doc.AddNL(QStringLiteral("controls"), 0, 0);
    int n = 0;
    for (const QString &cls : StandardControlClassNames()) {
        auto c = RVControlRegistry::Instance().Create(cls);
        if (!c)
            continue;
        c->SetProperty(QStringLiteral("Caption"), QStringLiteral(" %1 ").arg(cls) + QChar(0x0003));
        c->SetProperty(QStringLiteral("Width"), qlonglong(10 + n));
        c->SetProperty(QStringLiteral("Big"), qlonglong(std::numeric_limits<qint64>::min()));
        c->SetProperty(QStringLiteral("Visible"), n % 2 == 0);
        c->SetProperty(QStringLiteral("Ratio"), 0.1 * n);
        c->SetProperty(QStringLiteral("Bytes"), QByteArray("\x00\x01\xFF\r\n", 5));
        c->SetProperty(QStringLiteral("Lines"), QStringList{QStringLiteral("  a  "), QString(), QStringLiteral("<x>\r\n")});
        doc.AddControl(QStringLiteral("ctl%1").arg(n), std::move(c), -1, n % 5);
        ++n;
    }
    auto odd = std::make_unique<TestButton>();
    odd->SetProperty(QStringLiteral("NaN"), std::numeric_limits<double>::quiet_NaN());
    odd->SetProperty(QStringLiteral("NegZero"), -0.0);
    odd->SetProperty(QStringLiteral("Inf"), -std::numeric_limits<double>::infinity());
    odd->SetProperty(QStringLiteral("Empty"), QStringList());
    doc.AddControl(QString(), std::move(odd), 0);
    doc.AddControl(QStringLiteral("foreign"), std::make_unique<RVOpaqueControl>(QStringLiteral("TForeign"), ForeignBody()), -1);
    doc.AddControl(QStringLiteral("empty body"), std::make_unique<RVOpaqueControl>(QStringLiteral("TForeign2"), QByteArray()), -1);
    return doc;
}

RVDocument PictureFormatsDocument()
{
    RVDocument doc(std::make_shared<RVStyle>(RVStyle::MakeDefault()));
    RVPicture png = RVPicture::FromData(PngBytes(5, 4, qRgb(9, 9, 9)), "png");
    png.Height = 40;
    doc.AddPicture(QStringLiteral("a.png"), png, 0, rvvaAbsMiddle);
    RVPicture odd;
    odd.Data = QByteArray("not a picture\0\x01", 15);
    odd.Format = QByteArray("\x01<&>", 4); // a format no writer knows, with bytes XML cannot carry
    doc.AddHotPicture(QStringLiteral("odd"), odd, -1);
    doc.AddPicture(QString(), RVPicture(), 0); // empty picture
    doc.AddBreak(0, RVBreakInfo{3, 0x123456, 2});
    doc.AddPageBreak(0);
    doc.AddTab(0, -1);
    doc.GetItem(doc.ItemCount() - 1).ExtraInt[rvepDeleteProtect] = 1;
    return doc;
}

struct RoundTripCase {
    const char *name;
    std::function<RVDocument()> build;
};

class XmlRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(XmlRoundTrip, StreamBytesEqualAfterWriteAndRead)
{
    const RVDocument doc = GetParam().build();
    const QByteArray rvf = RVStream::SaveRVF(doc);
    const QByteArray xml = RVXml::WriteXml(doc);
    ASSERT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << xml.left(60).toStdString();
    RVDocument back(std::make_shared<RVStyle>());
    RVXml::ReadXml(xml, back);
    EXPECT_EQ(RVStream::SaveRVF(back), rvf) << xml.toStdString();
    // Writing what was read gives the same file: the form is deterministic.
    EXPECT_EQ(RVXml::WriteXml(back), xml);
    EXPECT_EQ(XmlLintErrors(xml), QString());
    // The text writer escapes and closes elements exactly as Qt's stream writer does.
    QByteArray viaStream;
    QXmlStreamWriter w(&viaStream);
    w.writeStartDocument();
    RVXml::WriteXml(doc, w);
    w.writeEndDocument();
    EXPECT_EQ(viaStream, xml);
}

INSTANTIATE_TEST_SUITE_P(
    Documents, XmlRoundTrip,
    ::testing::Values(RoundTripCase{"EveryItemKind", [] { return MakeFullDocument(); }},
                      RoundTripCase{"UnicodeAndEscapes", [] { return UnicodeDocument(); }},
                      RoundTripCase{"Lists", [] { return ListsDocument(); }},
                      RoundTripCase{"NestedTables", [] { return NestedTablesDocument(); }},
                      RoundTripCase{"Controls", [] { return ControlsDocument(); }},
                      RoundTripCase{"Pictures", [] { return PictureFormatsDocument(); }},
                      RoundTripCase{"Empty", [] { return RVDocument(std::make_shared<RVStyle>()); }}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(RVXml, TextIsContentWithoutIndentation)
{
    RVDocument doc(std::make_shared<RVStyle>(RVStyle::MakeDefault()));
    doc.AddNL(QStringLiteral("  two blanks  "), 0, 0);
    doc.AddItem(RVItem::MakeText(QStringLiteral("a") + QChar(0x0001) + QStringLiteral("b\rc"), 0));
    const QString xml = QString::fromUtf8(RVXml::WriteXml(doc));
    EXPECT_TRUE(xml.contains(QStringLiteral(">  two blanks  </text>"))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral(">a<u c=\"0001\"/>b&#13;c</text>"))) << xml.toStdString();
}

// The text writer copies plain characters eight at a time: every kind of character that ends
// such a run, at every place in and after a block of eight, in a text and in an attribute
// value, must give the bytes of Qt's stream writer; long texts of escapes and of characters
// wider in UTF-8 make room as they go.
TEST(RVXml, TextWriterRunsGiveTheStreamWritersBytes)
{
    const QList<QString> enders = {QStringLiteral("<"), QStringLiteral(">"), QStringLiteral("&"), QStringLiteral("\""),
                                   QStringLiteral("\t"), QStringLiteral("\n"), QStringLiteral("\r"), QString(QChar(0x0001)),
                                   QString(QChar(0x001F)), QString(QChar(0x007F)), QString(QChar(0x00E9)),
                                   QString(QChar(0x4E2D)), QStringLiteral("\U0001F600"), QString(QChar(0xD800)),
                                   QString(QChar(0xDC00)), QString(QChar(0xFFFE)), QString(QChar(0xE000))};
    RVDocument doc(std::make_shared<RVStyle>(RVStyle::MakeScrollSheet()));
    for (const QString &e : enders)
        for (int at = 0; at <= 17; ++at) {
            QString text = QStringLiteral("abcdefghijklmnopqrstu");
            text.insert(at, e);
            doc.AddNL(text, 0, 0);
            doc.GetItem(doc.ItemCount() - 1).Tag = text;
        }
    doc.AddNL(QString(5000, QLatin1Char('&')) + QStringLiteral("x"), 0, 0);
    doc.AddNL(QString(3000, QChar(0x4E2D)) + QStringLiteral("<") + QString(3000, QLatin1Char('y')), 0, 0);
    doc.GetItem(doc.ItemCount() - 1).Tag = QString(2000, QLatin1Char('"'));

    const QByteArray xml = RVXml::WriteXml(doc);
    QByteArray viaStream;
    QXmlStreamWriter w(&viaStream);
    w.writeStartDocument();
    RVXml::WriteXml(doc, w);
    w.writeEndDocument();
    ASSERT_EQ(xml.size(), viaStream.size());
    EXPECT_TRUE(xml == viaStream) << "first difference at byte "
                                  << std::mismatch(xml.begin(), xml.end(), viaStream.begin()).first - xml.begin();
    RVDocument back(std::make_shared<RVStyle>());
    RVXml::ReadXml(xml, back);
    EXPECT_EQ(RVStream::SaveRVF(back), RVStream::SaveRVF(doc));
}

TEST(RVXml, ControlsCarryTypedPropertiesAndForeignBodiesAsBase64)
{
    const QString xml = QString::fromUtf8(RVXml::WriteXml(ControlsDocument()));
    EXPECT_TRUE(xml.contains(QStringLiteral("<prop name=\"Width\" type=\"int\">10</prop>"))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<prop name=\"Visible\" type=\"bool\">1</prop>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("class=\"TForeign\"")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<body>") + QString::fromLatin1(ForeignBody().toBase64()) + QStringLiteral("</body>")));
}

TEST(RVXml, ReadsOneDocumentInsideAFileOfTheCaller)
{
    const RVDocument doc = MakeFullDocument();
    QByteArray file;
    QXmlStreamWriter w(&file);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("topic"));
    w.writeStartElement(QStringLiteral("helptextscroll"));
    RVXml::WriteXml(doc, w, 2);
    w.writeCharacters(QStringLiteral("\n  "));
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();

    QXmlStreamReader r(file);
    while (!(r.isStartElement() && r.name() == RVXml::kDocumentElement))
        RVXml::NextToken(r);
    RVDocument back;
    RVXml::ReadXml(r, back);
    EXPECT_TRUE(r.isEndElement() && r.name() == RVXml::kDocumentElement);
    EXPECT_EQ(RVStream::SaveRVF(back), RVStream::SaveRVF(doc));
}

TEST(RVXml, ControlActionsAsTheStreamTellsThem)
{
    const RVDocument doc = MakeFullDocument();
    int before = 0, after = 0, loaded = 0;
    RVXmlWriteOptions wo;
    wo.OnControlAction = [&](RVControlAction a, int, RVControl *c) {
        if (a == rvcaBeforeRVFSave) {
            ++before;
            c->SetProperty(QStringLiteral("Dropped"), QStringLiteral("only in the file"));
        } else if (a == rvcaAfterRVFSave) {
            ++after;
        }
    };
    const QByteArray xml = RVXml::WriteXml(doc, wo);
    EXPECT_EQ(before, 3);
    EXPECT_EQ(after, 3);
    EXPECT_TRUE(xml.contains("only in the file"));
    EXPECT_EQ(RVStream::SaveRVF(doc), RVStream::SaveRVF(MakeFullDocument())); // the document's own controls kept
    RVXmlReadOptions ro;
    ro.OnControlAction = [&](RVControlAction a, int, RVControl *) { loaded += a == rvcaAfterRVFLoad; };
    RVDocument back;
    RVXml::ReadXml(xml, back, ro);
    EXPECT_EQ(loaded, 3);
}

QByteArray Nested(int depth)
{
    QByteArray inner = "<items><text style=\"0\" para=\"0\" break=\"para\">deep</text></items>";
    for (int i = 0; i < depth; ++i)
        inner = "<items><table para=\"0\" break=\"para\" rows=\"1\" cols=\"1\"><row><cell>" + inner +
                "</cell></row></table></items>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><document version=\"1\">" + inner + "</document>";
}

TEST(RVXml, SixteenNestedTablesReadSeventeenAreRefused)
{
    RVDocument doc;
    EXPECT_NO_THROW(RVXml::ReadXml(Nested(16), doc));
    EXPECT_THROW(RVXml::ReadXml(Nested(17), doc), Exception);
}

struct BadCase {
    const char *name;
    QByteArray xml;
    const char *expect; // what the message says
};

class XmlBadFile : public ::testing::TestWithParam<BadCase> {};

TEST_P(XmlBadFile, ClearErrorTargetUnchanged)
{
    RVDocument target = MakeFullDocument();
    const QByteArray before = RVStream::SaveRVF(target);
    RVXmlReadOptions opt;
    opt.MaxBinaryBytes = 1000;
    try {
        RVXml::ReadXml(GetParam().xml, target, opt);
        FAIL() << "accepted";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("line "))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QLatin1String(GetParam().expect))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("column "))) << e.Message().toStdString();
    }
    EXPECT_EQ(RVStream::SaveRVF(target), before);
}

const QByteArray kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
const QByteArray kGood = RVXml::WriteXml(PictureFormatsDocument());

INSTANTIATE_TEST_SUITE_P(
    Files, XmlBadFile,
    ::testing::Values(
        BadCase{"Truncated", kGood.left(kGood.size() * 2 / 3), ""},
        BadCase{"TruncatedAfterLastItem", kGood.left(kGood.lastIndexOf("</items>")), "Premature end"},
        BadCase{"DoctypeWithEntity", kHead + "<!DOCTYPE document [<!ENTITY x \"boom\">]><document><items><text>&x;</text></items></document>", "DOCTYPE"},
        BadCase{"SeventeenNestedTables", Nested(17), "nested too deeply"},
        BadCase{"Base64Garbage", kHead + "<document><items><picture break=\"para\" format=\"png\"><data>@@not*base64@@</data></picture></items></document>", "not base64"},
        BadCase{"PictureOverLimit", kHead + "<document><items><picture break=\"para\"><data>" + QByteArray(2000, 'A') + "</data></picture></items></document>", "larger than 1000"},
        BadCase{"ControlBodyOverLimit", kHead + "<document><items><control break=\"para\" class=\"TX\"><body>" + QByteArray(2000, 'A').toBase64() + "</body></control></items></document>", "larger than 1000"},
        BadCase{"UnknownElement", kHead + "<document><items><text style=\"0\" break=\"para\">a<b>bold</b></text></items></document>", "unknown element <b>"},
        BadCase{"UnknownItem", kHead + "<document><items><paragraph/></items></document>", "unknown element <paragraph>"},
        BadCase{"RootPage", kHead + "<page><items/></page>", "<document> element was expected"},
        BadCase{"NoItems", kHead + "<document/>", "no items"},
        BadCase{"TextBetweenItems", kHead + "<document><items>stray<text break=\"para\">a</text></items></document>", "text where none belongs"},
        BadCase{"BadNumber", kHead + "<document><items><text style=\"x\" break=\"para\">a</text></items></document>", "bad value \"x\" of style"},
        BadCase{"NegativeTextStyle", kHead + "<document><items><text style=\"-3\" break=\"para\">a</text></items></document>", "of style"},
        BadCase{"FirstItemContinues", kHead + "<document><items><text style=\"0\">a</text></items></document>", "continues no paragraph"},
        BadCase{"RowMissing", kHead + "<document><items><table break=\"para\" rows=\"2\" cols=\"1\"><row><cell><items/></cell></row></table></items></document>", "rows in a table of 2"},
        BadCase{"CellUnderMergedCell", kHead + "<document><items><table break=\"para\" rows=\"1\" cols=\"2\"><row><cell colspan=\"2\"><items/></cell><cell><items/></cell></row></table></items></document>", "under a merged cell"},
        BadCase{"SpanOutsideTable", kHead + "<document><items><table break=\"para\" rows=\"1\" cols=\"1\"><row><cell rowspan=\"2\"><items/></cell></row></table></items></document>", "of rowspan"},
        BadCase{"NewerVersion", kHead + "<document version=\"2\"><items/></document>", "version 2"},
        BadCase{"BadEscape", kHead + "<document><items><text break=\"para\" tag-u=\"\\q\">a</text></items></document>", "bad escape"},
        BadCase{"DataAfterRoot", kHead + "<document><items/></document><document/>", "Extra content"},
        BadCase{"NotXml", QByteArray("\x00\x01garbage", 9), ""},
        BadCase{"Empty", QByteArray(), "Premature end"}),
    [](const auto &info) { return std::string(info.param.name); });

// A whole file is read by the plain reader unless it leaves the writer's form; either way
// the answer must be Qt's reader's: the same document, or the same error.
struct Answer {
    bool read = false;
    QString what; // the stream bytes read, or the error
};

Answer ReadAs(const QByteArray &xml, bool plain)
{
    RVXmlReadOptions opt;
    opt.PlainReader = plain;
    opt.MaxBinaryBytes = 4000;
    RVDocument doc;
    try {
        RVXml::ReadXml(xml, doc, opt);
        return {true, QString::fromLatin1(RVStream::SaveRVF(doc).toHex())};
    } catch (const std::exception &e) {
        return {false, QString::fromUtf8(e.what())};
    }
}

void ExpectSameAnswer(const QByteArray &xml)
{
    const Answer plain = ReadAs(xml, true), qt = ReadAs(xml, false);
    EXPECT_EQ(plain.read, qt.read) << xml.toStdString() << "\nplain: " << plain.what.toStdString()
                                   << "\nQt: " << qt.what.toStdString();
    EXPECT_EQ(plain.what, qt.what) << xml.toStdString();
}

struct FormCase {
    const char *name;
    QByteArray xml;
    int reads; // 1 read, 0 refused, -1 as Qt's reader says
};

class XmlFileForms : public ::testing::TestWithParam<FormCase> {};

TEST_P(XmlFileForms, PlainReaderAnswersAsQtReader)
{
    ExpectSameAnswer(GetParam().xml);
    if (GetParam().reads >= 0) {
        const Answer a = ReadAs(GetParam().xml, true);
        EXPECT_EQ(a.read, GetParam().reads == 1) << a.what.toStdString();
    }
}

// DEL, NEL, line separator, noncharacters XML still carries, the last code point.
const QByteArray kRare = "\x7F \xC2\x85 \xE2\x80\xA8 \xEF\xB7\x90 \xEF\xBF\xBC \xF0\x9F\xBF\xBE \xF4\x8F\xBF\xBF";

QByteArray Doc(const QByteArray &items) { return kHead + "<document version=\"1\"><items>" + items + "</items></document>"; }
QByteArray TextItem(const QByteArray &attrs, const QByteArray &content)
{
    return "<text break=\"para\"" + attrs + ">" + content + "</text>";
}

INSTANTIATE_TEST_SUITE_P(
    Files, XmlFileForms,
    ::testing::Values(
        FormCase{"References", Doc(TextItem("", "&lt;&gt;&amp;&quot;&apos; &#65;&#x42;&#x1F600;&#13;&#x9; end")), 1},
        FormCase{"ReferencesInAttribute", Doc(TextItem(" tag=\"&lt;&amp;&#10;&#9;&#13;&#x1F600;&quot;'\"", "a")), 1},
        FormCase{"SingleQuotesAndBlanks", Doc("<text  break = 'para'\n tag='a\"b' >x</text >"), 1},
        FormCase{"EmptyElementsAndEscapes", Doc(TextItem("", "a<u c=\"0001\"/>b<checkpoint name=\"c\" tag=\"\" raiseevent=\"0\"/>")), 1},
        FormCase{"Comments", Doc("<!-- c -->" + TextItem("", "a<!-- x -->b")), 1},
        FormCase{"ProcessingInstruction", Doc(TextItem("", "a<?pi x?>b")), 1},
        FormCase{"Cdata", Doc(TextItem("", "<![CDATA[a<b>&]]>")), 1},
        FormCase{"CrLfInText", Doc(TextItem("", "a\r\nb\rc")), 1},
        FormCase{"BreaksInAttribute", Doc(TextItem(" tag=\"a\tb\nc\r\nd\"", "x")), 1},
        FormCase{"ReplacementCharacter", Doc(TextItem("", "\xEF\xBF\xBD")), 1},
        FormCase{"PrivateUseAndNonBmp", Doc(TextItem("", "\xEE\x80\x80\xF0\x9F\x98\x80")), 1},
        FormCase{"RareCharacters", Doc(TextItem(" tag=\"" + kRare + "\"", kRare)), 1},
        FormCase{"RareCharacterReferences", Doc(TextItem(" tag=\"&#x7F;&#x85;&#xFDD0;&#x1FFFE;\"", "&#x7F;&#x85;&#x2028;&#xFDD0;&#xFFFC;&#x1FFFE;&#x10FFFF;")), 1},
        FormCase{"Bom", "\xEF\xBB\xBF" + Doc(TextItem("", "a")), -1},
        FormCase{"NoDeclaration", "<document><items>" + TextItem("", "a") + "</items></document>", 1},
        FormCase{"DeclarationInSingleQuotes", "<?xml version='1.0' encoding='UTF-8'?><document><items/></document>", 1},
        FormCase{"BlanksAfterRoot", Doc(TextItem("", "a")) + "\n \t\n", 1},
        FormCase{"DefaultNamespace", kHead + "<document xmlns=\"urn:x\"><items>" + TextItem("", "a") + "</items></document>", -1},
        FormCase{"Prefixed", kHead + "<document xmlns:q=\"urn:q\"><items><q:text break=\"para\">a</q:text></items></document>", -1},
        FormCase{"UndeclaredPrefix", Doc("<q:text break=\"para\">a</q:text>"), 0},
        FormCase{"BadUtf8", Doc(TextItem("", "a\xC3(b")), 0},
        FormCase{"TruncatedUtf8", Doc(TextItem("", "a\xE2\x82")), 0},
        FormCase{"EncodedSurrogate", Doc(TextItem("", "\xED\xA0\x80")), 0},
        FormCase{"OverlongUtf8", Doc(TextItem("", "\xC0\xBC")), 0},
        FormCase{"NonCharacter", Doc(TextItem("", "\xEF\xBF\xBE")), 0},
        FormCase{"ControlCharacter", Doc(TextItem("", "a\x01")), 0},
        FormCase{"Nul", Doc(TextItem("", QByteArray("a\0b", 3))), 0},
        FormCase{"CdataEndInText", Doc(TextItem("", "a]]>b")), -1},
        FormCase{"BracketsInText", Doc(TextItem("", "a]] ]>b]")), 1},
        FormCase{"UnknownEntity", Doc(TextItem("", "&nbsp;")), 0},
        FormCase{"UnterminatedReference", Doc(TextItem("", "&amp b")), 0},
        FormCase{"ReferenceToNul", Doc(TextItem("", "&#0;")), 0},
        FormCase{"ReferenceToNonCharacter", Doc(TextItem("", "&#xFFFE;")), 0},
        FormCase{"ReferenceToSurrogate", Doc(TextItem("", "&#xD800;")), 0},
        FormCase{"ReferenceBeyondUnicode", Doc(TextItem("", "&#x110000;")), 0},
        FormCase{"ReferenceLongDigits", Doc(TextItem("", "&#0000000065;")), -1},
        FormCase{"ReferenceCapitalX", Doc(TextItem("", "&#X41;")), 0},
        FormCase{"ReferenceBetweenItems", Doc("&#32;" + TextItem("", "a")), -1},
        FormCase{"DuplicateAttribute", Doc("<text break=\"para\" tag=\"a\" tag=\"b\">x</text>"), 0},
        FormCase{"AttributesWithoutBlank", Doc("<text break=\"para\"tag=\"a\">x</text>"), 0},
        FormCase{"LessThanInAttribute", Doc(TextItem(" tag=\"a<b\"", "x")), 0},
        FormCase{"GreaterThanInAttribute", Doc(TextItem(" tag=\"a>b\"", "x")), 1},
        FormCase{"UnquotedAttribute", Doc("<text break=para>x</text>"), 0},
        FormCase{"UnterminatedAttribute", Doc("<text break=\"para>x</text>"), 0},
        FormCase{"MismatchedEnd", Doc("<text break=\"para\">x</texts>"), 0},
        FormCase{"NonAsciiName", Doc("<text\xC3\xBC break=\"para\">x</text\xC3\xBC>"), 0},
        FormCase{"NameStartingWithDigit", Doc("<1text break=\"para\">x</1text>"), 0},
        FormCase{"SecondRoot", Doc(TextItem("", "a")) + "<document><items/></document>", 0},
        FormCase{"TextAfterRoot", Doc(TextItem("", "a")) + "x", 0},
        FormCase{"TextBeforeRoot", kHead + "x<document><items/></document>", 0},
        FormCase{"DeclarationOnly", kHead, 0},
        FormCase{"OpenAtEnd", kHead + "<document><items>" + TextItem("", "a"), 0},
        FormCase{"Doctype", kHead + "<!DOCTYPE document><document><items/></document>", 0},
        FormCase{"UnknownItemElement", Doc("<paragraph/>"), 0}),
    [](const auto &info) { return std::string(info.param.name); });

// Damaged copies of the writer's files, byte by byte: wherever the plain reader reads, it reads
// what Qt's reader reads.
TEST(RVXml, DamagedFilesAnswerAsQtReader)
{
    RVDocument prose(std::make_shared<RVStyle>(RVStyle::MakeScrollSheet()));
    for (int i = 0; i < 8; ++i)
        prose.AddNL(QStringLiteral("Words & <marks> of paragraph %1, \"quoted\" and 'single' ]] > ").arg(i), i % 3, -1);
    const std::vector<QByteArray> files = {RVXml::WriteXml(UnicodeDocument()), RVXml::WriteXml(NestedTablesDocument()),
                                           RVXml::WriteXml(ControlsDocument()), RVXml::WriteXml(ListsDocument()),
                                           RVXml::WriteXml(prose)};
    const QByteArray bytes[] = {"<", ">", "&", ";", "\"", "'", "/", "=", "]", "#", "x", " ", "\t", "\r", "\n", "a", "-",
                                QByteArray(1, '\0'), "\xC3", "\xBF", "\xFF", "&amp;", "&#x41;", "<!--", "]]>", "<u c=\"41\"/>"};
    QRandomGenerator rng(74);
    int readAlike = 0;
    for (int n = 0; n < 5000; ++n) {
        QByteArray xml = files[size_t(n) % files.size()];
        for (int edits = 1 + int(rng.bounded(3)); edits > 0; --edits) {
            const qsizetype at = qsizetype(rng.bounded(quint32(xml.size())));
            const QByteArray &b = bytes[rng.bounded(quint32(std::size(bytes)))];
            switch (rng.bounded(3)) {
            case 0: xml.replace(at, 1, b); break;
            case 1: xml.insert(at, b); break;
            default: xml.remove(at, 1 + qsizetype(rng.bounded(4))); break;
            }
        }
        const Answer plain = ReadAs(xml, true), qt = ReadAs(xml, false);
        ASSERT_EQ(plain.read, qt.read) << xml.toStdString() << "\nplain: " << plain.what.toStdString()
                                       << "\nQt: " << qt.what.toStdString();
        ASSERT_EQ(plain.what, qt.what) << xml.toStdString();
        readAlike += plain.read;
    }
    EXPECT_GT(readAlike, 300); // the damage left many files readable, so both readers were compared on them
}

} // namespace
