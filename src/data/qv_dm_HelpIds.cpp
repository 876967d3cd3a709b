// Help IDs, context strings, keyword lists and link rows: the identifiers that keep a
// project's pages, links and outputs consistent.
#include "data/qv_dm.h"

#include "common/qv_ContextStrings.h"
#include "common/qv_Log.h"
#include "data/qv_DataHost.h"
#include "data/qv_PropertyNumbers.h"
#include "data/qv_dm_PageKeywords.h"
#include "platform/database/NoCase.h"
#include "platform/system/Exception.h"

namespace qv {

qint64 Tdm::NextHelpId(const char *table, const char *column, const char *routine)
{
    const bool own = !db.InTransaction();
    try {
        // A step below 1 would hand out the same ID again (or walk backwards).
        const int step = qMax(1, m_settings.ReadInteger(QStringLiteral("UserSettings"), QStringLiteral("IncrementHelpIdBy"), 1));
        if (own)
            db.BeginTrans();
        if (ds.State() == DataSetState::Edit || ds.State() == DataSetState::Insert)
            ds.Post();
        ds.Refresh(); // another author may have allocated since the row was read
        qint64 candidate = ds.FieldByName(QLatin1String(column)).AsInt64() + step;
        while (LocateW(QLatin1String(table), QStringLiteral("HelpID"), candidate))
            candidate += step;
        // Help IDs have up to ten digits, as the program settings allow them.
        if (candidate > kMaxHelpID)
            throw DatabaseError(QStringLiteral("No help ID is left below %1").arg(kMaxHelpID));
        ds.Edit();
        ds.FieldByName(QLatin1String(column)).SetAsInt64(candidate);
        ds.Post();
        if (own)
            db.CommitTrans();
        return candidate;
    } catch (const std::exception &e) {
        SiMain().LogError(QLatin1String(routine) + QStringLiteral(" exception: ") + What(e));
        try {
            if (ds.State() != DataSetState::Browse && ds.Active())
                ds.Cancel();
            if (own && db.InTransaction())
                db.RollbackTrans();
            if (ds.Active())
                ds.Refresh();
        } catch (const std::exception &cleanup) {
            // The error is logged above and the caller gets 0; this is only the tidying after it.
            LogErrorLine(QStringLiteral("Tdm.NextHelpId cleanup"), What(cleanup));
        }
        return 0;
    }
}

qint64 Tdm::GetNextHelpID() { return NextHelpId("Topics", "NextHelpID", "GetNextHelpID"); }
qint64 Tdm::GetNextPopupHelpID() { return NextHelpId("Popups", "NextPopupHelpID", "GetNextPopupHelpID"); }

QString Tdm::GetContextString(const QString &title, const QString &fallback)
{
    SiMain().EnterMethod(QStringLiteral("Tdm.GetContextString"));
    QString result;
    try {
        SiMain().LogMessage(QStringLiteral("Original Context String = ") + title);
        QString cs = ParseContextString(title);
        if (cs.isEmpty())
            cs = fallback;
        SiMain().LogMessage(QStringLiteral("CS at this stage = ") + cs);
        result = GetUniqueContextString(cs);
        SiMain().LogMessage(QStringLiteral("Unique New Context String = ") + result);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("GetContextString exception: ") + What(e));
        result.clear();
    }
    SiMain().LeaveMethod(QStringLiteral("Tdm.GetContextString"));
    return result;
}

