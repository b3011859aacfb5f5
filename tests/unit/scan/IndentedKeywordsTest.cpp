// Which keyword lines are found when they are indented. The keyword tests run in a fixed order
// and each one that runs drops the line's leading blanks and tabs, matched or not; so an
// indented keyword is found only when a test before it was allowed to run:
//
//   terminator      never
//   "sum -r/size "  never
//   "filetime "     when ExpectSumLine is also true
//   "begin "        when ExpectSumLine or ExpectFiletime is also true
//   "end"           when ExpectSumLine, ExpectFiletime or ExpectBegin is also true
//   "section "      when any of ExpectSumLine, ExpectFiletime, ExpectBegin, ExpectEnd is true
//   "table"         always (while AfterSectionHeader)
//   data line       always
//
// Every line kind is tried plain, after one blank and after one tab, under all sixteen settings
// of the four Expect flags, on every scanner the build has; the expected outcome is the table's,
// and each kind is seen through an effect only its recognition has.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MemoryPlatform.h"
#include "ScannerKinds.h"
#include "scan/LineReader.h"
#include "state/DecoderState.h"

namespace {

struct Flags {
    bool SumLine, Filetime, Begin, End;
};

enum class Kind { Terminator, SumLine, Filetime, Begin, End, Section, Table, DataLine, FullLine };

const char* KindName(Kind K)
{
    switch (K) {
    case Kind::Terminator: return "terminator";
    case Kind::SumLine: return "sum line";
    case Kind::Filetime: return "filetime";
    case Kind::Begin: return "begin";
    case Kind::End: return "end";
    case Kind::Section: return "section";
    case Kind::Table: return "table";
    case Kind::DataLine: return "data line";
    case Kind::FullLine: return "full data line";
    }
    return "";
}

// The table above, written out: is the line acceptable in this state, and found when indented?
bool Acceptable(Kind K, Flags F)
{
    switch (K) {
    case Kind::SumLine: return F.SumLine;
    case Kind::Filetime: return F.Filetime;
    case Kind::Begin: return F.Begin;
    case Kind::End: return F.End;
    default: return true;  // the terminator, "table" and data lines get the state they need below
    }
}

bool FoundIndented(Kind K, Flags F)
{
    switch (K) {
    case Kind::Terminator: return false;
    case Kind::SumLine: return false;
    case Kind::Filetime: return F.SumLine;
    case Kind::Begin: return F.SumLine || F.Filetime;
    case Kind::End: return F.SumLine || F.Filetime || F.Begin;
    case Kind::Section: return F.SumLine || F.Filetime || F.Begin || F.End;
    case Kind::Table: return true;
    case Kind::DataLine: return true;
    case Kind::FullLine: return true;
    }
    return false;
}

const std::string Short = "#0V%T";                      // "Cat"
const std::string Full = "M" + std::string(60, '`');    // 45 zero bytes

std::string LineOf(Kind K)
{
    switch (K) {
    case Kind::Terminator: return "`";
    case Kind::SumLine: return "sum -r/size 1/2 section (from \"begin\" to \"end\")";
    case Kind::Filetime: return "filetime 1234";
    case Kind::Begin: return "begin 644 a.txt";
    case Kind::End: return "end";
    case Kind::Section: return "section 1 of 2 of file a.txt";
    case Kind::Table: return "table";
    case Kind::DataLine: return Short;
    case Kind::FullLine: return Full;
    }
    return "";
}

class IndentedKeywords : public ::testing::TestWithParam<ScannerKind> {
protected:
    MemoryPlatform System;
    DecoderState State;

