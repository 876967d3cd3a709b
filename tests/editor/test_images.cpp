// Images entering pages (Insert Image, pasted and imported pictures), the links of an
// imported page, the Images table, the image properties command and the conversions.

#include "EditorCommandsFixture.h"
#include "ScriptedAnswerer.h"
#include "common/KxIni.h"
#include "common/mz_IniFuncs.h"
#include "dialogs/qv_HotImage.h"
#include "dialogs/qv_HotSpotEditor.h"
#include "dialogs/qv_InsertImage.h"
#include "platform/forms/FolderBox.h"
#include "platform/database/DataSet.h"
#include "platform/system/ProfileIni.h"

#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QApplication>
#include <QAbstractItemView>
#include <QScreen>
#include <QStyleOptionComboBox>

using namespace qv;
using qv::test::AnswererScope;
using qv::test::EditorCommandsTest;

namespace {

// Adds two folders to the editor fixture: the project's shared image folder and one outside it,
// from which images must be copied in. A test calls ReadyWithImages first, since both paths are
// empty until then; the static helpers make picture files, script the dialogs and find the
// resulting image.
class ImagesTest : public EditorCommandsTest {
protected:
    TfrmMain &ReadyWithImages()
    {
        TfrmMain &f = Ready();
        images = Dir() + QStringLiteral("/images");
        outside = Dir() + QStringLiteral("/outside");
        QDir().mkpath(images);
        QDir().mkpath(outside);
        // The commands look for and store images in the folder named here, so it is set before a
        // test gets hold of the window.
        kxIni->DirSharedImages = images;
        return f;
    }
    // Writes a picture of one colour and returns its path, so that a call can stand where the path
    // is needed. Without a format Qt goes by the file's extension; a format given explicitly lets
    // the content differ from the extension.
    static QString Picture(const QString &path, int w, int h, QColor colour = Qt::red, const char *format = nullptr)
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(colour);
        EXPECT_TRUE(img.save(path, format));
        return path;
    }
    static void ChooseInDialog(AnswererScope &answerer, const QString &file)
    {
        // The file name is captured by value, because the function runs when the dialog opens,
        // after ChooseInDialog has returned.
        answerer->ExpectDialog(QStringLiteral("TfrmInsertImage"), [file](QDialog &d) {
            static_cast<TfrmInsertImage &>(d).SelectFile(file);
            return int(mrOk);
        });
    }
    static void ExpectCopyNotice(AnswererScope &answerer)
    {
        answerer->ExpectDialog(QStringLiteral("qv::TfrmCheckBoxQuestion"), [](QDialog &) { return int(mrOk); });
    }
    // Returns the last image found, or nullptr if the page has none. Items holding another
    // control, or no control, fail the cast and are passed over.
    static TqvHotImage *OnlyImage(RichViewEdit &ed)
    {
        TqvHotImage *found = nullptr;
        for (int i = 0; i < ed.ItemCount(); ++i)
            if (auto *c = dynamic_cast<TqvHotImage *>(ed.GetItemControl(i)))
                found = c;
        return found;
    }
    // A topic that becomes the current page row.
    static int AddTopic(const QString &contextString)
    {
        dm->db.Execute(QStringLiteral("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, ContextString) "
                                      "VALUES (77, 0, 1, 'T', 'Start', :C)"),
                       {{QStringLiteral("C"), contextString}});
        // The row was inserted past the open data set, so that must be read again before Locate
        // can find ID 77 and make it the current row.
        dm->dsT.Requery();
        EXPECT_TRUE(dm->dsT.Locate(QStringLiteral("ID"), 77));
        return 77;
    }
    QString images, outside;
};

} // namespace

