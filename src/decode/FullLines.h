// The bulk path for standard data lines.
//
// Nearly every line of a real encoding is "M" + 60 value characters + a line end: 45 bytes.
// Throughout a decoding pass such a line is accepted by the scanner's full-line shortcut, so
// a pass may take a run of them straight from the reader's block buffer: test, decode and
// buffer each without going through the line reader, the scanner or a copy, and fold it into
// the text checksum only where a checksum line can still read it. The first line that is
// anything else is left to the scanner.
#pragma once

#include <cstdint>

#include "state/FullLinesData.h"

struct DecoderState;

// Tests the 60 value characters of a standard line and decodes them into 45 bytes. Reads up
// to 64 bytes from Values and writes up to 52 bytes to Out. False when a character is out of
// range; Out is then undefined. The bulk path runs only inside a decoding pass, so a blank is
// in range and stands for 0, as the scanner takes it there.
using FullLineKernel = bool (*)(const uint8_t* Values, uint8_t* Out);

bool DecodeFullLineScalar(const uint8_t* Values, uint8_t* Out);
void DecodeFullLinesScalar(DecoderState& State);
// The SIMD kernel and its loop; null when the processor lacks the instructions.
FullLineKernel SimdFullLineKernel();
FullLinesDecoder SimdFullLinesDecoder();
// The fastest loop this processor runs.
FullLinesDecoder BestFullLinesDecoder();

// The loop the run chose (DecoderState::FullLines; DecodeFullLinesScalar while none is chosen).
void DecodeFullLines(DecoderState& State);
