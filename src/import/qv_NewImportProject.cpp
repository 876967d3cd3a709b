/*
 * Prepares the parts of a new project: finds or restores the template database, and turns the
 * window lines of a WinHelp project into rows of a data set. ExtractWindows collects the lines,
 * ParseWindowDefinition reads one into optional values, and ApplyWindowDefinition writes those
 * that are present. The Take helpers cut fields off the front of one shared rest string, so they
 * must be called in the order the fields have on the line.
 */
#include "import/qv_NewImportProject.h"

#include "common/qv_generic.h"
#include "import/qv_HpjFile.h"
#include "platform/database/DataSet.h"

#include <QDir>
#include <QFileInfo>

namespace qv {

namespace {

constexpr int kWhite = 16777215;

// The text up to the next "," and what follows it; the whole text and nothing when none.
QString TakeField(QString &rest)
{
    const qsizetype comma = rest.indexOf(QLatin1Char(','));
    QString field = comma < 0 ? rest : rest.left(comma);
    rest = comma < 0 ? QString() : rest.mid(comma + 1);
    return field;
}

// "(...)," at the front: the part inside the brackets; the rest continues after "),".
QString TakeBracketed(QString &rest)
{
    // Expects "(" as the first character and drops it unchecked. From "(10,20,300,400),0,f3" it
    // returns "10,20,300,400" and leaves "0,f3"; a bracket that ends the line leaves nothing.
    const qsizetype close = rest.indexOf(QLatin1Char(')'));
    const QString inside = close < 0 ? rest.mid(1) : rest.mid(1, close - 1);
    const qsizetype next = rest.indexOf(QStringLiteral("),"));
    rest = next < 0 ? QString() : rest.mid(next + 2);
    return inside;
}

// Null for blank text, for other characters and for a number too large for int.
std::optional<int> WholeNumber(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

// "(r14876671)" or "(192,192,192)"; white without brackets; null when a part is no number.
std::optional<int> TakeColour(QString &rest)
{
    // An exhausted line also ends up here, so colours missing at the end of a definition come out
    // white, while empty brackets "()" give null and leave the row's colour alone.
    if (!rest.startsWith(QLatin1Char('('))) {
        TakeField(rest);
        return kWhite;
    }
    const QString inside = TakeBracketed(rest);
    if (!inside.contains(QLatin1Char(',')))
        return WholeNumber(inside.mid(1));
    const QStringList parts = inside.split(QLatin1Char(','));
    if (parts.size() < 3)
        return std::nullopt;
    const auto r = WholeNumber(parts[0]), g = WholeNumber(parts[1]), b = WholeNumber(parts[2]);
    if (!r || !g || !b)
        return std::nullopt;
    // Red is the low byte: 192,192,192 gives 192 + 49152 + 12582912 = 12632256.
    return *r + 256 * *g + 65536 * *b;
}

} // namespace

QString EnsureProjectTemplate(const QString &templatesFolder, const QString &programDir, bool restore)
{
    // A template already in the folder wins and is not overwritten, whatever restore says.
    const QString master = templatesFolder + QStringLiteral("/MasterDatabase.mdb");
    if (QFileInfo::exists(master))
        return master;
    const QString own = programDir + QStringLiteral("/Templates/MasterDatabase.mdb");
    if (!restore || templatesFolder.isEmpty() || !QFileInfo::exists(own))
        return QString();
    QDir().mkpath(templatesFolder);
    LogMessage(QStringLiteral("Restoring ") + master + QStringLiteral(" from ") + own);
    return FileCopy(own, master) ? master : QString();
}

QString LanguageFromLcid(const QString &lcid)
{
    const qsizetype semicolon = lcid.indexOf(QLatin1Char(';'));
    if (semicolon < 0)
        return lcid;
    QString language = lcid.mid(semicolon + 1);
    while (!language.isEmpty() && language.front().isSpace())
        language.remove(0, 1);
    return language;
}

// Takes main="Help",(100,50,400,300),0,(r14876671),(192,192,192),f3 from left to right: title
// Help, the four positions, the 0 skipped, the two colours, and "f3" as what remains for the
// flags.
std::optional<TWindowDefinition> ParseWindowDefinition(const QString &line)
{
    const QString text = line.trimmed();
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    // Comment lines of the section are no windows.
    if (text.isEmpty() || text.startsWith(QLatin1Char(';')) || eq <= 0)
        return std::nullopt;
    TWindowDefinition d;
    d.Name = text.left(eq).trimmed();
    QString rest = text.mid(eq + 1);
    d.Title = TakeField(rest).trimmed().remove(QLatin1Char('"'));
    if (rest.startsWith(QLatin1Char('('))) {
        const QStringList parts = TakeBracketed(rest).split(QLatin1Char(','));
        // Filled by position: a part that is no number, or is missing because there are fewer than
        // four, leaves its field null.
        std::optional<int> *fields[] = {&d.Left, &d.Top, &d.Width, &d.Height};
        for (int i = 0; i < 4 && i < parts.size(); ++i)
            *fields[i] = WholeNumber(parts[i]);
    } else {
        // The position field must be taken off even when it has no brackets, or the sizing value
        // and colours after it would be read one field too early.
        TakeField(rest);
    }
    TakeField(rest); // the sizing value
    d.BackColorScroll = TakeColour(rest);
    d.BackColorNonscroll = TakeColour(rest);
    d.AutoSizeHeight = rest.contains(QStringLiteral("f3"));
    return d;
}

void ApplyWindowDefinition(DataSet &w, const TWindowDefinition &d)
{
    w.CheckBrowseMode();
    if (w.Locate(QStringLiteral("Name"), d.Name)) {
        w.Edit();
    } else {
        w.Append();
        // Only an appended row needs its name; a located one was found by it.
        w.FieldByName(u"Name").SetAsString(d.Name);
    }
    if (d.Title)
        w.FieldByName(u"Title").SetAsString(*d.Title);
    const std::pair<const char16_t *, const std::optional<int> *> numbers[] = {
        {u"Left", &d.Left}, {u"Top", &d.Top}, {u"Width", &d.Width}, {u"Height", &d.Height},
        {u"BackColorScroll", &d.BackColorScroll}, {u"BackColorNonscroll", &d.BackColorNonscroll}};
    // The first star follows the pointer to the optional, the second takes the number out of it.
    // Null values are skipped, so an edited row keeps what it had.
    for (const auto &[name, value] : numbers)
        if (*value)
            w.FieldByName(QStringView(name)).SetAsInteger(**value);
    // The flag is only switched on; a definition without it does not clear the one in an existing
    // row.
    if (d.AutoSizeHeight)
        w.FieldByName(u"WAutoSizeHeight").SetAsBoolean(true);
    w.Post();
}

void SetMainWindowTitle(DataSet &w, const QString &title)
{
    w.CheckBrowseMode();
    if (w.Locate(QStringLiteral("Name"), QStringLiteral("Main"))) {
        w.Edit();
    } else {
        w.Append();
        w.FieldByName(u"Name").SetAsString(QStringLiteral("Main"));
        // The default colours go into an appended row only, so a "Main" row that is already there
        // keeps its own.
        w.FieldByName(u"BackColorNonscroll").SetAsInteger(16750950);
        w.FieldByName(u"BackColorScroll").SetAsInteger(kWhite);
    }
    w.FieldByName(u"Title").SetAsString(title);
    w.Post();
}

QStringList ExtractWindows(const QStringList &hpjLines)
{
    QStringList out;
    for (const QString &line : LinesAfterSection(hpjLines, QStringLiteral("[WINDOWS]"))) {
        // Tests the line before its blanks are removed: an empty line ends the section, while one
        // holding only blanks is skipped below and reading goes on. Comment lines pass through and
        // are turned down by ParseWindowDefinition.
        if (line.isEmpty() || line.startsWith(QLatin1Char('[')))
            break;
        QString t = line;
        while (!t.isEmpty() && t.front().isSpace())
            t.remove(0, 1);
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

} // namespace qv
