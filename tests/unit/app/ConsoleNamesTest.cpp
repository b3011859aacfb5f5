// Names on a console that is a terminal: every line that shows a name from the input or the
// command line shows its control characters as "?"; on a file or a pipe the bytes go as they are.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MemoryPlatform.h"
#include "UuTestInput.h"

namespace {

using namespace UuTest;

// A multi-part file with a section missing, a single-part file cut short, a name holding NUL
// (refused) and ones with escape sequences, C1 controls and invalid UTF-8, all with long names;
// the file cut short ends with the last input, after the not-found line.
std::string HostileInput()
{
    const std::string Bytes = Payload(200, 7);
    std::vector<Section> Sections = MakeSections("\x1B[2Jparts.bin", Bytes, 3);
    std::string Cut = "begin 644 cut\x07.bin\n" + EncodeLine("abc") + "\n";
    return EncodeSection(Sections[0]) + EncodeSection(Sections[2]) + EncodeSection(Sections[2])
        + EncodeSingle(std::string("nul\0name", 8), "x") + EncodeSingle("\x1B]0;title\x07.txt", "y")
        + EncodeSingle("caf\xC3\xA9\xC2\x9B\xFF.txt", "z") + Cut;
}

TEST(ConsoleNames, TerminalGetsNoControlCharacters)
{
    struct Case {
        const char* Name;
        bool Terminal;
        bool Utf8;
        std::vector<std::string> Lines;
    };
    const Case Cases[] = {
        {.Name = "Pipe", .Terminal = false, .Utf8 = false,
         .Lines = {" * Duplicate section 3 of file \x1B[2Jparts.bin", std::string(" * Can not create nul\0name", 26),
                   " \xFE \x1B]0;title\x07.txt", " \xFE caf\xC3\xA9\xC2\x9B\xFF.txt",
                   "File MISSING\x1B[1M.UUE not found", " * File is not terminated (cut\x07.bin)",
                   " * Section 2 of file \x1B[2Jparts.bin (3) is absent",
                   " * Failed to decode completely \x1B[2Jparts.bin"}},
        {.Name = "TerminalCodePage", .Terminal = true, .Utf8 = false,
         .Lines = {" * Duplicate section 3 of file ?[2Jparts.bin", " * Can not create nul?name",
                   " \xFE ?]0;title?.txt", " \xFE caf\xC3\xA9\xC2\x9B\xFF.txt", "File MISSING?[1M.UUE not found",
                   " * File is not terminated (cut?.bin)", " * Section 2 of file ?[2Jparts.bin (3) is absent",
                   " * Failed to decode completely ?[2Jparts.bin"}},
        {.Name = "TerminalUtf8", .Terminal = true, .Utf8 = true,
         .Lines = {" * Duplicate section 3 of file ?[2Jparts.bin", " * Can not create nul?name",
                   " \xE2\x96\xA0 ?]0;title?.txt", " \xE2\x96\xA0 caf\xC3\xA9??.txt",
                   "File MISSING?[1M.UUE not found", " * File is not terminated (cut?.bin)",
                   " * Section 2 of file ?[2Jparts.bin (3) is absent",
                   " * Failed to decode completely ?[2Jparts.bin"}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        MemoryPlatform System;
        System.Terminal = C.Terminal;
        System.Utf8 = C.Utf8;
        System.Files[InputName].Bytes = HostileInput();
        const char* Arguments[] = {"-l", InputName, "missing\x1B[1m.uue"};
        RunProgram(System, 3, Arguments);
        // Between the banner's four lines and the completion's two.
        ASSERT_GE(System.Console.size(), 6u);
        std::vector<std::string> Lines(System.Console.begin() + 4, System.Console.end() - 2);
        EXPECT_EQ(Lines, C.Lines);
        // The files themselves keep the names as the input gives them.
        EXPECT_EQ(System.Files["\x1B]0;title\x07.txt"].Bytes, "y");
        EXPECT_EQ(System.Taken, 0);
    }
}

}  // namespace
