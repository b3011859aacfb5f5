// The status line of a long run on a terminal: shown for a named input of known size and for
// standard input, whose size nobody knows, and erased before the run ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MemoryPlatform.h"
#include "UuTestInput.h"
#include "app/RunDecoder.h"
#include "report/Progress.h"

namespace {

using namespace UuTest;

class StatusPlatform : public MemoryPlatform {
public:
    bool StatusIsTerminal() override { return true; }
    void ShowStatus(const char* Text, size_t Length) override { Shown.emplace_back(Text, Length); }
    void EraseStatus() override { ++Erased; }
    uint64_t Milliseconds() override { return Clock += Step; }
    // A named file's size is known; standard input is a pipe, of no known size.
    bool InputSize(const char* Name, uint64_t& Size) override
    {
        if (Name == nullptr || !Files.count(Name))
            return false;
        Size = Files[Name].Bytes.size();
        return true;
    }

    std::vector<std::string> Shown;
    int Erased = 0;
    uint64_t Clock = 0;
    uint64_t Step = 1000;  // milliseconds between two readings of the clock
};

TEST(ProgressRun, ShownForANamedInputAndForStandardInput)
{
    // Mail past the size from which a run shows its status, then a file.
    std::string Prose;
    const std::string Line = "Some prose of a long mailbox, line after line, none of it encoded at all.\n";
    while (Prose.size() <= ProgressThreshold + (1u << 20))
        Prose += Line;
    const std::string Input = Prose + EncodeSingle("last.txt", "the last file\n");
    for (bool Standard : {false, true}) {
        SCOPED_TRACE(Standard ? "standard input" : "named input");
        StatusPlatform System;
        const char* Named[] = {InputName};
        const char* Piped[] = {"-"};
        if (Standard)
            System.StandardInput = Input;
        else
            System.Files[InputName].Bytes = Input;
        EXPECT_EQ(RunProgram(System, 1, Standard ? Piped : Named), 0);
        ASSERT_FALSE(System.Shown.empty());
        // A pipe's size is not known: the line gives what was read, and no total.
        if (Standard)
            EXPECT_EQ(System.Shown.back().find(" of "), std::string::npos) << System.Shown.back();
        else
            EXPECT_NE(System.Shown.back().find(" of "), std::string::npos) << System.Shown.back();
        EXPECT_EQ(System.Erased, 1);
        EXPECT_EQ(System.Files["LAST.TXT"].Bytes, "the last file\n");
    }
}

// A fast run reads many blocks a second: the line is drawn again at most every
// ProgressInterval, not at every block, which would flood a slow terminal.
TEST(ProgressRun, RedrawnAtMostEveryInterval)
{
    std::string Prose;
    const std::string Line = "Some prose of a long mailbox, line after line, none of it encoded at all.\n";
    while (Prose.size() <= ProgressThreshold + (1u << 20))
        Prose += Line;
    StatusPlatform System;
    System.Step = 1;
    System.Files[InputName].Bytes = Prose + EncodeSingle("last.txt", "the last file\n");
    const char* Named[] = {InputName};
    EXPECT_EQ(RunProgram(System, 1, Named), 0);
    ASSERT_FALSE(System.Shown.empty());
    EXPECT_LE(System.Shown.size(), System.Clock / ProgressInterval + 1) << System.Clock << " ms";
    EXPECT_EQ(System.Erased, 1);
}

}  // namespace
