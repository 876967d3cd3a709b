// The flyover theme manager: list, load, preview, the store-at-once handlers, arrow
// images, add, delete, folder and OK.

#include "settings/qv_FlyoverPopups.h"

#include "common/KxIni.h"
#include "common/qv_ColorBox.h"
#include "common/qv_FormParts.h"
#include "common/qv_GetResponse.h"
#include "common/qv_Log.h"
#include "common/qv_PageVariables.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "data/qv_DataHost.h"
#include "data/qv_PropertyNumbers.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/FileDialogs.h"
#include "platform/system/CheckedFile.h"
#include "platform/system/Paths.h"
#include "settings/qv_FlyoverThemes.h"
#include "settings/qv_OptionsShared.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

namespace {

// The y of the arrow's lower edge within grpProps. It stays put while the revealed height varies:
// the arrow's top is 398 minus that height, and the panel moves to sit on it.
constexpr int kPreviewBase = 398;
// Left edge of the preview panel within grpProps. Children of the panel count from here, so 150
// comes off a position given in the group.
constexpr int kPreviewLeft = 150;
// The arrow is a child of grpProps and not of the panel, so this x counts from the group; it lies
// 40 pixels in from the panel's left edge.
constexpr int kArrowLeft = 190;
constexpr int kSampleHeight = 75;

// Drops the picture and any text but not the label's size: a label that LoadPicture has resized
// keeps that size when it is emptied.
void ClearPicture(QLabel *l)
{
    l->setPixmap(QPixmap());
    l->clear();
}

// The width a picture takes: its image's, or the empty frame's.
int PictureWidth(const QLabel *l)
{
    const QPixmap p = l->pixmap();
    return p.isNull() ? l->width() : p.width();
}

// An unreadable file gives a null pixmap, which leaves the label empty at its old size; a good one
// resizes the label to the picture.
void LoadPicture(QLabel *l, const QString &file)
{
    ClearPicture(l);
    ProcessMessages();
    QPixmap p(file);
    l->setPixmap(p);
    if (!p.isNull())
        l->resize(p.size());
}

// Turns a null settings object into an exception, so callers need no test of their own but have to
// run inside a try, as FormShow and btnOKClick do.
TIniSettings &Ini()
{
    if (!kxIni)
        throw std::runtime_error("no settings object");
    return *kxIni;
}

} // namespace

// One shared instance, built at the first call and changeable through the reference. Its SaveAll
// hook may be unset, so btnOKClick tests it before calling.
TFlyoverSeams &FlyoverSeams()
{
    static TFlyoverSeams seams;
    return seams;
}

// Without an owner the main window becomes the parent. The controls must be built before
// FormCreate(), which writes the texts into them; the themes are read later, at the first show.
TfrmFlyoverPopups::TfrmFlyoverPopups(TDataHost &host, QWidget *owner)
    : QDialog(owner ? owner : MainWindow()), m_host(host)
{
    setObjectName(QStringLiteral("frmFlyoverPopups"));
    BuildControls();
    FormCreate();
}

