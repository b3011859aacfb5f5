#include <emmintrin.h>

#include "scan/LineEnd.h"

size_t FindLineEnd(const char* Buffer, size_t From, size_t To)
{
    // Sixteen bytes at a time: a block with no byte of 27 or below holds no line end.
    const __m128i Limit = _mm_set1_epi8(27);
    size_t At = From;
    for (; At + 16 <= To; At += 16) {
        __m128i Bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Buffer + At));
        __m128i Low = _mm_cmpeq_epi8(_mm_min_epu8(Bytes, Limit), Bytes);
        if (_mm_movemask_epi8(Low) != 0)
            break;
    }
    for (; At < To; ++At)
        if (IsLineEnd(static_cast<unsigned char>(Buffer[At])))
            return At;
    return To;
}
