/*
 * Turns the global output switches into writer options and decides, page by page, whether headers
 * and footers are printed.
 */
#include "editor/qv_EditorSwitches.h"

#include "platform/richtext/formats/RVHtmlWriter.h"
#include "platform/richtext/formats/RVRtfWriter.h"

namespace qv {

void ApplyOutputSwitches(RVRtfSaveOptions &options)
{
    // WinHelp links win over any mode the caller chose; bookmark links replace only the field
    // mode.
    if (BO_RTF_WINHELP_LINKS)
        options.LinkMode = rvrlWinHelp;
    else if (BO_RTF_BOOKMARK_LINKS && options.LinkMode == rvrlField)
        options.LinkMode = rvrlBookmarks;
}

void ApplyOutputSwitches(RVHtmlSaveOptions &options)
{
    if (BO_HTML_CONVERT_TO_ANSI)
        options.ConvertToAnsi = true;
    if (BO_HTML_USE_INT_CHARSET) {
        options.UseIntCharset = true;
        options.IntCharset = S_HTML_CHARSET;
    }
    if (BO_RIGHT_TO_LEFT)
        options.RightToLeft = true;
}

bool HeaderFooterOnPage(int pageNo)
{
    // Page numbers start at 1. With 10 pages and both covers, pages 2 to 9 keep header and footer.
    if (pageNo == 1 && BO_DOC_FRONT_COVER)
        return false;
    if (pageNo == I_DOC_PAGE_COUNT && BO_DOC_BACK_COVER)
        return false;
    return true;
}

} // namespace qv
