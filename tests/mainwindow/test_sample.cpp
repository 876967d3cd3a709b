// The Welcome sample the build makes, read back through the data module.

#include "MainWindowFixture.h"
#include "data/qv_PropertyStore.h"
#include "mainwindow/qv_CompileIni.h"
#include "mainwindow/qv_SampleBuilder.h"
#include "platform/richtext/RVStream.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/tree/VirtualTree.h"
#include "platform/zip/Zip.h"

using namespace qv;
using qv::test::MainWindowTest;

TEST_F(MainWindowTest, TheBuiltSampleOpensWithItsPagesKeywordsAndLinks)
{
    const QString sample = ProgramFolder() + QStringLiteral("/Sample Projects/Welcome/Welcome.mdb");
    ASSERT_TRUE(QFile::exists(sample));
    const QString copy = Dir() + QStringLiteral("/Welcome/Welcome.mdb");
    QDir().mkpath(Dir() + QStringLiteral("/Welcome"));
    ASSERT_TRUE(QFile::copy(sample, copy));
    QFile(copy).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    TfrmMain &f = Create();
    ASSERT_TRUE(dm->OpenProjectDatabase(copy, false));
    EXPECT_EQ(f.ContentsNodeCount(), 14);
    EXPECT_EQ(f.vtP->TotalCount(), 2);
    EXPECT_EQ(f.ControlCaption(QStringLiteral("tsC")), QStringLiteral("Contents (14)"));
    EXPECT_GT(f.vtI->TotalCount(), 10);
    // Choosing a page shows its text in the editors.
    f.BO_FormLoaded = true;
    f.vtP->SetFocusedNode(f.vtP->GetFirst());
    EXPECT_TRUE(f.rvScroll->toPlainText().contains(QStringLiteral("context string"))) << f.rvScroll->toPlainText().toStdString();
    f.GetNodeWithIDAndMakeCurrent(dm->dsT.Locate("ContextString", QStringLiteral("links"), {})
                                      ? int(dm->dsT.FieldByName(u"ID").AsInt64())
                                      : -1);
    EXPECT_TRUE(f.rvNonscroll->toPlainText().contains(QStringLiteral("Links between pages")));
    EXPECT_TRUE(f.rvScroll->toPlainText().contains(QStringLiteral("www.example.org")));
    // Two headings with six topics each.
    int headings = 0, topics = 0;
    for (dm->dsT.First(); !dm->dsT.Eof(); dm->dsT.Next())
        (dm->dsT.FieldByName(u"PageType").AsString() == u"H" ? headings : topics)++;
    EXPECT_EQ(headings, 2);
    EXPECT_EQ(topics, 12);
    // Page text is a packed page stream that reads back as a document with the page's words.
    ASSERT_TRUE(dm->dsT.Locate("ContextString", QStringLiteral("welcome"), {}));
    const QByteArray rvf = ZipUnpackEntry(dm->dsT.FieldByName(u"RV").AsBytes());
    RVDocument doc;
    RVStream::LoadRVF(rvf, doc);
    EXPECT_TRUE(doc.GetPlainText(200).contains(QStringLiteral("Welcome!")));
    // Links of the three kinds, the condition and the variable.
    QSet<QString> types;
    for (dm->dsLinks.First(); !dm->dsLinks.Eof(); dm->dsLinks.Next())
        types << dm->dsLinks.FieldByName(u"LinkType").AsString();
    EXPECT_EQ(types, QSet<QString>({QStringLiteral("T"), QStringLiteral("P"), QStringLiteral("I")}));
    // The page's link text carries the LinkID of its Links row, as the compilers expect.
    int tagged = 0;
    for (int i = 0; i < doc.ItemCount(); ++i) {
        const QString tag = doc.GetItemTag(i);
        if (tag.isEmpty())
            continue;
        ++tagged;
        ASSERT_TRUE(dm->dsLinks.Locate("LinkID", tag.toInt(), {})) << tag.toStdString();
        EXPECT_EQ(dm->dsLinks.FieldByName(u"LinkFromCS").AsString(), QStringLiteral("welcome"));
    }
    EXPECT_GE(tagged, 1);
    EXPECT_GE(dm->dsConditions.RecordCount(), 1);
    EXPECT_TRUE(dm->dsV.Locate("Variable", QStringLiteral("[$ProductName]"), {}));
    EXPECT_TRUE(QFile::exists(ProgramFolder() + QStringLiteral("/Sample Projects/Welcome/Images/welcome.png")));
}

