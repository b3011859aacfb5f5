#include "scan/DataLinePlain.h"

namespace {

// One sum -r step: the 16-bit sum rotated right by one bit, then the byte added.
uint16_t Fold(uint16_t Sum, unsigned Byte)
{
    unsigned Rotated = (Sum >> 1) + ((Sum & 1u) << 15);
    return static_cast<uint16_t>((Rotated + Byte) & 0xFFFFu);
}

// Whether a line of Length characters in all may carry a count of N bytes. The bounds are
// worked in 8 bits, as the original did: for N of 2 or more a line of q - 2 to q + 6
// characters, q = 4N / 3; for 0 and 1 no line at all, except that inside an encoding a count
// of 1 (the last line of a file of one more than a multiple of 45 bytes) takes 2 to 7.
bool LengthAllowed(unsigned N, unsigned Length, bool InsideEncoding, bool Stripped)
{
    // A gateway may have stripped the trailing blanks: any length from the count alone up to
    // the usual upper bound; a count of 0 is still no data line.
    if (Stripped) {
        unsigned Upper = N == 1 ? 7 : (4 * N / 3 + 6) % 256;
        return N != 0 && Length >= 1 && Length <= Upper;
    }
    if (N == 1 && InsideEncoding)
        return Length >= 2 && Length <= 7;
    unsigned Q = (4 * N / 3) % 256;
    unsigned Lower = (Q + 256 - 2) % 256;
    unsigned Upper = (Lower + 8) % 256;
    return Lower <= Length && Length <= Upper;
}

// A character after the count: "!" to "`", and inside an encoding the blank too, for 0.
bool IsValueCharacter(unsigned C, bool InsideEncoding)
{
    if (C == ' ')
        return InsideEncoding;
    return C >= 33 && C <= 96;
}

}  // namespace

bool CheckDataLinePlain(TextSpan Work, uint16_t& Sum, bool InsideEncoding, bool Stripped)
{
    if (Work.Length == 0)
        return false;
    unsigned char* Text = reinterpret_cast<unsigned char*>(Work.Data);
    uint16_t S = Fold(Sum, Text[0]);
    unsigned Count = Text[0];
    if (Count < 33 || Count > 96)
        return false;
    unsigned N = (Count - 32) & 63;
    if (!LengthAllowed(N, Work.Length, InsideEncoding, Stripped))
        return false;
    // Stripped blanks leave no blank at the end: a short line ending in one is no data line.
    if (Stripped && Text[Work.Length - 1] == ' ' && !LengthAllowed(N, Work.Length, InsideEncoding, false))
        return false;
    // The count alone, which a count of 2 would admit, is no data line, unless blanks were
    // stripped from after it.
    if (Work.Length == 1 && !Stripped)
        return false;
    Text[0] = static_cast<unsigned char>(N);
    for (uint32_t I = 1; I < Work.Length; ++I) {
        unsigned C = Text[I];
        S = Fold(S, C);
        if (!IsValueCharacter(C, InsideEncoding))
            return false;
        Text[I] = static_cast<unsigned char>((C - 32) & 63);
    }
    Sum = Fold(S, '\n');
    return true;
}

void FoldBytesPlain(const uint8_t* Block, size_t Count, uint16_t& Sum)
{
    for (size_t I = 0; I < Count; ++I)
        Sum = Fold(Sum, Block[I]);
}
