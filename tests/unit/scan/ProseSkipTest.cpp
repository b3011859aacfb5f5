// The run of prose lines the fast scanner skips straight from the bitmap must change nothing:
// the same inputs decoded on the fast paths and on the plain ones, a line at a time, must leave
// the same files, the same console and the same outcome.
#include <gtest/gtest.h>

#include "UuTestInput.h"

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "MemoryPlatform.h"
#include "app/RunDecoder.h"
#include "decode/FullLines.h"
#include "scan/LineReader.h"
#include "state/DecoderState.h"

namespace {

using UuTest::EncodeLine;
using UuTest::EncodeSection;
using UuTest::EncodeSingle;
using UuTest::Payload;
using UuTest::Section;

struct Outcome {
    std::vector<std::string> Console;
    std::map<std::string, std::string> Files;
    bool RunFailed = false;
    bool SawEncoding = false;
};

// One input decoded as the run decodes its inputs, on the fast or the plain paths.
Outcome Decode(const std::string& Input, bool PlainPaths)
{
    MemoryPlatform System;
    System.Files["IN.UUE"].Bytes = Input;
    DecoderState State;
    State.System = &System;
    State.FullLines = BestFullLinesDecoder();
    State.LastTempNumber = -1;
    State.PlainPaths = PlainPaths;
    State.InputName = "IN.UUE";
    EXPECT_EQ(System.OpenRead("IN.UUE", State.InputFile), IoOk);
    OpenReader(State.Reader, System, State.InputFile);
    DecodeInputs(State);
    System.Close(State.InputFile);
    EXPECT_EQ(System.Taken, 0);
    Outcome Result;
    Result.Console = System.Console;
    for (const auto& [Name, File] : System.Files)
        if (Name != "IN.UUE")
            Result.Files[Name] = File.Bytes;
    Result.RunFailed = State.RunFailed;
    Result.SawEncoding = State.SawEncoding;
    return Result;
}

void ExpectSameOutcome(const std::string& Input, const char* What)
{
    SCOPED_TRACE(What);
    Outcome Skipping = Decode(Input, false);
    Outcome Plain = Decode(Input, true);
    EXPECT_EQ(Skipping.Console, Plain.Console);
    EXPECT_EQ(Skipping.RunFailed, Plain.RunFailed);
    EXPECT_EQ(Skipping.SawEncoding, Plain.SawEncoding);
    ASSERT_EQ(Skipping.Files.size(), Plain.Files.size());
    for (const auto& [Name, Bytes] : Plain.Files) {
        auto Found = Skipping.Files.find(Name);
        ASSERT_NE(Found, Skipping.Files.end()) << Name;
        EXPECT_TRUE(Found->second == Bytes) << Name << " differs";
    }
}

// Lines a mailbox or a broken post may hold, each chosen to sit on some edge of what the skip
// rules out: prose that starts like a keyword or fits a data line's shape, keyword lines,
// terminators and their near misses, data lines with and without blanks, long lines.
class LineMixer {
public:
    explicit LineMixer(uint32_t Seed) : Random(Seed) {}

    std::vector<std::string> Lines(size_t Count)
    {
        std::vector<std::string> Result;
        while (Result.size() < Count) {
            std::vector<std::string> Piece = NextPiece();
            Result.insert(Result.end(), Piece.begin(), Piece.end());
        }
        return Result;
    }

private:
    std::mt19937 Random;
    int Files = 0;

    size_t Below(size_t Limit) { return std::uniform_int_distribution<size_t>(0, Limit - 1)(Random); }

    std::string Word()
    {
        static const char* Words[] = {
            "the", "table", "tablet", "begin", "beginning", "began", "end", "endless", "section",
            "sections", "second", "sum", "summary", "filetime", "files", "fill", "be", "to", "M",
            "Message", "quick", "brown", "fox", "`", "``", "!80", "#0V%T", "of", "file", "-r/size",
            "a", "I", "THE", "END", "BEGIN", "Zebra", "^", "_", "@", "0", "9", "?"};
        return Words[Below(std::size(Words))];
    }

    std::string Prose()
    {
        static const char* Leads[] = {"", "", "", "> ", ">> ", "  ", "    ", "\t", " \t ", " "};
        std::string Line = Leads[Below(std::size(Leads))];
        size_t Width = Below(8) == 0 ? 60 + Below(240) : 1 + Below(78);
        while (Line.size() < Width)
            Line += Word() + " ";
        Line.resize(Width);
        if (Below(4) == 0)
            for (char& C : Line)
                C = static_cast<char>(C >= 'a' && C <= 'z' ? C - 32 : C);
        return Line;
    }

