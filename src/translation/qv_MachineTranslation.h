#pragma once
// What every machine-translation call shares: the settings of section [MachineTranslation] of
// the program settings file with the account key from the secrets file, the one wait that all
// polling loops use, and the HTTPS request built from the settings.

#include "platform/net/Net.h"

#include <QString>
#include <functional>

namespace qv {

struct TMachineTranslationSettings {
    QString ServiceEndpoint;     // scheme and host of the translation service
    QString TranslationSite;     // scheme and host of the translation web site
    QString ScriptAddress;       // the script page's library address
    QString SoapWsdlAddress;     // the SOAP service's WSDL document
    QString SoapNamespace;       // the SOAP service's namespace
    QString TrustedCertificates; // PEM file trusted besides the system roots
    int ConnectTimeoutSeconds = 15;
    int TimeoutSeconds = 60;
    QString AccountKey;          // from the secrets file only; never logged or written elsewhere

    // Reads the settings file's section and the secrets file (empty: the user's own).
    static TMachineTranslationSettings Load(const QString &iniFile, const QString &secretsFile = QString());
    // Writes the section; the key goes to the secrets file (a key that is empty is removed).
    void Save(const QString &iniFile, const QString &secretsFile = QString()) const;
};

extern const char *const kMachineTranslationSection;  // "MachineTranslation"
extern const char *const kMachineTranslationKeySecret; // "MachineTranslationAccountKey"

// The settings in force: read from the program settings file (kxIni) and the secrets file
// named here (empty: the user's own) at every call, so that an edit applies at once.
TMachineTranslationSettings CurrentMachineTranslationSettings();
void SetMachineTranslationSecretsFile(const QString &file);

// An HTTPS request to address with the settings' certificates and time-outs; poll, when
// given, runs between polls of the transfer.
HttpRequest MachineTranslationRequest(const TMachineTranslationSettings &settings, const QString &address,
                                      std::function<void()> poll = {});

// Fails with a clear message when an address the call needs is not set: nothing has a default.
void RequireAddress(const QString &address, const QString &settingName);

// Every byte of the UTF-8 text but letters, digits and "-._~" as %XX (upper-case hex).
QString PercentEncodeAll(const QString &text);

// The waits of the machine-translation loops: let pending events run for about ms
// milliseconds. Tests replace it to shorten the waits; an empty hook restores it.
using TTranslationWaitHook = std::function<void(int ms)>;
void SetTranslationWaitHook(TTranslationWaitHook hook);
// done, when given, ends the wait as soon as it holds (the loops' counts stay their time-outs).
void TranslationWait(int ms, const std::function<bool()> &done = {});

} // namespace qv
