// Small text operations used to build names and console lines.
#pragma once

#include <cstdint>
#include <string_view>

#include "text/FixedText.h"

using NumberBuffer = FixedText<24>;

// Decimal digits, "-" before negative values, no padding.
NumberBuffer NumberText(int64_t Value);
// The decimal text right-aligned in Width characters, the leading blanks replaced by Fill;
// a wider text comes back unpadded. PaddedNumber(7, 3, '0') is "007".
NumberBuffer PaddedNumber(int64_t Value, unsigned Width, char Fill);
// The 32 bits of Value as eight upper-case hexadecimal digits.
FixedText<8> HexLong(int32_t Value);

// Only ASCII letters change; every other byte stays.
template <size_t N>
void ToUpper(FixedText<N>& Text)
{
    for (uint32_t I = 0; I < Text.Length; ++I)
        if (Text.Bytes[I] >= 'a' && Text.Bytes[I] <= 'z')
            Text.Bytes[I] = static_cast<char>(Text.Bytes[I] - 'a' + 'A');
}
template <size_t N>
void ToLower(FixedText<N>& Text)
{
    for (uint32_t I = 0; I < Text.Length; ++I)
        if (Text.Bytes[I] >= 'A' && Text.Bytes[I] <= 'Z')
            Text.Bytes[I] = static_cast<char>(Text.Bytes[I] - 'A' + 'a');
}
template <size_t N>
void PadRight(FixedText<N>& Text, uint32_t Width)
{
    while (Text.Length < Width && Text.Length < N)
        Text.Bytes[Text.Length++] = ' ';
}

// Removes leading, then trailing blanks and tabs.
void TrimBlanks(TextSpan& Text);
bool IsBlankOrTab(char C);

// The length of the well-formed UTF-8 sequence at the start of Text (1 to 4), or 0 when it
// starts with none (a stray continuation byte, an overlong form, a surrogate, a value past
// U+10FFFF, a sequence cut short).
uint32_t Utf8SequenceLength(std::string_view Text);
bool IsValidUtf8(std::string_view Text);
// Text cut to at most Limit bytes; in a text of valid UTF-8 the cut moves back to the start of
// the character it would split.
std::string_view CutText(std::string_view Text, size_t Limit, bool Utf8);

// Name as a terminal may be shown it, into Out (room for Name.size() bytes): every C0
// control and DEL becomes "?", and with Utf8 also every C1 control (U+0080 to U+009F) and
// every byte that starts no well-formed sequence, since a terminal would act on them (move the
// cursor, set its title, answer back). Returns the bytes written, never more than Name.size().
size_t MakeNameSafe(std::string_view Name, bool Utf8, char* Out);

struct NameParts {
    FixedText<67> Directory;  // up to and including the last "\", "/" or ":"
    FixedText<8> Base;        // before the first "." of the rest
    FixedText<4> Extension;   // from that dot on, the dot included
};
// Splits a path. A slash ends a directory like a backslash and a colon, so that no name taken
// from the input can reach outside the current directory. A path of valid UTF-8 is cut at
// character boundaries only.
NameParts SplitName(std::string_view Path);

// The name as the success line shows it: lower case, base padded to 8, a blank where the dot
// was, the whole padded to 12. "README.TXT" gives "readme   txt".
FixedText<12> DisplayName(std::string_view Name);

// True when Line starts with Prefix, given in lower case, letters of Line in either case.
bool StartsWithNoCase(std::string_view Line, std::string_view Prefix);
