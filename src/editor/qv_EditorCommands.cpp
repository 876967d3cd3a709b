/*
 * Builds the markers that enclose conditional text and expandable paragraphs, converts an editor's
 * styles to Unicode and draws the include and exclude pictures. Each marker builder replaces the
 * constructor's placeholder values in a fixed order: label text first, then the arrow sized from
 * the label, then the panel sized from the arrow. The caption carries the row's number, which ties
 * a marker to its data.
 */
#include "editor/qv_EditorCommands.h"

#include "platform/richtext/RichViewEdit.h"

#include <QPainter>

namespace qv {

std::unique_ptr<TCondition> MakeBeginIfMarker(const TConditionRow &row, const QString &ifText, qlonglong editorColor,
                                              const QImage &include, const QImage &exclude)
{
    auto m = std::make_unique<TCondition>();
    m->ElLabel.Caption = ifText + QLatin1Char(' ') + row.Condition;
    m->ElLabel.Top = 2;
    m->ElLabel.Left = 17;
    m->imgInclude.Picture = row.Use ? include : exclude;
    m->ElLabel.Hint = QString::number(row.ID);
    m->ElLabel.FontColor = row.FontColor;
    m->Arrow.Shape = TjvXShape::stFatArrowRight;
    m->Arrow.BrushColor = row.Color;
    // Leaves 6 after the label: a label 40 wide starting at 17 needs an arrow of 63.
    m->Arrow.Width = m->ElLabel.Width() + m->ElLabel.Left + 6;
    m->Arrow.Height = 18;
    m->ElLabel.Transparent = true;
    // Fixed text, not the translated ifText, because IsOpening compares with exactly "IF".
    m->SetHint(QStringLiteral("IF"));
    m->SetCaption(QString::number(row.ID));
    m->SetHeight(18);
    m->SetWidth(m->Arrow.Width);
    m->SetColor(editorColor);
    return m;
}

std::unique_ptr<TCondition> MakeEndIfMarker(const TConditionRow &row, const QString &endIfText, qlonglong editorColor)
{
    auto m = std::make_unique<TCondition>();
    m->ElLabel.Caption = endIfText + QLatin1Char(' ') + row.Condition;
    m->ElLabel.Top = 2;
    m->ElLabel.Left = 8;
    m->ElLabel.FontColor = row.FontColor;
    m->Arrow.Shape = TjvXShape::stFatArrowLeft;
    m->Arrow.BrushColor = row.Color;
    // The 14 is the left offset of 8 plus 6 after the label, so a label 40 wide gives 54.
    m->Arrow.Width = m->ElLabel.Width() + 14;
    m->Arrow.Height = 18;
    m->ElLabel.Transparent = true;
    // Must differ from "IF", or IsOpening would take this marker for an opening one.
    m->SetHint(endIfText);
    m->SetCaption(QString::number(row.ID));
    m->SetHeight(18);
    m->SetWidth(m->Arrow.Width);
    m->SetColor(editorColor);
    return m;
}

std::unique_ptr<TExpandablePara> MakeExpandableParaMarker(int linkId, bool start, const QString &labelText,
                                                          const QString &hint)
{
    auto m = std::make_unique<TExpandablePara>();
    // For link 7 and the text "End", an end marker reads ".  End#7"; a start marker has no leading
    // dot.
    m->ElLabel.Caption = (start ? QString() : QStringLiteral(".  ")) + labelText + QLatin1Char('#') + QString::number(linkId);
    m->ElLabel.Top = 2;
    m->ElLabel.Left = 4;
    m->ElLabel.Hint = QStringLiteral("1");
    m->ElLabel.FontColor = kClNavy;
    m->Arrow.Shape = start ? TjvXShape::stFatArrowRight : TjvXShape::stFatArrowLeft;
    m->Arrow.BrushColor = kClWhite;
    m->Arrow.Width = m->ElLabel.Width() + 14;
    m->Arrow.Height = 18;
    m->ElLabel.Transparent = true;
    // IsStart judges the marker by this text alone; the start argument affects only the label and
    // the arrow's direction.
    m->SetHint(hint);
    m->SetCaption(QString::number(linkId));
    m->SetHeight(18);
    m->SetWidth(m->Arrow.Width);
    return m;
}

void ConvertEditorToUnicode(RichViewEdit &editor)
{
    // The history is dropped for good, so the conversion cannot be undone.
    editor.ClearUndo();
    RVStyle &st = editor.Style();
    for (int i = 0; i < st.TextStyles.Count(); ++i)
        st.TextStyles[i].Unicode = true;
    // Must follow the loop, so that the layout is made with the changed styles.
    editor.Format();
    editor.SetModified(true);
}

namespace {
QImage MarkPicture(bool include)
{
    QImage img(13, 13, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it is cleared before the strokes are drawn.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(include ? QColor(0, 140, 0) : QColor(200, 0, 0), 2.2));
    if (include) {
        p.drawLine(QPointF(2, 7), QPointF(5, 10));
        p.drawLine(QPointF(5, 10), QPointF(11, 3));
    } else {
        p.drawLine(QPointF(3, 3), QPointF(10, 10));
        p.drawLine(QPointF(10, 3), QPointF(3, 10));
    }
    return img;
}
} // namespace

QImage ConditionIncludePicture() { return MarkPicture(true); }
QImage ConditionExcludePicture() { return MarkPicture(false); }

} // namespace qv
