/*
 * Edits the lists of status images kept as .txt ini files in one folder, and sets which of them
 * the project uses. The focused tree entry is the list whose rows are on show, with its name in
 * m_currentListName, while the checked entry is the one btnOKClick stores in the project.
 * FillStatusImagesList builds the tree and focuses the checked entry, which leads through
 * vtFocusChanged to LoadList. Edits to the rows set m_listModified, and leaving the list or
 * pressing OK then goes through SaveStatusImagesList, whose refusal holds the user where they are.
 * A separate action backs up the project and writes one status number into its topics and popups.
 */
#include "tools/qv_StatusImages.h"

#include "common/KxIni.h"
#include "common/mz_IniFuncs.h"
#include "common/qv_GetResponse.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "data/qv_DataHost.h"
#include "data/qv_PropertyNumbers.h"
#include "data/qv_dm.h"
#include "platform/database/DataSet.h"
#include "platform/database/Field.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/FileDialogs.h"
#include "platform/system/Exception.h"
#include "platform/system/ProfileIni.h"
#include "platform/tree/VirtualTree.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include "platform/system/CheckedFile.h"
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

namespace {

// A caption as read, without its accelerator marks ("&&" stands for one "&").
QString StatusCaptionText(const QString &caption)
{
    // A single "&" is dropped, also at the very end of the text, and a pair gives one "&": "&Draft
    // && Review" comes out as "Draft & Review".
    QString out;
    out.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&')) {
            if (i + 1 < caption.size() && caption[i + 1] == QLatin1Char('&'))
                out += caption[++i];
            // For a pair, the index has already been moved onto the second "&", so the loop goes
            // on behind both.
            continue;
        }
        out += caption[i];
    }
    return out;
}

// The data of one tree node. The name is held without ".txt", which ListFile adds again when it
// builds the path.
struct TListEntry {
    QString name;
};

// Shows the wait cursor for as long as the object lives. The destructor also runs on an early
// return or an exception, so each cursor that was set is taken off again.
struct THourglass {
    THourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~THourglass() { QApplication::restoreOverrideCursor(); }
};

QPushButton *StatusButton(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// The English table is empty while the interface is English.
bool EnglishUI() { return EnglishUIStrings == nullptr || EnglishUIStrings->isEmpty(); }

// The ini section names. They must agree with the section headers in NewStatusImageListBytes and
// with the list files already on disk.
const QString kDims = QStringLiteral("Image Dimensions");
const QString kImages = QStringLiteral("Images");
const QString kCaptions = QStringLiteral("Captions");

} // namespace

// The content of a list with no images yet. The 16 by 16 size holds until SaveStatusImagesList
// writes the size of the first image over it.
QByteArray NewStatusImageListBytes()
{
    return QByteArrayLiteral("[Image Dimensions]\r\nWidth=16\r\nHeight=16\r\n \r\n[Images]\r\n \r\n[Captions]\r\n \r\n");
}

