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

// A body line with a character or two damaged on the way: no blank, not a boundary, and
// nearly all of it the alphabet. It is damage when a body line or the end line follows it.
bool LooksDamaged(const char* Line, size_t Length)
{
    if (Length < 8 || (Line[0] == '-' && Line[1] == '-'))
        return false;
    size_t Foreign = 0;
    for (size_t I = 0; I < Length; ++I) {
        if (Line[I] == ' ' || Line[I] == '\t')
            return false;
        Foreign += Line[I] != '=' && Base64AlphabetValue(Line[I]) < 0 ? 1 : 0;
    }
    return Foreign <= 2;
}

bool IsEndLine(const char* Line, size_t Length)
{
    return Length == 4 && std::memcmp(Line, "====", 4) == 0;
}

}  // namespace

void DecodeBufferedBase64(DecoderState& State, Base64Stream& Stream, Base64Kernel Kernel)
{
    const char* Buffer;
    size_t End;
    if (State.OutBuffer == nullptr || Stream.PendingCount != 0 || Stream.SawPadding
        || !BufferedBodyBytes(State, Buffer, End))
        return;
    size_t At = 0;
    int64_t Decoded = 0;
    // Lines of a body are nearly all of one length: the next is tried at the last one's, and
    // a kernel that takes all of it proves it holds no line end.
    size_t Length = 0;
    while (At < End) {
        const char* Line = Buffer + At;
        if (Length == 0 || Length % 4 != 0 || End - At <= Length || (Line[Length] != '\n' && Line[Length] != '\r')) {
            size_t Reach = End - At < RawLineLength + 1 ? End - At : RawLineLength + 1;
            const void* Feed = std::memchr(Line, '\n', Reach);
            Length = Feed != nullptr ? static_cast<size_t>(static_cast<const char*>(Feed) - Line) : Reach;
            const void* Carriage = std::memchr(Line, '\r', Length);
            if (Carriage != nullptr)
                Length = static_cast<size_t>(static_cast<const char*>(Carriage) - Line);
            if (Length == Reach || Length % 4 != 0)
                break;
        }
        size_t Next = At + Length + 1;
        bool Return = Line[Length] == '\r';
        if (Return && Next == End)
            break;  // its line feed may come with the next block
        if (Return && Buffer[Next] == '\n')
            ++Next;
        size_t Count = Length / 4 * 3;
        if (State.BufferFill + Count < OutBufferSize) {
            // Decoded in place, and kept only when the kernel took the whole line.
            if (Kernel(Line, Length, State.OutBuffer + State.BufferFill) != Length)
                break;
            State.BufferFill += static_cast<uint32_t>(Count);
        } else {
            uint8_t Bytes[RawLineLength / 4 * 3];
            if (Kernel(Line, Length, Bytes) != Length)
                break;
            WriteOutput(State, Bytes, Count);
        }
        Decoded += static_cast<int64_t>(Count);
        At = Next;
    }
    State.DecodedSize += Decoded;
    TakeBodyBytes(State, At);
}

bool IsBase64BeginLine(const char* Line, unsigned Length)
{
    // Strictly longer: the keyword with nothing after it does not count.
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
    const bool Bulk = Open && !State.PlainPaths;
    // A line that looked damaged came last: the next line says whether it was.
    bool Suspect = false;
    for (;;) {
        // Whole lines of the alphabet a block at a time; the line path takes the rest, and
        // the line after one that looked damaged, which says whether it was.
        if (Bulk && !Suspect)
            DecodeBufferedBase64(State, Stream, Kernel);
        bool Cut;
        if (!ReadBodyLine(State, true, Cut))
            break;
        Damaged |= Cut;
        const char* Line = State.Line.Data;
        size_t Length = State.Line.Length;
        if (IsEndLine(Line, Length)) {
            Damaged |= Suspect;
            Ending = FormEnding::Whole;
            break;
        }
        if (Length == 0)
            continue;
        if (!IsBodyLine(Line, Length)) {
            // Decoding goes on past a damaged line, whose characters are dropped whole.
            if (LooksDamaged(Line, Length)) {
                Suspect = true;
                continue;
            }
            // The encoding ends before its end line; the line is the scanner's.
            ReplayBodyLine(State);
            break;
        }
        Damaged |= Suspect;
        Suspect = false;
        size_t Count = FeedBase64(Stream, Line, Length, Bytes, Kernel);
        if (Open && Count > 0)
            WriteOutput(State, Bytes, Count);
        State.DecodedSize += static_cast<int64_t>(Count);
    }
    size_t Count = FinishBase64(Stream, Bytes);
    if (Open && Count > 0)
        WriteOutput(State, Bytes, Count);
    State.DecodedSize += static_cast<int64_t>(Count);
    const FormCheck Checks[] = {
        {CheckKind::Terminator, Ending == FormEnding::Whole ? CheckResult::Ok : CheckResult::Absent},
        {CheckKind::Alphabet, Stream.SawInvalid || Damaged ? CheckResult::Mismatch : CheckResult::Ok}};
    if ((Stream.SawInvalid || Damaged) && Ending == FormEnding::Whole)
        Ending = FormEnding::Damaged;
    if (Open)
        EndFormOutput(State, Ending, "", Checks, 2);
    ResetHeaderState(State);
    ClearCounters(State);
}
