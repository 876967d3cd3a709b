/*
 * Works out a proposed name, title and folder for an import from a help project read as text, or
 * from just the path of a compiled file, and lists the page files. For a project, GetListOfFiles
 * collects the paths and KeepProjectPages blanks those that are not pages; PagesOfUnpackedFiles
 * filters a list the caller already holds. No state is kept between calls, so the project file is
 * read afresh wherever its lines are needed.
 */
#include "import/qv_ImportHtmlHelpSource.h"

#include "common/mz_IniFuncs.h"
#include "common/qv_Log.h"
#include "import/qv_HhcReader.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace qv {

namespace {

// Cuts at the first ".chm" in any case, so "Guide.CHM" gives "Guide"; a name without it comes back
// whole.
QString UpToChm(const QString &name)
{
    const qsizetype at = name.indexOf(QLatin1String(".CHM"), 0, Qt::CaseInsensitive);
    return at < 0 ? name : name.left(at);
}

// A file that cannot be opened gives no lines, which callers see as no title and no listed files.
QStringList LinesOf(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return DecodeSitemapText(f.readAll()).split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
}

bool IsPage(const QString &path)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    return ext == QLatin1String("htm") || ext == QLatin1String("html");
}

} // namespace

TImportProposal ProposeFromProjectFile(const QString &hhpFile)
{
    TImportProposal p;
    p.Name = UpToChm(ReadIniString(hhpFile, QStringLiteral("OPTIONS"), QStringLiteral("Compiled file"), QString()).trimmed());
    // A compiled file named with a folder proposes its bare name.
    p.Name = p.Name.mid(qMax(p.Name.lastIndexOf(QLatin1Char('/')), p.Name.lastIndexOf(QLatin1Char('\\'))) + 1);
    // Drops four characters, so "Guide.hhp" gives "Guide"; the minimum is there because chopped
    // must not be asked for more characters than the name has.
    if (p.Name.isEmpty())
        p.Name = QFileInfo(hhpFile).fileName().chopped(qMin<qsizetype>(4, QFileInfo(hhpFile).fileName().size()));
    p.Title = ReadIniString(hhpFile, QStringLiteral("OPTIONS"), QStringLiteral("Title"), QString());
    if (p.Title.isEmpty())
        for (const QString &line : LinesOf(hhpFile))
            if (line.size() > 5 && line.left(6).compare(QLatin1String("TITLE="), Qt::CaseInsensitive) == 0) {
                p.Title = line.mid(line.indexOf(QLatin1Char('=')) + 1);
                break;
            }
    p.Folder = QFileInfo(hhpFile).absolutePath();
    return p;
}

TImportProposal ProposeFromCompiledFile(const QString &chmFile)
{
    TImportProposal p;
    p.Name = UpToChm(QFileInfo(chmFile).fileName());
    p.Title = p.Name;
    p.Folder = QFileInfo(chmFile).absolutePath();
    return p;
}

bool GetListOfFiles(const QString &hhpFile, QStringList &files, const std::function<bool(const QString &)> &confirmMissing)
{
    files.clear();
    try {
        const QString folder = QFileInfo(hhpFile).absolutePath();
        QStringList lines = LinesOf(hhpFile);
        int at = 0;
        while (at < lines.size() && lines[at].compare(QLatin1String("[FILES]"), Qt::CaseInsensitive) != 0)
            ++at;
        // Without the section, at equals the line count and mid returns an empty list, so the
        // result is true with no files.
        lines = lines.mid(at + 1);
        for (const QString &raw : std::as_const(lines)) {
            QString line = raw.trimmed();
            if (line.startsWith(QLatin1Char('[')))
                break;
            line.replace(QLatin1Char('\\'), QLatin1Char('/'));
            QString base = folder;
            // Each turn takes one folder off base and three characters off line: with folder
            // "C:/a/b", "../x.htm" becomes "C:/a" plus "x.htm".
            while (line.size() > 2 && line.startsWith(QLatin1String(".."))) {
                base = base.left(qMax<qsizetype>(0, base.lastIndexOf(QLatin1Char('/'))));
                line = line.mid(3);
            }
            if (line.isEmpty())
                continue;
            const QString path = base + QLatin1Char('/') + line;
            if (!QFileInfo::exists(path)) {
                if (confirmMissing && !confirmMissing(path))
                    return false;
                // Going on means going on without it.
                LogMessage(QStringLiteral("Listed file not found, left out: ") + path);
                continue;
            }
            files << path;
        }
        return true;
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("GetListOfFiles exception: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

QString KeepProjectPages(QStringList &files, int *pages)
{
    int count = 0;
    for (QString &f : files) {
        // Entries are blanked instead of removed, so the others keep their positions in the list.
        if (f.size() < 4 || !IsPage(f)) {
            f.clear();
            continue;
        }
        // Leaving here does not write pages, so its value counts only when the result is empty.
        if (!QFileInfo::exists(f))
            return f;
        ++count;
    }
    if (pages)
        *pages = count;
    return {};
}

QStringList PagesOfUnpackedFiles(const QStringList &files)
{
    QStringList pages;
    for (const QString &f : files)
        if (f.size() >= 5 && IsPage(f))
            pages << f;
    return pages;
}

} // namespace qv
