// Format > Global Changes: the wizard, then the chosen change on the stored text of every
// page of the project or of the current translation, after an optional backup and with
// optional restore points; the variable replacement also rewrites contents titles and index
// keywords and writes its report.

#include "mainwindow/qv_Main.h"

#include "common/KxIni.h"
#include "common/mz_IniFuncs.h"
#include "common/qv_Log.h"
#include "common/qv_Progress.h"
#include "common/qv_UITexts.h"
#include "data/qv_dm.h"
#include "dialogs/qv_HotImage.h"
#include "import/qv_PostBatch.h"
#include "pages/qv_PageNodeData.h"
#include "platform/database/DataSet.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RVStream.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/richtext/formats/RVRtfWriter.h"
#include "platform/system/Exception.h"
#include "platform/system/Paths.h"
#include "platform/tree/VirtualTree.h"
#include "translation/qv_MainTrIndex.h"
#include "translation/qv_TrXmlFiles.h"
#include "tools/qv_FormatGlobalChanges.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include "platform/system/CheckedFile.h"
#include <QTabWidget>

namespace qv {

namespace {

// Gathers the ids in tree order before any page is loaded, so the walks hold plain numbers and no
// node pointers while pages are processed. A null tree gives an empty list, and the loops over it
// then do nothing; nodes without a record are left out.
std::vector<int> IdsOf(VirtualTree *tree)
{
    std::vector<int> ids;
    if (tree)
        for (PVirtualNode n = tree->GetFirst(); n; n = tree->GetNext(n))
            if (const TPageNodeData *rec = tree->GetNodeData<TPageNodeData>(n))
                ids.push_back(rec->TableID);
    return ids;
}

// The report of the variable run: a heading, a blue line, then one line per check and change.
class TVariableLog {
public:
    TVariableLog() : m_doc(std::make_shared<RVStyle>(RVStyle::MakeDefault()))
    {
        // The heading is a changed copy of style 0. Style 0 itself stays as it was, because Line
        // writes the body text with it.
        RVTextStyle heading = m_doc.Style().TextStyles[0];
        heading.Style = fsBold;
        heading.Size = 12;
        // Add gives the index of the new style, which Heading passes with its text. It refers to
        // this document's own style table, so the document must be shown with that table.
        m_heading = m_doc.Style().TextStyles.Add(heading);
    }
    void Heading(const QString &text)
    {
        m_doc.AddNL(text, m_heading, 0);
        RVBreakInfo line;
        line.Width = 1;
        line.Color = kColorBlue;
        m_doc.AddBreak(0, line);
    }
    void Line(const QString &text) { m_doc.AddNL(text, 0, 0); }
    const RVDocument &Document() const { return m_doc; }

private:
    RVDocument m_doc;
    int m_heading = 0;
};

// "ConvertProjectToUnicode" / "ConvertTranslationToUnicode": every text style of both regions
// becomes Unicode; item texts are wide text in the model already.
TPageOperation GlobalUnicodeOperation()
{
    // A region the page does not have arrives as null and is skipped. A region that is present is
    // reported as changed even if its styles were Unicode already, since the flag does not depend
    // on what the conversion found.
    return [](TPageRegions &r) {
        TPageChange change;
        if (r.Header) {
            ConvertDocumentToUnicode(*r.Header);
            change.Header = true;
        }
        if (r.Main) {
            ConvertDocumentToUnicode(*r.Main);
            change.Main = true;
        }
        return change;
    };
}

// The date and time as the report's heading and file name show them.
QString MomentText(const QDateTime &when) { return QLocale::system().toString(when, QLocale::ShortFormat); }

} // namespace

// Runs in a fixed order: save, wizard, optional backup, the change on the pages, then a return to
// the first topic with a closing message. The lambdas in the middle are the shared building
// blocks, and the switch at the end only combines them. Any std::exception on the way ends in the
// handler at the bottom, which logs it and tells the user.
void TfrmMain::mnuFormatGlobalChangesClick()
{
    // A save that is under way makes the command do nothing, without a message.
    if (PageSaveInProgress || BO_SAVING)
        return;
    TfrmProgress *previousProgress = frmProgress;
    const bool previousRestorePoints = CascadeRestorePoints;
    // Declared before the restore object on purpose. Locals are destroyed in reverse order, so
    // frmProgress is set back first and the box is freed after that; the other way round the
    // global would point to a deleted box for a moment. Standing outside the try block, the box is
    // also still there for the catch handler.
    std::unique_ptr<TfrmProgress> progress;
    struct Restore {
        TfrmMain &f;
        TfrmProgress *progress;
        bool restorePoints;
        ~Restore()
        {
            frmProgress = progress;
            f.CascadeRestorePoints = restorePoints;
        }
    } restore{*this, previousProgress, previousRestorePoints};
    try {
        // The changes work on the stored text of the pages, so what is still in the editors has to
        // be saved before anything else happens.
        btnSaveProjectClick();
        if (!dm || !dm->db.Connected() || !kxIni)
            return;
        // An open dataset is requeried so that it shows the rows just saved; a closed one is
        // opened.
        dm->dsT.Active() ? dm->dsT.Requery() : dm->dsT.Open();
        const QString ini = kxIni->IniFile;
        // Remembered now because the endings switch tabs later. It decides which editor gets the
        // formatting actions back and, in the default branch of the switch, whether the
        // translation or the project is changed.
        const bool translationShown = pcMain && tsTranslations && pcMain->currentWidget() == tsTranslations;

        TfrmFormatGlobalChanges wizard(this);
        // The box exists from here on but stays hidden while the wizard is open; it is shown only
        // after the wizard has been accepted.
        progress = std::make_unique<TfrmProgress>(this);
        frmProgress = progress.get();
        // An empty language field counts as no translation being loaded, and the translation's
        // Unicode conversion then cannot be ticked.
        wizard.TranslationLoaded = !fldTrLanguage.isEmpty();
        wizard.xbxConvertTranslationToUnicode->setEnabled(wizard.TranslationLoaded);
        wizard.ActionsPanel = &RVAControlPanel1;
        wizard.PrepareImage = [this](RVControl &control) {
            // The wizard may hand over any control; those that are not hot images are left as they
            // are.
            auto *image = dynamic_cast<TqvHotImage *>(&control);
            if (!image)
                return;
            // Image clicks and dock moves in the sample go to the same handlers of the main window
            // that serve its own images. The lambda keeps this window's pointer, so the wizard
            // must not outlive the window, which holds because it is a local here.
            image->OnClick = [this](TqvHotImage *i) { hsTemplateClick(i); };
            image->OnEndDock = [this](TqvHotImage *i) { hsTemplateEndDock(i); };
            if (hsTemplate) {
                image->SetProperty(QStringLiteral("Cursor"), hsTemplate->Property(QStringLiteral("Cursor")));
                image->SetProperty(QStringLiteral("HotSpotCursor"), hsTemplate->Property(QStringLiteral("HotSpotCursor")));
            }
            image->PopupMenu = nullptr;
        };
        wizard.LoadSettings(ini);
        const int result = ShowModal(wizard);
        // The sample editor had the formatting actions; they go back to the window's editor.
        RVAControlPanel1.SetDefaultControl(translationShown && ActiveTrEditor ? ActiveTrEditor : ActiveEditor);
        if (result != mrOk)
            return;

        // Settings are written only after OK, so a cancelled wizard leaves the stored ones as they
        // were.
        wizard.SaveSettings(ini);
        // Holds for this run only; the restore object puts the former value back on every way out,
        // exceptions included.
        CascadeRestorePoints = wizard.xbxRestorePoints->isChecked();
        // The walks below do not look for a cancel request, so the button is not offered.
        progress->btnCancelCompile->hide();
        progress->SetTitle(LoadStrWDef(QStringLiteral("IDS_2_PROCESSING"), QStringLiteral("Processing")) + QStringLiteral("..."));
        progress->labStatus->clear();
        progress->show();
        // Lets the box paint itself before the long work starts on this same thread.
        ProcessMessages();

        // The trailing slash lets the folder names be appended directly: "Data/" gives
        // "Data/Reports" and "Data/Misc".
        const QString dataPath = IncludeTrailingSlash(kxIni->CurrentProjectDataPath);
        auto backup = [&] {
            // The tick is tested here, so each branch can call this without a condition. Every
            // branch must call it before its first page is written.
            if (!wizard.xbxBackup->isChecked())
                return;
            progress->labStatus->setText(QStringLiteral("Backing up Project..."));
            progress->repaint();
            ProcessMessages();
            // A failing backup raises: no page is changed after it.
            BackupProjectNow(QString());
        };
        // One journal for a walk (a commit per page made long runs wait on the disk); a page
        // that fails is left as stored and what the others wrote is kept all the same.
        auto walkProject = [this](const TPageOperation &op) {
            // Kind 1 stands for topics and kind 0 for popups, in this walk and in the others. One
            // commit covers both loops.
            TPostBatch batch(dm->db);
            for (int id : IdsOf(vtC))
                LoadTopicHidden(1, id, op);
            for (int id : IdsOf(vtP))
                LoadTopicHidden(0, id, op);
            batch.Commit();
        };
        // The topic tree is a parameter because the callers use different ones: the Unicode
        // conversion passes vtTrC, the other operations vtTrT. Popups come from vtTrP in both
        // cases, and the journal is on the translation's database, not the project's.
        auto walkTranslation = [this](VirtualTree *topics, const TPageOperation &op) {
            TPostBatch batch(dm->dbTr);
            for (int id : IdsOf(topics))
                LoadranslationTopicHidden(1, id, op);
            for (int id : IdsOf(vtTrP))
                LoadranslationTopicHidden(0, id, op);
            batch.Commit();
        };
        auto projectEnding = [this, &progress] {
            if (pcMain && tsContentsTopics)
                pcMain->setCurrentWidget(tsContentsTopics);
            if (pcLeft && tsC)
                ShowPageListLayout(tsC);
            if (vtC)
                if (PVirtualNode first = vtC->GetFirst()) {
                    vtC->ClearSelection();
                    // With both ids at -1 no topic counts as the current one when the focus
                    // handler runs, not even if the first topic was on screen before the run and
                    // now has changed text in the database.
                    I_V5_CURRENTLY_LOADED_TOPIC_ID = -1;
                    CurrentTopicID = -1;
                    vtC->SetFocusedNode(first);
                    vtC->SetSelected(first, true);
                    vtCFocusChanged();
                }
            // The box is hidden before the message, so it does not stand beside a question that
            // waits for the user.
            progress->hide();
            WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_GLOBAL_CHANGES_COMPLETED_SUCCESSFULLY"),
                           QString(), MB_OK | MB_ICONINFORMATION);
        };
        auto translationEnding = [this, &progress] {
            if (pcMain && tsTranslations)
                pcMain->setCurrentWidget(tsTranslations);
            if (pcTrContents && tsTrContents)
                pcTrContents->setCurrentWidget(tsTrContents);
            if (pcTrC && tsTrNav)
                pcTrC->setCurrentWidget(tsTrNav);
            // The same return to the start as for the project, but on vtTrT, whichever tree was
            // walked.
            if (vtTrT)
                if (PVirtualNode first = vtTrT->GetFirst()) {
                    vtTrT->ClearSelection();
                    I_TR_CURRENT_TOPIC_ID = -1;
                    vtTrT->SetFocusedNode(first);
                    vtTrT->SetSelected(first, true);
                    vtTrTFocusChanged(vtTrT, first);
                }
            progress->hide();
            WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_GLOBAL_CHANGES_COMPLETED_SUCCESSFULLY"),
                           QString(), MB_OK | MB_ICONINFORMATION);
        };

