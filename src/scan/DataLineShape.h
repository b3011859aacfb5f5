// The first look at a would-be data line: its count character and its length, which rule out
// nearly every line of prose before any character is converted.
#pragma once

#include <array>
#include <cstdint>

#include "text/FixedText.h"

// The length bound of a line with count N, computed in 8 bits as the original did: for N >= 2
// it admits q - 2 <= L <= q + 6 with q = 4N / 3; for N = 0 and 1 nothing.
constexpr bool LengthFits(uint8_t N, uint32_t Length, bool InsideEncoding)
{
    if (N == 1 && InsideEncoding)
        return Length >= 2 && Length <= 7;
    uint8_t Q = static_cast<uint8_t>(4 * N / 3);
    uint8_t Lower = static_cast<uint8_t>(Q - 2);
    uint8_t Upper = static_cast<uint8_t>(Lower + 8);
    return Lower <= Length && Upper >= Length;
}

// Inside an encoding whose lines have carried blanks, a line may have lost its trailing blanks
// to a mail gateway: any length from the count character alone up to the usual upper bound.
// A count of 0 stays no data line.
constexpr bool LengthFitsStripped(uint8_t N, uint32_t Length)
{
    if (N == 0)
        return false;
    uint8_t Q = static_cast<uint8_t>(4 * N / 3);
    uint32_t Upper = N == 1 ? 7u : static_cast<uint32_t>(static_cast<uint8_t>(Q + 6));
    return Length >= 1 && Length <= Upper;
}

// The lengths a line of one count character may have, as one unsigned comparison: it fits when
// Length - Lower <= Span. A byte that is no count character gets a Lower no line reaches.
struct ShapeBounds {
    uint16_t Lower;
    uint16_t Span;
};

// LengthFits for every first byte, with the line of one character (the count alone, which a
// count of 2 would admit) left out.
constexpr std::array<ShapeBounds, 256> MakeShapeTable(bool InsideEncoding, bool Stripped = false)
{
    std::array<ShapeBounds, 256> Table{};
    for (int C = 0; C < 256; ++C) {
        Table[C] = ShapeBounds{0x8000, 0};
        if (C < 33 || C > 96)
            continue;
        uint32_t First = 0, Last = 0;
        bool Any = false;
        uint8_t N = static_cast<uint8_t>((C - 32) & 63);
        for (uint32_t Length = Stripped ? 1 : 2; Length <= 255; ++Length) {
            if (Stripped ? !LengthFitsStripped(N, Length) : !LengthFits(N, Length, InsideEncoding))
                continue;
            First = Any ? First : Length;
            Last = Length;
            Any = true;
        }
        if (Any)
            Table[C] = ShapeBounds{static_cast<uint16_t>(First), static_cast<uint16_t>(Last - First)};
    }
    return Table;
}
inline constexpr std::array<ShapeBounds, 256> ProseShapes = MakeShapeTable(false);
inline constexpr std::array<ShapeBounds, 256> EncodingShapes = MakeShapeTable(true);
inline constexpr std::array<ShapeBounds, 256> StrippedShapes = MakeShapeTable(true, true);

inline bool ShapeFits(const ShapeBounds* Shapes, uint8_t First, uint32_t Length)
{
    ShapeBounds Bounds = Shapes[First];
    return Length - Bounds.Lower <= Bounds.Span;
}

// False when the count character or the length alone rule Work out as a data line.
inline bool DataLineShapeFits(TextSpan Work, bool InsideEncoding, bool Stripped = false)
{
    const ShapeBounds* Shapes = Stripped ? StrippedShapes.data() : InsideEncoding ? EncodingShapes.data() : ProseShapes.data();
    uint8_t First = Work.Length > 0 ? static_cast<uint8_t>(Work.Data[0]) : 0;
    return ShapeFits(Shapes, First, Work.Length);
}
