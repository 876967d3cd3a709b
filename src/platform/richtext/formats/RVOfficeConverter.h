#pragma once
// Office documents into RTF through LibreOffice headless: the formats it converts (one open
// dialog filter entry each, in a fixed order), and the conversion itself in a private
// profile and a private temporary folder, both removed afterwards.

#include <QByteArray>
#include <QString>
#include <vector>

namespace qv {

struct RVOfficeFormat {
    QString Name;     // "Word Document"
    QString Patterns; // "*.doc;*.docx"
};

class RVOfficeConverter {
public:
    // Word, OpenDocument, WordPerfect, Works and Write, in this order: converter n of the
    // import dialog is entry n of this table.
    static const std::vector<RVOfficeFormat> &Formats();
    // The converter program, empty when it is not installed.
    static QString Program();
    // "Word Document|*.doc;*.docx|..." for the formats, empty without the program.
    static QString ImportFilter();
    // The document as RTF. Raises qv::Exception naming the cause: no converter program, a
    // conversion that ran past the time limit, or one that left no RTF file.
    static QByteArray ConvertToRtf(const QString &file, int timeoutMs = 300000);
};

} // namespace qv
