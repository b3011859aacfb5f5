#include "xx/XxDecode.h"

#include "state/DecoderState.h"
#include "output/FormOutput.h"
#include "output/OutputWriter.h"
#include "scan/BodyLines.h"

namespace {

// The characters a line of Count bytes needs: one for each 6 bits.
size_t NeededCharacters(unsigned Count)
{
    return (4 * Count + 2) / 3;
}

// A line with an xx count and the length it asks for, but a character outside the alphabet.
bool LooksDamaged(const char* Line, size_t Length)
{
    if (Length == 0 || XxValue(Line[0]) == 64)
        return false;
    unsigned Count = XxValue(Line[0]);
    return Count > 0 && Length >= 1 + NeededCharacters(Count) && Length <= 2 + 4 * ((Count + 2) / 3)
        && !IsXxDataLine(Line, Length);
}

bool IsEndLine(const char* Line, size_t Length)
{
    return Length >= 3 && Line[0] == 'e' && Line[1] == 'n' && Line[2] == 'd';
}

}  // namespace

uint8_t XxValue(char C)
{
    if (C == '+')
        return 0;
    if (C == '-')
        return 1;
    if (C >= '0' && C <= '9')
        return static_cast<uint8_t>(C - '0' + 2);
    if (C >= 'A' && C <= 'Z')
        return static_cast<uint8_t>(C - 'A' + 12);
    if (C >= 'a' && C <= 'z')
        return static_cast<uint8_t>(C - 'a' + 38);
    return 64;
}

bool IsXxDataLine(const char* Line, size_t Length)
{
    if (Length < 2)
        return false;
    unsigned Count = XxValue(Line[0]);
    if (Count == 0 || Count > 63)
        return false;
    if (Length < 1 + NeededCharacters(Count) || Length > 2 + 4 * ((Count + 2) / 3))
        return false;
    for (size_t I = 1; I < Length; ++I)
        if (XxValue(Line[I]) == 64)
            return false;
    return true;
}

size_t DecodeXxLine(const char* Line, size_t Length, uint8_t* Out)
{
    unsigned Count = XxValue(Line[0]);
    size_t Written = 0;
    size_t At = 1;
    while (Written < Count && At < Length) {
        uint32_t Group = 0;
        for (int I = 0; I < 4; ++I) {
            uint8_t Value = At < Length ? XxValue(Line[At]) : 0;
            Group = Group << 6 | (Value & 63);
            ++At;
        }
        for (int Shift = 16; Shift >= 0 && Written < Count; Shift -= 8)
            Out[Written++] = static_cast<uint8_t>(Group >> Shift);
    }
    return Written;
}

bool TakeXxEncoding(DecoderState& State)
{
    if (!State.HaveName || State.SectionMode || State.Decoding || !IsXxDataLine(State.Line.Data, State.Line.Length))
        return false;
    bool Open = StartFormOutput(State, State.BeginName.View(), State.BeginMode, FileForm::Xx);
    FormEnding Ending = FormEnding::NotTerminated;
    bool Damage = false;
    uint8_t Bytes[64];
    for (;;) {
        const char* Line = State.Line.Data;
        size_t Length = State.Line.Length;
        if (IsXxDataLine(Line, Length)) {
            // A line lost before this one leaves a hole in the file.
            if (Damage)
                State.OutputDamaged = true;
            size_t Count = DecodeXxLine(Line, Length, Bytes);
            if (Open)
                WriteOutput(State, Bytes, Count);
            State.DecodedSize += static_cast<int64_t>(Count);
        } else if (IsEndLine(Line, Length)) {
            Ending = FormEnding::Whole;
            break;
        } else if (LooksDamaged(Line, Length)) {
            Damage = true;
        } else if (Length != 0 && !(Length == 1 && Line[0] == '+')) {
            // Anything else ends the encoding before its end line, and is the scanner's.
            ReplayBodyLine(State);
            break;
        }
        bool Cut;
        if (!ReadBodyLine(State, false, Cut))
            break;
    }
    if (Open)
        EndFormOutput(State, Ending, "");
    ResetHeaderState(State);
    ClearCounters(State);
    return true;
}
