/*
 * Turns a copy of a project database into a project in the translated language, by overwriting the
 * original texts with translations from the source datasets. Run drives the work in one
 * transaction on the target: the project row, the tables matched by key, the single-row web site
 * and documentation tables, the keywords and their topic links, and last the emptying of
 * TranslatedProject. The object holds only a reference to the connection and pointers to the
 * datasets, so these must outlive it. The status, log and failure callbacks are optional and are
 * tested before use.
 */
#include "translation/qv_TrNewProject.h"

#include "common/qv_Log.h"
#include "data/qv_PropertyStore.h"
#include "platform/database/Connection.h"
#include "platform/database/DataSet.h"
#include "platform/database/Field.h"
#include "platform/system/Exception.h"

#include <QHash>
#include <QSet>

namespace qv {

namespace {

// Source rows by a key, read without moving the source's cursor (the window shows it).
QHash<QString, int> RowsByKey(DataSet &source, const char *key)
{
    QHash<QString, int> rows;
    const Field &f = source.FieldByName(QLatin1String(key));
    // RowValue counts rows from 1, so the loop includes RecordCount itself.
    for (int r = 1; r <= source.RecordCount(); ++r) {
        const QString k = source.RowValue(r, f).toString();
        // The first row wins on a duplicate key: keys A, B, A give A row 1 and B row 2.
        if (!rows.contains(k))
            rows.insert(k, r);
    }
    return rows;
}

// Closes the dataset before giving it a new connection and command. The table name goes into the
// SQL text as it stands; the callers here pass fixed names.
void Open(DataSet &ds, Connection &c, const char *table)
{
    ds.Close();
    ds.SetConnection(&c);
    ds.SetCommandText(QStringLiteral("select * from %1").arg(QLatin1String(table)));
    ds.Open();
}

} // namespace

QByteArray RewriteNewProjectProperties(const QByteArray &stored, const TTrNewProjectNames &names, const TTrProjectFacts &facts)
{
    TPropertyStore p;
    p.LoadFromUtf16(stored);
    if (p.Items().join(QString()).contains(QChar(0x266A)))
        p.RepairLineBreakGlyphs();
    // Items are addressed by number; those not set here keep their stored value, repaired where
    // needed.
    p.Set(7, names.Name);
    p.Set(8, names.Title);
    p.Set(65, names.Language);
    p.Set(66, facts.FontCharset);
    p.Set(67, facts.FontName);
    p.Set(68, QString::number(facts.FontSize));
    p.Set(11, facts.RightToLeft ? QStringLiteral("Y") : QStringLiteral("N"));
    p.Set(26, facts.Copyright);
    // Items 63, 50 and 5 go back to fixed values, whatever the copied project had in them.
    p.Set(63, QString());
    p.Set(50, QStringLiteral("N"));
    p.Set(5, QStringLiteral("0"));
    return p.ToUtf16(true);
}

TTrNewProjectConversion::TTrNewProjectConversion(Connection &target, const TTrNewProjectSources &sources)
    : m_target(target), m_src(sources)
{
}

// Called before a table is touched. An exception from FailHook takes the same way through Run's
// rollback as a real database error.
void TTrNewProjectConversion::Step(const QString &table)
{
    if (Log)
        Log(QStringLiteral("Updating ") + table + QStringLiteral("..."));
    if (FailHook)
        FailHook(table);
}

void TTrNewProjectConversion::Run(const TTrNewProjectNames &names)
{
    // Stands outside the try block, so a transaction that failed to begin is not rolled back.
    m_target.BeginTrans();
    try {
        ProjectTable(names);
        // Each pair is target field, then source field. The array reaches the callee as a bare
        // pointer, so the count passed with it must be changed whenever a pair is added or
        // removed.
        static const char *const windows[][2] = {
            {"Title", "TranslatedTitle"}, {"HJump1Caption", "TranslatedHJump1Caption"}, {"HJump2Caption", "TranslatedHJump2Caption"}};
        ById("Windows", *m_src.TrW, windows, 3);
        static const char *const variables[][2] = {{"ReplaceWith", "ReplaceWithTranslated"}};
        ById("Variables", *m_src.TrVar, variables, 1);
        if (ShowStatus)
            ShowStatus(QStringLiteral("Preparing Website..."));
        static const char *const website[][2] = {
            {"TitleText", "TitleTextTranslated"},         {"TitleFont", "TitleFontTranslated"},
            {"TitleSize", "TitleSizeTranslated"},         {"HeadingFont", "HeadingFontTranslated"},
            {"HeadingSize", "HeadingSizeTranslated"},     {"CopyrightText", "CopyrightTextTranslated"},
            {"CopyrightFont", "CopyrightFontTranslated"}, {"CopyrightSize", "CopyrightSizeTranslated"},
            {"IFont", "IFontTranslated"},                 {"ISize", "ISizeTranslated"},
            {"SFont", "SFontTranslated"},                 {"SSize", "SSizeTranslated"},
            {"RV", "RVTranslated"}};
        FirstRow("Website", *m_src.TrWeb, website, 13);
        // Where both names are equal, as with TOCTitleFont, the source holds the translation's
        // value under the same field name as the target.
        static const char *const documentation[][2] = {
            {"TOCTitle", "TOCTitleTranslated"}, {"TOCTitleFont", "TOCTitleFont"}, {"TOCTitleSize", "TOCTitleSize"},
            {"TOCHFont", "TOCHFont"},           {"TOCHSize", "TOCHSize"},         {"TOCTFont", "TOCTFont"},
            {"TOCTSize", "TOCTSize"},           {"KTitle", "KTitleTranslated"},   {"KFont", "KFont"},
            {"KSize", "KSize"},                 {"KAHFont", "KAHFont"},           {"KAHSize", "KAHSize"},
            {"KWFont", "KWFont"},               {"KWSize", "KWSize"},             {"PDFTitle", "PDFTitleTranslated"},
            {"PDFSubject", "PDFSubjectTranslated"}, {"PDFKeywords", "PDFKeywordsTranslated"},
            {"FrontCover", "FrontCoverTranslated"}, {"BackCover", "BackCoverTranslated"},
            {"Foreword", "ForewordTranslated"}, {"Header", "HeaderTranslated"}, {"Footer", "FooterTranslated"},
            {"Appendix", "AppendixTranslated"}};
        FirstRow("Documentation", *m_src.TrDoc, documentation, 23);
        Keys();
        KeysTopics();
        static const char *const strings[][2] = {{"String", "TranslatedString"}};
        // This table is matched by StringID instead of ID; the last argument names the field shown
        // on the status line.
        ById("Strings", *m_src.TrSt, strings, 1, "StringID", "String");
        static const char *const topics[][2] = {{"Title", "TranslatedTitle"},
                                                {"SearchKeys", "TranslatedSearchKeys"},
                                                {"RV", "RVTranslation"},
                                                {"RVNonscroll", "RVNonscrollTranslation"}};
        ById("Topics", *m_src.TrT, topics, 4, "ID", "Title");
        static const char *const popups[][2] = {{"Title", "TranslatedTitle"}, {"RV", "RVTranslation"}};
        ById("Popups", *m_src.TrP, popups, 2, "ID", "Title");
        Step(QStringLiteral("TranslatedProject"));
        m_target.Execute(QStringLiteral("DELETE FROM TranslatedProject"));
        m_target.CommitTrans();
    } catch (...) {
        try {
            m_target.RollbackTrans();
        } catch (const std::exception &cleanup) {
            // The copy's own error goes on to the caller.
            LogErrorLine(QStringLiteral("TTrNewProjectConversion.Run rollback"), What(cleanup));
        }
        // The inner handler has ended by now, so the bare throw passes on the error that stopped
        // the conversion, not one from the rollback.
        throw;
    }
}

void TTrNewProjectConversion::ProjectTable(const TTrNewProjectNames &names)
{
    Step(QStringLiteral("Project"));
    DataSet &tr = *m_src.Tr;
    TTrProjectFacts facts;
    facts.FontCharset = tr.FieldByName(u"FontCharset").AsString();
    facts.FontName = tr.FieldByName(u"FontName").AsString();
    facts.FontSize = tr.FieldByName(u"FontSize").AsInteger();
    facts.RightToLeft = tr.FieldByName(u"RightToLeft").AsBoolean();
    facts.Copyright = tr.FieldByName(u"TranslatedCopyright").AsString();
    DataSet ds;
    Open(ds, m_target, "Project");
    // Without a row there is nothing to edit; the exception makes Run undo everything.
    if (ds.IsEmpty())
        throw Exception(QStringLiteral("The project table of the copy has no row."));
    ds.First();
    ds.Edit();
    ds.FieldByName(u"Project").SetAsString(names.Name);
    ds.FieldByName(u"Properties").SetAsBytes(RewriteNewProjectProperties(ds.FieldByName(u"Properties").AsBytes(), names, facts));
    ds.FieldByName(u"HpjCitation").SetValue(tr.FieldByName(u"HpjCitationTranslated").Value());
    ds.Post();
    ds.Close();
}

// Walks the target table and copies the paired fields from the source row with the same key. If
// the source's third row has ID 7, the target row with ID 7 takes its values from row 3. Target
// rows without a match stay as they are, and source rows without a target are not added.
void TTrNewProjectConversion::ById(const char *table, DataSet &source, const char *const (*pairs)[2], int count,
                                   const char *key, const char *statusField)
{
    Step(QLatin1String(table));
    const QHash<QString, int> rows = RowsByKey(source, key);
    // The source fields are looked up once here instead of by name for each target row.
    std::vector<const Field *> from;
    for (int i = 0; i < count; ++i)
        from.push_back(&source.FieldByName(QLatin1String(pairs[i][1])));
    DataSet ds;
    Open(ds, m_target, table);
    const QString keyName = QLatin1String(key);
    for (ds.First(); !ds.Eof(); ds.Next()) {
        // Comes before the match, so rows that are left alone also move the status line on.
        if (statusField && ShowStatus)
            ShowStatus(ds.FieldByName(QLatin1String(statusField)).AsString());
        const auto hit = rows.constFind(ds.FieldByName(keyName).AsString());
        if (hit == rows.cend())
            continue;
        ds.Edit();
        for (int i = 0; i < count; ++i)
            ds.FieldByName(QLatin1String(pairs[i][0])).SetValue(source.RowValue(hit.value(), *from[size_t(i)]));
        ds.Post();
    }
    ds.Close();
}

// Copies the source's current row, without any key, into the first row of the target table; the
// source must therefore already stand on the wanted row. A closed or empty source leaves the table
// unchanged.
void TTrNewProjectConversion::FirstRow(const char *table, DataSet &source, const char *const (*pairs)[2], int count)
{
    Step(QLatin1String(table));
    if (!source.Active() || source.IsEmpty())
        return;
    DataSet ds;
    Open(ds, m_target, table);
    // A copy that has no such row yet gets one, so the translated values have a place to go.
    if (ds.IsEmpty())
        ds.Append();
    else {
        ds.First();
        ds.Edit();
    }
    for (int i = 0; i < count; ++i)
        ds.FieldByName(QLatin1String(pairs[i][0])).SetValue(source.FieldByName(QLatin1String(pairs[i][1])).Value());
    ds.Post();
    ds.Close();
}

// The first pass counts the keywords, the second replaces them and keeps the counts in step. Take
// Open, translated as Close, followed by Close, translated as Shut: Open stays, because Close is
// still taken, and then Close becomes Shut. In the other row order both would change.
void TTrNewProjectConversion::Keys()
{
    Step(QStringLiteral("Keys"));
    DataSet &src = *m_src.TrK;
    const QHash<QString, int> rows = RowsByKey(src, "ID");
    const Field &translatedField = src.FieldByName(u"KeywordTranslated");
    DataSet ds;
    Open(ds, m_target, "Keys");
    // The index holds each keyword once (letter case aside): a translation that another
    // keyword already took leaves the row with its original.
    QHash<QString, int> taken;
    for (ds.First(); !ds.Eof(); ds.Next())
        taken[ds.FieldByName(u"Keyword").AsString().toCaseFolded()] += 1;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        const QString keyword = ds.FieldByName(u"Keyword").AsString();
        if (ShowStatus)
            ShowStatus(keyword);
        const auto hit = rows.constFind(ds.FieldByName(u"ID").AsString());
        if (hit == rows.cend())
            continue;
        const QString translated = src.RowValue(hit.value(), translatedField).toString();
        // This comparison is exact, so a translation that differs only in letter case is still
        // written.
        if (translated == keyword)
            continue;
        const QString folded = translated.toCaseFolded();
        // When only the letter case differs, as from "Index" to "index", the entry counted is the
        // row's own and does not block the change.
        if (folded != keyword.toCaseFolded() && taken.value(folded) > 0) {
            if (Log)
                Log(QStringLiteral("Keyword kept, its translation is taken: ") + keyword);
            continue;
        }
        ds.Edit();
        ds.FieldByName(u"Keyword").SetAsString(translated);
        // A row the database refuses is restored and skipped. The counts are changed only after a
        // successful Post, so they still describe the table.
        try {
            ds.Post();
        } catch (const std::exception &) {
            ds.Cancel();
            continue;
        }
        // Frees the old keyword for later rows before the new one is booked; a change of case
        // alone takes the count from 1 to 0 and back to 1.
        if (--taken[keyword.toCaseFolded()] <= 0)
            taken.remove(keyword.toCaseFolded());
        taken[folded] += 1;
    }
    ds.Close();
}

