// The tag editor: OK checks, the lists, the related-topic dialog and placing button images.

#include "dialogs/qv_TagEditor.h"

#include "common/qv_GetResponse.h"
#include "common/qv_UITexts.h"
#include "dialogs/qv_EditLink.h"
#include "dialogs/qv_InsertImage.h"
#include "pages/qv_PageNodeData.h"
#include "platform/tree/VirtualTree.h"
#include "platform/forms/Dialogs.h"
#include "platform/system/CheckedFile.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFileDialog>
#include <QComboBox>
#include <QPushButton>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>

#include <Qsci/qscilexerhtml.h>
#include <QFontInfo>

#include <cerrno>

using namespace qv;

namespace {

// Answers message boxes with OK and dialogs with a scripted function, remembering the texts.
struct Answers {
    QStringList Messages;
    // May stay unset; each dialog is then rejected, so a test that expects no dialog needs no
    // script. Tests swap it between clicks to give different answers.
    std::function<int(QDialog &)> OnDialog;
    // These four initialisers run before the constructor body, so they catch the hooks and tables
    // as they were before this object replaced them.
    MessageBoxHook OldBox = CurrentMessageBoxHook();
    ModalHook OldModal = CurrentModalHook();
    QStringList *OldUi = UIStrings;
    QStringList *OldEnglish = EnglishUIStrings;
    // The global UIStrings and EnglishUIStrings point at this member while the object lives, so it
    // must not go away before the destructor has put the old pointers back.
    QStringList Ui;
    Answers()
    {
        // The real English table, so that the texts checked are the shipped ones.
        EXPECT_TRUE(LoadUITextTable(QStringLiteral("English"), Ui));
        UIStrings = &Ui;
        EnglishUIStrings = &Ui;
        // Both hooks capture this. The object therefore has to stay where it was built; a copy or
        // a move would leave the hooks talking to the wrong one.
        SetMessageBoxHook([this](const MessageBoxRequest &r) {
            Messages << r.text;
            return int(IDOK);
        });
        SetModalHook([this](QDialog &d) { return OnDialog ? OnDialog(d) : int(QDialog::Rejected); });
    }
    // Runs also when an ASSERT leaves the test early, so the next test does not find hooks or text
    // tables that belong to a dead object.
    ~Answers()
    {
        UIStrings = OldUi;
        EnglishUIStrings = OldEnglish;
        SetMessageBoxHook(OldBox);
        SetModalHook(OldModal);
    }
};

THHTagFields ThreeTopics()
{
    THHTagFields f;
    f.Topics = {{QStringLiteral("A"), QStringLiteral("a.html"), QString()},
                {QStringLiteral("B"), QStringLiteral("b.html"), QStringLiteral("http://b/")},
                {QStringLiteral("C"), QStringLiteral("c.html"), QString()}};
    return f;
}

} // namespace

