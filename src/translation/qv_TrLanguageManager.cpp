/*
 * Keeps a flat list of translation languages in step with the rows of the dsTr data set and edits
 * the focused row in place. The list entries hold just a name and a status, so before a row is
 * read or written the shared dsTr cursor is moved to it by name through LocateLanguage. Moving the
 * focus fills the property boxes from the row, and an edit in a box is posted to the row at once,
 * without waiting for OK. Two members steer this: m_loaded blocks reads and writes while there is
 * no usable list, and m_shown names the language the boxes were last filled for. Loading waits for
 * the first show, so a caller sets Preselection between construction and showing.
 */
#include "translation/qv_TrLanguageManager.h"

#include "common/qv_Charsets.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "data/cascade/qv_Cascade.h"
#include "data/qv_DataHost.h"
#include "data/qv_dm.h"
#include "dialogs/qv_DialogRichText.h"
#include "host/qv_MainHost.h"
#include "platform/forms/Dialogs.h"
#include "platform/tree/VirtualTree.h"
#include "translation/qv_TrLanguagesVamo.h"
#include "platform/system/Exception.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qv {

namespace {


// One entry of the language list.
struct TLanguageNode {
    // Doubles as the key to the entry's dsTr row. The row is looked up by this name each time,
    // since the cursor of the shared data set does not stay put.
    QString language;
    // StatusOverall of the row, 0 when that is null. The tree takes it unchanged as the entry's
    // image index.
    int status = 0;
};

} // namespace

// Built on the first call and then shared, so callers may keep the reference. The entries are
// plain numbers as text because vtLFocusChanged looks up a stored size by its exact text: 12
// becomes "12" and matches the fifth entry.
const QStringList &LanguageFontSizes()
{
    static const QStringList sizes = {QStringLiteral("8"),  QStringLiteral("9"),  QStringLiteral("10"), QStringLiteral("11"),
                                      QStringLiteral("12"), QStringLiteral("14"), QStringLiteral("16"), QStringLiteral("18"),
                                      QStringLiteral("20"), QStringLiteral("22"), QStringLiteral("24"), QStringLiteral("26"),
                                      QStringLiteral("28"), QStringLiteral("36"), QStringLiteral("48"), QStringLiteral("72")};
    return sizes;
}

// The whole trimmed text has to be an integer: " 12 " gives 12, while "12pt", "11.5" and an empty
// text give 10.
int LanguageFontSize(const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 10;
}

