#pragma once
// The Popups page of the HTML Help options: which kind of popup the HTML outputs write
// (property 53: "Html", "Text", "WinHelp" or "Flyover"), an explanation page with an
// example picture per kind, and a preview of the project's flyover theme (property 204).

#include <QObject>
#include <QString>

class QGroupBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QWidget;

namespace qv {

class TfrmHHP;
class TFlyoverPanel;

class THhpPopupsPage : public QObject {
    Q_OBJECT
public:
    // Builds the page's controls into the dialog's tsPopups and loads the pictures.
    explicit THhpPopupsPage(TfrmHHP &dialog);

    QGroupBox *grpPopups = nullptr;
    QToolButton *btnPopupsHtml = nullptr, *btnPopupsText = nullptr, *btnPopupsWinHelp = nullptr, *btnPopupsFlyover = nullptr;
    QStackedWidget *pcPopups = nullptr;
    QWidget *tsHtmlPopups = nullptr, *tsTextPopups = nullptr, *tsWinHelpPopups = nullptr, *tsFlyoverPopups = nullptr;
    QLabel *imgHtml = nullptr, *imgText = nullptr, *imgWinHelp = nullptr, *Image2 = nullptr;
    QLabel *imgNotUnderVista = nullptr, *imgNotUnderVista2 = nullptr;
    QLabel *labWinHelpExample = nullptr, *labTextPopupsExample = nullptr, *labHHExample = nullptr,
           *labFlyoverPopupsExample = nullptr;
    QLabel *labW1 = nullptr, *labW2 = nullptr, *labW3 = nullptr, *labW4 = nullptr, *labW5 = nullptr;
    QLabel *labT1 = nullptr, *labT2 = nullptr, *labT3 = nullptr, *labT4 = nullptr;
    QLabel *labH1 = nullptr, *labH2 = nullptr, *labH3 = nullptr, *labH4 = nullptr, *labH5 = nullptr, *labH6 = nullptr;
    QLabel *labFlyoverAdvantages = nullptr, *labFlyoverDisadvantages = nullptr, *labFlyoverAdvantage1 = nullptr,
           *labFlyoverAdvantage2 = nullptr, *labFlyoverAdvantage3 = nullptr, *labFlyoverDisadvantage1 = nullptr,
           *labFlyoverDisadvantage2 = nullptr;
    QLabel *imgArrowPreview = nullptr, *labGermanShepard = nullptr, *labOriginallyUsedAsSheepdog = nullptr;
    TFlyoverPanel *pnlPreview = nullptr, *pnlHideBaseOfArrow = nullptr, *pnlShadow = nullptr;
    QPushButton *btnFlyoverThemes = nullptr;

    // The example pictures of the UI language from the templates folder, where they exist.
    void LoadExamplePictures();
    void LoadCaptions();
    // Presses the stored style's button (an unknown one becomes "Html" in the store).
    void ApplyPopupStyle();
    // Buttons and markers for a system on which the ActiveX and WinHelp popups do not work.
    void ApplyVistaRestriction();
    void btnPopupsTextClick();
    void UpdateFlyoverPreview();
    void btnFlyoverThemesClick();
    // The help context of the pressed style.
    int HelpContext() const;

private:
    void ShowStyle(QToolButton *button);
    void DrawButtons();
    TfrmHHP &m_dialog;
};

} // namespace qv
