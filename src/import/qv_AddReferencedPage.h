#pragma once
// "Add a Referenced Page from Another Project": a wizard of three steps that adds pages of a
// registered project as referenced pages of this one (a copy of the source row that keeps the
// register ID and the source row's ID), with a preview of the focused source page in its own
// project's colours and a log of what each added page cannot take along.

#include "pages/qv_PageNodeData.h"
#include "platform/tree/VirtualTree.h"

#include <QDialog>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QToolButton;
class QWidget;

namespace qv {

class DataSet;
class RichViewEdit;
class RVControl;
class RVDocument;
class TMainHost;
class TPagePickingTrees;
class Tdm2;
class VirtualTree;
struct TConditionRow;

// What the wizard needs of the main window beyond the common host.
class TAddReferencedPageHost {
public:
    TAddReferencedPageHost() = default;
    virtual ~TAddReferencedPageHost() = default;
    TAddReferencedPageHost(const TAddReferencedPageHost &) = delete;
    TAddReferencedPageHost &operator=(const TAddReferencedPageHost &) = delete;

    virtual TMainHost &Main() = 0;
    // The Multi-Project Register, shown modally and freed.
    virtual void ShowProjectRegister(QWidget *parent) = 0;
    // The window's page editors forget the popup they hold (I_CURRENT_POPUP_ID -1).
    virtual void ForgetCurrentPopup() = 0;
    // After a run: the trees reloaded, the contents (topics) or Popups view in front and a
    // page current, loaded into the editors. popupToShow is the popup to make current (0: the first).
    virtual void ShowAddedPages(bool popups, int popupToShow) = 0;
    // The print preview of the log through the window's rich-text action panel.
    virtual void PrintPreview(RichViewEdit &log) = 0;
};

// The colours of a source project's two regions from its Project row's Properties blob:
// property 29 the scrolling one (white when not a number or 0), 28 the non-scrolling one
// (16750950 when not a number or 0).
struct TSourceColours {
    int Scroll = 16777215, Nonscroll = 16750950;
};
TSourceColours SourceColoursOf(const QByteArray &propertiesBlob);

// The log's style sheet numbers.
enum : int { lsHeading = 8, lsProgress = 11, lsWarning = 18, lsImage = 21 };

class TfrmAddReferencedPage : public QDialog {
public:
    explicit TfrmAddReferencedPage(TAddReferencedPageHost &host, QWidget *owner = nullptr);
    ~TfrmAddReferencedPage() override;

    // Set by the caller before the wizard is shown.
    bool AddPopups = false;
    int ParentTableID = 0;

    QStackedWidget *pcSteps = nullptr;
    QWidget *tsProject = nullptr, *tsPages = nullptr, *tsLog = nullptr;
    QLabel *labMainTitle = nullptr, *labRegistered = nullptr, *labClickToAddRegister = nullptr;
    VirtualTree *vtV = nullptr;
    TPagePickingTrees *trees = nullptr;
    VirtualTree *vtC = nullptr, *vtP = nullptr;
    QWidget *pnlRVs = nullptr, *pnlHeading = nullptr;
    RichViewEdit *rvNonscroll = nullptr, *rvScroll = nullptr, *rvPopup = nullptr, *rvLog = nullptr;
    QCheckBox *xbxBelow = nullptr;
    QPushButton *btnCheck = nullptr, *btnUncheck = nullptr, *btnCheckAllPopups = nullptr, *btnUnCheckAllPopups = nullptr;
    QPushButton *btnNext = nullptr, *btnPrevious = nullptr, *btnClose = nullptr, *btnPrint = nullptr;
    QToolButton *btnHelp = nullptr;

    void FormShow();
    // The caller's "ParentTableID" and "AddPopups" properties, when set, into the two fields.
    void TakeCallerProperties();
    void LoadVTree();
    void vtVFocusChanged(PVirtualNode node);
    void labClickToAddRegisterClick();
    void btnNextClick();
    void btnPreviousClick();
    void btnPrintClick();
    void btnHelpClick();
    // Check all / uncheck all of the step's tree, and the focused branch.
    void btnCheckAllClick();
    void btnUnCheckAllClick();
    void mnuPopCheckCurrentBranchClick();
    void mnuPopUncheckBranchClick();
    // A single node checked by hand: refused for a page that is itself referenced.
    bool vtCChecking(VirtualTree &tree, PVirtualNode node, bool checking);
    void vtCFocusChanged(PVirtualNode node);
    void vtPFocusChanged(PVirtualNode node);
    // The embedded controls of a page just loaded into a preview.
    void rvScrollControlAction(RVControl &control);
    bool FinishIt();

    int Step() const;
    int LastShownID() const { return m_lastShownId; }
    const TSourceColours &Colours() const { return m_colours; }
    const QString &SourceImagesFolder() const { return m_sourceImages; }
    Tdm2 &Source() { return *m_source; }
    // The log as plain text, a line a paragraph.
    QString LogText() const;

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct TRun;
    void Log(const QString &text, int style);
    void FinishLog();
    bool LoadVContentsTree();
    void LoadBlob(RichViewEdit &editor, DataSet &row, const char16_t *field);
    bool ShowRow(VirtualTree &tree, PVirtualNode node, const QString &gone);
    void SetBranch(bool checked);
    void FreeIds(bool popups, qint64 &helpId, QString &cs, TRun &run);
    void AddTopic(int tableId, TRun &run);
    void AddPopup(int tableId, TRun &run);
    void CheckText(const QByteArray &blob, TRun &run);
    std::optional<TConditionRow> SourceCondition(int id);
    void FormClose();

    TAddReferencedPageHost &m_host;
    std::unique_ptr<Tdm2> m_source;
    std::unique_ptr<RVDocument> m_logDoc;
    TSourceColours m_colours;
    QString m_sourceImages, m_projectName;
    int m_registerId = 0;
    int m_lastShownId = -1;
    bool m_shown = false, m_closed = false, m_treesReady = false;
};

} // namespace qv
