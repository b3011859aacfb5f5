// The run's report (--report=FILE): one JSON object per line for every file the run met, as
// each file's fate is decided, and a summary line at the end.
//
// Every place that decides what became of a file (its success line, its failure lines, its
// missing-sections line, the end of its join) fills a FileReportRecord and calls ReportFile
// once for that file. ReportFile counts the file for the summary and the progress line
// whether or not a report is being written, so every decoder of the run (UU, and any other
// encoding) calls it the same way.
#pragma once

#include <cstdint>
#include <string_view>

#include "state/ReportData.h"

struct DecoderState;
class Platform;

// One file as the caller knows it when its fate is decided. Views need to live only for the
// call.
struct FileReportRecord {
    std::string_view Name;          // the final name on disk (under -t: the one a real run
                                    // gives it); empty: none, written as null (not created, -c)
    std::string_view InputName;     // the name the input gives; empty: none (null)
    FileForm Form = FileForm::SinglePart;
    int64_t Size = 0;               // bytes written
    uint32_t PartsFound = 1;        // sections or parts received (1 for a single part)
    std::string_view PartsMissing;  // the numbers never received as the missing-sections line
                                    // lists them: "2-4, 7"; empty: none
    FileCheck Checks[MaxFileChecks] = {};
    uint32_t CheckCount = 0;
    FileFate Fate = FileFate::Whole;
};

// True for a check of the decoded bytes themselves (a size, a checksum, a CRC): a file that
// fails one is "failed", where a missing end mark or a damaged body makes it "incomplete".
bool IsCheckOfTheBytes(CheckKind Kind);

// Adds a check to the record; past MaxFileChecks it is dropped.
void AddCheck(FileReportRecord& Record, CheckKind Kind, CheckResult Result);

// Counts the file (State.Report's counts) and, when a report is open, writes its line.
void ReportFile(DecoderState& State, const FileReportRecord& Record);

// A joined file (index File) whose "entire" line may still follow the section that completed
// it: its record (without missing parts) waits for AmendHeldFile, and is reported with the next
// ReportFile or at FinishReport.
void HoldFileReport(DecoderState& State, const FileReportRecord& Record, int32_t File);
// The whole-file checks of an "entire" line met after the join of File, when its record waits.
void AmendHeldFile(DecoderState& State, int32_t File, bool SizeBad, bool SumBad);

// Opens the report Name (from the start folder, as inputs are named; "-" is standard output,
// to be taken only after the console moved to standard error) into File. Returns IoOk or the
// system's code.
int OpenReportFile(Platform& System, const char* Name, FileHandle& File);
// The run writes its report into File, open for writing (the standard output when
// StandardOutput, which is never closed).
void StartReport(DecoderState& State, FileHandle File, bool StandardOutput);
// Writes the summary line with the run's exit status and closes the report. False when some
// line of the report could not be written whole.
bool FinishReport(DecoderState& State, int ExitStatus);

// The JSON text of each enumeration, as the report writes it.
std::string_view FormText(FileForm Form);
std::string_view FateText(FileFate Fate);
std::string_view CheckKindText(CheckKind Kind);
std::string_view CheckResultText(CheckResult Result);
