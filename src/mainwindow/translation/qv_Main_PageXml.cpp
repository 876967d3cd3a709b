// The page as an XML file: saving the page in the editors to a page XML file and loading one
// into them (the original page, or the translated page in translation mode), and the "XML" tab
// of the page editor that shows the page as XML text.

#include "mainwindow/translation/qv_Main_PageXml.h"

#include "mainwindow/qv_Main.h"
#include "mainwindow/settings/qv_MainProps.h"

#include "common/mz_IniFuncs.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "pages/qv_PageNodeData.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/FileDialogs.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/richtext/RVStream.h"
#include "platform/system/CheckedFile.h"
#include "platform/system/Exception.h"
#include "platform/tree/VirtualTree.h"
#include "translation/qv_TrXmlFiles.h"

#include <Qsci/qscilexerxml.h>
#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

namespace {

const QString kNonscroll = QStringLiteral("helptextnonscroll");
const QString kScroll = QStringLiteral("helptextscroll");

// A name without any "." gets ".xml"; one typed without extension in a folder "v1.2" stays.
QString WithXmlExtension(const QString &file)
{
    return file.contains(QLatin1Char('.')) ? file : file + QStringLiteral(".xml");
}

const TPageNodeData *FocusedRecord(VirtualTree *tree)
{
    if (!tree || !tree->FocusedNode())
        return nullptr;
    return tree->GetNodeData<TPageNodeData>(tree->FocusedNode());
}

// The small find and replace dialogs of the XML view (run through the modal runner).
class TfrmXMLFind : public QDialog {
public:
    TfrmXMLFind(QWidget *parent, bool replace) : QDialog(parent)
    {
        setObjectName(replace ? QStringLiteral("TfrmXMLReplace") : QStringLiteral("TfrmXMLFind"));
        setWindowTitle(LoadStrW(replace ? QStringLiteral("IDS_REPLACE") : QStringLiteral("IDS_FIND")));
        auto *form = new QFormLayout(this);
        fldFind = new QLineEdit(this);
        fldFind->setObjectName(QStringLiteral("fldFind"));
        form->addRow(LoadStrWDef(QStringLiteral("IDS_FIND_WHAT"), QStringLiteral("Find what:")), fldFind);
        if (replace) {
            fldReplace = new QLineEdit(this);
            fldReplace->setObjectName(QStringLiteral("fldReplace"));
            form->addRow(LoadStrWDef(QStringLiteral("IDS_REPLACE_WITH"), QStringLiteral("Replace with:")), fldReplace);
        }
        xbxMatchCase = new QCheckBox(LoadStrWDef(QStringLiteral("IDS_MATCH_CASE"), QStringLiteral("Match case")), this);
        xbxMatchCase->setObjectName(QStringLiteral("xbxMatchCase"));
        form->addRow(xbxMatchCase);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        form->addRow(buttons);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    }
    QLineEdit *fldFind = nullptr, *fldReplace = nullptr;
    QCheckBox *xbxMatchCase = nullptr;
};

// Gives the XML view its line-number margin when it is first shown: measuring the margin
// loads the view's fixed-pitch font, and a run without a person never shows the view.
class TXmlMarginOnFirstShow final : public QObject {
public:
    explicit TXmlMarginOnFirstShow(QsciScintilla *view) : QObject(view), m_view(view) { view->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_view && event->type() == QEvent::Show) {
            m_view->removeEventFilter(this);
            m_view->setMarginWidth(0, QStringLiteral("999999"));
            deleteLater();
        }
        return false;
    }

private:
    QsciScintilla *m_view;
};

} // namespace

// ---- building ----------------------------------------------------------------------------

