#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <string>

#include "MemoryPlatform.h"
#include "input/ArchiveInput.h"
#include "input/InputSource.h"
#include "scan/LineReader.h"

namespace {

std::string Padded(std::string Start, size_t Size, size_t At = 0, std::string_view Mark = {})
{
    std::string Bytes = Start;
    Bytes.resize(Size, 'x');
    if (!Mark.empty())
        Bytes.replace(At, Mark.size(), Mark);
    return Bytes;
}

// A header of the oldest tar form: a name, octal fields, and the checksum of its bytes with the
// checksum field counted as blanks, written as tar writes it ("%06o\0 ").
std::string OldTarHeader(unsigned Delta = 0)
{
    std::string Header(512, '\0');
    Header.replace(0, 8, "box.mbox");
    Header.replace(100, 7, "0000644");
    Header.replace(124, 11, "00000000012");
    Header.replace(148, 8, "        ");
    unsigned Sum = 0;
    for (unsigned char C : Header)
        Sum += C;
    char Field[8];
    std::snprintf(Field, sizeof Field, "%06o", Sum + Delta);
    Header.replace(148, 6, Field);
    Header[154] = '\0';
    return Header + "From a@b\n";
}

TEST(PackedForms, KnownByTheirFirstBytesOnly)
{
    struct Case {
        const char* Name;
        std::string Bytes;
        PackedForm Expected;
    } Cases[] = {
        {.Name = "Gzip", .Bytes = "\x1f\x8b\x08\x00", .Expected = PackedForm::Gzip},
        {.Name = "Compress", .Bytes = "\x1f\x9d\x90", .Expected = PackedForm::Compress},
        {.Name = "Bzip2", .Bytes = "BZh91AY&SY", .Expected = PackedForm::Bzip2},
        {.Name = "Xz", .Bytes = std::string("\xfd" "7zXZ\0\0", 7), .Expected = PackedForm::Xz},
        {.Name = "Lzip", .Bytes = std::string("LZIP\x01\x0c", 6), .Expected = PackedForm::Lzip},
        {.Name = "Zstd", .Bytes = "\x28\xb5\x2f\xfd\x04", .Expected = PackedForm::Zstd},
        {.Name = "Lz4", .Bytes = "\x04\x22\x4d\x18\x64", .Expected = PackedForm::Lz4},
        {.Name = "Zip", .Bytes = "PK\x03\x04\x14", .Expected = PackedForm::Zip},
        {.Name = "EmptyZip", .Bytes = "PK\x05\x06", .Expected = PackedForm::Zip},
        {.Name = "SevenZip", .Bytes = "7z\xbc\xaf\x27\x1c\x00\x04", .Expected = PackedForm::SevenZip},
        {.Name = "CpioNewc", .Bytes = "07070100000001", .Expected = PackedForm::Cpio},
        {.Name = "CpioBinary", .Bytes = "\xc7\x71\x00\x00", .Expected = PackedForm::Cpio},
        {.Name = "Ar", .Bytes = "!<arch>\nbox.mbox/", .Expected = PackedForm::Ar},
        {.Name = "Ustar", .Bytes = Padded("box.mbox", 512, 257, "ustar"), .Expected = PackedForm::Tar},
        {.Name = "OldTar", .Bytes = OldTarHeader(), .Expected = PackedForm::Tar},
        {.Name = "Iso9660", .Bytes = Padded(std::string(16, '\0'), 40000, 32769, "CD001"), .Expected = PackedForm::Iso9660},
        // Text, and text that only looks like a start of one.
        {.Name = "Mailbox", .Bytes = "From a@b Sat Jan  2 10:00:00 2027\nSubject: x\n", .Expected = PackedForm::None},
        {.Name = "UuFile", .Bytes = "begin 644 notes.txt\nM", .Expected = PackedForm::None},
        {.Name = "BzhWithoutLevel", .Bytes = "BZh is a word\n", .Expected = PackedForm::None},
        {.Name = "LzipWithoutVersion", .Bytes = "LZIP format notes\n", .Expected = PackedForm::None},
        {.Name = "PkText", .Bytes = "PK: the initials\n", .Expected = PackedForm::None},
        {.Name = "UstarElsewhere", .Bytes = Padded("From a@b\n", 512, 200, "ustar"), .Expected = PackedForm::None},
        {.Name = "OldTarChecksumOff", .Bytes = OldTarHeader(1), .Expected = PackedForm::None},
        {.Name = "IsoMarkTooShort", .Bytes = Padded("x", 32770, 32769, "C"), .Expected = PackedForm::None},
        {.Name = "ZerosAreNoTar", .Bytes = std::string(1024, '\0'), .Expected = PackedForm::None},
        {.Name = "GzipCut", .Bytes = "\x1f", .Expected = PackedForm::None},
    };
    for (const Case& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        EXPECT_EQ(LookForPackedForm(Case.Bytes.data(), Case.Bytes.size()), Case.Expected);
    }
}

// Two gzip members, as zlib's deflate writes them with the gzip wrapper.
std::string Gzip(const std::string& Text, size_t Members = 2)
{
    std::string Out;
    size_t Step = Text.size() / Members + 1;
    for (size_t From = 0; From < Text.size(); From += Step) {
        std::string Piece = Text.substr(From, Step);
        z_stream Stream{};
        EXPECT_EQ(deflateInit2(&Stream, 9, Z_DEFLATED, 16 + 15, 8, Z_DEFAULT_STRATEGY), Z_OK);
        std::string Packed(deflateBound(&Stream, Piece.size()) + 64, '\0');
        Stream.next_in = reinterpret_cast<Bytef*>(Piece.data());
        Stream.avail_in = static_cast<uInt>(Piece.size());
        Stream.next_out = reinterpret_cast<Bytef*>(Packed.data());
        Stream.avail_out = static_cast<uInt>(Packed.size());
        EXPECT_EQ(deflate(&Stream, Z_FINISH), Z_STREAM_END);
        Packed.resize(Stream.total_out);
        deflateEnd(&Stream);
        Out += Packed;
    }
    return Out;
}

// What the run's handler does at an input's end, for one input: the next entry, or the end.
struct OneInput {
    OneInput(Platform* Of) : System(Of) {}
    Platform* System;
    int Errors = 0;
    std::string Problem;
};

bool NextEntryOnly(void* Context, int Error, InputSource& Source)
{
    OneInput& Input = *static_cast<OneInput*>(Context);
    if (Error != 0) {
        ++Input.Errors;
        Input.Problem = std::string(ArchiveProblem(*Source.Archive));
    }
    if (Source.Archive == nullptr)
        return false;
    EntryStep Step = NextArchiveEntry(*Source.Archive);
    if (Step == EntryStep::Damaged) {
        ++Input.Errors;
        Input.Problem = std::string(ArchiveProblem(*Source.Archive));
    }
    if (Step == EntryStep::Entry)
        return true;
    CloseArchive(*Input.System, Source.Archive);
    Source.Archive = nullptr;
    return false;
}

std::string ReadAll(MemoryPlatform& System, const std::string& Name, bool Detect, OneInput& Input)
{
    FileHandle File;
    EXPECT_EQ(System.OpenRead(Name.c_str(), File), IoOk);
    LineReader Reader;
    OpenReader(Reader, System, File, NextEntryOnly, &Input);
    Reader.Source.Detect = Detect;
    std::string Got;
    while (!ReaderAtEnd(Reader)) {
        TextSpan Line = ReadLine(Reader);
        Got.append(Line.Data, Line.Length);
        Got += '\n';
    }
    CloseReader(Reader);
    System.Close(File);
    return Got;
}

std::string Mailbox(size_t Lines)
{
    std::string Text;
    for (size_t I = 0; I < Lines; ++I)
        Text += I % 40 == 0 ? "From someone@example.org Sat Jan  2 10:00:00 2027\n"
                            : "Line " + std::to_string(I) + " of the discussion, as written.\n";
    return Text;
}

TEST(PackedInput, GzipReadAsItsTextAcrossBlocksAndMembers)
{
    MemoryPlatform System;
    // Far more than a block of the reader, in two members.
    std::string Text = Mailbox(60000);
    ASSERT_GT(Text.size(), 2 * ReadBlockSize);
    System.Files["BOX.GZ"].Bytes = Gzip(Text);
    OneInput Input(&System);
    EXPECT_EQ(ReadAll(System, "BOX.GZ", true, Input), Text);
    EXPECT_EQ(Input.Errors, 0);
    // Without detection (the re-read of a joined message) the bytes are taken as they are.
    OneInput Raw(&System);
    std::string Bytes = ReadAll(System, "BOX.GZ", false, Raw);
    EXPECT_NE(Bytes.find('\x8b'), std::string::npos);
    EXPECT_EQ(System.Taken, 0);
}

// A pipe that gives a byte a read.
struct TricklePlatform : MemoryPlatform {
    long Read(FileHandle Handle, void* Bytes, size_t Count) override
    {
        return MemoryPlatform::Read(Handle, Bytes, Count < 1 ? Count : 1);
    }
};

TEST(PackedInput, KnownHoweverFewBytesAReadGives)
{
    TricklePlatform System;
    std::string Text = Mailbox(2000);
    System.Files["BOX.GZ"].Bytes = Gzip(Text);
    OneInput Input(&System);
    EXPECT_EQ(ReadAll(System, "BOX.GZ", true, Input), Text);
    EXPECT_EQ(Input.Errors, 0);
    EXPECT_EQ(System.Taken, 0);
}

TEST(PackedInput, DamagedGzipToldAfterWhatCameBefore)
{
    MemoryPlatform System;
    std::string Text = Mailbox(60000);
    std::string Packed = Gzip(Text, 1);
    struct Case {
        const char* Name;
        std::string Bytes;
    } Cases[] = {
        {.Name = "Cut", .Bytes = Packed.substr(0, Packed.size() / 2)},
        // The trailer's CRC-32 changed: every byte inflates, the check fails.
        {.Name = "Crc", .Bytes = Packed.substr(0, Packed.size() - 8) + std::string(1, static_cast<char>(Packed[Packed.size() - 8] ^ 1)) + Packed.substr(Packed.size() - 7)},
    };
    for (const Case& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        System.Files["BOX.GZ"].Bytes = Case.Bytes;
        OneInput Input(&System);
        std::string Got = ReadAll(System, "BOX.GZ", true, Input);
        EXPECT_EQ(Input.Errors, 1);
        EXPECT_FALSE(Input.Problem.empty());
        // What came before the damage came whole, line by line.
        ASSERT_GT(Got.size(), Text.size() / 4);
        size_t Whole = Got.rfind('\n', Got.size() - 2);
        EXPECT_EQ(Got.substr(0, Whole), Text.substr(0, Whole));
        EXPECT_EQ(System.Taken, 0);
    }
}

}  // namespace
