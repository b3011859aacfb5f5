#include "platform/PlatformPosix.h"

#include <dirent.h>
#include <fcntl.h>
#include <langinfo.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

constexpr mode_t NewFileMode = 0666;              // narrowed by the umask
constexpr int PipeBufferSize = 1024 * 1024;       // asked for standard input when it is a pipe

int ErrorCode()
{
    return errno != 0 ? errno : IoFailed;
}

int Opened(int Fd, FileHandle& File)
{
    if (Fd < 0) {
        File.Id = -1;
        return ErrorCode();
    }
    File.Id = Fd;
    return IoOk;
}

// Local time from a DOS packed date-time; false when its fields are no date.
bool DosTimeToEpoch(uint32_t DosTime, time_t& Epoch)
{
    unsigned Date = DosTime >> 16, Time = DosTime & 0xFFFF;
    struct tm Fields = {};
    Fields.tm_year = static_cast<int>(Date >> 9) + 80;
    Fields.tm_mon = static_cast<int>((Date >> 5) & 15) - 1;
    Fields.tm_mday = static_cast<int>(Date & 31);
    Fields.tm_hour = static_cast<int>(Time >> 11);
    Fields.tm_min = static_cast<int>((Time >> 5) & 63);
    Fields.tm_sec = static_cast<int>(Time & 31) * 2;
    Fields.tm_isdst = -1;
    if (Fields.tm_mon < 0 || Fields.tm_mon > 11 || Fields.tm_mday < 1 || Fields.tm_hour > 23
        || Fields.tm_min > 59 || Fields.tm_sec > 58)
        return false;
    struct tm Check = Fields;
    Epoch = mktime(&Check);
    // mktime carries an impossible day (30 February) into the next month.
    return Epoch != static_cast<time_t>(-1) && Check.tm_mday == Fields.tm_mday
        && Check.tm_mon == Fields.tm_mon;
}

void* RunThread(void* Start)
{
    const HelperStart& Work = *static_cast<const HelperStart*>(Start);
    Work.Entry(Work.Context);
    return nullptr;
}

}  // namespace

bool LocaleIsUtf8()
{
    if (setlocale(LC_ALL, "") == nullptr)
        return false;
    const char* Codeset = nl_langinfo(CODESET);
    bool Utf8 = Codeset != nullptr && (strcmp(Codeset, "UTF-8") == 0 || strcmp(Codeset, "utf8") == 0);
    // Only the character set was wanted; everything else stays in the C locale.
    setlocale(LC_ALL, "C");
    return Utf8;
}

PlatformPosix::PlatformPosix(bool Utf8) : Utf8(Utf8), Terminal(isatty(STDOUT_FILENO) == 1), Console(stdout), OutFolder(AT_FDCWD) {}

PlatformPosix::~PlatformPosix()
{
    FlushConsole();
    if (OutFolder != AT_FDCWD)
        close(OutFolder);
}

void PlatformPosix::WriteLine(const char* Bytes, size_t Count)
{
    fwrite(Bytes, 1, Count, Console);
    fputc('\n', Console);
}

bool PlatformPosix::FlushConsole()
{
    return fflush(Console) == 0 && ferror(Console) == 0;
}

void PlatformPosix::ConsoleToStandardError()
{
    fflush(stdout);
    Console = stderr;
    Terminal = isatty(STDERR_FILENO) == 1;
}

int PlatformPosix::OpenStandardOutput(FileHandle& File)
{
    File.Id = STDOUT_FILENO;
    return IoOk;
}

bool PlatformPosix::Utf8Console()
{
    return Utf8;
}

bool PlatformPosix::ConsoleIsTerminal()
{
    return Terminal;
}

void PlatformPosix::WriteErrorLine(const char* Bytes, size_t Count)
{
    // The report on standard output comes first where both go to one place.
    fflush(Console);
    fwrite(Bytes, 1, Count, stderr);
    fputc('\n', stderr);
    fflush(stderr);
}

const char* PlatformPosix::ErrorText(int Code)
{
    return strerror(Code);
}

void PlatformPosix::ExpandInputName(const char* Name, ListVisitor Visit, void* Context)
{
    // The shell has expanded every pattern already.
    Visit(Context, Name, strlen(Name));
}

