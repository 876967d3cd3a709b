#pragma once
// Writing the translation XML files of one language: the section writers over entries and
// documents handed in (so that they need no page or window), and the whole set for a
// translator, which the export dialog runs through the main window's section writers.

#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStream.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace qv {

class DataSet;
class TMainHost;

// ---- the section writers over explicit inputs ----

// An entry of a line file: the "id" attribute, the text, the revision of its row.
struct TTrXmlEntry {
    QString ID;
    QString Text;
    QString Revision;
};

struct TTrXmlWindow {
    qint64 ID = 0;
    QString Revision;
    QString Title, ButtonOne, ButtonTwo;
};

struct TTrXmlGeneralSettings {
    std::vector<TTrXmlWindow> Windows; // in table order
    QString ProjectTitle, Copyright;
    QString Citation; // plain text, paragraphs on lines of their own
    QString TocTitle, IndexTitle, PdfTitle, PdfSubject, PdfKeywords;
    QString WebsiteTocTitle, WebsiteCopyright;
};

// The general settings file: the windows of the revision (every one when it is empty), then
// the titles; the two web-site titles only with website. Raises qv::Exception on failure.
void WriteTrGeneralSettingsXml(const QString &file, const QString &project, const QString &language,
                               const TTrXmlGeneralSettings &settings, const QString &revision, bool website);
// A line file of entries under element ("contentsentry", "indexentry", "string"); entries
// of another revision are left out when revision is not empty.
void WriteTrEntriesXml(const QString &file, const QString &project, const QString &language, const QString &element,
                       const std::vector<TTrXmlEntry> &entries, const QString &revision = QString());

// The plain text of the citation document: its paragraphs on lines of their own.
QString TrCitationPlainText(const RVDocument &citation);

struct TTrXmlDocumentation {
    // Null: the element is written empty.
    const RVDocument *Header = nullptr, *Footer = nullptr, *FrontCover = nullptr, *Foreword = nullptr,
                     *Appendix = nullptr, *BackCover = nullptr, *WebsiteTopSection = nullptr;
};
// Each document goes through the conversion (hot images without pictures, unused styles
// deleted, every text style Unicode) before it is written.
void WriteTrDocumentationXml(const QString &file, const QString &project, const QString &language,
                             const TTrXmlDocumentation &docs, bool website);

struct TTrXmlVariable {
    qint64 ID = 0;
    QString Revision;
    QByteArray ReplaceWithTranslated; // plain RVF, as the table holds it
};
void WriteTrVariablesXml(const QString &file, const QString &project, const QString &language,
                         const std::vector<TTrXmlVariable> &variables, const QString &revision);

// A page file of the translator set: a popup ("originaltitle", "translatedtitle" and
// "helptextscroll") or a topic ("helptextnonscroll", "helptextscroll"), from the stored
// (zipped) translation blobs.
void WriteTrPageXml(const QString &file, const QString &project, const QString &language, bool popup,
                    const QString &originalTitle, const QString &translatedTitle, const QByteArray &nonscrollBlob,
                    const QByteArray &scrollBlob);

// The page files of the translator set in the order given: made on worker threads (which,
// in a set, write them too) and saved here, in that order: into the thread's set when there
// is one. before(i) runs before page i is saved and saved(i) after it. A page that cannot be
// made raises qv::Exception when its turn comes, the pages before it saved and none after it.
struct TTrXmlPageOut {
    QString File;
    bool Popup = false;
    QString OriginalTitle, TranslatedTitle;
    QByteArray NonscrollBlob, ScrollBlob;
};
void WriteTrPagesXml(const QString &project, const QString &language, const std::vector<TTrXmlPageOut> &pages,
                     const std::function<void(size_t)> &before = {}, const std::function<void(size_t)> &saved = {});

// The document of a stored page blob (zipped RVF, or the RVF of an older row); empty for an
// empty blob. Raises qv::Exception for a damaged one.
RVDocument TrXmlDocumentOfBlob(const QByteArray &blob, const RVLoadOptions &options = {});

// ---- what the whole set is written from ----

// The main window's side: its six section writers (the window's own methods), Save All and
// the translated lists.
class TTrXmlSources {
public:
    virtual ~TTrXmlSources() = default;
    virtual QString ProjectName() = 0;
    virtual bool SaveAll() = 0;
    virtual bool ExportGeneralSettingsToXML(const QString &file, const QString &revision, bool website) = 0;
    virtual bool ExportContentsToXML(const QString &file, bool quiet) = 0;
    virtual bool ExportIndexToXML(const QString &file, bool quiet) = 0;
    virtual bool ExportStringsToXML(const QString &file, const QString &revision, bool quiet) = 0;
    virtual bool ExportTrDocToXML(const QString &file, const QString &revision, bool website) = 0;
    virtual bool ExportTrVariablesToXML(const QString &file, const QString &revision) = 0;
};

struct TTrXmlSetOptions {
    QString Language;
    QString Revision; // empty: all
    QString Folder;
    bool Contents = false, Index = false, Documentation = false, Variables = false, Strings = false, Website = false;
    bool Zip = false;
    QString ZipName; // "XML.zip" when empty
};

class TTrXmlSetExport {
public:
    TTrXmlSetExport(TTrXmlSources &sources, TMainHost &host, QWidget *owner);
    // The whole set; true when every file was written and the success message shown. Every
    // refusal and failure is shown here.
    bool Run(const TTrXmlSetOptions &options);
    // The files written (plain names), in the order written.
    const QStringList &Written() const { return m_written; }

private:
    // Popups or topics of the translated lists; false when a page file failed.
    void WritePages(bool popups, const TTrXmlSetOptions &o, class TfrmProgress &progress);

    TTrXmlSources &m_sources;
    TMainHost &m_host;
    QWidget *m_owner;
    QStringList m_written;
};

} // namespace qv
