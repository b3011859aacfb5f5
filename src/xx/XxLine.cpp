#include "xx/XxLine.h"

namespace {

// Each character's value; characters outside the alphabet have the top bit set, so that one
// OR over a line's values tells whether any was foreign.
constexpr uint8_t Foreign = 0x80;

struct ValueTable {
    uint8_t Values[256];
};

constexpr ValueTable MakeValueTable()
{
    constexpr char Alphabet[] = "+-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    static_assert(sizeof(Alphabet) == 64 + 1, "the alphabet carries 6 bits a character");
    ValueTable Table{};
    for (uint8_t& Value : Table.Values)
        Value = Foreign;
    for (uint32_t I = 0; I < 64; ++I)
        Table.Values[static_cast<uint8_t>(Alphabet[I])] = static_cast<uint8_t>(I);
    return Table;
}

constexpr ValueTable Table = MakeValueTable();

// Three bytes from four values, high bits first.
inline void PutGroup(uint8_t* Out, uint32_t A, uint32_t B, uint32_t C, uint32_t D)
{
    uint32_t Group = A << 18 | B << 12 | C << 6 | D;
    Out[0] = static_cast<uint8_t>(Group >> 16);
    Out[1] = static_cast<uint8_t>(Group >> 8);
    Out[2] = static_cast<uint8_t>(Group);
}

}  // namespace

bool DecodeXxLineFast(const char* Line, size_t Length, uint8_t* Out, size_t& Count)
{
    const uint8_t* In = reinterpret_cast<const uint8_t*>(Line);
    const uint8_t* Values = Table.Values;
    Count = 0;
    if (Length == 0)
        return false;
    uint32_t Asked = Values[In[0]];
    if (Asked & Foreign)
        return false;
    Count = Asked;
    // The count's bytes need (4 Count + 2) / 3 characters; an encoder may pad them to whole
    // groups of four and add one character more.
    size_t Groups = (Asked + 2) / 3;
    if (Asked == 0 || Length < 1 + (4 * Asked + 2) / 3 || Length > 2 + 4 * Groups)
        return false;
    size_t Characters = Length - 1;
    size_t Whole = Characters / 4;
    if (Whole > Groups)
        Whole = Groups;
    uint32_t Seen = 0;
    const uint8_t* At = In + 1;
    for (size_t G = 0; G < Whole; ++G, At += 4, Out += 3) {
        uint32_t A = Values[At[0]], B = Values[At[1]], C = Values[At[2]], D = Values[At[3]];
        Seen |= A | B | C | D;
        PutGroup(Out, A, B, C, D);
    }
    // The characters after the whole groups (at most three, or the one extra): a group short
    // of its end reads zeros there.
    uint32_t Tail[4] = {0, 0, 0, 0};
    size_t Left = static_cast<size_t>(In + Length - At);
    for (size_t I = 0; I < Left; ++I) {
        Tail[I] = Values[At[I]];
        Seen |= Tail[I];
    }
    if (Whole < Groups)
        PutGroup(Out, Tail[0] & 63, Tail[1] & 63, Tail[2] & 63, Tail[3] & 63);
    return (Seen & Foreign) == 0;
}
