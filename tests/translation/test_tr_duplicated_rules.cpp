// Deal with Duplicated Text without the window: the options and their properties, and the
// matching rules of each target kind on a small translation database built here.

#include "pages/qv_PageBlob.h"
#include "platform/database/Connection.h"
#include "platform/database/DataSet.h"
#include "platform/database/Field.h"
#include "platform/richtext/RVStream.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/richtext/formats/RVPrint.h"
#include "platform/system/Exception.h"
#include "common/qv_UITexts.h"
#include "translation/qv_TrDuplicatedText.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qv::test {

namespace {

// Builds a region as the tables store it: one item per paragraph in the given text style, saved as
// RVF and then compressed.
QByteArray Region(const QStringList &paragraphs, int style = 0)
{
    RVDocument doc;
    // Styles are added until the index style exists, since an item may only refer to a style the
    // document has. For style 3 that means at least four styles.
    while (doc.Style().TextStyles.Count() <= style) {
        doc.Style().TextStyles.Add(doc.Style().TextStyles[0]);
        // The count already includes the new copy, so each added style gets a size of its own: the
        // fourth one is 4 larger than style 0. A replacement that lost the item's style could then
        // be told apart.
        doc.Style().TextStyles[doc.Style().TextStyles.Count() - 1].Size += doc.Style().TextStyles.Count();
    }
    for (const QString &p : paragraphs)
        doc.AddNL(p, style, 0);
    return CompressStream(RVStream::SaveRVF(doc));
}

// Lets the tests compare blobs as plain text, with paragraphs joined by a carriage return and line
// feed.
QString RegionText(const QByteArray &blob) { return DupRegionText(blob); }

// A translation database with just the columns the run reads and writes.
class DupDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The string lists must exist before a language is loaded into them. English is loaded
        // because the report lines are compared with their English wording.
        CreateUIStringLists();
        ASSERT_TRUE(LoadUILanguage(QStringLiteral("English")));
        ASSERT_TRUE(tmp.isValid());
        db.Open(tmp.path() + QStringLiteral("/tr.mdb"), OpenMode::Create);
        // The title columns compare without regard to case in SQL. An exact match is therefore
        // something the run has to ensure itself, which the topic titled in lower case checks
        // further down.
        db.Execute(QStringLiteral("CREATE TABLE TranslatedTopics (ID INTEGER PRIMARY KEY, TrLanguage TEXT COLLATE NOCASE, "
                                  "TrRevision TEXT, StatusIndex INTEGER, OriginalTitle TEXT COLLATE NOCASE, "
                                  "TranslatedTitle TEXT COLLATE NOCASE, RVNonscrollOriginal BLOB, RVNonscrollTranslation BLOB, "
                                  "RVTranslation BLOB)"));
        db.Execute(QStringLiteral("CREATE TABLE TranslatedPopups (ID INTEGER PRIMARY KEY, TrLanguage TEXT, TrRevision TEXT, "
                                  "StatusIndex INTEGER, OriginalTitle TEXT, TranslatedTitle TEXT, RVTranslation BLOB)"));
        db.Execute(QStringLiteral("CREATE TABLE TranslatedKeys (ID INTEGER PRIMARY KEY, TrLanguage TEXT, TrRevision TEXT, "
                                  "StatusIndex INTEGER, KeywordOriginal TEXT, KeywordTranslated TEXT)"));
        db.Execute(QStringLiteral("CREATE TABLE TranslatedStrings (ID INTEGER PRIMARY KEY, TrLanguage TEXT, TrRevision TEXT, "
                                  "StatusIndex INTEGER, OriginalString TEXT, TranslatedString TEXT)"));
    }
    // Language and revision are the same for all rows. The values go in by position, so their
    // order has to follow the CREATE TABLE statement, and blobs left out are stored empty.
    void Topic(int id, int status, const QString &original, const QString &translated, const QByteArray &nsOriginal = {},
               const QByteArray &nsTranslation = {}, const QByteArray &text = {})
    {
        ParameterList p;
        p.SetValue(QStringLiteral("I"), id);
        p.SetValue(QStringLiteral("S"), status);
        p.SetValue(QStringLiteral("O"), original);
        p.SetValue(QStringLiteral("T"), translated);
        p.SetValue(QStringLiteral("A"), nsOriginal);
        p.SetValue(QStringLiteral("B"), nsTranslation);
        p.SetValue(QStringLiteral("R"), text);
        db.Execute(QStringLiteral("INSERT INTO TranslatedTopics VALUES (:I, 'German', '1.0', :S, :O, :T, :A, :B, :R)"), p);
    }
    void Popup(int id, int status, const QString &title, const QByteArray &text)
    {
        ParameterList p;
        p.SetValue(QStringLiteral("I"), id);
        p.SetValue(QStringLiteral("S"), status);
        p.SetValue(QStringLiteral("O"), title);
        p.SetValue(QStringLiteral("R"), text);
        // The title is bound to both title columns, so a popup's title counts as not yet
        // translated.
        db.Execute(QStringLiteral("INSERT INTO TranslatedPopups VALUES (:I, 'German', '1.0', :S, :O, :O, :R)"), p);
    }
    void Row(const char *table, int id, int status, const QString &original, const QString &translated)
    {
        ParameterList p;
        p.SetValue(QStringLiteral("I"), id);
        p.SetValue(QStringLiteral("S"), status);
        p.SetValue(QStringLiteral("O"), original);
        p.SetValue(QStringLiteral("T"), translated);
        // A table name cannot be a bound parameter, so it is pasted into the statement. The helper
        // fits the keyword and string tables, which share the same six-column layout.
        db.Execute(QStringLiteral("INSERT INTO %1 VALUES (:I, 'German', '1.0', :S, :O, :T)").arg(QLatin1String(table)), p);
    }
    QVariant Value(const QString &sql)
    {
        DataSet q(&db);
        q.SetCommandText(sql);
        q.Open();
        // No row gives an invalid QVariant, which differs from a row holding an empty text. Values
        // come back as text, so numbers are compared as strings, and a query can join text and
        // status: Einleitung2 is Einleitung with status 2.
        return q.IsEmpty() ? QVariant() : q.Fields(0).AsString();
    }
    QByteArray Blob(const QString &sql)
    {
        DataSet q(&db);
        q.SetCommandText(sql);
        q.Open();
        // Here a missing row and an empty blob look alike, so a test has to name a row it has
        // inserted.
        return q.IsEmpty() ? QByteArray() : q.Fields(0).AsBytes();
    }
    // One run with the options; the keyword and string datasets open as the language's are.
    bool Run(const TDupOptions &o, std::function<bool()> cancel = {})
    {
        // The run works on keyword and string datasets that are already open, and this method
        // closes them again. A test calling a routine directly afterwards must reopen the one it
        // needs.
        keys.SetConnection(&db);
        keys.SetCommandText(QStringLiteral("select * from TranslatedKeys"));
        keys.Open();
        strings.SetConnection(&db);
        strings.SetCommandText(QStringLiteral("select * from TranslatedStrings"));
        strings.Open();
        // The object stays in a member so that its totals can be read after the run. A new one
        // starts with fresh totals, while the report and errors keep growing within a test.
        run = std::make_unique<TDuplicatedTextRun>(db, x, x2, keys, strings, report);
        run->Options = o;
        run->Cancelled = std::move(cancel);
        // The callback is copied here, so a test has to set titleSeen before it calls Run.
        run->ShowTitle = titleSeen;
        run->LogError = [this](const QString &l) { errors << l; };
        const bool done = run->Run();
        // The summary is a separate step and follows only a completed run; a cancelled one leaves
        // the report without it.
        if (done)
            run->WriteSummary();
        keys.Close();
        strings.Close();
        return done;
    }
    QStringList ReportLines() const
    {
        QStringList lines = report.Doc.GetPlainText().split(QStringLiteral("\r\n"));
        lines.removeAll(QString());
        return lines;
    }
    static TDupOptions Only(int source, bool nonscroll, bool titles, bool index, bool helpText, bool strings)
    {
        // Only the source and the five target boxes are set. The part-translated and translated
        // switches keep their defaults, and a test changes them on the result when it needs
        // others.
        TDupOptions o;
        o.SourceKind = source;
        o.ApplyNonscroll = nonscroll;
        o.ApplyTitles = titles;
        o.ApplyIndex = index;
        o.ApplyHelpText = helpText;
        o.ApplyStrings = strings;
        return o;
    }

    // Members are destroyed in reverse order, so the datasets and then the connection go before
    // the folder that holds the database file.
    QTemporaryDir tmp;
    Connection db;
    DataSet x, x2, keys, strings;
    TDupReport report;
    std::unique_ptr<TDuplicatedTextRun> run;
    QStringList errors;
    std::function<void(const QString &)> titleSeen;
};

} // namespace