QString Tdm::GetUniqueContextString(const QString &candidate)
{
    SiMain().EnterMethod(QStringLiteral("Tdm.GetUniqueContextString"));
    QString result;
    try {
        int n = 0;
        QString c = candidate;
        SiMain().LogMessage(QStringLiteral("New CS = ") + candidate + QStringLiteral(". Checking if it is unique..."));
        // Both tables are tested until neither has the name: a name that is free in Popups
        // may have been taken in Topics by an earlier suffix.
        for (;;) {
            bool taken = false;
            while (LocateW(QStringLiteral("Topics"), QStringLiteral("ContextString"), c)) {
                c = candidate + QString::number(++n);
                taken = true;
            }
            SiMain().LogMessage(QStringLiteral("New CS = ") + candidate + QStringLiteral(". Checking if it is unique in Popups too..."));
            while (LocateW(QStringLiteral("Popups"), QStringLiteral("ContextString"), c)) {
                c = candidate + QString::number(++n);
                taken = true;
            }
            if (!taken || !LocateW(QStringLiteral("Topics"), QStringLiteral("ContextString"), c))
                break;
        }
        result = c;
        SiMain().LogMessage(QStringLiteral("Unique Context String = ") + result);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("GetUniqueContextString exception: ") + What(e));
        result.clear();
    }
    SiMain().LeaveMethod(QStringLiteral("Tdm.GetUniqueContextString"));
    return result;
}

namespace {

// The keyword rows held for a compile (HoldPageKeywords): each page's keywords in the rows'
// order, by the page's case-folded context string, as the query's collation matches it.
struct THeldPageKeywords {
    int holds = 0;
    bool read = false;
    QHash<QString, QStringList> byPage;
};

QHash<const Tdm *, THeldPageKeywords> &HeldPageKeywords()
{
    static QHash<const Tdm *, THeldPageKeywords> held;
    return held;
}

} // namespace

void HoldPageKeywords(Tdm &dm, bool hold)
{
    auto &held = HeldPageKeywords();
    if (hold) {
        ++held[&dm].holds;
    } else if (const auto it = held.find(&dm); it != held.end() && --it->holds <= 0) {
        held.erase(it);
    }
}

QStringList Tdm::KeywordsOf(const QString &contextString)
{
    if (const auto it = HeldPageKeywords().find(this); it != HeldPageKeywords().end()) {
        if (!it->read) {
            it->read = true;
            DataSet rows(&db);
            rows.SetCommandText(QStringLiteral("select Keyword, ContextString from KeysTopics"));
            rows.Open();
            Field &keyword = rows.FieldByName(u"Keyword"), &page = rows.FieldByName(u"ContextString");
            for (rows.First(); !rows.Eof(); rows.Next())
                if (!page.IsNull())
                    it->byPage[FoldCase(page.AsString())].append(keyword.AsString());
        }
        return it->byPage.value(FoldCase(contextString));
    }
    qGeneric.Close();
    qGeneric.SetConnection(&db);
    qGeneric.SetCommandText(QStringLiteral("select * from KeysTopics where ContextString=:X"));
    qGeneric.ParamByName(QStringLiteral("X")).SetValue(contextString);
    qGeneric.Open();
    QStringList out;
    for (qGeneric.First(); !qGeneric.Eof(); qGeneric.Next())
        out << qGeneric.FieldByName(u"Keyword").AsString();
    return out;
}

// Every page of a compile asks for the parents of its keywords: the index rows are walked
// once in tree order into a map, which lasts until dsK changes (an edit, post, delete,
// reload or close all reach its observer).
struct Tdm::TKeywordParents {
    QHash<QString, QString> parentOf; // case-folded keyword of a node's first in tree order -> parent keyword
    bool valid = false;
};

