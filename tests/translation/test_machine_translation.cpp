// The machine-translation calls against the local HTTPS server: the service call and its
// reply, the page object of the web-page translation and its script page, the SOAP service.

#include "LogCapture.h"
#include "MachineTranslationServer.h"
#include "TempDir.h"

#include "common/mz_IniFuncs.h"
#include "platform/system/Exception.h"
#include "platform/system/ProfileIni.h"
#include "platform/system/Secrets.h"
#include "translation/qv_TrScriptPage.h"
#include "translation/qv_TranslateOnline.h"
#include "translation/qv_TranslateSoap.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QUrlQuery>
#include <QScopeGuard>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qv::test {
namespace {

std::string S(const QString &s) { return s.toStdString(); }

// Builds a reply feed with one entry per text. The texts go in unescaped, so a caller can pass
// entities or markup, and a plain "&" would make the feed invalid. An empty list gives a
// well-formed feed without entries.
QString Atom(const QStringList &texts)
{
    QString entries;
    for (const QString &t : texts)
        entries += QStringLiteral("<entry><content type=\"application/xml\"><m:properties><d:Text>%1</d:Text>"
                                  "</m:properties></content></entry>").arg(t);
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><feed "
                          "xmlns:d=\"http://schemas.microsoft.com/ado/2007/08/dataservices\" "
                          "xmlns:m=\"http://schemas.microsoft.com/ado/2007/08/dataservices/metadata\" "
                          "xmlns=\"http://www.w3.org/2005/Atom\">%1</feed>").arg(entries);
}

// Lets the page object's work run until done says so (or a bounded time passes).
bool RunUntil(const std::function<bool()> &done)
{
    // The page object's work needs the event loop, so waiting without processing events would
    // never finish. The limit is 20 seconds.
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked once more after the loop, so a condition met in the last round still counts and a
    // time-out returns false.
    return done();
}

// Gives each test its own server in a fresh folder, so the requests counted are those of that test
// alone.
class MachineTranslationTest : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        server = std::make_unique<TTranslationServer>(PathOf(QStringLiteral("server")));
        // A fatal failure in SetUp keeps the test body from running, so a server that did not
        // start is reported once, with its own error text.
        ASSERT_GT(server->Server.Port, 0) << S(server->Server.Errors());
    }
    void TearDown() override
    {
        // The server goes before the base class clears away the folder it works in.
        server.reset();
        TempDirTest::TearDown();
    }
    std::unique_ptr<TTranslationServer> server;
};

TEST(MachineTranslationAddress, TheTextAndTheCodesAreQuotedLiteralsWithEveryByteButTheUnreservedEncoded)
{
    // Each row pairs a text with its encoded form. The quotes around the literal become %27
    // themselves, and a quote inside is doubled first: It's turns into 'It''s' and then
    // %27It%27%27s%27. Letters outside ASCII are encoded byte by byte from UTF-8, so é gives
    // %C3%A9, while "-._~" stays as it is.
    const struct {
        const char *text, *expected;
    } rows[] = {
        {"Fish & Chips", "Text=%27Fish%20%26%20Chips%27"},
        {"caf\xc3\xa9", "Text=%27caf%C3%A9%27"},
        {"It's", "Text=%27It%27%27s%27"},
        {"a+b=c?#[x]%<>/*", "Text=%27a%2Bb%3Dc%3F%23%5Bx%5D%25%3C%3E%2F%2A%27"},
        {"-._~", "Text=%27-._~%27"},
    };
    for (const auto &r : rows) {
        const QString address = TranslateOnlineAddress(QStringLiteral("https://h/"), QString::fromUtf8(r.text),
                                                       QStringLiteral("en"), QStringLiteral("es"));
        // The endpoint here ends in a slash and the expected address has just one before
        // Data.ashx. The target language stands before the source language, although the function
        // takes them the other way round.
        EXPECT_TRUE(address.startsWith(QStringLiteral("https://h/Data.ashx/Bing/MicrosoftTranslator/v1/Translate?") +
                                       QLatin1String(r.expected) + QStringLiteral("&To=%27es%27&From=%27en%27&$top=100")))
            << r.text << " -> " << S(address);
    }
    // The codes are encoded too: a code cannot end the literal or add a parameter.
    EXPECT_TRUE(TranslateOnlineAddress(QStringLiteral("https://h"), QStringLiteral("x"), QStringLiteral("en"),
                                       QStringLiteral("es'&x=1"))
                    .contains(QStringLiteral("&To=%27es%27%27%26x%3D1%27&")));
}

