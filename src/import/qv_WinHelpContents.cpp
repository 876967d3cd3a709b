/*
 * Turns the lines of a WinHelp contents file into rows and order in the Topics table.
 * ReadInContents decodes the file and hands its lines to ReadInContentsLines, which first gives
 * the topics high Sequence numbers, then adds books and moves listed topics to low ones;
 * MarkUnlisted afterwards knows the rest by their high number. These steps and
 * SequenceContentsTree share the data module's dsX, so whatever was open there is dropped.
 * CreatePlainEnglishContextStrings stands apart and works on datasets of its own.
 */
#include "import/qv_WinHelpContents.h"

#include "common/qv_CodePages.h"
#include "common/qv_ContextStrings.h"
#include "common/qv_generic.h"
#include "data/qv_dm.h"
#include "import/qv_PostBatch.h"
#include "platform/database/DataSet.h"
#include "platform/system/CodePages.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QRegularExpression>

namespace qv {

namespace {

// Sequence numbers from here up mean "not placed by the contents file". Placed rows take their
// line index, so the split holds as long as indexes stay below this number.
constexpr int kUnlisted = 40000;

// Empty lines, comments (";") and directives (":") place nothing. A line of blanks only is not
// caught here; the digit test in ReadInContentsLines drops it.
bool Skipped(const QString &line)
{
    return line.isEmpty() || line.startsWith(QLatin1Char(':')) || line.startsWith(QLatin1Char(';'));
}

// Closes first, because dsX may still be open on another query from an earlier step.
void OpenContentsOn(Tdm &dm, DataSet &ds, const QString &sql)
{
    ds.Close();
    ds.SetConnection(&dm.db);
    ds.SetCommandText(sql);
    ds.Open();
}

// The context strings of Topics and Popups, read once for a run: a book gets the name the
// data module's GetContextString would give it (the title's context string, else the
// fallback, then the first of name, name1, name2 ... that no topic or popup has), without a
// query for each name tried. Names compare as the tables' columns do (ASCII letters without
// regard to case).
class TWinHelpContentsNames {
public:
    explicit TWinHelpContentsNames(Tdm &dm)
    {
        for (const char *sql : {"select ContextString from Topics", "select ContextString from Popups"}) {
            DataSet q(&dm.db);
            q.SetCommandText(QLatin1String(sql));
            q.Open();
            for (q.First(); !q.Eof(); q.Next())
                if (!q.Fields(0).IsNull())
                    m_taken.insert(Key(q.Fields(0).AsString()));
        }
    }
    // Three books whose titles all give "Intro" become Intro, Intro1 and Intro2 when no page has
    // these names. Each result joins the taken names, so a later book of the same run cannot get
    // it again.
    QString Unique(const QString &title, const QString &fallback)
    {
        QString name = ParseContextString(title);
        if (name.isEmpty())
            name = fallback;
        // The numbers below the one given last for this name are taken: start there.
        const QString stem = Key(name);
        int n = m_last.value(stem, 0);
        QString candidate = n == 0 ? name : name + QString::number(n);
        while (m_taken.contains(Key(candidate)))
            candidate = name + QString::number(++n);
        m_last.insert(stem, n);
        m_taken.insert(Key(candidate));
        return candidate;
    }

private:
    // Folds A to Z only: "É" and "é" stay different names. A wider folding here would no longer
    // agree with the columns' comparison.
    static QString Key(QString s)
    {
        for (QChar &c : s)
            if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                c = QChar(c.unicode() + 32);
        return s;
    }
    QSet<QString> m_taken;
    QHash<QString, int> m_last;
};

} // namespace

QString TWinHelpContents::EntryContextString(const QString &afterEquals)
{
    // Our own generator writes the window after ">", the help file after "@"; either ends
    // the context string.
    QString cs = afterEquals;
    for (QChar stop : {QLatin1Char('@'), QLatin1Char('>')}) {
        const int at = cs.indexOf(stop);
        if (at >= 0)
            cs.truncate(at);
    }
    return cs.trimmed();
}

void TWinHelpContents::ReadInContents(const QString &cntFile)
{
    LogMessage(QStringLiteral("ReadInContents"));
    QFile f(cntFile);
    // Without a readable file the pass still goes on to MarkUnlisted, which also reopens and sorts
    // dsT.
    if (cntFile.isEmpty() || !f.open(QIODevice::ReadOnly)) {
        MarkUnlisted();
        return;
    }
    LogMessage(QStringLiteral("  Reading in CNT file"));
    const QString text = CodePageToWide(f.readAll(), AnsiCodePage());
    // The CR LF pair stands first in the pattern so that it splits once; otherwise each such line
    // end would add an empty line that takes up an index.
    ReadInContentsLines(text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r"))));
}

void TWinHelpContents::ReadInContentsLines(QStringList lines)
{
    try {
        // Indexes, and with them the Sequence numbers, count from the first line that is left. The
        // list is a copy, so the caller's lines stay whole.
        while (!lines.isEmpty() && Skipped(lines.first()))
            lines.removeFirst();
        // Lives until the end of the try block, so it is gone before MarkUnlisted makes its own
        // batch.
        TPostBatch batch(m_dm.db);
        DataSet &x = m_dm.dsX;
        OpenContentsOn(m_dm, x, QStringLiteral("select * from Topics"));
        qint64 highest = 0;
        int sequence = kUnlisted;
        // Parks the topics from 40000 up in reading order before any line is handled. A topic that
        // no line names keeps this number, and the same walk finds the highest HelpID.
        for (x.First(); !x.Eof(); x.Next()) {
            if (Idle)
                Idle();
            highest = std::max(highest, x.FieldByName(u"HelpID").AsInt64());
            x.Edit();
            x.FieldByName(u"Sequence").SetAsInteger(sequence++);
            x.Post();
        }

        int parents[9] = {}; // slots 1..8 hold the book of that level
        qint64 nextBookHelpID = highest;
        TWinHelpContentsNames names(m_dm);
        for (int index = 0; index < lines.size(); ++index) {
            const QString &line = lines[index];
            LogMessage(QStringLiteral("  Line = ") + line);
            if (Idle)
                Idle();
            // The shortest useful line is a level digit, a blank and one character of title.
            if (line.size() < 3 || Skipped(line))
                continue;
            if (!line.at(0).isDigit()) {
                // One bad line must not cost the rest of the tree nor the unlisted pass.
                LogMessage(QStringLiteral("ReadInContents: not a contents line, skipped: ") + line);
                continue;
            }
            const int level = line.at(0).digitValue();
            // "3 Install" goes under the latest level 2 book. Level 1, or a level whose parent
            // slot was never filled, gives 0, the top of the tree.
            const int parent = level >= 2 && level <= 9 ? parents[level - 1] : 0;
            const int equals = line.indexOf(QLatin1Char('='));
            // A line without "=" names no topic, so it is a book and gets a new heading row.
            if (equals < 0) {
                const QString title = line.mid(2);
                LogMessage(QStringLiteral("  Heading: ") + title);
                // Counts up before use: with 120 as the highest HelpID, the first book gets 121.
                // The number also serves as the fallback name when the title yields none.
                const qint64 helpID = ++nextBookHelpID;
                const QString cs = names.Unique(MakeCamelCaseName(title), QString::number(helpID));
                x.Append();
                x.FieldByName(u"PageType").SetAsString(QStringLiteral("H"));
                x.FieldByName(u"ImageIndex").SetAsInteger(1);
                // Books and topics both take the line index, so siblings sort in file order. Gaps
                // between the numbers do no harm.
                x.FieldByName(u"Sequence").SetAsInteger(index);
                x.FieldByName(u"ParentID").SetAsInteger(parent);
                x.FieldByName(u"Title").SetAsString(title);
                x.FieldByName(u"HelpID").SetAsInt64(helpID);
                x.FieldByName(u"ContextString").SetAsString(cs);
                x.FieldByName(u"ModifiedDateTime").SetAsDateTime(QDateTime::currentDateTime());
                x.Post();
                // Read after Post, since the ID is not set here. It replaces the previous book of
                // this level as parent for the lines that follow; a level 9 book has no slot, as
                // nothing can lie below it.
                if (level >= 1 && level <= 8)
                    parents[level] = x.FieldByName(u"ID").AsInteger();
                continue;
            }
            const QString cs = EntryContextString(line.mid(equals + 1));
            // In "2 Setup=IDH_SETUP" the "=" is at 7, so five characters from position 2 give
            // "Setup". The first "=" splits the line.
            const QString title = line.mid(2, equals - 2);
            LogMessage(QStringLiteral("  Topic: ") + title + QStringLiteral(", ContextString: ") + cs);
            // An empty context string must not be searched, as it could match a topic that has
            // none. A topic listed twice has one row, so the later line decides its place and
            // title.
            if (!cs.isEmpty() && x.Locate(QStringLiteral("ContextString"), cs, LocateOption::CaseInsensitive)) {
                LogMessage(QStringLiteral("  Found ContextString"));
                x.Edit();
                x.FieldByName(u"Sequence").SetAsInteger(index);
                x.FieldByName(u"ParentID").SetAsInteger(parent);
                x.FieldByName(u"Title").SetAsString(title);
                x.Post();
            } else {
                LogMessage(QStringLiteral("  Could not find the ContextString: ") + cs);
            }
        }
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("ReadInContents exception: ") + QString::fromUtf8(e.what()));
    }
    // Stands outside the try, so topics are marked and dsT is reopened even when a line above
    // threw.
    MarkUnlisted();
}

// Knows the unlisted topics by Sequence alone, so it depends on the numbering done in
// ReadInContentsLines. Their ParentID and Sequence stay, which leaves them behind the listed pages
// of the same parent.
void TWinHelpContents::MarkUnlisted()
{
    try {
        TPostBatch batch(m_dm.db);
        DataSet &x = m_dm.dsX;
        OpenContentsOn(m_dm, x, QStringLiteral("select * from Topics"));
        for (x.First(); !x.Eof(); x.Next()) {
            if (x.FieldByName(u"Sequence").AsInteger() < kUnlisted)
                continue;
            x.Edit();
            x.FieldByName(u"ImageIndex").SetAsInteger(46);
            x.Post();
        }
        x.Close();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("ReadInContents exception: ") + QString::fromUtf8(e.what()));
    }
    DataSet &t = m_dm.dsT;
    // The rows were changed through dsX, so dsT is opened anew to show them. The sort groups the
    // children of one parent and puts them in Sequence order.
    t.Close();
    t.Open();
    t.SetSort(QStringLiteral("ParentID, Sequence"));
}

