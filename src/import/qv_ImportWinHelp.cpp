#include "import/qv_ImportWinHelp.h"

#include "common/KxIni.h"
#include "common/mz_IniFuncs.h"
#include "common/qv_Progress.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "data/migrate/qv_MigrateV2.h"
#include "data/qv_DataHost.h"
#include "data/qv_dm.h"
#include "import/qv_HpjFile.h"
#include "import/qv_ImportHost.h"
#include "import/qv_ImportQuery.h"
#include "import/qv_ImportQuiet.h"
#include "import/qv_PostBatch.h"
#include "import/qv_WinHelpContents.h"
#include "import/qv_WinHelpProject.h"
#include "import/qv_WinHelpTopics.h"
#include "pages/qv_RestorePoints.h"
#include "host/qv_MainHost.h"
#include "platform/database/DataSet.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/FileDialogs.h"
#include "platform/system/CheckedFile.h"
#include "platform/system/Paths.h"
#include "common/qv_Log.h"
#include "platform/system/Process.h"
#include "platform/system/SystemInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

// Judges the file by its braces alone, in one pass, and returns the first finding. The text is a
// clause without a full stop, because btnFinishClick sets it into the middle of a sentence.
QString TopicFileDamage(const QByteArray &rtf)
{
    // Blanks and line breaks before the header are tolerated; an empty file fails here too.
    if (!rtf.trimmed().startsWith("{\\rtf"))
        return QStringLiteral("it is no RTF file");
    // Groups open at this point. For "{\rtf1 {a\}b}" it goes 1, 2, skips the escaped brace, then
    // drops to 1 at the last brace, so the file is reported as ending before 1 of its groups is
    // closed.
    int depth = 0;
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        const char c = rtf[i];
        // For a control word such as \par this skips just its first letter, which does no harm:
        // only braces and backslashes matter to the count.
        if (c == '\\') {
            ++i; // an escaped brace or backslash is text
            continue;
        }
        // A surplus closing brace ends the scan at once: "{a}}" counts 1, 0, -1. Going on could
        // let a later opening brace bring the count back to 0 and hide it.
        if (c == '{')
            ++depth;
        else if (c == '}' && --depth < 0)
            return QStringLiteral("it closes more groups than it opens");
    }
    if (depth > 0)
        return QStringLiteral("it ends before %1 of its groups are closed (it may have been cut short)").arg(depth);
    return {};
}

bool ContentsFileUnreadable(const QByteArray &cnt)
{
    // An empty file is not unreadable: it has nothing to lose, so the user gets no warning about
    // it.
    if (cnt.trimmed().isEmpty())
        return false;
    // Plain contents text holds no zero bytes, so one is enough to tell binary data, or text in a
    // two-byte encoding.
    if (cnt.contains('\0'))
        return true;
    // Every line of a contents file is a command (":Base", ":Title" ...) or a numbered entry.
    static const QRegularExpression line(QStringLiteral("^\\s*(?::[A-Za-z]+|\\d+\\s)"));
    // One good line is enough, so a file damaged further down still counts as readable. "1 Intro"
    // and ":Title Guide" match; a lone "1" does not, since trimming leaves no blank after the
    // digits.
    for (const QByteArray &raw : cnt.split('\n')) {
        const QString text = QString::fromLatin1(raw).trimmed();
        if (!text.isEmpty() && !text.startsWith(QLatin1Char(';')) && line.match(text).hasMatch())
            return false;
    }
    return true;
}

