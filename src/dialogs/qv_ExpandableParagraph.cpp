/*
 * Runs the dialog that edits an expandable paragraph: its starting state and the two image names
 * shown with it. The constructor builds the widgets and ends with FormCreate for the texts; the
 * caller then sets ImagesFolder and may preset the boxes, and the first show runs FormShow, which
 * depends on both. Names enter the boxes from PresetFromLinkRow, Browse or the quick list, and
 * previews are looked up in the images folder through ExpandableImageFile. The boxes and radio
 * buttons are themselves the result: OK only closes the dialog, so the caller reads them
 * afterwards.
 */
#include "dialogs/qv_ExpandableParagraph.h"

#include "dialogs/qv_InsertImage.h"

#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/FileDialogs.h"
#include "platform/system/Paths.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

namespace {
constexpr int kHelpContextExpandableParagraph = 10257;
// These two numbers are used in both directions: FormShow and Browse write the project's default
// pair under them and PresetFromLinkRow reads it back, so a change here must match the numbering
// of the project properties.
constexpr int kPropHiddenImage = 21;
constexpr int kPropVisibleImage = 22;

// Called from the catch blocks of the form's handlers, so that an exception ends in the log and
// does not pass into Qt's event loop.
void LogExpandableFailure(const char *routine, const std::exception &e)
{
    SiMain().LogError(QString::fromLatin1(routine) + QStringLiteral(" exception: ") + QString::fromUtf8(e.what()));
}

// A preview shows the file, or nothing when it cannot be loaded.
void LoadPreview(QLabel *preview, const QString &file)
{
    // The empty test comes first because callers pass an empty string for an image that was not
    // found. Clearing the label also removes the previous picture, so a preview never goes on
    // showing an image that the box no longer names.
    QPixmap pix;
    if (file.isEmpty() || !pix.load(file))
        preview->clear();
    else
        preview->setPixmap(pix);
}
} // namespace

// Returns a reference to a table built on the first call and kept until the program ends, so
// callers may hold on to its elements and string pointers.
const std::vector<TExpandableImagePair> &ExpandableImagePairs()
{
    // Row order matters: the constructor adds one list item per row and FormShow later walks the
    // table and the list by the same index, so both must see the same rows in the same order.
    static const std::vector<TExpandableImagePair> pairs = {
        {"IDS_EXP_ARROW_BLACK", "Arrow Black", "ParagraphHidden.gif", "ParagraphVisible.gif"},
        {"IDS_EXP_ARROW_BLUE", "Arrow Blue", "ParagraphHiddenArrowBlue.gif", "ParagraphVisibleArrowBlue.gif"},
        {"IDS_EXP_ARROW_GREEN", "Arrow Green", "ParagraphHiddenArrowGreen.gif", "ParagraphVisibleArrowGreen.gif"},
        {"IDS_EXP_ARROW_RED", "Arrow Red", "ParagraphHiddenArrowRed.gif", "ParagraphVisibleArrowRed.gif"},
        {"IDS_EXP_ARROW_YELLOW", "Arrow Yellow", "ParagraphHiddenArrowYellow.gif", "ParagraphVisibleArrowYellow.gif"},
        {"IDS_EXP_ARROW_ORANGE", "Arrow Orange", "ParagraphHiddenArrowOrange.gif", "ParagraphVisibleArrowOrange.gif"},
        {"IDS_EXP_ARROW_GOLD", "Arrow Gold", "ParagraphHiddenArrowGold.gif", "ParagraphVisibleArrowGold.gif"},
        {"IDS_EXP_LONG_ARROW_GREEN", "Long Arrow Green", "ParagraphHiddenLongArrowGreen.gif",
         "ParagraphVisibleLongArrowGreen.gif"},
        {"IDS_EXP_SQUARE_GREY", "Square Grey", "ParagraphHiddenSquareGrey.gif", "ParagraphVisibleSquareGrey.gif"},
        {"IDS_EXP_SQUARE_BLUE", "Square Blue", "ParagraphHiddenSquareBlue.gif", "ParagraphVisibleSquareBlue.gif"},
        {"IDS_EXP_SQUARE_GREEN", "Square Green", "ParagraphHiddenSquareGreen.gif", "ParagraphVisibleSquareGreen.gif"},
        {"IDS_EXP_SQUARE_RED", "Square Red", "ParagraphHiddenSquareRed.gif", "ParagraphVisibleSquareRed.gif"},
        {"IDS_EXP_SQUARE_YELLOW", "Square Yellow", "ParagraphHiddenSquareYellow.gif", "ParagraphVisibleSquareYellow.gif"},
        {"IDS_EXP_SQUARE_ORANGE", "Square Orange", "ParagraphHiddenSquareOrange.gif", "ParagraphVisibleSquareOrange.gif"},
        {"IDS_EXP_SQUARE_BLACK", "Square Black", "ParagraphHiddenSquareBlack.gif", "ParagraphVisibleSquareBlack.gif"},
        {"IDS_EXP_PLUS_MINUS_GREEN", "Plus Minus Green", "ParagraphHiddenPlusMinusGreen.gif",
         "ParagraphVisiblePlusMinusGreen.gif"},
        {"IDS_EXP_BALL_BLUE", "Ball Blue", "ParagraphHiddenBallBlue.gif", "ParagraphVisibleBallBlue.gif"},
        {"IDS_EXP_BALL_GREEN", "Ball Green", "ParagraphHiddenBallGreen.gif", "ParagraphVisibleBallGreen.gif"},
        {"IDS_EXP_BALL_RED", "Ball Red", "ParagraphHiddenBallRed.gif", "ParagraphVisibleBallRed.gif"},
        {"IDS_EXP_BALL_YELLOW", "Ball Yellow", "ParagraphHiddenBallYellow.gif", "ParagraphVisibleBallYellow.gif"},
        {"IDS_EXP_TICK_CROSS", "Tick Cross", "ParagraphHiddenTickCross.gif", "ParagraphVisibleTickCross.gif"},
        {"IDS_EXP_FOLDERS", "Folders", "ParagraphHiddenFolders.gif", "ParagraphVisibleFolders.gif"},
    };
    return pairs;
}

