// The expandable-paragraph dialog on a small images folder: the default pair, quick
// selection, browsing (copy in, existing name kept, failed copy), and names that leave the folder.

#include "dialogs/qv_ExpandableParagraph.h"

#include "common/qv_UITexts.h"
#include "platform/forms/Dialogs.h"

#include "ScriptedAnswerer.h"
#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <gtest/gtest.h>

using namespace qv;
using qv::test::AnswererScope;

namespace {

// Each test gets its own images folder, and a copy of every SetProjectProperty call lands in
// props. A test can thus check two things apart: what the dialog shows in its fields and what it
// writes to the project.
class ExpandableParagraphTest : public qv::test::TempDirTest {
protected:
    // A failed ASSERT here makes gtest skip the test body. When QV_SOURCE_DIR is unset, qgetenv
    // gives an empty value, the path starts at "/resources", and the existence check stops the
    // test with its hint.
    void SetUp() override
    {
        TempDirTest::SetUp();
        ASSERT_TRUE(LoadUILanguage(QStringLiteral("English")));
        images = PathOf(QStringLiteral("Images"));
        QDir().mkpath(images);
        source = QString::fromLocal8Bit(qgetenv("QV_SOURCE_DIR")) + QStringLiteral("/resources/templates/Images/");
        ASSERT_TRUE(QFile::exists(source + QStringLiteral("ParagraphHidden.gif"))) << "run through ctest";
    }
    // QFile::copy never overwrites, so putting the same name twice into one folder fails. The
    // ASSERT leaves only this helper; the calling test records the failure and runs on.
    void Put(const QString &name, const QString &to = QString())
    {
        ASSERT_TRUE(QFile::copy(source + name, (to.isEmpty() ? images : to) + QLatin1Char('/') + name));
    }
    // The folder and the callback must be in place before FormShow, which already looks for the
    // default pair and may report it through SetProjectProperty. The callback holds the fixture's
    // this, so a dialog must not outlive its test.
    void Open(TfrmExpandableParagraph &f)
    {
        f.ImagesFolder = images;
        f.SetProjectProperty = [this](int n, const QString &v) { props[n] = v; };
        f.FormShow();
    }
    static bool HasPreview(QLabel *l) { return !l->pixmap().isNull(); }
    // Call this before the click that opens the file dialog, because the click returns only after
    // the dialog is answered. The lambda copies the file name, since it runs long after this
    // helper has returned.
    void AnswerBrowse(AnswererScope &answerer, const QString &file)
    {
        answerer->ExpectDialog(QStringLiteral("GetOpenFileName"), [file](QDialog &d) {
            static_cast<QFileDialog &>(d).selectFile(file);
            return int(mrOk);
        });
    }

    QString images, source;
    // Keyed by property number: the dialog reports the hidden image under 21 and the visible one
    // under 22.
    QMap<int, QString> props;
};

} // namespace

TEST_F(ExpandableParagraphTest, TheListHoldsTheTwentyTwoPairsAndEveryImageReads)
{
    ASSERT_EQ(ExpandableImagePairs().size(), 22u);
    for (const auto &p : ExpandableImagePairs())
        for (const char *name : {p.hidden, p.visible}) {
            // load() decodes the picture, so a damaged file fails here just as a missing one does.
            QPixmap pix;
            EXPECT_TRUE(pix.load(source + QString::fromLatin1(name))) << name;
        }
    TfrmExpandableParagraph f;
    Open(f);
    // The images folder is still empty here, so the list is filled from the pair table and not
    // from the files present.
    EXPECT_EQ(f.listImages->count(), 22);
    // The quick selection test picks its pairs by row number; a change in the table's order has to
    // be carried over there.
    EXPECT_EQ(f.listImages->item(16)->text(), QStringLiteral("Ball Blue"));
    EXPECT_TRUE(f.rbtHidden->isChecked());
}

TEST_F(ExpandableParagraphTest, EmptyBoxesOpenOnTheDefaultPairAndSetTheProjectDefaults)
{
    {
        TfrmExpandableParagraph f;
        Open(f); // no default pair: nothing set
        EXPECT_TRUE(f.fldHiddenImage->text().isEmpty());
        EXPECT_TRUE(props.isEmpty());
        f.btnOKClick(); // empty boxes pass
        EXPECT_EQ(f.result(), mrOk);
    }
    // Only now does the folder hold both halves of the default pair, so the second dialog differs
    // from the first by nothing but these two files.
    Put(QStringLiteral("ParagraphHidden.gif"));
    Put(QStringLiteral("ParagraphVisible.gif"));
    TfrmExpandableParagraph f;
    Open(f);
    EXPECT_EQ(f.fldHiddenImage->text(), QStringLiteral("ParagraphHidden.gif"));
    EXPECT_EQ(f.fldVisibleImage->text(), QStringLiteral("ParagraphVisible.gif"));
    EXPECT_EQ(props.value(21), QStringLiteral("ParagraphHidden.gif"));
    EXPECT_EQ(props.value(22), QStringLiteral("ParagraphVisible.gif"));
    EXPECT_TRUE(HasPreview(f.imgHidden));
    EXPECT_TRUE(HasPreview(f.imgVisible));
}

