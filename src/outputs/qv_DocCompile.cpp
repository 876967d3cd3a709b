#include "outputs/qv_DocCompile.h"

#include "common/qv_Log.h"
#include "outputs/qv_DocStages.h"

namespace qv {

void InsertPageBreak(RVDocument &doc)
{
    doc.AddPageBreak(0);
    // The empty text item keeps the break off the next paragraph's first item.
    doc.AddItem(RVItem::MakeText(QString(), 0, 0, false));
}

void AddBlankParagraph(RVDocument &doc) { doc.AddNL(QStringLiteral(" "), 0, 0); }

void AddBlankPage(DocCompileState &st)
{
    AddBlankParagraph(st.rvAll);
    InsertPageBreak(st.rvAll);
    AddBlankParagraph(st.rvAll);
}

int RtfCodeStyle(RVStyle &sheet)
{
    for (int i = 0; i < sheet.TextStyles.Count(); ++i)
        if (sheet.TextStyles[i].Options == rvteoRTFCode)
            return i;
    RVTextStyle codes;
    codes.StyleName = QStringLiteral("RTFCodes");
    codes.Options = rvteoRTFCode;
    return sheet.TextStyles.Add(codes);
}

void LogInsertFailure(int code, const QString &message)
{
    SiMain().LogError(QStringLiteral("InsertRVFFromStreamEd F8AN%1 exception: ").arg(code) + message);
    WriteLogLine(QStringLiteral("* EXCEPT InsertRVFFromStreamEd F8AN%1: ").arg(code) + message, 0);
}

bool CompileDocumentOutput(TfrmCompile &, TDocOutput output)
{
    LogMessage(output == TDocOutput::Pdf ? QStringLiteral("CompilePDFMay2005: this output cannot be compiled yet")
                                         : QStringLiteral("CompileRtfJuly005: this output cannot be compiled yet"));
    return false;
}

} // namespace qv
