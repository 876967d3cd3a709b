// The machine-translation dialog and the translation panel against the local HTTPS server:
// the dialog's languages, pair memory, page load, Translate and OK; the panel's languages,
// translation and reverse translation; the strings page's Translate and Check; Translate All
// Strings over the German Welcome project's strings.

#include "LogCapture.h"
#include "MachineTranslationServer.h"
#include "TranslationFixture.h"

#include "common/qv_Progress.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "pages/qv_PageBlob.h"
#include "platform/richtext/RichViewEdit.h"
#include "translation/qv_MainTrStrings.h"
#include "translation/qv_TrScriptPage.h"
#include "translation/qv_Translate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QUrlQuery>
#include <QElapsedTimer>
#include <QTest>

namespace qv::test {
namespace {

// Runs the machine-translation dialog, the panel and the strings page against a server on this
// machine, so that requests can be counted and replies replaced. Its normal reply puts the target
// code before the text, as in "es:Hello", which shows the direction of a request. SetUp points the
// settings at the server and installs a hook that keeps events running while the code waits for a
// reply; two tests put their own hook in its place. Strings adds five rows to the project and
// returns the strings page showing them, and tests that read results with Tr after Translate All
// Strings save the project first.
class TranslatePanelTest : public TranslationTest {
protected:
    void SetUp() override
    {
        TranslationTest::SetUp();
        server = std::make_unique<TTranslationServer>(PathOf(QStringLiteral("server")));
        // Without a port there is nothing to connect to. A fatal failure in SetUp makes GoogleTest
        // skip the test body but still run TearDown.
        ASSERT_GT(server->Server.Port, 0) << server->Server.Errors().toStdString();
        // The same path is given to the application and to Save, so the application reads the
        // secrets that belong to this server.
        SetMachineTranslationSecretsFile(PathOf(QStringLiteral("secrets.json")));
        server->Settings().Save(iniFile, PathOf(QStringLiteral("secrets.json")));
        // Profile values are cached, so the cache is emptied to make the values just saved take
        // effect.
        FlushProfileCache();
        // Handles events for up to 5 ms so that a reply can arrive, then notes the status of a
        // visible progress box. The same text may be noted many times; the tests only ask whether
        // the list contains it.
        SetTranslationWaitHook([this](int) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            for (QWidget *w : QApplication::allWidgets())
                if (auto *p = qobject_cast<TfrmProgress *>(w); p && p->isVisible())
                    progress << p->labStatus->text();
        });
    }
    // The hook refers to this fixture and must go before it does. The server is stopped last, so
    // it is still there for anything that the base class closes down.
    void TearDown() override
    {
        SetTranslationWaitHook({});
        SetMachineTranslationSecretsFile(QString());
        TranslationTest::TearDown();
        server.reset();
    }
    // Call this before the window is created, as both callers do, so that the code under test
    // never starts with the server's own value.
    void SetSetting(const char *key, const QString &value)
    {
        WritePrivateProfileString(QStringLiteral("MachineTranslation"), QLatin1String(key), value, iniFile);
        FlushProfileCache();
    }
    // Gives the request paths in the order of the server's list, so a test can tell the first
    // request from the second.
    QStringList Paths() const
    {
        QStringList out;
        for (const QJsonObject &r : server->Requests())
            out << r.value(QStringLiteral("path")).toString();
        return out;
    }
    // Five strings, the second and fourth of status 1 and 2.
    TfrmMainTrStrings &Strings(TfrmMain *&window)
    {
        // The project has to be open before the inserts, because they go into its two databases.
        TfrmMain &f = GermanWelcome();
        window = &f;
        const struct {
            const char *id, *text, *tr;
            int status;
        } rows[] = {{"S1", "Hello", "", 0}, {"S2", "World", "Welt", 1}, {"S3", "Bye", "", 0},
                    {"S4", "Yes", "Ja", 2},   {"S5", "No", "", 0}};
        // Lets the editor produce the stored form of an empty note, compressed like real ones, and
        // all rows share it.
        RichViewEdit ed;
        ed.LoadText(QString(), 0, 0);
        const QByteArray notes = CompressStream(ed.SaveRVF());
        int id = 0;
        for (const auto &r : rows) {
            // The IDs run from 1 to 5 and are the same in both tables, so a string and its
            // translation agree in ID as well as in StringID.
            ++id;
            Execute(dm->db, QStringLiteral("INSERT INTO Strings (ID, StringID, String, Notes) VALUES (:K, :I, :S, :N)"),
                    {{"K", id}, {"I", QString::fromUtf8(r.id)}, {"S", QString::fromUtf8(r.text)}, {"N", notes}});
            Execute(dm->dbTr,
                    QStringLiteral("INSERT INTO TranslatedStrings (TrLanguage, ID, StringID, OriginalString, TranslatedString, "
                                   "TrRevision, StatusIndex, Notes) VALUES ('German', :K, :I, :S, :T, '1.0', :X, :N)"),
                    {{"K", id}, {"I", QString::fromUtf8(r.id)}, {"S", QString::fromUtf8(r.text)}, {"T", QString::fromUtf8(r.tr)},
                     {"X", r.status}, {"N", notes}});
        }
        // Loading the language again brings in the rows that were inserted by SQL.
        dm->LoadTranslationLanguage(QStringLiteral("German"));
        f.pcMain->setCurrentWidget(f.tsTranslations);
        f.pcTranslations->setCurrentWidget(f.tsTrStrings);
        // Lets the change of tabs take effect before the caller uses the page's fields.
        QCoreApplication::processEvents();
        return *f.frmMainTrStrings;
    }
    QString Tr(const QString &sql) { return Sqlite(dm->dbTr.FileName(), sql); }

