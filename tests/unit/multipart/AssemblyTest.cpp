#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "MemoryPlatform.h"
#include "UuTestInput.h"

namespace {

using namespace UuTest;

// The last section arrives first, so nothing can be joined until section 2 completes the set. The
// single file sent afterwards shows by its place in the report that the join happens at that
// moment and not at the end of the input.
TEST(Assembly, SectionsOutOfOrderJoinInOrder)
{
    MemoryPlatform System;
    std::string Bytes = Payload(6000, 1);
    std::vector<Section> Sections = MakeSections("data.zip", Bytes, 3);
    // Every temporary file must be in the closed output before it goes.
    int Erasures = 0;
    // The check has to run inside the hook: once the run is over, nothing shows whether a
    // temporary file went before or after its bytes were in the output. If DATA.ZIP did not exist
    // yet, the lookup would yield an empty entry and the comparison would fail.
    System.OnErase = [&](const std::string& Name) {
        if (!IsTempName(Name))
            return;
        // Counting guards against a hook that is never called, which would let the comparison
        // below pass unnoticed.
        ++Erasures;
        EXPECT_TRUE(SameBytes(System.Files["DATA.ZIP"].Bytes, Bytes)) << "erasing " << Name;
    };
    RunOn(System, InOrder(Sections, {3, 1, 2}) + EncodeSingle("after.txt", "after"));
    // The report shows the name padded to eight columns with the extension apart, and the number
    // of sections in brackets. A file that came in one piece has no number.
    EXPECT_EQ(Report(System), (std::vector<std::string>{" \xFE data     zip (3)", " \xFE after    txt"}));
    EXPECT_TRUE(SameBytes(System.Files["DATA.ZIP"].Bytes, Bytes));
    EXPECT_EQ(Erasures, 3);
    EXPECT_TRUE(TempFiles(System).empty());
    // No section carried a filetime, so the output's time must not be touched.
    EXPECT_TRUE(System.TimesSet.empty());
    EXPECT_EQ(System.Taken, 0);
}

// A filetime or table line is acceptable in the middle of a later section's data; the section
// still counts every byte decoded into it.
TEST(Assembly, KeywordLineInsideASectionKeepsItsSize)
{
    struct Case {
        const char* Name;
        std::string Inserted;
    };
    // The table keyword brings two more lines with it, which must not be decoded as data either.
    // Each insert ends in a newline so that the data line after it starts on its own.
    const Case Cases[] = {
        {.Name = "Filetime", .Inserted = "filetime 4242\n"},
        {.Name = "Table", .Inserted = "table\nthe encoder's\ncharacter table\n"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        MemoryPlatform System;
        std::string Bytes = Payload(3 * 450, 13);
        std::vector<Section> Sections = MakeSections("data.zip", Bytes, 3);
        // Section 2 is put together by hand below and has no checksum line, so the other two go
        // without one as well.
        for (Section& S : Sections)
            S.SumLine = false;
        std::vector<std::string> Lines = EncodeLines(Sections[1].Bytes);
        std::string Second = "section 2 of 3 of file data.zip\n";
        // The insert goes in before the fifth data line, so decoded bytes lie on both sides of it.
        // The section must encode to at least five lines, or the keyword would not be sent at all
        // and the test would prove nothing.
        for (size_t I = 0; I < Lines.size(); ++I)
            Second += (I == 4 ? C.Inserted : "") + Lines[I] + "\n";
        RunOn(System, EncodeSection(Sections[0]) + Second + EncodeSection(Sections[2]));
        EXPECT_EQ(Report(System), std::vector<std::string>{" \xFE data     zip (3)"});
        EXPECT_TRUE(SameBytes(System.Files["DATA.ZIP"].Bytes, Bytes));
        EXPECT_EQ(System.Taken, 0);
    }
}

// Two split files are open at once with a single file between their sections. The report follows
// the order of completion: c.bin at once, b.bin when its first section comes after its second, and
// a.bin last although it was started first.
TEST(Assembly, InterleavedFilesEachJoinWhole)
{
    MemoryPlatform System;
    std::string A = Payload(5000, 2), B = Payload(300, 3);
    std::vector<Section> As = MakeSections("a.bin", A, 2), Bs = MakeSections("b.bin", B, 2);
    RunOn(System, EncodeSection(As[0]) + EncodeSection(Bs[1]) + EncodeSingle("c.bin", "single")
                    + EncodeSection(Bs[0]) + EncodeSection(As[1]));
    EXPECT_EQ(Report(System), (std::vector<std::string>{" \xFE c        bin", " \xFE b        bin (2)",
                                                        " \xFE a        bin (2)"}));
    EXPECT_TRUE(SameBytes(System.Files["A.BIN"].Bytes, A));
    EXPECT_TRUE(SameBytes(System.Files["B.BIN"].Bytes, B));
    EXPECT_TRUE(TempFiles(System).empty());
    EXPECT_EQ(System.Taken, 0);
}

// A file with gaps is still written, from the sections that came, and gets two report lines: one
// that lists the absent numbers and one that says the decoding is incomplete.
TEST(Assembly, MissingSectionsAreListed)
{
    struct Case {
        const char* Name;
        int Total;
        std::vector<int> Present;  // the last of them carries the terminator when it is the total
        std::string Line;
    };
    // Neighbouring absent numbers are shown as a range and lone ones singly. With 1, 5, 6, 8 and 9
    // present out of 9, the numbers 2, 3, 4 and 7 are absent, which gives "2-4, 7". A single
    // absent number changes the wording to "Section" and "is". In FirstAndLast the terminator is
    // never sent, so the total of 4 can come only from the section headers.
    const Case Cases[] = {
        {.Name = "OneMissing", .Total = 5, .Present = {1, 2, 4, 5},
         .Line = " * Section 3 of file DATA.ZIP (5) is absent"},
        {.Name = "TwoSingles", .Total = 5, .Present = {1, 3, 5},
         .Line = " * Sections 2, 4 of file DATA.ZIP (5) are absent"},
        {.Name = "RunAndSingle", .Total = 9, .Present = {1, 5, 6, 8, 9},
         .Line = " * Sections 2-4, 7 of file DATA.ZIP (9) are absent"},
        {.Name = "FirstAndLast", .Total = 4, .Present = {2, 3},
         .Line = " * Sections 1, 4 of file DATA.ZIP (4) are absent"},
        {.Name = "AllButOne", .Total = 6, .Present = {6}, .Line = " * Sections 1-5 of file DATA.ZIP (6) are absent"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        MemoryPlatform System;
        std::vector<Section> Sections = MakeSections("data.zip", Payload(90 * static_cast<size_t>(C.Total), 4), C.Total);
        // Where section 1 is among those sent, its filetime must still not reach the output,
        // because the file is incomplete. The empty TimesSet below checks this.
        Sections[0].Filetime = 12345;
        std::string Input, Expected;
        // Present is listed in ascending order, so appending as it is read gives the bytes in the
        // order of the join. A new case must keep to that order.
        for (int Number : C.Present) {
            Input += EncodeSection(Sections[static_cast<size_t>(Number - 1)]);
            Expected += Sections[static_cast<size_t>(Number - 1)].Bytes;
        }
        // A whole-file line is not compared when sections are missing.
        Input += "sum -r/size 1/2 entire\n";
        RunOn(System, Input);
        EXPECT_EQ(Report(System), (std::vector<std::string>{C.Line, " * Failed to decode completely DATA.ZIP"}));
        EXPECT_TRUE(SameBytes(System.Files["DATA.ZIP"].Bytes, Expected)) << "present sections back to back";
        EXPECT_TRUE(System.TimesSet.empty());
        EXPECT_EQ(System.Taken, 0);
    }
}

// A section numbered above the total is accepted, but it stands in for no other number.
TEST(Assembly, SectionAboveTheTotalDoesNotCompleteTheFile)
{
    std::string Bytes = Payload(900, 5);
    std::vector<Section> Sections = MakeSections("data.zip", Bytes, 3);
    // With sections 1, 2 and 5 received, as many have come as the total of 3 asks for. A decoder
    // that only counted sections would take the file for complete, so the test needs exactly this
    // number of them.
    Section Five{.File = "data.zip", .Number = 5, .Total = 3, .Bytes = "five"};
    Sections[2].Last = false;
    std::string Early = EncodeSection(Sections[0]) + EncodeSection(Sections[1]) + EncodeSection(Five);
    {
        SCOPED_TRACE("ThreeNeverComes");
        MemoryPlatform System;
        RunOn(System, Early);
        EXPECT_EQ(Report(System), (std::vector<std::string>{" * Section 3 of file DATA.ZIP (3) is absent",
                                                            " * Failed to decode completely DATA.ZIP"}));
        // Section 5 is left out of the incomplete file too: the output holds sections 1 and 2 and
        // not the bytes "five".
        EXPECT_TRUE(SameBytes(System.Files["DATA.ZIP"].Bytes, Sections[0].Bytes + Sections[1].Bytes));
        EXPECT_EQ(System.Taken, 0);
    }
    {
        // The same input followed by section 3 now completes the file, and the section above the
        // total does not get in the way.
        SCOPED_TRACE("ThreeComesLater");
        MemoryPlatform System;
        Sections[2].Last = true;
        RunOn(System, Early + EncodeSection(Sections[2]));
        EXPECT_EQ(Report(System), std::vector<std::string>{" \xFE data     zip (3)"});
        EXPECT_TRUE(SameBytes(System.Files["DATA.ZIP"].Bytes, Bytes));
        // Section 5 was never copied, so its temporary file stays.
        std::vector<std::string> Left = TempFiles(System);
        ASSERT_EQ(Left.size(), 1u);
        EXPECT_TRUE(SameBytes(System.Files[Left[0]].Bytes, "five"));
        EXPECT_EQ(System.Taken, 0);
    }
}

// Where the headers give no total, a terminator in a section below the highest one received
// sets the total to its number: the file is complete, and joined, as soon as every number up
// to it is there. (A header's total wins over it: SectionEndsTest.)
TEST(Assembly, TotalLoweredByTheTerminatorJoinsAtOnce)
{
    MemoryPlatform System;
    std::vector<Section> Sections = MakeSections("data.zip", Payload(5 * 90, 14), 5);
    for (Section& S : Sections)
        S.Total = 0;
    Sections[1].Last = true;
    RunOn(System, InOrder(Sections, {1, 4, 2}) + EncodeSingle("after.txt", "after"));
    EXPECT_EQ(Report(System), (std::vector<std::string>{" \xFE data     zip (2)", " \xFE after    txt"}));
    EXPECT_TRUE(SameBytes(System.Files["DATA.ZIP"].Bytes, Sections[0].Bytes + Sections[1].Bytes));
    // Section 4 lies above the total: never copied, its temporary file stays.
    std::vector<std::string> Left = TempFiles(System);
    ASSERT_EQ(Left.size(), 1u);
    EXPECT_TRUE(SameBytes(System.Files[Left[0]].Bytes, Sections[3].Bytes));
    EXPECT_EQ(System.Taken, 0);
}

// The checksum line of the section that completes a file is checked before the file is
// joined, so its report comes before the success line.
TEST(Assembly, SectionChecksumReportedBeforeTheJoin)
{
    MemoryPlatform System;
    std::string Bytes = Payload(900, 15);
    std::vector<Section> Sections = MakeSections("data.zip", Bytes, 2);
    // The section's own checksum line is left off so that the wrong one built below can take its
    // place.
    Sections[0].SumLine = false;
    // The checksum covers the text from the begin line through the data lines, without the
    // "section ... of ..." header before it.
    std::string Counted = "begin 644 data.zip\n" + JoinLines(EncodeLines(Sections[0].Bytes));
    // Adding 1 modulo 65536 always gives a different sum that still fits 16 bits, so 65535 becomes
    // 0. The size is left as the true length of the text, so only the sum can be at fault.
    std::string WrongSum = "sum -r/size " + std::to_string((SumR(Counted) + 1) % 65536) + "/"
        + std::to_string(Counted.size()) + " section\n";
    // Section 1 comes last, so its data completes the file while its checksum line is still to be
    // read. Joining as soon as the data ended would put the two report lines the other way round.
    RunOn(System, EncodeSection(Sections[1]) + EncodeSection(Sections[0]) + WrongSum);
    EXPECT_EQ(Report(System), (std::vector<std::string>{" * CRC error \xC4 DATA.ZIP, Section 1",
                                                        " \xFE data     zip (2)"}));
    EXPECT_TRUE(SameBytes(System.Files["DATA.ZIP"].Bytes, Bytes));
    EXPECT_EQ(System.Taken, 0);
}

// The line with the sum and size of the whole file may come before the file is complete or after
// it has been joined. Both places must give the same report, so the decoder has to keep the listed
// values until the join in one case and the calculated ones after it in the other.
TEST(Assembly, WholeFileLineComparedAtTheJoin)
{
    std::string Bytes = Payload(4000, 6);
    std::vector<Section> Sections = MakeSections("data.zip", Bytes, 3);
    std::string Right = EntireLine(Bytes);
    std::string Wrong = "sum -r/size " + std::to_string((SumR(Bytes) + 1) % 65536) + "/"
        + std::to_string(Bytes.size() + 1) + " entire\n";
    // Size and sum are compared separately and each difference has its own line, size first. For
    // the 4000 bytes here the first line reads Listed=4001, Calculated=4000.
    std::vector<std::string> Mismatch = {
        " * Size mismatch of file DATA.ZIP, Listed=" + std::to_string(Bytes.size() + 1)
            + ", Calculated=" + std::to_string(Bytes.size()),
        " * CRC mismatch of file DATA.ZIP, Listed=" + std::to_string((SumR(Bytes) + 1) % 65536)
            + ", Calculated=" + std::to_string(SumR(Bytes)),
    };
    struct Case {
        const char* Name;
        bool Before;  // in the first section, or after the join
        bool Correct;
    };
    const Case Cases[] = {
        {.Name = "BeforeRight", .Before = true, .Correct = true},
        {.Name = "BeforeWrong", .Before = true, .Correct = false},
        {.Name = "AfterRight", .Before = false, .Correct = true},
        {.Name = "AfterWrong", .Before = false, .Correct = false},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        MemoryPlatform System;
        const std::string& Line = C.Correct ? Right : Wrong;
        std::string Input = EncodeSection(Sections[0]) + (C.Before ? Line : "") + EncodeSection(Sections[1])
            + EncodeSection(Sections[2]) + (C.Before ? "" : Line);
        RunOn(System, Input);
        std::vector<std::string> Expected = {" \xFE data     zip (3)"};
        // The mismatch lines follow the success line in both positions. The bytes checked below
        // are the same in all four cases, so a mismatch is reported but does not undo the join.
        if (!C.Correct)
            Expected.insert(Expected.end(), Mismatch.begin(), Mismatch.end());
        EXPECT_EQ(Report(System), Expected);
        EXPECT_TRUE(SameBytes(System.Files["DATA.ZIP"].Bytes, Bytes));
        EXPECT_EQ(System.Taken, 0);
    }
}

// The joined file gets one time, even when several sections name one. TimesSet is compared whole,
// so setting 100 first and 200 afterwards would fail LaterSectionReplaces, which expects the
// single entry 200. A filetime of 0 counts as none given.
TEST(Assembly, FiletimeGivenToTheJoinedFile)
{
    struct Case {
        const char* Name;
        long First;  // filetime of section 1, -1 for none
        long Last;   // filetime of section 3
        std::vector<std::pair<std::string, uint32_t>> Times;
    };
    const Case Cases[] = {
        {.Name = "FromFirstSection", .First = 0x12345678, .Last = -1, .Times = {{"DATA.ZIP", 0x12345678u}}},
        {.Name = "LaterSectionReplaces", .First = 100, .Last = 200, .Times = {{"DATA.ZIP", 200u}}},
        {.Name = "ZeroLeavesTheFileAlone", .First = 0, .Last = -1, .Times = {}},
        {.Name = "NoneLeavesTheFileAlone", .First = -1, .Last = -1, .Times = {}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        MemoryPlatform System;
        std::vector<Section> Sections = MakeSections("data.zip", Payload(500, 7), 3);
        Sections[0].Filetime = C.First;
        Sections[2].Filetime = C.Last;
        RunOn(System, InOrder(Sections, {1, 2, 3}));
        EXPECT_EQ(Report(System), std::vector<std::string>{" \xFE data     zip (3)"});
        EXPECT_EQ(System.TimesSet, C.Times);
    }
}

// Seventeen files and a file of forty sections make the tables grow past their first block
// while entries are being referred to.
TEST(Assembly, TablesGrowPastTheirFirstBlock)
{
    MemoryPlatform System;
    std::vector<std::string> Payloads;
    std::vector<std::vector<Section>> Files;
    for (int I = 0; I < 17; ++I) {
        // The lengths run from 100 to 116 and differ for every file, so bytes that ended up under
        // another file's name show in the comparison.
        Payloads.push_back(Payload(100 + static_cast<size_t>(I), 100 + static_cast<uint32_t>(I)));
        // Numbering from 10 to 26 keeps every name at three characters, which the fixed run of
        // spaces in the expected report lines relies on.
        Files.push_back(MakeSections("f" + std::to_string(I + 10) + ".bin", Payloads.back(), 2));
    }
    std::string Big = Payload(40 * 45, 8);
    std::vector<Section> BigSections = MakeSections("big.bin", Big, 40);
    std::string Input;
    // All seventeen files are left half done here, so their entries must survive the growth caused
    // by the forty sections that follow.
    for (auto& F : Files)
        Input += EncodeSection(F[0]);
    // 7 and 40 have no common factor, so the index wraps round without repeating: 0, 7, 14, 21,
    // 28, 35, 2, 9 and so on until all forty are used.
    for (int I = 0; I < 40; ++I)  // 0, 7, 14, ... : every number once, none in order
        Input += EncodeSection(BigSections[static_cast<size_t>(I * 7 % 40)]);
    for (auto& F : Files)
        Input += EncodeSection(F[1]);
    RunOn(System, Input);
    // big.bin comes first because its last section arrives before the second half of any of the
    // small files.
    std::vector<std::string> Expected = {" \xFE big      bin (40)"};
    for (int I = 0; I < 17; ++I)
        Expected.push_back(" \xFE f" + std::to_string(I + 10) + "      bin (2)");
    EXPECT_EQ(Report(System), Expected);
    for (int I = 0; I < 17; ++I)
        EXPECT_TRUE(SameBytes(System.Files["F" + std::to_string(I + 10) + ".BIN"].Bytes, Payloads[static_cast<size_t>(I)]));
    EXPECT_TRUE(SameBytes(System.Files["BIG.BIN"].Bytes, Big));
    EXPECT_TRUE(TempFiles(System).empty());
    EXPECT_EQ(System.Taken, 0);
}

// 65,535 one-line sections in reverse order: the tables must not be bounded or quadratic.
TEST(Assembly, SixtyFiveThousandSectionsInReverseOrder)
{
    constexpr int Count = 65535;
    MemoryPlatform System;
    std::string Bytes = Payload(45 * static_cast<size_t>(Count), 9);
    std::string Input;
    // Reserves about 7.2 million characters at once, so the string need not be moved again and
    // again while the sections are appended.
    Input.reserve(static_cast<size_t>(Count) * 110);
    for (int N = Count; N >= 1; --N) {
        // Section N takes the 45 bytes from 45 * (N - 1), so section 1 starts at 0 and section
        // 65535 at 2,949,030. In this order the terminator is in the first section sent and the
        // begin line in the last.
        Section S{.File = "big.bin", .Number = N, .Total = Count,
                  .Bytes = Bytes.substr(45 * static_cast<size_t>(N - 1), 45), .Begin = N == 1,
                  .Last = N == Count, .SumLine = false};
        Input += EncodeSection(S);
    }
    RunOn(System, Input);
    EXPECT_EQ(Report(System), std::vector<std::string>{" \xFE big      bin (65535)"});
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both strings on a failure, almost
    // 3 MB each.
    EXPECT_TRUE(System.Files["BIG.BIN"].Bytes == Bytes) << "joined bytes differ";
    EXPECT_TRUE(TempFiles(System).empty());
    EXPECT_EQ(System.Taken, 0);
}

// Section numbers and totals past 16 bits are read whole: none is taken for a smaller one.
TEST(Assembly, SectionNumbersPastSixteenBits)
{
    struct Case {
        const char* Name;
        int Total;
        std::vector<int> Present;  // in the order sent; the total's section is terminated
        std::string Line;
    };
    // 65535 is the largest number that fits 16 bits. Cut to 16 bits, 65536 would become 0, 65537
    // would become 1 and 65538 would become 2. The last two cases therefore also send section 1 or
    // 2, the very number that the large one would be mistaken for.
    const Case Cases[] = {
        {.Name = "Total65535", .Total = 65535, .Present = {1, 65535},
         .Line = " * Sections 2-65534 of file BIG.BIN (65535) are absent"},
        {.Name = "Total65536", .Total = 65536, .Present = {65536, 1},
         .Line = " * Sections 2-65535 of file BIG.BIN (65536) are absent"},
        {.Name = "Total65537", .Total = 65537, .Present = {65537, 1},
         .Line = " * Sections 2-65536 of file BIG.BIN (65537) are absent"},
        {.Name = "Section65538", .Total = 65538, .Present = {65538, 2},
         .Line = " * Sections 1, 3-65537 of file BIG.BIN (65538) are absent"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        MemoryPlatform System;
        std::string Input;
        std::vector<std::pair<int, std::string>> Sent;
        for (int N : C.Present) {
            Section S{.File = "big.bin", .Number = N, .Total = C.Total, .Bytes = Payload(50, static_cast<uint32_t>(N)),
                      .Begin = N == 1, .Last = N == C.Total};
            Input += EncodeSection(S);
            Sent.emplace_back(N, S.Bytes);
        }
        // Most cases send the highest number first, while the output holds the sections by number.
        // Sorting the pairs puts the expected bytes in that order.
        std::sort(Sent.begin(), Sent.end());
        std::string Expected;
        for (auto& [Number, Bytes] : Sent)
            Expected += Bytes;
        RunOn(System, Input);
        EXPECT_EQ(Report(System), (std::vector<std::string>{C.Line, " * Failed to decode completely BIG.BIN"}));
        EXPECT_TRUE(SameBytes(System.Files["BIG.BIN"].Bytes, Expected));
        EXPECT_EQ(System.Taken, 0);
    }
}

// 65,537 one-line sections, the total in every header: complete, joined whole.
TEST(Assembly, MoreThanSixtyFiveThousandSectionsJoin)
{
    constexpr int Count = 65537;
    MemoryPlatform System;
    std::string Bytes = Payload(3 * static_cast<size_t>(Count), 21);
    std::string Input;
    Input.reserve(static_cast<size_t>(Count) * 60);
    for (int N = 1; N <= Count; ++N) {
        // Three bytes a section keep the input small. Sections 65536 and 65537 are the ones that
        // matter: if their numbers were cut to 16 bits, the last would collide with section 1 and
        // the file could not be complete.
        Section S{.File = "big.bin", .Number = N, .Total = Count,
                  .Bytes = Bytes.substr(3 * static_cast<size_t>(N - 1), 3), .Begin = N == 1,
                  .Last = N == Count, .SumLine = false};
        Input += EncodeSection(S);
    }
    RunOn(System, Input);
    EXPECT_EQ(Report(System), std::vector<std::string>{" \xFE big      bin (65537)"});
    EXPECT_TRUE(System.Files["BIG.BIN"].Bytes == Bytes) << "joined bytes differ";
    EXPECT_TRUE(TempFiles(System).empty());
    EXPECT_EQ(System.Taken, 0);
}

// When the output cannot or must not be created, the sections are complete but the join is
// refused. The report has one line with the name as it would have been written, the temporary
// files are kept, and decoding goes on with the next file in the input.
TEST(Assembly, JoinOutputThatMustNotBeCreated)
{
    struct Case {
        const char* Name;
        std::string HeaderName;
        std::string Shown;
        std::function<void(MemoryPlatform&)> Prepare;
    };
    // The first two cases are refusals set up in the platform, the other three come from the
    // header name alone. With "x:" nothing remains to be shown, so the report line ends right
    // after "Can not create ".
    const Case Cases[] = {
        {.Name = "CreateFails", .HeaderName = "data.zip", .Shown = "DATA.ZIP",
         .Prepare = [](MemoryPlatform& S) { S.FailCreate.insert(PartName(1)); }},
        {.Name = "DirectoryOfThatName", .HeaderName = "data.zip", .Shown = "DATA.ZIP",
         .Prepare = [](MemoryPlatform& S) { S.Files["DATA.ZIP"].Directory = true; }},
        {.Name = "TheInputItself", .HeaderName = "in.uue", .Shown = "IN.UUE", .Prepare = nullptr},
        {.Name = "DotDot", .HeaderName = "..", .Shown = "..", .Prepare = nullptr},
        {.Name = "NothingLeftOfTheName", .HeaderName = "x:", .Shown = "", .Prepare = nullptr},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        MemoryPlatform System;
        // Cases that need no setup have an empty function here, and calling one would throw.
        if (C.Prepare)
            C.Prepare(System);
        std::vector<Section> Sections = MakeSections(C.HeaderName, Payload(3000, 10), 2);
        std::string Input = InOrder(Sections, {2, 1}) + EncodeSingle("next.bin", "next");
        RunOn(System, Input);
        EXPECT_EQ(Report(System),
                  (std::vector<std::string>{" * Can not create " + C.Shown, " \xFE next     bin"}));
        // Matters most for TheInputItself, where creating the output would overwrite the file
        // being read, but it must hold in every case.
        EXPECT_TRUE(SameBytes(System.Files[InputName].Bytes, Input));
        // Nothing was joined, so both temporary files stay with their bytes.
        std::vector<std::string> Temps = TempsCreated(System);
        ASSERT_EQ(Temps.size(), 2u);
        // Temporary files are listed in the order of creation. Section 2 was sent first, so the
        // first file holds its bytes and the second those of section 1.
        EXPECT_TRUE(SameBytes(System.Files[Temps[0]].Bytes, Sections[1].Bytes));
        EXPECT_TRUE(SameBytes(System.Files[Temps[1]].Bytes, Sections[0].Bytes));
        EXPECT_EQ(System.Taken, 0);
    }
}

}  // namespace
