/*
 * Imports an office document into a help project as topic pages. ReadDocument turns the chosen
 * file into rich text, by way of a converter unless it is RTF, and FindPageBreaks puts topic
 * markers into it and opens the editing step. There the author adds, retitles, ignores or deletes
 * markers in rvDOC, whose content is the single source for the import. Finish takes one copy of
 * that document, splits it into pages at the last step and hands them in turn to WritePage, which
 * stores each page in a database transaction. The running sequence number and m_written advance
 * only after a page has been stored.
 */
#include "import/qv_ImportWord.h"

#include "common/KxIni.h"
#include "common/mz_IniFuncs.h"
#include "common/qv_GetResponse.h"
#include "common/qv_HtmlCleanup.h"
#include "common/qv_Log.h"
#include "common/qv_Progress.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "data/qv_DataHost.h"
#include "data/qv_dm.h"
#include "editor/zelButtonPanel.h"
#include "import/qv_NewImportProject.h"
#include "host/qv_MainHost.h"
#include "pages/qv_PageBlob.h"
#include "platform/database/DataSet.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/FileDialogs.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVFormatActions.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/richtext/formats/RVOfficeConverter.h"
#include "platform/richtext/formats/RVRtfReader.h"
#include "platform/system/Exception.h"
#include "platform/richtext/FontFamilies.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>

