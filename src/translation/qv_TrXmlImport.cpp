/*
 * Copies translated texts from XML files into the database tables of one language, and builds a
 * separate formatted log of the outcome. Line files are searched by element name and key, document
 * files by child name. The section imports check the file first, then write inside a transaction
 * on m_tr that is rolled back before an exception goes on to the caller. Page files are read and
 * packed on worker threads, but their rows are written in order on the calling thread. Where the
 * status counters are recounted, that comes before the commit, so texts and counters become
 * visible together.
 */
#include "translation/qv_TrXmlImport.h"
#include "translation/qv_TrImport.h"

#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "pages/qv_PageBlob.h"
#include "platform/database/Connection.h"
#include "platform/database/DataSet.h"
#include "platform/richtext/RVStream.h"
#include "platform/system/Exception.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace qv {

namespace {


QString Id(int id) { return QString::number(id); }

// Status 0 becomes `to`; any other stays.
int Raised(int status, int to) { return status == 0 ? to : status; }

// One row as Rows() reads it, filled by column position and not by name. The meaning of a field
// therefore depends on the SELECT: ImportStrings puts the rowid in ID and StringID in Context,
// while ImportPages puts the translated title in Original.
struct TRow {
    int ID = 0;
    QString Original;
    int Status = 0;
    QString Context;
};

// Runs a SELECT that must have the parameter :L for the language and copies the whole result. The
// callers can then update the same table without a query still open on it.
std::vector<TRow> Rows(Connection &c, const QString &sql, const QString &language)
{
    DataSet q(&c);
    q.SetCommandText(sql);
    q.Parameters().SetValue(QStringLiteral("L"), language);
    q.Open();
    std::vector<TRow> out;
    for (q.First(); !q.Eof(); q.Next()) {
        TRow r;
        r.ID = q.Fields(0).AsInteger();
        // Columns after the first are optional; a shorter SELECT leaves the defaults of TRow, so
        // Status is 0 when it is not selected.
        if (q.FieldCount() > 1)
            r.Original = q.Fields(1).AsString();
        if (q.FieldCount() > 2)
            r.Status = q.Fields(2).AsInteger();
        if (q.FieldCount() > 3)
            r.Context = q.Fields(3).AsString();
        out.push_back(r);
    }
    return out;
}

// The rows in the order of the IDs given (those without a row left out); all rows when none.
std::vector<TRow> InOrder(const std::vector<TRow> &rows, const QList<int> &ids)
{
    if (ids.isEmpty())
        return rows;
    // The pointers lead into rows, which outlives the map; the result holds copies, so the caller
    // may drop rows afterwards.
    QHash<int, const TRow *> byId;
    byId.reserve(qsizetype(rows.size()));
    for (const TRow &r : rows)
        if (!byId.contains(r.ID))
            byId.insert(r.ID, &r); // the first row of an ID is the one found
    std::vector<TRow> out;
    out.reserve(size_t(ids.size()));
    // An unknown ID gives a null pointer and is passed over, and a repeated ID repeats its row:
    // with rows 3 and 7, the IDs 7, 9, 7 give row 7 twice and row 3 not at all.
    for (int id : ids)
        if (const TRow *r = byId.value(id))
            out.push_back(*r);
    return out;
}

QByteArray PlainRVF(const RVDocument &doc) { return RVStream::SaveRVF(doc); }

// The citation editor's document: one paragraph per line of the text.
QByteArray CitationDocument(const QString &text)
{
    RVDocument doc;
    QString t = text;
    // Windows line ends become a single \n first, so "a\r\nb" reaches AddTextNL as "a\nb", the
    // same as a text that had \n from the start.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    doc.AddTextNL(t, 0, 0, 0);
    return RVStream::SaveRVF(doc);
}

} // namespace

