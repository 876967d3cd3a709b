#pragma once
// "Global Changes": the wizard in which the author chooses one change for every page of the
// project or of the current translation, and its options. It changes nothing itself; the
// main window's command preloads the remembered options, shows it, stores the options again
// after OK and runs the change with the values read from it.
//
//   TfrmFormatGlobalChanges w(mainWindow);
//   w.xbxConvertTranslationToUnicode->setEnabled(translationLoaded);
//   w.LoadSettings(iniFile);
//   if (ShowModal(w) == mrOk) { w.SaveSettings(iniFile); ... w.OperationName() ... }

#include "tools/qv_GlobalChanges.h"

#include <QDialog>
#include <QImage>
#include <functional>
#include <memory>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QToolButton;

namespace qv {

class RichViewEdit;
class RVAControlPanel;
class RVControl;
class TColorBox;
class TDialogFormatBar;
enum RVControlAction : int;

// The operations by the number the settings remember them under.
enum class TGlobalOperation {
    ConvertProjectToUnicode = 0,
    ConvertTranslationToUnicode = 1,
    ChangeFontTo = 2,
    FindTextStyles = 3,
    FindParaStyles = 4,
    Add = 5,
    Delete = 6,
    ReplaceTextWithVariable = 7,
};
// "ConvertProjectToUnicode" ... "ReplaceTextWithVariable".
QString GlobalOperationName(TGlobalOperation op);

class TfrmFormatGlobalChanges : public QDialog {
public:
    explicit TfrmFormatGlobalChanges(QWidget *parent = nullptr);
    ~TfrmFormatGlobalChanges() override;

    QLabel *labTitle;
    QStackedWidget *pc;
    QWidget *tsStep1, *tsChangeAllFontsTo, *tsFindText, *tsFindPara, *tsAdd, *tsAdd2, *tsDelete, *tsV;
    QPushButton *btnHelp, *btnCancel, *btnPrevious, *btnNext;

    // Step 1.
    QRadioButton *xbxConvertProjectToUnicode, *xbxConvertTranslationToUnicode, *xbxChangeFontsTo, *xbxFindFont,
        *xbxFindPara, *xbxAdd, *xbxDelete, *xbxVariable;
    QGroupBox *grpBackup;
    QCheckBox *xbxBackup, *xbxRestorePoints;

    // Change all fonts.
    QGroupBox *grpNewFont;
    QLabel *labFontS, *labFontNote;
    QComboBox *cmbChangeAllToNewFontname;

    // Find a text format.
    QLabel *labFind, *labReplace, *labSelectStyleName;
    QGroupBox *grpFontSettings, *grpReplaceFontSettings;
    QGroupBox *grpFindFont, *grpFindSize, *grpFindColor, *grpFindOptions;
    QComboBox *cmbFindFontname, *cmbFindSize;
    TColorBox *cobFindColor;
    QToolButton *btnFindBold, *btnFindItalic, *btnFindUnderline;
    QGroupBox *grpReplaceFont, *grpReplaceSize, *grpReplaceColor, *grpReplaceOptions;
    QComboBox *cmbReplaceFontname, *cmbReplaceSize;
    TColorBox *cobReplaceColor;
    QToolButton *btnReplaceBold, *btnReplaceItalic, *btnReplaceUnderline;
    QCheckBox *xbxFindTextNonscroll, *xbxFindTextScroll;
    QComboBox *cmbS;

