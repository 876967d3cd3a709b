/*
 * Edits an image's hotspots on a zoomable picture and, on OK, writes them with the picture as a
 * WinHelp SHG file. Mouse events reach the editor through the paint box and are converted to
 * picture coordinates, in which all hotspots are kept. Moves in Idle mode find the spot under the
 * mouse and record it in Hover or Handle; a press turns that into a mode, further moves apply it,
 * and the release ends it. Selected names the spot shown in the fields, and SelectHotSpot writes
 * the fields back before it switches, so changes of selection must go through it.
 */
#include "dialogs/qv_HotSpotEditor.h"

#include "common/KxIni.h"
#include "common/qv_CodePages.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "dialogs/qv_EditLink.h"
#include "dialogs/qv_InsertImage.h"
#include "platform/forms/Dialogs.h"
#include "platform/images/Images.h"
#include "platform/system/CodePages.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace qv {

namespace {

// One picker for the whole program, shared by all editors. It starts empty and is created on first
// use, so its start does not depend on the order of static objects.
TopicPicker &Picker()
{
    static TopicPicker p;
    return p;
}

// The position is the hotspot kind kept in JumpType: 0 topic, 1 popup, 2 macro, 3 internet, 4
// hint. The combo index is stored directly, so the order must not change.
const char *const kTypeKeys[] = {"IDS_TOPIC", "IDS_POPUP", "IDS_MACRO", "IDS_INTERNET", "IDS_HINT"};
const char *const kAlignKeys[] = {"IDS_DEFAULT", "IDS_LEFT", "IDS_RIGHT", "IDS_TOP", "IDS_TEXTTOP", "IDS_MIDDLE",
                                  "IDS_ABSMIDDLE", "IDS_BASELINE", "IDS_BOTTOM", "IDS_ABSBOTTOM", "IDS_CENTER"};
// Smallest width and height of a drawn or resized hotspot, in picture pixels and thus independent
// of the zoom.
constexpr int kMinSize = 10;
constexpr int kDefaultPopupWidth = 250;

QString Key(const char *k) { return LoadStrW(QString::fromLatin1(k)); }

// The keyed text with the value filled in; a table without the key still names the value.
QString HotSpotKeyedText(const char *key, const char *english, const QString &value)
{
    // A text without %s has no place for the value, so the English one is used instead.
    QString text = Key(key);
    if (!text.contains(QStringLiteral("%s")))
        text = QString::fromUtf8(english);
    return FillPlaceholders(text, value);
}

// Accepts whole numbers from 10 up: " 300 " gives 300, while "5", "abc" and an empty text give
// 250.
int PopupWidthOf(const QString &text)
{
    bool ok = false;
    const int w = text.trimmed().toInt(&ok);
    return ok && w >= 10 ? w : kDefaultPopupWidth;
}

} // namespace

// Setting an empty picker is allowed; the next use of the pick button then installs the one of the
// link dialog.
void SetTopicPicker(TopicPicker picker) { Picker() = std::move(picker); }

// Kinds and link types number macro and internet the other way round: kind 2 is link type 3 and
// kind 3 is link type 2. Kind 4, a hint, and an index of -1 also give 2.
int LinkTypeForKind(int kind)
{
    switch (kind) {
    case 0: return 0;
    case 1: return 1;
    case 2: return 3;
    default: return 2;
    }
}

// Reverses LinkTypeForKind for kinds 0 to 3; an unknown link type becomes a topic.
int KindForLinkType(int linkType)
{
    switch (linkType) {
    case 1: return 1;
    case 2: return 3;
    case 3: return 2;
    default: return 0;
    }
}

