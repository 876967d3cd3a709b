// The six documents of the printed-document options: loading (huge and damaged blobs),
// saving, pictures (inserting, the picture target, dressing after load, resizing) and the
// font boxes.
#include "DataFixture.h"
#include "LogCapture.h"
#include "ScriptedAnswerer.h"
#include "dialogs/qv_DialogRichText.h"
#include "dialogs/qv_DialogRichTextImages.h"
#include "dialogs/qv_HotImage.h"
#include "dialogs/qv_InsertImage.h"
#include "editor/qv_EditorAdaptations.h"
#include "platform/richtext/RVStream.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RichViewEdit.h"
#include "settings/qv_Doc.h"
#include "settings/qv_DocHT.h"
#include "settings/qv_DocPages.h"
#include "settings/qv_OptionsShared.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

// Counts calls of the beep hook. It is shared by the whole program, so SetUp sets it back to zero
// for each test.
int g_beeps = 0;

// Ties a document's blob column to its date column, to the code its load errors are logged under
// and to the short name used in the size warning.
struct DocumentColumn {
    const char *Blob, *Date, *Code, *Short;
};
// Tests index the saved dates by this order, with 2 for the header and 3 for the footer. Appendix
// and BackCover share the code F8AN14, so a log line with that code does not tell which of them
// failed.
const DocumentColumn kDocuments[] = {{"FrontCover", "FrontCoverModified", "F8AN10", "FC"},
                                     {"Foreword", "ForewordModified", "F8AN11", "FW"},
                                     {"Header", "HeaderModified", "F8AN12", "Header"},
                                     {"Footer", "FooterModified", "F8AN13", "Footer"},
                                     {"Appendix", "AppendixModified", "F8AN14", "Appendix"},
                                     {"BackCover", "BackCoverModified", "F8AN14", "BC"}};

