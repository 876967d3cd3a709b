// The Office document import run from its command in the real main window: the document's
// pictures (one right after the first marker, one in a table cell) become files of the
// project's images folder through the window's own picture routine, and the pages show them.

#include "ProjectFixture.h"
#include "common/KxIni.h"
#include "data/qv_dm.h"
#include "import/qv_ImportWord.h"
#include "pages/qv_PageBlob.h"
#include "platform/database/DataSet.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVTable.h"
#include "platform/richtext/RichViewEdit.h"

#include <QAction>
#include <QBuffer>
#include <QImage>
#include <QPushButton>

using namespace qv;

namespace {

QByteArray PngHex(QColor colour)
{
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    image.save(&b, "png");
    return bytes.toHex();
}

// The file names of the non-text items of a document, cells included.
void PictureNames(const RVDocument &doc, QStringList &out)
{
    for (const RVItem &item : doc.Items()) {
        if (item.Table) {
            for (int r = 0; r < item.Table->RowCount(); ++r)
                for (int c = 0; c < item.Table->ColCount(); ++c)
                    if (const RVTableCell *cell = item.Table->Cell(r, c))
                        PictureNames(cell->Doc, out);
        } else if (!item.IsText() && !item.Text.isEmpty()) {
            out << QFileInfo(item.Text).fileName();
        }
    }
}

class ImportWordWindowTest : public qv::test::ProjectTest {};

TEST_F(ImportWordWindowTest, PicturesBecomeImageFilesThroughTheWindow)
{
    TfrmMain &f = CreateShown();
    SetIni("FirstTimeHelp", "ImportMSOfficeDoc", QStringLiteral("1"));
    const QString images = f.kxIni->DirSharedImages;
    QDir().mkpath(images);
    const QString kept = images + QStringLiteral("/Other.png");
    {
        QFile k(kept);
        ASSERT_TRUE(k.open(QIODevice::WriteOnly));
        k.write("earlier bytes");
    }
    const QString rtf = Dir() + QStringLiteral("/pictures.rtf");
    {
        QFile doc(rtf);
        ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
        doc.write("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\n"
                  "{\\pict\\pngblip\\picw6\\pich4 " + PngHex(Qt::red) + "}\\par\n"
                  "{\\b Getting Started}\\par\nIntro.\\page\n"
                  "{\\b Second Page}\\par\n"
                  "\\trowd\\cellx3000\\cellx6000\\intbl {\\pict\\pngblip\\picw6\\pich4 " + PngHex(Qt::blue) +
                  "}\\cell\\intbl Cell text\\cell\\row\\pard\n"
                  "After the table.\\par\n}");
    }
    const QStringList before = QDir(images).entryList(QDir::Files);

    qv::test::AnswererScope answers;
    int written = -1;
    answers->ExpectDialog(QStringLiteral("TfrmImportWord"), [&](QDialog &d) {
        auto &w = dynamic_cast<TfrmImportWord &>(d);
        EXPECT_TRUE(f.BO_IMPORTING);
        if (!w.ReadDocument(rtf))
            return int(mrCancel);
        w.btnNext->click(); // markers checked
        w.btnNext->click(); // into the current project: Finish
        written = w.PagesWritten();
        return w.result();
    });
    QAction *command = f.Action(QStringLiteral("mnuImportMSOfficeDocuments"));
    ASSERT_TRUE(command);
    ASSERT_TRUE(command->isEnabled());
    command->trigger();
    ASSERT_EQ(written, 2);
    EXPECT_FALSE(f.BO_IMPORTING);

    // Two new files in the images folder, named from "Image." by the window's routine; the
    // file that was there stays as it was.
    QStringList added = QDir(images).entryList(QDir::Files);
    for (const QString &name : before)
        added.removeAll(name);
    ASSERT_EQ(added.size(), 2) << added.join(u',').toStdString();
    for (const QString &name : added)
        EXPECT_TRUE(name.startsWith(QStringLiteral("image"), Qt::CaseInsensitive)) << name.toStdString();
    QFile k(kept);
    ASSERT_TRUE(k.open(QIODevice::ReadOnly));
    EXPECT_EQ(k.readAll(), QByteArray("earlier bytes"));

    // Each page shows its picture by its new file: the first right after where the marker
    // stood, the second in the table cell.
    auto namesOf = [&](const char *title) {
        DataSet q(&dm->db);
        q.SetCommandText(QStringLiteral("select RV from Topics where Title = '%1'").arg(QLatin1String(title)));
        q.Open();
        QStringList names;
        if (q.IsEmpty())
            return names;
        f.rvPreSaver->Clear();
        f.rvPreSaver->LoadRVF(UnCompressStream(q.Fields(0).AsBytes()));
        PictureNames(f.rvPreSaver->GetDocument(), names);
        return names;
    };
    const QStringList first = namesOf("Getting Started"), second = namesOf("Second Page");
    EXPECT_TRUE(f.rvPreSaver->GetPlainText().contains(QStringLiteral("After the table."))) << "the text after the table stays";
    ASSERT_EQ(first.size(), 1) << first.join(u',').toStdString();
    ASSERT_EQ(second.size(), 1) << second.join(u',').toStdString();
    EXPECT_TRUE(added.contains(first[0])) << first[0].toStdString();
    EXPECT_TRUE(added.contains(second[0])) << second[0].toStdString();
    EXPECT_NE(first[0], second[0]);
    // The trees show the new pages after the project was reopened.
    EXPECT_EQ(Sqlite(dm->CurrentProjectFile(), QStringLiteral("select count(*) from Topics where Title in ('Getting Started', 'Second Page')")),
              QStringLiteral("2"));
}

} // namespace
