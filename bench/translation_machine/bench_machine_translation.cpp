// 500 calls of the machine-translation service against the local HTTPS test server, against
// 500 plain libcurl GETs of the same addresses with a fresh handle each, in the same run: the
// per-request overhead of the call (settings, encoding, the trust bundle, the feed parse).
// Run with QV_SOURCE_DIR pointing at the source tree.

#include "TestServers.h"
#include "translation/qv_TranslateOnline.h"

#include <QCoreApplication>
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
        server = std::make_unique<test::TTestServer>(QStringLiteral("translate"), dir.path() + QStringLiteral("/s"),
                                                     QStringList{Key, QStringLiteral("900")});
        settings.ServiceEndpoint = QStringLiteral("https://127.0.0.1:%1").arg(server->Port);
        settings.TrustedCertificates = dir.path() + QStringLiteral("/s/cert.pem");
        settings.AccountKey = Key;
    }
    // The request log grows by a line a request; keep it from mattering.
    void Truncate() { QFile(dir.path() + QStringLiteral("/s/requests.jsonl")).resize(0); }
};

Server &TheServer()
{
    static Server s;
    return s;
}

QString Text(int i) { return QStringLiteral("Fish & Chips number %1, caf\u00e9").arg(i); }

double g_call = 0, g_plain = 0;

void BM_TranslateOnline(benchmark::State &state)
{
    Server &s = TheServer();
    s.Truncate();
    int i = 0;
    for (auto _ : state) {
        const QString r = TranslateOnline(s.settings, Text(i++), QStringLiteral("en"), QStringLiteral("es"));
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
    Server &s = TheServer();
    s.Truncate();
    const QByteArray ca = QFile::encodeName(s.settings.TrustedCertificates);
    const QByteArray user = Key.toUtf8();
    int i = 0;
    for (auto _ : state) {
        const QByteArray url = TranslateOnlineAddress(s.settings.ServiceEndpoint, Text(i++), QStringLiteral("en"),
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

class Report : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            const double ms = r.GetAdjustedRealTime(); // per iteration, in the run's unit (ms)
            if (r.benchmark_name().find("TranslateOnline") != std::string::npos)
                g_call = ms;
            else
                g_plain = ms;
        }
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    curl_global_init(CURL_GLOBAL_DEFAULT);
    benchmark::Initialize(&argc, argv);
    if (TheServer().server->Port <= 0) {
        std::fprintf(stderr, "the translation test server did not start (QV_SOURCE_DIR set?)\n");
        return 1;
    }
    Report report;
    benchmark::RunSpecifiedBenchmarks(&report);
    if (g_plain > 0)
        std::printf("TranslateOnline %.3f ms per call, plain libcurl GET %.3f ms: overhead %.3f ms per request, "
                    "ratio %.2f\n",
                    g_call, g_plain, g_call - g_plain, g_call / g_plain);
    benchmark::Shutdown();
    return 0;
}
