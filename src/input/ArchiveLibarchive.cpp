// ArchiveInput over libarchive: its filters and formats, reading the file through the
// platform's calls (a read callback, and a seek callback where the file is a regular one, which
// zip's central directory and 7z's index at the end need).
//
// The filters and formats are chosen one by one rather than by libarchive's "all": that would
// bring in its uudecode filter, which would decode a compressed UU file itself (the lines, the
// checks and the names would be lost to us), and its mtree format, which opens the files an
// input names on this machine's disk. A gzip input is inflated by zlib before libarchive sees
// it (input/GzipStream.h): libarchive's gzip reader does not check the CRC-32 of what it
// inflates.
#include "input/ArchiveInput.h"

#include <archive.h>
#include <archive_entry.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "input/GzipStream.h"
#include "input/InputSource.h"
#include "text/FixedText.h"

namespace {

// What the read callback hands libarchive at a time.
constexpr size_t ArchiveBlockSize = 128 * 1024;

}  // namespace

struct ArchiveInput {
    Platform* System = nullptr;
    FileHandle File;
    archive* Reader = nullptr;
    GzipStream* Gzip = nullptr;  // a gzip input: what libarchive reads is inflated here first
    char* Block = nullptr;      // ArchiveBlockSize bytes, from the run's heap
    size_t Pending = 0;         // bytes at Block's start not yet handed on (the first ones)
    int64_t Position = 0;       // where File's next read starts
    uint64_t Size = 0;          // File's size when it may be sought in, else 0
    uint64_t FileBytes = 0;     // read of File, the first bytes included
    bool Raw = false;           // a bare compressed stream: one entry without a name
    const char* Data = nullptr;  // the rest of the entry's block last given by libarchive
    size_t Left = 0;             // its bytes
    int64_t DataOffset = 0;      // their place in the entry
    int64_t Offset = 0;          // the place in the entry of the next byte handed out
    bool EntryDone = false;     // the entry open has no bytes left
    bool ErrorPending = false;  // a failure met after bytes that were handed out first
    bool Broken = false;        // nothing more can be read
    bool Told = false;          // Broken has been told once
    FixedText<1024> Name;
    FixedText<512> Problem;
};

