// The data-line test and the BSD "sum -r" checksum.
//
// A data line is a count character followed by value characters, each in the range 33 ("!")
// to 96 ("`"), standing for ((c - 32) AND 63). The test checks a line and converts it in place
// into 6-bit values in the same pass that folds it into the checksum.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "text/FixedText.h"

struct DecoderState;

// Not a value character: never produced by the rule, so a test can tell it from every value.
constexpr uint8_t NotAValue = 0xFF;

// The 6-bit value of each byte that may stand in a data line, NotAValue for every other byte.
constexpr std::array<uint8_t, 256> MakeValueTable()
{
    std::array<uint8_t, 256> Table{};
    for (int C = 0; C < 256; ++C)
        Table[C] = (C >= 33 && C <= 96) ? static_cast<uint8_t>((C - 32) & 63) : NotAValue;
    return Table;
}
inline constexpr std::array<uint8_t, 256> ValueTable = MakeValueTable();

// One sum -r step: rotate right by one bit, then add the byte.
inline uint16_t FoldByte(uint16_t Sum, uint8_t Byte)
{
    // In unsigned arithmetic: promoted to int, 0xFFFF << 15 plus a byte overflows.
    uint32_t S = Sum;
    return static_cast<uint16_t>(((S >> 1) | (S << 15)) + Byte);
}

// Folds Count bytes in order; 0 leaves Sum as it is.
void FoldBytes(const uint8_t* Block, size_t Count, uint16_t& Sum);
// Folds every byte of Text, then one line feed.
void FoldText(std::string_view Text, uint16_t& Sum);
// Folds Line and a line feed into TextSum and counts its length + 1 in TextSize.
void AddLineToChecksum(DecoderState& State);

// The data-line test. On success Work holds the count (first byte) and the 6-bit values, and
// Sum has the line and a line feed folded in; on failure Sum is unchanged and Work may be
// partly converted. A count of one byte ("!") is accepted only when AllowSingleByte: inside an
// announced encoding, where a file of 46 bytes ends with such a line.
bool CheckDataLine(TextSpan Work, uint16_t& Sum, bool AllowSingleByte);
// The same test without the checksum, for where no checksum line can still read it.
bool CheckDataLineUnsummed(TextSpan Work, bool AllowSingleByte);
