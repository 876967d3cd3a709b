#pragma once
// The node record of every tree and list of pages, keywords and translatable items.

#include <QString>

namespace qv {

struct TPageNodeData {
    double DBKey = 0;            // the row key as a data-aware tree keeps it
    int TableID = 0;             // ID of the row the node stands for
    int ReferencedProject = 0;   // registered project a page is referenced from, else 0
    quint8 DBStatus = 0;
    void *DBParent = nullptr;
    QString Title;               // first-column text
    QString TrRevision;
    QString OriginalText;        // original title, keyword or string
    QString SecondText;          // keyword, string ID, or a page's status image number
    int PageKind = 0;            // 0 heading, 1 topic, 2 other page type; a condition's colour
    bool Revised = false;        // left out of builds by a switched-off condition
    int ImageIndex = 0;          // page icon, or translation status
    QString ContextString;
    QString HelpID;              // help ID as decimal text
    bool ExcludeHtmlHelp = false;
    bool ExcludeWinHelp = false;
    bool ExcludeWebsiteHelp = false;
    bool ExcludePrintable = false;
    bool ExcludeRTF = false;
    bool ExcludePDF = false;
    bool ExcludePocketPC = false;
    bool ExcludeEBook = false;
    bool ExcludeWxWidgets = false;
    bool Locked = false;         // the page's Completed column
};

// PageKind of a PageType value: "H" heading 0, "T" topic 1, anything else 2.
inline int PageKindOf(const QString &pageType)
{
    if (pageType == QLatin1String("H"))
        return 0;
    if (pageType == QLatin1String("T"))
        return 1;
    return 2;
}

} // namespace qv
