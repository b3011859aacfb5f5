// Names of outputs that the input does not name: UNKNOWN.nnn for a single-part encoding without
// a name, and eight hexadecimal digits + ".TMP" for the temporary file of each section.
#pragma once

#include <cstdint>
#include <string_view>

#include "text/FixedText.h"

struct DecoderState;

// "UNKNOWN." + one more than the highest number among the extensions of the existing
// UNKNOWN.* files, at least three digits. The folder is searched once; after that the outputs
// the run creates keep the number current, so many nameless files cost no repeated searches.
FixedText<79> UnknownFileName(DecoderState& State);
// Tells the UNKNOWN.* bookkeeping that an output of that name now exists.
void NoteCreatedOutput(DecoderState& State, std::string_view Name);
// Hundredths of a second within a cycle of eight 30-day months, plus a small random term,
// offset by 0xDEADFACE.
int32_t TimeStamp(DecoderState& State);
// A number above every number given out before in the run.
int32_t NextTempNumber(DecoderState& State);
// HexLong(Number) + ".TMP".
FixedText<12> TempFileName(int32_t Number);
