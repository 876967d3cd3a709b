/*
 * Copies translations already made in one place onto matching original text elsewhere in a
 * translation database. TfrmTrDuplicatedText collects a TDupOptions, and TDuplicatedTextRun walks
 * the source rows, handing each usable pair of original and translated text to the target methods
 * the options admit. Document fields are unpacked, searched item by item and packed again, while
 * titles, keywords and strings are compared as whole values. TDupReport receives a line per
 * replacement, under a heading for the source that caused it. WriteSummary belongs after Run,
 * which adds up the totals it prints.
 */
#include "translation/qv_TrDuplicatedText.h"

#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "pages/qv_PageBlob.h"
#include "platform/database/Connection.h"
#include "platform/database/DataSet.h"
#include "platform/database/Field.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RVStream.h"
#include "platform/richtext/RVTable.h"
#include "platform/system/Exception.h"

#include <utility>
#include <QBoxLayout>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace qv {

namespace {

// The key selects the loaded text and the English wording is handed over as the default.
QString Text(const char *key, const char *english) { return LoadStrWDef(QLatin1String(key), QLatin1String(english)); }
QString Quoted(const QString &s) { return QLatin1Char('"') + s + QLatin1Char('"'); }

constexpr int kSilver = 0xC0C0C0;

// Letters and numbers of every script count, as does the underscore, so "file_name" is one word.
bool IsWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// Searches each text item on its own and goes down into table cells by calling itself, returning
// the number of replacements. Text that is split over two items, for example by a style change, is
// therefore not found. The original must not be empty: an empty search text matches at every
// position and the inner loop would not end.
int ReplaceInItems(RVDocument &doc, const QString &original, const QString &translation, bool wholeWords)
{
    int count = 0;
    for (int i = 0; i < doc.ItemCount(); ++i) {
        RVItem &item = doc.GetItem(i);
        if (item.Table) {
            for (int r = 0; r < item.Table->RowCount(); ++r)
                for (int c = 0; c < item.Table->ColCount(); ++c)
                    if (RVTableCell *cell = item.Table->Cell(r, c)) {
                        const int n = ReplaceInItems(cell->Doc, original, translation, wholeWords);
                        if (n) {
                            count += n;
                            // Marks the table as changed, since the edit was made inside a cell's
                            // own document and not through the table.
                            item.Table->Changed = true;
                        }
                    }
            continue;
        }
        if (!item.IsText())
            continue;
        // The whole text of the item is the original: it becomes the translation, keeping
        // the item and so its style.
        if (item.Text == original) {
            item.Text = translation;
            ++count;
            continue;
        }
        // Reached when the item is not exactly the original. From here case is ignored, so "Open"
        // is also found inside "Press open now". The search works on a copy, which goes back into
        // the item only if something was replaced.
        QString text = item.Text;
        int from = 0;
        bool changed = false;
        while (from <= text.size()) {
            const int at = text.indexOf(original, from, Qt::CaseInsensitive);
            if (at < 0)
                break;
            const int end = at + int(original.size());
            // Both neighbours of the match are tested. For "cat" in "concat" the match starts at 3
            // and is preceded by "n", so it is passed over and the search resumes at 4. A match at
            // the very start or end of the text has no neighbour on that side and passes there.
            if (wholeWords && ((at > 0 && IsWordChar(text.at(at - 1))) || (end < text.size() && IsWordChar(text.at(end))))) {
                from = at + 1;
                continue;
            }
            text.replace(at, original.size(), translation);
            // Continuing behind the inserted text keeps the translation from being searched
            // itself. Replacing "OK" by "OK!" in "Press OK now" matches at 6 and goes on at 9;
            // going on at 6 would find the new "OK" again without end.
            from = at + int(translation.size());
            changed = true;
            ++count;
        }
        if (changed)
            item.Text = text;
    }
    return count;
}

} // namespace

// ---- Options -------------------------------------------------------------------------------

bool TDupOptions::Applies(int kind) const
{
    // The kind that supplies the translations is not a target as well, even if its own switch is
    // still on.
    if (kind == SourceKind)
        return false;
    switch (kind) {
    case Titles: return ApplyTitles;
    case Nonscroll: return ApplyNonscroll;
    case Index: return ApplyIndex;
    }
    return false;
}

