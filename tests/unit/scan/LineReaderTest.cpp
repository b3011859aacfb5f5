#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "LineEndMarkers.h"
#include "MemoryPlatform.h"
#include "scan/LineEnd.h"
#include "scan/LineReader.h"
#include "scan/LineReaderPlain.h"

namespace {

using Lines = std::vector<std::string>;

// The lines of one input by the rules, byte by byte: a line ends at CR, LF or CR LF, keeps
// its first 255 characters, and a Ctrl-Z ends the input.
Lines SplitByTheRules(const std::string& Input)
{
    Lines Result;
    size_t At = 0;
    while (At < Input.size() && Input[At] != 26) {
        size_t End = At;
        while (End < Input.size() && Input[End] != '\r' && Input[End] != '\n' && Input[End] != 26)
            ++End;
        Result.push_back(Input.substr(At, std::min<size_t>(End - At, 255)));
        if (End == Input.size() || Input[End] == 26)
            break;
        At = End + 1;
        if (Input[End] == '\r' && At < Input.size() && Input[At] == '\n')
            ++At;
    }
    return Result;
}

class LineReaderTest : public ::testing::Test {
protected:
    MemoryPlatform System;

    // Every line the reader hands out, until it reports the end.
    // Marker, when given, replaces the one the reader chose for this processor.
    Lines ReadAll(const std::string& Input, LineEndMarker Marker = nullptr)
    {
        System.Files["IN.UUE"].Bytes = Input;
        FileHandle File;
        EXPECT_EQ(System.OpenRead("IN.UUE", File), IoOk);
        LineReader Reader;
        OpenReader(Reader, System, File);
        if (Marker != nullptr)
            Reader.MarkEnds = Marker;
        Lines Result;
        while (!ReaderAtEnd(Reader)) {
            TextSpan Line = ReadLine(Reader);
            Result.emplace_back(Line.Data, Line.Length);
            if (Result.size() > Input.size() + 1) {
                ADD_FAILURE() << "the reader does not come to an end";
                break;
            }
        }
        // Past the end it keeps handing out empty lines.
        EXPECT_EQ(ReadLine(Reader).Length, 0u);
        CloseReader(Reader);
        System.Close(File);
        EXPECT_EQ(System.Taken, 0);
        return Result;
    }

