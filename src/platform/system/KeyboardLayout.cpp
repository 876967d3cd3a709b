#include "platform/system/KeyboardLayout.h"

#include <iterator>

namespace qv {
namespace {

struct LcidEntry {
    unsigned lcid;
    QLocale::Language language;
    QLocale::Territory territory;
    QLocale::Script script = QLocale::AnyScript;
};

// The first entry of a language is its primary one.
const LcidEntry kLcids[] = {
    {0x0401, QLocale::Arabic, QLocale::SaudiArabia},
    {0x0801, QLocale::Arabic, QLocale::Iraq},
    {0x0C01, QLocale::Arabic, QLocale::Egypt},
    {0x1401, QLocale::Arabic, QLocale::Algeria},
    {0x1801, QLocale::Arabic, QLocale::Morocco},
    {0x2C01, QLocale::Arabic, QLocale::Jordan},
    {0x3801, QLocale::Arabic, QLocale::UnitedArabEmirates},
    {0x0402, QLocale::Bulgarian, QLocale::Bulgaria},
    {0x0403, QLocale::Catalan, QLocale::Spain},
    {0x0404, QLocale::Chinese, QLocale::Taiwan, QLocale::TraditionalChineseScript},
    {0x0804, QLocale::Chinese, QLocale::China, QLocale::SimplifiedChineseScript},
    {0x0C04, QLocale::Chinese, QLocale::HongKong, QLocale::TraditionalChineseScript},
    {0x1004, QLocale::Chinese, QLocale::Singapore, QLocale::SimplifiedChineseScript},
    {0x1404, QLocale::Chinese, QLocale::Macau, QLocale::TraditionalChineseScript},
    {0x0405, QLocale::Czech, QLocale::CzechRepublic},
    {0x0406, QLocale::Danish, QLocale::Denmark},
    {0x0407, QLocale::German, QLocale::Germany},
    {0x0807, QLocale::German, QLocale::Switzerland},
    {0x0C07, QLocale::German, QLocale::Austria},
    {0x1007, QLocale::German, QLocale::Luxembourg},
    {0x1407, QLocale::German, QLocale::Liechtenstein},
    {0x0408, QLocale::Greek, QLocale::Greece},
    {0x0409, QLocale::English, QLocale::UnitedStates},
    {0x0809, QLocale::English, QLocale::UnitedKingdom},
    {0x0C09, QLocale::English, QLocale::Australia},
    {0x1009, QLocale::English, QLocale::Canada},
    {0x1409, QLocale::English, QLocale::NewZealand},
    {0x1809, QLocale::English, QLocale::Ireland},
    {0x1C09, QLocale::English, QLocale::SouthAfrica},
    {0x4009, QLocale::English, QLocale::India},
    {0x040A, QLocale::Spanish, QLocale::Spain},
    {0x080A, QLocale::Spanish, QLocale::Mexico},
    {0x0C0A, QLocale::Spanish, QLocale::Spain},
    {0x2C0A, QLocale::Spanish, QLocale::Argentina},
    {0x340A, QLocale::Spanish, QLocale::Chile},
    {0x240A, QLocale::Spanish, QLocale::Colombia},
    {0x280A, QLocale::Spanish, QLocale::Peru},
    {0x200A, QLocale::Spanish, QLocale::Venezuela},
    {0x540A, QLocale::Spanish, QLocale::UnitedStates},
    {0x040B, QLocale::Finnish, QLocale::Finland},
    {0x040C, QLocale::French, QLocale::France},
    {0x080C, QLocale::French, QLocale::Belgium},
    {0x0C0C, QLocale::French, QLocale::Canada},
    {0x100C, QLocale::French, QLocale::Switzerland},
    {0x140C, QLocale::French, QLocale::Luxembourg},
    {0x180C, QLocale::French, QLocale::Monaco},
    {0x040D, QLocale::Hebrew, QLocale::Israel},
    {0x040E, QLocale::Hungarian, QLocale::Hungary},
    {0x040F, QLocale::Icelandic, QLocale::Iceland},
    {0x0410, QLocale::Italian, QLocale::Italy},
    {0x0810, QLocale::Italian, QLocale::Switzerland},
    {0x0411, QLocale::Japanese, QLocale::Japan},
    {0x0412, QLocale::Korean, QLocale::SouthKorea},
    {0x0413, QLocale::Dutch, QLocale::Netherlands},
    {0x0813, QLocale::Dutch, QLocale::Belgium},
    {0x0414, QLocale::NorwegianBokmal, QLocale::Norway},
    {0x0814, QLocale::NorwegianNynorsk, QLocale::Norway},
    {0x0415, QLocale::Polish, QLocale::Poland},
    {0x0416, QLocale::Portuguese, QLocale::Brazil},
    {0x0816, QLocale::Portuguese, QLocale::Portugal},
    {0x0418, QLocale::Romanian, QLocale::Romania},
    {0x0419, QLocale::Russian, QLocale::Russia},
    {0x041A, QLocale::Croatian, QLocale::Croatia},
    {0x041B, QLocale::Slovak, QLocale::Slovakia},
    {0x041C, QLocale::Albanian, QLocale::Albania},
    {0x041D, QLocale::Swedish, QLocale::Sweden},
    {0x081D, QLocale::Swedish, QLocale::Finland},
    {0x041E, QLocale::Thai, QLocale::Thailand},
    {0x041F, QLocale::Turkish, QLocale::Turkey},
    {0x0420, QLocale::Urdu, QLocale::Pakistan},
    {0x0421, QLocale::Indonesian, QLocale::Indonesia},
    {0x0422, QLocale::Ukrainian, QLocale::Ukraine},
    {0x0423, QLocale::Belarusian, QLocale::Belarus},
    {0x0424, QLocale::Slovenian, QLocale::Slovenia},
    {0x0425, QLocale::Estonian, QLocale::Estonia},
    {0x0426, QLocale::Latvian, QLocale::Latvia},
    {0x0427, QLocale::Lithuanian, QLocale::Lithuania},
    {0x0429, QLocale::Persian, QLocale::Iran},
    {0x042A, QLocale::Vietnamese, QLocale::Vietnam},
    {0x042B, QLocale::Armenian, QLocale::Armenia},
    {0x042D, QLocale::Basque, QLocale::Spain},
    {0x042F, QLocale::Macedonian, QLocale::Macedonia},
    {0x0436, QLocale::Afrikaans, QLocale::SouthAfrica},
    {0x0437, QLocale::Georgian, QLocale::Georgia},
    {0x0438, QLocale::Faroese, QLocale::FaroeIslands},
    {0x0439, QLocale::Hindi, QLocale::India},
    {0x043E, QLocale::Malay, QLocale::Malaysia},
    {0x043F, QLocale::Kazakh, QLocale::Kazakhstan},
    {0x0441, QLocale::Swahili, QLocale::Kenya},
    {0x0443, QLocale::Uzbek, QLocale::Uzbekistan},
    {0x0445, QLocale::Bengali, QLocale::India},
    {0x0449, QLocale::Tamil, QLocale::India},
    {0x0456, QLocale::Galician, QLocale::Spain},
    {0x0452, QLocale::Welsh, QLocale::UnitedKingdom},
    {0x0462, QLocale::WesternFrisian, QLocale::Netherlands},
    {0x0481, QLocale::Maori, QLocale::NewZealand},
    {0x083C, QLocale::Irish, QLocale::Ireland},
    {0x081A, QLocale::Serbian, QLocale::Serbia, QLocale::LatinScript},
    {0x0C1A, QLocale::Serbian, QLocale::Serbia, QLocale::CyrillicScript},
    {0x141A, QLocale::Bosnian, QLocale::BosniaAndHerzegowina},
};

std::function<QLocale()> &inputLocaleSource()
{
    static std::function<QLocale()> s;
    return s;
}

} // namespace

unsigned LocaleToLCID(const QLocale &locale)
{
    const LcidEntry *primary = nullptr;
    for (const auto &e : kLcids) {
        if (e.language != locale.language())
            continue;
        if (!primary)
            primary = &e;
        const bool scriptFits = e.script == QLocale::AnyScript || e.script == locale.script();
        if (e.territory == locale.territory() && scriptFits)
            return e.lcid;
    }
    return primary ? primary->lcid : 0;
}

QLocale LCIDToLocale(unsigned lcid)
{
    for (const auto &e : kLcids)
        if (e.lcid == lcid)
            return QLocale(e.language, e.script, e.territory);
    return QLocale::c();
}

void SetInputLocaleSource(std::function<QLocale()> source) { inputLocaleSource() = std::move(source); }

QLocale InputLocale() { return inputLocaleSource() ? inputLocaleSource()() : QLocale::system(); }

QString KeyboardLayoutNameFor(const QLocale &locale)
{
    unsigned lcid = LocaleToLCID(locale);
    if (lcid == 0)
        lcid = 0x0409;
    return QStringLiteral("%1").arg(lcid, 8, 16, QLatin1Char('0')).toUpper();
}

QString KeyboardLayoutName() { return KeyboardLayoutNameFor(InputLocale()); }

QString KeyboardLayoutEnglishLanguageName(const QString &layoutName)
{
    bool ok = false;
    const unsigned value = layoutName.trimmed().toUInt(&ok, 16);
    if (!ok)
        return {};
    // The low word is the locale identifier; the high word names a layout variant.
    const unsigned lcid = value & 0xFFFF;
    for (const auto &e : kLcids)
        if (e.lcid == lcid)
            return QLocale::languageToString(e.language);
    return {};
}

} // namespace qv
