// Group decoding: the 6-bit values of a data line, four to a group, become three bytes each.
#pragma once

#include <cstddef>
#include <cstdint>

#include "text/FixedText.h"

struct DecoderState;

constexpr size_t MaxLineBytes = 45;  // 15 groups

// Decodes the 15 groups of Values (the characters after the count) into 45 bytes. Values
// beyond Count count as zero, so a short line is never read past its end.
void DecodeGroups(const uint8_t* Values, size_t Count, uint8_t (&Bytes)[MaxLineBytes]);
// Writes the short line the scanner took as data before the line it returned with, or at the
// end of the encoding: its missing values are zeros.
void WritePendingShortLine(DecoderState& State);
// Decodes the pending data line in Work into the output: its first n bytes, at most 45, where
// n is its count. Does nothing while Skipping.
void DecodeDataLine(DecoderState& State);
