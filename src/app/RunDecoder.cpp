#include "app/RunDecoder.h"

#include "mime/PartialMessages.h"
#include "stream/ArticleOwner.h"

#include "state/DecoderState.h"
#include "decode/DecodingPasses.h"
#include "multipart/Assembly.h"
#include "output/OutputNames.h"
#include "output/OutputWriter.h"
#include "input/ArchiveInput.h"
#include "input/InputSource.h"
#include "scan/LineReader.h"
#include "posts/Articles.h"
#include "report/FileReport.h"
#include "report/Progress.h"
#include "scan/LineScanner.h"
#include "text/Messages.h"
#include "text/TextOps.h"

#include <cstring>

#ifndef UUVORN_CONTACT
#define UUVORN_CONTACT "uuvorn@localhost"
#endif
#ifndef UUVORN_VERSION
#define UUVORN_VERSION "0"
#endif

namespace {

void PrintPlain(DecoderState& State, std::string_view Text)
{
    State.System->WriteLine(Text.data(), Text.size());
}

void PrintBanner(DecoderState& State)
{
    PrintPlain(State, "");
    PrintPlain(State, "UU VORN v0.-3 (The Third Testing Version)");
    ConsoleLine Line = StartLine(State);
    Add(Line, "      ");
    AddGlyph(Line, Glyph::Box);
    Add(Line, " To get DPMI and OS/2 versions mail ");
    Add(Line, UUVORN_CONTACT);
    Add(Line, " ");
    AddGlyph(Line, Glyph::Box);
    PrintLine(State, Line);
    PrintPlain(State, "");
}

// "File " + the whole name, however long, in upper case + " not found"; on a terminal the
// name is made safe for it.
void PrintNotFound(DecoderState& State, std::string_view Name)
{
    static constexpr std::string_view Prefix = "File ", Suffix = " not found";
    Platform& System = *State.System;
    size_t Length = Prefix.size() + Name.size() + Suffix.size();
    char* Text = static_cast<char*>(System.TakeBlock(Length));
    size_t At = 0;
    for (char C : Prefix)
        Text[At++] = C;
    for (char C : Name)
        Text[At++] = (C >= 'a' && C <= 'z') ? static_cast<char>(C - 'a' + 'A') : C;
    if (System.ConsoleIsTerminal()) {
        std::string_view Upper(Text + Prefix.size(), Name.size());
        At = Prefix.size() + MakeNameSafe(Upper, System.Utf8Console(), Text + Prefix.size());
    }
    for (char C : Suffix)
        Text[At++] = C;
    System.WriteLine(Text, At);
    System.ReleaseBlock(Text, Length);
}

// "uuvorn: " + the pieces, on standard error.
void PrintProblem(Platform& System, std::string_view A, std::string_view B = {}, std::string_view C = {},
                  std::string_view D = {})
{
    FixedText<1024> Line;
    Assign(Line, "uuvorn: ");
    Append(Line, A);
    Append(Line, B);
    Append(Line, C);
    Append(Line, D);
    // Names from the command line and the input: a terminal would act on their controls, as
    // the console lines on standard output know.
    if (System.ErrorIsTerminal()) {
        FixedText<1024> Safe;
        Safe.Length = static_cast<uint32_t>(MakeNameSafe(Line.View(), System.Utf8Console(), Safe.Bytes));
        System.WriteErrorLine(Safe.Bytes, Safe.Length);
        return;
    }
    System.WriteErrorLine(Line.Bytes, Line.Length);
}

void ReportHeapMismatch(DecoderState& State)
{
    ConsoleLine Line = StartLine(State);
    Add(Line, "Internal error (heap mismatch on ");
    AddNumber(Line, State.HeapAtStart - State.HeapAtEnd);
    Add(Line, " bytes");
    PrintLine(State, Line);
    Line = StartLine(State);
    Add(Line, "Heap on begin : ");
    AddNumber(Line, State.HeapAtStart);
    PrintLine(State, Line);
    Line = StartLine(State);
    Add(Line, "Heap on end   : ");
    AddNumber(Line, State.HeapAtEnd);
    PrintLine(State, Line);
}

void PrintCompletion(DecoderState& State)
{
    PrintPlain(State, "");
    ConsoleLine Line = StartLine(State);
    Add(Line, "UU VORN ");
    AddGlyph(Line, Glyph::Box);
    Add(Line, " Complete!");
    PrintLine(State, Line);
}

}  // namespace

