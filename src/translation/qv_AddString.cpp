/*
 * Asks for a string's ID and text and accepts the dialog only when both pass the checks; it stores
 * nothing itself. The constructor builds the widgets with built-in captions and FormCreate then
 * replaces most of them with loaded texts. Showing the dialog or editing the text refreshes the
 * size label. OK requires both fields and a text under 256 characters, then looks for clashes: in
 * the data set when EditMode is on, otherwise in the tree. EditMode and OldStringID are only read
 * here, so they must be set before OK is pressed.
 */
#include "translation/qv_AddString.h"

#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "pages/qv_PageNodeData.h"
#include "platform/database/DataSet.h"
#include "platform/forms/Dialogs.h"
#include "platform/tree/VirtualTree.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace qv {

namespace {
void Warn(const QString &key, const QString &parameter = QString())
{
    WideMessageBox(QStringLiteral("IDS_WARNING"), key, parameter, MB_OK | MB_ICONWARNING);
}
} // namespace

// Both pointers are kept for the check in btnOKClick, so what they point to must outlive the
// dialog's use. Either may be null; the search that needs it is then skipped.
TfrmAddString::TfrmAddString(VirtualTree *list, DataSet *strings, QWidget *parent)
    : QDialog(parent), m_list(list), m_strings(strings)
{
    setObjectName(QStringLiteral("frmAddString"));
    setModal(true);
    labStringID = new QLabel(QStringLiteral("StringID:"), this);
    labString = new QLabel(QStringLiteral("String:"), this);
    labStringSize = new QLabel(this);
    labStringSize->setObjectName(QStringLiteral("labStringSize"));
    fldStringID = new QLineEdit(this);
    fldStringID->setObjectName(QStringLiteral("fldStringID"));
    fldString = new QLineEdit(this);
    fldString->setObjectName(QStringLiteral("fldString"));
    // The field takes far more than the 255 characters OK allows, so an overlong paste is not cut
    // off there but shown with its real size and refused later.
    fldString->setMaxLength(32767);
    // Never shown: it only carries an existing StringID on its way to the clipboard in btnOKClick.
    fldCopy = new QLineEdit(this);
    fldCopy->setObjectName(QStringLiteral("fldCopy"));
    fldCopy->hide();
    btnPaste = new QToolButton(this);
    btnPaste->setObjectName(QStringLiteral("btnPaste"));
    btnPaste->setText(QStringLiteral("Paste"));
    btnPaste2 = new QToolButton(this);
    btnPaste2->setObjectName(QStringLiteral("btnPaste2"));
    btnPaste2->setText(QStringLiteral("Paste"));
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnHelp = new QPushButton(QStringLiteral("Help"), this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    btnHelp->hide();
    btnHelp->setEnabled(false);
    auto *grid = new QGridLayout;
    grid->addWidget(labStringID, 0, 0);
    grid->addWidget(fldStringID, 0, 1);
    grid->addWidget(btnPaste, 0, 2);
    grid->addWidget(labString, 1, 0);
    grid->addWidget(fldString, 1, 1);
    grid->addWidget(btnPaste2, 1, 2);
    grid->addWidget(labStringSize, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnHelp);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *root = new QVBoxLayout(this);
    root->addLayout(grid);
    root->addLayout(buttons);
    resize(520, 150);
    connect(fldString, &QLineEdit::textChanged, this, [this] { fldStringChange(); });
    connect(btnPaste, &QToolButton::clicked, this, [this] { btnPasteClick(); });
    connect(btnPaste2, &QToolButton::clicked, this, [this] { btnPaste2Click(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Has to come last, as it writes to the widgets created above.
    FormCreate();
}

void TfrmAddString::FormCreate()
{
    setWindowTitle(LoadStrW(QStringLiteral("IDS_ADD_STRING")));
    labString->setText(LoadStrW(QStringLiteral("IDS_STRING")) + QLatin1Char(':'));
    btnPaste->setToolTip(LoadStrW(QStringLiteral("IDS_PASTE")));
    btnPaste2->setToolTip(LoadStrW(QStringLiteral("IDS_PASTE")));
    btnOK->setText(LoadStrW(QStringLiteral("IDS_OK")));
    btnCancel->setText(LoadStrW(QStringLiteral("IDS_CANCEL")));
}

void TfrmAddString::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfrmAddString::FormShow() { ShowSize(false); }

// The label turns red at exactly the size OK refuses: 255 is dark blue, 256 is red. The two limits
// must be changed together. Showing the dialog passes false, which leaves the colour as it was.
void TfrmAddString::ShowSize(bool colour)
{
    const int length = int(fldString->text().size());
    labStringSize->setText(LoadStrWV(QStringLiteral("IDS_CURRENT_STRING_SIZE"), QString::number(length)));
    if (colour) {
        QPalette p = labStringSize->palette();
        p.setColor(QPalette::WindowText, length < 256 ? QColor(0, 0, 128) : QColor(255, 0, 0));
        labStringSize->setPalette(p);
    }
}

void TfrmAddString::fldStringChange() { ShowSize(true); }

void TfrmAddString::btnPasteClick()
{
    fldStringID->setFocus();
    fldStringID->paste();
}

void TfrmAddString::btnPaste2Click()
{
    // paste inserts at the cursor or replaces the selection, so text already in the field may
    // remain. The change also triggers the size label.
    fldString->setFocus();
    fldString->paste();
}

void TfrmAddString::btnOKClick()
{
    // Keeps exceptions from leaving the slot and entering Qt's event loop. The dialog then stays
    // open and the failure is only logged.
    try {
        const QString id = fldStringID->text(), text = fldString->text();
        if (id.isEmpty() || text.isEmpty()) {
            Warn(QStringLiteral("IDS_MSG_FILL_IN_STRING"));
            return;
        }
        if (text.size() >= 256) {
            Warn(QStringLiteral("IDS_MSG_STRING_OVER_255"), QString::number(text.size()));
            return;
        }
        if (EditMode) {
            // An unchanged ID skips the search, because the string's own row would match it. Equal
            // texts are not looked for when editing.
            if (id != OldStringID && m_strings && m_strings->Active()) {
                // Rows are numbered from 1 up to and including RecordCount.
                for (int row = 1; row <= m_strings->RecordCount(); ++row)
                    if (m_strings->RowValue(row, m_strings->FieldByName(u"StringID")).toString() == id) {
                        Warn(QStringLiteral("IDS_MSG_STRING_ID_USED_BEFORE"));
                        return;
                    }
            }
            accept();
            return;
        }
        LogMessage(QStringLiteral("Checking if strings used before..."));
        // Every entry's StringID is tested; an accepted equal text only waives the text test.
        bool textWaived = false;
        for (PVirtualNode n = m_list ? m_list->GetFirst() : nullptr; n; n = m_list->GetNext(n)) {
            const TPageNodeData *rec = m_list->GetNodeData<TPageNodeData>(n);
            if (!rec)
                continue;
            // The comparison is exact, so "Msg1" and "msg1" count as different IDs.
            if (rec->Title == id) {
                Warn(QStringLiteral("IDS_MSG_STRING_ID_USED_BEFORE"));
                return;
            }
            // The question comes up at most once. After a yes the walk goes on, since a later
            // entry may still hold the same ID.
            if (!textWaived && rec->OriginalText == text) {
                const int answer = WideMessageBox(QStringLiteral("IDS_CONFIRM"), QStringLiteral("IDS_MSG_STRING_USED_BEFORE"),
                                                  QLatin1Char('"') + rec->Title + QLatin1Char('"'), MB_YESNO | MB_ICONQUESTION);
                if (answer != IDYES) {
                    // The StringID already holding the text goes to the clipboard.
                    fldCopy->setText(rec->Title);
                    fldCopy->selectAll();
                    if (QClipboard *board = QApplication::clipboard())
                        board->setText(fldCopy->text());
                    fldStringID->setFocus();
                    return;
                }
                textWaived = true;
            }
        }
        LogMessage(QStringLiteral("Finished Checking"));
        accept();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("TfrmAddString.btnOKClick exception: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace qv
