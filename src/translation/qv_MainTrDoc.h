#pragma once
// The Documentation tab of translation mode: the container with its seven tabs (Titles and
// Fonts, Header/Footer, Front Cover, Foreword, Appendix, Back Cover, PDF Options), the Misc and
// PDF status groups and the PDF document texts. It loads and saves its sub-pages in their
// orders and posts the documentation row on every Save All.

#include "translation/qv_TrPageKit.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace qv {

class TfrmMainTrDoc : public TTrFormPage {
public:
    explicit TfrmMainTrDoc(TTrPageHost &host);
    ~TfrmMainTrDoc() override;
    void LoadFields() override;
    void SaveChanges() override;
    void UpdateStatuss() override;
    void LoadInternationalStrings() override;
    bool HasUnsavedEdits() override;
    void pcTrDocTabClick();

    QTabWidget *pcTrDoc;
    QWidget *tsDocMisc, *tsDocHF, *tsDocFrontCover, *tsDocForeword, *tsDocAppendix, *tsDocBackCover, *tsDocPDF;
    TTrStatusGroup MiscStatus, PDFStatus;
    QLineEdit *fldTrPDFTitle, *fldTrPDFSubject, *fldTrPDFKeywords, *fldTrPDFTitleOriginal, *fldTrPDFSubjectOriginal,
        *fldTrPDFKeywordsOriginal;
    QGroupBox *grpTranslation, *grpOriginal;
    QLabel *labTranslation, *labPTranslation, *labOriginal, *labPOriginal, *labTitle, *labOrigTitle, *labSubject,
        *labOrigSubject, *labKeywords, *labOrigKeywords;
};

extern TfrmMainTrDoc *frmMainTrDoc;

} // namespace qv
