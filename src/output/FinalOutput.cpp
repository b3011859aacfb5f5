#include "output/FinalOutput.h"

#include <string_view>

#include "state/DecoderState.h"
#include "output/OutputNames.h"
#include "output/OutputWriter.h"
#include "text/Messages.h"

// A final output is written to a temporary entry of its folder and renamed onto its name only
// when finished, so that a killed or failed run never leaves a file of that name truncated or
// half-written. Only a whole output may replace what stands under its name; one that is not
// whole takes its name only where nothing has it, else the first free BASE~N.EXT.
// With -c a final output's bytes go straight to standard output, with no entry at all, unless
// they may still be wanted: a single-part output begun in part 1 of a file posted in parts
// (numbered in its Subject) becomes that part when its encoding runs on past the article, and
// its bytes must then wait for the others. Such an output goes to an entry of the private
// folder; when finished as a file of its own its bytes are copied to standard output and the
// entry is removed. Under -t the entry lives in the platform's private folder, is renamed there and
// then emptied: the name stays taken for the names chosen after it, as in a real run, but no
// bytes are kept. It still goes through an entry of the folder, so that a single-part output
// that turns out to be the first part of a file posted in parts can still become that part.

namespace {

// Numbered names tried when one after the other is taken between the choice and the rename.
constexpr int NumberedAttempts = 100;

bool IsPlainName(std::string_view Name)
{
    return !Name.empty() && Name != "." && Name != ".." && Name.find('/') == std::string_view::npos
        && Name.find('\0') == std::string_view::npos;
}


// IoOk when the output may go ahead: its name is free (Free is then true), or taken by an entry
// a whole output may replace.
int CheckFinalName(DecoderState& State, std::string_view Name, bool& Free)
{
    SystemName Path;
    if (!IsPlainName(Name) || IsPendingTempName(State, Name) || IsPartName(Name) || !MakeSystemName(Name, Path))
        return IoFailed;
    int Check = State.System->CheckOutputName(Path.Bytes);
    Free = Check == IoOk;
    // A file this run wrote is never replaced: the output takes a numbered name when it is done.
    if (Check == IoExists && (!State.NoClobber || WrittenInRun(State, Name)) && !IsAnInput(State, Path.Bytes))
        return IoOk;
    return Free ? IoOk : IoExists;
}

}  // namespace

bool NameCanBeUsed(DecoderState& State, std::string_view Name)
{
    SystemName Path;
    if (!IsPlainName(Name) || IsPendingTempName(State, Name) || IsPartName(Name) || !MakeSystemName(Name, Path))
        return false;
    int Check = State.System->CheckOutputName(Path.Bytes);
    return (Check == IoOk || Check == IoExists) && !IsAnInput(State, Path.Bytes);
}

namespace {

int Place(DecoderState& State, std::string_view Name, bool Replace)
{
    SystemName Temp, Path;
    if (!MakeSystemName(State.PartName.View(), Temp) || !MakeSystemName(Name, Path))
        return IoFailed;
    return State.System->PlaceTemporary(State.OutFile, Temp.Bytes, Path.Bytes, Replace);
}

// Gives the entry the name OutName, or, where it may not replace what is there, the first free
// numbered name; OutName then holds that one.
int PlaceUnderFreeName(DecoderState& State, bool Replace)
{
    int Result = Place(State, State.OutName.View(), Replace);
    for (int Attempt = 0; Result == IoExists && !Replace && Attempt < NumberedAttempts; ++Attempt) {
        NameText Numbered;
        if (!ChooseNumberedName(State, State.OutName.View(), Numbered))
            return IoExists;
        Result = Place(State, Numbered.View(), false);
        if (Result == IoOk)
            State.OutName = Numbered;
    }
    return Result;
}

// -c: whether the output may be sent as it is decoded, or must wait in an entry because it may
// yet turn into the first part of a file posted in parts.
bool MayStream(const DecoderState& State)
{
    return State.ToStandardOutput && !(State.ArticleOutput && !State.SectionMode);
}

// Copies the finished entry PartName, the file of identity Written, to standard output; false
// when a read or write failed, or another file is under its name now.
bool SendToStandardOutput(DecoderState& State, bool WrittenKnown, const FileIdentity& Written)
{
    Platform& System = *State.System;
    SystemName Temp;
    FileHandle Entry;
    if (!MakeSystemName(State.PartName.View(), Temp) || System.OpenOutputRead(Temp.Bytes, Entry) != IoOk)
        return false;
    FileIdentity Id;
    if (!WrittenKnown || !System.IdentifyOpen(Entry, Id) || !(Id == Written)) {
        System.Close(Entry);
        return false;
    }
    uint8_t* Block = static_cast<uint8_t*>(System.TakeBlock(OutBufferSize));
    bool Sent = true;
    for (;;) {
        long Got = System.Read(Entry, Block, OutBufferSize);
        if (Got <= 0) {
            Sent = Got == 0;
            break;
        }
        if (System.Write(State.StandardOutput, Block, static_cast<size_t>(Got)) != Got) {
            Sent = false;
            break;
        }
    }
    System.ReleaseBlock(Block, OutBufferSize);
    System.Close(Entry);
    return Sent;
}

// Test mode: the finished output keeps its name in the private folder, but none of its bytes.
void EmptyPlacedOutput(DecoderState& State)
{
    SystemName Path;
    FileHandle Empty;
    if (MakeSystemName(State.OutName.View(), Path) && State.System->CreateReplacing(Path.Bytes, Empty) == IoOk)
        State.System->Close(Empty);
}

}  // namespace