// Builds the widgets and connects them, with English texts where a text is given here. The other
// captions, the folder and the lists come from FormShow, when the dialog is first shown.
TfrmStatusImages::TfrmStatusImages(TDataHost &host, Tdm *dm, QWidget *owner) : QDialog(owner), m_host(host), m_dm(dm)
{
    setObjectName(QStringLiteral("TfrmStatusImages"));
    setModal(true);
    resize(760, 640);
    labFolder = new QLabel(this);
    fldStatusImages = new QLineEdit(this);
    fldStatusImages->setObjectName(QStringLiteral("fldStatusImages"));
    fldStatusImagesButton = new QToolButton(this);
    fldStatusImagesButton->setText(QStringLiteral("..."));
    labLists = new QLabel(this);
    vt = new VirtualTree(this);
    vt->setObjectName(QStringLiteral("vt"));
    // The node type has to be known before FillStatusImagesList adds nodes, since it writes the
    // name into the node data straight after AddChild.
    vt->SetNodeDataType<TListEntry>();
    vt->SetShowRoot(false);
    labInfo = new QLabel(this);
    xbxEnableStatusImages = new QCheckBox(this);
    xbxEnableStatusImages->setObjectName(QStringLiteral("xbxEnableStatusImages"));
    xbxEnableStatusImages->hide(); // its state is shown by the Enable button and the label
    labDisabled = new QLabel(this);
    labImage = new QLabel(this);
    labCaption = new QLabel(this);

    // One menu serves the image and caption fields of all rows. Its handlers are not told which
    // field opened it and go by the keyboard focus instead.
    popList = new QMenu(this);
    popList->setObjectName(QStringLiteral("popList"));
    auto addItem = [this](const char *name, const QString &text, auto handler) {
        QAction *a = popList->addAction(text);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, handler);
    };
    addItem("InsertRow1", QStringLiteral("Insert Row"), [this] { InsertRow1Click(); });
    addItem("popDeleteRow", QStringLiteral("Delete Row"), [this] { popDeleteRowClick(); });
    addItem("mnuPCut", QStringLiteral("Cu&t"), [] {
        if (auto *e = qobject_cast<QLineEdit *>(QApplication::focusWidget()))
            e->cut();
    });
    addItem("mnuPCopy", QStringLiteral("&Copy"), [] {
        if (auto *e = qobject_cast<QLineEdit *>(QApplication::focusWidget()))
            e->copy();
    });
    addItem("mnuPPaste", QStringLiteral("&Paste"), [] {
        if (auto *e = qobject_cast<QLineEdit *>(QApplication::focusWidget()))
            e->paste();
    });

    // Created without a parent: the scroll area takes ownership in setWidget below.
    auto *rows = new QWidget;
    auto *grid = new QGridLayout(rows);
    grid->addWidget(labImage, 0, 1);
    grid->addWidget(labCaption, 0, 4);
    // i counts from 0 and indexes the arrays, while object names, ini keys and the handlers count
    // rows from 1. So i = 0 gives "fldImage01" in grid row 1, with grid row 0 left to the
    // headings, and its button calls fldImageButtonClick(1).
    for (int i = 0; i < kRows; ++i) {
        const QString nn = QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        grid->addWidget(new QLabel(QString::number(i + 1), rows), i + 1, 0);
        fldImage[size_t(i)] = new QLineEdit(rows);
        fldImage[size_t(i)]->setObjectName(QStringLiteral("fldImage") + nn);
        fldImageButton[size_t(i)] = new QToolButton(rows);
        fldImageButton[size_t(i)]->setObjectName(QStringLiteral("fldImage") + nn + QStringLiteral("Button"));
        fldImageButton[size_t(i)]->setText(QStringLiteral("..."));
        img[size_t(i)] = new QLabel(rows);
        img[size_t(i)]->setObjectName(QStringLiteral("img") + nn);
        fldCaption[size_t(i)] = new QLineEdit(rows);
        fldCaption[size_t(i)]->setObjectName(QStringLiteral("fldCaption") + nn);
        grid->addWidget(fldImage[size_t(i)], i + 1, 1);
        grid->addWidget(fldImageButton[size_t(i)], i + 1, 2);
        grid->addWidget(img[size_t(i)], i + 1, 3);
        grid->addWidget(fldCaption[size_t(i)], i + 1, 4);
        for (QLineEdit *field : {fldImage[size_t(i)], fldCaption[size_t(i)]}) {
            // Turns off the line edit's built-in context menu, so that popList with its row
            // commands opens in its place.
            field->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(field, &QWidget::customContextMenuRequested, this,
                    [this, field](const QPoint &p) { popList->popup(field->mapToGlobal(p)); });
            // textChanged also fires when code sets the text, so fldImage01Change has to sort out
            // the user's own typing.
            connect(field, &QLineEdit::textChanged, this, [this, field] { fldImage01Change(field); });
        }
        connect(fldImageButton[size_t(i)], &QToolButton::clicked, this, [this, i] { fldImageButtonClick(i + 1); });
    }
    grid->setRowStretch(kRows + 1, 1); // the rows stay together at the top
    auto *scroll = new QScrollArea(this);
    scroll->setWidget(rows);
    scroll->setWidgetResizable(true);

    btnSave = StatusButton(this, "btnSave", QStringLiteral("&Save Changes"));
    btnNewImageList = StatusButton(this, "btnNewImageList", QStringLiteral("&New Image List"));
    btnRenameImageList = StatusButton(this, "btnRenameImageList", QStringLiteral("&Rename Image List"));
    btnDeleteImageList = StatusButton(this, "btnDeleteImageList", QStringLiteral("&Delete Image List"));
    btnEnableStatusImages = StatusButton(this, "btnEnableStatusImages", QStringLiteral("&Enable Status Images"));
    btnPreview = StatusButton(this, "btnPreview", QStringLiteral("Pre&view the current Image List"));
    btnResetAll = StatusButton(this, "btnResetAll", QStringLiteral("Reset &All Pages to one Status"));
    btnOK = StatusButton(this, "btnOK", QStringLiteral("&OK"));
    btnOK->setDefault(true);
    btnCancel = StatusButton(this, "btnCancel", QStringLiteral("&Cancel"));
    btnHelp = StatusButton(this, "btnHelp", QStringLiteral("?"));

    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(labFolder);
    folderRow->addWidget(fldStatusImages, 1);
    folderRow->addWidget(fldStatusImagesButton);
    auto *left = new QVBoxLayout;
    left->addWidget(labLists);
    left->addWidget(vt, 1);
    for (QPushButton *b : {btnNewImageList, btnRenameImageList, btnDeleteImageList, btnSave, btnPreview, btnEnableStatusImages,
                           btnResetAll})
        left->addWidget(b);
    left->addWidget(labDisabled);
    auto *right = new QVBoxLayout;
    right->addWidget(labInfo);
    right->addWidget(scroll, 1);
    auto *middle = new QHBoxLayout;
    middle->addLayout(left);
    middle->addLayout(right, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(btnHelp);
    bottom->addStretch(1);
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(folderRow);
    lay->addLayout(middle, 1);
    lay->addLayout(bottom);

    vt->OnGetText = [this](VirtualTree *, PVirtualNode n, int, QString &text) { text = EntryName(n); };
    vt->OnFocusChanging = [this](VirtualTree *, PVirtualNode o, PVirtualNode n, int, int, bool &allowed) {
        vtFocusChanging(o, n, allowed);
    };
    vt->OnFocusChanged = [this](VirtualTree *, PVirtualNode n, int) { vtFocusChanged(n); };
    // The entries behave as radio buttons: one list is the project's.
    vt->OnChecked = [this](VirtualTree *t, PVirtualNode n) {
        // Only a new check mark clears the others. Taking a mark off passes through here, so the
        // tree can be left with no checked entry, a case btnOKClick tests for.
        if (t->CheckState(n) != CheckState::Checked)
            return;
        for (PVirtualNode o = t->GetFirst(); o; o = t->GetNext(o))
            if (o != n && t->CheckState(o) == CheckState::Checked)
                t->SetCheckStateDirect(o, CheckState::Unchecked);
        t->Invalidate();
    };
    connect(fldStatusImagesButton, &QToolButton::clicked, this, [this] { fldStatusImagesButtonClick(); });
    connect(btnSave, &QPushButton::clicked, this, [this] { SaveStatusImagesList(); });
    connect(btnNewImageList, &QPushButton::clicked, this, [this] { btnNewImageListClick(); });
    connect(btnRenameImageList, &QPushButton::clicked, this, [this] { btnRenameImageListClick(); });
    connect(btnDeleteImageList, &QPushButton::clicked, this, [this] { btnDeleteImageListClick(); });
    connect(btnEnableStatusImages, &QPushButton::clicked, this, [this] { btnEnableStatusImagesClick(); });
    connect(btnPreview, &QPushButton::clicked, this, [this] { btnPreviewClick(); });
    connect(btnResetAll, &QPushButton::clicked, this, [this] { btnResetAllClick(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this, [this] {
        if (OnHelp)
            OnHelp(10361);
    });
}

// Fills the dialog on its first showing only. Showing it again after a hide keeps the rows and the
// unsaved edits as they are.
void TfrmStatusImages::showEvent(QShowEvent *event)
{
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
    QDialog::showEvent(event);
}

// The folder is read from the edit field at each call, so a changed folder takes effect at once
// for loading and saving. With the folder "D:/Status" and the name "Simple" the result is
// "D:/Status/Simple.txt".
QString TfrmStatusImages::ListFile(const QString &name) const
{
    return fldStatusImages->text() + QLatin1Char('/') + name + QStringLiteral(".txt");
}

// Gives an empty string for a null node, so callers can compare names without testing the node
// first.
QString TfrmStatusImages::EntryName(PVirtualNode node) const
{
    const TListEntry *e = node ? vt->GetNodeData<TListEntry>(node) : nullptr;
    return e ? e->name : QString();
}

// Compares names with case and returns the first match, or null when no entry has that name.
PVirtualNode TfrmStatusImages::EntryOf(const QString &name) const
{
    for (PVirtualNode n = vt->GetFirst(); n; n = vt->GetNext(n))
        if (EntryName(n) == name)
            return n;
    return nullptr;
}

// An exception in here is logged and not passed on, so the dialog still opens, though perhaps only
// partly filled.
void TfrmStatusImages::FormShow()
{
    try {
        btnHelp->setToolTip(LoadStrW(QStringLiteral("IDS_HELP")));
        setWindowTitle(LoadStrWDef(QStringLiteral("IDS_STATUS_IMAGES"), QStringLiteral("Status Images")));
        labFolder->setText(LoadStrWDef(QStringLiteral("IDS_STATUS_IMAGES_FOLDER"),
                                       QStringLiteral("Status Images Folder (Can be a shared location):")));
        labLists->setText(LoadStrWDef(QStringLiteral("IDS_AVAILABLE_IMAGE_LISTS"), QStringLiteral("Available Image Lists")));
        labInfo->setText(LoadStrWDef(QStringLiteral("IDS_IMAGE_LIST_INFO"),
                                     QStringLiteral("Each Image List can contain up to 20 Status Images")));
        labImage->setText(LoadStrWDef(QStringLiteral("IDS_IMAGE"), QStringLiteral("Image")));
        labCaption->setText(LoadStrWDef(QStringLiteral("IDS_CAPTION"), QStringLiteral("Caption")));
        labDisabled->setText(LoadStrWDef(QStringLiteral("IDS_STATUS_IMAGES_DISABLED"), QStringLiteral("Status Images are currently DISABLED")));
        btnOK->setText(LoadStrWDef(QStringLiteral("IDS_OK"), QStringLiteral("&OK")));
        btnCancel->setText(LoadStrWDef(QStringLiteral("IDS_CANCEL"), QStringLiteral("&Cancel")));
        // With the English interface these buttons keep the texts set in the constructor,
        // including their accelerator marks.
        if (!EnglishUI()) {
            btnPreview->setText(LoadStrW(QStringLiteral("IDS_PREVIEW_IMAGE_LIST")));
            btnResetAll->setText(LoadStrW(QStringLiteral("IDS_RESET_ALL_PAGES_TO_ONE_STATUS")));
            btnSave->setText(LoadStrW(QStringLiteral("IDS_SAVE_CHANGES")));
            btnNewImageList->setText(LoadStrW(QStringLiteral("IDS_NEW_IMAGE_LIST")));
            btnRenameImageList->setText(LoadStrW(QStringLiteral("IDS_RENAME_IMAGE_LIST")));
            btnDeleteImageList->setText(LoadStrW(QStringLiteral("IDS_DELETE_IMAGE_LIST")));
        }
        // The folder must be in its field before FillStatusImagesList runs, which takes it from
        // there. An absent kxIni leaves it empty.
        fldStatusImages->setText(m_host.kxIni ? m_host.kxIni->DirStatusImages : QString());
        // The hidden check box holds the on/off state while the dialog is open. ShowEnableState
        // reads it, so it has to be set first.
        xbxEnableStatusImages->setChecked(m_host.StatusImagesOn);
        ShowEnableState();
        FillStatusImagesList();
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("FormShow StatusImages exception: ") + What(e));
    }
}

// Rebuilds the tree from the .txt files of the folder, checks the project's list and loads it.
// When no file has that name, no entry is checked and no list is loaded from here.
void TfrmStatusImages::FillStatusImagesList()
{
    try {
        // The property holds a file name, the tree holds bare names: "Simple.txt" becomes
        // "Simple". An empty property falls back to "Simple", and a value of 4 characters or fewer
        // is taken as it is.
        QString list = m_host.GetProjectProperty(pp::StatusImageList).trimmed();
        if (list.isEmpty())
            list = QStringLiteral("Simple");
        else if (list.size() > 4)
            list.chop(4);
        // While this is false, both focus handlers return early. Clearing and filling the tree
        // therefore neither asks about saving nor loads a list halfway through.
        m_listsLoaded = false;
        vt->Clear();
        {
            THourglass hourglass;
            const QDir dir(fldStatusImages->text());
            for (const QString &file : dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
                if (!file.toLower().endsWith(QStringLiteral("txt")) || file.startsWith(QLatin1Char('.')))
                    continue;
                QString name = file;
                if (name.size() > 4)
                    name.chop(4);
                PVirtualNode n = vt->AddChild(nullptr);
                vt->GetNodeData<TListEntry>(n)->name = name;
                vt->SetCheckType(n, CheckType::CheckBox);
                // The comparison heeds case, so a property that differs from the file name only in
                // case leaves the entry unchecked.
                vt->SetCheckStateDirect(n, name == list ? CheckState::Checked : CheckState::Unchecked);
            }
        }
        // Must be set before MakeCurrent below, or vtFocusChanged would return without loading the
        // list.
        m_listsLoaded = true;
        for (PVirtualNode n = vt->GetFirst(); n; n = vt->GetNext(n))
            if (vt->CheckState(n) == CheckState::Checked) {
                // vtFocusChanged skips a list whose name is already current, and an empty name
                // defeats that test.
                m_currentListName.clear(); // the list is loaded afresh
                vt->MakeCurrent(n);
                // A name that is still empty shows that MakeCurrent did not lead to a load, for
                // instance because the focus did not move. The handler is then called directly.
                if (m_currentListName.isEmpty())
                    vtFocusChanged(n);
                break;
            }
    } catch (const std::exception &e) {
        // Set on failure too, otherwise the focus handlers and the tracking of edits would stay
        // switched off.
        m_listsLoaded = true;
        SiMain().LogError(QStringLiteral("FillStatusImagesList exception: ") + What(e));
    }
}

// The folder goes into the chooser as its start and comes back in the same variable. It is put in
// the field only when the chooser reports success.
void TfrmStatusImages::fldStatusImagesButtonClick()
{
    QString folder = fldStatusImages->text();
    if (BrowseForFolder(LoadStrWDef(QStringLiteral("IDS_STATUS_IMAGES"), QStringLiteral("Status Images")), folder, this))
        fldStatusImages->setText(folder);
}

// Sets the picture of row n, counted from 1. The full image is kept in m_pictures, where
// SaveStatusImagesList compares sizes, and the label is fitted to it. A null image empties the
// label but holds a 16 by 16 space.
void TfrmStatusImages::SetPicture(int n, const QImage &image)
{
    m_pictures[size_t(n - 1)] = image;
    QLabel *label = img[size_t(n - 1)];
    label->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
    label->setFixedSize(image.isNull() ? QSize(16, 16) : image.size());
}

void TfrmStatusImages::ClearRow(int n)
{
    fldImage[size_t(n - 1)]->clear();
    fldCaption[size_t(n - 1)]->clear();
    SetPicture(n, QImage());
}

// Shows the list of the given entry in the rows, dropping what was there. The question about
// unsaved edits belongs to vtFocusChanging and must be settled before this runs, because
// m_listModified is reset here.
void TfrmStatusImages::LoadList(PVirtualNode node)
{
    m_currentListName = EntryName(node);
    LogMessage(QStringLiteral("vtFocusChanged StatusImages"));
    vt->SetSelected(node, true);
    m_listModified = false;
    // Keeps the texts set below from counting as typing in fldImage01Change.
    m_loadingList = true;
    // All rows are emptied first, so a row whose image file is missing does not go on showing the
    // previous list's picture.
    for (int n = 1; n <= kRows; ++n)
        ClearRow(n);
    const QString file = ListFile(m_currentListName);
    const QString folder = fldStatusImages->text();
    for (int n = 1; n <= kRows; ++n) {
        const QString image = ReadIniString(file, kImages, QString::number(n), QString()).trimmed();
        fldImage[size_t(n - 1)]->setText(image);
        // A missing file leaves its name in the field without a picture, so the user can see what
        // the list refers to.
        if (!image.isEmpty() && QFileInfo(folder + QLatin1Char('/') + image).isFile())
            SetPicture(n, QImage(folder + QLatin1Char('/') + image));
        fldCaption[size_t(n - 1)]->setText(ReadIniString(file, kCaptions, QString::number(n), QString()).trimmed());
    }
    m_loadingList = false;
}

// Loads the entry that received the focus. A null entry is replaced by the first one, and an empty
// tree does nothing.
void TfrmStatusImages::vtFocusChanged(PVirtualNode node)
{
    try {
        // Pending events are handled here and can change the dialog's state, which is why
        // m_listsLoaded is tested after the call and not before.
        ProcessMessages();
        if (!m_listsLoaded)
            return;
        if (!node) {
            node = vt->GetFirst();
            if (!node)
                return;
            vt->MakeCurrent(node);
            return; // the move comes back here with the entry
        }
        // A list that is already showing is not read again, which keeps unsaved rows. The
        // exception is a tree with a single entry, which is loaded each time.
        if (EntryName(node) != m_currentListName || vt->TotalCount() == 1)
            LoadList(node);
    } catch (const std::exception &e) {
        // LoadList may have been left halfway, and with the flag still set no later typing would
        // count as a change.
        m_loadingList = false;
        SiMain().LogError(QStringLiteral("2 vtFocusChanged StatusImages exception: ") + What(e));
        LogMessage(QStringLiteral("EXCEPTION: 2 vtFocusChanged StatusImages exception: ") + What(e));
    }
}

// Asks about unsaved rows before the focus moves. At this point m_currentListName still names the
// list being left, so the save goes to the right file. A save that is refused or fails blocks the
// move.
void TfrmStatusImages::vtFocusChanging(PVirtualNode, PVirtualNode, bool &allowed)
{
    try {
        if (!m_listsLoaded || !m_listModified)
            return;
        const int answer = WideMessageBox(QStringLiteral("IDS_CONFIRM"), QStringLiteral("IDS_SAVE_STATUS_IMAGES"), QString(),
                                          MB_YESNO | MB_ICONQUESTION);
        if (answer == IDNO) {
            // The edits are given up. Clearing the flag stops the question from coming back, and
            // the next LoadList overwrites the rows.
            m_listModified = false;
            return;
        }
        if (!SaveStatusImagesList())
            allowed = false;
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("vtFocusChanging StatImages exception: ") + What(e));
        LogMessage(QStringLiteral("* EXCEPT vtFocusChanging StatImages: ") + What(e));
    }
}