TEST_F(ImagesTest, InsertImageCopiesOnceAndAsksBeforeOverwritingAnotherFile)
{
    TfrmMain &f = ReadyWithImages();
    // Qt does not write GIF, so this is PNG data under a .gif name. The type "gif" and the
    // transparency expected below therefore follow the name and not the content.
    const QString source = Picture(outside + QStringLiteral("/x.gif"), 30, 20, Qt::green, "png");
    {
        // Each step has an answerer of its own in its own block, so an answer scripted for one
        // step cannot serve the next.
        AnswererScope answerer;
        ChooseInDialog(answerer, source);
        ExpectCopyNotice(answerer);
        f.mnuInsertImageClick();
    }
    TqvHotImage *image = OnlyImage(*f.rvScroll);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(QFileInfo::exists(images + QStringLiteral("/x.gif")));
    EXPECT_EQ(image->ImageName(), QStringLiteral("x.gif"));
    EXPECT_EQ(image->StringProp(QStringLiteral("ImageType")), QStringLiteral("gif"));
    EXPECT_TRUE(image->BoolProp(QStringLiteral("Transparent")));
    EXPECT_EQ(image->StringProp(QStringLiteral("Hint")),
              QStringLiteral("The current image is [x.gif]. You can double-click it to change its properties"));
    // Both handlers must be set on the new control; without them a click or double-click on the
    // image would reach nothing.
    EXPECT_TRUE(image->OnDblClick && image->OnClick);
    EXPECT_EQ(image->Picture.size(), QSize(30, 20));
    EXPECT_TRUE(f.BO_RV_MODIFIED);
    EXPECT_TRUE(f.PageImageNames.contains(QStringLiteral("x.gif")));

    // The file of the folder itself: no question, no copy.
    f.rvScroll->Clear();
    {
        AnswererScope answerer;
        ChooseInDialog(answerer, images + QStringLiteral("/x.gif"));
        f.mnuInsertImageClick();
    }
    EXPECT_NE(OnlyImage(*f.rvScroll), nullptr);

    // Another file of that name: No inserts nothing and keeps the folder's file.
    QDir().mkpath(outside + QStringLiteral("/sub"));
    // The size differs from the 30 by 20 of the first file, so the size of the inserted image
    // tells which of the two files was read.
    const QString other = Picture(outside + QStringLiteral("/sub/x.gif"), 5, 5, Qt::blue, "png");
    f.rvScroll->Clear();
    // The bytes are read inside a function called on the spot, so the file is closed again before
    // the command may want to write to it.
    const QByteArray before = [&] { QFile in(images + QStringLiteral("/x.gif")); in.open(QIODevice::ReadOnly); return in.readAll(); }();
    {
        AnswererScope answerer;
        ChooseInDialog(answerer, other);
        answerer->ExpectBox(QStringLiteral("This file already exists. Do you want to overwrite it?"), IDNO);
        f.mnuInsertImageClick();
    }
    // The page was cleared just before, so an item count of 0 shows that the refusal left nothing
    // behind, not even an empty image.
    EXPECT_EQ(f.rvScroll->ItemCount(), 0);
    QFile kept(images + QStringLiteral("/x.gif"));
    kept.open(QIODevice::ReadOnly);
    EXPECT_EQ(kept.readAll(), before);
    {
        AnswererScope answerer;
        ChooseInDialog(answerer, other);
        answerer->ExpectBox(QStringLiteral("This file already exists"), IDYES);
        f.mnuInsertImageClick();
    }
    ASSERT_NE(OnlyImage(*f.rvScroll), nullptr);
    EXPECT_EQ(OnlyImage(*f.rvScroll)->Picture.size(), QSize(5, 5)) << "overwritten";
}

TEST_F(ImagesTest, ABitmapIsInsertedOpaque)
{
    TfrmMain &f = ReadyWithImages();
    // The file is made in the shared folder itself, so no copy notice has to be scripted.
    const QString source = Picture(images + QStringLiteral("/photo.bmp"), 8, 8, Qt::gray, "bmp");
    AnswererScope answerer;
    ChooseInDialog(answerer, source);
    f.Action(QStringLiteral("mnuInsertImage"))->trigger(); // the Insert menu's item runs the command
    ASSERT_NE(OnlyImage(*f.rvScroll), nullptr);
    EXPECT_FALSE(OnlyImage(*f.rvScroll)->BoolProp(QStringLiteral("Transparent")));
}

