#include "input/GzipStream.h"

#include <zlib.h>

#include <cstring>
#include <new>

#include "text/FixedText.h"

namespace {

constexpr size_t GzipBlockSize = 128 * 1024;

}  // namespace

struct GzipStream {
    Platform* System = nullptr;
    FileHandle File;
    z_stream Stream{};
    bool StreamOpen = false;
    char* Block = nullptr;      // GzipBlockSize bytes of the file, from the run's heap
    bool FileEnded = false;     // File has no more bytes
    bool Done = false;          // the last member has ended
    bool ErrorPending = false;  // a failure met after bytes that were handed out first
    bool Broken = false;
    uint64_t FileBytes = 0;     // read of File, the first bytes included
    FixedText<256> Problem;
};

namespace {

// Moves the unread bytes to the block's start and reads more after them; false on a failed
// read (Problem says why).
bool FillInput(GzipStream& In)
{
    size_t Kept = In.Stream.avail_in;
    if (Kept > 0 && In.Stream.next_in != reinterpret_cast<Bytef*>(In.Block))
        std::memmove(In.Block, In.Stream.next_in, Kept);
    In.Stream.next_in = reinterpret_cast<Bytef*>(In.Block);
    long Got = In.System->Read(In.File, In.Block + Kept, GzipBlockSize - Kept);
    if (Got < 0) {
        Assign(In.Problem, In.System->ErrorText(static_cast<int>(-Got)));
        return false;
    }
    if (Got == 0)
        In.FileEnded = true;
    In.FileBytes += static_cast<uint64_t>(Got);
    In.Stream.avail_in = static_cast<uInt>(Kept + static_cast<size_t>(Got));
    return true;
}

// After a member's end: true when another member follows (the stream is reset for it). What
// else follows the last member (padding) is ignored, as gzip does.
bool NextMember(GzipStream& In, bool& Failed)
{
    Failed = false;
    while (In.Stream.avail_in < 2 && !In.FileEnded)
        if (!FillInput(In)) {
            Failed = true;
            return false;
        }
    if (In.Stream.avail_in < 2 || In.Stream.next_in[0] != 0x1f || In.Stream.next_in[1] != 0x8b)
        return false;
    return inflateReset(&In.Stream) == Z_OK;
}

long Fail(GzipStream& In, const char* Reason, size_t Done)
{
    if (Reason != nullptr)
        Assign(In.Problem, Reason);
    In.Broken = true;
    if (Done == 0)
        return -1;
    In.ErrorPending = true;
    return static_cast<long>(Done);
}

}  // namespace

GzipStream* OpenGzip(Platform& System, FileHandle File, const char* First, size_t Count)
{
    GzipStream* In = new (System.TakeBlock(sizeof(GzipStream))) GzipStream;
    In->System = &System;
    In->File = File;
    In->Block = static_cast<char*>(System.TakeBlock(GzipBlockSize));
    if (Count > GzipBlockSize)
        Count = GzipBlockSize;
    std::memcpy(In->Block, First, Count);
    In->FileBytes = Count;
    In->Stream.next_in = reinterpret_cast<Bytef*>(In->Block);
    In->Stream.avail_in = static_cast<uInt>(Count);
    // 16 + the largest window: a gzip wrapper, its trailer checked.
    if (inflateInit2(&In->Stream, 16 + MAX_WBITS) != Z_OK) {
        Assign(In->Problem, "out of memory");
        In->Broken = true;
        return In;
    }
    In->StreamOpen = true;
    return In;
}

void CloseGzip(Platform& System, GzipStream* Gzip)
{
    if (Gzip->StreamOpen)
        inflateEnd(&Gzip->Stream);
    System.ReleaseBlock(Gzip->Block, GzipBlockSize);
    Gzip->~GzipStream();
    System.ReleaseBlock(Gzip, sizeof(GzipStream));
}

long InflateGzip(GzipStream& In, void* Bytes, size_t Count)
{
    if (In.ErrorPending) {
        In.ErrorPending = false;
        return -1;
    }
    if (In.Broken)
        return In.Problem.Empty() ? 0 : -1;
    if (In.Done)
        return 0;
    In.Stream.next_out = static_cast<Bytef*>(Bytes);
    In.Stream.avail_out = static_cast<uInt>(Count);
    while (In.Stream.avail_out > 0) {
        size_t Done = Count - In.Stream.avail_out;
        if (In.Stream.avail_in == 0 && !In.FileEnded && !FillInput(In))
            return Fail(In, nullptr, Done);
        int Result = inflate(&In.Stream, Z_NO_FLUSH);
        Done = Count - In.Stream.avail_out;
        if (Result == Z_STREAM_END) {
            bool Failed;
            if (NextMember(In, Failed))
                continue;
            if (Failed)
                return Fail(In, nullptr, Done);
            In.Done = true;
            break;
        }
        if (Result == Z_BUF_ERROR && In.Stream.avail_in == 0 && In.FileEnded)
            return Fail(In, "truncated gzip input", Done);
        if (Result != Z_OK && Result != Z_BUF_ERROR)
            return Fail(In, In.Stream.msg != nullptr ? In.Stream.msg : "damaged gzip input", Done);
    }
    return static_cast<long>(Count - In.Stream.avail_out);
}

uint64_t GzipFileBytes(const GzipStream& Gzip)
{
    return Gzip.FileBytes;
}

std::string_view GzipProblem(const GzipStream& Gzip)
{
    return Gzip.Problem.View();
}