// Uses Qt layouts for the dialog and fixed pixel positions inside grpProps. The signals are
// connected at the very end, so that setting ranges and items here does not reach the handlers.
// The widgets are owned by their Qt parents.
void TfrmFlyoverPopups::BuildControls()
{
    auto *outer = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    outer->addLayout(top);
    labThemes = Named(new QLabel(this), "labThemes");
    fldThemes = Named(new QLineEdit(this), "fldThemes");
    btnThemesFolder = Named(new QToolButton(this), "btnThemesFolder");
    btnThemesFolder->setText(QStringLiteral("..."));
    top->addWidget(labThemes);
    top->addWidget(fldThemes, 1);
    top->addWidget(btnThemesFolder);

    auto *middle = new QHBoxLayout;
    outer->addLayout(middle, 1);
    auto *left = new QVBoxLayout;
    middle->addLayout(left);
    labList = Named(new QLabel(this), "labList");
    vt = Named(new QListWidget(this), "vt");
    vt->setMinimumWidth(200);
    left->addWidget(labList);
    left->addWidget(vt, 1);
    auto *addDelete = new QHBoxLayout;
    btnAdd = Named(new QPushButton(QStringLiteral("&Add"), this), "btnAdd");
    btnDelete = Named(new QPushButton(QStringLiteral("&Delete"), this), "btnDelete");
    addDelete->addWidget(btnAdd);
    addDelete->addWidget(btnDelete);
    left->addLayout(addDelete);

    auto *right = new QVBoxLayout;
    middle->addLayout(right);
    labThemeProperties = Named(new QLabel(this), "labThemeProperties");
    right->addWidget(labThemeProperties);
    // Placed by position: the preview's constants are pixels within this group.
    grpProps = Named(new QGroupBox(this), "grpProps");
    grpProps->setFixedSize(470, 430);
    right->addWidget(grpProps);

    grpArrow = Named(new QGroupBox(grpProps), "grpArrow");
    grpArrow->setGeometry(10, 10, 450, 120);
    // A sibling of grpArrow and not its child, created after it so that it lies on top, across the
    // group's upper edge.
    grpShowArrow = Named(new QCheckBox(grpProps), "grpShowArrow");
    grpShowArrow->move(20, 4);
    labUpImage = Named(new QLabel(grpArrow), "labUpImage");
    labUpImage->setGeometry(10, 24, 90, 22);
    fldUpImage = Named(new QLineEdit(grpArrow), "fldUpImage");
    fldUpImage->setGeometry(100, 24, 200, 22);
    // The name comes from the theme or through the button beside it, not by typing.
    fldUpImage->setReadOnly(true);
    btnUpImage = Named(new QToolButton(grpArrow), "btnUpImage");
    btnUpImage->setText(QStringLiteral("..."));
    btnUpImage->setGeometry(302, 24, 24, 22);
    imgUp = Named(new QLabel(grpArrow), "imgUp");
    imgUp->setGeometry(340, 16, 32, 32);
    labDownImage = Named(new QLabel(grpArrow), "labDownImage");
    labDownImage->setGeometry(10, 54, 90, 22);
    fldDownImage = Named(new QLineEdit(grpArrow), "fldDownImage");
    fldDownImage->setGeometry(100, 54, 200, 22);
    fldDownImage->setReadOnly(true);
    btnDownImage = Named(new QToolButton(grpArrow), "btnDownImage");
    btnDownImage->setText(QStringLiteral("..."));
    btnDownImage->setGeometry(302, 54, 24, 22);
    imgDown = Named(new QLabel(grpArrow), "imgDown");
    imgDown->setGeometry(340, 52, 32, 32);
    labHeightToReveal = Named(new QLabel(grpArrow), "labHeightToReveal");
    labHeightToReveal->setGeometry(10, 86, 170, 22);
    fldArrowHeight = Named(new QSpinBox(grpArrow), "fldArrowHeight");
    fldArrowHeight->setGeometry(180, 86, 70, 22);

    // A theme number outside this range is clamped when it is loaded: 1200 shows as 999.
    auto spin = [](QSpinBox *s) { s->setRange(0, 999); };
    spin(fldArrowHeight);
    labBack = Named(new QLabel(grpProps), "labBack");
    labBack->setGeometry(10, 140, 130, 22);
    cobBackground = Named(new TColorBox(grpProps), "cobBackground");
    cobBackground->setGeometry(140, 140, 150, 24);
    labDistanceFromLink = Named(new QLabel(grpProps), "labDistanceFromLink");
    labDistanceFromLink->setGeometry(10, 170, 130, 22);
    fldDistanceFromLink = Named(new QSpinBox(grpProps), "fldDistanceFromLink");
    fldDistanceFromLink->setGeometry(140, 170, 70, 22);
    spin(fldDistanceFromLink);
    labPadding = Named(new QLabel(grpProps), "labPadding");
    labPadding->setGeometry(230, 170, 80, 22);
    fldPadding = Named(new QSpinBox(grpProps), "fldPadding");
    fldPadding->setGeometry(310, 170, 70, 22);
    spin(fldPadding);

    grpBorder = Named(new QGroupBox(grpProps), "grpBorder");
    grpBorder->setGeometry(10, 198, 450, 56);
    labStyle = Named(new QLabel(grpBorder), "labStyle");
    labStyle->setGeometry(10, 24, 50, 22);
    fldBorderStyle = Named(new QComboBox(grpBorder), "fldBorderStyle");
    // Filled from the same list that vtFocusChanged searches, so a position found there can serve
    // as the combo box index.
    fldBorderStyle->addItems(ThemeBorderStyles());
    fldBorderStyle->setGeometry(60, 24, 90, 24);
    labWidth = Named(new QLabel(grpBorder), "labWidth");
    labWidth->setGeometry(160, 24, 50, 22);
    fldBorderWidth = Named(new QSpinBox(grpBorder), "fldBorderWidth");
    fldBorderWidth->setGeometry(210, 24, 60, 22);
    spin(fldBorderWidth);
    labColor = Named(new QLabel(grpBorder), "labColor");
    labColor->setGeometry(280, 24, 50, 22);
    fldBorberColor = Named(new TColorBox(grpBorder), "fldBorberColor");
    fldBorberColor->setGeometry(330, 24, 110, 24);
    xbxShadow = Named(new QCheckBox(grpProps), "xbxShadow");
    xbxShadow->setGeometry(10, 260, 450, 22);

    labFlyPreview = Named(new QLabel(grpProps), "labFlyPreview");
    labFlyPreview->setGeometry(10, 288, 100, 20);
    labFlyoverPreviewInfo = Named(new QLabel(grpProps), "labFlyoverPreviewInfo");
    labFlyoverPreviewInfo->setWordWrap(true);
    labFlyoverPreviewInfo->setGeometry(10, 310, 130, 110);
    QFont small = labFlyoverPreviewInfo->font();
    // Two points smaller than normal but not below 6: 9 becomes 7, and 7 becomes 6.
    small.setPointSize(qMax(6, small.pointSize() - 2));
    labFlyoverPreviewInfo->setFont(small);
    pnlPreview = Named(new TFlyoverPanel(grpProps), "pnlPreview");
    // UpdatePreview uses the same 321 when no arrow is shown; keep the two equal.
    pnlPreview->setGeometry(kPreviewLeft, 321, 300, kSampleHeight);
    imgSample = Named(new QLabel(pnlPreview), "imgSample");
    imgSample->setGeometry(6, 6, 48, 62);
    {
        // A small drawn dog-coloured sample picture.
        QPixmap p(48, 62);
        p.fill(QColor(0x8B, 0x5A, 0x2B));
        QPainter g(&p);
        g.setBrush(QColor(0x3B, 0x2A, 0x1B));
        g.setPen(Qt::NoPen);
        g.drawEllipse(8, 6, 32, 26);
        g.drawRect(14, 30, 20, 30);
        imgSample->setPixmap(p);
    }
    labGermanShepard = Named(new QLabel(pnlPreview), "labGermanShepard");
    QFont bold = labGermanShepard->font();
    bold.setBold(true);
    labGermanShepard->setFont(bold);
    labGermanShepard->setGeometry(62, 8, 230, 20);
    labOriginallyUsedAsSheepdog = Named(new QLabel(pnlPreview), "labOriginallyUsedAsSheepdog");
    labOriginallyUsedAsSheepdog->setGeometry(62, 30, 230, 40);
    labOriginallyUsedAsSheepdog->setWordWrap(true);
    pnlHideBaseOfArrow = Named(new TFlyoverPanel(pnlPreview), "pnlHideBaseOfArrow");
    pnlHideBaseOfArrow->Framed = false;
    // A strip over the panel's last two pixel rows, 73 and 74. It starts at x 190 - 150 + 1 = 41,
    // one pixel in from the arrow's left edge, and has no width until UpdatePreview knows how wide
    // the arrow is.
    pnlHideBaseOfArrow->setGeometry(kArrowLeft - kPreviewLeft + 1, kSampleHeight - 2, 0, 2);
    imgArrowPreview = Named(new QLabel(grpProps), "imgArrowPreview");
    // The alignment does the revealing: the label is made just as high as the chosen height, so
    // the picture's upper rows show and the rest is cut off.
    imgArrowPreview->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    imgArrowPreview->setGeometry(kArrowLeft, kPreviewBase - 11, 32, 11);
    imgArrowPreview->raise();
    // Raised after the arrow, so that the panel lies on top where their pixel rows overlap.
    pnlPreview->raise();

    auto *bottom = new QHBoxLayout;
    outer->addLayout(bottom);
    btnHelp = Named(new QPushButton(QStringLiteral("Help"), this), "btnHelp");
    bottom->addWidget(btnHelp);
    bottom->addStretch(1);
    btnOK = Named(new QPushButton(QStringLiteral("&OK"), this), "btnOK");
    btnCancel = Named(new QPushButton(QStringLiteral("&Cancel"), this), "btnCancel");
    btnOK->setDefault(true);
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);

    // Fires for setCurrentRow() as well as for mouse and keyboard, so FillThemesList loads a theme
    // just by selecting its row.
    connect(vt, &QListWidget::currentItemChanged, this, [this] { vtFocusChanged(); });
    connect(grpShowArrow, &QCheckBox::clicked, this, &TfrmFlyoverPopups::grpShowArrowClick);
    connect(xbxShadow, &QCheckBox::clicked, this, &TfrmFlyoverPopups::xbxShadowClick);
    // valueChanged also fires when a theme load calls setValue(), so the handlers of the four spin
    // boxes go through CanStore() before anything is written.
    connect(fldArrowHeight, &QSpinBox::valueChanged, this, &TfrmFlyoverPopups::fldArrowHeightChange);
    connect(fldDistanceFromLink, &QSpinBox::valueChanged, this, &TfrmFlyoverPopups::fldDistanceFromLinkChange);
    connect(fldPadding, &QSpinBox::valueChanged, this, &TfrmFlyoverPopups::fldPaddingChange);
    connect(fldBorderWidth, &QSpinBox::valueChanged, this, &TfrmFlyoverPopups::fldBorderWidthChange);
    // activated comes from the user's choice and not from setCurrentIndex(), so loading a theme
    // does not write the style back.
    connect(fldBorderStyle, &QComboBox::activated, this, &TfrmFlyoverPopups::fldBorderStyleSelect);
    cobBackground->OnChange = [this] { cobBackgroundChange(); };
    fldBorberColor->OnChange = [this] { fldBorberColorChange(); };
    connect(btnUpImage, &QToolButton::clicked, this, &TfrmFlyoverPopups::fldUpImageButtonClick);
    connect(btnDownImage, &QToolButton::clicked, this, &TfrmFlyoverPopups::fldDownImageButtonClick);
    connect(btnThemesFolder, &QToolButton::clicked, this, &TfrmFlyoverPopups::fldThemesButtonClick);
    connect(btnAdd, &QPushButton::clicked, this, &TfrmFlyoverPopups::btnAddClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmFlyoverPopups::btnDeleteClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmFlyoverPopups::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this, &TfrmFlyoverPopups::btnHelpClick);
}

