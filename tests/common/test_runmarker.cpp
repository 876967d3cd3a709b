// The markers of long runs: a run that ends leaves none, a run cut short is named at the next
// start (once), and a run of a program still running is left alone.

#include "common/qv_RunMarker.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"

#include "TempDir.h"

#include <QDir>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

using namespace qv;

namespace {

class RunMarkerTest : public qv::test::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        saved = ProjectsFolder;
        ProjectsFolder = Dir() + QLatin1Char('/');
    }
    void TearDown() override { ProjectsFolder = saved; }
    QStringList Markers() const
    {
        return QDir(Dir()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    QString saved;
};

} // namespace

TEST_F(RunMarkerTest, ARunCutShortIsNamedOnceAtTheNextStart)
{
    {
        TRunMarker run(QStringLiteral("IDS_RUN_UNFINISHED_TR_XML_IMPORT"), QStringLiteral("German (Welcome)"));
        EXPECT_EQ(Markers().size(), 1) << "a marker while it runs";
        EXPECT_TRUE(TRunMarker::TakeUnfinished().isEmpty()) << "this program still runs it";
        EXPECT_EQ(Markers().size(), 1);
    }
    EXPECT_TRUE(Markers().isEmpty()) << "a run that ends leaves none";

    // A process killed in the middle of its run: its marker stays behind.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        new TRunMarker(QStringLiteral("IDS_RUN_UNFINISHED_TR_PACKAGE"), QStringLiteral("Welcome (/tmp/out)"));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(Markers().size(), 1);

    const QStringList texts = TRunMarker::TakeUnfinished();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].startsWith(FillPlaceholders(LoadStrW(QStringLiteral("IDS_RUN_UNFINISHED_TR_PACKAGE")),
                                                     QStringLiteral("Welcome (/tmp/out)"))))
        << texts[0].toStdString();
    EXPECT_TRUE(Markers().isEmpty());
    EXPECT_TRUE(TRunMarker::TakeUnfinished().isEmpty()) << "named once";
}
