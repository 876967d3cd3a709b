#pragma once
// The HtmlHelp tab of the page-properties panel: page image, window, alternative URL, frame,
// editable heading, background colour and picture, external file. The values live in the
// current page's numbered properties (13 to 22) and in ImageIndex / ExternalOnly of its row;
// every change is stored as the author makes it.

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace qv {

class DataSet;
class TColorBox;
class TfrmMain;

class TfrmMainPropsHtmlHelp : public QWidget {
public:
    explicit TfrmMainPropsHtmlHelp(TfrmMain &main, QWidget *parent = nullptr);

    // The number of entries of the page-image list; an entry's position is its image number.
    static constexpr int PageImageCount = 43;
    // The field colours of disabled and enabled fields.
    static constexpr unsigned GreyField = 0xDDDDDD, WhiteField = 0xFFFFFF;

    QWidget *pnlHtmlHelp = nullptr;
    QWidget *grpContents = nullptr, *RzGroupBox2 = nullptr, *pnlPPBackImage = nullptr, *pnlPPExternal = nullptr;
    QLabel *labGrpContents = nullptr, *labCustomImage = nullptr, *labWindow = nullptr, *labAltURL = nullptr,
           *labFrame = nullptr, *labBackColor = nullptr, *labBackImage = nullptr, *labFileName = nullptr;
    QComboBox *fldPPImage = nullptr, *fldPPWindow = nullptr;
    QLineEdit *fldPPAlt = nullptr, *fldPPFrame = nullptr, *fldPPBackImage = nullptr, *fldPPExternalFile = nullptr;
    QToolButton *btnPPBackImage = nullptr, *btnPPExternalFile = nullptr;
    QCheckBox *xbxHeadingIsEditable = nullptr;
    // Check boxes that serve as the captions of their groups.
    QCheckBox *grpPPBackColor = nullptr, *grpPPBackImage = nullptr, *grpPPExternal = nullptr;
    TColorBox *cobPPColor = nullptr;

    void LoadInternationalStrings();
    void LoadPageRow(bool isTopic, DataSet &row);
    void LoadLocalPageProperties(bool isTopic);

    void fldPPImageChange(int index);
    void xbxHeadingIsEditableClick();
    void fldPPWindowSelect(int index);
    void fldPPWindowChange();
    void fldPPAltChange();
    void fldPPFrameChange();
    void grpPPBackColorClick();
    void cobPPColorChange();
    void grpPPBackImageClick();
    void fldPPBackImageButtonClick();
    void fldPPBackImageChange();
    void grpPPExternalClick();
    void fldPPExternalFileButtonClick();
    void fldPPExternalFileChange();

    // Property 21 of a chosen file: relative to the HTML Help folder (with "\" separators)
    // only when the path begins with that folder and a separator, else the path unchanged.
    static QString ExternalFileValue(const QString &chosen, const QString &htmlHelpFolder);
    // A stored window or URL value that is a time of day ("10:15:00 PM") came from a damaged
    // property list.
    static bool IsDamagedValue(const QString &value);

private:
    void FillImageList();
    void LoadWindowAltFrame();
    void DisablePageOnlyFields();
    void CheckEditableHeading(int imageIndex);
    void LoadCommonProperties();
    void Save();
    void SetNodeImage(int image);
    QString Property(int n) const;
    void SetProperty(int n, const QString &value);
    TfrmMain &m_main;
    bool m_loading = false;
};

} // namespace qv
