/*
 * Builds the log of one cascade run in memory and turns it into RVF bytes. The constructor gives
 * the document its sheet first, because each later line refers to a text style by its number in
 * that sheet. Lines and blue rules are appended in call order, and saving leaves the live document
 * unchanged.
 */
#include "data/cascade/qv_CascadeLog.h"

#include "platform/richtext/RVStream.h"

namespace qv {

std::shared_ptr<RVStyle> TCascadeChangeLog::MakeLogSheet()
{
    auto sheet = std::make_shared<RVStyle>(RVStyle::MakeDefault());
    RVTextStyle plain;
    plain.FontName = QStringLiteral("Arial");
    plain.Unicode = true;
    // Pads the sheet until index 12 exists. A default sheet of 6 styles would get 7 more, making
    // 13.
    while (sheet->TextStyles.Count() <= kAlertStyle)
        sheet->TextStyles.Add(plain);
    sheet->TextStyles[kPlainStyle].StyleName = QStringLiteral("Log");
    RVTextStyle &alert = sheet->TextStyles[kAlertStyle];
    alert.StyleName = QStringLiteral("Log Change");
    alert.Style = fsBold;
    alert.Color = kColorWhite;
    alert.BackColor = kColorRed;
    return sheet;
}

TCascadeChangeLog::TCascadeChangeLog() : m_doc(MakeLogSheet()) {}

void TCascadeChangeLog::Clear()
{
    m_doc.Clear();
}

void TCascadeChangeLog::Add(const QString &text, int styleNo)
{
    m_doc.AddNL(text, styleNo, 0);
}

void TCascadeChangeLog::BlueLine()
{
    RVBreakInfo info;
    info.Width = 1;
    info.Color = kColorBlue;
    m_doc.AddBreak(0, info);
}

QByteArray TCascadeChangeLog::SaveRVF() const
{
    // Dropping unused styles works on a copy with a sheet of its own, so the run's sheet
    // keeps its numbers.
    RVDocument copy = RVStream::ReadRVF(RVStream::SaveRVF(m_doc), m_doc.Style());
    copy.DeleteUnusedStyles(true, true, true);
    return RVStream::SaveRVF(copy);
}

QStringList TCascadeChangeLog::Lines() const
{
    QStringList out;
    for (const RVItem &item : m_doc.Items())
        if (item.StyleNo >= 0)
            out << item.Text;
    return out;
}

} // namespace qv
