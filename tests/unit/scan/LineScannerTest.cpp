#include <gtest/gtest.h>

#include "UuTestInput.h"

#include <string>
#include <vector>

#include "MemoryPlatform.h"
#include "ScannerKinds.h"
#include "state/DecoderState.h"
#include "output/FinalOutput.h"
#include "output/OutputNames.h"
#include "output/OutputWriter.h"
#include "scan/LineReader.h"
#include "scan/LineScanner.h"

namespace {

using UuTest::SumR;

using ConsoleLines = std::vector<std::string>;

// One UU data line: the count character, then four characters per group of three bytes, the
// grave accent standing for 0.
std::string EncodeLine(std::string_view Bytes)
{
    auto Char = [](unsigned Value) { return static_cast<char>(Value == 0 ? '`' : 32 + Value); };
    std::string Line(1, Char(static_cast<unsigned>(Bytes.size())));
    for (size_t At = 0; At < Bytes.size(); At += 3) {
        unsigned Group = 0;
        for (size_t I = 0; I < 3; ++I)
            Group = Group << 8 | (At + I < Bytes.size() ? static_cast<unsigned char>(Bytes[At + I]) : 0u);
        for (int Shift = 18; Shift >= 0; Shift -= 6)
            Line += Char((Group >> Shift) & 63);
    }
    return Line;
}

const std::string Short = EncodeLine("Cat");  // "#0V%T"
const std::string FullA = EncodeLine("The quick brown fox jumps over the lazy dog!!");
const std::string FullB = EncodeLine(std::string(45, '\0'));

class LineScanner : public ::testing::Test {
protected:
    MemoryPlatform System;
    DecoderState State;

    void SetUp() override
    {
        State.System = &System;
        ResetHeaderState(State);
        ClearCounters(State);
    }

    void Start(const std::string& Input)
    {
        System.Files["IN.UUE"].Bytes = Input;
        ASSERT_EQ(System.OpenRead("IN.UUE", State.InputFile), IoOk);
        OpenReader(State.Reader, System, State.InputFile);
    }

    void AddCurrentFile(std::string_view Name)
    {
        uint32_t Index = GrowByOne(System, State.Files.Entries);
        Assign(State.Files.Entries.Items[Index].Name, Name);
        State.CurrentFile = static_cast<int32_t>(Index);
    }

    // A single-part output being written, as DecodeSingle leaves it.
    void StartSingleOutput(std::string_view Name)
    {
        Assign(State.OutName, Name);
        ASSERT_TRUE(OpenFinalOutput(State));
        ArmDecoding(State);
        State.HaveName = true;
    }

    // Gives back what the case took, so that the heap count balances.
    void Release()
    {
        if (State.OutBuffer != nullptr)
            CloseOutput(State);
        CloseReader(State.Reader);
        System.Close(State.InputFile);
        ReleaseArray(System, State.Files.Entries);
        ReleaseWrittenNames(State);
        EXPECT_EQ(System.Taken, 0);
    }

    // A fresh state and console for the next row of a table.
    void Reset()
    {
        Release();
        State = DecoderState{};
        System.Console.clear();
        SetUp();
    }

