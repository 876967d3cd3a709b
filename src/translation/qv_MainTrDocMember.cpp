/*
 * Builds and runs document pages that differ only in their line of a table of object names, field
 * names and numbers. The constructor lays out the translation side and the read-only original side
 * and hooks the translation editor's callbacks. LoadFields then fills both editors from the
 * current dsTrDoc row, and SaveChanges writes the translation back to that row. After a stored
 * document loads, ControlAction gives each hot image its click and resize handlers and a fresh
 * picture from the shared images folder. The global page pointers are set by the constructor and
 * cleared by the destructor.
 */
#include "translation/qv_MainTrDocMember.h"

#include "common/KxIni.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "data/qv_DataHost.h"
#include "dialogs/qv_DialogRichTextImages.h"
#include "dialogs/qv_HotImage.h"
#include "editor/qv_EditorAdaptations.h"
#include "platform/database/DataSet.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/system/Exception.h"
#include "platform/system/Paths.h"

#include <QBoxLayout>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>

namespace qv {

TfrmMainTrDocMember *frmMainTrDocFC = nullptr, *frmMainTrDocFW = nullptr, *frmMainTrDocAppendix = nullptr,
                    *frmMainTrDocBC = nullptr;

const std::vector<TTrDocMemberInfo> &TrDocMembers()
{
    // A function-local static, built on the first call and kept until the program ends, so a page
    // can hold a reference to its line for its whole life. The last three numbers are CopyNo,
    // TranslationNo and OriginalNo in that order: for the front cover 79, 80 and 81.
    static const std::vector<TTrDocMemberInfo> members = {
        {"TfrmMainTrDocFC", "pnlTrDocFC", "rvTrFrontCover", "rvTrFrontCoverOriginal", u"FrontCoverTranslated",
         u"FrontCoverOriginal", u"FrontCoverStatusIndex", "btnTrDocFrontCoverStatus", "btnCopyOriginalToTrDocFC",
         "btnCopyOriginalToTrDocFCClick", "pnlFrontCover",
         "WARNING - Front Cover Translated seems huge - attempting to reduce it.", true, 79, 80, 81},
        {"TfrmMainTrDocFW", "pnlTrDocFW", "rvTrForeword", "rvTrForewordOriginal", u"ForewordTranslated", u"ForewordOriginal",
         u"ForewordStatusIndex", "btnTrDocForewordStatus", "btnCopyOriginalToTrDocForeword",
         "btnCopyOriginalToTrDocForewordClick", "pnlForeword",
         "WARNING - Foreword Translated seems huge - attempting to reduce it.", true, 82, 83, 84},
        {"TfrmMainTrDocAppendix", "pnlTrDocAppendix", "rvTrAppendix", "rvTrAppendixOriginal", u"AppendixTranslated",
         u"AppendixOriginal", u"AppendixStatusIndex", "btnTrDocAppendixStatus", "btnCopyOriginalToTrDocAppendix",
         "btnCopyOriginalToTrDocAppendixClick", "pnlAP",
         "WARNING - Appendix Translated seems huge - attempting to reduce it.", false, 85, 86, 87},
        {"TfrmMainTrDocBC", "pnlTrDocBC", "rvTrBackCover", "rvTrBackCoverOriginal", u"BackCoverTranslated",
         u"BackCoverOriginal", u"BackCoverStatusIndex", "btnTrDocBackCoverStatus", "btnCopyOriginalToTrDocBC",
         "btnCopyOriginalToTrDocBCClick", "pnlBC", "WARNING - Back Cover Translated seems huge - attempting to reduce it.",
         false, 88, 89, 90},
    };
    return members;
}

namespace {

// Hands back the global pointer itself by reference, so the constructor can fill it and the
// destructor clear it by form name. A name outside the four gets a shared dummy that is set to
// null again at each such call, so a page stored there is not found later.
TfrmMainTrDocMember *&Slot(const QString &form)
{
    static TfrmMainTrDocMember *none = nullptr;
    if (form == u"TfrmMainTrDocFC")
        return frmMainTrDocFC;
    if (form == u"TfrmMainTrDocFW")
        return frmMainTrDocFW;
    if (form == u"TfrmMainTrDocAppendix")
        return frmMainTrDocAppendix;
    if (form == u"TfrmMainTrDocBC")
        return frmMainTrDocBC;
    none = nullptr;
    return none;
}

// A null dataset, a closed one and an open one without rows all count as no row. Loading, saving
// and the unsaved-edits test ask this before they touch a field.
bool TrDocMemberRowThere(const DataSet *ds) { return ds && ds->Active() && !ds->IsEmpty(); }

} // namespace

// The page keeps a reference to info, not a copy, so the table line must outlive it. Status is
// declared before m_info and is therefore initialised first, which is why its arguments come from
// the parameter. The dataset is passed as a function, so it is looked up when the status group
// asks and not when the page is built.
TfrmMainTrDocMember::TfrmMainTrDocMember(TTrPageHost &host, const TTrDocMemberInfo &info)
    : TTrFormPage(host, QLatin1String(info.Form), QLatin1String(info.Panel)),
      Status(*this, QLatin1String(info.StatusPrefix), [this] { return TrDataSet(Host(), "dsTrDoc"); },
             QString::fromUtf16(info.StatusField)),
      m_info(info)
{
    Slot(FormName()) = this;
    QWidget *p = Panel();
    auto *row = new QHBoxLayout(p);
    // One side: its caption row and the editor framed by four margin panels in a scroll box.
    const auto side = [&](bool original) {
        auto *col = new QVBoxLayout;
        row->addLayout(col, 1);
        auto *head = new QHBoxLayout;
        col->addLayout(head);
        auto *caption = Make<QLabel>(p, original ? "labOriginal" : "labTranslation");
        QFont bold = caption->font();
        bold.setBold(true);
        caption->setFont(bold);
        head->addWidget(caption);
        // Only the translation side gets a status group and a copy button; the original side has
        // its caption alone.
        if (!original) {
            head->addWidget(Status.Build(p));
            CopyButton = Make<QToolButton>(p, info.CopyButton);
            head->addWidget(CopyButton);
            labTranslation = caption;
        } else {
            labOriginal = caption;
        }
        head->addStretch(1);
        auto *box = new QScrollArea(p);
        box->setObjectName(QLatin1String(original ? info.Original : info.Translation) + QStringLiteral("Box"));
        box->setWidgetResizable(true);
        auto *frame = new QWidget(box);
        auto *grid = new QGridLayout(frame);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(0);
        const QString suffix = original ? QStringLiteral("Original") : QString();
        // The editor sits in the middle cell (1,1) of a 3 by 3 grid, the margins take the four
        // cells beside it, and the corners stay empty. Names are put together from three parts:
        // "pnlFrontCover", "Top" and "Original" give pnlFrontCoverTopOriginal, and the translation
        // side has no suffix.
        const auto margin = [&](const char *side, int r, int c, bool horizontal) {
            auto *m = new QFrame(frame);
            m->setObjectName(QLatin1String(info.MarginPrefix) + QLatin1String(side) + suffix);
            if (horizontal)
                m->setFixedHeight(12);
            else
                m->setFixedWidth(12);
            grid->addWidget(m, r, c);
            m_margins << m;
        };
        margin("Top", 0, 1, true);
        margin("Right", 1, 2, false);
        margin("Left", 1, 0, false);
        margin("Bottom", 2, 1, true);
        auto *ed = Make<RichViewEdit>(frame, original ? info.Original : info.Translation);
        grid->addWidget(ed, 1, 1);
        box->setWidget(frame);
        col->addWidget(box, 1);
        (original ? m_orig : m_tr) = ed;
    };
    // The order of the calls is the order in the row: translation first, original second, with
    // equal stretch. Both must run before the lines below, which use m_orig, CopyButton and m_tr.
    side(false);
    side(true);
    m_orig->setReadOnly(true);
    connect(CopyButton, &QToolButton::clicked, this, [this] { CopyOriginalClick(); });
    // The three callbacks go on the translation editor alone, so this page gives the pictures of
    // the original no click or resize handling.
    m_tr->OnControlAction = [this](RVControlAction action, int, RVControl *control) { ControlAction(action, control); };
    // Only forwards: what a click does is held in the picture's own OnClick, which ControlAction
    // sets. Other controls, and a picture that has no handler yet, are passed over.
    m_tr->OnControlClick = [](RVEditorBase &, int, RVControl *control) {
        if (auto *image = dynamic_cast<TqvHotImage *>(control); image && image->OnClick)
            image->OnClick(image);
    };
    // Passes on two steps: one marks the translation as modified, so that a resize counts as an
    // edit in HasUnsavedEdits, the other hands the picture to its own OnEndDock.
    m_tr->OnControlResized = [this](RVEditorBase &scope, int itemNo, RVControl *control) {
        AfterControlResized(
            scope, itemNo, control, [this] { m_tr->SetModified(true); },
            [](RVControl *c, RVEditorBase &) {
                if (auto *image = dynamic_cast<TqvHotImage *>(c); image && image->OnEndDock)
                    image->OnEndDock(image);
            });
    };
    LoadInternationalStrings();
}

// Clears the pointer only while it still names this page. If a second page of the same form was
// built before this one goes, the pointer belongs to the second and stays.
TfrmMainTrDocMember::~TfrmMainTrDocMember()
{
    if (Slot(FormName()) == this)
        Slot(FormName()) = nullptr;
}

void TfrmMainTrDocMember::PrepareControls()
{
    // The margins show as dotted lines around both editors.
    for (QWidget *m : m_margins)
        m->setStyleSheet(QStringLiteral("QFrame { border: 1px dotted #808080; }"));
}

void TfrmMainTrDocMember::LoadInternationalStrings()
{
    Guard(FormName() + QStringLiteral(".LoadInternationalStrings"), [&] {
        labTranslation->setText(LoadStrW(QStringLiteral("IDS_TRANSLATION")));
        labOriginal->setText(TrOriginalCaption());
        Status.LoadInternationalStrings();
        CopyButton->setText(QStringLiteral("<<"));
        CopyButton->setToolTip(LoadStrW(QStringLiteral("IDS_COPY_ORIGINAL_TO_TRANSLATION")));
    });
}

// Without a row the editors and the status group keep what they showed before. Both documents are
// read as raw bytes from the same row and loaded in one call.
void TfrmMainTrDocMember::LoadFields()
{
    Guard(FormName() + QStringLiteral(".LoadFields"), [&] {
        DataSet *doc = TrDataSet(Host(), "dsTrDoc");
        if (!TrDocMemberRowThere(doc))
            return;
        LoadTrDocumentPair(*m_tr, *m_orig, doc->FieldByName(m_info.TranslationField).AsBytes(),
                           doc->FieldByName(m_info.OriginalField).AsBytes(),
                           {m_info.TranslationNo, m_info.OriginalNo, QLatin1String(m_info.Warning)});
        Status.Show(doc->FieldByName(m_info.StatusField).AsInteger());
    });
}

void TfrmMainTrDocMember::SaveChanges()
{
    Guard(FormName() + QStringLiteral(".SaveChanges"), [&] {
        DataSet *doc = TrDataSet(Host(), "dsTrDoc");
        if (!TrDocMemberRowThere(doc))
            return;
        // The modified flag falls only when SaveTrDocument returns true. After false it stays up,
        // and HasUnsavedEdits goes on reporting the page.
        if (SaveTrDocument(*m_tr, doc->FieldByName(m_info.TranslationField)))
            m_tr->SetModified(false);
    });
}

// An edit with no row to hold it does not count, in step with SaveChanges, which returns before
// writing in that case.
bool TfrmMainTrDocMember::HasUnsavedEdits() { return m_tr->Modified() && TrDocMemberRowThere(TrDataSet(Host(), "dsTrDoc")); }

void TfrmMainTrDocMember::SetRTL()
{
    // The table sets this for the front cover and the foreword; for the appendix and the back
    // cover the call does nothing. The original editor is not turned on any of them.
    if (m_info.RightToLeft)
        SetTrEditorRightToLeft(m_tr, Host().TrRightToLeft());
}

void TfrmMainTrDocMember::CopyOriginalClick()
{
    Guard(QLatin1String(m_info.CopyRoutine), [&] { CopyOriginalToTranslation(*m_orig, *m_tr, m_info.CopyNo); });
}

// Read anew at each use, so a changed setting counts from the next load or resize. Without a
// settings object the result is empty.
QString TfrmMainTrDocMember::ImagesFolder() const
{
    TIniSettings *ini = Host().Data().kxIni;
    return ini ? ini->DirTrSharedImages : QString();
}

void TfrmMainTrDocMember::ControlAction(RVControlAction action, RVControl *control)
{
    Guard(QLatin1String(m_info.Translation) + QStringLiteral("ControlAction"), [&] {
        auto *image = dynamic_cast<TqvHotImage *>(control);
        // Acts on one moment only, the end of an RVF load, and only on hot images. Handlers are
        // function objects and no part of a stored document, so they have to be attached again
        // after every load.
        if (action != rvcaAfterRVFLoad || !image)
            return;
        image->OnClick = [this](TqvHotImage *i) { hsImageClick(i); };
        image->OnEndDock = [this](TqvHotImage *i) { hsImageEndDock(i); };
        Host().DressLikeTemplateImage(*image);
        // Cleared after the dressing, so a menu the dressing may have given the picture does not
        // stay.
        image->PopupMenu = nullptr;
        const QString folder = ImagesFolder(), name = image->ImageName();
        std::optional<QString> file;
        // The name comes from the stored document, so SafeJoin is asked before the folder is
        // searched. An empty or refused name leaves file unset, and the picture then takes the
        // second branch below.
        if (!name.isEmpty() && SafeJoin(folder, name))
            file = FindFileNoCase(folder, name);
        // A found file is drawn at the control's size only when HelpContext is not 0; with 0 it
        // takes the second branch although the file is there. AutoSize off keeps the box from
        // following the picture, and Proportional off with Stretch on makes the picture fill the
        // box whatever its shape.
        if (file && QFileInfo(*file).isFile() && image->HelpContext() != 0) {
            LoadAndAssignImage(*file, *image);
            image->SetProperty(QStringLiteral("AutoSize"), false);
            image->SetProperty(QStringLiteral("Proportional"), false);
            image->SetProperty(QStringLiteral("Stretch"), true);
        } else {
            // Unchanged from the file (its size becomes the actual size), or the placeholder;
            // either way stretched into the stored box.
            image->Picture = DressHotImageAfterLoad(*image, HotImageDressing{folder, false}).Picture;
        }
    });
}

void TfrmMainTrDocMember::LoadAndAssignImage(const QString &file, TqvHotImage &image)
{
    Host().LoadAndAssignImage(file, image, m_tr);
}

void TfrmMainTrDocMember::hsImageClick(TqvHotImage *image)
{
    Guard(QStringLiteral("hsImageClick"), [&] {
        if (!image)
            return;
        try {
            if (!m_tr->hasFocus())
                m_tr->setFocus();
        } catch (const std::exception &e) {
            // Only the focus.
            LogErrorLine(QStringLiteral("TfrmMainTrDocMember.hsImageClick focus"), What(e));
        }
        if (!m_tr->SelectControl(image))
            return;
        // The picture may sit in a nested editor, so the innermost one is asked for its current
        // item. The resizable mark goes to whatever item is current, hence the check that it is
        // this very picture.
        RVEditorBase &scope = m_tr->InnermostEditor();
        const int item = scope.GetCurrentItemNo();
        if (item >= 0 && scope.GetItemControl(item) == image)
            m_tr->SetCurrentItemExtraIntProperty(rvepResizable, 1);
    });
}

// Catches for itself: on a failure the log gets a line and the control keeps its old picture at
// the new size.
void TfrmMainTrDocMember::hsImageEndDock(TqvHotImage *image)
{
    try {
        if (!image)
            return;
        const QString folder = ImagesFolder(), name = image->ImageName();
        // An empty name, a refused one and a file that is not found all end in the one exception
        // below, which the catch turns into a log line.
        const std::optional<QString> file = name.isEmpty() || !SafeJoin(folder, name) ? std::nullopt : FindFileNoCase(folder, name);
        if (!file)
            throw Exception(QStringLiteral("The image file \"%1\" is not in the images folder").arg(name));
        LogMessage(QStringLiteral("  Loading Image: ") + *file);
        image->SetProperty(QStringLiteral("Transparent"), false);
        // Resampled from the file, not from the picture on show, so repeated resizing does not add
        // up losses: an image shrunk to 50 wide and then drawn out to 300 is made from the full
        // file both times.
        image->Picture = Host().ResampleThroughImage1(*file, QSize(image->Width(), image->Height()), m_tr);
        LogMessage(QStringLiteral("  Image resized"));
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("Resized control exception: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace qv
