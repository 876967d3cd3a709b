// The SHG reader: any bytes must be read or refused without a crash or a read outside the
// input; what is read must convert to a picture or be refused, and survive a write and a read.

#include "FuzzTarget.h"

#include "platform/images/Images.h"
#include "platform/shg/HotSpotBlock.h"
#include "platform/shg/Shg.h"

#include <cstdlib>

QV_FUZZ_TARGET(shg)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    qv::shg::ImportResult result;
    if (!qv::shg::SHGImport(bytes, result))
        return;
    QList<qv::shg::BlockHotSpot> spots;
    qv::shg::ParseHotSpotBlock(result.hotSpotBlock, spots);
    // Small pictures only: a damaged size may name a huge one, which is sound but slow.
    if (!result.dib.isEmpty() && result.dib.size() < 4 * 1024 * 1024) {
        qv::images::PackedDibToImage(result.dib);
        const QByteArray again = qv::shg::SHGExport(result.dib, result.hotSpotBlock);
        qv::shg::ImportResult back;
        if (!again.isEmpty() && !qv::shg::SHGImport(again, back))
            std::abort(); // what we wrote ourselves must read back
    }
}