// Insert > Image: a folder put into the folder box and taken with Enter (which only changes
// the folder: it does not press OK as well) shows, once the author has moved on with Tab, by
// its end after a leading "…" when it is too long for the box, whole when it fits; the
// dialog's folder is the whole path either way, and editing the box again starts from the
// whole path.
TEST_F(ImagesTest, TheFolderBoxShowsALongFolderByItsEndAfterAnEllipsis)
{
    TfrmMain &f = ReadyWithImages();
    const QString longer = Dir() + QStringLiteral("/a folder with a rather long name of its own/and another one below "
                                                  "it that is long too/and a third/Holiday pictures");
    // Two folders go through the same steps: the temporary folder, which should fit the box, and
    // the long one, which should be cut.
    const struct {
        QString folder;
        bool cut;
    } cases[] = {{QDir::tempPath(), false}, {longer, true}};
    for (const auto &c : cases) {
        ASSERT_TRUE(QDir().mkpath(c.folder));
        AnswererScope answerer;
        // These are filled while the dialog is open and compared after the command has returned,
        // so the checks do not touch a dialog that may be gone.
        QString shown, folder, tip, editing;
        int room = 0, wide = 0;
        answerer->ExpectDialog(QStringLiteral("TfrmInsertImage"), [&](QDialog &d) {
            auto &dialog = static_cast<TfrmInsertImage &>(d);
            d.show();
            QApplication::setActiveWindow(&d);
            // Focus and key handling depend on the window being active. The failure is added by
            // hand because the ASSERT macros return without a value, which a function returning
            // int does not allow.
            if (!QTest::qWaitForWindowActive(&d))
                ADD_FAILURE() << "the dialog did not become the active window";
            QLineEdit *edit = dialog.shDrives->lineEdit();
            edit->setFocus();
            edit->selectAll();
            edit->insert(c.folder); // as pasted
            // If Enter pressed OK as well, the dialog would be left here and the rest of the steps
            // would not act on an open dialog. Tab then moves the focus away, which is what brings
            // on the shortened display.
            QTest::keyClick(edit, Qt::Key_Return);
            QTest::keyClick(edit, Qt::Key_Tab);
            QCoreApplication::processEvents();
            shown = edit->text();
            // Both measures are in pixels: the inner width of the field and the width of the text
            // in the field's own font. The text fits when the second is not greater than the
            // first.
            room = edit->contentsRect().width();
            wide = edit->fontMetrics().horizontalAdvance(shown);
            folder = dialog.CurrentFolder();
            tip = dialog.shDrives->toolTip();
            // Going back into the field must restore the whole path. Editing would otherwise begin
            // on a text with an ellipsis in it, which names no folder.
            edit->setFocus();
            QCoreApplication::processEvents();
            editing = edit->text();
            return int(mrCancel);
        });
        f.Action(QStringLiteral("mnuInsertImage"))->trigger();
        EXPECT_EQ(folder, c.folder);
        EXPECT_EQ(tip, c.folder);
        EXPECT_EQ(editing, c.folder);
        EXPECT_LE(wide, room) << shown.toStdString();
        if (c.cut) {
            // The mark is the single ellipsis character and not three dots. The end of the path is
            // what stays, as it carries the folder's own name.
            EXPECT_TRUE(shown.startsWith(QChar(0x2026))) << shown.toStdString();
            EXPECT_TRUE(shown.endsWith(QStringLiteral("/Holiday pictures"))) << shown.toStdString();
        } else {
            EXPECT_EQ(shown, c.folder);
        }
    }
}