    std::unique_ptr<TTranslationServer> server;
    QStringList progress;
};

TEST_F(TranslatePanelTest, TheDialogListsTheNinetyOneLanguagesSortedAndSendsTheirCodes)
{
    TfrmMain &f = CreateShown();
    TfrmTranslate &d = *f.frmTranslate;
    ASSERT_EQ(d.cmbFromLang->count(), 91);
    ASSERT_EQ(d.cmbToLang->count(), 91);
    // Compares neighbours without regard to case, starting at 1 so that i - 1 is valid.
    for (int i = 1; i < 91; ++i)
        EXPECT_LE(d.cmbFromLang->itemText(i - 1).compare(d.cmbFromLang->itemText(i), Qt::CaseInsensitive), 0) << i;
    // Both boxes need the same order, because a pair is stored as two positions and not as names.
    for (int i = 0; i < 91; ++i)
        EXPECT_EQ(d.cmbToLang->itemText(i), d.cmbFromLang->itemText(i));
    // Two names may share a code, as Filipino and Tagalog do, Hebrew has the older code iw and not
    // he, and an unknown name gives an empty string.
    const struct {
        const char *name, *code;
    } codes[] = {{"Icelandic", "is"}, {"Filipino", "tl"}, {"Tagalog", "tl"}, {"Hebrew", "iw"},
                 {"Chinese Simplified", "zh-CN"}, {"Portuguese", "pt-PT"}, {"Cherokee", "chr"}, {"Laothian", "lo"},
                 {"No such language", ""}};
    for (const auto &c : codes)
        EXPECT_EQ(d.LanguageCode(QLatin1String(c.name)), QLatin1String(c.code)) << c.name;
    EXPECT_EQ(d.fldOriginal->text(), QStringLiteral("Goodbye darling."));
    EXPECT_FALSE(d.btnTranslate->isEnabled());
    d.FormShow();
    // Showing the form starts the timer that loads the page. Stopping it keeps this test free of
    // requests.
    d.Timer1->stop();
    EXPECT_EQ(d.cmbFromLang->currentText(), QStringLiteral("English"));
}

TEST_F(TranslatePanelTest, ThePairIsRememberedPerTranslationLanguageAndAFourCharacterValueIsIgnored)
{
    TfrmMain &f = GermanWelcome();
    TfrmTranslate &d = *f.frmTranslate;
    // 0x0407 is the Windows identifier for German (Germany). With it in the key, each translation
    // language keeps a pair of its own.
    EXPECT_EQ(d.PairKey(), QStringLiteral("0x0407Pair"));
    // No language has been chosen in the dialog yet, so the first Assign must end in this box.
    answers.ExpectBox(QStringLiteral("Please choose a language first"), IDOK);
    d.btnAssignPairClick();
    d.cmbFromLang->setCurrentIndex(13);
    d.cmbToLang->setCurrentIndex(22);
    d.btnAssignPairClick();
    EXPECT_EQ(ReadProjectSettingString(QStringLiteral("Translations"), QStringLiteral("0x0407Pair"), QString()),
              QStringLiteral("13-22"));
    // "3-22" has four characters and is passed over: From falls back to English and To stays
    // without a choice. "13-22" has five and is restored as positions 13 and 22. A from of -1
    // marks the case that is passed over.
    for (const auto &[stored, from, to] : {std::tuple<const char *, int, int>{"3-22", -1, -1}, {"13-22", 13, 22}}) {
        WriteProjectSettingString(QStringLiteral("Translations"), QStringLiteral("0x0407Pair"), QLatin1String(stored));
        // The dialog used above already shows 13 and 22, so only a new one can prove that the
        // values were read.
        TfrmTranslate fresh(&f);
        fresh.TranslationLanguage = d.TranslationLanguage;
        fresh.TranslationLanguageID = d.TranslationLanguageID;
        // With the page marked as loaded, FormShow does not start the timer and no request is
        // sent.
        fresh.PageLoaded = true;
        fresh.FormShow();
        if (from < 0) {
            EXPECT_EQ(fresh.cmbFromLang->currentText(), QStringLiteral("English")) << stored;
            EXPECT_EQ(fresh.cmbToLang->currentIndex(), -1) << stored;
        } else {
            EXPECT_EQ(fresh.cmbFromLang->currentIndex(), from) << stored;
            EXPECT_EQ(fresh.cmbToLang->currentIndex(), to) << stored;
        }
    }
}

TEST_F(TranslatePanelTest, WithoutATranslationLanguageAssignDoesNothingAndNoPairIsRead)
{
    TfrmMain &f = CreateShown();
    TfrmTranslate &d = *f.frmTranslate;
    // This is the key that remains when its language part is empty. FormShow must not read it, and
    // Assign must not replace it although a target has been chosen, so 13-22 is still there at the
    // end.
    WriteProjectSettingString(QStringLiteral("Translations"), QStringLiteral("Pair"), QStringLiteral("13-22"));
    d.PageLoaded = true;
    d.FormShow();
    EXPECT_EQ(d.cmbFromLang->currentText(), QStringLiteral("English"));
    EXPECT_EQ(d.cmbToLang->currentIndex(), -1);
    d.cmbToLang->setCurrentIndex(3);
    d.btnAssignPairClick();
    EXPECT_EQ(ReadProjectSettingString(QStringLiteral("Translations"), QStringLiteral("Pair"), QString()),
              QStringLiteral("13-22"));
}

TEST_F(TranslatePanelTest, TheDialogTranslatesOnceTheScriptAddressAnswersAndClosesOnlyWithATranslation)
{
    TfrmMain &f = CreateShown();
    TfrmTranslate &d = *f.frmTranslate;
    d.FormShow();
    EXPECT_TRUE(d.Timer1->isActive());
    d.Timer1->stop();
    // With the timer stopped its handler is called by hand, so the page loads exactly once and at
    // a known point.
    d.Timer1Timer();
    EXPECT_TRUE(d.PageLoaded);
    EXPECT_EQ(d.DocumentsCompleted, 2);
    EXPECT_EQ(d.labStatus->text(), QStringLiteral("Status: Connected"));
    EXPECT_TRUE(d.btnTranslate->isEnabled());
    EXPECT_FALSE(d.pnlLoading->isVisible());
    // The page's fields hold codes and not names, and a fresh load starts with English to French.
    EXPECT_EQ(d.WB->GetElementHtml(QStringLiteral("fldFrom")), QStringLiteral("en"));
    EXPECT_EQ(d.WB->GetElementHtml(QStringLiteral("fldTo")), QStringLiteral("fr"));
    // A second showing neither starts the timer nor loads again.
    const int requests = int(server->Requests().size());
    d.FormShow();
    EXPECT_FALSE(d.Timer1->isActive());
    EXPECT_EQ(server->Requests().size(), requests);

    d.cmbToLang->setCurrentText(QStringLiteral("Spanish"));
    d.btnTranslateClick();
    EXPECT_EQ(d.fldTranslated->text(), QStringLiteral("es:Goodbye darling."));
    // The query is decoded before the comparison, because the bar between the two codes may be
    // percent-encoded in the path.
    EXPECT_EQ(QUrlQuery(server->LastPath().section(QLatin1Char('?'), 1)).queryItemValue(QStringLiteral("langpair"), QUrl::FullyDecoded),
              QStringLiteral("en|es"));
    // The HTTP status is 200 and only the body tells of the failure, through a null responseData.
    // The earlier Spanish text must then be cleared, so that it cannot be taken for the new
    // result.
    server->Override(200, QStringLiteral("{\"responseData\":null,\"responseStatus\":400}"), 0, QStringLiteral("/jsapi"));
    answers.ExpectBox(LoadStrWDef(QStringLiteral("IDS_GOOGLE_NOT_RESPONDING"), QStringLiteral("x")), IDOK,
                      QStringLiteral("Information"));
    d.btnTranslateClick();
    EXPECT_EQ(d.fldTranslated->text(), QString());
    answers.ExpectBox(QStringLiteral("The text has not been translated. Please click on the Translate button or Cancel."), IDOK);
    // The result is set to 0 so that an old value cannot hide a mistake: OK must leave it alone
    // while the translation is empty and may set mrOk only once there is text.
    d.setResult(0);
    d.btnOKClick();
    EXPECT_EQ(d.result(), 0);
    d.fldTranslated->setText(QStringLiteral("Adios"));
    d.btnOKClick();
    EXPECT_EQ(d.result(), int(mrOk));
    // The Title command shows the dialog and takes nothing back.
    answers.ExpectDialog(QStringLiteral("TfrmTranslate"), [](QDialog &) { return int(mrOk); });
    ASSERT_TRUE(f.mnuPopTranslateTitle);
    EXPECT_EQ(f.popTranslate->actions().indexOf(f.mnuPopTranslateTitle), 0);
    EXPECT_EQ(f.popTranslate->actions().indexOf(f.mnuPopTranslateHelpText), 1);
    f.mnuPopTranslateTitle->trigger();
}

TEST_F(TranslatePanelTest, WithNoServerTheDialogGivesUpAfterTwentyOnePassesAndTranslateStaysDisabled)
{
    // Port 1 on the loopback address stands for a server that cannot be reached, so the test needs
    // no outside network.
    SetSetting("ScriptAddress", QStringLiteral("https://127.0.0.1:1/jsapi"));
    TfrmMain &f = CreateShown();
    TfrmTranslate &d = *f.frmTranslate;
    int waits = 0;
    // Takes the place of the fixture's hook and counts the waits, which shows how long the dialog
    // kept trying.
    SetTranslationWaitHook([&](int) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ++waits;
    });
    answers.ExpectBox(QStringLiteral("You do not appear to be connected to the Internet. The Google Translation server "
                                     "could not be reached."),
                      IDOK);
    d.LoadTranslationPage(QStringLiteral("en"), QStringLiteral("fr"));
    EXPECT_FALSE(d.btnTranslate->isEnabled());
    // This is only a lower limit: more waits are accepted, but giving up earlier is not.
    EXPECT_GE(waits, 42);
    // PageLoaded is set even after a failure, so it does not say that translating is possible. The
    // state of the Translate button does.
    EXPECT_TRUE(d.PageLoaded);
}