TEST(DuplicatedTextOptions, PropertiesChooseTheSourceAndTheBoxes)
{
    // Each case gives the stored project properties by number and the options expected from them;
    // a number left out stands for a property that was never set.
    struct Case {
        const char *name;
        QMap<int, QString> props;
        int source;
        bool usePart, applyPart, applyTr, ns, titles;
    } cases[] = {
        {"empty: defaults", {}, TDupOptions::Titles, true, true, false, true, true},
        {"1 is nonscroll", {{129, "1"}}, TDupOptions::Nonscroll, true, true, false, true, true},
        {"2 is index", {{129, "2"}}, TDupOptions::Index, true, true, false, true, true},
        {"text is titles", {{129, "abc"}}, TDupOptions::Titles, true, true, false, true, true},
        {"only No unticks", {{130, "No"}, {131, "no"}, {133, "N"}, {134, "No"}}, TDupOptions::Titles, false, true, false, true,
         false},
        {"only Yes ticks 132", {{132, "Y"}}, TDupOptions::Titles, true, true, false, true, true},
        {"Yes ticks 132", {{132, "Yes"}}, TDupOptions::Titles, true, true, true, true, true},
    };
    for (const Case &c : cases) {
        // A missing key yields an empty string, which leaves each option at its default. The words
        // are matched exactly: No unticks 130, but no in 131 and N in 133 change nothing, and Y
        // does not tick 132.
        const TDupOptions o = TDupOptions::FromProperties([&](int n) { return c.props.value(n); });
        EXPECT_EQ(o.SourceKind, c.source) << c.name;
        EXPECT_EQ(o.UsePartToo, c.usePart) << c.name;
        EXPECT_EQ(o.ApplyToPart, c.applyPart) << c.name;
        EXPECT_EQ(o.ApplyToTranslated, c.applyTr) << c.name;
        EXPECT_EQ(o.ApplyNonscroll, c.ns) << c.name;
        EXPECT_EQ(o.ApplyTitles, c.titles) << c.name;
    }
    // Stored back as the numbers and Yes/No.
    TDupOptions o;
    o.SourceKind = TDupOptions::Index;
    o.ApplyToTranslated = true;
    o.ApplyStrings = false;
    QMap<int, QString> stored;
    // The object starts from the defaults with three fields changed, so the result shows both
    // changed and untouched options being written.
    o.ToProperties([&](int n, const QString &v) { stored[n] = v; });
    EXPECT_EQ(stored.value(129), "2");
    EXPECT_EQ(stored.value(132), "Yes");
    EXPECT_EQ(stored.value(137), "No");
    EXPECT_EQ(stored.value(130), "Yes");
    // Nine entries are the source kind and the eight yes/no options, so the defaults are stored
    // too.
    EXPECT_EQ(stored.size(), 9);
}