// Insert > Image: a favourite folder too long for the favourites box shows by its end after a
// leading "…", whole as the box's tool tip and as its item's; the drop-down is as wide as a
// favourite that the screen has room for, never wider than the screen; the dialog keeps its
// width; choosing the favourite from the drop-down moves the dialog to the whole folder.
TEST_F(ImagesTest, TheFavouritesBoxShowsALongFolderByItsEndAfterAnEllipsis)
{
    TfrmMain &f = ReadyWithImages();
    const QString longer = Dir() + QStringLiteral("/a folder with a rather long name/Holiday pictures");
    const QString longest = Dir() + QStringLiteral("/a folder with a rather long name of its own/and another one below "
                                                   "it that is long too/and a third and a fourth/Holiday pictures");
    for (const QString &folder : {longer, longest})
        ASSERT_TRUE(QDir().mkpath(folder));
    // The favourites are stored under keys counted from 0. Both entries are written, and the
    // profile cache flushed, before the dialog opens and reads them.
    WriteIniString(kxIni->IniFile, QStringLiteral("InsertImageFavorites"), QStringLiteral("0"), longer);
    WriteIniString(kxIni->IniFile, QStringLiteral("InsertImageFavorites"), QStringLiteral("1"), longest);
    FlushProfileCache();
    AnswererScope answerer;
    QStringList shown, tips, itemTips;
    QList<int> fieldRoom, shownWide, popupWide;
    int dialogWidth = 0, dialogNeeds = 0, screenWidth = 0;
    QString chosen;
    answerer->ExpectDialog(QStringLiteral("TfrmInsertImage"), [&](QDialog &d) {
        auto &dialog = static_cast<TfrmInsertImage &>(d);
        d.show();
        QCoreApplication::processEvents();
        TFolderList *box = dialog.fldFavorites;
        screenWidth = box->screen()->availableGeometry().width();
        dialogWidth = d.width();
        // The least width the layout asks for. Compared with the actual width later, it shows
        // whether a long favourite has pushed the dialog's needs beyond its size.
        dialogNeeds = d.minimumSizeHint().width();
        for (int i = 0; i < box->count(); ++i) {
            // Each favourite is made current in turn, since the shown text and the box's tool tip
            // belong to the current one.
            box->setCurrentIndex(i);
            QCoreApplication::processEvents();
            // The style is asked for the rectangle of the text field, which leaves out the frame
            // and the arrow. Measuring against the full width of the box would let a text pass
            // that runs under the arrow.
            QStyleOptionComboBox opt;
            opt.initFrom(box);
            opt.editable = false;
            fieldRoom << box->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, box).width();
            shown << box->ShownText();
            shownWide << box->fontMetrics().horizontalAdvance(box->ShownText());
            tips << box->toolTip();
            itemTips << box->itemData(i, Qt::ToolTipRole).toString();
        }
        box->showPopup();
        QCoreApplication::processEvents();
        QAbstractItemView *list = box->view();
        // The list sits in a popup window of its own, so the width of that window is the width of
        // the drop-down.
        popupWide << list->window()->width();
        // The first favourite, clicked in the drop-down.
        const QRect row = list->visualRect(list->model()->index(0, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
        QCoreApplication::processEvents();
        chosen = dialog.CurrentFolder();
        return int(mrCancel);
    });
    f.Action(QStringLiteral("mnuInsertImage"))->trigger();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(tips, (QStringList{longer, longest}));
    EXPECT_EQ(itemTips, (QStringList{longer, longest}));
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(shown[i].startsWith(QChar(0x2026))) << shown[i].toStdString();
        EXPECT_TRUE(shown[i].endsWith(QStringLiteral("/Holiday pictures"))) << shown[i].toStdString();
        EXPECT_LE(shownWide[i], fieldRoom[i]) << shown[i].toStdString();
    }
    EXPECT_LE(dialogNeeds, dialogWidth) << "a long favourite widened the dialog";
    ASSERT_EQ(popupWide.size(), 1);
    const QFontMetrics metrics(QApplication::font());
    // A condition for the next check: on a screen too narrow for the first favourite the drop-down
    // could not be as wide as the text. The 100 pixels leave some margin.
    ASSERT_LT(metrics.horizontalAdvance(longer), screenWidth - 100) << "the screen has room for the first favourite";
    // The lower limit comes from the first favourite, the upper one from the screen, so the
    // longest favourite cannot stretch the drop-down off the screen.
    EXPECT_GE(popupWide[0], metrics.horizontalAdvance(longer));
    EXPECT_LE(popupWide[0], screenWidth);
    EXPECT_EQ(chosen, longer);
}

TEST_F(ImagesTest, PastedPicturesGetFilesOfTheirOwnAndKeepTheirSize)
{
    TfrmMain &f = ReadyWithImages();
    QImage bitmap(16, 12, QImage::Format_RGB32);
    bitmap.fill(Qt::darkCyan);
    QByteArray jpeg;
    {
        // The buffer lives in its own block, so it is closed before the bytes in jpeg are used.
        QBuffer buf(&jpeg);
        buf.open(QIODevice::WriteOnly);
        bitmap.save(&buf, "JPEG");
    }
    RVDocument doc(f.rvScroll->StylePtr());
    RVPicture bmp = RVPicture::FromImage(bitmap, "bmp");
    // The picture is to be shown at 32 by 24, twice its 16 by 12 pixels. The size has to survive
    // the change into an image; the second picture sets none and keeps 16 by 12.
    bmp.Width = 32;
    bmp.Height = 24;
    doc.AddPicture(QString(), bmp, 0);
    doc.AddPicture(QString(), RVPicture::FromImage(bitmap, "bmp"), -1);
    doc.AddPicture(QString(), RVPicture::FromData(jpeg, "jpeg"), -1);
    f.rvScroll->LoadDocument(doc);
    f.SaveAllUnknownImages(*f.rvScroll, *f.rvScroll);
    EXPECT_TRUE(f.PastedImagesSaved);

    QStringList names;
    for (int i = 0; i < f.rvScroll->ItemCount(); ++i) {
        // Each picture is replaced in place, so the item numbers still match the order in which
        // the pictures were added.
        auto *image = dynamic_cast<TqvHotImage *>(f.rvScroll->GetItemControl(i));
        ASSERT_NE(image, nullptr) << "item " << i << " is still a picture";
        names << image->ImageName();
    }
    ASSERT_EQ(names.size(), 3);
    EXPECT_EQ(names[0], QStringLiteral("image.jpg"));
    // The first file has taken image.jpg, so the next needs a name of its own or it would
    // overwrite it. How the name is made different is left open.
    EXPECT_TRUE(names[1].startsWith(QStringLiteral("image")) && names[1].endsWith(QStringLiteral(".jpg")) && names[1] != names[0])
        << names[1].toStdString();
    EXPECT_EQ(f.rvScroll->GetItemControl(0)->Size(), QSize(32, 24)) << "shown at the pasted size";
    EXPECT_EQ(f.rvScroll->GetItemControl(1)->Size(), QSize(16, 12));
    QFile third(QDir(images).filePath(names[2]));
    ASSERT_TRUE(third.open(QIODevice::ReadOnly));
    // JPEG loses quality each time it is encoded. Equal bytes show that the pasted data was
    // written as it came and not decoded and saved again.
    EXPECT_EQ(third.readAll(), jpeg) << "a pasted JPEG keeps its bytes";
    // The bitmaps are stored under .jpg names, so the content must really have been converted to
    // JPEG.
    EXPECT_EQ(QImageReader(QDir(images).filePath(names[0])).format(), "jpeg");
}