// An exception here is logged and leaves the remaining texts as built, so the dialog can still
// open.
void TfrmFlyoverPopups::FormCreate()
{
    try {
        setWindowTitle(LoadStrWDef(QStringLiteral("IDS_FLYOVER_POPUPS"), QStringLiteral("Flyover Popups")));
        labThemes->setText(TextWithColon("IDS_THEMES_FOLDER_LABEL"));
        labList->setText(LoadStrW(QStringLiteral("IDS_LIST_OF_THEMES")));
        labThemeProperties->setText(LoadStrW(QStringLiteral("IDS_THEME_PROPERTIES")));
        grpShowArrow->setText(LoadStrW(QStringLiteral("IDS_SHOW_ARROW")));
        // The box is in no layout and must be sized by hand: the measured text width, or the
        // font's own measure if that is not above 0, plus 22 pixels for the check mark. A text 80
        // wide gives a box 102 wide.
        const int w = QVGetLabelWidth(grpShowArrow->text());
        grpShowArrow->resize((w > 0 ? w : QFontMetrics(grpShowArrow->font()).horizontalAdvance(grpShowArrow->text())) + 22,
                             grpShowArrow->sizeHint().height());
        labUpImage->setText(LoadStrW(QStringLiteral("IDS_THEME_UP_IMAGE")));
        labDownImage->setText(LoadStrW(QStringLiteral("IDS_THEME_DOWN_IMAGE")));
        labHeightToReveal->setText(LoadStrW(QStringLiteral("IDS_THEME_HEIGHT_TO_REVEAL")));
        labBack->setText(TextWithColon("IDS_BACKGROUND"));
        labDistanceFromLink->setText(LoadStrW(QStringLiteral("IDS_THEME_DISTANCE_FROM_LINK")));
        labPadding->setText(TextWithColon("IDS_PADDING"));
        grpBorder->setTitle(LoadStrW(QStringLiteral("IDS_BORDER")));
        labStyle->setText(TextWithColon("IDS_STYLE"));
        labWidth->setText(TextWithColon("IDS_WIDTH"));
        labColor->setText(TextWithColon("IDS_COLOR"));
        xbxShadow->setText(LoadStrW(QStringLiteral("IDS_THEME_ADD_SHADOW")));
        labFlyPreview->setText(LoadStrW(QStringLiteral("IDS_PREVIEW")));
        labGermanShepard->setText(LoadStrW(QStringLiteral("IDS_GERMAN_SHEPARD")));
        labOriginallyUsedAsSheepdog->setText(LoadStrW(QStringLiteral("IDS_GERMAN_SHEPARD_ORIGINAL_USE")));
        labFlyoverPreviewInfo->setText(LoadStrW(QStringLiteral("IDS_FLYOVER_PREVIEW_INFO")));
        // The four buttons are built with English captions and keep them when the language is
        // English or there is no settings object.
        if (kxIni && kxIni->Language != QLatin1String("English")) {
            btnOK->setText(LoadStrW(QStringLiteral("IDS_OK")));
            btnCancel->setText(LoadStrW(QStringLiteral("IDS_CANCEL")));
            btnAdd->setText(LoadStrW(QStringLiteral("IDS_ADD")));
            btnDelete->setText(LoadStrW(QStringLiteral("IDS_DELETE")));
        }
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("TfrmFlyoverPopups.FormCreate exception: ") + QString::fromUtf8(e.what()));
    }
}

