// The SSSE3 base64 kernel: sixteen characters to twelve bytes a step (Base64Lanes.h). A step
// that meets a character outside the alphabet, and a run shorter than one step, are left to
// the table-driven kernel, which stops at that character's group.
#include "base64/Base64Decode.h"
#include "base64/Base64Lanes.h"

using namespace base64lanes;

namespace {

__attribute__((target("ssse3"))) size_t DecodeBase64Ssse3(const char* In, size_t Count, uint8_t* Out)
{
    const size_t End = Count / 4 * 4;
    size_t Done = 0;
    // A step stores 16 bytes for each 12 it decodes: it runs while the output has room for the
    // last store's spare four, that is while 40 characters are left for two blocks (28 bytes
    // stored of 30) and 24 for one (16 of 18).
    while (End - Done >= 40) {
        __m128i Bad = _mm_setzero_si128();
        __m128i First = DecodeSixteen(Load16(In + Done), Bad);
        __m128i Second = DecodeSixteen(Load16(In + Done + 16), Bad);
        if (AnyOutside(Bad))
            return Done + DecodeBase64Portable(In + Done, End - Done, Out);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Out), First);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Out + 12), Second);
        Out += 24;
        Done += 32;
    }
    if (End - Done >= 24) {
        __m128i Bad = _mm_setzero_si128();
        __m128i Bytes = DecodeSixteen(Load16(In + Done), Bad);
        if (AnyOutside(Bad))
            return Done + DecodeBase64Portable(In + Done, End - Done, Out);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Out), Bytes);
        Out += 12;
        Done += 16;
    }
    // The last characters: a block stored exactly, then the block that ends the run, over
    // groups already decoded (their bytes written again, the same) when fewer are left.
    if (Done == End)
        return End;
    if (End < 16)
        return Done + DecodeBase64Portable(In + Done, End - Done, Out);
    __m128i Bad = _mm_setzero_si128();
    if (End - Done > 16) {
        __m128i Bytes = DecodeSixteen(Load16(In + Done), Bad);
        if (AnyOutside(Bad))
            return Done + DecodeBase64Portable(In + Done, End - Done, Out);
        StoreTwelve(Out, Bytes);
        Out += 12;
        Done += 16;
    }
    __m128i Bytes = DecodeSixteen(Load16(In + End - 16), Bad);
    if (AnyOutside(Bad))
        return Done + DecodeBase64Portable(In + Done, End - Done, Out);
    StoreTwelve(Out - (Done - (End - 16)) / 4 * 3, Bytes);
    return End;
}

}  // namespace

Base64Kernel Ssse3Base64Kernel()
{
    return __builtin_cpu_supports("ssse3") ? DecodeBase64Ssse3 : nullptr;
}
