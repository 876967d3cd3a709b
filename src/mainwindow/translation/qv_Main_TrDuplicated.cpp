// Translations > Deal with Duplicated Text: the options, one run over the language's
// database, the reload of the language and the report, saved as RTF and previewed.

#include "mainwindow/qv_Main.h"

#include "common/qv_Log.h"
#include "common/qv_Progress.h"
#include "common/qv_UITexts.h"
#include "data/qv_dm.h"
#include "mainwindow/qv_NewProject.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/richtext/formats/RVPrint.h"
#include "platform/richtext/formats/RVRtfWriter.h"
#include "translation/qv_TrDuplicatedText.h"
#include "platform/system/Exception.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QLineEdit>
#include <QLocale>

namespace qv {

// Connects two translation menu commands and carries out the one for duplicated text. That command
// saves the project, asks for the options, works through the translation's database behind a
// progress box, reloads the language and shows a report. It borrows shared state for the run,
// namely the unprotect switch and the work datasets dsX and dsX2, and hands it back before the
// reload. A block at the end does so again for runs broken off by an exception.
void TfrmMain::ConnectTrDuplicatedText()
{
    if (QAction *a = Action(QStringLiteral("mnuTrDealwithDuplicatedText")))
        connect(a, &QAction::triggered, this, [this] { mnuTrDealwithDuplicatedTextClick(); });
    if (QAction *a = Action(QStringLiteral("mnuTrSaveTranslationtoaNewProject")))
        connect(a, &QAction::triggered, this, [this] { mnuTrSaveTranslationtoaNewProjectClick(); });
}

void TfrmMain::mnuTrDealwithDuplicatedTextClick()
{
    if (BO_SAVING_PAGE || !dm || fldTrLanguage.isEmpty())
        return;
    LogMessage(QStringLiteral("mnuTrDealwithDuplicatedTextClick"));
    QAction *unprotect = Action(QStringLiteral("mnuTrUnprotect"));
    // Remembered so that the user's setting can be put back. Without the action, unprotect is null
    // and each later use skips it.
    const bool wasUnprotected = unprotect && unprotect->isChecked();
    // Documents loaded for replacement must not be protected.
    if (unprotect)
        unprotect->setChecked(true);
    // Declared outside the try so that the closing block can still hide the box after an
    // exception.
    std::unique_ptr<TfrmProgress> progress;
    bool completed = false;
    try {
        TfrmTrDuplicatedText options(this);
        options.OnHelp = [](int context) { ShowHelpContext(context); };
        // Pending edits are saved before the run works on the database. This happens ahead of the
        // dialog, so the project is saved even if the options are then cancelled.
        btnSaveProjectClick();
        options.SetOptions(TDupOptions::FromProperties([this](int n) { return GetProjectProperty(n); }));
        if (ShowModal(options) != mrOk) {
            if (unprotect)
                unprotect->setChecked(wasUnprotected);
            return;
        }
        const TDupOptions chosen = options.Options();
        progress = std::make_unique<TfrmProgress>(this);
        progress->SetTitle(LoadStrWDef(QStringLiteral("IDS_DEALING_WITH_DUPLICATED_TEXT"), QStringLiteral("Dealing with Duplicated Text")));
        progress->labStatus->clear();
        progress->btnCancelCompile->setVisible(true);
        progress->CancelPressed = false;
        progress->show();
        // The options are stored in the project's properties before the run starts, so a cancelled
        // run still leaves them as the next dialog's defaults.
        chosen.ToProperties([this](int n, const QString &v) { SetProjectProperty(n, v); });

        TDupReport report;
        const QString project = fldProjectEdit ? fldProjectEdit->text() : QString();
        const QString language = fldTrLanguage;
        report.Header(LoadStrWDef(QStringLiteral("IDS_DEALING_WITH_DUPLICATED_TEXT"), QStringLiteral("Dealing with Duplicated Text")) +
                          QStringLiteral(" [") + project + QStringLiteral("] ") + language,
                      QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat));

        // With split translations the language has its own database; otherwise its rows are in the
        // main one.
        Connection &tr = BO_SPLIT_TR ? dm->dbTr : dm->db;
        TDuplicatedTextRun run(tr, dm->dsX, dm->dsX2, dm->dsTrK, dm->dsTrSt, report);
        run.Options = chosen;
        // The callbacks capture a plain pointer because a unique_ptr cannot be copied into them.
        // The box is declared before the run and so outlives it.
        TfrmProgress *box = progress.get();
        run.ShowTitle = [box](const QString &t) {
            QFont f = box->labTitle->font();
            f.setPointSize(10);
            box->labTitle->setFont(f);
            box->labTitleShadow->setFont(f);
            box->SetTitle(t);
        };
        run.ShowStatus = [box](const QString &s) { box->labStatus->setText(s); };
        // Handling messages here is what lets a click on Cancel arrive while the run keeps the
        // main thread busy.
        run.Cancelled = [box] {
            ProcessMessages();
            return box->CancelPressed;
        };
        run.LogError = [](const QString &line) { SiMain().LogError(line); };
        run.FailHook = DuplicatedTextFailHook;
        {
            BusyCursor busy;
            completed = run.Run();
        }
        progress->hide();
        // Only a completed run gets a summary; a cancelled one is reloaded below and ends without
        // a report.
        if (completed)
            run.WriteSummary();
        if (unprotect)
            unprotect->setChecked(wasUnprotected);
        // The work datasets go back to the main database, closed, before other code uses them.
        // This matters after a split run, which works on dbTr.
        dm->dsX.Close();
        dm->dsX.SetConnection(&dm->db);
        dm->dsX2.Close();
        dm->dsX2.SetConnection(&dm->db);
        // Trees, counters and editors show what changed (a cancelled run's changes stay too).
        dm->LoadTranslationLanguage(language);
        if (!completed)
            return;

        const QString folder = Settings.CurrentTrProjectDataPath + QStringLiteral("/Reports");
        QDir().mkpath(folder);
        const QString file =
            folder + QLatin1Char('/') + DuplicatedTextReportName(QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat));
        // The file's path is added before the document is loaded into the log, so it appears both
        // in the preview and in the saved RTF.
        report.Line(QString());
        report.Line(LoadStrWDef(QStringLiteral("IDS_THIS_REPORT_HAS_BEEN_SAVED_TO"), QStringLiteral("This Report has been saved to:")));
        report.Line(file, TDupReport::tsDupSmallText);
        // The log takes the report's styles before its document, so that the text is loaded and
        // formatted with them.
        rvLog->SetStyle(report.Doc.StylePtr());
        rvLog->LoadDocument(report.Doc);
        rvLog->Format();
        RVRtfWriter::SaveRTF(rvLog->GetDocument(), file);
        LastDuplicatedTextReport = file;
        RVAControlPanel1.SetDefaultControl(rvLog);
        // A preview routine set from outside takes the place of the print preview.
        if (ShowDuplicatedTextPreview) {
            ShowDuplicatedTextPreview(*rvLog);
        } else {
            RVPrint print;
            print.AssignSource(rvLog->GetDocument());
            print.Preview(this, LoadStrWDef(QStringLiteral("IDS_DEALING_WITH_DUPLICATED_TEXT"), QStringLiteral("Dealing with Duplicated Text")));
        }
        // The panel was pointed at the log for the preview. It returns to the translation editor,
        // or to the main one if no translation editor is active.
        RVAControlPanel1.SetDefaultControl(ActiveTrEditor ? ActiveTrEditor : ActiveEditor);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuTrDealwithDuplicatedTextClick exception: ") + What(e));
    }
    // Every path hands the switch and the work datasets back as it found them.
    try {
        // Reached after a finished run and after an exception. For the first it only repeats what
        // was done; for the second it may be the first reset. Closing or reconnecting a dataset
        // can fail as well, hence the separate try.
        if (progress)
            progress->hide();
        if (unprotect)
            unprotect->setChecked(wasUnprotected);
        dm->dsX.Close();
        dm->dsX.SetConnection(&dm->db);
        dm->dsX2.Close();
        dm->dsX2.SetConnection(&dm->db);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuTrDealwithDuplicatedTextClick exception: ") + What(e));
    }
}

} // namespace qv