    // Every line that is not empty, as SkipMarkedLines, asked before each ReadLine, hands the
    // lines it skips to the rule, and ReadLine hands out the rest: Keep says which the rule
    // keeps. Skipped counts those skipped.
    Lines ReadAllSkipping(const std::string& Input, bool (*Keep)(std::string_view Line), size_t& Skipped)
    {
        System.Files["IN.UUE"].Bytes = Input;
        FileHandle File;
        EXPECT_EQ(System.OpenRead("IN.UUE", File), IoOk);
        LineReader Reader;
        OpenReader(Reader, System, File);
        Lines Result;
        Skipped = 0;
        auto Rule = [&](const char* Text, uint32_t Length) {
            std::string_view Line(Text, Length);
            if (Keep(Line))
                return false;
            Result.emplace_back(Line);
            ++Skipped;
            return true;
        };
        for (;;) {
            SkipMarkedLines(Reader, Rule);
            if (ReaderAtEnd(Reader))
                break;
            TextSpan Line = ReadLine(Reader);
            if (Line.Length > 0)
                Result.emplace_back(Line.Data, Line.Length);
            if (Result.size() > Input.size() + 1) {
                ADD_FAILURE() << "the reader does not come to an end";
                break;
            }
        }
        CloseReader(Reader);
        System.Close(File);
        EXPECT_EQ(System.Taken, 0);
        return Result;
    }
};

Lines WithoutEmptyLines(Lines All)
{
    All.erase(std::remove(All.begin(), All.end(), std::string()), All.end());
    return All;
}

// The rules a scan may give SkipMarkedLines: skip every line, none, or some.
struct NamedKeep {
    const char* Name;
    bool (*Keep)(std::string_view Line);
};
const NamedKeep KeepRules[] = {
    {"SkipAll", [](std::string_view) { return false; }},
    {"SkipNone", [](std::string_view) { return true; }},
    {"KeepOddFirstByte", [](std::string_view Line) { return (Line[0] & 1) != 0; }},
};

TEST(FindLineEnd, EveryPositionOfEveryEnd)
{
    // Both sides of each 16-byte step, and bytes that only look near a line end.
    std::string Plain;
    for (int C = 0; C < 256; ++C)
        if (C != '\r' && C != '\n' && C != 26)
            Plain += static_cast<char>(C);
    for (char End : {'\r', '\n', '\x1A'}) {
        for (size_t Position = 0; Position < 70; ++Position) {
            std::string Buffer = Plain.substr(Position % 64, 80);
            Buffer[Position] = End;
            for (size_t From : {size_t{0}, size_t{1}, size_t{5}}) {
                if (From > Position)
                    continue;
                SCOPED_TRACE(testing::Message() << int(End) << " at " << Position << " from " << From);
                EXPECT_EQ(FindLineEnd(Buffer.data(), From, Buffer.size()), Position);
                // An end at To or beyond is not seen.
                EXPECT_EQ(FindLineEnd(Buffer.data(), From, Position), Position);
            }
        }
    }
    EXPECT_EQ(FindLineEnd(Plain.data(), 0, Plain.size()), Plain.size());
    EXPECT_EQ(FindLineEnd(Plain.data(), 7, 7), 7u);
}

TEST_F(LineReaderTest, LineEnds)
{
    struct Case {
        const char* Name;
        std::string Input;
        Lines Expected;
    } Cases[] = {
        {.Name = "CrLf", .Input = "a\r\nbc\r\n", .Expected = {"a", "bc"}},
        {.Name = "Lf", .Input = "a\nbc\n", .Expected = {"a", "bc"}},
        {.Name = "Cr", .Input = "a\rbc\r", .Expected = {"a", "bc"}},
        {.Name = "Mixed", .Input = "a\r\nb\nc\rd", .Expected = {"a", "b", "c", "d"}},
        {.Name = "LastLineWithoutEnd", .Input = "a\r\nlast", .Expected = {"a", "last"}},
        {.Name = "EmptyLinesCrLf", .Input = "a\r\n\r\n\r\nb\r\n", .Expected = {"a", "", "", "b"}},
        {.Name = "EmptyLinesLf", .Input = "\n\na", .Expected = {"", "", "a"}},
        // A line feed before a carriage return ends its own line; only CR LF is one end.
        {.Name = "LfCr", .Input = "a\n\rb", .Expected = {"a", "", "b"}},
        {.Name = "CrCrLf", .Input = "a\r\r\nb", .Expected = {"a", "", "b"}},
        {.Name = "Empty", .Input = "", .Expected = {}},
        {.Name = "OnlyCrLf", .Input = "\r\n", .Expected = {""}},
        {.Name = "BlanksKept", .Input = "  a \t\r\n", .Expected = {"  a \t"}},
    };
    for (const Case& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        EXPECT_EQ(ReadAll(Case.Input), Case.Expected);
    }
}

TEST_F(LineReaderTest, CtrlZEndsTheInput)
{
    struct Case {
        const char* Name;
        std::string Input;
        Lines Expected;
    } Cases[] = {
        {.Name = "InsideALine", .Input = "ab\r\ncd\x1A" "ef\r\ngh\r\n", .Expected = {"ab", "cd"}},
        {.Name = "AtTheStart", .Input = "\x1A" "ab\r\n", .Expected = {}},
        {.Name = "StartOfALine", .Input = "ab\r\n\x1A\r\ncd", .Expected = {"ab"}},
        {.Name = "AfterCr", .Input = "ab\r\x1A\ncd", .Expected = {"ab"}},
        {.Name = "InTheSkippedRestOfALongLine", .Input = std::string(300, 'x') + "\x1A\r\nmore",
         .Expected = {std::string(255, 'x')}},
    };
    for (const Case& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        EXPECT_EQ(ReadAll(Case.Input), Case.Expected);
    }
}

TEST_F(LineReaderTest, LongLinesAreCut)
{
    std::string X255(255, 'x');
    struct Case {
        const char* Name;
        std::string Input;
        Lines Expected;
    } Cases[] = {
        {.Name = "Exactly255", .Input = X255 + "\r\nnext", .Expected = {X255, "next"}},
        {.Name = "Exactly256", .Input = X255 + "y\r\nnext", .Expected = {X255, "next"}},
        {.Name = "ThreeHundredCrLf", .Input = X255 + std::string(45, 'y') + "\r\nnext\r\n", .Expected = {X255, "next"}},
        {.Name = "ThreeHundredLf", .Input = X255 + std::string(45, 'y') + "\nnext", .Expected = {X255, "next"}},
        {.Name = "ThreeHundredCr", .Input = X255 + std::string(45, 'y') + "\rnext", .Expected = {X255, "next"}},
        {.Name = "LongAtTheEnd", .Input = "a\n" + X255 + std::string(45, 'y'), .Expected = {"a", X255}},
        {.Name = "LongThenEmpty", .Input = X255 + "yy\r\n\r\nnext", .Expected = {X255, "", "next"}},
        {.Name = "TwoLongInARow", .Input = X255 + "y\n" + X255 + "z\n", .Expected = {X255, X255}},
    };
    for (const Case& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        EXPECT_EQ(ReadAll(Case.Input), Case.Expected);
    }
}

TEST_F(LineReaderTest, CrLfSplitAcrossBlocks)
{
    // Fill the first block so that its last byte is the CR and the LF opens the next one.
    std::string Input;
    Lines Expected;
    while (ReadBlockSize - 1 - Input.size() > 255) {
        std::string Line(200, static_cast<char>('a' + Expected.size() % 26));
        Input += Line + "\r\n";
        Expected.push_back(Line);
    }
    std::string Last(ReadBlockSize - 1 - Input.size(), 'z');
    Input += Last + "\r\n" + "after\r\n";
    Expected.push_back(Last);
    Expected.push_back("after");
    ASSERT_EQ(Input[ReadBlockSize - 1], '\r');
    ASSERT_EQ(Input[ReadBlockSize], '\n');
    EXPECT_EQ(ReadAll(Input), Expected);
}

TEST_F(LineReaderTest, BoundaryCases)
{
    // The byte at the block's edge is each of the interesting bytes in turn.
    struct Case {
        const char* Name;
        std::string AtEdge;    // starts at the last byte of the first block
        Lines Tail;            // the lines from the one holding the edge on
    } Cases[] = {
        {.Name = "CtrlZOpensNextBlock", .AtEdge = "\r\x1A" "after\r\n", .Tail = {"head"}},
        {.Name = "CtrlZEndsFirstBlock", .AtEdge = "\x1A" "after\r\n", .Tail = {"head"}},
        {.Name = "LfEndsFirstBlock", .AtEdge = "\nafter", .Tail = {"head", "after"}},
        {.Name = "CrThenEmptyLine", .AtEdge = "\r\r\nafter", .Tail = {"head", "", "after"}},
        {.Name = "LineSpansTheEdge", .AtEdge = "tail\r\n", .Tail = {"headtail"}},
        {.Name = "LongLineSpansTheEdge", .AtEdge = std::string(300, 'L') + "\nafter",
         .Tail = {"head" + std::string(251, 'L'), "after"}},
    };
    for (const Case& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        std::string Input;
        Lines Expected;
        const size_t FillTo = ReadBlockSize - 5;  // "head" then puts AtEdge at the block's last byte
        while (FillTo - Input.size() > 256) {
            Input += std::string(150, 'q') + "\n";
            Expected.push_back(std::string(150, 'q'));
        }
        std::string Rest(FillTo - Input.size() - 1, 'p');
        Input += Rest + "\n";
        Expected.push_back(Rest);
        Input += "head" + Case.AtEdge;
        ASSERT_EQ(Input.substr(ReadBlockSize - 1, Case.AtEdge.size()), Case.AtEdge);
        for (const std::string& Line : Case.Tail)
            Expected.push_back(Line);
        EXPECT_EQ(ReadAll(Input), Expected);
    }
}

TEST_F(LineReaderTest, LargeInputOfMixedLines)
{
    // Lines of 0 to 300 characters with every kind of line end, well past several blocks.
    static const char* Ends[] = {"\r\n", "\n", "\r"};
    std::string Input;
    Lines Expected;
    for (size_t I = 0; Input.size() < 3 * ReadBlockSize + 1000; ++I) {
        size_t Length = (I * 37) % 301;
        std::string Line(Length, static_cast<char>(33 + I % 90));
        if (Length > 3)
            Line[Length / 2] = ' ';
        Input += Line + Ends[I % 3];
        Expected.push_back(Line.substr(0, 255));
    }
    Input += "no end";
    Expected.push_back("no end");
    Lines Got = ReadAll(Input);
    ASSERT_EQ(Got.size(), Expected.size());
    for (size_t I = 0; I < Got.size(); ++I)
        if (Got[I] != Expected[I]) {
            ADD_FAILURE() << "line " << I << " differs";
            break;
        }
}

// The line-end forms, placed around an edge of the reader's work: the end of the first marked
// stretch (4 KiB) or of the first read block.
const std::string LineEndForms[] = {
    "ab\n", "ab\r\n", "ab\r", "\r\n", "\r", "\n", "\r\r\n", "\n\r",
    std::string(255, 'L') + "\n", std::string(256, 'M') + "\r\n", std::string(300, 'N') + "\r",
    "cd\x1A" "dropped\n", "\x1A" "dropped\n",
};

// Lines of 1 to 61 characters up to Edge + Offset, so the marked stretches fall anywhere, then
// Form: at Offset 0 its first byte is the first byte after the edge.
class EdgeInputs {
public:
    EdgeInputs()
    {
        for (size_t I = 0; Lead.size() < ReadBlockSize; ++I)
            Lead += std::string(1 + I * 7 % 61, static_cast<char>('a' + I % 26)) + (I % 3 ? "\n" : "\r\n");
    }
    std::string Around(size_t Edge, const std::string& Form, long Offset) const
    {
        size_t Before = static_cast<size_t>(static_cast<long>(Edge) + Offset);
        size_t Kept = Lead.rfind('\n', Before - 80) + 1;
        return Lead.substr(0, Kept) + std::string(Before - Kept - 1, 'p') + "\n" + Form + "after\r\nlast";
    }

private:
    std::string Lead;
};

TEST_F(LineReaderTest, EveryLineEndFormAcrossTheStretchEdgeWithEveryMarker)
{
    EdgeInputs Inputs;
    // Every offset near the edge, and where a long line's start puts its end there.
    std::vector<long> Offsets{-310, -301, -300, -257, -256, -255, -254, -129, -128, -127};
    for (long Offset = -70; Offset <= 70; ++Offset)
        Offsets.push_back(Offset);
    for (const NamedMarker& Kernel : Markers()) {
        SCOPED_TRACE(Kernel.Name);
        for (const std::string& Form : LineEndForms)
            for (long Offset : Offsets) {
                std::string Input = Inputs.Around(MarkedWords * 64, Form, Offset);
                ASSERT_EQ(ReadAll(Input, Kernel.Marker), SplitByTheRules(Input))
                    << "form of " << Form.size() << " bytes at " << Offset;
            }
    }
}

TEST_F(LineReaderTest, EveryLineEndFormAcrossTheBlockEdgeWithEveryMarker)
{
    EdgeInputs Inputs;
    for (const NamedMarker& Kernel : Markers()) {
        SCOPED_TRACE(Kernel.Name);
        for (const std::string& Form : LineEndForms)
            for (long Offset : {-257L, -256L, -255L, -1L, 0L, 1L}) {
                std::string Input = Inputs.Around(ReadBlockSize, Form, Offset);
                ASSERT_EQ(ReadAll(Input, Kernel.Marker), SplitByTheRules(Input))
                    << "form of " << Form.size() << " bytes at " << Offset;
            }
    }
}

// Lines skipped from the bitmap and lines read after them are every line of the input, in
// order, wherever the stretch or the block ends, whichever lines the rule keeps.
TEST_F(LineReaderTest, SkippedAndReadLinesAreEveryLineAcrossTheStretchEdge)
{
    EdgeInputs Inputs;
    std::vector<long> Offsets{-310, -301, -300, -257, -256, -255, -254, -129, -128, -127};
    for (long Offset = -70; Offset <= 70; ++Offset)
        Offsets.push_back(Offset);
    size_t Skipped = 0;
    for (const NamedKeep& Rule : KeepRules) {
        SCOPED_TRACE(Rule.Name);
        for (const std::string& Form : LineEndForms)
            for (long Offset : Offsets) {
                std::string Input = Inputs.Around(MarkedWords * 64, Form, Offset);
                size_t Count = 0;
                ASSERT_EQ(ReadAllSkipping(Input, Rule.Keep, Count), WithoutEmptyLines(SplitByTheRules(Input)))
                    << "form of " << Form.size() << " bytes at " << Offset;
                Skipped += Count;
            }
    }
    EXPECT_GT(Skipped, 0u);
}

TEST_F(LineReaderTest, SkippedAndReadLinesAreEveryLineAcrossTheBlockEdge)
{
    EdgeInputs Inputs;
    for (const std::string& Form : LineEndForms)
        for (long Offset : {-257L, -256L, -255L, -2L, -1L, 0L, 1L}) {
            std::string Input = Inputs.Around(ReadBlockSize, Form, Offset);
            Lines Expected = WithoutEmptyLines(SplitByTheRules(Input));
            for (const NamedKeep& Rule : KeepRules) {
                size_t Skipped = 0;
                ASSERT_EQ(ReadAllSkipping(Input, Rule.Keep, Skipped), Expected)
                    << Rule.Name << ", form of " << Form.size() << " bytes at " << Offset;
            }
        }
}

// A carriage return that ends the last marked byte has its line feed past the stretch: it
// must not come back as an empty line, which after a table line would count.
TEST_F(LineReaderTest, SkippedLineKeepsTheLineFeedOfItsCarriageReturnAcrossTheEdge)
{
    for (size_t Edge : {MarkedWords * 64, 2 * MarkedWords * 64, ReadBlockSize}) {
        SCOPED_TRACE(Edge);
        std::string Input;
        while (Input.size() + 80 < Edge)
            Input += "line of prose\n";
        Input += std::string(Edge - 3 - Input.size() - 1, 'p') + "\n" + "ab\r\nKEPT\n";
        ASSERT_EQ(Input.find("ab\r\n"), Edge - 3);
        System.Files["IN.UUE"].Bytes = Input;
        FileHandle File;
        ASSERT_EQ(System.OpenRead("IN.UUE", File), IoOk);
        LineReader Reader;
        OpenReader(Reader, System, File);
        Lines Read;
        auto SkipButKept = [](const char* Text, uint32_t Length) { return std::string_view(Text, Length) != "KEPT"; };
        for (;;) {
            SkipMarkedLines(Reader, SkipButKept);
            if (ReaderAtEnd(Reader))
                break;
            TextSpan Line = ReadLine(Reader);
            Read.emplace_back(Line.Data, Line.Length);
        }
        EXPECT_EQ(std::count(Read.begin(), Read.end(), std::string()), 0);
        EXPECT_EQ(std::count(Read.begin(), Read.end(), "KEPT"), 1);
        CloseReader(Reader);
        System.Close(File);
    }
}

TEST_F(LineReaderTest, SkippedAndReadLinesAreEveryLineOfMixedLines)
{
    // Lines of 0 to 300 characters with every kind of line end, each character a blank now
    // and then, past several blocks.
    static const char* Ends[] = {"\r\n", "\n", "\r", "\n\n", "\r\r\n"};
    std::string Input;
    for (size_t I = 0; Input.size() < 2 * ReadBlockSize + 1000; ++I) {
        std::string Line(I * 37 % 301 % (I % 4 ? 140 : 301), static_cast<char>('A' + I % 50));
        for (size_t At = I % 7; At < Line.size(); At += 5 + I % 9)
            Line[At] = I % 3 ? ' ' : '\t';
        Input += Line + Ends[I * 7 % 5];
    }
    Input += "last";
    for (const NamedKeep& Rule : KeepRules) {
        SCOPED_TRACE(Rule.Name);
        size_t Skipped = 0;
        EXPECT_EQ(ReadAllSkipping(Input, Rule.Keep, Skipped), WithoutEmptyLines(SplitByTheRules(Input)));
        if (!Rule.Keep(std::string_view("A"))) {
            EXPECT_GT(Skipped, 1000u);
        }
    }
}

TEST_F(LineReaderTest, LastLineBesideStaleBytesWithEveryMarker)
{
    // After the first block the buffer still holds its line ends past the short last read:
    // the bitmap must end where the data ends, at every length of the last word.
    std::string FirstBlock;
    while (FirstBlock.size() + 10 < ReadBlockSize)
        FirstBlock += "abcdefgh\n";
    FirstBlock += std::string(ReadBlockSize - FirstBlock.size() - 1, 'q') + "\n";
    for (const NamedMarker& Kernel : Markers()) {
        SCOPED_TRACE(Kernel.Name);
        for (size_t Tail : {1, 2, 8, 9, 10, 63, 64, 65, 100, 127, 128, 129, 255, 256, 300}) {
            std::string Input = FirstBlock + std::string(Tail, 'z');
            ASSERT_EQ(ReadAll(Input, Kernel.Marker), SplitByTheRules(Input)) << "last line of " << Tail;
        }
    }
}

TEST_F(LineReaderTest, MixedLinesWithEveryMarker)
{
    static const char* Ends[] = {"\r\n", "\n", "\r"};
    std::string Input;
    for (size_t I = 0; Input.size() < ReadBlockSize + 20000; ++I)
        Input += std::string(I * 13 % 97, static_cast<char>('A' + I % 50)) + Ends[I * 7 % 3];
    Input += "end";
    for (const NamedMarker& Kernel : Markers()) {
        SCOPED_TRACE(Kernel.Name);
        EXPECT_EQ(ReadAll(Input, Kernel.Marker), SplitByTheRules(Input));
    }
}

TEST_F(LineReaderTest, FailedReadCountsAsTheEnd)
{
    System.Files["IN.UUE"].Bytes = "ab\r\ncd\r\n";
    FileHandle File;
    ASSERT_EQ(System.OpenRead("IN.UUE", File), IoOk);
    LineReader Reader;
    OpenReader(Reader, System, File);
    // Reads of a file the platform has lost fail: the reader must stop, not loop.
    System.Files.erase("IN.UUE");
    EXPECT_TRUE(ReaderAtEnd(Reader));
    EXPECT_EQ(ReadLine(Reader).Length, 0u);
    CloseReader(Reader);
    System.Close(File);
    EXPECT_EQ(System.Taken, 0);
}

// ---- The end of the first block met by every kind of line end, in inputs of several blocks.

// Lines of 1 to 99 characters with every kind of line end, up to Size bytes in all.
std::string MixedLines(size_t Size, Lines& Expected)
{
    static const char* Ends[] = {"\r\n", "\n", "\r"};
    std::string Input;
    for (size_t I = 0;; ++I) {
        std::string Line((I * 37) % 99 + 1, static_cast<char>('a' + I % 26));
        if (Input.size() + Line.size() + 2 > Size)
            break;
        Input += Line + Ends[I % 3];
        Expected.push_back(Line);
    }
    return Input;
}

TEST_F(LineReaderTest, FirstBlockEdges)
{
    // AtEdge starts at the last byte of the first block; lines follow up to Size bytes.
    struct Case {
        const char* Name;
        std::string AtEdge;
        Lines Tail;               // the lines from the one holding the edge on
        bool Stops = false;       // a Ctrl-Z: nothing after it is read
    } Cases[] = {
        {.Name = "LineSpansTheEdge", .AtEdge = "tail\r\n", .Tail = {"headtail"}},
        {.Name = "CrEndsTheBlock", .AtEdge = "\r\nafter\n", .Tail = {"head", "after"}},
        {.Name = "LfEndsTheBlock", .AtEdge = "\nafter\n", .Tail = {"head", "after"}},
        {.Name = "CrThenEmptyLine", .AtEdge = "\r\r\nafter\n", .Tail = {"head", "", "after"}},
        {.Name = "CtrlZEndsTheBlock", .AtEdge = "\x1A" "after\n", .Tail = {"head"}, .Stops = true},
        {.Name = "CtrlZOpensTheNextBlock", .AtEdge = "\r\x1A" "after\n", .Tail = {"head"}, .Stops = true},
        {.Name = "LongLineSpansTheEdge", .AtEdge = std::string(300, 'L') + "\nafter\n",
         .Tail = {"head" + std::string(251, 'L'), "after"}},
    };
    // Sizes just past one block, and some that take several.
    const size_t Sizes[] = {ReadBlockSize + ReaderTailGuard - 1, ReadBlockSize + ReaderTailGuard,
                            ReadBlockSize + ReaderTailGuard + 1, 2 * ReadBlockSize + ReaderTailGuard,
                            2 * ReadBlockSize + ReaderTailGuard + 300, 3 * ReadBlockSize + 777};
    for (const Case& Case : Cases) {
        for (size_t Size : Sizes) {
            SCOPED_TRACE(testing::Message() << Case.Name << ", " << Size << " bytes");
            Lines Expected;
            std::string Input = MixedLines(ReadBlockSize - 5 - 150, Expected);
            std::string Fill(ReadBlockSize - 5 - Input.size() - 1, 'p');
            Input += Fill + "\n" + "head" + Case.AtEdge;
            Expected.push_back(Fill);
            ASSERT_EQ(Input.substr(ReadBlockSize - 1, Case.AtEdge.size()), Case.AtEdge);
            Expected.insert(Expected.end(), Case.Tail.begin(), Case.Tail.end());
            if (Input.size() + 2 > Size)
                continue;
            // The last line, shorter than a line of MixedLines, has no line end.
            Lines More;
            std::string Rest = MixedLines(Size - Input.size() - 1, More);
            More.push_back(std::string(Size - Input.size() - Rest.size(), 'e'));
            Input += Rest + More.back();
            ASSERT_EQ(Input.size(), Size);
            if (!Case.Stops)
                Expected.insert(Expected.end(), More.begin(), More.end());

            EXPECT_EQ(ReadAll(Input), Expected);
        }
    }
}

// Two inputs read as one stream, the first of them longer than a block.
struct TwoInputs {
    MemoryPlatform* System;
    bool Opened = false;
};

bool OpenSecond(void* Context, int, InputSource& Source)
{
    TwoInputs& Inputs = *static_cast<TwoInputs*>(Context);
    Inputs.System->Close(Source.File);
    if (Inputs.Opened)
        return false;
    Inputs.Opened = true;
    return Inputs.System->OpenRead("TWO.UUE", Source.File) == IoOk;
}

// An input ends its last line, at a block's edge too: no line runs on into the next input,
// whose first bytes are a line of their own, in the fast reader and its plain twin alike.
TEST_F(LineReaderTest, AnInputEndsItsLastLine)
{
    for (bool Plain : {false, true}) {
        Lines Expected;
        std::string One = MixedLines(2 * ReadBlockSize + 500, Expected);
        One += "runs on";
        Lines Second;
        std::string Two = " into two\n" + MixedLines(ReadBlockSize + 2000, Second);
        Expected.push_back("runs on");
        Expected.push_back(" into two");
        Expected.insert(Expected.end(), Second.begin(), Second.end());
        System.Files["ONE.UUE"].Bytes = One;
        System.Files["TWO.UUE"].Bytes = Two;
        TwoInputs Inputs{&System};
        FileHandle File;
        ASSERT_EQ(System.OpenRead("ONE.UUE", File), IoOk);
        LineReader Reader;
        OpenReader(Reader, System, File, OpenSecond, &Inputs);
        Lines Got;
        while (!(Plain ? ReaderAtEndPlain(Reader) : ReaderAtEnd(Reader)) && Got.size() <= Expected.size()) {
            TextSpan Line = Plain ? ReadLinePlain(Reader) : ReadLine(Reader);
            Got.emplace_back(Line.Data, Line.Length);
        }
        CloseReader(Reader);
        EXPECT_TRUE(Got == Expected) << Plain << ": " << Got.size() << " lines of " << Expected.size();
        EXPECT_EQ(System.Taken, 0);
    }
}

// What the readers make of Ctrl-Z, read by lines and raw, the block reader and the plain one
// alike, over two inputs: where a Ctrl-Z ends its input (and where that is noted), and where in
// a mailbox it is a character of its line. Raw ("R:") lines end only at CR or LF; there a
// Ctrl-Z followed by nothing but Ctrl-Z and NUL ends the input, and any other is data.
struct CtrlZOutcome {
    Lines Got;
    std::vector<int64_t> Stops;  // each input's CtrlZStop as its handler saw it
};

struct CtrlZInputs {
    MemoryPlatform* System;
    LineReader* Reader;
    std::vector<int64_t>* Stops;
    bool Opened = false;
};

bool NoteAndOpenSecond(void* Context, int, InputSource& Source)
{
    CtrlZInputs& Inputs = *static_cast<CtrlZInputs*>(Context);
    Inputs.Stops->push_back(Inputs.Reader->CtrlZStop);
    Inputs.System->Close(Source.File);
    if (Inputs.Opened)
        return false;
    Inputs.Opened = true;
    return Inputs.System->OpenRead("TWO.UUE", Source.File) == IoOk;
}

CtrlZOutcome ReadCtrlZ(MemoryPlatform& System, const std::string& One, const std::string& Two, bool Raw, bool Plain)
{
    System.Files["ONE.UUE"].Bytes = One;
    System.Files["TWO.UUE"].Bytes = Two;
    CtrlZOutcome Outcome;
    LineReader Reader;
    CtrlZInputs Inputs{&System, &Reader, &Outcome.Stops};
    FileHandle File;
    EXPECT_EQ(System.OpenRead("ONE.UUE", File), IoOk);
    OpenReader(Reader, System, File, NoteAndOpenSecond, &Inputs);
    for (size_t Guard = 0; Guard < One.size() + Two.size() + 4; ++Guard) {
        TextSpan Line;
        bool Cut = false;
        if (Raw) {
            if (!(Plain ? ReadRawLinePlain(Reader, Line, Cut) : ReadRawLine(Reader, Line, Cut)))
                break;
            Outcome.Got.push_back("R:" + std::string(Line.Data, Line.Length));
        } else {
            if (Plain ? ReaderAtEndPlain(Reader) : ReaderAtEnd(Reader))
                break;
            Line = Plain ? ReadLinePlain(Reader) : ReadLine(Reader);
            Outcome.Got.emplace_back(Line.Data, Line.Length);
        }
    }
    CloseReader(Reader);
    return Outcome;
}

TEST_F(LineReaderTest, CtrlZEndsAnInputOrIsTextOfAMailbox)
{
    const std::string Box = "From a@example.org Fri Dec 25 10:00:00 2026\n";
    // Lines up to two bytes before the block's edge: a Ctrl-Z there has its filler run over the
    // edge into the next block.
    std::string Edge;
    Lines EdgeLines;
    while (Edge.size() + 64 <= ReadBlockSize - 2) {
        Edge += std::string(63, 'y') + "\n";
        EdgeLines.push_back(std::string(63, 'y'));
    }
    size_t Short = ReadBlockSize - 3 - Edge.size();
    Edge += std::string(Short, 'z') + "\n";
    EdgeLines.push_back(std::string(Short, 'z'));
    auto With = [](Lines Head, Lines Tail) {
        Head.insert(Head.end(), Tail.begin(), Tail.end());
        return Head;
    };
    struct Case {
        const char* Name;
        std::string One;
        std::string Two;
        bool Raw;
        Lines Expected;
        std::vector<int64_t> Stops;
    } Cases[] = {
        {.Name = "EndOfFileOfADosTool", .One = "ab\r\n\x1A", .Two = "cd\n", .Raw = false,
         .Expected = {"ab", "cd"}, .Stops = {-1, -1}},
        {.Name = "FillerAfterIt", .One = "ab\x1A\r\n\0\x1A\n", .Two = "cd", .Raw = false,
         .Expected = {"ab", "cd"}, .Stops = {-1, -1}},
        {.Name = "MoreAfterItIsNoted", .One = "ab\r\nc\x1A\r\njunk\n", .Two = "cd", .Raw = false,
         .Expected = {"ab", "c", "cd"}, .Stops = {5, -1}},
        {.Name = "InAMailboxItIsText", .One = Box + "END\x1A\nregards\n\x1A", .Two = "cd", .Raw = false,
         .Expected = {Box.substr(0, Box.size() - 1), "END\x1A", "regards", "cd"}, .Stops = {-1, -1}},
        {.Name = "OnlyTheFirstInputIsAMailbox", .One = Box, .Two = "a\x1A" "b\n", .Raw = false,
         .Expected = {Box.substr(0, Box.size() - 1), "a"}, .Stops = {-1, 1}},
        {.Name = "RawPieceEndsAtIt", .One = "SGVsbG8g\x1A\0", .Two = "d29ybGQK\n", .Raw = true,
         .Expected = {"R:SGVsbG8g", "R:d29ybGQK"}, .Stops = {-1, -1}},
        {.Name = "RawLineKeepsItsCtrlZ", .One = "a\x1A" "b\x1A\r\n\x1A", .Two = "c", .Raw = true,
         .Expected = {"R:a\x1A" "b\x1A", "R:c"}, .Stops = {-1, -1}},
        {.Name = "RawLastLineEndsWithItsInput", .One = "ab", .Two = "cd\n", .Raw = true, .Expected = {"R:ab", "R:cd"},
         .Stops = {-1, -1}},
        {.Name = "FillerOverTheBlockEdge", .One = Edge + std::string("\x1A\r\n\r\n\0\nmore\n", 12), .Two = "cd",
         .Raw = false, .Expected = With(EdgeLines, {"cd"}), .Stops = {static_cast<int64_t>(Edge.size()), -1}},
        {.Name = "OnlyFillerOverTheBlockEdge", .One = Edge + std::string("\x1A\r\n\r\n\0\n", 6), .Two = "cd",
         .Raw = false, .Expected = With(EdgeLines, {"cd"}), .Stops = {-1, -1}},
        {.Name = "TextOverTheBlockEdge", .One = Box + Edge + std::string("\x1A\r\n\r\n\0\nmore\n", 12), .Two = "cd",
         .Raw = false,
         .Expected = With(With({Box.substr(0, Box.size() - 1)}, EdgeLines), {"\x1A", "", std::string("\0", 1), "more", "cd"}),
         .Stops = {-1, -1}},
    };
    for (const Case& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        for (bool Plain : {false, true}) {
            SCOPED_TRACE(Plain ? "plain" : "fast");
            CtrlZOutcome Outcome = ReadCtrlZ(System, Case.One, Case.Two, Case.Raw, Plain);
            EXPECT_TRUE(Outcome.Got == Case.Expected)
                << Outcome.Got.size() << " lines, the last "
                << testing::PrintToString(Lines(Outcome.Got.end() - std::min<size_t>(Outcome.Got.size(), 5), Outcome.Got.end()));
            EXPECT_EQ(Outcome.Stops, Case.Stops);
            EXPECT_EQ(System.Taken, 0);
        }
    }
}

}  // namespace