namespace {

// ---- The inputs of the run

// Every input the command-line names stand for, in order, with its identity. The names are
// copied into one block of the run's heap, since a platform's expansion of a pattern hands
// them out only for the moment.
struct InputEntry {
    uint32_t At;       // its name in Bytes
    uint32_t Length;
    bool Standard;     // "-": standard input
    uint64_t Size;     // its size when it is a regular file that may be sought in, else 0
};

struct InputList {
    DecoderState* State = nullptr;
    InputEntry* Entries = nullptr;
    uint32_t Count = 0;
    char* Bytes = nullptr;
    size_t ByteCount = 0;
    uint32_t Next = 0;          // the entry to open next
    uint32_t Current = 0;       // the entry being read
    bool Counting = true;       // the first walk only counts
};

std::string_view NameOf(const InputList& Inputs, uint32_t Index)
{
    return std::string_view(Inputs.Bytes + Inputs.Entries[Index].At, Inputs.Entries[Index].Length);
}

void VisitInputName(void* Context, const char* Name, size_t Length)
{
    InputList& Inputs = *static_cast<InputList*>(Context);
    if (!Inputs.Counting) {
        std::memcpy(Inputs.Bytes + Inputs.ByteCount, Name, Length);
        Inputs.Entries[Inputs.Count] = InputEntry{static_cast<uint32_t>(Inputs.ByteCount),
                                                  static_cast<uint32_t>(Length), false, 0};
    }
    ++Inputs.Count;
    Inputs.ByteCount += Length;
}

// Expands every name; a pattern that matches nothing stands for itself, and gets its
// not-found line when its turn comes.
void ExpandNames(InputList& Inputs, Platform& System, const char* const* Names, int NameCount)
{
    for (int Walk = 0; Walk < 2; ++Walk) {
        Inputs.Counting = Walk == 0;
        if (!Inputs.Counting) {
            Inputs.Entries = static_cast<InputEntry*>(System.TakeBlock(sizeof(InputEntry) * Inputs.Count));
            Inputs.Bytes = static_cast<char*>(System.TakeBlock(Inputs.ByteCount));
        }
        Inputs.Count = 0;
        Inputs.ByteCount = 0;
        for (int I = 0; I < NameCount; ++I) {
            uint32_t Before = Inputs.Count;
            if (std::strcmp(Names[I], "-") != 0)
                System.ExpandInputName(Names[I], VisitInputName, &Inputs);
            if (Inputs.Count == Before)
                VisitInputName(&Inputs, Names[I], std::strlen(Names[I]));
            if (!Inputs.Counting)
                Inputs.Entries[Before].Standard = Inputs.Count == Before + 1 && std::strcmp(Names[I], "-") == 0;
        }
    }
}

void ReleaseInputs(InputList& Inputs, Platform& System)
{
    System.ReleaseBlock(Inputs.Entries, sizeof(InputEntry) * Inputs.Count);
    System.ReleaseBlock(Inputs.Bytes, Inputs.ByteCount);
}

// The identities of every named input, read or not, so that no output replaces one; and the
// sum of their sizes where they are regular files, for the progress line.
void IdentifyInputs(DecoderState& State, InputList& Inputs, FileHandle StandardInput)
{
    Platform& System = *State.System;
    State.InputIds = static_cast<FileIdentity*>(System.TakeBlock(sizeof(FileIdentity) * Inputs.Count));
    State.InputIdCount = 0;
    for (uint32_t I = 0; I < Inputs.Count; ++I) {
        SystemName Path;
        FileIdentity& Id = State.InputIds[State.InputIdCount];
        bool Standard = Inputs.Entries[I].Standard;
        bool Named = !Standard && MakeSystemName(NameOf(Inputs, I), Path);
        bool Known = Standard ? System.IdentifyOpen(StandardInput, Id) : Named && System.IdentifyInput(Path.Bytes, Id);
        if (Known)
            ++State.InputIdCount;
        uint64_t Size = 0;
        if ((Standard || Named) && System.InputSize(Standard ? nullptr : Path.Bytes, Size)) {
            State.Progress.Total += Size;
            // Standard input may not start at its file's start: an archive there is read on.
            if (!Standard)
                Inputs.Entries[I].Size = Size;
        }
    }
}

// Opens the next input that can be opened into Source, reporting those that cannot on the way.
// Its first bytes tell whether it is a compressed stream or an archive.
bool OpenNextInput(InputList& Inputs, InputSource& Source)
{
    DecoderState& State = *Inputs.State;
    Platform& System = *State.System;
    while (Inputs.Next < Inputs.Count) {
        uint32_t Index = Inputs.Next++;
        std::string_view Name = NameOf(Inputs, Index);
        State.InputName = Name;
        Source = InputSource{};
        Source.Detect = true;
        if (Inputs.Entries[Index].Standard) {
            System.OpenStandardInput(Source.File);
            Inputs.Current = Index;
            return true;
        }
        SystemName Path;
        // A directory is no input: it gets the not-found line, as on DOS.
        if (!MakeSystemName(Name, Path) || !System.EntryExists(Path.Bytes)) {
            PrintNotFound(State, Name);
            State.InputFailed = true;
            continue;
        }
        int Result = System.OpenRead(Path.Bytes, Source.File);
        if (Result != IoOk) {
            PrintProblem(System, Name, ": ", System.ErrorText(Result));
            State.InputFailed = true;
            continue;
        }
        Source.Size = Inputs.Entries[Index].Size;
        Inputs.Current = Index;
        return true;
    }
    return false;
}

// "uuvorn: NAME: Reason" for the input being read, NAME being ARCHIVE:ENTRY inside an entry
// of an archive (made safe on a terminal as every such line is).
void PrintInputProblem(InputList& Inputs, const InputSource& Source, std::string_view Reason)
{
    DecoderState& State = *Inputs.State;
    Platform& System = *State.System;
    std::string_view Entry = Source.Archive != nullptr ? ArchiveEntryName(*Source.Archive) : std::string_view();
    if (Entry.empty()) {
        PrintProblem(System, NameOf(Inputs, Inputs.Current), ": ", Reason);
        return;
    }
    FixedText<1024> Name;
    Assign(Name, NameOf(Inputs, Inputs.Current));
    AppendChar(Name, ':');
    Append(Name, Entry);
    PrintProblem(System, Name.View(), ": ", Reason);
}

// Moves on to the next entry of the archive being read: true when one is open; encrypted
// entries and the damage that ends the archive are told on the way.
bool NextEntry(InputList& Inputs, InputSource& Source)
{
    DecoderState& State = *Inputs.State;
    for (;;) {
        switch (NextArchiveEntry(*Source.Archive)) {
        case EntryStep::Entry: return true;
        case EntryStep::End: return false;
        case EntryStep::Encrypted: PrintInputProblem(Inputs, Source, "encrypted entry, not read"); break;
        case EntryStep::Damaged: PrintInputProblem(Inputs, Source, ArchiveProblem(*Source.Archive)); break;
        }
        State.InputFailed = true;
    }
}

// The reader's handler at the end of each input, and of each entry of an archive.
bool InputEnded(void* Context, int Error, InputSource& Source)
{
    InputList& Inputs = *static_cast<InputList*>(Context);
    DecoderState& State = *Inputs.State;
    Platform& System = *State.System;
    // A Ctrl-Z with more after it ended the input: what follows it was not read.
    if (State.Reader.CtrlZStop >= 0) {
        FixedText<64> Reason;
        Assign(Reason, "input ends at a Ctrl-Z at byte ");
        Append(Reason, NumberText(State.Reader.CtrlZStop).View());
        PrintInputProblem(Inputs, Source, Reason.View());
    }
    if (Error != 0) {
        bool Archived = Error == IoArchiveProblem && Source.Archive != nullptr;
        PrintInputProblem(Inputs, Source, Archived ? ArchiveProblem(*Source.Archive) : System.ErrorText(Error));
        State.InputFailed = true;
        // The output it cut short is incomplete.
        if (State.Decoding)
            State.OutputDamaged = true;
    }
    if (Source.Archive != nullptr) {
        if (NextEntry(Inputs, Source))
            return true;
        CloseArchive(System, Source.Archive);
        Source.Archive = nullptr;
    }
    if (!Inputs.Entries[Inputs.Current].Standard)
        System.Close(Source.File);
    bool Opened = OpenNextInput(Inputs, Source);
    State.InputFile = Source.File;
    return Opened;
}

int ExitStatus(const DecoderState& State)
{
    return State.InputFailed || State.RunFailed || !State.SawEncoding ? 1 : 0;
}

// The report's summary with the status the run ends with; a report not written whole is a
// failure of its own.
int EndRun(DecoderState& State, int Status)
{
    EndProgress(State.Progress);
    if (!FinishReport(State, Status)) {
        if (State.Report.Placed == IoExists)
            PrintProblem(*State.System, State.Report.Name, ": an output of the run took this name, the report is not kept");
        else
            PrintProblem(*State.System, "the report could not be written whole");
        return Status == 0 ? 1 : Status;
    }
    return Status;
}

}  // namespace

