// Word lists and word counts of page documents, and the Word Count commands.

#include "mainwindow/qv_Main.h"

#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "data/qv_PropertyNumbers.h"
#include "tools/qv_WordCount.h"
#include "editor/qv_WordLists.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/richtext/formats/RVPrint.h"
#include "platform/tree/VirtualTree.h"
#include "host/qv_MainHost.h"
#include "translation/qv_MainTrIndex.h"
#include "platform/system/Exception.h"

#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextStream>

namespace qv {

// Turns page text into word lists and counts, and opens the word count dialog for either the
// project or its translation. The text helpers take an editor's plain text and hand it to the word
// functions of the tools. Both menu commands go through ShowWordCount, which differs between them
// in where the stored counts come from and in whether translated keywords are offered. A report
// made in the dialog is loaded into rvLog for its preview and removed from it afterwards. The
// window's methods catch std::exception and log it, so a failed call ends with a fallback result.
int TfrmMain::GetWordListFromText(const QString &text, const QString &delimiters, bool keepDelimiters, bool positions,
                                  QStringList *list)
{
    try {
        return qv::GetWordListFromText(text, delimiters, keepDelimiters, positions, list);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("GetWordListFromText exception: ") + What(e));
        // After an exception the number returned is whatever the list holds at that moment, so the
        // two still agree if it was partly filled; without a list it is 0.
        return list ? int(list->size()) : 0;
    }
}

int TfrmMain::CountRvWords(RichViewEdit *editor)
{
    try {
        // No editor counts as 0 words, the same result as a failed count.
        return editor ? CountWordsInText(editor->GetPlainText(80)) : 0;
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("CountRvWords exception: ") + What(e));
        return 0;
    }
}

void TfrmMain::GetWebsiteFullSearchTextWordList(RichViewEdit *editor, const QString &stopWordFile,
                                                const QString &delimiters, QString &result)
{
    try {
        LogMessage(QStringLiteral("GetWebsiteFullSearchTextWordList"));
        // Cleared before the editor is checked, so that a call without an editor, or one that
        // fails early, does not leave the caller with the words of an earlier page.
        result.clear();
        if (!editor)
            return;
        QStringList stopWords;
        QFile f(stopWordFile);
        // Each line of the file becomes one stop word just as it stands, with no trimming here.
        if (f.open(QIODevice::ReadOnly)) {
            QTextStream in(&f);
            while (!in.atEnd())
                stopWords << in.readLine();
        } else {
            // Without the file no word is a stop word: the page keeps its search words.
            LogMessage(QStringLiteral("GetWebsiteFullSearchTextWordList: no stop-word file ") + stopWordFile);
        }
        int words = 0, added = 0;
        // The two counters are filled by the call and serve only the log lines below; the caller
        // gets just the string.
        result = WebsiteSearchWordList(editor->GetPlainText(80), delimiters, stopWords, &words, &added);
        LogMessage(QStringLiteral("wlist.count=") + QString::number(words));
        LogMessage(QStringLiteral("wsLine=") + result + QStringLiteral(" iAdded=") + QString::number(added));
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("GetWebsiteFullSearchTextWordList exception: ") + What(e));
    }
}

namespace {
// The report's preview goes through the link analyzer's hook (tests replace it), else the
// print preview, with the report editor the actions' target meanwhile.
void PreviewReport(TfrmMain &m, const RVDocument &report, const QString &caption)
{
    m.rvLog->SetStyle(report.StylePtr());
    m.rvLog->LoadDocument(report);
    m.RVAControlPanel1.SetDefaultControl(m.rvLog);
    if (m.ShowLinkAnalysisPreview) {
        m.ShowLinkAnalysisPreview(*m.rvLog);
    } else {
        RVPrint print;
        print.AssignSource(m.rvLog->GetDocument());
        print.Preview(&m, caption);
    }
    // The actions go back to ActiveEditor, whatever their target was before the preview. This
    // comes before the clearing, so that they no longer point at rvLog when it is emptied.
    m.RVAControlPanel1.SetDefaultControl(m.ActiveEditor);
    m.rvLog->Clear();
}

void ShowWordCount(TfrmMain &m, bool translation)
{
    TfrmWordCount dlg(&m, &m.Host());
    dlg.TranslationMode = translation;
    if (translation) {
        if (m.fldTrLanguageEdit)
            dlg.grp->setTitle(m.fldTrLanguageEdit->text());
        // Each stored count has a property of its own, numbered from the base: index 0 reads
        // WordCountBase itself, index 3 reads WordCountBase + 3. The translation reads its own
        // properties with its own base.
        dlg.LoadStoredCounts([&m](int i) { return m.GetTrProjectProperty(tp::WordCountBase + i); });
        // The tree is read when the dialog asks, not when it opens. Without the index form or its
        // tree the list is empty, and a node without data adds nothing.
        dlg.TranslatedKeywords = [&m] {
            QStringList out;
            // The translation editor's index page; its entries keep the keyword in SecondText.
            if (VirtualTree *tree = m.frmMainTrIndex ? m.frmMainTrIndex->vtTrI : nullptr)
                for (PVirtualNode n = tree->GetFirst(); n; n = tree->GetNext(n))
                    if (const TPageNodeData *rec = tree->GetNodeData<TPageNodeData>(n))
                        out << rec->SecondText;
            return out;
        };
    } else {
        dlg.LoadStoredCounts([&m](int i) { return m.GetProjectProperty(pp::WordCountBase + i); });
    }
    // The callback holds the dialog by reference, which works because it is stored in that same
    // dialog; the caption is read anew for each report.
    dlg.ShowReport = [&m, &dlg](const RVDocument &report) { PreviewReport(m, report, dlg.windowTitle()); };
    ShowModal(dlg);
}
} // namespace

void TfrmMain::mnuWordCountClick()
{
    try {
        ShowWordCount(*this, false);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuWordCountClick exception: ") + What(e));
        WriteLogLine(QStringLiteral("* EXCEPT mnuWordCountClick: ") + What(e), 0);
    }
}

void TfrmMain::mnuTrWordCountClick()
{
    try {
        ShowWordCount(*this, true);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuTrWordCountClick exception: ") + What(e));
        WriteLogLine(QStringLiteral("* EXCEPT mnuTrWordCountClick: ") + What(e), 0);
    }
}

} // namespace qv
