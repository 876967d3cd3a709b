#include "pages/qv_PageBlob.h"

#include "common/qv_Log.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStream.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RVTable.h"
#include "platform/system/Exception.h"
#include "platform/zip/Zip.h"

#include <QSemaphore>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace qv {

namespace {

const QString EntryName = QString::fromUtf16(PageBlobEntryName);

QByteArray Pack(const QByteArray &source)
{
    if (source.isEmpty())
        return {};
    return ZipPackEntry(source, EntryName, 6);
}

// Tests make the packing fail, as a lack of memory would.
std::function<void()> &PackFailureForTesting()
{
    static std::function<void()> f;
    return f;
}

// A page whose text could not be packed must not be stored as an empty blob (the stored page
// would lose its text and the save count as done): the failure goes to the caller, whose save
// then fails and keeps the text in the editor.
QByteArray PackOrThrow(const QByteArray &source, const QString &routine)
{
    try {
        if (PackFailureForTesting())
            PackFailureForTesting()();
        return Pack(source);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral(" EXCEPTION: ") + routine + QStringLiteral(": ") + QString::fromUtf8(e.what()));
        throw Exception(QStringLiteral("the page text could not be compressed (") + QString::fromUtf8(e.what()) + QLatin1Char(')'));
    }
}

enum class LegacyRule { CopySource, LogOnly };

// Unpacks into destination (emptied first). The archive is read whole before anything is
// handed over, so a damaged entry never yields part of a document.
void Unpack(const QByteArray &source, QByteArray &destination, LegacyRule legacy, const QString &exceptionText,
            PageBlobState *state)
{
    destination.clear();
    if (state)
        *state = PageBlobState::Unpacked;
    if (source.isEmpty())
        return;
    try {
        destination = ZipUnpackEntry(source, EntryName, ZipEmptyInput::EmptyResult);
    } catch (const ZipNotArchiveError &e) {
        if (legacy == LegacyRule::CopySource) {
            destination = source;
            if (state)
                *state = PageBlobState::Legacy;
            SiMain().LogMessage(QStringLiteral("UnCompressStreamVar - passed stream is not compressed."));
        } else {
            if (state)
                *state = PageBlobState::Legacy;
            SiMain().LogMessage(exceptionText + e.Message());
        }
    } catch (const ZipDamagedError &e) {
        destination.clear();
        if (state)
            *state = PageBlobState::Damaged;
        SiMain().LogMessage(exceptionText + e.Message());
    } catch (const ZipEntryMissingError &) {
        // A readable archive without our entry holds no page text; that is no error.
        destination.clear();
    } catch (const std::exception &e) {
        destination.clear();
        if (state)
            *state = PageBlobState::Damaged;
        SiMain().LogMessage(exceptionText + QString::fromUtf8(e.what()));
    }
}

const QString HotImageClass = QStringLiteral("TqvHotImage");
const QString ImageNameProperty = QStringLiteral("ImageName");

void CollectImageNames(const RVDocument &doc, QStringList &names)
{
    for (const RVItem &item : doc.Items()) {
        if (item.Control && item.Control->ClassName() == HotImageClass)
            names << item.Control->StringProp(ImageNameProperty);
        if (item.Table)
            for (int r = 0; r < item.Table->RowCount(); ++r)
                for (int c = 0; c < item.Table->ColCount(); ++c)
                    if (const RVTableCell *cell = item.Table->Cell(r, c))
                        CollectImageNames(cell->Doc, names);
    }
}

// A hot image read as the plain property bag the class is stored as: its name reads alike
// (the class declares no default a bag reads otherwise, and loads its body the same way),
// without building the full control for every picture of every page.
std::unique_ptr<RVControl> HotImageBag(const QString &className, const QByteArray &body)
{
    auto bag = std::make_unique<RVControl>(className);
    bag->LoadBody(body);
    return bag;
}

struct NotOnThisThread {};