namespace qv {

namespace {

constexpr int kImportWordHelpContext = 10343;
const int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

// An empty string stands for a host that has no settings object at the moment.
QString ImportWordIniFile(TMainHost &host) { return host.Data().kxIni ? host.Data().kxIni->IniFile : QString(); }
QString Key(const char *key, const char *def) { return LoadStrWDef(QLatin1String(key), QLatin1String(def)); }

// The template's non-scrolling region: "xNonscroll.qvt" is that file itself; any other
// template "x.qvt" names "xNonscroll.qvt".
QString NonscrollTemplate(const QString &templateFile)
{
    if (templateFile.isEmpty())
        return QString();
    LogMessage(QStringLiteral("Template = ") + templateFile);
    // The comparison ignores case, so "IntroNonscroll.qvt" and "intrononscroll.qvt" both count as
    // the region's own file.
    if (templateFile.endsWith(QLatin1String("nonscroll.qvt"), Qt::CaseInsensitive)) {
        LogMessage(QStringLiteral("User Selected Nonscroll Template, we adjusted accordingly: Nonscroll=") + templateFile);
        // The suffix "nonscroll.qvt" has 13 characters, so "IntroNonscroll.qvt" is logged as
        // "Intro.qvt". The value goes to the log only.
        LogMessage(QStringLiteral("Scroll=") + templateFile.left(templateFile.size() - 13) + QStringLiteral(".qvt"));
        return templateFile;
    }
    // Cuts four characters for ".qvt", so "Intro.qvt" becomes "IntroNonscroll.qvt". The extension
    // is not checked, so the name passed in has to end in one of that length.
    const QString nonscroll = templateFile.left(templateFile.size() - 4) + QStringLiteral("Nonscroll.qvt");
    LogMessage(QStringLiteral("Adding reference to Nonscroll=") + nonscroll);
    return nonscroll;
}

// Every "[Title]" (the UI language's and the literal one, any case) becomes the title.
void ReplaceTitleVariable(RVDocument &doc, const QString &title)
{
    const QString variable = Key("IDS_TITLE_VARIABLE", "[Title]");
    // The search runs inside one text item at a time, so a variable has to lie whole within a
    // single item to be replaced.
    for (RVItem &item : doc.Items())
        if (item.IsText())
            for (const QString &v : {variable, QStringLiteral("[Title]")})
                item.Text.replace(v, title, Qt::CaseInsensitive);
}

// Shared by adding a marker and editing its title, so that both prompts look the same apart from
// caption and starting text.
void PromptSetup(TfrmGetResponse &prompt, const QString &caption, const QString &text)
{
    prompt.setWindowTitle(caption);
    prompt.lblTitle->setText(Key("IDS_TITLE", "Title") + QLatin1Char(':'));
    prompt.editText->setText(text);
    prompt.btnHelp->setVisible(false);
}

} // namespace

// ---- the advice dialog ------------------------------------------------------------------

TfrmImportWordProblems::TfrmImportWordProblems(QWidget *owner) : QDialog(owner ? owner : MainWindow())
{
    setObjectName(QStringLiteral("TfrmImportWordProblems"));
    setWindowTitle(Key("IDS_IMPORT_PROBLEMS", "Import Problems"));
    ProcessMessages();
    auto *layout = new QVBoxLayout(this);
    // Each label is added to the layout as it is made, so the order of the calls below is the
    // order on the form.
    auto label = [&](const char *name, const QString &text, bool bold = false) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        l->setWordWrap(true);
        if (bold) {
            QFont f = l->font();
            f.setBold(true);
            l->setFont(f);
        }
        layout->addWidget(l);
        return l;
    };
    lblTitle = label("lblTitle", Key("IDS_DOCUMENT_COULD_NOT_BE_IMPORTED", "This document could not be imported"), true);
    lblInfo = label("lblInfo", LoadStrW(QStringLiteral("IDS_WORD_DOC_IMPORT1")) + QLatin1Char(' ') +
                                   LoadStrW(QStringLiteral("IDS_WORD_DOC_IMPORT2")));
    lblTip1 = label("lblTip1", LoadStrW(QStringLiteral("IDS_WORD_DOC_IMPORT_TIP1")));
    lblTip2 = label("lblTip2", LoadStrW(QStringLiteral("IDS_WORD_DOC_IMPORT_TIP2")));
    lblTip3 = label("lblTip3", LoadStrW(QStringLiteral("IDS_WORD_DOC_IMPORT_TIP3")));
    auto *row = new QHBoxLayout;
    auto *close = new QPushButton(Key("IDS_CLOSE", "&Close"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    row->addStretch();
    row->addWidget(close);
    layout->addLayout(row);
    resize(460, 300);
}

// ---- the wizard -------------------------------------------------------------------------

TfrmImportWord::TfrmImportWord(TImportWordHost &host, QWidget *owner)
    : TfrmImportWizard(QStringLiteral("TfrmImportWord"), QSize(640, 246), owner), m_host(host)
{
    BusyCursor busy;
    setWindowTitle(Key("IDS_IMPORT_MSOFFICE_DOCUMENT", "Import MS Office Document"));
    // The marker step runs maximized, so the window offers the matching button.
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);

    tsPick = new QWidget(this);
    tsPick->setObjectName(QStringLiteral("tsPick"));
    auto *pick = new QVBoxLayout(tsPick);
    labSelectFile = new QLabel(Key("IDS_SELECT_MSOFFICE_DOC_FILENAME", "Use the Folder button to select your MS Office document:"), tsPick);
    labSelectFile->setObjectName(QStringLiteral("labSelectFile"));
    fldFile = new QLineEdit(tsPick);
    fldFile->setObjectName(QStringLiteral("fldFile"));
    // The path gets here through ReadDocument and cannot be typed, so a name in the field has been
    // through a read attempt.
    fldFile->setReadOnly(true);
    btnFile = new QToolButton(tsPick);
    btnFile->setObjectName(QStringLiteral("btnFile"));
    btnFile->setText(QStringLiteral("..."));
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(fldFile, 1);
    fileRow->addWidget(btnFile);
    labLargeFilesWarning = new QLabel(Key("IDS_IMPORT_WORD_WARNING", "Note: Large files (in excess of 3mb) can take hours to process. So please run this process at a convenient time."), tsPick);
    labLargeFilesWarning->setObjectName(QStringLiteral("labLargeFilesWarning"));
    labLargeFilesWarning->setWordWrap(true);
    pick->addWidget(labSelectFile);
    pick->addLayout(fileRow);
    pick->addWidget(labLargeFilesWarning);
    pick->addStretch();
    AddStep(tsPick, QStringLiteral("IDS_SELECT_MSOFFICE_DOC_TO_IMPORT"));

    tsTopicMarkers = new QWidget(this);
    tsTopicMarkers->setObjectName(QStringLiteral("tsTopicMarkers"));
    auto *markers = new QVBoxLayout(tsTopicMarkers);
    for (int i = 0; i < 4; ++i) {
        labInfo[i] = new QLabel(LoadStrW(QStringLiteral("IDS_IMPORT_MSOFFICE_DOC_INFO%1").arg(i + 1)), tsTopicMarkers);
        labInfo[i]->setObjectName(QStringLiteral("labInfo%1").arg(i + 1));
        labInfo[i]->setWordWrap(true);
        markers->addWidget(labInfo[i]);
    }
    markers->addStretch();
    AddStep(tsTopicMarkers, QStringLiteral("IDS_CHECK_TOPIC_MARKERS"));
    // The two AddStep calls took indexes 0 and 1 and pushed the target page to 2. This line has to
    // follow them, since before them index 2 did not exist and the call would have been ignored.
    SetStepSubtitle(2, QStringLiteral("IDS_IMPORT_HTML_STEP3"));
    // Both radio buttons have the same parent and exclude each other. Checking this one unchecks
    // rbNewProject, and its toggled signal disables the new-project fields as well.
    rbCurrentProject->setChecked(true);
    NewProject->setEnabled(false);

    btnHelp = new QToolButton(this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    btnHelp->setText(QStringLiteral("?"));
    btnHelp->setToolTip(Key("IDS_HELP", "Help"));
    // The base row starts with a stretch, so index 0 puts Help at the far left, away from the
    // other buttons.
    ButtonRow->insertWidget(0, btnHelp);

    // The document area: its tool bar and the editor.
    pnlDocument = new QWidget(this);
    pnlDocument->setObjectName(QStringLiteral("pnlDocument"));
    auto *doc = new QVBoxLayout(pnlDocument);
    doc->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QHBoxLayout;
    rvDOC = new RichViewEdit(pnlDocument);
    rvDOC->setObjectName(QStringLiteral("rvDOC"));
    rvDOC->SetStyle(std::make_shared<RVStyle>(m_host.MasterStyle()));
    auto tool = [&](const char *name, const QString &text, std::function<void()> fn) {
        auto *b = new QToolButton(pnlDocument);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        // fn is captured by copy because the connection outlives this constructor. After the
        // action the focus goes back to the editor, so that typing can continue there.
        connect(b, &QToolButton::clicked, this, [this, fn] {
            fn();
            rvDOC->setFocus();
        });
        bar->addWidget(b);
        return b;
    };
    auto styleBit = [this](int flag) {
        // A style bit goes on unless every selected style has it already.
        bool all = true;
        // A style number that is not valid counts as lacking the bit. For a selection of one bold
        // and one plain style, all becomes false and both turn bold; a second click finds the bit
        // in both and takes it off.
        for (int s : SelectionTextStyles(*rvDOC))
            all = all && rvDOC->Style().TextStyles.IsValid(s) && (rvDOC->Style().TextStyles[s].Style & flag);
        SetFontStyleOfSelection(*rvDOC, flag, !all);
    };
    // The copy capture matters: styleBit is a local lambda, and a reference to it would be dead by
    // the time the button is clicked.
    tool("btnBold", QStringLiteral("B"), [=] { styleBit(fsBold); });
    tool("btnItalic", QStringLiteral("I"), [=] { styleBit(fsItalic); });
    tool("btnUnderline", QStringLiteral("U"), [=] { styleBit(fsUnderline); });
    tool("btnAlignLeft", QStringLiteral("L"), [this] { SetAlignmentOfSelection(*rvDOC, rvaLeft); });
    tool("btnAlignCenter", QStringLiteral("C"), [this] { SetAlignmentOfSelection(*rvDOC, rvaCenter); });
    tool("btnAlignRight", QStringLiteral("R"), [this] { SetAlignmentOfSelection(*rvDOC, rvaRight); });
    tool("btnNumbering", QStringLiteral("1."), [this] { ApplyListToSelection(*rvDOC, ListStyleOfKind(rvDOC->Style(), rvlstDecimal)); });
    tool("btnBullets", QStringLiteral("\u2022"), [this] { ApplyListToSelection(*rvDOC, ListStyleOfKind(rvDOC->Style(), rvlstBullet)); });
    cmbFont = new QComboBox(pnlDocument);
    cmbFont->setObjectName(QStringLiteral("cmbFont"));
    cmbFont->addItems(FontFamilyList());
    cmbSizes = new QComboBox(pnlDocument);
    cmbSizes->setObjectName(QStringLiteral("cmbSizes"));
    for (int s : kSizes)
        cmbSizes->addItem(QString::number(s));
    bar->addWidget(cmbFont);
    bar->addWidget(cmbSizes);
    // Qt sends activated only for a choice made by the user. When rvDOCCurTextStyleChanged sets
    // the boxes to follow the caret, this handler does not run and the text is not reformatted.
    connect(cmbFont, &QComboBox::activated, this, [this] {
        const QString name = PlainFontFamily(cmbFont->currentText());
        SetFontOfSelection(*rvDOC, &name, nullptr);
    });
    connect(cmbSizes, &QComboBox::activated, this, [this] {
        const int size = cmbSizes->currentText().toInt();
        SetFontOfSelection(*rvDOC, nullptr, &size);
    });
    btnAdd = tool("btnAdd", Key("IDS_ADD", "Add"), [this] { btnAddClick(); });
    bar->addStretch();
    doc->addLayout(bar);
    doc->addWidget(rvDOC, 1);
    // The base constructor installs a QVBoxLayout, which makes the cast valid. The panel lands
    // below the button row and outside pcMain, so changing the page does not hide it;
    // ShowStepSized does that.
    static_cast<QVBoxLayout *>(layout())->addWidget(pnlDocument, 3);

    popTopicMarker = new QMenu(this);
    popTopicMarker->setObjectName(QStringLiteral("popTopicMarker"));
    mnuPopEditTitle = popTopicMarker->addAction(Key("IDS_EDIT_TITLE", "Edit Title"));
    mnuPopEditTitle->setObjectName(QStringLiteral("mnuPopEditTitle"));
    mnuPopIgnorethisTopic = popTopicMarker->addAction(IgnoreTopicText());
    mnuPopIgnorethisTopic->setObjectName(QStringLiteral("mnuPopIgnorethisTopic"));
    popTopicMarker->addSeparator();
    mnuPopDeletethisTopicMarker = popTopicMarker->addAction(Key("IDS_DELETE_THIS_TOPIC_MARKER", "Delete this Topic Marker"));
    mnuPopDeletethisTopicMarker->setObjectName(QStringLiteral("mnuPopDeletethisTopicMarker"));
    connect(popTopicMarker, &QMenu::aboutToShow, this, [this] { popTopicMarkerPopup(); });
    connect(mnuPopEditTitle, &QAction::triggered, this, [this] { mnuPopEditTitleClick(); });
    connect(mnuPopIgnorethisTopic, &QAction::triggered, this, [this] { mnuPopIgnorethisTopicClick(); });
    connect(mnuPopDeletethisTopicMarker, &QAction::triggered, this, [this] { mnuPopDeletethisTopicMarkerClick(); });
    // Clicks reported for another editor are ignored, because itemNo is an index into rvDOC's
    // items and would point to the wrong place.
    rvDOC->OnControlClick = [this](RVEditorBase &editor, int itemNo, RVControl *) {
        if (&editor == static_cast<RVEditorBase *>(rvDOC))
            zelButtonPanel1Click(itemNo);
    };
    rvDOC->OnCurTextStyleChanged = [this] { rvDOCCurTextStyleChanged(); };

    // These two editors have no parent and are not placed in a layout. WritePage uses them as
    // workspaces for the two regions of a page and clears them for each page.
    m_scroll = std::make_unique<RichViewEdit>();
    m_scroll->setObjectName(QStringLiteral("rvScroll"));
    m_nonscroll = std::make_unique<RichViewEdit>();
    m_nonscroll->setObjectName(QStringLiteral("rvNonscroll"));

    // Previous also gives each step its size.
    disconnect(btnPrevious, &QPushButton::clicked, this, nullptr);
    // The base handler has to be disconnected first. With both connected, one click on step 2
    // would go to 1 through the base and then to 0 through this one.
    connect(btnPrevious, &QPushButton::clicked, this, [this] {
        ShowStepSized(Step() - 1);
        // Going back from the marker step leaves the loaded document in rvDOC, so Next may return
        // to it without a new file choice.
        btnNext->setEnabled(true);
    });
    connect(btnFile, &QToolButton::clicked, this, [this] { fldFileButtonClick(); });
    connect(btnHelp, &QToolButton::clicked, this, [this] { btnHelpClick(); });
    ShowStepSized(0);
    // ShowStepSized does not touch this state. Next stays off until FindPageBreaks has put markers
    // into a document.
    btnNext->setEnabled(false);
}

TfrmImportWord::~TfrmImportWord() = default;

// Unlike ShowStep, the switch works on the step as given, without a range limit, so callers pass 0
// to 2. The document panel is visible on step 1 only, and the window returns from maximized to
// normal before it is resized on the other steps.
void TfrmImportWord::ShowStepSized(int step)
{
    ShowStep(step);
    switch (step) {
    case 0:
        showNormal();
        pnlDocument->setVisible(false);
        resize(width(), 246);
        btnPrevious->setEnabled(false);
        break;
    case 1:
        pnlDocument->setVisible(true);
        showMaximized();
        break;
    default:
        pnlDocument->setVisible(false);
        showNormal();
        resize(width(), 462);
        break;
    }
}

// On steps 0 and 1 this moves on by itself, because the base would call plain ShowStep and skip
// the sizing. It then returns false so that btnNextClick does not advance again. Only step 2
// returns true, which leads on to CheckTarget and Finish.
bool TfrmImportWord::LeaveStep(int step)
{
    if (step == 0) {
        if (fldFile->text().trimmed().isEmpty()) {
            WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_SELECT_MSOFFICE_DOC_TO_IMPORT"), QString(),
                           MB_OK | MB_ICONINFORMATION, this);
            return false;
        }
        // The document stays as it is: nothing is read again.
        ShowStepSized(1);
        btnPrevious->setEnabled(true);
        return false;
    }
    if (step == 1) {
        ShowStepSized(2);
        btnPrevious->setEnabled(true);
        return false;
    }
    return true;
}

void TfrmImportWord::fldFileButtonClick()
{
    try {
        LogMessage(QStringLiteral("Select MS Office Doc to import"));
        TMainHost &main = m_host.Main();
        FileDialogOptions o;
        const QString converters = RVOfficeConverter::ImportFilter();
        // The filter string alternates names and patterns, separated by bars. RTF is always entry
        // 1, and the converter's entries are joined on only if there are some, since an empty tail
        // would leave a stray bar.
        o.filter = QStringLiteral("RTF|*.rtf") + (converters.isEmpty() ? QString() : QStringLiteral("|") + converters);
        o.title = QStringLiteral("Select MS Office Document");
        o.filterIndex = converters.isEmpty() ? 1 : 2; // the first converter
        o.parent = this;
        QString file;
        // The key here has to match the one ReadDocument writes, or the dialog would not start on
        // the file read last.
        if (!ChooseFromLastUsed(ImportWordIniFile(main), QStringLiteral("LastImportedMSOfficeFile"), o, file))
            return;
        ReadDocument(file);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("fldFileButtonClick exception: ") + What(e));
    }
}

