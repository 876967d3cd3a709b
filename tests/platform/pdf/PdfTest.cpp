// The PDF document object: pages painted and read back with pdftotext, the viewer
// settings, outline, links and compression read back by PoDoFo, the protection by qpdf,
// and abort leaving no file.

#include "platform/pdf/PdfDocument.h"
#include "platform/system/Exception.h"
#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <podofo/podofo.h>

using namespace qv;

namespace {

class PdfTest : public qv::test::TempDirTest {};

QString Tool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

QString NameOf(const PoDoFo::PdfObject *o) { return o && o->IsName() ? QString::fromStdString(o->GetName().GetName()) : QString(); }

QString TextOf(const PoDoFo::PdfObject *o)
{
    return o && (o->IsString() || o->IsHexString()) ? QString::fromStdString(o->GetString().GetStringUtf8()) : QString();
}

const PoDoFo::PdfObject *Key(PoDoFo::PdfMemDocument &doc, const PoDoFo::PdfObject *o, const char *key)
{
    if (!o)
        return nullptr;
    if (o->IsReference())
        o = doc.GetObjects().GetObject(o->GetReference());
    if (!o || !o->IsDictionary())
        return nullptr;
    const PoDoFo::PdfObject *v = o->GetDictionary().GetKey(PoDoFo::PdfName(key));
    if (v && v->IsReference())
        v = doc.GetObjects().GetObject(v->GetReference());
    return v;
}

// The page index a destination array names.
int PageOfDestination(PoDoFo::PdfMemDocument &doc, const PoDoFo::PdfObject *dest)
{
    if (!dest || !dest->IsArray() || dest->GetArray().empty() || !dest->GetArray()[0].IsReference())
        return -1;
    const PoDoFo::PdfReference ref = dest->GetArray()[0].GetReference();
    for (int i = 0; i < doc.GetPageCount(); ++i)
        if (doc.GetPage(i)->GetObject()->Reference() == ref)
            return i;
    return -1;
}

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

TEST_F(PdfTest, InformationOutlineAndLinksAreWrittenWhenTheDocumentEnds)
{
    TPDFDocument pdf;
    pdf.FileName = PathOf(QStringLiteral("links.pdf"));
    pdf.Resolution = 96;
    pdf.Title = QStringLiteral("Handbook");
    pdf.Author = QStringLiteral("Zoë Author");
    pdf.Subject = QStringLiteral("Setup");
    pdf.Keywords = QStringLiteral("install, Ωmega");
    pdf.PageMode = pmFullScreen;
    pdf.ViewerPreferences = vpHideToolBar | vpFitWindow | vpCenterWindow;
    pdf.BeginDoc();
    EXPECT_NEAR(pdf.PageWidth(), 595.28 * 96 / 72, 1);
    EXPECT_NEAR(pdf.PageHeight(), 841.89 * 96 / 72, 1);
    pdf.AddURLAnnotation(QRectF(96, 96, 192, 24), QStringLiteral("https://example.org/a?b=1"));
    pdf.AddLinkAnnotation(QRectF(96, 192, 96, 24), 2, 96);
    pdf.AddLinkAnnotation(QRectF(96, 288, 96, 24), 7, 0); // no such page: left out
    pdf.PageSize = QPageSize(QPageSize::Letter);
    pdf.PageOrientation = QPageLayout::Landscape;
    pdf.NewPage();
    EXPECT_NEAR(pdf.PageWidth(), 11 * 96, 1);
    pdf.PageSize = QPageSize(QPageSize::A4);
    pdf.PageOrientation = QPageLayout::Portrait;
    pdf.NewPage();
    const int first = pdf.AddOutline(-1, QStringLiteral("Contents"), 0, true);
    const int chapter = pdf.AddOutline(-1, QStringLiteral("Chapter Ωmega"), 1, false);
    pdf.AddOutline(chapter, QStringLiteral("Section"), 2, true);
    pdf.AddOutline(chapter, QStringLiteral("Beyond"), 40, true);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(pdf.OutlineCount(), 4);
    pdf.EndDoc();

    const QString info = Tool(QStringLiteral("pdfinfo"), {pdf.FileName});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Author:\\s+Zoë Author")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Subject:\\s+Setup"))));
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Keywords:\\s+install, Ωmega"))));
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Handbook"))));
    const QString sizes = Tool(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                          QStringLiteral("3"), pdf.FileName});
    EXPECT_TRUE(sizes.contains(QRegularExpression(QStringLiteral("Page +1 size: +595(\\.\\d+)? x 84[12](\\.\\d+)? pts \\(A4\\)"))))
        << sizes.toStdString();
    EXPECT_TRUE(sizes.contains(QRegularExpression(QStringLiteral("Page +2 size: +792 x 612 pts"))));
    EXPECT_TRUE(Tool(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf.FileName}).contains(QLatin1String("No syntax or stream encoding errors")));

    using namespace PoDoFo;
    PdfMemDocument doc(QFile::encodeName(pdf.FileName).constData());
    PdfObject *catalog = doc.GetCatalog();
    EXPECT_EQ(NameOf(Key(doc, catalog, "PageMode")), QStringLiteral("FullScreen"));
    const PdfObject *prefs = Key(doc, catalog, "ViewerPreferences");
    ASSERT_TRUE(prefs);
    EXPECT_TRUE(Key(doc, prefs, "HideToolbar") && Key(doc, prefs, "HideToolbar")->GetBool());
    EXPECT_TRUE(Key(doc, prefs, "FitWindow") && Key(doc, prefs, "CenterWindow"));
    EXPECT_FALSE(Key(doc, prefs, "HideMenubar"));

    // The outline: titles, nesting, go-to-page actions, open and closed.
    const PdfObject *outlines = Key(doc, catalog, "Outlines");
    ASSERT_TRUE(outlines);
    EXPECT_EQ(Key(doc, outlines, "Count")->GetNumber(), 2) << "the closed chapter hides its two sections";
    const PdfObject *e1 = Key(doc, outlines, "First");
    ASSERT_TRUE(e1);
    EXPECT_EQ(TextOf(Key(doc, e1, "Title")), QStringLiteral("Contents"));
    const PdfObject *action = Key(doc, e1, "A");
    ASSERT_TRUE(action);
    EXPECT_EQ(NameOf(Key(doc, action, "S")), QStringLiteral("GoTo"));
    EXPECT_EQ(PageOfDestination(doc, Key(doc, action, "D")), 0);
    EXPECT_FALSE(Key(doc, e1, "Count"));
    const PdfObject *e2 = Key(doc, e1, "Next");
    ASSERT_TRUE(e2);
    EXPECT_EQ(TextOf(Key(doc, e2, "Title")), QStringLiteral("Chapter Ωmega"));
    EXPECT_EQ(Key(doc, e2, "Count")->GetNumber(), -2);
    EXPECT_EQ(PageOfDestination(doc, Key(doc, Key(doc, e2, "A"), "D")), 1);
    const PdfObject *s1 = Key(doc, e2, "First");
    ASSERT_TRUE(s1);
    EXPECT_EQ(TextOf(Key(doc, s1, "Title")), QStringLiteral("Section"));
    EXPECT_EQ(PageOfDestination(doc, Key(doc, Key(doc, s1, "A"), "D")), 2);
    const PdfObject *s2 = Key(doc, s1, "Next");
    ASSERT_TRUE(s2);
    EXPECT_EQ(PageOfDestination(doc, Key(doc, Key(doc, s2, "A"), "D")), 2) << "beyond the end goes to the last page";
    EXPECT_FALSE(Key(doc, s2, "Next"));

    // The links of page 1: a web address and a page, in points from the bottom left.
    const PdfObject *annots = Key(doc, doc.GetPage(0)->GetObject(), "Annots");
    ASSERT_TRUE(annots && annots->IsArray());
    ASSERT_EQ(annots->GetArray().size(), 2u);
    const PdfObject *web = doc.GetObjects().GetObject(annots->GetArray()[0].GetReference());
    EXPECT_EQ(NameOf(Key(doc, web, "Subtype")), QStringLiteral("Link"));
    EXPECT_EQ(TextOf(Key(doc, Key(doc, web, "A"), "URI")), QStringLiteral("https://example.org/a?b=1"));
    const PdfArray &r = Key(doc, web, "Rect")->GetArray();
    EXPECT_NEAR(r[0].GetReal(), 72, 0.5);
    EXPECT_NEAR(r[1].GetReal(), 841.89 - 90, 0.5);
    EXPECT_NEAR(r[2].GetReal(), 216, 0.5);
    EXPECT_NEAR(r[3].GetReal(), 841.89 - 72, 0.5);
    const PdfObject *page = doc.GetObjects().GetObject(annots->GetArray()[1].GetReference());
    const PdfObject *dest = Key(doc, page, "Dest");
    EXPECT_EQ(PageOfDestination(doc, dest), 2);
    ASSERT_TRUE(dest && dest->GetArray().size() == 5);
    EXPECT_EQ(NameOf(&dest->GetArray()[1]), QStringLiteral("XYZ"));
    EXPECT_NEAR(dest->GetArray()[3].GetReal(), 841.89 - 72, 0.5) << "one inch below the top";
}