TEST_F(TranslatePanelTest, ThePanelListsThirtyNineLanguagesFromEnglishToSpanish)
{
    TfrmMain &f = CreateShown();
    EXPECT_FALSE(f.pnlTranslate->isVisible());
    // Nothing is selected before the languages are loaded, so the code is empty.
    EXPECT_EQ(f.GetTranslateFromCode(), QString());
    f.LoadTranslateLanguages();
    EXPECT_TRUE(f.pnlTranslate->isVisible());
    ASSERT_EQ(f.cmdTranslateFrom->count(), 39);
    ASSERT_EQ(f.cmdTranslateTo->count(), 39);
    // Positions 8 and 33 are English and Spanish, as the table of names below confirms.
    EXPECT_EQ(f.cmdTranslateFrom->currentIndex(), 8);
    EXPECT_EQ(f.cmdTranslateTo->currentIndex(), 33);
    EXPECT_EQ(f.GetTranslateFromCode(), QStringLiteral("en"));
    EXPECT_EQ(f.GetTranslateToCode(), QStringLiteral("es"));
    const struct {
        int index;
        const char *name;
    } names[] = {{0, "Arabic"}, {7, "Dutch (Netherlands)"}, {8, "English"}, {26, "Norwegian"}, {32, "Slovene"},
                 {33, "Spanish"}, {15, "Haitian Creole"}};
    for (const auto &n : names)
        EXPECT_EQ(f.cmdTranslateFrom->itemText(n.index), QString::fromUtf8(n.name)) << n.index;
    // The code follows from the position in the list, so an entry that moved would send the wrong
    // language. Here 22 must give ko and 25 must give mww.
    f.cmdTranslateTo->setCurrentIndex(22);
    EXPECT_EQ(f.GetTranslateToCode(), QStringLiteral("ko"));
    f.cmdTranslateTo->setCurrentIndex(25);
    EXPECT_EQ(f.GetTranslateToCode(), QStringLiteral("mww"));
    EXPECT_EQ(f.imgFlags.size(), 39);
    EXPECT_FALSE(f.cmdTranslateFrom->itemIcon(3).isNull());
    answers.ExpectBox(QStringLiteral("Tr Settings"), IDOK);
    f.btnTrSettings->click();
    answers.ExpectBox(QStringLiteral("39"), IDOK);
    f.TntLabel5Click();
    // A UI language without the Haitian text shows the default name.
    ASSERT_TRUE(LoadUILanguage(QStringLiteral("German")));
    // The line is taken out of both lists, because with only one of them changed the other could
    // still supply the text. Either pointer may be null, hence the check.
    for (QStringList *list : {UIStrings, EnglishUIStrings})
        if (list)
            list->erase(std::remove_if(list->begin(), list->end(),
                                       [](const QString &l) { return l.startsWith(QStringLiteral("IDS_LANG_HAITIAN")); }),
                        list->end());
    f.LoadTranslateLanguages();
    EXPECT_EQ(f.cmdTranslateFrom->itemText(15), QStringLiteral("Haitian Creole"));
    // Loads English again so that the German texts and the shortened lists do not carry over into
    // later tests.
    LoadUILanguage(QStringLiteral("English"));
}