// Checks the name first and touches the folder only afterwards. An empty result covers every
// failure alike: no folder set, a name that is not a plain file name, or no such file.
std::optional<QString> ExpandableImageFile(const QString &folder, const QString &name)
{
    // Both separators are refused by hand because a backslash is an ordinary character in file
    // names on some systems. So "sub/a.gif" and "sub\a.gif" count as missing everywhere, as do "."
    // and "..".
    if (folder.isEmpty() || name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name == QStringLiteral(".") || name == QStringLiteral(".."))
        return std::nullopt;
    // Only the success of the join matters here. Its path is dropped, because the file on disk may
    // be spelled in another case than the name.
    if (!SafeJoin(folder, name))
        return std::nullopt;
    // The lookup may match a directory of that name, hence the isFile test before the path is
    // handed out.
    auto found = FindFileNoCase(folder, name);
    if (!found || !QFileInfo(*found).isFile())
        return std::nullopt;
    return found;
}

// Creates the widgets without translated texts; FormCreate must stay the last call, since it
// writes to nearly all of them. Nothing here may use ImagesFolder, which the caller can set only
// after construction.
TfrmExpandableParagraph::TfrmExpandableParagraph(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmExpandableParagraph"));
    auto *lay = new QVBoxLayout(this);

    grpState = new QGroupBox(this);
    auto *stateLay = new QHBoxLayout(grpState);
    rbtHidden = new QRadioButton(grpState);
    rbtHidden->setObjectName(QStringLiteral("rbtHidden"));
    rbtVisible = new QRadioButton(grpState);
    rbtVisible->setObjectName(QStringLiteral("rbtVisible"));
    // The two buttons exclude each other because they share grpState as parent. Hidden is what a
    // dialog without a preset shows.
    rbtHidden->setChecked(true);
    stateLay->addWidget(rbtHidden);
    stateLay->addWidget(rbtVisible);
    lay->addWidget(grpState);

    grpImages = new QGroupBox(this);
    auto *grid = new QGridLayout(grpImages);
    // The pointer parameters are references to the members, so one call both builds a grid row and
    // fills four fields. The row for index 0 is the hidden image, the row for index 1 the visible
    // one.
    auto row = [this, grid](int r, QLabel *&label, QLineEdit *&field, QToolButton *&browse, QLabel *&preview,
                            const char *fieldName, const char *browseName, const char *previewName) {
        label = new QLabel(grpImages);
        field = new QLineEdit(grpImages);
        field->setObjectName(QString::fromLatin1(fieldName));
        browse = new QToolButton(grpImages);
        browse->setObjectName(QString::fromLatin1(browseName));
        browse->setText(QStringLiteral("..."));
        preview = new QLabel(grpImages);
        preview->setObjectName(QString::fromLatin1(previewName));
        // The fixed size keeps the grid still when a preview is loaded or cleared. The pixmap is
        // not scaled, so of a larger image only a part is seen.
        preview->setFixedSize(40, 40);
        preview->setAlignment(Qt::AlignCenter);
        grid->addWidget(label, r, 0);
        grid->addWidget(field, r, 1);
        grid->addWidget(browse, r, 2);
        grid->addWidget(preview, r, 3);
    };
    row(0, lblHidden, fldHiddenImage, btnHiddenBrowse, imgHidden, "fldHiddenImage", "btnHiddenBrowse", "imgHidden");
    row(1, lblVisible, fldVisibleImage, btnVisibleBrowse, imgVisible, "fldVisibleImage", "btnVisibleBrowse", "imgVisible");
    lay->addWidget(grpImages);

    grpCommon = new QGroupBox(this);
    auto *commonLay = new QVBoxLayout(grpCommon);
    listImages = new QListWidget(grpCommon);
    listImages->setObjectName(QStringLiteral("listImages"));
    listImages->setSelectionMode(QAbstractItemView::SingleSelection);
    listImages->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listImages->setIconSize(QSize(16, 16));
    commonLay->addWidget(listImages);
    lay->addWidget(grpCommon);

    lblNote = new QLabel(this);
    lblNote->setWordWrap(true);
    lay->addWidget(lblNote);

    auto *bottom = new QHBoxLayout;
    btnHelp = new QToolButton(this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    btnHelp->setText(QStringLiteral("?"));
    bottom->addWidget(btnHelp);
    bottom->addStretch();
    btnOK = new QPushButton(this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);
    lay->addLayout(bottom);

    // The English captions are placeholders until FormShow sets the translated ones and the icons.
    // Giving the list as parent appends the item and makes the list its owner.
    for (const TExpandableImagePair &p : ExpandableImagePairs()) {
        auto *item = new QListWidgetItem(QString::fromLatin1(p.caption), listImages);
        // The hidden name is stored under UserRole and the visible one under UserRole + 1;
        // listImagesSelectItem reads them back by the same two roles.
        item->setData(Qt::UserRole, QString::fromLatin1(p.hidden));
        item->setData(Qt::UserRole + 1, QString::fromLatin1(p.visible));
    }

    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(btnHelp, &QToolButton::clicked, this, [this] { btnHelpClick(); });
    connect(btnHiddenBrowse, &QToolButton::clicked, this, [this] { fldHiddenImageButtonClick(); });
    connect(btnVisibleBrowse, &QToolButton::clicked, this, [this] { fldVisibleImageButtonClick(); });
    // This signal comes for keyboard moves as well as for clicks, and its item is null when the
    // list no longer has a current one.
    connect(listImages, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem *item, QListWidgetItem *) { listImagesSelectItem(item); });
    FormCreate();
}

