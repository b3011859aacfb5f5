#include "report/FileReport.h"

#include <utility>

#include "report/JsonWriter.h"
#include "state/DecoderState.h"

namespace {

// The writer's sink. Context is the RunReport that StartReport passed to StartJson; a short write
// counts as a refusal, which the writer then remembers.
bool WriteToReport(void* Context, const char* Bytes, size_t Count)
{
    RunReport& Report = *static_cast<RunReport*>(Context);
    return Report.System->Write(Report.File, Bytes, Count) == static_cast<long>(Count);
}

void CountFile(RunReport& Report, FileFate Fate)
{
    ++Report.Files;
    switch (Fate) {
    case FileFate::Whole: ++Report.Whole; break;
    case FileFate::Incomplete: ++Report.Incomplete; break;
    case FileFate::Failed: ++Report.Failed; break;
    }
}

void StringOrNull(JsonWriter& Writer, std::string_view Key, std::string_view Value)
{
    JsonKey(Writer, Key);
    // An empty view means there is no name, so the report writes null and never an empty string
    // here.
    if (Value.empty())
        JsonNull(Writer);
    else
        JsonString(Writer, Value);
}

// Writes the numbers of "2-4, 7" one by one: a range costs nothing to hold, however long.
void MissingNumbers(JsonWriter& Writer, std::string_view List)
{
    JsonBeginArray(Writer);
    // For "2-4, 7" the first round reads First = 2, sees '-' and reads Last = 4, writing 2, 3 and
    // 4; the second reads 7, finds no '-', keeps Last = First and writes 7. An empty list gives an
    // empty array.
    size_t At = 0;
    while (At < List.size()) {
        int64_t First = 0, Last = -1;
        while (At < List.size() && List[At] >= '0' && List[At] <= '9')
            First = First * 10 + (List[At++] - '0');
        Last = First;
        if (At < List.size() && List[At] == '-') {
            Last = 0;
            for (++At; At < List.size() && List[At] >= '0' && List[At] <= '9';)
                Last = Last * 10 + (List[At++] - '0');
        }
        for (int64_t Number = First; Number <= Last; ++Number)
            JsonNumber(Writer, Number);
        // Skips ", " to the next digit. The list must itself start with a digit, since a round
        // that reads none takes First as 0.
        while (At < List.size() && (List[At] < '0' || List[At] > '9'))
            ++At;
    }
    JsonEndArray(Writer);
}

void WriteChecks(JsonWriter& Writer, const FileReportRecord& Record)
{
    JsonKey(Writer, "checks");
    JsonBeginArray(Writer);
    for (uint32_t I = 0; I < Record.CheckCount; ++I) {
        JsonBeginObject(Writer);
        JsonKey(Writer, "check");
        JsonString(Writer, CheckKindText(Record.Checks[I].Kind));
        JsonKey(Writer, "result");
        JsonString(Writer, CheckResultText(Record.Checks[I].Result));
        JsonEndObject(Writer);
    }
    JsonEndArray(Writer);
}

}  // namespace

bool IsCheckOfTheBytes(CheckKind Kind)
{
    return Kind != CheckKind::Terminator && Kind != CheckKind::Alphabet;
}

std::string_view FormText(FileForm Form)
{
    switch (Form) {
    case FileForm::SinglePart: return "single-part";
    case FileForm::Sections: return "sections";
    case FileForm::NumberedPosts: return "numbered-posts";
    case FileForm::Base64: return "base64";
    case FileForm::Mime: return "mime";
    case FileForm::Yenc: return "yenc";
    case FileForm::Xx: return "xx";
    case FileForm::BinHex: return "binhex";
    }
    // Reached only by a value that no case names; a new form needs its own case, or the report
    // shows an empty text.
    return "";
}

std::string_view FateText(FileFate Fate)
{
    switch (Fate) {
    case FileFate::Whole: return "whole";
    case FileFate::Incomplete: return "incomplete";
    case FileFate::Failed: return "failed";
    }
    return "";
}

std::string_view CheckKindText(CheckKind Kind)
{
    switch (Kind) {
    case CheckKind::Size: return "size";
    case CheckKind::Checksum: return "checksum";
    case CheckKind::Crc32: return "crc32";
    case CheckKind::Terminator: return "terminator";
    case CheckKind::SectionChecksum: return "section-checksum";
    case CheckKind::SectionSize: return "section-size";
    case CheckKind::Crc16: return "crc16";
    case CheckKind::PartCrc32: return "part-crc32";
    case CheckKind::Alphabet: return "alphabet";
    }
    return "";
}

std::string_view CheckResultText(CheckResult Result)
{
    switch (Result) {
    case CheckResult::Ok: return "ok";
    case CheckResult::Mismatch: return "mismatch";
    case CheckResult::Absent: return "absent";
    }
    return "";
}

void AddCheck(FileReportRecord& Record, CheckKind Kind, CheckResult Result)
{
    // CheckCount is also the next free slot, so the bound is tested before the write.
    if (Record.CheckCount < MaxFileChecks)
        Record.Checks[Record.CheckCount++] = FileCheck{Kind, Result};
}

namespace {

void WriteRecord(DecoderState& State, const FileReportRecord& Record);

// Rebuilds a record from the held copy and writes it. Its name views point into Held, which must
// stay unchanged until WriteRecord returns. PartsMissing stays empty, so the line gets an empty
// "parts_missing" array.
void ReleaseHeld(DecoderState& State)
{
    HeldFileRecord& Held = State.Report.Held;
    if (!Held.Held)
        return;
    // Cleared so that the file is counted and written once, however many callers release it.
    Held.Held = false;
    FileReportRecord Record;
    Record.Name = Held.Name.View();
    Record.InputName = Held.InputName.View();
    Record.Form = Held.Form;
    Record.Size = Held.Size;
    Record.PartsFound = Held.PartsFound;
    for (uint32_t I = 0; I < Held.CheckCount; ++I)
        Record.Checks[I] = Held.Checks[I];
    Record.CheckCount = Held.CheckCount;
    Record.Fate = Held.Fate;
    WriteRecord(State, Record);
}

}  // namespace

