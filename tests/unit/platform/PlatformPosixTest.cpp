// The POSIX platform on a real folder: the DOS date-times it gives files, and the final outputs
// made through files without a name, some of them made ahead by the pool.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "platform/PlatformPosix.h"
#include "platform/UnnamedPool.h"

namespace {

namespace fs = std::filesystem;

// A DOS packed date-time from its fields, as the format defines it: the date in the high 16
// bits (years since 1980, month, day), the time in the low 16 (hour, minute, seconds / 2).
uint32_t PackDosTime(unsigned Year, unsigned Month, unsigned Day, unsigned Hour, unsigned Minute,
                     unsigned SecondsField)
{
    uint32_t Date = (Year - 1980) << 9 | Month << 5 | Day;
    uint32_t Time = Hour << 11 | Minute << 5 | SecondsField;
    return Date << 16 | Time;
}

class PosixFileTime : public testing::Test {
protected:
    fs::path Folder;

    void SetUp() override
    {
        char Template[] = "/tmp/uuvorn-time-XXXXXX";
        ASSERT_NE(mkdtemp(Template), nullptr);
        Folder = Template;
        std::ofstream(Folder / "F.BIN") << "bytes";
    }
    void TearDown() override
    {
        std::error_code Ignored;
        fs::remove_all(Folder, Ignored);
    }

    void SetModified(time_t Seconds)
    {
        struct timespec Times[2] = {{Seconds, 0}, {Seconds, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, (Folder / "F.BIN").c_str(), Times, 0), 0);
    }
    time_t Modified()
    {
        struct stat Info;
        EXPECT_EQ(stat((Folder / "F.BIN").c_str(), &Info), 0);
        return Info.st_mtime;
    }
};

// A value whose fields are a date and time of day gives the file that local time; any other
// value leaves the file's time as it was, rather than a neighbouring time.
TEST_F(PosixFileTime, DosTimesThatAreNoDateLeaveTheFileAlone)
{
    struct Case {
        const char* Name;
        unsigned Year, Month, Day, Hour, Minute, SecondsField;
        bool Given;
    };
    const Case Cases[] = {
        {.Name = "Midsummer", .Year = 2023, .Month = 6, .Day = 15, .Hour = 12, .Minute = 34, .SecondsField = 28, .Given = true},
        {.Name = "Seconds58", .Year = 2023, .Month = 6, .Day = 15, .Hour = 12, .Minute = 34, .SecondsField = 29, .Given = true},
        {.Name = "Seconds60", .Year = 2023, .Month = 6, .Day = 15, .Hour = 12, .Minute = 34, .SecondsField = 30, .Given = false},
        {.Name = "Seconds62", .Year = 2023, .Month = 6, .Day = 15, .Hour = 12, .Minute = 34, .SecondsField = 31, .Given = false},
        {.Name = "February28", .Year = 2023, .Month = 2, .Day = 28, .Hour = 10, .Minute = 0, .SecondsField = 0, .Given = true},
        {.Name = "February29InALeapYear", .Year = 2024, .Month = 2, .Day = 29, .Hour = 10, .Minute = 0, .SecondsField = 0, .Given = true},
        {.Name = "February29", .Year = 2023, .Month = 2, .Day = 29, .Hour = 10, .Minute = 0, .SecondsField = 0, .Given = false},
        {.Name = "February30", .Year = 2024, .Month = 2, .Day = 30, .Hour = 10, .Minute = 0, .SecondsField = 0, .Given = false},
        {.Name = "April31", .Year = 2023, .Month = 4, .Day = 31, .Hour = 10, .Minute = 0, .SecondsField = 0, .Given = false},
        {.Name = "December31", .Year = 2022, .Month = 12, .Day = 31, .Hour = 23, .Minute = 59, .SecondsField = 29, .Given = true},
        {.Name = "FirstDosDay", .Year = 1980, .Month = 1, .Day = 1, .Hour = 12, .Minute = 0, .SecondsField = 0, .Given = true},
        {.Name = "Month0", .Year = 2023, .Month = 0, .Day = 15, .Hour = 10, .Minute = 0, .SecondsField = 0, .Given = false},
        {.Name = "Month13", .Year = 2023, .Month = 13, .Day = 15, .Hour = 10, .Minute = 0, .SecondsField = 0, .Given = false},
        {.Name = "Day0", .Year = 2023, .Month = 6, .Day = 0, .Hour = 10, .Minute = 0, .SecondsField = 0, .Given = false},
        {.Name = "Hour24", .Year = 2023, .Month = 6, .Day = 15, .Hour = 24, .Minute = 0, .SecondsField = 0, .Given = false},
        {.Name = "Minute60", .Year = 2023, .Month = 6, .Day = 15, .Hour = 10, .Minute = 60, .SecondsField = 0, .Given = false},
    };
    const time_t Before = 1234567890;
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        SetModified(Before);
        PlatformPosix System(false);
        ASSERT_EQ(System.SetOutputFolder(Folder.c_str()), IoOk);
        System.SetFileTime("F.BIN", PackDosTime(C.Year, C.Month, C.Day, C.Hour, C.Minute, C.SecondsField));
        time_t After = Modified();
        if (!C.Given) {
            EXPECT_EQ(After, Before);
            continue;
        }
        struct tm Local;
        ASSERT_NE(localtime_r(&After, &Local), nullptr);
        EXPECT_EQ(Local.tm_year + 1900, static_cast<int>(C.Year));
        EXPECT_EQ(Local.tm_mon + 1, static_cast<int>(C.Month));
        EXPECT_EQ(Local.tm_mday, static_cast<int>(C.Day));
        EXPECT_EQ(Local.tm_hour, static_cast<int>(C.Hour));
        EXPECT_EQ(Local.tm_min, static_cast<int>(C.Minute));
        EXPECT_EQ(Local.tm_sec, static_cast<int>(2 * C.SecondsField));
    }
}