TEST(DuplicatedTextOptions, TargetModeAndStatuses)
{
    // The array is indexed by status: 0 untranslated, 1 part-translated, 2 translated. The mode is
    // a single number, and ticking translated gives 3 whether or not part-translated is ticked, so
    // 2 does not occur here.
    struct Case {
        bool part, translated;
        int mode;
        bool admits[3];
    } cases[] = {
        {false, false, 0, {true, false, false}},
        {true, false, 1, {true, true, false}},
        {true, true, 3, {true, true, true}},
        {false, true, 3, {true, true, true}}, // Translated alone still treats part-translated
    };
    for (const Case &c : cases) {
        TDupOptions o;
        o.ApplyToPart = c.part;
        o.ApplyToTranslated = c.translated;
        EXPECT_EQ(o.TargetMode(), c.mode);
        // All three statuses are tried in each mode: mode 1 admits 0 and 1 but refuses 2.
        for (int s = 0; s < 3; ++s)
            EXPECT_EQ(DupTargetAdmits(o.TargetMode(), s), c.admits[s]) << "mode " << c.mode << " status " << s;
    }
    TDupOptions o;
    o.UsePartToo = false;
    // The threshold is the lowest status a source may have, so 2 demands a finished translation
    // and 1 accepts a part-translated one as well.
    EXPECT_EQ(o.SourceThreshold(), 2);
    o.UsePartToo = true;
    EXPECT_EQ(o.SourceThreshold(), 1);
}

