// BinHex 4.0 in the stream of lines: the "(This file must be converted ..." line, then the
// colon-framed data. The data fork is written under the name from the file's header; a
// resource fork is decoded and checked, reported and not written.
#pragma once

#include <cstdint>

struct DecoderState;

// True for the line BinHex files start with: "(This file must be converted with BinHex 4.0)",
// or macutils' "(This file must be converted; you knew that already.)".
bool IsBinHexStartLine(const char* Line, uint32_t Length);
// Reads the BinHex data that follows the start line in Line, and writes its data fork.
void TakeBinHexEncoding(DecoderState& State);
