// An existing file is replaced only by a whole file, in every form: an output of any form that
// was cut short, damaged or failed its check goes to a numbered name and leaves the old file
// as it was. The encodings are written here from each format's definition.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Base64TestEncoder.h"
#include "MemoryPlatform.h"
#include "UuTestInput.h"
#include "app/RunDecoder.h"

namespace {

using namespace UuTest;

std::string Base64Lines(const std::string& Bytes)
{
    std::string Text = EncodeBase64(std::vector<uint8_t>(Bytes.begin(), Bytes.end()));
    std::string Lines;
    for (size_t At = 0; At < Text.size(); At += 60)
        Lines += Text.substr(At, 60) + "\n";
    return Lines;
}

// yEnc: each byte plus 42, the critical ones (NUL, LF, CR, '=') escaped as '=' and the byte
// plus 64; lines of 128.
std::string YencLines(const std::string& Bytes)
{
    std::string Lines, Line;
    for (char C : Bytes) {
        uint8_t V = static_cast<uint8_t>(static_cast<uint8_t>(C) + 42);
        if (V == 0 || V == '\n' || V == '\r' || V == '=') {
            Line += '=';
            V = static_cast<uint8_t>(V + 64);
        }
        Line += static_cast<char>(V);
        if (Line.size() >= 128) {
            Lines += Line + "\n";
            Line.clear();
        }
    }
    if (!Line.empty())
        Lines += Line + "\n";
    return Lines;
}

// CRC-32 as ISO 3309 defines it, a bit at a time, in eight upper-case hexadecimal digits.
std::string Crc32Text(const std::string& Bytes)
{
    uint32_t Crc = 0xFFFFFFFFu;
    for (char C : Bytes) {
        Crc ^= static_cast<uint8_t>(C);
        for (int K = 0; K < 8; ++K)
            Crc = Crc & 1 ? (Crc >> 1) ^ 0xEDB88320u : Crc >> 1;
    }
    char Text[9];
    std::snprintf(Text, sizeof Text, "%08X", Crc ^ 0xFFFFFFFFu);
    return Text;
}

std::string XxLine(const std::string& Bytes)
{
    static const char Alphabet[] = "+-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    std::string Line(1, Alphabet[Bytes.size()]);
    for (size_t I = 0; I < Bytes.size(); I += 3) {
        uint32_t G = static_cast<uint32_t>(static_cast<uint8_t>(Bytes[I])) << 16;
        G |= I + 1 < Bytes.size() ? static_cast<uint32_t>(static_cast<uint8_t>(Bytes[I + 1])) << 8 : 0;
        G |= I + 2 < Bytes.size() ? static_cast<uint8_t>(Bytes[I + 2]) : 0;
        for (int S = 18; S >= 0; S -= 6)
            Line += Alphabet[G >> S & 63];
    }
    return Line;
}

TEST(FormOutputReplace, OnlyAWholeFileOfAnyFormReplacesAnExistingOne)
{
    const std::string Old = "the file that was there\n";
    const std::string New = Payload(450, 95);
    const std::string Mail = "From a@example.org Fri Dec 25 10:00:00 2026\nSubject: tool\nMIME-Version: 1.0\n";
    std::string XxCut = "begin 644 tool.bin\n";
    for (size_t At = 0; At < 180; At += 45)
        XxCut += XxLine(New.substr(At, 45)) + "\n";
    struct Case {
        const char* Name;
        std::string Input;
        std::string Line;  // the console line, for the numbered name
        std::string Kept;  // what the numbered file holds
    };
    const Case Cases[] = {
        {"Base64CutShort", "begin-base64 644 tool.bin\n" + Base64Lines(New), " * File is not terminated (TOOL~1.BIN)", New},
        {"Base64Damaged", "begin-base64 644 tool.bin\n" + Base64Lines(New) + "QQ==\nQUJD\n====\n",
         " * Failed to decode completely TOOL~1.BIN", New + "A"},
        {"XxCutShort", XxCut, " * File is not terminated (TOOL~1.BIN)", New.substr(0, 180)},
        {"MimeCutInsideItsMultipart",
         Mail + "Content-Type: multipart/mixed; boundary=\"b\"\n\n--b\nContent-Type: application/octet-stream; "
                "name=\"tool.bin\"\nContent-Transfer-Encoding: base64\n\n" + Base64Lines(New),
         " * File is not terminated (TOOL~1.BIN)", New},
        {"YencFailsItsCheck", "=ybegin line=128 size=450 name=tool.bin\n" + YencLines(New) + "=yend size=450 crc32=00000000\n",
         " * CRC mismatch of file TOOL.BIN, Listed=00000000, Calculated=" + Crc32Text(New), New},
        {"YencCutShort", "=ybegin line=128 size=450 name=tool.bin\n" + YencLines(New),
         " * File is not terminated (TOOL~1.BIN)", New},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        MemoryPlatform System;
        System.Files["TOOL.BIN"].Bytes = Old;
        System.Files[InputName].Bytes = C.Input;
        const char* Arguments[] = {InputName};
        EXPECT_EQ(RunProgram(System, 1, Arguments), 1);
        EXPECT_EQ(Report(System), (std::vector<std::string>{C.Line}));
        EXPECT_EQ(System.Files["TOOL.BIN"].Bytes, Old);
        ASSERT_TRUE(System.Files.count("TOOL~1.BIN"));
        EXPECT_TRUE(SameBytes(System.Files["TOOL~1.BIN"].Bytes, C.Kept));
    }
}

}  // namespace

