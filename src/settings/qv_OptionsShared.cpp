#include "settings/qv_OptionsShared.h"

#include "common/qv_GetResponse.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "data/qv_DataHost.h"
#include "data/qv_dm.h"
#include "platform/forms/Dialogs.h"
#include "platform/system/SystemInfo.h"
#include "settings/qv_PickTopic.h"

#include <QComboBox>
#include <QFile>
#include <QSignalBlocker>

namespace qv {

TOptionsSeams &OptionsSeams()
{
    static TOptionsSeams seams;
    return seams;
}

void ShowOptionsHelp(QWidget *owner, int helpContext)
{
    try {
        if (OptionsSeams().ShowHelp) {
            OptionsSeams().ShowHelp(owner, helpContext);
            return;
        }
        const QString help = ProgramFolder() + QStringLiteral("/Quorvane.chm");
        if (!QFile::exists(help)) {
            MessageBox(QStringLiteral("The help file [") + help + QStringLiteral("] was not found."), QStringLiteral("Quorvane"));
            return;
        }
        if (!DisplayHelpContext(help, helpContext))
            MessageBox(QStringLiteral("No viewer for the help file [") + help +
                           QStringLiteral("] could be started. Install xchm to read it."),
                       QStringLiteral("Quorvane"));
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("btnHelpClick"), QString::fromUtf8(e.what()));
    }
}

bool PickTopic(QWidget *owner, QString &contextString)
{
    return PickTopic(owner, contextString, LoadStrW(QStringLiteral("IDS_PICK_TOPIC")));
}

bool PickTopic(QWidget *owner, QString &contextString, const QString &caption)
{
    if (OptionsSeams().PickTopic)
        return OptionsSeams().PickTopic(owner, contextString, caption);
    if (!dm)
        return false;
    std::unique_ptr<TfrmPickTopic> picker;
    {
        BusyCursor busy;
        picker = std::make_unique<TfrmPickTopic>(*dm, owner);
    }
    picker->setWindowTitle(caption.isEmpty() ? LoadStrW(QStringLiteral("IDS_PICK_TOPIC")) : caption);
    if (ShowModal(*picker) != mrOk)
        return false;
    contextString = picker->fldLinkTo->text();
    return true;
}

const QStringList &LanguageListIds()
{
    static const QStringList ids = QStringLiteral(
        "0401 0801 0c01 1001 1401 1801 1c01 2001 2401 2801 2c01 3001 3401 3801 3c01 4001 0402 0403 0404 0804 0c04 "
        "1004 1404 0405 0406 0407 0807 0c07 1007 1407 0408 0409 0809 0c09 1009 1409 1809 1c09 2009 2409 2809 2c09 "
        "3009 3409 040a 080a 0c0a 100a 140a 180a 1c0a 200a 240a 280a 2c0a 300a 340a 380a 3c0a 400a 440a 480a 4c0a "
        "500a 040b 040c 080c 0c0c 100c 140c 180c 040d 040e 040f 0410 0810 0411 0412 0413 0813 0414 0814 0415 0416 "
        "0816 0418 0419 041a 081a 0c1a 041b 041c 041d 081d 041e 041f 0420 0421 0422 0423 0424 0425 0426 0427 0827 "
        "0429 042a 042b 042c 082c 042d 042f 0436 0437 0438 0439 043e 083e 043f 0441 0443 0843 0444 0445 0446 0447 "
        "0448 0449 044a 044b 044c 044d 044e 044f 0457").split(QLatin1Char(' '));
    return ids;
}

const QStringList &CharsetListNumbers()
{
    static const QStringList numbers = QStringLiteral("0 178 179 186 136 1 238 134 161 129 177 77 255 254 204 128 2 222 162 130 163")
                                           .split(QLatin1Char(' '));
    return numbers;
}

const QStringList &FontSizeList()
{
    static const QStringList sizes =
        QStringLiteral("8 9 10 11 12 14 16 18 20 22 24 26 28 36 48 72").split(QLatin1Char(' '));
    return sizes;
}

void FillLanguageList(QComboBox *list)
{
    const QSignalBlocker block(list);
    list->clear();
    for (const QString &id : LanguageListIds())
        list->addItem(LoadStrW(QStringLiteral("IDS_LANG_") + id));
    list->setCurrentIndex(-1);
}

void FillCharsetList(QComboBox *list)
{
    const QSignalBlocker block(list);
    list->clear();
    for (const QString &n : CharsetListNumbers())
        list->addItem(LoadStrW(QStringLiteral("IDS_CHARSET_") + n));
    list->setCurrentIndex(-1);
}

void FillSizeList(QComboBox *list)
{
    const QSignalBlocker block(list);
    list->clear();
    list->addItems(FontSizeList());
    list->setCurrentIndex(-1);
}

void SelectExactText(QComboBox *list, const QString &text)
{
    const QSignalBlocker block(list);
    int found = -1;
    for (int i = 0; i < list->count() && found < 0; ++i)
        if (list->itemText(i) == text)
            found = i;
    list->setCurrentIndex(found);
}

bool LocateWindow(DataSet &windows, const QString &name)
{
    if (!windows.Active())
        windows.Open();
    for (windows.First(); !windows.Eof(); windows.Next())
        if (windows.FieldByName(u"Name").AsString() == name)
            return true;
    return false;
}