TEST(MachineTranslationFeed, TheFirstEntrysTextIsTheTranslationAndAnEmptyFeedIsNoTranslation)
{
    // Three entries come back and only the first counts.
    EXPECT_EQ(ParseTranslateFeed(Atom({QStringLiteral("uno"), QStringLiteral("dos"), QStringLiteral("tres")}).toUtf8()),
              QStringLiteral("uno"));
    // A well-formed feed without entries is a valid answer that means no translation, unlike the
    // failures below.
    EXPECT_EQ(ParseTranslateFeed(Atom({}).toUtf8()), QString());
    // The entity is decoded and the tags inside the text are dropped while their content stays:
    // "&amp; <b>x</b>" reads as "& x".
    EXPECT_EQ(ParseTranslateFeed(Atom({QString::fromUtf8("\xe3\x81\x93\xe3\x82\x93 &amp; <b>x</b>")}).toUtf8()),
              QString::fromUtf8("\xe3\x81\x93\xe3\x82\x93 & x"));
    // The first two bodies fail as XML, one for an unclosed tag and one for its document type with
    // an external entity. The other two are well-formed but lack the expected structure, and their
    // message names what is missing: the feed or d:Text.
    const struct {
        const char *body, *message;
    } failures[] = {
        {"<html><body><p>Service Unavailable<br></body></html>", "Error in Xml Data "},
        {"<!DOCTYPE feed [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><feed>&x;</feed>", "Error in Xml Data "},
        {"<other/>", "no feed"},
        {"<feed xmlns=\"http://www.w3.org/2005/Atom\"><entry><content/></entry></feed>", "d:Text"},
    };
    for (const auto &f : failures) {
        try {
            ParseTranslateFeed(QByteArray(f.body));
            // Reached only if the parser accepts the body; without this line a missing exception
            // would pass unnoticed.
            ADD_FAILURE() << "no error for " << f.body;
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message().contains(QLatin1String(f.message))) << S(e.Message());
            if (QByteArray(f.message) == "Error in Xml Data ") {
                // The fixed prefix alone would not help a user, so the message has to be longer
                // than the prefix.
                EXPECT_GT(e.Message().size(), QString::fromLatin1(f.message).size()) << "the reason is missing";
            }
        }
    }
}

TEST_F(MachineTranslationTest, TheRequestCarriesTheLiteralsTheEncodingHeaderAndTheKeyAsBasicAuthenticationOnly)
{
    // Set up before the first call, so the lines checked at the end cover both calls.
    LogCapture log;
    // Another test in the same process may already have initialised libcurl, so the count is
    // compared with its value before the calls.
    const int initsBefore = CurlGlobalInitCount();
    const TMachineTranslationSettings s = server->Settings();
    EXPECT_EQ(TranslateOnline(s, QStringLiteral("Fish & Chips"), QStringLiteral("en"), QStringLiteral("es")),
              QStringLiteral("es:Fish & Chips"));
    EXPECT_EQ(TranslateOnline(s, QString::fromUtf8("caf\xc3\xa9 It's"), QStringLiteral("en"), QStringLiteral("fr")),
              QString::fromUtf8("fr:caf\xc3\xa9 It's"));
    EXPECT_LE(CurlGlobalInitCount(), 1);
    // Two calls add one initialisation at most: from 0 the count goes to 1, and from 1 it stays
    // there.
    EXPECT_EQ(CurlGlobalInitCount(), initsBefore == 0 ? 1 : initsBefore);
    const auto requests = server->Requests();
    ASSERT_EQ(requests.size(), 2);
    // The path is compared as the server received it, which shows that the transfer did not decode
    // or encode the address a second time.
    EXPECT_EQ(requests[0].value(QStringLiteral("path")).toString(),
              QStringLiteral("/Data.ashx/Bing/MicrosoftTranslator/v1/Translate?Text=%27Fish%20%26%20Chips%27&To=%27es%27"
                             "&From=%27en%27&$top=100"));
    EXPECT_TRUE(requests[1].value(QStringLiteral("path")).toString().contains(QStringLiteral("Text=%27caf%C3%A9%20It%27%27s%27")));
    const QJsonObject headers = requests[0].value(QStringLiteral("headers")).toObject();
    EXPECT_EQ(headers.value(QStringLiteral("Content-Encoding")).toString(), QStringLiteral("utf-8"));
    // Basic authentication carries user and password joined by a colon; the key serves as both, so
    // the header holds the Base64 of "key:key".
    EXPECT_EQ(headers.value(QStringLiteral("Authorization")).toString(),
              QStringLiteral("Basic ") + QString::fromLatin1((server->Key + QLatin1Char(':') + server->Key).toUtf8().toBase64()));
    // The key may travel in the header but must not turn up in a log line.
    for (const QString &line : log.Lines())
        EXPECT_FALSE(line.contains(server->Key)) << S(line);
}