bool TfrmImportWord::ReadDocument(const QString &file)
{
    fldFile->setText(file);
    BusyCursor busy;
    // The file is read into a separate document first. The editor is filled only after reading has
    // succeeded, so a failure leaves its earlier content in place.
    RVDocument doc(std::make_shared<RVStyle>(m_host.MasterStyle()));
    try {
        // RTF is read as it is; every other format goes through the converter, which names
        // what went wrong (not installed, too slow, no output).
        QByteArray rtf;
        if (QFileInfo(file).suffix().compare(QLatin1String("rtf"), Qt::CaseInsensitive) == 0) {
            QFile f(file);
            if (!f.open(QIODevice::ReadOnly))
                throw Exception(QStringLiteral("The document could not be opened: ") + file);
            rtf = f.readAll();
        } else {
            rtf = RVOfficeConverter::ConvertToRtf(file);
        }
        // Blank content is not parsed. The document then stays empty, and FindPageBreaks answers
        // with the advice dialog instead of a parse error.
        if (!rtf.trimmed().isEmpty())
            RVRtfReader::LoadRTF(doc, rtf);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("fldFileButtonClick exception: ") + What(e));
        WideMessageBox(QStringLiteral("IDS_WARNING"), What(e), QString(), MB_OK | MB_ICONWARNING, this);
        return false;
    }
    // Reached only after a successful read, so a file that failed does not become the starting
    // point of the next dialog.
    WriteIniString(ImportWordIniFile(m_host.Main()), QStringLiteral("LastUsed"), QStringLiteral("LastImportedMSOfficeFile"), file);
    // Items refer to their styles by number, so the editor needs this document's style sheet
    // before it receives the items.
    rvDOC->SetStyle(doc.StylePtr());
    rvDOC->LoadDocument(doc);
    rvDOC->Format();
    return FindPageBreaks();
}