TEST(DuplicatedTextOptions, DialogDisablesTheSourceKindsOwnBox)
{
    TfrmTrDuplicatedText d;
    // Property 129 answers 1 for nonscroll and the other properties answer Yes, so the dialog
    // starts with its boxes ticked and only the source decides which one is disabled.
    TDupOptions o = TDupOptions::FromProperties([](int n) { return n == 129 ? QStringLiteral("1") : QStringLiteral("Yes"); });
    d.SetOptions(o);
    EXPECT_TRUE(d.cbxSearchNonscroll->isChecked());
    EXPECT_FALSE(d.xbxApplyNonscroll->isEnabled());
    EXPECT_TRUE(d.xbxApplyTitles->isEnabled());
    EXPECT_TRUE(d.xbxApplyIndex->isEnabled());
    // The source choices exclude one another, so ticking the index releases the nonscroll box and
    // disables the index box in the same step.
    d.cbxSearchIndex->setChecked(true);
    EXPECT_TRUE(d.xbxApplyNonscroll->isEnabled());
    EXPECT_FALSE(d.xbxApplyIndex->isEnabled());
    EXPECT_TRUE(d.xbxApplyHelpText->isEnabled());
    EXPECT_TRUE(d.xbxApplyStrings->isEnabled());
    // Its box is ticked, yet the source kind never applies to itself.
    const TDupOptions back = d.Options();
    // Disabling a box does not clear its tick, so ApplyIndex comes back true. Code that picks
    // targets has to ask Applies, which also compares the kind with the source.
    EXPECT_TRUE(back.ApplyIndex);
    EXPECT_FALSE(back.Applies(TDupOptions::Index));
    EXPECT_TRUE(back.Applies(TDupOptions::Titles));
}

