// 500 calls of the machine-translation service against the local HTTPS test server, against
// 500 plain libcurl GETs of the same addresses with a fresh handle each, in the same run: the
// per-request overhead of the call (settings, encoding, the trust bundle, the feed parse).
// Run with QV_SOURCE_DIR pointing at the source tree.

#include "BenchMain.h"
#include "TestServers.h"
#include "translation/qv_TranslateOnline.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <cstdio>

using namespace qv;

namespace {

constexpr int Calls = 500;
const QString Key = QStringLiteral("k3yZ0123456789abcdefghijklmnopqrstuvwxyzAB=");

struct Server {
    QTemporaryDir dir;
    std::unique_ptr<test::TTestServer> server;
    TMachineTranslationSettings settings;
    Server()
    {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        server = std::make_unique<test::TTestServer>(QStringLiteral("translate"), dir.path() + QStringLiteral("/s"),
                                                     QStringList{Key, QStringLiteral("900")});
        settings.ServiceEndpoint = QStringLiteral("https://127.0.0.1:%1").arg(server->Port);
        settings.TrustedCertificates = dir.path() + QStringLiteral("/s/cert.pem");
        settings.AccountKey = Key;
    }
    // The request log grows by a line a request; keep it from mattering.
    void Truncate() { QFile(dir.path() + QStringLiteral("/s/requests.jsonl")).resize(0); }
};

// Started by the first benchmark, before its timing starts; a server that did not start fails
// the benchmark.
Server *TheServer(benchmark::State &state)
{
    Server &s = qv::bench::Shared<Server>();
    if (s.server->Port <= 0) {
        state.SkipWithError("the translation test server did not start (QV_SOURCE_DIR set?)");
        return nullptr;
    }
    s.Truncate();
    return &s;
}

QString Text(int i) { return QStringLiteral("Fish & Chips number %1, caf\u00e9").arg(i); }

void BM_TranslateOnline(benchmark::State &state)
{
    const Server *s = TheServer(state);
    if (!s)
        return;
    int i = 0;
    for (auto _ : state) {
        const QString r = TranslateOnline(s->settings, Text(i++), QStringLiteral("en"), QStringLiteral("es"));
        benchmark::DoNotOptimize(r);
    }
}

size_t Sink(char *, size_t size, size_t count, void *user)
{
    static_cast<QByteArray *>(user)->resize(static_cast<QByteArray *>(user)->size() + qsizetype(size * count));
    return size * count;
}

void BM_PlainCurl(benchmark::State &state)
{
    const Server *s = TheServer(state);
    if (!s)
        return;
    const QByteArray ca = QFile::encodeName(s->settings.TrustedCertificates);
    const QByteArray user = Key.toUtf8();
    int i = 0;
    for (auto _ : state) {
        const QByteArray url = TranslateOnlineAddress(s->settings.ServiceEndpoint, Text(i++), QStringLiteral("en"),
                                                      QStringLiteral("es")).toUtf8();
        CURL *c = curl_easy_init();
        QByteArray body;
        curl_easy_setopt(c, CURLOPT_URL, url.constData());
        curl_easy_setopt(c, CURLOPT_CAINFO, ca.constData());
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, user.constData());
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Sink);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
        curl_easy_perform(c);
        curl_easy_cleanup(c);
        benchmark::DoNotOptimize(body);
    }
}

BENCHMARK(BM_TranslateOnline)->Iterations(Calls)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainCurl)->Iterations(Calls)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return qv::bench::BenchmarkMain(argc, argv, [] {
        const qv::bench::TMeasured *call = qv::bench::Measured("BM_TranslateOnline"), *plain = qv::bench::Measured("BM_PlainCurl");
        if (call && plain && plain->RealSeconds > 0) {
            const double callMs = call->RealSeconds * 1e3, plainMs = plain->RealSeconds * 1e3;
            std::printf("TranslateOnline %.3f ms per call, plain libcurl GET %.3f ms: overhead %.3f ms per request, "
                        "ratio %.2f\n",
                        callMs, plainMs, callMs - plainMs, callMs / plainMs);
        }
    });
}
