// The first look at a would-be data line: its count character and its length, which rule out
// nearly every line of prose before any character is converted.
#pragma once

#include <cstdint>

#include "text/FixedText.h"

// The length bound of a line with count N, computed in 8 bits as the original did: for N >= 2
// it admits q - 2 <= L <= q + 6 with q = 4N / 3; for N = 0 and 1 nothing.
inline bool LengthFits(uint8_t N, uint32_t Length, bool InsideEncoding)
{
    if (N == 1 && InsideEncoding)
        return Length >= 2 && Length <= 7;
    uint8_t Q = static_cast<uint8_t>(4 * N / 3);
    uint8_t Lower = static_cast<uint8_t>(Q - 2);
    uint8_t Upper = static_cast<uint8_t>(Lower + 8);
    return Lower <= Length && Upper >= Length;
}

// False when the count character or the length alone rule Work out as a data line. A count of
// 2 admits a line of one character: the count alone, which is no data line.
inline bool DataLineShapeFits(TextSpan Work, bool InsideEncoding)
{
    if (Work.Length <= 1)
        return false;
    uint8_t Count = static_cast<uint8_t>(Work.Data[0]);
    if (Count < 33 || Count > 96)
        return false;
    return LengthFits(static_cast<uint8_t>((Count - 32) & 63), Work.Length, InsideEncoding);
}