// Qt can send this more than once in a dialog's life; FormShow() acts on the first one.
void TfrmFlyoverPopups::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

// Lists the themes at the first show. Without an existing themes folder the list stays empty and
// the properties group is disabled.
void TfrmFlyoverPopups::FormShow()
{
    if (m_shown)
        return;
    m_shown = true;
    try {
        fldThemes->setText(Ini().DirThemes);
        if (!Ini().DirThemes.isEmpty() && QFileInfo(Ini().DirThemes).isDir()) {
            FillThemesList();
            btnHelp->setToolTip(LoadStrWDef(QStringLiteral("IDS_HELP"), QStringLiteral("Help")));
        } else {
            grpProps->setEnabled(false);
        }
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("TfrmFlyoverPopups.FormShow exception: ") + QString::fromUtf8(e.what()));
    }
}

QString TfrmFlyoverPopups::FocusedThemeName() const
{
    const QListWidgetItem *item = vt->currentItem();
    return item ? item->text() : QString();
}

// Finds the file behind the current row, or nothing when there is no such row. The name recorded
// at listing time comes first; a row without one falls back to a path built from the theme's name.
// Both are resolved against the folder now in the edit.
std::optional<QString> TfrmFlyoverPopups::FocusedThemeFile() const
{
    const QListWidgetItem *item = vt->currentItem();
    if (!item)
        return std::nullopt;
    const QString fileName = item->data(Qt::UserRole).toString();
    if (fileName.isEmpty())
        return ThemeFilePath(fldThemes->text(), item->text());
    return SafeJoin(fldThemes->text(), fileName);
}

