// Status images of pages: loading the project's status image list into the trees and the two
// "Set Status Image to..." menus, setting a page's status from the contents tree or the popups
// list (the row, its contents node and its navigation-list node change together), the sort
// commands of the navigation and popups lists, and the views' icons.

#include "mainwindow/qv_Main.h"

#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "data/qv_dm.h"
#include "pages/qv_PageNodeData.h"
#include "platform/forms/Dialogs.h"
#include "platform/system/Exception.h"
#include "platform/tree/VirtualTree.h"

#include "common/mz_IniFuncs.h"
#include "data/qv_PropertyNumbers.h"
#include "platform/system/SystemInfo.h"
#include "tools/qv_StatusImages.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QBitmap>
#include <QImage>
#include <QPixmap>
#include <QPushButton>

namespace qv {

namespace {


// Builds the registered name of a status item with a two-digit number: false and 3 give
// popStatusImage03, true and 12 give popPStatusImage12. StatusNumberOfItem reads the last two
// characters back, so the padding must stay.
QString ItemName(bool popup, int n)
{
    return QStringLiteral("%1%2").arg(popup ? QStringLiteral("popPStatusImage") : QStringLiteral("popStatusImage"))
        .arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

void TfrmMain::MakeStatusMenus()
{
    // LoadStatusImages calls this at every reload. The first item stands for the whole set: once
    // it exists nothing is created or connected again, which would make one click run its handler
    // twice.
    if (Action(ItemName(false, 1)))
        return;
    QMenu *contents = MenuFor(QStringLiteral("popSetStatusImageTo"), popContents);
    QMenu *popups = MenuFor(QStringLiteral("popPSetStatusImageTo"), popPopup);
    popups->setTitle(contents->title());
    for (bool popup : {false, true})
        for (int n = 1; n <= 20; ++n) {
            // The menu is the parent and owns the action. The lambda below copies popup and n, so
            // each item keeps its own list and status number.
            auto *a = new QAction(ItemName(popup, n), popup ? popups : contents);
            Register(a, ItemName(popup, n));
            (popup ? popups : contents)->addAction(a);
            connect(a, &QAction::triggered, this, [this, popup, n] {
                popup ? popPStatusImage01Click(n) : popStatusImage01Click(n);
            });
        }
    // Uses an action that already exists under the name and otherwise creates one in the given
    // menu. It is connected in both cases; with neither action nor menu the command is skipped.
    const auto sortItem = [this](QMenu *menu, const char *name, void (TfrmMain::*handler)()) {
        QAction *a = Action(QLatin1String(name));
        if (!a && menu) {
            a = new QAction(QLatin1String(name), menu);
            Register(a, QLatin1String(name));
            menu->addAction(a);
        }
        if (a)
            connect(a, &QAction::triggered, this, handler);
    };
    sortItem(popNav, "popNavSortByStatusImage", &TfrmMain::popNavSortByStatusImageClick);
    sortItem(popNav, "popNavSortByHelpID", &TfrmMain::popNavSortByHelpIDClick);
    sortItem(popNav, "popNavSortByTitle", &TfrmMain::popNavSortByTitleClick);
    sortItem(popNav, "popNavSortByContextString", &TfrmMain::popNavSortByContextStringClick);
    sortItem(popPopup, "popPSortByStatusImage", &TfrmMain::popPSortByStatusImageClick);
    sortItem(popPopup, "popPSortByHelpID", &TfrmMain::popPSortByHelpIDClick);
    sortItem(popPopup, "popPSortByTitle", &TfrmMain::popPSortByTitleClick);
    sortItem(popPopup, "popPSortByContextString", &TfrmMain::popPSortByContextStringClick);
    if (QAction *tools = Action(QStringLiteral("mnuStatusImages")))
        connect(tools, &QAction::triggered, this, [this] { mnuStatusImagesClick(); });
}

void TfrmMain::LoadStatusImages()
{
    try {
        // The menus must exist before they are looked up by name below, or the visibility changes
        // would find nothing.
        MakeStatusMenus();
        BO_SHOW_STATUS_IMAGES = GetProjectProperty(pp::ShowStatusImages) == QLatin1String("Yes");
        QMenu *menus[] = {qobject_cast<QMenu *>(Control(QStringLiteral("popSetStatusImageTo"))),
                          qobject_cast<QMenu *>(Control(QStringLiteral("popPSetStatusImageTo")))};
        // Everything is hidden first and shown again only as its picture loads, so items of a
        // longer list loaded earlier do not stay behind.
        for (QMenu *m : menus)
            if (m)
                m->menuAction()->setVisible(false);
        for (bool popup : {false, true})
            for (int n = 1; n <= 20; ++n)
                if (QAction *a = Action(ItemName(popup, n)))
                    a->setVisible(false);
        QAction *statusSorts[] = {Action(QStringLiteral("popNavSortByStatusImage")),
                                  Action(QStringLiteral("popPSortByStatusImage"))};
        for (QAction *a : statusSorts)
            if (a)
                a->setVisible(false);
        const auto noStateImages = [this] {
            imgStatusImages.clear();
            for (VirtualTree *t : {vtC, vtNav, vtP})
                if (t)
                    t->SetStateImages({});
        };
        // Filled with 20 empty entries before any early return, so captions for status 1 to 20 can
        // be read at index 0 to 19 even when no list is loaded.
        StatusImageCaptions = QStringList(20, QString());
        if (!BO_SHOW_STATUS_IMAGES) {
            // With status images off, the trees lose their pictures and the first navigation
            // column goes back from 86 to 78.
            noStateImages();
            if (vtNav->Header.ColumnCount() > 0)
                vtNav->Header.SetColumnWidth(0, 78);
            return;
        }
        for (QAction *a : statusSorts)
            if (a)
                a->setVisible(true);
        if (vtNav->Header.ColumnCount() > 0)
            vtNav->Header.SetColumnWidth(0, 86);

        // An unattended compile has no one to answer: the messages only go to the log.
        const auto tell = [this](const QString &text) {
            if (Unattended)
                LogMessage(text);
            else
                MessageBox(text, QString(), MB_OK);
        };
        // A folder that is not set or no longer exists falls back to the one in the settings.
        QString folder = GetProjectProperty(pp::StatusImagesFolder).trimmed();
        if (folder.isEmpty() || !QFileInfo(folder).isDir())
            folder = Settings.DirStatusImages;
        QString list = GetProjectProperty(pp::StatusImageList).trimmed();
        if (list.isEmpty()) {
            list = QStringLiteral("Simple.txt");
            // The default name is written to the project as well, so later loads find it set.
            SetProjectProperty(pp::StatusImageList, list);
        }
        const QString listFile = folder + QLatin1Char('/') + list;
        if (!QFileInfo::exists(listFile)) {
            LogMessage(QStringLiteral("Status Image List does not exist: ") + list);
            tell(QStringLiteral("The Status Image List was not found: ") + listFile +
                 QStringLiteral(". You can specify a different Image List in the \"Status Images\" screen from "
                                "the \"Tools\" menu."));
            noStateImages();
            return;
        }
        // A missing key gives 16 through the default, and so does a value of zero or below: a
        // width of -5 becomes 16, which keeps the scaling below valid.
        const auto dimension = [&](const char *key) {
            const int v = ReadIniInteger(listFile, QStringLiteral("Image Dimensions"), QLatin1String(key), 16);
            return v > 0 ? v : 16;
        };
        const int width = dimension("Width"), height = dimension("Height");
        // Puts the caption 5 pixels to the right of the picture: a width of 16 gives x = 21.
        if (labTTStatusCaption)
            labTTStatusCaption->move(width + 5, labTTStatusCaption->y());
        imgStatusImages.clear();
        for (int n = 1; n <= 20; ++n) {
            const QString key = QString::number(n);
            const QString name = ReadIniString(listFile, QStringLiteral("Images"), key, QString()).trimmed();
            // Every row keeps its slot, so status n always shows picture n-1 even when an
            // earlier row has no picture.
            QIcon icon;
            // An empty name is a deliberate gap and passes silently. A named file that is missing
            // or cannot be loaded is reported, and its slot stays empty too.
            if (!name.isEmpty()) {
                const QString file = folder + QLatin1Char('/') + name;
                QPixmap picture;
                if (QFileInfo::exists(file) && picture.load(file)) {
                    // As in image lists, the bottom-left pixel's colour is see-through.
                    picture = picture.scaled(width, height);
                    // The mask is made from the scaled picture because setMask needs a mask of the
                    // same size. Scaling ignores the proportions, so a 32 by 16 picture is
                    // squeezed into 16 by 16.
                    const QImage image = picture.toImage();
                    picture.setMask(QBitmap::fromImage(image.createMaskFromColor(image.pixel(0, image.height() - 1))));
                    icon = QIcon(picture);
                    const QString caption = ReadIniString(listFile, QStringLiteral("Captions"), key, QString()).trimmed();
                    StatusImageCaptions[n - 1] = caption;
                    for (bool popup : {false, true})
                        if (QAction *a = Action(ItemName(popup, n))) {
                            a->setText(caption);
                            a->setIcon(icon);
                            a->setVisible(true);
                        }
                    // Row 1 alone brings the two submenus into view, so a list must have a
                    // loadable first picture for them to appear.
                    if (n == 1)
                        for (QMenu *m : menus)
                            if (m)
                                m->menuAction()->setVisible(true);
                } else {
                    tell(QStringLiteral("The following Status Image was not found: ") + file +
                         QStringLiteral(". You can specify a different image in the \"Status Images\" screen "
                                        "from the \"Tools\" menu."));
                }
            }
            imgStatusImages.append(icon);
        }
        // The trees get the list only after all 20 slots are filled, so they are not given a
        // partly filled one.
        for (VirtualTree *t : {vtC, vtP, vtNav})
            if (t)
                t->SetStateImages(imgStatusImages);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("LoadStatusImages exception: ") + What(e));
    }
}

void TfrmMain::mnuStatusImagesClick()
{
    try {
        TfrmStatusImages dlg(*this, DataModule.get(), this);
        dlg.BackupProjectNow = [this](const QString &reason) { BackupProjectNow(reason); };
        dlg.OnHelp = [this](int context) { ShowProgramHelp(context); };
        ShowModal(dlg);
        // Reloaded however the dialog was closed, since its result is not examined.
        LoadStatusImages();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("mnuStatusImagesClick exception: ") + What(e));
    }
}

void TfrmMain::LoadCustomImages()
{
    // Numbered pictures beside the program; a missing one leaves its number without a picture.
    const QString folder = ProgramFolder() + QStringLiteral("/Images/Views/");
    imgCustom.clear();
    // The position in the list equals the number in the file name, so 7 is 07.png at index 7.
    // Skipping a number would shift all pictures after it.
    for (int n = 0; n <= 57; ++n)
        imgCustom.append(QIcon(folder + QStringLiteral("%1.png").arg(n, 2, 10, QLatin1Char('0'))));
    for (VirtualTree *t : {vtC, vtNav, vtP, vtI})
        if (t)
            t->SetImages(imgCustom);
}

// Takes the number from the last two characters: popStatusImage07 gives 7. Anything unreadable or
// outside 1 to 20 gives 0, which SetPageStatus ignores.
int TfrmMain::StatusNumberOfItem(const QString &itemName)
{
    bool ok = false;
    const int n = itemName.right(2).toInt(&ok);
    return ok && n >= 1 && n <= 20 ? n : 0;
}

void TfrmMain::popStatusImage01Click(int status)
{
    try {
        // SetPageStatus throws when the page's row cannot be found. The exception ends here in the
        // log and does not reach the Qt signal that started the click.
        SetPageStatus(false, status);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("popStatusImage01Click exception: ") + What(e));
    }
}

