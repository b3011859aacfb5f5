// Inputs made to exhaust something: a gigabyte line, a million headers, tens of thousands of
// files, section numbers at the ends of their range, binary junk, Ctrl-Z in the first byte.
// Each is a whole run: it must end with its completion line and its heap balance, hold only
// what its tables need, and still bring out whole every file the input carries.
//
// UUVORN_HOSTILE_SHIFT=n divides the sizes by 2^n, for runs under valgrind; the sizes as
// stated are the default.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "MemoryPlatform.h"
#include "UuTestInput.h"

namespace {

using namespace UuTest;

// Buffers of the run (the read block and the output buffer) with room to spare: a run whose
// tables stay empty must never hold more.
constexpr int64_t BufferBound = 4 << 20;

uint64_t Scaled(uint64_t Full)
{
    const char* Shift = std::getenv("UUVORN_HOSTILE_SHIFT");
    uint64_t Size = Shift != nullptr ? Full >> std::atoi(Shift) : Full;
    return Size > 0 ? Size : 1;
}

// A MemoryPlatform whose input is made as it is read, so that a gigabyte is never stored, and
// that keeps the high-water mark of the heap taken by the run.
class StreamingPlatform : public MemoryPlatform {
public:
    // Text, Repeat times over.
    struct Piece {
        std::string Text;
        uint64_t Repeat = 1;
    };
    std::vector<Piece> Stream;  // the input IN.UUE when not empty
    uint64_t Served = 0;        // bytes of Stream read so far
    int64_t PeakTaken = 0;

    uint64_t StreamSize() const
    {
        uint64_t Size = 0;
        for (const Piece& P : Stream)
            Size += P.Text.size() * P.Repeat;
        return Size;
    }

    bool EntryExists(const char* Name) override
    {
        return IsStream(Name) || MemoryPlatform::EntryExists(Name);
    }

    int OpenRead(const char* Name, FileHandle& Handle) override
    {
        if (!IsStream(Name))
            return MemoryPlatform::OpenRead(Name, Handle);
        Handle.Id = StreamHandle;
        At = 0;
        Offset = 0;
        return IoOk;
    }

    long Read(FileHandle Handle, void* Bytes, size_t Count) override
    {
        if (Handle.Id != StreamHandle)
            return MemoryPlatform::Read(Handle, Bytes, Count);
        char* Out = static_cast<char*>(Bytes);
        size_t Got = 0;
        while (Got < Count && At < Stream.size()) {
            const Piece& P = Stream[At];
            uint64_t Left = P.Text.size() * P.Repeat - Offset;
            size_t Take = static_cast<size_t>(std::min<uint64_t>(Left, Count - Got));
            if (P.Text.size() == 1) {
                std::memset(Out + Got, P.Text[0], Take);
            } else {
                size_t Within = static_cast<size_t>(Offset % P.Text.size());
                Take = std::min(Take, P.Text.size() - Within);
                std::memcpy(Out + Got, P.Text.data() + Within, Take);
            }
            Got += Take;
            Offset += Take;
            if (Offset == P.Text.size() * P.Repeat) {
                ++At;
                Offset = 0;
            }
        }
        Served += Got;
        return static_cast<long>(Got);
    }

    bool Close(FileHandle& Handle) override
    {
        if (Handle.Id != StreamHandle)
            return MemoryPlatform::Close(Handle);
        Handle.Id = -1;
        return true;
    }

    bool IdentifyInput(const char* Name, FileIdentity& Id) override
    {
        if (!IsStream(Name))
            return MemoryPlatform::IdentifyInput(Name, Id);
        Id = FileIdentity{2, 1};
        return true;
    }

    bool IdentifyEntry(const char* Name, FileIdentity& Id) override
    {
        return IsStream(Name) ? IdentifyInput(Name, Id) : MemoryPlatform::IdentifyEntry(Name, Id);
    }

    void* TakeBlock(size_t Size) override
    {
        void* Block = MemoryPlatform::TakeBlock(Size);
        PeakTaken = std::max(PeakTaken, Taken);
        return Block;
    }

private:
    static constexpr int StreamHandle = 1 << 30;  // far above the handles the base gives out
    size_t At = 0;         // the piece being read
    uint64_t Offset = 0;   // bytes of it already read