// Holds no state of its own: it passes painting and mouse events to the editor. The pointer stays
// valid because the box is a descendant widget of the editor and goes with it.
class THotSpotPaintBox : public QWidget {
public:
    THotSpotPaintBox(TfrmHotSpotEditor *editor, QWidget *parent) : QWidget(parent), m_editor(editor)
    {
        // Without tracking, moves would arrive only while a button is held, and Hover and Handle
        // would not be set before a press.
        setMouseTracking(true);
        setFocusPolicy(Qt::ClickFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        m_editor->PaintBoxPaint(p);
    }
    void mousePressEvent(QMouseEvent *e) override { m_editor->PaintBoxMouseDown(e->button(), e->position().toPoint()); }
    void mouseMoveEvent(QMouseEvent *e) override { m_editor->PaintBoxMouseMove(e->position().toPoint()); }
    void mouseReleaseEvent(QMouseEvent *e) override { m_editor->PaintBoxMouseUp(e->position().toPoint()); }

private:
    TfrmHotSpotEditor *m_editor;
};

TfrmHotSpotEditor::TfrmHotSpotEditor(QWidget *parent) : QDialog(parent)
{
    try {
        setObjectName(QStringLiteral("TfrmHotSpotEditor"));
        setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
        setWindowTitle(Key("IDS_IMAGE_PROPERTIES"));
        resize(788, 558);
        auto *root = new QHBoxLayout(this);

        auto *left = new QVBoxLayout;
        auto *bar = new QHBoxLayout;
        // Creates a button and appends it to the bar at once, so the order of the calls is the
        // order on screen.
        auto tool = [&](const char *name, const QString &text, const QString &hint) {
            auto *b = new QToolButton(this);
            b->setObjectName(QString::fromLatin1(name));
            b->setText(text);
            b->setToolTip(hint);
            bar->addWidget(b);
            return b;
        };
        btnPointer = tool("btnPointer", QStringLiteral("↖"), Key("IDS_CLICK_HOTSPOT"));
        btnRectangle = tool("btnRectangle", QStringLiteral("▭"), Key("IDS_DRAW_SQUARE_HOTSPOT"));
        btnPointer->setCheckable(true);
        btnRectangle->setCheckable(true);
        // Auto-exclusive works among checkable buttons with the same parent, so exactly one of the
        // two tools is down; the other buttons are not checkable and take no part.
        btnPointer->setAutoExclusive(true);
        btnRectangle->setAutoExclusive(true);
        btnPointer->setChecked(true);
        btnZoomOut = tool("btnZoomOut", Key("IDS_ZOOM_OUT"), Key("IDS_ZOOM_OUT"));
        btnZoomIn = tool("btnZoomIn", Key("IDS_ZOOM_IN"), Key("IDS_ZOOM_IN"));
        for (auto *b : {btnZoomOut, btnZoomIn})
            b->setFixedWidth(b->fontMetrics().horizontalAdvance(b->text()) + 30);
        btnDelete = tool("btnDelete", QStringLiteral("✕"), Key("IDS_DELETE_HOTSPOT"));
        // SelectHotSpot turns it on with a valid selection and off without one.
        btnDelete->setEnabled(false);
        bar->addStretch(1);
        labX = new QLabel(QStringLiteral("X:"), this);
        labY = new QLabel(QStringLiteral("Y:"), this);
        bar->addWidget(labX);
        bar->addWidget(labY);
        left->addLayout(bar);
        sbDrawing = new QScrollArea(this);
        sbDrawing->setBackgroundRole(QPalette::Dark);
        pbImage = new THotSpotPaintBox(this, sbDrawing);
        sbDrawing->setWidget(pbImage);
        left->addWidget(sbDrawing, 1);
        root->addLayout(left, 1);

        auto *right = new QVBoxLayout;
        auto *facts = new QGroupBox(Key("IDS_PROPERTIES"), this);
        auto *ff = new QFormLayout(facts);
        auto fact = [&](const char *key) {
            auto *l = new QLabel(facts);
            ff->addRow(Key(key) + QStringLiteral(":"), l);
            return l;
        };
        labFileName = fact("IDS_FILE_NAME");
        labHotSpots = fact("IDS_HOTSPOTS");
        labFileSize = fact("IDS_FILE_SIZE");
        labWidth = fact("IDS_WIDTH");
        labHeight = fact("IDS_HEIGHT");
        labModified = fact("IDS_MODIFIED");
        right->addWidget(facts);

        pcMain = new QTabWidget(this);
        tsHtmlHelp = new QWidget(pcMain);
        auto *hf = new QFormLayout(tsHtmlHelp);
        cbxAlignment = new QComboBox(tsHtmlHelp);
        for (const char *k : kAlignKeys)
            cbxAlignment->addItem(Key(k));
        cbxBorderThickness = new QComboBox(tsHtmlHelp);
        // The entries run from 0 to 10, so the index is the thickness itself.
        for (int i = 0; i <= 10; ++i)
            cbxBorderThickness->addItem(QString::number(i));
        auto edit = [&](QWidget *page) { return new QLineEdit(page); };
        fldHSpacing = edit(tsHtmlHelp);
        fldVSpacing = edit(tsHtmlHelp);
        fldLowRes = edit(tsHtmlHelp);
        fldAltText = edit(tsHtmlHelp);
        fldUrl = edit(tsHtmlHelp);
        fldFrame = edit(tsHtmlHelp);
        fldEvent = edit(tsHtmlHelp);
        fldStyle = edit(tsHtmlHelp);
        hf->addRow(Key("IDS_ALIGNMENT"), cbxAlignment);
        hf->addRow(Key("IDS_BORDER_THICKNESS"), cbxBorderThickness);
        hf->addRow(Key("IDS_HORIZONTAL_SPACING"), fldHSpacing);
        hf->addRow(Key("IDS_VERTICAL_SPACING"), fldVSpacing);
        hf->addRow(Key("IDS_LOW_RESOLUTION"), fldLowRes);
        hf->addRow(Key("IDS_TEXT"), fldAltText);
        hf->addRow(Key("IDS_URL"), fldUrl);
        hf->addRow(Key("IDS_FRAME"), fldFrame);
        hf->addRow(Key("IDS_EVENT"), fldEvent);
        hf->addRow(Key("IDS_STYLE"), fldStyle);
        pcMain->addTab(tsHtmlHelp, QStringLiteral("HtmlHelp"));

        tsWinHelp = new QWidget(pcMain);
        auto *wl = new QVBoxLayout(tsWinHelp);
        auto *wg = new QGroupBox(Key("IDS_ALIGNMENT"), tsWinHelp);
        auto *wgl = new QVBoxLayout(wg);
        rbLeft = new QRadioButton(Key("IDS_LEFT"), wg);
        rbCentered = new QRadioButton(Key("IDS_CENTERED_IN_TEXT"), wg);
        rbRight = new QRadioButton(Key("IDS_RIGHT"), wg);
        rbLeft->setChecked(true);
        for (auto *r : {rbLeft, rbCentered, rbRight})
            wgl->addWidget(r);
        wl->addWidget(wg);
        wl->addStretch(1);
        pcMain->addTab(tsWinHelp, QStringLiteral("WinHelp"));

        tsHotSpots = new QWidget(pcMain);
        auto *sf = new QFormLayout(tsHotSpots);
        sf->addRow(new QLabel(Key("IDS_SELECTED_HOTSPOT"), tsHotSpots));
        cbxType = new QComboBox(tsHotSpots);
        for (const char *k : kTypeKeys)
            cbxType->addItem(Key(k));
        sf->addRow(Key("IDS_HOTSPOT_TYPE"), cbxType);
        labLinkTo = new QLabel(Key("IDS_LINK_TO"), tsHotSpots);
        auto *linkRow = new QHBoxLayout;
        fldLink = new QLineEdit(tsHotSpots);
        btnPickTopic = new QPushButton(QStringLiteral("…"), tsHotSpots);
        linkRow->addWidget(fldLink, 1);
        linkRow->addWidget(btnPickTopic);
        sf->addRow(labLinkTo, linkRow);
        fldLeft = edit(tsHotSpots);
        fldTop = edit(tsHotSpots);
        fldWidth = edit(tsHotSpots);
        fldHeight = edit(tsHotSpots);
        // Coordinates are changed with the mouse only; ShowCoordinates fills these fields from the
        // hotspot.
        for (auto *f : {fldLeft, fldTop, fldWidth, fldHeight})
            f->setReadOnly(true);
        sf->addRow(new QLabel(Key("IDS_COORDINATES"), tsHotSpots));
        sf->addRow(Key("IDS_LEFT"), fldLeft);
        sf->addRow(Key("IDS_TOP"), fldTop);
        sf->addRow(Key("IDS_WIDTH"), fldWidth);
        sf->addRow(Key("IDS_HEIGHT"), fldHeight);
        sf->addRow(new QLabel(Key("IDS_HTML_OPTIONS"), tsHotSpots));
        fldPopupWidth = edit(tsHotSpots);
        fldAnchor = edit(tsHotSpots);
        sf->addRow(Key("IDS_POPUP_WIDTH"), fldPopupWidth);
        sf->addRow(Key("IDS_BOOKMARK"), fldAnchor);
        pcMain->addTab(tsHotSpots, Key("IDS_HOTSPOTS"));
        right->addWidget(pcMain, 1);
        EnableHotSpotFields(false);

        auto *buttons = new QHBoxLayout;
        btnHelp = new QPushButton(QStringLiteral("?"), this);
        btnOK = new QPushButton(Key("IDS_OK"), this);
        btnCancel = new QPushButton(Key("IDS_CANCEL"), this);
        btnOK->setDefault(true);
        buttons->addWidget(btnHelp);
        buttons->addStretch(1);
        buttons->addWidget(btnOK);
        buttons->addWidget(btnCancel);
        right->addLayout(buttons);
        root->addLayout(right);
        pcMain->setCurrentWidget(tsHtmlHelp);
        // No picture is set yet, so the box starts as 1 x 1. Once Picture is set SizePaintBox has
        // to run again, as it does in btZoomRSTClick; FormShow only repaints.
        SizePaintBox();

        connect(btnPointer, &QToolButton::clicked, this, [this] { btnPointerClick(); });
        connect(btnRectangle, &QToolButton::clicked, this, [this] { btnRectangleClick(); });
        connect(btnZoomIn, &QToolButton::clicked, this, [this] { btnZoomInClick(); });
        connect(btnZoomOut, &QToolButton::clicked, this, [this] { btnZoomOutClick(); });
        connect(btnDelete, &QToolButton::clicked, this, [this] { btnDeleteClick(); });
        connect(btnPickTopic, &QPushButton::clicked, this, [this] { btnPickTopicClick(); });
        // The activated signal comes only for choices by the user. Code that sets the index
        // therefore calls cbxTypeChange itself, as SelectHotSpot and btnPickTopicClick do.
        connect(cbxType, &QComboBox::activated, this, [this] { cbxTypeChange(); });
        connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
        connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
        connect(btnHelp, &QPushButton::clicked, this, [this] { ShowProgramHelp(10172, this); });
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("frmHotSpotEditor.FormCreate exception: ") + QString::fromUtf8(e.what()));
    }
}

