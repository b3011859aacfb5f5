// Files without a name, made ahead on a thread of their own while the run decodes and writes
// the ones before them.
//
// Making an unnamed file (a new inode on the orphan list) costs about as much as writing and
// linking a small one, so a run of many small outputs spends a quarter of its time on it; made
// ahead, it overlaps that work. A file made ahead has no name and no bytes: a killed run leaves
// nothing of it behind, and one not taken is simply closed when the pool stops. The pool never
// chooses or checks names: that stays with the caller, file by file, as without it.
#pragma once

#include <pthread.h>

#include <cstdint>

constexpr int UnnamedAhead = 16;  // files made ahead at most

struct UnnamedPool {
    pthread_mutex_t Lock;
    pthread_cond_t Wake;     // the maker waits on it for room, or for the stop
    pthread_t Maker;
    bool Running = false;    // the maker thread was started and not yet joined
    bool Stopping = false;   // the maker is to end
    bool Waiting = false;    // the maker waits for room
    int Folder = -1;         // the folder the files are made in
    uint32_t Bits = 0;       // their permission bits, as asked (the umask narrows them)
    int Flags = 0;           // the flags of their openat
    int Ready[UnnamedAhead] = {};  // the files made and not taken, oldest at First
    int First = 0;
    int Count = 0;
    int Misses = 0;          // asks in a row for another folder or other bits
};

// Starts making files in Folder (a handle) with openat(Folder, ".", Flags, Bits); false when no
// thread could be started. The pool must not be running.
bool StartUnnamedPool(UnnamedPool& Pool, int Folder, uint32_t Bits, int Flags);
// A file made ahead for Folder and Bits, or -1 when none is ready (the pool is not running, is
// behind, or makes them for another folder or other bits): the caller then makes its own.
int TakeUnnamed(UnnamedPool& Pool, int Folder, uint32_t Bits);
// Ends the maker and closes every file not taken. Nothing happens when it is not running.
void StopUnnamedPool(UnnamedPool& Pool);