// Needs all widgets to exist. The note's text must be set before the size is worked out at the
// end, because the form's height depends on it.
void TfrmExpandableParagraph::FormCreate()
{
    try {
        setWindowTitle(LoadStrWDef(QStringLiteral("IDS_EXPANDABLE_PARAGRAPH"), QStringLiteral("Expandable Paragraph")));
        grpState->setTitle(LoadStrWDef(QStringLiteral("IDS_INITIAL_PARAGRAP_STATE"), QStringLiteral("Initial Paragraph State")));
        const QString hidden = LoadStrWDef(QStringLiteral("IDS_HIDDEN"), QStringLiteral("Hidden"));
        const QString visible = LoadStrWDef(QStringLiteral("IDS_VISIBLE"), QStringLiteral("Visible"));
        rbtHidden->setText(hidden);
        rbtVisible->setText(visible);
        // The radio buttons and the image labels share the same two words, with a colon added only
        // for the labels.
        lblHidden->setText(hidden + QStringLiteral(":"));
        lblVisible->setText(visible + QStringLiteral(":"));
        grpImages->setTitle(LoadStrWDef(QStringLiteral("IDS_IMAGES"), QStringLiteral("Images")));
        lblNote->setText(LoadStrW(QStringLiteral("IDS_EXP_NOTE")));
        grpCommon->setTitle(LoadStrWDef(QStringLiteral("IDS_COMMON_IMAGES"), QStringLiteral("Common Images - Quick Selection")));
        btnOK->setText(LoadStrWDef(QStringLiteral("IDS_OK"), QStringLiteral("OK")));
        btnCancel->setText(LoadStrWDef(QStringLiteral("IDS_CANCEL"), QStringLiteral("Cancel")));
        setFixedSize(460, 520);
        // A long note (translations) makes the form taller rather than cutting the note.
        const int noteHeight = lblNote->heightForWidth(440);
        // 440 is the form's width of 460 less 20 for the margins. Up to 39 pixels of note fit the
        // height of 520; a note of 65 pixels gives 520 + 65 - 39 = 546.
        if (noteHeight >= 40)
            setFixedSize(460, 520 + noteHeight - 39);
    } catch (const std::exception &e) {
        // The dialog stays usable after a failure, with the texts that were set before it.
        LogExpandableFailure("FormCreate", e);
    }
}