void TfrmMain::BuildPageXmlParts()
{
    rvXML = new RichViewEdit(this);
    Register(rvXML, QStringLiteral("rvXML"));
    rvXML->hide();
    // A sheet of its own: loading a stream replaces the styles of the editor's sheet, and the
    // page editors' sheet must not follow.
    rvXML->SetStyle(std::make_shared<RVStyle>(RVStyle::MakeDefault()));
    rvXML->OnControlAction = [this](RVControlAction a, int itemNo, RVControl *c) { rvXMLControlAction(a, itemNo, c); };

    tsXML = new QWidget(pcRtf);
    Register(tsXML, QStringLiteral("tsXML"));
    pcRtf->addTab(tsXML, QStringLiteral("XML"));
    auto *lay = new QVBoxLayout(tsXML);
    lay->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QHBoxLayout;
    lay->addLayout(bar);
    const auto XmlButton = [this](QWidget *parent, QHBoxLayout *row, const char *name, const QString &caption,
                                  const QString &hint) {
        auto *b = new QToolButton(parent);
        b->setText(caption);
        b->setIcon(ButtonIcon(QLatin1String(name)));
        b->setToolTip(hint);
        b->setAutoRaise(true);
        Register(b, QLatin1String(name));
        row->addWidget(b);
        return b;
    };
    btnSaveXML = XmlButton(tsXML, bar, "btnSaveXML", QStringLiteral("Save"), QStringLiteral("Save changes to XML"));
    btnXMLCut = XmlButton(tsXML, bar, "btnXMLCut", QStringLiteral("Cut"), QStringLiteral("Cut"));
    btnXMLCopy = XmlButton(tsXML, bar, "btnXMLCopy", QStringLiteral("Copy"), QStringLiteral("Copy"));
    btnXMLPaste = XmlButton(tsXML, bar, "btnXMLPaste", QStringLiteral("Paste"), QStringLiteral("Paste"));
    btnXMLUndo = XmlButton(tsXML, bar, "btnXMLUndo", QStringLiteral("Undo"), QStringLiteral("Undo Changes"));
    btnXMLRedo = XmlButton(tsXML, bar, "btnXMLRedo", QStringLiteral("Redo"), QStringLiteral("Redo"));
    btnXMLFind = XmlButton(tsXML, bar, "btnXMLFind", QStringLiteral("Find"), QStringLiteral("Find"));
    btnXMLReplace = XmlButton(tsXML, bar, "btnXMLReplace", QStringLiteral("Replace"), QStringLiteral("Replace"));
    bar->addStretch(1);
    // Writing the memo back to the page is not offered: the button stays without action.
    btnSaveXML->setEnabled(false);

    fldXML = new QsciScintilla(tsXML);
    Register(fldXML, QStringLiteral("fldXML"));
    QFont font(QStringLiteral("Courier New"), 10);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    auto *lexer = new QsciLexerXML(fldXML);
    lexer->setDefaultFont(font);
    lexer->setFont(font);
    lexer->setFoldCompact(false);
    fldXML->setLexer(lexer);
    fldXML->setUtf8(true);
    fldXML->setMarginType(0, QsciScintilla::NumberMargin);
    fldXML->setMarginLineNumbers(0, true);
    new TXmlMarginOnFirstShow(fldXML);
    fldXML->setFolding(QsciScintilla::BoxedTreeFoldStyle);
    lay->addWidget(fldXML, 1);

    connect(fldXML, &QsciScintilla::textChanged, this, [this] { fldXMLChange(); });
    connect(btnXMLCut, &QToolButton::clicked, this, [this] { btnXMLCutClick(); });
    connect(btnXMLCopy, &QToolButton::clicked, this, [this] { btnXMLCopyClick(); });
    connect(btnXMLPaste, &QToolButton::clicked, this, [this] { btnXMLPasteClick(); });
    connect(btnXMLUndo, &QToolButton::clicked, this, [this] { btnXMLUndoClick(); });
    connect(btnXMLRedo, &QToolButton::clicked, this, [this] { btnXMLRedoClick(); });
    connect(btnXMLFind, &QToolButton::clicked, this, [this] { btnXMLFindClick(); });
    connect(btnXMLReplace, &QToolButton::clicked, this, [this] { btnXMLReplaceClick(); });
    connect(pcRtf, &QTabWidget::currentChanged, this, [this](int index) { pcRtfTabClick(index); });

    // The "XML" items of the page menus.
    auto add = [this](const char *menuName, const char *name, const std::function<void()> &handler) {
        QMenu *menu = qobject_cast<QMenu *>(Control(QLatin1String(menuName)));
        if (!menu)
            return;
        auto *a = new QAction(QStringLiteral("XML"), menu);
        Register(a, QLatin1String(name));
        menu->addAction(a);
        connect(a, &QAction::triggered, this, [handler] { handler(); });
    };
    add("mnuSavePageAs", "mnuSaveXML", [this] { mnuPopSaveXMLClick(); });
    add("mnuLoadPageFrom", "mnuLoadXML", [this] { mnuLoadXMLClick(); });
    add("mnuPopSaveAs", "mnuPopSaveXML", [this] { mnuPopSaveXMLClick(); });
    // The editor menu's "Load Page From..." becomes a sub-menu: the RTF document as before, and XML.
    if (QAction *load = Action(QStringLiteral("mnuPopLoadPageFrom")); load && !load->menu() && popRV) {
        auto *sub = new QMenu(popRV);
        Register(sub, QStringLiteral("mnuPopLoadPageFromMenu"));
        load->setMenu(sub);
        auto *rtf = new QAction(LoadStrWDef(QStringLiteral("IDS_RTF_DOCUMENT"), QStringLiteral("RTF Document")), sub);
        Register(rtf, QStringLiteral("mnuPopLoadRTFDocument"));
        sub->addAction(rtf);
        connect(rtf, &QAction::triggered, this, [this] { mnuLoadRTFDocumentClick(); });
        add("mnuPopLoadPageFromMenu", "mnuPopLoadXML", [this] { mnuLoadXMLClick(); });
    }
    if (QAction *a = Action(QStringLiteral("mnuPopTrExportToXML")))
        connect(a, &QAction::triggered, this, [this] { mnuPopTrExportToXMLClick(); });
    if (QAction *a = Action(QStringLiteral("mnuPopTrImportFromXML")))
        connect(a, &QAction::triggered, this, [this] { mnuPopTrImportFromXMLClick(); });
}