bool WindowNameExists(Tdm &dm, const QString &name)
{
    DataSet &w = dm.dsW;
    if (!w.Active())
        w.Open();
    for (w.First(); !w.Eof(); w.Next())
        if (w.FieldByName(u"Name").AsString().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

namespace {

// The defaults of a new window, shared by the WinHelp and the HTML Help fields.
void SetNewWindowDefaults(DataSet &w, const QString &name, const QString &title, int width, int height)
{
    auto set = [&w](const char16_t *field, bool on) { w.FieldByName(field).SetAsBoolean(on); };
    w.FieldByName(u"Name").SetAsString(name);
    w.FieldByName(u"Title").SetAsString(title);
    w.FieldByName(u"BackColorNonscroll").SetAsInteger(16750950);
    w.FieldByName(u"BackColorScroll").SetAsInteger(16777215);
    w.FieldByName(u"Left").SetAsInteger(0);
    w.FieldByName(u"Top").SetAsInteger(0);
    w.FieldByName(u"Width").SetAsInteger(width);
    w.FieldByName(u"Height").SetAsInteger(height);
    for (const char16_t *f : {u"WAutoSizeHeight", u"WBHelpTopics", u"WBOptions", u"WBBrowse", u"HShowButtonBarAndContents",
                              u"HSyncContentsAndTopics", u"HSavePosition", u"HShowSearchTab", u"HShowAdvancedSearch",
                              u"HBHideShow", u"HBBack", u"HBForward", u"HBPrint", u"HBOptions", u"HSDialogFrame",
                              u"HSThickFrame", u"HSBorder"})
        set(f, true);
    w.FieldByName(u"HContentsWidth").SetAsInteger(200);
    w.FieldByName(u"HDefaultTab").SetAsInteger(0);
}

} // namespace

void EnsureMainWindow(TDataHost &host, Tdm &dm)
{
    DataSet &w = dm.dsW;
    if (!w.Active())
        w.Open();
    if (!w.IsEmpty())
        return;
    w.Append();
    SetNewWindowDefaults(w, QStringLiteral("Main"), host.fldHelpTitle, 500, 400);
    w.Post();
}

QStringList RefreshWindowNames(TDataHost &host, Tdm &dm)
{
    host.LoadWindowNames();
    EnsureMainWindow(host, dm);
    QStringList names{QString()};
    DataSet &w = dm.dsW;
    for (w.First(); !w.Eof(); w.Next())
        names << w.FieldByName(u"Name").AsString();
    return names;
}

QString AskNewWindowName(QWidget *owner, Tdm &dm, const QString &tooLongTitleKey)
{
    TfrmGetResponse prompt(owner);
    prompt.setWindowTitle(LoadStrW(QStringLiteral("IDS_NEW_WINDOW")));
    prompt.lblTitle->setText(LoadStrW(QStringLiteral("IDS_NEW_WINDOW_NAME")));
    prompt.editText->setText(QString());
    prompt.btnHelp->setVisible(false);
    if (ShowModal(prompt) != mrOk)
        return {};
    const QString name = prompt.editText->text();
    if (name.isEmpty())
        return {};
    if (name.size() > 8) {
        WideMessageBox(tooLongTitleKey, QStringLiteral("IDS_WINDOW_LIMIT8"), QString(), MB_OK | MB_ICONWARNING, owner);
        return {};
    }
    if (WindowNameExists(dm, name)) {
        WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_WINDOW_EXISTS"), QString(), MB_OK | MB_ICONWARNING, owner);
        return {};
    }
    return name;
}

bool InsertNewWindow(Tdm &dm, const QString &name, const QString &title)
{
    DataSet &w = dm.dsW;
    try {
        dm.db.BeginTrans();
        try {
            w.Append();
            SetNewWindowDefaults(w, name, title, 300, 400);
            w.Post();
            dm.db.CommitTrans();
            return true;
        } catch (const std::exception &e) {
            LogMessage(QStringLiteral("btnAddWindowClick Commit exception: ") + QString::fromUtf8(e.what()));
            if (w.State() == DataSetState::Edit || w.State() == DataSetState::Insert)
                w.Cancel();
            dm.db.RollbackTrans();
            LogMessage(QStringLiteral("Rolled Back Transaction"));
        }
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("btnAddWindowClick"), QString::fromUtf8(e.what()));
    }
    return false;
}

bool AskAndDeleteWindow(QWidget *owner, Tdm &dm, const QString &name, const QString &mainRefusedTitleKey)
{
    if (name == QLatin1String("Main")) {
        WideMessageBox(mainRefusedTitleKey, QStringLiteral("IDS_CANNOT_DELETE_MAIN_WINDOW"), QString(), MB_OK, owner);
        return false;
    }
    if (WideMessageBox(QStringLiteral("IDS_CONFIRM"), QStringLiteral("IDS_CONFIRM_DELETE_WINDOW"), QString(),
                       MB_YESNO | MB_ICONQUESTION, owner) == IDNO)
        return false;
    // A name without a row (the empty entry, a name gone meanwhile) deletes nothing.
    if (!LocateWindow(dm.dsW, name))
        return false;
    dm.dsW.Delete();
    dm.dsW.Refresh();
    return true;
}

} // namespace qv
