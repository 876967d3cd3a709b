// libFuzzer driver for the SHG reader: any bytes must be read or refused without a
// crash or a read outside the input; whatever is read must survive a write and a read.

#include "platform/shg/HotSpotBlock.h"
#include "platform/shg/Shg.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    qv::shg::ImportResult result;
    if (!qv::shg::SHGImport(bytes, result))
        return 0;
    QList<qv::shg::BlockHotSpot> spots;
    qv::shg::ParseHotSpotBlock(result.hotSpotBlock, spots);
    if (!result.dib.isEmpty() && result.dib.size() < 4 * 1024 * 1024) {
        const QByteArray again = qv::shg::SHGExport(result.dib, result.hotSpotBlock);
        qv::shg::ImportResult back;
        if (!again.isEmpty() && !qv::shg::SHGImport(again, back))
            __builtin_trap();
    }
    return 0;
}
