#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MemoryPlatform.h"
#include "state/DecoderState.h"
#include "scan/HeaderLines.h"

namespace {

using ConsoleLines = std::vector<std::string>;

// Each parser runs on the rest of its line, as the scanner leaves it after the keyword.
class HeaderLines : public ::testing::Test {
protected:
    // Declared before State, so it is destroyed after it and the pointer kept in State.System
    // stays good for as long as State lives.
    MemoryPlatform System;
    DecoderState State;
    // Owns the bytes that State.Work refers to. The span holds only a pointer and a length, so
    // this string must not change between SetWork and the end of the parse.
    std::string Buffer;

    // Runs before each test on a new fixture object. The platform has to be linked here because
    // the parsers reach the console through State; the loops below reset the header state again
    // for their rows but do not link it again.
    void SetUp() override
    {
        State.System = &System;
        ResetHeaderState(State);
    }

    // Gives the parser its input. The text is copied first, so the caller's string may be a
    // temporary one.
    void SetWork(std::string_view Text)
    {
        Buffer.assign(Text);
        // The pointer is taken after the assignment, since assigning a longer text may move the
        // string's storage. An empty text gives a span of length 0, which is how the rows with
        // nothing after the keyword are made.
        State.Work = TextSpan{Buffer.data(), static_cast<uint32_t>(Buffer.size())};
    }
};

// The parser stores numbers as it goes but sets the flags and the name only when the whole line
// has parsed. A failed line can therefore leave a new SectionNumber beside the old name, and the
// rows pin down how far each failure gets.
TEST_F(HeaderLines, SectionHeader)
{
    // Rows use designated initializers, so a field left out takes its default. Name is only the
    // label that a failure message shows.
    struct Case {
        const char* Name;
        const char* Rest;
        bool Ok;
        // Written once another word follows the number: "1" alone leaves the earlier 99, while "1
        // of file" stores 1 although the header fails. A word that is no valid number, such as "x"
        // or "-1", stores 0.
        uint32_t SectionNumber;
        // Follows the same pattern one step later: "1 of 2" leaves 98 because nothing comes after
        // the 2, "1 of 2 of a.b" stores 2 before it fails, and "1 of -1 of file x.y" stores 0. A
        // header that succeeds without a total, such as "3 of file DATA.ZIP", also stores 0.
        uint32_t MaxSection;
        // True takes a total above zero followed by a second "of", in a header that succeeds. "1
        // of 2 of file a.b" sets it; "9 of 0 of file x.y" and "1 of 2 of file" do not. The failing
        // rows rely on the default.
        bool HaveMax = false;
        // Not looked at in rows that fail, where the name stored beforehand is expected instead.
        const char* FileName = "";
    } Cases[] = {
        {.Name = "WithComment", .Rest = "1 of 2 of file a.b < comment >", .Ok = true, .SectionNumber = 1,
         .MaxSection = 2, .HaveMax = true, .FileName = "A.B"},
        {.Name = "TheWordThe", .Rest = "1 of 2 of the file a.b", .Ok = true, .SectionNumber = 1, .MaxSection = 2,
         .HaveMax = true, .FileName = "A.B"},
        {.Name = "Filename", .Rest = "1 of 2 of filename a.b", .Ok = true, .SectionNumber = 1, .MaxSection = 2,
         .HaveMax = true, .FileName = "A.B"},
        // "file" straight after the total: the total is kept but not taken as known.
        {.Name = "FileAfterTotal", .Rest = "3 of 7 file DATA.ZIP", .Ok = true, .SectionNumber = 3,
         .MaxSection = 7, .HaveMax = false, .FileName = "DATA.ZIP"},
        {.Name = "NoTotal", .Rest = "3 of file DATA.ZIP", .Ok = true, .SectionNumber = 3, .MaxSection = 0,
         .HaveMax = false, .FileName = "DATA.ZIP"},
        {.Name = "NoTotalWithText", .Rest = "3 of of file x", .Ok = true, .SectionNumber = 3, .MaxSection = 0,
         .HaveMax = false, .FileName = "X"},
        {.Name = "LongName", .Rest = "2 of 5 of file c:\\tmp\\Long_Name.tar.gz", .Ok = true, .SectionNumber = 2,
         .MaxSection = 5, .HaveMax = true, .FileName = "LONG_NAM.TAR"},
        {.Name = "SlashPath", .Rest = "2 of 5 of file ../etc/passwd", .Ok = true, .SectionNumber = 2,
         .MaxSection = 5, .HaveMax = true, .FileName = "PASSWD"},
        {.Name = "HexNumbers", .Rest = "$10 of $20 of file x.y", .Ok = true, .SectionNumber = 16,
         .MaxSection = 32, .HaveMax = true, .FileName = "X.Y"},
        {.Name = "NoRangeCheck", .Rest = "9 of 0 of file x.y", .Ok = true, .SectionNumber = 9, .MaxSection = 0,
         .HaveMax = false, .FileName = "X.Y"},
        // Numbers are read whole, up to 2^31 - 1: nothing wraps at 65,536.
        {.Name = "Total65535", .Rest = "1 of 65535 of file x.y", .Ok = true, .SectionNumber = 1,
         .MaxSection = 65535, .HaveMax = true, .FileName = "X.Y"},
        {.Name = "Total65536", .Rest = "1 of 65536 of file x.y", .Ok = true, .SectionNumber = 1,
         .MaxSection = 65536, .HaveMax = true, .FileName = "X.Y"},
        {.Name = "Total65537", .Rest = "1 of 65537 of file x.y", .Ok = true, .SectionNumber = 1,
         .MaxSection = 65537, .HaveMax = true, .FileName = "X.Y"},
        {.Name = "Section65538", .Rest = "65538 of 70000 of file x.y", .Ok = true, .SectionNumber = 65538,
         .MaxSection = 70000, .HaveMax = true, .FileName = "X.Y"},
        {.Name = "LargestNumbers", .Rest = "2147483647 of $7FFFFFFF of file x.y", .Ok = true,
         .SectionNumber = 2147483647, .MaxSection = 2147483647, .HaveMax = true, .FileName = "X.Y"},
        {.Name = "NegativeZero", .Rest = "-0 of 3 of file x.y", .Ok = true, .SectionNumber = 0, .MaxSection = 3,
         .HaveMax = true, .FileName = "X.Y"},
        // A total that is no number at all is text before "file", as in "of uuencode 5.25 of".
        {.Name = "WordsForTotal", .Rest = "2 of uuencode 5.25 of file x.y", .Ok = true, .SectionNumber = 2,
         .MaxSection = 0, .HaveMax = false, .FileName = "X.Y"},
        {.Name = "TrailingWordsIgnored", .Rest = "1 of 1 of file x.y extra words", .Ok = true, .SectionNumber = 1,
         .MaxSection = 1, .HaveMax = true, .FileName = "X.Y"},

        // On failure SectionNumber and MaxSection keep what was stored before it (99 and 98).
        {.Name = "Empty", .Rest = "", .Ok = false, .SectionNumber = 99, .MaxSection = 98},
        {.Name = "NumberAlone", .Rest = "1", .Ok = false, .SectionNumber = 99, .MaxSection = 98},
        {.Name = "NothingAfterTotal", .Rest = "1 of 2", .Ok = false, .SectionNumber = 1, .MaxSection = 98},
        {.Name = "FileWithoutName", .Rest = "1 of file", .Ok = false, .SectionNumber = 1, .MaxSection = 98},
        {.Name = "BadNumber", .Rest = "x of 2 of file a", .Ok = false, .SectionNumber = 0, .MaxSection = 98},
        {.Name = "OfInCapitals", .Rest = "1 OF 2 of file a", .Ok = false, .SectionNumber = 1, .MaxSection = 98},
        {.Name = "NoWordFile", .Rest = "1 of 2 of a.b", .Ok = false, .SectionNumber = 1, .MaxSection = 2},
        {.Name = "Files", .Rest = "1 of 2 files a.b", .Ok = false, .SectionNumber = 1, .MaxSection = 2},
        {.Name = "FileAtTheEnd", .Rest = "1 of 2 of file", .Ok = false, .SectionNumber = 1, .MaxSection = 2},
        {.Name = "TheManual", .Rest = "of the manual", .Ok = false, .SectionNumber = 0, .MaxSection = 98},
        // Negative numbers and numbers past 2^31 - 1 fail the header, as section or total.
        {.Name = "NegativeSection", .Rest = "-1 of 2 of file x.y", .Ok = false, .SectionNumber = 0, .MaxSection = 98},
        {.Name = "SectionPast31Bits", .Rest = "2147483648 of 2 of file x.y", .Ok = false, .SectionNumber = 0,
         .MaxSection = 98},
        {.Name = "HexSectionNegative", .Rest = "$FFFFFFFF of 2 of file x.y", .Ok = false, .SectionNumber = 0,
         .MaxSection = 98},
        {.Name = "NegativeTotal", .Rest = "1 of -1 of file x.y", .Ok = false, .SectionNumber = 1, .MaxSection = 0},
        {.Name = "TotalPast31Bits", .Rest = "1 of 2147483648 of file x.y", .Ok = false, .SectionNumber = 1,
         .MaxSection = 0},
        {.Name = "TotalPast32Bits", .Rest = "1 of 99999999999 of file x.y", .Ok = false, .SectionNumber = 1,
         .MaxSection = 0},
        {.Name = "HexTotalPast32Bits", .Rest = "1 of $100000000 of file x.y", .Ok = false, .SectionNumber = 1,
         .MaxSection = 0},
        {.Name = "NegativeTotalAfterFile", .Rest = "1 of -$10 file x.y", .Ok = false, .SectionNumber = 1,
         .MaxSection = 0},
    };
    // Each row starts from the same state, so no row can pass on a value left by the one before
    // it.
    for (const Case& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        ResetHeaderState(State);
        // 99 and 98 occur as a number in no row, so finding them afterwards proves that the field
        // was not written, which a starting value of 0 could not show: 0 is also what a rejected
        // number stores.
        State.SectionNumber = 99;
        State.MaxSection = 98;
        Assign(State.FileName, "OLD.TXT");
        SetWork(Case.Rest);
        EXPECT_EQ(ParseSectionHeader(State), Case.Ok);
        EXPECT_EQ(State.SectionNumber, Case.SectionNumber);
        EXPECT_EQ(State.MaxSection, Case.MaxSection);
        EXPECT_EQ(State.HaveMax, Case.HaveMax);
        // Three flags follow the return value exactly: a good header turns on section mode, marks
        // the name as known and allows a filetime line next. The reset has cleared them, so a
        // failure must leave them false.
        EXPECT_EQ(State.SectionMode, Case.Ok);
        EXPECT_EQ(State.HaveName, Case.Ok);
        EXPECT_EQ(State.ExpectFiletime, Case.Ok);
        EXPECT_EQ(State.FileName.View(), Case.Ok ? Case.FileName : "OLD.TXT");
        // A rejected header is silent. Text such as "of the manual" can follow the keyword in
        // ordinary prose, so failure here is a normal outcome and not an error to report.
        EXPECT_TRUE(System.Console.empty());
    }
}

// The table above starts with the flags cleared and so cannot tell "left alone" from "set to
// false". Here they start true, and the line fails late, after both numbers have been read, for
// want of the word "file".
TEST_F(HeaderLines, SectionHeaderLeavesFlagsOnFailure)
{
    State.SectionMode = true;
    State.HaveMax = true;
    Assign(State.FileName, "OLD.TXT");
    SetWork("1 of 2 of a.b");
    EXPECT_FALSE(ParseSectionHeader(State));
    EXPECT_TRUE(State.SectionMode);
    EXPECT_TRUE(State.HaveMax);
    EXPECT_EQ(State.FileName.View(), "OLD.TXT");
}

// Completes the row FileAfterTotal, which starts with the flag false and finds it false. With true
// staying true as well, the parser is shown not to touch it on this path.
TEST_F(HeaderLines, FileAfterTotalNeitherSetsNorClearsHaveMax)
{
    State.HaveMax = true;
    SetWork("3 of 7 file DATA.ZIP");
    EXPECT_TRUE(ParseSectionHeader(State));
    EXPECT_TRUE(State.HaveMax);
}

// The folder goes first, then the name is upper-cased and cut to eight bytes, a dot and three. In
// "c:\tmp\Long_Name.tar.gz" the last separator leaves "Long_Name.tar.gz"; the nine-letter base
// loses its "e", the extension is read from the first dot, and ".gz" is dropped, giving
// "LONG_NAM.TAR".
TEST_F(HeaderLines, NormalizeName)
{
    // The limits count bytes, not characters. "rapport" is 7 bytes and the two-byte letter after
    // it would end at 9, so the base stops at 7; in the extension a second two-byte letter would
    // make 4, so one is kept. Only ASCII letters are upper-cased. The literal of Utf8Base is split
    // in two because a hex escape would otherwise swallow the "e" that follows it.
    struct Case {
        const char* Name;
        const char* Token;
        const char* Expected;
    } Cases[] = {
        {.Name = "UpperCased", .Token = "readme.txt", .Expected = "README.TXT"},
        {.Name = "Cut", .Token = "c:\\tmp\\Long_Name.tar.gz", .Expected = "LONG_NAM.TAR"},
        {.Name = "SlashEndsFolder", .Token = "dir/sub/file.dat", .Expected = "FILE.DAT"},
        {.Name = "AbsolutePath", .Token = "/etc/passwd", .Expected = "PASSWD"},
        {.Name = "ParentFolder", .Token = "../../x", .Expected = "X"},
        {.Name = "OnlyFolder", .Token = "a/", .Expected = ""},
        {.Name = "DotDot", .Token = "..", .Expected = ".."},
        {.Name = "OtherBytesKept", .Token = "\x84mlaut.txt", .Expected = "\x84MLAUT.TXT"},
        // A name of valid UTF-8 is cut before a character the 8.3 cut would split.
        {.Name = "Utf8Base", .Token = "rapport\xC3\xA9" "e.pdf", .Expected = "RAPPORT.PDF"},
        {.Name = "Utf8Extension", .Token = "daten.\xC3\xA4\xC3\xB6\xC3\xBC", .Expected = "DATEN.\xC3\xA4"},
        {.Name = "Utf8InFolder", .Token = "\xC3\xA9t\xC3\xA9/caf\xC3\xA9-cr\xC3\xA8me.txt",
         .Expected = "CAF\xC3\xA9-CR.TXT"},
    };
    for (const Case& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // A new token for each row, because the function overwrites its argument with the result.
        TokenText Token;
        Assign(Token, Case.Token);
        NormalizeName(Token);
        EXPECT_EQ(Token.View(), Case.Expected);
    }
}

// With long names only the folder goes, and a backslash or a colon ends one as a slash does:
// kept, they would name a folder or a drive where the name is opened.
TEST_F(HeaderLines, KeepLongName)
{
    // The separators have no rank among themselves; position alone decides. "a\b/c:d.txt" holds
    // one of each, and what follows the colon is kept because the colon comes last. Case, length
    // and further dots stay as they are, unlike in NormalizeName.
    struct Case {
        const char* Name;
        const char* Token;
        const char* Expected;
    } Cases[] = {
        {.Name = "CaseAndLengthKept", .Token = "Long_Name.tar.gz", .Expected = "Long_Name.tar.gz"},
        {.Name = "Slash", .Token = "../dir/Report.txt", .Expected = "Report.txt"},
        {.Name = "Backslash", .Token = "folder\\Report.txt", .Expected = "Report.txt"},
        {.Name = "DriveAndBackslashes", .Token = "c:\\tmp\\Long_Name.tar.gz", .Expected = "Long_Name.tar.gz"},
        {.Name = "DriveAlone", .Token = "d:Report.txt", .Expected = "Report.txt"},
        {.Name = "LastSeparatorWins", .Token = "a\\b/c:d.txt", .Expected = "d.txt"},
    };
    for (const Case& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TokenText Token;
        Assign(Token, Case.Token);
        KeepLongName(Token);
        EXPECT_EQ(Token.View(), Case.Expected);
    }
}

// The name on a begin line replaces the stored one even when the two differ; a difference only
// adds a message. Without a name on the line, the parser reports that and leaves the stored name
// and both flags as they were.
TEST_F(HeaderLines, BeginLine)
{
    struct Case {
        const char* Name;
        const char* Rest;
        // Decides whether the stored name counts. With true, "other.zip" against DATA.ZIP gives
        // the mismatch message; with false the same line is accepted without a word, since the
        // stored name belongs to no current header.
        bool HaveName;         // before the line
        // An empty string marks the rows in which the line gives no name.
        const char* FileName;  // before the line, and expected after
        ConsoleLines Console;
    } Cases[] = {
        {.Name = "Plain", .Rest = "644 cat.txt", .HaveName = false, .FileName = "CAT.TXT", .Console = {}},
        {.Name = "ModeOnly", .Rest = "644", .HaveName = false, .FileName = "", .Console = {" * File name expected"}},
        {.Name = "ModeAndBlank", .Rest = "644 ", .HaveName = false, .FileName = "",
         .Console = {" * File name expected"}},
        {.Name = "SameAsHeader", .Rest = "644 data.zip", .HaveName = true, .FileName = "DATA.ZIP", .Console = {}},
        {.Name = "OtherThanHeader", .Rest = "644 other.zip", .HaveName = true, .FileName = "OTHER.ZIP",
         .Console = {" * Filenames of \"section\" and \"begin\" mismatch"}},
        {.Name = "StaleNameWithoutHeader", .Rest = "644 other.zip", .HaveName = false, .FileName = "OTHER.ZIP",
         .Console = {}},
        {.Name = "NormalisedAndRestIgnored", .Rest = "600 c:\\dir/sub\\VeryLongName.extension more words",
         .HaveName = false, .FileName = "VERYLONG.EXT", .Console = {}},
    };
    for (const Case& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        ResetHeaderState(State);
        // The reset covers the decoder state only; messages of the previous row would otherwise be
        // compared with this row's.
        System.Console.clear();
        State.HaveName = Case.HaveName;
        State.ExpectFiletime = true;
        // Stored in every row, also where HaveName is false, so that a stale name is there to be
        // ignored.
        Assign(State.FileName, "DATA.ZIP");
        SetWork(Case.Rest);
        ParseBeginLine(State);
        EXPECT_EQ(System.Console, Case.Console);
        // The string_view makes this a comparison of text; two plain char pointers would be
        // compared by address.
        bool Named = std::string_view(Case.FileName) != "";
        EXPECT_EQ(State.FileName.View(), Named ? Case.FileName : "DATA.ZIP");
        EXPECT_EQ(State.HaveName, Named || Case.HaveName);
        // A begin line ends the place where a filetime line may stand.
        EXPECT_EQ(State.ExpectFiletime, !Named);
    }
}

// The begin line's whole rest after the mode is the name that tells files apart; with long
// names it is also the output name.
TEST_F(HeaderLines, BeginLineTakesTheWholeRest)
{
    struct Case {
        const char* Name;
        bool LongNames;
        const char* Rest;
        const char* Header;  // FileName from a section header before the line; "" for none
        const char* FileName;
        const char* OutputName;
        const char* BeginName;
        ConsoleLines Console;
    } Cases[] = {
        {.Name = "ShortCutFromTheFirstWord", .LongNames = false, .Rest = "644 my holiday photo.jpg",
         .Header = "", .FileName = "MY", .OutputName = "MY", .BeginName = "my holiday photo.jpg", .Console = {}},
        {.Name = "ShortBlanksAroundDropped", .LongNames = false, .Rest = "644   my cat.jpg \t ", .Header = "",
         .FileName = "MY", .OutputName = "MY", .BeginName = "my cat.jpg", .Console = {}},
        {.Name = "ShortHeaderComparedCut", .LongNames = false, .Rest = "644 data.zip and words", .Header = "DATA.ZIP",
         .FileName = "DATA.ZIP", .OutputName = "DATA.ZIP", .BeginName = "data.zip and words", .Console = {}},
        {.Name = "LongWhole", .LongNames = true, .Rest = "644 my holiday photo.jpg", .Header = "",
         .FileName = "my holiday photo.jpg", .OutputName = "my holiday photo.jpg",
         .BeginName = "my holiday photo.jpg", .Console = {}},
        // A tab inside is a control character: "_" in the name, kept as it came in BeginName.
        {.Name = "LongBlanksInsideKept", .LongNames = true, .Rest = "644  a  b\tc.txt \t", .Header = "",
         .FileName = "a  b_c.txt", .OutputName = "a  b_c.txt", .BeginName = "a  b\tc.txt", .Console = {}},
        {.Name = "LongControlsBecomeUnderscores", .LongNames = true, .Rest = "644 \x1B[2J\x7F\x01x", .Header = "",
         .FileName = "_[2J__x", .OutputName = "_[2J__x", .BeginName = "\x1B[2J\x7F\x01x", .Console = {}},
        {.Name = "ShortControlsBecomeUnderscores", .LongNames = false, .Rest = "644 e\x1B[1mv.bin", .Header = "",
         .FileName = "E_[1MV.BIN", .OutputName = "E_[1MV.BIN", .BeginName = "e\x1B[1mv.bin", .Console = {}},
        {.Name = "LongFolderDropped", .LongNames = true, .Rest = "644 c:\\my docs/my cat.jpg", .Header = "",
         .FileName = "my cat.jpg", .OutputName = "my cat.jpg", .BeginName = "c:\\my docs/my cat.jpg",
         .Console = {}},
        {.Name = "LongSameAsHeader", .LongNames = true, .Rest = "644 my cat.jpg", .Header = "my cat.jpg",
         .FileName = "my cat.jpg", .OutputName = "my cat.jpg", .BeginName = "my cat.jpg", .Console = {}},
        // The header goes on after the name: it names this file, whose name is the begin line's.
        {.Name = "LongHeaderGoesOn", .LongNames = true, .Rest = "644 a.zip", .Header = "a.zip  < by me >",
         .FileName = "a.zip  < by me >", .OutputName = "a.zip", .BeginName = "a.zip", .Console = {}},
        {.Name = "LongHeaderGoesOnAfterTab", .LongNames = true, .Rest = "644 a.zip", .Header = "a.zip\tx",
         .FileName = "a.zip\tx", .OutputName = "a.zip", .BeginName = "a.zip", .Console = {}},
        // Names that only start alike differ.
        {.Name = "LongHeaderLongerWord", .LongNames = true, .Rest = "644 a.zip", .Header = "a.zipper",
         .FileName = "a.zip", .OutputName = "a.zip", .BeginName = "a.zip",
         .Console = {" * Filenames of \"section\" and \"begin\" mismatch"}},
        {.Name = "LongBeginLonger", .LongNames = true, .Rest = "644 a.zip more", .Header = "a.zip",
         .FileName = "a.zip more", .OutputName = "a.zip more", .BeginName = "a.zip more",
         .Console = {" * Filenames of \"section\" and \"begin\" mismatch"}},
    };
    for (const Case& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        ResetHeaderState(State);
        System.Console.clear();
        State.LongNames = Case.LongNames;
        State.HaveName = *Case.Header != '\0';
        Assign(State.FileName, Case.Header);
        Assign(State.OutputName, Case.Header);
        SetWork(Case.Rest);
        ParseBeginLine(State);
        EXPECT_EQ(System.Console, Case.Console);
        EXPECT_EQ(State.FileName.View(), Case.FileName);
        EXPECT_EQ(State.OutputName.View(), Case.OutputName);
        EXPECT_EQ(State.BeginName.View(), Case.BeginName);
        EXPECT_TRUE(State.HaveName);
    }
}

// With long names nothing marks the end of the name but the end of the line, so a trailing comment
// becomes part of it: "a.b < comment >" is stored whole. This is the kind of header name that the
// begin line's comparison has to allow for. Blanks are trimmed at both ends, and blanks inside a
// folder do not end the name, so "dir/sub dir/x y" gives "x y".
TEST_F(HeaderLines, LongNamedSectionHeaderTakesTheWholeRest)
{
    struct Case {
        const char* Name;
        const char* Rest;
        const char* FileName;
    } Cases[] = {
        {.Name = "Blanks", .Rest = "1 of 2 of file my holiday photo.jpg \t ", .FileName = "my holiday photo.jpg"},
        {.Name = "Comment", .Rest = "1 of 2 of file a.b < comment >", .FileName = "a.b < comment >"},
        {.Name = "FileAfterTotal", .Rest = "1 of 2 file  x y", .FileName = "x y"},
        {.Name = "LongerWordFile", .Rest = "1 of 2 of filename a b", .FileName = "a b"},
        {.Name = "Folder", .Rest = "1 of 2 of file dir/sub dir/x y", .FileName = "x y"},
    };
    for (const Case& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        ResetHeaderState(State);
        // Set after the reset, so the choice holds for this row whatever the reset does to it.
        State.LongNames = true;
        SetWork(Case.Rest);
        EXPECT_TRUE(ParseSectionHeader(State));
        EXPECT_EQ(State.FileName.View(), Case.FileName);
        EXPECT_EQ(State.OutputName.View(), Case.FileName);
    }
}

// The number is a signed 32-bit value, so -1 is a valid time here although a section header
// refuses negative numbers. 2147483648 is one past the largest value and is rejected. Words after
// the number are ignored, but "12x" is a single word and fails as a whole.
TEST_F(HeaderLines, FiletimeLine)
{
    struct Case {
        const char* Name;
        const char* Rest;
        bool HaveFiletime;  // before the line
        // Whether this line supplies a time. A line that does not leaves HaveFiletime as it was,
        // be it true or false.
        bool Stored;
        // A missing number leaves the earlier 777 in place, while a rejected one stores 0, so the
        // two failures differ in the state as well as in their message.
        int32_t FileTime;   // expected after
        ConsoleLines Console;
    } Cases[] = {
        {.Name = "Decimal", .Rest = "123456789", .HaveFiletime = false, .Stored = true, .FileTime = 123456789,
         .Console = {}},
        {.Name = "Hex", .Rest = "$5A2B3C4D trailing words", .HaveFiletime = false, .Stored = true,
         .FileTime = 0x5A2B3C4D, .Console = {}},
        {.Name = "Negative", .Rest = "-1", .HaveFiletime = false, .Stored = true, .FileTime = -1, .Console = {}},
        {.Name = "Missing", .Rest = "", .HaveFiletime = false, .Stored = false, .FileTime = 777,
         .Console = {" * Filetime number expected"}},
        {.Name = "NotANumber", .Rest = "12x", .HaveFiletime = false, .Stored = false, .FileTime = 0,
         .Console = {" * Invalid filetime number"}},
        {.Name = "NotANumberKeepsEarlierTime", .Rest = "12x", .HaveFiletime = true, .Stored = false,
         .FileTime = 0, .Console = {" * Invalid filetime number"}},
        {.Name = "TooLarge", .Rest = "2147483648", .HaveFiletime = false, .Stored = false, .FileTime = 0,
         .Console = {" * Invalid filetime number"}},
    };
    // There is no full reset here: the console, the two filetime fields and the work text are set
    // anew for each row, and the checks look at nothing else.
    for (const Case& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        System.Console.clear();
        State.HaveFiletime = Case.HaveFiletime;
        // 777 is the result of no row that parses a number, so it can only remain where the parser
        // did not write.
        State.FileTime = 777;
        SetWork(Case.Rest);
        ParseFiletimeLine(State);
        EXPECT_EQ(System.Console, Case.Console);
        EXPECT_EQ(State.FileTime, Case.FileTime);
        EXPECT_EQ(State.HaveFiletime, Case.Stored || Case.HaveFiletime);
    }
}

}  // namespace
