/*
 * Stands in for a browser with plain requests and parsed documents. Navigate and LoadHtml queue a
 * load on the event loop; it fetches its reply through Get and, when that succeeds, ends in
 * Complete, which sets the ready state and calls the handlers. Click queues a translation request
 * the same way, built from the fields of the script page. Get processes window messages while it
 * waits, so a newer load can start in the middle of an older one. m_generation settles this: both
 * kinds of load raise it, and a run holding an older number returns at its next check.
 */
#include "translation/qv_TrScriptPage.h"

#include "platform/forms/Dialogs.h"
#include "platform/system/Exception.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <gumbo.h>

namespace qv {

// Keeps the gumbo types out of the header and frees the tree with the options that allocated it.
// The nodes point into the source bytes, so m_source is declared before m_parsed and outlives it.
struct TTrHtmlDocument::Parsed {
    GumboOutput *output = nullptr;
    ~Parsed()
    {
        if (output)
            gumbo_destroy_output(&kGumboDefaultOptions, output);
    }
};

namespace {

// Depth-first search for the first match in document order, node itself included; nullptr when
// there is none. Text and comment nodes hold no child vector in their union, hence the type test
// before anything is read.
const GumboNode *FindTag(const GumboNode *node, GumboTag tag)
{
    if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_DOCUMENT)
        return nullptr;
    if (node->type == GUMBO_NODE_ELEMENT && node->v.element.tag == tag)
        return node;
    const GumboVector &children =
        node->type == GUMBO_NODE_ELEMENT ? node->v.element.children : node->v.document.children;
    for (unsigned i = 0; i < children.length; ++i)
        if (const GumboNode *found = FindTag(static_cast<const GumboNode *>(children.data[i]), tag))
            return found;
    return nullptr;
}

// Elements below node in document order, node itself left out.
void Walk(const GumboNode *node, const std::function<bool(const GumboNode *)> &visit)
{
    // Reads the element member of the union unchecked, so node must be an element, as the body and
    // gumbo's root are.
    const GumboVector &children = node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
        const auto *child = static_cast<const GumboNode *>(children.data[i]);
        if (child->type != GUMBO_NODE_ELEMENT)
            continue;
        if (!visit(child))
            return;
        Walk(child, visit);
    }
}

// Cuts the inner HTML out of the original bytes instead of writing the tree out again, so entities
// and spacing stay as they came. Offsets count bytes, so the cut comes before the UTF-8 decoding.
// With a 5-byte opening tag at offset 10 and the end tag at 20, it returns bytes 15 to 19.
QString InnerHtml(const QByteArray &source, const GumboNode *node)
{
    const GumboElement &e = node->v.element;
    // Elements the parser adds by itself, such as a body the source never wrote, have no original
    // tag to measure from.
    if (!e.original_tag.data)
        return QString();
    const qsizetype start = qsizetype(e.start_pos.offset + e.original_tag.length);
    qsizetype end = qsizetype(e.end_pos.offset);
    // An end position before the start or past the source gives an empty result.
    if (end < start || end > source.size())
        end = start;
    return QString::fromUtf8(source.mid(start, end - start));
}

QString Attribute(const GumboNode *node, const char *name)
{
    const GumboAttribute *a = gumbo_get_attribute(&node->v.element.attributes, name);
    return a ? QString::fromUtf8(a->value) : QString();
}

} // namespace

TTrHtmlDocument::TTrHtmlDocument(QByteArray source) : m_source(std::move(source)), m_parsed(new Parsed)
{
    // Parses the member, not the parameter, which has been moved from by now.
    m_parsed->output = gumbo_parse_with_options(&kGumboDefaultOptions, m_source.constData(), size_t(m_source.size()));
}

// Defined here because unique_ptr needs the full Parsed type to delete it.
TTrHtmlDocument::~TTrHtmlDocument() = default;

bool TTrHtmlDocument::ElementHtml(const QString &id, QString *html) const
{
    const GumboNode *body = m_parsed->output ? FindTag(m_parsed->output->root, GUMBO_TAG_BODY) : nullptr;
    if (!body)
        throw Exception(QStringLiteral("Can't find <body> element"));
    bool found = false;
    Walk(body, [&](const GumboNode *n) {
        if (Attribute(n, "id").compare(id, Qt::CaseInsensitive) != 0)
            return true;
        found = true;
        // html may be null when the caller only asks whether the element exists.
        if (html)
            *html = InnerHtml(m_source, n);
        return false;
    });
    return found;
}