namespace {

// With -n a file that appears under the output's name while the output is being written is
// not replaced either.
TEST(FormOutputReplace, NoClobberHoldsForAFileMadeDuringTheOutput)
{
    const std::string Old = "made by somebody else meanwhile\n";
    const std::string New = Payload(300, 96);
    const std::string Inputs[] = {
        "begin-base64 644 tool.bin\n" + Base64Lines(New) + "====\n",
        EncodeSingle("tool.bin", New),
    };
    for (const std::string& Input : Inputs) {
        SCOPED_TRACE(Input.substr(0, 12));
        MemoryPlatform System;
        System.OnCreate = [&System, &Old](const std::string& Name) {
            if (Name.find(".part") != std::string::npos && !System.Files.count("TOOL.BIN"))
                System.Files["TOOL.BIN"].Bytes = Old;
        };
        System.Files[InputName].Bytes = Input;
        const char* Arguments[] = {"-n", InputName};
        // The output goes to the next free name, as when the file was there from the start.
        EXPECT_EQ(RunProgram(System, 2, Arguments), 0);
        EXPECT_EQ(Report(System), (std::vector<std::string>{" \xFE tool~1   bin"}));
        EXPECT_EQ(System.Files["TOOL.BIN"].Bytes, Old);
        EXPECT_TRUE(SameBytes(System.Files["TOOL~1.BIN"].Bytes, New));
    }
}

}  // namespace

namespace {

// A yEnc file whose CRC fails and whose output also lost bytes on the way to the disk gets both
// lines: its mismatch, and that it was not decoded completely.
TEST(FormOutputReplace, AFailedCheckOnAFileThatLostBytes)
{
    const std::string New = Payload(450, 97);
    MemoryPlatform System;
    System.WriteLimit[PartName(1)] = 100;
    System.Files[InputName].Bytes = "=ybegin line=128 size=450 name=tool.bin\n" + YencLines(New) + "=yend size=450 crc32=00000000\n";
    const char* Arguments[] = {InputName};
    EXPECT_EQ(RunProgram(System, 1, Arguments), 1);
    EXPECT_EQ(Report(System), (std::vector<std::string>{
                                  " * CRC mismatch of file TOOL.BIN, Listed=00000000, Calculated=" + Crc32Text(New),
                                  " * Failed to decode completely TOOL.BIN"}));
}

}  // namespace

