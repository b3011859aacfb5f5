// Whole xx encodings run through the program: lines in, the console lines and the file's bytes
// and mode out, in the fast build and the plain one alike. The data lines come from an encoder
// written here from the format's definition: UU's layout in the alphabet
// "+-0-9A-Za-z", a count character first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MemoryPlatform.h"
#include "UuTestInput.h"
#include "app/RunDecoder.h"

namespace {

using namespace UuTest;

constexpr char XxAlphabet[] = "+-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

std::string XxLine(const std::string& Bytes)
{
    std::string Line(1, XxAlphabet[Bytes.size()]);
    for (size_t I = 0; I < Bytes.size(); I += 3) {
        uint32_t Group = static_cast<uint32_t>(static_cast<uint8_t>(Bytes[I])) << 16;
        if (I + 1 < Bytes.size())
            Group |= static_cast<uint32_t>(static_cast<uint8_t>(Bytes[I + 1])) << 8;
        if (I + 2 < Bytes.size())
            Group |= static_cast<uint8_t>(Bytes[I + 2]);
        for (int Shift = 18; Shift >= 0; Shift -= 6)
            Line += XxAlphabet[Group >> Shift & 63];
    }
    return Line;
}

// The data lines of Bytes cut at the given line sizes.
std::vector<std::string> XxLines(const std::string& Bytes, const std::vector<size_t>& Sizes)
{
    std::vector<std::string> Lines;
    size_t At = 0;
    for (size_t Size : Sizes) {
        Lines.push_back(XxLine(Bytes.substr(At, Size)));
        At += Size;
    }
    return Lines;
}

// A character of no alphabet in place of one, as a line damaged on the way.
std::string Damage(std::string Line)
{
    Line[Line.size() / 2] = '!';
    return Line;
}

struct Outcome {
    int Exit = -1;
    std::vector<std::string> Lines;
    std::string Bytes;
    uint32_t Mode = 0;
    bool Found = false;
};

Outcome RunXx(const std::string& Input, const char* Name, bool Plain)
{
    MemoryPlatform System;
    System.Files[InputName].Bytes = Input;
    const char* Arguments[] = {"-l", InputName};
    Outcome Out;
    Out.Exit = RunProgram(System, 2, Arguments, Plain);
    Out.Lines = Report(System);
    auto File = System.Files.find(Name);
    Out.Found = File != System.Files.end();
    if (Out.Found) {
        Out.Bytes = File->second.Bytes;
        Out.Mode = File->second.Mode;
    }
    return Out;
}

const std::string Prose = "From: someone@example.org\nSubject: the tool\n\nHere it is, xxencoded.\n\n";
const std::string Signature = "\n-- \nsomeone\n";

TEST(XxForm, FilesAndTheirEndings)
{
    const std::string Bytes = Payload(45 * 3 + 42 + 10, 2701);
    struct Case {
        const char* Name;
        std::vector<std::string> Data;  // the data lines between the begin line and "+"
        bool Ended;                     // "+" and "end" follow
        std::string Kept;               // the bytes the file must hold
        std::vector<std::string> Console;
        int Exit;
    };
    std::vector<std::string> Whole = XxLines(Bytes, {45, 45, 42, 45, 10});
    std::vector<std::string> LastFullDamaged = XxLines(Bytes.substr(0, 135), {45, 45, 45});
    LastFullDamaged[2] = Damage(LastFullDamaged[2]);
    std::vector<std::string> LastShortDamaged = Whole;
    LastShortDamaged[4] = Damage(LastShortDamaged[4]);
    std::vector<std::string> MiddleDamaged = Whole;
    MiddleDamaged[2] = Damage(MiddleDamaged[2]);
    const std::string Ok = " \xFE tool.bin";
    const std::string Failed = " * Failed to decode completely tool.bin";
    const Case Cases[] = {
        // A line of 42 bytes has the count character 'e', the first letter of "end".
        {"LinesOfEveryCount", Whole, true, Bytes, {Ok}, 0},
        {"LastLineOfOneByte", XxLines(Bytes.substr(0, 46), {45, 1}), true, Bytes.substr(0, 46), {Ok}, 0},
        {"LastFullLineDamaged", LastFullDamaged, true, Bytes.substr(0, 90), {Failed}, 1},
        {"LastShortLineDamaged", LastShortDamaged, true, Bytes.substr(0, 177), {Failed}, 1},
        {"LineOfCountEDamaged", MiddleDamaged, true, Bytes.substr(0, 90) + Bytes.substr(132), {Failed}, 1},
        {"CutShort", XxLines(Bytes.substr(0, 90), {45, 45}), false, Bytes.substr(0, 90),
         {" * File is not terminated (tool.bin)"}, 1},
        // A line of prose too long to be a damaged data line ends the encoding before its end.
        {"ProseInsideTheData",
         {XxLine(Bytes.substr(0, 45)), "Tell me if it works for you, I have not tried it on Linux yet.",
          XxLine(Bytes.substr(45, 45))},
         true, Bytes.substr(0, 45), {" * File is not terminated (tool.bin)"}, 1},
    };
    for (bool Plain : {false, true})
        for (const Case& C : Cases) {
            SCOPED_TRACE(std::string(C.Name) + (Plain ? " plain" : " fast"));
            std::string Input = Prose + "begin 644 tool.bin\n" + JoinLines(C.Data);
            if (C.Ended)
                Input += "+\nend\n";
            Input += Signature;
            Outcome Out = RunXx(Input, "tool.bin", Plain);
            EXPECT_EQ(Out.Lines, C.Console);
            EXPECT_EQ(Out.Exit, C.Exit);
            EXPECT_TRUE(Out.Found && SameBytes(Out.Bytes, C.Kept));
        }
}

// A file of 24 bytes is one line whose count character is 'M', a UU full line's: it is still
// xx, and the begin line's mode is kept.
TEST(XxForm, OneLineFileOfCountMWithItsMode)
{
    const std::string Bytes = Payload(24, 2702);
    std::string Input = Prose + "begin 755 run.sh\n" + XxLine(Bytes) + "\n+\nend\n" + Signature;
    ASSERT_EQ(XxLine(Bytes)[0], 'M');
    for (bool Plain : {false, true}) {
        SCOPED_TRACE(Plain ? "plain" : "fast");
        Outcome Out = RunXx(Input, "run.sh", Plain);
        EXPECT_EQ(Out.Lines, (std::vector<std::string>{" \xFE run.sh"}));
        EXPECT_EQ(Out.Exit, 0);
        ASSERT_TRUE(Out.Found);
        EXPECT_TRUE(SameBytes(Out.Bytes, Bytes));
        EXPECT_EQ(Out.Mode, 0755u);
    }
}

}  // namespace

