// Every fast base64 kernel against the plain twin, and the plain twin against an encoder.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "AlignedBlock.h"
#include "Base64TestEncoder.h"
#include "base64/Base64Decode.h"

namespace {

constexpr size_t MaxLength = 300;
constexpr size_t GuardBytes = 32;
constexpr uint8_t Unwritten = 0xA5;

bool InAlphabet(unsigned char C)
{
    return C != 0 && std::strchr(Base64Alphabet, C) != nullptr;
}

std::string RandomAlphabetText(TestRandom& Random, size_t Length)
{
    std::string Text(Length, 'A');
    for (char& C : Text)
        C = Base64Alphabet[Random.Next() % 64];
    return Text;
}

struct Decoded {
    size_t Done;
    std::vector<uint8_t> Bytes;  // the 3 bytes of each decoded group
};

// Runs Kernel on Text placed InOffset bytes past a 64-byte boundary, ending at the last byte of
// its block, into an output OutOffset bytes past a boundary with exactly the room the contract
// gives and guard bytes after it, which must come back untouched.
Decoded RunKernel(Base64Kernel Kernel, const std::string& Text, size_t InOffset, AlignedBlock& Output, size_t OutOffset)
{
    AlignedBlock Input(InOffset + Text.size());
    std::memset(Input.Data(), 'A', InOffset);
    std::memcpy(Input.Data() + InOffset, Text.data(), Text.size());
    size_t Room = Text.size() / 4 * 3;
    std::memset(Output.Data() + OutOffset, Unwritten, Room + GuardBytes);
    Decoded Result;
    Result.Done = Kernel(Input.Chars() + InOffset, Text.size(), Output.Data() + OutOffset);
    const uint8_t* Out = Output.Data() + OutOffset;
    for (size_t K = 0; K < GuardBytes; ++K)
        EXPECT_EQ(Out[Room + K], Unwritten) << "written " << K << " bytes past the room of " << Room;
    if (Result.Done % 4 == 0 && Result.Done <= Text.size())
        Result.Bytes.assign(Out, Out + Result.Done / 4 * 3);
    return Result;
}

Decoded RunKernel(Base64Kernel Kernel, const std::string& Text, size_t InOffset = 0, size_t OutOffset = 0)
{
    AlignedBlock Output(OutOffset + Text.size() / 4 * 3 + GuardBytes);
    return RunKernel(Kernel, Text, InOffset, Output, OutOffset);
}

// The kernels held to the plain twin, as this processor runs them.
Base64Kernel KernelNamed(const std::string& Name)
{
    if (Name == "Portable")
        return DecodeBase64Portable;
    if (Name == "Ssse3")
        return Ssse3Base64Kernel();
    return Avx2Base64Kernel();
}

class Base64KernelTest : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        Kernel = KernelNamed(GetParam());
        if (Kernel == nullptr)
            GTEST_SKIP() << "this build or processor lacks the instructions";
    }
    Base64Kernel Kernel = nullptr;
};

// Every length, every input and output offset from a 64-byte boundary: whole lines of the
// alphabet, decoded to the last group and not a byte further.
TEST_P(Base64KernelTest, AlphabetTextOfEveryLengthAtEveryAlignment)
{
    TestRandom Random;
    for (size_t Length = 0; Length <= MaxLength; ++Length) {
        std::string Text = RandomAlphabetText(Random, Length);
        Decoded Expected = RunKernel(DecodeBase64Plain, Text);
        ASSERT_EQ(Expected.Done, Length / 4 * 4);
        std::vector<std::unique_ptr<AlignedBlock>> Outputs;
        for (size_t OutOffset = 0; OutOffset < AlignedBlock::Alignment; ++OutOffset)
            Outputs.push_back(std::make_unique<AlignedBlock>(OutOffset + Length / 4 * 3 + GuardBytes));
        for (size_t InOffset = 0; InOffset < AlignedBlock::Alignment; ++InOffset) {
            for (size_t OutOffset = 0; OutOffset < AlignedBlock::Alignment; ++OutOffset) {
                Decoded Got = RunKernel(Kernel, Text, InOffset, *Outputs[OutOffset], OutOffset);
                ASSERT_EQ(Got.Done, Expected.Done) << "length " << Length << ", offsets " << InOffset << "/" << OutOffset;
                ASSERT_EQ(Got.Bytes, Expected.Bytes)
                    << "length " << Length << ", offsets " << InOffset << "/" << OutOffset;
                if (HasFailure())
                    return;
            }
        }
    }
}

