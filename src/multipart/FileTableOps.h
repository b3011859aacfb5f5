// Registration of the sections of multi-part files.
//
// RegisterSection runs at the start of every section pass: it finds or creates the entry of
// FileName, checks the section number against what is known of the file, and adds a section
// entry with a fresh temporary name, or rejects the section by setting Skipping.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/Platform.h"

struct DecoderState;
struct FileEntry;
struct SectionEntry;

// Finds or creates the entry of FileName and adds the section, or sets Skipping.
void RegisterSection(DecoderState& State);
// A part Number of a form's own file in parts (message/partial, yEnc), FileName its key:
// registered as a section, the total (HasTotal) taken even when earlier parts gave none.
void RegisterFormPart(DecoderState& State, uint32_t Number, bool HasTotal, uint32_t Total);
// Records which file the open temporary File of Section is; IsSameTemp tells whether Id is it.
void NoteTempIdentity(DecoderState& State, SectionEntry& Section, FileHandle File);
bool IsSameTemp(const DecoderState& State, const SectionEntry& Section, const FileIdentity& Id);
// The index of the file of that key, or NoEntry.
int32_t FindFileIndex(DecoderState& State, std::string_view Name);
// The name a file is reported under: its key, or for a file posted in parts its output name.
std::string_view ShownFileName(const FileEntry& File);
// Fills the new entry FileIndex from the header state and adds its first section.
void NewFileEntry(DecoderState& State, int32_t FileIndex);
// A further section of a known file: reports a duplicate or a total that does not fit.
void UpdateFileEntry(DecoderState& State, int32_t FileIndex);
// Adds the section with a fresh temporary number; OutName becomes its temporary name.
void AddSectionEntry(DecoderState& State, int32_t FileIndex);
// Reports "Maximal section number mismatch" and sets Skipping when the section does not fit
// the file's total; learns the highest number while no total is known.
void CheckMaxSection(DecoderState& State, FileEntry& File);

// A terminator line in section Number: the file's total becomes that number.
void MarkTerminated(DecoderState& State, int32_t FileIndex, uint32_t Number);
// True when the file's total is known, every number from 1 to it has arrived, and no part's
// only copy failed its checks: it is to be joined.
bool FileComplete(DecoderState& State, int32_t FileIndex);
// How many of the file's section numbers lie in 1..MaxSection.
uint32_t CountSectionsInRange(DecoderState& State, int32_t FileIndex);
// Gives the current section the next temporary number, after its name was found taken.
void RenumberCurrentSection(DecoderState& State);
// Forgets the current section, which never reached its temporary file whole: it counts as
// absent, as if it had never arrived.
void DropCurrentSection(DecoderState& State);
// The current section's "sum -r/size" line failed: its file waits for a good repost of it.
void NoteSectionFailed(DecoderState& State);
// The end of a repost (State.RepostOf): when it Passed its checks it replaces the copy that
// failed them, whose temporary file is deleted; otherwise its own is. True when it replaced it.
bool SettleRepost(DecoderState& State, bool Passed);
// A UU section's repost is settled once both its check line (Verdict 0 or 1; -1 not now) and
// the end of its temporary file (Ended) were met, in whichever order; true when it then
// replaced the failed copy and its file is to be joined.
bool NoteRepostOutcome(DecoderState& State, int Verdict, bool Ended);
// The temporary file of a section is gone or no longer needed.
void ForgetTempNumber(DecoderState& State, int32_t TempNumber);
// Releases every table.
void ReleaseFileTable(DecoderState& State);