// Works on the Documentation table: SetUp fills the six documents, a test builds the dialog with
// Make and clicks OK or cancels, and Column or Blob then reads what the database holds.
class DocEditorsTest : public DataTest {
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        // The global settings pointer is aimed at this fixture's host, so the earlier value is
        // kept and put back in TearDown before the host goes away.
        savedKxIni = qv::kxIni;
        qv::kxIni = &host.ini;
        InstallEditorAdaptations();
        // HotImage creates its controls by class name through the registry, so the class has to be
        // registered before a test builds a document with pictures.
        RegisterHotImageClass();
        ScriptedAnswerer::Global().Reset();
        ScriptedAnswerer::Global().Install();
        OptionsSeams().ShowHelp = [](QWidget *, int) { return true; };
        // If the project does not open, the assertion leaves SetUp at once. GoogleTest then skips
        // the test body but still runs TearDown, so the cleanup there must cope with a
        // half-finished setup.
        ASSERT_TRUE(Open(MakeProject(QStringLiteral("Doc"))));
        host.ini.DirSharedImages = Dir() + "/Doc/Images";
        QDir().mkpath(host.ini.DirSharedImages);
        SetDialogBeepHook([] { ++g_beeps; });
        g_beeps = 0;
        // A fixed date in the past makes any new stamp differ from it, however fast the test runs.
        const QDateTime stamp(QDate(2020, 1, 2), QTime(3, 4, 5));
        for (const DocumentColumn &c : kDocuments) {
            SetColumn(c.Blob, Document(QStringLiteral("%1 text").arg(QLatin1String(c.Blob))));
            SetColumn(c.Date, stamp);
        }
    }
    void TearDown() override
    {
        SetDialogBeepHook(nullptr);
        ScriptedAnswerer::Global().VerifyAllUsed();
        ScriptedAnswerer::Global().Uninstall();
        OptionsSeams() = {};
        qv::kxIni = savedKxIni;
        DataTest::TearDown();
    }
    std::unique_ptr<TfrmDoc> Make(TDocWindowParts parts = {})
    {
        // FormShow is called directly, so the documents are loaded without a visible window. Tests
        // that depend on focus call show as well.
        auto d = std::make_unique<TfrmDoc>(host, *dmod, nullptr, std::move(parts));
        d->FormShow();
        return d;
    }
    // A document of one paragraph; extra text styles nobody uses make it larger.
    static QByteArray Document(const QString &text, int unusedStyles = 0)
    {
        // The text uses style 0, so the added styles serve only as removable bulk. Their sizes
        // cycle from 8 to 37: style 29 gets 37 and style 30 gets 8 again.
        RVDocument doc(MakeDocEditorStyle());
        for (int i = 0; i < unusedStyles; ++i) {
            RVTextStyle s;
            s.StyleName = QStringLiteral("Unused %1").arg(i);
            s.Size = 8 + i % 30;
            doc.Style().TextStyles.Add(s);
        }
        doc.AddNL(text, 0, 0);
        return RVStream::SaveRVF(doc);
    }
    // A document of exactly `size` bytes (with unused styles in it).
    static QByteArray DocumentOfSize(int size)
    {
        // Measures a document with 1000 letters, then adds one letter for each missing byte. If
        // the probe came to 60000 bytes and 100000 were wanted, the second text would have 41000
        // letters. This holds only while each letter costs exactly one byte and nothing else
        // grows, which the last check confirms.
        const QByteArray probe = Document(QString(1000, QLatin1Char('x')), 400);
        EXPECT_LT(probe.size(), size);
        const QByteArray exact = Document(QString(1000 + size - int(probe.size()), QLatin1Char('x')), 400);
        EXPECT_EQ(exact.size(), size);
        return exact;
    }
    QVariant Column(const char *column)
    {
        DataSet d(&dmod->db);
        d.SetCommandText(QStringLiteral("select %1 from Documentation").arg(QLatin1String(column)));
        d.Open();
        // NULL comes back as an invalid variant, so a column that was never filled can be told
        // from one holding an empty value.
        return d.Fields(0).IsNull() ? QVariant() : d.Fields(0).Value();
    }
    QByteArray Blob(const char *column)
    {
        DataSet d(&dmod->db);
        d.SetCommandText(QStringLiteral("select %1 from Documentation").arg(QLatin1String(column)));
        d.Open();
        return d.Fields(0).AsBytes();
    }
    void SetColumn(const char *column, const QVariant &v)
    {
        dmod->db.Execute(QStringLiteral("UPDATE Documentation SET %1 = :V").arg(QLatin1String(column)), {{QStringLiteral("V"), v}});
        // The UPDATE goes around the dataset, which is requeried so that a dialog made next loads
        // the new value.
        dmod->dsDoc.Requery();
    }
    QString SharedPicture(const char *name, QSize size)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        const QString path = host.ini.DirSharedImages + "/" + name;
        EXPECT_TRUE(image.save(path));
        return path;
    }
    static std::unique_ptr<RVControl> HotImage(const char *name, QSize size, int resized = 0)
    {
        // The control is built from properties alone and has no picture yet; finding the image by
        // its name is left to the dialog's load.
        auto c = RVControlRegistry::Instance().Create("TqvHotImage");
        c->SetProperty("ImageName", QString::fromLatin1(name));
        c->SetProperty("Width", qlonglong(size.width()));
        c->SetProperty("Height", qlonglong(size.height()));
        // HelpContext carries the mark that the author resized the picture. With 1 the load is
        // expected to make the picture at the control's size, with 0 to keep the file's size and
        // stretch it.
        c->SetProperty("HelpContext", qlonglong(resized));
        return c;
    }
    // Gives the first control with that name, or null. The cast also gives null for items without
    // a control, so text items are skipped. The editor keeps ownership of the result.
    static TqvHotImage *ImageNamed(RichViewEdit &ed, const QString &name)
    {
        for (int i = 0; i < ed.ItemCount(); ++i)
            if (auto *c = dynamic_cast<TqvHotImage *>(ed.GetItemControl(i)); c && c->ImageName() == name)
                return c;
        return nullptr;
    }
    void AnswerInsertImage(const QString &file)
    {
        // The cast to TfrmInsertImage relies on the answer being given to the dialog of that class
        // name. The path is captured by value because the dialog opens later, when the picture
        // command runs.
        ScriptedAnswerer::Global().ExpectDialog("TfrmInsertImage", [file](QDialog &dlg) {
            auto &insert = static_cast<TfrmInsertImage &>(dlg);
            insert.SetCurrentFolder(QFileInfo(file).path());
            insert.SelectFile(file);
            return int(mrOk);
        });
    }
    // The default "(missing)" lets a test tell an absent key from one stored empty.
    QString Ide(const char *key) { return ReadIniString(host.ini.IniFile, "IDE", QLatin1String(key), "(missing)"); }

    TIniSettings *savedKxIni = nullptr;
};

