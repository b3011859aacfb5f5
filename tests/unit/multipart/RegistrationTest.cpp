#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "MemoryPlatform.h"
#include "UuTestInput.h"
#include "state/DecoderState.h"
#include "output/OutputNames.h"
#include "multipart/FileTableOps.h"

namespace {

using namespace UuTest;

class RegisterSectionTest : public testing::Test {
protected:
    MemoryPlatform System;
    DecoderState State;

    void SetUp() override
    {
        State.System = &System;
        State.LastTempNumber = -1;
    }
    void TearDown() override
    {
        ReleaseFileTable(State);
        EXPECT_EQ(System.Taken, 0);
    }

    void Register(const char* Name, uint32_t Number, uint32_t Total)
    {
        Assign(State.FileName, Name);
        State.SectionNumber = Number;
        State.HaveMax = Total > 0;
        State.MaxSection = Total;
        State.Skipping = false;
        RegisterSection(State);
    }
};

TEST_F(RegisterSectionTest, SectionsKeptInArrivalOrderUnderOneFile)
{
    Register("DATA.ZIP", 2, 3);
    Register("DATA.ZIP", 1, 3);
    ASSERT_EQ(State.Files.Entries.Count, 1u);
    const FileEntry& File = State.Files.Entries.Items[0];
    EXPECT_EQ(File.Name.View(), "DATA.ZIP");
    EXPECT_TRUE(File.HasMax);
    EXPECT_EQ(File.MaxSection, 3);
    ASSERT_EQ(File.Sections.Count, 2u);
    EXPECT_EQ(File.Sections.Items[0].Number, 2);
    EXPECT_EQ(File.Sections.Items[1].Number, 1);
    EXPECT_GT(File.Sections.Items[1].TempNumber, File.Sections.Items[0].TempNumber);
    EXPECT_EQ(State.CurrentSection, 1);
    EXPECT_EQ(State.OutName.View(), TempFileName(File.Sections.Items[1].TempNumber).View());
    EXPECT_FALSE(State.Skipping);
}

TEST_F(RegisterSectionTest, WithoutTotalsTheHighestNumberIsKept)
{
    Register("DATA.ZIP", 3, 0);
    Register("DATA.ZIP", 1, 0);
    const FileEntry& File = State.Files.Entries.Items[0];
    EXPECT_FALSE(File.HasMax);
    EXPECT_EQ(File.MaxSection, 3);
    EXPECT_EQ(File.Sections.Count, 2u);
}

TEST_F(RegisterSectionTest, FilesAreKeptApartByName)
{
    Register("A.ZIP", 1, 2);
    Register("B.ZIP", 1, 5);
    Register("A.ZIP", 2, 2);
    ASSERT_EQ(State.Files.Entries.Count, 2u);
    EXPECT_EQ(State.Files.Entries.Items[0].Sections.Count, 2u);
    EXPECT_EQ(State.Files.Entries.Items[1].Sections.Count, 1u);
    EXPECT_EQ(State.Files.Entries.Items[1].MaxSection, 5);
    EXPECT_EQ(State.CurrentFile, 0);
}

// A section is a duplicate only of one of its own file and number: numbers that share their
// low bits, and files whose indexes do (the 1st, 2nd and 2,049th), are told apart, whatever
// the order they come in, and each is a duplicate when it comes again.
TEST_F(RegisterSectionTest, DuplicatesAreThoseOfTheSameFileAndNumber)
{
    for (int File = 0; File <= 2048; ++File)
        Register(("F" + std::to_string(File)).c_str(), 1, 0);
    const uint32_t Numbers[] = {5, 5u | 1u << 20, 5u | 1u << 31, 0xFFFFFFFFu, 0xFFFFFu, 0x100000u};
    const int Files[] = {0, 1, 2048};
    for (int Round = 0; Round < 2; ++Round) {
        for (uint32_t Number : Numbers) {
            for (int File : Files) {
                SCOPED_TRACE("file " + std::to_string(File) + ", section " + std::to_string(Number));
                Register(("F" + std::to_string(File)).c_str(), Number, 0);
                EXPECT_EQ(State.Skipping, Round == 1);
            }
        }
    }
    for (int File : Files)
        EXPECT_EQ(State.Files.Entries.Items[File].Sections.Count, 1u + std::size(Numbers));
}

// Whole runs: the three sections of DATA.ZIP with extra sections mixed in.
class SectionChecksRun : public testing::Test {
protected:
    MemoryPlatform System;
    std::string Bytes = Payload(3000, 11);
    std::vector<Section> Sections = MakeSections("data.zip", Bytes, 3);

