#include "dialogs/qv_AddTopic.h"

#include "common/KxIni.h"
#include "common/mz_IniFuncs.h"
#include "common/qv_ContextStrings.h"
#include "common/qv_FormParts.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "data/qv_DataHost.h"
#include "data/qv_PropertyNumbers.h"
#include "data/qv_dm.h"
#include "dialogs/qv_InsertImage.h"
#include "dialogs/qv_TemplateFiles.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/tree/VirtualTree.h"

#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

namespace {

constexpr int kHelpContext = 10224;
constexpr int kMaxTitle = 255;

QString IniFile() { return kxIni ? kxIni->IniFile : QString(); }
QString TemplatesFolder() { return kxIni ? kxIni->DirTemplates : QString(); }

QString Text(const char *key, const char *english)
{
    return LoadStrWDef(QString::fromLatin1(key), QString::fromUtf8(english));
}

QRadioButton *Radio(QWidget *parent, QVBoxLayout *layout, const char *name)
{
    auto *b = new QRadioButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    layout->addWidget(b);
    return b;
}

} // namespace

TfrmAddTopic::TfrmAddTopic(QWidget *parent) : QDialog(parent ? parent : MainWindow())
{
    setObjectName(QStringLiteral("TfrmAddTopic"));
    auto *root = new QVBoxLayout(this);

    auto *upper = new QHBoxLayout;
    grpPageType = new QGroupBox(this);
    auto *typeLayout = new QVBoxLayout(grpPageType);
    btnTopic = new QToolButton(grpPageType);
    btnTopic->setObjectName(QStringLiteral("btnTopic"));
    btnHeading = new QToolButton(grpPageType);
    btnHeading->setObjectName(QStringLiteral("btnHeading"));
    for (QToolButton *b : {btnTopic, btnHeading}) {
        b->setCheckable(true);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        typeLayout->addWidget(b);
    }
    typeLayout->addStretch(1);
    btnTopic->setChecked(true);
    upper->addWidget(grpPageType);

    auto *fields = new QVBoxLayout;
    lblTitle = new QLabel(this);
    fldTitle = new QLineEdit(this);
    fldTitle->setObjectName(QStringLiteral("fldTitle"));
    lblCS = new QLabel(this);
    fldCS = new QLineEdit(this);
    fldCS->setObjectName(QStringLiteral("fldCS"));
    fields->addWidget(lblTitle);
    fields->addWidget(fldTitle);
    fields->addWidget(lblCS);
    fields->addWidget(fldCS);
    fields->addStretch(1);
    upper->addLayout(fields, 1);
    root->addLayout(upper);

    auto *positions = new QHBoxLayout;
    grpHorizontal = new QGroupBox(this);
    auto *h = new QVBoxLayout(grpHorizontal);
    rbtnLeft = Radio(grpHorizontal, h, "rbtnLeft");
    rbtIndent = Radio(grpHorizontal, h, "rbtIndent");
    rbtnCurrentLevel = Radio(grpHorizontal, h, "rbtnCurrentLevel");
    rbtIndent->setChecked(true);
    grpVertical = new QGroupBox(this);
    auto *v = new QVBoxLayout(grpVertical);
    rbtnTop = Radio(grpVertical, v, "rbtnTop");
    rbtnAbove = Radio(grpVertical, v, "rbtnAbove");
    rbtnBelow = Radio(grpVertical, v, "rbtnBelow");
    rbtnBottom = Radio(grpVertical, v, "rbtnBottom");
    rbtnBelow->setChecked(true);
    positions->addWidget(grpHorizontal, 1);
    positions->addWidget(grpVertical, 1);
    root->addLayout(positions);

    pnlTemplates = new QWidget(this);
    pnlTemplates->setObjectName(QStringLiteral("pnlTemplates"));
    auto *tl = new QVBoxLayout(pnlTemplates);
    tl->setContentsMargins(0, 0, 0, 0);
    labTemplate = new QLabel(pnlTemplates);
    tl->addWidget(labTemplate);
    auto *tr = new QHBoxLayout;
    vt = new VirtualTree(pnlTemplates);
    vt->setObjectName(QStringLiteral("vt"));
    vt->SetShowRoot(false);
    vt->header()->setStretchLastSection(true);
    vt->setMaximumWidth(200);
    tr->addWidget(vt);
    splitScrollNonscroll = new QSplitter(Qt::Vertical, pnlTemplates);
    rvNonscrollX = new RichViewEdit(splitScrollNonscroll);
    rvNonscrollX->setObjectName(QStringLiteral("rvNonscrollX"));
    rvNonscrollX->setReadOnly(true);
    rvNonscrollX->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rvNonscrollX->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rvScrollX = new RichViewEdit(splitScrollNonscroll);
    rvScrollX->setObjectName(QStringLiteral("rvScrollX"));
    splitScrollNonscroll->addWidget(rvNonscrollX);
    splitScrollNonscroll->addWidget(rvScrollX);
    splitScrollNonscroll->setSizes({56, 180});
    tr->addWidget(splitScrollNonscroll, 1);
    tl->addLayout(tr, 1);
    root->addWidget(pnlTemplates, 1);

    auto *buttons = new QHBoxLayout;
    btnHelp = new QPushButton(this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    btnHelp->setText(QStringLiteral("?"));
    btnHelp->setAutoDefault(false);
    btnShowHideTemplates = new QPushButton(this);
    btnShowHideTemplates->setObjectName(QStringLiteral("btnShowHideTemplates"));
    btnShowHideTemplates->setAutoDefault(false);
    btnOK = new QPushButton(this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    buttons->addWidget(btnHelp);
    buttons->addWidget(btnShowHideTemplates);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    root->addLayout(buttons);

    // Position handlers react to the author's clicks only, never to a check set by code.
    connect(btnTopic, &QToolButton::clicked, this, [this] {
        btnTopic->setChecked(true);
        btnHeading->setChecked(false);
        btnTopicClick();
    });
    connect(btnHeading, &QToolButton::clicked, this, [this] {
        btnHeading->setChecked(true);
        btnTopic->setChecked(false);
        btnTopicClick();
    });
    connect(fldTitle, &QLineEdit::textChanged, this, [this] { fldTitleChange(); });
    connect(rbtnLeft, &QRadioButton::clicked, this, [this] { rbtnLeftClick(); });
    connect(rbtIndent, &QRadioButton::clicked, this, [this] { rbtIndentClick(); });
    connect(rbtnCurrentLevel, &QRadioButton::clicked, this, [this] { rbtnCurrentLevelClick(); });
    connect(rbtnTop, &QRadioButton::clicked, this, [this] { rbtnTopClick(); });
    connect(rbtnAbove, &QRadioButton::clicked, this, [this] { rbtnAboveClick(); });
    connect(rbtnBelow, &QRadioButton::clicked, this, [this] { rbtnBelowClick(); });
    connect(rbtnBottom, &QRadioButton::clicked, this, [this] { rbtnBottomClick(); });
    connect(btnShowHideTemplates, &QPushButton::clicked, this, [this] { btnShowHideTemplatesClick(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(btnHelp, &QPushButton::clicked, this, [this] { btnHelpClick(); });
    vt->OnFocusChanged = [this](VirtualTree *, VirtualNode *n, int) { vtFocusChanged(n); };
    vt->OnDblClick = [this](VirtualTree *) { btnOKClick(); };

    setMinimumWidth(560);
    FormCreate();
}

void TfrmAddTopic::PresetForAdd(int currentKind)
{
    m_inTitleChange = true;
    fldTitle->clear();
    fldCS->clear();
    m_inTitleChange = false;
    TemplateFile = LastTemplate();
    CurrentIsHeading = currentKind == 0;
    btnTopic->setChecked(true);
    btnHeading->setChecked(false);
    for (QRadioButton *b : {rbtnTop, rbtnAbove, rbtnBelow, rbtnBottom})
        b->setEnabled(true);
    if (currentKind < 0) {
        rbtnLeft->setChecked(true);
        rbtnTop->setChecked(true);
    } else if (currentKind == 0) {
        rbtIndent->setChecked(true);
        rbtnBelow->setChecked(true);
        rbtnTop->setEnabled(false);
        rbtnAbove->setEnabled(false);
        rbtnBottom->setEnabled(false);
    } else {
        rbtnCurrentLevel->setChecked(true);
        rbtnBelow->setChecked(true);
        rbtnTop->setEnabled(false);
        rbtnBottom->setEnabled(false);
    }
    btnTopicClick();
}

QString TfrmAddTopic::LastTemplate()
{
    const QString last = ReadIniString(IniFile(), QStringLiteral("LastUsedTemplates"), QStringLiteral("0"), QString());
    return last.isEmpty() ? QStringLiteral("NavyTitle.qvt") : last;
}

void TfrmAddTopic::RememberTemplate(const QString &templateFile)
{
    if (!templateFile.isEmpty())
        WriteIniString(IniFile(), QStringLiteral("LastUsedTemplates"), QStringLiteral("0"), templateFile);
}

void TfrmAddTopic::FormCreate()
{
    try {
        LoadInternationalStrings();
        btnTopicClick();
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("TfrmAddTopic.FormCreate"), QString::fromUtf8(e.what()));
    }
}

void TfrmAddTopic::LoadInternationalStrings()
{
    try {
        setWindowTitle(Text("IDS_ADD_TOPIC_HEADING", "Add a Topic/Heading"));
        grpPageType->setTitle(Text("IDS_PAGE_TYPE", "Page Type"));
        btnHeading->setText(Text("IDS_HEADING", "Heading"));
        btnTopic->setText(Text("IDS_TOPIC", "Topic"));
        grpHorizontal->setTitle(Text("IDS_HORIZONTAL_POSITION", "Horizontal Position"));
        rbtnLeft->setText(Text("IDS_ON_THE_FAR_LEFT", "On the far &Left"));
        rbtIndent->setText(Text("IDS_INDENTED_TO_THE_RIGHT", "&Indented to the right"));
        rbtnCurrentLevel->setText(Text("IDS_ON_THE_CURRENT_LEVEL", "On the &current level"));
        grpVertical->setTitle(Text("IDS_VERTICAL_POSITION", "Vertical Position"));
        rbtnTop->setText(Text("IDS_TOP_OF_CONTENTS", "&Top of Contents"));
        rbtnAbove->setText(Text("IDS_ABOVE_CURRENT_PAGE", "&Above the current page"));
        rbtnBelow->setText(Text("IDS_BELOW_CURRENT_PAGE", "&Below the current page"));
        rbtnBottom->setText(Text("IDS_BOTTOM_OF_CONTENTS", "B&ottom of Contents"));
        lblTitle->setText(Text("IDS_TITLE", "Title") + QStringLiteral(":"));
        lblCS->setText(Text("IDS_CONTEXT_STRING", "Context String") + QStringLiteral(":"));
        labTemplate->setText(Text("IDS_TEMPLATES", "Templates") + QStringLiteral(":"));
        if (ReadIniInteger(IniFile(), QStringLiteral("IDE"), QStringLiteral("AddTopicShowTemplates"), 0) != 0) {
            btnShowHideTemplates->setText(Text("IDS_HIDE_TEMPLATES", "&Hide Templates"));
            SetPaneHeight(kTallHeight);
        } else {
            btnShowHideTemplates->setText(Text("IDS_SHOW_TEMPLATES", "&Show Templates"));
            SetPaneHeight(kShortHeight);
        }
        btnOK->setText(Text("IDS_OK", "&OK"));
        btnCancel->setText(Text("IDS_CANCEL", "&Cancel"));
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("LoadInternationalStrings"), QString::fromUtf8(e.what()));
    }
}

void TfrmAddTopic::SetPaneHeight(int height)
{
    m_height = height;
    pnlTemplates->setVisible(height > 300);
    labTemplate->setVisible(height > 500);
    setFixedHeight(height);
}

void TfrmAddTopic::btnShowHideTemplatesClick()
{
    if (m_height <= 300) {
        WriteIniInteger(IniFile(), QStringLiteral("IDE"), QStringLiteral("AddTopicShowTemplates"), 1);
        btnShowHideTemplates->setText(Text("IDS_HIDE_TEMPLATES", "&Hide Templates"));
        SetPaneHeight(kTallHeight);
    } else {
        btnShowHideTemplates->setText(Text("IDS_SHOW_TEMPLATES", "&Show Templates"));
        SetPaneHeight(kShortHeight);
        WriteIniInteger(IniFile(), QStringLiteral("IDE"), QStringLiteral("AddTopicShowTemplates"), 0);
    }
}

void TfrmAddTopic::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfrmAddTopic::FocusTitle()
{
    if (isVisible())
        fldTitle->setFocus();
}

void TfrmAddTopic::FormShow()
{
    try {
        FocusTitle();
        btnHelp->setToolTip(LoadStrWDef(QStringLiteral("IDS_HELP"), QStringLiteral("Help")));
        if (dm) {
            bool ok = false;
            const int scroll = dm->Host().GetProjectProperty(pp::ScrollColor).trimmed().toInt(&ok);
            if (ok)
                rvScrollX->SetBackgroundColor(scroll);
            const int nonscroll = dm->Host().GetProjectProperty(pp::NonscrollColor).trimmed().toInt(&ok);
            if (ok)
                rvNonscrollX->SetBackgroundColor(nonscroll);
        }
    } catch (const std::exception &) {
        // The previews keep their colours.
    }
    FillTemplatesList();
}

void TfrmAddTopic::done(int result)
{
    FormClose();
    QDialog::done(result);
}

void TfrmAddTopic::FormClose() { ListReady = true; }

QString TfrmAddTopic::TemplateName(VirtualNode *node) const { return node ? vt->Text(node) : QString(); }

void TfrmAddTopic::FillTemplatesList()
{
    try {
        vt->Clear();
        rvNonscrollX->Clear();
        rvScrollX->Clear();
        ListReady = false;
        {
            BusyCursor busy;
            vt->BeginUpdate();
            for (const QString &name : TemplateNamesOfFolders(TemplatesReadFolders(TemplatesFolder()))) {
                VirtualNode *n = vt->AddChild(nullptr);
                vt->SetText(n, name);
                vt->SetImageIndex(n, 0);
            }
            vt->EndUpdate();
            ListReady = true;
        }
        // The platform never reports Vista, so a template is always preselected.
        VirtualNode *choice = nullptr;
        if (vt->TotalCount() == 1) {
            choice = vt->GetFirst();
        } else {
            for (VirtualNode *n = vt->GetFirst(); n; n = vt->GetNext(n))
                if (TemplateName(n) + QStringLiteral(".qvt") == TemplateFile) {
                    choice = n;
                    break;
                }
        }
        if (choice) {
            vt->SetSelected(choice, true);
            if (vt->FocusedNode() != choice)
                vt->SetFocusedNode(choice);
            else
                vtFocusChanged(choice);
        }
    } catch (const std::exception &e) {
        ListReady = true;
        LogErrorLine(QStringLiteral("FillTemplatesList"), QString::fromUtf8(e.what()));
    }
}

void TfrmAddTopic::LoadPreview(RichViewEdit *editor, const QString &file)
{
    editor->Clear();
    editor->Format();
    QFile f(file);
    if (!f.exists() || !f.open(QIODevice::ReadOnly))
        return;
    editor->LoadRVF(f.readAll());
    editor->Format();
    editor->DeleteUnusedStyles(true, true, true);
    editor->SetModified(false);
}

void TfrmAddTopic::vtFocusChanged(VirtualNode *node)
{
    try {
        ProcessMessages();
        if (!ListReady)
            return;
        if (!node) {
            node = vt->GetFirst();
            if (node) {
                vt->SetSelected(node, true);
                vt->SetFocusedNode(node); // raises this handler again for that entry
                return;
            }
        }
        if (!node) {
            rvNonscrollX->Clear();
            rvNonscrollX->Format();
            rvScrollX->Clear();
            rvScrollX->Format();
            return;
        }
        const QString name = TemplateName(node);
        CurrentTemplateTitle = name;
        vt->SetSelected(node, true);
        const QString folder = TemplateFolderOf(TemplatesReadFolders(TemplatesFolder()), name);
        try {
            LoadPreview(rvNonscrollX, TemplateNonscrollFile(folder, name));
        } catch (const std::exception &e) {
            rvNonscrollX->Clear();
            LogErrorLine(QStringLiteral("2 vtCFocusChanged"), QString::fromUtf8(e.what()));
        }
        TemplateFile = name + QStringLiteral(".qvt");
        try {
            LoadPreview(rvScrollX, TemplateScrollFile(folder, name));
        } catch (const std::exception &e) {
            rvScrollX->Clear();
            LogErrorLine(QStringLiteral("2 vtCFocusChanged"), QString::fromUtf8(e.what()));
        }
        ProcessMessages();
        FocusTitle();
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("2 vtCFocusChanged"), QString::fromUtf8(e.what()));
    }
}

void TfrmAddTopic::btnTopicClick()
{
    if (btnTopic->isChecked()) {
        lblTitle->setText(Text("IDS_TOPIC_TITLE", "Topic Title") + QStringLiteral(":"));
        if (CurrentIsHeading)
            rbtIndent->setChecked(true);
    } else if (btnHeading->isChecked()) {
        lblTitle->setText(Text("IDS_HEADING_TITLE", "Heading Title") + QStringLiteral(":"));
    }
    btnTopic->setAutoRaise(!btnTopic->isChecked());
    btnHeading->setAutoRaise(!btnHeading->isChecked());
    FocusTitle();
}

void TfrmAddTopic::fldTitleChange()
{
    if (m_inTitleChange)
        return;
    m_inTitleChange = true;
    try {
        QString title = fldTitle->text();
        if (!title.isEmpty()) {
            if (title.size() > kMaxTitle) {
                title.truncate(kMaxTitle);
                fldTitle->setText(title);
                WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_TITLE_OVER_255"), QString(),
                               MB_OK | MB_ICONWARNING, this);
            }
            fldCS->setText(ParseContextString(title));
        }
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("fldTitleChange"), QString::fromUtf8(e.what()));
    }
    m_inTitleChange = false;
}