TTrXmlImportLog::TTrXmlImportLog()
{
    // The log lines name their styles by the fixed indexes 11 and 12, so the list must hold at
    // least 13 entries before those two are assigned.
    RVStyle &st = m_doc.Style();
    while (st.TextStyles.Count() < 13)
        st.TextStyles.Add();
    RVTextStyle normal;
    normal.FontName = QStringLiteral("Arial");
    normal.Unicode = true;
    normal.Standard = false;
    normal.StyleName = QStringLiteral("Log");
    st.TextStyles[11] = normal;
    // Starts as a copy of the normal style, so font name and Unicode setting stay the same for
    // both kinds of line; only name, weight and colours differ.
    RVTextStyle failure = normal;
    failure.StyleName = QStringLiteral("Log failure");
    failure.Style = fsBold;
    failure.Color = kColorWhite;
    failure.BackColor = kColorRed;
    st.TextStyles[12] = failure;
}

// Must be called before any file is reported, because each call appends to the end of the
// document. The date is taken as ready text and is not formatted here.
void TTrXmlImportLog::Heading(const QString &project, const QString &language, const QString &dateTime)
{
    m_doc.AddNL(QStringLiteral("IMPORTING TRANSLATION. Project=[") + project + QStringLiteral("] Language=[") + language +
                    QStringLiteral("] ") + dateTime,
                11, 0);
    RVBreakInfo line;
    line.Width = 1;
    line.Color = kColorBlue;
    m_doc.AddBreak(0, line);
}

void TTrXmlImportLog::Imported(const QString &fileName) { m_doc.AddNL(QStringLiteral("Successfully Imported - ") + fileName, 11, 0); }
void TTrXmlImportLog::Failed(const QString &fileName) { m_doc.AddNL(QStringLiteral("This file failed to import -") + fileName, 12, 0); }
void TTrXmlImportLog::NotOurs(const QString &fileName)
{
    m_doc.AddNL(fileName + QStringLiteral(" - ") + LoadStrW(QStringLiteral("IDS_THIS_FILE_IS_NOT_OUR_XML")), 12, 0);
}

// Takes the document by value: PreparePage moves its own in, while the section imports pass a
// const child and so pay for a copy.
RVDocument ImportedPageDocument(RVDocument doc, bool scrolling)
{
    // What the conversion editor does to a document it reads: hot images lose their pictures.
    ClearHotImagePictures(doc);
    // Runs after the hot images are cleared and before the bullets are repaired, so the repair
    // only sees the styles that remain in use.
    doc.DeleteUnusedStyles(true, true, true);
    if (scrolling)
        RepairListBullets(doc.Style());
    return doc;
}

TTrXmlImporter::TTrXmlImporter(QString project, QString language, Connection &translation, Connection &project_)
    : m_project(std::move(project)), m_language(std::move(language)), m_tr(translation), m_projectDb(project_)
{
}

void TTrXmlImporter::Line(const QString &text) const
{
    // A caller that sets Log receives the messages itself; they then do not go to LogMessage as
    // well.
    if (Log)
        Log(text);
    else
        LogMessage(text);
}

