// The main window's machine translation against the local HTTPS server: the web-page
// translation through the page object, the script page, and the help-text translation of
// the Translate button's menu.

#include "LogCapture.h"
#include "MachineTranslationServer.h"
#include "TranslationFixture.h"

#include "common/qv_Progress.h"
#include "platform/richtext/RichViewEdit.h"
#include "translation/qv_TrScriptPage.h"

#include <QBuffer>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QUrlQuery>

namespace qv::test {
namespace {

// Fixture that gives each test its own local server and saves that server's settings to the ini
// and secrets files before a window exists. A test then drives the main window and checks both
// ends: what the window shows, and what the server recorded as the last path or the list of
// requests. The wait hook installed here keeps events running while the window waits for an
// answer, and collects the progress boxes it finds on the way.
class MachineTranslationWindowTest : public TranslationTest {
protected:
    void SetUp() override
    {
        TranslationTest::SetUp();
        server = std::make_unique<TTranslationServer>(PathOf(QStringLiteral("server")));
        // A fatal failure here makes GoogleTest skip the test body, so no test runs against a
        // server that did not get a port.
        ASSERT_GT(server->Server.Port, 0) << server->Server.Errors().toStdString();
        const TMachineTranslationSettings s = server->Settings();
        // The redirection names the same file that Save writes next, so the settings and their
        // secrets stay in the test's own folder.
        SetMachineTranslationSecretsFile(PathOf(QStringLiteral("secrets.json")));
        s.Save(iniFile, PathOf(QStringLiteral("secrets.json")));
        FlushProfileCache();
        // The waits run the events but take no time; each one notes the progress boxes up.
        SetTranslationWaitHook([this](int) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            ++waits;
            // The box belongs to the window's code and the test has no pointer to it, so every
            // widget is searched. The status is cut at its first dot, which gives keys such as
            // "Translate|Connecting|Connecting to the Internet". As a set, it holds a box once
            // however many waits saw it.
            for (QWidget *w : QApplication::allWidgets())
                if (auto *p = qobject_cast<TfrmProgress *>(w); p && p->isVisible())
                    boxesSeen.insert(p->windowTitle() + QLatin1Char('|') + p->labTitle->text() + QLatin1Char('|') +
                                     p->labStatus->text().section(QLatin1Char('.'), 0, 0));
        });
    }
    void TearDown() override
    {
        // The hook captures this fixture, so it has to go before the fixture does. The server goes
        // last, so that it still exists while the base class tears down.
        SetTranslationWaitHook({});
        SetMachineTranslationSecretsFile(QString());
        TranslationTest::TearDown();
        server.reset();
    }
    QString LastQuery(const char *name) const
    {
        // Takes what follows the first question mark and decodes it fully, so a %23 in the request
        // reads as # in the checks.
        return QUrlQuery(server->LastPath().section(QLatin1Char('?'), 1)).queryItemValue(QLatin1String(name), QUrl::FullyDecoded);
    }
    std::unique_ptr<TTranslationServer> server;
    int waits = 0;
    QSet<QString> boxesSeen;
};

TEST_F(MachineTranslationWindowTest, TheFirstWebPageTranslationConnectsOnceAndTheTextTravelsWhole)
{
    TfrmMain &f = CreateShown();
    EXPECT_FALSE(f.SiteReached);
    // The text is chosen for its # and &: sent unescaped, the first would start the URL's fragment
    // and the second a new parameter, and the query check below would see only a part. The result
    // is expected with &amp; where the query has a bare &.
    EXPECT_EQ(f.TranslateThroughWebPage(QString::fromUtf8("a#b & \xc3\xa7")), QString::fromUtf8("es:a#b &amp; \xc3\xa7"));
    EXPECT_TRUE(f.SiteReached);
    EXPECT_TRUE(boxesSeen.contains(QStringLiteral("Translate|Connecting|Connecting to the Internet"))) << boxesSeen.size();
    EXPECT_EQ(LastQuery("q"), QString::fromUtf8("en/es/a#b & \xc3\xa7"));
    EXPECT_EQ(LastQuery("hl"), QStringLiteral("en"));
    // Emptied so that the check after the next call sees only boxes from that call.
    boxesSeen.clear();
    const QString japanese = QString::fromUtf8("\xe3\x81\x93\xe3\x82\x93\xe3\x81\xab\xe3\x81\xa1\xe3\x81\xaf\xe4\xb8\x96\xe7\x95\x8c");
    // The translation sits in a span inside the result element, yet the expected result is the
    // bare text: the inner markup must not come through.
    server->Override(200, QStringLiteral("<html><body><div id=\"result_box\"><span class=\"hps\">") + japanese +
                              QStringLiteral("</span></div></body></html>"),
                     0, QString(), QStringLiteral("text/html; charset=utf-8"));
    EXPECT_EQ(f.TranslateThroughWebPage(QStringLiteral("Hello world")), japanese);
    EXPECT_EQ(f.mTranslation->toPlainText(), japanese);
    EXPECT_TRUE(boxesSeen.isEmpty()) << "a later translation connected again";
    // No result element: the notice and nothing.
    server->Override(200, QStringLiteral("<html><body><p>nothing</p></body></html>"), 0, QString(), QStringLiteral("text/html"));
    answers.ExpectBox(QStringLiteral("Sorry, Google did not return any translation text."), IDOK);
    EXPECT_EQ(f.TranslateThroughWebPage(QStringLiteral("Hello")), QString());
    EXPECT_EQ(f.mTranslation->toPlainText(), QString());
}

TEST_F(MachineTranslationWindowTest, ASilentSiteGivesTheNotRespondingBoxWhileTheWindowsTimersRun)
{
    TfrmMain &f = CreateShown();
    // Shortens the time limit to one second for this test. The flush has to follow the write,
    // before the translation reads the setting.
    WritePrivateProfileString(QStringLiteral("MachineTranslation"), QStringLiteral("TimeoutSeconds"), QStringLiteral("1"), iniFile);
    FlushProfileCache();
    server->Override(200, QStringLiteral("<html><body></body></html>"), 3);
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    // A 50 ms timer can fire about 20 times in the one-second limit, but only if the event loop
    // runs. Asking for more than 3 leaves room for a slow machine.
    timer.start(50);
    answers.ExpectBox(QStringLiteral("The Google Translation Engine did not respond."), IDOK, QStringLiteral("Information"));
    EXPECT_EQ(f.TranslateThroughWebPage(QStringLiteral("Hello")), QString());
    // A failed navigation must not count as a connection.
    EXPECT_FALSE(f.SiteReached);
    EXPECT_GT(ticks, 3) << "the window's events stood still during the navigation";
}

TEST_F(MachineTranslationWindowTest, SettingThePageLanguagesLoadsTheScriptPageFirstAndTheWebPageStillAsksEnglishToSpanish)
{
    TfrmMain &f = CreateShown();
    LogCapture log;
    f.SetTranslationPageLanguages(QStringLiteral("pt"), QStringLiteral("en"));
    EXPECT_TRUE(f.SiteReached);
    EXPECT_TRUE(log.Contains(QStringLiteral("id=\"btnTranslate\""))) << "the script page's HTML was not logged";
    // The logged HTML has fr as its target although en was asked for. The requested languages show
    // in the elements and in the langpair query checked below.
    EXPECT_TRUE(log.Contains(QStringLiteral("id=\"fldTo\">fr<")));
    EXPECT_TRUE(f.WB->IsScriptPage());
    EXPECT_EQ(f.WB->GetElementHtml(QStringLiteral("fldFrom")), QStringLiteral("pt"));
    EXPECT_EQ(server->LastPath(), QStringLiteral("/jsapi"));
    f.WB->SetElementHtml(QStringLiteral("text"), QStringLiteral("Bom dia"));
    f.WB->Click(QStringLiteral("btnTranslate"));
    // The click returns before the translation is there, so the element is polled. The limit of 50
    // rounds turns a missing answer into a failed check instead of an endless loop.
    for (int i = 0; i < 50 && f.WB->GetElementHtml(QStringLiteral("translation")).isEmpty(); ++i)
        TranslationWait(100);
    EXPECT_EQ(f.WB->GetElementHtml(QStringLiteral("translation")), QStringLiteral("en:Bom dia"));
    EXPECT_EQ(LastQuery("langpair"), QStringLiteral("pt|en"));
    // The pt and en set above apply to the script page only; this path still asks for en/es.
    EXPECT_EQ(f.TranslateThroughWebPage(QStringLiteral("Bom dia")), QStringLiteral("es:Bom dia"));
    EXPECT_EQ(LastQuery("q"), QStringLiteral("en/es/Bom dia"));
}

// Hello, a picture, a variable and world in the translation editor.
void LoadHelpText(TfrmMain &f)
{
    RVDocument doc(std::make_shared<RVStyle>(RVStyle::MakeDefault()));
    // A copy, so that style 0, used by the plain words, stays unprotected.
    RVTextStyle variable = doc.Style().TextStyles[0];
    variable.Protection = 285;
    variable.Color = 0xFF0000;
    const int v = doc.Style().TextStyles.Add(variable);
    doc.AddNL(QStringLiteral("Hello"), 0, 0);
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    RVPicture picture;
    picture.Format = "PNG";
    // The buffer writes straight into the picture's data, so the image has to be saved before the
    // picture is added to the document.
    QBuffer buffer(&picture.Data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    doc.AddPicture(QStringLiteral("img"), picture, -1);
    doc.AddNL(QStringLiteral("Variable"), v, -1);
    doc.AddNL(QStringLiteral("world"), 0, 0);
    f.rvTrScroll->LoadDocument(doc);
}

TEST_F(MachineTranslationWindowTest, HelpTextTranslatesTheTextItemsInPlaceAndLeavesPicturesAndVariables)
{
    TfrmMain &f = CreateShown();
    LoadHelpText(f);
    RichViewEdit &rv = *f.rvTrScroll;
    // The indexes used below follow the order of loading: 0 is Hello, 1 the picture, 2 the
    // variable and 3 world.
    ASSERT_EQ(rv.ItemCount(), 4);
    ASSERT_TRUE(f.btnOnlineTranslation->menu());
    ASSERT_TRUE(f.mnuPopTranslateHelpText);
    EXPECT_TRUE(f.btnOnlineTranslation->menu()->actions().contains(f.mnuPopTranslateHelpText));
    EXPECT_EQ(f.mnuPopTranslateHelpText->text(), QStringLiteral("Help Text"));
    f.mnuPopTranslateHelpText->trigger();
    const auto requests = server->Requests();
    // The service description is fetched first and the translation call follows. Both are complete
    // when trigger returns, so no wait is needed here.
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].value(QStringLiteral("path")).toString(), QStringLiteral("/wsdl"));
    const QString body = requests[1].value(QStringLiteral("body")).toString();
    // Each text is wrapped in a number made of 1470 plus its item index: Hello is item 0 and gets
    // 1470, world is item 3 and gets 1473. The gap at 1471 and 1472 shows that the picture and the
    // variable were not sent.
    EXPECT_TRUE(body.contains(QStringLiteral("<Text> (1470 Hello 1470)  (1473 world 1473) </Text>"))) << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("<LanguageMode>EnglishTOFrench</LanguageMode>")));
    // The blanks around the translated words are part of the expected text; they are not trimmed
    // when a piece goes back into its item.
    EXPECT_EQ(rv.GetItemText(0), QStringLiteral(" Bonjour "));
    EXPECT_EQ(rv.GetItemStyle(1), rvsPicture);
    EXPECT_EQ(rv.GetItemText(2), QStringLiteral("Variable"));
    EXPECT_EQ(rv.GetItemText(3), QStringLiteral("  monde "));
}