void TfrmAddTopic::rbtnLeftClick()
{
    for (QRadioButton *b : {rbtnTop, rbtnAbove, rbtnBelow, rbtnBottom})
        b->setEnabled(true);
    FocusTitle();
}

void TfrmAddTopic::rbtIndentClick()
{
    rbtnTop->setEnabled(false);
    rbtnAbove->setEnabled(false);
    rbtnBottom->setEnabled(false);
    rbtnBelow->setEnabled(true);
    rbtnBelow->setChecked(true);
    FocusTitle();
}

void TfrmAddTopic::rbtnCurrentLevelClick()
{
    const bool moveCheck = rbtnTop->isChecked() || rbtnBottom->isChecked();
    rbtnTop->setEnabled(false);
    rbtnBottom->setEnabled(false);
    rbtnAbove->setEnabled(true);
    rbtnBelow->setEnabled(true);
    if (moveCheck)
        rbtnBelow->setChecked(true);
    FocusTitle();
}

void TfrmAddTopic::rbtnTopClick() { FocusTitle(); }
void TfrmAddTopic::rbtnAboveClick() { FocusTitle(); }
void TfrmAddTopic::rbtnBelowClick() { FocusTitle(); }
void TfrmAddTopic::rbtnBottomClick() { FocusTitle(); }

void TfrmAddTopic::btnOKClick()
{
    if (!btnTopic->isChecked() && !btnHeading->isChecked()) {
        MessageBox(QStringLiteral("Please select a Page Type. Thank you"), windowTitle(), MB_OK);
        FocusTitle();
        return;
    }
    if (fldTitle->text().isEmpty()) {
        WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_NO_TITLE"), QString(),
                       MB_OK | MB_ICONWARNING, this);
        FocusTitle();
        return;
    }
    if (fldCS->text().isEmpty()) {
        WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_EACH_PAGE_NEEDS_UNIQUE_CS"), QString(),
                       MB_OK | MB_ICONWARNING, this);
        fldCS->setFocus();
        return;
    }
    if (fldTitle->text().size() > kMaxTitle) {
        m_inTitleChange = true;
        fldTitle->setText(fldTitle->text().left(kMaxTitle));
        m_inTitleChange = false;
    }
    done(mrOk);
}

void TfrmAddTopic::btnHelpClick() { ShowProgramHelp(kHelpContext, this); }

void TfrmAddTopic::reject() { done(mrCancel); }

} // namespace qv