// Writes window titles and buttons, the project texts, the citation, and the titles of
// documentation and website. Ok means that the file was accepted, not that it held any particular
// element.
TrXmlFileStatus TTrXmlImporter::ImportGeneralSettings(const QString &fileName)
{
    TTrXmlLineFileReader r;
    // A refused file returns before the transaction is opened, so there is nothing to undo.
    const TrXmlFileStatus status = r.LoadFromFile(fileName, m_project, m_language);
    if (status != TrXmlFileStatus::Ok)
        return status;
    const QString L = QStringLiteral("L");
    m_tr.BeginTrans();
    try {
        for (const TRow &w : Rows(m_tr, QStringLiteral("SELECT ID, OriginalTitle, StatusIndex FROM TranslatedWindows WHERE TrLanguage = :L ORDER BY rowid"),
                                  m_language)) {
            // The search restarts at the top for each window, so the windows may stand in the file
            // in another order than in the table.
            qsizetype from = 0;
            const auto title = r.EntryFrom(QStringLiteral("windowtitle"), Id(w.ID), from);
            // The title decides whether a window is handled at all: without it the button captions
            // are not looked for and the status stays.
            if (!title)
                continue;
            ParameterList p;
            p.SetValue(QStringLiteral("T"), *title);
            // The status is raised for a title found even if it equals the original, unlike
            // ImportEntries and ImportStrings, which compare the two first.
            p.SetValue(QStringLiteral("S"), Raised(w.Status, 1));
            p.SetValue(QStringLiteral("I"), w.ID);
            p.SetValue(L, m_language);
            // The statement grows by a column only when its button is found, so a missing caption
            // keeps the stored one instead of being emptied.
            QString sql = QStringLiteral("UPDATE TranslatedWindows SET TranslatedTitle = :T, StatusIndex = :S");
            // Searches on a copy of the position: if button one is missing, the search for button
            // two still starts right after the title.
            qsizetype from1 = from;
            if (const auto one = r.EntryFrom(QStringLiteral("windowbuttonone"), Id(w.ID), from1)) {
                sql += QStringLiteral(", TranslatedHJump1Caption = :B1");
                p.SetValue(QStringLiteral("B1"), *one);
                from = from1;
            }
            if (const auto two = r.EntryFrom(QStringLiteral("windowbuttontwo"), Id(w.ID), from)) {
                sql += QStringLiteral(", TranslatedHJump2Caption = :B2");
                p.SetValue(QStringLiteral("B2"), *two);
            }
            m_tr.Execute(sql + QStringLiteral(" WHERE TrLanguage = :L AND ID = :I"), p);
        }

        // Every element is optional: one that is missing leaves its field as it is.
        const auto set = [&](Connection &c, const QString &table, const QString &column, const std::optional<QString> &value) {
            // A missing element must not reach the UPDATE, which would overwrite the stored text.
            if (!value)
                return;
            // The inner SELECT limits the write to the first row of the language, even if the
            // table holds several. Table and column names cannot be bound as parameters, so they
            // are put into the text; they come from literals in this method, and the values are
            // bound.
            c.Execute(QStringLiteral("UPDATE %1 SET %2 = :V WHERE rowid = (SELECT rowid FROM %1 WHERE TrLanguage = :L ORDER BY rowid LIMIT 1)")
                          .arg(table, column),
                      {{QStringLiteral("V"), *value}, {L, m_language}});
        };
        set(m_projectDb, QStringLiteral("TranslatedProject"), QStringLiteral("TranslatedHelpTitle"), r.Entry(QStringLiteral("projecttitle")));
        set(m_projectDb, QStringLiteral("TranslatedProject"), QStringLiteral("TranslatedCopyright"), r.Entry(QStringLiteral("copyright")));
        // Assigned on each accepted file, so a file without a citation resets it to null and a
        // caller does not see the text of an earlier import.
        CitationRead = r.Entry(QStringLiteral("citation"));
        // Stored at once, so that the language reload shows it whether or not a
        // documentation file follows.
        if (CitationRead)
            m_projectDb.Execute(QStringLiteral("UPDATE TranslatedProject SET HpjCitationTranslated = :V WHERE rowid = "
                                               "(SELECT rowid FROM TranslatedProject WHERE TrLanguage = :L ORDER BY rowid LIMIT 1)"),
                                {{QStringLiteral("V"), CitationDocument(*CitationRead)}, {L, m_language}});

        const auto raise = [&](const QString &table, const QStringList &columns) {
            // Each column needs its own statement because each has its own condition: a row with
            // header status 2 and footer status NULL keeps the 2 and gets 1 for the footer. Unlike
            // set, this reaches every row of the language.
            for (const QString &c : columns)
                m_tr.Execute(QStringLiteral("UPDATE %1 SET %2 = 1 WHERE TrLanguage = :L AND ifnull(%2, 0) = 0").arg(table, c),
                             {{L, m_language}});
        };
        raise(QStringLiteral("TranslatedStatus"), {QStringLiteral("GeneralTitles")});
        raise(QStringLiteral("TranslatedDocumentation"),
              {QStringLiteral("MiscStatusIndex"), QStringLiteral("HeaderStatusIndex"), QStringLiteral("FooterStatusIndex"),
               QStringLiteral("FrontCoverStatusIndex"), QStringLiteral("ForewordStatusIndex"), QStringLiteral("AppendixStatusIndex"),
               QStringLiteral("BackCoverStatusIndex"), QStringLiteral("PDFStatusIndex")});

        // From here the position is shared by the titles that follow, so the order of the calls to
        // next is the order in which the file must hold the elements. An element standing before
        // the last one found is not seen.
        qsizetype from = 0;
        const auto next = [&](const char *element) -> std::optional<QString> {
            // The shared position moves only on a find; a missing title leaves the next search
            // starting from the same place.
            qsizetype at = from;
            const auto v = r.EntryFrom(QLatin1String(element), QString(), at);
            if (v)
                from = at;
            return v;
        };
        // The documentation titles: from the start, then each searched forward.
        if (const auto toc = r.EntryFrom(QStringLiteral("toctitle"), QString(), from))
            set(m_tr, QStringLiteral("TranslatedDocumentation"), QStringLiteral("TOCTitleTranslated"), toc);
        else
            from = 0;
        set(m_tr, QStringLiteral("TranslatedDocumentation"), QStringLiteral("KTitleTranslated"), next("indextitle"));
        set(m_tr, QStringLiteral("TranslatedDocumentation"), QStringLiteral("PDFTitleTranslated"), next("pdftitle"));
        set(m_tr, QStringLiteral("TranslatedDocumentation"), QStringLiteral("PDFSubjectTranslated"), next("pdfsubject"));
        set(m_tr, QStringLiteral("TranslatedDocumentation"), QStringLiteral("PDFKeywordsTranslated"), next("pdfkeywords"));
        set(m_tr, QStringLiteral("TranslatedWebsite"), QStringLiteral("TitleTextTranslated"), next("websitetoctitle"));
        set(m_tr, QStringLiteral("TranslatedWebsite"), QStringLiteral("CopyrightTextTranslated"), next("websitecopyright"));
        raise(QStringLiteral("TranslatedWebsite"), {QStringLiteral("MiscStatusIndex"), QStringLiteral("TopStatusIndex")});
        // The counters follow the statuses raised, as after a package import.
        RecountTranslationStatus(m_tr, m_language, QStringLiteral("TranslatedWindows"));
        m_tr.CommitTrans();
    } catch (...) {
        // Undoes what was written through m_tr, then passes the exception on, so a failure is seen
        // as an exception and not as a status.
        m_tr.RollbackTrans();
        throw;
    }
    return TrXmlFileStatus::Ok;
}

