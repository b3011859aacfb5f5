// The data-line test and the BSD "sum -r" checksum.
//
// A data line is a count character followed by value characters, each in the range 33 ("!")
// to 96 ("`"), standing for ((c - 32) AND 63). Inside an announced encoding a blank is a value
// character too: the first encoders wrote it for 0 where later ones write the grave accent, and
// Python's binascii still does. Outside one it is not, so prose never starts an output. The test
// checks a line and converts it in place into 6-bit values in the same pass that folds it into
// the checksum.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "text/FixedText.h"

struct DecoderState;

// The count of a full line.
constexpr uint8_t MaxUuLineBytes = 45;

// Not a value character: never produced by the rule, so a test can tell it from every value.
constexpr uint8_t NotAValue = 0xFF;

// The 6-bit value of each byte that may stand in a data line, NotAValue for every other byte;
// the lowest value character is 33, or 32 where a blank stands for 0.
constexpr std::array<uint8_t, 256> MakeValueTable(int Lowest)
{
    std::array<uint8_t, 256> Table{};
    for (int C = 0; C < 256; ++C)
        Table[C] = (C >= Lowest && C <= 96) ? static_cast<uint8_t>((C - 32) & 63) : NotAValue;
    return Table;
}
// Outside an announced encoding: a blank is no value.
inline constexpr std::array<uint8_t, 256> ValueTable = MakeValueTable(33);
// Inside one: a blank is 0, like the grave accent.
inline constexpr std::array<uint8_t, 256> EncodingValueTable = MakeValueTable(32);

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
// partly converted. Two things are accepted only when InsideEncoding (after a begin line or
// section header, or while decoding): a count of one byte ("!"), which ends a file of 46 bytes,
// and blanks after the count character, each standing for 0. A blank count character is a
// count of 0 and never a data line.
bool CheckDataLine(TextSpan Work, uint16_t& Sum, bool InsideEncoding);
// The same test without the checksum, for where no checksum line can still read it.
bool CheckDataLineUnsummed(TextSpan Work, bool InsideEncoding);
// The test inside an encoding whose data lines have carried blanks: a line shorter than its
// count asks for, down to the count character alone, is one whose trailing blanks a gateway
// stripped; the missing values read as 0 when it is decoded.
bool CheckStrippedDataLine(TextSpan Work, uint16_t& Sum);
bool CheckStrippedDataLineUnsummed(TextSpan Work);

// Where one line of an encoding stands, before the scanner reads it: the line that was not
// empty before it is noted, and a short line waiting for its next line is judged by this one.
void BeginUuLine(DecoderState& State);
// The data-line test of the scanner on Work, with every rule of an encoding around it: the
// checksum and size of the text, damage between two data lines, lines shorter than their count
// asks for, which are data only where the encoding's style says they lost trailing blanks, and
// the style itself, learnt from the lines taken before. True when Work is a data line to decode.
bool AcceptUuDataLine(DecoderState& State);
// At the terminator or "end" line: a short line just before it is the encoding's last data
// line, padded with zeros in the blank style (ShortPadPending: the output's end writes it); in
// the grave style a damaged line there is damage.
void EndUuEncoding(DecoderState& State);