// Reads the options through a callback that maps a property number to its text, so the storage
// stays with the caller.
TDupOptions TDupOptions::FromProperties(const std::function<QString(int)> &get)
{
    TDupOptions o;
    const QString mode = get(129);
    // Anything other than "1" or "2", including an empty property, selects Titles. ToProperties
    // writes the kind as a number, so the round trip depends on Nonscroll being 1 and Index being
    // 2.
    o.SourceKind = mode == QLatin1String("1") ? Nonscroll : mode == QLatin1String("2") ? Index : Titles;
    // A switch read this way is on unless it is stored as "No", so a property that was never set
    // counts as on. Property 132 is read the other way round and needs an explicit "Yes", so
    // overwriting translated items has to be asked for.
    auto notNo = [&](int n) { return get(n) != QLatin1String("No"); };
    o.UsePartToo = notNo(130);
    o.ApplyToPart = notNo(131);
    o.ApplyToTranslated = get(132) == QLatin1String("Yes");
    o.ApplyNonscroll = notNo(133);
    o.ApplyTitles = notNo(134);
    o.ApplyIndex = notNo(135);
    o.ApplyHelpText = notNo(136);
    o.ApplyStrings = notNo(137);
    return o;
}

void TDupOptions::ToProperties(const std::function<void(int, const QString &)> &set) const
{
    auto yes = [](bool b) { return b ? QStringLiteral("Yes") : QStringLiteral("No"); };
    set(129, QString::number(SourceKind));
    set(130, yes(UsePartToo));
    set(131, yes(ApplyToPart));
    set(132, yes(ApplyToTranslated));
    set(133, yes(ApplyNonscroll));
    set(134, yes(ApplyTitles));
    set(135, yes(ApplyIndex));
    set(136, yes(ApplyHelpText));
    set(137, yes(ApplyStrings));
}

// Tells whether a row of the given StatusIndex may be overwritten. Mode 0 admits status 0, mode 1
// admits 0 and 1, and every other mode admits all rows; a row with status 1 is thus passed over in
// mode 0 and changed in mode 1.
bool DupTargetAdmits(int targetMode, int status)
{
    switch (targetMode) {
    case 0: return status == 0;
    case 1: return status == 0 || status == 1;
    default: return true;
    }
}

int ReplaceDuplicatedText(RVDocument &doc, const QString &original, const QString &translation, bool wholeWords)
{
    // The original is searched as the text it is: every script matches, whatever code page.
    if (original.isEmpty())
        return 0;
    return ReplaceInItems(doc, original, translation, wholeWords);
}

// Fills doc from a stored region and returns false when the bytes are not RVF or loading throws.
// The document is emptied first, so nothing from before the call remains. An empty blob counts as
// a readable region without content and returns true.
bool DupLoadRegion(const QByteArray &blob, RVDocument &doc)
{
    doc.Clear();
    if (blob.isEmpty())
        return true;
    try {
        PageBlobState state = PageBlobState::Unpacked;
        QByteArray rvf = UnCompressStream(blob, &state);
        // Data reported as Legacy, or data that unpacks to nothing, is tried in the form it was
        // stored in; the IsRVF test then decides whether it can be loaded.
        if (state == PageBlobState::Legacy || rvf.isEmpty())
            rvf = blob;
        if (!RVStream::IsRVF(rvf))
            return false;
        RVStream::LoadRVF(rvf, doc);
        return true;
    } catch (const std::exception &) {
        // A load that fails part of the way may already have added items, so they are removed
        // before failure is reported.
        doc.Clear();
        return false;
    }
}

// Gives the region as plain text for use as a search or replacement text. An unreadable region
// gives an empty string, which Run treats as a source to skip.
QString DupRegionText(const QByteArray &blob)
{
    RVDocument doc;
    if (!DupLoadRegion(blob, doc))
        return QString();
    QString text = doc.GetPlainText();
    // Line ends at the end of the text are cut, because a search text that ended in one would not
    // match an item holding only the words.
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    return text;
}

// Slashes and colons cannot stand in a Windows file name, so "10:05:09" becomes "100509" and a
// slash between date parts becomes a hyphen.
QString DuplicatedTextReportName(const QString &localeDateTime)
{
    QString moment = localeDateTime;
    moment.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char('\\'), QLatin1Char('-')).remove(QLatin1Char(':'));
    return QStringLiteral("DuplicatedText ") + moment + QStringLiteral(".rtf");
}

// ---- Report --------------------------------------------------------------------------------

