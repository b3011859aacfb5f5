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
// and ones with escape sequences, C1 controls and invalid UTF-8, all with long names;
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
    // C0 controls and DEL of a name from the input become "_" before anything else sees the
    // name: on the disk and on every console alike. What is left for the terminal to guard
    // against: C1 controls and invalid UTF-8 in a UTF-8 locale, and command-line names.
    const std::vector<std::string> Named = {" * Duplicate section 3 of file _[2Jparts.bin", " \xFE nul_name",
                                            " \xFE _]0;title_.txt"};
    const std::vector<std::string> Tail = {" * File is not terminated (cut_.bin)",
                                           " * Section 2 of file _[2Jparts.bin (3) is absent",
                                           " * Failed to decode completely _[2Jparts.bin"};
    auto Join = [&](std::vector<std::string> Head, std::vector<std::string> Middle) {
        Head.insert(Head.end(), Middle.begin(), Middle.end());
        Head.insert(Head.end(), Tail.begin(), Tail.end());
        return Head;
    };
    std::vector<std::string> Utf8Named = Named;
    for (std::string& Line : Utf8Named)
        if (Line.substr(0, 2) == " \xFE")
            Line = " \xE2\x96\xA0" + Line.substr(2);
    const Case Cases[] = {
        {.Name = "Pipe", .Terminal = false, .Utf8 = false,
         .Lines = Join(Named, {" \xFE caf\xC3\xA9\xC2\x9B\xFF.txt", "File MISSING\x1B[1M.UUE not found"})},
        {.Name = "TerminalCodePage", .Terminal = true, .Utf8 = false,
         .Lines = Join(Named, {" \xFE caf\xC3\xA9\xC2\x9B\xFF.txt", "File MISSING?[1M.UUE not found"})},
        {.Name = "TerminalUtf8", .Terminal = true, .Utf8 = true,
         .Lines = Join(Utf8Named, {" \xE2\x96\xA0 caf\xC3\xA9??.txt", "File MISSING?[1M.UUE not found"})},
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
        // On the disk the controls are "_" too; the file of the NUL name is kept.
        EXPECT_EQ(System.Files["_]0;title_.txt"].Bytes, "y");
        EXPECT_EQ(System.Files["nul_name"].Bytes, "x");
        EXPECT_FALSE(System.Files.count("\x1B]0;title\x07.txt"));
        EXPECT_EQ(System.Taken, 0);
    }
}

}  // namespace
