// ScanToDataLine: the reader and dispatcher of the input.
//
// It reads lines, acts on every keyword line the state allows, keeps the running checksum and
// size of the encoded text, and returns at the first accepted data line, which stays pending
// in Work. Keyword lines that close the current data (terminator, checksum, begin and section
// lines) finish the current output on the way; the scanner never opens one.
#pragma once

struct DecoderState;

// True at an accepted data line (already folded into TextSum and TextSize); false when the
// input ended first. A terminator line that directly follows a section header, filetime,
// begin or table line (empty lines aside) also stops the scan, with PendingTerminator set: it
// opens and ends an encoding of 0 bytes.
// Runs the plain scanner when State.PlainPaths is set, the fast one otherwise.
bool ScanToDataLine(DecoderState& State);

// The two scanners, equal on every input. The plain one takes the steps as they are written,
// a line at a time, through the plain reader and data-line test; the fast one takes every
// shortcut. The fast one runs only on the fast reader, the plain one only on the plain one.
bool ScanToDataLineFast(DecoderState& State);
bool ScanToDataLinePlain(DecoderState& State);
