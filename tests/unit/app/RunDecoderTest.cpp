#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MemoryPlatform.h"
#include "UuTestInput.h"
#include "app/RunDecoder.h"

namespace {

using namespace UuTest;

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

// Checksum lines belong to the sections: once a multi-part file is done, a line of that form
// inside the data of a single-part file is a line of the letter, not the end of the file.
TEST(RunDecoder, SumLineAfterTheSectionsIsNoChecksumLine)
{
    MemoryPlatform System;
    std::string Bytes = Payload(200, 4);
    std::vector<std::string> Lines = EncodeLines(Bytes);
    std::string Single = "begin 644 after.txt\n" + Lines[0] + "\nsum -r/size 1/2 section\n";
    for (size_t I = 1; I < Lines.size(); ++I)
        Single += Lines[I] + "\n";
    Single += "`\nend\n";
    EXPECT_EQ(Decode(System, InOrder(MakeSections("data.zip", "joined first", 1), {1}) + Single),
              Banner() + " \xFE data     zip (1)\n \xFE after    txt\n\nUU VORN \xC4 Complete!\n");
    EXPECT_TRUE(SameBytes(System.Files["AFTER.TXT"].Bytes, Bytes));
    EXPECT_EQ(System.Taken, 0);
}

// Runs the program on Arguments; the inputs are whatever the test put in System.Files.
int RunWith(MemoryPlatform& System, const std::vector<std::string>& Arguments)
{
    std::vector<const char*> Vector;
    for (const std::string& Argument : Arguments)
        Vector.push_back(Argument.c_str());
    return RunProgram(System, static_cast<int>(Vector.size()), Vector.data());
}

// No output replaces an input of the run: neither one read and closed already when the
// unfinished multi-part files are joined at the end of the run, nor one whose turn has not
// come yet when an output of its name is made.
TEST(RunDecoder, NoOutputReplacesAnInputReadOrNot)
{
    std::vector<Section> First = MakeSections("first.uue", Payload(2000, 1), 2);
    std::vector<Section> Last = MakeSections("last.uue", Payload(2000, 2), 2);
    std::vector<Section> Middle = MakeSections("middle.uue", Payload(2000, 3), 2);
    // FIRST.UUE: an unfinished file of its own name, one of the name of the last input, a
    // whole multi-part file and a single-part file, both named like the middle input.
    const std::string FirstInput = EncodeSection(First[0]) + EncodeSection(Last[1]) + InOrder(Middle, {2, 1})
                                   + EncodeSingle("middle.uue", "single");
    const std::string MiddleInput = EncodeSingle("one.bin", "one");
    const std::string LastInput = EncodeSingle("two.bin", "two");
    MemoryPlatform System;
    System.Files["FIRST.UUE"].Bytes = FirstInput;
    System.Files["MIDDLE.UUE"].Bytes = MiddleInput;
    System.Files["LAST.UUE"].Bytes = LastInput;

    int Status = RunWith(System, {"FIRST.UUE", "MIDDLE.UUE", "LAST.UUE"});

    EXPECT_EQ(Report(System), (std::vector<std::string>{
                                  " * Can not create MIDDLE.UUE",
                                  " * Can not create MIDDLE.UUE",
                                  " \xFE one      bin",
                                  " \xFE two      bin",
                                  " * Can not create FIRST.UUE",
                                  " * Can not create LAST.UUE",
                              }));
    EXPECT_EQ(Status, 1);
    EXPECT_TRUE(SameBytes(System.Files["FIRST.UUE"].Bytes, FirstInput));
    EXPECT_TRUE(SameBytes(System.Files["MIDDLE.UUE"].Bytes, MiddleInput));
    EXPECT_TRUE(SameBytes(System.Files["LAST.UUE"].Bytes, LastInput));
    EXPECT_EQ(System.Files["ONE.BIN"].Bytes, "one");
    EXPECT_EQ(System.Files["TWO.BIN"].Bytes, "two");
    // Nothing was joined: the four sections stay in their temporary files.
    std::vector<std::string> Temps = TempsCreated(System);
    ASSERT_EQ(Temps.size(), 4u);
    EXPECT_TRUE(SameBytes(System.Files[Temps[0]].Bytes, First[0].Bytes));
    EXPECT_TRUE(SameBytes(System.Files[Temps[1]].Bytes, Last[1].Bytes));
    EXPECT_TRUE(SameBytes(System.Files[Temps[2]].Bytes, Middle[1].Bytes));
    EXPECT_TRUE(SameBytes(System.Files[Temps[3]].Bytes, Middle[0].Bytes));
    for (const std::string& Name : System.Created)
        EXPECT_TRUE(Name != "FIRST.UUE" && Name != "MIDDLE.UUE" && Name != "LAST.UUE") << Name << " was created";
    EXPECT_EQ(System.Taken, 0);
}

// The not-found line upper-cases every letter a to z and nothing else.
TEST(RunDecoder, NotFoundLineUpperCasesEveryLetter)
{
    MemoryPlatform System;
    System.Files["OK.UUE"].Bytes = EncodeSingle("ok.bin", "ok");
    // The neighbours of both letter ranges, digits, a byte above 127 and upper case stay.
    int Status = RunWith(System, {"abcdefghijklmnopqrstuvwxyz@[`{~09\xE9" "ABC.uue", "OK.UUE"});
    EXPECT_EQ(Report(System), (std::vector<std::string>{"File ABCDEFGHIJKLMNOPQRSTUVWXYZ@[`{~09\xE9" "ABC.UUE not found",
                                                        " \xFE ok       bin"}));
    EXPECT_EQ(Status, 1);
    EXPECT_EQ(System.Taken, 0);
}

// Names longer than any path still get their not-found line, whole; the longest a path can
// be is looked up. Under the sanitizer a name one byte too long for the system-name buffer
// shows any write past it.
TEST(RunDecoder, InputNamesAroundTheLongestPath)
{
    for (size_t Length : {size_t{4095}, size_t{4096}, size_t{4097}, size_t{10000}}) {
        SCOPED_TRACE(Length);
        MemoryPlatform System;
        std::string Name(Length, 'a');
        int Status = RunWith(System, {Name});
        EXPECT_EQ(Report(System), (std::vector<std::string>{"File " + std::string(Length, 'A') + " not found",
                                                            "<no completion line>"}));
        EXPECT_EQ(Status, 1);
        EXPECT_EQ(System.Taken, 0);
    }
    {
        SCOPED_TRACE("4096 found");
        MemoryPlatform System;
        std::string Name(4096, 'b');
        System.Files[Name].Bytes = EncodeSingle("long.bin", "long");
        EXPECT_EQ(RunWith(System, {Name}), 0);
        EXPECT_EQ(Report(System), std::vector<std::string>{" \xFE long     bin"});
    }
}

}  // namespace