void TfrmStatusImages::fldImageButtonClick(int n)
{
    FileDialogOptions o;
    o.title = LoadStrWDef(QStringLiteral("IDS_STATUS_IMAGES"), QStringLiteral("Status Images"));
    o.filter = QStringLiteral("Bitmaps|*.bmp");
    o.initialDir = fldStatusImages->text();
    o.parent = this;
    QString file;
    if (!GetOpenFileName(o, file) || file.isEmpty())
        return;
    PickImage(n, file);
}

// Puts a picked file in row n. The picture is read before anything is changed, so a file that
// can't be read gives a message and leaves the row as it was.
void TfrmStatusImages::PickImage(int n, const QString &file)
{
    try {
        const QImage picture(file);
        if (picture.isNull())
            throw Exception(QStringLiteral("the file could not be read as a picture"));
        QLineEdit *field = fldImage[size_t(n - 1)];
        {
            const QSignalBlocker block(field);
            // Only the file name goes into the row, since LoadList and ReloadPictures put the
            // folder in front of it themselves.
            field->setText(QFileInfo(file).fileName());
        }
        SetPicture(n, picture);
        QLineEdit *caption = fldCaption[size_t(n - 1)];
        // A caption already typed is kept. An empty one is made from the file name less its last 4
        // characters, so "Draft.bmp" suggests "Draft".
        if (caption->text().isEmpty()) {
            const QSignalBlocker block(caption);
            caption->setText(field->text().size() > 4 ? field->text().chopped(4) : QString());
        }
        // Set by hand, because the signals of both fields were blocked above and a field without
        // the focus would not count anyway.
        m_listModified = true;
    } catch (const std::exception &e) {
        MessageBox(QStringLiteral("There was a problem with this image: ") + What(e), QString(), MB_OK | MB_ICONWARNING);
    }
}