TEST_F(ImagesTest, ImportedPicturesBecomeImagesOnlyWithTheirFiles)
{
    TfrmMain &f = ReadyWithImages();
    Picture(outside + QStringLiteral("/shot.png"), 10, 10);
    QImage bitmap(10, 10, QImage::Format_RGB32);
    bitmap.fill(Qt::red);
    RVDocument doc(f.rvScroll->StylePtr());
    doc.AddPicture(QString(), RVPicture::FromImage(bitmap), 0);
    doc.AddPicture(QString(), RVPicture::FromImage(bitmap), -1);
    f.rvScroll->LoadDocument(doc);
    // The names are matched to the pictures in order: missing.png to item 0 and shot.png to item
    // 1. A picture without its file must still use up its name, or shot.png would land on item 0.
    f.ImportedImageNames = {outside + QStringLiteral("/missing.png"), outside + QStringLiteral("/shot.png")};
    f.SaveAllImportedImages2();
    EXPECT_EQ(f.rvScroll->GetItemStyle(0), rvsPicture) << "its file is missing: the picture stays";
    auto *image = dynamic_cast<TqvHotImage *>(f.rvScroll->GetItemControl(1));
    ASSERT_NE(image, nullptr) << "the walk went on past the missing one";
    EXPECT_EQ(image->ImageName(), QStringLiteral("shot.png"));
    EXPECT_TRUE(QFileInfo::exists(images + QStringLiteral("/shot.png")));
}

