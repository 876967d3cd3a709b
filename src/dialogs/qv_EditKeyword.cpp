/*
 * Asks for a new text for a keyword and closes with mrOk only when that text is not empty and
 * collides with no keyword of the Keys table. The constructor builds the controls, has FormCreate
 * set the captions and then fixes the size. The caller puts the current keyword into labCurrent
 * before OK can be pressed, because btnOKClick passes that label's text to UpdatedKeywordTaken.
 * Nothing is written to the database here; the accepted text stays in fldKeyword.
 */
#include "dialogs/qv_EditKeyword.h"

#include "common/qv_FormParts.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "dialogs/qv_DialogButtons.h"
#include "data/qv_dm.h"
#include "platform/forms/Dialogs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qv {

// With "Printer" as the current keyword, "printer" is free unless Keys also holds that exact text,
// while "Scanner" in Keys blocks "scanner". An empty list blocks nothing.
bool UpdatedKeywordTaken(const QStringList &keywords, const QString &current, const QString &updated)
{
    for (const QString &k : keywords) {
        if (k == updated)
            return true;
        if (k != current && QString::compare(k, updated, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

TfrmEditKeyword::TfrmEditKeyword(QWidget *parent) : QDialog(parent ? parent : MainWindow())
{
    setObjectName(QStringLiteral("TfrmEditKeyword"));
    auto *grid = new QGridLayout(this);
    labCurrentCaption = new QLabel(this);
    labCurrent = new QLabel(this);
    labCurrent->setObjectName(QStringLiteral("labCurrent"));
    QFont bold = labCurrent->font();
    bold.setBold(true);
    labCurrent->setFont(bold);
    labKeyword = new QLabel(this);
    fldKeyword = new QLineEdit(this);
    fldKeyword->setObjectName(QStringLiteral("fldKeyword"));
    labNote = new QLabel(this);
    labNote->setWordWrap(true);
    grid->addWidget(labCurrentCaption, 0, 0);
    grid->addWidget(labCurrent, 0, 1);
    grid->addWidget(labKeyword, 1, 0, 1, 2);
    grid->addWidget(fldKeyword, 2, 0, 1, 2);
    grid->addWidget(labNote, 3, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    AddOkCancelRow(grid, 4, this, btnOK, btnCancel);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    FormCreate();
    // The height comes from the size hint, so this has to follow FormCreate: captions set later
    // would not be counted in it.
    setFixedSize(420, sizeHint().height());
    CentreOnMainWindow(this);
}

void TfrmEditKeyword::FormCreate()
{
    try {
        setWindowTitle(LoadStrW(QStringLiteral("IDS_EDIT_KEYWORD")));
        labCurrentCaption->setText(LoadStrW(QStringLiteral("IDS_CURRENT_KEYWORD")) + QStringLiteral(":"));
        labKeyword->setText(LoadStrW(QStringLiteral("IDS_UPDATED_KEYWORD")));
        labNote->setText(LoadStrW(QStringLiteral("IDS_THIS_WILL_UPDATE_ALL_TOPICS_KEYWORD")));
        btnOK->setText(LoadStrW(QStringLiteral("IDS_OK")));
        btnCancel->setText(LoadStrW(QStringLiteral("IDS_CANCEL")));
    } catch (const std::exception &) {
        // The captions stay as they are; the dialog works without them.
    }
}

void TfrmEditKeyword::btnOKClick()
{
    try {
        const QString updated = fldKeyword->text();
        if (updated.isEmpty()) {
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_NO_KEYWORD"), QString(),
                           MB_OK | MB_ICONWARNING, this);
            fldKeyword->setFocus();
            return;
        }
        // Without a data module the list stays empty, and any text that is not empty is then
        // accepted.
        QStringList keywords;
        if (dm) {
            DataSet keys(&dm->db);
            keys.SetCommandText(QStringLiteral("select Keyword from Keys"));
            keys.Open();
            for (keys.First(); !keys.Eof(); keys.Next())
                keywords.append(keys.FieldByName("Keyword").AsString());
        }
        if (UpdatedKeywordTaken(keywords, labCurrent->text(), updated)) {
            WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_KEYWORD_EXISTS"), QString(),
                           MB_OK | MB_ICONINFORMATION, this);
            // The dialog stays open with the typed text, so the user can change it and press OK
            // again.
            return;
        }
        done(mrOk);
    } catch (const std::exception &e) {
        // An exception on the way skips done(), so the dialog stays open and no unchecked text is
        // accepted.
        LogErrorLine(QStringLiteral("frmEditKeyword.btnOKClick"), QString::fromUtf8(e.what()));
    }
}

void TfrmEditKeyword::reject() { done(mrCancel); }

} // namespace qv
