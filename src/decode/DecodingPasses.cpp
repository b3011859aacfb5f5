#include "decode/DecodingPasses.h"

#include "state/DecoderState.h"
#include "decode/FullLines.h"
#include "decode/GroupDecoding.h"
#include "multipart/Assembly.h"
#include "multipart/FileTableOps.h"
#include "multipart/Placement.h"
#include "output/FinalOutput.h"
#include "output/OutputNames.h"
#include "output/OutputWriter.h"
#include "posts/Articles.h"
#include "report/FileReport.h"
#include "scan/KeywordLines.h"
#include "scan/LineScanner.h"
#include "text/Messages.h"

namespace {

// Temporary names are created exclusively; when one is taken, the next number is tried.
constexpr int TempNameAttempts = 1000;

void OpenSectionOutput(DecoderState& State)
{
    if (PlaceCurrentSection(State))
        return;
    for (int Attempt = 0; Attempt < TempNameAttempts; ++Attempt) {
        OpenOutputExclusive(State, State.OutName.View());
        if (State.LastIoError != IoExists)
            break;
        RenumberCurrentSection(State);
    }
    // The join reads back this very file, not whatever may stand under its name by then.
    if (State.LastIoError == IoOk) {
        SectionEntry& Section = State.Files.Entries.Items[State.CurrentFile].Sections.Items[State.CurrentSection];
        NoteTempIdentity(State, Section, State.OutFile);
    }
}

// The bits a begin line's octal mode gives; without one, those of a new file.
uint32_t ModeOfBegin(const DecoderState& State)
{
    return State.BeginMode >= 0 ? static_cast<uint32_t>(State.BeginMode) : NewFileMode;
}

// The report's line of the single-part output: Written when it took its name (or, with -c,
// was sent).
void ReportSingle(DecoderState& State, FileFate Fate, bool Written)
{
    FileReportRecord Record;
    Record.Name = Written && !State.ToStandardOutput ? State.OutName.View() : std::string_view();
    Record.InputName = State.HaveName ? State.BeginName.View() : std::string_view();
    Record.Form = State.OutputForm;
    Record.Size = Written ? State.DecodedSize : 0;
    if (Written)
        AddCheck(Record, CheckKind::Terminator, State.OutputTerminated ? CheckResult::Ok : CheckResult::Absent);
    Record.Fate = Fate;
    ReportFile(State, Record);
}

// The single-part output cannot be made: its file is reported failed (a section's file is
// reported at its join).
void ReportNotCreated(DecoderState& State)
{
    if (!State.SectionMode)
        ReportSingle(State, FileFate::Failed, false);
}

void CannotCreate(DecoderState& State)
{
    PrintErrorWithName(State, MessageId::CanNotCreate, State.OutName.View());
    State.Skipping = true;
    ReportNotCreated(State);
}

bool RunPass(DecoderState& State)
{
    if (State.PendingTerminator) {
        // An encoding of 0 bytes: its output is open, the terminator ends it; but in a section
        // below its header's total the terminator ends nothing, and the data goes on.
        State.PendingTerminator = false;
        HandleTerminator(State);
        bool Found = ScanToDataLine(State);
        if (!Found || !State.Decoding)
            return Found;
    }
    while (State.Decoding) {
        DecodeDataLine(State);
        // The bulk loop does not learn the style: it runs once the lines taken have shown it.
        if (!State.PlainPaths && (State.BlankSeen || State.GraveSeen)) {
            int64_t Before = State.TextSize;
            DecodeFullLines(State);
            if (State.TextSize != Before)
                State.LastDataCount = 45;
        }
        if (!ScanToDataLine(State))
            return false;
    }
    return true;
}

// A data line outside any announced encoding opens a nameless output only when a second data
// line or a terminator follows it: mail is full of lines of dashes, equals signs and stars
// that pass the data-line test, and one such line alone is prose, not a file. Until then its
// bytes are held, no name is taken and nothing is created.
void HoldDataLine(DecoderState& State)
{
    const uint8_t* Line = reinterpret_cast<const uint8_t*>(State.Work.Data);
    DecodeGroups(Line + 1, State.Work.Length - 1, State.HeldBytes);
    State.HeldCount = Line[0] < MaxLineBytes ? Line[0] : MaxLineBytes;
    State.NamelessHeld = true;
}

// Creates the held nameless output and writes its first line; Skipping when it can't be made.
void OpenHeldOutput(DecoderState& State)
{
    State.NamelessHeld = false;
    State.SawEncoding = true;
    State.OutName = UnknownFileName(State);
    // No begin line names it: the mode of the last one met is not its.
    State.OutMode = NewFileMode;
    // A line lost between the held line and the one that opens the file stays lost: opening
    // clears the output's damage.
    bool Damaged = State.OutputDamaged;
    if (!OpenFinalOutput(State)) {
        State.Skipping = true;
        ReportNotCreated(State);
        return;
    }
    State.OutputDamaged = Damaged;
    WriteOutput(State, State.HeldBytes, State.HeldCount);
    State.DecodedSize += State.HeldCount;
}

// The held line and its terminator are the last part of a file posted in parts: the part's
// temporary file gets the line, and the part the terminator.
void OpenHeldAsLastPart(DecoderState& State)
{
    State.NamelessHeld = false;
    State.SawEncoding = true;
    RegisterSection(State);
    if (State.Skipping)
        return;
    OpenSectionOutput(State);
    if (State.LastIoError != IoOk) {
        CannotCreate(State);
        DropCurrentSection(State);
        return;
    }
    WriteOutput(State, State.HeldBytes, State.HeldCount);
    State.DecodedSize += State.HeldCount;
    MarkTerminated(State, State.CurrentFile, State.SectionNumber);
}

// The pass of a nameless output: its first line held, the file made at the second data line.
bool RunNamelessPass(DecoderState& State)
{
    ArmDecoding(State);
    State.DecodedSize = 0;
    State.OutputTerminated = false;
    State.OutputDamaged = false;
    HoldDataLine(State);
    if (!ScanToDataLine(State))
        return false;
    // The held output ended on the way (a header, a begin line): the line found starts a pass
    // of its own.
    if (!State.Decoding)
        return true;
    // Only an encoding's last line is short: a short held line with a full data line after it
    // is prose (a ruled line of equals signs above a file), and the line found starts anew, a
    // part of a numbered post too.
    if (State.NamelessHeld && State.HeldCount < MaxLineBytes
        && static_cast<uint8_t>(State.Work.Data[0]) == MaxLineBytes) {
        State.NamelessHeld = false;
        State.Decoding = false;
        NoteArticleDataLine(State);
        return true;
    }
    // A data line that the held output did not end before is its second.
    if (State.NamelessHeld)
        OpenHeldOutput(State);
    return RunPass(State);
}

// A section whose temporary file is closed: one that lost bytes counts as never received, and
// is reported now, since the missing-sections line would read as if the input lacked it;
// otherwise its size is noted and its file joined once every section is in.
void EndSection(DecoderState& State)
{
    bool Placed = EndPlacedSection(State);
    // A section but the file's last that ends with a full line cut short was cut. A post's
    // parts split one encoding's lines, so each but the last ends with a full line: one that
    // ends short was cut too.
    if (State.CurrentFile != NoEntry) {
        const FileEntry& Entry = State.Files.Entries.Items[State.CurrentFile];
        bool Post = State.ArticlePartOpen || State.ArticleOutput;
        if (Entry.HasMax && State.SectionNumber < Entry.MaxSection
            && ((Post && State.LastDataCount < MaxLineBytes) || State.TailCut))
            State.OutputDamaged = true;
    }
    if (State.OutputDamaged) {
        PrintErrorWithName(State, MessageId::FailedToDecode, State.OutName.View());
        // A section written to its place made no file of that name.
        if (!Placed)
            DeleteFile(State, State.OutName.View());
        DropCurrentSection(State);
        return;
    }
    FileEntry& File = State.Files.Entries.Items[State.CurrentFile];
    File.Sections.Items[State.CurrentSection].Size = State.DecodedSize;
    // A section of it failed its check: its sections go to temporary files of their own, where
    // a good repost can take the failed one's place.
    if (File.FailedParts > 0)
        UnplaceFile(State, File);
    // A UU section's repost waits for its check line, if that has not come yet; a yEnc part
    // settles its own.
    if (State.RepostOf != NoEntry && File.Yenc == NoEntry && File.Form != FileForm::Yenc) {
        if (NoteRepostOutcome(State, -1, true))
            AssembleFile(State);
        return;
    }
    if (AllSectionsPresent(State, State.CurrentFile))
        AssembleFile(State);
    else if (!Placed && State.RepostOf == NoEntry)
        NotePlaceable(State);
}

// A single-part output is a success only when all of it reached the disk and it ended at its
// terminator or "end" line; one that ended anywhere else may be cut short (a download that
// stopped, a message a gateway truncated): it is kept, but reported as not terminated.
void FinishSingleOutput(DecoderState& State)
{
    if (!PlaceFinalOutput(State, State.OutputTerminated && !State.OutputDamaged)) {
        PrintErrorWithName(State, MessageId::CanNotCreate, State.OutName.View());
        State.RunFailed = true;
        ReportSingle(State, FileFate::Failed, false);
        return;
    }
    if (State.OutputDamaged) {
        PrintErrorWithName(State, MessageId::FailedToDecode, State.OutName.View());
        State.RunFailed = true;
        ReportSingle(State, FileFate::Incomplete, true);
        return;
    }
    if (!State.OutputTerminated) {
        PrintNotTerminated(State, State.OutName.View());
        State.RunFailed = true;
        ReportSingle(State, FileFate::Incomplete, true);
        return;
    }
    PrintSuccess(State, State.OutName.View(), "");
    ReportSingle(State, FileFate::Whole, true);
}

}  // namespace

