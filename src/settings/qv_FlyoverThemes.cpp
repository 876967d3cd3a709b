/*
 * Lists, reads and writes flyover theme files and checks the names, image values and colours that
 * go with them. A caller lists a folder, turns the chosen name into a path with ThemeFilePath,
 * then passes that path to the string and integer readers or to the writer, which all use one INI
 * section. Paths made from stored text go through SafeJoin, and a refusal is logged and returned
 * as null. Nothing here holds a theme between calls.
 */
#include "settings/qv_FlyoverThemes.h"

#include "common/mz_IniFuncs.h"
#include "common/qv_Log.h"
#include "platform/system/Paths.h"

#include <QDir>
#include <QFileInfo>

namespace qv {

// The table is static, so the returned pointer stays valid and is not the caller's to free. count
// must not be null.
const ThemeKey *NewThemeKeys(int *count)
{
    static const ThemeKey keys[] = {
        {"ShowArrowImage", "Y"},
        {"ArrowUpImage", "Images/ShortArrowUpPaleBlue.gif"},
        {"ArrowDownImage", "Images/ShortArrowDownPaleBlue.gif"},
        {"HeightOfArrowToReveal", "11"},
        {"BackgroundColor", "#d5e5fa"},
        {"DistanceFromLink", "0"},
        {"Padding", "5"},
        {"BorderStyle", "solid"},
        {"BorderWidth", "1"},
        {"BorderColor", "#000000"},
        {"ShowShadow", "Y"},
        {"IE_ADJUSTMENT", "6"},
        {"OPERA_ADJUSTMENT", "1"},
    };
    *count = int(sizeof keys / sizeof keys[0]);
    return keys;
}

const QStringList &ThemeBorderStyles()
{
    static const QStringList styles = {QStringLiteral("none"),   QStringLiteral("dotted"), QStringLiteral("dashed"),
                                       QStringLiteral("solid"),  QStringLiteral("double"), QStringLiteral("groove"),
                                       QStringLiteral("ridge"),  QStringLiteral("inset"),  QStringLiteral("outset")};
    return styles;
}

std::optional<QString> ThemeFilePath(const QString &themesFolder, const QString &themeName)
{
    // A colon in second place is refused with the separators, because "C:x" names a drive on
    // Windows.
    const bool plain = !themeName.isEmpty() && themeName != QLatin1String(".") && themeName != QLatin1String("..") &&
                       !themeName.contains(QLatin1Char('/')) && !themeName.contains(QLatin1Char('\\')) &&
                       !themeName.contains(QChar(0)) && !(themeName.size() >= 2 && themeName[1] == QLatin1Char(':'));
    if (plain) {
        QString fileName = themeName + kThemeExtension;
        // The listing is searched only when the exact path is absent, so that "Blue" finds an
        // existing "Blue.HELPTHEME" on a case-sensitive file system. The isDir test spares the log
        // a line about a missing folder.
        if (!QFileInfo::exists(themesFolder + QLatin1Char('/') + fileName) && QFileInfo(themesFolder).isDir())
            for (const ListedTheme &t : ThemesInFolder(themesFolder))
                if (t.Name == themeName) {
                    fileName = t.FileName;
                    break;
                }
        if (auto path = SafeJoin(themesFolder, fileName))
            return path;
    }
    LogMessage(QStringLiteral("Theme name refused, it is not a plain file name: ") + themeName);
    return std::nullopt;
}

std::optional<QString> ThemeImagePath(const QString &themesFolder, const QString &value)
{
    if (value.trimmed().isEmpty())
        return std::nullopt;
    if (auto path = SafeJoin(themesFolder, value.trimmed()))
        return path;
    LogMessage(QStringLiteral("Theme image refused, it lies outside the themes folder: ") + value);
    return std::nullopt;
}

QString ReadThemeString(const QString &file, const QString &key, const QString &def)
{
    return ReadIniString(file, kFlyoverSection, key, def);
}

int ReadThemeInteger(const QString &file, const QString &key, int def)
{
    bool ok = false;
    // The empty default makes a missing key fail the conversion just as bad text does, so both end
    // in def.
    const int v = ReadIniString(file, kFlyoverSection, key, QString()).trimmed().toInt(&ok);
    return ok ? v : def;
}

void WriteThemeString(const QString &file, const QString &key, const QString &value)
{
    WriteIniString(file, kFlyoverSection, key, value);
}

void WriteNewTheme(const QString &file)
{
    int n = 0;
    const ThemeKey *keys = NewThemeKeys(&n);
    for (int i = 0; i < n; ++i)
        WriteThemeString(file, QLatin1String(keys[i].key), QLatin1String(keys[i].newValue));
}

TColor ThemeColor(const QString &text)
{
    QString s = text.trimmed();
    if (s.startsWith(QLatin1Char('#')))
        s.remove(0, 1);
    if (s.size() < 6)
        return 0;
    int parts[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const QString pair = s.mid(2 * i, 2);
        parts[i] = pair.toInt(&ok, 16);
        // toInt alone would accept a sign or surrounding blanks, reading "+5" as 5, so such pairs
        // are refused here.
        if (!ok || pair.contains(QLatin1Char('+')) || pair.contains(QLatin1Char('-')) || pair.contains(QLatin1Char(' ')))
            return 0;
    }
    // Red goes into the lowest byte: "#d5e5fa" becomes 0xFAE5D5. Characters after the sixth digit
    // are ignored.
    return TColor(parts[0]) | (TColor(parts[1]) << 8) | (TColor(parts[2]) << 16);
}

QString ThemeColorText(TColor color)
{
    // Swaps red and blue back, so 0xFAE5D5 gives "#D5E5FA"; the zero padding keeps six digits for
    // dark colours.
    const int rgb = int((color & 0xFF) << 16 | (color & 0xFF00) | ((color >> 16) & 0xFF));
    return QStringLiteral("#%1").arg(rgb, 6, 16, QLatin1Char('0')).toUpper();
}

QList<ListedTheme> ThemesInFolder(const QString &themesFolder)
{
    QList<ListedTheme> themes;
    const QDir dir(themesFolder);
    if (!dir.exists()) {
        LogMessage(QStringLiteral("Themes folder does not exist: ") + themesFolder);
        return themes;
    }
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QString &e : entries) {
        if (e.startsWith(QLatin1Char('.')) || e.right(9).compare(QLatin1String("HelpTheme"), Qt::CaseInsensitive) != 0)
            continue;
        // "Blue.HelpTheme" has 14 characters and gives "Blue". A name of ten characters or fewer
        // is kept whole, so no entry gets an empty name.
        themes.append({e.size() > 10 ? e.left(e.size() - 10) : e, e});
    }
    return themes;
}

QStringList ThemeNamesInFolder(const QString &themesFolder)
{
    QStringList names;
    for (const ListedTheme &t : ThemesInFolder(themesFolder))
        names << t.Name;
    return names;
}

} // namespace qv
