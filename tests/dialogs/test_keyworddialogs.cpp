// The keyword dialogs: the OK checks against the Keys table and the topic picker.

#include "PageDialogsFixture.h"

#include "dialogs/qv_EditLink.h"
#include "dialogs/qv_AddKeyword.h"
#include "dialogs/qv_EditKeyword.h"

#include <QLabel>
#include <QLineEdit>

using namespace qv;

namespace {

class KeywordDialogsTest : public qv::test::PageDialogsTest {
protected:
    void SetUp() override
    {
        PageDialogsTest::SetUp();
        intro = Topic(0, 1, "T", QStringLiteral("Introduction"), QStringLiteral("Intro"), QStringLiteral("10"));
        Keyword(QStringLiteral("Apple"));
        Keyword(QStringLiteral("Pear"));
        LoadTrees();
    }
    int intro = 0;
};

TEST_F(KeywordDialogsTest, AddKeywordChecks)
{
    struct Case {
        const char *keyword;
        const char *topic;
        const char *message; // null: accepted
        const char *caption;
    };
    const Case cases[] = {
        {"", "Introduction", "Please type in a new keyword or select Cancel", "Warning"},
        {"banana", "", "Please select a Topic to link this Keyword too.", "Warning"},
        {"apple", "Introduction", "This keyword already exists. Please choose another one that has not been used before.",
         "Information"},
        {"APPLE", "Introduction", "This keyword already exists.", "Information"},
        {"banana", "Introduction", nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keyword);
        qv::test::AnswererScope answers;
        TfrmAddKeyword dlg;
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Add Keyword"));
        dlg.fldKeyword->setText(QString::fromUtf8(c.keyword));
        dlg.fldTopicTitle->setText(QString::fromUtf8(c.topic));
        if (c.message)
            answers->ExpectBox(QString::fromUtf8(c.message), IDOK, QString::fromUtf8(c.caption));
        dlg.btnOKClick();
        EXPECT_EQ(dlg.result(), c.message ? int(mrNone) : int(mrOk));
    }
}

TEST_F(KeywordDialogsTest, PickerFillsTheTopicOrLeavesItAlone)
{
    qv::test::AnswererScope answers;
    TfrmAddKeyword dlg;
    dlg.fldTopicTitle->setText(QStringLiteral("before"));
    dlg.labCS->setText(QStringLiteral("BeforeCS"));
    answers->ExpectDialog(QStringLiteral("TfrmEditLink"), [](QDialog &d) {
        auto &link = static_cast<TfrmEditLink &>(d);
        link.FormShow();
        link.ChooseTopicRow(link.vtC->GetNodeData<TPageNodeData>(link.vtC->GetFirst())->TableID);
        return int(mrCancel);
    });
    dlg.fldTopicTitleButtonClick();
    EXPECT_EQ(dlg.fldTopicTitle->text(), QStringLiteral("before"));
    EXPECT_EQ(dlg.labCS->text(), QStringLiteral("BeforeCS"));

    answers->ExpectDialog(QStringLiteral("TfrmEditLink"), [this](QDialog &d) {
        auto &link = static_cast<TfrmEditLink &>(d);
        link.FormShow();
        EXPECT_TRUE(link.ChooseTopicRow(intro));
        link.btnOKClick();
        return link.result();
    });
    dlg.fldTopicTitleButtonClick();
    EXPECT_EQ(dlg.fldTopicTitle->text(), QStringLiteral("Introduction"));
    EXPECT_EQ(dlg.labCS->text(), QStringLiteral("Intro"));
}

TEST_F(KeywordDialogsTest, EditKeywordChecks)
{
    struct Case {
        const char *current;
        const char *updated;
        const char *message;
    };
    const Case cases[] = {
        {"Apple", "Apple", "This keyword already exists."}, // unchanged
        {"Apple", "APPLE", nullptr},                        // letter case alone
        {"Apple", "pear", "This keyword already exists."},  // another keyword, other letter case
        {"Apple", "Pear", "This keyword already exists."},
        {"Apple", "", "Please type in a new keyword or select Cancel"},
        {"Apple", "Apricot", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.updated);
        qv::test::AnswererScope answers;
        TfrmEditKeyword dlg;
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Edit Keyword"));
        dlg.labCurrent->setText(QString::fromUtf8(c.current));
        dlg.fldKeyword->setText(QString::fromUtf8(c.updated));
        if (c.message)
            answers->ExpectBox(QString::fromUtf8(c.message), IDOK);
        dlg.btnOKClick();
        EXPECT_EQ(dlg.result(), c.message ? int(mrNone) : int(mrOk));
    }
}

TEST(UpdatedKeywordTaken, CurrentKeywordComparedExactlyOthersWithoutCase)
{
    const QStringList keys{QStringLiteral("Apple"), QStringLiteral("Pear")};
    EXPECT_TRUE(UpdatedKeywordTaken(keys, QStringLiteral("Apple"), QStringLiteral("Apple")));
    EXPECT_FALSE(UpdatedKeywordTaken(keys, QStringLiteral("Apple"), QStringLiteral("aPPLE")));
    EXPECT_TRUE(UpdatedKeywordTaken(keys, QStringLiteral("Apple"), QStringLiteral("PEAR")));
    EXPECT_FALSE(UpdatedKeywordTaken(keys, QStringLiteral("Apple"), QStringLiteral("Plum")));
    // Another keyword that differs from the current one only in case still collides.
    EXPECT_TRUE(UpdatedKeywordTaken({QStringLiteral("Apple"), QStringLiteral("apple")}, QStringLiteral("Apple"),
                                    QStringLiteral("APPLE")));
}

} // namespace
