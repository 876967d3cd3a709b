#pragma once
// The flyover theme manager ("Flyover Popups"): lists the themes of the themes folder,
// adds and deletes themes, edits the chosen theme (every change is written to its file at
// once, Cancel undoes nothing), changes the themes folder and makes one theme the
// project's theme (property 204) on OK.
//
//   TfrmFlyoverPopups d(host);
//   ShowModal(d);

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace qv {

class TColorBox;
class TDataHost;
class TFlyoverPanel;

// Save All of the main window, run by OK after the themes folder changed; empty: none.
struct TFlyoverSeams {
    std::function<void()> SaveAll;
};
TFlyoverSeams &FlyoverSeams();

class TfrmFlyoverPopups : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFlyoverPopups(TDataHost &host, QWidget *owner = nullptr);

    QLabel *labThemes = nullptr, *labList = nullptr, *labThemeProperties = nullptr, *labUpImage = nullptr,
           *labDownImage = nullptr, *labHeightToReveal = nullptr, *labBack = nullptr, *labDistanceFromLink = nullptr,
           *labPadding = nullptr, *labStyle = nullptr, *labWidth = nullptr, *labColor = nullptr, *labFlyPreview = nullptr,
           *labGermanShepard = nullptr, *labOriginallyUsedAsSheepdog = nullptr, *labFlyoverPreviewInfo = nullptr;
    QLineEdit *fldThemes = nullptr, *fldUpImage = nullptr, *fldDownImage = nullptr;
    QToolButton *btnThemesFolder = nullptr, *btnUpImage = nullptr, *btnDownImage = nullptr;
    QListWidget *vt = nullptr;
    QPushButton *btnAdd = nullptr, *btnDelete = nullptr, *btnOK = nullptr, *btnCancel = nullptr, *btnHelp = nullptr;
    QGroupBox *grpProps = nullptr, *grpArrow = nullptr, *grpBorder = nullptr;
    QCheckBox *grpShowArrow = nullptr, *xbxShadow = nullptr;
    QLabel *imgUp = nullptr, *imgDown = nullptr, *imgArrowPreview = nullptr, *imgSample = nullptr;
    QSpinBox *fldArrowHeight = nullptr, *fldDistanceFromLink = nullptr, *fldPadding = nullptr, *fldBorderWidth = nullptr;
    TColorBox *cobBackground = nullptr, *fldBorberColor = nullptr;
    QComboBox *fldBorderStyle = nullptr;
    TFlyoverPanel *pnlPreview = nullptr, *pnlHideBaseOfArrow = nullptr;

    void FormCreate();
    void FormShow();
    void FillThemesList();
    void vtFocusChanged();
    void UpdatePreview();
    void grpShowArrowClick();
    void fldArrowHeightChange();
    void cobBackgroundChange();
    void fldDistanceFromLinkChange();
    void fldPaddingChange();
    void fldBorderStyleSelect();
    void fldBorderWidthChange();
    void fldBorberColorChange();
    void xbxShadowClick();
    void fldUpImageButtonClick();
    void fldDownImageButtonClick();
    void btnAddClick();
    void btnDeleteClick();
    void fldThemesButtonClick();
    void btnOKClick();
    void btnHelpClick();

    bool ThemesListed() const { return m_themesListed; }
    bool LoadingTheme() const { return m_loadingTheme; }
    const QString &CurrentThemeFile() const { return m_currentThemeFile; }
    // The theme name of the focused entry; empty when none is focused.
    QString FocusedThemeName() const;
    // The file the focused entry was listed from; null when none is focused.
    std::optional<QString> FocusedThemeFile() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BuildControls();
    void ArrowImageButton(bool down);
    void Store(const QString &key, const QString &value);
    bool CanStore() const { return !m_loadingTheme && !m_currentThemeFile.isEmpty(); }

    TDataHost &m_host;
    bool m_themesListed = false;
    bool m_loadingTheme = false;
    bool m_shown = false;
    QString m_currentThemeFile;
};

// Opens the theme manager modally for the open project (the compile dialog's and the
// Popups page's way in).
void ShowFlyoverPopups(TDataHost &host, QWidget *owner = nullptr);

} // namespace qv