void TfrmMain::popPStatusImage01Click(int status)
{
    try {
        SetPageStatus(true, status);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("popPStatusImage01Click exception: ") + What(e));
    }
}

void TfrmMain::SetPageStatus(bool popup, int status)
{
    if (!dm || status < 1 || status > 20)
        return;
    VirtualTree *tree = popup ? vtP : vtC;
    DataSet &ds = popup ? dm->dsP : dm->dsT;
    PVirtualNode node = tree->FocusedNode();
    TPageNodeData *rec = tree->GetNodeData<TPageNodeData>(node);
    if (!rec)
        return;
    // The row is found by the node's ID and not taken from wherever the cursor happens to be. A
    // failure throws before the row or a node has changed.
    if (!ds.Active() || !ds.Locate(QStringLiteral("ID"), rec->TableID))
        throw Exception(QStringLiteral("The page's row was not found"));
    // A page with a ReferencedProject of 1 or more is not changed here; the author gets a message
    // instead.
    if (ds.FieldByName(u"ReferencedProject").AsInteger() >= 1) {
        WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_REFERENCED_MSG"), QString(), MB_OK);
        return;
    }
    // The row is posted before the nodes are touched, so if writing throws, the trees still show
    // the old status.
    ds.Edit();
    ds.FieldByName(u"StatusIndex").SetAsInteger(status);
    ds.Post();
    const QString text = QString::number(status);
    tree->BeginUpdate();
    rec->SecondText = text;
    tree->EndUpdate();
    // Only topics are looked up in the navigation list. The walk does not stop at the first match,
    // so each node with this ID gets the new status.
    if (!popup && vtNav->TotalCount() > 0)
        for (PVirtualNode n = vtNav->GetFirst(); n; n = vtNav->GetNext(n))
            if (TPageNodeData *r = vtNav->GetNodeData<TPageNodeData>(n); r && r->TableID == rec->TableID)
                r->SecondText = text;
    tree->Invalidate();
    vtNav->Invalidate();
}

