#include "base64/Base64Lines.h"

#include <cstring>

#include "state/DecoderState.h"
#include "output/OutputWriter.h"
#include "scan/LineReader.h"

void DecodeBufferedBase64(DecoderState& State, Base64Stream& Stream, Base64Kernel Kernel)
{
    LineReader& Reader = State.Reader;
    if (State.OutBuffer == nullptr || Stream.PendingCount != 0 || Stream.SawPadding)
        return;
    SkipPendingLineFeed(Reader);
    if (Reader.SkipLineFeed)
        return;
    const char* Buffer = Reader.Buffer;
    size_t At = Reader.Start;
    const size_t End = Reader.End;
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
    Reader.Start = At;
}
