/*
 * Turns the keyword text of an old page into index rows and carries translated keyword text over
 * to TranslatedKeys. MigrateIndex splits the text, finds or adds a Keys row for each entry, then
 * links it to the topic through KeysTopics. The topic is the current row of dsTGeneric, so the
 * caller has to position that dataset first. MigrateTRIndex pairs original and translated entries
 * by position and updates rows that already exist. In both, a std::exception ends the page's run
 * with a log entry and does not reach the caller.
 */
#include "data/migrate/qv_MigrateIndex.h"

#include "common/qv_Log.h"
#include "data/migrate/qv_MigrateLinks.h"
#include "data/qv_dm.h"
#include "platform/forms/Dialogs.h"
#include "platform/system/Exception.h"

namespace qv {

namespace {

QString StripLeadingBlanks(const QString &s)
{
    qsizetype i = 0;
    while (i < s.size() && s.at(i) == QLatin1Char(' '))
        ++i;
    return s.mid(i);
}

// The label affects the log alone: lastKey is used when the text contains a semicolon but does not
// end in one. "a; b" logs "Key=a" and "LastKey=b", while "a" and "a;" both log "Key=a".
QStringList SplitLogged(const QString &text, const char *key, const char *lastKey)
{
    QStringList entries = SplitOldKeywords(text);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const bool last = i + 1 == entries.size() && !text.endsWith(QLatin1Char(';')) && text.contains(QLatin1Char(';'));
        SiMain().LogMessage(QLatin1String(last ? lastKey : key) + entries.at(i));
    }
    return entries;
}

void AddKeysTopic(Tdm &dm, const QString &keyword, const QString &contextString, const QString &title)
{
    DataSet &kt = dm.dsKT;
    try {
        kt.Append();
        kt.FieldByName(u"Keyword").SetAsString(keyword);
        kt.FieldByName(u"ContextString").SetAsString(contextString);
        kt.FieldByName(u"Title").SetAsString(title);
        kt.Post();
    } catch (const std::exception &) {
        // An Append left pending would get in the way of the next one, so it is cancelled; the
        // remaining keywords of the page then carry on.
        if (kt.State() != DataSetState::Browse)
            kt.Cancel();
    }
}

// The ID of the Keys row with this keyword and parent, adding the row when there is none.
int KeyRow(Tdm &dm, const QString &keyword, int parentId, const char *addedLog)
{
    DataSet &k = dm.dsK;
    // Looking up keyword and parent together lets the same word exist once under each master;
    // parent 0 stands for the first level.
    if (k.Locate(QStringLiteral("Keyword;ParentID"), QVariantList{keyword, parentId}))
        return k.FieldByName(u"ID").AsInteger();
    k.Append();
    k.FieldByName(u"Keyword").SetAsString(keyword);
    if (parentId != 0)
        k.FieldByName(u"ParentID").SetAsInteger(parentId);
    k.Post();
    SiMain().LogMessage(QLatin1String(addedLog) + keyword);
    // Read after Post, since the ID is not set here and has to come from the dataset.
    return k.FieldByName(u"ID").AsInteger();
}

} // namespace

// Text after the last semicolon counts as an entry only when there is some: "a;" gives one entry,
// "a;;b" gives three with an empty one in the middle.
QStringList SplitOldKeywords(const QString &text)
{
    QStringList out;
    QString rest = text;
    qsizetype semi;
    while ((semi = rest.indexOf(QLatin1Char(';'))) >= 0) {
        out << StripLeadingBlanks(rest.left(semi));
        rest = rest.mid(semi + 1);
    }
    if (!rest.isEmpty())
        out << StripLeadingBlanks(rest);
    return out;
}

