// Tools > Link Analyzer and its translation twin: every link of every topic and popup (or
// of the current ones) is checked, and the report is saved as "Reports/LinkAnalysis.rtf"
// and shown in the print preview.

#include "mainwindow/qv_Main.h"

#include "common/qv_Log.h"
#include "common/qv_Progress.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "data/qv_dm.h"
#include "settings/qv_LinkAnalyzer.h"
#include "mainwindow/editor/qv_LinkAnalysis.h"
#include "pages/qv_PageNodeData.h"
#include "platform/database/DataSet.h"
#include "platform/database/Field.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/richtext/formats/RVPrint.h"
#include "platform/richtext/formats/RVRtfWriter.h"
#include "platform/tree/VirtualTree.h"
#include "platform/system/Exception.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>

namespace qv {

namespace {

// Topics are walked first and then popups, each page being looked up by its tree ID, joined from
// its stored regions and handed to one TLinkChecker. The gathered pages and the checker's running
// counts become a single report document. That document passes through the hidden editor rvLog,
// which is styled, loaded, formatted, saved and previewed in that order. The translation flag
// picks the tables, the connection and the folder, while the checker itself works on dm->db in
// both cases. The walks borrow the shared dataset dm->dsX, so a run past the dialog ends by
// closing it and returning it to the project connection.
QString LinkAnalyzerIniOf(const TIniSettings &s)
{
    return s.IniFile.isEmpty() ? ProjectsFolder + QStringLiteral("HelpSettings.ini") : s.IniFile;
}

// The page IDs of a tree in tree order, or the focused one only.
QList<int> PageIds(TfrmMain &f, VirtualTree *tree, bool focusedOnly)
{
    QList<int> ids;
    if (!tree)
        return ids;
    if (focusedOnly) {
        // Without a focused node the list stays empty, so the walk adds no page for that tree.
        if (VirtualNode *n = tree->FocusedNode())
            ids << f.TableIDOf(tree, n);
        return ids;
    }
    for (VirtualNode *n = tree->GetFirst(); n; n = tree->GetNext(n))
        ids << f.TableIDOf(tree, n);
    return ids;
}
} // namespace

void TfrmMain::mnuLinkAnalyzerClick() { RunLinkAnalyzer(false); }
void TfrmMain::mnuTrLinkAnalyzerClick() { RunLinkAnalyzer(true); }

// Runs inside a menu handler, so a std::exception is logged here and not passed on. The early
// returns leave before dsX or rvLog is touched and therefore skip the closing cleanup.
void TfrmMain::RunLinkAnalyzer(bool translation)
{
    LogMessage(QStringLiteral("mnuLinkAnalyzerClick"));
    // Declared outside the try block so that the cleanup can still hide the window after an
    // exception.
    std::unique_ptr<TfrmProgress> progress;
    try {
        if (!dm || !dm->db.Connected())
            return;
        // The walk reads page texts from the database, not from the open editors, so edits have to
        // be stored first.
        btnSaveProjectClick();
        const QString language = fldTrLanguageEdit ? fldTrLanguageEdit->text() : QString();
        // The language is bound to TrLanguage in the translation queries, so an empty one is
        // refused before anything is opened.
        if (translation && language.isEmpty()) {
            MessageBox(QStringLiteral("There is no language selected"), QString(), MB_OK | MB_ICONINFORMATION);
            return;
        }
        QString folder = translation ? Settings.CurrentTrProjectDataPath : Settings.CurrentProjectDataPath;
        // An empty data path gets no slash, which keeps "Reports" a relative folder instead of one
        // at the root.
        if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        folder += QStringLiteral("Reports");
        // The dialog's link shows the report this run will replace.
        const QString reportFile = folder + QStringLiteral("/LinkAnalysis.rtf");
        TfrmLinkAnalyzer options(LinkAnalyzerIniOf(Settings), this);
        options.ReportFile = reportFile;
        if (translation) {
            options.labThis->setText(LoadStrW(QStringLiteral("IDS_LINK_ANALYZER_HINT1_TR")));
            options.labReportsFolder->setText(
                LoadStrWV(QStringLiteral("IDS_REPORT_SAVED_TO_FOLDER"), QStringLiteral("IDS_TRANSLATION")));
        }
        if (ShowModal(options) != mrOk)
            return;
        const bool brokenOnly = options.xbxBrokenOnly->isChecked();
        const bool currentOnly = options.xbxCheckCurrentOnly->isChecked();

        BusyCursor busy;
        progress = std::make_unique<TfrmProgress>(this);
        progress->SetTitle(LoadStrWDef(QStringLiteral("IDS_LINK_ANALYZER"), QStringLiteral("Link Analyzer")));
        progress->labStatus->setText(LoadStrWDef(QStringLiteral("IDS_TOPICS"), QStringLiteral("Topics")));
        progress->show();
        rvLog->Clear();

        // One checker serves both walks, so its Counts add up over topics and popups and the
        // report can show totals.
        TLinkChecker checker(dm->db, brokenOnly);
        checker.Log = [](const QString &line) { LogMessage(line); };
        std::vector<TLinkAnalysisPage> pages;
        Connection &pageDb = translation ? dm->dbTr : dm->db;
        const RVStyle &styles = rvScroll->Style();
        // Appends one entry to pages for each tree node that has a record. Topics and popups
        // differ only in the query, the columns read and the title field.
        auto walk = [&](bool popup, VirtualTree *tree) {
            DataSet &x = dm->dsX;
            // dsX is shared with other commands and may still be open on another query, so it is
            // closed before its connection changes.
            x.Close();
            x.SetConnection(&pageDb);
            QString sql;
            if (translation)
                sql = popup ? QStringLiteral("select * from TranslatedPopups where TrLanguage=:X")
                            : QStringLiteral("select * from TranslatedTopics where TrLanguage=:X AND ReferencedProject = 0");
            else
                sql = popup ? QStringLiteral("select * from Popups") : QStringLiteral("select * from Topics WHERE ReferencedProject = 0");
            x.SetCommandText(sql);
            // Only the translation queries contain :X, so the parameter is set for them alone.
            if (translation)
                x.ParamByName(QStringLiteral("X")).SetValue(language);
            x.Open();
            LogMessage(QStringLiteral("dm.dsX.CommandText=") + sql);
            LogMessage(QStringLiteral("dm.dsX.RecordCount=") + QString::number(x.RecordCount()));
            // A topic has two stored regions, the nonscrolling one and then the main one. A popup
            // has a single region, which is why its only column is the first and the second is
            // left unread.
            const char16_t *first = translation ? (popup ? u"RVTranslation" : u"RVNonscrollTranslation") : (popup ? u"RV" : u"RVNonscroll");
            const char16_t *second = translation ? u"RVTranslation" : u"RV";
            // Going by the tree and locating each record gives the report the tree's page order,
            // whatever order the query returns.
            for (int id : PageIds(*this, tree, currentOnly)) {
                QApplication::processEvents();
                // The topic queries leave out rows with a nonzero ReferencedProject, so the nodes
                // of such pages end up here: they are logged and passed over.
                if (!x.Locate(QStringLiteral("ID"), id)) {
                    LogMessage((popup ? QStringLiteral("Could not locate dm.dsPGeneric record: ")
                                      : QStringLiteral("Could not locate dm.X record: ")) +
                               QString::number(id));
                    continue;
                }
                TLinkAnalysisPage page;
                page.Popup = popup;
                const QString title =
                    x.FieldByName(translation && !popup ? u"TranslatedTitle" : u"Title").AsString();
                page.Title = title;
                progress->labStatus->setText(title);
                LogMessage(title);
                QString error;
                const QByteArray a = x.FieldByName(QStringView(first)).AsBytes();
                const QByteArray b = popup ? QByteArray() : x.FieldByName(QStringView(second)).AsBytes();
                RVDocument doc = JoinPageRegions(a, b, styles, &error);
                // A reading error is logged without dropping the page: whatever document came back
                // is still checked.
                if (!error.isEmpty())
                    SiMain().LogError((popup ? QStringLiteral("FillRvWithPopupData exception: ")
                                             : QStringLiteral("FillRvWithTopicData exception: ")) +
                                      error);
                checker.CollectPageLinks(doc, x.FieldByName(u"ContextString").AsString(), page.Links);
                for (const TReportedLink &l : page.Links)
                    LogMessage(QStringLiteral("  ") + l.Kind + QStringLiteral(" LinkText=") + l.Text +
                               QStringLiteral(", LinksTo=") + l.Target + QStringLiteral(", Analysis=") + l.Analysis);
                pages.push_back(std::move(page));
            }
            x.Close();
        };
        walk(false, vtC);
        // With the current-page option both trees still count, so the focused topic and the
        // focused popup are both checked. The flag also tells BuildLinkReport whether popups took
        // part.
        const bool popups = vtP && vtP->TotalCount() > 0;
        if (popups)
            walk(true, vtP);

        TLinkReportTexts texts;
        const QString project = fldProjectEdit ? fldProjectEdit->text() : QString();
        // For a project "Guide" the title reads "Link Analyzer [Guide]", and for its German
        // translation "Link Analyzer [Guide] German".
        texts.Title = LoadStrWDef(QStringLiteral("IDS_LINK_ANALYZER"), QStringLiteral("Link Analyzer")) +
                      QStringLiteral(" [") + project + (translation ? QStringLiteral("] ") + language : QStringLiteral("]"));
        texts.DateTime = QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
        RVDocument report = BuildLinkReport(pages, checker.Counts, texts, popups);
        progress->hide();
        // The report's items refer to its own style table, so that table is set before the
        // document is loaded.
        rvLog->SetStyle(report.StylePtr());
        rvLog->LoadDocument(report);
        rvLog->Format();

        // mkpath also creates missing parent folders and accepts a folder that already exists.
        QDir().mkpath(folder);
        LastLinkAnalysisFile = reportFile;
        RVRtfWriter::SaveRTF(rvLog->GetDocument(), LastLinkAnalysisFile);

        RVAControlPanel1.SetDefaultControl(rvLog);
        // A preview installed from outside takes precedence; when none is set, the report goes
        // directly to the print preview.
        if (ShowLinkAnalysisPreview) {
            ShowLinkAnalysisPreview(*rvLog);
        } else {
            RVPrint print;
            print.AssignSource(rvLog->GetDocument());
            print.Preview(this, LoadStrWDef(QStringLiteral("IDS_LINK_ANALYZER"), QStringLiteral("Link Analyzer")));
        }
        RVAControlPanel1.SetDefaultControl(ActiveEditor);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuLinkAnalyzerClick exception: ") + What(e));
    }
    // Cleanup has its own try block, so it runs after a failed analysis too and its own failure is
    // only logged.
    try {
        if (progress)
            progress->hide();
        rvLog->Clear();
        dm->dsX.Close();
        // A translation walk leaves dsX on dbTr; the next user of the shared dataset expects the
        // project database.
        dm->dsX.SetConnection(&dm->db);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuLinkAnalyzerClick exception: ") + What(e));
    }
}

} // namespace qv
