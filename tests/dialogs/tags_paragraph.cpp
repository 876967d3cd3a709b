// The paragraph dialog: first-line direction, line spacing, alignment by name, colours,
// and the opener's OK and Cancel on a real editor.

#include "dialogs/qv_ParagraphProperties.h"

#include "platform/forms/Dialogs.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RichViewEdit.h"

#include <gtest/gtest.h>

#include <QColorDialog>
#include <QComboBox>
#include <QPushButton>
#include <QCheckBox>
#include <QSpinBox>
#include <QToolButton>

#include <functional>
#include <memory>

using namespace qv;

namespace {

// Drives the paragraph dialog through its widgets and compares three views of the same settings:
// the buttons, SampleStyle and what ApplyToStyle writes. Most tests load a style, click, and read
// the result without showing the dialog. Where code under test opens a dialog itself, ModalScope
// installs a hook that plays the user and returns the dialog's result, then puts the earlier hook
// back when the scope ends. The opener tests run on a small editor from Editor and look at its
// style sheet afterwards.
struct ModalScope {
    // The member is initialised before the body runs, so it holds the previous hook and not the
    // new one.
    explicit ModalScope(ModalHook hook) : m_old(CurrentModalHook()) { SetModalHook(std::move(hook)); }
    ~ModalScope() { SetModalHook(m_old); }
    ModalHook m_old;
};

// An editor with two paragraphs in paragraph style 0, the caret in the first.
std::unique_ptr<RichViewEdit> Editor(const RVParaStyle &para)
{
    auto ed = std::make_unique<RichViewEdit>();
    auto sheet = std::make_shared<RVStyle>(RVStyle::MakeDefault());
    // Set before the sheet goes to the editor and the document, which share it; both paragraphs
    // below refer to this entry.
    sheet->ParaStyles[0] = para;
    ed->SetStyle(sheet);
    RVDocument doc(sheet);
    doc.AddNL(QStringLiteral("one"), 0, 0);
    doc.AddNL(QStringLiteral("two"), 0, 0);
    ed->LoadDocument(doc);
    return ed;
}

} // namespace

TEST(ParagraphProperties, FirstLineDirection)
{
    // A negative indent means hanging, and zero counts as indented. For -20 the dialog starts on
    // Hanging, Indented turns the value into 20, and Hanging turns it back into -20.
    struct { int Start; bool Hanging; int AfterIndented; int AfterHanging; } rows[] = {
        {-20, true, 20, -20}, {0, false, 0, 0}, {15, false, 15, -15},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.Start);
        TfrmParagraphProperties dlg;
        RVParaStyle s;
        s.FirstIndent = r.Start;
        dlg.LoadFromStyle(s);
        EXPECT_EQ(dlg.btnHanging->isChecked(), r.Hanging);
        EXPECT_EQ(dlg.btnIndented->isChecked(), !r.Hanging);
        dlg.btnIndented->click();
        EXPECT_EQ(dlg.btnFirstIndent->value(), std::abs(r.Start));
        EXPECT_EQ(dlg.SampleStyle().FirstIndent, std::abs(r.Start));
        // Clicking the button that is already down must neither flip the sign again nor release
        // it.
        dlg.btnIndented->click();
        EXPECT_EQ(dlg.btnFirstIndent->value(), r.AfterIndented);
        EXPECT_TRUE(dlg.btnIndented->isChecked());
        EXPECT_FALSE(dlg.btnHanging->isChecked());
        dlg.btnHanging->click();
        EXPECT_EQ(dlg.btnFirstIndent->value(), r.AfterHanging);
        EXPECT_TRUE(dlg.btnHanging->isChecked());
        EXPECT_FALSE(dlg.btnIndented->isChecked());
    }
}