// ---- preparing documents -------------------------------------------------------------------

void TfrmMain::rvXMLControlAction(RVControlAction action, int itemNo, RVControl *control)
{
    try {
        HotImageNoPictureAction(action, itemNo, control);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("rvXMLControlAction exception: ") + What(e));
    }
}

// A region as the conversion editor leaves it. Built on the document model: laying the region
// out in the hidden editor first changes nothing that is written, and on a long page it took
// most of the time. The document is changed in place: what the editor gives is a copy of its
// own already (sharing the sheet until it renumbers styles), and passing it once more through
// a stream, as the editor reads one, wrote the same file after encoding every picture twice.
RVDocument PageXmlRegion(RVDocument doc)
{
    ClearHotImagePictures(doc);
    doc.DeleteUnusedStyles(true, true, true);
    return doc;
}

QByteArray PageXmlFile(const QList<QPair<QString, QString>> &attributes, const RichViewEdit *nonscroll,
                       const RichViewEdit &scroll)
{
    std::optional<RVDocument> ns;
    if (nonscroll)
        ns = PageXmlRegion(nonscroll->GetDocument());
    const RVDocument sc = PageXmlRegion(scroll.GetDocument());
    return WriteTrXmlDocumentFile(attributes, {{kNonscroll, ns ? &*ns : nullptr}, {kScroll, &sc}});
}

void WriteXmlViewFile(const QString &file, const QByteArray &bytes)
{
    // Through the checked writer: a full disk is told and the earlier file stays as it was.
    WriteFileBytesOrThrow(file, bytes);
}

void LoadXmlMemo(QsciScintilla &memo, const QByteArray &utf8)
{
    memo.setFolding(QsciScintilla::NoFoldStyle);
    // The file's own bytes in one call: no detour through a QString and back to UTF-8, and no
    // undo record holding a second copy of the text only to be emptied.
    memo.SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 0UL);
    memo.SendScintilla(QsciScintillaBase::SCI_SETTEXT, 0UL, utf8.constData());
    memo.SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 1UL);
    memo.SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    memo.setFolding(QsciScintilla::BoxedTreeFoldStyle);
}

