/*
 * Lets the user browse folders, preview an image and choose it, and also opens the program's help
 * for other dialogs. SetCurrentFolder keeps the folder box and both file views on one folder, and
 * SelectFile turns a click into the chosen path, the preview picture and any hot spots. The chosen
 * path lives in the hidden label labFilename, which ChosenFile returns. OK checks that path, has
 * SaveShgFile turn an SHG bitmap into a PNG, and only then stores the window layout and favorites
 * and closes. The caller sets StartFolder, ViewStyle and SelectNewImage before the first show,
 * because FormShow reads them once.
 */
#include "dialogs/qv_InsertImage.h"

#include "common/KxIni.h"
#include "common/mz_IniFuncs.h"
#include "common/qv_CodePages.h"
#include "common/qv_FormParts.h"
#include "common/qv_Log.h"
#include "platform/forms/FolderBox.h"
#include "platform/system/Exception.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/ShellFileList.h"
#include "platform/system/SystemInfo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include "platform/system/CheckedFile.h"
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace qv {

namespace {

// Serves both as the text of the combo entry and as the key FileTypeMasks compares with, so the
// two uses must stay the same string.
const QString kAllTypes = QStringLiteral("All (*.gif;*.jpg;*.jpeg;*.bmp;*.png;*.shg)");
const QString kImagePrefs = QStringLiteral("Preferences");
const QString kFavorites = QStringLiteral("InsertImageFavorites");
constexpr int kDefaultWidth = 646;
constexpr int kDefaultHeight = 588;
constexpr int kDefaultSplitter = 296;
// Limits reading and writing alike: a favorite added beyond the twentieth works until the dialog
// closes but is not stored.
constexpr int kMaxFavorites = 20;

QString ImageIniFile() { return kxIni ? kxIni->IniFile : QString(); }

} // namespace

// Turns a file type entry into masks separated by semicolons. The entry for all types carries a
// caption and has to be replaced by its list; the others, such as "*.gif", are masks already.
QString FileTypeMasks(const QString &entry)
{
    if (entry == kAllTypes)
        return QStringLiteral("*.gif;*.jpg;*.jpeg;*.bmp;*.png;*.shg");
    return entry;
}

namespace {
// Shared by the whole program; while it is empty, ShowProgramHelp falls back to the help file in
// the program folder.
QString g_helpFile;

// The keyed text with the value filled in; a table without the key still names the value.
QString KeyedText(const QString &key, const QString &english, const QString &value)
{
    QString text = LoadStrW(key);
    // A text without the %s mark has no place for the value, so the English one is used instead.
    if (!text.contains(QStringLiteral("%s")))
        text = english;
    return FillPlaceholders(text, value);
}
} // namespace

void SetProgramHelpFile(const QString &path) { g_helpFile = path; }

bool ShowProgramHelp(int helpContext, QWidget *owner)
{
    Q_UNUSED(owner);
    return ShowProgramHelpFile(g_helpFile.isEmpty() ? ProgramFolder() + QStringLiteral("/Quorvane.chm") : g_helpFile,
                               helpContext);
}

// Both failure messages are prepared before the call, each with the path filled in, so that
// ShowHelpFile can tell a missing help file from a missing viewer.
bool ShowProgramHelpFile(const QString &help, int helpContext)
{
    return ShowHelpFile(help, helpContext,
                        KeyedText(QStringLiteral("IDS_HELP_FILE_MISSING"),
                                  QStringLiteral("The program's help is not installed: its help file %s is not on this computer."),
                                  help),
                        KeyedText(QStringLiteral("IDS_HELP_NO_VIEWER"),
                                  QStringLiteral("The program help cannot be shown: no help viewer could open %s."), help),
                        LoadStrWDef(QStringLiteral("IDS_HELP"), QStringLiteral("Help")));
}

TfrmInsertImage::TfrmInsertImage(QWidget *parent) : QDialog(parent)
{
    BusyCursor busy;
    setObjectName(QStringLiteral("TfrmInsertImage"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(kDefaultWidth, kDefaultHeight);

    auto *root = new QVBoxLayout(this);
    splitter = new QSplitter(Qt::Horizontal, this);
    root->addWidget(splitter, 1);

    auto *files = new QWidget(splitter);
    auto *fl = new QVBoxLayout(files);
    fl->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QHBoxLayout;
    shDrives = new TFolderBox(files);
    shDrives->setObjectName(QStringLiteral("shDrives"));
    shDrives->setMinimumContentsLength(32);
    bar->addWidget(shDrives, 1);
    auto tool = [&](const char *name, const QString &text) {
        auto *b = new QToolButton(files);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        bar->addWidget(b);
        return b;
    };
    btnUp = tool("btnUp", QStringLiteral("↑"));
    btnImages = tool("btnImages", QStringLiteral("▣"));
    btnIcons = tool("btnIcons", QStringLiteral("▦"));
    btnListView = tool("btnList", QStringLiteral("☰"));
    btnDetailsView = tool("btnDetails", QStringLiteral("≡"));
    // The three view buttons exclude one another, so checking one in SetView releases the others
    // and CheckedView can read the style from them.
    for (auto *b : {btnIcons, btnListView, btnDetailsView}) {
        b->setCheckable(true);
        b->setAutoExclusive(true);
    }
    fl->addLayout(bar);

    shModel = new QFileSystemModel(this);
    shModel->setFilter(QDir::Files | QDir::AllDirs | QDir::NoDotAndDotDot);
    // Files that do not match the masks are hidden; by default the model would show them greyed
    // out.
    shModel->setNameFilterDisables(false);
    shModel->setNameFilters(QStringLiteral("*.jpg;*.jpeg;*.gif;*.bmp;*.shg;*.png").split(QLatin1Char(';')));
    shViews = new QStackedWidget(files);
    shList = new QListView(shViews);
    shList->setObjectName(QStringLiteral("shList"));
    shList->setModel(shModel);
    shList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    shList->setResizeMode(QListView::Adjust);
    shDetails = new QTreeView(shViews);
    shDetails->setModel(shModel);
    shDetails->setRootIsDecorated(false);
    // Folders cannot be unfolded in place here. They are entered by a double click, which moves
    // the root, so the details show a single folder just as the list does.
    shDetails->setItemsExpandable(false);
    shDetails->setEditTriggers(QAbstractItemView::NoEditTriggers);
    shViews->addWidget(shList);
    shViews->addWidget(shDetails);
    fl->addWidget(shViews, 1);

    auto *nameRow = new QHBoxLayout;
    labFileName = new QLabel(QStringLiteral("File name:"), files);
    fldFilename = new QLineEdit(files);
    fldFilename->setObjectName(QStringLiteral("fldFilename"));
    nameRow->addWidget(labFileName);
    nameRow->addWidget(fldFilename, 1);
    fl->addLayout(nameRow);
    auto *typeRow = new QHBoxLayout;
    labFileType = new QLabel(QStringLiteral("Files of Type:"), files);
    cbxFileType = new QComboBox(files);
    cbxFileType->setObjectName(QStringLiteral("cbxFileType"));
    cbxFileType->addItems({kAllTypes, QStringLiteral("*.gif"), QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"),
                           QStringLiteral("*.bmp"), QStringLiteral("*.png"), QStringLiteral("*.shg")});
    typeRow->addWidget(labFileType);
    typeRow->addWidget(cbxFileType, 1);
    fl->addLayout(typeRow);

    auto *previewSide = new QWidget(splitter);
    auto *pl = new QVBoxLayout(previewSide);
    pl->setContentsMargins(0, 0, 0, 0);
    auto *previewHead = new QHBoxLayout;
    labPreview = new QLabel(QStringLiteral("Preview"), previewSide);
    xbxStretch = new QCheckBox(QStringLiteral("Stretch"), previewSide);
    previewHead->addWidget(labPreview);
    previewHead->addStretch(1);
    previewHead->addWidget(xbxStretch);
    pl->addLayout(previewHead);
    imgPreview = new QLabel(previewSide);
    imgPreview->setObjectName(QStringLiteral("imgPreview"));
    imgPreview->setAlignment(Qt::AlignCenter);
    imgPreview->setMinimumSize(120, 120);
    imgPreview->setFrameShape(QFrame::StyledPanel);
    pl->addWidget(imgPreview, 1);
    splitter->addWidget(files);
    splitter->addWidget(previewSide);
    splitter->setSizes({kDefaultSplitter, kDefaultWidth - kDefaultSplitter});

    auto *favRow = new QHBoxLayout;
    labFavorites = new QLabel(QStringLiteral("Favorites:"), this);
    fldFavorites = new TFolderList(this);
    fldFavorites->setObjectName(QStringLiteral("fldFavorites"));
    btnAddFavorite = new QPushButton(QStringLiteral("+"), this);
    btnRemoveFavorite = new QPushButton(QStringLiteral("−"), this);
    favRow->addWidget(labFavorites);
    favRow->addWidget(fldFavorites, 1);
    favRow->addWidget(btnAddFavorite);
    favRow->addWidget(btnRemoveFavorite);
    root->addLayout(favRow);

    auto *buttons = new QHBoxLayout;
    btnHelp = new QPushButton(this);
    btnHelp->setText(QStringLiteral("?"));
    btnOK = new QPushButton(this);
    btnCancel = new QPushButton(this);
    btnOK->setDefault(true);
    buttons->addWidget(btnHelp);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    root->addLayout(buttons);

    // Never visible: it holds the full path of the chosen file, while fldFilename shows only the
    // name and can be edited.
    labFilename = new QLabel(this);
    labFilename->hide();

    connect(shList, &QListView::clicked, this, [this](const QModelIndex &i) { SelectFile(shModel->filePath(i)); });
    connect(shDetails, &QTreeView::clicked, this, [this](const QModelIndex &i) { SelectFile(shModel->filePath(i)); });
    // A double click on a folder enters it. On a file it selects and then accepts, so it passes
    // through the same checks as the OK button.
    auto open = [this](const QModelIndex &i) {
        if (shModel->isDir(i))
            SetCurrentFolder(shModel->filePath(i));
        else {
            SelectFile(shModel->filePath(i));
            btnOKClick();
        }
    };
    connect(shList, &QListView::doubleClicked, this, open);
    connect(shDetails, &QTreeView::doubleClicked, this, open);
    connect(shDrives, &QComboBox::textActivated, this, [this](const QString &f) { SetCurrentFolder(f); });
    // Connected after the entries were added, so filling the combo in the constructor does not run
    // the handler.
    connect(cbxFileType, &QComboBox::currentIndexChanged, this, [this] { cbxFileTypeChange(); });
    connect(btnUp, &QToolButton::clicked, this, [this] { btnUpClick(); });
    connect(btnImages, &QToolButton::clicked, this, [this] { btnImagesClick(); });
    connect(btnIcons, &QToolButton::clicked, this, [this] { SetView(0); });
    connect(btnListView, &QToolButton::clicked, this, [this] { SetView(1); });
    connect(btnDetailsView, &QToolButton::clicked, this, [this] { SetView(2); });
    connect(btnAddFavorite, &QPushButton::clicked, this, [this] { btnAddFavoriteClick(); });
    connect(btnRemoveFavorite, &QPushButton::clicked, this, [this] { btnRemoveFavoriteClick(); });
    // The activated signal comes only from the user's own choice. Loading the favorites or
    // selecting a newly added one in code therefore does not change the folder.
    connect(fldFavorites, &QComboBox::activated, this, [this](int i) { fldFavoritesChange(i); });
    connect(xbxStretch, &QCheckBox::clicked, this, [this] { xbxStretchClick(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this, [this] { ShowProgramHelp(10066, this); });
}

TfrmInsertImage::~TfrmInsertImage() = default;

QString TfrmInsertImage::ChosenFile() const { return labFilename->text(); }
QString TfrmInsertImage::CurrentFolder() const { return shDrives->Folder(); }
// Gives the style in the numbering SetView takes: 0 for icons, 1 for the list, 2 for details. With
// no button checked yet it answers 1.
int TfrmInsertImage::CheckedView() const
{
    return btnIcons->isChecked() ? 0 : btnDetailsView->isChecked() ? 2 : 1;
}

void TfrmInsertImage::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

// The preview is scaled to its label, so a new window size needs a new scaling.
void TfrmInsertImage::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    ShowPicture();
}

// Restores the stored layout, then shows the start folder, then loads the texts and favorites. One
// try block covers it all: an exception is logged, the remaining steps are skipped and the dialog
// stays usable with what was set so far.
void TfrmInsertImage::FormShow()
{
    m_shown = true;
    LogMessage(QStringLiteral("frmInsertImage.FormShow"));
    try {
        const QString ini = ImageIniFile();
        const int h = ReadIniInteger(ini, kImagePrefs, QStringLiteral("InsertImageHeight"), kDefaultHeight);
        const int w = ReadIniInteger(ini, kImagePrefs, QStringLiteral("InsertImageWidth"), kDefaultWidth);
        // Has to come before the splitter is set, because the preview's share is worked out from
        // the new width.
        resize(w, h);
        // A window left at its default size opens centred, whatever position was stored.
        if (h != kDefaultHeight || w != kDefaultWidth)
            move(ReadIniInteger(ini, kImagePrefs, QStringLiteral("InsertImageLeft"), 0),
                 ReadIniInteger(ini, kImagePrefs, QStringLiteral("InsertImageTop"), 0));
        else
            CentreOnMainWindow(this);
        const int split = ReadIniInteger(ini, kImagePrefs, QStringLiteral("InsertImageSplitterPosition"), kDefaultSplitter);
        // The preview side gets what the files leave, but at least 50. With the defaults that is
        // 646 - 296 = 350; in a window 300 wide with the same split, the remaining 4 becomes 50.
        splitter->setSizes({split, std::max(50, width() - split)});

        SetCurrentFolder(StartFolder);
        SetView(ViewStyle < 0 ? 0 : ViewStyle);
        ProcessMessages();
        // Replaces the constructor's first set of masks with those of the entry selected in the
        // combo.
        cbxFileTypeChange();
        shList->setFocus();

        setWindowTitle(LoadStrW(SelectNewImage ? QStringLiteral("IDS_SELECT_NEW_IMAGE") : QStringLiteral("IDS_INSERT_IMAGE")));
        btnUp->setToolTip(LoadStrW(QStringLiteral("IDS_MOVE_UP_ONE_LEVEL")));
        btnImages->setToolTip(LoadStrW(QStringLiteral("IDS_CHANGE_TO_IMAGES_FOLDER")));
        btnIcons->setToolTip(LoadStrW(QStringLiteral("IDS_VIEW_ICONS")));
        btnListView->setToolTip(LoadStrW(QStringLiteral("IDS_VIEW_LIST")));
        btnDetailsView->setToolTip(LoadStrW(QStringLiteral("IDS_VIEW_DETAILS")));
        labFileType->setText(LoadStrW(QStringLiteral("IDS_FILES_OF_TYPE")));
        labFileName->setText(LoadStrW(QStringLiteral("IDS_FILENAME")) + QStringLiteral(":"));
        xbxStretch->setText(LoadStrW(QStringLiteral("IDS_STRETCH")));
        labPreview->setText(LoadStrW(QStringLiteral("IDS_PREVIEW")));
        labFavorites->setText(LoadStrW(QStringLiteral("IDS_FAVORITES")) + QStringLiteral(":"));
        btnAddFavorite->setToolTip(LoadStrW(QStringLiteral("IDS_HINT_FAVORITES_ADD")));
        btnRemoveFavorite->setToolTip(LoadStrW(QStringLiteral("IDS_HINT_FAVORITES_REMOVE")));
        btnOK->setText(LoadStrW(QStringLiteral("IDS_OK")));
        btnCancel->setText(LoadStrW(QStringLiteral("IDS_CANCEL")));
        btnHelp->setToolTip(LoadStrWDef(QStringLiteral("IDS_HELP"), QStringLiteral("Help")));

        fldFavorites->clear();
        // Empty slots are skipped, so gaps close up: with only slots 0 and 2 filled, the list has
        // items 0 and 1, and the next OK stores them in slots 0 and 1 and blanks slot 2.
        for (int i = 0; i < kMaxFavorites; ++i) {
            const QString f = ReadIniString(ini, kFavorites, QString::number(i), QString());
            if (!f.isEmpty())
                fldFavorites->addItem(f);
        }
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("TfrmInsertImage.FormShow exception: ") + QString::fromUtf8(e.what()));
    }
}

// The one place where the folder changes. The model, both views and the folder box must move
// together, since CurrentFolder reads the box while clicks are resolved through the model. An
// empty folder means the user's home.
void TfrmInsertImage::SetCurrentFolder(const QString &folder)
{
    const QString path = QDir::cleanPath(folder.isEmpty() ? QDir::homePath() : folder);
    const QModelIndex root = shModel->setRootPath(path);
    shList->setRootIndex(root);
    shDetails->setRootIndex(root);
    shDrives->SetFolder(path);
}

void TfrmInsertImage::btnUpClick()
{
    QDir d(CurrentFolder());
    // At the top of a drive or file system cdUp fails and the folder stays as it is.
    if (d.cdUp())
        SetCurrentFolder(d.absolutePath());
}

void TfrmInsertImage::btnImagesClick()
{
    // Without settings or a shared images folder the button does nothing.
    if (kxIni && !kxIni->DirSharedImages.isEmpty())
        SetCurrentFolder(kxIni->DirSharedImages);
}

// Switches between icons, list and details. Values outside the range are clamped, so 5 gives
// details and -1 gives icons.
void TfrmInsertImage::SetView(int style)
{
    style = std::clamp(style, 0, 2);
    shList->setViewMode(style == 0 ? QListView::IconMode : QListView::ListMode);
    shList->setFlow(style == 0 ? QListView::LeftToRight : QListView::TopToBottom);
    shList->setWrapping(true);
    // Icons and list are two modes of the same QListView on page 0; only details has a page of its
    // own.
    shViews->setCurrentIndex(style == 2 ? 1 : 0);
    (style == 0 ? btnIcons : style == 2 ? btnDetailsView : btnListView)->setChecked(true);
}

void TfrmInsertImage::cbxFileTypeChange()
{
    shModel->setNameFilters(FileTypeMasks(cbxFileType->currentText()).split(QLatin1Char(';')));
}

// Returns the names of the files shown for the current folder and type, sorted without regard to
// case. It runs the message loop while it waits, so other events of the dialog can be handled
// before it returns.
QStringList TfrmInsertImage::ListedFileNames()
{
    const QString folder = QDir::cleanPath(CurrentFolder());
    // The model reads folders in the background: wait until it has caught up.
    for (int i = 0; i < 200 && shModel->canFetchMore(shModel->index(folder)); ++i) {
        shModel->fetchMore(shModel->index(folder));
        ProcessMessages();
    }
    ProcessMessages();
    QStringList names;
    // Read straight from the disk with the same masks, this tells how many files the model should
    // list once it has finished.
    const QStringList expected =
        QDir(folder).entryList(FileTypeMasks(cbxFileType->currentText()).split(QLatin1Char(';')), QDir::Files);
    // Each call collects the names afresh, so after the wait the list holds the latest look even
    // if the count was never reached.
    auto caughtUp = [&] {
        names.clear();
        const QModelIndex root = shModel->index(folder);
        for (int r = 0; r < shModel->rowCount(root); ++r) {
            const QModelIndex i = shModel->index(r, 0, root);
            // Folders pass the model's filter whatever the masks are, but the expected list holds
            // files only; counting them would keep the two numbers apart.
            if (!shModel->isDir(i))
                names << shModel->fileName(i);
        }
        return names.size() == expected.size();
    };
    WaitForFolderModel(*shModel, caughtUp, 2000);
    names.sort(Qt::CaseInsensitive);
    return names;
}

// Makes a path the current choice. Everything belonging to the previous file is cleared first, so
// a picture that fails to load leaves an empty preview and no hot spots from before.
void TfrmInsertImage::SelectFile(const QString &path)
{
    try {
        setWindowTitle(path);
        m_picture = QImage();
        imgPreview->clear();
        // Must be set before the preview, because PreviewShgFile takes its path from ChosenFile.
        labFilename->setText(path);
        fldFilename->setText(QFileInfo(path).fileName());
        HotSpots.Clear();
        HotSpotTable.Reset(0);
        // By the name's own extension: "plan.shg.png" is a PNG and is previewed as one.
        if (QFileInfo(path).fileName().endsWith(QStringLiteral(".shg"), Qt::CaseInsensitive))
            PreviewShgFile();
        else
            m_picture = QImage(path);
        ShowPicture();
    } catch (...) {
        // A file that cannot be previewed is still a choice.
    }
}

// Reads the chosen SHG file into m_shg, which is kept after the preview because SaveShgFile later
// decides by it and saves its picture.
void TfrmInsertImage::PreviewShgFile()
{
    m_shg = ShgPreview();
    const QByteArray bytes = ReadSHGFile(ChosenFile());
    if (PreviewShgBytes(bytes, m_shg, HotSpotTable, HotSpots, AnsiCodePage()))
        m_picture = m_shg.picture;
    else
        m_picture = QImage();
    // Tested apart from the result above, so a file that does give a picture can still bring up a
    // warning.
    if (!m_shg.problem.isEmpty())
        WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_FILE_NOT_WRITTEN_CHECK_DISK"), m_shg.problem,
                       MB_OK | MB_ICONWARNING, this);
}

// Scales from m_picture every time and not from the pixmap shown, so repeated resizing does not
// add up losses.
void TfrmInsertImage::ShowPicture()
{
    if (m_picture.isNull()) {
        imgPreview->clear();
        return;
    }
    const QSize box = imgPreview->size();
    QPixmap pm = QPixmap::fromImage(m_picture);
    // Stretch fills the box and ignores the proportions; otherwise a picture is only ever made
    // smaller. In a box of 300 by 200, a picture of 600 by 200 becomes 300 by 100, and one of 100
    // by 50 keeps its size unless Stretch is checked.
    if (xbxStretch->isChecked())
        pm = pm.scaled(box, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    else if (pm.width() > box.width() || pm.height() > box.height())
        pm = pm.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    imgPreview->setPixmap(pm);
}

void TfrmInsertImage::xbxStretchClick() { ShowPicture(); }

// Writes the picture of a chosen SHG as a PNG and makes that PNG the choice. True means OK may go
// on, which includes files that need no conversion; false keeps the dialog open, after a refused
// overwrite, a failed write or an exception.
bool TfrmInsertImage::SaveShgFile()
{
    try {
        const QString chosen = ChosenFile();
        // Only a file whose own name ends in ".shg": a folder called "x.shg" is no SHG.
        if (!QFileInfo(chosen).fileName().endsWith(QStringLiteral(".shg"), Qt::CaseInsensitive))
            return true;
        // Looked at only after the name test, since m_shg may still describe an SHG selected
        // earlier. A metafile stays chosen under its own SHG name.
        if (!m_shg.isBitmap) {
            LogMessage(QStringLiteral("SaveShgFile: There is no bitmap - must be a WMF metafile - we dont save them"));
            return true;
        }
        const QString png = PngFileNameForShg(chosen);
        if (QFileInfo::exists(png)) {
            const int answer = WideMessageBox(QStringLiteral("IDS_WARNING"),
                                              LoadStrW(QStringLiteral("IDS_FILE_EXISTS_OVERWRITE")) + QStringLiteral("\n\n") + png,
                                              QString(), MB_YESNO | MB_ICONQUESTION, this);
            if (answer != IDYES)
                return false;
        }
        CheckedFile file(png);
        // The steps depend on this order: the PNG counts as written only when opening, encoding
        // and the final commit have all succeeded.
        if (!file.open(QIODevice::WriteOnly) || !m_shg.picture.save(&file, "PNG") || !file.commit()) {
            LogMessage(QStringLiteral("SaveShgFile: the PNG could not be written: ") + png);
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_FILE_COULD_NOT_BE_SAVED"), png,
                           MB_OK | MB_ICONWARNING, this);
            return false;
        }
        // From here on ChosenFile names the PNG, so the caller receives the converted file and not
        // the SHG.
        labFilename->setText(png);
        LogMessage(QStringLiteral("Saved SHG as png: ") + png);
        return true;
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("SaveShgFile exception: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

// Settles which file is meant, checks it, converts it if needed and stores the settings. Each
// failed step returns with the dialog still open, so the user can choose again.
void TfrmInsertImage::btnOKClick()
{
    QString chosen = labFilename->text();
    const QString typed = fldFilename->text();
    if (!typed.isEmpty() && typed != chosen) {
        // A full path typed by hand wins over the selected file. The colon test also accepts a
        // path with a drive letter, such as C:/pics/a.png, where the platform would not call it
        // absolute.
        if (typed.contains(QLatin1Char(':')) || QDir::isAbsolutePath(typed))
            chosen = typed;
        else if (shList->currentIndex().isValid())
            chosen = shModel->filePath(shList->currentIndex());
    }
    // Only the name itself is looked at, so "/pics.old/plan" is refused although its folder has a
    // dot.
    if (!QFileInfo(chosen).fileName().contains(QLatin1Char('.'))) {
        WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_INSERT_IMAGE_NO_EXTENSION"), QString(),
                       MB_OK | MB_ICONWARNING, this);
        return;
    }
    // A folder fails this test too, even one named like an image.
    if (!QFileInfo(chosen).isFile()) {
        WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_FILE_DOES_NOT_EXIST"), chosen,
                       MB_OK | MB_ICONWARNING, this);
        return;
    }
    // A typed path has not been through SelectFile yet. That has to happen before SaveShgFile,
    // which works from the label and from the m_shg that the preview fills.
    if (chosen != labFilename->text())
        SelectFile(chosen);
    if (!SaveShgFile())
        return;
    // Settings are written only on this path; Cancel leaves the stored layout and favorites as
    // they were.
    const QString ini = ImageIniFile();
    WriteIniInteger(ini, kImagePrefs, QStringLiteral("InsertImageHeight"), height());
    WriteIniInteger(ini, kImagePrefs, QStringLiteral("InsertImageWidth"), width());
    WriteIniInteger(ini, kImagePrefs, QStringLiteral("InsertImageTop"), y());
    WriteIniInteger(ini, kImagePrefs, QStringLiteral("InsertImageLeft"), x());
    WriteIniInteger(ini, kImagePrefs, QStringLiteral("InsertImageSplitterPosition"), splitter->sizes().value(0));
    // All the slots are written, the unused ones as empty text, so that a removed favorite does
    // not come back at the next start.
    for (int i = 0; i < kMaxFavorites; ++i)
        WriteIniString(ini, kFavorites, QString::number(i), i < fldFavorites->count() ? fldFavorites->itemText(i) : QString());
    done(mrOk);
}

void TfrmInsertImage::btnAddFavoriteClick()
{
    try {
        const QString folder = CurrentFolder();
        // A folder already in the list is not added twice.
        if (!folder.isEmpty() && fldFavorites->findText(folder) < 0) {
            fldFavorites->addItem(folder);
            fldFavorites->setCurrentIndex(fldFavorites->count() - 1);
        }
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("TfrmInsertImage.btnAddFavoriteClick"), What(e));
    }
}

void TfrmInsertImage::btnRemoveFavoriteClick()
{
    try {
        // The index is -1 when the list is empty or nothing is selected, and then nothing is
        // removed.
        if (fldFavorites->currentIndex() >= 0)
            fldFavorites->removeItem(fldFavorites->currentIndex());
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("TfrmInsertImage.btnRemoveFavoriteClick"), What(e));
    }
}

void TfrmInsertImage::fldFavoritesChange(int index)
{
    try {
        const QString folder = fldFavorites->itemText(index);
        // Favorites are not checked when they are loaded but here, when one is chosen. A folder
        // that has gone brings a message and stays in the list until the user removes it.
        if (QFileInfo(folder).isDir()) {
            SetCurrentFolder(folder);
            m_picture = QImage();
            imgPreview->clear();
            fldFilename->clear();
        } else {
            MessageBox(QStringLiteral("This Folder no longer exists."), QString(), MB_OK);
        }
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("TfrmInsertImage.fldFavoritesChange"), What(e));
    }
}

} // namespace qv
