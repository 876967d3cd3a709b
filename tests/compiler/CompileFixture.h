#pragma once
// A project opened through the data module, with a compile dialog on it whose generators
// are doubles that record what OK started.

#include "DataFixture.h"
#include "LogCapture.h"
#include "compiler/qv_Compile.h"
#include "compiler/qv_CompileGenerators.h"
#include "compiler/qv_CompileHost.h"
#include "platform/richtext/RVStream.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

namespace qv::test {

// Records each call; returns `result`; `during` runs inside the call (re-entrant OK...).
class RecordingGenerators : public TCompileGenerators {
public:
    QStringList calls;
    bool result = false;
    std::function<void(TfrmCompile &)> during;
    bool Record(TfrmCompile &d, const QString &name)
    {
        calls << name;
        if (during)
            during(d);
        return result;
    }
    bool CompileWinHelp(TfrmCompile &d) override { return Record(d, QStringLiteral("WinHelp")); }
    bool CompileHtmlHelp(TfrmCompile &d, int web) override { return Record(d, QStringLiteral("HtmlHelp%1").arg(web)); }
    bool CompileWebsite(TfrmCompile &d) override { return Record(d, QStringLiteral("Website")); }
    bool CompileRtfJuly005(TfrmCompile &d) override { return Record(d, QStringLiteral("Rtf")); }
    bool CompilePDFMay2005(TfrmCompile &d) override { return Record(d, QStringLiteral("PDF")); }
    bool CompilePocketPC(TfrmCompile &d) override { return Record(d, QStringLiteral("PocketPC")); }
};

class RecordingHost : public TCompileHost {
public:
    using TCompileHost::TCompileHost;
    int refreshes = 0, sorts = 0;
    void RefreshAllPages() override
    {
        ++refreshes;
        TCompileHost::RefreshAllPages();
    }
    void SortIndexTree(bool) override { ++sorts; }
};

class CompileTest : public DataTest {
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        savedKxIni = qv::kxIni;
        qv::kxIni = &host.ini;
        SetProjectNameSource([this] { return host.fldProject; });
    }
    void TearDown() override
    {
        dialog.reset();
        compileHost.reset();
        SetProjectNameSource({});
        qv::kxIni = savedKxIni;
        DataTest::TearDown();
    }
    // Opens a project made with sql and creates the dialog on it.
    void OpenProject(const QString &sql = {}, const QString &name = QStringLiteral("Manual"))
    {
        projectFile = MakeProject(name, sql);
        ASSERT_TRUE(Open(projectFile));
        host.fldProject = name;
        host.ini.CurrentProjectDataPath = QFileInfo(projectFile).absolutePath() + QStringLiteral("/");
        host.ini.DirHtmlHelp = host.ini.CurrentProjectDataPath + QStringLiteral("HTMLHelp");
        host.ini.DirSharedImages = host.ini.CurrentProjectDataPath + QStringLiteral("Images");
        host.ini.DefaultHtmlExtension = QStringLiteral(".htm");
        QDir().mkpath(host.ini.DirHtmlHelp);
        QDir().mkpath(host.ini.DirSharedImages);
        MakeDialog();
    }
    void MakeDialog()
    {
        dialog.reset();
        compileHost = std::make_unique<RecordingHost>(*dmod);
        dialog = std::make_unique<TfrmCompile>(*dmod, *compileHost);
        generators = std::make_shared<RecordingGenerators>();
        dialog->Generators = generators;
    }
    void Exec(const QString &sql)
    {
        dmod->db.ExecuteScript(sql);
        for (DataSet *d : {&dmod->dsT, &dmod->dsTGeneric, &dmod->dsP, &dmod->dsV, &dmod->dsConditions, &dmod->dsW})
            d->Requery();
    }
    // A variable content as the variables dialog stores it.
    static QByteArray Content(const QStringList &paragraphs)
    {
        RVDocument doc;
        for (const QString &p : paragraphs)
            doc.AddNL(p, 0, 0);
        return RVStream::SaveRVF(doc);
    }
    void AddVariable(const QString &marker, const QStringList &paragraphs, bool plain = false)
    {
        dmod->db.Execute(QStringLiteral("INSERT INTO Variables (Variable, ReplaceWith, PlainText) VALUES (:V, :R, :P)"),
                         {{QStringLiteral("V"), marker}, {QStringLiteral("R"), Content(paragraphs)}, {QStringLiteral("P"), plain}});
        dmod->dsV.Requery();
    }

    TIniSettings *savedKxIni = nullptr;
    QString projectFile;
    std::unique_ptr<RecordingHost> compileHost;
    std::unique_ptr<TfrmCompile> dialog;
    std::shared_ptr<RecordingGenerators> generators;
};

} // namespace qv::test
