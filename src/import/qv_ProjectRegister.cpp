/*
 * Runs the dialog for the projects that the open project references: it lists them, shows the
 * stored counts of the focused one, and adds, re-paths, removes or refreshes them. The list is
 * filled by its own query, each node holding a register ID, while details and edits go through the
 * shared dsRegister dataset, which must be stood on that ID first. Adding, removing and refreshing
 * end in LoadVTree, which rebuilds the list and focuses a row, and the focus change fills the
 * details. The project preferences are read on the first show and stored by FormClose, which done
 * runs once.
 */
#include "import/qv_ProjectRegister.h"

#include "common/KxIni.h"
#include "common/mz_IniFuncs.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "data/qv_DataHost.h"
#include "data/qv_PropertyNumbers.h"
#include "data/qv_dm.h"
#include "data/qv_dm2.h"
#include "import/qv_ImportQuery.h"
#include "host/qv_MainHost.h"
#include "pages/qv_PageNodeData.h"
#include "platform/database/DataSet.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/FileDialogs.h"
#include "platform/system/Exception.h"
#include "platform/system/Paths.h"
#include "platform/tree/VirtualTree.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace qv {

namespace {

constexpr int kRegisterHelpContext = 10395;
// The dialog's height without and with the preferences box. kHeightTallFrom lies between the two,
// so btnPreferencesClick can tell the states apart: 333 is below 400 and 428 above it.
constexpr int kHeightShort = 333, kHeightTall = 428, kHeightTallFrom = 400;
const char *const kSection = "Preferences";
const char *const kRefreshKey = "RefreshReferencedPagesWhenProjectOpens";

const QString kRegisterMissing = QStringLiteral(
    "At least one of the Projects in the Registry cannot be found. Please check that the Project folders have not "
    "changed. Problem Projects are in red.");

QString RegisterIniFile(TMainHost &host) { return host.Data().kxIni ? host.Data().kxIni->IniFile : QString(); }

QString RegisterText(const char *key) { return LoadStrW(QLatin1String(key)); }

// A count column as decimal text, empty when null.
QString CountText(DataSet &ds, const char16_t *field)
{
    Field &f = ds.FieldByName(field);
    return f.IsNull() ? QString() : QString::number(f.AsInteger());
}

// Stands the register dataset on the row with the ID (requerying once when it is not there).
bool LocateRegisterRow(int id)
{
    DataSet &r = dm->dsRegister;
    if (!r.Active())
        r.Open();
    // The current row is accepted as it stands only in Browse state, since in Edit or Insert the
    // fields belong to a change not yet posted. The test for an empty dataset comes before the ID
    // is read because there would be no row to read it from.
    if (r.State() == DataSetState::Browse && !r.IsEmpty() && r.FieldByName(u"ID").AsInteger() == id)
        return true;
    if (r.Locate(QStringLiteral("ID"), id))
        return true;
    // The open dataset may hold rows read before this one was added, so the table is read again
    // before giving up.
    r.Requery();
    return r.Locate(QStringLiteral("ID"), id);
}

} // namespace

// Cuts a path into the two register columns. Taking the 255 characters per column that TooLong
// speaks of, a path of 300 gives 255 and 45, and one of exactly 255 stays whole with an empty
// second part. Anything beyond two parts is dropped here, so TooLong has to be asked first.
TRegisterPath SplitRegisterPath(const QString &path)
{
    if (path.size() <= kRegisterPathPart)
        return {path, QString()};
    return {path.left(kRegisterPathPart), path.mid(kRegisterPathPart, kRegisterPathPart)};
}

// Nothing is put between the parts, because the cut falls at a fixed length, possibly in the
// middle of a folder name.
QString JoinRegisterPath(const QString &folderPath, const QString &folderPath2) { return folderPath + folderPath2; }

