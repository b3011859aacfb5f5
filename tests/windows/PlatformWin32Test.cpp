// The Windows platform on the real system (under Wine on the build machine): the console's two
// forms through a target of the test's own, names on disk, identities, links at an output's
// name, wildcard expansion, file times and the output folder, each in a fresh folder.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/PlatformWin32.h"

namespace {

namespace fs = std::filesystem;

// What the console would have received, bytes and text, with the order of both streams.
struct ConsoleLog {
    std::string Events;  // "o" for each write to standard output, "e" for standard error
};

// Stands in for the real console or a redirected file. The Console flag answers ShowsText, and the
// two stores stay apart, so a test can tell which form the platform chose: UTF-16 text lands in
// Shown, raw bytes in Written.
class CaptureTarget : public ConsoleTarget {
public:
    CaptureTarget(bool Console, ConsoleLog& Log, char Tag) : Console(Console), Log(Log), Tag(Tag) {}
    bool ShowsText() override { return Console; }
    void WriteText(const char16_t* Text, size_t Count) override
    {
        Shown.append(Text, Count);
        Log.Events += Tag;
    }
    void WriteBytes(const char* Bytes, size_t Count) override
    {
        Written.append(Bytes, Count);
        Log.Events += Tag;
    }

    std::u16string Shown;
    std::string Written;

private:
    bool Console;
    // A reference, because the output and error targets of a test share one log; their tags then
    // interleave in the order the writes arrived. The log must outlive both targets.
    ConsoleLog& Log;
    char Tag;
};

// Passes the length along with the data, so an empty string is a valid line and gives a bare line
// end.
void Line(Platform& System, const std::string& Bytes)
{
    System.WriteLine(Bytes.data(), Bytes.size());
}

TEST(Win32Console, RedirectedLinesAreTheDosBytes)
{
    ConsoleLog Log;
    CaptureTarget Out(false, Log, 'o'), Err(false, Log, 'e');
    {
        // The inner scope ends the platform's life while both targets still exist. Its destructor
        // writes out what is still held, and the last check on Out depends on that.
        PlatformWin32 System(Out, Err);
        EXPECT_FALSE(System.Utf8Console());
        Line(System, "");
        Line(System, " \xFE caf\x82     txt");
        Line(System, "UU VORN \xC4 Complete!");
        EXPECT_EQ(Out.Written, "") << "a file or pipe takes the lines in large writes";
        System.FlushConsole();
        EXPECT_EQ(Out.Written, "\r\n \xFE caf\x82     txt\r\nUU VORN \xC4 Complete!\r\n");
        Line(System, "after the flush");
    }
    // The text is 15 characters and the line end 2, hence the 17 taken from the end.
    EXPECT_EQ(Out.Written.substr(Out.Written.size() - 17), "after the flush\r\n") << "written at the end";
    EXPECT_EQ(Err.Written, "");
}

TEST(Win32Console, ManyLinesKeepTheirOrder)
{
    ConsoleLog Log;
    CaptureTarget Out(false, Log, 'o'), Err(false, Log, 'e');
    std::string Want;
    {
        PlatformWin32 System(Out, Err);
        for (int I = 0; I < 5000; ++I) {
            std::string Text = "line " + std::to_string(I) + std::string(static_cast<size_t>(I % 97), 'x');
            Line(System, Text);
            Want += Text + "\r\n";
        }
        // One line far longer than the others, for the case where a single line may not fit into
        // the buffer at once. It has to come after the 5000 lines already held.
        std::string Long(200000, '\xDB');
        Line(System, Long);
        Want += Long + "\r\n";
    }
    // Compared inside EXPECT_TRUE so that a failure prints two sizes and not hundreds of thousands
    // of bytes.
    EXPECT_TRUE(Out.Written == Want) << Out.Written.size() << " bytes, " << Want.size() << " expected";
}

TEST(Win32Console, AConsoleWindowGetsUnicodeText)
{
    ConsoleLog Log;
    CaptureTarget Out(true, Log, 'o'), Err(true, Log, 'e');
    PlatformWin32 System(Out, Err);
    EXPECT_FALSE(System.Utf8Console()) << "the glyphs reach the platform as code page 437 bytes";
    Line(System, " \xFE caf\x82     txt");
    EXPECT_EQ(Out.Shown, u" ■ café     txt\r\n") << "shown at once, without a flush";
    Line(System, "UU VORN \xC4 Complete!");
    Line(System, "");
    // A long line in the text form: each of the 700 code page 437 bytes must become one UTF-16
    // unit, with nothing lost where the conversion might work in pieces.
    std::string Long(700, '\xB0');
    Line(System, Long);
    EXPECT_EQ(Out.Shown, u" ■ café     txt\r\nUU VORN ─ Complete!\r\n\r\n" + std::u16string(700, u'░') + u"\r\n");
    EXPECT_EQ(Out.Written, "") << "no bytes reach a console";
}

TEST(Win32Console, ErrorLinesFollowWhatStandardOutputHolds)
{
    ConsoleLog Log;
    CaptureTarget Out(false, Log, 'o'), Err(false, Log, 'e');
    PlatformWin32 System(Out, Err);
    Line(System, "first");
    // Error text is UTF-8, unlike the code page 437 bytes given to WriteLine: é is the two bytes
    // C3 A9 here and the single byte 82 there.
    std::string Error = "uuvorn: caf\xC3\xA9.uue: Access is denied";
    System.WriteErrorLine(Error.data(), Error.size());
    // No flush was asked for, so the error line itself must have pushed out the held line.
    // Otherwise an error could appear ahead of output that was produced before it.
    EXPECT_EQ(Out.Written, "first\r\n");
    EXPECT_EQ(Err.Written, Error + "\r\n") << "the command line's UTF-8, unchanged";
    ASSERT_FALSE(Log.Events.empty());
    EXPECT_EQ(Log.Events[0], 'o') << "standard output first: " << Log.Events;

    // The second pair has its own log and targets, so nothing from the redirected case mixes in.
    // Here the same UTF-8 bytes must arrive decoded as UTF-16.
    ConsoleLog WindowLog;
    CaptureTarget WindowOut(true, WindowLog, 'o'), WindowErr(true, WindowLog, 'e');
    PlatformWin32 Window(WindowOut, WindowErr);
    Window.WriteErrorLine(Error.data(), Error.size());
    EXPECT_EQ(WindowErr.Shown, u"uuvorn: café.uue: Access is denied\r\n");
}

TEST(Win32Console, ErrorTextIsOneLine)
{
    ConsoleLog Log;
    CaptureTarget Out(false, Log, 'o'), Err(false, Log, 'e');
    PlatformWin32 System(Out, Err);
    std::string Text = System.ErrorText(ERROR_FILE_NOT_FOUND);
    // Stops the test on an empty text, since back() below needs at least one character.
    ASSERT_FALSE(Text.empty());
    EXPECT_EQ(Text.find_first_of("\r\n"), std::string::npos) << Text;
    EXPECT_NE(Text.back(), '.') << Text;
}

// A file that can't be opened reads as an empty string, so comparing with non-empty text also
// proves that the file exists. Binary mode keeps line ends as they are on disk.
std::string ReadAll(const fs::path& Path)
{
    std::ifstream In(Path, std::ios::binary);
    std::ostringstream Text;
    Text << In.rdbuf();
    return Text.str();
}

// Goes round the platform, so a test can set up files without relying on the code it checks. An
// existing file is truncated, and the stream is closed on return, before the platform opens the
// same name.
void WriteAll(const fs::path& Path, const std::string& Bytes)
{
    std::ofstream Out(Path, std::ios::binary);
    Out << Bytes;
}

// Lists folders and links as well as files, but doesn't descend into subfolders. Names stay wide
// so that none is lost in a conversion.
std::vector<std::wstring> Entries(const fs::path& Folder)
{
    std::vector<std::wstring> Names;
    for (const fs::directory_entry& Entry : fs::directory_iterator(Folder))
        Names.push_back(Entry.path().filename().wstring());
    // A directory iterator promises no order, so the names are sorted to make comparisons
    // repeatable.
    std::sort(Names.begin(), Names.end());
    return Names;
}

// A fresh folder that is the current folder while the test runs; the platform is made in it.
class Win32Files : public testing::Test {
protected:
    fs::path Root;
    fs::path OldCwd;
    ConsoleLog Log;
    CaptureTarget Out{false, Log, 'o'};
    CaptureTarget Err{false, Log, 'e'};

