// A line between two data lines of one encoding that has a data line's count and length but a
// character outside the alphabet is a data line damaged on the way: the file it belonged to is
// short, and its output ends with "Failed to decode completely" rather than a success line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MemoryPlatform.h"
#include "UuTestInput.h"
#include "app/RunDecoder.h"

namespace {

using namespace UuTest;

struct Row {
    const char* What;
    size_t Damaged;  // index of the data line to damage
    size_t At;       // position of the bad character in it
    char Bad;
    bool Failed;     // the run reports the file as not decoded
};

TEST(DamagedLine, BetweenDataLinesFailsTheFile)
{
    std::string Text = Payload(45 * 4 + 20, 11);
    const Row Rows[] = {
        {"a NUL in a full line", 1, 30, '\0', true},
        {"a Latin-1 letter at the end of a full line", 2, 60, static_cast<char>(0xE9), true},
        // The terminator follows it: a grave-style encoding's last line lost.
        {"a lowercase letter in the short last line", 4, 3, 'x', true},
    };
    for (bool Plain : {false, true})
        for (const Row& R : Rows) {
            SCOPED_TRACE(R.What);
            std::vector<std::string> Lines{"begin 644 d.bin"};
            for (size_t At = 0; At < Text.size(); At += 45)
                Lines.push_back(EncodeLine(Text.substr(At, 45)));
            Lines[1 + R.Damaged][R.At] = R.Bad;
            Lines.push_back("`");
            Lines.push_back("end");
            MemoryPlatform System;
            System.Files["IN.UUE"].Bytes = JoinLines(Lines);
            const char* Arguments[] = {"-q", "IN.UUE"};
            int Exit = RunProgram(System, 2, Arguments, Plain);
            std::string Console = System.ConsoleText();
            EXPECT_EQ(Exit, R.Failed ? 1 : 0) << Console;
            EXPECT_EQ(Console.find("Failed to decode completely D.BIN") != std::string::npos, R.Failed) << Console;
        }
}

TEST(DamagedLine, ProseBetweenDataLinesIsNoDamage)
{
    std::string Text = Payload(45 * 3, 12);
    for (bool Plain : {false, true}) {
        std::vector<std::string> Lines{"begin 644 d.bin", EncodeLine(Text.substr(0, 45)),
                                       "-- a comment a gateway put in --", "hello", EncodeLine(Text.substr(45, 45)),
                                       EncodeLine(Text.substr(90, 45)), "`", "end"};
        MemoryPlatform System;
        System.Files["IN.UUE"].Bytes = JoinLines(Lines);
        const char* Arguments[] = {"IN.UUE"};
        EXPECT_EQ(RunProgram(System, 1, Arguments, Plain), 0) << System.ConsoleText();
        EXPECT_EQ(System.Files["D.BIN"].Bytes, Text);
    }
}

// A nameless output is made at its second data line; a damaged line before that one is still a
// line of the file lost.
TEST(DamagedLine, BeforeTheLineThatMakesANamelessFile)
{
    std::string Text = Payload(45 * 3, 13);
    for (bool Plain : {false, true}) {
        std::vector<std::string> Lines{EncodeLine(Text.substr(0, 45)), EncodeLine(Text.substr(45, 45)),
                                       EncodeLine(Text.substr(90, 45)), "`"};
        Lines[1][20] = '\0';
        MemoryPlatform System;
        System.Files["IN.UUE"].Bytes = JoinLines(Lines);
        const char* Arguments[] = {"-q", "IN.UUE"};
        EXPECT_EQ(RunProgram(System, 2, Arguments, Plain), 1);
        EXPECT_NE(System.ConsoleText().find("Failed to decode completely UNKNOWN.001"), std::string::npos)
            << System.ConsoleText();
    }
}

// A mailbox's From line of a data line's length between two data lines is an article line, not
// a damaged data line.
TEST(DamagedLine, AFromLineIsNone)
{
    std::string Text = Payload(45 * 2, 14);
    // 'F' counts 38 bytes, written with 52 to 54 characters.
    std::string From = "From someone@example.org Mon Jan  1 00:00:00 2001 +1";
    ASSERT_EQ(From.size(), 52u);
    for (bool Plain : {false, true}) {
        std::vector<std::string> Lines{"begin 644 d.bin", EncodeLine(Text.substr(0, 45)), From,
                                       EncodeLine(Text.substr(45, 45)), "`", "end"};
        MemoryPlatform System;
        System.Files["IN.UUE"].Bytes = JoinLines(Lines);
        const char* Arguments[] = {"-q", "IN.UUE"};
        EXPECT_EQ(RunProgram(System, 2, Arguments, Plain), 0) << System.ConsoleText();
        EXPECT_EQ(System.Files["D.BIN"].Bytes, Text);
    }
}

}  // namespace