TEST_F(MachineTranslationWindowTest, AFailedHelpTextCallChangesNothingAndReachesTheApplicationsHandler)
{
    TfrmMain &f = CreateShown();
    // Two kinds of failure: a 500 with a well-formed SOAP fault, and a 503 whose body is not XML
    // at all.
    for (const auto &[status, body] : {std::pair<int, QString>{500, QStringLiteral(
                                           "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                                           "<soap:Fault><faultcode>soap:Server</faultcode><faultstring>Busy</faultstring>"
                                           "</soap:Fault></soap:Body></soap:Envelope>")},
                                       std::pair<int, QString>{503, QStringLiteral("unavailable")}}) {
        // Loaded anew in each round, so the second failure also starts from the untranslated text.
        LoadHelpText(f);
        // The override names the /soap path, so the failure is aimed at the translation call and
        // not at the description request.
        server->Override(status, body, 0, QStringLiteral("/soap"));
        // A new capture for each round, so the second status cannot pass on the first one's log
        // entry.
        LogCapture log;
        f.mnuPopTranslateHelpText->trigger();
        EXPECT_TRUE(log.Contains(QStringLiteral("GLOBAL exception: "))) << status;
        EXPECT_EQ(f.rvTrScroll->GetItemText(0), QStringLiteral("Hello"));
        EXPECT_EQ(f.rvTrScroll->GetItemText(3), QStringLiteral("world"));
    }
    // The failure is expected in the log only, without a message box.
    EXPECT_TRUE(answers.Seen().empty()) << "a box was shown";
}

} // namespace
} // namespace qv::test
