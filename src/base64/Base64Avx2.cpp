// The AVX2 base64 kernel: the steps of Base64Lanes.h on 32 characters at once, each 128-bit
// half decoding its sixteen to twelve bytes, the halves' bytes then moved together. A step
// that meets a character outside the alphabet, and a run shorter than 16 characters, are left
// to the table-driven kernel, which stops at that character's group.
#include "base64/Base64Decode.h"
#include "base64/Base64Lanes.h"

using namespace base64lanes;

namespace {

__attribute__((target("avx2"))) inline __m256i Table256(const int8_t* Entries)
{
    return _mm256_broadcastsi128_si256(Table(Entries));
}

// Decodes 32 characters into 24 bytes (the first 24 of the result); ORs a nonzero byte into
// Bad for each character outside the alphabet.
__attribute__((target("avx2"))) inline __m256i DecodeThirtyTwo(__m256i Chars, __m256i& Bad)
{
    const __m256i Nibble = _mm256_set1_epi8(0x0F);
    __m256i Low = _mm256_and_si256(Chars, Nibble);
    __m256i High = _mm256_and_si256(_mm256_srli_epi32(Chars, 4), Nibble);
    __m256i Classes = _mm256_shuffle_epi8(Table256(HighClasses), High);
    __m256i Outside = _mm256_shuffle_epi8(Table256(LowOutside), Low);
    Bad = _mm256_or_si256(Bad, _mm256_and_si256(Classes, Outside));
    __m256i Slash = _mm256_cmpeq_epi8(Chars, _mm256_set1_epi8('/'));
    __m256i Offset = _mm256_shuffle_epi8(Table256(Offsets), _mm256_add_epi8(High, Slash));
    __m256i Values = _mm256_add_epi8(Chars, Offset);
    __m256i Pairs = _mm256_maddubs_epi16(Values, _mm256_set1_epi32(0x01400140));
    __m256i Groups = _mm256_madd_epi16(Pairs, _mm256_set1_epi32(0x00011000));
    __m256i Ordered = _mm256_shuffle_epi8(Groups, Table256(GroupOrder));
    // Each half's twelve bytes are its first three words: the six moved to the bottom.
    return _mm256_permutevar8x32_epi32(Ordered, _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7));
}

__attribute__((target("avx2"))) inline __m256i Load32(const char* At)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(At));
}

__attribute__((target("avx2"))) inline void Store32(uint8_t* Out, __m256i Bytes)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(Out), Bytes);
}

// The 24 decoded bytes stored exactly: sixteen, then eight.
__attribute__((target("avx2"))) inline void StoreTwentyFour(uint8_t* Out, __m256i Bytes)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(Out), _mm256_castsi256_si128(Bytes));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(Out + 16), _mm256_extracti128_si256(Bytes, 1));
}

__attribute__((target("avx2"))) size_t DecodeBase64Avx2(const char* In, size_t Count, uint8_t* Out)
{
    const size_t End = Count / 4 * 4;
    size_t Done = 0;
    // A block stores 32 bytes for each 24 it decodes: two blocks run while 76 characters are
    // left (56 bytes stored of 57), one while 44 are (32 of 33).
    while (End - Done >= 76) {
        __m256i Bad = _mm256_setzero_si256();
        __m256i First = DecodeThirtyTwo(Load32(In + Done), Bad);
        __m256i Second = DecodeThirtyTwo(Load32(In + Done + 32), Bad);
        if (!_mm256_testz_si256(Bad, Bad))
            return Done + DecodeBase64Portable(In + Done, End - Done, Out);
        Store32(Out, First);
        Store32(Out + 24, Second);
        Out += 48;
        Done += 64;
    }
    if (End - Done >= 44) {
        __m256i Bad = _mm256_setzero_si256();
        __m256i Bytes = DecodeThirtyTwo(Load32(In + Done), Bad);
        if (!_mm256_testz_si256(Bad, Bad))
            return Done + DecodeBase64Portable(In + Done, End - Done, Out);
        Store32(Out, Bytes);
        Out += 24;
        Done += 32;
    }
    // The last characters: a block stored exactly while more than one block's worth is left,
    // then the block that ends the run, over groups already decoded (their bytes written again,
    // the same), as narrow as the characters left allow.
    if (Done == End)
        return End;
    if (End < 16)
        return DecodeBase64Portable(In, End, Out);
    if (End - Done > 32) {
        __m256i Bad = _mm256_setzero_si256();
        __m256i Bytes = DecodeThirtyTwo(Load32(In + Done), Bad);
        if (!_mm256_testz_si256(Bad, Bad))
            return Done + DecodeBase64Portable(In + Done, End - Done, Out);
        StoreTwentyFour(Out, Bytes);
        Out += 24;
        Done += 32;
    }
    if (End - Done > 16 && End >= 32) {
        __m256i Bad = _mm256_setzero_si256();
        __m256i Bytes = DecodeThirtyTwo(Load32(In + End - 32), Bad);
        if (!_mm256_testz_si256(Bad, Bad))
            return Done + DecodeBase64Portable(In + Done, End - Done, Out);
        StoreTwentyFour(Out - (Done - (End - 32)) / 4 * 3, Bytes);
        return End;
    }
    __m128i Bad = _mm_setzero_si128();
    if (End - Done > 16) {
        // A run of 20 to 28 characters: Done is 0.
        __m128i Bytes = DecodeSixteen(Load16(In + Done), Bad);
        if (!_mm_testz_si128(Bad, Bad))
            return Done + DecodeBase64Portable(In + Done, End - Done, Out);
        StoreTwelve(Out, Bytes);
        Out += 12;
        Done += 16;
    }
    __m128i Bytes = DecodeSixteen(Load16(In + End - 16), Bad);
    if (!_mm_testz_si128(Bad, Bad))
        return Done + DecodeBase64Portable(In + Done, End - Done, Out);
    StoreTwelve(Out - (Done - (End - 16)) / 4 * 3, Bytes);
    return End;
}

}  // namespace

Base64Kernel Avx2Base64Kernel()
{
    return __builtin_cpu_supports("avx2") ? DecodeBase64Avx2 : nullptr;
}
