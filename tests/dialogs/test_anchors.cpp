// The anchor dialogs: the checks in their order, the existing-anchors list, editing rows
// into the edited-anchors list, Get HelpID and the advanced options kept in the settings file.

#include "dialogs/qv_Bookmarks.h"
#include "dialogs/qv_EditAnchor.h"
#include "dialogs/qv_ExpandableParagraph.h"
#include "dialogs/qv_InsertImage.h"
#include "common/qv_generic.h"

#include "common/mz_IniFuncs.h"
#include "common/qv_UITexts.h"
#include "platform/forms/Dialogs.h"

#include "ScriptedAnswerer.h"
#include "TempDir.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace qv;
using qv::test::AnswererScope;

namespace {

// The warnings the checks are expected to show, in the English wording that SetUp loads.
const QString kEnter = QStringLiteral("Please type in a new Anchor or press Cancel");
const QString kExists = QStringLiteral("This Anchor already exists");
const QString kAZ = QStringLiteral("Anchors can only contain letters and numbers, i.e. A-Z and 0-9.");
const QString kHelpID = QStringLiteral("A HelpID must be a number, greater than 0");

// Fixture for the anchor dialogs, which get their settings file and their source of HelpIDs
// through `env`. Dialogs built in one test share both, so a setting or number used by the first is
// seen by the next.
class AnchorDialogsTest : public qv::test::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        ASSERT_TRUE(LoadUILanguage(QStringLiteral("English")));
        env.settingsFile = PathOf(QStringLiteral("HelpSettings.ini"));
        // Hands out the current value and then advances: the first call gives 40, the second 41,
        // and nextID is always the number not yet given out.
        env.nextHelpID = [this] { return nextID++; };
    }
    // Gives each row as "name/HelpID", so "Alpha [12]" reads "Alpha/12" and an anchor without a
    // HelpID reads "beta/0".
    static QStringList Rows(QTreeWidget *vt)
    {
        QStringList out;
        for (int i = 0; i < vt->topLevelItemCount(); ++i)
            out << vt->topLevelItem(i)->text(0) + QLatin1Char('/') + vt->topLevelItem(i)->text(1);
        return out;
    }
    TAnchorDialogEnv env;
    qint64 nextID = 40;
};

} // namespace

// Runs every case in a new dialog that knows one anchor, Intro. A refusal shows one warning and
// leaves the result at mrNone, which keeps the dialog open; an accepted entry ends it with mrOk.
TEST_F(AnchorDialogsTest, InsertChecksRefuseInOrderAndKeepTheDialogOpen)
{
    struct Case {
        const char *name, *helpID;
        QString expected; // empty: accepted
    };
    // "Intro" with HelpID 5 is accepted although Intro exists, while "INTRO" with 0 is refused:
    // case is ignored, and 0 counts as having no HelpID. The \xc3\xa9 entry is one accented letter
    // in UTF-8.
    const Case cases[] = {
        {"", "", kEnter},          {"intro", "", kExists},      {"Intro", "5", {}},       {"INTRO", "0", kExists},
        {"my anchor", "", kAZ},    {"a_b", "", kAZ},            {"\xc3\xa9", "", kAZ},    {"x[1]", "", kAZ},
        {"New1", "12a", kHelpID},  {"New1", "-5", kHelpID},     {"New1", "", {}},         {"New1", "0", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.helpID);
        TfrmBookmarks f(env);
        f.ExistingAnchors = {QStringLiteral("Intro")};
        f.LoadVTree();
        f.fldBookmark->setText(QString::fromUtf8(c.name));
        f.fldHelpID->setText(QString::fromUtf8(c.helpID));
        AnswererScope answerer;
        if (!c.expected.isEmpty())
            answerer->ExpectBox(c.expected, IDOK, QStringLiteral("Warning"));
        f.btnOKClick();
        EXPECT_EQ(f.result(), c.expected.isEmpty() ? mrOk : mrNone);
    }
}

