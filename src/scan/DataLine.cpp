#include "scan/DataLine.h"

#include "scan/DataLineShape.h"
#include "state/DecoderState.h"

void FoldBytes(const uint8_t* Block, size_t Count, uint16_t& Sum)
{
    uint16_t S = Sum;
    for (size_t I = 0; I < Count; ++I)
        S = FoldByte(S, Block[I]);
    Sum = S;
}

void FoldText(std::string_view Text, uint16_t& Sum)
{
    FoldBytes(reinterpret_cast<const uint8_t*>(Text.data()), Text.size(), Sum);
    Sum = FoldByte(Sum, '\n');
}

void AddLineToChecksum(DecoderState& State)
{
    FoldText(State.Line.View(), State.TextSum);
    State.TextSize += State.Line.Length + 1;
}

namespace {

template <bool Summed, bool Stripped = false>
bool TestLine(TextSpan Work, uint16_t& Sum, bool InsideEncoding)
{
    if (Work.Length == 0)
        return false;
    uint8_t* Bytes = reinterpret_cast<uint8_t*>(Work.Data);
    uint16_t S = Sum;
    uint8_t Count = Bytes[0];
    if constexpr (Summed)
        S = FoldByte(S, Count);
    if (Count < 33 || Count > 96)
        return false;
    uint8_t N = static_cast<uint8_t>((Count - 32) & 63);
    // A count of 2 admits a line of one character: the count alone, which is no data line.
    if constexpr (Stripped) {
        if (!LengthFitsStripped(N, Work.Length))
            return false;
        // A line shorter than its count asks lost its trailing blanks: one that still ends in
        // a blank never was a data line ("-- ", the line before a signature).
        if (Bytes[Work.Length - 1] == ' ' && !LengthFits(N, Work.Length, true))
            return false;
    } else if (!LengthFits(N, Work.Length, InsideEncoding) || Work.Length == 1) {
        return false;
    }
    const uint8_t* Values = InsideEncoding ? EncodingValueTable.data() : ValueTable.data();
    Bytes[0] = N;
    for (uint32_t I = 1; I < Work.Length; ++I) {
        uint8_t C = Bytes[I];
        if constexpr (Summed)
            S = FoldByte(S, C);
        uint8_t Value = Values[C];
        if (Value == NotAValue)
            return false;
        Bytes[I] = Value;
    }
    if constexpr (Summed)
        Sum = FoldByte(S, '\n');
    return true;
}

}  // namespace

bool CheckDataLine(TextSpan Work, uint16_t& Sum, bool InsideEncoding)
{
    return TestLine<true>(Work, Sum, InsideEncoding);
}

bool CheckDataLineUnsummed(TextSpan Work, bool InsideEncoding)
{
    uint16_t Unused = 0;
    return TestLine<false>(Work, Unused, InsideEncoding);
}

bool CheckStrippedDataLine(TextSpan Work, uint16_t& Sum)
{
    return TestLine<true, true>(Work, Sum, true);
}

bool CheckStrippedDataLineUnsummed(TextSpan Work)
{
    uint16_t Unused = 0;
    return TestLine<false, true>(Work, Unused, true);
}