TEST_F(DupDb, TitlesFillEveryTopicStillHoldingTheOriginalExactly)
{
    // Topic 1 is the source. Topics 2 and 3 still hold the original at statuses 0 and 1, topic 4
    // differs from it only in case, and topic 5 is already marked translated.
    Topic(1, 1, "Introduction", "Einleitung");
    Topic(2, 0, "Introduction", "Introduction");
    Topic(3, 1, "Introduction", "Introduction");
    Topic(4, 0, "Introduction", "introduction");
    Topic(5, 2, "Introduction", "Introduction");
    Row("TranslatedKeys", 1, 1, "Introduction", "Introduction");
    // The titles source, part-translated allowed: its own box is ticked but never applies,
    // the keywords are filled.
    TDupOptions o = Only(TDupOptions::Titles, false, true, true, false, false);
    // Topic 1 has status 1 and still counts as a source, because part-translated sources are
    // allowed by default.
    ASSERT_TRUE(Run(o));
    EXPECT_EQ(Value("select TranslatedTitle from TranslatedTopics where ID=2"), "Introduction");
    // A filled keyword is raised to status 2, here from 1, unlike the titles below, which keep
    // theirs.
    EXPECT_EQ(Value("select KeywordTranslated || StatusIndex from TranslatedKeys where ID=1"), "Einleitung2");
    EXPECT_EQ(run->TotalTitles, 0);
    EXPECT_EQ(run->TotalIndex, 1);
    const QStringList lines = ReportLines();
    EXPECT_TRUE(lines.contains("Using Title \"Einleitung\". Replacing \"Introduction\" in the following:")) << lines.join("|").toStdString();
    EXPECT_TRUE(lines.contains("[Index] Original Keyword = \"Introduction\""));
    EXPECT_TRUE(lines.contains("There were 1 changes made to Keywords in the Index."));

    // The same pair through the titles routine: exact matches only, statuses and revisions kept.
    TDuplicatedTextRun r(db, x, x2, keys, strings, report);
    // A direct call bypasses the rule about the source's own kind. In mode 1 it changes topics 2
    // and 3, hence the result 2.
    EXPECT_EQ(r.ApplyTranslationToTitles("Einleitung", "Introduction", 1), 2);
    EXPECT_EQ(Value("select TranslatedTitle || StatusIndex from TranslatedTopics where ID=2"), "Einleitung0");
    EXPECT_EQ(Value("select TranslatedTitle || StatusIndex from TranslatedTopics where ID=3"), "Einleitung1");
    EXPECT_EQ(Value("select TranslatedTitle from TranslatedTopics where ID=4"), "introduction");
    EXPECT_EQ(Value("select TranslatedTitle from TranslatedTopics where ID=5"), "Introduction"); // translated: not in mode 1
    // The replacement must leave the revision alone, so no row may differ from the one inserted.
    EXPECT_EQ(Value("select count(*) from TranslatedTopics where TrRevision<>'1.0'"), "0");
}

TEST_F(DupDb, TitleTargetsKeepTheirStatusAndTheFirstSourceWins)
{
    Topic(1, 2, "Introduction", "Einleitung");
    Topic(2, 2, "Introduction", "Vorwort");   // a later source of the same original
    Topic(3, 0, "Introduction", "Introduction");
    Topic(4, 1, "Intro", "Intro");            // translation equals original: no source
    Topic(5, 0, "Intro", "Intro");
    Topic(6, 2, "", "Leer");                  // empty original: no source
    Topic(7, 1, "Start", "Anfang");           // part-translated: no source without that box
    Topic(8, 0, "Start", "Start");
    // The title routine itself: a second source of the same original finds nothing left.
    TDuplicatedTextRun r(db, x, x2, keys, strings, report);
    // Only topic 3 is open: in mode 1 the two sources are excluded by status 2, and the rest have
    // other originals.
    EXPECT_EQ(r.ApplyTranslationToTitles("Einleitung", "Introduction", 1), 1);
    // Topic 3 now holds Einleitung and no longer its original, so the later source finds no match
    // and returns 0.
    EXPECT_EQ(r.ApplyTranslationToTitles("Vorwort", "Introduction", 1), 0);
    EXPECT_EQ(Value("select TranslatedTitle from TranslatedTopics where ID=3"), "Einleitung");
    EXPECT_EQ(Value("select StatusIndex from TranslatedTopics where ID=3"), "0");

    // A whole run with the keys as target shows which sources qualify.
    Row("TranslatedKeys", 1, 0, "Intro", "Intro");
    Row("TranslatedKeys", 2, 0, "Start", "Start");
    // An empty keyword would match an empty original and take Leer from topic 6, which shows why
    // such a source must be passed over.
    Row("TranslatedKeys", 3, 0, "", "");
    TDupOptions o = Only(TDupOptions::Titles, false, false, true, false, false);
    // The threshold becomes 2, so topic 7 with status 1 may not pass Anfang on to the second
    // keyword.
    o.UsePartToo = false;
    ASSERT_TRUE(Run(o));
    EXPECT_EQ(Value("select KeywordTranslated from TranslatedKeys where ID=1"), "Intro");
    EXPECT_EQ(Value("select KeywordTranslated from TranslatedKeys where ID=2"), "Start");
    EXPECT_EQ(Value("select KeywordTranslated from TranslatedKeys where ID=3"), "");
    // The two sources that do qualify translate Introduction, and no keyword holds that text, so
    // the total stays 0.
    EXPECT_EQ(run->TotalIndex, 0);
}

