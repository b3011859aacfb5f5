// The AVX-512 yEnc kernel, 64 bytes a step, for processors with VBMI2: the escaped bytes take
// 64 more off by a masked subtraction, and the '=' are dropped by one byte compress, so a block
// with escapes costs little more than one without. Loads and stores are masked at a line's end,
// so nothing is read past Length nor written past the bytes decoded.
#include <immintrin.h>

#include "yenc/YencDecode.h"
#include "yenc/YencSimd.h"

namespace {

constexpr size_t Step = 64;

#define UUVORN_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi2,bmi,bmi2,popcnt")))

UUVORN_AVX512 size_t DecodeYencAvx512(const char* In, size_t Length, uint8_t* Out, bool& Escape)
{
    uint8_t* To = Out;
    uint64_t Carry = Escape ? 1 : 0;
    const __m512i Equal = _mm512_set1_epi8('=');
    const __m512i FortyTwo = _mm512_set1_epi8(42);
    const __m512i SixtyFour = _mm512_set1_epi8(64);
    for (size_t At = 0; At < Length; At += Step) {
        size_t Rest = Length - At;
        uint64_t Valid = Rest >= Step ? ~uint64_t{0} : _bzhi_u64(~uint64_t{0}, static_cast<unsigned>(Rest));
        __m512i Chars = _mm512_maskz_loadu_epi8(Valid, In + At);
        __m512i Values = _mm512_sub_epi8(Chars, FortyTwo);
        uint64_t Equals = _mm512_mask_cmpeq_epi8_mask(Valid, Chars, Equal);
        if ((Equals | Carry) == 0) {
            _mm512_mask_storeu_epi8(To, Valid, Values);
            To += Rest >= Step ? Step : Rest;
            continue;
        }
        uint64_t Escapes = EscapingEquals(Equals, Carry);
        uint64_t Escaped = Escapes << 1 | Carry;
        Values = _mm512_mask_sub_epi8(Values, Escaped, Values, SixtyFour);
        uint64_t Keep = Valid & ~Escapes;
        unsigned Kept = static_cast<unsigned>(_mm_popcnt_u64(Keep));
        _mm512_mask_storeu_epi8(To, _bzhi_u64(~uint64_t{0}, Kept), _mm512_maskz_compress_epi8(Keep, Values));
        To += Kept;
        // A '=' in the last place escapes the first byte of what follows.
        unsigned Last = Rest >= Step ? Step - 1 : static_cast<unsigned>(Rest - 1);
        Carry = Escapes >> Last & 1;
    }
    Escape = Carry != 0;
    return static_cast<size_t>(To - Out);
}

}  // namespace

YencKernel Avx512YencKernel()
{
    bool Has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
               __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("bmi2");
    return Has ? DecodeYencAvx512 : nullptr;
}
