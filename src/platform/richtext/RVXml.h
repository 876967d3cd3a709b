#pragma once
// The XML form of page documents: a document written into one "document" element of an XML
// file and read back from it. It carries everything the document stream carries, so that
// reading what was written gives a document whose stream is byte for byte the original's.
//
// Texts are element content, never indented; characters XML 1.0 cannot carry are written as
// <u c="hex"/> (in text) or in an attribute of the "-u" form with \uXXXX and \\ escapes.
// Pictures and unregistered control bodies are base64 of their own bytes. The reader
// refuses a DOCTYPE, unknown elements, tables nested deeper than the stream allows, binary
// bodies over the limit and damaged or truncated files, with qv::Exception naming line
// and column; the target is untouched then.

#include "platform/richtext/RVStream.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstring>

class QXmlStreamReader;
class QXmlStreamWriter;

namespace qv {

// A plain XML writer into UTF-8 bytes, for files built of documents: the calls of
// QXmlStreamWriter that the document writer makes, by the same names and with the same output,
// but each text escaped and encoded in one pass (the runs between the few characters that need
// escaping go straight into the bytes) and numbers written in place.
// Texts must already be characters XML can carry (the document writer sees to that).
class RVXmlTextWriter {
public:
    RVXmlTextWriter() = default;
    // It writes through a pointer into its own array.
    RVXmlTextWriter(const RVXmlTextWriter &) = delete;
    RVXmlTextWriter &operator=(const RVXmlTextWriter &) = delete;
    // <?xml version="1.0" encoding="UTF-8"?>
    void writeStartDocument();
    void writeEndDocument();
    void writeStartElement(const QString &name);
    void writeEmptyElement(const QString &name);
    void writeEndElement();
    void writeAttribute(const QString &name, const QString &value);
    void writeAttribute(const QString &name, qint64 value);
    void writeCharacters(const QString &text);
    void writeEntityReference(const QString &name);
    // Content of the base64 of bytes (what writeCharacters of it would write).
    void writeBase64(const QByteArray &bytes);
    // The attribute when its value holds only characters XML can carry; false, with nothing
    // written, otherwise.
    bool writeCarriedAttribute(const QString &name, const QString &value);
    // Element content of a document's text: CR as a character reference (a parser would make
    // it LF), each code unit XML cannot carry as <u c="hex"/>; an empty text writes nothing.
    void writeDocumentText(const QString &text);
    // A line break and that many blanks (what writeCharacters of them would write).
    void writeNewLine(int blanks);
    // A text or value held a character XML cannot carry.
    bool hasError() const { return m_error; }
    // The file as written so far.
    QByteArray ToUtf8();

private:
    void CloseStartTag();
    // Where n more bytes go; written ones are counted by Used.
    char *Room(qsizetype n)
    {
        if (m_room - m_used < n)
            Grow(n);
        return m_bytes + m_used;
    }
    void Used(const char *end) { m_used = end - m_bytes; }
    void Grow(qsizetype n);
    void Put(const char *text, qsizetype n)
    {
        std::memcpy(Room(n), text, size_t(n));
        m_used += n;
    }
    void Name(const QString &name);
    template <int Mode>
    bool Escaped(QStringView s);
    // The file's bytes: m_used written, the array's m_room bytes in all (m_bytes its data).
    QByteArray m_out;
    char *m_bytes = nullptr;
    qsizetype m_used = 0, m_room = 0;
    QStringList m_open;
    bool m_startOpen = false; // "<name attr..." written, its ">" not yet
    bool m_emptyOpen = false; // ... and it closes as "/>"
    bool m_error = false;
};

struct RVXmlWriteOptions {
    bool SaveStyles = true;
    bool SaveLayout = true;
    // Told rvcaBeforeRVFSave / rvcaAfterRVFSave around each control written, as the stream does.
    RVControlActionHandler OnControlAction;
};

struct RVXmlReadOptions {
    bool LoadStyles = true;
    bool LoadLayout = true;
    // Largest picture or control body accepted, in decoded bytes.
    qint64 MaxBinaryBytes = 64 * 1024 * 1024;
    RVControlActionHandler OnControlAction;
    std::function<std::unique_ptr<RVControl>(const QString &className, const QByteArray &body)> LoadControl;
    // A whole file is read by a reader of the writer's own form, several times faster than
    // Qt's, which takes whatever that one leaves. false: Qt's reader alone, to check the
    // other against it.
    bool PlainReader = true;
};

class RVXml {
public:
    static constexpr int kVersion = 1;
    static constexpr int kMaxNesting = RVStream::kMaxNesting;
    static inline const QString kDocumentElement = QStringLiteral("document");

    // Writes <document> at the writer's position; indent is the element's depth in the
    // file (two blanks a level), so that it sits well inside a file of the caller's.
    static void WriteXml(const RVDocument &doc, QXmlStreamWriter &writer, int indent = 0,
                         const RVXmlWriteOptions &options = {});
    // The same into the faster text writer; the bytes are those of the stream writer.
    static void WriteXml(const RVDocument &doc, RVXmlTextWriter &writer, int indent = 0,
                         const RVXmlWriteOptions &options = {});
    // A file of its own: the declaration and <document> as the root.
    static QByteArray WriteXml(const RVDocument &doc, const RVXmlWriteOptions &options = {});

    // Reads the <document> element the reader stands on (its start tag just read) up to its
    // end tag, replacing the target's items (and styles and layout as the options say).
    static void ReadXml(QXmlStreamReader &reader, RVDocument &target, const RVXmlReadOptions &options = {});
    // A file whose root is <document>; files in the writer's form are read without Qt's
    // reader, with the same result.
    static void ReadXml(const QByteArray &xml, RVDocument &target, const RVXmlReadOptions &options = {});

    // Raises qv::Exception with the reader's line and column.
    [[noreturn]] static void Fail(const QXmlStreamReader &reader, const QString &why);
    // Reads the next token that matters, refusing a DOCTYPE and unresolved entities and
    // skipping comments and processing instructions; raises on any parse error.
    static int NextToken(QXmlStreamReader &reader);
};

} // namespace qv