// Builds the widgets and the layouts, connects the events and leaves the texts and the font and
// charset lists to FormCreate. No language is read here.
TfrmLanguageManager::TfrmLanguageManager(TMainHost &host, QWidget *owner) : QDialog(owner), m_host(host)
{
    setObjectName(QStringLiteral("TfrmLanguageManager"));
    setModal(true);
    resize(520, 360);
    labLanguages = new QLabel(this);
    vtL = new VirtualTree(this);
    vtL->setObjectName(QStringLiteral("vtL"));
    // Sets the type that the later GetNodeData<TLanguageNode> calls rely on, so it has to come
    // before LoadVLTree adds the first entry.
    vtL->SetNodeDataType<TLanguageNode>();
    // One flat level: the names take the list's whole width, with no room kept for tree lines.
    vtL->SetShowRoot(false);
    vtL->header()->setStretchLastSection(true);

    grpProperties = new QGroupBox(this);
    labLID = new QLabel(grpProperties);
    fldLID = new QLineEdit(grpProperties);
    labFont = new QLabel(grpProperties);
    cmbFontName = new QComboBox(grpProperties);
    labSize = new QLabel(grpProperties);
    cmbSize = new QComboBox(grpProperties);
    cmbSize->setEditable(true);
    cmbSize->addItems(LanguageFontSizes());
    // Adding items to an empty combo box selects the first one. Going back to -1 keeps "8" from
    // showing as if it were a language's size.
    cmbSize->setCurrentIndex(-1);
    labCharset = new QLabel(grpProperties);
    cmbCharset = new QComboBox(grpProperties);
    auto *props = new QGridLayout(grpProperties);
    props->addWidget(labLID, 0, 0);
    props->addWidget(fldLID, 0, 1);
    props->addWidget(labFont, 1, 0);
    props->addWidget(cmbFontName, 1, 1);
    props->addWidget(labSize, 2, 0);
    props->addWidget(cmbSize, 2, 1);
    props->addWidget(labCharset, 3, 0);
    props->addWidget(cmbCharset, 3, 1);
    // The empty row below the four fields takes the spare height, which keeps the fields together
    // at the top of the group.
    props->setRowStretch(4, 1);

    btnAddLanguage = new QPushButton(this);
    btnDeleteLanguage = new QPushButton(this);
    btnOK = new QPushButton(this);
    btnCancel = new QPushButton(this);
    btnHelp = new QPushButton(QStringLiteral("?"), this);
    // Enter then presses OK, unless another button of the dialog has the focus.
    btnOK->setDefault(true);

    auto *left = new QVBoxLayout;
    left->addWidget(labLanguages);
    left->addWidget(vtL, 1);
    auto *listButtons = new QHBoxLayout;
    listButtons->addWidget(btnAddLanguage);
    listButtons->addWidget(btnDeleteLanguage);
    listButtons->addStretch(1);
    left->addLayout(listButtons);
    auto *top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addWidget(grpProperties, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(btnHelp);
    bottom->addStretch(1);
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top, 1);
    lay->addLayout(bottom);

    vtL->OnGetText = [this](VirtualTree *, PVirtualNode n, int, QString &text) { text = NodeLanguage(n); };
    vtL->OnGetImageIndex = [this](VirtualTree *, PVirtualNode n, ImageKind, int, bool &, int &index) { index = NodeStatus(n); };
    vtL->OnFocusChanged = [this](VirtualTree *, PVirtualNode n, int) { vtLFocusChanged(n); };
    vtL->OnChange = [this](VirtualTree *, PVirtualNode n) { vtLChange(n); };
    vtL->OnDblClick = [this](VirtualTree *) { btnOKClick(); };
    // Only the author's own edits are stored; the boxes filled by code stay quiet.
    connect(fldLID, &QLineEdit::textEdited, this, [this] { fldLIDChange(); });
    // The activated signal comes from a user's choice, unlike currentIndexChanged, which would
    // also fire when SelectItem sets the box and so write a value back while it is being shown.
    connect(cmbFontName, qOverload<int>(&QComboBox::activated), this, [this] { cmbFontNameSelect(); });
    connect(cmbSize, qOverload<int>(&QComboBox::activated), this, [this] { cmbSizeChange(); });
    // Typing in the editable box does not raise activated, so the line edit is connected as well.
    // The size is stored at each keystroke; a box that has just been cleared stores 10 until a
    // number is typed.
    connect(cmbSize->lineEdit(), &QLineEdit::textEdited, this, [this] { cmbSizeChange(); });
    connect(cmbCharset, qOverload<int>(&QComboBox::activated), this, [this] { cmbCharsetChange(); });
    connect(btnAddLanguage, &QPushButton::clicked, this, [this] { btnAddLanguageClick(); });
    connect(btnDeleteLanguage, &QPushButton::clicked, this, [this] { btnDeleteLanguageClick(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(btnHelp, &QPushButton::clicked, this, [this] { btnHelpClick(); });
    // Has to come last, as it sets texts on widgets created above and fills two of the combo
    // boxes.
    FormCreate();
}

// An exception is logged and not passed on, so the dialog still opens, with the texts and lists
// after the failing step left unset.
void TfrmLanguageManager::FormCreate()
{
    try {
        setWindowTitle(LoadStrW(QStringLiteral("IDS_LANGUAGE_MANAGER")));
        labLanguages->setText(LoadStrW(QStringLiteral("IDS_EXISTING_LANGUAGES")));
        grpProperties->setTitle(LoadStrW(QStringLiteral("IDS_PROPERTIES")));
        labLID->setText(LoadStrW(QStringLiteral("IDS_LANG_ID")));
        labFont->setText(LoadStrW(QStringLiteral("IDS_FONT")) + QLatin1Char(':'));
        labSize->setText(LoadStrW(QStringLiteral("IDS_SIZE")) + QLatin1Char(':'));
        labCharset->setText(LoadStrW(QStringLiteral("IDS_CHARACTER_SET")));
        // The ampersand makes the first letter of the loaded text the button's Alt shortcut.
        btnAddLanguage->setText(QLatin1Char('&') + LoadStrW(QStringLiteral("IDS_ADD")));
        btnDeleteLanguage->setText(LoadStrW(QStringLiteral("IDS_DELETE")));
        btnOK->setText(LoadStrW(QStringLiteral("IDS_OK")));
        btnCancel->setText(LoadStrW(QStringLiteral("IDS_CANCEL")));
        btnHelp->setToolTip(LoadStrWDef(QStringLiteral("IDS_HELP"), QStringLiteral("Help")));
        FillFontBox(*cmbFontName);
        cmbFontName->setCurrentIndex(-1);
        QStringList sets = CharsetNames();
        sets.sort(Qt::CaseInsensitive);
        cmbCharset->addItems(sets);
        // As with the sizes, filling the box has selected its first entry; no charset may show
        // before a language is focused.
        cmbCharset->setCurrentIndex(-1);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("frmLanguageManager.FormCreate exception: ") + What(e));
    }
}

void TfrmLanguageManager::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog can receive several show events. Loading just at the first keeps a later one from
    // rebuilding the list and losing the focused entry.
    if (!m_formShown) {
        m_formShown = true;
        FormShow();
    }
}

// LoadVLTree has already focused the first entry, so that one stays current when Preselection is
// empty or names a language that is not in the list.
void TfrmLanguageManager::FormShow()
{
    LoadVLTree();
    if (!Preselection.isEmpty())
        if (PVirtualNode n = NodeOf(Preselection))
            FocusNode(n);
}

// A null node gives an empty name, so callers may pass the result of a search or of FocusedNode
// unchecked.
QString TfrmLanguageManager::NodeLanguage(PVirtualNode node) const
{
    const TLanguageNode *d = node ? vtL->GetNodeData<TLanguageNode>(node) : nullptr;
    return d ? d->language : QString();
}

int TfrmLanguageManager::NodeStatus(PVirtualNode node) const
{
    const TLanguageNode *d = node ? vtL->GetNodeData<TLanguageNode>(node) : nullptr;
    return d ? d->status : 0;
}

// Walks the list from the top and compares names exactly, including case.
PVirtualNode TfrmLanguageManager::NodeOf(const QString &language) const
{
    for (PVirtualNode n = vtL->GetFirst(); n; n = vtL->GetNext(n))
        if (NodeLanguage(n) == language)
            return n;
    return nullptr;
}

// Makes the node the single selected and focused entry and brings the property boxes in line with
// it. Null leaves nothing selected or focused and does not touch the boxes.
void TfrmLanguageManager::FocusNode(PVirtualNode node)
{
    vtL->ClearSelection();
    if (!node) {
        vtL->SetFocusedNode(nullptr);
        return;
    }
    vtL->SetSelected(node, true);
    vtL->SetFocusedNode(node);
    // Called directly so that the boxes are filled whether or not the tree reports a focus set by
    // code. Should it report it too, the second call stops at the m_shown test.
    vtLFocusChanged(node);
}

// Rebuilds the list from dsTr, in the order of its rows, and focuses the first entry. With no data
// module or a closed data set the list stays empty and m_loaded stays false, which turns the
// editing methods into no-ops.
void TfrmLanguageManager::LoadVLTree()
{
    try {
        vtL->Clear();
        m_loaded = false;
        Tdm *dm = m_host.DataModule();
        if (!dm || !dm->dsTr.Active())
            return;
        DataSet &ds = dm->dsTr;
        // The loop leaves the cursor past the last row. FocusNode below brings it back to a real
        // row by way of vtLFocusChanged.
        for (ds.First(); !ds.Eof(); ds.Next()) {
            PVirtualNode n = vtL->AddChild(nullptr);
            TLanguageNode *d = vtL->GetNodeData<TLanguageNode>(n);
            d->language = ds.FieldByName(u"TrLanguage").AsString();
            d->status = ds.FieldByName(u"StatusOverall").IsNull() ? 0 : int(ds.FieldByName(u"StatusOverall").AsInt64());
        }
        if (PVirtualNode first = vtL->GetFirst()) {
            // Must be set before FocusNode, since vtLFocusChanged returns at once while it is
            // false and the boxes would stay empty.
            m_loaded = true;
            FocusNode(first);
        }
    } catch (const std::exception &e) {
        QApplication::restoreOverrideCursor();
        LogMessage(QStringLiteral("LoadVLTree exception: ") + What(e));
    }
}

// Every read or write of a language's fields depends on this call having returned true. After a
// failed search the cursor stands past the last row, so the fields must not be used then.
bool TfrmLanguageManager::LocateLanguage(const QString &language)
{
    Tdm *dm = m_host.DataModule();
    if (!dm || !dm->dsTr.Active() || dm->dsTr.IsEmpty())
        return false;
    DataSet &ds = dm->dsTr;
    // Saves the scan when the cursor is already on the row, as it is for repeated edits of one
    // language. The end test comes first because there is no current row to read there.
    if (!ds.Eof() && ds.FieldByName(u"TrLanguage").AsString() == language)
        return true;
    for (ds.First(); !ds.Eof(); ds.Next())
        if (ds.FieldByName(u"TrLanguage").AsString() == language)
            return true;
    return false;
}

void TfrmLanguageManager::SelectItem(QComboBox *box, const QString &text)
{
    const int i = box->findText(text, Qt::MatchExactly);
    if (i >= 0)
        box->setCurrentIndex(i);
}

// Moves dsTr to the focused language and fills the boxes from its row.
void TfrmLanguageManager::vtLFocusChanged(PVirtualNode node)
{
    try {
        if (!m_loaded || !node || !vtL->GetNodeData<TLanguageNode>(node))
            return;
        const QString language = NodeLanguage(node);
        if (!LocateLanguage(language))
            return;
        // Tested after LocateLanguage on purpose: the cursor is put on the right row even when the
        // boxes already show this language and need no refill.
        if (language == m_shown)
            return;
        m_shown = language;
        DataSet &ds = m_host.DataModule()->dsTr;
        fldLID->setText(ds.FieldByName(u"LID").AsString());
        SelectItem(cmbFontName, ds.FieldByName(u"FontName").AsString());
        SelectItem(cmbSize, QString::number(ds.FieldByName(u"FontSize").IsNull() ? 0 : ds.FieldByName(u"FontSize").AsInt64()));
        SelectItem(cmbCharset, ds.FieldByName(u"FontCharset").AsString());
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("vtLFocusChanged exception: ") + What(e));
    }
}

