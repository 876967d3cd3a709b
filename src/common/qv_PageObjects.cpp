/*
 * Builds the panels and push buttons that page documents hold for old help objects and puts them
 * into an editor. InsertObjectInCode handles a whole object: a button is passed on to
 * InsertButtonInCode, while for another kind ReadObjectLines fetches the tag text and
 * MakeObjectPanel stores it in a new panel whose look comes from a fixed table. Controls are
 * filled through named properties.
 */
#include "common/qv_PageObjects.h"

#include "common/qv_CodePages.h"
#include "common/qv_PageImages.h"
#include "platform/richtext/RVControl.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/system/CodePages.h"
#include "platform/system/Exception.h"
#include "platform/system/Log.h"

#include <QApplication>
#include <QFile>
#include <QFontMetrics>

#include <array>
#include <string_view>

namespace qv {
namespace {

constexpr int kNoColor = -1;

struct PanelLook {
    std::string_view kind, caption;
    int width, height;
    int color, fontColor; // 0x00BBGGRR; kNoColor: the panel's default
};

// Red is the low byte of a colour: 0x0000FF is a red ground, 0xFF0000 blue text.
constexpr std::array<PanelLook, 10> kLooks{{
    {"TAG", "<TAG>", 42, 18, 0x00FFFF, kNoColor},
    {"ShortCut", "ShortCut", 60, 18, 0x0000FF, 0xFFFFFF},
    {"Related Topics", "Related Topics", 100, 18, 0x008000, 0x00FF00},
    {"CloseWindow", "Close", 48, 18, 0xC0C0C0, 0xFF0000},
    {"ALinkSearch", "ALink Search", 100, 18, 0x008080, 0x00FFFF},
    {"Splash", "Splash Screen", 100, 18, 0xFFFF00, 0x800000},
    {"WinHelp", "WinHelp Topic", 100, 18, 0x00FF00, 0x800000},
    {"KLink", "Keyword", 59, 18, 0x800080, 0xFFFFFF},
    {"Index", "Index", 50, 18, 0x008000, 0xFFFFFF},
    {"TCard", "TCard", 40, 18, 0x808000, 0xFFFFFF},
}};

// When the registry gives no control of the class, a plain RVControl with the class name takes its
// place, so callers never get null.
std::unique_ptr<RVControl> Create(const QString &className)
{
    auto c = RVControlRegistry::Instance().Create(className);
    return c ? std::move(c) : std::make_unique<RVControl>(className);
}

QString Latin(std::string_view s) { return QString::fromLatin1(s.data(), qsizetype(s.size())); }

} // namespace

std::unique_ptr<RVControl> MakeObjectPanel(const QString &kind, const QStringList &lines)
{
    auto panel = Create(QStringLiteral("TzelButtonPanel"));
    // Set before the table lookup, so a kind without a row still records what it is.
    panel->SetProperty(QStringLiteral("HHType"), kind);
    for (const auto &look : kLooks) {
        if (kind != Latin(look.kind))
            continue;
        panel->SetProperty(QStringLiteral("Caption"), Latin(look.caption));
        panel->SetProperty(QStringLiteral("Width"), qlonglong(look.width));
        panel->SetProperty(QStringLiteral("Height"), qlonglong(look.height));
        panel->SetProperty(QStringLiteral("Color"), qlonglong(look.color));
        // The TAG row has no font colour; writing its -1 would overwrite the panel's default.
        if (look.fontColor != kNoColor)
            panel->SetProperty(QStringLiteral("Font.Color"), qlonglong(look.fontColor));
        break;
    }
    panel->SetProperty(QStringLiteral("BevelInner"), QStringLiteral("bvRaised"));
    panel->SetProperty(QStringLiteral("BevelOuter"), QStringLiteral("bvLowered"));
    panel->SetProperty(QStringLiteral("Lines"), lines);
    return panel;
}

std::unique_ptr<RVControl> MakeButtonControl(const QString &caption, const QString &macro)
{
    auto button = Create(QStringLiteral("TzelButton"));
    button->SetProperty(QStringLiteral("Caption"), caption);
    button->SetProperty(QStringLiteral("Macro"), macro);
    button->SetProperty(QStringLiteral("Height"), qlonglong(20));
    const QFontMetrics fm(QApplication::font());
    // A caption 45 pixels wide gives a button of 65. Measuring needs the QApplication to exist
    // already.
    button->SetProperty(QStringLiteral("Width"), qlonglong(fm.horizontalAdvance(caption) + 20));
    return button;
}

QStringList ReadObjectLines(const QString &workFile)
{
    QFile f(workFile);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot read the file \"%1\": %2").arg(workFile, f.errorString()));
    QString text = CodePageToWide(f.readAll(), AnsiCodePage());
    // CR LF must go first: with lone CRs replaced before it, "a\r\nb" would become three lines
    // instead of two.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // One line end is dropped, as it closes the last line; further empty lines at the end stay as
    // entries.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    // Splitting an empty text would give one empty line rather than none.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

} // namespace qv

// Inserting into editors.

namespace qv {

void InsertObjectInCode(const QString &kind, const QString &caption, const QString &macro, RichViewEdit &editor,
                        const QString &migrationWorkFile)
{
    if (kind == QLatin1String("Button")) {
        InsertButtonInCode(caption, macro, editor);
        return;
    }
    try {
        // The file is read and the panel finished before the editor is touched, so a failure up to
        // here cannot change the page.
        auto panel = MakeObjectPanel(kind, ReadObjectLines(migrationWorkFile));
        if (!editor.InsertControl(kind, std::move(panel), rvvaBaseline))
            throw Exception(QStringLiteral("The page does not accept the object here"));
    } catch (const std::exception &e) {
        LogException(QStringLiteral("InsertObjectInCode"), QString::fromUtf8(e.what()));
    }
}

} // namespace qv