TEST_F(MachineTranslationTest, EveryFailureOfTheCallIsAnErrorThatNeverHoldsTheKey)
{
    TMachineTranslationSettings s = server->Settings();
    // Expects the call to throw, checks that the message does not hold the key and returns that
    // message for closer checks. If nothing is thrown, the failure is recorded and an empty string
    // comes back.
    const auto fails = [&](const TMachineTranslationSettings &settings, const char *what) {
        try {
            TranslateOnline(settings, QStringLiteral("Hello"), QStringLiteral("en"), QStringLiteral("es"));
            ADD_FAILURE() << "no error: " << what;
            return QString();
        } catch (const Exception &e) {
            EXPECT_FALSE(e.Message().contains(server->Key)) << what;
            return e.Message();
        }
    };
    // Each case changes a copy, so s stays valid for the cases that need working settings.
    TMachineTranslationSettings wrongKey = s;
    wrongKey.AccountKey = QStringLiteral("wrong");
    EXPECT_TRUE(fails(wrongKey, "401").contains(QStringLiteral("401")));
    server->Override(500, QStringLiteral("oops"));
    EXPECT_TRUE(fails(s, "500").contains(QStringLiteral("500")));
    // Status 200 with a web page instead of a feed: the status alone does not make a success, and
    // the unclosed tag makes the body fail as XML.
    server->Override(200, QStringLiteral("<html><body>maintenance<br></body></html>"), 0, QString(),
                     QStringLiteral("text/html"));
    EXPECT_TRUE(fails(s, "html").startsWith(QStringLiteral("Error in Xml Data ")));
    // The reply itself is valid and comes after 4 seconds, so only the limit of 1 second set below
    // can make the call fail.
    server->Override(200, Atom({QStringLiteral("late")}), 4);
    TMachineTranslationSettings quick = s;
    quick.TimeoutSeconds = 1;
    // The message is not compared, since its wording is left to the transfer library; the helper
    // already checks that there was an error and that the key is not in it.
    fails(quick, "time-out");
    // Without this the delayed reply would still be in force for the cases that follow.
    server->Clear();
    TMachineTranslationSettings untrusted = s;
    // With no certificate file named, the test server's certificate must not be accepted.
    untrusted.TrustedCertificates.clear();
    EXPECT_FALSE(fails(untrusted, "untrusted").isEmpty());
    TMachineTranslationSettings unset = s;
    unset.ServiceEndpoint.clear();
    // The message names the setting to fill in, so the user can tell a missing address from a
    // failed connection.
    EXPECT_TRUE(fails(unset, "unset").contains(QStringLiteral("ServiceEndpoint")));
    // The empty feed is no failure.
    server->Override(200, Atom({}));
    // An empty feed passes through the whole call as an empty string, with no exception.
    EXPECT_EQ(TranslateOnline(s, QStringLiteral("Hello"), QStringLiteral("en"), QStringLiteral("es")), QString());
}

