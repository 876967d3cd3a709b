// The page template manager.

#include "dialogs/qv_Templates.h"

#include "common/KxIni.h"
#include "common/qv_GetResponse.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "dialogs/qv_DialogRichText.h"
#include "dialogs/qv_DialogMarkers.h"
#include "dialogs/qv_DialogRichTextImages.h"
#include "dialogs/qv_DialogRichTextToolbar.h"
#include "dialogs/qv_HotImage.h"
#include "editor/qv_EditorCommands.h"
#include "editor/qv_MarkerDressing.h"
#include "dialogs/qv_InsertImage.h"
#include "dialogs/qv_InsertVariable.h"
#include "dialogs/qv_TemplateFiles.h"
#include "dialogs/qv_TemplatesPair.h"
#include "platform/database/DataSet.h"
#include "common/qv_generic.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/FileDialogs.h"
#include "platform/richtext/RVActions.h"
#include "platform/richtext/RVStyle.h"

#include <QIcon>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

namespace qv {

namespace {

constexpr int kHelpContextTemplates = 10384;

void LogTemplatesFailure(const QString &routine, const std::exception &e)
{
    LogMessage(routine + QStringLiteral(" exception: ") + QString::fromUtf8(e.what()));
}

std::shared_ptr<RVStyle> TemplateStyle()
{
    auto style = std::make_shared<RVStyle>();
    if (style->TextStyles.Count() == 0)
        style->TextStyles.Add(RVTextStyle{});
    style->TextStyles[0].StyleName = QStringLiteral("Normal");
    return style;
}

void LoadRegion(RichViewEdit &editor, const QByteArray &bytes)
{
    editor.Clear();
    if (!bytes.isEmpty())
        editor.LoadRVF(bytes);
    editor.Format();
    editor.DeleteUnusedStyles(true, true, true);
    editor.SetModified(false);
}

} // namespace

TfrmTemplates::TfrmTemplates(DataSet *dsV, QWidget *parent) : QDialog(parent), m_dsV(dsV)
{
    setObjectName(QStringLiteral("TfrmTemplates"));
    setWindowTitle(QStringLiteral("Templates"));
    setSizeGripEnabled(true);
    resize(860, 600);

    labTemplates = new QLabel(this);
    fldTemplates = new QLineEdit(this);
    labVT = new QLabel(this);
    vt = new QListWidget(this);
    labNote = new QLabel(this);
    labNote->setWordWrap(true);
    cmbFont = new QComboBox(this);
    cmbSizes = new QComboBox(this);
    FillFontBox(*cmbFont);
    FillSizesBox(*cmbSizes);
    // Picture buttons from the icon theme; their tool tips name them in the author's language.
    auto tool = [this](const QString &text, const char *picture) {
        auto *b = new QToolButton(this);
        b->setText(text);
        if (picture && QIcon::hasThemeIcon(QLatin1String(picture)))
            b->setIcon(QIcon::fromTheme(QLatin1String(picture)));
        return b;
    };
    btnSave = tool(QStringLiteral("Save"), "document-save");
    btnAdd = tool(QStringLiteral("Add"), "list-add");
    btnDeleteTemplate = tool(QStringLiteral("Delete"), "edit-delete");
    btnRename = tool(QStringLiteral("Rename"), "edit-rename");
    btnImage = tool(QStringLiteral("Image"), "insert-image");
    btnImage->setToolTip(LoadStrWDef(QStringLiteral("IDS_IMAGE"), QStringLiteral("Image")));
    btnHelp = tool(QStringLiteral("?"), nullptr);
    btnClose = new QPushButton(this);
    splitScrollNonscroll = new QSplitter(Qt::Vertical, this);
    rvNonscroll = new RichViewEdit(splitScrollNonscroll);
    rvScroll = new RichViewEdit(splitScrollNonscroll);
    rvNonscroll->SetStyle(TemplateStyle());
    rvScroll->SetStyle(TemplateStyle());
    rvNonscroll->setTabChangesFocus(false);
    splitScrollNonscroll->setSizes({56, 400});
    rvNew = new RichViewEdit(this);
    rvNew->hide();
    Current = rvScroll;

    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(labTemplates);
    folderRow->addWidget(fldTemplates, 1);
    auto *toolbar = new QHBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{btnSave, btnAdd, btnDeleteTemplate, btnRename, cmbFont, cmbSizes, btnImage})
        toolbar->addWidget(w);
    FormatBar = std::make_unique<TDialogFormatBar>(this, *toolbar, [this] { return Current; });
    // The image button after the formatting buttons, as in the page editor's bar.
    toolbar->removeWidget(btnImage);
    toolbar->addWidget(btnImage);
    toolbar->addStretch();
    // The style box before the font box.
    cmbS = new QComboBox(this);
    cmbS->setObjectName(QStringLiteral("cmbS"));
    cmbS->setMinimumWidth(150);
    cmbS->setMaxVisibleItems(18);
    toolbar->insertWidget(toolbar->indexOf(cmbFont), cmbS);
    connect(cmbS, &QComboBox::activated, this, [this](int i) { cmbSSelect(i); });
    auto *left = new QVBoxLayout;
    left->addWidget(labVT);
    left->addWidget(vt, 1);
    auto *middle = new QHBoxLayout;
    middle->addLayout(left, 1);
    middle->addWidget(splitScrollNonscroll, 3);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(btnHelp);
    bottom->addWidget(labNote, 1);
    bottom->addWidget(btnClose);
    auto *main = new QVBoxLayout(this);
    main->addLayout(folderRow);
    main->addLayout(toolbar);
    main->addLayout(middle, 1);
    main->addLayout(bottom);