TEST_F(ImagesTest, ImportedLinksAreRetargetedAndBookmarkMarkersBecomeAnchors)
{
    TfrmMain &f = Ready();
    const int topic = AddTopic(QStringLiteral("start"));
    RVStyle &st = f.rvScroll->Style();
    // A copy of style 0 with Jump set; Add returns its number, which makes the items below links.
    RVTextStyle jump = st.TextStyles[0];
    jump.Jump = true;
    const int js = st.TextStyles.Add(jump);
    // The context string of the current topic. It is expected as the source of each link, and also
    // as the target where the address names no page.
    const QString current = dm->dsT.FieldByName(u"ContextString").AsString();
    struct Case {
        const char *tag, *to, *type, *bookmark;
    };
    // "page2.htm#sec" splits into the topic page2, without its extension, and the bookmark sec.
    // "#sec" has no page part, and the null pointer stands for the current topic. The web address
    // is kept whole, extension included, and gets the type I.
    const std::vector<Case> cases = {
        {"page2.htm#sec", "page2", "T", "sec"},
        {"#sec", nullptr, "T", "sec"},
        {"http://x.org/a.htm", "http://x.org/a.htm", "I", ""},
    };
    RVDocument doc(f.rvScroll->StylePtr());
    for (const Case &c : cases) {
        RVItem item = RVItem::MakeText(QStringLiteral("link"), js, 0, true);
        item.Tag = QLatin1String(c.tag);
        doc.AddItem(item);
    }
    // The bookmark's name stands between "[$#BOOK" and the closing bracket. The marker must vanish
    // from the text and leave an anchor whose Hint is that name.
    doc.AddNL(QStringLiteral("here [$#BOOKsec] there"), 0, 0);
    f.rvScroll->LoadDocument(doc);
    // "absent" has no marker on the page, so it has no place for an anchor, yet it must still be
    // listed in the topic's Bookmarks beside sec.
    f.mBookmarks = {QStringLiteral("sec"), QStringLiteral("absent")};
    f.ConvertImportedLinks(Dir());

    for (int i = 0; i < int(cases.size()); ++i) {
        SCOPED_TRACE(cases[size_t(i)].tag);
        // Before the conversion the tag held the address. It must now hold the number of a Links
        // row; an address left in place would give 0 in toInt.
        const QString tag = f.rvScroll->GetItemTag(i);
        DataSet q(&dm->db);
        q.SetCommandText(QStringLiteral("select * from Links where LinkID=:ID"));
        q.ParamByName(QStringLiteral("ID")).SetValue(tag.toInt());
        q.Open();
        ASSERT_FALSE(q.Eof()) << "the tag is the new link's ID";
        EXPECT_EQ(q.FieldByName(u"LinkToCS").AsString(), cases[size_t(i)].to ? QLatin1String(cases[size_t(i)].to) : current);
        EXPECT_EQ(q.FieldByName(u"LinkType").AsString(), QLatin1String(cases[size_t(i)].type));
        EXPECT_EQ(q.FieldByName(u"Bookmark").AsString(), QLatin1String(cases[size_t(i)].bookmark));
        EXPECT_EQ(q.FieldByName(u"HtmlPopupWidth").AsInteger(), 250);
        EXPECT_EQ(q.FieldByName(u"LinkFromCS").AsString(), current);
    }
    RVControl *anchor = nullptr;
    // Checks the name of each control on the page and keeps the last one found for the Hint check.
    for (int i = 0; i < f.rvScroll->ItemCount(); ++i)
        if (RVControl *c = f.rvScroll->GetItemControl(i)) {
            anchor = c;
            EXPECT_EQ(f.rvScroll->GetItemText(i), QStringLiteral("Bookmark"));
        }
    ASSERT_NE(anchor, nullptr);
    EXPECT_EQ(anchor->StringProp(QStringLiteral("Hint")), QStringLiteral("sec"));
    EXPECT_FALSE(f.rvScroll->GetPlainText().contains(QStringLiteral("[$#BOOK")));
    // Read by a query of its own and not from dsT, so the value must have reached the table.
    DataSet t(&dm->db);
    t.SetCommandText(QStringLiteral("select Bookmarks from Topics where ID=:ID"));
    t.ParamByName(QStringLiteral("ID")).SetValue(topic);
    t.Open();
    EXPECT_EQ(t.FieldByName(u"Bookmarks").AsString(), QStringLiteral("sec\nabsent"));
}

TEST_F(ImagesTest, ImagesTableCountsEachImageOnceAndMarksMissingFiles)
{
    TfrmMain &f = ReadyWithImages();
    const QString logo = Picture(images + QStringLiteral("/Logo.PNG"), 4, 4);
    struct Row {
        int used;
        bool missing;
        QVariant size;
    };
    // Reads the rows of one page into a map keyed by the lower-case name, so the checks do not
    // depend on which spelling was stored. A null ISize becomes an invalid QVariant, which keeps
    // "no size" apart from a size of 0.
    auto rows = [&](const QString &key) {
        std::map<QString, Row> out;
        DataSet q(&dm->db);
        q.SetCommandText(QStringLiteral("select * from Images where PageID=:K"));
        q.ParamByName(QStringLiteral("K")).SetValue(key);
        q.Open();
        for (; !q.Eof(); q.Next())
            out[q.FieldByName(u"ImageName").AsString().toLower()] = {
                q.FieldByName(u"Used").AsInteger(), q.FieldByName(u"Missing").AsBoolean(),
                q.FieldByName(u"ISize").IsNull() ? QVariant() : QVariant(q.FieldByName(u"ISize").AsInt64())};
        return out;
    };
    // Three names but two images: the spellings of the logo differ in case alone and must share
    // one row with Used at 2, while gone.png has no file and gets a row marked missing.
    f.PageImageNames = {QStringLiteral("Logo.PNG"), QStringLiteral("logo.png"), QStringLiteral("gone.png")};
    f.UpdateImagesTable(QStringLiteral("T42"));
    auto r = rows(QStringLiteral("T42"));
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[QStringLiteral("logo.png")].used, 2);
    EXPECT_FALSE(r[QStringLiteral("logo.png")].missing);
    EXPECT_EQ(r[QStringLiteral("logo.png")].size, QVariant(QFileInfo(logo).size()));
    EXPECT_TRUE(r[QStringLiteral("gone.png")].missing);
    EXPECT_FALSE(r[QStringLiteral("gone.png")].size.isValid());

    // The names stay the same and the file goes. The second update must refresh the logo's row and
    // not keep the size it stored before.
    QFile::remove(logo);
    f.UpdateImagesTable(QStringLiteral("T42"));
    r = rows(QStringLiteral("T42"));
    EXPECT_TRUE(r[QStringLiteral("logo.png")].missing);
    EXPECT_FALSE(r[QStringLiteral("logo.png")].size.isValid()) << "no fresh size for a deleted file";

    // With no images left on the page, its old rows must go too; otherwise the table would still
    // count images the page no longer has.
    f.PageImageNames.clear();
    f.UpdateImagesTable(QStringLiteral("T42"));
    EXPECT_TRUE(rows(QStringLiteral("T42")).empty());
}

