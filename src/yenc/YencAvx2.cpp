// The AVX2 yEnc kernel, 32 bytes a step, as the SSSE3 one does 16: a block without '=' is one
// subtraction; in one with escapes the escaped bytes take 64 more off and the '=' are packed
// out, 8 bytes at a time.
#include <immintrin.h>

#include <cstring>

#include "yenc/YencDecode.h"
#include "yenc/YencSimd.h"

namespace {

constexpr size_t Step = 32;

// Bit N of Mask as 0xFF or 0 in byte N.
__attribute__((target("avx2"))) inline __m256i BytesOfBits(uint32_t Mask)
{
    __m256i Spread = _mm256_shuffle_epi8(_mm256_set1_epi32(static_cast<int>(Mask)),
                                         _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1,  //
                                                          2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3));
    const __m256i Bits = _mm256_set1_epi64x(static_cast<long long>(0x8040201008040201u));
    return _mm256_cmpeq_epi8(_mm256_and_si256(Spread, Bits), Bits);
}

// The 8 low bytes of Values whose bits are set in Keep, to the front of To. Writes 8 bytes.
__attribute__((target("avx2"))) inline uint8_t* PackEight(__m128i Values, unsigned Keep, uint8_t* To)
{
    __m128i Shuffle = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(Pack.Index[Keep]));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(To), _mm_shuffle_epi8(Values, Shuffle));
    return To + Pack.Count[Keep];
}

__attribute__((target("avx2"))) inline uint32_t EqualsOf(__m256i Chars)
{
    return static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(Chars, _mm256_set1_epi8('='))));
}

// Bytes First to Last - 1 of Chars, with a '=' there or carried in (Carry) before byte First.
// Sets Carry when byte Last - 1 is a '=' that escapes. Writes up to 32 bytes.
__attribute__((target("avx2"))) inline uint8_t* DecodePart(__m256i Chars, unsigned First, unsigned Last,
                                                           uint64_t& Carry, uint8_t* To)
{
    uint64_t Valid = ((uint64_t{1} << Last) - 1) & ~((uint64_t{1} << First) - 1);
    uint64_t Equals = EqualsOf(Chars) & Valid;
    uint64_t CarryBit = Carry << First;
    uint64_t Escapes = EscapingEquals(Equals, CarryBit);
    uint64_t Escaped = Escapes << 1 | CarryBit;
    __m256i Less = _mm256_or_si256(_mm256_set1_epi8(42),
                                   _mm256_and_si256(BytesOfBits(static_cast<uint32_t>(Escaped)), _mm256_set1_epi8(64)));
    __m256i Values = _mm256_sub_epi8(Chars, Less);
    uint32_t Keep = static_cast<uint32_t>(Valid & ~Escapes);
    __m128i Low = _mm256_castsi256_si128(Values);
    __m128i High = _mm256_extracti128_si256(Values, 1);
    To = PackEight(Low, Keep & 0xFF, To);
    To = PackEight(_mm_srli_si128(Low, 8), Keep >> 8 & 0xFF, To);
    To = PackEight(High, Keep >> 16 & 0xFF, To);
    To = PackEight(_mm_srli_si128(High, 8), Keep >> 24, To);
    Carry = Escaped >> Last & 1;
    return To;
}

__attribute__((target("avx2"))) size_t DecodeYencAvx2(const char* In, size_t Length, uint8_t* Out, bool& Escape)
{
    uint8_t* To = Out;
    uint64_t Carry = Escape ? 1 : 0;
    size_t At = 0;
    for (; Length - At >= Step; At += Step) {
        __m256i Chars = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(In + At));
        if ((EqualsOf(Chars) | Carry) == 0) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(To), _mm256_sub_epi8(Chars, _mm256_set1_epi8(42)));
            To += Step;
            continue;
        }
        To = DecodePart(Chars, 0, Step, Carry, To);
    }
    size_t Rest = Length - At;
    if (Rest > 0) {
        if (Length >= Step) {
            // The last 32 bytes of the line, of which those before the rest are decoded.
            __m256i Chars = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(In + Length - Step));
            To = DecodePart(Chars, static_cast<unsigned>(Step - Rest), Step, Carry, To);
        } else {
            alignas(32) char Short[Step] = {};
            std::memcpy(Short, In, Rest);
            __m256i Chars = _mm256_load_si256(reinterpret_cast<const __m256i*>(Short));
            To = DecodePart(Chars, 0, static_cast<unsigned>(Rest), Carry, To);
        }
    }
    Escape = Carry != 0;
    return static_cast<size_t>(To - Out);
}

}  // namespace

YencKernel Avx2YencKernel()
{
    return __builtin_cpu_supports("avx2") ? DecodeYencAvx2 : nullptr;
}
