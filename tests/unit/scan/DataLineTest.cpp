#include <gtest/gtest.h>

#include "UuTestInput.h"

#include <string>

#include "state/DecoderState.h"
#include "scan/DataLine.h"
#include "scan/DataLineShape.h"

namespace {

using UuTest::SumR;

// "M" and the 60 characters 37..96: a full line that uses the top of the range, grave included.
std::string FullLine()
{
    std::string Line = "M";
    for (int C = 37; C <= 96; ++C)
        Line += static_cast<char>(C);
    return Line;
}

// A line of Count as its count character followed by Length - 1 value characters.
std::string LineOf(char Count, size_t Length)
{
    std::string Line(1, Count);
    for (size_t I = 1; I < Length; ++I)
        Line += static_cast<char>(33 + I % 64);
    return Line;
}

// The standard full line with one byte replaced.
std::string FullWith(size_t At, char C)
{
    std::string Line = LineOf('M', 61);
    Line[At] = C;
    return Line;
}

TEST(DataLine, ValueTablesFollowTheirRules)
{
    for (int C = 0; C < 256; ++C) {
        SCOPED_TRACE(C);
        uint8_t Expected = (C >= 33 && C <= 96) ? static_cast<uint8_t>((C - 32) & 63) : NotAValue;
        EXPECT_EQ(ValueTable[C], Expected);
        // Inside an encoding the blank joins the grave accent as the value 0, and nothing else.
        EXPECT_EQ(EncodingValueTable[C], C == ' ' ? 0 : Expected);
    }
    EXPECT_EQ(ValueTable['`'], 0);
    EXPECT_EQ(ValueTable['!'], 1);
    EXPECT_EQ(ValueTable['_'], 63);
    EXPECT_EQ(ValueTable[' '], NotAValue);
    // The sentinel must be no value, or a bad byte could pass as one.
    EXPECT_GT(NotAValue, 63);
}

TEST(DataLine, FoldingMatchesSumR)
{
    std::string AllBytes;
    for (int Round = 0; Round < 3; ++Round)
        for (int C = 0; C < 256; ++C)
            AllBytes += static_cast<char>((C * 7 + Round) & 255);
    for (uint16_t Start : {uint16_t{0}, uint16_t{1}, uint16_t{0x8001}, uint16_t{0xFFFF}}) {
        SCOPED_TRACE(Start);
        uint16_t Stepwise = Start;
        for (unsigned char C : AllBytes)
            Stepwise = FoldByte(Stepwise, C);
        EXPECT_EQ(Stepwise, SumR(AllBytes, Start));

        uint16_t Bulk = Start;
        FoldBytes(reinterpret_cast<const uint8_t*>(AllBytes.data()), AllBytes.size(), Bulk);
        EXPECT_EQ(Bulk, SumR(AllBytes, Start));

        uint16_t Text = Start;
        FoldText(AllBytes, Text);
        EXPECT_EQ(Text, SumR(AllBytes + "\n", Start));
    }
}

TEST(DataLine, FoldingKnownValues)
{
    // printf 'The quick brown fox jumps over the lazy dog\n' | sum -r  gives 25281.
    uint16_t Sum = 0;
    FoldText("The quick brown fox jumps over the lazy dog", Sum);
    EXPECT_EQ(Sum, 25281);
    // printf '\n' | sum -r  gives 10: an empty text folds its line feed alone.
    Sum = 0;
    FoldText("", Sum);
    EXPECT_EQ(Sum, 10);
    Sum = 0x1234;
    FoldText("", Sum);
    EXPECT_EQ(Sum, static_cast<uint16_t>((0x1234 >> 1) + 10));
    // FoldByte rotates bit 0 into bit 15 before it adds.
    EXPECT_EQ(FoldByte(1, 0), 0x8000);
    EXPECT_EQ(FoldByte(0xFFFF, 1), 0);
    // All bits set plus a large byte: wraps at 16 bits, with no overflow on the way (the fuzzer
    // found the sum computed in int overflowing here, which the sanitizer build reports).
    EXPECT_EQ(FoldByte(0xFFFF, 255), 0x00FE);
    Sum = 0xBEEF;
    FoldBytes(nullptr, 0, Sum);
    EXPECT_EQ(Sum, 0xBEEF);
}

TEST(DataLine, AddLineToChecksumCountsTheRawLine)
{
    DecoderState State;
    std::string Raw = "\tbegin 644 x";
    State.Line = TextSpan{Raw.data(), static_cast<uint32_t>(Raw.size())};
    State.Work = TextSpan{Raw.data() + 1, static_cast<uint32_t>(Raw.size() - 1)};
    State.TextSum = 77;
    State.TextSize = 5;
    AddLineToChecksum(State);
    EXPECT_EQ(State.TextSum, SumR(Raw + "\n", 77));
    EXPECT_EQ(State.TextSize, 5 + static_cast<int64_t>(Raw.size()) + 1);
}

TEST(DataLine, FullLineIsConvertedAndSummed)
{
    std::string Line = FullLine();
    ASSERT_EQ(Line.size(), 61u);
    std::string Original = Line;
    uint16_t Sum = 0;
    ASSERT_TRUE(CheckDataLine(TextSpan{Line.data(), 61}, Sum, false));
    // The line and its line feed written to a file and read with coreutils sum -r give 161.
    EXPECT_EQ(Sum, 161);
    EXPECT_EQ(static_cast<uint8_t>(Line[0]), 45);
    for (size_t I = 1; I < Line.size(); ++I) {
        SCOPED_TRACE(I);
        EXPECT_EQ(static_cast<uint8_t>(Line[I]), (static_cast<uint8_t>(Original[I]) - 32) & 63);
    }

    // From a running sum the line folds on top of it.
    std::string Again = Original;
    Sum = 0x5A5A;
    ASSERT_TRUE(CheckDataLine(TextSpan{Again.data(), 61}, Sum, false));
    EXPECT_EQ(Sum, SumR(Original + "\n", 0x5A5A));
}

TEST(DataLine, Bounds)
{
    struct Case {
        const char* Name;
        std::string Line;
        bool Inside;  // inside an announced encoding
        bool Accepted;
    } Cases[] = {
        {.Name = "FullStandard", .Line = LineOf('M', 61), .Inside = false, .Accepted = true},
        {.Name = "FullShortest", .Line = LineOf('M', 58), .Inside = false, .Accepted = true},
        {.Name = "FullLongest", .Line = LineOf('M', 66), .Inside = false, .Accepted = true},
        {.Name = "FullTooShort", .Line = LineOf('M', 57), .Inside = false, .Accepted = false},
        {.Name = "FullTooLong", .Line = LineOf('M', 67), .Inside = false, .Accepted = false},
        // Count 3: q = 4, so 2 to 10 characters.
        {.Name = "ThreeBytes", .Line = "#0V%T", .Inside = false, .Accepted = true},
        {.Name = "ThreeBytesShortest", .Line = LineOf('#', 2), .Inside = false, .Accepted = true},
        {.Name = "ThreeBytesLongest", .Line = LineOf('#', 10), .Inside = false, .Accepted = true},
        {.Name = "ThreeBytesTooLong", .Line = LineOf('#', 11), .Inside = false, .Accepted = false},
        // Count 2 passes the bound from length 0, but a lone count character is never data.
        {.Name = "DoubleQuoteAlone", .Line = "\"", .Inside = false, .Accepted = false},
        {.Name = "DoubleQuoteAloneAllowed", .Line = "\"", .Inside = true, .Accepted = false},
        {.Name = "TwoBytes", .Line = LineOf('"', 4), .Inside = false, .Accepted = true},
        {.Name = "TwoBytesLongest", .Line = LineOf('"', 8), .Inside = false, .Accepted = true},
        {.Name = "TwoBytesTooLong", .Line = LineOf('"', 9), .Inside = false, .Accepted = false},
        {.Name = "GraveAlone", .Line = "`", .Inside = true, .Accepted = false},
        {.Name = "TwoGraves", .Line = "``", .Inside = true, .Accepted = false},
        {.Name = "GraveCount", .Line = LineOf('`', 5), .Inside = true, .Accepted = false},
        // One byte: a data line only inside an announced encoding, with 2 to 7 characters.
        {.Name = "OneByteOutside", .Line = LineOf('!', 5), .Inside = false, .Accepted = false},
        {.Name = "OneByteInside", .Line = LineOf('!', 5), .Inside = true, .Accepted = true},
        {.Name = "OneByteStandard", .Line = "!80", .Inside = true, .Accepted = true},
        {.Name = "OneByteShortest", .Line = "!!", .Inside = true, .Accepted = true},
        {.Name = "OneByteShortestOutside", .Line = "!!", .Inside = false, .Accepted = false},
        {.Name = "OneByteLongest", .Line = LineOf('!', 7), .Inside = true, .Accepted = true},
        {.Name = "OneByteTooLong", .Line = LineOf('!', 8), .Inside = true, .Accepted = false},
        {.Name = "ExclamationAlone", .Line = "!", .Inside = true, .Accepted = false},
        {.Name = "CountBlank", .Line = FullWith(0, ' '), .Inside = true, .Accepted = false},
        {.Name = "CountBelowRange", .Line = "\x1F" "abc", .Inside = true, .Accepted = false},
        {.Name = "CountAboveRange", .Line = FullWith(0, 'a'), .Inside = true, .Accepted = false},
        {.Name = "Empty", .Line = "", .Inside = true, .Accepted = false},
        // A blank stands for 0 inside an encoding, in every position after the count; outside
        // one it is no value, so prose, which nearly always holds blanks, is no data.
        {.Name = "BlankFirstValue", .Line = FullWith(1, ' '), .Inside = false, .Accepted = false},
        {.Name = "BlankInMiddle", .Line = FullWith(30, ' '), .Inside = false, .Accepted = false},
        {.Name = "BlankLast", .Line = FullWith(60, ' '), .Inside = false, .Accepted = false},
        {.Name = "BlankFirstValueInside", .Line = FullWith(1, ' '), .Inside = true, .Accepted = true},
        {.Name = "BlankInMiddleInside", .Line = FullWith(30, ' '), .Inside = true, .Accepted = true},
        {.Name = "BlankLastInside", .Line = FullWith(60, ' '), .Inside = true, .Accepted = true},
        {.Name = "AllBlanksInside", .Line = "M" + std::string(60, ' '), .Inside = true, .Accepted = true},
        {.Name = "AllBlanksOutside", .Line = "M" + std::string(60, ' '), .Inside = false, .Accepted = false},
        {.Name = "BlanksInShortLineInside", .Line = "#  V ", .Inside = true, .Accepted = true},
        // Trailing blanks stripped in transit: the length bound still admits the line.
        {.Name = "ThreeBlanksStrippedInside", .Line = LineOf('M', 58), .Inside = true, .Accepted = true},
        {.Name = "FourBlanksStrippedInside", .Line = LineOf('M', 57), .Inside = true, .Accepted = false},
        // A blank count character is a count of 0 wherever it is.
        {.Name = "CountBlankOutside", .Line = FullWith(0, ' '), .Inside = false, .Accepted = false},
        {.Name = "BlankAlone", .Line = " ", .Inside = true, .Accepted = false},
        {.Name = "BelowBlankInside", .Line = FullWith(30, '\x1F'), .Inside = true, .Accepted = false},
        {.Name = "TabInsideAnEncoding", .Line = FullWith(30, '\t'), .Inside = true, .Accepted = false},
        {.Name = "LowerCaseLetter", .Line = FullWith(60, 'a'), .Inside = false, .Accepted = false},
        {.Name = "LineFeedInside", .Line = FullWith(30, '\n'), .Inside = false, .Accepted = false},
        {.Name = "HighByte", .Line = FullWith(60, '\xC4'), .Inside = false, .Accepted = false},
        {.Name = "ControlByte", .Line = FullWith(45, '\x1A'), .Inside = false, .Accepted = false},
        {.Name = "TabInside", .Line = "#0V\t%T", .Inside = false, .Accepted = false},
    };
    for (const Case& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        std::string Summed = Case.Line;
        uint16_t Sum = 0x1357;
        bool Accepted = CheckDataLine(TextSpan{Summed.data(), static_cast<uint32_t>(Summed.size())}, Sum,
                                      Case.Inside);
        EXPECT_EQ(Accepted, Case.Accepted);
        // A rejected line leaves the running sum alone; an accepted one folds it with its line feed.
        EXPECT_EQ(Sum, Case.Accepted ? SumR(Case.Line + "\n", 0x1357) : 0x1357);

        std::string Unsummed = Case.Line;
        EXPECT_EQ(CheckDataLineUnsummed(TextSpan{Unsummed.data(), static_cast<uint32_t>(Unsummed.size())},
                                        Case.Inside),
                  Case.Accepted);
        if (Case.Accepted) {
            EXPECT_EQ(Unsummed, Summed);
        }
    }
}

// A blank and a grave accent give the same value, and the checksum folds each as the byte it is.
TEST(DataLine, BlankIsTheValueZeroAndFoldsAsABlank)
{
    std::string Grave = FullLine();  // holds a grave accent as its last value
    std::string Blank = Grave;
    for (char& C : Blank)
        if (C == '`')
            C = ' ';
    ASSERT_NE(Blank, Grave);
    std::string GraveWork = Grave, BlankWork = Blank;
    uint16_t GraveSum = 0, BlankSum = 0;
    ASSERT_TRUE(CheckDataLine(TextSpan{GraveWork.data(), 61}, GraveSum, true));
    ASSERT_TRUE(CheckDataLine(TextSpan{BlankWork.data(), 61}, BlankSum, true));
    EXPECT_EQ(BlankWork, GraveWork);
    EXPECT_EQ(BlankSum, SumR(Blank + "\n"));
    EXPECT_NE(BlankSum, GraveSum);
}

}  // namespace

