/*
 * Searches and marks line ends one byte at a time, and picks the AVX2 marker over the plain one
 * when it is not null.
 */
#include "scan/LineEnd.h"

size_t FindLineEndScalar(const char* Buffer, size_t From, size_t To)
{
    for (size_t At = From; At < To; ++At)
        if (IsLineEnd(static_cast<unsigned char>(Buffer[At])))
            return At;
    return To;
}

void MarkLineEndsScalar(const char* From, size_t Words, uint64_t* Bits)
{
    for (size_t Word = 0; Word < Words; ++Word) {
        uint64_t Ends = 0;
        for (unsigned I = 0; I < 64; ++I)
            Ends |= uint64_t{IsLineEnd(static_cast<unsigned char>(From[64 * Word + I]))} << I;
        Bits[Word] = Ends;
    }
}

LineEndMarker BestLineEndMarker()
{
    LineEndMarker Avx2 = Avx2LineEndMarker();
    return Avx2 != nullptr ? Avx2 : PlainLineEndMarker();
}
