#pragma once
// The translation pages of the other translatable areas (index, variables, general settings,
// documentation, web site, project strings): forms of their own that dock into the main
// window's Translations tab once per run. The window and the data module drive them only
// through the operations of TTrPage; a page takes part by registering under its form name.
//
//   registry.Register("TfrmMainTrIndex", &indexPage);
//   registry.Dock(hooks);      // moves every registered page into its host panel
//   registry.SaveChanges();    // Save All's order

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace qv {

class RichViewEdit;
class TTrPageHost;

// One docked translation page.
class TTrPage {
public:
    virtual ~TTrPage() = default;
    // The panel that moves into the host panel.
    virtual QWidget *RootPanel() = 0;
    // A host panel of this page into which another page docks ("pnlTrGeneralWParent", ...).
    virtual QWidget *HostPanel(const QString & /*name*/) { return nullptr; }
    // An editor of the page by name, for the window to wire.
    virtual RichViewEdit *Editor(const QString & /*name*/) { return nullptr; }
    // Any control of the page by name (by default: below its top panel).
    virtual QWidget *Control(const QString &name);
    // Runs before the page docks, where the docking table says so.
    virtual void PrepareControls() {}
    // The strings page's fields take the program's screen font.
    virtual void SetFieldFont(const QString & /*fontName*/) {}

    // What the window and the language load ask of every page.
    virtual void LoadFields() {}
    virtual void SaveChanges() {}
    virtual void UpdateStatuss() {}
    virtual void AssignRevisionComboItems(const QStringList & /*revisions*/) {}
    virtual void ClearFields() {}
    virtual void LoadInternationalStrings() {}
    // The right-to-left switch: the page's translation editors, lists and tabs follow
    // BO_TR_RIGHT_TO_LEFT.
    virtual void SetRTL() {}
    // Edits that only Save All writes are waiting (a modified editor, an edit whose text
    // differs from its row), so Save All must not leave early.
    virtual bool HasUnsavedEdits() { return false; }
    // The language load has filled every page (the last step of the load).
    virtual void LanguageLoaded() {}
};

// One line of the docking table, in docking order.
struct TTrDockRow {
    QString LogLine;
    QString Form;            // the page
    QString HostForm;        // the page that holds the host panel; empty: the main window
    QString HostPanel;
    QStringList Editors;     // wired to the main window: entering and the caret's style
    bool DoubleClick = false; // the translation editor (the last one) also opens link translation
    bool Prepare = false;     // PrepareControls runs before docking
};

// The fifteen lines, "Loading Tr Index Controls" to "Loading Tr Strings Controls".
const std::vector<TTrDockRow> &TrDockTable();

class TTrPageRegistry {
public:
    // The pages that make comes to register are made when a page is first asked for (found,
    // docked, filled, saved, registered over), not before: a run without a person never
    // shows them. The program's strings need no pages made: each page loads them as it is
    // made.
    void MakeOnFirstUse(std::function<void(TTrPageRegistry &)> make);
    // Makes the pages now if they are still to be made.
    void Make() const;
    bool Made() const { return !m_make; }

    // Pages are owned by whoever made them; a page registered again replaces the first.
    void Register(const QString &form, TTrPage *page);
    // Registers a page the registry keeps until it goes (the window's own pages).
    void Own(const QString &form, std::unique_ptr<TTrPage> page);
    void Unregister(const QString &form);
    TTrPage *Find(const QString &form) const;
    bool Empty() const { return m_pages.empty() && !m_make; }

    struct DockHooks {
        std::function<void(const QString &line)> Log;
        // A host panel of the main window by name.
        std::function<QWidget *(const QString &name)> MainHostPanel;
        // Wires one editor of a docked page; doubleClick for the link-translation editors.
        std::function<void(RichViewEdit *editor, bool doubleClick)> WireEditor;
        QString ScreenFont;
    };
    // Every line of the table is logged; the pages registered dock into their host panels
    // at 0,0, and the host's other panels are hidden.
    void Dock(const DockHooks &hooks);

    // The pages in Save All's order: general, documentation, index, variables, web site,
    // then the project strings.
    void SaveChanges();
    void LoadFields(const QString &form);
    void UpdateStatuss(const QString &form);
    // The variables, strings and windows pages.
    void AssignRevisionComboItems(const QStringList &revisions);
    void ClearFields(const QStringList &forms);
    void LoadInternationalStrings();
    void SetRTL(const QStringList &forms);
    bool HasUnsavedEdits() const;
    void LanguageLoaded();

private:
    void Add(const QString &form, TTrPage *page);

    std::vector<std::pair<QString, TTrPage *>> m_pages;
    std::vector<std::unique_ptr<TTrPage>> m_owned;
    mutable std::function<void(TTrPageRegistry &)> m_make;
};

// Makes the window's translation pages, one of each class, and registers them (once, when
// the main window's registry first needs them).
void CreateTranslationPages(TTrPageHost &host, TTrPageRegistry &registry);

} // namespace qv
