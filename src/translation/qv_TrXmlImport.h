#pragma once
// Reading translation XML files back into the loaded language: the section files (general
// settings, contents, index, strings as line files; documentation and variables as document
// files) and the page files of topics and popups. Every entry is matched by its row ID (or
// StringID); what a file holds without a row is ignored. Imports only raise a status 0 and
// never change TrRevision.
//
// A plain class over the language's connections; the window's readers and the whole-set
// import call it and then reload the language, so every page shows what was read.

#include "translation/qv_TrXmlFiles.h"

#include <QList>
#include <QString>
#include <functional>

namespace qv {

class Connection;

class TTrXmlImporter {
public:
    // translation: the language's translated tables; project: where TranslatedProject is.
    TTrXmlImporter(QString project, QString language, Connection &translation, Connection &project_);

    std::function<void(const QString &line)> Log;

    // The line files; the status tells why a file was refused. Lists give the IDs to look
    // for in the order of the list they come from; empty: the rows in table order.
    TrXmlFileStatus ImportGeneralSettings(const QString &fileName);
    TrXmlFileStatus ImportContents(const QString &fileName, const QList<int> &topicIds = {});
    TrXmlFileStatus ImportIndex(const QString &fileName, const QList<int> &keywordIds = {});
    TrXmlFileStatus ImportStrings(const QString &fileName);
    // The document files: false when the file is missing, damaged or its root is not "topic".
    bool ImportDocumentation(const QString &fileName);
    bool ImportVariables(const QString &fileName);

    // The page files in folder for every popup and topic of the language (IDs in list order;
    // empty: table order). Each file read is told as (file name, ok, not-ours detail).
    struct PageOutcome {
        QString FileName;
        bool Imported = false;   // the row was written
        bool NotOurs = false;    // the root, or a region, was missing: logged as not ours
    };
    std::vector<PageOutcome> ImportPopupPages(const QString &folder, const QList<int> &ids = {},
                                              const std::function<bool(const QString &status)> &step = {});
    std::vector<PageOutcome> ImportTopicPages(const QString &folder, const QList<int> &ids = {},
                                              const std::function<bool(const QString &status)> &step = {});

    // The text of the last citation read (plain, paragraphs on lines); null when none.
    std::optional<QString> CitationRead;

private:
    void Line(const QString &text) const;
    // The translation document file named, read into xml; false for a missing or unreadable file
    // (the reason logged after logName) and for a file of another kind, which imports nothing.
    bool ReadOurDocument(const QString &fileName, const char *logName, TTrXmlDocumentFile &xml) const;
    QList<int> Ids(const QString &table) const;
    std::vector<PageOutcome> ImportPages(bool popups, const QString &folder, QList<int> ids,
                                         const std::function<bool(const QString &status)> &step);
    // The contents and the index: one translated text per row, keyed by the row's ID.
    struct EntryList {
        QString Table, OriginalField, TranslatedField, Order, Element;
        int TranslatedStatus = 1; // a status 0 becomes this when the text differs from the original
    };
    TrXmlFileStatus ImportEntries(const QString &fileName, const QList<int> &ids, const EntryList &list);

    QString m_project, m_language;
    Connection &m_tr, &m_projectDb;
};

// The import log shown after a whole set: text style 11 (Arial, black) for normal lines and
// 12 (Arial bold, white on red) for failures, a blue line under the heading.
class TTrXmlImportLog {
public:
    TTrXmlImportLog();
    void Heading(const QString &project, const QString &language, const QString &dateTime);
    void Imported(const QString &fileName);
    void Failed(const QString &fileName);
    void NotOurs(const QString &fileName);
    const RVDocument &Document() const { return m_doc; }

private:
    RVDocument m_doc;
};

// A page document as stored: prepared as the conversion editor leaves it (hot images without
// pictures, unused styles gone), bullets repaired for scrolling regions. The document read
// from the file is taken over, not copied.
RVDocument ImportedPageDocument(RVDocument fromFile, bool scrolling);

} // namespace qv