namespace {

// The parent keyword of each keyword's first node in tree order (depth first by ParentID,
// Sequence, as the index tree shows the rows), keyed by the case-folded keyword. The rows
// are read in place: the dataset does not move.
QHash<QString, QString> KeywordParentsInTreeOrder(DataSet &keys)
{
    struct Node {
        int id, parent, seq;
        QString kw;
    };
    std::vector<Node> nodes;
    const int rows = keys.RecordCount();
    nodes.reserve(size_t(rows));
    Field &id = keys.FieldByName(u"ID"), &parent = keys.FieldByName(u"ParentID"), &seq = keys.FieldByName(u"Sequence"),
          &kw = keys.FieldByName(u"Keyword");
    for (int r = 1; r <= rows; ++r)
        nodes.push_back({keys.RowValue(r, id).toInt(), keys.RowValue(r, parent).toInt(), keys.RowValue(r, seq).toInt(),
                         keys.RowValue(r, kw).toString()});
    std::stable_sort(nodes.begin(), nodes.end(), [](const Node &a, const Node &b) { return a.seq < b.seq; });
    QHash<int, std::vector<const Node *>> children;
    QHash<int, const Node *> byId;
    for (const Node &n : nodes) {
        children[n.parent].push_back(&n);
        byId.insert(n.id, &n);
    }
    QHash<QString, QString> out;
    std::vector<const Node *> stack;
    auto pushChildren = [&](int p) {
        const auto it = children.constFind(p);
        if (it == children.cend())
            return;
        for (auto r = it->rbegin(); r != it->rend(); ++r)
            stack.push_back(*r);
    };
    pushChildren(0);
    QSet<int> seen;
    while (!stack.empty()) {
        const Node *n = stack.back();
        stack.pop_back();
        if (seen.contains(n->id))
            continue; // a damaged tree with a cycle
        seen.insert(n->id);
        const QString key = n->kw.toCaseFolded();
        if (!out.contains(key)) {
            const Node *p = byId.value(n->parent);
            out.insert(key, p ? p->kw : QString());
        }
        pushChildren(n->id);
    }
    return out;
}

} // namespace

QString Tdm::IndexParentFromKeys(const QString &keyword, bool *found)
{
    *found = false;
    if (!dsK.Active())
        return {};
    if (!m_keywordParents) {
        m_keywordParents = std::make_shared<TKeywordParents>();
        const std::weak_ptr<TKeywordParents> cache = m_keywordParents;
        dsK.AddObserver([cache](DataSet &, Field *) {
            if (const auto c = cache.lock())
                c->valid = false;
        });
    }
    TKeywordParents &c = *m_keywordParents;
    if (!c.valid) {
        c.parentOf = KeywordParentsInTreeOrder(dsK);
        // While the dataset holds its notices back, a change would not reach the observer
        // in time: the map is then built for this question only.
        c.valid = !dsK.ControlsDisabled();
    }
    const auto it = c.parentOf.constFind(keyword.toCaseFolded());
    if (it == c.parentOf.cend())
        return {};
    *found = true;
    return *it;
}

QString Tdm::GetKeywords(const QString &contextString, int translated)
{
    const QString block = QStringLiteral("Tdm.GetKeywords: ") + contextString;
    SiMain().EnterMethod(block);
    QString result;
    try {
        for (const QString &kw : KeywordsOf(contextString)) {
            if (translated != 1) {
                bool found = false;
                const QString parent = m_host.IndexParentKeyword(kw, &found);
                result += (parent.isEmpty() ? QString() : parent + u':') + kw + u';';
                continue;
            }
            dsX2.Close();
            dsX2.SetConnection(BO_SPLIT_TR ? &dbTr : &db);
            dsX2.SetCommandText(QStringLiteral("select * from TranslatedKeys where TrLanguage=:X AND KeywordOriginal=:Y"));
            dsX2.ParamByName(QStringLiteral("X")).SetValue(m_host.fldTrLanguage);
            dsX2.ParamByName(QStringLiteral("Y")).SetValue(kw);
            dsX2.Open();
            QString tr, original;
            if (!dsX2.IsEmpty()) {
                tr = dsX2.FieldByName(u"KeywordTranslated").AsString();
                original = dsX2.FieldByName(u"KeywordOriginal").AsString();
            }
            dsX2.Close();
            dsX2.SetConnection(&db);
            bool found = false;
            QString parent = original.isEmpty() ? QString() : m_host.IndexParentKeyword(original, &found);
            if (!parent.isEmpty()) {
                bool trFound = false;
                const QString trParent = m_host.TrIndexTranslatedKeyword(parent, &trFound);
                if (trFound)
                    parent = trParent + u':';
            }
            result += parent + tr + u';';
        }
        if (result.size() > 1)
            result.chop(1);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("GetKeywords exception: ") + What(e));
    }
    SiMain().LeaveMethod(block);
    return result;
}

