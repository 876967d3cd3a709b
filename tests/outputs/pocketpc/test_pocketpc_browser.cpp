// The PegHelp file in headless Chromium (python3-selenium and chromium-driver): the contents
// entries, the end-of-page links and a bookmark link on another page land on their anchors.

#include "PocketPCFixture.h"

#include "TestServers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

// Checks in a real browser that addresses inside the compiled file scroll to their anchors. The
// test builds three long pages with a bookmark link and an index, compiles them, and hands the
// file with five targets to a Python script. The script prints a JSON array with one result per
// target, in the order given, and the test reads its fields. Without chromedriver the test is
// skipped, not failed.
TEST_F(PocketPCTest, LinksLandOnTheirAnchorsInChromium)
{
    if (!QFileInfo::exists("/usr/bin/chromedriver"))
        GTEST_SKIP() << "chromium-driver is not installed (scripts/install-deps.sh installs it)";
    Exec("INSERT INTO Links (LinkID, LinkToCS, LinkType, LinkFromCS, Bookmark) VALUES (1, 'Last_words', 'T', 'Installing', 'Far [0]');"
         "INSERT INTO Keys (ID, ParentID, Sequence, Keyword) VALUES (1, 0, 1, 'setup');"
         "INSERT INTO KeysTopics (Keyword, ContextString) VALUES ('setup', 'Installing');");
    // Long pages, so that every jump has to scroll.
    QStringList filler;
    for (int i = 0; i < 40; ++i)
        filler << QStringLiteral("Line %1 of the page.").arg(i);
    auto sheet = std::make_shared<RVStyle>(RVStyle::MakeScrollSheet());
    RVTextStyle jump;
    jump.Jump = true;
    const int j = sheet->TextStyles.Add(jump);
    RVDocument first(sheet);
    first.AddNL("Installing.", 0, 0);
    first.AddNL("Go far", j, 0);
    // The tag is the LinkID of the row inserted above, which ties this text to the bookmark.
    first.SetItemTag(first.ItemCount() - 1, "1");
    for (const QString &l : filler)
        first.AddNL(l, 0, 0);
    SetPageDoc(2, first);
    SetPage(3, filler);
    RVDocument last;
    // The bookmark gets 20 lines before it and 40 after it, so it lies inside the page and has
    // room to scroll into view.
    for (const QString &l : filler.mid(0, 20))
        last.AddNL(l, 0, 0);
    last.AddControl("far", Control("TRzToolButton", {{"Hint", "Far [0]"}}), 0);
    last.AddNL("The far place.", 0, -1);
    for (const QString &l : filler)
        last.AddNL(l, 0, 0);
    SetPageDoc(4, last);
    dialog->xbxPPCAutoCreateContents->setChecked(true);
    dialog->xbxPPCIndex->setChecked(true);
    dialog->xbxLinkToContents->setChecked(true);
    dialog->xbxLinkToIndex->setChecked(true);
    ASSERT_TRUE(Compile());

    const QString shot = PathOf("pocketpc.png");
    QProcess p;
    // The arguments are the file, the path for the screenshot and then the five targets.
    p.start(TTestServer::Python(), {qEnvironmentVariable("QV_SOURCE_DIR") + QStringLiteral("/tests/outputs/pocketpc/pocketpc_browser.py"), Out("Help.htm"), shot, "#Last_words", "#Contents",
                                    "#Index", "#Far", "#First_steps"});
    ASSERT_TRUE(p.waitForFinished(120000));
    // The exit code is checked before the output is parsed, so a failed script shows its own error
    // text and not a puzzling empty array.
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    const QJsonArray results = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
    ASSERT_EQ(results.size(), 5);
    for (const QJsonValue &v : results) {
        const QJsonObject r = v.toObject();
        const std::string target = r["target"].toString().toStdString();
        EXPECT_TRUE(r["found"].toBool()) << target;
        EXPECT_EQ(r["hash"].toString(), r["target"].toString()) << target;
        EXPECT_TRUE(r["anchor"].toBool()) << target << ": the anchor of that exact name exists";
        EXPECT_TRUE(r["inView"].toBool()) << target;
    }
    // The contents entry scrolled down to the last page, the index link further still.
    EXPECT_GT(results[0].toObject()["scrolled"].toInt(), 0);
    // Result 0 is #Last_words and result 2 is #Index. The index is written after the last page, so
    // its jump must end lower.
    EXPECT_GT(results[2].toObject()["scrolled"].toInt(), results[0].toObject()["scrolled"].toInt());
    EXPECT_GT(QFileInfo(shot).size(), 0);
    // Keeps a copy of the screenshot on request; QFile::copy() does not overwrite a file that
    // already exists.
    if (!qEnvironmentVariableIsEmpty("QV_POCKETPC_SHOT"))
        QFile::copy(shot, qEnvironmentVariable("QV_POCKETPC_SHOT"));
}
