#pragma once
// "Add a Topic/Heading": what the contents tree's Add command needs to create a page (type,
// title, context string, place in the contents and, for a topic, the template it starts
// from, with a preview of the template's two regions). The pane only collects and checks;
// one instance lives with the main window and is reused for every Add.

#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSplitter;
class QToolButton;

namespace qv {

class RichViewEdit;
class VirtualTree;
struct VirtualNode;

class TfrmAddTopic : public QDialog {
public:
    explicit TfrmAddTopic(QWidget *parent = nullptr);

    QGroupBox *grpPageType, *grpHorizontal, *grpVertical;
    QToolButton *btnTopic, *btnHeading; // exactly one is down
    QLabel *lblTitle, *lblCS;
    QLineEdit *fldTitle, *fldCS;
    QRadioButton *rbtnLeft, *rbtIndent, *rbtnCurrentLevel;
    QRadioButton *rbtnTop, *rbtnAbove, *rbtnBelow, *rbtnBottom;
    QWidget *pnlTemplates;
    QLabel *labTemplate;
    VirtualTree *vt;                      // the template names
    QSplitter *splitScrollNonscroll;
    RichViewEdit *rvNonscrollX, *rvScrollX;
    QPushButton *btnShowHideTemplates, *btnOK, *btnCancel, *btnHelp;

    // Shared with the opener.
    QString TemplateFile;          // "<name>.qvt" of the chosen template
    bool CurrentIsHeading = false; // the current contents page is a heading
    bool ListReady = false;
    QString CurrentTemplateTitle;

    // The pane's height with and without the template part.
    static constexpr int kTallHeight = 548;
    static constexpr int kShortHeight = 290;

    // What the contents tree's Add command sets before showing: empty title and context
    // string, the template used last, Topic, and the positions the current page allows
    // (currentKind: 0 heading, 1 topic or other page, -1 for an empty contents).
    void PresetForAdd(int currentKind);
    // Remembers the template a new topic was made from, for the next Add.
    static void RememberTemplate(const QString &templateFile);
    static QString LastTemplate();

    void FormCreate();
    void LoadInternationalStrings();
    void FormShow();
    void FormClose();
    void btnTopicClick();
    void fldTitleChange();
    void rbtnLeftClick();
    void rbtIndentClick();
    void rbtnCurrentLevelClick();
    void rbtnTopClick();
    void rbtnAboveClick();
    void rbtnBelowClick();
    void rbtnBottomClick();
    void btnShowHideTemplatesClick();
    void FillTemplatesList();
    void vtFocusChanged(VirtualNode *node);
    void btnOKClick();
    void btnHelpClick();

    // The pane's height (the template part shows only when it is tall).
    void SetPaneHeight(int height);
    int PaneHeight() const { return m_height; }
    // The template name of a list entry.
    QString TemplateName(VirtualNode *node) const;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    // Escape and the window's close button answer Cancel.
    void reject() override;

private:
    void FocusTitle();
    void LoadPreview(RichViewEdit *editor, const QString &file);
    int m_height = kShortHeight;
    bool m_inTitleChange = false;
};

} // namespace qv