TDupReport::TDupReport()
{
    auto st = std::make_shared<RVStyle>(RVStyle::MakeDefault());
    // The list is filled with copies of style 0 until the highest index used here exists; set then
    // changes name, size and weight, and the other attributes stay those of style 0.
    while (st->TextStyles.Count() <= tsDupSmallText)
        st->TextStyles.Add(st->TextStyles[0]);
    auto set = [&](int n, const char *name, int size, bool bold) {
        RVTextStyle &s = st->TextStyles[n];
        s.StyleName = QLatin1String(name);
        s.Size = size;
        s.Style = bold ? fsBold : 0;
        s.Standard = false;
    };
    set(tsNormal, "Normal", 10, false);
    set(tsNormalBold, "NormalBold", 10, true);
    set(tsDupHeader, "Dup Header", 12, true);
    set(tsDupSmallText, "Dup Small Text", 8, false);
    while (st->ParaStyles.Count() < 2)
        st->ParaStyles.Add(st->ParaStyles[0]);
    // Paragraph style 1 is the centred one; Header uses it for both of its cells, while lines and
    // section headings use style 0.
    st->ParaStyles[1].Alignment = rvaCenter;
    Doc = RVDocument(st);
}

// Replaces the content of one cell. A position without a cell is skipped, and a negative colour
// leaves the cell's colour as it is, which AddSection uses by passing -1.
void TDupReport::SetCellText(RVTable &table, int row, int col, const QString &text, int color, int para, int style)
{
    RVTableCell *cell = table.Cell(row, col);
    if (!cell)
        return;
    cell->Doc.Clear();
    cell->Doc.AddNL(text, style, para);
    if (color >= 0)
        cell->Color = color;
}

// Adds the title row at the current end of the report, so it has to be called before Run for the
// title to stand on top.
void TDupReport::Header(const QString &title, const QString &dateTime)
{
    auto t = std::make_unique<RVTable>(1, 2, Doc.StylePtr());
    t->BorderWidth = 2;
    t->BorderColor = kColorBlack;
    t->CellSpacing = 0;
    t->BorderSpacing = 0;
    t->BestWidth = -100;
    t->Cell(0, 0)->BestWidth = -80;
    t->Cell(0, 1)->BestWidth = -10;
    SetCellText(*t, 0, 0, title, kHeaderColor, 1, tsDupHeader);
    SetCellText(*t, 0, 1, dateTime, kHeaderColor, 1, tsDupSmallText);
    Doc.AddTable(std::move(t), 0);
}

void TDupReport::Line(const QString &text, int style) { Doc.AddNL(text, style, 0); }

void TDupReport::AddSection(const QString &header)
{
    auto t = std::make_unique<RVTable>(1, 1, Doc.StylePtr());
    t->BestWidth = -100;
    t->CellPadding = 0;
    t->CellSpacing = 0;
    t->BorderSpacing = 0;
    t->BorderWidth = 0;
    t->CellBorderWidth = 1;
    t->CellBorderColor = kSilver;
    t->CellBorderLightColor = kColorWhite;
    t->Cell(0, 0)->BestWidth = -100;
    SetCellText(*t, 0, 0, header, -1, 0, tsNormalBold);
    // An empty line sets the section apart from what was written before it.
    Doc.AddNL(QString(), tsNormal, 0);
    Doc.AddTable(std::move(t), 0);
}

// ---- The run -------------------------------------------------------------------------------

TDuplicatedTextRun::TDuplicatedTextRun(Connection &translation, DataSet &x, DataSet &x2, DataSet &keys, DataSet &strings,
                                       TDupReport &report)
    : m_tr(translation), m_x(x), m_x2(x2), m_keys(keys), m_strings(strings), m_report(report)
{
}

// Once the callback has answered yes, the answer is kept and the callback is not asked again until
// the next Run. The target methods break off on it and Run asks once more afterwards, so both must
// get the same answer.
bool TDuplicatedTextRun::Stop()
{
    if (!m_cancelled && Cancelled && Cancelled())
        m_cancelled = true;
    return m_cancelled;
}

void TDuplicatedTextRun::Status(const QString &text)
{
    if (ShowStatus)
        ShowStatus(text);
}

// Writes the source's heading just before its first replacement and then clears the flag. Sources
// that change nothing therefore leave no heading in the report.
void TDuplicatedTextRun::Replaced(const QString &line)
{
    if (FirstChangePending) {
        m_report.AddSection(SourceHeader);
        FirstChangePending = false;
    }
    m_report.Line(line);
}

