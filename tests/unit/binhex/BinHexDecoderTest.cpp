#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "BinHexEncoder.h"
#include "binhex/BinHexDecoder.h"

namespace {

using binhex_encoder::Bytes;

std::string ReadFixture(const std::string& Name)
{
    std::string Path = std::string(UUVORN_BINHEX_FIXTURES) + "/" + Name;
    std::string Text;
    if (FILE* File = std::fopen(Path.c_str(), "rb")) {
        char Block[4096];
        size_t Count;
        while ((Count = std::fread(Block, 1, sizeof(Block), File)) > 0)
            Text.append(Block, Count);
        std::fclose(File);
    }
    EXPECT_FALSE(Text.empty()) << "missing fixture " << Path;
    return Text;
}

Bytes AsBytes(const std::string& Text)
{
    return Bytes(Text.begin(), Text.end());
}

struct Decoded {
    BinHexDecoder Decoder;
    Bytes Out;
    bool WroteBeforeHeader = false;
    std::string Rest;  // what the decoder left of the line it stopped on
};

// Feeds the lines after the "(This file must be converted" line, as the scanner hands them
// over, through an output room of Room bytes, until the decoder ends or the text does.
Decoded Decode(const std::string& Text, size_t Room)
{
    Decoded Result;
    StartBinHex(Result.Decoder);
    std::vector<uint8_t> Out(Room);
    bool Hooked = false;
    size_t At = 0;
    while (At < Text.size() && BinHexNeedsMore(Result.Decoder)) {
        size_t End = Text.find('\n', At);
        if (End == std::string::npos)
            End = Text.size();
        std::string Line = Text.substr(At, End - At);
        At = End + 1;
        if (!Hooked) {
            Hooked = Line.rfind("(This file must be converted", 0) == 0;
            continue;
        }
        TextSpan Span{Line.data(), static_cast<uint32_t>(Line.size())};
        size_t Written;
        do {
            Written = FeedBinHex(Result.Decoder, Span, Out.data(), Room);
            EXPECT_LE(Written, Room);
            if (Written > 0 && !Result.Decoder.HeaderReady)
                Result.WroteBeforeHeader = true;
            Result.Out.insert(Result.Out.end(), Out.begin(), Out.begin() + Written);
        } while (Written == Room);
        if (!BinHexNeedsMore(Result.Decoder))
            Result.Rest = std::string(Span.Data, Span.Length);
        else
            EXPECT_EQ(Span.Length, 0u) << "a line not used up";
    }
    EXPECT_TRUE(Hooked);
    FinishBinHex(Result.Decoder);
    return Result;
}

// The text from the opening ':' to the closing one with its line ends taken out, wrapped anew
// every Width characters; the lines before it stay.
std::string Rewrap(const std::string& Text, size_t Width)
{
    size_t Open = Text.find("\n:") + 1;
    size_t Close = Text.find(':', Open + 1);
    std::string Flat;
    for (size_t I = Open; I <= Close; ++I)
        if (Text[I] != '\n')
            Flat += Text[I];
    std::string Out = Text.substr(0, Open);
    for (size_t I = 0; I < Flat.size(); I += Width)
        Out += Flat.substr(I, Width) + "\n";
    return Out;
}

struct Fixture {
    const char* File;
    const char* Payload;        // the data fork, or "" for none
    const char* ResourceFile;   // the resource fork, or "" for none
    const char* Name;
    const char* Type;
    const char* Creator;
    uint16_t Flags;
};

// Every fixture, made by make_fixtures.sh beside them, decodes to its payload byte for byte
// with both CRCs good, however its lines are wrapped and however small the output room.
TEST(BinHexDecoder, RealEncodersDecodeToTheirPayloads)
{
    const Fixture Fixtures[] = {
        {"text.hqx", "text.txt", "", "text.txt", "TEXT", "MACA", 0},
        {"runs.hqx", "runs.bin", "", "runs.bin", "TEXT", "MACA", 0},
        {"runs-norle.hqx", "runs.bin", "", "runs.bin", "TEXT", "MACA", 0},
        {"rsrc-only.hqx", "", "rsrc.bin", "rsrc.bin", "RSRC", "RSED", 0},
        {"both.hqx", "small.bin", "rsrc.bin", "Both Forks", "APPL", "TEST", 0x0120},
    };
    for (const Fixture& F : Fixtures) {
        std::string Text = ReadFixture(F.File);
        Bytes Payload = *F.Payload ? AsBytes(ReadFixture(F.Payload)) : Bytes{};
        size_t ResourceLength = *F.ResourceFile ? ReadFixture(F.ResourceFile).size() : 0;
        const std::string Layouts[] = {Text, Rewrap(Text, 1), Rewrap(Text, 63), Rewrap(Text, 65)};
        for (size_t Layout = 0; Layout < 4; ++Layout) {
            for (size_t Room : {size_t{1}, size_t{7}, size_t{4096}}) {
                SCOPED_TRACE(std::string(F.File) + " layout " + std::to_string(Layout) + " room " +
                             std::to_string(Room));
                Decoded D = Decode(Layouts[Layout], Room);
                EXPECT_EQ(D.Decoder.Stage, BinHexStage::Done);
                EXPECT_EQ(D.Decoder.Fault, BinHexFault::None);
                EXPECT_TRUE(D.Decoder.SawColonStart);
                EXPECT_TRUE(D.Decoder.HeaderCrcOk);
                EXPECT_TRUE(D.Decoder.DataCrcOk);
                EXPECT_TRUE(D.Decoder.ResourceCrcOk);
                EXPECT_FALSE(D.WroteBeforeHeader);
                EXPECT_EQ(std::string(D.Decoder.Name, D.Decoder.NameLength), F.Name);
                EXPECT_EQ(std::string(reinterpret_cast<char*>(D.Decoder.Type), 4), F.Type);
                EXPECT_EQ(std::string(reinterpret_cast<char*>(D.Decoder.Creator), 4), F.Creator);
                EXPECT_EQ(D.Decoder.Flags, F.Flags);
                EXPECT_EQ(D.Decoder.DataLength, Payload.size());
                EXPECT_EQ(D.Decoder.ResourceLength, ResourceLength);
                EXPECT_EQ(D.Out, Payload);
                EXPECT_EQ(D.Decoder.DataWritten, Payload.size());
            }
        }
    }
}

// Run-length codings a real encoder may not write, from hand-made 8-bit streams: runs that
// chain (0x90 n 0x90 m), a count of 1 and of 2, a literal 0x90 then a run of it, a run that
// crosses from the data fork into its CRC, and a run that spills past the last CRC.
TEST(BinHexDecoder, RunLengthCodesFromTheDefinition)
{
    using namespace binhex_encoder;
    Bytes Data;
    Data.insert(Data.end(), 400, 'x');                 // x 0x90 255, 0x90 146
    Data.push_back('y');                               // y 0x90 1
    Data.insert(Data.end(), 2, 'z');                   // z 0x90 2
    Data.insert(Data.end(), 3, 0x90);                  // 0x90 0 0x90 3
    Data.push_back(0x90);                              // 0x90 0
    Data.push_back(0);                                 // a zero after a literal 0x90
    Bytes Resource(10, 0);
    Bytes Plain = Stream("runs", "TEXT", "TEST", 0, Data, Resource);

    // Header as it is, then the data fork coded by hand.
    size_t HeaderEnd = 1 + 4 + 1 + 4 + 4 + 2 + 4 + 4 + 2;
    Bytes Coded(Plain.begin(), Plain.begin() + HeaderEnd);
    const Bytes DataCoded = {'x', 0x90, 255, 0x90, 146, 'y', 0x90, 1, 'z', 0x90, 2,
                             0x90, 0, 0x90, 3, 0x90, 0, 0};
    Coded.insert(Coded.end(), DataCoded.begin(), DataCoded.end());
    size_t DataCrcAt = HeaderEnd + Data.size();
    Coded.insert(Coded.end(), Plain.begin() + DataCrcAt, Plain.end());

    // A data fork ending in zeros whose CRC starts with zeros too, all in one run, and a
    // resource fork's last run that repeats past its CRC.
    Bytes Zeros(5, 0);
    Bytes ZeroPlain = Stream("z", "TEXT", "TEST", 0, Zeros, Bytes{});
    ASSERT_EQ(ZeroPlain[ZeroPlain.size() - 4], 0);  // the CRC of 5 zeros is 0
    Bytes ZeroCoded(ZeroPlain.begin(), ZeroPlain.begin() + 1 + 1 + 21);
    ZeroCoded.insert(ZeroCoded.end(), {0, 0x90, 9, 0x90, 50});  // 5 data, 2 CRC, 2 CRC, spill

    const struct {
        const char* What;
        Bytes Coded;
        Bytes Data;
    } Cases[] = {
        {"hand-coded runs", Coded, Data},
        {"one run across sections", ZeroCoded, Zeros},
        {"the test encoder", RunLengthCode(Plain), Data},
    };
    for (const auto& Case : Cases) {
        for (size_t Room : {size_t{1}, size_t{3}, size_t{1000}}) {
            SCOPED_TRACE(std::string(Case.What) + " room " + std::to_string(Room));
            Decoded D = Decode("(This file must be converted with BinHex 4.0)\n" +
                                   Text(Case.Coded, 64),
                               Room);
            EXPECT_EQ(D.Decoder.Stage, BinHexStage::Done);
            EXPECT_TRUE(D.Decoder.DataCrcOk);
            EXPECT_TRUE(D.Decoder.ResourceCrcOk);
            EXPECT_EQ(D.Out, Case.Data);
        }
    }
}

// Lines around the data: blank lines before the ':', blanks and CRs inside it, and the text
// after the closing ':' left for the caller.
TEST(BinHexDecoder, LinesAroundTheData)
{
    Bytes Payload = AsBytes("spaced out");
    std::string Data = binhex_encoder::Text(
        binhex_encoder::RunLengthCode(binhex_encoder::Stream("s", "TEXT", "TEST", 0, Payload, {})),
        10);
    std::string Spaced;
    for (char C : Data)
        Spaced += C == '\n' ? std::string(" \t\r\n") : std::string(1, C) + (C == ':' ? "" : " ");
    Spaced.insert(Spaced.rfind(':') + 1, " -- trailer");
    Decoded D = Decode("(This file must be converted with BinHex 4.0)\n\n  \t\r\n" + Spaced, 2);
    EXPECT_EQ(D.Decoder.Stage, BinHexStage::Done);
    EXPECT_EQ(D.Out, Payload);
    EXPECT_EQ(D.Rest, " -- trailer \t\r");
}

// A character changed in a real encoder's data fork: the decoding goes on to the end, and the
// bad CRC is what tells.
TEST(BinHexDecoder, ChangedCharacterInARealFile)
{
    std::string Text = ReadFixture("runs.hqx");
    Bytes Payload = AsBytes(ReadFixture("runs.bin"));
    size_t At = Text.find("\n:") + 1 + 64 * 10;  // line 11 of the data, deep in the data fork
    Text[At] = Text[At] == '!' ? '"' : '!';
    for (size_t Room : {size_t{1}, size_t{4096}}) {
        Decoded D = Decode(Text, Room);
        EXPECT_TRUE(D.Decoder.HeaderCrcOk);
        EXPECT_FALSE(D.Decoder.Stage == BinHexStage::Done && D.Decoder.DataCrcOk);
        EXPECT_NE(D.Out, Payload);
        EXPECT_LE(D.Out.size(), Payload.size());
    }
}

// Damage, each with the stage and fault it ends in, and what came out before. The text is the
// test encoder's, without runs, so where each byte lies is known: a 30-byte header is 40
// characters, the first line holds 63 after the ':', and the tenth character of the second
// carries the top 6 bits of stream byte 54, data byte 24.
TEST(BinHexDecoder, DamagedEncodings)
{
    Bytes Payload = AsBytes("Hello from a Mac.\rSecond line\r\nThird line\n");
    Bytes Plain = binhex_encoder::Stream("text.txt", "TEXT", "MACA", 0, Payload, {});
    ASSERT_EQ(std::count(Plain.begin(), Plain.end(), 0x90), 0);
    std::string Text = "(This file must be converted with BinHex 4.0)\n" +
                       binhex_encoder::Text(binhex_encoder::RunLengthCode(Plain, false), 64);
    size_t Open = Text.find("\n:") + 1;
    size_t Close = Text.find(':', Open + 1);
    auto Replaced = [&](size_t At, char C) {
        std::string Copy = Text;
        Copy[At] = C;
        return Copy;
    };
    size_t InData = Text.find('\n', Open) + 10;
    char Other = Text[InData] == 'A' ? 'B' : 'A';
    std::string Truncated = Text.substr(0, Close);  // no closing ':'
    std::string CutEarly = Text.substr(0, Text.find('\n', Open) + 1) + ":\n";
    std::string NoName = "(This file must be converted with BinHex 4.0)\n" +
                         binhex_encoder::Text({0, 0, 0, 0, 0, 0, 0, 0}, 64);

    const struct {
        const char* What;
        std::string Text;
        BinHexStage Stage;
        BinHexFault Fault;
        bool DataCrcOk;
        size_t Written;  // bytes out, each equal to the payload's but for the damaged one
    } Cases[] = {
        {"a data character changed", Replaced(InData, Other), BinHexStage::Done,
         BinHexFault::None, false, Payload.size()},
        {"a name character changed", Replaced(Open + 3, Other), BinHexStage::Failed,
         BinHexFault::HeaderCrc, false, 0},
        {"a character outside the alphabet", Replaced(InData, '7'), BinHexStage::Failed,
         BinHexFault::BadCharacter, false, 24},
        {"no closing ':'", Truncated, BinHexStage::Failed, BinHexFault::EndedEarly, true,
         Payload.size()},
        {"a ':' inside the data fork", CutEarly, BinHexStage::Failed, BinHexFault::EndedEarly,
         false, 17},
        {"a name length of 0", NoName, BinHexStage::Failed, BinHexFault::BadHeader, false, 0},
        {"prose instead of data", "(This file must be converted with BinHex 4.0)\n\nnot here\n",
         BinHexStage::Failed, BinHexFault::NotBinHex, false, 0},
    };
    for (const auto& Case : Cases) {
        for (size_t Room : {size_t{1}, size_t{4096}}) {
            SCOPED_TRACE(std::string(Case.What) + " room " + std::to_string(Room));
            Decoded D = Decode(Case.Text, Room);
            EXPECT_EQ(D.Decoder.Stage, Case.Stage);
            EXPECT_EQ(D.Decoder.Fault, Case.Fault);
            EXPECT_EQ(D.Decoder.DataCrcOk, Case.DataCrcOk);
            ASSERT_EQ(D.Out.size(), Case.Written);
            size_t Differ = 0;
            for (size_t I = 0; I < D.Out.size(); ++I)
                Differ += D.Out[I] != Payload[I];
            EXPECT_LE(Differ, 1u);
            EXPECT_EQ(Differ, Case.Stage == BinHexStage::Done ? 1u : 0u);
        }
    }
    // The line a decoder fails on stays for the caller: from the bad character, or whole.
    Decoded Bad = Decode(Replaced(InData, '7'), 64);
    EXPECT_EQ(Bad.Rest[0], '7');
    Decoded Prose = Decode("(This file must be converted with BinHex 4.0)\nnot here\n", 64);
    EXPECT_EQ(Prose.Rest, "not here");
}

}  // namespace