// Topics are read in tree order, which counts only when no IDs are given. A changed title raises
// status 0 to 1.
TrXmlFileStatus TTrXmlImporter::ImportContents(const QString &fileName, const QList<int> &topicIds)
{
    return ImportEntries(fileName, topicIds,
                         {QStringLiteral("TranslatedTopics"), QStringLiteral("OriginalTitle"), QStringLiteral("TranslatedTitle"),
                          QStringLiteral("ParentID, Sequence, rowid"), QStringLiteral("contentsentry"), 1});
}

// Works as ImportContents does, but a changed keyword raises status 0 to 2, not to 1.
TrXmlFileStatus TTrXmlImporter::ImportIndex(const QString &fileName, const QList<int> &keywordIds)
{
    return ImportEntries(fileName, keywordIds,
                         {QStringLiteral("TranslatedKeys"), QStringLiteral("KeywordOriginal"), QStringLiteral("KeywordTranslated"),
                          QStringLiteral("rowid"), QStringLiteral("indexentry"), 2});
}

// Shared body of the contents and index imports; the EntryList supplies the names of table,
// columns and element. It is inserted into the SQL text as it stands, so it must come from code
// and not from the file.
TrXmlFileStatus TTrXmlImporter::ImportEntries(const QString &fileName, const QList<int> &ids, const EntryList &list)
{
    TTrXmlLineFileReader r;
    const TrXmlFileStatus status = r.LoadFromFile(fileName, m_project, m_language);
    if (status != TrXmlFileStatus::Ok)
        return status;
    const auto rows = Rows(m_tr,
                           QStringLiteral("SELECT ID, %1, StatusIndex FROM %2 WHERE TrLanguage = :L ORDER BY %3")
                               .arg(list.OriginalField, list.Table, list.Order),
                           m_language);
    const QString update =
        QStringLiteral("UPDATE %1 SET %2 = :T, StatusIndex = :S WHERE TrLanguage = :L AND ID = :I").arg(list.Table, list.TranslatedField);
    m_tr.BeginTrans();
    try {
        // Driven by the rows and not by the file: an entry whose ID has no row is never asked for.
        for (const TRow &t : InOrder(rows, ids)) {
            const auto text = r.Entry(list.Element, Id(t.ID));
            if (!text)
                continue;
            // An entry equal to the original is stored but does not count as translated.
            const int s = *text != t.Original ? Raised(t.Status, list.TranslatedStatus) : t.Status;
            // With TranslatedStatus 2 and a stored status 0, a differing text writes 2 and an
            // equal one writes 0; a stored 3 stays 3 in both cases.
            m_tr.Execute(update, {{QStringLiteral("T"), *text}, {QStringLiteral("S"), s}, {QStringLiteral("L"), m_language}, {QStringLiteral("I"), t.ID}});
        }
        RecountTranslationStatus(m_tr, m_language, list.Table);
        m_tr.CommitTrans();
    } catch (...) {
        m_tr.RollbackTrans();
        throw;
    }
    return TrXmlFileStatus::Ok;
}

