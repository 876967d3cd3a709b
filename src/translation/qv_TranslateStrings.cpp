// The project strings page's machine-translation buttons: Translate through the service into
// the translated-string field, and Check through the web page.

#include "translation/qv_MainTrStrings.h"

#include "common/qv_Log.h"
#include "platform/forms/Dialogs.h"
#include "translation/qv_TranslatePanel.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

namespace qv {

void TfrmMainTrStrings::btnTranslateStringClick(TTranslatePanel &panel)
{
    BusyCursor busy;
    try {
        auto emptyBoxes = [&] {
            panel.TextToTranslate()->clear();
            panel.Translation()->clear();
            panel.ReversedTranslation()->clear();
        };
        emptyBoxes();
        if (!panel.PanelVisible()) {
            panel.LoadLanguagesAndCentre();
            emptyBoxes();
            panel.ShowPanel();
        }
        ProcessMessages();
        // Read once the lists are filled: a hidden panel's lists are empty before.
        const QString source = panel.GetTranslateFromCode();
        const QString target = panel.GetTranslateToCode();
        const QString original = fldTrStringOriginal->text();
        panel.TextToTranslate()->setPlainText(original);
        const QString translation = panel.TranslateOnline(original, source, target);
        panel.Translation()->setPlainText(translation);
        panel.SelectStringsField();
        // No translation leaves the string and its status as they were.
        if (translation.isEmpty())
            return;
        fldTrStringTranslated->setText(translation);
        btnTrStringsStatusGreen->click();
        if (panel.ReverseTranslation())
            panel.ReversedTranslation()->setPlainText(panel.TranslateOnline(translation, target, source));
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("TfrmMainTrStrings.btnTranslateStringClick"), QString::fromUtf8(e.what()));
    }
}

void TfrmMainTrStrings::btnCheckTranslationClick(TTranslatePanel &panel)
{
    try {
        panel.SetCaption(QStringLiteral(" English to Portuguese"));
        const QString original = fldTrStringOriginal->text();
        const QString translation = fldTrStringTranslated->text();
        panel.TextToTranslate()->setPlainText(original);
        if (translation != original) {
            panel.Translation()->setPlainText(translation);
            if (panel.ReverseTranslation()) {
                panel.SetTranslationPageLanguages(QStringLiteral("pt"), QStringLiteral("en"));
                panel.ReversedTranslation()->setPlainText(panel.TranslateThroughWebPage(panel.Translation()->toPlainText()));
                panel.SetTranslationPageLanguages(QStringLiteral("en"), QStringLiteral("pt"));
            }
        } else {
            panel.Translation()->clear();
        }
        panel.ShowPanel();
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("TfrmMainTrStrings.btnCheckTranslationClick"), QString::fromUtf8(e.what()));
    }
}

} // namespace qv
