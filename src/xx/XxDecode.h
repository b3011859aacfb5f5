// xxencode: UU's begin and end lines around lines of another alphabet, "+-0-9A-Za-z", whose
// first character counts the bytes of the line as UU's does. An encoding is known as xx by its
// first data line, which the UU data-line test has turned down.
#pragma once

#include <cstddef>
#include <cstdint>

struct DecoderState;

// The value of an xx character, or 64 when it is none.
uint8_t XxValue(char C);
// True when Line is an xx data line of Length characters that carries at least one byte: a
// count, then a character for every 6 bits of the bytes, perhaps padded to whole groups of four
// and one more character, all of the alphabet.
bool IsXxDataLine(const char* Line, size_t Length);
// Decodes the data line into Out (room for 63 bytes); returns the bytes written.
size_t DecodeXxLine(const char* Line, size_t Length, uint8_t* Out);

// Work, the first line after a begin line, failed the UU data-line test: when it is an xx data
// line, the whole encoding is read and written under the begin line's name, and true returned.
bool TakeXxEncoding(DecoderState& State);
