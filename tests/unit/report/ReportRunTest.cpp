// The report of whole runs: one line per file in the order the files are done, and a report
// that could not be written whole failing the run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MemoryPlatform.h"
#include "UuTestInput.h"
#include "app/RunDecoder.h"

namespace {

using namespace UuTest;

std::vector<std::string> LinesOf(const std::string& Text)
{
    std::vector<std::string> Lines;
    size_t At = 0;
    while (At < Text.size()) {
        size_t End = Text.find('\n', At);
        if (End == std::string::npos)
            End = Text.size();
        Lines.push_back(Text.substr(At, End - At));
        At = End + 1;
    }
    return Lines;
}

bool Holds(const std::string& Line, const std::string& Part)
{
    return Line.find(Part) != std::string::npos;
}

// A file in sections, joined when its last section is in, then a whole file, then one cut
// short: each gets its line when it is done, the joined one before the file after it.
TEST(ReportRun, OneLinePerFileInTheOrderTheyAreDone)
{
    std::vector<Section> Sections = MakeSections("parts.bin", Payload(3000, 91), 2);
    std::string Input = "Subject: three files\n\n" + InOrder(Sections, {2, 1}) + "\nand a small one:\n\n"
                      + EncodeSingle("small.txt", "small file\n") + "\nthe last one, cut:\n\nbegin 644 cut.bin\n"
                      + EncodeLine(Payload(45, 92)) + "\n";
    MemoryPlatform System;
    System.Files[InputName].Bytes = Input;
    const char* Arguments[] = {"-l", "--report=run.jsonl", InputName};
    EXPECT_EQ(RunProgram(System, 3, Arguments), 1);
    std::vector<std::string> Lines = LinesOf(System.Files["run.jsonl"].Bytes);
    ASSERT_EQ(Lines.size(), 4u) << System.Files["run.jsonl"].Bytes;
    EXPECT_TRUE(Holds(Lines[0], "\"name\":\"parts.bin\"") && Holds(Lines[0], "\"form\":\"sections\"")
                && Holds(Lines[0], "\"status\":\"whole\"")) << Lines[0];
    EXPECT_TRUE(Holds(Lines[1], "\"name\":\"small.txt\"") && Holds(Lines[1], "\"status\":\"whole\"")) << Lines[1];
    EXPECT_TRUE(Holds(Lines[2], "\"name\":\"cut.bin\"") && Holds(Lines[2], "\"status\":\"incomplete\"")) << Lines[2];
    EXPECT_EQ(Lines[3], "{\"summary\":true,\"files\":3,\"whole\":2,\"incomplete\":1,\"failed\":0,\"exit_status\":1}");
}

// A report whose writing or closing failed is not a report: the run says so and fails, though
// every file came out whole.
TEST(ReportRun, AReportNotWrittenWholeFailsTheRun)
{
    struct Case {
        const char* Name;
        void (*Plant)(MemoryPlatform&);
    };
    const Case Cases[] = {
        {"CloseFails", [](MemoryPlatform& S) { S.FailCloseFor.insert("run.jsonl"); }},
        {"WriteStops", [](MemoryPlatform& S) { S.WriteLimit["run.jsonl"] = 40; }},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        MemoryPlatform System;
        C.Plant(System);
        System.Files[InputName].Bytes = "Subject: one file\n\n" + EncodeSingle("small.txt", "small file\n");
        const char* Arguments[] = {"-l", "--report=run.jsonl", InputName};
        EXPECT_EQ(RunProgram(System, 3, Arguments), 1);
        EXPECT_EQ(Report(System), (std::vector<std::string>{" \xFE small.txt"}));
        EXPECT_EQ(System.Files["small.txt"].Bytes, "small file\n");
        ASSERT_EQ(System.ErrorLines.size(), 1u);
        EXPECT_TRUE(Holds(System.ErrorLines[0], "the report could not be written whole")) << System.ErrorLines[0];
    }
}

}  // namespace
