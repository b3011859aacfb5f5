// JoinWriter: the writes of a join, made on a helper thread while the join reads on.
//
// A join reads each temporary file block by block, folds the bytes and writes them; the write
// into the system's file cache costs about as much as the read and the fold together. So the
// join fills two blocks in turn: while the helper writes the full one, the caller reads and
// folds the next. One block is in flight at a time. A block the helper has not taken up by
// the time the caller needs the result is written by the caller itself, so a helper that is
// slow to be scheduled costs no more than the plain write.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/Platform.h"

struct JoinWriter {
    Platform* System = nullptr;
    FileHandle Out;                  // the output the blocks go to
    std::atomic<uint32_t> Stage{0};  // who holds the block in flight
    const uint8_t* Block = nullptr;  // the block handed over
    size_t Count = 0;                // its length
    long Written = 0;                // what Write returned for it
    bool Running = false;            // the helper thread was started
};

// Starts the helper that writes to Out; false when the platform has no thread for it.
bool StartJoinWriter(JoinWriter& Writer, Platform& System, FileHandle Out);
// Hands Count bytes at Block to the helper; they must stay unchanged until AwaitWrite.
void HandWrite(JoinWriter& Writer, const uint8_t* Block, size_t Count);
// Returns what Write returned for the block handed over, once it is written.
long AwaitWrite(JoinWriter& Writer);
// Ends the helper; no block may be in flight.
void StopJoinWriter(JoinWriter& Writer);
