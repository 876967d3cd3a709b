// Machine translation of the main window: the web-page translation through the page object
// that stands where the hidden browser was, the script page, and the help-text translation
// of the Translate button's menu through the SOAP service.

#include "mainwindow/qv_Main.h"

#include "common/qv_Log.h"
#include "common/qv_Progress.h"
#include "common/qv_UITexts.h"
#include "platform/forms/Application.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/system/Exception.h"
#include "translation/qv_TrScriptPage.h"
#include "translation/qv_TranslateSoap.h"

#include <QMenu>
#include <QPlainTextEdit>
#include <QToolButton>

namespace qv {

namespace {

QString Information() { return LoadStrWDef(QStringLiteral("IDS_INFORMATION"), QStringLiteral("Information")); }

void NotResponding(const QString &defaultText)
{
    MessageBox(LoadStrWDef(QStringLiteral("IDS_GOOGLE_NOT_RESPONDING"), defaultText), Information(),
               MB_OK | MB_ICONINFORMATION);
}

// The progress box of the connecting steps, freed on every path.
struct TConnectingBox {
    // Shows the box at once and lets it paint, since the caller goes straight on to waiting for
    // the network.
    explicit TConnectingBox(QWidget *owner) : box(new TfrmProgress(owner))
    {
        box->setWindowTitle(LoadStrWDef(QStringLiteral("IDS_TRANSLATE"), QStringLiteral("Translate")));
        box->SetTitle(LoadStrWDef(QStringLiteral("IDS_CONNECTING"), QStringLiteral("Connecting")));
        status = LoadStrWDef(QStringLiteral("IDS_CONNECTING_TO_THE_INTERNET"), QStringLiteral("Connecting to the Internet"));
        box->labStatus->setText(status + QLatin1Char('.'));
        box->show();
        ProcessMessages();
    }
    ~TConnectingBox() { delete box; }
    // The label always carries one dot more than the stored status. The constructor shows
    // "Connecting to the Internet.", and the first call here makes it two dots.
    void Dot()
    {
        status += QLatin1Char('.');
        box->labStatus->setText(status + QLatin1Char('.'));
    }
    TfrmProgress *box;
    QString status;
};

} // namespace

void TfrmMain::BuildMachineTranslationParts()
{
    WB = new TTrBrowser(this);
    WB->setObjectName(QStringLiteral("WB"));
    // This flag is the only sign of success NavigateTranslationSite looks at, so the handler has
    // to be in place before the first navigation.
    WB->OnNavigateComplete2 = [this] { NavigationDone = true; };

    // The button is the menu's parent and so deletes it along with itself.
    popTranslate = new QMenu(btnOnlineTranslation);
    Register(popTranslate, QStringLiteral("popTranslate"));
    mnuPopTranslateHelpText = popTranslate->addAction(QStringLiteral("Help Text"));
    Register(mnuPopTranslateHelpText, QStringLiteral("mnuPopTranslateHelpText"));
    // Exceptions must not leave a Qt slot, so they are caught here and handed to the application's
    // handler, or to this window's own one when there is no application object.
    connect(mnuPopTranslateHelpText, &QAction::triggered, this, [this] {
        // The command catches nothing itself: what fails goes to the application's handler.
        try {
            mnuPopTranslateHelpTextClick();
        } catch (const std::exception &e) {
            if (auto *app = TApplication::Instance())
                app->HandleException(this, e);
            else
                JvApplication1Exception(this, e);
        }
    });
    btnOnlineTranslation->setMenu(popTranslate);
    BuildTranslatePanel();
    BuildMachineTranslationCommands();
}

// Gives the translated text, or an empty string on any failure. Callers cannot tell the cases
// apart by the result; the user has seen a message or the log has a line.
QString TfrmMain::TranslateThroughWebPage(const QString &text)
{
    QString result;
    BusyCursor busy;
    try {
        // The site is connected once and the flag skips this later. Both this return and the next
        // one need no message, because NavigateTranslationSite has already shown it.
        if (!SiteReached && !ConnectTranslationSite())
            return result;
        const TMachineTranslationSettings settings = CurrentMachineTranslationSettings();
        RequireAddress(settings.TranslationSite, QStringLiteral("TranslationSite"));
        if (!NavigateTranslationSite(TranslationPageAddress(settings.TranslationSite, text)))
            return result;
        // A page without the result element brings a message, while a missing document just leaves
        // the result empty. In both cases the translation field is set, so no older text remains
        // in it.
        if (WB->Document()) {
            if (const auto html = FindElementById(WB->Document(), QStringLiteral("result_box")))
                result = TranslationFromResultHtml(*html);
            else
                MessageBox(QStringLiteral("Sorry, Google did not return any translation text."),
                           QStringLiteral("Quorvane"), MB_OK | MB_ICONINFORMATION);
        }
        if (mTranslation)
            mTranslation->setPlainText(result);
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("TranslateThroughWebPage"), QString::fromUtf8(e.what()));
        result.clear();
    }
    return result;
}

