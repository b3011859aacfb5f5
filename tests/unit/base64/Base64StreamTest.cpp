// The streaming decoder over lines, with the plain twin and every fast kernel, against payloads
// encoded in the test (Base64TestEncoder.h, written from RFC 4648), the RFC's own vectors and
// one body written by coreutils' base64.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base64TestEncoder.h"
#include "base64/Base64Stream.h"

namespace {

struct NamedKernel {
    const char* Name;
    Base64Kernel Kernel;
};

std::vector<NamedKernel> Kernels()
{
    std::vector<NamedKernel> All{{"Plain", DecodeBase64Plain}, {"Portable", DecodeBase64Portable}};
    if (Ssse3Base64Kernel() != nullptr)
        All.push_back({"Ssse3", Ssse3Base64Kernel()});
    if (Avx2Base64Kernel() != nullptr)
        All.push_back({"Avx2", Avx2Base64Kernel()});
    return All;
}

struct StreamResult {
    std::vector<uint8_t> Bytes;
    bool SawPadding = false;
    bool SawInvalid = false;
};

constexpr size_t GuardBytes = 16;
constexpr uint8_t Unwritten = 0xA5;

// Feeds the lines one by one, each into an output of exactly the room the contract asks for
// followed by guard bytes, then finishes the body into two bytes of room.
StreamResult Decode(const std::vector<std::string>& Lines, Base64Kernel Kernel)
{
    Base64Stream Stream;
    StartBase64(Stream);
    StreamResult Result;
    for (const std::string& Line : Lines) {
        size_t Room = (Line.size() + 3) / 4 * 3 + 3;
        std::vector<uint8_t> Out(Room + GuardBytes, Unwritten);
        size_t Written = FeedBase64(Stream, Line.data(), Line.size(), Out.data(), Kernel);
        EXPECT_LE(Written, Room);
        for (size_t K = Room; K < Out.size(); ++K)
            EXPECT_EQ(Out[K], Unwritten) << "written past the room of a line of " << Line.size();
        Result.Bytes.insert(Result.Bytes.end(), Out.begin(), Out.begin() + static_cast<long>(Written));
    }
    std::vector<uint8_t> Last(2 + GuardBytes, Unwritten);
    size_t Written = FinishBase64(Stream, Last.data());
    EXPECT_LE(Written, 2u);
    for (size_t K = 2; K < Last.size(); ++K)
        EXPECT_EQ(Last[K], Unwritten) << "the end wrote past its two bytes";
    Result.Bytes.insert(Result.Bytes.end(), Last.begin(), Last.begin() + static_cast<long>(Written));
    Result.SawPadding = Stream.SawPadding;
    Result.SawInvalid = Stream.SawInvalid;
    EXPECT_EQ(Stream.PendingCount, 0u);
    return Result;
}

std::vector<std::string> CutLines(const std::string& Text, size_t LineLength)
{
    std::vector<std::string> Lines;
    for (size_t At = 0; At < Text.size(); At += LineLength)
        Lines.push_back(Text.substr(At, LineLength));
    return Lines;
}

std::vector<uint8_t> Bytes(const std::string& Text)
{
    return std::vector<uint8_t>(Text.begin(), Text.end());
}

enum class Decor { None, Blanks, Junk };

// Blanks before every 9th character and at the end of every line, which the decoder drops; or
// a character outside the alphabet (cycling through a few) after every 50th, which it drops
// and reports.
std::vector<std::string> Decorate(std::vector<std::string> Lines, Decor How)
{
    if (How == Decor::None)
        return Lines;
    const char Junk[] = {'-', '*', '.', '\x80', '\xFF', '\0', '@', '[', '`', '{', '\r'};
    size_t Count = 0;
    for (std::string& Line : Lines) {
        std::string Out;
        for (char C : Line) {
            ++Count;
            if (How == Decor::Blanks && Count % 9 == 0)
                Out += Count % 2 != 0 ? ' ' : '\t';
            Out += C;
            if (How == Decor::Junk && Count % 50 == 0)
                Out += Junk[Count / 50 % sizeof Junk];
        }
        if (How == Decor::Blanks)
            Out += " \t";
        Line = Out;
    }
    return Lines;
}

// Random payloads of the lengths around a group and a line, encoded padded or not, cut at
// lines of 76 and 64 characters (whole groups: the kernel's path), 4 and 1, and 77 (a group
// split over every pair of lines), bare, with blanks, or with junk.
TEST(Base64Stream, EncodedPayloadsInLinesOfEveryShape)
{
    TestRandom Random;
    for (size_t Size : {0, 1, 2, 3, 4, 5, 44, 45, 46, 56, 57, 58, 100, 1000}) {
        std::vector<uint8_t> Payload = RandomBytes(Random, Size);
        for (bool Pad : {true, false}) {
            std::string Text = EncodeBase64(Payload, Pad);
            for (size_t LineLength : {76, 64, 4, 1, 77}) {
                for (Decor How : {Decor::None, Decor::Blanks, Decor::Junk}) {
                    std::vector<std::string> Lines = Decorate(CutLines(Text, LineLength), How);
                    bool JunkAdded = How == Decor::Junk && Text.size() >= 50;
                    for (const NamedKernel& Kernel : Kernels()) {
                        SCOPED_TRACE(testing::Message() << Kernel.Name << ": " << Size << " bytes, padded " << Pad
                                                        << ", lines of " << LineLength << ", decor "
                                                        << static_cast<int>(How));
                        StreamResult Got = Decode(Lines, Kernel.Kernel);
                        ASSERT_EQ(Got.Bytes, Payload);
                        EXPECT_EQ(Got.SawPadding, Pad && Size % 3 != 0);
                        // Unpadded, a last group short of four characters is a body cut short.
                        EXPECT_EQ(Got.SawInvalid, JunkAdded || (!Pad && Size % 3 != 0));
                    }
                }
            }
        }
    }
}

struct StreamCase {
    const char* What;
    std::vector<std::string> Lines;
    std::string Expected;
    bool SawPadding;
    bool SawInvalid;
};

// Padding, what may follow it, the end of an unpadded body and damage, line by line.
TEST(Base64Stream, PaddingEndsAndDamage)
{
    const std::vector<StreamCase> Cases = {
        // RFC 4648 section 10.
        {"empty", {}, "", false, false},
        {"f", {"Zg=="}, "f", true, false},
        {"fo", {"Zm8="}, "fo", true, false},
        {"foo", {"Zm9v"}, "foo", false, false},
        {"foob", {"Zm9vYg=="}, "foob", true, false},
        {"fooba", {"Zm9vYmE="}, "fooba", true, false},
        {"foobar", {"Zm9vYmFy"}, "foobar", false, false},
        {"unpadded pair", {"Zm9vYg"}, "foob", false, true},
        {"unpadded triple", {"Zm9vYmE"}, "fooba", false, true},
        {"one pad of two", {"Zm9vYg="}, "foob", true, false},
        {"padding on the next line", {"Zm9vYg", "=="}, "foob", true, false},
        {"padding split over lines", {"Zm9vYg=", "="}, "foob", true, false},
        {"more padding and blanks after it", {"Zm9vYmE=", "", " =\t", "=="}, "fooba", true, false},
        {"padding after a whole group", {"Zm9v", "="}, "foo", true, false},
        {"data after the padding, same line", {"Zg==Zm9v"}, "f", true, true},
        {"data after the padding, next line", {"Zg==", "Zm9v"}, "f", true, true},
        {"junk after the padding", {"Zm8=", " -"}, "fo", true, true},
        {"padding inside a group", {"Zm=9v"}, "f", true, true},
        {"a lone character at the end", {"Zm9vY"}, "foo", false, true},
        {"a lone character before padding", {"Zm9vY==="}, "foo", true, true},
        {"only padding", {"===="}, "", true, false},
        {"groups split over lines", {"Zm", "9vY", "m", "Fy"}, "foobar", false, false},
        {"blank lines", {"", "Zm9v", "", "YmFy", ""}, "foobar", false, false},
        {"blanks everywhere", {" Zm9\tv Ym Fy \t"}, "foobar", false, false},
        {"junk inside a split group", {"Zm9", "*", "vYmFy"}, "foobar", false, true},
        {"a line end left in a line", {"Zm9v\r"}, "foo", false, true},
        {"high bytes", {"Zm9v\xC3\xA4YmFy"}, "foobar", false, true},
        {"junk between whole groups of a long line",
         {"Zm9vYmFyZm9vYmFyZm9vYmFyZm9vYmFyZm9vYmFyZm9vYmFy!Zm9vYmFyZm9vYmFyZm9vYmFyZm9vYmFy"},
         "foobarfoobarfoobarfoobarfoobarfoobarfoobarfoobarfoobarfoobar", false, true},
    };
    for (const StreamCase& Case : Cases) {
        for (const NamedKernel& Kernel : Kernels()) {
            SCOPED_TRACE(testing::Message() << Case.What << ", " << Kernel.Name);
            StreamResult Got = Decode(Case.Lines, Kernel.Kernel);
            EXPECT_EQ(Got.Bytes, Bytes(Case.Expected));
            EXPECT_EQ(Got.SawPadding, Case.SawPadding);
            EXPECT_EQ(Got.SawInvalid, Case.SawInvalid);
        }
    }
}

// A body written by coreutils' base64 (lines of 76, one '=' of padding), of 200 bytes made as
//   python3 -c "import sys; sys.stdout.buffer.write(bytes((i * i + 7 * i + 3) & 255
//                                                         for i in range(200)))" | base64
TEST(Base64Stream, CoreutilsBody)
{
    const std::vector<std::string> Lines = {
        "AwsVIS8/UWV7k63J5wcpTXObxfEfT4G16yNdmdcXWZ3jK3XBD1+xBVuzDWnHJ4ntU7slkf9v4VXL",
        "Q705tze5PcNL1WHvfxGlO9NtCadH6Y0z24Ux349B9atjHdmXVxndo2s1Ac+fcUUb882ph2dJLRP7",
        "5dG/r6GVi4N9eXd3eX2Di5Whr7/R5fsTLUlnh6nN8xtFcZ/PATVro90ZV5fZHWOr9UGP3zGF2zON",
        "6UenCW3TO6URf+9h1UvDPbk3tzm9Q8tV4W//kSU=",
    };
    std::vector<uint8_t> Payload;
    for (unsigned I = 0; I < 200; ++I)
        Payload.push_back(static_cast<uint8_t>((I * I + 7 * I + 3) & 255));
    for (const NamedKernel& Kernel : Kernels()) {
        SCOPED_TRACE(Kernel.Name);
        StreamResult Got = Decode(Lines, Kernel.Kernel);
        EXPECT_EQ(Got.Bytes, Payload);
        EXPECT_TRUE(Got.SawPadding);
        EXPECT_FALSE(Got.SawInvalid);
    }
}

}  // namespace
