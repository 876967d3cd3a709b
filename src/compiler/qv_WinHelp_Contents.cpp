// The WinHelp contents file (.cnt): ":Base" and ":Title", the author's tab, index and link
// lines, then one line per contents entry beginning with its level.

#include "compiler/qv_WinHelp.h"

#include "common/mz_IniFuncs.h"
#include "common/qv_Log.h"
#include "common/qv_PageVariables.h"
#include "compiler/qv_Compile.h"
#include "compiler/qv_CompileHost.h"
#include "compiler/qv_HtmlHelpLists.h"
#include "data/qv_DataHost.h"
#include "data/qv_PropertyStore.h"
#include "data/qv_dm.h"
#include "platform/system/CodePages.h"

#include <QFileInfo>
#include <QHash>
#include "platform/system/CheckedFile.h"

namespace qv {

namespace {

struct PageRow {
    QString title, type, contextString;
    int imageIndex = 0, helpId = 0;
    bool excludeWinHelp = false;
    QDateTime modified;
    QByteArray properties;
};

QHash<int, PageRow> ReadContentsPages(Tdm &dm)
{
    QHash<int, PageRow> pages;
    DataSet d(&dm.db);
    d.SetCommandText(QStringLiteral("select ID, Title, PageType, ContextString, ImageIndex, HelpID, "
                                    "ExcludeWinHelp, ModifiedDateTime, Properties from Topics"));
    d.Open();
    for (d.First(); !d.Eof(); d.Next()) {
        PageRow r;
        r.title = d.FieldByName(u"Title").AsString();
        r.type = d.FieldByName(u"PageType").AsString().toUpper();
        r.contextString = d.FieldByName(u"ContextString").AsString();
        r.imageIndex = d.FieldByName(u"ImageIndex").AsInteger();
        r.helpId = d.FieldByName(u"HelpID").AsInteger();
        r.excludeWinHelp = d.FieldByName(u"ExcludeWinHelp").AsBoolean();
        r.modified = d.FieldByName(u"ModifiedDateTime").AsDateTime();
        r.properties = d.FieldByName(u"Properties").AsBytes();
        pages.insert(d.FieldByName(u"ID").AsInteger(), r);
    }
    return pages;
}

} // namespace

bool TWinHelpCompile::SaveWinHelpContents(const QString &fileName)
{
    LogMessage(QStringLiteral("TfrmCompile.SaveWinHelpContents: ") + fileName);
    try {
        const bool tr = Translation();
        QString base = QFileInfo(fileName).fileName();
        if (base.contains(QLatin1String(".cnt")))
            base.chop(4);
        const int codePage = CodePage();
        LogMessage(QStringLiteral("Writing WinHelp CNT file. CharSet=") + QString::number(codePage));
        QStringList lines;
        const bool forceMain =
            ReadIniInteger(Settings(), QStringLiteral("Preferences"), QStringLiteral("WinHelpForceMainWindow"), 0) == 1;
        lines << QStringLiteral(":Base ") + base + (forceMain ? QStringLiteral(".hlp>Main") : QStringLiteral(".hlp"));
        const QString title = tr && m_dm.dsTr.Active() && !m_dm.dsTr.IsEmpty()
                                  ? m_dm.dsTr.FieldByName(u"TranslatedHelpTitle").AsString()
                                  : P(8);
        lines << QStringLiteral(":Title ") + title;
        const std::pair<const char *, const char *> blobs[] = {
            {"HlpCntTabs", ":Tab "}, {"HlpCntIndexFiles", ":Index "}, {"HlpCntLinkFiles", ":Link "}};
        for (const auto &[field, prefix] : blobs) {
            Field *f = m_dm.ds.Active() && !m_dm.ds.IsEmpty() ? m_dm.ds.FindField(QLatin1String(field)) : nullptr;
            for (const QString &line : BlobLines(f ? f->AsBytes() : QByteArray())) {
                const QString t = line.trimmed();
                if (!t.isEmpty() && t != QLatin1String("?"))
                    lines << QLatin1String(prefix) + t;
            }
        }

        const QHash<int, PageRow> pages = ReadContentsPages(m_dm);
        for (const TCompileHost::ContentsNode &node : m_dialog.Host().ContentsTreeOrder()) {
            const auto it = pages.find(node.TableID);
            if (it == pages.end())
                continue;
            const PageRow &page = *it;
            bool excluded = false;
            QString nodeTitle = page.title, entryTitle = page.title;
            if (tr) {
                if (!m_dm.dsTrT.Active() || !m_dm.dsTrT.Locate(QStringLiteral("ID"), node.TableID) ||
                    m_dm.dsTrT.FieldByName(u"ExcludeWinHelp").AsBoolean())
                    excluded = true;
                else
                    entryTitle = m_dm.dsTrT.FieldByName(u"TranslatedTitle").AsString();
            }
            TPropertyStore props;
            props.LoadFromUtf16(page.properties);
            if (props.Get(20) == QLatin1String("Yes"))
                continue;
            // The level of the tree the author sees, counted from 1.
            const QString level = QString::number(node.Level + 1);
            QString line;
            if (page.type == QLatin1String("T")) {
                if (page.imageIndex == 46 || excluded || node.Revised || page.excludeWinHelp)
                    continue;
                line = level + QLatin1Char(' ') + entryTitle + QLatin1Char('=') + page.contextString;
                // A page store holds a blank in every unused item.
                // The entry's help file follows an at sign; the page's properties may hold the
                // file as picked (a bare name or path), which would run on the context string.
                if (const QString helpFile = props.Get(10).trimmed(); !helpFile.isEmpty())
                    line += (helpFile.startsWith(QLatin1Char('@')) ? QString() : QStringLiteral("@")) + helpFile;
                const QString window = props.Get(11);
                if (!window.isEmpty() && window != QLatin1String(" "))
                    line += QLatin1Char('>') + window;
            } else if (page.type == QLatin1String("H")) {
                if (node.Revised)
                    continue;
                line = level + QLatin1Char(' ') + entryTitle;
            } else if (page.type == QLatin1String("M")) {
                const QString macro = props.Get(12).trimmed();
                if (node.Revised || macro.isEmpty() || macro == QLatin1String("Yes"))
                    continue;
                line = level + QLatin1Char(' ') + nodeTitle + QStringLiteral("=!") + macro;
            } else if (page.type == QLatin1String("I")) {
                if (node.Revised || nodeTitle.contains(QLatin1String("::")))
                    continue;
                line = QStringLiteral(":include ") + nodeTitle;
            } else {
                continue;
            }
            TopicVariableFields fields{page.title, page.helpId, page.contextString, page.modified};
            line = m_dialog.ReplaceAllDmVariables(ReplaceTopicVariables(line, fields, Clock()));
            // The contents tab shows text as it stands: no HTML entities here.
            if (!line.isEmpty())
                lines << line;
        }
        lines << QString();

        QByteArray out;
        bool lossy = false;
        for (const QString &line : lines) {
            bool l = false;
            out += WideToCodePage(line, codePage, &l) + "\r\n";
            lossy = lossy || l;
        }
        if (lossy)
            LogMessage(ListLossText(fileName, codePage));
        CheckedFile f(fileName);
        if (!f.open(QIODevice::WriteOnly) || f.write(out) != out.size() || !f.commit())
            throw std::runtime_error(("Cannot write " + fileName).toStdString());
        if (lossy)
            WarnListCharactersLost(fileName, codePage);
        return true;
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("SaveWinHelpContents exception: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

} // namespace qv
