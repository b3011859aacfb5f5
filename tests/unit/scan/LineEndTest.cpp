#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "LineEndMarkers.h"
#include "scan/LineEnd.h"

namespace {

// The bitmap by the definition: bit I set exactly for a CR, LF or Ctrl-Z at byte I.
std::vector<uint64_t> ExpectedBits(const std::string& Bytes)
{
    std::vector<uint64_t> Bits(Bytes.size() / 64, 0);
    for (size_t I = 0; I < Bytes.size(); ++I) {
        unsigned char C = static_cast<unsigned char>(Bytes[I]);
        if (C == '\r' || C == '\n' || C == 26)
            Bits[I / 64] |= uint64_t{1} << (I % 64);
    }
    return Bits;
}

// Marks exactly Bytes (a multiple of 64 long, in a buffer of exactly that size, so that the
// sanitizers see any read past it) and checks no word past the last is written.
std::vector<uint64_t> Mark(LineEndMarker Marker, const std::string& Bytes)
{
    std::vector<char> Exact(Bytes.begin(), Bytes.end());
    std::vector<uint64_t> Bits(Bytes.size() / 64 + 1, 0x5A5A5A5A5A5A5A5Au);
    Marker(Exact.data(), Bytes.size() / 64, Bits.data());
    EXPECT_EQ(Bits.back(), 0x5A5A5A5A5A5A5A5Au) << "a word past the last is written";
    Bits.pop_back();
    return Bits;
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

TEST(LineEndMarker, NoWordsTouchesNothing)
{
    for (const NamedMarker& Kernel : Markers()) {
        SCOPED_TRACE(Kernel.Name);
        uint64_t Bits = 7;
        Kernel.Marker(nullptr, 0, &Bits);
        EXPECT_EQ(Bits, 7u);
    }
}

TEST(FindLineEnd, AgreesWithTheScalarSearch)
{
    std::string Bytes;
    for (size_t I = 0; I < 300; ++I)
        Bytes += I % 23 == 0 ? "\r\n\x1A"[I % 3] : static_cast<char>('a' + I % 26);
    for (size_t From = 0; From < 80; ++From)
        for (size_t To = From; To <= Bytes.size(); To += 7)
            ASSERT_EQ(FindLineEnd(Bytes.data(), From, To), FindLineEndScalar(Bytes.data(), From, To))
                << From << " to " << To;
}

}  // namespace