namespace {

const QString kLastHpj = QStringLiteral("LastImportedWinHelpHPJFile");
const QString kLastHlp = QStringLiteral("LastImportedWinHelpHLPFile");

QString WithoutTrailingSlash(QString folder)
{
    // The size check keeps the root: "/a//" becomes "/a", but "/" stays "/".
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

// Inside the folder, or the folder itself.
bool Inside(const QString &path, const QString &folder)
{
    // Both paths are made absolute and cleaned of ".." and doubled slashes first, because the test
    // below compares plain text.
    const QString p = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString f = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // The added slash makes the match end at a folder name: "/p/~KxTemp2/x" is not inside
    // "/p/~KxTemp", though it starts with the same letters.
    return p.compare(f, Qt::CaseInsensitive) == 0 || p.startsWith(f + QLatin1Char('/'), Qt::CaseInsensitive);
}

} // namespace

// Tries one name after another until a free one or an identical file turns up. With "logo.bmp"
// taken by other bytes, n = 2 gives "logo (2).bmp"; if that holds the same bytes, its path is
// returned and nothing is written.
QString CopyFileRenamingOnClash(const QString &file, const QString &folder)
{
    QDir().mkpath(folder);
    const QFileInfo info(file);
    // The complete base name keeps inner dots, so "a.b.rtf" is renamed to "a.b (2).rtf" and not to
    // "a (2).b.rtf".
    const QString base = info.completeBaseName(), suffix = info.suffix();
    for (int n = 1;; ++n) {
        QString name = n == 1 ? info.fileName() : base + QStringLiteral(" (%1)").arg(n);
        if (n > 1 && !suffix.isEmpty())
            name += QLatin1Char('.') + suffix;
        const QString target = folder + QLatin1Char('/') + name;
        if (!QFileInfo::exists(target)) {
            QString error;
            if (CopyFileChecked(file, target, &error))
                return target;
            // A failed copy ends the search instead of trying the next number; the empty result
            // and the log line are the only signs of it.
            LogMessage(error);
            return QString();
        }
        // Comparing bytes keeps a repeated import into the same folder from piling up numbered
        // copies.
        if (SameFileBytes(file, target))
            return target;
    }
}

// Looks at the folder itself, not at its subfolders. Extensions are passed without the dot, which
// is added in the comparison so that "xbmp" does not pass for "bmp".
QStringList FilesWithExtensions(const QString &folder, const QStringList &extensions)
{
    QStringList out;
    const QDir dir(folder);
    for (const QFileInfo &f : dir.entryInfoList(QDir::Files, QDir::Name))
        for (const QString &ext : extensions)
            if (f.fileName().endsWith(QLatin1Char('.') + ext, Qt::CaseInsensitive)) {
                out << f.absoluteFilePath();
                // Lists a file once, even if two of the extensions fit it.
                break;
            }
    return out;
}

TfrmImportWinHelp::TfrmImportWinHelp(TImportHost &host, QWidget *owner)
    : TfrmImportWizard(QStringLiteral("TfrmImportWinHelp"), QSize(560, 380), owner), m_host(host)
{
    // The object names and the widget members stand in the same order; a widget added to one list
    // needs the same place in the other. The connect calls below use the buttons given here.
    AddSourceStep({"tsWinHelp", "labHPJHeading", "labHPJ", "fldHPJ", "btnHPJ", "labOR", "labHLPHeading", "labHLP", "fldHLP", "btnHLP"},
                  {tsWinHelp, labHPJHeading, labHPJ, fldHPJ, btnHPJ, labOR, labHLPHeading, labHLP, fldHLP, btnHLP},
                  QStringLiteral("IDS_IMPORT_WINHELP_STEP1"));
    SetStepSubtitle(pcMain->count() - 1, QStringLiteral("IDS_IMPORT_HH_STEP2"));

    // A WinHelp import always makes a new project.
    rbCurrentProject->hide();
    rbNewProject->hide();
    // Goes in before the last item of the target page's layout, so that item stays at the bottom.
    labHint = new QLabel(tsTarget);
    labHint->setObjectName(QStringLiteral("labHint"));
    labHint->setWordWrap(true);
    if (auto *layout = qobject_cast<QVBoxLayout *>(tsTarget->layout()))
        layout->insertWidget(layout->count() - 1, labHint);

    btnHelp = new QPushButton(this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    ButtonRow->addWidget(btnHelp);

    connect(btnHPJ, &QToolButton::clicked, this, &TfrmImportWinHelp::fldHPJButtonClick);
    connect(btnHLP, &QToolButton::clicked, this, &TfrmImportWinHelp::fldHLPButtonClick);
    connect(btnHelp, &QPushButton::clicked, this, &TfrmImportWinHelp::btnHelpClick);
    FormShow();
}

// Runs at the end of the constructor, since labHint and btnHelp are null until they are created
// there.
void TfrmImportWinHelp::FormShow()
{
    setWindowTitle(LoadStrW(QStringLiteral("IDS_WINHELP_IMPORT_WIZARD")));
    labHPJHeading->setText(LoadStrW(QStringLiteral("IDS_IMPORT_HPJ_FILE")));
    labHPJ->setText(LoadStrW(QStringLiteral("IDS_SELECT_HPJ")));
    labOR->setText(LoadStrW(QStringLiteral("IDS_OR")));
    labHLPHeading->setText(LoadStrW(QStringLiteral("IDS_DECOMPILE_HLP")));
    labHLP->setText(LoadStrW(QStringLiteral("IDS_SELECT_HLP")));
    labHint->setText(LoadStrW(QStringLiteral("IDS_IMPORT_WINHELP_POPUP_HINT")));
    btnHelp->setText(LoadStrWDef(QStringLiteral("IDS_HELP"), QStringLiteral("Help")));
    NewProject->LoadTexts();
}

// Path of the program's settings file, asked for at each use; empty while no settings are loaded.
QString TfrmImportWinHelp::Settings() const
{
    const TIniSettings *ini = m_host.Main().Data().kxIni;
    return ini ? ini->IniFile : QString();
}

// The path is the same for each run. Both steps and the check in CheckSource work it out here, so
// they agree on the folder without storing it.
QString TfrmImportWinHelp::DecompileFolder() { return IncludeTrailingSlash(ProjectsFolder) + QStringLiteral("~KxTemp"); }

// The first field takes the file and the second is emptied. With one field filled, CheckSource can
// tell which kind of source is meant.
void TfrmImportWinHelp::ChooseHpj(const QString &file) { ChooseSource(fldHPJ, fldHLP, Settings(), kLastHpj, file); }

void TfrmImportWinHelp::ChooseHlp(const QString &file) { ChooseSource(fldHLP, fldHPJ, Settings(), kLastHlp, file); }

void TfrmImportWinHelp::fldHPJButtonClick()
{
    BrowseForSource(Settings(), kLastHpj, QStringLiteral("IDS_SELECT_WINHELP_PROJECT"), QStringLiteral("WinHelp Projects|*.hpj"),
                    [this](const QString &file) { ChooseHpj(file); }, QStringLiteral("fldHPJButtonClick"));
}

void TfrmImportWinHelp::fldHLPButtonClick()
{
    BrowseForSource(Settings(), kLastHlp, QStringLiteral("IDS_SELECT_WINHELP_FILE"), QStringLiteral("WinHelp Files|*.hlp"),
                    [this](const QString &file) { ChooseHlp(file); }, QStringLiteral("fldHLPButtonClick"));
}

void TfrmImportWinHelp::btnHelpClick() { m_host.Main().ShowHelpContext(10284); }

// Only the source page is guarded. Each time it is left the check runs again and writes its
// proposals over the name, title and folder fields.
bool TfrmImportWinHelp::LeaveStep(int step) { return step != 0 || CheckSource(); }

// A command in the settings takes precedence over the bundled program. The first entry returned is
// the program to start, the rest are arguments that go before the help file's name.
QStringList TfrmImportWinHelp::DecompilerCommand() const
{
    const QString command =
        ReadIniString(Settings(), QStringLiteral("Preferences"), QStringLiteral("WinHelpDecompiler"), QString()).trimmed();
    if (!command.isEmpty()) {
        // A program path holding blanks may stand unquoted (settings readers drop the quotes).
        if (QFileInfo(command).isFile())
            return {command};
        // Not a file as it stands, so it is taken as a command line: "wine /opt/deco.exe" becomes
        // a program and one argument.
        return QProcess::splitCommand(command);
    }
    const auto beside = FindFileNoCase(ProgramFolder(), QStringLiteral("Compilers/HELPDECO.EXE"));
    const QString wine = QStandardPaths::findExecutable(QStringLiteral("wine"));
    // Both parts are needed: the .EXE beside the program and a wine found on the search path.
    if (beside && QFileInfo(*beside).isFile() && !wine.isEmpty())
        return {wine, *beside};
    return {};
}

bool TfrmImportWinHelp::DecompileHelpFile(const QString &hlpFile)
{
    LogMessage(QStringLiteral("DecompileHelpFile ") + hlpFile);
    const QStringList command = DecompilerCommand();
    if (command.isEmpty()) {
        WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_DECOMPILER_NO_FOUND"), QString(), MB_OK, this);
        return false;
    }
    // An earlier run's output must never pass for this file's.
    const QString folder = DecompileFolder();
    DeleteFolder(folder);
    QDir().mkpath(folder);
    QStringList args = command.mid(1);
    args << FileArgument(QFileInfo(hlpFile).absoluteFilePath()) << QStringLiteral("/y");
    LogMessage(QStringLiteral("Calling: ") + command.first() + QLatin1Char(' ') + args.join(QLatin1Char(' ')));
    // The decompiler writes into its working folder; ours stays where it is.
    RunAndWait(command.first(), args, folder, [] {
        ProcessMessages();
        return false;
    });
    return true;
}

bool TfrmImportWinHelp::CheckSource()
{
    try {
        // Cleared first, so that coming back to step 1 with another source does not keep the .rtx
        // file of the earlier one.
        RtxFlag = false;
        RtxFile.clear();
        const QString hpjText = fldHPJ->text().trimmed(), hlpText = fldHLP->text().trimmed();
        if (hpjText.isEmpty() && hlpText.isEmpty()) {
            WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_PLEASE_CHOOSE_HELP_FILE"), QString(), MB_OK, this);
            return false;
        }
        // A filled project field is the only one checked; the help file counts only when that
        // field is empty.
        const QString missing = !hpjText.isEmpty() ? (QFileInfo(hpjText).isFile() ? QString() : hpjText)
                                                   : (QFileInfo(hlpText).isFile() ? QString() : hlpText);
        if (!missing.isEmpty()) {
            WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_FILE_DOES_NOT_EXIST"), missing, MB_OK, this);
            return false;
        }
        HlpSource = hpjText.isEmpty();
        if (!HlpSource) {
            // Swaps the last three letters: "guide.hpj" gives "guide.rtx". The file is optional,
            // and RtxFlag decides whether step 2 hands it to ExtractHelpIDs.
            RtxFile = hpjText.left(hpjText.size() - 3) + QStringLiteral("rtx");
            RtxFlag = QFileInfo::exists(RtxFile);
        } else {
            BusyCursor busy;
            if (!DecompileHelpFile(hlpText))
                return false;
            const QStringList found = FilesWithExtensions(DecompileFolder(), {QStringLiteral("hpj")});
            if (found.isEmpty()) {
                WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_WINHELP_IMPORT_FAILED"), QString(), MB_OK, this);
                return false;
            }
            // From here on both kinds of source look alike: what follows, step 2 included, reads
            // the project file named in this field.
            fldHPJ->setText(found.first());
        }

        const THpjFile hpj(fldHPJ->text());
        // The project is named after the help file it builds: "out/Guide.hlp" loses its folder,
        // then is cut at the extension, leaving "Guide". Without an HLP option the .hpj's own name
        // is used, less its last four characters.
        QString name = ForwardSlashes(hpj.Option(QStringLiteral("HLP")));
        if (name.contains(QLatin1Char('/')))
            name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
        if (const int dot = name.indexOf(QStringLiteral(".HLP"), 0, Qt::CaseInsensitive); dot >= 0)
            name.truncate(dot);
        name = name.trimmed();
        if (name.isEmpty())
            name = QFileInfo(fldHPJ->text()).fileName().chopped(4);
        QString folder = QFileInfo(fldHPJ->text()).absolutePath();
        if (Inside(folder, DecompileFolder()))
            folder = IncludeTrailingSlash(ProjectsFolder) + name;
        NewProject->fldProjectName->setText(name);
        NewProject->fldTitle->setText(hpj.Option(QStringLiteral("TITLE")));
        NewProject->fldProjectDir->setText(WithoutTrailingSlash(folder));
        return true;
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnNextClick exception: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

QString TfrmImportWinHelp::ContentsFile() const
{
    const QFileInfo hpj(fldHPJ->text());
    const auto found = FindFileNoCase(hpj.absolutePath(), hpj.completeBaseName() + QStringLiteral(".cnt"));
    return found ? *found : QString();
}

bool TfrmImportWinHelp::Cancelled() const { return Progress && Progress->CancelPressed; }

void TfrmImportWinHelp::Status(const QString &text)
{
    if (Progress)
        Progress->labStatus->setText(text);
    // Handling waiting messages here repaints the new text and lets a click on Cancel reach
    // CancelPressed, which the import checks between its steps.
    ProcessMessages();
}

void TfrmImportWinHelp::MoveDecompiledFilesIntoPlace()
{
    const QString from = DecompileFolder();
    const QString project = WithoutTrailingSlash(NewProject->fldProjectDir->text().trimmed());
    for (const QString &f : FilesWithExtensions(from, {QStringLiteral("rtf"), QStringLiteral("hpj")}))
        CopyFileRenamingOnClash(f, project + QStringLiteral("/WinHelp"));
    for (const QString &f : FilesWithExtensions(from, {QStringLiteral("bmp"), QStringLiteral("wmf"), QStringLiteral("shg")}))
        CopyFileRenamingOnClash(f, project + QStringLiteral("/Images"));
    const QFileInfo hlp(fldHLP->text().trimmed());
    if (const auto cnt = FindFileNoCase(hlp.absolutePath(), hlp.completeBaseName() + QStringLiteral(".cnt")))
        CopyFileRenamingOnClash(*cnt, from);
}

void TfrmImportWinHelp::CopyImages()
{
    const QString hpjFile = fldHPJ->text().trimmed();
    const QString hpjFolder = QFileInfo(hpjFile).absolutePath();
    // BMROOT names the picture folder. With the project in "/h", "art" becomes "/h/art", while
    // "D:/art" is left alone: the colon marks a drive path, which other systems would take for a
    // relative one. Without the option the project's own folder is used.
    QString images = ForwardSlashes(THpjFile(hpjFile).Option(QStringLiteral("BMROOT")).trimmed());
    if (images.isEmpty())
        images = hpjFolder;
    else if (!images.contains(QLatin1Char(':')) && QDir::isRelativePath(images))
        images = QDir::cleanPath(hpjFolder + QLatin1Char('/') + images);
    images = WithoutTrailingSlash(images);
    LogMessage(QStringLiteral("stImagesDir=") + images);
    // A missing picture folder does not stop the import; it goes on without copying pictures.
    if (!QFileInfo(images).isDir()) {
        LogMessage(QStringLiteral("Folder does not exist"));
        return;
    }
    const QString target = WithoutTrailingSlash(NewProject->fldProjectDir->text().trimmed()) + QStringLiteral("/Images");
    // When source and target are the same folder, the loop would only compare each picture with
    // itself.
    if (QDir::cleanPath(QFileInfo(images).absoluteFilePath()).compare(QDir::cleanPath(QFileInfo(target).absoluteFilePath()),
                                                                         Qt::CaseInsensitive) == 0)
        return;
    for (const QString &f : FilesWithExtensions(images, {QStringLiteral("gif"), QStringLiteral("bmp"), QStringLiteral("jpg"),
                                                         QStringLiteral("wmf"), QStringLiteral("png")}))
        CopyFileRenamingOnClash(f, target);
}

void TfrmImportWinHelp::btnFinishClick()
{
    TfrmProgress progress(this);
    Progress = &progress;
    // Progress points at a local object, so it must be cleared on every way out, returns and
    // exceptions included. Being declared after progress, this guard is destroyed before it.
    struct Forget {
        TfrmProgress *&p;
        ~Forget() { p = nullptr; }
    } forget{Progress};
    try {
        BusyCursor busy;
        progress.SetTitle(LoadStrW(QStringLiteral("IDS_IMPORTING")));
        const QString project = LoadStrW(QStringLiteral("IDS_PROJECT")) + QStringLiteral("...");
        progress.labStatus->setText(LoadStrWV(QStringLiteral("IDS_TR_IMPORTING"), project));
        progress.btnCancelCompile->show();
        progress.show();
        ProcessMessages();

        const QString hpjFile = fldHPJ->text().trimmed();
        const THpjFile hpj(hpjFile);
        TNewProjectRequest request = NewProject->Request();
        request.Hpj = hpjFile;
        request.WindowLines = ExtractWindows(hpj.Lines());
        request.RestoreTemplate = true;
        request.Progress = &progress;
        if (!m_host.CreateBasicProject(request))
            return;
        Tdm *dmp = m_host.Main().DataModule();
        if (!dmp)
            return;
        Tdm &dm = *dmp;
        TDataHost &data = m_host.Main().Data();

        if (HlpSource)
            MoveDecompiledFilesIntoPlace();
        else
            CopyImages();

        TWinHelpTopicReader reader(dm, hpjFile);
        // The reader gets the flag's address, so it can see a cancel in the middle of a long topic
        // file and not just between files.
        reader.Cancel = &progress.CancelPressed;
        reader.Progress = &progress;
        reader.Idle = [] { ProcessMessages(); };
        reader.TopicSequence = 1;
        // Damage is no success: what was damaged or missing is told with what came in.
        QStringList problems;
        int topicFiles = 0;
        for (const QString &line : ExtractRtfFileNames(hpj.Lines())) {
            // A STOP entry ends the list; the names after it are not imported.
            if (line.compare(QStringLiteral("STOP"), Qt::CaseInsensitive) == 0)
                break;
            // Leaves the wizard open with Imported still false. Nothing on this path takes back
            // the project created above.
            if (Cancelled()) {
                progress.hide();
                return;
            }
            ++topicFiles;
            Status(LoadStrWV(QStringLiteral("IDS_TR_IMPORTING"), line));
            if (const QString file = reader.ResolveTopicFile(line); !file.isEmpty()) {
                // The check only notes the damage. The file still goes to the reader below, which
                // takes what it can.
                QFile in(file);
                if (in.open(QIODevice::ReadOnly))
                    if (const QString damage = TopicFileDamage(in.readAll()); !damage.isEmpty())
                        problems << QStringLiteral("The topic file %1 is damaged: %2. The topics read before the damage were imported.")
                                        .arg(file, damage);
            }
            // False gives up the whole import, without the closing message and without the
            // remaining files.
            if (!reader.ImportRtfFile(line)) {
                progress.hide();
                return;
            }
        }
        // Counts names, not topics, so a list that begins with STOP ends up here as well.
        if (topicFiles == 0)
            problems << QStringLiteral("The project file %1 names no topic file (its [FILES] section is missing or empty, or the "
                                       "file is cut short): no topic was imported.")
                            .arg(hpjFile);
        Status(QStringLiteral("Reloading Topics"));
        dm.dsT.Requery();
        Status(QStringLiteral("Reloading Popups"));
        dm.dsP.Requery();
        Status(QStringLiteral("Extracting HelpIDs"));
        ExtractHelpIDs(dm, hpj, RtxFlag ? RtxFile : QString());
        Status(QStringLiteral("Reading in Contents"));
        TWinHelpContents contents(dm);
        contents.Idle = [] { ProcessMessages(); };
        // ReadInContents runs in each case below, since the pages have to be arranged even without
        // a contents file; an empty name stands for a missing or unreadable one.
        const QString cnt = ContentsFile();
        if (!cnt.isEmpty()) {
            QFile in(cnt);
            if (in.open(QIODevice::ReadOnly) && ContentsFileUnreadable(in.readAll())) {
                problems << QStringLiteral("The contents file %1 could not be read (it holds no contents lines): the pages were "
                                           "arranged without it.")
                                .arg(cnt);
                contents.ReadInContents(QString());
            } else {
                contents.ReadInContents(cnt);
            }
        } else {
            contents.ReadInContents(cnt);
        }

        Status(QStringLiteral("Processing Each Page"));
        ForceMemoryFreedom();
        dm.db.Execute(QStringLiteral("CREATE TABLE IF NOT EXISTS ImportImages (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                                     "ImageName TEXT(255), Alignment TEXT(3))"));
        // The last look at Cancel in this method; from here the import runs to its end or to an
        // exception.
        if (Cancelled()) {
            progress.hide();
            return;
        }
        dm.dsT.Requery();
        dm.dsP.Requery();
        if (dm.dsK.Active())
            dm.dsK.Requery();
        Status(QStringLiteral("Loading Contents Tree"));
        data.LoadVContentsTree();
        if (!HlpSource) {
            std::vector<int> order;
            for (const auto &node : m_host.Main().TreeOrder(TMainHost::Tree::Contents))
                order.push_back(node.Record.TableID);
            contents.SequenceContentsTree(order);
        }
        Status(QStringLiteral("Loading Popups"));
        data.LoadVPopupsTree();
        data.LoadVIndexTree();
        data.LoadVNavTree();

        Status(LoadStrWV(QStringLiteral("IDS_TR_IMPORTING"), project));
        ImportingWinHelp = true;
        // Resets the global flag if the migration throws. The guard lives until the try block
        // ends, so the normal path clears the flag by hand right after the migration, before the
        // links are changed and the pages saved.
        struct Clear {
            ~Clear() { ImportingWinHelp = false; }
        } clear;
        MigrateDataFromV2(dm);
        ImportingWinHelp = false;
        ApplyAliasesToLinks(dm, hpj);
        contents.CreatePlainEnglishContextStrings();

        const QString file = dm.CurrentProjectFile(); // a copy: opening forgets the current name first
        dm.OpenProjectDatabase(file, false);
        {
            // Every page through the editors, with the window unpainted and the editors not
            // laid out per page, and the pages' rows written in one journal, committed once
            // their restore points are synced together.
            TPostBatch batch(dm.db);
            // The order of these three declarations matters, as they end in reverse: first the
            // editors are laid out and the window repaints, then the restore points are finished,
            // and the batch commits the rows last.
            TRestorePointBatch points;
            const TImportQuiet quiet(m_host.Main().DialogParent());
            m_host.SaveEveryContentsPage();
        }
        if (HlpSource)
            DeleteFolder(DecompileFolder());
        progress.hide();
        if (problems.isEmpty()) {
            WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_IMPORT_FINISHED"), QString(), MB_OK, this);
        } else {
            // Counts the rows the project's tables hold at the end, not what the reader claims to
            // have read, so the user can compare the figures with the source.
            const auto count = [&dm](const QString &table) { return CountOf(dm.db, QStringLiteral("select count(*) from ") + table); };
            WideMessageBox(QStringLiteral("IDS_WARNING"),
                           QStringLiteral("The import finished with problems:\n\n") + problems.join(QStringLiteral("\n\n")) +
                               QStringLiteral("\n\n%1 pages and %2 popups were imported.")
                                   .arg(count(QStringLiteral("Topics")))
                                   .arg(count(QStringLiteral("Popups"))),
                           QString(), MB_OK | MB_ICONWARNING, this);
        }
        DisplayFTH(QStringLiteral("ImportWinHelp"), 10286);
        // Set before done() closes the wizard, so whoever opened it finds the result in place.
        Imported = true;
        done(mrOk);
    } catch (const std::exception &e) {
        // done() is not reached after a failed step, so the wizard stays open; the error goes to
        // the log.
        progress.hide();
        LogMessage(QStringLiteral("btnFinishClick exception: ") + QString::fromUtf8(e.what()));
        WriteLogLine(QStringLiteral("* EXCEPT btnFinishClick: ") + QString::fromUtf8(e.what()), 1);
    }
}

} // namespace qv
