#include "multipart/Assembly.h"

#include <algorithm>

#include "state/DecoderState.h"
#include "multipart/FileTableOps.h"
#include "output/FinalOutput.h"
#include "output/OutputNames.h"
#include "output/OutputWriter.h"
#include "scan/DataLinePlain.h"
#include "scan/Fold.h"
#include "text/Messages.h"
#include "text/TextOps.h"

namespace {

void ReleaseSections(DecoderState& State, FileEntry& File)
{
    for (uint32_t I = 0; I < File.Sections.Count; ++I)
        ForgetTempNumber(State, File.Sections.Items[I].TempNumber);
    ReleaseArray(*State.System, File.Sections);
}

void NoteAbsent(MissingList& Missing, uint32_t First, uint32_t Last)
{
    Missing.First = First;
    Missing.Last = Last;
    AddMissingRange(Missing);
}

void DeleteJoinedTemps(DecoderState& State, const FileEntry& File, uint32_t MaxSection)
{
    for (uint32_t I = 0; I < File.Sections.Count; ++I) {
        const SectionEntry& Section = File.Sections.Items[I];
        if (Section.Number >= 1 && Section.Number <= MaxSection && Section.Size >= 0)
            DeleteFile(State, TempFileName(Section.TempNumber).View());
    }
}

// OutName: the file's name, or the numbered name a joined file that is not whole went to.
void ReportOutcome(DecoderState& State, const FileEntry& File, uint32_t Appended)
{
    if (File.Terminated) {
        FixedText<24> Count;
        Assign(Count, " (");
        Append(Count, NumberText(Appended).View());
        Append(Count, ")");
        PrintSuccess(State, State.OutName.View(), Count.View());
        return;
    }
    PrintNotTerminated(State, State.OutName.View());
}

// True when the temporary file open in TempInFile is the one this run wrote for Section.
bool IsOwnTemp(DecoderState& State, const SectionEntry& Section)
{
    FileIdentity Id;
    return State.System->IdentifyOpen(State.TempInFile, Id) && Id == Section.Id;
}

void AddToList(MissingList& Missing, std::string_view Text)
{
    AppendItems(*Missing.System, Missing.Text, Text.data(), static_cast<uint32_t>(Text.size()));
}

}  // namespace

void AddMissingRange(MissingList& Missing)
{
    if (Missing.Text.Count > 0) {
        AddToList(Missing, ", ");
        Missing.Singular = false;
    }
    AddToList(Missing, NumberText(Missing.First).View());
    if (Missing.First != Missing.Last) {
        AddToList(Missing, "-");
        AddToList(Missing, NumberText(Missing.Last).View());
        Missing.Singular = false;
    }
    Missing.First = Missing.Last = 0;
}

void ReleaseMissing(MissingList& Missing)
{
    ReleaseArray(*Missing.System, Missing.Text);
}

void ReportMissing(DecoderState& State, const MissingList& Missing, uint32_t MaxSection)
{
    ConsoleLine Head = StartLine(State);
    Add(Head, Missing.Singular ? MessageId::Section : MessageId::Sections);
    Add(Head, " ");
    ConsoleLine Tail = StartLine(State);
    Add(Tail, " ");
    Add(Tail, MessageId::OfFile);
    Add(Tail, " ");
    AddName(Tail, State.Files.Entries.Items[State.CurrentFile].OutputName.View());
    Add(Tail, " (");
    AddNumber(Tail, MaxSection);
    Add(Tail, ") ");
    Add(Tail, Missing.Singular ? MessageId::IsAbsent : MessageId::AreAbsent);
    PrintErrorAround(State, Head, std::string_view(Missing.Text.Items, Missing.Text.Count), Tail);
}

bool AppendSection(DecoderState& State, FileEntry& File, const SectionEntry& Section)
{
    Platform& System = *State.System;
    Assign(State.TempInName, TempFileName(Section.TempNumber).View());
    File.CalcSize += Section.Size;
    SystemName Path;
    MakeSystemName(State.TempInName.View(), Path);
    if (System.OpenOutputRead(Path.Bytes, State.TempInFile) != IoOk || !IsOwnTemp(State, Section)) {
        System.Close(State.TempInFile);
        PrintError(State, MessageId::ErrorOpeningTmp);
        return false;
    }
    // Read straight into the output buffer: the join copies nothing on the way.
    int64_t Left = Section.Size;
    while (Left > 0) {
        size_t Room = 0;
        uint8_t* Space = OutputRoom(State, Room);
        size_t Want = Left < static_cast<int64_t>(Room) ? static_cast<size_t>(Left) : Room;
        long Got = Space == nullptr ? -1 : System.Read(State.TempInFile, Space, Want);
        if (Got <= 0)
            break;
        if (State.PlainPaths)
            FoldBytesPlain(Space, static_cast<size_t>(Got), File.CalcSum);
        else
            FoldBytesFast(Space, static_cast<size_t>(Got), File.CalcSum);
        CommitOutput(State, static_cast<size_t>(Got));
        Left -= Got;
    }
    System.Close(State.TempInFile);
    return Left == 0;
}

