#include "scan/LineReader.h"

#include <cstring>

#include "input/ArchiveInput.h"
#include "input/InputSource.h"
#include "report/Progress.h"
#include "scan/LineEnd.h"

namespace {

size_t FindRawLineEnd(const char* Buffer, size_t From, size_t To);

// Starts the bookkeeping of an input whose first byte goes to Buffer[At].
void StartInput(LineReader& Reader, size_t At)
{
    Reader.CtrlZIsText = false;
    Reader.Mailbox = false;
    Reader.FirstBytesDue = true;
    Reader.FirstBytesAt = At;
    Reader.InputBase = -static_cast<int64_t>(At);
    Reader.CtrlZStop = -1;
}

// Moves on to the next input once the one being read is done; false when none is left. The
// handler sees CtrlZStop of the input that ended.
bool NextInput(LineReader& Reader, size_t Kept)
{
    int Error = Reader.ReadError;
    Reader.ReadError = 0;
    if (Reader.NextInput == nullptr || !Reader.NextInput(Reader.Context, Error, Reader.Source)) {
        Reader.Stopped = true;
        return false;
    }
    Reader.FileDone = false;
    ++Reader.InputsOpened;
    StartInput(Reader, Kept);
    return true;
}

// A mailbox: the input's first line is a From line.
void LookAtFirstBytes(LineReader& Reader)
{
    if (!Reader.FirstBytesDue)
        return;
    Reader.FirstBytesDue = false;
    Reader.Mailbox = Reader.End - Reader.FirstBytesAt >= 5
                     && std::memcmp(Reader.Buffer + Reader.FirstBytesAt, "From ", 5) == 0;
    Reader.CtrlZIsText = Reader.Mailbox;
}

// At the end of the input, read raw: a Ctrl-Z followed by nothing but Ctrl-Z and NUL ends it
// there, and its last line with it. (Read by lines, a Ctrl-Z is judged where it is met.)
void TrimRawEnd(LineReader& Reader)
{
    size_t From = Reader.End;
    while (From > Reader.Start && (Reader.Buffer[From - 1] == 26 || Reader.Buffer[From - 1] == 0))
        --From;
    const void* Found = std::memchr(Reader.Buffer + From, 26, Reader.End - From);
    if (Found != nullptr)
        Reader.End = static_cast<size_t>(static_cast<const char*>(Found) - Reader.Buffer);
}

// Keeps the unconsumed bytes, moved to the front, and reads more after them, from the next
// input when this one is done. False when nothing more could be read.
//
// The next input is opened only when no kept byte is left: an input's last line without a line
// end gets one. So every line of an input is handled before the next input is opened (and, if
// missing, reported), no line spans two inputs, and every Ctrl-Z in the buffer lies in the
// input being read.
bool Refill(LineReader& Reader, bool Raw = false)
{
    if (Reader.Stopped)
        return false;
    size_t Kept = Reader.End - Reader.Start;
    if (Kept > 0 && Reader.Start > 0)
        std::memmove(Reader.Buffer, Reader.Buffer + Reader.Start, Kept);
    Reader.InputBase += static_cast<int64_t>(Reader.Start);
    if (Reader.FirstBytesDue)
        Reader.FirstBytesAt -= Reader.Start;
    Reader.Start = 0;
    Reader.End = Kept;
    for (;;) {
        if (Reader.FileDone) {
            // A raw line takes a Ctrl-Z as data: only its line ends keep the next input closed,
            // and the Ctrl-Z that ended the input.
            Kept = Reader.End;
            size_t End = Raw ? FindRawLineEnd(Reader.Buffer, 0, Kept) : FindLineEnd(Reader.Buffer, 0, Kept);
            if (End < Kept)
                return false;
            // An input ends its last line: a line end is put after it, so no line runs on into
            // the next input (a line at the length limit is being cut: its end is dropped).
            if (Kept > 0 && Kept < ReadBlockSize) {
                Reader.Buffer[Kept] = '\n';
                Reader.End = Kept + 1;
                return true;
            }
            if (!NextInput(Reader, Kept))
                return false;
        }
        size_t FileBytes;
        long Got = ReadInput(Reader.Source, *Reader.System, Reader.Buffer + Kept, ReadBlockSize - Kept, FileBytes);
        if (Got > 0) {
            if (Reader.Progress != nullptr)
                NoteBlockRead(*Reader.Progress, FileBytes);
            Reader.End += static_cast<size_t>(Got);
            LookAtFirstBytes(Reader);
            return true;
        }
        Reader.FileDone = true;
        if (Got < 0) {
            Reader.ReadFailed = true;
            Reader.ReadError = static_cast<int>(-Got);
        } else if (Raw) {
            TrimRawEnd(Reader);
        }
    }
}

bool IsFiller(char C)
{
    return C == 26 || C == '\r' || C == '\n' || C == 0;
}

// The Ctrl-Z at At, met reading by lines: true when it is a character of its line (more than
// filler follows it in a mailbox or MIME structure); false when it ends its input, which is
// noted when more than filler follows it. May refill the block, which moves its bytes: At
// follows them.
bool CtrlZIsText(LineReader& Reader, size_t& At)
{
    size_t Next = At + 1;
    for (;;) {
        while (Next < Reader.End && IsFiller(Reader.Buffer[Next]))
            ++Next;
        if (Next < Reader.End)
            break;
        // The input's end, or a block of nothing but filler: a DOS tool's end of file.
        if (Reader.FileDone || Reader.End - Reader.Start >= ReadBlockSize)
            return false;
        size_t Moved = Reader.Start;
        Reader.BitsLength = 0;
        bool More = Refill(Reader);
        At -= Moved;
        Next -= Moved;
        if (!More)
            return false;
    }
    if (Reader.CtrlZIsText)
        return true;
    if (Reader.CtrlZStop < 0)
        Reader.CtrlZStop = Reader.InputBase + static_cast<int64_t>(At);
    return false;
}

// Called before anything that may refill the block, which moves its bytes.
void ForgetLineEnds(LineReader& Reader)
{
    Reader.BitsLength = 0;
}

// Marks the line ends of up to MarkedWords * 64 bytes from Start, as far as the data goes.
// The marker reads whole words, up to 63 bytes past the data: within the tail guard.
void MarkLineEnds(LineReader& Reader, size_t Start)
{
    size_t Length = Reader.End - Start;
    if (Length > MarkedWords * 64)
        Length = MarkedWords * 64;
    size_t Words = (Length + 63) / 64;
    Reader.MarkEnds(Reader.Buffer + Start, Words, Reader.EndBits);
    if (Length % 64 != 0)
        Reader.EndBits[Words - 1] &= (uint64_t{1} << (Length % 64)) - 1;
    Reader.EndBits[Words] = 0;
    Reader.BitsFrom = Start;
    Reader.BitsLength = Length;
}

// A Ctrl-Z at Start: the rest of the input being read is dropped unread.
void DropRestOfInput(LineReader& Reader)
{
    Reader.Start = Reader.End;
    Reader.FileDone = true;
    Reader.SkipLineFeed = false;
}

// Consumes the line end at At; a Ctrl-Z is left in place to stop the input.
void ConsumeLineEnd(LineReader& Reader, size_t At)
{
    char C = Reader.Buffer[At];
    if (C == 26) {
        Reader.Start = At;
        return;
    }
    Reader.Start = At + 1;
    if (C == '\r')
        Reader.SkipLineFeed = true;
}

// Skips the rest of a cut line up to and including its line end.
void SkipRestOfLine(LineReader& Reader)
{
    for (;;) {
        size_t At = FindLineEnd(Reader.Buffer, Reader.Start, Reader.End);
        if (At < Reader.End && Reader.Buffer[At] == 26 && CtrlZIsText(Reader, At)) {
            Reader.Start = At + 1;
            continue;
        }
        if (At < Reader.End) {
            ConsumeLineEnd(Reader, At);
            return;
        }
        Reader.Start = Reader.End;
        if (!Refill(Reader))
            return;
    }
}

}  // namespace