TEST_F(DupDb, IndexSourceRaisesKeywordsAndStringsToTranslated)
{
    // The first keyword is the source; the other rows hold the same original in varying status,
    // case and table.
    Row("TranslatedKeys", 1, 2, "printing", "Drucken");
    Row("TranslatedKeys", 2, 0, "printing", "printing");
    Row("TranslatedKeys", 3, 1, "printing", "printing");
    Row("TranslatedStrings", 1, 0, "printing", "printing");
    Row("TranslatedStrings", 2, 1, "printing", "printing");
    Row("TranslatedStrings", 3, 0, "printing", "Printing");
    Topic(1, 0, "printing", "printing");
    TDupOptions o = Only(TDupOptions::Index, false, true, true, false, true);
    o.ApplyToPart = false; // mode 0: untranslated targets only
    ASSERT_TRUE(Run(o));
    EXPECT_EQ(Value("select KeywordTranslated from TranslatedKeys where ID=2"), "printing"); // own kind: never a target
    // String 1 is filled and raised from 0 to 2. String 2 has status 1, which mode 0 refuses, and
    // string 3 differs in its capital letter.
    EXPECT_EQ(Value("select TranslatedString || StatusIndex from TranslatedStrings where ID=1"), "Drucken2");
    EXPECT_EQ(Value("select TranslatedString || StatusIndex from TranslatedStrings where ID=2"), "printing1");
    EXPECT_EQ(Value("select TranslatedString from TranslatedStrings where ID=3"), "Printing");
    // The title takes the new text but keeps status 0, as only keywords and strings are raised.
    EXPECT_EQ(Value("select TranslatedTitle || StatusIndex from TranslatedTopics where ID=1"), "Drucken0");
    EXPECT_EQ(run->TotalStrings, 1);
    EXPECT_EQ(run->TotalTitles, 1);
    // The keywords as targets of a titles source.
    Topic(2, 2, "printing", "Drucken");
    TDuplicatedTextRun r(db, x, x2, keys, strings, report);
    keys.SetConnection(&db);
    keys.SetCommandText(QStringLiteral("select * from TranslatedKeys"));
    // The routine works through the keyword dataset, which Run closed at its end, so it has to be
    // open again for this direct call.
    keys.Open();
    // Mode 0 admits keyword 2 alone: keyword 1 is already translated and keyword 3 has status 1.
    EXPECT_EQ(r.ApplyTranslationToIndex("Drucken", "printing", 0), 1);
    keys.Close();
    EXPECT_EQ(Value("select KeywordTranslated || StatusIndex from TranslatedKeys where ID=2"), "Drucken2");
    EXPECT_EQ(Value("select KeywordTranslated || StatusIndex from TranslatedKeys where ID=3"), "printing1");
}

