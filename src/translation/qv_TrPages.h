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
#include <vector>

class QWidget;

namespace qv {

class RichViewEdit;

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
    // Pages are owned by whoever made them; a page registered again replaces the first.
    void Register(const QString &form, TTrPage *page);
    void Unregister(const QString &form);
    TTrPage *Find(const QString &form) const;
    bool Empty() const { return m_pages.empty(); }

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

private:
    std::vector<std::pair<QString, TTrPage *>> m_pages;
};

} // namespace qv
