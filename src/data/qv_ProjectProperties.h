#pragma once
// The main window's five property documents and the eight operations by which the whole
// system reads and writes them by number (see qv_PropertyNumbers.h for the numbers).
// Every operation catches its errors and logs them; a getter never grows a store, a setter
// never shortens one.

#include "data/qv_PropertyStore.h"

#include <functional>

namespace qv {

class TProjectProperties {
public:
    TPropertyStore rvProperties;                // project (P)
    TPropertyStore rvTrProperties;              // translation project (TP)
    TPropertyStore rvPageProperties;            // current page (G)
    TPropertyStore rvPageProperties2;           // a page visited while all pages are walked
    TPropertyStore rvTranslationPageProperties; // current translated page (TG)

    QString GetProjectProperty(int n);
    void SetProjectProperty(int n, const QString &value);
    QString GetTrProjectProperty(int n);
    void SetTrProjectProperty(int n, const QString &value);
    QString GetPageProperty(int n);
    void SetPageProjectProperty(int n, const QString &value);
    QString GetTranslationPageProperty(int n);
    void SetTranslationPageProperty(int n, const QString &value);

    // The project and translation-project items as the database last held them (read at
    // the opening, written or read by the last Save All): what this author changed is what
    // differs from them, and only that is written over another author's changes.
    QStringList StoredProjectItems, StoredTrProjectItems;
    QString StoredProjectName;

    // Whether the current page store came from a popup row; the page-property retry
    // reloads from that page's own dataset.
    bool PageIsPopup = false;
    // Reloads rvPageProperties from the current topic (false) or popup (true) row; set by
    // the page storage.
    std::function<void(bool popup)> ReloadPageProperties;

    // Every document cleared (the main window's close).
    void ClearAll();
};

} // namespace qv