TEST_F(TranslatePanelTest, ThePanelTranslatesThroughTheServiceAndBackWithTheCodesSwapped)
{
    TfrmMain &f = CreateShown();
    f.LoadTranslateLanguages();
    answers.ExpectBox(QStringLiteral("There is no text to translate."), IDOK);
    f.btnTranslateStringClick();
    // Empty text has to be caught before anything is sent.
    EXPECT_TRUE(server->Requests().isEmpty());
    f.mTextToTranslate->setPlainText(QStringLiteral("Hello"));
    f.btnTranslateStringClick();
    EXPECT_EQ(f.mTranslation->toPlainText(), QStringLiteral("es:Hello"));
    // The reverse request sends "es:Hello" with English as its target, and the server puts "en:"
    // before it.
    EXPECT_EQ(f.mReversedTranslation->toPlainText(), QStringLiteral("en:es:Hello"));
    const QStringList paths = Paths();
    ASSERT_EQ(paths.size(), 2);
    // %27 is an encoded apostrophe, as the values are sent in quotes. The second path must have
    // the same two codes the other way round.
    EXPECT_TRUE(paths[0].contains(QStringLiteral("&To=%27es%27&From=%27en%27")));
    EXPECT_TRUE(paths[1].contains(QStringLiteral("&To=%27en%27&From=%27es%27")));
    f.xbxReverseTranslation->setChecked(false);
    // The marker shows that with the reverse translation switched off the box is not even cleared.
    f.mReversedTranslation->setPlainText(QStringLiteral("kept"));
    f.mTextToTranslate->setPlainText(QStringLiteral("Bye"));
    f.btnTranslateStringClick();
    EXPECT_EQ(f.mTranslation->toPlainText(), QStringLiteral("es:Bye"));
    EXPECT_EQ(f.mReversedTranslation->toPlainText(), QStringLiteral("kept"));
    // A failure leaves the boxes as they were, without a message.
    server->Override(500, QStringLiteral("down"));
    f.mTextToTranslate->setPlainText(QStringLiteral("Again"));
    f.btnTranslateStringClick();
    EXPECT_EQ(f.mTranslation->toPlainText(), QStringLiteral("es:Bye"));
}

