#include "FuzzTarget.h"

#include "translation/qv_StringsTextFile.h"

// A strings text file as the strings page imports it: the UTF-16 lines, each split at the
// delimiter of the default pattern and of a pattern taken from the file's first line.
QV_FUZZ_TARGET(strings_text)
{
    const QStringList lines = qv::StringsBytesToLines(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    QStringList delimiters{qv::StringsDelimiter(qv::kDefaultStringsPattern)};
    if (!lines.isEmpty()) {
        const qv::TStringsPatternCheck check = qv::CheckStringsPattern(lines.first(), true);
        if (check.MessageKey.isEmpty() && !check.Delimiter.isEmpty())
            delimiters << check.Delimiter;
    }
    for (const QString &delimiter : delimiters)
        for (const QString &line : lines) {
            QString id, text;
            if (qv::SplitStringsLine(line, delimiter, id, text) && id.size() + delimiter.size() + text.size() != line.size())
                __builtin_trap(); // the two halves and the delimiter are the line
            qv::StringsExportLines(id, delimiter, text);
        }
}
