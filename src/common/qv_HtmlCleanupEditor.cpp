// The clean-up step that runs on the page editor after the HTML import.

#include "common/qv_HtmlCleanup.h"

#include "common/qv_RichTextHelpers.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/system/Log.h"

#include <QApplication>

#include <exception>

namespace qv {

// Removes each occurrence of the marker and aligns the paragraph it stood in. The marker picks
// centre or right; with any other text the markers are just deleted.
void AdjustImportedAlignment(RichViewEdit &editor, const QString &marker)
{
    try {
        int alignment = -1;
        if (marker == QLatin1String("[$#ALC]"))
            alignment = rvaCenter;
        else if (marker == QLatin1String("[$#ALR]"))
            alignment = rvaRight;
        int newStyle = -1;
        // The search runs downwards, so it has to start at the top, as does the second search
        // below.
        MoveCursorToBOF(editor);
        while (editor.SearchText(marker, rvseoDown)) {
            QApplication::processEvents();
            if (!editor.DeleteSelection())
                continue; // protected: the search goes on after it
            if (alignment < 0)
                continue;
            RVStyle &sheet = editor.Style();
            const int para = editor.InnermostEditor().GetCurrentParaStyle();
            // Paragraphs already aligned this way keep their style, so no extra style is added for
            // them.
            if (sheet.ParaStyles.IsValid(para) && sheet.ParaStyles[para].Alignment == alignment)
                continue;
            // One style is added per call, copied from the first paragraph that needs it and
            // reused for the later ones.
            if (newStyle < 0) {
                RVParaStyle style = sheet.ParaStyles.IsValid(para) ? sheet.ParaStyles[para] : RVParaStyle();
                style.Alignment = alignment;
                style.Standard = false;
                newStyle = sheet.ParaStyles.Add(style);
            }
            editor.ApplyParaStyle(newStyle);
        }
        MoveCursorToBOF(editor);
        // These markers come from RewriteBlanksAndParagraphs and are handled whatever the
        // alignment marker was.
        while (editor.SearchText(QStringLiteral("[$QV_SPACES]"), rvseoDown)) {
            QApplication::processEvents();
            editor.InsertText(QStringLiteral(" "));
        }
    } catch (const std::exception &e) {
        const QString msg = QString::fromUtf8(e.what());
        LogException(QStringLiteral("AdjustImportedAlignment"), msg);
        LogLine(QStringLiteral("* AdjustImportedAlignment Exception: ") + msg);
    }
}

} // namespace qv