void DecodeInputs(DecoderState& State)
{
    DecodeStream(State);
    CloseReader(State.Reader);
    EndArticle(State);
    if (State.Decoding)
        FinishOutput(State);
    AssembleRemaining(State);
    DecodeJoinedMessages(State);
    ReleaseWrittenNames(State);
    ReleaseTextBodies(State);
}

int RunDecoder(Platform& System, const ProgramOptions& Options, FullLinesDecoder Decoder)
{
    DecoderState State;
    State.System = &System;
    State.NoClobber = Options.NoClobber;
    State.LongNames = Options.LongNames;
    State.Quiet = Options.Quiet;
    State.ToStandardOutput = Options.ToStandardOutput;
    if (State.ToStandardOutput)
        System.OpenStandardOutput(State.StandardOutput);
    State.PlainPaths = Options.PlainPaths;
    State.StartArticleBody = StartArticleBody;
    State.EndOpenData = EndOpenData;
    State.TestRun = Options.TestRun;
    if (Options.ReportFile.Id >= 0) {
        StartReport(State, Options.ReportFile, Options.ReportToStandardOutput);
        State.Report.Name = Options.ReportName;
    }
    State.FullLines = Decoder != nullptr ? Decoder : BestFullLinesDecoder();
    State.HeapAtStart = System.FreeHeap();
    State.OutBuffer = nullptr;
    State.LastTempNumber = -1;
    State.Skipping = false;

    InputList Inputs;
    Inputs.State = &State;
    ExpandNames(Inputs, System, Options.Names, Options.NameCount);
    FileHandle StandardInput;
    for (uint32_t I = 0; I < Inputs.Count; ++I)
        if (Inputs.Entries[I].Standard)
            System.OpenStandardInput(StandardInput);
    IdentifyInputs(State, Inputs, StandardInput);
    StartProgress(State.Progress, System, !Options.Quiet, &State.Report.Files);

    InputSource First;
    bool Opened = OpenNextInput(Inputs, First);
    if (Opened) {
        State.InputFile = First.File;
        OpenReader(State.Reader, System, First.File, InputEnded, &Inputs);
        State.Reader.Source = First;
        // Whole names need whole header lines: a name of 240 bytes and its keywords pass 255.
        State.Reader.LineLimit = Options.LongNames ? LongLineLength : MaxLineLength;
        State.Reader.Progress = State.Progress.Enabled ? &State.Progress : nullptr;
        DecodeInputs(State);
    }
    // A run that read its inputs and met nothing to decode says so, beside its exit status.
    if (Opened && !State.SawEncoding && !State.InputFailed)
        for (uint32_t I = 0; I < Inputs.Count; ++I)
            PrintProblem(System, NameOf(Inputs, I), ": no encoded file found");
    System.ReleaseBlock(State.InputIds, sizeof(FileIdentity) * Inputs.Count);
    State.InputIds = nullptr;
    ReleaseInputs(Inputs, System);
    // With no input to read, the run ends after the lines that said so.
    if (!Opened)
        return EndRun(State, 1);

    EndProgress(State.Progress);
    State.HeapAtEnd = System.FreeHeap();
    if (State.HeapAtEnd != State.HeapAtStart)
        ReportHeapMismatch(State);
    if (!State.Quiet)
        PrintCompletion(State);
    return EndRun(State, ExitStatus(State));
}