TEST(ParagraphProperties, LineSpacingAndAlignmentByName)
{
    // 120 has no entry in the list, so the index is -1, yet the spacing must still reach the
    // sample and the applied style unchanged.
    struct { int Spacing; int Entry; } spacing[] = {{100, 0}, {150, 1}, {200, 2}, {120, -1}};
    for (const auto &r : spacing) {
        TfrmParagraphProperties dlg;
        RVParaStyle s;
        s.LineSpacing = r.Spacing;
        dlg.LoadFromStyle(s);
        EXPECT_EQ(dlg.cmbLineSpacing->currentIndex(), r.Entry);
        EXPECT_EQ(dlg.SampleStyle().LineSpacing, r.Spacing);
        RVParaStyle out = s;
        dlg.ApplyToStyle(out);
        EXPECT_EQ(out.LineSpacing, r.Spacing);
    }
    {
        TfrmParagraphProperties dlg;
        dlg.LoadFromStyle(RVParaStyle());
        dlg.cmbLineSpacing->setCurrentIndex(2);
        EXPECT_EQ(dlg.SampleStyle().LineSpacing, 200);
    }

    // Each row names its button by member pointer, because every pass of the loop creates a new
    // dialog.
    struct { int Alignment; QToolButton *TfrmParagraphProperties::*Button; } align[] = {
        {rvaLeft, &TfrmParagraphProperties::btnAlignLeft}, {rvaCenter, &TfrmParagraphProperties::btnAlignCenter},
        {rvaRight, &TfrmParagraphProperties::btnAlignRight}, {rvaJustify, &TfrmParagraphProperties::btnAlignJustify},
    };
    for (const auto &a : align) {
        TfrmParagraphProperties dlg;
        RVParaStyle s;
        s.Alignment = a.Alignment;
        dlg.LoadFromStyle(s);
        EXPECT_TRUE((dlg.*a.Button)->isChecked());
        EXPECT_EQ(dlg.SampleStyle().Alignment, a.Alignment);
        RVParaStyle out;
        // Starts from a value that is in no row, so an alignment that was not written cannot pass
        // as a match.
        out.Alignment = -1;
        dlg.ApplyToStyle(out);
        EXPECT_EQ(out.Alignment, a.Alignment);
    }
    // Pressing a button drives the sample at once.
    TfrmParagraphProperties dlg;
    dlg.LoadFromStyle(RVParaStyle());
    dlg.btnAlignRight->click();
    EXPECT_EQ(dlg.SampleStyle().Alignment, rvaRight);
}

TEST(ParagraphProperties, RightToLeftLeavesTheSampleAndAllFieldsGoBack)
{
    // The numbers all differ, so two fields swapped on the way in or out would show up in the
    // comparison.
    RVParaStyle s;
    s.SpaceBefore = 4;
    s.SpaceAfter = -3;
    s.LeftIndent = 30;
    s.RightIndent = 7;
    s.BorderStyle = rvbDouble;
    s.BorderColor = 0x123456;
    s.BorderWidth = 2;
    s.BorderInternalWidth = 3;
    s.BorderVisibleLeft = false;
    s.BorderTop = 5;
    s.BorderBottom = 6;
    s.BackgroundColor = 0x00FFFF;
    s.PadLeft = 8;
    s.PadBottom = 9;
    TfrmParagraphProperties dlg;
    dlg.LoadFromStyle(s);
    const RVParaStyle before = dlg.SampleStyle();
    dlg.xbxR2L->setChecked(true);
    EXPECT_EQ(dlg.SampleStyle(), before);
    EXPECT_NE(dlg.SampleStyle().BiDiMode, rvbdRightToLeft);

    // Starts from a default style: each changed field in s must be written by ApplyToStyle for the
    // comparison to hold.
    RVParaStyle out;
    dlg.ApplyToStyle(out);
    RVParaStyle expected = s;
    expected.BiDiMode = rvbdRightToLeft;
    EXPECT_EQ(out, expected);
    // out is still right-to-left from the first call, so clearing the box has to write
    // left-to-right and not just leave the field alone.
    dlg.xbxR2L->setChecked(false);
    dlg.ApplyToStyle(out);
    EXPECT_EQ(out.BiDiMode, rvbdLeftToRight);
}

