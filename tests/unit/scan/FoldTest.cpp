#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "AlignedBlock.h"
#include "scan/DataLine.h"
#include "scan/Fold.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The sum -r step from its definition: the 16-bit sum rotated right by one bit, plus the byte,
// kept to 16 bits.
uint16_t DefinitionFold(const Bytes& Input, uint16_t Start)
{
    uint32_t Sum = Start;
    for (uint8_t Byte : Input)
        Sum = (((Sum >> 1) | ((Sum & 1u) << 15)) + Byte) & 0xFFFFu;
    return static_cast<uint16_t>(Sum);
}

uint32_t NextRandom(uint32_t& X)
{
    X ^= X << 13;
    X ^= X >> 17;
    X ^= X << 5;
    return X;
}

// The folds under test: the chosen one and every kernel this processor runs.
struct Candidate {
    const char* Name;
    FoldKernel Fold;
};

std::vector<Candidate> Candidates()
{
    std::vector<Candidate> List{{"FoldBytesFast", FoldBytesFast}};
    if (FoldKernel Sse2 = Sse2FoldKernel())
        List.push_back({"Sse2", Sse2});
    if (FoldKernel Avx2 = Avx2FoldKernel())
        List.push_back({"Avx2", Avx2});
    return List;
}

// Every candidate, the serial fold and the definition agree on Input from Start, at the start
// of a buffer and one byte into it (the kernels load unaligned).
void ExpectAllAgree(const Bytes& Input, uint16_t Start)
{
    uint16_t Expected = DefinitionFold(Input, Start);
    uint16_t Serial = Start;
    FoldBytes(Input.data(), Input.size(), Serial);
    ASSERT_EQ(Serial, Expected) << "serial fold, size " << Input.size() << ", start " << Start;
    Bytes Shifted(Input.size() + 1);
    std::copy(Input.begin(), Input.end(), Shifted.begin() + 1);
    for (const Candidate& C : Candidates()) {
        uint16_t Sum = Start;
        C.Fold(Input.data(), Input.size(), Sum);
        ASSERT_EQ(Sum, Expected) << C.Name << ", size " << Input.size() << ", start " << Start;
        Sum = Start;
        C.Fold(Shifted.data() + 1, Input.size(), Sum);
        ASSERT_EQ(Sum, Expected) << C.Name << " one byte in, size " << Input.size() << ", start " << Start;
    }
}

// Starting values that matter: both forms of zero, one bit at each end, all but one bit.
const uint16_t Starts[] = {0, 0xFFFF, 1, 0x8000, 0x7FFF, 0xFFFE, 0x00FF, 0xFF00, 0x1234};

// Appends Lane bytes of which the fold from Sum makes Wanted true of its last step (given the
// rotated state before it and the byte, which Wanted may set), trying random bytes until one
// does; Sum follows the bytes. False when no try of many did.
template <typename Condition>
bool AppendLane(Bytes& Out, uint16_t& Sum, size_t Lane, uint32_t& Random, Condition Wanted)
{
    for (int Try = 0; Try < 1000000; ++Try) {
        Bytes Lanes(Lane);
        for (uint8_t& B : Lanes)
            B = static_cast<uint8_t>(NextRandom(Random));
        uint16_t Before = DefinitionFold(Bytes(Lanes.begin(), Lanes.end() - 1), Sum);
        uint16_t Rotated = static_cast<uint16_t>((Before >> 1) | ((Before & 1u) << 15));
        if (Wanted(Rotated, Lanes.back())) {
            Out.insert(Out.end(), Lanes.begin(), Lanes.end());
            Sum = DefinitionFold(Lanes, Sum);
            return true;
        }
    }
    return false;
}

bool Carries(uint16_t Rotated, uint8_t& Byte)
{
    return Rotated + Byte > 0xFFFF;
}

