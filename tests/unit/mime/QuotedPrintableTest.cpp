#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "mime/QuotedPrintable.h"

namespace {

struct Decoded {
    std::string Bytes;
    bool SoftBreak;
    bool Malformed;
};

// Into a buffer of exactly the room the contract gives, so that a write past it shows under
// AddressSanitizer.
Decoded DecodeLine(const std::string& Line)
{
    std::vector<uint8_t> Out(Line.size() + 2);
    Decoded Result{};
    size_t Written =
        DecodeQuotedPrintableLine(Line.data(), Line.size(), Out.data(), Result.SoftBreak, Result.Malformed);
    EXPECT_LE(Written, Out.size());
    Result.Bytes.assign(reinterpret_cast<const char*>(Out.data()), Written);
    return Result;
}

TEST(QuotedPrintable, LineRules)
{
    struct Case {
        const char* Line;
        std::string Expected;
        bool SoftBreak;
        bool Malformed;
    } Cases[] = {
        {"", "\r\n", false, false},
        {"plain text", "plain text\r\n", false, false},
        // Rule 1: "=" and two hexadecimal digits, upper case as written, lower case as read
        // robustly.
        {"a=3Db=3db", "a=b=b\r\n", false, false},
        {"=00=FF=e9", std::string("\x00\xFF\xE9\r\n", 5), false, false},
        {"=0D=0A", "\r\n\r\n", false, false},
        // Rule 3: blanks at the end are the transport's; encoded ones stay, inner ones too.
        {"trailing  \t ", "trailing\r\n", false, false},
        {"a  b\tc", "a  b\tc\r\n", false, false},
        {"end=20", "end \r\n", false, false},
        {"end =09 ", "end \t\r\n", false, false},
        // Rule 5: a "=" at the end is a soft line break, blanks after it added in transport.
        {"Now's the time =", "Now's the time ", true, false},
        {"for all folk to come=", "for all folk to come", true, false},
        {"soft= \t", "soft", true, false},
        {"=", "", true, false},
        {"==", "=", true, true},
        // Note (1): a "=" without two hexadecimal digits is kept.
        {"a=G1b", "a=G1b\r\n", false, true},
        {"a=4", "a=4\r\n", false, true},
        {"a=\tb", "a=\tb\r\n", false, true},
        {"100% =", "100% ", true, false},
        {"=1=", "=1", true, true},
        {"=A", "=A\r\n", false, true},
    };
    for (const Case& Case : Cases) {
        SCOPED_TRACE(Case.Line);
        Decoded Out = DecodeLine(Case.Line);
        EXPECT_EQ(Out.Bytes, Case.Expected);
        EXPECT_EQ(Out.SoftBreak, Case.SoftBreak);
        EXPECT_EQ(Out.Malformed, Case.Malformed);
    }
}

TEST(QuotedPrintable, MalformedStaysSetAcrossLines)
{
    bool SoftBreak = false, Malformed = true;
    uint8_t Out[8];
    EXPECT_EQ(DecodeQuotedPrintableLine("ok", 2, Out, SoftBreak, Malformed), 4u);
    EXPECT_TRUE(Malformed);
}

// RFC 2045 rule 5's example, line by line.
TEST(QuotedPrintable, SoftBreaksJoinLines)
{
    std::string Joined;
    for (const char* Line : {"Now's the time =", "for all folk to come=", " to the aid of their country."})
        Joined += DecodeLine(Line).Bytes;
    EXPECT_EQ(Joined, "Now's the time for all folk to come to the aid of their country.\r\n");
}

// An encoder written here from RFC 2045 6.7: lines of at most 76 characters, "=" before a
// soft break, blanks before a line end encoded, hexadecimal digits in either case.
std::vector<std::string> EncodeText(const std::string& Text, std::mt19937& Random)
{
    const char* Digits = Random() % 2 ? "0123456789ABCDEF" : "0123456789abcdef";
    std::vector<std::string> Lines(1);
    for (size_t At = 0; At < Text.size(); ++At) {
        uint8_t Byte = static_cast<uint8_t>(Text[At]);
        bool LastOfLine = At + 1 == Text.size();
        std::string Token;
        if ((Byte >= 33 && Byte <= 126 && Byte != '=') || ((Byte == ' ' || Byte == '\t') && !LastOfLine))
            Token = std::string(1, static_cast<char>(Byte));
        else
            Token = std::string("=") + Digits[Byte >> 4] + Digits[Byte & 15];
        if (Lines.back().size() + Token.size() > 75) {
            // A blank that would end the line is not left bare before the soft break.
            Lines.back() += "=";
            Lines.emplace_back();
        }
        Lines.back() += Token;
    }
    return Lines;
}

TEST(QuotedPrintable, DecodesWhatAnEncoderWrote)
{
    std::mt19937 Random(2045);
    for (int Round = 0; Round < 300; ++Round) {
        SCOPED_TRACE(Round);
        // Text lines of bytes weighted to blanks and "=", each ending in a hard line break;
        // the transport adds blanks to some encoded lines.
        int LineCount = 1 + static_cast<int>(Random() % 5);
        std::string Expected, Got;
        for (int L = 0; L < LineCount; ++L) {
            std::string Text;
            size_t Length = Random() % 200;
            for (size_t I = 0; I < Length; ++I) {
                uint32_t Pick = Random() % 8;
                Text += Pick == 0 ? ' ' : Pick == 1 ? '\t' : Pick == 2 ? '=' : static_cast<char>(Random() % 256);
            }
            Expected += Text + "\r\n";
            std::vector<std::string> Lines = EncodeText(Text, Random);
            for (size_t I = 0; I < Lines.size(); ++I) {
                std::string Line = Lines[I];
                EXPECT_LE(Line.size(), 76u);
                if (Random() % 4 == 0)
                    Line += Random() % 2 ? " " : " \t ";
                Decoded Out = DecodeLine(Line);
                EXPECT_EQ(Out.SoftBreak, I + 1 < Lines.size());
                EXPECT_FALSE(Out.Malformed);
                Got += Out.Bytes;
            }
        }
        EXPECT_EQ(Got, Expected);
    }
}

}  // namespace
