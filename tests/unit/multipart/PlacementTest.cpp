// Sections written straight to their places in the joined file's entry must leave the run
// exactly as the plain build's copying join does: the same lines, exit status and files, and
// the payload itself when the file is whole. Layouts where the sections do not fit their
// places (a first section of its own size, a section that outgrows its place, a section
// missing) take the copying join; a join that cannot be written keeps every section's bytes in
// its temporary file, as the plain build does.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "MemoryPlatform.h"
#include "UuTestInput.h"
#include "app/RunDecoder.h"

namespace {

using namespace UuTest;

// The entry the first placed file is written to (its numbers have a range of their own).
const std::string EntryName = ".uuvorn-80000001.part";

struct Outcome {
    int Exit = 0;
    std::vector<std::string> Console;
    std::vector<std::string> Errors;
    std::map<std::string, std::string> Files;
    bool EntryMade = false;    // the placement entry was created
    bool EntryNamed = false;   // and became DATA.BIN
    size_t TempsMade = 0;      // temporary files created
};

Outcome RunOnce(const std::string& Input, bool Plain, const std::function<void(MemoryPlatform&)>& Setup)
{
    MemoryPlatform System;
    if (Setup)
        Setup(System);
    System.Files[InputName].Bytes = Input;
    const char* Arguments[] = {InputName};
    Outcome Result;
    Result.Exit = RunProgram(System, 1, Arguments, Plain);
    EXPECT_EQ(System.Taken, 0);
    EXPECT_EQ(System.Blocks, 0);
    Result.Console = System.Console;
    Result.Errors = System.ErrorLines;
    for (const auto& [Name, File] : System.Files)
        if (!File.Directory)
            Result.Files[Name] = File.Bytes;
    Result.EntryMade = std::find(System.Created.begin(), System.Created.end(), EntryName) != System.Created.end();
    for (const auto& [From, To] : System.Placed)
        Result.EntryNamed = Result.EntryNamed || (From == EntryName && To == "DATA.BIN");
    Result.TempsMade = TempsCreated(System).size();
    return Result;
}

std::vector<Section> Cut(const std::string& Bytes, const std::vector<size_t>& Sizes)
{
    return SectionsOfSizes("data.bin", Bytes, Sizes);
}

// The same lines, status and files, byte for byte.
void ExpectSameRun(const Outcome& Fast, const Outcome& Plain)
{
    EXPECT_EQ(Fast.Console, Plain.Console);
    EXPECT_EQ(Fast.Errors, Plain.Errors);
    EXPECT_EQ(Fast.Exit, Plain.Exit);
    ASSERT_EQ(Fast.Files.size(), Plain.Files.size());
    for (const auto& [Name, Held] : Plain.Files) {
        ASSERT_EQ(Fast.Files.count(Name), 1u) << Name;
        EXPECT_TRUE(SameBytes(Fast.Files.at(Name), Held)) << Name;
    }
}

enum class Expect { InPlace, Copied, NoEntry };

struct Case {
    const char* Name;
    std::vector<size_t> Sizes;
    std::vector<int> Order;  // the sections sent, in order (a number twice sends it twice)
    Expect Way;
    bool Whole;              // DATA.BIN is the payload
    std::function<void(MemoryPlatform&)> Setup = nullptr;
};

// The size of most sections below: large enough to be placed.
const size_t S = 90000;

const Case Cases[] = {
    {"EqualSectionsShuffled", {S, S, S, S, S, 1234}, {3, 1, 6, 2, 5, 4}, Expect::InPlace, true},
    {"LastSectionFirst", {S, S, S, 17}, {4, 2, 1, 3}, Expect::InPlace, true},
    // A last section large enough to be placed gives no size to the others.
    {"LargeLastSectionFirst", {S, S, S, S - 9000}, {4, 1, 2, 3}, Expect::InPlace, true},
    {"InOrder", {S, S, S}, {1, 2, 3}, Expect::InPlace, true},
    {"LastSectionAsLongAsTheOthers", {S, S, S}, {2, 3, 1}, Expect::InPlace, true},
    {"DuplicateSection", {S, S, S, 5}, {2, 1, 2, 4, 3}, Expect::InPlace, true},
    {"FirstSectionShorter", {S - 45, S, S, S, 10}, {3, 1, 2, 5, 4}, Expect::Copied, true},
    {"MiddleSectionOutgrowsItsPlace", {S, S, S + 45, S, 100}, {1, 3, 2, 5, 4}, Expect::Copied, true},
    {"LastSectionOutgrowsItsPlace", {S, S, S, S + 1}, {2, 4, 1, 3}, Expect::Copied, true},
    {"MiddleSectionShorter", {S, S - 1, S, 7}, {1, 3, 2, 4}, Expect::Copied, true},
    {"SectionMissing", {S, S, S, S, 9}, {2, 1, 5, 4}, Expect::Copied, false},
    {"SmallSectionsNeverPlaced", {4500, 4500, 4500}, {2, 1, 3}, Expect::NoEntry, true},
    // As the differential fuzz target runs them: sections of any size placed.
    {"SmallSectionsWhenAllowed", {4500, 4500, 4500, 45}, {2, 4, 1, 3}, Expect::InPlace, true,
     [](MemoryPlatform& M) { M.PlaceMinimum = 1; }},
    // A folder stands under the joined file's name: nothing is joined, and every section's bytes
    // stay in its temporary file.
    {"JoinedFileCannotBeMade", {S, S, S, 3}, {2, 3, 1, 4}, Expect::InPlace, false,
     [](MemoryPlatform& M) { M.Files["DATA.BIN"].Directory = true; }},
};

TEST(Placement, RunsAsTheCopyingJoinDoes)
{
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        size_t Total = 0;
        for (size_t Size : C.Sizes)
            Total += Size;
        std::string Bytes = Payload(Total, 77);
        std::vector<Section> Sections = Cut(Bytes, C.Sizes);
        std::string Input;
        for (int Number : C.Order)
            Input += EncodeSection(Sections[static_cast<size_t>(Number - 1)]);
        Input += EntireLine(Bytes);
        Outcome Fast = RunOnce(Input, false, C.Setup);
        Outcome Plain = RunOnce(Input, true, C.Setup);
        ExpectSameRun(Fast, Plain);
        EXPECT_FALSE(Plain.EntryMade);
        EXPECT_EQ(Fast.EntryMade, C.Way != Expect::NoEntry);
        bool Named = C.Way == Expect::InPlace && C.Whole;
        EXPECT_EQ(Fast.EntryNamed, Named);
        // Only the sections before the placement had temporary files of their own.
        if (Named) {
            EXPECT_LT(Fast.TempsMade, C.Order.size());
        }
        if (C.Whole) {
            EXPECT_TRUE(HasSuccessLine(Fast.Console));
            EXPECT_TRUE(SameBytes(Fast.Files["DATA.BIN"], Bytes));
        }
    }
}

