// The external help compilers and the filters that rewrite their logs with a short head
// and without the messages authors need not see.

#include "compiler/qv_Compile.h"

#include "common/qv_Log.h"
#include "data/qv_DataHost.h"
#include "data/qv_dm.h"
#include "platform/system/Process.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include "platform/system/CheckedFile.h"
#include <QStandardPaths>

namespace qv {

namespace {

QStringList LogHead(const QString &product)
{
    const QString rule(71, QLatin1Char('-'));
    return {rule,
            QStringLiteral(" Created with ") + product + QStringLiteral(" on ") +
                QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat),
            rule};
}

// Lines at CR LF; a lone LF or CR ends a line too (the compilers here write LF). The
// text after the last break is a line as well.
QStringList SplitLines(const QByteArray &bytes)
{
    QString text = QString::fromUtf8(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text.split(QLatin1Char('\n'));
}

QString TrimControls(const QString &s)
{
    int a = 0, b = int(s.size());
    while (a < b && s[a].unicode() <= ' ')
        ++a;
    while (b > a && s[b - 1].unicode() <= ' ')
        --b;
    return s.mid(a, b - a);
}

// The new log replaces the old one only once it is completely written.
void SaveLog(const QString &fileName, const QStringList &lines)
{
    CheckedFile f(fileName);
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error(("Cannot write " + fileName).toStdString());
    QByteArray out;
    for (const QString &l : lines)
        out += l.toUtf8() + "\r\n";
    if (f.write(out) != out.size() || !f.commit())
        throw std::runtime_error(("Cannot write " + fileName).toStdString());
}

QByteArray ReadLog(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(("Cannot read " + fileName).toStdString());
    return f.readAll();
}

} // namespace

int TfrmCompile::RunAndWait(const QString &program, const QStringList &arguments, const QString &folder, QByteArray *output)
{
    const ProcessResult r = qv::RunAndWait(program, arguments, folder, -1);
    if (output)
        *output = r.output;
    return r.started ? r.exitCode : -1;
}

QString TfrmCompile::HtmlHelpCompilerProgram()
{
    const QString folder = P(32);
    if (!folder.isEmpty()) {
        const QFileInfo inFolder(folder + QStringLiteral("/chmcmd"));
        if (inFolder.isFile() && inFolder.isExecutable())
            return inFolder.absoluteFilePath();
    }
    return QStandardPaths::findExecutable(QStringLiteral("chmcmd"));
}

void TfrmCompile::RemoveWarningsFromErrorLog(const QString &fileName)
{
    if (!QFileInfo::exists(fileName))
        return;
    try {
        QStringList out = LogHead(m_host.ProductTitle);
        bool skip = false;
        for (QString line : SplitLines(ReadLog(fileName))) {
            if (line.contains(QLatin1String("HC3071")) || line.contains(QLatin1String("HC1012")) || line.contains(QLatin1String("HC4012"))) {
                skip = true; // the compiler's next line belongs to the message
                continue;
            }
            if (skip) {
                skip = false;
                continue;
            }
            if (line == QLatin1String("The full-text search index cannot be created because neither Phrase nor Hall compression has been selected."))
                line = QStringLiteral("Full Text Search was not created in this help file. To enable this option plese check the \"Compress\" option on the compile screen.");
            else if (line == QLatin1String("Table cell borders are not supported.") || line.contains(QLatin1String("HC2002: Note:")))
                line.clear();
            // A line of blanks counts as empty.
            if (!line.trimmed().isEmpty())
                out << line;
        }
        SaveLog(fileName, out);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("RemoveWarningsFromErrorLog exception: ") + QString::fromUtf8(e.what()));
    }
}

namespace {

// chmcmd takes the popup calls of our pages ("JavaScript:DisplayHtmlPopup(...)") for file
// names and says it cannot find them; the popups' own files are compiled all the same.
bool IsOwnScriptLinkWarning(const QString &line)
{
    static const QRegularExpression re(QStringLiteral("^Warning: Found file javascript:.* while scanning .*, but couldn't find it on disk$"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(line.trimmed()).hasMatch();
}

} // namespace

void TfrmCompile::RemoveWarningsFromCHMErrorLog(const QString &fileName)
{
    if (!QFileInfo::exists(fileName))
        return;
    try {
        QStringList out = LogHead(m_host.ProductTitle);
        bool failure = false, list = false;
        int scriptLinks = 0;
        for (const QString &raw : SplitLines(ReadLog(fileName))) {
            const QString line = TrimControls(raw);
            if (line.contains(QLatin1String("HHC5003:"))) {
                failure = true;
            } else if (line.contains(QLatin1String("HHC3015: Warning: An alias has been created to \""))) {
                // dropped
            } else if (IsOwnScriptLinkWarning(line)) {
                ++scriptLinks;
            } else if (failure && !list) {
                if (line.contains(QLatin1String("The following files were not compiled:")))
                    list = true;
                else
                    out << line;
            } else if (failure && list) {
                if (!line.startsWith(QLatin1String("http:")))
                    out << line;
            } else {
                out << line;
            }
        }
        if (scriptLinks)
            LogMessage(QStringLiteral("Left out of the CHM error log: %1 notes on the pages' script links").arg(scriptLinks));
        SaveLog(fileName, out);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("RemoveWarningsFromCHMErrorLog exception: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace qv
