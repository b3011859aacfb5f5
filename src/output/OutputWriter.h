// OutputWriter: the one path by which bytes reach a file.
//
// Bytes are collected in a buffer of OutBufferSize bytes (a whole number of 4096-byte blocks)
// and written when it is full, so that an output grows in whole 4096-byte blocks until it is
// closed, when the rest goes out. Only one output is open at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/Platform.h"
#include "text/FixedText.h"

struct DecoderState;

// Creates (or replaces) Name and takes the buffer; LastIoError tells the outcome (0 = success).
// The input file itself is never replaced: that name fails with IoExists.
void OpenOutput(DecoderState& State, std::string_view Name);
// Creates Name only if nothing of that name exists; LastIoError is IoExists when it does.
void OpenOutputExclusive(DecoderState& State, std::string_view Name);
// Creates the temporary entry of a final output (PartName, a fresh ".uuvorn-" name, or an
// entry without a name when MayBeUnnamed and the platform has them) with the bits OutMode, and
// takes the buffer; LastIoError tells the outcome. The final output module gives it its name.
void OpenOutputPart(DecoderState& State, bool MayBeUnnamed);
// -c: takes the buffer for a final output written straight to standard output (OutStreamed),
// with no entry anywhere; LastIoError is IoOk.
void OpenStreamedOutput(DecoderState& State);
// Takes the buffer for a section written to its place, Start, in the placed file's entry
// (State.Place); LastIoError tells the outcome. Bytes past the place's Stride go on in a
// temporary file of the name OutName, which the section then is (Place.Spilled).
void OpenPlacedOutput(DecoderState& State, int64_t Start);
// Creates a final output's temporary entry with the bits Mode under the first free name that
// PartFileName(++Number) gives (entries of killed runs keep their numbers): Name gets it, or is
// empty on failure; Unnamed as CreateTemporary takes it. The outcome of the last create.
int CreatePartEntry(Platform& System, uint32_t& Number, uint32_t Mode, bool& Unnamed, NameText& Name,
                    FileHandle& File);
// Copies the Count bytes at From of the open file Source to where To stands; false when a seek,
// read or write failed.
bool CopyFileBytes(Platform& System, FileHandle Source, int64_t From, int64_t Count, FileHandle To);
// Appends Count bytes (at most OutBufferSize per call).
void WriteOutput(DecoderState& State, const uint8_t* Bytes, size_t Count);
// The free part of the buffer, for a caller that reads bytes straight into it; Room is never 0
// while an output is open. CommitOutput(Count) then appends the first Count bytes of it.
uint8_t* OutputRoom(DecoderState& State, size_t& Room);
void CommitOutput(DecoderState& State, size_t Count);
// Writes the first Count bytes of the buffer; a short write sets LastIoError to 101.
void FlushOutput(DecoderState& State, size_t Count);
// Takes the outcome of a write of Count bytes to the output made without the buffer (the
// join's helper thread writes whole blocks of its own) as FlushOutput takes its own.
void NoteOutputWritten(DecoderState& State, long Written, size_t Count);
// Writes what is pending, releases the buffer and closes the file (a placed section's entry
// stays open). A failure of the flush or of the close sets OutputDamaged.
void CloseOutput(DecoderState& State);
// Writes what is pending and releases the buffer; the file stays open.
void FinishWriting(DecoderState& State);
// Closes the file, dropping what is pending; does nothing when no output is open. A final
// output's temporary entry goes with it.
void AbortOutput(DecoderState& State);
// Forgets the temporary entry of a final output, removing it when it has a name.
void DropPart(DecoderState& State);
// Erases Name, ignoring any error.
void DeleteFile(DecoderState& State, std::string_view Name);

// The platform wants NUL-terminated names; a name is at most a path.
struct SystemName {
    char Bytes[4097];
};
// False when Name cannot be handed to the system as it is (it holds a NUL byte or is too long).
bool MakeSystemName(std::string_view Name, SystemName& Out);
// True when the entry Name (a system name) of the output folder is one of the run's inputs; a
// link to one is not.
bool IsAnInput(DecoderState& State, const char* Name);
