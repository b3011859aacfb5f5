// The report's lines as ReportFile and FinishReport write them, and the progress line's text.
#include <gtest/gtest.h>

#include <string>

#include "MemoryPlatform.h"
#include "report/FileReport.h"
#include "report/Progress.h"
#include "state/DecoderState.h"

namespace {

// Holds a platform in memory and a decoder state whose report is already started on that
// platform's standard output, so a test can call ReportFile at once and read the text back from
// System.StandardOutput. State.System points at the System beside it: a copied ReportRun would
// still use the first one's platform.
struct ReportRun {
    MemoryPlatform System;
    DecoderState State;

    ReportRun()
    {
        State.System = &System;
        FileHandle Out;
        System.OpenStandardOutput(Out);
        StartReport(State, Out, true);
    }
};

TEST(FileReport, EveryFieldOfARecordAndTheSummary)
{
    ReportRun Run;
    FileReportRecord Whole;
    Whole.Name = "PICTURE.BIN";
    Whole.InputName = "picture.bin";
    Whole.Form = FileForm::Sections;
    // Needs more than 32 bits, so a size cut to 32 bits on its way to the line would show as
    // another number.
    Whole.Size = 1234567890123;
    Whole.PartsFound = 3;
    // The checks array lists the results in the order of these calls.
    AddCheck(Whole, CheckKind::Terminator, CheckResult::Ok);
    AddCheck(Whole, CheckKind::Size, CheckResult::Mismatch);
    AddCheck(Whole, CheckKind::Checksum, CheckResult::Absent);
    Whole.Fate = FileFate::Failed;
    ReportFile(Run.State, Whole);
    // Name, Size and the checks stay at their defaults here, which the line has to show as null, 0
    // and an empty array, with no key left out.
    FileReportRecord Missing;
    Missing.InputName = "holiday.zip";
    Missing.Form = FileForm::NumberedPosts;
    Missing.PartsFound = 4;
    // Ranges are written out number by number in the JSON: "2-4, 7, 9-10" becomes [2,3,4,7,9,10].
    Missing.PartsMissing = "2-4, 7, 9-10";
    Missing.Fate = FileFate::Incomplete;
    ReportFile(Run.State, Missing);
    // The 1 comes back as exit_status in the summary. The other totals come from the two
    // ReportFile calls: one Failed and one Incomplete make files 2 and whole 0.
    EXPECT_TRUE(FinishReport(Run.State, 1));
    EXPECT_EQ(Run.System.StandardOutput,
              "{\"name\":\"PICTURE.BIN\",\"input_name\":\"picture.bin\",\"form\":\"sections\",\"size\":1234567890123,"
              "\"parts_found\":3,\"parts_missing\":[],\"checks\":[{\"check\":\"terminator\",\"result\":\"ok\"},"
              "{\"check\":\"size\",\"result\":\"mismatch\"},{\"check\":\"checksum\",\"result\":\"absent\"}],"
              "\"status\":\"failed\"}\n"
              "{\"name\":null,\"input_name\":\"holiday.zip\",\"form\":\"numbered-posts\",\"size\":0,"
              "\"parts_found\":4,\"parts_missing\":[2,3,4,7,9,10],\"checks\":[],\"status\":\"incomplete\"}\n"
              "{\"summary\":true,\"files\":2,\"whole\":0,\"incomplete\":1,\"failed\":1,\"exit_status\":1}\n");
}

TEST(FileReport, ALongMissingListAndTooManyChecksStayBounded)
{
    ReportRun Run;
    FileReportRecord Record;
    // A few characters of input stand for 65534 numbers, so the length of the text says nothing
    // about the length of the list.
    Record.PartsMissing = "1-65534";
    // Three calls more than the record has room for: the surplus must leave CheckCount at
    // MaxFileChecks.
    for (uint32_t I = 0; I < MaxFileChecks + 3; ++I)
        AddCheck(Record, CheckKind::Crc32, CheckResult::Ok);
    EXPECT_EQ(Record.CheckCount, MaxFileChecks);
    ReportFile(Run.State, Record);
    // The expected text runs from the key to the closing bracket, so a list cut short or running
    // on past 65534 can't match.
    std::string Expected = "\"parts_missing\":[1";
    for (int N = 2; N <= 65534; ++N)
        Expected += "," + std::to_string(N);
    Expected += "],";
    EXPECT_NE(Run.System.StandardOutput.find(Expected), std::string::npos);
    EXPECT_EQ(Run.State.Report.Files, 1u);
    // Fate was never set, so this also pins the default: a record left alone counts as whole.
    EXPECT_EQ(Run.State.Report.Whole, 1u);
}

// Without --report the files are still counted: the progress line and the lead's decoders
// rely on one call per file either way.
TEST(FileReport, FilesAreCountedWithoutAReport)
{
    // StartReport is not called here, so State.Report still has its default values when ReportFile
    // counts into it.
    MemoryPlatform System;
    DecoderState State;
    State.System = &System;
    FileReportRecord Record;
    Record.Fate = FileFate::Incomplete;
    ReportFile(State, Record);
    EXPECT_EQ(State.Report.Files, 1u);
    EXPECT_EQ(State.Report.Incomplete, 1u);
    // With no report started there is nothing to write, and that counts as success.
    EXPECT_TRUE(FinishReport(State, 1));
    EXPECT_EQ(System.StandardOutput, "");
}

TEST(Progress, TheTextOfTheLine)
{
    struct Case {
        const char* Name;
        uint64_t Read, Total, Elapsed;
        uint32_t Files;
        const char* Text;
    };
    const Case Cases[] = {
        {.Name = "KnownTotal", .Read = 312ull << 20, .Total = 2048ull << 20, .Elapsed = 1000, .Files = 17,
         .Text = "  312 MiB of 2.0 GiB  312 MiB/s  17 files"},
        {.Name = "OneFile", .Read = 100ull << 20, .Total = 200ull << 20, .Elapsed = 500, .Files = 1,
         .Text = "  100 MiB of 200 MiB  200 MiB/s  1 file"},
        {.Name = "PipeWithoutTotal", .Read = 3ull << 30, .Total = 0, .Elapsed = 2000, .Files = 0,
         .Text = "  3.0 GiB  1536 MiB/s  0 files"},
        {.Name = "NoTimeYet", .Read = 65ull << 20, .Total = 65ull << 20, .Elapsed = 0, .Files = 2,
         .Text = "  65 MiB of 65 MiB  2 files"},
        // A file that grows while it is read (a log being written) has no total any more.
        {.Name = "InputGrewPastItsSize", .Read = 300ull << 20, .Total = 200ull << 20, .Elapsed = 1000, .Files = 3,
         .Text = "  300 MiB  300 MiB/s  3 files"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        ProgressMeter Meter;
        Meter.Read = C.Read;
        Meter.Total = C.Total;
        Meter.Files = &C.Files;
        char Text[128];
        size_t Length = ProgressText(Meter, C.Elapsed, Text, sizeof Text);
        EXPECT_EQ(std::string(Text, Length), C.Text);
    }
}

}  // namespace
