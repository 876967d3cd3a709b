// The translation pages' shared routines (status groups, translated documents with the
// reduction rule, the copy of the original) on bare editors, and the General tab on the German
// Welcome project: the calling order, its fields, icons, the right-to-left switch and Save All.

#include "TranslationFixture.h"

#include "LogCapture.h"
#include "compiler/qv_HhpFile.h"
#include "common/qv_UITexts.h"
#include "platform/system/CheckedFile.h"
#include "platform/system/Log.h"
#include "platform/richtext/RichViewEdit.h"
#include "translation/qv_MainTrGeneral.h"
#include "translation/qv_TrPageKit.h"
#include "translation/qv_TrPages.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QRegularExpression>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace qv;
using namespace qv::test;

namespace {

// A one-paragraph document whose stream is exactly `size` bytes, with one text style no item uses.
QByteArray RvfOfSize(qint64 size)
{
    // The text is loaded with 0, 0, so nothing refers to the style added at index 1. That gives
    // the reduction one style to drop.
    const auto make = [](int n) {
        RichViewEdit ed;
        ed.Style().TextStyles.Add(RVTextStyle());
        ed.Style().TextStyles[1].FontName = QStringLiteral("Unused Style");
        ed.LoadText(QString(n, QLatin1Char('x')), 0, 0);
        return ed.SaveRVF();
    };
    // The stream's fixed part is measured on a sample: its size less the 1000 letters, at one byte
    // a letter. For 100000 bytes the first guess is then 100000 less that part.
    const qint64 base = make(1000).size() - 1000;
    QByteArray rvf = make(int(size - base));
    // The fixed part can differ a little for a longer text, so the guess is corrected by what the
    // last stream missed: two bytes too many ask for two letters fewer. Eight tries at most are
    // made and the result may still be off, so the caller has to check the size.
    for (int step = 0; step < 8 && rvf.size() != size; ++step)
        rvf = make(int(size - base + (size - rvf.size())));
    return rvf;
}

QByteArray Rvf(const QString &text)
{
    RichViewEdit ed;
    ed.LoadText(text, 0, 0);
    return ed.SaveRVF();
}

// Trimmed, so that line ends at the edges of a document do not count when texts or their lengths
// are compared.
QString Text(RichViewEdit &ed) { return ed.GetPlainText().trimmed(); }

// A page that records what the registry asks of it.
class TRecordingPage : public TTrPage {
public:
    TRecordingPage(QString name, QStringList &calls) : m_name(std::move(name)), m_calls(calls) {}
    QWidget root;
    QWidget *RootPanel() override { return &root; }
    // An entry is the page's name and the call, as in W.LoadFields, so a test can filter the list
    // by page or by call.
    void LoadFields() override { m_calls << m_name + QStringLiteral(".LoadFields"); }
    void SaveChanges() override { m_calls << m_name + QStringLiteral(".SaveChanges"); }
    void UpdateStatuss() override { m_calls << m_name + QStringLiteral(".UpdateStatuss"); }

private:
    QString m_name;
    // One list shared by all pages of a test, which is how the order across pages can be seen. The
    // page only refers to it, so the list has to be declared before the pages and outlive them.
    QStringList &m_calls;
};

// The tests reach the form, the data module and the pages through globals, so each begins with
// Open. Values are changed through the datasets or the page's controls and mostly read back with
// the sqlite3 tool, so that what is compared is what reached the database file and not what a
// dataset still holds in memory.
class TrGeneral : public TranslationTest {
protected:
    // Makes the General tab the current one and lets the waiting events run, so that whatever the
    // change of tab set off is over before a test acts.
    TfrmMain &Open()
    {
        TfrmMain &f = GermanWelcome();
        f.pcMain->setCurrentWidget(f.tsTranslations);
        f.pcTranslations->setCurrentWidget(f.tsTrGeneral);
        QCoreApplication::processEvents();
        return f;
    }
    TfrmMainTrGeneralTitles &Titles() { return *frmMainTrGeneralTitles; }
    TfrmMainTrGeneralAuthor &Author() { return *frmMainTrGeneralAuthor; }
    // One field of the language's TranslatedProject row as the sqlite3 tool reads it.
    QString ProjectRow(const char *field)
    {
        // The name goes into the statement as it stands, so it has to be a column or an SQL
        // expression.
        return Sqlite(dm->db.FileName(),
                      QStringLiteral("select %1 from TranslatedProject where TrLanguage = 'German'").arg(QLatin1String(field)));
    }
    // The status is in dbTr, not in the db that ProjectRow reads. The query has no condition, so a
    // comparison with one value holds only while the table has one row.
    QString StatusRow(const char *field)
    {
        return Sqlite(dm->dbTr.FileName(), QStringLiteral("select %1 from TranslatedStatus").arg(QLatin1String(field)));
    }
    // Writes fields of the row through the dataset and fills the page again.
    void SetRow(const QList<QPair<const char16_t *, QVariant>> &values)
    {
        DataSet &tr = dm->dsTr;
        tr.Edit();
        for (const auto &[field, value] : values)
            tr.FieldByName(field).SetValue(value);
        tr.Post();
        // Filling the page replaces what was typed into it, so a test types after SetRow and not
        // before. It comes after the Post so that the page shows the stored values.
        frmMainTrGeneral->LoadFields();
    }
    // Sets all four numbers each time, so nothing is left over from the case before, and then has
    // the page work out its buttons and icons from the posted row.
    void SetStatus(int titles, int wr, int wa, int wg)
    {
        DataSet &st = dm->dsTrStatus;
        st.Edit();
        st.FieldByName(u"GeneralTitles").SetAsInteger(titles);
        st.FieldByName(u"WR").SetAsInteger(wr);
        st.FieldByName(u"WA").SetAsInteger(wa);
        st.FieldByName(u"WG").SetAsInteger(wg);
        st.Post();
        frmMainTrGeneral->UpdateStatuss();
    }
    // QIcon has no comparison of its own, but a copy keeps the cacheKey of the icon it was copied
    // from. A tab whose icon came from imgTr therefore has the same key as that entry of the list,
    // which StatusKey returns.
    qint64 TabIconKey(QTabWidget *tabs, QWidget *tab) { return tabs->tabIcon(tabs->indexOf(tab)).cacheKey(); }
    qint64 StatusKey(int status) { return frm->imgTr.value(status).cacheKey(); }
};

} // namespace

