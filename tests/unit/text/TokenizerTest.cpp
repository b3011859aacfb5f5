/*
 * Checks number conversion, keyword matching, splitting, searching and front deletion on short
 * texts, mostly through tables of named rows that state the expected result and what must remain
 * of the input. Functions that take their text as an argument run as plain tests; those that work
 * on a decoder state use the fixture, which gives each test a fresh one. Conversions read the
 * state's Token, set by Assign, while matching, searching and token taking work on its Work span,
 * set by SetWork. Rows of one table share the state, so each iteration must set its input again
 * before the call.
 */
#include <gtest/gtest.h>

#include <string>

#include "state/DecoderState.h"
#include "text/Tokenizer.h"

namespace {

// Work points into a buffer of the test, as it points into the reader's block in a run.
class Tokenizer : public ::testing::Test {
protected:
    DecoderState State;
    // Owns the characters State.Work points to. Change it through SetWork only, since any other
    // change may move the characters and leave Work pointing at freed storage.
    std::string Buffer;

    void SetWork(std::string_view Text)
    {
        Buffer.assign(Text);
        // Taken after the assign, because a longer text can make the string allocate anew; a
        // pointer fetched earlier would then dangle.
        State.Work = TextSpan{Buffer.data(), static_cast<uint32_t>(Buffer.size())};
    }
};

// The rows fix where decimal and hex differ. Decimal must fit the signed range, so -2147483648
// passes and 2147483648 does not. Hex after '$' may fill all 32 bits and is taken as a bit
// pattern: $FFFFFFFF is -1, and a minus before it negates that to 1. The sign stands before the
// '$', and of blanks and tabs only leading blanks are skipped.
TEST(ParseLong, Conversions)
{
    struct Case {
        const char* Name;
        // A std::string with its length, because the EmbeddedNul row holds a NUL: as a C string it
        // would end after "1" and convert well. That row's literal is split so that the 2 is not
        // read as part of the octal escape.
        std::string Text;
        bool Ok;
        int32_t Value;
    } Cases[] = {
        {.Name = "Decimal", .Text = "1234", .Ok = true, .Value = 1234},
        {.Name = "Zero", .Text = "0", .Ok = true, .Value = 0},
        {.Name = "LeadingZeros", .Text = "000000000000042", .Ok = true, .Value = 42},
        {.Name = "Plus", .Text = "+7", .Ok = true, .Value = 7},
        {.Name = "Minus", .Text = "-7", .Ok = true, .Value = -7},
        {.Name = "LargestLong", .Text = "2147483647", .Ok = true, .Value = INT32_MAX},
        {.Name = "SmallestLong", .Text = "-2147483648", .Ok = true, .Value = INT32_MIN},
        {.Name = "TwoToThe31", .Text = "2147483648", .Ok = false, .Value = 0},
        {.Name = "BelowSmallest", .Text = "-2147483649", .Ok = false, .Value = 0},
        {.Name = "FarTooLarge", .Text = "99999999999999999999999", .Ok = false, .Value = 0},
        {.Name = "HexLower", .Text = "$ff", .Ok = true, .Value = 255},
        {.Name = "HexMixedCase", .Text = "$aBcD", .Ok = true, .Value = 0xABCD},
        {.Name = "HexAllBits", .Text = "$FFFFFFFF", .Ok = true, .Value = -1},
        {.Name = "HexSignBit", .Text = "$80000000", .Ok = true, .Value = INT32_MIN},
        {.Name = "HexNegated", .Text = "-$10", .Ok = true, .Value = -16},
        {.Name = "HexNegatedAllBits", .Text = "-$FFFFFFFF", .Ok = true, .Value = 1},
        {.Name = "HexPlus", .Text = "+$10", .Ok = true, .Value = 16},
        {.Name = "HexLeadingZeros", .Text = "$0000000000FF", .Ok = true, .Value = 255},
        {.Name = "Hex33Bits", .Text = "$100000000", .Ok = false, .Value = 0},
        {.Name = "HexBadDigit", .Text = "$FG", .Ok = false, .Value = 0},
        {.Name = "HexSignAfterDollar", .Text = "$-1", .Ok = false, .Value = 0},
        {.Name = "LeadingBlanks", .Text = "   12", .Ok = true, .Value = 12},
        {.Name = "BlanksBeforeSign", .Text = "  -12", .Ok = true, .Value = -12},
        {.Name = "LeadingTab", .Text = "\t12", .Ok = false, .Value = 0},
        {.Name = "TrailingBlank", .Text = "12 ", .Ok = false, .Value = 0},
        {.Name = "BlankAfterSign", .Text = "- 12", .Ok = false, .Value = 0},
        {.Name = "TrailingLetter", .Text = "12a", .Ok = false, .Value = 0},
        {.Name = "TwoSigns", .Text = "+-1", .Ok = false, .Value = 0},
        {.Name = "Empty", .Text = "", .Ok = false, .Value = 0},
        {.Name = "OnlyBlanks", .Text = "    ", .Ok = false, .Value = 0},
        {.Name = "PlusAlone", .Text = "+", .Ok = false, .Value = 0},
        {.Name = "MinusAlone", .Text = "-", .Ok = false, .Value = 0},
        {.Name = "DollarAlone", .Text = "$", .Ok = false, .Value = 0},
        {.Name = "MinusDollar", .Text = "-$", .Ok = false, .Value = 0},
        {.Name = "EmbeddedNul", .Text = std::string("1\0" "2", 3), .Ok = false, .Value = 0},
    };
    for (const Case& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        ParsedLong Parsed = ParseLong(Case.Text);
        EXPECT_EQ(Parsed.Ok, Case.Ok);
        // Compared for failing rows too: a failed conversion must give 0, not the digits read so
        // far.
        EXPECT_EQ(Parsed.Value, Case.Value);
    }
}

// Word is Long cut to its low 16 bits: 65948 - 65536 = 412, and -1 becomes 65535. A value too wide
// for 16 bits is no failure, so one Ok serves both calls.
TEST_F(Tokenizer, TokenToLongAndWordStoreWhatTheConversionGives)
{
    struct Case {
        const char* Name;
        const char* Token;
        bool Ok;
        int32_t Long;
        uint16_t Word;
    } Cases[] = {
        {.Name = "Small", .Token = "17", .Ok = true, .Long = 17, .Word = 17},
        {.Name = "MinusOne", .Token = "-1", .Ok = true, .Long = -1, .Word = 65535},
        {.Name = "WrapsAt65536", .Token = "65536", .Ok = true, .Long = 65536, .Word = 0},
        {.Name = "SumPlus65536", .Token = "65948", .Ok = true, .Long = 65948, .Word = 412},
        {.Name = "HexAllBits", .Token = "$FFFFFFFF", .Ok = true, .Long = -1, .Word = 65535},
        {.Name = "Bad", .Token = "1x", .Ok = false, .Long = 0, .Word = 0},
        {.Name = "EmptyToken", .Token = "", .Ok = false, .Long = 0, .Word = 0},
    };
    for (const Case& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Assign(State.Token, Case.Token);
        // No row expects 999, so a conversion that left its output alone on failure would be
        // noticed; the Bad and EmptyToken rows expect 0 to be stored.
        int32_t Long = 999;
        uint16_t Word = 999;
        EXPECT_EQ(TokenToLong(State, Long), Case.Ok);
        // Reads the same token again, so the row also fails if the first conversion used the token
        // up.
        EXPECT_EQ(TokenToWord(State, Word), Case.Ok);
        EXPECT_EQ(Long, Case.Long);
        EXPECT_EQ(Word, Case.Word);
    }
}

// Sizes of checksum lines follow the same rules in 64 bits: a file of 2.5 GiB lists a size
// that no 32-bit conversion takes.
TEST_F(Tokenizer, TokenToSizeTakesSixtyFourBits)
{
    // The same hex text can differ from the 32-bit result: $FFFFFFFF is 4294967295 here, as it
    // does not reach bit 63, and only sixteen F digits give -1. HexTooWide has seventeen digits
    // and needs 65 bits.
    struct Case {
        const char* Name;
        const char* Token;
        bool Ok;
        int64_t Size;
    } Cases[] = {
        {.Name = "TwoAndAHalfGiB", .Token = "2684354560", .Ok = true, .Size = 2684354560},
        {.Name = "Largest", .Token = "9223372036854775807", .Ok = true, .Size = INT64_MAX},
        {.Name = "OnePastLargest", .Token = "9223372036854775808", .Ok = false, .Size = 0},
        {.Name = "Smallest", .Token = "-9223372036854775808", .Ok = true, .Size = INT64_MIN},
        {.Name = "TwentyDigits", .Token = "99999999999999999999", .Ok = false, .Size = 0},
        {.Name = "HexAllBits", .Token = "$FFFFFFFFFFFFFFFF", .Ok = true, .Size = -1},
        {.Name = "HexThirtyTwoBits", .Token = "$FFFFFFFF", .Ok = true, .Size = 4294967295},
        {.Name = "HexTooWide", .Token = "$10000000000000000", .Ok = false, .Size = 0},
        {.Name = "LeadingBlanks", .Token = "  12", .Ok = true, .Size = 12},
        {.Name = "Bad", .Token = "12x", .Ok = false, .Size = 0},
    };
    for (const Case& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Assign(State.Token, Case.Token);
        int64_t Size = 999;
        EXPECT_EQ(TokenToSize(State, Size), Case.Ok);
        EXPECT_EQ(Size, Case.Size);
    }
}

// The keyword is compared with the line as it stands, before any trimming. A match removes the
// keyword and then the blanks and tabs after it: "begin \t 644 x" loses "begin ", then "\t ",
// leaving "644 x". No word boundary is checked, so "end" matches "endless"; a keyword that needs
// one carries its own blank, as "begin " does.
TEST_F(Tokenizer, MatchKeyword)
{
    struct Case {
        const char* Name;
        const char* Line;
        const char* Keyword;
        bool Matched;
        // What Work must hold after the call, matched or not, since a mismatch also strips leading
        // blanks and tabs.
        const char* Rest;
    } Cases[] = {
        {.Name = "Begin", .Line = "begin 644 a.b", .Keyword = "begin ", .Matched = true, .Rest = "644 a.b"},
        // The indented line does not match, but loses its indentation for the next test.
        {.Name = "IndentedBegin", .Line = "  begin 644 a.b", .Keyword = "begin ", .Matched = false,
         .Rest = "begin 644 a.b"},
        {.Name = "TabIndented", .Line = "\t \tsection 1", .Keyword = "begin ", .Matched = false, .Rest = "section 1"},
        {.Name = "KeywordBlankMissing", .Line = "begin", .Keyword = "begin ", .Matched = false, .Rest = "begin"},
        {.Name = "ShorterThanKeyword", .Line = "beg", .Keyword = "begin ", .Matched = false, .Rest = "beg"},
        {.Name = "CaseSensitive", .Line = "BEGIN 644 a.b", .Keyword = "begin ", .Matched = false,
         .Rest = "BEGIN 644 a.b"},
        {.Name = "EndAlone", .Line = "end", .Keyword = "end", .Matched = true, .Rest = ""},
        {.Name = "Endless", .Line = "endless", .Keyword = "end", .Matched = true, .Rest = "less"},
        {.Name = "EndOfFile", .Line = "end of file", .Keyword = "end", .Matched = true, .Rest = "of file"},
        {.Name = "BlanksAndTabsAfterKeyword", .Line = "begin \t 644 x", .Keyword = "begin ", .Matched = true,
         .Rest = "644 x"},
        {.Name = "TrailingBlanksStay", .Line = "end  x \t ", .Keyword = "end", .Matched = true, .Rest = "x \t "},
        {.Name = "OnlyBlanksAfter", .Line = "end \t ", .Keyword = "end", .Matched = true, .Rest = ""},
        {.Name = "EmptyLine", .Line = "", .Keyword = "end", .Matched = false, .Rest = ""},
        {.Name = "BlankLine", .Line = "   ", .Keyword = "end", .Matched = false, .Rest = ""},
        // The first byte alone is no match, nor a line that differs only in the last byte.
        {.Name = "FirstByteOnly", .Line = "b", .Keyword = "begin ", .Matched = false, .Rest = "b"},
        {.Name = "LastByteDiffers", .Line = "begin_644", .Keyword = "begin ", .Matched = false,
         .Rest = "begin_644"},
        {.Name = "EmptyKeyword", .Line = " x", .Keyword = "", .Matched = true, .Rest = "x"},
    };
    for (const Case& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        SetWork(Case.Line);
        EXPECT_EQ(MatchKeyword(State, Case.Keyword), Case.Matched);
        EXPECT_EQ(State.Work.View(), Case.Rest);
    }
}

TEST_F(Tokenizer, IndentedKeywordMatchesOnSecondTry)
{
    SetWork("  begin 644 a.b");
    // This failed try is what removes the two blanks. Without it the next call would find the line
    // still indented and fail, as in the IndentedBegin row above, so the order in which keywords
    // are tried matters for indented lines.
    EXPECT_FALSE(MatchKeyword(State, "end"));
    EXPECT_TRUE(MatchKeyword(State, "begin "));
    EXPECT_EQ(State.Work.View(), "644 a.b");
}

// Blanks and tabs are trimmed from both ends of the source, but only a blank ends a token; a tab
// inside stays part of it. A token keeps at most 255 characters and the excess is lost: of 300
// x's, 45 appear neither in the token nor in the rest.
TEST(NextToken, Splitting)
{
    struct Case {
        const char* Name;
        std::string Source;
        std::string Token;
        std::string Rest;
    } Cases[] = {
        {.Name = "TwoWords", .Source = "a b", .Token = "a", .Rest = "b"},
        {.Name = "OneWord", .Source = "abc", .Token = "abc", .Rest = ""},
        {.Name = "Trimmed", .Source = " \t a b \t", .Token = "a", .Rest = "b"},
        // Only the one separating blank is dropped; the next call trims the rest.
        {.Name = "SeveralBlanks", .Source = "a   b", .Token = "a", .Rest = "  b"},
        {.Name = "TabInsideToken", .Source = "a\tb c", .Token = "a\tb", .Rest = "c"},
        {.Name = "Empty", .Source = "", .Token = "", .Rest = ""},
        {.Name = "OnlyBlanks", .Source = " \t  ", .Token = "", .Rest = ""},
        {.Name = "LongTokenCut", .Source = std::string(300, 'x') + " y", .Token = std::string(255, 'x'), .Rest = "y"},
    };
    for (Case& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TextSpan Source{Case.Source.data(), static_cast<uint32_t>(Case.Source.size())};
        TokenText Token;
        // Old content shows whether the token is cleared when there is nothing to take, as the
        // Empty and OnlyBlanks rows expect.
        Assign(Token, "stale");
        NextToken(Source, Token);
        EXPECT_EQ(Token.View(), Case.Token);
        EXPECT_EQ(Source.View(), Case.Rest);
    }
}

// Takes the digits at the front after trimming, then drops one character, whatever it is. So "x12"
// gives no digits yet loses its x, and "12a" leaves nothing; the caller cannot tell from the rest
// which separator stood there.
TEST(NextNumber, Splitting)
{
    struct Case {
        const char* Name;
        std::string Source;
        std::string Digits;
        std::string Rest;
    } Cases[] = {
        {.Name = "SlashPair", .Source = "1234/5678", .Digits = "1234", .Rest = "5678"},
        {.Name = "LetterIsDroppedAsSeparator", .Source = "12a", .Digits = "12", .Rest = ""},
        {.Name = "NoLeadingDigit", .Source = "x12", .Digits = "", .Rest = "12"},
        {.Name = "SignIsNoDigit", .Source = "+1/2", .Digits = "", .Rest = "1/2"},
        {.Name = "OnlyDigits", .Source = "12", .Digits = "12", .Rest = ""},
        {.Name = "Trimmed", .Source = "  12 34", .Digits = "12", .Rest = "34"},
        {.Name = "Empty", .Source = "", .Digits = "", .Rest = ""},
    };
    for (Case& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TextSpan Source{Case.Source.data(), static_cast<uint32_t>(Case.Source.size())};
        TokenText Digits;
        Assign(Digits, "stale");
        NextNumber(Source, Digits);
        EXPECT_EQ(Digits.View(), Case.Digits);
        EXPECT_EQ(Source.View(), Case.Rest);
    }
}

TEST_F(Tokenizer, TakeTokenWalksTheLine)
{
    // The two blanks after 644 test the hand-over between calls: the first call drops one, the
    // second trims the other instead of returning an empty token for it.
    SetWork("644  name.txt\textra tail");
    TakeToken(State);
    EXPECT_EQ(State.Token.View(), "644");
    TakeToken(State);
    EXPECT_EQ(State.Token.View(), "name.txt\textra");
    TakeToken(State);
    EXPECT_EQ(State.Token.View(), "tail");
    EXPECT_TRUE(State.Work.Empty());
    // A call on a used-up line must clear Token rather than leave "tail" there, so an empty token
    // marks the end of the line.
    TakeToken(State);
    EXPECT_EQ(State.Token.View(), "");
}

TEST_F(Tokenizer, FindInWork)
{
    struct Case {
        const char* Name;
        const char* Work;
        const char* Text;
        // Counted from 1, which leaves 0 free for "not found": in "the file a.b" four characters
        // precede the match, giving 5. A match inside a word counts as well, hence 2 for "xfile
        // file".
        uint32_t Position;
    } Cases[] = {
        {.Name = "AtStart", .Work = "file a.b", .Text = "file", .Position = 1},
        {.Name = "Inside", .Work = "the file a.b", .Text = "file", .Position = 5},
        {.Name = "FirstOfTwo", .Work = "xfile file", .Text = "file", .Position = 2},
        {.Name = "Absent", .Work = "a.b", .Text = "file", .Position = 0},
        {.Name = "CaseSensitive", .Work = "FILE a", .Text = "file", .Position = 0},
        {.Name = "CutShort", .Work = "fil", .Text = "file", .Position = 0},
    };
    for (const Case& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        SetWork(Case.Work);
        EXPECT_EQ(FindInWork(State, Case.Text), Case.Position);
        // Searching must not consume or trim anything, unlike MatchKeyword.
        EXPECT_EQ(State.Work.View(), Case.Work);
    }
}

// Each step works on what the one before left, so the calls cannot be reordered without changing
// the expected texts.
TEST_F(Tokenizer, DeleteFront)
{
    SetWork("abcdef");
    DeleteFront(State, 0);
    EXPECT_EQ(State.Work.View(), "abcdef");
    DeleteFront(State, 2);
    EXPECT_EQ(State.Work.View(), "cdef");
    // Only four characters remain here. A count past the end must empty the span; a plain
    // subtraction, 4 - 200, would wrap around in an unsigned length.
    DeleteFront(State, 200);
    EXPECT_EQ(State.Work.View(), "");
    DeleteFront(State, 1);
    EXPECT_EQ(State.Work.View(), "");
}

}  // namespace
