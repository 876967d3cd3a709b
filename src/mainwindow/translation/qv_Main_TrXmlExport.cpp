// The translation XML files the window writes: its six section writers (gathering the
// translated rows, lists and documents and handing them to the plain writers), the contents
// command of the translated lists' menus, and the Export to Translator dialog's registration.

#include "mainwindow/qv_Main.h"

#include "common/mz_IniFuncs.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "data/qv_dm.h"
#include "mainwindow/qv_CommandForms.h"
#include "host/qv_MainHost.h"
#include "pages/qv_PageNodeData.h"
#include "platform/database/DataSet.h"
#include "platform/database/Field.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/FileDialogs.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/richtext/RVStream.h"
#include "platform/tree/VirtualTree.h"
#include "translation/qv_MainTrIndex.h"
#include "translation/qv_MainTrStrings.h"
#include "translation/qv_TrExport.h"
#include "translation/qv_TrPages.h"
#include "translation/qv_TrXmlExport.h"
#include "translation/qv_TrXmlFiles.h"
#include "platform/system/Exception.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QTabWidget>

namespace qv {

namespace {

// Reads one column of the set's current row as text. A closed set, an empty set or a missing
// column gives an empty string, so the section writers can ask for a column without testing the
// set first. It does not move the row, so callers that want a particular one must position the set
// beforehand.
QString XmlExportText(DataSet &ds, const char *field)
{
    if (!ds.Active() || ds.IsEmpty())
        return QString();
    const Field *f = ds.FindField(QLatin1String(field));
    return f ? f->AsString() : QString();
}

// The whole set reaches the window's writers through this.
// A child of the window, so that it goes when the window goes.
class TMainTrXmlSources : public QObject, public TTrXmlSources {
public:
    // The window is both the Qt parent, which deletes this object, and the target of every call,
    // so the reference cannot outlive what it refers to while that parent is kept.
    explicit TMainTrXmlSources(TfrmMain &m) : QObject(&m), m(m) {}
    // Read from the window at each call, so a project opened later is seen without renewing this
    // object.
    QString ProjectName() override { return m.fldProject; }
    bool SaveAll() override { return m.Host().SaveAll(); }
    bool ExportGeneralSettingsToXML(const QString &file, const QString &revision, bool website) override
    {
        return m.ExportGeneralSettingsToXML(file, revision, website);
    }
    // Always the topics list vtTrT; the caller decides only about the message.
    bool ExportContentsToXML(const QString &file, bool quiet) override { return m.ExportContentsToXML(file, m.vtTrT, quiet); }
    bool ExportIndexToXML(const QString &file, bool quiet) override { return m.ExportIndexToXML(m.rvUnicode, file, quiet); }
    bool ExportStringsToXML(const QString &file, const QString &revision, bool quiet) override
    {
        return m.ExportStringsToXML(file, revision, quiet);
    }
    bool ExportTrDocToXML(const QString &file, const QString &revision, bool website) override
    {
        return m.ExportTrDocToXML(file, revision, website);
    }
    bool ExportTrVariablesToXML(const QString &file, const QString &revision) override
    {
        return m.ExportTrVariablesToXML(file, revision);
    }

private:
    TfrmMain &m;
};

} // namespace

// Run once, after the actions and popTrT exist. Another run would connect the export handlers
// again and add a second separator to the menu.
void TfrmMain::ConnectTrXmlExport()
{
    // Made once and captured as a plain pointer by the factory below. Every dialog the factory
    // builds gets this same object and does not own it, so closing a dialog leaves it in place for
    // the next.
    auto *sources = new TMainTrXmlSources(*this);
    RegisterCommandForm(QStringLiteral("TfrmTrExport"), [this, sources](QWidget *parent) -> std::unique_ptr<QDialog> {
        auto form = std::make_unique<TfrmTrExport>(Host(), parent);
        form->XmlSources = sources;
        return form;
    });
    // Two menu entries share one handler, and either may be missing.
    for (const char *name : {"mnuTrExportToXML", "mnuTr2ExportToXML"})
        if (QAction *a = Action(QLatin1String(name)))
            connect(a, &QAction::triggered, this, [this] { mnuTrExportToXMLClick(); });
    if (popTrT) {
        // The contents commands and the line below them belong to the topics list only.
        if (QAction *print = Action(QStringLiteral("popTrTPrintTranslationList"))) {
            // The separator is kept in a member as well as registered, because popTrTPopup has to
            // hide it together with the commands above it. Without the print command there is no
            // place for it, and the member is left as it was.
            N_TrTContents = popTrT->insertSeparator(print);
            Register(N_TrTContents, QStringLiteral("N_TrTContents"));
        }
        // aboutToShow comes before the menu is drawn, so the visibility set in the handler already
        // holds for this opening.
        connect(popTrT, &QMenu::aboutToShow, this, [this] { popTrTPopup(); });
    }
}

// The index and strings pages' "Export to XML" (and their "Import from XML", which the
// import's wiring gives them too: the pages take both commands at once).
void TfrmMain::WireTrListPagesExport()
{
    if (frmMainTrIndex)
        frmMainTrIndex->SetXmlCommands(
            [this] {
                // ExportIndexToXML catches its own exceptions; this block is for what the file
                // dialog and the settings around it may throw, which must not escape into Qt's
                // event handling.
                try {
                    // The index command does not remember the folder.
                    ExportTrSectionFromMenu(QStringLiteral("IDS_INDEX"), false,
                                            [this](const QString &file) { return ExportIndexToXML(rvUnicode, file, false); });
                } catch (const std::exception &e) {
                    SiMain().LogError(QStringLiteral("mnuPopTrIExporttoXMLClick exception: ") + What(e));
                }
            },
            [this] { mnuPopTrIImportFromXMLClick(); });
    if (frmMainTrStrings)
        frmMainTrStrings->SetXmlCommands(
            [this] {
                try {
                    // True stores the chosen folder under a key shared by the sections of this
                    // language. A strings export saved to D:/Out therefore makes the next contents
                    // or index export start in D:/Out too. The empty revision is passed on to the
                    // writer as it is.
                    ExportTrSectionFromMenu(QStringLiteral("IDS_STRINGS"), true,
                                            [this](const QString &file) { return ExportStringsToXML(file, QString(), false); });
                } catch (const std::exception &e) {
                    SiMain().LogError(QStringLiteral("mnuTrExportToXMLClick exception: ") + What(e));
                }
            },
            [this] { mnuTrStringsImportFromXMLClick(); });
}

void TfrmMain::popTrTPopup()
{
    // True unless the popups tab is the current one. If the tab control or that tab is missing,
    // the list counts as the topics list and the commands stay visible.
    const bool topics = !(pcTrContents && tsTrPopups && pcTrContents->currentWidget() == tsTrPopups);
    for (const char *name : {"mnuTrExportToXML", "mnuTrImportFromXML"})
        if (QAction *a = Action(QLatin1String(name)))
            a->setVisible(topics);
    if (N_TrTContents)
        N_TrTContents->setVisible(topics);
}

// ---- section writers -------------------------------------------------------------------------

bool TfrmMain::ExportGeneralSettingsToXML(const QString &file, const QString &revision, bool website)
{
    try {
        // The data module is used without a test, so the section writers may run only while it
        // exists.
        Tdm &d = *DataModule;
        TTrXmlGeneralSettings s;
        // A closed set simply contributes no windows. The braces fill the entry by position:
        // number, revision, title, then the two jump captions, so the order must follow the fields
        // of the entry type.
        if (d.dsTrW.Active())
            for (d.dsTrW.First(); !d.dsTrW.Eof(); d.dsTrW.Next())
                s.Windows.push_back({d.dsTrW.FieldByName(u"ID").AsInt64(), XmlExportText(d.dsTrW, "TrRevision"),
                                     XmlExportText(d.dsTrW, "TranslatedTitle"), XmlExportText(d.dsTrW, "TranslatedHJump1Caption"),
                                     XmlExportText(d.dsTrW, "TranslatedHJump2Caption")});
        // dsTr holds every language's header row; the language's own is the one written.
        if (d.dsTr.Active() && d.dsTr.Locate(QStringLiteral("TrLanguage"), fldTrLanguage.Text(), LocateOption::CaseInsensitive)) {
            // These reads depend on the Locate in the condition having moved dsTr to the
            // language's row. When no row matches, the titles and the citation keep their initial
            // values and the rest is still written.
            s.ProjectTitle = XmlExportText(d.dsTr, "TranslatedHelpTitle");
            s.Copyright = XmlExportText(d.dsTr, "TranslatedCopyright");
            // The citation editor of the general titles page; its stored document when the
            // page is not there (Save All has just written the one into the other).
            RichViewEdit *citation = nullptr;
            // The open page comes first because its editor holds the text as the author sees it. A
            // missing page or a missing editor both leave the pointer null and lead to the stored
            // column.
            if (TTrPage *page = TrPages().Find(QStringLiteral("TfrmMainTrGeneralTitles")))
                citation = page->Editor(QStringLiteral("rvTrCitation"));
            if (citation)
                s.Citation = TrCitationPlainText(citation->GetDocument());
            else if (Field *f = d.dsTr.FindField(QStringLiteral("HpjCitationTranslated")); f && !f->IsNull())
                s.Citation = TrCitationPlainText(TrXmlDocumentOfBlob(f->AsBytes()));
        }
        // No loop is needed here: the current row is read, and a closed or empty set turns into
        // empty titles through XmlExportText.
        s.TocTitle = XmlExportText(d.dsTrDoc, "TOCTitleTranslated");
        s.IndexTitle = XmlExportText(d.dsTrDoc, "KTitleTranslated");
        s.PdfTitle = XmlExportText(d.dsTrDoc, "PDFTitleTranslated");
        s.PdfSubject = XmlExportText(d.dsTrDoc, "PDFSubjectTranslated");
        s.PdfKeywords = XmlExportText(d.dsTrDoc, "PDFKeywordsTranslated");
        s.WebsiteTocTitle = XmlExportText(d.dsTrWeb, "TitleTextTranslated");
        s.WebsiteCopyright = XmlExportText(d.dsTrWeb, "CopyrightTextTranslated");
        // The writer is called only when all values have been gathered, so an exception while
        // reading the sets leaves an existing file untouched.
        WriteTrGeneralSettingsXml(file, fldProject, fldTrLanguage.Text(), s, revision, website);
        return true;
    } catch (const std::exception &e) {
        // Failures are logged and reported as false, without a message box, so the caller has to
        // look at the result.
        SiMain().LogError(QStringLiteral("ExportGeneralSettingsToXML exception: ") + What(e));
        return false;
    }
}

bool TfrmMain::ExportContentsToXML(const QString &file, VirtualTree *list, bool quiet)
{
    try {
        std::vector<TTrXmlEntry> entries;
        // Without a list the file is still written, only with no entries.
        if (list)
            for (PVirtualNode n = list->GetFirst(); n; n = list->GetNext(n)) {
                // Keeps the window responding while a long list is walked.
                ProcessMessages();
                // The entry's number is the row's ID in the table, not its place in the list,
                // while the order of the entries is that of the list. A node without data is left
                // out.
                if (const TPageNodeData *rec = list->GetNodeData<TPageNodeData>(n))
                    entries.push_back({QString::number(rec->TableID), rec->Title, rec->TrRevision});
            }
        WriteTrEntriesXml(file, fldProject, fldTrLanguage.Text(), QStringLiteral("contentsentry"), entries);
        // The quiet flag suppresses only this message. The menu commands pass false, and a caller
        // writing several sections can pass true to avoid one box for each.
        if (!quiet)
            WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_XML_EXPORTED_OK"), QString(),
                           MB_OK | MB_ICONINFORMATION);
        return true;
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("ExportContentsToXML exception: ") + What(e));
        return false;
    }
}