// ---- the shared routines on bare editors ---------------------------------------------------------

class TrPageKit : public ::testing::Test {
protected:
    // The boxes in these tests are recognised by their English words, so the language is set
    // before each test.
    void SetUp() override { LoadUILanguage(QStringLiteral("English")); }
};

// Exactly 100000 bytes load as they stand. With 100001 the unused style goes, the warning is
// logged and the translation counts as modified.
TEST_F(TrPageKit, TheReductionRuleStartsAboveOneHundredThousandBytesAndNeverTouchesTheOriginal)
{
    const QByteArray exact = RvfOfSize(100000), over = RvfOfSize(100001);
    ASSERT_EQ(exact.size(), 100000);
    ASSERT_EQ(over.size(), 100001);
    // The first number is the one under which the translation's insertion is logged, here as
    // F8AN75. The text is the warning for a document over the limit, and leaving it empty switches
    // the reduction off.
    const TTrDocumentNumbers header{75, 76, QStringLiteral("WARNING - HeaderTranslated seems huge - attempting to reduce it.")};
    struct Case {
        QByteArray bytes;
        bool reduced;
    } cases[] = {{exact, false}, {over, true}};
    for (const Case &c : cases) {
        RichViewEdit tr, orig;
        LogCapture log;
        // The original gets the 100001 bytes in both rounds. It is over the limit each time, so a
        // reduction that also ran on it would show in its style count.
        LoadTrDocumentPair(tr, orig, c.bytes, over, header);
        // The reduced document no longer matches the stored bytes. Being modified, it is written
        // by the next save, which passes over documents without a change.
        EXPECT_EQ(tr.Modified(), c.reduced) << c.bytes.size();
        EXPECT_EQ(log.Contains(header.HugeWarning), c.reduced);
        EXPECT_EQ(tr.Style().TextStyles.Count(), c.reduced ? 1 : 2);
        // One byte more in the stream is one letter more in the text. The 100000-byte translation
        // is therefore one letter shorter than the original, while the reduced one comes from the
        // same bytes as the original and loses a style but no letter.
        EXPECT_EQ(Text(tr).size(), Text(orig).size() - (c.reduced ? 0 : 1));
        // The original keeps every style and is read-only again.
        EXPECT_EQ(orig.Style().TextStyles.Count(), 2);
        EXPECT_TRUE(orig.isReadOnly());
        EXPECT_FALSE(orig.Modified());
    }
    // Without a warning the rule does not apply (the web site's top section).
    RichViewEdit tr, orig;
    LoadTrDocumentPair(tr, orig, over, {}, {71, 72, {}});
    EXPECT_FALSE(tr.Modified());
}

TEST_F(TrPageKit, ADamagedDocumentLeavesItsEditorEmptyAndLogsItsInsertionNumberTwice)
{
    RichViewEdit tr, orig;
    // The editor starts with a text, so that an empty document afterwards proves that a failed
    // load does not leave the earlier translation standing under the new page.
    tr.LoadText(QStringLiteral("before"), 0, 0);
    LogCapture log;
    LoadTrDocumentPair(tr, orig, QByteArray("this is no document stream"), Rvf(QStringLiteral("Original")),
                       {75, 76, QStringLiteral("WARNING - HeaderTranslated seems huge - attempting to reduce it.")});
    EXPECT_TRUE(tr.IsEmptyDocument());
    // Both messages carry 75, the translation's number. 76 must not turn up, because the original
    // is loaded after the failure and succeeds.
    EXPECT_TRUE(log.Contains(QStringLiteral("InsertRVFFromStreamEd F8AN75 exception: ")));
    EXPECT_TRUE(log.Contains(QStringLiteral("* EXCEPT InsertRVFFromStreamEd F8AN75: ")));
    EXPECT_FALSE(log.Contains(QStringLiteral("F8AN76")));
    EXPECT_EQ(Text(orig), QStringLiteral("Original"));
}