// Walks the source table once and applies each usable pair to the chosen targets. Returns true at
// the end of the table and false on cancel; errors while reading the source or committing go to
// the caller, whereas the target methods catch and log their own.
bool TDuplicatedTextRun::Run()
{
    m_cancelled = false;
    const int kind = Options.SourceKind;
    m_report.Line(kind == TDupOptions::Nonscroll ? Text("IDS_SEARCHING_TR_TEXT_IN_NONSCROLL", "Searching for Translated Text in Nonscroll Regions")
                  : kind == TDupOptions::Index   ? Text("IDS_SEARCHING_TR_TEXT_IN_INDEX", "Searching for Translated Text in the Index")
                                                 : Text("IDS_SEARCHING_TR_TEXT_IN_TITLES", "Searching for Translated Text in Titles"));
    const int threshold = Options.SourceThreshold();
    const int mode = Options.TargetMode();
    // The data set can still be open from a cancelled run, which returns without closing it.
    m_x.Close();
    m_x.SetConnection(&m_tr);
    m_x.SetCommandText(kind == TDupOptions::Index ? QStringLiteral("select * from TranslatedKeys")
                                                  : QStringLiteral("select * from TranslatedTopics"));
    m_x.Open();
    const QString replacing = Text("IDS_REPLACING_ORIGINAL", "Replacing \"%s\" in the following:");
    for (m_x.First(); !m_x.Eof(); m_x.Next()) {
        QString translated, original;
        const char *usingKey = "IDS_USING_TITLE";
        const char *usingText = "Using Title \"%s\".";
        // A row below the threshold keeps both texts empty. It still updates the title and asks
        // for a cancel, and is then skipped by the test for empty texts.
        if (m_x.FieldByName(u"StatusIndex").AsInteger() >= threshold) {
            if (kind == TDupOptions::Titles) {
                translated = m_x.FieldByName(u"TranslatedTitle").AsString();
                original = m_x.FieldByName(u"OriginalTitle").AsString();
            } else if (kind == TDupOptions::Nonscroll) {
                original = DupRegionText(m_x.FieldByName(u"RVNonscrollOriginal").AsBytes());
                translated = DupRegionText(m_x.FieldByName(u"RVNonscrollTranslation").AsBytes());
                usingKey = "IDS_USING_NONSCROLL";
                usingText = "Using Nonscroll \"%s\".";
            } else {
                translated = m_x.FieldByName(u"KeywordTranslated").AsString();
                original = m_x.FieldByName(u"KeywordOriginal").AsString();
                usingKey = "IDS_USING_INDEX_KEYWORD";
                usingText = "Using Index Keyword \"%s\".";
            }
            // Equal texts have nothing to pass on: replacing a text by itself would only add
            // changes to the count and the report. Clearing both sends the row the same way as one
            // below the threshold.
            if (translated == original)
                translated.clear(), original.clear();
        }
        if (ShowTitle)
            ShowTitle(Text("IDS_SEARCH", "Search") + QStringLiteral(" = ") + Quoted(translated));
        if (Stop())
            return false;
        // The heading is prepared for every row but stays unwritten until Replaced needs it. With
        // "Datei" for "File" it reads: Using Title "Datei". Replacing "File" in the following:
        SourceHeader = FillPlaceholders(Text(usingKey, usingText), translated) + QLatin1Char(' ') +
                       FillPlaceholders(replacing, original);
        FirstChangePending = true;
        if (translated.isEmpty() || original.isEmpty())
            continue;
        // One commit per source: its replacements stay when a later one fails or Cancel ends
        // the run, without a disk flush for every row.
        struct SourceCommit {
            Connection &c;
            // False when a transaction was already open on entry. Then nothing is begun or
            // committed here, and the owner of that transaction decides what is kept.
            bool mine;
            explicit SourceCommit(Connection &conn) : c(conn), mine(!conn.InTransaction()) { if (mine) c.BeginTrans(); }
            // The normal end commits here, so that a failed commit reaches the run's caller;
            // the source's replacements are taken back then, so no later one lands in a
            // transaction nobody commits.
            void Commit()
            {
                // Clearing the flag before the commit allows one attempt only: after a normal or a
                // failed commit the destructor calls this again and returns at once.
                if (!std::exchange(mine, false) || !c.InTransaction())
                    return;
                try {
                    c.CommitTrans();
                } catch (const std::exception &) {
                    try {
                        if (c.InTransaction())
                            c.RollbackTrans();
                    } catch (const std::exception &e) {
                        LogErrorLine(QStringLiteral("TDuplicatedTextRun rollback"), What(e));
                    }
                    // By now the inner catch has ended, so this passes on the failure of the
                    // commit; a failing rollback is only logged and cannot hide it.
                    throw;
                }
            }
            ~SourceCommit()
            {
                try {
                    Commit();
                } catch (const std::exception &e) {
                    // A destructor must not throw: after a cancel or an error the log has it.
                    LogErrorLine(QStringLiteral("TDuplicatedTextRun - the replacements of a source were not committed"), What(e));
                }
            }
        } commit(m_tr);
        if (Options.Applies(TDupOptions::Nonscroll))
            TotalNonscroll += ApplyTranslationToNonscroll(translated, original, mode);
        // The target methods return a count and cannot report a cancel through it, so the state is
        // asked after each of them, before the next target starts.
        if (Stop())
            return false;
        if (Options.Applies(TDupOptions::Titles))
            TotalTitles += ApplyTranslationToTitles(translated, original, mode);
        if (Stop())
            return false;
        if (Options.Applies(TDupOptions::Index))
            TotalIndex += ApplyTranslationToIndex(translated, original, mode);
        if (Stop())
            return false;
        if (Options.ApplyHelpText)
            TotalHelpText += ApplyTranslationToHelpText(translated, original, mode);
        if (Stop())
            return false;
        if (Options.ApplyStrings)
            TotalStrings += ApplyTranslationToStrings(translated, original, mode);
        if (Stop())
            return false;
        commit.Commit();
    }
    m_x.Close();
    return true;
}

