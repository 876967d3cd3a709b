#pragma once
// Exchange of hotspot images with WinHelp's SHG format: the hidden hotspot table both
// dialogs keep, building the hotspot block from it and back, writing an SHG file beside
// the image and reading one for the insert-image preview.

#include "dialogs/HotSpots.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

namespace qv {

// The 8-column grid: row 0 is the header, row r holds hotspot r - 1.
class THotSpotTable {
public:
    enum Column { colNr, colMacro, colLeft, colTop, colRight, colBottom, colID, colType, ColumnCount };
    THotSpotTable() { Reset(0); }
    static QStringList Header();
    void Reset(int hotspots); // header plus that many empty rows
    int RowCount() const { return int(m_rows.size()); }
    QString Cell(int column, int row) const { return m_rows.value(row).value(column); }
    void SetCell(int column, int row, const QString &text) { m_rows[row][column] = text; }

private:
    QList<QStringList> m_rows;
};

// The file the help refers to: the image's name with its last three characters
// replaced by "shg" ("my.photo.png" gives "my.photo.shg").
QString ShgFileNameFor(const QString &imageName);

// The editor's rows: Hint, X, Y, X + Width, Y + Height, the row number and the jump kind.
void FillHotSpotTable(const THotSpots &spots, THotSpotTable &table);

// The block of the table's rows. Coordinates are held to 0 ... 65535; strings are put in
// the code page. Throws qv::Exception for a non-numeric number cell or a text the code
// page cannot hold (named in the message).
QByteArray HotSpotBlockFromTable(const THotSpotTable &table, int codePage);

// Builds the block, exports it with the DIB and writes the file through a temporary
// name. False with a reason when the export or the writing fails (nothing is left
// behind); throws as HotSpotBlockFromTable does.
bool WriteShgFile(const QString &path, const THotSpotTable &table, const QByteArray &dib, int codePage,
                  QString &error);

// The whole file, or empty when it cannot be read.
QByteArray ReadSHGFile(const QString &path);

// The block into the table and the working list (Width and Height hold the right and
// bottom edges there). A block whose counts, offsets or strings leave its own size
// gives an empty table and list and a log line; false then.
bool GetSegInfos(const QByteArray &block, THotSpotTable &table, THotSpots &list, int codePage);

// What the preview of an SHG file shows.
struct ShgPreview {
    QImage picture;    // the bitmap, or the drawn metafile, or a framed placeholder
    bool isBitmap = false;
    QByteArray dib;    // held until the next preview
    QString problem;   // why the metafile could not be drawn, for the author; empty when it was
};

// Reads an SHG file's bytes: the bitmap (else the metafile) into the preview, the hotspots
// into table and list. False, with all of them emptied, when the bytes cannot be read.
bool PreviewShgBytes(const QByteArray &bytes, ShgPreview &preview, THotSpotTable &table, THotSpots &list,
                     int codePage);

// A metafile drawn by wmf2gd at the placeable header's size; a framed placeholder of
// that size and a log line when the converter is missing or fails; *problem holds the full
// message when the converter's input could not be written.
QImage MetafileToImage(const QByteArray &placeableHeader, const QByteArray &metafile, QString *problem = nullptr);

// The PNG that replaces a chosen SHG file: the chosen name with its last three
// characters replaced by "png".
QString PngFileNameForShg(const QString &shgPath);

// Test hook: the converter program (empty restores "wmf2gd").
void SetMetafileConverter(const QString &program);

} // namespace qv
