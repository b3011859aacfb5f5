// CRC-32 by libdeflate, which folds with carry-less multiplication where the processor has it.
#include <libdeflate.h>

#include "yenc/Crc32.h"

uint32_t Crc32Update(uint32_t Crc, const uint8_t* Bytes, size_t Count)
{
    // libdeflate answers a null buffer with the start value, whatever the CRC so far.
    if (Count == 0)
        return Crc;
    return libdeflate_crc32(Crc, Bytes, Count);
}