// Counts a change as the user's only when the field has the keyboard focus and no list is being
// filled or loaded. Code that changes rows on the user's behalf has to set m_listModified itself.
void TfrmStatusImages::fldImage01Change(QWidget *field)
{
    if (m_listsLoaded && !m_loadingList && field == QApplication::focusWidget())
        m_listModified = true;
}

// Checks the rows and writes them to the file of m_currentListName. It returns false both when a
// check refuses, after a message, and when an exception is logged. Callers take false as a reason
// to stay on the list, and m_listModified then remains set.
bool TfrmStatusImages::SaveStatusImagesList()
{
    try {
        const auto refuse = [](const QString &text) {
            MessageBox(text, QString(), MB_OK | MB_ICONWARNING);
            return false;
        };
        if (fldImage[0]->text().trimmed().isEmpty())
            return refuse(QStringLiteral("The first image cannot be blank. Please choose an image for this list."));
        if (m_pictures[0].isNull())
            return refuse(QStringLiteral("The first image does not exist. Please choose an image for this list."));
        if (!vt->FocusedNode())
            return refuse(QStringLiteral("Please select the Image List you wish to save."));
        // Blank rows are passed over, also between filled ones. A named image without a picture
        // has size 0 by 0 and so is refused here as well. With a first image of 16 by 16, a third
        // of 24 by 24 stops the save with number 3 in the message.
        for (int n = 2; n <= kRows; ++n)
            if (!fldImage[size_t(n - 1)]->text().trimmed().isEmpty() && m_pictures[size_t(n - 1)].size() != m_pictures[0].size())
                return refuse(QStringLiteral("Image number %1, is not the same size as Image number 1. All images within a list "
                                             "need to be the same width and height.")
                                  .arg(n));
        const QString file = ListFile(m_currentListName);
        // The checks above have made all images equal in size, so the first one speaks for the
        // list.
        WriteIniInteger(file, kDims, QStringLiteral("Width"), m_pictures[0].width());
        WriteIniInteger(file, kDims, QStringLiteral("Height"), m_pictures[0].height());
        // Blank rows are written as well, to replace what an earlier save put under the same
        // number. A caption without an image is not kept.
        for (int n = 1; n <= kRows; ++n) {
            const QString image = fldImage[size_t(n - 1)]->text().trimmed();
            WriteIniString(file, kImages, QString::number(n), image);
            WriteIniString(file, kCaptions, QString::number(n), image.isEmpty() ? QString() : fldCaption[size_t(n - 1)]->text().trimmed());
        }
        m_listModified = false;
        return true;
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("SaveStatusImagesList exception: ") + What(e));
        LogMessage(QStringLiteral("* EXCEPT SaveStatusImagesList StatImages: ") + What(e));
        return false;
    }
}

