#include "Fixtures.h"
#include "platform/richtext/RichViewEdit.h"

#include <QBuffer>
#include <QImage>

namespace qv::test {

void TestButton::Register()
{
    RVControlRegistry::Instance().RegisterClass(kClass, [] { return std::make_unique<TestButton>(); });
}

int UndoSteps(RichViewEdit &ed)
{
    int n = 0;
    while (ed.document()->isUndoAvailable()) {
        ed.Undo();
        ++n;
    }
    for (int i = 0; i < n; ++i)
        ed.Redo();
    return n;
}

QByteArray PngBytes(int w, int h, QRgb color)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(color);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "png");
    return bytes;
}

QByteArray ForeignBody()
{
    QByteArray b;
    for (int i = 0; i < 64; ++i)
        b.append(char((i * 37 + 11) & 0xFF));
    return b;
}

RVDocument MakeFullDocument()
{
    TestButton::Register();
    auto style = std::make_shared<RVStyle>(RVStyle::MakeScrollSheet());
    RVDocument doc(style);
    doc.Layout.LeftMargin = 12;
    doc.Layout.Color = 0xFFEEDD;

    doc.AddNL(QStringLiteral("Heading text"), 1, 2);
    doc.AddNL(QStringLiteral("Plain "), 0, 0);
    doc.AddNL(QStringLiteral("link"), 4, -1);
    doc.GetItem(doc.ItemCount() - 1).Tag = QStringLiteral("17");
    doc.AddNL(QStringLiteral("link"), 4, -1);
    doc.GetItem(doc.ItemCount() - 1).Tag = QStringLiteral("18"); // same style, other tag
    doc.AddNL(QStringLiteral(" Unicode \u266A\u0416"), 11, -1);
    RVItem br = RVItem::MakeText(QStringLiteral("after a line break"), 0, 0, false);
    br.LineBreak = true;
    br.Checkpoint = RVCheckpoint{QStringLiteral("anchor1"), QStringLiteral("cp-tag"), true};
    br.ExtraInt[rvepSpacing] = 3;
    br.ExtraStr[rvespHint] = QStringLiteral("hint");
    doc.AddItem(br);
    doc.AddTab(0, -1);
    doc.AddNL(QStringLiteral("after tab"), 0, -1);

    doc.AddListMarker(0, 0, 1, 1);
    doc.AddNL(QStringLiteral("bullet item"), 0, -1);
    doc.AddBreak(0, RVBreakInfo{2, 0x808080, 0});
    doc.AddPageBreak(0);

    RVPicture pic = RVPicture::FromData(PngBytes(8, 6, qRgb(255, 0, 0)), "png");
    doc.AddPicture(QStringLiteral("red.png"), pic, 0, rvvaMiddle);
    RVPicture hot = RVPicture::FromData(PngBytes(4, 4, qRgb(0, 0, 255)), "png");
    hot.Width = 20;
    doc.AddHotPicture(QStringLiteral("blue.png"), hot, -1);
    doc.GetItem(doc.ItemCount() - 1).Tag = QStringLiteral("42");

    auto b1 = std::make_unique<TestButton>();
    b1->SetProperty(QStringLiteral("Caption"), QStringLiteral("Go"));
    b1->SetProperty(QStringLiteral("Macro"), QByteArray("JumpId(`a')"));
    doc.AddControl(QStringLiteral("Go"), std::move(b1), 0);
    auto panel = RVControlRegistry::Instance().Create(QStringLiteral("TzelButtonPanel"));
    panel->SetProperty(QStringLiteral("HHType"), QByteArray("ShortCut"));
    panel->SetProperty(QStringLiteral("Lines"), QStringList{QStringLiteral("<OBJECT>"), QStringLiteral("</OBJECT>")});
    panel->SetProperty(QStringLiteral("Width"), qlonglong(60));
    doc.AddControl(QStringLiteral("ShortCut"), std::move(panel), -1);
    doc.AddControl(QString(), std::make_unique<RVOpaqueControl>(QStringLiteral("TSomethingForeign"), ForeignBody()), -1);

    auto table = std::make_unique<RVTable>(3, 3);
    table->BestWidth = -100;
    table->CellPadding = 4;
    table->ExtraStr[1] = QStringLiteral("table extra");
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            RVTableCell *cell = table->Cell(r, c);
            cell->Doc.SetStyle(style);
            cell->Doc.AddNL(QStringLiteral("cell %1,%2").arg(r).arg(c), 0, 0);
        }
    table->Cell(0, 0)->Color = 0x00FFFF;
    table->Cell(0, 0)->BestWidth = 120;
    table->MergeCells(1, 1, 2, 2);
    RVTableCell *merged = table->Cell(1, 1);
    merged->Doc.AddPicture(QStringLiteral("nested.png"), RVPicture::FromData(PngBytes(3, 3, qRgb(0, 255, 0)), "png"), -1);
    merged->Doc.AddNL(QStringLiteral("second paragraph in cell"), 2, 0);
    merged->VisibleBorders = rvcbLeft | rvcbTop;
    doc.AddTable(std::move(table), 0);
    doc.AddNL(QStringLiteral("Closing paragraph"), 0, 3);
    return doc;
}

} // namespace qv::test
