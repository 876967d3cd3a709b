/*
 * Converts hotspots made of underlined text plus hidden text into Links rows, and later into
 * editor hyperlinks. MigrateLinksApril05 runs three marker passes over RTF bytes, while
 * MigrateLinks scans the work file and starts again from the top after each link. Both leave a
 * marker pair around the link text and record the new ids in state.NewLinkIDs.
 * MigrateLinksWeJustAdded consumes that list, so it has to run on the loaded text before the next
 * stage-1 call clears it. Each of the three logs a std::exception itself instead of passing it on.
 */
#include "data/migrate/qv_MigrateLinks.h"

#include "common/qv_Log.h"
#include "data/qv_dm.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/system/Exception.h"

#include <QFile>
#include "platform/system/CheckedFile.h"

namespace qv {

namespace {

// Stage 2 searches for this text to find where a link ends, and MigratePageRegion deletes
// leftovers by the same literal, so the two spellings must stay equal.
const QString kEnd = QStringLiteral("[$END]");

// The context string of the page whose links are being made.
QString LinkFromCS(Tdm &dm, const TMigrationState &state, bool popup)
{
    // The test is for presence, not content: an empty string set by the caller also wins over the
    // dataset row.
    if (state.LinkFrom)
        return *state.LinkFrom;
    DataSet &d = popup ? dm.dsPGeneric : dm.dsTGeneric;
    if (!d.Active() || d.IsEmpty())
        return {};
    return d.FieldByName(u"ContextString").AsString();
}

void RemoveAll(QString &text, const QString &part)
{
    text.replace(part, QString(), Qt::CaseInsensitive);
}

// Every step below removes one hidden-text marker, but removing control words from link
// text could in theory join characters into a new one; a budget keeps the loops finite.
int StepBudget(const QString &text)
{
    // Text with three "\v" gets 19 steps. Longer control words that begin with "\v" are counted
    // too, which merely raises the limit.
    return int(text.count(QStringLiteral("\\v"), Qt::CaseInsensitive)) + 16;
}

// The rules of one sweep over the text; HotspotStep applies them to one hotspot at a time.
struct Pass {
    // Listed by precedence: the first marker that occurs anywhere in the text is taken, even if a
    // later one in the list stands further up the page.
    QStringList markers;
    // Searched backwards from the hidden text to find where the link text begins.
    QString start;
    QStringList controlWords;
    int kind; // 1 macro, 2 jump or internet, 3 jump or popup
};

const Pass &PassAt(int i)
{
    // Macros go first because the last pass would also match them: "{\v !" contains "{\v ", and
    // the macro would end up typed as a jump or popup.
    static const Pass passes[3] = {
        {{QStringLiteral("\\v !"), QStringLiteral("\\v %!"), QStringLiteral("\\v *")}, QStringLiteral("\\uldb "),
         {QStringLiteral("\\uldb ")}, 1},
        {{QStringLiteral("\\uldb\\v "), QStringLiteral("\\v\\uldb ")}, QStringLiteral("\\uldb "),
         {QStringLiteral("\\uldb ")}, 2},
        {{QStringLiteral("\\ul\\v "), QStringLiteral("{\\v\\"), QStringLiteral("{\\v ")}, QStringLiteral("\\ul"),
         {QStringLiteral("\\ul "), QStringLiteral("\\uldb "), QStringLiteral("\\uldb"), QStringLiteral("\\ul")}, 3},
    };
    return passes[i];
}

// One hotspot of a pass; false when none of its markers is left.
bool HotspotStep(Tdm &dm, TMigrationState &state, const Pass &pass, QString &t, const QString &linkFrom)
{
    // The text is cut into the part before the hidden run, the run itself and the part after it.
    // The target comes from the run and the link text from the tail of the first part; the step
    // ends by joining the pieces again with the marker pair in place of the hidden run.
    QString marker;
    qsizetype m = -1;
    for (const QString &candidate : pass.markers) {
        m = t.indexOf(candidate);
        if (m >= 0) {
            marker = candidate;
            break;
        }
    }
    if (m < 0)
        return false;
    // For a braced marker p skips the brace and points at "\v". The brace then sits at p - 1, just
    // as when an unbraced marker happens to follow one, and a single test below covers both.
    const bool braced = marker.startsWith(QLatin1Char('{'));
    const qsizetype p = braced ? m + 1 : m;

    // The hidden text ends at the first backslash or closing brace, 201 characters at most.
    const qsizetype scanFrom = m + marker.size();
    const qsizetype scanTo = qMin<qsizetype>(scanFrom + 201, t.size());
    // Stays at scanTo when no terminator is in reach, so the run then ends at the scan limit or at
    // the end of the text.
    qsizetype e = scanTo;
    bool atBrace = false;
    for (qsizetype i = scanFrom; i < scanTo; ++i) {
        const QChar c = t.at(i);
        SiMain().LogMessage(QString(c));
        if (c == QLatin1Char('\\') || c == QLatin1Char('}')) {
            e = i;
            atBrace = c == QLatin1Char('}');
            break;
        }
    }
    qsizetype runStart = p, runEnd = e; // [runStart, runEnd)
    // The braces are taken out as a pair or not at all, so the RTF groups stay balanced. "{\v
    // Page1}" goes as a whole; if the hidden text ends at a backslash, the opening brace stays in
    // the text.
    if (atBrace && p >= 1 && t.at(p - 1) == QLatin1Char('{')) {
        runStart = p - 1;
        runEnd = e + 1;
    }
    const QString run = t.mid(runStart, runEnd - runStart);
    SiMain().LogMessage(QStringLiteral("Hidden text=") + run);

    QString target = run;
    RemoveAll(target, marker);
    // When the run began after its brace, the full marker does not occur in it, so the form
    // without the brace is removed as well.
    if (braced)
        RemoveAll(target, marker.mid(1));
    if (target.startsWith(QLatin1Char('{')))
        target.remove(0, 1);
    if (target.endsWith(QLatin1Char('}')))
        target.chop(1);
    target = target.trimmed();
    // The size check keeps a target that consists of the asterisk alone.
    if (pass.kind == 2 && target.size() > 1 && target.startsWith(QLatin1Char('*')))
        target.remove(0, 1);
    SiMain().LogMessage(QStringLiteral("ContextString=") + target);
    QString window;
    // The part after the first ">" names the window: "Page1>main" gives target "Page1" and window
    // "main".
    const qsizetype gt = target.indexOf(QLatin1Char('>'));
    if (gt >= 0) {
        window = target.mid(gt + 1);
        target = target.left(gt);
    }
    if (target.startsWith(QLatin1Char('%')))
        target.remove(0, 1);
    SiMain().LogMessage(QStringLiteral("..ContextString=") + target);

    const QString before = t.left(runStart);
    const QString after = t.mid(runEnd);
    SiMain().LogMessage(QStringLiteral("stBegin=") + before);
    SiMain().LogMessage(QStringLiteral("stEnd=") + after);

    const qsizetype found = before.lastIndexOf(pass.start);
    qsizetype q = found < 0 ? 0 : found;
    if (q > 0 && before.at(q - 1) == QLatin1Char('{'))
        --q;
    QString linkText = before.mid(q);
    SiMain().LogMessage(QStringLiteral("Link Text=") + linkText);
    for (const QString &word : pass.controlWords)
        RemoveAll(linkText, word);
    SiMain().LogMessage(QStringLiteral("Link Text=") + linkText);

    QString type;
    switch (pass.kind) {
    case 1:
        type = QStringLiteral("M");
        break;
    case 2: {
        const QString up = target.toUpper();
        type = up.contains(QLatin1String("HTTP:")) || up.contains(QLatin1String("WWW.")) || up.contains(QLatin1String("MAILTO"))
            ? QStringLiteral("I")
            : QStringLiteral("T");
        break;
    }
    default:
        type = found < 0 || before.mid(found).startsWith(QLatin1String("\\uldb")) ? QStringLiteral("T") : QStringLiteral("P");
        break;
    }

    // The row is made before the text changes because the marker needs its id.
    const int id = dm.GetNewLinkID(linkFrom, target, type, QString(), window, QString(), QString(), QStringLiteral("250"));
    state.NewLinkIDs.append(QString::number(id));

    const QString prefix = before.left(q);
    // A blank just inside the group moves out in front of the link: with id 5, "{ Text}" becomes "
    // [$LINK5]{Text}[$END]", so the blank is not underlined.
    if (linkText.startsWith(QLatin1String("{ ")))
        t = prefix + QLatin1Char(' ') + LinkMarker(id) + QLatin1Char('{') + linkText.mid(2) + kEnd + after;
    else
        t = prefix + LinkMarker(id) + linkText + kEnd + after;
    return true;
}

} // namespace

void TMigrationState::Status(const QString &text) const
{
    if (ShowStatus)
        ShowStatus(text);
}

// Stage 2 builds the same string from the id text, so both must change together. The closing
// bracket keeps a search for id 1 from matching id 12.
QString LinkMarker(int linkId)
{
    return QStringLiteral("[$LINK") + QString::number(linkId) + QLatin1Char(']');
}

void MigrateLinksApril05(Tdm &dm, TMigrationState &state, QByteArray &stream, bool popup)
{
    try {
        // Cleared before anything can fail or return early, so stage 2 never works on the ids of
        // the previous page.
        state.NewLinkIDs.clear();
        const QString linkFrom = LinkFromCS(dm, state, popup);
        QString t = QString::fromLatin1(stream);
        if (!t.contains(QLatin1String("\\v ")) && !t.contains(QLatin1String("\\v\\"))) {
            SiMain().LogMessage(QStringLiteral("No jumps on this page"));
            return;
        }
        // One budget is shared by the three passes; each pass repeats until HotspotStep finds none
        // of its markers.
        int budget = StepBudget(t);
        for (int i = 0; i < 3; ++i)
            while (budget-- > 0 && HotspotStep(dm, state, PassAt(i), t, linkFrom)) {
            }
        // Characters outside Latin-1 cannot arise: the text came from bytes.
        stream = t.toLatin1();
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("MigrateLinksApril05 exception: ") + What(e));
    }
}