// Keeps the record's fields beyond the call, except PartsMissing, which is not carried over.
void HoldFileReport(DecoderState& State, const FileReportRecord& Record, int32_t File)
{
    // There is one slot: without this release an earlier waiting file would be overwritten and
    // missing from both the counts and the report.
    ReleaseHeld(State);
    HeldFileRecord& Held = State.Report.Held;
    Held.Held = true;
    Held.File = File;
    Assign(Held.Name, Record.Name);
    Assign(Held.InputName, Record.InputName);
    Held.Form = Record.Form;
    Held.Size = Record.Size;
    Held.PartsFound = Record.PartsFound;
    for (uint32_t I = 0; I < Record.CheckCount; ++I)
        Held.Checks[I] = Record.Checks[I];
    Held.CheckCount = Record.CheckCount;
    Held.Fate = Record.Fate;
}

void AmendHeldFile(DecoderState& State, int32_t File, bool SizeBad, bool SumBad)
{
    HeldFileRecord& Held = State.Report.Held;
    // Both checks are added or neither. When the index differs or there is no room for two, the
    // record goes on waiting unchanged.
    if (!Held.Held || Held.File != File || Held.CheckCount + 2 > MaxFileChecks)
        return;
    Held.Checks[Held.CheckCount++] = FileCheck{CheckKind::Size, SizeBad ? CheckResult::Mismatch : CheckResult::Ok};
    Held.Checks[Held.CheckCount++] = FileCheck{CheckKind::Checksum, SumBad ? CheckResult::Mismatch : CheckResult::Ok};
    // A mismatch overrides the held fate; two good checks leave it as the join decided it.
    if (SizeBad || SumBad)
        Held.Fate = FileFate::Failed;
    // Nothing more is awaited, so the record goes out now, and a second call for the same file
    // finds nothing held.
    ReleaseHeld(State);
}

void ReportFile(DecoderState& State, const FileReportRecord& Record)
{
    ReleaseHeld(State);
    WriteRecord(State, Record);
}

namespace {

void WriteRecord(DecoderState& State, const FileReportRecord& Record)
{
    RunReport& Report = State.Report;
    // Counting comes before the test of Open, so the counts are right in a run without a report.
    CountFile(Report, Record.Fate);
    if (!Report.Open)
        return;
    JsonWriter& Writer = Report.Writer;
    JsonBeginObject(Writer);
    StringOrNull(Writer, "name", Record.Name);
    StringOrNull(Writer, "input_name", Record.InputName);
    JsonKey(Writer, "form");
    JsonString(Writer, FormText(Record.Form));
    JsonKey(Writer, "size");
    JsonNumber(Writer, Record.Size);
    JsonKey(Writer, "parts_found");
    JsonNumber(Writer, Record.PartsFound);
    JsonKey(Writer, "parts_missing");
    MissingNumbers(Writer, Record.PartsMissing);
    WriteChecks(Writer, Record);
    JsonKey(Writer, "status");
    JsonString(Writer, FateText(Record.Fate));
    JsonEndObject(Writer);
    // The result is not needed here: a failure stays set in the writer and comes back from the
    // last JsonEndLine in FinishReport.
    JsonEndLine(Writer);
}

}  // namespace

int OpenReportFile(Platform& System, const char* Name, FileHandle& File)
{
    // Only the exact name "-" means standard output; "-x" is a file. An empty name stops at the
    // first test, so Name[1] is not read.
    bool Standard = Name[0] == '-' && Name[1] == '\0';
    return Standard ? System.OpenStandardOutput(File) : System.CreateReport(Name, File);
}

void StartReport(DecoderState& State, FileHandle File, bool StandardOutput)
{
    RunReport& Report = State.Report;
    Report.System = State.System;
    Report.File = File;
    Report.ToStandardOutput = StandardOutput;
    // The writer keeps the address of State.Report as its context, so State must not move before
    // FinishReport.
    StartJson(Report.Writer, WriteToReport, &Report);
    Report.Open = true;
}

bool FinishReport(DecoderState& State, int ExitStatus)
{
    ReleaseHeld(State);
    RunReport& Report = State.Report;
    if (!Report.Open)
        return true;
    JsonWriter& Writer = Report.Writer;
    JsonBeginObject(Writer);
    JsonKey(Writer, "summary");
    JsonBool(Writer, true);
    const std::pair<std::string_view, uint32_t> Counts[] = {
        {"files", Report.Files}, {"whole", Report.Whole}, {"incomplete", Report.Incomplete}, {"failed", Report.Failed}};
    for (const auto& [Key, Count] : Counts) {
        JsonKey(Writer, Key);
        JsonNumber(Writer, Count);
    }
    JsonKey(Writer, "exit_status");
    JsonNumber(Writer, ExitStatus);
    JsonEndObject(Writer);
    bool Written = JsonEndLine(Writer);
    Report.Open = false;
    Report.Placed = IoOk;
    // A report that was not written whole never takes its name: what stood there stays.
    if (!Report.ToStandardOutput && !Written) {
        State.System->DropReport(Report.File);
        Report.Placed = IoFailed;
    } else if (!Report.ToStandardOutput) {
        Report.Placed = State.System->PlaceReport(Report.File);
    }
    return Written && Report.Placed == IoOk;
}
