// The AVX2 line-end marker, chosen at start-up when the processor has it.
#include <immintrin.h>

#include "scan/LineEnd.h"

namespace {

// One bit for each of the 32 bytes at At that is a carriage return, line feed or Ctrl-Z.
__attribute__((target("avx2"))) inline uint64_t LineEndBits32(const char* At)
{
    __m256i Bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(At));
    __m256i Ends = _mm256_or_si256(
        _mm256_or_si256(_mm256_cmpeq_epi8(Bytes, _mm256_set1_epi8('\n')),
                        _mm256_cmpeq_epi8(Bytes, _mm256_set1_epi8('\r'))),
        _mm256_cmpeq_epi8(Bytes, _mm256_set1_epi8(26)));
    return static_cast<uint32_t>(_mm256_movemask_epi8(Ends));
}

__attribute__((target("avx2"))) void MarkLineEndsAvx2(const char* From, size_t Words, uint64_t* Bits)
{
    for (size_t Word = 0; Word < Words; ++Word, From += 64)
        Bits[Word] = LineEndBits32(From) | LineEndBits32(From + 32) << 32;
}

}  // namespace

LineEndMarker Avx2LineEndMarker()
{
    return __builtin_cpu_supports("avx2") ? MarkLineEndsAvx2 : nullptr;
}