namespace {

void SaveFile(const QString &file, const QByteArray &bytes)
{
    CheckedFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        throw Exception(out.FailureMessage());
}

// A page file that could not be written is told: the author believes the page saved otherwise.
void TellPageXmlNotSaved(const std::exception &e)
{
    MessageBox(LoadStrWExV(QStringLiteral("IDS_PAGE_XML_NOT_SAVED"), What(e),
                           QStringLiteral("The page was not saved as XML: %s")),
               LoadStrWDef(QStringLiteral("IDS_WARNING"), QStringLiteral("Warning")), MB_OK | MB_ICONWARNING);
}

QString EnsureFolder(const QString &folder)
{
    QDir().mkpath(folder);
    return folder;
}

bool TranslationMode(const TfrmMain &f) { return f.pcMain && f.pcMain->currentWidget() == f.tsTranslations; }

// The translated page focused in the translation panel, with whether it is a popup.
const TPageNodeData *FocusedTranslatedPage(const TfrmMain &f, bool &popup)
{
    popup = f.pcTrContents && f.tsTrPopups && f.pcTrContents->currentWidget() == f.tsTrPopups;
    if (popup)
        return FocusedRecord(f.vtTrP);
    if (f.pcTrC && f.tsTrNav && f.pcTrC->currentWidget() == f.tsTrNav)
        return FocusedRecord(f.vtTrT);
    return FocusedRecord(f.vtTrC);
}

} // namespace

// ---- saving --------------------------------------------------------------------------------

void TfrmMain::mnuPopSaveXMLClick()
{
    ConvertToUnicodeUnlessReadOnly(false);
    if (TranslationMode(*this))
        mnuPopTrExportToXMLClick();
    else
        SaveMainRvToXML();
}

void TfrmMain::SaveMainRvToXML()
{
    try {
        FileDialogOptions o;
        o.filter = QStringLiteral("XML|*.xml");
        const QString start = EnsureFolder(Settings.CurrentProjectDataPath + QStringLiteral("XML"));
        o.initialDir = ReadProjectSettingString(QStringLiteral("XML Preferences"), QStringLiteral("SaveXMLFolder"), start);
        if (frmMainPropsGeneral)
            o.fileName = frmMainPropsGeneral->fldPPCS->text() + QStringLiteral(".xml");
        const bool popups = pcLeft && pcLeft->currentWidget() == tsP;
        const TPageNodeData *rec = popups                  ? FocusedRecord(vtP)
                                   : NavigationViewShown() ? FocusedRecord(vtNav)
                                                           : FocusedRecord(vtC);
        if (rec)
            o.fileName = TrXmlPageFileName(popups, rec->ContextString);
        QString file;
        if (!GetSaveFileName(o, file) || file.isEmpty())
            return;
        file = WithXmlExtension(file);
        WriteProjectSettingString(QStringLiteral("XML Preferences"), QStringLiteral("SaveXMLFolder"),
                                  QFileInfo(file).absolutePath());
        SaveFile(file, PageXmlFile({{QStringLiteral("project"), fldProject}}, rvNonscroll, *rvScroll));
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("SaveMainRvToXML exception: ") + What(e));
        TellPageXmlNotSaved(e);
    }
}

void TfrmMain::mnuPopTrExportToXMLClick()
{
    try {
        const QString language = fldTrLanguage.Text();
        bool popup = false;
        const TPageNodeData *rec = FocusedTranslatedPage(*this, popup);
        if (language.isEmpty() || !rec)
            return; // no translated page: nothing to write
        FileDialogOptions o;
        o.filter = QStringLiteral("XML|*.xml");
        const QString start = EnsureFolder(Settings.CurrentProjectDataPath + QStringLiteral("Translations/") + language +
                                           QLatin1Char('/') + LoadStrW(QStringLiteral("IDS_XML_EXPORT")));
        const QString key = language + QStringLiteral(" ExportTranslationToXML");
        o.initialDir = ReadIniString(Settings.IniFile, fldProject, key, start);
        o.fileName = TrXmlPageFileName(popup, rec->ContextString);
        const QList<QPair<QString, QString>> attributes = {{QStringLiteral("project"), fldProject},
                                                          {QStringLiteral("language"), language},
                                                          {QStringLiteral("originaltitle"), rec->OriginalText},
                                                          {QStringLiteral("translatedtitle"), rec->Title}};
        QString file;
        if (!GetSaveFileName(o, file) || file.isEmpty())
            return;
        file = WithXmlExtension(file);
        WriteIniString(Settings.IniFile, fldProject, key, QFileInfo(file).absolutePath());
        SaveFile(file, PageXmlFile(attributes, rvTrNonscroll, *rvTrScroll));
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuPopTrExportToXMLClick exception: ") + What(e));
        TellPageXmlNotSaved(e);
    }
}

