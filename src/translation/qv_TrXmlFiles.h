#pragma once
// The translation XML files: the names of the section and page files, the line files (plain
// text that looks like XML, read back by text search) and the document files (an XML tree
// with root "topic" whose children each hold one page document). Plain classes over explicit
// inputs: the export, the import and the single-page commands gather what they write.

#include "platform/richtext/RVDocument.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace qv {

// ---- file names ----

// "[" project "] " language " " + the UI text of the section key + ".xml", e.g.
// "[Manual] French Contents.xml" for IDS_CONTENTS in English.
QString TrXmlSectionFileName(const QString &project, const QString &language, const QString &sectionKey);
// "[" + the UI text of IDS_POPUP or IDS_TOPIC + "] " + context string + ".xml".
QString TrXmlPageFileName(bool popup, const QString &contextString);
// The page file's path inside folder. A context string that would leave the folder ("..",
// "/", an absolute name) gives no path, and the refusal is logged.
std::optional<QString> TrXmlPagePath(const QString &folder, bool popup, const QString &contextString);

// ---- writing a set of files ----

// While one lives, every line and document file saved on this thread is written for the
// set: a file that does not exist yet is made under its own name at once (it replaces
// nothing, so a failure cannot lose an earlier file through it), one that does goes to a
// temporary file beside it. Commit makes the replacements durable and renames each into
// place, so that no part-written file replaces a good one, then syncs each folder once: the
// disk is waited for once per set, not once per file. A file whose name a folder takes is
// refused when it is saved, as it would be alone. The destructor commits what is left, so
// the files written before an error stay.
class TTrXmlFileBatch {
public:
    TTrXmlFileBatch();
    ~TTrXmlFileBatch();
    TTrXmlFileBatch(const TTrXmlFileBatch &) = delete;
    TTrXmlFileBatch &operator=(const TTrXmlFileBatch &) = delete;
    // Raises qv::Exception naming a file that could not be put in place; the others are.
    void Commit();
    // The batch of this thread, or null.
    static TTrXmlFileBatch *Current();
    // Writes fileName for the batch; raises qv::Exception on failure.
    void Add(const QString &fileName, const QByteArray &bytes);
    // Add in two steps, for files made on worker threads: the file is written on any thread
    // (touching no batch) and taken into the batch here in the order of the set, where a
    // name written twice ends with the later file. Write returns what it wrote: fileName
    // itself for a new file, else the temporary file. A file never adopted is the caller's
    // to remove (a new one replaced nothing).
    static QString Write(const QString &fileName, const QByteArray &bytes);
    void Adopt(const QString &fileName, const QString &written);

private:
    struct Pending {
        QString Target, Written; // the same for a new file
        bool Replaces() const { return Written != Target; }
    };
    std::vector<Pending> m_pending;
    TTrXmlFileBatch *m_outer = nullptr;
};

// Saves bytes as a translation XML file: into the thread's batch when there is one, else
// through a temporary file synced and renamed into place. Raises qv::Exception on failure.
void SaveTrXmlFile(const QString &fileName, const QByteArray &bytes);

// f(i) for every i below n on a few worker threads (the files of a set are read and made
// independently); f must not throw nor touch anything another i touches.
void TrXmlParallelFor(int n, const std::function<void(int)> &f);

// ---- strict UTF-8 ----

// Decodes UTF-8 without replacing anything: false on the first bad sequence (overlong forms,
// surrogates, beyond U+10FFFF, truncated), with its byte offset. A BOM stays in the text.
bool DecodeUtf8Strict(const QByteArray &bytes, QString &text, qsizetype *badOffset = nullptr);

// ---- line files ----

// Line 1 and line 2 of every line file.
QString TrXmlDeclarationLine();
QString TrXmlRootLine(const QString &project, const QString &language);

// Writes a line file: EF BB BF, the declaration, the root line, one entry per line and
// "</topic>", CR LF between lines. Texts are written as they are, except that in "string"
// elements every "&" becomes "&amp;"; a text's line breaks become CR LF.
class TTrXmlLineFileWriter {
public:
    TTrXmlLineFileWriter(QString project, QString language);
    // An entry with an "id" attribute (a decimal row ID or a string ID), or without one when id is null.
    void AddEntry(const QString &element, const QString &id, const QString &text);
    void AddEntry(const QString &element, qint64 id, const QString &text) { AddEntry(element, QString::number(id), text); }
    QByteArray Bytes() const;
    // Replaces the file through a temporary file beside it; raises qv::Exception on failure.
    void SaveToFile(const QString &fileName) const;

private:
    QString m_project, m_language;
    QStringList m_lines;
};

