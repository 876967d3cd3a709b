// "Translate All Strings" over 2,000 untranslated strings of a German translation against the
// local HTTPS test server, against 2,000 plain libcurl GETs of the same translation-page
// addresses with a fresh handle each, in the same run: strings per second of both and the
// per-request overhead of the walk (list moves, page loads, status presses, parsing).
// Run with QV_SOURCE_DIR pointing at the source tree.

#include "../support/BenchMainWindow.h"
#include "../support/BenchOnce.h"
#include "TestServers.h"
#include "data/cascade/qv_Cascade.h"
#include "data/qv_dm.h"
#include "mainwindow/qv_Main.h"
#include "pages/qv_PageBlob.h"
#include "platform/database/Connection.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/system/ProfileIni.h"
#include "platform/tree/VirtualTree.h"
#include "translation/qv_MainTrStrings.h"
#include "translation/qv_TrScriptPage.h"

#include <QFile>
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>

using namespace qv;

namespace {

const int Strings = bench::Sized(2000, 20);
QTemporaryDir g_serverDir;
std::unique_ptr<test::TTestServer> g_server;
TMachineTranslationSettings g_settings;
double g_walkMs = 0, g_plainMs = 0;

QString Original(int i) { return QStringLiteral("String number %1").arg(i); }

QString MakeProject(const QString &folder)
{
    const QString file = bench::CopyMasterProject(folder, QStringLiteral("Strings"));
    Connection c;
    c.Open(file);
    c.Execute(QStringLiteral("UPDATE Project SET Project = 'Strings'"));
    c.Execute(QStringLiteral("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, ContextString, HelpID, "
                             "ReferencedProject) VALUES (1, 0, 1, 'T', 'One', 'one', 1, 0)"));
    c.BeginTrans();
    for (int i = 1; i <= Strings; ++i)
        c.Execute(QStringLiteral("INSERT INTO Strings (ID, StringID, String) VALUES (:I, :S, :T)"),
                  {{"I", i}, {"S", QStringLiteral("S%1").arg(i)}, {"T", Original(i)}});
    c.CommitTrans();
    c.Close();
    return file;
}

void ResetStrings()
{
    dm->dbTr.Execute(QStringLiteral("DELETE FROM TranslatedStrings"));
    dm->dbTr.BeginTrans();
    for (int i = 1; i <= Strings; ++i)
        dm->dbTr.Execute(QStringLiteral("INSERT INTO TranslatedStrings (TrLanguage, ID, StringID, OriginalString, "
                                        "TranslatedString, TrRevision, StatusIndex) VALUES ('German', :I, :S, :T, '', '1.0', 0)"),
                         {{"I", i}, {"S", QStringLiteral("S%1").arg(i)}, {"T", Original(i)}});
    dm->dbTr.CommitTrans();
    dm->LoadTranslationLanguage(QStringLiteral("German"));
    QCoreApplication::processEvents();
}

void Translate(TfrmMain &f)
{
    TCascade cascade(*dm);
    if (!cascade.CascadeTrChangesSPLIT(QStringLiteral("German"), QStringLiteral("1.0"), QString(), true, QStringLiteral("0x0407")))
        std::fprintf(stderr, "the cascade failed\n");
    f.fldTrLanguage = QStringLiteral("German");
    g_settings.Save(f.kxIni->IniFile, g_serverDir.path() + QStringLiteral("/secrets.json"));
    SetMachineTranslationSecretsFile(g_serverDir.path() + QStringLiteral("/secrets.json"));
    FlushProfileCache();
    ResetStrings();
}

bench::MainWindowFixture &Shared()
{
    return bench::SharedMainWindow("bench_translate_all_strings", MakeProject, int(mrOk), Translate);
}

void BM_TranslateAllStrings(benchmark::State &state)
{
    TfrmMain &f = *Shared().frm;
    if (!f.frmMainTrStrings || f.frmMainTrStrings->vtTrS->TotalCount() != Strings) {
        state.SkipWithError("the strings did not load");
        return;
    }
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        f.mnuTranslateAllStringsClick();
        g_walkMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        QFile(g_serverDir.path() + QStringLiteral("/s/requests.jsonl")).resize(0);
        state.ResumeTiming();
    }
    state.counters["strings_per_s"] = benchmark::Counter(double(Strings) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TranslateAllStrings)->Unit(benchmark::kMillisecond)->Iterations(1);

size_t Sink(char *, size_t size, size_t count, void *) { return size * count; }

void BM_PlainCurl(benchmark::State &state)
{
    const QByteArray ca = QFile::encodeName(g_settings.TrustedCertificates);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 1; i <= Strings; ++i) {
            const QByteArray url = TranslationPageAddress(g_settings.TranslationSite, Original(i)).toUtf8();
            CURL *c = curl_easy_init();
            curl_easy_setopt(c, CURLOPT_URL, url.constData());
            curl_easy_setopt(c, CURLOPT_CAINFO, ca.constData());
            curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Sink);
            curl_easy_perform(c);
            curl_easy_cleanup(c);
        }
        g_plainMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["strings_per_s"] = benchmark::Counter(double(Strings) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainCurl)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    g_server = std::make_unique<test::TTestServer>(QStringLiteral("translate"), g_serverDir.path() + QStringLiteral("/s"),
                                                   QStringList{QStringLiteral("key"), QStringLiteral("1800")});
    if (g_server->Port <= 0) {
        std::fprintf(stderr, "the translation test server did not start (QV_SOURCE_DIR set?)\n");
        return 1;
    }
    const QString base = QStringLiteral("https://127.0.0.1:%1").arg(g_server->Port);
    g_settings.TranslationSite = base;
    g_settings.ScriptAddress = base + QStringLiteral("/jsapi");
    g_settings.TrustedCertificates = g_serverDir.path() + QStringLiteral("/s/cert.pem");
    return qv::bench::BenchmarkMain(argc, argv, [] {
        if (g_walkMs > 0 && g_plainMs > 0)
            std::printf("Translate All Strings %.1f strings/s, plain GETs %.1f strings/s: overhead %.3f ms per string, "
                        "ratio %.2f\n",
                        Strings * 1000.0 / g_walkMs, Strings * 1000.0 / g_plainMs, (g_walkMs - g_plainMs) / Strings,
                        g_walkMs / g_plainMs);
    });
}