    void SetUp() override
    {
        wchar_t Temp[MAX_PATH];
        ASSERT_GT(GetTempPathW(MAX_PATH, Temp), 0u);
        // The process id separates test programs running at the same time, and the tick count
        // separates runs that get the same id.
        Root = fs::path(Temp) / (L"uuvorn-win-" + std::to_wstring(GetCurrentProcessId()) + L"-"
                                 + std::to_wstring(GetTickCount64()));
        fs::create_directories(Root);
        // Must be read before the change below, or TearDown would have no way back.
        OldCwd = fs::current_path();
        fs::current_path(Root);
    }

    void TearDown() override
    {
        // Windows doesn't remove a folder that is a process's current one, so the test leaves it
        // first.
        fs::current_path(OldCwd);
        std::error_code Ignored;
        // The overload with an error code doesn't throw, so a file that can't be removed doesn't
        // fail the test.
        fs::remove_all(Root, Ignored);
    }

    // Creates Name with the given bytes through the platform.
    void Make(PlatformWin32& System, const char* Name, const std::string& Bytes, bool Replacing = false)
    {
        FileHandle File;
        // A failed ASSERT returns from this helper but not from the calling test, which then runs
        // on and reports its own failures as well.
        ASSERT_EQ(Replacing ? System.CreateReplacing(Name, File) : System.CreateExclusive(Name, File), IoOk) << Name;
        ASSERT_EQ(System.Write(File, Bytes.data(), Bytes.size()), static_cast<long>(Bytes.size()));
        ASSERT_TRUE(System.Close(File));
    }
};

TEST_F(Win32Files, DevicesAndChangedNamesAreNeverCreated)
{
    PlatformWin32 System(Out, Err);
    // Device names count in either case and with an extension too. Windows drops a final dot or
    // space, so "NAME." would end up as another file, NAME; and "?" is a wildcard, not a name
    // character.
    for (const char* Name : {"NUL", "nul.txt", "CON.TXT", "aux", "COM1.ZIP", "lpt1", "NAME.", "NAME ", "A?B"}) {
        FileHandle File;
        EXPECT_NE(System.CreateReplacing(Name, File), IoOk) << Name;
        EXPECT_EQ(File.Id, -1) << Name;
        EXPECT_NE(System.CreateExclusive(Name, File), IoOk) << Name;
        EXPECT_EQ(File.Id, -1) << Name;
    }
    EXPECT_TRUE(Entries(Root).empty()) << "nothing was made";
    // Begins with CON but is no device, so a check by prefix alone would wrongly refuse it.
    Make(System, "CONSOLE", "a file like any other");
    EXPECT_EQ(ReadAll(Root / "CONSOLE"), "a file like any other");
}

TEST_F(Win32Files, HighBytesAreCp437OnDisk)
{
    PlatformWin32 System(Out, Err);
    Make(System, "CAF\x82.TXT", "x");
    EXPECT_EQ(Entries(Root), std::vector<std::wstring>{L"CAF\u00E9.TXT"});
    std::vector<std::string> Listed;
    // The lambda captures nothing, so it can be passed as a plain function pointer; the vector
    // travels through the context argument.
    System.ListFiles("CAF", [](void* Context, const char* Name, size_t Length) {
        static_cast<std::vector<std::string>*>(Context)->emplace_back(Name, Length);
    }, &Listed);
    EXPECT_EQ(Listed, std::vector<std::string>{"CAF\x82.TXT"}) << "listed back in code page 437";
    // Input names come from the command line, as UTF-8.
    EXPECT_TRUE(System.EntryExists("CAF\xC3\xA9.TXT"));
    // Byte 82 on its own is not valid UTF-8, so the spelling that works for an output must not
    // find the file as an input.
    EXPECT_FALSE(System.EntryExists("CAF\x82.TXT"));
}

TEST_F(Win32Files, ListingSeesBothCasesAndOnlyFiles)
{
    PlatformWin32 System(Out, Err);
    WriteAll(Root / "unknown.007", "a");
    WriteAll(Root / "UNKNOWN.002", "b");
    // Shares the letters of the prefix but lacks its dot, so it must stay out of the list. The
    // folder below fits the prefix and is left out for being a folder.
    WriteAll(Root / "UNKNOWNX", "c");
    fs::create_directory(Root / "UNKNOWN.900");
    std::vector<std::string> Listed;
    System.ListFiles("UNKNOWN.", [](void* Context, const char* Name, size_t Length) {
        static_cast<std::vector<std::string>*>(Context)->emplace_back(Name, Length);
    }, &Listed);
    // The order of the listing is not part of what is checked. Sorting by byte puts capitals
    // first, which is why UNKNOWN.002 leads.
    std::sort(Listed.begin(), Listed.end());
    EXPECT_EQ(Listed, (std::vector<std::string>{"UNKNOWN.002", "unknown.007"}));
}

TEST_F(Win32Files, TheInputIsKnownUnderEveryName)
{
    PlatformWin32 System(Out, Err);
    WriteAll(Root / "IN.UUE", "input");
    WriteAll(Root / "OTHER.UUE", "other");
    FileIdentity Input, Entry, Open, Other;
    ASSERT_TRUE(System.IdentifyInput("IN.UUE", Input));
    ASSERT_TRUE(System.IdentifyEntry("IN.UUE", Entry));
    ASSERT_TRUE(System.IdentifyEntry("in.uue", Other)) << "names differ only in case: one file";
    EXPECT_TRUE(Other == Input);
    FileHandle File;
    ASSERT_EQ(System.OpenRead("IN.UUE", File), IoOk);
    ASSERT_TRUE(System.IdentifyOpen(File, Open));
    char Bytes[16];
    // The buffer is larger than the five bytes of "input": the first read returns a short count,
    // and the next returns 0 for the end of the file.
    EXPECT_EQ(System.Read(File, Bytes, sizeof Bytes), 5);
    EXPECT_EQ(System.Read(File, Bytes, sizeof Bytes), 0);
    EXPECT_TRUE(System.Close(File));
    EXPECT_TRUE(Input == Entry);
    EXPECT_TRUE(Input == Open);
    ASSERT_TRUE(System.IdentifyEntry("OTHER.UUE", Other));
    EXPECT_FALSE(Other == Input);
    EXPECT_FALSE(System.IdentifyInput("MISSING.UUE", Other));

    HANDLE ReadEnd, WriteEnd;
    ASSERT_TRUE(CreatePipe(&ReadEnd, &WriteEnd, nullptr, 0));
    // The raw handle is wrapped by hand; Windows handles carry 32 significant bits, so the
    // conversion to long loses nothing. The test made both ends and closes them itself.
    EXPECT_FALSE(System.IdentifyOpen(FileHandle{HandleToLong(ReadEnd)}, Other)) << "a pipe is no file";
    CloseHandle(ReadEnd);
    CloseHandle(WriteEnd);
}

TEST_F(Win32Files, StandardInputFromAPipeEndsWhenItsWriterCloses)
{
    PlatformWin32 System(Out, Err);
    HANDLE ReadEnd, WriteEnd;
    ASSERT_TRUE(CreatePipe(&ReadEnd, &WriteEnd, nullptr, 0));
    HANDLE Saved = GetStdHandle(STD_INPUT_HANDLE);
    ASSERT_TRUE(SetStdHandle(STD_INPUT_HANDLE, ReadEnd));
    DWORD Put = 0;
    ASSERT_TRUE(WriteFile(WriteEnd, "begin 644 x\r\n", 13, &Put, nullptr));
    // Must come before the reads. While a write end is open, even in this same process, the second
    // read would wait for more data and never return. The 13 bytes stay in the pipe until they are
    // read.
    CloseHandle(WriteEnd);
    FileHandle File;
    ASSERT_EQ(System.OpenStandardInput(File), IoOk);
    char Bytes[64];
    EXPECT_EQ(System.Read(File, Bytes, sizeof Bytes), 13) << "the bytes, with no translation";
    EXPECT_EQ(std::string(Bytes, 13), "begin 644 x\r\n");
    EXPECT_EQ(System.Read(File, Bytes, sizeof Bytes), 0) << "a closed pipe is the end, not a failure";
    FileIdentity Id;
    EXPECT_FALSE(System.IdentifyOpen(File, Id));
    System.Close(File);
    // The standard handle belongs to the whole process, so later tests would otherwise inherit the
    // finished pipe.
    SetStdHandle(STD_INPUT_HANDLE, Saved);
}

TEST_F(Win32Files, FoldersAreNoInputsAndStayWhenNamed)
{
    PlatformWin32 System(Out, Err);
    fs::create_directory(Root / "SUB");
    // A file inside shows whether the folder was left alone: one removed and made again would
    // still pass is_directory but would be empty.
    WriteAll(Root / "SUB" / "KEEP.TXT", "keep");
    EXPECT_FALSE(System.EntryExists("SUB"));
    FileHandle File;
    EXPECT_NE(System.OpenRead("SUB", File), IoOk);
    EXPECT_NE(System.CreateReplacing("SUB", File), IoOk);
    EXPECT_TRUE(fs::is_directory(Root / "SUB"));
    EXPECT_EQ(ReadAll(Root / "SUB" / "KEEP.TXT"), "keep");
}

TEST_F(Win32Files, ReplacingTakesReadOnlyFilesToo)
{
    PlatformWin32 System(Out, Err);
    WriteAll(Root / "RO.TXT", "old");
    ASSERT_TRUE(SetFileAttributesW((Root / "RO.TXT").c_str(), FILE_ATTRIBUTE_READONLY));
    FileHandle File;
    EXPECT_EQ(System.CreateExclusive("RO.TXT", File), IoExists);
    Make(System, "RO.TXT", "new", true);
    EXPECT_EQ(ReadAll(Root / "RO.TXT"), "new");
}

bool IsLink(const wchar_t* Name)
{
    // Asks about the name itself and doesn't follow a link. A missing name must be ruled out
    // first, because INVALID_FILE_ATTRIBUTES has every bit set, including the one for a reparse
    // point.
    DWORD Attributes = GetFileAttributesW(Name);
    return Attributes != INVALID_FILE_ATTRIBUTES && (Attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

TEST_F(Win32Files, ALinkAtAnOutputsNameIsReplacedNotFollowed)
{
    PlatformWin32 System(Out, Err);
    WriteAll(Root / "TARGET.TXT", "keep");
    fs::create_directory(Root / "REAL");
    WriteAll(Root / "REAL" / "INSIDE.TXT", "inside");
    DWORD Unprivileged = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
    // Wine 8 answers success and makes nothing; only a link that is there counts.
    if (!CreateSymbolicLinkW(L"OUT.TXT", L"TARGET.TXT", Unprivileged) || !IsLink(L"OUT.TXT"))
        GTEST_SKIP() << "this system makes no symbolic link (error " << GetLastError() << ")";
    // Links to folders need their own flag and may fail where file links work, so the result is
    // kept and the file part below still runs.
    bool FolderLink = CreateSymbolicLinkW(L"D.TXT", L"REAL", Unprivileged | SYMBOLIC_LINK_FLAG_DIRECTORY)
        && IsLink(L"D.TXT");

    FileHandle File;
    EXPECT_EQ(System.CreateExclusive("OUT.TXT", File), IoExists);
    Make(System, "OUT.TXT", "new", true);
    EXPECT_EQ(ReadAll(Root / "TARGET.TXT"), "keep") << "written through the link";
    EXPECT_FALSE(fs::is_symlink(Root / "OUT.TXT"));
    EXPECT_EQ(ReadAll(Root / "OUT.TXT"), "new");
    if (!FolderLink)
        GTEST_SKIP() << "no link to a folder (error " << GetLastError() << ")";
    Make(System, "D.TXT", "file", true);
    EXPECT_EQ(ReadAll(Root / "REAL" / "INSIDE.TXT"), "inside");
    // REAL must hold just its old file: had the folder link been followed, an output could have
    // appeared inside it.
    EXPECT_EQ(Entries(Root / "REAL"), std::vector<std::wstring>{L"INSIDE.TXT"});
    EXPECT_EQ(ReadAll(Root / "D.TXT"), "file");
}

TEST_F(Win32Files, AShortAliasIsNotTheFileOfThatName)
{
    PlatformWin32 System(Out, Err);
    WriteAll(Root / "longfilename.text", "long");
    wchar_t Short[MAX_PATH];
    DWORD Length = GetShortPathNameW(L"longfilename.text", Short, MAX_PATH);
    // When no short name exists, the call succeeds and returns the long one, so both outcomes mean
    // there is no alias to try. On a length of 0 the buffer isn't looked at.
    if (Length == 0 || std::wstring(Short) == L"longfilename.text")
        GTEST_SKIP() << "this file system makes no short names";
    std::string Name;
    for (const wchar_t* Unit = Short; *Unit != L'\0'; ++Unit)
        Name += static_cast<char>(*Unit);
    FileHandle File;
    EXPECT_NE(System.CreateReplacing(Name.c_str(), File), IoOk) << Name;
    System.Close(File);
    EXPECT_EQ(ReadAll(Root / "longfilename.text"), "long") << "replaced through its alias " << Name;
}

// Keeps the names in the order they were visited, unsorted, since that order is part of what the
// wildcard test checks.
std::vector<std::string> Expanded(PlatformWin32& System, const char* Pattern)
{
    std::vector<std::string> Names;
    System.ExpandInputName(Pattern, [](void* Context, const char* Name, size_t Length) {
        static_cast<std::vector<std::string>*>(Context)->emplace_back(Name, Length);
    }, &Names);
    return Names;
}

TEST_F(Win32Files, WildcardsExpandInNameOrder)
{
    for (const wchar_t* Name : {L"b.uue", L"A.uue", L"c.UUE", L"note.txt", L"\u65E5.uue"})
        WriteAll(Root / Name, "x");
    fs::create_directory(Root / "d.uue");
    fs::create_directory(Root / "sub");
    WriteAll(Root / "sub" / "y.uue", "y");
    WriteAll(Root / "sub" / "x.uue", "x");
    PlatformWin32 System(Out, Err);

    using Names = std::vector<std::string>;
    EXPECT_EQ(Expanded(System, "*.uue"), (Names{"A.uue", "b.uue", "c.UUE", "\xE6\x97\xA5.uue"}));
    // The question mark stands for one character, not one byte: the last name matches although its
    // first character takes three bytes in UTF-8. The extra parentheses keep the commas from
    // splitting the macro's arguments.
    EXPECT_EQ(Expanded(System, "?.uue"), (Names{"A.uue", "b.uue", "c.UUE", "\xE6\x97\xA5.uue"}));
    EXPECT_EQ(Expanded(System, "sub\\*.uue"), (Names{"sub\\x.uue", "sub\\y.uue"}));
    // The folder part comes back with the separator as it was typed, a slash here and a backslash
    // above.
    EXPECT_EQ(Expanded(System, "sub/?.uue"), (Names{"sub/x.uue", "sub/y.uue"}));
    EXPECT_EQ(Expanded(System, "none*.uue"), Names{}) << "no match visits nothing";
    EXPECT_EQ(Expanded(System, "d.u?e"), Names{}) << "a folder is no input";
    EXPECT_EQ(Expanded(System, "su?"), Names{});
    EXPECT_EQ(Expanded(System, "missing.uue"), Names{"missing.uue"}) << "a plain name is itself";
    EXPECT_TRUE(System.EntryExists("\xE6\x97\xA5.uue")) << "matches can be opened by the name given";
}

// The local fields of a file's modification time.
SYSTEMTIME LocalWriteTime(const fs::path& Path)
{
    // Starts as all zeros, so a file that can't be opened or read gives year 0, which no test
    // expects.
    SYSTEMTIME Local{};
    HANDLE Handle = CreateFileW(Path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    FILETIME Write;
    SYSTEMTIME Utc;
    // The time goes through UTC fields because the zone conversion then applies the summer time
    // rule of that date. FileTimeToLocalFileTime would use today's offset and could be an hour
    // off.
    if (Handle != INVALID_HANDLE_VALUE && GetFileTime(Handle, nullptr, nullptr, &Write) && FileTimeToSystemTime(&Write, &Utc))
        SystemTimeToTzSpecificLocalTime(nullptr, &Utc, &Local);
    CloseHandle(Handle);
    return Local;
}

uint32_t DosTime(unsigned Year, unsigned Month, unsigned Day, unsigned Hour, unsigned Minute, unsigned Second)
{
    // 2016-11-08 05:17:44 packs as year 36, month 11, day 8 (4968 hex) above hour 5, minute 17,
    // second 22 (2A36 hex). Seconds are halved, so odd ones lose one. Nothing is checked: month 13
    // or hour 24 still fits its bits, which the test of impossible dates relies on.
    return ((Year - 1980) << 25) | (Month << 21) | (Day << 16) | (Hour << 11) | (Minute << 5) | (Second / 2);
}

TEST_F(Win32Files, FileTimesAreLocalDosTimes)
{
    PlatformWin32 System(Out, Err);
    Make(System, "T.BIN", "t");
    System.SetFileTime("T.BIN", DosTime(2016, 11, 8, 5, 17, 44));
    SYSTEMTIME Set = LocalWriteTime(Root / "T.BIN");
    EXPECT_EQ(Set.wYear, 2016);
    EXPECT_EQ(Set.wMonth, 11);
    EXPECT_EQ(Set.wDay, 8);
    EXPECT_EQ(Set.wHour, 5);
    EXPECT_EQ(Set.wMinute, 17);
    EXPECT_EQ(Set.wSecond, 44);
    // make test-windows runs this in a zone with summer time, whose offset differs from now.
    System.SetFileTime("T.BIN", DosTime(2016, 7, 1, 12, 30, 0));
    Set = LocalWriteTime(Root / "T.BIN");
    EXPECT_EQ(Set.wMonth, 7);
    EXPECT_EQ(Set.wHour, 12) << "the offset must be the one in force on that date";
    EXPECT_EQ(Set.wMinute, 30);
    System.SetFileTime("T.BIN", DosTime(2004, 2, 29, 23, 59, 58));
    EXPECT_EQ(LocalWriteTime(Root / "T.BIN").wDay, 29) << "a leap day is a date";

    // The times still fit their fields but name no real moment: a 29 February outside a leap year,
    // a 30 February, month 13, hour 24, minute 60 and a seconds field of 30, meaning 60 seconds.
    // Each must leave the 2004 leap day set above in place.
    for (uint32_t NoDate : {DosTime(2003, 2, 29, 1, 0, 0), DosTime(2016, 2, 30, 1, 0, 0),
                            DosTime(2016, 13, 1, 1, 0, 0), DosTime(2016, 1, 1, 24, 0, 0),
                            DosTime(2016, 1, 1, 1, 60, 0), DosTime(2016, 1, 1, 1, 0, 0) | 30u}) {
        System.SetFileTime("T.BIN", NoDate);
        SYSTEMTIME Left = LocalWriteTime(Root / "T.BIN");
        EXPECT_EQ(Left.wYear, 2004) << "changed by " << std::hex << NoDate;
        EXPECT_EQ(Left.wDay, 29) << "changed by " << std::hex << NoDate;
    }
}

TEST_F(Win32Files, OutputsGoToTheOutputFolderAndInputsStayInTheStartFolder)
{
    fs::create_directory(Root / "out");
    WriteAll(Root / "IN.UUE", "in");
    PlatformWin32 System(Out, Err);
    EXPECT_NE(System.SetOutputFolder("IN.UUE"), IoOk) << "a file is no folder";
    EXPECT_NE(System.SetOutputFolder("missing"), IoOk);
    // Comes after the two refused folders, so it also shows that a failed attempt doesn't stop a
    // later one. The test ends here on failure, as every check below depends on the folder.
    ASSERT_EQ(System.SetOutputFolder("out"), IoOk);
    Make(System, "A.TXT", "a");
    EXPECT_EQ(ReadAll(Root / "out" / "A.TXT"), "a");
    EXPECT_FALSE(fs::exists(Root / "A.TXT"));
    EXPECT_TRUE(System.EntryExists("IN.UUE"));
    FileIdentity Id;
    EXPECT_FALSE(System.IdentifyEntry("IN.UUE", Id)) << "entries are looked up in the output folder";
    FileHandle File;
    ASSERT_EQ(System.OpenOutputRead("A.TXT", File), IoOk);
    char Byte = 0;
    EXPECT_EQ(System.Read(File, &Byte, 1), 1);
    EXPECT_EQ(Byte, 'a');
    // Closed before the erase, because Windows can refuse to delete a file that is still open.
    System.Close(File);
    System.Erase("A.TXT");
    EXPECT_FALSE(fs::exists(Root / "out" / "A.TXT"));
}

}  // namespace
