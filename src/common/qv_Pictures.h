#pragma once
// Picture files converted between BMP, JPEG, PNG and GIF, one file at a time, for the
// compilers (WinHelp wants BMP), the save-image tool and the PDF and document output.
//
// An empty destination means the source name with the target extension ("bmp", "jpg",
// "png", "gif") in place of its own. Outputs are written to a temporary file and renamed
// into place, so a failed conversion never leaves a partial file. Functions returning
// bool log "<name> exception: <reason>" and return false on failure; the void ones raise
// qv::Exception, as their callers expect.

#include <QString>

class QImage;

namespace qv {

// The name with its extension replaced by newExt (no dot); a name without extension gets
// "." + newExt. Only the last path element is looked at ("a.d/pic" -> "a.d/pic.bmp").
QString ChangeFileExt3(const QString &fileName, const QString &newExt);

// The extension in upper case without the dot ("photo.jpeg" -> "JPEG"); empty when the
// name has none.
QString GetFileExtUpper(const QString &fileName);

void ConvertBmpToPng(const QString &source, const QString &destination = {});
void ConvertBmpToGif(const QString &source, const QString &destination = {});
void ConvertGifToBmp(const QString &source, const QString &destination = {});

// Any readable picture to JPEG; the destination is required. False when the source is
// missing.
bool ConvertBmpToJpg(const QString &source, const QString &destination);
bool ConvertJpgToBmp(const QString &source, const QString &destination = {});
bool ConvertJpgToPng(const QString &source, const QString &destination = {});
bool ConvertJpgToGif(const QString &source, const QString &destination = {});
bool ConvertPngToBmp(const QString &source, const QString &destination = {});
bool ConvertPngToJpg(const QString &source, const QString &destination = {});
// Same result as ConvertPngToJpg; the destination is required.
bool ConvertPngToJpgViaBmp(const QString &source, const QString &destination);
bool ConvertPngToGif(const QString &source, const QString &destination = {});
bool ConvertGifToJpg(const QString &source, const QString &destination = {});
bool ConvertGifToPng(const QString &source, const QString &destination = {});

// The BMP that the WinHelp compiler can use for folder/name: a BMP source comes back as
// it is; any other picture is converted to a BMP beside it (name with "bmp" in place of
// its extension), which is returned. On failure it logs "ConvertGraphic exception: ...",
// puts the reason into *error (when given) and returns empty text.
QString ConvertGraphic(const QString &folder, const QString &name, QString *error = nullptr);

// Writes a picture as a GIF (first frame, 256 colours at most). Raises qv::Exception when
// the file cannot be written or the build has no GIF encoder.
void WriteGifFile(const QImage &image, const QString &fileName);
bool GifWritingAvailable();

} // namespace qv
