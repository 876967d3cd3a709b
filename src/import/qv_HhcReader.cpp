/*
 * Imports the contents file of an HTML Help project, or of an unpacked compiled file, as pages of
 * the open project. THhcReader::Read locates the file and runs the import: the bytes are decoded,
 * the sitemap is reduced to a flat list of entries that know their parent, and each entry becomes
 * a Topics row. Listed files that no entry claimed follow as pages of their own. PageOfFile ties
 * both passes together: it maps a normalised file path to the context string of the page that owns
 * the file, so one file is not imported twice. Names that lead outside the source folder are
 * collected in Refused.
 */
#include "import/qv_HhcReader.h"

#include "common/mz_IniFuncs.h"
#include "common/qv_CodePages.h"
#include "common/qv_ContextStrings.h"
#include "common/qv_HtmlCleanup.h"
#include "common/qv_Log.h"
#include "common/qv_generic.h"
#include "data/qv_PropertyStore.h"
#include "data/qv_dm.h"
#include "platform/system/CodePages.h"
#include "platform/system/Paths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include <array>

namespace qv {

QString THtmlHelpSource::Unpacked() const
{
    // ProjectsFolder is joined without a separator, so it has to end with its own slash. The
    // result ends with one too, and callers append file names directly.
    return IncludeTrailingSlash(UnpackFolder.isEmpty() ? ProjectsFolder + QStringLiteral("~decompiled001") : UnpackFolder);
}

QString THtmlHelpSource::FirstCandidate(const QString &ext) const
{
    // Only the three letters of the extension are cut, the dot stays: "Guide.chm" with "hhc" gives
    // "Guide.hhc", looked for in the unpack folder when the source is compiled.
    QString name = Compiled() ? Unpacked() + QFileInfo(ChmFile).fileName() : HhpFile;
    if (name.size() >= 3)
        name.chop(3);
    return name + ext;
}

namespace {

bool IsHomePageName(const QString &cs) { return cs.compare(QLatin1String("index"), Qt::CaseInsensitive) == 0; }

// Knows only "/" as separator, so callers turn backslashes round first. A colon anywhere, as in a
// drive, makes the path not relative.
bool IsRelative(const QString &path)
{
    return !path.startsWith(QLatin1Char('/')) && !path.contains(QLatin1Char(':'));
}

} // namespace

// Tries three places in turn: the file named like the project, the first unpacked file with the
// extension, and the name under optionKey in the project's [OPTIONS]. An empty result means that
// none of them led to an existing file. The extension is compared with a lowercased tail, so ext
// must be given as three lowercase letters.
QString FindSitemapFile(const THtmlHelpSource &source, const QString &ext, const QString &scanLog,
                        const QString &optionKey)
{
    const QString candidate = source.FirstCandidate(ext);
    if (QFileInfo(candidate).isFile())
        return candidate;
    for (const QString &path : source.DecompiledFiles) {
        const QString tail = path.right(3).toLower();
        LogMessage(tail + QStringLiteral(" : ") + path);
        if (tail == ext) {
            LogMessage(scanLog + path);
            return path;
        }
    }
    const QString hhp = source.FirstCandidate(QStringLiteral("hhp"));
    if (!QFileInfo(hhp).isFile())
        return {};
    QString value = ReadIniString(hhp, QStringLiteral("OPTIONS"), optionKey, QString()).trimmed();
    if (value.isEmpty())
        return {};
    value.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // An absolute path is accepted only from a project on disk. For a compiled source the value
    // has to lie below the unpack folder.
    if (!source.Compiled() && !IsRelative(value) && QFileInfo(value).isFile())
        return value;
    const QString folder = source.Compiled() ? source.Unpacked() : QFileInfo(hhp).absolutePath();
    const std::optional<QString> joined = SafeJoin(folder, value);
    if (joined && QFileInfo(*joined).isFile())
        return *joined;
    return {};
}

// The encodings are tried from the surest sign to the weakest: byte-order mark or zero-byte
// pattern, valid UTF-8, the charset declared in the markup, and last the system's ANSI code page.
QString DecodeSitemapText(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    // UTF-16 by its byte-order mark, or without one by the zero bytes beside the markup's
    // first characters: read as 8-bit text it would be its own markup, the text gone.
    const bool le = bytes.startsWith("\xFF\xFE") || (bytes.size() >= 4 && bytes[0] != 0 && bytes[1] == 0 && bytes[3] == 0);
    // "<H" is 3C 00 48 00 in little-endian UTF-16 and 00 3C 00 48 in big-endian, which is what the
    // two patterns without a mark look for.
    const bool be = bytes.startsWith("\xFE\xFF") || (bytes.size() >= 4 && bytes[0] == 0 && bytes[2] == 0 && bytes[1] != 0);
    if (le || be) {
        QStringDecoder utf16(le ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        QString text = utf16.decode(bytes);
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        return text;
    }
    {
        // Plain ASCII is valid UTF-8 and ends here. In a text of an 8-bit code page a lone E9
        // before an ordinary letter is an error, and the declared charset gets its turn.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8.decode(bytes);
        if (!utf8.hasError())
            return text;
    }
    static const QRegularExpression declared(QStringLiteral("<meta[^>]*charset\\s*=\\s*[\"']?([-_.:a-zA-Z0-9]+)"),
                                             QRegularExpression::CaseInsensitiveOption);
    // Latin-1 maps every byte to one character, so the markup can be searched before the encoding
    // is known. Only the first 4096 bytes are looked at.
    const QString name = declared.match(QString::fromLatin1(bytes.left(4096))).captured(1).toLower();
    if (!name.isEmpty()) {
        // "windows-1250" gives code page 1250. Other names, and numbers that are not supported,
        // are offered to Qt's decoder below.
        static const QRegularExpression windows(QStringLiteral("^(?:windows-|cp|x-cp)(\\d{3,4})$"));
        const auto wm = windows.match(name);
        if (wm.hasMatch() && IsSupportedCodePage(wm.captured(1).toInt()))
            return CodePageToWide(bytes, wm.captured(1).toInt());
        QStringDecoder d(name.toLatin1().constData());
        if (d.isValid())
            return d.decode(bytes);
    }
    return CodePageToWide(bytes, AnsiCodePage());
}

// No value means that the line does not hold the parameter, while an empty string means that it is
// there with an empty value; ReadHhcEntries relies on the difference. The match ignores case but
// needs the name directly before the value with one space between, as in name="Name"
// value="Intro".
std::optional<QString> SitemapParameter(const QString &line, const QString &name)
{
    // `="Name" value="` for the name and `"Local" value="` for the file, as the sitemap
    // writers put them.
    const QString sequence = name.compare(QLatin1String("Local"), Qt::CaseInsensitive) == 0
                                 ? QStringLiteral("\"LOCAL\" VALUE=\"")
                                 : QStringLiteral("=\"") + name.toUpper() + QStringLiteral("\" VALUE=\"");
    const qsizetype at = line.indexOf(sequence, 0, Qt::CaseInsensitive);
    if (at < 0)
        return std::nullopt;
    const qsizetype from = at + sequence.size();
    const qsizetype end = line.indexOf(QLatin1Char('"'), from);
    // A value whose closing quote is missing runs to the end of the line.
    return end < 0 ? line.mid(from) : line.mid(from, end - from);
}

std::pair<QString, QString> SplitLocalAnchor(const QString &value)
{
    const qsizetype hash = value.indexOf(QLatin1Char('#'));
    if (hash < 0)
        return {value, QString()};
    return {value.left(hash), value.mid(hash + 1).trimmed()};
}

// Three kinds of result: no value for a name that is refused, an empty string for an entry without
// a file of the source, and otherwise the file. A plain name comes back as it is, a name with
// folders as the path joined to baseFolder.
std::optional<QString> SitemapLocalFile(const THtmlHelpSource &, const QString &baseFolder, QString value)
{
    value.replace(QLatin1Char('\\'), QLatin1Char('/'));
    value.replace(QLatin1String("%20"), QLatin1String(" "));
    value = value.trimmed();
    // A page of a compiled file named by its address inside it ("help.chm::/page.htm").
    if (const qsizetype at = value.indexOf(QLatin1String("::/")); at >= 0)
        value = value.mid(at + 3);
    if (value.isEmpty())
        return value;
    // An address of another kind (http:, mailto:, ms-its: ...) names no file of the source.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    // Tested after the cut at "::/", so "ms-its:help.chm::/page.htm" is already "page.htm" here.
    // The pattern wants at least two characters before the colon, which lets a drive such as "C:"
    // through to the check below.
    if (scheme.match(value).hasMatch())
        return QString();
    // A received project must not read the importer's own files into the help it publishes:
    // a drive or a ".." that leads out is refused, a name from the root is looked for below
    // the source folder.
    const bool drive = value.size() >= 2 && value[1] == QLatin1Char(':');
    while (value.startsWith(QLatin1Char('/')))
        value.remove(0, 1);
    const std::optional<QString> inside = drive ? std::nullopt : SafeJoin(baseFolder, value);
    if (!inside) {
        LogMessage(QStringLiteral("Local value leads outside the source folder, the entry gets no file: ") + value);
        return std::nullopt;
    }
    return value.contains(QLatin1Char('/')) ? *inside : value;
}

// The key under which PageOfFile knows a file. "Pages\Intro.htm" and "pages/./intro.htm" give the
// same one, as the path is made absolute, cleaned and case-folded. It is worked out from the text
// alone, so the file need not exist.
QString SitemapFileKey(const QString &baseFolder, const QString &file)
{
    QString path = file;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (IsRelative(path))
        path = IncludeTrailingSlash(baseFolder) + path;
    return QDir::cleanPath(path).toCaseFolded();
}

// Links are resolved for the folder and for an existing file, so a link inside the folder that
// points elsewhere does not count as inside. A folder that does not exist holds nothing.
bool FileLiesInside(const QString &folder, const QString &file)
{
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty())
        return false;
    const QFileInfo info(file);
    const QString real = info.exists() ? info.canonicalFilePath() : QDir::cleanPath(info.absoluteFilePath());
    // The slash at the end keeps "/src/help2/a.htm" from passing as a file of "/src/help".
    return real.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'));
}

// Only the last dot ends the name: "docs/setup.v2.htm" gives "setup.v2".
QString ContextStringOfFile(const QString &file)
{
    QString name = file;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

// The first "<UL>" itself is dropped with all that stands before it, which is why ReadHhcEntries
// starts at level 1. Text behind the tag is kept as a line of its own. Without any list no line is
// left, and so no entry.
void DropToFirstList(QStringList &lines)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const qsizetype at = lines[i].indexOf(QLatin1String("<UL>"), 0, Qt::CaseInsensitive);
        if (at < 0)
            continue;
        const QString rest = lines[i].mid(at + 4);
        lines = lines.mid(i + 1);
        if (!rest.trimmed().isEmpty())
            lines.prepend(rest);
        return;
    }
    lines.clear();
}

