// The report's lines of joined files whose "entire" line may come after the section that
// completed them, and of a report whose writing fails on the way: what a reader of the report
// gets, line by line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base64TestEncoder.h"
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

// A file joined with no "entire" line waits for one; a section of an earlier file posted again
// with that file's "entire" line is no line of the waiting file's: its record keeps the
// checks it had. (The section of a name already joined starts a file of its own, old~1.bin,
// whose section 1 is absent.)
TEST(ReportRecords, AnEntireLineCountsForItsOwnFileOnly)
{
    const std::string Old = Payload(2000, 93), New = Payload(1500, 94);
    std::vector<Section> OldSections = MakeSections("old.bin", Old, 2), NewSections = MakeSections("new.bin", New, 2);
    std::string Input = InOrder(OldSections, {1, 2}) + EntireLine(Old) + InOrder(NewSections, {1, 2})
                      + "\nold.bin's last section again:\n\n" + InOrder(OldSections, {2}) + EntireLine(Old);
    MemoryPlatform System;
    System.Files[InputName].Bytes = Input;
    const char* Arguments[] = {"-l", "--report=run.jsonl", InputName};
    EXPECT_EQ(RunProgram(System, 3, Arguments), 1);
    EXPECT_EQ(Report(System), (std::vector<std::string>{" \xFE old.bin (2)", " \xFE new.bin (2)",
                                                        " * Section 1 of file old~1.bin (2) is absent",
                                                        " * Failed to decode completely old~1.bin"}));
    EXPECT_EQ(System.Files["old.bin"].Bytes, Old);
    EXPECT_EQ(System.Files["new.bin"].Bytes, New);
    const std::string Sections = "{\"check\":\"terminator\",\"result\":\"ok\"},{\"check\":\"section-checksum\","
                                 "\"result\":\"ok\"},{\"check\":\"section-size\",\"result\":\"ok\"}";
    const std::string Entire = ",{\"check\":\"size\",\"result\":\"ok\"},{\"check\":\"checksum\",\"result\":\"ok\"}";
    EXPECT_EQ(LinesOf(System.Files["run.jsonl"].Bytes),
              (std::vector<std::string>{
                  "{\"name\":\"old.bin\",\"input_name\":\"old.bin\",\"form\":\"sections\",\"size\":2000,"
                  "\"parts_found\":2,\"parts_missing\":[],\"checks\":[" + Sections + Entire + "],\"status\":\"whole\"}",
                  "{\"name\":\"new.bin\",\"input_name\":\"new.bin\",\"form\":\"sections\",\"size\":1500,"
                  "\"parts_found\":2,\"parts_missing\":[],\"checks\":[" + Sections + "],\"status\":\"whole\"}",
                  "{\"name\":\"old~1.bin\",\"input_name\":\"old.bin\",\"form\":\"sections\",\"size\":1000,"
                  "\"parts_found\":1,\"parts_missing\":[1],\"checks\":[" + Sections + "],\"status\":\"incomplete\"}",
                  "{\"summary\":true,\"files\":3,\"whole\":2,\"incomplete\":1,\"failed\":0,\"exit_status\":1}"}));
}

// A message sent in parts is joined into a text, no file of the user's: an "entire" line after
// it (quoted in the next message) checks nothing. It used to be held against the joined text,
// under the message's key: two mismatch lines naming "mx1@example.org" and status 1, and the
// file joined before it, whose record waited for its own "entire" line, reported failed.
TEST(ReportRecords, AnEntireLineAfterAMessageInPartsIsOfNoFile)
{
    const std::string Joined = Payload(1500, 94), Photo = Payload(300, 53);
    std::string Base64 = EncodeBase64(std::vector<uint8_t>(Photo.begin(), Photo.end()));
    std::string Inner = "MIME-Version: 1.0\nContent-Type: application/octet-stream; name=\"photo.jpg\"\n"
                        "Content-Transfer-Encoding: base64\n\n" + Base64 + "\n";
    size_t Cut = Inner.size() / 2;
    std::string Box = "From a Fri Dec 25 10:00:00 2026\nSubject: joined\n\n" + InOrder(MakeSections("joined.bin", Joined, 2), {1, 2})
                    + "\n";
    for (int Part = 1; Part <= 2; ++Part)
        Box += "From a Fri Dec 25 10:00:00 2026\nSubject: photo\nMIME-Version: 1.0\n"
               "Content-Type: message/partial; id=\"x1@example.org\"; number=" + std::to_string(Part) + "; total=2\n\n"
             + (Part == 1 ? Inner.substr(0, Cut) : Inner.substr(Cut)) + "\n";
    Box += "From a Fri Dec 25 10:00:00 2026\nSubject: Re: photo\n\nThe poster's tool said:\nsum -r/size 1/300 entire\n";
    MemoryPlatform System;
    System.Files[InputName].Bytes = Box;
    const char* Arguments[] = {"-l", "--report=run.jsonl", InputName};
    EXPECT_EQ(RunProgram(System, 3, Arguments), 0);
    EXPECT_EQ(Report(System), (std::vector<std::string>{" \xFE joined.bin (2)", " \xFE photo.jpg"}));
    EXPECT_EQ(System.Files["joined.bin"].Bytes, Joined);
    EXPECT_EQ(System.Files["photo.jpg"].Bytes, Photo);
    EXPECT_EQ(LinesOf(System.Files["run.jsonl"].Bytes),
              (std::vector<std::string>{
                  "{\"name\":\"joined.bin\",\"input_name\":\"joined.bin\",\"form\":\"sections\",\"size\":1500,"
                  "\"parts_found\":2,\"parts_missing\":[],\"checks\":[{\"check\":\"terminator\",\"result\":\"ok\"},"
                  "{\"check\":\"section-checksum\",\"result\":\"ok\"},{\"check\":\"section-size\",\"result\":\"ok\"}],"
                  "\"status\":\"whole\"}",
                  "{\"name\":\"photo.jpg\",\"input_name\":\"photo.jpg\",\"form\":\"mime\",\"size\":300,"
                  "\"parts_found\":1,\"parts_missing\":[],\"checks\":[{\"check\":\"alphabet\",\"result\":\"ok\"}],"
                  "\"status\":\"whole\"}",
                  "{\"summary\":true,\"files\":2,\"whole\":2,\"incomplete\":0,\"failed\":0,\"exit_status\":0}"}));
}