// Strings are found in the file by StringID but written by rowid, so rows of this language that
// share a StringID each receive the same text and keep their own status.
TrXmlFileStatus TTrXmlImporter::ImportStrings(const QString &fileName)
{
    TTrXmlLineFileReader r;
    const TrXmlFileStatus status = r.LoadFromFile(fileName, m_project, m_language);
    if (status != TrXmlFileStatus::Ok)
        return status;
    const auto rows = Rows(m_tr, QStringLiteral("SELECT rowid, OriginalString, StatusIndex, StringID FROM TranslatedStrings WHERE TrLanguage = :L ORDER BY rowid"),
                           m_language);
    m_tr.BeginTrans();
    try {
        for (const TRow &s : rows) {
            const auto text = r.Entry(QStringLiteral("string"), s.Context);
            if (!text)
                continue;
            // The same rule as in ImportEntries with a raised status of 2: a text equal to the
            // original is stored, but a status 0 stays 0.
            const int st = *text != s.Original ? Raised(s.Status, 2) : s.Status;
            // The rowid alone identifies the row within the table, so the language needs no
            // condition here.
            m_tr.Execute(QStringLiteral("UPDATE TranslatedStrings SET TranslatedString = :T, StatusIndex = :S WHERE rowid = :I"),
                         {{QStringLiteral("T"), *text}, {QStringLiteral("S"), st}, {QStringLiteral("I"), s.ID}});
        }
        RecountTranslationStatus(m_tr, m_language, QStringLiteral("TranslatedStrings"));
        m_tr.CommitTrans();
    } catch (...) {
        m_tr.RollbackTrans();
        throw;
    }
    return TrXmlFileStatus::Ok;
}

// Gives false in three cases: no such file, a read that throws, and a root that is not ours. Only
// the second writes a line to the log.
bool TTrXmlImporter::ReadOurDocument(const QString &fileName, const char *logName, TTrXmlDocumentFile &xml) const
{
    if (!QFileInfo(fileName).isFile())
        return false;
    try {
        xml = TTrXmlDocumentFile::ReadFromFile(fileName);
    } catch (const std::exception &e) {
        Line(QLatin1String(logName) + QStringLiteral(" exception: ") + What(e));
        return false;
    }
    return xml.IsOurs();
}

