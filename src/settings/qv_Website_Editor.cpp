// The web-site options' top-section editor: its own style sheet, the merge of the project's
// master styles into the document it loads, its toolbar and style box, and the pictures and
// markers of the document.

#include "settings/qv_Website.h"

#include "common/KxIni.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "dialogs/qv_DialogMarkers.h"
#include "dialogs/qv_DialogRichText.h"
#include "dialogs/qv_DialogRichTextImages.h"
#include "dialogs/qv_HotImage.h"
#include "dialogs/qv_DialogRichTextToolbar.h"
#include "dialogs/qv_StyleBox.h"
#include "data/qv_dm.h"
#include "editor/qv_EditorAdaptations.h"
#include "editor/qv_EditorCommands.h"
#include "editor/qv_MarkerDressing.h"
#include "editor/qv_MasterStyles.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/system/Exception.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace qv {

// Adds one text style and one paragraph style, so that index 0 exists in both lists before a
// document is loaded. BuildTopPane gives the sheet to rvV; LoadMasterStylesForCurrentPage later
// merges the master styles into the sheet the editor holds by then.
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

// Works in a fixed order: page style names out, pruning, text styles, paragraph styles, then one
// Format for the lot. Only the text style merge is guarded here; an exception from another step
// goes to the caller.
void LoadMasterStylesForCurrentPage(RichViewEdit &editor, const RVStyle &master)
{
    RVStyle &sheet = editor.Style();
    ClearPageStyleNames(sheet);
    // Exactly 500 styles are left alone, 501 are pruned. The pruning comes before the merge,
    // because master styles just appended are not used by the text yet and could be deleted as
    // unused.
    if (sheet.TextStyles.Count() > 500) {
        LogMessage(QStringLiteral("TextStyle Count is MAD! DeleteUnusedStyles"));
        editor.DeleteUnusedStyles(true, true, true);
    }
    // A failed append leaves the document's styles as they were loaded.
    const RVStyle before = sheet;
    try {
        MergeMasterTextStyles(sheet, master, true, true);
    } catch (const std::exception &e) {
        // Puts back the copy taken before the merge, so that a half-done append leaves nothing
        // behind. The function then goes on with the restored sheet.
        sheet = before;
        LogMessage(QStringLiteral("rv.Style.TextStyles.Add exception: ") + QString::fromUtf8(e.what()));
    }
    // Runs whether the merge succeeded or was undone. The test is needed because an empty list has
    // no index 0.
    if (!sheet.TextStyles.IsEmpty())
        sheet.TextStyles[0].Options = 0;
    MergeMasterParaStyles(sheet, master);
    // The layout was computed with the old styles, so it has to be rebuilt once both style lists
    // are final.
    editor.Format();
}

// The child widgets belong to bar and are deleted with it; the members only point at them. The
// font and size boxes are filled here, while cmbS stays empty until BuildMasterStyles runs.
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
    // The activated signal comes from the user's choice and not from setCurrentIndex. So when
    // rvVCurTextStyleChanged moves the box to follow the caret, the style is not applied to the
    // text again.
    connect(cmbS, qOverload<int>(&QComboBox::activated), this, &TfrmWebsite::cmbSSelect);
    // The bar receives a function that reads rvV when called, not a copy of the pointer.
    formatBar = std::make_unique<TDialogFormatBar>(bar, *h, [this] { return rvV; });
    // The top section has no lists.
    formatBar->btnNumbering->hide();
    formatBar->btnBullets->hide();
    btnHLine = new QToolButton(bar);
    btnHLine->setObjectName(QStringLiteral("btnHLine"));
    btnHLine->setText(QStringLiteral("\u2015"));
    btnHLine->setAutoRaise(true);
    h->addWidget(btnHLine);
    RzToolButton1 = new QToolButton(bar);
    RzToolButton1->setObjectName(QStringLiteral("RzToolButton1"));
    RzToolButton1->setText(QStringLiteral("&Picture..."));
    RzToolButton1->setAutoRaise(true);
    h->addWidget(RzToolButton1);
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
    connect(RzToolButton1, &QToolButton::clicked, this, &TfrmWebsite::RzToolButton1Click);
    // Both slots take no argument and read the text from their own box. As with cmbS,
    // textActivated reports the user's choice, not a change made by code.
    connect(cmbRvFonts, &QComboBox::textActivated, this, &TfrmWebsite::cmbRvFontsSelect);
    connect(cmbRvFontSize, &QComboBox::textActivated, this, &TfrmWebsite::cmbRvFontSizeSelect);
    return bar;
}

