// The templates manager's style box: the project's master styles, applied to the template
// being edited as the page editor's style box applies them.

#include "dialogs/qv_Templates.h"

#include "dialogs/qv_StyleBox.h"
#include "editor/qv_DocumentLinks.h"

#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "data/qv_dm.h"
#include "platform/database/DataSet.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RVStream.h"
#include "platform/richtext/RichViewEdit.h"

#include <QComboBox>

namespace qv {

namespace {
// Fills a combo box with the project's master styles, shows in it the style at the caret and
// applies a picked entry to the editor. Each entry keeps its type and its bare name in two item
// roles, because the visible text may be indented; the caret lookup and the apply step read those
// roles instead of the text. A map of "key=name" lines translates between the editor's style names
// and the names in the box. The form's handlers log a standard exception under a routine name and
// carry on.
void LogStyleFailure(const QString &routine, const std::exception &e)
{
    LogMessage(routine + QStringLiteral(" exception: ") + QString::fromUtf8(e.what()));
}
} // namespace

void FillMasterStyleBox(QComboBox &box, DataSet &ds)
{
    box.clear();
    if (!ds.Active())
        ds.Open();
    const bool filtered = ds.Filtered();
    ds.SetFiltered(false);
    // The destructor puts the filter setting back even when reading a row throws, so the caller's
    // dataset does not stay unfiltered.
    struct Restore {
        DataSet &ds;
        bool on;
        ~Restore() { ds.SetFiltered(on); }
    } restore{ds, filtered};
    // Each pass scans the whole dataset for one type, so the order of the calls below, not that of
    // the rows, sets the grouping. An indent of 1 puts four spaces before the name.
    auto pass = [&](int type, bool firstOnly, int indent) {
        for (ds.First(); !ds.Eof(); ds.Next()) {
            if (ds.FieldByName(u"StyleType").AsInteger() != type)
                continue;
            const QString name = ds.FieldByName(u"StyleName").AsString();
            box.addItem(QString(indent * 4, QLatin1Char(' ')) + name);
            box.setItemData(box.count() - 1, type, Qt::UserRole);
            box.setItemData(box.count() - 1, name, Qt::UserRole + 1);
            if (firstOnly)
                return;
        }
    };
    pass(2, true, 0);
    pass(0, false, 1);
    pass(3, true, 0);
    pass(1, false, 1);
    // Qt selects the first item added to an empty box, so the selection is taken away again at the
    // end.
    box.setCurrentIndex(-1);
}

// Style 0 stands for the default name; other styles go through the first map line with their key.
// With "Sty1=Heading", a caret in Sty1 finds the entry stored as Heading. No match gives -1, while
// an invalid style number keeps the present row.
int StyleBoxIndexAtCaret(const RichViewEdit &editor, const QComboBox &box, const QStringList &styleNameMap,
                         const QString &defaultTextStyleName)
{
    const int styleNo = editor.CurTextStyleNo();
    const RVStyle &sheet = editor.Style();
    if (!sheet.TextStyles.IsValid(styleNo))
        return box.currentIndex();
    QString display = defaultTextStyleName;
    if (styleNo != 0) {
        display.clear();
        const QString key = sheet.TextStyles[styleNo].StyleName;
        for (const QString &line : styleNameMap)
            if (!key.isEmpty() && line.section(QLatin1Char('='), 0, 0) == key) {
                display = line.section(QLatin1Char('='), 1);
                break;
            }
    }
    for (int i = 0; !display.isEmpty() && i < box.count(); ++i)
        if (box.itemData(i, Qt::UserRole + 1).toString() == display)
            return i;
    return -1;
}

void SettleAfterStyleBox()
{
    ProcessMessages();
}

void ApplyStyleBoxEntry(RichViewEdit &ed, const QComboBox &box, int index, const QStringList &styleNameMap,
                        const std::function<void(int ms)> &pause)
{
    if (index < 0 || index >= box.count())
        return;
    const QString caption = box.itemData(index, Qt::UserRole + 1).toString();
    const int kind = box.itemData(index, Qt::UserRole).toInt();
    QString key;
    // The map is read the other way round here: with "Sty1=Heading", the caption Heading gives the
    // key Sty1. Types 2 and 3 apply style 0 and need no key.
    for (const QString &line : styleNameMap)
        if (line.section(QLatin1Char('='), 1) == caption) {
            key = line.section(QLatin1Char('='), 0, 0);
            break;
        }
    // Applying a text style over links makes them plain text: the author decides.
    auto linksAllowed = [&] {
        const RVDocument selection = RVStream::ReadRVF(ed.SaveRVF(true), ed.Style());
        if (!DocumentHoldsLinks(selection))
            return true;
        return WideMessageBox(QStringLiteral("IDS_CONFIRM"), QStringLiteral("IDS_OVERWRITE_LINKS_WITH_STYLE"), QString(),
                              MB_YESNO | MB_ICONQUESTION) == IDYES;
    };
    switch (kind) {
    case 2:
        if (pause)
            pause(100);
        else
            SettleAfterStyleBox();
        if (linksAllowed())
            ed.ApplyTextStyle(0);
        break;
    case 3:
        ed.ApplyParaStyle(0);
        break;
    case 1:
        // A caption without a map line leaves the key empty, so p becomes -1 and the paragraph
        // stays as it is.
        if (const int p = key.isEmpty() ? -1 : ed.Style().ParaStyleByName(key); p >= 0)
            ed.ApplyParaStyle(p);
        break;
    default:
        // The lookup comes before the question, so the author is not asked about links for a style
        // the editor does not have.
        if (const int t = key.isEmpty() ? -1 : ed.Style().TextStyleByName(key); t >= 0 && linksAllowed())
            ed.ApplyTextStyle(t);
        break;
    }
}

void TfrmTemplates::BuildMasterStyles()
{
    try {
        cmbS->clear();
        if (!dm)
            return;
        FillMasterStyleBox(*cmbS, dm->dsStyles);
    } catch (const std::exception &e) {
        LogStyleFailure(QStringLiteral("BuildMasterStyles"), e);
    }
}

void TfrmTemplates::CaretToStyleBox()
{
    try {
        if (!Current || !cmbS)
            return;
        if (!Current->Style().TextStyles.IsValid(Current->CurTextStyleNo()))
            return;
        cmbS->setCurrentIndex(StyleBoxIndexAtCaret(*Current, *cmbS, MasterStyleNames, DefaultTextStyleName));
    } catch (const std::exception &e) {
        LogStyleFailure(QStringLiteral("rvVCurTextStyleChanged"), e);
    }
}

void TfrmTemplates::cmbSSelect(int index)
{
    try {
        RichViewEdit *ed = Current;
        if (!ed || index < 0 || index >= cmbS->count())
            return;
        ApplyStyleBoxEntry(*ed, *cmbS, index, MasterStyleNames);
        ed->setFocus();
    } catch (const std::exception &e) {
        LogStyleFailure(QStringLiteral("cmbSSelect"), e);
    }
}

} // namespace qv
