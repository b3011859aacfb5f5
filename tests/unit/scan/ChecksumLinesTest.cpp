#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MemoryPlatform.h"
#include "state/DecoderState.h"
#include "scan/ChecksumLines.h"

namespace {

using ConsoleLines = std::vector<std::string>;

// C4 is the horizontal line of code page 437, which the console gets unless System.Utf8 is set.
// The blank after it also ends the hex escape.
const std::string CrcLine = " * CRC error \xC4 DATA.ZIP, Section 2";
const std::string SizeLine = " * Size mismatch \xC4 DATA.ZIP, Section 2";
const std::string FormatLine = " * Can not interpret CheckSum format";

// Section 2 of DATA.ZIP, whose counted text has sum 412 and 324 bytes. ParseSumLine runs on
// the rest of the line after "sum -r/size ".
class ChecksumLines : public ::testing::Test {
protected:
    MemoryPlatform System;
    DecoderState State;
    // Owns the characters State.Work points at. As a member it outlives Parse, so the span left in
    // State stays valid until the next call.
    std::string Buffer;

    void SetUp() override
    {
        State.System = &System;
        uint32_t Index = GrowByOne(System, State.Files.Entries);
        State.Files.Entries.Items[Index].Name = StoreName(System, State.Files.Names, "DATA.ZIP");
        State.CurrentFile = static_cast<int32_t>(Index);
        State.SectionNumber = 2;
        State.SectionSum = 412;
        State.TextSize = 324;
    }

    void TearDown() override
    {
        ReleaseArray(System, State.Files.Entries);
        ReleaseNames(System, State.Files.Names);
        EXPECT_EQ(System.Taken, 0);
    }

    // Looked up anew on each call, and valid only while CurrentFile is the index of an entry.
    FileEntry& File() { return State.Files.Entries.Items[State.CurrentFile]; }