TEST_F(TrPageKit, SavingWritesOnlyAModifiedTranslationWithoutItsUnusedStyles)
{
    RichViewEdit tr, orig;
    // At 5000 bytes the stream is far below the limit, so the load keeps the unused style and
    // there is still one for the save to remove.
    LoadTrDocumentPair(tr, orig, RvfOfSize(5000), {}, {80, 81, QStringLiteral("w")});
    ASSERT_EQ(tr.Style().TextStyles.Count(), 2);
    // A shared sheet keeps its styles; the stored bytes lose the unused one all the same.
    const QByteArray shared = TrDocumentBytes(tr, true);
    EXPECT_EQ(tr.Style().TextStyles.Count(), 2);
    // Read back into a fresh editor, the bytes show what the next load will get: the whole text
    // and a single style.
    RichViewEdit back;
    back.LoadRVF(shared);
    EXPECT_EQ(back.Style().TextStyles.Count(), 1);
    EXPECT_EQ(Text(back), Text(tr));
    // Without the flag the editor's own sheet is reduced too, from two styles to one, and the
    // bytes are the same as before. This call has to come second, since after it the editor has no
    // unused style left.
    const QByteArray own = TrDocumentBytes(tr);
    EXPECT_EQ(tr.Style().TextStyles.Count(), 1);
    EXPECT_EQ(own, shared);
}

TEST_F(TrPageKit, CopyingTheOriginalAsksFirstAndIsOneUndoStep)
{
    // The script answers the message boxes in turn: each ExpectBox gives a part of the text, the
    // button to press and, if wanted, the title. It is installed before the first box can appear
    // and uninstalled at the end, because it is shared by the whole program.
    ScriptedAnswerer &answers = ScriptedAnswerer::Global();
    answers.Install();
    RichViewEdit orig, tr;
    orig.LoadText(QStringLiteral("Original text"), 0, 0);
    tr.LoadText(QStringLiteral("Meine Übersetzung"), 0, 0);
    // Cleared by hand, so that the flag can show whether the copy touched the translation after a
    // No.
    tr.SetModified(false);

    answers.ExpectBox(QStringLiteral("This will copy the Original text to the Translated text"), IDNO, QStringLiteral("Please Confirm"));
    EXPECT_FALSE(CopyOriginalToTranslation(orig, tr, 73));
    EXPECT_EQ(Text(tr), QStringLiteral("Meine Übersetzung"));
    EXPECT_FALSE(tr.Modified());

    answers.ExpectBox(QStringLiteral("overwriting any translation text"), IDYES, QStringLiteral("Please Confirm"));
    EXPECT_TRUE(CopyOriginalToTranslation(orig, tr, 73));
    EXPECT_EQ(Text(tr), QStringLiteral("Original text"));
    EXPECT_TRUE(tr.Modified());
    // One Undo takes the whole copied text away, but it leaves an empty editor: the overwritten
    // translation does not come back. This makes the question beforehand matter.
    tr.Undo();
    EXPECT_TRUE(Text(tr).isEmpty());

    // An empty original is copied like any other. The translation is emptied and still counts as
    // modified, so that a save stores the empty text.
    RichViewEdit empty, tr2;
    tr2.LoadText(QStringLiteral("weg"), 0, 0);
    answers.ExpectBox(QStringLiteral("Do you wish to proceed?"), IDYES);
    EXPECT_TRUE(CopyOriginalToTranslation(empty, tr2, 79));
    EXPECT_TRUE(Text(tr2).isEmpty());
    EXPECT_TRUE(tr2.Modified());
    answers.VerifyAllUsed();
    answers.Uninstall();
}

TEST_F(TrPageKit, PlainTextRepairAndIconRules)
{
    // A text with U+266A in it uses U+25D9 for its line breaks, so the first sign is removed and
    // the second becomes a new line. Without U+266A, as in the next line, U+25D9 is an ordinary
    // character and stays.
    EXPECT_EQ(RepairTrPlainText(QStringLiteral("a\u266Ab\u25D9c\u266A")), QStringLiteral("ab\nc"));
    EXPECT_EQ(RepairTrPlainText(QStringLiteral("a\u25D9b")), QStringLiteral("a\u25D9b"));
    // The bytes are UTF-16, low byte first, behind their byte order mark. The length 10 is given
    // for the five characters because the zero bytes would otherwise end the string at once. The
    // carriage return and line feed come out as one new line.
    EXPECT_EQ(TrPlainTextOfBlob(QByteArray("\xFF\xFE") + QByteArray("H\0i\0\r\0\n\0!\0", 10)), QStringLiteral("Hi\n!"));
    // Two equal statuses give that status, and two different ones give 1, whatever their order: 0
    // with 2 is 1, just as 2 with 0 is.
    const struct {
        int a, b, icon;
    } pairs[] = {{0, 0, 0}, {0, 2, 1}, {2, 0, 1}, {1, 1, 1}, {2, 2, 2}, {0, 1, 1}};
    for (const auto &p : pairs)
        EXPECT_EQ(TrPairIcon(p.a, p.b), p.icon) << p.a << "+" << p.b;
    // The numbers fit a sum of eight statuses from 0 to 2: 16 is 2 for each and gives 2, 0 gives
    // 0, and anything between gives 1, even 15, where a single one falls short.
    EXPECT_EQ(TrSumIcon(16, 8), 2);
    EXPECT_EQ(TrSumIcon(0, 8), 0);
    EXPECT_EQ(TrSumIcon(15, 8), 1);
}

