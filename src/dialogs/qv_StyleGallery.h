#pragma once
// The style gallery's work on the project's Styles table: the two-root tree, loading one
// style into the controls' values, saving the focused style (by its StyleID only), adding
// and deleting styles, and what the opener learns afterwards (StylesModified and the
// changed IDs).

#include "platform/richtext/RVStyle.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace qv {

class DataSet;

enum TGalleryStyleType : int { gstText = 0, gstPara = 1, gstDefaultText = 2, gstDefaultPara = 3 };

// The values of the gallery's controls for one style.
struct TGalleryStyle {
    int StyleID = -1;
    int StyleType = gstText;
    QString StyleName;
    bool DefaultStyle = false;
    // Font page
    QString FontName;
    int Size = 10;
    QString Charset;
    int Color = 0;
    int BackColor = kColorNone;
    bool Bold = false, Italic = false, Underline = false, StrikeOut = false, Overline = false, AllCaps = false;
    int VShift = 0;
    bool Unicode = false;
    enum { CodeNone, CodeHtml, CodeRtf } Code = CodeNone;
    // Layout, Border and Background pages; Alignment in the editor's own numbering.
    int Alignment = rvaLeft;
    int SpaceBefore = 0, SpaceAfter = 0;
    int LineSpacing = 100;
    int LeftIndent = 0, RightIndent = 0, FirstIndent = 0;
    int BorderStyle = rvbNone, BorderColor = 0, BorderWidth = 1, BorderInternalWidth = 1;
    bool BorderVisibleLeft = true, BorderVisibleTop = true, BorderVisibleRight = true, BorderVisibleBottom = true;
    int BorderLeft = 0, BorderTop = 0, BorderRight = 0, BorderBottom = 0;
    int BackgroundColor = kColorNone;
    int PadLeft = 0, PadTop = 0, PadRight = 0, PadBottom = 0;
    bool IsText() const { return StyleType == gstText || StyleType == gstDefaultText; }
};

struct TGalleryNode {
    int StyleID = -1;
    int StyleType = 0;
    QString Name;
    int Parent = -1;   // index of the root in Nodes, -1 for a root
};

class TStyleGalleryModel {
public:
    TStyleGalleryModel(DataSet &styles, QStringList &changedStyleIDs);

    bool StylesModified = false;
    QList<TGalleryNode> Nodes;   // tree order: text root, its children, paragraph root, its children

    // Stored alignment (left, centre, right, justify) and the editor's, mapped by name.
    static int StoredToEditorAlignment(int stored);
    static int EditorToStoredAlignment(int editor);
    // The line-spacing entry shown: 0 Single, 1 1.5 Lines, 2 Double; other values show Single.
    static int LineSpacingEntry(int percent);
    static int LineSpacingOfEntry(int entry);

    void LoadVStylesTree();
    int IndexOf(int styleID) const;
    bool Load(int styleID, TGalleryStyle &out);
    // Writes the focused style's row. False when that row is gone: nothing is written, the
    // failure is logged and the tree is loaded again.
    bool SaveTextStyle(const TGalleryStyle &s);
    bool SaveParaStyle(const TGalleryStyle &s);
    bool Save(const TGalleryStyle &s) { return s.IsText() ? SaveTextStyle(s) : SaveParaStyle(s); }
    // Adds a style; the new StyleID, or -1 with the message to show.
    int AddStyle(bool paragraph, const QString &name, QString &message);
    // Deletes a style; the StyleID to focus afterwards, or -1 with the message to show.
    int DeleteStyle(int styleID, QString &message);

private:
    bool LocateID(int styleID);
    void NoteChanged(int styleID);
    DataSet &m_ds;
    QStringList &m_changed;
};

} // namespace qv

#include <QDialog>

#include <memory>

class QButtonGroup;
class QCheckBox;
class QColorDialog;
class QComboBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QPushButton;

namespace qv {

class RichViewEdit;

class TfrmStyleGallery : public QDialog {
    Q_OBJECT
public:
    TfrmStyleGallery(DataSet &styles, QStringList &changedStyleIDs, QWidget *parent = nullptr);
    ~TfrmStyleGallery() override;

    QString SampleText;
    // The main window's colour dialog (run through the modal runner); the gallery makes its
    // own when none is given.
    QColorDialog *ColorDialog = nullptr;
    bool StylesModified() const { return m_model->StylesModified; }
    TStyleGalleryModel &Model() { return *m_model; }
    const TGalleryStyle &Loaded() const { return m_style; }

