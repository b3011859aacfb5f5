// The xx data line: a count character, then a character of "+-0-9A-Za-z" for every 6 bits of
// the bytes, perhaps padded to whole groups of four and one more character. Two readers of it:
// the plain twin, which tests the line and then decodes it, a range comparison a character,
// and the fast one, which does both in one pass through a table.
#pragma once

#include <cstddef>
#include <cstdint>

// The plain twin. XxValuePlain: the value of an xx character, or 64 when it is none.
uint8_t XxValuePlain(char C);
// True when Line is an xx data line of Length characters that carries at least one byte.
bool IsXxDataLinePlain(const char* Line, size_t Length);
// Decodes a data line into Out (room for 63 bytes); returns the bytes written, the count.
size_t DecodeXxLinePlain(const char* Line, size_t Length, uint8_t* Out);

// The fast reader: when Line is an xx data line (as IsXxDataLinePlain), decodes it into Out,
// sets Count to its bytes and returns true. Out has room for 63 bytes; the bytes past Count up
// to the end of the last group of three may be written too. Otherwise returns false with Count
// the bytes the first character asks for (0 when the line is empty or starts with no count).
// Line is read only inside Length.
bool DecodeXxLineFast(const char* Line, size_t Length, uint8_t* Out, size_t& Count);