TEST_F(TrPageKit, AnEditorReadsInTheDirectionItIsGivenAndAListMirrorsItsColumns)
{
    RichViewEdit ed;
    ed.LoadText(QStringLiteral("مرحبا"), 0, 0);
    // Unspecified is a state of its own and not the same as left to right. Passing false below
    // therefore sets a direction and does not bring this state back.
    EXPECT_EQ(ed.BiDiMode(), rvbdUnspecified);
    SetTrEditorRightToLeft(&ed, true);
    EXPECT_EQ(ed.BiDiMode(), rvbdRightToLeft);
    EXPECT_EQ(ed.document()->defaultTextOption().textDirection(), Qt::RightToLeft);
    SetTrEditorRightToLeft(&ed, false);
    EXPECT_EQ(ed.BiDiMode(), rvbdLeftToRight);
    EXPECT_EQ(ed.document()->defaultTextOption().textDirection(), Qt::LeftToRight);
    // The stored paragraph styles do not change.
    EXPECT_EQ(ed.Style().ParaStyles[0].BiDiMode, rvbdUnspecified);

    VirtualTree list;
    list.Header.AddColumn(QStringLiteral("One"), 100);
    list.Header.AddColumn(QStringLiteral("Two"), 100);
    list.resize(300, 200);
    list.show();
    QCoreApplication::processEvents();
    // The position is read only after the list has been shown and laid out. In 300 pixels with two
    // columns of 100 the first column starts at the left; mirrored it moves to the right side, so
    // its position grows.
    const int left = list.header()->sectionViewportPosition(0);
    SetTrListRightToLeft(&list, true);
    QCoreApplication::processEvents();
    EXPECT_GT(list.header()->sectionViewportPosition(0), left);
}

// ---- the General tab --------------------------------------------------------------------------

TEST_F(TrGeneral, TheLoadAndSaveAllCallThePagesInTheirOrder)
{
    QStringList calls;
    TRecordingPage windows(QStringLiteral("W"), calls), doc(QStringLiteral("Doc"), calls), web(QStringLiteral("Web"), calls),
        index(QStringLiteral("Index"), calls), vars(QStringLiteral("V"), calls), strings(QStringLiteral("Strings"), calls);
    TfrmMain &f = Open();
    TTrPageRegistry &pages = f.TrPages();
    // The recorders are registered under the names of the real forms, so the load and Save All
    // call them in their place. The General page stays the real one.
    pages.Register(QStringLiteral("TfrmMainTrGeneralW"), &windows);
    pages.Register(QStringLiteral("TfrmMainTrDoc"), &doc);
    pages.Register(QStringLiteral("TfrmMainTrWeb"), &web);
    pages.Register(QStringLiteral("TfrmMainTrIndex"), &index);
    pages.Register(QStringLiteral("TfrmMainTrV"), &vars);
    pages.Register(QStringLiteral("TfrmMainTrStrings"), &strings);
    {
        LogCapture log;
        // The real General page is followed through its log lines. The sink adds to the same list
        // as the recorders, which puts its turn in one order with theirs.
        const auto sink = AddLogSink([&](const QString &l) {
            if (l.contains(QLatin1String("Loading General Fields")) || l.contains(QLatin1String("TfrmMainTrGeneral.SaveChanges")))
                calls << QStringLiteral("General");
        });
        dm->LoadTranslationLanguage(QStringLiteral("German"));
        // Only the loads of three recorders and the General page are kept. More entries may
        // follow, so at least four are asked for and the first four compared.
        const QStringList load = calls.filter(QRegularExpression(QStringLiteral("^(W|Doc|Web)\\.LoadFields|General")));
        ASSERT_GE(load.size(), 4) << calls.join(u',').toStdString();
        EXPECT_EQ(load.mid(0, 4), (QStringList{QStringLiteral("W.LoadFields"), QStringLiteral("General"),
                                              QStringLiteral("Doc.LoadFields"), QStringLiteral("Web.LoadFields")}));
        calls.clear();
        // A changed title gives Save All something to write, as it can otherwise answer that there
        // are no changes to save.
        Titles().fldTrHelpTitle->setText(QStringLiteral("Hilfe zu Welcome"));
        f.btnSaveProjectClick();
        // The filter would let W.SaveChanges through, and it is not in the expected list: Save All
        // does not call that page itself.
        EXPECT_EQ(calls.filter(QRegularExpression(QStringLiteral("SaveChanges|General"))),
                  (QStringList{QStringLiteral("General"), QStringLiteral("Doc.SaveChanges"), QStringLiteral("Index.SaveChanges"),
                               QStringLiteral("V.SaveChanges"), QStringLiteral("Web.SaveChanges"),
                               QStringLiteral("Strings.SaveChanges")}));
        // The sink writes into the local list, so it is removed as soon as its entries have been
        // compared.
        RemoveLogSink(sink);
    }
    // With no language the icons leave every page alone.
    calls.clear();
    f.fldTrLanguage.clear();
    f.UpdateTrStatusIcons();
    EXPECT_TRUE(calls.isEmpty()) << calls.join(u',').toStdString();
    // The recorders live on this test's stack. The registry holds plain pointers to them, so they
    // are taken out before they are destroyed.
    for (const char *form : {"TfrmMainTrGeneralW", "TfrmMainTrDoc", "TfrmMainTrWeb", "TfrmMainTrIndex", "TfrmMainTrV",
                             "TfrmMainTrStrings"})
        pages.Unregister(QLatin1String(form));
}

