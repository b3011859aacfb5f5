// The SSSE3 yEnc kernel, 16 bytes a step: a block without '=' is one subtraction; in one with
// escapes the escaped bytes take 64 more off and the '=' are packed out, 8 bytes at a time by a
// shuffle from a table. Also the choice of SIMD kernel for x86 processors.
#include <immintrin.h>

#include <cstring>

#include "yenc/YencDecode.h"
#include "yenc/YencSimd.h"

namespace {

constexpr size_t Step = 16;

// Bit N of Mask as 0xFF or 0 in byte N.
__attribute__((target("ssse3"))) inline __m128i BytesOfBits(unsigned Mask)
{
    __m128i Spread = _mm_shuffle_epi8(_mm_cvtsi32_si128(static_cast<int>(Mask)),
                                      _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1));
    const __m128i Bits = _mm_set1_epi64x(static_cast<long long>(0x8040201008040201u));
    return _mm_cmpeq_epi8(_mm_and_si128(Spread, Bits), Bits);
}

// The 8 bytes of Values whose bits are set in Keep, to the front of To. Writes 8 bytes.
__attribute__((target("ssse3"))) inline uint8_t* PackEight(__m128i Values, unsigned Keep, uint8_t* To)
{
    __m128i Shuffle = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(Pack.Index[Keep]));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(To), _mm_shuffle_epi8(Values, Shuffle));
    return To + Pack.Count[Keep];
}

// Bytes First to Last - 1 of Chars, with a '=' there or carried in (Carry) before byte First.
// Sets Carry when byte Last - 1 is a '=' that escapes. Writes up to 16 bytes.
__attribute__((target("ssse3"))) inline uint8_t* DecodePart(__m128i Chars, unsigned First, unsigned Last,
                                                            unsigned& Carry, uint8_t* To)
{
    unsigned Valid = ((1u << Last) - 1) & ~((1u << First) - 1);
    unsigned Equals = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(Chars, _mm_set1_epi8('=')))) & Valid;
    unsigned CarryBit = Carry << First;
    unsigned Escapes = static_cast<unsigned>(EscapingEquals(Equals, CarryBit));
    unsigned Escaped = Escapes << 1 | CarryBit;
    __m128i Less = _mm_or_si128(_mm_set1_epi8(42), _mm_and_si128(BytesOfBits(Escaped), _mm_set1_epi8(64)));
    __m128i Values = _mm_sub_epi8(Chars, Less);
    unsigned Keep = Valid & ~Escapes;
    To = PackEight(Values, Keep & 0xFF, To);
    To = PackEight(_mm_srli_si128(Values, 8), Keep >> 8, To);
    Carry = Escaped >> Last & 1;
    return To;
}

__attribute__((target("ssse3"))) size_t DecodeYencSsse3(const char* In, size_t Length, uint8_t* Out, bool& Escape)
{
    uint8_t* To = Out;
    unsigned Carry = Escape ? 1 : 0;
    size_t At = 0;
    for (; Length - At >= Step; At += Step) {
        __m128i Chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(In + At));
        int Equals = _mm_movemask_epi8(_mm_cmpeq_epi8(Chars, _mm_set1_epi8('=')));
        if ((static_cast<unsigned>(Equals) | Carry) == 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(To), _mm_sub_epi8(Chars, _mm_set1_epi8(42)));
            To += Step;
            continue;
        }
        To = DecodePart(Chars, 0, Step, Carry, To);
    }
    size_t Rest = Length - At;
    if (Rest > 0) {
        if (Length >= Step) {
            // The last 16 bytes of the line, of which those before the rest are decoded.
            __m128i Chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(In + Length - Step));
            To = DecodePart(Chars, static_cast<unsigned>(Step - Rest), Step, Carry, To);
        } else {
            alignas(16) char Short[Step] = {};
            std::memcpy(Short, In, Rest);
            __m128i Chars = _mm_load_si128(reinterpret_cast<const __m128i*>(Short));
            To = DecodePart(Chars, 0, static_cast<unsigned>(Rest), Carry, To);
        }
    }
    Escape = Carry != 0;
    return static_cast<size_t>(To - Out);
}

}  // namespace

YencKernel Ssse3YencKernel()
{
    return __builtin_cpu_supports("ssse3") ? DecodeYencSsse3 : nullptr;
}

YencKernel SimdYencKernel()
{
    YencKernel Widest = Avx512YencKernel();
    if (Widest != nullptr)
        return Widest;
    YencKernel Wide = Avx2YencKernel();
    return Wide != nullptr ? Wide : Ssse3YencKernel();
}
