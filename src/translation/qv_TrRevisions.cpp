/*
 * Shows the revisions held by a dataset as a list and, for the chosen one, its dates, log and
 * editable notes. The dataset belongs to the caller and its cursor is moved here, so each read or
 * write of a row first goes through LocateRevision. FormShow fills the texts and the list on the
 * first show; after that a change of the current row first saves the notes of the row being left
 * and then loads the new one. Saving takes the text from the one notes editor, so this order must
 * be kept. OK saves the notes of the revision still on show.
 */
#include "translation/qv_TrRevisions.h"

#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "platform/database/DataSet.h"
#include "platform/database/Field.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/richtext/formats/RVPrint.h"
#include "platform/system/Exception.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>

namespace qv {

namespace {
// SaveNotes asks this so as not to call Edit on a row that is already being edited or inserted.
bool TrRevisionsEditing(const DataSet &ds) { return ds.State() == DataSetState::Edit || ds.State() == DataSetState::Insert; }
} // namespace

// Only builds the widgets and connects them; no row is read before FormShow. The reference to the
// dataset is kept, so the dataset must outlive the dialog.
TfrmTrRevisions::TfrmTrRevisions(DataSet &dsTrR, QWidget *owner) : QDialog(owner), m_ds(dsTrR)
{
    setObjectName(QStringLiteral("TfrmTrRevisions"));
    setModal(true);
    resize(760, 520);
    auto *form = new QFormLayout;
    labLanguage = new QLabel(this);
    labAdded = new QLabel(this);
    labModified = new QLabel(this);
    fldLanguage = new QLineEdit(this);
    fldAdded = new QLineEdit(this);
    fldModified = new QLineEdit(this);
    for (QLineEdit *e : {fldLanguage, fldAdded, fldModified})
        e->setReadOnly(true);
    form->addRow(labLanguage, fldLanguage);
    form->addRow(labAdded, fldAdded);
    form->addRow(labModified, fldModified);
    vtR = new QListWidget(this);
    vtR->setObjectName(QStringLiteral("vtR"));
    vtR->setMaximumWidth(140);
    pc = new QTabWidget(this);
    // The pages are created without a parent, and addTab below makes them children of the tab
    // widget.
    tsLog = new QWidget;
    tsNotes = new QWidget;
    rvR = new RichViewEdit(tsLog);
    rvR->setReadOnly(true);
    rvNotes = new RichViewEdit(tsNotes);
    (new QVBoxLayout(tsLog))->addWidget(rvR);
    (new QVBoxLayout(tsNotes))->addWidget(rvNotes);
    pc->addTab(tsLog, QStringLiteral("Log"));
    pc->addTab(tsNotes, QStringLiteral("Notes"));
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnPrint = new QPushButton(QStringLiteral("&Print"), this);
    btnHelp = new QPushButton(QStringLiteral("?"), this);
    btnOK->setDefault(true);
    auto *body = new QHBoxLayout;
    body->addWidget(vtR);
    body->addWidget(pc, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnHelp);
    buttons->addWidget(btnPrint);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addLayout(body, 1);
    lay->addLayout(buttons);

    // When the signal arrives the list already reports the new row, but the notes editor still
    // holds the old revision's text. Going from row 0 to row 2, vtRChange(0) stores the notes
    // under the revision of row 0, and only then does vtRFocusChanged(2) replace them. In the
    // reverse order row 0 would receive the notes of row 2.
    connect(vtR, &QListWidget::currentRowChanged, this, [this](int row) {
        if (m_focused >= 0 && m_focused != row)
            vtRChange(m_focused);
        m_focused = row;
        vtRFocusChanged(row);
    });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    // Closes without saving the notes on show. Notes stored earlier by a change of row stay in the
    // dataset.
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { btnPrintClick(); });
    connect(btnHelp, &QPushButton::clicked, this, [this] {
        if (OnHelp)
            OnHelp(10148);
    });
}

