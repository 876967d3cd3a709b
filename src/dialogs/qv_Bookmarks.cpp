/*
 * Runs a dialog that takes a new anchor name with an optional HelpID and lets the anchors already
 * in the topic be edited in a list. The caller fills ExistingAnchors and calls LoadVTree, which
 * sorts that list in place and shows one row per anchor. Each confirmed edit changes its row and
 * rebuilds m_edited from all rows, so the result is ready whichever button closes the dialog. OK
 * concerns only the new anchor, which must pass AnchorInputAccepted. A compact and an advanced
 * layout share the same widgets, and the window height tells which one is in use.
 */
#include "dialogs/qv_Bookmarks.h"

#include "dialogs/qv_InsertImage.h"

#include "common/mz_IniFuncs.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "platform/forms/Dialogs.h"

#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>

namespace qv {

namespace {
constexpr int kHelpContextBookmarks = 10164;

// A null pointer and an empty table both count as English. The Edit Anchor caption then uses its
// literal without a string lookup.
bool EnglishUI() { return !EnglishUIStrings || EnglishUIStrings->isEmpty(); }
} // namespace

TfrmBookmarks::TfrmBookmarks(const TAnchorDialogEnv &env, QWidget *parent) : QDialog(parent), m_env(env)
{
    setObjectName(QStringLiteral("frmBookmarks"));
    lblNewBookmark = new QLabel(this);
    lblNewBookmark->setGeometry(10, 8, 390, 20);
    fldBookmark = new QLineEdit(this);
    fldBookmark->setObjectName(QStringLiteral("fldBookmark"));
    fldBookmark->setGeometry(10, 30, 250, 24);
    lblHelpID = new QLabel(QStringLiteral("HelpID:"), this);
    lblHelpID->setGeometry(270, 32, 50, 20);
    fldHelpID = new QLineEdit(this);
    fldHelpID->setObjectName(QStringLiteral("fldHelpID"));
    fldHelpID->setGeometry(320, 30, 80, 24);
    btnGetHelpID = new QPushButton(this);
    btnGetHelpID->setObjectName(QStringLiteral("btnGetHelpID"));
    btnGetHelpID->setGeometry(406, 30, 90, 25);
    bvlDivider = new QFrame(this);
    bvlDivider->setFrameShape(QFrame::HLine);
    bvlDivider->setGeometry(10, 64, 486, 2);
    lblExisting = new QLabel(this);
    lblExisting->setGeometry(10, 72, 390, 20);
    vt = new QTreeWidget(this);
    vt->setObjectName(QStringLiteral("vt"));
    vt->setColumnCount(2);
    vt->setRootIsDecorated(false);
    // Rows must stay in the order LoadVTree adds them, because the edited list is read back by row
    // index.
    vt->setSortingEnabled(false);
    vt->setSelectionMode(QAbstractItemView::SingleSelection);
    vt->setGeometry(10, 94, 460, 280);
    // The two columns take 361 + 78 = 439 of the 460 pixels, leaving 21 for the frame and a
    // vertical scroll bar.
    vt->setColumnWidth(0, 361);
    vt->setColumnWidth(1, 78);
    vt->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    btnEditAnchor = new QPushButton(this);
    btnEditAnchor->setObjectName(QStringLiteral("btnEditAnchor"));
    btnEditAnchor->setGeometry(10, 380, 110, 25);
    btnHelp = new QToolButton(this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    btnHelp->setText(QStringLiteral("?"));
    btnAdvanced = new QPushButton(this);
    btnAdvanced->setObjectName(QStringLiteral("btnAdvanced"));
    btnOK = new QPushButton(this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(btnGetHelpID, &QPushButton::clicked, this, [this] { btnGetHelpIDClick(); });
    connect(btnAdvanced, &QPushButton::clicked, this, [this] { btnAdvancedClick(); });
    connect(btnHelp, &QToolButton::clicked, this, [this] { btnHelpClick(); });
    connect(btnEditAnchor, &QPushButton::clicked, this, [this] { btnEditAnchorClick(); });
    connect(vt, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *, int) {
        try {
            btnEditAnchorClick();
        } catch (const std::exception &e) {
            SiMain().LogError(QStringLiteral("Anchor DblClick exception: ") + QString::fromUtf8(e.what()));
        }
    });
    // Comes last because it sets captions and lays out widgets that must exist by then. The bottom
    // buttons get no geometry above; LayOutAnchorDialog receives them for placing.
    FormCreate();
}

void TfrmBookmarks::FormCreate()
{
    // A failure part way is logged and the dialog still opens, but the steps after it, including
    // the layout at the end, are skipped.
    try {
        setWindowTitle(LoadStrWDef(QStringLiteral("IDS_INSERT_BOOKMARK"), QStringLiteral("Insert Anchor")));
        lblNewBookmark->setText(LoadStrWDef(QStringLiteral("IDS_NEW_BOOKMARK"),
                                            QStringLiteral("Type in your new Anchor and click the Insert button:")));
        lblExisting->setText(LoadStrWDef(QStringLiteral("IDS_EXISTING_BOOKMARKS"), QStringLiteral("Existing Anchors in this Topic:")));
        btnGetHelpID->setText(LoadStrWDef(QStringLiteral("IDS_GET_HELPID"), QStringLiteral("&Get HelpID")));
        // The ampersand makes the first letter the keyboard shortcut: "Insert" becomes "&Insert",
        // reached with Alt+I.
        btnOK->setText(QStringLiteral("&") + LoadStrWDef(QStringLiteral("IDS_INSERT"), QStringLiteral("Insert")));
        btnCancel->setText(LoadStrWDef(QStringLiteral("IDS_CANCEL"), QStringLiteral("Cancel")));
        vt->setHeaderLabels({LoadStrWDef(QStringLiteral("IDS_BOOKMARK"), QStringLiteral("Anchor")), QStringLiteral("HelpID")});
        btnEditAnchor->setText(EnglishUI() ? QStringLiteral("&Edit Anchor")
                                           : LoadStrWDef(QStringLiteral("IDS_EDIT_ANCHOR"), QStringLiteral("&Edit Anchor")));
        SetAdvancedOptions(AnchorAdvancedOptionsShown(m_env.settingsFile));
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("TfrmBookmarks.FormCreate exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmBookmarks::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // A dialog gets a show event each time it is shown again; m_shown keeps FormShow to the first
    // one.
    if (!m_shown)
        FormShow();
}

void TfrmBookmarks::FormShow()
{
    m_shown = true;
    btnHelp->setToolTip(LoadStrWDef(QStringLiteral("IDS_HELP"), QStringLiteral("Help")));
}

void TfrmBookmarks::LoadVTree()
{
    try {
        // The sort ignores case and is stable, so names that differ only in case keep their
        // document order: "beta", "Alpha", "alpha" becomes "Alpha", "alpha", "beta". It reorders
        // the public list itself, which keeps entry i and row i the same anchor.
        std::stable_sort(ExistingAnchors.begin(), ExistingAnchors.end(),
                         [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        // Clearing first lets the method be called again without doubling the rows; edits shown in
        // the old rows are dropped from the view.
        vt->clear();
        for (const QString &text : ExistingAnchors) {
            QString name, helpID;
            SplitAnchorText(text, name, helpID);
            auto *item = new QTreeWidgetItem(vt, {name, helpID});
            item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        }
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("LoadVTree exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmBookmarks::SetAdvancedOptions(bool shown)
{
    // The first pair is the window size, 506 by 458 with the advanced options and 409 by 172
    // without. btnAdvancedClick depends on the two heights lying on either side of 200.
    static const TAnchorButtonRow advanced{{506, 458}, 406, 320, 80, 68, 180}, plain{{409, 172}, 307, 221, 80, 103, 110};
    LayOutAnchorDialog(*this, shown ? advanced : plain, btnCancel, btnOK, btnAdvanced, btnHelp, shown, m_env.settingsFile);
    // The HelpID row belongs to the advanced options: hidden, not cut off by the narrower window.
    for (QWidget *w : {static_cast<QWidget *>(lblHelpID), static_cast<QWidget *>(fldHelpID), static_cast<QWidget *>(btnGetHelpID)})
        w->setVisible(shown);
    // The compact layout leaves only the new anchor's name to fill in. Hiding a field does not
    // clear it, so a HelpID entered earlier is still passed to the check in btnOKClick.
    for (QWidget *w : std::initializer_list<QWidget *>{btnEditAnchor, bvlDivider, lblExisting, vt})
        w->setVisible(shown);
}

void TfrmBookmarks::btnAdvancedClick()
{
    // The height stands in for a stored state: 172 means compact, so the call shows the options,
    // while 458 gives false and hides them.
    SetAdvancedOptions(height() <= 200);
}

void TfrmBookmarks::btnOKClick()
{
    try {
        // Refused input leaves the dialog open with both fields as typed. Accepted input stays in
        // the fields; nothing is added to the list here.
        if (!AnchorInputAccepted(fldBookmark->text(), fldHelpID->text(), ExistingAnchors))
            return;
        done(mrOk);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("btnOKClick exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmBookmarks::btnGetHelpIDClick()
{
    // A HelpID already present is kept, so a second click neither replaces it nor asks for another
    // number. If no nextHelpID function was supplied, the field gets 0.
    if (!fldHelpID->text().isEmpty())
        return;
    fldHelpID->setText(QString::number(m_env.nextHelpID ? m_env.nextHelpID() : 0));
}

void TfrmBookmarks::btnEditAnchorClick()
{
    try {
        if (vt->topLevelItemCount() == 0)
            return;
        QTreeWidgetItem *item = vt->currentItem();
        if (!item) {
            MessageBox(QStringLiteral("Please select an Anchor to edit."), QString(), MB_OK);
            return;
        }
        // The nested dialog works on copies of the row's texts, so cancelling it leaves the row
        // and the edited list untouched.
        TfrmEditAnchor edit(m_env, this);
        edit.fldBookmark->setText(item->text(0));
        edit.fldHelpID->setText(item->text(1));
        edit.ExistingAnchors = ExistingAnchors;
        if (ShowModal(edit) == mrCancel)
            return;
        item->setText(0, edit.fldBookmark->text());
        item->setText(1, edit.fldHelpID->text());
        m_anchorsEdited = true;
        // From here on closing with this button no longer discards anything, since done(mrCancel)
        // leaves m_edited and m_anchorsEdited set; the caption changes to match.
        btnCancel->setText(LoadStrWDef(QStringLiteral("IDS_CLOSE"), QStringLiteral("&Close")));
        // The list is rebuilt whole, unchanged rows included. ExistingAnchors keeps the earlier
        // texts in the same order, so after an edit of row 2 the entries at index 2 give the old
        // and new text.
        m_edited.clear();
        for (int i = 0; i < vt->topLevelItemCount(); ++i)
            m_edited << AnchorText(vt->topLevelItem(i)->text(0), vt->topLevelItem(i)->text(1));
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("EditAnchorError: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmBookmarks::btnHelpClick() { ShowProgramHelp(kHelpContextBookmarks, this); }

} // namespace qv