// Writes a line for each total above zero; with no replacements at all only the heading appears.
// Run adds to the totals without resetting them, so a second Run on the same object continues from
// the first one's figures.
void TDuplicatedTextRun::WriteSummary()
{
    m_report.AddSection(Text("IDS_SUMMARY", "Summary"));
    const struct {
        int total;
        const char *key, *english;
    } lines[] = {
        {TotalNonscroll, "IDS_DUPLICATED_SUMMARY_NONSCROLL", "There were %s changes made to Nonscroll regions."},
        {TotalIndex, "IDS_DUPLICATED_SUMMARY_INDEX", "There were %s changes made to Keywords in the Index."},
        {TotalHelpText, "IDS_DUPLICATED_SUMMARY_HELP_TEXT", "There were %s changes made in Help Text."},
        {TotalTitles, "IDS_DUPLICATED_SUMMARY_HELP_TITLES", "There were %s changes made to Titles."},
        {TotalStrings, "IDS_DUPLICATED_SUMMARY_HELP_STRINGS", "There were %s changes made to Strings."},
    };
    for (const auto &l : lines)
        if (l.total > 0)
            m_report.Line(FillPlaceholders(Text(l.key, l.english), QString::number(l.total)));
}

// Replaces inside stored documents: the nonscroll field of the topics, or the help text of topics
// and popups. The routine name serves the log and the hook. An exception is logged and not passed
// on, so the run goes on with the next target.
int TDuplicatedTextRun::ApplyToDocuments(const char *routine, const QString &translated, const QString &original,
                                         int targetMode, bool helpText)
{
    int count = 0;
    try {
        // Called inside the try block, so anything the hook throws takes the same path as a
        // database error.
        if (FailHook)
            FailHook(routine);
        const char16_t *field = helpText ? u"RVTranslation" : u"RVNonscrollTranslation";
        // The second pass covers the popups and is made for help text only; for nonscroll regions
        // the loop ends after the topics.
        for (const bool popups : {false, true}) {
            if (popups && !helpText)
                break;
            m_x2.Close();
            m_x2.SetConnection(&m_tr);
            m_x2.SetCommandText(popups ? QStringLiteral("select * from TranslatedPopups")
                                       : QStringLiteral("select * from TranslatedTopics"));
            m_x2.Open();
            for (m_x2.First(); !m_x2.Eof(); m_x2.Next()) {
                const QString title = m_x2.FieldByName(u"TranslatedTitle").AsString();
                Status(helpText ? Text("IDS_CHECKING_HELPTEXT", "Checking Help Text in ") + Quoted(title)
                                : Text("IDS_CHECKING_NONSCROLL", "Checking Nonscroll Region in ") + Quoted(title));
                if (Stop())
                    return count;
                if (!DupTargetAdmits(targetMode, m_x2.FieldByName(u"StatusIndex").AsInteger()))
                    continue;
                RVDocument doc;
                if (!DupLoadRegion(m_x2.FieldByName(QStringView(field)).AsBytes(), doc))
                    continue; // unreadable: nothing to replace
                // Help text is replaced by whole words, a nonscroll region also within words. The
                // original "art" thus leaves "start" alone in help text but matches in it in a
                // nonscroll region.
                const int n = ReplaceDuplicatedText(doc, original, translated, helpText);
                if (n == 0)
                    continue;
                const QString line = (helpText ? popups ? Text("IDS_DUPLICATED_POPUP_ITEM_REPLACED", "[Help Text] Original Popup Title = ")
                                                        : Text("IDS_DUPLICATED_HELPTEXT_ITEM_REPLACED", "[Help Text] Original Topic Title = ")
                                               : Text("IDS_DUPLICATED_NONSCROLL_ITEM_REPLACED", "[Nonscroll] Original Topic Title = ")) +
                                     Quoted(m_x2.FieldByName(u"OriginalTitle").AsString());
                // A document with three replacements gives three equal lines, so the number of
                // report lines agrees with the count.
                for (int i = 0; i < n; ++i) {
                    Replaced(line);
                    ++count;
                }
                // Reached only when something was replaced, so documents without a match are not
                // packed and written again. StatusIndex is not touched here.
                m_x2.Edit();
                m_x2.FieldByName(QStringView(field)).SetAsBytes(CompressStream(RVStream::SaveRVF(doc)));
                m_x2.Post();
            }
        }
        m_x2.Close();
    } catch (const std::exception &e) {
        if (LogError)
            LogError(QLatin1String(routine) + QStringLiteral(" exception: ") + What(e));
        // Drops an edit that was begun but not posted, so the data set can be used for the next
        // target. A failure here is ignored because the error that led to it has already been
        // logged.
        try {
            if (m_x2.Active())
                m_x2.Cancel();
        } catch (const std::exception &) {
        }
        return 0;
    }
    return count;
}