// OK either accepts and fills TagLines, or shows one message, stays open and leaves TagLines
// empty. Each case uses a new dialog, so a result from the case before cannot pass for its own.
TEST(TagEditor, OkChecksOfThePages)
{
    Answers answers;
    {
        TfrmTagEditor dlg;
        dlg.OpenNew(THHKind::Splash);
        dlg.editSplash->setText(QStringLiteral("logo.bmp"));
        dlg.btnOKClick();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        const QStringList lines = dlg.TagLines();
        ASSERT_EQ(lines.size(), 7);
        // The test sets just the image, so the 2000 in Item2 is the value a new splash control
        // starts with.
        EXPECT_EQ(lines[5], THtmlHelpTag::ParamLine(QStringLiteral("Item2"), QStringLiteral("2000")));
    }
    struct { THHKind Kind; const char *Message; } empties[] = {
        {THHKind::KLink, "There are no Keywords. Please add some or select Cancel. Thank you."},
        {THHKind::RelatedTopics, "There are no Related Topics. Please add some or select Cancel. Thank you."},
        {THHKind::ALinkSearch, "There are no ALinks. Please add some or select Cancel. Thank you."},
        {THHKind::WinHelp, "Please select a WinHelp file and a HelpID. Thank you"},
        {THHKind::Index, "Please select an Index File or select Cancel. Thank you."},
        {THHKind::Splash, "Select an Image"},
    };
    for (const auto &e : empties) {
        SCOPED_TRACE(e.Message);
        answers.Messages.clear();
        TfrmTagEditor dlg;
        dlg.OpenNew(e.Kind);
        dlg.btnOKClick();
        EXPECT_NE(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(answers.Messages, QStringList{QString::fromUtf8(e.Message)});
        EXPECT_TRUE(dlg.TagLines().isEmpty());
    }
    {
        answers.Messages.clear();
        TfrmTagEditor dlg;
        dlg.OpenNew(THHKind::ShortCut);
        // The second page is opened first so that the refusal has something to do: OK must turn
        // back to page 0 as well as show the message.
        dlg.pcShortCut->setCurrentIndex(1);
        dlg.btnOKClick();
        EXPECT_NE(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(dlg.pcShortCut->currentIndex(), 0);
        ASSERT_EQ(answers.Messages.size(), 1);
        EXPECT_TRUE(answers.Messages[0].startsWith(QStringLiteral("Please enter a Program")));
    }
    {
        // An image button without an image is refused.
        answers.Messages.clear();
        TfrmTagEditor dlg;
        dlg.OpenNew(THHKind::CloseWindow);
        // Choosing an icon button makes the image required. With the button left as it opens, this
        // kind of control would not show that check.
        dlg.optCW.rbtnIcon->setChecked(true);
        dlg.btnOKClick();
        EXPECT_NE(dlg.result(), QDialog::Accepted);
        ASSERT_EQ(answers.Messages.size(), 1);
        EXPECT_TRUE(answers.Messages[0].startsWith(QStringLiteral("Your options suggest")));
    }
}

// A stored control is parsed into the dialog's controls and composed again from them. Comparing
// the full lines shows any field that is lost or altered on the way, not just the ones checked by
// name.
TEST(TagEditor, ReadsAStoredControlAndComposesItAgain)
{
    Answers answers;
    THHTagFields f = ThreeTopics();
    f.PopupMenu = true;
    f.Display = THHDisplay::Icon;
    f.ButtonText = QStringLiteral("Images\\x.ico");
    // The stored form is composed by the same code that OK uses, with default settings, so a
    // difference at the end comes from reading it or from the controls.
    const QStringList stored = THtmlHelpTag::Compose(THHKind::RelatedTopics, f, THHTagSettings());
    TfrmTagEditor dlg;
    dlg.OpenExisting(THHKind::RelatedTopics, stored);
    EXPECT_EQ(dlg.listRT->count(), 3);
    EXPECT_TRUE(dlg.xboxMenu->isChecked());
    EXPECT_TRUE(dlg.optRT.rbtnIcon->isChecked());
    dlg.btnOKClick();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.TagLines(), stored);

    // A WinHelp control whose window the project no longer has keeps it.
    THHTagFields w;
    w.HlpFile = QStringLiteral("a.hlp");
    w.HlpWindow = QStringLiteral("gone");
    w.HelpID = QStringLiteral("7");
    const QStringList wl = THtmlHelpTag::Compose(THHKind::WinHelp, w, THHTagSettings());
    TfrmTagEditor dw;
    // The project knows just "main", while the control names "gone". A list limited to the known
    // windows would drop the name or swap it, and OK would then change a control the author only
    // looked at.
    dw.WindowNames = {QStringLiteral("main")};
    dw.OpenExisting(THHKind::WinHelp, wl);
    dw.btnOKClick();
    EXPECT_EQ(dw.TagLines(), wl);
}

// The free tag is edited as HTML source: coloured by the HTML lexer, numbered lines, a
// fixed-pitch font; the text goes in and out line for line.
TEST(TagEditor, FreeTagIsAnHtmlSourceEditor)
{
    Answers answers;
    // The ä takes two bytes in UTF-8, so the comparison of the lines also covers text beyond
    // ASCII.
    const QStringList lines{QStringLiteral("<object id=\"x\" type=\"application/x-oleobject\">"),
                            QStringLiteral("<param name=\"Item1\" value=\"ä\">"), QStringLiteral("</object>")};
    TfrmTagEditor dlg;
    dlg.OpenExisting(THHKind::Tag, lines);
    THtmlSourceEdit &edit = *dlg.mHTML;
    EXPECT_EQ(edit.toPlainText().split(QLatin1Char('\n')), lines);
    dlg.btnOKClick();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.TagLines(), lines);

    // lexer() returns the base class; the cast proves that the HTML lexer is attached, which the
    // style numbers below depend on.
    ASSERT_TRUE(dynamic_cast<QsciLexerHTML *>(edit.lexer()));
    // Scintilla normally styles text when it is painted, and this window is not shown. Colouring
    // from 0 to -1, the end of the text, forces it now; without it the styles read below would not
    // be set yet.
    edit.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
    auto styleAt = [&](const QString &what) {
        // Scintilla positions count bytes, so the search runs in the UTF-8 form of the text. The
        // first match counts: "object" is found at 1, "type" at 15 and the opening quote of
        // "application at 20, all in the first line.
        const int at = int(edit.text().toUtf8().indexOf(what.toUtf8()));
        return int(edit.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, at));
    };
    EXPECT_EQ(styleAt(QStringLiteral("object")), QsciLexerHTML::Tag);
    EXPECT_EQ(styleAt(QStringLiteral("type")), QsciLexerHTML::Attribute);
    EXPECT_EQ(styleAt(QStringLiteral("\"application")), QsciLexerHTML::HTMLDoubleQuotedString);
    // Different style numbers alone would not help the author; the colours have to differ too.
    EXPECT_NE(edit.lexer()->color(QsciLexerHTML::Tag), edit.lexer()->color(QsciLexerHTML::Attribute));

    EXPECT_EQ(edit.marginType(0), QsciScintilla::NumberMargin);
    EXPECT_GT(edit.marginWidth(0), 0);
    EXPECT_EQ(edit.SourceFont().family(), QStringLiteral("Courier New"));
    // QFontInfo describes the font really in use after matching, while SourceFont() holds the one
    // asked for. Where Courier New is not installed, the replacement still has to be fixed-pitch.
    EXPECT_TRUE(QFontInfo(edit.SourceFont()).fixedPitch());
    // The lexer keeps a font for each style and uses it in place of the editor's, so it needs its
    // own check.
    EXPECT_TRUE(QFontInfo(edit.lexer()->font(QsciLexerHTML::Tag)).fixedPitch());
}

