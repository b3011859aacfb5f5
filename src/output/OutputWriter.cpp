#include "output/OutputWriter.h"

#include <cstring>

#include "state/DecoderState.h"
#include "output/OutputNames.h"

constexpr int ShortWrite = 101;

// Out holds 4097 bytes, so a name may have 4096 and its closing NUL. An inner NUL would make the
// system see a shorter, different name. Out is untouched on failure.
bool MakeSystemName(std::string_view Name, SystemName& Out)
{
    if (Name.size() >= sizeof(Out.Bytes) || Name.find('\0') != std::string_view::npos)
        return false;
    std::memcpy(Out.Bytes, Name.data(), Name.size());
    Out.Bytes[Name.size()] = '\0';
    return true;
}

// Compares identities, not spellings, so an input reached by another form of its name is still
// recognised. A name with no entry is no input.
bool IsAnInput(DecoderState& State, const char* Name)
{
    FileIdentity Entry;
    if (!State.System->IdentifyEntry(Name, Entry))
        return false;
    for (uint32_t I = 0; I < State.InputIdCount; ++I)
        if (State.InputIds[I] == Entry)
            return true;
    return false;
}

namespace {

void Open(DecoderState& State, std::string_view Name, bool Exclusive)
{
    SystemName Path;
    if (!MakeSystemName(Name, Path)) {
        State.LastIoError = IoFailed;
        return;
    }
    Platform& System = *State.System;
    // A new name is created at once; only a name already taken needs to be told from the
    // input, which is never replaced.
    State.LastIoError = System.CreateExclusive(Path.Bytes, State.OutFile);
    // With Exclusive or NoClobber set, or when the name is an input, IoExists stays in LastIoError
    // as the outcome.
    if (State.LastIoError == IoExists && !Exclusive && !State.NoClobber && !IsAnInput(State, Path.Bytes))
        State.LastIoError = System.CreateReplacing(Path.Bytes, State.OutFile);
    if (State.LastIoError != IoOk)
        return;
    NoteCreatedOutput(State, Name);
    State.OutBuffer = static_cast<uint8_t*>(System.TakeBlock(OutBufferSize));
    State.BufferFill = 0;
    State.OutputDamaged = false;
}

void ReleaseBuffer(DecoderState& State)
{
    if (State.OutBuffer != nullptr)
        State.System->ReleaseBlock(State.OutBuffer, OutBufferSize);
    // A null OutBuffer is how WriteOutput and OutputRoom know that no output takes bytes.
    State.OutBuffer = nullptr;
}

// Entries of killed runs keep their numbers; the next free one is taken.
constexpr uint32_t PartNameAttempts = 1000;

}  // namespace

// Number lives with the caller and keeps its advance: from 4, with entries 5 and 6 present, it
// ends at 7, and the next call begins at 8. An error other than IoExists ends the search at once,
// since another number would not cure it.
int CreatePartEntry(Platform& System, uint32_t& Number, uint32_t Mode, bool& Unnamed, NameText& Name,
                    FileHandle& File)
{
    bool MayBeUnnamed = Unnamed;
    int Result = IoFailed;
    for (uint32_t Attempt = 0; Attempt < PartNameAttempts; ++Attempt) {
        Name = {};
        Assign(Name, PartFileName(++Number).View());
        SystemName Path;
        MakeSystemName(Name.View(), Path);
        // CreateTemporary may change Unnamed, so each attempt starts again from the caller's wish.
        Unnamed = MayBeUnnamed;
        Result = System.CreateTemporary(Path.Bytes, Mode, Unnamed, File);
        if (Result == IoOk)
            return IoOk;
        if (Result != IoExists)
            break;
    }
    Name = {};
    return Result;
}

void OpenOutputPart(DecoderState& State, bool MayBeUnnamed)
{
    bool Unnamed = MayBeUnnamed;
    State.LastIoError = CreatePartEntry(*State.System, State.PartNumber, State.OutMode, Unnamed, State.PartName,
                                        State.OutFile);
    if (State.LastIoError != IoOk)
        return;
    State.PartUnnamed = Unnamed;
    State.OutBuffer = static_cast<uint8_t*>(State.System->TakeBlock(OutBufferSize));
    State.BufferFill = 0;
    State.OutputDamaged = false;
}

