// The texts the import wizards show on their first step, from their menu commands in the
// shown window: the author reads which file each field takes.

#include "ProjectFixture.h"
#include "import/qv_ImportHtmlFiles.h"
#include "import/qv_ImportHtmlHelp.h"
#include "import/qv_ProjectRegister.h"
#include "mainwindow/import/qv_MainImport.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>

using namespace qv;

namespace {

// The fixture adds nothing to ProjectTest and only groups the tests. Each test opens its dialog
// through the menu action, copies the visible texts into a list inside the dialog handler, and
// compares that list once the handler has answered Cancel. No step after the first is taken.
class ImportWizardTextsTest : public qv::test::ProjectTest {};

TEST_F(ImportWizardTextsTest, HtmlHelpSourceStep)
{
    TfrmMain &f = CreateShown();
    QStringList seen;
    qv::test::AnswererScope answers;
    // The handler has to be registered before the action is triggered below. It captures the list
    // by reference, so the list must outlive the dialog.
    answers->ExpectDialog(QStringLiteral("TfrmImportHtmlHelp"), [&](QDialog &d) {
        // A label that is not found is left out instead of being dereferenced, so a renamed label
        // gives a shorter list in the comparison and not a crash. The names stand in the order of
        // the expected texts.
        for (const char *name : {"labSubtitle", "labHHPHeading", "labHHP", "labOR", "labCHMHeading", "labCHM"})
            if (auto *label = d.findChild<QLabel *>(QLatin1String(name)))
                seen << label->text();
        return int(mrCancel);
    });
    f.findChild<QAction *>(QStringLiteral("mnuImportCHMHtmlHelpProject"))->trigger();
    QCoreApplication::processEvents();
    // The extra parentheses keep the macro from taking the commas between the braces as separators
    // of its own arguments.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("1. Select your .HHP file or de-compile your .CHM file"),
                                 QStringLiteral("Import .HHP File"), QStringLiteral("Select your Project's .HHP file:"),
                                 QStringLiteral("OR"), QStringLiteral("De-compile your .CHM File"),
                                 QStringLiteral("Select your Project's .CHM file:")}));
}

TEST_F(ImportWizardTextsTest, HtmlFilesHeadingAndOption)
{
    TfrmMain &f = CreateShown();
    QStringList seen;
    qv::test::AnswererScope answers;
    answers->ExpectDialog(QStringLiteral("TfrmImportHtmlFiles"), [&](QDialog &d) {
        // The cast is unchecked and relies on the class name expected above. FormShow comes first
        // so that the texts are read as the author would see them.
        static_cast<TfrmImportHtmlFiles &>(d).FormShow(); // what showing it runs
        if (auto *label = d.findChild<QLabel *>(QStringLiteral("labHeading")))
            seen << label->text();
        if (auto *box = d.findChild<QCheckBox *>(QStringLiteral("xbxUseNonscroll")))
            seen << box->text();
        return int(mrCancel);
    });
    f.findChild<QAction *>(QStringLiteral("mnuImportHtmlFiles"))->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Html File Import"),
                                 QStringLiteral("Move the first Heading to the Nonscroll/Header section")}));
}

TEST_F(ImportWizardTextsTest, ProjectRegisterCaptions)
{
    TfrmMain &f = CreateShown();
    QStringList seen;
    qv::test::AnswererScope answers;
    answers->ExpectDialog(QStringLiteral("TfrmProjectRegister"), [&](QDialog &d) {
        auto &r = static_cast<TfrmProjectRegister &>(d);
        r.FormShow(); // what showing it runs
        // These labels are reached as members, so a removed one stops the build, where a lookup by
        // name would only shorten the list.
        for (QLabel *label : {r.labSelectedProject, r.labDateAdded, r.labFolderPath, r.labAvailableTopics, r.labUsedTopics,
                              r.labAvailablePopups, r.labUsedPopups})
            seen << label->text();
        // The two options follow the seven labels, which makes nine texts, and their order must
        // match the list below.
        seen << r.xbxRefreshWhenOpening->text() << r.xbxRefreshTranslatedOnLoad->text();
        return int(mrCancel);
    });
    f.findChild<QAction *>(QStringLiteral("mnuProjectRegister"))->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Selected Project:"), QStringLiteral("Date Added:"), QStringLiteral("Folder Path:"),
                                 QStringLiteral("Available Topics:"), QStringLiteral("Topics Referenced from this Project:"),
                                 QStringLiteral("Available Popups:"), QStringLiteral("Popups Referenced from this Project:"),
                                 QStringLiteral("Refresh Pages when opening this Project"),
                                 QStringLiteral("Refresh Translated Pages when the Language is first Loaded")}));
}

} // namespace