    connect(vt, &QListWidget::currentRowChanged, this, [this](int) {
        if (m_moving || !ListReady)
            return;
        vtChange();
        vtFocusChanged();
    });
    connect(btnSave, &QToolButton::clicked, this, [this] { btnSaveClick(); });
    connect(btnAdd, &QToolButton::clicked, this, [this] { btnAddClick(); });
    connect(btnDeleteTemplate, &QToolButton::clicked, this, [this] { btnDeleteTemplateClick(); });
    connect(btnRename, &QToolButton::clicked, this, [this] { btnRenameClick(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
    connect(btnHelp, &QToolButton::clicked, this, [this] { btnHelpClick(); });
    connect(btnImage, &QToolButton::clicked, this, [this] { btnImageClick(); });
    connect(cmbFont, &QComboBox::activated, this, [this](int) { cmbFontSelect(); });
    connect(cmbSizes, &QComboBox::activated, this, [this](int) { cmbSizesSelect(); });
    for (RichViewEdit *e : {rvNonscroll, rvScroll}) {
        e->OnControlAction = [this, e](RVControlAction action, int itemNo, RVControl *control) {
            rvScrollControlAction(e, action, itemNo, control);
        };
        e->OnEnter = [this, e] { rvScrollEnter(e); };
        e->OnCurTextStyleChanged = [this] {
            CaretToBoxes(*Current, *cmbFont, *cmbSizes, UpdatingBoxes);
            CaretToStyleBox();
            FormatBar->CaretToButtons();
        };
    }
    // Spelling in both regions and the context menu.
    BuildSpellingMenu();
}

TfrmTemplates::~TfrmTemplates() = default;

QString TfrmTemplates::Folder() const { return fldTemplates->text().trimmed(); }

QString TfrmTemplates::FolderOf(const QString &name) const
{
    return ReadFolders.isEmpty() ? Folder() : TemplateFolderOf(ReadFolders, name);
}

// The configured templates folder, or the per-user one when it cannot be written; the
// folder box names the one written to.
void TfrmTemplates::UseTemplatesFolder(const QString &configured)
{
    ReadFolders = TemplatesReadFolders(configured);
    fldTemplates->setText(ReadFolders.front());
    fldTemplates->setToolTip(ReadFolders.size() > 1 ? ReadFolders.join(u'\n') : QString());
    if (ReadFolders.size() > 1)
        LogMessage(QStringLiteral("Templates: %1 cannot be written; templates are saved in %2").arg(configured, ReadFolders.front()));
}

void TfrmTemplates::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_shown) {
        FormShow();
        rvNonscroll->setFocus();
        Current = rvNonscroll;
        if (ActionsPanel)
            ActionsPanel->SetDefaultControl(Current);
    }
}

void TfrmTemplates::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        btnCloseClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmTemplates::FormShow()
{
    m_shown = true;
    try {
        const QString help = LoadStrW(QStringLiteral("IDS_HELP"));
        btnHelp->setToolTip(help.isEmpty() || help == QLatin1String("IDS_HELP") ? QStringLiteral("Help") : help);
        Current = rvScroll;
        UseTemplatesFolder(kxIni ? kxIni->DirTemplates : QString());
        BuildMasterStyles();
        FillTemplatesList();
        setWindowTitle(LoadStrW(QStringLiteral("IDS_TEMPLATES")));
        labTemplates->setText(LoadStrW(QStringLiteral("IDS_TEMPLATES_FOLDER_INFO")));
        labVT->setText(LoadStrW(QStringLiteral("IDS_TEMPLATES")) + QLatin1Char(':'));
        labNote->setText(LoadStrW(QStringLiteral("IDS_TEMPLATES_NOTE")));
        btnSave->setToolTip(LoadStrW(QStringLiteral("IDS_SAVE")));
        btnAdd->setToolTip(LoadStrW(QStringLiteral("IDS_ADD_TEMPLATE")));
        btnDeleteTemplate->setToolTip(LoadStrW(QStringLiteral("IDS_DELETE_TEMPLATE")));
        btnRename->setToolTip(LoadStrW(QStringLiteral("IDS_RENAME_TEMPLATE")));
        btnClose->setText(LoadStrW(QStringLiteral("IDS_CLOSE")));
    } catch (const std::exception &e) {
        LogTemplatesFailure(QStringLiteral("TfrmVariables.FormShow"), e);
    }
}

void TfrmTemplates::ClearEditors()
{
    for (RichViewEdit *e : {rvNonscroll, rvScroll}) {
        e->Clear();
        e->Format();
        e->SetModified(false);
    }
}

void TfrmTemplates::FillTemplatesList()
{
    try {
        BusyCursor busy;
        ListReady = false;
        {
            const QSignalBlocker block(vt);
            vt->clear();
            ClearEditors();
            CurrentName.clear();
            vt->addItems(ReadFolders.size() > 1 ? TemplateNamesOfFolders(ReadFolders) : TemplatePair::ListNames(Folder()));
        }
        ListReady = true;
        if (vt->count() > 0) {
            m_moving = true;
            vt->setCurrentRow(0);
            m_moving = false;
            vtFocusChanged();
        }
    } catch (const std::exception &e) {
        m_moving = false;
        ListReady = true;
        LogTemplatesFailure(QStringLiteral("FillTemplatesList"), e);
    }
}

void TfrmTemplates::vtFocusChanged()
{
    try {
        if (!ListReady)
            return;
        if (vt->count() == 0) {
            ClearEditors();
            return;
        }
        if (vt->currentRow() < 0) {
            m_moving = true;
            vt->setCurrentRow(0);
            m_moving = false;
        }
        const QString name = vt->currentItem()->text();
        if (name == CurrentName && vt->count() != 1)
            return;
        CurrentName = name;
        for (RichViewEdit *e : {rvNonscroll, rvScroll})
            e->setReadOnly(false);
        // A file that cannot be read leaves its region empty.
        try {
            LoadRegion(*rvNonscroll, TemplatePair::ReadNonscroll(FolderOf(name), name));
        } catch (const std::exception &e) {
            LoadRegion(*rvNonscroll, {});
            throw;
        }
        try {
            LoadRegion(*rvScroll, TemplatePair::ReadScroll(FolderOf(name), name));
        } catch (const std::exception &e) {
            LoadRegion(*rvScroll, {});
            throw;
        }
    } catch (const std::exception &e) {
        m_moving = false;
        LogTemplatesFailure(QStringLiteral("2 vtCFocusChanged"), e);
        LogMessage(QStringLiteral("EXCEPTION: 2 vtCFocusChanged exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmTemplates::vtChange()
{
    try {
        if (ListReady && vt->currentRow() >= 0 && (rvNonscroll->Modified() || rvScroll->Modified()))
            SaveTemplate(true);
    } catch (const std::exception &e) {
        LogTemplatesFailure(QStringLiteral("vtVChange"), e);
    }
}

void TfrmTemplates::SaveTemplate(bool ask)
{
    try {
        if (CurrentName.isEmpty())
            return;
        const bool write = !ask
            || WideMessageBox(QStringLiteral("IDS_CONFIRM"), QStringLiteral("IDS_SAVE_CHANGES_TO_TEMPLATE"), QString(),
                              MB_YESNO | MB_ICONQUESTION, this)
                != IDNO;
        if (write)
            TemplatePair::Write(Folder(), CurrentName, rvNonscroll->SaveRVF(), rvScroll->SaveRVF());
        rvNonscroll->SetModified(false);
        rvScroll->SetModified(false);
    } catch (const std::exception &e) {
        LogTemplatesFailure(QStringLiteral("SaveTemplate"), e);
        MessageBox(QString::fromUtf8(e.what()), LoadStrW(QStringLiteral("IDS_WARNING")), MB_OK | MB_ICONWARNING);
    }
}

QString TfrmTemplates::AskName(const QString &initial, const QString &except)
{
    TfrmGetResponse prompt(this);
    prompt.setWindowTitle(LoadStrW(QStringLiteral("IDS_NEW_TEMPLATE")));
    prompt.lblTitle->setText(LoadStrW(QStringLiteral("IDS_NEW_TEMPLATE")) + QLatin1Char(':'));
    prompt.btnHelp->setVisible(false);
    prompt.editText->setText(initial);
    if (ShowModal(prompt) != mrOk)
        return {};
    const QString answer = prompt.editText->text();
    if (answer.isEmpty() || answer == initial)
        return {};
    if (!TemplatePair::IsValidName(answer)) {
        WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_TEMPLATE_NAME_INVALID"), answer,
                       MB_OK | MB_ICONWARNING, this);
        return {};
    }
    QString taken;
    for (const QString &folder : ReadFolders.isEmpty() ? QStringList{Folder()} : ReadFolders)
        if (taken.isEmpty())
            taken = TemplatePair::ExistingName(folder, answer);
    if (!taken.isEmpty() && taken.compare(except, Qt::CaseInsensitive) != 0) {
        WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_TEMPLATE_NAME_TAKEN"), taken,
                       MB_OK | MB_ICONWARNING, this);
        return {};
    }
    return answer;
}

void TfrmTemplates::btnAddClick()
{
    try {
        if (rvNonscroll->Modified() || rvScroll->Modified())
            SaveTemplate(true);
        const QString name = AskName(QString(), QString());
        if (name.isEmpty())
            return;
        rvNew->Clear();
        rvNew->Format();
        TemplatePair::Write(Folder(), name, rvNew->SaveRVF(), rvNew->SaveRVF());
        CurrentName.clear();
        vt->addItem(name);
        rvNonscroll->SetModified(false);
        rvScroll->SetModified(false);
        m_moving = true;
        vt->setCurrentRow(vt->count() - 1);
        m_moving = false;
        vtFocusChanged();
        vt->scrollToItem(vt->currentItem());
        rvNonscroll->setFocus();
        Current = rvNonscroll;
    } catch (const std::exception &e) {
        m_moving = false;
        LogTemplatesFailure(QStringLiteral("btnAddClick"), e);
        MessageBox(QString::fromUtf8(e.what()), LoadStrW(QStringLiteral("IDS_WARNING")), MB_OK | MB_ICONWARNING);
    }
}

void TfrmTemplates::btnDeleteTemplateClick()
{
    try {
        const int row = vt->currentRow();
        if (row < 0 || CurrentName.isEmpty())
            return;
        if (WideMessageBox(QStringLiteral("IDS_CONFIRM"), QStringLiteral("IDS_DELETE_TEMPLATE_NOW"), QString(),
                           MB_YESNO | MB_ICONQUESTION, this)
            != IDYES)
            return;
        if (!TemplatePair::Remove(Folder(), CurrentName))
            LogMessage(QStringLiteral("btnDeleteTemplateClick: cannot delete the files of ") + CurrentName);
        // Nothing on screen may write the deleted template back.
        CurrentName.clear();
        ClearEditors();
        const int next = row + 1 < vt->count() ? row : row > 0 ? row - 1 : 0;
        m_moving = true;
        delete vt->takeItem(row);
        if (vt->count() > 0)
            vt->setCurrentRow(next);
        m_moving = false;
        if (vt->count() > 0)
            vtFocusChanged();
    } catch (const std::exception &e) {
        m_moving = false;
        LogTemplatesFailure(QStringLiteral("btnDeleteTemplateClick"), e);
    }
}

void TfrmTemplates::btnRenameClick()
{
    try {
        if (CurrentName.isEmpty() || !vt->currentItem())
            return;
        if (rvNonscroll->Modified() || rvScroll->Modified())
            SaveTemplate(true);
        const QString name = AskName(CurrentName, CurrentName);
        if (name.isEmpty())
            return;
        TemplatePair::Rename(Folder(), CurrentName, name, rvNonscroll->SaveRVF(), rvScroll->SaveRVF());
        vt->currentItem()->setText(name);
        CurrentName = name;
        rvNonscroll->SetModified(false);
        rvScroll->SetModified(false);
    } catch (const std::exception &e) {
        LogTemplatesFailure(QStringLiteral("btnRenameClick"), e);
        MessageBox(QString::fromUtf8(e.what()), LoadStrW(QStringLiteral("IDS_WARNING")), MB_OK | MB_ICONWARNING);
    }
}

void TfrmTemplates::btnCloseClick()
{
    if (rvNonscroll->Modified() || rvScroll->Modified())
        SaveTemplate(true);
    done(mrCancel);
}

void TfrmTemplates::btnHelpClick() { ShowProgramHelp(kHelpContextTemplates, this); }

void TfrmTemplates::FocusEntry(int row) { vt->setCurrentRow(row); }

void TfrmTemplates::rvScrollEnter(RichViewEdit *editor)
{
    try {
        Current = editor;
        if (ActionsPanel)
            ActionsPanel->SetDefaultControl(editor);
        CaretToBoxes(*Current, *cmbFont, *cmbSizes, UpdatingBoxes);
        CaretToStyleBox();
        FormatBar->CaretToButtons();
    } catch (const std::exception &e) {
        LogTemplatesFailure(QStringLiteral("RvScrollEnter"), e);
    }
}

void TfrmTemplates::rvScrollControlAction(RichViewEdit *editor, RVControlAction action, int, RVControl *control)
{
    if (action != rvcaAfterRVFLoad || !control)
        return;
    try {
        if (control->ClassName() == QLatin1String("TqvHotImage")) {
            HotImageDressing how;
            how.ImagesFolder = kxIni ? kxIni->DirSharedImages : QString();
            how.FollowFileDate = true;
            DressedImage dressed = DressHotImageAfterLoad(*control, how);
            if (auto *image = dynamic_cast<TqvHotImage *>(control))
                image->Picture = std::move(dressed.Picture);
            return;
        }
        TMarkerDressing markers;
        markers.EditorColor = editor && editor->Layout.Color >= 0 && editor->Layout.Color <= 0xFFFFFF
                                  ? qlonglong(editor->Layout.Color)
                                  : kClWhite;
        markers.Include = ConditionIncludePicture();
        markers.Exclude = ConditionExcludePicture();
        markers.FindCondition = [this](int id) -> std::optional<TConditionRow> {
            return Conditions ? ConditionRowWithID(*Conditions, id) : std::nullopt;
        };
        DressMarkerAfterLoad(*control, markers);
    } catch (const std::exception &e) {
        LogTemplatesFailure(QStringLiteral("rvScrollControlAction"), e);
    }
}

void TfrmTemplates::InsertTitleVariable1Click()
{
    Current->InsertText(QStringLiteral("[Title]"));
    Current->Format();
}

void TfrmTemplates::mnuPopInsertVariableClick()
{
    try {
        DataSet none;
        TfrmInsertVariable dialog(m_dsV ? *m_dsV : none, this);
        if (ShowModal(dialog) != mrOk || dialog.ChosenVariable.isEmpty())
            return;
        RVTextStyle placeholder;
        placeholder.FontName = QStringLiteral("Arial");
        placeholder.Size = 10;
        placeholder.Color = kColorBlue;
        placeholder.BackColor = 0x00FFFF; // yellow (BGR)
        placeholder.Unicode = true;
        placeholder.Protection = rvprStyleProtect | rvprModifyProtect | rvprConcateProtect | rvprSticking;
        placeholder.Standard = false;
        const int styleNo = Current->Style().TextStyles.Add(placeholder);
        Current->SetCurTextStyleNo(styleNo);
        Current->InsertText(dialog.ChosenVariable);
        Current->SetModified(true);
        Current->SetCurTextStyleNo(0);
        Current->InsertText(QStringLiteral(" "));
    } catch (const std::exception &e) {
        LogTemplatesFailure(QStringLiteral("mnuInsertVariableClick"), e);
    }
}

void TfrmTemplates::ConverttoUnicode1Click()
{
    try {
        // Text is wide throughout, cells included; the styles' flag, which the writers use,
        // is what changes, as in the page editor.
        for (RichViewEdit *e : {rvNonscroll, rvScroll}) {
            ConvertEditorToUnicode(*e);
        }
        WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_UNICODE_CONVERSION_COMPLETE"), QString(),
                       MB_OK | MB_ICONINFORMATION, this);
    } catch (const std::exception &e) {
        LogTemplatesFailure(QStringLiteral("mnuConvertToUnicodeClick"), e);
    }
}

void TfrmTemplates::cmbFontSelect()
{
    if (UpdatingBoxes)
        return;
    try {
        ApplyFontBox(*Current, *cmbFont);
    } catch (const std::exception &e) {
        LogTemplatesFailure(QStringLiteral("cmbRvFontsChange"), e);
    }
}

void TfrmTemplates::cmbSizesSelect()
{
    if (UpdatingBoxes)
        return;
    try {
        ApplySizeBox(*Current, *cmbSizes);
    } catch (const std::exception &e) {
        LogTemplatesFailure(QStringLiteral("cmbRvFontSizeChange"), e);
    }
}

void TfrmTemplates::btnImageClick()
{
    RunInsertImageCommand(*Current, this);
    Current->setFocus();
}

void TfrmTemplates::fldTemplatesButtonClick()
{
    try {
        QString folder = fldTemplates->text();
        if (!BrowseForFolder(LoadStrW(QStringLiteral("IDS_TEMPLATES")), folder, this))
            return;
        fldTemplates->setText(folder);
        ApplyTemplatesFolder(folder);
    } catch (const std::exception &e) {
        LogTemplatesFailure(QStringLiteral("fldTemplatesButtonClick"), e);
    }
}

void TfrmTemplates::ApplyTemplatesFolder(const QString &chosen)
{
    try {
        const QString folder = QDir::fromNativeSeparators(chosen.trimmed());
        if (folder.isEmpty())
            return;
        fldTemplates->setText(folder);
        ReadFolders = {folder};
        QDir().mkpath(folder);
        const QString old = kxIni ? kxIni->DirTemplates : QString();
        const bool same = QFileInfo(folder).canonicalFilePath() == QFileInfo(old).canonicalFilePath() && !old.isEmpty();
        if (QFileInfo(folder).isDir() && !same && kxIni) {
            kxIni->SetDirTemplates(folder);
            if (OnTemplatesFolderChanged)
                OnTemplatesFolderChanged(folder);
            if (!old.isEmpty() && QFileInfo(old).isDir()
                && WideMessageBox(QStringLiteral("IDS_CONFIRM"), QStringLiteral("IDS_COPY_TEMPLATE_FILES_NOW"), QString(),
                                  MB_YESNO | MB_ICONQUESTION, this)
                       == IDYES)
                WinCopyThisFolder(old, folder);
        }
        FillTemplatesList();
    } catch (const std::exception &e) {
        LogTemplatesFailure(QStringLiteral("fldTemplatesButtonClick"), e);
    }
}

} // namespace qv
