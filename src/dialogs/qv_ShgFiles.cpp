/*
 * Converts between SHG hotspot graphics and a picture with an editable table of hotspots. For
 * reading, PreviewShgBytes splits the file's bytes into picture and hotspot block, turns a bitmap
 * or metafile into a QImage, and lets GetSegInfos fill the table and the working list. For
 * writing, WriteShgFile goes the other way, from table to block, and packs the block with a
 * bitmap. Metafiles are drawn by an external converter program, whose name is the one piece of
 * state shared between calls.
 */
#include "dialogs/qv_ShgFiles.h"

#include "platform/images/Images.h"
#include "platform/shg/HotSpotBlock.h"
#include "platform/shg/Shg.h"
#include "platform/system/CodePages.h"
#include "platform/system/Exception.h"
#include "platform/system/Log.h"
#include "platform/system/Process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include "platform/system/CheckedFile.h"
#include <QTemporaryDir>

#include <algorithm>

namespace qv {

namespace {

// Empty means that MetafileToImage starts "wmf2gd".
QString g_converter;

// Numbers out of range are pulled to the nearest 16-bit value, so "-5" gives 0 and "70000" gives
// 65535. An empty cell or other text throws, naming row and column.
uint16_t ClampCoordinate(const QString &cell, int row, const QString &column)
{
    bool ok = false;
    const qlonglong v = cell.trimmed().toLongLong(&ok);
    if (!ok)
        throw Exception(QStringLiteral("'%1' is not a valid integer value (row %2, %3)").arg(cell).arg(row).arg(column));
    return static_cast<uint16_t>(std::clamp<qlonglong>(v, 0, 65535));
}

// Throws when a character does not exist in the code page, so that no altered macro or ID reaches
// the file.
QByteArray Encode(const QString &text, int codePage)
{
    bool lossy = false;
    const QByteArray bytes = WideToCodePage(text, codePage, &lossy);
    if (lossy)
        throw Exception(QStringLiteral("The text \"%1\" cannot be written in code page %2").arg(text).arg(codePage));
    return bytes;
}

} // namespace

QStringList THotSpotTable::Header()
{
    return {QStringLiteral("Nr."), QStringLiteral("Macro/Jump"), QStringLiteral("Left"), QStringLiteral("Top"),
            QStringLiteral("Right"), QStringLiteral("Bottom"), QStringLiteral("ID"), QStringLiteral("Type")};
}

// Row 0 is the header, so hotspot i sits in row i + 1, and Reset(0) leaves the header alone.
void THotSpotTable::Reset(int hotspots)
{
    m_rows.clear();
    m_rows.append(Header());
    for (int i = 0; i < hotspots; ++i)
        m_rows.append(QStringList(ColumnCount, QString()));
}

// Replaces the last three characters, so "map.bmp" becomes "map.shg"; a name shorter than that
// gets the extension appended, "ab" becoming "ab.shg".
QString ShgFileNameFor(const QString &imageName)
{
    if (imageName.size() < 3)
        return imageName + QStringLiteral(".shg");
    return imageName.left(imageName.size() - 3) + QStringLiteral("shg");
}

QString PngFileNameForShg(const QString &shgPath)
{
    // The lower bound matters because QString::left returns the whole string for a negative
    // length.
    return shgPath.left(std::max<qsizetype>(0, shgPath.size() - 3)) + QStringLiteral("png");
}

// Expects real widths and heights in the list: X 10 and Width 30 give Right 40. A list filled by
// GetSegInfos does not fit here, since its Width already holds the right edge.
void FillHotSpotTable(const THotSpots &spots, THotSpotTable &table)
{
    table.Reset(spots.Count());
    for (int i = 0; i < spots.Count(); ++i) {
        const THotSpot &s = spots.Items(i);
        const int row = i + 1;
        table.SetCell(THotSpotTable::colNr, row, QString::number(row));
        table.SetCell(THotSpotTable::colMacro, row, s.Hint);
        table.SetCell(THotSpotTable::colLeft, row, QString::number(s.X()));
        table.SetCell(THotSpotTable::colTop, row, QString::number(s.Y()));
        table.SetCell(THotSpotTable::colRight, row, QString::number(s.X() + s.Width()));
        table.SetCell(THotSpotTable::colBottom, row, QString::number(s.Y() + s.Height()));
        table.SetCell(THotSpotTable::colID, row, QString::number(row));
        table.SetCell(THotSpotTable::colType, row, QString::number(s.ID));
    }
}

// The first cell that cannot be converted throws, so a block is built only from a table whose rows
// all passed.
QByteArray HotSpotBlockFromTable(const THotSpotTable &table, int codePage)
{
    QList<shg::BlockHotSpot> spots;
    for (int row = 1; row < table.RowCount(); ++row) {
        shg::BlockHotSpot s;
        s.left = ClampCoordinate(table.Cell(THotSpotTable::colLeft, row), row, QStringLiteral("Left"));
        s.top = ClampCoordinate(table.Cell(THotSpotTable::colTop, row), row, QStringLiteral("Top"));
        s.right = ClampCoordinate(table.Cell(THotSpotTable::colRight, row), row, QStringLiteral("Right"));
        s.bottom = ClampCoordinate(table.Cell(THotSpotTable::colBottom, row), row, QStringLiteral("Bottom"));
        s.macro = Encode(table.Cell(THotSpotTable::colMacro, row), codePage);
        s.id = Encode(table.Cell(THotSpotTable::colID, row), codePage);
        bool ok = false;
        const int type = table.Cell(THotSpotTable::colType, row).trimmed().toInt(&ok);
        if (!ok)
            throw Exception(QStringLiteral("'%1' is not a valid integer value (row %2, Type)")
                                .arg(table.Cell(THotSpotTable::colType, row))
                                .arg(row));
        // The type is stored unsigned; a negative number becomes 0 instead of wrapping round to a
        // huge value.
        s.type = static_cast<uint32_t>(std::max(0, type));
        spots.append(s);
    }
    return shg::BuildHotSpotBlock(spots);
}

// Failures come back in two ways: a bad table cell throws from HotSpotBlockFromTable, before the
// file is opened, while packing and writing errors return false with the text in error.
bool WriteShgFile(const QString &path, const THotSpotTable &table, const QByteArray &dib, int codePage, QString &error)
{
    const QByteArray block = HotSpotBlockFromTable(table, codePage);
    QString why;
    const QByteArray bytes = shg::SHGExport(dib, block, shg::Packing::RunLength, &why);
    if (bytes.isEmpty()) {
        error = QStringLiteral("The SHG file %1 cannot be made: %2").arg(path, why);
        return false;
    }
    CheckedFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        error = QStringLiteral("The SHG file %1 cannot be written: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

// A file that cannot be opened and an empty file both give an empty array, so callers cannot tell
// them apart.
QByteArray ReadSHGFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool GetSegInfos(const QByteArray &block, THotSpotTable &table, THotSpots &list, int codePage)
{
    // Both outputs are cleared before parsing, so a block that cannot be parsed leaves no hotspots
    // from an earlier call.
    table.Reset(0);
    list.Clear();
    QList<shg::BlockHotSpot> spots;
    QString why;
    if (!shg::ParseHotSpotBlock(block, spots, &why)) {
        LogLine(QStringLiteral("GetSegInfos: ") + why);
        return false;
    }
    table.Reset(int(spots.size()));
    for (int i = 0; i < spots.size(); ++i) {
        const auto &s = spots[i];
        const int row = i + 1;
        // A hotspot without a macro gets an empty cell; the ID below is treated the same way.
        const QString macro = s.hasMacro ? CodePageToWide(s.macro, codePage) : QString();
        table.SetCell(THotSpotTable::colNr, row, QString::number(row));
        table.SetCell(THotSpotTable::colMacro, row, macro);
        table.SetCell(THotSpotTable::colLeft, row, QString::number(s.left));
        table.SetCell(THotSpotTable::colTop, row, QString::number(s.top));
        table.SetCell(THotSpotTable::colRight, row, QString::number(s.right));
        table.SetCell(THotSpotTable::colBottom, row, QString::number(s.bottom));
        table.SetCell(THotSpotTable::colID, row, s.hasId ? CodePageToWide(s.id, codePage) : QString());
        table.SetCell(THotSpotTable::colType, row, QString::number(s.type));
        // The working list carries the right and bottom edges in Width and Height.
        THotSpot &h = list.Add();
        h.SetX(s.left);
        h.SetY(s.top);
        // For a hotspot from 10 to 40 this stores 40, not the width of 30.
        h.SetWidth(s.right);
        h.SetHeight(s.bottom);
        h.Hint = macro;
        h.ContextString = macro;
        // The type goes into both fields; FillHotSpotTable takes its Type column from ID.
        h.JumpType = int(s.type);
        h.ID = int(s.type);
    }
    return true;
}

void SetMetafileConverter(const QString &program) { g_converter = program; }

// Returns an image in every case: the converter's drawing, or a crossed white box of the same
// limits when any step fails. Only a failed write of the temporary input is reported through
// problem; other failures are just logged.
QImage MetafileToImage(const QByteArray &placeableHeader, const QByteArray &metafile, QString *problem)
{
    // Reads a little-endian 16-bit value, or 0 where the header is too short.
    auto u16 = [&](int at) {
        return placeableHeader.size() >= at + 2
            ? int(uint8_t(placeableHeader[at]) | (uint8_t(placeableHeader[at + 1]) << 8)) : 0;
    };
    // The size is the difference of opposite edges: 100 and 420 give 320. Equal or reversed edges
    // give 1, so the placeholder always has a valid size, and 4000 caps the memory it can take.
    const int width = std::clamp(u16(10) - u16(6), 1, 4000);
    const int height = std::clamp(u16(12) - u16(8), 1, 4000);
    const QString program = g_converter.isEmpty() ? QStringLiteral("wmf2gd") : g_converter;
    // The directory and both files vanish when this object goes out of scope, so the result must
    // be loaded into memory before returning.
    QTemporaryDir dir;
    if (dir.isValid()) {
        const QString in = dir.filePath(QStringLiteral("picture.wmf"));
        const QString out = dir.filePath(QStringLiteral("picture.png"));
        QString error;
        if (!WriteFileBytes(in, placeableHeader + metafile, &error, FileSync::Intermediate)) {
            // A full temporary disk: the author is told, as a missing converter is not.
            LogLine(QStringLiteral("SHG metafile preview: ") + error);
            if (problem)
                *problem = error;
        } else {
            QProcess p;
            p.start(program, {QStringLiteral("-t"), QStringLiteral("png"), QStringLiteral("--maxwidth=%1").arg(width),
                              QStringLiteral("--maxheight=%1").arg(height), QStringLiteral("-o"), FileArgument(out),
                              FileArgument(in)});
            // A converter that cannot be started also ends up here with false, but is then not
            // running and needs no kill.
            if (p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) {
                QImage img(out);
                if (!img.isNull())
                    return img;
            } else if (p.state() != QProcess::NotRunning) {
                // Still running after 20 seconds. The short wait lets the process end before its
                // QProcess object and the temporary directory are destroyed.
                p.kill();
                p.waitForFinished(2000);
            }
        }
    }
    LogLine(QStringLiteral("SHG metafile preview: %1 could not draw the metafile, a placeholder is shown").arg(program));
    QImage placeholder(width, height, QImage::Format_RGB32);
    placeholder.fill(Qt::white);
    QPainter painter(&placeholder);
    painter.setPen(QPen(Qt::darkGray, 1));
    // A one-pixel outline reaches one pixel beyond the given size, so for a width of 320 the 319
    // puts the right edge on the last column.
    painter.drawRect(0, 0, width - 1, height - 1);
    painter.drawLine(0, 0, width - 1, height - 1);
    painter.drawLine(0, height - 1, width - 1, 0);
    return placeholder;
}

// Everything is reset first, so a false result leaves an empty preview, table and list. A bitmap
// that cannot be decoded fails the call, whereas a metafile always yields a picture.
bool PreviewShgBytes(const QByteArray &bytes, ShgPreview &preview, THotSpotTable &table, THotSpots &list, int codePage)
{
    preview = ShgPreview();
    table.Reset(0);
    list.Clear();
    shg::ImportResult result;
    QString why;
    if (bytes.isEmpty() || !shg::SHGImport(bytes, result, &why)) {
        LogLine(QStringLiteral("PreviewShgFile: ") + (why.isEmpty() ? QStringLiteral("the file is empty") : why));
        return false;
    }
    if (!result.dib.isEmpty()) {
        const QImage image = images::PackedDibToImage(result.dib, &why);
        if (image.isNull()) {
            LogLine(QStringLiteral("PreviewShgFile: ") + why);
            return false;
        }
        preview.picture = image;
        preview.isBitmap = true;
        // The packed bitmap is kept beside the decoded image, in the form WriteShgFile takes as
        // dib.
        preview.dib = result.dib;
    } else {
        preview.picture = MetafileToImage(result.placeableHeader, result.metafile, &preview.problem);
    }
    // The result is not checked: an unreadable hotspot block is logged by GetSegInfos, and the
    // picture is still shown with an empty table.
    if (!result.hotSpotBlock.isEmpty())
        GetSegInfos(result.hotSpotBlock, table, list, codePage);
    return true;
}

} // namespace qv