TfrmHotSpotEditor::~TfrmHotSpotEditor() = default;

void TfrmHotSpotEditor::FormShow()
{
    try {
        btnHelp->setToolTip(LoadStrWDef(QStringLiteral("IDS_HELP"), QStringLiteral("Help")));
        // An image that arrives with hotspots counts as modified from the start, so HotSpots must
        // be filled before this runs.
        if (HotSpots.Count() > 0)
            Modified = true;
        Repaint();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("TfrmHotSpotEditor.FormShow exception: ") + QString::fromUtf8(e.what()));
    }
}

// ZoomDelta is a number of pixels added to both sides, not a factor, so the two scales differ
// unless the picture is square: 200 x 100 with a delta of 10 gives 1.05 and 1.1.
QPointF TfrmHotSpotEditor::Scale() const
{
    // A null picture has width 0, which would be a division by zero below.
    if (Picture.isNull())
        return {1, 1};
    return {double(Picture.width() + ZoomDelta) / Picture.width(), double(Picture.height() + ZoomDelta) / Picture.height()};
}

QPoint TfrmHotSpotEditor::ToPicture(QPoint pos) const
{
    const QPointF s = Scale();
    return QPoint(int(std::lround(pos.x() / s.x())), int(std::lround(pos.y() / s.y())));
}