bool TfrmImportWord::FindPageBreaks()
{
    try {
        LogMessage(QStringLiteral("FindPageBreaks"));
        RVDocument doc = rvDOC->GetDocument();
        // One item or none is treated as a failed import: the advice dialog opens, Next is
        // switched off and the wizard does not move on.
        if (doc.ItemCount() <= 1) {
            TfrmImportWordProblems problems(this);
            ShowModal(problems);
            btnNext->setEnabled(false);
            return false;
        }
        // The markers go into a copy taken from the editor. They show only after the copy is
        // loaded back and formatted, which is why both calls follow.
        PlaceTopicMarkers(doc);
        rvDOC->LoadDocument(doc);
        rvDOC->Format();
        rvDOC->SetCaret(0, 0);
        btnNext->setEnabled(true);
        // Comes last, so the wizard leaves the file step only when everything before it worked. An
        // exception ends in the handler below with the step unchanged.
        ShowStepSized(1);
        btnPrevious->setEnabled(true);
        return true;
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("FindPageBreaks; exception: ") + What(e));
        WriteLogLine(QStringLiteral("* EXCEPT FindPageBreaks;: ") + What(e), 0);
        return false;
    }
}

void TfrmImportWord::InsertBeginTopic(const QString &title)
{
    try {
        // Inserts at the caret, so callers place it first. The marker is recognised later by its
        // HHType, which MarkerAtCaret compares with "TAG".
        rvDOC->InsertControl(QStringLiteral("TAG"), MakeTopicMarker(title), rvvaBaseline);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("InsertBeginTopic exception: ") + What(e));
        WriteLogLine(QStringLiteral("* EXCEPT InsertBeginTopic: ") + What(e), 0);
    }
}