TEST_F(TranslatePanelTest, TheStringsPagesTranslateOpensThePanelAndSendsTheCodesOnFirstUse)
{
    TfrmMain *window = nullptr;
    TfrmMainTrStrings &p = Strings(window);
    TfrmMain &f = *window;
    ASSERT_TRUE(p.btnTranslateString->isEnabled());
    ASSERT_FALSE(f.pnlTranslate->isVisible());
    ASSERT_EQ(p.fldTrStringOriginal->text(), QStringLiteral("Hello"));
    // Assign with no current field changes nothing.
    f.mTranslation->setPlainText(QStringLiteral("x"));
    f.btnAssignPairClick();
    EXPECT_EQ(p.fldTrStringTranslated->text(), QString());
    p.btnTranslateString->click();
    EXPECT_TRUE(f.pnlTranslate->isVisible());
    // The panel's centre is converted to the window's coordinates before the comparison. Two
    // pixels of difference are allowed, since halving odd sizes rounds.
    const QPoint centre = f.pnlTranslate->mapTo(&f, f.pnlTranslate->rect().center());
    EXPECT_LE(std::abs(centre.x() - f.width() / 2), 2);
    EXPECT_LE(std::abs(centre.y() - f.height() / 2), 2);
    ASSERT_FALSE(Paths().isEmpty());
    // The panel had no languages before this click, so en and es in the very first request prove
    // that they were loaded before it was built.
    EXPECT_TRUE(Paths().first().contains(QStringLiteral("Text=%27Hello%27&To=%27es%27&From=%27en%27"))) << Paths().first().toStdString();
    EXPECT_EQ(p.fldTrStringTranslated->text(), QStringLiteral("es:Hello"));
    EXPECT_EQ(f.mTranslation->toPlainText(), QStringLiteral("es:Hello"));
    EXPECT_EQ(f.cmbCurrentTrField->currentIndex(), 0);
    // Translating has raised the status from 0 to 2. The dataset is asked and not the file,
    // because nothing has been saved yet.
    EXPECT_EQ(dm->dsTrSt.FieldByName(u"StatusIndex").AsInteger(), 2);
    // Assign copies the panel's translation into the field.
    f.mTranslation->setPlainText(QStringLiteral("Servus"));
    f.btnAssignPairClick();
    EXPECT_EQ(p.fldTrStringTranslated->text(), QStringLiteral("Servus"));
    // An empty reply leaves the field and the status.
    ASSERT_TRUE(Click(p.vtTrS, Tr(QStringLiteral("select ID from TranslatedStrings where StringID='S3'")).toInt()));
    // A well-formed feed without an entry: the request succeeds but brings no translation. S3
    // starts empty with status 0 and must stay so.
    server->Override(200, QStringLiteral("<feed xmlns=\"http://www.w3.org/2005/Atom\"></feed>"));
    p.btnTranslateString->click();
    EXPECT_EQ(p.fldTrStringTranslated->text(), QString());
    EXPECT_EQ(dm->dsTrSt.FieldByName(u"StatusIndex").AsInteger(), 0);
}