TEST_F(DocEditorsTest, OkWithoutChangesRewritesTheSixDocumentsAndKeepsTheirDates)
{
    // The dates are read before the dialog exists, so the comparison covers loading as well as
    // storing.
    QStringList dates;
    for (const DocumentColumn &c : kDocuments)
        dates << Column(c.Date).toString();
    auto d = Make();
    EXPECT_EQ(d->CurrentEditor(), d->rvFrontCover());
    EXPECT_EQ(d->rvAppendix()->GetItemText(0), "Appendix text");
    EXPECT_EQ(d->rvFooter()->GetItemText(0), "Footer text");
    d->btnOKClick();
    ASSERT_EQ(d->result(), mrOk);
    QStringList after;
    for (const DocumentColumn &c : kDocuments) {
        after << Column(c.Date).toString();
        const QByteArray blob = Blob(c.Blob);
        // "PK" is how a ZIP file begins, so this checks that the documents are written as plain
        // RVF and not packed.
        EXPECT_FALSE(blob.startsWith("PK")) << c.Blob;
        const RVDocument doc = RVStream::ReadRVF(blob, RVStyle());
        ASSERT_EQ(doc.ItemCount(), 1) << c.Blob;
        EXPECT_EQ(doc.Items()[0].Text, QStringLiteral("%1 text").arg(QLatin1String(c.Blob)));
    }
    EXPECT_EQ(after, dates);

    // Typing into one editor stamps only its document.
    auto again = Make();
    again->rvFooter()->InsertText("more ");
    again->btnOKClick();
    // Only the footer was edited, so its date moves while the header's keeps the value from before
    // the first dialog, although OK ran twice.
    EXPECT_NE(Column("FooterModified").toString(), dates[3]);
    EXPECT_EQ(Column("HeaderModified").toString(), dates[2]);
}

// The limit lies between the two sizes: 100000 bytes load without a warning and keep their date,
// while 100001 bytes are reduced and stamped although the author typed nothing.
TEST_F(DocEditorsTest, AHugeDocumentLosesItsUnusedStylesAndIsStampedOnOk)
{
    const QByteArray exact = DocumentOfSize(100000);
    const QByteArray huge = DocumentOfSize(100001);
    for (const DocumentColumn &c : kDocuments) {
        SCOPED_TRACE(c.Blob);
        const QString warning = QStringLiteral("WARNING - %1 seems huge - attempting to reduce it.").arg(QLatin1String(c.Short));
        SetColumn(c.Blob, exact);
        const QString date = Column(c.Date).toString();
        {
            // The capture starts before the dialog is made because the warning is logged during
            // loading. The block closes both before the second size is tried.
            LogCapture log;
            auto d = Make();
            EXPECT_FALSE(log.Contains(warning));
            d->btnOKClick();
        }
        EXPECT_EQ(Column(c.Date).toString(), date);
        SetColumn(c.Blob, huge);
        {
            LogCapture log;
            auto d = Make();
            EXPECT_TRUE(log.Lines().contains(warning));
            d->btnOKClick();
        }
        EXPECT_NE(Column(c.Date).toString(), date);
        const QByteArray saved = Blob(c.Blob);
        // Dropping 400 unused styles has to save well over the single byte above the limit; the
        // margin of 10000 shows that the styles themselves went.
        EXPECT_LT(saved.size(), huge.size() - 10000);
        // One style is left, the one the text uses.
        EXPECT_EQ(RVStream::ReadRVF(saved, RVStyle()).Style().TextStyles.Count(), 1);
        // A small document is put back so that the next round has just one large document and its
        // warning cannot come from this one.
        SetColumn(c.Blob, Document("small"));
    }
}