TEST_F(ImagesTest, ImagePropertiesRefuseLockedAndReferencedPages)
{
    TfrmMain &f = ReadyWithImages();
    TqvHotImage image;
    // The editor is read-only in both passes, and the flag decides which message appears. A box is
    // scripted but no dialog, as the command must stop before the properties open.
    for (bool referenced : {false, true}) {
        SCOPED_TRACE(referenced);
        f.rvScroll->setReadOnly(true);
        f.BO_PAGE_REFERENCED = referenced;
        AnswererScope answerer;
        answerer->ExpectBox(referenced ? QStringLiteral("This page is Referenced (Read Only)")
                                       : QStringLiteral("This page is currently locked to prevent further editing. You can "
                                                        "un-lock it from the Properties tab below the editor."),
                            IDOK);
        f.hsTemplateDblClick(&image);
    }
    f.BO_PAGE_REFERENCED = false;
}

TEST_F(ImagesTest, ImagePropertiesWriteBackTheDialogsValues)
{
    TfrmMain &f = ReadyWithImages();
    Picture(images + QStringLiteral("/pic.png"), 50, 40);
    auto made = std::make_unique<TqvHotImage>();
    made->SetProperty(QStringLiteral("ImageName"), QStringLiteral("pic.png"));
    made->SetProperty(QStringLiteral("Width"), qlonglong(50));
    made->SetProperty(QStringLiteral("Height"), qlonglong(40));
    made->SetProperty(QStringLiteral("HtmlAlignment"), qlonglong(-1));
    made->SetProperty(QStringLiteral("HSpacing"), qlonglong(3));
    // The page takes ownership of the control here and made is empty afterwards, so the image is
    // fetched again from the editor.
    f.rvScroll->InsertControl(QStringLiteral("pic.png"), std::move(made));
    auto *image = OnlyImage(*f.rvScroll);
    ASSERT_NE(image, nullptr);

    // Cancel changes nothing.
    f.rvScroll->SetModified(false);
    f.BO_RV_MODIFIED = false;
    {
        AnswererScope answerer;
        answerer->ExpectDialog(QStringLiteral("QDialog"), [](QDialog &) { return int(mrCancel); });
        f.hsTemplateDblClick(image);
    }
    EXPECT_FALSE(f.BO_RV_MODIFIED);
    EXPECT_FALSE(f.rvScroll->Modified());

    // A spacing that is no whole number: a message, and the image stays as it was.
    {
        AnswererScope answerer;
        answerer->ExpectDialog(QStringLiteral("QDialog"), [](QDialog &d) {
            // The alternative text is changed along with the bad spacing. It must not be written
            // either, so the values have to be checked before the first one is stored.
            static_cast<TfrmHotSpotEditor &>(d).fldVSpacing->setText(QStringLiteral("2.5"));
            static_cast<TfrmHotSpotEditor &>(d).fldAltText->setText(QStringLiteral("changed"));
            return int(mrOk);
        });
        answerer->ExpectBox(QStringLiteral("2.5"), IDOK);
        f.hsTemplateDblClick(image);
    }
    EXPECT_TRUE(image->StringProp(QStringLiteral("HtmlAltText")).isEmpty());
    EXPECT_FALSE(f.BO_RV_MODIFIED);

    {
        AnswererScope answerer;
        answerer->ExpectDialog(QStringLiteral("QDialog"), [](QDialog &d) {
            auto &e = static_cast<TfrmHotSpotEditor &>(d);
            // The image holds alignment -1, for which the dialog shows Default. Confirming it
            // writes 0, as checked below.
            EXPECT_EQ(e.cbxAlignment->currentText(), QStringLiteral("Default"));
            EXPECT_EQ(e.Picture.size(), QSize(50, 40));
            EXPECT_EQ(e.fldHSpacing->text(), QStringLiteral("3"));
            THotSpot &s = e.HotSpots.Add();
            s.SetX(1);
            s.SetY(2);
            s.SetWidth(10);
            s.SetHeight(10);
            s.Hint = QStringLiteral("intro");
            // The kind is set in ID, with JumpType left at 0. On the way back to the image the
            // command must copy ID to JumpType, so both end up as 1.
            s.ID = 1;
            s.JumpType = 0; // the editor's list carries the kind in ID
            s.PopupWidth = 200;
            e.fldAltText->setText(QStringLiteral("A logo"));
            e.rbRight->setChecked(true);
            return int(mrOk);
        });
        f.hsTemplateDblClick(image);
    }
    EXPECT_EQ(image->IntProp(QStringLiteral("HtmlAlignment")), 0);
    EXPECT_EQ(image->StringProp(QStringLiteral("HtmlAltText")), QStringLiteral("A logo"));
    // The choice of rbRight is stored as the number 2.
    EXPECT_EQ(image->IntProp(QStringLiteral("WinHelpAlignment")), 2);
    const THotSpots spots = image->HotSpots();
    ASSERT_EQ(spots.Count(), 1);
    EXPECT_EQ(spots.Items(0).JumpType, spots.Items(0).ID);
    EXPECT_EQ(spots.Items(0).ID, 1);
    EXPECT_EQ(spots.Items(0).PopupWidth, 200);
    EXPECT_EQ(spots.Items(0).BoundsRect(), QRect(1, 2, 10, 10));
    EXPECT_TRUE(f.BO_RV_MODIFIED);
}