// Stores one property of the focused language. The row is chosen by the focused entry and not by
// where the cursor happens to be, and nothing is written when no list is loaded, no entry has the
// focus or the row is gone.
void TfrmLanguageManager::WriteField(const QString &field, const QVariant &value)
{
    PVirtualNode focused = vtL->FocusedNode();
    if (!m_loaded || !focused || !LocateLanguage(NodeLanguage(focused)))
        return;
    DataSet &ds = m_host.DataModule()->dsTr;
    ds.Edit();
    ds.FieldByName(field).SetValue(value);
    ds.Post();
}

void TfrmLanguageManager::fldLIDChange()
{
    try {
        WriteField(QStringLiteral("LID"), fldLID->text());
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("fldLIDChange exception: ") + What(e));
    }
}

void TfrmLanguageManager::cmbFontNameSelect()
{
    try {
        WriteField(QStringLiteral("FontName"), cmbFontName->currentText());
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("cmbFontNameSelect exception: ") + What(e));
    }
}

void TfrmLanguageManager::cmbSizeChange()
{
    try {
        WriteField(QStringLiteral("FontSize"), LanguageFontSize(cmbSize->currentText()));
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("cmbSizeChange exception: ") + What(e));
    }
}

void TfrmLanguageManager::cmbCharsetChange()
{
    try {
        WriteField(QStringLiteral("FontCharset"), cmbCharset->currentText());
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("cmbCharsetChange exception: ") + What(e));
    }
}