        const TGlobalOperation op = wizard.Operation();
        // Logged before the work begins, so the log names the operation even if it fails halfway.
        LogMessage(QStringLiteral("Global Changes: ") + GlobalOperationName(op));
        switch (op) {
        case TGlobalOperation::ReplaceTextWithVariable: {
            const QString text = wizard.fldVText->text();
            const QString token = wizard.VariableToken();
            const bool header = wizard.xbxVNonscroll->isChecked(), mainText = wizard.xbxVScroll->isChecked();
            // Without a loaded translation the project is used even if its box is not ticked. This
            // one value then picks the database, trees, datasets and field names in all the steps
            // below, so they cannot mix the two sides.
            const bool project = wizard.xbxVCurrentProject->isChecked() || fldTrLanguage.isEmpty();
            backup();
            // Taken once, so that the heading and the file name of the report carry the same
            // moment however long the run takes.
            const QDateTime now = QDateTime::currentDateTime();
            TVariableLog log;
            log.Heading(LoadStrWDef(QStringLiteral("IDS_GLOBAL_CHANGES"), QStringLiteral("Global Changes")) +
                        QStringLiteral(" - ") + LoadStrWDef(QStringLiteral("IDS_VARIABLES"), QStringLiteral("Variables")) +
                        QLatin1Char(' ') + MomentText(now));
            // Marks the checks of a translation run: with "French" loaded the line reads "Checking
            // Topics [French]", in a project run just "Checking Topics".
            const QString suffix = project ? QString() : QStringLiteral(" [") + fldTrLanguage + QLatin1Char(']');
            auto checking = [&](const char *key, const char *def) {
                log.Line(QStringLiteral("Checking ") + LoadStrWDef(QLatin1String(key), QLatin1String(def)) + suffix);
            };
            // The operation for one area: the log line names the page the frame is on.
            auto pagesOp = [&](DataSet &ds, const char16_t *titleField) {
                // The dataset is captured by reference and its title is read only when the
                // callback fires, so the line shows the row the dataset stands on at that time.
                // The log is also held by reference; the operation must therefore not be kept
                // beyond this case.
                return GlobalReplaceWithVariableOperation(text, token, header, mainText, [&ds, titleField, &log] {
                    log.Line(QStringLiteral("    Inserted Variable in Title [") + ds.FieldByName(titleField).AsString() +
                             QLatin1Char(']'));
                });
            };
            // One journal spans pages, contents titles and keywords. It is an optional so that it
            // can be closed by hand before the report is written.
            std::optional<TPostBatch> batch;
            batch.emplace(project ? dm->db : dm->dbTr);
            // The pages of one area: the project's tree and rows, or the translation's.
            auto pages = [&](int kind, VirtualTree *projectTree, VirtualTree *trTree) {
                // Two choices give four datasets. For example, a translation run with kind 0 works
                // on dsTrP, names pages by TranslatedTitle and takes its ids from vtTrP.
                DataSet &ds = project ? (kind == 1 ? dm->dsT : dm->dsP) : (kind == 1 ? dm->dsTrT : dm->dsTrP);
                const TPageOperation o = pagesOp(ds, project ? u"Title" : u"TranslatedTitle");
                for (int id : IdsOf(project ? projectTree : trTree))
                    project ? LoadTopicHidden(kind, id, o) : LoadranslationTopicHidden(kind, id, o);
            };
            if (wizard.xbxVTopics->isChecked()) {
                checking("IDS_TOPICS", "Topics");
                pages(1, vtC, vtTrC);
            }
            if (wizard.xbxVPopups->isChecked()) {
                checking("IDS_POPUPS", "Popups");
                pages(0, vtP, vtTrP);
            }
            if (wizard.xbxVContents->isChecked()) {
                checking("IDS_CONTENTS", "Contents");
                // The first tree is searched and changed; the second shows the same topics and
                // only receives the new titles. For the project these are vtC and vtNav, for the
                // translation vtTrT and vtTrC.
                VirtualTree *tree = project ? vtC : vtTrT;
                VirtualTree *other = project ? vtNav : vtTrC;
                DataSet &ds = project ? dm->dsT : dm->dsTrT;
                const char16_t *field = project ? u"Title" : u"TranslatedTitle";
                // Locate below needs an open dataset.
                if (!ds.Active())
                    ds.Open();
                if (tree) {
                    tree->BeginUpdate();
                    for (PVirtualNode n = tree->GetFirst(); n; n = tree->GetNext(n)) {
                        TPageNodeData *rec = tree->GetNodeData<TPageNodeData>(n);
                        if (!rec)
                            continue;
                        // An empty optional means there was nothing to replace: the title gets no
                        // report line and its row is not touched.
                        const std::optional<QString> changed = ReplaceFirstOccurrence(rec->Title, text, token);
                        if (!changed)
                            continue;
                        // Written before the assignment below, so the report names the old title,
                        // by which the user knows the topic.
                        log.Line(QStringLiteral("    Inserted Variable in Contents Title [") + rec->Title + QLatin1Char(']'));
                        rec->Title = *changed;
                        tree->SetText(n, *changed);
                        // The title is held in the record, the node, the row and the second tree,
                        // and all are set here so that they agree. The row is edited only if
                        // Locate found it; otherwise Edit would act on whatever row happens to be
                        // current.
                        if (ds.Locate(QStringLiteral("ID"), rec->TableID)) {
                            ds.Edit();
                            ds.FieldByName(field).SetAsString(*changed);
                            ds.Post();
                        }
                        if (other)
                            if (PVirtualNode o = GetNodeWithID(other, rec->TableID))
                                if (TPageNodeData *orec = other->GetNodeData<TPageNodeData>(o)) {
                                    orec->Title = *changed;
                                    other->SetText(o, *changed);
                                }
                    }
                    tree->EndUpdate();
                    if (other)
                        other->viewport()->update();
                }
            }
            if (wizard.xbxVIndex->isChecked()) {
                checking("IDS_INDEX", "Index");
                // The translation's index tree belongs to another window, which may not exist. The
                // tree is then null and no keyword is changed, though the check is already in the
                // report.
                VirtualTree *tree = project ? vtI : (frmMainTrIndex ? frmMainTrIndex->vtTrI : nullptr);
                DataSet &ds = project ? dm->dsK : dm->dsTrK;
                if (!ds.Active())
                    ds.Open();
                if (tree) {
                    tree->BeginUpdate();
                    for (PVirtualNode n = tree->GetFirst(); n; n = tree->GetNext(n)) {
                        TPageNodeData *rec = tree->GetNodeData<TPageNodeData>(n);
                        if (!rec)
                            continue;
                        // Index entries keep their keyword in SecondText and as the node's text.
                        const QString old = rec->SecondText;
                        // The old keyword was copied first because SecondText is overwritten
                        // below, while the report line and the :O value of the UPDATE still need
                        // the old wording.
                        const std::optional<QString> changed = ReplaceFirstOccurrence(old, text, token);
                        if (!changed)
                            continue;
                        log.Line(QStringLiteral("    Inserted Variable in Keyword [") + old + QLatin1Char(']'));
                        rec->SecondText = *changed;
                        tree->SetText(n, *changed);
                        if (ds.Locate(QStringLiteral("ID"), rec->TableID)) {
                            ds.Edit();
                            ds.FieldByName(project ? u"Keyword" : u"KeywordTranslated").SetAsString(*changed);
                            ds.Post();
                        }
                        // The pages' keyword rows follow, matched exactly (letter case too).
                        if (project)
                            dm->db.Execute(QStringLiteral("UPDATE KeysTopics SET Keyword = :N WHERE Keyword = :O COLLATE BINARY"),
                                           {{QStringLiteral("N"), *changed}, {QStringLiteral("O"), old}});
                    }
                    tree->EndUpdate();
                }
                // The UPDATE above went straight to the table, past this dataset, so an open dsKT
                // has to read its rows again.
                if (project && dm->dsKT.Active())
                    dm->dsKT.Requery();
            }
            // Commit and close come before the report, so a failure while writing the file finds
            // the changes already committed.
            if (batch)
                batch->Commit();
            batch.reset();
            // The report, in the project's Reports folder.
            QString moment = MomentText(now);
            // The short local format can contain colons and slashes, which file names cannot hold:
            // a time of 9:05 becomes 9-05.
            moment.replace(QLatin1Char(':'), QLatin1Char('-')).replace(QLatin1Char('/'), QLatin1Char('-'));
            const QString folder = dataPath + QStringLiteral("Reports");
            QDir().mkpath(folder);
            const QString file = folder + QStringLiteral("/Global Changes - Variables ") + moment + QStringLiteral(".rtf");
            rvLog->Clear();
            // The style table must go in before the document, since the items refer to their
            // styles by index and the heading's index exists only in the log's table.
            rvLog->SetStyle(log.Document().StylePtr());
            rvLog->LoadDocument(log.Document());
            rvLog->Format();
            RVRtfWriter::SaveRTF(rvLog->GetDocument(), file);
            LogMessage(QStringLiteral("Global Changes report: ") + file);
            projectEnding();
            break;
        }
        case TGlobalOperation::ConvertProjectToUnicode:
            backup();
            walkProject(GlobalUnicodeOperation());
            projectEnding();
            break;
        case TGlobalOperation::ConvertTranslationToUnicode:
            backup();
            walkTranslation(vtTrC, GlobalUnicodeOperation());
            translationEnding();
            break;
        // The remaining operations differ only in how the page operation is built. Backup, walk
        // and ending are shared and stand after the chain of branches.
        default: {
            TPageOperation pageOp;
            if (op == TGlobalOperation::ChangeFontTo) {
                pageOp = GlobalChangeFontOperation(wizard.cmbChangeAllToNewFontname->currentText().trimmed());
            } else if (op == TGlobalOperation::FindTextStyles) {
                const bool header = wizard.xbxFindTextNonscroll->isChecked(), mainText = wizard.xbxFindTextScroll->isChecked();
                TPageOperation find = GlobalFindTextStylesOperation(wizard.FindTextValues(), wizard.ReplaceTextValues());
                // The operation is narrowed by passing null for a region that was not ticked: with
                // only the scrolling text chosen, it gets a null header and the page's main text.
                // The captures are copies, because the lambda is run after this branch and its
                // locals are gone.
                pageOp = [find, header, mainText](TPageRegions &r) {
                    TPageRegions only{header ? r.Header : nullptr, mainText ? r.Main : nullptr};
                    return find(only);
                };
            } else if (op == TGlobalOperation::FindParaStyles) {
                pageOp = GlobalFindParaStylesOperation(wizard.FindParaValues(), wizard.ReplaceParaValues(),
                                                       wizard.xbxFindParaNonscroll->isChecked(),
                                                       wizard.xbxFindParaScroll->isChecked());
            } else if (op == TGlobalOperation::Add) {
                // The sample document: kept for the next wizard, and added to every page.
                const QByteArray rvf = wizard.rv->SaveRVF(false);
                QDir().mkpath(dataPath + QStringLiteral("Misc"));
                CheckedFile out(dataPath + QStringLiteral("Misc/LastGlobalAdd.qv"));
                // A failed open, a short write and a failed commit all raise. This happens before
                // the backup and the walk, so no page has been changed by then.
                if (!out.open(QIODevice::WriteOnly) || out.write(rvf) != rvf.size() || !out.commit())
                    throw Exception(QStringLiteral("The file could not be written: ") + out.fileName());
                // The document is read back from the same bytes that were just saved, so the pages
                // receive exactly what the next wizard will show.
                pageOp = GlobalAddOperation(RVStream::ReadRVF(rvf, RVStyle::MakeDefault()), wizard.AddPlacement(),
                                            wizard.xbxAddToNonscroll->isChecked(), wizard.xbxAddToScroll->isChecked());
            } else {
                // This branch takes every operation not named above. A new value of the enum
                // without its own case or branch would end up deleting from the pages.
                pageOp = GlobalDeleteOperation(wizard.xbxDeleteFromNonscroll->isChecked(),
                                               wizard.xbxDeleteFromScroll->isChecked());
            }
            backup();
            // Both conditions are needed for the translation: its tab was in front when the
            // command began, and a language is loaded. Otherwise the project is walked.
            if (translationShown && !fldTrLanguage.isEmpty()) {
                walkTranslation(vtTrT, pageOp);
                translationEnding();
            } else {
                walkProject(pageOp);
                projectEnding();
            }
            break;
        }
        }
    } catch (const std::exception &e) {
        // Logged first, so the reason is kept even before the message box is answered. The box is
        // still null if the failure came before it was created, for instance while saving.
        SiMain().LogError(QStringLiteral("mnuFormatGlobalChangesClick exception: ") + What(e));
        // The author learns why the run stopped; no page was changed after the failure.
        if (progress)
            progress->hide();
        MessageBox(LoadStrWDef(QStringLiteral("IDS_GLOBAL_CHANGES"), QStringLiteral("Global Changes")) +
                       QStringLiteral(": ") + What(e),
                   LoadStrWDef(QStringLiteral("IDS_INFORMATION"), QStringLiteral("Information")), MB_OK | MB_ICONERROR);
    }
}

} // namespace qv
