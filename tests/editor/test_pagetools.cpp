// The page editor's context menu, image commands, word counts, spelling, saving as,
// plain-text paste and the PDF object, on a shown main window with Debian's dictionary.

#include "EditorCommandsFixture.h"
#include "LogCapture.h"
#include "ScriptedAnswerer.h"

#include "common/mz_IniFuncs.h"
#include "pages/qv_PageBlob.h"
#include "platform/database/DataSet.h"
#include "tools/qv_ReportImages.h"
#include "tools/qv_SaveImage.h"
#include "tools/qv_WordCount.h"
#include "editor/qv_WordLists.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/richtext/RVStream.h"
#include "platform/richtext/RVTable.h"
#include "platform/richtext/formats/RVHtmlReader.h"
#include "platform/richtext/formats/RVRtfReader.h"
#include "platform/spell/Spell.h"
#include "platform/spell/SpellDialogs.h"
#include "platform/tree/VirtualTree.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>

using namespace qv;
using qv::test::AnswererScope;
using qv::test::EditorCommandsTest;

namespace {

// The document gets a default style of its own, so the result depends on the bytes alone and not
// on the styles of a window.
RVDocument ReadRVF(const QByteArray &data)
{
    RVDocument doc(std::make_shared<RVStyle>(RVStyle::MakeDefault()));
    RVStream::LoadRVF(data, doc);
    return doc;
}

// ---------------- word lists ----------------

TEST(WordLists, CountsWordsAsTheReportDoes)
{
    struct Case {
        const char *text;
        int words;
    };
    // Numbers and lone punctuation are not words: "Hello, world 2024!" gives 2, and in the row of
    // signs just the x counts. A hyphen inside a word does not split it, a line break does, the
    // last word needs no delimiter after it, and letters outside ASCII count like others.
    for (const Case &c : {Case{"Hello, world 2024!", 2}, Case{"a - b", 2}, Case{"e-mail", 1}, Case{"", 0},
                          Case{"ends without delimiter", 3}, Case{"( ) \" # 7 . ; x", 1},
                          Case{"line one\r\nline two", 4}, Case{"Ωmega Жук", 2}})
        EXPECT_EQ(CountWordsInText(QString::fromUtf8(c.text)), c.words) << c.text;
}

TEST(WordLists, TheTokenizerSplitsOnBothCasesAndCanListPositionsAndDelimiters)
{
    // The list starts with an entry so that the test can tell "left alone" from "cleared": empty
    // text keeps "kept", while the first real split below replaces it.
    QStringList list{QStringLiteral("kept")};
    EXPECT_EQ(GetWordListFromText(QString(), QStringLiteral(" "), false, false, &list), 0);
    EXPECT_EQ(list, QStringList{QStringLiteral("kept")}) << "nothing to split leaves the list alone";
    // Without a list to fill the result is 0, even though the text holds a word, so the function
    // cannot be used just to count.
    EXPECT_EQ(GetWordListFromText(QStringLiteral("abc"), QStringLiteral(" "), false, false, nullptr), 0);

    EXPECT_EQ(GetWordListFromText(QStringLiteral("aXbxc"), QStringLiteral("x"), false, false, &list), 3);
    EXPECT_EQ(list, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    // With both flags on, delimiters are listed like words and each entry carries its position,
    // counted from 1. In "ab, cd" the word ab starts at 1, the comma is at 3, the blank at 4 and
    // cd at 5. Each character of the delimiter string splits by itself.
    EXPECT_EQ(GetWordListFromText(QStringLiteral("ab, cd"), QStringLiteral(", "), true, true, &list), 4);
    EXPECT_EQ(list, (QStringList{QStringLiteral("ab=1"), QStringLiteral(",=3"), QStringLiteral(" =4"),
                                 QStringLiteral("cd=5")}));
}

TEST(WordLists, TheSearchListLeavesOutShortStopAndPathWordsAndKeepsRepeats)
{
    // Stop words match without regard to case, so "The", "the", "Zebra" and "zebra" go. "at" is
    // too short, and the pieces with a slash or backslash go whole, "and/or" among them. The line
    // break splits although just a blank was given as delimiter. "cat" and "CAT" both stay, in
    // their own spelling.
    const QString text = QStringLiteral("The cat saw the CAT at c:\\x http://x/y [$TITLE] and/or Zebra zebra\r\nnew Line");
    const QString list = WebsiteSearchWordList(text, QStringLiteral(" "), {QStringLiteral("the"), QStringLiteral("ZEBRA")});
    EXPECT_EQ(list, QStringLiteral("cat,saw,CAT,new,Line"));
    // Both words have two letters, so even without stop words nothing is left and the result is an
    // empty string.
    EXPECT_EQ(WebsiteSearchWordList(QStringLiteral("an of"), QStringLiteral(" "), {}), QString());
}

TEST(WordLists, StoredCountsReadAsWholeNumbers)
{
    // Thousands commas are dropped before the number is read, however many there are. Text that is
    // no number and empty text both give 0.
    EXPECT_EQ(StoredWordCount(QStringLiteral("12,345")), 12345);
    EXPECT_EQ(StoredWordCount(QStringLiteral("abc")), 0);
    EXPECT_EQ(StoredWordCount(QString()), 0);
    EXPECT_EQ(StoredWordCount(QStringLiteral("1,234,567")), 1234567);
}

// ---------------- the main window ----------------

class PageToolsTest : public EditorCommandsTest {
protected:
    // The control is made through the registry by its class name, the way one is built by name on
    // load, and is then described by its properties alone. The first two sizes are the shown ones,
    // the last two those of the picture itself.
    static std::unique_ptr<RVControl> HotImage(const QString &name, int w, int h, int actualW, int actualH)
    {
        auto c = RVControlRegistry::Instance().Create(QStringLiteral("TqvHotImage"));
        c->SetProperty(QStringLiteral("ImageName"), name);
        c->SetProperty(QStringLiteral("Width"), qlonglong(w));
        c->SetProperty(QStringLiteral("Height"), qlonglong(h));
        c->SetProperty(QStringLiteral("ActualWidth"), qlonglong(actualW));
        c->SetProperty(QStringLiteral("ActualHeight"), qlonglong(actualH));
        // HelpContext serves as a flag here: 1 if the image is shown at another size than its own.
        // An image of 40 by 30 shown at 80 by 50 gets 1, shown at 40 by 30 it gets 0.
        c->SetProperty(QStringLiteral("HelpContext"), qlonglong(w != actualW || h != actualH ? 1 : 0));
        return c;
    }
    // The page holds one hot image, the caret on it.
    RVControl *PageWithImage(TfrmMain &f, const QString &name, int w, int h, int actualW, int actualH)
    {
        // The document is built over the editor's own style object, so style number 0 means the
        // same in both.
        RVDocument doc(f.rvScroll->StylePtr());
        doc.AddControl(QStringLiteral("img"), HotImage(name, w, h, actualW, actualH), 0);
        f.rvScroll->LoadDocument(doc);
        f.rvScroll->SetCaret(0, 0);
        // Cleared after the load, so that a test finding the flag set knows that the command under
        // test did it.
        f.BO_RV_MODIFIED = false;
        // The editor owns this control. A command or an undo may put another in its place, so the
        // tests fetch it again afterwards instead of keeping the pointer.
        return f.rvScroll->GetItemControl(0);
    }
    QString ImagesFolder(TfrmMain &f)
    {
        // The setting is changed before any image command runs, so the commands look in the test's
        // own folder, which is created here if need be.
        f.Settings.DirSharedImages = PathOf(QStringLiteral("Bilder"));
        QDir().mkpath(f.Settings.DirSharedImages);
        return f.Settings.DirSharedImages;
    }
    static void WritePicture(const QString &file, int w, int h)
    {
        // QImage picks the file format from the name's ending. A failed ASSERT leaves this helper,
        // not the test that called it.
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(Qt::blue);
        ASSERT_TRUE(img.save(file));
    }
    // These three read the state of the menu's actions, which popRVPopup brings up to date. After
    // moving the caret or changing the selection, a test has to call it again before asking.
    static bool Shown(TfrmMain &f, const char *name) { return f.Action(QLatin1String(name))->isVisible(); }
    static QString Caption(TfrmMain &f, const char *name) { return f.Action(QLatin1String(name))->text(); }
    static bool Enabled(TfrmMain &f, const char *name) { return f.Action(QLatin1String(name))->isEnabled(); }
    // Answers the next save dialog with a typed name.
    static void AnswerSave(AnswererScope &answers, const QString &file)
    {
        // The name is captured by value, because the answer runs later, when the save dialog opens
        // and this function has long returned.
        answers->ExpectDialog(QStringLiteral("GetSaveFileName"), [file](QDialog &d) {
            static_cast<QFileDialog &>(d).selectFile(file);
            return int(mrOk);
        });
    }
};

TEST_F(PageToolsTest, TheMenuOffersSuggestionsForTheMisspelledWordAtTheCaret)
{
    TfrmMain &f = Ready();
    // Without a dictionary there is nothing to suggest, so the test stops here and prints the
    // window's own reason.
    ASSERT_TRUE(f.RVAddictSpell31 && f.RVAddictSpell31->Loaded()) << f.SpellingUnavailableMessage.toStdString();
    f.rvScroll->LoadText(QStringLiteral("Some hellp xqzvbnmw text"), 0, 0);

    // Offsets count from 0: "hellp" covers 5 to 10, so 7 is inside it. The next word starts at 11,
    // and 13 is inside that one.
    f.rvScroll->SetCaret(0, 7);
    f.popRVPopup();
    EXPECT_TRUE(Shown(f, "mnuPopSpellIgnoreAll"));
    EXPECT_TRUE(Shown(f, "mnuPopSpellAddtoDictionary"));
    EXPECT_EQ(Caption(f, "mnuPopSpellAddtoDictionary"), QStringLiteral("Add to Dictionary"));
    EXPECT_EQ(Caption(f, "mnuPopSpellIgnoreAll"), QStringLiteral("Ignore All"));
    EXPECT_TRUE(Shown(f, "N59"));
    EXPECT_TRUE(Shown(f, "mnuPopSpellSuggest1"));
    EXPECT_TRUE(Enabled(f, "mnuPopSpellSuggest1"));
    // The expected words come from the checker itself, so the test holds whatever the installed
    // dictionary proposes.
    const QStringList expected = f.RVAddictSpell31->Suggestions(QStringLiteral("hellp"));
    EXPECT_EQ(Caption(f, "mnuPopSpellSuggest1"), expected.first());
    int shown = 0;
    for (int k = 1; k <= 10; ++k)
        shown += f.Action(QStringLiteral("mnuPopSpellSuggest%1").arg(k))->isVisible() ? 1 : 0;
    // The menu has ten places. With twelve suggestions ten items show, with four just four.
    EXPECT_EQ(shown, std::min<int>(10, int(expected.size())));

    // A word nothing resembles: one disabled item.
    f.rvScroll->SetCaret(0, 13);
    f.popRVPopup();
    EXPECT_TRUE(Shown(f, "mnuPopSpellSuggest1"));
    // The item stays visible to carry the message, but is disabled so that its text cannot be
    // chosen as a replacement.
    EXPECT_FALSE(Enabled(f, "mnuPopSpellSuggest1"));
    EXPECT_EQ(Caption(f, "mnuPopSpellSuggest1"), QStringLiteral("(no suggestions)"));
    EXPECT_FALSE(Shown(f, "mnuPopSpellSuggest2"));

    // A selection holding a blank, or a right word: no spelling items.
    f.rvScroll->SetSelectionBounds(0, 5, 0, 12);
    // The selection from 5 to 12 covers "hellp x". It touches two wrong words, but the blank in it
    // means that there is no single word to offer corrections for.
    f.popRVPopup();
    EXPECT_FALSE(Shown(f, "mnuPopSpellSuggest1"));
    EXPECT_FALSE(Shown(f, "mnuPopSpellIgnoreAll"));
    f.rvScroll->SetCaret(0, 2);
    f.popRVPopup();
    EXPECT_FALSE(Shown(f, "N60"));
}

TEST_F(PageToolsTest, TheMenuFollowsLinksTablesRestorePointsAndTheTab)
{
    TfrmMain &f = Ready();
    RVStyle &sheet = f.rvScroll->Style();
    // The link style is a copy of style 0 with Jump set. Add returns its number, which is valid in
    // the document below because that shares the editor's style object.
    RVTextStyle link = sheet.TextStyles[0];
    link.Jump = true;
    const int linkStyle = sheet.TextStyles.Add(link);
    RVDocument doc(f.rvScroll->StylePtr());
    doc.AddNL(QStringLiteral("plain "), 0, 0);
    doc.AddItem(RVItem::MakeText(QStringLiteral("linked"), linkStyle, 0, false));
    auto table = std::make_unique<RVTable>(1, 2, f.rvScroll->StylePtr());
    table->Cell(0, 0)->Doc.AddNL(QStringLiteral("cell"), 0, 0);
    table->Cell(0, 1)->Doc.AddNL(QStringLiteral("other"), 0, 0);
    doc.AddTable(std::move(table), 0);
    f.rvScroll->LoadDocument(doc);

    // The items are 0 the plain text, 1 the link and 2 the table, so the caret now stands inside
    // the link.
    f.rvScroll->SetCaret(1, 2);
    f.popRVPopup();
    EXPECT_TRUE(Shown(f, "mnuPopDeleteLink"));
    EXPECT_EQ(Caption(f, "mnuPopCreateLink"), QStringLiteral("Edit Link"));
    EXPECT_TRUE(Enabled(f, "mnuPopCreateLink")) << "on a link without a selection";
    EXPECT_FALSE(Enabled(f, "mnuPopAddKeyword"));
    EXPECT_FALSE(Shown(f, "mnuPopTable"));

    f.rvScroll->SetCaret(0, 2);
    f.popRVPopup();
    EXPECT_FALSE(Shown(f, "mnuPopDeleteLink"));
    EXPECT_EQ(Caption(f, "mnuPopCreateLink"), QStringLiteral("Create a Link"));
    // Making a link needs a selection, while editing the one under the caret does not. Hence the
    // same menu item is disabled here and was enabled above.
    EXPECT_FALSE(Enabled(f, "mnuPopCreateLink"));

    // The arguments are item 2, row 0, column 0. Setting a caret there must leave the cell's
    // in-place editor open, which the assertion makes sure of before the menu is asked about the
    // table.
    f.rvScroll->CellEditor(2, 0, 0)->SetCaret(0, 1);
    ASSERT_NE(f.rvScroll->InplaceEditor(), nullptr);
    f.popRVPopup();
    EXPECT_TRUE(Shown(f, "mnuPopTable"));
    EXPECT_TRUE(Shown(f, "nTable"));

    // Property 150 decides on the restore item: "0" disables it, "3" enables it. The selection of
    // "plain" is there for the keyword item.
    f.SetProjectProperty(150, QStringLiteral("0"));
    f.rvScroll->SetSelectionBounds(0, 0, 0, 5);
    f.popRVPopup();
    EXPECT_FALSE(Enabled(f, "mnuPopRestoretoanearlierPoint"));
    EXPECT_TRUE(Enabled(f, "mnuPopAddKeyword"));
    f.SetProjectProperty(150, QStringLiteral("3"));
    // The selection is still in place, so it is the switch of the tab that disables the keyword
    // item now.
    f.pcLeft->setCurrentWidget(f.tsP);
    f.popRVPopup();
    EXPECT_TRUE(Enabled(f, "mnuPopRestoretoanearlierPoint"));
    EXPECT_FALSE(Enabled(f, "mnuPopAddKeyword")) << "keywords belong to topics";
}

TEST_F(PageToolsTest, ResetShowsOnlyForAResizedImageAndRestoresItsSizeInOneStep)
{
    TfrmMain &f = Ready();
    // Shown size and own size agree, so there is nothing to reset. The second page shows the same
    // 40 by 30 picture at 80 by 50.
    PageWithImage(f, QStringLiteral("a.png"), 40, 30, 40, 30);
    f.popRVPopup();
    EXPECT_TRUE(Shown(f, "mnuPopDeleteImage"));
    EXPECT_TRUE(Shown(f, "mnuPopRefreshImage"));
    EXPECT_FALSE(Shown(f, "mnuPopResetImagetoOriginalSize"));

    RVControl *image = PageWithImage(f, QStringLiteral("a.png"), 80, 50, 40, 30);
    // With the history emptied, the single Undo below can take back nothing but the reset.
    f.rvScroll->ClearUndo();
    f.popRVPopup();
    EXPECT_TRUE(Shown(f, "mnuPopResetImagetoOriginalSize"));
    f.mnuPopResetImagetoOriginalSizeClick();
    // The control is fetched anew, since the reset may have replaced it.
    image = f.rvScroll->GetItemControl(0);
    EXPECT_EQ(image->Size(), QSize(40, 30));
    EXPECT_EQ(image->IntProp(QStringLiteral("HelpContext")), 0);
    f.rvScroll->Undo();
    EXPECT_EQ(f.rvScroll->GetItemControl(0)->Size(), QSize(80, 50)) << "one undo step";
}

TEST_F(PageToolsTest, RefreshRereadsTheFileOrWarnsAndChangesNothing)
{
    TfrmMain &f = Ready();
    const QString folder = ImagesFolder(f);
    // gone.png is not written to the folder, so the refresh has to fail at finding it.
    RVControl *image = PageWithImage(f, QStringLiteral("gone.png"), 80, 50, 40, 30);
    // The whole page is kept as bytes. Comparing them shows a change in any stored property, not
    // just in the size.
    const QByteArray before = f.rvScroll->SaveRVF();
    AnswererScope answers;
    // Answers are queued before the command, because its box is modal and the call would not
    // return without one.
    answers->ExpectBox(QStringLiteral("The following file does not exist. Please select an existing file: ") + folder +
                           QStringLiteral("/gone.png"),
                       IDOK);
    f.mnuPopRefreshImageClick();
    EXPECT_EQ(f.rvScroll->SaveRVF(), before);
    EXPECT_FALSE(f.BO_RV_MODIFIED);

    WritePicture(folder + QStringLiteral("/here.png"), 64, 48);
    // The file is 64 by 48, the shown size 80 by 50 and the recorded one 40 by 30. No two agree,
    // so the numbers expected below can have come from the file alone.
    image = PageWithImage(f, QStringLiteral("here.png"), 80, 50, 40, 30);
    answers->ExpectBox(QStringLiteral("This Image has been successfully refreshed."), IDOK);
    f.mnuPopRefreshImageClick();
    image = f.rvScroll->GetItemControl(0);
    EXPECT_EQ(image->Size(), QSize(64, 48));
    EXPECT_EQ(image->IntProp(QStringLiteral("ActualWidth")), 64);
    EXPECT_EQ(image->IntProp(QStringLiteral("ActualHeight")), 48);
    // Shown and recorded size are both the file's now, so the image no longer counts as resized.
    EXPECT_EQ(image->IntProp(QStringLiteral("HelpContext")), 0);
    EXPECT_TRUE(f.BO_RV_MODIFIED);
}

TEST_F(PageToolsTest, ReplaceAndSaveImageGoThroughTheSaveImageDialog)
{
    TfrmMain &f = Ready();
    const QString folder = ImagesFolder(f);
    WritePicture(folder + QStringLiteral("/old.png"), 40, 30);
    PageWithImage(f, QStringLiteral("old.png"), 40, 30, 40, 30);
    const QByteArray before = f.rvScroll->SaveRVF();
    AnswererScope answers;
    // The checks run while the dialog is up, to see what the command handed over. Cancelling must
    // then leave the page's bytes and the modified flag as they were.
    answers->ExpectDialog(QStringLiteral("TfrmSaveImage"), [&](QDialog &d) {
        auto &dlg = static_cast<TfrmSaveImage &>(d);
        EXPECT_TRUE(dlg.ReplaceMode);
        EXPECT_EQ(dlg.CurrentImageName, QStringLiteral("old.png"));
        EXPECT_EQ(dlg.CurrentFolder, folder);
        EXPECT_EQ(dlg.TargetFolder, folder);
        EXPECT_FALSE(dlg.CurrentPictureResampled);
        EXPECT_EQ(dlg.CurrentPicture.size(), QSize(40, 30));
        return int(mrCancel);
    });
    f.mnuPopReplaceImageClick();
    EXPECT_EQ(f.rvScroll->SaveRVF(), before);
    EXPECT_FALSE(f.BO_RV_MODIFIED);

    // Replace with another file: it lands in the folder and the image takes its size.
    const QString source = PathOf(QStringLiteral("neu.png"));
    // The new picture lies outside the images folder and has another size, so both the copying and
    // the change of size can be seen.
    WritePicture(source, 20, 10);
    answers->ExpectDialog(QStringLiteral("TfrmSaveImage"), [&](QDialog &d) {
        auto &dlg = static_cast<TfrmSaveImage &>(d);
        dlg.UseNewImage(source);
        dlg.btnReplaceClick();
        // The dialog's own result is passed on, so the command sees what the button decided and
        // not an answer made up by the test.
        return dlg.result();
    });
    // The question is confirmed without touching its check box, which is why old.png must still be
    // there afterwards.
    answers->ExpectDialog(QStringLiteral("qv::TfrmCheckBoxQuestion"), [](QDialog &) { return int(mrOk); });
    f.mnuPopReplaceImageClick();
    RVControl *image = f.rvScroll->GetItemControl(0);
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/neu.png")));
    EXPECT_EQ(image->StringProp(QStringLiteral("ImageName")), QStringLiteral("neu.png"));
    EXPECT_EQ(image->Size(), QSize(20, 10));
    EXPECT_TRUE(f.BO_RV_MODIFIED);
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/old.png"))) << "only Delete Original Image removes it";

    // Save under a new name: the dialog writes the file, the image keeps its size.
    f.BO_RV_MODIFIED = false;
    answers->ExpectDialog(QStringLiteral("TfrmSaveImage"), [&](QDialog &d) {
        auto &dlg = static_cast<TfrmSaveImage &>(d);
        EXPECT_FALSE(dlg.ReplaceMode);
        // The type button and the typed ending agree, JPEG and ".jpg".
        dlg.xbxType[TfrmSaveImage::itJpg]->setChecked(true);
        dlg.fldFilename->setText(QStringLiteral("copy.jpg"));
        dlg.btnOKClick();
        return dlg.result();
    });
    f.mnuPopSaveImagetoanewnameClick();
    image = f.rvScroll->GetItemControl(0);
    // QImageReader calls the format "jpeg" once its handler can read the data, so a PNG merely
    // named ".jpg" would not pass.
    EXPECT_EQ(QImageReader(folder + QStringLiteral("/copy.jpg")).format(), QByteArray("jpeg"));
    EXPECT_EQ(image->StringProp(QStringLiteral("ImageName")), QStringLiteral("copy.jpg"));
    EXPECT_EQ(image->Size(), QSize(20, 10));
    // The hint names the file, so it has to follow the new name as ImageName does.
    EXPECT_TRUE(image->StringProp(QStringLiteral("Hint")).contains(QStringLiteral("copy.jpg")));
    EXPECT_TRUE(f.BO_RV_MODIFIED);

    // An image shown larger than its file is given, and saved, at its shown size.
    PageWithImage(f, QStringLiteral("copy.jpg"), 60, 30, 20, 10);
    // The file is 20 by 10 but shown at 60 by 30, so the dialog gets a picture already brought to
    // 60 by 30 and marked as resampled. The saved file has that size, and shown size and own size
    // agree again.
    answers->ExpectDialog(QStringLiteral("TfrmSaveImage"), [&](QDialog &d) {
        auto &dlg = static_cast<TfrmSaveImage &>(d);
        EXPECT_TRUE(dlg.CurrentPictureResampled);
        EXPECT_EQ(dlg.CurrentPicture.size(), QSize(60, 30));
        dlg.xbxType[TfrmSaveImage::itPng]->setChecked(true);
        dlg.fldFilename->setText(QStringLiteral("wide.png"));
        dlg.btnOKClick();
        return dlg.result();
    });
    f.mnuPopSaveImagetoanewnameClick();
    image = f.rvScroll->GetItemControl(0);
    EXPECT_EQ(QImageReader(folder + QStringLiteral("/wide.png")).size(), QSize(60, 30));
    EXPECT_EQ(image->StringProp(QStringLiteral("ImageName")), QStringLiteral("wide.png"));
    EXPECT_EQ(image->IntProp(QStringLiteral("HelpContext")), 0) << "no longer shown at a size of its own";
}

TEST_F(PageToolsTest, TheImagesReportRefreshGivesTheRowsOfAPageLoad)
{
    TfrmMain &f = Ready();
    const QString folder = ImagesFolder(f);
    for (const char *name : {"Pic.png", "cell.png", "head.png"})
        WritePicture(folder + QLatin1Char('/') + QLatin1String(name), 8, 8);
    // Both regions, the same name in two letter cases, an image in a table cell, a missing one.
    RVDocument scroll(f.rvScroll->StylePtr());
    scroll.AddControl(QStringLiteral("a"), HotImage(QStringLiteral("Pic.png"), 8, 8, 8, 8), 0);
    scroll.AddControl(QStringLiteral("b"), HotImage(QStringLiteral("pic.PNG"), 8, 8, 8, 8), 0);
    auto table = std::make_unique<RVTable>(1, 2, f.rvScroll->StylePtr());
    table->Cell(0, 1)->Doc.AddControl(QStringLiteral("c"), HotImage(QStringLiteral("cell.png"), 8, 8, 8, 8), 0);
    scroll.AddTable(std::move(table), 0);
    RVDocument nonscroll(f.rvNonscroll->StylePtr());
    nonscroll.AddControl(QStringLiteral("d"), HotImage(QStringLiteral("head.png"), 8, 8, 8, 8), 0);
    nonscroll.AddControl(QStringLiteral("e"), HotImage(QStringLiteral("gone.png"), 8, 8, 8, 8), 0);
    QByteArray rv, rvn;
    // The page columns hold compressed RVF, so the saved documents are packed before they go into
    // the table.
    CompressStreamVar(RVStream::SaveRVF(scroll), rv);
    CompressStreamVar(RVStream::SaveRVF(nonscroll), rvn);
    dm->db.Execute(QStringLiteral("DELETE FROM Topics"));
    // Page 6 comes first in the tree, as its Sequence is 1 against 2 for page 5. It has no
    // content, so it must add no rows to the report.
    dm->db.Execute(QStringLiteral("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, RV, RVNonscroll) "
                                  "VALUES (5, 0, 2, 'T', 'Bilder', :R, :N), (6, 0, 1, 'T', 'Vorne', NULL, NULL)"),
                   {{QStringLiteral("R"), rv}, {QStringLiteral("N"), rvn}});
    dm->db.Execute(QStringLiteral("DELETE FROM Images"));
    // The rows were changed by direct SQL, so the open data set is read again before the tree is
    // built.
    dm->dsT.Requery();
    f.LoadVContentsTree();
    ASSERT_TRUE(f.vtC->GetFirst());
    // Each row becomes one line of page, name, used and missing. Names are put in lower case
    // because either spelling of Pic.png may be the one stored, and sorting makes two listings
    // comparable line by line.
    const auto rows = [] {
        QStringList out;
        DataSet q(&dm->db);
        q.SetCommandText(QStringLiteral("select * from Images order by ImageName"));
        q.Open();
        for (; !q.Eof(); q.Next())
            out << q.FieldByName(u"PageID").AsString() + u' ' + q.FieldByName(u"ImageName").AsString().toLower() + u' ' +
                       q.FieldByName(u"Used").AsString() + u' ' + q.FieldByName(u"Missing").AsString();
        return out;
    };
    // What a load of the page lists.
    f.ContentsTreeReady = true;
    f.BO_TOPIC_LEAVE_OK = true;
    f.BO_SAVE_WITHOUT_ASKING = true;
    // The page is made current and the focus handler called directly, then its images are written
    // under the key "T5", the page type and the id.
    f.GetNodeWithIDAndMakeCurrent(f.vtC, 5);
    f.vtCFocusChanged(f.vtC, f.vtC->FocusedNode(), 0);
    f.UpdateImagesTable(QStringLiteral("T5"));
    // The list still holds the names found on page 5. Left there, they would be entered under T6
    // as well.
    f.PageImageNames.clear(); // page 6 has none
    f.UpdateImagesTable(QStringLiteral("T6"));
    const QStringList loaded = rows();
    // Five images make four rows: Pic.png and pic.PNG count as one, besides cell.png, head.png and
    // gone.png. The last has no file, which gives the one missing image the report counts.
    ASSERT_EQ(loaded.size(), 4) << loaded.join(u'\n').toStdString();
    // The table is emptied so that the rows compared at the end can have come from the report's
    // refresh alone.
    dm->db.Execute(QStringLiteral("DELETE FROM Images"));
    f.BO_RV_MODIFIED = false;

    AnswererScope answers;
    answers->ExpectDialog(QStringLiteral("frmReportImages"), [&](QDialog &d) {
        auto &report = static_cast<TfrmReportImages &>(d);
        EXPECT_EQ(report.vtC->TotalCount(), 2);
        report.btnRefreshReportClick();
        EXPECT_EQ(report.labTotalImagesInUseNumber->text(), QStringLiteral("4"));
        EXPECT_EQ(report.labTotalMissingNumber->text(), QStringLiteral("1"));
        // The refresh ends on the first page; a double-click on a "used in" row opens its page.
        EXPECT_EQ(f.TableIDOf(f.vtC, f.vtC->FocusedNode()), 6);
        // Page 6 has no images, so the first "used in" row belongs to page 5. The double-click has
        // to move the tree there from page 6, where the refresh left it.
        report.vtTP->MakeCurrent(report.vtTP->GetFirst());
        report.vtTPDblClick();
        EXPECT_EQ(f.TableIDOf(f.vtC, f.vtC->FocusedNode()), 5);
        return int(mrCancel);
    });
    answers->ExpectBox(QStringLiteral("The Images Report had now been refreshed."), IDOK);
    f.mnuImagesReportClick();
    // The refresh and the loading of a page are two ways to fill the same table and must agree in
    // each column listed.
    EXPECT_EQ(rows(), loaded);
    EXPECT_EQ(f.pcLeft->currentWidget(), f.tsC);
}

TEST_F(PageToolsTest, ThePasteHookLeavesTextAloneAndConvertsPictures)
{
    TfrmMain &f = Ready();
    const QString folder = ImagesFolder(f);
    int saverCalls = 0;
    // The hook gets a scratch editor with the pasted content. It returns true if it changed that
    // content and false if there was nothing to convert. The counter is captured by reference, so
    // the test can see whether the hook was asked.
    f.SavePastedImages = [&](RichViewEdit &scratch) {
        ++saverCalls;
        // The images part's stand-in: each picture becomes a hot image of "image.jpg".
        bool met = false;
        for (int i = 0; i < scratch.ItemCount(); ++i)
            met = met || scratch.GetItemStyle(i) == rvsPicture;
        if (!met)
            return false;
        WritePicture(folder + QStringLiteral("/image.jpg"), 8, 8);
        scratch.Clear();
        scratch.InsertControl(QStringLiteral("img"), HotImage(QStringLiteral("image.jpg"), 8, 8, 8, 8));
        return true;
    };
    QApplication::clipboard()->setText(QStringLiteral("just text"));
    // The address of the clipboard's data is kept. If the same object is still there after the
    // paste, nothing was put on the clipboard in between.
    const QMimeData *textData = QApplication::clipboard()->mimeData();
    f.rvScroll->Paste();
    EXPECT_EQ(f.rvScroll->GetItemText(0), QStringLiteral("just text"));
    EXPECT_EQ(QApplication::clipboard()->mimeData(), textData) << "the clipboard is untouched";
    // Plain text does not even reach the hook.
    EXPECT_EQ(saverCalls, 0);

    // The text of the first paste is removed, so that the page holds just what the second one
    // brings.
    f.rvScroll->Clear();
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QApplication::clipboard()->setImage(picture);
    f.rvScroll->Paste();
    EXPECT_EQ(saverCalls, 1);
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/image.jpg")));
    // One control and not a picture item: the page got what the hook left in the scratch editor.
    ASSERT_EQ(Controls(*f.rvScroll).size(), 1u);
    EXPECT_EQ(Controls(*f.rvScroll)[0].second->ClassName(), QStringLiteral("TqvHotImage"));
    const QMimeData *now = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(now && now->hasFormat(RichViewEdit::RVFMimeType())) << "the clipboard holds the converted page";
    // The clipboard's page is loaded and its first item checked, since the format alone would not
    // show whether the raw picture or the hot image is in it.
    RVDocument held = ReadRVF(now->data(RichViewEdit::RVFMimeType()));
    ASSERT_GT(held.ItemCount(), 0);
    EXPECT_EQ(held.GetItem(0).StyleNo, rvsControl);
}

TEST_F(PageToolsTest, IgnoreAllAndAddToDictionaryReachEveryPageAndTheNextRun)
{
    // Both runs share this one file. It is the sole way for a word to get from the first checker
    // to the second.
    const QString userFile = PathOf(QStringLiteral("UserDictionary.txt"));
    {
        TfrmMain &f = Ready();
        f.RVAddictSpell31->SetUserDictionaryFile(userFile);
        f.rvScroll->LoadText(QStringLiteral("zorbly and quuxle"), 0, 0);
        // "zorbly" covers 0 to 6 and "quuxle" 11 to 17, so the carets at 2 and later at 13 each
        // stand inside the word meant.
        f.rvScroll->SetCaret(0, 2);
        f.mnuPopSpellIgnoreAllClick();
        // The flag starts as true, so the handler has to clear it for the check to pass.
        bool bad = true;
        f.rvNonscrollSpellingCheck(QStringLiteral("zorbly"), bad, 0);
        EXPECT_FALSE(bad) << "ignored in the other region too";
        f.rvScroll->SetCaret(0, 13);
        f.mnuPopSpellAddtoDictionaryClick();
        f.rvScrollSpellingCheck(QStringLiteral("quuxle"), bad, 0);
        EXPECT_FALSE(bad);
        QString word;
        int start = 0;
        // The caret is still inside "quuxle", so this shows that the editor itself has dropped its
        // mark and not just that the checker accepts the word.
        EXPECT_FALSE(f.rvScroll->GetMisspelledWordAtCaret(word, start));
    }
    // The next run: the added word stays right, the ignored one is wrong again.
    RVAddictSpell3 next;
    // A second checker object stands for the next start of the program. The ignore list lives in
    // the first object and is not written to the file, so "zorbly" is unknown again.
    QString error;
    ASSERT_TRUE(next.LoadDictionary(SpellLanguageOf(QStringLiteral("English")), error));
    next.SetUserDictionaryFile(userFile);
    EXPECT_TRUE(next.WordAcceptable(QStringLiteral("quuxle")));
    EXPECT_FALSE(next.WordAcceptable(QStringLiteral("zorbly")));
}

TEST_F(PageToolsTest, ASuggestionReplacesTheWordWithoutItsAmpersand)
{
    TfrmMain &f = Ready();
    f.rvScroll->LoadText(QStringLiteral("a hellp here"), 0, 0);
    f.rvScroll->SetCaret(0, 4);
    // One handler serves the suggestion items and takes the word from the action it is given. The
    // third item is passed here to show that it does not rely on the first.
    QAction *item = f.Action(QStringLiteral("mnuPopSpellSuggest3"));
    // Qt reads an ampersand in an action's text as a shortcut mark, so a caption can hold some
    // that are not part of the word. Both have to go: "&Help&ful" becomes "Helpful".
    item->setText(QStringLiteral("&Help&ful"));
    f.mnuPopSpellSuggest1Click(item);
    EXPECT_EQ(f.rvScroll->GetItemText(0), QStringLiteral("a Helpful here"));
}

TEST_F(PageToolsTest, AllTopicsChecksEachPageAndClosesOnceAtTheLast)
{
    TfrmMain &f = Ready();
    AnswererScope answers;
    dm->db.Execute(QStringLiteral("DELETE FROM Topics"));
    f.LoadVContentsTree();
    f.ContentsTreeReady = true;
    std::vector<QString> asked;
    // The callback answers in place of the spelling dialog and records each word asked about,
    // which shows how far a run got.
    f.RVAddictSpell31->OnQuestion = [&](TSpellQuestion &q) {
        asked.push_back(q.Word);
        return TSpellAnswer::Ignore;
    };
    f.mnuSpellAllTopicsClick();
    // No box was queued either, so an empty tree must not bring up the closing message.
    EXPECT_TRUE(asked.empty()) << "an empty tree: nothing";

    // The first word differs from page to page, "Pageeb", "Pageec" and "Pageed", while "wrongg" is
    // on each. Ignore holds for one occurrence, so "wrongg" is asked about three times and the
    // total is 6.
    for (int i = 1; i <= 3; ++i) {
        RVDocument doc(std::make_shared<RVStyle>(RVStyle::MakeDefault()));
        doc.AddNL(QStringLiteral("Pagee%1 wrongg").arg(QChar(u'a' + i)), 0, 0);
        dm->db.Execute(QStringLiteral("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, RV) VALUES (:I, 0, :S, 'T', :T, :R)"),
                       {{QStringLiteral("I"), i}, {QStringLiteral("S"), i * 10},
                        {QStringLiteral("T"), QStringLiteral("T%1").arg(i)},
                        {QStringLiteral("R"), f.CompressStream(RVStream::SaveRVF(doc))}});
    }
    f.LoadVContentsTree();
    f.ContentsTreeReady = true;
    // One box is queued for three pages, so the message has to wait for the last page instead of
    // closing each one.
    answers->ExpectBox(QStringLiteral("The spelling check is complete."), IDOK);
    f.mnuSpellAllTopicsClick();
    EXPECT_EQ(asked.size(), 6u) << "two words on each of three pages";
    // The setting has to be back at this value after a run, whether it was completed or cancelled,
    // as the next test below shows.
    EXPECT_EQ(f.RVAddictSpell31->EndMessage, RVAddictSpell3::emExceptCancel);

    // Cancel on the second page: no closing message, the third page is not checked.
    asked.clear();
    f.RVAddictSpell31->OnQuestion = [&](TSpellQuestion &q) {
        asked.push_back(q.Word);
        // The third question is the first word of page 2, after two on page 1. If the count stays
        // at 3, neither the rest of that page nor page 3 was checked.
        return asked.size() == 3 ? TSpellAnswer::Cancel : TSpellAnswer::Ignore;
    };
    f.mnuSpellAllTopicsClick();
    EXPECT_EQ(asked.size(), 3u);
    EXPECT_EQ(f.RVAddictSpell31->EndMessage, RVAddictSpell3::emExceptCancel);

    // The next run starts afresh, and so does the all-popups run over the same checker.
    asked.clear();
    // The callback is set again because the one before it answers Cancel at its third question.
    f.RVAddictSpell31->OnQuestion = [&](TSpellQuestion &q) {
        asked.push_back(q.Word);
        return TSpellAnswer::Ignore;
    };
    answers->ExpectBox(QStringLiteral("The spelling check is complete."), IDOK);
    f.mnuSpellAllTopicsClick();
    EXPECT_EQ(asked.size(), 6u);
    ASSERT_EQ(f.PopupSpellChecker != nullptr, true);
    // The popup checker asks through the same RVAddictSpell31, so this callback answers for it
    // too.
    f.RVAddictSpell31->OnQuestion = [](TSpellQuestion &) { return TSpellAnswer::Cancel; };
    f.rvScroll->LoadText(QStringLiteral("wrongg"), 0, 0);
    f.PopupSpellChecker->CheckRichViewEdit(*f.rvScroll, 2);
    // Reading the state also clears it, so the order of these two lines matters: the first call
    // gets true, the second finds it used up.
    EXPECT_TRUE(f.PopupSpellChecker->UserCancelled());
    EXPECT_FALSE(f.PopupSpellChecker->UserCancelled()) << "used up by the run that saw it";
}

// Started on the Popups tab, the check switches to the contents itself (the page is saved
// already, it loads each page): the topics come with their non-scrolling region, at the height
// it had, as the tab control's own switch shows them.
TEST_F(PageToolsTest, AllTopicsFromThePopupsTabShowsTheNonscrollingRegion)
{
    TfrmMain &f = Ready();
    AnswererScope answers;
    // Gives a one-line page in the form the RV and RVNonscroll columns hold: RVF, compressed.
    const auto blob = [&f](const QString &text) {
        RVDocument doc(std::make_shared<RVStyle>(RVStyle::MakeDefault()));
        doc.AddNL(text, 0, 0);
        return f.CompressStream(RVStream::SaveRVF(doc));
    };
    dm->db.Execute(QStringLiteral("DELETE FROM Topics"));
    dm->db.Execute(QStringLiteral("DELETE FROM Popups"));
    dm->db.Execute(QStringLiteral("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, RV, RVNonscroll) "
                                  "VALUES (1, 0, 10, 'T', 'Topic', :R, :N)"),
                   {{QStringLiteral("R"), blob(QStringLiteral("The page text"))}, {QStringLiteral("N"), blob(QStringLiteral("The heading"))}});
    dm->db.Execute(QStringLiteral("INSERT INTO Popups (ID, Title, RV) VALUES (2, 'Pop', :R)"), {{QStringLiteral("R"), blob(QStringLiteral("A popup"))}});
    f.LoadVContentsTree();
    f.LoadVPopupsTree();
    f.ContentsTreeReady = true;
    // The focus handler is called directly, so that the topic and its heading are loaded before
    // the height is measured.
    f.vtCFocusChanged(f.vtC, f.vtC->GetFirst(), 0);
    ASSERT_FALSE(f.rvNonscroll->isHidden());
    // The non-scrolling region is the splitter's first part. value(0) gives 0 for an empty list,
    // which the next assertion would stop at.
    const int height = f.splitScrollNonscroll->sizes().value(0);
    ASSERT_GT(height, 0);
    // Popups have no such region, so the tab control hides it. The check below has to undo that.
    ASSERT_TRUE(f.ChangeLeftTab(f.tsP));
    ASSERT_TRUE(f.rvNonscroll->isHidden());

    f.RVAddictSpell31->OnQuestion = [](TSpellQuestion &) { return TSpellAnswer::Ignore; };
    answers->ExpectBox(QStringLiteral("The spelling check is complete."), IDOK);
    // The menu action is triggered instead of the handler being called, so the connection between
    // the two is tested as well.
    f.Action(QStringLiteral("AllTopics1"))->trigger();
    EXPECT_EQ(f.pcLeft->currentWidget(), f.tsC);
    EXPECT_FALSE(f.rvNonscroll->isHidden());
    // The region must come back at the height measured before, not just become visible.
    EXPECT_EQ(f.splitScrollNonscroll->sizes().value(0), height);
    EXPECT_EQ(f.rvNonscroll->GetItemText(0), QStringLiteral("The heading"));

    // The popups and back through the tab control: the same height again.
    ASSERT_TRUE(f.ChangeLeftTab(f.tsP));
    EXPECT_TRUE(f.rvNonscroll->isHidden());
    ASSERT_TRUE(f.ChangeLeftTab(f.tsC));
    EXPECT_FALSE(f.rvNonscroll->isHidden());
    EXPECT_EQ(f.splitScrollNonscroll->sizes().value(0), height);
}

TEST_F(PageToolsTest, TheThesaurusOpensWithTheWordAtTheCaret)
{
    TfrmMain &f = Ready();
    f.rvScroll->LoadText(QStringLiteral("a happy day"), 0, 0);
    // "happy" covers 2 to 7, so the caret is inside the word. The whole word is looked up and
    // replaced, not just the part after the caret.
    f.rvScroll->SetCaret(0, 4);
    AnswererScope answers;
    answers->ExpectDialog(QStringLiteral("TThesaurusDialog"), [](QDialog &d) {
        auto &dlg = static_cast<TThesaurusDialog &>(d);
        EXPECT_EQ(dlg.fldWord->text(), QStringLiteral("happy"));
        EXPECT_GT(dlg.lstMeanings->count(), 0);
        // The replacement is typed in instead of being picked from the list, so the result does
        // not depend on the thesaurus data.
        dlg.fldReplaceWith->setText(QStringLiteral("glad"));
        return int(mrOk);
    });
    f.mnuThesaurusClick();
    EXPECT_EQ(f.rvScroll->GetItemText(0), QStringLiteral("a glad day"));
}

TEST_F(PageToolsTest, SaveAsWritesEachKindAndLeavesThePageUnmodified)
{
    TfrmMain &f = Ready();
    // The settings file is placed in the test's folder, so the folders remembered by the save
    // commands can be read there.
    f.Settings.IniFile = PathOf(QStringLiteral("Settings.ini"));
    f.rvScroll->LoadText(QStringLiteral("Scrolling Ωmega"), 0, 0);
    // The editor and the window each have a modified flag. Both are cleared here and must still be
    // clear after the last save, since writing a copy is no edit.
    f.rvScroll->SetModified(false);
    f.BO_RV_MODIFIED = false;
    AnswererScope answers;

    // Template: an empty non-scrolling region gives one file, a filled one two.
    f.rvNonscroll->Clear();
    // The name is typed without an ending, and ".qvt" has to be added.
    AnswerSave(answers, PathOf(QStringLiteral("Intro")));
    f.mnuSaveAsQVTClick();
    EXPECT_TRUE(QFileInfo::exists(PathOf(QStringLiteral("Intro.qvt"))));
    EXPECT_FALSE(QFileInfo::exists(PathOf(QStringLiteral("IntroNonscroll.qvt"))));
    f.rvNonscroll->LoadText(QStringLiteral("Heading"), 0, 0);
    AnswerSave(answers, PathOf(QStringLiteral("Intro.qvt")));
    // Intro.qvt is there from the first save, so the command asks before overwriting it.
    // IntroNonscroll.qvt is new and needs no answer.
    answers->ExpectBox(QStringLiteral("already exists"), IDYES);
    f.mnuSaveAsQVTClick();
    // The second file takes the typed name with "Nonscroll" put before the ending, and holds the
    // heading alone.
    const RVDocument ns = ReadRVF(ReadFile(PathOf(QStringLiteral("IntroNonscroll.qvt"))));
    EXPECT_EQ(ns.GetPlainText().trimmed(), QStringLiteral("Heading"));
    EXPECT_EQ(ReadIniString(f.Settings.IniFile, QStringLiteral("LastUsed"), QStringLiteral("SaveAsTemplateDir"), QString()),
              Dir());

    // HTML typed bare gets ".html" and carries the page's title and text; RTF reads back.
    dm->db.Execute(QStringLiteral("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title) VALUES (77, 0, 1, 'T', 'Seitentitel Ω')"));
    // The row was inserted by SQL, so the data set is opened again to see it. Locate then makes it
    // the current row, which is where the HTML export finds its title.
    dm->dsT.Close();
    dm->dsT.Open();
    ASSERT_TRUE(dm->dsT.Locate(QStringLiteral("ID"), 77));
    AnswerSave(answers, PathOf(QStringLiteral("page")));
    f.mnuSaveAsHtmlClick();
    ASSERT_TRUE(QFileInfo::exists(PathOf(QStringLiteral("page.html"))));
    EXPECT_TRUE(QString::fromUtf8(ReadFile(PathOf(QStringLiteral("page.html")))).contains(QStringLiteral("<TITLE>Seitentitel Ω</TITLE>")));
    // The HTML is read back by the reader instead of being searched as text, so it does not matter
    // how the writer encodes the Omega.
    RVDocument html(std::make_shared<RVStyle>(RVStyle::MakeDefault()));
    RVHtmlReader::LoadHTML(html, ReadFile(PathOf(QStringLiteral("page.html"))));
    EXPECT_TRUE(html.GetPlainText().contains(QStringLiteral("Scrolling Ωmega")));
    AnswerSave(answers, PathOf(QStringLiteral("doc.rtf")));
    f.mnuSaveAsRtfClick();
    RVDocument rtf(std::make_shared<RVStyle>(RVStyle::MakeDefault()));
    RVRtfReader::LoadRTFFromFile(rtf, PathOf(QStringLiteral("doc.rtf")));
    EXPECT_TRUE(rtf.GetPlainText().contains(QStringLiteral("Scrolling Ωmega")));
    AnswerSave(answers, PathOf(QStringLiteral("raw.rvf")));
    f.mnuSaveAsRVFClick();
    // RVF is the editor's own format, so here the whole plain text has to agree and not just a
    // part of it.
    EXPECT_EQ(ReadRVF(ReadFile(PathOf(QStringLiteral("raw.rvf")))).GetPlainText(), f.rvScroll->GetPlainText());

    EXPECT_FALSE(f.BO_RV_MODIFIED);
    EXPECT_FALSE(f.rvScroll->Modified());
}

TEST_F(PageToolsTest, SaveAsRefusesShortNamesAndReportsAFileItCannotWrite)
{
    TfrmMain &f = Ready();
    f.Settings.IniFile = PathOf(QStringLiteral("Settings.ini"));
    f.rvScroll->LoadText(QStringLiteral("text"), 0, 0);
    AnswererScope answers;
    // "/a.x" is four characters: nothing is written.
    answers->ExpectDialog(QStringLiteral("GetSaveFileName"), [](QDialog &d) {
        static_cast<QFileDialog &>(d).selectFile(QStringLiteral("/a.x"));
        return int(mrOk);
    });
    f.mnuSaveAsRVFClick();
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/a.x")));

    // The entry gets a known value first. If it is still there after the failed save, the folder
    // was not remembered.
    WriteIniString(f.Settings.IniFile, QStringLiteral("LastUsed"), QStringLiteral("SaveAsRtfDir"), QStringLiteral("/before"));
    // The folder does not exist, so the file cannot be created. The message has to name the path
    // with the platform's own separators.
    const QString blocked = PathOf(QStringLiteral("no-such-folder/out.rtf"));
    AnswerSave(answers, blocked);
    answers->ExpectBox(QDir::toNativeSeparators(blocked), IDOK);
    f.mnuSaveAsRtfClick();
    EXPECT_EQ(ReadIniString(f.Settings.IniFile, QStringLiteral("LastUsed"), QStringLiteral("SaveAsRtfDir"), QString()),
              QStringLiteral("/before"));
}

TEST_F(PageToolsTest, PasteAsPlainTextKeepsOnlyTheTextInTheCaretsStyle)
{
    TfrmMain &f = Ready();
    RVStyle &sheet = f.rvScroll->Style();
    RVTextStyle bold = sheet.TextStyles[0];
    // The bit set here marks the caret's style. The loop after the paste looks for it in each
    // item.
    bold.Style = bold.Style | 1;
    const int boldStyle = sheet.TextStyles.Add(bold);
    f.rvScroll->LoadText(QStringLiteral("[]"), boldStyle, 0);
    // The caret stands between the brackets, so they show in the result that the text went in at
    // this point and that nothing around it was replaced.
    f.rvScroll->SetCaret(0, 1);

    // The source: formatted text, a table and a picture.
    RichViewEdit source;
    // The source editor has a style object of its own, and the size 30 style exists just there.
    // Its number must not be carried over to the page.
    RVDocument doc(source.StylePtr());
    RVTextStyle big = doc.Style().TextStyles[0];
    big.Size = 30;
    const int bigStyle = doc.Style().TextStyles.Add(big);
    doc.AddNL(QStringLiteral("Ωmega Жук"), bigStyle, 0);
    auto table = std::make_unique<RVTable>(1, 2, source.StylePtr());
    table->Cell(0, 0)->Doc.AddNL(QStringLiteral("left"), 0, 0);
    table->Cell(0, 1)->Doc.AddNL(QStringLiteral("right"), 0, 0);
    doc.AddTable(std::move(table), 0);
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::green);
    doc.AddPicture(QStringLiteral("pic"), RVPicture::FromImage(picture), 0);
    doc.AddNL(QStringLiteral("end"), 0, 0);
    source.LoadDocument(doc);
    source.SelectAll();
    source.Copy();

    f.mnuPopPasteAsPlainTextClick();
    const RVDocument result = f.rvScroll->GetDocument();
    // Pictures, tables and controls carry negative style numbers, so one of 0 or more means text.
    // The assertion also keeps the number fit to be used as an index in the next line.
    for (int i = 0; i < result.ItemCount(); ++i) {
        const int styleNo = result.GetItem(i).StyleNo;
        ASSERT_GE(styleNo, 0) << "text only";
        EXPECT_TRUE(f.rvScroll->Style().TextStyles[styleNo].Style & 1) << "the caret's style";
    }
    // Each table cell becomes a line of its own, and the picture leaves an empty one, hence the
    // two line breaks in a row before "end".
    EXPECT_EQ(f.rvScroll->GetPlainText(), QStringLiteral("[Ωmega Жук\r\nleft\r\nright\r\n\r\nend]"));
    const QString held = QApplication::clipboard()->text();
    EXPECT_EQ(held, QStringLiteral("Ωmega Жук\r\nleft\r\nright\r\n\r\nend"));

    // Paste afterwards gives the same plain text again.
    f.rvScroll->Clear();
    // An ordinary paste gives no formatting now, because the command left plain text on the
    // clipboard in place of what was copied.
    f.rvScroll->Paste();
    EXPECT_EQ(f.rvScroll->GetPlainText(), QStringLiteral("Ωmega Жук\r\nleft\r\nright\r\n\r\nend"));

    // An empty clipboard pastes nothing and stays empty.
    QApplication::clipboard()->clear();
    f.rvScroll->LoadText(QStringLiteral("kept"), 0, 0);
    // The main menu has its own handler, used here in place of the popup menu's, so both are
    // covered.
    f.mnuMainPasteAsPlainTextClick();
    EXPECT_EQ(f.rvScroll->GetPlainText(), QStringLiteral("kept"));
    EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());
}

