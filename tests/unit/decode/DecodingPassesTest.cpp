#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "MemoryPlatform.h"
#include "UuTestInput.h"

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
         .Prepare = [](MemoryPlatform& S) { S.FailCreate.insert("OUT.BIN"); }},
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
        {.Name = "WriteStopsMidFile", .Fault = [](MemoryPlatform& S) { S.WriteLimit["OUT.BIN"] = 5000; }},
        {.Name = "RemainderDoesNotFit", .Fault = [](MemoryPlatform& S) { S.WriteLimit["OUT.BIN"] = 8192; }},
        // FIRST.BIN takes 3000 bytes of the disk, OUT.BIN the 5000 that are left.
        {.Name = "DiskFills", .Fault = [](MemoryPlatform& S) { S.DiskSpace = 8000; }},
        {.Name = "CloseFails", .Fault = [](MemoryPlatform& S) { S.FailCloseFor.insert("OUT.BIN"); }},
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

// The encoded file replaces a file of its name; the second of two encodings of one name wins.
TEST(DecodingPasses, OutputReplacesAFileOfItsName)
{
    MemoryPlatform System;
    System.Files["OUT.BIN"].Bytes = std::string(9000, 'o');
    RunOn(System, EncodeSingle("out.bin", "first") + EncodeSingle("out.bin", "second"));
    EXPECT_EQ(Report(System), (std::vector<std::string>{" \xFE out      bin", " \xFE out      bin"}));
    EXPECT_TRUE(SameBytes(System.Files["OUT.BIN"].Bytes, "second"));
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
