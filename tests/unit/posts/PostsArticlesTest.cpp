// Files posted in parts numbered in their Subject, as a news spool or a mailbox holds them,
// run through the program: the articles in, the console lines, the exit status and every file
// out, in the fast build and the plain one alike.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "MemoryPlatform.h"
#include "TwinRun.h"
#include "UuTestInput.h"
#include "app/RunDecoder.h"

namespace {

using namespace UuTest;

std::string Article(const std::string& SubjectLine, const std::string& Body)
{
    return "From poster@example.org Fri Dec 25 10:00:00 2026\nFrom: poster@example.org\n"
           "Newsgroups: alt.binaries.test\n" + SubjectLine + "\n\nPosted with the usual tool.\n\n" + Body + "\n-- \nposter\n\n";
}

using TwinRun::Case;
using TwinRun::RunCases;

TEST(PostsArticles, PartsAndWhatEndsThem)
{
    const std::string Data = Payload(45 * 6 + 20, 71);
    // Part n of 3 carries the lines of Data[From, To).
    auto Lines = [&Data](size_t From, size_t To) {
        return JoinLines(EncodeLines(std::string_view(Data).substr(From, To - From)));
    };
    const std::string Whole = Data.substr(0, 45 * 6 + 20);
    std::vector<Case> Cases;
    // The begin line names the file; the later parts follow it, not their Subject's name.
    Cases.push_back({"BeginLineNamesTheFile",
                     Article("Subject: my holiday pictures (1/3)", "begin 644 holiday.zip\n" + Lines(0, 90))
                         + Article("subject: my holiday pictures (2/3)", Lines(90, 180))
                         + Article("SUBJECT: my holiday pictures (3/3)", Lines(180, 290) + "`\nend\n"),
                     {" \xFE holiday.zip (3)"}, 0, {{"holiday.zip", Whole}}});
    // A middle part holding one short line and a terminator is no last part: section 2 is
    // absent, and its line is a file of its own. (A line of 42 bytes, nearly full.)
    const std::string Short = Data.substr(90, 42);
    Cases.push_back({"ShortMiddlePartIsNotTheLast",
                     Article("Subject: f.bin (1/3)", "begin 644 f.bin\n" + Lines(0, 90))
                         + Article("Subject: f.bin (2/3)", EncodeLine(Short) + "\n`\n")
                         + Article("Subject: f.bin (3/3)", Lines(180, 290) + "`\nend\n"),
                     {" \xFE UNKNOWN.001", " * Section 2 of file f.bin (3) is absent",
                      " * Failed to decode completely f.bin"},
                     1, {{"f.bin", Data.substr(0, 90) + Data.substr(180, 110)}, {"UNKNOWN.001", Short}}});
    // A series of whole files numbered in their Subject: each whole in its article.
    const std::string A = Data.substr(0, 30), B = Data.substr(30, 40), C = Data.substr(70, 10);
    Cases.push_back({"SeriesOfSmallWholeFiles",
                     Article("Subject: the set (1/3)", EncodeSingle("a.txt", A))
                         + Article("Subject: the set (2/3)", EncodeSingle("b.txt", B))
                         + Article("Subject: the set (3/3)", EncodeSingle("c.txt", C)),
                     {" \xFE a.txt", " \xFE b.txt", " \xFE c.txt"}, 0, {{"a.txt", A}, {"b.txt", B}, {"c.txt", C}}});
    // A later part that carries a whole file of its own is that file, not the part.
    Cases.push_back({"LaterPartWithAFileOfItsOwn",
                     Article("Subject: f.bin (1/3)", "begin 644 f.bin\n" + Lines(0, 90))
                         + Article("Subject: f.bin (2/3)", EncodeSingle("readme.txt", C))
                         + Article("Subject: f.bin (3/3)", Lines(180, 290) + "`\nend\n"),
                     {" \xFE readme.txt", " * Section 2 of file f.bin (3) is absent",
                      " * Failed to decode completely f.bin"},
                     1, {{"f.bin", Data.substr(0, 90) + Data.substr(180, 110)}, {"readme.txt", C}}});
    // ... and the part's own lines around that file are still the part, before it or after it:
    // the file's begin line ends the part being decoded, not the article.
    Cases.push_back({"LaterPartWithAFileOfItsOwnBeforeItsLines",
                     Article("Subject: f.bin (1/3)", "begin 644 f.bin\n" + Lines(0, 90))
                         + Article("Subject: f.bin (2/3)", EncodeSingle("readme.txt", C) + "\n" + Lines(90, 180))
                         + Article("Subject: f.bin (3/3)", Lines(180, 290) + "`\nend\n"),
                     {" \xFE readme.txt", " \xFE f.bin (3)"}, 0, {{"f.bin", Whole}, {"readme.txt", C}}});
    Cases.push_back({"LaterPartWithAFileOfItsOwnAfterItsLines",
                     Article("Subject: f.bin (1/3)", "begin 644 f.bin\n" + Lines(0, 90))
                         + Article("Subject: f.bin (2/3)", Lines(90, 180) + "\n" + EncodeSingle("readme.txt", C))
                         + Article("Subject: f.bin (3/3)", Lines(180, 290) + "`\nend\n"),
                     {" \xFE readme.txt", " \xFE f.bin (3)"}, 0, {{"f.bin", Whole}, {"readme.txt", C}}});
    RunCases(Cases);
}

}  // namespace
