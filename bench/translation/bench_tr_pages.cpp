// The translation pages on a project translated into German. The General tab: its LoadFields and
// SaveChanges with a 200 KB citation and HTML header, against a plain sqlite3 read and update of
// the same TranslatedProject and TranslatedStatus columns. The Documentation tab: its LoadFields
// with six translated and six original documents of 1 MB each, and its SaveChanges with four of
// them modified, against the document stream's own read and write of the same bytes plus a plain
// sqlite3 read and update of the same blobs. Compare within one run. QV_BENCH_KEEP names a
// folder that gets a copy of both databases after the General tab's rounds, to compare runs
// by their dump.

#include "../support/BenchMainWindow.h"
#include "../support/BenchOnce.h"
#include "data/cascade/qv_Cascade.h"
#include "data/qv_dm.h"
#include "mainwindow/qv_Main.h"
#include "platform/database/Connection.h"
#include "platform/richtext/RVStream.h"
#include "platform/richtext/RichViewEdit.h"
#include "translation/qv_MainTrDoc.h"
#include "translation/qv_MainTrDocHF.h"
#include "translation/qv_MainTrDocMember.h"
#include "translation/qv_MainTrGeneral.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sqlite3.h>

using namespace qv;

namespace {

// QV_BENCH_CITATION_KB sets the citation's and header's size (200 KB when unset), for a second size.
const int kCitationBytes =
    (qEnvironmentVariableIsSet("QV_BENCH_CITATION_KB") ? qEnvironmentVariableIntValue("QV_BENCH_CITATION_KB")
                                                       : bench::Sized(200, 2)) * 1024;
const int kDocumentBytes = bench::Sized(1024, 8) * 1024;

QByteArray PlainText(int bytes)
{
    QByteArray text;
    const QByteArray line = "Ein Satz des Zitats in der übersetzten Hilfe, Zeile für Zeile.\r\n";
    while (text.size() < bytes)
        text += line;
    return text.left(bytes);
}

// A document of many paragraphs whose stream is about `bytes` long.
QByteArray Document(const QString &word, int bytes)
{
    RichViewEdit ed;
    const QString paragraph = QString(word + QLatin1Char(' ')).repeated(60);
    QStringList lines;
    const int n = bytes / (paragraph.size() + 40);
    for (int i = 0; i < n; ++i)
        lines << paragraph;
    ed.LoadText(lines.join(QLatin1Char('\n')), 0, 0);
    return ed.SaveRVF();
}

const char *const kDocFields[] = {"Header", "Footer", "FrontCover", "Foreword", "Appendix", "BackCover"};

QString MakeProject(const QString &folder)
{
    const QString file = bench::CopyMasterProject(folder, QStringLiteral("Seiten"));
    Connection c;
    c.Open(file);
    c.Execute(QStringLiteral("UPDATE Project SET Project = 'Seiten'"));
    c.Execute(QStringLiteral("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, ContextString, HelpID, "
                             "ReferencedProject) VALUES (1, 0, 1, 'T', 'Start', 'start', 1, 0)"));
    c.Close();
    return file;
}

void Translate(TfrmMain &f)
{
    TCascade cascade(*dm);
    if (!cascade.CascadeTrChangesSPLIT(QStringLiteral("German"), QStringLiteral("1.0"), QString(), true, QStringLiteral("0x0407")))
        std::fprintf(stderr, "the cascade failed\n");
    dm->db.Execute(QStringLiteral("UPDATE TranslatedProject SET HpjCitationTranslated = :C, HpjCitationOriginal = :C, "
                                  "HtmlHeader = :C, TranslatedHelpTitle = 'Hilfe', OriginalHelpTitle = 'Help'"),
                   {{"C", PlainText(kCitationBytes)}});
    QString sql = QStringLiteral("UPDATE TranslatedDocumentation SET ");
    QStringList sets;
    for (const char *field : kDocFields)
        sets << QStringLiteral("%1Translated = :T, %1Original = :O").arg(QLatin1String(field));
    dm->dbTr.Execute(sql + sets.join(QStringLiteral(", ")), {{"T", Document(QStringLiteral("Übersetzung"), kDocumentBytes)},
                                                            {"O", Document(QStringLiteral("Original"), kDocumentBytes)}});
    f.pcMain->setCurrentWidget(f.tsTranslations);
    f.fldTrLanguage = QStringLiteral("German");
    dm->LoadTranslationLanguage(QStringLiteral("German"));
    QCoreApplication::processEvents();
}

bench::MainWindowFixture &Shared() { return bench::SharedMainWindow("bench_tr_pages", MakeProject, int(mrNo), Translate); }

void KeepDatabases()
{
    const QString folder = qEnvironmentVariable("QV_BENCH_KEEP");
    if (folder.isEmpty() || !dm)
        return;
    QDir().mkpath(folder);
    for (auto [db, name] : {std::pair{&dm->db, "project.db"}, std::pair{&dm->dbTr, "translation.db"}}) {
        const QString file = QDir(folder).filePath(QLatin1String(name));
        QFile::remove(file);
        db->Execute(QStringLiteral("VACUUM INTO '%1'").arg(file));
    }
}

bool Ready(benchmark::State &state)
{
    bench::MainWindowFixture &fx = Shared();
    if (!fx.frm || !dm || !dm->dbTr.Connected() || !frmMainTrGeneral || !frmMainTrDoc || dm->dsTrDoc.IsEmpty()) {
        state.SkipWithError("the translated project did not load");
        return false;
    }
    return true;
}

// ---- the General tab -----------------------------------------------------------------------------

void BM_GeneralLoadAndSave(benchmark::State &state)
{
    if (!Ready(state))
        return;
    for (auto _ : state) {
        for (int round = 0; round < 500; ++round) {
            frmMainTrGeneral->LoadFields();
            // A typed citation, as the translator leaves it.
            frmMainTrGeneralTitles->rvTrCitation->SetModified(true);
            dm->dsTr.Edit();
            frmMainTrGeneral->SaveChanges();
        }
        benchmark::DoNotOptimize(frmMainTrGeneralTitles->rvTrCitation->ItemCount());
    }
    KeepDatabases();
    state.counters["rounds"] = 500;
}
BENCHMARK(BM_GeneralLoadAndSave)->Unit(benchmark::kMillisecond)->Iterations(bench::Sized(2, 1));

void BM_PlainSqliteGeneralColumns(benchmark::State &state)
{
    if (!Ready(state))
        return;
    const QByteArray project = QFile::encodeName(dm->db.FileName()), tr = QFile::encodeName(dm->dbTr.FileName());
    sqlite3 *db = nullptr, *dbTr = nullptr;
    sqlite3_open(project.constData(), &db);
    sqlite3_open(tr.constData(), &dbTr);
    for (auto _ : state) {
        for (int round = 0; round < 500; ++round) {
            sqlite3_stmt *read = nullptr, *write = nullptr, *status = nullptr;
            sqlite3_prepare_v2(db,
                               "select TranslatedHelpTitle, OriginalHelpTitle, TranslatedCopyright, OriginalCopyright, "
                               "HpjCitationTranslated, HpjCitationOriginal, RightToLeft, HtmlHeader from TranslatedProject "
                               "where TrLanguage = 'German'",
                               -1, &read, nullptr);
            QByteArray citation, header;
            if (sqlite3_step(read) == SQLITE_ROW) {
                citation = QByteArray(static_cast<const char *>(sqlite3_column_blob(read, 4)), sqlite3_column_bytes(read, 4));
                benchmark::DoNotOptimize(sqlite3_column_blob(read, 5));
                header = QByteArray(static_cast<const char *>(sqlite3_column_blob(read, 7)), sqlite3_column_bytes(read, 7));
            }
            sqlite3_finalize(read);
            sqlite3_prepare_v2(dbTr, "select GeneralTitles, WR, WA, WG from TranslatedStatus", -1, &status, nullptr);
            while (sqlite3_step(status) == SQLITE_ROW)
                benchmark::DoNotOptimize(sqlite3_column_int(status, 0));
            sqlite3_finalize(status);
            sqlite3_prepare_v2(db,
                               "update TranslatedProject set RightToLeft = 0, TranslatedHelpTitle = 'Hilfe', "
                               "TranslatedCopyright = '', HtmlHeader = ?1, HpjCitationTranslated = ?2 where TrLanguage = 'German'",
                               -1, &write, nullptr);
            sqlite3_bind_blob(write, 1, header.constData(), int(header.size()), SQLITE_STATIC);
            sqlite3_bind_blob(write, 2, citation.constData(), int(citation.size()), SQLITE_STATIC);
            sqlite3_step(write);
            sqlite3_finalize(write);
        }
    }
    sqlite3_close(db);
    sqlite3_close(dbTr);
    state.counters["rounds"] = 500;
}
BENCHMARK(BM_PlainSqliteGeneralColumns)->Unit(benchmark::kMillisecond)->Iterations(bench::Sized(2, 1));

// The editors' part of the same rounds on its own: the translated citation, the original and
// the HTML header loaded into editors as plain text and laid out, the citation taken back as
// plain text. The tab must show the three texts; this is what doing so costs.
void BM_GeneralEditorsAlone(benchmark::State &state)
{
    if (!Ready(state))
        return;
    const QString text = QString::fromUtf8(PlainText(kCitationBytes));
    RichViewEdit citation, original, header;
    for (auto _ : state) {
        for (int round = 0; round < 500; ++round) {
            for (RichViewEdit *ed : {&citation, &original, &header}) {
                ed->LoadText(text, 0, 0);
                ed->Format();
            }
            benchmark::DoNotOptimize(citation.GetPlainText(80).toUtf8());
        }
    }
    state.counters["rounds"] = 500;
}
BENCHMARK(BM_GeneralEditorsAlone)->Unit(benchmark::kMillisecond)->Iterations(bench::Sized(2, 1));

// ---- the Documentation tab ---------------------------------------------------------------------

std::vector<RichViewEdit *> FourTranslations()
{
    return {frmMainTrDocFC->Translation(), frmMainTrDocFW->Translation(), frmMainTrDocAppendix->Translation(),
            frmMainTrDocBC->Translation()};
}

void BM_DocumentationLoadAndSave(benchmark::State &state)
{
    if (!Ready(state))
        return;
    for (auto _ : state) {
        frmMainTrDoc->LoadFields();
        for (RichViewEdit *ed : FourTranslations())
            ed->SetModified(true);
        frmMainTrDoc->SaveChanges();
        benchmark::DoNotOptimize(frmMainTrDocFC->Translation()->ItemCount());
    }
    state.counters["documents"] = 12;
}
BENCHMARK(BM_DocumentationLoadAndSave)->Unit(benchmark::kMillisecond)->Iterations(bench::Sized(3, 1));

void BM_StreamAndSqliteOfTheSameDocuments(benchmark::State &state)
{
    if (!Ready(state))
        return;
    const QByteArray tr = QFile::encodeName(dm->dbTr.FileName());
    sqlite3 *db = nullptr;
    sqlite3_open(tr.constData(), &db);
    QStringList columns;
    for (const char *field : kDocFields)
        columns << QStringLiteral("%1Translated, %1Original").arg(QLatin1String(field));
    const QByteArray select = ("select " + columns.join(QStringLiteral(", ")) + " from TranslatedDocumentation").toUtf8();
    for (auto _ : state) {
        std::vector<QByteArray> blobs;
        sqlite3_stmt *read = nullptr;
        sqlite3_prepare_v2(db, select.constData(), -1, &read, nullptr);
        if (sqlite3_step(read) == SQLITE_ROW)
            for (int c = 0; c < 12; ++c)
                blobs.emplace_back(static_cast<const char *>(sqlite3_column_blob(read, c)), sqlite3_column_bytes(read, c));
        sqlite3_finalize(read);
        std::vector<QByteArray> written;
        for (size_t i = 0; i < blobs.size(); ++i) {
            RVDocument doc(std::make_shared<RVStyle>());
            RVStream::LoadRVF(blobs[i], doc);
            // The front cover, foreword, appendix and back cover translations are written back.
            if (i >= 4 && i % 2 == 0)
                written.push_back(RVStream::SaveRVF(doc));
        }
        sqlite3_stmt *write = nullptr;
        sqlite3_prepare_v2(db,
                           "update TranslatedDocumentation set FrontCoverTranslated = ?1, ForewordTranslated = ?2, "
                           "AppendixTranslated = ?3, BackCoverTranslated = ?4",
                           -1, &write, nullptr);
        for (int k = 0; k < int(written.size()) && k < 4; ++k)
            sqlite3_bind_blob(write, k + 1, written[size_t(k)].constData(), int(written[size_t(k)].size()), SQLITE_STATIC);
        sqlite3_step(write);
        sqlite3_finalize(write);
        benchmark::DoNotOptimize(written.size());
    }
    sqlite3_close(db);
    state.counters["documents"] = 12;
}
BENCHMARK(BM_StreamAndSqliteOfTheSameDocuments)->Unit(benchmark::kMillisecond)->Iterations(bench::Sized(3, 1));

} // namespace

int main(int argc, char **argv) { return qv::bench::BenchmarkMain(argc, argv); }
