#pragma once
// "Edit Link": the author chooses what a hyperlink points to (a topic, a popup, an internet
// address or a WinHelp macro) with its anchor, other help file, window, frame and popup
// width. The dialog writes no row: its opener presets the controls, shows it modally and
// reads them back after OK. In page-picker mode only the contents views are left, for the
// dialogs that need one topic.
//
//   TfrmEditLink dlg;
//   FillContentsView(*dlg.vtC, *LinkDialogHost().Contents);
//   dlg.fldText->setText(selectedText);
//   if (ShowModal(dlg) == mrOk) { ... dlg.fldLinkTo->text(), dlg.cbxType->currentIndex() ... }

#include "pages/qv_PageNodeData.h"

#include <QDialog>
#include <QIcon>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QStringList>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace qv {

class VirtualTree;
struct VirtualNode;

// The four link kinds in the order of the kind list; the index is also the kind digit of the
// recent-link list.
enum TLinkKind : int { lkTopic = 0, lkPopup = 1, lkInternet = 2, lkMacro = 3 };
// "T", "P", "I", "M" (the Links.LinkType letter of a kind; "T" for anything else).
QString LinkTypeLetter(int kind);
// The kind of a Links.LinkType letter (unknown letters give Topic).
int LinkKindOfLetter(const QString &letter);

// What the dialog takes from the main window. The main window fills it when it is created;
// until then (and in tests that leave it) the views stay empty.
struct TLinkDialogHost {
    VirtualTree *Contents = nullptr;   // the main contents tree
    VirtualTree *Popups = nullptr;     // the main popups list
    VirtualTree *Navigation = nullptr; // the main navigation list
    bool *NavigationRequested = nullptr; // raised before the navigation list is asked for
    std::function<void()> LoadVNavTree;  // builds the main navigation list
    std::function<QStringList()> WindowNames; // the items of the window-name list
    bool *LinkConfirmed = nullptr;      // raised by OK
    QList<QIcon> PageImages;           // the page image list of the trees
};
TLinkDialogHost &LinkDialogHost();

// Copies the main contents tree into a dialog's contents view: the same nodes in the same
// nesting, order and expansion, each carrying the HelpID, context string, TableID, title,
// page-type code and image of the main tree's node at the same position. Every caller of
// the link dialog and of its page-picker mode fills vtC with it.
void FillContentsView(VirtualTree &target, VirtualTree &source);

// A recent-link value is the kind digit followed by the target; anything but 0..3 as the
// first character counts as kind 0 (the character still is not part of the target).
struct TRecentLink {
    int Kind = 0;
    QString Target;
};
TRecentLink ParseRecentLink(const QString &value);
// The list after OK: the target moved (or added) to the front with its kind, duplicates
// (exact text) removed, at most 20 entries.
QList<TRecentLink> UpdatedRecentLinks(const QList<TRecentLink> &entries, int kind, const QString &target);

// The anchor names of a topic's stored scrolling region (the page blob): every anchor
// object in document order, table cells included at any depth, duplicates kept, the name cut
// before " [". A blob that cannot be read gives an empty list.
QStringList AnchorNamesOfBlob(const QByteArray &rvBlob);

// Where the dialog goes: the stored size (a side below 400 pixels takes the default) and
// left. screens are the monitors' rectangles, the primary first; mainLeft the main window's
// left edge. With several monitors the stored left is kept only when it lies on the main
// window's monitor, else the dialog is centred horizontally on that monitor.
struct TLinkPlacement {
    int Left = 0, Top = 0, Width = 692, Height = 504;
};
TLinkPlacement EditLinkPlacement(const QList<QRect> &screens, int mainLeft, int storedLeft, int storedTop,
                                 int storedWidth, int storedHeight);

class TfrmEditLink : public QDialog {
public:
    explicit TfrmEditLink(QWidget *parent = nullptr);
    ~TfrmEditLink() override;

