// HTML Help control tags: the lines of every kind, and reading them back.

#include "dialogs/qv_HtmlHelpTag.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

using namespace qv;

namespace {

// Composes HTML Help object tags from dialog fields, compares them with written-out line lists and
// reads them back. KindCases supplies one table of fields and expected lines: two tests loop over
// it, another picks cases by position, and the damage test uses its tags as raw material. Compose
// turns a kind, its fields and the settings into lines; Read takes the lines and returns the
// fields. Read has to be given the kind as well, so the same kind travels with the lines through
// each round trip. kSettings keeps its default values and is shared read-only.
const THHTagSettings kSettings;

// Builds an expected line with the same ParamLine the class offers, so the tables fix the names,
// values and order of the parameters, while the punctuation of a line is ParamLine's own.
QString Param(const char *name, const QString &value) { return THtmlHelpTag::ParamLine(QString::fromLatin1(name), value); }

// One row of the table: the input for Compose and what must come out. Label is used only to name
// the row in a failure message. Size is kept apart from Expected because it belongs inside the
// third opening line, not on a line of its own.
struct TKindCase {
    const char *Label;
    THHKind Kind;
    THHTagFields Fields;
    QStringList Expected;   // the parameter lines between line 2 and "</OBJECT>"
    QString Size;           // the size text of line 2
};

THHTagFields Caption(const QString &text)
{
    THHTagFields f;
    f.Display = THHDisplay::Caption;
    f.ButtonText = text;
    return f;
}

// The position of each case matters: ReadBackTheFieldsAsEntered picks them by index, from 0 for
// "shortcut calc" to 12 for "tcard". Add new cases at the end, or adjust the indexes there.
std::vector<TKindCase> KindCases()
{
    std::vector<TKindCase> cases;
    {
        // The smallest useful shortcut. Empty class and parameters still leave their commas,
        // giving ",CALC.EXE,", and the empty WParam and LParam are written as 0, so WM_CLOSE
        // becomes "16,0,0". An empty caption gives the 12 by 12 size instead of 100 by 100.
        THHTagFields f = Caption(QString());
        f.Program = QStringLiteral("CALC.EXE");
        f.Message = QStringLiteral("WM_CLOSE");
        cases.push_back({"shortcut calc", THHKind::ShortCut, f,
                         {Param("Command", "ShortCut"), Param("Button", "Text:"), Param("Item1", ",CALC.EXE,"),
                          Param("Item2", "16,0,0"), Param("Window", "")},
                         " width=12 height=12"});
    }
    {
        // Each shortcut field is filled, so each of the three places in Item1 and in Item2 has its
        // own value. WM_COMMAND is written as its number, 273.
        THHTagFields f = Caption(QStringLiteral("Go"));
        f.WindowClass = QStringLiteral("cls");
        f.Program = QStringLiteral("notepad.exe");
        f.Parameters = QStringLiteral("a b");
        f.Message = QStringLiteral("WM_COMMAND");
        f.WParam = QStringLiteral("5");
        f.LParam = QStringLiteral("7");
        f.ErrorPage = QStringLiteral("err.html");
        cases.push_back({"shortcut full", THHKind::ShortCut, f,
                         {Param("Command", "ShortCut"), Param("Button", "Text:Go"), Param("Item1", "cls,notepad.exe,a b"),
                          Param("Item2", "273,5,7"), Param("Window", "err.html")},
                         " width=100 height=100"});
    }
    {
        // PopupMenu adds ", MENU" to the command and ForceDialog sets Flags to 1. "intro" gains
        // ".html" while "web.html" stays as it is, and the third part of an item appears only when
        // the topic has a URL. A hidden button keeps an empty Button line and drops the size text.
        THHTagFields f;
        f.Display = THHDisplay::Hidden;
        f.PopupMenu = true;
        f.ForceDialog = true;
        f.Topics = {{QStringLiteral("Intro"), QStringLiteral("intro"), QString()},
                    {QStringLiteral("Web"), QStringLiteral("web.html"), QStringLiteral("http://x.org/")}};
        cases.push_back({"related topics", THHKind::RelatedTopics, f,
                         {Param("Command", "Related Topics, MENU"), Param("Button", ""), Param("Flags", "1"),
                          Param("Item1", "Intro;intro.html"), Param("Item2", "Web;web.html;http://x.org/")},
                         ""});
    }
    {
        THHTagFields f;
        f.Display = THHDisplay::Bitmap;
        f.ButtonText = QStringLiteral("close.bmp");
        cases.push_back({"close window", THHKind::CloseWindow, f,
                         {Param("Command", "Close"), Param("Button", "Bitmap:close.bmp")}, " width=100 height=100"});
    }
    {
        // Item1 is reserved for the CHM file, so the names start at Item2.
        THHTagFields f;
        f.Display = THHDisplay::Icon;
        f.ButtonText = QStringLiteral("Images\\a.ico");
        f.ChmFile = QStringLiteral("other.chm");
        f.Names = {QStringLiteral("one"), QStringLiteral("two")};
        cases.push_back({"alink", THHKind::ALinkSearch, f,
                         {Param("Command", "ALink"), Param("Button", "Icon:Images\\a.ico"), Param("Flags", "0"),
                          Param("Item1", "other.chm"), Param("Item2", "one"), Param("Item3", "two")},
                         " width=100 height=100"});
    }
    {
        // Without a CHM file, Item1 is still written, but empty; otherwise the first name would
        // move into its place and be read as the file.
        THHTagFields f = Caption(QStringLiteral("Keys"));
        f.PopupMenu = true;
        f.Names = {QStringLiteral("kw")};
        cases.push_back({"klink", THHKind::KLink, f,
                         {Param("Command", "KLink, MENU"), Param("Button", "Text:Keys"), Param("Flags", "0"),
                          Param("Item1", ""), Param("Item2", "kw")},
                         " width=100 height=100"});
    }
    {
        // A splash tag has no Button line, so Item1 follows the command directly. The seconds are
        // entered as 5 and written as milliseconds, 5000.
        THHTagFields f;
        f.Display = THHDisplay::Hidden;
        f.SplashImage = QStringLiteral("logo.bmp");
        f.SplashSeconds = QStringLiteral("5");
        cases.push_back({"splash", THHKind::Splash, f,
                         {Param("Command", "Splash"), Param("Item1", "logo.bmp"), Param("Item2", "5000")}, ""});
    }
    {
        // The window name is joined to the help file with ">", giving "/h/app.hlp>main".
        THHTagFields f = Caption(QStringLiteral("Help"));
        f.HlpFile = QStringLiteral("/h/app.hlp");
        f.HlpWindow = QStringLiteral("main");
        f.HelpID = QStringLiteral("IDH_X");
        cases.push_back({"winhelp topic", THHKind::WinHelp, f,
                         {Param("Command", "WinHelp"), Param("Button", "Text:Help"), Param("Item1", "/h/app.hlp>main"),
                          Param("Item2", "IDH_X")},
                         " width=100 height=100"});
    }
    {
        // No window name is set here, so Item1 is the bare file name without a trailing ">".
        THHTagFields f = Caption(QStringLiteral("Pop"));
        f.WinHelpPopup = true;
        f.HlpFile = QStringLiteral("app.hlp");
        f.HelpID = QStringLiteral("12");
        cases.push_back({"winhelp popup", THHKind::WinHelp, f,
                         {Param("Command", "WinHelp, Popup"), Param("Button", "Text:Pop"), Param("Item1", "app.hlp"),
                          Param("Item2", "12")},
                         " width=100 height=100"});
    }
    {
        // A hidden index still has a size, unlike the other hidden cases, because here the size
        // comes from Width and Height. The same f is changed between the three cases; each
        // push_back stores a copy, so the earlier cases keep their values.
        THHTagFields f;
        f.Display = THHDisplay::Hidden;
        f.IndexFile = QStringLiteral("index.hhk");
        f.Width = QStringLiteral("50");
        f.Height = QStringLiteral("60");
        f.Percentages = true;
        cases.push_back({"index percent", THHKind::Index, f,
                         {Param("Command", "Index"), Param("Item1", "index.hhk")}, " width=50% height=60%"});
        f.Width = QStringLiteral("640");
        f.Height = QStringLiteral("480");
        f.Percentages = false;
        cases.push_back({"index pixels", THHKind::Index, f,
                         {Param("Command", "Index"), Param("Item1", "index.hhk")}, " width=640 height=480"});
        // Four digits and a percent sign, so reading the size back cannot rely on a fixed number
        // of characters.
        f.Width = QStringLiteral("1000");
        f.Height = QStringLiteral("1200");
        f.Percentages = true;
        cases.push_back({"index four digits", THHKind::Index, f,
                         {Param("Command", "Index"), Param("Item1", "index.hhk")}, " width=1000% height=1200%"});
    }
    {
        // For a training card, WParam and LParam go out as two separate items, not joined by
        // commas as in a shortcut, and LParam may be text.
        THHTagFields f = Caption(QStringLiteral("Card"));
        f.WParam = QStringLiteral("3");
        f.LParam = QStringLiteral("hello");
        cases.push_back({"tcard", THHKind::TCard, f,
                         {Param("Command", "TCard"), Param("Button", "Text:Card"), Param("Item1", "3"),
                          Param("Item2", "hello")},
                         " width=100 height=100"});
    }
    return cases;
}

// The fields a reader of that kind fills, so that a round trip can be compared as a whole.
THHTagFields Relevant(THHKind kind, const THHTagFields &in)
{
    // Fields that the kind does not write are lost on the way through the lines, which is what
    // makes the result comparable with the output of an earlier Read.
    THHTagFields out = THtmlHelpTag::Read(kind, THtmlHelpTag::Compose(kind, in, kSettings));
    return out;
}

} // namespace

