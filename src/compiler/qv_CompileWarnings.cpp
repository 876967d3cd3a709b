#include "compiler/qv_CompileWarnings.h"

#include "compiler/qv_Compile.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace qv {

namespace {

// An address that leaves the output (a web page, mail, a script call) or stays in the page.
bool OutsideOrSamePage(const QString &address)
{
    if (address.isEmpty() || address.startsWith(u'#'))
        return true;
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    return scheme.match(address).hasMatch();
}

} // namespace

int WarnAboutMarkersLeft(TfrmCompile &dialog, const QString &where, const QString &text)
{
    static const QRegularExpression marker(QStringLiteral("\\[\\$(?!#)(?!X\\$)[^\\]\\s<>\"]{1,80}\\]"));
    // A translation takes its variables' translated texts only: a variable added since the
    // translation was made has none until its changes are cascaded.
    const bool translation = dialog.xbxCompileTr && dialog.xbxCompileTr->isChecked();
    const QString why = translation ? QStringLiteral(" was left in the output (the translation has no text for a variable of that name: "
                                                     "run Cascade Changes, or translate the variable)")
                                    : QStringLiteral(" was left in the output (no variable of that name gave it a content)");
    int found = 0;
    for (auto it = marker.globalMatch(text); it.hasNext(); ++found)
        dialog.CompileWarning(where + QStringLiteral(": the variable ") + it.next().captured(0) + why);
    return found;
}

int WarnAboutLostParts(TfrmCompile &dialog, const QString &folder, const QStringList &pageFiles)
{
    static const QRegularExpression address(QStringLiteral("<(a|img|link|script|area|frame|iframe)\\b[^>]*?\\b(href|src)\\s*=\\s*\"([^\"]*)\""),
                                            QRegularExpression::CaseInsensitiveOption);
    int found = 0;
    auto warn = [&](const QString &line) {
        dialog.CompileWarning(line);
        ++found;
    };
    for (const QString &relative : pageFiles) {
        QFile f(QDir(folder).filePath(relative));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(f.readAll());
        const QString page = QFileInfo(relative).completeBaseName();
        const QString prefix = QStringLiteral("Page ") + page + QStringLiteral(": ");
        found += WarnAboutMarkersLeft(dialog, QStringLiteral("Page ") + page, text);
        const QDir pageDir = QFileInfo(f.fileName()).absoluteDir();
        for (auto it = address.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const QString value = m.captured(3).trimmed();
            if (OutsideOrSamePage(value))
                continue;
            QString file = value.section(u'#', 0, 0).section(u'?', 0, 0);
            // Readers take a backslash of an address for "/" (a page in a sub-folder, "Sub\Page.htm").
            file = QUrl::fromPercentEncoding(file.toUtf8()).replace(u'\\', u'/');
            if (file.isEmpty() || QFileInfo::exists(pageDir.filePath(file)))
                continue;
            if (m.captured(1).compare(QLatin1String("img"), Qt::CaseInsensitive) == 0)
                warn(prefix + QStringLiteral("the picture ") + file + QStringLiteral(" is missing from the output"));
            else
                warn(prefix + QStringLiteral("the link to ") + file + QStringLiteral(" leads to no file of the output"));
        }
    }
    return found;
}

} // namespace qv
