// The join of a large file folds and writes on helper threads while it reads on. It must
// print, write and leave behind what the plain join does (one thread, the plain fold, the
// output buffer), with and without faults; and so must the fast join with only the writer
// thread (the folds made in line) and with no thread at all.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <numeric>

#include "MemoryPlatform.h"
#include "UuTestInput.h"
#include "state/DecoderState.h"

namespace {

using namespace UuTest;

enum class Join { Helped, WriterOnly, FastAlone, Plain };

struct Outcome {
    int Exit = 0;
    std::vector<std::string> Console;
    std::vector<std::string> Errors;
    std::map<std::string, std::string> Files;
    std::vector<size_t> OutputWrites;  // the sizes of the writes to DATA.BIN (its temporary entry), in order
    int ThreadsStarted = 0;
};

// Plants Fault on the platform; Temps holds the names of the temporary files in the order the
// join opens them (section order), known only once they are opened.
using Fault = std::function<void(MemoryPlatform& System, const std::string& OpenedTemp, int Opened)>;

Outcome RunJoin(const std::string& Input, Join Kind, const Fault& Plant, const std::function<void(MemoryPlatform&)>& Setup)
{
    MemoryPlatform System;
    System.ThreadLimit = Kind == Join::Helped ? 2 : Kind == Join::WriterOnly ? 1 : 0;
    // The copying join is the one under test: no section is written to its place.
    System.CanSeek = false;
    if (Setup)
        Setup(System);
    auto Opened = std::make_shared<int>(0);
    System.OnOpenRead = [&System, Opened, &Plant](const std::string& Name) {
        if (IsTempName(Name) && Plant)
            Plant(System, Name, ++*Opened);
    };
    System.Files[InputName].Bytes = Input;
    const char* Arguments[] = {InputName};
    Outcome Result;
    Result.Exit = RunProgram(System, 1, Arguments, Kind == Join::Plain);
    EXPECT_EQ(System.Taken, 0);
    EXPECT_EQ(System.Blocks, 0);
    Result.Console = System.Console;
    Result.Errors = System.ErrorLines;
    for (const auto& [Name, File] : System.Files)
        Result.Files[Name] = File.Bytes;
    // The joined file is written under its temporary entry and renamed when finished.
    for (const auto& [Name, Count] : System.Writes)
        if (Name == "DATA.BIN" || Name.rfind(".uuvorn-", 0) == 0)
            Result.OutputWrites.push_back(Count);
    Result.ThreadsStarted = System.ThreadsStarted;
    return Result;
}

// The same files with the same bytes, reported by name and first difference: a map of
// megabyte strings is too large to print.
void ExpectSameFiles(const std::map<std::string, std::string>& Fast, const std::map<std::string, std::string>& Plain,
                     const std::string& Ignored)
{
    std::vector<std::string> FastNames, PlainNames;
    for (const auto& [Name, Bytes] : Fast)
        FastNames.push_back(Name);
    for (const auto& [Name, Bytes] : Plain)
        PlainNames.push_back(Name);
    ASSERT_EQ(FastNames, PlainNames);
    for (const auto& [Name, Bytes] : Fast) {
        if (Name != Ignored) {
            EXPECT_TRUE(SameBytes(Bytes, Plain.at(Name))) << Name;
        }
    }
}

// WriteFails: the bytes of DATA.BIN after a failed write are not part of the outcome.
void ExpectSameOutcome(const Outcome& Fast, const Outcome& Plain, bool WriteFails)
{
    EXPECT_EQ(Fast.Console, Plain.Console);
    EXPECT_EQ(Fast.Errors, Plain.Errors);
    EXPECT_EQ(Fast.Exit, Plain.Exit);
    ExpectSameFiles(Fast.Files, Plain.Files, WriteFails ? "DATA.BIN" : "");
    if (!WriteFails) {
        EXPECT_EQ(Fast.OutputWrites, Plain.OutputWrites);
    }
}

struct Layout {
    const char* Name;
    std::vector<size_t> Sizes;  // bytes of sections 1, 2, ...
    std::vector<int> Order;     // the order the sections come in
};

// Section edges inside a block, on a block edge, a byte either side of one, and a section of
// one byte; every layout is large enough, in sections long enough, for the join to take its
// helpers.
const Layout Layouts[] = {
    {.Name = "EdgesInsideBlocks", .Sizes = {500000, 500000, 500000, 500001, 499999}, .Order = {3, 1, 5, 2, 4}},
    {.Name = "EdgesOnBlocks", .Sizes = {OutBufferSize * 2, OutBufferSize, OutBufferSize * 3}, .Order = {2, 3, 1}},
    {.Name = "EdgesByOneByte", .Sizes = {OutBufferSize - 1, 1, OutBufferSize + 1, OutBufferSize * 3 - 1, 2, OutBufferSize * 2},
     .Order = {6, 5, 4, 3, 2, 1}},
    {.Name = "ShortLastBlock", .Sizes = {OutBufferSize * 4 + 17}, .Order = {1}},
};

std::string InputOf(const Layout& L, const std::string& Bytes)
{
    std::vector<Section> Sections = SectionsOfSizes("data.bin", Bytes, L.Sizes);
    std::string Text;
    for (int Number : L.Order)
        Text += EncodeSection(Sections[static_cast<size_t>(Number - 1)]);
    // Met after the join: the size and checksum the join computed are compared at once, so the
    // lines show them even when the join failed.
    return Text + EntireLine(Bytes);
}

TEST(HelpedJoin, WholeJoinEqualsThePlainOneAndThePayload)
{
    for (const Layout& L : Layouts) {
        SCOPED_TRACE(L.Name);
        size_t Total = std::accumulate(L.Sizes.begin(), L.Sizes.end(), size_t{0});
        std::string Bytes = Payload(Total, 40);
        std::string Input = InputOf(L, Bytes);
        Outcome Helped = RunJoin(Input, Join::Helped, nullptr, nullptr);
        Outcome WriterOnly = RunJoin(Input, Join::WriterOnly, nullptr, nullptr);
        Outcome Alone = RunJoin(Input, Join::FastAlone, nullptr, nullptr);
        Outcome Plain = RunJoin(Input, Join::Plain, nullptr, nullptr);
        EXPECT_EQ(Helped.ThreadsStarted, 2) << "the helped join did not run";
        EXPECT_EQ(WriterOnly.ThreadsStarted, 1);
        EXPECT_EQ(Alone.ThreadsStarted, 0);
        EXPECT_EQ(Plain.ThreadsStarted, 0);
        ASSERT_TRUE(Helped.Files.count("DATA.BIN"));
        EXPECT_TRUE(SameBytes(Helped.Files["DATA.BIN"], Bytes));
        std::vector<std::string> Lines(Helped.Console.begin() + 4, Helped.Console.end());
        EXPECT_EQ(Lines, (std::vector<std::string>{" \xFE data     bin (" + std::to_string(L.Sizes.size()) + ")", "",
                                                   "UU VORN \xC4 Complete!"}));
        // Whole blocks, then the rest at the close.
        ASSERT_FALSE(Helped.OutputWrites.empty());
        for (size_t I = 0; I + 1 < Helped.OutputWrites.size(); ++I)
            EXPECT_EQ(Helped.OutputWrites[I], OutBufferSize);
        ExpectSameOutcome(Helped, Plain, false);
        ExpectSameOutcome(WriterOnly, Plain, false);
        ExpectSameOutcome(Alone, Plain, false);
    }
}

// Sections shorter than a block on average keep the helpers idle: such a join takes none, and
// is still the plain one's equal.
TEST(HelpedJoin, ShortSectionsJoinWithoutHelpers)
{
    Layout L{.Name = "FortyShortSections", .Sizes = std::vector<size_t>(40, 30000), .Order = {}};
    for (int I = 40; I >= 1; --I)
        L.Order.push_back(I);
    std::string Bytes = Payload(40 * 30000, 42);
    std::string Input = InputOf(L, Bytes);
    Outcome Fast = RunJoin(Input, Join::Helped, nullptr, nullptr);
    Outcome Plain = RunJoin(Input, Join::Plain, nullptr, nullptr);
    EXPECT_EQ(Fast.ThreadsStarted, 0);
    EXPECT_TRUE(SameBytes(Fast.Files["DATA.BIN"], Bytes));
    ExpectSameOutcome(Fast, Plain, false);
}

TEST(HelpedJoin, FaultsReportedAsByThePlainJoin)
{
    const Layout& L = Layouts[0];
    size_t Total = std::accumulate(L.Sizes.begin(), L.Sizes.end(), size_t{0});
    std::string Bytes = Payload(Total, 41);
    std::vector<Section> S = SectionsOfSizes("data.bin", Bytes, L.Sizes);
    // The line of the entire checksum when the join folded Joined rather than the payload.
    auto SumLine = [&Bytes](const std::string& Joined) {
        return " * CRC mismatch of file DATA.BIN, Listed=" + std::to_string(SumR(Bytes))
            + ", Calculated=" + std::to_string(SumR(Joined));
    };
    const std::string Failed = " * Failed to decode completely DATA.BIN";
    std::string WithoutSecond = S[0].Bytes + S[2].Bytes + S[3].Bytes + S[4].Bytes;
    std::string ThirdCut = S[0].Bytes + S[1].Bytes + S[2].Bytes.substr(0, 300000) + S[3].Bytes + S[4].Bytes;
    struct Case {
        const char* Name;
        Fault Plant;                                 // at each open of a temporary file
        std::function<void(MemoryPlatform&)> Setup;  // before the run
        bool WriteFails;                             // DATA.BIN (its temporary entry) cannot be written whole
        std::vector<std::string> Expected;           // the lines after the banner
        const std::string* Joined;                   // what DATA.BIN holds, when it is known
    };
    const Case Cases[] = {
        {.Name = "TempVanishes",
         .Plant = [](MemoryPlatform& M, const std::string& Name, int Opened) { if (Opened == 2) M.Files.erase(Name); },
         .Setup = nullptr, .WriteFails = false,
         .Expected = {" * Internal error opening TMP file", Failed, SumLine(WithoutSecond)}, .Joined = &WithoutSecond},
        {.Name = "TempCutAcrossABlockEdge",
         .Plant = [](MemoryPlatform& M, const std::string& Name, int Opened) { if (Opened == 3) M.Files[Name].Bytes.resize(300000); },
         .Setup = nullptr, .WriteFails = false, .Expected = {Failed, SumLine(ThirdCut)}, .Joined = &ThirdCut},
        // Every byte was read and folded: the checksum of the whole payload, so no line for it.
        {.Name = "WriteStopsMidJoin", .Plant = nullptr,
         .Setup = [](MemoryPlatform& M) { M.WriteLimit[PartName(1)] = 700000; }, .WriteFails = true,
         .Expected = {Failed}, .Joined = nullptr},
        {.Name = "DiskFillsDuringTheJoin", .Plant = nullptr,
         .Setup = [Total](MemoryPlatform& M) { M.DiskSpace = static_cast<int64_t>(Total) + 1100000; },
         .WriteFails = true, .Expected = {Failed}, .Joined = nullptr},
        {.Name = "CloseFails", .Plant = nullptr, .Setup = [](MemoryPlatform& M) { M.FailCloseFor.insert(PartName(1)); },
         .WriteFails = true, .Expected = {Failed}, .Joined = nullptr},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        std::string Input = InputOf(L, Bytes);
        Outcome Helped = RunJoin(Input, Join::Helped, C.Plant, C.Setup);
        Outcome WriterOnly = RunJoin(Input, Join::WriterOnly, C.Plant, C.Setup);
        Outcome Plain = RunJoin(Input, Join::Plain, C.Plant, C.Setup);
        EXPECT_EQ(Helped.ThreadsStarted, 2) << "the helped join did not run";
        ExpectSameOutcome(Helped, Plain, C.WriteFails);
        ExpectSameOutcome(WriterOnly, Plain, C.WriteFails);
        std::vector<std::string> Expected = C.Expected;
        Expected.insert(Expected.end(), {"", "UU VORN \xC4 Complete!"});
        EXPECT_EQ(std::vector<std::string>(Helped.Console.begin() + 4, Helped.Console.end()), Expected);
        if (C.Joined != nullptr) {
            EXPECT_TRUE(SameBytes(Helped.Files["DATA.BIN"], *C.Joined));
        }
        // The temporary files stay when the output could not be written whole.
        size_t Temps = 0;
        for (const auto& [Name, Bytes] : Helped.Files)
            Temps += IsTempName(Name);
        EXPECT_EQ(Temps, C.WriteFails ? 5u : C.Joined == &ThirdCut ? 1u : 0u);
    }
}

}  // namespace