void OpenStreamedOutput(DecoderState& State)
{
    State.OutFile = State.StandardOutput;
    State.OutStreamed = true;
    State.PartName = {};
    State.PartUnnamed = false;
    State.LastIoError = IoOk;
    State.OutBuffer = static_cast<uint8_t*>(State.System->TakeBlock(OutBufferSize));
    State.BufferFill = 0;
    State.OutputDamaged = false;
}

void FinishWriting(DecoderState& State)
{
    if (State.OutBuffer != nullptr && State.BufferFill > 0)
        FlushOutput(State, State.BufferFill);
    ReleaseBuffer(State);
    State.BufferFill = 0;
}

void OpenOutput(DecoderState& State, std::string_view Name)
{
    Open(State, Name, false);
}

void OpenOutputExclusive(DecoderState& State, std::string_view Name)
{
    Open(State, Name, true);
}

// Uses a block of its own, because OutBuffer still holds unwritten bytes when SpillPlaced calls
// this. A source that ends before Count bytes is a failure; a Count of 0 only seeks.
bool CopyFileBytes(Platform& System, FileHandle Source, int64_t From, int64_t Count, FileHandle To)
{
    if (!System.SeekFile(Source, From))
        return false;
    uint8_t* Block = static_cast<uint8_t*>(System.TakeBlock(OutBufferSize));
    bool Copied = true;
    while (Count > 0 && Copied) {
        size_t Want = Count < static_cast<int64_t>(OutBufferSize) ? static_cast<size_t>(Count) : OutBufferSize;
        long Got = System.Read(Source, Block, Want);
        Copied = Got > 0 && System.Write(To, Block, static_cast<size_t>(Got)) == Got;
        Count -= Got;
    }
    System.ReleaseBlock(Block, OutBufferSize);
    return Copied;
}

namespace {

// The placed section outgrew its place: what it wrote there moves to its own temporary file,
// OutName, where the rest follows. False when that file could not be made.
bool SpillPlaced(DecoderState& State)
{
    Platform& System = *State.System;
    PlacementData& Place = State.Place;
    SystemName Path;
    FileHandle Temp;
    if (!MakeSystemName(State.OutName.View(), Path) || System.CreateExclusive(Path.Bytes, Temp) != IoOk)
        return false;
    NoteCreatedOutput(State, State.OutName.View());
    // Only the Flushed bytes are copied. The block waiting in OutBuffer is written by FlushOutput
    // afterwards, through the new OutFile, which now stands just past the copy.
    if (!CopyFileBytes(System, Place.Entry, Place.Start, Place.Flushed, Temp)) {
        System.Close(Temp);
        System.Erase(Path.Bytes);
        return false;
    }
    Place.SpillIdKnown = System.IdentifyOpen(Temp, Place.SpillId);
    // With Writing off, later flushes skip the Stride test and CloseOutput closes the temporary
    // file instead of leaving it open.
    Place.Writing = false;
    Place.Spilled = true;
    State.OutFile = Temp;
    return true;
}

}  // namespace

// Place.Entry must already be open and Place.Stride set. Flushed counts from Start, while Extent
// is kept, as it spans the sections of the whole entry.
void OpenPlacedOutput(DecoderState& State, int64_t Start)
{
    PlacementData& Place = State.Place;
    State.LastIoError = State.System->SeekFile(Place.Entry, Start) ? IoOk : IoFailed;
    if (State.LastIoError != IoOk)
        return;
    State.OutFile = Place.Entry;
    State.OutBuffer = static_cast<uint8_t*>(State.System->TakeBlock(OutBufferSize));
    State.BufferFill = 0;
    State.OutputDamaged = false;
    Place.Writing = true;
    Place.Start = Start;
    Place.Flushed = 0;
    Place.Spilled = false;
    Place.SpillIdKnown = false;
}