// Titles, pages and addresses are held in three separate lists that belong together by index.
// Whatever edits or deletes an entry has to treat all three alike, or a title ends up with the
// page of another topic.
TEST(TagEditor, RelatedTopicListsStayInStep)
{
    Answers answers;
    TfrmTagEditor dlg;
    dlg.OpenNew(THHKind::RelatedTopics);
    dlg.LoadFields(ThreeTopics());
    dlg.listRT->clearSelection();
    // clearSelection() does not reset the current row, so both are cleared to get a list with
    // nothing chosen.
    dlg.listRT->setCurrentRow(-1);

    // Delete without a selection does nothing.
    dlg.btnRTDeleteClick();
    EXPECT_EQ(dlg.listRT->count(), 3);
    EXPECT_TRUE(answers.Messages.isEmpty());

    // Edit without a selection edits the first entry and selects it.
    answers.OnDialog = [](QDialog &d) {
        auto *rt = qobject_cast<TfrmEditRelatedTopic *>(&d);
        EXPECT_NE(rt, nullptr);
        if (!rt)
            return int(QDialog::Rejected);
        EXPECT_EQ(rt->fldTitle->text(), QStringLiteral("A"));
        rt->fldTitle->setText(QStringLiteral("A2"));
        rt->fldTopic->setText(QStringLiteral("a2.html"));
        return int(QDialog::Accepted);
    };
    dlg.btnRTEditClick();
    EXPECT_EQ(dlg.listRT->currentRow(), 0);
    EXPECT_EQ(dlg.listRT->item(0)->text(), QStringLiteral("A2"));
    EXPECT_EQ(dlg.listRTPage[0], QStringLiteral("a2.html"));

    // Deleting the middle one takes its page and URL too.
    dlg.listRT->setCurrentRow(1);
    dlg.btnRTDeleteClick();
    ASSERT_EQ(dlg.listRT->count(), 2);
    EXPECT_EQ(dlg.listRTPage, (QStringList{QStringLiteral("a2.html"), QStringLiteral("c.html")}));
    EXPECT_EQ(dlg.listRTAltPage, (QStringList{QString(), QString()}));
    EXPECT_EQ(dlg.listRT->item(1)->text(), QStringLiteral("C"));

    // Empty lists say so.
    TfrmTagEditor empty;
    empty.OpenNew(THHKind::KLink);
    empty.btnKSEditClick();
    empty.btnKSDeleteClick();
    EXPECT_EQ(answers.Messages, (QStringList{QStringLiteral("There is nothing to edit."), QStringLiteral("There is nothing to delete.")}));

    // Keywords: Add through the prompt, an empty answer adds nothing.
    answers.OnDialog = [](QDialog &d) {
        auto *p = qobject_cast<TfrmGetResponse *>(&d);
        if (!p)
            return int(QDialog::Rejected);
        EXPECT_FALSE(p->btnHelp->isVisible());
        p->editText->setText(QStringLiteral("kw"));
        return int(QDialog::Accepted);
    };
    empty.btnKSAddClick();
    // This prompt is accepted, not cancelled, but with its text cleared. The count stays at 1, so
    // it is the empty text that stops the keyword.
    answers.OnDialog = [](QDialog &d) {
        if (auto *p = qobject_cast<TfrmGetResponse *>(&d))
            p->editText->clear();
        return int(QDialog::Accepted);
    };
    empty.btnKSAddClick();
    ASSERT_EQ(empty.listKS->count(), 1);
    EXPECT_EQ(empty.listKS->item(0)->text(), QStringLiteral("kw"));
}

