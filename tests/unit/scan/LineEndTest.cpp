#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "AlignedBlock.h"
#include "LineEndMarkers.h"
#include "scan/LineEnd.h"

namespace {

bool IsEnd(char C)
{
    return C == '\r' || C == '\n' || C == '\x1A';
}

// The bitmap by the definition: bit I set exactly for a CR, LF or Ctrl-Z at byte I.
std::vector<uint64_t> ExpectedBits(const char* Bytes, size_t Size)
{
    std::vector<uint64_t> Bits(Size / 64, 0);
    for (size_t I = 0; I < Size; ++I)
        if (IsEnd(Bytes[I]))
            Bits[I / 64] |= uint64_t{1} << (I % 64);
    return Bits;
}

std::vector<uint64_t> ExpectedBits(const std::string& Bytes)
{
    return ExpectedBits(Bytes.data(), Bytes.size());
}

// Marks the Words words at From and checks no word past the last is written.
std::vector<uint64_t> Mark(LineEndMarker Marker, const char* From, size_t Words)
{
    std::vector<uint64_t> Bits(Words + 1, 0x5A5A5A5A5A5A5A5Au);
    Marker(From, Words, Bits.data());
    EXPECT_EQ(Bits.back(), 0x5A5A5A5A5A5A5A5Au) << "a word past the last is written";
    Bits.pop_back();
    return Bits;
}

// Marks exactly Bytes (a multiple of 64 long), placed Offset bytes past a 64-byte boundary at
// the end of a block of exactly that size, so that the sanitizers see any read past it. The
// bytes before them are line ends, which no marker may report.
std::vector<uint64_t> Mark(LineEndMarker Marker, const std::string& Bytes, size_t Offset = 0)
{
    AlignedBlock Block(Offset + Bytes.size());
    std::memset(Block.Data(), '\n', Offset);
    std::memcpy(Block.Data() + Offset, Bytes.data(), Bytes.size());
    return Mark(Marker, Block.Chars() + Offset, Bytes.size() / 64);
}

uint32_t NextRandom(uint32_t& X)
{
    X ^= X << 13;
    X ^= X >> 17;
    X ^= X << 5;
    return X;
}

TEST(LineEndMarker, EveryPositionOfEveryEnd)
{
    // Each end at each position of four words, among bytes that only look near one (0, 9,
    // 11, 12, 14, 25, 27, 0x8A, 0x8D, 0x9A: one bit off, or the same low bits).
    const std::string Near = std::string("\0\t\x0B\x0C\x0E\x19\x1B\x8A\x8D\x9A", 10) + "az";
    std::string Plain;
    for (size_t I = 0; I < 256; ++I)
        Plain += Near[I % Near.size()];
    for (const NamedMarker& Kernel : Markers()) {
        SCOPED_TRACE(Kernel.Name);
        EXPECT_EQ(Mark(Kernel.Marker, Plain), ExpectedBits(Plain));
        for (char End : {'\r', '\n', '\x1A'}) {
            for (size_t Position = 0; Position < Plain.size(); ++Position) {
                std::string Bytes = Plain;
                Bytes[Position] = End;
                ASSERT_EQ(Mark(Kernel.Marker, Bytes), ExpectedBits(Bytes))
                    << int(End) << " at " << Position;
            }
        }
    }
}

TEST(LineEndMarker, RandomBytes)
{
    // Every byte value, line ends frequent, in buffers of 1 to 40 words.
    uint32_t Seed = 12345;
    auto Next = [&Seed] { return Seed = Seed * 1103515245u + 12345u, Seed >> 16; };
    for (const NamedMarker& Kernel : Markers()) {
        SCOPED_TRACE(Kernel.Name);
        for (int Round = 0; Round < 200; ++Round) {
            std::string Bytes(64 * (1 + Next() % 40), '\0');
            for (char& C : Bytes)
                C = Next() % 4 == 0 ? "\r\n\x1A"[Next() % 3] : static_cast<char>(Next() & 0xFF);
            ASSERT_EQ(Mark(Kernel.Marker, Bytes), ExpectedBits(Bytes)) << "round " << Round;
        }
    }
}

// Bytes that are no line end but look near one: one bit off, or the same low bits.
const char NearMisses[] = {0, '\t', 0x0B, 0x0C, 0x0E, 0x19, 0x1B, '\x8A', '\x8D', '\x9A', 'a', '\xFF'};

// Up to five words at each offset from a 64-byte boundary, each the last bytes of its block:
// an end on every third byte in each of the three phases (so every byte is an end once, between
// two that are not), random bytes a quarter of them ends, and nothing but ends.
TEST(LineEndMarker, EveryWordCountAtEveryOffset)
{
    uint32_t Random = 4711;
    for (size_t Offset = 0; Offset < AlignedBlock::Alignment; ++Offset) {
        for (size_t Words = 0; Words <= 5; ++Words) {
            std::vector<std::string> Contents;
            for (size_t Phase = 0; Phase < 3; ++Phase) {
                std::string Bytes;
                for (size_t I = 0; I < 64 * Words; ++I)
                    Bytes += I % 3 == Phase ? "\r\n\x1A"[I / 3 % 3] : NearMisses[I % sizeof NearMisses];
                Contents.push_back(Bytes);
            }
            std::string Mixed, Ends;
            for (size_t I = 0; I < 64 * Words; ++I) {
                Mixed += NextRandom(Random) % 4 == 0 ? "\r\n\x1A"[NextRandom(Random) % 3]
                                                     : static_cast<char>(NextRandom(Random));
                Ends += "\r\n\x1A"[I % 3];
            }
            Contents.push_back(Mixed);
            Contents.push_back(Ends);
            for (const NamedMarker& Kernel : Markers())
                for (size_t K = 0; K < Contents.size(); ++K)
                    ASSERT_EQ(Mark(Kernel.Marker, Contents[K], Offset), ExpectedBits(Contents[K]))
                        << Kernel.Name << ", content " << K << ", " << Words << " words at offset " << Offset;
        }
    }
}

TEST(LineEndMarker, NoWordsTouchesNothing)
{
    for (const NamedMarker& Kernel : Markers()) {
        SCOPED_TRACE(Kernel.Name);
        uint64_t Bits = 7;
        Kernel.Marker(nullptr, 0, &Bits);
        EXPECT_EQ(Bits, 7u);
    }
}

// The first line end in [From, To) by the definition, or To.
size_t FirstEnd(const char* Bytes, size_t From, size_t To)
{
    for (size_t At = From; At < To; ++At)
        if (IsEnd(Bytes[At]))
            return At;
    return To;
}

// Every length up to 300 at each offset from a 64-byte boundary, the input the last bytes of
// its block and line ends before it: no line end at all, then the first one at each position
// with random bytes and ends after it, searched to the input's end and to that first end. The
// bytes before the first end are random bytes above 27, which the SSE2 search skips 16 at a
// time, and now and then a byte of 27 or below that makes it look closer.
TEST(FindLineEnd, FirstEndAtEveryPositionOfEveryLengthAndOffset)
{
    using Search = size_t (*)(const char*, size_t, size_t);
    const struct {
        const char* Name;
        Search Find;
    } Searches[] = {{"Scalar", FindLineEndScalar}, {"Plain", FindLineEnd}};
    uint32_t Random = 99;
    for (size_t Offset = 0; Offset < AlignedBlock::Alignment; ++Offset) {
        for (size_t Length = 0; Length <= 300; ++Length) {
            std::string Plain(Length, '\0'), After(Length, '\0');
            for (size_t I = 0; I < Length; ++I) {
                Plain[I] = NextRandom(Random) % 24 == 0 ? NearMisses[NextRandom(Random) % 7]
                                                        : static_cast<char>(28 + NextRandom(Random) % 228);
                After[I] = NextRandom(Random) % 4 == 0 ? "\r\n\x1A"[NextRandom(Random) % 3]
                                                       : static_cast<char>(NextRandom(Random));
            }
            AlignedBlock Block(Offset + Length);
            char* Bytes = Block.Chars();
            for (size_t I = 0; I < Offset; ++I)
                Bytes[I] = "\r\n\x1A"[I % 3];
            std::memcpy(Bytes + Offset, Plain.data(), Length);
            // From the last position to the first: the end moves down one byte, and the byte it
            // left takes its random value.
            for (size_t Position = Length + 1; Position-- > 0;) {
                if (Position < Length) {
                    Bytes[Offset + Position] = "\r\n\x1A"[Position % 3];
                    if (Position + 1 < Length)
                        Bytes[Offset + Position + 1] = After[Position + 1];
                }
                size_t Expected = FirstEnd(Bytes, Offset, Offset + Length);
                size_t ExpectedCut = FirstEnd(Bytes, Offset, Offset + Position);
                for (const auto& S : Searches) {
                    ASSERT_EQ(S.Find(Bytes, Offset, Offset + Length), Expected)
                        << S.Name << ", length " << Length << " at offset " << Offset << ", end at " << Position;
                    ASSERT_EQ(S.Find(Bytes, Offset, Offset + Position), ExpectedCut)
                        << S.Name << ", length " << Length << " at offset " << Offset << ", cut at " << Position;
                }
            }
        }
    }
}

}  // namespace
