#include "text/Tokenizer.h"

#include "app/DecoderState.h"
#include "text/TextOps.h"

namespace {

void DropFront(TextSpan& Text, uint32_t Count)
{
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
    Dest.Length = 0;
    TrimBlanks(Source);
    if (Source.Empty())
        return;
    uint32_t Count = 0;
    while (Count < Source.Length && KeepChar(Source.Data[Count]))
        ++Count;
    Assign(Dest, std::string_view(Source.Data, Count));
    DropFront(Source, Count + 1);
}

}  // namespace

bool MatchKeyword(DecoderState& State, std::string_view Keyword)
{
    TextSpan& Work = State.Work;
    bool Matched = Work.View().substr(0, Keyword.size()) == Keyword;
    if (Matched)
        DropFront(Work, static_cast<uint32_t>(Keyword.size()));
    while (Work.Length > 0 && IsBlankOrTab(Work.Data[0]))
        DropFront(Work, 1);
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

ParsedLong ParseLong(std::string_view Text)
{
    constexpr ParsedLong Failed{0, false};
    size_t At = 0;
    while (At < Text.size() && Text[At] == ' ')
        ++At;
    bool Negative = false;
    if (At < Text.size() && (Text[At] == '+' || Text[At] == '-'))
        Negative = Text[At++] == '-';
    if (At >= Text.size())
        return Failed;

    if (Text[At] == '$') {
        if (++At >= Text.size())
            return Failed;
        uint64_t Bits = 0;
        for (; At < Text.size(); ++At) {
            int Digit = HexValue(Text[At]);
            if (Digit < 0)
                return Failed;
            Bits = Bits << 4 | static_cast<uint64_t>(Digit);
            if (Bits > 0xFFFFFFFFu)
                return Failed;
        }
        uint32_t Pattern = static_cast<uint32_t>(Bits);
        if (Negative)
            Pattern = 0u - Pattern;
        return ParsedLong{static_cast<int32_t>(Pattern), true};
    }

    int64_t Magnitude = 0;
    size_t First = At;
    for (; At < Text.size(); ++At) {
        if (!IsDigit(Text[At]))
            return Failed;
        Magnitude = Magnitude * 10 + (Text[At] - '0');
        if (Magnitude > int64_t{2147483648})
            return Failed;
    }
    if (At == First)
        return Failed;
    int64_t Value = Negative ? -Magnitude : Magnitude;
    if (Value > INT32_MAX)
        return Failed;
    return ParsedLong{static_cast<int32_t>(Value), true};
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
    Dest = static_cast<uint16_t>(static_cast<uint32_t>(Parsed.Value));
    return Parsed.Ok;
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