// The first OK is refused with one message and the same dialog can then be completed, so a refusal
// must leave it usable.
TEST(TagEditor, RelatedTopicDialogNeedsATopic)
{
    Answers answers;
    TfrmEditRelatedTopic dlg;
    dlg.btnOKClick();
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    ASSERT_EQ(answers.Messages.size(), 1);
    EXPECT_TRUE(answers.Messages[0].contains(QStringLiteral("link this Related Topic too")));
    dlg.fldTopic->setText(QStringLiteral("intro.html"));
    dlg.btnOKClick();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);

    // The page picker fills the topic and the title.
    TfrmEditRelatedTopic picked;
    // The callback writes both values through its references and returns true for "chosen". With
    // it set, no dialog is needed to fill the two fields.
    picked.PickTopic = [](QString &target, QString &title) {
        target = QStringLiteral("p.html");
        title = QStringLiteral("P");
        return true;
    };
    picked.fldTopicButtonClick();
    EXPECT_EQ(picked.fldTopic->text(), QStringLiteral("p.html"));
    EXPECT_EQ(picked.fldTitle->text(), QStringLiteral("P"));
}

// Without a PickTopic callback, the button opens the link dialog cut down to choosing a topic. The
// contents tree reaches it through the shared LinkDialogHost().
TEST(TagEditor, RelatedTopicPickerIsTheLinkDialogInPickerMode)
{
    Answers answers;
    // A main contents tree of two topics, as the main window holds it.
    VirtualTree mainC;
    // The node type is set before the first AddChild, because GetNodeData is used on each new node
    // straight away.
    mainC.SetNodeDataType<TPageNodeData>();
    for (const char *cs : {"intro", "setup"}) {
        TPageNodeData *d = mainC.GetNodeData<TPageNodeData>(mainC.AddChild());
        d->ContextString = QString::fromLatin1(cs);
        d->Title = d->ContextString.toUpper();
        d->PageKind = 1;
    }
    // LinkDialogHost() hands out shared state, and Contents is about to point at a local tree. The
    // copy is put back at the end so that a later test does not follow a pointer to a destroyed
    // tree.
    TLinkDialogHost saved = LinkDialogHost();
    LinkDialogHost().Contents = &mainC;
    int opened = 0;
    // Checks the picker's look on both openings: the panels and the two tabs that have no use for
    // picking must be gone, and the dialog's own tree must hold both topics.
    answers.OnDialog = [&](QDialog &d) {
        auto *link = dynamic_cast<TfrmEditLink *>(&d);
        if (!link)
            return int(QDialog::Rejected);
        ++opened;
        EXPECT_EQ(link->windowTitle(), QStringLiteral("Pick Topic"));
        EXPECT_TRUE(link->labOriginalCS->text().isEmpty());
        EXPECT_TRUE(link->pnlTop->isHidden());
        EXPECT_TRUE(link->pnlMid->isHidden());
        EXPECT_FALSE(link->pc->isTabVisible(link->pc->indexOf(link->tsPopups)));
        EXPECT_FALSE(link->pc->isTabVisible(link->pc->indexOf(link->tsAdvanced)));
        EXPECT_EQ(link->vtC->TotalCount(), 2);
        // The fields are filled in both rounds, also in the one that is cancelled. That makes the
        // result code the only difference, so "kept" can survive only if the caller looks at it.
        link->fldLinkTo->setText(QStringLiteral("setup"));
        link->fldChosenTitle->setText(QStringLiteral("SETUP"));
        return opened == 1 ? int(mrOk) : int(mrCancel);
    };
    TfrmTagEditor editor;
    editor.OpenNew(THHKind::RelatedTopics);
    // The tag editor is passed as parent, as when the dialog is opened from it, and PickTopic
    // stays unset so that the button takes the link dialog path.
    TfrmEditRelatedTopic dlg(&editor);
    dlg.fldTopicButtonClick();
    EXPECT_EQ(dlg.fldTopic->text(), QStringLiteral("setup"));
    EXPECT_EQ(dlg.fldTitle->text(), QStringLiteral("SETUP"));
    // Cancelled: the fields keep what they hold.
    dlg.fldTopic->setText(QStringLiteral("kept"));
    dlg.fldTopicButtonClick();
    EXPECT_EQ(dlg.fldTopic->text(), QStringLiteral("kept"));
    EXPECT_EQ(opened, 2);
    LinkDialogHost() = saved;
}

