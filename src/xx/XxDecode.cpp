#include "xx/XxDecode.h"

#include "state/DecoderState.h"
#include "output/FormOutput.h"
#include "output/OutputWriter.h"
#include "scan/BodyLines.h"
#include "xx/XxLine.h"

namespace {

// A line whose count asks for Count bytes, of a length that fits them, but that is no data
// line: a character outside the alphabet, most likely one damaged on the way.
bool LooksDamaged(size_t Count, size_t Length)
{
    return Count > 0 && Length >= 1 + (4 * Count + 2) / 3 && Length <= 2 + 4 * ((Count + 2) / 3);
}

// A line cut short (a gateway, a mailer that wrapped it): the count character of a data line
// and characters of the alphabet only, fewer than the count asks for.
bool LooksCut(const char* Line, size_t Count, size_t Length)
{
    if (Count == 0 || Length < 2 || Length >= 1 + (4 * Count + 2) / 3)
        return false;
    for (size_t I = 1; I < Length; ++I)
        if (XxValuePlain(Line[I]) == 64)
            return false;
    return true;
}

bool IsEndLine(const char* Line, size_t Length)
{
    return Length >= 3 && Line[0] == 'e' && Line[1] == 'n' && Line[2] == 'd';
}

// The line of no bytes before "end": "+", and blanks or tabs after it, which mail software may
// leave as it leaves them after "end".
bool IsZeroLine(const char* Line, size_t Length)
{
    if (Length == 0 || Line[0] != '+')
        return false;
    for (size_t I = 1; I < Length; ++I)
        if (Line[I] != ' ' && Line[I] != '\t')
            return false;
    return true;
}

// A data line decoded into Out (room for 63 bytes), its bytes in Count; or false, Count then
// the bytes its first character asks for (0 when none). The plain pair when Plain.
bool ReadDataLine(bool Plain, const char* Line, size_t Length, uint8_t* Out, size_t& Count)
{
    if (!Plain)
        return DecodeXxLineFast(Line, Length, Out, Count);
    if (IsXxDataLinePlain(Line, Length)) {
        Count = DecodeXxLinePlain(Line, Length, Out);
        return true;
    }
    uint8_t Asked = Length > 0 ? XxValuePlain(Line[0]) : 0;
    Count = Asked == 64 ? 0 : Asked;
    return false;
}

}  // namespace

bool TakeXxEncoding(DecoderState& State)
{
    bool Plain = State.PlainPaths;
    uint8_t Bytes[64];
    size_t Count;
    if (!State.HaveName || State.SectionMode || State.Decoding ||
        !ReadDataLine(Plain, State.Line.Data, State.Line.Length, Bytes, Count))
        return false;
    bool Open = StartFormOutput(State, State.BeginName.View(), State.BeginMode, FileForm::Xx);
    FormEnding Ending = FormEnding::NotTerminated;
    // Damage: a line that looked like a damaged data line came since the last data line. It
    // is damage when a data line or the end of the encoding follows it; any other line ends
    // the encoding, the line before it having been prose.
    bool Damage = false;
    for (;;) {
        const char* Line = State.Line.Data;
        size_t Length = State.Line.Length;
        if (ReadDataLine(Plain, Line, Length, Bytes, Count)) {
            // A line lost before this one leaves a hole in the file.
            if (Damage)
                State.OutputDamaged = true;
            if (Open)
                WriteOutput(State, Bytes, Count);
            State.DecodedSize += static_cast<int64_t>(Count);
        } else if (IsEndLine(Line, Length)) {
            // The last data line was lost or cut.
            if (Damage)
                State.OutputDamaged = true;
            Ending = FormEnding::Whole;
            break;
        } else if (LooksDamaged(Count, Length) || LooksCut(Line, Count, Length)) {
            Damage = true;
        } else if (Length != 0 && !IsZeroLine(Line, Length)) {
            // Anything else ends the encoding before its end line, and is the scanner's.
            ReplayBodyLine(State);
            break;
        }
        bool Cut;
        if (!ReadBodyLine(State, false, Cut))
            break;
    }
    const FormCheck Checks[] = {
        {CheckKind::Terminator, Ending == FormEnding::Whole ? CheckResult::Ok : CheckResult::Absent}};
    if (Open)
        EndFormOutput(State, Ending, "", Checks, 1);
    ResetHeaderState(State);
    ClearCounters(State);
    return true;
}
