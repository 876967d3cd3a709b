// The translation editors on the German Welcome project: the protection of a page's
// embedded items and Allow Unprotected Editing, the controls after a load (hot images from
// the language's, a referenced project's or the projects folder's pictures, condition
// markers), the link dialog, the Ctrl double click, the link hint, the style box and the
// translation editor's context menu.

#include "TranslationFixture.h"

#include "LogCapture.h"
#include "common/qv_UITexts.h"
#include "data/qv_PropertyStore.h"
#include "dialogs/qv_DialogRichTextImages.h"
#include "dialogs/qv_HotImage.h"
#include "editor/Condition.h"
#include "editor/ExpandablePara.h"
#include "pages/qv_PageBlob.h"
#include "platform/richtext/RVStream.h"
#include "platform/richtext/RVTable.h"
#include "platform/richtext/RichViewEdit.h"
#include "translation/qv_GetTrResponse.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

constexpr int kPage = 3; // "What a help project holds", context string project_parts

// What one item of the loaded editor is, for finding it again after edits.
enum class Kind { Link, CellLink, Variable, Bookmark, Condition, Expandable, Button, Panel, HotImage, Ole };

// Shared helpers for the tests below. The usual order is Open(), then Show() with RVF bytes, then
// Find() to locate items by kind. Item numbers shift whenever the page is edited or reloaded, so
// the tests call Find() again instead of keeping old numbers.
class TrEditors : public TranslationTest {
protected:
    TfrmMain &Open()
    {
        // The Translations tab is made current and the save question switched off before any page
        // is shown. The event round then lets whatever the tab change queued finish first.
        TfrmMain &f = GermanWelcome();
        f.pcMain->setCurrentWidget(f.tsTranslations);
        f.BO_SAVE_WITHOUT_ASKING = true;
        QCoreApplication::processEvents();
        return f;
    }
    // Stores the documents into the translated topic and shows it in the editors.
    void Show(int id, const QByteArray &translation, const QByteArray &original = QByteArray())
    {
        // The column holds the compressed stream, so the raw RVF bytes go through CompressStream
        // here. Callers pass uncompressed data.
        Execute(dm->dbTr, QStringLiteral("UPDATE TranslatedTopics SET RVTranslation = :R WHERE ID = :I"),
                {{QStringLiteral("R"), CompressStream(translation)}, {QStringLiteral("I"), id}});
        // An empty original leaves the stored RVOriginal as it is; it doesn't clear the column.
        if (!original.isEmpty())
            Execute(dm->dbTr, QStringLiteral("UPDATE TranslatedTopics SET RVOriginal = :R WHERE ID = :I"),
                    {{QStringLiteral("R"), CompressStream(original)}, {QStringLiteral("I"), id}});
        // The rows were changed by SQL behind the dataset's back, so it must be requeried before
        // the page is opened, or the editors could load the old blob.
        dm->dsTrT.Requery();
        Reopen(id);
    }
    // Forces a fresh load even if the topic is already the one on screen. The ASSERTs leave only
    // this helper, not the calling test, so a failure here is followed by further failures in the
    // test body.
    void Reopen(int id)
    {
        // With -1 no topic counts as current, so the check below can tell whether making the node
        // current really loaded the page.
        frm->I_TR_CURRENT_TOPIC_ID = -1;
        PVirtualNode n = Entry(frm->vtTrT, id);
        ASSERT_TRUE(n);
        frm->vtTrT->MakeCurrent(n);
        // Making a node current that already was current may raise no focus change. The handler is
        // then called by hand, so the load happens either way.
        if (frm->I_TR_CURRENT_TOPIC_ID != id)
            frm->vtTrTFocusChanged(frm->vtTrT, n);
        ASSERT_EQ(frm->I_TR_CURRENT_TOPIC_ID, id);
        frm->ActiveTrEditor = frm->rvTrScroll;
    }
    // Adds a variation of text style 0 and returns its index, which is what AddNL takes as the
    // style of an item. The font style bits are added to those of style 0, not put in their place.
    static int AddStyle(RVDocument &doc, int color, bool jump, int protection = 0, int fontStyle = 0)
    {
        RVTextStyle s = doc.Style().TextStyles[0];
        s.Color = color;
        s.Jump = jump;
        s.Protection = protection;
        s.Style |= fontStyle;
        s.Standard = false;
        return doc.Style().TextStyles.Add(s);
    }
    // Builds a control by its class name through the registry, the way for controls whose C++ type
    // the test doesn't need. The caller owns the result until it is moved into a document.
    static std::unique_ptr<RVControl> Make(const char *cls)
    {
        return RVControlRegistry::Instance().Create(QLatin1String(cls));
    }
    // A page with one of every embedded item, a link inside a table cell and a style no item uses.
    QByteArray EveryItemPage()
    {
        RVDocument doc;
        // Protection of text belongs to the style, not to the item. The link, the cell's link and
        // the variable therefore each get a style of their own, so that each can be checked
        // separately.
        const int link = AddStyle(doc, 0xFF0000, true), cellLink = AddStyle(doc, 0x00FF00, true),
                  variable = AddStyle(doc, 0x0000FF, false, 277);
        // The returned index is dropped on purpose: since no item has this style, only the loop
        // over the whole style sheet in the protection test can meet it.
        AddStyle(doc, 0x808080, false, rvprConcateProtect);
        // The last argument starts a new paragraph with 0 and continues the current one with -1,
        // so everything up to the OLE object stands in a single paragraph.
        doc.AddNL(QStringLiteral("Vorher "), 0, 0);
        doc.AddNL(QStringLiteral("Verweis"), link, -1);
        // A link's target is kept in the item's tag as the number of a Links row in text form, not
        // as an address or page name.
        doc.GetItem(doc.ItemCount() - 1).Tag = QStringLiteral("4");
        doc.AddNL(QStringLiteral(" und "), 0, -1);
        // Find() recognises the variable by this very text, so the two must be changed together.
        doc.AddNL(QStringLiteral("Produkt"), variable, -1);
        doc.AddControl(QStringLiteral("Bookmark"), frm->MakeAnchorObject(QStringLiteral("Marke"), QString()), -1);
        auto cond = std::make_unique<TCondition>();
        cond->SetProperty(QStringLiteral("Hint"), QStringLiteral("IF"));
        // The caption carries the number of the condition; the hint says whether the marker opens
        // or closes it.
        cond->SetCaption(QStringLiteral("1"));
        doc.AddControl(QStringLiteral("Condition"), std::move(cond), -1);
        auto para = std::make_unique<TExpandablePara>();
        para->SetProperty(QStringLiteral("Hint"), QStringLiteral("BEGIN"));
        doc.AddControl(QStringLiteral("Expandable"), std::move(para), -1);
        doc.AddControl(QStringLiteral("Button"), Make("TzelButton"), -1);
        doc.AddControl(QStringLiteral("Panel"), Make("TzelButtonPanel"), -1);
        auto image = Make("TqvHotImage");
        // No ModifiedDateTime is given. The hot image test counts on this: loading the page then
        // leaves it marked as modified.
        image->SetProperty(QStringLiteral("ImageName"), QStringLiteral("hot.png"));
        doc.AddControl(QStringLiteral("Image"), std::move(image), -1);
        doc.AddControl(QStringLiteral("Ole"), Make("TOleContainer"), -1);
        // The table's only cell holds only the link, so the link is item 0 of the cell's own
        // document. It checks that protection reaches nested documents as well.
        auto table = std::make_unique<RVTable>(1, 1, doc.StylePtr());
        table->Cell(0, 0)->Doc.AddNL(QStringLiteral("Zellverweis"), cellLink, 0);
        table->Cell(0, 0)->Doc.GetItem(0).Tag = QStringLiteral("5");
        doc.AddTable(std::move(table), 0);
        doc.AddNL(QStringLiteral("Nachher"), 0, 0);
        // The document takes a detour through an editor because SaveRVF is called on the editor;
        // the bytes are what Show() expects.
        RichViewEdit ed;
        ed.LoadDocument(doc);
        return ed.SaveRVF();
    }
    // The top-level item of a kind in the translation editor (a table cell's for CellLink).
    static int Find(RichViewEdit *ed, Kind kind, RVEditorBase **scope = nullptr)
    {
        // Kinds recognised by the class of their control. Link, CellLink and Variable have no
        // entry, as they are found by their text style or through the table.
        static const QHash<Kind, QString> classes = {
            {Kind::Bookmark, QStringLiteral("TRzToolButton")}, {Kind::Condition, QStringLiteral("TCondition")},
            {Kind::Expandable, QStringLiteral("TExpandablePara")}, {Kind::Button, QStringLiteral("TzelButton")},
            {Kind::Panel, QStringLiteral("TzelButtonPanel")}, {Kind::HotImage, QStringLiteral("TqvHotImage")},
            {Kind::Ole, QStringLiteral("TOleContainer")}};
        if (scope)
            *scope = ed;
        for (int i = 0; i < ed->ItemCount(); ++i) {
            const int style = ed->GetItemStyle(i);
            // Only cell 0,0 of the first table is looked at, and item 0 is returned unchecked,
            // which fits the page built by EveryItemPage().
            if (kind == Kind::CellLink && style == rvsTable) {
                RVEditorBase *cell = ed->CellEditor(i, 0, 0);
                if (scope)
                    *scope = cell;
                return 0;
            }
            // Styles from 0 up are text items; tables and controls have negative style numbers and
            // must not be used as an index into TextStyles.
            if (style >= 0) {
                const RVTextStyle &ts = ed->Style().TextStyles[style];
                // A variable needs all three signs: some protection, no link and the known text.
                // It is still found after unprotecting because its style keeps the value 277.
                if ((kind == Kind::Link && ts.Jump) || (kind == Kind::Variable && ts.Protection != 0 && !ts.Jump &&
                                                         ed->GetItemText(i) == QLatin1String("Produkt")))
                    return i;
            } else if (style == rvsControl && ed->GetItemControl(i) && classes.value(kind) == ed->GetItemControl(i)->ClassName()) {
                return i;
            }
        }
        return -1;
    }
    // Gives the stored value, or -1 when the item has no such property. A result of 0 therefore
    // means the property is there and switched off, which the tests keep apart from absent.
    static int DeleteProtection(RVEditorBase &scope, int item)
    {
        int v = 0;
        return scope.GetItemExtraIntProperty(item, rvepDeleteProtect, v) ? v : -1;
    }
    // Writes a one-colour picture and creates its folder if needed. The tests choose different
    // sizes for different folders, so the size of a loaded picture tells which file it came from.
    static QImage Png(const QString &file, int w, int h)
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(Qt::darkCyan);
        QDir().mkpath(QFileInfo(file).path());
        EXPECT_TRUE(img.save(file, "PNG"));
        return img;
    }
    // Asked of frm at each call and not kept in a variable, so it also gives the right action
    // after the main form has been created anew.
    QAction *Unprotect() { return frm->Action(QStringLiteral("mnuTrUnprotect")); }
};