void TfrmImportWord::btnAddClick()
{
    TfrmGetResponse prompt(this);
    // The selected text is offered as the title, so selecting a heading and pressing Add is
    // enough. Cancelling or clearing the text adds nothing.
    PromptSetup(prompt, Key("IDS_TOPIC_TITLE", "Topic Title"), rvDOC->GetSelText().trimmed());
    if (ShowModal(prompt) != mrOk || prompt.editText->text().isEmpty())
        return;
    const QString title = prompt.editText->text();
    // The marker goes before the selection, which stays in the document.
    int a = 0, ao = 0, b = 0, bo = 0;
    rvDOC->GetSelectionBounds(a, ao, b, bo);
    // Moving the caret to the start of the selection also drops the selection, so the insertion
    // has nothing to replace.
    rvDOC->SetCaret(a, ao);
    InsertBeginTopic(title);
}

// Tries the start of the selection first and the current item second, and returns the item index
// or -1. The range test covers an empty editor, and the cast together with HHType keeps other
// controls in the document from being taken for markers.
int TfrmImportWord::MarkerAtCaret()
{
    int a = 0, ao = 0, b = 0, bo = 0;
    rvDOC->GetSelectionBounds(a, ao, b, bo);
    for (int item : {a, rvDOC->GetCurrentItemNo()})
        if (item >= 0 && item < rvDOC->ItemCount() && rvDOC->GetItemStyle(item) == rvsControl)
            if (auto *m = dynamic_cast<TzelButtonPanel *>(rvDOC->GetItemControl(item)); m && m->HHType() == QLatin1String("TAG"))
                return item;
    return -1;
}

