#pragma once
// Page blobs: the stored form of one region of page text. A blob is a zip archive with one
// entry "DummyFileName" holding the editor's RVF stream, deflated at level 6; an empty
// stream is stored as an empty blob; pages stored before compression hold the RVF itself.
// None of these raises: errors go to the diagnostic log.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qv {

class RVStyle;
class RVDocument;

// The name of the one entry of every page blob.
inline constexpr auto PageBlobEntryName = u"DummyFileName";

// How an unpacking went, for callers that must not save over a blob they could not read.
enum class PageBlobState {
    Unpacked, // a proper archive (or an empty blob)
    Legacy,   // not an archive: the bytes were the RVF itself
    Damaged,  // an archive that could not be read; the output is empty
};

// A new blob of the source; empty for an empty source. A source that could not be packed
// raises qv::Exception (never an empty blob in its place). So do the two forms below.
QByteArray CompressStream(const QByteArray &source);
// Tests: makes every packing fail (raise) while set; nullptr ends it.
void SetPageBlobPackFailureForTesting(std::function<void()> fail);
// The RVF of the entry "DummyFileName"; empty for a blob that is not an archive (logged).
QByteArray UnCompressStream(const QByteArray &source, PageBlobState *state = nullptr);
// The destination is emptied, then receives the blob of the source.
void CompressStreamVar(const QByteArray &source, QByteArray &destination);
// The destination is emptied, then receives the RVF; a legacy blob is copied unchanged.
void UnCompressStreamVar(const QByteArray &source, QByteArray &destination, PageBlobState *state = nullptr);

// A stored region's text as every output reads it. An empty blob, and an archive without
// the entry, hold no text; a blob stored before compression is the RVF itself. A blob that
// cannot be read (a damaged archive, bytes that are neither an archive nor RVF, a stream
// that does not load) gives an empty result, *problem says why (for the compile's warning
// about the page) and the diagnostic log names what. Nothing is raised.
QByteArray PageTextOfBlob(const QByteArray &blob, const QString &what, QString *problem);
// The same text loaded as a document over style (a stream without a sheet of its own gets
// a copy of it); empty, with *problem set, when it cannot be read.
RVDocument PageDocumentOfBlob(const QByteArray &blob, const RVStyle &style, const QString &what, QString *problem);
// The warning line of a compile for a page (or popup) whose text could not be read.
QString UnreadablePageWarning(const QString &page, const QString &problem, bool popup = false);

// Appends the names of the hot images (class TqvHotImage) the blob's text holds, tables
// included, in document order: the names a page load lists for that region. A blob that does
// not unpack is read as the text itself (stored before compression); text that cannot be
// read raises qv::Exception. style is the sheet for a text stored without one.
void AppendPageBlobImageNames(const QByteArray &blob, const RVStyle &style, QStringList &names);
// The names AppendPageBlobImageNames appends, for many blobs at once on several threads:
// element i holds blob i's names, or nothing for a blob the caller must read itself with
// AppendPageBlobImageNames (one that is no proper archive, cannot be read, or holds
// controls other than hot images, which are built on the caller's thread only). Nothing
// is logged or raised here: that is left to the caller's own reading.
std::vector<std::optional<QStringList>> PageBlobsImageNames(const std::vector<QByteArray> &blobs, const RVStyle &style);

// PageBlobsImageNames begun on worker threads while the caller goes on: Take gives blob
// i's names once read, the calling thread reading blobs itself rather than wait idle.
// Destroying it stops the workers once their blob is done.
class TPageBlobsImageNames {
public:
    TPageBlobsImageNames(std::vector<QByteArray> blobs, const RVStyle &style);
    ~TPageBlobsImageNames();
    TPageBlobsImageNames(const TPageBlobsImageNames &) = delete;
    TPageBlobsImageNames &operator=(const TPageBlobsImageNames &) = delete;
    std::optional<QStringList> Take(size_t index);

private:
    struct Run;
    std::shared_ptr<Run> m_run;
};

// The main window's two scratch streams for the open page.
struct TPageStreams {
    QByteArray PlainPageStream;      // RVF going into or coming out of an editor
    QByteArray CompressedPageStream; // the blob read from or written to a field
};

// CompressedPageStream := blob of PlainPageStream.
void CompressStreamV6(TPageStreams &streams);
// PlainPageStream := RVF of CompressedPageStream (legacy blobs copied unchanged).
void UnCompressStreamV6(TPageStreams &streams, PageBlobState *state = nullptr);

} // namespace qv
