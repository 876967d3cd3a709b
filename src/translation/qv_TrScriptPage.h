#pragma once
// The page object that stands where the translation routines had a web browser. Nothing
// downloaded ever runs: a navigation is one HTTPS GET whose reply becomes a document parsed
// with gumbo; the script page is a page of our own whose elements are fields of the object,
// and its Translate button is one GET of the script address answered in JSON.

#include "translation/qv_MachineTranslation.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace qv {

// An HTML document parsed from its UTF-8 source.
class TTrHtmlDocument {
public:
    explicit TTrHtmlDocument(QByteArray source);
    ~TTrHtmlDocument();
    TTrHtmlDocument(const TTrHtmlDocument &) = delete;
    TTrHtmlDocument &operator=(const TTrHtmlDocument &) = delete;

    const QByteArray &Source() const { return m_source; }
    // The source between the tags of the first element below the body, in document order,
    // whose id equals id ignoring case; false when there is none. Raises "Can't find <body>
    // element" for a document without a body.
    bool ElementHtml(const QString &id, QString *html) const;
    // Every element with an id: its HTML, or the value of an input element.
    QHash<QString, QString> ElementsById() const;
    // The src of the first script element that has one.
    QString ScriptSource() const;

private:
    QByteArray m_source;
    struct Parsed;
    std::unique_ptr<Parsed> m_parsed;
};

// The browser's ready states.
enum TTrReadyState : int {
    READYSTATE_UNINITIALIZED = 0,
    READYSTATE_LOADING = 1,
    READYSTATE_LOADED = 2,
    READYSTATE_INTERACTIVE = 3,
    READYSTATE_COMPLETE = 4
};

class TTrBrowser : public QObject {
public:
    explicit TTrBrowser(QObject *parent = nullptr);
    ~TTrBrowser() override;

    // Where the requests get their certificates and time-outs (the settings in force).
    std::function<TMachineTranslationSettings()> Settings = [] { return CurrentMachineTranslationSettings(); };

    // Starts a navigation; it runs from the event loop, so it ends during the caller's waits.
    // "about:blank" gives an empty document at once.
    void Navigate(const QString &address);
    // Loads HTML of our own into the blank page: the script page's library address is fetched
    // (one GET) and the page completes when it answers; its elements become fields.
    void LoadHtml(const QString &html);

    int ReadyState() const { return m_readyState; }
    bool Busy() const { return m_readyState != READYSTATE_COMPLETE && m_readyState != READYSTATE_INTERACTIVE &&
                               m_readyState != READYSTATE_UNINITIALIZED; }
    // The last navigation or load ended without a document (no reply, an HTTP error).
    bool Failed() const { return m_failed; }
    const QString &LastError() const { return m_lastError; }
    // The loaded document; nullptr while there is none.
    const TTrHtmlDocument *Document() const { return m_document.get(); }
    const QString &LocationURL() const { return m_location; }

    // The script page's elements (after LoadHtml).
    bool IsScriptPage() const { return m_scriptPage; }
    QString GetElementHtml(const QString &id) const { return m_fields.value(id.toLower()); }
    void SetElementHtml(const QString &id, const QString &html) { m_fields.insert(id.toLower(), html); }
    // A click on the script page's "btnTranslate": the translation request starts from the
    // event loop and fills "translation" when the reply's responseStatus is 200.
    void Click(const QString &id);

    // Raised when a navigation completes with a document, and for each completed document.
    std::function<void()> OnNavigateComplete2;
    std::function<void()> OnDocumentComplete;

private:
    void RunNavigation(int generation, const QString &address);
    void RunScriptLoad(int generation, const QString &html);
    void RunTranslate(int generation);
    void Complete(bool navigation);
    HttpReply Get(const QString &address);

    int m_generation = 0;
    int m_readyState = READYSTATE_UNINITIALIZED;
    bool m_failed = false;
    bool m_scriptPage = false;
    QString m_lastError, m_location, m_scriptAddress;
    std::unique_ptr<TTrHtmlDocument> m_document;
    QHash<QString, QString> m_fields;
};

// The script page: in its head the library loaded from scriptAddress and the script that
// translates "text" from "fldFrom" to "fldTo" into "translation"; in its body those elements
// and the hidden input "btnTranslate".
QString TranslationScriptPageHtml(const QString &scriptAddress, const QString &sourceCode = QStringLiteral("en"),
                                  const QString &targetCode = QStringLiteral("fr"));

// The translation out of a result element's HTML: the part after the first "hps"> marker up
// to the next "</span>"; the whole HTML when it has no marker.
QString TranslationFromResultHtml(const QString &html);

// The translation page's address: the site, "/?hl=en&tab=wT", and what the site's own page
// reads after "#" ("en/es/" and the text) percent-encoded as the parameter q.
QString TranslationPageAddress(const QString &site, const QString &text);

} // namespace qv
