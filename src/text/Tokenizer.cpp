/*
 * Cuts words and numbers off the front of a line and turns them into integers. The line is a view
 * that shrinks: cutting moves its start and leaves the bytes in place, so each call sees only what
 * earlier calls left. Tokens are copied out, and the TokenTo conversions read State.Token without
 * consuming it, so it must be filled first and can be converted more than once. Both number widths
 * share one parser.
 */
#include "text/Tokenizer.h"

#include "state/DecoderState.h"
#include "text/TextOps.h"

namespace {

void DropFront(TextSpan& Text, uint32_t Count)
{
    // MoveWhile asks for one character more than the token, which is too many when the token ends
    // the text; unclamped, the unsigned Length would wrap.
    if (Count > Text.Length)
        Count = Text.Length;
    Text.Data += Count;
    Text.Length -= Count;
}

bool IsDigit(char C)
{
    return C >= '0' && C <= '9';
}

int HexValue(char C)
{
    if (IsDigit(C))
        return C - '0';
    if (C >= 'a' && C <= 'f')
        return C - 'a' + 10;
    if (C >= 'A' && C <= 'F')
        return C - 'A' + 10;
    return -1;
}

template <typename Keep>
void MoveWhile(TextSpan& Source, TokenText& Dest, Keep KeepChar)
{
    // Emptied first, so that a blank Source leaves no earlier token behind; an empty token then
    // fails to convert.
    Dest.Length = 0;
    TrimBlanks(Source);
    if (Source.Empty())
        return;
    uint32_t Count = 0;
    while (Count < Source.Length && KeepChar(Source.Data[Count]))
        ++Count;
    Assign(Dest, std::string_view(Source.Data, Count));
    // The stopping character goes unexamined, even when nothing was taken: NextNumber on "abc"
    // gives an empty Dest and leaves "bc".
    DropFront(Source, Count + 1);
}

}  // namespace

bool MatchKeyword(DecoderState& State, std::string_view Keyword)
{
    // Only a prefix is compared, with no word boundary: "begin" also matches "beginner" and leaves
    // "ner". An empty keyword matches and just strips the blanks.
    TextSpan& Work = State.Work;
    // The first byte decides nearly every line before the full comparison.
    bool Matched = Keyword.empty()
        || (Work.Length >= Keyword.size() && Work.Data[0] == Keyword[0]
            && Work.View().substr(0, Keyword.size()) == Keyword);
    if (Matched)
        DropFront(Work, static_cast<uint32_t>(Keyword.size()));
    uint32_t Blanks = 0;
    while (Blanks < Work.Length && (Work.Data[Blanks] == ' ' || Work.Data[Blanks] == '\t'))
        ++Blanks;
    DropFront(Work, Blanks);
    return Matched;
}

void NextToken(TextSpan& Source, TokenText& Dest)
{
    MoveWhile(Source, Dest, [](char C) { return C != ' '; });
}

void NextNumber(TextSpan& Source, TokenText& Dest)
{
    MoveWhile(Source, Dest, IsDigit);
}

void TakeToken(DecoderState& State)
{
    NextToken(State.Work, State.Token);
}