TEST_F(PdfTest, ProtectionAndCompressionFollowTheSettings)
{
    struct Case {
        const char *name;
        TPDFKeyLength key;
        int options;
        const char *bits, *extract, *print;
    } cases[] = {
        {"k40.pdf", kl40, coCopyInformation, "40", "allowed", "none"},
        {"k128.pdf", kl128, coPrint | coModifyAnnotation, "128", "not allowed", "full"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TPDFDocument pdf;
        pdf.FileName = PathOf(QString::fromLatin1(c.name));
        pdf.Compression = ctNone;
        pdf.ProtectionEnabled = true;
        pdf.OwnerPassword = QStringLiteral("owner-secret");
        pdf.ProtectionKeyLength = c.key;
        pdf.ProtectionOptions = c.options;
        pdf.BeginDoc();
        pdf.Canvas().drawText(72, 100, QStringLiteral("Protected"));
        pdf.EndDoc();
        const QString enc = Tool(QStringLiteral("qpdf"), {QStringLiteral("--password=owner-secret"),
                                                         QStringLiteral("--show-encryption"), pdf.FileName});
        EXPECT_TRUE(enc.contains(QStringLiteral("P = "))) << enc.toStdString();
        EXPECT_TRUE(enc.contains(QStringLiteral("extract for any purpose: ") + QLatin1String(c.extract))) << enc.toStdString();
        EXPECT_TRUE(enc.contains(QStringLiteral("print high resolution: ") +
                                 QLatin1String(QByteArray(c.print) == "full" ? "allowed" : "not allowed")))
            << enc.toStdString();
        EXPECT_TRUE(enc.contains(QStringLiteral("modify annotations: ") +
                                 QLatin1String(c.options & coModifyAnnotation ? "allowed" : "not allowed")));
        EXPECT_TRUE(enc.contains(QStringLiteral("modify other: not allowed")));
        const QString check = Tool(QStringLiteral("qpdf"), {QStringLiteral("--check"), QStringLiteral("--show-encryption-key"), pdf.FileName});
        EXPECT_TRUE(check.contains(QStringLiteral("No syntax or stream encoding errors"))) << check.toStdString();
        const QString bits = Tool(QStringLiteral("pdfinfo"), {pdf.FileName});
        EXPECT_TRUE(bits.contains(QRegularExpression(QStringLiteral("Encrypted:\\s+yes")))) << bits.toStdString();
        EXPECT_TRUE(enc.contains(QStringLiteral("R = %1").arg(c.key == kl40 ? 2 : 3)));
        const QString json = Tool(QStringLiteral("qpdf"), {QStringLiteral("--json"), QStringLiteral("--json-key=encrypt"),
                                                           QStringLiteral("--password=owner-secret"), pdf.FileName});
        EXPECT_TRUE(json.contains(QRegularExpression(QStringLiteral("\"bits\": %1,").arg(QLatin1String(c.bits)))))
            << json.toStdString();
        EXPECT_TRUE(PdfText(pdf.FileName).contains(QStringLiteral("Protected")));
    }

    // Without compression no stream is Flate-packed.
    PoDoFo::PdfMemDocument plain;
    {
        TPDFDocument pdf;
        pdf.FileName = PathOf(QStringLiteral("plain.pdf"));
        pdf.Compression = ctNone;
        pdf.BeginDoc();
        pdf.Canvas().drawText(72, 100, QStringLiteral("Plain text"));
        pdf.EndDoc();
        plain.Load(QFile::encodeName(pdf.FileName).constData());
        EXPECT_TRUE(PdfText(pdf.FileName).contains(QStringLiteral("Plain text")));
    }
    for (PoDoFo::PdfObject *obj : plain.GetObjects()) {
        if (obj && obj->HasStream()) {
            EXPECT_NE(NameOf(obj->GetDictionary().GetKey(PoDoFo::PdfName("Filter"))), QStringLiteral("FlateDecode"));
        }
    }
}

} // namespace