TEST_F(MainWindowTest, SampleSourcesThatDoNotFitAreRefused)
{
    const QString src = Dir() + QStringLiteral("/src");
    QDir().mkpath(src + QStringLiteral("/pages"));
    QFile d(src + QStringLiteral("/S.txt"));
    const QString out = Dir() + QStringLiteral("/out/S.mdb");
    // A page that is not there, and a page name that is no C or Basic name.
    const struct {
        const char *contents, *error;
    } cases[] = {{"T missing_page", "missing page"}, {"T not-a-name", "is not an identifier"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.contents);
        ASSERT_TRUE(d.open(QIODevice::WriteOnly | QIODevice::Truncate));
        d.write(QByteArray("[Project]\nName = S\n[Contents]\n") + c.contents + "\n");
        d.close();
        QString error;
        EXPECT_FALSE(BuildSampleProject(src, QStringLiteral("S.txt"),
                                        ProgramFolder() + QStringLiteral("/Templates/MasterDatabase.mdb"), out, &error));
        EXPECT_TRUE(error.contains(QLatin1String(c.error))) << error.toStdString();
        EXPECT_FALSE(QFile::exists(out));
    }
}

// What the Variables dialog, the rename command and the help ID allocation would have stored,
// read from each built sample's file.
TEST_F(MainWindowTest, EachBuiltSampleStoresWhatTheProgramsOwnCommandsStore)
{
    const struct {
        const char *name, *title, *language, *charset;
    } samples[] = {
        {"Welcome", "Welcome to Quorvane", "English (United States)", "ANSI"},
        {"Willkommen", "Willkommen bei Quorvane", "German (Germany)", "ANSI"},
        {"Bienvenue", "Bienvenue dans Quorvane", "French (France)", "ANSI"},
        {"Benvenuto", "Benvenuto in Quorvane", "Italian (Italy)", "ANSI"},
        {"Witamy", "Witamy w Quorvane", "Polish", "EASTEUROPE"},
    };
    const auto Scalar = [](Connection &c, const QString &sql) {
        DataSet q(&c);
        q.SetCommandText(sql);
        q.Open();
        return q.FieldByName(u"V").Value();
    };
    const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    for (const auto &s : samples) {
        SCOPED_TRACE(s.name);
        const QString name = QString::fromUtf8(s.name);
        const QString folder = ProgramFolder() + QStringLiteral("/Sample Projects/") + name;
        Connection c;
        c.Open(folder + QLatin1Char('/') + name + QStringLiteral(".mdb"));
        TPropertyStore props;
        props.LoadFromUtf16(Scalar(c, QStringLiteral("SELECT Properties AS V FROM Project")).toByteArray());
        EXPECT_EQ(props.Get(7), name);
        EXPECT_EQ(props.Get(8), QString::fromUtf8(s.title));
        EXPECT_EQ(props.Get(65), QString::fromUtf8(s.language));
        EXPECT_EQ(props.Get(66), QString::fromUtf8(s.charset));
        EXPECT_EQ(Scalar(c, QStringLiteral("SELECT Title AS V FROM Windows WHERE Name='Main'")).toString(), QString::fromUtf8(s.title));
        // The counters hold the last help IDs given.
        EXPECT_EQ(Scalar(c, QStringLiteral("SELECT NextHelpID AS V FROM Project")).toInt(),
                  Scalar(c, QStringLiteral("SELECT max(HelpID) AS V FROM Topics")).toInt());
        EXPECT_EQ(Scalar(c, QStringLiteral("SELECT NextPopupHelpID AS V FROM Project")).toInt(),
                  Scalar(c, QStringLiteral("SELECT max(HelpID) AS V FROM Popups")).toInt());
        EXPECT_EQ(Scalar(c, QStringLiteral("SELECT min(HelpID) AS V FROM Topics")).toInt(), 10000);
        // The variable's content is a document stream holding its text.
        const QByteArray content =
            Scalar(c, QStringLiteral("SELECT ReplaceWith AS V FROM Variables WHERE Variable='[$ProductName]'")).toByteArray();
        ASSERT_TRUE(RVStream::IsRVF(content)) << content.left(40).toStdString();
        EXPECT_EQ(RVStream::ReadRVF(content, RVStyle::MakeDefault()).GetPlainText(), QStringLiteral("Quorvane"));
        // Context strings are C and Basic names.
        for (const char *table : {"Topics", "Popups"}) {
            DataSet q(&c);
            q.SetCommandText(QStringLiteral("SELECT ContextString FROM %1").arg(QLatin1String(table)));
            q.Open();
            for (q.First(); !q.Eof(); q.Next())
                EXPECT_TRUE(identifier.match(q.FieldByName(u"ContextString").AsString()).hasMatch())
                    << q.FieldByName(u"ContextString").AsString().toStdString();
        }
        c.Close();
        // The unattended-compile file compiles the project beside it to HTML Help.
        TCompileIni ini;
        ASSERT_TRUE(ini.Load(folder + QLatin1Char('/') + name + QStringLiteral(".ini")));
        EXPECT_EQ(ini.Targets, QStringList{QStringLiteral("htmlhelp")});
        EXPECT_EQ(ini.ProjectFileName, QDir::cleanPath(folder + QLatin1Char('/') + name + QStringLiteral(".mdb")));
    }
}