TEST_F(DocEditorsTest, ADamagedDocumentOpensEmptyAndIsKeptByteForByte)
{
    // The data begins with the letters RVF but cannot be read as a document, so the load has to
    // fail inside the reader. It is 54 bytes long: 14 of text and 40 of filler.
    const QByteArray damaged = QByteArray("RVF-not-really") + QByteArray(40, '\x07');
    SetColumn("FrontCover", damaged);
    SetColumn("Appendix", damaged);
    const QString date = Column("FrontCoverModified").toString();
    LogCapture log;
    auto d = Make();
    EXPECT_TRUE(d->rvFrontCover()->IsEmptyDocument());
    // One failed load must not stop the others: the foreword follows the damaged cover and the
    // back cover follows the damaged appendix.
    EXPECT_EQ(d->rvForeword()->GetItemText(0), "Foreword text");
    EXPECT_EQ(d->rvBackCover()->GetItemText(0), "BackCover text");
    EXPECT_EQ(log.Lines().filter("Compile InsertRVFFromStreamEd F8AN10 exception: ").size(), 1);
    EXPECT_EQ(log.Lines().filter("* EXCEPT Compile InsertRVFFromStreamEd F8AN10: ").size(), 1);
    // The back cover is logged under the same code, so a count of one means that the appendix
    // failed and the back cover did not.
    EXPECT_EQ(log.Lines().filter("Compile InsertRVFFromStreamEd F8AN14 exception: ").size(), 1);
    d->btnOKClick();
    ASSERT_EQ(d->result(), mrOk);
    // The editor was empty when OK was clicked, and writing that out would have destroyed the
    // stored bytes. Hex text keeps a failure message readable.
    EXPECT_EQ(Blob("FrontCover").toHex(), damaged.toHex());
    EXPECT_EQ(Blob("Appendix").toHex(), damaged.toHex());
    EXPECT_EQ(Column("FrontCoverModified").toString(), date);

    // New content written into the emptied editor replaces the damaged document.
    auto again = Make();
    // An edit is what lifts the protection: once the author has typed, the editor's content counts
    // and the old bytes may go.
    again->rvFrontCover()->InsertText("A new cover");
    again->btnOKClick();
    EXPECT_EQ(RVStream::ReadRVF(Blob("FrontCover"), RVStyle()).Items()[0].Text, "A new cover");
}

TEST_F(DocEditorsTest, PastedPicturesOfTheCoverGoToTheImagesFolderTheOthersStayInTheirStream)
{
    // Declared before the dialog because the part below holds a reference to it and the dialog
    // must not outlive the list.
    QStringList saved;
    TDocWindowParts parts;
    // Replaces the step that writes unknown pictures to the images folder with one that notes
    // which editor it was called for.
    parts.SaveAllUnknownImages = [&saved](RichViewEdit &editor) { saved << editor.objectName(); };
    auto d = Make(parts);
    QImage pixels(8, 8, QImage::Format_RGB32);
    pixels.fill(Qt::blue);
    RVPicture picture = RVPicture::FromImage(pixels);
    d->rvAppendix()->InsertPicture("pasted", picture);
    d->btnOKClick();
    EXPECT_EQ(saved, QStringList({"rvFrontCover"}));
    const RVDocument appendix = RVStream::ReadRVF(Blob("Appendix"), RVStyle());
    // A picture item with data proves that the bytes travel inside the appendix's stream and do
    // not depend on a file.
    bool hasPicture = false;
    for (const RVItem &item : appendix.Items())
        hasPicture = hasPicture || (item.StyleNo == rvsPicture && !item.Picture.Data.isEmpty());
    EXPECT_TRUE(hasPicture);
}

