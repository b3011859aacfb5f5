// Subject lines built to hurt: a million one-line articles, a Subject far past the line limit
// with thousands of designations, numbers past 2^31. Each gets a clear result, the heap
// balances, and nothing is taken for a part that is not one.
#include <gtest/gtest.h>

#include <string>

#include "MemoryPlatform.h"
#include "UuTestInput.h"
#include "app/RunDecoder.h"

namespace {

using namespace UuTest;

struct Result {
    int Exit = 0;
    std::string Console;
    size_t Files = 0;
};

Result RunOn(const std::string& Input, bool Plain)
{
    MemoryPlatform System;
    System.Files["IN.UUE"].Bytes = Input;
    const char* Arguments[] = {"-q", "IN.UUE"};
    Result Out;
    Out.Exit = RunProgram(System, 2, Arguments, Plain);
    Out.Console = System.ConsoleText();
    Out.Files = System.Files.size() - 1;
    EXPECT_EQ(System.Taken, 0);
    return Out;
}

TEST(PostsHostile, AMillionOneLineArticles)
{
    std::string Input;
    for (int I = 0; I < 1000000; ++I)
        Input += I % 2 ? "Subject: f.bin (2/3)\n" : "From x\n";
    Result Out = RunOn(Input, false);
    EXPECT_EQ(Out.Exit, 1);  // no encoding at all
    EXPECT_EQ(Out.Console, "");
    EXPECT_EQ(Out.Files, 0u);
}

TEST(PostsHostile, LongSubjectsAndHugeNumbersMakeNoPart)
{
    std::string Data = Payload(45 * 2, 5);
    std::string Lines = EncodeLine(Data.substr(0, 45)) + "\n" + EncodeLine(Data.substr(45)) + "\n";
    std::string Many = "Subject: ";
    for (int I = 0; I < 10000; ++I)
        Many += "(2/3) ";
    for (bool Plain : {false, true}) {
        // The line is cut long before its designations end: its last whole one still makes the
        // full lines under it part 2 of 3 of a file, whose other parts are reported absent.
        Result Long = RunOn(Many + "\n\n" + Lines, Plain);
        EXPECT_EQ(Long.Exit, 1);
        EXPECT_NE(Long.Console.find(" * Sections 1, 3 of file "), std::string::npos) << Long.Console;
        // Numbers past 2^31 designate nothing: the lines are a nameless encoding, cut short.
        Result Huge = RunOn("Subject: f.bin (2/4294967299)\n\n" + Lines, Plain);
        EXPECT_EQ(Huge.Exit, 1);
        EXPECT_NE(Huge.Console.find("File is not terminated (UNKNOWN.001)"), std::string::npos) << Huge.Console;
        EXPECT_EQ(Huge.Console.find("absent"), std::string::npos);
    }
}

// Part 1's article may hold a whole file and then a nameless one: only a named output can become
// part 1, and the nameless one is read as it would be anywhere.
TEST(PostsHostile, ANamelessOutputInPartOneStaysNameless)
{
    std::string Whole = Payload(100, 15), Loose = Payload(90, 16);
    std::string Input = "Subject: x.bin (1/2)\n\n" + EncodeSingle("x.bin", Whole);
    for (size_t At = 0; At < Loose.size(); At += 45)
        Input += EncodeLine(Loose.substr(At, 45)) + "\n";
    Input += "Subject: next\n\nbye\n";
    for (bool Plain : {false, true}) {
        Result Out = RunOn(Input, Plain);
        EXPECT_EQ(Out.Exit, 1) << Out.Console;  // the nameless file is cut short
        EXPECT_NE(Out.Console.find("File is not terminated (UNKNOWN.001)"), std::string::npos) << Out.Console;
        EXPECT_EQ(Out.Console.find("absent"), std::string::npos) << Out.Console;
    }
}

}  // namespace
