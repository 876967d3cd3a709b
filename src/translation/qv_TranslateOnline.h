#pragma once
// The call of the online machine-translation service: one HTTPS GET whose reply is an Atom
// feed; the first entry's d:Text is the translation.

#include "translation/qv_MachineTranslation.h"

#include <QByteArray>
#include <QString>

namespace qv {

// A quoted literal of the service: %27 on both sides, an apostrophe doubled inside, every
// byte but letters, digits and "-._~" percent-encoded.
QString TranslateOnlineLiteral(const QString &value);

// endpoint + "/Data.ashx/Bing/MicrosoftTranslator/v1/Translate?Text=...&To=...&From=...&$top=100"
QString TranslateOnlineAddress(const QString &endpoint, const QString &text, const QString &sourceCode,
                               const QString &targetCode);

// The first entry's d:Text; empty when the feed has no entry. Raises "Error in Xml Data <reason>"
// for a reply that is not well-formed XML (or declares a DTD) and an error when the feed or the
// first entry's text is missing.
QString ParseTranslateFeed(const QByteArray &reply);

// Translates text from sourceCode to targetCode; every failure raises qv::Exception.
QString TranslateOnline(const TMachineTranslationSettings &settings, const QString &text, const QString &sourceCode,
                        const QString &targetCode);
// The same with the settings in force.
QString TranslateOnline(const QString &text, const QString &sourceCode, const QString &targetCode);

} // namespace qv
