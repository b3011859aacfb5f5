#include "scan/LineReaderPlain.h"

#include "input/InputSource.h"
#include "report/Progress.h"

namespace {

void StartInputPlain(LineReader& Reader)
{
    Reader.CtrlZIsText = false;
    Reader.Mailbox = false;
    Reader.FirstBytesDue = true;
    Reader.FirstBytesAt = 0;
    Reader.InputBase = 0;
    Reader.CtrlZStop = -1;
}

// Reads the next block of the input being read into the buffer, moving on to the next input
// when it is done; false when no input is left. With Keep the bytes from Start on stay, moved
// to the front, and the block is read after them; then the input being read is never left.
bool FillBuffer(LineReader& Reader, bool Keep = false)
{
    for (;;) {
        if (Reader.Stopped)
            return false;
        if (Reader.FileDone) {
            if (Keep)
                return false;
            int Error = Reader.ReadError;
            Reader.ReadError = 0;
            if (Reader.NextInput == nullptr || !Reader.NextInput(Reader.Context, Error, Reader.Source)) {
                Reader.Stopped = true;
                return false;
            }
            Reader.FileDone = false;
            ++Reader.InputsOpened;
            StartInputPlain(Reader);
            Reader.Start = Reader.End = 0;
        }
        size_t Kept = Keep ? Reader.End - Reader.Start : 0;
        for (size_t I = 0; I < Kept; ++I)
            Reader.Buffer[I] = Reader.Buffer[Reader.Start + I];
        Reader.InputBase += static_cast<int64_t>(Keep ? Reader.Start : Reader.End);
        Reader.Start = 0;
        Reader.End = Kept;
        size_t FileBytes;
        long Got = ReadInput(Reader.Source, *Reader.System, Reader.Buffer + Kept, ReadBlockSize - Kept, FileBytes);
        if (Got > 0) {
            if (Reader.Progress != nullptr)
                NoteBlockRead(*Reader.Progress, FileBytes);
            Reader.End = Kept + static_cast<size_t>(Got);
            if (Reader.FirstBytesDue) {
                // A mailbox: the input's first line is a From line.
                Reader.FirstBytesDue = false;
                const char* First = Reader.Buffer + Reader.FirstBytesAt;
                Reader.Mailbox = Reader.End - Reader.FirstBytesAt >= 5 && First[0] == 'F' && First[1] == 'r'
                                 && First[2] == 'o' && First[3] == 'm' && First[4] == ' ';
                Reader.CtrlZIsText = Reader.Mailbox;
            }
            return true;
        }
        Reader.FileDone = true;
        if (Got < 0) {
            Reader.ReadFailed = true;
            Reader.ReadError = static_cast<int>(-Got);
        }
        if (Keep)
            return false;
    }
}

bool IsFillerPlain(char C, bool Raw)
{
    return C == 26 || C == 0 || (!Raw && (C == '\r' || C == '\n'));
}

// The Ctrl-Z at Start. Read by lines: true when it is a character of its line (in a mailbox or
// MIME structure, more than Ctrl-Z, CR, LF and NUL after it), false when it ends the input
// (noted when more than those follow). Read raw: true unless nothing but Ctrl-Z and NUL
// follows it to the end of the input.
bool CtrlZIsTextPlain(LineReader& Reader, bool Raw)
{
    size_t Next = Reader.Start + 1;
    for (;;) {
        while (Next < Reader.End && IsFillerPlain(Reader.Buffer[Next], Raw))
            ++Next;
        if (Next < Reader.End)
            break;
        if (Reader.FileDone || Reader.End - Reader.Start >= ReadBlockSize)
            return false;
        size_t Moved = Reader.Start;
        if (!FillBuffer(Reader, true))
            return false;
        Next -= Moved;
    }
    if (Raw || Reader.CtrlZIsText)
        return true;
    if (Reader.CtrlZStop < 0)
        Reader.CtrlZStop = Reader.InputBase + static_cast<int64_t>(Reader.Start);
    return false;
}

// A Ctrl-Z that ends the input: the rest of it is never read.
void DropRestPlain(LineReader& Reader)
{
    Reader.Start = Reader.End;
    Reader.FileDone = true;
    Reader.SkipLineFeed = false;
}

// The next byte of the stream, not taken; -1 when the stream is over.
int PeekByte(LineReader& Reader)
{
    if (Reader.Start == Reader.End && !FillBuffer(Reader))
        return -1;
    return static_cast<unsigned char>(Reader.Buffer[Reader.Start]);
}

// The next byte of the input being read, not taken; -1 at its end, which ends a line: no line
// runs on into the next input.
int PeekInInput(LineReader& Reader)
{
    while (Reader.Start == Reader.End) {
        if (Reader.Stopped || Reader.FileDone)
            return -1;
        Reader.InputBase += static_cast<int64_t>(Reader.End);
        size_t FileBytes;
        long Got = ReadInput(Reader.Source, *Reader.System, Reader.Buffer, ReadBlockSize, FileBytes);
        if (Got > 0) {
            if (Reader.Progress != nullptr)
                NoteBlockRead(*Reader.Progress, FileBytes);
            Reader.Start = 0;
            Reader.End = static_cast<size_t>(Got);
            break;
        }
        Reader.InputBase -= static_cast<int64_t>(Reader.End);
        Reader.FileDone = true;
        if (Got < 0) {
            Reader.ReadFailed = true;
            Reader.ReadError = static_cast<int>(-Got);
        }
    }
    return static_cast<unsigned char>(Reader.Buffer[Reader.Start]);
}

// A line feed right after the carriage return that ended the last line belongs to that line,
// even when it is the first byte of the next input.
void TakePendingLineFeed(LineReader& Reader)
{
    if (!Reader.SkipLineFeed)
        return;
    int C = PeekByte(Reader);
    if (C < 0)
        return;
    Reader.SkipLineFeed = false;
    if (C == '\n')
        ++Reader.Start;
}

}  // namespace