// AppendPageBlobImageNames for a blob that needs nothing but the calling thread, or nothing.
std::optional<QStringList> QuietImageNames(const QByteArray &blob, const RVStyle &style)
{
    if (blob.isEmpty())
        return QStringList();
    try {
        const QByteArray plain = ZipUnpackEntry(blob, EntryName, ZipEmptyInput::EmptyResult);
        if (plain.isEmpty())
            return std::nullopt;
        RVLoadOptions options;
        options.LoadControl = [](const QString &className, const QByteArray &body) -> std::unique_ptr<RVControl> {
            if (className != HotImageClass)
                throw NotOnThisThread();
            return HotImageBag(className, body);
        };
        QStringList names;
        CollectImageNames(RVStream::ReadRVF(plain, style, nullptr, options), names);
        return names;
    } catch (...) {
        // Nothing is dropped: no answer sends the caller to the full read on the calling thread,
        // which reports what fails (NotOnThisThread is no std::exception, so this stays catch-all).
        return std::nullopt;
    }
}

} // namespace

void AppendPageBlobImageNames(const QByteArray &blob, const RVStyle &style, QStringList &names)
{
    if (blob.isEmpty())
        return;
    QByteArray plain;
    UnCompressStreamVar(blob, plain);
    if (plain.isEmpty())
        plain = blob;
    RVLoadOptions options;
    options.LoadControl = [](const QString &className, const QByteArray &body) {
        return className == HotImageClass ? HotImageBag(className, body) : nullptr;
    };
    CollectImageNames(RVStream::ReadRVF(plain, style, nullptr, options), names);
}

struct TPageBlobsImageNames::Run {
    std::vector<QByteArray> blobs;
    std::vector<std::optional<QStringList>> out;
    std::unique_ptr<std::atomic<bool>[]> ready;
    std::vector<std::unique_ptr<RVStyle>> sheets; // each thread reads with a sheet of its own
    std::atomic<size_t> next{0};
    QSemaphore finished;
    int started = 0;

    // Reads the next blob nobody has taken; false when none is left.
    bool ReadOne(const RVStyle &sheet)
    {
        const size_t i = next++;
        if (i >= blobs.size())
            return false;
        out[i] = QuietImageNames(blobs[i], sheet);
        ready[i].store(true, std::memory_order_release);
        ready[i].notify_all();
        return true;
    }
};

TPageBlobsImageNames::TPageBlobsImageNames(std::vector<QByteArray> blobs, const RVStyle &style)
    : m_run(std::make_shared<Run>())
{
    Run &run = *m_run;
    run.blobs = std::move(blobs);
    run.out.resize(run.blobs.size());
    run.ready = std::make_unique<std::atomic<bool>[]>(run.blobs.size());
    // The caller's thread and up to seven more; a few blobs are not worth a second thread.
    static const size_t threads = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
    const size_t sheets = std::min(threads, run.blobs.size() / 16 + 1);
    for (size_t w = 0; w < sheets; ++w)
        run.sheets.push_back(std::make_unique<RVStyle>(style));
    for (size_t w = 1; w < sheets; ++w)
        if (QThreadPool::globalInstance()->tryStart([shared = m_run, sheet = run.sheets[w].get()] {
                while (shared->ReadOne(*sheet)) {
                }
                shared->finished.release();
            }))
            ++run.started;
}

TPageBlobsImageNames::~TPageBlobsImageNames()
{
    m_run->next = m_run->blobs.size();
    m_run->finished.acquire(m_run->started);
}

std::optional<QStringList> TPageBlobsImageNames::Take(size_t index)
{
    Run &run = *m_run;
    if (index >= run.blobs.size())
        return std::nullopt;
    while (!run.ready[index].load(std::memory_order_acquire))
        if (!run.ReadOne(*run.sheets[0]))
            run.ready[index].wait(false, std::memory_order_acquire);
    return std::move(run.out[index]);
}

std::vector<std::optional<QStringList>> PageBlobsImageNames(const std::vector<QByteArray> &blobs, const RVStyle &style)
{
    TPageBlobsImageNames reader(blobs, style);
    std::vector<std::optional<QStringList>> out(blobs.size());
    for (size_t i = 0; i < blobs.size(); ++i)
        out[i] = reader.Take(i);
    return out;
}