namespace {

// The numbered name of an 8.3 output keeps its base whole while base and number fit in eight.
TEST(FormOutputReplace, NumberedNamesCutOnlyPastEight)
{
    const std::string New = Payload(90, 98);
    const std::pair<const char*, const char*> Names[] = {
        {"report.bin", "REPORT~1.BIN"}, {"reports.bin", "REPORT~1.BIN"}, {"ab.bin", "AB~1.BIN"}};
    for (const auto& [Given, Numbered] : Names) {
        SCOPED_TRACE(Given);
        MemoryPlatform System;
        std::string Upper = Given;
        for (char& C : Upper)
            C = static_cast<char>(C >= 'a' && C <= 'z' ? C - 32 : C);
        System.Files[Upper].Bytes = "old";
        System.Files[InputName].Bytes = std::string("begin-base64 644 ") + Given + "\n" + Base64Lines(New);
        const char* Arguments[] = {InputName};
        EXPECT_EQ(RunProgram(System, 1, Arguments), 1);
        EXPECT_EQ(Report(System), (std::vector<std::string>{std::string(" * File is not terminated (") + Numbered + ")"}));
        EXPECT_EQ(System.Files[Upper].Bytes, "old");
        EXPECT_TRUE(System.Files.count(Numbered) && SameBytes(System.Files[Numbered].Bytes, New));
    }
}

}  // namespace

namespace {

// Two files of other names that come to the same 8.3 name in one run: the second gets a
// numbered name, and the first is kept.
TEST(FormOutputReplace, TwoNamesOfOneShortNameInARun)
{
    const std::string First = Payload(120, 99), Second = Payload(150, 100);
    MemoryPlatform System;
    System.Files[InputName].Bytes = "begin-base64 644 holiday-1.jpg\n" + Base64Lines(First) + "====\n\n"
                                  + "begin-base64 644 holiday-2.jpg\n" + Base64Lines(Second) + "====\n";
    const char* Arguments[] = {InputName};
    EXPECT_EQ(RunProgram(System, 1, Arguments), 0);
    EXPECT_EQ(Report(System), (std::vector<std::string>{" \xFE holiday- jpg", " \xFE holida~1 jpg"}));
    EXPECT_TRUE(SameBytes(System.Files["HOLIDAY-.JPG"].Bytes, First));
    EXPECT_TRUE(SameBytes(System.Files["HOLIDA~1.JPG"].Bytes, Second));
}

}  // namespace

namespace {

// A file made without a name holds no entry name of the folder: another run in the same folder
// may take the entry name this run's output was given. When the output cannot be placed (a
// folder took its name meanwhile), the run removes nothing of the other run's.
TEST(FormOutputReplace, AFileWithoutANameRemovesNoEntryOfAnotherRun)
{
    const std::string Theirs = "another run's section, being written\n";
    MemoryPlatform System;
    System.MakeUnnamed = true;
    std::string Taken;
    System.OnCreate = [&System, &Theirs, &Taken](const std::string& Name) {
        if (Name.find(".part") == std::string::npos || !Taken.empty())
            return;
        Taken = Name;
        System.Files[Name].Bytes = Theirs;
        System.Files["TOOL.BIN"].Directory = true;
    };
    System.Files[InputName].Bytes = EncodeSingle("tool.bin", Payload(300, 97));
    const char* Arguments[] = {InputName};
    EXPECT_EQ(RunProgram(System, 1, Arguments), 1);
    EXPECT_EQ(Report(System), (std::vector<std::string>{" * Can not create TOOL.BIN"}));
    ASSERT_FALSE(Taken.empty());
    EXPECT_EQ(System.Files[Taken].Bytes, Theirs);
    EXPECT_TRUE(System.Files["TOOL.BIN"].Directory);
}

}  // namespace
