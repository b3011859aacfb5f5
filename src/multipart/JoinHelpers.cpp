#include "multipart/JoinHelpers.h"

#include "scan/Fold.h"

#ifdef _WIN32
#include <chrono>
#include <thread>
#endif

namespace {

// The stages of a helper's one block slot. Handed -> Working is the helper's move, Handed ->
// Idle the join's when it takes the block back; whoever moves first does the block.
enum JoinStage : uint32_t { Idle = 0, Handed = 1, Working = 2, Done = 3, Quit = 4 };

// Loads of Stage before a thread sleeps on it. The next block comes within the time of one
// read, and a sleeping thread takes longer than that to wake up.
constexpr int SpinLoads = 1 << 20;

// Stage once it is no longer From: looks for the change for a while, then sleeps. Changes
// wake every sleeper: where atomic waits are emulated (mingw's libstdc++) the waits on
// different atomics share a queue, and a single wake may go to a thread of another helper.
// There a wake can still be lost (a unit test hung under Wine about one run in eight), so that
// build sleeps in short naps instead; its program starts no helper thread, only its tests do.
uint32_t AwaitChange(const std::atomic<uint32_t>& Stage, uint32_t From)
{
    for (int I = 0; I < SpinLoads; ++I) {
        uint32_t Now = Stage.load(std::memory_order_acquire);
        if (Now != From)
            return Now;
    }
    uint32_t Now = Stage.load(std::memory_order_acquire);
    while (Now == From) {
#ifdef _WIN32
        std::this_thread::sleep_for(std::chrono::microseconds(50));
#else
        Stage.wait(From, std::memory_order_acquire);
#endif
        Now = Stage.load(std::memory_order_acquire);
    }
    return Now;
}

void DoBlock(BlockHelper& Helper)
{
    if (Helper.Work == BlockWork::Fold)
        FoldBytesFast(Helper.Block, Helper.Count, Helper.Sum);
    else
        Helper.Written = Helper.System->Write(Helper.Out, Helper.Block, Helper.Count);
}

void HelperLoop(void* Context)
{
    BlockHelper& Helper = *static_cast<BlockHelper*>(Context);
    uint32_t Now = Helper.Stage.load(std::memory_order_acquire);
    for (;;) {
        if (Now == Quit)
            return;
        if (Now == Handed && Helper.Stage.compare_exchange_strong(Now, Working, std::memory_order_acquire)) {
            DoBlock(Helper);
            Helper.Stage.store(Done, std::memory_order_release);
            Helper.Stage.notify_all();
            Now = Done;
        }
        Now = AwaitChange(Helper.Stage, Now);
    }
}

}  // namespace

bool StartBlockHelper(BlockHelper& Helper, BlockWork Work, Platform& System, FileHandle Out, uint16_t Sum)
{
    Helper.Work = Work;
    Helper.System = &System;
    Helper.Out = Out;
    Helper.Sum = Sum;
    Helper.Stage.store(Idle, std::memory_order_relaxed);
    Helper.Running = System.StartThread(HelperLoop, &Helper);
    return Helper.Running;
}

void HandBlock(BlockHelper& Helper, const uint8_t* Block, size_t Count)
{
    Helper.Block = Block;
    Helper.Count = Count;
    Helper.Stage.store(Handed, std::memory_order_release);
    Helper.Stage.notify_all();
}

void AwaitBlock(BlockHelper& Helper)
{
    uint32_t Now = Handed;
    if (Helper.Stage.compare_exchange_strong(Now, Idle, std::memory_order_acquire)) {
        DoBlock(Helper);
        return;
    }
    while (Now != Done)
        Now = AwaitChange(Helper.Stage, Now);
    Helper.Stage.store(Idle, std::memory_order_relaxed);
}

void StopBlockHelper(BlockHelper& Helper)
{
    if (!Helper.Running)
        return;
    Helper.Stage.store(Quit, std::memory_order_release);
    Helper.Stage.notify_all();
    Helper.Running = false;
}
