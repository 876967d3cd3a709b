/*
 * Keeps the docking table of the translation pages and the registry that reaches them by form
 * name. Pages may be made late: most registry calls first run Make, which executes the stored
 * maker once, and the maker registers its pages through Own. Dock then walks the table, moves the
 * root panel of a registered page into its host panel and hands its editors to the window's hooks.
 * The remaining operations pass a call on to the pages by name, or to the whole list; a name
 * without a page is skipped silently.
 */
#include "translation/qv_TrPages.h"

#include "platform/richtext/RichViewEdit.h"
#include "translation/qv_MainTrDoc.h"
#include "translation/qv_MainTrDocHF.h"
#include "translation/qv_MainTrDocMember.h"
#include "translation/qv_MainTrDocTitles.h"
#include "translation/qv_MainTrGeneral.h"
#include "translation/qv_MainTrWeb.h"
#include "translation/qv_TrPageKit.h"

#include <QBoxLayout>
#include <QFrame>
#include <QWidget>

namespace qv {

// Row order is docking order and log order. A row with a HostForm looks for its host panel on that
// page, so the holder must be registered, though it need not be docked yet: the three general
// sub-pages come before TfrmMainTrGeneral itself.
const std::vector<TTrDockRow> &TrDockTable()
{
    static const std::vector<TTrDockRow> rows = {
        {"Loading Tr Index Controls", "TfrmMainTrIndex", {}, "pnlMainTrIndexParent", {}, false, false},
        {"Loading Tr Variables Controls", "TfrmMainTrV", {}, "pnlMainTrVParent", {"rvTrV", "rvTrVOriginal"}, false, false},
        {"Loading Tr General Controls - Windows", "TfrmMainTrGeneralW", "TfrmMainTrGeneral", "pnlTrGeneralWParent", {},
         false, false},
        {"Loading Tr General Controls - Titles", "TfrmMainTrGeneralTitles", "TfrmMainTrGeneral", "pnlTrGeneralTitlesParent",
         {}, false, false},
        {"Loading Tr General Controls - Author", "TfrmMainTrGeneralAuthor", "TfrmMainTrGeneral", "pnlTrGeneralAuthorParent",
         {}, false, false},
        {"Loading Tr General Controls", "TfrmMainTrGeneral", {}, "pnlMainTrGeneralParent", {}, false, false},
        {"Loading Tr Doc Titles Controls", "TfrmMainTrDocTitles", "TfrmMainTrDoc", "pnlTrDocTitlesParent", {}, false, true},
        {"Loading Tr Doc Header Footer Controls", "TfrmMainTrDocHeaderFooter", "TfrmMainTrDoc", "pnlTrDocHeaderFooterParent",
         {"rvTrHeaderOriginal", "rvTrHeader", "rvTrFooterOriginal", "rvTrFooter"}, false, false},
        {"Loading Tr Doc Front Cover Controls", "TfrmMainTrDocFC", "TfrmMainTrDoc", "pnlTrDocFCParent",
         {"rvTrFrontCoverOriginal", "rvTrFrontCover"}, true, true},
        {"Loading Tr Doc Appendix Controls", "TfrmMainTrDocAppendix", "TfrmMainTrDoc", "pnlTrDocAppendixParent",
         {"rvTrAppendixOriginal", "rvTrAppendix"}, true, true},
        {"Loading Tr Doc Back Cover Controls", "TfrmMainTrDocBC", "TfrmMainTrDoc", "pnlTrDocBCParent",
         {"rvTrBackCoverOriginal", "rvTrBackCover"}, true, true},
        {"Loading Tr Doc Foreword Controls", "TfrmMainTrDocFW", "TfrmMainTrDoc", "pnlTrDocFWParent",
         {"rvTrForewordOriginal", "rvTrForeword"}, true, true},
        {"Loading Tr Doc Controls", "TfrmMainTrDoc", {}, "pnlMainTrDocParent", {}, false, false},
        {"Loading Tr Web Controls", "TfrmMainTrWeb", {}, "pnlMainTrWebParent", {"rvTrWebOriginal", "rvTrWeb"}, false, true},
        {"Loading Tr Strings Controls", "TfrmMainTrStrings", {}, "pnlMainTrStringsParent", {}, false, false},
    };
    return rows;
}

void TTrPageRegistry::MakeOnFirstUse(std::function<void(TTrPageRegistry &)> make) { m_make = std::move(make); }

void TTrPageRegistry::Make() const
{
    if (!m_make)
        return;
    // Cleared first: a page being made may look for the pages made before it.
    const auto make = std::move(m_make);
    // A moved-from std::function has an unspecified state, so it is emptied explicitly. The nested
    // Make calls that Own and Find issue while the maker runs then return at once instead of
    // recursing.
    m_make = nullptr;
    make(const_cast<TTrPageRegistry &>(*this));
}

// A form name occurs at most once in the list. A null page just removes the entry. A replaced page
// that the registry owns stays alive in m_owned, so pointers to it held elsewhere remain valid
// until the registry goes.
void TTrPageRegistry::Add(const QString &form, TTrPage *page)
{
    std::erase_if(m_pages, [&form](const auto &p) { return p.first == form; });
    if (page)
        m_pages.emplace_back(form, page);
}

void TTrPageRegistry::Register(const QString &form, TTrPage *page)
{
    // A page registered over one still to be made replaces it, as it would a made one.
    Make();
    Add(form, page);
}

void TTrPageRegistry::Own(const QString &form, std::unique_ptr<TTrPage> page)
{
    Make();
    // The raw pointer is listed before ownership moves; after the move, page.get() would be null.
    Add(form, page.get());
    if (page)
        m_owned.push_back(std::move(page));
}

QWidget *TTrPage::Control(const QString &name)
{
    QWidget *root = RootPanel();
    if (!root)
        return nullptr;
    // findChild searches only below the root, so the root's own name is compared separately.
    return root->objectName() == name ? root : root->findChild<QWidget *>(name);
}

void TTrPageRegistry::Unregister(const QString &form)
{
    // Without making the pages first, a later Make would register the form again and undo the
    // removal.
    Make();
    std::erase_if(m_pages, [&form](const auto &p) { return p.first == form; });
}

TTrPage *TTrPageRegistry::Find(const QString &form) const
{
    Make();
    for (const auto &[name, page] : m_pages)
        if (name == form)
            return page;
    return nullptr;
}

void TTrPageRegistry::Dock(const DockHooks &hooks)
{
    Make();
    for (const TTrDockRow &row : TrDockTable()) {
        if (hooks.Log)
            hooks.Log(row.LogLine);
        TTrPage *page = Find(row.Form);
        if (!page)
            continue;
        // Runs even if no host panel turns up below; only an unregistered page skips it.
        if (row.Prepare)
            page->PrepareControls();
        QWidget *host = nullptr;
        if (row.HostForm.isEmpty())
            host = hooks.MainHostPanel ? hooks.MainHostPanel(row.HostPanel) : nullptr;
        else if (TTrPage *holder = Find(row.HostForm))
            host = holder->HostPanel(row.HostPanel);
        // Without a host or a root the panel stays where it is, but the page's editors are still
        // wired further down.
        QWidget *root = page->RootPanel();
        if (host && root) {
            root->setParent(host);
            root->move(0, 0);
            root->resize(host->size());
            // The page fills its host as the host grows.
            auto *fill = qobject_cast<QBoxLayout *>(host->layout());
            // A host without a layout gets a vertical one with no margins. If it already has a
            // layout that is not a box layout, fill stays null and the panel keeps just the
            // position and size set above.
            if (!host->layout()) {
                fill = new QVBoxLayout(host);
                fill->setContentsMargins(0, 0, 0, 0);
            }
            if (fill)
                fill->addWidget(root, 1);
            // setParent hides a widget, so the panel has to be shown again.
            root->show();
            // Only the docked page shows in its host: the host's other panels step aside.
            for (QObject *child : host->children()) {
                auto *w = qobject_cast<QWidget *>(child);
                if (!w || w == root || w->isWindow())
                    continue;
                // The exact class name is compared, not inheritance: plain QWidget and QFrame
                // panels are hidden, while subclasses such as labels or buttons stay visible.
                const QByteArray cls = w->metaObject()->className();
                if (cls == "QWidget" || cls == "QFrame")
                    w->hide();
            }
        }
        // Only the last editor of a DoubleClick row gets the flag. For the front cover, index 0
        // (rvTrFrontCoverOriginal) is wired with false and index 1 (rvTrFrontCover) with true, as
        // 1 == 2 - 1.
        for (int i = 0; i < row.Editors.size(); ++i)
            if (RichViewEdit *ed = page->Editor(row.Editors[i]); ed && hooks.WireEditor)
                hooks.WireEditor(ed, row.DoubleClick && i == row.Editors.size() - 1);
    }
    if (TTrPage *strings = Find(QStringLiteral("TfrmMainTrStrings")))
        strings->SetFieldFont(hooks.ScreenFont);
}

void TTrPageRegistry::SaveChanges()
{
    // The fixed list sets the saving order, which differs from the docking order. Pages that dock
    // inside another page are not in it, so this method does not call them.
    Make();
    for (const char *form : {"TfrmMainTrGeneral", "TfrmMainTrDoc", "TfrmMainTrIndex", "TfrmMainTrV", "TfrmMainTrWeb",
                             "TfrmMainTrStrings"})
        if (TTrPage *page = Find(QLatin1String(form)))
            page->SaveChanges();
}

void TTrPageRegistry::LoadFields(const QString &form)
{
    if (TTrPage *page = Find(form))
        page->LoadFields();
}

void TTrPageRegistry::UpdateStatuss(const QString &form)
{
    if (TTrPage *page = Find(form))
        page->UpdateStatuss();
}

void TTrPageRegistry::AssignRevisionComboItems(const QStringList &revisions)
{
    Make();
    for (const char *form : {"TfrmMainTrV", "TfrmMainTrStrings", "TfrmMainTrGeneralW"})
        if (TTrPage *page = Find(QLatin1String(form)))
            page->AssignRevisionComboItems(revisions);
}

void TTrPageRegistry::ClearFields(const QStringList &forms)
{
    Make();
    for (const QString &form : forms)
        if (TTrPage *page = Find(form))
            page->ClearFields();
}

void TTrPageRegistry::LoadInternationalStrings()
{
    // Pages still to be made load the strings as they are made.
    for (const auto &[name, page] : m_pages)
        page->LoadInternationalStrings();
}

void TTrPageRegistry::SetRTL(const QStringList &forms)
{
    for (const QString &form : forms)
        if (TTrPage *page = Find(form))
            page->SetRTL();
}

bool TTrPageRegistry::HasUnsavedEdits() const
{
    Make();
    // Stops at the first page that reports edits. The loop runs over m_pages itself, so a page
    // must not register or unregister pages from within this call; that would invalidate the
    // iteration. The same holds for LanguageLoaded.
    for (const auto &[name, page] : m_pages)
        if (page->HasUnsavedEdits())
            return true;
    return false;
}

void TTrPageRegistry::LanguageLoaded()
{
    Make();
    for (const auto &[name, page] : m_pages)
        page->LanguageLoaded();
}

void CreateTranslationPages(TTrPageHost &host, TTrPageRegistry &registry)
{
    // One line a page; the order is no matter, the dock order is the table's.
    registry.Own(QStringLiteral("TfrmMainTrGeneralTitles"), std::make_unique<TfrmMainTrGeneralTitles>(host));
    registry.Own(QStringLiteral("TfrmMainTrGeneralAuthor"), std::make_unique<TfrmMainTrGeneralAuthor>(host));
    registry.Own(QStringLiteral("TfrmMainTrGeneral"), std::make_unique<TfrmMainTrGeneral>(host));
    registry.Own(QStringLiteral("TfrmMainTrDocTitles"), std::make_unique<TfrmMainTrDocTitles>(host));
    registry.Own(QStringLiteral("TfrmMainTrDocHeaderFooter"), std::make_unique<TfrmMainTrDocHeaderFooter>(host));
    // One class serves several forms, one instance for each member entry. The entry's Form must
    // match a Form in the docking table, or Dock never finds the page.
    for (const TTrDocMemberInfo &member : TrDocMembers())
        registry.Own(QLatin1String(member.Form), std::make_unique<TfrmMainTrDocMember>(host, member));
    registry.Own(QStringLiteral("TfrmMainTrDoc"), std::make_unique<TfrmMainTrDoc>(host));
    registry.Own(QStringLiteral("TfrmMainTrWeb"), std::make_unique<TfrmMainTrWeb>(host));
}

} // namespace qv