// Rebuilds the list and then selects a row, which loads that theme through vtFocusChanged. The
// project's theme property decides the row, so btnAddClick and btnDeleteClick set it before
// calling this.
void TfrmFlyoverPopups::FillThemesList()
{
    BusyCursor busy;
    try {
        // vtFocusChanged returns at once while this is false. If listing the folder throws, it
        // stays false and no theme is loaded from a half-built list.
        m_themesListed = false;
        {
            const QSignalBlocker block(vt);
            vt->clear();
        }
        const QList<ListedTheme> themes = ThemesInFolder(fldThemes->text());
        QStringList names;
        {
            const QSignalBlocker block(vt);
            for (const ListedTheme &t : themes) {
                // The file it was listed from, whatever the case of its extension.
                auto *item = new QListWidgetItem(t.Name, vt);
                item->setData(Qt::UserRole, t.FileName);
                names << t.Name;
            }
            // Starting from no current row makes the selection below a real change, so its signal
            // fires even for row 0. That has to happen after the block has ended and
            // m_themesListed is set.
            vt->setCurrentItem(nullptr);
        }
        m_themesListed = true;
        const QString wanted = names.isEmpty() ? QString() : m_host.GetProjectProperty(pp::FlyoverTheme).trimmed();
        if (!wanted.isEmpty()) {
            // The match is exact, case included. A project theme that is not in the list selects
            // nothing; the first row is taken just when the project names no theme.
            const int i = names.indexOf(wanted);
            if (i >= 0)
                vt->setCurrentRow(i);
        } else if (!names.isEmpty()) {
            vt->setCurrentRow(0);
        }
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("FillThemesList exception: ") + QString::fromUtf8(e.what()));
    }
}