// ALinkName and Tag are not in KindCases; the last test checks those two.
TEST(HtmlHelpTag, EveryKindComposesItsLines)
{
    for (const TKindCase &c : KindCases()) {
        SCOPED_TRACE(c.Label);
        const QStringList lines = THtmlHelpTag::Compose(c.Kind, c.Fields, kSettings);
        // The object, class and codebase lines come from the default settings. The size text goes
        // between the closing quote of the codebase and ">", so an empty Size closes the line at
        // once.
        QStringList expected = {QStringLiteral("<OBJECT id=hhctrl type=\"application/x-oleobject\""),
                                QStringLiteral("\tclassid=\"clsid:adb880a6-d8ff-11cf-9377-00aa003b7a11\""),
                                QStringLiteral("\tcodebase=\"hhctrl.ocx#Version=4,73,8412,0\"") + c.Size + QStringLiteral(">")};
        expected << c.Expected << QStringLiteral("</OBJECT>");
        EXPECT_EQ(lines, expected);
    }
}

// Compares lines rather than the entered fields, because the fields may come back in a fuller
// form: a topic "intro" returns as "intro.html", and an empty WParam beside a message returns as
// "0". Both forms must compose to the same lines.
TEST(HtmlHelpTag, ComposeReadComposeGivesTheSameLines)
{
    for (const TKindCase &c : KindCases()) {
        SCOPED_TRACE(c.Label);
        const QStringList first = THtmlHelpTag::Compose(c.Kind, c.Fields, kSettings);
        const THHTagFields read = THtmlHelpTag::Read(c.Kind, first);
        EXPECT_EQ(THtmlHelpTag::Compose(c.Kind, read, kSettings), first);
        // And reading that again changes nothing.
        EXPECT_EQ(Relevant(c.Kind, read), read);
    }
}