bool ReaderAtEndPlain(LineReader& Reader)
{
    for (;;) {
        TakePendingLineFeed(Reader);
        int C = PeekByte(Reader);
        if (C < 0)
            return true;
        if (C != 26 || CtrlZIsTextPlain(Reader, false))
            return false;
        DropRestPlain(Reader);
    }
}

TextSpan ReadLinePlain(LineReader& Reader)
{
    uint32_t Length = 0;
    if (ReaderAtEndPlain(Reader))
        return TextSpan{Reader.CutLine, 0};
    for (;;) {
        int C = PeekInInput(Reader);
        // A Ctrl-Z that is no character of the line ends it and stays, to stop its input at
        // the next read.
        if (C < 0 || (C == 26 && !CtrlZIsTextPlain(Reader, false)))
            break;
        ++Reader.Start;
        if (C == '\r') {
            Reader.SkipLineFeed = true;
            break;
        }
        if (C == '\n')
            break;
        if (Length < Reader.LineLimit)
            Reader.CutLine[Length++] = static_cast<char>(C);
    }
    return TextSpan{Reader.CutLine, Length};
}

bool ReadRawLinePlain(LineReader& Reader, TextSpan& Line, bool& Cut)
{
    uint32_t Length = 0;
    Cut = false;
    for (;;) {
        TakePendingLineFeed(Reader);
        int C = PeekByte(Reader);
        if (C < 0)
            return false;
        if (C != 26 || CtrlZIsTextPlain(Reader, true))
            break;
        DropRestPlain(Reader);
    }
    for (;;) {
        int C = PeekInInput(Reader);
        if (C < 0)
            break;
        // Nothing but Ctrl-Z and NUL to the end of the input: it ends there, this line with it.
        if (C == 26 && !CtrlZIsTextPlain(Reader, true)) {
            DropRestPlain(Reader);
            break;
        }
        ++Reader.Start;
        if (C == '\r') {
            Reader.SkipLineFeed = true;
            break;
        }
        if (C == '\n')
            break;
        if (Length < RawLineLength)
            Reader.RawLine[Length++] = static_cast<char>(C);
        else
            Cut = true;
    }
    Line = TextSpan{Reader.RawLine, Length};
    return true;
}