TEST_F(DocEditorsTest, LoadedPicturesAreShownFromTheirFiles)
{
    // The file sizes differ from the control sizes used below, 40 by 20 against 80 by 40 and 30 by
    // 15 against 60 by 45, so each check can tell which of the two was used. No file is made for
    // gone.png.
    SharedPicture("resized.png", {40, 20});
    SharedPicture("plain.png", {30, 15});
    {
        RVDocument doc(MakeDocEditorStyle());
        doc.AddNL("Cover", 0, 0);
        doc.AddControl("resized.png", HotImage("resized.png", {80, 40}, 1), 0);
        doc.AddControl("plain.png", HotImage("plain.png", {60, 45}), 0);
        doc.AddControl("gone.png", HotImage("gone.png", {50, 40}), 0);
        SetColumn("FrontCover", RVStream::SaveRVF(doc));
        SetColumn("Footer", RVStream::SaveRVF(doc));
    }
    // The dialog gets a bare pointer to the template, so the template is declared first and
    // destroyed last. Its cursor value of 101 is the trace that shows the loaded images were
    // dressed from it.
    auto templ = std::make_unique<RVControl>("TqvHotImage");
    templ->SetProperty("HotSpotCursor", qlonglong(101));
    TDocWindowParts parts;
    parts.ImageTemplate = templ.get();
    auto d = Make(parts);
    for (RichViewEdit *ed : {d->rvFrontCover(), d->rvFooter()}) {
        SCOPED_TRACE(ed->objectName().toStdString());
        TqvHotImage *resized = ImageNamed(*ed, "resized.png");
        ASSERT_NE(resized, nullptr);
        // Marked as resized, so the picture is made at 80 by 40, while ActualWidth keeps the
        // file's own 40.
        EXPECT_EQ(resized->Picture.size(), QSize(80, 40));
        EXPECT_EQ(resized->IntProp("ActualWidth"), 40);
        EXPECT_TRUE(resized->OnClick && resized->OnEndDock);
        EXPECT_EQ(resized->IntProp("HotSpotCursor"), 101);
        TqvHotImage *plain = ImageNamed(*ed, "plain.png");
        ASSERT_NE(plain, nullptr);
        // Not marked as resized, so the picture stays at the file's 30 by 15 and Stretch fills the
        // 60 by 45 control.
        EXPECT_EQ(plain->Picture.size(), QSize(30, 15));
        EXPECT_EQ(QSize(plain->Width(), plain->Height()), QSize(60, 45));
        EXPECT_EQ(plain->IntProp("ActualWidth"), 30);
        EXPECT_EQ(plain->IntProp("ActualHeight"), 15);
        EXPECT_TRUE(plain->BoolProp("Stretch"));
        TqvHotImage *gone = ImageNamed(*ed, "gone.png");
        ASSERT_NE(gone, nullptr);
        // The control stays in the document with its name, so the picture can return once the file
        // is there again.
        EXPECT_EQ(gone->Picture, MissingImagePlaceholder());
        EXPECT_TRUE(gone->BoolProp("Stretch"));
    }

    // Resizing: the picture is made again at the new size, the natural size stays.
    TqvHotImage *plain = ImageNamed(*d->rvFrontCover(), "plain.png");
    plain->SetProperty("Width", qlonglong(90));
    plain->SetProperty("Height", qlonglong(30));
    // The file is really 30 wide. The odd value 31 would be overwritten if the handler measured
    // the file again, so finding it afterwards shows that the natural size is left alone.
    plain->SetProperty("ActualWidth", qlonglong(31));
    d->hsImageEndDock(plain);
    EXPECT_EQ(plain->Picture.size(), QSize(90, 30));
    EXPECT_EQ(plain->IntProp("ActualWidth"), 31);
}