class TagImages : public test::TempDirTest {};

TEST_F(TagImages, FilePickersFillTheirFields)
{
    Answers answers;
    const QString html = PathOf(QStringLiteral("HtmlHelp"));
    ASSERT_TRUE(QDir().mkpath(html));
    // WriteFile gives back the full path, which is what the scripted file dialog selects below.
    const QString program = WriteFile(QStringLiteral("tools/calc.exe"), "MZ");
    const QString hlp = WriteFile(QStringLiteral("old/Guide.hlp"), "?_");
    const QString hhk = WriteFile(QStringLiteral("Index.hhk"), "<html>");
    TfrmTagEditor dlg;
    // The folder in which each picker has to open.
    dlg.DirHtmlHelp = html;
    // Member pointers name the click handler and the field of each case, so one loop drives three
    // pickers that differ in title, filter and what they show.
    struct Case {
        THHKind Kind;
        void (TfrmTagEditor::*Click)();
        QLineEdit *TfrmTagEditor::*Field;
        const char *Title, *Filter;
        QString File, Shown;
    } cases[] = {
        {THHKind::ShortCut, &TfrmTagEditor::editSCProgramButtonClick, &TfrmTagEditor::editSCProgram, "Select a Program",
         "Executables (*.exe)", program, QStringLiteral("calc.exe")},
        {THHKind::WinHelp, &TfrmTagEditor::editWTHelpFileButtonClick, &TfrmTagEditor::editWTHelpFile,
         "Select a WinHelp File", "Help Files (*.hlp)", hlp, hlp},
        {THHKind::Index, &TfrmTagEditor::editIndexPathButtonClick, &TfrmTagEditor::editIndexPath, "Select an Index File",
         "Index File (*.hhk)", hhk, hhk},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Title);
        dlg.OpenNew(c.Kind);
        QLineEdit *field = dlg.*c.Field;
        QString title, start;
        QStringList filters;
        answers.OnDialog = [&](QDialog &d) {
            auto &f = static_cast<QFileDialog &>(d);
            // The name identifies the dialog as an open-file dialog. The cast above is unchecked
            // and relies on each of these buttons opening a QFileDialog.
            EXPECT_EQ(d.objectName(), QStringLiteral("GetOpenFileName"));
            title = f.windowTitle();
            filters = f.nameFilters();
            start = f.directory().absolutePath();
            f.selectFile(c.File);
            return int(mrOk);
        };
        (dlg.*c.Click)();
        EXPECT_EQ(title, QString::fromLatin1(c.Title));
        EXPECT_TRUE(filters.join(QLatin1Char(';')).contains(QString::fromLatin1(c.Filter))) << filters.join(QLatin1Char(';')).toStdString();
        // Both sides are written by QDir, so a difference in the spelling of the path does not
        // count.
        EXPECT_EQ(start, QDir(html).absolutePath());
        EXPECT_EQ(field->text(), c.Shown);

        // Cancelled, or a file that does not exist: the field keeps its text.
        answers.OnDialog = [](QDialog &) { return int(mrCancel); };
        (dlg.*c.Click)();
        EXPECT_EQ(field->text(), c.Shown);
    }
    EXPECT_TRUE(answers.Messages.isEmpty());
}

