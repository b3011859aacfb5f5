// Names of outputs that the input does not name: UNKNOWN.nnn for a single-part encoding without
// a name, and eight hexadecimal digits + ".TMP" for the temporary file of each section.
#pragma once

#include <cstdint>
#include <string_view>

#include "state/OutputNamesData.h"
#include "text/FixedText.h"

struct DecoderState;

// "UNKNOWN." + one more than the highest number among the extensions of the existing
// UNKNOWN.* files, at least three digits. The folder is searched once; after that the outputs
// the run creates keep the number current, so many nameless files cost no repeated searches.
NameText UnknownFileName(DecoderState& State);
// OutName for an output of Name: Name itself, unless an output of this run was given that name
// already (a single-part file or a join, whatever name its header gave). Then the first
// BASE~N.EXT (in 8.3 names the base cut so that BASE~N keeps to 8 characters) that neither
// exists nor was written in this run, N counting on from the last one chosen for Name
// (from 1 the first time): numbers once taken stay taken, and many names that collide are
// then numbered in linear time. False when no such name is left.
bool ChooseOutputName(DecoderState& State, std::string_view Name);
// ChooseOutputName for FileName.
bool ChooseSingleName(DecoderState& State);
// True when an output of this run was given the name Name.
bool WrittenInRun(DecoderState& State, std::string_view Name);
// Out := the first BASE~N.EXT made from Name (as above) that neither exists nor was written
// in this run; false when no such name is left.
bool ChooseNumberedName(DecoderState& State, std::string_view Name, NameText& Out);
// Records that an output of this run was given the name OutName.
void NoteWrittenOutput(DecoderState& State);
// Releases the table of written names.
void ReleaseWrittenNames(DecoderState& State);
// Tells the UNKNOWN.* bookkeeping that an output of that name now exists.
void NoteCreatedOutput(DecoderState& State, std::string_view Name);
// Hundredths of a second within a cycle of eight 30-day months, plus a small random term,
// offset by 0xDEADFACE.
int32_t TimeStamp(DecoderState& State);
// A number above every number given out before in the run.
int32_t NextTempNumber(DecoderState& State);
// HexLong(Number) + ".TMP".
FixedText<12> TempFileName(int32_t Number);
// True when Name is the temporary file of a section that still waits for its join.
bool IsPendingTempName(DecoderState& State, std::string_view Name);
// ".uuvorn-" + HexLong(Number) + ".part": the temporary entry a final output is written to
// before it takes its name.
FixedText<24> PartFileName(uint32_t Number);
// True when Name starts with ".uuvorn-" in any case: a name reserved for those entries.
bool IsPartName(std::string_view Name);
