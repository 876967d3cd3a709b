#pragma once
// The PDF document object: pages are painted with QPainter on a QPdfWriter; when the
// document ends, PoDoFo sets what QPdfWriter cannot (page layout, page mode, stream
// compression) and the file is moved into place. Until then the output is a temporary
// file beside the target, so an aborted or failed document leaves no PDF behind.

#include <QPageSize>
#include <QString>
#include <functional>
#include <memory>

class QPainter;
class QPdfWriter;

namespace qv {

enum TCompressionType { ctNone, ctFlate };
enum TPageLayout { plSinglePage, plOneColumn, plTwoColumnLeft, plTwoColumnRight };
enum TPageMode { pmUseNone, pmUseOutlines, pmUseThumbs, pmFullScreen };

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
    int ProtectionOptions = 0;
    QPageSize PageSize = QPageSize(QPageSize::A4);
    // Kept for the callers' sake; they change nothing here.
    bool UseScreenDC = false;
    bool OnePass = false;
    bool EMFImageAsJpeg = false;
    bool EmulateStandardFont = false;

    // Starts the file FileName; raises qv::Exception when no file name is set, a document
    // is open already, or the file cannot be made.
    void BeginDoc();
    // Starts the next page (the first comes with BeginDoc).
    void NewPage();
    // The painter of the current page (valid while Printing()).
    QPainter &Canvas();
    int PageNumber() const { return m_pages; }
    bool Printing() const { return m_writer != nullptr; }
    // Finishes the file; raises qv::Exception (leaving no file) when it cannot be written.
    void EndDoc();
    // Stops the document and removes the unfinished file.
    void Abort();

    // How a finished file is opened (tests put their own); the default is ShellOpen.
    std::function<void(const QString &file)> Launcher;

private:
    void PostProcess(const QString &file);
    std::unique_ptr<QPdfWriter> m_writer;
    std::unique_ptr<QPainter> m_painter;
    QString m_temp;
    int m_pages = 0;
};

} // namespace qv