// Without an owner the dialog belongs to the main window. The captions given here stand until
// FormShow lays the loaded texts over them on the first show.
TfrmProjectRegister::TfrmProjectRegister(TProjectRegisterHost &host, QWidget *owner)
    : QDialog(owner ? owner : MainWindow()), m_host(host)
{
    setObjectName(QStringLiteral("TfrmProjectRegister"));
    setWindowTitle(QStringLiteral("Multi-Project Register"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto label = [this](const char *name, const char *caption) {
        auto *l = new QLabel(QLatin1String(caption), this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    auto field = [this](const char *name) {
        auto *l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        // Lets the author mark and copy a value, such as the folder path, with the mouse.
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        l->setMinimumWidth(220);
        l->setWordWrap(true);
        return l;
    };
    auto button = [this](const char *name, const char *caption) {
        auto *b = new QPushButton(QLatin1String(caption), this);
        b->setObjectName(QLatin1String(name));
        // Keeps Enter from pressing one of these buttons, which inside a dialog would otherwise be
        // auto-default.
        b->setAutoDefault(false);
        return b;
    };

    labRegistered = label("labRegistered", "Registered Projects:");
    vtV = new VirtualTree(this);
    vtV->setObjectName(QStringLiteral("vtV"));
    vtV->SetNodeDataType<TPageNodeData>();
    vtV->SetImages({style()->standardIcon(QStyle::SP_FileIcon)});
    vtV->setMinimumWidth(200);
    vtV->Header.AddColumn(QString(), 400);
    vtV->Header.SetVisible(false);
    vtV->OnGetText = [](VirtualTree *t, PVirtualNode n, int, QString &text) {
        if (const auto *d = t->GetNodeData<TPageNodeData>(n))
            text = d->Title;
    };
    // The list holds a single picture, so each row shows number 0.
    vtV->OnGetImageIndex = [](VirtualTree *, PVirtualNode, ImageKind, int, bool &, int &index) { index = 0; };
    vtV->OnPaintText = [](VirtualTree *t, TreeTextStyle &style, PVirtualNode n, int) {
        try {
            // In this list Locked means that the project's file was not found; LoadVTree sets it,
            // and the row is painted red.
            if (const auto *d = t->GetNodeData<TPageNodeData>(n); d && d->Locked)
                style.FontColor = Qt::red;
        } catch (const std::exception &e) {
            LogMessage(QStringLiteral("Font color exception: ") + What(e));
        }
    };
    vtV->OnFocusChanged = [this](VirtualTree *, PVirtualNode n, int) { vtVFocusChanged(n); };

    labSelectedProject = label("labSelectedProject", "Selected Project:");
    labDateAdded = label("labDateAdded", "Date Added:");
    labFolderPath = label("labFolderPath", "Folder Path:");
    labAvailableTopics = label("labAvailableTopics", "Available Topics:");
    labUsedTopics = label("labUsedTopics", "Topics Referenced from this Project:");
    labAvailablePopups = label("labAvailablePopups", "Available Popups:");
    labUsedPopups = label("labUsedPopups", "Popups Referenced from this Project:");
    labSelectedProjectField = field("labSelectedProjectField");
    labDateAddedField = field("labDateAddedField");
    labFolderPathField = field("labFolderPathField");
    labAvailableTopicsField = field("labAvailableTopicsField");
    labUsedTopicsField = field("labUsedTopicsField");
    labAvailablePopupsField = field("labAvailablePopupsField");
    labUsedPopupsField = field("labUsedPopupsField");

    btnAdd = button("btnAdd", "&Add");
    btnRemove = button("btnRemove", "&Remove");
    btnEditPath = button("btnEditPath", "Edit Path");
    btnRefresh = button("btnRefresh", "Refresh");
    btnPreferences = button("btnPreferences", "Show Preferences");
    btnClose = button("btnClose", "&Close");
    btnHelp = new QToolButton(this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    btnHelp->setText(QStringLiteral("?"));

    grpPreferences = new QGroupBox(QStringLiteral("Preferences"), this);
    grpPreferences->setObjectName(QStringLiteral("grpPreferences"));
    auto box = [this](const char *name, const char *caption) {
        auto *x = new QCheckBox(QLatin1String(caption), grpPreferences);
        x->setObjectName(QLatin1String(name));
        return x;
    };
    xbxRefreshWhenOpening = box("xbxRefreshWhenOpening", "Refresh Pages when opening this Project");
    xbxRefreshTranslatedOnLoad =
        box("xbxRefreshTranslatedOnLoad", "Refresh Translated Pages when the Language is first Loaded");
    xbxUseLocal = box("xbxUseLocal", "Notify me if a Referenced Project is unavailable");
    auto *prefs = new QVBoxLayout(grpPreferences);
    prefs->addWidget(xbxRefreshWhenOpening);
    prefs->addWidget(xbxRefreshTranslatedOnLoad);
    prefs->addWidget(xbxUseLocal);

    auto *details = new QGridLayout;
    const std::pair<QLabel *, QLabel *> rows[] = {
        {labSelectedProject, labSelectedProjectField}, {labDateAdded, labDateAddedField},
        {labFolderPath, labFolderPathField},           {labAvailableTopics, labAvailableTopicsField},
        {labUsedTopics, labUsedTopicsField},           {labAvailablePopups, labAvailablePopupsField},
        {labUsedPopups, labUsedPopupsField}};
    int row = 0;
    for (const auto &[caption, value] : rows) {
        details->addWidget(caption, row, 0, Qt::AlignTop);
        details->addWidget(value, row, 1, Qt::AlignTop);
        ++row;
    }
    // After the loop row is 7, the first grid row below the seven pairs. Giving it the stretch
    // keeps the pairs together at the top when the dialog grows.
    details->setRowStretch(row, 1);

    auto *list = new QVBoxLayout;
    list->addWidget(labRegistered);
    list->addWidget(vtV, 1);

    auto *top = new QHBoxLayout;
    top->addLayout(list, 2);
    top->addLayout(details, 3);

    auto *buttons = new QHBoxLayout;
    for (QWidget *b : {static_cast<QWidget *>(btnAdd), static_cast<QWidget *>(btnRemove),
                       static_cast<QWidget *>(btnEditPath), static_cast<QWidget *>(btnRefresh),
                       static_cast<QWidget *>(btnPreferences)})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(btnHelp);
    buttons->addWidget(btnClose);

    auto *main = new QVBoxLayout(this);
    main->addLayout(top, 1);
    main->addLayout(buttons);
    main->addWidget(grpPreferences);
    grpPreferences->setVisible(false);
    resize(680, kHeightShort);

    connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddVariableClick(); });
    connect(btnRemove, &QPushButton::clicked, this, [this] { btnDeleteVariableClick(); });
    connect(btnEditPath, &QPushButton::clicked, this, [this] { btnEditPathClick(); });
    connect(btnRefresh, &QPushButton::clicked, this, [this] { btnRefreshClick(); });
    connect(btnPreferences, &QPushButton::clicked, this, [this] { btnPreferencesClick(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
    connect(btnHelp, &QToolButton::clicked, this, [this] { btnHelpClick(); });
}

// A dialog gets a show event again whenever it is hidden and shown. The flag lets FormShow run for
// the first one only, so boxes the author has changed are not set back to the stored values.
void TfrmProjectRegister::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

// The steps share one try: an error ends the preparation where it stands and is logged, and the
// dialog stays open with what was set up to then.
void TfrmProjectRegister::FormShow()
{
    try {
        btnHelp->setToolTip(LoadStrWDef(QStringLiteral("IDS_HELP"), QStringLiteral("Help")));
        ClearDetails();
        LoadVTree();
        setWindowTitle(RegisterText("IDS_PROJECT_REGISTER"));
        labRegistered->setText(RegisterText("IDS_REGISTERED_PROJECTS"));
        labSelectedProject->setText(RegisterText("IDS_SELECTED_PROJECT"));
        labDateAdded->setText(RegisterText("IDS_DATE_ADDED"));
        labFolderPath->setText(RegisterText("IDS_FOLDER_PATH"));
        labAvailableTopics->setText(RegisterText("IDS_AVAILABLE_TOPICS"));
        labAvailablePopups->setText(RegisterText("IDS_AVAILABLE_POPUPS"));
        labUsedTopics->setText(RegisterText("IDS_USED_TOPICS"));
        labUsedPopups->setText(RegisterText("IDS_USED_POPUPS"));
        btnAdd->setText(QStringLiteral("&") + RegisterText("IDS_ADD"));
        btnRemove->setText(RegisterText("IDS_REMOVE"));
        btnRefresh->setText(RegisterText("IDS_REFRESH"));
        btnClose->setText(RegisterText("IDS_CLOSE"));
        btnPreferences->setText(RegisterText("IDS_SHOW_PREFERENCES"));
        btnEditPath->setText(LoadStrWDef(QStringLiteral("IDS_EDIT_PATH"), QStringLiteral("Edit Path")));
        grpPreferences->setTitle(RegisterText("IDS_PREFERENCES"));
        xbxRefreshWhenOpening->setText(RegisterText("IDS_REFRESH_PAGES_WHEN_OPENING_PROJECT"));
        xbxRefreshTranslatedOnLoad->setText(RegisterText("IDS_REFRESH_LANG_FIRST_LOAD"));
        xbxUseLocal->setText(LoadStrWDef(QStringLiteral("IDS_USE_LOCAL_IF_REFERENCED_UNAVAILABLE"),
                                         QStringLiteral("Notify me if a Referenced Project is unavailable")));
        grpPreferences->setVisible(false);
        resize(width(), kHeightShort);

        TMainHost &main = m_host.Main();
        // A missing key reads as 1, so the refresh on opening is on until the author switches it
        // off.
        xbxRefreshWhenOpening->setChecked(ReadIniInteger(RegisterIniFile(main), QLatin1String(kSection), QLatin1String(kRefreshKey), 1) != 0);
        TDataHost &data = main.Data();
        // Both project properties are tested against the exact word "Yes". With neither of them
        // set, this box starts unchecked and the one below starts checked, because that one asks
        // for the opposite.
        xbxRefreshTranslatedOnLoad->setChecked(
            data.GetProjectProperty(pp::RefreshReferencedTranslations).trimmed() == QLatin1String("Yes"));
        // The box means its caption: checked when the notice is not silenced ("Yes" silences it).
        xbxUseLocal->setChecked(data.GetProjectProperty(pp::SilentReferencedProjects).trimmed() != QLatin1String("Yes"));
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("TfrmVariables.FormShow exception: ") + What(e));
    }
}

void TfrmProjectRegister::ClearDetails()
{
    for (QLabel *l : {labSelectedProjectField, labDateAddedField, labFolderPathField, labAvailableTopicsField,
                      labUsedTopicsField, labAvailablePopupsField, labUsedPopupsField})
        l->clear();
}

// Rebuilds the list from the table, tests each project's file on disk and focuses the first row. A
// caller that wants another row focused has to move the focus afterwards, as btnAddVariableClick
// does.
void TfrmProjectRegister::LoadVTree()
{
    try {
        LogMessage(QStringLiteral("LoadVTree"));
        // While this is false vtVFocusChanged returns at once, so clearing and adding nodes does
        // not fill the details from a half-built list. The error path sets it back too, or the
        // details would stop following the focus.
        m_ready = false;
        vtV->BeginUpdate();
        vtV->Clear();
        bool missing = false;
        DataSet q(&dm->db);
        q.SetCommandText(QStringLiteral("select * from ProjectRegister"));
        q.Open();
        LogMessage(QStringLiteral("vtDb now loaded"));
        for (q.First(); !q.Eof(); q.Next()) {
            PVirtualNode n = vtV->AddChild(nullptr);
            auto *d = vtV->GetNodeData<TPageNodeData>(n);
            d->TableID = q.FieldByName(u"ID").AsInteger();
            d->DBKey = d->TableID;
            d->Title = q.FieldByName(u"ReferencedProject").AsString();
            const QString path =
                JoinRegisterPath(q.FieldByName(u"FolderPath").AsString(), q.FieldByName(u"FolderPath2").AsString());
            // An empty path, a path to nothing and a path to a folder all count as missing. One
            // such row is enough for the message after the loop.
            d->Locked = path.isEmpty() || !QFileInfo(path).isFile();
            missing = missing || d->Locked;
        }
        q.Close();
        LogMessage(QStringLiteral("Finished loading nodes"));
        vtV->EndUpdate();
        vtV->Invalidate();
        // No row is shown now. Without the reset a first row with the ID shown before would be
        // taken as already displayed, and its counts would not be read again.
        m_shownId = -1;
        m_ready = true;
        if (PVirtualNode first = vtV->GetFirst()) {
            vtV->ClearSelection();
            vtV->SetSelected(first, true);
            vtV->SetFocusedNode(first);
            // Moving the focus normally runs vtVFocusChanged through the tree's callback, which
            // puts an ID into m_shownId. If that has not happened, the details are filled here, so
            // they are read once in either case.
            if (m_shownId == -1)
                vtVFocusChanged(first);
        }
        // Asked for last, when the list is complete and its red rows can be seen behind the
        // message.
        if (missing)
            MessageBox(kRegisterMissing, RegisterText("IDS_INFORMATION"), MB_OK | MB_ICONINFORMATION);
    } catch (const std::exception &e) {
        // The error may have come before BeginUpdate took effect or after EndUpdate, so the update
        // is ended only when one is still open.
        if (vtV->IsUpdating())
            vtV->EndUpdate();
        m_ready = true;
        LogMessage(QStringLiteral("LoadVTree exception: ") + What(e));
    }
}

// Fills the details for the node and leaves dsRegister standing on its row. Calls without a node,
// or while the list is being rebuilt, do nothing.
void TfrmProjectRegister::vtVFocusChanged(VirtualNode *node)
{
    if (!m_ready || !node)
        return;
    try {
        const auto *d = vtV->GetNodeData<TPageNodeData>(node);
        if (!d)
            return;
        // The same project can be reported twice, for instance when the focus is set on the row
        // that already has it; the second call reads nothing.
        if (d->TableID == m_shownId) {
            LogMessage(QStringLiteral("vtVFocusChanged: the shown project again"));
            return;
        }
        LogMessage(QStringLiteral("vtVFocusChanged"));
        // Noted before the row is looked up, so a row that cannot be found is not tried again
        // until another one is focused or the list is reloaded.
        m_shownId = d->TableID;
        if (!LocateRegisterRow(d->TableID))
            throw Exception(QStringLiteral("the register row was not found"));
        DataSet &r = dm->dsRegister;
        labSelectedProjectField->setText(r.FieldByName(u"ReferencedProject").AsString());
        Field &date = r.FieldByName(u"DateAdded");
        labDateAddedField->setText(date.IsNull() ? QString()
                                                 : QLocale::system().toString(date.AsDateTime().date(), QLocale::ShortFormat));
        labFolderPathField->setText(
            JoinRegisterPath(r.FieldByName(u"FolderPath").AsString(), r.FieldByName(u"FolderPath2").AsString()));
        labAvailableTopicsField->setText(CountText(r, u"AvailableTopics"));
        labUsedTopicsField->setText(CountText(r, u"UsedTopics"));
        labAvailablePopupsField->setText(CountText(r, u"AvailablePopups"));
        labUsedPopupsField->setText(CountText(r, u"UsedPopups"));
    } catch (const std::exception &e) {
        QApplication::restoreOverrideCursor();
        LogMessage(QStringLiteral("vtVFocusChanged exception: ") + What(e));
    }
}

// Gives -1 when no row is focused; the callers take any negative ID as nothing to do.
int TfrmProjectRegister::FocusedID()
{
    PVirtualNode n = vtV->FocusedNode();
    const auto *d = n ? vtV->GetNodeData<TPageNodeData>(n) : nullptr;
    return d ? d->TableID : -1;
}

// Returns false when no file was chosen, and file is to be used only after true. The dialog starts
// in the current project's data folder when the host has its kxIni.
bool TfrmProjectRegister::ChooseProject(QString &file)
{
    TMainHost &main = m_host.Main();
    FileDialogOptions o;
    o.filter = QStringLiteral("Quorvane Projects (*.mdb)|*.mdb");
    o.initialDir = main.Data().kxIni ? main.Data().kxIni->CurrentProjectDataPath : QString();
    o.parent = this;
    // The filter is the dialog's own for this choice: nothing of it outlives the call.
    return GetOpenFileName(o, file);
}

// Returns true, after telling the author why, when the file cannot go into the register. The
// project in use is looked up both in the ini file and from the host, since the two need not
// agree, and a match with either one refuses the file. An empty ini entry falls back to the host's
// project.
bool TfrmProjectRegister::Refused(const QString &file)
{
    TMainHost &main = m_host.Main();
    QString current = ReadIniString(RegisterIniFile(main), QStringLiteral("IDE"), QStringLiteral("LastProject"), QString());
    if (current.isEmpty())
        current = main.ProjectFile();
    if (SameFile(file, current) || SameFile(file, main.ProjectFile())) {
        WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_MULTI_PROJECT_REGISTER_CANT_BE_CURRENT_PROJECT"),
                       QString(), MB_OK | MB_ICONINFORMATION, this);
        return true;
    }
    // A path such as "C:/work/" has no file name part and names a folder, not a project.
    if (QFileInfo(file).fileName().isEmpty()) {
        WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_MSG_SELECT_A_QUORVANE_PROJECT"), QString(),
                       MB_OK | MB_ICONINFORMATION, this);
        return true;
    }
    return false;
}

bool TfrmProjectRegister::TooLong(const QString &file)
{
    // A path of exactly kRegisterPathMax characters still fits.
    if (file.size() <= kRegisterPathMax)
        return false;
    // Two columns of 255 hold the path: a longer one, cut, would name no file.
    WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_REGISTER_PATH_TOO_LONG"), QString(),
                   MB_OK | MB_ICONINFORMATION, this);
    return true;
}

// Chooses and tests the file, reads the other project's name and counts, and only then appends the
// register row. A file that cannot be opened or lacks one of the tables read therefore leaves the
// register as it was.
void TfrmProjectRegister::btnAddVariableClick()
{
    try {
        // The list has one node per register row, so its root count is the number of registered
        // projects. Testing it first spares the author choosing a file that could not be added.
        if (vtV->RootNodeCount() >= kRegisterMaxProjects) {
            WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_MAX_PROJECT_REGISTER_10"), QString(),
                           MB_OK | MB_ICONINFORMATION, this);
            return;
        }
        LogMessage(QStringLiteral("btnAddProjectToRegister"));
        QString file;
        if (!ChooseProject(file))
            return;
        // Each test shows its own message, and the second is skipped when the first refuses, so
        // the author gets one message at most.
        if (Refused(file) || TooLong(file))
            return;
        BusyCursor busy;
        // The other project is opened in a Tdm2 of its own, not in the shared dm2. The unique_ptr
        // frees it on any way out, an exception included.
        auto other = std::make_unique<Tdm2>(*dm);
        other->OpenProjectDatabase(file);
        DataSet &x = other->dsX;
        x.Close();
        x.SetConnection(&other->db2);
        x.SetCommandText(QStringLiteral("select * from Project"));
        x.Open();
        // A Project table without rows gives an empty name, and the project is still registered.
        const QString name = x.IsEmpty() ? QString() : x.FieldByName(u"Project").AsString();
        x.Close();
        const int topics = CountOf(other->db2, QStringLiteral("select count(*) from Topics"));
        const int popups = CountOf(other->db2, QStringLiteral("select count(*) from Popups"));
        other->db2.Close();

        const TRegisterPath path = SplitRegisterPath(file);
        DataSet &r = dm->dsRegister;
        if (!r.Active())
            r.Open();
        r.Append();
        r.FieldByName(u"ReferencedProject").SetAsString(name);
        r.FieldByName(u"FolderPath").SetAsString(path.FolderPath);
        // A path that fits into the first column leaves the second one untouched in the new row.
        if (!path.FolderPath2.isEmpty())
            r.FieldByName(u"FolderPath2").SetAsString(path.FolderPath2);
        // Stores the day alone, with the time at midnight.
        r.FieldByName(u"DateAdded").SetAsDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
        r.FieldByName(u"AvailableTopics").SetAsInteger(topics);
        r.FieldByName(u"AvailablePopups").SetAsInteger(popups);
        // The available counts come from the other database; the used ones start at 0 for a
        // project that has just been registered.
        r.FieldByName(u"UsedTopics").SetAsInteger(0);
        r.FieldByName(u"UsedPopups").SetAsInteger(0);
        r.Post();
        LoadVTree();
        // LoadVTree has put the focus on the first row, so it is moved here to the project just
        // added. The search goes by name and stops at the first match in list order.
        for (PVirtualNode n = vtV->GetFirst(); n; n = vtV->GetNext(n)) {
            const auto *d = vtV->GetNodeData<TPageNodeData>(n);
            if (d && d->Title == name) {
                vtV->ClearSelection();
                vtV->SetSelected(n, true);
                vtV->SetFocusedNode(n);
                break;
            }
        }
        m_changed = true;
    } catch (const std::exception &e) {
        // An error between Append and Post leaves the dataset in Insert with a half-filled row.
        // Cancelling drops that row and lets later lookups work from a posted one.
        if (dm->dsRegister.State() == DataSetState::Insert)
            dm->dsRegister.Cancel();
        LogMessage(QStringLiteral("btnAddProjectToRegisterClick exception: ") + What(e));
        MessageBox(QStringLiteral("Sorry, but that Project could not be added. ") + What(e), RegisterText("IDS_INFORMATION"),
                   MB_OK | MB_ICONINFORMATION);
    }
}

// Removes the topics and popups that reference the project and its register row last. A removal
// that stops half way thus still has its entry in the list and can be started again from there.
void TfrmProjectRegister::btnDeleteVariableClick()
{
    try {
        const int id = FocusedID();
        if (id < 0)
            return;
        // The pages that reference the project, counted afresh: the shown counts go stale when
        // the refresh on opening is switched off.
        const int topics = CountOf(dm->db, QStringLiteral("select count(*) from Topics where ReferencedProject = :V"), id);
        const int popups = CountOf(dm->db, QStringLiteral("select count(*) from Popups where ReferencedProject = :V"), id);
        // Asks only when pages would go with the project; an entry without references is removed
        // at once.
        if (topics + popups > 0
            && WideMessageBox(QStringLiteral("IDS_CONFIRM"), QStringLiteral("IDS_MSG_CONFIRM_REMOVE_REFERENCED_PROJECT"),
                              QString(), MB_YESNO | MB_ICONQUESTION, this) != IDYES)
            return;
        // Tested before the first page is deleted, so a register row that has gone in the meantime
        // stops the command with nothing removed.
        if (!LocateRegisterRow(id))
            throw Exception(QStringLiteral("the register row was not found"));
        TDataHost &data = m_host.Main().Data();
        // Each referencing row goes on its own, so that one that cannot go stops the command
        // with the rows before it gone and the register row kept.
        const auto removeAll = [id](DataSet &ds, const char *table, const char *log, const char *problem) {
            // The IDs are collected and the query closed before the first DELETE, so no cursor
            // stands open on the table while its rows go.
            DataSet ids(&dm->db);
            ids.SetCommandText(QStringLiteral("select ID from %1 where ReferencedProject = :R").arg(QLatin1String(table)));
            ids.ParamByName(QStringLiteral("R")).SetValue(id);
            ids.Open();
            QList<int> rows;
            for (ids.First(); !ids.Eof(); ids.Next())
                rows << ids.Fields(0).AsInteger();
            ids.Close();
            // A change still pending in the shared dataset is dropped, so that it cannot be posted
            // later to a row that has been deleted.
            if (ds.Active() && (ds.State() == DataSetState::Edit || ds.State() == DataSetState::Insert))
                ds.Cancel();
            for (int row : rows) {
                try {
                    dm->db.Execute(QStringLiteral("DELETE FROM %1 WHERE ID = :I").arg(QLatin1String(table)),
                                   {{QStringLiteral("I"), row}});
                } catch (const std::exception &e) {
                    LogMessage(QLatin1String(log) + What(e));
                    MessageBox(QLatin1String(problem) + What(e), RegisterText("IDS_INFORMATION"), MB_OK | MB_ICONWARNING);
                    // Rows before the failing one are already gone, so the dataset is read again
                    // on this way out as well.
                    if (ds.Active())
                        ds.Requery();
                    return false;
                }
            }
            if (ds.Active())
                ds.Requery();
            return true;
        };
        if (topics > 0) {
            if (!removeAll(dm->dsT, "Topics", "Removing Referenced Project TOPICS exception: ",
                           "There was a problem removing the Topics referenced by this Project. Perhaps another user is "
                           "using one of these topics: "))
                return;
            data.LoadVContentsTree();
        }
        if (popups > 0) {
            if (!removeAll(dm->dsP, "Popups", "Removing Referenced Project POPUPS exception: ",
                           "There was a problem removing the Popups referenced by this Project. Perhaps another user is "
                           "using one of these topics: "))
                return;
            data.LoadVPopupsTree();
        }
        // Delete acts on the current row, and reloading the trees may have moved the shared
        // dataset. Without standing it on the ID again, another project's row could be deleted.
        if (!LocateRegisterRow(id))
            throw Exception(QStringLiteral("the register row was not found"));
        dm->dsRegister.Delete();
        LoadVTree();
        // With no row left LoadVTree focuses nothing, and the details of the removed project would
        // otherwise stay on show.
        if (vtV->RootNodeCount() == 0)
            ClearDetails();
        if (!data.fldTrLanguage.trimmed().isEmpty())
            WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_THIS_REFERENCED_PROJET_REMOVED_BUT_CASCADE_TO_TR"),
                           QString(), MB_OK | MB_ICONINFORMATION, this);
        m_changed = true;
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnRemoveReferencedProjectClick exception: ") + What(e));
    }
}