// An image for this kind is copied to the Images folder, named in the field relative to HtmlHelp,
// and entered in the project's file list.
TEST_F(TagImages, RelatedTopicsIconGoesToImagesAndIsListedOnce)
{
    Answers answers;
    const QString html = PathOf(QStringLiteral("HtmlHelp"));
    ASSERT_TRUE(QDir().mkpath(html + QStringLiteral("/Images")));
    const QString outside = WriteFile(QStringLiteral("b.ico"), "icon");
    // Stands for the project's stored file list: the two functions below read and replace it, and
    // writes counts how often it is stored.
    QString hhp = QStringLiteral("?extra.css\r\n");
    int writes = 0;
    TfrmTagEditor dlg;
    dlg.DirHtmlHelp = html;
    dlg.ReadHhpFiles = [&] { return hhp; };
    dlg.WriteHhpFiles = [&](const QString &t) { hhp = t; ++writes; };
    dlg.OpenNew(THHKind::RelatedTopics);
    dlg.optRT.rbtnIcon->setChecked(true);
    dlg.TakeButtonImage(outside);
    EXPECT_EQ(dlg.optRT.editButton->text(), QStringLiteral("Images\\b.ico"));
    EXPECT_TRUE(QFile::exists(html + QStringLiteral("/Images/b.ico")));
    // The image is now both in the folder and in the list. Taking it again must not add a second
    // entry, and must not even store the list, so writes stays at 1.
    dlg.TakeButtonImage(outside);
    // Entries are separated by line ends. The list already ended with one, so the new entry
    // follows directly and no empty line appears between them.
    EXPECT_EQ(hhp, QStringLiteral("?extra.css\r\nImages\\b.ico"));
    EXPECT_EQ(writes, 1);
    EXPECT_TRUE(answers.Messages.isEmpty());

    // One already in the images folder: nothing copied, the list untouched.
    const QString inside = html + QStringLiteral("/Images/c.ico");
    // Opening for writing creates an empty file, and the temporary QFile closes it at the end of
    // the statement.
    ASSERT_TRUE(QFile(inside).open(QIODevice::WriteOnly));
    // Written in another case than the real file. File names are compared without regard to case,
    // so this entry counts as the same image and the list stays as it is.
    QString list = QStringLiteral("images\\C.ICO");
    const TPlacedImage p = PlaceTagImage(inside, true, html, list);
    EXPECT_FALSE(p.Copied);
    EXPECT_EQ(p.FieldText, QStringLiteral("Images\\c.ico"));
    EXPECT_EQ(list, QStringLiteral("images\\C.ICO"));

    // The old one-line form of the list is read too.
    QString old = QStringLiteral("a.css") + QChar(0x25D9) + QChar(0x266A) + QStringLiteral("Images\\c.ico");
    PlaceTagImage(inside, true, html, old);
    EXPECT_EQ(old, QStringLiteral("a.css") + QChar(0x25D9) + QChar(0x266A) + QStringLiteral("Images\\c.ico"));
}

