// Commands of the main window whose files go through the checked writer, run with every write
// refused as a full disk refuses it: each command fails, the author is told in words that name
// the file and why, the file written before stays as it was and no work file is left.

#include "MainWindowFixture.h"

#include "mainwindow/qv_SendLog.h"
#include "pages/qv_PageProperties.h"
#include "platform/system/CheckedFile.h"
#include "platform/system/Secrets.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include <cerrno>
#include <functional>

namespace qv::test {
namespace {

QByteArray Read(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void Write(const QString &file, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
}

QStringList Listing(const QString &folder) { return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot); }

QByteArray PropertiesBlob(int items)
{
    QStringList list;
    for (int i = 0; i < items; ++i)
        list << QStringLiteral("v%1").arg(i);
    const QString text = list.join(QStringLiteral("\r\n"));
    return QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

class FullDiskCommandsTest : public MainWindowTest {
protected:
    void TearDown() override
    {
        CheckedFile::SetWriteFunctionForTesting(nullptr);
        MainWindowTest::TearDown();
    }
};

TEST_F(FullDiskCommandsTest, EachCommandOnAFullDiskFailsAndNamesTheFile)
{
    TfrmMain &f = CreateShown();
    const QString data = f.Settings.CurrentProjectDataPath;
    const QString dumpFile = data + QStringLiteral("Dump of Property Fields/501 original.txt");
    struct Case {
        const char *name;
        bool box;                        // told in a box, else in the window's status line
        QString earlier;                 // a file written before, that must stay as it was
        QString failed;                  // the file the author is told of
        std::function<void()> prepare;   // runs before the disk fills
        std::function<QString()> run;    // the command; returns what the author was told outside a box
        std::function<void()> unchanged; // what the failed command must leave as it was
    } const cases[] = {
        {"Dump Properties Fields", true, dumpFile, dumpFile,
         [] {
             dm->db.Execute(QStringLiteral("DELETE FROM Topics"));
             dm->db.Execute(QStringLiteral("INSERT INTO Topics (ID, Title, Properties) VALUES (501, 'long', :B)"),
                            {{QStringLiteral("B"), PropertiesBlob(40)}});
             dm->dsT.Requery();
         },
         [&] {
             f.Action(QStringLiteral("mnuDumpPropertiesFields"))->trigger();
             return QString();
         },
         [] {
             // The list is cut only once its original is written.
             ASSERT_TRUE(dm->dsT.Locate(QStringLiteral("ID"), 501));
             TPropertyStore store;
             store.LoadFromUtf16(dm->dsT.FieldByName(u"Properties").AsBytes());
             EXPECT_EQ(store.Count(), 40);
         }},
        {"Send Log with the project attached", false, dm->ProjectSettingsFileName(),
         data + QStringLiteral("~tempUploadFolder/data/") + QFileInfo(dm->ProjectSettingsFileName()).fileName(),
         [&] {
             SetIni("Support", "MailServer", QStringLiteral("127.0.0.1"));
             SetIni("Support", "SupportMailbox", QStringLiteral("support@example.org"));
             SetIni("Support", "FileServer", QStringLiteral("127.0.0.1"));
             SetIni("Support", "InstallationID", QStringLiteral("INST1"));
         },
         [&] {
             TfrmSendLog dlg(f);
             dlg.SecretsFile = Dir() + QStringLiteral("/secrets.json");
             dlg.fldEmail->setText(QStringLiteral("author@example.org"));
             dlg.xbxAttach->setChecked(true);
             dlg.btnOKClick();
             EXPECT_EQ(dlg.result(), 0) << "the dialog stays open";
             EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("~tempUploadFolder"))) << "the staging folder is left";
             return dlg.labStatus->text();
         },
         [] {}},
        // The pictures went up without the ones the disk refused, and the send passed for whole.
        // The pictures folder of a new project holds its marker file alone.
        {"Send Log with the pictures attached", false, f.Settings.DirSharedImages + QStringLiteral("/.quorvane-folder"),
         data + QStringLiteral("~tempUploadFolder/data/") + QDir(f.Settings.DirSharedImages).dirName() + QStringLiteral("/.quorvane-folder"),
         [] {},
         [&] {
             TfrmSendLog dlg(f);
             dlg.SecretsFile = Dir() + QStringLiteral("/secrets.json");
             dlg.fldEmail->setText(QStringLiteral("author@example.org"));
             dlg.xbxAttach->setChecked(true);
             dlg.xbxProject->setChecked(false);
             dlg.xbxImages->setChecked(true);
             dlg.btnOKClick();
             EXPECT_EQ(dlg.result(), 0) << "the dialog stays open";
             EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("~tempUploadFolder"))) << "the staging folder is left";
             return dlg.labStatus->text();
         },
         [] {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.earlier.isEmpty());
        c.prepare();
        if (!QFileInfo::exists(c.earlier))
            Write(c.earlier, "earlier");
        const QByteArray before = Read(c.earlier);
        const QStringList listed = Listing(QFileInfo(c.earlier).absolutePath());
        const QString told = QStringLiteral("The file ") + c.failed + QStringLiteral(" could not be written: the disk is full");
        AnswererScope answers;
        CheckedFile::SetWriteFunctionForTesting([](int, const void *, size_t) -> ssize_t {
            errno = ENOSPC;
            return -1;
        });
        if (c.box)
            answers->ExpectBox(told, IDOK, QStringLiteral("Warning"));
        const QString status = c.run();
        CheckedFile::SetWriteFunctionForTesting(nullptr);
        if (!c.box) {
            EXPECT_TRUE(status.contains(told)) << status.toStdString();
        }
        answers->VerifyAllUsed();
        EXPECT_EQ(Read(c.earlier), before);
        EXPECT_EQ(Listing(QFileInfo(c.earlier).absolutePath()), listed) << "a work file is left";
        c.unchanged();
    }
}

} // namespace
} // namespace qv::test
