// The PDF document object.

#include "platform/pdf/PdfDocument.h"

#include "platform/system/CheckedFile.h"
#include "platform/system/Exception.h"
#include "platform/system/Process.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>

#include <podofo/podofo.h>
#include <openssl/provider.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace qv {

namespace {

// The cast selects PdfString's UTF-8 constructor, so accented and non-Latin text survives; a plain
// char pointer would not be read as UTF-8. The bytes go over as a bare pointer, so the text ends
// at its first NUL.
PoDoFo::PdfString PdfText(const QString &s)
{
    const QByteArray utf8 = s.toUtf8();
    return PoDoFo::PdfString(reinterpret_cast<const PoDoFo::pdf_utf8 *>(utf8.constData()));
}

// A streams' filter that is Flate alone, without predictors: safe to unpack and repack.
bool IsPlainFlate(const PoDoFo::PdfDictionary &dict)
{
    using namespace PoDoFo;
    // Any DecodeParms entry rules the stream out, whatever it holds, because repacking keeps the
    // dictionary and stale parameters would then describe data that no longer matches them.
    if (dict.HasKey(PdfName("DecodeParms")))
        return false;
    const PdfObject *filter = dict.GetKey(PdfName("Filter"));
    // A stream without a filter is already plain, so it has nothing to unpack.
    if (!filter)
        return false;
    if (filter->IsName())
        return filter->GetName() == PdfName("FlateDecode");
    // The filter may also be written as an array. [FlateDecode] counts as plain Flate, while a
    // chain such as [ASCII85Decode FlateDecode] has two entries and is left alone.
    if (filter->IsArray() && filter->GetArray().size() == 1 && filter->GetArray()[0].IsName())
        return filter->GetArray()[0].GetName() == PdfName("FlateDecode");
    return false;
}

// The pages of the document in order, found in one walk of its page tree: the library's
// look-up of a page by its number walks the tree's kids up to it, the first time each page
// is asked for, which made the outline and links of a long PDF cost the square of its pages.
// Empty when the tree is not as a writer makes it (then the library's look-up serves).
std::vector<std::unique_ptr<PoDoFo::PdfPage>> PagesInOrder(PoDoFo::PdfMemDocument &doc)
{
    using namespace PoDoFo;
    // Each PdfPage made here wraps an object that the document owns, so the returned list must be
    // destroyed before the document is.
    std::vector<std::unique_ptr<PdfPage>> pages;
    const PdfVecObjects &objects = doc.GetObjects();
    std::deque<PdfObject *> parents;
    bool sound = true;
    // Walks depth first, so pages are appended in reading order. The first oddity clears sound,
    // and every level above then leaves its loop, so a damaged tree is given up early.
    std::function<void(PdfObject *, int)> walk = [&](PdfObject *node, int depth) {
        const PdfObject *kids = node->GetDictionary().GetKey(PdfName("Kids"));
        // The depth limit also ends the walk in a tree whose kids lead back to an ancestor, which
        // would otherwise recurse without end.
        if (depth > 32 || !kids || !kids->IsArray()) {
            sound = false;
            return;
        }
        // Holds the chain from the root down to this node while its kids are visited. Each page is
        // given that chain, since attributes such as MediaBox may be inherited from a parent node.
        parents.push_back(node);
        for (const PdfObject &k : kids->GetArray()) {
            // Kids have to be indirect references. A direct object gives nullptr here, which
            // leaves type null and marks the tree as unsound.
            PdfObject *kid = k.IsReference() ? objects.GetObject(k.GetReference()) : nullptr;
            const PdfObject *type = kid && kid->IsDictionary() ? kid->GetDictionary().GetKey(PdfName("Type")) : nullptr;
            if (!type || !type->IsName()) {
                sound = false;
                break;
            }
            if (type->GetName() == PdfName("Pages"))
                walk(kid, depth + 1);
            else if (type->GetName() == PdfName("Page"))
                pages.push_back(std::make_unique<PdfPage>(kid, parents));
            else
                sound = false;
            if (!sound)
                break;
        }
        parents.pop_back();
    };
    PdfObject *root = doc.GetPagesTree() ? doc.GetPagesTree()->GetObject() : nullptr;
    if (root && root->IsDictionary())
        walk(root, 0);
    // A list that disagrees with the library's own page count is dropped whole, since indexes into
    // it could point at the wrong page.
    if (!sound || int(pages.size()) != doc.GetPageCount())
        pages.clear();
    return pages;
}

// The library writes its diagnostics (every trailer it reads, for one) to standard error;
// they are wanted only when QV_PDF_LIBRARY_LOG asks for them while a fault is looked into.
void QuietPdfLibrary()
{
    // The static initialiser runs once per process, so the environment variable is read at the
    // first call and later changes to it have no effect. Unset or non-numeric text reads as 0,
    // which leaves logging off.
    static const bool once = [] {
        const bool wanted = qEnvironmentVariableIntValue("QV_PDF_LIBRARY_LOG") != 0;
        PoDoFo::PdfError::EnableLogging(wanted);
        PoDoFo::PdfError::EnableDebug(wanted);
        return true;
    }();
    (void)once;
}

// OpenSSL 3 keeps RC4, which 40- and 128-bit PDF protection is, in its legacy provider.
void EnableRc4()
{
    // Unloaded at exit, so that a leak check of the process sees only what is really lost.
    struct Providers {
        // Loading any provider explicitly stops OpenSSL from loading the default one by itself, so
        // it is loaded here next to the legacy one. Without it the ordinary algorithms would be
        // gone for the whole process.
        OSSL_PROVIDER *standard = OSSL_PROVIDER_load(nullptr, "default");
        OSSL_PROVIDER *legacy = OSSL_PROVIDER_load(nullptr, "legacy");
        ~Providers()
        {
            if (legacy)
                OSSL_PROVIDER_unload(legacy);
            if (standard)
                OSSL_PROVIDER_unload(standard);
        }
    };
    // The providers are loaded at the first call and stay loaded until exit. A failed load is
    // remembered too: each later call throws again without another attempt.
    static const Providers providers;
    if (!providers.legacy)
        throw Exception(QStringLiteral("The PDF file cannot be protected: RC4 encryption is not available."));
}

} // namespace

