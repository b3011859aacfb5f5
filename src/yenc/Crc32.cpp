// The combination of two CRCs. Appending N bytes to A multiplies A's CRC by x^(8N) modulo the
// polynomial; the ones that start and end both CRCs cancel out, so the CRC of A then B is
// that product plus B's CRC. Written here rather than taken from zlib, whose crc32_combine
// counts B's length in a long, 32 bits on Windows.
#include "yenc/Crc32.h"

namespace {

constexpr uint32_t Polynomial = 0xEDB88320u;

// A times B modulo the polynomial, both reflected: bit 31 is x^0.
constexpr uint32_t MultiplyModulo(uint32_t A, uint32_t B)
{
    uint32_t Product = 0;
    for (uint32_t Bit = 1u << 31; Bit != 0; Bit >>= 1) {
        if ((A & Bit) != 0)
            Product ^= B;
        B = (B & 1) != 0 ? (B >> 1) ^ Polynomial : B >> 1;
    }
    return Product;
}

// x^(8 * 2^K) for K = 0..63: the factor of bit K of a length in bytes.
struct BytePowers {
    uint32_t Power[64];
};

constexpr BytePowers MakeBytePowers()
{
    BytePowers Table{};
    uint32_t Power = 1u << (31 - 8);  // x^8
    for (int K = 0; K < 64; ++K) {
        Table.Power[K] = Power;
        Power = MultiplyModulo(Power, Power);
    }
    return Table;
}

constexpr BytePowers Powers = MakeBytePowers();

}  // namespace

uint32_t Crc32Combine(uint32_t CrcA, uint32_t CrcB, uint64_t LengthB)
{
    uint32_t Shifted = CrcA;
    for (int K = 0; LengthB != 0; ++K, LengthB >>= 1) {
        if ((LengthB & 1) != 0)
            Shifted = MultiplyModulo(Shifted, Powers.Power[K]);
    }
    return Shifted ^ CrcB;
}
