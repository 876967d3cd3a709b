// The PDF document object: pages painted and read back with pdftotext, the viewer
// settings and the compression read back by PoDoFo, and abort leaving no file.

#include "platform/pdf/PdfDocument.h"
#include "platform/system/Exception.h"
#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <gtest/gtest.h>
#include <podofo/podofo.h>

using namespace qv;

namespace {

class PdfTest : public qv::test::TempDirTest {};

QString PdfText(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), file, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST_F(PdfTest, PagesArePaintedAndTheViewerSettingsAreInTheCatalog)
{
    TPDFDocument pdf;
    pdf.FileName = PathOf(QStringLiteral("Handbuch ß.pdf"));
    pdf.Compression = ctFlate;
    pdf.PageLayout = plSinglePage;
    pdf.PageMode = pmUseThumbs;
    pdf.AutoLaunch = true;
    QStringList launched;
    pdf.Launcher = [&](const QString &f) { launched << f; };
    pdf.BeginDoc();
    pdf.Canvas().setFont(QFont(QStringLiteral("Liberation Sans"), 14));
    pdf.Canvas().drawText(72, 100, QStringLiteral("First page Ωmega"));
    pdf.NewPage();
    pdf.Canvas().drawText(72, 100, QStringLiteral("Second page"));
    EXPECT_EQ(pdf.PageNumber(), 2);
    pdf.EndDoc();
    EXPECT_FALSE(pdf.Printing());
    EXPECT_EQ(launched, QStringList{pdf.FileName});
    EXPECT_EQ(QDir(Dir()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Handbuch ß.pdf")});

    const QString text = PdfText(pdf.FileName);
    EXPECT_TRUE(text.contains(QStringLiteral("First page Ωmega"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("Second page")));

    PoDoFo::PdfMemDocument doc(QFile::encodeName(pdf.FileName).constData());
    EXPECT_EQ(doc.GetPageCount(), 2);
    const PoDoFo::PdfDictionary &catalog = doc.GetCatalog()->GetDictionary();
    ASSERT_TRUE(catalog.HasKey(PoDoFo::PdfName("PageLayout")));
    EXPECT_EQ(catalog.GetKey(PoDoFo::PdfName("PageLayout"))->GetName().GetName(), "SinglePage");
    ASSERT_TRUE(catalog.HasKey(PoDoFo::PdfName("PageMode")));
    EXPECT_EQ(catalog.GetKey(PoDoFo::PdfName("PageMode"))->GetName().GetName(), "UseThumbs");
    int streams = 0, flate = 0;
    for (PoDoFo::PdfObject *obj : doc.GetObjects()) {
        if (!obj || !obj->HasStream())
            continue;
        ++streams;
        const PoDoFo::PdfObject *filter = obj->GetDictionary().GetKey(PoDoFo::PdfName("Filter"));
        if (filter && filter->IsName() && filter->GetName() == PoDoFo::PdfName("FlateDecode"))
            ++flate;
    }
    EXPECT_GT(streams, 0);
    EXPECT_EQ(flate, streams) << "every stream is Flate-packed";
}

TEST_F(PdfTest, AbortAndFailuresLeaveNoFile)
{
    const QString file = PathOf(QStringLiteral("out.pdf"));
    {
        TPDFDocument pdf;
        pdf.FileName = file;
        pdf.BeginDoc();
        pdf.Canvas().drawText(10, 10, QStringLiteral("unfinished"));
        EXPECT_THROW(pdf.BeginDoc(), Exception) << "one document at a time";
        pdf.Abort();
        EXPECT_FALSE(pdf.Printing());
    }
    {
        TPDFDocument pdf; // destroyed while open: aborted
        pdf.FileName = file;
        pdf.BeginDoc();
    }
    EXPECT_TRUE(QDir(Dir()).entryList(QDir::Files | QDir::Hidden).isEmpty());

    TPDFDocument pdf;
    EXPECT_THROW(pdf.BeginDoc(), Exception) << "no file name";
    QFile blocker(PathOf(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    pdf.FileName = PathOf(QStringLiteral("blocker/x.pdf")); // its folder is a file
    EXPECT_THROW(pdf.BeginDoc(), Exception);
    EXPECT_THROW(pdf.EndDoc(), Exception);
    EXPECT_THROW(pdf.Canvas(), Exception);
}

} // namespace