void TfrmImportWord::zelButtonPanel1Click(int itemNo)
{
    // Selects exactly the clicked control, from offset 0 before it to 1 after it. The menu
    // commands receive no item number; they find the marker, or delete it, through this selection.
    // It has to be set before the menu opens, as popup returns at once and the commands run later.
    rvDOC->SetSelectionBounds(itemNo, 0, itemNo, 1);
    popTopicMarker->popup(QCursor::pos() + QPoint(10, 10));
}

void TfrmImportWord::popTopicMarkerPopup()
{
    // Evaluated each time the menu is about to open, so the three commands are available only with
    // a marker at the selection or caret.
    const bool onMarker = MarkerAtCaret() >= 0;
    for (QAction *a : {mnuPopEditTitle, mnuPopIgnorethisTopic, mnuPopDeletethisTopicMarker})
        a->setEnabled(onMarker);
}

void TfrmImportWord::RetitleMarkerAtCaret(const QString &title)
{
    const int item = MarkerAtCaret();
    auto *m = item >= 0 ? dynamic_cast<TzelButtonPanel *>(rvDOC->GetItemControl(item)) : nullptr;
    if (!m)
        return;
    // The title has to be set before the item is resized, because the width is read from the
    // marker afterwards. The last call then tells the editor that the control in this item has
    // changed.
    SetTopicMarkerTitle(*m, title);
    rvDOC->ResizeControl(item, m->Width(), kTopicMarkerHeight);
    rvDOC->ControlChanged(item);
}

void TfrmImportWord::mnuPopEditTitleClick()
{
    const int item = MarkerAtCaret();
    if (item < 0) {
        WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_MSG_SELECT_TOPIC_MARKER"), QString(),
                       MB_OK | MB_ICONINFORMATION, this);
        return;
    }
    // MarkerAtCaret has already cast this same item successfully, so the pointer is not null here.
    auto *m = dynamic_cast<TzelButtonPanel *>(rvDOC->GetItemControl(item));
    TfrmGetResponse prompt(this);
    const QStringList lines = m->Lines();
    // The first line of the panel holds the title; a panel without lines starts the prompt empty.
    PromptSetup(prompt, Key("IDS_EDIT_TITLE", "Edit Title"), lines.isEmpty() ? QString() : lines.first());
    if (ShowModal(prompt) != mrOk || prompt.editText->text().isEmpty())
        return;
    RetitleMarkerAtCaret(prompt.editText->text());
}

void TfrmImportWord::mnuPopIgnorethisTopicClick()
{
    if (MarkerAtCaret() < 0) {
        WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_MSG_SELECT_TOPIC_MARKER"), QString(),
                       MB_OK | MB_ICONINFORMATION, this);
        return;
    }
    // The marker stays in the document and only its title changes to the ignore text, so the
    // author can bring the topic back with Edit Title.
    RetitleMarkerAtCaret(IgnoreTopicText());
}

void TfrmImportWord::mnuPopDeletethisTopicMarkerClick()
{
    // Works on the selection that zelButtonPanel1Click laid over the marker, without looking the
    // marker up again.
    rvDOC->DeleteSelection();
    rvDOC->setFocus();
}

void TfrmImportWord::rvDOCCurTextStyleChanged()
{
    const int s = rvDOC->CurTextStyleNo();
    if (!rvDOC->Style().TextStyles.IsValid(s))
        return;
    const RVTextStyle &style = rvDOC->Style().TextStyles[s];
    // Both boxes are not editable, so setCurrentText changes the shown entry only if the list
    // contains the text.
    cmbFont->setCurrentText(style.FontName);
    cmbSizes->setCurrentText(QString::number(style.Size));
}

void TfrmImportWord::btnHelpClick() { m_host.Main().ShowHelpContext(kImportWordHelpContext); }

