// The section checksum of the bulk path, which folds runs of lines ending in a bare line feed
// straight from the buffer and every other line on its own: sections whose lines change their
// ending anywhere must still check, and a wrong sum must still be caught.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MemoryPlatform.h"
#include "UuTestInput.h"
#include "app/RunDecoder.h"
#include "decode/FullLines.h"

namespace {

using namespace UuTest;

// A one-section file whose data lines end as Ending(index) says; the checksum line covers
// every line between the section header and itself, each with one line feed, whatever its
// ending in the input.
std::string MixedSection(const std::string& Bytes, const char* (*Ending)(size_t), int SumOffset)
{
    std::vector<std::string> Lines = EncodeLines(Bytes);
    Lines.push_back("`");
    std::string Body = "begin 644 m.bin\n", Counted = Body;
    for (size_t I = 0; I < Lines.size(); ++I) {
        Body += Lines[I] + Ending(I);
        Counted += Lines[I] + "\n";
    }
    Body += "end\n";
    Counted += "end\n";
    uint16_t Sum = static_cast<uint16_t>(SumR(Counted) + SumOffset);
    return "section 1 of 1 of file m.bin\n" + Body + "sum -r/size "
        + std::to_string(Sum) + "/" + std::to_string(Counted.size()) + " section\n";
}

struct Case {
    const char* Name;
    const char* (*Ending)(size_t Line);
};

const Case Cases[] = {
    {"all LF", [](size_t) { return "\n"; }},
    {"one CR LF after a long LF run", [](size_t I) { return I == 150 ? "\r\n" : "\n"; }},
    {"CR LF first, then LF", [](size_t I) { return I == 0 ? "\r\n" : "\n"; }},
    {"a lone CR every 7th line", [](size_t I) { return I % 7 == 3 ? "\r" : "\n"; }},
    {"LF and CR LF alternating", [](size_t I) { return I % 2 == 0 ? "\n" : "\r\n"; }},
    {"runs of 37 LF lines between CR LF", [](size_t I) { return I % 38 == 37 ? "\r\n" : "\n"; }},
};

TEST(FullLinesFold, SectionSumsHoldWhateverTheLineEnds)
{
    std::string Bytes = Payload(45 * 400 + 17, 11);
    std::vector<FullLinesDecoder> Decoders{DecodeFullLinesScalar};
    if (SimdFullLinesDecoder() != nullptr)
        Decoders.push_back(SimdFullLinesDecoder());
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        for (FullLinesDecoder Decoder : Decoders) {
            for (int Offset : {0, 1}) {
                MemoryPlatform System;
                System.Files["IN.UUE"].Bytes = MixedSection(Bytes, C.Ending, Offset);
                DecodeInputWith(System, Decoder);
                std::string Console = System.ConsoleText();
                EXPECT_EQ(System.Files["M.BIN"].Bytes, Bytes);
                if (Offset == 0)
                    EXPECT_EQ(Console.find(" * "), std::string::npos) << Console;
                else
                    EXPECT_NE(Console.find(" * CRC error"), std::string::npos) << Console;
            }
        }
    }
}

}  // namespace