// A section numbered past the total is no part of the join; its bytes stay in its temporary
// file, as the copying join leaves that file. The headers give no total, so section 4 is
// placed before section 3's terminator makes 3 the total.
TEST(Placement, ASectionPastTheTotalKeepsItsTemporaryFile)
{
    // Section 4 with bytes (written past the file's end), and section 4 empty, an encoding of 0
    // bytes ended by its terminator (nothing at its place, and a total of 4 until section 3's).
    for (size_t Fourth : {S, size_t{0}}) {
        SCOPED_TRACE(Fourth);
        std::string Bytes = Payload(3 * S + Fourth, 79);
        std::vector<Section> Sections = Cut(Bytes, {S, S, S, Fourth});
        for (Section& One : Sections) {
            One.Total = 0;
            One.Last = One.Number == 3 || (One.Number == 4 && Fourth == 0);
        }
        std::string Input;
        for (int Number : {2, 4, 1, 3})
            Input += EncodeSection(Sections[static_cast<size_t>(Number - 1)]);
        Outcome Fast = RunOnce(Input, false, nullptr);
        Outcome Plain = RunOnce(Input, true, nullptr);
        EXPECT_TRUE(Fast.EntryMade);
        ExpectSameRun(Fast, Plain);
        EXPECT_TRUE(SameBytes(Fast.Files["DATA.BIN"], Bytes.substr(0, 3 * S)));
        bool Kept = false;
        for (const auto& [Name, Held] : Fast.Files)
            Kept = Kept || (IsTempName(Name) && Held == Sections[3].Bytes);
        EXPECT_TRUE(Kept) << "section 4's bytes are in no temporary file";
    }
}

// The entry cannot be written past a point: the section being written there fails, is not
// joined, and the run says so; nothing of the entry is left behind.
TEST(Placement, AFailedWriteToTheEntryFailsTheSection)
{
    std::string Bytes = Payload(4 * S, 78);
    std::vector<Section> Sections = Cut(Bytes, {S, S, S, S});
    std::string Input;
    for (int Number : {1, 3, 2, 4})
        Input += EncodeSection(Sections[static_cast<size_t>(Number - 1)]);
    Outcome Fast = RunOnce(Input, false, [](MemoryPlatform& M) { M.WriteLimit[EntryName] = 2 * S + 100; });
    EXPECT_TRUE(Fast.EntryMade);
    EXPECT_FALSE(HasSuccessLine(Fast.Console));
    EXPECT_TRUE(HasLineStartingWith(Fast.Console, " * Failed to decode completely"));
    EXPECT_NE(Fast.Exit, 0);
    for (const auto& [Name, Held] : Fast.Files)
        EXPECT_NE(Name.rfind(".uuvorn-", 0), 0u) << Name;
}

}  // namespace

