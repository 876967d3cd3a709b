// What a page's embedded objects become after a load: condition and expandable-paragraph
// labels from the project, hot images with their pictures, handlers and names, OLE
// objects kept byte for byte; and what is kept out of a save.

#include "EditorCommandsFixture.h"
#include "LogCapture.h"
#include "ScriptedAnswerer.h"
#include "common/KxIni.h"
#include "dialogs/qv_DialogRichTextImages.h"
#include "dialogs/qv_HotImage.h"
#include "editor/Condition.h"
#include "editor/ExpandablePara.h"
#include "editor/OleContainer.h"
#include "platform/richtext/formats/RVFormatCommon.h"

#include <QDir>
#include <QFile>
#include <QTabWidget>

using namespace qv;
using qv::test::AnswererScope;
using qv::test::EditorCommandsTest;
using qv::test::LogCapture;

namespace {

// Loads pages with embedded objects into the main form's editor and checks what the load makes of
// them, then clicks, resizes, saves or deletes the loaded objects. Pages are mostly built as
// documents and sent through StoreAndLoad, because the work under test happens while stored
// objects are read. Image makes a bare object that names a picture, and Picture writes the file it
// refers to. ReadyWithImages must run before Picture, since it creates the folder and sets the
// path that both the helper and the form use.
class ControlActionsTest : public EditorCommandsTest {
protected:
    TfrmMain &ReadyWithImages()
    {
        TfrmMain &f = Ready();
        images = Dir() + QStringLiteral("/images");
        QDir().mkpath(images);
        // Image names in a page are looked up in this folder, so it has to be set before a page is
        // loaded.
        kxIni->DirSharedImages = images;
        return f;
    }
    // Writes a one-coloured picture file and returns its path. The file format follows from the
    // ending of the name, and an existing file of that name is replaced.
    QString Picture(const QString &name, int w, int h, QColor colour = Qt::red)
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(colour);
        const QString path = QDir(images).filePath(name);
        EXPECT_TRUE(img.save(path));
        return path;
    }
    // The page text is stored and read back, as the page loader does.
    static void StoreAndLoad(RichViewEdit &ed, RVDocument doc)
    {
        ed.LoadDocument(doc);
        const QByteArray stored = ed.SaveRVF();
        // Emptied in between, so nothing left from the first load can pass for the result of
        // reading.
        ed.Clear();
        ed.LoadRVF(stored);
    }
    // The image gets a name and a size but no picture, so a picture found after loading was
    // supplied by the load.
    static std::unique_ptr<TqvHotImage> Image(const QString &name, int w, int h)
    {
        auto image = std::make_unique<TqvHotImage>();
        image->SetProperty(QStringLiteral("ImageName"), name);
        image->SetProperty(QStringLiteral("Width"), qlonglong(w));
        image->SetProperty(QStringLiteral("Height"), qlonglong(h));
        return image;
    }
    // Path of the test's picture folder, without a slash at the end; empty until ReadyWithImages
    // has run.
    QString images;
};

// The two conditions differ in name, use and both colours, so a marker dressed from the wrong row
// can be recognized.
void AddConditions()
{
    dm->db.Execute(QStringLiteral("DELETE FROM Conditions"));
    dm->db.Execute(QStringLiteral("INSERT INTO Conditions (ID, Condition, Use, Color, FontColor) VALUES "
                                  "(7, 'Beta', 0, 65280, 128), (9, 'Alpha', 1, 255, 0)"));
    dm->dsConditions.Close();
    dm->dsConditions.Open();
}

// Sets just the id as caption and the kind as hint. Label, arrow and colours are left for the load
// to fill in.
std::unique_ptr<RVControl> MakeMarker(const char *cls, const QString &caption, const QString &hint)
{
    auto c = RVControlRegistry::Instance().Create(QLatin1String(cls));
    c->SetProperty(QStringLiteral("Caption"), caption);
    c->SetProperty(QStringLiteral("Hint"), hint);
    return c;
}

} // namespace

