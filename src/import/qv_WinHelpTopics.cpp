#include "import/qv_WinHelpTopics.h"

#include "common/qv_Progress.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "data/qv_dm.h"
#include "import/qv_PostBatch.h"
#include "platform/database/DataSet.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/formats/RVRtfReader.h"
#include "platform/system/CodePages.h"
#include "platform/system/Paths.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace qv {

namespace {

constexpr qsizetype kBraceLimit = 4000000;

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The "}" closing the group whose "{" is at `open`, counting no further than the limit.
qsizetype TopicGroupEnd(const QByteArray &t, qsizetype open)
{
    int depth = 0;
    const qsizetype last = std::min(t.size(), kBraceLimit);
    for (qsizetype i = open; i < last; ++i) {
        const char c = t[i];
        if (c == '\\')
            ++i;
        else if (c == '{')
            ++depth;
        else if (c == '}' && --depth == 0)
            return i;
    }
    return -1;
}

// Braces that are not escaped as "\{" or "\}".
void CountBraces(const QByteArray &t, qsizetype &open, qsizetype &close)
{
    open = close = 0;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (c == '\\')
            ++i;
        else if (c == '{')
            ++open;
        else if (c == '}')
            ++close;
    }
}

QByteArray Balanced(QByteArray t)
{
    qsizetype open = 0, close = 0;
    CountBraces(t, open, close);
    if (close < open)
        t.append(QByteArray(open - close, '}'));
    else if (open < close)
        t.prepend(QByteArray(close - open, '{'));
    return t;
}

// Every control word `word` (not a longer one) replaced; comparison ignores case.
QByteArray ReplaceWord(const QByteArray &t, const QByteArray &word, const QByteArray &with)
{
    const QByteArray lower = t.toLower();
    QByteArray out;
    out.reserve(t.size());
    qsizetype from = 0;
    for (qsizetype at = lower.indexOf(word, 0); at >= 0; at = lower.indexOf(word, at + word.size())) {
        const qsizetype next = at + word.size();
        if (next < t.size() && IsLetter(t[next]))
            continue;
        out.append(t.constData() + from, at - from);
        out.append(with);
        from = next;
        // "\line " keeps no blank of its own after the replacement's.
        if (from < t.size() && t[from] == ' ' && with.endsWith(' '))
            ++from;
    }
    out.append(t.constData() + from, t.size() - from);
    return out;
}

QByteArray ReplaceNoCase(QByteArray t, const QByteArray &what, const QByteArray &with, bool firstOnly = false)
{
    for (qsizetype at = t.toLower().indexOf(what.toLower()); at >= 0; at = t.toLower().indexOf(what.toLower(), at + with.size())) {
        t.replace(at, what.size(), with);
        if (firstOnly)
            break;
    }
    return t;
}

int FileCodePage(const QByteArray &header)
{
    static const QRegularExpression cpg(QStringLiteral("\\\\ansicpg(\\d+)"));
    const auto m = cpg.match(QString::fromLatin1(header.left(4096)));
    if (m.hasMatch()) {
        const int cp = m.captured(1).toInt();
        if (IsSupportedCodePage(cp))
            return cp;
    }
    return AnsiCodePage();
}

QString Decode(const QByteArray &bytes, int codePage)
{
    QString text = CodePageToWide(bytes, codePage);
    if (text.contains(QChar::ReplacementCharacter))
        LogMessage(QStringLiteral("A character of \"") + text + QStringLiteral("\" has no place in code page ") +
                   QString::number(codePage));
    return text;
}

// Plain text of footnote values that carry RTF.
QString PlainText(const QByteArray &value, int codePage)
{
    return value.contains('\\') ? GetRtfTitle(value, codePage) : Decode(value, codePage).trimmed();
}

std::optional<qint64> TopicWholeNumber(const QByteArray &v)
{
    bool ok = false;
    const qint64 n = v.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

} // namespace

