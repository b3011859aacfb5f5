/*
 * Picks a decoding kernel at run time, widest first: AVX2, then SSSE3, then table-driven scalar.
 */
#include "base64/Base64Decode.h"

Base64Kernel SimdBase64Kernel()
{
    Base64Kernel Wide = Avx2Base64Kernel();
    return Wide != nullptr ? Wide : Ssse3Base64Kernel();
}

Base64Kernel BestBase64Kernel()
{
    Base64Kernel Simd = SimdBase64Kernel();
    return Simd != nullptr ? Simd : DecodeBase64Portable;
}
