#pragma once
// Resampling of page pictures to the size an author gave them: the Mitchell filter
// (B = C = 1/3) with its usual support of 2, or Lanczos-3, separably in both directions.

#include <QImage>
#include <QRgb>

namespace qv::images {

// The picture at the new size as 24 bits per pixel (RGB888). Samples beyond the edges
// repeat the edge pixels, so a one-colour picture keeps its colour exactly. A null or
// empty picture, or a size below 1, gives a null image.
QImage MitchellResample(const QImage &source, int width, int height);
// The same, replacing the picture.
void MitchellResampleInPlace(QImage &image, int width, int height);

// The same with the Lanczos filter of radius 3 (sharper; its negative lobes may ring at
// hard edges, clamped to the byte range). 24 bits per pixel.
QImage LanczosResample(const QImage &source, int width, int height);

// The whole picture stretched onto a 32-bit picture of the size, with samples beyond the
// source's edges taking the outer colour (the page's background shows through there).
QImage MitchellStretch(const QImage &source, int width, int height, QRgb outerColor);

} // namespace qv::images