TEST_F(PageToolsTest, WordCountShowsTheStoredCounts)
{
    TfrmMain &f = Ready();
    const char *stored[] = {"12,345", "abc", "", "7", "8", "9", "10", "11", "2026-12-17", "details", "1,000"};
    // The eleven values go into properties 138 to 148, so the report name "details" lands in 147
    // and the total in 148.
    for (int i = 0; i < 11; ++i)
        f.SetProjectProperty(138 + i, QLatin1String(stored[i]));
    AnswererScope answers;
    answers->ExpectDialog(QStringLiteral("TfrmWordCount"), [](QDialog &d) {
        auto &dlg = static_cast<TfrmWordCount &>(d);
        EXPECT_FALSE(dlg.TranslationMode);
        EXPECT_EQ(dlg.fldStatsTopicsBase->text(), QStringLiteral("12,345"));
        // "abc" and the empty string are no numbers, so both counts show as 0 instead of the
        // stored text.
        EXPECT_EQ(dlg.fldStatsPopupsBase->text(), QStringLiteral("0"));
        EXPECT_EQ(dlg.fldStatsIndexBase->text(), QStringLiteral("0"));
        // The total is shown as stored and not added up: 1,000 is less than the topics' 12,345
        // alone.
        EXPECT_EQ(dlg.fldStatsTotalBase->text(), QStringLiteral("1,000"));
        EXPECT_EQ(dlg.ReportFileName, QStringLiteral("details"));
        EXPECT_EQ(dlg.labLastUpdated->text(), QStringLiteral("Last Updated: 2026-12-17"));
        EXPECT_TRUE(dlg.btnDetails->isEnabled());
        return int(mrOk);
    });
    f.mnuWordCountClick();

    f.rvScroll->LoadText(QStringLiteral("Hello, world 2024!"), 0, 0);
    // The number in the text is not counted, and a page without content gives 0.
    EXPECT_EQ(f.CountRvWords(f.rvScroll), 2);
    f.rvScroll->Clear();
    EXPECT_EQ(f.CountRvWords(f.rvScroll), 0);
}