    bool IsStream(const char* Name) const
    {
        return !Stream.empty() && std::strcmp(Name, InputName) == 0;
    }
};

void RunStreamed(StreamingPlatform& System)
{
    const char* Arguments[] = {InputName};
    RunProgram(System, 1, Arguments);
}

// Long line lists compared without printing them whole.
testing::AssertionResult SameLines(const std::vector<std::string>& Actual,
                                   const std::vector<std::string>& Expected)
{
    size_t At = 0;
    while (At < Actual.size() && At < Expected.size() && Actual[At] == Expected[At])
        ++At;
    if (At == Actual.size() && At == Expected.size())
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
        << Actual.size() << " lines, expected " << Expected.size() << "; line " << At << " is \""
        << (At < Actual.size() ? Actual[At] : "<none>") << "\", expected \""
        << (At < Expected.size() ? Expected[At] : "<none>") << "\"";
}

// Seeded bytes of every value but Ctrl-Z, which would end the input. No line may start with a
// character that can begin a data line or a keyword, so that the junk decodes nothing by chance
// and the test knows exactly what must come out.
std::string Junk(size_t Size, uint32_t Seed)
{
    std::string Bytes = Payload(Size, Seed);
    bool LineStart = true;
    for (char& C : Bytes) {
        if (C == 26)
            C = 0;
        if (LineStart && C >= 33 && C <= 126)
            C = static_cast<char>(C | 0x80);
        LineStart = C == '\r' || C == '\n';
    }
    return Bytes + "\n";
}

std::string NumberedName(const char* Prefix, uint64_t Number)
{
    char Name[32];
    std::snprintf(Name, sizeof Name, "%s%05llu.BIN", Prefix, static_cast<unsigned long long>(Number));
    return Name;
}

// A line of a gigabyte is cut and skipped in bounded memory, whether an encoding follows it or
// precedes it and the input ends inside it.
TEST(HostileInput, GigabyteLineWithoutLineEnd)
{
    const uint64_t LineSize = Scaled(uint64_t{1} << 30);
    const std::string Bytes = Payload(5000, 1);
    const std::string Encoding = EncodeSingle("after.bin", Bytes);
    const size_t Middle = Encoding.find('\n', Encoding.size() / 2) + 1;  // a line start in the data
    struct Case {
        const char* Name;
        std::vector<StreamingPlatform::Piece> Stream;
    };
    const Case Cases[] = {
        {.Name = "DataCountLineThenEncoding",
         .Stream = {{.Text = "M", .Repeat = LineSize}, {.Text = "\r\n"}, {.Text = Encoding}}},
        {.Name = "EncodingThenUnendedNulLine",
         .Stream = {{.Text = Encoding}, {.Text = std::string(1, '\0'), .Repeat = LineSize}}},
        // Inside the encoding the cut line is no data line and is passed over.
        {.Name = "DataCountLineInsideEncoding",
         .Stream = {{.Text = Encoding.substr(0, Middle)},
                    {.Text = "M", .Repeat = LineSize},
                    {.Text = "\n" + Encoding.substr(Middle)}}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        StreamingPlatform System;
        System.Stream = C.Stream;
        RunStreamed(System);
        EXPECT_EQ(Report(System), std::vector<std::string>{" \xFE after    bin"});
        EXPECT_TRUE(SameBytes(System.Files["AFTER.BIN"].Bytes, Bytes));
        EXPECT_EQ(System.Served, System.StreamSize());
        EXPECT_LT(System.PeakTaken, BufferBound);
        EXPECT_EQ(System.Taken, 0);
    }
}

// Headers with no data register nothing; the ones that do not parse each get one line; a file
// after them still joins.
TEST(HostileInput, MillionSectionHeaders)
{
    const uint64_t Headers = Scaled(1000000);
    constexpr uint64_t JunkEvery = 100;
    std::string Input;
    Input.reserve(Headers * 32);
    uint64_t JunkCount = 0;
    for (uint64_t I = 1; I <= Headers; ++I) {
        if (I % JunkEvery == 0) {
            Input += "section garbage\n";
            ++JunkCount;
        } else {
            Input += "section " + std::to_string(I) + " of 2 of file " + NumberedName("H", I) + "\n";
        }
    }
    const std::string Bytes = Payload(3000, 2);
    Input += InOrder(MakeSections("x.bin", Bytes, 2), {2, 1});

    StreamingPlatform System;
    RunOn(System, Input);
    std::vector<std::string> Expected(JunkCount, " * Can not interpret section header");
    Expected.push_back(" \xFE x        bin (2)");
    EXPECT_TRUE(SameLines(Report(System), Expected));
    EXPECT_EQ(System.Console.size(), 4 + JunkCount + 1 + 2);
    EXPECT_TRUE(SameBytes(System.Files["X.BIN"].Bytes, Bytes));
    EXPECT_TRUE(TempFiles(System).empty());
    EXPECT_EQ(System.Files.size(), 2u);
    EXPECT_LT(System.PeakTaken, BufferBound);
    EXPECT_EQ(System.Taken, 0);
}

// 65,536 files of one section each: every one is joined from what arrived and reported with
// its missing section, in the order the files first appeared; the tables grow linearly.
TEST(HostileInput, DistinctFilesEachMissingASection)
{
    const uint64_t FileCount = Scaled(65536);
    std::string Input;
    std::vector<std::string> Expected;
    for (uint64_t I = 0; I < FileCount; ++I) {
        std::string Name = NumberedName("F", I);
        Input += EncodeSection(Section{.File = Name,
                                       .Number = 1,
                                       .Total = 2,
                                       .Bytes = Payload(1 + I % 45, static_cast<uint32_t>(I)),
                                       .Begin = true});
        Expected.push_back(" * Section 2 of file " + Name + " (2) is absent");
        Expected.push_back(" * Failed to decode completely " + Name);
    }

    StreamingPlatform System;
    RunOn(System, Input);
    EXPECT_TRUE(SameLines(Report(System), Expected));
    size_t Wrong = 0;
    for (uint64_t I = 0; I < FileCount; ++I) {
        auto Found = System.Files.find(NumberedName("F", I));
        std::string Bytes = Payload(1 + I % 45, static_cast<uint32_t>(I));
        if (Found == System.Files.end() || Found->second.Bytes != Bytes)
            ++Wrong;
    }
    EXPECT_EQ(Wrong, 0u);
    EXPECT_TRUE(TempFiles(System).empty());
    EXPECT_EQ(System.Files.size(), FileCount + 1);
    EXPECT_TRUE(System.TimesSet.empty());
    // The file table, its name index and the section keys: a file's record holds its whole
    // name and its output name (up to 255 bytes each), and the table grows by doubling, so
    // under two kilobytes a file.
    EXPECT_LT(System.PeakTaken, BufferBound + static_cast<int64_t>(FileCount) * 2048);
    EXPECT_EQ(System.Taken, 0);
}

// Section numbers and totals at both ends of the 16-bit range. A file whose total is 0 names no
// section to join: it is never complete and gets no missing-sections line. A section numbered
// outside 1 to the total is never copied, and its temporary file stays.
TEST(HostileInput, SectionNumbersAtTheEndsOfTheirRange)
{
    const std::string Bytes = Payload(100, 3);
    struct Case {
        const char* Name;
        Section Sent;
        std::string Header = "";  // replaces the header line made for Sent when not empty
        std::vector<std::string> Lines;
        std::string Output;  // what the joined file holds
        size_t TempsLeft;
    };
    const Case Cases[] = {
        {.Name = "Section65535Of65535",
         .Sent = {.File = "big.bin", .Number = 65535, .Total = 65535, .Bytes = Bytes, .Last = true},
         .Lines = {" * Sections 1-65534 of file BIG.BIN (65535) are absent",
                   " * Failed to decode completely BIG.BIN"},
         .Output = Bytes,
         .TempsLeft = 0},
        {.Name = "Section1Of65535",
         .Sent = {.File = "big.bin", .Number = 1, .Total = 65535, .Bytes = Bytes, .Begin = true},
         .Lines = {" * Sections 2-65535 of file BIG.BIN (65535) are absent",
                   " * Failed to decode completely BIG.BIN"},
         .Output = Bytes,
         .TempsLeft = 0},
        // Without a total the highest number seen stands for it: 65535, not -1 of 16 bits.
        {.Name = "Section65535WithoutTotal",
         .Sent = {.File = "big.bin", .Number = 65535, .Bytes = Bytes},
         .Lines = {" * Sections 1-65534 of file BIG.BIN (65535) are absent",
                   " * Failed to decode completely BIG.BIN"},
         .Output = Bytes,
         .TempsLeft = 0},
        // The terminator makes the section's number the total.
        {.Name = "Section65535WithoutTotalTerminated",
         .Sent = {.File = "big.bin", .Number = 65535, .Bytes = Bytes, .Last = true},
         .Lines = {" * Sections 1-65534 of file BIG.BIN (65535) are absent",
                   " * Failed to decode completely BIG.BIN"},
         .Output = Bytes,
         .TempsLeft = 0},
        // 65536 is read whole, not as 0: a section beyond the total, never joined.
        {.Name = "Section65536Of2IsBeyondTheTotal",
         .Sent = {.File = "big.bin", .Bytes = Bytes},
         .Header = "section 65536 of 2 of file big.bin",
         .Lines = {" * Sections 1-2 of file BIG.BIN (2) are absent",
                   " * Failed to decode completely BIG.BIN"},
         .Output = "",
         .TempsLeft = 1},
        {.Name = "Section0Of2",
         .Sent = {.File = "zero.bin", .Number = 0, .Total = 2, .Bytes = Bytes, .Begin = true},
         .Lines = {" * Sections 1-2 of file ZERO.BIN (2) are absent",
                   " * Failed to decode completely ZERO.BIN"},
         .Output = "",
         .TempsLeft = 1},
        {.Name = "Section0WithoutTotal",
         .Sent = {.File = "zero.bin", .Number = 0, .Bytes = Bytes, .Begin = true},
         .Lines = {" * Failed to decode completely ZERO.BIN"},
         .Output = "",
         .TempsLeft = 1},
        {.Name = "Section0Terminated",
         .Sent = {.File = "zero.bin", .Number = 0, .Bytes = Bytes, .Begin = true, .Last = true},
         .Lines = {" * Failed to decode completely ZERO.BIN"},
         .Output = "",
         .TempsLeft = 1},
        // A total of 0 is no total: the terminator gives it.
        {.Name = "Section1Of0Terminated",
         .Sent = {.File = "zero.bin", .Bytes = Bytes, .Begin = true, .Last = true},
         .Header = "section 1 of 0 of file zero.bin",
         .Lines = {" \xFE zero     bin (1)"},
         .Output = Bytes,
         .TempsLeft = 0},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        StreamingPlatform System;
        std::string Text = EncodeSection(C.Sent);
        if (!C.Header.empty())
            Text.replace(0, Text.find('\n'), C.Header);
        RunOn(System, EncodeSingle("before.txt", "before") + Text);
        std::vector<std::string> Lines = C.Lines;
        Lines.insert(Lines.begin(), " \xFE before   txt");
        std::string Name = C.Sent.File == "big.bin" ? "BIG.BIN" : "ZERO.BIN";
        EXPECT_EQ(Report(System), Lines);
        EXPECT_TRUE(SameBytes(System.Files[Name].Bytes, C.Output));
        EXPECT_EQ(System.Files["BEFORE.TXT"].Bytes, "before");
        EXPECT_EQ(TempFiles(System).size(), C.TempsLeft);
        EXPECT_TRUE(System.TimesSet.empty());
        EXPECT_EQ(System.Taken, 0);
    }
}

// Megabytes of binary junk with NUL bytes around and between encodings leave them whole.
TEST(HostileInput, BinaryJunkAroundEncodings)
{
    const size_t JunkSize = static_cast<size_t>(Scaled(1 << 20));
    const std::string Single = Payload(10000, 4), Multi = Payload(7000, 5);
    std::vector<Section> Sections = MakeSections("multi.bin", Multi, 2);
    std::string Input = Junk(JunkSize, 10) + EncodeSingle("junk.bin", Single) + Junk(JunkSize, 11)
        + EncodeSection(Sections[1]) + Junk(JunkSize, 12) + EncodeSection(Sections[0])
        + Junk(JunkSize, 13);
    ASSERT_GT(static_cast<size_t>(std::count(Input.begin(), Input.end(), '\0')), JunkSize / 256);

    StreamingPlatform System;
    RunOn(System, Input);
    EXPECT_EQ(Report(System), (std::vector<std::string>{" \xFE junk     bin", " \xFE multi    bin (2)"}));
    EXPECT_TRUE(SameBytes(System.Files["JUNK.BIN"].Bytes, Single));
    EXPECT_TRUE(SameBytes(System.Files["MULTI.BIN"].Bytes, Multi));
    EXPECT_EQ(System.Files.size(), 3u);
    EXPECT_LT(System.PeakTaken, BufferBound);
    EXPECT_EQ(System.Taken, 0);
}

// Ctrl-Z in the first byte ends the input before anything: nothing is decoded, the run still
// completes.
TEST(HostileInput, CtrlZInTheFirstByte)
{
    StreamingPlatform System;
    RunOn(System, "\x1A" + EncodeSingle("z.bin", Payload(500, 6)) + EncodeSection(Section{
                      .File = "m.bin", .Number = 1, .Total = 1, .Bytes = "m", .Begin = true, .Last = true}));
    EXPECT_EQ(Report(System), std::vector<std::string>{});
    EXPECT_EQ(System.Files.size(), 1u);
    EXPECT_TRUE(System.Created.empty());
    EXPECT_EQ(System.Taken, 0);
}

}  // namespace
