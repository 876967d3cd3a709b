// Deleting a project that another author has open: two runs of the built program on one copy
// of the Welcome sample, each driven through its window (QV_DRIVER=stdin).

#include "QStringPrinter.h"
#include "TempDir.h"
#include "platform/system/SystemInfo.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <memory>

using namespace qv;
using qv::test::TempDirTest;

namespace {

// One author: the program in a home of its own, on the shared project.
class DeletingAuthor {
public:
    DeletingAuthor(const QString &home, const QString &project)
    {
        QDir().mkpath(home);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QV_DRIVER"), QStringLiteral("stdin"));
        env.remove(QStringLiteral("XDG_DOCUMENTS_DIR"));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(ProgramFolder() + QStringLiteral("/quorvane"), {project});
        m_ready = m_process.waitForStarted(30000) && Await(true).startsWith(u"READY");
    }
    ~DeletingAuthor()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(30000);
        }
    }
    bool Ready() const { return m_ready; }
    QString Do(const QString &command)
    {
        m_process.write(command.toUtf8() + '\n');
        return Await(false);
    }
    const QStringList &Boxes() const { return m_boxes; }
    bool Saw(const QString &part) const
    {
        for (const QString &b : m_boxes)
            if (b.contains(part))
                return true;
        return false;
    }

private:
    QString Await(bool ready)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 90000) {
            while (m_process.canReadLine()) {
                const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
                if (line.startsWith(u"BOX ") || line.startsWith(u"DIALOG ")) {
                    m_boxes << line;
                    continue;
                }
                if (ready ? line.startsWith(u"READY") : !line.startsWith(u"READY"))
                    return line;
            }
            if (m_process.state() == QProcess::NotRunning)
                return QStringLiteral("ERR the program ended");
            m_process.waitForReadyRead(1000);
        }
        return QStringLiteral("ERR no answer");
    }

    QProcess m_process;
    QStringList m_boxes;
    bool m_ready = false;
};

} // namespace

// File > Delete Project with its database box ticked while another author works in the
// project: the database stays (so do the folders), the deleting author is told why, and the
// other author's save is stored.
TEST_F(TempDirTest, DeleteProjectKeepsADatabaseAnotherAuthorHasOpen)
{
    const QString sample = ProgramFolder() + QStringLiteral("/Sample Projects/Welcome");
    const QString project = Dir() + QStringLiteral("/share/Welcome.mdb");
    QDir().mkpath(Dir() + QStringLiteral("/share/HtmlHelp"));
    ASSERT_TRUE(QFile::copy(sample + QStringLiteral("/Welcome.mdb"), project));
    QFile(project).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    DeletingAuthor a(Dir() + QStringLiteral("/home-a"), project);
    ASSERT_TRUE(a.Ready());
    DeletingAuthor b(Dir() + QStringLiteral("/home-b"), project);
    ASSERT_TRUE(b.Ready());
    // The dialog answered OK with its first box (the database) ticked.
    ASSERT_EQ(b.Do(QStringLiteral("answer OK always")), QStringLiteral("OK"));
    ASSERT_EQ(b.Do(QStringLiteral("click mnuDeleteProject")), QStringLiteral("OK"));
    EXPECT_TRUE(b.Saw(QStringLiteral("DIALOG frmDeleteProject"))) << b.Boxes().join(u'\n').toStdString();
    EXPECT_TRUE(b.Saw(QStringLiteral("This Project is open by another user."))) << b.Boxes().join(u'\n').toStdString();
    EXPECT_TRUE(QFile::exists(project));
    EXPECT_TRUE(QFileInfo(Dir() + QStringLiteral("/share/HtmlHelp")).isDir());

    ASSERT_EQ(a.Do(QStringLiteral("select 6")), QStringLiteral("OK"));
    ASSERT_EQ(a.Do(QStringLiteral("type Kept ")), QStringLiteral("OK"));
    ASSERT_EQ(a.Do(QStringLiteral("click btnSaveProject")), QStringLiteral("OK"));
    for (const QString &box : a.Boxes())
        EXPECT_FALSE(box.contains(u"could not be saved")) << box.toStdString();
    EXPECT_EQ(a.Do(QStringLiteral("click mnuFileExit")), QStringLiteral("OK"));
}