// ---- loading -------------------------------------------------------------------------------

void TfrmMain::mnuLoadXMLClick()
{
    if (TranslationMode(*this)) {
        mnuPopTrImportFromXMLClick();
        return;
    }
    try {
        FileDialogOptions o;
        o.filter = QStringLiteral("XML|*.xml");
        o.fileMustExist = false; // a missing file is told below, by name
        o.initialDir = ReadIniString(Settings.IniFile, QStringLiteral("LastUsed"), QStringLiteral("SaveAsXML"), QString());
        QString file;
        if (!GetOpenFileName(o, file) || file.isEmpty())
            return;
        LoadPageXmlFile(file, false);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuLoadXMLClick exception: ") + What(e));
    }
}

void TfrmMain::mnuPopTrImportFromXMLClick()
{
    try {
        const QString language = fldTrLanguage.Text();
        if (language.isEmpty())
            return;
        FileDialogOptions o;
        o.filter = QStringLiteral("XML|*.xml");
        o.fileMustExist = false;
        const QString start = EnsureFolder(Settings.CurrentProjectDataPath + QStringLiteral("Translations/") + language +
                                           QLatin1Char('/') + LoadStrW(QStringLiteral("IDS_XML_IMPORT")));
        o.initialDir = ReadIniString(Settings.IniFile, fldProject, language + QStringLiteral(" ImportTranslationFromXML"), start);
        QString file;
        if (!GetOpenFileName(o, file) || file.isEmpty())
            return;
        LoadPageXmlFile(file, true);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuLoadXMLClick exception: ") + What(e));
    }
}

void TfrmMain::LoadPageXmlFile(QString file, bool translated)
{
    try {
        file = WithXmlExtension(file);
        if (file.size() <= 4)
            return;
        if (!QFileInfo::exists(file)) {
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_FILE_DOES_NOT_EXIST"),
                           QDir::toNativeSeparators(file), MB_OK | MB_ICONWARNING);
            return;
        }
        const auto notOurs = [&file] {
            WideMessageBox(QStringLiteral("IDS_WARNING"),
                           LoadStrW(QStringLiteral("IDS_THIS_FILE_IS_NOT_OUR_XML")) + QStringLiteral("\n\n") +
                               QDir::toNativeSeparators(file),
                           QString(), MB_OK | MB_ICONWARNING);
        };
        // Both regions are read before either editor changes: a file that is refused, or whose
        // scrolling region is missing or damaged, leaves the page as it was.
        TTrXmlDocumentFile xml = TTrXmlDocumentFile::ReadFromFile(file);
        if (!xml.IsOurs() || !xml.Child(kScroll)) {
            notOurs();
            return;
        }
        TTrXmlChildIn *nsChild = xml.Child(kNonscroll);
        std::optional<RVDocument> ns;
        if (nsChild)
            ns = PageXmlRegion(std::move(nsChild->Doc));
        const RVDocument sc = PageXmlRegion(std::move(xml.Child(kScroll)->Doc));

        // The two regions share their editors' style sheet: each region's styles are merged
        // into it (equal styles keep their numbers) instead of replacing it.
        const auto replace = [](RichViewEdit &ed, const RVDocument &doc) {
            ed.Clear();
            ed.AppendRVF(RVStream::SaveRVF(doc));
            ed.Layout = doc.Layout;
            ed.ClearUndo();
        };
        RichViewEdit *nonscroll = translated ? rvTrNonscroll : rvNonscroll;
        RichViewEdit *scroll = translated ? rvTrScroll : rvScroll;
        if (ns) {
            replace(*nonscroll, *ns);
            nonscroll->Format();
        }
        replace(*scroll, sc);
        RepairListBullets(scroll->Style());
        scroll->Format(); // the list markers follow their repaired levels
        scroll->SetModified(true);
        const QString folder = QFileInfo(file).absolutePath();
        if (translated) {
            BO_TR_RV_MODIFIED = true;
            SaveTrTopicHelpText(false);
            WriteIniString(Settings.IniFile, fldProject, fldTrLanguage.Text() + QStringLiteral(" ImportTranslationFromXML"),
                           folder);
        } else {
            BO_RV_MODIFIED = true;
            SaveTopicHelpText(false);
            WriteIniString(Settings.IniFile, QStringLiteral("LastUsed"), QStringLiteral("SaveAsXML"), folder);
        }
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuLoadXMLClick exception: ") + What(e));
    }
}

