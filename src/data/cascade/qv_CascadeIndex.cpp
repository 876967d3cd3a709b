// Cascade areas: index, keywords of pages, documentation, web site, variables, strings and
// the language's images.
#include "common/KxIni.h"
#include "common/qv_Log.h"
#include "common/qv_generic.h"
#include "data/cascade/qv_CascadeRun.h"
#include "data/qv_DataHost.h"
#include "data/qv_dm.h"
#include "platform/forms/Dialogs.h"

#include <QDir>
#include <QFileInfo>

namespace qv {

namespace {

// These names are the same in Keys and TranslatedKeys. Index() copies them from the project both
// for a new row and for an existing one, whatever the row's status, so a translation can't hold
// values of its own here.
const char *const kKeyColumns[] = {"AlternatePage", "SortID", "Level", "SeeAlso", "Window", "Frame", "Comment"};

// Documentation columns that follow the project while the translator has not touched them.
const char *const kDocLayout[] = {
    "IncludeFrontPage", "AddBlankAfterFP", "IncludeForewordPage", "AddBlankAfterForeword", "IncludeTOC", "AddBlankAfterTOC",
    "IncludeAppendix", "AddBlankAfterAppendix", "IncludeIndex", "AddBlankAfterIndex", "IncludeBackCover", "LeftM", "RightM",
    "TopM", "BottomM", "HeaderSpacing", "FooterSpacing", "TOCHFont", "TOCHSize", "TOCHStyleBold", "TOCHStyleItalic",
    "TOCHStyleUnderline", "TOCHColor", "TOCTFont", "TOCTSize", "TOCTStyleBold", "TOCTStyleItalic", "TOCTStyleUnderline",
    "TOCTColor", "TOCShowPageNumbers", "TOCTrailingCharacter", "TOCTitleFont", "TOCTitleSize", "TOCTitleStyleBold",
    "TOCTitleStyleItalic", "TOCTitleStyleUnderline", "TOCTitleAlign", "TOCTitleColor", "UseExistingNonscroll", "HTHFont",
    "HTHSize", "HTHColor", "HTHStyleBold", "HTHStyleItalic", "HTHStyleUnderline", "HTHAlignment", "HTHAddLine", "HTTFont",
    "HTTSize", "HTTColor", "HTTStyleBold", "HTTStyleItalic", "HTTStyleUnderline", "HTTAlignment", "HTTAddLine",
    "IncludePageNumbers", "PNShowInHeader", "PNFont", "PNSize", "PNColor", "PNStyleBold", "PNStyleItalic", "PNStyleUnderline",
    "PNAlignment", "KFont", "KSize", "KColor", "KStyleBold", "KStyleItalic", "KStyleUnderline", "KAlignment",
    "KUseAlphabeticalHeadings", "KAHFont", "KAHSize", "KAHColor", "KAHStyleBold", "KAHStyleItalic", "KAHStyleUnderline",
    "KWFont", "KWSize", "KWColor", "KWStyleBold", "KWStyleItalic", "KWStyleUnderline", "NoLinesAfterHeadingTitle",
    "NoLinesAfterTopicTitle", "TextAfterHelpText", "TextAfterHelpTextAlignment", "AfterHTAddHLine", "BlankLinesAfterHT"};
// PDF options, copied when the documentation row is created. On an existing row they are copied
// only together with a changed PDF title while PDFStatusIndex is 0.
const char *const kDocPdf[] = {"PDFAuthor", "PDFCreator", "PDFCompress", "PDFDisplaySinglePage", "PDFDisplayTwoPages",
                               "PDFShowFullScreen", "PDFShowOutline", "PDFShowThumbs", "PDFHideToolbar", "PDFHideMenubar",
                               "PDFHideNav", "PDFFitWindow", "PDFUseProtection", "PDFKey40", "PDFKey128", "PDFPreventPrinting",
                               "PDFPreventModifying", "PDFPreventCopying", "PDFPreventAnnotations", "PDFCenterWindow",
                               "PDFNonEmbeddedFonts"};
// The PDF password is a secret of the author's own (kept outside every database) and is
// never copied into a translation.
const char *const kDocTexts[] = {"TOCTitle", "KTitle", "PDFTitle", "PDFSubject", "PDFKeywords"};
// The name is a column stem, not a full column: FrontCover stands for FrontCoverOriginal,
// FrontCoverTranslated and FrontCoverModified, built with Col(). The status column is spelled out,
// and line is the log text for a changed section.
struct DocSection {
    const char *name, *status, *line;
};
const DocSection kDocSections[] = {
    {"FrontCover", "FrontCoverStatusIndex", "    CHANGE! Front Cover has changed"},
    {"BackCover", "BackCoverStatusIndex", "    CHANGE! Back Cover has changed"},
    {"Foreword", "ForewordStatusIndex", "    CHANGE! Foreword has changed"},
    {"Header", "HeaderStatusIndex", "    CHANGE! Header has changed"},
    {"Footer", "FooterStatusIndex", "    CHANGE! Footer has changed"},
    {"Appendix", "AppendixStatusIndex", "    CHANGE! Appendix has changed"},
};

// Returns an owning array. Callers wrap it in a QLatin1String or take constData() inside one
// expression, which is valid only until that expression ends; keep the array in a variable if the
// name is needed longer.
QByteArray Col(const char *a, const char *b)
{
    return QByteArray(a) + b;
}

} // namespace

// ---------------- index ----------------

void TCascade::Run::Index()
{
    // Rows and their structure come from the project's Keys even when another language is the
    // base; only the keyword text is then taken from that language. An existing translation is
    // matched row by row, a new one is filled from scratch.
    Diag(QStringLiteral("Copying Index now..."));
    DataSet tr, base, oth;
    OpenArea(tr, base, oth, QStringLiteral("select * from Keys"), QStringLiteral("TranslatedKeys"));
    // The text this language translates from: the project's keyword, or the other language's
    // translated keyword for the same ID. An ID without a row in the other language gives an empty
    // string, which the fill of a new language below treats like a blank keyword.
    auto baseKeyword = [&]() -> QString {
        if (useBase)
            return Text(base, "Keyword");
        return oth.Locate(QStringLiteral("ID"), base.FieldByName(u"ID").AsInteger()) ? Text(oth, "KeywordTranslated") : QString();
    };
    // Works on the current row of base, so the caller must have positioned it. Original and
    // translated text start out equal, so the row shows the base keyword until somebody translates
    // it.
    auto insertRow = [&](const QString &keyword) {
        Append(tr, QStringLiteral("TranslatedKeys"));
        tr.FieldByName(u"TrLanguage").SetAsString(language);
        tr.FieldByName(u"TrRevision").SetAsString(revision);
        for (const char *c : {"ID", "ParentID", "Sequence"})
            CopyColumn(tr, base, c);
        tr.FieldByName(u"KeywordOriginal").SetAsString(keyword);
        tr.FieldByName(u"KeywordTranslated").SetAsString(keyword);
        for (const char *c : kKeyColumns)
            CopyColumn(tr, base, c);
        tr.Post();
    };
    if (existing) {
        bool changed = false, untranslated = false;
        // Rows whose ID has gone from the project are removed before the loop. The loop walks
        // project rows only and would never come across them.
        DeleteOrphans(tr, IdsOf(base), log, QStringLiteral("Index"), "KeywordOriginal", changed);
        for (base.First(); !base.Eof(); base.Next()) {
            const QString keyword = baseKeyword();
            // True means the row was new and insertRow has filled it, so there is nothing to
            // compare. Otherwise tr stands on the matching row, which the Edit() below relies on.
            // The name passed for the log is the project's keyword, even with another language as
            // base.
            if (AddIfNew(tr, base, [&] { insertRow(keyword); }, QStringLiteral("Keyword"), Text(base, "Keyword"), changed))
                continue;
            tr.Edit();
            for (const char *c : {"ParentID", "Sequence"})
                CopyColumn(tr, base, c);
            for (const char *c : kKeyColumns)
                CopyColumn(tr, base, c);
            const QString old = Text(tr, "KeywordOriginal");
            // KeywordOriginal holds the base text of the last run, so a difference means that the
            // base has changed since. With "Open" stored and "Open file" in the base, a row with a
            // status other than 0 keeps its translation and gets an alert, while a row with status
            // 0 takes "Open file" as its translated text without one.
            if (old != keyword) {
                untranslated = true;
                if (tr.FieldByName(u"StatusIndex").AsInteger() != 0)
                    log.Alert(QStringLiteral("    CHANGE! Keyword: ") + Q(old) + QStringLiteral(" has changed to ") + Q(keyword));
                else
                    tr.FieldByName(u"KeywordTranslated").SetAsString(keyword);
                // Stored in both cases, so that the next run compares with this text and doesn't
                // report the same change again.
                tr.FieldByName(u"KeywordOriginal").SetAsString(keyword);
                MarkChanged(tr, changed);
            }
            tr.Post();
        }
        Summary(changed, untranslated, QStringLiteral("    Some Un-translated text"));
    } else {
        AreaAdded(QStringLiteral("Index"));
        for (base.First(); !base.Eof(); base.Next()) {
            const QString keyword = baseKeyword();
            // Checked only while a new language is filled from another language. A keyword missing
            // there counts as blank too. The exception leaves the loop after earlier rows may have
            // been inserted, and it is the run's transaction that takes those back.
            if (!useBase && keyword.isEmpty()) {
                MessageBox(QStringLiteral("All translated keywords need to have a value. At least one of them is blank. Please check "
                                          "the translated keywords and ensure they all have values before adding a new language."),
                           QString());
                throw CascadeStop();
            }
            insertRow(keyword);
        }
    }
    // Counted after the inserts, deletions and status changes above, so the totals describe the
    // rows as this run leaves them.
    Recount(QStringLiteral("TranslatedKeys"), "IndexR", "IndexA", "IndexG");
    Diag(QStringLiteral("Status Index Count Refreshed."));
}

// ---------------- keywords of pages ----------------

void TCascade::Run::KeysTopics()
{
    // This table isn't compared but rebuilt: the language's rows are deleted and written again
    // from the project, so nothing edited in them directly survives a run. It has to run after
    // Index(), because it reads the keywords and statuses that Index() leaves in TranslatedKeys.
    Diag(QStringLiteral("Deleting Tr KeysTopics we dont want..."));
    dm.dbTr.Execute(QStringLiteral("DELETE FROM TranslatedKeysTopics WHERE TrLanguage=:X"), {{QStringLiteral("X"), language}});
    Diag(QStringLiteral("Added TrKeysTopics now..."));
    DataSet base, kt, keys;
    OpenBase(base, QStringLiteral("select * from KeysTopics"));
    OpenTr(kt, QStringLiteral("TranslatedKeysTopics"));
    for (base.First(); !base.Eof(); base.Next()) {
        Append(kt, QStringLiteral("TranslatedKeysTopics"));
        kt.FieldByName(u"TrLanguage").SetAsString(language);
        // Both keyword columns start with the project's keyword. The second pass below replaces
        // the translated one where a finished translation exists.
        CopyColumn(kt, "KeywordOriginal", base, "Keyword");
        CopyColumn(kt, "KeywordTranslated", base, "Keyword");
        CopyColumn(kt, base, "ContextString");
        CopyColumn(kt, base, "Title");
        kt.Post();
    }
    // Every assignment of a translated keyword shows its translation (the first translated
    // row of an original keyword decides).
    QHash<QString, QString> translatedOf;
    OpenTr(keys, QStringLiteral("TranslatedKeys"));
    // Only rows with status 2 supply a translation; pages using a keyword with status 0 or 1 keep
    // the project's text. The lookup is by exact text, so "Open" and "open" are two different
    // keywords.
    for (keys.First(); !keys.Eof(); keys.Next())
        if (keys.FieldByName(u"StatusIndex").AsInteger() == 2 && !translatedOf.contains(Text(keys, "KeywordOriginal")))
            translatedOf.insert(Text(keys, "KeywordOriginal"), Text(keys, "KeywordTranslated"));
    if (translatedOf.isEmpty())
        return;
    for (kt.First(); !kt.Eof(); kt.Next()) {
        const auto it = translatedOf.constFind(Text(kt, "KeywordOriginal"));
        // Rows without a translation, or already showing it, are skipped to save an update that
        // would change nothing.
        if (it == translatedOf.constEnd() || Text(kt, "KeywordTranslated") == *it)
            continue;
        kt.Edit();
        kt.FieldByName(u"KeywordTranslated").SetAsString(*it);
        kt.Post();
    }
}

// Reads one base value for the areas that hold a single row per language. The column has one name
// in the project and another in a translation, for example TOCTitle and TOCTitleTranslated, so
// callers pass both and useBase picks the table and the name together. It reads the current row
// and doesn't move the cursor.
QVariant TCascade::Run::SingleRowBase(DataSet &base, DataSet &oth, const QByteArray &projectColumn,
                                      const QByteArray &otherColumn)
{
    DataSet &texts = useBase ? base : oth;
    // A base without a row, like a missing column below, gives an empty value instead of an error,
    // and callers store that as empty text.
    if (texts.IsEmpty())
        return {};
    Field *f = texts.FindField(QLatin1String(useBase ? projectColumn : otherColumn));
    return f ? f->Value() : QVariant();
}

// ---------------- documentation ----------------

void TCascade::Run::Documentation()
{
    // One row per language, with separate statuses for its parts: MiscStatusIndex for layout and
    // the contents and index titles, PDFStatusIndex for the PDF texts and options, and one status
    // for each section in kDocSections. A part at status 0 counts as untouched by the translator.
    Diag(QStringLiteral("Copying Documentation now..."));
    DataSet tr, base, oth;
    OpenArea(tr, base, oth, QStringLiteral("select * from Documentation"), QStringLiteral("TranslatedDocumentation"));
    base.First();
    auto baseText = [&](const char *name) { return SingleRowBase(base, oth, name, Col(name, "Translated")); };
    // The presence of the row decides here, not the existing flag that Index() and Variables()
    // use, so a language that lacks its documentation row gets one even if the rest of its
    // translation is already there.
    if (!tr.IsEmpty()) {
        Diag(QStringLiteral("TrDoc is here, so we check for changes"));
        bool changed = false, untranslated = false;
        tr.Edit();
        if (tr.FieldByName(u"MiscStatusIndex").AsInteger() == 0 && !base.IsEmpty()) {
            int n = 0;
            for (const char *c : kDocLayout) {
                CopyColumn(tr, base, c);
                // The list has 90 columns, so posting at the 45th splits it into two equal
                // updates. Edit() must follow at once, as the remaining columns are written to the
                // same row.
                if (++n == 45) {
                    Diag(QStringLiteral("PrePosting to avoid too many changes in one update"));
                    tr.Post();
                    tr.Edit();
                }
            }
            for (const char *c : kDocTexts)
                if (Field *f = tr.FindField(QLatin1String(Col(c, "Original"))))
                    f->SetValue(baseText(c));
            for (const DocSection &s : kDocSections)
                if (Field *f = tr.FindField(QLatin1String(Col(s.name, "Original"))))
                    f->SetValue(baseText(s.name));
            // Closes this batch too, so that the comparisons below start a fresh update with few
            // columns in it.
            tr.Post();
            tr.Edit();
        }
        // Parallel to kDocTexts: entry i here reports text i there. The order also matters to the
        // loop, which takes 0 and 1 as the contents and index titles, 2 as the PDF title, and 3
        // and 4 as PDF subject and keywords. Change both lists and those tests together.
        static const char *const lines[] = {"    CHANGE! TOC Title has changed from ", "    CHANGE! Index Title has changed from ",
                                            "    CHANGE! PDF Title has changed from ", "    CHANGE! PDF Subject has changed from ",
                                            "    CHANGE! PDF Keywords has changed from "};
        for (int i = 0; i < 5; ++i) {
            const QByteArray original = Col(kDocTexts[i], "Original");
            const QString old = Text(tr, original.constData());
            const QString now = baseText(kDocTexts[i]).toString();
            if (old == now)
                continue;
            log.Alert(QLatin1String(lines[i]) + Q(old) + QStringLiteral(" to ") + Q(now));
            tr.FieldByName(QLatin1String(original)).SetAsString(now);
            changed = untranslated = true;
            // With an untouched PDF part, a new title brings all three PDF texts and the PDF
            // options over at once. Since the originals of subject and keywords are then current,
            // the passes for i = 3 and i = 4 find no difference and log no alert of their own.
            if (i == 2 && tr.FieldByName(u"PDFStatusIndex").AsInteger() == 0) {
                for (const char *c : {"PDFTitle", "PDFSubject", "PDFKeywords"}) {
                    tr.FieldByName(QLatin1String(Col(c, "Original"))).SetValue(baseText(c));
                    tr.FieldByName(QLatin1String(Col(c, "Translated"))).SetValue(baseText(c));
                }
                for (const char *c : kDocPdf)
                    CopyColumn(tr, base, c);
            }
            if (!UpdateIcons)
                continue;
            // A changed contents or index title resets the shared MiscStatusIndex. A changed PDF
            // title lowers status 2 to 1 and sets other values to 0, whereas a changed subject or
            // keywords text sets 0 directly. If title and keywords both change at status 2, the
            // value goes to 1 and then to 0.
            if (i < 2)
                tr.FieldByName(u"MiscStatusIndex").SetAsInteger(0);
            else if (i == 2)
                tr.FieldByName(u"PDFStatusIndex").SetAsInteger(tr.FieldByName(u"PDFStatusIndex").AsInteger() == 2 ? 1 : 0);
            else
                tr.FieldByName(u"PDFStatusIndex").SetAsInteger(0);
        }
        tr.FieldByName(u"TrRevision").SetAsString(revision);
        for (const DocSection &s : kDocSections) {
            const QByteArray modified = Col(s.name, "Modified");
            // Sections are compared by the project's modification time, not by their content. The
            // test is for inequality, so an older time in the project counts as a change as well.
            const QDateTime now = base.IsEmpty() ? QDateTime() : base.FieldByName(QLatin1String(modified)).AsDateTime();
            const bool differs = tr.FieldByName(QLatin1String(modified)).AsDateTime() != now;
            // A section the translator has worked on keeps its translated text; it only gets the
            // new original, the new time and an alert. Storing the time is what keeps the next run
            // from reporting the same change again.
            if (tr.FieldByName(QLatin1String(s.status)).AsInteger() != 0) {
                if (!differs)
                    continue;
                log.Alert(QLatin1String(s.line));
                tr.FieldByName(QLatin1String(Col(s.name, "Original"))).SetValue(baseText(s.name));
                tr.FieldByName(QLatin1String(modified)).SetAsDateTime(now);
                changed = true;
                if (UpdateIcons)
                    tr.FieldByName(QLatin1String(s.status)).SetAsInteger(0);
            } else {
                if (differs)
                    untranslated = true;
                // Done even when the times are equal. With another language as base, its text can
                // change without the project's time moving, and an untouched section still picks
                // that up.
                tr.FieldByName(QLatin1String(modified)).SetAsDateTime(now);
                tr.FieldByName(QLatin1String(Col(s.name, "Original"))).SetValue(baseText(s.name));
                tr.FieldByName(QLatin1String(Col(s.name, "Translated"))).SetValue(baseText(s.name));
            }
        }
        tr.Post();
        Summary(changed, untranslated, QStringLiteral("    Some Un-translated text"));
    } else {
        AreaAdded(QStringLiteral("Documentation"));
        Append(tr, QStringLiteral("TranslatedDocumentation"));
        tr.FieldByName(u"TrLanguage").SetAsString(language);
        tr.FieldByName(u"TrRevision").SetAsString(revision);
        // If the project has no documentation row, the new row is posted with just language and
        // revision set here.
        if (!base.IsEmpty()) {
            for (const char *c : kDocLayout)
                CopyColumn(tr, base, c);
            for (const char *c : kDocPdf)
                CopyColumn(tr, base, c);
            for (const char *c : kDocTexts) {
                tr.FieldByName(QLatin1String(Col(c, "Original"))).SetValue(baseText(c));
                tr.FieldByName(QLatin1String(Col(c, "Translated"))).SetValue(baseText(c));
            }
            for (const DocSection &s : kDocSections) {
                tr.FieldByName(QLatin1String(Col(s.name, "Original"))).SetValue(baseText(s.name));
                tr.FieldByName(QLatin1String(Col(s.name, "Translated"))).SetValue(baseText(s.name));
                CopyColumn(tr, base, Col(s.name, "Modified").constData());
            }
            // HelpText is copied only when the row is created. The update branch above never
            // writes it, so later changes in the project don't reach an existing translation
            // through this method.
            CopyColumn(tr, base, "HelpText");
        }
        tr.Post();
    }
}

// ---------------- web site ----------------

void TCascade::Run::Website()
{
    Diag(QStringLiteral("Copying Wesbite now..."));
    DataSet tr, base, oth;
    OpenArea(tr, base, oth, QStringLiteral("select * from Website"), QStringLiteral("TranslatedWebsite"));
    base.First();
    auto baseValue = [&](const char *projectName, const char *otherName) {
        return SingleRowBase(base, oth, projectName, otherName);
    };
    const QString title = baseValue("TitleText", "TitleTextTranslated").toString();
    const QString copyright = baseValue("CopyrightText", "CopyrightTextTranslated").toString();
    const QVariant top = baseValue("RV", "RVTranslated");
    // Colours, width and images have one column each. Fonts and sizes have a pair in the
    // translation, so TitleFont of the project fills both TitleFontOriginal and
    // TitleFontTranslated.
    auto copySettings = [&] {
        for (const char *c : {"BackColor", "Width", "ActiveColor", "LastVisitedColor"})
            CopyColumn(tr, base, c);
        for (const char *c : {"TitleFont", "TitleSize", "HeadingFont", "HeadingSize", "CopyrightFont", "CopyrightSize", "IFont",
                              "ISize", "SFont", "SSize"}) {
            CopyColumn(tr, Col(c, "Original").constData(), base, c);
            CopyColumn(tr, Col(c, "Translated").constData(), base, c);
        }
        for (const char *c : {"TitleColor", "HeadingColor", "CopyrightColor", "ImageClosed", "ImageOpen", "ImageTopic"})
            CopyColumn(tr, base, c);
    };
    const QDateTime modified = base.IsEmpty() ? QDateTime() : base.FieldByName(u"RVModified").AsDateTime();
    if (!tr.IsEmpty()) {
        bool changed = false, untranslated = false;
        tr.Edit();
        if (tr.FieldByName(u"MiscStatusIndex").AsInteger() == 0) {
            copySettings();
            tr.FieldByName(u"TitleTextTranslated").SetAsString(title);
            tr.FieldByName(u"TitleTextOriginal").SetAsString(title);
            tr.FieldByName(u"CopyrightTextTranslated").SetAsString(copyright);
            tr.FieldByName(u"CopyrightTextOriginal").SetAsString(copyright);
            tr.FieldByName(u"RVOriginal").SetValue(top);
        }
        // Reached with a difference only when the translator has worked on the row. The translated
        // title stays as it is; just the original is replaced, after the alert has quoted its old
        // value.
        if (Text(tr, "TitleTextOriginal") != title) {
            log.Alert(QStringLiteral("    CHANGE! Title has changed from ") + Q(Text(tr, "TitleTextOriginal")) + QStringLiteral(" to ")
                      + Q(title));
            tr.FieldByName(u"TitleTextOriginal").SetAsString(title);
            changed = true;
            // Status 0 does more than change an icon: if it is still 0 at the next run, the block
            // above copies the base texts over the translated ones.
            if (UpdateIcons)
                tr.FieldByName(u"MiscStatusIndex").SetAsInteger(0);
        }
        if (Text(tr, "CopyrightTextOriginal") != copyright) {
            log.Alert(QStringLiteral("    CHANGE! Copyright Text has changed from ") + Q(Text(tr, "CopyrightTextOriginal"))
                      + QStringLiteral(" to ") + Q(copyright));
            tr.FieldByName(u"CopyrightTextOriginal").SetAsString(copyright);
            changed = true;
            if (UpdateIcons)
                tr.FieldByName(u"MiscStatusIndex").SetAsInteger(0);
        }
        const bool differs = tr.FieldByName(u"RVModified").AsDateTime() != modified;
        // The top section is judged by RVModified alone. Once touched, it keeps RVTranslated and
        // receives the new original and time; while untouched, original, translation and time all
        // follow the base.
        if (tr.FieldByName(u"TopStatusIndex").AsInteger() != 0) {
            if (differs) {
                log.Alert(QStringLiteral("    CHANGE! Top Section has changed"));
                tr.FieldByName(u"RVModified").SetAsDateTime(modified);
                tr.FieldByName(u"RVOriginal").SetValue(top);
                changed = true;
                if (UpdateIcons)
                    tr.FieldByName(u"TopStatusIndex").SetAsInteger(0);
            }
        } else {
            if (differs)
                untranslated = true;
            tr.FieldByName(u"RVModified").SetAsDateTime(modified);
            tr.FieldByName(u"RVOriginal").SetValue(top);
            tr.FieldByName(u"RVTranslated").SetValue(top);
        }
        tr.Post();
        Summary(changed, untranslated, QStringLiteral("    Some Un-translated text was changed"));
    } else {
        AreaAdded(QStringLiteral("Website"));
        Append(tr, QStringLiteral("TranslatedWebsite"));
        tr.FieldByName(u"TrLanguage").SetAsString(language);
        tr.FieldByName(u"TrRevision").SetAsString(revision);
        copySettings();
        tr.FieldByName(u"TitleTextOriginal").SetAsString(title);
        tr.FieldByName(u"TitleTextTranslated").SetAsString(title);
        tr.FieldByName(u"CopyrightTextOriginal").SetAsString(copyright);
        tr.FieldByName(u"CopyrightTextTranslated").SetAsString(copyright);
        tr.FieldByName(u"RVOriginal").SetValue(top);
        tr.FieldByName(u"RVTranslated").SetValue(top);
        tr.FieldByName(u"RVModified").SetAsDateTime(modified);
        tr.Post();
    }
}

// ---------------- variables ----------------

void TCascade::Run::Variables()
{
    // Rows are paired by ID, and the project's Modified time decides whether a variable has
    // changed. The replacement text itself is handled as bytes and isn't compared.
    Diag(QStringLiteral("Copying Variables now..."));
    DataSet tr, base, oth;
    OpenArea(tr, base, oth, QStringLiteral("select * from Variables"), QStringLiteral("TranslatedVariables"));
    // With another language as base, the text is its translated replacement for the same ID. A
    // variable missing there gives an empty value, which is stored as empty bytes.
    auto baseText = [&]() -> QVariant {
        if (useBase)
            return base.FieldByName(u"ReplaceWith").Value();
        return oth.Locate(QStringLiteral("ID"), base.FieldByName(u"ID").AsInteger()) ? oth.FieldByName(u"ReplaceWithTranslated").Value()
                                                                                      : QVariant();
    };
    // Uses the current row of base. Modified is copied along with the text, so the next run sees
    // equal times and leaves the row alone.
    auto insertRow = [&] {
        Append(tr, QStringLiteral("TranslatedVariables"));
        tr.FieldByName(u"TrLanguage").SetAsString(language);
        tr.FieldByName(u"TrRevision").SetAsString(revision);
        for (const char *c : {"ID", "ParentID", "Variable", "Description", "Modified"})
            CopyColumn(tr, base, c);
        const QVariant text = baseText();
        // ReplaceWith is a memo in the project and a blob here: the bytes stay as they are.
        const QByteArray bytes = text.typeId() == QMetaType::QString ? text.toString().toUtf8() : text.toByteArray();
        tr.FieldByName(u"ReplaceWithOriginal").SetAsBytes(bytes);
        tr.FieldByName(u"ReplaceWithTranslated").SetAsBytes(bytes);
        tr.Post();
    };
    // The same conversion as in insertRow, so an updated row ends up with the same bytes as a
    // newly inserted one: text becomes UTF-8, other values keep their bytes.
    auto bytesOf = [](const QVariant &v) { return v.typeId() == QMetaType::QString ? v.toString().toUtf8() : v.toByteArray(); };
    if (existing) {
        bool changed = false, untranslated = false;
        DeleteOrphans(tr, IdsOf(base), log, QStringLiteral("Variable"), "Variable", changed);
        for (base.First(); !base.Eof(); base.Next()) {
            if (AddIfNew(tr, base, insertRow, QStringLiteral("Variable"), Text(base, "Variable"), changed))
                continue;
            // Equal times skip the row before Edit(), so none of its columns is refreshed, not
            // even when the other language's text has changed in the meantime.
            if (tr.FieldByName(u"Modified").AsDateTime() == base.FieldByName(u"Modified").AsDateTime())
                continue;
            tr.Edit();
            const QByteArray text = bytesOf(baseText());
            // A variable with a status other than 0 keeps its translation and is only reported;
            // one with status 0 takes the new text. The original and the time are updated for both
            // below.
            if (tr.FieldByName(u"StatusIndex").AsInteger() != 0) {
                log.Alert(QStringLiteral("    CHANGE! Variable: ") + Q(Text(base, "Variable")) + QStringLiteral(" has changed\""));
            } else {
                tr.FieldByName(u"ReplaceWithTranslated").SetAsBytes(text);
                untranslated = true;
            }
            tr.FieldByName(u"ReplaceWithOriginal").SetAsBytes(text);
            CopyColumn(tr, base, "Modified");
            MarkChanged(tr, changed);
            tr.Post();
        }
        Summary(changed, untranslated, QStringLiteral("    Some Un-translated text"));
    } else {
        AreaAdded(QStringLiteral("Variables"));
        for (base.First(); !base.Eof(); base.Next())
            insertRow();
    }
    Diag(QStringLiteral("Forcing Refresh of V Status Index Count."));
    Recount(QStringLiteral("TranslatedVariables"), "VR", "VA", "VG");
    Diag(QStringLiteral("Status Index Count Refreshed."));
}

// ---------------- strings ----------------

void TCascade::Run::Strings()
{
    // Strings are taken from the project only; unlike the other translated texts, they have no
    // path through another language. Rows are removed by StringID but paired by ID when changes
    // are looked for.
    Diag(QStringLiteral("Copying Strings now..."));
    DataSet tr, base;
    OpenTr(tr, QStringLiteral("TranslatedStrings"), QStringLiteral(" order by StringID"));
    const int size = tr.FieldByName(u"TranslatedString").Size();
    Diag(QStringLiteral("TranslatedString FieldSize=") + QString::number(size));
    // A column 50 characters wide is widened to 255 so that longer strings fit. The dataset is
    // closed before the table is altered and opened again afterwards, as the code below needs it
    // open and with the new field size.
    if (size == 50) {
        Diag(QStringLiteral("Altering Field Size"));
        tr.Close();
        dm.dbTr.Execute(QStringLiteral("ALTER TABLE TranslatedStrings ALTER COLUMN TranslatedString TEXT(255)"));
        OpenTr(tr, QStringLiteral("TranslatedStrings"), QStringLiteral(" order by StringID"));
    }
    OpenBase(base, QStringLiteral("select * from Strings"));
    Diag(QStringLiteral("Deleting any StringIDs from TR that may have been deleted from Strings"));
    // Case is folded on both sides, so a StringID that differs only in upper and lower case isn't
    // taken for a deleted one. The loop further down then stores the project's spelling.
    QSet<QString> stringIds;
    for (base.First(); !base.Eof(); base.Next())
        stringIds.insert(Text(base, "StringID").toCaseFolded());
    bool changed = false;
    // The loop has no step of its own because Delete() leaves the cursor on the row that followed.
    // Calling Next() after a deletion as well would pass over that row unchecked.
    for (tr.First(); !tr.Eof();) {
        if (stringIds.contains(Text(tr, "StringID").toCaseFolded())) {
            tr.Next();
            continue;
        }
        log.Alert(QStringLiteral("    Deleted StringID: ") + Text(tr, "StringID"));
        tr.Delete();
        changed = true;
    }
    // CascadeLock may be absent from the table, so its presence is looked up once and tested
    // before the column is read.
    const bool hasLock = tr.FindField(u"CascadeLock") != nullptr;
    auto insertRow = [&](bool newLanguage) {
        Append(tr, QStringLiteral("TranslatedStrings"));
        tr.FieldByName(u"TrLanguage").SetAsString(language);
        tr.FieldByName(u"TrRevision").SetAsString(revision);
        for (const char *c : {"ID", "ParentID", "Modified", "StringID", "Notes"})
            CopyColumn(tr, base, c);
        // A new language starts with status 0 throughout. A string added to an existing
        // translation gets an explicit 0 only with UpdateIcons; otherwise the value that the
        // appended row came with stays.
        if (newLanguage || UpdateIcons)
            tr.FieldByName(u"StatusIndex").SetAsInteger(0);
        CopyColumn(tr, "OriginalString", base, "String");
        CopyColumn(tr, "TranslatedString", base, "String");
        tr.Post();
    };
    if (existing) {
        Diag(QStringLiteral("Looking for changes in Strings"));
        for (base.First(); !base.Eof(); base.Next()) {
            Diag(QStringLiteral("  ID=") + base.FieldByName(u"ID").AsString());
            // No row with this ID means that the string is new to the translation. After a
            // successful Locate(), tr stands on the matching row for the Edit() below.
            if (!tr.Locate(QStringLiteral("ID"), base.FieldByName(u"ID").AsInteger())) {
                Diag(QStringLiteral("Added New String: ") + Text(base, "StringID"));
                log.Alert(QStringLiteral("    Added New StringID: ") + Text(base, "StringID"));
                insertRow(false);
                changed = true;
                continue;
            }
            tr.Edit();
            CopyColumn(tr, base, "Notes");
            if (Text(tr, "StringID") != Text(base, "StringID"))
                CopyColumn(tr, base, "StringID");
            const QString now = Text(base, "String");
            const QString old = Text(tr, "OriginalString");
            if (old != now) {
                const int st = tr.FieldByName(u"StatusIndex").AsInteger();
                // Say the project's string goes from "Save" to "Save all". At status 2 the
                // translation stays, an alert is logged and the status drops to 1. At status 0 the
                // translated string becomes "Save all", with only a diagnostic line. At status 1
                // the alert is logged and the status stays.
                if (st != 0) {
                    log.Alert(QStringLiteral("    CHANGE! StringID: [") + Text(tr, "StringID") + QStringLiteral("] String has changed from ")
                              + Q(old) + QStringLiteral(" to ") + Q(now));
                } else {
                    Diag(QStringLiteral("Assigning TranslatedString: ") + Text(tr, "TranslatedString") + QStringLiteral(" -> ") + now);
                    tr.FieldByName(u"TranslatedString").SetAsString(now);
                }
                // A locked row keeps its stored original, so the next run finds the same
                // difference again. The lock covers this column only: alert, status and an
                // untouched translation are handled as for other rows.
                if (!(hasLock && tr.FieldByName(u"CascadeLock").AsBoolean()))
                    tr.FieldByName(u"OriginalString").SetAsString(now);
                // Unlike the status resets in Documentation() and Website(), this one doesn't
                // depend on UpdateIcons.
                if (st == 2)
                    tr.FieldByName(u"StatusIndex").SetAsInteger(1);
                tr.FieldByName(u"TrRevision").SetAsString(revision);
                changed = true;
            }
            tr.Post();
        }
        // Deletions before the loop set the same flag, so this line appears only if nothing was
        // added, deleted or changed.
        if (!changed)
            log.Line(QStringLiteral("    No changes"));
    } else {
        AreaAdded(QStringLiteral("Strings"));
        for (base.First(); !base.Eof(); base.Next())
            insertRow(true);
    }
    Diag(QStringLiteral("Forcing Refresh of Strings Status Index Count."));
    Recount(QStringLiteral("TranslatedStrings"), "StringsR", "StringsA", "StringsG");
    Diag(QStringLiteral("Status Index Count Refreshed."));
}

// ---------------- images ----------------

void TCascade::Run::Images(const QString &imagesFolder)
{
    // Brings the shared images into the language's folder. It works from the shared folder's list,
    // so images that exist only in the language's folder are neither touched nor removed. These
    // are plain file operations, which a database rollback doesn't undo.
    const QString source = dm.Host().kxIni ? dm.Host().kxIni->DirSharedImages : QString();
    Diag(QStringLiteral("Copying Images from: ") + source);
    Diag(QStringLiteral("                 to: ") + imagesFolder);
    bool copied = false;
    // The test for an empty path matters: QDir takes an empty path as the current directory, whose
    // files would then be copied. Hidden files are included, subfolders are not.
    const QFileInfoList entries = source.isEmpty() ? QFileInfoList() : QDir(source).entryInfoList(QDir::Files | QDir::Hidden);
    for (const QFileInfo &from : entries) {
        const QString name = from.fileName();
        const QString to = imagesFolder + QLatin1Char('/') + name;
        // A missing image is added whatever UpdateImages says; the option only governs replacing a
        // file that is already there.
        if (!QFileInfo::exists(to)) {
            log.Line(QStringLiteral("    Added: ") + name);
            FileCopy(from.absoluteFilePath(), to);
            copied = true;
            continue;
        }
        if (!UpdateImages)
            continue;
        const QDateTime dtFrom = GetFileDate(from.absoluteFilePath());
        const QDateTime dtTo = GetFileDate(to);
        Diag(name + QStringLiteral(": dtFrom ") + dtFrom.toString(Qt::ISODate));
        Diag(imagesFolder + QStringLiteral(": dtTo ") + dtTo.toString(Qt::ISODate));
        // Only a strictly newer shared image replaces the language's copy. A newer copy in the
        // translation is kept, and equal dates lead to neither branch, so unchanged files aren't
        // copied again or logged.
        if (dtTo > dtFrom) {
            Diag(QStringLiteral("Translation image is newer, so we dont overwrite"));
        } else if (dtFrom > dtTo) {
            Diag(QStringLiteral("Image will be overwritten"));
            log.Line(QStringLiteral("    Updated: ") + name);
            // The old file is removed first so that the copy doesn't meet an existing target.
            QFile::remove(to);
            FileCopy(from.absoluteFilePath(), to);
            copied = true;
        }
    }
    if (!copied)
        log.Line(QStringLiteral("    No changes"));
}

} // namespace qv