bool TfrmMain::ExportIndexToXML(RichViewEdit *work, const QString &file, bool quiet)
{
    Q_UNUSED(work); // the line writer composes the file itself
    try {
        // The index page's list shows the language's keywords in the order of their rows.
        std::vector<TTrXmlEntry> entries;
        DataSet &k = DataModule->dsTrK;
        if (k.Active())
            for (k.First(); !k.Eof(); k.Next()) {
                ProcessMessages();
                // The keyword and its revision go through XmlExportText, so a table without one of
                // these columns yields empty text instead of stopping the export.
                entries.push_back({k.FieldByName(u"ID").AsString(), XmlExportText(k, "KeywordTranslated"), XmlExportText(k, "TrRevision")});
            }
        WriteTrEntriesXml(file, fldProject, fldTrLanguage.Text(), QStringLiteral("indexentry"), entries);
        if (!quiet)
            WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_XML_EXPORTED_OK"), QString(),
                           MB_OK | MB_ICONINFORMATION);
        return true;
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("ExportIndexToXML exception: ") + What(e));
        return false;
    }
}

bool TfrmMain::ExportStringsToXML(const QString &file, const QString &revision, bool quiet)
{
    try {
        // Strings are identified by their StringID text, where contents and index entries use the
        // row number. Each entry carries its own revision, and the revision passed in goes to the
        // writer separately.
        std::vector<TTrXmlEntry> entries;
        DataSet &s = DataModule->dsTrSt;
        if (s.Active())
            for (s.First(); !s.Eof(); s.Next()) {
                ProcessMessages();
                entries.push_back({XmlExportText(s, "StringID"), XmlExportText(s, "TranslatedString"), XmlExportText(s, "TrRevision")});
            }
        WriteTrEntriesXml(file, fldProject, fldTrLanguage.Text(), QStringLiteral("string"), entries, revision);
        if (!quiet)
            WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_XML_EXPORTED_OK"), QString(),
                           MB_OK | MB_ICONINFORMATION);
        return true;
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("ExportStringsToXML exception: ") + What(e));
        return false;
    }
}