bool AllSectionsPresent(DecoderState& State, int32_t FileIndex)
{
    return FileComplete(State, FileIndex);
}

void StartOutput(DecoderState& State)
{
    ArmDecoding(State);
    State.DecodedSize = 0;
    State.SawEncoding = true;
    State.OutputTerminated = false;
    State.TailCut = false;
    State.LastDataCount = MaxLineBytes;
    if (State.Skipping)
        return;
    if (State.SectionMode) {
        if (State.SectionNumber == 1 && State.CurrentFile != NoEntry)
            State.Files.Entries.Items[State.CurrentFile].Mode = ModeOfBegin(State);
        OpenSectionOutput(State);
        if (State.LastIoError != IoOk) {
            CannotCreate(State);
            DropCurrentSection(State);
        }
        return;
    }
    State.OutMode = State.HaveName ? ModeOfBegin(State) : NewFileMode;
    if (!OpenFinalOutput(State)) {
        State.Skipping = true;
        ReportNotCreated(State);
        return;
    }
}

void DecodeStream(DecoderState& State)
{
    ResetHeaderState(State);
    ClearCounters(State);
    bool Pending = ScanToDataLine(State);
    while (Pending) {
        State.Skipping = false;
        State.ExpectSumLine = false;
        Pending = State.SectionMode ? DecodeSection(State) : DecodeSingle(State);
    }
}