// A bitmap for this kind goes straight into HtmlHelp, so the field holds the bare name without
// "Images\", and the author is told of the copy.
TEST_F(TagImages, CloseWindowBitmapGoesToHtmlHelpWithTheNotice)
{
    Answers answers;
    const QString html = PathOf(QStringLiteral("HtmlHelp"));
    ASSERT_TRUE(QDir().mkpath(html));
    const QString outside = WriteFile(QStringLiteral("x.bmp"), "BM");
    TfrmTagEditor dlg;
    dlg.DirHtmlHelp = html;
    dlg.OpenNew(THHKind::CloseWindow);
    dlg.optCW.rbtnBitmap->setChecked(true);
    dlg.TakeButtonImage(outside);
    EXPECT_EQ(dlg.optCW.editButton->text(), QStringLiteral("x.bmp"));
    EXPECT_TRUE(QFile::exists(html + QStringLiteral("/x.bmp")));
    ASSERT_EQ(answers.Messages.size(), 1);
    EXPECT_TRUE(answers.Messages[0].startsWith(QStringLiteral("Your Image has been copied")));
    answers.Messages.clear();
    // The file already lies in the target folder. Nothing has to be copied, so no notice may
    // appear.
    dlg.TakeButtonImage(html + QStringLiteral("/x.bmp"));
    EXPECT_TRUE(answers.Messages.isEmpty());
}