namespace {

// The inline first look must agree with the full test on every count and length: a line of
// value characters only is a data line exactly when its shape fits.
TEST(DataLineShape, AgreesWithTheFullTestOnEveryCountAndLength)
{
    for (bool AllowSingle : {false, true})
        for (int Count = 0; Count < 256; ++Count)
            for (uint32_t Length = 0; Length <= 255; ++Length) {
                std::string Line(Length, 'Q');
                if (Length > 0)
                    Line[0] = static_cast<char>(Count);
                std::string Copy = Line;
                bool Shape = DataLineShapeFits(TextSpan{Line.data(), Length}, AllowSingle);
                bool Full = CheckDataLineUnsummed(TextSpan{Copy.data(), Length}, AllowSingle);
                ASSERT_EQ(Shape, Full) << "count " << Count << ", length " << Length << ", single "
                                       << AllowSingle;
            }
    // Inside an encoding the scanner looks with the stripped shape, the widest: it agrees with
    // the stripped test.
    for (int Count = 0; Count < 256; ++Count)
        for (uint32_t Length = 0; Length <= 255; ++Length) {
            std::string Line(Length, 'Q');
            if (Length > 0)
                Line[0] = static_cast<char>(Count);
            std::string Copy = Line;
            bool Shape = DataLineShapeFits(TextSpan{Line.data(), Length}, true, true);
            bool Full = CheckStrippedDataLineUnsummed(TextSpan{Copy.data(), Length});
            ASSERT_EQ(Shape, Full) << "stripped: count " << Count << ", length " << Length;
        }
}

}  // namespace
