/*
 * Offers no SIMD kernel or loop, so BestFullLinesDecoder falls back to DecodeFullLinesScalar.
 */
#include "decode/FullLines.h"

FullLineKernel SimdFullLineKernel()
{
    return nullptr;
}

FullLinesDecoder SimdFullLinesDecoder()
{
    return nullptr;
}
