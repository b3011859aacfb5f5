// The SSSE3 kernel for standard lines, chosen at start-up when the processor has it.
#include <immintrin.h>

#include "decode/FullLines.h"
#include "decode/FullLinesLoop.h"

namespace {

// Sixteen characters to twelve bytes: range test (32 to 96 with Blank, the blank standing for 0
// as the grave accent does; 33 to 96 without), (c - 32) AND 63, then the 6-bit values packed
// pairwise by multiply-add and the three bytes of each group shuffled into order. The compares
// are signed, so bytes from 128 up are below the range.
template <bool Blank>
__attribute__((target("ssse3"))) inline __m128i DecodeSixteen(__m128i Chars, int& Bad, int Lanes)
{
    __m128i InRange = _mm_and_si128(_mm_cmpgt_epi8(Chars, _mm_set1_epi8(Blank ? 31 : 32)),
                                    _mm_cmplt_epi8(Chars, _mm_set1_epi8(97)));
    Bad |= ~_mm_movemask_epi8(InRange) & Lanes;
    __m128i Values = _mm_and_si128(_mm_sub_epi8(Chars, _mm_set1_epi8(32)), _mm_set1_epi8(63));
    __m128i Pairs = _mm_maddubs_epi16(Values, _mm_set1_epi32(0x01400140));
    __m128i Groups = _mm_madd_epi16(Pairs, _mm_set1_epi32(0x00011000));
    return _mm_shuffle_epi8(Groups, _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1));
}

template <bool Blank>
__attribute__((target("ssse3"))) inline bool DecodeFullLineSsse3With(const uint8_t* Values, uint8_t* Out)
{
    int Bad = 0;
    for (int Block = 0; Block < 4; ++Block) {
        __m128i Chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Values + 16 * Block));
        // The last block holds 12 of the line's values and 4 bytes beyond them.
        __m128i Bytes = DecodeSixteen<Blank>(Chars, Bad, Block == 3 ? 0x0FFF : 0xFFFF);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Out + 12 * Block), Bytes);
    }
    return Bad == 0;
}

__attribute__((target("ssse3"))) bool DecodeFullLineSsse3(const uint8_t* Values, uint8_t* Out)
{
    return DecodeFullLineSsse3With<true>(Values, Out);
}

// Until the encoding has shown a blank, a line with one is left to the scanner, which notes it.
__attribute__((target("ssse3"))) void DecodeFullLinesSsse3(DecoderState& State)
{
    if (State.BlankSeen)
        DecodeFullLinesWith<DecodeFullLineSsse3With<true>>(State);
    else
        DecodeFullLinesWith<DecodeFullLineSsse3With<false>>(State);
}

}  // namespace

FullLineKernel SimdFullLineKernel()
{
    return __builtin_cpu_supports("ssse3") ? DecodeFullLineSsse3 : nullptr;
}

FullLinesDecoder SimdFullLinesDecoder()
{
    return __builtin_cpu_supports("ssse3") ? DecodeFullLinesSsse3 : nullptr;
}