void OpenReader(LineReader& Reader, Platform& System, FileHandle File, NextInputHandler NextInput,
                void* Context)
{
    Reader.System = &System;
    Reader.Source = InputSource{};
    Reader.Source.File = File;
    Reader.NextInput = NextInput;
    Reader.Context = Context;
    Reader.ReadError = 0;
    StartInput(Reader, 0);
    Reader.Buffer = static_cast<char*>(System.TakeBlock(ReadBlockSize + ReaderTailGuard));
    // Bulk loops read a few bytes past the data; they must never see uninitialised memory.
    std::memset(Reader.Buffer, 0, ReadBlockSize + ReaderTailGuard);
    Reader.Start = 0;
    Reader.End = 0;
    Reader.FileDone = false;
    Reader.ReadFailed = false;
    Reader.Stopped = false;
    Reader.SkipLineFeed = false;
    Reader.MarkEnds = BestLineEndMarker();
    ForgetLineEnds(Reader);
}

void CloseReader(LineReader& Reader)
{
    // An archive left open by a reading that stopped early; its file stays open too.
    if (Reader.Source.Archive != nullptr)
        CloseArchive(*Reader.System, Reader.Source.Archive);
    Reader.Source.Archive = nullptr;
    if (Reader.Buffer != nullptr)
        Reader.System->ReleaseBlock(Reader.Buffer, ReadBlockSize + ReaderTailGuard);
    Reader.Buffer = nullptr;
}

