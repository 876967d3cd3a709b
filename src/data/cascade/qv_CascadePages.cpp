// Cascade areas: the language's project data, windows, topics and popups.
#include "common/qv_Charsets.h"
#include "common/qv_CodePages.h"
#include "common/qv_Log.h"
#include "data/cascade/qv_CascadeRun.h"
#include "data/qv_DataHost.h"
#include "data/qv_PropertyNumbers.h"
#include "data/qv_PropertyStore.h"
#include "data/qv_dm.h"
#include "data/qv_dm2.h"
#include "platform/forms/Dialogs.h"

namespace qv {

namespace {

// The translation page properties of a row (8-bit text, one item a line).
TPropertyStore TrPageProperties(DataSet &row)
{
    // This column holds text in AnsiCodePage(), unlike the UTF-16 Properties column of the
    // project's own topics. The loaded set is a copy, so a change reaches the row only through
    // StoreTrPageProperties.
    TPropertyStore p;
    p.LoadFromCodePage(row.FieldByName(u"TranslationProperties").AsBytes(), AnsiCodePage());
    p.NormaliseTranslationPageStore();
    return p;
}

// Reads one numbered property from a topic of the project, whose Properties column is UTF-16. It
// must not be used on the 8-bit TranslationProperties column.
QString PageProperty(DataSet &topic, int n)
{
    TPropertyStore p;
    p.LoadFromUtf16(topic.FieldByName(u"Properties").AsBytes());
    return p.Get(n);
}

// Writes the whole set back in the same code page that TrPageProperties reads, so the two must
// change together. The row must already be in edit or insert state, and the caller posts it.
void StoreTrPageProperties(DataSet &row, const TPropertyStore &p)
{
    row.FieldByName(u"TranslationProperties").SetAsBytes(p.ToCodePage(AnsiCodePage()));
}

// The referenced project's translated pages, or nullptr when they are not available.
DataSet *ReferencedTr(int project, bool topics)
{
    // Null covers three cases: no dm2, no dataset for the project, or a dataset that is not open.
    // The callers answer null by setting status index 12. Topics asks dm2 to open these projects
    // at its start, while Popups just looks them up.
    if (!dm2)
        return nullptr;
    DataSet *d = dm2->GetTrReferencedDataSet(project, topics);
    return d && d->Active() ? d : nullptr;
}

// Both page areas copy these columns only into pages added to a language that already exists, not
// when a whole new language is filled.
const char *const kTopicExclusions[] = {"ExcludeHtmlHelp", "ExcludeWinHelp", "ExcludeWebsiteHelp", "ExcludePrintable",
                                        "ExcludeRTF", "ExcludePDF", "ExcludePocketPC"};

} // namespace

void DeleteOrphans(DataSet &tr, const QSet<int> &baseIds, TCascadeChangeLog &log, const QString &kind, const char *nameField,
                   bool &changed)
{
    tr.First();
    // The loop steps forward itself only after a kept row, because it relies on Delete leaving the
    // cursor on the row that followed. With translated IDs 1, 2, 3 and base IDs 1, 3, row 2 is
    // deleted and row 3 is tested next. An extra Next after Delete would skip a row.
    while (!tr.Eof()) {
        if (baseIds.contains(tr.FieldByName(u"ID").AsInteger())) {
            tr.Next();
            continue;
        }
        // The name is read from the row itself, so the log line has to come before the delete.
        log.Alert(TCascade::Run::Deletion(kind, tr.FieldByName(QLatin1String(nameField)).AsString()));
        tr.Delete();
        changed = true;
    }
}

// ---------------- project data ----------------

void TCascade::Run::ProjectData()
{
    TDataHost &host = dm.Host();
    QString helpTitle, copyright;
    QVariant citation;
    DataSet project(&dm.db);
    project.SetCommandText(QStringLiteral("select * from Project"));
    project.Open();
    DataSet otherRow;
    // Both branches fill the same three values, so the code below need not know which base is in
    // use. With another language as the base, its translated texts serve as the originals of this
    // one.
    if (useBase) {
        helpTitle = host.GetProjectProperty(pp::HelpTitle);
        copyright = host.GetProjectProperty(pp::Copyright);
        citation = project.FieldByName(u"HpjCitation").Value();
    } else {
        // The other language's row lives in the project database.
        otherRow.SetConnection(&dm.db);
        otherRow.SetCommandText(QStringLiteral("select * from TranslatedProject where TrLanguage=:X"));
        otherRow.ParamByName(QStringLiteral("X")).SetValue(otherLanguage);
        otherRow.Open();
        helpTitle = Text(otherRow, "TranslatedHelpTitle");
        copyright = Text(otherRow, "TranslatedCopyright");
        // A null citation stands for a missing row, so no field is read from an empty result.
        citation = otherRow.IsEmpty() ? QVariant() : otherRow.FieldByName(u"HpjCitationTranslated").Value();
    }
    // The time is the project's even when another language supplies the citation, so an edit in
    // the project is what triggers the citation step below.
    const QDateTime citationTime = project.FieldByName(u"HpjCitationModified").AsDateTime();

    DataSet row(&dm.db);
    row.SetCommandText(QStringLiteral("select * from TranslatedProject where TrLanguage=:X"));
    row.ParamByName(QStringLiteral("X")).SetValue(language);
    row.Open();
    if (existing) {
        log.Line(QStringLiteral("General"));
        bool changed = false, untranslated = false;
        // Read once, before the citation step can lower it, and used for all three values. With 0
        // the translated columns follow the base; with any other value they are kept and only the
        // original columns move.
        const int general = status.FieldByName(u"GeneralTitles").AsInteger();
        row.Edit();
        // If the title goes from "Help" to "Guide", status 0 puts "Guide" in both columns. Status
        // 2 puts it in OriginalHelpTitle only, and the translator's title stays.
        if (Text(row, "OriginalHelpTitle") != helpTitle) {
            row.FieldByName(u"OriginalHelpTitle").SetAsString(helpTitle);
            if (general == 0)
                row.FieldByName(u"TranslatedHelpTitle").SetAsString(helpTitle);
            changed = true;
            log.Alert(QStringLiteral("    Help Title Changed"));
        }
        if (Text(row, "OriginalCopyright") != copyright) {
            row.FieldByName(u"OriginalCopyright").SetAsString(copyright);
            if (general == 0)
                row.FieldByName(u"TranslatedCopyright").SetAsString(copyright);
            changed = true;
            log.Alert(QStringLiteral("    Copyright Changed"));
        }
        // The citation is compared by its modification time, not by its content, so saving the
        // same text again with a new time also counts as a change.
        if (row.FieldByName(u"HpjCitationModified").AsDateTime() != citationTime) {
            if (general != 0) {
                log.Alert(QStringLiteral("    CHANGE! Citation text has changed"));
                changed = true;
                row.FieldByName(u"HpjCitationOriginal").SetValue(citation);
                // A status of 2 drops to 1 here, and a status of 1 stays. The status row is
                // already in edit state for the whole run, so it is neither opened for editing nor
                // posted here.
                if (general == 2)
                    status.FieldByName(u"GeneralTitles").SetAsInteger(1);
            } else {
                // Nothing has been translated yet, so both columns take the new citation, and the
                // summary mentions it instead of an alert.
                untranslated = true;
                row.FieldByName(u"HpjCitationOriginal").SetValue(citation);
                row.FieldByName(u"HpjCitationTranslated").SetValue(citation);
            }
            // Storing the time in both cases keeps the next run from reporting the same edit
            // again.
            row.FieldByName(u"HpjCitationModified").SetAsDateTime(citationTime);
        }
        row.Post();
        Summary(changed, untranslated, QStringLiteral("    Some Un-translated text was updated"));
    } else {
        Diag(QStringLiteral("Adding Language: ") + language);
        Append(row, QStringLiteral("TranslatedProject"));
        row.FieldByName(u"Project").SetAsString(project.FieldByName(u"Project").AsString());
        row.FieldByName(u"TrLanguage").SetAsString(language);
        row.FieldByName(u"LID").SetAsString(lid);
        row.FieldByName(u"FontCharset").SetAsString(GetCharsetNameForLanguage(lid));
        row.FieldByName(u"FontName").SetAsString(QStringLiteral("Arial"));
        row.FieldByName(u"FontSize").SetAsInteger(10);
        row.FieldByName(u"Created").SetAsDateTime(QDateTime::currentDateTime());
        // Each original and translated pair starts out equal, and the citation time is the
        // project's. A later run therefore finds a difference only when the base has moved on.
        row.FieldByName(u"OriginalHelpTitle").SetAsString(helpTitle);
        row.FieldByName(u"TranslatedHelpTitle").SetAsString(helpTitle);
        row.FieldByName(u"OriginalCopyright").SetAsString(copyright);
        row.FieldByName(u"TranslatedCopyright").SetAsString(copyright);
        row.FieldByName(u"HpjCitationOriginal").SetValue(citation);
        row.FieldByName(u"HpjCitationTranslated").SetValue(citation);
        row.FieldByName(u"HpjCitationModified").SetAsDateTime(citationTime);
        row.Post();
        log.Line(QStringLiteral("Added Project Data"));
    }
}

// ---------------- windows ----------------

void TCascade::Run::Windows()
{
    Diag(QStringLiteral("Copying Windows now..."));
    DataSet tr, base, oth;
    OpenArea(tr, base, oth, QStringLiteral("select * from Windows"), QStringLiteral("TranslatedWindows"));
    // Each row names the project's column, the original column and the translated column. The
    // title must stay at index 0 and the two captions at 1 and 2, because the log wording below is
    // chosen by index.
    static const char *const pairs[3][3] = {{"Title", "OriginalTitle", "TranslatedTitle"},
                                            {"HJump1Caption", "OriginalHJump1Caption", "TranslatedHJump1Caption"},
                                            {"HJump2Caption", "OriginalHJump2Caption", "TranslatedHJump2Caption"}};
    // Works on the current row of base, so base must already stand on the window wanted. With
    // another language as the base it also moves the cursor of oth, and gives an empty text when
    // that language lacks the window.
    auto baseValue = [&](int i) {
        if (useBase)
            return Text(base, pairs[i][0]);
        return oth.Locate(QStringLiteral("ID"), base.FieldByName(u"ID").AsInteger()) ? Text(oth, pairs[i][2]) : QString();
    };
    // Adds the window that base currently stands on and posts it. The original and translated
    // columns get the same value, so the new row starts with nothing to compare.
    auto insertRow = [&] {
        Append(tr, QStringLiteral("TranslatedWindows"));
        tr.FieldByName(u"TrLanguage").SetAsString(language);
        tr.FieldByName(u"ID").SetAsInteger(base.FieldByName(u"ID").AsInteger());
        tr.FieldByName(u"TrRevision").SetAsString(revision);
        tr.FieldByName(u"Name").SetAsString(Text(base, "Name"));
        for (int i = 0; i < 3; ++i) {
            const QString v = baseValue(i);
            tr.FieldByName(QLatin1String(pairs[i][1])).SetAsString(v);
            tr.FieldByName(QLatin1String(pairs[i][2])).SetAsString(v);
        }
        tr.Post();
    };

    if (existing) {
        Diag(QStringLiteral("Updating Windows..."));
        bool changed = false, untranslated = false;
        const QSet<int> ids = IdsOf(base);
        // The for statement has no step of its own: a kept row calls Next, and a deleted one
        // relies on Delete moving the cursor on. Removing rows first leaves the second loop with
        // base windows only.
        for (tr.First(); !tr.Eof();) {
            Diag(QStringLiteral("WindowID = ") + tr.FieldByName(u"ID").AsString());
            if (ids.contains(tr.FieldByName(u"ID").AsInteger())) {
                Diag(QStringLiteral("Next Window Please"));
                tr.Next();
                continue;
            }
            log.Alert(Deletion(QStringLiteral("Window"), Text(tr, "Name")));
            Diag(QStringLiteral("  Deleting Window"));
            tr.Delete();
            changed = true;
        }
        for (base.First(); !base.Eof(); base.Next()) {
            ProcessMessages();
            const int id = base.FieldByName(u"ID").AsInteger();
            // A successful Locate also puts tr on the row edited below. A new window is complete
            // after insertRow, so it skips the comparison.
            if (!tr.Locate(QStringLiteral("ID"), id)) {
                Diag(QStringLiteral("Adding NEW Window"));
                insertRow();
                log.Alert(QStringLiteral("    NEW! Added Window: ") + Q(Text(base, "Name")));
                changed = true;
                continue;
            }
            Diag(QStringLiteral("Editing Window=") + QString::number(id));
            tr.Edit();
            bool windowChanged = false;
            for (int i = 0; i < 3; ++i) {
                // The old text is read before the original column is overwritten at the end of the
                // pass, because the log line quotes both.
                const QString old = Text(tr, pairs[i][1]);
                const QString now = baseValue(i);
                if (old == now)
                    continue;
                windowChanged = true;
                // A status other than 0 protects the translated text, and the difference is logged
                // for the translator. With status 0 the translated column takes the new text, and
                // only the summary tells of it.
                if (tr.FieldByName(u"StatusIndex").AsInteger() != 0) {
                    // Caption lines name their window by OriginalTitle. The title was handled in
                    // the first pass, so after a title change they already show the new one.
                    if (i == 0)
                        log.Alert(QStringLiteral("    CHANGE! Window: ") + Q(old) + QStringLiteral(" has changed to ") + Q(now));
                    else
                        log.Alert(QStringLiteral("    CHANGE! Window: ") + Q(Text(tr, "OriginalTitle"))
                                  + (i == 1 ? QStringLiteral(", Custom Button 1 Caption: ") : QStringLiteral(", Custom Button 2 Caption: "))
                                  + Q(old) + QStringLiteral(" has changed to ") + Q(now));
                    changed = true;
                } else {
                    tr.FieldByName(QLatin1String(pairs[i][2])).SetAsString(now);
                    untranslated = true;
                }
                tr.FieldByName(QLatin1String(pairs[i][1])).SetAsString(now);
            }
            // Done after the loop so that all three texts are judged by the status the row had at
            // the start. If a window at status 2 gets a new title and a new caption, both are
            // logged before the status falls to 0. Without UpdateIcons the status and the revision
            // stay as they were.
            if (windowChanged && UpdateIcons) {
                tr.FieldByName(u"TrRevision").SetAsString(revision);
                tr.FieldByName(u"StatusIndex").SetAsInteger(0);
            }
            tr.Post();
        }
        Summary(changed, untranslated, QStringLiteral("    Some Windows Un-translated text was updated"),
                QStringLiteral("    No changes to Windows"));
    } else {
        AreaAdded(QStringLiteral("Windows"));
        for (base.First(); !base.Eof(); base.Next()) {
            Diag(QStringLiteral("  Name=") + Text(base, "Name"));
            insertRow();
        }
    }
    Diag(QStringLiteral("Forcing Refresh of Status Index Count."));
    // The counts are taken from the table, so this comes after the last row has been posted.
    Recount(QStringLiteral("TranslatedWindows"), "WR", "WA", "WG");
    Diag(QStringLiteral("Status Index Count for Windows Refreshed."));
}

// ---------------- the page areas' shared steps ----------------

namespace {

// Topics use both regions and popups only the first. The shared steps loop over the list they are
// given, so they never touch a nonscrolling column of a popup.
const TCascade::Run::PageRegion kScrollRegion{"RV", "RVOriginal", "RVTranslation"};
const TCascade::Run::PageRegion kNonscrollRegion{"RVNonscroll", "RVNonscrollOriginal", "RVNonscrollTranslation"};
const std::initializer_list<TCascade::Run::PageRegion> kTopicRegions{kScrollRegion, kNonscrollRegion};

} // namespace

void TCascade::Run::CopyNewPageTexts(DataSet &tr, DataSet &base, DataSet &oth, std::initializer_list<PageRegion> regions)
{
    if (useBase) {
        // The original and translated columns get the same content, so a new page begins as an
        // exact copy of its base.
        CopyColumn(tr, "OriginalTitle", base, "Title");
        CopyColumn(tr, "TranslatedTitle", base, "Title");
        for (const PageRegion &r : regions) {
            CopyColumn(tr, r.original, base, r.base);
            CopyColumn(tr, r.translated, base, r.base);
        }
        // CascadePageText detects a change by this time. Without the copy, the next run would
        // treat the untouched new page as changed.
        CopyColumn(tr, base, "ModifiedDateTime");
    } else if (oth.Locate(QStringLiteral("ID"), base.FieldByName(u"ID").AsInteger())) {
        // The other language's translation is the source for both columns here; its own original
        // text is not used.
        CopyColumn(tr, "OriginalTitle", oth, "TranslatedTitle");
        CopyColumn(tr, "TranslatedTitle", oth, "TranslatedTitle");
        for (const PageRegion &r : regions) {
            CopyColumn(tr, r.original, oth, r.translated);
            CopyColumn(tr, r.translated, oth, r.translated);
        }
        CopyColumn(tr, oth, "ModifiedDateTime");
    }
}

void TCascade::Run::CascadeTitle(DataSet &tr, const QString &baseTitle, int status, const QString &kind, bool &changed,
                                 bool &untranslated, bool &changedWhileTranslated)
{
    // Equal titles leave the row and all three flags alone. The caller must not store the new
    // title in OriginalTitle before this call, or the change would go unnoticed.
    if (Text(tr, "OriginalTitle") == baseTitle)
        return;
    untranslated = true;
    if (status != 0) {
        log.Alert(QStringLiteral("    CHANGE! ") + kind + QStringLiteral(" Title: ") + Q(Text(tr, "OriginalTitle"))
                  + QStringLiteral(" has changed to ") + Q(baseTitle));
        // Tells the caller that a page with a status other than 0 was affected. The status itself
        // is left for the caller to adjust once the text has been handled as well.
        changedWhileTranslated = true;
    } else {
        tr.FieldByName(u"TranslatedTitle").SetAsString(baseTitle);
    }
    // The revision is stamped whether the title was taken over or merely logged.
    tr.FieldByName(u"TrRevision").SetAsString(revision);
    changed = true;
}

void TCascade::Run::CascadePageText(DataSet &tr, DataSet &base, DataSet &oth, bool otherHas, bool locked, int status,
                                    std::initializer_list<PageRegion> regions, const QString &alert, bool &changed,
                                    bool &untranslated, bool &changedWhileTranslated)
{
    // original: into the original columns, else into the translated ones.
    const auto copy = [&](bool original) {
        // Reads the current rows of base and oth, so the caller must have positioned both. When
        // another language is the base but lacks the page, nothing is copied and the columns keep
        // their content.
        for (const PageRegion &r : regions) {
            const char *to = original ? r.original : r.translated;
            if (useBase)
                CopyColumn(tr, to, base, r.base);
            else if (otherHas)
                CopyColumn(tr, to, oth, r.translated);
        }
    };
    // Equal times mean no change: nothing is logged and the flags stay. The original columns are
    // still refreshed on an unlocked page.
    if (tr.FieldByName(u"ModifiedDateTime").AsDateTime() == base.FieldByName(u"ModifiedDateTime").AsDateTime()) {
        if (!locked)
            copy(true);
        return;
    }
    untranslated = true;
    // For an unlocked page at status 2, the alert is logged, RVTranslation stays and RVOriginal is
    // replaced. For a locked page at status 0, RVTranslation is replaced and RVOriginal stays.
    if (status != 0) {
        log.Alert(alert);
        changedWhileTranslated = true;
    } else {
        copy(false);
    }
    if (!locked)
        copy(true);
    tr.FieldByName(u"TrRevision").SetAsString(revision);
    // The time is taken over even when the page is locked or its translation was kept, so one edit
    // of the base is reported once and not in each run.
    CopyColumn(tr, base, "ModifiedDateTime");
    changed = true;
}

// ---------------- topics ----------------

void TCascade::Run::Topics()
{
    // This has to come before the rows are handled, because the lookup of referenced pages needs
    // these projects open.
    if (dm2)
        dm2->OpenReferencedTrProjects(language);
    Diag(QStringLiteral("TR Topics"));
    DataSet tr, base, oth;
    Diag(QStringLiteral("Copying Topics now..."));
    OpenArea(tr, base, oth, QStringLiteral("select * from Topics order by ParentID, Sequence"), QStringLiteral("TranslatedTopics"));
    // The lock column may be absent from the table, so it is looked up once, and the field is read
    // only when it exists. Without it every topic counts as unlocked.
    const bool hasLock = tr.FindField(u"CascadeLock") != nullptr;

    // Fills a page that points into another project. It runs last before Post, because what it
    // copies must win over the texts and status set from the base. A project number of 0 or less
    // means no reference, and the page keeps its own texts.
    auto referenced = [&] {
        CopyColumn(tr, base, "ReferencedProject");
        CopyColumn(tr, base, "ReferencedID");
        const int project = base.FieldByName(u"ReferencedProject").AsInteger();
        if (project <= 0)
            return;
        DataSet *ref = ReferencedTr(project, true);
        if (!ref) {
            // The texts already in the row stay; only the status shows that the referenced pages
            // could not be reached.
            tr.FieldByName(u"StatusIndex").SetAsInteger(12);
            return;
        }
        // The status is copied along with the texts, so it describes the translation that was
        // really taken. When the referenced ID is not found, the row keeps its own texts and
        // status.
        if (ref->Locate(QStringLiteral("ID"), base.FieldByName(u"ReferencedID").AsInteger()))
            for (const char *c : {"RVOriginal", "TranslatedTitle", "RVTranslation", "RVNonscrollOriginal", "RVNonscrollTranslation",
                                  "StatusIndex"})
                CopyColumn(tr, *ref, c);
    };
    auto insertRow = [&](bool withExclusions) {
        Append(tr, QStringLiteral("TranslatedTopics"));
        tr.FieldByName(u"TrRevision").SetAsString(revision);
        tr.FieldByName(u"TrLanguage").SetAsString(language);
        for (const char *c : {"ParentID", "Sequence", "ID", "ImageIndex", "PageType"})
            CopyColumn(tr, base, c);
        // Set before referenced(), which may replace it with 12 or with the referenced page's
        // status.
        tr.FieldByName(u"StatusIndex").SetAsInteger(0);
        CopyNewPageTexts(tr, base, oth, kTopicRegions);
        CopyColumn(tr, "OriginalSearchKeys", base, "SearchKeys");
        for (const char *c : {"FileName", "ContextString", "HLPContentsJump", "CHMContentsJump", "MarkAsNew", "HelpID", "MergeFile",
                              "ReadOnly", "ExternalOnly", "BrowseID", "BrowseName", "Bookmarks", "BuildTags"})
            CopyColumn(tr, base, c);
        tr.FieldByName(u"TranslatedVersion").SetAsString(QStringLiteral("1.0"));
        if (withExclusions)
            for (const char *c : kTopicExclusions)
                CopyColumn(tr, base, c);
        // A new row needs the property only when it is "Yes". It is added to the loaded set, so
        // the other properties in the row survive.
        if (PageProperty(base, 22) == QLatin1String("Yes")) {
            TPropertyStore p = TrPageProperties(tr);
            p.Set(22, QStringLiteral("Yes"));
            StoreTrPageProperties(tr, p);
        }
        referenced();
        tr.Post();
    };

    if (existing) {
        bool changed = false, untranslated = false;
        // Orphans go first, so the loop below meets only topics that the base still has or has
        // just gained.
        DeleteOrphans(tr, IdsOf(base), log, QStringLiteral("Topic"), "OriginalTitle", changed);
        for (base.First(); !base.Eof(); base.Next()) {
            ProcessMessages();
            const int id = base.FieldByName(u"ID").AsInteger();
            const QString title = Text(base, "Title");
            if (!tr.Locate(QStringLiteral("ID"), id)) {
                // Topics of page type "I", in either case, are not added, here or when a new
                // language is filled. One that already has a translated row is still updated
                // below.
                if (Text(base, "PageType").compare(QLatin1String("I"), Qt::CaseInsensitive) == 0)
                    continue;
                insertRow(true);
                log.Alert(QStringLiteral("    NEW! Added Topic: ") + Q(title));
                changed = true;
                continue;
            }
            Diag(QStringLiteral("Updating Page: ") + title);
            tr.Edit();
            // Position and identifiers follow the project in each run, locked or not, and do not
            // count as a change in the log.
            for (const char *c : {"Sequence", "PageType", "ParentID", "ContextString", "HelpID"})
                CopyColumn(tr, base, c);
            // Besides answering the question, Locate places oth on the page from which the title
            // and texts are read below.
            const bool otherHas = !useBase && oth.Locate(QStringLiteral("ID"), id);
            const QString baseTitle = useBase ? title : (otherHas ? Text(oth, "TranslatedTitle") : QString());
            const bool locked = hasLock && tr.FieldByName(u"CascadeLock").AsBoolean();
            // One reading serves the title, the text and the status step, so all of them judge the
            // topic by the state it had when the run reached it.
            const int st = tr.FieldByName(u"StatusIndex").AsInteger();
            bool changedWhileTranslated = false;
            // Must come before OriginalTitle is overwritten, since the old title is both compared
            // and quoted in the log.
            CascadeTitle(tr, baseTitle, st, QStringLiteral("Topic"), changed, untranslated, changedWhileTranslated);
            if (!locked)
                tr.FieldByName(u"OriginalTitle").SetAsString(baseTitle);
            // The message is put together after OriginalTitle was stored, so for an unlocked topic
            // it names the new title.
            CascadePageText(tr, base, oth, otherHas, locked, st, kTopicRegions,
                            QStringLiteral("    CHANGE! Topic Help Text for ") + Q(Text(tr, "OriginalTitle"))
                                + QStringLiteral(" has changed. Please compare the changes in the ORIGINAL section"),
                            changed, untranslated, changedWhileTranslated);
            // A translated topic whose title or text changed goes from 2 to 1, and one at 1 stays
            // there. Other values, such as 12, are not touched.
            if (changedWhileTranslated && UpdateIcons && (st == 1 || st == 2))
                tr.FieldByName(u"StatusIndex").SetAsInteger(1);

            TPropertyStore page;
            page.LoadFromUtf16(base.FieldByName(u"Properties").AsBytes());
            Diag(Text(base, "ContextString"));
            Diag(QStringLiteral("29=") + page.Get(29));
            Diag(QStringLiteral("22=") + page.Get(22));
            TPropertyStore trp = TrPageProperties(tr);
            // Property 22 follows the project in both directions, not only for "Yes". The column
            // is rewritten only when the value differs.
            if (trp.Get(22) != page.Get(22)) {
                trp.Set(22, page.Get(22));
                StoreTrPageProperties(tr, trp);
            }
            referenced();
            tr.Post();
        }
        Summary(changed, untranslated, QStringLiteral("    Some Un-translated text was updated"));
    } else {
        AreaAdded(QStringLiteral("Topics"));
        for (base.First(); !base.Eof(); base.Next()) {
            // Messages are handled at record numbers 64, 128 and so on, so a long first fill keeps
            // the program responsive without a call for each row.
            if ((base.RecNo() & 63) == 0)
                ProcessMessages();
            if (Text(base, "PageType").compare(QLatin1String("I"), Qt::CaseInsensitive) == 0)
                continue;
            insertRow(false);
        }
    }
    Recount(QStringLiteral("TranslatedTopics"), "TopicsR", "TopicsA", "TopicsG");
    Diag(QStringLiteral("Status Index Count for Topics Refreshed."));
}

// ---------------- popups ----------------

void TCascade::Run::Popups()
{
    Diag(QStringLiteral("Copying Popups now..."));
    DataSet tr, base, oth;
    OpenArea(tr, base, oth, QStringLiteral("select * from Popups"), QStringLiteral("TranslatedPopups"));
    const bool hasLock = tr.FindField(u"CascadeLock") != nullptr;

    // Unlike its counterpart for topics, this does not copy the two reference columns; the callers
    // do that. A lock protects only RVOriginal here, while the translated title, text and status
    // still come from the referenced popup.
    auto referencedRow = [&](bool locked) {
        const int project = base.FieldByName(u"ReferencedProject").AsInteger();
        if (project <= 0)
            return;
        DataSet *ref = ReferencedTr(project, false);
        if (!ref) {
            tr.FieldByName(u"StatusIndex").SetAsInteger(12);
            return;
        }
        if (ref->Locate(QStringLiteral("ID"), base.FieldByName(u"ReferencedID").AsInteger())) {
            if (!locked)
                CopyColumn(tr, *ref, "RVOriginal");
            for (const char *c : {"TranslatedTitle", "RVTranslation", "StatusIndex"})
                CopyColumn(tr, *ref, c);
        }
    };
    // The flag separates filling a new language from adding a popup to an existing one: the first
    // takes the search keys and version "1.0", the second the exclusion columns.
    auto insertRow = [&](bool newLanguage) {
        Append(tr, QStringLiteral("TranslatedPopups"));
        tr.FieldByName(u"TrLanguage").SetAsString(language);
        CopyColumn(tr, base, "ID");
        tr.FieldByName(u"TrRevision").SetAsString(revision);
        CopyNewPageTexts(tr, base, oth, {kScrollRegion});
        for (const char *c : {"ParentID", "FileName", "ContextString", "HelpID", "Filter", "PrimaryEditor", "PlainText", "ReadOnly",
                              "ExternalOnly", "Properties", "BuildTags", "ReferencedProject", "ReferencedID"})
            CopyColumn(tr, base, c);
        if (newLanguage) {
            CopyColumn(tr, base, "SearchKeys");
            tr.FieldByName(u"TranslatedVersion").SetAsString(QStringLiteral("1.0"));
        } else {
            for (const char *c : kTopicExclusions)
                CopyColumn(tr, base, c);
        }
        // A row just created has no lock to respect, so the original text may be replaced as well.
        // Running it last lets the referenced popup win over the texts copied above.
        referencedRow(false);
        tr.Post();
    };

    if (existing) {
        bool changed = false, untranslated = false;
        DeleteOrphans(tr, IdsOf(base), log, QStringLiteral("Popup"), "OriginalTitle", changed);
        for (base.First(); !base.Eof(); base.Next()) {
            ProcessMessages();
            const int id = base.FieldByName(u"ID").AsInteger();
            // After a false result tr stands on the popup's row, which the code below edits. An
            // added popup is already posted and needs no more work.
            if (AddIfNew(tr, base, [&] { insertRow(false); }, QStringLiteral("Popup"), Text(base, "Title"), changed))
                continue;
            tr.Edit();
            CopyColumn(tr, base, "ContextString");
            CopyColumn(tr, base, "HelpID");
            const bool otherHas = !useBase && oth.Locate(QStringLiteral("ID"), id);
            const QString baseTitle = useBase ? Text(base, "Title") : (otherHas ? Text(oth, "TranslatedTitle") : QString());
            const bool locked = hasLock && tr.FieldByName(u"CascadeLock").AsBoolean();
            const int st = tr.FieldByName(u"StatusIndex").AsInteger();
            bool changedWhileTranslated = false;
            // For a locked popup the whole title step is skipped, so both titles stay and no title
            // change is logged. Otherwise the comparison has to precede the overwrite of
            // OriginalTitle.
            if (!locked) {
                CascadeTitle(tr, baseTitle, st, QStringLiteral("Popup"), changed, untranslated, changedWhileTranslated);
                tr.FieldByName(u"OriginalTitle").SetAsString(baseTitle);
            }
            CascadePageText(tr, base, oth, otherHas, locked, st, {kScrollRegion},
                            QStringLiteral("    CHANGE! Popup Help Text has changed. Compare the changes in the ORIGINAL section"),
                            changed, untranslated, changedWhileTranslated);
            // Comes before referencedRow, so for a referenced popup the status found there, or 12,
            // replaces this one.
            if (changedWhileTranslated && UpdateIcons && (st == 1 || st == 2))
                tr.FieldByName(u"StatusIndex").SetAsInteger(1);
            CopyColumn(tr, base, "ReferencedProject");
            CopyColumn(tr, base, "ReferencedID");
            referencedRow(locked);
            tr.Post();
        }
        Summary(changed, untranslated, QStringLiteral("    Some Un-translated text was updated"));
    } else {
        AreaAdded(QStringLiteral("Popups"));
        // A new language leaves out popups whose ContextString is empty.
        for (base.First(); !base.Eof(); base.Next())
            if (!Text(base, "ContextString").isEmpty())
                insertRow(true);
    }
    Recount(QStringLiteral("TranslatedPopups"), "PopupsR", "PopupsA", "PopupsG");
    Diag(QStringLiteral("Status Index Count for Popups Refreshed."));
}

} // namespace qv
