/*
 * Turns a word-processor file into RTF bytes by running soffice once per call and reading the file
 * it leaves in a temporary folder. The same program lookup decides whether the import filter
 * offers any formats, and the conversion repeats it, since the program may have gone in between.
 * Failures reach the caller as exceptions with a text meant for the author.
 */
#include "platform/richtext/formats/RVOfficeConverter.h"

#include "platform/system/Exception.h"
#include "platform/system/Log.h"
#include "platform/system/Process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

namespace qv {

// Built on the first call and kept until the program ends, so callers may hold the reference.
const std::vector<RVOfficeFormat> &RVOfficeConverter::Formats()
{
    static const std::vector<RVOfficeFormat> formats = {
        {QStringLiteral("Word Document"), QStringLiteral("*.doc;*.docx")},
        {QStringLiteral("OpenDocument Text"), QStringLiteral("*.odt")},
        {QStringLiteral("WordPerfect Document"), QStringLiteral("*.wpd")},
        {QStringLiteral("Works Document"), QStringLiteral("*.wps")},
        {QStringLiteral("Write Document"), QStringLiteral("*.wri")},
    };
    return formats;
}

QString RVOfficeConverter::Program() { return QStandardPaths::findExecutable(QStringLiteral("soffice")); }

QString RVOfficeConverter::ImportFilter()
{
    if (Program().isEmpty())
        return QString();
    // Names and patterns alternate, so the five formats give ten parts, with no bar at the end.
    QStringList parts;
    for (const RVOfficeFormat &f : Formats())
        parts << f.Name << f.Patterns;
    return parts.join(QLatin1Char('|'));
}

QByteArray RVOfficeConverter::ConvertToRtf(const QString &file, int timeoutMs)
{
    const QString program = Program();
    if (program.isEmpty())
        throw Exception(QStringLiteral("The document cannot be converted: the program \"soffice\" (LibreOffice) is not installed."));
    // A folder fails this test too, and gets the same message as a missing file.
    if (!QFileInfo(file).isFile())
        throw Exception(QStringLiteral("The document does not exist: ") + file);
    // A profile of its own, so that a LibreOffice the author has open does not take the call.
    QTemporaryDir profile, out;
    // Both folders delete themselves when the function is left, by return or by exception, so no
    // path below needs its own cleanup.
    if (!profile.isValid() || !out.isValid())
        throw Exception(QStringLiteral("No temporary folder for the conversion could be made."));
    // The profile is passed as a file URL, the form this setting expects, while the output folder
    // is a plain path.
    const QStringList args{QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
                           QStringLiteral("--headless"),
                           QStringLiteral("--norestore"),
                           QStringLiteral("--convert-to"),
                           QStringLiteral("rtf"),
                           QStringLiteral("--outdir"),
                           out.path(),
                           FileArgument(QFileInfo(file).absoluteFilePath())};
    const ProcessResult r = RunAndWait(program, args, out.path(), timeoutMs);
    // Tested before the start check, so a run that was stopped is reported as such. The division
    // is whole: the default 300000 ms reads as 300 seconds, 1500 ms as 1.
    if (r.timedOut)
        throw Exception(QStringLiteral("The conversion of the document took longer than %1 seconds and was stopped.")
                            .arg(timeoutMs / 1000));
    if (!r.started)
        throw Exception(QStringLiteral("The program \"soffice\" could not be started."));
    // Only the last extension is replaced, as the converter does: "report.v2.docx" is looked for
    // as "report.v2.rtf".
    const QString rtf = out.path() + QLatin1Char('/') + QFileInfo(file).completeBaseName() + QStringLiteral(".rtf");
    QFile f(rtf);
    // Whether the output file opens is what decides success; a converter that ran to its end
    // without writing it ends up here.
    if (!f.open(QIODevice::ReadOnly)) {
        // The converter's console says more about its own start than about the document:
        // it goes to the diagnostic log, the author is told what it means.
        LogLine(QStringLiteral("The document converter wrote: ") + QString::fromLocal8Bit(r.output).simplified());
        throw Exception(QStringLiteral("The document could not be read: ") + file +
                        QStringLiteral("\n\nIt may be damaged, protected, or in a form LibreOffice does not know. Open it in its "
                                       "word processor, save it again (for example as .docx or .odt) and import that file. The "
                                       "converter's messages are in the diagnostic log."));
    }
    // The bytes are read into memory before the folder goes, and f, declared after it, is closed
    // first.
    return f.readAll();
}

} // namespace qv