TEST_F(DupDb, DocumentsReplaceWordsInHelpTextAndAnywhereInNonscroll)
{
    // The source: a topic whose title is translated.
    Topic(1, 2, "Help", "Hilfe");
    // The same sentence goes into both regions to show the two rules side by side. The help text
    // also has a paragraph that is nothing but the searched word, in style 3.
    Topic(2, 0, "Other", "Other", {}, Region({"Helpful Help here"}), Region({"Helpful Help here", "Help"}, 3));
    Topic(3, 0, "Broken", "Broken", {}, QByteArray("not a document"), QByteArray("PK\x03\x04 damaged"));
    Popup(1, 0, "A popup", Region({"Press Help."}));
    TDupOptions o = Only(TDupOptions::Titles, true, false, false, true, false);
    ASSERT_TRUE(Run(o));
    // In nonscroll text a match inside a word counts too, so Helpful becomes Hilfeful and this
    // region gives two changes.
    EXPECT_EQ(RegionText(Blob("select RVNonscrollTranslation from TranslatedTopics where ID=2")), "Hilfeful Hilfe here");
    // In help text only whole words match, so Helpful stays while the word beside it and the
    // second paragraph change.
    EXPECT_EQ(RegionText(Blob("select RVTranslation from TranslatedTopics where ID=2")), "Helpful Hilfe here\r\nHilfe");
    // The full stop ends the word, so this match counts and stays behind the replacement. It is
    // the third change in help text, after two in the topic.
    EXPECT_EQ(RegionText(Blob("select RVTranslation from TranslatedPopups where ID=1")), "Press Hilfe.");
    // The whole-text item keeps its style; the stored blob is zipped.
    const QByteArray blob = Blob("select RVTranslation from TranslatedTopics where ID=2");
    // The state starts as Damaged, so the check for Unpacked passes only if the call reports that
    // it really unpacked the blob.
    PageBlobState state = PageBlobState::Damaged;
    RVDocument doc;
    RVStream::LoadRVF(UnCompressStream(blob, &state), doc);
    EXPECT_EQ(state, PageBlobState::Unpacked);
    ASSERT_EQ(doc.ItemCount(), 2);
    EXPECT_EQ(doc.GetItem(1).Text, "Hilfe");
    EXPECT_EQ(doc.GetItem(1).StyleNo, 3);
    // The unreadable blobs count as empty and stay as they were.
    EXPECT_EQ(Blob("select RVNonscrollTranslation from TranslatedTopics where ID=3"), QByteArray("not a document"));
    EXPECT_EQ(run->TotalNonscroll, 2);
    EXPECT_EQ(run->TotalHelpText, 3);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    const QStringList lines = ReportLines();
    // The report has one line for each replacement and not for each document, so two changes in
    // one region list its title twice.
    EXPECT_EQ(lines.count("[Nonscroll] Original Topic Title = \"Other\""), 2);
    EXPECT_EQ(lines.count("[Help Text] Original Topic Title = \"Other\""), 2);
    EXPECT_EQ(lines.count("[Help Text] Original Popup Title = \"A popup\""), 1);
    EXPECT_TRUE(lines.contains("There were 3 changes made in Help Text."));
    EXPECT_TRUE(lines.contains("There were 2 changes made to Nonscroll regions."));
}

TEST_F(DupDb, TextOutsideAnyCodePageMatches)
{
    // Polish, Greek and Japanese originals are searched as the text they are.
    Topic(1, 2, "Zażółć gęślą", "Gelbe Gänse");
    Topic(2, 2, "Καλημέρα", "Guten Morgen");
    Topic(3, 2, "ようこそ", "Willkommen");
    // The first two paragraphs carry further words around the original and the third consists of
    // it alone. Three sources work on this one document in turn, so each has to keep what the one
    // before it changed.
    Topic(4, 0, "x", "x", {}, {}, Region({"Tu: Zażółć gęślą jaźń", "Καλημέρα κόσμε", "ようこそ"}));
    ASSERT_TRUE(Run(Only(TDupOptions::Titles, false, false, false, true, false)));
    // The words next to the matches, jaźń and κόσμε, must survive, which also shows that word
    // limits are found correctly outside Latin text.
    EXPECT_EQ(RegionText(Blob("select RVTranslation from TranslatedTopics where ID=4")),
              QString::fromUtf8("Tu: Gelbe Gänse jaźń\r\nGuten Morgen κόσμε\r\nWillkommen"));
}

