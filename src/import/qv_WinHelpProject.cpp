/*
 * Takes file names, help IDs and context strings out of a WinHelp project file and applies them to
 * the imported pages and links. ReadHelpIdPairs gathers the [MAP] and [ALIAS] lines as pairs;
 * ExtractHelpIDs runs them over topics, then popups, through ApplyPairs, which strikes out a pair
 * once a page has used it, and lets ApplyRtx set numbers last. ApplyAliasesToLinks then works on
 * links and compares them with the context strings the pages have at that moment, so renaming
 * pages has to come before it.
 */
#include "import/qv_WinHelpProject.h"

#include "common/qv_generic.h"
#include "data/qv_dm.h"
#include "import/qv_HpjFile.h"
#include "platform/database/DataSet.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QRegularExpression>

namespace qv {

namespace {

// Put in both halves of a pair that a page has taken. The control characters keep it apart from
// ordinary names, and it does not parse as a number, so later searches pass over it.
const QString kUsedUp = QStringLiteral("\x01used\x01");

// An empty line ends a section just as the next "[" header does; entries after a gap are not read.
bool EndsSection(const QString &line) { return line.trimmed().isEmpty() || line.startsWith(QLatin1Char('[')); }

// The value is written for zero and negative numbers too, although the result is then false. Text
// that is no number leaves it untouched, so callers should use it only after true.
bool PositiveNumber(const QString &text, qint64 *value = nullptr)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    if (ok && value)
        *value = n;
    return ok && n > 0;
}

// A [MAP] value: decimal, or hexadecimal with "0x" as the C headers that projects include
// write their numbers.
bool MapNumber(const QString &text, qint64 *value)
{
    // "0x1F4" and "500" both give 500. The whole text must be a number: anything after the digits
    // makes the value fail.
    const QString t = text.trimmed();
    if (!t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        return PositiveNumber(t, value);
    bool ok = false;
    const qint64 n = t.mid(2).toLongLong(&ok, 16);
    if (ok && value)
        *value = n;
    return ok && n > 0;
}

// Number and context string of one page row from the pairs; `numbers` is false for popups
// that have a number already.
void ApplyPairs(DataSet &row, THelpIdPairs &pairs, const THpjFile &hpj, bool numbers, const QString &kind)
{
    // Kept from before the changes: both steps below look for the name the page came with.
    const QString cs = row.FieldByName(u"ContextString").AsString();
    if (numbers) {
        // Names match with regard to case here. A pair whose value is no positive number is passed
        // over, so a later pair of the same name can still give the HelpID.
        for (qsizetype i = 0; i < pairs.Names.size(); ++i) {
            qint64 n = 0;
            if (pairs.Names[i] != cs || !MapNumber(pairs.Values[i], &n))
                continue;
            row.Edit();
            row.FieldByName(u"HelpID").SetAsInt64(n);
            row.Post();
            LogMessage(QStringLiteral("Changing HelpID for ") + cs + QStringLiteral(" to ") + QString::number(n));
            // Used up: no other page takes it.
            pairs.Names[i] = pairs.Values[i] = kUsedUp;
            break;
        }
    }
    // Only a context string that is itself a positive number is replaced by a name; "IDH_X" stops
    // here.
    qint64 number = 0;
    if (!PositiveNumber(cs, &number))
        return;
    // A direct [ALIAS] entry wins over the pairs, and using it strikes out no pair.
    const QString alias = hpj.ReadString(QStringLiteral("ALIAS"), cs.trimmed());
    QString renamed;
    QString log;
    if (!alias.isEmpty()) {
        renamed = alias;
        log = QStringLiteral("Changing ") + kind + QStringLiteral("ContextString from ");
    } else {
        // Pairs are tried from both sides. Page "1000" becomes IDH_START through "IDH_START 1000"
        // or "IDH_START 0x3E8", where the value fits, and through "1000=IDH_START", where the name
        // fits. A pair that gave this page its HelpID above is already struck out and cannot
        // rename it as well.
        for (qsizetype i = 0; i < pairs.Names.size(); ++i) {
            QString offered;
            qint64 mapped = 0;
            if (pairs.Values[i] == cs || (MapNumber(pairs.Values[i], &mapped) && mapped == number))
                offered = pairs.Names[i];
            else if (pairs.Names[i] == cs)
                offered = pairs.Values[i];
            if (offered.isEmpty() || offered == kUsedUp)
                continue;
            renamed = offered;
            pairs.Names[i] = pairs.Values[i] = kUsedUp;
            log = QStringLiteral("Changing via ALIAS, ") + kind + QStringLiteral("ContextString from ");
            break;
        }
    }
    if (renamed.isEmpty())
        return;
    row.Edit();
    row.FieldByName(u"ContextString").SetAsString(renamed);
    row.Post();
    LogMessage(log + cs + QStringLiteral(" to ") + renamed);
}

// Looks for a line ContextID="IDH_X" with the page's context string and takes the number from the
// line right after it: "contextNo=120" sets HelpID 120. The first match decides; if its next line
// has no usable number, the page keeps its HelpID and the search ends.
void ApplyRtx(DataSet &row, const QStringList &rtx, const QString &kind)
{
    const QString cs = row.FieldByName(u"ContextString").AsString();
    const QString wanted = QStringLiteral("ContextID=\"") + cs + QLatin1Char('"');
    // Stops one line early because a match needs a line after it.
    for (qsizetype i = 0; i + 1 < rtx.size(); ++i) {
        if (rtx[i].trimmed().compare(wanted, Qt::CaseInsensitive) != 0)
            continue;
        const QString next = rtx[i + 1];
        if (!next.contains(QStringLiteral("contextNo="), Qt::CaseInsensitive))
            return;
        bool ok = false;
        const qint64 n = next.mid(next.indexOf(QLatin1Char('=')) + 1).trimmed().toLongLong(&ok);
        if (!ok)
            return;
        const QString old = row.FieldByName(u"HelpID").AsString();
        row.Edit();
        row.FieldByName(u"HelpID").SetAsInt64(n);
        row.Post();
        LogMessage(QStringLiteral("  Assigning ForeHelp ") + kind + QStringLiteral(" HelpID. CS=") + cs + QStringLiteral(", ") + old +
                   QStringLiteral(" -> ") + QString::number(n));
        return;
    }
}

} // namespace

// Collects names until the first line without ".rtf", be it empty or the next header. The names
// come back as written, without the blanks around them.
QStringList ExtractRtfFileNames(const QStringList &hpjLines)
{
    QStringList files;
    for (const QString &line : LinesAfterSection(hpjLines, QStringLiteral("[FILES]"))) {
        if (!line.toLower().contains(QStringLiteral(".rtf")))
            break; // "STOP"
        files << line.trimmed();
    }
    return files;
}

// Names and Values run in parallel: the same index belongs to one pair, so both lists must grow
// together. The [MAP] pairs come first and are therefore found before those from [ALIAS].
THelpIdPairs ReadHelpIdPairs(const QStringList &hpjLines)
{
    THelpIdPairs p;
    for (QString line : LinesAfterSection(hpjLines, QStringLiteral("[MAP]"))) {
        if (EndsSection(line))
            break;
        // Cuts through the end of the word, seven characters: "#define IDH_X 100" leaves " IDH_X
        // 100", and the plain form "IDH_X 100" passes unchanged.
        const qsizetype define = line.indexOf(QStringLiteral("#define"), 0, Qt::CaseInsensitive);
        if (define >= 0)
            line = line.mid(define + 7);
        // Must come before the search for a blank; the one left after "#define" would otherwise be
        // taken as the end of an empty name.
        line = line.trimmed();
        static const QRegularExpression blank(QStringLiteral("[ \\t]"));
        const qsizetype at = line.indexOf(blank);
        // A name without a value is left out but does not end the section.
        if (at < 0)
            continue;
        p.Names << line.left(at).trimmed();
        p.Values << line.mid(at + 1).trimmed();
        LogMessage(QStringLiteral("Extracting ContextString: ") + p.Names.last());
    }
    for (const QString &line : LinesAfterSection(hpjLines, QStringLiteral("[ALIAS]"))) {
        if (EndsSection(line))
            break;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        // For "old=new" the old name goes to Names and the new one to Values, so a numeric new
        // name can also serve as a HelpID in ApplyPairs.
        p.Names << line.left(eq).trimmed();
        p.Values << line.mid(eq + 1).trimmed();
    }
    return p;
}

void ExtractHelpIDs(Tdm &dm, const THpjFile &hpj, const QString &rtxFile)
{
    try {
        THelpIdPairs pairs = ReadHelpIdPairs(hpj.Lines());
        DataSet rows(&dm.db);
        // The order matters: when several pages fit one pair, the first in contents order takes
        // it.
        rows.SetCommandText(QStringLiteral("select * from Topics order by ParentID, Sequence"));
        rows.Open();
        for (rows.First(); !rows.Eof(); rows.Next())
            ApplyPairs(rows, pairs, hpj, true, QString());
        DataSet popups(&dm.db);
        popups.SetCommandText(QStringLiteral("select * from Popups order by Title"));
        popups.Open();
        // Popups see only the pairs the topics left over. One that already has a HelpID keeps it
        // in this step but can still be renamed.
        for (popups.First(); !popups.Eof(); popups.Next())
            ApplyPairs(popups, pairs, hpj, popups.FieldByName(u"HelpID").AsInt64() == 0, QStringLiteral("Popup "));

        QFile f(rtxFile);
        // Runs after the pairs, so its numbers replace those from [MAP], and it matches the
        // context strings as the renaming left them.
        if (!rtxFile.isEmpty() && f.open(QIODevice::ReadOnly)) {
            const QStringList rtx = QString::fromLatin1(f.readAll()).split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
            for (rows.First(); !rows.Eof(); rows.Next())
                ApplyRtx(rows, rtx, QStringLiteral("TOPIC"));
            for (popups.First(); !popups.Eof(); popups.Next())
                ApplyRtx(popups, rtx, QStringLiteral("POPUP"));
        }
        // The edits went through local datasets, so the open views are queried again.
        for (DataSet *ds : {&dm.dsT, &dm.dsP})
            if (ds->Active())
                ds->Requery();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("ExtractHelpIDs exception: ") + QString::fromUtf8(e.what()));
    }
}

