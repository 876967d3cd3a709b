// The web-site options' top-section editor: its own style sheet and the merge of the
// project's master styles into the document it loads.

#include "settings/qv_Website.h"

#include "common/qv_Log.h"
#include "editor/qv_MasterStyles.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RichViewEdit.h"

namespace qv {

std::shared_ptr<RVStyle> MakeTopSectionStyle()
{
    auto style = std::make_shared<RVStyle>();
    RVTextStyle normal;
    normal.StyleName = QStringLiteral("Normal");
    normal.FontName = QStringLiteral("Arial");
    style->TextStyles.Add(normal);
    RVParaStyle left;
    left.StyleName = QStringLiteral("Left");
    style->ParaStyles.Add(left);
    return style;
}

void LoadMasterStylesForCurrentPage(RichViewEdit &editor, const RVStyle &master)
{
    RVStyle &sheet = editor.Style();
    ClearPageStyleNames(sheet);
    if (sheet.TextStyles.Count() > 500) {
        LogMessage(QStringLiteral("TextStyle Count is MAD! DeleteUnusedStyles"));
        editor.DeleteUnusedStyles(true, true, true);
    }
    // A failed append leaves the document's styles as they were loaded.
    const RVStyle before = sheet;
    try {
        MergeMasterTextStyles(sheet, master, true, true);
    } catch (const std::exception &e) {
        sheet = before;
        LogMessage(QStringLiteral("rv.Style.TextStyles.Add exception: ") + QString::fromUtf8(e.what()));
    }
    if (!sheet.TextStyles.IsEmpty())
        sheet.TextStyles[0].Options = 0;
    MergeMasterParaStyles(sheet, master);
    editor.Format();
}

} // namespace qv
