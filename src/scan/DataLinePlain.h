// The plain data-line test and checksum fold: the references the table-driven test of
// DataLine.h, its shape pre-check and the wide folds of Fold.h are held to. Each step is
// written as the rule reads, with comparisons and no table.
#pragma once

#include <cstddef>
#include <cstdint>

#include "text/FixedText.h"

// The data-line test, with the outcome and effects of CheckDataLine, or with Stripped those of
// CheckStrippedDataLine (inside an encoding whose lines have carried blanks).
bool CheckDataLinePlain(TextSpan Work, uint16_t& Sum, bool InsideEncoding, bool Stripped);
// Folds Count bytes in order into Sum, one sum -r step each.
void FoldBytesPlain(const uint8_t* Block, size_t Count, uint16_t& Sum);

struct DecoderState;

// The scanner's rules around the data-line test, as in DataLine.h (BeginUuLine,
// AcceptUuDataLine, EndUuEncoding), each written out on its own.
void BeginUuLinePlain(DecoderState& State);
bool AcceptUuDataLinePlain(DecoderState& State);
void EndUuEncodingPlain(DecoderState& State);