namespace {

// The line that ends an xx encoding early is read again as what it is: a UU file that follows
// at once is found.
TEST(XxForm, TheLineAfterACutEncodingIsReadAgain)
{
    const std::string First = Payload(90, 2703), Second = Payload(60, 2704);
    const std::string Input = Prose + "begin 644 one.bin\n" + JoinLines(XxLines(First, {45, 45}))
                            + EncodeSingle("two.bin", Second) + Signature;
    for (bool Plain : {false, true}) {
        SCOPED_TRACE(Plain ? "plain" : "fast");
        MemoryPlatform System;
        System.Files[InputName].Bytes = Input;
        const char* Arguments[] = {"-l", InputName};
        EXPECT_EQ(RunProgram(System, 2, Arguments, Plain), 1);
        EXPECT_EQ(Report(System), (std::vector<std::string>{" * File is not terminated (one.bin)", " \xFE two.bin"}));
        EXPECT_TRUE(SameBytes(System.Files["one.bin"].Bytes, First));
        EXPECT_TRUE(SameBytes(System.Files["two.bin"].Bytes, Second));
    }
}

}  // namespace

namespace {

// Mail software may leave a blank after "end": the line still ends the file.
TEST(XxForm, AnEndLineWithATrailingBlank)
{
    const std::string Bytes = Payload(50, 2705);
    const std::string Input = Prose + "begin 644 one.bin\n" + JoinLines(XxLines(Bytes, {45, 5})) + "+\nend \n" + Signature;
    for (bool Plain : {false, true}) {
        SCOPED_TRACE(Plain ? "plain" : "fast");
        Outcome Out = RunXx(Input, "one.bin", Plain);
        EXPECT_EQ(Out.Lines, (std::vector<std::string>{" \xFE one.bin"}));
        EXPECT_EQ(Out.Exit, 0);
        EXPECT_TRUE(Out.Found && SameBytes(Out.Bytes, Bytes));
    }
}

}  // namespace

