#pragma once
// A numbered property store: an ordered list of single-line texts addressed by number from 0,
// kept in memory while a project is open and stored as one text blob (one item a line).
//
// Blob text: UTF-16LE, items separated by CR LF, no break after the last item. A reader
// skips a leading FF FE, swaps the bytes after a leading FE FF and splits at CR LF, LF CR,
// lone CR or LF, U+2028, U+2029, vertical tab and form feed. Translated-page stores use the
// same lines in an 8-bit code page without a byte-order mark, each line (the last one too)
// ended by CR LF.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace qv {

class TPropertyStore {
public:
    int Count() const { return int(m_items.size()); }
    bool IsEmpty() const { return m_items.isEmpty(); }
    // Past the end: "". Never grows the store. Throws qv::Exception for a negative number.
    QString Get(int n) const;
    // Grows the store with empty items up to n and sets item n. Refuses (false, store
    // unchanged) a negative number and a value holding a line break, which would shift the
    // numbers of every later item once the store is written and read back.
    bool Set(int n, const QString &value);
    const QStringList &Items() const { return m_items; }
    void SetItems(const QStringList &items) { m_items = items; }
    void Append(const QString &value) { m_items.append(value); }
    void Clear() { m_items.clear(); }
    // Keeps items 0..count-1.
    void Truncate(int count);

    bool Modified() const { return m_modified; }
    void SetModified(bool on) { m_modified = on; }

    static bool IsLineBreak(QChar c);
    static bool HasLineBreak(const QString &value);
    static QStringList SplitItems(QStringView text);
    // UTF-16 text of a blob (byte-order marks handled as above; an odd last byte is dropped).
    static QString DecodeUtf16(const QByteArray &blob);

    void LoadFromUtf16(const QByteArray &blob);
    QByteArray ToUtf16(bool withBom) const;
    void LoadFromCodePage(const QByteArray &blob, int codePage);
    // *lossy tells whether a character did not survive the code page (written as "?").
    QByteArray ToCodePage(int codePage, bool *lossy = nullptr) const;

    // Three-way merge of item lists, an item past a list's end reading as "": where ours
    // differs from base ours is kept, elsewhere theirs is taken. The result is as long as the
    // longer of ours and theirs.
    struct Merge {
        QStringList Items;
        QList<int> Ours;      // items this author changed
        QList<int> Theirs;    // items taken from the other author
        QList<int> Conflicts; // changed by both to different values: ours was kept
    };
    static Merge MergeItems(const QStringList &base, const QStringList &ours, const QStringList &theirs);

    // Stores whose line breaks passed through a wrong code page show U+266A for CR and U+25D9
    // for LF: the first is dropped, the second splits the item. True when anything changed.
    bool RepairLineBreakGlyphs();

    // Page stores (topics and popups).
    // Item 0 "N", "Y" or "Yes": a text store; anything else is an old binary blob.
    bool IsTextPageStore() const;
    // A store of 32 items or fewer gets 33 items appended, items 0..4 "N" and 5..7 empty.
    // The appended items hold one blank (the page loader's way) or nothing (the second page
    // reader's and the compilers'). True when it was initialised.
    enum class PageStoreFill { Blanks, Empty };
    bool InitialisePageStore(PageStoreFill fill = PageStoreFill::Blanks);
    // The blob a page saver writes: with fewer than 34 items the UTF-16 text with FF FE;
    // otherwise items 0..32 only, without a byte-order mark. *cut tells which.
    QByteArray PageStoreBlob(bool *cut = nullptr) const;

    // Translated-page stores: more than 102 items are rebuilt keeping items 24..26; fewer
    // than 100 get 101 empty items appended, "TrProps" in 0, 5..7 empty and "100" in 100.
    // True when the store changed.
    bool NormaliseTranslationPageStore();

private:
    QStringList m_items;
    bool m_modified = false;
};

} // namespace qv
