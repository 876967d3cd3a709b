// The text variables editor.

#include "dialogs/qv_Variables.h"

#include "common/qv_GetResponse.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "common/KxIni.h"
#include "dialogs/qv_DialogRichText.h"
#include "dialogs/qv_DialogRichTextImages.h"
#include "dialogs/qv_DialogRichTextToolbar.h"
#include "dialogs/qv_HotImage.h"
#include "dialogs/qv_InsertImage.h"
#include "platform/database/DataSet.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RVActions.h"
#include "platform/richtext/RVStyle.h"

#include <QIcon>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

namespace qv {

namespace {

// Edits the text variables of a dataset through a list and one shared editor. Moving to another
// row first writes the editor's variable back and then loads the new one, so CurrentID must name
// what the editor holds, with -1 for nothing. The list comes from a query of its own, while edits
// go through the dataset passed in, which is positioned by ID before a load, save or delete; if
// the row is gone, the list is reloaded. ListReady, m_moving and IgnoreCaret hold the handlers
// back while code changes the list or the editor.
constexpr int kHelpContextVariables = 10226;
constexpr int kVariableIdRole = Qt::UserRole + 1;

// The key itself coming back counts as not found, just like an empty text, so the user does not
// see a raw key.
QString TextOr(const QString &key, const QString &def)
{
    const QString text = LoadStrW(key);
    return text.isEmpty() || text == key ? def : text;
}

void LogVariablesFailure(const QString &routine, const std::exception &e)
{
    LogMessage(routine + QStringLiteral(" exception: ") + QString::fromUtf8(e.what()));
}

// One text style "Normal" (Arial 10), one paragraph style "Left" and one list style.
std::shared_ptr<RVStyle> VariableStyle()
{
    auto style = std::make_shared<RVStyle>();
    RVTextStyle normal;
    normal.StyleName = QStringLiteral("Normal");
    // Index 0 is replaced when the new style object already has a text style and added when it has
    // none, so Normal is style 0 either way.
    if (style->TextStyles.Count() == 0)
        style->TextStyles.Add(normal);
    else
        style->TextStyles[0] = normal;
    return style;
}

} // namespace

// Builds and wires the controls but only keeps a reference to the dataset, without reading it. The
// list and most captions are filled in by FormShow.
TfrmVariables::TfrmVariables(DataSet &dsV, QWidget *parent) : QDialog(parent), m_dsV(dsV)
{
    setObjectName(QStringLiteral("TfrmVariables"));
    setWindowTitle(QStringLiteral("Variables"));
    resize(760, 480);

    labV = new QLabel(this);
    vtV = new QListWidget(this);
    vtV->setSelectionMode(QAbstractItemView::SingleSelection);
    labDesc = new QLabel(this);
    fldDescription = new QLineEdit(this);
    xbxPlainText = new QCheckBox(this);
    xbxPlainText->setChecked(true);
    labReplace = new QLabel(this);
    cmbFont = new QComboBox(this);
    cmbSizes = new QComboBox(this);
    FillFontBox(*cmbFont);
    FillSizesBox(*cmbSizes);
    btnImage = new QToolButton(this);
    btnImage->setText(LoadStrWDef(QStringLiteral("IDS_IMAGE"), QStringLiteral("Image")));
    btnImage->setToolTip(btnImage->text());
    if (QIcon::hasThemeIcon(QStringLiteral("insert-image")))
        btnImage->setIcon(QIcon::fromTheme(QStringLiteral("insert-image")));
    rvV = new RichViewEdit(this);
    rvV->SetStyle(VariableStyle());
    btnAdd = new QPushButton(this);
    btnDelete = new QPushButton(this);
    btnOK = new QPushButton(this);
    btnCancel = new QPushButton(this);
    btnHelp = new QToolButton(this);
    btnHelp->setText(QStringLiteral("?"));
    btnOK->setDefault(true);

    auto *left = new QVBoxLayout;
    left->addWidget(labV);
    left->addWidget(vtV, 1);
    auto *listButtons = new QHBoxLayout;
    listButtons->addWidget(btnAdd);
    listButtons->addWidget(btnDelete);
    left->addLayout(listButtons);
    auto *toolbar = new QHBoxLayout;
    toolbar->addWidget(cmbFont, 2);
    toolbar->addWidget(cmbSizes, 1);
    // The bar gets the layout while it holds just the font and size boxes, so buttons appended by
    // it stand before the image button.
    FormatBar = std::make_unique<TDialogFormatBar>(this, *toolbar, [this] { return rvV; });
    toolbar->addWidget(btnImage);
    toolbar->addStretch();
    auto *right = new QVBoxLayout;
    right->addWidget(labDesc);
    right->addWidget(fldDescription);
    right->addWidget(xbxPlainText);
    right->addWidget(labReplace);
    right->addLayout(toolbar);
    right->addWidget(rvV, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(btnHelp);
    bottom->addStretch();
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);
    auto *top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addLayout(right, 2);
    auto *main = new QVBoxLayout(this);
    main->addLayout(top, 1);
    main->addLayout(bottom);

    // The signal also comes when code sets the row, and the guards leave those cases to the code
    // that did it. CurrentID still names the old entry at this point, so vtVChange can save it
    // although the list has already moved. A row of -1 saves without loading.
    connect(vtV, &QListWidget::currentRowChanged, this, [this](int row) {
        if (m_moving || !ListReady)
            return;
        // The editor still holds the variable being left: save it, then load the new one.
        vtVChange();
        if (row >= 0)
            vtVFocusChanged();
    });
    connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddVariableClick(); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { btnDeleteVariableClick(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(btnHelp, &QToolButton::clicked, this, [this] { btnHelpClick(); });
    // Qt sends activated only for a choice made by the user, not when code sets the index.
    connect(cmbFont, &QComboBox::activated, this, [this](int) { cmbFontSelect(); });
    connect(cmbSizes, &QComboBox::activated, this, [this](int) { cmbSizesSelect(); });
    rvV->OnCurTextStyleChanged = [this] { rvVCurTextStyleChanged(); };
    rvV->OnControlAction = [this](RVControlAction action, int itemNo, RVControl *control) {
        rvVControlAction(action, itemNo, control);
    };
    connect(btnImage, &QToolButton::clicked, this, [this] { btnImageClick(); });
}

// Defined here because the header only declares TDialogFormatBar, and unique_ptr needs the
// complete type to delete it.
TfrmVariables::~TfrmVariables() = default;

void TfrmVariables::SetActionsPanel(RVAControlPanel *panel)
{
    if (panel)
        panel->SetDefaultControl(rvV);
}

void TfrmVariables::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog that is hidden and shown again gets another show event; the list and the editor are
    // set up on the first one only.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TfrmVariables::FormShow()
{
    // Set here as well, so that after a direct call of FormShow a later show event does not load
    // everything a second time.
    m_shown = true;
    try {
        LoadVTree();
        setWindowTitle(LoadStrW(QStringLiteral("IDS_VARIABLES")));
        labV->setText(LoadStrW(QStringLiteral("IDS_VARIABLES")) + QLatin1Char(':'));
        labDesc->setText(LoadStrW(QStringLiteral("IDS_DESCRIPTION")) + QLatin1Char(':'));
        labReplace->setText(LoadStrW(QStringLiteral("IDS_REPLACE_WITH_THIS_TEXT")));
        btnAdd->setText(QStringLiteral("&") + LoadStrW(QStringLiteral("IDS_ADD")));
        btnDelete->setText(LoadStrW(QStringLiteral("IDS_DELETE")));
        btnOK->setText(LoadStrW(QStringLiteral("IDS_OK")));
        btnCancel->setText(LoadStrW(QStringLiteral("IDS_CANCEL")));
        xbxPlainText->setText(LoadStrW(QStringLiteral("IDS_VARIABLE_PLAIN_TEXT_ONLY")));
        btnHelp->setToolTip(TextOr(QStringLiteral("IDS_HELP"), QStringLiteral("Help")));
    } catch (const std::exception &e) {
        LogVariablesFailure(QStringLiteral("TfrmVariables.FormShow"), e);
    }
}

qint64 TfrmVariables::EntryID(int row) const
{
    const QListWidgetItem *item = vtV->item(row);
    // A row without an item gives -1, the same value CurrentID uses for no variable.
    return item ? item->data(kVariableIdRole).toLongLong() : -1;
}

void TfrmVariables::LoadVTree()
{
    // While this is false, vtVChange and vtVFocusChanged return at once, so a half-filled list
    // causes no save or load.
    ListReady = false;
    try {
        {
            const QSignalBlocker block(vtV);
            vtV->clear();
            // A separate query sorts the entries by name and leaves the position of m_dsV alone.
            DataSet list(m_dsV.GetConnection());
            list.SetCommandText(QStringLiteral("select * from Variables ORDER BY Variables.Variable"));
            list.Open();
            for (list.First(); !list.Eof(); list.Next()) {
                auto *item = new QListWidgetItem(list.FieldByName(u"Variable").AsString(), vtV);
                item->setData(kVariableIdRole, list.FieldByName(u"ID").AsInt64());
            }
        }
        // Without the reset, vtVFocusChanged would take the first entry for already loaded if it
        // had the old ID. The editor's content is not saved here; callers that want to keep it
        // must save first.
        CurrentID = -1;
        ListReady = true;
        if (vtV->count() > 0) {
            // The signal handler is held back and the load is called directly, so the first entry
            // is loaded exactly once whether or not setting the row emits a signal.
            m_moving = true;
            vtV->setCurrentRow(0);
            m_moving = false;
            vtVFocusChanged();
        } else {
            ClearEditor();
        }
    } catch (const std::exception &e) {
        // Both flags are released after a failure too, or the list would no longer react to
        // clicks.
        m_moving = false;
        ListReady = true;
        LogVariablesFailure(QStringLiteral("LoadVTree"), e);
    }
}

bool TfrmVariables::LocateVariable(qint64 id, const QString &routine)
{
    // Nothing needs to move when the dataset already stands on the row with no edit open.
    // Otherwise it is searched, refreshed and searched once more before the variable counts as
    // deleted.
    if (m_dsV.Active() && !m_dsV.IsEmpty() && m_dsV.FieldByName(u"ID").AsInt64() == id
        && m_dsV.State() == DataSetState::Browse)
        return true;
    // An edit that is still open is dropped here, before the search moves the cursor.
    if (m_dsV.State() != DataSetState::Browse)
        m_dsV.Cancel();
    if (m_dsV.Locate(QStringLiteral("ID"), id))
        return true;
    // Another author may have deleted it since the list was read: never fall back to the
    // row the dataset happens to stand on.
    m_dsV.Refresh();
    if (m_dsV.Locate(QStringLiteral("ID"), id))
        return true;
    ReportDeleted(id, routine);
    return false;
}

// Asks the table with a fresh query, so the answer does not depend on the rows or the position of
// m_dsV.
bool TfrmVariables::ExistsInDatabase(qint64 id)
{
    DataSet q(m_dsV.GetConnection());
    q.SetCommandText(QStringLiteral("select ID from Variables where ID = :I"));
    q.ParamByName(QStringLiteral("I")).SetValue(id);
    q.Open();
    return !q.IsEmpty();
}

void TfrmVariables::ReportDeleted(qint64 id, const QString &routine)
{
    LogMessage(routine + QStringLiteral(": Variable ID ") + QString::number(id) + QStringLiteral(" no longer exists"));
    WideMessageBoxDef(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_VARIABLE_NO_LONGER_EXISTS"),
                      QStringLiteral("This Variable has been deleted by another author. The list of Variables will be reloaded."),
                      QString(), MB_OK | MB_ICONWARNING, this);
    // Clearing comes first: it sets CurrentID to -1, so no later save aims at the missing row. The
    // refresh must precede LoadVTree, which loads the first entry through m_dsV.
    ClearEditor();
    m_dsV.Refresh();
    LoadVTree();
}

void TfrmVariables::ClearEditor()
{
    // Emptying the document can move the caret; the flag keeps the font and size boxes from
    // following it.
    IgnoreCaret = true;
    CurrentID = -1;
    m_valueUnreadable = false;
    rvV->Clear();
    rvV->Format();
    // An emptied editor must not count as an edited value.
    rvV->SetModified(false);
    fldDescription->clear();
    IgnoreCaret = false;
}

void TfrmVariables::vtVFocusChanged()
{
    try {
        const int row = vtV->currentRow();
        if (!ListReady || row < 0)
            return;
        const qint64 id = EntryID(row);
        // The entry is already in the editor, and loading it again would throw away edits not yet
        // saved.
        if (id == CurrentID)
            return;
        // On false the list has already been reloaded, and that reload has called this method
        // again for its first entry, so there is nothing left to do for the old ID.
        if (!LocateVariable(id, QStringLiteral("vtVFocusChanged")))
            return;
        // Set only once the dataset stands on the row, so that a later save finds the variable the
        // editor shows.
        CurrentID = id;
        IgnoreCaret = true;
        rvV->Clear();
        // The keys are controls of the previous document. The map must be empty before LoadRVF,
        // because rvVControlAction fills it again for the images of the new value.
        m_pictures.clear();
        m_valueUnreadable = false;
        const QByteArray value = m_dsV.FieldByName(u"ReplaceWith").AsBytes();
        if (!value.isEmpty()) {
            // A value that fails to load leaves the editor empty, yet the description and the
            // plain-text flag are still shown. The flag set here keeps that empty text from
            // replacing the stored bytes on the next save.
            try {
                rvV->LoadRVF(value);
            } catch (const std::exception &e) {
                rvV->Clear();
                m_valueUnreadable = true;
                LogMessage(QStringLiteral("LoadRVFFromStream ABC56 exception: ") + QString::fromUtf8(e.what()));
            }
        }
        rvV->Format();
        // Loading is not an edit: with the mark left on, merely leaving the entry would write it
        // back and give it a new Modified time.
        rvV->SetModified(false);
        rvV->moveCursor(QTextCursor::Start);
        fldDescription->setText(m_dsV.FieldByName(u"Description").AsString());
        xbxPlainText->setChecked(m_dsV.FieldByName(u"PlainText").AsBoolean());
        IgnoreCaret = false;
        // Caret events were ignored during the load, so the boxes and buttons are brought in line
        // once here.
        rvVCurTextStyleChanged();
    } catch (const std::exception &e) {
        IgnoreCaret = false;
        LogVariablesFailure(QStringLiteral("vtVFocusChanged"), e);
    }
}

// Writes the editor to the row of CurrentID, which may differ from the list's current row. Nothing
// is posted when value, description and flag are all unchanged.
void TfrmVariables::SaveCurrentVariable(const QString &routine)
{
    if (CurrentID < 0)
        return;
    const qint64 id = CurrentID;
    if (!LocateVariable(id, routine))
        return;
    LogMessage(QStringLiteral("vtVChange: Saving Changes to Variable: ") + m_dsV.FieldByName(u"Variable").AsString());
    const bool valueChanged = rvV->Modified();
    if (!valueChanged && fldDescription->text() == m_dsV.FieldByName(u"Description").AsString()
        && xbxPlainText->isChecked() == m_dsV.FieldByName(u"PlainText").AsBoolean())
        return;
    try {
        if (m_dsV.State() == DataSetState::Browse)
            m_dsV.Edit();
        // A value that could not be read stays as stored until the author edits it.
        if (valueChanged || !m_valueUnreadable) {
            // Styles the text does not use are removed before it is serialised, so they are not
            // stored with the value.
            rvV->DeleteUnusedStyles(true, true, true);
            m_dsV.FieldByName(u"ReplaceWith").SetAsBytes(rvV->SaveRVF());
            m_valueUnreadable = false;
        }
        // Only an edited value renews the time; a new description or plain-text flag alone leaves
        // it as it was.
        if (valueChanged)
            m_dsV.FieldByName(u"Modified").SetAsDateTime(QDateTime::currentDateTime());
        m_dsV.FieldByName(u"Description").SetAsString(fldDescription->text());
        m_dsV.FieldByName(u"PlainText").SetAsBoolean(xbxPlainText->isChecked());
        m_dsV.Post();
        rvV->SetModified(false);
    } catch (const DatabaseError &) {
        // Changed or deleted by another author meanwhile: keep their row as it is.
        if (m_dsV.State() != DataSetState::Browse)
            m_dsV.Cancel();
        // The table tells the two failures apart: a missing row is reported and the list reloaded,
        // while for a row that still exists the exception goes on to the caller.
        if (!ExistsInDatabase(id)) {
            ReportDeleted(id, routine);
            return;
        }
        throw;
    }
}

void TfrmVariables::vtVChange()
{
    try {
        // Without a list or an open connection there is nothing to save to, so the step is passed
        // over rather than logged as an error.
        if (!ListReady || vtV->count() == 0 || !m_dsV.GetConnection() || !m_dsV.GetConnection()->Connected())
            return;
        SaveCurrentVariable(QStringLiteral("vtVChange"));
    } catch (const std::exception &e) {
        LogVariablesFailure(QStringLiteral("vtVChange"), e);
    }
}

void TfrmVariables::FocusEntry(int row)
{
    // The currentRowChanged handler does the work, so asking for the row that is already current
    // saves and loads nothing.
    vtV->setCurrentRow(row);
}

void TfrmVariables::btnAddVariableClick()
{
    try {
        TfrmGetResponse prompt(this);
        prompt.setWindowTitle(LoadStrW(QStringLiteral("IDS_NEW_VARIABLE")));
        prompt.lblTitle->setText(LoadStrW(QStringLiteral("IDS_VARIABLE_NAME")));
        prompt.btnHelp->setVisible(false);
        if (ShowModal(prompt) != mrOk)
            return;
        const QString answer = prompt.editText->text();
        if (answer.isEmpty())
            return;
        // Variables are stored in placeholder form, so the check for duplicates uses that form
        // too: the answer NAME is looked up as [$NAME]. The bare answer becomes the first
        // description.
        const QString placeholder = QStringLiteral("[$") + answer + QLatin1Char(']');
        DataSet check(m_dsV.GetConnection());
        check.SetCommandText(QStringLiteral("select ID from Variables where Variable = :V"));
        check.ParamByName(QStringLiteral("V")).SetValue(placeholder);
        check.Open();
        if (!check.IsEmpty()) {
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_VARIABLE_MUST_BE_UNIQUE"), QString(),
                           MB_OK | MB_ICONWARNING, this);
            return;
        }
        // The variable being left is saved before the new row moves the dataset.
        vtVChange();
        IgnoreCaret = true;
        m_dsV.Append();
        m_dsV.FieldByName(u"Variable").SetAsString(placeholder);
        m_dsV.FieldByName(u"Description").SetAsString(answer);
        m_dsV.Post();
        // Read after Post, when the row has been stored; this ID ties the list entry to its row.
        const qint64 id = m_dsV.FieldByName(u"ID").AsInt64();
        auto *item = new QListWidgetItem(placeholder);
        item->setData(kVariableIdRole, id);
        {
            // The entry goes to the end of the list for now; the next LoadVTree puts it in its
            // place by name.
            const QSignalBlocker block(vtV);
            vtV->addItem(item);
        }
        m_moving = true;
        vtV->setCurrentRow(vtV->count() - 1);
        m_moving = false;
        // Loads the new row into the editor and, once done, turns caret tracking back on, which
        // was switched off before the append.
        vtVFocusChanged();
        vtV->scrollToItem(item);
        rvV->setFocus();
    } catch (const std::exception &e) {
        m_moving = false;
        IgnoreCaret = false;
        LogVariablesFailure(QStringLiteral("btnAddVariableClick"), e);
    }
}

void TfrmVariables::btnDeleteVariableClick()
{
    try {
        const int row = vtV->currentRow();
        if (vtV->count() == 0 || row < 0)
            return;
        if (WideMessageBox(QStringLiteral("IDS_CONFIRM"), QStringLiteral("IDS_MSG_CONFIRM_DELETE_ITEM"),
                           QStringLiteral("IDS_VARIABLE"), MB_YESNO | MB_ICONQUESTION, this)
            != IDYES)
            return;
        const qint64 id = EntryID(row);
        if (!LocateVariable(id, QStringLiteral("btnDeleteVariableClick")))
            return;
        m_dsV.Delete();
        // With CurrentID back at -1, nothing tries to save the deleted variable, and the next
        // entry counts as not yet loaded.
        ClearEditor();
        // The entry below takes over, or the one above if the last was deleted. Of three entries,
        // deleting row 1 gives next 2, which becomes 1 once the row is gone; deleting row 2 gives
        // 1, which stays 1.
        const int next = row + 1 < vtV->count() ? row + 1 : row > 0 ? row - 1 : 0;
        const int nextAfterRemoval = next > row ? next - 1 : next;
        // Removing the current item changes the current row by itself, so the handler is held back
        // until the wanted row is set. takeItem hands the item over to the caller, which must
        // delete it.
        m_moving = true;
        delete vtV->takeItem(row);
        if (vtV->count() > 0)
            vtV->setCurrentRow(nextAfterRemoval);
        m_moving = false;
        if (vtV->count() > 0)
            vtVFocusChanged();
    } catch (const std::exception &e) {
        m_moving = false;
        LogVariablesFailure(QStringLiteral("btnDeleteVariableClick"), e);
    }
}

void TfrmVariables::btnOKClick()
{
    try {
        if (vtV->count() == 0) {
            done(mrOk);
            return;
        }
        IgnoreCaret = true;
        SaveCurrentVariable(QStringLiteral("btnOKClick"));
        ProcessMessages();
    } catch (const std::exception &e) {
        LogVariablesFailure(QStringLiteral("btnOKClick"), e);
    }
    done(mrOk);
}

void TfrmVariables::btnHelpClick() { ShowProgramHelp(kHelpContextVariables, this); }

void TfrmVariables::rvVCurTextStyleChanged()
{
    if (IgnoreCaret)
        return;
    try {
        // UpdatingBoxes is passed along so that cmbFontSelect and cmbSizesSelect can tell a box
        // that follows the caret from a choice by the author.
        CaretToBoxes(*rvV, *cmbFont, *cmbSizes, UpdatingBoxes);
        FormatBar->CaretToButtons();
    } catch (const std::exception &e) {
        LogVariablesFailure(QStringLiteral("rvVCurTextStyleChanged"), e);
    }
}

void TfrmVariables::cmbFontSelect()
{
    if (UpdatingBoxes)
        return;
    try {
        ApplyFontBox(*rvV, *cmbFont);
    } catch (const std::exception &e) {
        LogVariablesFailure(QStringLiteral("cmbRvFontsChange"), e);
    }
}

void TfrmVariables::cmbSizesSelect()
{
    if (UpdatingBoxes)
        return;
    try {
        ApplySizeBox(*rvV, *cmbSizes);
    } catch (const std::exception &e) {
        LogVariablesFailure(QStringLiteral("cmbRvFontSizeChange"), e);
    }
}

void TfrmVariables::btnImageClick()
{
    RunInsertImageCommand(*rvV, this);
    rvV->setFocus();
}

void TfrmVariables::rvVControlAction(RVControlAction action, int, RVControl *control)
{
    // Only the event after a load matters here; the editor's other control events pass without
    // effect.
    if (action != rvcaAfterRVFLoad || !control)
        return;
    try {
        HotImageDressing how;
        how.ImagesFolder = kxIni ? kxIni->DirSharedImages : QString();
        DressedImage dressed = DressHotImageAfterLoad(*control, how);
        // The registered image class paints its own picture; the host keeps a copy too.
        if (auto *image = dynamic_cast<TqvHotImage *>(control))
            image->Picture = dressed.Picture;
        // Moved last, because the image above needed its own copy first. A null picture is not
        // entered, so PictureOf gives nullptr for that control.
        if (!dressed.Picture.isNull())
            m_pictures[control] = std::move(dressed.Picture);
    } catch (const std::exception &e) {
        LogVariablesFailure(QStringLiteral("rvScrollControlAction"), e);
    }
}

// The pointer leads into the map, so it holds only until another entry is loaded and the map is
// cleared.
const QImage *TfrmVariables::PictureOf(const RVControl *control) const
{
    auto it = m_pictures.find(control);
    return it == m_pictures.end() ? nullptr : &it->second;
}

} // namespace qv