// Saves all four boxes together when the selection change concerns an entry other than the focused
// one.
void TfrmLanguageManager::vtLChange(PVirtualNode node)
{
    try {
        if (!m_loaded)
            return;
        PVirtualNode focused = vtL->FocusedNode();
        if (node == focused) {
            LogMessage(QStringLiteral("vtLChange - this node is the focused one so no changes to process"));
            return;
        }
        // The target is the focused entry's row, not that of the node passed in, because the boxes
        // are filled for the entry that has the focus.
        if (!focused || !LocateLanguage(NodeLanguage(focused)))
            return;
        DataSet &ds = m_host.DataModule()->dsTr;
        ds.Edit();
        ds.FieldByName(u"LID").SetAsString(fldLID->text());
        ds.FieldByName(u"FontName").SetAsString(cmbFontName->currentText());
        ds.FieldByName(u"FontSize").SetAsInteger(LanguageFontSize(cmbSize->currentText()));
        ds.FieldByName(u"FontCharset").SetAsString(cmbCharset->currentText());
        ds.Post();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("vtLChange exception: ") + What(e));
    }
}

// Asks for the new language, has the cascade create it and closes the dialog with it as the chosen
// one. The list is not reloaded, as the dialog ends here.
void TfrmLanguageManager::btnAddLanguageClick()
{
    try {
        const QString rule(30, QLatin1Char('-'));
        LogMessage(QStringLiteral("frmLanguageManager.btnAddLanguageClick"));
        LogMessage(rule);
        LogMessage(QStringLiteral(" ADD NEW TRANSLATION LANGUAGE"));
        LogMessage(rule);
        Tdm *dm = m_host.DataModule();
        if (!dm)
            return;
        QString name, lid, other;
        bool useBase = true;
        {
            // The inner block ends the input dialog's life before the long cascade starts, which
            // is why its answers are copied into the variables outside.
            TfrmLanguagesVamo dialog(dm->db, this);
            dialog.OnHelp = [this](int topic) { m_host.ShowHelpContext(topic); };
            for (PVirtualNode n = vtL->GetFirst(); n; n = vtL->GetNext(n))
                dialog.RemoveLanguage(NodeLanguage(n));
            if (ShowModal(dialog) != mrOk)
                return;
            name = dialog.LanguageName();
            lid = dialog.LanguageID();
            useBase = dialog.UseBase();
            other = dialog.OtherTranslation();
        }
        LogMessage(QStringLiteral("New Language=") + name + QStringLiteral(", LID=") + lid);
        bool added = false;
        {
            // The busy cursor lasts for this block, so it is gone again before the dialog closes
            // or an exception reaches the handler.
            BusyCursor busy;
            LogMessage(QStringLiteral("Calling Cascade..."));
            TCascade cascade(*dm);
            added = cascade.CascadeTrChangesSPLIT(name, QStringLiteral("1.0"), other, useBase, lid);
        }
        // Without a new language the dialog stays open, and the window's language field keeps its
        // value.
        if (!added)
            return;
        m_host.Data().fldTrLanguage = name;
        LogMessage(QStringLiteral(" END OF - ADD NEW TRANSLATION LANGUAGE"));
        LogMessage(QString(38, QLatin1Char('-')));
        done(mrOk);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnAddLanguageClick exception: ") + What(e));
    }
}