namespace {

void PrintHelp(Platform& System)
{
    std::string_view Text = HelpText;
    while (!Text.empty()) {
        size_t End = Text.find('\n');
        std::string_view Line = Text.substr(0, End);
        System.WriteLine(Line.data(), Line.size());
        Text = End == std::string_view::npos ? std::string_view() : Text.substr(End + 1);
    }
}

int UsageError(Platform& System, const ProgramOptions& Options)
{
    PrintProblem(System, Options.Problem.View());
    PrintProblem(System, "try 'uuvorn --help' for more information");
    return 2;
}

// Nobody is feeding standard input: a run would wait for the keyboard. The usage line
// as the DOS program printed it for no argument at all, else the usage error.
int NoFileOnTerminal(Platform& System, DecoderState& Console, ParseOutcome Outcome, const ProgramOptions& Options)
{
    if (Outcome == ParseOutcome::NoFile)
        return UsageError(System, Options);
    PrintBanner(Console);
    PrintPlain(Console, "Usage: UUVORN <FILE.UUE>");
    PrintProblem(System, "try 'uuvorn --help' for more information");
    return 2;
}

int RunNamed(Platform& System, DecoderState& Console, const ProgramOptions& Options);

int RunWithOptions(Platform& System, ParseOutcome Outcome, const ProgramOptions& Options)
{
    DecoderState Console;
    Console.System = &System;
    switch (Outcome) {
    case ParseOutcome::UsageError: return UsageError(System, Options);
    case ParseOutcome::Help: PrintHelp(System); return 0;
    case ParseOutcome::Version: PrintPlain(Console, "uuvorn " UUVORN_VERSION); return 0;
    case ParseOutcome::NoArguments:
    case ParseOutcome::NoFile:
        if (System.StandardInputIsTerminal())
            return NoFileOnTerminal(System, Console, Outcome, Options);
        break;
    case ParseOutcome::Run: break;
    }
    // No FILE and something piped or redirected in: standard input, as if "-" were named.
    static const char* const StandardInputName[] = {"-"};
    ProgramOptions Given = Options;
    if (Given.NameCount == 0) {
        Given.Names = StandardInputName;
        Given.NameCount = 1;
    }
    return RunNamed(System, Console, Given);
}

// ---- The report's name: refused where writing it would destroy anything

struct ReportNameCheck {
    Platform* System;
    const char* Report;
    FileIdentity ReportId;
    bool ReportKnown;
    bool Input = false;  // some input the names stand for is the report
};

// "./a" and "a" are one name.
std::string_view WithoutDotSlash(std::string_view Name)
{
    while (Name.size() > 2 && Name[0] == '.' && Name[1] == '/')
        Name.remove_prefix(2);
    return Name;
}

void CheckInputAgainstReport(void* Context, const char* Name, size_t Length)
{
    ReportNameCheck& Check = *static_cast<ReportNameCheck*>(Context);
    std::string_view Input(Name, Length);
    if (WithoutDotSlash(Input) == WithoutDotSlash(Check.Report)) {
        Check.Input = true;
        return;
    }
    SystemName Path;
    FileIdentity Id;
    if (Check.ReportKnown && MakeSystemName(Input, Path) && Check.System->IdentifyInput(Path.Bytes, Id)
        && Id == Check.ReportId)
        Check.Input = true;
}

// True when the file Name is empty or its first line is one of a report's lines: a report of an
// earlier run, which a new one may replace.
bool HoldsAReport(Platform& System, const char* Name)
{
    FileHandle File;
    if (System.OpenRead(Name, File) != IoOk)
        return false;
    char Start[16];
    long Got = System.Read(File, Start, sizeof Start);
    System.Close(File);
    if (Got < 0)
        return false;
    std::string_view Line(Start, static_cast<size_t>(Got));
    return Line.empty() || Line.starts_with("{\"name\":") || Line.starts_with("{\"summary\":");
}

// The name's last component.
std::string_view LeafOf(std::string_view Name)
{
    size_t Slash = Name.find_last_of("/\\");
    return Slash == std::string_view::npos ? Name : Name.substr(Slash + 1);
}

// True for a name the run gives its own entries: a final output's temporary entry, a
// section's temporary file.
bool IsRunEntryName(std::string_view Leaf)
{
    if (IsPartName(Leaf))
        return true;
    if (Leaf.size() != 12 || Leaf[8] != '.' || (Leaf[9] | 0x20) != 't' || (Leaf[10] | 0x20) != 'm'
        || (Leaf[11] | 0x20) != 'p')
        return false;
    for (char C : Leaf.substr(0, 8))
        if (!((C >= '0' && C <= '9') || (C >= 'A' && C <= 'F') || (C >= 'a' && C <= 'f')))
            return false;
    return true;
}

// Refuses, on standard error, a report that would destroy: one that is an input of the run,
// replaces a file that is no report of an earlier run, or takes a name the run writes. Nothing
// has been read or written yet when this runs.
bool ReportNameIsSafe(Platform& System, const ProgramOptions& Options)
{
    const char* Name = Options.ReportName;
    ReportNameCheck Check{&System, Name, {}, false};
    Check.ReportKnown = System.IdentifyInput(Name, Check.ReportId);
    for (int I = 0; I < Options.NameCount && !Check.Input; ++I)
        if (std::strcmp(Options.Names[I], "-") != 0)
            System.ExpandInputName(Options.Names[I], CheckInputAgainstReport, &Check);
    // "--report FILE": the argument after it is the report, whatever it was meant to be.
    std::string_view Hint = Options.ReportSeparate ? " (write --report=FILE)" : "";
    if (Check.Input) {
        PrintProblem(System, Name, ": the report would replace an input", Hint);
        return false;
    }
    if (IsRunEntryName(LeafOf(Name))) {
        PrintProblem(System, Name, ": the run writes its own entries under such names", Hint);
        return false;
    }
    // Only a regular file can be lost: a device or a pipe takes the report as it comes.
    uint64_t Size = 0;
    if (Check.ReportKnown && System.InputSize(Name, Size) && !HoldsAReport(System, Name)) {
        PrintProblem(System, Name, ": not a report of an earlier run, it is not replaced", Hint);
        return false;
    }
    return true;
}

// Opens the report into Options.ReportFile; false, said on standard error, when it cannot be.
bool OpenReport(Platform& System, ProgramOptions& Options)
{
    Options.ReportToStandardOutput = std::strcmp(Options.ReportName, "-") == 0;
    // The report has standard output to itself.
    if (Options.ReportToStandardOutput)
        System.ConsoleToStandardError();
    int Result = OpenReportFile(System, Options.ReportName, Options.ReportFile);
    if (Result != IoOk) {
        PrintProblem(System, Options.ReportName, ": ", System.ErrorText(Result));
        return false;
    }
    return true;
}

int RunNamed(Platform& System, DecoderState& Console, const ProgramOptions& Options)
{
    if (Options.Folder != nullptr) {
        int Result = System.SetOutputFolder(Options.Folder);
        if (Result != IoOk) {
            PrintProblem(System, Options.Folder, ": ", System.ErrorText(Result));
            return 2;
        }
    }
    if (Options.ReportName != nullptr && std::strcmp(Options.ReportName, "-") != 0
        && !ReportNameIsSafe(System, Options))
        return 2;
    if (Options.ToStandardOutput) {
        // Decoded bytes would play havoc with a terminal, as gzip -c knows.
        if (System.ConsoleIsTerminal()) {
            PrintProblem(System, "decoded data not written to a terminal (-c)");
            PrintProblem(System, "try 'uuvorn --help' for more information");
            return 2;
        }
        System.ConsoleToStandardError();
    }
    // What must wait under -t or -c (sections, a file that may become part 1 of a post) waits
    // in a private folder; only -t is held to what the output folder itself would allow. -c
    // streams single-part files and makes the folder only when something must wait; -t makes
    // it at once, so that a run that could not check anything ends before it starts.
    bool Private = Options.TestRun || Options.ToStandardOutput;
    if (Private) {
        int Result = System.StartTestMode(Options.TestRun, !Options.TestRun);
        if (Result != IoOk) {
            PrintProblem(System, Options.TestRun ? "no private folder for -t: " : "no private folder for -c: ",
                         System.ErrorText(Result));
            return 2;
        }
    }
    ProgramOptions Given = Options;
    if (Options.ReportName != nullptr && !OpenReport(System, Given)) {
        if (Private)
            System.EndTestMode();
        return 2;
    }
    if (!Options.Quiet)
        PrintBanner(Console);
    int Status = RunDecoder(System, Given);
    if (Private)
        System.EndTestMode();
    return Status;
}

}  // namespace

int RunProgram(Platform& System, int ArgumentCount, const char* const* Arguments, bool PlainPaths)
{
    // getopt_long reorders the arguments: it gets a copy of the vector, the program name first.
    size_t Size = sizeof(char*) * (static_cast<size_t>(ArgumentCount) + 2);
    char** Vector = static_cast<char**>(System.TakeBlock(Size));
    char ProgramName[] = "uuvorn";
    Vector[0] = ProgramName;
    for (int I = 0; I < ArgumentCount; ++I)
        Vector[I + 1] = const_cast<char*>(Arguments[I]);
    Vector[ArgumentCount + 1] = nullptr;
    ProgramOptions Options;
    ParseOutcome Outcome = ParseOptions(ArgumentCount + 1, Vector, Options);
    Options.PlainPaths = PlainPaths;
    int Status = RunWithOptions(System, Outcome, Options);
    System.ReleaseBlock(Vector, Size);
    return Status;
}