// The key goes over HTTPS only: an http address with a key is refused before any connection,
// so a plain server on that address never sees it; without a key plain http still serves.
TEST_F(MachineTranslationTest, AnHttpAddressWithAKeyIsRefusedAndThePlainServerReceivesNothing)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    // Closes the socket on every way out, including the early returns of the ASSERT lines.
    const auto closeIt = qScopeGuard([listener] { ::close(listener); });
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // Loopback only, and the port stays 0 from the initialisation above, so the system picks a
    // free one; getsockname then reads back which.
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    // Once the socket listens, the system completes connections by itself. The test needs no
    // accept: a client that connects waits in the queue, where poll can see it.
    ASSERT_EQ(::listen(listener, 4), 0);
    socklen_t len = sizeof addr;
    ::getsockname(listener, reinterpret_cast<sockaddr *>(&addr), &len);
    // The key stays set and only the endpoint changes to http, so the scheme is the one reason to
    // refuse.
    TMachineTranslationSettings s = server->Settings();
    s.ServiceEndpoint = QStringLiteral("http://127.0.0.1:%1").arg(ntohs(addr.sin_port));
    // Short limits keep the test quick should the call connect after all, as the listener does not
    // answer.
    s.TimeoutSeconds = 2;
    s.ConnectTimeoutSeconds = 2;
    try {
        TranslateOnline(s, QStringLiteral("Hello"), QStringLiteral("en"), QStringLiteral("es"));
        ADD_FAILURE() << "the call went through";
    } catch (const Exception &e) {
        // The text tells this refusal apart from a time-out or a connection error, which would
        // also throw.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("HTTPS only"))) << S(e.Message());
        EXPECT_FALSE(e.Message().contains(server->Key));
    }
    // Whatever reached the plain server would wait in its queue: nothing did.
    pollfd p{listener, POLLIN, 0};
    // poll returns 0 when nothing has arrived within 200 ms: no connection was even opened, so no
    // header can have been sent.
    EXPECT_EQ(::poll(&p, 1, 200), 0);
    // Without a key the request is not refused for its scheme (it fails only for want of a reply).
    HttpRequest open;
    // This request carries no key. It connects, gets no answer and ends after 1 second with some
    // error other than the refusal.
    open.Url = s.ServiceEndpoint + QStringLiteral("/x");
    open.TimeoutSeconds = 1;
    const HttpReply r = HttpSend(open);
    EXPECT_FALSE(r.Error.contains(QStringLiteral("HTTPS only"))) << S(r.Error);
    // The connection now waiting in the queue also proves that the earlier 0 was a real result and
    // not a listener that cannot be reached.
    EXPECT_EQ(::poll(&p, 1, 200), 1);
}