TEST_F(DupDb, NonscrollSourceAndAFailingRoutine)
{
    // With nonscroll as the source the pair comes from the two regions, See also and Siehe auch,
    // and the equal titles play no part. Status 1 is enough by default.
    Topic(1, 1, "A", "A", Region({"See also"}), Region({"Siehe auch"}));
    Topic(2, 0, "B", "B", Region({"See also"}), Region({"See also"}));
    Row("TranslatedStrings", 1, 0, "See also", "See also");
    TDupOptions o = Only(TDupOptions::Nonscroll, false, false, false, true, true);
    keys.SetConnection(&db);
    run.reset();
    // The help-text routine fails: logged, counted 0, the run goes on with strings.
    keys.SetCommandText(QStringLiteral("select * from TranslatedKeys"));
    // The run is built by hand because FailHook has to be set before it starts and the fixture's
    // Run offers no place for that. The datasets are therefore opened here as well.
    TDuplicatedTextRun r(db, x, x2, keys, strings, report);
    r.Options = o;
    // The hook receives the name of the routine about to work and throws for one name only, so the
    // other routines run normally.
    r.FailHook = [](const char *routine) {
        if (QLatin1String(routine) == QLatin1String("ApplyTranslationToHelpText"))
            throw Exception(QStringLiteral("disk gone"));
    };
    QStringList logged;
    r.LogError = [&](const QString &l) { logged << l; };
    strings.SetConnection(&db);
    strings.SetCommandText(QStringLiteral("select * from TranslatedStrings"));
    strings.Open();
    keys.Open();
    ASSERT_TRUE(r.Run());
    // The log line is made of the routine's name and the exception's message, and one failure
    // gives exactly one line.
    EXPECT_EQ(logged, QStringList{"ApplyTranslationToHelpText exception: disk gone"});
    EXPECT_EQ(r.TotalHelpText, 0);
    EXPECT_EQ(r.TotalStrings, 1);
    EXPECT_EQ(Value("select TranslatedString from TranslatedStrings where ID=1"), "Siehe auch");
    // Topic 2 still holds the original text, yet nonscroll is the source kind and is not ticked as
    // a target, so its region stays.
    EXPECT_EQ(RegionText(Blob("select RVNonscrollTranslation from TranslatedTopics where ID=2")), "See also");
}

TEST_F(DupDb, CancelKeepsWhatWasDoneAndWritesNoSummary)
{
    Topic(1, 2, "One", "Eins");
    Topic(2, 2, "Two", "Zwei");
    Row("TranslatedKeys", 1, 0, "One", "One");
    Row("TranslatedKeys", 2, 0, "Two", "Two");
    // Cancel is pressed while the second source is searched for.
    bool second = false;
    // The callback sees each source as it comes up, and the flag turns true once the text names
    // the second one, Zwei.
    titleSeen = [&](const QString &t) { second = t.contains("Zwei"); };
    // The run asks this function whether to stop. It reads the flag through a reference, so it
    // changes its answer in the middle of the run.
    const bool done = Run(Only(TDupOptions::Titles, false, false, true, false, false), [&] { return second; });
    EXPECT_FALSE(done);
    // The first source was finished before the cancel, and its change stays in the database rather
    // than being rolled back.
    EXPECT_EQ(Value("select KeywordTranslated from TranslatedKeys where ID=1"), "Eins");
    EXPECT_EQ(Value("select KeywordTranslated from TranslatedKeys where ID=2"), "Two");
    EXPECT_FALSE(ReportLines().contains("Summary"));
}

TEST(DuplicatedTextReport, FileNameHasNoSeparatorsOrColons)
{
    // Slashes become dashes and colons are dropped, so 18:05:33 turns into 180533. Both characters
    // would be trouble in a file name on Windows.
    EXPECT_EQ(DuplicatedTextReportName("17/12/2026 18:05:33"), "DuplicatedText 17-12-2026 180533.rtf");
    // Backslashes are treated like slashes, and the space before PM is kept, so other date formats
    // give a usable name too.
    EXPECT_EQ(DuplicatedTextReportName("2026\\12\\17 6:05 PM"), "DuplicatedText 2026-12-17 605 PM.rtf");
}

} // namespace qv::test