// Deletes the focused language after a confirmation, first its data and then its entry, and moves
// the focus to a neighbour.
void TfrmLanguageManager::btnDeleteLanguageClick()
{
    try {
        if (!vtL->GetFirst())
            return;
        PVirtualNode node = vtL->FocusedNode();
        if (!node) {
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_SELECT_LANG_TO_DELETE"), QString(), MB_OK | MB_ICONWARNING);
            return;
        }
        if (WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_CONFIRM_DELETE_TR_LANGUAGE"), QString(),
                           MB_YESNO | MB_ICONWARNING) != IDYES)
            return;
        // A copy is needed, since the name is compared with m_shown after the node has been
        // deleted.
        const QString language = NodeLanguage(node);
        LocateLanguage(language);
        // The neighbour is found while the node is still in the list. With A, B and C, deleting B
        // moves on to C, deleting C goes back to B, and deleting a lone A leaves null.
        PVirtualNode next = vtL->GetNext(node);
        if (!next)
            next = vtL->GetPrevious(node);
        // A language whose deletion failed keeps its entry; the routine has said why.
        if (!m_host.DataModule()->DeleteTrLanguage(language))
            return;
        // Selection and focus are taken off the node before it is deleted, so that the tree does
        // not go on pointing at it.
        vtL->ClearSelection();
        vtL->SetFocusedNode(nullptr);
        vtL->DeleteNode(node);
        // Forgetting the name makes vtLFocusChanged fill the boxes afresh should a language of the
        // same name be focused later.
        if (m_shown == language)
            m_shown.clear();
        if (!next) {
            // The last language is gone, so writing is switched off and the boxes are emptied.
            // Clearing them by code raises neither textEdited nor activated, so nothing is stored
            // by it.
            m_loaded = false;
            fldLID->clear();
            for (QComboBox *box : {cmbFontName, cmbSize, cmbCharset})
                box->setCurrentIndex(-1);
        }
        // Fills the boxes for the neighbour, or with null leaves the empty list without a focus.
        FocusNode(next);
        WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_LANG_DELETED"), QString(), MB_OK | MB_ICONINFORMATION);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnDeleteLanguageClick exception: ") + What(e));
    }
}

// Also runs on a double click in the list. With an empty list or no focused entry it does nothing
// and the dialog stays open.
void TfrmLanguageManager::btnOKClick()
{
    try {
        PVirtualNode node = vtL->FocusedNode();
        if (!vtL->GetFirst() || !node)
            return;
        // Set before done, so the caller finds the name in place when the dialog returns mrOk.
        m_host.Data().fldTrLanguage = NodeLanguage(node);
        done(mrOk);
    } catch (const std::exception &) {
        WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_SELECT_LANG"), QString(), MB_OK | MB_ICONWARNING);
    }
}

void TfrmLanguageManager::btnHelpClick() { m_host.ShowHelpContext(10112); }

} // namespace qv
