#pragma once
// Flyover popup theme files: one code-page INI file per theme in the themes folder, named
// after the theme with ".HelpTheme", section "Flyover Popups". Shared by the theme manager
// and the Popups page's preview; the output generator reads the same keys.

#include "common/qv_Colors.h"

#include <QColor>
#include <QPainter>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

namespace qv {

inline const QString kFlyoverSection = QStringLiteral("Flyover Popups");
inline const QString kDefaultThemeName = QStringLiteral("Long Arrow Pale Blue");
inline const QString kThemeExtension = QStringLiteral(".HelpTheme");

// The thirteen keys in the order a new theme writes them, with their new-theme values.
struct ThemeKey {
    const char *key;
    const char *newValue;
};
const ThemeKey *NewThemeKeys(int *count);

// The nine border styles of the style sheet, in list order.
const QStringList &ThemeBorderStyles();

// The theme file of a theme name: the file the folder lists under that name (a theme may
// end in ".HELPTHEME" or any other case of the extension), else the name with ".HelpTheme"
// for a new theme; null (logged) when the name is not one plain file-name component, so
// that no name can reach outside the themes folder.
std::optional<QString> ThemeFilePath(const QString &themesFolder, const QString &themeName);
// A stored image value ("Images\x.gif" or "Images/x.gif") inside the themes folder; null
// (logged) when it is empty or leaves the folder.
std::optional<QString> ThemeImagePath(const QString &themesFolder, const QString &value);

QString ReadThemeString(const QString &file, const QString &key, const QString &def);
// A whole number, or the default when the text is not one.
int ReadThemeInteger(const QString &file, const QString &key, int def);
void WriteThemeString(const QString &file, const QString &key, const QString &value);
// Writes the thirteen keys with their new-theme values (other contents of the file stay).
void WriteNewTheme(const QString &file);

// "#" (optional) then red, green, blue as two hexadecimal digits each, any case; anything
// unreadable is black.
TColor ThemeColor(const QString &text);
// "#RRGGBB" with upper-case digits.
QString ThemeColorText(TColor color);

// The themes of a folder's listing in the file system's order: files ending in
// "HelpTheme" (any case), not beginning with "."; the name is the file name less its last
// ten characters.
struct ListedTheme {
    QString Name, FileName;
};
QList<ListedTheme> ThemesInFolder(const QString &themesFolder);
QStringList ThemeNamesInFolder(const QString &themesFolder);

// The sample popup of the previews: a filled panel with a one-pixel frame.
class TFlyoverPanel : public QWidget {
public:
    explicit TFlyoverPanel(QWidget *parent = nullptr) : QWidget(parent) {}
    QColor Color = Qt::white;
    QColor BorderColor = Qt::white;
    bool Framed = true;
    void SetColors(const QColor &fill, const QColor &border)
    {
        Color = fill;
        BorderColor = border;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Color);
        if (Framed && width() > 1 && height() > 1) {
            p.setPen(BorderColor);
            p.drawRect(rect().adjusted(0, 0, -1, -1));
        }
    }
};

} // namespace qv
