#pragma once
// Reader and writer of WinHelp segmented-hypergraphics (".shg", ".mrb") files, written
// from the published description of the format: a picture directory, pictures (device-
// dependent or device-independent bitmaps, or metafiles) in one of four packings
// (none, run-length, LZ77, LZ77 then run-length), each with optional hotspot data.
//
// Our hotspot kinds map onto the format's hotspot types as follows (the format has no
// internet or hint hotspot): topic = invisible topic jump, popup = invisible popup jump,
// macro = invisible macro, internet address = invisible macro ExecFile("address"),
// hint = invisible macro holding the hint. The exact kinds are kept, after the macro
// strings, in the macro data area the format leaves to "other data", under the marker
// "QVKIND", so that writing and reading again returns every kind.

#include <QByteArray>
#include <QString>

namespace qv::shg {

enum class Packing { None = 0, RunLength = 1, Lz77 = 2, Both = 3 };

struct ImportResult {
    QByteArray dib;             // packed DIB: BITMAPINFOHEADER, colour table, bottom-up rows
    QByteArray metafile;        // Windows metafile bits, without a placeable header
    QByteArray placeableHeader; // 22 bytes for the metafile, empty without one
    QByteArray hotSpotBlock;    // the system's hotspot block, empty without hotspots
};

// Reads the first bitmap and the first metafile of the file, and the hotspots of the
// first picture that has any. False (with a reason) when the bytes are not a readable
// SHG file or hold neither picture; nothing outside `bytes` is ever read.
bool SHGImport(const QByteArray &bytes, ImportResult &result, QString *error = nullptr);

// A complete SHG file of one bitmap picture with the block's hotspots; an empty block
// writes none. Empty (with a reason) when the DIB or the block cannot be read.
QByteArray SHGExport(const QByteArray &dib, const QByteArray &hotSpotBlock,
                     Packing packing = Packing::RunLength, QString *error = nullptr);

// The context-name hash of the help compiler (the hash of the empty name is 1).
uint32_t ContextHash(const QByteArray &name);

} // namespace qv::shg
