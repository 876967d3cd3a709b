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
    EXPECT_EQ(types, QSet<QString>({QStringLiteral("T"), QStringLiteral("P"), QStringLiteral("W")}));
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