// Carries the state at the caret to the toolbar; the Select handlers go the other way. While
// m_updatingBoxes is set, this method and the font and size handlers do nothing, which keeps a box
// filled from the caret from being taken for the user's choice. It runs as an editor callback, so
// standard exceptions are logged here rather than passed back into the editor.
void TfrmWebsite::rvVCurTextStyleChanged()
{
    if (BO_WEBSITE_LOADING || m_updatingBoxes)
        return;
    try {
        CaretToBoxes(*rvV, *cmbRvFonts, *cmbRvFontSize, m_updatingBoxes);
        formatBar->CaretToButtons();
        // A style number outside the sheet leaves cmbS as it was; the font and size boxes have
        // been updated by then.
        if (rvV->Style().TextStyles.IsValid(rvV->CurTextStyleNo()))
            cmbS->setCurrentIndex(StyleBoxIndexAtCaret(*rvV, *cmbS, StyleNameMap, DefaultTextStyleName));
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("rvVCurTextStyleChanged exception: ") + QString::fromUtf8(e.what()));
    }
}

// The flag is tested first, so nothing is applied while the boxes are being filled from the caret.
// Focus returns to the text only when ApplyFontBox reports true; otherwise the user stays in the
// box.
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

// Needed before the style box can follow the caret or apply a style, since both work on its
// entries. A failure is logged and the dialog goes on.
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
        LogMessage(QStringLiteral("Select Style in Website"));
        // Uses the same StyleNameMap as the lookup in rvVCurTextStyleChanged, so that names are
        // translated alike in both directions.
        ApplyStyleBoxEntry(*rvV, *cmbS, index, StyleNameMap, StyleBoxPause);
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

// ---- pictures and the other controls of the document ----

void TfrmWebsite::ConnectEditorControls()
{
    // Registered while the pane is built, ahead of the handlers below that look for TqvHotImage
    // among the document's controls.
    RegisterHotImageClass();
    rvV->OnControlAction = [this](RVControlAction action, int itemNo, RVControl *c) { rvVControlAction(action, itemNo, c); };
    // An image without an OnClick ignores the click. That is the case for one just inserted by
    // RzToolButton1Click, which wires it with withClick false.
    rvV->OnControlClick = [](RVEditorBase &, int, RVControl *c) {
        if (auto *image = dynamic_cast<TqvHotImage *>(c); image && image->OnClick)
            image->OnClick(image);
    };
    // Hot images answer through their own handler. The panel is known by its class name only, and
    // needs tagTemplateDblClick to be set. A null control falls through both branches.
    rvV->OnControlDblClick = [this](RVEditorBase &, int, RVControl *c) {
        if (auto *image = dynamic_cast<TqvHotImage *>(c)) {
            if (image->OnDblClick)
                image->OnDblClick(image);
        } else if (c && c->ClassName() == QLatin1String("TzelButtonPanel") && tagTemplateDblClick) {
            tagTemplateDblClick(c);
        }
    };
    // The two functions let AfterControlResized mark the document as changed and pass the resize
    // on to the image's OnEndDock, which WireHotImage sets only when withClick is true.
    rvV->OnControlResized = [this](RVEditorBase &e, int itemNo, RVControl *c) {
        AfterControlResized(
            e, itemNo, c, [this] { rvV->SetModified(true); },
            [](RVControl *image, RVEditorBase &) {
                if (auto *hot = dynamic_cast<TqvHotImage *>(image); hot && hot->OnEndDock)
                    hot->OnEndDock(hot);
            });
    };
}

// Handlers go only to a TqvHotImage, while the two cursor properties are set on whatever control
// is passed. The lambdas read hsTemplateDblClick and hsTemplateEndDock when they fire, so these
// may be assigned after the wiring.
void TfrmWebsite::WireHotImage(RVControl &image, bool withClick)
{
    if (auto *hot = dynamic_cast<TqvHotImage *>(&image)) {
        hot->OnDblClick = [this](TqvHotImage *i) {
            if (!hsTemplateDblClick)
                return;
            // Comparing the saved body before and after means that opening the dialog and leaving
            // the image unchanged does not mark the document as modified.
            const QByteArray before = i->SaveBody();
            hsTemplateDblClick(i);
            // The window's picture dialog marks its own page; a changed picture here is a
            // change of the top section.
            if (i->SaveBody() != before)
                rvV->SetModified(true);
        };
        if (withClick) {
            hot->OnClick = [this](TqvHotImage *i) { hsWebTemplateClick(i); };
            hot->OnEndDock = [this](TqvHotImage *i) {
                if (hsTemplateEndDock)
                    hsTemplateEndDock(i);
            };
        }
    }
    // The cursors follow hsTemplate when there is one, and otherwise fall back to the arrow and
    // the jump cursor.
    image.SetProperty(QStringLiteral("Cursor"), hsTemplate ? hsTemplate->Property(QStringLiteral("Cursor")) : QVariant(qlonglong(crArrow)));
    image.SetProperty(QStringLiteral("HotSpotCursor"),
                      hsTemplate ? hsTemplate->Property(QStringLiteral("HotSpotCursor")) : QVariant(qlonglong(crJump)));
}

