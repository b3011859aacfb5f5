// A line of dashes, equals signs, stars or hashes of the right length passes the data-line
// test. Alone in prose it is no file: the message gives what it gives without the line. Two
// of them in a row, or one before a terminator, still make a nameless file.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "MemoryPlatform.h"
#include "UuTestInput.h"
#include "app/RunDecoder.h"

namespace {

using namespace UuTest;

struct Result {
    int Exit = 0;
    std::string Console;
    std::map<std::string, std::string> Files;
};

Result RunOn(const std::string& Input, bool PlainPaths)
{
    MemoryPlatform System;
    System.Files["IN.UUE"].Bytes = Input;
    const char* Arguments[] = {"IN.UUE"};
    Result Out;
    Out.Exit = RunProgram(System, 1, Arguments, PlainPaths);
    Out.Console = System.ConsoleText();
    for (const auto& [Name, File] : System.Files)
        if (Name != "IN.UUE")
            Out.Files[Name] = File.Bytes;
    EXPECT_EQ(System.Taken, 0);
    return Out;
}

const std::string Before = "From: a@b\r\nSubject: notes\r\n\r\nThe minutes follow.\r\n";
const std::string After = "Regards,\r\nA.\r\n";

// The ruled lines mail is full of, at the ends of the lengths that pass the test.
const std::vector<std::string> Ruled = {std::string(15, '-'), std::string(23, '-'), std::string(36, '='),
                                        std::string(44, '='), std::string(11, '*'), std::string(19, '*'),
                                        std::string(3, '#'),  std::string(10, '#')};

TEST(RuledLine, AloneInProseChangesNothing)
{
    for (bool Plain : {false, true})
        for (const std::string& Line : Ruled) {
            SCOPED_TRACE(Line);
            // Whatever follows it: prose, or an "end" line that ends no encoding.
            for (const std::string& Next : {After, "end of message\r\n" + After}) {
                Result Without = RunOn(Before + Next, Plain);
                Result With = RunOn(Before + Line + "\r\n" + Next, Plain);
                EXPECT_EQ(With.Console, Without.Console);
                EXPECT_EQ(With.Exit, Without.Exit);
                EXPECT_TRUE(With.Files.empty());
            }
        }
}

TEST(RuledLine, BeforeAnEncodingTakesNoNumber)
{
    std::string Text = Payload(100, 7);
    std::vector<std::string> Data;
    for (size_t At = 0; At < Text.size(); At += 45)
        Data.push_back(EncodeLine(Text.substr(At, 45)));
    std::string Nameless = JoinLines(Data) + "`\r\n";
    for (bool Plain : {false, true}) {
        Result Out = RunOn(Before + Ruled[0] + "\r\n" + After + EncodeSingle("a.txt", "Cat") + Before + Nameless, Plain);
        EXPECT_EQ(Out.Exit, 0);
        ASSERT_EQ(Out.Files.size(), 2u);
        EXPECT_EQ(Out.Files["A.TXT"], "Cat");
        EXPECT_EQ(Out.Files["UNKNOWN.001"], Text);
    }
}

TEST(RuledLine, TwoInARowOrOneWithATerminatorMakeAFile)
{
    for (bool Plain : {false, true}) {
        // Two data lines: a nameless file as ever, cut short, since no terminator ends it.
        Result Two = RunOn(Before + Ruled[0] + "\r\n" + Ruled[0] + "\r\n" + After, Plain);
        EXPECT_EQ(Two.Exit, 1);
        ASSERT_EQ(Two.Files.count("UNKNOWN.001"), 1u);
        EXPECT_EQ(Two.Files["UNKNOWN.001"].size(), 26u);
        EXPECT_NE(Two.Console.find("File is not terminated"), std::string::npos);

        // A line and its terminator: a whole nameless file of that one line.
        Result Ended = RunOn(Before + EncodeLine("Cat") + "\r\n`\r\n" + After, Plain);
        EXPECT_EQ(Ended.Exit, 0);
        EXPECT_EQ(Ended.Files["UNKNOWN.001"], "Cat");
    }
}

}  // namespace

namespace {

// A lone line ended by a section header is dropped; the header's own encoding, here one of 0
// bytes (its terminator right after it), is decoded as it would be without the line before.
TEST(RuledLine, EndedByAHeaderWhoseEncodingIsEmpty)
{
    for (bool Plain : {false, true}) {
        Result Out = RunOn(Before + Ruled[1] + "\r\nsection 1 of 1 of file e.bin\r\n`\r\nend\r\n", Plain);
        EXPECT_EQ(Out.Files.size(), 1u) << Out.Console;
        EXPECT_EQ(Out.Files.count("E.BIN"), 1u) << Out.Console;
        EXPECT_EQ(Out.Files["E.BIN"], "");
    }
}

}  // namespace
