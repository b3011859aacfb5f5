// CRC-32 by zlib, for the Windows build, which has no libdeflate. zlib counts in unsigned int,
// so a longer buffer goes in pieces.
#include <zlib.h>

#include "yenc/Crc32.h"

uint32_t Crc32Update(uint32_t Crc, const uint8_t* Bytes, size_t Count)
{
    constexpr size_t Piece = size_t{1} << 30;
    uLong Value = Crc;
    while (Count > 0) {
        size_t Now = Count < Piece ? Count : Piece;
        Value = crc32(Value, Bytes, static_cast<uInt>(Now));
        Bytes += Now;
        Count -= Now;
    }
    return static_cast<uint32_t>(Value);
}
