// The translation XML files: names, line files by text search, document files with root
// "topic", the preparation of documents before writing and the bullet repair after reading.

#include "translation/qv_TrXmlFiles.h"

#include "common/qv_UITexts.h"
#include "dialogs/qv_HotImage.h"
#include "editor/OleContainer.h"
#include "editor/qv_EditorAdaptations.h"
#include "platform/richtext/RVTable.h"
#include "platform/richtext/RVXml.h"
#include "platform/system/Exception.h"
#include "platform/system/Log.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qv;

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

QString Lint(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file});
    if (!p.waitForFinished(60000))
        return QStringLiteral("xmllint did not run");
    return p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAllStandardError());
}

// What Python's ElementTree sees: the root's tag and attributes in order, the child tags in
// order and, per child, the texts of its "text" elements joined.
QJsonObject PythonView(const QString &file)
{
    static const char *script = R"PY(
import json, sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
out = {"root": root.tag, "attributes": [[k, v] for k, v in root.attrib.items()], "children": [], "texts": {}}
for child in root:
    out["children"].append(child.tag)
    out["texts"][child.tag] = "".join("".join(t.itertext()) for t in child.iter("text"))
print(json.dumps(out))
)PY";
    QProcess p;
    p.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(script), file});
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

QByteArray PngBytes(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(qRgb(200, 10, 10));
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "png");
    return bytes;
}

void WriteFile(const QString &name, const QByteArray &bytes)
{
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Lines the log got while the object lived.
class LogCapture {
public:
    LogCapture() : m_handle(AddLogSink([this](const QString &l) { lines << l; })) {}
    ~LogCapture() { RemoveLogSink(m_handle); }
    bool Has(const QString &part) const
    {
        for (const QString &l : lines)
            if (l.contains(part))
                return true;
        return false;
    }
    QStringList lines;

private:
    int m_handle;
};

class TrXmlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        InstallEditorAdaptations();
        RegisterHotImageClass();
        RVControlRegistry::Instance().RegisterClass(QStringLiteral("TOleContainer"),
                                                    [] { return std::make_unique<TOleContainer>(); });
    }
    void SetUp() override { ASSERT_TRUE(LoadUILanguage(QStringLiteral("English"))); }
    void TearDown() override { LoadUILanguage(QStringLiteral("English")); }
    QTemporaryDir dir;
    QString Path(const QString &name) const { return dir.filePath(name); }
};

// ---- names ----

