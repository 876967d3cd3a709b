#include "platform/forms/Dialogs.h"
#include "platform/forms/FileDialogs.h"
#include "ScriptedAnswerer.h"
#include "TempDir.h"

#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>

using namespace qv;
using qv::test::ScriptedAnswerer;

namespace {

// A handler that types a name into the file dialog and presses its button.
std::function<int(QDialog &)> Types(const QString &name)
{
    return [name](QDialog &d) {
        static_cast<QFileDialog &>(d).selectFile(name);
        return int(mrOk);
    };
}

class FileDialogs : public qv::test::TempDirTest {};

TEST_F(FileDialogs, SaveAddsTheDefaultExtensionToANameWithoutOne)
{
    auto &a = ScriptedAnswerer::Global();
    FileDialogOptions o;
    o.initialDir = Dir();
    o.filter = QStringLiteral("CSV files|*.csv|All files|*.*");
    o.defaultExt = QStringLiteral("csv");
    struct Case {
        const char *typed, *saved;
    } cases[] = {{"list", "list.csv"}, {"list.txt", "list.txt"}, {"sub dir/report", "sub dir/report.csv"}};
    for (const Case &c : cases) {
        a.ExpectDialog("GetSaveFileName", Types(QString::fromUtf8(c.typed)));
        QString file;
        ASSERT_TRUE(GetSaveFileName(o, file)) << c.typed;
        EXPECT_EQ(file, PathOf(QString::fromUtf8(c.saved))) << c.typed;
    }

    a.ExpectDialog("GetSaveFileName", [](QDialog &) { return int(mrCancel); });
    QString file = QStringLiteral("unchanged");
    EXPECT_FALSE(GetSaveFileName(o, file));
    EXPECT_EQ(file, QStringLiteral("unchanged"));
}

TEST_F(FileDialogs, SaveAsksBeforeReplacingAFileAndReturnsToTheDialogOnNo)
{
    WriteFile(QStringLiteral("list.csv"), "old");
    auto &a = ScriptedAnswerer::Global();
    a.ExpectDialog("GetSaveFileName", Types(QStringLiteral("list")));
    a.ExpectBox("already exists", IDNO);
    a.ExpectDialog("GetSaveFileName", Types(QStringLiteral("other")));
    FileDialogOptions o;
    o.initialDir = Dir();
    o.defaultExt = QStringLiteral(".csv");
    QString file;
    ASSERT_TRUE(GetSaveFileName(o, file));
    EXPECT_EQ(file, PathOf(QStringLiteral("other.csv")));

    a.ExpectDialog("GetSaveFileName", Types(QStringLiteral("list.csv")));
    a.ExpectBox("already exists", IDYES);
    ASSERT_TRUE(GetSaveFileName(o, file));
    EXPECT_EQ(file, PathOf(QStringLiteral("list.csv")));
}

TEST_F(FileDialogs, OpenRefusesAMissingFileAndKeepsTheChosenFilter)
{
    WriteFile(QStringLiteral("Guide.mdb"), "x");
    auto &a = ScriptedAnswerer::Global();
    a.ExpectDialog("GetOpenFileName", Types(QStringLiteral("Missing.mdb")));
    a.ExpectBox("File not found", IDOK);
    a.ExpectDialog("GetOpenFileName", [](QDialog &d) {
        auto &f = static_cast<QFileDialog &>(d);
        f.selectNameFilter(f.nameFilters().at(1));
        f.selectFile(QStringLiteral("Guide.mdb"));
        return int(mrOk);
    });
    FileDialogOptions o;
    o.initialDir = Dir();
    o.filter = QStringLiteral("Text (*.txt);;Projects (*.mdb)");
    QString file;
    ASSERT_TRUE(GetOpenFileName(o, file));
    EXPECT_EQ(file, PathOf(QStringLiteral("Guide.mdb")));
    EXPECT_EQ(o.filterIndex, 2);
}

TEST_F(FileDialogs, FolderAndPrinterDialogsAreAnsweredToo)
{
    QDir(Dir()).mkdir(QStringLiteral("Images"));
    auto &a = ScriptedAnswerer::Global();
    a.ExpectDialog("BrowseForFolder", [this](QDialog &d) {
        static_cast<QFileDialog &>(d).setDirectory(PathOf(QStringLiteral("Images")));
        return int(mrOk);
    });
    QString folder = Dir();
    ASSERT_TRUE(BrowseForFolder(QStringLiteral("Images folder"), folder));
    EXPECT_EQ(QDir(folder).dirName(), QStringLiteral("Images"));

    QPrinter printer;
    a.ExpectDialog("PrinterSetup", [](QDialog &d) {
        static_cast<QPrintDialog &>(d).printer()->setCopyCount(3);
        return int(mrOk);
    });
    EXPECT_TRUE(PrinterSetup(printer));
    EXPECT_EQ(printer.copyCount(), 3);
    a.ExpectDialog("PrinterSetup", [](QDialog &) { return int(mrCancel); });
    EXPECT_FALSE(PrinterSetup(printer));
}

TEST(FileDialogFilters, TheSystemsFiltersBecomeQtFilters)
{
    struct Case {
        const char *in, *out;
    } cases[] = {
        {"CSV files|*.csv", "CSV files (*.csv)"},
        {"Images|*.bmp;*.gif;*.jpg|All files (*.*)|*.*", "Images (*.bmp *.gif *.jpg);;All files (*)"},
        {"Text (*.txt);;All (*)", "Text (*.txt);;All (*)"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QtFileFilter(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    EXPECT_EQ(WithDefaultExtension(QStringLiteral("/a.b/list"), QStringLiteral("csv")), QStringLiteral("/a.b/list.csv"));
    EXPECT_EQ(WithDefaultExtension(QStringLiteral("list"), QString()), QStringLiteral("list"));
}

} // namespace
