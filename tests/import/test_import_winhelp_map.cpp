// The numbers of a WinHelp project's [MAP] section, imported from the menu command in the shown
// window: written in decimal, or in hexadecimal as the C headers that projects include write them.

#include "ProjectFixture.h"
#include "data/qv_dm.h"
#include "import/qv_ImportWinHelp.h"
#include "mainwindow/import/qv_MainImport.h"
#include "platform/system/Paths.h"

#include <QAction>
#include <QLineEdit>

using namespace qv;

namespace {

class WinHelpMapTest : public qv::test::ProjectTest {
protected:
    static void Write(const QString &file, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray Foot(const char *mark, const QByteArray &text)
    {
        return QByteArray("{\\cs16\\super ") + mark + "{\\footnote \\pard\\plain {\\cs16\\super " + mark + "} " + text + "}}";
    }
};

TEST_F(WinHelpMapTest, DecimalAndHexadecimalNumbersReachTheirTopics)
{
    TfrmMain &f = CreateShown();
    const QString templates = Dir() + QStringLiteral("/templates");
    QDir().mkpath(templates);
    ASSERT_TRUE(QFile::copy(ProgramFolder() + QStringLiteral("/Templates/MasterDatabase.mdb"),
                            templates + QStringLiteral("/MasterDatabase.mdb")));
    f.Settings.SetDirTemplates(templates);
    struct Case {
        const char *contextString, *mapLine;
        qint64 helpId;
    };
    // A topic whose context string is a number takes the name its number is mapped to.
    const Case cases[] = {
        {"IDH_DECIMAL", "#define IDH_DECIMAL 200", 200},
        {"IDH_HEX", "#define IDH_HEX 0x64", 100},
        {"IDH_UPPER", "#define IDH_UPPER 0X1F4", 500},
        {"IDH_TAB", "IDH_TAB\t0x258", 600},
        {"IDH_BAD", "#define IDH_BAD 0xZZ", 10005}, // not a number: the fifth topic keeps the number the reader gave
    };
    QByteArray hpj = "[OPTIONS]\r\nTITLE=Map\r\n\r\n[FILES]\r\nmap.rtf\r\n\r\n[MAP]\r\n";
    QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\stylesheet{\\snext0 Normal;}}\r\n";
    for (const Case &c : cases) {
        hpj += QByteArray(c.mapLine) + "\r\n";
        rtf += "\\pard\\plain " + Foot("#", c.contextString) + Foot("$", c.contextString) + Foot("K", c.contextString) + " Text.\\par \\page\r\n";
    }
    // No topic has this name: the topic numbered 700 takes it.
    hpj += "#define IDH_NAMED 0x2BC\r\n";
    rtf += "\\pard\\plain " + Foot("#", "700") + Foot("$", "Numbered") + Foot("K", "numbered") + " Numbered.\\par }";
    const QString src = Dir() + QStringLiteral("/src");
    Write(src + QStringLiteral("/Map.hpj"), hpj);
    Write(src + QStringLiteral("/map.rtf"), rtf);
    qv::test::AnswererScope answers;
    answers->ExpectDialog(QStringLiteral("TfrmImportWinHelp"), [&](QDialog &d) {
        auto &w = static_cast<TfrmImportWinHelp &>(d);
        w.ChooseHpj(src + QStringLiteral("/Map.hpj"));
        w.btnNext->click();
        w.NewProject->fldProjectDir->setText(Dir() + QStringLiteral("/made"));
        w.btnNext->click();
        return w.result();
    });
    answers->ExpectBox(QStringLiteral("Thank you for your patience"), IDOK);
    f.findChild<QAction *>(QStringLiteral("mnuImportWinHelp"))->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(dm->CurrentProjectFile(), Dir() + QStringLiteral("/made/Map.mdb"));
    QHash<QString, qint64> stored;
    QStringList contextStrings;
    for (dm->dsT.First(); !dm->dsT.Eof(); dm->dsT.Next()) {
        stored.insert(dm->dsT.FieldByName(u"ContextString").AsString(), dm->dsT.FieldByName(u"HelpID").AsInteger());
        contextStrings << dm->dsT.FieldByName(u"ContextString").AsString();
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mapLine);
        ASSERT_TRUE(stored.contains(QLatin1String(c.contextString))) << contextStrings.join(u' ').toStdString();
        EXPECT_EQ(stored.value(QLatin1String(c.contextString)), c.helpId);
    }
    // The numbered topic was renamed after the pair of its number.
    EXPECT_TRUE(stored.contains(QStringLiteral("IDH_NAMED"))) << contextStrings.join(u' ').toStdString();
    EXPECT_FALSE(stored.contains(QStringLiteral("700"))) << contextStrings.join(u' ').toStdString();
}

} // namespace