QHash<QString, QString> TTrHtmlDocument::ElementsById() const
{
    QHash<QString, QString> out;
    if (!m_parsed->output)
        return out;
    Walk(m_parsed->output->root, [&](const GumboNode *n) {
        const QString id = Attribute(n, "id");
        // Keys are lower case to match GetElementHtml and SetElementHtml; of ids that differ only
        // in case, the first in document order stays.
        if (!id.isEmpty() && !out.contains(id.toLower()))
            out.insert(id.toLower(), n->v.element.tag == GUMBO_TAG_INPUT ? Attribute(n, "value") : InnerHtml(m_source, n));
        return true;
    });
    return out;
}

QString TTrHtmlDocument::ScriptSource() const
{
    QString src;
    if (!m_parsed->output)
        return src;
    Walk(m_parsed->output->root, [&](const GumboNode *n) {
        if (n->v.element.tag == GUMBO_TAG_SCRIPT && !Attribute(n, "src").isEmpty()) {
            src = Attribute(n, "src");
            return false;
        }
        return true;
    });
    return src;
}

TTrBrowser::TTrBrowser(QObject *parent) : QObject(parent) {}
TTrBrowser::~TTrBrowser() = default;

HttpReply TTrBrowser::Get(const QString &address)
{
    // The window's events run while the page loads, as they did around the browser.
    return HttpSend(MachineTranslationRequest(Settings(), address, [] { ProcessMessages(); }));
}

void TTrBrowser::Navigate(const QString &address)
{
    // Overtakes any load or translation still queued or waiting for its reply. The previous
    // document stays readable until the new one replaces it.
    const int generation = ++m_generation;
    m_readyState = READYSTATE_LOADING;
    m_failed = false;
    m_lastError.clear();
    m_location = address;
    QPointer<TTrBrowser> self(this);
    QTimer::singleShot(0, this, [self, generation, address] {
        if (self)
            self->RunNavigation(generation, address);
    });
}

void TTrBrowser::RunNavigation(int generation, const QString &address)
{
    if (generation != m_generation)
        return;
    if (address == QLatin1String("about:blank")) {
        m_scriptPage = false;
        m_fields.clear();
        m_document = std::make_unique<TTrHtmlDocument>(QByteArray("<html><head></head><body></body></html>"));
        Complete(true);
        return;
    }
    const HttpReply reply = Get(address);
    // Get ran window events, so another load may have taken over; this late reply must not
    // overwrite its state.
    if (generation != m_generation)
        return;
    // A failure also counts as complete, so that callers waiting on the ready state stop. No
    // handler is called; Failed() tells the two endings apart.
    if (!reply.Ok) {
        m_failed = true;
        m_lastError = reply.Error;
        m_readyState = READYSTATE_COMPLETE;
        return;
    }
    m_scriptPage = false;
    m_fields.clear();
    m_document = std::make_unique<TTrHtmlDocument>(reply.Body);
    Complete(true);
}

void TTrBrowser::Complete(bool navigation)
{
    // Set before the handlers run, so that they already see a completed page. LoadHtml is no
    // navigation and leads to OnDocumentComplete alone.
    m_readyState = READYSTATE_COMPLETE;
    if (navigation && OnNavigateComplete2)
        OnNavigateComplete2();
    if (OnDocumentComplete)
        OnDocumentComplete();
}

void TTrBrowser::LoadHtml(const QString &html)
{
    const int generation = ++m_generation;
    m_readyState = READYSTATE_LOADING;
    m_failed = false;
    m_lastError.clear();
    QPointer<TTrBrowser> self(this);
    QTimer::singleShot(0, this, [self, generation, html] {
        if (self)
            self->RunScriptLoad(generation, html);
    });
}

void TTrBrowser::RunScriptLoad(int generation, const QString &html)
{
    if (generation != m_generation)
        return;
    m_document = std::make_unique<TTrHtmlDocument>(html.toUtf8());
    // Filled before the library request, so the fields can be read and set while it runs.
    m_fields = m_document->ElementsById();
    m_scriptPage = true;
    m_scriptAddress = m_document->ScriptSource();
    m_location = QStringLiteral("about:blank");
    // Interactive makes Busy() false during the library request, while Click still refuses until
    // the page is complete.
    m_readyState = READYSTATE_INTERACTIVE;
    if (m_scriptAddress.isEmpty()) {
        Complete(false);
        return;
    }
    const HttpReply reply = Get(m_scriptAddress);
    if (generation != m_generation)
        return;
    if (!reply.Ok) {
        // The page stays without its library: it never completes, and Translate does nothing.
        m_failed = true;
        m_lastError = reply.Error;
        return;
    }
    Complete(false);
}