namespace {

// A section numbered past the total the headers give, with a section of the file missing: the
// section past the total fills no gap, so the join in place is not taken for complete and the
// missing section is reported, as by the copying join.
TEST(Placement, ASectionPastTheTotalFillsNoGap)
{
    std::string Bytes = Payload(4 * S, 80);
    std::vector<Section> Sections = Cut(Bytes, {S, S, S, S});
    Section Extra = Sections[3];
    Extra.Number = 5;
    Extra.Last = false;
    Extra.Bytes = Payload(S, 81);
    std::string Input = EncodeSection(Sections[1]) + EncodeSection(Sections[0]) + EncodeSection(Extra)
                      + EncodeSection(Sections[2]);
    Outcome Fast = RunOnce(Input, false, nullptr);
    Outcome Plain = RunOnce(Input, true, nullptr);
    EXPECT_TRUE(Fast.EntryMade);
    ExpectSameRun(Fast, Plain);
    EXPECT_EQ(Fast.Exit, 1);
    EXPECT_TRUE(HasLineStartingWith(Fast.Console, " * Section 4 of file DATA.BIN (4) is absent"));
    EXPECT_FALSE(HasSuccessLine(Fast.Console));
}

}  // namespace

namespace {

// A section numbered far past the others (a typing slip in its header, "section 2000 of file")
// has its place farther out than the platform places: it goes to its temporary file, as in the
// copying join, and its file is joined whole. Written at its place, it would make the entry
// thousands of sections long, which a file system whose files cannot be that large refuses.
TEST(Placement, ASectionFarOutIsNotWrittenAtItsPlace)
{
    std::string Bytes = Payload(3 * S + 500, 82);
    std::vector<Section> Sections = Cut(Bytes, {S, S, S, 500});
    for (Section& One : Sections)
        One.Total = 0;  // the headers give no total: section 4's terminator makes 4 the total
    Section FarOut = Sections[1];
    FarOut.Number = 2000;
    FarOut.Bytes = Payload(S, 83);
    std::string Input = EncodeSection(Sections[0]) + EncodeSection(FarOut) + EncodeSection(Sections[1])
                      + EncodeSection(Sections[2]) + EncodeSection(Sections[3]);
    auto Limits = [](MemoryPlatform& M) {
        M.PlaceFarthest = 100 * S;
        M.FileSizeLimit = 100 * S;
    };
    Outcome Fast = RunOnce(Input, false, Limits);
    Outcome Plain = RunOnce(Input, true, Limits);
    EXPECT_TRUE(Fast.EntryMade);
    ExpectSameRun(Fast, Plain);
    EXPECT_TRUE(SameBytes(Fast.Files["DATA.BIN"], Bytes));
    bool Kept = false;
    for (const auto& [Name, Held] : Fast.Files)
        Kept = Kept || (IsTempName(Name) && Held == FarOut.Bytes);
    EXPECT_TRUE(Kept) << "section 2000's bytes are in no temporary file";
}

}  // namespace

namespace {

// A section whose check line fails, met before any other, keeps its file out of placement (its
// sections wait in temporary files of their own, where a good repost takes the failed one's
// place): the run ends as the copying join's does, the repost mending the file.
TEST(Placement, ASectionThatFailedItsCheckFirstKeepsItsFileOutOfPlace)
{
    std::string Bytes = Payload(4 * S + 700, 84);
    std::vector<Section> Sections = Cut(Bytes, {S, S, S, S, 700});
    std::string Bad = EncodeSection(Sections[1]);
    size_t Data = Bad.find('\n', Bad.find("\nM") + 1) - 10;  // a byte inside its second data line
    Bad[Data] = Bad[Data] == 'A' ? 'B' : 'A';
    std::string Input = Bad + EncodeSection(Sections[0]) + EncodeSection(Sections[2]) + EncodeSection(Sections[3])
                      + EncodeSection(Sections[4]) + "\nThe second one again:\n\n" + EncodeSection(Sections[1]);
    Outcome Fast = RunOnce(Input, false, nullptr);
    Outcome Plain = RunOnce(Input, true, nullptr);
    ExpectSameRun(Fast, Plain);
    EXPECT_FALSE(Fast.EntryMade);
    EXPECT_TRUE(SameBytes(Fast.Files["DATA.BIN"], Bytes));
}

}  // namespace
