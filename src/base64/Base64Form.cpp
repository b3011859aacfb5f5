#include "base64/Base64Form.h"

#include <cstring>

#include "state/DecoderState.h"
#include "base64/Base64Decode.h"
#include "base64/Base64Stream.h"
#include "output/FormOutput.h"
#include "output/OutputWriter.h"
#include "scan/BodyLines.h"
#include "scan/HeaderLines.h"

namespace {

constexpr char Keyword[] = "begin-base64 ";
constexpr unsigned KeywordLength = sizeof Keyword - 1;

// A body line: base64 characters and padding, nothing else.
bool IsBodyLine(const char* Line, size_t Length)
{
    for (size_t I = 0; I < Length; ++I)
        if (Line[I] != '=' && Base64AlphabetValue(Line[I]) < 0)
            return false;
    return true;
}

bool IsEndLine(const char* Line, size_t Length)
{
    return Length == 4 && std::memcmp(Line, "====", 4) == 0;
}

}  // namespace

bool IsBase64BeginLine(const char* Line, unsigned Length)
{
    return Length > KeywordLength && std::memcmp(Line, Keyword, KeywordLength) == 0;
}

void TakeBase64Encoding(DecoderState& State)
{
    State.Work = State.Line;
    State.Work.Data += KeywordLength;
    State.Work.Length -= KeywordLength;
    ParseBeginLine(State);
    State.SawEncoding = true;
    // Without a name the bytes are kept all the same, as UNKNOWN.nnn.
    bool Open = StartFormOutput(State, State.HaveName ? State.BeginName.View() : std::string_view(), State.BeginMode,
                                FileForm::Base64);
    Base64Kernel Kernel = State.PlainPaths ? DecodeBase64Plain : BestBase64Kernel();
    Base64Stream Stream;
    StartBase64(Stream);
    FormEnding Ending = FormEnding::NotTerminated;
    // Lines are read raw, so that a long one is never cut short unnoticed.
    uint8_t Bytes[RawLineLength];
    bool Damaged = false;
    for (;;) {
        bool Cut;
        if (!ReadBodyLine(State, true, Cut))
            break;
        Damaged |= Cut;
        const char* Line = State.Line.Data;
        size_t Length = State.Line.Length;
        if (IsEndLine(Line, Length)) {
            Ending = FormEnding::Whole;
            break;
        }
        if (Length == 0)
            continue;
        if (!IsBodyLine(Line, Length)) {
            // The encoding ends before its end line; the line is the scanner's.
            ReplayBodyLine(State);
            break;
        }
        size_t Count = FeedBase64(Stream, Line, Length, Bytes, Kernel);
        if (Open && Count > 0)
            WriteOutput(State, Bytes, Count);
        State.DecodedSize += static_cast<int64_t>(Count);
    }
    size_t Count = FinishBase64(Stream, Bytes);
    if (Open && Count > 0)
        WriteOutput(State, Bytes, Count);
    if ((Stream.SawInvalid || Damaged) && Ending == FormEnding::Whole)
        Ending = FormEnding::Damaged;
    if (Open)
        EndFormOutput(State, Ending, "");
    ResetHeaderState(State);
    ClearCounters(State);
}
