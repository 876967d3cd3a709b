/*
 * Two small modal dialogs ask for a page's new HelpID or new context string and accept it once it
 * is valid and unused in both page tables. Build lays out the shared form and stores the widgets
 * in the dialog's own members, so it has to run before FormCreate puts texts on them. The OK
 * handlers test the input step by step; a failed test shows a warning and leaves the dialog open.
 * Neither dialog writes to the database: mrOk tells the caller that the text in the new-value
 * field has passed.
 */
#include "mainwindow/settings/qv_ChangePageKeys.h"

#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "data/qv_dm.h"
#include "platform/forms/Dialogs.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

namespace {

QString ChangePageKeysText(const char *key) { return LoadStrW(QLatin1String(key)); }

void Warn(const char *key) { MessageBox(ChangePageKeysText(key), ChangePageKeysText("IDS_WARNING"), MB_OK | MB_ICONWARNING); }

// The page tables compare text as the project database does (without regard to case).
bool Used(Tdm &dm, const QString &field, const QVariant &value)
{
    // Topics and popups share one set of keys, so a HelpID of 1200 held by a popup is refused for
    // a topic too. The field name goes into the SQL as text and must be a constant from this code;
    // the value is bound as a parameter.
    for (const char *table : {"Topics", "Popups"}) {
        DataSet q(&dm.db);
        q.SetCommandText(QStringLiteral("select ID from %1 where %2=:V").arg(QLatin1String(table), field));
        q.ParamByName(QStringLiteral("V")).SetValue(value);
        q.Open();
        if (!q.IsEmpty())
            return true;
    }
    return false;
}

// The pointers come in by reference because the two dialogs name their members differently. Cancel
// is wired here, while OK is left to the dialog, whose checks differ.
template <class Dialog> void Build(Dialog &d, QLabel *&labOld, QLineEdit *&fldOld, QLabel *&labNew, QLineEdit *&fldNew,
                                   QPushButton *&ok, QPushButton *&cancel, const char *oldName, const char *newName)
{
    auto *lay = new QVBoxLayout(&d);
    auto *form = new QFormLayout;
    labOld = new QLabel(&d);
    fldOld = new QLineEdit(&d);
    fldOld->setObjectName(QLatin1String(oldName));
    fldOld->setReadOnly(true);
    labNew = new QLabel(&d);
    fldNew = new QLineEdit(&d);
    fldNew->setObjectName(QLatin1String(newName));
    form->addRow(labOld, fldOld);
    form->addRow(labNew, fldNew);
    lay->addLayout(form);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ok = new QPushButton(&d);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    cancel = new QPushButton(&d);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    lay->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, &d, [&d] { d.done(mrCancel); });
    fldNew->setFocus();
}

} // namespace

bool IsValidContextString(const QString &value)
{
    for (QChar c : value) {
        const ushort u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 65 && u <= 122) || u == ' ' || u == '-'))
            return false;
    }
    return true;
}

TfrmChangeHelpID::TfrmChangeHelpID(Tdm &dm, QWidget *owner) : QDialog(owner), m_dm(dm)
{
    setObjectName(QStringLiteral("frmChangeHelpID"));
    Build(*this, labCurrent, fldOldHelpID, labNew, fldNewHelpID, btnOK, btnCancel, "fldOldHelpID", "fldNewHelpID");
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    FormCreate();
}

void TfrmChangeHelpID::FormCreate()
{
    try {
        QCoreApplication::processEvents();
        setWindowTitle(ChangePageKeysText("IDS_CHANGE_HELPID"));
        labCurrent->setText(ChangePageKeysText("IDS_CURRENT_HELPID"));
        labNew->setText(ChangePageKeysText("IDS_NEW_HELPID"));
        btnOK->setText(ChangePageKeysText("IDS_OK"));
        btnCancel->setText(ChangePageKeysText("IDS_CANCEL"));
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("TfrmChangeHelpID.FormCreate exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmChangeHelpID::btnOKClick()
{
    const QString text = fldNewHelpID->text();
    if (text.isEmpty())
        return Warn("IDS_MSG_ENTER_NEW_HELPID");
    bool ok = false;
    // toInt also fails on numbers beyond the int range, so 3000000000 gets the same warning as
    // letters do.
    const int id = text.toInt(&ok);
    if (!ok)
        return Warn("IDS_MSG_HELPID_NUMBERS_ONLY");
    if (Used(m_dm, QStringLiteral("HelpID"), id))
        return Warn("IDS_MSG_HELPID_EXISTS");
    done(mrOk);
}

TfrmChangeCS::TfrmChangeCS(Tdm &dm, QWidget *owner) : QDialog(owner), m_dm(dm)
{
    setObjectName(QStringLiteral("frmChangeCS"));
    Build(*this, lblCurrent, fldOldCS, labNewCS, fldNewCS, btnOK, btnCancel, "fldOldCS", "fldNewCS");
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    FormCreate();
}

void TfrmChangeCS::FormCreate()
{
    try {
        QCoreApplication::processEvents();
        setWindowTitle(ChangePageKeysText("IDS_CHANGE_CONTEXT_STRING"));
        lblCurrent->setText(ChangePageKeysText("IDS_CURRENT_CONTEXT_STRING"));
        labNewCS->setText(ChangePageKeysText("IDS_NEW_CONTEXT_STRING"));
        btnOK->setText(ChangePageKeysText("IDS_OK"));
        btnCancel->setText(ChangePageKeysText("IDS_CANCEL"));
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("TfrmChangeCS.FormCreate exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmChangeCS::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfrmChangeCS::FormShow()
{
    // The caret is placed before the insertion because insert() works at the caret: with "abcdef",
    // InitialCaret 3 and InitialText "X" the field reads "abcXdef". Clearing InitialText keeps a
    // second show from inserting it again.
    fldNewCS->setCursorPosition(InitialCaret);
    if (!InitialText.isEmpty()) {
        fldNewCS->insert(InitialText);
        InitialText.clear();
    }
}

void TfrmChangeCS::btnOKClick()
{
    const QString value = fldNewCS->text();
    if (value.isEmpty())
        return Warn("IDS_MSG_ENTER_CONTEXT_STRING");
    // An unchanged string ends as a cancel, before the lookup, which would find the page's own row
    // and call the string taken.
    if (value == fldOldCS->text()) {
        done(mrCancel);
        return;
    }
    if (!IsValidContextString(value))
        return Warn("IDS_MSG_CONTEXT_STRINGS_USE_AZ");
    if (Used(m_dm, QStringLiteral("ContextString"), value))
        return Warn("IDS_MSG_ENTER_UNIQUE_CONTEXT_STRING");
    done(mrOk);
}

} // namespace qv
