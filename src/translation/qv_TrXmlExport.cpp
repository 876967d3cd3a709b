/*
 * Turns one language's translated texts into XML files in a folder and can pack them into a zip.
 * Run drives the set: it has the project's changes saved, calls the section writers of
 * TTrXmlSources, sends popups and then topics through WritePages, commits the file batch and only
 * then zips. WritePages reads rows on the calling thread and hands groups of pages to
 * WriteTrPagesXml, which builds them on workers and saves them in list order. Names of finished
 * files collect in m_written, which later becomes the zip's member list. Section failures are
 * gathered and reported at the end, while a page failure throws and ends the run.
 */
#include "translation/qv_TrXmlExport.h"

#include "common/KxIni.h"
#include "common/mz_IniFuncs.h"
#include "common/qv_Log.h"
#include "common/qv_Progress.h"
#include "common/qv_UITexts.h"
#include "data/qv_DataHost.h"
#include "data/qv_dm.h"
#include "host/qv_MainHost.h"
#include "pages/qv_PageBlob.h"
#include "platform/database/DataSet.h"
#include "platform/database/Field.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RVStream.h"
#include "platform/system/Exception.h"
#include "platform/zip/Zip.h"
#include "translation/qv_TrExportPackage.h"
#include "translation/qv_TrXmlFiles.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

