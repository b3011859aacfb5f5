/*
 * Offers no wide kernels: both getters return null, and FoldBytesFast folds through FoldBytes.
 */
#include "scan/DataLine.h"
#include "scan/Fold.h"

FoldKernel Sse2FoldKernel()
{
    return nullptr;
}

FoldKernel Avx2FoldKernel()
{
    return nullptr;
}

void FoldBytesFast(const uint8_t* Block, size_t Count, uint16_t& Sum)
{
    FoldBytes(Block, Count, Sum);
}