TEST_F(TranslatePanelTest, CheckTranslatesBackThroughTheWebPageAndSetsThePairBack)
{
    TfrmMain *window = nullptr;
    TfrmMainTrStrings &p = Strings(window);
    TfrmMain &f = *window;
    // S2 already has a translation, Welt, which Check needs as the text to translate back.
    const int s2 = Tr(QStringLiteral("select ID from TranslatedStrings where StringID='S2'")).toInt();
    ASSERT_TRUE(Entry(p.vtTrS, s2)) << Tr(QStringLiteral("select group_concat(ID || StringID) from TranslatedStrings")).toStdString();
    ASSERT_TRUE(Click(p.vtTrS, s2));
    ASSERT_EQ(p.fldTrStringOriginal->text(), QStringLiteral("World"));
    ASSERT_EQ(p.fldTrStringTranslated->text(), QStringLiteral("Welt"));
    p.btnCheckTranslation->click();
    EXPECT_EQ(f.labTrPanelCaption->text(), QStringLiteral(" English to Portuguese"));
    EXPECT_EQ(f.mTextToTranslate->toPlainText(), QStringLiteral("World"));
    EXPECT_TRUE(Paths().contains(QStringLiteral("/jsapi"))) << "the script page was not loaded first";
    // The "es:" shows that the request had Spanish as its target, while the page's fields checked
    // next stand at en and pt again when it is over.
    EXPECT_EQ(f.mReversedTranslation->toPlainText(), QStringLiteral("es:Welt"));
    EXPECT_EQ(f.WB->GetElementHtml(QStringLiteral("fldFrom")), QStringLiteral("en"));
    EXPECT_EQ(f.WB->GetElementHtml(QStringLiteral("fldTo")), QStringLiteral("pt"));
    EXPECT_TRUE(f.pnlTranslate->isVisible());
    // Now the translation is the same as the original. The marker "old" proves that Check empties
    // the box in this case.
    p.fldTrStringTranslated->setText(QStringLiteral("World"));
    f.mTranslation->setPlainText(QStringLiteral("old"));
    p.btnCheckTranslation->click();
    EXPECT_EQ(f.mTranslation->toPlainText(), QString());
}

