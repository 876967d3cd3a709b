// Saving the page being edited as HTML, RTF, a page template pair or a raw document stream.

#include "mainwindow/qv_Main.h"

#include "dialogs/qv_TemplateFiles.h"

#include "common/mz_IniFuncs.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "data/qv_dm.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/FileDialogs.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/richtext/formats/RVHtmlWriter.h"
#include "platform/richtext/RVStream.h"
#include "platform/richtext/formats/RVRtfReader.h"
#include "platform/richtext/formats/RVRtfWriter.h"
#include "platform/system/Exception.h"

#include <QDir>
#include <QFileInfo>
#include <QTabWidget>
#include "platform/system/CheckedFile.h"
#include <QStandardPaths>

namespace qv {

namespace {

void SaveBytes(const QString &file, const QByteArray &bytes)
{
    CheckedFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw Exception(QStringLiteral("The file %1 cannot be written: %2").arg(file, f.errorString()));
}

// The non-scrolling region is empty with no items or one empty text item of style 0.
bool NonscrollEmpty(RichViewEdit &ed)
{
    if (ed.ItemCount() == 0)
        return true;
    return ed.ItemCount() == 1 && ed.GetItemStyle(0) == 0 && ed.GetItemText(0).isEmpty();
}
} // namespace

void TfrmMain::mnuPopSaveAsClick(TSaveAsKind kind)
{
    struct KindInfo {
        const char *filterKey, *filterDefault, *fileName, *ext, *dirKey, *append;
    };
    static const KindInfo kKinds[] = {
        {"IDS_SAVE_FILTER_HTML", "HTML file (*.html)|.html", "*.htm; *.html", "htm", "SaveAsHtmlDir", ".html"},
        {"IDS_SAVE_FILTER_RTF", "Document (*.rtf)|.rtf", "*.rtf", "rtf", "SaveAsRtfDir", ".rtf"},
        {"IDS_SAVE_FILTER_QVT", "Quorvane Template (*.qvt)|.qvt", "*.qvt", "qvt", "SaveAsTemplateDir", ".qvt"},
        {nullptr, "RVF|*.rvf", "*.rvf", "rvf", "SaveAsRvf", ""},
    };
    const KindInfo &k = kKinds[kind];
    QString file;
    try {
        // The start folders of a Windows install become the documents folder.
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // Templates go where the author can write them, not into an installed program's folder.
        const QString templates = Settings.DirTemplates.isEmpty() ? QString() : TemplatesWriteFolder(Settings.DirTemplates);
        const QString defaults[] = {Settings.DirHtmlHelp, Settings.DirDoc, templates, documents};
        FileDialogOptions o;
        o.filter = k.filterKey ? LoadStrWDef(QLatin1String(k.filterKey), QLatin1String(k.filterDefault))
                               : QLatin1String(k.filterDefault);
        // The table's filters name an extension without its "*" ("|.html"): Qt needs the pattern.
        o.filter.replace(QLatin1String("|."), QLatin1String("|*."));
        o.fileName = QLatin1String(k.fileName);
        if (o.fileName.contains(u'*'))
            o.fileName.clear();
        // The dialog would add "htm"; the command adds the kind's own extension itself.
        if (kind == saRvf)
            o.defaultExt = QLatin1String(k.ext);
        o.initialDir = ReadIniString(Settings.IniFile, QStringLiteral("LastUsed"), QLatin1String(k.dirKey),
                                     defaults[kind].isEmpty() ? documents : defaults[kind]);
        o.overwritePrompt = true;
        ProcessMessages();
        if (!GetSaveFileName(o, file) || file.isEmpty())
            return;
        // Only a name the author typed bare gets the kind's extension (".html", not ".htm").
        if (!QFileInfo(file).fileName().contains(u'.'))
            file += QLatin1String(k.append);
        if (file.size() <= 4)
            return;
        const QString folder = QFileInfo(file).absolutePath();
        switch (kind) {
        case saHtml: {
            RichViewEdit *ed = ActiveEditor ? ActiveEditor : rvScroll;
            RVHtmlSaveOptions options;
            // The title of the page in the editor: the datasets may stand on another row.
            if (dm && pcLeft->currentWidget() == tsP) {
                SynchPopupsWithCurrentPopupEntry();
                if (dm->dsP.Active() && !dm->dsP.Eof())
                    options.Title = dm->dsP.FieldByName(u"Title").AsString();
            } else if (dm) {
                SyncTopicDatasetToTree();
                if (dm->dsT.Active() && !dm->dsT.Eof())
                    options.Title = dm->dsT.FieldByName(u"Title").AsString();
            }
            // UTF-8 keeps every character of the page; the title goes in as the document title.
            options.SaveOptions = rvsoUTF8;
            // Link tags become the pages and addresses they point to; the writer puts the
            // handler's text in as it stands, so it is escaped here.
            options.OnWriteHyperlink = [this](const RVDocument &, int, RVSaveFormat, QString &target, QString &) {
                target = rvScrollURLNeeded(target).toHtmlEscaped();
            };
            RVHtmlWriter::SaveHTML(ed->GetDocument(), file, options);
            break;
        }
        case saRtf: {
            RichViewEdit *ed = ActiveEditor ? ActiveEditor : rvScroll;
            // The anchors' footnotes name the page in the editor.
            SyncTopicDatasetToTree();
            RVRtfSaveOptions options;
            // Anchors go out as the footnotes the help compilers read.
            options.OnSaveComponentToFile = [this, ed, folder](const RVDocument &, int, RVControl *control,
                                                               RVSaveFormat format, QString &out) {
                QString text;
                if (rvScrollSaveComponentToFile(ed, folder, text, format, control))
                    out = text;
            };
            RVRtfWriter::SaveRTF(ed->GetDocument(), file, options);
            break;
        }
        case saTemplate:
            SaveBytes(file, rvScroll->SaveRVF());
            if (!NonscrollEmpty(*rvNonscroll))
                SaveBytes(file.left(file.size() - 4) + QStringLiteral("Nonscroll.qvt"), rvNonscroll->SaveRVF());
            break;
        case saRvf:
            SaveBytes(file, rvScroll->SaveRVF());
            break;
        }
        WriteIniString(Settings.IniFile, QStringLiteral("LastUsed"), QLatin1String(k.dirKey), folder);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuPopSaveAsClick exception: ") + What(e));
        // The author learns which file is missing; the remembered folder stays as it was.
        if (!file.isEmpty())
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_FILE_COULD_NOT_BE_SAVED"),
                           QDir::toNativeSeparators(file), MB_OK | MB_ICONWARNING);
    }
}