enum class TrXmlFileStatus {
    Ok,
    Missing,              // no such file or it cannot be read
    NotOurs,              // no line 1, or not valid UTF-8
    OtherProjectOrLanguage, // line 2 names another project or language
    TooLarge               // the file, or one of its lines, is larger than a translation holds
};

// A line file holds one entry a line: titles, keywords, strings of at most a few hundred
// characters. Its size grows with the number of pages, not with any one text.
constexpr qint64 kMaxTrXmlLineFileBytes = qint64(64) << 20;
constexpr qint64 kMaxTrXmlLineBytes = qint64(64) << 10;

// Reads a line file by text search only (it need not be well-formed XML). Tags, line 1 and
// line 2 are found without regard to letter case; the first occurrence of an entry wins.
// The text of an element as an XML parser gives it: the five named escapes and character
// references replaced, anything else left as it stands.
QString TrXmlUnescapeText(const QString &text);

class TTrXmlLineFileReader {
public:
    TrXmlFileStatus LoadFromFile(const QString &fileName, const QString &project, const QString &language);
    TrXmlFileStatus Load(const QByteArray &bytes, const QString &project, const QString &language,
                         const QString &fileName = QString());
    // The text of the first entry, searched from the beginning; null when it is absent (no
    // opening tag, or no closing tag after it). A null id looks for the tag without "id".
    std::optional<QString> Entry(const QString &element, const QString &id = QString()) const;
    // The same searched from the offset from, which then moves past the entry's closing tag
    // (the general settings file is read element after element).
    std::optional<QString> EntryFrom(const QString &element, const QString &id, qsizetype &from) const;
    const QString &Text() const { return m_text; }
    // Why the last load refused the file as TooLarge: its name and, for a line, its number.
    const QString &Refusal() const { return m_refusal; }

private:
    QString m_text, m_refusal;
    // Saved again by an XML tool: its texts are escaped as XML escapes them.
    bool m_savedByXmlTool = false;
};

// ---- document files ----

struct TTrXmlChildOut {
    QString Name;
    const RVDocument *Doc = nullptr; // null: an empty element
};

// The file: declaration, root "topic" with the attributes in the order given, one child per
// entry holding its document. Documents are written as they are: callers prepare them first.
QByteArray WriteTrXmlDocumentFile(const QList<QPair<QString, QString>> &rootAttributes,
                                  const std::vector<TTrXmlChildOut> &children);
// Replaces the file through a temporary file beside it; raises qv::Exception on failure.
void SaveTrXmlDocumentFile(const QString &fileName, const QList<QPair<QString, QString>> &rootAttributes,
                           const std::vector<TTrXmlChildOut> &children);

struct TTrXmlChildIn {
    QString Name;
    bool HasDocument = false; // an empty element holds none
    RVDocument Doc;
};

class TTrXmlDocumentFile {
public:
    // Parses the file; raises qv::Exception (line and column) when it is not well-formed or a
    // child's document is damaged. A root other than "topic" is read no further.
    static TTrXmlDocumentFile Read(const QByteArray &xml);
    static TTrXmlDocumentFile ReadFromFile(const QString &fileName);

    QString RootName;
    QList<QPair<QString, QString>> Attributes;
    std::vector<TTrXmlChildIn> Children;

    // Accepted by its root alone: the attributes are not compared with anything.
    bool IsOurs() const { return RootName == QLatin1String("topic"); }
    QString Attribute(const QString &name) const;
    // The child of that name, or null when the file has none: the caller decides.
    const TTrXmlChildIn *Child(const QString &name) const;
    TTrXmlChildIn *Child(const QString &name);
};

// ---- documents before and after the file ----

// Every text style of the document (and of its tables' sheets) becomes a Unicode style; the
// texts stay as they are (the model holds them as Unicode already).
void ConvertDocumentToUnicode(RVDocument &doc);
// Every hot image (class TqvHotImage) of the document, tables included, loses its picture;
// its properties (ImageName, sizes, hotspots) stay. Other controls are untouched.
void ClearHotImagePictures(RVDocument &doc);
// The control action of the conversion editor: a hot image read in loses its picture.
void HotImageNoPictureAction(RVControlAction action, int itemNo, RVControl *control);
// The copy of a document that goes into a document file: read as the conversion editor reads
// it (hot images without pictures), unused text, paragraph and list styles deleted, and with
// toUnicode converted to Unicode (the translator set; the single-page commands skip it).
RVDocument PrepareDocumentForTrXml(const RVDocument &doc, bool toUnicode);
// Bullet levels whose marker is the UTF-8 form of U+00B7, U+00A7 or U+00FC read as two
// characters ("Â·", "Â§", "Ã¼") get the character itself back. True when one changed.
bool RepairListBullets(RVStyle &style);

} // namespace qv