TEST_F(TranslatePanelTest, TranslateAllStringsTranslatesTheUntranslatedAndCountsTheRest)
{
    {
        // At this point Strings has not added its rows, so there is nothing to translate: the
        // command is disabled and its menu hidden.
        TfrmMain &empty = GermanWelcome();
        empty.mnuTranslateClick();
        EXPECT_FALSE(empty.mnuTranslateAllStrings->isEnabled());
        EXPECT_FALSE(empty.mnuTranslate->menuAction()->isVisible());
    }
    TfrmMain *window = nullptr;
    TfrmMainTrStrings &p = Strings(window);
    TfrmMain &f = *window;
    f.mnuTranslateClick();
    EXPECT_TRUE(f.mnuTranslateAllStrings->isEnabled());
    // S2 and S4 already have a translation and count as ignored, while S1, S3 and S5 are empty and
    // get translated, which accounts for all five.
    answers.ExpectBox(QStringLiteral("results, ignored=2, translated=3"), IDOK);
    // Each turn of the event loop notes the progress box's status.
    QTimer sample;
    // An interval of 0 fires each time the event loop has dealt with its waiting events. The wait
    // hook alone could miss World and Yes, because they need no reply and so no waiting.
    sample.setInterval(0);
    QObject::connect(&sample, &QTimer::timeout, [this] {
        for (QWidget *w : QApplication::allWidgets())
            if (auto *p = qobject_cast<TfrmProgress *>(w); p && p->isVisible())
                progress << p->labStatus->text();
    });
    sample.start();
    f.mnuTranslateAllStringsClick();
    for (const char *original : {"Hello", "World", "Bye", "Yes", "No"})
        EXPECT_TRUE(progress.contains(QStringLiteral("Translating: ") + QLatin1String(original))) << original;
    // Tr reads the file, so the results have to be saved first.
    f.btnSaveProjectClick(nullptr);
    // The inner select fixes the order in which the rows are joined. S2 and S4 must keep their
    // text and status, and the three translated rows end with status 2.
    EXPECT_EQ(Tr(QStringLiteral("select group_concat(StringID || '=' || TranslatedString || '/' || StatusIndex, ';') "
                                "from (select * from TranslatedStrings order by StringID)")),
              QStringLiteral("S1=es:Hello/2;S2=Welt/1;S3=es:Bye/2;S4=Ja/2;S5=es:No/2"));
    Q_UNUSED(p);
}

TEST_F(TranslatePanelTest, AnUnreachableSiteEndsTranslateAllStringsAfterOneBoxAndChangesNothing)
{
    SetSetting("TranslationSite", QStringLiteral("https://127.0.0.1:1"));
    TfrmMain *window = nullptr;
    Strings(window);
    // Only one failure box is queued although three strings need translating, so the run must stop
    // at the first failure. S1 comes first and fails, hence not even S2 is counted as ignored.
    answers.ExpectBox(QStringLiteral("The Google Translation Engine did not respond."), IDOK);
    answers.ExpectBox(QStringLiteral("results, ignored=0, translated=0"), IDOK);
    window->mnuTranslateAllStringsClick();
    window->btnSaveProjectClick(nullptr);
    // S4 had status 2 from the start, so a count of 1 means that no row was added to it.
    EXPECT_EQ(Tr(QStringLiteral("select count(*) from TranslatedStrings where StatusIndex = 2")), QStringLiteral("1"));
    EXPECT_EQ(Tr(QStringLiteral("select count(*) from TranslatedStrings where TranslatedString like 'es:%'")), QStringLiteral("0"));
}

