#include "translation/qv_MachineTranslation.h"

#include "common/KxIni.h"
#include "common/mz_IniFuncs.h"
#include "platform/forms/Dialogs.h"
#include "platform/system/Exception.h"
#include "platform/system/Secrets.h"

#include <QCoreApplication>
#include <QTimer>
#include <QUrl>

namespace qv {

const char *const kMachineTranslationSection = "MachineTranslation";
const char *const kMachineTranslationKeySecret = "MachineTranslationAccountKey";

namespace {

QString g_secretsFile;
TTranslationWaitHook g_waitHook;

int Seconds(const QString &text, int def)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok && n > 0 ? n : def;
}

} // namespace

TMachineTranslationSettings TMachineTranslationSettings::Load(const QString &iniFile, const QString &secretsFile)
{
    TMachineTranslationSettings s;
    const QString section = QLatin1String(kMachineTranslationSection);
    auto read = [&](const char *key) {
        return iniFile.isEmpty() ? QString() : ReadIniString(iniFile, section, QLatin1String(key), QString()).trimmed();
    };
    s.ServiceEndpoint = read("ServiceEndpoint");
    s.TranslationSite = read("TranslationSite");
    s.ScriptAddress = read("ScriptAddress");
    s.SoapWsdlAddress = read("SoapWsdlAddress");
    s.SoapNamespace = read("SoapNamespace");
    s.TrustedCertificates = read("TrustedCertificates");
    s.ConnectTimeoutSeconds = Seconds(read("ConnectTimeoutSeconds"), 15);
    s.TimeoutSeconds = Seconds(read("TimeoutSeconds"), 60);
    const SecretStore secrets(secretsFile.isEmpty() ? SecretStore::DefaultPath() : secretsFile);
    s.AccountKey = secrets.Get(QLatin1String(kMachineTranslationKeySecret));
    return s;
}

void TMachineTranslationSettings::Save(const QString &iniFile, const QString &secretsFile) const
{
    const QString section = QLatin1String(kMachineTranslationSection);
    auto write = [&](const char *key, const QString &value) {
        WriteIniString(iniFile, section, QLatin1String(key), value);
    };
    write("ServiceEndpoint", ServiceEndpoint);
    write("TranslationSite", TranslationSite);
    write("ScriptAddress", ScriptAddress);
    write("SoapWsdlAddress", SoapWsdlAddress);
    write("SoapNamespace", SoapNamespace);
    write("TrustedCertificates", TrustedCertificates);
    write("ConnectTimeoutSeconds", QString::number(ConnectTimeoutSeconds));
    write("TimeoutSeconds", QString::number(TimeoutSeconds));
    SecretStore secrets(secretsFile.isEmpty() ? SecretStore::DefaultPath() : secretsFile);
    if (AccountKey.isEmpty())
        secrets.Remove(QLatin1String(kMachineTranslationKeySecret));
    else
        secrets.Set(QLatin1String(kMachineTranslationKeySecret), AccountKey);
}

TMachineTranslationSettings CurrentMachineTranslationSettings()
{
    return TMachineTranslationSettings::Load(kxIni ? kxIni->IniFile : QString(), g_secretsFile);
}

void SetMachineTranslationSecretsFile(const QString &file) { g_secretsFile = file; }

HttpRequest MachineTranslationRequest(const TMachineTranslationSettings &settings, const QString &address,
                                      std::function<void()> poll)
{
    HttpRequest r;
    r.Url = address;
    r.CaFile = settings.TrustedCertificates;
    r.ConnectTimeoutSeconds = settings.ConnectTimeoutSeconds;
    r.TimeoutSeconds = settings.TimeoutSeconds;
    r.Poll = std::move(poll);
    return r;
}

void RequireAddress(const QString &address, const QString &settingName)
{
    if (address.trimmed().isEmpty())
        throw Exception(QStringLiteral("No address is set for the machine translation: [%1] %2 of the settings file")
                            .arg(QLatin1String(kMachineTranslationSection), settingName));
}

QString PercentEncodeAll(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

void SetTranslationWaitHook(TTranslationWaitHook hook) { g_waitHook = std::move(hook); }

void TranslationWait(int ms, const std::function<bool()> &done)
{
    if (g_waitHook) {
        g_waitHook(ms);
        return;
    }
    // Events keep running through the wait, so the window repaints and its timers fire; the
    // thread sleeps only until the next event (the deadline timer is one), never for a set time.
    if (done && done())
        return;
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(ms);
    while (deadline.isActive()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        if (done && done())
            return;
    }
}

} // namespace qv
