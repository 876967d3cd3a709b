#pragma once
// The Titles and Fonts page of the Documentation tab: the translated titles of the table of
// contents and the index, and the fonts and sizes of the printed document's contents and index,
// beside the project's own.

#include "translation/qv_TrPageKit.h"

namespace qv {

class TfrmMainTrDocTitles : public TTrFormPage {
public:
    explicit TfrmMainTrDocTitles(TTrPageHost &host);
    ~TfrmMainTrDocTitles() override;
    void PrepareControls() override {}
    // Called by the documentation container.
    void LoadFields() override;
    void SaveChanges() override;
    void SetRTL() override {}
    void LoadInternationalStrings() override;
    bool HasUnsavedEdits() override;
    TTrTextGrid Grid;
};

extern TfrmMainTrDocTitles *frmMainTrDocTitles;

} // namespace qv
