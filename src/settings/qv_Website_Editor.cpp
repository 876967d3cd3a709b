// The web-site options' top-section editor: its own style sheet and the merge of the
// project's master styles into the document it loads.

#include "settings/qv_Website.h"

#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "dialogs/qv_DialogRichText.h"
#include "dialogs/qv_DialogRichTextToolbar.h"
#include "dialogs/qv_StyleBox.h"
#include "data/qv_dm.h"
#include "editor/qv_MasterStyles.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RichViewEdit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QThread>
#include <QToolButton>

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

QWidget *TfrmWebsite::BuildToolbar(QWidget *parent)
{
    auto *bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("tbTopSection"));
    bar->setFixedHeight(28);
    auto *h = new QHBoxLayout(bar);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(1);
    cmbS = new QComboBox(bar);
    cmbS->setObjectName(QStringLiteral("cmbS"));
    cmbS->setMinimumContentsLength(18);
    h->addWidget(cmbS);
    connect(cmbS, qOverload<int>(&QComboBox::activated), this, &TfrmWebsite::cmbSSelect);
    formatBar = std::make_unique<TDialogFormatBar>(bar, *h, [this] { return rvV; });
    // The top section has no lists.
    formatBar->btnNumbering->hide();
    formatBar->btnBullets->hide();
    btnHLine = new QToolButton(bar);
    btnHLine->setObjectName(QStringLiteral("btnHLine"));
    btnHLine->setText(QStringLiteral("\u2015"));
    btnHLine->setAutoRaise(true);
    h->addWidget(btnHLine);
    cmbRvFonts = new QComboBox(bar);
    cmbRvFonts->setObjectName(QStringLiteral("cmbRvFonts"));
    cmbRvFonts->setEditable(true);
    cmbRvFonts->setMinimumContentsLength(14);
    FillFontBox(*cmbRvFonts);
    cmbRvFontSize = new QComboBox(bar);
    cmbRvFontSize->setObjectName(QStringLiteral("cmbRvFontSize"));
    cmbRvFontSize->setEditable(true);
    FillSizesBox(*cmbRvFontSize);
    h->addWidget(cmbRvFonts);
    h->addWidget(cmbRvFontSize);
    h->addStretch(1);
    connect(btnHLine, &QToolButton::clicked, this, &TfrmWebsite::btnHLineClick);
    connect(cmbRvFonts, &QComboBox::textActivated, this, &TfrmWebsite::cmbRvFontsSelect);
    connect(cmbRvFontSize, &QComboBox::textActivated, this, &TfrmWebsite::cmbRvFontSizeSelect);
    return bar;
}

void TfrmWebsite::rvVCurTextStyleChanged()
{
    if (BO_WEBSITE_LOADING || m_updatingBoxes)
        return;
    try {
        CaretToBoxes(*rvV, *cmbRvFonts, *cmbRvFontSize, m_updatingBoxes);
        formatBar->CaretToButtons();
        if (rvV->Style().TextStyles.IsValid(rvV->CurTextStyleNo()))
            cmbS->setCurrentIndex(StyleBoxIndexAtCaret(*rvV, *cmbS, StyleNameMap, DefaultTextStyleName));
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("rvVCurTextStyleChanged exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmWebsite::cmbRvFontsSelect()
{
    if (!m_updatingBoxes && ApplyFontBox(*rvV, *cmbRvFonts))
        rvV->setFocus();
}

void TfrmWebsite::cmbRvFontSizeSelect()
{
    if (!m_updatingBoxes && ApplySizeBox(*rvV, *cmbRvFontSize))
        rvV->setFocus();
}

void TfrmWebsite::BuildMasterStyles()
{
    try {
        FillMasterStyleBox(*cmbS, m_dm.dsStyles);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("BuildMasterStyles exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmWebsite::cmbSSelect(int index)
{
    try {
        ApplyStyleBoxEntry(*rvV, *cmbS, index, StyleNameMap, StyleBoxPause ? StyleBoxPause : [](int ms) { QThread::msleep(ulong(ms)); });
        rvV->setFocus();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("cmbSSelect exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmWebsite::btnHLineClick()
{
    rvV->InsertBreak();
    rvV->setFocus();
}

} // namespace qv
