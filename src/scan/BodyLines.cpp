#include "scan/BodyLines.h"

#include "state/DecoderState.h"
#include "scan/LineReader.h"
#include "scan/LineReaderPlain.h"

bool ReadBodyLine(DecoderState& State, bool Raw, bool& Cut)
{
    Cut = false;
    // A line a form handed back to itself is read again.
    if (State.ReplayLine) {
        State.ReplayLine = false;
        State.Work = State.Line;
        return true;
    }
    bool Read;
    if (Raw) {
        Read = State.PlainPaths ? ReadRawLinePlain(State.Reader, State.Line, Cut)
                                : ReadRawLine(State.Reader, State.Line, Cut);
    } else if (State.PlainPaths) {
        Read = !ReaderAtEndPlain(State.Reader);
        if (Read)
            State.Line = ReadLinePlain(State.Reader);
    } else {
        Read = !ReaderAtEnd(State.Reader);
        if (Read)
            State.Line = ReadLine(State.Reader);
    }
    State.Work = State.Line;
    return Read;
}

void ReplayBodyLine(DecoderState& State)
{
    State.ReplayLine = true;
}

bool BufferedBodyBytes(DecoderState& State, const char*& Bytes, size_t& Count)
{
    LineReader& Reader = State.Reader;
    if (State.ReplayLine)
        return false;
    SkipPendingLineFeed(Reader);
    if (Reader.SkipLineFeed)
        return false;
    Bytes = Reader.Buffer + Reader.Start;
    Count = Reader.End - Reader.Start;
    return true;
}

void TakeBodyBytes(DecoderState& State, size_t Count)
{
    State.Reader.Start += Count;
}