// Replaces whole values in rows that are already open, reading the field names from its
// parameters. The comparison is exact and respects case: for the original "Open", the value "open"
// or "Open file" stays as it is.
int TDuplicatedTextRun::ApplyToItems(const char *routine, DataSet &rows, const char16_t *translatedField,
                                     const char16_t *originalField, const QString &checkKey, const QString &replacedKey,
                                     bool raiseStatus, const QString &translated, const QString &original, int targetMode)
{
    int count = 0;
    try {
        if (FailHook)
            FailHook(routine);
        for (rows.First(); !rows.Eof(); rows.Next()) {
            const QString now = rows.FieldByName(QStringView(translatedField)).AsString();
            Status(checkKey + Quoted(now));
            if (Stop())
                return 0;
            if (now != original || !DupTargetAdmits(targetMode, rows.FieldByName(u"StatusIndex").AsInteger()))
                continue;
            rows.Edit();
            rows.FieldByName(QStringView(translatedField)).SetAsString(translated);
            // Keywords and strings are set to status 2 along with the new text, while titles keep
            // the status of their topic.
            if (raiseStatus)
                rows.FieldByName(u"StatusIndex").SetAsInteger(2);
            rows.Post();
            // The report names the row by its original text, read after the post while the data
            // set still stands on that row.
            Replaced(replacedKey + Quoted(rows.FieldByName(QStringView(originalField)).AsString()));
            ++count;
        }
    } catch (const std::exception &e) {
        if (LogError)
            LogError(QLatin1String(routine) + QStringLiteral(" exception: ") + What(e));
        try {
            if (rows.Active())
                rows.Cancel();
        } catch (const std::exception &) {
        }
        return 0;
    }
    return count;
}

int TDuplicatedTextRun::ApplyTranslationToNonscroll(const QString &translated, const QString &original, int targetMode)
{
    return ApplyToDocuments("ApplyTranslationToNonscroll", translated, original, targetMode, false);
}

int TDuplicatedTextRun::ApplyTranslationToHelpText(const QString &translated, const QString &original, int targetMode)
{
    return ApplyToDocuments("ApplyTranslationToHelpText", translated, original, targetMode, true);
}

// Opens its own selection first, because ApplyToItems works on an open data set. The opening has
// its own try block, so a failing query is logged and counts as no change.
int TDuplicatedTextRun::ApplyTranslationToTitles(const QString &translated, const QString &original, int targetMode)
{
    // Only rows whose title folds to the original can match; the exact test is made per row.
    try {
        m_x2.Close();
        m_x2.SetConnection(&m_tr);
        m_x2.SetCommandText(QStringLiteral("select * from TranslatedTopics where TranslatedTitle = :O"));
        // Passing the title as a parameter keeps quotation marks in it from breaking the
        // statement.
        m_x2.ParamByName(QStringLiteral("O")).SetValue(original);
        m_x2.Open();
    } catch (const std::exception &e) {
        if (LogError)
            LogError(QStringLiteral("ApplyTranslationToTitles exception: ") + What(e));
        return 0;
    }
    const int n = ApplyToItems("ApplyTranslationToTitles", m_x2, u"TranslatedTitle", u"OriginalTitle",
                               Text("IDS_CHECKING_TITLE", "Checking Title in "),
                               Text("IDS_DUPLICATED_TITLE_ITEM_REPLACED", "[Title] Original Topic Title = "), false, translated,
                               original, targetMode);
    m_x2.Close();
    return n;
}