    void TearDown() override
    {
        EXPECT_EQ(System.Taken, 0);
    }
};

TEST_F(SectionChecksRun, DuplicateBeforeTheJoinIsSkipped)
{
    Section Again = Sections[1];
    Again.Bytes = Payload(1000, 12);  // other bytes: they must not reach the output
    RunOn(System, EncodeSection(Sections[0]) + EncodeSection(Sections[1]) + EncodeSection(Again)
                    + EncodeSection(Sections[2]));
    EXPECT_EQ(Report(System), (std::vector<std::string>{" * Duplicate section 2 of file DATA.ZIP",
                                                        " \xFE data     zip (3)"}));
    EXPECT_TRUE(SameBytes(System.Files["DATA.ZIP"].Bytes, Bytes));
    EXPECT_EQ(TempsCreated(System).size(), 3u) << "a skipped section leaves no temporary file";
    EXPECT_TRUE(TempFiles(System).empty());
}

// Once joined, a file takes no further section: a section of its name that comes later is
// the next posting of that name, a file of its own, which never replaces the first one.
TEST_F(SectionChecksRun, SectionAfterTheJoinStartsAnotherFile)
{
    {
        // Week 2: a new file of the same name, in two sections, section 2 of them a number the
        // first file had.
        std::string Second = Payload(1500, 31);
        MemoryPlatform Fresh;
        RunOn(Fresh, InOrder(Sections, {1, 2, 3}) + InOrder(MakeSections("data.zip", Second, 2), {1, 2}));
        EXPECT_EQ(Report(Fresh), (std::vector<std::string>{" \xFE data     zip (3)", " \xFE data~1   zip (2)"}));
        EXPECT_TRUE(SameBytes(Fresh.Files["DATA.ZIP"].Bytes, Bytes));
        EXPECT_TRUE(SameBytes(Fresh.Files["DATA~1.ZIP"].Bytes, Second));
        EXPECT_TRUE(TempFiles(Fresh).empty());
        EXPECT_EQ(Fresh.Taken, 0);
    }
    Section Late = Sections[0];
    Late.Bytes = "late";
    Section Beyond{.File = "data.zip", .Number = 4, .Total = 3, .Bytes = "beyond"};
    for (const Section& Extra : {Late, Beyond}) {
        SCOPED_TRACE(Extra.Number);
        MemoryPlatform Fresh;
        RunOn(Fresh, InOrder(Sections, {1, 2, 3}) + EncodeSection(Extra));
        std::vector<std::string> Lines = Report(Fresh);
        ASSERT_EQ(Lines.size(), 3u);
        EXPECT_EQ(Lines[0], " \xFE data     zip (3)");
        EXPECT_EQ(Lines[2], " * Failed to decode completely DATA~1.ZIP");
        EXPECT_TRUE(SameBytes(Fresh.Files["DATA.ZIP"].Bytes, Bytes));
        EXPECT_EQ(TempsCreated(Fresh).size(), 4u);
        EXPECT_EQ(Fresh.Taken, 0);
    }
}

// A skipped section's terminator says nothing about the file: the total stays the header's.
TEST_F(SectionChecksRun, TerminatorOfASkippedSectionTellsNothing)
{
    Section Again = Sections[0];
    Again.Bytes = Payload(500, 13);
    Again.Last = true;
    RunOn(System, EncodeSection(Sections[0]) + EncodeSection(Again) + EncodeSection(Sections[1])
                    + EncodeSection(Sections[2]));
    EXPECT_EQ(Report(System), (std::vector<std::string>{" * Duplicate section 1 of file DATA.ZIP",
                                                        " \xFE data     zip (3)"}));
    EXPECT_TRUE(SameBytes(System.Files["DATA.ZIP"].Bytes, Bytes));
    EXPECT_TRUE(TempFiles(System).empty());
}

TEST_F(SectionChecksRun, DuplicateStillGivesItsTime)
{
    Sections[0].Filetime = 1000;
    Section Again = Sections[1];
    Again.Filetime = 2000;
    RunOn(System, EncodeSection(Sections[0]) + EncodeSection(Sections[1]) + EncodeSection(Again)
                    + EncodeSection(Sections[2]));
    EXPECT_EQ(System.Files["DATA.ZIP"].DosTime, 2000u);
}

TEST_F(SectionChecksRun, TotalsThatDisagreeAreRejected)
{
    struct Case {
        const char* Name;
        std::string Input;
        std::vector<std::string> Lines;
        std::string Output;
        uint32_t Time;
    };
    // Section 1 announced without a total: the file's total is 1 when section 2 says 3.
    Section NoTotal = Sections[0];
    NoTotal.Total = 0;
    Section SaysThree = Sections[1];
    // A second opinion on the total, with its own time, which must not reach the entry.
    Section SaysFour = Sections[1];
    SaysFour.Total = 4;
    SaysFour.Filetime = 777;
    Sections[0].Filetime = 555;
    // Without totals the terminator in section 2 fixes the total at 2: section 3 is too high.
    Section Two{.File = "d.bin", .Number = 2, .Bytes = "second", .Last = true};
    Section Three{.File = "d.bin", .Number = 3, .Bytes = "third"};
    Section One{.File = "d.bin", .Number = 1, .Bytes = "first", .Begin = true};
    const Case Cases[] = {
        {.Name = "TotalGivenAfterNone",
         .Input = EncodeSection(NoTotal) + EncodeSection(SaysThree),
         .Lines = {" * Maximal section number mismatch", " * File is not terminated (DATA.ZIP)"},
         .Output = Sections[0].Bytes, .Time = 0},
        {.Name = "TwoTotals",
         .Input = EncodeSection(Sections[0]) + EncodeSection(SaysFour) + EncodeSection(Sections[1])
             + EncodeSection(Sections[2]),
         .Lines = {" * Maximal section number mismatch", " \xFE data     zip (3)"},
         .Output = Bytes, .Time = 555},
        {.Name = "AboveTotalFromTerminator",
         .Input = EncodeSection(Two) + EncodeSection(Three) + EncodeSection(One),
         .Lines = {" * Maximal section number mismatch", " \xFE d        bin (2)"},
         .Output = "firstsecond", .Time = 0},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        MemoryPlatform Fresh;
        RunOn(Fresh, C.Input);
        EXPECT_EQ(Report(Fresh), C.Lines);
        std::string Name = C.Output == "firstsecond" ? "D.BIN" : "DATA.ZIP";
        EXPECT_TRUE(SameBytes(Fresh.Files[Name].Bytes, C.Output));
        EXPECT_EQ(Fresh.Files[Name].DosTime, C.Time);
        EXPECT_EQ(Fresh.Taken, 0);
    }
}

// Headers without totals: the terminator tells the total, wherever it arrives.
TEST_F(SectionChecksRun, TotalLearnedFromTheTerminator)
{
    for (Section& S : Sections)
        S.Total = 0;
    RunOn(System, InOrder(Sections, {3, 1, 2}));
    EXPECT_EQ(Report(System), std::vector<std::string>{" \xFE data     zip (3)"});
    EXPECT_TRUE(SameBytes(System.Files["DATA.ZIP"].Bytes, Bytes));
}

// A header without a total agrees with the total known already when its number lies within
// it, the last section included.
TEST_F(SectionChecksRun, HeadersWithoutTotalWithinTheKnownTotal)
{
    struct Case {
        const char* Name;
        std::vector<int> Order;      // section numbers, in the order sent
        std::vector<int> WithTotal;  // the sections whose header gives the total
    };
    const Case Cases[] = {
        {.Name = "LastWithoutTotal", .Order = {1, 2, 3}, .WithTotal = {1}},
        {.Name = "LastWithoutTotalFirst", .Order = {3, 1, 2}, .WithTotal = {2}},
        {.Name = "OnlyTheLastGivesIt", .Order = {3, 2, 1}, .WithTotal = {3}},
        {.Name = "OthersWithoutTotal", .Order = {2, 1, 3}, .WithTotal = {2}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        MemoryPlatform Fresh;
        std::string Input;
        for (int Number : C.Order) {
            Section S = Sections[static_cast<size_t>(Number - 1)];
            if (std::find(C.WithTotal.begin(), C.WithTotal.end(), Number) == C.WithTotal.end())
                S.Total = 0;
            Input += EncodeSection(S);
        }
        RunOn(Fresh, Input);
        EXPECT_EQ(Report(Fresh), std::vector<std::string>{" \xFE data     zip (3)"});
        EXPECT_TRUE(SameBytes(Fresh.Files["DATA.ZIP"].Bytes, Bytes));
        EXPECT_TRUE(TempFiles(Fresh).empty());
        EXPECT_EQ(Fresh.Taken, 0);
    }
}

}  // namespace