TEST(Fold, SizesAroundEveryChunkEdge)
{
    uint32_t Random = 2024;
    for (size_t Size : {0, 1, 15, 16, 17, 127, 128, 129, 255, 256, 257, 383, 384, 511, 512, 513, 4095, 4096, 4097}) {
        Bytes Input(Size);
        for (uint8_t& B : Input)
            B = static_cast<uint8_t>(NextRandom(Random));
        for (uint16_t Start : Starts)
            ExpectAllAgree(Input, Start);
    }
}

// Every length up to 300, past the SSE2 chunk of 128 bytes and the AVX2 chunk of 256, and one
// past a whole AVX2 block of 4096, at each offset from a 64-byte boundary, the input the last
// bytes of its block, from every start: random bytes; random bytes between runs of 0xFF, which
// carry in lane after lane; nothing but 0xFF, which carries every few bytes from each start at
// another place; nothing but zeros, which keep a sum of 0 and one of 0xFFFF apart.
TEST(Fold, EveryLengthAtEveryOffset)
{
    enum class Kind { Random, FFRuns, AllFF, Zeros };
    const Kind Kinds[] = {Kind::Random, Kind::FFRuns, Kind::AllFF, Kind::Zeros};
    std::vector<size_t> Lengths;
    for (size_t Length = 0; Length <= 300; ++Length)
        Lengths.push_back(Length);
    Lengths.push_back(4096 + 300);
    uint32_t Random = 31337;
    for (Kind K : Kinds) {
        for (size_t Length : Lengths) {
            Bytes Input(Length);
            for (size_t I = 0; I < Length;) {
                if (K == Kind::AllFF || K == Kind::Zeros) {
                    Input[I++] = K == Kind::AllFF ? 0xFF : 0x00;
                    continue;
                }
                size_t Run = K == Kind::FFRuns ? 1 + NextRandom(Random) % 40 : 0;
                for (; Run > 0 && I < Length; --Run)
                    Input[I++] = 0xFF;
                for (size_t Other = 1 + NextRandom(Random) % 8; Other > 0 && I < Length; --Other)
                    Input[I++] = static_cast<uint8_t>(NextRandom(Random));
            }
            // The starts that matter, and one drawn at random.
            std::vector<uint16_t> From(std::begin(Starts), std::end(Starts));
            From.push_back(static_cast<uint16_t>(NextRandom(Random)));
            std::vector<uint16_t> Expected;
            for (uint16_t Start : From)
                Expected.push_back(DefinitionFold(Input, Start));
            for (size_t Offset = 0; Offset < AlignedBlock::Alignment; ++Offset) {
                AlignedBlock Block(Offset + Length);
                std::memset(Block.Data(), 0xA5, Offset);
                if (Length > 0)
                    std::memcpy(Block.Data() + Offset, Input.data(), Length);
                for (const Candidate& C : Candidates()) {
                    for (size_t S = 0; S < From.size(); ++S) {
                        uint16_t Sum = From[S];
                        C.Fold(Block.Data() + Offset, Length, Sum);
                        ASSERT_EQ(Sum, Expected[S]) << C.Name << ", kind " << static_cast<int>(K) << ", length "
                                                    << Length << " at offset " << Offset << ", start " << From[S];
                    }
                }
            }
        }
    }
}

// Runs of one byte value, 0x00 and 0xFF above all: zero bytes keep 0 and 0xFFFF apart for ever,
// and 0xFF bytes make the carry-free sums wrap on every lane.
TEST(Fold, RunsOfOneByte)
{
    for (int Value : {0x00, 0xFF, 0x01, 0x80, 0x7F, 0xFE, int{'M'}, int{'\n'}}) {
        for (size_t Size : {16, 128, 256, 1000, 4096}) {
            Bytes Input(Size, static_cast<uint8_t>(Value));
            for (uint16_t Start : Starts)
                ExpectAllAgree(Input, Start);
        }
    }
    // The two forms of zero stay what they were over zero bytes: a fold that works modulo
    // 65535 without care turns one into the other.
    Bytes Zeros(4096, 0);
    for (const Candidate& C : Candidates()) {
        uint16_t Sum = 0xFFFF;
        C.Fold(Zeros.data(), Zeros.size(), Sum);
        EXPECT_EQ(Sum, 0xFFFF) << C.Name;
        Sum = 0;
        C.Fold(Zeros.data(), Zeros.size(), Sum);
        EXPECT_EQ(Sum, 0) << C.Name;
    }
}

