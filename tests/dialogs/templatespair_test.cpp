// Template file pairs in a folder with a non-ASCII name: the listing rule, names that are
// refused, writing, renaming and deleting.

#include "dialogs/qv_TemplatesPair.h"

#include "platform/system/Exception.h"

#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// Fixture for calling TemplatePair directly, without a dialog. Every test starts with an empty
// folder whose name isn't ASCII.
class TemplatesPairTest : public qv::test::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        folder = PathOf("Vorlagen ü");
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    // Writes a file without going through TemplatePair, so a test can set up folders that Write
    // would not produce, such as half a pair or a foreign file. The QFile closes at the end of the
    // method, so the bytes can be read as soon as it returns.
    void Put(const QString &file, const QByteArray &bytes)
    {
        QFile f(folder + "/" + file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QStringList Files() const { return QDir(folder).entryList(QDir::Files, QDir::Name); }
    QString folder;
};

// Of five files three are listed: the Nonscroll partner and the .txt file drop out, while an
// extension in capitals counts.
TEST_F(TemplatesPairTest, ListingKeepsScrollingNamesOnly)
{
    Put("Intro.qvt", "s");
    Put("IntroNonscroll.qvt", "n");
    Put("Plain.qvt", "p");
    Put("notes.txt", "x");
    Put("UPPER.QVT", "u");
    EXPECT_EQ(TemplatePair::ListNames(folder), (QStringList{"Intro", "Plain", "UPPER"}));
    // A missing nonscrolling file reads as empty instead of raising an error.
    EXPECT_EQ(TemplatePair::ReadNonscroll(folder, "Plain"), QByteArray());
    EXPECT_EQ(TemplatePair::ReadNonscroll(folder, "Intro"), QByteArray("n"));
    // The lookup ignores case and returns the spelling on disk.
    EXPECT_EQ(TemplatePair::ExistingName(folder, "intro"), QStringLiteral("Intro"));
}

TEST_F(TemplatesPairTest, WritesBothFilesAndRefusesNamesThatAreNotOneComponent)
{
    // Empty contents still create both files, so a new template is a complete pair from the start.
    TemplatePair::Write(folder, "Intro2", {}, {});
    EXPECT_EQ(Files(), (QStringList{"Intro2.qvt", "Intro2Nonscroll.qvt"}));
    EXPECT_EQ(QFileInfo(folder + "/Intro2.qvt").size(), 0);

    // Covers both kinds of slash, the parent folder, an empty name, a leading blank and a control
    // character. Write has to check the name itself, since a caller may not have asked
    // IsValidName.
    for (const QString &bad : {QStringLiteral("../x"), QStringLiteral("a/b"), QStringLiteral("a\\b"),
                               QStringLiteral(".."), QStringLiteral(""), QStringLiteral(" x"),
                               QStringLiteral("tab\there")}) {
        SCOPED_TRACE(bad.toStdString());
        QString reason;
        EXPECT_FALSE(TemplatePair::IsValidName(bad, &reason));
        EXPECT_FALSE(reason.isEmpty());
        EXPECT_THROW(TemplatePair::Write(folder, bad, "n", "s"), Exception);
    }
    EXPECT_EQ(Files().size(), 2);
    // "../x" would have landed one level up, beside the template folder, so that place is checked
    // too.
    EXPECT_EQ(QDir(PathOf("")).entryList(QStringList{"*.qvt"}, QDir::Files).size(), 0);
    EXPECT_TRUE(TemplatePair::IsValidName(QStringLiteral("Über Seite")));
}

TEST_F(TemplatesPairTest, RenameWritesTheNewPairAndRefusesATakenName)
{
    TemplatePair::Write(folder, "Intro", "old n", "old s");
    TemplatePair::Write(folder, "Plain", "pn", "ps");

    // "plain" clashes with Plain regardless of case, and the refusal must come before either pair
    // is touched.
    EXPECT_THROW(TemplatePair::Rename(folder, "Intro", "plain", "x", "y"), Exception);
    EXPECT_EQ(TemplatePair::ReadScroll(folder, "Plain"), QByteArray("ps"));
    EXPECT_EQ(TemplatePair::ReadScroll(folder, "Intro"), QByteArray("old s"));

    // Rename takes the contents for the new pair, nonscrolling part first, so unsaved edits can
    // move along with the name; the old pair is gone afterwards.
    TemplatePair::Rename(folder, "Intro", "Start", "new n", "new s");
    EXPECT_EQ(Files(), (QStringList{"Plain.qvt", "PlainNonscroll.qvt", "Start.qvt", "StartNonscroll.qvt"}));
    EXPECT_EQ(TemplatePair::ReadNonscroll(folder, "Start"), QByteArray("new n"));
    EXPECT_EQ(TemplatePair::ReadScroll(folder, "Start"), QByteArray("new s"));

    // A change of case only is allowed: the name that seems taken is the template's own. The new
    // contents must survive the removal of the old name.
    TemplatePair::Rename(folder, "Start", "START", "c n", "c s");
    EXPECT_EQ(TemplatePair::ListNames(folder), (QStringList{"Plain", "START"}));
    EXPECT_EQ(TemplatePair::ReadScroll(folder, "START"), QByteArray("c s"));

    EXPECT_TRUE(TemplatePair::Remove(folder, "Plain"));
    EXPECT_EQ(TemplatePair::ListNames(folder), (QStringList{"START"}));
}

TEST_F(TemplatesPairTest, AFailedRenameLeavesTheOldTemplate)
{
    TemplatePair::Write(folder, "Intro", "n", "s");
    // A folder in the way of the new scrolling file makes its write fail.
    ASSERT_TRUE(QDir().mkpath(folder + "/Start.qvt"));
    // Old files may only go once the new pair is written, so a failure at any point before that
    // leaves Intro readable.
    EXPECT_THROW(TemplatePair::Rename(folder, "Intro", "Start", "n2", "s2"), Exception);
    EXPECT_EQ(TemplatePair::ReadScroll(folder, "Intro"), QByteArray("s"));
    EXPECT_EQ(TemplatePair::ReadNonscroll(folder, "Intro"), QByteArray("n"));
    // No half of the new pair may stay behind either.
    EXPECT_FALSE(QFileInfo::exists(folder + "/StartNonscroll.qvt"));
}

} // namespace