// The row, counted from 1, whose image or caption field has the keyboard focus. 0 means the focus
// is elsewhere, and the row commands then do nothing.
int TfrmStatusImages::GetStartingRow() const
{
    const QWidget *focus = QApplication::focusWidget();
    for (int i = 0; i < kRows; ++i)
        if (focus && (focus == fldImage[size_t(i)] || focus == fldCaption[size_t(i)]))
            return i + 1;
    return 0;
}

// Reads the pictures again from the names in the rows. The row commands move only texts, so this
// brings the pictures back in line with them.
void TfrmStatusImages::ReloadPictures()
{
    const QString folder = fldStatusImages->text();
    for (int n = 1; n <= kRows; ++n) {
        const QString image = fldImage[size_t(n - 1)]->text().trimmed();
        if (image.isEmpty()) {
            SetPicture(n, QImage());
            continue;
        }
        const QImage picture(folder + QLatin1Char('/') + image);
        if (picture.isNull())
            return; // the first that fails ends the reloading
        SetPicture(n, picture);
    }
}

// Removes the focused row by moving the texts below it up by one. From row 3, the texts of row 4
// go to row 3, those of row 5 to row 4 and so on, and the last row ends up blank.
void TfrmStatusImages::popDeleteRowClick()
{
    try {
        const int k = GetStartingRow();
        if (k == 0)
            return;
        // The former value is put back afterwards instead of a plain false, so the command does
        // not end a load that was already under way.
        const bool loading = m_loadingList;
        m_loadingList = true;
        if (k < kRows)
            for (int n = k; n < kRows; ++n) {
                // Index n - 1 is row n and index n is the row below it. Going downwards, each row
                // is read before it is overwritten.
                fldImage[size_t(n - 1)]->setText(fldImage[size_t(n)]->text());
                fldCaption[size_t(n - 1)]->setText(fldCaption[size_t(n)]->text());
            }
        ClearRow(kRows);
        m_loadingList = loading;
        if (k < kRows)
            ReloadPictures();
        m_listModified = true;
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("popDeleteRowClick exception: ") + What(e));
        LogMessage(QStringLiteral("* EXCEPT popDeleteRowClick StatusImages: ") + What(e));
    }
}