bool TfrmMain::ExportTrDocToXML(const QString &file, const QString &revision, bool website)
{
    Q_UNUSED(revision); // the documentation pages have one row per language
    try {
        Tdm &d = *DataModule;
        // Each document from its page's translation editor, or from its stored column when
        // the page is not there.
        std::vector<RVDocument> held;
        // The pointers returned below point into this vector, so it must never grow past its
        // reserve: a reallocation would leave the earlier ones dangling. Seven covers the six
        // documents and the website section; an eighth document needs a larger number here.
        held.reserve(7);
        // Tries the page's editor first, then the stored column of the current row. A page that
        // lacks the named editor also falls through to the column. A null result means neither
        // source exists, and the writer receives it as a missing document.
        const auto doc = [&](const char *form, const char *editor, DataSet &row, const char *column) -> const RVDocument * {
            if (TTrPage *page = TrPages().Find(QLatin1String(form)))
                if (RichViewEdit *ed = page->Editor(QLatin1String(editor))) {
                    // The vector keeps the document for the whole export, so the pointer handed
                    // out does not depend on what the editor call returned.
                    held.push_back(ed->GetDocument());
                    return &held.back();
                }
            if (!row.Active() || row.IsEmpty())
                return nullptr;
            Field *f = row.FindField(QLatin1String(column));
            if (!f)
                return nullptr;
            held.push_back(TrXmlDocumentOfBlob(f->AsBytes()));
            return &held.back();
        };
        TTrXmlDocumentation docs;
        // Header and footer are two editors of the same page, so both calls name the same form.
        docs.Header = doc("TfrmMainTrDocHeaderFooter", "rvTrHeader", d.dsTrDoc, "HeaderTranslated");
        docs.Footer = doc("TfrmMainTrDocHeaderFooter", "rvTrFooter", d.dsTrDoc, "FooterTranslated");
        docs.FrontCover = doc("TfrmMainTrDocFC", "rvTrFrontCover", d.dsTrDoc, "FrontCoverTranslated");
        docs.Foreword = doc("TfrmMainTrDocFW", "rvTrForeword", d.dsTrDoc, "ForewordTranslated");
        docs.Appendix = doc("TfrmMainTrDocAppendix", "rvTrAppendix", d.dsTrDoc, "AppendixTranslated");
        docs.BackCover = doc("TfrmMainTrDocBC", "rvTrBackCover", d.dsTrDoc, "BackCoverTranslated");
        // The website section comes from the website's own row and is asked for only on request;
        // otherwise its pointer is not set here.
        if (website)
            docs.WebsiteTopSection = doc("TfrmMainTrWeb", "rvTrWeb", d.dsTrWeb, "RVTranslated");
        // docs holds only pointers, so the writing has to happen here, while the vector they point
        // into is still alive.
        WriteTrDocumentationXml(file, fldProject, fldTrLanguage.Text(), docs, website);
        return true;
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("ExportTrDocToXML exception: ") + What(e));
        return false;
    }
}