// Expects Topics IDs, not help IDs. A topic missing from the list keeps its old Sequence.
void TWinHelpContents::SequenceContentsTree(const std::vector<int> &treeOrder)
{
    LogMessage(QStringLiteral("SequenceContentsTree"));
    try {
        TPostBatch batch(m_dm.db);
        DataSet &x = m_dm.dsX;
        OpenContentsOn(m_dm, x, QStringLiteral("select * from Topics"));
        int count = 0;
        for (int id : treeOrder) {
            if (x.Locate(QStringLiteral("ID"), id)) {
                x.Edit();
                x.FieldByName(u"Sequence").SetAsInteger(count);
                x.Post();
            } else {
                LogMessage(QStringLiteral("Warning: Could not locate ID: ") + QString::number(id));
            }
            // Counts for a missing ID too, so a number is the position in the list: for 7, 9, 4
            // with 9 gone, 7 gets 0 and 4 gets 2.
            ++count;
        }
        x.Close();
        if (m_dm.dsT.Active())
            m_dm.dsT.Refresh();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("SequenceContentsTree exception: ") + QString::fromUtf8(e.what()));
    }
}

void TWinHelpContents::CreatePlainEnglishContextStrings()
{
    try {
        DataSet probe(&m_dm.db);
        // The dot is only the signal to run. Context strings that hold one are not changed below;
        // the loop fills empty ones.
        probe.SetCommandText(QStringLiteral("select count(*) from Topics where ContextString like '%.%'"));
        probe.Open();
        if (probe.Fields(0).AsInteger() == 0)
            return;
        probe.Close();
        TPostBatch batch(m_dm.db);
        const struct {
            const char *log, *sql;
        } tables[] = {
            {"Adding English Context Strings for TOPICS", "select * from Topics"},
            {"Adding English Context Strings for POPUPS", "select * from Popups"},
        };
        for (const auto &table : tables) {
            LogMessage(QLatin1String(table.log));
            DataSet rows(&m_dm.db);
            rows.SetCommandText(QLatin1String(table.sql));
            rows.Open();
            for (rows.First(); !rows.Eof(); rows.Next()) {
                const QString old = rows.FieldByName(u"ContextString").AsString();
                if (!old.isEmpty())
                    continue;
                const QString cs = m_dm.GetContextString(rows.FieldByName(u"Title").AsString(),
                                                         rows.FieldByName(u"HelpID").AsString());
                // Nothing is carried into links and keywords: an empty old value names no
                // link, and carrying it would point every row without one at this page.
                rows.Edit();
                rows.FieldByName(u"ContextString").SetAsString(cs);
                rows.Post();
            }
        }
        // The names were written through separate datasets, so open views of the two tables must
        // read them again.
        for (DataSet *ds : {&m_dm.dsT, &m_dm.dsP})
            if (ds->Active())
                ds->Refresh();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("CreatePlainEnglishContextStrings exception: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace qv
