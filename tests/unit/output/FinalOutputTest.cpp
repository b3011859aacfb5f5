// Final outputs go to a temporary entry and take their name when finished: what replaces an
// existing file, what goes to a numbered name instead, the modes they get, and what a join
// reads back.
#include <gtest/gtest.h>

#include "UuTestInput.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MemoryPlatform.h"
#include "app/RunDecoder.h"

namespace {

using namespace UuTest;

void RunWithArguments(MemoryPlatform& System, const std::string& Input, std::vector<const char*> Arguments)
{
    System.Files[InputName].Bytes = Input;
    Arguments.push_back(InputName);
    RunProgram(System, static_cast<int>(Arguments.size()), Arguments.data());
}

// Every entry left under a name of the temporary entries.
std::vector<std::string> PartsLeft(const MemoryPlatform& System)
{
    std::vector<std::string> Names;
    for (const auto& [Name, Entry] : System.Files)
        if (Name.rfind(".uuvorn-", 0) == 0)
            Names.push_back(Name);
    return Names;
}

// A single-part encoding that stops without its terminator and "end" line.
std::string CutOff(std::string_view Name, std::string_view Bytes)
{
    return "begin 644 " + std::string(Name) + "\n" + JoinLines(EncodeLines(Bytes));
}

}  // namespace

// What an output does to a file that stands under its name.
TEST(FinalOutput, OnlyAWholeFileReplacesAnExistingOne)
{
    const std::string Old = Payload(7000, 1), New = Payload(10000, 2);
    struct Case {
        const char* Name;
        std::string Input;
        std::vector<const char*> Options;
        std::function<void(MemoryPlatform&)> Prepare;  // null: OUT.BIN holds Old
        std::vector<std::string> Lines;
        std::string OutBin;     // OUT.BIN afterwards
        std::string Numbered;   // the numbered name the new bytes went to, "" for none
    };
    const Case Cases[] = {
        {.Name = "WholeReplaces", .Input = EncodeSingle("out.bin", New), .Options = {}, .Prepare = nullptr,
         .Lines = {" \xFE out      bin"}, .OutBin = New, .Numbered = ""},
        {.Name = "CutOffKeepsTheOldFile", .Input = CutOff("out.bin", New), .Options = {}, .Prepare = nullptr,
         .Lines = {" * File is not terminated (OUT~1.BIN)"}, .OutBin = Old, .Numbered = "OUT~1.BIN"},
        {.Name = "CutOffTakesTheNextFreeNumber", .Input = CutOff("out.bin", New), .Options = {},
         .Prepare = [&](MemoryPlatform& S) {
             S.Files["OUT.BIN"].Bytes = Old;
             S.Files["OUT~1.BIN"].Bytes = "taken";
         },
         .Lines = {" * File is not terminated (OUT~2.BIN)"}, .OutBin = Old, .Numbered = "OUT~2.BIN"},
        {.Name = "CutOffOntoAFreeNameTakesIt", .Input = CutOff("out.bin", New), .Options = {},
         .Prepare = [](MemoryPlatform&) {},
         .Lines = {" * File is not terminated (OUT.BIN)"}, .OutBin = New, .Numbered = ""},
        // The whole file comes first and takes the name; the cut-off one of the same name may
        // not replace it.
        {.Name = "CutOffAfterAWholeOneOfTheRun", .Input = EncodeSingle("out.bin", Old) + CutOff("out.bin", New),
         .Options = {}, .Prepare = [](MemoryPlatform&) {},
         .Lines = {" \xFE out      bin", " * File is not terminated (OUT~1.BIN)"}, .OutBin = Old,
         .Numbered = "OUT~1.BIN"},
        // OUT.BIN takes 7000 bytes of the disk; the new one gets 5000 of its 10000.
        {.Name = "DiskFillsWhileRewriting", .Input = EncodeSingle("out.bin", New), .Options = {},
         .Prepare = [&](MemoryPlatform& S) {
             S.Files["OUT.BIN"].Bytes = Old;
             S.DiskSpace = 5000;
         },
         .Lines = {" * Failed to decode completely OUT~1.BIN"}, .OutBin = Old, .Numbered = "OUT~1.BIN"},
        {.Name = "CloseFailsWhileRewriting", .Input = EncodeSingle("out.bin", New), .Options = {},
         .Prepare = [&](MemoryPlatform& S) {
             S.Files["OUT.BIN"].Bytes = Old;
             S.FailCloseFor.insert(PartName(1));
         },
         .Lines = {" * Failed to decode completely OUT~1.BIN"}, .OutBin = Old, .Numbered = "OUT~1.BIN"},
        {.Name = "NoClobberRefusesAtTheStart", .Input = EncodeSingle("out.bin", New), .Options = {"-n"},
         .Prepare = nullptr, .Lines = {" * Can not create OUT.BIN"}, .OutBin = Old, .Numbered = ""},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        MemoryPlatform System;
        if (C.Prepare)
            C.Prepare(System);
        else
            System.Files["OUT.BIN"].Bytes = Old;
        RunWithArguments(System, C.Input, C.Options);
        EXPECT_EQ(Report(System), C.Lines);
        EXPECT_TRUE(SameBytes(System.Files["OUT.BIN"].Bytes, C.OutBin));
        if (!C.Numbered.empty()) {
            ASSERT_TRUE(System.Files.count(C.Numbered));
            // What reached the disk of the new bytes, from their start.
            const std::string& Got = System.Files[C.Numbered].Bytes;
            EXPECT_TRUE(SameBytes(Got, New.substr(0, Got.size())));
            EXPECT_GT(Got.size(), 0u);
        }
        EXPECT_EQ(PartsLeft(System), std::vector<std::string>{});
        // No run removes an entry it did not make; OUT.BIN itself is only ever replaced by a rename.
        for (const std::string& Name : System.Erased)
            EXPECT_EQ(Name.rfind(".uuvorn-", 0), 0u) << Name;
        EXPECT_EQ(System.Taken, 0);
    }
}