namespace {

// Sections are joined in UU alone: xx lines under section headers are no xx file of their own.
// Taken for one, the first section's lines made a file cut short, and the join of the two
// sections, which held nothing, had its success line.
TEST(XxForm, XxLinesUnderSectionHeadersMakeNoFile)
{
    const std::string Bytes = Payload(180, 2706);
    std::vector<std::string> Lines = XxLines(Bytes, {45, 45, 45, 45});
    const std::string Input = Prose + "section 1 of 2 of file tool.bin\nbegin 644 tool.bin\n" + Lines[0] + "\n" + Lines[1]
                            + "\n\nsection 2 of 2 of file tool.bin\n" + Lines[2] + "\n" + Lines[3] + "\n+\nend\n" + Signature;
    for (bool Plain : {false, true}) {
        SCOPED_TRACE(Plain ? "plain" : "fast");
        MemoryPlatform System;
        System.Files[InputName].Bytes = Input;
        const char* Arguments[] = {"-l", InputName};
        EXPECT_EQ(RunProgram(System, 2, Arguments, Plain), 1);
        EXPECT_EQ(Report(System), std::vector<std::string>{});
        EXPECT_EQ(System.Files.size(), 1u);  // the input alone
        EXPECT_TRUE(TempFiles(System).empty());
    }
}

}  // namespace

namespace {

// The line of no bytes before "end" may carry a blank or a tab left by mail software, as "end"
// may: the file is still whole. A data line whose count character became '+' is none: the
// encoding ends there, short of its end, and is never a success.
TEST(XxForm, TheZeroLineAsMailSoftwareLeavesIt)
{
    const std::string Bytes = Payload(100, 2707);
    std::vector<std::string> Lines = XxLines(Bytes, {45, 45, 10});
    std::vector<std::string> CountLost = Lines;
    CountLost[1][0] = '+';
    struct Case {
        const char* Name;
        std::vector<std::string> Data;
        const char* Ending;
        std::string Kept;
        std::vector<std::string> Console;
        int Exit;
    };
    const Case Cases[] = {
        {"ZeroLineWithABlank", Lines, "+ \nend\n", Bytes, {" \xFE one.bin"}, 0},
        {"ZeroLineWithATab", Lines, "+\t\nend\n", Bytes, {" \xFE one.bin"}, 0},
        {"DataLineWhoseCountBecamePlus", CountLost, "+\nend\n", Bytes.substr(0, 45),
         {" * File is not terminated (one.bin)"}, 1},
    };
    for (bool Plain : {false, true})
        for (const Case& C : Cases) {
            SCOPED_TRACE(std::string(C.Name) + (Plain ? " plain" : " fast"));
            Outcome Out = RunXx(Prose + "begin 644 one.bin\n" + JoinLines(C.Data) + C.Ending + Signature, "one.bin", Plain);
            EXPECT_EQ(Out.Lines, C.Console);
            EXPECT_EQ(Out.Exit, C.Exit);
            EXPECT_TRUE(Out.Found && SameBytes(Out.Bytes, C.Kept));
        }
}

}  // namespace