// Walks m_keys as the caller supplied it. Like m_strings it is not opened or given a connection
// here, so it must already be open on the translation's rows.
int TDuplicatedTextRun::ApplyTranslationToIndex(const QString &translated, const QString &original, int targetMode)
{
    return ApplyToItems("ApplyTranslationToIndex", m_keys, u"KeywordTranslated", u"KeywordOriginal",
                        Text("IDS_CHECKING_KEYWORD", "Checking Keyword: "),
                        Text("IDS_DUPLICATED_KEYWORD_ITEM_REPLACED", "[Index] Original Keyword = "), true, translated, original,
                        targetMode);
}

int TDuplicatedTextRun::ApplyTranslationToStrings(const QString &translated, const QString &original, int targetMode)
{
    return ApplyToItems("ApplyTranslationToStrings", m_strings, u"TranslatedString", u"OriginalString",
                        Text("IDS_CHECKING_STRING", "Checking String: "),
                        Text("IDS_DUPLICATED_STRING_ITEM_REPLACED", "[String] Original String = "), true, translated, original,
                        targetMode);
}

// ---- The dialog ----------------------------------------------------------------------------

TfrmTrDuplicatedText::TfrmTrDuplicatedText(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("TfrmTrDuplicatedText"));
    setModal(true);
    setWindowTitle(Text("IDS_DEALING_WITH_DUPLICATED_TEXT", "Dealing with Duplicated Text"));
    labSomeText = new QLabel(Text("IDS_DUP_SOME_TEXT", "Some text may be duplicated in this Project. This feature will do the following:"), this);
    labSomeText->setWordWrap(true);
    labOne = new QLabel(Text("IDS_DUP_ONE", "1. Search for Translated Text based on the rules below"), this);
    labTwo = new QLabel(Text("IDS_DUP_TWO", "2. Take a copy of the Translated and Original Text"), this);
    labThree = new QLabel(Text("IDS_DUP_THREE", "3. Search for any matching Original Text using the rules below"), this);
    labFour = new QLabel(Text("IDS_DUP_FOUR", "4. Replace any matching text with the Translated Text"), this);
    labRules = new QLabel(Text("IDS_RULES", "RULES"), this);
    QFont bold = labRules->font();
    bold.setBold(true);
    labRules->setFont(bold);

    grpFrom = new QGroupBox(Text("IDS_DUP_TR_TEXT_FROM", "Use the Translated Text from"), this);
    // The three radio buttons share grpFrom as parent, which is what makes Qt treat them as one
    // exclusive choice.
    cbxSearchTitles = new QRadioButton(Text("IDS_TITLES", "Titles"), grpFrom);
    cbxSearchNonscroll = new QRadioButton(Text("IDS_DUP_NONSCROLL_ABOVE_HT", "Nonscroll Region (Section above Help Text)"), grpFrom);
    cbxSearchIndex = new QRadioButton(Text("IDS_INDEX_KEYWORDS", "Index Keywords"), grpFrom);
    xbxUsePartToo = new QCheckBox(Text("IDS_DUP_USE_PART_TOO", "Use Pages that are Part-Translated as well as Translated"), grpFrom);
    auto *from = new QVBoxLayout(grpFrom);
    // The casts give the list a single element type; without them the mix of radio buttons and a
    // check box could not be deduced.
    for (QWidget *w : {static_cast<QWidget *>(cbxSearchTitles), static_cast<QWidget *>(cbxSearchNonscroll),
                       static_cast<QWidget *>(cbxSearchIndex), static_cast<QWidget *>(xbxUsePartToo)})
        from->addWidget(w);

    grpApply = new QGroupBox(Text("IDS_DUP_APPLY", "Apply the Translated Text to"), this);
    xbxApplyToPartTranslated = new QCheckBox(Text("IDS_DUP_APPLY_PART", "Part-Translated Items"), grpApply);
    xbxApplyToTranslated = new QCheckBox(Text("IDS_DUP_APPLY_TR", "Translated Items"), grpApply);
    xbxApplyNonscroll = new QCheckBox(Text("IDS_DUP_APPLY_NS", "Any matching text in the Nonscroll Region"), grpApply);
    xbxApplyTitles = new QCheckBox(Text("IDS_DUP_APPLY_TITLES", "Any matching Titles"), grpApply);
    xbxApplyIndex = new QCheckBox(Text("IDS_DUP_APPLY_INDEX", "Any matching Index keywords"), grpApply);
    xbxApplyHelpText = new QCheckBox(Text("IDS_DUP_APPLY_HT", "Any matching Help Text"), grpApply);
    xbxApplyStrings = new QCheckBox(Text("IDS_DUP_APPLY_STRINGS", "Any matching Strings"), grpApply);
    auto *apply = new QVBoxLayout(grpApply);
    for (QCheckBox *b : {xbxApplyToPartTranslated, xbxApplyToTranslated, xbxApplyNonscroll, xbxApplyTitles, xbxApplyIndex,
                         xbxApplyHelpText, xbxApplyStrings})
        apply->addWidget(b);

    btnOK = new QPushButton(Text("IDS_OK", "OK"), this);
    btnCancel = new QPushButton(Text("IDS_CANCEL", "Cancel"), this);
    btnHelp = new QToolButton(this);
    btnHelp->setText(QStringLiteral("?"));
    btnHelp->setToolTip(Text("IDS_HELP", "Help"));
    btnOK->setDefault(true);

    auto *lay = new QVBoxLayout(this);
    for (QWidget *w : {labSomeText, labOne, labTwo, labThree, labFour, labRules})
        lay->addWidget(w);
    auto *groups = new QHBoxLayout;
    groups->addWidget(grpFrom, 1);
    groups->addWidget(grpApply, 1);
    lay->addLayout(groups);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnHelp);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    lay->addLayout(buttons);

    // The defaults are set before the signals are connected, so the enabling of the boxes comes
    // from the direct call at the end of SetOptions.
    SetOptions(TDupOptions());
    for (QRadioButton *r : {cbxSearchTitles, cbxSearchNonscroll, cbxSearchIndex})
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            // Changing the choice sends two signals, off for the old button and on for the new
            // one; only the second is acted on, when the new state is settled.
            if (on)
                cbxSearchTitlesClick();
        });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(btnHelp, &QToolButton::clicked, this, [this] {
        if (OnHelp)
            OnHelp(10309);
    });
}

