/*
 * Hands a form the lines of its body one by one, with a single line of pushback kept as a flag
 * while the line itself stays in State.Line.
 */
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
    // At the end of the input the non-raw branches do not assign Line, so Work repeats the
    // previous line and only the result tells.
    State.Work = State.Line;
    return Read;
}

void ReplayBodyLine(DecoderState& State)
{
    State.ReplayLine = true;
}