bool PlatformPosix::EntryExists(const char* Name)
{
    struct stat Info;
    return stat(Name, &Info) == 0 && !S_ISDIR(Info.st_mode);
}

int PlatformPosix::OpenRead(const char* Name, FileHandle& File)
{
    errno = 0;
    int Fd = open(Name, O_RDONLY | O_CLOEXEC);
    if (Fd >= 0) {
        struct stat Info;
        // Reading a directory fails on the first read anyway; refuse it at the open.
        if (fstat(Fd, &Info) != 0 || S_ISDIR(Info.st_mode)) {
            close(Fd);
            File.Id = -1;
            return EISDIR;
        }
    }
    return Opened(Fd, File);
}

int PlatformPosix::OpenStandardInput(FileHandle& File)
{
    // A larger pipe buffer means fewer wake-ups of the writer; refused is fine too.
    fcntl(STDIN_FILENO, F_SETPIPE_SZ, PipeBufferSize);
    File.Id = STDIN_FILENO;
    return IoOk;
}

bool PlatformPosix::StandardInputIsTerminal()
{
    return isatty(STDIN_FILENO) == 1;
}

bool PlatformPosix::IdentifyInput(const char* Name, FileIdentity& Id)
{
    struct stat Info;
    if (stat(Name, &Info) != 0)
        return false;
    Id = FileIdentity{static_cast<uint64_t>(Info.st_dev), static_cast<uint64_t>(Info.st_ino)};
    return true;
}

bool PlatformPosix::IdentifyOpen(FileHandle File, FileIdentity& Id)
{
    struct stat Info;
    if (File.Id < 0 || fstat(File.Id, &Info) != 0 || !S_ISREG(Info.st_mode))
        return false;
    Id = FileIdentity{static_cast<uint64_t>(Info.st_dev), static_cast<uint64_t>(Info.st_ino)};
    return true;
}

int PlatformPosix::SetOutputFolder(const char* Folder)
{
    int Fd = open(Folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Fd < 0)
        return ErrorCode();
    if (OutFolder != AT_FDCWD)
        close(OutFolder);
    OutFolder = Fd;
    return IoOk;
}

