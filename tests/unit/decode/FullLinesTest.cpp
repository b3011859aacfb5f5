// The bulk path for standard lines against an independent decoder, and whole runs that show
// neither the kernel nor the skipped checksum fold changes anything a user can see.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "MemoryPlatform.h"
#include "UuTestInput.h"
#include "app/RunDecoder.h"
#include "decode/FullLines.h"
#include "scan/LineReader.h"
#include "state/DecoderState.h"

namespace {

using namespace UuTest;

std::vector<FullLineKernel> Kernels()
{
    std::vector<FullLineKernel> All{DecodeFullLineScalar};
    if (SimdFullLineKernel() != nullptr)
        All.push_back(SimdFullLineKernel());
    return All;
}

std::vector<FullLinesDecoder> Decoders()
{
    std::vector<FullLinesDecoder> All{DecodeFullLinesScalar};
    if (SimdFullLinesDecoder() != nullptr)
        All.push_back(SimdFullLinesDecoder());
    return All;
}

std::string Encode(const std::string& Payload, const std::string& Name, const char* Eol)
{
    std::string Text = "begin 644 " + Name + Eol;
    for (const std::string& Line : EncodeLines(Payload))
        Text += Line + Eol;
    return Text + "`" + Eol + "end" + Eol;
}

TEST(FullLineKernels, DecodeEveryLineLikeTheDefinition)
{
    for (unsigned Seed = 1; Seed <= 200; ++Seed) {
        std::string Bytes = Payload(45, Seed);
        std::string Line = EncodeLine(Bytes) + "\nMxxxx";  // bytes beyond the line are read, not used
        for (FullLineKernel Kernel : Kernels()) {
            uint8_t Out[64] = {};
            ASSERT_TRUE(Kernel(reinterpret_cast<const uint8_t*>(Line.data() + 1), Out));
            EXPECT_EQ(std::string(reinterpret_cast<char*>(Out), 45), Bytes) << "seed " << Seed;
        }
    }
}

TEST(FullLineKernels, RejectAnyCharacterOutOfRangeAtAnyPosition)
{
    // The bulk path runs inside a decoding pass only, where a blank is the value 0.
    const unsigned char Bad[] = {0, 9, 10, 13, 26, 31, 97, 127, 128, 160, 200, 224, 255};
    std::string Line = EncodeLine(Payload(45, 7));
    for (FullLineKernel Kernel : Kernels()) {
        for (size_t At = 1; At <= 60; ++At) {
            for (unsigned char C : Bad) {
                std::string Broken = Line + "\n\xFF\xFF\xFF";
                Broken[At] = static_cast<char>(C);
                uint8_t Out[64];
                EXPECT_FALSE(Kernel(reinterpret_cast<const uint8_t*>(Broken.data() + 1), Out))
                    << "position " << At << " byte " << unsigned(C);
            }
        }
        // The bytes after the 60 values take no part in the test.
        std::string Trailing = Line + "\x01\x02\x03\x04";
        uint8_t Out[64];
        EXPECT_TRUE(Kernel(reinterpret_cast<const uint8_t*>(Trailing.data() + 1), Out));
    }
}

// Every 0 value written as a blank, as the first encoders and Python's binascii write it: the
// same bytes as with grave accents, in any position of the line.
TEST(FullLineKernels, BlankIsTheValueZeroAtAnyPosition)
{
    std::string Zeros = EncodeLine(std::string(45, '\0'));
    ASSERT_EQ(Zeros, "M" + std::string(60, '`'));
    std::string Line = EncodeLine(Payload(45, 8));
    for (FullLineKernel Kernel : Kernels()) {
        std::string AllBlank = "M" + std::string(60, ' ') + "\n\xFF\xFF\xFF";
        uint8_t Out[64];
        ASSERT_TRUE(Kernel(reinterpret_cast<const uint8_t*>(AllBlank.data() + 1), Out));
        EXPECT_EQ(std::string(reinterpret_cast<char*>(Out), 45), std::string(45, '\0'));
        for (size_t At = 1; At <= 60; ++At) {
            std::string Grave = Line + "\n\xFF\xFF\xFF";
            Grave[At] = '`';
            std::string Blank = Grave;
            Blank[At] = ' ';
            uint8_t FromGrave[64], FromBlank[64];
            ASSERT_TRUE(Kernel(reinterpret_cast<const uint8_t*>(Grave.data() + 1), FromGrave)) << At;
            ASSERT_TRUE(Kernel(reinterpret_cast<const uint8_t*>(Blank.data() + 1), FromBlank)) << At;
            EXPECT_EQ(std::string(reinterpret_cast<char*>(FromBlank), 45),
                      std::string(reinterpret_cast<char*>(FromGrave), 45))
                << "position " << At;
        }
    }
}

struct RunResult {
    std::string Console;
    std::map<std::string, std::string> Files;
};

RunResult ResultOf(const MemoryPlatform& System)
{
    RunResult Result{System.ConsoleText(), {}};
    for (const auto& [Name, File] : System.Files)
        Result.Files[Name] = File.Bytes;
    EXPECT_EQ(System.Taken, 0);
    return Result;
}

RunResult DecodeWith(const std::string& Input, FullLinesDecoder Decoder)
{
    MemoryPlatform System;
    System.Files["IN.UUE"].Bytes = Input;
    DecodeInputWith(System, Decoder);
    return ResultOf(System);
}

// The inputs IN1.UUE, IN2.UUE, ... holding Inputs, decoded as one stream.
RunResult DecodeInputsWith(const std::vector<std::string>& Inputs, FullLinesDecoder Decoder)
{
    MemoryPlatform System;
    std::vector<std::string> Names;
    for (size_t I = 0; I < Inputs.size(); ++I) {
        Names.push_back("IN" + std::to_string(I + 1) + ".UUE");
        System.Files[Names.back()].Bytes = Inputs[I];
    }
    std::vector<const char*> Pointers;
    for (const std::string& Name : Names)
        Pointers.push_back(Name.c_str());
    ProgramOptions Options;
    Options.Names = Pointers.data();
    Options.NameCount = static_cast<int>(Pointers.size());
    RunDecoder(System, Options, Decoder);
    return ResultOf(System);
}

// Heap blocks followed by guard bytes of a fixed value, checked when each block is released:
// a write past a block is caught in every build, not only under AddressSanitizer (which sees
// past the blocks of the plain memory platform, not past these).
class GuardedPlatform : public MemoryPlatform {
public:
    static constexpr size_t Guard = 64;
    static constexpr uint8_t GuardByte = 0xA5;
    int Overruns = 0;  // blocks released with a guard byte changed

