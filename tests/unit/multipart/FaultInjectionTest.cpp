// Faults met while sections are decoded and joined: what the console says, what stays on disk.
#include <gtest/gtest.h>

#include <functional>

#include "MemoryPlatform.h"
#include "UuTestInput.h"

namespace {

using namespace UuTest;

// DATA.ZIP in three sections of 2000 bytes, after a single-part file that must come out whole.
class SectionFaults : public testing::Test {
protected:
    MemoryPlatform System;
    std::string First = Payload(1500, 20);
    std::string Bytes = Payload(6000, 21);
    std::vector<Section> Sections = MakeSections("data.zip", Bytes, 3);

    std::string Input() const { return EncodeSingle("first.bin", First) + InOrder(Sections, {1, 2, 3}); }

    // Calls Plant with the name of the Nth temporary file when it is created.
    void AtTempCreate(int N, std::function<void(const std::string&)> Plant)
    {
        auto Seen = std::make_shared<int>(0);
        System.OnCreate = [Seen, N, Plant](const std::string& Name) {
            if (IsTempName(Name) && ++*Seen == N)
                Plant(Name);
        };
    }

    // Calls Touch with the name of the Nth temporary file when the join opens it.
    void AtTempRead(int N, std::function<void(const std::string&)> Touch)
    {
        auto Seen = std::make_shared<int>(0);
        System.OnOpenRead = [Seen, N, Touch](const std::string& Name) {
            if (IsTempName(Name) && ++*Seen == N)
                Touch(Name);
        };
    }

    void ExpectFirstWhole(const std::vector<std::string>& Lines)
    {
        ASSERT_FALSE(Lines.empty());
        EXPECT_EQ(Lines[0], " \xFE first    bin");
        EXPECT_TRUE(SameBytes(System.Files["FIRST.BIN"].Bytes, First));
    }

