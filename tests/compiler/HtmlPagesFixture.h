#pragma once
// The tiny project compiled for real by the HTML page compiler (page loop, assembly,
// popups, web data), with the contents/index/compile stage answered by a seam. Pages are
// given their texts as stored blobs; the written files are read back with gumbo.

#include "CompileFixture.h"
#include "ExportFixture.h"

#include "ScriptedAnswerer.h"
#include "common/mz_IniFuncs.h"
#include "compiler/qv_HtmlHelpCompile.h"
#include "compiler/qv_HtmlPages.h"
#include "data/qv_PropertyStore.h"
#include "platform/richtext/RVStyle.h"
#include "platform/zip/Zip.h"

#include <QDirIterator>
#include <QLabel>
#include <QLocale>
#include <QRegularExpression>

namespace qv::test {

// The contents tree of the project plus nodes the test adds (pages without a row).
class PagesHost : public RecordingHost {
public:
    using RecordingHost::RecordingHost;
    std::vector<ContentsNode> extra;
    std::vector<ContentsNode> ContentsTreeOrder() override
    {
        std::vector<ContentsNode> nodes = RecordingHost::ContentsTreeOrder();
        nodes.insert(nodes.end(), extra.begin(), extra.end());
        return nodes;
    }
};

// The tiny project: heading "Getting started" with "Installing", "First steps" and "Last
// words"; one popup; window Main.
inline const char *kTinyPagesProject = R"(
    INSERT INTO Topics (ID, ParentID, Sequence, Title, ContextString, HelpID, PageType, ImageIndex, SearchKeys) VALUES
        (1, 0, 1, 'Getting started', 'Getting_started', 5, 'H', 0, ''),
        (2, 1, 1, 'Installing', 'Installing', 10, 'T', 0, 'setup'),
        (3, 1, 2, 'First steps', 'First_steps', 20, 'T', 0, ''),
        (4, 1, 3, 'Last words', 'Last_words', 30, 'T', 0, '');
    INSERT INTO Popups (ID, ParentID, Title, ContextString, HelpID) VALUES (1, 0, 'A note', 'A_note', 1000);
    INSERT INTO Windows (Name, Title, Left, Top, Width, Height, HContentsWidth, HDefaultTab,
                         HShowButtonBarAndContents, HBBack, HBPrint, HBHome)
        VALUES ('Main', 'My Help', 10, 20, 600, 400, 200, 0, 1, 1, 1, 1);
)";

inline QByteArray Blob(const RVDocument &doc) { return ZipPackEntry(RVStream::SaveRVF(doc), QStringLiteral("DummyFileName")); }

inline std::unique_ptr<RVControl> MakeControl(const QString &cls, const QVariantHash &props)
{
    auto c = RVControlRegistry::Instance().Create(cls);
    for (auto it = props.begin(); it != props.end(); ++it)
        c->SetProperty(it.key(), it.value());
    return c;
}

inline RVDocument TextDoc(const QStringList &paragraphs)
{
    RVDocument doc;
    for (const QString &p : paragraphs)
        doc.AddNL(p, 0, 0);
    return doc;
}

// Every element of a page, in document order.
inline QList<HtmlElement> AllElements(const QByteArray &html)
{
    GumboOutput *output = gumbo_parse_with_options(&kGumboDefaultOptions, html.constData(), size_t(html.size()));
    QList<HtmlElement> all;
    CollectElements(output->root, all);
    gumbo_destroy_output(&kGumboDefaultOptions, output);
    return all;
}

// The text of the body as gumbo reads it (scripts left out).
inline void CollectText(const GumboNode *node, QString &out)
{
    if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE) {
        out += QString::fromUtf8(node->v.text.text);
        return;
    }
    if (node->type != GUMBO_NODE_ELEMENT || node->v.element.tag == GUMBO_TAG_SCRIPT)
        return;
    for (unsigned i = 0; i < node->v.element.children.length; ++i)
        CollectText(static_cast<const GumboNode *>(node->v.element.children.data[i]), out);
}
inline QString BodyText(const QByteArray &html)
{
    GumboOutput *output = gumbo_parse_with_options(&kGumboDefaultOptions, html.constData(), size_t(html.size()));
    QString text;
    CollectText(output->root, text);
    gumbo_destroy_output(&kGumboDefaultOptions, output);
    return text;
}

// The markers the page compiler resolves; none may be left in a written page.
inline const QStringList kResolvedMarkers = {"[$BEGIN_DIV]", "[$END_DIV]", "[$#VK_RETURN_HERE]", "[$XTITLE$]", "[$XTITELEND$]",
                                             "[$XKEYS$]",    "[$XKEYSEND$]", "[$TITLE]",         "[$HELPID]",  "[$TOP_POS]"};