TEST(FinalOutput, NumberedNamesKeepLongNamesWhole)
{
    MemoryPlatform System;
    System.Files["holiday-photos.zip"].Bytes = "old";
    RunWithArguments(System, CutOff("holiday-photos.zip", Payload(500, 3)), {"-l"});
    EXPECT_EQ(Report(System), std::vector<std::string>{" * File is not terminated (holiday-photos~1.zip)"});
    EXPECT_TRUE(SameBytes(System.Files["holiday-photos.zip"].Bytes, "old"));
    EXPECT_TRUE(SameBytes(System.Files["holiday-photos~1.zip"].Bytes, Payload(500, 3)));
}

// Every final output is written under a .uuvorn- name, created exclusively, and renamed.
TEST(FinalOutput, BytesReachOnlyTheTemporaryEntry)
{
    MemoryPlatform System;
    System.Files[PartName(1)].Bytes = "left by a killed run";
    RunOn(System, EncodeSingle("a.bin", Payload(300000, 4)));
    EXPECT_EQ(Report(System), std::vector<std::string>{" \xFE a        bin"});
    EXPECT_TRUE(SameBytes(System.Files["A.BIN"].Bytes, Payload(300000, 4)));
    EXPECT_TRUE(SameBytes(System.Files[PartName(1)].Bytes, "left by a killed run"));
    ASSERT_FALSE(System.Writes.empty());
    for (const auto& [Name, Count] : System.Writes)
        EXPECT_EQ(Name, PartName(2));
    EXPECT_EQ(System.Placed, (std::vector<std::pair<std::string, std::string>>{{PartName(2), "A.BIN"}}));
}

TEST(FinalOutput, EncodedNamesOfTheTemporaryEntriesAreRefused)
{
    MemoryPlatform System;
    RunWithArguments(System, EncodeSingle(".UUVORN-00000001.part", "x") + EncodeSingle("next.bin", "next"), {"-l"});
    EXPECT_EQ(Report(System),
              (std::vector<std::string>{" * Can not create .UUVORN-00000001.part", " \xFE next.bin"}));
}

// The mode of the begin line, masked with 0777; the bits of a new file without one.
TEST(FinalOutput, ModeComesFromTheBeginLine)
{
    struct Case {
        const char* Name;
        std::string BeginLine;
        std::string Output;
        uint32_t Mode;
    };
    const Case Cases[] = {
        {.Name = "Private", .BeginLine = "begin 600 a.bin", .Output = "A.BIN", .Mode = 0600},
        {.Name = "Executable", .BeginLine = "begin 755 a.bin", .Output = "A.BIN", .Mode = 0755},
        {.Name = "SetuidDropped", .BeginLine = "begin 4755 a.bin", .Output = "A.BIN", .Mode = 0755},
        {.Name = "StickyAndSetgidDropped", .BeginLine = "begin 3777 a.bin", .Output = "A.BIN", .Mode = 0777},
        {.Name = "Zero", .BeginLine = "begin 0 a.bin", .Output = "A.BIN", .Mode = 0},
        {.Name = "NotOctal", .BeginLine = "begin xyz a.bin", .Output = "A.BIN", .Mode = 0666},
        {.Name = "EightIsNoOctalDigit", .BeginLine = "begin 648 a.bin", .Output = "A.BIN", .Mode = 0666},
        {.Name = "NoName", .BeginLine = "begin 755", .Output = "UNKNOWN.001", .Mode = 0666},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        MemoryPlatform System;
        RunOn(System, C.BeginLine + "\n" + JoinLines(EncodeLines("bytes")) + "`\nend\n");
        ASSERT_TRUE(System.Files.count(C.Output));
        EXPECT_EQ(System.Files[C.Output].Mode, C.Mode);
    }
}

TEST(FinalOutput, JoinedFileTakesTheModeOfSectionOne)
{
    MemoryPlatform System;
    std::vector<Section> Sections = MakeSections("data.zip", Payload(3000, 5), 2);
    std::string First = EncodeSection(Sections[0]);
    First.replace(First.find("begin 644"), 9, "begin 750");
    // Section 2 arrives first and has a begin line of another mode: not the one used.
    Sections[1].Begin = true;
    std::string Second = EncodeSection(Sections[1]);
    Second.replace(Second.find("begin 644"), 9, "begin 600");
    RunOn(System, Second + First);
    ASSERT_TRUE(System.Files.count("DATA.ZIP"));
    EXPECT_EQ(System.Files["DATA.ZIP"].Mode, 0750u);
}

