#include "binhex/Crc16.h"

namespace {

// Slicing by eight: Values[J][N] is the CRC register after byte N and J zero bytes, shifted in
// from a zero register. By linearity the CRC of eight bytes is the XOR of the eight entries of
// their bytes (the register going in folded into the first two), so the eight lookups of a step
// do not wait on one another as a byte-at-a-time table's chain does.
struct CrcTables {
    uint16_t Values[8][256];
};

constexpr CrcTables MakeCrcTables()
{
    CrcTables Tables{};
    for (uint32_t N = 0; N < 256; ++N) {
        uint32_t Register = N << 8;
        for (int Bit = 0; Bit < 8; ++Bit) {
            Register <<= 1;
            if (Register & 0x10000u)
                Register ^= 0x11021u;
        }
        Tables.Values[0][N] = static_cast<uint16_t>(Register);
    }
    for (uint32_t J = 1; J < 8; ++J)
        for (uint32_t N = 0; N < 256; ++N) {
            uint32_t Before = Tables.Values[J - 1][N];
            Tables.Values[J][N] = static_cast<uint16_t>(Before << 8 ^ Tables.Values[0][Before >> 8]);
        }
    return Tables;
}

constexpr CrcTables Tables = MakeCrcTables();

}  // namespace

uint16_t Crc16Table(uint16_t Crc, const uint8_t* Bytes, size_t Count)
{
    const auto& T = Tables.Values;
    uint32_t Register = Crc;
    for (; Count >= 8; Count -= 8, Bytes += 8)
        Register = T[7][Bytes[0] ^ (Register >> 8)] ^ T[6][Bytes[1] ^ (Register & 0xFFu)] ^ T[5][Bytes[2]] ^
                   T[4][Bytes[3]] ^ T[3][Bytes[4]] ^ T[2][Bytes[5]] ^ T[1][Bytes[6]] ^ T[0][Bytes[7]];
    for (; Count > 0; --Count, ++Bytes)
        Register = (Register << 8 ^ T[0][(Register >> 8 ^ *Bytes) & 0xFFu]) & 0xFFFFu;
    return static_cast<uint16_t>(Register);
}
