#include "translation/qv_MainTrDocHF.h"

#include "common/qv_UITexts.h"
#include "platform/database/DataSet.h"
#include "platform/richtext/RichViewEdit.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

namespace qv {

TfrmMainTrDocHeaderFooter *frmMainTrDocHeaderFooter = nullptr;

namespace {
bool TrDocHFRowThere(const DataSet *ds) { return ds && ds->Active() && !ds->IsEmpty(); }
} // namespace

TfrmMainTrDocHeaderFooter::TfrmMainTrDocHeaderFooter(TTrPageHost &host)
    : TTrFormPage(host, QStringLiteral("TfrmMainTrDocHeaderFooter"), QStringLiteral("pnlTrDocHeaderFooter")),
      HeaderStatus(*this, QStringLiteral("btnTrDocHeaderStatus"), [this] { return TrDataSet(Host(), "dsTrDoc"); },
                   QStringLiteral("HeaderStatusIndex")),
      FooterStatus(*this, QStringLiteral("btnTrDocFooterStatus"), [this] { return TrDataSet(Host(), "dsTrDoc"); },
                   QStringLiteral("FooterStatusIndex"))
{
    frmMainTrDocHeaderFooter = this;
    QWidget *p = Panel();
    auto *grid = new QGridLayout(p);
    const auto bold = [](QLabel *l) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        return l;
    };
    // One block: caption row, then the translation and the original side by side.
    const auto block = [&](int row, const char *trCaption, const char *origCaption, const char *trLabel, const char *origLabel,
                           TTrStatusGroup &status, const char *copy, const char *tr, const char *orig, const char *sheet,
                           QLabel *&trCap, QLabel *&origCap, QLabel *&trLab, QLabel *&origLab, QToolButton *&copyButton,
                           RichViewEdit *&trEd, RichViewEdit *&origEd) {
        auto *head = new QHBoxLayout;
        trCap = bold(Make<QLabel>(p, trCaption));
        head->addWidget(trCap);
        head->addWidget(status.Build(p));
        copyButton = Make<QToolButton>(p, copy);
        head->addWidget(copyButton);
        head->addStretch(1);
        grid->addLayout(head, row, 0);
        origCap = bold(Make<QLabel>(p, origCaption));
        grid->addWidget(origCap, row, 1);
        trLab = Make<QLabel>(p, trLabel);
        origLab = Make<QLabel>(p, origLabel);
        grid->addWidget(trLab, row + 1, 0);
        grid->addWidget(origLab, row + 1, 1);
        std::shared_ptr<RVStyle> shared = Host().SharedStyle(QLatin1String(sheet));
        trEd = Make<RichViewEdit>(p, tr);
        origEd = Make<RichViewEdit>(p, orig);
        if (shared) {
            trEd->SetStyle(shared);
            origEd->SetStyle(shared);
        }
        origEd->setReadOnly(true);
        grid->addWidget(trEd, row + 2, 0);
        grid->addWidget(origEd, row + 2, 1);
        grid->setRowStretch(row + 2, 1);
    };
    block(0, "labHeaderTranslation", "labOriginal", "labHeader", "labOrigHeader", HeaderStatus, "btnCopyOriginalToTrDocHeader",
          "rvTrHeader", "rvTrHeaderOriginal", "rvsHeader", labHeaderTranslation, labOriginal, labHeader, labOrigHeader,
          btnCopyOriginalToTrDocHeader, rvTrHeader, rvTrHeaderOriginal);
    block(3, "labFooterTranslation", "labFOriginal", "labFooter", "labOrigFooter", FooterStatus, "btnCopyOriginalToTrDocFooter",
          "rvTrFooter", "rvTrFooterOriginal", "rvsFooter", labFooterTranslation, labFOriginal, labFooter, labOrigFooter,
          btnCopyOriginalToTrDocFooter, rvTrFooter, rvTrFooterOriginal);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    connect(btnCopyOriginalToTrDocHeader, &QToolButton::clicked, this, [this] { btnCopyOriginalToTrDocHeaderClick(); });
    connect(btnCopyOriginalToTrDocFooter, &QToolButton::clicked, this, [this] { btnCopyOriginalToTrDocFooterClick(); });
    LoadInternationalStrings();
}

TfrmMainTrDocHeaderFooter::~TfrmMainTrDocHeaderFooter()
{
    if (frmMainTrDocHeaderFooter == this)
        frmMainTrDocHeaderFooter = nullptr;
}