// A write of the report that fails ends its writing: nothing goes after the hole, so a reader
// of what was written never finds a summary line under a report that lost a record (on
// standard output nothing can take the report back), and the run fails with its reason.
TEST(ReportRecords, NothingIsWrittenAfterAFailedWrite)
{
    struct Case {
        const char* Name;
        const char* Report;  // the --report argument
        std::string Target;  // the name its writes go to ("" is standard output)
        void (*Plant)(MemoryPlatform&);
    };
    const Case Cases[] = {
        {"FileWriteFailsOnce", "run.jsonl", "run.jsonl", [](MemoryPlatform& S) { S.FailWrite["run.jsonl"] = 2; }},
        {"FileWriteCutShort", "run.jsonl", "run.jsonl", [](MemoryPlatform& S) { S.WriteLimit["run.jsonl"] = 40; }},
        {"StandardOutputWriteFailsOnce", "-", "", [](MemoryPlatform& S) { S.FailWrite[""] = 2; }},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        MemoryPlatform System;
        C.Plant(System);
        System.Files[InputName].Bytes = EncodeSingle("a.txt", "first file\n") + EncodeSingle("b.txt", "second file\n")
                                      + EncodeSingle("c.txt", "third file\n");
        std::string Option = std::string("--report=") + C.Report;
        const char* Arguments[] = {"-l", Option.c_str(), InputName};
        EXPECT_EQ(RunProgram(System, 3, Arguments), 1);
        EXPECT_EQ(Report(System), (std::vector<std::string>{" \xFE a.txt", " \xFE b.txt", " \xFE c.txt"}));
        EXPECT_EQ(System.Files["c.txt"].Bytes, "third file\n");
        EXPECT_EQ(System.WritesAfterFailure[C.Target], 0u);
        if (C.Target.empty()) {
            EXPECT_EQ(System.StandardOutput, "{\"name\":\"a.txt\",\"input_name\":\"a.txt\",\"form\":\"single-part\","
                                             "\"size\":11,\"parts_found\":1,\"parts_missing\":[],\"checks\":"
                                             "[{\"check\":\"terminator\",\"result\":\"ok\"}],\"status\":\"whole\"}\n");
        }
        bool Said = false;
        for (const std::string& Line : System.ErrorLines)
            Said = Said || Line.find("the report could not be written whole") != std::string::npos;
        EXPECT_TRUE(Said);
    }
}

// A body damaged on the way (a character of no alphabet) is "incomplete": its bytes are not all
// there, though no check of the bytes failed; only a size or checksum that differs makes a
// file "failed".
TEST(ReportRecords, ADamagedBodyIsIncomplete)
{
    const std::string Photo = Payload(300, 95);
    std::string Lines;
    std::string Text = EncodeBase64(std::vector<uint8_t>(Photo.begin(), Photo.end()));
    for (size_t At = 0; At < Text.size(); At += 76)
        Lines += Text.substr(At, 76) + "\n";
    Lines[100] = '*';
    const std::string Input = "From a Fri Dec 25 10:00:00 2026\nSubject: photo\nMIME-Version: 1.0\n"
                              "Content-Type: image/jpeg; name=\"photo.jpg\"\nContent-Transfer-Encoding: base64\n\n"
                            + Lines + "\nFrom a Fri Dec 25 10:00:00 2026\nSubject: tool\n\nbegin-base64 644 tool.bin\n" + Lines
                            + "====\n";
    MemoryPlatform System;
    System.Files[InputName].Bytes = Input;
    const char* Arguments[] = {"-l", "--report=run.jsonl", InputName};
    EXPECT_EQ(RunProgram(System, 3, Arguments), 1);
    EXPECT_EQ(Report(System), (std::vector<std::string>{" * Failed to decode completely photo.jpg",
                                                        " * Failed to decode completely tool.bin"}));
    std::vector<std::string> Records = LinesOf(System.Files["run.jsonl"].Bytes);
    ASSERT_EQ(Records.size(), 3u);
    const std::string Checks[] = {"\"checks\":[{\"check\":\"alphabet\",\"result\":\"mismatch\"}]",
                                  "\"checks\":[{\"check\":\"terminator\",\"result\":\"ok\"},"
                                  "{\"check\":\"alphabet\",\"result\":\"mismatch\"}]"};
    for (size_t I = 0; I < 2; ++I) {
        EXPECT_NE(Records[I].find(Checks[I]), std::string::npos) << Records[I];
        EXPECT_NE(Records[I].find("\"status\":\"incomplete\""), std::string::npos) << Records[I];
    }
    EXPECT_EQ(Records[2], "{\"summary\":true,\"files\":2,\"whole\":0,\"incomplete\":2,\"failed\":0,\"exit_status\":1}");
}

}  // namespace