    // A data line of N bytes; its grave accents blanks now and then.
    std::string Data(size_t N)
    {
        std::string Line = EncodeLine(Payload(N, static_cast<uint32_t>(Random())));
        if (Below(4) == 0)
            for (size_t At = 1; At < Line.size(); ++At)
                Line[At] = Line[At] == '`' ? ' ' : Line[At];
        return Line;
    }

    // A line of the shape of a data line of count C, made of letters, digits or blanks.
    std::string ShapedProse()
    {
        char Count = static_cast<char>(33 + Below(64));
        size_t N = static_cast<size_t>((Count - 32) & 63);
        // Count 0 (the grave accent) and 1 have no length to speak of: a line of 2 to 10.
        size_t Length = 4 * N / 3 + Below(9);
        Length = Length < 4 ? 2 + Below(9) : Length - 2;
        std::string Line(1, Count);
        static const char Fill[] = "aZ 5~`M";
        while (Line.size() < Length)
            Line += Fill[Below(sizeof(Fill) - 1)];
        return Line;
    }

    std::string Name() { return "F" + std::to_string(++Files) + ".BIN"; }

    std::vector<std::string> Split(const std::string& Text)
    {
        std::vector<std::string> Result;
        size_t At = 0;
        while (At < Text.size()) {
            size_t End = Text.find('\n', At);
            Result.push_back(Text.substr(At, End - At));
            if (End == std::string::npos)
                break;
            At = End + 1;
        }
        return Result;
    }

