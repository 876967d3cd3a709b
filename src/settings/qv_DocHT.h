#pragma once
// The Help Text page of the printed-document options: how heading and page titles are
// written (with their preview), and on a second tab the header and footer documents with
// the page-number settings. The options dialog takes the form's top panel.

#include <QWidget>
#include <functional>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace qv {

class RichViewEdit;
class TDataHost;
class TDocStyleGroup;

class TfrmDocHT : public QWidget {
    Q_OBJECT
public:
    explicit TfrmDocHT(TDataHost &host, QWidget *parent = nullptr);
    ~TfrmDocHT() override;

    QWidget *pnlMain = nullptr;
    QTabWidget *pcHT = nullptr;
    QWidget *tsHeadngTopicTitles = nullptr, *tsHeader = nullptr;

    // Heading and Topic Title Settings.
    QRadioButton *cbxUseNonscroll = nullptr, *cbxUseTitle = nullptr;
    QWidget *pnlTitles = nullptr;
    QGroupBox *grpHTH = nullptr, *grpHTT = nullptr;
    std::unique_ptr<TDocStyleGroup> HTH, HTT;
    QCheckBox *xbxHTHAddLine = nullptr, *xbxAddPageBreakAfterHeading = nullptr, *xbxDoNotAddHeadings = nullptr,
              *xbxHTTAddLine = nullptr, *xbxAddPageBreakAfterTopic = nullptr,
              *xbxFirstTopicAfterHeadingStartsNewPage = nullptr;
    QWidget *pnlSample = nullptr;
    QLabel *labHTH = nullptr, *labHTT = nullptr, *labHT = nullptr;

    // Header/Footer.
    QLabel *labHeader = nullptr, *labFooter = nullptr;
    RichViewEdit *rvHeader = nullptr, *rvFooter = nullptr;
    QCheckBox *grpIncludePageNumbers = nullptr;
    QGroupBox *pnlPageNumbers = nullptr, *grpShowIn = nullptr;
    QLabel *labPageNumberFormat = nullptr, *labVerticalSpacing = nullptr, *labHeaderVPos = nullptr,
           *labFooterVPos = nullptr;
    QLineEdit *fldPageNumberFormat = nullptr;
    QRadioButton *cbxPNHeader = nullptr, *cbxPNFooter = nullptr;
    QSpinBox *fldHeaderVPos = nullptr, *fldFooterVPos = nullptr;
    std::unique_ptr<TDocStyleGroup> PN;

    // The preview of the titles (the options dialog's SimulateHelpText).
    std::function<void()> OnSimulate;
    // A click into the header or footer makes it the picture target.
    std::function<void(RichViewEdit *editor)> OnPictureTarget;

    void FormCreate();
    void fldHTHFontChange();
    // The clicks that reset the compile optimisation, and the two enable rules.
    void xbxHTHAddLineClick();
    void xbxAddPageBreakAfterHeadingClick();
    void xbxDoNotAddHeadingsClick();
    void xbxHTTAddLineClick();
    void xbxAddPageBreakAfterTopicClick();
    void xbxFirstTopicAfterHeadingStartsNewPageClick();
    void cbxUseNonscrollClick();
    void cbxUseTitleClick();
    void grpIncludePageNumbersClick();
    // The panels enabled by the nonscroll choice and "Include Page Numbers".
    void ApplyEnableRules();
    void rvHeaderEnter();
    void rvFooterEnter();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ResetOptimisation();
    TDataHost &m_host;
};

} // namespace qv
