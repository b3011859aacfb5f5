// What each keyword line does once a scanner has recognised it. The fast and the plain scanner
// differ in how they read and recognise lines, never in what a recognised line does, so both
// call these.
#pragma once

#include "text/FixedText.h"

struct DecoderState;
struct LineReader;

// Ends the UU output being decoded, if any, where the lines of something else begin.
void FinishIfDecoding(DecoderState& State);
// Ends the current output at a terminator line in Line and Work (or, while skipping, the
// skipped section or file).
void HandleTerminator(DecoderState& State);
// A "sum -r/size " line, its keyword already taken from Work.
void HandleSumLine(DecoderState& State);
// A "filetime " line, its keyword already taken from Work.
void HandleFiletime(DecoderState& State);
// A "begin " line, its keyword already taken from Work: finishes the current output first.
// A begin line as an encoder of quoted-printable that writes every blank as "=20" leaves it,
// in a text body of that encoding (Mime.QuotedText) that State.ReadQuotedText reads undone.
bool IsQuotedBeginLine(const DecoderState& State);
// A begin line; false when it is handed, with the rest of its quoted-printable text body, to
// State.ReadQuotedText, which reads them all.
bool HandleBegin(DecoderState& State);
// An "end" line: closes the checksummed text; in single-part mode it ends the output.
void HandleEnd(DecoderState& State);
// A "section " line, its keyword already taken from Work: finishes the current output first.
// True when the header was understood.
bool HandleSection(DecoderState& State);
// A "table" line and the two lines of the encoder's character table after it, read by
// ReadNext: counted, not interpreted, since decoding always uses the standard alphabet.
void HandleTable(DecoderState& State, TextSpan (*ReadNext)(LineReader& Reader));
