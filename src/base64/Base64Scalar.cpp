// The table-driven base64 kernel: one lookup per character, each table holding the character's
// value already moved to its place in the group's 24 bits, so a group is four lookups and three
// ORs. A byte outside the alphabet has the top bit in every table, which survives the ORs: one
// test tells a whole group (or two) apart from damage.
#include "base64/Base64Decode.h"

namespace {

constexpr uint32_t Outside = 0x80000000u;

struct ShiftedTables {
    uint32_t Place[4][256];  // Place[K][C]: the value of C moved to character K's 6 bits
};

constexpr ShiftedTables MakeTables()
{
    ShiftedTables Tables{};
    for (int K = 0; K < 4; ++K)
        for (int C = 0; C < 256; ++C)
            Tables.Place[K][C] = Outside;
    const char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (uint32_t Value = 0; Value < 64; ++Value) {
        unsigned char C = static_cast<unsigned char>(Alphabet[Value]);
        for (int K = 0; K < 4; ++K)
            Tables.Place[K][C] = Value << (18 - 6 * K);
    }
    return Tables;
}

constexpr ShiftedTables Tables = MakeTables();

inline uint32_t GroupBits(const unsigned char* At)
{
    return Tables.Place[0][At[0]] | Tables.Place[1][At[1]] | Tables.Place[2][At[2]] | Tables.Place[3][At[3]];
}

inline void PutGroup(uint32_t Bits, uint8_t* Out)
{
    Out[0] = static_cast<uint8_t>(Bits >> 16);
    Out[1] = static_cast<uint8_t>(Bits >> 8);
    Out[2] = static_cast<uint8_t>(Bits);
}

}  // namespace

size_t DecodeBase64Portable(const char* In, size_t Count, uint8_t* Out)
{
    const unsigned char* From = reinterpret_cast<const unsigned char*>(In);
    const size_t End = Count / 4 * 4;
    size_t Done = 0;
    // Two groups a step, one test for both; a step that fails is redone a group at a time.
    while (End - Done >= 8) {
        uint32_t First = GroupBits(From + Done);
        uint32_t Second = GroupBits(From + Done + 4);
        if ((First | Second) & Outside)
            break;
        PutGroup(First, Out);
        PutGroup(Second, Out + 3);
        Out += 6;
        Done += 8;
    }
    while (Done < End) {
        uint32_t Bits = GroupBits(From + Done);
        if (Bits & Outside)
            break;
        PutGroup(Bits, Out);
        Out += 3;
        Done += 4;
    }
    return Done;
}