TEST_F(DocEditorsTest, ThePictureCommandInsertsIntoTheTarget)
{
    // The pictures lie outside the shared images folder, so the command has to copy them there and
    // show its notice, for which each insert queues a second answer.
    const QString outside = Dir() + "/Chosen";
    QDir().mkpath(outside);
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::red);
    ASSERT_TRUE(logo.save(outside + "/logo.png"));
    ASSERT_TRUE(logo.save(outside + "/logo.bmp"));
    auto d = Make();
    d->btnAppendixClick();
    EXPECT_EQ(d->PictureTarget(), d->rvAppendix());
    AnswerInsertImage(outside + "/logo.png");
    ScriptedAnswerer::Global().ExpectDialog("qv::TfrmCheckBoxQuestion", [](QDialog &) { return int(mrOk); });
    d->btnImageClick();
    TqvHotImage *png = ImageNamed(*d->rvAppendix(), "logo.png");
    ASSERT_NE(png, nullptr);
    // The same pixels are inserted as PNG and later as BMP, so the difference in Transparent can
    // come only from the file type.
    EXPECT_TRUE(png->BoolProp("Transparent"));
    EXPECT_EQ(png->Picture.size(), QSize(40, 20));
    EXPECT_TRUE(png->OnClick && png->OnEndDock);
    int resizable = 0;
    // Reads the property from the current item, so it also relies on the inserted picture being
    // current after the command.
    EXPECT_TRUE(d->rvAppendix()->GetCurrentItemExtraIntProperty(rvepResizable, resizable));
    EXPECT_EQ(resizable, 1);
    EXPECT_TRUE(QFileInfo::exists(host.ini.DirSharedImages + "/logo.png"));

    d->btnBackCoverClick();
    AnswerInsertImage(outside + "/logo.bmp");
    ScriptedAnswerer::Global().ExpectDialog("qv::TfrmCheckBoxQuestion", [](QDialog &) { return int(mrOk); });
    d->btnImageClick();
    TqvHotImage *bmp = ImageNamed(*d->rvBackCover(), "logo.bmp");
    ASSERT_NE(bmp, nullptr);
    EXPECT_FALSE(bmp->BoolProp("Transparent"));

    // A name already in the images folder: nothing copied, no notice, the file there used.
    QImage other(10, 10, QImage::Format_RGB32);
    // Two pictures share one name but not one size: 10 by 10 outside and 12 by 6 in the images
    // folder. Finding 12 by 6 in the editor and on disk shows that the existing file was used and
    // not overwritten.
    other.fill(Qt::green);
    ASSERT_TRUE(other.save(outside + "/shared.png"));
    SharedPicture("shared.png", {12, 6});
    d->btnForewordClick();
    AnswerInsertImage(outside + "/shared.png");
    d->btnImageClick();
    TqvHotImage *shared = ImageNamed(*d->rvForeword(), "shared.png");
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->Picture.size(), QSize(12, 6));
    EXPECT_EQ(QImage(host.ini.DirSharedImages + "/shared.png").size(), QSize(12, 6));

    // The keys and the copies stay after Cancel.
    d->reject();
    EXPECT_EQ(Ide("LastVisitedImageFolder"), outside);
    EXPECT_NE(Ide("LastImageFileType"), "(missing)");
    EXPECT_TRUE(QFileInfo::exists(host.ini.DirSharedImages + "/logo.bmp"));
}