bool TfrmMain::NavigateTranslationSite(const QString &address)
{
    // Cleared before the call, or the end of an earlier navigation would count as this one's.
    NavigationDone = false;
    WB->Navigate(address);
    // At most 300 rounds with a wait limit of 200 each, 60,000 in total. The condition given to
    // the wait lets it end early on success or on failure.
    for (int i = 0; i < 300; ++i) {
        if (NavigationDone)
            return true;
        // A navigation that ended without a page will not complete: no point in waiting on.
        if (WB->Failed() && !WB->Busy())
            break;
        TranslationWait(200, [this] { return NavigationDone || (WB->Failed() && !WB->Busy()); });
    }
    // Needed after the loop as well: a navigation that completes during the last wait is not seen
    // by the check at the top of the loop.
    if (NavigationDone)
        return true;
    NotResponding(QStringLiteral("The Google Translation Engine did not respond. Are you connected to the Internet? "
                                 "If you are then check your Firewall and try again."));
    return false;
}

bool TfrmMain::ConnectTranslationSite()
{
    BusyCursor busy;
    TConnectingBox box(this);
    const TMachineTranslationSettings settings = CurrentMachineTranslationSettings();
    RequireAddress(settings.TranslationSite, QStringLiteral("TranslationSite"));
    if (!NavigateTranslationSite(settings.TranslationSite))
        return false;
    // Set only after a successful navigation, so a failed attempt is repeated on the next
    // translation.
    SiteReached = true;
    return true;
}

// Keeps two cases apart: no document at all is an error and raises, while a document without the
// element gives an empty optional that the caller can handle.
std::optional<QString> TfrmMain::FindElementById(const TTrHtmlDocument *document, const QString &id)
{
    if (!document)
        throw Exception(QStringLiteral("Invalid HTML document"));
    QString html;
    if (!document->ElementHtml(id, &html))
        return std::nullopt;
    return html;
}

void TfrmMain::LoadHtmlIntoBrowser(TTrBrowser &browser, const QString &html)
{
    // The blank page gives the browser a document to load the text into, and the loop waits until
    // that page is far enough along.
    browser.Navigate(QStringLiteral("about:blank"));
    while (browser.ReadyState() < READYSTATE_INTERACTIVE)
        TranslationWait(10);
    if (browser.Document())
        browser.LoadHtml(html);
}