// The caption is the id and the hint tells an opening marker from a closing one. "END IF" and
// "ENDIF" lead to the same label, DEBUT and FIN do the same work for expandable paragraphs, and id
// 99, which has no row, falls back to "IF #99".
TEST_F(ControlActionsTest, MarkersAreDressedFromTheProjectAfterALoad)
{
    TfrmMain &f = Ready();
    AddConditions();
    dm->dsConditions.Locate(QStringLiteral("ID"), 9); // a current row that must not leak into a lost marker
    struct Case {
        const char *cls;
        QString caption, hint, label;
        TjvXShape::TShapeType arrow;
    };
    const std::vector<Case> cases = {
        {"TCondition", "7", "END IF", "END IF Beta", TjvXShape::stFatArrowLeft},
        {"TCondition", "7", "ENDIF", "END IF Beta", TjvXShape::stFatArrowLeft},
        {"TCondition", "7", "IF", "IF Beta", TjvXShape::stFatArrowRight},
        {"TCondition", "99", "IF", "IF #99", TjvXShape::stFatArrowRight},
        {"TExpandablePara", "12", "DEBUT", "BEGIN ExpandableParagraph#12", TjvXShape::stFatArrowRight},
        {"TExpandablePara", "12", "FIN", "  END ExpandableParagraph#12", TjvXShape::stFatArrowLeft},
    };
    RVDocument doc(f.rvScroll->StylePtr());
    for (const Case &c : cases)
        doc.AddControl(QStringLiteral("M"), MakeMarker(c.cls, c.caption, c.hint), 0);
    // Capturing starts before the load, because the message about condition 99 is logged while the
    // markers are dressed.
    LogCapture log;
    StoreAndLoad(*f.rvScroll, doc);
    // The loop uses one index for items and cases, so a different number of items has to end the
    // test here.
    ASSERT_EQ(f.rvScroll->ItemCount(), int(cases.size()));
    for (int i = 0; i < int(cases.size()); ++i) {
        SCOPED_TRACE(cases[size_t(i)].label.toStdString());
        RVControl *c = f.rvScroll->GetItemControl(i);
        if (auto *m = dynamic_cast<TCondition *>(c)) {
            EXPECT_EQ(m->ElLabel.Caption, cases[size_t(i)].label);
            EXPECT_EQ(m->Arrow.Shape, cases[size_t(i)].arrow);
            EXPECT_EQ(m->Height(), 18);
            EXPECT_EQ(m->Width(), m->Arrow.Width);
        } else if (auto *p = dynamic_cast<TExpandablePara *>(c)) {
            EXPECT_EQ(p->ElLabel.Caption, cases[size_t(i)].label);
            EXPECT_EQ(p->Arrow.Shape, cases[size_t(i)].arrow);
        } else {
            ADD_FAILURE() << "not dressed as its class";
        }
    }
    // Item 2 is the opening marker of condition 7, whose row has Use 0 and Color 65280.
    auto *excluded = dynamic_cast<TCondition *>(f.rvScroll->GetItemControl(2));
    EXPECT_EQ(excluded->imgInclude.Picture, f.imgConditionExclude) << "condition 7 is switched off";
    EXPECT_EQ(excluded->Arrow.BrushColor, 65280);
    // Item 3 is the marker with id 99. Row 9 is current during the load, so an arrow coloured 255
    // would show that Alpha's values had been taken for it.
    auto *lost = dynamic_cast<TCondition *>(f.rvScroll->GetItemControl(3));
    EXPECT_EQ(lost->Arrow.BrushColor, kClWhite) << "neutral, not the current row's colour";
    EXPECT_EQ(lost->ElLabel.FontColor, 0);
    EXPECT_TRUE(log.Contains(QStringLiteral("Could not find Condition: 99")));
}