void TfrmImportWord::WritePage(const RVDocument &document, const TImportPage &page, const QString &templateFile, int &sequence)
{
    // Both regions are made before any row is written: a page whose text or pictures fail
    // leaves no trace in the project.
    // The page's text: its items, the pictures taken into the images folder, no markers.
    RVDocument text = document.CopyRange(page.First, document.GetOffsBeforeItem(page.First), page.Last,
                                         document.GetOffsAfterItem(page.Last));
    // The range shares the document's style sheet; the unused styles dropped below would
    // renumber it under the later pages' text.
    text.DetachStyle();
    m_scroll->Clear();
    // The workspace gets a style sheet of its own made from the document's, because
    // DeleteUnusedStyles below cuts it down to what this page uses.
    m_scroll->SetStyle(std::make_shared<RVStyle>(document.Style()));
    m_scroll->LoadDocument(text);
    m_scroll->Format();
    m_host.SaveAllUnknownImages(*m_scroll);
    // The pictures were handled in the editor's copy, so the text is fetched again; going on with
    // the earlier one would lose those changes. Markers come out after that, and the result is
    // loaded once more before unused styles are dropped.
    text = m_scroll->GetDocument();
    RemoveTopicMarkers(text);
    m_scroll->LoadDocument(text);
    m_scroll->DeleteUnusedStyles(true, true, true);
    m_scroll->Format();

    const QString &title = page.Title;
    // The progress box is reached through a global that Finish sets and clears, so the text is
    // updated only while a box exists. Processing messages lets the box repaint during the import.
    if (frmProgress) {
        frmProgress->labStatus->setText(title + QStringLiteral("..."));
        ProcessMessages();
    }
    // The non-scrolling region from the last used template, its "[Title]" the page's.
    const QString nonscrollFile = NonscrollTemplate(templateFile);
    // Cleared for each page, so a missing or unreadable template gives an empty region and not the
    // one left from the page before.
    m_nonscroll->Clear();
    m_nonscroll->SetStyle(std::make_shared<RVStyle>(m_host.MasterStyle()));
    if (!nonscrollFile.isEmpty() && QFileInfo(nonscrollFile).isFile()) {
        QFile f(nonscrollFile);
        if (f.open(QIODevice::ReadOnly))
            m_nonscroll->LoadRVF(f.readAll());
        RVDocument region = m_nonscroll->GetDocument();
        ReplaceTitleVariable(region, title);
        m_nonscroll->LoadDocument(region);
    }
    m_nonscroll->Format();
    // Both blobs are complete before the transaction opens, so a failure while packing the text
    // has nothing to roll back.
    const QByteArray nonscrollBlob = CompressStream(m_nonscroll->SaveRVF());
    const QByteArray scrollBlob = CompressStream(m_scroll->SaveRVF());

    // The page's rows together: the topic, its keyword link and a new keyword, or none of them.
    Connection &db = dm->db;
    // If a transaction is already running, this method neither commits nor rolls back and leaves
    // that to whoever began it.
    const bool own = !db.InTransaction();
    if (own)
        db.BeginTrans();
    try {
        DataSet &t = dm->dsT;
        if (!t.Active())
            t.Open();
        t.Append();
        t.FieldByName(u"Title").SetAsString(title);
        t.FieldByName(u"PageType").SetAsString(QStringLiteral("T"));
        t.FieldByName(u"ImageIndex").SetAsInteger(9);
        // One number serves as HelpID and BrowseID and also goes into making the context string,
        // which later links the keyword row to this topic.
        const qint64 helpId = dm->GetNextHelpID();
        t.FieldByName(u"HelpID").SetValue(helpId);
        const QString contextString = dm->GetContextString(title, QString::number(helpId));
        t.FieldByName(u"ContextString").SetAsString(contextString);
        t.FieldByName(u"BrowseID").SetValue(helpId);
        // sequence holds the last number in use. With a maximum of 40 in the table, the first page
        // gets 41 and the next 42.
        t.FieldByName(u"Sequence").SetAsInteger(sequence + 1);
        t.FieldByName(u"ParentID").SetAsInteger(0);
        t.Post();
        // The new row is posted with its identifying fields first and then edited to take the
        // keywords and the two blobs. Both posts lie in the same transaction, so the half-filled
        // row does not survive a failure.
        t.Edit();
        t.FieldByName(u"SearchKeys").SetAsString(title);
        t.FieldByName(u"RVNonscroll").SetAsBytes(nonscrollBlob);
        t.FieldByName(u"RV").SetAsBytes(scrollBlob);
        t.Post();

        DataSet &kt = dm->dsKT;
        if (!kt.Active())
            kt.Open();
        kt.Append();
        kt.FieldByName(u"Keyword").SetAsString(title);
        kt.FieldByName(u"ContextString").SetAsString(contextString);
        kt.FieldByName(u"Title").SetAsString(title);
        kt.Post();

        DataSet exists(&dm->db);
        exists.SetCommandText(QStringLiteral("select count(*) from Keys where Keyword = :K"));
        // Passing the title as a parameter lets it contain quotes without breaking the statement.
        exists.ParamByName(QStringLiteral("K")).SetValue(title);
        exists.Open();
        const bool known = exists.Fields(0).AsInteger() > 0;
        exists.Close();
        // Two pages titled "Setup" get a link row each but share one keyword: the second page
        // finds the entry that the first one added.
        if (!known) {
            LogMessage(QStringLiteral("Adding Index entry"));
            DataSet &k = dm->dsK;
            if (!k.Active())
                k.Open();
            k.Append();
            k.FieldByName(u"ParentID").SetAsInteger(0);
            k.FieldByName(u"Sequence").SetAsInteger(0);
            LogMessage(QStringLiteral("001"));
            k.FieldByName(u"Keyword").SetAsString(title);
            LogMessage(QStringLiteral("002"));
            k.Post();
        }
        if (own)
            db.CommitTrans();
    } catch (...) {
        // Rows still being edited are cancelled before the rollback, so that the shared datasets
        // are not left in edit or insert state for their next user. The catch takes anything
        // thrown and passes it on, and Finish reports it.
        for (DataSet *d : {&dm->dsT, &dm->dsKT, &dm->dsK})
            if (d->State() == DataSetState::Edit || d->State() == DataSetState::Insert)
                d->Cancel();
        if (own && db.InTransaction())
            db.RollbackTrans();
        throw;
    }
    // Both counters move only after the commit, so a failed page uses up no sequence number and is
    // not counted as imported.
    ++sequence;
    ++m_written;
}

