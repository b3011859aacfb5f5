#include "multipart/Assembly.h"

#include <algorithm>

#include "state/DecoderState.h"
#include "multipart/FileTableOps.h"
#include "multipart/JoinHelpers.h"
#include "multipart/Placement.h"
#include "output/FinalOutput.h"
#include "output/OutputNames.h"
#include "output/OutputWriter.h"
#include "report/FileReport.h"
#include "scan/DataLinePlain.h"
#include "scan/Fold.h"
#include "text/Messages.h"
#include "text/TextOps.h"
#include "yenc/YencForm.h"

namespace {

// Below this many joined bytes the helper threads cost more than the work they take over.
constexpr int64_t HelperJoinMinimum = 1024 * 1024;

void ReleaseSections(DecoderState& State, FileEntry& File)
{
    for (uint32_t I = 0; I < File.Sections.Count; ++I)
        ForgetTempNumber(State, File.Sections.Items[I].TempNumber);
    ReleaseArray(*State.System, File.Sections);
}

// True when the join gains from its helper threads: it copies HelperJoinMinimum bytes or more,
// in sections of a block or more on average. The helpers wait at every section's edge, while
// its temporary file is opened and closed, so short sections keep them idle; and a file of
// that many sections has large tables already, which the helpers' blocks must not add to.
bool WorthHelpers(const FileEntry& File)
{
    int64_t Total = 0;
    int64_t Count = 0;
    for (uint32_t I = 0; I < File.Sections.Count; ++I) {
        const SectionEntry& Section = File.Sections.Items[I];
        if (Section.Number >= 1 && Section.Number <= File.MaxSection) {
            Total += Section.Size;
            ++Count;
        }
    }
    return Total >= HelperJoinMinimum && Total >= Count * static_cast<int64_t>(OutBufferSize);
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
        // A section written to its place had no temporary file: that name is not the run's.
        if (Section.Number >= 1 && Section.Number <= MaxSection && Section.Size >= 0
            && Section.TempIndex != PlacedTempIndex)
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
    return State.System->IdentifyOpen(State.TempInFile, Id) && IsSameTemp(State, Section, Id);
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

// Name: the file the join wrote (a numbered name where the file's own was taken), or, when it
// wrote none, the file's name.
void ReportMissing(DecoderState& State, const MissingList& Missing, uint32_t MaxSection, std::string_view Name)
{
    ConsoleLine Head = StartLine(State);
    Add(Head, Missing.Singular ? MessageId::Section : MessageId::Sections);
    Add(Head, " ");
    ConsoleLine Tail = StartLine(State);
    Add(Tail, " ");
    Add(Tail, MessageId::OfFile);
    Add(Tail, " ");
    AddName(Tail, Name);
    Add(Tail, " (");
    AddNumber(Tail, MaxSection);
    Add(Tail, ") ");
    Add(Tail, Missing.Singular ? MessageId::IsAbsent : MessageId::AreAbsent);
    PrintErrorAround(State, Head, std::string_view(Missing.Text.Items, Missing.Text.Count), Tail);
}

// Opens the temporary file of Section for its join, and counts its size into the file's; false,
// with the error line, when it cannot be opened or is not the file this run wrote.
bool OpenOwnTemp(DecoderState& State, FileEntry& File, const SectionEntry& Section)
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
    return true;
}

namespace {

// Appends Size bytes read from Source to the open output, folding them into the file's
// checksum; false when they could not be read whole (the bytes read are kept).
bool AppendBytes(DecoderState& State, FileEntry& File, FileHandle Source, int64_t Size)
{
    Platform& System = *State.System;
    // Read straight into the output buffer: the join copies nothing on the way.
    int64_t Left = Size;
    while (Left > 0) {
        size_t Room = 0;
        uint8_t* Space = OutputRoom(State, Room);
        size_t Want = Left < static_cast<int64_t>(Room) ? static_cast<size_t>(Left) : Room;
        long Got = Space == nullptr ? -1 : System.Read(Source, Space, Want);
        if (Got <= 0)
            break;
        // A yEnc file is checked by its parts' CRCs: the text checksum of UU's entire lines
        // has nothing to check there.
        bool Fold = File.Yenc == NoEntry;
        if (Fold && State.PlainPaths)
            FoldBytesPlain(Space, static_cast<size_t>(Got), File.CalcSum);
        else if (Fold)
            FoldBytesFast(Space, static_cast<size_t>(Got), File.CalcSum);
        CommitOutput(State, static_cast<size_t>(Got));
        Left -= Got;
    }
    return Left == 0;
}

}  // namespace

bool AppendSection(DecoderState& State, FileEntry& File, const SectionEntry& Section)
{
    if (Section.TempIndex == PlacedTempIndex) {
        File.CalcSize += Section.Size;
        return SeekToPlace(State, Section) ? AppendBytes(State, File, State.Place.Entry, Section.Size)
                                           : Section.Size == 0;
    }
    if (!OpenOwnTemp(State, File, Section))
        return false;
    bool Whole = AppendBytes(State, File, State.TempInFile, Section.Size);
    State.System->Close(State.TempInFile);
    return Whole;
}

namespace {

// The join with its folds and writes on helper threads: three blocks of OutBufferSize in
// turn, one being filled, one being folded, one being written. The output sees the same
// writes as through the output buffer: whole blocks, and the rest when it is closed.
struct HelpedJoin {
    BlockHelper Folder;
    BlockHelper Writer;
    uint8_t* Blocks[3] = {nullptr, nullptr, nullptr};
    int Filling = 0;          // the block being filled
    size_t Fill = 0;          // bytes in it
    int Folding = -1;         // the block handed to the folder, -1 when none
    int Written = -1;         // the block handed to the writer, -1 when none
};

// Waits for the block being written and takes its outcome into the output's state.
void SettleWrite(DecoderState& State, HelpedJoin& Join)
{
    if (Join.Written < 0)
        return;
    AwaitBlock(Join.Writer);
    NoteOutputWritten(State, Join.Writer.Written, OutBufferSize);
    Join.Written = -1;
}

// Waits for the block being folded and hands it on to the writer.
void SettleFold(DecoderState& State, HelpedJoin& Join)
{
    if (Join.Folding < 0)
        return;
    AwaitBlock(Join.Folder);
    SettleWrite(State, Join);
    HandBlock(Join.Writer, Join.Blocks[Join.Folding], OutBufferSize);
    Join.Written = Join.Folding;
    Join.Folding = -1;
}

// Starts the helpers when the join is large enough to gain from them; false leaves the join
// to AppendSection. Without a writer thread nothing is gained; without a folder thread, the
// folds are made in line.
bool StartHelpedJoin(DecoderState& State, FileEntry& File, HelpedJoin& Join)
{
    if (State.PlainPaths || File.Yenc != NoEntry || IsPlacedFile(State, File) || !WorthHelpers(File))
        return false;
    Platform& System = *State.System;
    if (!StartBlockHelper(Join.Writer, BlockWork::Write, System, State.OutFile, 0))
        return false;
    StartBlockHelper(Join.Folder, BlockWork::Fold, System, State.OutFile, File.CalcSum);
    for (uint8_t*& Block : Join.Blocks)
        Block = static_cast<uint8_t*>(System.TakeBlock(OutBufferSize));
    return true;
}

// Folds and hands the rest to the output buffer, for CloseOutput, and ends the helpers.
void FinishHelpedJoin(DecoderState& State, FileEntry& File, HelpedJoin& Join)
{
    SettleFold(State, Join);
    SettleWrite(State, Join);
    StopBlockHelper(Join.Folder);
    StopBlockHelper(Join.Writer);
    State.System->JoinThread();
    File.CalcSum = Join.Folder.Sum;
    FoldBytesFast(Join.Blocks[Join.Filling], Join.Fill, File.CalcSum);
    WriteOutput(State, Join.Blocks[Join.Filling], Join.Fill);
    for (uint8_t* Block : Join.Blocks)
        State.System->ReleaseBlock(Block, OutBufferSize);
}

// AppendSection on the helped join: the same reads, and the same outcome.
bool AppendSectionHelped(DecoderState& State, FileEntry& File, const SectionEntry& Section, HelpedJoin& Join)
{
    Platform& System = *State.System;
    // Opens and closes change the platform's table of open files: none while a write is out.
    SettleWrite(State, Join);
    if (!OpenOwnTemp(State, File, Section))
        return false;
    int64_t Left = Section.Size;
    while (Left > 0) {
        size_t Room = OutBufferSize - Join.Fill;
        size_t Want = Left < static_cast<int64_t>(Room) ? static_cast<size_t>(Left) : Room;
        long Got = System.Read(State.TempInFile, Join.Blocks[Join.Filling] + Join.Fill, Want);
        if (Got <= 0)
            break;
        Join.Fill += static_cast<size_t>(Got);
        Left -= Got;
        if (Join.Fill < OutBufferSize)
            continue;
        // The block before goes on to the writer, which is done with the one to be filled next.
        SettleFold(State, Join);
        HandBlock(Join.Folder, Join.Blocks[Join.Filling], OutBufferSize);
        Join.Folding = Join.Filling;
        Join.Filling = (Join.Filling + 1) % 3;
        Join.Fill = 0;
    }
    SettleWrite(State, Join);
    System.Close(State.TempInFile);
    return Left == 0;
}

struct JoinResult {
    uint32_t Appended;  // sections copied into the output
    uint32_t Expected;  // the number after the last one copied
    bool Whole;         // every copied section was read whole and the output written whole
    bool Placed;        // the joined file took its name (or, with -c, was sent)
};

// A yEnc part after missing ones keeps its place in the file: the bytes of the parts missing
// are written as zeros, so that a repair tool can fill them in. No more than the missing parts
// could hold (each no larger than the largest part here), so that no =ypart offset makes the
// file grow past what its parts account for; a part without a place, or one that would go
// back, is appended as before.
void KeepYencPlace(DecoderState& State, FileEntry& File, const SectionEntry& Section, uint32_t MissingBefore,
                   int64_t LargestPart)
{
    if (File.Yenc == NoEntry || MissingBefore == 0)
        return;
    const YencFileEntry& Entry = State.Files.Yenc.Items[File.Yenc];
    int64_t Begin = 0;
    for (uint32_t I = 0; I < Entry.Parts.Count && Begin == 0; ++I)
        if (Entry.Parts.Items[I].Number == Section.Number)
            Begin = Entry.Parts.Items[I].Begin;
    int64_t Gap = Begin - 1 - File.CalcSize;
    if (Begin < 1 || Gap <= 0 || Gap > static_cast<int64_t>(MissingBefore) * LargestPart)
        return;
    static const uint8_t Zeros[4096] = {};
    File.CalcSize += Gap;
    while (Gap > 0) {
        size_t Now = Gap < static_cast<int64_t>(sizeof Zeros) ? static_cast<size_t>(Gap) : sizeof Zeros;
        WriteOutput(State, Zeros, Now);
        Gap -= static_cast<int64_t>(Now);
    }
}

// Copies the sections numbered 1..MaxSection, in order, into the open output; notes the absent
// numbers in Missing.
JoinResult JoinSections(DecoderState& State, FileEntry& File, MissingList& Missing)
{
    SectionEntry* Sections = File.Sections.Items;
    std::sort(Sections, Sections + File.Sections.Count,
              [](const SectionEntry& A, const SectionEntry& B) { return A.Number < B.Number; });
    JoinResult Result{0, 1, true, false};
    HelpedJoin Join;
    bool Helped = StartHelpedJoin(State, File, Join);
    int64_t LargestPart = 0;
    for (uint32_t I = 0; I < File.Sections.Count; ++I)
        if (Sections[I].Number >= 1 && Sections[I].Number <= File.MaxSection && Sections[I].Size > LargestPart)
            LargestPart = Sections[I].Size;
    uint32_t MissingSoFar = 0;
    for (uint32_t I = 0; I < File.Sections.Count; ++I) {
        SectionEntry& Section = Sections[I];
        if (Section.Number < 1 || Section.Number > File.MaxSection)
            continue;
        if (Section.Number > Result.Expected) {
            NoteAbsent(Missing, Result.Expected, Section.Number - 1u);
            MissingSoFar += Section.Number - Result.Expected;
        }
        // The helpers never join a yEnc file, whose parts may keep their places.
        if (!Helped)
            KeepYencPlace(State, File, Section, MissingSoFar, LargestPart);
        ++Result.Appended;
        bool Copied = Helped ? AppendSectionHelped(State, File, Section, Join) : AppendSection(State, File, Section);
        if (!Copied) {
            Result.Whole = false;
            Section.Size = -1;  // its temporary file is not deleted
        }
        Result.Expected = Section.Number + 1u;
    }
    if (Helped)
        FinishHelpedJoin(State, File, Join);
    return Result;
}

}  // namespace

bool JoinPassedChecks(const FileEntry& File)
{
    bool EntireBad = File.HasEntireSum && (File.ListedSize != File.CalcSize || File.ListedSum != File.CalcSum);
    return !File.SectionSumBad && !File.SectionSizeBad && !EntireBad;
}

namespace {

// Closes the joined file and gives it its name: in place of an existing file only when it is
// whole. The temporary files are deleted only when it was written whole and kept.
void PlaceJoinedFile(DecoderState& State, FileEntry& File, JoinResult& Result, bool Checked)
{
    bool AllThere = File.MaxSection >= 1 && Result.Appended == File.MaxSection;
    bool Placed = PlaceFinalOutput(State, AllThere && Result.Whole && File.Terminated && Checked
                                              && JoinPassedChecks(File));
    Result.Placed = Placed;
    // Every line about the file from now on names the file actually written.
    if (Placed && !State.ToStandardOutput && !(State.OutName == NameView(State.Files, File.OutputName))) {
        SetOutputName(State, File, State.OutName.View());
        File.Renamed = true;
    }
    Result.Whole = Result.Whole && Placed && !State.OutputDamaged;
    if (Placed && !State.OutputDamaged)
        DeleteJoinedTemps(State, File, File.MaxSection);
    if (Placed && AllThere)
        SetOutputTime(State, State.OutName.View(), File.FileTime);
}

// The report's record of a multi-part file, its checks as far as the join has them.
FileReportRecord JoinRecord(const DecoderState& State, const FileEntry& File)
{
    FileReportRecord Record;
    Record.InputName = InputNameOf(State, File);
    Record.Form = File.Form;
    Record.PartsFound = File.Sections.Count;
    AddCheck(Record, CheckKind::Terminator, File.Terminated ? CheckResult::Ok : CheckResult::Absent);
    if (File.SectionSums) {
        AddCheck(Record, CheckKind::SectionChecksum, File.SectionSumBad ? CheckResult::Mismatch : CheckResult::Ok);
        AddCheck(Record, CheckKind::SectionSize, File.SectionSizeBad ? CheckResult::Mismatch : CheckResult::Ok);
    }
    Record.Fate = File.SectionSumBad || File.SectionSizeBad ? FileFate::Failed : FileFate::Whole;
    return Record;
}

// A whole join: its success line, or its not-terminated line, then its "entire" checks.
void ReportWholeJoin(DecoderState& State, const FileEntry& File, FileReportRecord& Record)
{
    ReportOutcome(State, File, Record.PartsFound);
    // Without its terminator the last section may have been cut short: not a whole file.
    if (!File.Terminated)
        State.RunFailed = true;
    if (!File.Terminated && Record.Fate == FileFate::Whole)
        Record.Fate = FileFate::Incomplete;
    if (!File.HasEntireSum)
        return;
    CheckEntire(State, File);
    bool SizeBad = File.ListedSize != File.CalcSize, SumBad = File.ListedSum != File.CalcSum;
    AddCheck(Record, CheckKind::Size, SizeBad ? CheckResult::Mismatch : CheckResult::Ok);
    AddCheck(Record, CheckKind::Checksum, SumBad ? CheckResult::Mismatch : CheckResult::Ok);
    if (SizeBad || SumBad)
        Record.Fate = FileFate::Failed;
}

void ReportJoin(DecoderState& State, const FileEntry& File, const JoinResult& Result, MissingList& Missing,
                const YencVerdict& Verdict)
{
    uint32_t MaxSection = File.MaxSection;
    FileReportRecord Record = JoinRecord(State, File);
    Record.PartsFound = Result.Appended;
    Record.Name = Result.Placed && !State.ToStandardOutput ? State.OutName.View() : std::string_view();
    Record.Size = Result.Placed ? File.CalcSize : 0;
    // A total of 0 names no section to join: such a file is never complete.
    if (MaxSection >= 1 && Result.Appended == MaxSection) {
        if (!Result.Whole) {
            PrintErrorWithName(State, MessageId::FailedToDecode, State.OutName.View());
            Record.Fate = Result.Placed ? FileFate::Incomplete : FileFate::Failed;
            ReportFile(State, Record);
            return;
        }
        // A yEnc file is checked before it may have its success line.
        if (File.Yenc != NoEntry) {
            AddCheck(Record, CheckKind::Size, Verdict.SizeDiffers ? CheckResult::Mismatch : CheckResult::Ok);
            AddCheck(Record, CheckKind::Crc32, Verdict.CrcDiffers || Verdict.Damaged ? CheckResult::Mismatch
                                                                                     : CheckResult::Ok);
            if (Verdict.HasPartCrc)
                AddCheck(Record, CheckKind::PartCrc32, Verdict.PartCrcBad ? CheckResult::Mismatch : CheckResult::Ok);
        }
        if (!Verdict.Whole) {
            ReportYencJoin(State, Verdict);
            Record.Fate = FileFate::Failed;
            ReportFile(State, Record);
            return;
        }
        ReportWholeJoin(State, File, Record);
        // Its "entire" line may come after the section that completed it.
        if (File.HasEntireSum)
            ReportFile(State, Record);
        else
            HoldFileReport(State, Record, State.CurrentFile);
        return;
    }
    if (Result.Expected <= MaxSection)
        NoteAbsent(Missing, Result.Expected, MaxSection);
    // Both lines name the file written.
    bool Written = Result.Placed && !State.ToStandardOutput;
    if (Missing.Text.Count > 0)
        ReportMissing(State, Missing, MaxSection, Written ? State.OutName.View() : OutputNameOf(State, File));
    PrintErrorWithName(State, MessageId::FailedToDecode, State.OutName.View());
    Record.PartsMissing = std::string_view(Missing.Text.Items, Missing.Text.Count);
    Record.Fate = Result.Placed ? FileFate::Incomplete : FileFate::Failed;
    ReportFile(State, Record);
}

}  // namespace

bool IsMessageKey(std::string_view Key)
{
    return Key.size() >= 2 && Key[0] == '\x01' && Key[1] == 'm';
}

namespace {

// A message sent in parts that could not be joined has its line in the report like any file
// the run met: nothing written, under its id, with the parts received and missing.
void ReportUnjoinedMessage(DecoderState& State, const FileEntry& File, uint32_t Found, std::string_view Missing)
{
    FileReportRecord Record;
    Record.InputName = OutputNameOf(State, File);
    Record.Form = FileForm::Mime;
    Record.PartsFound = Found;
    Record.PartsMissing = Missing;
    Record.Fate = FileFate::Failed;
    ReportFile(State, Record);
}

// A message sent in parts: joined into a temporary file that is read once the inputs are
// done, since it holds what is to be decoded, not a file to keep.
void AssembleMessage(DecoderState& State, FileEntry& File)
{
    constexpr int Attempts = 1000;
    int32_t Number = 0;
    for (int Attempt = 0; Attempt < Attempts; ++Attempt) {
        Number = NextTempNumber(State);
        Assign(State.OutName, TempFileName(Number).View());
        OpenOutputExclusive(State, State.OutName.View());
        if (State.LastIoError != IoExists)
            break;
    }
    if (State.LastIoError != IoOk) {
        PrintErrorWithName(State, MessageId::CanNotCreate, State.OutName.View());
        File.Unwritten = true;
        // A message was met, though it could not be joined.
        State.SawEncoding = true;
        ReportUnjoinedMessage(State, File, File.Sections.Count, {});
        ReleaseSections(State, File);
        return;
    }
    MissingList Missing;
    Missing.System = State.System;
    JoinResult Result = JoinSections(State, File, Missing);
    DecoderState::JoinedMessage Joined;
    Joined.Number = Number;
    Joined.IdKnown = State.System->IdentifyOpen(State.OutFile, Joined.Id);
    CloseOutput(State);
    // Without a total no part says the message is all there: it is never whole.
    bool Whole = File.HasMax && File.MaxSection >= 1 && Result.Appended == File.MaxSection && Result.Whole
                 && !State.OutputDamaged;
    if (Whole) {
        uint32_t At = GrowByOne(*State.System, State.JoinedMessages);
        State.JoinedMessages.Items[At] = Joined;
    } else {
        if (Result.Expected <= File.MaxSection)
            NoteAbsent(Missing, Result.Expected, File.MaxSection);
        if (Missing.Text.Count > 0)
            ReportMissing(State, Missing, File.MaxSection, OutputNameOf(State, File));
        PrintErrorWithName(State, MessageId::FailedToDecode, OutputNameOf(State, File));
        DeleteFile(State, State.OutName.View());
        State.SawEncoding = true;
        ReportUnjoinedMessage(State, File, Result.Appended, std::string_view(Missing.Text.Items, Missing.Text.Count));
    }
    DeleteJoinedTemps(State, File, File.MaxSection);
    ReleaseMissing(Missing);
    ReleaseSections(State, File);
}

}  // namespace

namespace {

// Copies a section's temporary file to its place in the placed file's entry, now the open
// output; false when it could not be read or written whole.
bool CopyToPlace(DecoderState& State, FileEntry& File, const SectionEntry& Section, int64_t Stride)
{
    Platform& System = *State.System;
    int64_t Start = static_cast<int64_t>(Section.Number - 1u) * Stride;
    if (!OpenOwnTemp(State, File, Section))
        return false;
    bool Copied = System.SeekFile(State.OutFile, Start)
                  && CopyFileBytes(System, State.TempInFile, 0, Section.Size, State.OutFile);
    System.Close(State.TempInFile);
    return Copied;
}

// Reads the joined file back from its start, folding it into the file's sum -r checksum; false
// when it could not be read whole. A helper folds each block while the next one is read (the
// fold takes longer than the read); without one the blocks are folded in turn.
bool FoldPlacedFile(DecoderState& State, FileEntry& File)
{
    Platform& System = *State.System;
    if (!System.SeekFile(State.OutFile, 0))
        return false;
    BlockHelper Folder;
    StartBlockHelper(Folder, BlockWork::Fold, System, State.OutFile, File.CalcSum);
    uint8_t* Blocks[2] = {static_cast<uint8_t*>(System.TakeBlock(OutBufferSize)),
                          static_cast<uint8_t*>(System.TakeBlock(OutBufferSize))};
    int Filling = 0;
    bool Folding = false;
    int64_t Left = File.CalcSize;
    while (Left > 0) {
        size_t Want = Left < static_cast<int64_t>(OutBufferSize) ? static_cast<size_t>(Left) : OutBufferSize;
        long Got = System.Read(State.OutFile, Blocks[Filling], Want);
        if (Got <= 0)
            break;
        if (Folding)
            AwaitBlock(Folder);
        HandBlock(Folder, Blocks[Filling], static_cast<size_t>(Got));
        Folding = true;
        Filling = 1 - Filling;
        Left -= Got;
    }
    if (Folding)
        AwaitBlock(Folder);
    StopBlockHelper(Folder);
    System.JoinThread();
    File.CalcSum = Folder.Sum;
    for (uint8_t* Block : Blocks)
        System.ReleaseBlock(Block, OutBufferSize);
    return Left == 0;
}

// The join of a placed file whose sections fit their places: those that came in before the
// placement are copied there, then the file is read once for its checksum.
JoinResult JoinInPlace(DecoderState& State, FileEntry& File, int64_t Stride)
{
    JoinResult Result{0, File.MaxSection + 1u, true, false};
    for (uint32_t I = 0; I < File.Sections.Count; ++I) {
        SectionEntry& Section = File.Sections.Items[I];
        if (Section.Number < 1 || Section.Number > File.MaxSection)
            continue;
        ++Result.Appended;
        // A temporary file's size is counted where it is opened, as in the copying join.
        if (Section.TempIndex == PlacedTempIndex)
            File.CalcSize += Section.Size;
        else if (!CopyToPlace(State, File, Section, Stride)) {
            Result.Whole = false;
            Section.Size = -1;  // its temporary file is not deleted
        }
    }
    // A yEnc file has no text checksum of the whole: nothing is read back.
    if (File.Yenc == NoEntry && !FoldPlacedFile(State, File))
        Result.Whole = false;
    return Result;
}

// A join that could not be written: the sections stay in temporary files for the user.
void ReportUnwritten(DecoderState& State, FileEntry& File)
{
    File.Unwritten = true;
    if (IsPlacedFile(State, File)) {
        KeepPlacedSections(State, File, false);
        EndPlacement(State);
    }
    FileReportRecord Record = JoinRecord(State, File);
    Record.Fate = FileFate::Failed;
    ReportFile(State, Record);
    ReleaseSections(State, File);
}

void AssembleInPlace(DecoderState& State, FileEntry& File)
{
    if (!AdoptPlacementEntry(State, File.Mode)) {
        ReportUnwritten(State, File);
        return;
    }
    // The entry is the output now; the placement's record is done with.
    int64_t Stride = State.Place.Stride;
    EndPlacement(State);
    MissingList Missing;
    Missing.System = State.System;
    JoinResult Result = JoinInPlace(State, File, Stride);
    YencVerdict Verdict = CheckYencFile(State, File);
    PlaceJoinedFile(State, File, Result, Verdict.Whole);
    ReportJoin(State, File, Result, Missing, Verdict);
    ReleaseMissing(Missing);
    ReleaseSections(State, File);
}

}  // namespace

void AssembleFile(DecoderState& State)
{
    FileEntry& File = State.Files.Entries.Items[State.CurrentFile];
    if (IsMessageKey(FileNameOf(State, File))) {
        File.Assembled = true;
        AssembleMessage(State, File);
        return;
    }
    // Not over a file this run wrote already (a name posted twice): the next free BASE~N.EXT.
    if (!ChooseOutputName(State, OutputNameOf(State, File)))
        Assign(State.OutName, OutputNameOf(State, File));
    File.Assembled = true;
    // Sections numbered past the total are no part of the join, but their bytes stay in their
    // temporary files as the copying join leaves them; an empty one has nothing at its place, so
    // only this tells a join in place about it.
    if (IsPlacedFile(State, File))
        KeepPlacedSections(State, File, true);
    if (PlacementFits(State, File)) {
        AssembleInPlace(State, File);
        return;
    }

    State.OutMode = File.Mode;
    if (!OpenFinalOutput(State)) {
        ReportUnwritten(State, File);
        return;
    }
    MissingList Missing;
    Missing.System = State.System;
    JoinResult Result = JoinSections(State, File, Missing);
    // A placed file whose sections did not fit was copied from its places like the rest.
    if (IsPlacedFile(State, File))
        EndPlacement(State);
    YencVerdict Verdict = CheckYencFile(State, File);
    PlaceJoinedFile(State, File, Result, Verdict.Whole);
    ReportJoin(State, File, Result, Missing, Verdict);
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
    // A repost that showed no check line proved nothing.
    SettleRepost(State, false);
    for (uint32_t I = 0; I < State.Files.Entries.Count; ++I) {
        State.CurrentFile = static_cast<int32_t>(I);
        if (!State.Files.Entries.Items[I].Assembled)
            AssembleFile(State);
    }
    EndPlacement(State);
    ReleaseFileTable(State);
}