bool PlatformPosix::IdentifyEntry(const char* Name, FileIdentity& Id)
{
    struct stat Info;
    if (fstatat(OutFolder, Name, &Info, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    Id = FileIdentity{static_cast<uint64_t>(Info.st_dev), static_cast<uint64_t>(Info.st_ino)};
    return true;
}

int PlatformPosix::OpenOutputRead(const char* Name, FileHandle& File)
{
    errno = 0;
    return Opened(openat(OutFolder, Name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC), File);
}

int PlatformPosix::CreateReplacing(const char* Name, FileHandle& File)
{
    // Whatever stands under the name (a file, a link, a pipe) is removed, and a new file is
    // created exclusively: nothing is ever written through a link or into someone else's inode.
    // The common case, a new name, costs one open.
    int Result = CreateExclusive(Name, File);
    if (Result != IoExists)
        return Result;
    struct stat Info;
    if (fstatat(OutFolder, Name, &Info, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(Info.st_mode))
        unlinkat(OutFolder, Name, 0);
    return CreateExclusive(Name, File);
}

int PlatformPosix::CreateExclusive(const char* Name, FileHandle& File)
{
    errno = 0;
    int Fd = openat(OutFolder, Name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, NewFileMode);
    if (Fd < 0 && errno == EEXIST) {
        File.Id = -1;
        return IoExists;
    }
    return Opened(Fd, File);
}

long PlatformPosix::Read(FileHandle File, void* Bytes, size_t Count)
{
    size_t Done = 0;
    while (Done < Count) {
        ssize_t Got = read(File.Id, static_cast<char*>(Bytes) + Done, Count - Done);
        if (Got < 0 && errno == EINTR)
            continue;
        if (Got < 0)
            return Done > 0 ? static_cast<long>(Done) : -ErrorCode();
        if (Got == 0)
            break;
        Done += static_cast<size_t>(Got);
    }
    return static_cast<long>(Done);
}

long PlatformPosix::Write(FileHandle File, const void* Bytes, size_t Count)
{
    size_t Done = 0;
    while (Done < Count) {
        ssize_t Put = write(File.Id, static_cast<const char*>(Bytes) + Done, Count - Done);
        if (Put < 0 && errno == EINTR)
            continue;
        if (Put <= 0)
            return Done > 0 ? static_cast<long>(Done) : -1;
        Done += static_cast<size_t>(Put);
    }
    return static_cast<long>(Done);
}

bool PlatformPosix::Close(FileHandle& File)
{
    if (File.Id < 0)
        return true;
    if (File.Id == UnnamedFd)
        UnnamedFd = -1;
    int Result = close(File.Id);
    File.Id = -1;
    return Result == 0;
}

void PlatformPosix::Erase(const char* Name)
{
    unlinkat(OutFolder, Name, 0);
}

void PlatformPosix::ListFiles(const char* Prefix, ListVisitor Visit, void* Context)
{
    int Fd = openat(OutFolder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* Folder = Fd >= 0 ? fdopendir(Fd) : nullptr;
    if (Folder == nullptr) {
        if (Fd >= 0)
            close(Fd);
        return;
    }
    size_t PrefixLength = strlen(Prefix);
    while (struct dirent* Entry = readdir(Folder)) {
        if (strncmp(Entry->d_name, Prefix, PrefixLength) != 0)
            continue;
        struct stat Info;
        if (fstatat(dirfd(Folder), Entry->d_name, &Info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(Info.st_mode))
            continue;
        Visit(Context, Entry->d_name, strlen(Entry->d_name));
    }
    closedir(Folder);
}

void PlatformPosix::SetFileTime(const char* Name, uint32_t DosTime)
{
    time_t Epoch;
    if (!DosTimeToEpoch(DosTime, Epoch))
        return;
    struct timespec Times[2];
    Times[0].tv_sec = Epoch;
    Times[0].tv_nsec = 0;
    Times[1] = Times[0];
    utimensat(OutFolder, Name, Times, AT_SYMLINK_NOFOLLOW);
}

int PlatformPosix::CheckOutputName(const char* Name)
{
    struct stat Info;
    if (fstatat(OutFolder, Name, &Info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? IoOk : ErrorCode();
    return S_ISDIR(Info.st_mode) ? EISDIR : IoExists;
}

int PlatformPosix::CreateTemporary(const char* TempName, uint32_t Mode, bool& Unnamed, FileHandle& File)
{
    mode_t Bits = static_cast<mode_t>(Mode & 0777);
    // A file without a name, linked under its final name when finished, costs no rename and
    // leaves nothing behind when the run is killed. It needs O_TMPFILE and /proc to link it.
    if (Unnamed && UnnamedWorks == -1)
        UnnamedWorks = faccessat(AT_FDCWD, "/proc/self/fd", X_OK, 0) == 0 ? 1 : 0;
    if (Unnamed && UnnamedWorks == 1) {
        int Fd = openat(OutFolder, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, Bits);
        if (Fd >= 0) {
            UnnamedFd = Fd;
            File.Id = Fd;
            return IoOk;
        }
        // Not every file system has them; that one gets named temporaries from now on.
        UnnamedWorks = 0;
    }
    Unnamed = false;
    errno = 0;
    int Fd = openat(OutFolder, TempName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, Bits);
    if (Fd < 0 && errno == EEXIST) {
        File.Id = -1;
        return IoExists;
    }
    return Opened(Fd, File);
}

namespace {

// Links the unnamed file Fd under Name, which must be free. The handle itself is linked where
// the process may (AT_EMPTY_PATH asks for CAP_DAC_READ_SEARCH), which spares the look-up of a
// /proc path per file; elsewhere through /proc.
int LinkUnnamed(int Fd, int Folder, const char* Name)
{
    if (linkat(Fd, "", Folder, Name, AT_EMPTY_PATH) == 0)
        return IoOk;
    if (errno == EEXIST)
        return IoExists;
    char Path[32];
    snprintf(Path, sizeof Path, "/proc/self/fd/%d", Fd);
    if (linkat(AT_FDCWD, Path, Folder, Name, AT_SYMLINK_FOLLOW) == 0)
        return IoOk;
    return errno == EEXIST ? IoExists : ErrorCode();
}

// Renames From to To only when nothing has the name To.
int RenameNoReplace(int Folder, const char* From, const char* To)
{
    if (renameat2(Folder, From, Folder, To, RENAME_NOREPLACE) == 0)
        return IoOk;
    if (errno == EEXIST)
        return IoExists;
    if (errno != EINVAL && errno != ENOSYS)
        return ErrorCode();
    // A file system without the flag: a second link, taken only when the name is free.
    if (linkat(Folder, From, Folder, To, 0) != 0)
        return errno == EEXIST ? IoExists : ErrorCode();
    unlinkat(Folder, From, 0);
    return IoOk;
}

}  // namespace

int PlatformPosix::PlaceTemporary(FileHandle File, const char* TempName, const char* Name, bool Replace)
{
    if (File.Id >= 0 && File.Id == UnnamedFd) {
        int Result = LinkUnnamed(File.Id, OutFolder, Name);
        // linkat never replaces: a name taken meanwhile is replaced through a named entry.
        if (Result == IoExists && Replace && CheckOutputName(Name) == IoExists) {
            Result = LinkUnnamed(File.Id, OutFolder, TempName);
            if (Result == IoOk && renameat(OutFolder, TempName, OutFolder, Name) != 0) {
                Result = ErrorCode();
                unlinkat(OutFolder, TempName, 0);
            }
        }
        if (Result == IoOk)
            UnnamedFd = -1;
        return Result;
    }
    if (!Replace)
        return RenameNoReplace(OutFolder, TempName, Name);
    // A folder of that name is never replaced; rename would refuse it too, with another code.
    if (CheckOutputName(Name) != IoOk && CheckOutputName(Name) != IoExists)
        return EISDIR;
    return renameat(OutFolder, TempName, OutFolder, Name) == 0 ? IoOk : ErrorCode();
}

ClockReading PlatformPosix::ReadClock()
{
    struct timeval Now;
    gettimeofday(&Now, nullptr);
    struct tm Local;
    time_t Seconds = Now.tv_sec;
    localtime_r(&Seconds, &Local);
    return ClockReading{Local.tm_mon + 1, Local.tm_mday, Local.tm_hour, Local.tm_min,
                        Local.tm_sec > 59 ? 59 : Local.tm_sec, static_cast<int>(Now.tv_usec / 10000)};
}

uint32_t PlatformPosix::Random(uint32_t Range)
{
    // A linear congruential generator from a fixed seed: the same sequence in every run.
    RandomSeed = RandomSeed * 134775813u + 1u;
    return static_cast<uint32_t>((static_cast<uint64_t>(RandomSeed) * Range) >> 32);
}

void* PlatformPosix::TakeBlock(size_t Size)
{
    void* Block = TakeHeapBlock(Heap, Size);
    if (Block == nullptr) {
        FlushConsole();
        fputs("uuvorn: out of memory\n", stderr);
        exit(203);
    }
    return Block;
}

void PlatformPosix::ReleaseBlock(void* Block, size_t Size)
{
    ReleaseHeapBlock(Heap, Block, Size);
}

int64_t PlatformPosix::FreeHeap()
{
    return FreeHeapBytes(Heap);
}

bool PlatformPosix::StartThread(ThreadEntry Entry, void* Context)
{
    if (HelpersRunning == HelperThreads)
        return false;
    HelperStart& Start = Starts[HelpersRunning];
    Start = HelperStart{Entry, Context};
    pthread_t Thread;
    if (pthread_create(&Thread, nullptr, RunThread, &Start) != 0)
        return false;
    // pthread_t is an integer on some systems and a pointer on others: kept as its bytes.
    static_assert(sizeof(pthread_t) <= sizeof(Helpers[0]), "pthread_t does not fit in Helpers");
    std::memcpy(&Helpers[HelpersRunning], &Thread, sizeof(Thread));
    ++HelpersRunning;
    return true;
}

void PlatformPosix::JoinThread()
{
    for (int I = 0; I < HelpersRunning; ++I) {
        pthread_t Thread;
        std::memcpy(&Thread, &Helpers[I], sizeof(Thread));
        pthread_join(Thread, nullptr);
    }
    HelpersRunning = 0;
}