// ---- the XML and Properties tabs -------------------------------------------------------------

void TfrmMain::pcRtfTabClick(int index)
{
    try {
        QWidget *shown = pcRtf->widget(index);
        if (shown == tsProperties) {
            FillPropertiesTabInFront();
            return;
        }
        if (shown != tsXML)
            return;
        ConvertToUnicodeUnlessReadOnly(false);
        // A popup has no non-scrolling region: its element stays empty.
        const bool popup = pcLeft && pcLeft->currentWidget() == tsP;
        const QByteArray xml = PageXmlFile({{QStringLiteral("project"), fldProject}}, popup ? nullptr : rvNonscroll,
                                           *rvScroll);
        // A scratch file written anew on each click; the memo shows its bytes.
        WriteXmlViewFile(ProjectsFolder + QStringLiteral("~xml.xml"), xml);
        LoadXmlMemo(*fldXML, xml);
        btnSaveXML->setEnabled(false);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("pcRtfTabClick exception: ") + What(e));
    }
}

void TfrmMain::fldXMLChange()
{
    if (btnSaveXML)
        btnSaveXML->setEnabled(true);
}

void TfrmMain::btnXMLCutClick() { fldXML->cut(); }
void TfrmMain::btnXMLCopyClick() { fldXML->copy(); }
void TfrmMain::btnXMLPasteClick() { fldXML->paste(); }
void TfrmMain::btnXMLUndoClick() { fldXML->undo(); }
void TfrmMain::btnXMLRedoClick() { fldXML->redo(); }

void TfrmMain::btnXMLFindClick()
{
    TfrmXMLFind dlg(this, false);
    dlg.fldFind->setText(fldXML->selectedText());
    if (ShowModal(dlg) != mrOk || dlg.fldFind->text().isEmpty())
        return;
    if (!fldXML->findFirst(dlg.fldFind->text(), false, dlg.xbxMatchCase->isChecked(), false, true))
        MessageBox(LoadStrWDef(QStringLiteral("IDS_SEARCH_TEXT_NOT_FOUND"), QStringLiteral("Search text not found.")),
                   QString(), MB_OK | MB_ICONINFORMATION);
}

void TfrmMain::btnXMLReplaceClick()
{
    TfrmXMLFind dlg(this, true);
    dlg.fldFind->setText(fldXML->selectedText());
    if (ShowModal(dlg) != mrOk || dlg.fldFind->text().isEmpty())
        return;
    // Every occurrence from the top, as one step of the memo's undo.
    fldXML->beginUndoAction();
    int line = 0, index = 0;
    fldXML->getCursorPosition(&line, &index);
    fldXML->setCursorPosition(0, 0);
    bool found = fldXML->findFirst(dlg.fldFind->text(), false, dlg.xbxMatchCase->isChecked(), false, false, true, 0, 0);
    int count = 0;
    while (found) {
        fldXML->replace(dlg.fldReplace->text());
        ++count;
        found = fldXML->findNext();
    }
    fldXML->endUndoAction();
    if (count == 0)
        MessageBox(LoadStrWDef(QStringLiteral("IDS_SEARCH_TEXT_NOT_FOUND"), QStringLiteral("Search text not found.")),
                   QString(), MB_OK | MB_ICONINFORMATION);
}

} // namespace qv
