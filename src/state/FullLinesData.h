// The type of the bulk decoding loop the run holds (the loops are in decode/FullLines.h).
#pragma once

struct DecoderState;

// Decodes every standard line that follows in the input, as the pass and the scanner would.
using FullLinesDecoder = void (*)(DecoderState& State);
