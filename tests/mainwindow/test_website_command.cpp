// The main window's web-site options command: the dialog gets what it takes from the window,
// and the formatting actions come back to the page editor when it closes.

#include "MainWindowFixture.h"

#include "platform/richtext/RVControl.h"
#include "platform/richtext/RichViewEdit.h"
#include "settings/qv_Website.h"

#include <QAbstractButton>

namespace qv::test {
namespace {

using WebsiteCommandTest = MainWindowTest;

TEST_F(WebsiteCommandTest, TheFormattingActionsActOnThePageEditorAgainAfterTheDialog)
{
    TfrmMain &f = CreateShown();
    f.pcMain->setCurrentWidget(f.tsContentsTopics);
    RichViewEdit *page = f.ActiveEditor ? f.ActiveEditor : f.rvScroll;
    ASSERT_NE(page, nullptr);
    page->setReadOnly(false);
    page->LoadText(QStringLiteral("Page text"), 0, 0);
    // The window's B button runs the bold action on whatever editor the action panel names.
    auto *bold = qobject_cast<QAbstractButton *>(f.Control(QStringLiteral("btnBold")));
    ASSERT_NE(bold, nullptr);
    bool seen = false;
    {
        AnswererScope answers;
        answers->ExpectDialog(QStringLiteral("TfrmWebsite"), [&](QDialog &d) {
            auto &web = static_cast<TfrmWebsite &>(d);
            seen = true;
            web.FormShow();
            // The window's picture handlers and the template picture's cursors were handed over.
            EXPECT_TRUE(web.hsTemplateDblClick && web.hsTemplateEndDock && web.tagTemplateDblClick);
            EXPECT_EQ(web.hsTemplate, f.hsTemplate.get());
            EXPECT_EQ(web.Conditions, &dm->dsConditions);
            EXPECT_EQ(f.RVAControlPanel1.DefaultControl(), web.rvV);
            web.rvV->InsertText(QStringLiteral("Banner"));
            web.rvV->selectAll();
            bold->click();
            EXPECT_TRUE(web.rvV->Style().TextStyles[web.rvV->GetItemStyle(0)].IsBold());
            EXPECT_FALSE(page->Style().TextStyles[page->GetItemStyle(0)].IsBold());
            return int(mrCancel);
        });
        f.mnuWebsiteOptionsClick();
    }
    ASSERT_TRUE(seen);
    EXPECT_EQ(f.RVAControlPanel1.DefaultControl(), page);
    // The buttons show the page editor's plain text again, not the dialog's bold banner.
    EXPECT_FALSE(bold->isChecked());
    page->SetLinearSelection(0, 4);
    bold->click();
    EXPECT_TRUE(page->Style().TextStyles[page->GetItemStyle(0)].IsBold());
}

} // namespace
} // namespace qv::test
