// Font and size boxes of the variable and template editors.

#include "dialogs/qv_DialogRichText.h"

#include "platform/richtext/RVFormatActions.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/richtext/FontFamilies.h"

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QSignalBlocker>

namespace qv {

namespace {
// Takes the place of the system beep while it is set; null, the starting value, leaves
// QApplication::beep in use.
BeepHook g_beep = nullptr;
} // namespace

void SetDialogBeepHook(BeepHook hook) { g_beep = hook; }

void DialogBeep()
{
    if (g_beep)
        g_beep();
    else
        QApplication::beep();
}

QStringList DialogFontSizes()
{
    return {QStringLiteral("8"),  QStringLiteral("9"),  QStringLiteral("10"), QStringLiteral("11"),
            QStringLiteral("12"), QStringLiteral("14"), QStringLiteral("16"), QStringLiteral("18"),
            QStringLiteral("20"), QStringLiteral("22"), QStringLiteral("24"), QStringLiteral("26"),
            QStringLiteral("28"), QStringLiteral("36"), QStringLiteral("48"), QStringLiteral("72")};
}

void FillFontBox(QComboBox &cmbFont)
{
    // Clearing and adding items moves the current index. With the box's signals blocked, a refill
    // can't be taken for a user's choice and change the document.
    const QSignalBlocker block(cmbFont);
    cmbFont.clear();
    cmbFont.setEditable(true);
    // Typed text must not become an item: ApplyFontBox takes presence in the list as proof that
    // the name is a known family.
    cmbFont.setInsertPolicy(QComboBox::NoInsert);
    for (const QString &family : FontFamilyList()) {
        cmbFont.addItem(family);
        cmbFont.setItemData(cmbFont.count() - 1, QFont(family), Qt::FontRole);
    }
}

void FillSizesBox(QComboBox &cmbSizes)
{
    const QSignalBlocker block(cmbSizes);
    cmbSizes.clear();
    cmbSizes.setEditable(true);
    cmbSizes.setInsertPolicy(QComboBox::NoInsert);
    cmbSizes.addItems(DialogFontSizes());
    cmbSizes.setMaxVisibleItems(15);
}

void CaretToBoxes(RichViewEdit &editor, QComboBox &cmbFont, QComboBox &cmbSizes, bool &updating)
{
    updating = true;
    // Clears the flag on every way out, including the early return for an invalid style number. A
    // flag left set would keep the selection handlers quiet for good.
    struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{updating};
    const int styleNo = editor.CurTextStyleNo();
    const RVStyle &style = editor.Style();
    if (!style.TextStyles.IsValid(styleNo))
        return;
    const RVTextStyle &ts = style.TextStyles[styleNo];
    const int fontIndex = cmbFont.findText(ts.FontName, Qt::MatchFixedString);
    if (fontIndex >= 0)
        cmbFont.setCurrentIndex(fontIndex);
    // Set after the index, because choosing an item overwrites the edit text. A font missing from
    // the list still shows by name, while the index stays on the earlier item.
    cmbFont.setEditText(ts.FontName);
    const QString size = QString::number(ts.Size);
    const int sizeIndex = cmbSizes.findText(size);
    if (sizeIndex >= 0)
        cmbSizes.setCurrentIndex(sizeIndex);
    cmbSizes.setEditText(size);
}

void ApplyFontToSelection(RichViewEdit &editor, const QString *fontName, const int *size)
{
    SetFontOfSelection(editor, fontName, size);
}

bool ApplyFontBox(RichViewEdit &editor, QComboBox &cmbFont)
{
    const QString name = cmbFont.currentText().trimmed();
    // MatchFixedString ignores letter case, so a typed "arial" finds the item "Arial". The family
    // applied below comes from the item, not from the typed text.
    const int index = cmbFont.findText(name, Qt::MatchFixedString);
    if (index < 0)
        return false;
    if (cmbFont.currentIndex() != index)
        cmbFont.setCurrentIndex(index);
    if (cmbFont.currentIndex() < 0) {
        DialogBeep();
        return false;
    }
    const QString family = PlainFontFamily(cmbFont.itemText(index));
    ApplyFontToSelection(editor, &family, nullptr);
    editor.setFocus();
    return true;
}

bool ApplySizeBox(RichViewEdit &editor, QComboBox &cmbSizes)
{
    bool ok = false;
    // Only whole numbers convert: " 12 " gives 12, while "10.5" or an empty box leaves ok false
    // and beeps.
    const int size = cmbSizes.currentText().trimmed().toInt(&ok);
    if (!ok || size <= 0) {
        DialogBeep();
        editor.setFocus();
        return false;
    }
    ApplyFontToSelection(editor, nullptr, &size);
    editor.setFocus();
    return true;
}

} // namespace qv