// Qt can send a show event more than once, for instance after the dialog was hidden, and m_shown
// keeps a later one from reloading the list over notes being edited.
void TfrmTrRevisions::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TfrmTrRevisions::FormShow()
{
    try {
        setWindowTitle(LoadStrW(QStringLiteral("IDS_TRANSLATION_REVISIONS")));
        labLanguage->setText(LoadStrW(QStringLiteral("IDS_CURRENT_LANGUAGE")));
        labAdded->setText(LoadStrW(QStringLiteral("IDS_REVISION_ADDED")));
        labModified->setText(LoadStrW(QStringLiteral("IDS_REVISION_MODIFIED")));
        pc->setTabText(0, LoadStrW(QStringLiteral("IDS_LOG")));
        pc->setTabText(1, LoadStrW(QStringLiteral("IDS_NOTES")));
        btnOK->setText(LoadStrW(QStringLiteral("IDS_OK")));
        btnCancel->setText(LoadStrW(QStringLiteral("IDS_CANCEL")));
        btnHelp->setToolTip(LoadStrWDef(QStringLiteral("IDS_HELP"), QStringLiteral("Help")));
        // Stops the row handlers from acting until LoadVRTree has found at least one revision.
        m_loaded = false;
        LoadVRTree();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("TfrmTrRevisions.FormShow exception: ") + What(e));
    }
}

// Rebuilds the list from the dataset and shows the revision named in Preselect, or the first one
// if that name is empty or not found.
void TfrmTrRevisions::LoadVRTree()
{
    try {
        // Clearing the list and setting the row would otherwise emit currentRowChanged and run the
        // save and load handlers on a half-built list. The blocker lasts to the end of the try
        // block, so the first revision is shown by a direct call below.
        const QSignalBlocker block(vtR);
        vtR->clear();
        m_focused = -1;
        // Without this a reload would take the revision shown last as still current and skip
        // filling the fields.
        m_lastShown.clear();
        // The loop leaves the cursor past the last row; LocateRevision brings it back when a
        // revision is shown.
        if (m_ds.Active())
            for (m_ds.First(); !m_ds.Eof(); m_ds.Next())
                vtR->addItem(m_ds.FieldByName(u"TrRevision").AsString());
        if (vtR->count() == 0)
            return;
        m_loaded = true;
        int row = 0;
        if (!Preselect.isEmpty())
            for (int i = 0; i < vtR->count(); ++i)
                if (vtR->item(i)->text() == Preselect) {
                    row = i;
                    break;
                }
        vtR->setCurrentRow(row);
        // Set by hand because the blocked signal does not reach the handler that normally does it.
        // The next change of row needs it to know whose notes to save.
        m_focused = row;
        vtRFocusChanged(row);
    } catch (const std::exception &e) {
        QApplication::restoreOverrideCursor();
        LogMessage(QStringLiteral("LoadVRTree exception: ") + What(e));
    }
}

// Puts the cursor on the named revision and tells whether it is really there. The search is
// skipped when the cursor already stands on that name, and the name is read again at the end
// rather than relying on the search. An inactive or empty dataset gives false.
bool TfrmTrRevisions::LocateRevision(const QString &name)
{
    if (!m_ds.Active())
        return false;
    if (m_ds.Eof() || m_ds.Bof() || m_ds.FieldByName(u"TrRevision").AsString() != name)
        m_ds.Locate(QStringLiteral("TrRevision"), name);
    return !m_ds.IsEmpty() && m_ds.FieldByName(u"TrRevision").AsString() == name;
}

