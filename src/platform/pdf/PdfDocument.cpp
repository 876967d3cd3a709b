// The PDF document object.

#include "platform/pdf/PdfDocument.h"

#include "platform/system/Exception.h"
#include "platform/system/Process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>

#include <podofo/podofo.h>

namespace qv {

TPDFDocument::TPDFDocument() : Launcher([](const QString &file) { ShellOpen(file); }) {}

TPDFDocument::~TPDFDocument()
{
    if (Printing())
        Abort();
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
    m_temp = target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".part");
    QFile probe(m_temp);
    if (!probe.open(QIODevice::WriteOnly))
        throw Exception(QStringLiteral("The file %1 cannot be written: %2").arg(FileName, probe.errorString()));
    probe.close();
    m_writer = std::make_unique<QPdfWriter>(m_temp);
    m_writer->setResolution(Resolution > 0 ? Resolution : 72);
    m_writer->setPageSize(PageSize);
    m_writer->setPageMargins(QMarginsF(0, 0, 0, 0));
    m_writer->setTitle(Title);
    m_writer->setCreator(Creator);
    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(m_writer.get())) {
        m_painter.reset();
        m_writer.reset();
        QFile::remove(m_temp);
        throw Exception(QStringLiteral("The file %1 cannot be written.").arg(FileName));
    }
    m_pages = 1;
}

void TPDFDocument::NewPage()
{
    if (!Printing())
        throw Exception(QStringLiteral("No PDF document is open."));
    m_writer->newPage();
    ++m_pages;
}

QPainter &TPDFDocument::Canvas()
{
    if (!Printing())
        throw Exception(QStringLiteral("No PDF document is open."));
    return *m_painter;
}

void TPDFDocument::Abort()
{
    if (m_painter && m_painter->isActive())
        m_painter->end();
    m_painter.reset();
    m_writer.reset();
    if (!m_temp.isEmpty())
        QFile::remove(m_temp);
    m_temp.clear();
    m_pages = 0;
}

void TPDFDocument::PostProcess(const QString &file)
{
    using namespace PoDoFo;
    try {
        PdfMemDocument doc;
        doc.Load(QFile::encodeName(file).constData());
        doc.SetPageLayout(PageLayout == plOneColumn        ? ePdfPageLayoutOneColumn
                          : PageLayout == plTwoColumnLeft  ? ePdfPageLayoutTwoColumnLeft
                          : PageLayout == plTwoColumnRight ? ePdfPageLayoutTwoColumnRight
                                                           : ePdfPageLayoutSinglePage);
        doc.SetPageMode(PageMode == pmUseOutlines  ? ePdfPageModeUseBookmarks
                        : PageMode == pmUseThumbs  ? ePdfPageModeUseThumbs
                        : PageMode == pmFullScreen ? ePdfPageModeFullScreen
                                                   : ePdfPageModeUseNone);
        if (Compression == ctFlate) {
            // Streams the writer left plain (fonts, some images) are packed too.
            TVecFilters flate;
            flate.push_back(ePdfFilter_FlateDecode);
            PdfVecObjects &objects = doc.GetObjects();
            for (PdfObject *obj : objects) {
                if (!obj || !obj->HasStream() || obj->GetDictionary().HasKey(PdfName("Filter")))
                    continue;
                PdfStream *stream = obj->GetStream();
                char *buffer = nullptr;
                pdf_long length = 0;
                stream->GetFilteredCopy(&buffer, &length);
                stream->Set(buffer, length, flate);
                podofo_free(buffer);
            }
        }
        doc.Write(QFile::encodeName(file).constData());
    } catch (const PdfError &e) {
        throw Exception(QStringLiteral("The PDF file could not be completed: %1")
                            .arg(QString::fromUtf8(PdfError::ErrorMessage(e.GetError()))));
    }
}

void TPDFDocument::EndDoc()
{
    if (!Printing())
        throw Exception(QStringLiteral("No PDF document is open."));
    m_painter->end();
    m_painter.reset();
    m_writer.reset(); // writes the file
    const QString temp = m_temp;
    try {
        PostProcess(temp);
        QFile::remove(FileName);
        if (!QFile::rename(temp, FileName))
            throw Exception(QStringLiteral("The file %1 cannot be written.").arg(FileName));
    } catch (...) {
        QFile::remove(temp);
        m_temp.clear();
        m_pages = 0;
        throw;
    }
    m_temp.clear();
    m_pages = 0;
    if (AutoLaunch && Launcher)
        Launcher(FileName);
}

} // namespace qv