TEST_F(ExpandableParagraphTest, QuickSelectionFillsPresentPairsOnlyAndLeavesTheProjectDefaults)
{
    Put(QStringLiteral("ParagraphHiddenBallBlue.gif"));
    Put(QStringLiteral("ParagraphVisibleBallBlue.gif"));
    // The names match ignoring case.
    QFile::rename(images + QStringLiteral("/ParagraphVisibleBallBlue.gif"), images + QStringLiteral("/paragraphvisibleballblue.GIF"));
    TfrmExpandableParagraph f;
    // Set before Open, so the box is not empty when the dialog is shown. The name stands for no
    // file in the folder and still survives, as the default pair is absent too.
    f.fldHiddenImage->setText(QStringLiteral("Old.gif"));
    Open(f);
    // Forget whatever opening reported, so that the last check sees only calls made by the quick
    // selection.
    props.clear();
    f.listImages->setCurrentRow(3); // Arrow Red: not in the folder
    EXPECT_EQ(f.fldHiddenImage->text(), QStringLiteral("Old.gif"));
    EXPECT_TRUE(f.fldVisibleImage->text().isEmpty());
    // Row 16 is Ball Blue, the one pair in the folder.
    f.listImages->setCurrentRow(16);
    EXPECT_EQ(f.fldHiddenImage->text(), QStringLiteral("ParagraphHiddenBallBlue.gif"));
    // The field takes the spelling of the pair table, not the "paragraphvisibleballblue.GIF" on
    // disk; the preview below shows that the file is found all the same.
    EXPECT_EQ(f.fldVisibleImage->text(), QStringLiteral("ParagraphVisibleBallBlue.gif"));
    EXPECT_TRUE(HasPreview(f.imgHidden));
    EXPECT_TRUE(HasPreview(f.imgVisible));
    // Unlike browsing or opening on the default pair, a quick selection leaves properties 21 and
    // 22 alone.
    EXPECT_TRUE(props.isEmpty());
}

TEST_F(ExpandableParagraphTest, BrowseCopiesInKeepsExistingNamesAndReportsAFailedCopy)
{
    const QString outside = PathOf(QStringLiteral("elsewhere"));
    QDir().mkpath(outside);
    Put(QStringLiteral("ParagraphHiddenFolders.gif"), outside);
    TfrmExpandableParagraph f;
    Open(f);
    AnswererScope answerer;
    AnswerBrowse(answerer, outside + QStringLiteral("/ParagraphHiddenFolders.gif"));
    f.fldHiddenImageButtonClick();
    EXPECT_EQ(f.fldHiddenImage->text(), QStringLiteral("ParagraphHiddenFolders.gif"));
    EXPECT_EQ(props.value(21), QStringLiteral("ParagraphHiddenFolders.gif"));
    EXPECT_TRUE(QFile::exists(images + QStringLiteral("/ParagraphHiddenFolders.gif")));

    // A name already in the folder: the folder's file stays.
    QFile existing(images + QStringLiteral("/ParagraphHiddenFolders.gif"));
    // Size stands in for content here, so the two GIFs swapped below must differ in size for an
    // overwrite to be noticed.
    const qint64 size = existing.size();
    // The old file has to go first, because QFile::rename does not replace an existing target.
    // Afterwards the outside folder offers the TickCross picture under the Folders name.
    QFile::remove(outside + QStringLiteral("/ParagraphHiddenFolders.gif"));
    Put(QStringLiteral("ParagraphHiddenTickCross.gif"), outside);
    QFile::rename(outside + QStringLiteral("/ParagraphHiddenTickCross.gif"), outside + QStringLiteral("/ParagraphHiddenFolders.gif"));
    AnswerBrowse(answerer, outside + QStringLiteral("/ParagraphHiddenFolders.gif"));
    // The visible button browses this time, so property 22 is checked on its own while the hidden
    // field keeps its earlier value.
    f.fldVisibleImageButtonClick();
    EXPECT_EQ(f.fldVisibleImage->text(), QStringLiteral("ParagraphHiddenFolders.gif"));
    EXPECT_EQ(props.value(22), QStringLiteral("ParagraphHiddenFolders.gif"));
    EXPECT_EQ(QFile(images + QStringLiteral("/ParagraphHiddenFolders.gif")).size(), size);

    // The copy fails (the folder is gone): told, and nothing changes.
    props.clear();
    Put(QStringLiteral("ParagraphHiddenBallRed.gif"), outside);
    // This folder is never created, so QFile has nowhere to write the copy. The source file does
    // exist, which leaves the target as the only cause.
    f.ImagesFolder = PathOf(QStringLiteral("missing"));
    AnswerBrowse(answerer, outside + QStringLiteral("/ParagraphHiddenBallRed.gif"));
    answerer->ExpectBox(QStringLiteral("could not be copied into the images folder"), IDOK, QStringLiteral("Warning"));
    f.fldHiddenImageButtonClick();
    // Still the name from the first browse: the field and the property change only after the file
    // is in the folder.
    EXPECT_EQ(f.fldHiddenImage->text(), QStringLiteral("ParagraphHiddenFolders.gif"));
    EXPECT_TRUE(props.isEmpty());
}