// Changes where a registered project is looked for and nothing else: its name, date and counts
// stay as stored. The new file passes the same tests as one being added.
void TfrmProjectRegister::btnEditPathClick()
{
    try {
        const int id = FocusedID();
        if (id < 0)
            return;
        if (!LocateRegisterRow(id))
            throw Exception(QStringLiteral("the register row was not found"));
        QString file;
        if (!ChooseProject(file)) {
            m_changed = true;
            return;
        }
        if (Refused(file) || TooLong(file))
            return;
        const TRegisterPath path = SplitRegisterPath(file);
        DataSet &r = dm->dsRegister;
        r.Edit();
        r.FieldByName(u"FolderPath").SetAsString(path.FolderPath);
        // Written even when empty. Going from a path of 300 characters to one of 40, the old
        // second part would otherwise remain and be joined to the new path.
        r.FieldByName(u"FolderPath2").SetAsString(path.FolderPath2);
        r.Post();
        // Set directly, because the focused ID is still the one shown and vtVFocusChanged would
        // skip it.
        labFolderPathField->setText(file);
        m_changed = true;
    } catch (const std::exception &e) {
        // A failed Post leaves the row in Edit; the cancel puts its stored values back.
        if (dm->dsRegister.State() == DataSetState::Edit)
            dm->dsRegister.Cancel();
        LogMessage(QStringLiteral("btnEditPathClick exception: ") + What(e));
    }
}