// When the copy fails, nothing may look as if it had worked: the field stays empty, the file list
// is not stored, no partial file is left, and one message tells the author.
TEST_F(TagImages, AFailedCopyIsReportedAndListsNothing)
{
    const struct {
        const char *what;
        bool fullDisk;
        QString reason;
    } cases[] = {
        // "HtmlHelp" is a file here, so no Images folder can be made inside it.
        {"no Images folder", false, QString()},
        // The copy once passed half-written for whole; the message now says why it failed.
        {"a full disk", true, QStringLiteral("the disk is full")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Answers answers;
        const QString html = c.fullDisk ? Dir() + QStringLiteral("/Full") : WriteFile(QStringLiteral("HtmlHelp"), "not a folder");
        const QString outside = WriteFile(QStringLiteral("b.ico"), "icon");
        QString hhp;
        bool wrote = false;
        TfrmTagEditor dlg;
        dlg.DirHtmlHelp = html;
        dlg.ReadHhpFiles = [&] { return hhp; };
        dlg.WriteHhpFiles = [&](const QString &) { wrote = true; };
        dlg.OpenNew(THHKind::RelatedTopics);
        dlg.optRT.rbtnIcon->setChecked(true);
        // Replaces the low-level write with one that fails as the system call does on a full disk:
        // -1 with errno set to ENOSPC. The message has to be built from that errno.
        if (c.fullDisk)
            CheckedFile::SetWriteFunctionForTesting([](int, const void *, size_t) -> ssize_t {
                errno = ENOSPC;
                return -1;
            });
        dlg.TakeButtonImage(outside);
        // Put back before the checks, since a failed ASSERT returns at once and would leave later
        // tests with a disk that is always full.
        CheckedFile::SetWriteFunctionForTesting(nullptr);
        EXPECT_FALSE(wrote);
        EXPECT_TRUE(dlg.optRT.editButton->text().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(html + QStringLiteral("/Images/b.ico")));
        ASSERT_EQ(answers.Messages.size(), 1);
        EXPECT_TRUE(answers.Messages[0].contains(QStringLiteral("could not be copied"))) << answers.Messages[0].toStdString();
        EXPECT_TRUE(answers.Messages[0].contains(c.reason)) << answers.Messages[0].toStdString();
    }
}

TEST(TagEditor, HelpOpensAtThePageContext)
{
    // The numbers do not follow the order in which the kinds are listed elsewhere, so each pair is
    // written out. They have to match the topics in the help file, or Help opens the wrong page.
    struct { THHKind Kind; int Context; } rows[] = {
        {THHKind::Tag, 10230},   {THHKind::ShortCut, 10231}, {THHKind::RelatedTopics, 10232}, {THHKind::CloseWindow, 10233},
        {THHKind::ALinkSearch, 10234}, {THHKind::Splash, 10235}, {THHKind::WinHelp, 10236}, {THHKind::KLink, 10237},
        {THHKind::Index, 10238}, {THHKind::TCard, 10239},
    };
    for (const auto &r : rows) {
        TfrmTagEditor dlg;
        dlg.OpenNew(r.Kind);
        EXPECT_EQ(dlg.HelpContext(), r.Context);
    }
    // Without a help file the author is told so.
    Answers answers;
    SetProgramHelpFile(QStringLiteral("/nonexistent/help.chm"));
    TfrmTagEditor dlg;
    dlg.btnHelp->click();
    // Reset before the ASSERT below, which could return early and leave the missing path set for
    // the tests that follow.
    SetProgramHelpFile(QString());
    ASSERT_EQ(answers.Messages.size(), 1);
    EXPECT_TRUE(answers.Messages[0].contains(QStringLiteral("help file")));
}

TEST(TagEditor, WinHelpTestPassesEachValueAsItsOwnArgument)
{
    // The arguments form a list and not a command line, so "a b.hlp" stays one argument without
    // quotes. An empty window name adds no -w.
    EXPECT_EQ(WinHelpTestArguments(false, QString(), QStringLiteral("12"), QStringLiteral("a b.hlp")),
              (QStringList{QStringLiteral("-n"), QStringLiteral("12"), QStringLiteral("a b.hlp")}));
    // With the first parameter true, -p is passed and the window is left out, even though "main"
    // was given.
    EXPECT_EQ(WinHelpTestArguments(true, QStringLiteral("main"), QStringLiteral("1"), QStringLiteral("f.hlp")),
              (QStringList{QStringLiteral("-p"), QStringLiteral("-n"), QStringLiteral("1"), QStringLiteral("f.hlp")}));
    // The HelpID is handed over as typed. "7 -x evil" remains one value after -n and is not split
    // at its spaces into further options.
    EXPECT_EQ(WinHelpTestArguments(false, QStringLiteral("main"), QStringLiteral("7 -x evil"), QStringLiteral("f.hlp")),
              (QStringList{QStringLiteral("-w"), QStringLiteral("main"), QStringLiteral("-n"), QStringLiteral("7 -x evil"),
                           QStringLiteral("f.hlp")}));

    Answers answers;
    TfrmTagEditor dlg;
    dlg.OpenNew(THHKind::WinHelp);
    QString program;
    QStringList args;
    // Records the call and reports success, so no process is started.
    dlg.StartProgram = [&](const QString &p, const QStringList &a) {
        program = p;
        args = a;
        return true;
    };
    // The test button checks the same fields as OK and uses the same message, before it looks for
    // a viewer.
    dlg.btnTestWinHelpClick();
    EXPECT_EQ(answers.Messages, QStringList{QStringLiteral("Please select a WinHelp file and a HelpID. Thank you")});
    dlg.editWTHelpFile->setText(QStringLiteral("x.hlp"));
    dlg.editWTHelpID->setText(QStringLiteral("5"));
    answers.Messages.clear();
    dlg.btnTestWinHelpClick();
    ASSERT_EQ(answers.Messages.size(), 1);
    EXPECT_TRUE(answers.Messages[0].startsWith(QStringLiteral("No program for showing WinHelp")));
    // Both fields are filled but no viewer is set, so the author gets a message and StartProgram
    // must not have been called.
    EXPECT_TRUE(program.isEmpty());
    dlg.WinHelpViewer = QStringLiteral("/usr/bin/hlpview");
    dlg.btnTestWinHelpClick();
    EXPECT_EQ(program, QStringLiteral("/usr/bin/hlpview"));
    // No window and no pop-up were chosen, so neither -w nor -p appears.
    EXPECT_EQ(args, (QStringList{QStringLiteral("-n"), QStringLiteral("5"), QStringLiteral("x.hlp")}));
}