bool DecodeSingle(DecoderState& State)
{
    // Other decoders set the form of their own outputs; this one is UU's.
    State.OutputForm = FileForm::SinglePart;
    // Only a named output of part 1 may become that part; a nameless one never does.
    NoteArticleOutput(State);
    if (!State.HaveName && !State.PendingTerminator)
        return RunNamelessPass(State);
    if (!State.HaveName)
        State.OutName = UnknownFileName(State);
    else if (!ChooseSingleName(State)) {
        ArmDecoding(State);
        State.SawEncoding = true;
        CannotCreate(State);
        return RunPass(State);
    }
    StartOutput(State);
    return RunPass(State);
}

bool DecodeSection(DecoderState& State)
{
    RegisterSection(State);
    StartOutput(State);
    State.ExpectSumLine = true;
    return RunPass(State);
}

void FinishOutput(DecoderState& State)
{
    WritePendingShortLine(State);
    if (State.NamelessHeld) {
        // One data line and no terminator: prose, of which nothing stays.
        if (!State.OutputTerminated) {
            State.NamelessHeld = false;
            return;
        }
        if (TakeHeldAsLastPart(State))
            OpenHeldAsLastPart(State);
        else
            OpenHeldOutput(State);
    }
    if (State.Skipping) {
        AbortOutput(State);
        return;
    }
    if (!State.SectionMode) {
        FinishSingleOutput(State);
        return;
    }
    CloseOutput(State);
    EndSection(State);
}

void TurnIntoFirstPart(DecoderState& State)
{
    RegisterSection(State);
    if (State.Skipping) {
        // Part 1 twice: the first one is kept.
        AbortOutput(State);
        return;
    }
    Platform& System = *State.System;
    FileEntry& File = State.Files.Entries.Items[State.CurrentFile];
    File.Mode = ModeOfBegin(State);
    SectionEntry& Section = File.Sections.Items[State.CurrentSection];
    FinishWriting(State);
    NoteTempIdentity(State, Section, State.OutFile);
    // A named entry is closed before it is renamed; one without a name needs its handle.
    bool Named = !State.PartUnnamed;
    if (Named && !System.Close(State.OutFile))
        State.OutputDamaged = true;
    int Result = NamePart(State, State.OutName.View());
    for (int Attempt = 0; Result == IoExists && Attempt < TempNameAttempts; ++Attempt) {
        RenumberCurrentSection(State);
        Result = NamePart(State, State.OutName.View());
    }
    if (!Named && !System.Close(State.OutFile))
        State.OutputDamaged = true;
    if (Result != IoOk) {
        DropPart(State);
        CannotCreate(State);
        DropCurrentSection(State);
        return;
    }
    EndSection(State);
}