void TfrmProjectRegister::btnRefreshClick()
{
    try {
        BusyCursor busy;
        TDataHost &data = m_host.Main().Data();
        data.InitialiseReferencedProjects();
        m_host.ForgetLoadedPages();
        // Taken before the trees are reloaded, which replaces their nodes; the ID is what finds
        // the same page again afterwards.
        const int focused = data.FocusedContentsPageID();
        // Held false over both loads and raised again before the page is selected, so the focus
        // handling below meets a finished tree.
        data.ContentsTreeReady = false;
        data.LoadVContentsTree();
        data.LoadVPopupsTree();
        data.ContentsTreeReady = true;
        m_host.ShowContentsPageText();
        try {
            if (data.ContentsNodeCount() > 0) {
                // Without a page to go back to, the first one is selected instead.
                if (focused > 0)
                    data.GetNodeWithIDAndMakeCurrent(focused);
                else
                    data.SelectFirstContentsNode();
                data.vtCFocusChanged();
            }
        } catch (const std::exception &) {
            // The page shown again is a courtesy; the refresh itself is done.
        }
        // The details are read from dsRegister, which still holds the rows it read before the
        // refresh; LoadVTree's own query would not renew them.
        if (dm->dsRegister.Active())
            dm->dsRegister.Requery();
        LoadVTree();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnRefreshClick exception: ") + What(e));
        WriteLogLine(QStringLiteral("* EXCEPT btnRefreshClick: ") + What(e), 0);
        // Leaves before the message below, which tells the author that the register was updated.
        return;
    }
    WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_MULTI_PROJECT_REGISTER_UPDATED"), QString(),
                   MB_OK | MB_ICONINFORMATION, this);
}