    void LoadVStylesTree();
    void FocusStyle(int styleID);
    void UpdateFontPreview();
    void UpdatePreview();
    void fldStyleNameChange();
    void btnAddParaStyleClick();
    void btnAddTextStyleClick();
    void btnDeleteStyleClick();
    // Background colour of paragraph styles: a grid cell, or "More Colors" into the first cell.
    void gridColorClick(int cell);
    void btnMoreColorsClick();
    int GridChosenColor() const;
    // The colour buttons of the Border and Font pages.
    void cobBorderColorClick();
    void cobFontColorClick();
    void cobBackColorClick();
    // The sample's driven paragraph style (style 1), for the tests.
    const RVParaStyle &SampleParaStyle() const;

    QTreeWidget *vtStyles = nullptr;
    QLabel *labStyleName = nullptr, *labFontSample = nullptr;
    QLineEdit *fldStyleName = nullptr;
    QCheckBox *xbxDefaultStyle = nullptr;
    QTabWidget *pcStyles = nullptr;
    QWidget *tsLayout = nullptr, *tsFont = nullptr;
    QToolButton *btnAlignLeft = nullptr, *btnAlignCenter = nullptr, *btnAlignRight = nullptr, *btnAlignJustify = nullptr;
    QSpinBox *fldSpacingBefore = nullptr, *fldSpaceAfter = nullptr;
    QComboBox *cmbLineSpacing = nullptr;
    QSpinBox *fldIndentLeft = nullptr, *fldIndentRight = nullptr, *fldFirstIndent = nullptr;
    QToolButton *btnIndented = nullptr, *btnHanging = nullptr;   // indicators of the first-line indent
    // Border page.
    QWidget *tsBorder = nullptr, *tsBackground = nullptr;
    QPushButton *cobBorderColor = nullptr;
    QSpinBox *fldBorderWidth = nullptr, *fldBorderInternalWidth = nullptr;
    QSpinBox *fldBorderTop = nullptr, *fldBorderLeft = nullptr, *fldBorderRight = nullptr, *fldBorderBottom = nullptr;
    QToolButton *btnBorderVisibleTop = nullptr, *btnBorderVisibleLeft = nullptr, *btnBorderVisibleRight = nullptr,
                *btnBorderVisibleBottom = nullptr;
    QList<QToolButton *> btnBorderType;   // None, Single, Double, Triple, Thick Inside, Thick Outside
    // Background page.
    QList<QToolButton *> gridColor;       // cell 0 is "Transparent", or a colour outside the grid
    QPushButton *btnMoreColors = nullptr;
    QSpinBox *fldPadTop = nullptr, *fldPadLeft = nullptr, *fldPadRight = nullptr, *fldPadBottom = nullptr;
    RichViewEdit *rv = nullptr;           // the paragraph sample
    QFontComboBox *cmbFontname = nullptr;
    QComboBox *cmbSize = nullptr;
    QComboBox *cmbCharset = nullptr;
    QPushButton *cobFontColor = nullptr, *cobBackColor = nullptr;
    QToolButton *btnBold = nullptr, *btnItalic = nullptr, *btnUnderline = nullptr, *btnStrikeOut = nullptr;
    QToolButton *btnOverline = nullptr, *btnAllCaps = nullptr, *btnSuperScript = nullptr, *btnSubScript = nullptr;
    QCheckBox *xbxBackColorNone = nullptr, *xbxUnicode = nullptr;
    QRadioButton *rbtnCodeNone = nullptr, *rbtnCodeHtml = nullptr, *rbtnCodeRtf = nullptr;
    QPushButton *btnAddParaStyle = nullptr, *btnAddTextStyle = nullptr, *btnDeleteStyle = nullptr;
    QPushButton *btnOK = nullptr, *btnClose = nullptr, *btnHelp = nullptr;

private:
    void LoadStyle(int styleID);
    bool AskName(bool paragraph, QString &name);
    void SaveFailed();
    void ShowGrid();
    void ShowIndicators();
    void DrawSample();
    bool PickColor(int &color);
    QButtonGroup *m_borderType = nullptr;
    int m_gridFirst = 0x1FFFFFFF;   // the first cell's colour; no colour until one outside the grid is shown
    int m_gridChosen = 0;           // the chosen cell
    std::unique_ptr<TStyleGalleryModel> m_model;
    TGalleryStyle m_style;
    bool m_loading = false;
    bool m_fontChosen = false;
};

} // namespace qv
