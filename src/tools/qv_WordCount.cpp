// "Word Count".

#include "tools/qv_WordCount.h"

#include "common/KxIni.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "data/qv_DataHost.h"
#include "data/qv_PropertyNumbers.h"
#include "data/qv_dm.h"
#include "editor/qv_WordLists.h"
#include "host/qv_MainHost.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/formats/RVRtfWriter.h"
#include "platform/system/Process.h"
#include "tools/qv_WordCountReport.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

namespace {
QString WordCountText(const char *key, const char *def) { return LoadStrWDef(QLatin1String(key), QLatin1String(def)); }
} // namespace

// Builds a column of read-only number fields above a row of buttons. The number fields stay empty
// until LoadStoredCounts or btnRefreshClick fills them; nothing is counted on opening.
TfrmWordCount::TfrmWordCount(QWidget *parent, TMainHost *host) : QDialog(parent), Host(host)
{
    setObjectName(QStringLiteral("TfrmWordCount"));
    try {
        setWindowTitle(WordCountText("IDS_WORD_COUNT", "Word Count"));
        auto *main = new QVBoxLayout(this);
        grp = new QGroupBox(this);
        grp->setObjectName(QStringLiteral("grp"));
        auto *form = new QFormLayout(grp);
        // Takes the member pointer by reference, so one call creates the field, stores it in the
        // dialog and adds its captioned row. The order of the calls below is the order of the rows
        // on screen.
        auto field = [this, form](QLineEdit *&f, const char *name, const char *key, const char *def) {
            f = new QLineEdit(grp);
            f->setObjectName(QLatin1String(name));
            f->setReadOnly(true);
            f->setAlignment(Qt::AlignRight);
            form->addRow(WordCountText(key, def) + QStringLiteral(":"), f);
        };
        field(fldStatsTopicsBase, "fldStatsTopicsBase", "IDS_TOPICS", "Topics");
        field(fldStatsPopupsBase, "fldStatsPopupsBase", "IDS_POPUPS", "Popups");
        field(fldStatsIndexBase, "fldStatsIndexBase", "IDS_INDEX", "Index");
        field(fldStatsVariablesBase, "fldStatsVariablesBase", "IDS_VARIABLES", "Variables");
        field(fldStatsGeneralBase, "fldStatsGeneralBase", "IDS_GENERAL", "General");
        field(fldStatsDocBase, "fldStatsDocBase", "IDS_DOCUMENTATION", "Documentation");
        field(fldStatsWebBase, "fldStatsWebBase", "IDS_WEBSITE", "Website");
        field(fldStatsStringsBase, "fldStatsStringsBase", "IDS_STRINGS", "Strings");
        field(fldStatsTotalBase, "fldStatsTotalBase", "IDS_TOTAL", "Total");
        // Placeholder text; LoadStoredCounts and btnRefreshClick replace it with the translated
        // caption followed by the moment of the count.
        labLastUpdated = new QLabel(QStringLiteral("Last Updated:"), grp);
        labLastUpdated->setObjectName(QStringLiteral("labLastUpdated"));
        form->addRow(labLastUpdated);
        main->addWidget(grp);
        auto *buttons = new QHBoxLayout;
        btnHelp = new QPushButton(QStringLiteral("?"), this);
        btnHelp->setObjectName(QStringLiteral("btnHelp"));
        // The ampersand is put before the translated text, so its first letter becomes the
        // shortcut: "View Details" gives Alt+V. The text for Close carries its own ampersand
        // instead.
        btnDetails = new QPushButton(QStringLiteral("&") + WordCountText("IDS_VIEW_DETAILS", "View Details"), this);
        btnDetails->setObjectName(QStringLiteral("btnDetails"));
        btnRefresh = new QPushButton(QStringLiteral("&") + WordCountText("IDS_REFRESH", "Refresh"), this);
        btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
        btnCancel = new QPushButton(WordCountText("IDS_CLOSE", "&Close"), this);
        btnCancel->setObjectName(QStringLiteral("btnCancel"));
        buttons->addWidget(btnHelp);
        buttons->addWidget(btnDetails);
        buttons->addWidget(btnRefresh);
        buttons->addStretch(1);
        buttons->addWidget(btnCancel);
        main->addLayout(buttons);
        connect(btnDetails, &QPushButton::clicked, this, [this] { btnDetailsClick(); });
        connect(btnRefresh, &QPushButton::clicked, this, [this] { btnRefreshClick(); });
        connect(btnHelp, &QPushButton::clicked, this, [this] { btnHelpClick(); });
        connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrOk); });
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("TfrmWordCount.FormCreate exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmWordCount::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfrmWordCount::FormShow() { btnHelp->setToolTip(WordCountText("IDS_HELP", "Help")); }

void TfrmWordCount::btnHelpClick()
{
    // Without a host the button does nothing.
    if (Host)
        Host->ShowHelpContext(10310);
}

// Shows the results of an earlier count without counting again. The property callback takes an
// offset from 0 to 10, laid out as btnRefreshClick stores them: 0 to 7 are the area counts in
// field order, 8 the moment, 9 the report path and 10 the total. Changing this layout means
// changing both methods.
void TfrmWordCount::LoadStoredCounts(const std::function<QString(int)> &property)
{
    QLineEdit *fields[] = {fldStatsTopicsBase,  fldStatsPopupsBase, fldStatsIndexBase,
                           fldStatsVariablesBase, fldStatsGeneralBase, fldStatsDocBase,
                           fldStatsWebBase,      fldStatsStringsBase};
    for (int i = 0; i < 8; ++i)
        fields[i]->setText(FormatWordCount(StoredWordCount(property(i))));
    // The total sits at offset 10, not 8, because the moment and the report path come directly
    // after the eight areas.
    fldStatsTotalBase->setText(FormatWordCount(StoredWordCount(property(10))));
    labLastUpdated->setText(WordCountText("IDS_LAST_UPDATED", "Last Updated") + QStringLiteral(": ") + property(8));
    ReportFileName = property(9);
    // Only an empty path is ruled out here; whether the file still exists is tested at the click.
    btnDetails->setEnabled(!ReportFileName.isEmpty());
}

void TfrmWordCount::btnDetailsClick()
{
    try {
        if (ReportFileName.isEmpty())
            return;
        // The report may have been deleted or moved since it was written. The button then goes
        // grey until a refresh writes a new report or LoadStoredCounts runs again.
        if (!QFileInfo::exists(ReportFileName)) {
            btnDetails->setEnabled(false);
            return;
        }
        ShellOpen(ReportFileName);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnDetailsClick exception: ") + QString::fromUtf8(e.what()));
    }
}

// Counts the words anew, writes the report and stores the results. The properties are written only
// after counting and saving have succeeded, so an exception in either leaves the stored counts as
// they were, although the fields on screen may already show new numbers.
void TfrmWordCount::btnRefreshClick()
{
    if (!Host || !Host->DataModule())
        return;
    // True exactly while the wait cursor is set. Override cursors form a stack, so each one set
    // must be restored once, whether the work finishes or throws.
    bool busy = false;
    try {
        LogMessage(QStringLiteral("Word Stats"));
        // Runs before the count so that pending edits are saved first, and before the wait cursor
        // is set, so a failure here has no cursor to restore.
        Host->SaveAll();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        busy = true;
        Tdm *data = Host->DataModule();
        TDataHost &d = Host->Data();
        // Taken once and used for the count, the report's file name and the displayed and stored
        // moment, so that these agree.
        const QDateTime now = QDateTime::currentDateTime();

        TWordCountInput in;
        in.Translation = TranslationMode;
        in.Project = d.fldProject;
        in.TrLanguage = d.fldTrLanguage;
        in.HelpTitle = d.fldHelpTitle;
        in.Copyright = d.GetProjectProperty(26);
        in.ProjectDb = &data->db;
        // Falls back to the project's database when no translation database is connected, so the
        // pointer is never null.
        in.TranslationDb = data->dbTr.Connected() ? &data->dbTr : &data->db;
        in.Now = now;
        in.Log = [](const QString &s) { LogMessage(s); };
        in.ProcessMessages = [] { ProcessMessages(); };
        using T = TMainHost::Tree;
        // Collects the table IDs of a tree in the order TreeOrder returns its nodes.
        auto ids = [this](T tree) {
            std::vector<int> out;
            for (const TMainHost::TreeNode &n : Host->TreeOrder(tree))
                out.push_back(n.Record.TableID);
            return out;
        };
        // The project's own trees are read in both modes. When translating, they supply only the
        // three project totals, while the IDs to count come from the translation trees.
        const auto projectTopics = Host->TreeOrder(T::Contents);
        const auto projectPopups = Host->TreeOrder(T::Popups);
        const auto projectIndex = Host->TreeOrder(T::Index);
        in.ProjectTopics = int(projectTopics.size());
        in.ProjectPopups = int(projectPopups.size());
        in.ProjectKeywords = int(projectIndex.size());
        if (TranslationMode) {
            in.TopicIDs = ids(T::TrTopics);
            in.PopupIDs = ids(T::TrPopups);
            // An optional callback; when it is not set, the keyword list stays empty.
            if (TranslatedKeywords)
                in.Keywords = TranslatedKeywords();
        } else {
            for (const auto &n : projectTopics)
                in.TopicIDs.push_back(n.Record.TableID);
            for (const auto &n : projectPopups)
                in.PopupIDs.push_back(n.Record.TableID);
            // Index entries keep their keyword in SecondText.
            for (const auto &n : projectIndex)
                in.Keywords << n.Record.SecondText;
        }
        TWordCountResult result = CountProjectWords(in);

        // The order must match the area indexes of result.Totals, and waCount must not exceed
        // these eight entries.
        QLineEdit *fields[] = {fldStatsTopicsBase,  fldStatsPopupsBase, fldStatsIndexBase,
                               fldStatsVariablesBase, fldStatsGeneralBase, fldStatsDocBase,
                               fldStatsWebBase,      fldStatsStringsBase};
        for (int a = 0; a < waCount; ++a)
            fields[a]->setText(FormatWordCount(result.Totals[a]));
        fldStatsTotalBase->setText(FormatWordCount(result.Total));

        // The report file, named by the moment.
        QString folder = TranslationMode && kxIni ? kxIni->CurrentTrProjectDataPath : kxIni ? kxIni->CurrentProjectDataPath : QString();
        // Reached without kxIni or with an empty data path. A project file /work/manual.abc gives
        // /work, and the steps below turn that into /work/Reports.
        if (folder.isEmpty())
            folder = QFileInfo(Host->ProjectFile()).absolutePath();
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        folder += QStringLiteral("Reports");
        // Creates missing parent folders too, and succeeds when the folder already exists.
        QDir().mkpath(folder);
        // A reference into result, so the lines added below go into the same document that is
        // saved and later passed to ShowReport.
        RVDocument &report = result.Report;
        report.AddNL(QStringLiteral(" "), 3, 0);
        report.AddNL(WordCountText("IDS_THIS_REPORT_HAS_BEEN_SAVED_TO", "This Report has been saved to:"), 3, 0);
        // The path is needed before saving because the report states its own location in its last
        // line.
        const QString path = folder + QLatin1Char('/') + WordCountReportName(WordCountText("IDS_WORD_COUNT", "Word Count"), now);
        report.AddNL(path, 3, 0);
        RVRtfWriter::SaveRTF(report, path);
        ReportFileName = path;
        btnDetails->setEnabled(true);
        const QString moment = WordCountDateTime(now);
        labLastUpdated->setText(WordCountText("IDS_LAST_UPDATED", "Last Updated") + QStringLiteral(": ") + moment);

        // Offsets 0 to 7 take the field texts as displayed; 8 to 10 take the moment, the path and
        // the total. LoadStoredCounts turns the number texts back through StoredWordCount.
        QString values[11];
        for (int a = 0; a < waCount; ++a)
            values[a] = fields[a]->text();
        values[8] = moment;
        values[9] = path;
        values[10] = fldStatsTotalBase->text();
        for (int i = 0; i < 11; ++i) {
            // Translation counts go to the translation project's own properties, so they do not
            // overwrite those of the project.
            if (TranslationMode)
                d.SetTrProjectProperty(tp::WordCountBase + i, values[i]);
            else
                d.SetProjectProperty(pp::WordCountBase + i, values[i]);
        }
        // Restored before ShowReport, so the report does not open under a wait cursor. Clearing
        // the flag stops a second restore below if ShowReport throws.
        QApplication::restoreOverrideCursor();
        busy = false;
        if (ShowReport)
            ShowReport(report);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("Word Stats exception: ") + QString::fromUtf8(e.what()));
    }
    // Reached with the flag still set only when an exception cut the work short.
    if (busy)
        QApplication::restoreOverrideCursor();
}

} // namespace qv
