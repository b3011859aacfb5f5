#include "platform/PlatformPosix.h"

#include <dirent.h>
#include <fcntl.h>
#include <langinfo.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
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
constexpr int UnnamedFlags = O_RDWR | O_TMPFILE | O_CLOEXEC;  // a final output without a name
// Unnamed files are made ahead on a thread once a run has made this many itself: a run of one
// or two outputs starts none.
constexpr uint32_t MadeBeforePool = 2;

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

// IoOk when nothing of that name is in Folder, IoExists for a file or link, EISDIR for a folder.
int CheckNameIn(int Folder, const char* Name)
{
    struct stat Info;
    if (fstatat(Folder, Name, &Info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? IoOk : ErrorCode();
    return S_ISDIR(Info.st_mode) ? EISDIR : IoExists;
}

int CreateIn(int Folder, const char* Name, mode_t Mode, FileHandle& File, int Access = O_WRONLY)
{
    errno = 0;
    int Fd = openat(Folder, Name, Access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, Mode);
    if (Fd < 0 && errno == EEXIST) {
        File.Id = -1;
        return IoExists;
    }
    return Opened(Fd, File);
}

// ---- What a run must not leave behind, and its removal by a signal

// A signal handler can reach nothing but what is in static storage: the one piece of
// process-wide state of the program, set while a private folder (-t, -c) or a report's new
// entry exists.
struct LeftBehindRecord {
    int Folder = -1;              // the private folder, or -1
    char Path[4096] = {};
    char ReportEntry[4096] = {};  // the report's new entry, empty when none
    struct sigaction Before[4];
    int Users = 0;                // the handlers are in while this is above 0
};
LeftBehindRecord LeftBehind;
constexpr int EndingSignals[4] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// The records getdents64 fills in, as the kernel lays them out.
struct DirectoryRecord {
    uint64_t Inode;
    int64_t Offset;
    unsigned short Length;
    unsigned char Type;
    char Name[1];
};

// Removes every entry of the private folder and the folder itself, with system calls only
// (no readdir, no heap): it runs inside a signal handler too. Unlinking while listing may hide
// entries from the listing, so it lists again until a pass removes nothing.
void RemovePrivateFolder(int Folder, const char* Path)
{
    alignas(8) char Records[4096];
    for (bool Removed = true; Removed;) {
        Removed = false;
        lseek(Folder, 0, SEEK_SET);
        for (;;) {
            long Got = syscall(SYS_getdents64, Folder, Records, sizeof Records);
            if (Got <= 0)
                break;
            for (long At = 0; At < Got;) {
                const DirectoryRecord* Entry = reinterpret_cast<const DirectoryRecord*>(Records + At);
                At += Entry->Length;
                const char* Name = Entry->Name;
                if (strcmp(Name, ".") == 0 || strcmp(Name, "..") == 0)
                    continue;
                if (unlinkat(Folder, Name, 0) == 0)
                    Removed = true;
            }
        }
    }
    rmdir(Path);
}

void RemoveOnSignal(int Signal)
{
    int Saved = errno;
    if (LeftBehind.Folder >= 0)
        RemovePrivateFolder(LeftBehind.Folder, LeftBehind.Path);
    if (LeftBehind.ReportEntry[0] != '\0')
        unlink(LeftBehind.ReportEntry);
    // A reader that closed its pipe ends the run as a failure, as a failed write would.
    if (Signal == SIGPIPE)
        _exit(1);
    // The handler was installed with SA_RESETHAND: raised again, the signal ends the process
    // as it would have without the handler, once the handler returns.
    raise(Signal);
    errno = Saved;
}

// Runs Change on the record with the ending signals held back, so that no handler finds it
// half set; the handlers go in with the first user and out with the last.
template <typename Action>
void ChangeLeftBehind(int UsersDelta, Action Change)
{
    sigset_t Ending, Before;
    sigemptyset(&Ending);
    for (int Signal : EndingSignals)
        sigaddset(&Ending, Signal);
    pthread_sigmask(SIG_BLOCK, &Ending, &Before);
    Change(LeftBehind);
    if (UsersDelta > 0 && LeftBehind.Users++ == 0) {
        struct sigaction Handler = {};
        Handler.sa_handler = RemoveOnSignal;
        Handler.sa_flags = SA_RESETHAND;
        sigfillset(&Handler.sa_mask);
        for (int I = 0; I < 4; ++I)
            sigaction(EndingSignals[I], &Handler, &LeftBehind.Before[I]);
    } else if (UsersDelta < 0 && --LeftBehind.Users == 0) {
        for (int I = 0; I < 4; ++I)
            sigaction(EndingSignals[I], &LeftBehind.Before[I], nullptr);
    }
    pthread_sigmask(SIG_SETMASK, &Before, nullptr);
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

namespace {

// The umask can only be read by setting it: done once, before any thread of the run starts, so
// that no file is made meanwhile under a mask of 0.
mode_t ReadUmask()
{
    mode_t Mask = umask(0);
    umask(Mask);
    return Mask;
}

}  // namespace

PlatformPosix::PlatformPosix(bool Utf8)
    : Utf8(Utf8), Terminal(isatty(STDOUT_FILENO) == 1), Console(stdout), OutFolder(AT_FDCWD), Umask(ReadUmask())
{
}

PlatformPosix::~PlatformPosix()
{
    StopUnnamedPool(Pool);
    EndTestMode();
    DropReportEntry();
    EraseStatus();
    FlushConsole();
    if (OutFolder != AT_FDCWD)
        close(OutFolder);
}

void PlatformPosix::WriteLine(const char* Bytes, size_t Count)
{
    EraseStatus();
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
    EraseStatus();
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
    // Files made ahead belong to the folder they were made in.
    StopUnnamedPool(Pool);
    if (OutFolder != AT_FDCWD)
        close(OutFolder);
    OutFolder = Fd;
    return IoOk;
}

bool PlatformPosix::IdentifyEntry(const char* Name, FileIdentity& Id)
{
    struct stat Info;
    bool Found = Private >= 0 && fstatat(Private, Name, &Info, AT_SYMLINK_NOFOLLOW) == 0;
    if (!Found && fstatat(OutFolder, Name, &Info, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    Id = FileIdentity{static_cast<uint64_t>(Info.st_dev), static_cast<uint64_t>(Info.st_ino)};
    return true;
}

int PlatformPosix::OpenOutputRead(const char* Name, FileHandle& File)
{
    errno = 0;
    return Opened(openat(WriteFolder(), Name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC), File);
}

int PlatformPosix::CreateReplacing(const char* Name, FileHandle& File)
{
    // Whatever stands under the name (a file, a link, a pipe) is removed, and a new file is
    // created exclusively: nothing is ever written through a link or into someone else's inode.
    // The common case, a new name, costs one open.
    int Result = CreateExclusive(Name, File);
    if (Result != IoExists)
        return Result;
    // A folder is never removed, in the output folder or the private one.
    int Folder = WriteFolder();
    if (CheckNameIn(OutFolder, Name) == EISDIR || CheckNameIn(Folder, Name) == EISDIR)
        return IoExists;
    if (OutFolderRefuses != IoOk)
        return OutFolderRefuses;
    unlinkat(Folder, Name, 0);
    return CreateIn(Folder, Name, NewFileMode, File);
}

bool PlatformPosix::TakenInOutputFolder(const char* Name)
{
    return Private >= 0 && CheckNameIn(OutFolder, Name) != IoOk;
}

int PlatformPosix::CreateExclusive(const char* Name, FileHandle& File)
{
    if (int Made = MakePrivateFolder(); Made != IoOk) {
        File.Id = -1;
        return Made;
    }
    if (TakenInOutputFolder(Name)) {
        File.Id = -1;
        return IoExists;
    }
    if (OutFolderRefuses != IoOk) {
        File.Id = -1;
        return OutFolderRefuses;
    }
    return CreateIn(WriteFolder(), Name, NewFileMode, File);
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
    unlinkat(WriteFolder(), Name, 0);
}

namespace {

void ListFolder(int OutFolder, const char* Prefix, ListVisitor Visit, void* Context)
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

}  // namespace

void PlatformPosix::ListFiles(const char* Prefix, ListVisitor Visit, void* Context)
{
    ListFolder(OutFolder, Prefix, Visit, Context);
    if (Private >= 0)
        ListFolder(Private, Prefix, Visit, Context);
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
    utimensat(WriteFolder(), Name, Times, AT_SYMLINK_NOFOLLOW);
}

int PlatformPosix::CheckOutputName(const char* Name)
{
    int Result = Private >= 0 ? CheckNameIn(Private, Name) : IoOk;
    return Result != IoOk ? Result : CheckNameIn(OutFolder, Name);
}

int PlatformPosix::CreateTemporary(const char* TempName, uint32_t Mode, bool& Unnamed, FileHandle& File)
{
    mode_t Bits = static_cast<mode_t>(Mode & 0777);
    if (int Made = MakePrivateFolder(); Made != IoOk) {
        File.Id = -1;
        return Made;
    }
    if (OutFolderRefuses != IoOk) {
        File.Id = -1;
        return OutFolderRefuses;
    }
    // A file without a name, linked under its final name when finished, costs no rename and
    // leaves nothing behind when the run is killed. It needs O_TMPFILE and /proc to link it.
    if (Unnamed && UnnamedWorks == -1)
        UnnamedWorks = faccessat(AT_FDCWD, "/proc/self/fd", X_OK, 0) == 0 ? 1 : 0;
    if (Unnamed && UnnamedWorks == 1) {
        int Fd = UnnamedFile(Bits);
        if (Fd >= 0) {
            UnnamedFd = Fd;
            File.Id = Fd;
            return IoOk;
        }
        // Not every file system has them; that one gets named temporaries from now on.
        UnnamedWorks = 0;
    }
    Unnamed = false;
    if (TakenInOutputFolder(TempName)) {
        File.Id = -1;
        return IoExists;
    }
    return CreateIn(WriteFolder(), TempName, Bits, File, O_RDWR);
}

bool PlatformPosix::SeekFile(FileHandle File, int64_t Offset)
{
    return lseek(File.Id, static_cast<off_t>(Offset), SEEK_SET) == static_cast<off_t>(Offset);
}

bool PlatformPosix::SetOpenMode(FileHandle File, uint32_t Mode)
{
    return fchmod(File.Id, static_cast<mode_t>(Mode & 0777) & ~Umask) == 0;
}

int PlatformPosix::UnnamedFile(uint32_t Bits)
{
    int Folder = WriteFolder();
    int Fd = TakeUnnamed(Pool, Folder, Bits);
    if (Fd >= 0)
        return Fd;
    // Files of other bits or for another folder asked for one after the other: the pool makes
    // those from now on.
    if (Pool.Misses >= UnnamedAhead)
        StopUnnamedPool(Pool);
    Fd = openat(Folder, ".", UnnamedFlags, static_cast<mode_t>(Bits));
    if (Fd >= 0 && !Pool.Running && ++UnnamedMade >= MadeBeforePool)
        StartUnnamedPool(Pool, Folder, Bits, UnnamedFlags);
    return Fd;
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
    // Test mode: what stands in the output folder decides as it would, the rename is private.
    if (Private >= 0) {
        int There = CheckNameIn(OutFolder, Name);
        if (There == IoExists && !Replace)
            return IoExists;
        if (There != IoOk && There != IoExists)
            return EISDIR;
        if (OutFolderRefuses != IoOk)
            return OutFolderRefuses;
    }
    int Folder = WriteFolder();
    if (File.Id >= 0 && File.Id == UnnamedFd) {
        int Result = LinkUnnamed(File.Id, Folder, Name);
        // linkat never replaces: a name taken meanwhile is replaced through a named entry.
        if (Result == IoExists && Replace && CheckNameIn(Folder, Name) == IoExists) {
            Result = LinkUnnamed(File.Id, Folder, TempName);
            if (Result == IoOk && renameat(Folder, TempName, Folder, Name) != 0) {
                Result = ErrorCode();
                unlinkat(Folder, TempName, 0);
            }
        }
        if (Result == IoOk)
            UnnamedFd = -1;
        return Result;
    }
    if (!Replace)
        return RenameNoReplace(Folder, TempName, Name);
    // A folder of that name is never replaced; rename would refuse it too, with another code.
    int Check = CheckNameIn(Folder, Name);
    if (Check != IoOk && Check != IoExists)
        return EISDIR;
    return renameat(Folder, TempName, Folder, Name) == 0 ? IoOk : ErrorCode();
}

int PlatformPosix::CreateReport(const char* Name, FileHandle& File)
{
    File.Id = -1;
    struct stat Info;
    ReportHad = stat(Name, &Info) == 0;
    if (ReportHad && S_ISDIR(Info.st_mode))
        return EISDIR;
    // A device or a pipe takes the report as it comes: there is nothing to rename.
    if (ReportHad && !S_ISREG(Info.st_mode)) {
        errno = 0;
        return Opened(open(Name, O_WRONLY | O_CLOEXEC), File);
    }
    if (ReportHad)
        ReportId = FileIdentity{static_cast<uint64_t>(Info.st_dev), static_cast<uint64_t>(Info.st_ino)};
    const char* Slash = strrchr(Name, '/');
    size_t FolderLength = Slash == nullptr ? 0 : static_cast<size_t>(Slash - Name + 1);
    char Entry[sizeof LeftBehind.ReportEntry];
    if (snprintf(Entry, sizeof Entry, "%.*s.uuvorn-report-XXXXXX", static_cast<int>(FolderLength), Name)
        >= static_cast<int>(sizeof Entry))
        return ENAMETOOLONG;
    errno = 0;
    int Fd = mkostemp(Entry, O_CLOEXEC);
    if (Fd < 0)
        return ErrorCode();
    // mkostemp makes the entry private; a report gets the bits of any new file.
    fchmod(Fd, NewFileMode & ~Umask);
    ReportFd = Fd;
    ChangeLeftBehind(1, [&](LeftBehindRecord& Record) { memcpy(Record.ReportEntry, Entry, sizeof Entry); });
    File.Id = Fd;
    snprintf(ReportName, sizeof ReportName, "%s", Name);
    return IoOk;
}

void PlatformPosix::DropReportEntry()
{
    if (ReportFd < 0)
        return;
    FileHandle Report{ReportFd};
    Close(Report);
    ReportFd = -1;
    ChangeLeftBehind(-1, [](LeftBehindRecord& Record) {
        unlink(Record.ReportEntry);
        Record.ReportEntry[0] = '\0';
    });
}

void PlatformPosix::DropReport(FileHandle& File)
{
    if (File.Id == ReportFd && ReportFd >= 0) {
        File.Id = -1;
        DropReportEntry();
    } else {
        Close(File);
    }
}

int PlatformPosix::PlaceReport(FileHandle& File)
{
    if (File.Id != ReportFd || ReportFd < 0)
        return Close(File) ? IoOk : IoFailed;
    ReportFd = -1;
    bool Written = fsync(File.Id) == 0;
    Written = Close(File) && Written;
    char Entry[sizeof LeftBehind.ReportEntry];
    memcpy(Entry, LeftBehind.ReportEntry, sizeof Entry);
    int Result = Written ? IoOk : IoFailed;
    if (Result == IoOk) {
        // Only the file that stood there at the start is replaced: an output of the run that took
        // the name meanwhile stays, and the report goes.
        struct stat Info;
        bool There = stat(ReportName, &Info) == 0;
        bool Same = There && ReportHad && ReportId == FileIdentity{static_cast<uint64_t>(Info.st_dev),
                                                                     static_cast<uint64_t>(Info.st_ino)};
        if (There && !Same)
            Result = IoExists;
        else if (Same)
            Result = rename(Entry, ReportName) == 0 ? IoOk : ErrorCode();
        else
            Result = RenameNoReplace(AT_FDCWD, Entry, ReportName);
    }
    if (Result != IoOk)
        unlink(Entry);
    ChangeLeftBehind(-1, [](LeftBehindRecord& Record) { Record.ReportEntry[0] = '\0'; });
    return Result;
}

int PlatformPosix::StartTestMode(bool CheckWritable, bool WhenNeeded)
{
    // The real run creates every entry in the output folder: where it could not, neither may this.
    int Refuses = CheckWritable && faccessat(OutFolder, ".", W_OK, AT_EACCESS) != 0 ? EACCES : IoOk;
    // The handlers go in now: a closed pipe ends a run of -c with status 1 even before, or
    // without, a private folder.
    ChangeLeftBehind(1, [](LeftBehindRecord&) {});
    PrivateWanted = true;
    int Result = WhenNeeded ? IoOk : MakePrivateFolder();
    if (Result != IoOk) {
        PrivateWanted = false;
        ChangeLeftBehind(-1, [](LeftBehindRecord&) {});
        return Result;
    }
    OutFolderRefuses = Refuses;
    // From now on files are made in the private folder, none ahead for the output folder.
    StopUnnamedPool(Pool);
    return IoOk;
}

int PlatformPosix::MakePrivateFolder()
{
    if (Private >= 0 || !PrivateWanted)
        return IoOk;
    const char* Base = getenv("TMPDIR");
    if (Base == nullptr || Base[0] == '\0')
        Base = "/tmp";
    char Path[sizeof LeftBehind.Path];
    if (snprintf(Path, sizeof Path, "%s/uuvorn-test-XXXXXX", Base) >= static_cast<int>(sizeof Path))
        return ENAMETOOLONG;
    errno = 0;
    if (mkdtemp(Path) == nullptr)
        return ErrorCode();
    int Fd = open(Path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Fd < 0) {
        int Code = ErrorCode();
        rmdir(Path);
        return Code;
    }
    ChangeLeftBehind(0, [&](LeftBehindRecord& Record) {
        memcpy(Record.Path, Path, sizeof Path);
        Record.Folder = Fd;
    });
    Private = Fd;
    return IoOk;
}

void PlatformPosix::EndTestMode()
{
    if (!PrivateWanted)
        return;
    PrivateWanted = false;
    StopUnnamedPool(Pool);
    ChangeLeftBehind(-1, [](LeftBehindRecord& Record) {
        if (Record.Folder < 0)
            return;
        RemovePrivateFolder(Record.Folder, Record.Path);
        close(Record.Folder);
        Record.Folder = -1;
    });
    Private = -1;
    OutFolderRefuses = IoOk;
}

bool PlatformPosix::StatusIsTerminal()
{
    return isatty(STDERR_FILENO) == 1;
}

void PlatformPosix::ShowStatus(const char* Text, size_t Count)
{
    fflush(Console);
    // "\r" and the text, then the rest of the old line erased: no blank padding needed.
    fputc('\r', stderr);
    fwrite(Text, 1, Count, stderr);
    fputs("\x1b[K", stderr);
    fflush(stderr);
    StatusShown = true;
}

void PlatformPosix::EraseStatus()
{
    if (!StatusShown)
        return;
    fputs("\r\x1b[K", stderr);
    fflush(stderr);
    StatusShown = false;
}

uint64_t PlatformPosix::Milliseconds()
{
    struct timespec Now;
    clock_gettime(CLOCK_MONOTONIC, &Now);
    return static_cast<uint64_t>(Now.tv_sec) * 1000u + static_cast<uint64_t>(Now.tv_nsec) / 1000000u;
}

bool PlatformPosix::InputSize(const char* Name, uint64_t& Size)
{
    struct stat Info;
    if ((Name != nullptr ? stat(Name, &Info) : fstat(STDIN_FILENO, &Info)) != 0 || !S_ISREG(Info.st_mode))
        return false;
    Size = static_cast<uint64_t>(Info.st_size);
    return true;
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
        EraseStatus();
        EndTestMode();
        DropReportEntry();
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
