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
    QToolButton *btnBrowseLeft = nullptr, *btnBrowseRight = nullptr;
    QGroupBox *grpFile = nullptr, *grpSearch = nullptr, *grpNonscroll = nullptr, *grpSpecial = nullptr, *grpInt = nullptr;

    // The author's changes, passed to the dialog's contents page.
    void cmbFontChange();
    void cmbSizeChange();
    void cmbCharsetChange();
    // Set by the dialog's contents page; none raises the change handlers above.
    void SetGeneralFont(const QString &fontName);
    void SetGeneralSize(const QString &size);
    void SetGeneralCharset(const QString &charset);
    // The browse-image pickers store properties 54 and 55 at once.
    void btnBrowseLeftClick();
    void btnBrowseRightClick();
    void fldDefaultTopicButtonClick();

private:
    void PickBrowseImage(int property, QLabel *preview);
    TfrmHHP *m_dialog;
};

} // namespace qv
