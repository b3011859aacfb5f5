#include "scan/LineReaderPlain.h"

#include "input/InputSource.h"
#include "report/Progress.h"

namespace {

// Reads the next block of the input being read into the buffer, moving on to the next input
// when it is done; false when no input is left.
bool FillBuffer(LineReader& Reader)
{
    for (;;) {
        if (Reader.Stopped)
            return false;
        if (Reader.FileDone) {
            int Error = Reader.ReadError;
            Reader.ReadError = 0;
            if (Reader.NextInput == nullptr || !Reader.NextInput(Reader.Context, Error, Reader.Source)) {
                Reader.Stopped = true;
                return false;
            }
            Reader.FileDone = false;
            ++Reader.InputsOpened;
        }
        size_t FileBytes;
        long Got = ReadInput(Reader.Source, *Reader.System, Reader.Buffer, ReadBlockSize, FileBytes);
        if (Got > 0) {
            if (Reader.Progress != nullptr)
                NoteBlockRead(*Reader.Progress, FileBytes);
            Reader.Start = 0;
            Reader.End = static_cast<size_t>(Got);
            return true;
        }
        Reader.FileDone = true;
        if (Got < 0) {
            Reader.ReadFailed = true;
            Reader.ReadError = static_cast<int>(-Got);
        }
    }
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
        size_t FileBytes;
        long Got = ReadInput(Reader.Source, *Reader.System, Reader.Buffer, ReadBlockSize, FileBytes);
        if (Got > 0) {
            if (Reader.Progress != nullptr)
                NoteBlockRead(*Reader.Progress, FileBytes);
            Reader.Start = 0;
            Reader.End = static_cast<size_t>(Got);
            break;
        }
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
        if (C != 26)
            return false;
        // A Ctrl-Z: the rest of this input is never read.
        Reader.Start = Reader.End;
        Reader.FileDone = true;
        Reader.SkipLineFeed = false;
    }
}

TextSpan ReadLinePlain(LineReader& Reader)
{
    uint32_t Length = 0;
    if (ReaderAtEndPlain(Reader))
        return TextSpan{Reader.CutLine, 0};
    for (;;) {
        int C = PeekInInput(Reader);
        // A Ctrl-Z ends the line and stays, to stop its input at the next read.
        if (C < 0 || C == 26)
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
    TakePendingLineFeed(Reader);
    if (PeekByte(Reader) < 0)
        return false;
    for (;;) {
        int C = PeekInInput(Reader);
        if (C < 0)
            break;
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
