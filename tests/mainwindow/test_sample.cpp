// The Welcome sample the build makes, read back through the data module.

#include "MainWindowFixture.h"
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
    ASSERT_TRUE(d.open(QIODevice::WriteOnly));
    d.write("[Project]\nName = S\n[Contents]\nT missing-page\n");
    d.close();
    const QString out = Dir() + QStringLiteral("/out/S.mdb");
    QString error;
    EXPECT_FALSE(BuildSampleProject(src, QStringLiteral("S.txt"),
                                    ProgramFolder() + QStringLiteral("/Templates/MasterDatabase.mdb"), out, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("missing page"))) << error.toStdString();
    EXPECT_FALSE(QFile::exists(out));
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
