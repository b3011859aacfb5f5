// yEnc bodies decoded a block of lines at a time, straight into the output buffer, with the
// CRC taken over each decoded block, must leave the run exactly as the plain build's line by
// line reading does: the same lines, exit status and files, and the payload itself when the
// file is whole. The layouts put the edges of the bulk path where a fault would show: a line
// cut by the end of the reader's 1 MiB block just before a ".." or "=y" inside it (taken for a
// line start, the dot would be dropped or the part ended), a carriage return as the block's
// last byte, lines that fill the output buffer across its end, dot-stuffed lines, a line longer
// than the reader keeps, a bad part CRC, and several articles with prose between them.
//
// The parts of a yEnc file are written straight to their places in the joined file's entry
// once one whole part gives their size: the run must again equal the plain build's copying
// join, for parts in any order, one missing, one twice, one with a bad CRC, one longer or
// shorter than its place, and one past the total.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "TwinRun.h"
#include "UuTestInput.h"

namespace {

using TwinRun::ExpectSameRun;
using TwinRun::Outcome;
using UuTest::Payload;

// The CRC-32 of yEnc (reflected 0xEDB88320, all ones in and out), a bit at a time.
uint32_t Crc32Of(const std::string& Bytes)
{
    uint32_t Crc = 0xFFFFFFFFu;
    for (char Char : Bytes) {
        Crc ^= static_cast<uint8_t>(Char);
        for (int Bit = 0; Bit < 8; ++Bit)
            Crc = (Crc & 1) != 0 ? (Crc >> 1) ^ 0xEDB88320u : Crc >> 1;
    }
    return ~Crc;
}

// yEnc lines from the format's definition: each byte plus 42; NUL, LF, CR and '=' escaped
// ('=' and the byte plus 64), TAB and SPACE too at a line's start or end. A '.' that starts a
// line is doubled, as news transport does (DotStuff), or else escaped.
std::vector<std::string> EncodeLines(const std::string& Bytes, size_t LineLength, bool DotStuff)
{
    std::vector<std::string> Lines(1);
    for (size_t At = 0; At < Bytes.size(); ++At) {
        std::string& Line = Lines.back();
        uint8_t Char = static_cast<uint8_t>(static_cast<uint8_t>(Bytes[At]) + 42);
        bool First = Line.empty();
        bool Last = Line.size() + 1 >= LineLength || At + 1 == Bytes.size();
        if (First && Char == '.' && DotStuff) {
            Line += "..";
        } else if (Char == 0 || Char == '\n' || Char == '\r' || Char == '=' ||
                   ((First || Last) && (Char == '\t' || Char == ' ')) || (First && Char == '.')) {
            Line += '=';
            Line += static_cast<char>(Char + 64);
        } else {
            Line += static_cast<char>(Char);
        }
        if (Line.size() >= LineLength && At + 1 < Bytes.size())
            Lines.emplace_back();
    }
    return Lines;
}

std::string Joined(const std::vector<std::string>& Lines, const char* End)
{
    std::string Text;
    for (const std::string& Line : Lines)
        Text += Line + End;
    return Text;
}

std::string Hex(uint32_t Value)
{
    char Text[9];
    std::snprintf(Text, sizeof Text, "%08x", Value);
    return Text;
}

std::string Article(const std::string& Subject, const char* End)
{
    return std::string("From: poster@example.net") + End + "Newsgroups: alt.binaries.test" + End +
           "Subject: " + Subject + End + End;
}

// A single-part file in an article; Pad bytes of prose before it move its lines against the
// reader's block.
std::string SinglePart(const std::string& Bytes, const std::vector<std::string>& Lines, const char* End,
                       size_t Pad, const std::string& Name = "data.bin")
{
    std::string Text = Article(Name + " (1/1) yEnc", End);
    if (Pad > 0)
        Text += std::string(Pad, 'x') + End + End;
    Text += "=ybegin line=128 size=" + std::to_string(Bytes.size()) + " name=" + Name + End;
    Text += Joined(Lines, End);
    Text += "=yend size=" + std::to_string(Bytes.size()) + " crc32=" + Hex(Crc32Of(Bytes)) + End;
    return Text;
}

constexpr size_t Block = 1024 * 1024;  // the reader's block

TEST(YencBody, LinesAcrossTheOutputBufferAndTheReadersBlock)
{
    std::string Bytes = Payload(1500 * 1024, 7);
    for (const char* End : {"\n", "\r\n"}) {
        std::vector<std::string> Lines = EncodeLines(Bytes, 128, true);
        SCOPED_TRACE(End[0] == '\r' ? "CR LF" : "LF");
        for (size_t Pad : {size_t{0}, size_t{1}, size_t{77}})
            ExpectSameRun(SinglePart(Bytes, Lines, End, Pad), {Bytes});
    }
}

TEST(YencBody, ALineCutByTheBlockBeforeADotOrAnEscapeInsideIt)
{
    // Lines of bytes 4 ('.' encoded) and 15 ('9' encoded, which is written "=y" here, an escape
    // a decoder must take though no encoder needs it), with '=' (escaped 19) among them: ".."
    // and "=y" inside a line, where the block may cut it.
    std::string Bytes;
    for (int I = 0; Bytes.size() < 1200 * 1024; ++I)
        Bytes += std::string(1, static_cast<char>(I % 7 == 0 ? 19 : I % 3 == 0 ? 15 : 4));
    for (const char* End : {"\n", "\r\n"}) {
        std::vector<std::string> Lines = EncodeLines(Bytes, 128, true);
        for (std::string& Line : Lines)
            for (size_t At = Line.find('9'); At != std::string::npos; At = Line.find('9', At + 2))
                Line.replace(At, 1, "=y");
        std::string Text = Joined(Lines, End);
        std::string Head = Article("data.bin (1/1) yEnc", End);
        std::string Begin = "=ybegin line=128 size=" + std::to_string(Bytes.size()) + " name=data.bin" + End;
        // The first ".." and "=y" inside a line past 900 KiB, and a line end.
        auto InsideALine = [&Text](const char* What) {
            size_t At = Text.find(What, 900 * 1024);
            while (At != std::string::npos && (Text[At - 1] == '\n' || Text[At - 1] == '\r'))
                At = Text.find(What, At + 1);
            return At;
        };
        size_t Dots = InsideALine("..");
        size_t Escape = InsideALine("=y");
        ASSERT_NE(Dots, std::string::npos);
        ASSERT_NE(Escape, std::string::npos);
        size_t LineEnd = Text.find(End[0] == '\r' ? '\r' : '\n', 900 * 1024);
        for (size_t Cut : {Dots, Escape, LineEnd}) {
            SCOPED_TRACE(Cut);
            // The block ends just before Cut (for the line end: on it).
            size_t Target = Cut == LineEnd ? Block - 1 : Block;
            size_t Pad = Target - Head.size() - 2 * std::string(End).size() - Begin.size() - Cut;
            std::string Input = Head + std::string(Pad, 'x') + End + End + Begin + Text + "=yend size=" +
                                std::to_string(Bytes.size()) + " crc32=" + Hex(Crc32Of(Bytes)) + End;
            size_t At = Head.size() + Pad + 2 * std::string(End).size() + Begin.size() + Cut;
            ASSERT_EQ(At, Target);
            ExpectSameRun(Input, {Bytes});
        }
    }
}

TEST(YencBody, PartsWithBadCrcsLongLinesAndProseBetween)
{
    std::string Bytes = Payload(600 * 1024, 11);
    size_t Per = 200 * 1024;
    std::string Mail;
    for (int Number : {2, 1, 3}) {
        std::string Piece = Bytes.substr(static_cast<size_t>(Number - 1) * Per, Per);
        std::vector<std::string> Lines = EncodeLines(Piece, 128, true);
        uint32_t PartCrc = Crc32Of(Piece) ^ (Number == 3 ? 1u : 0u);  // part 3 is listed wrong
        Mail += Article("the data [" + std::to_string(Number) + "/3] - \"data.bin\" yEnc", "\n");
        Mail += "Here is part " + std::to_string(Number) + ".\n\n> quoted from before\n\n";
        Mail += "=ybegin part=" + std::to_string(Number) + " total=3 line=128 size=" + std::to_string(Bytes.size()) +
                " name=data.bin\n=ypart begin=" + std::to_string((Number - 1) * Per + 1) +
                " end=" + std::to_string(Number * Per) + "\n" + Joined(Lines, "\n");
        Mail += "=yend size=" + std::to_string(Per) + " part=" + std::to_string(Number) + " pcrc32=" + Hex(PartCrc) +
                (Number == 3 ? " crc32=" + Hex(Crc32Of(Bytes)) : std::string()) + "\n-- \nposter\n\n";
    }
    ExpectSameRun(Mail, {});

    // A single-part file with a line longer than the reader keeps and one with empty lines and
    // a '=' that ends a line; then a whole one.
    std::string Small = Payload(40 * 1024, 3);
    std::vector<std::string> Long = EncodeLines(Small, 128, true);
    Long[10] = Long[10] + std::string(9000, 'A');
    std::vector<std::string> Odd = EncodeLines(Small, 128, true);
    Odd.insert(Odd.begin() + 5, "");
    Odd[20] += "=";
    Odd[21] = "J" + Odd[21];
    // A body cut short (no =yend) by the next message of a mailbox, by a UU file and by a MIME
    // part's header, each of which ends it.
    std::string Cut = Joined(EncodeLines(Small, 128, true), "\n");
    std::string Uu = UuTest::EncodeSingle("after.bin", Small.substr(0, 900));
    for (const std::string& Next : {"From poster@example.net Mon Jan  4 10:00:00 2027\nSubject: next\n\n" + Uu,
                                    "\n" + Uu, std::string("Content-Type: text/plain\n\nHello.\n") + Uu}) {
        std::string Head = "=ybegin line=128 size=" + std::to_string(Small.size()) + " name=cut.bin\n";
        ExpectSameRun(Article("cut.bin yEnc", "\n") + Head + Cut.substr(0, Cut.size() / 2) + "\n" + Next, {});
    }
    std::string Whole = Payload(300 * 1024, 5);
    ExpectSameRun(SinglePart(Small, Long, "\n", 0, "long.bin") + "\n-- \nsig\n" +
                      SinglePart(Small, Odd, "\r\n", 3, "odd.bin") +
                      SinglePart(Whole, EncodeLines(Whole, 128, false), "\n", 0, "whole.bin"),
                  {Whole});
}

// One yEnc part of Bytes (its =ypart place from Begin, 0-based), in an article; the listed
// part CRC is spoilt when BadCrc, and the last part lists the whole file's CRC.
std::string YencPart(const std::string& Bytes, int Number, int Total, size_t Begin, size_t Size, bool BadCrc,
                     int64_t ListedBegin = -1)
{
    std::string Piece = Bytes.substr(Begin, Size);
    int64_t Listed = ListedBegin >= 0 ? ListedBegin : static_cast<int64_t>(Begin);
    std::string Text = Article("files [" + std::to_string(Number) + "/" + std::to_string(Total) + "] - \"data.bin\" yEnc", "\n");
    Text += "Part " + std::to_string(Number) + " follows.\n\n";
    Text += "=ybegin part=" + std::to_string(Number) + " total=" + std::to_string(Total) +
            " line=128 size=" + std::to_string(Bytes.size()) + " name=data.bin\n";
    Text += "=ypart begin=" + std::to_string(Listed + 1) + " end=" + std::to_string(Listed + static_cast<int64_t>(Piece.size())) + "\n";
    Text += Joined(EncodeLines(Piece, 128, true), "\n");
    Text += "=yend size=" + std::to_string(Piece.size()) + " part=" + std::to_string(Number) +
            " pcrc32=" + Hex(Crc32Of(Piece) ^ (BadCrc ? 1u : 0u));
    if (Number == Total)
        Text += " crc32=" + Hex(Crc32Of(Bytes));
    return Text + "\n-- \nposter\n\n";
}

struct PlacedCase {
    const char* Name;
    std::vector<size_t> Sizes;  // of parts 1..N, in order
    std::vector<int> Order;     // the parts sent, in order (a number twice sends it twice)
    int Total;                  // the total the parts give (more than N: a part past it... less)
    int BadCrc;                 // the part whose CRC is listed wrong, or 0
    bool Whole;                 // the file comes out whole and equal to the payload
    bool InPlace;               // and its join is done in place
};

TEST(YencPlacement, PartsInPlaceEqualThePlainJoin)
{
    constexpr size_t K = 1024;
    const std::vector<PlacedCase> Cases = {
        {"shuffled", {80 * K, 80 * K, 80 * K, 80 * K, 30 * K}, {3, 1, 5, 2, 4}, 5, 0, true, true},
        {"the last part first", {80 * K, 80 * K, 80 * K, 30 * K}, {4, 2, 3, 1}, 4, 0, true, true},
        {"in order", {80 * K, 80 * K, 80 * K, 30 * K}, {1, 2, 3, 4}, 4, 0, true, true},
        {"a part missing", {80 * K, 80 * K, 80 * K, 30 * K}, {2, 4, 1}, 4, 0, false, false},
        {"a part twice", {80 * K, 80 * K, 80 * K, 30 * K}, {2, 3, 2, 4, 1}, 4, 0, true, true},
        // A part that fails its CRC takes its file out of its places: a good repost of it could
        // still take the failed copy's place.
        {"a bad part CRC", {80 * K, 80 * K, 80 * K, 30 * K}, {2, 3, 4, 1}, 4, 3, false, false},
        {"a middle part longer", {80 * K, 80 * K, 90 * K, 80 * K, 30 * K}, {1, 2, 3, 4, 5}, 5, 0, false, false},
        {"a middle part shorter", {80 * K, 80 * K, 70 * K, 80 * K, 30 * K}, {2, 1, 3, 4, 5}, 5, 0, false, false},
        {"a part past the total", {80 * K, 80 * K, 80 * K, 80 * K}, {2, 4, 1, 3}, 3, 0, false, true},
    };
    for (const PlacedCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        size_t Size = 0;
        for (size_t Part : Case.Sizes)
            Size += Part;
        std::string Bytes = Payload(Size, 17);
        std::string Input;
        for (int Number : Case.Order) {
            size_t Begin = 0;
            for (int Before = 1; Before < Number; ++Before)
                Begin += Case.Sizes[static_cast<size_t>(Before - 1)];
            Input += YencPart(Bytes, Number, Case.Total, Begin, Case.Sizes[static_cast<size_t>(Number - 1)],
                              Number == Case.BadCrc);
        }
        Outcome Fast = ExpectSameRun(Input, Case.Whole ? std::vector<std::string>{Bytes} : std::vector<std::string>{});
        EXPECT_EQ(Fast.InPlace, Case.InPlace);
        // In place, only the parts before the first whole one have temporary files.
        if (Case.InPlace) {
            EXPECT_LE(Fast.TempsMade, 2u);
        }
    }
}

// A part after missing ones keeps its place, the missing bytes zeros; but no =ypart offset
// makes the file grow by more than the missing parts could hold.
TEST(YencPlacement, PartsAfterMissingOnesKeepTheirPlaces)
{
    constexpr size_t Per = 80 * 1024;
    std::string Bytes = Payload(4 * Per, 23);
    auto Part = [&Bytes](int Number, int64_t ListedBegin = -1) {
        return YencPart(Bytes, Number, 4, static_cast<size_t>(Number - 1) * Per, Per, false, ListedBegin);
    };
    std::string Zeros(Per, '\0');
    struct {
        const char* Name;
        std::string Input;
        std::string Expected;
    } Cases[] = {
        {"the first part missing", Part(3) + Part(2) + Part(4), Zeros + Bytes.substr(Per)},
        {"two in the middle", Part(4) + Part(1), Bytes.substr(0, Per) + Zeros + Zeros + Bytes.substr(3 * Per)},
        {"the last one", Part(2) + Part(1) + Part(3), Bytes.substr(0, 3 * Per)},
        // Its place lies far past what two missing parts hold: it is appended.
        {"an offset too far", Part(1) + Part(4, int64_t{1} << 40), Bytes.substr(0, Per) + Bytes.substr(3 * Per)},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        ExpectSameRun(Case.Input, {Case.Expected});
    }
}

}  // namespace