void TfrmWebsite::RzToolButton1Click()
{
    InsertImageOptions options;
    // The top section tells nothing of the copy it keeps in the images folder.
    options.AnnounceCopy = false;
    // The picture is set here because rvVControlAction, which does it for loaded images, reacts
    // only to rvcaAfterRVFLoad.
    options.Prepare = [this](RVControl &image, const QImage &picture) {
        if (auto *hot = dynamic_cast<TqvHotImage *>(&image))
            hot->Picture = picture;
        // Only the double click answers until the document is loaded again.
        WireHotImage(image, false);
    };
    RunInsertImageCommand(*rvV, this, options);
    rvV->setFocus();
}

// Reacts only to controls just loaded with a document. Hot images and TRzToolButton return early,
// so that the marker dressing at the end sees only the other classes.
void TfrmWebsite::rvVControlAction(RVControlAction action, int, RVControl *control)
{
    if (action != rvcaAfterRVFLoad || !control)
        return;
    try {
        const QString cls = control->ClassName();
        if (cls == QLatin1String("TqvHotImage")) {
            WireHotImage(*control, true);
            HotImageDressing how;
            how.ImagesFolder = kxIni ? kxIni->DirSharedImages : QString();
            how.FollowFileDate = true;
            // The picture comes back in the result, so it has to be moved into the image
            // afterwards.
            DressedImage dressed = DressHotImageAfterLoad(*control, how);
            if (auto *hot = dynamic_cast<TqvHotImage *>(control))
                hot->Picture = std::move(dressed.Picture);
            return;
        }
        if (cls == QLatin1String("TRzToolButton")) {
            control->SetProperty(QStringLiteral("ImageIndex"), qlonglong(34));
            return;
        }
        // TzelButtonPanel answers its double click through the editor; OLE objects stay as loaded.
        TMarkerDressing markers;
        // Only a plain colour from 0 to 0xFFFFFF is passed on. A negative value such as -1, which
        // is no RGB colour, becomes white.
        markers.EditorColor = rvV->Layout.Color >= 0 && rvV->Layout.Color <= 0xFFFFFF ? qlonglong(rvV->Layout.Color) : kClWhite;
        markers.Include = imgConditionInclude.isNull() ? ConditionIncludePicture() : imgConditionInclude;
        markers.Exclude = imgConditionExclude.isNull() ? ConditionExcludePicture() : imgConditionExclude;
        // The form's own Conditions take precedence over the data module's. The lambda copies the
        // pointer, not the data set.
        DataSet *conditions = Conditions ? Conditions : &m_dm.dsConditions;
        markers.FindCondition = [conditions](int id) { return ConditionRowWithID(*conditions, id); };
        DressMarkerAfterLoad(*control, markers);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("rvScrollControlAction exception: ") + QString::fromUtf8(e.what()));
    }
}

// Selects the clicked image and makes it resizable. A null image still gives the editor the focus,
// because it is tested only afterwards.
void TfrmWebsite::hsWebTemplateClick(RVControl *image)
{
    try {
        LogMessage(QStringLiteral("hsWebTemplateClick"));
        if (!rvV->hasFocus()) {
            // Caught separately, so that a failed focus change does not prevent the selection.
            try {
                rvV->setFocus();
            } catch (const std::exception &e) {
                // Only the focus.
                LogErrorLine(QStringLiteral("TfrmWebsite.hsWebTemplateClick focus"), What(e));
            }
        }
        if (!image || !rvV->SelectControl(image))
            return;
        // Item numbers count within one editor, so the number and the control must both be taken
        // from the innermost one, where the selection was made.
        RVEditorBase &scope = rvV->InnermostEditor();
        const int item = scope.GetCurrentItemNo();
        if (item >= 0 && scope.GetItemControl(item))
            scope.SetItemExtraIntPropertyEd(item, rvepResizable, 1);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("hsWebTemplateClick exception: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace qv