int Tdm::TotalKeywordsForTopic(const QString &contextString)
{
    try {
        const QStringList kws = KeywordsOf(contextString);
        QString list;
        if (kws.isEmpty())
            SiMain().LogWarning(QStringLiteral("No results from query!"));
        else
            list = kws.join(u';');
        if (list.size() >= 256 && m_host.GetProjectProperty(pp::KeywordListWarningGiven).isEmpty())
            m_host.SetProjectProperty(pp::KeywordListWarningGiven, QStringLiteral("Y"));
        if (dsT.State() == DataSetState::Edit || dsT.State() == DataSetState::Insert)
            dsT.Post();
        if (dsT.Active() && dsT.Locate(QStringLiteral("ContextString"), contextString)) {
            dsT.Edit();
            dsT.FieldByName(u"SearchKeys").SetAsString(list.left(255));
            dsT.Post();
            SiMain().LogMessage(QStringLiteral("Saved all keywords: ") + list);
        } else if (LocateW(QStringLiteral("Topics"), QStringLiteral("ContextString"), contextString)) {
            dsFind.Edit();
            dsFind.FieldByName(u"SearchKeys").SetAsString(list.left(255));
            dsFind.Post();
            SiMain().LogMessage(QStringLiteral("UNICODE: Saved all keywords: ") + list);
        }
        return int(list.size());
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("TotalKeywordsForTopic exception: ") + What(e));
        return 0;
    }
}

int Tdm::GetNewLinkID(const QString &linkFrom, const QString &linkTo, const QString &linkType, const QString &helpFile,
                      const QString &window, const QString &frame, const QString &bookmark, const QString &popupWidth)
{
    const bool own = !db.InTransaction();
    try {
        if (own)
            db.BeginTrans();
        dsLinks.Append();
        dsLinks.FieldByName(u"LinkFromCS").SetAsString(linkFrom);
        dsLinks.FieldByName(u"LinkToCS").SetAsString(linkTo);
        dsLinks.FieldByName(u"LinkType").SetAsString(linkType);
        dsLinks.FieldByName(u"HelpFile").SetAsString(helpFile);
        dsLinks.FieldByName(u"Window").SetAsString(window);
        dsLinks.FieldByName(u"Frame").SetAsString(frame);
        dsLinks.FieldByName(u"Bookmark").SetAsString(bookmark);
        if (!popupWidth.trimmed().isEmpty()) {
            bool ok = false;
            const int w = popupWidth.trimmed().toInt(&ok);
            if (!ok)
                throw DatabaseError(QStringLiteral("The popup width \"%1\" is not a number").arg(popupWidth));
            dsLinks.FieldByName(u"HtmlPopupWidth").SetAsInteger(w);
        }
        dsLinks.Post();
        const int id = dsLinks.FieldByName(u"LinkID").AsInteger();
        if (own)
            db.CommitTrans();
        return id;
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("GetNewLinkID exception: ") + What(e));
        try {
            if (dsLinks.Active() && dsLinks.State() != DataSetState::Browse)
                dsLinks.Cancel();
            if (own && db.InTransaction())
                db.RollbackTrans();
            if (dsLinks.Active())
                dsLinks.Refresh(); // drop a row the rollback took back
        } catch (const std::exception &cleanup) {
            // The error is logged above and the caller gets 0; this is only the tidying after it.
            LogErrorLine(QStringLiteral("Tdm.GetNewLinkID cleanup"), What(cleanup));
        }
        SiMain().LogWarning(QStringLiteral("Rolled Back Transaction"));
        return 0;
    }
}

} // namespace qv
