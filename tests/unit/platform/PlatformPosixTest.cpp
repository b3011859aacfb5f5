// The POSIX platform on a real folder: the DOS date-times it gives files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>

#include "platform/PlatformPosix.h"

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

}  // namespace