class HtmlPagesTest : public CompileTest {
protected:
    void SetUp() override
    {
        CompileTest::SetUp();
        QLocale::setDefault(QLocale::c());
        OpenProject(QString::fromUtf8(kTinyPagesProject), "MyHelp");
        // A host whose contents tree the test can extend.
        dialog.reset();
        compileHost = std::make_unique<PagesHost>(*dmod);
        dialog = std::make_unique<TfrmCompile>(*dmod, *compileHost);
        // The pages are Unicode unless a case ticks the ANSI box (a new dialog has it ticked).
        dialog->xbxAnsi->setChecked(false);
        dialog->xbxWxAnsi->setChecked(false);
        generators = std::make_shared<RecordingGenerators>();
        dialog->Generators = generators;

        const QString folder = Dir() + "/compiler";
        QDir().mkpath(folder);
        QFile f(folder + "/chmcmd");
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nexit 0\n");
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        host.SetProjectProperty(32, folder);
        host.SetProjectProperty(7, "MyHelp");
        host.SetProjectProperty(8, "My Help");
        host.SetProjectProperty(53, "Html");
        host.SetProjectProperty(65, "English (United States)");
        host.SetProjectProperty(76, "Y");
        host.fldProject = host.fldFilename = "MyHelp";
        host.fldHelpTitle = "My Help";
        host.ini.DirTemplates = ProgramFolder() + "/Templates";
        host.ini.IniFile = PathOf("HelpSettings.ini");
        host.ini.DirWeb = host.ini.CurrentProjectDataPath + "Web";
        QDir().mkpath(host.ini.DirWeb);
        dialog->pcNav->setCurrentWidget(dialog->tsHtmlHelp);
        dialog->fldChmFileName->setText("MyHelp.chm");
        dialog->xbxAddBrowseButtons->setChecked(true);
        dialog->xbxIncludeNonscroll->setChecked(true);
        dialog->xbxQuickCompile->setChecked(false);
        dialog->xbxAutolink->setChecked(false);
        dialog->xbxCompileTr->setChecked(false);

        SetPage(2, {"To install, run setup."}, {"Installing"});
        SetPage(3, {"Your first steps."}, {"First steps"});
        SetPage(4, {"The end."}, {"Last words"});

        THtmlCompileSeams seams;
        seams.Now = [] { return QDateTime(QDate(2026, 1, 2), QTime(3, 4)); };
        seams.Wait = [](int) {};
        seams.ContentsAndIndex = [](THtmlHelpRun &) { return THtmlPhaseResult::Ok; };
        // The compiled-help stage runs chmcmd and removes the project files these tests read.
        seams.CompileAndShow = [](THtmlHelpRun &) { return THtmlPhaseResult::Ok; };
        SetHtmlCompileSeams(seams);
    }
    void TearDown() override
    {
        SetHtmlCompileSeams({});
        QLocale::setDefault(QLocale::system());
        CompileTest::TearDown();
    }
    PagesHost &Tree() { return static_cast<PagesHost &>(*compileHost); }
    void SetBlob(int id, const char *field, const QByteArray &blob)
    {
        dmod->db.Execute(QStringLiteral("UPDATE Topics SET %1 = :B WHERE ID = :I").arg(QLatin1String(field)), {{"B", blob}, {"I", id}});
    }
    void SetPage(int id, const QStringList &scroll, const QStringList &nonscroll = {})
    {
        SetBlob(id, "RV", Blob(TextDoc(scroll)));
        SetBlob(id, "RVNonscroll", nonscroll.isEmpty() ? QByteArray() : Blob(TextDoc(nonscroll)));
        Requery();
    }
    void SetPageDoc(int id, const RVDocument &doc)
    {
        SetBlob(id, "RV", Blob(doc));
        Requery();
    }
    void Requery()
    {
        for (DataSet *d : {&dmod->dsT, &dmod->dsTGeneric, &dmod->dsP, &dmod->dsLinks, &dmod->dsConditions, &dmod->dsWeb})
            if (d->Active())
                d->Requery();
    }
    QString Out(const QString &name) const { return host.ini.DirHtmlHelp + "/" + name; }
    QString Web(const QString &name) const { return host.ini.DirWeb + "/" + name; }
    static QByteArray Read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList HhpLines() const { return QString::fromLatin1(Read(Out("MyHelp.hhp"))).split("\r\n"); }
    bool Run(int web = 0) { return CompileHtmlHelpDriver(*dialog, web); }
    TPropertyStore PageProperties(int id)
    {
        DataSet d(&dmod->db);
        d.SetCommandText("select Properties from Topics where ID = :I");
        d.ParamByName("I").SetValue(id);
        d.Open();
        TPropertyStore s;
        s.LoadFromUtf16(d.FieldByName(u"Properties").AsBytes());
        return s;
    }
    // The page's head and body hold their elements and no resolved marker is left.
    void ExpectSoundPage(const QString &path)
    {
        SCOPED_TRACE(path.toStdString());
        const QByteArray html = Read(path);
        ASSERT_FALSE(html.isEmpty());
        QStringList tags;
        for (const HtmlElement &e : AllElements(html))
            tags << e.tag;
        EXPECT_TRUE(tags.contains("head"));
        EXPECT_TRUE(tags.contains("title"));
        EXPECT_TRUE(tags.contains("body"));
        for (const QString &m : kResolvedMarkers)
            EXPECT_FALSE(html.contains(m.toLatin1())) << m.toStdString();
    }
};

} // namespace qv::test
