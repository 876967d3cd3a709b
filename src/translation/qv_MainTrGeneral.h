#pragma once
// The General tab of translation mode: the container with its tabs Windows, Titles and Author
// Settings, the titles page (help title, WinHelp copyright and citation, their status) and the
// author's page (right to left, the HTML direction, the HTML header). The container fills and
// saves both sub-pages; the windows page is the list page docked into its first tab.

#include "translation/qv_TrPageKit.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace qv {

class RichViewEdit;

class TfrmMainTrGeneralTitles : public TTrFormPage {
public:
    explicit TfrmMainTrGeneralTitles(TTrPageHost &host);
    ~TfrmMainTrGeneralTitles() override;
    void LoadInternationalStrings() override;
    void btnTrGTStatusRedClick() { Status.Click(0); }
    void btnTrGTStatusAmberClick() { Status.Click(1); }
    void btnTrGTStatusGreenClick() { Status.Click(2); }

    QLabel *labTranslation, *labOriginal, *labHelpTitle, *labOrigHelpTitle, *labCopyright, *labOrigCopyright,
        *labCitation, *labOrigCitation;
    QGroupBox *grpWinHelpSpecific, *grpOrigWinHelpSpecific;
    QLineEdit *fldTrHelpTitle, *fldTrHelpTitleOriginal, *fldTrCopyright, *fldTrCopyrightOriginal;
    RichViewEdit *rvTrCitation, *rvTrCitationOriginal;
    TTrStatusGroup Status;
};

class TfrmMainTrGeneralAuthor : public TTrFormPage {
public:
    explicit TfrmMainTrGeneralAuthor(TTrPageHost &host);
    ~TfrmMainTrGeneralAuthor() override;
    void LoadInternationalStrings() override;
    // The right-to-left switch: the flag from the box, every page's direction, and property
    // 20 when the author switched it.
    void xbxTrR2LClick();
    void xbxHtmlDirectionClick();

    QCheckBox *xbxTrR2L, *xbxHtmlDirection;
    QLabel *labNote;
    QGroupBox *grpHtmlHeader;
    RichViewEdit *rvHead;

private:
    bool AuthorSwitched(QCheckBox *box) const;
    bool m_clicked = false; // inside the author's click
};

class TfrmMainTrGeneral : public TTrFormPage {
public:
    explicit TfrmMainTrGeneral(TTrPageHost &host);
    ~TfrmMainTrGeneral() override;
    void LoadFields() override;
    void SaveChanges() override;
    void UpdateStatuss() override;
    void ClearFields() override;
    void SetRTL() override;
    void LoadInternationalStrings() override;
    bool HasUnsavedEdits() override;
    // The end of a language load: the switch, the two boxes from properties 20 and 21.
    void LanguageLoaded() override;

    QTabWidget *pcTrGeneral;
    QWidget *tsTrGWindows, *tsTrGTitles, *tsTrGSettings;
    QWidget *pnlTrGeneralWParent, *pnlTrGeneralTitlesParent, *pnlTrGeneralAuthorParent;

private:
    QWidget *WindowsControl(const char *name) const;
};

// The one instance of each, while the window lives.
extern TfrmMainTrGeneral *frmMainTrGeneral;
extern TfrmMainTrGeneralTitles *frmMainTrGeneralTitles;
extern TfrmMainTrGeneralAuthor *frmMainTrGeneralAuthor;

} // namespace qv