void TfrmMain::LoadTranslationScriptPage()
{
    BusyCursor busy;
    TConnectingBox box(this);
    const TMachineTranslationSettings settings = CurrentMachineTranslationSettings();
    RequireAddress(settings.ScriptAddress, QStringLiteral("ScriptAddress"));
    NavigationDone = false;
    const QString html = TranslationScriptPageHtml(settings.ScriptAddress);
    LogMessage(html);
    bool completed = false;
    // The handler set below writes to a local of this call and must not stay in place after it, so
    // the former one is kept here and put back after the loop.
    auto before = WB->OnDocumentComplete;
    // The blank page loaded first can report completion too; the test lets only the script page
    // count.
    WB->OnDocumentComplete = [&completed, this] {
        if (WB->IsScriptPage())
            completed = true;
    };
    LoadHtmlIntoBrowser(*WB, html);
    // Each pass waits up to twice 500 and adds a dot, so 21 passes come to 21,000 at most. The
    // split wait skips its second half once the page is there.
    for (int pass = 1; pass <= 21; ++pass) {
        TranslationWait(500, [&completed] { return completed; });
        if (!completed)
            TranslationWait(500, [&completed] { return completed; });
        box.Dot();
        if (completed) {
            box.box->labStatus->setText(LoadStrWDef(QStringLiteral("IDS_CONNECTED"), QStringLiteral("Connected")));
            // Starting values for the page's two language fields; SetTranslationPageLanguages
            // writes the chosen codes over them.
            WB->SetElementHtml(QStringLiteral("fldFrom"), QStringLiteral("en"));
            WB->SetElementHtml(QStringLiteral("fldTo"), QStringLiteral("fr"));
            break;
        }
        // Reached only if the last pass also ended without the page, since a completed one has
        // left the loop above.
        if (pass == 21)
            NotResponding(QStringLiteral("The Google Translation Engine did not respond. Are you connected to the "
                                         "Internet? If you are then check your Firewall and try again."));
    }
    WB->OnDocumentComplete = before;
    while (WB->ReadyState() < READYSTATE_INTERACTIVE)
        TranslationWait(10);
    SiteReached = true;
}

void TfrmMain::SetTranslationPageLanguages(const QString &sourceCode, const QString &targetCode)
{
    try {
        // The fields exist only on the script page, so it is loaded first if no connection was
        // made yet. Errors are logged here and do not reach the caller.
        if (!SiteReached)
            LoadTranslationScriptPage();
        WB->SetElementHtml(QStringLiteral("fldFrom"), sourceCode);
        WB->SetElementHtml(QStringLiteral("fldTo"), targetCode);
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("SetTranslationPageLanguages"), QString::fromUtf8(e.what()));
    }
}

// Collects the text items with their numbers, sends them in one marked request and writes the
// answers back by number. Nothing is caught here: a failing request leaves before the first item
// is changed.
void TfrmMain::mnuPopTranslateHelpTextClick()
{
    RichViewEdit *rv = rvTrScroll;
    if (!rv)
        return;
    // Only text travels: pictures, controls, breaks, tables and variables keep theirs, and
    // their numbers stay out of the request.
    QList<TSoapItem> items;
    const RVStyle &style = rv->Style();
    for (int i = 0; i < rv->ItemCount(); ++i) {
        // A negative style marks an item that is not text. The validity test must come before the
        // lookup, which would otherwise index outside the style table.
        const int st = rv->GetItemStyle(i);
        if (st < 0 || !style.TextStyles.IsValid(st) || style.TextStyles[st].Protection == 285)
            continue;
        // The item's place in the document travels with its text. With text, picture, text the
        // list holds items 0 and 2, and the replies go back to exactly these.
        items.append({i, rv->GetItemText(i)});
    }
    if (items.isEmpty())
        return;
    const QString reply = SoapTranslate(CurrentMachineTranslationSettings(),
                                         QLatin1String(kSoapLanguageModes[kEnglishTOFrench]), BuildMarkerRequest(items));
    // Only the items in this map are written; the others keep their text.
    const QMap<int, QString> changed =
        ApplyMarkerReply(reply, items, [](const QString &line) { LogMessage(line); });
    for (auto it = changed.begin(); it != changed.end(); ++it)
        rv->SetItemTextEd(it.key(), it.value());
    // Laid out once after all the replacements instead of after each.
    rv->Format();
}

} // namespace qv