bool ReaderAtEndSlow(LineReader& Reader)
{
    for (;;) {
        if (Reader.Start < Reader.End) {
            char C = Reader.Buffer[Reader.Start];
            if (Reader.SkipLineFeed) {
                Reader.SkipLineFeed = false;
                if (C == '\n') {
                    ++Reader.Start;
                    continue;
                }
            }
            size_t At = Reader.Start;
            if (C == 26 && !CtrlZIsText(Reader, At)) {
                DropRestOfInput(Reader);
                continue;
            }
            return false;
        }
        ForgetLineEnds(Reader);
        if (!Refill(Reader))
            return true;
    }
}

size_t FindMarkedLineEnd(LineReader& Reader, size_t Start, size_t To)
{
    for (;;) {
        size_t Offset = Start - Reader.BitsFrom;
        if (Offset < Reader.BitsLength) {
            size_t Word = Offset / 64;
            uint64_t Bits = Reader.EndBits[Word] & ~uint64_t{0} << (Offset % 64);
            for (;;) {
                if (Bits != 0) {
                    size_t Found = Reader.BitsFrom + 64 * Word + static_cast<size_t>(__builtin_ctzll(Bits));
                    return Found < To ? Found : To;
                }
                if (++Word * 64 >= Reader.BitsLength || Reader.BitsFrom + 64 * Word >= To)
                    break;
                Bits = Reader.EndBits[Word];
            }
            // No end before To or the bitmap's end: none at all, when the bitmap reaches To.
            if (Reader.BitsFrom + Reader.BitsLength >= To)
                return To;
        }
        // Marked from Start on, the bitmap reaches To: the length limit and the data's end.
        MarkLineEnds(Reader, Start);
    }
}

