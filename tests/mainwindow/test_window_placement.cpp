// The window placement stored at Exit and read at the next start: runs of the built program
// in a home of their own, driven through the window (QV_DRIVER=stdin).

#include "DrivenAuthor.h"
#include "QStringPrinter.h"
#include "TempDir.h"
#include "platform/system/SystemInfo.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace qv;
using qv::test::Author;
using qv::test::TempDirTest;

namespace {

QString ReadText(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The value of `key` in the [Preferences] section of the program settings text.
QString Preference(const QString &ini, const QString &key)
{
    const QRegularExpression section(QStringLiteral("^\\[Preferences\\]\\s*$"), QRegularExpression::MultilineOption);
    const qsizetype start = ini.indexOf(section);
    if (start < 0)
        return {};
    for (const QString &line : ini.mid(start).split(QRegularExpression(QStringLiteral("\r?\n"))).mid(1)) {
        if (line.startsWith(u'['))
            break;
        if (line.startsWith(key + u'='))
            return line.mid(key.size() + 1).trimmed();
    }
    return {};
}

} // namespace

// A window maximised on its first start on a screen smaller than its smallest size (the
// offscreen screen is 800 x 800 pixels): Exit stores a real rectangle, not the -1 of an empty
// one, so that the next start is not taken for a first one and keeps the window maximised.
TEST_F(TempDirTest, AWindowMaximisedOnItsFirstStartStoresARectangleTheNextStartUses)
{
    const QString project = Dir() + QStringLiteral("/Welcome.mdb");
    ASSERT_TRUE(QFile::copy(ProgramFolder() + QStringLiteral("/Sample Projects/Welcome/Welcome.mdb"), project));
    QFile(project).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString home = Dir() + QStringLiteral("/home");
    const QString folder = home + QStringLiteral("/Documents/Quorvane Projects v9/");
    for (int run = 1; run <= 2; ++run) {
        Author a(home, project);
        ASSERT_TRUE(a.Ready()) << "run " << run;
        ASSERT_TRUE(a.Exit()) << "run " << run;
        const QString ini = ReadText(folder + QStringLiteral("HelpSettings.ini"));
        bool ok = true;
        const int left = Preference(ini, QStringLiteral("Left")).toInt(&ok);
        ASSERT_TRUE(ok) << ini.toStdString();
        const int top = Preference(ini, QStringLiteral("Top")).toInt(&ok);
        ASSERT_TRUE(ok) << ini.toStdString();
        EXPECT_GT(Preference(ini, QStringLiteral("Right")).toInt(), left) << "run " << run << "\n" << ini.toStdString();
        EXPECT_GT(Preference(ini, QStringLiteral("Bottom")).toInt(), top) << "run " << run << "\n" << ini.toStdString();
        EXPECT_EQ(Preference(ini, QStringLiteral("Form State")), QStringLiteral("Maximized")) << "run " << run;
        const QString log = ReadText(folder + QStringLiteral("QuorvaneDiagnosticLog.log"));
        EXPECT_EQ(log.contains(QStringLiteral("Maximizing Screen for first time loaded.")), run == 1) << "run " << run;
        EXPECT_EQ(log.contains(QStringLiteral("Setting Last Size and Position")), run == 2) << "run " << run;
    }
}
