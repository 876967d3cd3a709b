#pragma once
// The tiny project of the page-writer tests compiled to a web site by the real generator:
// the web tab filled in as OK leaves it, the page writer for real, its contents/index and
// compile stages answered by seams (they belong to HTML Help).

#include "HtmlPagesFixture.h"

#include "common/KxIni.h"
#include "common/qv_generic.h"
#include "compiler/qv_CompileGenerators.h"
#include "outputs/qv_WebsiteCompile.h"
#include "platform/system/Process.h"

#include <QDirIterator>

namespace qv::test {

// The web site's generator on top of the built-in page writer.
class WebsiteGenerators : public TCompileGenerators {
public:
    bool CompileWebsite(TfrmCompile &d) override { return CompileWebsiteOutput(d); }
};

class WebsiteTest : public HtmlPagesTest {
protected:
    void SetUp() override
    {
        HtmlPagesTest::SetUp();
        dialog->Generators = std::make_shared<WebsiteGenerators>();
        HtmlCompileSeams().ApplyFlyoverTheme = ApplyFlyoverPopupThemeToJavaScript;
        dialog->pcNav->setCurrentWidget(dialog->tsWebsite);
        dialog->fldWebsiteHomePage->setText("index.htm");
        host.SetProjectProperty(49, "index.htm");
        dialog->xbxWebContents->setChecked(true);
        dialog->xbxWebIndex->setChecked(true);
        dialog->xbxWebSearch->setChecked(true);
        dialog->xbxQuickCompileWeb->setChecked(false);
        dialog->xbxAutolinkWeb->setChecked(false);
        dialog->xbxFlyoverPopups->setChecked(false);
        dialog->xbxAppleMAC->setChecked(false);
        dmod->db.Execute("UPDATE Website SET UseContentsImage = 1, UseIndexImage = 1, UseSearchImage = 1, TitleText = 'My Help'");
        Requery();
        SetShellOpenHook([this](const QString &file) {
            opened << file;
            return true;
        });
        SetHelpOpener([this](const QString &, int context) {
            helpContexts << context;
            return true;
        });
    }
    void TearDown() override
    {
        SetShellOpenHook({});
        SetHelpOpener({});
        HtmlPagesTest::TearDown();
    }
    bool Compile() { return CompileWebsiteOutput(*dialog); }
    QString W(const QString &name) const { return host.ini.DirWeb + "/" + name; }
    // A templates folder of the test's own, a copy of the program's, for tests that take files away.
    QString OwnTemplates()
    {
        const QString own = Dir() + "/OwnTemplates";
        QDirIterator it(ProgramFolder() + "/Templates", QDir::Files, QDirIterator::Subdirectories);
        const QString from = ProgramFolder() + "/Templates/";
        while (it.hasNext()) {
            const QString f = it.next();
            const QString to = own + "/" + f.mid(from.size());
            QDir().mkpath(QFileInfo(to).absolutePath());
            QFile::copy(f, to);
        }
        host.ini.DirTemplates = own;
        return own;
    }
    static QString Text(const QByteArray &bytes) { return QString::fromUtf8(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes); }
    QStringList opened;
    QList<int> helpContexts;
};

} // namespace qv::test