    ConsoleLines Parse(std::string_view Rest)
    {
        // Only the console is cleared, so each result holds the messages of one line. The file
        // entry keeps what earlier calls in the same test stored.
        System.Console.clear();
        Buffer.assign(Rest);
        // Set after the assignment, which may move the buffer's characters.
        State.Work = TextSpan{Buffer.data(), static_cast<uint32_t>(Buffer.size())};
        ParseSumLine(State);
        return System.Console;
    }
};

TEST_F(ChecksumLines, SectionLines)
{
    // The state's values are 412 and 324. Sums count modulo 65536, so 65948 = 65536 + 412 is
    // correct, and $144 is hexadecimal for 324. A line with no kind word is passed over silently
    // even though both its numbers are wrong.
    struct Case {
        const char* Name;
        const char* Rest;
        ConsoleLines Console;
    } Cases[] = {
        {.Name = "Correct", .Rest = "412/324 section", .Console = {}},
        {.Name = "WrongSum", .Rest = "413/324 section", .Console = {CrcLine}},
        {.Name = "WrongSize", .Rest = "412/325 section", .Console = {SizeLine}},
        {.Name = "BothWrongCrcFirst", .Rest = "1/2 section", .Console = {CrcLine, SizeLine}},
        {.Name = "MoreWordsAfter", .Rest = "412/324 section of file DATA.ZIP", .Console = {}},
        {.Name = "TwoBlanksBeforeKind", .Rest = "412/324  section", .Console = {}},
        {.Name = "SumModulo65536", .Rest = "65948/324 section", .Console = {}},
        {.Name = "AnySeparator", .Rest = "412-324 section", .Console = {}},
        {.Name = "SignBelongsToSize", .Rest = "412/+324 section", .Console = {}},
        {.Name = "HexSize", .Rest = "412/$144 section", .Console = {}},
        {.Name = "NoKindWord", .Rest = "1/2", .Console = {}},
        {.Name = "NoSeparator", .Rest = "123 section", .Console = {FormatLine}},
        {.Name = "EndsWithSeparator", .Rest = "412/ section", .Console = {FormatLine}},
        {.Name = "SignedSum", .Rest = "+412/324 section", .Console = {FormatLine}},
        {.Name = "UnknownKind", .Rest = "412/324 total", .Console = {FormatLine}},
        {.Name = "KindInCapitals", .Rest = "412/324 Section", .Console = {FormatLine}},
        {.Name = "BadSize", .Rest = "412/3x4 section", .Console = {FormatLine}},
        // The checksum error is already out when the size fails to convert.
        {.Name = "WrongSumThenBadSize", .Rest = "413/3x4 section", .Console = {CrcLine, FormatLine}},
    };
    for (const Case& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        EXPECT_EQ(Parse(Case.Rest), Case.Console);
    }
}

TEST_F(ChecksumLines, SectionReportInUtf8)
{
    System.Utf8 = true;
    // The same message as CrcLine, with the one byte C4 turned into the three UTF-8 bytes of the
    // line character.
    EXPECT_EQ(Parse("413/324 section"), (ConsoleLines{" * CRC error \xE2\x94\x80 DATA.ZIP, Section 2"}));
}

TEST_F(ChecksumLines, EntireLineBeforeJoiningIsStored)
{
    // Neither number matches the section's 412 and 324, so the silent console shows that an
    // "entire" line isn't held against the section.
    EXPECT_EQ(Parse("174/614 entire"), ConsoleLines{});
    EXPECT_TRUE(File().HasEntireSum);
    EXPECT_EQ(File().ListedSum, 174);
    EXPECT_EQ(File().ListedSize, 614);
}

// Sizes past 2 GiB are read whole, for sections as for whole files.
TEST_F(ChecksumLines, SizesBeyondThirtyTwoBits)
{
    // 2.5 GiB, past the 2147483647 a signed 32-bit number can hold. The "entire" line below lists
    // one byte more, so the stored size can't be mistaken for this one.
    State.TextSize = 2684354560;
    EXPECT_EQ(Parse("412/2684354560 section"), ConsoleLines{});
    EXPECT_EQ(Parse("174/2684354561 entire"), ConsoleLines{});
    EXPECT_TRUE(File().HasEntireSum);
    EXPECT_EQ(File().ListedSize, 2684354561);
}

TEST_F(ChecksumLines, EntireLineThatCannotBeReadStoresNothing)
{
    // A bad size, no separator, a bad sum. In the first the sum 174 reads well, yet it must not be
    // kept without its size. The entry isn't reset between rounds, so a stray store would also
    // show in the later ones.
    for (const char* Rest : {"174/x entire", "174 entire", "x/614 entire"}) {
        SCOPED_TRACE(Rest);
        EXPECT_EQ(Parse(Rest), ConsoleLines{FormatLine});
        EXPECT_FALSE(File().HasEntireSum);
        EXPECT_EQ(File().ListedSize, 0);
    }
}

TEST_F(ChecksumLines, EntireLineAfterJoiningIsCompared)
{
    // This flag alone moves "entire" lines from storing to comparing; the calculated values must
    // be in place by then.
    File().Assembled = true;
    File().CalcSize = 614;
    File().CalcSum = 174;
    EXPECT_EQ(Parse("174/614 entire"), ConsoleLines{});
    // 65710 is 65536 + 174, so the listed sum is reduced here just as it is for sections.
    EXPECT_EQ(Parse("65710/614 entire"), ConsoleLines{});

    File().CalcSize = 600;
    File().CalcSum = 170;
    // Size comes before checksum here, the reverse of a section line, and both messages give the
    // listed and the calculated value.
    EXPECT_EQ(Parse("174/614 entire"),
              (ConsoleLines{" * Size mismatch of file DATA.ZIP, Listed=614, Calculated=600",
                            " * CRC mismatch of file DATA.ZIP, Listed=174, Calculated=170"}));
    // Compared, not stored: a joined file takes no later listing.
    EXPECT_FALSE(File().HasEntireSum);
}

TEST_F(ChecksumLines, SectionLineLeavesTheEntry)
{
    EXPECT_EQ(Parse("412/324 section"), ConsoleLines{});
    EXPECT_FALSE(File().HasEntireSum);
    EXPECT_EQ(File().ListedSize, 0);
}

}  // namespace
