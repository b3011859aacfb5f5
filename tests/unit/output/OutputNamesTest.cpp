/*
 * Tests how output names and temporary file numbers are chosen. Some tests call the naming
 * functions directly on a DecoderState whose System points at an in-memory platform; others decode
 * whole inputs and look at the files and report lines that result. Names depend on what is already
 * on the platform and on what the same run wrote before, so each test or table case starts from a
 * fresh platform. The temporary number tests set the clock by hand, because a number comes from
 * the clock, a small random term and the last number kept in the state.
 */
#include <gtest/gtest.h>

#include "MemoryPlatform.h"
#include "UuTestInput.h"
#include "state/DecoderState.h"
#include "output/OutputNames.h"

namespace {

using namespace UuTest;

// The next number is the highest numeric extension among plain files named UNKNOWN, plus one. It
// is padded to three digits but not cut to them: 7 gives 008 and 999 gives 1000. An extension of
// $1F counts as hexadecimal 31, hence 032.
TEST(UnknownFileName, OneAboveTheHighestNumberedFile)
{
    struct Case {
        const char* Name;
        std::vector<std::string> Files;
        std::vector<std::string> Directories;
        std::string Expected;
    };
    const Case Cases[] = {
        {.Name = "NoneYet", .Files = {}, .Directories = {}, .Expected = "UNKNOWN.001"},
        {.Name = "WordExtensionIgnored", .Files = {"UNKNOWN.TXT", "UNKNOWN.002"}, .Directories = {},
         .Expected = "UNKNOWN.003"},
        {.Name = "GapsNotReused", .Files = {"UNKNOWN.001", "UNKNOWN.007"}, .Directories = {},
         .Expected = "UNKNOWN.008"},
        {.Name = "FourDigits", .Files = {"UNKNOWN.999"}, .Directories = {}, .Expected = "UNKNOWN.1000"},
        // UNKNOWN.1000 exists where extensions keep four digits: it must not be handed out again.
        {.Name = "PastFourDigits", .Files = {"UNKNOWN.999", "UNKNOWN.1000"}, .Directories = {},
         .Expected = "UNKNOWN.1001"},
        {.Name = "DollarHex", .Files = {"UNKNOWN.$1F"}, .Directories = {}, .Expected = "UNKNOWN.032"},
        {.Name = "DirectoriesDoNotCount", .Files = {"UNKNOWN.003"}, .Directories = {"UNKNOWN.050"},
         .Expected = "UNKNOWN.004"},
        {.Name = "OtherBasesDoNotCount", .Files = {"KNOWN.009", "UNKNOWNS.009"}, .Directories = {},
         .Expected = "UNKNOWN.001"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        MemoryPlatform System;
        for (const std::string& Name : C.Files)
            System.Files[Name].Bytes = "x";
        // The directory shares the namespace with the files, so only its flag can keep its 050
        // from counting.
        for (const std::string& Name : C.Directories)
            System.Files[Name].Directory = true;
        DecoderState State;
        State.System = &System;
        EXPECT_EQ(UnknownFileName(State).View(), C.Expected);
    }
}

// Names that collide are numbered on from the last number given to their base; a number
// taken by a file already there is passed over, and each base counts on its own.
TEST(SingleNames, CollidingNamesCountOnPerBase)
{
    MemoryPlatform System;
    System.Files["MY~2"].Bytes = "there before";
    System.Files["A~1.TXT"].Bytes = "there before";
    std::string Input;
    std::vector<std::string> Payloads;
    // In 8.3 mode the directory is dropped, the name ends at its first space and letters become
    // upper case. Four of these names therefore collapse to MY, without an extension, and three to
    // A.TXT.
    const char* Begins[] = {"my holiday photo.jpg", "a.txt", "my cat.jpg", "dir/a.txt", "my dog.jpg",
                            "other/a.txt", "my bird.jpg"};
    for (size_t I = 0; I < std::size(Begins); ++I) {
        // Length and seed differ for each entry, so a payload that landed under the wrong name
        // would be noticed.
        Payloads.push_back(Payload(100 + I, static_cast<uint32_t>(I)));
        Input += EncodeSingle(Begins[I], Payloads.back());
    }
    RunOn(System, Input);
    // MY is free, then MY~1; MY~2 is taken, so the third collision moves on to MY~3 and the next
    // to MY~4. A.TXT skips its taken ~1 in the same way, and the interleaving shows that neither
    // base advances the other's number.
    const char* Written[] = {"MY", "A.TXT", "MY~1", "A~2.TXT", "MY~3", "A~3.TXT", "MY~4"};
    for (size_t I = 0; I < std::size(Written); ++I) {
        SCOPED_TRACE(Written[I]);
        EXPECT_TRUE(SameBytes(System.Files[Written[I]].Bytes, Payloads[I]));
    }
    EXPECT_EQ(System.Files["MY~2"].Bytes, "there before");
    EXPECT_EQ(System.Files["A~1.TXT"].Bytes, "there before");
    EXPECT_EQ(System.Taken, 0);
}

TEST(UnknownFileName, UnnamedEncodingsOfOneRunCountOn)
{
    MemoryPlatform System;
    System.Files["UNKNOWN.004"].Bytes = "old";
    std::string First = Payload(90, 1), Second = Payload(45, 2);
    // Data lines with no begin line before them: nothing names their file.
    RunOn(System, "mail text\n" + JoinLines(EncodeLines(First)) + "`\n\nmore text\n"
                    + JoinLines(EncodeLines(Second)) + "`\n");
    // The space after \xFE also ends the hex escape, which would otherwise swallow any hex digits
    // that followed.
    EXPECT_EQ(Report(System), (std::vector<std::string>{" \xFE unknown  005", " \xFE unknown  006"}));
    EXPECT_TRUE(SameBytes(System.Files["UNKNOWN.005"].Bytes, First));
    EXPECT_TRUE(SameBytes(System.Files["UNKNOWN.006"].Bytes, Second));
    EXPECT_TRUE(SameBytes(System.Files["UNKNOWN.004"].Bytes, "old"));
    EXPECT_EQ(System.Taken, 0);
}

// Past UNKNOWN.999 the numbers go on, and a file the run has just written is never replaced.
TEST(UnknownFileName, NumbersGoOnPastNineHundredNinetyNine)
{
    MemoryPlatform System;
    System.Files["UNKNOWN.999"].Bytes = "old";
    std::string First = Payload(45, 3), Second = Payload(45, 4);
    RunOn(System, JoinLines(EncodeLines(First)) + "`\n\n" + JoinLines(EncodeLines(Second)) + "`\n");
    EXPECT_TRUE(SameBytes(System.Files["UNKNOWN.1000"].Bytes, First));
    EXPECT_TRUE(SameBytes(System.Files["UNKNOWN.1001"].Bytes, Second));
    EXPECT_EQ(System.Files["UNKNOWN.999"].Bytes, "old");
    EXPECT_EQ(System.Taken, 0);
}

// Two begin lines that give one final name: the second file gets BASE~N.EXT, its base ending
// at the first dot. In 8.3 names BASE~N is cut to 8 characters; long names keep their base.
TEST(ChooseSingleName, SecondOfTwoNamesGetsANumber)
{
    struct Case {
        const char* Name;
        bool LongNames;
        std::string First, Second;              // the begin lines' names
        std::string FirstOut, SecondOut;        // the files written
        std::vector<std::string> Lines;
    };
    const Case Cases[] = {
        {.Name = "LongBaseKept", .LongNames = true, .First = "a/longername.txt", .Second = "b/longername.txt",
         .FirstOut = "longername.txt", .SecondOut = "longername~1.txt",
         .Lines = {" \xFE longername.txt", " \xFE longername~1.txt"}},
        {.Name = "LongBaseEndsAtTheFirstDot", .LongNames = true, .First = "x/archive.tar.gz",
         .Second = "y/archive.tar.gz", .FirstOut = "archive.tar.gz", .SecondOut = "archive~1.tar.gz",
         .Lines = {" \xFE archive.tar.gz", " \xFE archive~1.tar.gz"}},
        // An 8.3 extension of four characters may hold a second dot.
        {.Name = "ShortBaseEndsAtTheFirstDot", .LongNames = false, .First = "one/a.b.c", .Second = "two/a.b.c",
         .FirstOut = "A.B.C", .SecondOut = "A~1.B.C", .Lines = {" \xFE a        b.c", " \xFE a~1      b.c"}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        MemoryPlatform System;
        std::string One = Payload(100, 5), Two = Payload(120, 6);
        System.Files[InputName].Bytes = EncodeSingle(C.First, One) + EncodeSingle(C.Second, Two);
        std::vector<const char*> Arguments;
        // Without -l the run uses 8.3 names, which is what the last case relies on.
        if (C.LongNames)
            Arguments.push_back("-l");
        Arguments.push_back(InputName);
        EXPECT_EQ(RunProgram(System, static_cast<int>(Arguments.size()), Arguments.data()), 0);
        EXPECT_EQ(Report(System), C.Lines);
        EXPECT_TRUE(SameBytes(System.Files[C.FirstOut].Bytes, One));
        EXPECT_TRUE(SameBytes(System.Files[C.SecondOut].Bytes, Two));
        // The input and the two outputs: no temporary entry may remain.
        EXPECT_EQ(System.Files.size(), 3u);
        EXPECT_EQ(System.Taken, 0);
    }
}

TEST(TempFileName, EightHexDigitsAndExtension)
{
    EXPECT_EQ(TempFileName(43981).View(), "0000ABCD.TMP");
    // This value does not fit a positive int32_t, so the number is negative; its 32-bit pattern is
    // printed, with no minus sign.
    EXPECT_EQ(TempFileName(static_cast<int32_t>(0xDEADFACEu)).View(), "DEADFACE.TMP");
    EXPECT_EQ(TempFileName(0).View(), "00000000.TMP");
}

class TempNumberTest : public testing::Test {
protected:
    MemoryPlatform System;
    DecoderState State;

    void SetUp() override
    {
        State.System = &System;
        State.LastTempNumber = -1;
    }
};

TEST_F(TempNumberTest, StrictlyIncreasingWhileTheClockStands)
{
    // With the clock standing still, stamps differ only by the random term, so 200 rising numbers
    // are possible only by counting on from the last one.
    System.AdvanceClock = false;
    int32_t Last = NextTempNumber(State);
    for (int I = 0; I < 200; ++I) {
        int32_t Next = NextTempNumber(State);
        ASSERT_GT(Next, Last) << "call " << I;
        Last = Next;
    }
}

TEST_F(TempNumberTest, StampCountsHundredthsWithinTheMonthCycle)
{
    System.AdvanceClock = false;
    System.Clock = ClockReading{3, 15, 10, 20, 30, 40};
    // The stamp weighs a month as 30 days of 8,640,000 hundredths. The sum passes 2^32 here, so it
    // is computed unsigned, where wrapping is well defined.
    uint32_t Base = 3u * 259200000u + 15u * 8640000u + 10u * 360000u + 20u * 6000u + 30u * 100u + 40u
        + 0xDEADFACEu;
    for (int I = 0; I < 20; ++I) {
        uint32_t Stamp = static_cast<uint32_t>(TimeStamp(State));
        // The subtraction is unsigned: a stamp below Base would wrap to a huge value and fail too,
        // so one comparison checks both ends of the range 0 to 3.
        EXPECT_LE(Stamp - Base, 3u);
    }
}

TEST_F(TempNumberTest, ClockSetBackGivesLastPlusOne)
{
    struct Case {
        const char* Name;
        ClockReading Before;
        ClockReading After;
    };
    // FirstOfAugust moves the clock forward, yet the stamp falls: with 30-day months, 31 July at
    // 23:59:59.99 lies 8,639,999 hundredths above 1 August at midnight.
    const Case Cases[] = {
        {.Name = "HourBack", .Before = {5, 10, 12, 0, 0, 0}, .After = {5, 10, 11, 0, 0, 0}},
        {.Name = "SameHundredth", .Before = {5, 10, 12, 0, 0, 0}, .After = {5, 10, 12, 0, 0, 0}},
        {.Name = "FirstOfAugust", .Before = {7, 31, 23, 59, 59, 99}, .After = {8, 1, 0, 0, 0, 0}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        MemoryPlatform Fresh;
        Fresh.AdvanceClock = false;
        DecoderState S;
        S.System = &Fresh;
        S.LastTempNumber = -1;
        Fresh.Clock = C.Before;
        int32_t First = NextTempNumber(S);
        Fresh.Clock = C.After;
        // One is added in unsigned arithmetic because a signed addition would overflow if First
        // were the largest int32_t.
        EXPECT_EQ(NextTempNumber(S), static_cast<int32_t>(static_cast<uint32_t>(First) + 1));
        // The number handed out must also be the one remembered, or the following call could
        // repeat it.
        EXPECT_EQ(S.LastTempNumber, static_cast<int32_t>(static_cast<uint32_t>(First) + 1));
    }
}

TEST_F(TempNumberTest, LaterClockIsUsedAsIs)
{
    System.AdvanceClock = false;
    System.Clock = ClockReading{5, 10, 12, 0, 0, 0};
    int32_t First = NextTempNumber(State);
    System.Clock = ClockReading{5, 10, 13, 0, 0, 0};
    int32_t Second = NextTempNumber(State);
    // An hour is 360,000 hundredths; the random term adds at most 3.
    EXPECT_GE(Second - First, 360000 - 3);
    // Both stamps carry their own random term, so the difference can miss the hour by 3 either
    // way.
    EXPECT_LE(Second - First, 360000 + 3);
}

}  // namespace
