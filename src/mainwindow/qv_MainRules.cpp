#include "mainwindow/qv_MainRules.h"

#include <QFile>

namespace qv {
namespace {
bool RuleFileBeside(const QString &dir, const char *name) { return QFile::exists(dir + QLatin1Char('/') + QLatin1String(name)); }
} // namespace

QString ChooseUILanguage(const QString &stored, const QString &programDir)
{
    if (!stored.isEmpty())
        return stored;
    static const struct {
        const char *file;
        const char *language;
    } markers[] = {{"Portuguese.txt", "Portuguese"},
                   {"German.txt", "German"},
                   {"Spanish.txt", "Spanish"},
                   {"Italian.txt", "Italian"},
                   {"French.txt", "French"},
                   {"Chinese Simplified.txt", "ChineseSimplified"},
                   {"Chinese Traditional.txt", "ChineseTraditional"},
                   {"Japanese.txt", "Japanese"},
                   {"Polish.txt", "Polish"},
                   {"Hungarian.txt", "Hungarian"}};
    QString language = QStringLiteral("English");
    for (const auto &m : markers)
        if (RuleFileBeside(programDir, m.file))
            language = QLatin1String(m.language);
    return language;
}

QString DictionaryForMarkers(const QString &programDir)
{
    static const struct {
        const char *file;
        const char *dictionary;
    } markers[] = {{"German.txt", "de_DE"}, {"Spanish.txt", "es_ES"}, {"Italian.txt", "it_IT"},
                   {"French.txt", "fr_FR"}, {"Polish.txt", "pl_PL"},  {"Hungarian.txt", "hu_HU"}};
    QString dictionary = QStringLiteral("en_US");
    for (const auto &m : markers)
        if (RuleFileBeside(programDir, m.file))
            dictionary = QLatin1String(m.dictionary);
    return dictionary;
}

QString FormattingActionsLanguageOf(const QString &language)
{
    static const struct {
        const char *language;
        const char *actions;
    } table[] = {{"English", "English (US)"},
                 {"German", "German"},
                 {"Spanish", "Spanish"},
                 {"Italian", "Italian"},
                 {"French", "Francais"},
                 {"Polish", "Polish"},
                 {"Japanese", "English (US)"},
                 {"ChineseSimplified", "Chinese (Simplified)"},
                 {"ChineseTraditional", "Chinese (Big5)"},
                 {"Hungarian", "Hungarian"}};
    for (const auto &t : table)
        if (language == QLatin1String(t.language))
            return QLatin1String(t.actions);
    return {};
}

bool IsFatalApplicationError(const QString &text)
{
    if (text.contains(u"Privileged instruction"))
        return true;
    const bool fatal = text.contains(u"External exception") || text.contains(u"Invalid Pointer Operation") ||
                       text.contains(u"Invalid pointer") || text.contains(u"Access violation");
    return fatal && !text.contains(u"ntdll.dll");
}

int StoredPosition(int value) { return value < -10 ? -value : value; }

int NonscrollHeightFromSetting(int stored) { return stored == -1 ? 55 : stored; }

TPlacement FirstActivationPlacement(int storedTop, int storedLeft, int storedHeight, int storedWidth,
                                    const QSize &screen)
{
    const int height = storedHeight < 1 ? -storedHeight : storedHeight;
    const int width = storedWidth < 1 ? -storedWidth : storedWidth;
    int top = StoredPosition(storedTop);
    if (top > screen.height() || top + height > screen.height())
        top = 0;
    int left = StoredPosition(storedLeft);
    if (left > screen.width())
        left = 0;
    if (left + width > screen.width() - 80)
        left = screen.width() - width;
    if (left < 0)
        left = 0;
    TPlacement p;
    p.Geometry = QRect(left, top, width, height);
    p.Maximise = left <= 0 && top <= 0 && height >= screen.height() - 24 && width >= screen.width() - 12;
    return p;
}

} // namespace qv