// Gives the number of links changed. After an exception that is the count reached so far, as the
// links before it were already posted.
int ApplyAliasesToLinks(Tdm &dm, const THpjFile &hpj)
{
    int changed = 0;
    try {
        // Context strings compare without regard to case, as the help compiler and the
        // project's columns compare them.
        auto key = [](const QString &cs) { return cs.trimmed().toCaseFolded(); };
        QHash<QString, QString> alias;
        for (const QString &line : LinesAfterSection(hpj.Lines(), QStringLiteral("[ALIAS]"))) {
            if (EndsSection(line))
                break;
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            if (eq < 0)
                continue;
            const QString from = line.left(eq).trimmed(), to = line.mid(eq + 1).trimmed();
            // An entry with an empty side is dropped, since an empty target would blank the link.
            // When a name is listed twice, the later line replaces the earlier.
            if (!from.isEmpty() && !to.isEmpty())
                alias.insert(key(from), to);
        }
        if (alias.isEmpty())
            return 0;
        QSet<QString> pages;
        for (const char *sql : {"select ContextString from Topics", "select ContextString from Popups"}) {
            DataSet q(&dm.db);
            q.SetCommandText(QLatin1String(sql));
            q.Open();
            for (q.First(); !q.Eof(); q.Next())
                pages.insert(key(q.Fields(0).AsString()));
        }
        DataSet links(&dm.db);
        // The null test is needed because in SQL a null LinkType does not satisfy "<> 'I'".
        links.SetCommandText(QStringLiteral("select * from Links where LinkType <> 'I' or LinkType is null"));
        links.Open();
        for (links.First(); !links.Eof(); links.Next()) {
            const QString target = links.FieldByName(u"LinkToCS").AsString();
            // Links into another help file are left alone, and so are links whose target is a
            // page: a real page goes before an alias of the same name.
            if (!links.FieldByName(u"HelpFile").AsString().trimmed().isEmpty() || pages.contains(key(target)))
                continue;
            QString to = target;
            // A chain ends at a page, at a name without alias, or after as many steps as there are aliases.
            for (qsizetype step = 0; step <= alias.size(); ++step) {
                // With A=B, B=C and a page C, a link to A goes through B to C. The step limit ends
                // a ring such as A=B, B=A. If no page is reached, the last name found is still
                // used.
                const auto it = alias.constFind(key(to));
                if (it == alias.constEnd())
                    break;
                to = *it;
                if (pages.contains(key(to)))
                    break;
            }
            // No alias applied, or a ring led back to the start: nothing to write or count.
            if (to == target)
                continue;
            links.Edit();
            links.FieldByName(u"LinkToCS").SetAsString(to);
            links.Post();
            LogMessage(QStringLiteral("Link to the alias ") + target + QStringLiteral(" leads to ") + to);
            ++changed;
        }
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("ApplyAliasesToLinks exception: ") + QString::fromUtf8(e.what()));
    }
    return changed;
}

} // namespace qv
