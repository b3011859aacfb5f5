// Assembly: the temporary files of a multi-part file's sections are joined, in section order,
// into the file's final name; the size and sum -r checksum of the joined bytes are computed,
// the DOS date-time is applied and the outcome reported.
//
// A temporary file is deleted only once its bytes are safely in the closed output; when the
// output could not be written whole, the temporary files stay for the user to recover from.
#pragma once

#include <cstdint>
#include <string_view>

#include "state/GrowableArray.h"

struct DecoderState;
struct FileEntry;
struct SectionEntry;

// The absent section numbers, written "1, 3-5, 9", and the run not yet written. The text is
// on the run's heap: a file of thousands of sections may lack any number of them, and the
// line names every one.
struct MissingList {
    Platform* System = nullptr;
    GrowableArray<char> Text;
    uint32_t First = 0;
    uint32_t Last = 0;
    bool Singular = true;
};

// True for the table's key of a message sent in parts (message/partial): its join is a text to
// read, not a file of the user's.
bool IsMessageKey(std::string_view Key);
// True when no check of the joined file failed so far: its sections' "sum -r/size" lines and
// its "entire" line where it came before the join. A file that failed one is not whole and
// never replaces an existing file.
bool JoinPassedChecks(const FileEntry& File);
// Joins CurrentFile; sets its Assembled flag first, so a file is joined only once.
void AssembleFile(DecoderState& State);
// Copies one section's temporary file into the open output; false when it could not be read
// whole (the bytes that were read are kept, none are invented).
bool AppendSection(DecoderState& State, FileEntry& File, const SectionEntry& Section);
// Writes the pending run to the list.
void AddMissingRange(MissingList& Missing);
// Releases the list's text.
void ReleaseMissing(MissingList& Missing);
// " * Section 3 of file NAME (5) is absent", or the plural form when the list names more.
// Name is the file the line names: the one the join wrote.
void ReportMissing(DecoderState& State, const MissingList& Missing, uint32_t MaxSection, std::string_view Name);
// Gives Name the DOS packed date-time; 0 leaves the file alone.
void SetOutputTime(DecoderState& State, std::string_view Name, int32_t Time);
// Compares the whole-file line stored for the entry with what the join computed.
void CheckEntire(DecoderState& State, const FileEntry& File);
// Joins every file not joined yet, then releases the file table.
void AssembleRemaining(DecoderState& State);
