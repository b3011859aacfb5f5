#include <gtest/gtest.h>

#include <string>

#include "text/TextOps.h"

namespace {

TEST(TextOps, NumberText)
{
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
    PadRight(Text, 3);
    EXPECT_EQ(Text.View(), "ab  ");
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
        TextSpan Text{Case.Input.data(), static_cast<uint32_t>(Case.Input.size())};
        TrimBlanks(Text);
        EXPECT_EQ(Text.View(), Case.Expected);
    }
}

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

TEST(TextOps, SplitNameKeeps67CharactersOfTheDirectory)
{
    std::string Folder = std::string(80, 'D') + "\\";
    NameParts Parts = SplitName(Folder + "F.X");
    EXPECT_EQ(Parts.Directory.View(), std::string(67, 'D'));
    EXPECT_EQ(Parts.Base.View(), "F");
    EXPECT_EQ(Parts.Extension.View(), ".X");
}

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