// Stores the document parts without touching a status or counter; the status columns of these
// tables are raised in ImportGeneralSettings.
bool TTrXmlImporter::ImportDocumentation(const QString &fileName)
{
    TTrXmlDocumentFile xml;
    if (!ReadOurDocument(fileName, "ImportTrDocFromXML", xml))
        return false;
    // Pairs each child name with the column it fills. A new part needs only a line here, as long
    // as its table has a TrLanguage column.
    static const struct {
        const char *child, *table, *column;
    } parts[] = {
        {"header", "TranslatedDocumentation", "HeaderTranslated"},
        {"footer", "TranslatedDocumentation", "FooterTranslated"},
        {"frontcover", "TranslatedDocumentation", "FrontCoverTranslated"},
        {"foreword", "TranslatedDocumentation", "ForewordTranslated"},
        {"appendix", "TranslatedDocumentation", "AppendixTranslated"},
        {"backcover", "TranslatedDocumentation", "BackCoverTranslated"},
        {"websitetopsection", "TranslatedWebsite", "RVTranslated"},
    };
    m_tr.BeginTrans();
    try {
        for (const auto &part : parts) {
            // A part the file does not hold keeps what the translation has.
            const TTrXmlChildIn *child = xml.Child(QLatin1String(part.child));
            if (!child)
                continue;
            // A child that is present but has no document empties the stored part, whereas an
            // absent child leaves it alone.
            const QByteArray rvf = child->HasDocument ? PlainRVF(ImportedPageDocument(child->Doc, false)) : QByteArray();
            m_tr.Execute(QStringLiteral("UPDATE %1 SET %2 = :V WHERE rowid = (SELECT rowid FROM %1 WHERE TrLanguage = :L ORDER BY rowid LIMIT 1)")
                             .arg(QLatin1String(part.table), QLatin1String(part.column)),
                         {{QStringLiteral("V"), rvf}, {QStringLiteral("L"), m_language}});
        }
        m_tr.CommitTrans();
    } catch (...) {
        m_tr.RollbackTrans();
        throw;
    }
    return true;
}

// True means that the file was one of ours, even if none of its variables matched a row.
bool TTrXmlImporter::ImportVariables(const QString &fileName)
{
    // A file of another kind imported nothing and is not reported as imported.
    TTrXmlDocumentFile xml;
    if (!ReadOurDocument(fileName, "ImportTrVariablesFromXML", xml))
        return false;
    const auto rows = Rows(m_tr, QStringLiteral("SELECT ID, Variable, StatusIndex FROM TranslatedVariables WHERE TrLanguage = :L ORDER BY rowid"),
                           m_language);
    m_tr.BeginTrans();
    try {
        for (const TRow &v : rows) {
            // The child name is the word followed directly by the row ID, so the row with ID 12 is
            // looked up as "variable12".
            const TTrXmlChildIn *child = xml.Child(QStringLiteral("variable") + Id(v.ID));
            if (!child)
                continue;
            // As with the documentation parts, a child without a document clears the stored
            // replacement; the status is raised in that case too.
            const QByteArray rvf = child->HasDocument ? PlainRVF(ImportedPageDocument(child->Doc, false)) : QByteArray();
            m_tr.Execute(QStringLiteral("UPDATE TranslatedVariables SET ReplaceWithTranslated = :V, StatusIndex = :S WHERE TrLanguage = :L AND ID = :I"),
                         {{QStringLiteral("V"), rvf}, {QStringLiteral("S"), Raised(v.Status, 1)}, {QStringLiteral("L"), m_language},
                          {QStringLiteral("I"), v.ID}});
        }
        RecountTranslationStatus(m_tr, m_language, QStringLiteral("TranslatedVariables"));
        m_tr.CommitTrans();
    } catch (...) {
        m_tr.RollbackTrans();
        throw;
    }
    return true;
}

