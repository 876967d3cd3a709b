#pragma once
// The windows page of the HTML Help options (form frmHhpW): its panel pnlHhpW is docked by
// the options dialog, whose LoadWindowProperties and SaveWindowProperties move one window
// row between these controls and the Windows table. The Buttons tab mirrors the button
// boxes on a simulated button bar of the compiled help's window.

#include <QList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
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
    QWidget *tsLayout = nullptr, *tsButtons = nullptr, *tsFilesAndOptions = nullptr, *pnlNonscroll = nullptr,
            *pnlScroll = nullptr;
    QComboBox *cmbWindows = nullptr, *cmbDefaultTab = nullptr;
    QToolButton *btnAddWindow = nullptr, *btnDeleteWindow = nullptr;
    QLineEdit *fldWindowTitle = nullptr, *fldHomeUrl = nullptr, *fldButton1Caption = nullptr, *fldButton1Url = nullptr,
              *fldButton2Caption = nullptr, *fldButton2Url = nullptr, *fldWinDefaultTopic = nullptr,
              *fldWinContents = nullptr, *fldWinIndex = nullptr;
    // The pick buttons of the four page boxes.
    QToolButton *btnHomeUrl = nullptr, *btnButton1Url = nullptr, *btnButton2Url = nullptr, *btnWinDefaultTopic = nullptr;
    QSpinBox *fldLeft = nullptr, *fldTop = nullptr, *fldWidth = nullptr, *fldHeight = nullptr, *fldContentsWidth = nullptr;
    TColorBox *cobNonscroll = nullptr, *cobScroll = nullptr;
    QCheckBox *xbxShowButtonBarAndContents = nullptr, *xbxOpenWithContentsClosed = nullptr, *xbxAutoShowHide = nullptr,
              *xbxSynchContentsAndTopics = nullptr, *xbxStorePosition = nullptr, *xbxSearchTab = nullptr,
              *xbxAdvancedSearch = nullptr, *xbxFavoritesTab = nullptr, *xbxIndexTab = nullptr;
    // The nine toolbar buttons, each a check box.
    QCheckBox *btnWHide = nullptr, *btnWLocate = nullptr, *btnWBack = nullptr, *btnWForward = nullptr, *btnWStop = nullptr,
              *btnWRefresh = nullptr, *btnWFont = nullptr, *btnWPrint = nullptr, *btnWOptions = nullptr;
    // The boxes that head the home and the two custom buttons; their text boxes stay
    // editable either way and only turn grey while the box is clear.
    QCheckBox *grpHome = nullptr, *grpButton1 = nullptr, *grpButton2 = nullptr;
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

    // The simulated button bar, in its order: Hide, Locate, Back, Forward, Stop, Home,
    // Refresh, Font, Print, Options, Jump1, Jump2.
    QToolButton *sbHide = nullptr, *sbLocate = nullptr, *sbBack = nullptr, *sbForward = nullptr, *sbStop = nullptr,
                *sbHome = nullptr, *sbRefresh = nullptr, *sbFont = nullptr, *sbPrint = nullptr, *sbOptions = nullptr,
                *sbJump1 = nullptr, *sbJump2 = nullptr;

    QGroupBox *grpCoordinates = nullptr, *grpColors = nullptr, *grpNavigation = nullptr, *grpTabs = nullptr,
              *grpSimulatedBar = nullptr, *grpFrameStyle = nullptr, *grpBehavior = nullptr, *grpInternational = nullptr,
              *grpAdvanced = nullptr, *grpFiles = nullptr;
    QLabel *labWindowName = nullptr, *labTitle = nullptr, *labLeft = nullptr, *labTop = nullptr, *labWidth = nullptr,
           *labHeight = nullptr, *labNonscroll = nullptr, *labScroll = nullptr, *labContentsWidth = nullptr,
           *labDefaultTab = nullptr, *labHomeUrl = nullptr, *labButton1Caption = nullptr, *labButton1Url = nullptr,
           *labButton2Caption = nullptr, *labButton2Url = nullptr, *labWinDefaultTopic = nullptr,
           *labWinContents = nullptr, *labWinIndex = nullptr;

    void FormCreate();
    // Handlers that call the dialog.
    void cmbWindowsChange();
    void btnAddWindowClick();
    void btnDeleteWindowClick();
    void cobNonscrollChange();
    void cobScrollChange();
    // Every button, heading and style box: the simulated bar and the text boxes follow.
    void btnWHideClick();
    void fldHomeUrlButtonClick();
    void fldButton1UrlButtonClick();
    void fldButton2UrlButtonClick();
    void fldWinDefaultTopicButtonClick();

private:
    void BuildLayoutTab();
    void BuildButtonsTab();
    void BuildFilesAndOptionsTab();
    void LoadInternationalStrings();
    void PickInto(QLineEdit *target, const QString &routine);
    // The window-name list after a window was added or deleted, copied into both lists.
    void RefillWindowLists(const QStringList &names);
    QList<QCheckBox *> ClickBoxes() const;
    TfrmHHP *m_dialog;
};

} // namespace qv
