// Where a file in sections ends: its last section's terminator, never one met in a section
// below the total its header gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MemoryPlatform.h"
#include "UuTestInput.h"
#include "app/RunDecoder.h"

namespace {

using namespace UuTest;

// A section of the given lines, closed by its correct checksum line.
std::string SectionOf(const std::string& Header, const std::vector<std::string>& Lines)
{
    std::string Counted = JoinLines(Lines);
    return Header + "\n" + Counted + "sum -r/size " + std::to_string(SumR(Counted)) + "/"
        + std::to_string(Counted.size()) + " section\n";
}

TEST(SectionEnds, TerminatorBelowTheHeadersTotalEndsNothing)
{
    std::string Bytes = Payload(135, 31);
    std::string One = EncodeLine(Bytes.substr(0, 45)), Two = EncodeLine(Bytes.substr(45, 45));
    std::string Three = EncodeLine(Bytes.substr(90, 45));
    // A grave accent line stands in section 1 of 2, between two of its data lines, and after
    // its last one.
    const std::vector<std::vector<std::string>> FirstSections = {
        {"begin 644 a.bin", One, "`", Two},
        {"begin 644 a.bin", One, Two, "`"},
    };
    for (bool Plain : {false, true})
        for (const auto& First : FirstSections) {
            std::string Input = SectionOf("section 1 of 2 of file a.bin", First)
                + SectionOf("section 2 of 2 of file a.bin", {Three, "`", "end"});
            MemoryPlatform System;
            System.Files["IN.UUE"].Bytes = Input;
            const char* Arguments[] = {"IN.UUE"};
            EXPECT_EQ(RunProgram(System, 1, Arguments, Plain), 0) << System.ConsoleText();
            EXPECT_EQ(Report(System), std::vector<std::string>{" \xFE a        bin (2)"});
            EXPECT_EQ(System.Files["A.BIN"].Bytes, Bytes);
        }
}

// Straight after the header, where a terminator opens and ends an encoding of 0 bytes: in a
// section below the total it ends nothing, and the output stays the one the data goes on in.
TEST(SectionEnds, TerminatorStraightAfterTheHeaderBelowTheTotal)
{
    std::string Bytes = Payload(90, 32);
    for (bool Plain : {false, true}) {
        MemoryPlatform System;
        System.Files["IN.UUE"].Bytes = SectionOf("section 1 of 2 of file b.bin", {"`", EncodeLine(Bytes.substr(0, 45)), "`"})
            + SectionOf("section 2 of 2 of file b.bin", {EncodeLine(Bytes.substr(45)), "`", "end"});
        const char* Arguments[] = {"IN.UUE"};
        EXPECT_EQ(RunProgram(System, 1, Arguments, Plain), 0) << System.ConsoleText();
        EXPECT_EQ(System.Files["B.BIN"].Bytes, Bytes);
        EXPECT_EQ(System.Taken, 0);
    }
}

}  // namespace
