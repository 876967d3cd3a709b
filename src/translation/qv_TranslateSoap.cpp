/*
 * Translates text through a SOAP service and packs several strings into one text so that they can
 * be told apart afterwards. SoapTranslate reads the service's WSDL to find its address, posts an
 * envelope there and takes the result or the fault out of the reply. BuildMarkerRequest wraps each
 * item in numbered markers, and ApplyMarkerReply cuts the translated text at the same markers to
 * give each item its part. The marker functions do no network work, and the two halves meet only
 * in the text that is passed between them.
 */
#include "translation/qv_TranslateSoap.h"

#include "platform/system/Exception.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace qv {

// These strings go unchanged into the LanguageMode element of the envelope. The pairs are not
// symmetrical: Russian, for example, appears only as a source, so a mode cannot be formed by
// swapping the two languages of another.
const char *const kSoapLanguageModes[19] = {
    "EnglishTOChinese", "EnglishTOFrench",  "EnglishTOGerman",    "EnglishTOItalian",   "EnglishTOJapanese",
    "EnglishTOKorean",  "EnglishTOPortuguese", "EnglishTOSpanish", "ChineseTOEnglish",   "FrenchTOEnglish",
    "FrenchTOGerman",   "GermanTOEnglish",  "GermanTOFrench",     "ItalianTOEnglish",   "JapaneseTOEnglish",
    "KoreanTOEnglish",  "PortugueseTOEnglish", "RussianTOEnglish", "SpanishTOEnglish"};

namespace {

const QString kEnvelopeNs = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");

// The number is appended as digits, so item 3 has the marker "1473" and item 12 has "14712".
QString Marker(int number) { return QStringLiteral("147") + QString::number(number); }

// Reads a reply of the outside service without a DTD or entity of its own.
void RefuseDtd(QXmlStreamReader &xml)
{
    // Acts on the current token, so it has to be called after each readNext to catch the
    // declaration when it comes by.
    if (xml.tokenType() == QXmlStreamReader::DTD)
        throw Exception(QStringLiteral("The SOAP reply declares a document type, which is not accepted"));
}

} // namespace

QString SoapMarkerText(int number, const QString &text)
{
    // Number 3 with the text "Open" gives " (1473 Open 1473) ". ApplyMarkerReply relies on the
    // brackets and on the blank after the opening marker.
    return QStringLiteral(" (") + Marker(number) + QLatin1Char(' ') + text + QLatin1Char(' ') + Marker(number) +
           QStringLiteral(") ");
}

QString BuildMarkerRequest(const QList<TSoapItem> &items)
{
    QString request;
    // The order of the items matters, because ApplyMarkerReply searches the reply forwards in the
    // order of its own list.
    for (const TSoapItem &item : items)
        request += SoapMarkerText(item.Number, item.Text);
    return request;
}

// Returns the translations by item number. An item whose markers or closing bracket are not found
// is left out of the map, so a missing key means that no translation was recovered.
QMap<int, QString> ApplyMarkerReply(const QString &reply, const QList<TSoapItem> &items,
                                    const std::function<void(const QString &)> &log)
{
    QMap<int, QString> out;
    // Holds the part of the reply not used yet. It moves on only after an item has been found
    // whole; a failed item leaves it as it was, and the next one searches from the same place.
    QString rest = reply;
    for (const TSoapItem &item : items) {
        if (!rest.contains(QLatin1Char('(')))
            continue;
        // The blank belongs to the search text, so that "1471 " does not match the start of "14712
        // ".
        const QString open = Marker(item.Number) + QLatin1Char(' ');
        int at = rest.indexOf(open);
        if (at < 0)
            continue;
        QString raw = rest.left(at + open.size());
        QString remaining = rest.mid(at + open.size());
        at = remaining.indexOf(Marker(item.Number));
        if (at < 0)
            continue;
        raw += remaining.left(at + Marker(item.Number).size());
        remaining = remaining.mid(at + Marker(item.Number).size());
        at = remaining.indexOf(QLatin1Char(')'));
        if (at < 0)
            continue;
        raw += remaining.left(at + 1);
        rest = remaining.mid(at + 1);
        if (log) {
            log(QStringLiteral("Item ") + QString::number(item.Number) + QStringLiteral(" Translated raw=") + raw);
            log(QStringLiteral("The rest=") + rest);
        }
        // Strips bracket and markers: "(1473 ouvrir 1473)" becomes "1473 ouvrir 1473)", then
        // "ouvrir 1473)", then "ouvrir )" and at last "ouvrir ". The blank before the closing
        // marker stays.
        QString clean = raw;
        clean.remove(clean.indexOf(QLatin1Char('(')), 1);
        clean.remove(clean.indexOf(open), open.size());
        // The reply may have a blank between the closing marker and the bracket, as in "1473 )".
        // That form is tried first, so that the blank goes with the marker.
        const int closeWithBlank = clean.indexOf(open);
        if (closeWithBlank >= 0)
            clean.remove(closeWithBlank, open.size());
        else if (const int close = clean.indexOf(Marker(item.Number)); close >= 0)
            clean.remove(close, Marker(item.Number).size());
        if (clean.endsWith(QLatin1Char(')')))
            clean.chop(1);
        else if (clean.size() >= 2 && clean.at(clean.size() - 2) == QLatin1Char(')'))
            clean.chop(2);
        clean.remove(QStringLiteral("&quot;"));
        // Gives back a capital lost in translation: the source "Open" turns "ouvrir " into "Ouvrir
        // ". Only a first letter from a to z is raised, and only in text longer than two
        // characters.
        if (!item.Text.isEmpty() && item.Text.at(0) == item.Text.at(0).toUpper() && clean.size() > 2 &&
            clean.at(0) >= QLatin1Char('a') && clean.at(0) <= QLatin1Char('z'))
            clean[0] = clean.at(0).toUpper();
        if (log)
            log(QStringLiteral("Translated text after stripping = ") + clean);
        out.insert(item.Number, clean);
    }
    return out;
}

