#include "multipart/JoinWriter.h"

namespace {

// The stages of the one block slot. Handed -> Writing is the helper's move, Handed -> Idle
// the caller's when it takes the block back; whoever moves first writes it.
enum JoinStage : uint32_t { Idle = 0, Handed = 1, Writing = 2, Done = 3, Quit = 4 };

// Loads of Stage before a thread sleeps on it. The next block comes within the time of one
// read and fold, and a sleeping thread takes longer than that to wake up.
constexpr int SpinLoads = 1 << 20;

// Stage once it is no longer From: looks for the change for a while, then sleeps.
uint32_t AwaitChange(const std::atomic<uint32_t>& Stage, uint32_t From)
{
    for (int I = 0; I < SpinLoads; ++I) {
        uint32_t Now = Stage.load(std::memory_order_acquire);
        if (Now != From)
            return Now;
    }
    uint32_t Now = Stage.load(std::memory_order_acquire);
    while (Now == From) {
        Stage.wait(From, std::memory_order_acquire);
        Now = Stage.load(std::memory_order_acquire);
    }
    return Now;
}

void WriteLoop(void* Context)
{
    JoinWriter& Writer = *static_cast<JoinWriter*>(Context);
    uint32_t Now = Writer.Stage.load(std::memory_order_acquire);
    for (;;) {
        if (Now == Quit)
            return;
        if (Now == Handed && Writer.Stage.compare_exchange_strong(Now, Writing, std::memory_order_acquire)) {
            Writer.Written = Writer.System->Write(Writer.Out, Writer.Block, Writer.Count);
            Writer.Stage.store(Done, std::memory_order_release);
            Writer.Stage.notify_one();
            Now = Done;
        }
        Now = AwaitChange(Writer.Stage, Now);
    }
}

}  // namespace

bool StartJoinWriter(JoinWriter& Writer, Platform& System, FileHandle Out)
{
    Writer.System = &System;
    Writer.Out = Out;
    Writer.Stage.store(Idle, std::memory_order_relaxed);
    Writer.Running = System.StartThread(WriteLoop, &Writer);
    return Writer.Running;
}

void HandWrite(JoinWriter& Writer, const uint8_t* Block, size_t Count)
{
    Writer.Block = Block;
    Writer.Count = Count;
    Writer.Stage.store(Handed, std::memory_order_release);
    Writer.Stage.notify_one();
}

long AwaitWrite(JoinWriter& Writer)
{
    uint32_t Now = Handed;
    if (Writer.Stage.compare_exchange_strong(Now, Idle, std::memory_order_acquire))
        return Writer.System->Write(Writer.Out, Writer.Block, Writer.Count);
    while (Now != Done)
        Now = AwaitChange(Writer.Stage, Now);
    Writer.Stage.store(Idle, std::memory_order_relaxed);
    return Writer.Written;
}

void StopJoinWriter(JoinWriter& Writer)
{
    if (!Writer.Running)
        return;
    Writer.Stage.store(Quit, std::memory_order_release);
    Writer.Stage.notify_one();
    Writer.System->JoinThread();
    Writer.Running = false;
}
