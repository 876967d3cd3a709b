/*
 * Starts outside programs and turns the help, zip and PDF files they leave into plain values and
 * lists of problems that a test can compare. Run is the base: the compile, the PDF text reader and
 * the LibreOffice conversion go through it, and OutputOf picks a produced file's path out of its
 * output. The HTML side works with regular expressions rather than a parser, and shares
 * AttributeValue for tags and Unescape for text. No results are kept between calls, and failures
 * come back as empty values, a code of -1 or problem lines, so callers must look at them.
 */
#include "EndToEnd.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextDocumentFragment>
#include <QUrl>
#include <iconv.h>
#include <zip.h>

namespace qv::e2e {

// A program that cannot start returns at once with both flags false and code -1. One that overruns
// is killed, yet what it wrote until then is still returned, with finished false.
ProgramRun Run(const QString &program, const QStringList &arguments, const QString &folder, const QStringList &env)
{
    ProgramRun r;
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    // The name ends at the first equals sign and the rest is the value, so "A=b=c" sets A to
    // "b=c". An entry replaces a system variable of the same name.
    for (const QString &entry : env)
        e.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
    p.setProcessEnvironment(e);
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (!folder.isEmpty())
        p.setWorkingDirectory(folder);
    p.start(program, arguments);
    r.started = p.waitForStarted(60000);
    if (!r.started)
        return r;
    r.finished = p.waitForFinished(600000);
    if (!r.finished) {
        // The second wait lets the killed process end before its exit status and remaining output
        // are read.
        p.kill();
        p.waitForFinished(10000);
    }
    // A crash or kill gives -1, so a code of 0 means the program ended by itself and reported
    // success.
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.output = QString::fromLocal8Bit(p.readAll());
    return r;
}

// An encoding name iconv does not know falls back to Latin-1, so the caller still gets text, with
// one character per byte.
QString Decode(const QByteArray &bytes, const char *codePage)
{
    iconv_t cd = iconv_open("UTF-8", codePage);
    if (cd == iconv_t(-1))
        return QString::fromLatin1(bytes);
    // Four output bytes per input byte leave room for the UTF-8 form of an 8-bit character and for
    // the three-byte replacement mark.
    QByteArray in = bytes, out(bytes.size() * 4 + 16, '\0');
    char *inp = in.data(), *outp = out.data();
    size_t inLeft = size_t(in.size()), outLeft = size_t(out.size());
    // iconv stops at a bad byte with both pointers moved up to it, so the loop writes the mark,
    // steps over that one byte and goes on. An undefined byte between "a" and "b" gives 1 + 3 + 1
    // = 5 output bytes.
    while (inLeft > 0 && iconv(cd, &inp, &inLeft, &outp, &outLeft) == size_t(-1)) {
        // A byte the code page does not have: shown as U+FFFD, the rest read on.
        if (outLeft < 3)
            break;
        *outp++ = char(0xEF), *outp++ = char(0xBF), *outp++ = char(0xBD);
        outLeft -= 3;
        ++inp;
        --inLeft;
    }
    iconv_close(cd);
    // The buffer was filled with zeros to its full size; without the cut they would end up in the
    // text.
    out.truncate(outp - out.data());
    return QString::fromUtf8(out);
}

namespace {

// The string is parsed as HTML, so tags inside it disappear along with the entities being
// resolved.
QString Unescape(const QString &html) { return QTextDocumentFragment::fromHtml(html).toPlainText(); }

QString AttributeValue(const QString &tag, const QString &name)
{
    // Group 1 is the value with its quotes; groups 2, 3 and 4 are the bare text of the
    // double-quoted, single-quoted and unquoted forms.
    const QRegularExpression re(QStringLiteral("\\b%1\\s*=\\s*(\"([^\"]*)\"|'([^']*)'|([^\\s>]+))").arg(name),
                                QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(tag);
    if (!m.hasMatch())
        return {};
    // The start position tells a group that matched nothing from one that took no part, so an
    // empty quoted value ends the search here.
    for (int i = 2; i <= 4; ++i)
        if (m.capturedStart(i) >= 0)
            return m.captured(i);
    return {};
}

} // namespace

// Walks the list, object and param tags in file order as a small state machine; text between them
// is ignored. An entry is stored when its object closes.
std::vector<SitemapEntry> SitemapEntries(const QString &text)
{
    std::vector<SitemapEntry> out;
    static const QRegularExpression token(QStringLiteral("<(/?)(ul|object)\\b[^>]*>|<param\\b[^>]*>"),
                                          QRegularExpression::CaseInsensitiveOption);
    // Starts at -1 so that the first opening list makes it 0. An object in that list gets level 0,
    // one in a list nested inside it gets 1, and an object before any list is raised to 0.
    int level = -1;
    bool inObject = false, sitemap = false;
    SitemapEntry current;
    for (auto it = token.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString tag = m.captured(0);
        const bool closing = !m.captured(1).isEmpty();
        const QString name = m.captured(2).toLower();
        if (name == u"ul") {
            level += closing ? -1 : 1;
        } else if (name == u"object") {
            if (!closing) {
                inObject = true;
                // Objects of another type are passed over, and their params with them.
                sitemap = AttributeValue(tag, QStringLiteral("type")).compare(QLatin1String("text/sitemap"), Qt::CaseInsensitive) == 0;
                current = SitemapEntry();
                current.level = qMax(0, level);
            } else {
                // An object without a name param yields no entry, even if it has pages.
                if (inObject && sitemap && !current.name.isEmpty())
                    out.push_back(current);
                inObject = false;
            }
        } else if (inObject && sitemap) {
            const QString param = AttributeValue(tag, QStringLiteral("name")).toLower();
            const QString value = Unescape(AttributeValue(tag, QStringLiteral("value")));
            // An index entry opening several pages names each once more: the first name is the entry's.
            if (param == u"name" && current.name.isEmpty())
                current.name = value;
            else if (param == u"local")
                current.locals << value;
        }
    }
    return out;
}

QString DecodePage(const QByteArray &bytes)
{
    // The character set the page declares (an ANSI compile declares its code page); UTF-8 else.
    static const QRegularExpression charset(QStringLiteral("<meta[^>]*charset\\s*=\\s*[\"']?([\\w-]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    // Latin-1 maps every byte to a character, so the declaration can be searched before the
    // encoding is known. It has to lie in the first 4096 bytes.
    const QRegularExpressionMatch m = charset.match(QString::fromLatin1(bytes.left(4096)));
    if (m.hasMatch() && m.captured(1).compare(QLatin1String("utf-8"), Qt::CaseInsensitive) != 0) {
        QStringDecoder decoder(m.captured(1).toLatin1().constData());
        // A character set Qt has no decoder for falls through to UTF-8.
        if (decoder.isValid())
            return decoder.decode(bytes);
    }
    return QString::fromUtf8(bytes);
}

// The shortest match is taken, across line breaks if need be. A page without a title gives an
// empty string, the same as an empty title.
QString TitleOf(const QString &html)
{
    static const QRegularExpression re(QStringLiteral("<title>(.*?)</title>"),
                                       QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = re.match(html);
    return m.hasMatch() ? Unescape(m.captured(1)).trimmed() : QString();
}

QString VisibleText(const QString &html)
{
    // The back reference makes a script block end at its own closing tag and not at that of a
    // style.
    static const QRegularExpression scripts(QStringLiteral("<(script|style)\\b.*?</\\1>"),
                                            QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    QString body = html;
    body.remove(scripts);
    return Unescape(body).simplified();
}

QStringList MarkersIn(const QString &text)
{
    // The closing bracket is optional, so a marker broken off by a tag, space or quote is reported
    // too: "[$Na<b>" gives "[$Na".
    static const QRegularExpression re(QStringLiteral("\\[\\$[^\\]\\s<>\"]{0,80}\\]?"));
    QStringList out;
    for (auto it = re.globalMatch(text); it.hasNext();)
        out << it.next().captured(0);
    return out;
}

void LinkCheck::Merge(const LinkCheck &other)
{
    links += other.links;
    pictures += other.pictures;
    problems << other.problems;
}

LinkCheck CheckAddresses(const QString &page, const QString &html, const QString &pageFolder,
                         const std::function<bool(const QString &relative)> &exists)
{
    LinkCheck r;
    static const QRegularExpression tag(QStringLiteral("<(a|img|link|script|area|frame|iframe|embed)\\b[^>]*>"),
                                        QRegularExpression::CaseInsensitiveOption);
    // The popup calls name their page inside the help file: "Name.chm::/page.htm".
    static const QRegularExpression popupCall(QStringLiteral("\\.chm::/([^'\"\\s)]+)"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    // Fragment and query are cut before percent decoding, so an encoded "#" or "?" stays part of
    // the file name. From the folder "sub", "../img/a%20b.png?x#y" becomes "sub/../img/a b.png"
    // and then "img/a b.png".
    auto resolve = [&](const QString &address) {
        QString file = QUrl::fromPercentEncoding(address.section(u'#', 0, 0).section(u'?', 0, 0).toUtf8());
        file.replace(u'\\', u'/');
        return QDir::cleanPath(pageFolder.isEmpty() ? file : pageFolder + QLatin1Char('/') + file);
    };
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const bool picture = m.captured(1).compare(QLatin1String("img"), Qt::CaseInsensitive) == 0;
        for (const char *attribute : {"href", "src"}) {
            const QString value = AttributeValue(m.captured(0), QLatin1String(attribute)).trimmed();
            // An address within the same page names no file, so it is neither counted nor checked.
            if (value.isEmpty() || value.startsWith(u'#'))
                continue;
            // An address with a scheme leads out of the output and is skipped, apart from popup
            // calls found inside it.
            if (scheme.match(value).hasMatch()) {
                // A script call that opens a popup of this help file is a link too.
                for (auto p = popupCall.globalMatch(value); p.hasNext();) {
                    const QString file = resolve(p.next().captured(1));
                    ++r.links;
                    if (!exists(QDir::cleanPath(file)))
                        r.problems << page + QStringLiteral(": the popup call opens ") + file + QStringLiteral(", which is not in the output");
                }
                continue;
            }
            const QString file = resolve(value);
            // An img tag counts as a picture; the other tags, scripts and style sheets included,
            // count as links. Missing targets are counted as well.
            picture ? ++r.pictures : ++r.links;
            if (!exists(file))
                r.problems << page + (picture ? QStringLiteral(": the picture ") : QStringLiteral(": the link to ")) + file +
                                  QStringLiteral(" is not in the output");
        }
    }
    return r;
}

// One unreadable entry does not stop the rest: it is left out and named in error, where a later
// failure replaces an earlier one. Success leaves error untouched, so pass a valid pointer to an
// empty string and check it even when files come back.
std::map<QString, QByteArray> ReadZip(const QString &path, QString *error)
{
    std::map<QString, QByteArray> files;
    int code = 0;
    // The consistency flag makes libzip refuse an archive whose directory and entry headers
    // disagree.
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!z) {
        // Opening reports a bare number; the error object turns it into text, which is copied
        // before the object is released.
        zip_error_t e;
        zip_error_init_with_code(&e, code);
        *error = QString::fromUtf8(zip_error_strerror(&e));
        zip_error_fini(&e);
        return files;
    }
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        if (zip_stat_index(z, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            continue;
        zip_file_t *f = zip_fopen_index(z, zip_uint64_t(i), 0);
        if (!f) {
            *error = QStringLiteral("cannot read ") + QString::fromUtf8(st.name);
            continue;
        }
        QByteArray data(qsizetype(st.size), '\0');
        // An entry of size zero is not read but still enters the map with empty data.
        const zip_int64_t got = st.size ? zip_fread(f, data.data(), st.size) : 0;
        zip_fclose(f);
        if (got != zip_int64_t(st.size)) {
            *error = QStringLiteral("short read of ") + QString::fromUtf8(st.name);
            continue;
        }
        files[QString::fromUtf8(st.name)] = data;
    }
    zip_close(z);
    return files;
}

// Lines are kept as written, without trimming, in file order. Those before the first header go
// under the empty name, a header that comes twice collects both groups, and one with no lines gets
// no key. A file that cannot be opened gives an empty map.
std::map<QString, QStringList> DescriptorSections(const QString &file)
{
    std::map<QString, QStringList> out;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return out;
    QString section;
    for (const QString &raw : QString::fromUtf8(f.readAll()).split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']'))
            section = line.mid(1, line.size() - 2);
        else
            out[section] << raw;
    }
    return out;
}

ProgramRun CompileUnattended(const QString &program, const QString &folder, const QString &project,
                             const QStringList &targets, const QString &home)
{
    // The position of a target picks its key: the first goes under FormatToCompileTo, the second
    // under SecondCompile. Targets after the seventh are not written.
    static const char *const keys[] = {"FormatToCompileTo", "SecondCompile", "ThirdCompile", "FourthCompile",
                                       "FifthCompile", "SixthCompile", "SeventhCompile"};
    // The targets are part of the name, so runs for different targets in one folder keep separate
    // files, such as "run-HtmlHelp-PDF.ini".
    const QString ini = folder + QStringLiteral("/run-") + targets.join(u'-') + QStringLiteral(".ini");
    QByteArray text = "[Compile Options]\r\n";
    for (int i = 0; i < targets.size() && i < 7; ++i)
        text += QByteArray(keys[i]) + '=' + targets[i].toUtf8() + "\r\n";
    text += "CloseAfterCompile=Y\r\n[Project]\r\nProjectFileName=" + QFileInfo(project).fileName().toUtf8() + "\r\n";
    QFile f(ini);
    // A failed write returns a run that never started, with code -1.
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
        return {};
    // Closing flushes the text to disk before the program reads it.
    f.close();
    QDir().mkpath(home);
    // The offscreen platform lets the program run without a display.
    return Run(program, {ini}, folder, {QStringLiteral("HOME=") + home, QStringLiteral("QT_QPA_PLATFORM=offscreen")});
}

// The match is case-sensitive and needs an absolute path after the target. For "pdf" and "pdf:
// /tmp/A.pdf" it cuts 3 + 2 characters and returns "/tmp/A.pdf"; the first such line wins.
QString OutputOf(const ProgramRun &run, const QString &target)
{
    for (const QString &line : run.output.split(u'\n'))
        if (line.startsWith(target + QStringLiteral(": /")))
            return line.mid(target.size() + 2).trimmed();
    return {};
}

QStringList PdfPageTexts(const QString &pdf)
{
    const ProgramRun t = Run(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), QStringLiteral("-layout"), pdf,
                                                           QStringLiteral("-")});
    // This also covers a missing pdftotext, since a run that never started has code -1.
    if (t.code != 0)
        return {};
    // Empty pages in the middle stay, so index + 1 remains the page number. "A", form feed, "B",
    // form feed splits into three parts, and the blank last one is dropped below.
    QStringList pages = t.output.split(QLatin1Char('\f'));
    // pdftotext ends the last page with a form feed too.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

QStringList PrintedPageProblems(const QStringList &pages, const QString &numberFormat, const QStringList &headings)
{
    QStringList problems;
    if (pages.isEmpty())
        return {QStringLiteral("the document has no pages")};
    if (pages.first().trimmed().isEmpty())
        problems << QStringLiteral("the first page is empty");
    // Two empty pages at the start are reported in addition to the empty first page.
    if (pages.size() > 1 && pages.first().trimmed().isEmpty() && pages.at(1).trimmed().isEmpty())
        problems << QStringLiteral("the first two pages are empty");
    // Pages count from 1: with the format "Page [PAGE_NO]", the entry at index 2 must contain
    // "Page 3". The first page may hold its number alone.
    if (!numberFormat.isEmpty())
        for (int i = 0; i < pages.size(); ++i) {
            const QString number = QString(numberFormat).replace(QStringLiteral("[PAGE_NO]"), QString::number(i + 1));
            if (!pages.at(i).simplified().contains(number))
                problems << QStringLiteral("page %1 does not say \"%2\"").arg(i + 1).arg(number);
            else if (i > 0 && pages.at(i).simplified() == number)
                problems << QStringLiteral("page %1 holds nothing but its number").arg(i + 1);
        }
    // Spaces are folded because the layout mode pads lines. A heading must equal a whole folded
    // line, so pass it without double spaces.
    QStringList lines;
    for (const QString &page : pages)
        for (const QString &line : page.split(QLatin1Char('\n')))
            lines << line.simplified();
    for (const QString &heading : headings)
        if (!lines.contains(heading))
            problems << QStringLiteral("no heading \"%1\"").arg(heading);
    // Counts lines of one character between dashes over all pages together: "- P -" on two pages
    // gives 2 and is reported once.
    static const QRegularExpression letter(QStringLiteral("^- (\\S) -$"));
    QMap<QString, int> letters;
    for (const QString &line : lines)
        if (const auto m = letter.match(line); m.hasMatch())
            ++letters[m.captured(1)];
    for (auto it = letters.cbegin(); it != letters.cend(); ++it)
        if (it.value() > 1)
            problems << QStringLiteral("the index heading \"- %1 -\" comes %2 times").arg(it.key()).arg(it.value());
    return problems;
}

// LibreOffice is given a profile folder of its own, as a file URL, which keeps it apart from the
// user's settings and from an instance already running.
QString ConvertToPdf(const QString &soffice, const QString &document, const QString &out, const QString &profile)
{
    const ProgramRun lo = Run(soffice, {QStringLiteral("--headless"), QStringLiteral("--norestore"),
                                        QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(QUrl::FullyEncoded),
                                        QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"), out, document});
    // LibreOffice names the PDF after the document with just the last extension replaced:
    // "manual.v2.rtf" gives "manual.v2.pdf".
    const QString pdf = out + QLatin1Char('/') + QFileInfo(document).completeBaseName() + QStringLiteral(".pdf");
    // The exit code alone does not prove that a PDF was written, so the file is looked for too.
    return lo.code == 0 && QFileInfo(pdf).isFile() ? pdf : QString();
}

} // namespace qv::e2e
