// The last stage of converting a version-2 translation language.
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "data/migrate/qv_MigrateIndex.h"
#include "data/migrate/qv_MigrateLinks.h"
#include "data/migrate/qv_MigrateV2.h"
#include "data/migrate/qv_MigrateV2Common.h"
#include "data/qv_DataHost.h"
#include "data/qv_dm.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RVStream.h"
#include "platform/system/Exception.h"

#include <QFile>

namespace qv {

namespace {

// Reopens one shared row set on another translation table, limited to a single language. The table
// name is joined into the statement because SQL cannot bind a table name as a parameter, so
// callers pass it as a fixed literal. The language is bound, so quotes in it need no escaping.
// Closing first lets the same DataSet serve table after table.
void OpenLanguage(DataSet &d, Connection &c, const QString &table, const QString &language)
{
    d.Close();
    d.SetConnection(&c);
    d.SetCommandText(QStringLiteral("select * from ") + table + QStringLiteral(" where TrLanguage=:X"));
    d.ParamByName(QStringLiteral("X")).SetValue(language);
    d.Open();
}

// The counterpart for the project's own tables: the statement has no parameters, and the language
// filter does not apply.
void OpenProject(DataSet &d, Connection &c, const QString &sql)
{
    d.Close();
    d.SetConnection(&c);
    d.SetCommandText(sql);
    d.Open();
}

// Does nothing when either side lacks the column, so one list of names can serve tables that
// differ in their columns. The value passes over as the field holds it, without a detour through
// text.
void Copy(DataSet &to, const char *toName, DataSet &from, const char *fromName)
{
    Field *t = to.FindField(QLatin1String(toName));
    Field *f = from.FindField(QLatin1String(fromName));
    if (t && f)
        t->SetValue(f->Value());
}

// A row that cannot be posted is dropped and the copy goes on.
template <typename Fill>
void PostOrCancel(DataSet &d, Fill fill)
{
    // The catch covers all three steps, so an exception thrown while the columns are being filled
    // drops the row just as a refused Post does.
    try {
        d.Append();
        fill();
        d.Post();
    } catch (const std::exception &) {
        // Append itself may have failed, in which case no row is pending and there is nothing to
        // cancel.
        if (d.State() != DataSetState::Browse)
            d.Cancel();
    }
}

// A page region converted unless an earlier run did it already (its RTF is gone and the
// document is there), so running again never replaces converted text by an empty one.
bool NeedsConversion(DataSet &row, const char *rtfColumn, const char *rvColumn)
{
    // RTF with visible content always asks for conversion, even if a document exists. Blank RTF
    // asks for it only while the document column is null: blank and null gives true, so the row
    // receives an empty document, while blank and filled gives false and the text stays.
    return !RtfOf(row.FieldByName(QLatin1String(rtfColumn))).trimmed().isEmpty() || row.FieldByName(QLatin1String(rvColumn)).IsNull();
}

} // namespace

// Converts the rows of one language and returns true only after the commits. The order is
// keywords, topics, popups, variables, windows, then the status counts, which read the tables
// filled before them. A standard exception on the way is logged and shown, the transactions are
// rolled back and the result is false.
bool MigrateTranslationLanguageDataFromV2(Tdm &dm, const QString &language)
{
    TDataHost &host = dm.Host();
    const QString method = QStringLiteral("MigrateTranslationLanguageDataFromV2: ") + language;
    SiMain().EnterMethod(method);
    TMigrationState state;
    state.Status(QStringLiteral("Migrating v2 Language ") + language);
    BusyCursor busy;
    // Translations can live in a database of their own. Comparing the addresses tells whether trc
    // is really a second connection, so a shared one is neither begun nor committed twice.
    Connection &trc = BO_SPLIT_TR ? dm.dbTr : dm.db;
    const bool twoConnections = &trc != &dm.db;
    bool ok = false;
    DataSet &x = dm.dsX, &x2 = dm.dsX2, &q = dm.qGeneric;
    try {
        dm.db.BeginTrans();
        if (twoConnections)
            trc.BeginTrans();
        DataSet &img = dm.dsMigImages;
        // Opening the image rows is optional: on failure the set stays closed, which
        // MigratePageRegion accepts.
        try {
            img.Close();
            img.SetConnection(&dm.db);
            img.SetCommandText(QStringLiteral("select * from MigrateImages"));
            img.Open();
        } catch (const std::exception &) {
        }
        state.MigrationWorkFile = MigrationWorkFileFor(host);
        SiMain().LogMessage(QStringLiteral("TRANSLATIONS"));
        ProcessMessages();
        state.Status(QStringLiteral("Migrating ") + language);

        SiMain().LogMessage(QStringLiteral("Copying Index now..."));
        // From here on x holds the translated rows that are written and q the project rows that
        // are read.
        OpenLanguage(x, trc, QStringLiteral("TranslatedKeys"), language);
        OpenProject(q, dm.db, QStringLiteral("select * from Keys"));
        for (q.First(); !q.Eof(); q.Next()) {
            ForceMemoryFreedom();
            state.Status(QStringLiteral("Migrating ") + language + QStringLiteral(" : Keyword ") + q.FieldByName(u"Keyword").AsString());
            ProcessMessages();
            // A keyword that already has a row in this language is left alone, so an existing
            // translation survives another run. The loop still moves on, because q.Next() belongs
            // to the for statement.
            if (x.Locate(QStringLiteral("ID"), q.FieldByName(u"ID").AsInteger()))
                continue;
            PostOrCancel(x, [&] {
                x.FieldByName(u"TrLanguage").SetAsString(language);
                x.FieldByName(u"TrRevision").SetAsString(QStringLiteral("1.0"));
                for (const char *c : {"ID", "ParentID", "Sequence", "AlternatePage", "SortID", "Level", "SeeAlso", "Window", "Frame",
                                      "Comment"})
                    Copy(x, c, q, c);
                // Both columns start with the project's keyword, so an entry nobody has translated
                // yet still has a text.
                Copy(x, "KeywordOriginal", q, "Keyword");
                Copy(x, "KeywordTranslated", q, "Keyword");
            });
        }

        // Rebuilt whole, as every cascade rebuilds it.
        trc.Execute(QStringLiteral("DELETE FROM TranslatedKeysTopics WHERE TrLanguage=:X"), {{QStringLiteral("X"), language}});
        // Opened after the delete, so x starts without rows for this language and the loop can
        // append without looking for duplicates.
        OpenLanguage(x, trc, QStringLiteral("TranslatedKeysTopics"), language);
        OpenProject(q, dm.db, QStringLiteral("select * from KeysTopics"));
        for (q.First(); !q.Eof(); q.Next()) {
            ProcessMessages();
            PostOrCancel(x, [&] {
                x.FieldByName(u"TrLanguage").SetAsString(language);
                Copy(x, "KeywordOriginal", q, "Keyword");
                Copy(x, "KeywordTranslated", q, "Keyword");
                Copy(x, "ContextString", q, "ContextString");
                Copy(x, "Title", q, "Title");
            });
        }

        DataSet &topics = dm.dsTGeneric;
        // An already open set is used as it stands, since the loop finds its rows by ID and does
        // not depend on their order.
        if (!topics.Active())
            OpenProject(topics, dm.db, QStringLiteral("select * from Topics order by ParentID, Sequence"));
        OpenLanguage(x2, trc, QStringLiteral("TranslatedTopics"), language);
        const int count = x2.RecordCount();
        for (x2.First(); !x2.Eof(); x2.Next()) {
            const QString title = x2.FieldByName(u"TranslatedTitle").AsString();
            state.Status(QStringLiteral("Migrating ") + language + QStringLiteral(" : Topic ") + title);
            ProcessMessages();
            SiMain().LogMessage(QStringLiteral("TR TOPIC: ") + title + QStringLiteral(" [") + x2.FieldByName(u"PageType").AsString()
                                + QLatin1Char(']'));
            SiMain().LogMessage(QString::number(x2.RecNo()) + QStringLiteral(" of ") + QString::number(count));
            const int id = x2.FieldByName(u"ID").AsInteger();
            // Locate does more than answer yes or no: it makes the original page the current row,
            // which MigratePageRegion expects and which the copies into RVOriginal and
            // RVNonscrollOriginal read from.
            const bool hasOriginal = topics.Locate(QStringLiteral("ID"), id);
            // Set for each row before converting, because the state is handed down to the page
            // conversion. A translation without an original gets an empty string, not the value
            // left by the row before it.
            state.LinkFrom = hasOriginal ? topics.FieldByName(u"ContextString").AsString() : QString();
            if (NeedsConversion(x2, "RTF", "RVTranslation")) {
                // The conversion finishes before Edit is called, so an error inside it leaves no
                // half-edited row behind.
                const QByteArray rv = ConvertedRegion(dm, state, RtfOf(x2.FieldByName(u"RTF")), TPageRegion::TranslatedTopic, true);
                x2.Edit();
                x2.FieldByName(u"RVTranslation").SetAsBytes(rv);
                x2.Post();
            }
            // Tested separately from the scrolling region, so a topic with only one region
            // converted gets just the other one done. Both use the same TranslatedTopic variant.
            if (NeedsConversion(x2, "RtfNonscroll", "RVNonscrollTranslation")) {
                const QByteArray rv =
                    ConvertedRegion(dm, state, RtfOf(x2.FieldByName(u"RtfNonscroll")), TPageRegion::TranslatedTopic, true);
                x2.Edit();
                x2.FieldByName(u"RVNonscrollTranslation").SetAsBytes(rv);
                x2.Post();
            }
            // With the RTF cleared and the documents stored, NeedsConversion answers false for
            // this row the next time.
            x2.Edit();
            x2.FieldByName(u"RtfNonscroll").Clear();
            x2.FieldByName(u"RTF").Clear();
            // The copies of the original are renewed even when no region needed converting, so
            // they follow the project's current page. Without an original they keep what they had.
            if (hasOriginal) {
                Copy(x2, "RVOriginal", topics, "RV");
                Copy(x2, "RVNonscrollOriginal", topics, "RVNonscroll");
            }
            x2.Post();
            MigrateTRIndex(dm, state, x2.FieldByName(u"OriginalSearchKeys").AsString(), x2.FieldByName(u"TranslatedSearchKeys").AsString(),
                           language);
        }

        DataSet &popups = dm.dsPGeneric;
        if (!popups.Active())
            OpenProject(popups, dm.db, QStringLiteral("select * from Popups order by Title"));
        OpenLanguage(x2, trc, QStringLiteral("TranslatedPopups"), language);
        for (x2.First(); !x2.Eof(); x2.Next()) {
            ForceMemoryFreedom();
            state.Status(QStringLiteral("Migrating ") + language + QStringLiteral(" : Popup ") + x2.FieldByName(u"TranslatedTitle").AsString());
            ProcessMessages();
            // As with topics, this also makes the original popup the current row for the
            // conversion and for the copy into RVOriginal.
            const bool hasOriginal = popups.Locate(QStringLiteral("ID"), x2.FieldByName(u"ID").AsInteger());
            state.LinkFrom = hasOriginal ? popups.FieldByName(u"ContextString").AsString() : QString();
            QByteArray rv;
            const bool convert = NeedsConversion(x2, "RTF", "RVTranslation");
            // A popup has a single region, so the conversion runs first and one Edit and Post then
            // stores the document, the cleared RTF and the original together.
            if (convert)
                rv = ConvertedRegion(dm, state, RtfOf(x2.FieldByName(u"RTF")), TPageRegion::TranslatedPopup, true);
            x2.Edit();
            if (convert)
                x2.FieldByName(u"RVTranslation").SetAsBytes(rv);
            x2.FieldByName(u"RTF").Clear();
            if (hasOriginal)
                Copy(x2, "RVOriginal", popups, "RV");
            x2.Post();
        }
        // No page is current any more; the last popup must not remain as the link source for the
        // steps below.
        state.LinkFrom.reset();

        OpenLanguage(x, trc, QStringLiteral("TranslatedVariables"), language);
        OpenProject(q, dm.db, QStringLiteral("select * from Variables"));
        for (x.First(); !x.Eof(); x.Next()) {
            const QString name = x.FieldByName(u"Variable").AsString();
            state.Status(QStringLiteral("Migrating ") + language + QStringLiteral(" : Variable ") + name);
            ProcessMessages();
            const QVariant current = x.FieldByName(u"ReplaceWithTranslated").Value();
            x.Edit();
            // A value that is already a rich text document stays untouched; wrapping it again
            // would turn its stored form into visible text. Anything else, whether string or
            // bytes, is taken as plain text and made into a document, and a null becomes the
            // document of an empty text.
            if (!(current.typeId() == QMetaType::QByteArray && RVStream::IsRVF(current.toByteArray())))
                x.FieldByName(u"ReplaceWithTranslated").SetAsBytes(PlainTextToRVF(PlainTextOf(current)));
            // The original is copied for converted and skipped values alike, but only if the
            // project still has a variable of that name.
            if (q.Locate(QStringLiteral("Variable"), name))
                Copy(x, "ReplaceWithOriginal", q, "ReplaceWith");
            x.Post();
        }

        OpenLanguage(x, trc, QStringLiteral("TranslatedWindows"), language);
        OpenProject(q, dm.db, QStringLiteral("select * from Windows"));
        for (q.First(); !q.Eof(); q.Next()) {
            ProcessMessages();
            // Windows follow the keyword rule: only those without a row in this language are
            // added.
            if (x.Locate(QStringLiteral("ID"), q.FieldByName(u"ID").AsInteger()))
                continue;
            PostOrCancel(x, [&] {
                x.FieldByName(u"TrLanguage").SetAsString(language);
                x.FieldByName(u"TrRevision").SetAsString(QStringLiteral("1.0"));
                Copy(x, "ID", q, "ID");
                Copy(x, "Name", q, "Name");
                // Each project column fills two translated ones: "Title" is written to
                // OriginalTitle and TranslatedTitle, so both start out equal.
                for (const char *c : {"Title", "HJump1Caption", "HJump2Caption"}) {
                    const QString v = q.FieldByName(QLatin1String(c)).AsString();
                    x.FieldByName(QLatin1String(QByteArray("Original") + c)).SetAsString(v);
                    x.FieldByName(QLatin1String(QByteArray("Translated") + c)).SetAsString(v);
                }
            });
        }

        DataSet &st = dm.dsTrStatus;
        OpenLanguage(st, trc, QStringLiteral("TranslatedStatus"), language);
        // The language has one status row, created on the first run and edited later. It stays in
        // edit state through the counting below, which uses x and so does not disturb it, until
        // the Post after the loop.
        if (st.IsEmpty()) {
            st.Append();
            st.FieldByName(u"TrLanguage").SetAsString(language);
        } else {
            st.Edit();
        }
        // One counted table with the three status columns that receive its totals for StatusIndex
        // 0, 1 and 2, in that order.
        struct Area {
            const char *table, *r, *a, *g;
        };
        const Area areas[] = {{"TranslatedTopics", "TopicsR", "TopicsA", "TopicsG"}, {"TranslatedWindows", "WR", "WA", "WG"},
                              {"TranslatedPopups", "PopupsR", "PopupsA", "PopupsG"}, {"TranslatedKeys", "IndexR", "IndexA", "IndexG"},
                              {"TranslatedVariables", "VR", "VA", "VG"}, {"TranslatedStrings", "StringsR", "StringsA", "StringsG"}};
        for (const Area &area : areas) {
            int n[3] = {0, 0, 0};
            OpenLanguage(x, trc, QLatin1String(area.table), language);
            for (x.First(); !x.Eof(); x.Next()) {
                Field &f = x.FieldByName(u"StatusIndex");
                const int s = f.AsInteger();
                // Null is tested apart from the number so that a row without a status is not taken
                // for status 0. Values outside 0 to 2 would overrun n and are skipped: 0, 0, 2,
                // null and 5 give the totals 2, 0 and 1.
                if (!f.IsNull() && s >= 0 && s <= 2)
                    ++n[s];
            }
            st.FieldByName(QLatin1String(area.r)).SetAsInteger(n[0]);
            st.FieldByName(QLatin1String(area.a)).SetAsInteger(n[1]);
            st.FieldByName(QLatin1String(area.g)).SetAsInteger(n[2]);
        }
        st.Post();

        // The mark goes last: a run that stops before here is simply run again.
        DataSet tp(&dm.db);
        // This row is read from the main database even when the translations have their own.
        OpenLanguage(tp, dm.db, QStringLiteral("TranslatedProject"), language);
        if (!tp.IsEmpty()) {
            tp.Edit();
            tp.FieldByName(u"ImageIndex").SetAsInteger(0);
            tp.Post();
        }
        // The translations are committed before the main database, which holds the mark. If the
        // second commit fails, the language is still unmarked and can be run again over its
        // converted rows; the other order could leave a mark without the data.
        if (twoConnections)
            trc.CommitTrans();
        dm.db.CommitTrans();
        ok = true;
    } catch (const std::exception &e) {
        const QString msg = QString::fromUtf8(e.what());
        SiMain().LogError(QStringLiteral("MigrateTranslationLanguageDataFromV2 exception: ") + msg);
        // Closed before the rollback, which drops pending edits and rows that are about to be
        // undone.
        for (DataSet *d : {&x, &x2, &q, &dm.dsTrStatus})
            d->Close();
        if (twoConnections)
            RollBackQuietly(trc);
        RollBackQuietly(dm.db);
        // These sets may have been open before the run, so they are reloaded rather than closed.
        // The try sits inside the loop, so one set that fails does not keep the others from being
        // tidied.
        for (DataSet *d : {&dm.dsTGeneric, &dm.dsPGeneric, &dm.dsLinks})
            try {
                if (d->Active()) {
                    d->Cancel();
                    d->Requery();
                }
            } catch (const std::exception &cleanup) {
                // The migration's own error is logged and shown; this is only the tidying after it.
                LogErrorLine(QStringLiteral("MigrateTranslationLanguageDataFromV2 cleanup"), What(cleanup));
            }
        MessageBox(QStringLiteral("The MigrateTranslationLanguageDataFromV2 Failed with the following error: ") + msg, QString());
    }
    // Reached after success and failure alike. QFile::remove just returns false when there is no
    // such file.
    QFile::remove(state.MigrationWorkFile);
    if (!host.WS_TEMPFILE.isEmpty())
        QFile::remove(host.WS_TEMPFILE);
    state.Status(QString());
    ForceMemoryFreedom();
    x.Close();
    // The shared set may still point at the translation database, so it goes back to the main
    // connection for its next user.
    x.SetConnection(&dm.db);
    dm.dsMigImages.Close();
    try {
        if (dm.dsTr.Active())
            dm.dsTr.Refresh();
    } catch (const std::exception &e) {
        // Only the shown rows; the migration's result is already stored.
        LogErrorLine(QStringLiteral("MigrateTranslationLanguageDataFromV2 refresh"), What(e));
    }
    SiMain().LeaveMethod(method);
    // During a WinHelp import the success message is left out; the result is returned either way.
    if (ok && !ImportingWinHelp)
        WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_MSG_MIGRATION_OK"), QStringLiteral("IDS_TRANSLATION"), MB_OK);
    return ok;
}

} // namespace qv