TRtfSplit WinHelpImportPreprocessRtf2(const QByteArray &file)
{
    QByteArray t;
    t.reserve(file.size());
    // Bookmarks out.
    for (qsizetype from = 0;;) {
        const qsizetype at = file.indexOf("{\\*\\bkmk", from);
        if (at < 0) {
            t.append(file.constData() + from, file.size() - from);
            break;
        }
        t.append(file.constData() + from, at - from);
        const qsizetype close = file.indexOf('}', at);
        from = close < 0 ? file.size() : close + 1;
    }
    // Revision marks and CR LF out, in one pass.
    QByteArray c;
    c.reserve(t.size());
    for (qsizetype i = 0; i < t.size(); ++i) {
        const char ch = t[i];
        if (ch == '\\') {
            const QByteArrayView rest = QByteArrayView(t).sliced(i);
            const qsizetype word = rest.startsWith("\\insrsid") ? 8 : rest.startsWith("\\charrsid") ? 9 : 0;
            if (word) {
                qsizetype j = i + word;
                while (j < t.size() && t[j] != ' ' && t[j] != '\\' && t[j] != '}')
                    ++j;
                i = j - 1;
                continue;
            }
        }
        if (ch == '\r' && i + 1 < t.size() && t[i + 1] == '\n') {
            ++i;
            // The line end closed a control word: a blank keeps it closed.
            qsizetype k = c.size() - 1;
            while (k >= 0 && (IsLetter(c[k]) || (c[k] >= '0' && c[k] <= '9') || c[k] == '-'))
                --k;
            if (k >= 0 && k < c.size() - 1 && c[k] == '\\' && i + 1 < t.size() &&
                (IsLetter(t[i + 1]) || (t[i + 1] >= '0' && t[i + 1] <= '9') || t[i + 1] == ' '))
                c.append(' ');
            continue;
        }
        c.append(ch);
    }

    TRtfSplit s;
    const qsizetype later = std::max(c.indexOf("{\\colortbl"), c.indexOf("{\\fonttbl"));
    qsizetype end = later >= 0 ? c.indexOf('}', later) : -1;
    if (end < 0) {
        // No tables: the header is what comes before the first paragraph.
        const qsizetype pard = c.indexOf("\\pard");
        end = pard > 0 ? pard - 1 : std::min<qsizetype>(c.indexOf(' ') >= 0 ? c.indexOf(' ') : c.size() - 1, c.size() - 1);
    }
    auto extend = [&](const char *what, qsizetype within, bool fromGroup) {
        const qsizetype at = c.indexOf(what, end);
        if (at < 0 || (within > 0 && at - end >= within))
            return;
        const qsizetype open = fromGroup ? c.lastIndexOf('{', at) : at;
        const qsizetype close = open >= 0 ? TopicGroupEnd(c, open) : -1;
        if (close > end)
            end = close;
    };
    extend("{\\stylesheet", 0, false);
    extend("\\listtable", 200, true);
    extend("{\\*\\listoverridetable", 2000, false);
    extend("{\\*\\rsidtbl", 2000, false);
    s.Header = c.left(end + 1);
    s.Body = c.mid(end + 1);
    return s;
}

QString GetRtfTitle(const QByteArray &fragment, int codePage)
{
    QString text;
    try {
        const QByteArray rtf = QByteArray("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}") + fragment + '}';
        RVDocument doc;
        RVRtfReadOptions o;
        o.DefaultCodePage = codePage > 0 ? codePage : AnsiCodePage();
        RVRtfReader::LoadRTF(doc, rtf, o);
        for (int i = 0; i < doc.ItemCount(); ++i) {
            if (i > 0 && doc.GetItem(i).ParaStart)
                text += QLatin1Char(' ');
            text += doc.GetItemText(i);
        }
        text = text.trimmed();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("GetRtfTitle exception: ") + QString::fromUtf8(e.what()));
    }
    LogMessage(QStringLiteral("Rtf Title = ") + text);
    return text;
}