// Gives each link row two separate updates: the keyword, found by its original text, and the topic
// title, found by the context string. A row may get both, one or neither.
void TTrNewProjectConversion::KeysTopics()
{
    Step(QStringLiteral("KeysTopics"));
    DataSet &k = *m_src.TrK;
    DataSet &t = *m_src.TrT;
    const QHash<QString, int> byOriginal = RowsByKey(k, "KeywordOriginal");
    const QHash<QString, int> byContext = RowsByKey(t, "ContextString");
    const Field &keyTranslated = k.FieldByName(u"KeywordTranslated");
    const Field &title = t.FieldByName(u"TranslatedTitle");
    DataSet ds;
    Open(ds, m_target, "KeysTopics");
    for (ds.First(); !ds.Eof(); ds.Next()) {
        const QString keyword = ds.FieldByName(u"Keyword").AsString();
        if (ShowStatus)
            ShowStatus(keyword);
        if (const auto hit = byOriginal.constFind(keyword); hit != byOriginal.cend()) {
            ds.Edit();
            ds.FieldByName(u"Keyword").SetAsString(k.RowValue(hit.value(), keyTranslated).toString());
            // If the database refuses the new keyword, the old one stays and the title below is
            // still updated.
            try {
                ds.Post();
            } catch (const std::exception &) {
                ds.Cancel();
            }
        }
        if (const auto hit = byContext.constFind(ds.FieldByName(u"ContextString").AsString()); hit != byContext.cend()) {
            ds.Edit();
            ds.FieldByName(u"Title").SetAsString(t.RowValue(hit.value(), title).toString());
            // Not guarded like the keyword above: an error here ends the run and rolls the target
            // back.
            ds.Post();
        }
    }
    ds.Close();
}

} // namespace qv
