/*
 * Converts a version-2 project to the current page format and holds the helpers shared with the
 * translation conversion. MigrateDataFromV2 does the work in one transaction on the main database:
 * project settings, topics, popups, index order and variables, with the mark in the project's
 * Language column last. Page RTF passes through ConvertedRegion, which fills a temporary editor by
 * way of MigratePageRegion and returns the compressed document; the caller stores it and clears
 * the RTF. One TMigrationState accompanies the run with the status text and the work file name.
 * InstallMigrations has to run before the data module's two hooks can start a conversion.
 */
#include "data/migrate/qv_MigrateV2.h"

#include "common/KxIni.h"
#include "common/qv_Log.h"
#include "common/qv_RV.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "data/migrate/qv_MigrateIndex.h"
#include "data/migrate/qv_MigrateLinks.h"
#include "data/migrate/qv_MigratePage.h"
#include "data/migrate/qv_MigrateV2Common.h"
#include "data/qv_DataHost.h"
#include "data/qv_PropertyStore.h"
#include "data/qv_dm.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RVStream.h"
#include "platform/system/Exception.h"

#include <QDir>
#include <QFile>

namespace qv {

// While set, MigrateDataFromV2 writes the property store as it finds it instead of building
// defaults, and both migrations skip their closing success message.
bool ImportingWinHelp = false;

namespace {

const QString kSeparator = QStringLiteral("-----------------");

// Old project settings: one value a line; a line the old text lacks is skipped.
void WriteProjectDefaults(TDataHost &host, const QStringList &old)
{
    TPropertyStore &p = host.Props.rvProperties;
    p.Clear();
    // Creates entries 0 to 200 up front so that the numbered settings below have a place. Those
    // not named stay empty.
    for (int i = 0; i < 201; ++i)
        p.Append(QString());
    auto fixed = [&](int n, const char *v) { host.SetProjectProperty(n, QLatin1String(v)); };
    auto line = [&](int n, int oldLine) {
        if (oldLine < old.size())
            host.SetProjectProperty(n, old.at(oldLine));
    };
    fixed(0, "Yes");
    fixed(1, "No");
    fixed(2, "Yes");
    fixed(3, "Yes");
    fixed(4, "N");
    line(7, 7);
    line(8, 8);
    fixed(10, "");
    fixed(11, "N");
    fixed(24, "N");
    line(26, 26);
    line(27, 27);
    fixed(30, "Y");
    fixed(34, "Y");
    line(47, 7);
    fixed(49, "index.html");
    fixed(48, "Print");
    fixed(50, "N");
    fixed(51, "Y");
    fixed(52, "Y");
    fixed(58, "Y");
    // Runs after the assignments above. Empty and "0" both count as unset here and are replaced;
    // another value is kept.
    for (int n : {29, 28}) {
        const QString v = host.GetProjectProperty(n);
        if (v.isEmpty() || v == QLatin1String("0"))
            host.SetProjectProperty(n, QStringLiteral("16777215"));
    }
}

// Numbers every keyword level alphabetically, as the index sort of the main window does.
void SortIndex(Tdm &dm)
{
    // A row set of its own, so the sort does not move the current row of dm.dsK.
    DataSet k(&dm.db);
    k.SetCommandText(QStringLiteral("select * from Keys"));
    k.Open();
    // Sorting by parent first puts the children of one keyword next to each other, so a single
    // running counter is enough to number them.
    k.SetSort(QStringLiteral("ParentID, Keyword"));
    int parent = -1, seq = 0;
    for (k.First(); !k.Eof(); k.Next()) {
        const int p = k.FieldByName(u"ParentID").AsInteger();
        // The counter restarts at 1 whenever the parent changes: ParentIDs 0, 0, 5 are numbered 1,
        // 2, 1. The starting values also hold if the first ParentID happens to be -1, because 0 +
        // 1 is 1 as well.
        seq = p == parent ? seq + 1 : 1;
        parent = p;
        // Only rows whose number changes are written. Sequence is not a sort column, so posting it
        // does not reorder the rows being walked.
        if (k.FieldByName(u"Sequence").AsInteger() != seq) {
            k.Edit();
            k.FieldByName(u"Sequence").SetAsInteger(seq);
            k.Post();
        }
    }
}

} // namespace

// Splits a stored property text into lines. A byte order mark of either kind means UTF-16;
// anything else is read as Latin-1, where each byte becomes one character and no input can fail to
// decode.
QStringList OldLines(const QByteArray &blob)
{
    if (blob.startsWith("\xFF\xFE") || blob.startsWith("\xFE\xFF"))
        return TPropertyStore::SplitItems(TPropertyStore::DecodeUtf16(blob));
    QString text = QString::fromLatin1(blob);
    // A closing line break ends the last line and must not add an empty one after it. Just one is
    // removed, so blank lines before it still count and the line numbers stay right.
    if (text.endsWith(QLatin1String("\r\n")))
        text.chop(2);
    return TPropertyStore::SplitItems(text);
}

// Builds the property text of a topic or popup from its old lines: 101 entries, the first five
// "N", the rest empty unless taken over below.
QByteArray NewPageProperties(const QStringList &old, bool heading)
{
    TPropertyStore p;
    for (int i = 0; i < 101; ++i)
        p.Append(QString());
    for (int i = 0; i <= 4; ++i)
        p.Set(i, QStringLiteral("N"));
    // With six old lines or fewer nothing is taken over and the heading flag has no effect either.
    // With exactly seven, entries 5 and 6 are copied and entry 7 becomes empty, because
    // QStringList::value returns an empty string past the end.
    if (old.size() > 6) {
        for (int i = 5; i <= 7; ++i)
            p.Set(i, old.value(i));
        if (heading)
            p.Set(22, QStringLiteral("Yes"));
    }
    return p.ToUtf16(true);
}

// Converts one region and returns the bytes; storing them is left to the caller. A new form for
// each call keeps text and styles of one page out of the next. The editor belongs to the form, so
// its content must be saved before the function returns.
QByteArray ConvertedRegion(Tdm &dm, TMigrationState &state, const QByteArray &rtf, TPageRegion region, bool compress)
{
    TfrmRV form;
    RichViewEdit &e = *form.RvScroll;
    e.Clear();
    e.DeleteUnusedStyles(true, true, true);
    MigratePageRegion(dm, state, rtf, e, region);
    e.Format();
    // Styles are pruned twice: before the conversion to start from a clean set, and here so that
    // the saved document does not carry styles the page never used.
    e.DeleteUnusedStyles(true, true, true);
    const QByteArray rvf = e.SaveRVF();
    return compress ? CompressMigratedStream(rvf) : rvf;
}

// The RTF column may come back as bytes or as text, depending on the field. Bytes pass unchanged;
// text is narrowed to Latin-1, which suits RTF because it writes other characters as ASCII
// escapes. A null gives an empty array.
QByteArray RtfOf(const Field &field)
{
    const QVariant v = field.Value();
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toLatin1();
}

// Bytes are read as Latin-1, other values through their string form, and null gives an empty
// string.
QString PlainTextOf(const QVariant &value)
{
    return value.typeId() == QMetaType::QByteArray ? QString::fromLatin1(value.toByteArray()) : value.toString();
}

// Picks the first folder that is set: shared images, then projects, then the system's temporary
// folder. kxIni may be null, which counts as no shared folder. The file name is fixed, and each
// migration removes the file at its end.
QString MigrationWorkFileFor(TDataHost &host)
{
    const QString shared = host.kxIni ? host.kxIni->DirSharedImages : QString();
    const QString folder = shared.isEmpty() ? host.ProjectsFolder : shared;
    return QDir(folder.isEmpty() ? QDir::tempPath() : folder).filePath(QStringLiteral("~memoX.txt"));
}

void RollBackQuietly(Connection &c)
{
    // Called from error handlers, also when BeginTrans itself failed, hence the test for an open
    // transaction. An exception here is only logged, so it cannot replace the error that led to
    // the rollback.
    try {
        if (c.Connected() && c.InTransaction())
            c.RollbackTrans();
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("RollbackTrans exception: ") + QString::fromUtf8(e.what()));
    }
}

