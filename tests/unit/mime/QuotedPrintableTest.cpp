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

using LineDecoder = size_t (*)(const char*, size_t, uint8_t*, bool&, bool&);

// Both decoders are held to every expectation below, the fast one and its plain twin.
struct NamedDecoder {
    const char* Name;
    LineDecoder Decode;
} const Decoders[] = {{"fast", DecodeQuotedPrintableLine}, {"plain", DecodeQuotedPrintableLinePlain}};

// The line at InOffset of a buffer that ends with it, into one of exactly the room the
// contract gives after OutOffset, so that a read or write past either shows under
// AddressSanitizer.
Decoded DecodeWith(LineDecoder Decode, const std::string& Line, size_t InOffset = 0, size_t OutOffset = 0,
                   bool MalformedBefore = false)
{
    std::vector<char> In(InOffset + Line.size());
    std::copy(Line.begin(), Line.end(), In.begin() + static_cast<long>(InOffset));
    std::vector<uint8_t> Out(OutOffset + Line.size() + 2);
    Decoded Result{};
    Result.Malformed = MalformedBefore;
    size_t Written =
        Decode(In.data() + InOffset, Line.size(), Out.data() + OutOffset, Result.SoftBreak, Result.Malformed);
    EXPECT_LE(Written, Line.size() + 2);
    Result.Bytes.assign(reinterpret_cast<const char*>(Out.data() + OutOffset), Written);
    return Result;
}

Decoded DecodeLine(const std::string& Line)
{
    return DecodeWith(DecodeQuotedPrintableLine, Line);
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
    for (const NamedDecoder& Decoder : Decoders) {
        for (const Case& Case : Cases) {
            SCOPED_TRACE(std::string(Decoder.Name) + ": " + Case.Line);
            Decoded Out = DecodeWith(Decoder.Decode, Case.Line);
            EXPECT_EQ(Out.Bytes, Case.Expected);
            EXPECT_EQ(Out.SoftBreak, Case.SoftBreak);
            EXPECT_EQ(Out.Malformed, Case.Malformed);
        }
    }
}

TEST(QuotedPrintable, MalformedStaysSetAcrossLines)
{
    for (const NamedDecoder& Decoder : Decoders) {
        SCOPED_TRACE(Decoder.Name);
        bool SoftBreak = false, Malformed = true;
        uint8_t Out[8];
        EXPECT_EQ(Decoder.Decode("ok", 2, Out, SoftBreak, Malformed), 4u);
        EXPECT_TRUE(Malformed);
    }
}

void ExpectSame(const std::string& Line, size_t InOffset, size_t OutOffset, bool MalformedBefore)
{
    Decoded Fast = DecodeWith(DecodeQuotedPrintableLine, Line, InOffset, OutOffset, MalformedBefore);
    Decoded Plain = DecodeWith(DecodeQuotedPrintableLinePlain, Line, InOffset, OutOffset, MalformedBefore);
    if (Fast.Bytes != Plain.Bytes || Fast.SoftBreak != Plain.SoftBreak || Fast.Malformed != Plain.Malformed)
        ADD_FAILURE() << "fast and plain differ on \"" << Line << "\" (length " << Line.size() << ", input at "
                      << InOffset << ", output at " << OutOffset << ")";
}

// Bytes that make the decoders' cases: hexadecimal digits of both cases and the bytes next to
// their ranges, "=", blanks, line-end bytes, now and then any byte.
char RandomQpByte(std::mt19937& Random)
{
    static const char Picks[] = "=== \t\t0123456789abcdefABCDEF/:@G`gzZ\r\n.\x80\xff";
    if (Random() % 8 == 0)
        return static_cast<char>(Random() % 256);
    return Picks[Random() % (sizeof(Picks) - 1)];
}

std::string RandomQpText(std::mt19937& Random, size_t Length)
{
    std::string Text;
    for (size_t I = 0; I < Length; ++I)
        Text += Random() % 3 == 0 ? RandomQpByte(Random) : static_cast<char>('a' + Random() % 26);
    return Text;
}

std::string RandomBlanks(std::mt19937& Random, size_t Length)
{
    std::string Blanks;
    for (size_t I = 0; I < Length; ++I)
        Blanks += Random() % 2 ? ' ' : '\t';
    return Blanks;
}

// The fast decoder against its plain twin: random lines of every length to 300 at every
// alignment of input and output; then for every length to 200, at every position, an escape,
// a malformed one or a "=" followed by more text or by the end, and blanks from there to the
// end, after a soft break or not.
TEST(QuotedPrintable, FastMatchesPlain)
{
    std::mt19937 Random(6007);
    for (size_t Length = 0; Length <= 300; ++Length)
        for (size_t Align = 0; Align < 64; ++Align)
            ExpectSame(RandomQpText(Random, Length), Align, (Align * 37 + Length) % 64, Align % 2 == 1);
    const char* Features[] = {"=3D", "=e9", "=Fa", "=G1", "=4", "=", "=\r", "=\xff\x30"};
    for (size_t Length = 0; Length <= 200; ++Length) {
        for (size_t At = 0; At <= Length; ++At) {
            std::string Head = RandomQpText(Random, At);
            for (const char* Feature : Features) {
                ExpectSame(Head + Feature + RandomQpText(Random, Length - At), At % 64, Length % 64, false);
                ExpectSame(Head + Feature, Length % 64, At % 64, false);
            }
            std::string Blanks = RandomBlanks(Random, Length - At);
            ExpectSame(Head + Blanks, At % 64, 0, false);
            ExpectSame(Head + "=" + Blanks, 0, At % 64, false);
        }
    }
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
    for (const NamedDecoder& Decoder : Decoders) {
        std::mt19937 Random(2045);
        for (int Round = 0; Round < 300; ++Round) {
            SCOPED_TRACE(std::string(Decoder.Name) + ", round " + std::to_string(Round));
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
                    Decoded Out = DecodeWith(Decoder.Decode, Line);
                    EXPECT_EQ(Out.SoftBreak, I + 1 < Lines.size());
                    EXPECT_FALSE(Out.Malformed);
                    Got += Out.Bytes;
                }
            }
            EXPECT_EQ(Got, Expected);
        }
    }
}

}  // namespace