// Opens a blank row at the focused one by moving it and those below down by one. From row 3, the
// old row 3 becomes row 4. When the focus is in the last row nothing moves, and that row is just
// cleared.
void TfrmStatusImages::InsertRow1Click()
{
    try {
        const int k = GetStartingRow();
        if (k == 0)
            return;
        // The last row is pushed out of the list, so the user is asked first if it names an image.
        // Answering No leaves all rows unchanged.
        if (!fldImage[kRows - 1]->text().isEmpty()) {
            if (WideMessageBox(QStringLiteral("IDS_CONFIRM"), QStringLiteral("IDS_DELETE_LAST_STATUS_IMAGE"), QString(),
                               MB_YESNO | MB_ICONQUESTION) == IDNO)
                return;
            ClearRow(kRows);
        }
        m_listModified = true;
        const bool loading = m_loadingList;
        m_loadingList = true;
        if (k < kRows) {
            // Works from the bottom up, since going downwards would copy the focused row into
            // every row below it.
            for (int n = kRows - 1; n >= k; --n) {
                fldImage[size_t(n)]->setText(fldImage[size_t(n - 1)]->text());
                fldCaption[size_t(n)]->setText(fldCaption[size_t(n - 1)]->text());
            }
            fldImage[size_t(k - 1)]->clear();
            fldCaption[size_t(k - 1)]->clear();
        }
        m_loadingList = loading;
        ReloadPictures();
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("InsertRow1Click exception: ") + What(e));
    }
}

// Cancel and an empty answer both give an empty string, which the callers take as giving up. Other
// answers come back trimmed.
QString TfrmStatusImages::AskName(const QString &caption, const QString &label, const QString &text)
{
    TfrmGetResponse prompt(this);
    prompt.setWindowTitle(caption);
    prompt.lblTitle->setText(label);
    prompt.editText->setText(text);
    prompt.btnHelp->hide();
    if (ShowModal(prompt) != mrOk)
        return QString();
    return prompt.editText->text().trimmed();
}

// Creates an empty list file, makes it the project's list and fills the tree again. The property
// is set right away and does not wait for OK.
void TfrmStatusImages::btnNewImageListClick()
{
    try {
        const QString caption = LoadStrWDef(QStringLiteral("IDS_NEW_IMAGE_LIST"), QStringLiteral("New Image List"));
        const QString name = AskName(caption, caption + QLatin1Char(':'), QString());
        if (name.isEmpty())
            return;
        // The name becomes part of a path in ListFile, so separators and the two dot names are
        // refused to keep the file in the images folder.
        if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name == u".." || name == u".") {
            MessageBox(QStringLiteral("A list name cannot hold a folder: ") + name, QString(), MB_OK | MB_ICONWARNING);
            return;
        }
        const QString file = ListFile(name);
        if (QFileInfo::exists(file)) {
            MessageBox(QStringLiteral("This file already exists. Please choose a new name. ") + file, QString(), MB_OK | MB_ICONWARNING);
            return;
        }
        CheckedFile out(file);
        const QByteArray bytes = NewStatusImageListBytes();
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
            MessageBox(QStringLiteral("Sorry - there was a problem saving this file: ") + file + QStringLiteral(". ") + out.errorString(),
                       QString(), MB_OK | MB_ICONWARNING);
        // The file on disk decides: without it, neither the project property nor the tree is
        // touched.
        if (!QFileInfo::exists(file)) {
            MessageBox(QStringLiteral("Sorry - there was a problem saving this file: ") + file, QString(), MB_OK | MB_ICONWARNING);
            return;
        }
        // The file was written directly and not through the ini functions, so their cache is
        // flushed before the list is read through them.
        FlushProfileCache();
        // Must come before the refill, which checks and loads the list named by this property.
        m_host.SetProjectProperty(pp::StatusImageList, name + QStringLiteral(".txt"));
        FillStatusImagesList();
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("btnNewImageListClick exception: ") + What(e));
    }
}