// Returns true only after the commit. Unlike the translation run, it does not test whether a page
// was converted before: it relies on the transaction, since a rollback brings back the cleared RTF
// together with everything else.
bool MigrateDataFromV2(Tdm &dm)
{
    TDataHost &host = dm.Host();
    SiMain().EnterMethod(QStringLiteral("MigrateDataFromV2"));
    SiMain().LogMessage(kSeparator);
    SiMain().LogMessage(QStringLiteral("MigrateDataFromV2"));
    SiMain().LogMessage(kSeparator);
    TMigrationState state;
    state.Status(QStringLiteral("Migrating v2 Project..."));
    BusyCursor busy;
    bool ok = false;
    try {
        dm.db.BeginTrans();
        // Project settings.
        DataSet &project = dm.ds;
        if (!project.Active())
            project.Open();
        project.First();
        // Read before anything is written, because the new settings go into the same column and
        // overwrite the old text.
        const QStringList old = OldLines(project.FieldByName(u"Properties").AsBytes());
        if (!ImportingWinHelp)
            WriteProjectDefaults(host, old);
        project.Edit();
        project.FieldByName(u"Properties").SetAsBytes(host.Props.rvProperties.ToUtf16(true));
        project.Post();

        DataSet &img = dm.dsMigImages;
        // A failure is logged and the run goes on with the set closed, which the page conversion
        // allows.
        try {
            img.Close();
            img.SetConnection(&dm.db);
            img.SetCommandText(QStringLiteral("select * from MigrateImages"));
            img.Open();
        } catch (const std::exception &e) {
            SiMain().LogMessage(QStringLiteral("Open MigrateImages exception: ") + QString::fromUtf8(e.what()));
        }
        state.MigrationWorkFile = MigrationWorkFileFor(host);
        SiMain().LogMessage(kSeparator);
        SiMain().LogMessage(QStringLiteral("Processing Topics"));
        SiMain().LogMessage(kSeparator);

        DataSet &t = dm.dsTGeneric;
        // Reopened even if it was open, so that the loop covers every topic of the project
        // whatever the set showed before.
        t.Close();
        t.SetConnection(&dm.db);
        t.SetCommandText(QStringLiteral("select * from Topics order by ParentID, Sequence"));
        t.Open();
        const int topics = t.RecordCount();
        for (t.First(); !t.Eof(); t.Next()) {
            const QString title = t.FieldByName(u"Title").AsString();
            const QString pageType = t.FieldByName(u"PageType").AsString();
            const QString cs = t.FieldByName(u"ContextString").AsString();
            SiMain().LogMessage(QStringLiteral("  ") + QString(56, QLatin1Char('@')));
            SiMain().LogMessage(QStringLiteral("  TOPIC: ") + title + QStringLiteral(" [") + pageType + QLatin1Char(']'));
            SiMain().LogMessage(QStringLiteral("  ") + QString(56, QLatin1Char('@')));
            SiMain().LogMessage(QStringLiteral("  ") + QString::number(t.RecNo()) + QStringLiteral(" of ") + QString::number(topics));
            ForceMemoryFreedom();
            // A page of type "T" is converted with or without a context string, any other type
            // only with one. An "H" page without a context string keeps its RTF columns as they
            // are.
            const bool convert = pageType == QLatin1String("T") || !cs.isEmpty();
            if (convert) {
                SiMain().LogMessage(QStringLiteral(" boProcessRtfThisPage=True"));
                state.Status(QStringLiteral("Migrating ") + title);
                const QByteArray rv = ConvertedRegion(dm, state, RtfOf(t.FieldByName(u"RTF")), TPageRegion::TopicScroll, true);
                t.Edit();
                t.FieldByName(u"RV").SetAsBytes(rv);
                t.Post();
                SiMain().LogMessage(QStringLiteral("Calling MigrateLinks for Nonscroll"));
                const QByteArray nonscroll =
                    ConvertedRegion(dm, state, RtfOf(t.FieldByName(u"RtfNonscroll")), TPageRegion::TopicNonscroll, true);
                SiMain().LogMessage(QStringLiteral("  NonScroll Save Changes"));
                // The RTF of both regions is cleared only here, together with the second document,
                // after both conversions have succeeded.
                t.Edit();
                t.FieldByName(u"RVNonscroll").SetAsBytes(nonscroll);
                t.FieldByName(u"RtfNonscroll").Clear();
                t.FieldByName(u"RTF").Clear();
                t.Post();
            } else {
                SiMain().LogMessage(QStringLiteral(" boProcessRtfThisPage=False!!!!!!!!!!!!!!!!!!!!!!!!!!"));
            }
            const bool heading = pageType == QLatin1String("H") && !cs.isEmpty();
            // Properties and the Revised flag are rewritten for unconverted topics too, and their
            // search keys also go to MigrateIndex below.
            t.Edit();
            t.FieldByName(u"Properties").SetAsBytes(NewPageProperties(OldLines(t.FieldByName(u"Properties").AsBytes()), heading));
            t.FieldByName(u"Revised").SetAsBoolean(false);
            t.Post();
            MigrateIndex(dm, state, t.FieldByName(u"SearchKeys").AsString());
            ProcessMessages();
            ForceMemoryFreedom();
            SiMain().LogMessage(QStringLiteral(" Thats that page done, moving to next one..."));
        }
        SiMain().LogMessage(QStringLiteral("TOPICS COMPLETED"));

        DataSet &p = dm.dsPGeneric;
        p.Close();
        p.SetConnection(&dm.db);
        p.SetCommandText(QStringLiteral("select * from Popups order by Title"));
        p.Open();
        p.DisableControls();
        const int popups = p.RecordCount();
        for (p.First(); !p.Eof(); p.Next()) {
            ForceMemoryFreedom();
            ProcessMessages();
            const QString title = p.FieldByName(u"Title").AsString();
            SiMain().LogMessage(QStringLiteral("POPUP: ") + title);
            SiMain().LogMessage(QString::number(p.RecNo()) + QStringLiteral(" of ") + QString::number(popups));
            state.Status(QStringLiteral("Migrating Popup: ") + title);
            const QByteArray rv = ConvertedRegion(dm, state, RtfOf(p.FieldByName(u"RTF")), TPageRegion::Popup, true);
            p.Edit();
            p.FieldByName(u"RV").SetAsBytes(rv);
            p.FieldByName(u"RTF").Clear();
            // Popups are never headings, so entry 22 stays empty for them.
            p.FieldByName(u"Properties").SetAsBytes(NewPageProperties(OldLines(p.FieldByName(u"Properties").AsBytes()), false));
            p.Post();
        }
        p.EnableControls();

        SiMain().LogMessage(QStringLiteral("Refreshing dsT"));
        if (dm.dsT.Active())
            dm.dsT.Requery();
        SiMain().LogMessage(QStringLiteral("Refreshing dsP"));
        if (dm.dsP.Active())
            dm.dsP.Requery();
        SiMain().LogMessage(QStringLiteral("Refreshing dsK"));
        dm.dsK.Close();
        dm.dsK.Open();
        ProcessMessages();
        // Set only around the sort; the error handler resets it as well, in case the sort throws.
        dm.QuietIndexSort = true;
        SiMain().LogMessage(QStringLiteral("Sorting Index"));
        SortIndex(dm);
        dm.QuietIndexSort = false;
        // SortIndex writes through its own row set, so dsK has to be read again to show the new
        // Sequence numbers.
        dm.dsK.Close();
        dm.dsK.Open();

        SiMain().LogMessage(QStringLiteral("Refreshing dsV"));
        DataSet &v = dm.dsV;
        if (!v.Active())
            v.Open();
        else
            v.Requery();
        for (v.First(); !v.Eof(); v.Next()) {
            ProcessMessages();
            state.Status(QStringLiteral("Migrating Variables: ") + v.FieldByName(u"Variable").AsString());
            const QVariant current = v.FieldByName(u"ReplaceWith").Value();
            // Values that are already rich text documents are kept; converting them again would
            // treat their stored form as plain text.
            if (current.typeId() == QMetaType::QByteArray && RVStream::IsRVF(current.toByteArray()))
                continue;
            v.Edit();
            v.FieldByName(u"ReplaceWith").SetAsBytes(PlainTextToRVF(PlainTextOf(current)));
            v.Post();
        }

        dm.StripOutAnyWindowReferencesFromImportedWinHelpProjects();

        // Only now, with every page converted, does the project count as migrated.
        project.Edit();
        // An empty Language is the mark. It belongs to the same transaction as the pages, so
        // neither can be stored without the other.
        project.FieldByName(u"Language").SetAsString(QString());
        project.Post();
        dm.db.CommitTrans();
        ok = true;
    } catch (const std::exception &e) {
        const QString msg = QString::fromUtf8(e.what());
        SiMain().LogError(QStringLiteral("MigrateDataFromV2 exception: ") + msg);
        // The rollback comes before the reloads, so that Requery reads the restored rows. Only
        // sets that are open are touched.
        RollBackQuietly(dm.db);
        dm.QuietIndexSort = false;
        for (DataSet *d : {&dm.ds, &dm.dsT, &dm.dsP, &dm.dsTGeneric, &dm.dsPGeneric, &dm.dsK, &dm.dsKT, &dm.dsLinks, &dm.dsV})
            try {
                if (d->Active()) {
                    d->Cancel();
                    d->Requery();
                }
            } catch (const std::exception &cleanup) {
                // The migration's own error is logged and shown; this is only the tidying after it.
                LogErrorLine(QStringLiteral("MigrateDataFromV2 cleanup"), What(cleanup));
            }
        MessageBox(QStringLiteral("The Migration Failed with the following error: ") + msg, QString());
    }
    QFile::remove(state.MigrationWorkFile);
    if (!host.WS_TEMPFILE.isEmpty())
        QFile::remove(host.WS_TEMPFILE);
    state.Status(QString());
    ForceMemoryFreedom();
    // dsX is shared with the translation run, which may point it at another database, so it is
    // left closed and on the main connection.
    dm.dsX.Close();
    dm.dsX.SetConnection(&dm.db);
    dm.dsMigImages.Close();
    SiMain().LeaveMethod(QStringLiteral("MigrateDataFromV2"));
    if (ok && !ImportingWinHelp)
        WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_MSG_MIGRATION_OK"), QStringLiteral("IDS_PROJECT"), MB_OK);
    return ok;
}

void InstallMigrations(Tdm &dm)
{
    // The hooks return nothing, so the bool result is dropped and a caller learns the outcome from
    // the message boxes. Both lambdas hold dm by reference and are stored in dm itself.
    dm.MigrateDataFromV2 = [&dm] { MigrateDataFromV2(dm); };
    dm.MigrateTranslationLanguageDataFromV2 = [&dm](const QString &language) { MigrateTranslationLanguageDataFromV2(dm, language); };
}

} // namespace qv