void TfrmMainTrDocHeaderFooter::LoadInternationalStrings()
{
    Guard(QStringLiteral("TfrmMainTrDocHeaderFooter.LoadInternationalStrings"), [&] {
        HeaderStatus.LoadInternationalStrings();
        FooterStatus.LoadInternationalStrings();
        labHeaderTranslation->setText(LoadStrW(QStringLiteral("IDS_HEADER_TRANSLATION")));
        labFooterTranslation->setText(LoadStrW(QStringLiteral("IDS_FOOTER_TRANSLATION")));
        labOriginal->setText(TrOriginalCaption());
        labFOriginal->setText(TrOriginalCaption());
        labHeader->setText(TrColonCaption(QStringLiteral("IDS_HEADER")));
        labOrigHeader->setText(TrColonCaption(QStringLiteral("IDS_HEADER")));
        labFooter->setText(TrColonCaption(QStringLiteral("IDS_FOOTER")));
        labOrigFooter->setText(TrColonCaption(QStringLiteral("IDS_FOOTER")));
        for (QToolButton *b : {btnCopyOriginalToTrDocHeader, btnCopyOriginalToTrDocFooter}) {
            b->setText(QStringLiteral("<<"));
            b->setToolTip(LoadStrW(QStringLiteral("IDS_COPY_ORIGINAL_TO_TRANSLATION")));
        }
    });
}

void TfrmMainTrDocHeaderFooter::LoadFields()
{
    Guard(QStringLiteral("TfrmMainTrDocHeaderFooter.LoadFields"), [&] {
        DataSet *doc = TrDataSet(Host(), "dsTrDoc");
        if (!TrDocHFRowThere(doc))
            return;
        LoadTrDocumentPair(*rvTrHeader, *rvTrHeaderOriginal, doc->FieldByName(u"HeaderTranslated").AsBytes(),
                           doc->FieldByName(u"HeaderOriginal").AsBytes(),
                           {75, 76, QStringLiteral("WARNING - HeaderTranslated seems huge - attempting to reduce it.")});
        HeaderStatus.Show(doc->FieldByName(u"HeaderStatusIndex").AsInteger());
        LoadTrDocumentPair(*rvTrFooter, *rvTrFooterOriginal, doc->FieldByName(u"FooterTranslated").AsBytes(),
                           doc->FieldByName(u"FooterOriginal").AsBytes(),
                           {77, 78, QStringLiteral("WARNING - FooterTranslated seems huge - attempting to reduce it.")});
        FooterStatus.Show(doc->FieldByName(u"FooterStatusIndex").AsInteger());
    });
}

void TfrmMainTrDocHeaderFooter::SaveChanges()
{
    Guard(QStringLiteral("TfrmMainTrDocHeaderFooter.SaveChanges"), [&] {
        DataSet *doc = TrDataSet(Host(), "dsTrDoc");
        if (!TrDocHFRowThere(doc))
            return;
        // The sheets are the window's, shared with the originals.
        if (SaveTrDocument(*rvTrHeader, doc->FieldByName(u"HeaderTranslated"), true))
            rvTrHeader->SetModified(false);
        if (SaveTrDocument(*rvTrFooter, doc->FieldByName(u"FooterTranslated"), true))
            rvTrFooter->SetModified(false);
    });
}

bool TfrmMainTrDocHeaderFooter::HasUnsavedEdits()
{
    return (rvTrHeader->Modified() || rvTrFooter->Modified()) && TrDocHFRowThere(TrDataSet(Host(), "dsTrDoc"));
}

void TfrmMainTrDocHeaderFooter::SetRTL()
{
    SetTrEditorRightToLeft(rvTrHeader, Host().TrRightToLeft());
    SetTrEditorRightToLeft(rvTrFooter, Host().TrRightToLeft());
}

void TfrmMainTrDocHeaderFooter::btnCopyOriginalToTrDocHeaderClick()
{
    Guard(QStringLiteral("btnCopyOriginalToTrDocHeaderClick"), [&] { CopyOriginalToTranslation(*rvTrHeaderOriginal, *rvTrHeader, 73); });
}

void TfrmMainTrDocHeaderFooter::btnCopyOriginalToTrDocFooterClick()
{
    Guard(QStringLiteral("btnCopyOriginalToTrDocFooterClick"), [&] { CopyOriginalToTranslation(*rvTrFooterOriginal, *rvTrFooter, 74); });
}

} // namespace qv