namespace qv {

namespace {

// An empty filter lets every row through. Otherwise the names must match apart from case: "rev2"
// passes for "Rev2", while a row with no revision is left out.
bool OfRevision(const QString &rowRevision, const QString &revision)
{
    return revision.isEmpty() || rowRevision.compare(revision, Qt::CaseInsensitive) == 0;
}

// The document as it goes into a file of the translator set.
RVDocument Converted(const RVDocument &doc) { return PrepareDocumentForTrXml(doc, true); }

// Tied to scope so that each return and each exception in Run takes the wait cursor off Qt's
// override stack exactly once.
struct TTrXmlExportHourglass {
    TTrXmlExportHourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TTrXmlExportHourglass() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// ---- section writers ----

void WriteTrGeneralSettingsXml(const QString &file, const QString &project, const QString &language,
                               const TTrXmlGeneralSettings &s, const QString &revision, bool website)
{
    TTrXmlLineFileWriter w(project, language);
    for (const TTrXmlWindow &win : s.Windows) {
        if (!OfRevision(win.Revision, revision))
            continue;
        // A window's title is written even when empty, but its buttons only when they have text,
        // so a window without buttons yields a single entry.
        w.AddEntry(QStringLiteral("windowtitle"), win.ID, win.Title);
        if (!win.ButtonOne.isEmpty())
            w.AddEntry(QStringLiteral("windowbuttonone"), win.ID, win.ButtonOne);
        if (!win.ButtonTwo.isEmpty())
            w.AddEntry(QStringLiteral("windowbuttontwo"), win.ID, win.ButtonTwo);
    }
    // The remaining texts belong to the project and not to a window row, so they carry no ID and
    // the revision filter does not touch them.
    const QString none;
    w.AddEntry(QStringLiteral("projecttitle"), none, s.ProjectTitle);
    w.AddEntry(QStringLiteral("copyright"), none, s.Copyright);
    w.AddEntry(QStringLiteral("citation"), none, s.Citation);
    w.AddEntry(QStringLiteral("toctitle"), none, s.TocTitle);
    w.AddEntry(QStringLiteral("indextitle"), none, s.IndexTitle);
    w.AddEntry(QStringLiteral("pdftitle"), none, s.PdfTitle);
    w.AddEntry(QStringLiteral("pdfsubject"), none, s.PdfSubject);
    w.AddEntry(QStringLiteral("pdfkeywords"), none, s.PdfKeywords);
    if (website) {
        w.AddEntry(QStringLiteral("websitetoctitle"), none, s.WebsiteTocTitle);
        w.AddEntry(QStringLiteral("websitecopyright"), none, s.WebsiteCopyright);
    }
    w.SaveToFile(file);
}

void WriteTrEntriesXml(const QString &file, const QString &project, const QString &language, const QString &element,
                       const std::vector<TTrXmlEntry> &entries, const QString &revision)
{
    // The file is saved even when no entry passes the filter, so a revision without matching rows
    // still produces its file.
    TTrXmlLineFileWriter w(project, language);
    for (const TTrXmlEntry &e : entries)
        if (OfRevision(e.Revision, revision))
            w.AddEntry(element, e.ID, e.Text);
    w.SaveToFile(file);
}

QString TrCitationPlainText(const RVDocument &citation)
{
    // The citation comes in as const, and deleting styles changes a document, so the work is done
    // on a copy.
    RVDocument copy = citation;
    copy.DeleteUnusedStyles(true, true, true);
    QString text = copy.GetPlainText(80);
    // Line ends are unified before trimming, because the loop removes only '\n' and would stop at
    // a leftover '\r'. For example "a\r\nb\r\n\r\n" becomes "a\nb\n\n" and then "a\nb".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

void WriteTrDocumentationXml(const QString &file, const QString &project, const QString &language,
                             const TTrXmlDocumentation &docs, bool website)
{
    std::vector<std::optional<RVDocument>> converted;
    const std::pair<const char *, const RVDocument *> parts[] = {
        {"header", docs.Header},         {"footer", docs.Footer},     {"frontcover", docs.FrontCover},
        {"foreword", docs.Foreword},     {"appendix", docs.Appendix}, {"backcover", docs.BackCover},
        {"websitetopsection", docs.WebsiteTopSection}};
    // The children keep pointers into this vector while it is still growing, so it must never
    // reallocate. Seven is the number of entries in parts; adding a part means raising it.
    converted.reserve(7);
    std::vector<TTrXmlChildOut> children;
    for (const auto &[name, doc] : parts) {
        // Without website the top section is left out altogether, unlike a null document, which
        // still gets its empty element.
        if (!website && QLatin1String(name) == QLatin1String("websitetopsection"))
            continue;
        converted.push_back(doc ? std::optional<RVDocument>(Converted(*doc)) : std::nullopt);
        children.push_back({QLatin1String(name), converted.back() ? &*converted.back() : nullptr});
    }
    SaveTrXmlDocumentFile(file, {{QStringLiteral("project"), project}, {QStringLiteral("language"), language}}, children);
}

void WriteTrVariablesXml(const QString &file, const QString &project, const QString &language,
                         const std::vector<TTrXmlVariable> &variables, const QString &revision)
{
    std::vector<RVDocument> docs;
    docs.reserve(variables.size());
    std::vector<QString> names;
    for (const TTrXmlVariable &v : variables) {
        // A skipped variable adds to neither docs nor names, so the two stay parallel by index.
        // With IDs 4 and 7 and only 7 in the revision, docs[0] goes out as "variable7".
        if (!OfRevision(v.Revision, revision))
            continue;
        // A variable with no translation still gets its element, holding an empty document in the
        // default style, because ReadRVF is called only when there are bytes to read.
        const RVDocument doc = v.ReplaceWithTranslated.isEmpty()
                                   ? RVDocument(std::make_shared<RVStyle>(RVStyle::MakeDefault()))
                                   : RVStream::ReadRVF(v.ReplaceWithTranslated, RVStyle::MakeDefault());
        docs.push_back(Converted(doc));
        names.push_back(QStringLiteral("variable%1").arg(v.ID));
    }
    // Pointers into docs are taken only after the vector has stopped growing, so here the reserve
    // merely saves reallocations.
    std::vector<TTrXmlChildOut> children;
    for (size_t i = 0; i < docs.size(); ++i)
        children.push_back({names[i], &docs[i]});
    SaveTrXmlDocumentFile(file, {{QStringLiteral("project"), project}, {QStringLiteral("language"), language}}, children);
}

RVDocument TrXmlDocumentOfBlob(const QByteArray &blob, const RVLoadOptions &options)
{
    if (blob.isEmpty())
        return RVDocument(std::make_shared<RVStyle>(RVStyle::MakeDefault()));
    PageBlobState state = PageBlobState::Unpacked;
    QByteArray rvf;
    UnCompressStreamVar(blob, rvf, &state);
    // Legacy stands for a row stored as plain RVF, but a blob that opens with the zip signature
    // cannot be that. It is reclassified before the Damaged test so that it raises an error
    // instead of being parsed as text.
    if (state == PageBlobState::Legacy && blob.startsWith(QByteArrayLiteral("PK\x03\x04")))
        state = PageBlobState::Damaged;
    if (state == PageBlobState::Damaged)
        throw Exception(QStringLiteral("the stored page archive is damaged and cannot be read"));
    // An archive can unpack to nothing without being damaged; that counts as an empty document,
    // just like an empty blob.
    if (rvf.isEmpty())
        return RVDocument(std::make_shared<RVStyle>(RVStyle::MakeDefault()));
    return RVStream::ReadRVF(rvf, RVStyle::MakeDefault(), nullptr, options);
}

namespace {

// A stored region read as the conversion editor reads it (hot images lose their pictures),
// then prepared for the set: one read, where a copy would read it twice.
RVDocument ConvertedBlob(const QByteArray &blob)
{
    // The picture-dropping handler has to be set before the read, since it acts while the RVF is
    // being loaded. The two steps after it then change the freshly read document in place.
    RVLoadOptions load;
    load.OnControlAction = &HotImageNoPictureAction;
    RVDocument doc = TrXmlDocumentOfBlob(blob, load);
    doc.DeleteUnusedStyles(true, true, true);
    ConvertDocumentToUnicode(doc);
    return doc;
}

} // namespace

namespace {

// Popups use the titles and ignore nonscrollBlob; topics do the reverse. The child list points at
// local documents, which is fine because the bytes are finished before this returns. A damaged
// blob throws from here, before any file is touched.
QByteArray TrPageXmlBytes(const QString &project, const QString &language, bool popup, const QString &originalTitle,
                          const QString &translatedTitle, const QByteArray &nonscrollBlob, const QByteArray &scrollBlob)
{
    QList<QPair<QString, QString>> attributes = {{QStringLiteral("project"), project}, {QStringLiteral("language"), language}};
    const RVDocument scroll = ConvertedBlob(scrollBlob);
    if (popup) {
        attributes.append({QStringLiteral("originaltitle"), originalTitle});
        attributes.append({QStringLiteral("translatedtitle"), translatedTitle});
        return WriteTrXmlDocumentFile(attributes, {{QStringLiteral("helptextscroll"), &scroll}});
    }
    const RVDocument nonscroll = ConvertedBlob(nonscrollBlob);
    return WriteTrXmlDocumentFile(attributes,
                                  {{QStringLiteral("helptextnonscroll"), &nonscroll}, {QStringLiteral("helptextscroll"), &scroll}});
}

} // namespace

void WriteTrPageXml(const QString &file, const QString &project, const QString &language, bool popup,
                    const QString &originalTitle, const QString &translatedTitle, const QByteArray &nonscrollBlob,
                    const QByteArray &scrollBlob)
{
    SaveTrXmlFile(file, TrPageXmlBytes(project, language, popup, originalTitle, translatedTitle, nonscrollBlob, scrollBlob));
}

void WriteTrPagesXml(const QString &project, const QString &language, const std::vector<TTrXmlPageOut> &pages,
                     const std::function<void(size_t)> &before, const std::function<void(size_t)> &saved)
{
    struct Made {
        QByteArray Bytes;
        QString Written; // written already, for the thread's batch to adopt
        QString Error;
    };
    // In a set, the workers write the files too; the batch takes them in order.
    TTrXmlFileBatch *batch = TTrXmlFileBatch::Current();
    // Sized up front so that each worker fills only the slot of its own index and needs no lock.
    // The batch is looked up before the loop because it belongs to the calling thread, and the
    // workers reach it only through the captured pointer.
    std::vector<Made> made(pages.size());
    TrXmlParallelFor(int(pages.size()), [&](int i) {
        const TTrXmlPageOut &p = pages[size_t(i)];
        Made &m = made[size_t(i)];
        try {
            m.Bytes = TrPageXmlBytes(project, language, p.Popup, p.OriginalTitle, p.TranslatedTitle, p.NonscrollBlob,
                                     p.ScrollBlob);
            if (batch) {
                m.Written = TTrXmlFileBatch::Write(p.File, m.Bytes);
                // The content is on disk now, so its memory is released instead of being held
                // until the page's turn comes.
                m.Bytes.clear();
            }
        } catch (const std::exception &e) {
            // The failure is stored, not thrown, so that it surfaces on the calling thread when
            // this page's turn comes, after the pages before it have been saved.
            m.Error = What(e);
        }
    });
    // Declared outside the try so that the handler knows where saving stopped. If page 5 of 10
    // fails, the handler starts at 5 and removes what the workers wrote for it and the later
    // pages. Without a batch, Written is empty and there is nothing to remove.
    size_t i = 0;
    try {
        for (; i < pages.size(); ++i) {
            if (before)
                before(i);
            if (!made[i].Error.isNull())
                throw Exception(QStringLiteral("The page file %1 could not be made: %2").arg(pages[i].File, made[i].Error));
            if (batch)
                batch->Adopt(pages[i].File, made[i].Written);
            else
                SaveTrXmlFile(pages[i].File, made[i].Bytes);
            if (saved)
                saved(i);
        }
    } catch (...) {
        // The pages after the one that failed are not part of the set (a new file of theirs
        // replaced nothing).
        for (; i < pages.size(); ++i)
            if (!made[i].Written.isEmpty())
                QFile::remove(made[i].Written);
        throw;
    }
}

// ---- the whole set ----

TTrXmlSetExport::TTrXmlSetExport(TTrXmlSources &sources, TMainHost &host, QWidget *owner)
    : m_sources(sources), m_host(host), m_owner(owner)
{
}

// Failure is reported only by exception. The tree supplies the order, revision and titles, and the
// table supplies the content, so both must describe the same pages.
void TTrXmlSetExport::WritePages(bool popups, const TTrXmlSetOptions &o, TfrmProgress &progress)
{
    Tdm *dm = m_host.DataModule();
    if (!dm)
        throw Exception(QStringLiteral("No project is open."));
    DataSet &rows = popups ? dm->dsTrP : dm->dsTrT;
    const QString project = m_sources.ProjectName();
    // The rows are read here; the files are made a batch at a time on worker threads and
    // saved in list order, the progress box showing the page being saved a few dozen times a
    // second (repainting it for each of thousands of pages took longer than writing them).
    constexpr size_t kBatch = 128;
    std::vector<TTrXmlPageOut> batch;
    QStringList titles;
    QElapsedTimer shown;
    // The index passed to both callbacks counts within the current batch, so titles must be filled
    // and cleared together with batch. With 300 pages the flushes take 128, 128 and 44.
    const auto flush = [&] {
        WriteTrPagesXml(
            project, o.Language, batch,
            [&](size_t i) {
                // The timer is invalid until the first page, which is therefore shown at once;
                // after that at least 40 ms pass between repaints, at most about 25 a second. It
                // lives outside flush so that the pace carries over from one batch to the next.
                if (shown.isValid() && shown.elapsed() < 40)
                    return;
                shown.start();
                progress.labStatus->setText(titles[qsizetype(i)] + QStringLiteral("..."));
                progress.repaint();
                ProcessMessages();
            },
            [&](size_t i) { m_written << QFileInfo(batch[i].File).fileName(); });
        batch.clear();
        titles.clear();
    };
    for (const TMainHost::TreeNode &node : m_host.TreeOrder(popups ? TMainHost::Tree::TrPopups : TMainHost::Tree::TrTopics)) {
        const TPageNodeData &rec = node.Record;
        if (!OfRevision(rec.TrRevision, o.Revision))
            continue;
        // Locate also makes the page's row the current one, and the field reads below depend on
        // that. A tree node without a row is skipped silently.
        if (!rows.Active() || !rows.Locate(QStringLiteral("ID"), rec.TableID))
            continue;
        // Pages whose ReferencedProject is 1 or more are left out. A missing field, a null or 0
        // lets the page through.
        if (Field *ref = rows.FindField(QStringLiteral("ReferencedProject")); ref && !ref->IsNull() && ref->AsInteger() >= 1)
            continue;
        if (Field *props = rows.FindField(popups ? QStringLiteral("Properties") : QStringLiteral("TranslationProperties"));
            props && TrPageKeptFromTranslator(props->AsString()))
            continue;
        const std::optional<QString> path = TrXmlPagePath(o.Folder, popups, rec.ContextString);
        if (!path) {
            // This also means that an earlier page in the batch that cannot be made raises its own
            // error first, ahead of the one about the context string.
            flush(); // the pages before it are written
            throw Exception(QStringLiteral("The page \"%1\" cannot be written: its context string would leave the folder.")
                                .arg(rec.ContextString));
        }
        // The blobs are copied out as bytes because the next Locate moves the row and the workers
        // must not touch the data set. A popup has no nonscroll part, so that field is not read
        // for it.
        batch.push_back({*path, popups, rec.OriginalText, rec.Title,
                         popups ? QByteArray() : rows.FieldByName(u"RVNonscrollTranslation").AsBytes(),
                         rows.FieldByName(u"RVTranslation").AsBytes()});
        titles << rec.Title;
        if (batch.size() == kBatch)
            flush();
    }
    flush();
}

bool TTrXmlSetExport::Run(const TTrXmlSetOptions &o)
{
    SiMain().LogMessage(QStringLiteral("frmTrExport.ExportTranslationToXML"));
    // Starts the list afresh so that a second run on the same object does not zip names from the
    // first.
    m_written.clear();
    TfrmProgress progress(m_owner);
    TTrXmlExportHourglass hourglass;
    try {
        if (!o.Folder.isEmpty())
            QDir().mkpath(o.Folder);
        // The result of mkpath is not needed: this test catches a folder that could not be created
        // as well as a path that names a plain file.
        if (o.Folder.isEmpty() || !QFileInfo(o.Folder).isDir()) {
            MessageBox(QStringLiteral("This folder does not exist."), QString(), MB_OK | MB_ICONWARNING);
            return false;
        }
        // Every file of the set is synced to the disk once, before the zip reads them.
        TTrXmlFileBatch batch;
        progress.SetTitle(LoadStrW(QStringLiteral("IDS_EXPORTING_STATUS")));
        progress.labStatus->setText(LoadStrW(QStringLiteral("IDS_SAVING_CHANGES")));
        progress.show();
        progress.raise();
        // Comes before any export because the pages are read from the tables, which must hold the
        // latest edits by then.
        m_sources.SaveAll();

        const QString project = m_sources.ProjectName();
        const auto section = [&](const char *key) {
            return o.Folder + QLatin1Char('/') + TrXmlSectionFileName(project, o.Language, QLatin1String(key));
        };
        // Section files: one that fails is named at the end, the others are still written.
        QStringList failed;
        // Only files that succeeded enter m_written, so a failed section is named in the warning
        // and is not asked for in the zip.
        const auto note = [&](const QString &file, bool ok) {
            ProcessMessages();
            if (ok)
                m_written << QFileInfo(file).fileName();
            else
                failed << QFileInfo(file).fileName();
        };
        // The settings file is the one section written regardless of the options.
        QString file = section("IDS_PROJECT_SETTINGS");
        note(file, m_sources.ExportGeneralSettingsToXML(file, o.Revision, o.Website));
        if (o.Contents) {
            file = section("IDS_CONTENTS");
            note(file, m_sources.ExportContentsToXML(file, true));
        }
        if (o.Index) {
            file = section("IDS_INDEX");
            note(file, m_sources.ExportIndexToXML(file, true));
        }
        if (o.Documentation) {
            file = section("IDS_DOCUMENTATION");
            note(file, m_sources.ExportTrDocToXML(file, o.Revision, o.Website));
        }
        if (o.Variables) {
            file = section("IDS_VARIABLES");
            note(file, m_sources.ExportTrVariablesToXML(file, o.Revision));
        }
        if (o.Strings) {
            file = section("IDS_STRINGS");
            note(file, m_sources.ExportStringsToXML(file, o.Revision, true));
        }

        WritePages(true, o, progress);
        WritePages(false, o, progress);
        // Must precede the zip, which reads the files from the folder. An exception from
        // WritePages skips both.
        batch.Commit();

        if (o.Zip) {
            const QString zipName = o.ZipName.isEmpty() ? QStringLiteral("XML.zip") : o.ZipName;
            const QString zipPath = o.Folder + QLatin1Char('/') + zipName;
            // Removes an archive left by an earlier export so that the new one does not start from
            // its contents. The names in m_written are relative to the folder, which is why
            // ZipFiles gets both.
            QFile::remove(zipPath);
            SiMain().LogMessage(QStringLiteral("Calling ZIP 2"));
            ZipFiles(o.Folder, m_written, zipPath);
            SiMain().LogMessage(QStringLiteral("Calling ZIP 2 Finished"));
        }
        progress.close();
        // Failed sections make the result false, but the other files and the zip stay in place.
        if (!failed.isEmpty()) {
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_TR_EXPORT_FAILED"),
                           QStringLiteral("these files could not be written: ") + failed.join(QStringLiteral(", ")),
                           MB_OK | MB_ICONWARNING);
            return false;
        }
        WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_XML_TRANSLATION_EXPORTED"), QString(),
                       MB_OK | MB_ICONINFORMATION);
        // The folder is remembered only after a complete export, per project and language; for
        // German the key is "German ExportToTranslatorFolder".
        TDataHost &data = m_host.Data();
        WriteIniString(data.kxIni ? data.kxIni->IniFile : QString(), project,
                       o.Language + QStringLiteral(" ExportToTranslatorFolder"), o.Folder);
        return true;
    } catch (const std::exception &e) {
        // Exceptions end here as a log entry, a message and false, so the caller needs no handler
        // for them. The progress box is closed first so that it does not stand behind the message.
        SiMain().LogError(QStringLiteral("frmTrExport.ExportTranslationToXML exception: ") + What(e));
        progress.close();
        WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_TR_EXPORT_FAILED"), What(e), MB_OK | MB_ICONWARNING);
        return false;
    }
}

} // namespace qv