namespace {

// The number conversion in a signed width of Bits (32 or 64): decimal within its range, or
// "$" and a bit pattern of at most Bits bits. Ok is false and Value 0 on failure.
struct ParsedNumber {
    int64_t Value;
    bool Ok;
};

constexpr ParsedNumber Failed{0, false};

// "$" and hexadecimal digits from Digits on: a pattern of at most Bits bits, read as signed.
ParsedNumber ParseHex(std::string_view Digits, bool Negative, unsigned Bits)
{
    if (Digits.empty())
        return Failed;
    uint64_t Magnitude = 0;
    for (char C : Digits) {
        int Digit = HexValue(C);
        // Tested before the shift, while the top four bits can still be seen; leading zeros
        // therefore never overflow.
        if (Digit < 0 || (Magnitude >> (Bits - 4)) != 0)
            return Failed;
        Magnitude = Magnitude << 4 | static_cast<uint64_t>(Digit);
    }
    // Shifting a 64-bit value by 64 is undefined, hence the separate case.
    const uint64_t Mask = Bits == 64 ? ~uint64_t{0} : (uint64_t{1} << Bits) - 1;
    const uint64_t Sign = uint64_t{1} << (Bits - 1);
    uint64_t Pattern = (Negative ? 0 - Magnitude : Magnitude) & Mask;
    // Extends the sign bit: in 32 bits $FFFFFFFF becomes 7FFFFFFF after the XOR, and subtracting
    // 80000000 gives -1.
    return ParsedNumber{static_cast<int64_t>((Pattern ^ Sign) - Sign), true};
}

// Decimal digits, the value within the signed range of Bits.
ParsedNumber ParseDecimal(std::string_view Digits, bool Negative, unsigned Bits)
{
    if (Digits.empty())
        return Failed;
    const uint64_t MaxMagnitude = uint64_t{1} << (Bits - 1);  // that of the lowest value
    uint64_t Magnitude = 0;
    for (char C : Digits) {
        // Checked before multiplying, so that the product cannot wrap even in 64 bits.
        if (!IsDigit(C) || Magnitude > MaxMagnitude / 10)
            return Failed;
        Magnitude = Magnitude * 10 + static_cast<uint64_t>(C - '0');
        if (Magnitude > MaxMagnitude)
            return Failed;
    }
    // The lowest value has no positive twin: in 32 bits "-2147483648" passes and "2147483648"
    // fails.
    if (!Negative && Magnitude == MaxMagnitude)
        return Failed;
    return ParsedNumber{Negative ? static_cast<int64_t>(0 - Magnitude) : static_cast<int64_t>(Magnitude), true};
}

// Only spaces are skipped, and only in front; a tab or a trailing blank makes the conversion fail.
ParsedNumber ParseNumber(std::string_view Text, unsigned Bits)
{
    size_t At = 0;
    while (At < Text.size() && Text[At] == ' ')
        ++At;
    bool Negative = false;
    if (At < Text.size() && (Text[At] == '+' || Text[At] == '-'))
        Negative = Text[At++] == '-';
    if (At < Text.size() && Text[At] == '$')
        return ParseHex(Text.substr(At + 1), Negative, Bits);
    return ParseDecimal(Text.substr(At), Negative, Bits);
}

}  // namespace

ParsedLong ParseLong(std::string_view Text)
{
    ParsedNumber Parsed = ParseNumber(Text, 32);
    return ParsedLong{static_cast<int32_t>(Parsed.Value), Parsed.Ok};
}

bool TokenToSize(DecoderState& State, int64_t& Dest)
{
    ParsedNumber Parsed = ParseNumber(State.Token.View(), 64);
    Dest = Parsed.Value;
    return Parsed.Ok;
}

bool TokenToLong(DecoderState& State, int32_t& Dest)
{
    ParsedLong Parsed = ParseLong(State.Token.View());
    Dest = Parsed.Value;
    return Parsed.Ok;
}

bool TokenToWord(DecoderState& State, uint16_t& Dest)
{
    ParsedLong Parsed = ParseLong(State.Token.View());
    // "70000" stores 4464 and still returns true.
    Dest = static_cast<uint16_t>(static_cast<uint32_t>(Parsed.Value));
    return Parsed.Ok;
}

namespace {

// A sign and decimal digits, or a sign, "$" and hexadecimal digits, whatever their value.
bool HasNumberForm(std::string_view Text)
{
    size_t At = Text.find_first_not_of(' ');
    if (At == std::string_view::npos)
        return false;
    if (Text[At] == '+' || Text[At] == '-')
        ++At;
    bool Hex = At < Text.size() && Text[At] == '$';
    At += Hex ? 1 : 0;
    // A sign or "$" with no digit after it is not a number.
    if (At == Text.size())
        return false;
    for (; At < Text.size(); ++At)
        if (Hex ? HexValue(Text[At]) < 0 : !IsDigit(Text[At]))
            return false;
    return true;
}

}  // namespace

CountResult TokenToCount(DecoderState& State, uint32_t& Dest)
{
    Dest = 0;
    ParsedLong Parsed = ParseLong(State.Token.View());
    if (Parsed.Ok && Parsed.Value >= 0) {
        Dest = static_cast<uint32_t>(Parsed.Value);
        return CountResult::Ok;
    }
    // "-5" parses but is negative, and "99999999999" fails to parse yet has the form of a number:
    // both are OutOfRange, while "abc" is NotNumber.
    return Parsed.Ok || HasNumberForm(State.Token.View()) ? CountResult::OutOfRange : CountResult::NotNumber;
}

void DeleteFront(DecoderState& State, uint32_t Count)
{
    DropFront(State.Work, Count);
}

uint32_t FindInWork(DecoderState& State, std::string_view Text)
{
    size_t At = State.Work.View().find(Text);
    return At == std::string_view::npos ? 0 : static_cast<uint32_t>(At + 1);
}
