// JoinHelpers: the folds and writes of a join, made on helper threads while the join reads on.
//
// A join reads each temporary file block by block, folds the bytes into the sum -r checksum
// and writes them; the write into the system's file cache costs about as much as the read and
// the fold together. So the join fills three blocks in turn: while it reads into one, a folder
// folds the one before and a writer writes the one before that. Each helper has one block in
// flight at a time and takes them in order, so the fold is exactly one serial fold of the
// bytes in the order read. A block a helper has not taken up by the time the join needs it
// done is done by the join itself, so a helper that is slow to be scheduled, or that could
// not be started, costs no more than doing the work in line.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/Platform.h"

enum class BlockWork { Fold, Write };

struct BlockHelper {
    BlockWork Work = BlockWork::Fold;
    Platform* System = nullptr;
    FileHandle Out;                  // Write: the output the blocks go to
    std::atomic<uint32_t> Stage{0};  // who holds the block in flight
    const uint8_t* Block = nullptr;  // the block handed over
    size_t Count = 0;                // its length
    long Written = 0;                // Write: what the platform's Write returned for it
    uint16_t Sum = 0;                // Fold: the fold of every block so far
    bool Running = false;            // the helper thread was started
};

// Starts a helper for Work (to Out when it writes, from Sum when it folds); false when the
// platform has no thread for it, in which case every block is done in AwaitBlock.
bool StartBlockHelper(BlockHelper& Helper, BlockWork Work, Platform& System, FileHandle Out, uint16_t Sum);
// Hands Count bytes at Block over; they must stay unchanged until AwaitBlock.
void HandBlock(BlockHelper& Helper, const uint8_t* Block, size_t Count);
// Returns once the block handed over is done: folded into Sum, or written (the result of the
// write is in Written).
void AwaitBlock(BlockHelper& Helper);
// Tells the helper to end; no block may be in flight. Platform::JoinThread waits for it.
void StopBlockHelper(BlockHelper& Helper);
