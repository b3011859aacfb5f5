// The fast BinHex decoder and CRC against their plain twins.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "AlignedBlock.h"
#include "BinHexEncoder.h"
#include "binhex/BinHexDecoder.h"
#include "binhex/Crc16.h"

namespace {

using binhex_encoder::Bytes;

uint32_t NextRandom(uint32_t& X)
{
    X ^= X << 13;
    X ^= X >> 17;
    X ^= X << 5;
    return X;
}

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

// The lines after the "(This file must be converted" line, from its opening ':' to the closing
// one with the line ends taken out and put back every Width characters.
std::string Rewrap(const std::string& Text, size_t Width)
{
    size_t Open = Text.find("\n:") + 1;
    size_t Close = Text.find(':', Open + 1);
    std::string Flat;
    for (size_t I = Open; I <= Close; ++I)
        if (Text[I] != '\n')
            Flat += Text[I];
    std::string Out;
    for (size_t I = 0; I < Flat.size(); I += Width)
        Out += Flat.substr(I, Width) + "\n";
    return Out;
}

// What a decoder did: the bytes, and per call the bytes written and the characters of the
// line left, then its end state.
struct Feeding {
    BinHexDecoder Decoder;
    Bytes Out;
    std::vector<uint64_t> Calls;
};

// Feeds Text line by line through Feed with rooms from a xorshift on Seed (1 to MaxRoom bytes);
// each line at its own offset of an exact heap block, each room at its own offset of one that
// ends with it, so that AddressSanitizer sees a step outside either.
Feeding Decode(BinHexFeed Feed, const std::string& Text, uint32_t Seed, size_t MaxRoom)
{
    Feeding R;
    StartBinHex(R.Decoder);
    uint32_t X = Seed | 1;
    size_t At = 0;
    size_t Number = 0;
    while (At < Text.size() && BinHexNeedsMore(R.Decoder)) {
        size_t End = Text.find('\n', At);
        if (End == std::string::npos)
            End = Text.size();
        size_t Shift = Number++ % 64;
        AlignedBlock Line(Shift + (End - At));
        std::memcpy(Line.Chars() + Shift, Text.data() + At, End - At);
        At = End + 1;
        TextSpan Span{Line.Chars() + Shift, static_cast<uint32_t>(Line.Size() - Shift)};
        size_t Room, Written;
        do {
            Room = 1 + NextRandom(X) % MaxRoom;
            size_t OutShift = NextRandom(X) % 64;
            AlignedBlock Out(OutShift + Room);
            Written = Feed(R.Decoder, Span, Out.Data() + OutShift, Room);
            R.Out.insert(R.Out.end(), Out.Data() + OutShift, Out.Data() + OutShift + Written);
            R.Calls.push_back(static_cast<uint64_t>(Written) << 32 | Span.Length);
        } while (Written == Room);
    }
    FinishBinHex(R.Decoder);
    return R;
}

void ExpectSameRuns(const std::string& Text, uint32_t Seed, size_t MaxRoom)
{
    Feeding Fast = Decode(FeedBinHex, Text, Seed, MaxRoom);
    Feeding Plain = Decode(FeedBinHexPlain, Text, Seed, MaxRoom);
    const BinHexDecoder& F = Fast.Decoder;
    const BinHexDecoder& P = Plain.Decoder;
    ASSERT_EQ(Fast.Out, Plain.Out);
    ASSERT_EQ(Fast.Calls, Plain.Calls);
    ASSERT_EQ(F.Stage, P.Stage);
    ASSERT_EQ(F.Fault, P.Fault);
    ASSERT_EQ(F.HeaderReady, P.HeaderReady);
    ASSERT_EQ(F.HeaderCrcOk, P.HeaderCrcOk);
    ASSERT_EQ(F.DataCrcOk, P.DataCrcOk);
    ASSERT_EQ(F.ResourceCrcOk, P.ResourceCrcOk);
    ASSERT_EQ(F.DataWritten, P.DataWritten);
    ASSERT_EQ(F.DataLength, P.DataLength);
    ASSERT_EQ(F.ResourceLength, P.ResourceLength);
    ASSERT_EQ(std::string(F.Name, F.NameLength), std::string(P.Name, P.NameLength));
}

// Real encoders' files wrapped at every width from 1 to 80 characters and a few wider, through
// rooms of 1, up to 16 and up to 64 KiB bytes.
TEST(BinHexTwins, FixturesAtManyWidths)
{
    for (const char* Name : {"text.hqx", "runs.hqx", "runs-norle.hqx", "rsrc-only.hqx", "both.hqx"}) {
        std::string Text = ReadFixture(Name);
        std::vector<size_t> Widths;
        for (size_t Width = 1; Width <= 80; ++Width)
            Widths.push_back(Width);
        for (size_t Width : {127, 255, 4096, 1 << 20})
            Widths.push_back(Width);
        for (size_t Width : Widths) {
            SCOPED_TRACE(std::string(Name) + " width " + std::to_string(Width));
            std::string Wrapped = Rewrap(Text, Width);
            for (size_t MaxRoom : {size_t{1}, size_t{16}, size_t{1} << 16})
                ExpectSameRuns(Wrapped, static_cast<uint32_t>(Width * 31 + MaxRoom), MaxRoom);
        }
    }
}

// Bytes of the kinds a run coder meets: 0x90, runs of it and of others, random bytes.
Bytes RandomFork(uint32_t& X, size_t Size)
{
    Bytes Fork(Size);
    for (size_t At = 0; At < Size;) {
        uint32_t Kind = NextRandom(X) % 8;
        uint8_t Byte = Kind == 0 ? 0x90 : static_cast<uint8_t>(NextRandom(X));
        size_t Run = Kind < 3 ? 1 + NextRandom(X) % 300 : 1;
        for (; Run > 0 && At < Size; --Run)
            Fork[At++] = Byte;
    }
    return Fork;
}

// Random files from the test encoder, with runs coded or not, at random widths, whole and then
// with one character changed (to a foreign byte, a blank, a ':' or another of the alphabet) or
// cut short: both decoders agree on everything, good or bad.
TEST(BinHexTwins, RandomEncodingsWholeAndDamaged)
{
    uint32_t X = 0x51ED2701u;
    const char Replacements[] = "7 \t:!r\x90\x01";
    for (int Trial = 0; Trial < 300; ++Trial) {
        Bytes Data = RandomFork(X, NextRandom(X) % (Trial < 150 ? 300 : 5000));
        Bytes Resource = RandomFork(X, NextRandom(X) % 4 == 0 ? NextRandom(X) % 400 : 0);
        std::string Name(1 + NextRandom(X) % 63, 'n');
        Bytes Plain = binhex_encoder::Stream(Name, "TYPE", "CRTR", 0x0100, Data, Resource);
        std::string Text = "\n" + binhex_encoder::Text(binhex_encoder::RunLengthCode(Plain, Trial % 3 != 0),
                                                        1 + NextRandom(X) % 90);
        SCOPED_TRACE("trial " + std::to_string(Trial));
        Feeding Fast = Decode(FeedBinHex, Text, X, 1 << 16);
        ASSERT_EQ(Fast.Decoder.Stage, BinHexStage::Done);
        ASSERT_EQ(Fast.Out, Data);
        for (size_t MaxRoom : {size_t{1}, size_t{7}, size_t{300}, size_t{1} << 16})
            ExpectSameRuns(Text, NextRandom(X), MaxRoom);
        for (int Change = 0; Change < 8; ++Change) {
            std::string Damaged = Text;
            size_t At = 1 + NextRandom(X) % (Text.size() - 1);
            if (Change == 7)
                Damaged.resize(At);
            else
                Damaged[At] = Replacements[NextRandom(X) % (sizeof(Replacements) - 1)];
            ExpectSameRuns(Damaged, NextRandom(X), Change % 2 == 0 ? 5 : 1 << 16);
        }
    }
}

// The table CRC equals the bitwise one on random buffers of every length from 0 to 300, at
// every alignment, from random starting values.
TEST(BinHexTwins, TableCrcEqualsBitwise)
{
    uint32_t X = 0xC0FFEE11u;
    for (size_t Length = 0; Length <= 300; ++Length) {
        for (size_t Shift = 0; Shift < 64; ++Shift) {
            AlignedBlock Block(Shift + Length);
            for (size_t I = 0; I < Length; ++I)
                Block.Data()[Shift + I] = static_cast<uint8_t>(NextRandom(X));
            uint16_t Start = Shift % 4 == 0 ? 0 : static_cast<uint16_t>(NextRandom(X));
            ASSERT_EQ(Crc16Table(Start, Block.Data() + Shift, Length), Crc16Bytes(Start, Block.Data() + Shift, Length))
                << Length << " bytes at " << Shift;
        }
    }
}

}  // namespace
