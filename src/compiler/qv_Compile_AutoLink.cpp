// AutoLink: page titles, keywords, custom phrases, web and e-mail addresses in the written
// page files become links. The files are edited as bytes; each phrase is encoded as the
// page is (UTF-8, or the compile's code page for 8-bit pages).
#include "compiler/qv_Compile.h"

#include "common/KxIni.h"
#include "common/qv_Log.h"
#include "compiler/qv_CompileHost.h"
#include "data/qv_DataHost.h"
#include "data/qv_PropertyNumbers.h"
#include "data/qv_dm.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStream.h"
#include "platform/system/CodePages.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include "platform/system/CheckedFile.h"
#include <QTabWidget>

namespace qv {

namespace {

const QString kRule = QString(72, QLatin1Char('-'));

// The trimmed, non-empty paragraphs of a list field (a page document, or plain text in
// older projects).
QStringList FieldLines(const QByteArray &blob)
{
    QStringList lines;
    if (blob.isEmpty())
        return lines;
    if (RVStream::IsRVF(blob)) {
        try {
            RVDocument doc;
            RVStream::LoadRVF(blob, doc);
            QString line;
            bool any = false;
            for (int i = 0; i < doc.ItemCount(); ++i) {
                const RVItem &item = doc.GetItem(i);
                if (item.FromNewLine() && any) {
                    lines << line;
                    line.clear();
                }
                any = true;
                if (item.IsText())
                    line += item.Text;
            }
            if (any)
                lines << line;
        } catch (const std::exception &e) {
            LogMessage(QStringLiteral("AutoLink list could not be read: ") + QString::fromUtf8(e.what()));
        }
    } else {
        lines = QString::fromUtf8(blob).split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    }
    QStringList out;
    for (const QString &l : lines)
        if (!l.trimmed().isEmpty())
            out << l.trimmed();
    return out;
}

bool AddressChar(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return c == '!' || c == '%' || c == '&' || (c >= '-' && c <= ':') || c == '=' || (u >= '?' && u <= 'z');
}

bool StartsNoCase(const QByteArray &text, qsizetype pos, const char *what)
{
    const qsizetype n = qsizetype(qstrlen(what));
    if (pos < 0 || pos + n > text.size())
        return false;
    return qstrnicmp(text.constData() + pos, what, n) == 0;
}

bool ContainsNoCase(const QByteArray &window, const char *what)
{
    return window.toUpper().contains(QByteArray(what).toUpper());
}

} // namespace

bool TfrmCompile::AutoLinkOn() const
{
    QWidget *page = pcNav->currentWidget();
    if (page == tsHtmlHelp)
        return xbxAutolink->isChecked();
    if (page == tsWebsite)
        return xbxAutolinkWeb->isChecked();
    if (page == tsWxWidgets)
        return xbxWxAutolink->isChecked();
    return true;
}

void TfrmCompile::BuildAutoLinkSearchArrays()
{
    AutoLinkPhrases.clear();
    AutoLinkPrefixes.clear();
    AutoLinkExtensions.clear();
    if (!AutoLinkOn())
        return;
    try {
        rvDOC.clear();
        rvDOC << kRule << QStringLiteral(" AutoLink Log ") + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))
              << kRule;
        DataSet q(&m_dm.db);
        q.SetCommandText(QStringLiteral("select * from Project"));
        q.Open();
        auto field = [&](const char16_t *name) {
            return q.IsEmpty() || !q.FindField(QStringView(name)) ? QByteArray() : q.FieldByName(QStringView(name)).AsBytes();
        };
        const QString ext = MainWindow().kxIni ? MainWindow().kxIni->DefaultHtmlExtension : QStringLiteral(".htm");
        for (const QString &line : FieldLines(field(u"AutoLinkCustom")))
            if (line.contains(QLatin1Char('=')))
                AutoLinkPhrases << line;
        const QStringList exceptions = FieldLines(field(u"AutoLinkExceptions"));
        QSet<QString> known; // phrases without case
        for (const QString &line : AutoLinkPhrases)
            known.insert(line.section(QLatin1Char('='), 0, 0).toCaseFolded());
        QStringList duplicates;
        auto offer = [&](const QString &phrase, const QString &cs) {
            if (phrase.isEmpty() || exceptions.contains(phrase, Qt::CaseInsensitive))
                return;
            const QString key = phrase.toCaseFolded();
            if (known.contains(key)) {
                duplicates << phrase;
                return;
            }
            known.insert(key);
            AutoLinkPhrases << phrase + QLatin1Char('=') + cs + ext;
        };
        if (P(156) == QLatin1String("Yes")) {
            DataSet t(&m_dm.db);
            t.SetCommandText(QStringLiteral("select ID, PageType, Title, ContextString from Topics"));
            t.Open();
            QHash<int, std::pair<QString, QString>> topics;
            for (t.First(); !t.Eof(); t.Next())
                if (t.FieldByName(u"PageType").AsString().compare(QLatin1String("T"), Qt::CaseInsensitive) == 0)
                    topics.insert(t.FieldByName(u"ID").AsInteger(),
                                  {t.FieldByName(u"Title").AsString(), t.FieldByName(u"ContextString").AsString()});
            for (const TCompileHost::ContentsNode &node : m_host.ContentsTreeOrder())
                if (topics.contains(node.TableID))
                    offer(topics.value(node.TableID).first, topics.value(node.TableID).second);
            if (!duplicates.isEmpty()) {
                rvDOC << QStringLiteral("The following Titles appear more than once in your Contents. Only the first one is used.");
                for (const QString &d : duplicates)
                    rvDOC << QStringLiteral("  ") + d;
                rvDOC << kRule;
                duplicates.clear();
            }
        }
        if (P(157) == QLatin1String("Yes")) {
            DataSet kt(&m_dm.db);
            kt.SetCommandText(QStringLiteral("select Keyword, ContextString from KeysTopics"));
            kt.Open();
            for (kt.First(); !kt.Eof(); kt.Next()) {
                LogMessage(QStringLiteral("Keyword=") + kt.FieldByName(u"Keyword").AsString());
                offer(kt.FieldByName(u"Keyword").AsString(), kt.FieldByName(u"ContextString").AsString());
            }
            if (!duplicates.isEmpty()) {
                rvDOC << QStringLiteral("The following Keywords are either already used by Titles or they have multiple destinations.")
                      << QStringLiteral("In the case of multiple destinations, only the first instance in each case will be used.")
                      << kRule;
                for (const QString &d : duplicates)
                    rvDOC << QStringLiteral("  ") + d;
                rvDOC << kRule;
            }
        }
        if (P(159) == QLatin1String("Yes"))
            AutoLinkPrefixes = FieldLines(field(u"AutoLinkInternetPrefixes"));
        if (P(160) == QLatin1String("Yes"))
            AutoLinkExtensions = FieldLines(field(u"AutoLinkEmailExtensions"));
        rvDOC << QStringLiteral("AutoLink is referencing %1 unique phrases, as follows:").arg(AutoLinkPhrases.size()) << kRule;
        rvDOC << AutoLinkPhrases;
        rvDOC << QStringLiteral(" ");
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("BuildAutoLinkSearchArrays exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmCompile::AutoLink(const QString &fileName)
{
    if (!AutoLinkOn())
        return;
    try {
        if (MainWindow().Props.GetPageProperty(gp::AutoLinkIgnore) == QLatin1String("Y"))
            return;
        QFile file(fileName);
        if (!file.exists()) {
            LogMessage(QStringLiteral("File does not exist"));
            return;
        }
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(("cannot read " + fileName).toStdString());
        QByteArray text = file.readAll();
        file.close();
        auto encode = [this](const QString &s) {
            return AutoLinkCodePage == 0 ? s.toUtf8() : WideToCodePage(s, AutoLinkCodePage);
        };

        const QByteArray marker = P(182) != QLatin1String("No") ? QByteArray("id=\"QVScroll\">") : QByteArray("<BODY");
        qsizetype start = text.indexOf(marker);
        if (start < 0)
            start = 0;
        const QString baseName = QFileInfo(fileName).fileName();
        const QString heading = QStringLiteral("AutoLink results for ") + baseName;
        rvDOC << QString(heading.size(), QLatin1Char('-')) << heading << QString(heading.size(), QLatin1Char('-'));
        bool changed = false;
        const bool firstOnly = P(158) == QLatin1String("Yes");

        // Phrases, prepared once per run: the encoded phrase, its anchor and its target.
        if (m_autoLinkPrepared.Source != AutoLinkPhrases || m_autoLinkPrepared.CodePage != AutoLinkCodePage) {
            m_autoLinkPrepared = {};
            m_autoLinkPrepared.Source = AutoLinkPhrases;
            m_autoLinkPrepared.CodePage = AutoLinkCodePage;
            QHash<QString, QString> firstTarget; // phrase without case -> target
            for (const QString &line : AutoLinkPhrases) {
                const QString key = line.section(QLatin1Char('='), 0, 0).toCaseFolded();
                if (!firstTarget.contains(key))
                    firstTarget.insert(key, line.section(QLatin1Char('='), 1));
            }
            for (const QString &line : AutoLinkPhrases) {
                TAutoLinkPhrase ph;
                ph.Line = line;
                const QString phrase = line.section(QLatin1Char('='), 0, 0);
                ph.Target = line.section(QLatin1Char('='), 1);
                ph.Phrase = encode(phrase);
                ph.Anchor = encode(QStringLiteral("<A href=\"%1\">%2</A>").arg(firstTarget.value(phrase.toCaseFolded()), phrase));
                m_autoLinkPrepared.Phrases.push_back(std::move(ph));
            }
        }
        for (const TAutoLinkPhrase &ph : m_autoLinkPrepared.Phrases) {
            const QString &line = ph.Line;
            if (ph.Phrase.isEmpty() || ph.Target.compare(baseName, Qt::CaseInsensitive) == 0)
                continue;
            const QByteArray &p = ph.Phrase;
            const QByteArray &anchor = ph.Anchor;
            qsizetype f = text.indexOf(p, start);
            while (f >= 0) {
                const qsizetype after = f + p.size();
                bool ok = after < text.size() && QByteArray(" ,.:<>").contains(text.at(after));
                if (ok) {
                    // The next blank, full stop or ">" ends plain text; a quote or "</A" first
                    // means an attribute value or the end of a link.
                    const qsizetype limit = std::min(text.size(), after + 300);
                    for (qsizetype k = after; k < limit; ++k) {
                        const char c = text.at(k);
                        if (c == ' ' || c == '.' || c == '>')
                            break;
                        if (c == '"' || StartsNoCase(text, k, "</A")) {
                            ok = false;
                            break;
                        }
                    }
                }
                if (ok && (StartsNoCase(text, after, "</A") || StartsNoCase(text, after, ".HT")))
                    ok = false;
                if (ok) {
                    const QByteArray window = text.mid(after, 26);
                    for (const char *img : {".JPG", ".GIF", ".PNG", ".BMP"})
                        if (ContainsNoCase(window, img))
                            ok = false;
                }
                if (!ok) {
                    f = text.indexOf(p, f + 1);
                    continue;
                }
                text = text.left(f) + anchor + text.mid(after);
                changed = true;
                rvDOC << QStringLiteral("  [AutoLink] ") + line;
                if (firstOnly)
                    break;
                f = text.indexOf(p, f + anchor.size() - 1);
            }
        }

        // Web addresses. The text is rebuilt once per list entry, so that a page full of
        // addresses costs one pass rather than one copy per address.
        for (const QString &prefixText : AutoLinkPrefixes) {
            const QByteArray prefix = encode(prefixText);
            if (prefix.isEmpty())
                continue;
            QByteArray out;
            qsizetype copied = 0;
            qsizetype f = text.indexOf(prefix, start);
            while (f >= 0) {
                qsizetype next = f + 1;
                bool ok = !(f >= 2 && text.mid(f - 2, 2) == "=\"");
                qsizetype a = f;
                if (ok) {
                    while (a > std::max(start, copied) && f - a < 301 && AddressChar(text.at(a - 1)))
                        --a;
                    if (a >= 2 && text.mid(a - 2, 2) == "=\"")
                        ok = false;
                }
                qsizetype e = a;
                if (ok) {
                    while (e < text.size() && e - a < 301 && AddressChar(text.at(e)))
                        ++e;
                    if (StartsNoCase(text, e, "</A>") || text.mid(e, 2) == "\">" || e <= f)
                        ok = false;
                }
                if (ok) {
                    const QByteArray address = text.mid(a, e - a);
                    const QByteArray href = StartsNoCase(address, 0, "www") ? "http://" + address : address;
                    out += text.mid(copied, a - copied) + "<A href=\"" + href + "\">" + address + "</A>";
                    copied = e;
                    changed = true;
                    rvDOC << QStringLiteral("  [AutoLink URL] ") + QString::fromLatin1(address);
                    next = e;
                } else if (e > f) {
                    next = e;
                }
                f = text.indexOf(prefix, next);
            }
            if (copied > 0)
                text = out + text.mid(copied);
        }

        // E-mail addresses.
        for (const QString &extText : AutoLinkExtensions) {
            const QByteArray extension = encode(extText);
            if (extension.isEmpty())
                continue;
            QByteArray out;
            qsizetype copied = 0;
            qsizetype f = text.indexOf(extension, start);
            while (f >= 0) {
                const qsizetype end = f + extension.size();
                qsizetype next = f + 1;
                bool ok = !StartsNoCase(text, end, "</A>") && !(end < text.size() && text.at(end) == '"');
                // Only the extension that ends the address counts.
                if (ok && end < text.size() && AddressChar(text.at(end)) && text.at(end) != '.')
                    ok = false;
                if (ok) {
                    qsizetype a = end;
                    while (a > std::max(start, copied) && end - a < 301 && AddressChar(text.at(a - 1)))
                        --a;
                    const QByteArray address = text.mid(a, end - a);
                    if ((a >= 2 && text.mid(a - 2, 2) == "=\"") || !address.contains('@') ||
                        address.toLower().contains("mailto:"))
                        ok = false;
                    if (ok) {
                        out += text.mid(copied, a - copied) +
                               (StartsNoCase(address, 0, "mailto:") ? "<A href=\"" : "<A href=\"mailto:") + address + "\">" +
                               address + "</A>";
                        copied = end;
                        changed = true;
                        rvDOC << QStringLiteral("  [AutoLink e-mail] ") + QString::fromLatin1(address);
                        next = end;
                    }
                }
                f = text.indexOf(extension, next);
            }
            if (copied > 0)
                text = out + text.mid(copied);
        }

        if (changed) {
            LogMessage(QStringLiteral("Saving Chagnes"));
            CheckedFile out(fileName);
            if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit())
                throw std::runtime_error(("cannot write " + fileName).toStdString());
        } else {
            rvDOC << QStringLiteral("  No links were created for this page");
        }
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("AutoLink exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmCompile::FinishAutoLink(const QString &dataFolder)
{
    try {
        AutoLinkPhrases.clear();
        AutoLinkPrefixes.clear();
        AutoLinkExtensions.clear();
        rvDOC << QStringLiteral("  ") + QStringLiteral("AutoLinking completed: ") +
                     QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        const QString folder = QDir(dataFolder).filePath(QStringLiteral("Reports"));
        QDir().mkpath(folder);
        CheckedFile out(QDir(folder).filePath(QStringLiteral("AutoLinkLog.txt")));
        if (!out.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write the AutoLink log");
        out.write(rvDOC.join(QLatin1String("\r\n")).toUtf8() + "\r\n");
        if (!out.commit())
            throw std::runtime_error("cannot write the AutoLink log");
        rvDOC.clear();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("AutoLink log exception: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace qv