TEST_F(MachineTranslationTest, TheKeyLivesInTheSecretsFileOnly)
{
    const QString ini = PathOf(QStringLiteral("HelpSettings.ini"));
    const QString secrets = PathOf(QStringLiteral("secrets.json"));
    TMachineTranslationSettings s = server->Settings();
    s.Save(ini, secrets);
    // The test reads the file itself, not through the profile functions, so cached values have to
    // be written out first.
    FlushProfileCache();
    QFile iniFile(ini);
    ASSERT_TRUE(iniFile.open(QIODevice::ReadOnly));
    const QByteArray iniBytes = iniFile.readAll();
    EXPECT_FALSE(iniBytes.contains(server->Key.toUtf8()));
    // Shows that the settings were in fact written; otherwise an empty file would pass the check
    // for the key.
    EXPECT_TRUE(iniBytes.contains("[MachineTranslation]"));
    // The mask keeps the read bits of group and others, and both must be off.
    EXPECT_EQ(QFile(secrets).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    // Loading takes both paths and joins the two files again, so the key comes back although the
    // ini file does not hold it.
    const TMachineTranslationSettings back = TMachineTranslationSettings::Load(ini, secrets);
    EXPECT_EQ(back.AccountKey, server->Key);
    EXPECT_EQ(back.ServiceEndpoint, s.ServiceEndpoint);
    EXPECT_EQ(back.TimeoutSeconds, 5);
    // With no ini file the defaults apply, 60 seconds for the call and 15 for the connection. The
    // 5 saved above shows that a stored value takes precedence.
    EXPECT_EQ(TMachineTranslationSettings::Load(PathOf(QStringLiteral("none.ini")), secrets).TimeoutSeconds, 60);
    EXPECT_EQ(TMachineTranslationSettings::Load(PathOf(QStringLiteral("none.ini")), secrets).ConnectTimeoutSeconds, 15);
    EXPECT_NE(SecretStore::Masked(back.AccountKey), back.AccountKey);
}

TEST(MachineTranslationPage, TheResultElementIsFoundWithoutCaseAndItsMarkedSpanIsTheTranslation)
{
    // The id is in capitals here and looked up in small letters below. The second element has text
    // outside ASCII and no marked span, for the other way through the extraction.
    const TTrHtmlDocument doc(QByteArray(
        "<html><body><div id=a><span id=\"RESULT_BOX\"><span class=\"hps\">Hola</span> <span class=\"hps\">mundo"
        "</span></span></div><p id=\"plain\">\xe6\x97\xa5\xe6\x9c\xac<b>x</b></p></body></html>"));
    QString html;
    ASSERT_TRUE(doc.ElementHtml(QStringLiteral("result_box"), &html));
    // The inner HTML comes back with its tags and attributes, without the element's own tag.
    EXPECT_EQ(html, QStringLiteral("<span class=\"hps\">Hola</span> <span class=\"hps\">mundo</span>"));
    // Only the first span of class hps is taken, so "mundo" is left out.
    EXPECT_EQ(TranslationFromResultHtml(html), QStringLiteral("Hola"));
    ASSERT_TRUE(doc.ElementHtml(QStringLiteral("plain"), &html));
    EXPECT_EQ(html, QString::fromUtf8("\xe6\x97\xa5\xe6\x9c\xac<b>x</b>"));
    // Without such a span the HTML is returned unchanged, tags included.
    EXPECT_EQ(TranslationFromResultHtml(html), html);
    EXPECT_FALSE(doc.ElementHtml(QStringLiteral("missing"), &html));
    // The address keeps "#", "&" and blanks inside q.
    const QString address = TranslationPageAddress(QStringLiteral("https://site/"), QString::fromUtf8("a#b & \xc3\xa7"));
    // The text follows "en/es/" inside q, and the slashes are encoded along with it. An unencoded
    // "#" would cut the address off there, and an unencoded "&" would start a new parameter.
    EXPECT_EQ(address, QStringLiteral("https://site/?hl=en&tab=wT&q=en%2Fes%2Fa%23b%20%26%20%C3%A7"));
}

TEST_F(MachineTranslationTest, TheScriptPageLoadsItsLibraryAndTranslatesThroughOneRequest)
{
    const TMachineTranslationSettings s = server->Settings();
    TTrBrowser wb;
    // The page object asks for its settings through this callback; the lambda holds its own copy.
    wb.Settings = [s] { return s; };
    // Counts finished documents, so each wait below can tell its own page from the one before.
    int completed = 0;
    wb.OnDocumentComplete = [&] { ++completed; };
    const QString html = TranslationScriptPageHtml(s.ScriptAddress);
    // These ids are the contract between the page and the code that fills it in: the steps below
    // write to and click elements by these names.
    for (const char *part : {"id=\"text\"", "id=\"fldFrom\">en<", "id=\"fldTo\">fr<", "id=\"translation\"",
                             "type=\"hidden\" id=\"btnTranslate\"", "google.language.translate", "google.setOnLoadCallback"})
        EXPECT_TRUE(html.contains(QLatin1String(part))) << part;
    // The blank page completes first and brings the count to 1; the script page loaded into the
    // same object then brings it to 2.
    wb.Navigate(QStringLiteral("about:blank"));
    ASSERT_TRUE(RunUntil([&] { return completed == 1; }));
    wb.LoadHtml(html);
    ASSERT_TRUE(RunUntil([&] { return completed == 2; }));
    // By the time the page reports completion, its script library has been requested from the
    // server.
    EXPECT_EQ(server->LastPath(), QStringLiteral("/jsapi"));
    EXPECT_EQ(wb.GetElementHtml(QStringLiteral("fldFrom")), QStringLiteral("en"));
    // The page starts with en and fr; both are overwritten so that the request shows the values
    // set here and not the defaults.
    wb.SetElementHtml(QStringLiteral("fldFrom"), QStringLiteral("pt"));
    wb.SetElementHtml(QStringLiteral("fldTo"), QStringLiteral("en"));
    wb.SetElementHtml(QStringLiteral("text"), QStringLiteral("Ol\u00e1 & adeus"));
    wb.Click(QStringLiteral("btnTranslate"));
    // The click only starts the request. The translation element is empty until the reply arrives,
    // so its first content marks the end.
    ASSERT_TRUE(RunUntil([&] { return !wb.GetElementHtml(QStringLiteral("translation")).isEmpty(); }));
    EXPECT_EQ(wb.GetElementHtml(QStringLiteral("translation")), QStringLiteral("en:Ol\u00e1 & adeus"));
    // Everything after the first "?" of the path is the query.
    const QUrlQuery q(server->LastPath().section(QLatin1Char('?'), 1));
    EXPECT_EQ(q.queryItemValue(QStringLiteral("v")), QStringLiteral("1.0"));
    EXPECT_EQ(q.queryItemValue(QStringLiteral("langpair"), QUrl::FullyDecoded), QStringLiteral("pt|en"));
    // The "&" and the accented letter survive the round trip, so the text was encoded as one
    // value.
    EXPECT_EQ(q.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded), QStringLiteral("Ol\u00e1 & adeus"));
    // A status other than 200 leaves the translation as it is.
    wb.SetElementHtml(QStringLiteral("translation"), QString());
    const int before = int(server->Requests().size());
    // The HTTP status is 200 and the 400 stands in the JSON body, so the page has to look at
    // responseStatus to notice the failure.
    server->Override(200, QStringLiteral("{\"responseData\":null,\"responseStatus\":400}"), 0, QStringLiteral("/jsapi"));
    wb.Click(QStringLiteral("btnTranslate"));
    // The server's record shows that the request was sent, not that the page has dealt with the
    // reply.
    ASSERT_TRUE(RunUntil([&] { return server->Requests().size() > before; }));
    // Up to 20 more rounds of at most 20 ms give the reply time to reach the page; checked at
    // once, the empty element would prove nothing.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(wb.GetElementHtml(QStringLiteral("translation")), QString());
}

