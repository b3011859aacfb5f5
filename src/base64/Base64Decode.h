// Base64 decoding kernels (the alphabet of RFC 4648 section 4: A-Z a-z 0-9 + /).
//
// A kernel decodes whole groups of four characters into three bytes each and stops before the
// first group that holds anything else, padding included: the rare lines that hold blanks,
// padding or damage are left to the caller (Base64Stream.h), so the kernels test nothing but
// the alphabet. The plain twin is the reference every faster kernel is held to.
#pragma once

#include <cstddef>
#include <cstdint>

// Decodes the first Count / 4 * 4 characters at In, four characters of the alphabet to three
// bytes each, into Out. Stops before the first group of four that holds any other character
// (padding '=' included). Returns the number of characters decoded: a multiple of 4. Out
// receives 3 bytes per 4 characters decoded; the kernel writes nothing past
// Out + 3 * (Count / 4), so callers pass exact buffers, but the bytes between the decoded ones
// and that end may be overwritten when it stops early.
using Base64Kernel = size_t (*)(const char* In, size_t Count, uint8_t* Out);

// The plain twin: a byte loop written with comparisons, sharing nothing with the others.
size_t DecodeBase64Plain(const char* In, size_t Count, uint8_t* Out);
// The table-driven scalar kernel: the fast one on every processor, and the SIMD kernels' tail.
size_t DecodeBase64Portable(const char* In, size_t Count, uint8_t* Out);

// The SSSE3 and AVX2 kernels; null when the build or the processor lacks the instructions.
Base64Kernel Ssse3Base64Kernel();
Base64Kernel Avx2Base64Kernel();
// AVX2 if the processor has it, else SSSE3, else null.
Base64Kernel SimdBase64Kernel();
// The fastest kernel this processor runs.
Base64Kernel BestBase64Kernel();