// Must follow each change of ZoomDelta or Picture, since the scroll area takes its range from this
// size. It never goes below 1, even without a picture.
void TfrmHotSpotEditor::SizePaintBox()
{
    pbImage->setFixedSize(std::max(1, Picture.width() + ZoomDelta), std::max(1, Picture.height() + ZoomDelta));
}

void TfrmHotSpotEditor::Repaint() { pbImage->update(); }

// Besides the zoom this also clears Modified, so it is meant for a freshly set picture and not for
// one with unsaved edits.
void TfrmHotSpotEditor::btZoomRSTClick()
{
    try {
        ZoomDelta = 0;
        Modified = false;
        SizePaintBox();
        Repaint();
    } catch (const std::exception &e) {
        MessageBox(QString::fromUtf8(e.what()), QString(), MB_OK);
    }
}

void TfrmHotSpotEditor::btnZoomInClick()
{
    ZoomDelta += 10;
    SizePaintBox();
    Repaint();
}

void TfrmHotSpotEditor::btnZoomOutClick()
{
    const int d = ZoomDelta - 10;
    // Refuses a step that would leave a side at zero or less, because ToPicture divides by the
    // scale. A picture 25 wide can go down to 15 and 5, but not further.
    if (Picture.width() + d <= 0 || Picture.height() + d <= 0)
        return;
    ZoomDelta = d;
    SizePaintBox();
    Repaint();
}

// Draws the whole view into an image and copies it over in one step. The raster operation used for
// the outlines also needs this image, as not every paint device supports such modes.
void TfrmHotSpotEditor::PaintBoxPaint(QPainter &painter)
{
    QImage off(pbImage->size(), QImage::Format_RGB32);
    off.fill(pbImage->palette().color(QPalette::Window));
    QPainter p(&off);
    // Drawn before the scale is set, because this rectangle is already in screen pixels.
    if (!Picture.isNull())
        p.drawImage(QRect(0, 0, Picture.width() + ZoomDelta, Picture.height() + ZoomDelta), Picture);
    const QPointF s = Scale();
    // From here on drawing is in picture coordinates, so the hotspots need no conversion of their
    // own.
    p.scale(s.x(), s.y());
    // A black pen inverts what lies beneath, so outlines show on light and dark pictures alike.
    // Coloured pens keep their colour on white only: red gives red there, but cyan on black.
    p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < HotSpots.Count(); ++i) {
        const THotSpot &h = HotSpots.Items(i);
        // Width 0 is a cosmetic pen, which stays one pixel wide at any zoom.
        QPen pen(Qt::black, 0);
        if (i == Handle) {
            pen.setColor(h.ShapeType() == stPolygon ? Qt::black : Qt::red);
            if (h.ShapeType() == stPolygon && Mode != Idle)
                pen.setStyle(Qt::DotLine);
        } else if (i == Selected) {
            pen.setColor(Qt::blue);
        }
        p.setPen(pen);
        h.Draw(p);
        if (i == Selected && (Mode == Idle || Mode == Moving)) {
            // For these two shapes only the points 0, 3, 6 and so on get a mark; the ones between
            // are skipped. Polygons get a mark on every point.
            const bool anchorsOnly = h.ShapeType() == stEllipse || h.ShapeType() == stBox;
            for (int k = 0; k < h.Points().size(); ++k) {
                if (anchorsOnly && k % 3 != 0)
                    continue;
                const QPointF c = h.Points()[k];
                p.fillRect(QRectF(c.x() - 2, c.y() - 2, 4, 4), Qt::black);
            }
        }
    }
    if (Mode == Drawing) {
        p.setPen(QPen(Qt::black, 0, Qt::DotLine));
        // Normalized, so the band also shows when the mouse is dragged to the left or upwards.
        p.drawRect(QRect(m_startPoint, m_lastPoint).normalized());
    }
    // The painter must be finished with the image before the image is drawn elsewhere.
    p.end();
    painter.drawImage(0, 0, off);
}

