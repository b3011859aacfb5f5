// The yEnc line decoders: the plain byte loop every fast kernel is held to, a scalar kernel for
// any processor, and SIMD kernels for x86.
#pragma once

#include <cstddef>
#include <cstdint>

// Decodes one line of yEnc data (its line end removed) into Out: every byte is the encoded byte
// minus 42 (mod 256); '=' escapes the byte after it, which is then minus 64 more. Escape
// carries a '=' that ended the line before into this one, and is set when this one ends with
// '='. Every other byte (0x1A included; CR and LF do not occur in a line) is data. Returns the
// number of bytes written (at most Length). Out has room for Length + 32 bytes: a kernel may
// write scratch anywhere in it past the bytes it returns. In is read only inside Length.
using YencKernel = size_t (*)(const char* In, size_t Length, uint8_t* Out, bool& Escape);

// The plain twin: a byte loop, the reference the others are held to.
size_t DecodeYencPlain(const char* In, size_t Length, uint8_t* Out, bool& Escape);
// The scalar kernel for processors without SIMD: runs between escapes found by memchr, each
// decoded by a loop the compiler vectorises.
size_t DecodeYencScalar(const char* In, size_t Length, uint8_t* Out, bool& Escape);
// The SSSE3 (16 bytes a step) and AVX2 (32) kernels; null when the build or the processor lacks
// the instructions.
YencKernel Ssse3YencKernel();
YencKernel Avx2YencKernel();
// The AVX-512 kernel (64 bytes a step, with VBMI2's byte compress); null as the others.
YencKernel Avx512YencKernel();
// AVX-512 with VBMI2, else AVX2, else SSSE3, else null.
YencKernel SimdYencKernel();
// The fastest kernel this processor runs (the scalar one when it has no SIMD kernel).
YencKernel BestYencKernel();
