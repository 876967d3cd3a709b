#pragma once
// The machine-translation dialog "Translate": one line of text translated through the script
// page in a page object of its own, 91 languages, one remembered language pair for each
// translation language of the project.

#include <QDialog>
#include <QString>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace qv {

class TTrBrowser;

struct TTranslateLanguage {
    const char *Key;
    const char *Name; // used when the UI language has no text for the key
    const char *Code;
};
// The 91 rows, in the table's order (which is also the order of lookup).
extern const TTranslateLanguage kTranslateLanguages[91];

// The 39 languages of the translation panel, by index (the machine-translation service's codes).
struct TPanelLanguage {
    const char *Key;
    const char *Name;
    bool Cut; // the name is cut before its first " (", dropping a region
    const char *Code;
};
extern const TPanelLanguage kPanelLanguages[39];
QString PanelLanguageName(const TPanelLanguage &row);

class TfrmTranslate : public QDialog {
public:
    explicit TfrmTranslate(QWidget *parent = nullptr);
    ~TfrmTranslate() override;

    // The main window's translation language (fldTrLanguage) and its identifier (dm.dsTrLID).
    std::function<QString()> TranslationLanguage;
    std::function<QString()> TranslationLanguageID;

    QComboBox *cmbFromLang = nullptr, *cmbToLang = nullptr;
    QLineEdit *fldOriginal = nullptr, *fldTranslated = nullptr;
    QPushButton *btnTranslate = nullptr, *btnAssignPair = nullptr, *btnOK = nullptr, *btnCancel = nullptr;
    QWidget *pnlLoading = nullptr;
    QLabel *labStatus = nullptr;
    QTimer *Timer1 = nullptr;
    TTrBrowser *WB = nullptr;

    int DocumentsCompleted = 0;
    bool PageLoaded = false;

    void FormCreate();
    void FormShow();
    void FormDestroy() {}
    void Timer1Timer();
    void btnTranslateClick();
    void btnAssignPairClick();
    void btnOKClick();
    void WBDocumentComplete() { ++DocumentsCompleted; }

    void FillLanguageLists();
    // The code of the first row whose name equals name; empty when none does.
    QString LanguageCode(const QString &name) const;
    void LoadTranslationPage(const QString &sourceCode, const QString &targetCode);
    void LoadHtmlIntoBrowser(TTrBrowser &browser, const QString &html);
    void ChooseInitialLanguages();
    void LoadLanguagePair();
    void SelectFromLanguage(const QString &name);

    // "<language identifier>Pair" of section "Translations" of the project settings file.
    QString PairKey() const;
    // The name a row shows in the current UI language.
    static QString LanguageName(const TTranslateLanguage &row);

protected:
    void showEvent(QShowEvent *event) override;
};

} // namespace qv