TEST_F(DocEditorsTest, OnTheHeaderFooterTabThePictureGoesIntoTheBandClicked)
{
    // The picture is already in the images folder, so no copy notice is expected in this test.
    SharedPicture("band.png", {16, 8});
    auto d = Make();
    d->show();
    QApplication::setActiveWindow(d.get());
    // Focus and mouse events depend on an active window, so the test waits for it before going on.
    ASSERT_TRUE(QTest::qWaitForWindowActive(d.get()));
    d->btnHelpTextClick();
    d->frmDocHT->pcHT->setCurrentWidget(d->frmDocHT->tsHeader);
    // With the focus on a button, no editor can be the target through focus; the header has to be
    // chosen from the tab that is open.
    d->btnOK->setFocus();
    AnswerInsertImage(host.ini.DirSharedImages + "/band.png");
    d->btnImageClick();
    EXPECT_NE(ImageNamed(*d->rvHeader(), "band.png"), nullptr);
    EXPECT_EQ(ImageNamed(*d->rvFooter(), "band.png"), nullptr);

    // The click goes to the viewport because that is the widget that receives mouse events in a Qt
    // scroll area. From then on the band clicked last is the target, even though the header tab
    // was set before.
    QTest::mouseClick(d->rvFooter()->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(d->PictureTarget(), d->rvFooter());
    AnswerInsertImage(host.ini.DirSharedImages + "/band.png");
    d->btnImageClick();
    EXPECT_NE(ImageNamed(*d->rvFooter(), "band.png"), nullptr);
    d->reject();
}

TEST_F(DocEditorsTest, TheFontBoxesFollowTheCaretAndBeepAtWhatTheyCannotUse)
{
    {
        RVDocument doc(MakeDocEditorStyle());
        RVTextStyle big;
        big.StyleName = "Big";
        big.FontName = "Courier New";
        big.Size = 18;
        doc.Style().TextStyles.Add(big);
        doc.AddNL("plain ", 0, 0);
        // Style 1 is the one added above, and paragraph -1 continues the line, so "big" becomes
        // item 1 beside "plain " as item 0.
        doc.AddNL("big", 1, -1);
        SetColumn("Foreword", RVStream::SaveRVF(doc));
    }
    auto d = Make();
    d->btnForewordClick();
    // The dialog is never shown here, so no focus event arrives and the enter handler is called by
    // hand.
    d->rvForewordEnter();
    RichViewEdit &ed = *d->rvForeword();
    // The first number is the item and the second the offset in it, so this lies inside "big" and
    // the next position inside "plain ".
    ed.SetCaret(1, 2);
    EXPECT_EQ(d->cmbRvFontSize->currentText(), "18");
    EXPECT_EQ(d->cmbRvFonts->currentText(), "Courier New");
    ed.SetCaret(0, 2);
    EXPECT_EQ(d->cmbRvFontSize->currentText(), "10");
    EXPECT_EQ(d->cmbRvFonts->currentText(), "Arial");

    d->cmbRvFonts->setEditText("No Such Family At All");
    d->cmbRvFontsSelect();
    EXPECT_EQ(g_beeps, 1);
    d->cmbRvFontSize->setEditText("abc");
    d->cmbRvFontSizeSelect();
    // The counter runs on: one beep for the unknown font, a second for the size that is not a
    // number, and none for the valid 24 below.
    EXPECT_EQ(g_beeps, 2);
    // Selects the five letters of "plain" and leaves out the space after them, so the new size
    // applies to part of the item.
    ed.SetLinearSelection(0, 5);
    d->cmbRvFontSize->setEditText("24");
    d->cmbRvFontSizeSelect();
    EXPECT_EQ(g_beeps, 2);
    // The style is looked up through the item because a changed size may be kept in a different
    // style from the one the text had before.
    EXPECT_EQ(ed.Style().TextStyles[ed.GetItemStyle(0)].Size, 24);
}

} // namespace