namespace {

struct TranslatedSample {
    const char *name;
    const char *welcomeTitle, *heading, *linksTitle, *keyword;
};

const TranslatedSample translatedSamples[] = {
    {"Willkommen", "Willkommen bei Quorvane", "Quorvane kennenlernen", "Links zwischen Seiten", "Übersetzungen"},
    {"Bienvenue", "Bienvenue dans Quorvane", "Découvrir Quorvane", "Liens entre les pages", "traductions"},
    {"Benvenuto", "Benvenuto in Quorvane", "Conoscere Quorvane", "Collegamenti tra le pagine", "traduzioni"},
    {"Witamy", "Witamy w Quorvane", "Poznaj Quorvane", "Łącza między stronami", "tłumaczenia"},
};

// The page of the open project with the given context string, or an empty title.
QString TitleOf(const QString &context)
{
    return dm->dsT.Locate("ContextString", context, {}) ? dm->dsT.FieldByName(u"Title").AsString() : QString();
}

QSet<QString> LinksOfTheOpenProject()
{
    QSet<QString> links;
    for (dm->dsLinks.First(); !dm->dsLinks.Eof(); dm->dsLinks.Next())
        links << dm->dsLinks.FieldByName(u"LinkFromCS").AsString() + u'>' + dm->dsLinks.FieldByName(u"LinkToCS").AsString() +
                     u'/' + dm->dsLinks.FieldByName(u"LinkType").AsString();
    return links;
}

} // namespace

TEST_F(MainWindowTest, TheTranslatedSamplesAreBuiltWithTranslatedTitlesAndTheSameLinks)
{
    TfrmMain &f = Create();
    QDir().mkpath(Dir() + QStringLiteral("/Welcome"));
    const QString english = Dir() + QStringLiteral("/Welcome/Welcome.mdb");
    ASSERT_TRUE(QFile::copy(ProgramFolder() + QStringLiteral("/Sample Projects/Welcome/Welcome.mdb"), english));
    QFile(english).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ASSERT_TRUE(dm->OpenProjectDatabase(english, false));
    const QSet<QString> englishLinks = LinksOfTheOpenProject();
    ASSERT_GE(englishLinks.size(), 6);
    for (const TranslatedSample &s : translatedSamples) {
        SCOPED_TRACE(s.name);
        const QString name = QString::fromUtf8(s.name);
        const QString built = ProgramFolder() + QStringLiteral("/Sample Projects/") + name;
        ASSERT_TRUE(QFile::exists(built + QLatin1Char('/') + name + QStringLiteral(".mdb")));
        EXPECT_TRUE(QFile::exists(built + QLatin1Char('/') + name + QStringLiteral(".ini")));
        EXPECT_TRUE(QFile::exists(built + QStringLiteral("/Images/welcome.png")));
        QDir().mkpath(Dir() + QLatin1Char('/') + name);
        const QString copy = Dir() + QLatin1Char('/') + name + QLatin1Char('/') + name + QStringLiteral(".mdb");
        ASSERT_TRUE(QFile::copy(built + QLatin1Char('/') + name + QStringLiteral(".mdb"), copy));
        QFile(copy).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        ASSERT_TRUE(dm->OpenProjectDatabase(copy, false));
        EXPECT_EQ(f.ContentsNodeCount(), 14);
        EXPECT_EQ(f.vtP->TotalCount(), 2);
        EXPECT_EQ(TitleOf(QStringLiteral("welcome")), QString::fromUtf8(s.welcomeTitle));
        EXPECT_EQ(TitleOf(QStringLiteral("Heading1")), QString::fromUtf8(s.heading));
        EXPECT_EQ(TitleOf(QStringLiteral("links")), QString::fromUtf8(s.linksTitle));
        EXPECT_TRUE(dm->dsKT.Locate("Keyword", QString::fromUtf8(s.keyword), {}));
        // The translation keeps the English context strings, so it has the English sample's links.
        EXPECT_EQ(LinksOfTheOpenProject(), englishLinks);
        EXPECT_TRUE(dm->dsV.Locate("Variable", QStringLiteral("[$ProductName]"), {}));
    }
}

TEST_F(MainWindowTest, GermanMarkerMakesTheFirstStartOpenTheGermanSample)
{
    // A program folder with the built German sample and the marker, and a user with no settings yet.
    const QString built = ProgramFolder() + QStringLiteral("/Sample Projects/Willkommen");
    const QString beside = programDir + QStringLiteral("/Sample Projects/Willkommen");
    QDir().mkpath(beside);
    ASSERT_TRUE(QFile::copy(built + QStringLiteral("/Willkommen.mdb"), beside + QStringLiteral("/Willkommen.mdb")));
    QFile(beside + QStringLiteral("/Willkommen.mdb")).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    Marker("German.txt");
    TfrmMain &f = Create();
    f.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(dm && dm->db.Connected());
    EXPECT_EQ(QFileInfo(dm->CurrentProjectFile()).canonicalFilePath(),
              QFileInfo(beside + QStringLiteral("/Willkommen.mdb")).canonicalFilePath());
    EXPECT_EQ(TitleOf(QStringLiteral("welcome")), QStringLiteral("Willkommen bei Quorvane"));
}
