#pragma once
// Help-text translation through the SOAP translation service: each item travels between
// numbered markers in one Translate request, and the reply is split back by the markers.

#include "translation/qv_MachineTranslation.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <functional>

namespace qv {

// The service's Language enumeration, values 0 to 18.
extern const char *const kSoapLanguageModes[19];
constexpr int kEnglishTOFrench = 1;

struct TSoapItem {
    int Number = 0; // the item's number in its editor
    QString Text;
};

// " (147<n> <text> 147<n>) "
QString SoapMarkerText(int number, const QString &text);
// The marker texts of all items, in order.
QString BuildMarkerRequest(const QList<TSoapItem> &items);
// The new text of each item whose markers the reply holds, by item number; the others are
// left out (they keep their text). log receives the trace lines.
QMap<int, QString> ApplyMarkerReply(const QString &reply, const QList<TSoapItem> &items,
                                    const std::function<void(const QString &)> &log = {});

// A SOAP 1.1 envelope of the Translate operation (UTF-8).
QByteArray SoapTranslateEnvelope(const QString &serviceNamespace, const QString &languageMode, const QString &text);
// The soap:address location of a WSDL document; raises when it has none.
QString SoapAddressFromWsdl(const QByteArray &wsdl);
// The TranslateResult of a reply; a SOAP fault or a reply without it raises qv::Exception.
QString SoapTranslateResult(const QByteArray &reply);

// Reads the WSDL, posts the envelope to its address and returns the translated text.
QString SoapTranslate(const TMachineTranslationSettings &settings, const QString &languageMode, const QString &text);

} // namespace qv
