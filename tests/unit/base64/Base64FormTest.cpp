// begin-base64 encodings run through the program: lines in, the console lines and the file's
// bytes and mode out, in the fast build and the plain one alike. The body lines come from the
// tests' encoder, written from the format's definition.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base64TestEncoder.h"
#include "MemoryPlatform.h"
#include "UuTestInput.h"
#include "app/RunDecoder.h"

namespace {

using namespace UuTest;

std::string Encoded(const std::string& Bytes)
{
    return EncodeBase64(std::vector<uint8_t>(Bytes.begin(), Bytes.end()));
}

// Lines of 60 characters, as uuencode -m writes them.
std::string BodyLines(const std::string& Text)
{
    std::string Lines;
    for (size_t At = 0; At < Text.size(); At += 60)
        Lines += Text.substr(At, 60) + "\n";
    return Lines;
}

const std::string Before = "From: a@example.org\nSubject: the script\n\nHere it is:\n\n";
const std::string After = "\nCheers,\n-- \nA.\n";

TEST(Base64Form, BodiesAndTheirEnds)
{
    const std::string Bytes = Payload(200, 61);  // 66 whole groups and two bytes
    const std::string Ok = " \xFE tool.sh";
    const std::string Failed = " * Failed to decode completely tool.sh";
    const std::string Cut = " * File is not terminated (tool.sh)";
    struct Case {
        const char* Name;
        std::string Body;  // the lines after the begin line
        std::string Kept;
        std::vector<std::string> Console;
        int Exit;
    };
    const std::string Text = Encoded(Bytes);
    const Case Cases[] = {
        {"Whole", BodyLines(Text) + "====\n", Bytes, {Ok}, 0},
        // An empty line in the body (a mailer's wrapping) ends nothing.
        {"EmptyLineInside", BodyLines(Text.substr(0, 120)) + "\n" + BodyLines(Text.substr(120)) + "====\n", Bytes, {Ok}, 0},
        // Data after the padding is no part of the file: the file is damaged.
        {"DataAfterPadding", BodyLines(Encoded(Bytes.substr(0, 199))) + "QUJD\n====\n", Bytes.substr(0, 199), {Failed}, 1},
        // The same after a pad sign that follows a whole group.
        {"DataAfterAPadSignOnAGroupBoundary", "QUJD=\nREVG\n====\n", "ABC", {Failed}, 1},
        // A last group of one character carries no whole byte.
        {"LastGroupOfOne", BodyLines(Text.substr(0, 264) + "Q") + "====\n", Bytes.substr(0, 198), {Failed}, 1},
        // Only "====" is the end line: five signs are padding, and the input ends before the end.
        {"FivePaddingSigns", BodyLines(Text) + "=====\n", Bytes, {Cut}, 1},
        // A line of prose ends the body before its end line.
        {"ProseBeforeTheEnd", BodyLines(Text) + "Sorry, the rest did not fit.\n", Bytes, {Cut}, 1},
    };
    for (bool Plain : {false, true})
        for (const Case& C : Cases) {
            SCOPED_TRACE(std::string(C.Name) + (Plain ? " plain" : " fast"));
            MemoryPlatform System;
            System.Files[InputName].Bytes = Before + "begin-base64 755 tool.sh\n" + C.Body + After;
            const char* Arguments[] = {"-l", InputName};
            EXPECT_EQ(RunProgram(System, 2, Arguments, Plain), C.Exit);
            EXPECT_EQ(Report(System), C.Console);
            EXPECT_TRUE(System.Files.count("tool.sh") && SameBytes(System.Files["tool.sh"].Bytes, C.Kept));
            EXPECT_EQ(System.Files["tool.sh"].Mode, 0755u);
        }
}

// The line that ends a body early is read again as what it is: an encoding that follows at
// once is found.
TEST(Base64Form, TheLineAfterACutBodyIsReadAgain)
{
    const std::string First = Payload(90, 62), Second = Payload(100, 63);
    for (bool Plain : {false, true}) {
        SCOPED_TRACE(Plain ? "plain" : "fast");
        MemoryPlatform System;
        System.Files[InputName].Bytes = Before + "begin-base64 644 one.bin\n" + BodyLines(Encoded(First))
                                      + EncodeSingle("two.bin", Second) + After;
        const char* Arguments[] = {"-l", InputName};
        EXPECT_EQ(RunProgram(System, 2, Arguments, Plain), 1);
        EXPECT_EQ(Report(System), (std::vector<std::string>{" * File is not terminated (one.bin)", " \xFE two.bin"}));
        EXPECT_TRUE(SameBytes(System.Files["one.bin"].Bytes, First));
        EXPECT_TRUE(SameBytes(System.Files["two.bin"].Bytes, Second));
    }
}

// A body line longer than any line the reader keeps was cut on the way in: the file is not whole.
TEST(Base64Form, ALineLongerThanTheReadersLimit)
{
    const std::string Bytes = Payload(7500, 64);  // 10,000 characters on one line
    for (bool Plain : {false, true}) {
        SCOPED_TRACE(Plain ? "plain" : "fast");
        MemoryPlatform System;
        System.Files[InputName].Bytes = Before + "begin-base64 644 long.bin\n" + Encoded(Bytes) + "\n====\n" + After;
        const char* Arguments[] = {"-l", InputName};
        EXPECT_EQ(RunProgram(System, 2, Arguments, Plain), 1);
        EXPECT_EQ(Report(System), (std::vector<std::string>{" * Failed to decode completely long.bin"}));
    }
}

}  // namespace