// Inputs made so that the event lands on the last byte of every 16-byte lane, or on its first:
// a carry in each lane (every prediction after it is wrong), and lane ends at 0 reached by a
// carry and at 0xFFFF without one (the two forms of a sum of 0 modulo 65535). The AVX2 fold
// splits lanes in halves of 8 bytes and prepares 4096 bytes at a time: events on every half,
// and single carries now and then over several of those blocks.
TEST(Fold, EventsOnEveryLane)
{
    struct Case {
        const char* Name;
        size_t LeadIn;  // random bytes first, so that the events fall on lane starts
        size_t Lane;    // then the event falls on the last byte of each run of this many bytes
        bool (*Wanted)(uint16_t Rotated, uint8_t& Byte);
        size_t Size = 1024;
    };
    const auto EndsAtZero = [](uint16_t R, uint8_t& B) {
        if (R < 0xFF01)
            return false;
        B = static_cast<uint8_t>(0x10000 - R);
        return true;
    };
    const auto EndsAtFFFF = [](uint16_t R, uint8_t& B) {
        if (R < 0xFF00)
            return false;
        B = static_cast<uint8_t>(0xFFFF - R);
        return true;
    };
    const Case Cases[] = {
        {"carry at each lane end", 0, 16, Carries},
        {"carry at each lane start", 1, 16, Carries},
        {"carry at each first half's end", 8, 16, Carries},
        {"carry at each second half's start", 9, 16, Carries},
        // After a carry the sum is below 256: it takes about nine steps to climb back.
        {"carry every 9 bytes", 0, 9, Carries},
        {"carry every 9 bytes over blocks", 3, 9, Carries, 9000},
        {"carry every 24 bytes", 5, 24, Carries},
        // One or two carries in a chunk, in a different lane of each.
        {"carry every 200 bytes over blocks", 7, 200, Carries, 13000},
        {"carry every 120 bytes over blocks", 0, 120, Carries, 9000},
        {"lane ends at 0 by a carry", 0, 16, EndsAtZero},
        {"lane ends at 0xFFFF", 0, 16, EndsAtFFFF},
        {"first half ends at 0 by a carry", 8, 16, EndsAtZero},
        {"first half ends at 0xFFFF", 8, 16, EndsAtFFFF},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        for (uint16_t Start : Starts) {
            uint32_t Random = 77u + Start;
            Bytes Input;
            uint16_t Sum = Start;
            for (size_t I = 0; I < C.LeadIn; ++I)
                Input.push_back(static_cast<uint8_t>(NextRandom(Random)));
            Sum = DefinitionFold(Input, Start);
            while (Input.size() < C.Size)
                ASSERT_TRUE(AppendLane(Input, Sum, C.Lane, Random, C.Wanted)) << "no input found";
            ASSERT_EQ(DefinitionFold(Input, Start), Sum);
            ExpectAllAgree(Input, Start);
        }
    }
}

// Bytes drawn from narrow ranges: text, high bytes only, low bytes only; many lengths.
TEST(Fold, RandomInputsOfManyKinds)
{
    struct Kind {
        uint8_t Low, Span;
    };
    const Kind Kinds[] = {{0, 255}, {32, 65}, {0xF0, 15}, {0, 3}, {0xFE, 1}};
    uint32_t Random = 99;
    for (const Kind& K : Kinds) {
        for (int Round = 0; Round < 40; ++Round) {
            Bytes Input(NextRandom(Random) % 3000);
            for (uint8_t& B : Input)
                B = static_cast<uint8_t>(K.Low + NextRandom(Random) % (K.Span + 1u));
            ExpectAllAgree(Input, static_cast<uint16_t>(NextRandom(Random)));
        }
    }
}

}  // namespace