    // ---- controls the caller presets and reads back ---------------------------------
    QWidget *pnlTop, *pnlMid;
    QLabel *labLinkType, *labLinkTo, *labRecent, *labClickBelow;
    QComboBox *cbxType;       // the kind index
    QLineEdit *fldLinkTo;     // the target: context string, address or macro
    QComboBox *cmbRecent;
    QTabWidget *pc, *pcTopics;
    QWidget *tsTopics, *tsPopups, *tsAdvanced, *tsC, *tsNav;
    VirtualTree *vtC, *vtNav, *vtP;
    QLabel *labFindTopic, *labFindPopup;
    QLineEdit *fldFindTopic, *fldFindPopup;
    QLabel *labBookmark, *labHelpFile, *labWindow, *labFrame, *labHtmlPopupWidth;
    QComboBox *fldBookmark;   // the anchor, chosen from the target's anchors
    QLineEdit *fldHelpFile;   // another help file
    QToolButton *btnHelpFile;
    QComboBox *cbxWindow;     // the window names of the project
    QCheckBox *xbxURLNewWindow;
    QLineEdit *fldFrame, *fldHtmlPopupWidth;
    // Hidden carriers.
    QLineEdit *fldText;        // the link's text in the page, used to guess a new target
    QLabel *labOriginalCS;     // the stored target of an edited link (never read here)
    QLineEdit *fldChosenTitle; // the title of the page last chosen in a view
    QString InitialAnchor;     // the anchor the link already has
    QPushButton *btnOK, *btnCancel, *btnHelp;

    // Hides everything but the contents views (the caller still fills vtC). keepCaption
    // leaves the dialog's own caption, as the window-settings pickers want.
    void SetPagePickerMode(bool keepCaption = false);

    // ---- handlers --------------------------------------------------------------------
    void FormCreate();
    void FormShow();
    void FormActivate();
    void FormDestroy();
    void btnOKClick();
    void btnHelpClick();
    void cbxTypeSelect();
    void cmbRecentSelect();
    void fldHelpFileButtonClick();
    void xbxURLNewWindowClick();
    void pcTabClick();
    void pcTopicsTabClick();
    void fldFindTopicChange();
    void fldFindPopupChange();
    void vtCFocusChanged(VirtualNode *node);
    void vtNavFocusChanged(VirtualNode *node);
    void vtPFocusChanged(VirtualNode *node);
    void vtDblClick();
    void vtNavHeaderClick(int column);
    void vtPHeaderClick(int column);
    void LoadTargetAnchors();

    // The remembered position (re-applied on show and activation).
    QPoint RememberedPosition() const { return m_position; }
    // The row of a table ID chosen in a view as showing does (false when none).
    bool ChooseTopicRow(int tableId);
    bool ChoosePopupRow(int tableId);

protected:
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;
    // Escape and the window's close button answer Cancel.
    void reject() override;

private:
    void BuildControls();
    void BindViews();
    void ApplyKind(int kind);       // label and Internet-only controls for a kind
    void ApplyPosition();
    void FillRecentList();
    void FillPopupsView();
    void FillNavigationView();
    void SortHeader(VirtualTree *tree, int column);
    // A page chosen in one of the lists becomes the link's target (a topic's anchors listed).
    void TargetChosen(VirtualTree *tree, VirtualNode *node, bool popup, const QString &routine);
    void SelectInitialAnchor();
    void ChooseRow(VirtualTree *tree, VirtualNode *node);
    VirtualNode *FindFrom(VirtualTree *tree, const QString &text, bool caseless);

    QPoint m_position;
    bool m_shownOnce = false;
    QList<QIcon> m_kindImages;
};

// The columns of a Links row that the link command moves between the table and the dialog.
struct TLinkRow {
    QString LinkType = QStringLiteral("T");
    QString LinkFromCS, LinkToCS, HelpFile, Window, Frame, Bookmark;
    int HtmlPopupWidth = 0;
};
// Presets the dialog for a link: its text in the page and, for an existing link, its row
// (the stored target also goes to labOriginalCS; a width of 0 shows "250").
void PresetLinkDialog(TfrmEditLink &dlg, const QString &linkText, const TLinkRow *existing);
// The row the dialog's controls make after OK. An internet link's window comes from the new
// window box ("_blank" or empty), every other kind's from the window list.
TLinkRow LinkRowFromDialog(const TfrmEditLink &dlg, const QString &linkFromCS);

// Opens the dialog in page-picker mode over the main contents tree; true after OK with the
// chosen topic's context string and title. The chooser is captioned "Pick Topic".
bool PickTopic(QString &contextString, QString &title, QWidget *owner = nullptr);
// The same with the caller's caption; an empty one keeps the link dialog's own.
bool PickTopic(QString &contextString, QString &title, QWidget *owner, const QString &caption);

// Lets the hotspot editor pick its targets with this dialog.
void InstallLinkDialogTopicPicker();

} // namespace qv