// Loads the current theme into the controls. The old pictures and names are cleared first, then
// the settings are read, with defaults for keys the theme lacks, and the preview is drawn from the
// filled controls.
void TfrmFlyoverPopups::vtFocusChanged()
{
    const QString folder = fldThemes->text();
    if (!m_themesListed || !vt->currentItem() || folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    try {
        LogMessage(QStringLiteral("vtFocusChanged"));
        ClearPicture(imgUp);
        ClearPicture(imgDown);
        fldUpImage->clear();
        fldDownImage->clear();
        const auto file = FocusedThemeFile();
        if (!file || !QFileInfo::exists(*file)) {
            MessageBox(QStringLiteral("This Theme no longer exists. The file was not found. "), QString());
            return;
        }
        // The setValue() calls below run the same change handlers as user input; the flag marks
        // them as part of a load.
        m_loadingTheme = true;
        // From here on Store() and ArrowImageButton() write into this file.
        m_currentThemeFile = *file;
        const QString &f = *file;
        // A theme without this key shows the arrow; a value other than "Y" hides it.
        grpShowArrow->setChecked(ReadThemeString(f, QStringLiteral("ShowArrowImage"), QStringLiteral("Y")) == QLatin1String("Y"));
        const QString up = ReadThemeString(f, QStringLiteral("ArrowUpImage"), QString()).trimmed();
        if (!up.isEmpty()) {
            // The theme keeps a path relative to its folder: "Images/up.png" shows as "up.png" in
            // the box. The name appears even when the picture file is gone.
            if (auto full = ThemeImagePath(folder, up)) {
                fldUpImage->setText(QFileInfo(*full).fileName());
                if (QFileInfo::exists(*full))
                    LoadPicture(imgUp, *full);
            }
        }
        const QString down = ReadThemeString(f, QStringLiteral("ArrowDownImage"), QString()).trimmed();
        ClearPicture(imgArrowPreview);
        if (!down.isEmpty()) {
            if (auto full = ThemeImagePath(folder, down)) {
                fldDownImage->setText(QFileInfo(*full).fileName());
                if (QFileInfo::exists(*full)) {
                    LoadPicture(imgDown, *full);
                    // The preview carries the same picture as imgDown; UpdatePreview cuts it to
                    // the revealed height afterwards.
                    LoadPicture(imgArrowPreview, *full);
                }
            }
        }
        fldArrowHeight->setValue(ReadThemeInteger(f, QStringLiteral("HeightOfArrowToReveal"), 11));
        const QString back = ReadThemeString(f, QStringLiteral("BackgroundColor"), QStringLiteral("#ffffff")).trimmed();
        if (!back.isEmpty())
            cobBackground->SetSelected(ThemeColor(back));
        fldDistanceFromLink->setValue(ReadThemeInteger(f, QStringLiteral("DistanceFromLink"), 0));
        fldPadding->setValue(ReadThemeInteger(f, QStringLiteral("Padding"), 5));
        const int style = ThemeBorderStyles().indexOf(ReadThemeString(f, QStringLiteral("BorderStyle"), QStringLiteral("solid")));
        if (style >= 0)
            fldBorderStyle->setCurrentIndex(style);
        fldBorderWidth->setValue(ReadThemeInteger(f, QStringLiteral("BorderWidth"), 1));
        const QString border = ReadThemeString(f, QStringLiteral("BorderColor"), QStringLiteral("#ffffff")).trimmed();
        if (!border.isEmpty())
            fldBorberColor->SetSelected(ThemeColor(border));
        xbxShadow->setChecked(ReadThemeString(f, QStringLiteral("ShowShadow"), QStringLiteral("Y")) == QLatin1String("Y"));
        // Comes after the controls are filled because it reads the arrow height, the picture width
        // and both colours from them.
        UpdatePreview();
        m_loadingTheme = false;
    } catch (const std::exception &e) {
        unsetCursor();
        LogMessage(QStringLiteral("vtFocusChanged exception: ") + QString::fromUtf8(e.what()));
    }
}

// With height 11 the arrow's top is 398 - 11 = 387 and the panel's is 387 - 74 = 313. The panel is
// 75 high, so its last pixel row is 387 too: the two overlap by one row and no gap shows. With
// height 20 the tops are 378 and 304, so a taller arrow pushes the panel up.
void TfrmFlyoverPopups::UpdatePreview()
{
    const int h = fldArrowHeight->value();
    if (grpShowArrow->isChecked()) {
        imgArrowPreview->setVisible(true);
        imgArrowPreview->setGeometry(kArrowLeft, kPreviewBase - h, PictureWidth(imgDown), h);
        // The strip hides the panel's lower border where the arrow joins and leaves one pixel free
        // at either side: a picture 32 wide gives 30. The qMax keeps a picture narrower than 2
        // pixels from giving a negative width.
        pnlHideBaseOfArrow->setGeometry(kArrowLeft - kPreviewLeft + 1, kSampleHeight - 2, qMax(0, PictureWidth(imgDown) - 2), 2);
        pnlPreview->move(kPreviewLeft, imgArrowPreview->y() - (kSampleHeight - 1));
    } else {
        imgArrowPreview->setVisible(false);
        pnlPreview->move(kPreviewLeft, 321);
        // With no width the strip covers nothing, and the panel's lower border shows in full
        // again.
        pnlHideBaseOfArrow->resize(0, pnlHideBaseOfArrow->height());
    }
    const QColor back = TColorToQColor(cobBackground->Selected());
    pnlPreview->SetColors(back, TColorToQColor(fldBorberColor->Selected()));
    // Border and background get the same colour, so the strip blends into the panel.
    pnlHideBaseOfArrow->SetColors(back, back);
}

// Changes go to the theme file at once and not on OK, so Cancel does not take them back. The test
// sits here so that handlers which do nothing but store need none of their own.
void TfrmFlyoverPopups::Store(const QString &key, const QString &value)
{
    if (CanStore())
        WriteThemeString(m_currentThemeFile, key, value);
}

// The check boxes react to clicks only, which a load never causes.
void TfrmFlyoverPopups::grpShowArrowClick()
{
    // Store() makes the same test; making it here as well skips the preview too.
    if (!CanStore())
        return;
    Store(QStringLiteral("ShowArrowImage"), YN(grpShowArrow->isChecked()));
    UpdatePreview();
}

void TfrmFlyoverPopups::fldArrowHeightChange()
{
    if (!CanStore())
        return;
    Store(QStringLiteral("HeightOfArrowToReveal"), QString::number(fldArrowHeight->value()));
    UpdatePreview();
}

void TfrmFlyoverPopups::cobBackgroundChange()
{
    if (!CanStore())
        return;
    Store(QStringLiteral("BackgroundColor"), ThemeColorText(cobBackground->Selected()));
    // A new background moves nothing, so the colours are set directly and the border colour is
    // passed on unchanged. The strip needs the new colour as well, or it would stand out where the
    // arrow joins.
    const QColor back = TColorToQColor(cobBackground->Selected());
    pnlPreview->SetColors(back, pnlPreview->BorderColor);
    pnlHideBaseOfArrow->SetColors(back, back);
}

void TfrmFlyoverPopups::fldDistanceFromLinkChange()
{
    if (!CanStore())
        return;
    Store(QStringLiteral("DistanceFromLink"), QString::number(fldDistanceFromLink->value()));
    UpdatePreview();
}

// The preview does not show the padding, so there is nothing to redraw; the same holds for the
// border style and width below.
void TfrmFlyoverPopups::fldPaddingChange() { Store(QStringLiteral("Padding"), QString::number(fldPadding->value())); }

void TfrmFlyoverPopups::fldBorderStyleSelect() { Store(QStringLiteral("BorderStyle"), fldBorderStyle->currentText()); }

void TfrmFlyoverPopups::fldBorderWidthChange() { Store(QStringLiteral("BorderWidth"), QString::number(fldBorderWidth->value())); }

void TfrmFlyoverPopups::fldBorberColorChange()
{
    if (!CanStore())
        return;
    Store(QStringLiteral("BorderColor"), ThemeColorText(fldBorberColor->Selected()));
    UpdatePreview();
}

void TfrmFlyoverPopups::xbxShadowClick() { Store(QStringLiteral("ShowShadow"), YN(xbxShadow->isChecked())); }

void TfrmFlyoverPopups::fldUpImageButtonClick() { ArrowImageButton(false); }
void TfrmFlyoverPopups::fldDownImageButtonClick() { ArrowImageButton(true); }

// Serves both arrow buttons. The chosen picture goes into the Images folder under the themes
// folder, and the theme file gets a relative path such as "Images/down.png", which does not depend
// on where the themes folder lies.
void TfrmFlyoverPopups::ArrowImageButton(bool down)
{
    try {
        const QString imagesFolder = fldThemes->text() + QStringLiteral("/Images");
        FileDialogOptions od;
        od.title = LoadStrW(QStringLiteral("IDS_SELECT_IMAGE"));
        od.initialDir = imagesFolder;
        od.parent = this;
        QString chosen;
        // Leaving before anything has changed keeps the current picture when the file dialog is
        // cancelled.
        if (!GetOpenFileName(od, chosen))
            return;
        const QString name = QFileInfo(chosen).fileName();
        (down ? fldDownImage : fldUpImage)->setText(name);
        const QString target = imagesFolder + QLatin1Char('/') + name;
        // Both paths are made absolute and cleaned before the comparison, so a picture picked from
        // the Images folder itself is not copied onto itself.
        if (QDir::cleanPath(QFileInfo(target).absoluteFilePath()) != QDir::cleanPath(QFileInfo(chosen).absoluteFilePath())) {
            QDir().mkpath(imagesFolder);
            if (QString error; !CopyFileChecked(chosen, target, &error))
                LogMessage(QStringLiteral("Could not copy the arrow image to ") + target + QStringLiteral(": ") + error);
        }
        LoadPicture(down ? imgDown : imgUp, target);
        // The path is empty until a theme has been loaded, and there is then no file to write to.
        if (!m_currentThemeFile.isEmpty())
            WriteThemeString(m_currentThemeFile, down ? QStringLiteral("ArrowDownImage") : QStringLiteral("ArrowUpImage"),
                             QStringLiteral("Images/") + name);
        if (down) {
            // LoadPicture sizes the label to the whole picture, so UpdatePreview must follow to
            // cut it to the revealed height and fit the strip to the new width.
            LoadPicture(imgArrowPreview, target);
            UpdatePreview();
        }
    } catch (const std::exception &e) {
        LogMessage((down ? QStringLiteral("fldDownImageButtonClick exception: ") : QStringLiteral("fldUpImageButtonClick exception: ")) +
                   QString::fromUtf8(e.what()));
    }
}

// Asks for a name, writes the theme file and makes it the project's theme. A cancelled prompt or a
// blank name ends it without a message.
void TfrmFlyoverPopups::btnAddClick()
{
    TfrmGetResponse prompt(this);
    const QString caption = LoadStrW(QStringLiteral("IDS_THEME_NAME"));
    prompt.setWindowTitle(caption);
    prompt.lblTitle->setText(caption);
    if (ShowModal(prompt) != mrOk)
        return;
    const QString name = prompt.editText->text().trimmed();
    if (name.isEmpty())
        return;
    const auto file = ThemeFilePath(fldThemes->text(), name);
    if (!file) {
        MessageBox(QStringLiteral("Sorry, there was a problem: the theme name \"%1\" cannot be a file name.").arg(name), QString());
        return;
    }
    WriteNewTheme(*file);
    // Success is judged by the file being there, before the project is pointed at it.
    if (!QFileInfo::exists(*file)) {
        LogMessage(QStringLiteral("btnAddClick: the theme file could not be written: ") + *file);
        MessageBox(QStringLiteral("Sorry, there was a problem: the theme file could not be written: ") + *file, QString());
        return;
    }
    // Has to come before FillThemesList(), which selects the theme named by this property and so
    // loads the new one.
    m_host.SetProjectProperty(pp::FlyoverTheme, name);
    FillThemesList();
}

// Deletes the current theme's file and hands the project to a neighbour. A file that is already
// gone is no failure, and the list is refilled all the same.
void TfrmFlyoverPopups::btnDeleteClick()
{
    try {
        const int row = vt->currentRow();
        if (vt->count() == 0 || row < 0)
            return;
        // The next row is preferred, then the one before: with A, B and C, deleting B gives C and
        // deleting C gives B. Deleting the only theme leaves this empty, and the project then
        // names no theme.
        QString neighbour;
        if (row + 1 < vt->count())
            neighbour = vt->item(row + 1)->text();
        else if (row > 0)
            neighbour = vt->item(row - 1)->text();
        // A theme whose file stays is still the project's theme.
        if (const auto file = FocusedThemeFile(); file && QFileInfo::exists(*file) && !QFile::remove(*file)) {
            LogMessage(QStringLiteral("btnDeleteClick: the theme file could not be deleted: ") + *file);
            MessageBox(QStringLiteral("Sorry, there was a problem: the theme file could not be deleted: ") + *file, QString());
            return;
        }
        m_host.SetProjectProperty(pp::FlyoverTheme, neighbour);
        FillThemesList();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnDeleteClick exception: ") + QString::fromUtf8(e.what()));
        MessageBox(QStringLiteral("Sorry, there was a problem: ") + QString::fromUtf8(e.what()), QString());
    }
}

// Changes just the text in the edit; the setting and the project property follow in btnOKClick().
void TfrmFlyoverPopups::fldThemesButtonClick()
{
    try {
        QString folder = fldThemes->text();
        if (BrowseForFolder(LoadStrW(QStringLiteral("IDS_THEMES_FOLDER_LABEL")), folder, this))
            fldThemes->setText(folder);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("fldThemesButtonClick exception: ") + QString::fromUtf8(e.what()));
    }
}