// Ignoring case puts beta between Alpha and Gamma; plain character order would put it last. Only
// the number in brackets at the end is split off, so the blank in "My Anchor" stays part of the
// name.
TEST_F(AnchorDialogsTest, ListIsSortedIgnoringCaseAndKeepsNamesWithSpacesWhole)
{
    TfrmBookmarks f(env);
    f.ExistingAnchors = {QStringLiteral("beta"), QStringLiteral("Alpha [12]"), QStringLiteral("Gamma"),
                         QStringLiteral("My Anchor [5]")};
    f.LoadVTree();
    EXPECT_EQ(Rows(f.vt), (QStringList{QStringLiteral("Alpha/12"), QStringLiteral("beta/0"), QStringLiteral("Gamma/0"),
                                       QStringLiteral("My Anchor/5")}));

    // Edit "Gamma" to "Delta [7]": the other rows, "My Anchor [5]" included, stay whole.
    AnswererScope answerer;
    // The script presses the dialog's own OK button and returns its result, so the edit passes
    // through the same checks as a user's.
    answerer->ExpectDialog(QStringLiteral("frmEditAnchor"), [](QDialog &d) {
        auto &e = static_cast<TfrmEditAnchor &>(d);
        EXPECT_EQ(e.fldBookmark->text(), QStringLiteral("Gamma"));
        EXPECT_EQ(e.fldHelpID->text(), QStringLiteral("0"));
        e.fldBookmark->setText(QStringLiteral("Delta"));
        e.fldHelpID->setText(QStringLiteral("7"));
        e.btnOKClick();
        return e.result();
    });
    // Row 2 is Gamma in the sorted list, not in the order the anchors were given.
    f.vt->setCurrentItem(f.vt->topLevelItem(2));
    f.btnEditAnchorClick();
    EXPECT_TRUE(f.AnchorsEdited());
    EXPECT_EQ(f.btnCancel->text(), QStringLiteral("&Close"));
    // The edited list goes back to the "name [HelpID]" form, where a HelpID of 0 is left out:
    // "beta/0" becomes "beta".
    EXPECT_EQ(f.EditedAnchors(), (QStringList{QStringLiteral("Alpha [12]"), QStringLiteral("beta"),
                                              QStringLiteral("Delta [7]"), QStringLiteral("My Anchor [5]")}));

    // Clearing a HelpID leaves the bare name.
    answerer->ExpectDialog(QStringLiteral("frmEditAnchor"), [](QDialog &d) {
        auto &e = static_cast<TfrmEditAnchor &>(d);
        e.fldHelpID->clear();
        e.btnOKClick();
        return e.result();
    });
    f.vt->setCurrentItem(f.vt->topLevelItem(0));
    f.btnEditAnchorClick();
    EXPECT_EQ(f.EditedAnchors().first(), QStringLiteral("Alpha"));

    // A cancelled edit changes nothing; no row focused asks for one.
    answerer->ExpectDialog(QStringLiteral("frmEditAnchor"), [](QDialog &) { return int(mrCancel); });
    // No row is chosen again here, so the edit before must have left its row current.
    f.btnEditAnchorClick();
    EXPECT_EQ(f.EditedAnchors().first(), QStringLiteral("Alpha"));
    f.vt->setCurrentItem(nullptr);
    answerer->ExpectBox(QStringLiteral("Please select an Anchor to edit."), IDOK);
    f.btnEditAnchorClick();
}

// Pressing OK without a change is refused for "Alpha [12]" but accepted for "beta", whose HelpID
// shows as 0.
TEST_F(AnchorDialogsTest, EditUnchangedIsRefusedWithAHelpIDAndAcceptedWithout)
{
    const QStringList existing = {QStringLiteral("Alpha [12]"), QStringLiteral("beta")};
    for (const auto &[name, id, accepted] : {std::tuple{"Alpha", "12", false}, std::tuple{"beta", "0", true}}) {
        SCOPED_TRACE(name);
        TfrmEditAnchor e(env);
        e.ExistingAnchors = existing;
        e.fldBookmark->setText(QString::fromLatin1(name));
        e.fldHelpID->setText(QString::fromLatin1(id));
        AnswererScope answerer;
        if (!accepted)
            answerer->ExpectBox(kExists, IDOK, QStringLiteral("Warning"));
        e.btnOKClick();
        EXPECT_EQ(e.result(), accepted ? mrOk : mrNone);
        if (accepted) {
            // The 0 in the box doesn't get into the stored text.
            EXPECT_EQ(AnchorText(e.fldBookmark->text(), e.fldHelpID->text()), QStringLiteral("beta"));
        }
    }
}

// The two dialogs differ over a 0: the insert dialog keeps it as an entry, the edit dialog treats
// it as an empty box and fills it.
TEST_F(AnchorDialogsTest, GetHelpIDFillsOnlyAnEmptyBoxOrZeroInEditAnchor)
{
    TfrmBookmarks b(env);
    b.btnGetHelpIDClick();
    EXPECT_EQ(b.fldHelpID->text(), QStringLiteral("40"));
    b.btnGetHelpIDClick();
    EXPECT_EQ(b.fldHelpID->text(), QStringLiteral("40"));
    b.fldHelpID->setText(QStringLiteral("0"));
    b.btnGetHelpIDClick();
    EXPECT_EQ(b.fldHelpID->text(), QStringLiteral("0"));

    TfrmEditAnchor e(env);
    e.fldHelpID->setText(QStringLiteral("0"));
    e.btnGetHelpIDClick();
    // 41 and not 40, because the first dialog already took 40 from the shared counter.
    EXPECT_EQ(e.fldHelpID->text(), QStringLiteral("41"));
    e.btnGetHelpIDClick();
    EXPECT_EQ(e.fldHelpID->text(), QStringLiteral("41"));
    // Five clicks used two numbers, so a click that fills nothing must not draw one.
    EXPECT_EQ(nextID, 42); // the project's next HelpID advanced twice
}