// Runs FormShow for the first show only. If the dialog is hidden and shown again, the names
// entered meanwhile are kept.
void TfrmExpandableParagraph::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!m_shown)
        FormShow();
}

// Completes what needs the caller's settings: it cleans the preset names, fills in default images,
// loads the previews and gives the quick list its captions and icons.
void TfrmExpandableParagraph::FormShow()
{
    // Set before the work starts, so that a failure below is logged once and not repeated at the
    // next show.
    m_shown = true;
    try {
        btnHelp->setToolTip(LoadStrWDef(QStringLiteral("IDS_HELP"), QStringLiteral("Help")));
        // Ties a box to its preview, default file and property number, so that the same steps
        // serve both images and cannot mix up their properties.
        struct Side {
            QLineEdit *box;
            QLabel *preview;
            const char *defaultName;
            int property;
        };
        for (const Side &s : {Side{fldHiddenImage, imgHidden, "ParagraphHidden.gif", kPropHiddenImage},
                              Side{fldVisibleImage, imgVisible, "ParagraphVisible.gif", kPropVisibleImage}}) {
            const QString def = QString::fromLatin1(s.defaultName);
            // A preset with a folder part names no image of the folder: as if none were given.
            if (!s.box->text().isEmpty() && QFileInfo(s.box->text()).fileName() != s.box->text())
                s.box->clear();
            // These two get past the test above: ".." is its own file name, and where the
            // backslash is no separator "sub\a.gif" is one too.
            if (s.box->text().contains(QLatin1Char('\\')) || s.box->text() == QStringLiteral(".."))
                s.box->clear();
            // The default is used only if its file is really in the folder; otherwise the box
            // stays empty. The name also becomes the project's default at once, while the dialog
            // is opening, so Cancel does not take it back.
            if (s.box->text().isEmpty() && ExpandableImageFile(ImagesFolder, def)) {
                s.box->setText(def);
                // The callback is optional, and calling an empty std::function would throw and
                // skip the rest of the loop.
                if (SetProjectProperty)
                    SetProjectProperty(s.property, def);
            }
            // A name whose file is missing stays in the box, so that it is not lost by opening the
            // dialog; value_or turns the failed lookup into an empty path, which clears the
            // preview.
            if (!s.box->text().isEmpty())
                LoadPreview(s.preview, ExpandableImageFile(ImagesFolder, s.box->text()).value_or(QString()));
        }
        // Counts along with the table, relying on the constructor's order of items.
        int i = 0;
        for (const TExpandableImagePair &p : ExpandableImagePairs()) {
            QListWidgetItem *item = listImages->item(i++);
            item->setText(LoadStrWDef(QString::fromLatin1(p.captionKey), QString::fromLatin1(p.caption)));
            // A pair whose hidden image is not in the folder keeps its caption but gets no icon.
            if (auto file = ExpandableImageFile(ImagesFolder, QString::fromLatin1(p.hidden)))
                item->setIcon(QIcon(*file));
        }
    } catch (const std::exception &e) {
        LogExpandableFailure("FormShow", e);
    }
}