void TfrmHotSpotEditor::EnableHotSpotFields(bool on)
{
    // The element type is spelled out because the widgets are of different classes and no common
    // type would be deduced.
    for (QWidget *w : std::initializer_list<QWidget *>{cbxType, fldLink, fldAnchor, fldPopupWidth}) {
        w->setEnabled(on);
        QPalette pal = w->palette();
        pal.setColor(QPalette::Base, on ? QColor(Qt::white) : QColor(0xE8, 0xEE, 0xEE)); // 15658472
        w->setPalette(pal);
    }
}

void TfrmHotSpotEditor::ShowCoordinates(int index)
{
    // An index outside the list leaves the fields as they are; it does not clear them.
    if (index < 0 || index >= HotSpots.Count())
        return;
    const THotSpot &h = HotSpots.Items(index);
    fldLeft->setText(QString::number(h.X()));
    fldTop->setText(QString::number(h.Y()));
    fldWidth->setText(QString::number(h.Width()));
    fldHeight->setText(QString::number(h.Height()));
}

// Writes the fields into the spot that Selected names, or does nothing without a selection. It
// runs only when the selection changes, so until then edits exist in the fields alone.
void TfrmHotSpotEditor::SaveSelectedFields()
{
    if (Selected < 0 || Selected >= HotSpots.Count())
        return;
    THotSpot &h = HotSpots.Items(Selected);
    const QString link = fldLink->text();
    h.Hint = link;
    // For topics and popups the hint holds the full destination: link "intro" with anchor "top"
    // gives "intro#top", while Name and ContextString below keep "intro".
    if ((h.JumpType == 0 || h.JumpType == 1) && !fldAnchor->text().isEmpty())
        h.Hint = link + QStringLiteral("#") + fldAnchor->text();
    h.Name = link;
    h.ContextString = link;
    h.PopupWidth = PopupWidthOf(fldPopupWidth->text());
    // A combo without a choice has index -1; the spot then keeps its kind.
    if (cbxType->currentIndex() >= 0)
        h.JumpType = cbxType->currentIndex();
    // ID has to follow JumpType, because SelectHotSpot sets JumpType from ID when the spot is
    // selected again.
    h.ID = h.JumpType;
    Modified = true;
}

// Commits the old selection, then loads the new one; -1 or any index outside the list means no
// selection. The hotspot tab comes to the front in every case.
void TfrmHotSpotEditor::SelectHotSpot(int index)
{
    pcMain->setCurrentWidget(tsHotSpots);
    // Choosing the selected spot again must not reload it, as that would overwrite edits not yet
    // saved.
    if (index == Selected)
        return;
    // Has to come before Selected changes, otherwise the old spot's texts would be written into
    // the new one.
    SaveSelectedFields();
    Selected = index;
    Repaint();
    // The fields keep their text and state here; btnDeleteClick clears and disables them itself.
    if (index < 0 || index >= HotSpots.Count()) {
        Selected = -1;
        btnDelete->setEnabled(false);
        return;
    }
    THotSpot &h = HotSpots.Items(index);
    EnableHotSpotFields(true);
    fldAnchor->clear();
    fldLink->setText(h.Hint);
    h.JumpType = h.ID;
    // Widths below 10 are shown as the default of 250, matching the limit in PopupWidthOf.
    fldPopupWidth->setText(h.PopupWidth > 9 ? QString::number(h.PopupWidth) : QString::number(kDefaultPopupWidth));
    if (h.JumpType >= 0 && h.JumpType <= 4)
        cbxType->setCurrentIndex(h.JumpType);
    cbxTypeChange();
    // Splits the stored destination for editing. With ".htm" as default extension "intro.htm#top"
    // gives the anchor "top" and the link "intro". Without a "#" the hint stays whole in the link
    // field, extension included.
    if ((h.JumpType == 0 || h.JumpType == 1) && h.Hint.contains(QLatin1Char('#'))) {
        const int hash = int(h.Hint.indexOf(QLatin1Char('#')));
        fldAnchor->setText(h.Hint.mid(hash + 1));
        QString target = h.Hint.left(hash);
        const QString ext = kxIni ? kxIni->DefaultHtmlExtension : QString();
        if (target.size() > 4 && !ext.isEmpty() && target.endsWith(ext, Qt::CaseInsensitive))
            target.chop(ext.size());
        fldLink->setText(target);
    }
    ShowCoordinates(index);
    btnDelete->setEnabled(true);
}

// Changes the look only: a hint is plain text, so there is no page to pick. The kind itself
// reaches the hotspot through SaveSelectedFields.
void TfrmHotSpotEditor::cbxTypeChange()
{
    const bool hint = cbxType->currentIndex() == 4;
    labLinkTo->setText(Key(hint ? "IDS_HINT" : "IDS_LINK_TO"));
    btnPickTopic->setVisible(!hint);
}

void TfrmHotSpotEditor::btnPointerClick()
{
    btnPointer->setChecked(true);
    Mode = Idle;
    Repaint();
}

void TfrmHotSpotEditor::btnRectangleClick()
{
    btnRectangle->setChecked(true);
    Mode = Idle;
    // Saves and drops the current selection, so that drawing starts with no spot marked.
    SelectHotSpot(-1);
    Repaint();
}