bool OpenFinalOutput(DecoderState& State)
{
    std::string_view Name = State.OutName.View();
    if (MayStream(State)) {
        OpenStreamedOutput(State);
        NoteCreatedOutput(State, Name);
        return true;
    }
    // With -c no name is taken, so none is refused; the entry must have a name to be read back.
    bool Free = false;
    State.LastIoError = State.ToStandardOutput ? IoOk : CheckFinalName(State, Name, Free);
    // Part 1 of a numbered post may become the first part of its file, whose join -n judges:
    // its bytes are kept until then.
    State.RefusalHeld = false;
    if (State.LastIoError == IoExists && State.NoClobber && State.ArticleOutput) {
        State.NoClobber = false;
        State.LastIoError = CheckFinalName(State, Name, Free);
        State.NoClobber = true;
        State.RefusalHeld = State.LastIoError == IoOk;
    }
    if (State.LastIoError == IoOk) {
        // A free name needs no rename when finished: the platform may link a file without a name.
        OpenOutputPart(State, Free);
        if (State.LastIoError == IoOk) {
            NoteCreatedOutput(State, Name);
            return true;
        }
    }
    PrintErrorWithName(State, MessageId::CanNotCreate, Name);
    return false;
}

bool PlaceFinalOutput(DecoderState& State, bool Whole)
{
    Platform& System = *State.System;
    FinishWriting(State);
    if (State.OutStreamed) {
        State.OutStreamed = false;
        State.OutFile = FileHandle{};
        return true;
    }
    FileIdentity Written;
    bool WrittenKnown = State.ToStandardOutput && System.IdentifyOpen(State.OutFile, Written);
    // A named entry is closed first, so a failed close is known before anything is replaced;
    // an unnamed one needs its handle to be linked.
    if (!State.PartUnnamed && !System.Close(State.OutFile))
        State.OutputDamaged = true;
    if (State.ToStandardOutput) {
        if (!SendToStandardOutput(State, WrittenKnown, Written))
            State.OutputDamaged = true;
        DropPart(State);
        return true;
    }
    bool Replace = Whole && !State.OutputDamaged && !State.NoClobber && !WrittenInRun(State, State.OutName.View());
    // A file of its own after all: -n refuses its name as it would have at the start.
    int Result = State.RefusalHeld ? IoExists : PlaceUnderFreeName(State, Replace);
    State.RefusalHeld = false;
    if (State.PartUnnamed && !System.Close(State.OutFile))
        State.OutputDamaged = true;
    if (Result != IoOk) {
        DropPart(State);
        return false;
    }
    State.PartName = {};
    State.PartUnnamed = false;
    NoteWrittenOutput(State);
    if (State.TestRun)
        EmptyPlacedOutput(State);
    return true;
}

int NamePart(DecoderState& State, std::string_view Name)
{
    int Result = Place(State, Name, false);
    if (Result == IoOk) {
        State.RefusalHeld = false;
        State.PartName = {};
        State.PartUnnamed = false;
    }
    return Result;
}

bool OpenPlacementEntry(DecoderState& State, uint32_t Mode)
{
    PlacementData& Place = State.Place;
    // A named entry: the platform keeps one file without a name at a time, the output's.
    bool Unnamed = false;
    if (CreatePartEntry(*State.System, Place.EntryNumber, Mode, Unnamed, Place.PartName, Place.Entry) != IoOk)
        return false;
    if (State.System->SeekFile(Place.Entry, 0))
        return true;
    DropPlacementEntry(State);
    return false;
}

bool AdoptPlacementEntry(DecoderState& State, uint32_t Mode)
{
    std::string_view Name = State.OutName.View();
    bool Free = false;
    State.LastIoError = CheckFinalName(State, Name, Free);
    if (State.LastIoError == IoOk && !State.System->SetOpenMode(State.Place.Entry, Mode))
        State.LastIoError = IoFailed;
    if (State.LastIoError != IoOk) {
        PrintErrorWithName(State, MessageId::CanNotCreate, Name);
        return false;
    }
    NoteCreatedOutput(State, Name);
    State.OutFile = State.Place.Entry;
    State.PartName = State.Place.PartName;
    State.PartUnnamed = false;
    State.OutBuffer = nullptr;
    State.BufferFill = 0;
    State.OutputDamaged = false;
    State.Place.Entry = FileHandle{};
    State.Place.PartName = {};
    return true;
}

void DropPlacementEntry(DecoderState& State)
{
    PlacementData& Place = State.Place;
    State.System->Close(Place.Entry);
    if (!Place.PartName.Empty())
        DeleteFile(State, Place.PartName.View());
    Place.PartName = {};
}
