#include "platform/images/Resample.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qv::images {

namespace {

constexpr double kSupport = 2.0;
constexpr double kLanczosSupport = 3.0;

double Mitchell(double x)
{
    constexpr double B = 1.0 / 3.0, C = 1.0 / 3.0;
    x = std::fabs(x);
    if (x < 1.0)
        return ((12 - 9 * B - 6 * C) * x * x * x + (-18 + 12 * B + 6 * C) * x * x + (6 - 2 * B)) / 6.0;
    if (x < 2.0)
        return ((-B - 6 * C) * x * x * x + (6 * B + 30 * C) * x * x + (-12 * B - 48 * C) * x + (8 * B + 24 * C)) / 6.0;
    return 0.0;
}

double Lanczos3(double x)
{
    x = std::fabs(x);
    if (x < 1e-9)
        return 1.0;
    if (x >= kLanczosSupport)
        return 0.0;
    const double px = M_PI * x;
    return kLanczosSupport * std::sin(px) * std::sin(px / kLanczosSupport) / (px * px);
}

struct Kernel {
    double (*Fn)(double);
    double Support;
};
constexpr Kernel kMitchell{Mitchell, kSupport};
constexpr Kernel kLanczos{Lanczos3, kLanczosSupport};

// One output sample's taps: source index (-1 beyond the edges when an outer colour is
// used) and normalised weight.
struct Tap {
    int Index;
    float Weight;
};

std::vector<std::vector<Tap>> Taps(int srcSize, int dstSize, bool outer, const Kernel &kernel)
{
    std::vector<std::vector<Tap>> out(static_cast<size_t>(dstSize));
    const double scale = double(srcSize) / dstSize;
    const double widen = std::max(scale, 1.0); // wider kernel when shrinking
    const double radius = kernel.Support * widen;
    for (int d = 0; d < dstSize; ++d) {
        const double centre = (d + 0.5) * scale - 0.5;
        const int lo = int(std::floor(centre - radius)), hi = int(std::ceil(centre + radius));
        double sum = 0;
        std::vector<Tap> &taps = out[size_t(d)];
        for (int s = lo; s <= hi; ++s) {
            const double w = kernel.Fn((s - centre) / widen);
            if (w == 0)
                continue;
            int index = s;
            if (s < 0 || s >= srcSize)
                index = outer ? -1 : std::clamp(s, 0, srcSize - 1);
            taps.push_back({index, float(w)});
            sum += w;
        }
        if (sum != 0)
            for (Tap &t : taps)
                t.Weight = float(t.Weight / sum);
    }
    return out;
}

// Channels as floats, 4 per pixel (b, g, r, a), rows of width pixels.
QImage Resample(const QImage &source, int width, int height, bool outer, QRgb outerColor, QImage::Format format,
                const Kernel &kernel = kMitchell)
{
    if (source.isNull() || width < 1 || height < 1)
        return QImage();
    // RGB32 is read as it is (its alpha bytes are 255): no copy for opaque pictures.
    const QImage src = source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32
                           ? source
                           : source.convertToFormat(QImage::Format_ARGB32);
    const int sw = src.width(), sh = src.height();
    const float oc[4] = {float(qBlue(outerColor)), float(qGreen(outerColor)), float(qRed(outerColor)),
                         float(qAlpha(outerColor))};
    const auto xTaps = Taps(sw, width, outer, kernel);
    const auto yTaps = Taps(sh, height, outer, kernel);

    // Horizontal pass into a float buffer of width x sh.
    std::vector<float> mid(size_t(width) * size_t(sh) * 4);
    for (int y = 0; y < sh; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(src.constScanLine(y));
        float *outLine = &mid[size_t(y) * size_t(width) * 4];
        for (int x = 0; x < width; ++x) {
            float acc[4] = {0, 0, 0, 0};
            for (const Tap &t : xTaps[size_t(x)]) {
                if (t.Index < 0) {
                    for (int c = 0; c < 4; ++c)
                        acc[c] += oc[c] * t.Weight;
                    continue;
                }
                const QRgb p = line[t.Index];
                acc[0] += qBlue(p) * t.Weight;
                acc[1] += qGreen(p) * t.Weight;
                acc[2] += qRed(p) * t.Weight;
                acc[3] += qAlpha(p) * t.Weight;
            }
            std::copy(acc, acc + 4, outLine + size_t(x) * 4);
        }
    }
    // Vertical pass.
    QImage result(width, height, QImage::Format_ARGB32);
    auto clampByte = [](float v) { return int(std::lround(std::clamp(v, 0.0f, 255.0f))); };
    for (int y = 0; y < height; ++y) {
        QRgb *outLine = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < width; ++x) {
            float acc[4] = {0, 0, 0, 0};
            for (const Tap &t : yTaps[size_t(y)]) {
                const float *p = t.Index < 0 ? oc : &mid[(size_t(t.Index) * size_t(width) + size_t(x)) * 4];
                for (int c = 0; c < 4; ++c)
                    acc[c] += p[c] * t.Weight;
            }
            outLine[x] = qRgba(clampByte(acc[2]), clampByte(acc[1]), clampByte(acc[0]), clampByte(acc[3]));
        }
    }
    return format == QImage::Format_ARGB32 ? result : result.convertToFormat(format);
}

} // namespace

QImage MitchellResample(const QImage &source, int width, int height)
{
    // 24 bits: transparency is dropped first, as the page editor shows resized images opaque.
    if (source.isNull())
        return QImage();
    return Resample(source.convertToFormat(QImage::Format_RGB32), width, height, false, 0, QImage::Format_RGB888);
}

void MitchellResampleInPlace(QImage &image, int width, int height) { image = MitchellResample(image, width, height); }

QImage LanczosResample(const QImage &source, int width, int height)
{
    if (source.isNull())
        return QImage();
    return Resample(source.convertToFormat(QImage::Format_RGB32), width, height, false, 0, QImage::Format_RGB888, kLanczos);
}

QImage MitchellStretch(const QImage &source, int width, int height, QRgb outerColor)
{
    return Resample(source, width, height, true, outerColor, QImage::Format_ARGB32);
}

} // namespace qv::images
