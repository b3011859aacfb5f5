#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "AlignedBlock.h"
#include "yenc/YencDecode.h"

namespace {

struct NamedKernel {
    const char* Name;
    YencKernel Decode;
};

// Every kernel this build and processor run, the plain twin not among them.
std::vector<NamedKernel> FastKernels()
{
    std::vector<NamedKernel> Kernels = {{"Scalar", DecodeYencScalar}, {"Best", BestYencKernel()}};
    if (Ssse3YencKernel() != nullptr)
        Kernels.push_back({"Ssse3", Ssse3YencKernel()});
    if (Avx2YencKernel() != nullptr)
        Kernels.push_back({"Avx2", Avx2YencKernel()});
    if (Avx512YencKernel() != nullptr)
        Kernels.push_back({"Avx512", Avx512YencKernel()});
    return Kernels;
}

uint32_t NextRandom(uint32_t& X)
{
    X ^= X << 13;
    X ^= X >> 17;
    X ^= X << 5;
    return X;
}

// yEnc from the format's definition: each byte plus 42; NUL, LF, CR and '=' then escaped ('='
// and the byte plus 64), and so TAB and SPACE at a line's start or end and '.' at its start.
// Lines of LineLength characters or one more, as an escape at the end makes them.
std::vector<std::string> EncodeYenc(const std::vector<uint8_t>& Payload, size_t LineLength)
{
    std::vector<std::string> Lines(1);
    for (size_t At = 0; At < Payload.size(); ++At) {
        std::string& Line = Lines.back();
        uint8_t Char = static_cast<uint8_t>(Payload[At] + 42);
        bool First = Line.empty();
        bool Last = Line.size() + 1 >= LineLength || At + 1 == Payload.size();
        bool Escape = Char == 0 || Char == '\n' || Char == '\r' || Char == '=' ||
                      ((First || Last) && (Char == '\t' || Char == ' ')) || (First && Char == '.');
        if (Escape) {
            Line += '=';
            Line += static_cast<char>(Char + 64);
        } else {
            Line += static_cast<char>(Char);
        }
        if (Line.size() >= LineLength && At + 1 < Payload.size())
            Lines.emplace_back();
    }
    return Lines;
}

std::vector<uint8_t> RandomBytes(size_t Count, uint32_t& Random)
{
    std::vector<uint8_t> Bytes(Count);
    for (uint8_t& Byte : Bytes)
        Byte = static_cast<uint8_t>(NextRandom(Random));
    return Bytes;
}

constexpr size_t Slack = 32;       // the room a kernel may write in past Length
constexpr size_t GuardBytes = 16;  // checked untouched after that room
constexpr uint8_t Guard = 0xA5;

// One decoding by each fast kernel against the plain twin: Line placed InOffset bytes past a
// 64-byte boundary and ending at its block's last byte, so that the sanitizers see a read past
// it, and decoded OutOffset bytes past another. Compares the count, the bytes, the escape left
// over, and the guard bytes after the room Out has.
void ExpectSameAsPlain(const std::string& Line, bool EscapeIn, size_t InOffset, size_t OutOffset,
                       const std::vector<NamedKernel>& Kernels)
{
    AlignedBlock In(InOffset + Line.size());
    std::memset(In.Data(), '=', InOffset);
    if (!Line.empty())
        std::memcpy(In.Data() + InOffset, Line.data(), Line.size());
    const char* From = In.Chars() + InOffset;

    std::vector<uint8_t> Expected(Line.size() + Slack);
    bool ExpectedEscape = EscapeIn;
    size_t ExpectedCount = DecodeYencPlain(From, Line.size(), Expected.data(), ExpectedEscape);

    AlignedBlock Out(OutOffset + Line.size() + Slack + GuardBytes);
    for (const NamedKernel& Kernel : Kernels) {
        std::memset(Out.Data(), Guard, Out.Size());
        uint8_t* To = Out.Data() + OutOffset;
        bool Escape = EscapeIn;
        size_t Count = Kernel.Decode(From, Line.size(), To, Escape);
        ASSERT_EQ(Count, ExpectedCount) << Kernel.Name << ", length " << Line.size() << ", in at " << InOffset
                                        << ", out at " << OutOffset << ", escape in " << EscapeIn;
        ASSERT_EQ(0, std::memcmp(To, Expected.data(), Count))
            << Kernel.Name << ", length " << Line.size() << ", in at " << InOffset << ", out at " << OutOffset
            << ", escape in " << EscapeIn;
        ASSERT_EQ(Escape, ExpectedEscape) << Kernel.Name << ", length " << Line.size() << ", escape in " << EscapeIn;
        for (size_t K = 0; K < OutOffset; ++K)
            ASSERT_EQ(Out.Data()[K], Guard) << Kernel.Name << " wrote before Out";
        for (size_t K = OutOffset + Line.size() + Slack; K < Out.Size(); ++K)
            ASSERT_EQ(Out.Data()[K], Guard) << Kernel.Name << " wrote past Out's room, length " << Line.size();
    }
}

// The texts a kernel meets, at every length 0..300: yEnc of random bytes (about one byte in
// 60 escaped), yEnc of bytes that all need escaping, and random bytes a quarter of them '=',
// with its runs of '=' that escape one another. Each is cut to the length, so it may end in
// the middle of an escape.
std::vector<std::string> TextsOfLength(size_t Length, uint32_t& Random)
{
    std::string Typical;
    while (Typical.size() < Length)
        for (const std::string& Line : EncodeYenc(RandomBytes(256, Random), 128))
            Typical += Line;
    std::vector<uint8_t> Escaped(Length);
    const uint8_t NeedEscape[] = {214, 224, 227, 19};  // plus 42: NUL, LF, CR, '='
    for (uint8_t& Byte : Escaped)
        Byte = NeedEscape[NextRandom(Random) % 4];
    std::string Dense = EncodeYenc(Escaped, 1 << 20)[0];
    std::string Equals(Length, '\0');
    for (char& C : Equals)
        C = NextRandom(Random) % 4 == 0 ? '=' : static_cast<char>(NextRandom(Random));
    return {Typical.substr(0, Length), Dense.substr(0, Length), Equals};
}

TEST(YencKernel, EveryLengthAtEveryAlignment)
{
    // For each length every input offset, each with an output offset that runs through all 64
    // as the input's does (37 is prime to 64), both states of the carried escape.
    std::vector<NamedKernel> Kernels = FastKernels();
    uint32_t Random = 2024;
    for (size_t Length = 0; Length <= 300; ++Length) {
        std::vector<std::string> Texts = TextsOfLength(Length, Random);
        for (size_t InOffset = 0; InOffset < AlignedBlock::Alignment; ++InOffset) {
            size_t OutOffset = (InOffset * 37 + Length) % AlignedBlock::Alignment;
            for (const std::string& Text : Texts) {
                ExpectSameAsPlain(Text, false, InOffset, OutOffset, Kernels);
                ExpectSameAsPlain(Text, true, InOffset, OutOffset, Kernels);
                if (HasFatalFailure())
                    return;
            }
        }
    }
}

TEST(YencKernel, EveryPairOfAlignmentsAtBlockEdges)
{
    std::vector<NamedKernel> Kernels = FastKernels();
    uint32_t Random = 7;
    for (size_t Length : {1, 15, 16, 17, 31, 32, 33, 47, 63, 64, 65, 128, 130}) {
        std::vector<std::string> Texts = TextsOfLength(Length, Random);
        for (size_t InOffset = 0; InOffset < AlignedBlock::Alignment; ++InOffset)
            for (size_t OutOffset = 0; OutOffset < AlignedBlock::Alignment; ++OutOffset)
                for (const std::string& Text : Texts) {
                    ExpectSameAsPlain(Text, (InOffset + OutOffset) % 2 == 1, InOffset, OutOffset, Kernels);
                    if (HasFatalFailure())
                        return;
                }
    }
}

TEST(YencKernel, EscapesAroundBlockEdges)
{
    // A run of 1 to 5 '=' starting at every position of lines up to 100 bytes, among filler
    // that holds 0x1A, 0xFF, NUL and bytes that decode to 0 and 255; and lines of nothing but
    // '=' (every other one escapes the next, the last may carry into the next line).
    std::vector<NamedKernel> Kernels = FastKernels();
    const char Filler[] = {'\x1A', '\xFF', 'a', '*', ')', '\0', '\x7F', '\x80'};
    for (size_t Length : {15, 16, 17, 31, 32, 33, 48, 64, 65, 97, 100}) {
        std::string Line(Length, '\0');
        for (size_t K = 0; K < Length; ++K)
            Line[K] = Filler[K % sizeof Filler];
        for (size_t Run = 1; Run <= 5; ++Run)
            for (size_t At = 0; At + Run <= Length; ++At) {
                std::string Text = Line;
                Text.replace(At, Run, Run, '=');
                for (bool EscapeIn : {false, true}) {
                    ExpectSameAsPlain(Text, EscapeIn, At % 7, (At + Run) % 11, Kernels);
                    if (HasFatalFailure())
                        return;
                }
            }
    }
    for (size_t Length = 0; Length <= 70; ++Length)
        for (bool EscapeIn : {false, true}) {
            ExpectSameAsPlain(std::string(Length, '='), EscapeIn, Length % 5, 0, Kernels);
            if (HasFatalFailure())
                return;
        }
}

TEST(YencKernel, DecodesWhatTheEncoderWrote)
{
    // Every kernel, the plain twin too, gives back the bytes encoded: lines as an encoder writes
    // them, then the same text cut at random places, an escape now and then split over two.
    std::vector<NamedKernel> Kernels = FastKernels();
    Kernels.push_back({"Plain", DecodeYencPlain});
    uint32_t Random = 31337;
    std::vector<uint8_t> Payload = RandomBytes(20000, Random);
    for (uint8_t Byte : {0x00, 0x1A, 0xFF, 0xD6, 0xE0, 0xE3, 0x13, 0xDF, 0xF6, 0x04})
        Payload.insert(Payload.end(), 40, Byte);  // runs of bytes that escape, or decode near them
    std::vector<std::string> Lines = EncodeYenc(Payload, 128);
    std::string Text;
    for (const std::string& Line : Lines)
        Text += Line;
    std::vector<std::string> Cut;
    for (size_t At = 0; At < Text.size();) {
        size_t Length = std::min<size_t>(NextRandom(Random) % 200, Text.size() - At);
        Cut.push_back(Text.substr(At, Length));
        At += Length;
    }
    for (const NamedKernel& Kernel : Kernels) {
        for (const std::vector<std::string>* Input : {&Lines, &Cut}) {
            std::vector<uint8_t> Decoded;
            bool Escape = false;
            for (const std::string& Line : *Input) {
                std::vector<uint8_t> Out(Line.size() + Slack);
                size_t Count = Kernel.Decode(Line.data(), Line.size(), Out.data(), Escape);
                Decoded.insert(Decoded.end(), Out.begin(), Out.begin() + static_cast<std::ptrdiff_t>(Count));
            }
            EXPECT_FALSE(Escape) << Kernel.Name;
            EXPECT_EQ(Decoded, Payload) << Kernel.Name << (Input == &Lines ? ", lines" : ", cut text");
        }
    }
}

TEST(YencKernel, KnownLines)
{
    // Written out by hand from the definition.
    const struct {
        std::string Line;
        bool EscapeIn;
        std::vector<uint8_t> Bytes;
        bool EscapeOut;
    } Cases[] = {
        {"", true, {}, true},
        {"*+,", false, {0, 1, 2}, false},
        {"=@", false, {214}, false},            // NUL escaped: 64 - 106
        {"=j", false, {0}, false},
        {"==", false, {0xD3}, false},           // '=' escaped: 61 - 106
        {"===", false, {0xD3}, true},
        {"@", true, {214}, false},               // the '=' came at the end of the line before
        {std::string("\x1A\xFF", 2), false, {0xF0, 0xD5}, false},
        {"a=", false, {55}, true},
    };
    std::vector<NamedKernel> Kernels = FastKernels();
    Kernels.push_back({"Plain", DecodeYencPlain});
    for (const NamedKernel& Kernel : Kernels) {
        for (const auto& Case : Cases) {
            std::vector<uint8_t> Out(Case.Line.size() + Slack);
            bool Escape = Case.EscapeIn;
            size_t Count = Kernel.Decode(Case.Line.data(), Case.Line.size(), Out.data(), Escape);
            Out.resize(Count);
            EXPECT_EQ(Out, Case.Bytes) << Kernel.Name << " on \"" << Case.Line << "\"";
            EXPECT_EQ(Escape, Case.EscapeOut) << Kernel.Name << " on \"" << Case.Line << "\"";
        }
    }
}

}  // namespace