TEST_F(ImagesTest, ConversionHelpersWriteTheNamesTheyAreGiven)
{
    TfrmMain &f = ReadyWithImages();
    const QString dir = outside + QStringLiteral("/");
    // A grey image has 8 bits a pixel, so the 24 expected after loading shows a conversion. At 21
    // pixels a row of 3-byte pixels takes 63 bytes, no multiple of 4, so rows with padding are
    // covered as well.
    QImage grey(21, 13, QImage::Format_Grayscale8);
    grey.fill(128);
    ASSERT_TRUE(grey.save(dir + QStringLiteral("grey.jpg"), "JPEG"));
    f.ConvertJpgToImage1Bitmap(dir + QStringLiteral("grey.jpg"));
    EXPECT_EQ(f.Image1.size(), QSize(21, 13));
    EXPECT_EQ(f.Image1.depth(), 24);

    struct Case {
        // A pointer to a member function, so that one loop can run the three savers on the same
        // Image1.
        void (TfrmMain::*save)(const QString &);
        const char *given, *written, *format;
    };
    // The PNG saver changes the extension, so picture.bmp is written as picture.png. The JPEG and
    // GIF savers keep the given name, even where the extension does not fit the content.
    for (const Case &c : {Case{&TfrmMain::ConvertImage1BitmapToPNG, "picture.bmp", "picture.png", "png"},
                          Case{&TfrmMain::ConvertImage1BitmapToPNG, "pic.jpeg", "pic.jpng", "png"},
                          Case{&TfrmMain::ConvertImage1BitmapToJpg, "out.xyz", "out.xyz", "jpeg"},
                          Case{&TfrmMain::ConvertImage1BitmapToGif, "anim.bmp", "anim.bmp", "gif"}}) {
        SCOPED_TRACE(c.given);
        (f.*c.save)(dir + QLatin1String(c.given));
        QImageReader reader(dir + QLatin1String(c.written));
        // The extension of out.xyz says nothing and that of anim.bmp misleads, so the reader must
        // go by the content.
        reader.setDecideFormatFromContent(true);
        EXPECT_EQ(reader.format(), QByteArray(c.format));
        EXPECT_EQ(reader.read().size(), QSize(21, 13));
    }

    Picture(dir + QStringLiteral("src.png"), 40, 20);
    // The target size is given as width and height: the 40 by 20 source comes out at 20 by 10.
    f.LoadResizeAndSave(dir + QStringLiteral("src.png"), dir + QStringLiteral("resized.jpg"), 20, 10);
    QFile bmp(dir + QStringLiteral("resized.jpg"));
    ASSERT_TRUE(bmp.open(QIODevice::ReadOnly));
    EXPECT_TRUE(bmp.read(2) == "BM") << "BMP content whatever the extension";
    // The format is named because the .jpg extension does not match the BMP data in the file.
    EXPECT_EQ(QImage(dir + QStringLiteral("resized.jpg"), "BMP").size(), QSize(20, 10));
}