QByteArray CompressStream(const QByteArray &source) { return PackOrThrow(source, QStringLiteral("CompressStream")); }

void SetPageBlobPackFailureForTesting(std::function<void()> fail) { PackFailureForTesting() = std::move(fail); }

QByteArray UnCompressStream(const QByteArray &source, PageBlobState *state)
{
    QByteArray out;
    Unpack(source, out, LegacyRule::LogOnly, QStringLiteral(" EXCEPTION: UnCompressStream: "), state);
    return out;
}

QByteArray PageTextOfBlob(const QByteArray &blob, const QString &what, QString *problem)
{
    if (problem)
        problem->clear();
    if (blob.isEmpty() || RVStream::IsRVF(blob))
        return blob;
    PageBlobState state = PageBlobState::Unpacked;
    QByteArray rvf;
    Unpack(blob, rvf, LegacyRule::LogOnly, QStringLiteral(" EXCEPTION: UnCompressStreamV6: ") + what + QStringLiteral(": "), &state);
    QString why;
    if (state == PageBlobState::Damaged || (state == PageBlobState::Legacy && blob.startsWith(QByteArrayLiteral("PK\x03\x04"))))
        why = QStringLiteral("its stored archive is damaged");
    else if (state == PageBlobState::Legacy)
        why = QStringLiteral("its stored text is neither an archive nor a page stream");
    else if (!rvf.isEmpty() && !RVStream::IsRVF(rvf))
        why = QStringLiteral("its stored archive holds no page stream");
    if (why.isEmpty())
        return rvf;
    SiMain().LogError(QStringLiteral("The text of ") + what + QStringLiteral(" could not be read: ") + why);
    if (problem)
        *problem = why;
    return {};
}

RVDocument PageDocumentOfBlob(const QByteArray &blob, const RVStyle &style, const QString &what, QString *problem)
{
    const QByteArray rvf = PageTextOfBlob(blob, what, problem);
    if (rvf.isEmpty())
        return RVDocument(std::make_shared<RVStyle>(style));
    try {
        return RVStream::ReadRVF(rvf, style);
    } catch (const std::exception &e) {
        const QString why = QStringLiteral("its page stream does not load (") + QString::fromUtf8(e.what()) + QLatin1Char(')');
        SiMain().LogError(QStringLiteral("The text of ") + what + QStringLiteral(" could not be read: ") + why);
        if (problem)
            *problem = why;
        return RVDocument(std::make_shared<RVStyle>(style));
    }
}

QString UnreadablePageWarning(const QString &page, const QString &problem, bool popup)
{
    return (popup ? QStringLiteral("Popup ") : QStringLiteral("Page ")) + page + QStringLiteral(": its text could not be read (") + problem +
           QStringLiteral("), so the output shows the page empty; open it in the editor to see it, and restore it from a "
                          "restore point or a backup");
}

void CompressStreamVar(const QByteArray &source, QByteArray &destination)
{
    destination.clear();
    destination = PackOrThrow(source, QStringLiteral("CompressStreamVar"));
}

void UnCompressStreamVar(const QByteArray &source, QByteArray &destination, PageBlobState *state)
{
    // Source and destination may be the same stream.
    const QByteArray copy = source;
    Unpack(copy, destination, LegacyRule::CopySource, QStringLiteral(" EXCEPTION: UnCompressStreamVar: "), state);
}

void CompressStreamV6(TPageStreams &streams)
{
    streams.CompressedPageStream.clear();
    streams.CompressedPageStream = PackOrThrow(streams.PlainPageStream, QStringLiteral("CompressStreamV6"));
}

void UnCompressStreamV6(TPageStreams &streams, PageBlobState *state)
{
    Unpack(streams.CompressedPageStream, streams.PlainPageStream, LegacyRule::CopySource,
           QStringLiteral(" EXCEPTION: UnCompressStreamVar: "), state);
}

} // namespace qv
