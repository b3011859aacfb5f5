#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "MemoryPlatform.h"
#include "UuTestInput.h"
#include "decode/DecodingPasses.h"
#include "output/OutputNames.h"
#include "output/OutputWriter.h"
#include "state/DecoderState.h"

namespace {

using namespace UuTest;

bool WasCreated(const MemoryPlatform& System, const std::string& Name)
{
    return std::find(System.Created.begin(), System.Created.end(), Name) != System.Created.end();
}

// The name of the first temporary file of any run: it depends only on the clock and the random
// source, which a fresh platform starts the same way every time.
std::string FirstTempName()
{
    MemoryPlatform Dry;
    RunOn(Dry, EncodeSection(Section{.File = "x", .Number = 1, .Total = 2, .Bytes = "abc", .Begin = true}));
    std::vector<std::string> Temps = TempsCreated(Dry);
    return Temps.empty() ? "<none>" : Temps[0];
}

TEST(DecodingPasses, SinglePartOutputsThatMustNotBeCreated)
{
    struct Case {
        const char* Name;
        std::string BeginName;  // as the begin line writes it
        std::string Shown;      // the name in the error line
        std::function<void(MemoryPlatform&)> Prepare;
    };
    const Case Cases[] = {
        {.Name = "CreateFails", .BeginName = "out.bin", .Shown = "OUT.BIN",
         .Prepare = [](MemoryPlatform& S) { S.FailCreate.insert(PartName(1)); }},
        {.Name = "DirectoryOfThatName", .BeginName = "out.bin", .Shown = "OUT.BIN",
         .Prepare = [](MemoryPlatform& S) { S.Files["OUT.BIN"].Directory = true; }},
        {.Name = "TheInputItself", .BeginName = "in.uue", .Shown = "IN.UUE", .Prepare = nullptr},
        {.Name = "NothingLeftOfTheName", .BeginName = "dir\\", .Shown = "", .Prepare = nullptr},
        {.Name = "Dot", .BeginName = ".", .Shown = ".", .Prepare = nullptr},
        {.Name = "DotDot", .BeginName = "..", .Shown = "..", .Prepare = nullptr},
        {.Name = "DotDotAfterDirectory", .BeginName = "c:\\x\\..", .Shown = "..", .Prepare = nullptr},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        MemoryPlatform System;
        if (C.Prepare)
            C.Prepare(System);
        std::string Input = EncodeSingle(C.BeginName, Payload(300, 1)) + EncodeSingle("next.bin", "next");
        RunOn(System, Input);
        EXPECT_EQ(Report(System),
                  (std::vector<std::string>{" * Can not create " + C.Shown, " \xFE next     bin"}));
        EXPECT_TRUE(SameBytes(System.Files[InputName].Bytes, Input));
        EXPECT_TRUE(SameBytes(System.Files["NEXT.BIN"].Bytes, "next"));
        if (C.Shown != "OUT.BIN") {
            EXPECT_FALSE(WasCreated(System, C.Shown));
        }
        EXPECT_EQ(System.Taken, 0);
    }
}

TEST(DecodingPasses, OutputNamedLikeAPendingTempFileIsRefused)
{
    std::string Temp = FirstTempName();
    ASSERT_TRUE(IsTempName(Temp)) << Temp;
    MemoryPlatform System;
    std::vector<Section> Sections = MakeSections("data.zip", Payload(2000, 2), 2);
    RunOn(System, EncodeSection(Sections[0]) + EncodeSingle(Temp, "would overwrite the section")
                    + EncodeSection(Sections[1]));
    EXPECT_EQ(Report(System),
              (std::vector<std::string>{" * Can not create " + Temp, " \xFE data     zip (2)"}));
    EXPECT_TRUE(SameBytes(System.Files["DATA.ZIP"].Bytes, Payload(2000, 2)));
    EXPECT_TRUE(TempFiles(System).empty());
    EXPECT_EQ(System.Taken, 0);
}

TEST(DecodingPasses, SinglePartOutputThatLostBytesIsNoSuccess)
{
    struct Case {
        const char* Name;
        std::function<void(MemoryPlatform&)> Fault;
    };
    const Case Cases[] = {
        // OUT.BIN is the run's second output.
        {.Name = "WriteStopsMidFile", .Fault = [](MemoryPlatform& S) { S.WriteLimit[PartName(2)] = 5000; }},
        {.Name = "RemainderDoesNotFit", .Fault = [](MemoryPlatform& S) { S.WriteLimit[PartName(2)] = 8192; }},
        // FIRST.BIN takes 3000 bytes of the disk, OUT.BIN the 5000 that are left.
        {.Name = "DiskFills", .Fault = [](MemoryPlatform& S) { S.DiskSpace = 8000; }},
        {.Name = "CloseFails", .Fault = [](MemoryPlatform& S) { S.FailCloseFor.insert(PartName(2)); }},
        // A file made without a name is closed once it has its name.
        {.Name = "UnnamedCloseFails",
         .Fault = [](MemoryPlatform& S) {
             S.MakeUnnamed = true;
             S.FailCloseFor.insert("OUT.BIN");
         }},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        MemoryPlatform System;
        C.Fault(System);
        std::string First = Payload(3000, 3), Out = Payload(10000, 4);
        RunOn(System, EncodeSingle("first.bin", First) + EncodeSingle("out.bin", Out)
                        + EncodeSingle("last.bin", ""));
        std::vector<std::string> Lines = Report(System);
        ASSERT_GE(Lines.size(), 2u);
        EXPECT_EQ(Lines[0], " \xFE first    bin");
        EXPECT_EQ(Lines[1], " * Failed to decode completely OUT.BIN");
        for (const std::string& Line : Lines)
            EXPECT_NE(Line, " \xFE out      bin");
        EXPECT_TRUE(SameBytes(System.Files["FIRST.BIN"].Bytes, First));
        EXPECT_EQ(System.Taken, 0);
    }
}

TEST(DecodingPasses, EveryCloseFailingReportsEveryOutput)
{
    MemoryPlatform System;
    System.FailClose = true;
    RunOn(System, EncodeSingle("a.bin", "aaa") + EncodeSingle("b.bin", "bbb"));
    EXPECT_EQ(Report(System), (std::vector<std::string>{" * Failed to decode completely A.BIN",
                                                        " * Failed to decode completely B.BIN"}));
    EXPECT_EQ(System.Taken, 0);
}

// A begin line that neither data nor a terminator follows opens nothing; one that a terminator
// follows at once is a file of 0 bytes.
TEST(DecodingPasses, EncodingsWithoutData)
{
    MemoryPlatform System;
    RunOn(System, "begin 644 none.bin\nprose\n" + EncodeSingle("empty.bin", "") + EncodeSingle("some.bin", "x"));
    // The second begin line names another file than the first one did.
    EXPECT_EQ(Report(System), (std::vector<std::string>{" * Filenames of \"section\" and \"begin\" mismatch",
                                                        " \xFE empty    bin", " \xFE some     bin"}));
    EXPECT_FALSE(WasCreated(System, "NONE.BIN"));
    ASSERT_TRUE(System.Files.count("EMPTY.BIN"));
    EXPECT_EQ(System.Files["EMPTY.BIN"].Bytes, "");
    EXPECT_EQ(System.Taken, 0);
}

// The encoded file replaces a file of its name from before the run; a second encoding of that
// name in the run is another file, which takes the next free numbered name.
TEST(DecodingPasses, OutputReplacesAFileOfItsName)
{
    MemoryPlatform System;
    System.Files["OUT.BIN"].Bytes = std::string(9000, 'o');
    System.Files["OUT~1.BIN"].Bytes = "older";
    RunOn(System, EncodeSingle("out.bin", "first") + EncodeSingle("out.bin", "second")
                      + EncodeSingle("out.bin", "third"));
    EXPECT_EQ(Report(System), (std::vector<std::string>{" \xFE out      bin", " \xFE out~2    bin",
                                                        " \xFE out~3    bin"}));
    EXPECT_TRUE(SameBytes(System.Files["OUT.BIN"].Bytes, "first"));
    EXPECT_TRUE(SameBytes(System.Files["OUT~1.BIN"].Bytes, "older"));
    EXPECT_TRUE(SameBytes(System.Files["OUT~2.BIN"].Bytes, "second"));
    EXPECT_TRUE(SameBytes(System.Files["OUT~3.BIN"].Bytes, "third"));
}

// A read error in the middle of the input is not the end of the file: the output it cut short
// did not decode completely.
TEST(DecodingPasses, InputReadErrorIsNoSuccess)
{
    MemoryPlatform System;
    std::string First = Payload(1000, 5), Cut = Payload(20000, 6);
    std::string Input = EncodeSingle("first.bin", First) + EncodeSingle("cut.bin", Cut);
    System.InputReadLimit = Input.size() / 2;
    System.FailReadAtLimit = true;
    RunOn(System, Input);
    std::vector<std::string> Lines = Report(System);
    ASSERT_FALSE(Lines.empty());
    EXPECT_EQ(Lines[0], " \xFE first    bin");
    EXPECT_TRUE(SameBytes(System.Files["FIRST.BIN"].Bytes, First));
    for (const std::string& Line : Lines)
        EXPECT_NE(Line, " \xFE cut      bin");
    EXPECT_TRUE(HasLineStartingWith(Lines, " * Failed to decode completely CUT.BIN"));
    EXPECT_EQ(System.Taken, 0);
}

// How a single-part encoding ends decides its report. Only a terminator or an "end" line is
// its proper end; anywhere else (the end of the input, the next begin line, a section header)
// it may be cut short: its bytes are kept, but it gets the not-terminated line.
TEST(DecodingPasses, SinglePartEndings)
{
    const std::string Bytes = Payload(1000, 7);  // 22 full lines and one of 10 bytes
    const std::vector<std::string> Lines = EncodeLines(Bytes);
    const std::string Begin = "begin 644 cut.bin\n";
    const std::string Data = JoinLines(Lines);
    const std::string Next = EncodeSingle("next.bin", "next");
    const std::string Cut = " * File is not terminated (CUT.BIN)";
    const std::string Ok = " \xFE cut      bin";
    const std::string NextOk = " \xFE next     bin";
    struct Case {
        const char* Name;
        std::string Input;
        std::vector<std::string> Console;
        std::string Kept;  // what CUT.BIN holds
    };
    const Case Cases[] = {
        {.Name = "TerminatorAndEnd", .Input = Begin + Data + "`\nend\n", .Console = {Ok}, .Kept = Bytes},
        {.Name = "TerminatorWithoutEnd", .Input = Begin + Data + "`\n", .Console = {Ok}, .Kept = Bytes},
        {.Name = "BlankTerminatorAndEnd", .Input = Begin + Data + " \nend\n", .Console = {Ok}, .Kept = Bytes},
        {.Name = "EndAlone", .Input = Begin + Data + "end\n", .Console = {Ok}, .Kept = Bytes},
        {.Name = "CutInTheData", .Input = Begin + JoinLines({Lines.begin(), Lines.begin() + 10}),
         .Console = {Cut}, .Kept = Bytes.substr(0, 450)},
        {.Name = "CutBeforeTheTerminator", .Input = Begin + Data, .Console = {Cut}, .Kept = Bytes},
        {.Name = "BlankTerminatorWithoutEnd", .Input = Begin + Data + " \n", .Console = {Cut}, .Kept = Bytes},
        {.Name = "NextBeginLine", .Input = Begin + Data + Next, .Console = {Cut, NextOk}, .Kept = Bytes},
        // The terminator of the first file says nothing about the second.
        {.Name = "CutAfterAWholeFile", .Input = Next + Begin + Data, .Console = {NextOk, Cut}, .Kept = Bytes},
        {.Name = "SectionHeader", .Input = Begin + Data + "section 1 of 1 of file next.bin\n" + Next,
         .Console = {Cut, NextOk + " (1)"}, .Kept = Bytes},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        MemoryPlatform System;
        RunOn(System, C.Input);
        EXPECT_EQ(Report(System), C.Console);
        EXPECT_TRUE(SameBytes(System.Files["CUT.BIN"].Bytes, C.Kept));
        EXPECT_EQ(System.Taken, 0);
    }
}

// The outcome of a single-part output, as FinishOutput records it for the exit status: only a
// whole file that met its terminator or "end" line is a success.
TEST(DecodingPasses, FinishingASinglePartOutputRecordsFailures)
{
    struct Case {
        const char* Name;
        bool Terminated;
        bool Damaged;
        std::string Line;
        bool Failed;
    } Cases[] = {
        {.Name = "Whole", .Terminated = true, .Damaged = false, .Line = " \xFE out      bin", .Failed = false},
        {.Name = "NotTerminated", .Terminated = false, .Damaged = false,
         .Line = " * File is not terminated (OUT.BIN)", .Failed = true},
        {.Name = "Damaged", .Terminated = true, .Damaged = true,
         .Line = " * Failed to decode completely OUT.BIN", .Failed = true},
        {.Name = "DamagedAndNotTerminated", .Terminated = false, .Damaged = true,
         .Line = " * Failed to decode completely OUT.BIN", .Failed = true},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        MemoryPlatform System;
        DecoderState State;
        State.System = &System;
        Assign(State.OutName, "OUT.BIN");
        StartOutput(State);
        ASSERT_NE(State.OutBuffer, nullptr);
        EXPECT_FALSE(State.OutputTerminated);  // a new output starts unterminated
        WriteOutput(State, reinterpret_cast<const uint8_t*>("abc"), 3);
        State.OutputTerminated = C.Terminated;
        State.OutputDamaged = C.Damaged;
        FinishOutput(State);
        EXPECT_EQ(System.Console, std::vector<std::string>{C.Line});
        EXPECT_EQ(State.RunFailed, C.Failed);
        EXPECT_EQ(System.Files["OUT.BIN"].Bytes, "abc");  // kept whatever the outcome
        ReleaseWrittenNames(State);
        EXPECT_EQ(System.Taken, 0);
    }
}

// A terminator in section 0 makes the total 0, which names no section: the file is not
// complete then, and is joined only at the end of the run, when it fails. A later section of
// that file is above its total, not a section of a file joined already.
TEST(DecodingPasses, TerminatedSectionZeroWaitsForTheEndOfTheRun)
{
    MemoryPlatform System;
    std::string Zero = Payload(100, 7);
    Section Late{.File = "zero.bin", .Number = 1, .Bytes = "late"};
    RunOn(System, EncodeSection(Section{.File = "zero.bin", .Number = 0, .Bytes = Zero, .Begin = true, .Last = true})
                      + EncodeSingle("after.bin", "after") + EncodeSection(Late));
    EXPECT_EQ(Report(System), (std::vector<std::string>{" \xFE after    bin", " * Maximal section number mismatch",
                                                        " * Failed to decode completely ZERO.BIN"}));
    EXPECT_EQ(System.Files["AFTER.BIN"].Bytes, "after");
    EXPECT_TRUE(SameBytes(System.Files["ZERO.BIN"].Bytes, ""));
    // Section 0 is never copied; its temporary file stays with its bytes.
    std::vector<std::string> Temps = TempFiles(System);
    ASSERT_EQ(Temps.size(), 1u);
    EXPECT_TRUE(SameBytes(System.Files[Temps[0]].Bytes, Zero));
    EXPECT_EQ(System.Taken, 0);
}

}  // namespace
