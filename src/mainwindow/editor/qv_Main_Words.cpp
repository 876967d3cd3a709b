// Word lists and word counts of page documents, and the Word Count commands.

#include "mainwindow/qv_Main.h"

#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "data/qv_PropertyNumbers.h"
#include "dialogs/qv_WordCount.h"
#include "editor/qv_WordLists.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"

#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextStream>

namespace qv {

namespace {
QString What(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}
} // namespace

int TfrmMain::GetWordListFromText(const QString &text, const QString &delimiters, bool keepDelimiters, bool positions,
                                  QStringList *list)
{
    try {
        return qv::GetWordListFromText(text, delimiters, keepDelimiters, positions, list);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("GetWordListFromText exception: ") + What(e));
        return list ? int(list->size()) : 0;
    }
}

int TfrmMain::CountRvWords(RichViewEdit *editor)
{
    try {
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
        result.clear();
        if (!editor)
            return;
        QStringList stopWords;
        QFile f(stopWordFile);
        if (f.open(QIODevice::ReadOnly)) {
            QTextStream in(&f);
            while (!in.atEnd())
                stopWords << in.readLine();
        } else {
            // Without the file no word is a stop word: the page keeps its search words.
            LogMessage(QStringLiteral("GetWebsiteFullSearchTextWordList: no stop-word file ") + stopWordFile);
        }
        int words = 0, added = 0;
        result = WebsiteSearchWordList(editor->GetPlainText(80), delimiters, stopWords, &words, &added);
        LogMessage(QStringLiteral("wlist.count=") + QString::number(words));
        LogMessage(QStringLiteral("wsLine=") + result + QStringLiteral(" iAdded=") + QString::number(added));
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("GetWebsiteFullSearchTextWordList exception: ") + What(e));
    }
}

namespace {
void FillWordCount(TfrmWordCount &dlg, const std::function<QString(int)> &property)
{
    QLineEdit *fields[] = {dlg.fldStatsTopicsBase,  dlg.fldStatsPopupsBase, dlg.fldStatsIndexBase,
                           dlg.fldStatsVariablesBase, dlg.fldStatsGeneralBase, dlg.fldStatsDocBase,
                           dlg.fldStatsWebBase,      dlg.fldStatsStringsBase};
    for (int i = 0; i < 8; ++i)
        fields[i]->setText(QString::number(StoredWordCount(property(i))));
    dlg.labLastUpdated->setText(LoadStrWDef(QStringLiteral("IDS_LAST_UPDATED"), QStringLiteral("Last Updated")) +
                                QStringLiteral(": ") + property(8));
    dlg.Details = property(9);
    dlg.btnDetails->setEnabled(!dlg.Details.isEmpty());
    dlg.fldStatsTotalBase->setText(QString::number(StoredWordCount(property(10))));
}
} // namespace

void TfrmMain::mnuWordCountClick()
{
    try {
        TfrmWordCount dlg(this);
        dlg.setWindowTitle(LoadStrWDef(QStringLiteral("IDS_WORD_COUNT"), QStringLiteral("Word Count")));
        dlg.Mode = 0;
        FillWordCount(dlg, [this](int i) { return GetProjectProperty(pp::WordCountBase + i); });
        ShowModal(dlg);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuWordCountClick exception: ") + What(e));
        WriteLogLine(QStringLiteral("* EXCEPT mnuWordCountClick: ") + What(e), 0);
    }
}

void TfrmMain::mnuTrWordCountClick()
{
    try {
        TfrmWordCount dlg(this);
        dlg.setWindowTitle(LoadStrWDef(QStringLiteral("IDS_WORD_COUNT"), QStringLiteral("Word Count")));
        dlg.Mode = 1;
        if (fldTrLanguageEdit)
            dlg.grp->setTitle(fldTrLanguageEdit->text());
        FillWordCount(dlg, [this](int i) { return GetTrProjectProperty(tp::WordCountBase + i); });
        ShowModal(dlg);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuTrWordCountClick exception: ") + What(e));
        WriteLogLine(QStringLiteral("* EXCEPT mnuTrWordCountClick: ") + What(e), 0);
    }
}

} // namespace qv
