#pragma once
// The PDF document object: pages are painted with QPainter on a QPdfWriter into memory; when
// the document ends, PoDoFo sets what QPdfWriter cannot (document information, outline, link
// annotations, page layout and mode, viewer preferences, protection, stream compression)
// and the file is written whole through a temporary name, each write checked, so an
// aborted or failed document (a full disk among the causes) leaves no PDF, or the old one.
//
// Canvas units: pixels at Resolution per inch, from the page's top left corner.

#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QBuffer;
class QPainter;
class QPdfWriter;

namespace qv {

enum TCompressionType { ctNone, ctFlate };
enum TPageLayout { plSinglePage, plOneColumn, plTwoColumnLeft, plTwoColumnRight };
enum TPageMode { pmUseNone, pmUseOutlines, pmUseThumbs, pmFullScreen };
enum TPDFKeyLength { kl40, kl128 };
// ProtectionOptions bits: what a reader without the owner password may do.
enum TPDFProtectionOption { coPrint = 1, coModifyStructure = 2, coCopyInformation = 4, coModifyAnnotation = 8 };
// ViewerPreferences bits.
enum TViewerPreference { vpHideToolBar = 1, vpHideMenuBar = 2, vpHideWindowUI = 4, vpFitWindow = 8, vpCenterWindow = 16 };

class TPDFDocument {
public:
    TPDFDocument();
    ~TPDFDocument(); // aborts a document still open
    TPDFDocument(const TPDFDocument &) = delete;
    TPDFDocument &operator=(const TPDFDocument &) = delete;

    QString Name;
    QString FileName;
    bool AutoCreateURL = false;
    bool AutoLaunch = false;          // open the finished file with its viewer (xdg-open)
    TCompressionType Compression = ctNone;
    int JPEGQuality = 100;
    TPageLayout PageLayout = plSinglePage;
    TPageMode PageMode = pmUseNone;
    int Resolution = 72;              // painter units per inch
    bool ProtectionEnabled = false;
    QString Title, Author, Subject, Keywords, Creator; // document information
    QString OwnerPassword, UserPassword;
    int ProtectionOptions = 0;        // TPDFProtectionOption bits
    TPDFKeyLength ProtectionKeyLength = kl128; // RC4 with 40 or 128 bits
    int ViewerPreferences = 0;        // TViewerPreference bits
    // The page size and orientation of the first page (BeginDoc) and of each page NewPage
    // starts; they may change between pages.
    QPageSize PageSize = QPageSize(QPageSize::A4);
    QPageLayout::Orientation PageOrientation = QPageLayout::Portrait;
    // Fonts the author wants left out of the file. QPdfWriter embeds a subset of every font
    // it draws with and cannot leave one out, so the list is kept and does nothing here.
    QStringList NonEmbeddedFont;
    // Kept for the callers' sake; they change nothing here.
    bool UseScreenDC = false;
    bool OnePass = false;
    bool EMFImageAsJpeg = false;
    bool EmulateStandardFont = false;

    // Starts the file FileName; raises qv::Exception when no file name is set, a document
    // is open already, or the file cannot be made.
    void BeginDoc();
    // Starts the next page (the first comes with BeginDoc) in PageSize and PageOrientation;
    // raises qv::Exception when the writer cannot start it.
    void NewPage();
    // Test seam: every NewPage fails as a writer that cannot start a page does.
    static void SetNewPageFailureForTesting(bool fail);
    // The painter of the current page (valid while Printing()).
    QPainter &Canvas();
    int PageNumber() const { return m_pages; }
    // The current page's width and height in canvas units (0 when no document is open).
    double PageWidth() const;
    double PageHeight() const;

    // Outline entries, written when the document ends, in the order added. parent is an
    // entry returned before, or -1 for the top level; pageIndex counts pages from 0 (a page
    // beyond the last one goes to the last). Returns the new entry. The entry's go-to-page
    // action shows the top of its page; expanded shows its children at once.
    int AddOutline(int parent, const QString &title, int pageIndex, bool expanded);
    int OutlineCount() const { return int(m_outline.size()); }
    // Link annotations over a rectangle of the current page (canvas units): a web address,
    // or a page (from 0) shown from topOffset canvas units below its top. A link to a page
    // the document does not have is left out.
    void AddURLAnnotation(const QRectF &rect, const QString &url);
    void AddLinkAnnotation(const QRectF &rect, int pageIndex, double topOffset);
    bool Printing() const { return m_writer != nullptr; }
    // Finishes the file; raises qv::Exception (leaving no file, or the one that was there)
    // when it cannot be written, naming the file and the reason ("the disk is full").
    void EndDoc();
    // Stops the document and removes the unfinished file.
    void Abort();

    // How a finished file is opened (tests put their own); the default is ShellOpen.
    std::function<void(const QString &file)> Launcher;

private:
    struct OutlineEntry {
        QString Title;
        int Page = 0;
        bool Expanded = true;
        std::vector<int> Children;
    };
    struct Annotation {
        int Page = 0;    // the page it stands on, from 0
        QRectF Rect;     // canvas units
        QString Url;     // a web link when not empty
        int Target = -1; // else the page it goes to, from 0
        double TopOffset = 0;
    };
    QByteArray PostProcess(const QByteArray &painted);
    void ApplyPageLayout();
    void Reset();
    std::unique_ptr<QBuffer> m_painted; // declared before the writer, which writes into it
    std::unique_ptr<QPdfWriter> m_writer;
    std::unique_ptr<QPainter> m_painter;
    int m_pages = 0;
    std::vector<QSizeF> m_pageSizes; // per page, in points
    std::vector<OutlineEntry> m_outline;
    std::vector<int> m_outlineRoots;
    std::vector<Annotation> m_annotations;
};

} // namespace qv