void TfrmHotSpotEditor::btnDeleteClick()
{
    if (Selected < 0)
        return;
    // Kept in a local because the next call resets Selected to -1.
    const int victim = Selected;
    // Deselecting comes before the removal so that the fields are saved into the spot that goes
    // away. In the other order, deleting spot 1 of three would write them into the former spot 2,
    // which moves up to index 1.
    SelectHotSpot(-1);
    HotSpots.Delete(victim);
    // Both are indices into the list and may now point to another spot or past the end; the next
    // move finds them anew.
    Handle = Hover = -1;
    m_ellipseHit = 0;
    pbImage->unsetCursor();
    btnPointer->setChecked(true);
    Repaint();
    Modified = true;
    cbxType->setCurrentIndex(-1);
    // Nothing is selected any more, so clearing the fields cannot reach a hotspot.
    for (auto *f : {fldLink, fldAnchor, fldPopupWidth, fldLeft, fldTop, fldWidth, fldHeight})
        f->clear();
    EnableHotSpotFields(false);
}

// Passes the current fields to the picker and puts its answer back into the fields. The hotspot
// itself changes only when the selection does.
void TfrmHotSpotEditor::btnPickTopicClick()
{
    try {
        BusyCursor busy;
        // Without a picker of the caller's (tests script one), the link dialog picks.
        if (!Picker())
            InstallLinkDialogTopicPicker();
        // Tested again because the installation above may not have provided a picker.
        if (!Picker()) {
            LogMessage(QStringLiteral("BtnPickTopic: no page picker is available"));
            return;
        }
        TopicPick request;
        request.linkType = LinkTypeForKind(cbxType->currentIndex());
        request.link = fldLink->text();
        request.anchor = fldAnchor->text();
        request.popupWidth = fldPopupWidth->text();
        const std::optional<TopicPick> result = Picker()(request);
        // No result means nothing was picked; all fields stay.
        if (!result)
            return;
        fldLink->setText(result->link);
        fldAnchor->setText(result->anchor);
        cbxType->setCurrentIndex(KindForLinkType(result->linkType));
        // Only popups have a width; for other kinds the field keeps its text.
        if (result->linkType == 1)
            fldPopupWidth->setText(result->popupWidth.isEmpty() ? QString::number(kDefaultPopupWidth) : result->popupWidth);
        // Called by hand, since setting the index in code does not send the activated signal.
        cbxTypeChange();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("BtnPickTopic exception: ") + QString::fromUtf8(e.what()));
    }
}

// In Idle mode finds what a press at this point would act on; in the other modes carries the drag
// on. PaintBoxMouseDown relies on the Hover and Handle left here.
void TfrmHotSpotEditor::PaintBoxMouseMove(QPoint screenPos)
{
    QPoint pos = ToPicture(screenPos);
    labX->setText(QStringLiteral("X: %1").arg(pos.x()));
    labY->setText(QStringLiteral("Y: %1").arg(pos.y()));
    if (Mode == Idle) {
        pbImage->unsetCursor();
        // The rectangle tool draws anywhere, even over existing hotspots, so nothing is looked up.
        if (btnRectangle->isChecked())
            return;
        for (int i = 0; i < HotSpots.Count(); ++i) {
            const THotSpot &h = HotSpots.Items(i);
            if (h.ShapeType() == stEllipse || h.ShapeType() == stBox) {
                m_ellipseHit = h.HitTest(pos.x(), pos.y());
                // As used here, 2 means a resize handle and 1 the inside of the shape. The first
                // spot hit ends the search, so earlier spots win where they overlap.
                if (m_ellipseHit == 2) {
                    Handle = i;
                    break;
                }
                Handle = -1;
                if (m_ellipseHit == 1) {
                    Hover = i;
                    break;
                }
                Hover = -1;
            } else {
                int first = 0, second = 0;
                m_outlineHit = h.HitTestEx(pos.x(), pos.y(), first, second);
                // Inside the outline the spot can be moved, so Handle is cleared;
                // PaintBoxMouseDown looks at Handle first.
                if (m_outlineHit == 1) {
                    Hover = i;
                    Handle = -1;
                    pbImage->setCursor(Qt::PointingHandCursor);
                    return;
                }
                if (m_outlineHit == 2 || m_outlineHit == 3) {
                    // Resizing starts only in the bottom right corner, within 10 picture pixels:
                    // with right edge 100 and bottom 80, from x 90 and y 70 on.
                    if (pos.x() >= h.Right() - 10 && pos.y() >= h.Bottom() - 10) {
                        Handle = i;
                        Hover = -1;
                        pbImage->setCursor(Qt::SizeAllCursor);
                    }
                    return;
                }
                Hover = -1;
                Handle = -1;
            }
        }
        if (m_ellipseHit == 1)
            pbImage->setCursor(Qt::PointingHandCursor);
        else if (m_ellipseHit == 2)
            pbImage->setCursor(Qt::SizeAllCursor);
        return;
    }
    // Keeps drawing, moving and corner resizing within the picture when the mouse leaves it.
    // Without a picture there are no limits to clamp to.
    if (Mode != EllipseResize && !Picture.isNull())
        pos = QPoint(std::clamp(pos.x(), 0, Picture.width()), std::clamp(pos.y(), 0, Picture.height()));
    switch (Mode) {
    case Drawing:
        m_lastPoint = pos;
        Repaint();
        break;
    case CornerResize:
        if (Handle >= 0 && Handle < HotSpots.Count()) {
            THotSpot &h = HotSpots.Items(Handle);
            // As drawing does: never below 10 x 10.
            h.SetWidth(std::max(kMinSize, pos.x() - h.X()));
            h.SetHeight(std::max(kMinSize, pos.y() - h.Y()));
            ShowCoordinates(Handle);
            Repaint();
            Modified = true;
        }
        break;
    case Moving:
        if (Selected >= 0 && Selected < HotSpots.Count()) {
            THotSpot &h = HotSpots.Items(Selected);
            // Up to one pixel from the start counts as no movement, so a plain click does not
            // shift the spot. Pressed at x 50 with the spot at 20, a move to 53 gives 23, and
            // going back to 51 restores 20.
            if (std::abs(pos.x() - m_startPoint.x()) > 1 || std::abs(pos.y() - m_startPoint.y()) > 1) {
                h.SetX(h.X() + pos.x() - m_lastPoint.x());
                h.SetY(h.Y() + pos.y() - m_lastPoint.y());
                m_lastPoint = pos;
            } else {
                h.SetX(m_startX);
                h.SetY(m_startY);
                // The next step is then measured from the start again, to match the restored
                // position.
                m_lastPoint = m_startPoint;
            }
            Repaint();
            Modified = true;
        }
        break;
    case EllipseResize:
        if (Handle >= 0 && Handle < HotSpots.Count()) {
            HotSpots.Items(Handle).ResizeEllipse(pos, m_lastPoint, m_startPoint);
            // Each step passes on the previous point, so it must be updated after the resize and
            // not before.
            m_lastPoint = pos;
            Repaint();
            Modified = true;
        }
        break;
    default:
        break;
    }
}