// Each round finds the next "\v ", cuts out the target behind it and puts "[$END]" in its place,
// then walks back to the underline word that opens the link text and replaces that with the link
// marker.
void MigrateLinks(Tdm &dm, TMigrationState &state, bool popup)
{
    try {
        state.NewLinkIDs.clear();
        const QString linkFrom = LinkFromCS(dm, state, popup);
        QFile in(state.MigrationWorkFile);
        if (!in.open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("Cannot read ") + state.MigrationWorkFile + QStringLiteral(": ") + in.errorString());
        // One paragraph per line; a paragraph break counts one position, as in the editor.
        QString b = QString::fromLatin1(in.readAll());
        in.close();
        // The pair has to be replaced before the lone "\r", or one line break would turn into two.
        // Writing the file restores "\r\n".
        b.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        b.replace(QLatin1Char('\r'), QLatin1Char('\n'));

        static const QStringList cuts = {QStringLiteral("\\cf"), QStringLiteral("\\ul\\uldb"), QStringLiteral("\\uldb"),
                                         QStringLiteral("\\ul")};
        // Numbers that can be prefixes of others run downwards: removing "\f2" before "\f20" would
        // leave a stray "0" in the link text.
        static const QStringList strip = [] {
            QStringList s{QStringLiteral("\\plain")};
            for (int n = 20; n >= 0; --n)
                s << QStringLiteral("\\f%1").arg(n);
            for (int n = 14; n <= 30; ++n)
                s << QStringLiteral("\\fs%1").arg(n);
            for (int n = 32; n <= 70; n += 2)
                s << QStringLiteral("\\fs%1").arg(n);
            for (int n = 16; n >= 0; --n)
                s << QStringLiteral("\\cf%1").arg(n);
            return s;
        }();

        qsizetype caret = 0;
        int budget = StepBudget(b);
        while (budget-- > 0) {
            const qsizetype hit = b.indexOf(QLatin1String("\\v "), caret, Qt::CaseInsensitive);
            if (hit < 0)
                break;
            const qsizetype s = hit + 3;
            // The target ends at a backslash or brace; an execfile macro only after its ")".
            QString collected;
            // Without a terminator the target reaches to the end of the text.
            qsizetype stop = b.size();
            for (qsizetype i = s; i < b.size(); ++i) {
                const QChar c = b.at(i);
                collected += c;
                // Pumping for every character made long pages crawl; every 64 keeps the
                // window painting.
                if ((collected.size() & 63) == 0)
                    ProcessMessages();
                if (c == QLatin1Char('\\') || c == QLatin1Char('}')) {
                    // The arguments of such a macro may contain backslashes, which must not cut it
                    // short.
                    if (collected.contains(QLatin1String("execfile"), Qt::CaseInsensitive) && !collected.contains(QLatin1Char(')')))
                        continue;
                    stop = i;
                    break;
                }
            }
            QString target = b.mid(s, stop - s);
            SiMain().LogMessage(QStringLiteral("ContextString=") + target);
            SiMain().LogMessage(QStringLiteral("Deleting Hidden tag: ") + target);
            b.remove(s, target.size());
            SiMain().LogMessage(QStringLiteral("CurrentSelection=") + b.mid(s - 3, 3));
            b.replace(s - 3, 3, kEnd);
            qsizetype e = s - 3;
            caret = e + kEnd.size();

            QString type;
            const qsizetype lookFrom = qMax<qsizetype>(0, e - 10);
            const QString look = b.mid(lookFrom, e - lookFrom);
            if (look.contains(QLatin1String("\\ul ")) || look.contains(QLatin1String("\\ul\\")))
                type = QStringLiteral("P");
            // Formatting words between the link text and the end marker are dropped, and e moves
            // back with them: for "Some Text\cf2" the last ten characters are "e Text\cf2", so
            // "\cf2" is cut. A brace among those characters prevents the cut, which could
            // otherwise unbalance the groups.
            if (!look.contains(QLatin1Char('{'))) {
                for (const QString &cut : cuts) {
                    const qsizetype at = look.indexOf(cut);
                    if (at >= 0) {
                        b.remove(lookFrom + at, e - (lookFrom + at));
                        e = lookFrom + at;
                        caret = e;
                        break;
                    }
                }
            }

            QString helpFile, window;
            if (target.contains(QLatin1Char('>'))) {
                const qsizetype gt = target.indexOf(QLatin1Char('>'));
                window = target.mid(gt + 1);
                target = target.left(gt);
            } else if (target.contains(QLatin1Char('!'))) {
                type = QStringLiteral("M");
            } else if (target.contains(QLatin1Char('@'))) {
                if (target.toUpper().contains(QLatin1String(".HLP"))) {
                    const qsizetype at = target.indexOf(QLatin1Char('@'));
                    helpFile = target.mid(at + 1);
                    target = target.left(at);
                    type = QStringLiteral("T");
                } else {
                    type = QStringLiteral("I");
                }
            } else if (target.toLower().contains(QLatin1String("http")) || target.toLower().contains(QLatin1String("www"))) {
                type = QStringLiteral("I");
            }

            // Without an underline word before it no Links row is made. The caret already stands
            // past the removed hidden tag, so the search goes on from there, and the "[$END]"
            // stays for MigratePageRegion to delete.
            qsizetype l = caret >= 3 ? b.lastIndexOf(QLatin1String("\\ul"), caret - 3, Qt::CaseInsensitive) : -1;
            if (l < 0)
                continue;
            if (l >= 3 && b.mid(l - 3, 3) == QLatin1String("\\ul")) {
                b.remove(l - 3, 3);
                l -= 3;
                e -= 3;
            } else if (l >= 4 && b.mid(l - 4, 3) == QLatin1String("\\ul")) {
                // Here one character stood between the two words. Stepping back by four makes l
                // point at it, so a blank left there falls into the line and is trimmed below.
                b.remove(l - 4, 3);
                l -= 4;
                e -= 3;
            }

            QString line = b.mid(l, e - l);
            SiMain().LogMessage(QStringLiteral("stLine=") + line);
            const bool jump = line.contains(QLatin1String("\\uldb"));
            for (const QString &word : strip)
                RemoveAll(line, word);
            if (line.endsWith(QLatin1String(" {")))
                line = line.left(line.size() - 2) + QLatin1Char('{');
            line = line.trimmed();
            // The cleaned line is usually shorter, so its end is computed afresh before anything
            // else uses it.
            b.replace(l, e - l, line);
            e = l + line.size();
            caret = e;

            // Trimming can shift the underline word, so it is located again instead of reusing l.
            l = caret >= 3 ? b.lastIndexOf(QLatin1String("\\ul"), caret - 3, Qt::CaseInsensitive) : -1;
            if (l < 0)
                l = 0;
            if (type.isEmpty())
                type = jump ? QStringLiteral("T") : QStringLiteral("P");
            const int id = dm.GetNewLinkID(linkFrom, target, type, helpFile, window, QString(), QString(), QStringLiteral("250"));
            b.replace(l, qMin<qsizetype>(jump ? 6 : 4, b.size() - l), LinkMarker(id));

            state.NewLinkIDs.append(QString::number(id));
            SiMain().LogMessage(QStringLiteral("Added Link: ") + QString::number(id));
            state.Status(QStringLiteral("Migrating Link: ") + QString::number(id));
            ProcessMessages();
            // Restarting from the top is harmless because a handled hotspot no longer contains "\v
            // ".
            caret = 0;
        }

        // The file is first touched here, so an earlier exception leaves the original RTF in it
        // for the caller to load.
        CheckedFile out(state.MigrationWorkFile);
        if (!out.open(QIODevice::WriteOnly))
            throw Exception(QStringLiteral("Cannot write ") + state.MigrationWorkFile + QStringLiteral(": ") + out.errorString());
        b.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        out.write(b.toLatin1());
        if (!out.commit())
            throw Exception(QStringLiteral("Cannot write ") + state.MigrationWorkFile + QStringLiteral(": ") + out.errorString());
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("MigrateLinks exception: ") + What(e));
    }
}

