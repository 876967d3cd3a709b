/*
 * Lets the user enter an anchor name with an optional HelpID, and supplies the text format, checks
 * and button layout as free functions besides. An anchor is kept as one string, "name [id]" or the
 * bare name, which AnchorText builds and SplitAnchorText takes apart. On OK the fields pass
 * through AnchorInputAccepted, which shows the first problem CheckAnchorInput finds; accepted
 * input is added to ExistingAnchors and the dialog closes. Whether the advanced row shows is kept
 * in the settings file, read when the dialog is built and written by each layout.
 */
#include "dialogs/qv_EditAnchor.h"

#include "dialogs/qv_InsertImage.h"

#include "common/mz_IniFuncs.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "platform/forms/Dialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

namespace qv {

namespace {
constexpr int kHelpContextEditAnchor = 10377;

// Compares against ASCII ranges on purpose of the rule A-Z, a-z and 0-9: a letter such as "é" is
// refused, though Unicode counts it as a letter.
bool IsAnchorChar(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}
} // namespace

QString AnchorText(const QString &name, const QString &helpID)
{
    // "Intro" with "12" gives "Intro [12]"; with an empty HelpID or "0" it stays "Intro".
    if (helpID.isEmpty() || helpID == QStringLiteral("0"))
        return name;
    return name + QStringLiteral(" [") + helpID + QStringLiteral("]");
}

// Returns an empty string for good input, otherwise the message for the first rule broken, in this
// order: name missing, anchor already present, character not allowed, HelpID not valid.
QString CheckAnchorInput(const QString &name, const QString &helpID, const QStringList &existing, bool zeroIsNone)
{
    if (name.isEmpty())
        return LoadStrWDef(QStringLiteral("IDS_MSG_ENTER_BOOKMARK"), QStringLiteral("Please type in a new Anchor or press Cancel"));
    // zeroIsNone decides how a HelpID of "0" is compared: as the bare "Intro" when true, as "Intro
    // [0]" when false. An empty HelpID gives the bare name either way.
    const QString text = zeroIsNone || helpID.isEmpty() ? AnchorText(name, helpID)
                                                        : name + QStringLiteral(" [") + helpID + QStringLiteral("]");
    if (existing.contains(text, Qt::CaseInsensitive))
        return LoadStrWDef(QStringLiteral("IDS_MSG_BOOKMARK_EXISTS"),
                           QStringLiteral("This Anchor already exists. Please clear the New Anchor field and type in a "
                                          "unique one. Thank you"));
    for (QChar c : name)
        if (!IsAnchorChar(c))
            return LoadStrWDef(QStringLiteral("IDS_MSG_BOOKMARKS_USE_AZ"),
                               QStringLiteral("Anchors can only contain letters and numbers, i.e. A-Z and 0-9. Please "
                                              "re-enter your Anchor using only letters and numbers. Thank you."));
    if (!helpID.isEmpty()) {
        // toLongLong skips surrounding spaces, so " 12" would convert; comparing with the trimmed
        // text refuses it. Numbers too large for 64 bits leave ok false. A HelpID of 0 passes.
        bool ok = false;
        const qint64 v = helpID.toLongLong(&ok);
        // Below 0 is no HelpID either, as the message says.
        if (!ok || v < 0 || helpID.trimmed() != helpID)
            return LoadStrWDef(QStringLiteral("IDS_HELPID_GREATER_ZERO"), QStringLiteral("A HelpID must be a number, greater than 0"));
    }
    return QString();
}

void SplitAnchorText(const QString &text, QString &name, QString &helpID)
{
    // "Intro [12]" splits at 5 into "Intro" and "12]", and chop removes the bracket. The last
    // character is cut unchecked, so text with " [" must end in "]". Text without " [" gets the
    // HelpID "0", which AnchorText leaves out again.
    const int at = text.indexOf(QStringLiteral(" ["));
    if (at < 0) {
        name = text;
        helpID = QStringLiteral("0");
        return;
    }
    // The name is everything before " [", spaces included (imported anchors may hold them).
    name = text.left(at);
    helpID = text.mid(at + 2);
    helpID.chop(1);
}

TfrmEditAnchor::TfrmEditAnchor(const TAnchorDialogEnv &env, QWidget *parent) : QDialog(parent), m_env(env)
{
    setObjectName(QStringLiteral("frmEditAnchor"));
    lblBookmark = new QLabel(this);
    lblBookmark->setGeometry(10, 12, 80, 20);
    fldBookmark = new QLineEdit(this);
    fldBookmark->setObjectName(QStringLiteral("fldBookmark"));
    fldBookmark->setGeometry(90, 10, 300, 24);
    lblHelpID = new QLabel(QStringLiteral("HelpID:"), this);
    lblHelpID->setGeometry(10, 44, 80, 20);
    fldHelpID = new QLineEdit(this);
    fldHelpID->setObjectName(QStringLiteral("fldHelpID"));
    fldHelpID->setGeometry(90, 42, 100, 24);
    btnGetHelpID = new QPushButton(this);
    btnGetHelpID->setObjectName(QStringLiteral("btnGetHelpID"));
    btnGetHelpID->setGeometry(406, 42, 90, 25);
    btnHelp = new QToolButton(this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    btnHelp->setText(QStringLiteral("?"));
    btnAdvanced = new QPushButton(this);
    btnAdvanced->setObjectName(QStringLiteral("btnAdvanced"));
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // Enter in one of the fields presses OK.
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(btnGetHelpID, &QPushButton::clicked, this, [this] { btnGetHelpIDClick(); });
    connect(btnAdvanced, &QPushButton::clicked, this, [this] { btnAdvancedClick(); });
    connect(btnHelp, &QToolButton::clicked, this, [this] { btnHelpClick(); });
    // Comes last because it sets captions on the widgets and lays them out, so all of them must
    // exist.
    FormCreate();
}

void TfrmEditAnchor::FormCreate()
{
    try {
        setWindowTitle(LoadStrWDef(QStringLiteral("IDS_EDIT_ANCHOR"), QStringLiteral("Edit Anchor")));
        lblBookmark->setText(LoadStrWDef(QStringLiteral("IDS_BOOKMARK:"), QStringLiteral("Anchor:")));
        btnGetHelpID->setText(LoadStrWDef(QStringLiteral("IDS_GET_HELPID"), QStringLiteral("&Get HelpID")));
        // Without loaded UI strings, OK and Cancel keep the captions the constructor gave them.
        const bool english = !EnglishUIStrings || EnglishUIStrings->isEmpty();
        if (!english) {
            btnOK->setText(LoadStrWDef(QStringLiteral("IDS_OK"), QStringLiteral("OK")));
            btnCancel->setText(LoadStrWDef(QStringLiteral("IDS_CANCEL"), QStringLiteral("Cancel")));
        }
        // Follows the captions, because the layout measures the buttons by their text.
        SetAdvancedOptions(AnchorAdvancedOptionsShown(m_env.settingsFile));
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("TfrmBookmarks.FormCreate exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmEditAnchor::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // A dialog can receive several show events; m_shown lets FormShow run for the first one only.
    if (!m_shown)
        FormShow();
}

void TfrmEditAnchor::FormShow()
{
    m_shown = true;
    btnHelp->setToolTip(LoadStrWDef(QStringLiteral("IDS_HELP"), QStringLiteral("Help")));
}

// The check together with its warning box: true means the caller may go on, false means the user
// has already been told why not.
bool AnchorInputAccepted(const QString &name, const QString &helpID, const QStringList &existing, bool zeroIsNone)
{
    const QString problem = CheckAnchorInput(name, helpID, existing, zeroIsNone);
    if (problem.isEmpty())
        return true;
    MessageBox(problem, LoadStrWDef(QStringLiteral("IDS_WARNING"), QStringLiteral("Warning")), MB_OK | MB_ICONWARNING);
    return false;
}

QString AnchorAdvancedCaption(bool shown)
{
    const bool english = !EnglishUIStrings || EnglishUIStrings->isEmpty();
    // The caption names what the next click does, so it reads "Hide" while the options are shown.
    const QString def = shown ? QStringLiteral("&Hide Advanced Options") : QStringLiteral("&Show Advanced Options");
    if (english)
        return def;
    return LoadStrWDef(shown ? QStringLiteral("IDS_HIDE_ADVANCED_OPTIONS") : QStringLiteral("IDS_SHOW_ADVANCED_OPTIONS"), def);
}

bool AnchorAdvancedOptionsShown(const QString &settingsFile)
{
    // Only a stored 1 counts as shown; a missing entry reads as 0 and keeps the options hidden.
    return ReadIniInteger(settingsFile, QStringLiteral("IDE"), QStringLiteral("AnchorsShowAdvancedOptions"), 0) == 1;
}

void LayOutAnchorDialog(QDialog &dialog, const TAnchorButtonRow &row, QPushButton *cancel, QPushButton *ok,
                        QPushButton *advanced, QToolButton *help, bool shown, const QString &settingsFile)
{
    advanced->setText(AnchorAdvancedCaption(shown));
    // The row's measures are the least: a caption longer than its button (another language,
    // the longer of the two advanced captions) widens the button, and the window with it;
    // OK and Cancel keep their distances from each other and from the right edge.
    const int buttonWidth = std::max({row.ButtonWidth, ok->sizeHint().width(), cancel->sizeHint().width()});
    const int advancedWidth = std::max(row.AdvancedWidth, advanced->sizeHint().width());
    // Both gaps come from the row's own measures. With a width of 442, CancelX 341, OkX 263 and
    // ButtonWidth 75, rightGap is 26 and between is 3.
    const int rightGap = row.Size.width() - (row.CancelX + row.ButtonWidth);
    const int between = row.CancelX - (row.OkX + row.ButtonWidth);
    // Adds up the row from left to right. With those gaps, AdvancedX 58 and an advanced width of
    // 180, buttons of 75 need 420 and the window stays at 442; buttons of 100 need 470 and widen
    // it.
    const int width = std::max(row.Size.width(), row.AdvancedX + advancedWidth + between + 2 * buttonWidth + between + rightGap);
    dialog.setFixedSize(width, row.Size.height());
    const int y = row.Size.height() - 40;
    // Placed from the right edge inwards, so extra width goes to the space before OK and not
    // between the buttons.
    const int cancelX = width - rightGap - buttonWidth;
    cancel->setGeometry(cancelX, y, buttonWidth, 25);
    ok->setGeometry(cancelX - between - buttonWidth, y, buttonWidth, 25);
    advanced->setGeometry(row.AdvancedX, y, advancedWidth, 25);
    help->setGeometry(10, y, 25, 25);
    // Written on every layout, so the first one, made while the dialog is built, stores the value
    // just read.
    WriteIniInteger(settingsFile, QStringLiteral("IDE"), QStringLiteral("AnchorsShowAdvancedOptions"), shown ? 1 : 0);
}

void TfrmEditAnchor::SetAdvancedOptions(bool shown)
{
    // The heights 173 and 142 also tell the two states apart: btnAdvancedClick compares the height
    // with 150, so one row must stay above that and the other at or below it.
    static const TAnchorButtonRow advanced{{534, 173}, 432, 354, 75, 149, 180}, plain{{442, 142}, 341, 263, 75, 58, 180};
    LayOutAnchorDialog(*this, shown ? advanced : plain, btnCancel, btnOK, btnAdvanced, btnHelp, shown, m_env.settingsFile);
    // The button ends at 496, beyond the 442 of the plain window, so it is shown only with the
    // advanced row.
    btnGetHelpID->setVisible(shown);
}

void TfrmEditAnchor::btnAdvancedClick()
{
    // A height of up to 150 means the plain row is showing, so the click turns the advanced one
    // on; otherwise it turns it off.
    SetAdvancedOptions(height() <= 150);
}

void TfrmEditAnchor::btnOKClick()
{
    try {
        // Refused input returns with the dialog still open and the fields unchanged, ready to be
        // corrected.
        if (!AnchorInputAccepted(fldBookmark->text(), fldHelpID->text(), ExistingAnchors, false))
            return;
        // Added before the dialog closes, so after mrOk the caller finds the new anchor last in
        // ExistingAnchors.
        ExistingAnchors.append(AnchorText(fldBookmark->text(), fldHelpID->text()));
        done(mrOk);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("btnOKClick exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmEditAnchor::btnGetHelpIDClick()
{
    // A HelpID already entered is kept; only an empty field or "0" is filled.
    if (!fldHelpID->text().isEmpty() && fldHelpID->text() != QStringLiteral("0"))
        return;
    // Without a nextHelpID callback the field gets 0.
    fldHelpID->setText(QString::number(m_env.nextHelpID ? m_env.nextHelpID() : 0));
}

void TfrmEditAnchor::btnHelpClick() { ShowProgramHelp(kHelpContextEditAnchor, this); }

} // namespace qv
