/*
 * Asks an online service to translate one text and returns the translation or raises an Exception.
 * TranslateOnline builds the address from quoted and encoded literals, sends the request with the
 * account key and hands the body to ParseTranslateFeed. The parser goes through the reply twice,
 * first to prove it well-formed and then to pick the text out of the first entry. Nothing is kept
 * between calls.
 */
#include "translation/qv_TranslateOnline.h"

#include "platform/system/Exception.h"

#include <QXmlStreamReader>

namespace qv {

QString TranslateOnlineLiteral(const QString &value)
{
    // The doubling must come before the encoding, because afterwards the apostrophes are %27 and
    // would not be found. For example, it's becomes it''s and then %27it%27%27s%27.
    QString quoted = value;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QStringLiteral("%27") + PercentEncodeAll(quoted) + QStringLiteral("%27");
}

QString TranslateOnlineAddress(const QString &endpoint, const QString &text, const QString &sourceCode,
                               const QString &targetCode)
{
    QString base = endpoint.trimmed();
    // The path added below begins with its own slash, so an endpoint gives the same address with
    // or without trailing ones.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QStringLiteral("/Data.ashx/Bing/MicrosoftTranslator/v1/Translate?Text=") + TranslateOnlineLiteral(text) +
           QStringLiteral("&To=") + TranslateOnlineLiteral(targetCode) + QStringLiteral("&From=") +
           TranslateOnlineLiteral(sourceCode) + QStringLiteral("&$top=100");
}

QString ParseTranslateFeed(const QByteArray &reply)
{
    // Well-formed first, so that an HTML page fails with the parser's reason.
    {
        QXmlStreamReader check(reply);
        while (!check.atEnd())
            if (check.readNext() == QXmlStreamReader::DTD)
                throw Exception(QStringLiteral("Error in Xml Data a document type declaration is not accepted"));
        if (check.hasError())
            throw Exception(QStringLiteral("Error in Xml Data ") + check.errorString());
    }
    QXmlStreamReader xml(reply);
    // The flags follow the nesting entry, content, properties. Each is set only inside the one
    // before it, so a Text element elsewhere in the feed is ignored. Names are compared without
    // their prefix, which is why d:Text is matched as "Text".
    bool feed = false, inEntry = false, inContent = false, inProperties = false;
    int entries = 0;
    QString text;
    bool haveText = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = xml.name();
            if (!feed) {
                if (name != QLatin1String("feed"))
                    throw Exception(QStringLiteral("The translation reply has no feed element"));
                feed = true;
            } else if (name == QLatin1String("entry")) {
                ++entries;
                // A second entry is still counted but turns the flag off, so its text is not read.
                inEntry = entries == 1;
            } else if (inEntry && name == QLatin1String("content")) {
                inContent = true;
            } else if (inContent && name == QLatin1String("properties")) {
                inProperties = true;
            } else if (inProperties && name == QLatin1String("Text") && !haveText) {
                // This call also consumes the closing tag. Success is recorded in haveText and not
                // judged by the text, so an empty element counts as a valid, empty translation.
                text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                haveText = true;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            const QStringView name = xml.name();
            if (name == QLatin1String("entry"))
                inEntry = inContent = inProperties = false;
            else if (name == QLatin1String("content"))
                inContent = inProperties = false;
            else if (name == QLatin1String("properties"))
                inProperties = false;
        }
    }
    if (xml.hasError())
        throw Exception(QStringLiteral("Error in Xml Data ") + xml.errorString());
    if (!feed)
        throw Exception(QStringLiteral("The translation reply has no feed element"));
    // A feed without entries is an answer with no translation and not an error, unlike an entry
    // that lacks its text.
    if (entries == 0)
        return QString();
    if (!haveText)
        throw Exception(QStringLiteral("The translation reply's first entry has no d:Text"));
    return text;
}

QString TranslateOnline(const TMachineTranslationSettings &settings, const QString &text, const QString &sourceCode,
                        const QString &targetCode)
{
    RequireAddress(settings.ServiceEndpoint, QStringLiteral("ServiceEndpoint"));
    HttpRequest request = MachineTranslationRequest(
        settings, TranslateOnlineAddress(settings.ServiceEndpoint, text, sourceCode, targetCode));
    request.Headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("utf-8")));
    // The service takes the account key as both user name and password.
    request.User = settings.AccountKey;
    request.Password = settings.AccountKey;
    const HttpReply reply = HttpSend(request);
    if (!reply.Ok)
        throw Exception(QStringLiteral("The translation service could not be used: ") + reply.Error);
    return ParseTranslateFeed(reply.Body);
}

QString TranslateOnline(const QString &text, const QString &sourceCode, const QString &targetCode)
{
    // The settings are fetched at each call and not kept here.
    return TranslateOnline(CurrentMachineTranslationSettings(), text, sourceCode, targetCode);
}

} // namespace qv