void FlushOutput(DecoderState& State, size_t Count)
{
    PlacementData& Place = State.Place;
    // A write past the place would overwrite the next section's.
    if (Place.Writing && Place.Flushed + static_cast<int64_t>(Count) > Place.Stride && !SpillPlaced(State)) {
        NoteOutputWritten(State, -1, Count);
        return;
    }
    long Written = State.System->Write(State.OutFile, State.OutBuffer, Count);
    NoteOutputWritten(State, Written, Count);
    if (Place.Writing && Written > 0) {
        Place.Flushed += Written;
        // Extent is the furthest end written so far and only grows, so a section placed earlier in
        // the entry does not shorten it.
        if (Place.Start + Place.Flushed > Place.Extent)
            Place.Extent = Place.Start + Place.Flushed;
    }
}

void NoteOutputWritten(DecoderState& State, long Written, size_t Count)
{
    State.LastIoError = Written == static_cast<long>(Count) ? IoOk : ShortWrite;
    if (State.LastIoError != IoOk)
        State.OutputDamaged = true;
}

// Relies on the fill being below OutBufferSize between calls, so a block filled exactly is flushed
// at once. With 100 bytes free and 250 to add, 100 complete the block and 150 begin the next.
void WriteOutput(DecoderState& State, const uint8_t* Bytes, size_t Count)
{
    if (Count == 0 || State.OutBuffer == nullptr)
        return;
    uint32_t Fill = State.BufferFill;
    if (Fill + Count < OutBufferSize) {
        std::memcpy(State.OutBuffer + Fill, Bytes, Count);
        State.BufferFill = static_cast<uint32_t>(Fill + Count);
        return;
    }
    size_t First = OutBufferSize - Fill;
    std::memcpy(State.OutBuffer + Fill, Bytes, First);
    FlushOutput(State, OutBufferSize);
    // After a failed flush the remaining bytes are dropped and BufferFill keeps its old value, so
    // later calls still find room.
    if (State.LastIoError != IoOk)
        return;
    std::memcpy(State.OutBuffer, Bytes + First, Count - First);
    State.BufferFill = static_cast<uint32_t>(Count - First);
}

uint8_t* OutputRoom(DecoderState& State, size_t& Room)
{
    Room = State.OutBuffer == nullptr ? 0 : OutBufferSize - State.BufferFill;
    return State.OutBuffer == nullptr ? nullptr : State.OutBuffer + State.BufferFill;
}

// Count must not exceed the Room that OutputRoom gave, so reaching the flush means the buffer is
// exactly full.
void CommitOutput(DecoderState& State, size_t Count)
{
    uint32_t Fill = State.BufferFill;
    if (Fill + Count < OutBufferSize) {
        State.BufferFill = static_cast<uint32_t>(Fill + Count);
        return;
    }
    FlushOutput(State, OutBufferSize);
    // As in WriteOutput: a failed block is dropped and the fill stays where it was.
    State.BufferFill = State.LastIoError == IoOk ? 0 : Fill;
}

void CloseOutput(DecoderState& State)
{
    FinishWriting(State);
    // Tested only after FinishWriting, because that last flush may spill the section and turn
    // Writing off; the temporary file then has to be closed below. Otherwise the handle is shared
    // with the placed entry and is merely let go.
    if (State.Place.Writing) {
        State.Place.Writing = false;
        State.OutFile = FileHandle{};
        return;
    }
    if (!State.System->Close(State.OutFile))
        State.OutputDamaged = true;
}

void AbortOutput(DecoderState& State)
{
    // Standard output is never closed: the bytes sent stay sent, as the staged path's would not
    // have been; nothing opens a streamed output that may still be dropped.
    if (State.OutStreamed) {
        State.OutStreamed = false;
        State.OutFile = FileHandle{};
    }
    if (State.Place.Writing) {
        State.Place.Writing = false;
        State.OutFile = FileHandle{};
    }
    State.System->Close(State.OutFile);
    ReleaseBuffer(State);
    State.BufferFill = 0;
    DropPart(State);
}

void DropPart(DecoderState& State)
{
    // An unnamed entry went with its close; a named one is this run's own and is removed.
    if (!State.PartName.Empty() && !State.PartUnnamed)
        DeleteFile(State, State.PartName.View());
    // Clearing both fields makes a second call do nothing.
    State.PartName = {};
    State.PartUnnamed = false;
}

void DeleteFile(DecoderState& State, std::string_view Name)
{
    SystemName Path;
    if (MakeSystemName(Name, Path))
        State.System->Erase(Path.Bytes);
}