    std::vector<std::string> NextPiece()
    {
        switch (Below(20)) {
        case 0:
            return {""};
        case 1:
            return {std::string(1 + Below(3), Below(2) ? ' ' : '\t')};
        case 2: {
            static const char* Keys[] = {"`", "``", " `", "` ", "end", "endnote", "table", "tabled",
                                         "begin", "begin 644", "section", "sum -r/size 1/2 section",
                                         "filetime 77", "filetime", "section of the manual"};
            return {Keys[Below(std::size(Keys))]};
        }
        case 3:
            return {Data(1 + Below(45))};
        case 4:
            return {ShapedProse()};
        case 5: {
            // A whole encoding, cut short or not, with prose around its end.
            std::vector<std::string> Lines = Split(EncodeSingle(Name(), Payload(Below(400), static_cast<uint32_t>(Random()))));
            // Cut before its last one to three lines (its begin line stays).
            if (Below(4) == 0)
                Lines.resize(std::max<size_t>(1, Lines.size() - 1 - Below(3)));
            if (Below(3) == 0 && Lines.size() > 1)
                Lines.insert(Lines.begin() + 1 + static_cast<long>(Below(Lines.size() - 1)), Prose());
            return Lines;
        }
        case 6: {
            // A file of two or three sections, some with a table after the header.
            std::string Bytes = Payload(50 + Below(300), static_cast<uint32_t>(Random()));
            int Total = 2 + static_cast<int>(Below(2));
            std::string File = Name();
            std::vector<std::string> Lines;
            for (int Number = 1; Number <= Total; ++Number) {
                Section S;
                S.File = File;
                S.Number = Number;
                S.Total = Total;
                S.Bytes = Bytes.substr(Bytes.size() * (Number - 1) / Total, Bytes.size() / Total);
                S.Begin = Number == 1;
                S.Last = Number == Total;
                S.Filetime = Below(2) ? 1234 : -1;
                std::vector<std::string> Part = Split(EncodeSection(S));
                if (Below(3) == 0) {
                    Part.insert(Part.begin() + 1, {"table", Data(45), Data(45)});
                }
                Lines.insert(Lines.end(), Part.begin(), Part.end());
                Lines.push_back(Prose());
            }
            return Lines;
        }
        case 7: {
            // A blank-style encoding (blanks for 0) of a zero-heavy file, its trailing blanks
            // stripped or not, ended by a line of one blank or by nothing before "end".
            std::string Bytes(Below(300), '\0');
            for (char& C : Bytes)
                C = Below(6) == 0 ? static_cast<char>(Random()) : '\0';
            std::vector<std::string> Lines = Split(EncodeSingle(Name(), Bytes));
            bool Strip = Below(2) == 0;
            for (size_t At = 1; At < Lines.size(); ++At) {
                std::string& Line = Lines[At];
                if (Line.empty() || Line.rfind("end", 0) == 0)
                    continue;
                for (size_t I = 0; I < Line.size(); ++I)
                    Line[I] = Line[I] == '`' ? ' ' : Line[I];
                while (Strip && Line.size() > 1 && Line.back() == ' ')
                    Line.pop_back();
                if (Strip && Line == " ")
                    Line.clear();
            }
            return Lines;
        }
        case 8: {
            // An encoding a mailer damaged: a line cut, wrapped, or a signature or uuenview's
            // separator after a line, a full line cut to its count alone.
            std::vector<std::string> Lines = Split(EncodeSingle(Name(), Payload(45 + Below(400), static_cast<uint32_t>(Random()))));
            if (Lines.size() > 3) {
                size_t At = 1 + Below(Lines.size() - 2);
                std::string Line = Lines[At];
                switch (Below(6)) {
                case 0:
                    Lines[At] = Line.substr(0, 1 + Below(Line.size()));
                    break;
                case 1: {
                    size_t Cut = 1 + Below(Line.size());
                    Lines[At] = Line.substr(0, Cut);
                    Lines.insert(Lines.begin() + static_cast<long>(At) + 1, Line.substr(Cut));
                    break;
                }
                case 2:
                    Lines.insert(Lines.begin() + static_cast<long>(At), {"", "-- ", "Fred Bloggs", "FRED BLOGGS, ACME"});
                    break;
                case 3:
                    Lines.insert(Lines.begin() + static_cast<long>(At), {"_=_ ", "_=_ Part 002 of 003 of file r.bin", "_=_ "});
                    break;
                case 4:
                    Lines[At] = "M";
                    break;
                default:
                    Lines.insert(Lines.begin() + static_cast<long>(At), " ");
                    break;
                }
            }
            return Lines;
        }
        default:
            return {Prose()};
        }
    }
};

// Random mixes, each with its own line ends, large enough to cross many marked stretches.
TEST(ProseSkip, RandomMixesDecodeAsOnThePlainPaths)
{
    static const char* Ends[] = {"\n", "\r\n", "\r"};
    for (uint32_t Seed = 1; Seed <= 60; ++Seed) {
        LineMixer Mixer(Seed);
        std::string Input;
        for (const std::string& Line : Mixer.Lines(400 + Seed * 20))
            Input += Line + (Seed % 4 == 3 ? Ends[Line.size() % 3] : Ends[Seed % 4 % 3]);
        if (Seed % 10 == 0)
            Input += "\x1A" "never read\n";
        ExpectSameOutcome(Input, ("seed " + std::to_string(Seed)).c_str());
    }
}

// A mix longer than a block, so that lines run across the reader's refills.
TEST(ProseSkip, MixAcrossBlocksDecodesAsOnThePlainPaths)
{
    for (const char* End : {"\n", "\r\n"}) {
        LineMixer Mixer(99);
        std::string Input;
        while (Input.size() < 2 * ReadBlockSize + 5000)
            for (const std::string& Line : Mixer.Lines(1000))
                Input += Line + End;
        ExpectSameOutcome(Input, End[0] == '\r' ? "CR LF" : "LF");
    }
}

// A mailbox's From line ends a piece of a message sent in parts as it ends a multipart: the
// skip must hand it on, or the next message's file is taken for part of that piece and is
// reported cut short.
TEST(ProseSkip, FromLineAfterAPieceOfAMessageInParts)
{
    std::string Input = "\nContent-Type: message/partial; e\n\nFrom \nContent-Type: m/ n\n\n";
    ExpectSameOutcome(Input, "minimal");
    std::string Mailbox = "From a@b Mon Jan  1 00:00:00 2001\nSubject: x\nContent-Type: message/partial; id=\"p\";"
                          " number=1; total=2\n\nsome text of the piece\n"
                          "From c@d Mon Jan  1 00:00:00 2001\nSubject: y\nContent-Type: application/octet-stream;"
                          " name=\"y.bin\"\nContent-Transfer-Encoding: base64\n\naGVsbG8=\n";
    ExpectSameOutcome(Mailbox, "mailbox");
    Outcome Fast = Decode(Mailbox, false);
    EXPECT_EQ(Fast.Files["Y.BIN"], "hello");
    EXPECT_FALSE(std::any_of(Fast.Console.begin(), Fast.Console.end(),
                             [](const std::string& Line) { return Line.find("not terminated") != std::string::npos; }));
}

}  // namespace
