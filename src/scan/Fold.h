// The BSD "sum -r" fold at SIMD speed, equal to the serial FoldBytes on every input.
//
// Modulo 65535 a rotation right by one is a multiplication by 2^15, and a carry out of the
// 16-bit addition subtracts one; carries are rare (about one byte in 540 of random data). So a
// chunk is cut into lanes of 16 bytes, each lane's start is predicted from the carry-free
// weighted sums of the lanes before it, and all lanes are folded at once, exactly, from their
// predicted starts. A lane whose end equals the next lane's predicted start hands that lane the
// true value, so every lane up to the first mismatch is exact; the fold goes on from there
// (the AVX2 fold corrects the later predictions by the error and folds the chunk again).
#pragma once

#include <cstddef>
#include <cstdint>

// Folds Count bytes in order, as FoldBytes does.
using FoldKernel = void (*)(const uint8_t* Block, size_t Count, uint16_t& Sum);

// The SSE2 (8 lanes) and AVX2 (16 lanes) folds; null when the build or the processor lacks
// the instructions.
FoldKernel Sse2FoldKernel();
FoldKernel Avx2FoldKernel();

// The fastest fold this processor runs; short blocks are folded serially.
void FoldBytesFast(const uint8_t* Block, size_t Count, uint16_t& Sum);
