// The run's heap keeps the last large block released for the next take of its size, and hands
// out large blocks on a page boundary (reads into a buffer a few bytes past one are several
// times slower on some processors).
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/BlockHeap.h"

namespace {

bool OnAPage(const void* Block)
{
    return reinterpret_cast<uintptr_t>(Block) % BlockPage == 0;
}

// An output buffer released after a table's old block (a table that grew while the output was
// open) is the one the next output takes; a block kept from before would leave every output
// to be mapped anew.
TEST(BlockHeap, TheLastLargeBlockReleasedIsTheOneReused)
{
    BlockHeap Heap;
    constexpr size_t Buffer = 256 * 1024, Table = 64 * 1024;
    void* Output = TakeHeapBlock(Heap, Buffer);
    void* OldTable = TakeHeapBlock(Heap, Table);
    EXPECT_TRUE(OnAPage(Output));
    EXPECT_TRUE(OnAPage(OldTable));
    ReleaseHeapBlock(Heap, OldTable, Table);
    ReleaseHeapBlock(Heap, Output, Buffer);
    EXPECT_EQ(Heap.Taken, 0);
    void* Next = TakeHeapBlock(Heap, Buffer);
    EXPECT_EQ(Next, Output);
    ReleaseHeapBlock(Heap, Next, Buffer);
    // Small blocks are never kept, and need no page.
    void* Small = TakeHeapBlock(Heap, 100);
    ASSERT_NE(Small, nullptr);
    ReleaseHeapBlock(Heap, Small, 100);
    EXPECT_EQ(Heap.Spare, Output);
    EXPECT_EQ(Heap.Taken, 0);
}

}  // namespace
