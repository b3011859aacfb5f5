// The working-line tokenizer: header and checksum lines are parsed by consuming Work from the
// front. A keyword is matched and cut off, blank-separated tokens are taken into Token, digit
// runs are split off, and the pieces are converted to numbers.
#pragma once

#include <cstdint>
#include <string_view>

#include "text/FixedText.h"

struct DecoderState;

using TokenText = FixedText<255>;

// True when Work begins with Keyword (case-sensitive); the keyword is then cut off. Matched or
// not, leading blanks and tabs are removed from Work afterwards.
bool MatchKeyword(DecoderState& State, std::string_view Keyword);
// Trims Source, then moves everything up to the first blank into Dest and drops that blank.
// Tabs inside a token do not end it.
void NextToken(TextSpan& Source, TokenText& Dest);
// Like NextToken, but moves the leading decimal digits and drops the one character after them,
// whatever it is ("1234/5678" gives "1234" and leaves "5678").
void NextNumber(TextSpan& Source, TokenText& Dest);
// NextToken(Work, Token).
void TakeToken(DecoderState& State);

struct ParsedLong {
    int32_t Value;  // 0 on failure
    bool Ok;
};
// Leading blanks, an optional sign, then decimal digits (within 32-bit signed range) or "$"
// and hexadecimal digits (any 32-bit pattern); the whole text must be consumed.
ParsedLong ParseLong(std::string_view Text);
// ParseLong(Token) into Dest (0 on failure).
bool TokenToLong(DecoderState& State, int32_t& Dest);
// The same rules in 64 bits, for the sizes of checksum lines: a file of 2 GiB and more has
// a size that does not fit in 32.
bool TokenToSize(DecoderState& State, int64_t& Dest);
// The same, storing the low 16 bits with no range check ("-1" stores 65535).
bool TokenToWord(DecoderState& State, uint16_t& Dest);

// A count of sections, read whole: a number of the forms above from 0 to 2^31 - 1. A number
// outside that range (negative, or too long for 32 bits) is OutOfRange rather than
// NotNumber, so that a header with such a total fails instead of reading it as a word.
enum class CountResult : uint8_t { Ok, NotNumber, OutOfRange };
// Dest is 0 unless the result is Ok.
CountResult TokenToCount(DecoderState& State, uint32_t& Dest);

// Deletes Count characters (at most all) from the front of Work.
void DeleteFront(DecoderState& State, uint32_t Count);
// Position (from 1) of the first occurrence of Text in Work; 0 when absent.
uint32_t FindInWork(DecoderState& State, std::string_view Text);
