#pragma once
// The text of an HTML Help control object (an OBJECT element of hhctrl.ocx) as the page
// stores it: one writer and one reader per kind over a plain struct of field values. The
// tag editor fills the struct from its pages and back; the page writer copies the lines.
// The layout is positional (the readers take values by line number), so the order of the
// lines written here is part of the stored format.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace qv {

class TIniSettings;

enum class THHKind {
    Tag,            // free text, written as typed
    ShortCut,
    RelatedTopics,
    CloseWindow,
    ALinkSearch,
    KLink,
    Splash,
    WinHelp,
    Index,
    TCard,
    ALinkName,      // the ALink keyword object of the page editor
};

// How the control shows itself in the page.
enum class THHDisplay { Hidden, Caption, Bitmap, Icon };

struct THHRelatedTopic {
    QString Title;
    QString Page;   // as chosen; the HTML extension is added when writing if missing
    QString Url;    // alternative URL, may be empty
    bool operator==(const THHRelatedTopic &) const = default;
};

struct THHTagFields {
    // Button (every kind but Splash, Index and the free tag)
    THHDisplay Display = THHDisplay::Caption;
    QString ButtonText;     // the caption, or the image reference for Bitmap and Icon

    // ShortCut
    QString WindowClass;
    QString Program;
    QString Parameters;
    QString Message;        // a name of MessageNames(), or empty for none
    QString WParam;         // also the Training Card's WPARAM
    QString LParam;         // also the Training Card's LPARAM
    QString ErrorPage;

    // Related Topics, ALink Search, Keyword Search
    bool PopupMenu = false;
    bool ForceDialog = false;
    QList<THHRelatedTopic> Topics;
    QString ChmFile;
    QStringList Names;      // ALink names or keywords

    // Splash
    QString SplashImage;
    QString SplashSeconds;  // whole seconds; empty writes the default of two seconds

    // WinHelp
    bool WinHelpPopup = false;
    QString HlpFile;
    QString HlpWindow;
    QString HelpID;

    // Index
    QString IndexFile;
    QString Width;
    QString Height;
    bool Percentages = false;

    // Free tag
    QStringList FreeLines;

    // ALink name object
    QString ALinkName;

    bool operator==(const THHTagFields &) const = default;
};

// The settings the opening lines and the page file names take.
struct THHTagSettings {
    QString ObjectID = QStringLiteral("hhctrl type=\"application/x-oleobject\"");
    QString ClassID = QStringLiteral("clsid:adb880a6-d8ff-11cf-9377-00aa003b7a11");
    QString Codebase = QStringLiteral("hhctrl.ocx#Version=4,73,8412,0");
    QString HtmlExtension = QStringLiteral(".html");
    static THHTagSettings FromIni(const TIniSettings *ini);
};

class THtmlHelpTag {
public:
    // The HHType texts the page object stores.
    static QString KindName(THHKind kind);
    static std::optional<THHKind> KindFromName(const QString &hhType);
    static QList<THHKind> AllKinds();

    // Window message names in list order and the numbers written for them.
    static QStringList MessageNames();
    static QString MessageNumber(const QString &name);    // empty for an unknown name
    static QString MessageName(const QString &number);    // empty for an unknown number

    // Composing: the complete lines of one kind.
    static QStringList Compose(THHKind kind, const THHTagFields &f, const THHTagSettings &s);
    // Reading: the fields of one kind from stored lines. Reads as far as the lines go and
    // never fails: a missing or malformed line gives empty fields.
    static THHTagFields Read(THHKind kind, const QStringList &lines);

    // Building blocks, public for the editor and the tests.
    static QString ParamLine(const QString &name, const QString &value);
    static QStringList OpeningLines(const THHTagSettings &s, const QString &sizeText);
    static QString SizeText(THHDisplay display, const QString &caption);
    static QString ButtonValue(THHDisplay display, const QString &text);
    static QString ParamValue(const QStringList &lines, int line);
    static void ReadButton(const QString &value, THHTagFields &f);
    static QString TopicValue(const THHRelatedTopic &t, const QString &htmlExtension);

    // The ALink name object.
    static QStringList ALinkNameLines(const QString &name);
    static QString ALinkNameOf(const QStringList &lines);
    static QStringList WithALinkName(const QStringList &lines, const QString &name);

    // One reader per kind.
    static void ReadShortCut(const QStringList &lines, THHTagFields &f);
    static void ReadRelatedTopics(const QStringList &lines, THHTagFields &f);
    static void ReadCloseWindow(const QStringList &lines, THHTagFields &f);
    static void ReadLinkSearch(const QStringList &lines, THHTagFields &f);  // ALink and KLink
    static void ReadSplash(const QStringList &lines, THHTagFields &f);
    static void ReadWinHelp(const QStringList &lines, THHTagFields &f);
    static void ReadIndex(const QStringList &lines, THHTagFields &f);
    static void ReadTCard(const QStringList &lines, THHTagFields &f);
};

} // namespace qv