namespace {

void NoteProblem(ArchiveInput& In)
{
    // The inflater's reason first: libarchive words a read that failed while it was looking
    // for the format as a format it does not know.
    if (In.Gzip != nullptr && !GzipProblem(*In.Gzip).empty()) {
        Assign(In.Problem, GzipProblem(*In.Gzip));
        return;
    }
    const char* Text = In.Reader != nullptr ? archive_error_string(In.Reader) : nullptr;
    Assign(In.Problem, Text != nullptr ? std::string_view(Text) : std::string_view("unreadable archive"));
}

la_ssize_t ReadBlock(archive* Reader, void* Data, const void** Buffer)
{
    ArchiveInput& In = *static_cast<ArchiveInput*>(Data);
    *Buffer = In.Block;
    if (In.Gzip != nullptr) {
        long Inflated = InflateGzip(*In.Gzip, In.Block, ArchiveBlockSize);
        if (Inflated < 0) {
            FixedText<256> Reason;
            Assign(Reason, GzipProblem(*In.Gzip));
            archive_set_error(Reader, -1, "%.*s", static_cast<int>(Reason.Length), Reason.Bytes);
            return ARCHIVE_FATAL;
        }
        return Inflated;
    }
    if (In.Pending > 0) {
        size_t Count = In.Pending;
        In.Pending = 0;
        return static_cast<la_ssize_t>(Count);
    }
    long Got = In.System->Read(In.File, In.Block, ArchiveBlockSize);
    if (Got < 0) {
        archive_set_error(Reader, static_cast<int>(-Got), "%s", In.System->ErrorText(static_cast<int>(-Got)));
        return ARCHIVE_FATAL;
    }
    In.Position += Got;
    In.FileBytes += static_cast<uint64_t>(Got);
    return Got;
}

// Where libarchive stands: what it has been handed.
int64_t HandedPosition(const ArchiveInput& In)
{
    return In.Position - static_cast<int64_t>(In.Pending);
}

la_int64_t SeekTo(archive*, void* Data, la_int64_t Offset, int Whence)
{
    ArchiveInput& In = *static_cast<ArchiveInput*>(Data);
    int64_t Base = Whence == SEEK_SET ? 0 : Whence == SEEK_CUR ? HandedPosition(In) : static_cast<int64_t>(In.Size);
    int64_t Target = Base + Offset;
    if (Target < 0 || !In.System->SeekFile(In.File, Target))
        return ARCHIVE_FATAL;
    In.Pending = 0;
    In.Position = Target;
    return Target;
}

la_int64_t SkipOver(archive*, void* Data, la_int64_t Request)
{
    ArchiveInput& In = *static_cast<ArchiveInput*>(Data);
    int64_t Target = HandedPosition(In) + Request;
    if (Request <= 0 || !In.System->SeekFile(In.File, Target))
        return 0;  // libarchive reads over it instead
    In.Pending = 0;
    In.Position = Target;
    return Request;
}

bool Prepare(ArchiveInput& In)
{
    archive* A = In.Reader;
    // The compressions; and lzma beside xz, the same decoder.
    archive_read_support_filter_gzip(A);
    archive_read_support_filter_bzip2(A);
    archive_read_support_filter_compress(A);
    archive_read_support_filter_xz(A);
    archive_read_support_filter_lzma(A);
    archive_read_support_filter_lzip(A);
    archive_read_support_filter_zstd(A);
    archive_read_support_filter_lz4(A);
    // The archives; raw last, for a bare compressed stream.
    archive_read_support_format_tar(A);
    archive_read_support_format_zip(A);
    archive_read_support_format_7zip(A);
    archive_read_support_format_cpio(A);
    archive_read_support_format_ar(A);
    archive_read_support_format_iso9660(A);
    archive_read_support_format_raw(A);
    archive_read_set_callback_data(A, &In);
    archive_read_set_read_callback(A, ReadBlock);
    if (In.Size > 0) {
        archive_read_set_seek_callback(A, SeekTo);
        archive_read_set_skip_callback(A, SkipOver);
    }
    return archive_read_open1(A) == ARCHIVE_OK;
}

}  // namespace

ArchiveInput* OpenArchive(Platform& System, FileHandle File, PackedForm Form, const char* First, size_t Count,
                          uint64_t Size)
{
    ArchiveInput* In = new (System.TakeBlock(sizeof(ArchiveInput))) ArchiveInput;
    In->System = &System;
    In->File = File;
    In->Size = Size;
    In->Block = static_cast<char*>(System.TakeBlock(ArchiveBlockSize));
    if (Form == PackedForm::Gzip) {
        // Read through the inflater: nothing of it can be sought in.
        In->Gzip = OpenGzip(System, File, First, Count);
        In->Size = 0;
    } else {
        if (Count > ArchiveBlockSize)
            Count = ArchiveBlockSize;
        std::memcpy(In->Block, First, Count);
        In->Pending = Count;
        In->Position = static_cast<int64_t>(Count);
        In->FileBytes = Count;
    }
    In->Reader = archive_read_new();
    if (In->Reader == nullptr || !Prepare(*In)) {
        NoteProblem(*In);
        In->Broken = true;
    }
    return In;
}

void CloseArchive(Platform& System, ArchiveInput* Archive)
{
    if (Archive->Reader != nullptr)
        archive_read_free(Archive->Reader);
    if (Archive->Gzip != nullptr)
        CloseGzip(System, Archive->Gzip);
    System.ReleaseBlock(Archive->Block, ArchiveBlockSize);
    Archive->~ArchiveInput();
    System.ReleaseBlock(Archive, sizeof(ArchiveInput));
}

