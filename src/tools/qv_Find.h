#pragma once
// The find window: finds and replaces text in the pages, page after page in the order of the
// tree open in the main window; finds pages by title, context string or HelpID; steps through
// the translation editor's string lists; replaces text inside the HTML Help control objects.
// One instance lives with the main window; it is shown without being modal.

#include <QDialog>
#include <QPointer>
#include <memory>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace qv {

class DataSet;
class RVEditorBase;
class RichViewEdit;
class TFindHost;
class VirtualTree;
struct VirtualNode;

class TfrmFind : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFind(QWidget *parent = nullptr, TFindHost *host = nullptr);
    ~TfrmFind() override;
    // The main window's side; the window does nothing that needs it while none is set.
    TFindHost *Host = nullptr;
    // Takes a host that lives as long as the window.
    void AdoptHost(std::unique_ptr<TFindHost> host);
    // Opened to replace (the replace row and buttons shown, the window titled Replace) or to
    // find.
    void ShowReplace(bool replace);
    bool ReplaceMode = false;

    QTabWidget *pcFind = nullptr;
    QWidget *tsHelpText = nullptr, *tsOther = nullptr, *tsTags = nullptr, *tsStrings = nullptr;
    // Search Help Text.
    QLabel *labFind = nullptr, *labReplace = nullptr;
    QLineEdit *fldFind = nullptr, *fldReplace = nullptr;
    QWidget *pnlReplace = nullptr;
    QCheckBox *xbxWholeWord = nullptr, *xbxMatchCase = nullptr, *xbxJustCurrentTopic = nullptr;
    QGroupBox *grpDirection = nullptr;
    QRadioButton *rbtnUp = nullptr, *rbtnDown = nullptr;
    QPushButton *btnFindNext = nullptr, *btnCancel = nullptr, *btnReplace = nullptr, *btnReplaceAll = nullptr;
    // Search Other Fields.
    QLabel *labField = nullptr, *labFindField = nullptr;
    QComboBox *fldField = nullptr;
    QLineEdit *fldFindField = nullptr;
    QCheckBox *xbxFieldPartial = nullptr;
    QPushButton *btnFindNextField = nullptr, *btnCan = nullptr;
    // Within <TAG>s.
    QLineEdit *fldFindTag = nullptr, *fldReplaceTag = nullptr;
    QCheckBox *xbxWholeWordTag = nullptr, *xbxMatchCaseTag = nullptr, *xbxJustCurrentTopicTag = nullptr;
    QGroupBox *grpDirectionTag = nullptr;
    QRadioButton *rbtnUpTag = nullptr, *RzRadioButton2 = nullptr;
    QPushButton *btnFindNextTag = nullptr, *RzButton2 = nullptr;
    // Find Strings.
    QLabel *labFindString = nullptr, *labFindStringField = nullptr;
    QComboBox *fldFindString = nullptr;
    QLineEdit *fldFindStringField = nullptr;
    QGroupBox *grpGrid = nullptr, *grpDirectionString = nullptr;
    QRadioButton *rbtnGridOriginal = nullptr, *rbtnGridTranslation = nullptr;
    QRadioButton *rbtnUpString = nullptr, *rbtnDownString = nullptr;
    QPushButton *btnFindNextString = nullptr, *btnCancelString = nullptr;

    // Set by the opener before showing.
    QPointer<RichViewEdit> ScrollEditor, NonscrollEditor;
    VirtualTree *SearchTree = nullptr;
    bool SearchCancelled = false;
    // State between clicks.
    bool FoundAny = false;
    bool MatchInNonscroll = false;
    bool NewPageLoaded = false;
    int ReplaceCount = 0;
    QString LastFieldText;
    int LastResultID = 0;

    void FormCreate();
    void LoadInternationalStrings();
    void FormShow();
    void fldFindChange();
    void fldFindTagChange();
    void fldFindFieldChange();
    void fldFindStringFieldChange();
    void btnFindNextClick();
    void btnReplaceClick();
    void btnReplaceAllClick();
    void btnFindNextTagClick();
    void btnCancelClick();
    void RzButton2Click();
    void btnFindNextFieldClick();
    void btnFindNextStringClick();
    void rbtnGridOriginalClick();
    void rbtnGridTranslationClick();
    // Replaces text inside the HTML Help control objects of ScrollEditor's document.
    void ProcessAllControls();

protected:
    void showEvent(QShowEvent *event) override;
    // Esc closes the window as Cancel does.
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;

private:
    // Message boxes with the stay-on-top style dropped meanwhile.
    int Message(const QString &title, const QString &text, const QString &parameter = QString());
    void EndMessage();
    void SummaryMessage();
    // Moves the search tree to a node and loads its page.
    void MoveTo(VirtualTree *tree, VirtualNode *node, bool reload);
    VirtualNode *Step(VirtualTree *tree, VirtualNode *node, bool down) const;
    VirtualNode *EndNode(VirtualTree *tree, bool down) const;
    // Find Next from node on: the first page whose stored text may hold the text, or the end
    // node (the pages between are passed over unloaded); nullptr when cancelled meanwhile.
    VirtualNode *NextPageToSearch(VirtualTree *tree, VirtualNode *node, bool down, const QString &text, bool matchCase);
    // Replaces every match from the caret on in one editor as one undo step; counts them.
    // Text put in by this run in the starting page: (start, length) by editor, so that its
    // second pass does not match it again.
    using Ranges = std::vector<std::pair<int, int>>;
    int ReplaceInEditor(RichViewEdit *editor, int options, Ranges *inserted);
    // The open page's editors in turn; true when the page changed.
    bool ReplaceInOpenPage(int options, bool startPage);
    // A page of the walk other than the open one, replaced in its stored text and stored;
    // false when it must be loaded into the editors instead.
    bool ReplaceInStoredPage(VirtualTree *tree, VirtualNode *node, int flags);
    Ranges m_insertedScroll, m_insertedNonscroll;
    int ProcessControlsOf(RVEditorBase &scope, bool &changed);
    void FillStringFields(bool translations);
    std::unique_ptr<DataSet> m_results; // the title search's result list
    std::unique_ptr<TFindHost> m_ownedHost;
};

} // namespace qv
