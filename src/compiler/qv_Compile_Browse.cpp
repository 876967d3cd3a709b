// Browse sequences: the previous and next page of every topic in contents order, across
// headings, passing over the pages the target does not compile.

#include "compiler/qv_Compile.h"

#include "common/KxIni.h"
#include "common/qv_Log.h"
#include "data/qv_DataHost.h"
#include "data/qv_PropertyStore.h"
#include "data/qv_dm.h"

#include <QCheckBox>
#include <QHash>
#include <QTabWidget>

namespace qv {

namespace {

struct PageFacts {
    bool topic = false, ghost = false, excluded = false, external = false;
    QString contextString;
};

constexpr int kGhostImageIndex = 46;
constexpr int kExternalFileProperty = 20;

} // namespace

void TfrmCompile::PrepareBrowseSequences(bool website)
{
    LogMessage(QStringLiteral("PrepareBrowseSequences"));
    BrowseBeforeList.clear();
    BrowseAfterList.clear();
    try {
        const QString field = website                                   ? QStringLiteral("ExcludeWebsiteHelp")
                              : pcNav->currentWidget() == tsWxWidgets ? QStringLiteral("ExcludeWxWidgets")
                                                                        : QStringLiteral("ExcludeHtmlHelp");
        const bool tr = TranslationCompiled();
        const QString ext = MainWindow().kxIni ? MainWindow().kxIni->DefaultHtmlExtension : QStringLiteral(".htm");

        // Every page's facts read once; the walks below then cost one step per node.
        QHash<int, PageFacts> facts;
        DataSet q(&m_dm.db);
        // Properties as an expression: the rows come in one read instead of one read per row
        // for a lazily loaded blob.
        q.SetCommandText(QStringLiteral("select ID, PageType, ImageIndex, ContextString, %1, CAST(Properties AS BLOB) AS Props "
                                        "from Topics").arg(field));
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            PageFacts f;
            f.topic = q.FieldByName(u"PageType").AsString() == QLatin1String("T");
            f.ghost = q.FieldByName(u"ImageIndex").AsInteger() == kGhostImageIndex;
            f.excluded = q.FieldByName(field).AsBoolean();
            f.contextString = q.FieldByName(u"ContextString").AsString();
            TPropertyStore props;
            props.LoadFromUtf16(q.FieldByName(u"Props").AsBytes());
            f.external = props.Get(kExternalFileProperty) == QLatin1String("Yes");
            facts.insert(q.FieldByName(u"ID").AsInteger(), f);
        }
        q.Close();
        if (tr) {
            // A page without a translated row counts as not excluded.
            QHash<int, bool> trExcluded;
            DataSet &t = m_dm.dsTrT;
            if (t.Active())
                for (t.First(); !t.Eof(); t.Next())
                    trExcluded.insert(t.FieldByName(u"ID").AsInteger(), t.FieldByName(field).AsBoolean());
            for (auto it = facts.begin(); it != facts.end(); ++it)
                it->excluded = trExcluded.value(it.key(), false);
        }

        const std::vector<TCompileHost::ContentsNode> nodes = m_host.ContentsTreeOrder();
        const int n = int(nodes.size());
        std::vector<const PageFacts *> page(size_t(n), nullptr);
        std::vector<bool> target(size_t(n), false);
        for (int i = 0; i < n; ++i) {
            const auto it = facts.constFind(nodes[size_t(i)].TableID);
            if (it == facts.constEnd())
                continue;
            page[size_t(i)] = &*it;
            target[size_t(i)] = it->topic && !it->ghost && !nodes[size_t(i)].Revised && !it->excluded && !it->external;
        }
        std::vector<int> prev(size_t(n), -1), next(size_t(n), -1);
        for (int i = 0, last = -1; i < n; ++i) {
            prev[size_t(i)] = last;
            if (target[size_t(i)])
                last = i;
        }
        for (int i = n - 1, last = -1; i >= 0; --i) {
            next[size_t(i)] = last;
            if (target[size_t(i)])
                last = i;
        }
        auto fileOf = [&](int i) { return i < 0 ? QString() : page[size_t(i)]->contextString + ext; };
        for (int i = 0; i < n; ++i) {
            const PageFacts *p = page[size_t(i)];
            if (!p || nodes[size_t(i)].Revised || p->excluded || !p->topic || p->ghost)
                continue;
            const QString id = QString::number(nodes[size_t(i)].TableID);
            const QString before = fileOf(prev[size_t(i)]), after = fileOf(next[size_t(i)]);
            BrowseBeforeList << id + QLatin1Char('=') + before;
            BrowseAfterList << id + QLatin1Char('=') + after;
            LogMessage(QStringLiteral("  ID:") + id + QStringLiteral("= Prev:") + before + QStringLiteral(", Next:") + after);
        }
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("PrepareBrowseSequences exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmCompile::GetAutoBrowseBeforeAndAfter(int pageId, QString &before, QString &after)
{
    LogMessage(QStringLiteral("GetAutoBrowseBeforeAndAfter"));
    before.clear();
    after.clear();
    const QString prefix = QString::number(pageId) + QLatin1Char('=');
    auto find = [&prefix](const QStringList &list) {
        for (const QString &line : list)
            if (line.startsWith(prefix))
                return line.mid(prefix.size());
        return QString();
    };
    before = find(BrowseBeforeList);
    after = find(BrowseAfterList);
}

} // namespace qv