// Loads one page twice, first protected and then unprotected, and compares style protection, the
// delete protection of the controls, the log and what the editor lets through.
TEST_F(TrEditors, ProtectionCoversEveryEmbeddedItemAndUnprotectedEditingLiftsIt)
{
    TfrmMain &f = Open();
    Png(kxIni->DirTrSharedImages + QStringLiteral("/hot.png"), 40, 30);
    EXPECT_TRUE(Unprotect()->isEnabled() || !f.fldTrLanguage.isEmpty());
    // Starts before Show(), because the protection lines are logged while the page loads.
    LogCapture log;
    Show(kPage, EveryItemPage());
    RichViewEdit *ed = f.rvTrScroll;
    // This reference is read again after the reload further down, so the test relies on the editor
    // keeping the same style sheet object across loads.
    const RVStyle &sheet = ed->Style();
    RVEditorBase *cell = nullptr;
    const int cellItem = Find(ed, Kind::CellLink, &cell);
    ASSERT_TRUE(cell);
    EXPECT_EQ(sheet.TextStyles[ed->GetItemStyle(Find(ed, Kind::Link))].Protection, 284);
    EXPECT_EQ(sheet.TextStyles[cell->GetItemStyle(cellItem)].Protection, 284) << "a link in a table cell";
    // The variable keeps its own bits and gains those of the links: 277 is 256+16+4+1 and 284 is
    // 256+16+8+4, which combine to 285.
    EXPECT_EQ(sheet.TextStyles[ed->GetItemStyle(Find(ed, Kind::Variable))].Protection, 285);
    for (Kind k : {Kind::Bookmark, Kind::Condition, Kind::Expandable, Kind::Button, Kind::Panel, Kind::HotImage})
        EXPECT_EQ(DeleteProtection(*ed, Find(ed, k)), 1) << int(k);
    // Zero or less accepts both a property switched off and one that isn't there at all (-1).
    EXPECT_LE(DeleteProtection(*ed, Find(ed, Kind::Ole)), 0) << "an OLE object is left alone";
    for (const char *line : {"Links Added Protection", "Variables Added Protection", "Bookmarks Added Protection",
                             "Condition - Added Protection", "Button - Added Protection", "TAG Panel - Added Protection",
                             "HotImage - Added Protection"})
        EXPECT_TRUE(log.Contains(QLatin1String(line))) << line;
    // If protecting counted as an edit, the first Undo would take the protection away again.
    EXPECT_EQ(ed->document()->availableUndoSteps(), 0) << "protecting is no edit of the author's";

    // The editor refuses changes to the protected items.
    const int link = Find(ed, Kind::Link);
    // Equal start and end give a bare caret after "Ve", in the middle of the link, so a refusal is
    // due to the link's style and not to a selection.
    ed->SetSelectionBounds(link, 2, link, 2);
    EXPECT_FALSE(ed->InsertText(QStringLiteral("x")));
    EXPECT_EQ(ed->GetItemText(Find(ed, Kind::Link)), QStringLiteral("Verweis"));
    // Selects exactly one item and tries to delete it; true means it is no longer at its old
    // place. An item that is missing counts as deleted, so the protected loop below also fails if
    // one has vanished.
    const auto deleteItem = [&](Kind k) {
        const int i = Find(ed, k);
        if (i < 0)
            return true; // gone already
        ed->SetSelectionBounds(i, ed->GetOffsBeforeItem(i), i, ed->GetOffsAfterItem(i));
        return ed->DeleteSelection() && Find(ed, k) != i;
    };
    for (Kind k : {Kind::Variable, Kind::Bookmark, Kind::Condition, Kind::HotImage})
        EXPECT_FALSE(deleteItem(k)) << int(k);
    // A protected hot image: no image properties and no rebuild at the end of a resize.
    auto *image = dynamic_cast<TqvHotImage *>(ed->GetItemControl(Find(ed, Kind::HotImage)));
    ASSERT_TRUE(image);
    EXPECT_FALSE(image->OnDblClick);
    EXPECT_FALSE(image->OnEndDock);
    // The click handler stays, so a protected image still reacts to being clicked; only the
    // handlers that lead to changes are absent.
    EXPECT_TRUE(image->OnClick);

    // Allow Unprotected Editing: saved, stored, the page reloaded unprotected.
    log.Clear();
    // trigger() acts like a user's click: it flips the check mark and runs the command. Clearing
    // the log before it makes sure the lines checked below come from this step.
    Unprotect()->trigger();
    EXPECT_TRUE(Unprotect()->isChecked());
    EXPECT_EQ(Ini("Translations", "AllowUnprotectedEditing"), QStringLiteral("1"));
    EXPECT_EQ(f.I_TR_CURRENT_TOPIC_ID, kPage);
    EXPECT_EQ(sheet.TextStyles[ed->GetItemStyle(Find(ed, Kind::Link))].Protection, 0);
    // Only the added bits go, so 285 falls back to 277, while the link's 284 falls to 0.
    EXPECT_EQ(sheet.TextStyles[ed->GetItemStyle(Find(ed, Kind::Variable))].Protection, 277);
    // Goes through the whole sheet instead of the styles in use, so a protected style without any
    // item is noticed too.
    for (int s = 0; s < sheet.TextStyles.Count(); ++s) {
        if (sheet.TextStyles[s].Protection != 0) {
            EXPECT_EQ(sheet.TextStyles[s].Protection, 277) << "style " << s << " keeps nothing but the variable marker";
        }
    }
    // Exactly 0 is expected, so the property must have been written as off; a missing one would
    // give -1 and fail.
    for (Kind k : {Kind::Bookmark, Kind::Condition, Kind::Expandable, Kind::Button, Kind::Panel, Kind::HotImage})
        EXPECT_EQ(DeleteProtection(*ed, Find(ed, k)), 0) << int(k);
    for (const char *line : {"Links Removed Protection", "Variables Removed Protection", "Bookmarks Removed Protection",
                             "Condition - Removed Protection", "Button - Removed Protection",
                             "TAG Panel - Removed Protection", "HotImage - Removed Protection"})
        EXPECT_TRUE(log.Contains(QLatin1String(line))) << line;
    // The reload built new controls, so the pointer from before must not be used any more.
    image = dynamic_cast<TqvHotImage *>(ed->GetItemControl(Find(ed, Kind::HotImage)));
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->OnDblClick);
    EXPECT_TRUE(image->OnEndDock);
    const int link2 = Find(ed, Kind::Link);
    ed->SetSelectionBounds(link2, 2, link2, 2);
    EXPECT_TRUE(ed->InsertText(QStringLiteral("x")));
    // The variable is left out here, as its style still carries 277.
    for (Kind k : {Kind::Bookmark, Kind::Condition, Kind::HotImage})
        EXPECT_TRUE(deleteItem(k)) << int(k);

    // The check mark survives a restart.
    Create();
    EXPECT_TRUE(Unprotect()->isChecked());
}

