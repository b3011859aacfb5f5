// The CRC-32 of yEnc's crc32 and pcrc32 fields: the standard one (reflected polynomial
// 0xEDB88320, all ones in and out), as zlib's crc32 computes it.
#pragma once

#include <cstddef>
#include <cstdint>

// The CRC after Count more bytes; 0 is the CRC of no bytes, the start value.
uint32_t Crc32Update(uint32_t Crc, const uint8_t* Bytes, size_t Count);
// The CRC of A followed by B, from the CRC of each and the length of B: the parts' CRCs of a
// multi-part file make its whole CRC without reading it again.
uint32_t Crc32Combine(uint32_t CrcA, uint32_t CrcB, uint64_t LengthB);