TEST_F(ExpandableParagraphTest, NamesThatLeaveTheFolderCountAsMissing)
{
    Put(QStringLiteral("ParagraphHidden.gif"));
    // Placed one level above the images folder, so "../ParagraphVisible.gif" points at a real
    // file. The refusal below therefore comes from the path and not from a missing file.
    Put(QStringLiteral("ParagraphVisible.gif"), PathOf(QString()));
    EXPECT_FALSE(ExpandableImageFile(images, QStringLiteral("../ParagraphVisible.gif")));
    EXPECT_FALSE(ExpandableImageFile(images, QStringLiteral("..")));
    EXPECT_FALSE(ExpandableImageFile(images, QStringLiteral("sub/x.gif")));
    // The backslash form is refused as well, also on systems where a backslash is an ordinary
    // character in a file name.
    EXPECT_FALSE(ExpandableImageFile(images, QStringLiteral("..\\ParagraphVisible.gif")));
    EXPECT_TRUE(ExpandableImageFile(images, QStringLiteral("paragraphhidden.gif")));

    TfrmExpandableParagraph f;
    f.fldHiddenImage->setText(QStringLiteral("../ParagraphVisible.gif"));
    Open(f);
    EXPECT_EQ(f.fldHiddenImage->text(), QStringLiteral("ParagraphHidden.gif"));
}

TEST_F(ExpandableParagraphTest, EditingALinkRowPresetsStateAndNamesAndDropsNamesOutsideTheFolder)
{
    Put(QStringLiteral("ParagraphHidden.gif"));
    Put(QStringLiteral("ParagraphHiddenBallRed.gif"));
    Put(QStringLiteral("ParagraphVisibleBallRed.gif"));
    // "Unused.gif" answers for every number but 22. It would show up in the hidden field if the
    // preset asked for a default although the row names an image.
    const auto property = [](int n) {
        return n == 22 ? QStringLiteral("ParagraphVisibleBallRed.gif") : QStringLiteral("Unused.gif");
    };
    {
        TfrmExpandableParagraph f;
        // The row has no visible image, so the name comes from property 22. The state "none"
        // selects the hidden button, while the empty state in the second case selects the visible
        // one.
        PresetFromLinkRow(f, QStringLiteral("ParagraphHiddenBallRed.gif"), QString(), QStringLiteral("none"), property);
        Open(f);
        EXPECT_TRUE(f.rbtHidden->isChecked());
        EXPECT_EQ(f.fldHiddenImage->text(), QStringLiteral("ParagraphHiddenBallRed.gif"));
        EXPECT_EQ(f.fldVisibleImage->text(), QStringLiteral("ParagraphVisibleBallRed.gif"));
        EXPECT_TRUE(HasPreview(f.imgVisible));
    }
    TfrmExpandableParagraph f;
    PresetFromLinkRow(f, QStringLiteral("../x.gif"), QStringLiteral("ParagraphVisibleBallRed.gif"), QString(), property);
    Open(f);
    EXPECT_TRUE(f.rbtVisible->isChecked());
    // "../x.gif" names nothing inside the folder: the default image takes its place.
    EXPECT_EQ(f.fldHiddenImage->text(), QStringLiteral("ParagraphHidden.gif"));
}