// Turns the spot found by the last move into a mode. The rectangle tool comes first, then the
// resize handle, then the inside of a spot.
void TfrmHotSpotEditor::PaintBoxMouseDown(Qt::MouseButton button, QPoint screenPos)
{
    pbImage->setFocus();
    const QPoint pos = ToPicture(screenPos);
    if (button == Qt::RightButton) {
        // Looks up the spot under the pointer afresh, so that the right button selects what is
        // there now.
        PaintBoxMouseMove(screenPos);
        if (Hover >= 0)
            SelectHotSpot(Hover);
        else if (Handle >= 0)
            SelectHotSpot(Handle);
        return;
    }
    if (button != Qt::LeftButton)
        return;
    if (btnRectangle->isChecked()) {
        m_startPoint = m_lastPoint = pos;
        Mode = Drawing;
        return;
    }
    if (Handle < 0) {
        if (Hover >= 0 && Hover < HotSpots.Count()) {
            m_startPoint = m_lastPoint = pos;
            Mode = Moving;
            // The starting position is needed to put the spot back when the drag returns to within
            // a pixel of its start.
            m_startX = HotSpots.Items(Hover).X();
            m_startY = HotSpots.Items(Hover).Y();
            SelectHotSpot(Hover);
        } else {
            // A click beside all hotspots saves the fields and drops the selection.
            SelectHotSpot(-1);
        }
        return;
    }
    if (Handle >= HotSpots.Count())
        return;
    const THotSpot &h = HotSpots.Items(Handle);
    if (h.ShapeType() == stEllipse) {
        Mode = EllipseResize;
        m_startPoint = m_lastPoint = pos;
    } else if (h.ShapeType() == stBox) {
        m_startPoint = m_lastPoint = pos;
        Mode = Drawing;
    } else if (m_outlineHit == 2 && pos.x() >= h.Right() - 10 && pos.y() >= h.Bottom() - 10) {
        Mode = CornerResize;
    } else {
        return;
    }
    // Selecting at the press makes the fields show the spot that is about to be resized.
    SelectHotSpot(Handle);
    Repaint();
}

