// Base64 bodies taken a block of whole lines at a time, straight into the output buffer, must
// leave the run exactly as the plain build's line by line reading does: the same lines, exit
// status and files, and the payload when the file is whole. The mailboxes put the bulk path's
// edges where a fault would show: a line cut by the end of the reader's 1 MiB block just before
// a "--boundary" inside it (taken for a line start, it would end the part), a carriage return
// as the block's last byte, lines of another length, padding in the middle of a body, blanks,
// damage, a line longer than the reader keeps, the next message's From line, and the
// begin-base64 form's end line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base64TestEncoder.h"
#include "TwinRun.h"
#include "UuTestInput.h"

namespace {

using TwinRun::ExpectSameRun;

const std::string Boundary = "=_part_boundary_42";

std::string Bytes(size_t Count, uint32_t Seed)
{
    return UuTest::Payload(Count, Seed);
}

std::string Encoded(const std::string& Data)
{
    return EncodeBase64(std::vector<uint8_t>(Data.begin(), Data.end()));
}

// The base64 of Data in lines of Width characters, each ended by End.
std::string Lines(const std::string& Text, size_t Width, const char* End)
{
    std::string Out;
    for (size_t At = 0; At < Text.size(); At += Width)
        Out += Text.substr(At, Width) + End;
    return Out;
}

// A message of a mailbox with one attachment, its body given.
std::string Message(const std::string& Name, const std::string& Body, const char* End, size_t Pad = 0)
{
    std::string E = End;
    std::string Text = "From sender@example.org Mon Jan  4 10:00:00 2027" + E + "From: Sender <sender@example.org>" + E +
                       "Subject: the file " + Name + E + "MIME-Version: 1.0" + E +
                       "Content-Type: multipart/mixed; boundary=\"" + Boundary + "\"" + E + E +
                       "This is a multi-part message in MIME format." + E + E + "--" + Boundary + E +
                       "Content-Type: text/plain" + E + E + "Here it is." + E + std::string(Pad, 'x') + E + "-- " + E +
                       "Sender" + E + E + "--" + Boundary + E + "Content-Type: application/octet-stream; name=\"" +
                       Name + "\"" + E + "Content-Transfer-Encoding: base64" + E + E;
    return Text + Body + "--" + Boundary + "--" + E + E;
}

TEST(Base64Lines, BodiesAcrossTheOutputBufferAndTheReadersBlock)
{
    std::string Data = Bytes(1300 * 1024, 9);
    for (const char* End : {"\n", "\r\n"}) {
        SCOPED_TRACE(End[0] == '\r' ? "CR LF" : "LF");
        for (size_t Pad : {size_t{0}, size_t{1}, size_t{2}, size_t{3}})
            ExpectSameRun(Message("data.bin", Lines(Encoded(Data), 76, End), End, Pad), {Data});
        // Lines of 72 and of 75 characters (groups split over lines).
        ExpectSameRun(Message("data.bin", Lines(Encoded(Data), 72, End), End), {Data});
        ExpectSameRun(Message("data.bin", Lines(Encoded(Data), 75, End), End), {Data});
    }
}

TEST(Base64Lines, ALineCutByTheBlockBeforeABoundaryInsideIt)
{
    constexpr size_t Block = 1024 * 1024;
    std::string Data = Bytes(700 * 1024, 4);
    for (const char* End : {"\n", "\r\n"}) {
        std::string E = End;
        std::string Body = Lines(Encoded(Data), 76, End);
        // A damaged line whose second half reads as the closing boundary, then more body.
        std::string Odd = "QUJDREVG--" + Boundary + "--";
        std::string More = Lines(Encoded(Bytes(300 * 1024, 5)), 76, End);
        std::string Head = Message("data.bin", "", End);
        Head = Head.substr(0, Head.size() - ("--" + Boundary + "--" + E + E).size());
        // The block ends after the line's first 8 characters, or on the line end before it.
        for (size_t Target : {Block - 8, Block + E.size() - 1}) {
            SCOPED_TRACE(Target);
            size_t Pad = Target - Head.size() - Body.size();
            std::string Padded = Message("data.bin", "", End, Pad);
            Padded = Padded.substr(0, Padded.size() - ("--" + Boundary + "--" + E + E).size());
            ASSERT_EQ(Padded.size() + Body.size(), Target);
            std::string Input = Padded + Body + Odd + E + More + "--" + Boundary + "--" + E + E;
            ExpectSameRun(Input, {});
        }
    }
}

TEST(Base64Lines, PaddingBlanksDamageLongLinesAndTheNextMessage)
{
    std::string A = Bytes(100 * 1024 + 1, 1), B = Bytes(200 * 1024 + 2, 2);
    // Two encodings one after the other in one body: padding in its middle.
    std::string Joined = Lines(Encoded(A), 76, "\n") + Lines(Encoded(B), 76, "\n");
    std::string Blanks = Lines(Encoded(B), 76, "\n");
    Blanks.insert(76 * 40 + 1, " \t");
    Blanks.insert(76 * 90, "\n");
    std::string Damaged = Lines(Encoded(B), 76, "\n");
    Damaged[76 * 70 + 5] = '*';
    std::string Long = Lines(Encoded(B), 76, "\n");
    Long.insert(77 * 50, std::string(9000, 'Q'));
    // A body that runs into the next message: its From line ends it.
    std::string Unclosed = Message("c.bin", Lines(Encoded(A), 76, "\n"), "\n");
    Unclosed = Unclosed.substr(0, Unclosed.rfind("--" + Boundary));
    std::string Mailbox = Message("a.bin", Joined, "\n") + Message("b.bin", Blanks, "\n") +
                          Message("d.bin", Damaged, "\n") + Message("e.bin", Long, "\n") + Unclosed +
                          Message("f.bin", Lines(Encoded(B), 76, "\r\n"), "\r\n");
    ExpectSameRun(Mailbox, {B, A});

    // The begin-base64 form: its end line, and a line after it.
    std::string Form = "Subject: the file\n\nbegin-base64 644 g.bin\n" + Lines(Encoded(B), 76, "\n") + "====\n" +
                       "QUJD\n\nbegin-base64 644 h.bin\n" + Lines(Encoded(A), 60, "\n") + "not base64 at all\n";
    ExpectSameRun(Form, {B});

    // A damaged line (two foreign characters) in a begin-base64 body, then whole lines: the
    // line after it tells that it was damage, so the bulk path must leave that one to the line
    // path. The body ends with prose, not its end line; the report holds the alphabet's check.
    std::string Hurt = Lines(Encoded(B), 76, "\n");
    Hurt.insert(77 * 30, "QUJD*EVG!0JD\n");
    for (const char* End : {"====\n", "the end of it\n"})
        ExpectSameRun("Subject: the file\n\nbegin-base64 644 i.bin\n" + Hurt + End, {}, {"--report=R.JSONL"});
}

// The report's size of a begin-base64 file is that of the file, the bytes of a last group of
// two or three characters included.
TEST(Base64Lines, TheReportCountsTheLastGroup)
{
    for (size_t Size : {size_t{3000}, size_t{3001}, size_t{3002}}) {
        SCOPED_TRACE(Size);
        std::string Data = Bytes(Size, 8);
        std::string Input = "Subject: the file\n\nbegin-base64 644 j.bin\n" + Lines(Encoded(Data), 76, "\n") + "====\n";
        TwinRun::Outcome Fast = ExpectSameRun(Input, {Data}, {"--report=R.JSONL"});
        ASSERT_EQ(Fast.Files.count("R.JSONL"), 1u);
        EXPECT_NE(Fast.Files.at("R.JSONL").find("\"size\":" + std::to_string(Size) + ","), std::string::npos)
            << Fast.Files.at("R.JSONL");
    }
}

}  // namespace