void TTrBrowser::Click(const QString &id)
{
    // Other ids, pages that came from Navigate and pages not yet complete are ignored without
    // notice.
    if (!m_scriptPage || id.compare(QLatin1String("btnTranslate"), Qt::CaseInsensitive) != 0 ||
        m_readyState != READYSTATE_COMPLETE)
        return;
    const int generation = m_generation;
    QPointer<TTrBrowser> self(this);
    QTimer::singleShot(0, this, [self, generation] {
        if (self)
            self->RunTranslate(generation);
    });
}

void TTrBrowser::RunTranslate(int generation)
{
    if (generation != m_generation || m_scriptAddress.isEmpty())
        return;
    QString address = m_scriptAddress;
    // With the text Hello, en and fr, an address without a query gains ?v=1.0&q=Hello&langpair=
    // and the encoded en|fr; an address that has a query is continued with & instead.
    address += address.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?');
    address += QStringLiteral("v=1.0&q=") + PercentEncodeAll(GetElementHtml(QStringLiteral("text"))) +
               QStringLiteral("&langpair=") +
               PercentEncodeAll(GetElementHtml(QStringLiteral("fldFrom")) + QLatin1Char('|') +
                                GetElementHtml(QStringLiteral("fldTo")));
    const HttpReply reply = Get(address);
    if (generation != m_generation || !reply.Ok)
        return;
    const QJsonObject o = QJsonDocument::fromJson(reply.Body).object();
    // A body that is not JSON gives an empty object, so the status reads as 0 and "translation"
    // keeps its former value.
    if (o.value(QStringLiteral("responseStatus")).toInt() != 200)
        return;
    SetElementHtml(QStringLiteral("translation"),
                   o.value(QStringLiteral("responseData")).toObject().value(QStringLiteral("translatedText")).toString());
}

QString TranslationScriptPageHtml(const QString &scriptAddress, const QString &sourceCode, const QString &targetCode)
{
    // Escaping keeps a quote or & in the address from breaking the markup; the parser undoes it
    // when ScriptSource reads the attribute.
    const auto attr = [](const QString &s) { return s.toHtmlEscaped(); };
    // The three strings are filled in by one arg call, so a %2F inside the address is not taken
    // for the place %2.
    return QStringLiteral(
               "<html><head>\n"
               "<script type=\"text/javascript\" src=\"%1\"></script>\n"
               "<script type=\"text/javascript\">\n"
               "google.load(\"language\", \"1\");\n"
               "function initialize() {\n"
               "  var text = document.getElementById(\"text\").innerHTML;\n"
               "  var from = document.getElementById(\"fldFrom\").innerHTML;\n"
               "  var to = document.getElementById(\"fldTo\").innerHTML;\n"
               "  google.language.translate(text, from, to, function(result) {\n"
               "    if (!result.error) {\n"
               "      document.getElementById(\"translation\").innerHTML = result.translation;\n"
               "    }\n"
               "  });\n"
               "}\n"
               "google.setOnLoadCallback(initialize);\n"
               "</script>\n"
               "</head><body>\n"
               "<div id=\"text\"></div>\n"
               "<div id=\"fldFrom\">%2</div>\n"
               "<div id=\"fldTo\">%3</div>\n"
               "<div id=\"translation\"></div>\n"
               "<input type=\"hidden\" id=\"btnTranslate\" onclick=\"initialize()\">\n"
               "</body></html>\n")
        .arg(attr(scriptAddress), attr(sourceCode), attr(targetCode));
}

QString TranslationFromResultHtml(const QString &html)
{
    const QString marker = QStringLiteral("\"hps\">");
    const int at = html.indexOf(marker);
    if (at < 0)
        return html;
    QString rest = html.mid(at + marker.size());
    const int end = rest.indexOf(QLatin1String("</span>"));
    return end < 0 ? rest : rest.left(end);
}

QString TranslationPageAddress(const QString &site, const QString &text)
{
    QString base = site.trimmed();
    // The suffix brings its own slash, so a site ending in two slashes still gets just one before
    // the question mark.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QStringLiteral("/?hl=en&tab=wT&q=") + PercentEncodeAll(QStringLiteral("en/es/") + text);
}

} // namespace qv