    void TearDown() override { Release(); }
};

TEST_F(LineScanner, FixturesAreStandardLines)
{
    // Worked by hand: "Cat" is 0x43 0x61 0x74 = 010000 110110 000101 110100.
    EXPECT_EQ(Short, "#0V%T");
    EXPECT_EQ(FullA.size(), 61u);
    EXPECT_EQ(FullB, "M" + std::string(60, '`'));
}

TEST_F(LineScanner, BlankLinesBetweenDataLinesCountNothing)
{
    State.SectionMode = true;
    Start(Short + "\r\n\r\n" + "\n" + " \t \r\n" + FullA + "\r\n");
    ASSERT_TRUE(ScanToDataLine(State));
    EXPECT_EQ(State.Line.Length, Short.size());
    EXPECT_EQ(State.TextSum, SumR(Short + "\n"));
    EXPECT_EQ(State.TextSize, 6);
    ASSERT_TRUE(ScanToDataLine(State));
    EXPECT_EQ(State.Line.Length, 61u);
    EXPECT_EQ(State.TextSum, SumR(Short + "\n" + FullA + "\n"));
    EXPECT_EQ(State.TextSize, 6 + 62);
    EXPECT_FALSE(ScanToDataLine(State));
    EXPECT_EQ(State.TextSize, 6 + 62);
    EXPECT_TRUE(System.Console.empty());
}

TEST_F(LineScanner, IndentedDataLineFoldsWithoutItsIndentation)
{
    struct Case {
        const char* Name;
        std::string Indent;
        std::string Data;
    } Cases[] = {
        {.Name = "Tab", .Indent = "\t", .Data = Short},
        {.Name = "Blanks", .Indent = "   ", .Data = Short},
        {.Name = "FullLine", .Indent = " \t", .Data = FullA},
    };
    for (const Case& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Reset();
        State.SectionMode = true;
        Start(Case.Indent + Case.Data + "\r\n");
        ASSERT_TRUE(ScanToDataLine(State));
        EXPECT_EQ(State.Work.Length, Case.Data.size());
        EXPECT_EQ(static_cast<uint8_t>(State.Work.Data[0]), (Case.Data[0] - 32) & 63);
        EXPECT_EQ(State.TextSum, SumR(Case.Data + "\n"));
        EXPECT_EQ(State.TextSize, static_cast<int64_t>(Case.Indent.size() + Case.Data.size() + 1));
    }
}

TEST_F(LineScanner, TableLineSwallowsTheNextTwoLines)
{
    Start("section 1 of 1 of file x\r\ntable\r\n" + FullA + "\r\n" + FullB + "\r\n" + Short + "\r\n");
    ASSERT_TRUE(ScanToDataLine(State));
    // The two full lines are the encoder's table: counted, never returned.
    EXPECT_EQ(State.Line.Length, Short.size());
    EXPECT_EQ(State.TextSum, SumR("table\n" + FullA + "\n" + FullB + "\n" + Short + "\n"));
    EXPECT_EQ(State.TextSize, 6 + 62 + 62 + 6);
    EXPECT_TRUE(State.AfterSectionHeader);
    EXPECT_TRUE(State.SectionMode);
    EXPECT_EQ(State.FileName.View(), "X");
    EXPECT_TRUE(System.Console.empty());
}

TEST_F(LineScanner, TableLineAtTheEndOfTheInputCountsTwoEmptyLines)
{
    Start("section 1 of 1 of file x\r\ntable\r\n");
    EXPECT_FALSE(ScanToDataLine(State));
    EXPECT_EQ(State.TextSum, SumR("table\n\n\n"));
    EXPECT_EQ(State.TextSize, 8);
}

TEST_F(LineScanner, TableLineWithoutSectionHeaderIsIgnored)
{
    State.SectionMode = true;
    Start("table\r\n" + FullA + "\r\n");
    ASSERT_TRUE(ScanToDataLine(State));
    EXPECT_EQ(State.Line.Length, 61u);
    EXPECT_EQ(State.TextSum, SumR(FullA + "\n"));
    EXPECT_EQ(State.TextSize, 62);
}

TEST_F(LineScanner, SectionOfTheManualFinishesTheOutputThenReports)
{
    StartSingleOutput("A.TXT");
    Start("section of the manual\r\n" + Short + "\r\n");
    ASSERT_TRUE(ScanToDataLine(State));
    // The output ended without its terminator: kept, but no success.
    EXPECT_EQ(System.Console,
              (ConsoleLines{" * File is not terminated (A.TXT)", " * Can not interpret section header"}));
    EXPECT_TRUE(State.RunFailed);
    EXPECT_TRUE(State.Skipping);
    EXPECT_FALSE(State.Decoding);
    EXPECT_FALSE(State.SectionMode);
    EXPECT_EQ(State.OutBuffer, nullptr);
    EXPECT_TRUE(System.Files.count("A.TXT"));
    // The data lines after it are still found.
    EXPECT_EQ(State.Line.Length, Short.size());
}

TEST_F(LineScanner, TerminatorFinishesTheOutput)
{
    StartSingleOutput("A.TXT");
    Start("` \r\n `\r\n" + Short + "\r\n`\r\nend\r\n");
    // A grave accent with a blank is neither terminator nor data: decoding goes on.
    ASSERT_TRUE(ScanToDataLine(State));
    EXPECT_TRUE(State.Decoding);
    EXPECT_TRUE(System.Console.empty());
    EXPECT_EQ(State.Line.Length, Short.size());
    EXPECT_FALSE(ScanToDataLine(State));
    EXPECT_EQ(System.Console, (ConsoleLines{" \xFE a        txt"}));
    EXPECT_FALSE(State.Decoding);
    EXPECT_FALSE(State.ExpectEnd);  // the "end" line took it
}

// A grave accent alone and two of them are both terminators: the output ends at the line, and
// the data line after it belongs to no output.
TEST_F(LineScanner, EitherTerminatorFinishesTheOutput)
{
    for (ScannerKind Kind : AllScanners()) {
        for (const char* Terminator : {"`", "``"}) {
            SCOPED_TRACE(std::string(ScannerName(Kind)) + " " + Terminator);
            Reset();
            UseScanner(State, Kind);
            StartSingleOutput("A.TXT");
            Start(Short + "\r\n" + Terminator + "\r\n" + Short + "\r\n");
            ASSERT_TRUE(ScanToDataLine(State));
            EXPECT_TRUE(System.Console.empty());
            ASSERT_TRUE(ScanToDataLine(State));
            EXPECT_EQ(System.Console, (ConsoleLines{" \xFE a        txt"}));
            EXPECT_FALSE(State.Decoding);
            EXPECT_TRUE(State.ExpectEnd);
            EXPECT_EQ(State.OutBuffer, nullptr);
        }
    }
}

// A terminator straight after a line that announces an encoding (empty lines aside) is an
// encoding of 0 bytes: the scan stops there with the terminator pending.
TEST_F(LineScanner, TerminatorRightAfterAnAnnouncementIsAnEmptyEncoding)
{
    struct Case {
        const char* Name;
        std::string Before;  // the lines before the terminator
        bool Pending;
    } Cases[] = {
        {.Name = "SectionHeader", .Before = "section 2 of 2 of file a.b\r\n", .Pending = true},
        {.Name = "Filetime", .Before = "section 2 of 2 of file a.b\r\nfiletime 12345\r\n", .Pending = true},
        {.Name = "Begin", .Before = "begin 644 a.b\r\n", .Pending = true},
        {.Name = "Table", .Before = "section 2 of 2 of file a.b\r\ntable\r\nfirst\r\nsecond\r\n", .Pending = true},
        {.Name = "EmptyLinesBetween", .Before = "begin 644 a.b\r\n\r\n\r\n", .Pending = true},
        {.Name = "ProseBetween", .Before = "begin 644 a.b\r\nthe file:\r\n", .Pending = false},
    };
    for (ScannerKind Kind : AllScanners()) {
        for (const Case& Case : Cases) {
            SCOPED_TRACE(std::string(ScannerName(Kind)) + " " + Case.Name);
            Reset();
            UseScanner(State, Kind);
            Start(Case.Before + "`\r\n");
            EXPECT_EQ(ScanToDataLine(State), Case.Pending);
            EXPECT_EQ(State.PendingTerminator, Case.Pending);
            EXPECT_EQ(State.FileName.View(), "A.B");
            EXPECT_TRUE(System.Console.empty());
        }
    }
}

// Filetime, begin and end lines count only where their flags allow them; elsewhere they are
// lines of prose: no report, nothing counted, no counter cleared.
TEST_F(LineScanner, KeywordLinesTheStateDoesNotAllowAreIgnored)
{
    struct Case {
        const char* Name;
        std::string Before;   // the section header and the lines after it
        std::string Line;     // the keyword line out of place
        std::string Counted;  // what the section checksum covers up to Short
    } Cases[] = {
        // The begin line took ExpectFiletime.
        {.Name = "FiletimeAfterBegin", .Before = "section 1 of 2 of file a.b\r\nbegin 644 a.b\r\n",
         .Line = "filetime 12x", .Counted = "begin 644 a.b\n"},
        // Only section 1 carries the begin line.
        {.Name = "BeginInSectionTwo", .Before = "section 2 of 2 of file a.b\r\n", .Line = "begin 644 other.bin",
         .Counted = ""},
        // "end" is acceptable only while decoding or after a terminator.
        {.Name = "EndAfterSectionHeader", .Before = "section 1 of 2 of file a.b\r\n",
         .Line = "endnote: the sum line follows", .Counted = ""},
    };
    for (ScannerKind Kind : AllScanners()) {
        for (const Case& Case : Cases) {
            SCOPED_TRACE(std::string(ScannerName(Kind)) + " " + Case.Name);
            Reset();
            UseScanner(State, Kind);
            AddCurrentFile("A.B");  // not terminated: an "end" line taken here would report
            Start(Case.Before + Case.Line + "\r\n" + Short + "\r\n");
            ASSERT_TRUE(ScanToDataLine(State));
            EXPECT_EQ(State.Line.Length, Short.size());
            EXPECT_EQ(State.TextSum, SumR(Case.Counted + Short + "\n"));
            EXPECT_EQ(State.TextSize, static_cast<int64_t>(Case.Counted.size() + Short.size() + 1));
            EXPECT_EQ(State.FileName.View(), "A.B");
            EXPECT_TRUE(System.Console.empty());
        }
    }
}

TEST_F(LineScanner, EndWithoutTerminatorInASectionReports)
{
    struct Case {
        const char* Name;
        bool Terminated;
        ConsoleLines Console;
    } Cases[] = {
        {.Name = "NotTerminated", .Terminated = false, .Console = {" * Unexpected \"end\" encourented"}},
        {.Name = "Terminated", .Terminated = true, .Console = {}},
    };
    for (const Case& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Reset();
        AddCurrentFile("DATA.ZIP");
        State.Files.Entries.Items[State.CurrentFile].Terminated = Case.Terminated;
        State.SectionMode = true;
        ArmDecoding(State);
        Start("end\r\n" + Short + "\r\n");
        ASSERT_TRUE(ScanToDataLine(State));
        EXPECT_EQ(System.Console, Case.Console);
        // "end" does not finish the output: decoding goes on into it.
        EXPECT_TRUE(State.Decoding);
        EXPECT_FALSE(State.ExpectEnd);
        EXPECT_EQ(State.SectionSum, SumR("end\n"));
        EXPECT_EQ(State.TextSum, SumR("end\n" + Short + "\n"));
        EXPECT_EQ(State.TextSize, 4 + 6);
    }
}

// One-byte lines and blanks for 0 count only after a begin line or section header or while
// decoding; in the prose around an encoding such lines are skipped.
TEST_F(LineScanner, OneByteLinesAndBlanksCountOnlyInsideAnAnnouncedEncoding)
{
    // A full line of 45 zero bytes in the blank style (taken by the full-line shortcut), and a
    // short one of "a", 0, "a" (taken by the test after the keywords).
    const std::string BlankFull = "M" + std::string(60, ' ');
    const std::string BlankShort = "#8   80";
    struct Case {
        const char* Name;
        std::string Line;
        bool HaveName;
        bool Decoding;
        bool Returned;  // the line is data, not Short after it
    } Cases[] = {
        {.Name = "OneByteProse", .Line = "!80", .HaveName = false, .Decoding = false, .Returned = false},
        {.Name = "OneByteNamed", .Line = "!80", .HaveName = true, .Decoding = false, .Returned = true},
        {.Name = "OneByteDecoding", .Line = "!80", .HaveName = false, .Decoding = true, .Returned = true},
        {.Name = "BlankFullProse", .Line = BlankFull, .HaveName = false, .Decoding = false, .Returned = false},
        {.Name = "BlankFullNamed", .Line = BlankFull, .HaveName = true, .Decoding = false, .Returned = true},
        {.Name = "BlankFullDecoding", .Line = BlankFull, .HaveName = false, .Decoding = true, .Returned = true},
        {.Name = "BlankShortProse", .Line = BlankShort, .HaveName = false, .Decoding = false, .Returned = false},
        {.Name = "BlankShortNamed", .Line = BlankShort, .HaveName = true, .Decoding = false, .Returned = true},
        {.Name = "BlankShortDecoding", .Line = BlankShort, .HaveName = false, .Decoding = true, .Returned = true},
    };
    for (const Case& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Reset();
        State.HaveName = Case.HaveName;
        State.Decoding = Case.Decoding;
        State.SectionMode = true;  // so the checksum is kept and can be compared
        Start(Case.Line + "\r\n" + Short + "\r\n");
        ASSERT_TRUE(ScanToDataLine(State));
        const std::string& Expected = Case.Returned ? Case.Line : Short;
        // Line holds the converted values now; its length and the checksum tell which it was.
        EXPECT_EQ(State.Line.Length, Expected.size());
        EXPECT_EQ(State.TextSize, static_cast<int64_t>(Expected.size() + 1));
        // The blanks are folded as the bytes they are.
        EXPECT_EQ(State.TextSum, SumR(Expected + "\n"));
        if (Case.Returned && Case.Line == BlankShort) {
            const uint8_t Values[] = {3, 24, 0, 0, 0, 24, 16};
            EXPECT_EQ(State.Work.View(), std::string_view(reinterpret_cast<const char*>(Values), 7));
        }
    }
}

// In a single-part encoding "end" ends the output as a terminator does: one whose terminator
// was written as a blank, or stripped to an empty line, is not kept open past it.
TEST_F(LineScanner, EndFinishesASinglePartOutput)
{
    for (const char* Terminator : {" ", ""}) {
        SCOPED_TRACE(Terminator[0] == ' ' ? "blank terminator" : "stripped terminator");
        Reset();
        StartSingleOutput("A.TXT");
        Start(Short + "\r\n" + Terminator + "\r\nend\r\nMORE LINES OF THE LETTER \r\n" + Short + "\r\n");
        ASSERT_TRUE(ScanToDataLine(State));
        EXPECT_TRUE(System.Console.empty());
        ASSERT_TRUE(ScanToDataLine(State));
        EXPECT_EQ(System.Console, (ConsoleLines{" \xFE a        txt"}));
        EXPECT_FALSE(State.RunFailed);
        // The header state is reset: the line after is no part of A.TXT.
        EXPECT_FALSE(State.Decoding);
        EXPECT_FALSE(State.HaveName);
        EXPECT_TRUE(State.ExpectBegin);
        EXPECT_FALSE(State.ExpectEnd);
        EXPECT_EQ(State.OutBuffer, nullptr);
        EXPECT_EQ(State.Line.Length, Short.size());
    }
}

TEST_F(LineScanner, SumLineIsIgnoredUnlessExpected)
{
    AddCurrentFile("DATA.ZIP");
    State.SectionMode = true;
    Start("sum -r/size 1/2 section\r\n" + Short + "\r\n");
    ASSERT_TRUE(ScanToDataLine(State));
    EXPECT_TRUE(System.Console.empty());
    EXPECT_EQ(State.TextSize, 6);
    EXPECT_EQ(State.TextSum, SumR(Short + "\n"));
}

TEST_F(LineScanner, SectionChecksumCoversBeginAndDataLines)
{
    const std::string Counted = "begin 644 data.zip\n" + Short + "\n" + FullA + "\n";
    const uint16_t Sum = SumR(Counted);
    const int64_t Size = static_cast<int64_t>(Counted.size());
    struct Case {
        const char* Name;
        std::string SumLine;
        ConsoleLines Console;
    } Cases[] = {
        {.Name = "Correct",
         .SumLine = "sum -r/size " + std::to_string(Sum) + "/" + std::to_string(Size) + " section",
         .Console = {}},
        {.Name = "WrongSum",
         .SumLine = "sum -r/size " + std::to_string((Sum + 1) & 0xFFFF) + "/" + std::to_string(Size) + " section",
         .Console = {" * CRC error \xC4 DATA.ZIP, Section 1"}},
        {.Name = "WrongSize",
         .SumLine = "sum -r/size " + std::to_string(Sum) + "/" + std::to_string(Size + 1) + " section",
         .Console = {" * Size mismatch \xC4 DATA.ZIP, Section 1"}},
    };
    for (const Case& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Reset();
        AddCurrentFile("DATA.ZIP");
        State.ExpectSumLine = true;  // as a section pass sets it
        // Header, filetime, prose and empty lines are not counted.
        Start("section 1 of 3 of file data.zip\r\nfiletime 12345\r\nbegin 644 data.zip\r\n" + Short +
              "\r\n\r\nthis is prose\r\n" + FullA + "\r\n" + Case.SumLine + "\r\n");
        ASSERT_TRUE(ScanToDataLine(State));
        ASSERT_TRUE(ScanToDataLine(State));
        EXPECT_EQ(State.TextSum, Sum);
        EXPECT_EQ(State.TextSize, Size);
        EXPECT_FALSE(ScanToDataLine(State));
        EXPECT_EQ(System.Console, Case.Console);
        EXPECT_EQ(State.FileTime, 12345);
        EXPECT_EQ(State.FileName.View(), "DATA.ZIP");
        // The checksum line clears the counters for the next section.
        EXPECT_EQ(State.TextSize, 0);
        EXPECT_EQ(State.TextSum, 0);
    }
}

}  // namespace