// One character outside the alphabet at each position of each length: the kernel stops before
// its group (or decodes every whole group when it lies in the last few characters), with the
// groups before it decoded. The characters cycle through all 192 bytes outside the alphabet,
// the offsets through all 64.
TEST_P(Base64KernelTest, StopsBeforeTheGroupOfAnOutsideCharacter)
{
    std::vector<char> Outside;
    for (int C = 0; C < 256; ++C)
        if (!InAlphabet(static_cast<unsigned char>(C)))
            Outside.push_back(static_cast<char>(C));
    ASSERT_EQ(Outside.size(), 192u);
    TestRandom Random;
    size_t Case = 0;
    for (size_t Length = 1; Length <= MaxLength; ++Length) {
        std::string Base = RandomAlphabetText(Random, Length);
        for (size_t Position = 0; Position < Length; ++Position, ++Case) {
            std::string Text = Base;
            Text[Position] = Outside[Case % Outside.size()];
            size_t InOffset = Case % 64, OutOffset = Case / 64 % 64;
            size_t Whole = Length / 4 * 4;
            Decoded Expected = RunKernel(DecodeBase64Plain, Text);
            ASSERT_EQ(Expected.Done, Position < Whole ? Position / 4 * 4 : Whole);
            Decoded Got = RunKernel(Kernel, Text, InOffset, OutOffset);
            ASSERT_EQ(Got.Done, Expected.Done) << "byte " << int(static_cast<unsigned char>(Text[Position]))
                                               << " at " << Position << " of " << Length;
            ASSERT_EQ(Got.Bytes, Expected.Bytes) << "byte at " << Position << " of " << Length;
            if (HasFailure())
                return;
        }
    }
}

// Every byte value in every lane of the widest steps (two blocks of 32 and what follows them):
// each lookup entry of the test and of the offsets is reached in every position.
TEST_P(Base64KernelTest, EveryByteValueInEveryLane)
{
    TestRandom Random;
    const std::string Base = RandomAlphabetText(Random, 96);
    for (size_t Position = 0; Position < Base.size(); ++Position) {
        for (int Value = 0; Value < 256; ++Value) {
            std::string Text = Base;
            Text[Position] = static_cast<char>(Value);
            Decoded Expected = RunKernel(DecodeBase64Plain, Text);
            ASSERT_EQ(Expected.Done, InAlphabet(static_cast<unsigned char>(Value)) ? Base.size() : Position / 4 * 4);
            Decoded Got = RunKernel(Kernel, Text, Position % 64, Value % 64);
            ASSERT_EQ(Got.Done, Expected.Done) << "byte " << Value << " at " << Position;
            ASSERT_EQ(Got.Bytes, Expected.Bytes) << "byte " << Value << " at " << Position;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, Base64KernelTest, testing::Values("Portable", "Ssse3", "Avx2"),
                         [](const testing::TestParamInfo<const char*>& Info) { return std::string(Info.param); });

// The reference itself, against the encoder written from the RFC: every payload length up to
// 225 bytes (whole groups: the unpadded text of a multiple of 3 bytes).
TEST(Base64Plain, DecodesWhatTheEncoderWrote)
{
    TestRandom Random;
    for (size_t Count = 0; Count <= 225; Count += 3) {
        std::vector<uint8_t> Payload = RandomBytes(Random, Count);
        Decoded Got = RunKernel(DecodeBase64Plain, EncodeBase64(Payload));
        EXPECT_EQ(Got.Done, Count / 3 * 4);
        EXPECT_EQ(Got.Bytes, Payload);
    }
    // Each of the 64 values in each place of a group.
    std::string Text;
    for (size_t K = 0; K < 64; ++K)
        for (size_t Place = 0; Place < 4; ++Place)
            Text += Place == K % 4 ? Base64Alphabet[K] : 'A';
    std::vector<uint8_t> Expected;
    for (size_t K = 0; K < 64; ++K) {
        uint32_t Group = static_cast<uint32_t>(K) << (18 - 6 * (K % 4));
        Expected.insert(Expected.end(), {uint8_t(Group >> 16), uint8_t(Group >> 8), uint8_t(Group)});
    }
    EXPECT_EQ(RunKernel(DecodeBase64Plain, Text).Bytes, Expected);
}

TEST(Base64Kernels, TheBestIsTheWidestThisProcessorRuns)
{
    Base64Kernel Best = BestBase64Kernel();
    if (Avx2Base64Kernel() != nullptr)
        EXPECT_EQ(Best, Avx2Base64Kernel());
    else if (Ssse3Base64Kernel() != nullptr)
        EXPECT_EQ(Best, Ssse3Base64Kernel());
    else
        EXPECT_EQ(Best, DecodeBase64Portable);
    EXPECT_EQ(SimdBase64Kernel(), Avx2Base64Kernel() != nullptr ? Avx2Base64Kernel() : Ssse3Base64Kernel());
}

}  // namespace