void MigrateIndex(Tdm &dm, TMigrationState &state, const QString &keywordText)
{
    try {
        state.Status(QStringLiteral("Migrating Index: ") + keywordText);
        ProcessMessages();
        const QStringList entries = SplitLogged(keywordText, "Key=", "LastKey=");
        if (entries.isEmpty())
            return;
        DataSet &t = dm.dsTGeneric;
        // Read once before the loop; an inactive or empty dataset gives empty strings instead of a
        // failing field access.
        const QString cs = t.Active() && !t.IsEmpty() ? t.FieldByName(u"ContextString").AsString() : QString();
        const QString title = t.Active() && !t.IsEmpty() ? t.FieldByName(u"Title").AsString() : QString();
        if (!dm.dsK.Active())
            dm.dsK.Open();
        if (!dm.dsKT.Active())
            dm.dsKT.Open();
        for (const QString &entry : entries) {
            if (entry.isEmpty())
                continue;
            // Only the first colon separates the levels: "b:sub:x" gives master "b" and sub
            // "sub:x".
            const qsizetype colon = entry.indexOf(QLatin1Char(':'));
            if (colon < 0) {
                KeyRow(dm, entry, 0, "Added new Keyword: ");
                AddKeysTopic(dm, entry, cs, title);
                continue;
            }
            SiMain().LogMessage(QStringLiteral("Sub-key=") + entry);
            const QString master = entry.left(colon), sub = entry.mid(colon + 1);
            SiMain().LogMessage(QStringLiteral("Master=") + master + QStringLiteral(", sub=") + sub);
            // The master row has to exist first because its ID becomes the ParentID of the
            // sub-keyword. "b:sub" therefore assigns the topic to both "sub" and "b", and "b:" to
            // "b" alone.
            const int masterId = KeyRow(dm, master, 0, "Added new Master Keyword: ");
            if (!sub.isEmpty()) {
                KeyRow(dm, sub, masterId, "Added new Sub-Keyword: ");
                AddKeysTopic(dm, sub, cs, title);
            }
            AddKeysTopic(dm, master, cs, title);
        }
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("MigrateIndex exception: ") + QString::fromUtf8(e.what()));
    }
}

void MigrateTRIndex(Tdm &dm, TMigrationState &state, const QString &original, const QString &translated,
                    const QString &language)
{
    DataSet &q = dm.qGeneric2;
    try {
        state.Status(QStringLiteral("Migrating Translation ") + language + QStringLiteral(" Index: ") + translated);
        ProcessMessages();
        const QStringList orig = SplitLogged(original, "Key=", "LastKey=");
        const QStringList tr = SplitLogged(translated, "TRKey=", "LastTRKey=");
        // Entry i of one list belongs to entry i of the other, which is why the splitter keeps
        // empty entries: in "a;;c" and "x;;z", "c" must still meet "z".
        for (qsizetype i = 0; i < orig.size(); ++i) {
            QString o = orig.at(i);
            if (o.isEmpty())
                continue;
            // Throwing ends the loop, but rows updated for earlier entries stay updated. Empty
            // originals were skipped above, so they need no counterpart.
            if (i >= tr.size())
                throw Exception(QStringLiteral("The translated keywords \"%1\" have no entry %2").arg(translated).arg(i + 1));
            QString r = tr.at(i);
            // Just the first level is compared and stored: "b:sub" with "c:sub2" maps "b" to "c".
            // A translation without a colon yields an empty string here.
            if (o.contains(QLatin1Char(':'))) {
                o = o.left(o.indexOf(QLatin1Char(':')));
                r = r.contains(QLatin1Char(':')) ? r.left(r.indexOf(QLatin1Char(':'))) : QString();
            }
            if (o == r)
                continue;
            // The shared query is closed before its connection changes, and it goes back to dm.db
            // after each keyword and again in the error path.
            q.Close();
            q.SetConnection(BO_SPLIT_TR ? &dm.dbTr : &dm.db);
            q.SetCommandText(QStringLiteral("select * from TranslatedKeys where (TrLanguage=:X) AND (KeywordOriginal=:Y)"));
            q.ParamByName(QStringLiteral("X")).SetValue(language);
            q.ParamByName(QStringLiteral("Y")).SetValue(o);
            q.Open();
            for (q.First(); !q.Eof(); q.Next()) {
                q.Edit();
                q.FieldByName(u"KeywordTranslated").SetAsString(r);
                q.FieldByName(u"StatusIndex").SetAsInteger(2);
                q.Post();
            }
            q.Close();
            q.SetConnection(&dm.db);
        }
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("MigrateTRIndex exception: ") + QString::fromUtf8(e.what()));
        // Closing can throw as well, and an exception leaving the outer handler would reach the
        // caller.
        try {
            q.Close();
            q.SetConnection(&dm.db);
        } catch (const std::exception &cleanup) {
            // The migration's own error is logged above; this is only the tidying after it.
            LogErrorLine(QStringLiteral("MigrateTRIndex cleanup"), What(cleanup));
        }
    }
}

} // namespace qv