// Checking one radio button clears the others. The closing call is needed because no signal is
// sent when the wanted button was already checked.
void TfrmTrDuplicatedText::SetOptions(const TDupOptions &o)
{
    (o.SourceKind == TDupOptions::Nonscroll ? cbxSearchNonscroll
     : o.SourceKind == TDupOptions::Index   ? cbxSearchIndex
                                            : cbxSearchTitles)
        ->setChecked(true);
    xbxUsePartToo->setChecked(o.UsePartToo);
    xbxApplyToPartTranslated->setChecked(o.ApplyToPart);
    xbxApplyToTranslated->setChecked(o.ApplyToTranslated);
    xbxApplyNonscroll->setChecked(o.ApplyNonscroll);
    xbxApplyTitles->setChecked(o.ApplyTitles);
    xbxApplyIndex->setChecked(o.ApplyIndex);
    xbxApplyHelpText->setChecked(o.ApplyHelpText);
    xbxApplyStrings->setChecked(o.ApplyStrings);
    cbxSearchTitlesClick();
}

// Reads the boxes whether they are enabled or not, so the switch of the source kind keeps its
// stored value; Applies keeps it from taking effect.
TDupOptions TfrmTrDuplicatedText::Options() const
{
    TDupOptions o;
    o.SourceKind = cbxSearchNonscroll->isChecked() ? TDupOptions::Nonscroll
                   : cbxSearchIndex->isChecked()   ? TDupOptions::Index
                                                   : TDupOptions::Titles;
    o.UsePartToo = xbxUsePartToo->isChecked();
    o.ApplyToPart = xbxApplyToPartTranslated->isChecked();
    o.ApplyToTranslated = xbxApplyToTranslated->isChecked();
    o.ApplyNonscroll = xbxApplyNonscroll->isChecked();
    o.ApplyTitles = xbxApplyTitles->isChecked();
    o.ApplyIndex = xbxApplyIndex->isChecked();
    o.ApplyHelpText = xbxApplyHelpText->isChecked();
    o.ApplyStrings = xbxApplyStrings->isChecked();
    return o;
}

// Greys out the target that equals the chosen source and frees the other two. The check marks are
// left alone, so a choice comes back when another source is picked.
void TfrmTrDuplicatedText::cbxSearchTitlesClick()
{
    xbxApplyTitles->setEnabled(!cbxSearchTitles->isChecked());
    xbxApplyNonscroll->setEnabled(!cbxSearchNonscroll->isChecked());
    xbxApplyIndex->setEnabled(!cbxSearchIndex->isChecked());
}

// Needs no validation, since one source is always selected; the caller takes the result from
// Options().
void TfrmTrDuplicatedText::btnOKClick() { done(mrOk); }

} // namespace qv
