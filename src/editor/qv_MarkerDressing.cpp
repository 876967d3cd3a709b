// Condition and expandable-paragraph markers dressed after a load.

#include "editor/qv_MarkerDressing.h"

#include "common/qv_Log.h"
#include "common/qv_UITexts.h"

namespace qv {

// The control's class picks the branch. Each branch sets the label's caption first, then the
// arrow, then the panel's size, because the arrow's width is measured from the caption and the
// panel takes the arrow's width. Any other class falls through both casts untouched.
bool DressMarkerAfterLoad(RVControl &control, const TMarkerDressing &how)
{
    if (auto *marker = dynamic_cast<TCondition *>(&control)) {
        marker->SetColor(how.EditorColor);
        // The marker's own Caption holds the condition's ID and is only read here. The visible
        // text goes into ElLabel, so the marker can be dressed again from the same ID.
        const QString id = marker->Caption();
        std::optional<TConditionRow> found;
        bool numeric = false;
        const int n = id.toInt(&numeric);
        // A caption that is no number, or an empty FindCondition, skips the lookup and is handled
        // like a lost condition.
        if (numeric && how.FindCondition)
            found = how.FindCondition(n);
        TConditionRow row;
        if (found) {
            row = *found;
        } else {
            SiMain().LogWarning(QStringLiteral("Could not find Condition: ") + id);
            // The marker names the lost condition by its ID in neutral colours; taking
            // whichever row is current would show another condition's name.
            row.Condition = QStringLiteral("#") + id;
            row.Color = kClWhite;
            row.FontColor = 0;
        }
        if (!marker->IsOpening()) {
            marker->ElLabel.Caption =
                LoadStrWDef(QStringLiteral("IDS_ENDIF"), QStringLiteral("ENDIF")) + QLatin1Char(' ') + row.Condition;
            marker->Arrow.Shape = TjvXShape::stFatArrowLeft;
            marker->ElLabel.Left = 10;
            marker->imgInclude.Picture = QImage();
        } else {
            marker->ElLabel.Caption =
                LoadStrWDef(QStringLiteral("IDS_IF"), QStringLiteral("IF")) + QLatin1Char(' ') + row.Condition;
            marker->Arrow.Shape = TjvXShape::stFatArrowRight;
            marker->ElLabel.Left = how.ScrollingOriginal ? 4 : 17;
            // A lost condition has no Use value to show, so it gets a null picture, which paints
            // nothing.
            marker->imgInclude.Picture =
                !found || how.ScrollingOriginal ? QImage() : row.Use ? how.Include : how.Exclude;
        }
        marker->ElLabel.Top = 2;
        marker->ElLabel.FontColor = row.FontColor;
        marker->Arrow.BrushColor = row.Color;
        // With a label 40 wide, an opening marker gets 40 + 17 + 6 = 63 and a closing one 40 + 10
        // + 6 = 56; in the scrolling original both get 54.
        marker->Arrow.Width = how.ScrollingOriginal ? marker->ElLabel.Width() + 14
                                                    : marker->ElLabel.Width() + marker->ElLabel.Left + 6;
        marker->Arrow.Height = 18;
        marker->ElLabel.Transparent = true;
        marker->SetHeight(18);
        marker->SetWidth(marker->Arrow.Width);
        return true;
    }
    if (auto *para = dynamic_cast<TExpandablePara *>(&control)) {
        // The hint tells which end of the paragraph this is, while the caption is the text shown
        // after the "#".
        if (IsBeginCaption(para->Hint())) {
            para->ElLabel.Caption =
                LoadStrWDef(QStringLiteral("IDS_BEGIN_EXPANDABLE_PARAGRAPH"), QStringLiteral("BEGIN ExpandableParagraph")) +
                QLatin1Char('#') + para->Caption();
            para->Arrow.Shape = TjvXShape::stFatArrowRight;
            para->ElLabel.Left = 4;
        } else {
            para->ElLabel.Caption =
                QStringLiteral("  ") +
                LoadStrWDef(QStringLiteral("IDS_END_EXPANDABLE_PARAGRAPH"), QStringLiteral("END ExpandableParagraph")) +
                QLatin1Char('#') + para->Caption();
            para->Arrow.Shape = TjvXShape::stFatArrowLeft;
            para->ElLabel.Left = 10;
        }
        para->ElLabel.Top = 2;
        para->ElLabel.FontColor = kClNavy;
        para->Arrow.BrushColor = kClWhite;
        // The 14 covers the label's left offset and the rest to its right: 4 + 10 for the begin
        // marker, 10 + 4 for the end marker.
        para->Arrow.Width = para->ElLabel.Width() + 14;
        para->Arrow.Height = 18;
        para->ElLabel.Transparent = true;
        para->SetHeight(18);
        para->SetWidth(para->Arrow.Width);
        return true;
    }
    return false;
}

} // namespace qv
