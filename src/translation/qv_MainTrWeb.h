#pragma once
// The Website tab of translation mode: the web site's titles and fonts and its rich-text top
// section, each translation beside its original, with the Misc and Top status groups. The top
// section is written back on every Save All.

#include "translation/qv_TrPageKit.h"

class QLabel;
class QTabWidget;

namespace qv {

class RichViewEdit;

class TfrmMainTrWeb : public TTrFormPage {
public:
    explicit TfrmMainTrWeb(TTrPageHost &host);
    ~TfrmMainTrWeb() override;
    void PrepareControls() override;
    void LoadFields() override;
    void SaveChanges() override;
    void UpdateStatuss() override;
    void LoadInternationalStrings() override;
    bool HasUnsavedEdits() override;
    void pcTrWebTabClick();

    QTabWidget *pcTrWeb;
    QWidget *tsTrWebMisc, *tsTrWebTop;
    TTrStatusGroup MiscStatus, TopStatus;
    TTrTextGrid Grid;
    RichViewEdit *rvTrWeb, *rvTrWebOriginal;
    std::shared_ptr<RVStyle> rvsTrWeb;
    QLabel *labTranslation, *labTTranslation, *labOriginal, *labTOriginal;
};

extern TfrmMainTrWeb *frmMainTrWeb;

} // namespace qv