TEST_F(TrXmlTest, SectionAndPageNamesFollowTheInterfaceLanguage)
{
    const struct {
        const char *key;
        const char *english;
        const char *german;
    } rows[] = {
        {"IDS_PROJECT_SETTINGS", "[Manual] French Project Settings.xml", "[Manual] French Projekteinstellungen.xml"},
        {"IDS_CONTENTS", "[Manual] French Contents.xml", "[Manual] French Inhalt.xml"},
        {"IDS_INDEX", "[Manual] French Index.xml", "[Manual] French Index.xml"},
        {"IDS_DOCUMENTATION", "[Manual] French Documentation.xml", "[Manual] French Dokumentation.xml"},
        {"IDS_VARIABLES", "[Manual] French Variables.xml", "[Manual] French Variablen.xml"},
        {"IDS_STRINGS", "[Manual] French Strings.xml", "[Manual] French Zeichenfolgen.xml"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(TrXmlSectionFileName(QStringLiteral("Manual"), QStringLiteral("French"), QLatin1String(row.key)),
                  QString::fromUtf8(row.english));
    EXPECT_EQ(TrXmlPageFileName(false, QStringLiteral("Intro")), QStringLiteral("[Topic] Intro.xml"));
    EXPECT_EQ(TrXmlPageFileName(true, QStringLiteral("Note1")), QStringLiteral("[Popup] Note1.xml"));

    // A set exported with an English interface is not found by a German one.
    const QString englishContents = Path(TrXmlSectionFileName(QStringLiteral("Manual"), QStringLiteral("French"),
                                                              QStringLiteral("IDS_CONTENTS")));
    WriteFile(englishContents, TTrXmlLineFileWriter(QStringLiteral("Manual"), QStringLiteral("French")).Bytes());
    ASSERT_TRUE(LoadUILanguage(QStringLiteral("German")));
    for (const auto &row : rows)
        EXPECT_EQ(TrXmlSectionFileName(QStringLiteral("Manual"), QStringLiteral("French"), QLatin1String(row.key)),
                  QString::fromUtf8(row.german));
    EXPECT_EQ(TrXmlPageFileName(false, QStringLiteral("Intro")), QStringLiteral("[Thema] Intro.xml"));
    TTrXmlLineFileReader reader;
    EXPECT_EQ(reader.LoadFromFile(Path(TrXmlSectionFileName(QStringLiteral("Manual"), QStringLiteral("French"),
                                                            QStringLiteral("IDS_CONTENTS"))),
                                  QStringLiteral("Manual"), QStringLiteral("French")),
              TrXmlFileStatus::Missing);
}

TEST_F(TrXmlTest, PageFileNamesThatWouldLeaveTheFolderAreRefusedAndLogged)
{
    const QString folder = Path(QStringLiteral("XML"));
    QDir().mkpath(folder);
    for (const char *cs : {"../../etc/passwd", "/etc/passwd", "..\\..\\x", "sub/../../x", "a/b"}) {
        LogCapture log;
        EXPECT_FALSE(TrXmlPagePath(folder, false, QLatin1String(cs))) << cs;
        EXPECT_TRUE(log.Has(QStringLiteral("would leave the folder"))) << cs;
    }
    const auto intro = TrXmlPagePath(folder, true, QStringLiteral("Note1"));
    ASSERT_TRUE(intro);
    EXPECT_EQ(*intro, folder + QStringLiteral("/[Popup] Note1.xml"));
    // A name of dots stays a file name inside the folder.
    const auto dots = TrXmlPagePath(folder, false, QStringLiteral(".."));
    ASSERT_TRUE(dots);
    EXPECT_EQ(QFileInfo(*dots).absolutePath(), QFileInfo(folder).absoluteFilePath());
}

// ---- line files ----

TEST_F(TrXmlTest, LineFilesHaveTheBytesTheFormatFixes)
{
    TTrXmlLineFileWriter contents(QStringLiteral("Manual"), QStringLiteral("French"));
    contents.AddEntry(QStringLiteral("contentsentry"), 5, QStringLiteral("A & <B>"));
    contents.AddEntry(QStringLiteral("contentsentry"), 50, QStringLiteral("Fünfzig"));
    const QByteArray expectedContents =
        "\xEF\xBB\xBF"
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<topic project=\"Manual\" language=\"French\">\r\n"
        "<contentsentry id=\"5\">A & <B></contentsentry>\r\n"
        "<contentsentry id=\"50\">F\xC3\xBCnfzig</contentsentry>\r\n"
        "</topic>";
    EXPECT_EQ(contents.Bytes(), expectedContents);

    TTrXmlLineFileWriter strings(QStringLiteral("Manual"), QStringLiteral("French"));
    strings.AddEntry(QStringLiteral("string"), QStringLiteral("IDS_FOOD"), QStringLiteral("Fish & Chips"));
    strings.AddEntry(QStringLiteral("string"), QStringLiteral("IDS_TWO"), QStringLiteral("Line one\r\nLine two"));
    const QByteArray expectedStrings =
        "\xEF\xBB\xBF"
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<topic project=\"Manual\" language=\"French\">\r\n"
        "<string id=\"IDS_FOOD\">Fish &amp; Chips</string>\r\n"
        "<string id=\"IDS_TWO\">Line one\r\nLine two</string>\r\n"
        "</topic>";
    EXPECT_EQ(strings.Bytes(), expectedStrings);

    // Written through a file, the bytes are the same.
    strings.SaveToFile(Path(QStringLiteral("s.xml")));
    QFile f(Path(QStringLiteral("s.xml")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), expectedStrings);
}

TEST_F(TrXmlTest, LineFileWithoutMarkupCharactersIsWellFormedToo)
{
    TTrXmlLineFileWriter w(QStringLiteral("Manual"), QStringLiteral("French"));
    w.AddEntry(QStringLiteral("indexentry"), 3, QStringLiteral("Mot-clé"));
    w.AddEntry(QStringLiteral("projecttitle"), QString(), QStringLiteral("Titre du projet"));
    w.AddEntry(QStringLiteral("string"), QStringLiteral("IDS_X"), QStringLiteral("Fish & Chips")); // escaped: fine
    w.SaveToFile(Path(QStringLiteral("clean.xml")));
    EXPECT_EQ(Lint(Path(QStringLiteral("clean.xml"))), QString());
}

TEST_F(TrXmlTest, LineFileReaderFindsEntriesByTextSearch)
{
    const QByteArray file =
        "\xEF\xBB\xBF"
        "<?XML VERSION=\"1.0\" ENCODING=\"utf-8\"?>\r\n"
        "<Topic Project=\"manual\" Language=\"FRENCH\">\r\n"
        "<contentsentry id=\"50\">Fifty</contentsentry>\r\n"
        "<CONTENTSENTRY ID=\"5\">Five</ContentsEntry>\r\n"
        "<contentsentry id=\"5\">Second five</contentsentry>\r\n"
        "<string id=\"IDS_FOOD\">Fish &amp; Chips</string>\r\n"
        "<string id=\"IDS_AMP\">&amp;amp;</string>\r\n"
        "<string id=\"IDS_TWO\">Line one\r\nLine two</string>\r\n"
        "<indexentry id=\"7\">no closing tag\r\n"
        "<projecttitle>A & <B></projecttitle>\r\n"
        "<copyright>(c)</copyright>\r\n"
        "</topic>";
    TTrXmlLineFileReader r;
    ASSERT_EQ(r.Load(file, QStringLiteral("Manual"), QStringLiteral("French")), TrXmlFileStatus::Ok);
    const struct {
        const char *element, *id;
        std::optional<QString> text;
    } rows[] = {
        {"contentsentry", "5", QStringLiteral("Five")},   // not 50; other letter case; the first of two
        {"contentsentry", "50", QStringLiteral("Fifty")},
        {"contentsentry", "6", std::nullopt},
        {"string", "IDS_FOOD", QStringLiteral("Fish & Chips")},
        {"string", "IDS_AMP", QStringLiteral("&amp;")},
        {"string", "IDS_TWO", QStringLiteral("Line one\r\nLine two")},
        {"indexentry", "7", std::nullopt},
        {"projecttitle", nullptr, QStringLiteral("A & <B>")},
    };
    for (const auto &row : rows)
        EXPECT_EQ(r.Entry(QLatin1String(row.element), row.id ? QString::fromLatin1(row.id) : QString()), row.text)
            << row.element << " " << (row.id ? row.id : "");

    // Element after element, as the general settings file is read.
    qsizetype from = 0;
    EXPECT_EQ(r.EntryFrom(QStringLiteral("projecttitle"), QString(), from), QStringLiteral("A & <B>"));
    EXPECT_EQ(r.EntryFrom(QStringLiteral("copyright"), QString(), from), QStringLiteral("(c)"));
    EXPECT_EQ(r.EntryFrom(QStringLiteral("projecttitle"), QString(), from), std::nullopt);

    // Written and read back: a string holding "&amp;" itself survives.
    TTrXmlLineFileWriter w(QStringLiteral("Manual"), QStringLiteral("French"));
    w.AddEntry(QStringLiteral("string"), QStringLiteral("IDS_AMP"), QStringLiteral("&amp;"));
    EXPECT_TRUE(w.Bytes().contains("<string id=\"IDS_AMP\">&amp;amp;</string>"));
    ASSERT_EQ(r.Load(w.Bytes(), QStringLiteral("Manual"), QStringLiteral("French")), TrXmlFileStatus::Ok);
    EXPECT_EQ(r.Entry(QStringLiteral("string"), QStringLiteral("IDS_AMP")), QStringLiteral("&amp;"));
}

TEST_F(TrXmlTest, LineFileRecognition)
{
    const QByteArray good = TTrXmlLineFileWriter(QStringLiteral("Manual"), QStringLiteral("French")).Bytes();
    TTrXmlLineFileReader r;
    EXPECT_EQ(r.Load(good, QStringLiteral("Manual"), QStringLiteral("French")), TrXmlFileStatus::Ok);
    EXPECT_EQ(r.Load(good, QStringLiteral("Other"), QStringLiteral("French")), TrXmlFileStatus::OtherProjectOrLanguage);
    EXPECT_EQ(r.Load(good, QStringLiteral("Manual"), QStringLiteral("German")), TrXmlFileStatus::OtherProjectOrLanguage);
    EXPECT_EQ(r.Load(QByteArray(good).replace("<?xml", "<?xmm"), QStringLiteral("Manual"), QStringLiteral("French")),
              TrXmlFileStatus::NotOurs);
    // Line 2 before line 1 is not found: it is searched for after the declaration.
    EXPECT_EQ(r.Load("<topic project=\"Manual\" language=\"French\">\r\n<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
                     QStringLiteral("Manual"), QStringLiteral("French")),
              TrXmlFileStatus::OtherProjectOrLanguage);

    // Not valid UTF-8: refused as not ours, with the offset of the bad byte in the log.
    QByteArray bad = good;
    bad.insert(good.indexOf("<topic") + 14, "\xC3\x28");
    LogCapture log;
    EXPECT_EQ(r.Load(bad, QStringLiteral("Manual"), QStringLiteral("French"), QStringLiteral("bad.xml")),
              TrXmlFileStatus::NotOurs);
    EXPECT_TRUE(log.Has(QStringLiteral("byte offset %1").arg(good.indexOf("<topic") + 14))) << log.lines.join('\n').toStdString();
    EXPECT_EQ(r.Entry(QStringLiteral("contentsentry"), QStringLiteral("1")), std::nullopt);
    EXPECT_EQ(r.LoadFromFile(Path(QStringLiteral("none.xml")), QStringLiteral("Manual"), QStringLiteral("French")),
              TrXmlFileStatus::Missing);
}

// A line file saved again by an XML tool (declaration in single quotes) has its texts read as
// an XML parser reads them; our own files keep their texts as written, "&amp;" included.
TEST_F(TrXmlTest, ALineFileSavedByAnXmlToolHasItsEscapesRead)
{
    const QByteArray tool = "<?xml version='1.0' encoding='UTF-8'?>\n<topic project=\"Manual\" language=\"French\">\n"
                            "<contentsentry id=\"1\">a &lt;b&gt; &amp; &quot;c&quot; &apos;d&apos; &#233;&#xE9; &amp;amp;</contentsentry>\n"
                            "<contentsentry id=\"2\">&unknown; &#xD800; &#0; &</contentsentry>\n"
                            "<string id=\"S\">x &amp;amp; y</string>\n</topic>";
    TTrXmlLineFileReader r;
    ASSERT_EQ(r.Load(tool, QStringLiteral("Manual"), QStringLiteral("French")), TrXmlFileStatus::Ok);
    EXPECT_EQ(r.Entry(QStringLiteral("contentsentry"), QStringLiteral("1")),
              QStringLiteral("a <b> & \"c\" 'd' \u00e9\u00e9 &amp;"));
    EXPECT_EQ(r.Entry(QStringLiteral("contentsentry"), QStringLiteral("2")), QStringLiteral("&unknown; &#xD800; &#0; &"));
    EXPECT_EQ(r.Entry(QStringLiteral("string"), QStringLiteral("S")), QStringLiteral("x &amp; y"));

    // Other tools' declarations of the same: spacing, lower case, a standalone mark.
    for (const char *decl : {"<?xml version = \"1.0\"  encoding=\"utf-8\" standalone=\"yes\" ?>",
                             "<?xml version='1.0' encoding='utf-8' standalone='no'?>"}) {
        QByteArray other = QByteArray(tool).replace("<?xml version='1.0' encoding='UTF-8'?>", decl);
        ASSERT_EQ(r.Load(other, QStringLiteral("Manual"), QStringLiteral("French")), TrXmlFileStatus::Ok) << decl;
        EXPECT_EQ(r.Entry(QStringLiteral("string"), QStringLiteral("S")), QStringLiteral("x &amp; y")) << decl;
    }
    for (const char *decl : {"<?xml version='1.1' encoding='UTF-8'?>", "<?xml version='1.0' encoding='ISO-8859-1'?>",
                             "<?xml version=\"1.0' encoding='UTF-8'?>"})
        EXPECT_EQ(r.Load(QByteArray(tool).replace("<?xml version='1.0' encoding='UTF-8'?>", decl), QStringLiteral("Manual"),
                         QStringLiteral("French")),
                  TrXmlFileStatus::NotOurs)
            << decl;

    QByteArray ours = QByteArray(tool).replace("'1.0'", "\"1.0\"").replace("'UTF-8'", "\"UTF-8\"");
    ASSERT_EQ(r.Load(ours, QStringLiteral("Manual"), QStringLiteral("French")), TrXmlFileStatus::Ok);
    EXPECT_EQ(r.Entry(QStringLiteral("contentsentry"), QStringLiteral("1")),
              QStringLiteral("a &lt;b&gt; &amp; &quot;c&quot; &apos;d&apos; &#233;&#xE9; &amp;amp;"));
    EXPECT_EQ(r.Entry(QStringLiteral("string"), QStringLiteral("S")), QStringLiteral("x &amp; y"));
}

// A line file is bounded by what a translation holds: the file by its size before it is read
// (a sparse file of 100 MB costs nothing), each line before anything is decoded; the refusal
// names the file and the line.
TEST_F(TrXmlTest, LineFilesAndTheirLinesAreBoundedByWhatATranslationHolds)
{
    TTrXmlLineFileWriter w(QStringLiteral("Manual"), QStringLiteral("French"));
    w.AddEntry(QStringLiteral("contentsentry"), QStringLiteral("1"), QString(300, QChar(0x00E9)));
    w.AddEntry(QStringLiteral("contentsentry"), QStringLiteral("2"), QStringLiteral("Zwei"));
    const QByteArray normal = w.Bytes();
    TTrXmlLineFileWriter big(QStringLiteral("Manual"), QStringLiteral("French"));
    big.AddEntry(QStringLiteral("contentsentry"), QStringLiteral("1"), QStringLiteral("Eins"));
    big.AddEntry(QStringLiteral("contentsentry"), QStringLiteral("2"), QString(int(kMaxTrXmlLineBytes), QLatin1Char('t')));
    const QByteArray longLine = big.Bytes();
    // Many lines of ordinary length make a large file that is still within its bound.
    TTrXmlLineFileWriter many(QStringLiteral("Manual"), QStringLiteral("French"));
    for (int i = 0; i < 20000; ++i)
        many.AddEntry(QStringLiteral("contentsentry"), QString::number(i), QString(200, QLatin1Char('m')));
    const QByteArray manyLines = many.Bytes();

    TTrXmlLineFileReader r;
    const struct {
        const char *what;
        QByteArray bytes;
        TrXmlFileStatus status;
        QString refusal;
    } cases[] = {
        {"titles of 300 letters", normal, TrXmlFileStatus::Ok, {}},
        {"twenty thousand entries", manyLines, TrXmlFileStatus::Ok, {}},
        {"a line above the bound", longLine, TrXmlFileStatus::TooLarge, QStringLiteral("long.xml: line 4 holds")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        EXPECT_EQ(r.Load(c.bytes, QStringLiteral("Manual"), QStringLiteral("French"), QStringLiteral("long.xml")), c.status);
        EXPECT_TRUE(r.Refusal().contains(c.refusal)) << r.Refusal().toStdString();
        if (!c.refusal.isEmpty()) {
            EXPECT_TRUE(log.Has(c.refusal));
            EXPECT_TRUE(r.Text().isEmpty());
        }
    }
    EXPECT_EQ(r.Load(normal, QStringLiteral("Manual"), QStringLiteral("French")), TrXmlFileStatus::Ok);
    EXPECT_EQ(r.Entry(QStringLiteral("contentsentry"), QStringLiteral("2")), QStringLiteral("Zwei"));

    // A file above the bound is refused by its size: not one byte of it is read.
    const QString huge = Path(QStringLiteral("huge.xml"));
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(normal);
        ASSERT_TRUE(f.resize(kMaxTrXmlLineFileBytes + 1));
    }
    LogCapture log;
    EXPECT_EQ(r.LoadFromFile(huge, QStringLiteral("Manual"), QStringLiteral("French")), TrXmlFileStatus::TooLarge);
    EXPECT_TRUE(r.Refusal().startsWith(huge + QStringLiteral(" holds %1 bytes").arg(kMaxTrXmlLineFileBytes + 1))) << r.Refusal().toStdString();
    EXPECT_TRUE(log.Has(huge));
}

TEST(TrXmlUtf8, StrictDecoding)
{
    const struct {
        QByteArray bytes;
        qsizetype bad; // -1: valid
    } rows[] = {
        {"plain", -1},
        {"\xEF\xBB\xBF" "F\xC3\xBCnf \xE2\x82\xAC \xF0\x9F\x98\x80", -1},
        {"a\xC3", 1},              // truncated
        {"ab\xC0\xAF", 2},         // overlong
        {"\xE0\x80\xAF", 0},       // overlong three bytes
        {"x\xED\xA0\x80", 1},      // a surrogate
        {"\xF4\x90\x80\x80", 0},   // beyond U+10FFFF
        {"ok\x80", 2},             // a lone continuation byte
        {"\xFF", 0},
    };
    for (const auto &row : rows) {
        QString text;
        qsizetype at = -1;
        EXPECT_EQ(DecodeUtf8Strict(row.bytes, text, &at), row.bad < 0) << row.bytes.toHex().toStdString();
        if (row.bad >= 0)
            EXPECT_EQ(at, row.bad) << row.bytes.toHex().toStdString();
        else
            EXPECT_EQ(text, QString::fromUtf8(row.bytes));
    }
}

// ---- document files ----

// A page with every kind of thing the system puts in: a table two deep with a merged cell,
// each registered control class and an unknown one, a hot image with its picture, a
// checkpoint, tags, a PNG, bullet and numbered lists, CJK, right-to-left text, an emoji,
// U+0001 and blanks at both ends.
RVDocument RichPage()
{
    auto style = std::make_shared<RVStyle>(RVStyle::MakeScrollSheet());
    RVListStyle bullets;
    RVListLevel b;
    b.FormatString = QString(QChar(0xB7));
    b.FontName = QStringLiteral("Symbol");
    bullets.Levels.push_back(b);
    RVListStyle numbers;
    RVListLevel n;
    n.ListType = rvlstDecimal;
    n.FormatString = QStringLiteral("%s.");
    numbers.Levels.push_back(n);
    const int bl = style->ListStyles.Add(bullets), nl = style->ListStyles.Add(numbers);
    RVParaStyle rtl;
    rtl.BiDiMode = rvbdRightToLeft;
    const int rtlPara = style->ParaStyles.Add(rtl);

    RVDocument doc(style);
    doc.AddNL(QStringLiteral("  Heading with blanks  "), 1, 0);
    doc.GetItem(0).Checkpoint = RVCheckpoint{QStringLiteral("top"), QStringLiteral("t"), false};
    doc.AddNL(QStringLiteral("link"), 4, 0);
    doc.GetItem(1).Tag = QStringLiteral("jump:Intro");
    doc.AddNL(QStringLiteral(" 漢字かな ") + QChar(0x0001) + QStringLiteral(" \U0001F600"), 0, -1);
    doc.AddNL(QStringLiteral("עברית מימין לשמאל"), 0, rtlPara);
    doc.AddListMarker(bl, 0, 1, 0);
    doc.AddNL(QStringLiteral("bullet"), 0, -1);
    doc.AddListMarker(nl, 0, 1, 0);
    doc.AddNL(QStringLiteral("numbered"), 0, -1);
    doc.AddPicture(QStringLiteral("red.png"), RVPicture::FromData(PngBytes(6, 4), "png"), 0);

    auto hot = std::make_unique<TqvHotImage>();
    hot->SetProperty(QStringLiteral("ImageName"), QStringLiteral("map.png"));
    hot->SetProperty(QStringLiteral("Width"), qlonglong(40));
    hot->SetProperty(QStringLiteral("Height"), qlonglong(30));
    hot->SetProperty(QStringLiteral("ActualWidth"), qlonglong(80));
    hot->SetProperty(QStringLiteral("ActualHeight"), qlonglong(60));
    hot->Picture = QImage(80, 60, QImage::Format_RGB32);
    hot->Picture.fill(Qt::blue);
    doc.AddControl(QStringLiteral("map"), std::move(hot), 0);
    for (const QString &cls : {QStringLiteral("TCondition"), QStringLiteral("TExpandablePara"),
                               QStringLiteral("TzelButtonPanel"), QStringLiteral("TzelButton"),
                               QStringLiteral("TRzToolButton"), QStringLiteral("TOleContainer"),
                               QStringLiteral("TElLabel"), QStringLiteral("TLabel")}) {
        auto c = RVControlRegistry::Instance().Create(cls);
        c->SetProperty(QStringLiteral("Hint"), cls + QStringLiteral(" hint"));
        c->SetProperty(QStringLiteral("Width"), qlonglong(33));
        doc.AddControl(cls, std::move(c), -1);
    }
    QByteArray foreign;
    for (int i = 0; i < 40; ++i)
        foreign.append(char(i * 7));
    doc.AddControl(QStringLiteral("?"), std::make_unique<RVOpaqueControl>(QStringLiteral("TUnknownThing"), foreign), -1);

    auto outer = std::make_unique<RVTable>(2, 2, style);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            outer->Cell(r, c)->Doc.AddNL(QStringLiteral("cell %1%2").arg(r).arg(c), 0, 0);
    outer->MergeCells(0, 0, 1, 2);
    auto inner = std::make_unique<RVTable>(1, 1, style);
    inner->Cell(0, 0)->Doc.AddNL(QStringLiteral("inner"), 2, 0);
    outer->Cell(1, 1)->Doc.AddTable(std::move(inner), 0);
    doc.AddTable(std::move(outer), 0);
    doc.AddNL(QStringLiteral("end"), 0, 0);
    return doc;
}

TEST_F(TrXmlTest, DocumentFileIsATopicTreeOtherToolsRead)
{
    const RVDocument nonscroll = [] {
        RVDocument d(std::make_shared<RVStyle>(RVStyle::MakeScrollSheet()));
        d.AddNL(QStringLiteral("Title region"), 1, 0);
        return d;
    }();
    const RVDocument scroll = RichPage();
    const QString file = Path(QStringLiteral("[Topic] Intro.xml"));
    SaveTrXmlDocumentFile(file,
                          {{QStringLiteral("project"), QStringLiteral("Manual")},
                           {QStringLiteral("language"), QStringLiteral("French")},
                           {QStringLiteral("originaltitle"), QStringLiteral("Intro & <more>")},
                           {QStringLiteral("translatedtitle"), QStringLiteral("Introduction")}},
                          {{QStringLiteral("helptextnonscroll"), &nonscroll}, {QStringLiteral("helptextscroll"), &scroll}});
    EXPECT_EQ(Lint(file), QString());
    const QJsonObject view = PythonView(file);
    EXPECT_EQ(view[QStringLiteral("root")].toString(), QStringLiteral("topic"));
    EXPECT_EQ(view[QStringLiteral("attributes")].toArray(),
              QJsonArray({QJsonArray({"project", "Manual"}), QJsonArray({"language", "French"}),
                          QJsonArray({"originaltitle", "Intro & <more>"}), QJsonArray({"translatedtitle", "Introduction"})}));
    EXPECT_EQ(view[QStringLiteral("children")].toArray(), QJsonArray({"helptextnonscroll", "helptextscroll"}));
    EXPECT_EQ(view[QStringLiteral("texts")].toObject()[QStringLiteral("helptextnonscroll")].toString(),
              QStringLiteral("Title region"));
    EXPECT_TRUE(view[QStringLiteral("texts")].toObject()[QStringLiteral("helptextscroll")].toString().contains(
        QStringLiteral("עברית מימין לשמאל")));

    const TTrXmlDocumentFile back = TTrXmlDocumentFile::ReadFromFile(file);
    ASSERT_TRUE(back.IsOurs());
    EXPECT_EQ(back.Attribute(QStringLiteral("originaltitle")), QStringLiteral("Intro & <more>"));
    ASSERT_TRUE(back.Child(QStringLiteral("helptextscroll")));
    EXPECT_TRUE(back.Child(QStringLiteral("helptextscroll"))->HasDocument);
    EXPECT_EQ(RVStream::SaveRVF(back.Child(QStringLiteral("helptextscroll"))->Doc), RVStream::SaveRVF(scroll));
    EXPECT_EQ(RVStream::SaveRVF(back.Child(QStringLiteral("helptextnonscroll"))->Doc), RVStream::SaveRVF(nonscroll));
    EXPECT_EQ(back.Child(QStringLiteral("variable12")), nullptr); // missing: told, not guessed
}

TEST_F(TrXmlTest, DocumentFileAcceptedByItsRootAlone)
{
    const QByteArray other = WriteTrXmlDocumentFile({{QStringLiteral("project"), QStringLiteral("Another")}},
                                                    {{QStringLiteral("helptextnonscroll"), nullptr}});
    const TTrXmlDocumentFile f = TTrXmlDocumentFile::Read(other);
    EXPECT_TRUE(f.IsOurs());
    ASSERT_TRUE(f.Child(QStringLiteral("helptextnonscroll")));
    EXPECT_FALSE(f.Child(QStringLiteral("helptextnonscroll"))->HasDocument);
    EXPECT_TRUE(other.contains("<helptextnonscroll/>"));

    const TTrXmlDocumentFile page = TTrXmlDocumentFile::Read("<?xml version=\"1.0\"?><page><anything/></page>");
    EXPECT_FALSE(page.IsOurs());
    EXPECT_EQ(page.RootName, QStringLiteral("page"));
}

QByteArray NestedTables(int depth)
{
    QByteArray inner = "<items><text break=\"para\">deep</text></items>";
    for (int i = 0; i < depth; ++i)
        inner = "<items><table break=\"para\" rows=\"1\" cols=\"1\"><row><cell>" + inner + "</cell></row></table></items>";
    return "<?xml version=\"1.0\"?><topic project=\"M\"><helptextscroll><document>" + inner +
           "</document></helptextscroll></topic>";
}

TEST_F(TrXmlTest, BadDocumentFilesGiveAClearError)
{
    const RVDocument page = RichPage();
    const QByteArray good = WriteTrXmlDocumentFile({{QStringLiteral("project"), QStringLiteral("M")}},
                                                   {{QStringLiteral("helptextscroll"), &page}});
    const struct {
        const char *name;
        QByteArray xml;
    } rows[] = {
        {"truncated", good.left(good.size() / 2)},
        {"doctype with entity", "<?xml version=\"1.0\"?><!DOCTYPE topic [<!ENTITY e \"x\">]><topic>&e;</topic>"},
        {"17 nested tables", NestedTables(17)},
        {"base64 garbage", "<topic><helptextscroll><document><items><picture break=\"para\"><data>**</data></picture>"
                           "</items></document></helptextscroll></topic>"},
        {"unknown element", "<topic><helptextscroll><document><items><blink/></items></document></helptextscroll></topic>"},
        {"two documents in a child", "<topic><helptextscroll><document><items/></document><document><items/></document>"
                                     "</helptextscroll></topic>"},
        {"text in a child", "<topic><helptextscroll>hello</helptextscroll></topic>"},
    };
    for (const auto &row : rows)
        EXPECT_THROW(TTrXmlDocumentFile::Read(row.xml), Exception) << row.name;
    EXPECT_NO_THROW(TTrXmlDocumentFile::Read(NestedTables(16)));
}

// ---- documents before and after ----

TEST_F(TrXmlTest, PreparationDropsUnusedStylesAndHotImagePictures)
{
    RVDocument page = RichPage();
    RVStyle &st = page.Style();
    st.TextStyles.Add(RVTextStyle{});
    st.TextStyles[st.TextStyles.Count() - 1].FontName = QStringLiteral("Unused Font");
    st.ListStyles.Add(RVListStyle{});
    const QByteArray before = RVStream::SaveRVF(page);

    const RVDocument prepared = PrepareDocumentForTrXml(page, false);
    EXPECT_EQ(RVStream::SaveRVF(page), before); // the page itself is untouched
    EXPECT_EQ(prepared.Style().TextStyleByName(QStringLiteral("Unused Font")), -1);
    for (const RVTextStyle &s : prepared.Style().TextStyles)
        EXPECT_NE(s.FontName, QStringLiteral("Unused Font"));
    EXPECT_EQ(prepared.Style().ListStyles.Count(), page.Style().ListStyles.Count() - 1); // the one added
    EXPECT_LT(prepared.Style().TextStyles.Count(), page.Style().TextStyles.Count());
    EXPECT_EQ(prepared.GetPlainText(), page.GetPlainText());

    // The hot image keeps its name and sizes but not its picture; the others are as they were.
    int controls = 0;
    for (int i = 0; i < prepared.ItemCount(); ++i) {
        const RVControl *c = prepared.GetItem(i).Control.get();
        if (!c)
            continue;
        ++controls;
        EXPECT_EQ(*c, *page.GetItem(i).Control) << c->ClassName().toStdString();
        if (const auto *hot = dynamic_cast<const TqvHotImage *>(c)) {
            EXPECT_TRUE(hot->Picture.isNull());
            EXPECT_EQ(hot->ImageName(), QStringLiteral("map.png"));
            EXPECT_EQ(hot->IntProp(QStringLiteral("ActualWidth")), 80);
            EXPECT_EQ(hot->Width(), 40);
        }
    }
    EXPECT_EQ(controls, 10);

    // The same rule as the conversion editor's control action, on a document in place.
    ClearHotImagePictures(page);
    for (int i = 0; i < page.ItemCount(); ++i)
        if (const auto *hot = dynamic_cast<const TqvHotImage *>(page.GetItem(i).Control.get())) {
            EXPECT_TRUE(hot->Picture.isNull());
            EXPECT_EQ(hot->ImageName(), QStringLiteral("map.png"));
        }
}

TEST_F(TrXmlTest, UnicodeConversionKeepsTextsAndMarksEveryStyleTablesIncluded)
{
    RVDocument page = RichPage();
    const QString text = page.GetPlainText();
    ConvertDocumentToUnicode(page);
    EXPECT_EQ(page.GetPlainText(), text);
    for (const RVTextStyle &s : page.Style().TextStyles)
        EXPECT_TRUE(s.Unicode);
    // A cell whose sheet is its own (as a pasted table may have) is converted too.
    RVDocument own(std::make_shared<RVStyle>(RVStyle::MakeDefault()));
    auto table = std::make_unique<RVTable>(1, 1, std::make_shared<RVStyle>(RVStyle::MakeScrollSheet()));
    table->Cell(0, 0)->Doc.AddNL(QStringLiteral("cell"), 3, 0);
    own.AddNL(QStringLiteral("x"), 0, 0);
    own.Items().push_back(RVItem());
    own.Items().back().StyleNo = rvsTable;
    own.Items().back().Table = std::move(table);
    ConvertDocumentToUnicode(own);
    for (const RVTextStyle &s : own.Items().back().Table->Cell(0, 0)->Doc.Style().TextStyles)
        EXPECT_TRUE(s.Unicode);
    const RVDocument prepared = PrepareDocumentForTrXml(RichPage(), true);
    for (const RVTextStyle &s : prepared.Style().TextStyles)
        EXPECT_TRUE(s.Unicode);
}

TEST(TrXmlBullets, RepairOfBulletMarkersReadAsUtf8Bytes)
{
    const struct {
        int type;
        QString marker, expected;
    } rows[] = {
        {rvlstBullet, QStringLiteral("\u00C2\u00B7"), QStringLiteral("\u00B7")},
        {rvlstBullet, QStringLiteral("\u00C2\u00A7"), QStringLiteral("\u00A7")},
        {rvlstBullet, QStringLiteral("\u00C3\u00BC"), QStringLiteral("\u00FC")},
        {rvlstBullet, QStringLiteral("\u2022"), QStringLiteral("\u2022")},
        {rvlstBullet, QStringLiteral("\u00B7"), QStringLiteral("\u00B7")},
        {rvlstBullet, QStringLiteral("x\u00C2\u00B7"), QStringLiteral("x\u00C2\u00B7")},
        {rvlstDecimal, QStringLiteral("\u00C2\u00B7"), QStringLiteral("\u00C2\u00B7")},
        {rvlstLowerRoman, QStringLiteral("%s."), QStringLiteral("%s.")},
    };
    for (const auto &row : rows) {
        RVStyle st;
        RVListStyle l;
        RVListLevel keep;
        keep.ListType = rvlstDecimal;
        keep.FormatString = QStringLiteral("%s)");
        RVListLevel level;
        level.ListType = row.type;
        level.FormatString = row.marker;
        l.Levels = {keep, level};
        st.ListStyles.Add(l);
        EXPECT_EQ(RepairListBullets(st), row.marker != row.expected) << row.marker.toStdString();
        EXPECT_EQ(st.ListStyles[0].Levels[1].FormatString, row.expected);
        EXPECT_EQ(st.ListStyles[0].Levels[0].FormatString, QStringLiteral("%s)"));
    }
}

} // namespace