// Ends the drag and returns to Idle. The position is clamped as in the move, since the button may
// be released outside the picture.
void TfrmHotSpotEditor::PaintBoxMouseUp(QPoint screenPos)
{
    QPoint pos = ToPicture(screenPos);
    if (!Picture.isNull())
        pos = QPoint(std::clamp(pos.x(), 0, Picture.width()), std::clamp(pos.y(), 0, Picture.height()));
    switch (Mode) {
    case Drawing: {
        // Reset before the repaint, so that the dotted band disappears and the new spot gets its
        // marks.
        Mode = Idle;
        THotSpot &h = HotSpots.Add();
        h.Clipped = true;
        // The order is left, top, bottom, right: a drag from (30, 40) to (80, 60) makes a spot 50
        // wide and 20 high.
        h.SetRect(m_startPoint.x(), m_startPoint.y(), pos.y(), pos.x());
        // A click without a drag still makes a spot, of 10 x 10, which can be seen and grasped.
        if (h.Width() < kMinSize)
            h.SetWidth(kMinSize);
        if (h.Height() < kMinSize)
            h.SetHeight(kMinSize);
        // Converted only after the size is final, so the polygon is made from the corrected
        // rectangle.
        if (btnRectangle->isChecked())
            h.SetShapeType(stPolygon);
        btnPointer->setChecked(true);
        // New spots are appended, so the last index is the one just drawn. Its fields open for
        // input at once.
        SelectHotSpot(HotSpots.Count() - 1);
        Repaint();
        Modified = true;
        break;
    }
    case CornerResize: {
        Mode = Idle;
        // Handle is cleared before the selection, so the repaint shows the spot as selected and
        // not as being resized; the index has to be kept aside for that.
        const int h = Handle;
        Handle = -1;
        SelectHotSpot(h);
        Repaint();
        Modified = true;
        break;
    }
    case Moving:
        Mode = Idle;
        Repaint();
        Modified = true;
        // During a move the fields are not refreshed, so the final position is shown here.
        ShowCoordinates(Selected);
        break;
    case EllipseResize:
        SelectHotSpot(Handle);
        Mode = Idle;
        Handle = -1;
        Repaint();
        Modified = true;
        ShowCoordinates(Selected);
        break;
    case Idle:
        break;
    }
}

QByteArray TfrmHotSpotEditor::DibForExport(QString &error) const
{
    // A resized copy goes to the DIB in memory: nothing is written into the images folder.
    if (UseResizedImage)
        return images::ImageToPackedDib(Picture);
    // Reads the image file itself and not Picture; a failure gives an empty result with the reason
    // in error.
    return images::FileToPackedDib(ImageFileName, &error);
}

// Checks the hotspots, then tries to write the SHG file and closes with mrOk. A missing
// destination keeps the dialog open, whereas a failed SHG file only brings a warning.
void TfrmHotSpotEditor::btnOKClick()
{
    LogMessage(QStringLiteral("TfrmHotSpotEditor.btnOKClick"));
    try {
        // Deselecting saves the fields of the spot being edited; without it the check below would
        // see its old destination.
        SelectHotSpot(-1);
        for (int i = 0; i < HotSpots.Count(); ++i) {
            if (HotSpots.Items(i).Hint.isEmpty()) {
                WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_HOTSPOT_NEEDS_DESTINATION"), QString(),
                               MB_OK | MB_ICONINFORMATION, this);
                pcMain->setCurrentWidget(tsHotSpots);
                // Opens the first spot without a destination, so that the user can fill it in
                // directly.
                SelectHotSpot(i);
                return;
            }
        }
        // Cleared first, so that after OK it names a file only if this run wrote one.
        m_writtenShg.clear();
        if (HotSpots.Count() > 0) {
            FillHotSpotTable(HotSpots, HotSpotTable);
            ProcessMessages();
            const QString target = ShgFileNameFor(ImageFileName);
            const int cp = AnsiCodePage();
            QString unfit;
            // Stops at the first destination that does not fit the code page. The file is then not
            // started at all, and the message names that text.
            for (int i = 0; i < HotSpots.Count() && unfit.isEmpty(); ++i)
                if (!FitsCodePage(HotSpots.Items(i).Hint, cp))
                    unfit = HotSpots.Items(i).Hint;
            QString error, told;
            if (!unfit.isEmpty()) {
                error = QStringLiteral("the hotspot target \"%1\" cannot be written in code page %2, so no SHG file was written for %3")
                            .arg(unfit).arg(cp).arg(target);
                told = HotSpotKeyedText("IDS_SHG_TEXT_NOT_IN_CODE_PAGE",
                                 "No WinHelp hotspot picture was written: the hotspot target %s holds characters that "
                                 "the project's ANSI code page cannot hold. The page keeps its hotspots.",
                                 QStringLiteral("\"%1\"").arg(unfit));
            } else {
                const QByteArray dib = DibForExport(error);
                if (dib.isEmpty())
                    error = QStringLiteral("No SHG file was written for %1: %2").arg(target, error);
                else if (WriteShgFile(target, HotSpotTable, dib, cp, error))
                    m_writtenShg = target;
                // A failed conversion and a failed write both leave their reason in error, so one
                // message serves for both.
                if (!error.isEmpty())
                    told = HotSpotKeyedText("IDS_SHG_NOT_WRITTEN",
                                     "The WinHelp hotspot picture %s could not be written. The page keeps its hotspots.",
                                     target) + QStringLiteral("\n\n") + error;
            }
            if (!error.isEmpty()) {
                // The page keeps its hotspots; only the WinHelp picture is missing.
                LogMessage(QStringLiteral("TfrmHotSpotEditor.btnOKClick: ") + error);
                MessageBox(told, LoadStrW(QStringLiteral("IDS_WARNING")), MB_OK | MB_ICONWARNING);
            }
        }
        LogMessage(QStringLiteral("Finished"));
        // Reached after an SHG failure too, since the hotspots themselves are complete.
        done(mrOk);
    } catch (const std::exception &e) {
        // After an exception done has not been called, so the dialog stays open with the hotspots
        // in place.
        LogMessage(QStringLiteral("hotSpotEditor.btnOKClick exception: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace qv