// Saves a changed themes folder first and the chosen theme second. The theme's own properties are
// not saved here, as the handlers have already written them to its file.
void TfrmFlyoverPopups::btnOKClick()
{
    try {
        // Kept because DirThemes is overwritten below and the copy still needs the old folder.
        const QString old = Ini().DirThemes;
        const QString now = fldThemes->text().trimmed();
        if (!now.isEmpty()) {
            if (!QFileInfo(now).isDir())
                QDir().mkpath(now);
            // The folder is tested again because mkpath() may have failed; the setting then keeps
            // the old folder.
            if (QFileInfo(now).isDir() && now != old) {
                Ini().DirThemes = now;
                m_host.SetProjectProperty(pp::ThemesFolder, now);
                if (FlyoverSeams().SaveAll)
                    FlyoverSeams().SaveAll();
                // The new folder is already in force whatever the answer; Yes adds a copy of the
                // files from the old one.
                if (MessageBox(LoadStrW(QStringLiteral("IDS_COPY_THEME_FILES_NOW")), LoadStrW(QStringLiteral("IDS_CONFIRM")),
                               MB_YESNO | MB_ICONQUESTION) == IDYES)
                    CopyFolderFiles(old, now);
            }
        }
        // With no theme chosen the dialog ends as cancelled, while a folder change made above
        // stays in force.
        if (vt->count() == 0 || !vt->currentItem()) {
            done(mrCancel);
            return;
        }
        m_host.SetProjectProperty(pp::FlyoverTheme, FocusedThemeName());
        done(mrOk);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnOKClick exception: ") + QString::fromUtf8(e.what()));
        MessageBox(QStringLiteral("Sorry, there was a problem: ") + QString::fromUtf8(e.what()), QString());
    }
}

void TfrmFlyoverPopups::btnHelpClick() { ShowOptionsHelp(this, 10360); }

// Blocks until the dialog closes. The modal result is not passed on; the chosen theme is found in
// the project property.
void ShowFlyoverPopups(TDataHost &host, QWidget *owner)
{
    TfrmFlyoverPopups dialog(host, owner);
    ShowModal(dialog);
}

} // namespace qv
