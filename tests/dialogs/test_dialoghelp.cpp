// The Help buttons of the two dialogs open the program help at their context numbers,
// and say clearly when the file or a viewer is missing.

#include "dialogs/qv_HotSpotEditor.h"
#include "dialogs/qv_InsertImage.h"

#include "common/qv_UITexts.h"
#include "common/qv_generic.h"

#include "ScriptedAnswerer.h"
#include "TempDir.h"

#include <QPushButton>
#include <gtest/gtest.h>

using namespace qv;
using qv::test::ScriptedAnswerer;

// Points the program help at a file in the temporary directory and replaces the viewer with a
// recorder, so a click on a Help button leaves a file and a context number in opened.
class DialogHelpTest : public qv::test::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        SetProgramHelpFile(WriteFile("Quorvane.chm", "ITSF"));
        SetHelpOpener([this](const QString &file, int context) {
            opened.append({file, context});
            return viewerWorks;
        });
    }
    void TearDown() override
    {
        SetProgramHelpFile(QString());
        // The opener captured this, so it must not outlive the fixture.
        SetHelpOpener({});
    }
    QList<QPair<QString, int>> opened;
    // Read at each call, so a test can make the viewer fail halfway through.
    bool viewerWorks = true;
};

TEST_F(DialogHelpTest, HelpButtonsOpenTheirContexts)
{
    TfrmHotSpotEditor editor;
    TfrmInsertImage insert;
    editor.btnHelp->click();
    insert.btnHelp->click();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0].second, 10172);
    EXPECT_EQ(opened[1].second, 10066);
    EXPECT_EQ(opened[1].first, PathOf("Quorvane.chm"));

    viewerWorks = false;
    ScriptedAnswerer::Global().ExpectBox(QStringLiteral("no help viewer could open"), IDOK);
    insert.btnHelp->click();
    SetProgramHelpFile(PathOf("gone.chm"));
    ScriptedAnswerer::Global().ExpectBox(QStringLiteral("The program's help is not installed: its help file ") + PathOf("gone.chm") + QStringLiteral(" is not on this computer."), IDOK);
    editor.btnHelp->click();
    // Two clicks with a working viewer and one with a failing viewer make three. The click with
    // the missing file never reaches the opener.
    EXPECT_EQ(opened.size(), 3);
    ScriptedAnswerer::Global().VerifyAllUsed();
}