// Deletes the focused list after a question and moves to a neighbour. The neighbour gets the focus
// but no check mark, so deleting the checked list leaves btnOKClick asking for a choice.
void TfrmStatusImages::btnDeleteImageListClick()
{
    try {
        PVirtualNode focused = vt->FocusedNode();
        if (!focused) {
            MessageBox(QStringLiteral("Please select the Image List you wish to delete."), QString(), MB_OK | MB_ICONINFORMATION);
            return;
        }
        if (WideMessageBox(QStringLiteral("IDS_CONFIRM"), QStringLiteral("IDS_CONFIRM_DELETE_STATUS_IMAGE_LIST"), QString(),
                           MB_YESNO | MB_ICONQUESTION) == IDNO)
            return;
        // Looked up while the node still exists: the following entry, or the one before it when
        // the last is deleted. Null means this was the only list.
        PVirtualNode next = vt->GetNext(focused);
        if (!next)
            next = vt->GetPrevious(focused);
        QFile::remove(ListFile(m_currentListName));
        FlushProfileCache();
        // The deleted list's rows are not written again.
        m_listModified = false;
        vt->DeleteNode(focused);
        if (next) {
            vt->MakeCurrent(next);
            // Loads the list here only if the focus move has not already done so through
            // vtFocusChanged.
            if (EntryName(next) != m_currentListName)
                LoadList(next);
        } else {
            FillStatusImagesList();
        }
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("btnDeleteImageListClick exception: ") + What(e));
    }
}

// Renames the current list by copying its file and removing the old one. Unsaved rows stay as they
// are with m_listModified untouched, and a later save writes them under the new name.
void TfrmStatusImages::btnRenameImageListClick()
{
    try {
        const QString name = AskName(LoadStrWDef(QStringLiteral("IDS_RENAME_IMAGE_LIST"), QStringLiteral("Rename Image List")),
                                     LoadStrWDef(QStringLiteral("IDS_NEW_NAME_FOR_IMAGE_LIST"),
                                                 QStringLiteral("Please type in your new name for this Image List")) +
                                         QLatin1Char(':'),
                                     m_currentListName);
        // An unchanged name has to stop here, since the test below would find the list's own file
        // and report it as taken.
        if (name.isEmpty() || name == m_currentListName)
            return;
        if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))) {
            MessageBox(QStringLiteral("A list name cannot hold a folder: ") + name, QString(), MB_OK | MB_ICONWARNING);
            return;
        }
        const QString file = ListFile(name);
        if (QFileInfo::exists(file)) {
            MessageBox(QStringLiteral("This file already exists. Please choose a new unique name. ") + file, QString(),
                       MB_OK | MB_ICONWARNING);
            return;
        }
        // The file is about to be copied outside the ini functions, so their cache is flushed
        // first. It is flushed again once the old file is gone.
        FlushProfileCache();
        FileCopy(ListFile(m_currentListName), file);
        // The old file is removed only after the new one is known to exist, so a failed copy does
        // not lose the list.
        if (!QFileInfo::exists(file)) {
            MessageBox(QStringLiteral("Sorry - there was a problem saving this file: ") + file, QString(), MB_OK | MB_ICONWARNING);
            return;
        }
        QFile::remove(ListFile(m_currentListName));
        FlushProfileCache();
        // The node is renamed in place and the tree is not refilled, which keeps its focus and its
        // check mark.
        if (PVirtualNode n = vt->FocusedNode())
            vt->GetNodeData<TListEntry>(n)->name = name;
        // Has to change together with the node, as ListFile would otherwise go on building the
        // path of the removed file.
        m_currentListName = name;
        vt->Invalidate();
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("btnRenameImageListClick exception: ") + What(e));
    }
}

// Brings the button and the label in line with the hidden check box. The button names what a click
// will do and not the present state: it reads Disable while the images are on, and turns lime with
// Enable while they are off.
void TfrmStatusImages::ShowEnableState()
{
    const bool on = xbxEnableStatusImages->isChecked();
    if (on) {
        btnEnableStatusImages->setText(EnglishUI() ? QStringLiteral("Di&sable Status Images") : LoadStrW(QStringLiteral("IDS_DISABLE_STATUS_IMAGES")));
        btnEnableStatusImages->setStyleSheet(QString());
    } else {
        btnEnableStatusImages->setText(EnglishUI() ? QStringLiteral("&Enable Status Images") : LoadStrW(QStringLiteral("IDS_ENABLE_STATUS_IMAGES")));
        btnEnableStatusImages->setStyleSheet(QStringLiteral("background-color: lime;"));
    }
    labDisabled->setVisible(!on);
}

// Flips the state. Switching on stores the setting and the folder in the project at once, while
// switching off changes only the dialog until OK is pressed.
void TfrmStatusImages::btnEnableStatusImagesClick()
{
    xbxEnableStatusImages->setChecked(!xbxEnableStatusImages->isChecked());
    if (xbxEnableStatusImages->isChecked()) {
        m_host.SetProjectProperty(pp::ShowStatusImages, QStringLiteral("Yes"));
        m_host.SetProjectProperty(pp::StatusImagesFolder, fldStatusImages->text());
    }
    ShowEnableState();
}

// Previews the list whose rows are on show, which need not be the checked one. Its name is stored
// in the project right away, before the host loads the images.
void TfrmStatusImages::btnPreviewClick()
{
    try {
        m_host.SetProjectProperty(pp::StatusImageList, m_currentListName + QStringLiteral(".txt"));
        // The click handler toggles, so calling it while the images are on would switch them off.
        // It does not set the host's own flag, which is why that follows.
        if (!xbxEnableStatusImages->isChecked()) {
            btnEnableStatusImagesClick();
            m_host.StatusImagesOn = true;
        }
        m_host.LoadStatusImages();
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("btnPreviewClick exception: ") + What(e));
    }
}