TEST_F(TrGeneral, AStatusButtonPostsAtOnceAndPressesItselfAlone)
{
    Open();
    TTrStatusGroup &group = Titles().Status;
    // A change made to the row before goes with the click.
    DataSet &st = dm->dsTrStatus;
    // The row is already being edited, with an unposted 7, when the button is clicked. The click
    // has to post this edit together with its own status and neither drop it nor fail on it.
    st.Edit();
    st.FieldByName(u"WA").SetAsInteger(7);
    group.Button(1)->click();
    EXPECT_EQ(StatusRow("GeneralTitles"), QStringLiteral("1"));
    EXPECT_EQ(StatusRow("WA"), QStringLiteral("7"));
    const struct {
        int n;
        bool pressed;
    } after[] = {{0, false}, {1, true}, {2, false}};
    // Exactly one of the three buttons may be down. The property and the flat look are checked
    // together because both have to follow the status.
    for (const auto &b : after) {
        EXPECT_EQ(group.Button(b.n)->property("Pressed").toBool(), b.pressed) << b.n;
        EXPECT_EQ(group.Button(b.n)->autoRaise(), !b.pressed) << b.n; // transparent when up
    }
    EXPECT_EQ(group.Button(0)->toolTip(), QStringLiteral("Untranslated"));
    EXPECT_EQ(group.Button(1)->toolTip(), QStringLiteral("Part-Translated"));
    EXPECT_EQ(group.Button(2)->toolTip(), QStringLiteral("Translated"));
    EXPECT_EQ(TabIconKey(frmMainTrGeneral->pcTrGeneral, frmMainTrGeneral->tsTrGTitles), StatusKey(1));

    // A stored 3 presses none: the amber one stays.
    SetStatus(3, 0, 0, 0);
    EXPECT_EQ(group.Pressed(), 1);
    EXPECT_FALSE(group.Button(1)->autoRaise());
    // A status that has a button moves the press again after the 3.
    SetStatus(2, 0, 0, 0);
    EXPECT_EQ(group.Pressed(), 2);
}