// Takes the state from the dialog's present height and not from a flag, so the box, the caption
// and the height have to change together. The width is left as the author set it.
void TfrmProjectRegister::btnPreferencesClick()
{
    if (height() >= kHeightTallFrom) {
        btnPreferences->setText(RegisterText("IDS_SHOW_PREFERENCES"));
        grpPreferences->setVisible(false);
        resize(width(), kHeightShort);
    } else {
        btnPreferences->setText(LoadStrWDef(QStringLiteral("IDS_HIDE_PREFERENCES"), QStringLiteral("Hide Preferences")));
        grpPreferences->setVisible(true);
        resize(width(), kHeightTall);
    }
}

void TfrmProjectRegister::btnCloseClick()
{
    // Stored as 1 or 0, which FormShow reads back as any value but 0 meaning checked.
    WriteIniInteger(RegisterIniFile(m_host.Main()), QLatin1String(kSection), QLatin1String(kRefreshKey),
                    xbxRefreshWhenOpening->isChecked() ? 1 : 0);
    // accept ends in done, which runs FormClose and so stores the other two preferences.
    accept();
}

void TfrmProjectRegister::btnHelpClick() { m_host.Main().ShowHelpContext(kRegisterHelpContext); }

// Stores the two project preferences and sets the matching BO_ flags to the same values, so that
// the running program and the stored properties agree without another read.
void TfrmProjectRegister::FormClose()
{
    try {
        TDataHost &data = m_host.Main().Data();
        const bool refreshTranslated = xbxRefreshTranslatedOnLoad->isChecked();
        data.SetProjectProperty(pp::RefreshReferencedTranslations, refreshTranslated ? QStringLiteral("Yes") : QStringLiteral("No"));
        BO_REFRESH_TR_REFERENCED = refreshTranslated;
        // "Yes" silences the notice, so a box that asks for the notice stores "No".
        const bool silent = !xbxUseLocal->isChecked();
        data.SetProjectProperty(pp::SilentReferencedProjects, silent ? QStringLiteral("Yes") : QStringLiteral("No"));
        BO_SILENT_REFERENCED = silent;
        // The referenced projects are opened again only when m_changed was set while the dialog
        // was open, and only when there is a dm2 to do it.
        if (m_changed && dm2)
            dm2->OpenReferencedProjects();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("FormClose exception: ") + What(e));
    }
}

// Accepting, Escape and the title bar's close button all come through here, so the preferences are
// stored whichever way the dialog ends. m_closed keeps that to one run if done is called again.
void TfrmProjectRegister::done(int result)
{
    if (!m_closed) {
        m_closed = true;
        FormClose();
    }
    QDialog::done(result);
}

} // namespace qv
