// The bulk loop over standard lines, shared by every kernel: each kernel file instantiates it
// with its own line kernel, so the kernel is inlined into the loop instead of called per line.
#pragma once

#include <cstddef>
#include <cstdint>

#include "state/DecoderState.h"
#include "output/OutputWriter.h"
#include "scan/DataLine.h"
#include "scan/Fold.h"

namespace FullLineLayout {
constexpr size_t Length = 61;      // count character and 60 values
constexpr size_t Bytes = 45;
constexpr size_t WriteRoom = 52;   // what a kernel may write
// A line, its line end, the byte after a carriage return, and what the kernel reads past the
// values: every byte the loop looks at for one line lies within this many of its start.
constexpr size_t ReadRoom = 66;
}  // namespace FullLineLayout

// Leaves at least ReadRoom bytes after the reader's position, refilling when fewer are
// buffered; false at a Ctrl-Z or when the input has fewer left (the scanner takes the rest).
bool PrepareBulkInput(LineReader& Reader);

template <bool (*Kernel)(const uint8_t*, uint8_t*)>
__attribute__((always_inline)) inline bool DecodeLineIntoOutput(DecoderState& State, const uint8_t* Line)
{
    using namespace FullLineLayout;
    if (State.BufferFill + WriteRoom <= OutBufferSize) {
        if (!Kernel(Line + 1, State.OutBuffer + State.BufferFill))
            return false;
        State.BufferFill += Bytes;
    } else {
        uint8_t Decoded[WriteRoom];
        if (!Kernel(Line + 1, Decoded))
            return false;
        WriteOutput(State, Decoded, Bytes);
    }
    State.DecodedSize += Bytes;
    return true;
}

// Locals in, a bulk loop over the lines the block holds whole, write back; then a refill, until
// a line is anything but a standard line or the input runs short.
template <bool (*Kernel)(const uint8_t*, uint8_t*)>
__attribute__((always_inline)) inline void DecodeFullLinesWith(DecoderState& State)
{
    using namespace FullLineLayout;
    LineReader& Reader = State.Reader;
    const bool Summed = State.SectionMode || State.ExpectSumLine;
    const bool Writing = !State.Skipping && State.OutBuffer != nullptr;
    while (PrepareBulkInput(Reader)) {
        const uint8_t* Buffer = reinterpret_cast<const uint8_t*>(Reader.Buffer);
        const size_t Last = Reader.End - ReadRoom;
        size_t At = Reader.Start;
        uint16_t Sum = State.TextSum;
        int64_t Size = State.TextSize;
        bool Stopped = false;
        // Lines that end in a bare line feed lie in the buffer exactly as they are folded: a
        // run of them is folded at once, by the wide fold, where the run ends.
        const uint8_t* Unfolded = nullptr;
        while (At <= Last) {
            const uint8_t* Line = Buffer + At;
            uint8_t End = Line[Length];
            if (Line[0] != 'M' || (End != '\n' && End != '\r')) {
                Stopped = true;
                break;
            }
            uint8_t Decoded[WriteRoom];
            if (Writing ? !DecodeLineIntoOutput<Kernel>(State, Line) : !Kernel(Line + 1, Decoded)) {
                Stopped = true;
                break;
            }
            if (Summed && End == '\n') {
                Unfolded = Unfolded == nullptr ? Line : Unfolded;
            } else if (Summed) {
                if (Unfolded != nullptr)
                    FoldBytesFast(Unfolded, static_cast<size_t>(Line - Unfolded), Sum);
                Unfolded = nullptr;
                FoldBytes(Line, Length, Sum);
                Sum = FoldByte(Sum, '\n');
            }
            Size += Length + 1;
            At += Length + 1 + (End == '\r' && Line[Length + 1] == '\n' ? 1 : 0);
        }
        if (Unfolded != nullptr)
            FoldBytesFast(Unfolded, static_cast<size_t>(Buffer + At - Unfolded), Sum);
        State.TextSum = Sum;
        State.TextSize = Size;
        Reader.Start = At;
        if (Stopped)
            return;
    }
}
