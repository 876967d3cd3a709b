// Save Translation to a New Project on a 10,000-topic project: the command's copy under a
// temporary name, the table-by-table conversion from the language's open datasets and the
// rename, against a plain file copy plus raw sqlite3 "UPDATE ... FROM" statements filling the
// same columns from the attached translation database. Compare within one run.

#include "common/qv_generic.h"
#include "pages/qv_PageBlob.h"
#include "platform/database/Connection.h"
#include "platform/database/DataSet.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStream.h"
#include "support/BenchProject.h"
#include "translation/qv_TrNewProject.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include "BenchMain.h"
#include <memory>
#include <sqlite3.h>

using namespace qv;

namespace {

constexpr int Topics = 10000, Keys = 2000;

QByteArray Blob(const QString &text)
{
    RVDocument d;
    d.AddNL(text, 0, 0);
    return CompressStream(RVStream::SaveRVF(d));
}

struct Files {
    QTemporaryDir dir;
    QString project, translation;
    std::unique_ptr<Connection> tr;
    DataSet dsTr, TrW, TrVar, TrWeb, TrDoc, TrK, TrSt, TrT, TrP;
};

Files &Shared()
{
    static Files f;
    if (!f.project.isEmpty())
        return f;
    f.project = bench::CopyMasterProject(f.dir.path(), QStringLiteral("Big"));
    f.translation = f.dir.path() + QStringLiteral("/[Big] German.mdb");
    QFile::copy(ProgramFolder() + QStringLiteral("/Templates/TrMaster.mdb"), f.translation);
    QFile(f.translation).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray text = Blob(QString(QStringLiteral("Body text of the original page. ")).repeated(40));
    const QByteArray de = Blob(QString(QStringLiteral("Der übersetzte Text der Seite. ")).repeated(40));
    Connection p;
    p.Open(f.project);
    p.Execute(QStringLiteral("UPDATE Project SET Project = 'Big'"));
    p.Execute(QStringLiteral("INSERT INTO TranslatedProject (TrLanguage, Project, FontName, FontSize, FontCharset) "
                             "VALUES ('German', 'Big', 'Arial', 10, '0')"));
    Connection t;
    t.Open(f.translation);
    p.BeginTrans();
    t.BeginTrans();
    for (int i = 1; i <= Topics; ++i) {
        ParameterList a;
        a.SetValue(QStringLiteral("I"), i);
        a.SetValue(QStringLiteral("T"), QStringLiteral("Topic %1").arg(i));
        a.SetValue(QStringLiteral("C"), QStringLiteral("topic_%1").arg(i));
        a.SetValue(QStringLiteral("R"), text);
        p.Execute(QStringLiteral("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, ContextString, HelpID, RV, RVNonscroll, "
                                 "ReferencedProject) VALUES (:I, 0, :I, 'T', :T, :C, :I, :R, :R, 0)"),
                  a);
        a.SetValue(QStringLiteral("T"), QStringLiteral("Seite %1").arg(i));
        a.SetValue(QStringLiteral("R"), de);
        t.Execute(QStringLiteral("INSERT INTO TranslatedTopics (ID, TrLanguage, TrRevision, StatusIndex, OriginalTitle, TranslatedTitle, "
                                 "ContextString, TranslatedSearchKeys, RVTranslation, RVNonscrollTranslation, ReferencedProject) "
                                 "VALUES (:I, 'German', '1.0', 2, 'x', :T, :C, 'k', :R, :R, 0)"),
                  a);
    }
    for (int k = 1; k <= Keys; ++k) {
        ParameterList a;
        a.SetValue(QStringLiteral("I"), k);
        a.SetValue(QStringLiteral("K"), QStringLiteral("keyword %1").arg(k));
        a.SetValue(QStringLiteral("T"), QStringLiteral("Stichwort %1").arg(k));
        a.SetValue(QStringLiteral("C"), QStringLiteral("topic_%1").arg(k));
        p.Execute(QStringLiteral("INSERT INTO Keys (ID, Keyword) VALUES (:I, :K)"), a);
        p.Execute(QStringLiteral("INSERT INTO KeysTopics (Keyword, ContextString, Title) VALUES (:K, :C, 'x')"), a);
        t.Execute(QStringLiteral("INSERT INTO TranslatedKeys (ID, TrLanguage, KeywordOriginal, KeywordTranslated, StatusIndex) "
                                 "VALUES (:I, 'German', :K, :T, 2)"),
                  a);
    }
    t.CommitTrans();
    p.CommitTrans();
    t.Close();
    f.tr = std::make_unique<Connection>();
    f.tr->Open(f.translation, OpenMode::ReadOnly);
    static Connection project;
    project.Open(f.project, OpenMode::ReadOnly);
    f.dsTr.SetConnection(&project);
    f.dsTr.SetCommandText(QStringLiteral("select * from TranslatedProject"));
    f.dsTr.Open();
    const struct {
        DataSet *ds;
        const char *table;
    } sets[] = {{&f.TrW, "TranslatedWindows"},        {&f.TrVar, "TranslatedVariables"}, {&f.TrWeb, "TranslatedWebsite"},
                {&f.TrDoc, "TranslatedDocumentation"}, {&f.TrK, "TranslatedKeys"},       {&f.TrSt, "TranslatedStrings"},
                {&f.TrT, "TranslatedTopics"},          {&f.TrP, "TranslatedPopups"}};
    for (const auto &s : sets) {
        s.ds->SetConnection(f.tr.get());
        s.ds->SetCommandText(QStringLiteral("select * from %1 where TrLanguage='German'").arg(QLatin1String(s.table)));
        s.ds->Open();
    }
    return f;
}

void BM_SaveTranslationToNewProject(benchmark::State &state)
{
    Files &f = Shared();
    const QString target = f.dir.path() + QStringLiteral("/Big - German.mdb");
    for (auto _ : state) {
        const QString temp = f.dir.path() + QStringLiteral("/~Big - German.converting.mdb");
        QFile::remove(temp);
        FileCopy(f.project, temp);
        {
            Connection c;
            c.Open(temp);
            TTrNewProjectConversion conversion(c, {&f.dsTr, &f.TrW, &f.TrVar, &f.TrWeb, &f.TrDoc, &f.TrK, &f.TrSt, &f.TrT, &f.TrP});
            conversion.Run({QStringLiteral("Big - German"), QStringLiteral("Grosse Hilfe"), QStringLiteral("German")});
            c.Close();
        }
        ReplaceFileAtomically(temp, target);
    }
}
BENCHMARK(BM_SaveTranslationToNewProject)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FileCopyAndRawUpdateFrom(benchmark::State &state)
{
    Files &f = Shared();
    const QString target = f.dir.path() + QStringLiteral("/raw.mdb");
    const QByteArray attach = QStringLiteral("ATTACH '%1' AS tr").arg(f.translation).toUtf8();
    for (auto _ : state) {
        QFile::remove(target);
        QFile::copy(f.project, target);
        sqlite3 *db = nullptr;
        sqlite3_open(target.toUtf8().constData(), &db);
        sqlite3_exec(db, attach.constData(), nullptr, nullptr, nullptr);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "UPDATE Topics SET Title=t.TranslatedTitle, SearchKeys=t.TranslatedSearchKeys, RV=t.RVTranslation, "
                         "RVNonscroll=t.RVNonscrollTranslation FROM tr.TranslatedTopics t WHERE t.ID=Topics.ID",
                     nullptr, nullptr, nullptr);
        sqlite3_exec(db, "UPDATE Popups SET Title=t.TranslatedTitle, RV=t.RVTranslation FROM tr.TranslatedPopups t WHERE t.ID=Popups.ID",
                     nullptr, nullptr, nullptr);
        sqlite3_exec(db, "UPDATE Keys SET Keyword=t.KeywordTranslated FROM tr.TranslatedKeys t WHERE t.ID=Keys.ID", nullptr, nullptr,
                     nullptr);
        sqlite3_exec(db, "UPDATE KeysTopics SET Title=t.TranslatedTitle FROM tr.TranslatedTopics t WHERE t.ContextString=KeysTopics.ContextString",
                     nullptr, nullptr, nullptr);
        sqlite3_exec(db, "UPDATE Project SET Project='Big - German'", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "DELETE FROM TranslatedProject", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
}
BENCHMARK(BM_FileCopyAndRawUpdateFrom)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv) { return qv::bench::BenchmarkMain(argc, argv); }