namespace {

bool ReadsExactly(const QString &line, const char *tag)
{
    return line.trimmed().compare(QLatin1String(tag), Qt::CaseInsensitive) == 0;
}
bool Holds(const QString &line, const char *tag) { return line.contains(QLatin1String(tag), Qt::CaseInsensitive); }
void RemoveFirst(QString &line, const char *tag)
{
    const qsizetype at = line.indexOf(QLatin1String(tag), 0, Qt::CaseInsensitive);
    if (at >= 0)
        line.remove(at, qsizetype(qstrlen(tag)));
}

// Writers that put a whole entry on one line ("<LI><OBJECT ...><PARAM name="Name" ...>
// <PARAM name="Local" ...></OBJECT>", lists opened and closed beside it) give the lines the
// other writers give: each list tag, parameter and object end starts a line of its own, in
// the order they stand. A file with one of them per line is left as it is.
} // namespace

// Each tag found starts a new line unless only blanks stand before it. "<UL><LI>" stays whole, as
// LI is not among the tags, while "</UL><UL>" becomes two lines. ReadHhcEntries needs this because
// it takes one parameter from a line.
QStringList SitemapTagsOnOwnLines(const QStringList &lines)
{
    static const QRegularExpression tag(QStringLiteral("<(?:/?UL>|PARAM\\b|/OBJECT>)"), QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    out.reserve(lines.size());
    for (const QString &line : lines) {
        qsizetype from = 0;
        for (auto it = tag.globalMatch(line); it.hasNext();) {
            const qsizetype at = it.next().capturedStart();
            if (at > from && !line.mid(from, at - from).trimmed().isEmpty()) {
                out << line.mid(from, at - from);
                from = at;
            }
        }
        out << line.mid(from);
    }
    return out;
}

namespace {

// Lists that follow each other are one list: a "</UL>" followed by a "<UL>" goes, both
// where the tags stand alone and where they share a line with other text.
void JoinLists(QStringList &lines)
{
    // Compares each opening tag with the last line that was not one. In A, <UL>, B, </UL>, <UL>,
    // C, </UL> the middle pair goes, and C stays beside B under A; left in, the second list would
    // make B the parent of C.
    int last = -1;
    for (int i = 0; i < lines.size(); ++i) {
        if (!ReadsExactly(lines[i], "<UL>")) {
            last = i;
            continue;
        }
        if (last >= 0 && ReadsExactly(lines[last], "</UL>")) {
            lines[last].clear();
            lines[i].clear();
        }
    }
    // The second pass takes the pairs that share a line with other text and removes the tags
    // alone, so that the text stays.
    last = -1;
    for (int i = 0; i < lines.size(); ++i) {
        if (!Holds(lines[i], "<UL>")) {
            last = i;
            continue;
        }
        if (last >= 0 && Holds(lines[last], "</UL>")) {
            RemoveFirst(lines[i], "<UL>");
            RemoveFirst(lines[last], "</UL>");
        }
    }
}

QString LeftTrimmed(const QString &s)
{
    qsizetype i = 0;
    while (i < s.size() && s[i].isSpace())
        ++i;
    return s.mid(i);
}

} // namespace

// False means that no contents file was found or that the import broke off. In the second case the
// row being edited is cancelled so that dsT is back in browse state; rows posted before are not
// touched here.
bool THhcReader::Read()
{
    m_file = FindSitemapFile(m_source, QStringLiteral("hhc"), QStringLiteral("Had to scan for the Contents file, but have it now: "),
                             QStringLiteral("Contents file"));
    if (m_file.isEmpty())
        return false;
    try {
        Run();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("ReadInHHC2 exception: ") + QString::fromUtf8(e.what()));
        if (m_dm.dsT.State() != DataSetState::Browse)
            m_dm.dsT.Cancel();
        return false;
    }
    return true;
}

