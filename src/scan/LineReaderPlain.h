// The plain line reader: the reference the block reader of LineReader.h is held to.
//
// It takes the input a byte at a time and copies each line into the reader's side buffer, with
// none of the bitmap, the wide line-end search or the spans into the block that the fast reader
// uses. The lines it gives are the fast reader's on every input: a line ends at a carriage
// return, a carriage return with its line feed, or a line feed alone; the inputs are one
// stream; a Ctrl-Z ends the input that holds it; a line keeps its first 255 characters.
#pragma once

#include "scan/LineReader.h"

// True when no line is left.
bool ReaderAtEndPlain(LineReader& Reader);
// The next line, without its line end; an empty span at the end of the input. Valid until the
// next read.
TextSpan ReadLinePlain(LineReader& Reader);
// ReadRawLine's line, a byte at a time: a Ctrl-Z is data, a line keeps RawLineLength
// characters and Cut tells of a longer one.
bool ReadRawLinePlain(LineReader& Reader, TextSpan& Line, bool& Cut);