// Calls the editors' control handlers directly with images on the stack, which allows name, date
// and sending view to be varied without storing a page. A real load, a referenced project and the
// original view follow.
TEST_F(TrEditors, HotImagesTakeTheLanguagesPicturesAndFollowAChangedFile)
{
    TfrmMain &f = Open();
    const QString trImages = kxIni->DirTrSharedImages;
    Png(trImages + QStringLiteral("/hot.png"), 40, 30);
    // This file really exists, so a placeholder for "../x.png" shows that the name was turned down
    // and not that the file was missing.
    Png(QFileInfo(trImages).path() + QStringLiteral("/x.png"), 5, 5); // beside the images folder
    // Taken from the file as the application reads it, so an image given this date counts as up to
    // date to the same precision.
    const QDateTime stamp = GetFileModifiedTime(trImages + QStringLiteral("/hot.png"));
    const QImage placeholder = MissingImagePlaceholder();
    struct Case {
        const char *name;
        QString imageName;
        bool stale;
        RichViewEdit *sender;
        QSize picture; // empty: the placeholder
        bool marksPage;
    } cases[] = {
        {"unchanged file", QStringLiteral("hot.png"), false, f.rvTrScroll, QSize(40, 30), false},
        {"letter case of the name aside", QStringLiteral("HOT.PNG"), false, f.rvTrScroll, QSize(40, 30), false},
        {"file newer than the page", QStringLiteral("hot.png"), true, f.rvTrScroll, QSize(40, 30), true},
        {"newer, seen in the original view", QStringLiteral("hot.png"), true, f.rvTrOriginalNonscroll, QSize(40, 30), false},
        {"missing file", QStringLiteral("gone.png"), false, f.rvTrScroll, QSize(), false},
        {"name leading outside the folder", QStringLiteral("../x.png"), false, f.rvTrScroll, QSize(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The handler only ever needs to set these flags, so they are reset for each case;
        // otherwise the stale case would make the following ones look modified.
        f.BO_TR_RV_MODIFIED = f.BO_TR_MODIFY_ON_LOAD = false;
        f.rvTrScroll->SetModified(false);
        TqvHotImage image;
        image.SetProperty(QStringLiteral("ImageName"), c.imageName);
        // 10 by 10 differs from the file's 40 by 30, so it shows whether the control was given the
        // picture's size.
        image.SetProperty(QStringLiteral("Width"), qlonglong(10));
        image.SetProperty(QStringLiteral("Height"), qlonglong(10));
        // Three days older than the file stands for a picture replaced after the page was saved.
        image.SetProperty(QStringLiteral("ModifiedDateTime"), c.stale ? stamp.addDays(-3) : stamp);
        f.rvTrScrollControlAction(c.sender, rvcaAfterRVFLoad, 0, &image);
        if (c.picture.isEmpty()) {
            EXPECT_EQ(image.Picture, placeholder);
        } else {
            EXPECT_EQ(image.Picture.size(), c.picture);
            EXPECT_EQ(image.IntProp(QStringLiteral("ActualWidth")), 40);
            // Holds for HOT.PNG too: the hint shows the spelling "hot.png", not the one stored in
            // the page.
            EXPECT_EQ(image.StringProp(QStringLiteral("Hint")), QStringLiteral("hot.png"));
        }
        // A newer file resizes the control and updates its date in both views, but only the
        // translation view marks the page for saving.
        if (c.stale) {
            EXPECT_EQ(image.IntProp(QStringLiteral("Width")), 40) << "the control takes the picture's size";
            EXPECT_EQ(image.IntProp(QStringLiteral("Height")), 30);
            EXPECT_EQ(image.ModifiedDateTime(), stamp);
        }
        EXPECT_EQ(f.BO_TR_RV_MODIFIED, c.marksPage);
        EXPECT_EQ(f.BO_TR_MODIFY_ON_LOAD, c.marksPage);
        EXPECT_EQ(f.rvTrScroll->Modified(), c.marksPage);
    }

    // The same through a load: the page stays modified once the load ends, so the date is saved.
    Show(kPage, EveryItemPage());
    EXPECT_TRUE(f.rvTrScroll->Modified());
    EXPECT_TRUE(f.BO_TR_RV_MODIFIED);
    // The on-load flag is only a note for the time of loading; once the load has ended it must be
    // off again, with the modified state left behind.
    EXPECT_FALSE(f.BO_TR_MODIFY_ON_LOAD);

    // A page taken from a registered project shows that project's translated pictures.
    const QString other = Dir() + QStringLiteral("/Other");
    // The other project's folder has pictures for both views: translated ones below
    // Translations/German/Images, those of the original below Images. 50 by 20 can't be mistaken
    // for this project's own 40 by 30 file of the same name.
    Png(other + QStringLiteral("/Translations/German/Images/hot.png"), 50, 20);
    Png(other + QStringLiteral("/Images/orig.png"), 7, 9);
    Execute(dm->db, QStringLiteral("INSERT INTO ProjectRegister (ID, FolderPath, FolderPath2) VALUES (77, :P, 'Other.mdb')"),
            {{QStringLiteral("P"), other + QLatin1Char('/')}});
    dm->dsRegister.Requery();
    // The edit below applies to the dataset's current record, so it must first be moved to the
    // page being tested.
    dm->dsTrT.Locate(QStringLiteral("ID"), kPage);
    dm->dsTrT.Edit();
    dm->dsTrT.FieldByName(u"ReferencedProject").SetAsInteger(77);
    dm->dsTrT.Post();
    TqvHotImage referenced;
    referenced.SetProperty(QStringLiteral("ImageName"), QStringLiteral("hot.png"));
    f.rvTrScrollControlAction(f.rvTrScroll, rvcaAfterRVFLoad, 0, &referenced);
    EXPECT_EQ(referenced.Picture.size(), QSize(50, 20));
    TqvHotImage referencedOriginal;
    referencedOriginal.SetProperty(QStringLiteral("ImageName"), QStringLiteral("orig.png"));
    f.rvTrOriginalControlAction(f.rvTrOriginal, rvcaAfterRVFLoad, 0, &referencedOriginal);
    EXPECT_EQ(referencedOriginal.Picture.size(), QSize(7, 9));
    // Set back to 0, so that the checks below look in this project's own folders again and not in
    // project 77.
    dm->dsTrT.Edit();
    dm->dsTrT.FieldByName(u"ReferencedProject").SetAsInteger(0);
    dm->dsTrT.Post();

    // The scrolling original: the project's pictures, then "TrData/Images" of the projects
    // folder; nothing is marked, no date compared.
    Png(ProjectsFolder + QStringLiteral("TrData/Images/fallback.png"), 12, 8);
    // The load above left this flag set; without the reset the last check of the test would fail
    // for the wrong reason.
    f.BO_TR_RV_MODIFIED = false;
    const QSize welcome = QImage(kxIni->DirSharedImages + QStringLiteral("/welcome.png")).size();
    // An invalid size would send the loop below down its placeholder branch, so the picture must
    // be readable first.
    ASSERT_TRUE(welcome.isValid());
    for (const auto &[name, size] : {std::pair{QStringLiteral("welcome.png"), welcome},
                                     std::pair{QStringLiteral("fallback.png"), QSize(12, 8)},
                                     std::pair{QStringLiteral("nowhere.png"), QSize()}}) {
        SCOPED_TRACE(name.toStdString());
        TqvHotImage image;
        image.SetProperty(QStringLiteral("ImageName"), name);
        // Nine days old would count as outdated in the translation view; here the date must come
        // through unchanged.
        image.SetProperty(QStringLiteral("ModifiedDateTime"), stamp.addDays(-9));
        f.rvTrOriginalControlAction(f.rvTrOriginal, rvcaAfterRVFLoad, 0, &image);
        if (size.isValid()) {
            EXPECT_EQ(image.Picture.size(), size);
        } else {
            EXPECT_EQ(image.Picture, placeholder);
        }
        EXPECT_EQ(image.ModifiedDateTime(), stamp.addDays(-9));
        EXPECT_TRUE(image.OnClick);
    }
    EXPECT_FALSE(f.BO_TR_RV_MODIFIED);
}

// Passes single markers to the handlers and checks the label, the picture and the width they are
// given. The translation views share one handler; the scrolling original has its own with a
// narrower layout and no picture.
TEST_F(TrEditors, ConditionMarkersShowTheirConditionInBothViews)
{
    TfrmMain &f = Open();
    const auto marker = [](const char *hint, const char *id) {
        auto c = std::make_unique<TCondition>();
        c->SetProperty(QStringLiteral("Hint"), QLatin1String(hint));
        c->SetCaption(QLatin1String(id));
        return c;
    };
    auto include = marker("IF", "1");
    f.rvTrScrollControlAction(f.rvTrScroll, rvcaAfterRVFLoad, 0, include.get());
    // The marker only stores the number 1; the handler looks up the condition's name and puts it
    // behind the hint.
    EXPECT_EQ(include->ElLabel.Caption, QStringLiteral("IF OnlineHelp"));
    EXPECT_EQ(include->ElLabel.Left, 17);
    EXPECT_EQ(include->imgInclude.Picture, f.imgConditionInclude);
    auto exclude = marker("IF", "2");
    f.rvTrScrollControlAction(f.rvTrNonscroll, rvcaAfterRVFLoad, 0, exclude.get());
    EXPECT_EQ(exclude->ElLabel.Caption, QStringLiteral("IF PrintedManual"));
    EXPECT_EQ(exclude->imgInclude.Picture, f.imgConditionExclude);
    auto end = marker("ENDIF", "1");
    f.rvTrScrollControlAction(f.rvTrScroll, rvcaAfterRVFLoad, 0, end.get());
    // The word is read from the string table with "ENDIF" as the fallback, so the check doesn't
    // depend on the language of the interface.
    EXPECT_EQ(end->ElLabel.Caption, LoadStrWDef(QStringLiteral("IDS_ENDIF"), QStringLiteral("ENDIF")) + QStringLiteral(" OnlineHelp"));
    EXPECT_EQ(end->ElLabel.Left, 10);
    // The scrolling original's variant.
    auto original = marker("IF", "1");
    f.rvTrOriginalControlAction(f.rvTrOriginal, rvcaAfterRVFLoad, 0, original.get());
    EXPECT_EQ(original->ElLabel.Caption, QStringLiteral("IF OnlineHelp"));
    EXPECT_EQ(original->ElLabel.Left, 4);
    EXPECT_TRUE(original->imgInclude.Picture.isNull());
    // The arrow grows with the text. For a label 60 wide it is 74 here, and 60+17+6 = 83 for the
    // IF marker of the translation view, whose label starts further right.
    EXPECT_EQ(original->Arrow.Width, original->ElLabel.Width() + 14);
    EXPECT_EQ(include->Arrow.Width, include->ElLabel.Width() + 17 + 6);
    LogCapture log;
    // No condition has the number 99; the handler has to log that and return normally.
    auto lost = marker("IF", "99");
    f.rvTrScrollControlAction(f.rvTrScroll, rvcaAfterRVFLoad, 0, lost.get());
    EXPECT_TRUE(log.Contains(QStringLiteral("Could not find Condition: 99")));
}

// Adds a page whose links can be double-clicked, and helpers to read the links back and to place
// the caret.
class LinkPage : public TrEditors {
protected:
    // A link to the main window page whose text is three items of different looks, and a
    // link to the page's own bookmark.
    void ShowLinkPage()
    {
        RVDocument doc;
        // Text of different looks can't share an item, so one visible link is split into three.
        // What holds them together is that they are neighbours with the same tag.
        const int a = AddStyle(doc, 0xFF0000, true), b = AddStyle(doc, 0xFF0000, true, 0, fsBold),
                  c = AddStyle(doc, 0x800000, true, 0, fsItalic);
        doc.AddNL(QStringLiteral("Siehe "), 0, 0);
        int n = 0;
        for (const auto &[text, style] : {std::pair{QStringLiteral("das "), a}, std::pair{QStringLiteral("Haupt"), b},
                                          std::pair{QStringLiteral("fenster"), c}}) {
            doc.AddNL(text, style, -1);
            doc.GetItem(doc.ItemCount() - 1).Tag = QStringLiteral("4");
            ++n;
        }
        doc.AddNL(QStringLiteral(" und "), 0, -1);
        doc.AddNL(QStringLiteral("die Marke"), a, -1);
        // Matches the Links row inserted below, which leads from this page back to itself, to the
        // bookmark "Marke".
        doc.GetItem(doc.ItemCount() - 1).Tag = QStringLiteral("900");
        doc.AddNL(QStringLiteral("Zweiter Absatz "), 0, 0);
        doc.AddControl(QStringLiteral("Bookmark"), frm->MakeAnchorObject(QStringLiteral("Marke"), QString()), -1);
        doc.AddNL(QStringLiteral(" Ende"), 0, -1);
        RichViewEdit ed;
        ed.LoadDocument(doc);
        Execute(dm->db, QStringLiteral("INSERT INTO Links (LinkID, LinkFromCS, LinkToCS, Bookmark, LinkType) "
                                       "VALUES (900, 'project_parts', 'project_parts', 'Marke', 'Topic')"),
                {});
        // Inserted by SQL, so the dataset has to be requeried before a link with this number can
        // be followed.
        dm->dsLinks.Requery();
        Show(kPage, ed.SaveRVF());
    }
    // The link items: text and tag, in order.
    QStringList LinkItems()
    {
        QStringList out;
        RichViewEdit *ed = frm->rvTrScroll;
        for (int i = 0; i < ed->ItemCount(); ++i)
            if (ed->GetItemStyle(i) >= 0 && ed->Style().TextStyles[ed->GetItemStyle(i)].Jump)
                out << ed->GetItemText(i) + QLatin1Char('|') + ed->GetItemTag(i);
        return out;
    }
    // Takes the first item whose whole text is equal. If none is, the test is marked as failed and
    // the caret stays where it was.
    void CaretIn(const QString &text, int offset)
    {
        RichViewEdit *ed = frm->rvTrScroll;
        for (int i = 0; i < ed->ItemCount(); ++i)
            if (ed->GetItemText(i) == text) {
                ed->SetCaret(i, offset);
                return;
            }
        ADD_FAILURE() << text.toStdString();
    }
};

// Runs through the dialog several times on the same link: cancelled, refused while empty,
// accepted, and with conversion. Each step finds the link by the text the step before left.
TEST_F(LinkPage, ADoubleClickTranslatesTheLinkTextAndKeepsItsTarget)
{
    TfrmMain &f = Open();
    ShowLinkPage();
    const QStringList before = LinkItems();

    // Cancel changes nothing.
    CaretIn(QStringLiteral("Haupt"), 2);
    // The answer is registered before the double click, because the dialog opens inside that call;
    // the value returned here becomes the dialog's result.
    answers.ExpectDialog(QStringLiteral("TfrmGetTrResponse"), [](QDialog &d) {
        auto &dlg = static_cast<TfrmGetTrResponse &>(d);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Translate Link"));
        EXPECT_EQ(dlg.labTitle->text(), QStringLiteral("Current Text:"));
        EXPECT_EQ(dlg.labTr->text(), QStringLiteral("Translated Text:"));
        // The caret is only in "Haupt", but the dialog shows the text of all three items joined
        // together.
        EXPECT_EQ(dlg.fldText->text(), QStringLiteral("das Hauptfenster"));
        EXPECT_EQ(dlg.fldTr->text(), QStringLiteral("das Hauptfenster"));
        EXPECT_TRUE(dlg.btnHelp->isHidden());
        return int(mrCancel);
    });
    f.rvTrScrollRVDblClick(f.rvTrScroll);
    EXPECT_EQ(LinkItems(), before);
    EXPECT_FALSE(f.BO_TR_RV_MODIFIED);

    // An empty text is refused and the dialog stays; then the new text goes into one item.
    CaretIn(QStringLiteral("Haupt"), 2);
    answers.ExpectDialog(QStringLiteral("TfrmGetTrResponse"), [this](QDialog &d) {
        auto &dlg = static_cast<TfrmGetTrResponse &>(d);
        // Shown explicitly, so that isVisible() after the refused OK really tells whether the
        // dialog stayed open.
        d.show();
        dlg.fldTr->clear();
        // Registered just before the click that brings the message up, since the box is answered
        // within btnOKClick().
        answers.ExpectBox(QStringLiteral("Please type in some text or click on Cancel to exit"), IDOK);
        dlg.btnOKClick();
        EXPECT_TRUE(dlg.isVisible());
        dlg.fldTr->setText(QStringLiteral("the main window"));
        dlg.btnOKClick();
        return dlg.result();
    });
    f.rvTrScrollRVDblClick(f.rvTrScroll);
    const QStringList after = LinkItems();
    // The text goes into the link's first item even though the second was clicked, and the tag 4
    // keeps the target.
    EXPECT_EQ(after.first(), QStringLiteral("the main window|4")) << after.join(QLatin1Char(';')).toStdString();
    for (const QString &item : after.mid(1))
        EXPECT_TRUE(item.startsWith(QLatin1Char('|')) || item == QStringLiteral("die Marke|900"))
            << item.toStdString() << ": the other items are emptied";
    EXPECT_TRUE(f.rvTrScroll->GetPlainText().contains(QStringLiteral("Siehe the main window und die Marke")));
    EXPECT_TRUE(f.BO_TR_RV_MODIFIED);
    EXPECT_EQ(Ini("Preferences", "TranslateLinkConvertToAnsi"), QStringLiteral("0"));

    // Convert Unicode to Ansi: stored, ticked next time, and the text comes back in the code page.
    CaretIn(QStringLiteral("the main window"), 3);
    answers.ExpectDialog(QStringLiteral("TfrmGetTrResponse"), [](QDialog &d) {
        auto &dlg = static_cast<TfrmGetTrResponse &>(d);
        d.show();
        dlg.xbxAnsi->setChecked(true);
        // The Greek omega has no place in a Western code page such as Windows-1252 and comes back
        // as "?", while ö and ß survive.
        dlg.fldTr->setText(QStringLiteral("Fenster \u03A9 Größe"));
        dlg.btnOKClick();
        return dlg.result();
    });
    f.rvTrScrollRVDblClick(f.rvTrScroll);
    EXPECT_EQ(Ini("Preferences", "TranslateLinkConvertToAnsi"), QStringLiteral("1"));
    EXPECT_EQ(LinkItems().first(), QStringLiteral("Fenster ? Größe|4"));
    CaretIn(QStringLiteral("Fenster ? Größe"), 1);
    answers.ExpectDialog(QStringLiteral("TfrmGetTrResponse"), [](QDialog &d) {
        d.show();
        EXPECT_TRUE(static_cast<TfrmGetTrResponse &>(d).xbxAnsi->isChecked());
        return int(mrCancel);
    });
    f.rvTrScrollRVDblClick(f.rvTrScroll);

    // Unprotected editing opens the page editor's link command instead.
    Unprotect()->setChecked(true);
    CaretIn(QStringLiteral("Fenster ? Größe"), 1);
    LogCapture log;
    answers.ExpectDialog(QStringLiteral("TfrmEditLink"), [](QDialog &) { return int(mrCancel); });
    f.rvTrScrollRVDblClick(f.rvTrScroll);
    EXPECT_TRUE(log.Contains(QStringLiteral("mnuInsertLinkClick")));
}

// Under Xvfb: the "Translate Link" dialog of a double-clicked link. The picture lands in
// QV_SCREENSHOT_DIR (or the test's folder).
TEST_F(LinkPage, ScreenshotOfTheTranslateLinkDialog)
{
    const QString dir = qEnvironmentVariable("QV_SCREENSHOT_DIR", Dir());
    QDir().mkpath(dir);
    TfrmMain &f = Open();
    ShowLinkPage();
    CaretIn(QStringLiteral("Haupt"), 2);
    answers.ExpectDialog(QStringLiteral("TfrmGetTrResponse"), [dir](QDialog &d) {
        auto &dlg = static_cast<TfrmGetTrResponse &>(d);
        d.show();
        dlg.fldTr->setText(QStringLiteral("das Fenster"));
        // Gives the dialog time to lay out and paint before it is grabbed: ten rounds of at most
        // 20 ms each, about 200 ms at the longest.
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_TRUE(d.grab().save(dir + QStringLiteral("/tr-translate-link.png")));
        return int(mrOk);
    });
    f.rvTrScrollRVDblClick(f.rvTrScroll);
    EXPECT_TRUE(LinkItems().contains(QStringLiteral("das Fenster|4")));
}

TEST_F(LinkPage, CtrlDoubleClickGoesToTheBookmarkAndTheHintShowsOverLinks)
{
    TfrmMain &f = Open();
    ShowLinkPage();
    // Replaces the query for the key, so the test needs no real keyboard state.
    f.CtrlKeyHeld = [] { return true; };
    CaretIn(QStringLiteral("die Marke"), 2);
    LogCapture log;
    f.rvTrScrollRVDblClick(f.rvTrScroll);
    // Row 900 is resolved to topic 3, which is kPage itself, so following the link only moves the
    // caret within the page.
    EXPECT_TRUE(log.Contains(QStringLiteral("900 Ctrl+Dbl-click - following Tr link to Topic ID:3")));
    int bookmark = -1;
    // The bookmark is a control that keeps its name in the Hint property; text items have no
    // control and are skipped.
    for (int i = 0; i < f.rvTrScroll->ItemCount(); ++i)
        if (RVControl *c = f.rvTrScroll->GetItemControl(i); c && c->StringProp(QStringLiteral("Hint")) == QLatin1String("Marke"))
            bookmark = i;
    ASSERT_GE(bookmark, 0);
    EXPECT_EQ(f.rvTrScroll->GetLinearCaretPos(), f.rvTrScroll->ItemToLinear(bookmark, 0)) << "the caret stands before the bookmark";

    // A known text, so that it shows whether moving over plain text leaves the status line alone.
    f.labStatus->setText(QStringLiteral("unchanged"));
    int plain = -1, link = -1;
    for (int i = 0; i < f.rvTrScroll->ItemCount(); ++i) {
        const int s = f.rvTrScroll->GetItemStyle(i);
        // Remembers the last plain and the last link item; controls have negative styles and are
        // passed over.
        if (s >= 0)
            (f.rvTrScroll->Style().TextStyles[s].Jump ? link : plain) = i;
    }
    f.rvTrScrollMouseMove(f.rvTrScroll, plain);
    EXPECT_EQ(f.labStatus->text(), QStringLiteral("unchanged"));
    f.rvTrScrollMouseMove(f.rvTrScroll, link);
    EXPECT_EQ(f.labStatus->text(), QStringLiteral("You can double-click a Link to translate it"));
}

TEST_F(LinkPage, TheStyleBoxAsksBeforeStylingLinksAway)
{
    TfrmMain &f = Open();
    ShowLinkPage();
    RichViewEdit *ed = f.rvTrScroll;
    // An empty function takes the place of the pause, so the style box doesn't hold up the test.
    f.StyleBoxPause = [](int) {};
    int textStyle = -1;
    for (int i = 0; i < f.cmbTrS->count(); ++i)
        if (f.cmbTrS->itemData(i, Qt::UserRole).toInt() == 2)
            textStyle = i;
    ASSERT_GE(textStyle, 0) << "the default text style is offered";
    // Everything is selected, links included, which is what brings up the question.
    ed->SelectAll();
    // The complete saved stream is compared, so a change to text, styles or tags would be noticed
    // after answering No.
    const QByteArray before = ed->SaveRVF();
    answers.ExpectBox(QStringLiteral("You have links in the selected text. Applying a Style to selected links will delete "
                                     "these links. Do you want to do this?"),
                      IDNO);
    f.cmbTrSSelect(textStyle);
    EXPECT_EQ(ed->SaveRVF(), before);
    // A name without a style of that kind applies nothing and asks nothing.
    f.cmbTrS->addItem(QStringLiteral("Nirgends"));
    f.cmbTrS->setItemData(f.cmbTrS->count() - 1, 0, Qt::UserRole);
    f.cmbTrS->setItemData(f.cmbTrS->count() - 1, QStringLiteral("Nirgends"), Qt::UserRole + 1);
    f.cmbTrSSelect(f.cmbTrS->count() - 1);
    EXPECT_EQ(ed->SaveRVF(), before);
}

// Calls the popup handler again after each change of caret, size or check mark, because the state
// of the actions is worked out there.
TEST_F(TrEditors, TheContextMenuFollowsTheCaretAndTheProtection)
{
    TfrmMain &f = Open();
    Png(kxIni->DirTrSharedImages + QStringLiteral("/hot.png"), 40, 30);
    Show(kPage, EveryItemPage());
    // An action that doesn't exist counts as not shown, so the name must be spelled exactly for a
    // negative check to mean anything.
    const auto shown = [&](const char *n) { return f.Action(QLatin1String(n)) && f.Action(QLatin1String(n))->isVisible(); };
    QAction *restore = f.Action(QStringLiteral("mnuTrPopRestoretoanearlierPoint"));
    QAction *unlink = f.Action(QStringLiteral("mnuPopTrDeleteLink"));
    ASSERT_TRUE(restore && unlink);
    for (const QString &kept : {QStringLiteral("0"), QStringLiteral("5")}) {
        f.SetProjectProperty(150, kept);
        f.popTrRvPopup();
        EXPECT_EQ(restore->isEnabled(), kept != QLatin1String("0"));
    }
    RichViewEdit *ed = f.rvTrScroll;
    const int link = Find(ed, Kind::Link), plain = 0, image = Find(ed, Kind::HotImage);
    ed->SetCaret(link, 2);
    f.popTrRvPopup();
    EXPECT_TRUE(unlink->isEnabled());
    EXPECT_FALSE(shown("mnuPopTrReplaceImage"));
    ed->SetCaret(plain, 2);
    f.popTrRvPopup();
    EXPECT_FALSE(unlink->isEnabled());
    // The hot image at the caret: Replace always, Delete and Reset only unprotected or resized.
    auto *hot = dynamic_cast<TqvHotImage *>(ed->GetItemControl(image));
    ASSERT_TRUE(hot);
    // Width and height equal to the picture's own make the image count as not resized, which keeps
    // Reset hidden while the page is protected.
    hot->SetProperty(QStringLiteral("Width"), hot->IntProp(QStringLiteral("ActualWidth")));
    hot->SetProperty(QStringLiteral("Height"), hot->IntProp(QStringLiteral("ActualHeight")));
    ed->SetSelectionBounds(image, 0, image, 1);
    f.popTrRvPopup();
    EXPECT_TRUE(shown("mnuPopTrReplaceImage"));
    EXPECT_FALSE(shown("mnuPopTrDeleteImage"));
    EXPECT_FALSE(shown("mnuPopTrResetImagetoOriginalSize"));
    hot->SetProperty(QStringLiteral("Width"), qlonglong(3));
    f.popTrRvPopup();
    EXPECT_TRUE(shown("mnuPopTrResetImagetoOriginalSize")) << "a resized image can be reset";
    Unprotect()->setChecked(true);
    // Back to the picture's own width, so that Reset is now shown because of the unprotected
    // editing alone and not because of a resize.
    hot->SetProperty(QStringLiteral("Width"), hot->IntProp(QStringLiteral("ActualWidth")));
    f.popTrRvPopup();
    EXPECT_TRUE(shown("mnuPopTrDeleteImage"));
    EXPECT_TRUE(shown("mnuPopTrResetImagetoOriginalSize"));
}

} // namespace

// Pastes HTML with a link into a translation and follows the link from the editor's item to the
// row written to the project file.
TEST_F(TrEditors, LinksOfHtmlPastedIntoATranslationGetRowsOfTheLinksTable)
{
    TfrmMain &f = Open();
    RVDocument doc(std::make_shared<RVStyle>(RVStyle::MakeScrollSheet()));
    doc.AddNL(QStringLiteral("Hallo "), 0, 0);
    Show(kPage, RVStream::SaveRVF(doc));
    RichViewEdit *ed = f.rvTrScroll;
    // The paste needs an editor that takes input; unprotected editing is switched on only if the
    // page came up read-only.
    if (ed->isReadOnly())
        Unprotect()->trigger();
    ASSERT_FALSE(ed->isReadOnly());
    // Position 6 is just behind the six characters of "Hallo ", so the pasted text continues that
    // line.
    ed->SetLinearCaretPos(6);
    auto *mime = new QMimeData;
    mime->setHtml(QStringLiteral("<p>siehe <a href=\"http://example.com/de\">die Seite</a></p>"));
    // The clipboard takes ownership of the data, so it must not be deleted here.
    QApplication::clipboard()->setMimeData(mime);
    ed->Paste();
    int link = -1;
    for (int i = 0; i < ed->ItemCount(); ++i)
        if (ed->GetItemStyle(i) >= 0 && ed->Style().TextStyles[ed->GetItemStyle(i)].Jump)
            link = i;
    ASSERT_GE(link, 0) << ed->GetPlainText().toStdString();
    EXPECT_EQ(ed->GetItemText(link), QStringLiteral("die Seite"));
    bool numeric = false;
    const int id = ed->GetItemTag(link).toInt(&numeric);
    ASSERT_TRUE(numeric) << "a row of Links, not the address: " << ed->GetItemTag(link).toStdString();
    // Read from the project file itself and not through the dataset, which shows that the row was
    // really stored.
    EXPECT_EQ(Sqlite(dm->CurrentProjectFile(), QStringLiteral("select LinkType||'|'||LinkToCS from Links where LinkID=%1").arg(id)),
              QStringLiteral("I|http://example.com/de"));
    EXPECT_TRUE(ed->GetPlainText().startsWith(QStringLiteral("Hallo siehe")));
}
