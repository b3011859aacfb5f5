// begin-base64: "begin-base64 MODE NAME", lines of base64, and the "====" line that ends them,
// as uuencode -m writes a file.
#pragma once

#include "base64/Base64Decode.h"
#include "base64/Base64Stream.h"

struct DecoderState;

// True when the line starts "begin-base64 " and goes on after it.
bool IsBase64BeginLine(const char* Line, unsigned Length);
// The begin-base64 line in Line: its mode and name are taken as a begin line's, and the body
// is read and written.
void TakeBase64Encoding(DecoderState& State);
// The bulk path of a base64 body written to an open output (a begin-base64 body or a MIME
// part's): runs of whole lines of the alphabet taken straight from the reader's block buffer.
// Decodes the lines from the reader's position on that the block holds whole and that are
// nothing but characters of the alphabet, a whole number of groups (empty lines too, which
// decode to nothing), straight into the output buffer, as FeedBase64 would one at a time;
// moves the reader past them and counts their bytes in DecodedSize. Such a line can be no
// boundary, mailbox separator, end line or damage, so every caller would feed it the same way.
// It stops before any other line, one that runs past the block, a carriage return at the
// block's end, or whenever Stream holds a part of a group or has seen padding; that line is
// left to the caller's line path.
void DecodeBufferedBase64(DecoderState& State, Base64Stream& Stream, Base64Kernel Kernel);