std::vector<TTrXmlImporter::PageOutcome> TTrXmlImporter::ImportPopupPages(const QString &folder, const QList<int> &ids,
                                                                         const std::function<bool(const QString &)> &step)
{
    return ImportPages(true, folder, ids, step);
}

std::vector<TTrXmlImporter::PageOutcome> TTrXmlImporter::ImportTopicPages(const QString &folder, const QList<int> &ids,
                                                                         const std::function<bool(const QString &)> &step)
{
    return ImportPages(false, folder, ids, step);
}

namespace {

// A page file read and its regions packed as the row stores them; made on a worker thread,
// so it touches nothing but the file.
struct TPreparedPage {
    // Null means that the file was read. ImportPages tests for null and not for empty, so an
    // exception with a blank message should still carry a non-null string.
    QString Error; // the file could not be read: why
    bool Ours = false;
    std::optional<QByteArray> Scroll, Nonscroll; // absent: the file has no such child
    // Read for topics as well, but ImportPages writes it only for popups and only when it is not
    // empty.
    QString TranslatedTitle;
};

// Turns a standard exception into Error instead of letting it leave the worker, so one damaged
// file does not end the import of the others.
TPreparedPage PreparePage(const QString &path)
{
    TPreparedPage page;
    try {
        TTrXmlDocumentFile xml = TTrXmlDocumentFile::ReadFromFile(path);
        page.Ours = xml.IsOurs();
        if (!page.Ours)
            return page;
        // Keeps two cases apart: no child gives nullopt and leaves the column unwritten, while a
        // child without a document gives a packed empty stream that replaces it. The document is
        // moved out of the child, so each child can be packed only once.
        const auto packed = [](TTrXmlChildIn *child, bool scrolling) -> std::optional<QByteArray> {
            if (!child)
                return std::nullopt;
            return CompressStream(child->HasDocument ? PlainRVF(ImportedPageDocument(std::move(child->Doc), scrolling))
                                                     : QByteArray());
        };
        page.Scroll = packed(xml.Child(QStringLiteral("helptextscroll")), true);
        page.Nonscroll = packed(xml.Child(QStringLiteral("helptextnonscroll")), false);
        page.TranslatedTitle = xml.Attribute(QStringLiteral("translatedtitle"));
    } catch (const std::exception &e) {
        // Drops whatever was filled before the exception, so a failed page carries nothing but its
        // error.
        page = TPreparedPage();
        page.Error = What(e);
    }
    return page;
}

} // namespace

