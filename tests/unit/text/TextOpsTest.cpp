/*
 * Runs the text helpers over tables of cases, mostly one call and one comparison for each row,
 * with SCOPED_TRACE naming the row that failed. The results are short texts of fixed capacity, so
 * many rows sit on a limit: a full field, a cut name, the smallest integer. The UTF-8 length
 * function is also compared with a second implementation written here, ReferenceLength, over
 * millions of byte sequences. SplitName and DisplayName belong together, as the display form shows
 * the same base and extension in lower case and padded.
 */
#include <gtest/gtest.h>

#include <string>

#include "text/TextOps.h"

namespace {

TEST(TextOps, NumberText)
{
    // INT64_MIN has no positive counterpart in 64 bits, so code that negates the value before
    // taking its digits would overflow on that row.
    struct Case {
        const char* Name;
        int64_t Value;
        const char* Expected;
    } Cases[] = {
        {.Name = "Zero", .Value = 0, .Expected = "0"},
        {.Name = "Positive", .Value = 4096, .Expected = "4096"},
        {.Name = "Negative", .Value = -16, .Expected = "-16"},
        {.Name = "SmallestLong", .Value = INT32_MIN, .Expected = "-2147483648"},
        {.Name = "BeyondLong", .Value = int64_t{1} << 40, .Expected = "1099511627776"},
        {.Name = "SmallestInt64", .Value = INT64_MIN, .Expected = "-9223372036854775808"},
    };
    for (const Case& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        EXPECT_EQ(NumberText(Case.Value).View(), Case.Expected);
    }
}

TEST(TextOps, PaddedNumber)
{
    struct Case {
        const char* Name;
        int64_t Value;
        // A least width, not a limit: 7 in a field of 3 becomes "007", while 1000 has four digits
        // and is kept whole.
        unsigned Width;
        char Fill;
        const char* Expected;
    } Cases[] = {
        {.Name = "OneDigit", .Value = 7, .Width = 3, .Fill = '0', .Expected = "007"},
        {.Name = "TwoDigits", .Value = 42, .Width = 3, .Fill = '0', .Expected = "042"},
        {.Name = "Exact", .Value = 999, .Width = 3, .Fill = '0', .Expected = "999"},
        {.Name = "WiderThanField", .Value = 1000, .Width = 3, .Fill = '0', .Expected = "1000"},
        {.Name = "Zero", .Value = 0, .Width = 3, .Fill = '0', .Expected = "000"},
        {.Name = "OtherFill", .Value = 5, .Width = 4, .Fill = '*', .Expected = "***5"},
        {.Name = "BlankFill", .Value = 5, .Width = 2, .Fill = ' ', .Expected = " 5"},
        // Right-aligned with blanks, then the leading blanks replaced: the sign stays inside.
        {.Name = "Negative", .Value = -5, .Width = 3, .Fill = '0', .Expected = "0-5"},
        {.Name = "WidthZero", .Value = 12, .Width = 0, .Fill = '0', .Expected = "12"},
    };
    for (const Case& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        EXPECT_EQ(PaddedNumber(Case.Value, Case.Width, Case.Fill).View(), Case.Expected);
    }
}

TEST(TextOps, HexLong)
{
    struct Case {
        const char* Name;
        // The argument is signed but its bits are what is written, always as eight digits: -1
        // gives "FFFFFFFF", with no minus sign.
        int32_t Value;
        const char* Expected;
    } Cases[] = {
        {.Name = "Zero", .Value = 0, .Expected = "00000000"},
        {.Name = "Byte", .Value = 255, .Expected = "000000FF"},
        {.Name = "MinusOne", .Value = -1, .Expected = "FFFFFFFF"},
        {.Name = "AllDigits", .Value = 0x1234ABCD, .Expected = "1234ABCD"},
        {.Name = "SignBitOnly", .Value = INT32_MIN, .Expected = "80000000"},
        {.Name = "HighNibbleCounts", .Value = static_cast<int32_t>(0xDEADFB0Cu), .Expected = "DEADFB0C"},
    };
    for (const Case& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        EXPECT_EQ(HexLong(Case.Value).View(), Case.Expected);
    }
}

TEST(TextOps, CaseChangesOnlyAsciiLetters)
{
    FixedText<16> Text;
    // The characters @ [ ` { stand directly before and after the two letter ranges, so a bound
    // that is off by one changes one of them. 0xE4 and 0xC4 differ by 0x20, as a small and a
    // capital ASCII letter do, and must stay as they are.
    Assign(Text, "aZ\x84\xE4@[`{09");
    ToUpper(Text);
    EXPECT_EQ(Text.View(), "AZ\x84\xE4@[`{09");
    Assign(Text, "aZ\x8E\xC4@[`{09");
    ToLower(Text);
    EXPECT_EQ(Text.View(), "az\x8E\xC4@[`{09");
}

TEST(TextOps, PadRightStopsAtWidthAndCapacity)
{
    FixedText<6> Text;
    Assign(Text, "ab");
    PadRight(Text, 4);
    EXPECT_EQ(Text.View(), "ab  ");
    // A width below the present length of 4 must not shorten the text.
    PadRight(Text, 3);
    EXPECT_EQ(Text.View(), "ab  ");
    // Width 10 is more than the 6 characters the text can hold, so padding ends at 6: "ab" and
    // four blanks.
    PadRight(Text, 10);
    EXPECT_EQ(Text.View(), "ab    ");
}

TEST(TextOps, TrimBlanks)
{
    struct Case {
        const char* Name;
        std::string Input;
        std::string Expected;
    } Cases[] = {
        {.Name = "Nothing", .Input = "abc", .Expected = "abc"},
        {.Name = "Empty", .Input = "", .Expected = ""},
        {.Name = "BothEnds", .Input = "  a b  ", .Expected = "a b"},
        {.Name = "TabsToo", .Input = "\t \ta\tb \t", .Expected = "a\tb"},
        {.Name = "OnlyBlanksAndTabs", .Input = " \t \t ", .Expected = ""},
        {.Name = "FullLineOfBlanks", .Input = std::string(255, ' '), .Expected = ""},
        {.Name = "OtherControlsStay", .Input = "\r a \n", .Expected = "\r a \n"},
    };
    for (Case& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // The span refers to the characters of Case.Input, which is why the loop variable is not
        // const. The result is read from the span, as the string keeps its old length.
        TextSpan Text{Case.Input.data(), static_cast<uint32_t>(Case.Input.size())};
        TrimBlanks(Text);
        EXPECT_EQ(Text.View(), Case.Expected);
    }
}

// The directory runs through the last separator, and a drive's colon counts as one. The extension
// starts at the first dot after it and keeps at most 4 characters with the dot; the base keeps at
// most 8. So "ARCHIVE.TAR.GZ" gives "ARCHIVE" and ".TAR", and the three parts joined need not give
// the path back.
TEST(TextOps, SplitName)
{
    struct Case {
        const char* Name;
        const char* Path;
        const char* Directory;
        const char* Base;
        const char* Extension;
    } Cases[] = {
        {.Name = "Plain", .Path = "README.TXT", .Directory = "", .Base = "README", .Extension = ".TXT"},
        {.Name = "DriveAndFolders", .Path = "C:\\IN\\ARCHIVE.TAR.GZ", .Directory = "C:\\IN\\",
         .Base = "ARCHIVE", .Extension = ".TAR"},
        {.Name = "LongBase", .Path = "VERYLONGNAME.TXT", .Directory = "", .Base = "VERYLONG",
         .Extension = ".TXT"},
        {.Name = "DriveOnly", .Path = "A:FILE.DAT", .Directory = "A:", .Base = "FILE", .Extension = ".DAT"},
        {.Name = "NoExtension", .Path = "NOEXT", .Directory = "", .Base = "NOEXT", .Extension = ""},
        {.Name = "DotAlone", .Path = "NAME.", .Directory = "", .Base = "NAME", .Extension = "."},
        {.Name = "LeadingDot", .Path = ".PROFILE", .Directory = "", .Base = "", .Extension = ".PRO"},
        {.Name = "Empty", .Path = "", .Directory = "", .Base = "", .Extension = ""},
        // A slash ends a directory like a backslash, so that no name can leave the folder.
        {.Name = "Slash", .Path = "a/b", .Directory = "a/", .Base = "b", .Extension = ""},
        {.Name = "AbsolutePath", .Path = "/etc/passwd", .Directory = "/etc/", .Base = "passwd", .Extension = ""},
        {.Name = "ParentFolder", .Path = "../x.y", .Directory = "../", .Base = "x", .Extension = ".y"},
        {.Name = "DotDotAlone", .Path = "..", .Directory = "", .Base = "", .Extension = ".."},
        {.Name = "MixedSeparators", .Path = "c:\\dir/sub\\f.txt", .Directory = "c:\\dir/sub\\", .Base = "f",
         .Extension = ".txt"},
        {.Name = "SlashAfterBackslash", .Path = "a\\b/c.d", .Directory = "a\\b/", .Base = "c", .Extension = ".d"},
        {.Name = "DotInFolderOnly", .Path = "DIR.X\\FILE", .Directory = "DIR.X\\", .Base = "FILE", .Extension = ""},
        {.Name = "TrailingSeparator", .Path = "DIR\\", .Directory = "DIR\\", .Base = "", .Extension = ""},
    };
    for (const Case& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        NameParts Parts = SplitName(Case.Path);
        EXPECT_EQ(Parts.Directory.View(), Case.Directory);
        EXPECT_EQ(Parts.Base.View(), Case.Base);
        EXPECT_EQ(Parts.Extension.View(), Case.Extension);
    }
}

// A name of valid UTF-8 is cut before the character a cut would split; any other name is
// cut by bytes, as before.
TEST(TextOps, SplitNameCutsUtf8AtCharacterBoundaries)
{
    // The limits of 8 and 4 count bytes. In the first row "rapport" takes 7 and the next character
    // would take bytes 8 and 9, so the base ends after 7; in the second row such a character ends
    // exactly at byte 8 and stays. Some literals are split because a hex escape goes on as long as
    // hex digits follow, and would take in the "e".
    struct Case {
        const char* Name;
        const char* Path;
        const char* Base;
        const char* Extension;
    } Cases[] = {
        {.Name = "TwoByteAcrossTheCut", .Path = "rapport\xC3\xA9" "e.pdf", .Base = "rapport", .Extension = ".pdf"},
        {.Name = "TwoByteEndingAtTheCut", .Path = "abcdef\xC3\xA9.txt", .Base = "abcdef\xC3\xA9", .Extension = ".txt"},
        {.Name = "ExtensionOfTwoByteLetters", .Path = "daten.\xC3\xA4\xC3\xB6\xC3\xBC", .Base = "daten",
         .Extension = ".\xC3\xA4"},
        {.Name = "ThreeByte", .Path = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt", .Base = "\xE6\x97\xA5\xE6\x9C\xAC",
         .Extension = ".txt"},
        {.Name = "FourByte", .Path = "ab\xF0\x9F\x98\x80\xF0\x9F\x98\x80.t\xF0\x9F\x98\x80",
         .Base = "ab\xF0\x9F\x98\x80", .Extension = ".t"},
        {.Name = "Latin1IsCutByBytes", .Path = "rapport\xE9" "e.pdf", .Base = "rapport\xE9", .Extension = ".pdf"},
        {.Name = "CodePage437IsCutByBytes", .Path = "r\x82sum\x82s-long.txt", .Base = "r\x82sum\x82s-",
         .Extension = ".txt"},
        // One invalid byte anywhere makes the whole name bytes.
        {.Name = "InvalidElsewhere", .Path = "rapport\xC3\xA9" "e.pd\xFF", .Base = "rapport\xC3",
         .Extension = ".pd\xFF"},
    };
    for (const Case& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        NameParts Parts = SplitName(Case.Path);
        EXPECT_EQ(Parts.Base.View(), Case.Base);
        EXPECT_EQ(Parts.Extension.View(), Case.Extension);
    }
}

// The well-formed sequences rebuilt from their rule: decode the bits, then the value must need
// exactly that many bytes, be no surrogate and not pass U+10FFFF.
uint32_t ReferenceLength(const uint8_t* Bytes, size_t Count)
{
    // A result of 0 means that no well-formed sequence starts here. Bytes from Count on may be
    // unset or left from an earlier round, so they must not be read.
    if (Count == 0)
        return 0;
    if (Bytes[0] < 0x80)
        return 1;
    // The leading one bits of the first byte give the length: 110 means 2, 1110 means 3, 11110
    // means 4. A continuation byte (10) or a byte from 0xF8 on can't start a sequence and gives 0.
    uint32_t Length = (Bytes[0] & 0xE0) == 0xC0 ? 2 : (Bytes[0] & 0xF0) == 0xE0 ? 3 : (Bytes[0] & 0xF8) == 0xF0 ? 4 : 0;
    // Must come before the loop, which reads Length bytes.
    if (Length == 0 || Count < Length)
        return 0;
    // Keeps the value bits of the lead byte: the mask is 0x1F for length 2, 0x0F for 3 and 0x07
    // for 4.
    uint32_t Value = Bytes[0] & (0x7F >> Length);
    for (uint32_t I = 1; I < Length; ++I) {
        if ((Bytes[I] & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
        Value = Value << 6 | (Bytes[I] & 0x3F);
    }
    // The smallest value that needs each length; the two leading zeros let Length be the index. C0
    // AF decodes to 0x2F, below 0x80, and is refused as overlong.
    const uint32_t Least[] = {0, 0, 0x80, 0x800, 0x10000};
    // ED A0 80 decodes to 0xD800, the first surrogate, and F4 90 80 80 to 0x110000, just past the
    // last character.
    if (Value < Least[Length] || (Value >= 0xD800 && Value <= 0xDFFF) || Value > 0x10FFFF)
        return 0;
    return Length;
}

TEST(TextOps, Utf8SequenceLengthFollowsItsRule)
{
    uint8_t Bytes[4];
    // Looks at the first Count bytes of the shared array, so the loops below only have to change
    // one byte at a time. The count is passed explicitly because zero bytes are among those tried.
    auto Check = [&Bytes](size_t Count) {
        std::string_view Text(reinterpret_cast<const char*>(Bytes), Count);
        return Utf8SequenceLength(Text) == ReferenceLength(Bytes, Count);
    };
    // Mismatches are counted and checked once at the end, as an assertion for each of the more
    // than 16 million sequences would be slow.
    size_t Wrong = 0;
    // Every sequence of up to three bytes, then every four-byte one with a lead of 0xF0 and up.
    for (uint32_t A = 0; A < 256; ++A) {
        Bytes[0] = static_cast<uint8_t>(A);
        Wrong += Check(1) ? 0 : 1;
        for (uint32_t B = 0; B < 256; ++B) {
            Bytes[1] = static_cast<uint8_t>(B);
            Wrong += Check(2) ? 0 : 1;
            for (uint32_t C = 0; C < 256; ++C) {
                Bytes[2] = static_cast<uint8_t>(C);
                Wrong += Check(3) ? 0 : 1;
                // A lead below 0xF0 asks for three bytes at most, so a fourth can't change the
                // result.
                if (A < 0xF0)
                    continue;
                // The last byte is tried only at the edges: 0x80 and 0xBF bound the continuation
                // range, 0x7F and 0xC0 lie just outside it.
                for (uint32_t D : {0x00u, 0x7Fu, 0x80u, 0xBFu, 0xC0u, 0xFFu}) {
                    Bytes[3] = static_cast<uint8_t>(D);
                    Wrong += Check(4) ? 0 : 1;
                }
            }
        }
    }
    EXPECT_EQ(Wrong, 0u);
    // The expected values from here on are written out, so they also catch a mistake that
    // ReferenceLength shares.
    EXPECT_EQ(Utf8SequenceLength("\xF4\x8F\xBF\xBF"), 4u);  // U+10FFFF, the last
    EXPECT_EQ(Utf8SequenceLength("\xED\xA0\x80"), 0u);      // a surrogate
    EXPECT_EQ(Utf8SequenceLength("\xC0\xAF"), 0u);          // an overlong "/"
    EXPECT_TRUE(IsValidUtf8("rapport\xC3\xA9" "e"));
    // The text ends inside a character, which makes the whole of it invalid.
    EXPECT_FALSE(IsValidUtf8("rapport\xC3"));
}

TEST(TextOps, MakeNameSafe)
{
    struct Case {
        const char* Name;
        std::string Input;
        bool Utf8;
        std::string Expected;
    };
    const Case Cases[] = {
        {.Name = "PlainKept", .Input = "report.txt", .Utf8 = true, .Expected = "report.txt"},
        {.Name = "Escape", .Input = "\x1B[2Jx", .Utf8 = false, .Expected = "?[2Jx"},
        {.Name = "OscWithBell", .Input = "\x1B]0;title\x07x", .Utf8 = true, .Expected = "?]0;title?x"},
        {.Name = "Nul", .Input = std::string("a\0b", 3), .Utf8 = false, .Expected = "a?b"},
        {.Name = "EveryC0AndDel", .Input = "\x01\x08\x09\x0A\x0D\x1F\x7F", .Utf8 = false, .Expected = "???????"},
        {.Name = "BlankAndTildeKept", .Input = " ~", .Utf8 = true, .Expected = " ~"},
        // Without UTF-8 the bytes from 0x80 on are letters of the console's code page.
        {.Name = "HighBytesKeptOutsideUtf8", .Input = "\x82\x9B\xC2\x9B\xFF", .Utf8 = false,
         .Expected = "\x82\x9B\xC2\x9B\xFF"},
        {.Name = "C1ControlsInUtf8", .Input = "a\xC2\x80\xC2\x9B\xC2\x9F" "b", .Utf8 = true, .Expected = "a???b"},
        {.Name = "FirstAfterC1Kept", .Input = "\xC2\xA0\xC3\xA9", .Utf8 = true, .Expected = "\xC2\xA0\xC3\xA9"},
        {.Name = "InvalidBytesInUtf8", .Input = "a\xFF\x80\xC3(\xE2\x82", .Utf8 = true, .Expected = "a??" "?(??"},
        {.Name = "OverlongInUtf8", .Input = "\xC0\x9B", .Utf8 = true, .Expected = "??"},
        {.Name = "LongCharactersKept", .Input = "\xE6\x97\xA5\xF0\x9F\x98\x80", .Utf8 = true,
         .Expected = "\xE6\x97\xA5\xF0\x9F\x98\x80"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // MakeNameSafe gets a bare pointer and no size, so the buffer must be large enough
        // beforehand; the input's length is enough for these rows. No expected text has a "#", so
        // a place that is counted but not written shows up.
        std::string Out(C.Input.size(), '#');
        size_t Length = MakeNameSafe(C.Input, C.Utf8, Out.data());
        // Only the returned length is compared, as the fill characters may remain behind it.
        EXPECT_EQ(Out.substr(0, Length), C.Expected);
    }
}

TEST(TextOps, SplitNameKeeps67CharactersOfTheDirectory)
{
    // The directory has 81 characters with its backslash and is cut to 67, which loses the
    // separator too. The base and extension must still come from the full path, not from the cut
    // one.
    std::string Folder = std::string(80, 'D') + "\\";
    NameParts Parts = SplitName(Folder + "F.X");
    EXPECT_EQ(Parts.Directory.View(), std::string(67, 'D'));
    EXPECT_EQ(Parts.Base.View(), "F");
    EXPECT_EQ(Parts.Extension.View(), ".X");
}

// The folder is dropped, the base padded to 8, a blank added, and the extension written without
// its dot and padded to 3. These rows therefore all give 12 characters, even with no extension,
// and names listed below each other line up.
TEST(TextOps, DisplayName)
{
    struct Case {
        const char* Name;
        const char* Input;
        const char* Expected;
    } Cases[] = {
        {.Name = "Readme", .Input = "README.TXT", .Expected = "readme   txt"},
        {.Name = "ShortParts", .Input = "A.B", .Expected = "a        b  "},
        {.Name = "Unknown", .Input = "UNKNOWN.001", .Expected = "unknown  001"},
        {.Name = "NoExtension", .Input = "NOEXT", .Expected = "noext       "},
        {.Name = "FullBase", .Input = "ABCDEFGH.ZIP", .Expected = "abcdefgh zip"},
        {.Name = "FolderDropped", .Input = "C:\\TMP\\X.Y", .Expected = "x        y  "},
        {.Name = "DotAtEnd", .Input = "NAME.", .Expected = "name        "},
        {.Name = "OtherBytesKept", .Input = "\x8E" "1.$$$", .Expected = "\x8E" "1       $$$"},
    };
    for (const Case& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        EXPECT_EQ(DisplayName(Case.Input).View(), Case.Expected);
    }
}

}  // namespace