    void TearDown() override
    {
        EXPECT_EQ(System.Taken, 0);
    }
};

// A section that never reached its temporary file whole is absent, and its partial file goes.
TEST_F(SectionFaults, SectionLostOnTheWayToItsTempFile)
{
    struct Case {
        const char* Name;
        std::function<void(MemoryPlatform&, const std::string&)> Plant;
        bool CannotCreate;
    };
    const Case Cases[] = {
        {.Name = "CreateFails", .Plant = [](MemoryPlatform& S, const std::string& N) { S.FailCreate.insert(N); },
         .CannotCreate = true},
        {.Name = "DiskFullMidSection", .Plant = [](MemoryPlatform& S, const std::string& N) { S.WriteLimit[N] = 700; },
         .CannotCreate = false},
        {.Name = "NothingWritten", .Plant = [](MemoryPlatform& S, const std::string& N) { S.WriteLimit[N] = 0; },
         .CannotCreate = false},
        {.Name = "CloseFails", .Plant = [](MemoryPlatform& S, const std::string& N) { S.FailCloseFor.insert(N); },
         .CannotCreate = false},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        MemoryPlatform Fresh;
        std::string Second;
        auto Seen = std::make_shared<int>(0);
        Fresh.OnCreate = [&Fresh, &Second, Seen, &C](const std::string& Name) {
            if (IsTempName(Name) && ++*Seen == 2) {
                Second = Name;
                C.Plant(Fresh, Name);
            }
        };
        RunOn(Fresh, Input());
        std::vector<std::string> Expected = {" \xFE first    bin"};
        // Reported where it happens, so the absent line does not read as if the input lacked it.
        Expected.push_back((C.CannotCreate ? " * Can not create " : " * Failed to decode completely ") + Second);
        Expected.push_back(" * Section 2 of file DATA.ZIP (3) is absent");
        Expected.push_back(" * Failed to decode completely DATA.ZIP");
        EXPECT_EQ(Report(Fresh), Expected);
        EXPECT_TRUE(SameBytes(Fresh.Files["FIRST.BIN"].Bytes, First));
        EXPECT_TRUE(SameBytes(Fresh.Files["DATA.ZIP"].Bytes, Sections[0].Bytes + Sections[2].Bytes));
        EXPECT_FALSE(Fresh.Files.count(Second)) << "the partial temporary file is deleted";
        EXPECT_EQ(Fresh.Taken, 0);
    }
}

TEST_F(SectionFaults, SectionSentAgainAfterALossCompletesTheFile)
{
    std::string Lost;
    AtTempCreate(2, [this, &Lost](const std::string& Name) {
        System.WriteLimit[Name] = 100;
        Lost = Name;
    });
    RunOn(System, Input() + EncodeSection(Sections[1]));
    std::vector<std::string> Lines = Report(System);
    ExpectFirstWhole(Lines);
    EXPECT_EQ(Lines, (std::vector<std::string>{" \xFE first    bin", " * Failed to decode completely " + Lost,
                                               " \xFE data     zip (3)"}));
    EXPECT_TRUE(SameBytes(System.Files["DATA.ZIP"].Bytes, Bytes));
    EXPECT_TRUE(TempFiles(System).empty());
}

// The temporary name is taken by a file that was there before the run: the next number is used
// and the old file is left alone.
TEST_F(SectionFaults, TakenTempNameIsNeverReplaced)
{
    MemoryPlatform Dry;
    RunOn(Dry, Input());
    std::vector<std::string> DryTemps = TempsCreated(Dry);
    ASSERT_EQ(DryTemps.size(), 3u);
    System.Files[DryTemps[0]].Bytes = "precious";
    System.Files[DryTemps[1]].Bytes = "precious too";
    RunOn(System, Input());
    EXPECT_EQ(Report(System), (std::vector<std::string>{" \xFE first    bin", " \xFE data     zip (3)"}));
    EXPECT_TRUE(SameBytes(System.Files["DATA.ZIP"].Bytes, Bytes));
    EXPECT_TRUE(SameBytes(System.Files[DryTemps[0]].Bytes, "precious"));
    EXPECT_TRUE(SameBytes(System.Files[DryTemps[1]].Bytes, "precious too"));
    std::vector<std::string> Temps = TempsCreated(System);
    ASSERT_EQ(Temps.size(), 3u);
    for (size_t I = 1; I < Temps.size(); ++I)
        EXPECT_LT(std::stoul(Temps[I - 1].substr(0, 8), nullptr, 16), std::stoul(Temps[I].substr(0, 8), nullptr, 16));
    EXPECT_EQ(TempFiles(System), (std::vector<std::string>{DryTemps[0], DryTemps[1]}));
}

// The joined output cannot be written whole: no success, and every temporary file stays whole.
TEST_F(SectionFaults, JoinThatCannotBeWrittenKeepsTheTempFiles)
{
    struct Case {
        const char* Name;
        std::function<void(MemoryPlatform&)> Fault;
    };
    const Case Cases[] = {
        // DATA.ZIP is the run's second output, after FIRST.BIN.
        {.Name = "WriteStopsMidJoin", .Fault = [](MemoryPlatform& S) { S.WriteLimit[PartName(2)] = 5000; }},
        {.Name = "LastBlockDoesNotFit", .Fault = [](MemoryPlatform& S) { S.WriteLimit[PartName(2)] = 4096; }},
        // FIRST.BIN and the three sections fit; the join gets 3000 of its 6000 bytes.
        {.Name = "DiskFills", .Fault = [](MemoryPlatform& S) { S.DiskSpace = 1500 + 6000 + 3000; }},
        {.Name = "CloseFails", .Fault = [](MemoryPlatform& S) { S.FailCloseFor.insert(PartName(2)); }},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        MemoryPlatform Fresh;
        C.Fault(Fresh);
        RunOn(Fresh, Input() + EntireLine(Bytes));
        EXPECT_EQ(Report(Fresh), (std::vector<std::string>{" \xFE first    bin",
                                                           " * Failed to decode completely DATA.ZIP"}));
        EXPECT_TRUE(SameBytes(Fresh.Files["FIRST.BIN"].Bytes, First));
        std::vector<std::string> Temps = TempsCreated(Fresh);
        ASSERT_EQ(Temps.size(), 3u);
        for (size_t I = 0; I < 3; ++I)
            EXPECT_TRUE(SameBytes(Fresh.Files[Temps[I]].Bytes, Sections[I].Bytes)) << Temps[I];
        EXPECT_EQ(Fresh.Taken, 0);
    }
}

TEST_F(SectionFaults, TempFileErasedBeforeItsJoin)
{
    std::string Gone;
    AtTempRead(2, [this, &Gone](const std::string& Name) {
        Gone = Name;
        System.Files.erase(Name);
    });
    RunOn(System, Input());
    std::vector<std::string> Lines = Report(System);
    ExpectFirstWhole(Lines);
    EXPECT_EQ(Lines, (std::vector<std::string>{" \xFE first    bin", " * Internal error opening TMP file",
                                               " * Failed to decode completely DATA.ZIP"}));
    // Nothing is invented for the lost section.
    EXPECT_TRUE(SameBytes(System.Files["DATA.ZIP"].Bytes, Sections[0].Bytes + Sections[2].Bytes));
    EXPECT_FALSE(Gone.empty());
}

TEST_F(SectionFaults, TempFileCutShortBeforeItsJoin)
{
    std::string Cut;
    AtTempRead(2, [this, &Cut](const std::string& Name) {
        Cut = Name;
        System.Files[Name].Bytes.resize(700);
    });
    RunOn(System, Input());
    std::vector<std::string> Lines = Report(System);
    ExpectFirstWhole(Lines);
    EXPECT_EQ(Lines, (std::vector<std::string>{" \xFE first    bin", " * Failed to decode completely DATA.ZIP"}));
    EXPECT_EQ(System.Files["DATA.ZIP"].Bytes,
              Sections[0].Bytes + Sections[1].Bytes.substr(0, 700) + Sections[2].Bytes);
    // What is left of the cut section stays for the user.
    ASSERT_TRUE(System.Files.count(Cut));
    EXPECT_TRUE(SameBytes(System.Files[Cut].Bytes, Sections[1].Bytes.substr(0, 700)));
}

// The input ends early inside section 2 (at its end, or with a read error): section 3 is absent.
TEST_F(SectionFaults, InputCutInsideASection)
{
    for (bool ReadError : {false, true}) {
        SCOPED_TRACE(ReadError ? "ReadError" : "EndOfFile");
        MemoryPlatform Fresh;
        std::string Text = Input();
        size_t SecondAt = Text.find("section 2 of 3");
        ASSERT_NE(SecondAt, std::string::npos);
        Fresh.InputReadLimit = SecondAt + 1000;
        Fresh.FailReadAtLimit = ReadError;
        RunOn(Fresh, Text);
        std::vector<std::string> Lines = Report(Fresh);
        ASSERT_FALSE(Lines.empty());
        EXPECT_EQ(Lines[0], " \xFE first    bin");
        EXPECT_TRUE(SameBytes(Fresh.Files["FIRST.BIN"].Bytes, First));
        EXPECT_FALSE(HasLineStartingWith(Lines, " \xFE data"));
        EXPECT_EQ(Lines.back(), " * Failed to decode completely DATA.ZIP");
        const std::string& Out = Fresh.Files["DATA.ZIP"].Bytes;
        // The section the failed read cut short never arrived whole, and neither did the one a
        // plain early end cut inside a line (its full line cut short): it counts as absent.
        ASSERT_NE(Text[Fresh.InputReadLimit - 1], '\n');
        EXPECT_TRUE(HasLineStartingWith(Lines, " * Sections 2-3 of file DATA.ZIP (3) are absent"));
        EXPECT_TRUE(SameBytes(Out, Sections[0].Bytes));
        EXPECT_EQ(Fresh.Taken, 0);
    }
}

TEST_F(SectionFaults, EveryCloseFailing)
{
    System.FailClose = true;
    RunOn(System, InOrder(Sections, {1, 2, 3}));
    std::vector<std::string> Lines = Report(System);
    ASSERT_EQ(Lines.size(), 5u);
    for (size_t I = 0; I < 3; ++I)
        EXPECT_TRUE(Lines[I].starts_with(" * Failed to decode completely ") && IsTempName(Lines[I].substr(31))) << Lines[I];
    EXPECT_EQ(std::vector<std::string>(Lines.begin() + 3, Lines.end()),
              (std::vector<std::string>{" * Sections 1-3 of file DATA.ZIP (3) are absent",
                                        " * Failed to decode completely DATA.ZIP"}));
    EXPECT_TRUE(TempFiles(System).empty());
}

}  // namespace