namespace {

struct JoinResult {
    uint32_t Appended;  // sections copied into the output
    uint32_t Expected;  // the number after the last one copied
    bool Whole;         // every copied section was read whole and the output written whole
};

// Copies the sections numbered 1..MaxSection, in order, into the open output; notes the absent
// numbers in Missing.
JoinResult JoinSections(DecoderState& State, FileEntry& File, MissingList& Missing)
{
    SectionEntry* Sections = File.Sections.Items;
    std::sort(Sections, Sections + File.Sections.Count,
              [](const SectionEntry& A, const SectionEntry& B) { return A.Number < B.Number; });
    JoinResult Result{0, 1, true};
    for (uint32_t I = 0; I < File.Sections.Count; ++I) {
        SectionEntry& Section = Sections[I];
        if (Section.Number < 1 || Section.Number > File.MaxSection)
            continue;
        if (Section.Number > Result.Expected)
            NoteAbsent(Missing, Result.Expected, Section.Number - 1u);
        ++Result.Appended;
        if (!AppendSection(State, File, Section)) {
            Result.Whole = false;
            Section.Size = -1;  // its temporary file is not deleted
        }
        Result.Expected = Section.Number + 1u;
    }
    return Result;
}

// Closes the joined file and gives it its name: in place of an existing file only when it is
// whole. The temporary files are deleted only when it was written whole and kept.
void PlaceJoinedFile(DecoderState& State, FileEntry& File, JoinResult& Result)
{
    bool AllThere = File.MaxSection >= 1 && Result.Appended == File.MaxSection;
    bool Placed = PlaceFinalOutput(State, AllThere && Result.Whole && File.Terminated);
    Result.Whole = Result.Whole && Placed && !State.OutputDamaged;
    if (Placed && !State.OutputDamaged)
        DeleteJoinedTemps(State, File, File.MaxSection);
    if (Placed && AllThere)
        SetOutputTime(State, State.OutName.View(), File.FileTime);
}

void ReportJoin(DecoderState& State, const FileEntry& File, const JoinResult& Result, MissingList& Missing)
{
    uint32_t MaxSection = File.MaxSection;
    // A total of 0 names no section to join: such a file is never complete.
    if (MaxSection >= 1 && Result.Appended == MaxSection) {
        if (!Result.Whole) {
            PrintErrorWithName(State, MessageId::FailedToDecode, State.OutName.View());
            return;
        }
        ReportOutcome(State, File, Result.Appended);
        if (File.HasEntireSum)
            CheckEntire(State, File);
        return;
    }
    if (Result.Expected <= MaxSection)
        NoteAbsent(Missing, Result.Expected, MaxSection);
    if (Missing.Text.Count > 0)
        ReportMissing(State, Missing, MaxSection);
    PrintErrorWithName(State, MessageId::FailedToDecode, State.OutName.View());
}

}  // namespace

void AssembleFile(DecoderState& State)
{
    FileEntry& File = State.Files.Entries.Items[State.CurrentFile];
    Assign(State.OutName, File.OutputName.View());
    File.Assembled = true;

    State.OutMode = File.Mode;
    if (!OpenFinalOutput(State)) {
        File.Unwritten = true;
        ReleaseSections(State, File);
        return;
    }
    MissingList Missing;
    Missing.System = State.System;
    JoinResult Result = JoinSections(State, File, Missing);
    PlaceJoinedFile(State, File, Result);
    ReportJoin(State, File, Result, Missing);
    ReleaseMissing(Missing);
    ReleaseSections(State, File);
}

void SetOutputTime(DecoderState& State, std::string_view Name, int32_t Time)
{
    if (Time == 0 || State.ToStandardOutput)
        return;
    SystemName Path;
    if (MakeSystemName(Name, Path))
        State.System->SetFileTime(Path.Bytes, static_cast<uint32_t>(Time));
}

void CheckEntire(DecoderState& State, const FileEntry& File)
{
    ReportSizeMismatch(State, File.ListedSize, File.CalcSize);
    ReportSumMismatch(State, File.ListedSum, File.CalcSum);
}

void AssembleRemaining(DecoderState& State)
{
    for (uint32_t I = 0; I < State.Files.Entries.Count; ++I) {
        State.CurrentFile = static_cast<int32_t>(I);
        if (!State.Files.Entries.Items[I].Assembled)
            AssembleFile(State);
    }
    ReleaseFileTable(State);
}
