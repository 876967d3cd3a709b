#pragma once
// The windows page of the HTML Help options (form frmHhpW): its panel pnlHhpW is docked by
// the options dialog, whose LoadWindowProperties and SaveWindowProperties move one window
// row between these controls and the Windows table.

#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace qv {

class TColorBox;
class TfrmHHP;

class TfrmHhpW : public QWidget {
    Q_OBJECT
public:
    explicit TfrmHhpW(TfrmHHP *dialog, QWidget *owner = nullptr);

    QWidget *pnlHhpW = nullptr;
    QTabWidget *pcWindows = nullptr;
    QWidget *tsLayout = nullptr, *tsButtons = nullptr, *tsStyles = nullptr, *pnlNonscroll = nullptr, *pnlScroll = nullptr;
    QComboBox *cmbWindows = nullptr, *cmbDefaultTab = nullptr;
    QToolButton *btnAddWindow = nullptr, *btnDeleteWindow = nullptr;
    QLineEdit *fldWindowTitle = nullptr, *fldHomeUrl = nullptr, *fldButton1Caption = nullptr, *fldButton1Url = nullptr,
              *fldButton2Caption = nullptr, *fldButton2Url = nullptr, *fldWinDefaultTopic = nullptr,
              *fldWinContents = nullptr, *fldWinIndex = nullptr;
    QSpinBox *fldLeft = nullptr, *fldTop = nullptr, *fldWidth = nullptr, *fldHeight = nullptr, *fldContentsWidth = nullptr;
    TColorBox *cobNonscroll = nullptr, *cobScroll = nullptr;
    QCheckBox *xbxShowButtonBarAndContents = nullptr, *xbxOpenWithContentsClosed = nullptr, *xbxAutoShowHide = nullptr,
              *xbxSynchContentsAndTopics = nullptr, *xbxStorePosition = nullptr, *xbxSearchTab = nullptr,
              *xbxAdvancedSearch = nullptr, *xbxFavoritesTab = nullptr, *xbxIndexTab = nullptr;
    // The nine toolbar buttons, each a check box.
    QCheckBox *btnWHide = nullptr, *btnWLocate = nullptr, *btnWBack = nullptr, *btnWForward = nullptr, *btnWStop = nullptr,
              *btnWRefresh = nullptr, *btnWFont = nullptr, *btnWPrint = nullptr, *btnWOptions = nullptr;
    QGroupBox *grpHome = nullptr, *grpButton1 = nullptr, *grpButton2 = nullptr;
    // Window styles, behaviour, international and advanced style boxes.
    QCheckBox *xbxWSToolWindow = nullptr, *xbxWSDialogFrame = nullptr, *xbxWSPopup = nullptr, *xbxWSThickFrame = nullptr,
              *xbxWSBorder = nullptr, *xbxWSClientEdge = nullptr, *xbxWSStaticEdge = nullptr, *xbxWSHScroll = nullptr,
              *xbxWSVScroll = nullptr, *xbxWSTransparent = nullptr, *xbxWSMaxBox = nullptr, *xbxWSMinBox = nullptr,
              *xbxWSSystemBox = nullptr, *xbxWSVisible = nullptr, *xbxWSOpenMinimized = nullptr,
              *xbxWSOpenMaximized = nullptr, *xbxWSTopmost = nullptr, *xbxWSLeftScrollBar = nullptr,
              *xbxWSRTLReadingOrder = nullptr, *xbxWSRightAlignedText = nullptr, *xbxWSNoParentModify = nullptr,
              *xbxWSAcceptFiles = nullptr, *xbxWSContextHelp = nullptr, *xbxWSDisabled = nullptr,
              *xbxWSClipSiblingWindows = nullptr, *xbxWSClipChildWindows = nullptr, *xbxWSChildWindow = nullptr,
              *xbxWSControlParentWindow = nullptr;

    // Handlers that call the dialog.
    void cmbWindowsChange();
    void btnAddWindowClick();
    void btnDeleteWindowClick();
    void cobNonscrollChange();
    void cobScrollChange();

private:
    TfrmHHP *m_dialog;
};

} // namespace qv
