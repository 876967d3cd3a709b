#pragma once
// A written HTML file changed as text: the page writers load the file, move a position
// through it with top / find / put / cut and save it back. The file's bytes are kept as
// they are wherever nothing is changed; a wide value is put in the file's own encoding
// (UTF-8, or the ANSI code page of an ANSI page), never in the process's code page.

#include "platform/system/CheckedFile.h"

#include <QByteArray>
#include <QString>

namespace qv {

class THtmlText {
public:
    // codePage 0: the page is UTF-8.
    explicit THtmlText(int codePage = 0) : m_codePage(codePage) {}

    bool Load(const QString &path);
    // Written whole through a temporary name, each write checked; false with *error set
    // (the file and the reason) when it cannot be. A work file (an HTML Help page, which
    // only the compiled file keeps) is not synced to disk.
    bool Save(const QString &path, FileSync sync = FileSync::Kept, QString *error = nullptr) const;
    void SetBytes(const QByteArray &bytes);
    const QByteArray &Bytes() const { return m_bytes; }
    int CodePage() const { return m_codePage; }

    // The position goes to the start; nothing is selected.
    void Top();
    // Searches forward from the position, ignoring ASCII letter case. Found: the match is
    // selected and the position is behind it. Not found: nothing changes.
    bool Find(const QString &text);
    bool Find(const QByteArray &text);
    // Searches backward from the position; found: selected, the position at its start.
    bool FindBackward(const QByteArray &text);
    // Replaces the selection (or inserts at the position) and moves behind the text; a
    // carriage return in the text ends a line (CR LF, as the writer ends its lines).
    void Put(const QString &text);
    void PutBytes(const QByteArray &bytes);
    // Top, then find and put until the text is no longer found; the number replaced.
    int ReplaceEvery(const QString &text, const QString &by);
    // Deletes the selection (when there is one).
    void DeleteSelection();
    // Takes the bytes [from, to) out of the text; the position goes to from.
    QByteArray Cut(qsizetype from, qsizetype to);
    qsizetype Position() const { return m_pos; }
    void SetPosition(qsizetype pos);
    qsizetype SelStart() const { return m_selStart; }
    qsizetype SelEnd() const { return m_selEnd; }
    bool HasSelection() const { return m_selEnd > m_selStart; }
    void Select(qsizetype from, qsizetype to);
    // The bytes of the selection as text.
    QString SelectedText() const;

    // A wide value in the page's encoding; characters an ANSI page cannot hold become
    // character references, so nothing turns into a wrong byte.
    QByteArray Encode(const QString &text) const;
    QString Decode(const QByteArray &bytes) const;

    // The index of needle in the bytes from `from` on, ASCII letter case ignored; -1.
    static qsizetype IndexOfNoCase(const QByteArray &hay, const QByteArray &needle, qsizetype from);
    static qsizetype LastIndexOfNoCase(const QByteArray &hay, const QByteArray &needle, qsizetype before);

private:
    QByteArray m_bytes;
    int m_codePage = 0;
    qsizetype m_pos = 0, m_selStart = 0, m_selEnd = 0;
};

// The relative addresses of a page file that lies depth folders below the output folder,
// written as if it lay in the output folder, made to climb back up ("../"); true when any
// changed. Addresses with a scheme, "name.chm::/page" ones and in-page ones stay.
bool ClimbToOutputFolder(QByteArray &bytes, int depth);

} // namespace qv
