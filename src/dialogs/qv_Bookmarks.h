#pragma once
// "Insert Anchor": a new anchor for the current topic, and the topic's existing anchors,
// which can be renamed; the page editor applies the edited list to the page.

#include "dialogs/qv_EditAnchor.h"

#include <QDialog>
#include <QStringList>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;

namespace qv {

class TfrmBookmarks : public QDialog {
    Q_OBJECT
public:
    explicit TfrmBookmarks(const TAnchorDialogEnv &env, QWidget *parent = nullptr);

    QLabel *lblNewBookmark = nullptr, *lblExisting = nullptr, *lblHelpID = nullptr;
    QLineEdit *fldBookmark = nullptr, *fldHelpID = nullptr;
    QTreeWidget *vt = nullptr;
    QFrame *bvlDivider = nullptr;
    QPushButton *btnGetHelpID = nullptr, *btnEditAnchor = nullptr, *btnAdvanced = nullptr, *btnOK = nullptr,
                *btnCancel = nullptr;
    QToolButton *btnHelp = nullptr;

    // The caller fills this with the topic's anchor texts in document order before LoadVTree.
    QStringList ExistingAnchors;
    const QStringList &EditedAnchors() const { return m_edited; }
    bool AnchorsEdited() const { return m_anchorsEdited; }

    void LoadVTree();
    void FormCreate();
    void FormShow();
    void btnOKClick();
    void btnGetHelpIDClick();
    void btnAdvancedClick();
    void btnHelpClick();
    void btnEditAnchorClick();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void SetAdvancedOptions(bool shown);
    TAnchorDialogEnv m_env;
    QStringList m_edited;
    bool m_anchorsEdited = false;
    bool m_shown = false;
};

} // namespace qv
