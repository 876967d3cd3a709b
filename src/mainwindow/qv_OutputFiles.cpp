/*
 * Turns a kind of output into the path of its file and tests whether that file exists.
 * OutputFilePath takes a folder from the settings and a file name from the project's properties,
 * read through a callback, and passes both to Inside with the extensions allowed for that output.
 * An empty string means no such output all along the way, and OutputFileExists reports it as
 * false. Nothing is kept between calls, so a changed setting or property counts from the next call
 * on.
 */
#include "mainwindow/qv_OutputFiles.h"

#include "common/KxIni.h"
#include "platform/system/Paths.h"

#include <QFileInfo>
#include <QStringList>

namespace qv {
namespace {

// Returns the joined path only when it ends in one of the extensions. A blank folder, a join that
// SafeJoin refuses and a foreign extension all give an empty string.
QString Inside(const QString &folder, const QString &name, const QStringList &extensions)
{
    if (folder.trimmed().isEmpty())
        return {};
    const std::optional<QString> path = SafeJoin(folder, name);
    if (!path)
        return {};
    // Case is ignored, so "INDEX.HTM" is accepted for ".htm". The length test asks for something
    // before the extension in the joined path.
    for (const QString &ext : extensions)
        if (path->endsWith(ext, Qt::CaseInsensitive) && path->size() > ext.size())
            return *path;
    return {};
}

const QStringList kHtml = {QStringLiteral(".htm"), QStringLiteral(".html")};
// A Pocket PC v2.0 file is a PegHelp page with its own extension.
const QStringList kPocketPC = {QStringLiteral(".htm"), QStringLiteral(".html"), QStringLiteral(".htp")};

} // namespace

QString OutputFilePath(TOutputFile output, const TIniSettings &kx, const TPropertyReader &property)
{
    // A base name without extension, shared by many outputs: "Demo" becomes "Demo.hlp", "Demo.chm"
    // and so on.
    const QString p7 = property(7);
    auto pocketPcName = [&] {
        // Property 18 is a file name with its extension. One of zero or one characters counts as
        // not set, and "Demo" in property 7 then gives "Demo.htm".
        const QString p18 = property(18);
        return p18.size() <= 1 ? p7 + QStringLiteral(".htm") : p18;
    };
    switch (output) {
    case TOutputFile::WinHelp:
        return Inside(kx.DirWinHelp, p7 + QStringLiteral(".hlp"), {QStringLiteral(".hlp")});
    case TOutputFile::HtmlHelp:
        return Inside(kx.DirHtmlHelp, p7 + QStringLiteral(".chm"), {QStringLiteral(".chm")});
    case TOutputFile::Website:
        // Property 49 brings its own extension, so a value such as "start.txt" gives no path.
        return Inside(kx.DirWeb, property(49), kHtml);
    case TOutputFile::PrintableDoc:
        return Inside(kx.DirDoc, p7 + QStringLiteral(".qvd"), {QStringLiteral(".qvd")});
    case TOutputFile::Rtf:
        return Inside(kx.DirDoc, p7 + QStringLiteral(".rtf"), {QStringLiteral(".rtf")});
    case TOutputFile::Pdf: {
        // This case looks at the disk: the name from property 33 counts only if its file exists.
        // Otherwise the path from property 7 is returned, whether or not there is a file.
        const QString named = Inside(kx.DirPDF, property(33) + QStringLiteral(".pdf"), {QStringLiteral(".pdf")});
        if (!named.isEmpty() && QFileInfo(named).isFile())
            return named;
        return Inside(kx.DirPDF, p7 + QStringLiteral(".pdf"), {QStringLiteral(".pdf")});
    }
    case TOutputFile::PocketPC:
        // This path is expected to end in a separator, while the translation's path below gets a
        // slash added.
        return Inside(kx.CurrentProjectDataPath + QStringLiteral("PocketPC"), pocketPcName(), kPocketPC);
    case TOutputFile::WxWidgets:
        return Inside(kx.CurrentProjectDataPath + QStringLiteral("wxWidgets"), p7 + QStringLiteral(".htb"),
                      {QStringLiteral(".htb")});
    case TOutputFile::HtmlHelpErrorLog:
        return Inside(kx.DirHtmlHelp, p7 + QStringLiteral(".err"), {QStringLiteral(".err")});
    case TOutputFile::WinHelpErrorLog:
        return Inside(kx.DirWinHelp, p7 + QStringLiteral(".err"), {QStringLiteral(".err")});
    case TOutputFile::TrPocketPC:
        // Tested before joining, because an empty path plus "/PocketPC" is no longer blank and
        // would get past the folder check in Inside.
        if (kx.CurrentTrProjectDataPath.isEmpty())
            return {};
        return Inside(kx.CurrentTrProjectDataPath + QStringLiteral("/PocketPC"), pocketPcName(), kPocketPC);
    case TOutputFile::TrWxWidgets:
        if (kx.CurrentTrProjectDataPath.isEmpty())
            return {};
        return Inside(kx.CurrentTrProjectDataPath + QStringLiteral("/wxWidgets"), p7 + QStringLiteral(".htb"),
                      {QStringLiteral(".htb")});
    case TOutputFile::TrWinHelp:
        return Inside(kx.DirTrWinHelp, p7 + QStringLiteral(".hlp"), {QStringLiteral(".hlp")});
    case TOutputFile::TrHtmlHelp:
        return Inside(kx.DirTrHtmlHelp, p7 + QStringLiteral(".chm"), {QStringLiteral(".chm")});
    case TOutputFile::TrWebsite:
        return Inside(kx.DirTrWeb, property(49), kHtml);
    case TOutputFile::TrPrintableDoc:
        return Inside(kx.DirTrDoc, p7 + QStringLiteral(".qvd"), {QStringLiteral(".qvd")});
    case TOutputFile::TrRtf:
        return Inside(kx.DirTrDoc, p7 + QStringLiteral(".rtf"), {QStringLiteral(".rtf")});
    case TOutputFile::TrPdf:
        // Unlike the project's own PDF, the translation's is named by property 7 alone.
        return Inside(kx.DirTrPDF, p7 + QStringLiteral(".pdf"), {QStringLiteral(".pdf")});
    case TOutputFile::TrHtmlHelpErrorLog:
        return Inside(kx.DirTrHtmlHelp, p7 + QStringLiteral(".err"), {QStringLiteral(".err")});
    case TOutputFile::TrWinHelpErrorLog:
        return Inside(kx.DirTrWinHelp, p7 + QStringLiteral(".err"), {QStringLiteral(".err")});
    }
    // Reached only by a value outside the enumeration, since each enumerator returns above.
    return {};
}

bool OutputFileExists(TOutputFile output, const TIniSettings &settings, const TPropertyReader &property)
{
    const QString path = OutputFilePath(output, settings, property);
    // A directory of that name does not count as the output.
    return !path.isEmpty() && QFileInfo(path).isFile();
}

} // namespace qv