TEST(ParagraphProperties, BackgroundColours)
{
    TfrmParagraphProperties dlg;
    RVParaStyle s;
    s.BackgroundColor = 0x010203; // not a grid cell
    dlg.LoadFromStyle(s);
    EXPECT_EQ(dlg.ChosenBackColor, 0x010203);
    for (QToolButton *cell : dlg.gridColor)
        EXPECT_FALSE(cell->isChecked());
    RVParaStyle out;
    dlg.ApplyToStyle(out);
    EXPECT_EQ(out.BackgroundColor, 0x010203);

    // The first cell stands for no colour, not for a colour value.
    dlg.gridColor[0]->click();
    EXPECT_EQ(dlg.ChosenBackColor, kColorNone);
    EXPECT_EQ(dlg.SampleStyle().BackgroundColor, kColorNone);
    dlg.gridColor[3]->click();
    EXPECT_EQ(dlg.ChosenBackColor, TfrmParagraphProperties::GridColors()[3]);
    EXPECT_TRUE(dlg.gridColor[3]->isChecked());

    // "More Colors" goes through the main window's colour dialog.
    QColorDialog cd;
    // Must be set before btnMoreColorsClick, which uses this dialog.
    dlg.ColorDialog = &cd;
    ModalScope scope([](QDialog &d) {
        auto *c = qobject_cast<QColorDialog *>(&d);
        EXPECT_NE(c, nullptr);
        if (c)
            c->setCurrentColor(QColor(0x11, 0x22, 0x33));
        return int(QDialog::Accepted);
    });
    dlg.btnMoreColorsClick();
    // Colours are stored with red in the lowest byte, so red 0x11, green 0x22, blue 0x33 becomes
    // 0x332211.
    EXPECT_EQ(dlg.ChosenBackColor, 0x332211);
    EXPECT_EQ(dlg.SampleStyle().BackgroundColor, 0x332211);
}

TEST(ParagraphProperties, OpenerAppliesOnOkAndCancelChangesNothing)
{
    RVParaStyle start;
    start.FirstIndent = -20;
    start.LineSpacing = 120;
    {
        auto ed = Editor(start);
        // A copy of the whole sheet, so that even an unused style added on Cancel would be
        // noticed.
        const RVStyle sheetBefore = ed->Style();
        const QByteArray textBefore = ed->SaveRVF();
        ModalScope scope([](QDialog &d) {
            auto *p = qobject_cast<TfrmParagraphProperties *>(&d);
            EXPECT_NE(p, nullptr);
            if (p) {
                EXPECT_TRUE(p->btnHanging->isChecked());
                EXPECT_FALSE(p->btnHelp->isVisible());
                // Real changes are made before rejecting, so Cancel has something to discard.
                p->btnIndented->click();
                p->btnAlignCenter->click();
            }
            return int(QDialog::Rejected);
        });
        EXPECT_FALSE(RunParagraphProperties(*ed, nullptr));
        EXPECT_EQ(ed->Style(), sheetBefore);
        EXPECT_EQ(ed->SaveRVF(), textBefore);
    }
    {
        auto ed = Editor(start);
        ModalScope scope([](QDialog &d) {
            auto *p = qobject_cast<TfrmParagraphProperties *>(&d);
            if (p) {
                p->btnIndented->click();
                p->btnAlignCenter->click();
                p->xbxR2L->setChecked(true);
                p->gridColorColorChange(2);
            }
            return int(QDialog::Accepted);
        });
        EXPECT_TRUE(RunParagraphProperties(*ed, nullptr));
        // The caret is in the first paragraph. It must now use another style, since changing style
        // 0 in place would alter the second paragraph too.
        const int para = ed->GetCurrentParaStyle();
        ASSERT_TRUE(ed->Style().ParaStyles.IsValid(para));
        EXPECT_NE(para, 0);
        const RVParaStyle &p = ed->Style().ParaStyles[para];
        EXPECT_EQ(p.FirstIndent, 20);
        // 120 was not touched in the dialog and has no list entry, so it must come through OK as
        // it was.
        EXPECT_EQ(p.LineSpacing, 120);
        EXPECT_EQ(p.Alignment, rvaCenter);
        EXPECT_EQ(p.BiDiMode, rvbdRightToLeft);
        EXPECT_EQ(p.BackgroundColor, TfrmParagraphProperties::GridColors()[2]);
        // The style the other paragraph uses is left as it was.
        EXPECT_EQ(ed->Style().ParaStyles[0], start);
    }
}
