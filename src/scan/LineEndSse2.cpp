#include <emmintrin.h>

#include "scan/LineEnd.h"

namespace {

// One bit for each of the 16 bytes at At that is a carriage return, line feed or Ctrl-Z.
inline uint64_t LineEndBits16(const char* At)
{
    __m128i Bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(At));
    __m128i Ends = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(Bytes, _mm_set1_epi8('\n')),
                                             _mm_cmpeq_epi8(Bytes, _mm_set1_epi8('\r'))),
                                _mm_cmpeq_epi8(Bytes, _mm_set1_epi8(26)));
    return static_cast<uint32_t>(_mm_movemask_epi8(Ends));
}

void MarkLineEndsSse2(const char* From, size_t Words, uint64_t* Bits)
{
    for (size_t Word = 0; Word < Words; ++Word, From += 64)
        Bits[Word] = LineEndBits16(From) | LineEndBits16(From + 16) << 16
            | LineEndBits16(From + 32) << 32 | LineEndBits16(From + 48) << 48;
}

}  // namespace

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

LineEndMarker PlainLineEndMarker()
{
    return MarkLineEndsSse2;
}