void TfrmMain::mnuSaveAsRVFClick()
{
    try {
        mnuPopSaveAsClick(saRvf);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuSaveAsRVFClick exception: ") + What(e));
    }
}

void TfrmMain::mnuLoadRTFDocumentClick()
{
    QString file;
    try {
        RichViewEdit *ed = WorkingEditor();
        if (!ed || ed->isReadOnly())
            return;
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        FileDialogOptions o;
        o.filter = LoadStrWDef(QStringLiteral("IDS_SAVE_FILTER_RTF"), QStringLiteral("Document (*.rtf)|.rtf"));
        o.filter.replace(QLatin1String("|."), QLatin1String("|*."));
        o.initialDir = ReadIniString(Settings.IniFile, QStringLiteral("LastUsed"), QStringLiteral("SaveAsRtfDir"),
                                     Settings.DirDoc.isEmpty() ? documents : Settings.DirDoc);
        ProcessMessages();
        if (!GetOpenFileName(o, file) || file.isEmpty())
            return;
        // The document is read whole first: a file that cannot be read leaves the page as it was.
        RVDocument doc(std::make_shared<RVStyle>(ed->Style()));
        RVRtfReader::LoadRTFFromFile(doc, file);
        // The page's content is replaced as one step the author can undo.
        ed->setFocus();
        ed->SelectAll();
        ed->InsertRVFFromStream(RVStream::SaveRVF(doc));
        ed->Format();
        ed->SetLinearCaretPos(0);
        WriteIniString(Settings.IniFile, QStringLiteral("LastUsed"), QStringLiteral("SaveAsRtfDir"),
                       QFileInfo(file).absolutePath());
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuLoadRTFDocumentClick exception: ") + What(e));
        if (!file.isEmpty())
            MessageBox(LoadStrWDef(QStringLiteral("IDS_DOCUMENT_COULD_NOT_BE_IMPORTED"),
                                   QStringLiteral("This document could not be imported"))
                           + QStringLiteral(": ") + QDir::toNativeSeparators(file) + QStringLiteral("\n\n") + What(e),
                       LoadStrWDef(QStringLiteral("IDS_WARNING"), QStringLiteral("Warning")), MB_OK | MB_ICONWARNING);
    }
}

} // namespace qv
