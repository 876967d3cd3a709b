#pragma once
// The Header/Footer page of the Documentation tab: the printed document's page header and
// footer, each translation beside its original, each with its status group and copy button.
// Both header editors use the window's header style sheet, both footer editors its footer one.

#include "translation/qv_TrPageKit.h"

class QLabel;
class QToolButton;

namespace qv {

class RichViewEdit;

class TfrmMainTrDocHeaderFooter : public TTrFormPage {
public:
    explicit TfrmMainTrDocHeaderFooter(TTrPageHost &host);
    ~TfrmMainTrDocHeaderFooter() override;
    // Called by the documentation container.
    void LoadFields() override;
    void SaveChanges() override;
    void SetRTL() override;
    void LoadInternationalStrings() override;
    bool HasUnsavedEdits() override;
    void btnCopyOriginalToTrDocHeaderClick();
    void btnCopyOriginalToTrDocFooterClick();

    RichViewEdit *rvTrHeader, *rvTrHeaderOriginal, *rvTrFooter, *rvTrFooterOriginal;
    TTrStatusGroup HeaderStatus, FooterStatus;
    QToolButton *btnCopyOriginalToTrDocHeader, *btnCopyOriginalToTrDocFooter;
    QLabel *labHeaderTranslation, *labFooterTranslation, *labOriginal, *labFOriginal, *labHeader, *labOrigHeader,
        *labFooter, *labOrigFooter;
};

extern TfrmMainTrDocHeaderFooter *frmMainTrDocHeaderFooter;

} // namespace qv
