#pragma once
// What the strings page's machine-translation buttons ask of the main window's translation
// panel, so that the page reaches the panel without knowing the window.

#include <QString>

class QPlainTextEdit;

namespace qv {

class TTranslatePanel {
public:
    virtual ~TTranslatePanel() = default;
    virtual QString GetTranslateFromCode() = 0;
    virtual QString GetTranslateToCode() = 0;
    virtual bool PanelVisible() = 0;
    // Fills the language lists and centres the panel in the window.
    virtual void LoadLanguagesAndCentre() = 0;
    virtual void ShowPanel() = 0;
    virtual void SetCaption(const QString &caption) = 0;
    virtual QPlainTextEdit *TextToTranslate() = 0;
    virtual QPlainTextEdit *Translation() = 0;
    virtual QPlainTextEdit *ReversedTranslation() = 0;
    virtual bool ReverseTranslation() = 0;
    // "Project Strings - Translation" becomes the field that receives the translation.
    virtual void SelectStringsField() = 0;
    virtual void SetTranslationPageLanguages(const QString &sourceCode, const QString &targetCode) = 0;
    virtual QString TranslateThroughWebPage(const QString &text) = 0;
    virtual QString TranslateOnline(const QString &text, const QString &sourceCode, const QString &targetCode) = 0;
};

} // namespace qv