    void* TakeBlock(size_t Size) override
    {
        uint8_t* Block = static_cast<uint8_t*>(MemoryPlatform::TakeBlock(Size + Guard));
        std::memset(Block + Size, GuardByte, Guard);
        Taken -= static_cast<int64_t>(Guard);
        return Block;
    }
    void ReleaseBlock(void* Block, size_t Size) override
    {
        const uint8_t* Bytes = static_cast<const uint8_t*>(Block);
        for (size_t I = 0; I < Guard; ++I)
            if (Bytes[Size + I] != GuardByte) {
                ++Overruns;
                break;
            }
        Taken += static_cast<int64_t>(Guard);
        MemoryPlatform::ReleaseBlock(Block, Size + Guard);
    }
};

TEST(FullLinesRun, EveryKernelGivesTheSameRun)
{
    std::string Bytes = Payload(100000, 3);
    for (const char* Eol : {"\n", "\r\n", "\r"}) {
        SCOPED_TRACE(Eol[0] == '\n' ? "LF" : Eol[1] ? "CR LF" : "CR");
        std::string Input = "junk\n" + Encode(Bytes, "a.bin", Eol) + Encode("tail", "b.bin", Eol);
        RunResult Reference = DecodeWith(Input, DecodeFullLinesScalar);
        EXPECT_EQ(Reference.Files["A.BIN"], Bytes);
        EXPECT_EQ(Reference.Files["B.BIN"], "tail");
        for (FullLinesDecoder Decoder : Decoders()) {
            RunResult Other = DecodeWith(Input, Decoder);
            EXPECT_EQ(Other.Console, Reference.Console);
            EXPECT_EQ(Other.Files, Reference.Files);
        }
    }
}

// Grave accents of an encoding written as blanks, as the first encoders wrote every 0 value.
std::string InBlankStyle(std::string Text)
{
    for (char& C : Text)
        if (C == '`')
            C = ' ';
    return Text;
}

// Every line without its trailing blanks, as some mail gateways leave them.
std::string Stripped(const std::string& Text)
{
    std::string Out;
    size_t At = 0;
    while (At < Text.size()) {
        size_t End = Text.find('\n', At);
        std::string Line = Text.substr(At, End - At);
        Line.erase(Line.find_last_not_of(' ') + 1);
        Out += Line + "\n";
        At = End + 1;
    }
    return Out;
}

// Blank-style encodings: 1 MiB of random bytes, whole and with trailing blanks stripped (the
// terminator, a lone blank, then is an empty line and "end" ends the file), give the same
// file and success line with every kernel.
TEST(FullLinesRun, BlankStyleEncodingsDecodeWhole)
{
    std::string Bytes = Payload(1 << 20, 9);
    std::string Blank = InBlankStyle(Encode(Bytes, "r.bin", "\n"));
    ASSERT_EQ(Blank.find('`'), std::string::npos);
    std::string Trimmed = Stripped(Blank);
    ASSERT_LT(Trimmed.size(), Blank.size());  // some lines did end in blanks
    for (const std::string* Input : {&Blank, &Trimmed}) {
        SCOPED_TRACE(Input == &Blank ? "whole" : "stripped");
        for (const char* Eol : {"\n", "\r\n"}) {
            std::string Text = *Input;
            if (Eol[0] == '\r') {
                Text.clear();
                for (char C : *Input)
                    Text += C == '\n' ? std::string("\r\n") : std::string(1, C);
            }
            for (FullLinesDecoder Decoder : Decoders()) {
                RunResult Run = DecodeWith(Text, Decoder);
                EXPECT_TRUE(SameBytes(Run.Files["R.BIN"], Bytes));
                EXPECT_NE(Run.Console.find(" \xFE r        bin\n"), std::string::npos) << Run.Console;
                EXPECT_EQ(Run.Console.find(" * "), std::string::npos) << Run.Console;
            }
        }
    }
}

// A section header, its data and a checksum line over exactly the lines that count: from the
// line after the header to the line before the checksum line, each with one line feed.
std::string Section(int Number, int Total, const std::string& Body, bool Correct)
{
    std::string Counted;
    for (size_t At = 0; At < Body.size();) {
        size_t End = Body.find('\n', At);
        Counted += Body.substr(At, End - At) + "\n";
        At = End + 1;
    }
    uint16_t Sum = static_cast<uint16_t>(SumR(Counted) + (Correct ? 0 : 1));
    return "section " + std::to_string(Number) + " of " + std::to_string(Total) + " of file m.bin\n" + Body
        + "sum -r/size " + std::to_string(Sum) + "/" + std::to_string(Counted.size()) + " section\n";
}

TEST(FullLinesRun, ChecksumsStayExactWhereAChecksumLineCanReadThem)
{
    std::string Bytes = Payload(9000, 5);
    std::string Whole = Encode(Bytes, "m.bin", "\n");
    size_t Cut = Whole.find('\n', Whole.size() / 2) + 1;
    // A single-part file first: its lines are never summed, and must not leak into the
    // section checksums that follow.
    std::string Input = Encode(Payload(5000, 6), "single.bin", "\n")
        + Section(2, 2, Whole.substr(Cut), true) + Section(1, 2, Whole.substr(0, Cut), true);
    for (FullLinesDecoder Decoder : Decoders()) {
        RunResult Run = DecodeWith(Input, Decoder);
        EXPECT_EQ(Run.Files["M.BIN"], Bytes);
        EXPECT_EQ(Run.Console.find(" * "), std::string::npos) << Run.Console;
    }
    // And a wrong sum is still caught on the bulk path.
    std::string Wrong = Section(1, 1, Whole, false);
    RunResult Run = DecodeWith(Wrong, nullptr);
    EXPECT_NE(Run.Console.find(" * CRC error \xC4 M.BIN, Section 1\n"), std::string::npos) << Run.Console;
    EXPECT_EQ(Run.Console.find("Size mismatch"), std::string::npos) << Run.Console;
}

// Blank-style sections, 1 MiB in three: the checksum lines count the blanks as they stand in
// the text, on the bulk path as in the scanner.
TEST(FullLinesRun, BlankStyleSectionChecksumsCountTheBlanks)
{
    std::string Bytes = Payload(1 << 20, 10);
    std::string Whole = InBlankStyle(Encode(Bytes, "m.bin", "\n"));
    // The terminator of the last section stays a grave accent: in a section only that ends it.
    Whole.replace(Whole.rfind("\n \nend\n"), 7, "\n`\nend\n");
    size_t First = Whole.find('\n', Whole.size() / 3) + 1;
    size_t Second = Whole.find('\n', 2 * Whole.size() / 3) + 1;
    std::string Input = Section(3, 3, Whole.substr(Second), true) + Section(1, 3, Whole.substr(0, First), true)
        + Section(2, 3, Whole.substr(First, Second - First), true);
    for (FullLinesDecoder Decoder : Decoders()) {
        RunResult Run = DecodeWith(Input, Decoder);
        EXPECT_TRUE(SameBytes(Run.Files["M.BIN"], Bytes));
        EXPECT_EQ(Run.Console.find(" * "), std::string::npos) << Run.Console;
        EXPECT_NE(Run.Console.find(" \xFE m        bin (3)\n"), std::string::npos) << Run.Console;
    }
    // A checksum taken as if the blanks of the data lines were grave accents is caught.
    std::string Body = Whole.substr(0, First);
    std::string AsGraves = Body;
    for (size_t At = Body.find('\n') + 1; At < AsGraves.size(); ++At)
        if (AsGraves[At] == ' ')
            AsGraves[At] = '`';
    std::string Wrong = "section 1 of 1 of file m.bin\n" + Body + "sum -r/size " + std::to_string(SumR(AsGraves))
        + "/" + std::to_string(Body.size()) + " section\n";
    RunResult Run = DecodeWith(Wrong, nullptr);
    EXPECT_NE(Run.Console.find(" * CRC error \xC4 M.BIN, Section 1\n"), std::string::npos) << Run.Console;
}

TEST(FullLinesRun, EdgesOfTheOutputBufferAndOfTheInputBlock)
{
    // A first data line of First bytes, then full lines: after OutBufferSize / 45 - 1 of them
    // the buffer holds OutBufferSize - 45 + (First - 19) bytes, so First steps the fill across
    // the last line's room before the end, where a kernel writing its whole 52 bytes in place
    // would run past the buffer: the guard bytes after every heap block show it in any build.
    // Prose of Shift bytes moves every line against the end of the first input block: some
    // line is split there.
    struct Case {
        size_t First;
        size_t Shift;
    };
    std::vector<Case> Cases;
    for (size_t First = 10; First <= 21; ++First)
        Cases.push_back({First, 0});
    for (size_t Shift = 1; Shift <= 62; ++Shift)
        Cases.push_back({19, Shift});
    static_assert(OutBufferSize % 45 == 19, "the first line's length must land the fill at the edge");
    const std::string Body = Payload(3 * OutBufferSize + 1000, 9);
    for (const Case& Case : Cases) {
        std::string Bytes = Body.substr(0, Case.First + 3 * OutBufferSize / 45 * 45 + 17);
        std::string Input = std::string(Case.Shift, 'p') + "\nbegin 644 edge.bin\n" + EncodeLine(Bytes.substr(0, Case.First))
            + "\n" + JoinLines(EncodeLines(Bytes.substr(Case.First))) + "`\nend\n";
        ASSERT_GT(Input.size(), ReadBlockSize + ReaderTailGuard);
        for (FullLinesDecoder Decoder : Decoders()) {
            SCOPED_TRACE(testing::Message() << "first line " << Case.First << ", shift " << Case.Shift);
            GuardedPlatform System;
            System.Files["IN.UUE"].Bytes = Input;
            DecodeInputWith(System, Decoder);
            EXPECT_EQ(System.Overruns, 0) << "a write past the end of a heap block";
            RunResult Run = ResultOf(System);
            EXPECT_TRUE(SameBytes(Run.Files["EDGE.BIN"], Bytes));
            EXPECT_EQ(Run.Console.find(" * "), std::string::npos) << Run.Console;
        }
    }
}

// Lines of 43 and 44 bytes have 60 value characters, as a full line has: only the count
// character ("K", "L") tells them from one, and they must keep their length.
TEST(FullLinesRun, LinesOfSixtyValuesWithAShorterCount)
{
    for (size_t Last : {43, 44}) {
        std::string Bytes = Payload(45 * 30 + Last, static_cast<uint32_t>(Last));
        std::vector<std::string> Lines = EncodeLines(Bytes);
        ASSERT_EQ(Lines.back().size(), 61u);
        ASSERT_NE(Lines.back()[0], 'M');
        for (const char* Eol : {"\n", "\r\n"}) {
            SCOPED_TRACE(testing::Message() << "last line of " << Last << " bytes, " << (Eol[1] ? "CR LF" : "LF"));
            for (FullLinesDecoder Decoder : Decoders()) {
                RunResult Run = DecodeWith(Encode(Bytes, "short.bin", Eol), Decoder);
                EXPECT_TRUE(SameBytes(Run.Files["SHORT.BIN"], Bytes));
                EXPECT_EQ(Run.Console.find(" * "), std::string::npos) << Run.Console;
            }
            // The same lines inside a run of full lines, as a shorter count on any line would be.
            std::string Inside = Payload(45 * 20, 7);
            std::string Text = "begin 644 inside.bin" + std::string(Eol);
            for (const std::string& Line : EncodeLines(Inside.substr(0, 45 * 10)))
                Text += Line + Eol;
            Text += EncodeLine(Inside.substr(45 * 10, Last)) + Eol;
            for (const std::string& Line : EncodeLines(Inside.substr(45 * 10 + Last)))
                Text += Line + Eol;
            Text += "`" + std::string(Eol) + "end" + Eol;
            for (FullLinesDecoder Decoder : Decoders()) {
                RunResult Run = DecodeWith(Text, Decoder);
                EXPECT_TRUE(SameBytes(Run.Files["INSIDE.BIN"], Inside));
            }
        }
    }
}

// The encoding's last data line alone in an input of its own, after an input longer than a
// block, and the terminator and "end" in a third: the reader then holds just that line, fewer
// bytes than the bulk loop must see, and behind it the stale bytes of the first input's last
// block. That block began at a line start, so one of its lines starts right after the lone line.
TEST(FullLinesRun, ALoneLineInAnInputAfterOneLongerThanABlock)
{
    std::string Bytes = Payload(45 * (ReadBlockSize / 45 + 100), 12);
    std::vector<std::string> Lines = EncodeLines(Bytes);
    for (const std::string Eol : {"\n", "\r\n"}) {
        SCOPED_TRACE(Eol.size() == 2 ? "CR LF" : "LF");
        std::string First = "begin 644 lone.bin" + Eol;
        for (size_t I = 0; I + 1 < Lines.size(); ++I)
            First += Lines[I] + Eol;
        ASSERT_GT(First.size(), ReadBlockSize);
        const std::vector<std::string> Inputs{First, Lines.back() + Eol, "`" + Eol + "end" + Eol};
        for (FullLinesDecoder Decoder : Decoders()) {
            RunResult Run = DecodeInputsWith(Inputs, Decoder);
            EXPECT_TRUE(SameBytes(Run.Files["LONE.BIN"], Bytes));
            EXPECT_NE(Run.Console.find(" \xFE lone     bin\n"), std::string::npos) << Run.Console;
            EXPECT_EQ(Run.Console.find(" * "), std::string::npos) << Run.Console;
        }
    }
}

// An encoding in CR LF lines cut in two inputs between the carriage return and the line feed of
// a data line, after the first input's first block. The first input's last block, which the
// reader began at a line start, ends in that carriage return; the prose and begin lines take
// one data line's length, so every line of that block lies where a line of the first block lay
// and the stale byte past the carriage return is a line feed. The line feed that counts is the
// second input's first byte, which belongs to the line before it.
TEST(FullLinesRun, CrLfCutBetweenTwoInputsAfterAFullBlock)
{
    std::string Bytes = Payload(45 * (ReadBlockSize / 63 + 3000), 13);
    const std::string Begin = "begin 644 grid.bin\r\n";
    std::string Whole = std::string(63 - Begin.size() - 2, 'p') + "\r\n" + Begin;
    for (const std::string& Line : EncodeLines(Bytes))
        Whole += Line + "\r\n";
    Whole += "`\r\nend\r\n";
    size_t Cut = Whole.find("\r\n", ReadBlockSize + 1000) + 1;
    ASSERT_EQ(Whole.substr(Cut - 62, 1), "M");  // a full data line
    for (FullLinesDecoder Decoder : Decoders()) {
        RunResult Run = DecodeInputsWith({Whole.substr(0, Cut), Whole.substr(Cut)}, Decoder);
        EXPECT_TRUE(SameBytes(Run.Files["GRID.BIN"], Bytes));
        EXPECT_NE(Run.Console.find(" \xFE grid     bin\n"), std::string::npos) << Run.Console;
        EXPECT_EQ(Run.Console.find(" * "), std::string::npos) << Run.Console;
    }
}

}  // namespace