// Stores the choices in the project and closes. Edited rows are saved first, and if that is
// refused the dialog stays open with nothing stored by this method.
void TfrmStatusImages::btnOKClick()
{
    try {
        if (m_listModified && !SaveStatusImagesList())
            return;
        PVirtualNode chosen = nullptr;
        // The check mark decides which list the project gets, even when another list has the
        // focus.
        for (PVirtualNode n = vt->GetFirst(); n && !chosen; n = vt->GetNext(n))
            if (vt->CheckState(n) == CheckState::Checked)
                chosen = n;
        if (!chosen) {
            MessageBox(QStringLiteral("Please choose an Image List."), LoadStrW(QStringLiteral("IDS_INFORMATION")),
                       MB_OK | MB_ICONINFORMATION);
            return;
        }
        m_host.SetProjectProperty(pp::StatusImagesFolder, fldStatusImages->text());
        m_host.SetProjectProperty(pp::StatusImageList, EntryName(chosen) + QStringLiteral(".txt"));
        m_host.SetProjectProperty(pp::ShowStatusImages, xbxEnableStatusImages->isChecked() ? QStringLiteral("Yes") : QStringLiteral("No"));
        // The property belongs to the project, while this flag is the host's current state, from
        // which FormShow sets the check box next time.
        m_host.StatusImagesOn = xbxEnableStatusImages->isChecked();
        accept();
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("btnOKClick StatusImages exception: ") + What(e));
    }
}

// Writes one status number into the records of both tables and reloads the trees. Nothing is
// changed until the number is valid, the question is answered and the backup call has returned.
void TfrmStatusImages::btnResetAllClick()
{
    const QString retry = QStringLiteral("Please retry this action, using a number, such as 1 or 2. The number represents the Status Image.");
    const QString caption = LoadStrWDef(QStringLiteral("IDS_RESET_ALL_PAGES_TO_ONE_STATUS"), QStringLiteral("Reset All Pages to one Status"));
    const QString text = AskName(caption, LoadStrWDef(QStringLiteral("IDS_TYPE_STATUS_IMAGE_NUMBER"), QStringLiteral("Type in the number of the Status Image:")),
                                 QStringLiteral("1"));
    if (text.isEmpty())
        return;
    bool ok = false;
    // Text such as "1a" or "two" fails the conversion and brings up the retry message. A number
    // outside the rows, such as 0, ends the action without one.
    const int n = text.toInt(&ok);
    if (!ok) {
        MessageBox(retry, QString(), MB_OK | MB_ICONWARNING);
        return;
    }
    if (n < 1 || n > kRows)
        return;
    try {
        if (WideMessageBox(QStringLiteral("IDS_CONFIRM"), QStringLiteral("IDS_RESET_ALL_TO_STATUS_CONFIRM"),
                           StatusCaptionText(fldCaption[size_t(n - 1)]->text()),
                           MB_YESNO | MB_ICONQUESTION) == IDNO)
            return;
        // Begins only after the question. On an exception it is destroyed before the handler runs,
        // so the message there appears with the normal cursor.
        THourglass hourglass;
        // BackupProjectNow can be unset. Throwing here ends the action before a record is touched,
        // and the handler shows the reason.
        if (!BackupProjectNow)
            throw Exception(QStringLiteral("No backup can be made"));
        BackupProjectNow(QStringLiteral("Pre the resetting of Status Index on all Pages"));
        if (!m_dm)
            throw Exception(QStringLiteral("No project is open"));
        // Marks the contents tree as not ready while the records and the trees are rewritten. Each
        // way out from here must set it back to true, which is why the handler below does so too.
        m_host.ContentsTreeReady = false;
        // The text beside each dataset is used only to name the table in the log.
        const std::pair<DataSet *, const char *> tables[] = {{&m_dm->dsP, "Popups"}, {&m_dm->dsT, "Topics"}};
        for (const auto &[ds, what] : tables) {
            if (!ds->Active())
                continue;
            for (ds->First(); !ds->Eof(); ds->Next()) {
                // Each record has its own handler: one that can't be changed is cancelled and
                // logged, and the loop goes on with the next. Without the cancel, the dataset
                // could still be in edit mode when it moves on.
                try {
                    ds->Edit();
                    ds->FieldByName(u"StatusIndex").SetAsInteger(n);
                    ds->Post();
                } catch (const std::exception &e) {
                    ds->Cancel();
                    LogMessage(QStringLiteral("* EXCEPT ResettingStatusImages on %1: ").arg(QLatin1String(what)) + What(e));
                }
            }
        }
        m_host.LoadVContentsTree();
        m_host.LoadVPopupsTree();
        m_host.LoadVNavTree();
        m_host.ContentsTreeReady = true;
        // An empty contents tree has no first node to select. Otherwise the focus handler is
        // called explicitly, so that the page on show is taken up again after the reload.
        if (m_host.ContentsNodeCount() > 0) {
            m_host.SelectFirstContentsNode();
            m_host.vtCFocusChanged();
        }
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("btnResetAllClick exception: ") + What(e));
        LogMessage(QStringLiteral("* EXCEPT btnResetAllClick StatImages: ") + What(e));
        m_host.ContentsTreeReady = true;
        // What stopped it (the backup that could not be made, and why) after the retry text.
        MessageBox(retry + QStringLiteral("\n\n") + What(e), QString(), MB_OK | MB_ICONWARNING);
        // Returns here so that the success message below is not shown after a failure.
        return;
    }
    WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_IMAGE_STATUS_RESET_OK"), QString(), MB_OK | MB_ICONINFORMATION);
}

} // namespace qv
