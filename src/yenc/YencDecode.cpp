// The scalar yEnc kernel and the choice of kernel.
#include <cstring>

#include "yenc/YencDecode.h"

size_t DecodeYencScalar(const char* In, size_t Length, uint8_t* Out, bool& Escape)
{
    const uint8_t* From = reinterpret_cast<const uint8_t*>(In);
    const uint8_t* End = From + Length;
    uint8_t* To = Out;
    if (Escape && From < End) {
        *To++ = static_cast<uint8_t>(*From++ - 106);
        Escape = false;
    }
    while (From < End) {
        const void* Found = std::memchr(From, '=', static_cast<size_t>(End - From));
        const uint8_t* Stop = Found != nullptr ? static_cast<const uint8_t*>(Found) : End;
        // A run without escapes: a plain subtraction, vectorised by the compiler.
        size_t Run = static_cast<size_t>(Stop - From);
        for (size_t K = 0; K < Run; ++K)
            To[K] = static_cast<uint8_t>(From[K] - 42);
        To += Run;
        if (Stop == End)
            break;
        // The '=' and the byte it escapes; a '=' that ends the line escapes the next one's first.
        if (Stop + 1 == End) {
            Escape = true;
            break;
        }
        *To++ = static_cast<uint8_t>(Stop[1] - 106);
        From = Stop + 2;
    }
    return static_cast<size_t>(To - Out);
}

YencKernel BestYencKernel()
{
    YencKernel Simd = SimdYencKernel();
    return Simd != nullptr ? Simd : DecodeYencScalar;
}
