/*
 * Runs a translation server in a test's folder and hands out settings whose service, site, script
 * and SOAP addresses all lead to it. The two sides meet in that folder: a prepared reply is
 * written there, and the requests received are read back from there. Nothing is cached, so each
 * look at the requests reads the file again and a test must make its call before it looks.
 */
#pragma once
// The local HTTPS translation server of the machine-translation tests and the settings that
// point at it; what the server received, request by request.

#include "TestServers.h"
#include "translation/qv_MachineTranslation.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>

namespace qv::test {

struct TTranslationServer {
    explicit TTranslationServer(const QString &folder, const QString &key = QStringLiteral("k3yZ0123456789abcdefghijklmnopqrstuvwxyzAB="))
        : Folder(folder), Key(key), Server(QStringLiteral("translate"), folder, {key, QStringLiteral("300")})
    {
    }
    QString Base() const { return QStringLiteral("https://127.0.0.1:%1").arg(Server.Port); }
    TMachineTranslationSettings Settings() const
    {
        TMachineTranslationSettings s;
        s.ServiceEndpoint = Base();
        s.TranslationSite = Base();
        s.ScriptAddress = Base() + QStringLiteral("/jsapi");
        s.SoapWsdlAddress = Base() + QStringLiteral("/wsdl");
        s.SoapNamespace = QStringLiteral("http://www.example.org/translate");
        // The certificate comes from the server's own folder; a call with this field cleared is
        // expected to fail.
        s.TrustedCertificates = Folder + QStringLiteral("/cert.pem");
        s.AccountKey = Key;
        // Bounds a call that gets no reply. The time-out test lowers it to 1 second against a
        // reply delayed by 4.
        s.TimeoutSeconds = 5;
        return s;
    }
    QList<QJsonObject> Requests() const
    {
        QList<QJsonObject> out;
        QFile f(Folder + QStringLiteral("/requests.jsonl"));
        // A file that cannot be opened, as before the first request, gives an empty list rather
        // than an error.
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray &line : f.readAll().split('\n'))
                if (!line.trimmed().isEmpty())
                    out << QJsonDocument::fromJson(line).object();
        return out;
    }
    QString LastPath() const
    {
        const auto r = Requests();
        // The check comes first because last() must not be called on an empty list.
        return r.isEmpty() ? QString() : r.last().value(QStringLiteral("path")).toString();
    }
    // Every request gets this reply (those whose path starts with path) until Clear.
    void Override(int status, const QString &body, double delay = 0, const QString &path = QString(),
                  const QString &type = QStringLiteral("text/xml; charset=utf-8")) const
    {
        QJsonObject o{{QStringLiteral("status"), status}, {QStringLiteral("body"), body},
                      {QStringLiteral("delay"), delay}, {QStringLiteral("path"), path}, {QStringLiteral("ctype"), type}};
        QFile f(Folder + QStringLiteral("/override.json"));
        // Truncating replaces the previous reply, so one override is in force at a time. The file
        // closes when the function returns, before the test's next request.
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(QJsonDocument(o).toJson());
    }
    void Clear() const { QFile::remove(Folder + QStringLiteral("/override.json")); }

    QString Folder, Key;
    TTestServer Server;
};

} // namespace qv::test
