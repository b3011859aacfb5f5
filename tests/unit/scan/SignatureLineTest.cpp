// The line "-- " that starts a signature has a count character and a blank: inside an encoding
// whose part ends with its article it must not be taken for a data line whose trailing blanks
// were stripped, while lines that did lose their blanks still are. Posts encoded with blanks
// for 0 (as Python's binascii writes them) and with grave accents, in both builds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MemoryPlatform.h"
#include "UuTestInput.h"
#include "app/RunDecoder.h"

namespace {

using namespace UuTest;

// A data line written with a blank for 0, as the first encoders wrote it.
std::string BlankLine(std::string_view Bytes)
{
    std::string Line = EncodeLine(Bytes);
    for (size_t I = 1; I < Line.size(); ++I)
        if (Line[I] == '`')
            Line[I] = ' ';
    return Line;
}

std::string Stripped(std::string Line)
{
    while (!Line.empty() && Line.back() == ' ')
        Line.pop_back();
    return Line;
}

// Bytes whose lines of 45 end in zeros, so that a line written with blanks ends in blanks.
std::string ZeroEndedLines(size_t Lines, uint32_t Seed)
{
    std::string Bytes = Payload(45 * Lines, Seed);
    for (size_t L = 0; L < Lines; ++L)
        Bytes.replace(L * 45 + 39, 6, 6, '\0');
    return Bytes;
}

std::string Article(const std::string& Subject, const std::string& Body)
{
    return "From poster@example.org Fri Dec 25 10:00:00 2026\nSubject: " + Subject + "\n\n" + Body
           + "\n-- \nposter, who signs every article\n\n";
}

TEST(SignatureLine, SignaturesBetweenParts)
{
    const std::string Bytes = ZeroEndedLines(6, 81);
    std::string Parts[3];
    for (size_t L = 0; L < 6; ++L)
        Parts[L / 2] += EncodeLine(std::string_view(Bytes).substr(L * 45, 45)) + "\n";
    const std::string Spool = Article("data.bin (1/3)", "begin 644 data.bin\n" + Parts[0])
                            + Article("data.bin (2/3)", Parts[1]) + Article("data.bin (3/3)", Parts[2] + "`\nend\n");
    for (bool Plain : {false, true}) {
        SCOPED_TRACE(Plain ? "plain" : "fast");
        MemoryPlatform System;
        System.Files[InputName].Bytes = Spool;
        const char* Arguments[] = {"-l", InputName};
        EXPECT_EQ(RunProgram(System, 2, Arguments, Plain), 0);
        EXPECT_EQ(Report(System), (std::vector<std::string>{" \xFE data.bin (3)"}));
        EXPECT_TRUE(SameBytes(System.Files["data.bin"].Bytes, Bytes));
    }
}

// Posts written with blanks are read as one encoding, article lines between its lines: the
// signature's line is no data line there either, and lines whose blanks were stripped still are.
TEST(SignatureLine, BlanksStrippedOrNotAroundASignature)
{
    const std::string Bytes = ZeroEndedLines(4, 82);
    for (bool StripThem : {false, true})
        for (bool Plain : {false, true}) {
            SCOPED_TRACE(std::string(StripThem ? "stripped" : "blanks") + (Plain ? " plain" : " fast"));
            std::string Lines[2];
            for (size_t L = 0; L < 4; ++L) {
                std::string Line = BlankLine(std::string_view(Bytes).substr(L * 45, 45));
                Lines[L / 2] += (StripThem ? Stripped(Line) : Line) + "\n";
            }
            MemoryPlatform System;
            System.Files[InputName].Bytes = "Subject: data\n\nbegin 644 data.bin\n" + Lines[0] + "-- \nposter\n\n"
                                          + Lines[1] + " \nend\n";
            const char* Arguments[] = {"-l", InputName};
            EXPECT_EQ(RunProgram(System, 2, Arguments, Plain), 0);
            EXPECT_EQ(Report(System), (std::vector<std::string>{" \xFE data.bin"}));
            EXPECT_TRUE(SameBytes(System.Files["data.bin"].Bytes, Bytes));
        }
}

}  // namespace
