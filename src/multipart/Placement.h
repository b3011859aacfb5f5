// Placement: the sections of one multi-part file at a time are written straight to their
// places in the temporary entry of its final output (see state/PlacementData.h), so that the
// join only copies the sections that came before the size of a section was known, and reads
// the file once for its checksum. The parts of a yEnc file are placed the same way, and its
// join reads nothing back: its parts' CRCs check it. Off in the plain build, with -c and -t,
// and for a platform that cannot write at an offset.
#pragma once

#include <cstdint>

struct DecoderState;
struct FileEntry;
struct SectionEntry;

// Opens the current section's output at its place when its file is the placed one; false
// leaves it to its temporary file.
bool PlaceCurrentSection(DecoderState& State);
// After the current section's output is closed: a section that outgrew its place is now its
// temporary file. True when the section was written to its place.
bool EndPlacedSection(DecoderState& State);
// After a section of the current file came in whole, in its temporary file: when no file is
// placed yet and its size can be the size of its file's sections, that file is placed from now.
void NotePlaceable(DecoderState& State);
// True when File is the placed one.
bool IsPlacedFile(const DecoderState& State, const FileEntry& File);
// True when the placed file's sections 1..MaxSection all lie at their places, or can be copied
// there from their temporary files, and nothing else was written to the entry.
bool PlacementFits(const DecoderState& State, const FileEntry& File);
// Sets the placed file's entry (State.Place.Entry) to read Section from its place; false when
// it has none there.
bool SeekToPlace(DecoderState& State, const SectionEntry& Section);
// Writes the placed sections to their own temporary files, which a failed join leaves for the
// user as it leaves every other section's; with OnlyUnjoined, only those the join left out
// (numbered past the file's total), whose temporary files a join leaves as well.
void KeepPlacedSections(DecoderState& State, const FileEntry& File, bool OnlyUnjoined);
// File is placed no longer: each section at its place is copied to its own temporary file,
// as if it had been written there, and the placement ends.
void UnplaceFile(DecoderState& State, FileEntry& File);
// Ends the placement: the entry is closed and removed, and no file is placed.
void EndPlacement(DecoderState& State);