// Shared body of the popup and topic imports. The result has an entry for each page handled; rows
// without a page file, and pages not reached after a stop, have none.
std::vector<TTrXmlImporter::PageOutcome> TTrXmlImporter::ImportPages(bool popups, const QString &folder, QList<int> ids,
                                                                    const std::function<bool(const QString &)> &step)
{
    const QString table = popups ? QStringLiteral("TranslatedPopups") : QStringLiteral("TranslatedTopics");
    // The second column lands in TRow::Original, so that field holds the translated title here and
    // serves only as the progress text.
    const auto rows = Rows(m_tr, QStringLiteral("SELECT ID, TranslatedTitle, StatusIndex, ContextString FROM %1 WHERE TrLanguage = :L ORDER BY rowid").arg(table),
                           m_language);
    // The rows whose page file is there, in order.
    std::vector<std::pair<TRow, QString>> files;
    for (const TRow &row : InOrder(rows, ids)) {
        const auto path = TrXmlPagePath(folder, popups, row.Context);
        // A context string that yields no path is passed over in silence, just like a missing
        // file.
        if (path && QFileInfo(*path).isFile())
            files.emplace_back(row, *path);
    }
    std::vector<PageOutcome> out;
    // One transaction for the pages: a journal sync per page would dominate the import.
    const bool own = !m_tr.InTransaction();
    // If the caller already has a transaction open, the pages join it, and commit, rollback and
    // recount are left to the caller.
    if (own)
        m_tr.BeginTrans();
    try {
        // The files are read and packed a batch at a time on worker threads; the rows are
        // written here, in order, each after its progress step.
        constexpr int kBatch = 128;
        bool stopped = false;
        for (size_t first = 0; first < files.size() && !stopped; first += kBatch) {
            // The last batch takes what is left: 300 files give batches of 128, 128 and 44.
            // Batching also limits how many packed pages are held in memory at once.
            const int n = int(std::min(files.size() - first, size_t(kBatch)));
            // Sized before the workers start, so each one writes only its own slot and the vector
            // does not grow under them; no lock is needed.
            std::vector<TPreparedPage> batch(static_cast<size_t>(n));
            // The loop below reads the slots straight away, so it relies on all of them being
            // filled when this returns.
            TrXmlParallelFor(n, [&](int i) { batch[size_t(i)] = PreparePage(files[first + size_t(i)].second); });
            for (int i = 0; i < n; ++i) {
                const TRow &row = files[first + size_t(i)].first;
                TPreparedPage &page = batch[size_t(i)];
                PageOutcome o;
                o.FileName = QFileInfo(files[first + size_t(i)].second).fileName();
                // A false from step ends both loops. The page just announced is neither written
                // nor reported, but the pages before it stay and are committed below.
                if (step && !step(row.Original + QStringLiteral("..."))) {
                    stopped = true;
                    break;
                }
                // The error is logged here and not in the worker, which keeps the Log callback on
                // the calling thread and the lines in page order.
                if (!page.Error.isNull()) {
                    Line(QStringLiteral("%1 exception: %2").arg(o.FileName, page.Error));
                    o.NotOurs = true;
                    out.push_back(o);
                    continue;
                }
                // A popup has nothing to store without its scrolling region, so it is turned down
                // whole. A topic goes on with whichever region it has.
                if (!page.Ours || (popups && !page.Scroll)) {
                    o.NotOurs = true;
                    out.push_back(o);
                    continue;
                }
                QString sql = QStringLiteral("UPDATE %1 SET StatusIndex = :S").arg(table);
                ParameterList p;
                p.SetValue(QStringLiteral("S"), Raised(row.Status, 1));
                p.SetValue(QStringLiteral("L"), m_language);
                p.SetValue(QStringLiteral("I"), row.ID);
                if (page.Scroll) {
                    sql += QStringLiteral(", RVTranslation = :R");
                    p.SetValue(QStringLiteral("R"), *page.Scroll);
                } else {
                    // Reached by topics only, since popups without this region were turned down
                    // above. Such a page ends with both NotOurs and Imported set: one region was
                    // missing, yet the row was written.
                    o.NotOurs = true;
                }
                if (!popups) {
                    if (page.Nonscroll) {
                        sql += QStringLiteral(", RVNonscrollTranslation = :N");
                        p.SetValue(QStringLiteral("N"), *page.Nonscroll);
                    } else {
                        o.NotOurs = true;
                    }
                } else if (!page.TranslatedTitle.isEmpty()) {
                    sql += QStringLiteral(", TranslatedTitle = :T");
                    p.SetValue(QStringLiteral("T"), page.TranslatedTitle);
                }
                m_tr.Execute(sql + QStringLiteral(" WHERE TrLanguage = :L AND ID = :I"), p);
                o.Imported = true;
                out.push_back(o);
            }
        }
    } catch (...) {
        // Someone else's transaction is not rolled back here; the exception lets its owner decide.
        if (own)
            m_tr.RollbackTrans();
        throw;
    }
    // Reached after a stop as well, so the counters also match an import that was ended early.
    if (own) {
        RecountTranslationStatus(m_tr, m_language, popups ? QStringLiteral("TranslatedPopups") : QStringLiteral("TranslatedTopics"));
        m_tr.CommitTrans();
    }
    return out;
}

} // namespace qv