// A fresh folder under /tmp for outputs, removed afterwards; the umask is 022 meanwhile.
class PosixOutputs : public testing::Test {
protected:
    fs::path Root;
    mode_t SavedUmask = 0;

    void SetUp() override
    {
        char Template[] = "/tmp/uuvorn-outputs-XXXXXX";
        ASSERT_NE(mkdtemp(Template), nullptr);
        Root = Template;
        SavedUmask = umask(022);
    }
    void TearDown() override
    {
        umask(SavedUmask);
        std::error_code Ignored;
        fs::remove_all(Root, Ignored);
    }

    // Every entry of Folder with its bytes and permission bits.
    static std::map<std::string, std::pair<std::string, mode_t>> Entries(const fs::path& Folder)
    {
        std::map<std::string, std::pair<std::string, mode_t>> Found;
        for (const fs::directory_entry& Entry : fs::directory_iterator(Folder)) {
            std::ifstream In(Entry.path(), std::ios::binary);
            std::ostringstream Bytes;
            Bytes << In.rdbuf();
            struct stat Info;
            EXPECT_EQ(lstat(Entry.path().c_str(), &Info), 0);
            Found[Entry.path().filename().string()] = {Bytes.str(), Info.st_mode & 07777};
        }
        return Found;
    }
};

