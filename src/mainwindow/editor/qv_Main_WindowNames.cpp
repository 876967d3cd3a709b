// The project's window names (at least "Main") for the lists that offer them, and the
// AutoLink defaults a project gets once.

#include "mainwindow/qv_Main.h"

#include "common/qv_Log.h"
#include "data/qv_PropertyNumbers.h"
#include "data/qv_dm.h"
#include "settings/qv_AutoLinkSettings.h"
#include "platform/database/DataSet.h"
#include "platform/database/Field.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"
#include "mainwindow/settings/qv_MainProps.h"
#include "platform/system/Exception.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

namespace qv {

namespace {

// Appends entries to a one-entry-a-line list: the first continues the last line.
void AddListEntries(RichViewEdit &list, const QStringList &entries)
{
    // The entries are added to a document taken from the list, and the list shows them only after
    // LoadDocument and Format below.
    RVDocument doc = list.GetDocument();
    bool first = true;
    for (const QString &e : entries) {
        // In a list with content the first entry gets -1 and joins the last line, while the
        // following ones get 0 and start their own. In an empty list the first gets 0 as well.
        doc.AddNL(e, 0, first && !doc.IsEmpty() ? -1 : 0);
        first = false;
    }
    list.LoadDocument(doc);
    list.Format();
}
} // namespace

void TfrmMain::LoadWindowNames()
{
    LogMessage(QStringLiteral("LoadWindowNames"));
    try {
        // Without an open database or the box to fill there is nothing to do.
        if (!dm || !dm->db.Connected() || !fldIndexWindow)
            return;
        DataSet &w = dm->dsW;
        if (!w.Active())
            w.Open();
        // Only an empty table gets the default window; existing rows are never changed here.
        if (w.IsEmpty()) {
            w.Append();
            auto set = [&w](const char16_t *name, const QVariant &v) { w.FieldByName(QStringView(name)).SetValue(v); };
            set(u"Name", QStringLiteral("Main"));
            set(u"Title", fldHelpTitleEdit ? fldHelpTitleEdit->text() : QString());
            set(u"BackColorNonscroll", 16750950);
            set(u"BackColorScroll", 16777215);
            set(u"Left", 0);
            set(u"Top", 0);
            set(u"Width", 500);
            set(u"Height", 400);
            set(u"HContentsWidth", 200);
            set(u"HDefaultTab", 0);
            // These flags are set only where the column exists, while the values above go through
            // FieldByName and expect theirs to be there.
            for (const char16_t *flag : {u"WAutoSizeHeight", u"WBHelpTopics", u"WBOptions", u"WBBrowse", u"HSavePosition",
                                         u"HShowButtonBarAndContents", u"HSyncContentsAndTopics", u"HShowSearchTab",
                                         u"HShowAdvancedSearch", u"HBHideShow", u"HBBack", u"HBForward", u"HBPrint",
                                         u"HBOptions", u"HSBorder", u"HSDialogFrame", u"HSThickFrame"})
                if (Field *f = w.FindField(QStringView(flag)))
                    f->SetAsBoolean(true);
            // The new row must be stored before the loop below walks the table to fill the box.
            w.Post();
        }
        fldIndexWindow->clear();
        // The blank entry at index 0 comes before the window names, so the box can also stand for
        // no window.
        fldIndexWindow->addItem(QString());
        for (w.First(); !w.Eof(); w.Next())
            fldIndexWindow->addItem(w.FieldByName(u"Name").AsString());
        // Comes last, so that the properties form takes its names from a table that already holds
        // at least one window.
        if (frmMainProps)
            frmMainProps->AssignWindowNames();
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("LoadWindowNames exception: ") + What(e));
    }
}

void TfrmMain::AutoLinkAddDefaultProperties()
{
    try {
        // This dialog is never shown; its lists and SaveChanges are used to store the defaults.
        TfrmAutoLinkSettings dlg(this);
        QApplication::processEvents();
        // The entries are added to whatever the lists already hold, which is why the caller checks
        // the AutoLinkInitialised mark first.
        AddListEntries(*dlg.rvNetPrefixes, {QStringLiteral("http:"), QStringLiteral("www."), QStringLiteral("https:"),
                                            QStringLiteral("mailto:")});
        AddListEntries(*dlg.rvEmailExtensions,
                       {QStringLiteral(".com"), QStringLiteral(".biz"), QStringLiteral(".info"), QStringLiteral(".co.uk"),
                        QStringLiteral(".net"), QStringLiteral(".us"), QStringLiteral(".fr"), QStringLiteral(".de"),
                        QStringLiteral(".nl")});
        // Only once the defaults are stored: a failed run (logged by SaveChanges) tries again next time.
        if (dlg.SaveChanges())
            SetProjectProperty(pp::AutoLinkInitialised, QStringLiteral("Yes"));
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("AutoLinkAddDefaultProperties exception: ") + What(e));
        SiMain().LogError(QStringLiteral("* EXCEPT AutoLinkAddDefaultProperties: ") + What(e));
    }
}

void TfrmMain::mnuAutoLinkSettingsClick()
{
    try {
        // The project is saved before its properties are read and the dialog opens.
        btnSaveProjectClick();
        // Anything but the exact text Yes, including a property never set, counts as not
        // initialised.
        if (GetProjectProperty(pp::AutoLinkInitialised) != QLatin1String("Yes"))
            AutoLinkAddDefaultProperties();
        // A new dialog, created after the defaults have been stored, and not the hidden one that
        // wrote them.
        TfrmAutoLinkSettings dlg(this);
        ShowModal(dlg);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("frmAutoLinkSettings exception: ") + What(e));
        SiMain().LogError(QStringLiteral("* EXCEPT frmAutoLinkSettings: ") + What(e));
    }
}

} // namespace qv