TWinHelpTopicReader::TWinHelpTopicReader(Tdm &dm, QString hpjPath) : m_dm(dm), m_hpj(std::move(hpjPath)) {}

TWinHelpTopicReader::~TWinHelpTopicReader() = default;

void TWinHelpTopicReader::Status(const QString &text)
{
    if (Progress && Progress->labStatus)
        Progress->labStatus->setText(text);
}

QString TWinHelpTopicReader::ResolveTopicFile(const QString &line) const
{
    const QString name = line.trimmed();
    if (name.isEmpty())
        return QString();
    QString unix = name;
    unix.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QFileInfo(unix).isAbsolute() && QFileInfo(unix).isFile())
        return unix;
    const QString folder = QFileInfo(m_hpj).absolutePath();
    if (!unix.contains(QLatin1Char(':')) && !QFileInfo(unix).isAbsolute())
        if (const auto found = FindFileNoCase(folder, unix); found && QFileInfo(*found).isFile())
            return *found;
    // A stale or foreign path: the file name alone beside the project file.
    const QString bare = unix.mid(unix.lastIndexOf(QLatin1Char('/')) + 1);
    if (const auto found = FindFileNoCase(folder, bare); found && QFileInfo(*found).isFile())
        return *found;
    return QString();
}

bool TWinHelpTopicReader::ImportRtfFile(const QString &line)
{
    LogMessage(QStringLiteral("ImportRtfFile ") + line);
    const QString file = ResolveTopicFile(line);
    if (file.isEmpty()) {
        if (Progress)
            Progress->hide();
        QString shown = QFileInfo(m_hpj).absolutePath() + QLatin1Char('/') + line.trimmed();
        WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_WINHELP_RTF_NOT_FOUND"), shown, MB_OK);
        return false;
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        LogMessage(QStringLiteral("ImportRtfFile exception: cannot read ") + file);
        return false;
    }
    return ImportRtfBytes(f.readAll());
}

