// The word count and its report: one table per area, then the summary.

#include "tools/qv_WordCountReport.h"

#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "editor/qv_WordLists.h"
#include "pages/qv_PageBlob.h"
#include "platform/database/Connection.h"
#include "platform/database/DataSet.h"
#include "platform/richtext/RVStream.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RVTable.h"
#include "platform/system/Exception.h"

#include <QLocale>

namespace qv {

namespace {

// Colours as the report shows them (BGR numbers).
constexpr int kMaroon = 0x000080;
// Colours are written blue, green, red from the high byte down, so 0xA3CCFF has red FF in its
// lowest byte. A value copied from a web colour must have its first and last bytes swapped.
constexpr int kTitleBack = 0xA3CCFF;   // #FFCCA3
constexpr int kShadedRow = 0xC7DEFE;   // #FEDEC7
constexpr int kSilver = 0xC0C0C0;
// Text styles of the report sheet.
enum { tsNormal = 0, tsTitle = 1, tsHeading = 2, tsSmall = 3 };
// Paragraph styles.
enum { psLeft = 0, psCenter = 1, psRight = 2, psIndented = 3 };

QString ReportText(const char *key, const char *def) { return LoadStrWDef(QLatin1String(key), QLatin1String(def)); }

// Builds the style sheet whose list positions the ts... and ps... constants name. The constants
// are plain indexes, so their values and the entries filled here have to change together.
std::shared_ptr<RVStyle> ReportStyles()
{
    auto st = std::make_shared<RVStyle>(RVStyle::MakeDefault());
    // The list is grown with copies of style 0 until index tsSmall exists, because the set calls
    // below write by index. Whatever set does not touch keeps the default style's value.
    while (st->TextStyles.Count() <= tsSmall)
        st->TextStyles.Add(st->TextStyles[0]);
    auto set = [&](int n, int size, bool bold, int color) {
        RVTextStyle &s = st->TextStyles[n];
        s.Size = size;
        s.Style = bold ? fsBold : 0;
        s.Color = color;
    };
    set(tsNormal, 10, false, kColorBlack);
    set(tsTitle, 14, true, kMaroon);
    set(tsHeading, 10, true, kMaroon);
    set(tsSmall, 8, false, kColorBlack);
    // Paragraph styles are grown the same way: psIndented must exist before the lines below write
    // to it.
    while (st->ParaStyles.Count() <= psIndented)
        st->ParaStyles.Add(st->ParaStyles[0]);
    st->ParaStyles[psLeft].Alignment = rvaLeft;
    st->ParaStyles[psCenter].Alignment = rvaCenter;
    st->ParaStyles[psRight].Alignment = rvaRight;
    st->ParaStyles[psIndented].Alignment = rvaLeft;
    st->ParaStyles[psIndented].LeftIndent = 20;
    return st;
}

// Replaces a cell's content with one paragraph of text. A negative color leaves the cell's own
// background alone, which is how callers ask for an unshaded cell. A position that yields no cell
// is passed over silently.
void SetCell(RVTable &t, int row, int col, const QString &text, int color, int para, int style)
{
    RVTableCell *cell = t.Cell(row, col);
    if (!cell)
        return;
    cell->Doc.Clear();
    cell->Doc.AddNL(text, style, para);
    if (color >= 0)
        cell->Color = color;
}

// A default Row, with an empty label and no counts, is allowed: it keeps a blank line in the table
// for an item that could not be found and adds nothing to the total.
struct Row {
    QString Label;
    std::vector<int> Counts; // one per number column; the last is the row's total
};

// One area's table: headings, a row per item, an empty row, the total row.
int AddSection(RVDocument &doc, const QStringList &heads, const std::vector<int> &widths, const std::vector<Row> &rows,
               int emptyParas)
{
    // Empty paragraphs keep this table apart from the one before it.
    for (int i = 0; i < emptyParas; ++i)
        doc.AddNL(QString(), tsNormal, psLeft);
    const int cols = int(heads.size());
    const int n = int(rows.size());
    // The three extra rows are the headings (row 0), the empty row (n + 1) and the total (n + 2).
    // With 2 items the table has 5 rows: items in rows 1 and 2, row 3 blank, total in row 4.
    auto t = std::make_unique<RVTable>(n + 3, cols, doc.StylePtr());
    t->BestWidth = -100;
    t->CellSpacing = 0;
    t->BorderWidth = 1;
    t->BorderColor = kSilver;
    t->CellBorderColor = kSilver;
    t->CellBorderWidth = 1;
    t->CellBorderStyle = 1; // lowered
    // Widths arrive as positive shares, which add up to 100 in the calls below, and are stored
    // negated like the table's own -100. The list needs at least one width for each heading, since
    // it is indexed by column.
    for (int r = 0; r < n + 3; ++r)
        for (int c = 0; c < cols; ++c)
            if (RVTableCell *cell = t->Cell(r, c))
                cell->BestWidth = -widths[c];
    for (int c = 0; c < cols; ++c)
        SetCell(*t, 0, c, heads[c], kTitleBack, c == 0 ? psLeft : psCenter, tsHeading);
    int total = 0;
    for (int i = 0; i < n; ++i) {
        // Every second item is shaded, starting with the second one; -1 tells SetCell to leave the
        // background as it is.
        const int shade = i % 2 ? kShadedRow : -1;
        SetCell(*t, i + 1, 0, rows[i].Label, shade, psLeft, tsNormal);
        // The loop stops at the shorter of the columns and the counts. A row without counts
        // therefore stays blank instead of reading past the vector's end.
        for (int c = 1; c < cols && c - 1 < int(rows[i].Counts.size()); ++c)
            SetCell(*t, i + 1, c, FormatWordCount(rows[i].Counts[c - 1]), shade, psRight, tsNormal);
        // Only the last count goes into the section total, because it already holds the row's sum.
        // For {2, 3, 10, 15} that adds 15; adding all four would count the words twice.
        if (!rows[i].Counts.empty())
            total += rows[i].Counts.back();
    }
    // The label stands just left of the total, so a section needs at least two columns. With two
    // columns it lands in the label column, with five in the fourth.
    SetCell(*t, n + 2, cols - 2, ReportText("IDS_TOTAL", "Total") + QStringLiteral(":"), -1, psRight, tsHeading);
    SetCell(*t, n + 2, cols - 1, FormatWordCount(total), kTitleBack, psRight, tsHeading);
    doc.AddTable(std::move(t), psLeft);
    return total;
}

// A field that is not in the result and a NULL value both read as empty bytes, so callers need no
// check of their own. It also means that a wrong column name shows up as a count of 0, not as an
// error.
QByteArray Blob(DataSet &row, const char *field)
{
    Field *f = row.FindField(QLatin1String(field));
    return f && !f->IsNull() ? f->AsBytes() : QByteArray();
}

QString Str(DataSet &row, const char *field)
{
    Field *f = row.FindField(QLatin1String(field));
    return f && !f->IsNull() ? f->AsString() : QString();
}

// A blob read as a plain stream (variables, documentation, the web site's top section).
int CountPlainBlobWords(const QByteArray &blob)
{
    if (blob.isEmpty())
        return 0;
    // The blob is loaded into a throwaway document with its own default styles, so nothing from it
    // can reach the report or the report's style sheet. The words are then counted in the plain
    // text taken from that document.
    try {
        RVDocument doc(std::make_shared<RVStyle>(RVStyle::MakeDefault()));
        RVStream::LoadRVF(blob, doc);
        return CountWordsInText(doc.GetPlainText(80));
    } catch (const std::exception &e) {
        // A damaged text counts no words; the log names the failure.
        LogErrorLine(QStringLiteral("CountPlainBlobWords"), What(e));
        return 0;
    }
}

} // namespace

// Only the blank character separates words here, and each one counts. "Help Text" gives 2, the
// same text with two blanks between the words gives 3, and a single blank alone gives 2. Tabs and
// line breaks do not split.
int CountTitleWords(const QString &text) { return text.isEmpty() ? 0 : int(text.count(QLatin1Char(' '))) + 1; }

int CountBlobWords(const QByteArray &blob)
{
    if (blob.isEmpty())
        return 0;
    // An empty result is the sign to fall back to the stored bytes, whether unpacking threw or
    // simply returned nothing.
    QByteArray plain;
    try {
        plain = UnCompressStream(blob);
    } catch (const std::exception &) {
        // The usual case for a stream stored as it is, read whole just below.
        plain.clear();
    }
    // Not a zip archive: the stored bytes are the stream itself.
    return CountPlainBlobWords(plain.isEmpty() ? blob : plain);
}

QString FormatWordCount(int value)
{
    // Widening to 64 bits comes before qAbs because the smallest int has no positive counterpart
    // in 32 bits.
    QString digits = QString::number(qAbs(qint64(value)));
    // Commas go in from the right, so the positions still to come do not shift. For 1234567 the
    // first goes in at 4 (1234,567) and the next at 1 (1,234,567). A value of -1234 ends up as
    // (1,234).
    for (int i = int(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return value < 0 ? QStringLiteral("(") + digits + QStringLiteral(")") : digits;
}

// The date follows the default locale, while the time has a fixed 24-hour pattern.
// WordCountReportName builds on this text, so a change here also changes the file names.
QString WordCountDateTime(const QDateTime &when)
{
    return QLocale().toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           when.time().toString(QStringLiteral("HH:mm:ss"));
}

QString WordCountReportName(const QString &prefix, const QDateTime &when)
{
    // The slashes and colons of the date and time would not be allowed in a Windows file name;
    // 09:05:07 becomes 090507. The prefix is used as given, so it must already be fit for a file
    // name.
    QString moment = WordCountDateTime(when);
    moment.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char('\\'), QLatin1Char('-')).remove(QLatin1Char(':'));
    return prefix + QLatin1Char(' ') + moment + QStringLiteral(".rtf");
}

// Counts and writes the report in one pass. Each area collects its rows, AddSection appends the
// table and returns the sum, and that sum goes into out.Totals. The summary reads those totals and
// so has to come last. An area that is skipped keeps the 0 it was initialised with. There is no
// try block here, so an exception from a query reaches the caller and no result is returned.
TWordCountResult CountProjectWords(const TWordCountInput &in)
{
    TWordCountResult out;
    // The style sheet must be in place before the first table, since the tables are created with
    // doc.StylePtr() and use its style numbers.
    out.Report = RVDocument(ReportStyles());
    RVDocument &doc = out.Report;
    auto log = [&](const QString &s) {
        if (in.Log)
            in.Log(s);
    };
    // Called once per item in the loops over topics, popups, keywords, variables and strings, so
    // the caller can handle events during a long count. The input is held by reference, so
    // whatever runs in there must not change it.
    auto pump = [&] {
        if (in.ProcessMessages)
            in.ProcessMessages();
    };
    const bool tr = in.Translation;
    // Without a separate translation connection the Translated... tables are read from the project
    // database. The query helper below works on db; statements that must always reach the project
    // name in.ProjectDb themselves.
    Connection *trDb = in.TranslationDb ? in.TranslationDb : in.ProjectDb;
    Connection *db = tr ? trDb : in.ProjectDb;
    // Returns an opened data set that the caller owns. Parameters are bound by name and have to be
    // set before Open. The keys of the map are the names without the colon: "L" fills :L.
    auto query = [&](const QString &sql, const QVariantMap &params = {}) {
        auto q = std::make_unique<DataSet>(db);
        q->SetCommandText(sql);
        for (auto it = params.begin(); it != params.end(); ++it)
            q->ParamByName(it.key()).SetValue(it.value());
        q->Open();
        return q;
    };
    const QVariantMap lang{{QStringLiteral("L"), in.TrLanguage}};

    // Title block.
    {
        auto t = std::make_unique<RVTable>(1, 2, doc.StylePtr());
        t->BestWidth = -100;
        t->CellPadding = 0;
        t->CellSpacing = 0;
        t->BorderWidth = 2;
        t->BorderColor = kMaroon;
        t->Cell(0, 0)->BestWidth = -75;
        t->Cell(0, 1)->BestWidth = -15;
        QString title = ReportText("IDS_PROJECT_WORD_COUNT", "Project Word Count") + QStringLiteral(" [") + in.Project + QStringLiteral("]");
        if (tr)
            title += QLatin1Char(' ') + in.TrLanguage;
        SetCell(*t, 0, 0, title, kTitleBack, psCenter, tsTitle);
        SetCell(*t, 0, 1, WordCountDateTime(in.Now), kTitleBack, psCenter, tsNormal);
        doc.AddTable(std::move(t), psLeft);
    }

    // Topics.
    log(QStringLiteral("TOPICS"));
    {
        std::vector<Row> rows;
        // One query per ID keeps the rows in the order of the page tree, which the database does
        // not know from this statement.
        for (int id : in.TopicIDs) {
            pump();
            auto q = tr ? query(QStringLiteral("SELECT TranslatedTitle, RVNonscrollTranslation, RVTranslation FROM TranslatedTopics "
                                               "WHERE ID = :I AND TrLanguage = :L"),
                                {{QStringLiteral("I"), id}, {QStringLiteral("L"), in.TrLanguage}})
                        : query(QStringLiteral("SELECT Title, RVNonscroll, RV FROM Topics WHERE ID = :I"), {{QStringLiteral("I"), id}});
            // A missing topic, or one with no row for this language in translation mode, still
            // gets a blank line, so the table keeps one row for each ID.
            if (q->IsEmpty()) {
                log(QStringLiteral("Could not locate this Topic"));
                rows.push_back({});
                continue;
            }
            const QString title = Str(*q, tr ? "TranslatedTitle" : "Title");
            log(QStringLiteral("Topic: ") + title);
            // Title, header and help text are counted separately and their sum goes last, where
            // AddSection expects it. A title of 2 words, no header and 120 words of text give {2,
            // 0, 120, 122}.
            const int t = CountTitleWords(title);
            const int h = CountBlobWords(Blob(*q, tr ? "RVNonscrollTranslation" : "RVNonscroll"));
            const int b = CountBlobWords(Blob(*q, tr ? "RVTranslation" : "RV"));
            rows.push_back({title, {t, h, b, t + h + b}});
        }
        // This section is written even when there are no topics; it then shows just the headings
        // and a total of 0.
        out.Totals[waTopics] = AddSection(doc,
                                          {ReportText("IDS_TOPICS", "Topics"), ReportText("IDS_TITLE", "Title"), ReportText("IDS_HEADER", "Header"),
                                           ReportText("IDS_HELP_TEXT", "Help Text"), ReportText("IDS_TOTAL", "Total")},
                                          {58, 8, 10, 14, 10}, rows, 1);
    }

    // Popups.
    log(QStringLiteral("POPUPS"));
    // Without popups the section is left out of the report and its total stays 0, but the summary
    // still lists the area.
    if (!in.PopupIDs.empty()) {
        std::vector<Row> rows;
        for (int id : in.PopupIDs) {
            pump();
            auto q = tr ? query(QStringLiteral("SELECT TranslatedTitle, RVTranslation FROM TranslatedPopups "
                                               "WHERE ID = :I AND TrLanguage = :L"),
                                {{QStringLiteral("I"), id}, {QStringLiteral("L"), in.TrLanguage}})
                        : query(QStringLiteral("SELECT Title, RV FROM Popups WHERE ID = :I"), {{QStringLiteral("I"), id}});
            if (q->IsEmpty()) {
                log(QStringLiteral("Could not locate this Popup"));
                rows.push_back({});
                continue;
            }
            const QString title = Str(*q, tr ? "TranslatedTitle" : "Title");
            // Popups have no separate header text, so a row has three numbers where a topic has
            // four.
            const int t = CountTitleWords(title);
            const int b = CountBlobWords(Blob(*q, tr ? "RVTranslation" : "RV"));
            rows.push_back({title, {t, b, t + b}});
        }
        out.Totals[waPopups] = AddSection(doc,
                                          {ReportText("IDS_POPUPS", "Popups"), ReportText("IDS_TITLE", "Title"),
                                           ReportText("IDS_HELP_TEXT", "Help Text"), ReportText("IDS_TOTAL", "Total")},
                                          {58, 8, 14, 10}, rows, 2);
    }

    // Index.
    log(QStringLiteral("INDEX"));
    if (!in.Keywords.isEmpty()) {
        std::vector<Row> rows;
        // Keywords are counted from the list passed in, without a query. A keyword that stands in
        // the list twice is counted twice. The single number is both the count and the row's
        // total.
        for (const QString &k : in.Keywords) {
            pump();
            rows.push_back({k, {CountTitleWords(k)}});
        }
        out.Totals[waIndex] =
            AddSection(doc, {ReportText("IDS_INDEX", "Index"), ReportText("IDS_TOTAL", "Total")}, {90, 10}, rows, 2);
    }

    // Variables.
    log(QStringLiteral("VARIABLES"));
    int projectVariables = 0;
    {
        // The number for the summary's Items column comes from the project database in both modes,
        // so it can differ from the number of rows listed below for a translation.
        DataSet count(in.ProjectDb);
        count.SetCommandText(QStringLiteral("SELECT COUNT(*) AS N FROM Variables"));
        count.Open();
        projectVariables = count.FieldByName("N").AsInteger();
        auto q = tr ? query(QStringLiteral("SELECT Variable, ReplaceWithTranslated FROM TranslatedVariables WHERE TrLanguage = :L ORDER BY ID"),
                            lang)
                    : query(QStringLiteral("SELECT Variable, ReplaceWith FROM Variables ORDER BY ID"));
        std::vector<Row> rows;
        for (q->First(); !q->Eof(); q->Next()) {
            pump();
            // The variable's name is only the label; the words counted are those of its
            // replacement text. That text is read as a plain stream, with no attempt to unpack it.
            rows.push_back({Str(*q, "Variable"), {CountPlainBlobWords(Blob(*q, tr ? "ReplaceWithTranslated" : "ReplaceWith"))}});
        }
        if (!rows.empty())
            out.Totals[waVariables] =
                AddSection(doc, {ReportText("IDS_VARIABLES", "Variables"), ReportText("IDS_TOTAL", "Total")}, {90, 10}, rows, 2);
    }

    // General.
    log(QStringLiteral("GENERAL"));
    {
        std::vector<Row> rows;
        // In project mode these two come from the caller. In translation mode both are overwritten
        // below, and a language without a project row leaves them empty instead of falling back to
        // the project's texts.
        QString helpTitle = in.HelpTitle, copyright = in.Copyright;
        QByteArray citation;
        if (tr) {
            // The translated project row stays in the project database, also when the
            // translations have a database of their own.
            DataSet p(in.ProjectDb);
            p.SetCommandText(QStringLiteral("SELECT TranslatedHelpTitle, TranslatedCopyright, HpjCitationTranslated FROM TranslatedProject "
                                            "WHERE TrLanguage = :L"));
            p.ParamByName(QStringLiteral("L")).SetValue(in.TrLanguage);
            p.Open();
            helpTitle = p.IsEmpty() ? QString() : Str(p, "TranslatedHelpTitle");
            copyright = p.IsEmpty() ? QString() : Str(p, "TranslatedCopyright");
            citation = p.IsEmpty() ? QByteArray() : Blob(p, "HpjCitationTranslated");
        } else {
            auto p = query(QStringLiteral("SELECT HpjCitation FROM Project"));
            citation = p->IsEmpty() ? QByteArray() : Blob(*p, "HpjCitation");
        }
        rows.push_back({ReportText("IDS_HELP_TITLE", "Help Title"), {CountTitleWords(helpTitle)}});
        // Trimming only decides whether the row appears. The count takes the text as stored, so
        // blanks at either end add to it.
        if (!copyright.trimmed().isEmpty())
            rows.push_back({QStringLiteral("WinHelp ") + ReportText("IDS_COPYRIGHT", "Copyright"), {CountTitleWords(copyright)}});
        // The citation is plain text; its music-note marks stand for line breaks.
        QString cite = QString::fromUtf8(citation);
        // The presence of U+266A switches the conversion on: those marks are dropped and each
        // U+25D9 becomes a line break. Text without U+266A is counted unchanged, U+25D9 included.
        if (cite.contains(QChar(0x266A))) {
            cite.remove(QChar(0x266A));
            cite.replace(QChar(0x25D9), QLatin1Char('\n'));
        }
        if (const int n = CountWordsInText(cite); n > 0)
            rows.push_back({QStringLiteral("WinHelp ") + ReportText("IDS_CITATION", "Citation"), {n}});
        // The aliases T, C1 and C2 give both queries the same column names, so one loop serves
        // both modes.
        auto w = tr ? query(QStringLiteral("SELECT TranslatedTitle AS T, TranslatedHJump1Caption AS C1, TranslatedHJump2Caption AS C2 "
                                           "FROM TranslatedWindows WHERE TrLanguage = :L ORDER BY ID"),
                            lang)
                    : query(QStringLiteral("SELECT Title AS T, HJump1Caption AS C1, HJump2Caption AS C2 FROM Windows ORDER BY ID"));
        for (w->First(); !w->Eof(); w->Next()) {
            const QString title = Str(*w, "T");
            // A window without a title is passed over whole, button captions included.
            if (title.isEmpty())
                continue;
            rows.push_back({ReportText("IDS_WINDOW", "Window") + QStringLiteral(": \"") + title + QLatin1Char('"'), {CountTitleWords(title)}});
            const QString c1 = Str(*w, "C1"), c2 = Str(*w, "C2");
            // The caption rows follow their window's row. The leading blanks and the quotes belong
            // to the label only; the count takes the bare caption.
            if (!c1.isEmpty())
                rows.push_back({QStringLiteral("    ") + ReportText("IDS_CUSTOMER_BUTTON_1_CAPTION", "Custom Button 1 Caption") +
                                    QStringLiteral(": \"") + c1 + QLatin1Char('"'),
                                {CountTitleWords(c1)}});
            if (!c2.isEmpty())
                rows.push_back({QStringLiteral("    ") + ReportText("IDS_CUSTOMER_BUTTON_2_CAPTION", "Custom Button 2 Caption") +
                                    QStringLiteral(": \"") + c2 + QLatin1Char('"'),
                                {CountTitleWords(c2)}});
        }
        out.Totals[waGeneral] =
            AddSection(doc, {ReportText("IDS_GENERAL", "General"), ReportText("IDS_TOTAL", "Total")}, {90, 10}, rows, 2);
    }

    const QString titleSuffix = QStringLiteral(" (") + ReportText("IDS_TITLE", "Title") + QStringLiteral(")");
    // Documentation.
    log(QStringLiteral("DOC"));
    {
        // Translated columns carry the plain name plus this suffix: "Header" is read from
        // HeaderTranslated. A new row below therefore needs columns named that way in both tables.
        const QString sfx = tr ? QStringLiteral("Translated") : QString();
        auto d = tr ? query(QStringLiteral("SELECT * FROM TranslatedDocumentation WHERE TrLanguage = :L"), lang)
                    : query(QStringLiteral("SELECT * FROM Documentation"));
        // The temporary byte array lives until the end of the full expression, so the pointer
        // stays valid during the call to Str. It must not be stored in a variable first.
        auto str = [&](const char *f) { return d->IsEmpty() ? QString() : Str(*d, (QLatin1String(f) + sfx).toUtf8().constData()); };
        auto rv = [&](const char *f) {
            return d->IsEmpty() ? 0 : CountPlainBlobWords(Blob(*d, (QLatin1String(f) + sfx).toUtf8().constData()));
        };
        // All rows are listed even when the table has no record; the helpers then give empty texts
        // and 0.
        std::vector<Row> rows{
            {ReportText("IDS_TABLE_OF_CONTENTS", "Table of Contents") + titleSuffix, {CountTitleWords(str("TOCTitle"))}},
            {ReportText("IDS_INDEX", "Index") + titleSuffix, {CountTitleWords(str("KTitle"))}},
            {ReportText("IDS_HEADER", "Header"), {rv("Header")}},
            {ReportText("IDS_FOOTER", "Footer"), {rv("Footer")}},
            {ReportText("IDS_FRONT_COVER", "Front Cover"), {rv("FrontCover")}},
            {ReportText("IDS_FOREWORD", "Foreword"), {rv("Foreword")}},
            {ReportText("IDS_APPENDIX", "Appendix"), {rv("Appendix")}},
            {ReportText("IDS_BACK_COVER", "Back Cover"), {rv("BackCover")}},
            {QStringLiteral("PDF ") + ReportText("IDS_TITLE", "Title"), {CountTitleWords(str("PDFTitle"))}},
            {QStringLiteral("PDF ") + ReportText("IDS_SUBJECT", "Subject"), {CountTitleWords(str("PDFSubject"))}},
            {QStringLiteral("PDF ") + ReportText("IDS_KEYWORDS", "Keywords"), {CountTitleWords(str("PDFKeywords"))}},
        };
        out.Totals[waDocumentation] =
            AddSection(doc, {ReportText("IDS_DOCUMENTATION", "Documentation"), ReportText("IDS_TOTAL", "Total")}, {90, 10}, rows, 2);
    }

    // Website.
    log(QStringLiteral("WEB"));
    {
        auto w = tr ? query(QStringLiteral("SELECT * FROM TranslatedWebsite WHERE TrLanguage = :L"), lang)
                    : query(QStringLiteral("SELECT * FROM Website"));
        auto str = [&](const char *f) { return w->IsEmpty() ? QString() : Str(*w, f); };
        // Only the record the query opens on is read. With no record the rows below still appear,
        // each with 0.
        const int top = w->IsEmpty() ? 0 : CountPlainBlobWords(Blob(*w, tr ? "RVTranslated" : "RV"));
        std::vector<Row> rows{
            {ReportText("IDS_TABLE_OF_CONTENTS", "Table of Contents") + titleSuffix,
             {CountTitleWords(str(tr ? "TitleTextTranslated" : "TitleText"))}},
            {ReportText("IDS_COPYRIGHT", "Copyright"), {CountTitleWords(str(tr ? "CopyrightTextTranslated" : "CopyrightText"))}},
            {ReportText("IDS_TOP_SECTION", "Top Section"), {top}},
        };
        out.Totals[waWebsite] =
            AddSection(doc, {ReportText("IDS_WEBSITE", "Website"), ReportText("IDS_TOTAL", "Total")}, {90, 10}, rows, 2);
    }

    // Strings.
    log(QStringLiteral("STRINGS"));
    int projectStrings = 0;
    // With no language chosen the strings are skipped in project mode too: no section, a total of
    // 0, and 0 in the Items column.
    if (!in.TrLanguage.isEmpty()) {
        DataSet count(in.ProjectDb);
        count.SetCommandText(QStringLiteral("SELECT COUNT(*) AS N FROM Strings"));
        count.Open();
        projectStrings = count.FieldByName("N").AsInteger();
        auto q = tr ? query(QStringLiteral("SELECT StringID, TranslatedString AS S FROM TranslatedStrings WHERE TrLanguage = :L ORDER BY ID"),
                            lang)
                    : query(QStringLiteral("SELECT StringID, String AS S FROM Strings ORDER BY ID"));
        std::vector<Row> rows;
        for (q->First(); !q->Eof(); q->Next()) {
            pump();
            // StringID is shown as the label and not counted; only the words of the string itself
            // are.
            rows.push_back({Str(*q, "StringID"), {CountTitleWords(Str(*q, "S"))}});
        }
        if (!rows.empty())
            out.Totals[waStrings] =
                AddSection(doc, {ReportText("IDS_STRINGS", "Strings"), ReportText("IDS_TOTAL", "Total")}, {90, 10}, rows, 2);
    }

    // Summary.
    for (int a = 0; a < waCount; ++a)
        out.Total += out.Totals[a];
    doc.AddNL(QString(), tsNormal, psLeft);
    doc.AddNL(QString(), tsNormal, psIndented);
    {
        // Row 0 holds the headings, rows 1 to 8 the areas and row 9 the grand total. Unlike the
        // section tables, this one has no empty row before the total.
        auto t = std::make_unique<RVTable>(waCount + 2, 3, doc.StylePtr());
        t->BestWidth = -100;
        t->CellSpacing = 0;
        t->BorderColor = kSilver;
        t->CellBorderColor = kSilver;
        t->CellBorderStyle = 1;
        const int widths[3] = {80, 10, 10};
        for (int r = 0; r < waCount + 2; ++r)
            for (int c = 0; c < 3; ++c)
                t->Cell(r, c)->BestWidth = -widths[c];
        SetCell(*t, 0, 0, ReportText("IDS_SUMMARY", "Summary"), kTitleBack, psLeft, tsHeading);
        SetCell(*t, 0, 1, ReportText("IDS_ITEMS", "Items"), kTitleBack, psCenter, tsHeading);
        SetCell(*t, 0, 2, ReportText("IDS_TOTAL", "Total"), kTitleBack, psCenter, tsHeading);
        // Names and items are both indexed by TWordArea, so their order must match the enum. A new
        // area needs an entry in each; a forgotten last one would compile and show an empty cell.
        const QString names[waCount] = {ReportText("IDS_TOPICS", "Topics"),         ReportText("IDS_POPUPS", "Popups"),
                                        ReportText("IDS_INDEX", "Index"),           ReportText("IDS_VARIABLES", "Variables"),
                                        ReportText("IDS_GENERAL", "General"),       ReportText("IDS_DOCUMENTATION", "Documentation"),
                                        ReportText("IDS_WEBSITE", "Website"),       ReportText("IDS_STRINGS", "Strings")};
        // These are numbers of items, not words. Areas that are not lists of items show a dash.
        const QString items[waCount] = {QString::number(in.ProjectTopics), QString::number(in.ProjectPopups),
                                        QString::number(in.ProjectKeywords), QString::number(projectVariables),
                                        QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-"),
                                        QString::number(projectStrings)};
        for (int a = 0; a < waCount; ++a) {
            const int shade = a % 2 ? kShadedRow : -1;
            SetCell(*t, a + 1, 0, names[a], shade, psLeft, tsNormal);
            SetCell(*t, a + 1, 1, items[a], shade, psRight, tsNormal);
            SetCell(*t, a + 1, 2, FormatWordCount(out.Totals[a]), shade, psRight, tsNormal);
        }
        SetCell(*t, waCount + 1, 1, ReportText("IDS_TOTAL", "Total") + QStringLiteral(":"), -1, psRight, tsHeading);
        SetCell(*t, waCount + 1, 2, FormatWordCount(out.Total), kTitleBack, psRight, tsHeading);
        doc.AddTable(std::move(t), psLeft);
    }
    return out;
}

} // namespace qv