TEST_F(PageToolsTest, AMissingStopWordFileKeepsThePagesSearchWords)
{
    TfrmMain &f = Ready();
    f.rvScroll->LoadText(QStringLiteral("the quick fox"), 0, 0);
    QString result;
    // The file does not exist, so there are no stop words and the page keeps its three words.
    f.GetWebsiteFullSearchTextWordList(f.rvScroll, PathOf(QStringLiteral("missing.txt")), QStringLiteral(" "), result);
    EXPECT_EQ(result, QStringLiteral("the,quick,fox"));
    WriteFile(QStringLiteral("ExcludeWordList.txt"), "THE\r\nfox\r\n");
    // Stop words stand one to a line and match without regard to case, so "THE" removes "the". The
    // result still holds the first list and has to be replaced, not added to.
    f.GetWebsiteFullSearchTextWordList(f.rvScroll, PathOf(QStringLiteral("ExcludeWordList.txt")), QStringLiteral(" "), result);
    EXPECT_EQ(result, QStringLiteral("quick"));
}

TEST_F(PageToolsTest, RecreatePdfDocumentStartsEachPdfAfresh)
{
    TfrmMain &f = Ready();
    // Called twice in a row, to show that it can be repeated when nothing was started in between.
    f.RecreatePdfDocument();
    f.RecreatePdfDocument();
    ASSERT_TRUE(f.PdfDocument);
    EXPECT_EQ(f.PdfDocument.use_count(), 1) << "one object";
    TPDFDocument &pdf = *f.PdfDocument;
    // These are the values each PDF starts from. The test changes some of them further down and
    // expects them back.
    EXPECT_EQ(pdf.Name, QStringLiteral("PDF"));
    EXPECT_EQ(pdf.JPEGQuality, 80);
    EXPECT_EQ(pdf.Resolution, 72);
    EXPECT_EQ(pdf.Compression, ctFlate);
    EXPECT_EQ(pdf.PageLayout, plSinglePage);
    EXPECT_EQ(pdf.PageMode, pmUseThumbs);
    EXPECT_TRUE(pdf.AutoLaunch);
    EXPECT_TRUE(pdf.AutoCreateURL);
    EXPECT_TRUE(pdf.UseScreenDC);
    EXPECT_FALSE(pdf.ProtectionEnabled);

    // A document left open is aborted; what the last run set is gone.
    pdf.FileName = PathOf(QStringLiteral("half.pdf"));
    pdf.ProtectionEnabled = true;
    pdf.Resolution = 300;
    // The document is begun and drawn on but not ended, as after an export that broke off halfway.
    pdf.BeginDoc();
    pdf.Canvas().drawText(10, 10, QStringLiteral("half"));
    f.RecreatePdfDocument();
    // From here on the checks go through f.PdfDocument and not through pdf, since the call may
    // have put another object in its place.
    EXPECT_FALSE(f.PdfDocument->Printing());
    EXPECT_TRUE(f.PdfDocument->FileName.isEmpty());
    EXPECT_FALSE(f.PdfDocument->ProtectionEnabled);
    EXPECT_EQ(f.PdfDocument->Resolution, 72);
    // Hidden files are included, so a partly written file with "half" in its name would be found
    // too.
    EXPECT_TRUE(QDir(Dir()).entryList({QStringLiteral("*half*")}, QDir::Files | QDir::Hidden).isEmpty());
}

} // namespace