// Under Xvfb: the dialog loading and connected, a translation and a pair; the panel opened
// from the strings page; Translate All Strings; the connecting box of the first web-page
// translation. The pictures land in QV_SCREENSHOT_DIR (or the test's folder).
TEST_F(TranslatePanelTest, ScreenshotsOfTheDialogAndThePanel)
{
    const QString dir = qEnvironmentVariable("QV_SCREENSHOT_DIR", Dir());
    QDir().mkpath(dir);
    TfrmMain *window = nullptr;
    TfrmMainTrStrings &p = Strings(window);
    TfrmMain &f = *window;
    f.resize(1400, 900);
    int connectingShots = 0;
    // Unlike the fixture's hook this one lets real time pass, the requested wait but at most 50
    // ms, so that the windows get painted before a picture is taken.
    SetTranslationWaitHook([&](int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < qMin(ms, 50))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        for (QWidget *w : QApplication::allWidgets())
            if (auto *box = qobject_cast<TfrmProgress *>(w); box && box->isVisible()) {
                progress << box->labStatus->text();
                // The counter goes up each time a connecting box is seen, but only the first
                // sighting is saved.
                if (box->labTitle->text() == QStringLiteral("Connecting") && connectingShots++ == 0)
                    box->grab().save(dir + QStringLiteral("/mt-connecting.png"));
            }
    });
    TfrmTranslate &d = *f.frmTranslate;
    d.show();
    QElapsedTimer t;
    t.start();
    bool loadingShot = false;
    // The dialog is really shown here, so its own timer starts the load. The loop ends when the
    // dialog is connected or after 20 seconds, and the assertion after it tells which.
    while (d.labStatus->text() != QStringLiteral("Status: Connected") && t.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // The flag takes the result of saving, so a picture that could not be written is tried
        // again on the next turn.
        if (!loadingShot && d.pnlLoading->isVisible())
            loadingShot = d.grab().save(dir + QStringLiteral("/mt-dialog-loading.png"));
    }
    ASSERT_EQ(d.labStatus->text(), QStringLiteral("Status: Connected"));
    EXPECT_TRUE(d.btnTranslate->isEnabled());
    d.cmbToLang->setCurrentText(QStringLiteral("Spanish"));
    QTest::mouseClick(d.btnTranslate, Qt::LeftButton);
    EXPECT_EQ(d.fldTranslated->text(), QStringLiteral("es:Goodbye darling."));
    QTest::mouseClick(d.btnAssignPair, Qt::LeftButton);
    EXPECT_EQ(ReadProjectSettingString(QStringLiteral("Translations"), QStringLiteral("0x0407Pair"), QString()),
              QString::number(d.cmbFromLang->currentIndex()) + QLatin1Char('-') + QString::number(d.cmbToLang->currentIndex()));
    EXPECT_TRUE(d.grab().save(dir + QStringLiteral("/mt-dialog-translated.png")));
    QTest::mouseClick(d.btnOK, Qt::LeftButton);
    EXPECT_FALSE(d.isVisible());

    p.btnTranslateString->click();
    EXPECT_TRUE(f.pnlTranslate->isVisible());
    QTest::mouseClick(f.btnTranslateString, Qt::LeftButton);
    EXPECT_EQ(f.mReversedTranslation->toPlainText(), QStringLiteral("en:es:Hello"));
    f.cmdTranslateTo->showPopup();
    // Several turns of the event loop give the list time to open and paint before it is grabbed.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The open list is a window of its own and would be missing from a picture of the main window.
    // The pointer is null if no list opened, so it is tested before the grab.
    EXPECT_TRUE(QApplication::activePopupWidget() && QApplication::activePopupWidget()->grab().save(dir + QStringLiteral("/mt-panel-languages.png")));
    f.cmdTranslateTo->hidePopup();
    EXPECT_TRUE(f.grab().save(dir + QStringLiteral("/mt-panel.png")));
    // S1 has been translated by the strings page's button above, so it now counts as ignored with
    // S2 and S4, and only S3 and S5 are left.
    answers.ExpectBox(QStringLiteral("results, ignored=3, translated=2"), IDOK);
    f.mnuTranslateAllStringsClick();
    EXPECT_EQ(connectingShots > 0, true);
    EXPECT_TRUE(f.grab().save(dir + QStringLiteral("/mt-after-translate-all.png")));
    f.btnSaveProjectClick(nullptr);
    // S1, S3 and S5 have joined S4 at status 2, which makes four, while S2 keeps its 1.
    EXPECT_EQ(Tr(QStringLiteral("select count(*) from TranslatedStrings where StatusIndex = 2")), QStringLiteral("4"));
    // The window's formatting actions follow the focus even while the window is destroyed.
    if (QWidget *w = QApplication::focusWidget())
        w->clearFocus();
    f.pnlTranslate->hide();
}

} // namespace
} // namespace qv::test
