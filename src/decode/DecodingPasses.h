// Decoding passes: a pass takes the data line the scanner left pending, opens the right
// output, decodes that line and every following one into it, and returns when the scanner has
// finished the output or the input is exhausted. DecodeSingle writes straight to the final
// name; DecodeSection writes one section of a multi-part file to a temporary file.
#pragma once

#include <cstdint>

struct DecoderState;

// Arms decoding and opens OutName, unless Skipping. A failure prints "Can not create" and sets
// Skipping.
void StartOutput(DecoderState& State);
// Scans the stream the reader is open on and decodes every file in it, to its end.
void DecodeStream(DecoderState& State);
// One pass each; true when a data line is pending for the next pass.
bool DecodeSingle(DecoderState& State);
bool DecodeSection(DecoderState& State);
// Ends the current output: a single-part output gets its success line (or, when not all of
// its bytes reached the disk, "Failed to decode completely", and when it ended without its
// terminator or "end" line, "File is not terminated"); a section records its size and starts
// the join of its file once every section is there.
void FinishOutput(DecoderState& State);
// The single-part output being written, its state already that of part 1 of a file posted in
// parts (SectionMode, the file's key and total): registers it as that part, its temporary entry
// named as the part's temporary file, and joins the file when every part is there.
void TurnIntoFirstPart(DecoderState& State);
// True when the file's total is known, every number from 1 to it has arrived, and no part's
// only copy failed its checks.
bool AllSectionsPresent(DecoderState& State, int32_t FileIndex);
