// The final output of a file, a single-part one or a join: opened under its own name, and only
// where no name the run itself still needs is replaced.
#pragma once

#include <string_view>

struct DecoderState;

// Opens a final output (a single-part file or a join) for OutName, with the bits OutMode: a new
// temporary entry of the output folder, which takes the name when PlaceFinalOutput is called.
// With -c it is standard output itself (no entry), unless it may become the first part of a
// file posted in parts: that one waits in an entry of the private folder.
// A name that is not a plain name of the current directory, is the temporary file of a section
// still waiting for its join or a ".uuvorn-" name, is taken by a folder, or by an input or any
// entry with -n, is not opened; that and a failed create print "Can not create" and return false.
bool OpenFinalOutput(DecoderState& State);
// True when an output could be given the name Name: a plain name of the current directory,
// not the temporary file of a section still waiting for its join nor a ".uuvorn-" name, not
// taken by a folder or an input (an existing file that a whole output may replace is fine).
bool NameCanBeUsed(DecoderState& State, std::string_view Name);
// Writes what is pending, closes the output and gives it its name: OutName in place of what is
// there when Whole (and the writes went well, and no -n), else OutName only where nothing has
// that name, otherwise the first free BASE~N.EXT, which OutName then holds. A failed close
// sets OutputDamaged. False when no name could be given; the entry is then removed.
// With ToStandardOutput the bytes go to standard output instead: those of a streamed output
// went there as they were written; an entry's are copied there and the entry is removed (a
// failed copy sets OutputDamaged).
bool PlaceFinalOutput(DecoderState& State, bool Whole);
// Gives the temporary entry of the final output the name Name, where nothing has that name,
// instead of its own: IoOk, IoExists, or another code. The output must be written out already
// (and closed, unless the entry has no name yet). For a single-part output that turns into the
// first part of a file posted in parts.
int NamePart(DecoderState& State, std::string_view Name);

// The entry a placed file's sections are written to (State.Place), made at once with the bits
// Mode, named as a final output's temporary entry always is, open to read and write; false
// when it cannot be made, or when the platform cannot write at an offset.
bool OpenPlacementEntry(DecoderState& State, uint32_t Mode);
// Makes the placed file's entry the final output of OutName, with the bits Mode, as
// OpenFinalOutput would open one (the same refusals, "Can not create" and false).
bool AdoptPlacementEntry(DecoderState& State, uint32_t Mode);
// Closes the placed file's entry and removes it.
void DropPlacementEntry(DecoderState& State);