    // Runs one scan over Input from a state with the four flags as given; true when the scan
    // stopped at a data line.
    bool Scan(const std::string& Input, Flags F, Kind K)
    {
        State = DecoderState{};
        State.System = &System;
        ResetHeaderState(State);
        ClearCounters(State);
        UseScanner(State, GetParam());
        State.ExpectSumLine = F.SumLine;
        State.ExpectFiletime = F.Filetime;
        State.ExpectBegin = F.Begin;
        State.ExpectEnd = F.End;
        // What the line needs to be acceptable at all, with no output to write.
        if (K == Kind::Terminator || K == Kind::SumLine) {
            State.Decoding = K == Kind::Terminator;
            State.Skipping = true;
        }
        if (K == Kind::Table || K == Kind::SumLine)
            State.AfterSectionHeader = true;
        State.TextSize = 99;
        System.Files["IN.UUE"].Bytes = Input;
        EXPECT_EQ(System.OpenRead("IN.UUE", State.InputFile), IoOk);
        OpenReader(State.Reader, System, State.InputFile);
        bool Stopped = RunScanner(State);
        CloseReader(State.Reader);
        System.Close(State.InputFile);
        ReleaseArray(System, State.Files.Entries);
        System.Files.clear();
        System.Console.clear();
        return Stopped;
    }

    // True when the scan recognised the line as its kind.
    bool Recognised(Kind K, const std::string& Indent, Flags F)
    {
        std::string Line = Indent + LineOf(K) + "\n";
        switch (K) {
        case Kind::Terminator:
            // While skipping, a terminator ends the pass at once.
            Scan(Line, F, K);
            return !State.Decoding;
        case Kind::SumLine:
            // While skipping, a checksum line resets the header state.
            Scan(Line, F, K);
            return !State.AfterSectionHeader;
        case Kind::Filetime:
            Scan(Line, F, K);
            return State.TextSize == 0;  // its counters cleared
        case Kind::Begin:
            Scan(Line, F, K);
            return State.HaveName;
        case Kind::End:
            Scan(Line, F, K);
            return F.End && !State.ExpectEnd;
        case Kind::Section:
            Scan(Line, F, K);
            return State.SectionMode;
        case Kind::Table:
            // The two lines after "table" are swallowed, data lines or not.
            return !Scan(Line + Short + "\n" + Short + "\n", F, K);
        case Kind::DataLine:
        case Kind::FullLine:
            return Scan(Line, F, K) && State.Line.Length == Line.size() - 1;
        }
        return false;
    }
};

TEST_P(IndentedKeywords, EachLineKindFollowsTheTable)
{
    const Kind Kinds[] = {Kind::Terminator, Kind::SumLine, Kind::Filetime, Kind::Begin, Kind::End,
                          Kind::Section,    Kind::Table,   Kind::DataLine, Kind::FullLine};
    for (Kind K : Kinds)
        for (int Bits = 0; Bits < 16; ++Bits) {
            Flags F{(Bits & 1) != 0, (Bits & 2) != 0, (Bits & 4) != 0, (Bits & 8) != 0};
            for (const std::string Indent : {"", " ", "\t"}) {
                bool Expected = Acceptable(K, F) && (Indent.empty() || FoundIndented(K, F));
                EXPECT_EQ(Recognised(K, Indent, F), Expected)
                    << KindName(K) << " indented by '" << Indent << "' with ExpectSumLine "
                    << F.SumLine << ", ExpectFiletime " << F.Filetime << ", ExpectBegin " << F.Begin
                    << ", ExpectEnd " << F.End;
            }
        }
}

// The two cases that an indent-blind keyword test got wrong, seen through the whole run.
TEST_P(IndentedKeywords, IndentedBeginBeforeDataIsNoBeginLine)
{
    State = DecoderState{};
    State.System = &System;
    ResetHeaderState(State);
    ClearCounters(State);
    UseScanner(State, GetParam());
    // ExpectBegin alone is set at the start of a run: the first keyword test to run is the
    // begin test itself, on the indented line.
    System.Files["IN.UUE"].Bytes = "  begin 644 a.txt\n" + Short + "\n";
    ASSERT_EQ(System.OpenRead("IN.UUE", State.InputFile), IoOk);
    OpenReader(State.Reader, System, State.InputFile);
    ASSERT_TRUE(RunScanner(State));
    EXPECT_FALSE(State.HaveName);
    CloseReader(State.Reader);
    System.Close(State.InputFile);
}

INSTANTIATE_TEST_SUITE_P(Scanners, IndentedKeywords, ::testing::ValuesIn(AllScanners()),
                         [](const auto& Info) { return std::string(ScannerName(Info.param)); });

}  // namespace