// Reads line by line: Name and Local fill the pending entry, and "</OBJECT>" stores it. The result
// is in file order, and a Parent is always the index of an earlier entry, which Run relies on when
// it looks up the parent's row ID.
std::vector<THhcEntry> ReadHhcEntries(const QString &text, const THtmlHelpSource &source, const QString &baseFolder)
{
    QStringList lines = SitemapTagsOnOwnLines(text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r"))));
    DropToFirstList(lines);
    // The tags have to be on lines of their own and the outer "<UL>" gone before lists are joined.
    JoinLists(lines);
    std::vector<THhcEntry> entries;
    int level = 1;
    std::array<int, 10> parents; // levels 1 to 9: the entry whose list that level is
    parents.fill(-1);
    int last = -1;
    QString title, contextString, file, anchor, refused;
    bool titlePending = false;
    for (const QString &raw : std::as_const(lines)) {
        QString line = LeftTrimmed(raw);
        if (line.isEmpty())
            continue;
        // A list belongs to the entry read last, which becomes a heading. For A, <UL>, B, </UL>, C
        // the level goes 1, 2, 1: parents[2] is A, so B gets A as its parent and C gets -1. A list
        // opened before any entry has no owner, and its entries go to the top.
        if (Holds(line, "<UL>")) {
            ++level;
            RemoveFirst(line, "<UL>");
            if (last >= 0) {
                entries[size_t(last)].Heading = true;
                // Surplus "</UL>" tags can take level below 1 and deep nesting above 9, so both
                // ends are checked before the array is written.
                if (level >= 1 && level <= 9)
                    parents[size_t(level)] = last;
            }
        }
        while (Holds(line, "</UL>")) {
            --level;
            RemoveFirst(line, "</UL>");
        }
        if (line.trimmed().isEmpty())
            continue;
        if (const auto name = SitemapParameter(line, QStringLiteral("Name"))) {
            title = CheckCharacterEntityValues(*name).trimmed();
            if (title.isEmpty())
                title = QStringLiteral("Unknown");
            titlePending = true;
            LogMessage(QStringLiteral("stTitle=") + title);
        } else if (const auto local = SitemapParameter(line, QStringLiteral("Local"))) {
            const auto [part, hash] = SplitLocalAnchor(*local);
            const std::optional<QString> path = SitemapLocalFile(source, baseFolder, part);
            file = path.value_or(QString());
            anchor = hash;
            // The full Local value, anchor included, is kept for the report. The entry still gets
            // a context string from the refused name, but no file.
            refused = path ? QString() : *local;
            contextString = file.isEmpty() ? QString() : ContextStringOfFile(file);
            if (!path)
                contextString = ContextStringOfFile(part);
            LogMessage(QStringLiteral("stCS=") + contextString);
        } else if (Holds(line, "</OBJECT>")) {
            // An object without a Name gives no entry. The fields are cleared either way, so its
            // Local cannot pass to the next object.
            if (titlePending) {
                LogMessage(QString::number(level) + QStringLiteral(": Topic: Title=") + title + QStringLiteral(", CS=") +
                           contextString);
                // Below the top level the nearest level that has a parent; deeper than the
                // ninth level, the ninth's.
                THhcEntry e;
                e.Title = title;
                e.ContextString = contextString;
                e.File = file;
                e.Anchor = anchor;
                e.Refused = refused;
                // Level 1 and anything below it is the top level. At level 12 the lookup uses
                // parents[9], as deeper owners are not recorded.
                e.Parent = level <= 1 ? -1 : parents[size_t(std::min(level, 9))];
                entries.push_back(std::move(e));
                last = int(entries.size()) - 1;
            }
            title.clear();
            contextString.clear();
            file.clear();
            anchor.clear();
            refused.clear();
            titlePending = false;
        }
    }
    return entries;
}

void THhcReader::Run()
{
    Tdm &dm = m_dm;
    // Relative names are resolved against the folder of the first candidate, even when the
    // contents file was found somewhere else.
    const QString base = IncludeTrailingSlash(QFileInfo(m_source.FirstCandidate(QStringLiteral("hhc"))).absolutePath());
    QFile f(m_file);
    // The file is read before the first change to the project, so an unreadable one leaves the
    // pages as they were.
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot read ") + m_file);
    LogMessage(QStringLiteral("Reading in HHC file"));
    const QString text = DecodeSitemapText(f.readAll());

    // Pages already in the project go behind the imported ones; HelpIDs continue from theirs.
    qint64 helpId = 0;
    dm.dsX.Close();
    dm.dsX.SetConnection(&dm.db);
    dm.dsX.SetCommandText(QStringLiteral("select * from Topics"));
    dm.dsX.Open();
    // Existing pages are numbered from 40000 up and imported ones from 1. The same loop finds the
    // highest HelpID, so after 57 the first imported page gets 58.
    int later = 40000;
    for (dm.dsX.First(); !dm.dsX.Eof(); dm.dsX.Next()) {
        helpId = std::max(helpId, dm.dsX.FieldByName(u"HelpID").AsInt64());
        dm.dsX.Edit();
        dm.dsX.FieldByName(u"Sequence").SetAsInteger(later++);
        dm.dsX.Post();
    }
    dm.dsX.Close();
    // The Sequence values were changed through dsX, so dsT has to read the rows again.
    if (dm.dsT.Active())
        dm.dsT.Requery();
    else
        dm.dsT.Open();

    const QString dashes(40, QLatin1Char('-'));
    LogMessage(dashes);
    LogMessage(QStringLiteral("Reading in a useable tree structure"));
    LogMessage(dashes);
    int sequence = 1;
    auto status = [&](const QString &s) {
        if (m_source.Status)
            m_source.Status(s);
    };
    const std::vector<THhcEntry> entries = ReadHhcEntries(text, m_source, base);

    // Context strings name the compiled files: each is given once. "index" is kept free for
    // the web site's home page.
    QSet<QString> used{QStringLiteral("index")};
    for (dm.dsT.First(); !dm.dsT.Eof(); dm.dsT.Next())
        used.insert(dm.dsT.FieldByName(u"ContextString").AsString().toCaseFolded());
    dm.dsX.SetCommandText(QStringLiteral("select ContextString from Popups"));
    dm.dsX.Open();
    for (dm.dsX.First(); !dm.dsX.Eof(); dm.dsX.Next())
        used.insert(dm.dsX.FieldByName(u"ContextString").AsString().toCaseFolded());
    dm.dsX.Close();
    // With "intro" taken the next page becomes "intro1", then "intro2". The name is reserved at
    // once, so each call returns a different one.
    auto unique = [&used](const QString &candidate) {
        QString cs = candidate;
        for (int n = 1; used.contains(cs.toCaseFolded()); ++n)
            cs = candidate + QString::number(n);
        used.insert(cs.toCaseFolded());
        return cs;
    };
    // A page of its own per file: an entry of a file already taken (a section of a chapter,
    // "controller.html#Controller") opens that page at its anchor.
    auto anchorName = [](const QString &anchor) {
        QString out;
        for (const QChar c : anchor)
            out += c.isLetterOrNumber() && c.unicode() < 128 ? c : QLatin1Char('_');
        return out;
    };
    const QString ext = m_source.PageExtension.isEmpty() ? QStringLiteral(".htm") : m_source.PageExtension;

    // Row IDs in step with entries. A parent stands before its children, so its ID is filled in
    // when they ask for it.
    std::vector<qint64> ids(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const THhcEntry &e = entries[i];
        status(QStringLiteral("Importing: ") + e.Title);
        if (!e.Refused.isEmpty())
            Refused << e.Title + QStringLiteral(": ") + e.Refused;
        const QString key = e.File.isEmpty() ? QString() : SitemapFileKey(base, e.File);
        // An entry without a file owns nothing and is not looked up, otherwise all such entries
        // would count as the same file.
        const auto owner = key.isEmpty() ? PageOfFile.constEnd() : PageOfFile.constFind(key);
        QString cs, file = e.File;
        TPropertyStore props;
        ++helpId;
        // If "controller" owns the file, an entry for it with the anchor "Controller" gets the
        // context string "controller_Controller" and the address "controller.htm#Controller". Its
        // Filename is emptied, so the file stays with its first page, and the anchor is noted once
        // under that page.
        if (owner != PageOfFile.constEnd()) {
            const QString page = *owner;
            cs = unique(page + (e.Anchor.isEmpty() ? QString() : QLatin1Char('_') + anchorName(e.Anchor)));
            file.clear();
            props.InitialisePageStore();
            props.Set(20, QStringLiteral("Yes"));
            props.Set(21, page + ext + (e.Anchor.isEmpty() ? QString() : QLatin1Char('#') + e.Anchor));
            if (!e.Anchor.isEmpty() && !AnchorsOfPage[page].contains(e.Anchor))
                AnchorsOfPage[page] << e.Anchor;
        } else if (e.ContextString.isEmpty()) {
            cs = unique(dm.GetContextString(MakeCamelCaseName(e.Title), QString::number(helpId)));
        } else {
            cs = unique(e.ContextString);
            // A refused entry has a context string but no key, so it gets a page without claiming
            // a file.
            if (!key.isEmpty()) {
                PageOfFile.insert(key, cs);
                // "index" is reserved, so a page of that name becomes "index1" or later. The first
                // such change is recorded under the old name, and later ones do not replace it.
                if (IsHomePageName(e.ContextString) && !Renamed.contains(e.ContextString))
                    Renamed.insert(e.ContextString, cs);
            }
        }
        dm.dsT.Append();
        dm.dsT.FieldByName(u"ParentID").SetAsInt64(e.Parent < 0 ? 0 : ids[size_t(e.Parent)]);
        dm.dsT.FieldByName(u"Sequence").SetAsInteger(sequence++);
        dm.dsT.FieldByName(u"ImageIndex").SetAsInteger(e.Heading ? 1 : 9);
        dm.dsT.FieldByName(u"PageType").SetAsString(e.Heading ? QStringLiteral("H") : QStringLiteral("T"));
        dm.dsT.FieldByName(u"Title").SetAsString(e.Title);
        dm.dsT.FieldByName(u"Filename").SetAsString(file);
        dm.dsT.FieldByName(u"HelpID").SetAsInt64(helpId);
        dm.dsT.FieldByName(u"ContextString").SetAsString(cs);
        if (!props.IsEmpty())
            dm.dsT.FieldByName(u"Properties").SetAsBytes(props.PageStoreBlob());
        dm.dsT.FieldByName(u"ModifiedDateTime").SetAsDateTime(QDateTime::currentDateTime());
        dm.dsT.Post();
        // Read after Post, when the row is stored; children take it as their ParentID.
        ids[i] = dm.dsT.FieldByName(u"ID").AsInt64();
    }

    LogMessage(dashes);
    LogMessage(QStringLiteral("Now we add any Ghost Topics"));
    // These pages are top-level ones numbered on after the contents entries, in the order of the
    // list.
    for (const QString &entry : m_source.Files) {
        if (entry.trimmed().isEmpty())
            continue;
        QString path = entry;
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        // A plain name stays as it is, the form SitemapLocalFile gives too; only a relative path
        // with folders is made absolute.
        if (path.contains(QLatin1Char('/')) && IsRelative(path))
            path = base + path;
        const QString name = ContextStringOfFile(entry);
        const QString key = SitemapFileKey(base, path);
        // Checked against the disk here, as these names have not been through SitemapLocalFile. A
        // name reported before is not added to Refused again.
        if (!FileLiesInside(base, IsRelative(path) ? base + path : path)) {
            LogMessage(QStringLiteral("  Listed file outside the source folder, no page: ") + entry);
            if (!Refused.contains(name + QStringLiteral(": ") + entry))
                Refused << name + QStringLiteral(": ") + entry;
            continue;
        }
        // Holds the files of the contents entries and those added by this loop, so a file listed
        // twice gets one page.
        if (PageOfFile.contains(key)) {
            LogMessage(QStringLiteral("  Found ContextString: ") + name);
            continue;
        }
        status(QStringLiteral("Importing: ") + name);
        const QString cs = unique(name);
        PageOfFile.insert(key, cs);
        if (IsHomePageName(name) && !Renamed.contains(name))
            Renamed.insert(name, cs);
        dm.dsT.Append();
        dm.dsT.FieldByName(u"Sequence").SetAsInteger(sequence++);
        dm.dsT.FieldByName(u"ParentID").SetAsInteger(0);
        dm.dsT.FieldByName(u"Title").SetAsString(name);
        dm.dsT.FieldByName(u"Filename").SetAsString(path);
        dm.dsT.FieldByName(u"ContextString").SetAsString(cs);
        dm.dsT.FieldByName(u"PageType").SetAsString(QStringLiteral("T"));
        dm.dsT.FieldByName(u"HelpID").SetAsInt64(++helpId);
        dm.dsT.FieldByName(u"ImageIndex").SetAsInteger(46);
        dm.dsT.Post();
        LogMessage(QStringLiteral("  Added Ghost: ") + name);
    }
}

} // namespace qv