TextSpan ReadLineSlow(LineReader& Reader)
{
    if (ReaderAtEnd(Reader))
        return TextSpan{Reader.Buffer, 0};
    size_t Searched = 0;  // bytes of the line known to hold no line end
    for (;;) {
        size_t Limit = Reader.Start + Reader.LineLimit + 1;
        size_t To = Reader.End < Limit ? Reader.End : Limit;
        size_t At = FindLineEnd(Reader.Buffer, Reader.Start + Searched, To);
        if (At < To && Reader.Buffer[At] == 26 && CtrlZIsText(Reader, At)) {
            Searched = At + 1 - Reader.Start;
            continue;
        }
        if (At < To) {
            TextSpan Line{Reader.Buffer + Reader.Start, static_cast<uint32_t>(At - Reader.Start)};
            ConsumeLineEnd(Reader, At);
            return Line;
        }
        ForgetLineEnds(Reader);
        if (To == Limit) {
            std::memcpy(Reader.CutLine, Reader.Buffer + Reader.Start, Reader.LineLimit);
            Reader.Start += Reader.LineLimit;
            SkipRestOfLine(Reader);
            return TextSpan{Reader.CutLine, static_cast<uint32_t>(Reader.LineLimit)};
        }
        Searched = To - Reader.Start;
        if (!Refill(Reader)) {
            TextSpan Line{Reader.Buffer + Reader.Start, static_cast<uint32_t>(Reader.End - Reader.Start)};
            Reader.Start = Reader.End;
            return Line;
        }
    }
}

TextSpan BufferedInput(LineReader& Reader, size_t Wanted)
{
    if (Reader.End - Reader.Start < Wanted) {
        ForgetLineEnds(Reader);
        Refill(Reader);
    }
    return TextSpan{Reader.Buffer + Reader.Start, static_cast<uint32_t>(Reader.End - Reader.Start)};
}

namespace {

// The first carriage return or line feed in [From, To), or To: a Ctrl-Z is no line end here.
size_t FindRawLineEnd(const char* Buffer, size_t From, size_t To)
{
    const char* Start = Buffer + From;
    size_t Length = To - From;
    const void* Feed = std::memchr(Start, '\n', Length);
    size_t Limit = Feed != nullptr ? static_cast<size_t>(static_cast<const char*>(Feed) - Start) : Length;
    const void* Return = std::memchr(Start, '\r', Limit);
    size_t At = Return != nullptr ? static_cast<size_t>(static_cast<const char*>(Return) - Start) : Limit;
    return From + At;
}

}  // namespace

bool ReadRawLine(LineReader& Reader, TextSpan& Line, bool& Cut)
{
    Cut = false;
    for (;;) {
        SkipPendingLineFeed(Reader);
        if (Reader.Start < Reader.End && !Reader.SkipLineFeed)
            break;
        ForgetLineEnds(Reader);
        if (!Refill(Reader, true))
            return false;
    }
    for (;;) {
        size_t Limit = Reader.Start + RawLineLength + 1;
        size_t To = Reader.End < Limit ? Reader.End : Limit;
        size_t At = FindRawLineEnd(Reader.Buffer, Reader.Start, To);
        if (At < To) {
            Line = TextSpan{Reader.Buffer + Reader.Start, static_cast<uint32_t>(At - Reader.Start)};
            Reader.Start = At + 1;
            Reader.SkipLineFeed = Reader.Buffer[At] == '\r';
            return true;
        }
        ForgetLineEnds(Reader);
        if (To == Limit) {
            // Keep the first RawLineLength characters and drop the rest up to the line end.
            std::memcpy(Reader.RawLine, Reader.Buffer + Reader.Start, RawLineLength);
            Reader.Start += RawLineLength;
            Cut = true;
            for (;;) {
                size_t End = FindRawLineEnd(Reader.Buffer, Reader.Start, Reader.End);
                if (End < Reader.End) {
                    Reader.Start = End + 1;
                    Reader.SkipLineFeed = Reader.Buffer[End] == '\r';
                    break;
                }
                Reader.Start = Reader.End;
                if (!Refill(Reader, true))
                    break;
            }
            Line = TextSpan{Reader.RawLine, static_cast<uint32_t>(RawLineLength)};
            return true;
        }
        if (!Refill(Reader, true)) {
            Line = TextSpan{Reader.Buffer + Reader.Start, static_cast<uint32_t>(Reader.End - Reader.Start)};
            Reader.Start = Reader.End;
            return true;
        }
    }
}