void TfrmMain::SortListBy(VirtualTree *tree, int column, bool byStatus)
{
    // Two commands can sort the same column by different values, and this flag tells them apart.
    // It has to be set before SortTree; catching the exception makes sure it is lowered again for
    // later sorts.
    BO_SORT_BY_STATUS_IMAGE = byStatus;
    try {
        tree->SortTree(column, SortDirection::Ascending);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("Sort exception: ") + What(e));
    }
    BO_SORT_BY_STATUS_IMAGE = false;
}

// Status image and help ID share column 0 of the navigation list, so these two calls differ only
// in the flag.
void TfrmMain::popNavSortByStatusImageClick() { SortListBy(vtNav, 0, true); }
void TfrmMain::popNavSortByHelpIDClick() { SortListBy(vtNav, 0, false); }
void TfrmMain::popNavSortByTitleClick() { SortListBy(vtNav, 1, false); }
void TfrmMain::popNavSortByContextStringClick() { SortListBy(vtNav, 2, false); }
// The popups list is arranged differently: status image and help ID share column 1 and the title
// is in column 0, so column numbers cannot be copied between the two groups.
void TfrmMain::popPSortByStatusImageClick() { SortListBy(vtP, 1, true); }
void TfrmMain::popPSortByHelpIDClick() { SortListBy(vtP, 1, false); }
void TfrmMain::popPSortByTitleClick() { SortListBy(vtP, 0, false); }
void TfrmMain::popPSortByContextStringClick() { SortListBy(vtP, 2, false); }

} // namespace qv