    // Find a paragraph format.
    QLabel *labPFind, *labPReplace, *labPSelectStyleName;
    QGroupBox *grpPFind, *grpReplaceParaSettings;
    QGroupBox *grpFindAlignment, *grpFindBackColor, *grpFindIndents, *grpFindSpacing;
    QToolButton *btnAlignLeft, *btnAlignCenter, *btnAlignRight, *btnAlignJustify;
    TColorBox *cobBackColor;
    QSpinBox *btnIndentLeft, *btnIndentRight, *btnFirstIndent, *fldSpacingBefore, *fldSpaceAfter;
    QComboBox *cmbLineSpacing;
    QGroupBox *grpReplaceAlignment, *grpReplaceBackColor, *grpReplaceIndents, *grpReplaceSpacing;
    QToolButton *btnReAlignLeft, *btnReAlignCenter, *btnReAlignRight, *btnReAlignJustify;
    TColorBox *cobReBackColor;
    QSpinBox *btnReIndentLeft, *btnReIndentRight, *btnReFirstIndent, *fldReSpacingBefore, *fldReSpaceAfter;
    QComboBox *cmbReLineSpacing;
    QCheckBox *xbxFindParaNonscroll, *xbxFindParaScroll;
    QComboBox *cmbP;

    // Add: the sample editor and its toolbar, then where and how.
    QLabel *labAddInfo;
    QComboBox *cmbFont, *cmbSizes;
    std::unique_ptr<TDialogFormatBar> FormatBar;
    QToolButton *btnImage, *btnHorzLine;
    RichViewEdit *rv;
    QGroupBox *grpHow, *grpWhere;
    QRadioButton *xbxAppendBeginningFirstPara, *xbxAppendEndLastPara, *xbxAddAsNewParaTop, *xbxAddAsNewParaBottom;
    QCheckBox *xbxAddToNonscroll, *xbxAddToScroll;

    // Delete.
    QGroupBox *grpDelete;
    QLabel *labDelInfo;
    QCheckBox *xbxDeleteFromNonscroll, *xbxDeleteFromScroll;

    // Replace text with a variable.
    QLineEdit *fldVText;
    QComboBox *fldV;
    QCheckBox *xbxVNonscroll, *xbxVScroll, *xbxVTopics, *xbxVPopups, *xbxVContents, *xbxVIndex;
    QRadioButton *xbxVCurrentProject, *xbxVCurrentTranslation;

    // Set by the caller before showing: the line-spacing entries (0 Single, 1 1.5 Lines,
    // 2 Double), whether a translation language is loaded, the main window's formatting
    // actions (aimed at the sample editor while the wizard shows), and how a loaded or
    // inserted hot image takes the main window's template image's handlers and cursors.
    int FindLineSpacingIndex = 0, ReplaceLineSpacingIndex = 0;
    bool TranslationLoaded = false;
    RVAControlPanel *ActionsPanel = nullptr;
    std::function<void(RVControl &image)> PrepareImage;

    // Handlers, also driven by tests.
    void FormShow();
    void btnNextClick();
    void btnPreviousClick();
    void btnHelpClick();
    void xbxConvertProjectToUnicodeClick();
    void cmbSSelect();
    void cmbPSelect();
    void rvControlAction(RVControlAction action, int itemNo, RVControl *control);
    void rvCurTextStyleChanged();
    void rvEnter() { rvCurTextStyleChanged(); }
    void cmbFontSelect();
    void cmbSizesSelect();
    void btnImageClick();
    void btnHorzLineClick();

    // The remembered options, section Preferences of the program settings file.
    void LoadSettings(const QString &iniFile);
    // After OK: what the chosen operation remembers.
    void SaveSettings(const QString &iniFile) const;

    // The chosen operation and the values the run takes from the pages.
    TGlobalOperation Operation() const;
    QString OperationName() const { return GlobalOperationName(Operation()); }
    TTextStyleValues FindTextValues() const;
    TTextStyleValues ReplaceTextValues() const;
    TParaStyleValues FindParaValues() const;
    TParaStyleValues ReplaceParaValues() const;
    TGlobalAddPlacement AddPlacement() const;
    // The variable chosen in fldV as its token ("[$NAME]"), empty when none.
    QString VariableToken() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void ShowPage(QWidget *page, const QString &titleKey, const QString &nextKey, bool previous);
    bool Refuse(const QString &textKey);      // keyed box; false
    bool RefusePlain(const QString &text);    // plain box; false
    bool CheckFindText();
    bool m_shown = false;
    bool m_updating = false;
    QButtonGroup *m_findAlign, *m_replaceAlign;
};

} // namespace qv
