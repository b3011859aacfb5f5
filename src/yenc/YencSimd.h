// What the SSSE3 and AVX2 yEnc kernels share: which '=' of a block escape and which bytes they
// escape, and the shuffles that pack the kept bytes of 8 together.
#pragma once

#include <cstddef>
#include <cstdint>

// Of the '=' in a block (bit per byte in Equals), those that escape the byte after them: all of
// them but a '=' that is itself escaped, as the second of "==" is. CarryBit marks the byte that
// a '=' before the block escapes. The escaped bytes are then Escapes << 1 | CarryBit, whose bit
// past the block carries an escape into the next one.
inline uint64_t EscapingEquals(uint64_t Equals, uint64_t CarryBit)
{
    uint64_t Escapes = Equals & ~CarryBit;
    if ((Escapes & (Escapes << 1)) == 0)
        return Escapes;
    // A run of '=': every other one escapes, counted from the first that is not escaped.
    uint64_t Pending = Escapes;
    uint64_t Escaped = CarryBit;
    Escapes = 0;
    while (Pending != 0) {
        uint64_t Bit = Pending & (~Pending + 1);
        Pending ^= Bit;
        if ((Escaped & Bit) != 0)
            continue;
        Escapes |= Bit;
        Escaped |= Bit << 1;
    }
    return Escapes;
}

// For each set of kept bytes among 8 (bit per byte), the shuffle that moves them to the front in
// order, and how many there are.
struct PackShuffles {
    uint8_t Index[256][8];
    uint8_t Count[256];
};

constexpr PackShuffles MakePackShuffles()
{
    PackShuffles Table{};
    for (unsigned Keep = 0; Keep < 256; ++Keep) {
        uint8_t Count = 0;
        for (uint8_t Byte = 0; Byte < 8; ++Byte) {
            if ((Keep >> Byte & 1) != 0)
                Table.Index[Keep][Count++] = Byte;
        }
        Table.Count[Keep] = Count;
        for (uint8_t Rest = Count; Rest < 8; ++Rest)
            Table.Index[Keep][Rest] = 0x80;  // a zero byte, written past the kept ones
    }
    return Table;
}

inline constexpr PackShuffles Pack = MakePackShuffles();