void TfrmImportWord::Finish()
{
    LogMessage(QStringLiteral("FINISH button pressed - Importing Doc"));
    // Image maps are looked up in the HTML file of an import; this one has none.
    ImportSourceFile.clear();
    TMainHost &main = m_host.Main();
    if (rbNewProject->isChecked()) {
        TNewProjectRequest request = NewProject->Request();
        // If the project is not created, nothing has been written yet and the wizard stays open on
        // this step.
        if (!m_host.CreateBasicProject(request))
            return;
        ProcessMessages();
    }
    m_written = 0;
    // The progress box goes on every way out, errors included.
    auto progress = std::make_unique<TfrmProgress>(this);
    frmProgress = progress.get();
    // May run twice: directly before a message or at the end, and again from the guard. The second
    // run finds progress empty and changes nothing. The global is cleared only if it still points
    // to this box.
    const auto closeBox = [&progress] {
        if (frmProgress == progress.get())
            frmProgress = nullptr;
        progress.reset();
    };
    // Declared after progress and closeBox, so it is destroyed before them and the lambda still
    // finds the objects it refers to.
    struct Guard {
        std::function<void()> f;
        ~Guard() { f(); }
    } guard{closeBox};
    progress->SetTitle(Key("IDS_IMPORTING", "Importing..."));
    progress->labStatus->setText(LoadStrWV(QStringLiteral("IDS_TR_IMPORTING"), LoadStrW(QStringLiteral("IDS_TOPICS"))) +
                                 QStringLiteral("..."));
    progress->show();
    // Held in an optional so that the error path can end it before the message box opens, and not
    // only when the method returns.
    std::optional<BusyCursor> busy;
    busy.emplace();
    int pagesToWrite = 0;
    try {
        TDataHost &data = main.Data();
        const QString last = ReadIniString(ImportWordIniFile(main), QStringLiteral("LastUsedTemplates"), QStringLiteral("0"), QString());
        // The setting holds a name relative to the templates folder. An empty path makes WritePage
        // leave the non-scrolling region blank.
        const QString templateFile =
            last.isEmpty() || !data.kxIni ? QString() : QDir(data.kxIni->DirTemplates).filePath(last);
        // The pages hold item indexes into this copy, so the same document has to be passed to
        // every WritePage call and must not change in between.
        RVDocument document = rvDOC->GetDocument();
        const std::vector<TImportPage> pages = ImportPagesOf(document);
        pagesToWrite = int(pages.size());
        LogMessage(QStringLiteral("Getting max sequence"));
        DataSet seq(&dm->db);
        seq.SetCommandText(QStringLiteral("select max(Sequence) from Topics"));
        seq.Open();
        // The maximum over an empty table is null and counts as 0, which gives the first imported
        // page sequence 1.
        int sequence = seq.Fields(0).IsNull() ? 0 : seq.Fields(0).AsInteger();
        seq.Close();
        LogMessage(QStringLiteral("iSeq=%1").arg(sequence));
        for (const TImportPage &page : pages)
            WritePage(document, page, templateFile, sequence);
    } catch (const std::exception &e) {
        // The pages written so far stay, the failed one left no row; the project is not
        // reopened and the wizard stays on its last step.
        LogMessage(QStringLiteral("btnNextClick exception: ") + What(e));
        // The progress box and the busy cursor go before the message opens, so that neither stays
        // on screen while it waits for an answer.
        closeBox();
        busy.reset();
        // If the third of five pages fails, this reads "2 of 5 pages". A failure before the
        // document was split gives 0 of 0.
        WideMessageBox(QString(),
                       QStringLiteral("Sorry there was a problem: ") + What(e) +
                           QStringLiteral("\n\n%1 of %2 pages were imported before it and are kept in the Project.")
                               .arg(m_written)
                               .arg(pagesToWrite),
                       QString(), MB_OK, this);
        return;
    }
    closeBox();
    // The project is opened again after the import, from the path recorded in the settings; with
    // no path recorded this is skipped.
    const QString project = ReadIniString(ImportWordIniFile(main), QStringLiteral("IDE"), QStringLiteral("LastProject"), QString());
    if (!project.isEmpty())
        dm->OpenProjectDatabase(project, false);
    DisplayFTH(QStringLiteral("ImportMSOfficeDoc"), 10342);
    // Only a complete import closes the wizard with mrOk; the early returns above leave it open.
    done(mrOk);
}

} // namespace qv
