#include <gtest/gtest.h>

#include "MemoryPlatform.h"
#include "app/RunDecoder.h"

namespace {

std::string Banner()
{
    return "\nUU VORN v0.-3 (The Third Testing Version)\n"
           "      \xC4 To get DPMI and OS/2 versions mail uuvorn@localhost \xC4\n\n";
}

std::string Decode(MemoryPlatform& System, const std::string& Input)
{
    System.Files["IN.UUE"].Bytes = Input;
    const char* Arguments[] = {"IN.UUE"};
    RunProgram(System, 1, Arguments);
    return System.ConsoleText();
}

TEST(RunDecoder, PlainTextGivesBannerAndCompletionOnly)
{
    MemoryPlatform System;
    EXPECT_EQ(Decode(System, "hello\r\nworld\r\n"), Banner() + "\nUU VORN \xC4 Complete!\n");
    EXPECT_EQ(System.Files.size(), 1u);
    EXPECT_EQ(System.Taken, 0);
}

TEST(RunDecoder, SingleFileDecodes)
{
    MemoryPlatform System;
    // "Cat" encoded by hand: C=0x43 a=0x61 t=0x74 -> 010000 110110 000101 110100
    std::string Out = Decode(System, "begin 644 cat.txt\n#0V%T\n`\nend\n");
    EXPECT_EQ(Out, Banner() + " \xFE cat      txt\n\nUU VORN \xC4 Complete!\n");
    ASSERT_TRUE(System.Files.count("CAT.TXT"));
    EXPECT_EQ(System.Files["CAT.TXT"].Bytes, "Cat");
}

}  // namespace
