#include "binhex/Crc16.h"

namespace {

struct CrcTable {
    uint16_t Values[256];
};

// Entry N: the CRC register after the 8 bits of N shifted in from the top of a zero register.
constexpr CrcTable MakeCrcTable()
{
    CrcTable Table{};
    for (uint32_t N = 0; N < 256; ++N) {
        uint32_t Register = N << 8;
        for (int Bit = 0; Bit < 8; ++Bit) {
            Register <<= 1;
            if (Register & 0x10000u)
                Register ^= 0x11021u;
        }
        Table.Values[N] = static_cast<uint16_t>(Register);
    }
    return Table;
}

constexpr CrcTable Table = MakeCrcTable();

}  // namespace

uint16_t Crc16Table(uint16_t Crc, const uint8_t* Bytes, size_t Count)
{
    const uint16_t* Values = Table.Values;
    uint32_t Register = Crc;
    for (size_t I = 0; I < Count; ++I)
        Register = (Register << 8 ^ Values[(Register >> 8 ^ Bytes[I]) & 0xFFu]) & 0xFFFFu;
    return static_cast<uint16_t>(Register);
}