TEST_F(TrGeneral, TheIconsOfTheTitlesAndWindowsMakeTheGeneralIcon)
{
    TfrmMain &f = Open();
    // The windows icon is 2 when only the last count is above zero, 0 when only the first is or
    // none, and 1 otherwise. The general icon then pairs it with the titles: in the row 2, 1, 0, 2
    // the counts are mixed and give 1, and titles 2 with windows 1 give 1 again.
    const struct {
        int titles, wr, wa, wg;
        int windows, general;
    } cases[] = {
        {2, 0, 0, 0, 0, 1}, // no windows at all: red
        {2, 0, 0, 3, 2, 2}, {0, 3, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {2, 1, 0, 2, 1, 1}, {1, 0, 0, 4, 2, 1}, {0, 0, 2, 0, 1, 1},
    };
    for (const auto &c : cases) {
        SetStatus(c.titles, c.wr, c.wa, c.wg);
        EXPECT_EQ(TabIconKey(frmMainTrGeneral->pcTrGeneral, frmMainTrGeneral->tsTrGWindows), StatusKey(c.windows))
            << c.wr << c.wa << c.wg;
        // The number the form keeps for a section and the picture on its tab are checked side by
        // side, so that one cannot change without the other.
        EXPECT_EQ(f.TrSectionIcon(QStringLiteral("btnTrStatusGWindows")), c.windows);
        EXPECT_EQ(TabIconKey(f.pcTranslations, f.tsTrGeneral), StatusKey(c.general)) << c.titles << c.wr << c.wa << c.wg;
        EXPECT_EQ(f.TrSectionIcon(QStringLiteral("btnTrStatusG")), c.general);
    }
}

TEST_F(TrGeneral, LoadFieldsRepairsTheCitationAndClearFieldsLeavesTheOriginals)
{
    Open();
    LogCapture log;
    SetRow({{u"TranslatedHelpTitle", QStringLiteral("Willkommen")},
            {u"HpjCitationTranslated", QStringLiteral("Zeile eins\u25D9Zeile zwei\u266A").toUtf8()},
            {u"HtmlHeader", QStringLiteral("<meta name=\"x\">\u25D9kein Notenzeichen").toUtf8()}});
    EXPECT_TRUE(log.Contains(QStringLiteral("Loading General Fields")));
    EXPECT_EQ(Titles().fldTrHelpTitle->text(), QStringLiteral("Willkommen"));
    // Split at either kind of line end, and at several together, so the comparison does not depend
    // on which one the editor returns.
    EXPECT_EQ(Titles().rvTrCitation->GetPlainText().trimmed().split(QRegularExpression(QStringLiteral("[\r\n]+"))),
              (QStringList{QStringLiteral("Zeile eins"), QStringLiteral("Zeile zwei")}));
    EXPECT_FALSE(Titles().rvTrCitation->GetPlainText().contains(QChar(0x266A)));
    // Without U+266A the U+25D9 stays.
    EXPECT_TRUE(Author().rvHead->GetPlainText().contains(QChar(0x25D9)));
    // Filling and repairing an editor is no edit of the author's. If it counted as one, a page
    // just loaded would look as if it held unsaved work.
    EXPECT_FALSE(Titles().rvTrCitation->Modified());
    EXPECT_FALSE(Author().rvHead->Modified());

    const QString originalTitle = Titles().fldTrHelpTitleOriginal->text();
    Titles().fldTrCopyright->setText(QStringLiteral("(c) Beispiel"));
    frmMainTrGeneral->ClearFields();
    EXPECT_TRUE(Titles().fldTrHelpTitle->text().isEmpty());
    EXPECT_TRUE(Titles().fldTrCopyright->text().isEmpty());
    EXPECT_TRUE(Titles().rvTrCitation->IsEmptyDocument());
    EXPECT_TRUE(Author().rvHead->IsEmptyDocument());
    EXPECT_EQ(Titles().fldTrHelpTitleOriginal->text(), originalTitle);
    // The windows page is looked up by its name, and its fields are compared only where the page
    // and the field exist.
    if (TTrPage *w = frm->TrPages().Find(QStringLiteral("TfrmMainTrGeneralW")))
        for (const char *n : {"fldTrWTitle", "fldTrWB1", "fldTrWB2"})
            if (auto *e = qobject_cast<QLineEdit *>(w->Control(QLatin1String(n)))) {
                EXPECT_TRUE(e->text().isEmpty()) << n;
            }
}

// Each text passes through a work file as it loads; where the disk refuses it, the text loaded
// is still the row's own and never what the work file held from the text before.
TEST_F(TrGeneral, OnAFullDiskEachFieldLoadsItsOwnText)
{
    Open();
    // Puts a function in the place of the real write that fails as a full disk does, with ENOSPC.
    // An empty function brings the real one back.
    const auto fullDisk = [](bool full) {
        CheckedFile::SetWriteFunctionForTesting(full ? CheckedFile::WriteFunction([](int, const void *, size_t) -> ssize_t {
            errno = ENOSPC;
            return -1;
        })
                                                     : CheckedFile::WriteFunction());
    };
    // Full, then room again (the work file then holds the last text loaded), then full once more.
    for (const auto &[full, citation, head] : {std::tuple{true, "Zitat eins", "Kopf eins"}, std::tuple{false, "Zitat zwei", "Kopf zwei"},
                                               std::tuple{true, "Zitat drei", "Kopf drei"}}) {
        SCOPED_TRACE(citation);
        fullDisk(full);
        SetRow({{u"HpjCitationTranslated", QByteArray(citation)}, {u"HtmlHeader", QByteArray(head)}});
        // The real write returns before the checks, so the refusal covers the load within SetRow
        // and nothing after it.
        fullDisk(false);
        // The texts differ in every round. In the third, a load that took what the work file still
        // held would show Zitat zwei.
        EXPECT_EQ(Titles().rvTrCitation->GetPlainText().trimmed(), QLatin1String(citation));
        EXPECT_EQ(Author().rvHead->GetPlainText().trimmed(), QLatin1String(head));
    }
}

TEST_F(TrGeneral, SaveChangesWritesTranslationsThatDifferFromTheirOriginals)
{
    TfrmMain &f = Open();
    SetRow({{u"OriginalHelpTitle", QStringLiteral("Help")}, {u"TranslatedHelpTitle", QStringLiteral("Alt")},
            {u"OriginalCopyright", QStringLiteral("(c) Us")}, {u"TranslatedCopyright", QStringLiteral("(c) Wir")}});
    LogCapture log;
    Titles().fldTrHelpTitle->setText(QStringLiteral("Help"));     // the original, letter for letter
    Titles().fldTrCopyright->setText(QStringLiteral("(c) Uns"));
    f.BO_TR_RIGHT_TO_LEFT = true;
    // The row is put into editing beforehand, because SaveChanges has to work on a row that is
    // already being edited and post it.
    dm->dsTr.Edit();
    frmMainTrGeneral->SaveChanges();
    EXPECT_TRUE(log.Contains(QStringLiteral("TfrmMainTrGeneral.SaveChanges")));
    // A translation that equals its original is not written, so the column keeps Alt, the value
    // from before.
    EXPECT_EQ(ProjectRow("TranslatedHelpTitle"), QStringLiteral("Alt"));
    EXPECT_EQ(ProjectRow("TranslatedCopyright"), QStringLiteral("(c) Uns"));
    EXPECT_EQ(ProjectRow("RightToLeft"), QStringLiteral("1"));
    Titles().fldTrHelpTitle->setText(QStringLiteral("help")); // case counts
    frmMainTrGeneral->SaveChanges();
    EXPECT_EQ(ProjectRow("TranslatedHelpTitle"), QStringLiteral("help"));
    // RightToLeft follows the flag on every save, changed or not: the row goes out with it.
    bool written = false;
    // The hook runs just before the row is posted and notes whether the dataset counts as changed,
    // which the stored values alone would not show.
    dm->dsTr.BeforePost = [&](DataSet &ds) { written = ds.Modified(); };
    frmMainTrGeneral->SaveChanges();
    // The hook refers to a local variable, so it is taken off again as soon as the save is done.
    dm->dsTr.BeforePost = nullptr;
    EXPECT_TRUE(written);
    EXPECT_EQ(ProjectRow("RightToLeft"), QStringLiteral("1"));

    // The citation is written as plain text, as the compilers read it.
    Titles().rvTrCitation->Clear();
    Titles().rvTrCitation->LoadText(QStringLiteral("Erste Zeile\nZweite Zeile"), 0, 0);
    // A text loaded by code is not typed, so the flag is set by hand to make the editor count as
    // edited.
    Titles().rvTrCitation->SetModified(true);
    frmMainTrGeneral->SaveChanges();
    EXPECT_EQ(HhpBlobLines(dm->dsTr.FieldByName(u"HpjCitationTranslated").AsBytes()),
              (QStringList{QStringLiteral("Erste Zeile"), QStringLiteral("Zweite Zeile")}));
}

TEST_F(TrGeneral, TypingOnlyAHelpTitleAndPressingSaveStoresIt)
{
    TfrmMain &f = Open();
    // These pages hold nothing unsaved once loaded (the list pages answer for themselves).
    for (const char *form : {"TfrmMainTrGeneral", "TfrmMainTrDoc", "TfrmMainTrDocTitles", "TfrmMainTrDocHeaderFooter",
                             "TfrmMainTrDocFC", "TfrmMainTrDocFW", "TfrmMainTrDocAppendix", "TfrmMainTrDocBC", "TfrmMainTrWeb"})
        EXPECT_FALSE(f.TrPages().Find(QLatin1String(form))->HasUnsavedEdits()) << form;
    LogCapture log;
    QTest::keyClicks(Titles().fldTrHelpTitle, QStringLiteral(" neu"));
    // The text is read back from the field and not spelled out, so the test does not depend on the
    // title the project comes with.
    const QString typed = Titles().fldTrHelpTitle->text();
    // The typing is so far only in the field. Save All learns of it through this question, and
    // without a yes it would find no changes to save.
    EXPECT_TRUE(f.TranslationPages().HasUnsavedEdits());
    f.btnSaveProjectClick();
    EXPECT_FALSE(log.Contains(QStringLiteral("There are no changes to save")));
    EXPECT_EQ(ProjectRow("TranslatedHelpTitle"), typed);
    // Saved, the page holds nothing unsaved any more.
    EXPECT_FALSE(frmMainTrGeneral->HasUnsavedEdits());
}

TEST_F(TrGeneral, TheRightToLeftSwitchTurnsTranslationsOnlyAndStoresWhatTheAuthorSwitched)
{
    TfrmMain &f = Open();
    f.pcTranslations->setCurrentWidget(f.tsTrGeneral);
    frmMainTrGeneral->pcTrGeneral->setCurrentWidget(frmMainTrGeneral->tsTrGSettings);
    // The right-to-left box counts a click as the author's only while it has the focus, and for
    // that its window should be the active one.
    f.activateWindow();
    QCoreApplication::processEvents();
    // A load sets the box from property 20 and stores nothing.
    f.SetTrProjectProperty(20, QString());
    dm->LoadTranslationLanguage(QStringLiteral("German"));
    EXPECT_TRUE(f.GetTrProjectProperty(20).isEmpty());
    EXPECT_FALSE(f.BO_TR_RIGHT_TO_LEFT);
    // Left to right is set explicitly; originals keep theirs.
    for (RichViewEdit *ed : {Titles().rvTrCitation, Author().rvHead, f.rvTrScroll, f.rvTrNonscroll})
        EXPECT_EQ(ed->BiDiMode(), rvbdLeftToRight) << ed->objectName().toStdString();
    EXPECT_EQ(Titles().rvTrCitationOriginal->BiDiMode(), rvbdUnspecified);

    QCheckBox *box = Author().xbxTrR2L;
    box->setFocus();
    box->click();
    EXPECT_TRUE(f.BO_TR_RIGHT_TO_LEFT);
    EXPECT_EQ(f.GetTrProjectProperty(20), QStringLiteral("Yes"));
    for (RichViewEdit *ed : {Titles().rvTrCitation, Author().rvHead, f.rvTrScroll, f.rvTrNonscroll})
        EXPECT_EQ(ed->BiDiMode(), rvbdRightToLeft) << ed->objectName().toStdString();
    EXPECT_EQ(Titles().rvTrCitationOriginal->BiDiMode(), rvbdUnspecified);
    EXPECT_EQ(f.rvTrOriginal->BiDiMode(), rvbdUnspecified);
    EXPECT_EQ(frmMainTrGeneral->pcTrGeneral->tabBar()->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(f.pcTranslations->tabBar()->layoutDirection(), Qt::RightToLeft);
    // The load takes the stored "Yes" back.
    {
        // The box is unchecked without its handler running, so the property keeps its Yes and the
        // load has something to put right.
        const QSignalBlocker quiet(box);
        box->setChecked(false);
    }
    // The switch counts as a change: Save All writes the property (and RightToLeft) for the load.
    EXPECT_TRUE(frmMainTrGeneral->HasUnsavedEdits());
    f.btnSaveProjectClick();
    EXPECT_EQ(Sqlite(dm->db.FileName(), QStringLiteral("select RightToLeft from TranslatedProject where TrLanguage = 'German'")),
              QStringLiteral("1"));
    // The flag is set wrong on purpose, so that it can be true below only if the load set it.
    f.BO_TR_RIGHT_TO_LEFT = false;
    box->clearFocus(); // a load is no switch of the author's
    dm->LoadTranslationLanguage(QStringLiteral("German"));
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(f.BO_TR_RIGHT_TO_LEFT);

    // The HTML direction is stored only when the author switches it.
    QCheckBox *html = Author().xbxHtmlDirection;
    f.SetTrProjectProperty(21, QString());
    html->setChecked(true);
    // Called directly, the handler stores nothing although the box is checked. The real clicks
    // below do store.
    Author().xbxHtmlDirectionClick();
    EXPECT_TRUE(f.GetTrProjectProperty(21).isEmpty());
    html->setChecked(false);
    html->click();
    EXPECT_EQ(f.GetTrProjectProperty(21), QStringLiteral("Yes"));
    html->click();
    // Switching off stores No and does not empty the property, so a direction switched off stays
    // distinct from one never chosen.
    EXPECT_EQ(f.GetTrProjectProperty(21), QStringLiteral("No"));
}

// Under Xvfb: the three tabs of the General tab on German Welcome, typed into, switched to right
// to left and saved (QV_SCREENSHOT names the pictures' stem).
TEST_F(TrGeneral, ScreenshotOfTheGeneralTab)
{
    TfrmMain &f = Open();
    f.resize(1400, 900);
    f.activateWindow();
    QCoreApplication::processEvents();
    // Without the variable all steps and checks still run, and only the saving of the pictures is
    // left out.
    const QString stem = qEnvironmentVariable("QV_SCREENSHOT");
    const auto shoot = [&](const char *part) {
        QCoreApplication::processEvents();
        if (!stem.isEmpty())
            f.grab().save(stem + QLatin1Char('-') + QLatin1String(part) + QStringLiteral(".png"));
    };
    TfrmMainTrGeneral &g = *frmMainTrGeneral;
    g.pcTrGeneral->setCurrentWidget(g.tsTrGWindows);
    shoot("windows");
    g.pcTrGeneral->setCurrentWidget(g.tsTrGTitles);
    Titles().fldTrHelpTitle->setFocus();
    // With everything selected, the first key replaces the old title, so the stored title is
    // exactly the typed one.
    Titles().fldTrHelpTitle->selectAll();
    QTest::keyClicks(Titles().fldTrHelpTitle, QStringLiteral("Willkommen bei Quorvane"));
    Titles().rvTrCitation->setFocus();
    // Typed letter by letter (the test keyboard knows no Arabic keys).
    for (const QChar ch : QStringLiteral("حقوق النشر محفوظة")) {
        // The letter travels as the text of the event, and only the space has a key code of its
        // own.
        QKeyEvent press(QEvent::KeyPress, ch == u' ' ? Qt::Key_Space : Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(Titles().rvTrCitation, &press);
    }
    EXPECT_TRUE(Titles().rvTrCitation->Modified());
    shoot("titles");
    g.pcTrGeneral->setCurrentWidget(g.tsTrGSettings);
    QCoreApplication::processEvents();
    Author().xbxTrR2L->setFocus();
    Author().xbxTrR2L->click();
    shoot("author");
    g.pcTrGeneral->setCurrentWidget(g.tsTrGTitles);
    shoot("titles-rtl");
    f.btnSaveProjectClick();
    EXPECT_EQ(ProjectRow("TranslatedHelpTitle"), QStringLiteral("Willkommen bei Quorvane"));
    EXPECT_EQ(ProjectRow("RightToLeft"), QStringLiteral("1"));
    // The tool prints text, so the blob is fetched as hex digits and turned back into bytes before
    // its lines are read.
    EXPECT_EQ(HhpBlobLines(QByteArray::fromHex(Sqlite(dm->db.FileName(),
                                                      QStringLiteral("select hex(HpjCitationTranslated) from TranslatedProject "
                                                                     "where TrLanguage = 'German'"))
                                                   .toLatin1())),
              QStringList{QStringLiteral("حقوق النشر محفوظة")});
    EXPECT_EQ(Titles().labHelpTitle->text(), QStringLiteral("Help Title:"));
    EXPECT_EQ(Titles().grpWinHelpSpecific->title(), QStringLiteral("WinHelp Specific"));
    EXPECT_EQ(Author().labNote->text(), QStringLiteral("Note: These settings are not visible to the Translator"));
    EXPECT_EQ(Titles().rvTrCitationOriginal->BiDiMode(), rvbdUnspecified);
}
