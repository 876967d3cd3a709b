#pragma once
// Where the compiled outputs and the compilers' error logs of the open project lie. Each
// path is built from an output folder and project properties; a path that would leave its
// folder, or that does not end in its output's extension, is no output at all (empty), so
// that a stored property can never make the window open some other file.

#include <QString>
#include <functional>

namespace qv {

class TIniSettings;

enum class TOutputFile {
    WinHelp,
    HtmlHelp,
    Website,
    PrintableDoc,
    Rtf,
    Pdf,
    PocketPC,
    WxWidgets,
    HtmlHelpErrorLog,
    WinHelpErrorLog,
    TrPocketPC,
    TrWxWidgets,
    // The loaded translation's outputs, from its language folders.
    TrWinHelp,
    TrHtmlHelp,
    TrWebsite,
    TrPrintableDoc,
    TrRtf,
    TrPdf,
    TrHtmlHelpErrorLog,
    TrWinHelpErrorLog,
};

using TPropertyReader = std::function<QString(int property)>;

// The output's path, or empty when the properties lead outside its folder or to another
// kind of file. The PDF is P33's file when it exists, else P7's.
QString OutputFilePath(TOutputFile output, const TIniSettings &settings, const TPropertyReader &property);
// True when the output's path is sound and the file exists.
bool OutputFileExists(TOutputFile output, const TIniSettings &settings, const TPropertyReader &property);

} // namespace qv