namespace {

TEST_F(PageToolsTest, UnderliningWordsIsNoEditOfThePage)
{
    TfrmMain &f = Ready();
    // With live spelling off no word would be underlined, and the checks below would pass without
    // testing anything.
    ASSERT_TRUE(f.rvScroll->LiveSpelling());
    f.rvScroll->LoadText(QStringLiteral("a wrongg word"), 0, 0);
    f.rvScroll->SetModified(false);
    f.BO_RV_MODIFIED = false;
    // Ignoring the word takes its underline away. That changes what is drawn but not the page's
    // content, so the modified flag has to stay clear.
    f.RVAddictSpell31->AddToIgnoreList(QStringLiteral("wrongg"));
    EXPECT_FALSE(f.BO_RV_MODIFIED) << "before";
    f.rvScroll->RecheckSpelling();
    EXPECT_FALSE(f.BO_RV_MODIFIED) << "recheck";
    // Switching off removes the marks and switching on sets them again. The flag is checked after
    // each step, with a message that tells which one set it.
    f.rvScroll->SetLiveSpelling(false);
    EXPECT_FALSE(f.BO_RV_MODIFIED) << "off";
    f.rvScroll->SetLiveSpelling(true);
    EXPECT_FALSE(f.BO_RV_MODIFIED);
    EXPECT_FALSE(f.rvScroll->Modified());
}

} // namespace
