// The part designations of real Subject lines, and the forms that must not be taken for one.
#include <gtest/gtest.h>

#include <string>

#include "posts/SubjectLine.h"

namespace {

struct Row {
    const char* Subject;
    bool Numbered;
    uint32_t Part, Total;
    const char* Name;
};

TEST(SubjectLine, FormsOfThePartDesignation)
{
    const Row Rows[] = {
        {"holiday.zip (2/3)", true, 2, 3, "holiday.zip"},
        {"holiday.zip [2/3]", true, 2, 3, "holiday.zip"},
        {"holiday.zip 2/3", true, 2, 3, "holiday.zip"},
        {"holiday.zip - part 2 of 3", true, 2, 3, "holiday.zip"},
        {"holiday.zip - Part 2 Of 3", true, 2, 3, "holiday.zip"},
        {"holiday.zip 2 of 3", true, 2, 3, "holiday.zip"},
        {"\"holiday.zip\" (02/10)", true, 2, 10, "holiday.zip"},
        {"\"my holiday photos.zip\" yEnc (1/4)", true, 1, 4, "my holiday photos.zip"},
        {"holiday.zip ( 2 / 3 )", true, 2, 3, "holiday.zip"},
        {"Re: holiday.zip (3/3)", true, 3, 3, "holiday.zip"},
        {"Re: Re: my pictures [2/3]", true, 2, 3, "my pictures"},
        {"[2/3] pictures of the trip", true, 2, 3, "pictures of the trip"},
        {"holiday.zip (001/004)", true, 1, 4, "holiday.zip"},
        // A dash or a comma joins the designation to the name; neither is the name's.
        {"holiday.zip-2/3", true, 2, 3, "holiday.zip"},
        {"holiday.zip,2/3", true, 2, 3, "holiday.zip"},
        {"my pictures part 2 of 3", true, 2, 3, "my pictures"},
        {"my pictures-2/3", true, 2, 3, "my pictures"},
        {"my pictures - 2/3", true, 2, 3, "my pictures"},
        {"my pictures,2/3", true, 2, 3, "my pictures"},
        // "part" belongs to the designation only as a word of its own.
        {"my counterpart 2 of 3", true, 2, 3, "my counterpart"},
        // Two designations: the last counts.
        {"set 1/2: holiday.zip (3/5)", true, 3, 5, "holiday.zip"},
        {"holiday.zip (3/5) [1/2]", true, 1, 2, "holiday.zip"},
        // Not a part of a file of several.
        {"holiday.zip (0/5)", false, 0, 0, ""},
        {"holiday.zip (6/5)", false, 0, 0, ""},
        {"holiday.zip (1/1)", false, 0, 0, ""},
        {"Re: [2/3]", false, 0, 0, ""},  // no name left
        {"holiday.zip", false, 0, 0, ""},
        {"the score was 3/2x", false, 0, 0, ""},
        {"holiday.zip (2/3", false, 0, 0, ""},
        // A bracket closes the numbers, or there is no designation: "(2/3 majority)" is prose.
        {"the vote (2/3 majority)", false, 0, 0, ""},
        {"holiday.zip (2/3]", false, 0, 0, ""},
        {"ratio a2/3", false, 0, 0, ""},
        // "of" is a word of its own, blanks on both sides.
        {"holiday.zip 2 of3", false, 0, 0, ""},
        {"holiday.zip 2of 3", false, 0, 0, ""},
        {"holiday.zip (2/99999999999)", false, 0, 0, ""},
        {"holiday.zip (4294967298/4294967299)", false, 0, 0, ""},
        {"holiday.zip (2/18446744073709551619)", false, 0, 0, ""},  // 2^64 + 3
        // A date is a designation; what the article holds decides whether it is a part.
        {"Re: meeting 10/12", true, 10, 12, "meeting"},
        // One with its year is none: its numbers run on past the fraction.
        {"Re: meeting 10/12/2026", false, 0, 0, ""},
    };
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Subject);
        SubjectPart Part;
        ASSERT_EQ(ParseSubjectPart(R.Subject, Part, false), R.Numbered);
        if (!R.Numbered)
            continue;
        EXPECT_EQ(Part.Part, R.Part);
        EXPECT_EQ(Part.Total, R.Total);
        EXPECT_EQ(std::string(Part.Name.View()), R.Name);
    }
}

// Subject lines are passed over by whether they hold a digit, a word at a time: a designation
// of one digit only, at every place in the word and among bytes above 127, is still found.
TEST(SubjectLine, EveryDigitAtEveryPlaceIsSeen)
{
    for (char Digit = '1'; Digit <= '9'; ++Digit) {
        for (size_t Lead = 0; Lead < 16; ++Lead) {
            std::string Subject;
            for (size_t I = 0; I < Lead; ++I)
                Subject += I % 2 == 0 ? 'a' : '\xE9';
            std::string Number = Digit == '1' ? "11" : std::string(1, Digit);
            Subject += " holiday.zip (" + Number + "/" + Number + ")";
            SCOPED_TRACE(Subject);
            for (bool Plain : {false, true}) {
                SubjectPart Part;
                ASSERT_TRUE(ParseSubjectPart(Subject, Part, Plain));
                EXPECT_EQ(Part.Part, Digit == '1' ? 11u : static_cast<uint32_t>(Digit - '0'));
                EXPECT_EQ(std::string(Part.Name.View()), "holiday.zip");
            }
        }
    }
}

TEST(SubjectLine, TheSameNameAndTotalAreOneFile)
{
    // Posts of two files that share a name but not a total must stay apart: the key is both.
    SubjectPart A, B;
    ASSERT_TRUE(ParseSubjectPart("holiday.zip (1/3)", A, false));
    ASSERT_TRUE(ParseSubjectPart("holiday.zip (1/4)", B, false));
    EXPECT_EQ(A.Name.View(), B.Name.View());
    EXPECT_NE(A.Total, B.Total);
}

TEST(SubjectLine, HeaderLinesAndSeparators)
{
    EXPECT_TRUE(IsSubjectLine("Subject: x"));
    EXPECT_TRUE(IsSubjectLine("SUBJECT: x"));
    EXPECT_TRUE(IsSubjectLine("subject:x"));
    EXPECT_FALSE(IsSubjectLine(" Subject: x"));
    EXPECT_FALSE(IsSubjectLine("Subject x"));
    EXPECT_TRUE(IsMailboxSeparator("From alice@example.org Mon Jan  1 00:00:00 2001"));
    EXPECT_FALSE(IsMailboxSeparator("From: alice@example.org"));
    EXPECT_FALSE(IsMailboxSeparator(">From alice"));
}

TEST(SubjectLine, TheLastOfManyDesignationsCounts)
{
    // Ten thousand designations in one Subject: the last counts.
    std::string Subject;
    for (int I = 0; I < 10000; ++I)
        Subject += "(1/2) ";
    Subject += "file.bin (7/9)";
    SubjectPart Part;
    ASSERT_TRUE(ParseSubjectPart(Subject, Part, false));
    EXPECT_EQ(Part.Part, 7u);
    EXPECT_EQ(Part.Total, 9u);
    EXPECT_EQ(Part.Name.View(), "file.bin");
}

}  // namespace