void MigrateLinksWeJustAdded(Tdm &dm, TMigrationState &state, RichViewEdit &editor)
{
    try {
        for (const QString &entry : std::as_const(state.NewLinkIDs)) {
            SiMain().LogMessage(QStringLiteral("iLinkID=") + entry);
            if (dm.dsLinks.Active())
                dm.dsLinks.Locate(QStringLiteral("LinkID"), entry.toInt());
            state.Status(QStringLiteral("Migrating Link Stage2: ") + entry);
            ProcessMessages();
            // Each id is searched from the top, since the order in which ids were made need not be
            // their order on the page.
            editor.Format();
            editor.SetLinearCaretPos(0);
            const QString marker = QStringLiteral("[$LINK") + entry + QLatin1Char(']');
            if (!editor.SearchText(marker, rvseoDown))
                continue;
            SiMain().LogMessage(QStringLiteral("Found Link: ") + marker);
            editor.DeleteSelection();
            const int a = editor.GetLinearCaretPos();
            // The link marker is already deleted at this point; without an end marker the text
            // simply stays plain.
            if (!editor.SearchText(kEnd, rvseoDown))
                continue;
            editor.DeleteSelection();
            const int b = editor.GetLinearCaretPos();
            // Once both markers are gone, a and b enclose just the link text: "See
            // [$LINK7]Text[$END]" gives a = 4 and b = 8.
            editor.SetLinearSelection(a, b - a);
            SiMain().LogMessage(QStringLiteral("Link Text=") + editor.GetSelText());
            // An empty link text leaves nothing to click, so both markers vanish and no hyperlink
            // is made.
            if (b <= a)
                continue;

            // Starting from a copy of the current style keeps its font and size; the lower bound
            // of 0 guards against a negative style index.
            RVTextStyle link = editor.Style().TextStyles[qMax(0, editor.GetCurrentTextStyle())];
            link.Color = kColorBlue;
            link.HoverColor = kColorBlue;
            link.Style |= fsUnderline;
            link.Jump = true;
            link.Standard = false;
            const int styleNo = editor.Style().TextStyles.Add(link);
            editor.ApplyTextStyle(styleNo);
            int si, so, ei, eo;
            editor.GetSelectionBounds(si, so, ei, eo, true);
            // The selection bounds may touch neighbouring items, so only items that took the link
            // style receive the LinkID as their tag.
            for (int i = qMax(0, si); i <= ei && i < editor.ItemCount(); ++i)
                if (editor.GetItemStyle(i) == styleNo)
                    editor.SetItemTagEd(i, entry);
        }
        editor.Format();
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("MigrateLinksWeJustAdded exception: ") + What(e));
    }
}

} // namespace qv