TEST(MachineTranslationSoap, ItemsTravelBetweenNumberedMarkersAndComeBackCleaned)
{
    // The number beside each text is its id, and results are looked up by it, not by position.
    const QList<TSoapItem> items = {{0, QStringLiteral("Hello")}, {1, QStringLiteral("world")}};
    // A marker is 147 followed by the id, so id 0 travels as 1470 and id 1 as 1471. Each item has
    // a blank before and after it, which puts two between neighbours.
    EXPECT_EQ(BuildMarkerRequest(items), QStringLiteral(" (1470 Hello 1470)  (1471 world 1471) "));
    auto apply = [](const QString &reply, const QList<TSoapItem> &its) { return ApplyMarkerReply(reply, its); };
    auto got = apply(QStringLiteral(" (1470 Bonjour 1470)  (1471 monde 1471) "), items);
    // The blank before the opening bracket and the one before the closing marker stay; the markers
    // and the blank after the opening one go. For item 1 the two blanks between the items stay in
    // front, which gives "  monde ".
    EXPECT_EQ(got.value(0), QStringLiteral(" Bonjour "));
    EXPECT_EQ(got.value(1), QStringLiteral("  monde "));
    // The first letter follows the original: "Hello" begins with a capital, so "bonjour" becomes
    // "Bonjour", while for "hello" it stays small.
    EXPECT_EQ(apply(QStringLiteral("(1470 bonjour 1470)"), {{0, QStringLiteral("Hello")}}).value(0),
              QStringLiteral("Bonjour "));
    EXPECT_EQ(apply(QStringLiteral("(1470 bonjour 1470)"), {{0, QStringLiteral("hello")}}).value(0),
              QStringLiteral("bonjour "));
    // 1 and 10 are told apart by the blank after the opening marker.
    got = apply(QStringLiteral(" (1471 un 1471)  (14710 dix 14710) "), {{1, QStringLiteral("one")}, {10, QStringLiteral("ten")}});
    EXPECT_EQ(got.value(1), QStringLiteral(" un "));
    EXPECT_EQ(got.value(10), QStringLiteral("  dix "));
    // A reply that has lost its brackets matches no item. The result is empty, so no text is
    // attached to the wrong entry.
    EXPECT_TRUE(apply(QStringLiteral(" 1470 Bonjour 1470  1471 monde 1471 "), items).isEmpty());
    // The reply has its quotes as entities, and the cleaned text has none. Item 1 is absent from
    // this reply, which does not disturb item 0.
    EXPECT_EQ(apply(QStringLiteral(" (1470 &quot;Bonjour&quot; 1470) "), items).value(0), QStringLiteral(" Bonjour "));
}

