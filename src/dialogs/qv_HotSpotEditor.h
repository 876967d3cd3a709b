#pragma once
// "Image Properties": the picture with its hotspots, where the author draws, selects,
// moves and resizes rectangular hotspots and zooms, beside the image's HTML and WinHelp
// options and the selected hotspot's link. OK writes the picture and hotspots as an SHG
// file beside the image.
//
// Hotspots stay in picture pixels whatever the zoom: the zoom only scales what is drawn
// and where the mouse points, so a zoom step loses nothing of a hotspot.

#include "dialogs/HotSpots.h"
#include "dialogs/qv_ShgFiles.h"

#include <QDialog>
#include <QImage>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QTabWidget;
class QToolButton;

namespace qv {

// What the editor asks of the link dialog's page-picker mode and what it gets back.
// Link types are the link dialog's: 0 topic, 1 popup, 2 internet, 3 macro.
struct TopicPick {
    int linkType = 0;
    QString link;
    QString anchor;
    QString popupWidth;
};
using TopicPicker = std::function<std::optional<TopicPick>(const TopicPick &request)>;
// The link dialog registers itself here; tests script it.
void SetTopicPicker(TopicPicker picker);
// Editor kind (0 topic ... 4 hint) to the link dialog's type, and back.
int LinkTypeForKind(int kind);
int KindForLinkType(int linkType);

class THotSpotPaintBox;

class TfrmHotSpotEditor : public QDialog {
public:
    enum TMode { Idle, Drawing, CornerResize, Moving, EllipseResize };

    explicit TfrmHotSpotEditor(QWidget *parent = nullptr);
    ~TfrmHotSpotEditor() override;

    // Set by the caller before showing.
    QImage Picture;
    bool UseResizedImage = false;
    QString ImageFileName;   // the image's file name in the shared images folder
    THotSpots HotSpots;      // the working list, in picture pixels

    // State, read by tests.
    int ZoomDelta = 0;
    TMode Mode = Idle;
    int Selected = -1;
    int Handle = -1;
    int Hover = -1;
    bool Modified = false;
    QString WrittenShgFile() const { return m_writtenShg; }

    // Handlers.
    void FormShow();
    void btZoomRSTClick();
    void btnZoomInClick();
    void btnZoomOutClick();
    void btnPointerClick();
    void btnRectangleClick();
    void btnDeleteClick();
    void btnPickTopicClick();
    void cbxTypeChange();
    void btnOKClick();
    void SelectHotSpot(int index);
    // Mouse events in paint-box pixels (the zoomed picture).
    void PaintBoxMouseDown(Qt::MouseButton button, QPoint pos);
    void PaintBoxMouseMove(QPoint pos);
    void PaintBoxMouseUp(QPoint pos);
    void PaintBoxPaint(QPainter &painter);

    QToolButton *btnPointer, *btnRectangle, *btnZoomOut, *btnZoomIn, *btnDelete;
    QLabel *labX, *labY;
    QScrollArea *sbDrawing;
    THotSpotPaintBox *pbImage;
    QLabel *labFileName, *labHotSpots, *labFileSize, *labWidth, *labHeight, *labModified;
    QTabWidget *pcMain;
    QWidget *tsHtmlHelp, *tsWinHelp, *tsHotSpots;
    QComboBox *cbxAlignment, *cbxBorderThickness;
    QLineEdit *fldHSpacing, *fldVSpacing, *fldLowRes, *fldAltText, *fldUrl, *fldFrame, *fldEvent, *fldStyle;
    QRadioButton *rbLeft, *rbCentered, *rbRight;
    QComboBox *cbxType;
    QLabel *labLinkTo;
    QLineEdit *fldLink, *fldAnchor, *fldPopupWidth;
    QPushButton *btnPickTopic;
    QLineEdit *fldLeft, *fldTop, *fldWidth, *fldHeight;
    QPushButton *btnOK, *btnCancel, *btnHelp;
    THotSpotTable HotSpotTable;

private:
    QPointF Scale() const;
    QPoint ToPicture(QPoint pos) const;
    void SizePaintBox();
    void Repaint();
    void SaveSelectedFields();
    void ShowCoordinates(int index);
    void EnableHotSpotFields(bool on);
    QByteArray DibForExport(QString &error) const;
    QPoint m_startPoint, m_lastPoint;
    int m_startX = 0, m_startY = 0;
    int m_ellipseHit = 0;
    int m_outlineHit = 0;
    bool m_shownOnce = false;
    QString m_writtenShg;
};

} // namespace qv