// The list reports row -1 when it has no current item, and the range check ends the call there.
void TfrmTrRevisions::vtRFocusChanged(int row)
{
    if (!m_loaded || row < 0 || row >= vtR->count())
        return;
    try {
        LogMessage(QStringLiteral("vtRFocusChanged: Loading a Revision"));
        const QString name = vtR->item(row)->text();
        if (!LocateRevision(name)) {
            LogMessage(QStringLiteral("Danger dm.dsTrRTrRevision.AsString <> NodeData.Title"));
            return;
        }
        // Tested after LocateRevision, so the cursor is moved in any case, while the editors keep
        // their content, unsaved notes included.
        if (name == m_lastShown)
            return;
        m_lastShown = name;
        fldLanguage->setText(m_ds.FieldByName(u"TrLanguage").AsString());
        fldAdded->setText(QLocale::system().toString(m_ds.FieldByName(u"Added").AsDateTime(), QLocale::ShortFormat));
        fldModified->setText(QLocale::system().toString(m_ds.FieldByName(u"ModifiedDateTime").AsDateTime(), QLocale::ShortFormat));
        // Empty bytes give an empty editor. Content that cannot be read also leaves it empty, and
        // is logged under the code passed in, which tells the log from the notes. The modified
        // flag is cleared last so that loading does not count as an edit when btnOKClick looks at
        // it.
        const auto load = [](RichViewEdit *ed, const QByteArray &bytes, const QString &code) {
            ed->Clear();
            try {
                if (!bytes.isEmpty())
                    ed->LoadRVF(bytes);
            } catch (const std::exception &e) {
                ed->Clear();
                LogMessage(QStringLiteral("LoadRVFFromStream ") + code + QStringLiteral(" exception: ") + What(e));
                WriteLogLine(QStringLiteral("* EXCEPT LoadRVFFromStream ") + code + QStringLiteral(": ") + What(e), 3);
            }
            ed->Format();
            ed->SetModified(false);
        };
        load(rvR, m_ds.FieldByName(u"Log").AsBytes(), QStringLiteral("ABC73"));
        load(rvNotes, m_ds.FieldByName(u"Notes").AsBytes(), QStringLiteral("ABC74"));
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("vtRFocusChanged exception: ") + What(e));
    }
}

// Writes the notes editor into the row of the given revision and posts it; if that row cannot be
// found, nothing is written. The editor must still hold that revision's text. Exceptions are left
// to the two callers, which log them.
void TfrmTrRevisions::SaveNotes(const QString &revision)
{
    if (!LocateRevision(revision))
        return;
    if (!TrRevisionsEditing(m_ds))
        m_ds.Edit();
    // Styles the text no longer uses are dropped before the stream is made, so they are not stored
    // with it.
    rvNotes->DeleteUnusedStyles(true, true, true);
    m_ds.FieldByName(u"Notes").SetAsBytes(rvNotes->SaveRVF());
    rvNotes->SetModified(false);
    m_ds.Post();
}

// Stores the notes of the row being left whether or not they were modified, unlike btnOKClick.
void TfrmTrRevisions::vtRChange(int leaving)
{
    if (!m_loaded || leaving < 0 || leaving >= vtR->count())
        return;
    try {
        // Nothing is being left while the given row is still the current one. During
        // currentRowChanged the list already returns the new row, so a real change passes this
        // test.
        if (leaving == vtR->currentRow()) {
            LogMessage(QStringLiteral("vtRChange - this node is the focused one so no changes to process"));
            return;
        }
        const QString name = vtR->item(leaving)->text();
        LogMessage(QStringLiteral("vtRChange: ") + name);
        SaveNotes(name);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("vtRChange exception: ") + What(e));
    }
}

// The revision on show has not been left, so vtRChange has not stored its latest notes and they
// are saved here, if modified. An exception while saving is logged and the dialog still closes
// with mrOk.
void TfrmTrRevisions::btnOKClick()
{
    try {
        if (rvNotes->Modified() && vtR->currentItem())
            SaveNotes(vtR->currentItem()->text());
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("vtRChange exception: ") + What(e));
    }
    ProcessMessages();
    done(mrOk);
}

void TfrmTrRevisions::btnPrintClick()
{
    try {
        // The open tab decides what is printed: the log on its own page, otherwise the notes as
        // they stand in the editor, saved or not.
        RichViewEdit *doc = pc->currentWidget() == tsLog ? rvR : rvNotes;
        // A handler set by the caller takes the place of the built-in preview, and an exception it
        // throws is reported in the same way.
        if (ShowPreview) {
            ShowPreview(*doc);
            return;
        }
        RVPrint print;
        print.AssignSource(doc->GetDocument());
        print.Preview(this, windowTitle());
    } catch (const std::exception &e) {
        // The author asked for the preview: say why none comes.
        LogErrorLine(QStringLiteral("TfrmTrRevisions.btnPrintClick"), What(e));
        MessageBox(LoadStrWExV(QStringLiteral("IDS_REVISIONS_NOT_SHOWN"), What(e),
                               QStringLiteral("The revisions could not be shown for printing: %s")),
                   LoadStrWDef(QStringLiteral("IDS_WARNING"), QStringLiteral("Warning")), MB_OK | MB_ICONWARNING);
    }
}

} // namespace qv
