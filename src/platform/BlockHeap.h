// BlockHeap: the run's heap as both system platforms keep it. A running count of the bytes
// taken gives the free heap of the heap check, and the last large block released is kept for
// the next take of its size: every output takes and releases a buffer of the same size, so
// thousands of small files do not map and unmap a large block each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#ifdef _WIN32
#include <malloc.h>
#endif

struct BlockHeap {
    static constexpr int64_t Budget = int64_t{1} << 40;  // the notional free heap of a run
    static constexpr size_t SpareMinimum = 64 * 1024;    // blocks worth keeping for reuse

    int64_t Taken = 0;
    void* Spare = nullptr;  // the last large block released, kept for the next take of its size
    size_t SpareSize = 0;

    BlockHeap() = default;
    BlockHeap(const BlockHeap&) = delete;
    BlockHeap& operator=(const BlockHeap&) = delete;
    ~BlockHeap();
};

// Large blocks start on a page. The system's copy into a buffer (every read) runs several
// times slower on some processors when the buffer starts a few bytes past a page boundary, as
// the allocator's large blocks do, just past their header.
constexpr size_t BlockPage = 4096;

inline void* AllocateBlock(size_t Size)
{
    size_t Align = Size >= BlockHeap::SpareMinimum ? BlockPage : 16;
#ifdef _WIN32
    return _aligned_malloc(Size == 0 ? 1 : Size, Align);
#else
    return aligned_alloc(Align, (Size + Align - 1) / Align * Align + (Size == 0 ? Align : 0));
#endif
}

inline void FreeBlock(void* Block)
{
#ifdef _WIN32
    _aligned_free(Block);
#else
    free(Block);
#endif
}

// Null when the system has no memory left; the platform reports that its own way.
inline void* TakeHeapBlock(BlockHeap& Heap, size_t Size)
{
    Heap.Taken += static_cast<int64_t>(Size);
    if (Heap.Spare != nullptr && Heap.SpareSize == Size) {
        void* Block = Heap.Spare;
        Heap.Spare = nullptr;
        return Block;
    }
    return AllocateBlock(Size);
}

inline void ReleaseHeapBlock(BlockHeap& Heap, void* Block, size_t Size)
{
    Heap.Taken -= static_cast<int64_t>(Size);
    if (Size < BlockHeap::SpareMinimum) {
        FreeBlock(Block);
        return;
    }
    // The last one released is kept: an older spare (the old block of a table that grew) would
    // otherwise stay for the run and leave every output buffer to be mapped and unmapped anew.
    if (Heap.Spare != nullptr)
        FreeBlock(Heap.Spare);
    Heap.Spare = Block;
    Heap.SpareSize = Size;
}

inline int64_t FreeHeapBytes(const BlockHeap& Heap)
{
    return BlockHeap::Budget - Heap.Taken;
}

inline BlockHeap::~BlockHeap()
{
    if (Spare != nullptr)
        FreeBlock(Spare);
}
