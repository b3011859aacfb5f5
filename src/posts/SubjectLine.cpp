#include "posts/SubjectLine.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr uint32_t MaxNumber = 0x7FFFFFFF;

bool IsDigit(char C)
{
    return C >= '0' && C <= '9';
}

bool IsBlank(char C)
{
    return C == ' ' || C == '\t';
}

char Lower(char C)
{
    return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C;
}

// Whether Text at At starts with Word, in any case.
bool StartsWithWord(std::string_view Text, size_t At, std::string_view Word)
{
    if (Text.size() - At < Word.size())
        return false;
    for (size_t I = 0; I < Word.size(); ++I)
        if (Lower(Text[At + I]) != Word[I])
            return false;
    return true;
}

size_t SkipBlanks(std::string_view Text, size_t At)
{
    while (At < Text.size() && IsBlank(Text[At]))
        ++At;
    return At;
}

// A run of digits at At, leading zeros allowed; Value stays above MaxNumber when it is too big.
// Returns the position after it, or At when there is none.
size_t TakeNumber(std::string_view Text, size_t At, uint64_t& Value)
{
    Value = 0;
    while (At < Text.size() && IsDigit(Text[At])) {
        if (Value <= MaxNumber)
            Value = Value * 10 + static_cast<uint64_t>(Text[At] - '0');
        ++At;
    }
    return At;
}

struct Designation {
    size_t Start = 0;  // where it begins in the Subject
    size_t End = 0;    // one past where it ends
    uint64_t Part = 0;
    uint64_t Total = 0;
};

// "(n/m)" or "[n/m]" at At, blanks allowed around the numbers.
bool Bracketed(std::string_view Text, size_t At, Designation& Out)
{
    char Close = Text[At] == '(' ? ')' : Text[At] == '[' ? ']' : 0;
    if (Close == 0)
        return false;
    size_t I = SkipBlanks(Text, At + 1);
    size_t After = TakeNumber(Text, I, Out.Part);
    if (After == I)
        return false;
    I = SkipBlanks(Text, After);
    if (I >= Text.size() || Text[I] != '/')
        return false;
    I = SkipBlanks(Text, I + 1);
    After = TakeNumber(Text, I, Out.Total);
    if (After == I)
        return false;
    I = SkipBlanks(Text, After);
    if (I >= Text.size() || Text[I] != Close)
        return false;
    Out.Start = At;
    Out.End = I + 1;
    return true;
}

bool WordEnds(std::string_view Text, size_t At)
{
    return At == Text.size() || !((Text[At] >= 'a' && Text[At] <= 'z') || (Text[At] >= 'A' && Text[At] <= 'Z')
                                  || IsDigit(Text[At]) || Text[At] == '/');
}

// "n/m" standing alone as a word, or "n of m" and "part n of m" (in any case), at At, where a
// word starts.
bool Worded(std::string_view Text, size_t At, Designation& Out)
{
    size_t After = TakeNumber(Text, At, Out.Part);
    if (After == At)
        return false;
    if (After < Text.size() && Text[After] == '/') {
        size_t End = TakeNumber(Text, After + 1, Out.Total);
        if (End == After + 1 || !WordEnds(Text, End))
            return false;
        Out.Start = At;
        Out.End = End;
        return true;
    }
    size_t I = SkipBlanks(Text, After);
    if (I == After || !StartsWithWord(Text, I, "of"))
        return false;
    size_t Number = SkipBlanks(Text, I + 2);
    if (Number == I + 2)
        return false;
    size_t End = TakeNumber(Text, Number, Out.Total);
    if (End == Number || !WordEnds(Text, End))
        return false;
    Out.Start = At;
    Out.End = End;
    // "part" before it belongs to the designation, not to the name.
    size_t Back = At;
    while (Back > 0 && IsBlank(Text[Back - 1]))
        --Back;
    if (Back < At && Back >= 4 && StartsWithWord(Text, Back - 4, "part") && (Back == 4 || WordEnds(Text, Back - 5)))
        Out.Start = Back - 4;
    return true;
}

bool WordStarts(std::string_view Text, size_t At)
{
    return At == 0 || IsBlank(Text[At - 1]) || Text[At - 1] == '-' || Text[At - 1] == ',';
}

// Whether Text holds a decimal digit, 8 bytes at a time: a byte is one when it is below 10
// once '0' is taken out of its bits (the test for a byte below 10 is exact for any word).
bool HoldsDigit(std::string_view Text)
{
    constexpr uint64_t Ones = 0x0101010101010101u;
    size_t At = 0;
    for (; At + 8 <= Text.size(); At += 8) {
        uint64_t Word;
        std::memcpy(&Word, Text.data() + At, sizeof Word);
        uint64_t Shifted = Word ^ (Ones * '0');
        if (((Shifted - Ones * 10) & ~Shifted & (Ones * 0x80)) != 0)
            return true;
    }
    for (; At < Text.size(); ++At)
        if (IsDigit(Text[At]))
            return true;
    return false;
}

