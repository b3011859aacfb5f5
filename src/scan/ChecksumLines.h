// The "sum -r/size SUM/SIZE KIND" lines of multi-part encodings: a section line is checked at
// once against the scanner's running values, an "entire" line against the joined file, now if
// it is joined already, or else when it is joined.
#pragma once

#include "text/FixedText.h"

struct DecoderState;

// Runs on Work after the keyword; reports a line it cannot interpret.
void ParseSumLine(DecoderState& State);
// Checks the pair against the kind word in Token; false when the line cannot be understood.
bool CheckSumFields(DecoderState& State, TextSpan Pair);
