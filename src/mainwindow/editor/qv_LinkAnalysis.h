#pragma once
// The link check behind the link analyzer: every link item of a page is looked up in the
// Links table and its target among the project's topics and popups; two kinds of damaged
// rows are repaired on the way. The report is a page document of headings and tables.

#include "platform/richtext/RVDocument.h"

#include <QHash>
#include <QString>
#include <functional>
#include <vector>

namespace qv {

class Connection;

struct TReportedLink {
    QString Kind;     // "T", "TB" (topic link with an anchor), "P", "I", "M"
    QString Text;     // the link item's text
    QString Target;   // what it links to
    QString Analysis; // one of the analysis texts
    bool Good = false;
};

struct TLinkAnalysisPage {
    bool Popup = false;
    QString Title;
    std::vector<TReportedLink> Links;
};

// Good and bad links by kind: 0 topics (T and TB), 1 popups, 2 internet, 3 macros.
struct TLinkAnalysisCounts {
    int Good[4] = {0, 0, 0, 0};
    int Bad[4] = {0, 0, 0, 0};
};

class TLinkChecker {
public:
    // project: the Links, Topics and Popups tables; the rows are read once.
    TLinkChecker(Connection &project, bool brokenOnly);
    std::function<void(const QString &)> Log;
    // The links of one page (both regions already joined into doc).
    void CollectPageLinks(const RVDocument &doc, const QString &contextString, std::vector<TReportedLink> &out);
    TLinkAnalysisCounts Counts;
    int Repairs = 0;

private:
    struct Row {
        QString LinkFromCS, LinkToCS, LinkType, Bookmark;
    };
    void Check(const QString &tag, const QString &text, const QString &cs, std::vector<TReportedLink> &out);
    void Add(std::vector<TReportedLink> &out, const QString &kind, const QString &text, const QString &target,
             const char *analysisKey);
    Connection &m_db;
    bool m_brokenOnly;
    QHash<int, Row> m_links;
    QHash<QString, QString> m_topicTitles, m_popupTitles; // case-folded context string -> title
};

// The two regions of a topic (or a popup's one) as one document; a region that cannot be
// read adds what it could (logged by the caller through the error text).
RVDocument JoinPageRegions(const QByteArray &first, const QByteArray &second, const RVStyle &styles, QString *error);

// Text and paragraph style numbers of the report's sheet.
std::shared_ptr<RVStyle> LinkReportStyles();

struct TLinkReportTexts {
    QString Title;    // "Link Analyzer [project]"
    QString DateTime;
};
// The report: title table, one heading and table per page, the popups section and the summary.
RVDocument BuildLinkReport(const std::vector<TLinkAnalysisPage> &pages, const TLinkAnalysisCounts &counts,
                           const TLinkReportTexts &texts, bool popupsSection);

} // namespace qv