TEST(HtmlHelpTag, ReadBackTheFieldsAsEntered)
{
    auto cases = KindCases();
    // Composes and reads case i afresh on each call; i is the position in KindCases.
    auto read = [&](int i) { return THtmlHelpTag::Read(cases[i].Kind, THtmlHelpTag::Compose(cases[i].Kind, cases[i].Fields, kSettings)); };

    THHTagFields calc = read(0);
    EXPECT_EQ(calc.Display, THHDisplay::Caption);
    EXPECT_EQ(calc.ButtonText, QString());
    EXPECT_EQ(calc.WindowClass, QString());
    EXPECT_EQ(calc.Program, QStringLiteral("CALC.EXE"));
    EXPECT_EQ(calc.Parameters, QString());
    EXPECT_EQ(calc.Message, QStringLiteral("WM_CLOSE"));
    // The field was left empty; the 0 is what Compose filled in, and Read cannot tell it from a
    // typed one.
    EXPECT_EQ(calc.WParam, QStringLiteral("0"));
    EXPECT_EQ(calc.LParam, QStringLiteral("0"));

    THHTagFields full = read(1);
    EXPECT_EQ(full.WindowClass, QStringLiteral("cls"));
    EXPECT_EQ(full.Parameters, QStringLiteral("a b"));
    EXPECT_EQ(full.ErrorPage, QStringLiteral("err.html"));

    THHTagFields rel = read(2);
    EXPECT_EQ(rel.Display, THHDisplay::Hidden);
    EXPECT_TRUE(rel.PopupMenu);
    EXPECT_TRUE(rel.ForceDialog);
    ASSERT_EQ(rel.Topics.size(), 2);
    // The file name comes back with the extension that Compose added, not as it was entered.
    EXPECT_EQ(rel.Topics[0], (THHRelatedTopic{QStringLiteral("Intro"), QStringLiteral("intro.html"), QString()}));
    EXPECT_EQ(rel.Topics[1].Url, QStringLiteral("http://x.org/"));

    EXPECT_EQ(read(3).Display, THHDisplay::Bitmap);
    EXPECT_EQ(read(3).ButtonText, QStringLiteral("close.bmp"));
    EXPECT_EQ(read(4).Display, THHDisplay::Icon);
    EXPECT_EQ(read(4).ButtonText, QStringLiteral("Images\\a.ico"));
    EXPECT_EQ(read(4).Names, (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
    EXPECT_EQ(read(4).ChmFile, QStringLiteral("other.chm"));
    EXPECT_FALSE(read(4).PopupMenu);
    EXPECT_TRUE(read(5).PopupMenu);
    EXPECT_EQ(read(6).SplashSeconds, QStringLiteral("5"));
    EXPECT_EQ(read(6).SplashImage, QStringLiteral("logo.bmp"));
    EXPECT_EQ(read(7).HlpFile, QStringLiteral("/h/app.hlp"));
    EXPECT_EQ(read(7).HlpWindow, QStringLiteral("main"));
    EXPECT_FALSE(read(7).WinHelpPopup);
    EXPECT_TRUE(read(8).WinHelpPopup);

    // Cases 9 to 11 are the three index sizes. The percent sign must come back as the flag and not
    // as part of the number.
    struct { int Case; const char *W, *H; bool Pc; } sizes[] = {{9, "50", "60", true}, {10, "640", "480", false}, {11, "1000", "1200", true}};
    for (const auto &s : sizes) {
        THHTagFields idx = read(s.Case);
        EXPECT_EQ(idx.Width, QLatin1String(s.W));
        EXPECT_EQ(idx.Height, QLatin1String(s.H));
        EXPECT_EQ(idx.Percentages, s.Pc);
        EXPECT_EQ(idx.IndexFile, QStringLiteral("index.hhk"));
    }
    EXPECT_EQ(read(12).WParam, QStringLiteral("3"));
    EXPECT_EQ(read(12).LParam, QStringLiteral("hello"));
}

TEST(HtmlHelpTag, ShortCutWithoutMessageAndExtensionRules)
{
    THHTagFields f = Caption(QStringLiteral("x"));
    const QStringList lines = THtmlHelpTag::Compose(THHKind::ShortCut, f, kSettings);
    // Index 6 is the three opening lines followed by Command, Button, Item1 and then Item2. With
    // no message, Item2 is wholly empty instead of "0,0,0", so the two parameters also read back
    // empty below.
    EXPECT_EQ(lines[6], Param("Item2", ""));
    const THHTagFields back = THtmlHelpTag::Read(THHKind::ShortCut, lines);
    EXPECT_TRUE(back.Message.isEmpty());
    EXPECT_TRUE(back.WParam.isEmpty());
    EXPECT_TRUE(back.LParam.isEmpty());

    // Unknown message numbers leave the message empty.
    EXPECT_EQ(THtmlHelpTag::MessageName(QStringLiteral("999")), QString());
    // This only holds while no two names in the list share a number: MessageName could return just
    // one of them.
    for (const QString &name : THtmlHelpTag::MessageNames())
        EXPECT_EQ(THtmlHelpTag::MessageName(THtmlHelpTag::MessageNumber(name)), name);

    // The extension is added by a plain substring test, case as stored.
    const QString ext = QStringLiteral(".html");
    EXPECT_EQ(THtmlHelpTag::TopicValue({QStringLiteral("T"), QStringLiteral("intro"), {}}, ext), QStringLiteral("T;intro.html"));
    // ".html" occurs inside "a.html#x", so nothing is added even though the name does not end with
    // it. "A.HTML" on the next line has no lower-case match and becomes "A.HTML.html".
    EXPECT_EQ(THtmlHelpTag::TopicValue({QStringLiteral("T"), QStringLiteral("a.html#x"), {}}, ext), QStringLiteral("T;a.html#x"));
    EXPECT_EQ(THtmlHelpTag::TopicValue({QStringLiteral("T"), QStringLiteral("A.HTML"), {}}, ext), QStringLiteral("T;A.HTML.html"));
    // Without a URL there must be no second semicolon, only the one between title and file.
    EXPECT_EQ(THtmlHelpTag::TopicValue({QStringLiteral("T"), QStringLiteral("p"), {}}, ext).count(QLatin1Char(';')), 1);

    // Splash without a time writes the default two seconds.
    THHTagFields splash;
    // Index 5 is Item2: three opening lines, Command and Item1 come before it.
    EXPECT_EQ(THtmlHelpTag::Compose(THHKind::Splash, splash, kSettings)[5], Param("Item2", "2000"));

    // The opening lines follow the settings as given.
    THHTagSettings other;
    other.ObjectID = QStringLiteral("x1");
    other.ClassID = QStringLiteral("cid");
    other.Codebase = QStringLiteral("cb");
    // f still carries the caption "x", which is why the codebase line ends with the 100 by 100
    // size.
    const QStringList o = THtmlHelpTag::Compose(THHKind::CloseWindow, f, other);
    EXPECT_EQ(o[0], QStringLiteral("<OBJECT id=x1"));
    EXPECT_EQ(o[1], QStringLiteral("\tclassid=\"cid\""));
    EXPECT_EQ(o[2], QStringLiteral("\tcodebase=\"cb\" width=100 height=100>"));
}

TEST(HtmlHelpTag, ButtonValuesReadBack)
{
    // Only the first colon separates the prefix, so "Text:Hi:there" keeps its second one. An empty
    // value means hidden, while "Text:" is a caption without text. A value with no known prefix is
    // taken whole as a bitmap name.
    struct { const char *Value; THHDisplay Display; const char *Text; } rows[] = {
        {"", THHDisplay::Hidden, ""},          {"Text:", THHDisplay::Caption, ""},
        {"Text:Hi:there", THHDisplay::Caption, "Hi:there"}, {"Bitmap:a.bmp", THHDisplay::Bitmap, "a.bmp"},
        {"Icon:b.ico", THHDisplay::Icon, "b.ico"}, {"odd", THHDisplay::Bitmap, "odd"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.Value);
        THHTagFields f;
        THtmlHelpTag::ReadButton(QString::fromLatin1(r.Value), f);
        EXPECT_EQ(f.Display, r.Display);
        EXPECT_EQ(f.ButtonText, QLatin1String(r.Text));
    }
}

TEST(HtmlHelpTag, ListsOfMinimalTagsAreEmpty)
{
    THHTagFields f = Caption(QStringLiteral("x"));
    const QStringList rel = THtmlHelpTag::Compose(THHKind::RelatedTopics, f, kSettings);
    // Three opening lines, Command, Button, Flags and "</OBJECT>". Read must not take the closing
    // line for a topic.
    ASSERT_EQ(rel.size(), 7);
    EXPECT_TRUE(THtmlHelpTag::Read(THHKind::RelatedTopics, rel).Topics.isEmpty());
    for (THHKind k : {THHKind::ALinkSearch, THHKind::KLink}) {
        const QStringList l = THtmlHelpTag::Compose(k, f, kSettings);
        // One line more than above, because the empty Item1 for the CHM file is always there; it
        // must not be counted as a name.
        ASSERT_EQ(l.size(), 8);
        EXPECT_TRUE(THtmlHelpTag::Read(k, l).Names.isEmpty());
    }
}

TEST(HtmlHelpTag, TruncatedAndHandEditedTagsReadAsFarAsTheyGo)
{
    // No line at all, a line without "value=", and one shorter than what is dropped.
    EXPECT_EQ(THtmlHelpTag::ParamValue({}, 4), QString());
    EXPECT_EQ(THtmlHelpTag::ParamValue({QStringLiteral("x")}, -1), QString());
    EXPECT_EQ(THtmlHelpTag::ParamValue({QStringLiteral("<PARAM name=\"Item1\">")}, 0), QString());
    EXPECT_EQ(THtmlHelpTag::ParamValue({QStringLiteral("value=\"")}, 0), QString());
    EXPECT_EQ(THtmlHelpTag::ParamValue({QStringLiteral("value=\"a")}, 0), QString());

    // Index 5 is where a splash tag keeps its time. The value has no closing quote, so the seconds
    // come back empty instead of as a partial number.
    const QStringList splash = {QString(), QString(), QString(), QString(), QString(), QStringLiteral("value=\"12")};
    EXPECT_EQ(THtmlHelpTag::Read(THHKind::Splash, splash).SplashSeconds, QString());
    EXPECT_EQ(THtmlHelpTag::Read(THHKind::Index, {QString(), QString(), QStringLiteral("x")}).Width, QString());
    EXPECT_EQ(THtmlHelpTag::Read(THHKind::ALinkName, {QStringLiteral("<OBJECT>"), QStringLiteral("short")}).ALinkName, QString());

    // Every prefix of every kind, and random damage, reads without going out of range.
    QRandomGenerator rng(37);
    for (const TKindCase &c : KindCases()) {
        const QStringList lines = THtmlHelpTag::Compose(c.Kind, c.Fields, kSettings);
        // Runs from no lines at all up to the complete tag, so each parameter line is the last one
        // present at some point.
        for (int n = 0; n <= lines.size(); ++n)
            (void)THtmlHelpTag::Read(c.Kind, lines.mid(0, n));
        // There is no expected result here; a round passes when Read returns. The generator has a
        // fixed seed, so a failing round comes up again on the next run.
        for (int round = 0; round < 300; ++round) {
            QStringList damaged = lines;
            const int edits = 1 + int(rng.bounded(4));
            // Removals can use up a short tag, and then there is no line left to pick, so the loop
            // stops early.
            for (int e = 0; e < edits && !damaged.isEmpty(); ++e) {
                const int i = int(rng.bounded(damaged.size()));
                QString &line = damaged[i];
                switch (rng.bounded(4)) {
                // bounded excludes its upper limit; the + 1 lets the cut fall at the very end, and
                // keeps the limit above zero for an empty line.
                case 0: line.truncate(int(rng.bounded(line.size() + 1))); break;
                // line refers to an element of damaged and must not be used after this removal.
                case 1: damaged.removeAt(i); break;
                // The inserted text holds separators that the readers split on, so extra parts and
                // a second "value=" turn up in odd places.
                case 2: line.insert(int(rng.bounded(line.size() + 1)), QStringLiteral(",;>%\" value=")); break;
                default: if (!line.isEmpty()) line.remove(int(rng.bounded(line.size())), 1); break;
                }
            }
            // Reads the damaged tag as each kind and not just its own, since the caller chooses
            // the kind and it may not match the lines.
            for (THHKind k : THtmlHelpTag::AllKinds())
                (void)THtmlHelpTag::Read(k, damaged);
        }
    }
}

TEST(HtmlHelpTag, KindNamesAndALinkNameObject)
{
    // KindFromName returns an optional, so an unknown name fails the comparison; two kinds with
    // one name would fail it too.
    for (THHKind k : THtmlHelpTag::AllKinds())
        EXPECT_EQ(THtmlHelpTag::KindFromName(THtmlHelpTag::KindName(k)), k);
    EXPECT_EQ(THtmlHelpTag::KindName(THHKind::RelatedTopics), QStringLiteral("Related Topics"));
    // The name must match exactly, including case.
    EXPECT_FALSE(THtmlHelpTag::KindFromName(QStringLiteral("related topics")).has_value());

    const QStringList a = THtmlHelpTag::ALinkNameLines(QStringLiteral("MyName"));
    ASSERT_EQ(a.size(), 3);
    EXPECT_EQ(a[0], QStringLiteral("<OBJECT type=\"application/x-oleobject\" classid=\"clsid:1e2a7bd0-dab9-11d0-b93a-00c04fc99f9e\">"));
    EXPECT_EQ(a[1], QStringLiteral("\t<param name=\"ALink Name\" value=\"MyName\">"));
    EXPECT_EQ(a[2], QStringLiteral("</OBJECT>"));
    EXPECT_EQ(THtmlHelpTag::ALinkNameOf(a), QStringLiteral("MyName"));
    EXPECT_EQ(THtmlHelpTag::ALinkNameOf(THtmlHelpTag::ALinkNameLines(QString())), QString());

    // Changing the name replaces only the name line. The edited first line must survive, so
    // WithALinkName may not rebuild the object from scratch.
    QStringList edited = a;
    edited[0] = QStringLiteral("<OBJECT kept>");
    const QStringList renamed = THtmlHelpTag::WithALinkName(edited, QStringLiteral("Other"));
    EXPECT_EQ(renamed[0], QStringLiteral("<OBJECT kept>"));
    EXPECT_EQ(THtmlHelpTag::ALinkNameOf(renamed), QStringLiteral("Other"));

    // The free tag is the lines as typed.
    THHTagFields f;
    // Neither line looks like an object tag; Compose and Read must pass them through without
    // adding opening or closing lines.
    f.FreeLines = {QStringLiteral("<b>"), QStringLiteral("anything")};
    EXPECT_EQ(THtmlHelpTag::Compose(THHKind::Tag, f, kSettings), f.FreeLines);
    EXPECT_EQ(THtmlHelpTag::Read(THHKind::Tag, f.FreeLines).FreeLines, f.FreeLines);
}
