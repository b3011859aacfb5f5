#include "decode/FullLines.h"

#include "decode/FullLinesLoop.h"
#include "scan/DataLine.h"
#include "scan/LineReader.h"

namespace {

// Blank: the blank stands for 0, as the grave accent does.
template <bool Blank>
bool DecodeFullLineScalarWith(const uint8_t* Values, uint8_t* Out)
{
    const uint8_t* Table = Blank ? EncodingValueTable.data() : ValueTable.data();
    uint8_t Seen = 0;
    for (size_t Group = 0; Group < 15; ++Group) {
        uint8_t A = Table[Values[0]], B = Table[Values[1]];
        uint8_t C = Table[Values[2]], D = Table[Values[3]];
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

}  // namespace

bool DecodeFullLineScalar(const uint8_t* Values, uint8_t* Out)
{
    return DecodeFullLineScalarWith<true>(Values, Out);
}

// Until the encoding has shown a blank, a line with one is left to the scanner, which notes it.
void DecodeFullLinesScalar(DecoderState& State)
{
    if (State.BlankSeen)
        DecodeFullLinesWith<DecodeFullLineScalarWith<true>>(State);
    else
        DecodeFullLinesWith<DecodeFullLineScalarWith<false>>(State);
}

FullLinesDecoder BestFullLinesDecoder()
{
    FullLinesDecoder Simd = SimdFullLinesDecoder();
    return Simd != nullptr ? Simd : DecodeFullLinesScalar;
}

bool PrepareBulkInput(LineReader& Reader)
{
    // The reader's own end test consumes a pending line feed and stops at a Ctrl-Z.
    if (ReaderAtEnd(Reader))
        return false;
    if (Reader.End - Reader.Start < FullLineLayout::ReadRoom)
        BufferedInput(Reader, FullLineLayout::ReadRoom);
    return Reader.End - Reader.Start >= FullLineLayout::ReadRoom;
}

void DecodeFullLines(DecoderState& State)
{
    // The record cannot name a loop of its own: it lies below the decoder.
    if (State.FullLines == nullptr) {
        DecodeFullLinesScalar(State);
        return;
    }
    State.FullLines(State);
}
