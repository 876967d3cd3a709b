#include "platform/system/CodePages.h"
#include "platform/system/Exception.h"

#include <QMutex>
#include <QMutexLocker>
#include <cerrno>
#include <iconv.h>
#include <map>

namespace qv {
namespace {

const char *iconvName(int cp)
{
    switch (cp) {
    case 874: return "CP874";
    case 932: return "CP932";
    case 936: return "CP936";
    case 949: return "CP949";
    case 950: return "CP950";
    case 1250: return "CP1250";
    case 1251: return "CP1251";
    case 1252: return "CP1252";
    case 1253: return "CP1253";
    case 1254: return "CP1254";
    case 1255: return "CP1255";
    case 1256: return "CP1256";
    case 1257: return "CP1257";
    case 1258: return "CP1258";
    case 866: return "CP866";
    case 864: return "IBM864";
    case 858: return "IBM858";
    case 1361: return "JOHAB";
    case 20936: return "GB2312";
    case 20127: return "ASCII";
    case 28591: return "ISO-8859-1";
    case 65001: return "UTF-8";
    default: return nullptr;
    }
}

// iconv descriptors are costly to open; keep one per direction and code page.
struct Converter {
    iconv_t cd = reinterpret_cast<iconv_t>(-1);
    QMutex mutex;
    Converter() = default;
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;
    ~Converter()
    {
        if (cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(cd);
    }
};

Converter &converter(int cp, bool toWide)
{
    static QMutex mapMutex;
    static std::map<std::pair<int, bool>, std::unique_ptr<Converter>> cache;
    QMutexLocker lock(&mapMutex);
    auto &slot = cache[{cp, toWide}];
    if (!slot) {
        const char *name = iconvName(cp);
        if (!name)
            throw Exception(QStringLiteral("Code page %1 is not supported").arg(cp));
        slot = std::make_unique<Converter>();
        slot->cd = toWide ? iconv_open("UTF-16LE", name) : iconv_open(name, "UTF-16LE");
        if (slot->cd == reinterpret_cast<iconv_t>(-1)) {
            slot.reset();
            throw Exception(QStringLiteral("Code page %1 is not available on this system").arg(cp));
        }
    }
    return *slot;
}

} // namespace

bool IsSupportedCodePage(int codePage) { return iconvName(codePage) != nullptr; }

QByteArray WideToCodePage(const QString &text, int codePage, bool *lossy)
{
    if (lossy)
        *lossy = false;
    if (text.isEmpty())
        return {};
    Converter &c = converter(codePage, false);
    QMutexLocker lock(&c.mutex);
    iconv(c.cd, nullptr, nullptr, nullptr, nullptr);

    QByteArray out;
    out.reserve(text.size() * 2);
    const char16_t *src = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype n = text.size();
    qsizetype i = 0;
    char buf[4096];
    while (i < n) {
        // Convert one run at a time; on a character that does not fit, emit '?' and skip
        // it (both halves of a surrogate pair).
        char *inp = reinterpret_cast<char *>(const_cast<char16_t *>(src + i));
        size_t inLeft = size_t(n - i) * 2;
        char *outp = buf;
        size_t outLeft = sizeof buf;
        const size_t r = iconv(c.cd, &inp, &inLeft, &outp, &outLeft);
        out.append(buf, qsizetype(outp - buf));
        i = n - qsizetype(inLeft / 2);
        if (r == size_t(-1)) {
            if (errno == E2BIG)
                continue;
            // EILSEQ or EINVAL (a lone surrogate at the end)
            out.append('?');
            if (lossy)
                *lossy = true;
            const bool pair = QChar::isHighSurrogate(src[i]) && i + 1 < n && QChar::isLowSurrogate(src[i + 1]);
            i += pair ? 2 : 1;
            iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    // Flush any shift state.
    char *outp = buf;
    size_t outLeft = sizeof buf;
    iconv(c.cd, nullptr, nullptr, &outp, &outLeft);
    out.append(buf, qsizetype(outp - buf));
    return out;
}

QString CodePageToWide(const QByteArray &bytes, int codePage)
{
    if (bytes.isEmpty())
        return {};
    Converter &c = converter(codePage, true);
    QMutexLocker lock(&c.mutex);
    iconv(c.cd, nullptr, nullptr, nullptr, nullptr);

    QString out;
    out.reserve(bytes.size());
    char *inp = const_cast<char *>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    char buf[8192];
    // Code pages with combining marks (1255, 1258) hold the last character back until they
    // know no mark follows; only a flush gives it out.
    auto flush = [&] {
        char *outp = buf;
        size_t outLeft = sizeof buf;
        iconv(c.cd, nullptr, nullptr, &outp, &outLeft);
        out.append(QString::fromUtf16(reinterpret_cast<const char16_t *>(buf), qsizetype(outp - buf) / 2));
    };
    while (inLeft > 0) {
        char *outp = buf;
        size_t outLeft = sizeof buf;
        const size_t r = iconv(c.cd, &inp, &inLeft, &outp, &outLeft);
        out.append(QString::fromUtf16(reinterpret_cast<const char16_t *>(buf), qsizetype(outp - buf) / 2));
        if (r == size_t(-1)) {
            if (errno == E2BIG)
                continue;
            // An invalid or truncated sequence: one replacement character per bad byte, after
            // whatever the converter still held. The C library's Korean converter may already
            // have stepped over the bad pair, up to the end of the input: nothing is left to skip.
            flush();
            out.append(QChar(0xFFFD));
            if (inLeft > 0) {
                ++inp;
                --inLeft;
            }
        }
    }
    flush();
    return out;
}

bool FitsCodePage(const QString &text, int codePage)
{
    bool lossy = false;
    WideToCodePage(text, codePage, &lossy);
    return !lossy;
}

QString CharactersNotIn(const QString &text, int codePage)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A character outside the basic plane is its two halves together.
        const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString c = text.mid(i, n);
        i += n - 1;
        if (!out.contains(c) && !FitsCodePage(c, codePage))
            out += c;
    }
    return out;
}

} // namespace qv
