#include "scan/BodyLines.h"

#include "state/DecoderState.h"
#include "scan/LineReader.h"
#include "scan/LineReaderPlain.h"
#include "text/TextOps.h"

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
    // At the end of the input the non-raw branches do not assign Line, so Work repeats the
    // previous line and only the result tells.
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

bool StartsAnotherForm(std::string_view Line)
{
    // Most lines fail at their first byte.
    char First = Line.empty() ? 0 : Line[0];
    if (First != 'b' && First != '(' && First != 'C' && First != 'c')
        return false;
    if (Line.substr(0, 6) == "begin ")
        return Line.size() > 6 && Line[6] >= '0' && Line[6] <= '7';
    return Line.substr(0, 13) == "begin-base64 " || Line.substr(0, 28) == "(This file must be converted"
        || StartsWithNoCase(Line, "content-type:") || StartsWithNoCase(Line, "content-transfer-encoding:")
        || StartsWithNoCase(Line, "content-disposition:");
}
