#include "common/qv_CodePages.h"

#include "platform/system/CodePages.h"

#include <array>

namespace qv {
namespace {

int g_ansiCodePage = 1252;

struct LetterByte {
    char16_t letter;
    unsigned char byte;
};

// Windows-1250 positions of the Polish letters (and É é, which Polish texts borrow).
constexpr std::array<LetterByte, 20> kPolish{{
    {u'Ą', 0xA5}, {u'ą', 0xB9}, {u'Ć', 0xC6}, {u'ć', 0xE6}, {u'Ę', 0xCA}, {u'ę', 0xEA},
    {u'Ł', 0xA3}, {u'ł', 0xB3}, {u'Ń', 0xD1}, {u'ń', 0xF1}, {u'Ó', 0xD3}, {u'ó', 0xF3},
    {u'Ś', 0x8C}, {u'ś', 0x9C}, {u'Ź', 0x8F}, {u'ź', 0x9F}, {u'Ż', 0xAF}, {u'ż', 0xBF},
    {u'É', 0xC9}, {u'é', 0xE9},
}};

// Windows-1251 places А..я (U+0410..U+044F) at 0xC0..0xFF in order.
int CyrillicByte(char16_t c) { return (c >= 0x0410 && c <= 0x044F) ? 0xC0 + (c - 0x0410) : -1; }

int RussianByte(char16_t c)
{
    if (c == 0x0401)
        return 0xA8;
    if (c == 0x0451)
        return 0xB8;
    return CyrillicByte(c);
}

// Ы, Э and their small letters are not Bulgarian; Ё ё are not either.
int BulgarianByte(char16_t c)
{
    switch (c) {
    case 0x042B: case 0x042D: case 0x044B: case 0x044D:
        return -1;
    default:
        return CyrillicByte(c);
    }
}

int PolishByte(char16_t c)
{
    for (const auto &e : kPolish)
        if (e.letter == c)
            return e.byte;
    return -1;
}

// Runs of unmapped characters are converted together; the code pages involved are
// single-byte or stateless, so this equals converting them one by one.
template <typename Map>
QByteArray Convert(const QString &text, Map map)
{
    QByteArray out;
    qsizetype runStart = -1;
    auto flush = [&](qsizetype end) {
        if (runStart >= 0) {
            out += WideToCodePage(text.mid(runStart, end - runStart), AnsiCodePage());
            runStart = -1;
        }
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int b = map(text.at(i).unicode());
        if (b < 0) {
            if (runStart < 0)
                runStart = i;
            continue;
        }
        flush(i);
        out.append(char(b));
    }
    flush(text.size());
    return out;
}

} // namespace

int AnsiCodePage() { return g_ansiCodePage; }

void SetAnsiCodePage(int codePage)
{
    if (IsSupportedCodePage(codePage))
        g_ansiCodePage = codePage;
}

QByteArray UnicodeToBulgarianAnsi(const QString &text) { return Convert(text, BulgarianByte); }
QByteArray UnicodeToRussianAnsi(const QString &text) { return Convert(text, RussianByte); }
QByteArray UnicodeToPolishAnsi(const QString &text) { return Convert(text, PolishByte); }

} // namespace qv