bool TWinHelpTopicReader::ImportRtfBytes(const QByteArray &bytes)
{
    try {
        Status(QStringLiteral("Getting Header..."));
        if (Progress) {
            Progress->labStatus->setText(LoadStrWV(QStringLiteral("IDS_TR_IMPORTING"), QStringLiteral("IDS_FILE")));
            Progress->raise();
        }
        LogMessage(QStringLiteral("WinHelpImportPreprocessRtf2: ") + QString::number(bytes.size()) + QStringLiteral(" bytes"));
        const TRtfSplit split = WinHelpImportPreprocessRtf2(bytes);
        LogMessage(QStringLiteral("Header braces {=") + QString::number(split.Header.count('{')) + QStringLiteral(", }=") +
                   QString::number(split.Header.count('}')));
        const int codePage = CodePage > 0 ? CodePage : FileCodePage(split.Header);
        m_carried = false;
        TPostBatch batch(m_dm.db);
        struct FileDone {
            TWinHelpTopicReader &r;
            ~FileDone()
            {
                r.m_topicRows.reset();
                r.m_popupRows.reset();
                r.m_projectRowRead = false;
            }
        } fileDone{*this};
        m_topicText = LoadStrWDef(QStringLiteral("IDS_TOPIC"), QStringLiteral("Topic")) + QStringLiteral(": ");
        m_popupText = LoadStrWDef(QStringLiteral("IDS_POPUP"), QStringLiteral("Popup")) + QStringLiteral(": ");
        const QString refText = LoadStrWV(QStringLiteral("IDS_TR_IMPORTING"), QStringLiteral("Ref#")) + QLatin1Char(' ');
        const QByteArray &body = split.Body;
        qsizetype bodyEnd = body.size();
        while (bodyEnd > 0 && QChar::fromLatin1(body[bodyEnd - 1]).isSpace())
            --bodyEnd;
        qsizetype pos = 0;
        while (pos < bodyEnd) {
            if (Idle)
                Idle();
            if (Cancel && *Cancel)
                return false;
            LogMessage(QStringLiteral("Reading in New Page"));
            qsizetype at = body.indexOf("\\page", pos);
            while (at >= 0 && at + 5 < bodyEnd && IsLetter(body[at + 5]))
                at = body.indexOf("\\page", at + 5);
            QByteArray page;
            if (at < 0 || at + 5 > bodyEnd) {
                LogMessage(QStringLiteral("Think this is the last page"));
                // The body less the document's closing brace.
                page = body.mid(pos, bodyEnd - pos - 1);
                pos = bodyEnd;
            } else {
                page = body.mid(pos, at + 5 - pos);
                pos = at + 5;
                while (pos < bodyEnd && QChar::fromLatin1(body[pos]).isSpace())
                    ++pos;
            }
            Status(refText + QString::number(pos));
            const TPageData data = GetPageData(page, split.Header, codePage);
            if (data.Cancelled)
                return false;
            StorePage(data, codePage);
        }
        return true;
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("ImportRtfFile exception: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

TPageData WinHelpGetPageData(QByteArray page, const QByteArray &header, bool &carried, const std::function<bool()> &cancelled,
                             const std::function<void()> &idle, int codePage)
{
    LogMessage(QStringLiteral("GetPageData"));
    TPageData d;
    if (page.endsWith("\\page"))
        page.chop(5);
    if (page.startsWith('}'))
        page.remove(0, 1);
    if (page.startsWith('}'))
        page.remove(0, 1);

    if (!ExtractFootnotesV2(page, d.Footnotes, cancelled, idle, codePage)) {
        d.Cancelled = true;
        return d;
    }

    qsizetype start = -1, end = -1;
    if (carried) {
        LogMessage(QStringLiteral("Checking for RoboHelp nonscroll region"));
        start = 0;
        end = page.indexOf("\\pard");
    } else if (const qsizetype keepn = page.indexOf("\\keepn"); keepn >= 0) {
        const qsizetype par = page.lastIndexOf("\\par", keepn);
        start = par < 0 ? 0 : par;
        end = page.indexOf("\\pard", keepn);
    }
    if (start >= 0) {
        d.Region = true;
        // A "\keepn" without a "\pard" after it: the rest of the page is the region.
        if (end < 0)
            end = page.size();
        QByteArray region = Balanced(page.mid(start, end - start));
        page.remove(start, end - start);
        region = ReplaceNoCase(region, "\\langfenp1033 {", "{");
        region = ReplaceNoCase(region, "{}{ }", QByteArray());
        region = ReplaceNoCase(region, "{}{ ", "{", true);
        region = ReplaceWord(region, "\\line", "\\par ");
        d.Nonscroll = header + region + '}';
    }
    carried = page.contains("\\keepn");
    page = Balanced(page);
    page = ReplaceNoCase(page, "{}{ }{}{ }{}{ }{}{ }{}{ ", "{", true);
    page = ReplaceWord(page, "\\line", "\\par ");
    d.Scroll = header + page + '}';
    return d;
}

TPageData TWinHelpTopicReader::GetPageData(QByteArray page, const QByteArray &header, int codePage)
{
    Status(QStringLiteral("Getting Page Data..."));
    return WinHelpGetPageData(std::move(page), header, m_carried, [this] { return Cancel && *Cancel; }, Idle, codePage);
}

qint64 TWinHelpTopicReader::NextNumber(bool popup)
{
    // Posted at once, so that the next page sees it.
    DataSet &p = m_dm.ds;
    p.CheckBrowseMode();
    // Read once a file: the post below reads the row back, and within the file's journal
    // nobody else writes it.
    if (!m_projectRowRead)
        p.Refresh();
    p.First();
    const char16_t *field = popup ? u"NextPopupHelpID" : u"NextHelpID";
    const qint64 n = p.FieldByName(QStringView(field)).AsInt64() + 1;
    p.Edit();
    p.FieldByName(QStringView(field)).SetAsInt64(n);
    p.Post();
    m_projectRowRead = true;
    return n;
}

void TWinHelpTopicReader::StorePage(const TPageData &d, int codePage)
{
    const TFootnotes &f = d.Footnotes;
    const bool popup = f.Key.isEmpty() && !d.Region;
    QByteArray cs;
    std::optional<qint64> helpId;
    if (f.Hash.size() == 1) {
        cs = f.Hash[0];
    } else if (f.Hash.size() >= 2) {
        if (const auto first = TopicWholeNumber(f.Hash[0])) {
            helpId = first;
            cs = f.Hash[1];
        } else {
            cs = f.Hash[0];
            helpId = TopicWholeNumber(f.Hash[1]);
        }
    }
    if (cs.trimmed().isEmpty())
        return;
    const QString context = Decode(cs.trimmed(), codePage);
    QString title = PlainText(f.Title, codePage);
    const qint64 number = helpId ? *helpId : NextNumber(popup);

    std::unique_ptr<DataSet> &rows = popup ? m_popupRows : m_topicRows;
    if (!rows) {
        rows = std::make_unique<DataSet>(&m_dm.db);
        rows->SetCommandText(popup ? QStringLiteral("select * from Popups where ID = -1")
                                   : QStringLiteral("select * from Topics where ID = -1"));
        rows->Open();
    }
    DataSet &row = *rows;
    row.Append();
    if (popup) {
        LogMessage(QStringLiteral("Adding POPUP, ") + title);
        if (title.isEmpty()) {
            try {
                RVDocument doc;
                RVRtfReadOptions o;
                o.DefaultCodePage = codePage;
                RVRtfReader::LoadRTF(doc, d.Scroll, o);
                if (doc.ItemCount() > 0)
                    title = doc.GetItemText(0).trimmed();
            } catch (const std::exception &e) {
                LogMessage(QStringLiteral("GetPageData popup title exception: ") + QString::fromUtf8(e.what()));
            }
        }
        if (title.isEmpty())
            title = QStringLiteral("Popup");
        Status(m_popupText + title);
    } else {
        if (title.isEmpty())
            title = QStringLiteral("Topic");
        Status(m_topicText + title);
        LogMessage(QStringLiteral("Working on Title: ") + title);
        QByteArray keys;
        for (const QByteArray &k : f.Key)
            keys += (keys.isEmpty() ? QByteArray() : QByteArray(";")) + k;
        row.FieldByName(u"SearchKeys").SetAsString(PlainText(keys, codePage));
        row.FieldByName(u"Sequence").SetAsInteger(TopicSequence++);
        row.FieldByName(u"PageType").SetAsString(QStringLiteral("T"));
        row.FieldByName(u"ImageIndex").SetAsInteger(9);
        row.FieldByName(u"ParentID").SetAsInteger(0);
        row.FieldByName(u"BrowseName").SetAsString(Decode(f.BrowseName, codePage));
        if (const auto browse = TopicWholeNumber(f.BrowseNumber))
            row.FieldByName(u"BrowseID").SetAsInt64(*browse);
        if (!d.Nonscroll.isEmpty()) {
            Status(QStringLiteral("Saving Nonscroll..."));
            row.FieldByName(u"RtfNonscroll").SetAsBytes(d.Nonscroll);
        }
        Status(QStringLiteral("Saving Scroll..."));
    }
    row.FieldByName(u"Title").SetAsString(title);
    row.FieldByName(u"ContextString").SetAsString(context);
    row.FieldByName(u"HelpID").SetAsInt64(number);
    row.FieldByName(u"ModifiedDateTime").SetAsDateTime(QDateTime::currentDateTime());
    row.FieldByName(u"Rtf").SetAsBytes(d.Scroll);
    row.Post();
    if (popup) {
        ++PopupsStored;
        LogMessage(QStringLiteral("Popup Saved"));
    } else {
        ++TopicsStored;
    }
}

} // namespace qv
