/*
 * Reads an xx line in two passes, a full test and then the decoding; DecodeXxLinePlain does not
 * repeat the test, so IsXxDataLinePlain must have accepted the line first.
 */
#include "xx/XxLine.h"

namespace {

// The characters a line of Count bytes needs: one for each 6 bits.
size_t NeededCharacters(unsigned Count)
{
    // The division rounds up: 1 byte needs 2 characters, 3 bytes need 4.
    return (4 * Count + 2) / 3;
}

}  // namespace

uint8_t XxValuePlain(char C)
{
    if (C == '+')
        return 0;
    if (C == '-')
        return 1;
    if (C >= '0' && C <= '9')
        return static_cast<uint8_t>(C - '0' + 2);
    if (C >= 'A' && C <= 'Z')
        return static_cast<uint8_t>(C - 'A' + 12);
    if (C >= 'a' && C <= 'z')
        return static_cast<uint8_t>(C - 'a' + 38);
    return 64;
}

bool IsXxDataLinePlain(const char* Line, size_t Length)
{
    if (Length < 2)
        return false;
    unsigned Count = XxValuePlain(Line[0]);
    if (Count == 0 || Count > 63)
        return false;
    // A count of 1 allows lengths 3 to 6: two needed characters at least, a padded group and one
    // extra at most.
    if (Length < 1 + NeededCharacters(Count) || Length > 2 + 4 * ((Count + 2) / 3))
        return false;
    for (size_t I = 1; I < Length; ++I)
        if (XxValuePlain(Line[I]) == 64)
            return false;
    return true;
}

size_t DecodeXxLinePlain(const char* Line, size_t Length, uint8_t* Out)
{
    unsigned Count = XxValuePlain(Line[0]);
    size_t Written = 0;
    size_t At = 1;
    while (Written < Count && At < Length) {
        uint32_t Group = 0;
        for (int I = 0; I < 4; ++I) {
            uint8_t Value = At < Length ? XxValuePlain(Line[At]) : 0;
            Group = Group << 6 | (Value & 63);
            ++At;
        }
        // The count ends the last group early, so padding never reaches Out.
        for (int Shift = 16; Shift >= 0 && Written < Count; Shift -= 8)
            Out[Written++] = static_cast<uint8_t>(Group >> Shift);
    }
    return Written;
}
