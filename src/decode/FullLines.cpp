#include "decode/FullLines.h"

#include <cstring>

#include "app/DecoderState.h"
#include "decode/OutputWriter.h"
#include "scan/DataLine.h"

namespace {

constexpr size_t FullLineLength = 61;   // count character and 60 values
constexpr size_t FullLineBytes = 45;
constexpr size_t KernelWriteRoom = 52;  // what a kernel may write
constexpr size_t KernelReadRoom = 64;   // what a kernel may read

}  // namespace

bool DecodeFullLineScalar(const uint8_t* Values, uint8_t* Out)
{
    uint8_t Seen = 0;
    for (size_t Group = 0; Group < 15; ++Group) {
        uint8_t A = ValueTable[Values[0]], B = ValueTable[Values[1]];
        uint8_t C = ValueTable[Values[2]], D = ValueTable[Values[3]];
        Seen |= A | B | C | D;
        Out[0] = static_cast<uint8_t>(A << 2 | B >> 4);
        Out[1] = static_cast<uint8_t>(B << 4 | C >> 2);
        Out[2] = static_cast<uint8_t>(C << 6 | D);
        Values += 4;
        Out += 3;
    }
    // Every value fits in 6 bits; only NotAValue sets the top bits.
    return (Seen & 0xC0) == 0;
}

FullLineKernel BestFullLineKernel()
{
    FullLineKernel Simd = SimdFullLineKernel();
    return Simd != nullptr ? Simd : DecodeFullLineScalar;
}

namespace {

// Consumes the line end at P; a carriage return at the end of the block leaves its line
// feed to the reader.
void ConsumeLineEnd(LineReader& Reader, const char* Buffer)
{
    char End = Buffer[Reader.Start + FullLineLength];
    Reader.Start += FullLineLength + 1;
    if (End != '\r')
        return;
    if (Reader.Start < Reader.End) {
        if (Buffer[Reader.Start] == '\n')
            ++Reader.Start;
    } else {
        Reader.SkipLineFeed = true;
    }
}

void FoldFullLine(DecoderState& State, const uint8_t* Line)
{
    uint16_t Sum = State.TextSum;
    for (size_t I = 0; I < FullLineLength; ++I)
        Sum = FoldByte(Sum, Line[I]);
    State.TextSum = FoldByte(Sum, '\n');
}

// Tests and decodes one line into the output; false when the line is not a data line.
bool DecodeIntoOutput(DecoderState& State, FullLineKernel Kernel, const uint8_t* Line)
{
    if (State.BufferFill + KernelWriteRoom <= OutBufferSize) {
        if (!Kernel(Line + 1, State.OutBuffer + State.BufferFill))
            return false;
        State.BufferFill += FullLineBytes;
    } else {
        uint8_t Bytes[KernelWriteRoom];
        if (!Kernel(Line + 1, Bytes))
            return false;
        WriteOutput(State, Bytes, FullLineBytes);
    }
    State.DecodedSize += FullLineBytes;
    return true;
}

}  // namespace

void DecodeFullLines(DecoderState& State)
{
    LineReader& Reader = State.Reader;
    FullLineKernel Kernel = State.Kernel;
    bool Summed = State.SectionMode || State.ExpectSumLine;
    bool Writing = !State.Skipping && State.OutBuffer != nullptr;
    for (;;) {
        if (Reader.Stopped)
            return;
        if (Reader.End - Reader.Start < KernelReadRoom)
            BufferedInput(Reader, KernelReadRoom);
        if (Reader.SkipLineFeed && Reader.Start < Reader.End) {
            Reader.SkipLineFeed = false;
            if (Reader.Buffer[Reader.Start] == '\n')
                ++Reader.Start;
            continue;
        }
        if (Reader.End - Reader.Start < FullLineLength + 1)
            return;
        const char* Buffer = Reader.Buffer;
        const uint8_t* Line = reinterpret_cast<const uint8_t*>(Buffer + Reader.Start);
        char End = static_cast<char>(Line[FullLineLength]);
        if (Line[0] != 'M' || (End != '\r' && End != '\n'))
            return;
        if (Writing) {
            if (!DecodeIntoOutput(State, Kernel, Line))
                return;
        } else {
            uint8_t Scratch[KernelWriteRoom];
            if (!Kernel(Line + 1, Scratch))
                return;
        }
        if (Summed)
            FoldFullLine(State, Line);
        State.TextSize += FullLineLength + 1;
        ConsumeLineEnd(Reader, Buffer);
    }
}