TEST_F(MachineTranslationTest, TheSoapCallPostsOneEnvelopeToTheAddressTheWsdlNames)
{
    const TMachineTranslationSettings s = server->Settings();
    // The language mode is sent by name, which the table gives for the constant; the body check
    // below expects EnglishTOFrench.
    const QString reply = SoapTranslate(s, QLatin1String(kSoapLanguageModes[kEnglishTOFrench]),
                                        QStringLiteral(" (1470 Hello & <you> 1470) "));
    // "&" and the angle brackets come back as plain characters, although they travel escaped
    // inside the envelope.
    EXPECT_EQ(reply, QStringLiteral(" (1470 Bonjour & <you> 1470) "));
    const auto requests = server->Requests();
    // One request fetches the WSDL and one posts the text. The settings hold only the WSDL
    // address, so /soap can be known only from that document.
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].value(QStringLiteral("path")).toString(), QStringLiteral("/wsdl"));
    EXPECT_EQ(requests[1].value(QStringLiteral("method")).toString(), QStringLiteral("POST"));
    EXPECT_EQ(requests[1].value(QStringLiteral("path")).toString(), QStringLiteral("/soap"));
    const QJsonObject headers = requests[1].value(QStringLiteral("headers")).toObject();
    // The action is the namespace, a slash and the method name, with the double quotes as part of
    // the header value.
    EXPECT_EQ(headers.value(QStringLiteral("SOAPAction")).toString(), QStringLiteral("\"http://www.example.org/translate/Translate\""));
    EXPECT_TRUE(headers.value(QStringLiteral("Content-Type")).toString().contains(QStringLiteral("utf-8")));
    const QString body = requests[1].value(QStringLiteral("body")).toString();
    EXPECT_TRUE(body.contains(QStringLiteral("<LanguageMode>EnglishTOFrench</LanguageMode>"))) << S(body);
    // The text is escaped once. Unescaped, "<you>" would be read as an element of the envelope.
    EXPECT_TRUE(body.contains(QStringLiteral("Hello &amp; &lt;you&gt;"))) << S(body);
    EXPECT_TRUE(body.contains(QStringLiteral("xmlns=\"http://www.example.org/translate\"")));

    // The override is limited to /soap, so the WSDL is still served as usual and the failure comes
    // from the call itself.
    server->Override(500, QStringLiteral("<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                                         "<soap:Body><soap:Fault><faultcode>soap:Server</faultcode><faultstring>No "
                                         "credit left</faultstring></soap:Fault></soap:Body></soap:Envelope>"),
                     0, QStringLiteral("/soap"));
    try {
        SoapTranslate(s, QStringLiteral("EnglishTOFrench"), QStringLiteral("x"));
        ADD_FAILURE() << "a fault raised nothing";
    } catch (const Exception &e) {
        // The fault arrives with status 500, yet the message must carry its faultstring: the body
        // has to be read before the status is reported as the error.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("No credit left"))) << S(e.Message());
    }
    TMachineTranslationSettings unset = s;
    unset.SoapWsdlAddress.clear();
    // Without a WSDL address there is nowhere to learn the service address, so the call throws.
    EXPECT_THROW(SoapTranslate(unset, QStringLiteral("EnglishTOFrench"), QStringLiteral("x")), Exception);
}

} // namespace
} // namespace qv::test