// A join reads only the files it wrote: one put under a pending temporary name is not read, nor
// deleted.
TEST(FinalOutput, JoinRefusesATemporaryFileReplacedBehindItsBack)
{
    MemoryPlatform System;
    std::string Bytes = Payload(6000, 6);
    std::vector<Section> Sections = MakeSections("data.zip", Bytes, 3);
    auto Seen = std::make_shared<int>(0);
    auto Swapped = std::make_shared<std::string>();
    System.OnOpenRead = [&System, Seen, Swapped](const std::string& Name) {
        if (IsTempName(Name) && ++*Seen == 2) {
            System.Files[Name] = MemoryPlatform::File{};
            System.Files[Name].Bytes = std::string(2000, 'x');
            *Swapped = Name;
        }
    };
    RunOn(System, InOrder(Sections, {1, 2, 3}));
    EXPECT_EQ(Report(System), (std::vector<std::string>{" * Internal error opening TMP file",
                                                        " * Failed to decode completely DATA.ZIP"}));
    ASSERT_FALSE(Swapped->empty());
    EXPECT_TRUE(SameBytes(System.Files["DATA.ZIP"].Bytes, Sections[0].Bytes + Sections[2].Bytes));
    EXPECT_TRUE(SameBytes(System.Files[*Swapped].Bytes, std::string(2000, 'x')));
}

// A file whose join could not be created has no size or checksum to compare with its
// whole-file line.
TEST(FinalOutput, NoChecksumReportForAFileNeverWritten)
{
    std::string Bytes = Payload(4000, 7);
    std::vector<Section> Sections = MakeSections("data.zip", Bytes, 2);
    struct Case {
        const char* Name;
        std::vector<const char*> Options;
        std::function<void(MemoryPlatform&)> Prepare;
    };
    const Case Cases[] = {
        {.Name = "NoClobber", .Options = {"-n"},
         .Prepare = [](MemoryPlatform& S) { S.Files["DATA.ZIP"].Bytes = "old"; }},
        {.Name = "CreateFails", .Options = {},
         .Prepare = [](MemoryPlatform& S) { S.FailCreate.insert(PartName(1)); }},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        MemoryPlatform System;
        C.Prepare(System);
        RunWithArguments(System, InOrder(Sections, {1, 2}) + EntireLine(Bytes), C.Options);
        EXPECT_EQ(Report(System), std::vector<std::string>{" * Can not create DATA.ZIP"});
    }
}

// -c: a single-part file goes to standard output as it is written, with no entry, whatever its
// ending; a file begun in part 1 of a numbered post still waits in an entry, since it may turn
// into that part.
TEST(FinalOutput, StandardOutputTakesSinglePartBytesAsTheyAreWritten)
{
    const std::string Whole = Payload(300000, 11), Cut = Payload(5000, 12), Posted = Payload(45 * 60, 13);
    const std::string Single = EncodeSingle("whole.bin", Whole) + "\nRegards,\nFred\n-- \nFred\n";
    std::vector<std::string> PostLines = EncodeLines(Posted);
    auto Article = [&](int Number, size_t From, size_t To) {
        std::string Text = "From poster@example.org\nSubject: posted.bin (" + std::to_string(Number) + "/2)\n\n";
        if (Number == 1)
            Text += "begin 644 posted.bin\n";
        for (size_t I = From; I < To; ++I)
            Text += PostLines[I] + "\n";
        return Text + (Number == 2 ? "`\nend\n" : "");
    };
    struct Case {
        const char* Name;
        std::string Input;
        std::string Sent;
        bool Staged;  // an entry held bytes on the way
    };
    const Case Cases[] = {
        {"Whole", Single, Whole, false},
        {"CutOff", CutOff("cut.bin", Cut), Cut, false},
        {"Nameless", JoinLines(EncodeLines(Cut)) + "`\nend\n", Cut, false},
        {"PostedPartOneFirst", Article(1, 0, 30) + Article(2, 30, PostLines.size()), Posted, true},
        {"PostedPartOneLast", Article(2, 30, PostLines.size()) + Article(1, 0, 30), Posted, true},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        MemoryPlatform System;
        System.Files[InputName].Bytes = C.Input;
        const char* Names[] = {InputName};
        ProgramOptions Options;
        Options.Names = Names;
        Options.NameCount = 1;
        Options.ToStandardOutput = true;
        System.ConsoleToStandardError();
        RunDecoder(System, Options);
        EXPECT_TRUE(SameBytes(System.StandardOutput, C.Sent));
        bool Staged = false;
        for (const auto& [Name, Count] : System.Writes)
            Staged = Staged || !Name.empty();
        EXPECT_EQ(Staged, C.Staged);
        EXPECT_EQ(System.Files.size(), 1u);
        EXPECT_TRUE(PartsLeft(System).empty());
    }
}
