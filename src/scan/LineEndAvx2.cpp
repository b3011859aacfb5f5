// The AVX2 line-end search, chosen at start-up when the processor has it.
#include <immintrin.h>

#include "scan/LineEnd.h"

namespace {

// One bit for each of the 32 bytes at At that is a carriage return, line feed or Ctrl-Z.
__attribute__((target("avx2"))) inline unsigned LineEndBits(const char* At)
{
    __m256i Bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(At));
    __m256i Ends = _mm256_or_si256(
        _mm256_or_si256(_mm256_cmpeq_epi8(Bytes, _mm256_set1_epi8('\n')),
                        _mm256_cmpeq_epi8(Bytes, _mm256_set1_epi8('\r'))),
        _mm256_cmpeq_epi8(Bytes, _mm256_set1_epi8(26)));
    return static_cast<unsigned>(_mm256_movemask_epi8(Ends));
}

// Whole 32-byte steps, the last one reaching past To by up to 31 bytes: an end found there
// is cut back to To. Exact positions from the bit mask, so no byte is looked at twice.
__attribute__((target("avx2"))) size_t FindLineEndAvx2(const char* Buffer, size_t From, size_t To)
{
    for (size_t At = From; At < To; At += 32) {
        unsigned Bits = LineEndBits(Buffer + At);
        if (Bits != 0) {
            size_t Found = At + static_cast<size_t>(__builtin_ctz(Bits));
            return Found < To ? Found : To;
        }
    }
    return To;
}

}  // namespace

LineEndSearch Avx2LineEndSearch()
{
    return __builtin_cpu_supports("avx2") ? FindLineEndAvx2 : nullptr;
}