bool TfrmMain::ExportTrVariablesToXML(const QString &file, const QString &revision)
{
    try {
        std::vector<TTrXmlVariable> rows;
        DataSet &v = DataModule->dsTrVar;
        if (v.Active())
            for (v.First(); !v.Eof(); v.Next())
                rows.push_back({v.FieldByName(u"ID").AsInt64(), XmlExportText(v, "TrRevision"),
                                v.FieldByName(u"ReplaceWithTranslated").AsBytes()});
        WriteTrVariablesXml(file, fldProject, fldTrLanguage.Text(), rows, revision);
        return true;
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("ExportTrVariablesToXML exception: ") + What(e));
        return false;
    }
}

// ---- one section from a menu -------------------------------------------------------------

bool TfrmMain::ExportTrSectionFromMenu(const QString &sectionKey, bool storeFolder,
                                       const std::function<bool(const QString &file)> &write)
{
    // Without a loaded language there is neither a folder nor a file name to propose, so the
    // command ends before the dialog.
    const QString language = fldTrLanguage.Text();
    if (language.isEmpty())
        return false;
    FileDialogOptions o;
    o.filter = QStringLiteral("XML|*.xml");
    o.defaultExt = QString(); // a name without "." gets ".xml" below, as the command says
    // The data path is joined without adding a separator, so it has to end with one. For French,
    // with no text found for the key, this gives Translations/French/XML Export below that path.
    const QString start = Settings.CurrentProjectDataPath + QStringLiteral("Translations/") + language + QLatin1Char('/') +
                          LoadStrWDef(QStringLiteral("IDS_XML_EXPORT"), QStringLiteral("XML Export"));
    // Created before the dialog so that it can open there, which means the folder exists even
    // after a cancel.
    QDir().mkpath(start);
    // The section is the project and the key begins with the language, so every pair of project
    // and language remembers its own folder. The default folder above is used until one has been
    // stored.
    const QString key = language + QStringLiteral(" ExportTranslationToXML");
    o.initialDir = ReadIniString(Settings.IniFile, fldProject, key, start);
    // Project Demo, language French and the contents section propose "[Demo] French Contents.xml".
    // Only the contents section has an English word to fall back on; for the others a missing text
    // leaves that part empty.
    o.fileName = QLatin1Char('[') + fldProject + QStringLiteral("] ") + language + QLatin1Char(' ') +
                 LoadStrWDef(sectionKey, sectionKey == u"IDS_CONTENTS" ? QStringLiteral("Contents") : QString()) +
                 QStringLiteral(".xml");
    QString file;
    if (!GetSaveFileName(o, file) || file.isEmpty())
        return false;
    // A typed name such as French becomes French.xml, while French.txt keeps the ending the author
    // gave it.
    if (!file.contains(QLatin1Char('.')))
        file += QStringLiteral(".xml");
    // The section's writer receives the final name, with the extension already added.
    const bool ok = write(file);
    // Only the folder is stored, without the file name, and this does not depend on whether the
    // write succeeded. The index command passes false and so reads the remembered folder but never
    // changes it.
    if (storeFolder)
        WriteIniString(Settings.IniFile, fldProject, key, QFileInfo(file).absolutePath());
    return ok;
}

void TfrmMain::mnuTrExportToXMLClick()
{
    try {
        // The result is not needed here: a failed write has been logged by ExportContentsToXML,
        // and a cancel needs no answer. Passing false for quiet makes a successful export confirm
        // itself.
        ExportTrSectionFromMenu(QStringLiteral("IDS_CONTENTS"), true,
                                [this](const QString &file) { return ExportContentsToXML(file, vtTrT, false); });
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuTrExportToXMLClick exception: ") + What(e));
    }
}

} // namespace qv