// Launcher starts out as the system's way of opening a file. EndDoc calls it when AutoLaunch is
// set, and skips it when it is empty.
TPDFDocument::TPDFDocument() : Launcher([](const QString &file) { ShellOpen(file); }) {}

// A document still open is discarded, not completed: only EndDoc writes the finished bytes to
// FileName.
TPDFDocument::~TPDFDocument()
{
    if (Printing())
        Abort();
}

// Hands the current PageSize and PageOrientation to the writer and records the size in points for
// PageWidth and PageHeight. It needs m_writer, and has to run before the page it is meant for
// starts.
void TPDFDocument::ApplyPageLayout()
{
    const QPageSize size = PageSize.isValid() ? PageSize : QPageSize(QPageSize::A4);
    m_writer->setPageLayout(QPageLayout(size, PageOrientation, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
    // The size comes in portrait form, so landscape swaps it to match what the writer does: A4 is
    // 595 x 842 points and becomes 842 x 595.
    QSizeF points = size.size(QPageSize::Point);
    if (PageOrientation == QPageLayout::Landscape)
        points.transpose();
    m_pageSizes.push_back(points);
}

void TPDFDocument::Reset()
{
    // The order matters: the painter draws on the writer, and the writer writes into the buffer,
    // so each goes before the thing it depends on.
    m_painter.reset();
    m_writer.reset();
    m_painted.reset();
    m_pages = 0;
    m_pageSizes.clear();
    m_outline.clear();
    m_outlineRoots.clear();
    m_annotations.clear();
}

void TPDFDocument::BeginDoc()
{
    if (Printing())
        throw Exception(QStringLiteral("A PDF document is being made already."));
    if (FileName.isEmpty())
        throw Exception(QStringLiteral("No file name was given for the PDF document."));
    const QFileInfo target(FileName);
    if (!QDir().mkpath(target.absolutePath()))
        throw Exception(QStringLiteral("The folder of %1 cannot be made.").arg(FileName));
    // Clears what the last document left, including outline entries, so AddOutline has to be
    // called after BeginDoc for its entries to be kept.
    Reset();
    // Nothing is written beside the target until the document ends; a folder that takes no
    // file is refused now, before any page is drawn.
    {
        CheckedFile probe(FileName, FileSync::Intermediate);
        if (!probe.open(QIODevice::WriteOnly))
            throw Exception(QStringLiteral("The file %1 cannot be written: %2").arg(FileName, probe.errorString()));
        probe.cancelWriting();
    }
    // Painting goes to memory because PostProcess has to load the whole painted document again
    // before anything is written to FileName.
    m_painted = std::make_unique<QBuffer>();
    m_painted->open(QIODevice::WriteOnly);
    m_writer = std::make_unique<QPdfWriter>(m_painted.get());
    // The resolution sets the canvas unit. At 72, also used for zero or a negative value, one unit
    // is one point; at 300 it is 1/300 inch.
    m_writer->setResolution(Resolution > 0 ? Resolution : 72);
    // Has to come before the painter begins, since beginning starts the first page with the layout
    // then in force.
    ApplyPageLayout();
    m_writer->setTitle(Title);
    m_writer->setCreator(Creator);
    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(m_writer.get())) {
        Reset();
        throw Exception(QStringLiteral("The file %1 cannot be written.").arg(FileName));
    }
    // Beginning the painter has already opened page one, so NewPage is called only from the second
    // page on.
    m_pages = 1;
}

namespace {
// One flag for the whole process: while it is set, NewPage throws in each document, not just in
// the one under test.
bool g_failNewPage = false;
} // namespace

void TPDFDocument::SetNewPageFailureForTesting(bool fail) { g_failNewPage = fail; }

void TPDFDocument::NewPage()
{
    if (!Printing())
        throw Exception(QStringLiteral("No PDF document is open."));
    ApplyPageLayout(); // takes effect on the page newPage starts
    // A page that was not started would be drawn over the last one: the document is wrong.
    if (g_failNewPage || !m_writer->newPage())
        throw Exception(QStringLiteral("Page %1 could not be started in the PDF file %2.").arg(m_pages + 1).arg(FileName));
    // Counted only after the page has started, because the annotation methods take m_pages - 1 as
    // the index of the current page.
    ++m_pages;
}

// The reference is good until EndDoc or Abort, both of which destroy the painter.
QPainter &TPDFDocument::Canvas()
{
    if (!Printing())
        throw Exception(QStringLiteral("No PDF document is open."));
    return *m_painter;
}

// Width of the current page in canvas units, or 0 when no document is open. An A4 page is 595
// points wide, so at a resolution of 300 this gives 595 * 300 / 72, about 2479.
double TPDFDocument::PageWidth() const
{
    if (!Printing() || m_pageSizes.empty())
        return 0;
    return m_pageSizes.back().width() * m_writer->resolution() / 72.0;
}

double TPDFDocument::PageHeight() const
{
    if (!Printing() || m_pageSizes.empty())
        return 0;
    return m_pageSizes.back().height() * m_writer->resolution() / 72.0;
}

// Returns the id to pass as parent for entries below this one. A parent that is negative or not
// yet given out makes the entry a root.
int TPDFDocument::AddOutline(int parent, const QString &title, int pageIndex, bool expanded)
{
    OutlineEntry e;
    e.Title = title;
    // Negative indexes become page 0 here. The upper end is checked in PostProcess, when the page
    // count is known, so an entry may name a page that has not been drawn yet.
    e.Page = std::max(0, pageIndex);
    e.Expanded = expanded;
    const int id = int(m_outline.size());
    m_outline.push_back(std::move(e));
    // A parent has to exist already, so a child's id is greater than its parent's. PostProcess
    // relies on this when it counts visible entries in one backward pass.
    if (parent >= 0 && parent < id)
        m_outline[size_t(parent)].Children.push_back(id);
    else
        m_outlineRoots.push_back(id);
    return id;
}

// Records a link on the current page, with rect in canvas units measured from the top left.
// Nothing reaches the PDF until PostProcess. Without an open document, or with an empty URL, the
// call does nothing.
void TPDFDocument::AddURLAnnotation(const QRectF &rect, const QString &url)
{
    if (!Printing() || url.isEmpty())
        return;
    Annotation a;
    a.Page = m_pages - 1;
    a.Rect = rect.normalized();
    a.Url = url;
    m_annotations.push_back(std::move(a));
}

// The target may be a page still to come. If it does not exist at the end, PostProcess drops the
// link, whereas an outline entry is moved to the last page.
void TPDFDocument::AddLinkAnnotation(const QRectF &rect, int pageIndex, double topOffset)
{
    if (!Printing() || pageIndex < 0)
        return;
    Annotation a;
    a.Page = m_pages - 1;
    a.Rect = rect.normalized();
    a.Target = pageIndex;
    a.TopOffset = topOffset;
    m_annotations.push_back(std::move(a));
}

// Throws the painted pages away without touching FileName. Calling it with no document open does
// no harm, as the painter is checked first and Reset accepts empty members.
void TPDFDocument::Abort()
{
    if (m_painter && m_painter->isActive())
        m_painter->end();
    Reset();
}

// Loads the painted bytes into PoDoFo, adds what the Qt writer is not asked for (document details,
// viewer settings, outline, links, stream packing, protection) and returns the finished file.
// Library errors leave as Exception, for EndDoc to clean up after.
QByteArray TPDFDocument::PostProcess(const QByteArray &painted)
{
    using namespace PoDoFo;
    QuietPdfLibrary();
    try {
        PdfMemDocument doc;
        // The document may pull objects from the painted bytes until it is written.
        doc.LoadFromBuffer(painted.constData(), long(painted.size()));
        const int pageCount = doc.GetPageCount();
        // Resolution is read again here, so it must still have the value that BeginDoc gave the
        // writer, or links and offsets land in the wrong place. At 300 the factor is 0.24.
        const double unit = 72.0 / (Resolution > 0 ? Resolution : 72); // canvas units to points

        if (PdfInfo *info = doc.GetInfo()) {
            info->SetTitle(PdfText(Title));
            info->SetCreator(PdfText(Creator));
            info->SetAuthor(PdfText(Author));
            info->SetSubject(PdfText(Subject));
            info->SetKeywords(PdfText(Keywords));
        }
        // A value that matches none of those tested falls back to a single page, and the page mode
        // below falls back to showing no panel.
        doc.SetPageLayout(PageLayout == plOneColumn        ? ePdfPageLayoutOneColumn
                          : PageLayout == plTwoColumnLeft  ? ePdfPageLayoutTwoColumnLeft
                          : PageLayout == plTwoColumnRight ? ePdfPageLayoutTwoColumnRight
                                                           : ePdfPageLayoutSinglePage);
        doc.SetPageMode(PageMode == pmUseOutlines  ? ePdfPageModeUseBookmarks
                        : PageMode == pmUseThumbs  ? ePdfPageModeUseThumbs
                        : PageMode == pmFullScreen ? ePdfPageModeFullScreen
                                                   : ePdfPageModeUseNone);
        if (ViewerPreferences & vpHideToolBar)
            doc.SetHideToolbar();
        if (ViewerPreferences & vpHideMenuBar)
            doc.SetHideMenubar();
        if (ViewerPreferences & vpHideWindowUI)
            doc.SetHideWindowUI();
        if (ViewerPreferences & vpFitWindow)
            doc.SetFitWindow();
        if (ViewerPreferences & vpCenterWindow)
            doc.SetCenterWindow();

        const std::vector<std::unique_ptr<PdfPage>> pages = PagesInOrder(doc);
        // Takes an index from 0 to pageCount - 1, and callers check or clamp it first. The pointer
        // belongs to the list or to the document, so it must not be deleted.
        auto pageAt = [&](int index) { return pages.empty() ? doc.GetPage(index) : pages[size_t(index)].get(); };
        // A destination at the top of a page, offset canvas units down.
        auto destination = [&](int pageIndex, double offset) {
            // The clamp needs at least one page, or its upper bound would be below its lower one.
            // Both users see to that: the outline tests pageCount, and the links skip pages out of
            // range.
            const PdfPage *page = pageAt(std::clamp(pageIndex, 0, pageCount - 1));
            // PDF measures upwards from the bottom of the page and the canvas downwards from the
            // top. With a page 842 points high, a resolution of 144 and an offset of 100, this
            // gives 842 - 100 * 0.5 = 792.
            const double top = page->GetMediaBox().GetHeight() - offset * unit;
            // The final 0 is the zoom, which tells the viewer to keep the one it has.
            return PdfDestination(page, 0, top, 0);
        };
        auto goTo = [&](PdfDictionary &dict, int pageIndex, double offset) {
            PdfAction action(ePdfAction_GoTo, &doc);
            action.GetObject()->GetDictionary().AddKey(PdfName("D"), destination(pageIndex, offset).GetArray());
            dict.AddKey(PdfName("A"), action.GetObject()->Reference());
        };

        if (!m_outline.empty() && pageCount > 0) {
            PdfOutlines *outlines = doc.GetOutlines(ePdfCreateObject);
            std::vector<PdfOutlineItem *> items(m_outline.size(), nullptr);
            // Visible entries below an entry when it is open; children come after parents.
            std::vector<int> visible(m_outline.size(), 0);
            // Goes from the last id to the first, so a child's own count is complete before its
            // parent adds it. Say entry 0 is open with children 1 and 2, and entry 1 is closed
            // with child 3: visible[1] is 1, and visible[0] is 2, as the closed entry hides what
            // is below it.
            for (size_t id = m_outline.size(); id-- > 0;)
                for (int c : m_outline[id].Children)
                    visible[id] += 1 + (m_outline[size_t(c)].Expanded ? visible[size_t(c)] : 0);
            std::function<void(PdfOutlineItem *, int)> add = [&](PdfOutlineItem *parent, int id) {
                const OutlineEntry &e = m_outline[size_t(id)];
                PdfOutlineItem *item = parent->CreateChild(PdfText(e.Title), destination(e.Page, 0));
                PdfDictionary &dict = item->GetObject()->GetDictionary();
                // CreateChild stores the target as Dest, but an outline item may not have both
                // Dest and an action, so Dest goes before goTo adds the action.
                dict.RemoveKey(PdfName("Dest"));
                goTo(dict, e.Page, 0);
                items[size_t(id)] = item;
                for (int c : e.Children)
                    add(item, c);
                // The sign of Count tells the viewer whether the entry starts open. In the example
                // above entry 0 gets 2 and entry 1 gets -1. An entry without children must have no
                // Count at all.
                if (!e.Children.empty())
                    dict.AddKey(PdfName("Count"),
                                PdfVariant(pdf_int64(e.Expanded ? visible[size_t(id)] : -visible[size_t(id)])));
                else
                    dict.RemoveKey(PdfName("Count"));
            };
            // The outline's root counts all entries visible at first: the roots and what shows
            // below the open ones. In the same example that is 1 + 2 = 3.
            int total = 0;
            for (int r : m_outlineRoots)
                total += 1 + (m_outline[size_t(r)].Expanded ? visible[size_t(r)] : 0);
            for (int r : m_outlineRoots)
                add(outlines, r);
            outlines->GetObject()->GetDictionary().AddKey(PdfName("Count"), PdfVariant(pdf_int64(total)));
        }

        for (const Annotation &a : m_annotations) {
            // The target is tested only when there is no URL, since a URL link leaves it unused.
            if (a.Page < 0 || a.Page >= pageCount || (a.Url.isEmpty() && a.Target >= pageCount))
                continue;
            PdfPage *page = pageAt(a.Page);
            const double h = page->GetMediaBox().GetHeight();
            // PdfRect takes the lower left corner and a size. At 72 units per inch on a page 842
            // points high, a rectangle with top 100 and height 20 has its bottom at 120, so its
            // lower edge lies at 842 - 120 = 722.
            const PdfRect rect(a.Rect.left() * unit, h - a.Rect.bottom() * unit, a.Rect.width() * unit,
                               a.Rect.height() * unit);
            PdfAnnotation *annot = page->CreateAnnotation(ePdfAnnotation_Link, rect);
            // A zero border keeps viewers from drawing a frame around the link.
            annot->SetBorderStyle(0, 0, 0);
            if (!a.Url.isEmpty()) {
                PdfAction action(ePdfAction_URI, &doc);
                action.SetURI(PdfString(a.Url.toUtf8().constData()));
                annot->SetAction(action);
            } else {
                annot->SetDestination(destination(a.Target, a.TopOffset));
            }
        }

        if (Compression == ctFlate) {
            // Streams the writer left plain (fonts, some images) are packed too.
            TVecFilters flate;
            flate.push_back(ePdfFilter_FlateDecode);
            for (PdfObject *obj : doc.GetObjects()) {
                // A stream that has a Filter is packed already, so packing it again would gain
                // little and cost time.
                if (!obj || !obj->HasStream() || obj->GetDictionary().HasKey(PdfName("Filter")))
                    continue;
                PdfStream *stream = obj->GetStream();
                char *buffer = nullptr;
                pdf_long length = 0;
                stream->GetFilteredCopy(&buffer, &length);
                stream->Set(buffer, length, flate);
                // GetFilteredCopy allocates the buffer with the library's allocator, so it has to
                // be given back through podofo_free.
                podofo_free(buffer);
            }
        } else {
            // The writer packs its page streams itself: unpack what is Flate alone.
            for (PdfObject *obj : doc.GetObjects()) {
                // Streams with other filters, such as JPEG images, stay as they are even when
                // compression is off.
                if (!obj || !obj->HasStream() || !IsPlainFlate(obj->GetDictionary()))
                    continue;
                PdfStream *stream = obj->GetStream();
                char *buffer = nullptr;
                pdf_long length = 0;
                stream->GetFilteredCopy(&buffer, &length);
                stream->Set(buffer, length, TVecFilters());
                podofo_free(buffer);
                // The data is now plain, and a Filter entry left behind would make a reader try to
                // unpack it.
                obj->GetDictionary().RemoveKey(PdfName("Filter"));
            }
        }

        if (ProtectionEnabled) {
            // Starts with nothing granted: an action left out of ProtectionOptions is refused to
            // whoever opens the file with the user password.
            int permissions = 0;
            if (ProtectionOptions & coPrint) // at full quality, as 40-bit protection means it
                permissions |= PdfEncrypt::ePdfPermissions_Print | PdfEncrypt::ePdfPermissions_HighPrint;
            if (ProtectionOptions & coModifyStructure)
                permissions |= PdfEncrypt::ePdfPermissions_Edit;
            if (ProtectionOptions & coCopyInformation)
                permissions |= PdfEncrypt::ePdfPermissions_Copy;
            if (ProtectionOptions & coModifyAnnotation)
                permissions |= PdfEncrypt::ePdfPermissions_EditNotes;
            // Has to come before the document is encrypted, as both key lengths use RC4. Its
            // Exception is not a PdfError, so it passes the handler below and reaches EndDoc
            // unchanged.
            EnableRc4();
            const bool k40 = ProtectionKeyLength == kl40;
            doc.SetEncrypted(UserPassword.toStdString(), OwnerPassword.toStdString(), permissions,
                             k40 ? PdfEncrypt::ePdfEncryptAlgorithm_RC4V1 : PdfEncrypt::ePdfEncryptAlgorithm_RC4V2,
                             k40 ? PdfEncrypt::ePdfKeyLength_40 : PdfEncrypt::ePdfKeyLength_128);
        }
        PdfRefCountedBuffer buffer;
        PdfOutputDevice device(&buffer);
        doc.Write(&device);
        return QByteArray(buffer.GetBuffer(), qsizetype(device.GetLength()));
    } catch (const PdfError &e) {
        // Gathers the details from the library's call stack, each in its own brackets, and skips
        // frames without any.
        QString where;
        for (const PdfErrorInfo &info : e.GetCallstack())
            if (!info.GetInformation().empty())
                where += QStringLiteral(" (") + QString::fromStdString(info.GetInformation()) + QLatin1Char(')');
        throw Exception(QStringLiteral("The PDF file could not be completed: %1%2")
                            .arg(QString::fromUtf8(PdfError::ErrorMessage(e.GetError())), where));
    }
}

void TPDFDocument::EndDoc()
{
    if (!Printing())
        throw Exception(QStringLiteral("No PDF document is open."));
    // The painter has to finish before the writer goes, and the writer before the buffer is read,
    // because the end of the PDF is written last.
    m_painter->end();
    m_painter.reset();
    m_writer.reset(); // finishes the painted document
    const QByteArray painted = m_painted->data();
    try {
        // Written whole or not at all: a full disk leaves the old file, never a cut one.
        QString error;
        if (!WriteFileBytes(FileName, PostProcess(painted), &error))
            throw Exception(error);
    } catch (...) {
        // The error goes on to the caller, but the document is closed first, so a failed EndDoc
        // cannot be repeated on the same pages.
        Reset();
        throw;
    }
    // Runs before the launcher, so an error thrown there finds the document already closed.
    // FileName is not among the things Reset clears.
    Reset();
    if (AutoLaunch && Launcher)
        Launcher(FileName);
}

} // namespace qv
