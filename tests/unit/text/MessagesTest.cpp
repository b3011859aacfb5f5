#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MemoryPlatform.h"
#include "state/DecoderState.h"
#include "text/Messages.h"

namespace {

TEST(Messages, CatalogueTexts)
{
    // The texts as users of the original saw them, misspellings included.
    const char* Expected[] = {
        "Section",
        "Sections",
        "Listed",
        "Calculated",
        "Size mismatch of file",
        "CRC mismatch of file",
        "Internal error opening TMP file",
        "Can not create",
        "Failed to decode completely",
        "File name expected",
        "Filenames of \"section\" and \"begin\" mismatch",
        "Filetime number expected",
        "Invalid filetime number",
        "CRC error",
        "Size mismatch",
        "Can not interpret CheckSum format",
        "Can not interpret section header",
        "Maximal section number mismatch",
        "Duplicate section",
        "of file",
        "is absent",
        "are absent",
        "Unexpected \"end\" encourented",
        "File is not terminated",
    };
    // The array takes its length from its texts, so adding or dropping one stops the build until
    // the loop's bound is changed too.
    static_assert(sizeof(Expected) / sizeof(Expected[0]) == 24);
    for (int Id = 0; Id < 24; ++Id) {
        SCOPED_TRACE(Id);
        EXPECT_EQ(Message(static_cast<MessageId>(Id)), Expected[Id]);
    }
}

TEST(Messages, NumbersOutsideTheCatalogueGiveNothing)
{
    EXPECT_EQ(Message(static_cast<MessageId>(static_cast<int>(MessageId::ResourceFork) + 1)), "");
    EXPECT_EQ(Message(static_cast<MessageId>(255)), "");
}

// The loop over numbers can't show a name tied to the wrong number. These three names must give
// texts 16, 22 and 23.
TEST(Messages, NamedIdsHitTheirTexts)
{
    EXPECT_EQ(Message(MessageId::BadSectionHeader), "Can not interpret section header");
    EXPECT_EQ(Message(MessageId::UnexpectedEnd), "Unexpected \"end\" encourented");
    EXPECT_EQ(Message(MessageId::NotTerminated), "File is not terminated");
}

class Console : public ::testing::Test {
protected:
    // Declared before State, which points to it, and so destroyed after it.
    MemoryPlatform System;
    DecoderState State;

    void SetUp() override { State.System = &System; }

    // A CurrentFile named Name, as the mismatch reports print it.
    void AddCurrentFile(std::string_view Name)
    {
        uint32_t Index = GrowByOne(System, State.Files.Entries);
        Assign(State.Files.Entries.Items[Index].Name, Name);
        State.CurrentFile = static_cast<int32_t>(Index);
    }

    void TearDown() override
    {
        // The entries were taken from System, so they must go back before Taken is read.
        ReleaseArray(System, State.Files.Entries);
        EXPECT_EQ(System.Taken, 0);
    }
};

TEST_F(Console, ErrorLines)
{
    PrintError(State, MessageId::CrcError);
    PrintErrorWithName(State, MessageId::CanNotCreate, "OUT.BIN");
    ConsoleLine Line = StartLine(State);
    Add(Line, "Size mismatch ");
    AddNumber(Line, -12);
    // The line holds no " * " of its own; PrintError puts it in front.
    PrintError(State, Line);
    EXPECT_EQ(System.Console,
              (std::vector<std::string>{" * CRC error", " * Can not create OUT.BIN", " * Size mismatch -12"}));
}

TEST_F(Console, GlyphsInCodePage437AndUtf8)
{
    struct Case {
        const char* Name;
        bool Utf8;
        const char* Box;
        const char* Square;
    } Cases[] = {
        {.Name = "CodePage437", .Utf8 = false, .Box = "\xC4", .Square = "\xFE"},
        {.Name = "Utf8", .Utf8 = true, .Box = "\xE2\x94\x80", .Square = "\xE2\x96\xA0"},
    };
    for (const Case& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // Set before the line is started, since the bytes of a glyph depend on it.
        System.Utf8 = Case.Utf8;
        System.Console.clear();
        ConsoleLine Line = StartLine(State);
        Add(Line, "[");
        AddGlyph(Line, Glyph::Box);
        Add(Line, "|");
        AddGlyph(Line, Glyph::Square);
        Add(Line, "]");
        PrintLine(State, Line);
        // The name is printed in its display form: "readme" padded to 8, a blank, then "txt",
        // which makes three blanks between them.
        PrintSuccess(State, "README.TXT", " (2)");
        EXPECT_EQ(System.Console, (std::vector<std::string>{std::string("[") + Case.Box + "|" + Case.Square + "]",
                                                            std::string(" ") + Case.Square + " readme   txt (2)"}));
    }
}

TEST_F(Console, NamesAreWrittenAsTheyAre)
{
    System.Utf8 = true;
    // These bytes are not valid UTF-8, yet they must come out unchanged with Utf8 on.
    PrintErrorWithName(State, MessageId::CanNotCreate, "\x8E\xC4.TXT");
    EXPECT_EQ(System.Console, (std::vector<std::string>{" * Can not create \x8E\xC4.TXT"}));
}

TEST_F(Console, MismatchReports)
{
    AddCurrentFile("DATA.ZIP");
    ReportSizeMismatch(State, 614, 614);
    ReportSumMismatch(State, 174, 174);
    EXPECT_TRUE(System.Console.empty());

    // 3 << 31 is 6442450944, which a 32-bit size would cut to 2147483648.
    ReportSizeMismatch(State, 614, int64_t{3} << 31);
    ReportSumMismatch(State, 65535, 0);
    EXPECT_EQ(System.Console,
              (std::vector<std::string>{" * Size mismatch of file DATA.ZIP, Listed=614, Calculated=6442450944",
                                        " * CRC mismatch of file DATA.ZIP, Listed=65535, Calculated=0"}));
}

}  // namespace