// Loads a page with one hot image per case. The size stored in the page wins over the file's, a
// different file date does not ask for a save, and a name that leads to no usable file gets the
// placeholder.
TEST_F(ControlActionsTest, HotImagesGetPicturesHandlersAndNamesAndKeepTheirSizeWhateverTheFilesDate)
{
    TfrmMain &f = ReadyWithImages();
    const QString file = Picture(QStringLiteral("Logo.png"), 40, 30);
    const QDateTime stamp = QFileInfo(file).lastModified();

    // Here stored is the date kept in the page, where an invalid one means that none is set. The
    // flag resized makes the page's size differ from the file's, while changed and placeholder are
    // the results expected from the load.
    struct Case {
        const char *what;
        QString name;
        QDateTime stored;
        bool resized, changed, placeholder;
    };
    // A file dated otherwise (copied without its date, touched) changes nothing of the page.
    const std::vector<Case> cases = {
        {"dated as the file", "Logo.png", stamp, false, false, false},
        {"other letter case", "logo.PNG", stamp, false, false, false},
        {"touched since", "Logo.png", stamp.addSecs(-60), false, false, false},
        {"resized", "Logo.png", stamp, true, false, false},
        {"resized, file touched since", "Logo.png", stamp.addSecs(-60), true, false, false},
        {"missing file", "gone.png", QDateTime(), false, false, true},
        {"leaves the folder", "../Logo.png", QDateTime(), false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The list of names is checked for exactly one entry below, so the names of the case
        // before must be gone.
        f.PageEditorLink().ClearPageImageNames();
        RVDocument doc(f.rvScroll->StylePtr());
        auto image = Image(c.name, c.resized ? 20 : 40, c.resized ? 10 : 30);
        if (c.stored.isValid())
            image->SetProperty(QStringLiteral("ModifiedDateTime"), c.stored);
        // HelpContext 1 marks an image as resized. Its page size of 20 by 10 then holds against
        // the file's 40 by 30.
        if (c.resized)
            image->SetProperty(QStringLiteral("HelpContext"), qlonglong(1));
        doc.AddControl(c.name, std::move(image), 0);
        StoreAndLoad(*f.rvScroll, doc);
        auto *loaded = dynamic_cast<TqvHotImage *>(f.rvScroll->GetItemControl(0));
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(f.PageImageNames, QStringList{c.name});
        EXPECT_TRUE(loaded->OnDblClick && loaded->OnClick && loaded->OnEndDock);
        EXPECT_EQ(loaded->IntProp(QStringLiteral("HotSpotCursor")), f.hsTemplate->IntProp(QStringLiteral("HotSpotCursor")));
        EXPECT_TRUE(loaded->BoolProp(QStringLiteral("Stretch")));
        EXPECT_EQ(f.BO_PAGE_CHANGED_ON_LOAD, c.changed);
        EXPECT_EQ(f.PageEditorLink().SaveRequestedAfterLoad(), c.changed) << "the page loader marks the page";
        EXPECT_FALSE(f.BO_PAGE_CHANGED_ON_LOAD) << "asked once";
        if (c.placeholder) {
            EXPECT_EQ(loaded->Picture, MissingImagePlaceholder());
        } else {
            // The picture is scaled to the page's size, 20 by 10 in the resized cases, while
            // ActualWidth keeps the file's own 40.
            EXPECT_EQ(loaded->Picture.size(), c.resized ? QSize(20, 10) : QSize(40, 30));
            EXPECT_EQ(loaded->IntProp(QStringLiteral("ActualWidth")), 40);
            EXPECT_EQ(loaded->IntProp(QStringLiteral("Width")), c.resized ? 20 : 40) << "the page's size of the picture";
            EXPECT_EQ(loaded->ModifiedDateTime(), stamp) << "the file's date, stored with the next save";
        }
    }
}

// Topic 77 belongs to the project registered under 5, so its pictures come from that project's
// Images folder. The file shared.png exists there and not in the main images folder, so a picture
// of 12 by 8 shows which one was read.
TEST_F(ControlActionsTest, AReferencedPageReadsItsProjectsImagesFolder)
{
    TfrmMain &f = ReadyWithImages();
    const QString other = Dir() + QStringLiteral("/other");
    QDir().mkpath(other + QStringLiteral("/Images"));
    QImage(12, 8, QImage::Format_RGB32).save(other + QStringLiteral("/Images/shared.png"));
    dm->db.Execute(QStringLiteral("INSERT INTO ProjectRegister (ID, ReferencedProject, FolderPath, FolderPath2) "
                                  "VALUES (5, 'other', :A, 'other.mdb')"),
                   {{QStringLiteral("A"), other + QStringLiteral("/")}});
    const int topic = 77;
    dm->db.Execute(QStringLiteral("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, ContextString, "
                                  "ReferencedProject) VALUES (77, 0, 1, 'T', 'Shared', 'shared', 5)"));
    dm->dsT.Requery();
    // The load takes the project from the current topic, so row 77 is located and the contents tab
    // shown before the page is read.
    ASSERT_TRUE(dm->dsT.Locate(QStringLiteral("ID"), topic));
    f.pcLeft->setCurrentWidget(f.tsC);
    RVDocument doc(f.rvScroll->StylePtr());
    doc.AddControl(QStringLiteral("shared.png"), Image(QStringLiteral("shared.png"), 12, 8), 0);
    StoreAndLoad(*f.rvScroll, doc);
    auto *loaded = dynamic_cast<TqvHotImage *>(f.rvScroll->GetItemControl(0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Picture.size(), QSize(12, 8));
    EXPECT_NE(loaded->Picture, MissingImagePlaceholder());
}

// A stored page refers to its pictures by name and holds no copy of them, so the loaded picture
// must be left out again on saving.
TEST_F(ControlActionsTest, SavedPagesHoldNoPictureBytes)
{
    TfrmMain &f = ReadyWithImages();
    Picture(QStringLiteral("big.png"), 300, 200, Qt::blue);
    RVDocument doc(f.rvScroll->StylePtr());
    doc.AddControl(QStringLiteral("big.png"), Image(QStringLiteral("big.png"), 300, 200), 0);
    StoreAndLoad(*f.rvScroll, doc);
    auto *loaded = dynamic_cast<TqvHotImage *>(f.rvScroll->GetItemControl(0));
    ASSERT_FALSE(loaded->Picture.isNull());
    const QByteArray stored = f.rvScroll->SaveRVF();
    // Two checks, since one could miss a copy. A plain blue PNG may compress to less than the size
    // limit but is found by its signature; raw pixels have no signature but would take 300 * 200 *
    // 4 = 240000 bytes.
    EXPECT_FALSE(stored.contains("\x89PNG")) << "the picture comes from its file again";
    EXPECT_LT(stored.size(), 4000);
    // The hook is called directly as if a save were about to begin, and drops the picture from the
    // object.
    f.rvPreSaverControlAction(rvcaBeforeRVFSave, 0, loaded);
    EXPECT_TRUE(loaded->Picture.isNull());
}

// For RTF the footnote joins the topic's context string and the anchor's hint without a separator:
// "anchors" and "sec" give "anchorssec". For HTML the handler returns false and leaves the text it
// was given untouched.
TEST_F(ControlActionsTest, AnAnchorWritesItsTopicIdFootnoteIntoRtf)
{
    TfrmMain &f = Ready();
    dm->db.Execute(QStringLiteral("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, ContextString) "
                                  "VALUES (78, 0, 1, 'T', 'Anchors', 'anchors')"));
    dm->dsT.Requery();
    // The anchor itself holds just its hint; the context string comes from the current topic row.
    ASSERT_TRUE(dm->dsT.Locate(QStringLiteral("ID"), 78));
    const QString cs = QStringLiteral("anchors");
    auto anchor = RVControlRegistry::Instance().Create(QStringLiteral("TRzToolButton"));
    anchor->SetProperty(QStringLiteral("Hint"), QStringLiteral("sec"));
    QString out = QStringLiteral("as the editor had it");
    EXPECT_TRUE(f.rvScrollSaveComponentToFile(f.rvScroll, QString(), out, rvsfRTF, anchor.get()));
    EXPECT_EQ(out, QStringLiteral("{#{\\footnote{#} ") + cs + QStringLiteral("sec}}"));
    out = QStringLiteral("kept");
    EXPECT_FALSE(f.rvScrollSaveComponentToFile(f.rvScroll, QString(), out, rvsfHTML, anchor.get()));
    EXPECT_EQ(out, QStringLiteral("kept"));
}

// Follows an OLE object through saving, loading, activation, deletion and a read-only page. Its
// body must come back unchanged, and activating it leads to a message box.
TEST_F(ControlActionsTest, OleObjectsSurviveByteForByteAndCannotBeOpened)
{
    TfrmMain &f = Ready();
    // A body in no form this program writes: it must come back untouched.
    const QByteArray body = QByteArray::fromHex("00ff10d0cf11e0a1b11ae100000000") + QByteArray(300, '\x07');
    RVDocument doc(f.rvScroll->StylePtr());
    doc.AddNL(QStringLiteral("before"), 0, 0);
    doc.AddControl(QString(), RVControlRegistry::Instance().CreateFromStream(QStringLiteral("TOleContainer"), body), -1);
    f.rvScroll->LoadDocument(doc);
    const QByteArray first = f.rvScroll->SaveRVF();
    f.rvScroll->Clear();
    f.rvScroll->LoadRVF(first);
    // Saving the loaded page again must give the same bytes, which covers the whole stream; the
    // check of the body below covers the object by itself.
    EXPECT_EQ(f.rvScroll->SaveRVF(), first);
    auto *ole = dynamic_cast<TOleContainer *>(f.rvScroll->GetItemControl(1));
    ASSERT_NE(ole, nullptr);
    EXPECT_EQ(ole->SaveBody(), body);
    EXPECT_TRUE(ole->OnActivate && ole->OnDeactivate && ole->OnResize);
    EXPECT_FALSE(ole->Active) << "loading activates nothing";

    {
        AnswererScope answerer;
        answerer->ExpectBox(QStringLiteral("cannot be opened here"), IDOK);
        // Although the object cannot be opened it becomes the current one, and the deletion
        // further down relies on that.
        f.OleContainerActivate(ole);
        EXPECT_EQ(f.CurrentOleContainer, ole);
        EXPECT_FALSE(f.BO_RV_MODIFIED) << "nothing changed";
    }
    // Deleting the current object closes it before it goes.
    f.rvScroll->SetSelectionBounds(1, 0, 1, 1);
    f.rvScroll->DeleteSelection();
    // The deletion destroys the control, so a pointer left here would refer to a freed object.
    EXPECT_EQ(f.CurrentOleContainer, nullptr);

    // A read-only page flashes its notice; while it shows, activating does nothing more.
    f.rvScroll->LoadRVF(first);
    // The former object went with the deletion, so the pointer is fetched again from the reloaded
    // page.
    ole = dynamic_cast<TOleContainer *>(f.rvScroll->GetItemControl(1));
    f.rvScroll->setReadOnly(true);
    // Hidden first, so that finding the panel visible afterwards proves that the activation showed
    // it.
    f.pnlFade->hide();
    {
        AnswererScope answerer;
        answerer->ExpectBox(QStringLiteral("cannot be opened here"), IDOK);
        f.OleContainerActivate(ole);
        EXPECT_TRUE(f.pnlFade->isVisible());
    }
    // Reset by hand, so the next block can show that a further activation does not set it again.
    f.CurrentOleContainer = nullptr;
    {
        AnswererScope answerer; // no box expected
        // The notice from the block above is still visible, so this call ends before the message
        // box and before the object becomes current.
        f.OleContainerActivate(ole);
        EXPECT_EQ(f.CurrentOleContainer, nullptr);
    }
    // Ends the fading that the notice started, so it does not run on past the test.
    f.StopFadeThread();
}

// The answer is a message box: the page stays empty and no object becomes current.
TEST_F(ControlActionsTest, PasteAsOleContainerSaysSoAndInsertsNothing)
{
    TfrmMain &f = Ready();
    AnswererScope answerer;
    answerer->ExpectBox(QStringLiteral("nothing that can be embedded"), IDOK);
    f.mnuPasteasOLEContainerClick();
    EXPECT_EQ(f.rvScroll->ItemCount(), 0);
    EXPECT_EQ(f.CurrentOleContainer, nullptr);
}

// The click handler makes the item resizable. The resize then sets HelpContext to 1, scales the 40
// by 30 picture to 20 by 10 and marks the page as modified.
TEST_F(ControlActionsTest, ClickingMakesAnImageResizableAndResizingResamplesIt)
{
    TfrmMain &f = ReadyWithImages();
    Picture(QStringLiteral("pic.png"), 40, 30);
    RVDocument doc(f.rvScroll->StylePtr());
    doc.AddNL(QStringLiteral("x"), 0, 0);
    doc.AddControl(QStringLiteral("pic.png"), Image(QStringLiteral("pic.png"), 40, 30), -1);
    StoreAndLoad(*f.rvScroll, doc);
    auto *image = dynamic_cast<TqvHotImage *>(f.rvScroll->GetItemControl(1));
    ASSERT_NE(image, nullptr);
    // The load attached this handler; calling it directly takes the place of a mouse click.
    image->OnClick(image);
    int resizable = 0;
    EXPECT_TRUE(f.rvScroll->GetItemExtraIntProperty(1, rvepResizable, resizable));
    EXPECT_EQ(resizable, 1);

    ASSERT_TRUE(f.rvScroll->ResizeControl(1, 20, 10));
    EXPECT_EQ(image->HelpContext(), 1) << "it now counts as resized";
    EXPECT_EQ(image->Picture.size(), QSize(20, 10));
    EXPECT_TRUE(f.BO_RV_MODIFIED);
}
