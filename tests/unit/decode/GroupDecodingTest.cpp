#include <gtest/gtest.h>

#include "MemoryPlatform.h"
#include "UuTestInput.h"

namespace {

using namespace UuTest;

std::string Bytes0To44()
{
    std::string Bytes;
    for (int I = 0; I < 45; ++I)
        Bytes += static_cast<char>(I);
    return Bytes;
}

// The decoded bytes of one data line inside a named encoding, or "<none>" when no output exists.
std::string DecodeOneLine(const std::string& Line)
{
    MemoryPlatform System;
    RunOn(System, "begin 644 g.bin\n" + Line + "\n`\nend\n");
    EXPECT_EQ(System.Taken, 0);
    auto Found = System.Files.find("G.BIN");
    return Found == System.Files.end() ? "<none>" : Found->second.Bytes;
}

TEST(GroupDecoding, FullLineGivesItsFortyFiveBytes)
{
    std::string Line = EncodeLine(Bytes0To44());
    ASSERT_EQ(Line.size(), 61u);
    ASSERT_EQ(Line[0], 'M');
    EXPECT_EQ(DecodeOneLine(Line), Bytes0To44());
}

TEST(GroupDecoding, LinesYieldTheirCountAtMostFortyFive)
{
    std::string Full = EncodeLine(Bytes0To44());
    std::string SixtyThree = Payload(63, 7);
    std::string SixtyThreeLine = EncodeLine(SixtyThree);  // count char '_', 84 values
    ASSERT_EQ(SixtyThreeLine[0], '_');
    // In the blank style (the full line before it writes its zeros as blanks), "#" (3 bytes)
    // with a single value character is a last line stripped of its blanks: the values behind
    // the line end count as zero.
    std::string BlankFull = Full;
    for (char& C : BlankFull)
        C = C == '`' ? ' ' : C;
    ASSERT_NE(BlankFull, Full);
    std::string ShortGroup = BlankFull + "\n#0";
    // A full line missing its last three value characters, with no line before it to show the
    // encoding's style: prose, of which nothing is written.
    std::string Cut = Full.substr(0, Full.size() - 3);

    struct Case {
        const char* Name;
        std::string Line;
        std::string Expected;
    };
    const Case Cases[] = {
        {.Name = "CountTwoDropsThirdByte", .Line = "\"" + EncodeLine("ABC").substr(1), .Expected = "AB"},
        {.Name = "CountOneInsideEncoding", .Line = EncodeLine("Z"), .Expected = "Z"},
        {.Name = "Count46GivesFortyFive", .Line = "N" + Full.substr(1), .Expected = Bytes0To44()},
        {.Name = "Count63GivesFirstFifteenGroups", .Line = SixtyThreeLine, .Expected = SixtyThree.substr(0, 45)},
        {.Name = "ShortLastLineReadsZeros", .Line = ShortGroup, .Expected = Bytes0To44() + std::string("\x40\0\0", 3)},
        {.Name = "FullLineCutShortAloneIsProse", .Line = Cut, .Expected = "<none>"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        EXPECT_EQ(DecodeOneLine(C.Line), C.Expected);
    }
}

// Data lines met while the output is rejected are read and dropped.
TEST(GroupDecoding, SkippedEncodingWritesNothing)
{
    MemoryPlatform System;
    System.FailCreate.insert(PartName(1));
    RunOn(System, EncodeSingle("g.bin", Payload(500, 8)) + EncodeSingle("h.bin", "after"));
    EXPECT_EQ(Report(System), (std::vector<std::string>{" * Can not create G.BIN", " \xFE h        bin"}));
    for (const auto& [Name, Count] : System.Writes)
        EXPECT_NE(Name, PartName(1));
    EXPECT_TRUE(SameBytes(System.Files["H.BIN"].Bytes, "after"));
    EXPECT_EQ(System.Taken, 0);
}

}  // namespace