QByteArray SoapTranslateEnvelope(const QString &serviceNamespace, const QString &languageMode, const QString &text)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    // Namespaces written before a start element are declared on the next one, so these three end
    // up on Envelope.
    w.writeNamespace(kEnvelopeNs, QStringLiteral("soap"));
    w.writeNamespace(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"), QStringLiteral("xsi"));
    w.writeNamespace(QStringLiteral("http://www.w3.org/2001/XMLSchema"), QStringLiteral("xsd"));
    w.writeStartElement(kEnvelopeNs, QStringLiteral("Envelope"));
    w.writeStartElement(kEnvelopeNs, QStringLiteral("Body"));
    w.writeStartElement(QStringLiteral("Translate"));
    // Puts Translate into the service's namespace, and LanguageMode and Text inherit it because
    // they carry no prefix.
    w.writeDefaultNamespace(serviceNamespace);
    w.writeTextElement(QStringLiteral("LanguageMode"), languageMode);
    w.writeTextElement(QStringLiteral("Text"), text);
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

QString SoapAddressFromWsdl(const QByteArray &wsdl)
{
    QXmlStreamReader xml(wsdl);
    while (!xml.atEnd()) {
        xml.readNext();
        RefuseDtd(xml);
        // Matches the start of the namespace, so the SOAP 1.2 binding is accepted as well as the
        // 1.1 one. The first address with a non-blank location wins, and the rest of the WSDL is
        // then not read.
        if (xml.isStartElement() && xml.name() == QLatin1String("address") &&
            xml.namespaceUri().startsWith(QLatin1String("http://schemas.xmlsoap.org/wsdl/soap"))) {
            const QString location = xml.attributes().value(QLatin1String("location")).toString().trimmed();
            if (!location.isEmpty())
                return location;
        }
    }
    // Tested first, so that a broken or truncated WSDL is reported as such and not as one without
    // an address.
    if (xml.hasError())
        throw Exception(QStringLiteral("Error in Xml Data ") + xml.errorString());
    throw Exception(QStringLiteral("The translation service's WSDL names no soap:address"));
}

QString SoapTranslateResult(const QByteArray &reply)
{
    QXmlStreamReader xml(reply);
    QString fault;
    bool inFault = false, haveResult = false;
    QString result;
    while (!xml.atEnd()) {
        xml.readNext();
        RefuseDtd(xml);
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("Fault") && xml.namespaceUri() == kEnvelopeNs) {
            inFault = true;
        } else if (inFault && xml.name() == QLatin1String("faultstring")) {
            fault = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (!haveResult && xml.name() == QLatin1String("TranslateResult")) {
            result = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            haveResult = true;
        }
    }
    // The order of the tests decides which error is reported: a fault outranks a parse error, and
    // a parse error outranks a missing result. An empty TranslateResult is still a result, because
    // haveResult is set apart from the text.
    if (inFault)
        throw Exception(QStringLiteral("The translation service reported a fault: ") + fault);
    if (xml.hasError())
        throw Exception(QStringLiteral("Error in Xml Data ") + xml.errorString());
    if (!haveResult)
        throw Exception(QStringLiteral("The translation service's reply has no TranslateResult"));
    return result;
}

QString SoapTranslate(const TMachineTranslationSettings &settings, const QString &languageMode, const QString &text)
{
    // The settings are checked before anything is sent, and the WSDL is read again for each
    // translation.
    RequireAddress(settings.SoapWsdlAddress, QStringLiteral("SoapWsdlAddress"));
    if (settings.SoapNamespace.trimmed().isEmpty())
        throw Exception(QStringLiteral("No namespace is set for the SOAP translation service: [MachineTranslation] "
                                       "SoapNamespace of the settings file"));
    const HttpReply wsdl = HttpSend(MachineTranslationRequest(settings, settings.SoapWsdlAddress));
    if (!wsdl.Ok)
        throw Exception(QStringLiteral("The translation service's WSDL could not be read: ") + wsdl.Error);
    const QString address = SoapAddressFromWsdl(wsdl.Body);
    HttpRequest post = MachineTranslationRequest(settings, address);
    post.Method = "POST";
    post.Body = SoapTranslateEnvelope(settings.SoapNamespace, languageMode, text);
    // SOAPAction is the namespace, a slash and the operation name in double quotes. Both "urn:x"
    // and "urn:x/" give "urn:x/Translate".
    QString ns = settings.SoapNamespace.trimmed();
    if (!ns.endsWith(QLatin1Char('/')))
        ns += QLatin1Char('/');
    post.Headers = {{"Content-Type", "text/xml; charset=utf-8"},
                    {"SOAPAction", "\"" + ns.toUtf8() + "Translate\""}};
    const HttpReply reply = HttpSend(post);
    // SoapTranslateResult is called here for the exception it raises, and its return value is
    // dropped. A status of 0 or a body without "Fault" leads straight to the general error below.
    if (!reply.Ok) {
        // A fault comes with status 500: its text says more than the status.
        if (reply.Status != 0 && reply.Body.contains("Fault"))
            SoapTranslateResult(reply.Body);
        throw Exception(QStringLiteral("The translation service could not be used: ") + reply.Error);
    }
    return SoapTranslateResult(reply.Body);
}

} // namespace qv
