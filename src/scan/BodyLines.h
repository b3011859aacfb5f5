// The lines of a body that a form reads for itself (a base64, yEnc, xx or BinHex body, a MIME
// part): through the run's reader, plain or block, so that the plain build reads every line
// a byte at a time here too. A line that ends a body but belongs to what follows is handed
// back to the scanner, which takes it as its next line.
#pragma once

#include <cstddef>
#include <string_view>

struct DecoderState;

// State.Line := the next line (the one handed back, when there is one), and State.Work the
// same; false at the end of the input. With
// Raw a Ctrl-Z is a byte like any other and a line keeps up to RawLineLength characters (Cut
// tells of a longer one); otherwise lines are the scanner's own.
bool ReadBodyLine(DecoderState& State, bool Raw, bool& Cut);
// State.Line becomes the next line read, by the scanner or by ReadBodyLine.
void ReplayBodyLine(DecoderState& State);

// For the bulk paths of the forms' bodies, which take whole lines straight from the reader's
// block: the bytes buffered from the reader's position on (after the line feed of a carriage
// return that ended the last line, when it is there), in Bytes and Count; false when that line
// feed may still come with the next block, or a line handed back waits. Nothing is read.
bool BufferedBodyBytes(DecoderState& State, const char*& Bytes, size_t& Count);
// The first Count of those bytes were taken, whole lines with their line ends.
void TakeBodyBytes(DecoderState& State, size_t Count);
// True when Line starts a form of its own: a begin line ("begin" and a mode), begin-base64,
// BinHex's start line, or a MIME header field of a part (Content-Type, -Transfer-Encoding,
// -Disposition, in any case). A body that may hold any bytes ends at one only where it is cut
// short: it belongs to what follows.
bool StartsAnotherForm(std::string_view Line);