// The files the pool makes ahead have no name: the folder shows none of them however many wait,
// and none after the stop. Each is a new file of its own with the bits asked for, writable, and
// made in the pool's folder; other bits get none.
TEST_F(PosixOutputs, FilesMadeAheadHaveNoName)
{
    int Folder = open(Root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(Folder, 0);
    UnnamedPool Pool;
    ASSERT_TRUE(StartUnnamedPool(Pool, Folder, 0640, O_WRONLY | O_TMPFILE | O_CLOEXEC));
    auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (bool Full = false; !Full && std::chrono::steady_clock::now() < Deadline;) {
        pthread_mutex_lock(&Pool.Lock);
        Full = Pool.Count == UnnamedAhead;
        pthread_mutex_unlock(&Pool.Lock);
        if (!Full)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(Entries(Root).empty());
    EXPECT_EQ(TakeUnnamed(Pool, Folder, 0600), -1);
    std::set<ino_t> Inodes;
    for (int I = 0; I < UnnamedAhead; ++I) {
        int Fd = TakeUnnamed(Pool, Folder, 0640);
        ASSERT_GE(Fd, 0) << "file " << I << " was not made ahead";
        struct stat Info;
        ASSERT_EQ(fstat(Fd, &Info), 0);
        EXPECT_TRUE(S_ISREG(Info.st_mode));
        EXPECT_EQ(Info.st_nlink, 0u);
        EXPECT_EQ(Info.st_size, 0);
        EXPECT_EQ(Info.st_mode & 07777, 0640u);
        Inodes.insert(Info.st_ino);
        if (I == 0) {
            ASSERT_EQ(write(Fd, "first", 5), 5);
            char Path[64];
            snprintf(Path, sizeof Path, "/proc/self/fd/%d", Fd);
            EXPECT_EQ(linkat(AT_FDCWD, Path, Folder, "FIRST.BIN", AT_SYMLINK_FOLLOW), 0);
        }
        close(Fd);
    }
    EXPECT_EQ(Inodes.size(), static_cast<size_t>(UnnamedAhead));
    StopUnnamedPool(Pool);
    std::map<std::string, std::pair<std::string, mode_t>> Expected = {{"FIRST.BIN", {"first", 0640}}};
    EXPECT_EQ(Entries(Root), Expected);
    close(Folder);
}

// Outputs made one after the other through files without a name, as a run of many files makes
// them: runs of one mode long enough for the pool to take over, a change of mode it has to
// follow, modes in turn, and a change of the output folder. Each output has its own bytes and
// the bits it was asked for, in the folder it was made for, and nothing else is there, while
// the platform (and its pool, with files waiting) is still alive.
TEST_F(PosixOutputs, ManyOutputsKeepTheirModesAndFolders)
{
    fs::create_directory(Root / "a");
    fs::create_directory(Root / "b");
    std::map<std::string, std::pair<std::string, mode_t>> Expected[2];
    PlatformPosix System(false);
    int InFolder = 0;
    ASSERT_EQ(System.SetOutputFolder((Root / "a").c_str()), IoOk);
    for (int I = 0; I < 110; ++I) {
        uint32_t Mode = I < 10 ? 0644 : I < 40 ? 0600 : I < 60 ? (I % 2 == 0 ? 0644 : 0755) : I < 90 ? 0700 : 0666;
        if (I == 80) {
            ASSERT_EQ(System.SetOutputFolder((Root / "b").c_str()), IoOk);
            InFolder = 1;
        }
        // Time for the pool's thread to make its files ahead, so that most outputs come from it.
        if (I % 10 == 3)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        char Name[32];
        snprintf(Name, sizeof Name, "F%03d.BIN", I);
        std::string Bytes = std::string(Name) + std::string(static_cast<size_t>(I * 37 % 300), static_cast<char>('a' + I % 26));
        SCOPED_TRACE(Name);
        bool Unnamed = true;
        FileHandle File;
        ASSERT_EQ(System.CreateTemporary(".uuvorn-1.part", Mode, Unnamed, File), IoOk);
        ASSERT_TRUE(Unnamed) << "this file system has no O_TMPFILE";
        ASSERT_EQ(System.Write(File, Bytes.data(), Bytes.size()), static_cast<long>(Bytes.size()));
        ASSERT_EQ(System.PlaceTemporary(File, ".uuvorn-1.part", Name, false), IoOk);
        ASSERT_TRUE(System.Close(File));
        Expected[InFolder][Name] = {Bytes, static_cast<mode_t>(Mode & ~022u)};
    }
    EXPECT_EQ(Entries(Root / "a"), Expected[0]);
    EXPECT_EQ(Entries(Root / "b"), Expected[1]);
}

}  // namespace
