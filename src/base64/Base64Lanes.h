// Sixteen base64 characters tested and decoded in one SSSE3 register; included by the x86
// kernels only (Base64Ssse3.cpp, Base64Avx2.cpp, which widens the same steps to 32).
//
// The test: every high nibble stands for a class of bytes (one bit each), and the table of low
// nibbles holds, for each, the classes in which that low nibble is outside the alphabet; a byte
// is outside when the two lookups share a bit. The value: the character plus an offset chosen
// by its high nibble, '/' (the one character whose nibble shares its offset with no other)
// moved to an index of its own.
#pragma once

#include <immintrin.h>

#include <cstdint>

namespace base64lanes {

// Classes by high nibble: 0x2 holds '+' and '/' (bit 0), 0x3 the digits (bit 1), 0x4 and 0x6
// the letters from A and a (bit 2), 0x5 and 0x7 the letters to Z and z (bit 3), every other
// high nibble nothing (bit 4).
alignas(16) inline constexpr int8_t HighClasses[16] = {0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08,
                                                       0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10};
// The classes in which each low nibble is outside the alphabet: bit 4 always; bit 0 but for B
// ('+') and F ('/'); bit 1 from A on (past '9'); bit 2 for 0 ('@', '`'); bit 3 from B on (past
// 'Z', 'z').
alignas(16) inline constexpr int8_t LowOutside[16] = {0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,
                                                      0x11, 0x11, 0x13, 0x1A, 0x1B, 0x1B, 0x1B, 0x1A};
// Offsets by high nibble, index 1 taken by '/': '/' + 16 = 63, '+' + 19 = 62, '0' + 4 = 52,
// 'A' - 65 = 0, 'a' - 71 = 26.
alignas(16) inline constexpr int8_t Offsets[16] = {0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0};
// The three bytes of each 32-bit group (its value in bits 0-23, the highest byte first in the
// output); the last four bytes of the result are unused.
alignas(16) inline constexpr int8_t GroupOrder[16] = {2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1};

__attribute__((target("ssse3"))) inline __m128i Table(const int8_t* Entries)
{
    return _mm_load_si128(reinterpret_cast<const __m128i*>(Entries));
}

// Decodes sixteen characters into twelve bytes (the first twelve of the result); ORs a nonzero
// byte into Bad for each character outside the alphabet.
__attribute__((target("ssse3"))) inline __m128i DecodeSixteen(__m128i Chars, __m128i& Bad)
{
    const __m128i Nibble = _mm_set1_epi8(0x0F);
    __m128i Low = _mm_and_si128(Chars, Nibble);
    __m128i High = _mm_and_si128(_mm_srli_epi32(Chars, 4), Nibble);
    __m128i Classes = _mm_shuffle_epi8(Table(HighClasses), High);
    __m128i Outside = _mm_shuffle_epi8(Table(LowOutside), Low);
    Bad = _mm_or_si128(Bad, _mm_and_si128(Classes, Outside));
    __m128i Slash = _mm_cmpeq_epi8(Chars, _mm_set1_epi8('/'));
    __m128i Offset = _mm_shuffle_epi8(Table(Offsets), _mm_add_epi8(High, Slash));
    __m128i Values = _mm_add_epi8(Chars, Offset);
    // Pairs of 6-bit values to 12 bits (a * 64 + b), pairs of those to 24 (ab * 4096 + cd).
    __m128i Pairs = _mm_maddubs_epi16(Values, _mm_set1_epi32(0x01400140));
    __m128i Groups = _mm_madd_epi16(Pairs, _mm_set1_epi32(0x00011000));
    return _mm_shuffle_epi8(Groups, Table(GroupOrder));
}

__attribute__((target("ssse3"))) inline bool AnyOutside(__m128i Bad)
{
    return _mm_movemask_epi8(_mm_cmpeq_epi8(Bad, _mm_setzero_si128())) != 0xFFFF;
}

__attribute__((target("ssse3"))) inline __m128i Load16(const char* At)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(At));
}

// Twelve decoded bytes stored exactly: eight, then four.
__attribute__((target("ssse3"))) inline void StoreTwelve(uint8_t* Out, __m128i Bytes)
{
    _mm_storel_epi64(reinterpret_cast<__m128i*>(Out), Bytes);
    int Last = _mm_cvtsi128_si32(_mm_srli_si128(Bytes, 8));
    __builtin_memcpy(Out + 8, &Last, 4);
}

}  // namespace base64lanes