// The last designation in Text, by where it starts.
bool LastDesignation(std::string_view Text, Designation& Last, bool Plain)
{
    // Every designation holds a number: most Subject lines of a mailbox hold none.
    if (!Plain && !HoldsDigit(Text))
        return false;
    bool Found = false;
    for (size_t At = 0; At < Text.size(); ++At) {
        Designation Here;
        if (Bracketed(Text, At, Here) || (IsDigit(Text[At]) && WordStarts(Text, At) && Worded(Text, At, Here))) {
            Last = Here;
            Found = true;
        }
    }
    return Found;
}

bool IsWrapping(char C)
{
    return C == '"' || C == '\'' || C == '(' || C == ')' || C == '[' || C == ']' || C == '<' || C == '>'
        || C == ',' || C == ';' || C == ':' || C == '.';
}

std::string_view TrimBlanks(std::string_view Text)
{
    while (!Text.empty() && IsBlank(Text.front()))
        Text.remove_prefix(1);
    while (!Text.empty() && IsBlank(Text.back()))
        Text.remove_suffix(1);
    return Text;
}

// The first non-empty quoted name.
bool QuotedName(std::string_view Text, std::string_view& Name)
{
    size_t Open = Text.find('"');
    while (Open != std::string_view::npos) {
        size_t Close = Text.find('"', Open + 1);
        if (Close == std::string_view::npos)
            return false;
        std::string_view Inside = TrimBlanks(Text.substr(Open + 1, Close - Open - 1));
        if (!Inside.empty()) {
            Name = Inside;
            return true;
        }
        Open = Text.find('"', Close + 1);
    }
    return false;
}

// The last blank-separated word before End that holds a dot, without the punctuation around it.
bool DottedWord(std::string_view Text, size_t End, std::string_view& Name)
{
    std::string_view Before = Text.substr(0, End);
    size_t At = Before.size();
    while (At > 0) {
        while (At > 0 && IsBlank(Before[At - 1]))
            --At;
        size_t WordEnd = At;
        while (At > 0 && !IsBlank(Before[At - 1]))
            --At;
        std::string_view Word = Before.substr(At, WordEnd - At);
        while (!Word.empty() && IsWrapping(Word.front()))
            Word.remove_prefix(1);
        // A dash may join the designation to the name ("holiday.zip-2/3"): not the name's.
        while (!Word.empty() && (IsWrapping(Word.back()) || Word.back() == '-'))
            Word.remove_suffix(1);
        if (Word.find('.') != std::string_view::npos) {
            Name = Word;
            return true;
        }
    }
    return false;
}

// The Subject without the designation and the reply prefixes before it, trimmed.
void RestOfSubject(std::string_view Text, const Designation& D, FixedText<255>& Name)
{
    std::string_view Head = TrimBlanks(Text.substr(0, D.Start));
    // A dash or a comma before the designation joins it to the name.
    while (!Head.empty() && (Head.back() == '-' || Head.back() == ','))
        Head = TrimBlanks(Head.substr(0, Head.size() - 1));
    for (;;) {
        if (StartsWithWord(Head, 0, "re:"))
            Head = TrimBlanks(Head.substr(3));
        else if (StartsWithWord(Head, 0, "fwd:"))
            Head = TrimBlanks(Head.substr(4));
        else
            break;
    }
    std::string_view Tail = TrimBlanks(Text.substr(D.End));
    Assign(Name, Head);
    if (!Head.empty() && !Tail.empty())
        Append(Name, " ");
    Append(Name, Tail);
}

}  // namespace

bool ParseSubjectPart(std::string_view Text, SubjectPart& Out, bool Plain)
{
    Designation D;
    if (!LastDesignation(Text, D, Plain))
        return false;
    if (D.Total < 2 || D.Total > MaxNumber || D.Part < 1 || D.Part > D.Total)
        return false;
    std::string_view Name;
    if (QuotedName(Text, Name) || DottedWord(Text, D.Start, Name))
        Assign(Out.Name, Name);
    else
        RestOfSubject(Text, D, Out.Name);
    if (Out.Name.Length == 0)
        return false;
    Out.Part = static_cast<uint32_t>(D.Part);
    Out.Total = static_cast<uint32_t>(D.Total);
    return true;
}

bool IsSubjectLine(std::string_view Line)
{
    return StartsWithWord(Line, 0, "subject:");
}

bool IsMailboxSeparator(std::string_view Line)
{
    return Line.substr(0, 5) == "From ";
}
