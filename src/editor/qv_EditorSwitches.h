#pragma once
// The program-wide output switches of the page editors: set by the compilers and the print
// commands around an output run, read by every RTF and HTML save and every print of any
// editor. All are off, empty or 0 at start and keep their last values between runs.

#include <QString>

namespace qv {

struct RVRtfSaveOptions;
struct RVHtmlSaveOptions;

inline bool BO_HTML_CONVERT_TO_ANSI = false;
inline bool BO_HTML_USE_INT_CHARSET = false;
// One description of the code-page table ("1252 ANSI - Latin I").
inline QString S_HTML_CHARSET;
// While set, the RTF export of every document writes hyperlinks as WinHelp hotspots whose
// hidden text the link callback gives. The WinHelp compile sets it for its whole run and
// clears it however the run ends.
inline bool BO_RTF_WINHELP_LINKS = false;
inline bool BO_RTF_BOOKMARK_LINKS = false;
inline bool BO_RIGHT_TO_LEFT = false;
inline bool BO_DOC_FRONT_COVER = false;
inline bool BO_DOC_BACK_COVER = false;
// The number of the last page of the paginated document.
inline int I_DOC_PAGE_COUNT = 0;
// The paper of printed documents (PDF, RTF, printable, print preview): the position 1 to 19
// in the page-size list of the document options (2 is A4; 0 when none was chosen) and the
// orientation (0 portrait, 1 landscape). Set from project properties 192 and 193 by the
// compile command, the unattended run and the document options' OK. A4 until then.
inline int PDF_PAGE_SIZE = 2;
inline int PDF_PAGE_ORIENTATION = 0;

// The switches as writer options (the one place that turns them into options). A switch
// that is off leaves the caller's own choice.
void ApplyOutputSwitches(RVRtfSaveOptions &options);
void ApplyOutputSwitches(RVHtmlSaveOptions &options);
// Whether a printed page gets its header and footer under the cover switches.
bool HeaderFooterOnPage(int pageNo);

} // namespace qv
