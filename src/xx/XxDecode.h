// xxencode: UU's begin and end lines around lines of another alphabet, "+-0-9A-Za-z", whose
// first character counts the bytes of the line as UU's does. An encoding is known as xx by its
// first data line, which the UU data-line test has turned down.
#pragma once

struct DecoderState;

// Work, the first line after a begin line, failed the UU data-line test: when it is an xx data
// line, the whole encoding is read and written under the begin line's name, and true returned.
// The lines are read by the plain pair of XxLine.h under State.PlainPaths, the fast reader
// otherwise.
bool TakeXxEncoding(DecoderState& State);