EntryStep NextArchiveEntry(ArchiveInput& In)
{
    for (;;) {
        if (In.Broken) {
            if (In.Told)
                return EntryStep::End;
            In.Told = true;
            return EntryStep::Damaged;
        }
        In.Name.Length = 0;
        archive_entry* Entry = nullptr;
        int Result = archive_read_next_header(In.Reader, &Entry);
        if (Result == ARCHIVE_EOF)
            return EntryStep::End;
        // A warning (a name not in this locale's character set, say) leaves the entry whole.
        if (Result < ARCHIVE_WARN) {
            NoteProblem(In);
            In.Broken = true;
            continue;
        }
        In.Raw = archive_format(In.Reader) == ARCHIVE_FORMAT_RAW;
        const char* Path = archive_entry_pathname(Entry);
        if (Path == nullptr)
            Path = archive_entry_pathname_utf8(Entry);
        if (!In.Raw)
            Assign(In.Name, Path != nullptr ? std::string_view(Path) : std::string_view("?"));
        // Only files are read: directories, devices, symbolic and hard links are not. An entry
        // without a type (ar's have none) is a file.
        unsigned Type = archive_entry_filetype(Entry);
        if ((Type != AE_IFREG && Type != 0) || archive_entry_hardlink(Entry) != nullptr)
            continue;
        if (archive_entry_is_encrypted(Entry))
            return EntryStep::Encrypted;
        In.EntryDone = false;
        In.ErrorPending = false;
        In.Left = 0;
        In.DataOffset = 0;
        In.Offset = 0;
        return EntryStep::Entry;
    }
}

long ReadArchive(ArchiveInput& In, void* Bytes, size_t Count)
{
    char* To = static_cast<char*>(Bytes);
    size_t Done = 0;
    // Fill the whole block: the reader scans it in one go.
    while (Done < Count) {
        if (In.Left == 0) {
            if (In.EntryDone || In.Broken)
                break;
            // Blocks rather than copies: a block that fails its check (a zip entry's CRC) comes
            // with the failure, and its bytes are kept as a damaged input's are.
            const void* Data = nullptr;
            size_t Size = 0;
            la_int64_t Offset = 0;
            int Result = archive_read_data_block(In.Reader, &Data, &Size, &Offset);
            if (Result == ARCHIVE_EOF) {
                In.EntryDone = true;
                break;
            }
            if (Result < ARCHIVE_OK) {
                NoteProblem(In);
                In.EntryDone = true;
                In.ErrorPending = true;
                if (Result == ARCHIVE_FATAL) {
                    In.Broken = true;
                    In.Told = true;
                }
                if (Result < ARCHIVE_WARN)
                    Size = 0;
            }
            In.Data = static_cast<const char*>(Data);
            In.Left = Data != nullptr ? Size : 0;
            In.DataOffset = Offset;
            continue;
        }
        // A hole of a sparse entry reads as zeros.
        if (In.DataOffset > In.Offset) {
            size_t Zeros = Count - Done;
            if (static_cast<uint64_t>(In.DataOffset - In.Offset) < Zeros)
                Zeros = static_cast<size_t>(In.DataOffset - In.Offset);
            std::memset(To + Done, 0, Zeros);
            Done += Zeros;
            In.Offset += static_cast<int64_t>(Zeros);
            continue;
        }
        size_t Take = In.Left < Count - Done ? In.Left : Count - Done;
        std::memcpy(To + Done, In.Data, Take);
        In.Data += Take;
        In.Left -= Take;
        In.DataOffset += static_cast<int64_t>(Take);
        In.Offset = In.DataOffset;
        Done += Take;
    }
    if (Done > 0)
        return static_cast<long>(Done);
    if (In.ErrorPending) {
        In.ErrorPending = false;
        return -IoArchiveProblem;
    }
    return 0;
}

std::string_view ArchiveEntryName(const ArchiveInput& Archive)
{
    return Archive.Name.View();
}

uint64_t ArchiveFileBytes(const ArchiveInput& Archive)
{
    return Archive.Gzip != nullptr ? GzipFileBytes(*Archive.Gzip) : Archive.FileBytes;
}

std::string_view ArchiveProblem(const ArchiveInput& Archive)
{
    return Archive.Problem.View();
}
