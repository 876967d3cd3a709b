/*
 * Prepares a page for printing: one function copies its two regions into a single document, the
 * other replaces the controls of a document in place. The replacing is done by Walk, which visits
 * the items in order, enters table cells and, by a control's class name, deletes it or turns it
 * into text or a picture. Controls of other classes stay as they are. Walk stops at the first
 * failure with the earlier items already changed, so run it on a copy such as
 * AssemblePrintDocument returns.
 */
#include "mainwindow/qv_PrintDocument.h"

#include "common/qv_Log.h"
#include "platform/database/DataSet.h"
#include "platform/richtext/RVTable.h"
#include "platform/system/Exception.h"
#include "platform/system/Paths.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>

namespace qv {

RVDocument AssemblePrintDocument(const RVDocument &nonscroll, const RVDocument &scroll)
{
    RVDocument doc(nonscroll);
    doc.DetachStyle();
    // Blanks alone count as no text, so such a region adds no separating paragraph.
    if (!doc.GetPlainText(255).trimmed().isEmpty())
        doc.AddNL(QStringLiteral(" "), 0, 0);
    doc.AppendDocument(scroll, true);
    return doc;
}

namespace {

// Removes an item; the paragraph it began goes on with the item after it.
void DeleteItem(RVDocument &doc, int i)
{
    const RVItem &item = doc.GetItem(i);
    // Both values are copied first, because the reference to the item is no longer valid after
    // DeleteItems.
    const bool start = item.ParaStart;
    const int para = item.ParaNo;
    doc.DeleteItems(i, 1);
    // Without this the rest of the paragraph would run on from the one before. Nothing is handed
    // on when the next item starts a paragraph itself or the deleted item was the last.
    if (start && i < doc.ItemCount() && !doc.GetItem(i).ParaStart) {
        doc.GetItem(i).ParaStart = true;
        doc.GetItem(i).ParaNo = para;
    }
}

// The text takes over the old item's paragraph number, start flag and line break, so the layout
// around it holds. The assignment destroys the old item and its control, so whatever is needed
// from them must be read before the call.
void ReplaceWithText(RVDocument &doc, int i, const QString &text)
{
    RVItem &old = doc.GetItem(i);
    RVItem item = RVItem::MakeText(text, 0, old.ParaNo, old.ParaStart);
    item.LineBreak = old.LineBreak;
    doc.Items()[size_t(i)] = std::move(item);
}

bool Walk(RVDocument &doc, const TPrintControlSources &sources, QString *error)
{
    // The count is read anew on each turn, since deletions shrink the document.
    for (int i = 0; i < doc.ItemCount(); ++i) {
        RVItem &item = doc.GetItem(i);
        if (item.StyleNo == rvsTable && item.Table) {
            // A cell holds a document of its own and goes through the same walk, so tables inside
            // tables are covered. Positions without a cell are skipped.
            for (int r = 0; r < item.Table->RowCount(); ++r)
                for (int c = 0; c < item.Table->ColCount(); ++c)
                    if (RVTableCell *cell = item.Table->Cell(r, c))
                        if (!Walk(cell->Doc, sources, error))
                            return false;
            continue;
        }
        if (item.StyleNo != rvsControl || !item.Control)
            continue;
        LogMessage(QStringLiteral("Component"));
        const QString cls = item.Control->ClassName();
        if (cls == QLatin1String("TCondition")) {
            const QString id = item.Control->StringProp(QStringLiteral("Caption"));
            bool switchedOff = false;
            bool ok = false;
            const int n = id.toInt(&ok);
            // The caption is the condition's ID. If it is no number, there is no dataset or the ID
            // is unknown, the condition counts as switched on and its marker is deleted. Locate
            // moves the caller's dataset to the row found.
            if (ok && sources.Conditions && sources.Conditions->Locate(QStringLiteral("ID"), n))
                switchedOff = !sources.Conditions->FieldByName(u"Use").AsBoolean();
            if (switchedOff) {
                // With ID 12, the hint "IF" gives "[$X$IF_CON12]" and another hint
                // "[$X$END_CON12]". The content between the markers is not removed here.
                const bool begin = item.Control->StringProp(QStringLiteral("Hint")) == QLatin1String("IF");
                ReplaceWithText(doc, i, (begin ? QStringLiteral("[$X$IF_CON") : QStringLiteral("[$X$END_CON")) + id +
                                            QStringLiteral("]"));
            } else {
                // Stepping back makes the loop's increment land on the item that moved up: after
                // item 3 is deleted, i goes to 2 and then to 3 again.
                DeleteItem(doc, i--);
            }
        } else if (cls == QLatin1String("TRzToolButton") || cls == QLatin1String("TzelButtonPanel") ||
                   cls == QLatin1String("TExpandablePara")) {
            DeleteItem(doc, i--);
        } else if (cls == QLatin1String("TElLabel")) {
            // A label prints as a picture of its caption on one line, in its size.
            const QSize size = item.Control->Size();
            // A side of zero would give a null image, which cannot be painted on.
            QImage image(qMax(1, size.width()), qMax(1, size.height()), QImage::Format_ARGB32);
            image.fill(Qt::transparent);
            {
                // The inner block ends the painter before the image is handed on.
                QPainter painter(&image);
                QFont font = painter.font();
                if (const QString name = item.Control->StringProp(QStringLiteral("FontName")); !name.isEmpty())
                    font.setFamily(name);
                // Points become pixels at 96 to the inch, rounded down: 12 points give 16 pixels,
                // 10 give 13.
                if (const qlonglong pt = item.Control->IntProp(QStringLiteral("FontSize")); pt > 0)
                    font.setPixelSize(int(pt * 96 / 72));
                painter.setFont(font);
                painter.setPen(Qt::black);
                painter.drawText(image.rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                                 item.Control->StringProp(QStringLiteral("Caption")));
            }
            // The item is changed in place, so it keeps its position in the paragraph. The control
            // is released last, after its size and properties have been used.
            item.StyleNo = rvsPicture;
            item.Picture = RVPicture::FromImage(image);
            item.Control.reset();
        } else if (cls == QLatin1String("TqvHotImage")) {
            const QString name = item.Control->StringProp(QStringLiteral("ImageName"));
            // The stored name may differ in case from the file on disk.
            const std::optional<QString> path = FindFileNoCase(sources.ImagesFolder, name);
            QFile f(path.value_or(QString()));
            if (!path || !f.open(QIODevice::ReadOnly)) {
                *error = QStringLiteral("The picture \"%1\" was not found in %2").arg(name, sources.ImagesFolder);
                return false;
            }
            RVPicture picture = RVPicture::FromData(f.readAll());
            if (picture.Image().isNull()) {
                *error = QStringLiteral("The picture \"%1\" cannot be read").arg(*path);
                return false;
            }
            const QSize size = item.Control->Size();
            // The size set in the control wins over the picture's own; if either side is zero or
            // less, the picture keeps the size it loaded with.
            if (size.width() > 0 && size.height() > 0) {
                picture.Width = size.width();
                picture.Height = size.height();
            }
            item.StyleNo = rvsPicture;
            item.Text = *path;
            item.Picture = picture;
            item.Control.reset();
        }
    }
    return true;
}

} // namespace

bool ReplaceControlsForPrinting(RVDocument &doc, const TPrintControlSources &sources, QString *error)
{
    QString scratch;
    // Walk writes its message without testing the pointer, so a null error is replaced by a local
    // string.
    QString &err = error ? *error : scratch;
    try {
        // An exception on the way is reported like a missing picture, by false and a message.
        return Walk(doc, sources, &err);
    } catch (const std::exception &e) {
        err = QString::fromUtf8(e.what());
        return false;
    }
}

} // namespace qv
