#pragma once
// The general page of the HTML Help options (form frmHhpG): its panel pnlHhpG is docked by
// the options dialog, which reads and writes its controls. Its font, size and character
// set are mirrored on the dialog's contents page.

#include <QWidget>

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace qv {

class TfrmHHP;

class TfrmHhpG : public QWidget {
    Q_OBJECT
public:
    // The dialog the page calls back (the one open options dialog).
    explicit TfrmHhpG(TfrmHHP *dialog, QWidget *owner = nullptr);

    QWidget *pnlHhpG = nullptr;
    QLineEdit *fldChmFileName = nullptr, *fldDefaultTopic = nullptr, *fldExcludeList = nullptr;
    QComboBox *fldDefaultWindow = nullptr, *cmbLanguage = nullptr, *cmbCharset = nullptr, *cmbSize = nullptr;
    QFontComboBox *cmbFont = nullptr;
    QCheckBox *xbxIncludeKeywordsFromHtmlFiles = nullptr, *xbxBinaryIndex = nullptr, *xbxFTS = nullptr,
              *xbxBinaryTOC = nullptr, *xbxMSDN = nullptr, *xbxEnhancedDecompilation = nullptr,
              *xbxDontIncludeFolders = nullptr, *xbxIncludeNonscroll = nullptr, *xbxAddBrowseButtons = nullptr;
    QLabel *imgBrowseLeft = nullptr, *imgBrowseRight = nullptr;
    QToolButton *btnPickBrowseLeft = nullptr, *btnPickBrowseRight = nullptr;
    QToolButton *btnDefaultTopic = nullptr, *btnExcludeList = nullptr; // the boxes' pick and browse buttons
    QGroupBox *grpFile = nullptr, *grpSearch = nullptr, *grpNonscroll = nullptr, *grpSpecial = nullptr, *grpInt = nullptr;
    QLabel *labChmFileName = nullptr, *labDefaultTopic = nullptr, *labDefaultWindow = nullptr, *labExcludeList = nullptr,
           *labLanguage = nullptr, *labCharset = nullptr, *labFont = nullptr, *labSize = nullptr;

    void FormCreate();
    // The author's changes, passed to the dialog's contents page.
    void cmbFontChange();
    void cmbSizeChange();
    // Shared by the language and the character-set list; only the latter's change (the list
    // the author changed) passes its text on.
    void cmbCharsetChange(QComboBox *changed);
    // Set by the dialog's contents page; none raises the change handlers above.
    void SetGeneralFont(const QString &fontName);
    void SetGeneralSize(const QString &size);
    void SetGeneralCharset(const QString &charset);
    // The browse-image pickers store properties 54 and 55 at once.
    void btnPickBrowseLeftClick();
    void btnPickBrowseRightClick();
    void fldDefaultTopicButtonClick();
    void fldExcludeListButtonClick();
    // The author checked or unchecked the box (never raised by code).
    void xbxDontIncludeFoldersClick();

private:
    void LoadInternationalStrings();
    void PickBrowseImage(int property, QLabel *preview);
    TfrmHHP *m_dialog;
};

} // namespace qv