// Lets the user pick an image and makes sure a file of that name is in the images folder before
// the name is stored. The order is copy, box, project property, preview, so that a failed copy
// leaves all the others untouched.
void TfrmExpandableParagraph::Browse(QLineEdit *box, QLabel *preview, int property)
{
    try {
        FileDialogOptions options;
        options.title = LoadStrWDef(QStringLiteral("IDS_SELECT_IMAGE"), QStringLiteral("Select an Image"));
        options.initialDir = ImagesFolder;
        options.filter = QStringLiteral("Images (*.gif *.png *.jpg *.jpeg *.bmp);;All files (*)");
        options.parent = this;
        QString chosen;
        if (!GetOpenFileName(options, chosen))
            return;
        // Only the bare name is kept, because the box and the property hold names relative to the
        // images folder.
        const QString name = QFileInfo(chosen).fileName();
        // A file of that name already in the folder is used and nothing is copied. As the lookup
        // ignores case, picking "Logo.GIF" while "logo.gif" is there stores "Logo.GIF", which is
        // still found later.
        if (!ExpandableImageFile(ImagesFolder, name)) {
            const auto target = SafeJoin(ImagesFolder, name);
            // The target is tested first, since it may be dereferenced only when the join
            // succeeded.
            if (!target || !FileCopy(chosen, *target)) {
                // The box and the project's default stay as they were.
                MessageBox(LoadStrWExV(QStringLiteral("IDS_EXP_IMAGE_COPY_FAILED"), name,
                                      QStringLiteral("The image %s could not be copied into the images folder. Nothing was changed.")),
                           LoadStrWDef(QStringLiteral("IDS_WARNING"), QStringLiteral("Warning")), MB_OK | MB_ICONWARNING);
                return;
            }
        }
        box->setText(name);
        // The project's default changes at the moment of picking, not at OK.
        if (SetProjectProperty)
            SetProjectProperty(property, name);
        LoadPreview(preview, chosen);
    } catch (const std::exception &e) {
        LogExpandableFailure("fldHiddenImageButtonClick", e);
    }
}

void TfrmExpandableParagraph::fldHiddenImageButtonClick() { Browse(fldHiddenImage, imgHidden, kPropHiddenImage); }

void TfrmExpandableParagraph::fldVisibleImageButtonClick() { Browse(fldVisibleImage, imgVisible, kPropVisibleImage); }

// Takes over a pair from the quick list. Each half stands alone: if one file is missing, its box
// and preview stay as they were while the other half is still replaced. Unlike Browse it leaves
// the project's default pair alone.
void TfrmExpandableParagraph::LoadQuickImage(const QString &hidden, const QString &visible)
{
    try {
        if (auto file = ExpandableImageFile(ImagesFolder, hidden)) {
            fldHiddenImage->setText(hidden);
            LoadPreview(imgHidden, *file);
        }
        if (auto file = ExpandableImageFile(ImagesFolder, visible)) {
            fldVisibleImage->setText(visible);
            LoadPreview(imgVisible, *file);
        }
    } catch (const std::exception &e) {
        LogExpandableFailure("LoadQuickImage", e);
    }
}

void TfrmExpandableParagraph::listImagesSelectItem(QListWidgetItem *item)
{
    try {
        // The item is null when the list loses its current one; the boxes then keep their names.
        if (item)
            LoadQuickImage(item->data(Qt::UserRole).toString(), item->data(Qt::UserRole + 1).toString());
    } catch (const std::exception &e) {
        LogExpandableFailure("listImagesSelectItem", e);
    }
}

// Nothing is checked or stored here; the caller takes the names and the state from the widgets
// after mrOk.
void TfrmExpandableParagraph::btnOKClick() { done(mrOk); }

void TfrmExpandableParagraph::btnHelpClick() { ShowProgramHelp(kHelpContextExpandableParagraph, this); }

// Must be called before the dialog is first shown, because FormShow cleans the names set here and
// loads their previews.
void PresetFromLinkRow(TfrmExpandableParagraph &f, const QString &linkToCS, const QString &helpFile,
                       const QString &bookmark, const std::function<QString(int)> &projectProperty)
{
    // The condition covers both tests before the question mark. "a.gif" is taken as it is; an
    // empty value is replaced by property 21 if there is a reader, and without one it stays empty
    // and FormShow tries the default file.
    const QString hidden = linkToCS.isEmpty() && projectProperty ? projectProperty(kPropHiddenImage) : linkToCS;
    const QString visible = helpFile.isEmpty() && projectProperty ? projectProperty(kPropVisibleImage) : helpFile;
    f.fldHiddenImage->setText(hidden);
    f.fldVisibleImage->setText(visible);
    // The comparison is exact: "none" selects Hidden, while an empty bookmark or "None" selects
    // Visible.
    if (bookmark == QStringLiteral("none"))
        f.rbtHidden->setChecked(true);
    else
        f.rbtVisible->setChecked(true);
}

} // namespace qv