TEST_F(AnchorDialogsTest, AdvancedOptionsFollowTheSettingAndWriteItBack)
{
    // Written before the dialog is built, since its constructor reads the setting and lays out the
    // window by it.
    WriteIniInteger(env.settingsFile, QStringLiteral("IDE"), QStringLiteral("AnchorsShowAdvancedOptions"), 1);
    TfrmBookmarks f(env);
    EXPECT_EQ(f.size(), QSize(506, 458));
    // isHidden is asked because the dialog is never shown: isVisible would be false for every
    // control.
    EXPECT_FALSE(f.btnEditAnchor->isHidden());
    EXPECT_EQ(f.btnAdvanced->text(), QStringLiteral("&Hide Advanced Options"));
    EXPECT_FALSE(f.btnGetHelpID->isHidden());
    f.btnAdvancedClick();
    EXPECT_EQ(f.height(), 172);
    EXPECT_EQ(f.btnAdvanced->text(), QStringLiteral("&Show Advanced Options"));
    EXPECT_TRUE(f.btnEditAnchor->isHidden());
    // The HelpID row is an advanced option; the button row holds its captions whole, side by
    // side inside the window.
    EXPECT_TRUE(f.btnGetHelpID->isHidden());
    EXPECT_TRUE(f.fldHelpID->isHidden());
    // The widths are checked against size hints and lower bounds, as the room a caption needs
    // depends on the font.
    EXPECT_GE(f.btnAdvanced->width(), f.btnAdvanced->sizeHint().width());
    EXPECT_LE(f.btnAdvanced->geometry().right(), f.btnOK->x());
    // right() is x + width - 1, so a button at x 10 with width 80 ends at 89, and the next one may
    // start at 90.
    EXPECT_LT(f.btnOK->geometry().right(), f.btnCancel->x());
    EXPECT_LE(f.btnCancel->geometry().right(), f.width());
    EXPECT_GE(f.width(), 409);
    // Read while the dialog is still open: the click itself writes the setting, not closing the
    // dialog.
    const QByteArray ini = ReadFile(env.settingsFile);
    EXPECT_TRUE(ini.contains("[IDE]")) << ini.toStdString();
    EXPECT_TRUE(ini.contains("AnchorsShowAdvancedOptions=0")) << ini.toStdString();

    // Starts without the advanced options because it reads the 0 the first dialog has just
    // written; both share one key.
    TfrmEditAnchor e(env);
    EXPECT_EQ(e.height(), 142);
    EXPECT_GE(e.width(), 442);
    EXPECT_TRUE(e.btnGetHelpID->isHidden());
    e.btnAdvancedClick();
    EXPECT_EQ(e.height(), 173);
    EXPECT_GE(e.width(), 534);
    EXPECT_LT(e.btnOK->geometry().right(), e.btnCancel->x());
    EXPECT_FALSE(e.btnGetHelpID->isHidden());
    EXPECT_TRUE(ReadFile(env.settingsFile).contains("AnchorsShowAdvancedOptions=1"));
}

// Replaces the help opener with one that records the context numbers, so no viewer is started.
TEST_F(AnchorDialogsTest, HelpOpensTheContextsOfAnchorAndExpandableParagraphDialogs)
{
    SetProgramHelpFile(WriteFile(QStringLiteral("Quorvane.chm"), "ITSF"));
    QList<int> contexts;
    bool viewer = true;
    // `viewer` is captured by reference, so changing it later makes the same opener report
    // failure.
    SetHelpOpener([&](const QString &, int context) {
        contexts << context;
        return viewer;
    });
    TfrmBookmarks b(env);
    b.btnHelpClick();
    TfrmEditAnchor e(env);
    e.btnHelpClick();
    TfrmExpandableParagraph x;
    x.btnHelpClick();
    // One entry for each click, in the order of the clicks.
    EXPECT_EQ(contexts, (QList<int>{10164, 10377, 10257}));
    // No viewer: the author is told.
    viewer = false;
    AnswererScope answerer;
    answerer->ExpectBox(QStringLiteral("no help viewer could open"), IDOK);
    x.btnHelpClick();
    // The opener refers to local variables of this test, so it has to be removed before they go
    // out of scope.
    SetHelpOpener({});
    SetProgramHelpFile(QString());
}
