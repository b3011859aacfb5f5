#include "platform/UnnamedPool.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace {

// The maker is woken when this few are left, so that it makes several files per wake-up
// rather than one each time a file is taken.
constexpr int RefillBelow = UnnamedAhead / 2;

void* MakeFiles(void* Start)
{
    UnnamedPool& Pool = *static_cast<UnnamedPool*>(Start);
    pthread_mutex_lock(&Pool.Lock);
    while (!Pool.Stopping) {
        if (Pool.Count == UnnamedAhead) {
            Pool.Waiting = true;
            pthread_cond_wait(&Pool.Wake, &Pool.Lock);
            Pool.Waiting = false;
            continue;
        }
        pthread_mutex_unlock(&Pool.Lock);
        int Fd = openat(Pool.Folder, ".", Pool.Flags, static_cast<mode_t>(Pool.Bits));
        pthread_mutex_lock(&Pool.Lock);
        // A folder that refuses one (no room, no handles left) is left to the caller, who
        // makes its own and hears the reason.
        if (Fd < 0)
            break;
        Pool.Ready[(Pool.First + Pool.Count) % UnnamedAhead] = Fd;
        ++Pool.Count;
    }
    pthread_mutex_unlock(&Pool.Lock);
    return nullptr;
}

}  // namespace

bool StartUnnamedPool(UnnamedPool& Pool, int Folder, uint32_t Bits, int Flags)
{
    Pool.Stopping = false;
    Pool.Waiting = false;
    Pool.Folder = Folder;
    Pool.Bits = Bits;
    Pool.Flags = Flags;
    Pool.First = 0;
    Pool.Count = 0;
    Pool.Misses = 0;
    if (pthread_mutex_init(&Pool.Lock, nullptr) != 0)
        return false;
    if (pthread_cond_init(&Pool.Wake, nullptr) != 0) {
        pthread_mutex_destroy(&Pool.Lock);
        return false;
    }
    // The maker takes no signal: one that ends the run is handled on the thread that runs it.
    sigset_t All, Before;
    sigfillset(&All);
    pthread_sigmask(SIG_SETMASK, &All, &Before);
    Pool.Running = pthread_create(&Pool.Maker, nullptr, MakeFiles, &Pool) == 0;
    pthread_sigmask(SIG_SETMASK, &Before, nullptr);
    if (!Pool.Running) {
        pthread_cond_destroy(&Pool.Wake);
        pthread_mutex_destroy(&Pool.Lock);
    }
    return Pool.Running;
}

int TakeUnnamed(UnnamedPool& Pool, int Folder, uint32_t Bits)
{
    if (!Pool.Running)
        return -1;
    if (Folder != Pool.Folder || Bits != Pool.Bits) {
        ++Pool.Misses;
        return -1;
    }
    Pool.Misses = 0;
    pthread_mutex_lock(&Pool.Lock);
    int Fd = -1;
    if (Pool.Count > 0) {
        Fd = Pool.Ready[Pool.First];
        Pool.First = (Pool.First + 1) % UnnamedAhead;
        --Pool.Count;
    }
    if (Pool.Waiting && Pool.Count < RefillBelow)
        pthread_cond_signal(&Pool.Wake);
    pthread_mutex_unlock(&Pool.Lock);
    return Fd;
}

void StopUnnamedPool(UnnamedPool& Pool)
{
    if (!Pool.Running)
        return;
    pthread_mutex_lock(&Pool.Lock);
    Pool.Stopping = true;
    pthread_cond_signal(&Pool.Wake);
    pthread_mutex_unlock(&Pool.Lock);
    pthread_join(Pool.Maker, nullptr);
    for (int I = 0; I < Pool.Count; ++I)
        close(Pool.Ready[(Pool.First + I) % UnnamedAhead]);
    Pool.Count = 0;
    Pool.Running = false;
    pthread_cond_destroy(&Pool.Wake);
    pthread_mutex_destroy(&Pool.Lock);
}
