#include "platform/PlatformWin32.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/Win32Names.h"

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows text is UTF-16");

namespace {

constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD LargestTransfer = DWORD{1} << 30;  // one ReadFile or WriteFile at most
constexpr size_t TextChunk = 256;                  // UTF-16 units handed to the console at once
// FileDispositionInfoEx of Windows 10, which the headers name only for newer targets.
constexpr auto DispositionInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);

const wchar_t* Wide(const std::u16string& Text)
{
    return reinterpret_cast<const wchar_t*>(Text.c_str());
}

// Windows keeps handles in 32 bits, so that they pass between 32- and 64-bit processes; the
// invalid handle is -1 either way.
HANDLE ToHandle(FileHandle File)
{
    return LongToHandle(File.Id);
}

// A system error as a result code; 17 is free on Windows, but means "exists" to the caller.
int ResultOf(DWORD Error)
{
    if (Error == ERROR_FILE_EXISTS || Error == ERROR_ALREADY_EXISTS)
        return IoExists;
    if (Error == ERROR_SUCCESS || Error == static_cast<DWORD>(IoExists))
        return IoFailed;
    return static_cast<int>(Error);
}

int Opened(HANDLE Handle, FileHandle& File)
{
    if (Handle == INVALID_HANDLE_VALUE) {
        File.Id = -1;
        return ResultOf(GetLastError());
    }
    File.Id = HandleToLong(Handle);
    return IoOk;
}

bool FromUtf8(const char* Text, std::u16string& Out)
{
    Out.clear();
    int Length = static_cast<int>(strlen(Text));
    if (Length == 0)
        return true;
    int Need = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, Text, Length, nullptr, 0);
    if (Need <= 0)
        return false;
    Out.resize(static_cast<size_t>(Need));
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, Text, Length,
                        reinterpret_cast<wchar_t*>(Out.data()), Need);
    return true;
}

void AppendUtf8(const wchar_t* Text, std::string& Out)
{
    int Length = static_cast<int>(wcslen(Text));
    if (Length == 0)
        return;
    int Need = WideCharToMultiByte(CP_UTF8, 0, Text, Length, nullptr, 0, nullptr, nullptr);
    if (Need <= 0)
        return;
    size_t At = Out.size();
    Out.resize(At + static_cast<size_t>(Need));
    WideCharToMultiByte(CP_UTF8, 0, Text, Length, Out.data() + At, Need, nullptr, nullptr);
}

// The full path of a folder in the \\?\ form, with its final backslash.
bool FolderPrefix(const std::u16string& Folder, std::u16string& Prefix)
{
    DWORD Need = GetFullPathNameW(Wide(Folder), 0, nullptr, nullptr);
    if (Need == 0)
        return false;
    std::u16string Full(Need, u'\0');
    DWORD Got = GetFullPathNameW(Wide(Folder), Need, reinterpret_cast<wchar_t*>(Full.data()), nullptr);
    if (Got == 0 || Got >= Need)
        return false;
    Full.resize(Got);
    if (Full.rfind(u"\\\\?\\", 0) == 0 || Full.rfind(u"\\\\.\\", 0) == 0)
        Prefix = Full;
    else if (Full.rfind(u"\\\\", 0) == 0)
        Prefix = u"\\\\?\\UNC\\" + Full.substr(2);
    else
        Prefix = u"\\\\?\\" + Full;
    if (Prefix.back() != u'\\')
        Prefix += u'\\';
    return true;
}


// What the system knows of the file at Path: the link itself, or with FollowLinks its target.
bool InfoOf(const wchar_t* Path, bool FollowLinks, BY_HANDLE_FILE_INFORMATION& Info)
{
    DWORD Flags = FILE_FLAG_BACKUP_SEMANTICS | (FollowLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    HANDLE Handle = CreateFileW(Path, FILE_READ_ATTRIBUTES, ShareAll, nullptr, OPEN_EXISTING, Flags, nullptr);
    if (Handle == INVALID_HANDLE_VALUE)
        return false;
    bool Known = GetFileInformationByHandle(Handle, &Info) != 0;
    CloseHandle(Handle);
    return Known;
}

FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& Info)
{
    return FileIdentity{Info.dwVolumeSerialNumber,
                        (static_cast<uint64_t>(Info.nFileIndexHigh) << 32) | Info.nFileIndexLow};
}

bool IsFolder(DWORD Attributes)
{
    return (Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && (Attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

// Marks the open entry for deletion: with the POSIX form the name goes at once, even while
// another program holds the file open; the classic form is the fallback.
bool DeleteOpen(HANDLE Handle, DWORD Attributes)
{
    FILE_DISPOSITION_INFO_EX Now{FILE_DISPOSITION_FLAG_DELETE | FILE_DISPOSITION_FLAG_POSIX_SEMANTICS
                                 | FILE_DISPOSITION_FLAG_IGNORE_READONLY_ATTRIBUTE};
    if (SetFileInformationByHandle(Handle, DispositionInfoEx, &Now, sizeof Now))
        return true;
    FILE_DISPOSITION_INFO Later{TRUE};
    if (SetFileInformationByHandle(Handle, FileDispositionInfo, &Later, sizeof Later))
        return true;
    if ((Attributes & FILE_ATTRIBUTE_READONLY) == 0)
        return false;
    // A read-only file is replaced like any other, as on POSIX.
    FILE_BASIC_INFO Basic{};
    Basic.FileAttributes = Attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
    if (Basic.FileAttributes == 0)
        Basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    return SetFileInformationByHandle(Handle, FileBasicInfo, &Basic, sizeof Basic)
        && SetFileInformationByHandle(Handle, FileDispositionInfo, &Later, sizeof Later);
}

// The final path of an open file or folder, as the system resolved it.
bool FinalPath(HANDLE Handle, std::u16string& Path)
{
    wchar_t Buffer[1024];
    DWORD Length = GetFinalPathNameByHandleW(Handle, Buffer, 1024, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (Length == 0 || Length >= 1024)
        return false;
    Path.assign(reinterpret_cast<const char16_t*>(Buffer), Length);
    return true;
}

// True when an entry opened as itself is the entry of that name in the output folder. Windows
// opens a link itself when asked (FILE_FLAG_OPEN_REPARSE_POINT); Wine opens what a POSIX
// symbolic link points to, and only the final path tells. FinalFolder empty: no check.
bool OpenedItself(HANDLE Handle, const std::u16string& FinalFolder, const std::u16string& Name)
{
    if (FinalFolder.empty())
        return true;
    std::u16string Opened;
    std::u16string Wanted = FinalFolder + Name;
    return FinalPath(Handle, Opened) && CompareStringOrdinal(Wide(Opened), -1, Wide(Wanted), -1, TRUE) == CSTR_EQUAL;
}

// The final path of a folder with its final backslash; empty when the system cannot tell.
std::u16string FinalFolderPath(const std::u16string& Prefix)
{
    std::u16string Path;
    HANDLE Folder = CreateFileW(Wide(Prefix), FILE_READ_ATTRIBUTES, ShareAll, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (Folder == INVALID_HANDLE_VALUE)
        return Path;
    if (!FinalPath(Folder, Path))
        Path.clear();
    CloseHandle(Folder);
    if (!Path.empty() && Path.back() != u'\\')
        Path += u'\\';
    return Path;
}

// True when the entry at Path is the one named Name itself (not the short 8.3 alias of a file
// with a longer name, nor what Wine shows for a POSIX link) and no real folder: an entry an
// output may replace.
bool Replaceable(const std::u16string& Path, const std::u16string& FinalFolder, const std::u16string& Name)
{
    WIN32_FIND_DATAW Found;
    HANDLE Find = FindFirstFileW(Wide(Path), &Found);
    if (Find == INVALID_HANDLE_VALUE)
        return false;
    FindClose(Find);
    if (CompareStringOrdinal(Found.cFileName, -1, Wide(Name), -1, TRUE) != CSTR_EQUAL)
        return false;
    HANDLE Handle = CreateFileW(Wide(Path), FILE_READ_ATTRIBUTES, ShareAll, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (Handle == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION Info;
    bool Result = GetFileInformationByHandle(Handle, &Info) && !IsFolder(Info.dwFileAttributes)
        && OpenedItself(Handle, FinalFolder, Name);
    CloseHandle(Handle);
    return Result;
}

// Removes the entry at Path itself (a file, or a link to a file or a folder), never what a link
// points to; a real folder stays. Name is the entry's name within its folder.
void RemoveEntry(const std::u16string& Path, const std::u16string& FinalFolder, const std::u16string& Name)
{
    WIN32_FIND_DATAW Found;
    HANDLE Find = FindFirstFileW(Wide(Path), &Found);
    if (Find == INVALID_HANDLE_VALUE)
        return;
    FindClose(Find);
    // The name may be only the short 8.3 alias of a file with a longer name: another file.
    if (CompareStringOrdinal(Found.cFileName, -1, Wide(Name), -1, TRUE) != CSTR_EQUAL)
        return;
    HANDLE Handle = CreateFileW(Wide(Path), DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, ShareAll,
                                nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
                                nullptr);
    if (Handle == INVALID_HANDLE_VALUE)
        return;
    // The decision is made on the object opened, which is the one deleted.
    BY_HANDLE_FILE_INFORMATION Info;
    if (GetFileInformationByHandle(Handle, &Info) && !IsFolder(Info.dwFileAttributes)
        && OpenedItself(Handle, FinalFolder, Name))
        DeleteOpen(Handle, Info.dwFileAttributes);
    CloseHandle(Handle);
}

bool IsLeapYear(unsigned Year)
{
    return (Year % 4 == 0 && Year % 100 != 0) || Year % 400 == 0;
}

// True when the fields of a DOS packed date-time name a real moment.
bool DosTimeIsDate(uint32_t DosTime)
{
    static constexpr unsigned MonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    unsigned Date = DosTime >> 16, Time = DosTime & 0xFFFF;
    unsigned Year = 1980 + (Date >> 9), Month = (Date >> 5) & 15, Day = Date & 31;
    if (Month < 1 || Month > 12 || Day < 1 || (Time >> 11) > 23 || ((Time >> 5) & 63) > 59 || (Time & 31) > 29)
        return false;
    unsigned Days = MonthDays[Month - 1] + (Month == 2 && IsLeapYear(Year) ? 1 : 0);
    return Day <= Days;
}

void WriteUnicodeLine(ConsoleTarget& Target, const char* Bytes, size_t Count)
{
    char16_t Chunk[TextChunk];
    size_t Used = 0;
    for (size_t I = 0; I < Count; ++I) {
        if (Used == TextChunk) {
            Target.WriteText(Chunk, Used);
            Used = 0;
        }
        Chunk[Used++] = Cp437ToUnicode(static_cast<unsigned char>(Bytes[I]));
    }
    if (Used + 2 > TextChunk) {
        Target.WriteText(Chunk, Used);
        Used = 0;
    }
    Chunk[Used++] = u'\r';
    Chunk[Used++] = u'\n';
    Target.WriteText(Chunk, Used);
}

bool NameBefore(const std::u16string& A, const std::u16string& B)
{
    // Name order as Windows lists a folder: letters alike in either case; ties by code unit.
    int Order = CompareStringOrdinal(Wide(A), -1, Wide(B), -1, TRUE);
    if (Order != CSTR_EQUAL)
        return Order == CSTR_LESS_THAN;
    return A < B;
}

}  // namespace

StandardTarget::StandardTarget(unsigned long Which) : Handle(GetStdHandle(Which)), Console(false)
{
    DWORD Mode;
    Console = Handle != nullptr && Handle != INVALID_HANDLE_VALUE && GetConsoleMode(Handle, &Mode) != 0;
}

bool StandardTarget::ShowsText()
{
    return Console;
}

void StandardTarget::WriteText(const char16_t* Text, size_t Count)
{
    while (Count > 0) {
        DWORD Put = 0;
        DWORD Want = static_cast<DWORD>(std::min<size_t>(Count, TextChunk));
        if (!WriteConsoleW(Handle, Text, Want, &Put, nullptr) || Put == 0)
            return;
        Text += Put;
        Count -= Put;
    }
}

void StandardTarget::WriteBytes(const char* Bytes, size_t Count)
{
    while (Count > 0) {
        DWORD Put = 0;
        DWORD Want = static_cast<DWORD>(std::min<size_t>(Count, LargestTransfer));
        if (!WriteFile(Handle, Bytes, Want, &Put, nullptr) || Put == 0)
            return;
        Bytes += Put;
        Count -= Put;
    }
}

PlatformWin32::PlatformWin32()
    : StandardOut(STD_OUTPUT_HANDLE), StandardErr(STD_ERROR_HANDLE), Out(&StandardOut), Err(&StandardErr)
{
    FolderPrefix(u".", OutPrefix);
    FinalFolder = FinalFolderPath(OutPrefix);
}

PlatformWin32::PlatformWin32(ConsoleTarget& Out, ConsoleTarget& Err)
    : StandardOut(STD_OUTPUT_HANDLE), StandardErr(STD_ERROR_HANDLE), Out(&Out), Err(&Err)
{
    FolderPrefix(u".", OutPrefix);
    FinalFolder = FinalFolderPath(OutPrefix);
}

PlatformWin32::~PlatformWin32()
{
    RemoveLeftBehind();
    FlushConsole();
}

void PlatformWin32::RemoveLeftBehind()
{
    EndTestMode();
    if (ReportId >= 0) {
        FileHandle Report{ReportId};
        Close(Report);
        DeleteFileW(Wide(ReportEntry));
        ReportId = -1;
    }
}

void PlatformWin32::EndOnClosedPipe()
{
    // A reader that closed its pipe (-c | head) ends the run as POSIX's SIGPIPE does: a
    // failure, and nothing the run made is left.
    RemoveLeftBehind();
    ExitProcess(1);
}

void PlatformWin32::AddBytes(const char* Bytes, size_t Count)
{
    if (PendingCount + Count > sizeof Pending)
        FlushConsole();
    if (Count > sizeof Pending) {
        Out->WriteBytes(Bytes, Count);
        return;
    }
    memcpy(Pending + PendingCount, Bytes, Count);
    PendingCount += Count;
}

void PlatformWin32::WriteLine(const char* Bytes, size_t Count)
{
    // A console shows each line as it comes; a file or pipe takes them in large writes.
    if (Out->ShowsText()) {
        WriteUnicodeLine(*Out, Bytes, Count);
        return;
    }
    AddBytes(Bytes, Count);
    AddBytes("\r\n", 2);
}

void PlatformWin32::FlushConsole()
{
    if (PendingCount > 0)
        Out->WriteBytes(Pending, PendingCount);
    PendingCount = 0;
}

bool PlatformWin32::Utf8Console()
{
    // The glyphs stay code page 437 bytes; a console window gets them as Unicode text.
    return false;
}

bool PlatformWin32::ConsoleIsTerminal()
{
    return Out->ShowsText();
}

void PlatformWin32::ConsoleToStandardError()
{
    FlushConsole();
    Out = Err;
}

int PlatformWin32::OpenStandardOutput(FileHandle& File)
{
    HANDLE Handle = GetStdHandle(STD_OUTPUT_HANDLE);
    if (Handle == nullptr || Handle == INVALID_HANDLE_VALUE) {
        File.Id = -1;
        return ERROR_INVALID_HANDLE;
    }
    File.Id = HandleToLong(Handle);
    return IoOk;
}

bool PlatformWin32::ErrorIsTerminal()
{
    return Err->ShowsText();
}

void PlatformWin32::WriteErrorLine(const char* Bytes, size_t Count)
{
    // The report on standard output comes first where both go to one place.
    FlushConsole();
    if (!Err->ShowsText()) {
        Err->WriteBytes(Bytes, Count);
        Err->WriteBytes("\r\n", 2);
        return;
    }
    // Error lines carry names from the command line, which are UTF-8.
    std::u16string Text;
    int Length = static_cast<int>(Count);
    int Need = Length > 0 ? MultiByteToWideChar(CP_UTF8, 0, Bytes, Length, nullptr, 0) : 0;
    if (Need > 0) {
        Text.resize(static_cast<size_t>(Need));
        MultiByteToWideChar(CP_UTF8, 0, Bytes, Length, reinterpret_cast<wchar_t*>(Text.data()), Need);
    }
    Text += u"\r\n";
    Err->WriteText(Text.data(), Text.size());
}

const char* PlatformWin32::ErrorText(int Code)
{
    wchar_t Words[256];
    DWORD Length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                  static_cast<DWORD>(Code), 0, Words, 256, nullptr);
    std::string Text;
    if (Length > 0) {
        Words[std::min<DWORD>(Length, 255)] = L'\0';
        AppendUtf8(Words, Text);
    }
    // Like strerror: one line, no final full stop.
    while (!Text.empty() && (Text.back() == '\r' || Text.back() == '\n' || Text.back() == ' ' || Text.back() == '.'))
        Text.pop_back();
    if (Text.empty())
        Text = "error " + std::to_string(Code);
    size_t Kept = std::min(Text.size(), sizeof ErrorWords - 1);
    memcpy(ErrorWords, Text.data(), Kept);
    ErrorWords[Kept] = '\0';
    return ErrorWords;
}

void PlatformWin32::ExpandInputName(const char* Name, ListVisitor Visit, void* Context)
{
    size_t Length = strlen(Name);
    // No Windows shell expands wildcards; the DOS program searched its argument itself.
    if (!HasWildcard(Name, Length)) {
        Visit(Context, Name, Length);
        return;
    }
    std::u16string Pattern;
    if (!FromUtf8(Name, Pattern))
        return;
    WIN32_FIND_DATAW Found;
    HANDLE Find = FindFirstFileW(Wide(Pattern), &Found);
    if (Find == INVALID_HANDLE_VALUE)
        return;
    std::vector<std::u16string> Matches;
    do {
        if ((Found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            Matches.emplace_back(reinterpret_cast<const char16_t*>(Found.cFileName));
    } while (FindNextFileW(Find, &Found));
    FindClose(Find);
    std::sort(Matches.begin(), Matches.end(), NameBefore);
    // Each match keeps the folder part the pattern was given with.
    std::string Folder(Name, FolderPartLength(Name, Length));
    for (const std::u16string& Match : Matches) {
        std::string Path = Folder;
        AppendUtf8(Wide(Match), Path);
        Visit(Context, Path.c_str(), Path.size());
    }
}

bool PlatformWin32::EntryExists(const char* Name)
{
    std::u16string Path;
    BY_HANDLE_FILE_INFORMATION Info;
    return FromUtf8(Name, Path) && !Path.empty() && InfoOf(Wide(Path), true, Info)
        && (Info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

int PlatformWin32::OpenRead(const char* Name, FileHandle& File)
{
    std::u16string Path;
    if (!FromUtf8(Name, Path)) {
        File.Id = -1;
        return ERROR_NO_UNICODE_TRANSLATION;
    }
    HANDLE Handle = CreateFileW(Wide(Path), GENERIC_READ, ShareAll, nullptr, OPEN_EXISTING,
                                FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (Handle == INVALID_HANDLE_VALUE) {
        DWORD Error = GetLastError();
        DWORD Attributes = GetFileAttributesW(Wide(Path));
        File.Id = -1;
        if (Attributes != INVALID_FILE_ATTRIBUTES && (Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            return ERROR_DIRECTORY;
        return ResultOf(Error);
    }
    return Opened(Handle, File);
}

int PlatformWin32::OpenStandardInput(FileHandle& File)
{
    HANDLE Handle = GetStdHandle(STD_INPUT_HANDLE);
    if (Handle == nullptr || Handle == INVALID_HANDLE_VALUE) {
        File.Id = -1;
        return ERROR_INVALID_HANDLE;
    }
    File.Id = HandleToLong(Handle);
    return IoOk;
}

bool PlatformWin32::StandardInputIsTerminal()
{
    // A console window answers GetConsoleMode; a file, a pipe and NUL do not.
    HANDLE Handle = GetStdHandle(STD_INPUT_HANDLE);
    DWORD Mode;
    return Handle != nullptr && Handle != INVALID_HANDLE_VALUE && GetConsoleMode(Handle, &Mode) != 0;
}

bool PlatformWin32::IdentifyInput(const char* Name, FileIdentity& Id)
{
    std::u16string Path;
    BY_HANDLE_FILE_INFORMATION Info;
    if (!FromUtf8(Name, Path) || Path.empty() || !InfoOf(Wide(Path), true, Info))
        return false;
    Id = IdentityOf(Info);
    return true;
}

bool PlatformWin32::IdentifyOpen(FileHandle File, FileIdentity& Id)
{
    HANDLE Handle = ToHandle(File);
    BY_HANDLE_FILE_INFORMATION Info;
    if (File.Id == -1 || GetFileType(Handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(Handle, &Info)
        || (Info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return false;
    Id = IdentityOf(Info);
    return true;
}

int PlatformWin32::SetOutputFolder(const char* Folder)
{
    std::u16string Path;
    if (!FromUtf8(Folder, Path))
        return ERROR_NO_UNICODE_TRANSLATION;
    DWORD Attributes = Path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(Wide(Path));
    if (Attributes == INVALID_FILE_ATTRIBUTES)
        return ResultOf(Path.empty() ? ERROR_PATH_NOT_FOUND : GetLastError());
    if ((Attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return ERROR_DIRECTORY;
    std::u16string Prefix;
    if (!FolderPrefix(Path, Prefix))
        return ResultOf(GetLastError());
    OutPrefix = Prefix;
    FinalFolder = FinalFolderPath(OutPrefix);
    return IoOk;
}

bool PlatformWin32::OutputPath(const char* Name, std::u16string& Path)
{
    size_t Length = strlen(Name);
    if (NameRefusedByWindows(Name, Length))
        return false;
    Path = OutPrefix;
    for (size_t I = 0; I < Length; ++I)
        Path += Cp437ToUnicode(static_cast<unsigned char>(Name[I]));
    return true;
}

bool PlatformWin32::IdentifyEntry(const char* Name, FileIdentity& Id)
{
    std::u16string Path;
    BY_HANDLE_FILE_INFORMATION Info;
    if (!OutputPath(Name, Path))
        return false;
    bool Found = InfoOf(Wide(Path), false, Info);
    if (!Found && Testing)
        Found = InfoOf(Wide(RealPrefix + Path.substr(OutPrefix.size())), false, Info);
    if (!Found)
        return false;
    Id = IdentityOf(Info);
    return true;
}

int PlatformWin32::OpenOutputRead(const char* Name, FileHandle& File)
{
    std::u16string Path;
    if (!OutputPath(Name, Path)) {
        File.Id = -1;
        return ERROR_INVALID_NAME;
    }
    int Result = Opened(CreateFileW(Wide(Path), GENERIC_READ, ShareAll, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr),
                        File);
    // A temporary file is read back only from itself, never through a link.
    if (Result == IoOk && !OpenedItself(ToHandle(File), FinalFolder, Path.substr(OutPrefix.size()))) {
        Close(File);
        return ERROR_CANT_ACCESS_FILE;
    }
    return Result;
}

int PlatformWin32::CreateReplacing(const char* Name, FileHandle& File)
{
    // Whatever stands under the name (a file, a link) is removed, and a new file is created
    // exclusively: nothing is ever written through a link. A new name costs one create.
    int Result = CreateExclusive(Name, File);
    if (Result != IoExists)
        return Result;
    // A folder of the output folder is never replaced, in a real run or a test.
    if (InOutputFolder(Name) == ERROR_DIRECTORY) {
        File.Id = -1;
        return IoExists;
    }
    std::u16string Path;
    OutputPath(Name, Path);
    RemoveEntry(Path, FinalFolder, Path.substr(OutPrefix.size()));
    return CreateNew(Path, File);
}

int PlatformWin32::CreateNew(const std::u16string& Path, FileHandle& File)
{
    return Opened(CreateFileW(Wide(Path), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr),
                  File);
}

int PlatformWin32::CreateExclusive(const char* Name, FileHandle& File)
{
    std::u16string Path;
    if (!OutputPath(Name, Path)) {
        File.Id = -1;
        return ERROR_INVALID_NAME;
    }
    if (InOutputFolder(Name) != IoOk) {
        File.Id = -1;
        return IoExists;
    }
    if (OutFolderRefuses != IoOk) {
        File.Id = -1;
        return OutFolderRefuses;
    }
    return CreateNew(Path, File);
}

namespace {

int CheckNameAt(const std::u16string& Path, const std::u16string& FinalFolder, const std::u16string& Name)
{
    if (GetFileAttributesW(Wide(Path)) == INVALID_FILE_ATTRIBUTES) {
        DWORD Error = GetLastError();
        return Error == ERROR_FILE_NOT_FOUND || Error == ERROR_PATH_NOT_FOUND ? IoOk : ResultOf(Error);
    }
    return Replaceable(Path, FinalFolder, Name) ? IoExists : ERROR_ACCESS_DENIED;
}

}  // namespace

int PlatformWin32::InOutputFolder(const char* Name)
{
    std::u16string Path;
    if (!Testing || !OutputPath(Name, Path))
        return IoOk;
    std::u16string Real = RealPrefix + Path.substr(OutPrefix.size());
    DWORD Attributes = GetFileAttributesW(Wide(Real));
    if (Attributes == INVALID_FILE_ATTRIBUTES)
        return IoOk;
    return (Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? ERROR_DIRECTORY : IoExists;
}

int PlatformWin32::CheckOutputName(const char* Name)
{
    std::u16string Path;
    if (!OutputPath(Name, Path))
        return ERROR_INVALID_NAME;
    int Result = CheckNameAt(Path, FinalFolder, Path.substr(OutPrefix.size()));
    if (Result != IoOk || !Testing)
        return Result;
    return CheckNameAt(RealPrefix + Path.substr(OutPrefix.size()), RealFinal, Path.substr(OutPrefix.size()));
}

int PlatformWin32::CreateTemporary(const char* TempName, uint32_t, bool& Unnamed, FileHandle& File)
{
    // Windows files have no permission bits, and no file without a name.
    Unnamed = false;
    return CreateExclusive(TempName, File);
}

int PlatformWin32::PlaceTemporary(FileHandle, const char* TempName, const char* Name, bool Replace)
{
    std::u16string From, To;
    if (!OutputPath(TempName, From) || !OutputPath(Name, To))
        return ERROR_INVALID_NAME;
    int Check = CheckOutputName(Name);
    if (Check == IoExists && Testing && !Replace)
        return IoExists;
    // Test mode: what the output folder holds has decided; the rename is the private folder's.
    if (Check == IoExists && Testing)
        Check = CheckNameAt(To, FinalFolder, To.substr(OutPrefix.size()));
    if (Check != IoOk && (Check != IoExists || !Replace))
        return Check == IoExists ? IoExists : Check;
    // The file is open for writing and shares deletion, so it can be renamed while open.
    DWORD Flags = Replace ? MOVEFILE_REPLACE_EXISTING : 0;
    if (MoveFileExW(Wide(From), Wide(To), Flags))
        return IoOk;
    DWORD Error = GetLastError();
    return Error == ERROR_ALREADY_EXISTS || Error == ERROR_FILE_EXISTS ? IoExists : ResultOf(Error);
}

long PlatformWin32::Read(FileHandle File, void* Bytes, size_t Count)
{
    HANDLE Handle = ToHandle(File);
    size_t Done = 0;
    Count = std::min<size_t>(Count, LargestTransfer);
    while (Done < Count) {
        DWORD Got = 0;
        if (!ReadFile(Handle, static_cast<char*>(Bytes) + Done, static_cast<DWORD>(Count - Done), &Got, nullptr)) {
            DWORD Error = GetLastError();
            // The writer of a pipe has closed it: that is its end.
            if (Error == ERROR_BROKEN_PIPE || Error == ERROR_HANDLE_EOF)
                break;
            return Done > 0 ? static_cast<long>(Done) : -ResultOf(Error);
        }
        if (Got == 0)
            break;
        Done += Got;
    }
    return static_cast<long>(Done);
}

long PlatformWin32::Write(FileHandle File, const void* Bytes, size_t Count)
{
    HANDLE Handle = ToHandle(File);
    size_t Done = 0;
    Count = std::min<size_t>(Count, LargestTransfer);
    while (Done < Count) {
        DWORD Put = 0;
        if (!WriteFile(Handle, static_cast<const char*>(Bytes) + Done, static_cast<DWORD>(Count - Done), &Put, nullptr)
            || Put == 0) {
            DWORD Error = GetLastError();
            // Windows says ERROR_NO_DATA for a pipe its reader closed; Wine, ERROR_PIPE_NOT_CONNECTED.
            if (Error == ERROR_NO_DATA || Error == ERROR_BROKEN_PIPE || Error == ERROR_PIPE_NOT_CONNECTED)
                EndOnClosedPipe();
            return Done > 0 ? static_cast<long>(Done) : -1;
        }
        Done += Put;
    }
    return static_cast<long>(Done);
}

bool PlatformWin32::Close(FileHandle& File)
{
    if (File.Id == -1)
        return true;
    bool Closed = CloseHandle(ToHandle(File)) != 0;
    File.Id = -1;
    return Closed;
}

void PlatformWin32::Erase(const char* Name)
{
    std::u16string Path;
    if (OutputPath(Name, Path))
        DeleteFileW(Wide(Path));
}

void PlatformWin32::ListFiles(const char* Prefix, ListVisitor Visit, void* Context)
{
    ListFolder(OutPrefix, Prefix, Visit, Context);
    if (Testing)
        ListFolder(RealPrefix, Prefix, Visit, Context);
}

void PlatformWin32::ListFolder(const std::u16string& Folder, const char* Prefix, ListVisitor Visit, void* Context)
{
    size_t PrefixLength = strlen(Prefix);
    std::u16string Pattern = Folder;
    for (size_t I = 0; I < PrefixLength; ++I)
        Pattern += Cp437ToUnicode(static_cast<unsigned char>(Prefix[I]));
    Pattern += u'*';
    WIN32_FIND_DATAW Found;
    HANDLE Find = FindFirstFileW(Wide(Pattern), &Found);
    if (Find == INVALID_HANDLE_VALUE)
        return;
    do {
        if ((Found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) != 0)
            continue;
        // Back to code page 437; a name the code page cannot write is none the decoder made.
        std::string Name;
        bool Representable = true;
        for (const wchar_t* Unit = Found.cFileName; *Unit != L'\0' && Representable; ++Unit) {
            unsigned char Byte;
            Representable = UnicodeToCp437(static_cast<char16_t>(*Unit), Byte);
            Name += static_cast<char>(Byte);
        }
        // The search also matches short 8.3 aliases; the long name must carry the prefix.
        // Letters compare in either case, as Windows compares names.
        bool Match = Representable && Name.size() >= PrefixLength;
        for (size_t I = 0; Match && I < PrefixLength; ++I) {
            char A = Name[I], B = Prefix[I];
            Match = A == B || ((A | 0x20) == (B | 0x20) && (A | 0x20) >= 'a' && (A | 0x20) <= 'z');
        }
        if (Match)
            Visit(Context, Name.c_str(), Name.size());
    } while (FindNextFileW(Find, &Found));
    FindClose(Find);
}

void PlatformWin32::SetFileTime(const char* Name, uint32_t DosTime)
{
    std::u16string Path;
    if (!DosTimeIsDate(DosTime) || !OutputPath(Name, Path))
        return;
    FILETIME Local, Utc;
    SYSTEMTIME LocalFields, UtcFields;
    // The offset from UTC is the one in force at that date, as mktime takes it on POSIX.
    if (!DosDateTimeToFileTime(static_cast<WORD>(DosTime >> 16), static_cast<WORD>(DosTime & 0xFFFF), &Local)
        || !FileTimeToSystemTime(&Local, &LocalFields)
        || !TzSpecificLocalTimeToSystemTime(nullptr, &LocalFields, &UtcFields)
        || !SystemTimeToFileTime(&UtcFields, &Utc))
        return;
    HANDLE Handle = CreateFileW(Wide(Path), FILE_WRITE_ATTRIBUTES, ShareAll, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (Handle == INVALID_HANDLE_VALUE)
        return;
    if (OpenedItself(Handle, FinalFolder, Path.substr(OutPrefix.size())))
        ::SetFileTime(Handle, nullptr, &Utc, &Utc);
    CloseHandle(Handle);
}

ClockReading PlatformWin32::ReadClock()
{
    SYSTEMTIME Now;
    GetLocalTime(&Now);
    return ClockReading{Now.wMonth, Now.wDay, Now.wHour, Now.wMinute, Now.wSecond > 59 ? 59 : Now.wSecond,
                        Now.wMilliseconds / 10};
}

uint32_t PlatformWin32::Random(uint32_t Range)
{
    // The same fixed-seed sequence as on POSIX.
    RandomSeed = RandomSeed * 134775813u + 1u;
    return static_cast<uint32_t>((static_cast<uint64_t>(RandomSeed) * Range) >> 32);
}

void* PlatformWin32::TakeBlock(size_t Size)
{
    void* Block = TakeHeapBlock(Heap, Size);
    if (Block == nullptr) {
        static constexpr char Words[] = "uuvorn: out of memory";
        WriteErrorLine(Words, sizeof Words - 1);
        exit(203);
    }
    return Block;
}

void PlatformWin32::ReleaseBlock(void* Block, size_t Size)
{
    ReleaseHeapBlock(Heap, Block, Size);
}

int64_t PlatformWin32::FreeHeap()
{
    return FreeHeapBytes(Heap);
}

int PlatformWin32::CreateReport(const char* Name, FileHandle& File)
{
    File.Id = -1;
    std::u16string Path;
    if (!FromUtf8(Name, Path))
        return ERROR_NO_UNICODE_TRANSLATION;
    DWORD Attributes = GetFileAttributesW(Wide(Path));
    ReportHad = Attributes != INVALID_FILE_ATTRIBUTES;
    if (ReportHad && (Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return ResultOf(ERROR_DIRECTORY);
    // A device (NUL, CON) takes the report as it comes: there is nothing to rename.
    // A device (NUL) may have no attributes: it is opened to be told.
    HANDLE Probe = CreateFileW(Wide(Path), 0, ShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
    bool Disk = Probe == INVALID_HANDLE_VALUE || GetFileType(Probe) == FILE_TYPE_DISK;
    if (Probe != INVALID_HANDLE_VALUE)
        CloseHandle(Probe);
    if (!Disk)
        return Opened(CreateFileW(Wide(Path), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr),
                      File);
    size_t Cut = Path.find_last_of(u"/\\:");
    std::u16string Folder = Cut == std::u16string::npos ? std::u16string() : Path.substr(0, Cut + 1);
    uint32_t Seed = GetCurrentProcessId() * 2654435761u ^ GetTickCount();
    for (int Attempt = 0; Attempt < 100; ++Attempt) {
        char Hex[16];
        snprintf(Hex, sizeof Hex, "%08x", static_cast<unsigned>(Seed + static_cast<uint32_t>(Attempt) * 7919u));
        std::u16string Entry = Folder + u".uuvorn-report-";
        for (const char* C = Hex; *C != '\0'; ++C)
            Entry += static_cast<char16_t>(*C);
        HANDLE Handle = CreateFileW(Wide(Entry), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (Handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS)
            continue;
        int Result = Opened(Handle, File);
        if (Result == IoOk) {
            ReportEntry = Entry;
            ReportPath = Path;
            ReportId = File.Id;
        }
        return Result;
    }
    return ResultOf(ERROR_FILE_EXISTS);
}

void PlatformWin32::DropReport(FileHandle& File)
{
    bool Entry = File.Id == ReportId && ReportId >= 0;
    Close(File);
    if (Entry) {
        DeleteFileW(Wide(ReportEntry));
        ReportEntry.clear();
        ReportId = -1;
    }
}

int PlatformWin32::PlaceReport(FileHandle& File)
{
    if (File.Id != ReportId || ReportId < 0)
        return Close(File) ? IoOk : IoFailed;
    ReportId = -1;
    int Result = Close(File) ? IoOk : IoFailed;
    if (Result == IoOk) {
        // Only a file that stood there at the start is replaced; one made meanwhile (an output
        // of the run) stays, and the report goes.
        DWORD Flags = ReportHad ? MOVEFILE_REPLACE_EXISTING : 0;
        if (!MoveFileExW(Wide(ReportEntry), Wide(ReportPath), Flags)) {
            DWORD Error = GetLastError();
            Result = Error == ERROR_ALREADY_EXISTS || Error == ERROR_FILE_EXISTS ? IoExists : ResultOf(Error);
        }
    }
    if (Result != IoOk)
        DeleteFileW(Wide(ReportEntry));
    ReportEntry.clear();
    return Result;
}

namespace {

// Removes the files of the private folder and the folder itself.
void RemovePrivateFolder(const std::u16string& Prefix)
{
    WIN32_FIND_DATAW Found;
    HANDLE Find = FindFirstFileW(Wide(Prefix + u"*"), &Found);
    if (Find != INVALID_HANDLE_VALUE) {
        do {
            std::u16string Name(reinterpret_cast<const char16_t*>(Found.cFileName));
            if (Name != u"." && Name != u"..")
                DeleteFileW(Wide(Prefix + Name));
        } while (FindNextFileW(Find, &Found));
        FindClose(Find);
    }
    RemoveDirectoryW(Wide(Prefix.substr(0, Prefix.size() - 1)));
}

// The console's Ctrl+C and close: the handler runs on a thread of its own, and reaches the
// private folder through the one piece of process-wide state of the program.
std::u16string* PrivateToRemove = nullptr;

BOOL WINAPI RemoveOnControl(DWORD)
{
    if (PrivateToRemove != nullptr)
        RemovePrivateFolder(*PrivateToRemove);
    return FALSE;  // the default handler ends the process
}

// Whether the user may add a file to the folder of Prefix (a \\?\ path with its final
// backslash), asked of the folder's security descriptor and the process's token, so that
// nothing is created to find out. True when it cannot be told: the real run will say.
bool MayAddFile(const std::u16string& Prefix)
{
    std::u16string Folder = Prefix;
    // "\\?\C:\" is the root, which keeps its backslash; any other folder is named without it.
    if (Folder.size() > 1 && Folder[Folder.size() - 2] != u':')
        Folder.pop_back();
    const SECURITY_INFORMATION Parts = OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    DWORD Needed = 0;
    GetFileSecurityW(Wide(Folder), Parts, nullptr, 0, &Needed);
    if (Needed == 0)
        return true;
    std::vector<char> Descriptor(Needed);
    if (!GetFileSecurityW(Wide(Folder), Parts, Descriptor.data(), Needed, &Needed))
        return true;
    HANDLE Token = nullptr, Impersonation = nullptr;
    bool Known = OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY | TOKEN_DUPLICATE, &Token)
                 && DuplicateToken(Token, SecurityImpersonation, &Impersonation);
    GENERIC_MAPPING Mapping = {FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE, FILE_ALL_ACCESS};
    DWORD Wanted = FILE_ADD_FILE;
    MapGenericMask(&Wanted, &Mapping);
    PRIVILEGE_SET Privileges;
    DWORD PrivilegesSize = sizeof Privileges, Granted = 0;
    BOOL Allowed = TRUE;
    Known = Known && AccessCheck(Descriptor.data(), Impersonation, Wanted, &Mapping, &Privileges, &PrivilegesSize,
                                 &Granted, &Allowed);
    if (Impersonation != nullptr)
        CloseHandle(Impersonation);
    if (Token != nullptr)
        CloseHandle(Token);
    return !Known || Allowed;
}

}  // namespace

int PlatformWin32::StartTestMode(bool CheckWritable, bool /*WhenNeeded*/)
{
    // The real run creates every entry in the output folder: where it could not, neither may this.
    int Refuses = CheckWritable && !MayAddFile(OutPrefix) ? ResultOf(ERROR_ACCESS_DENIED) : IoOk;
    wchar_t Base[MAX_PATH + 1];
    DWORD Length = GetTempPathW(MAX_PATH + 1, Base);
    if (Length == 0 || Length > MAX_PATH)
        return ResultOf(GetLastError());
    std::u16string Folder;
    // CreateDirectory fails on a name taken: the first free one is the run's own.
    DWORD Error = ERROR_ALREADY_EXISTS;
    uint32_t Seed = GetCurrentProcessId() * 2654435761u ^ GetTickCount();
    for (int Attempt = 0; Attempt < 100 && Error == ERROR_ALREADY_EXISTS; ++Attempt) {
        char Hex[16];
        snprintf(Hex, sizeof Hex, "%08x", static_cast<unsigned>(Seed + static_cast<uint32_t>(Attempt) * 7919u));
        Folder = std::u16string(reinterpret_cast<const char16_t*>(Base)) + u"uuvorn-test-";
        for (const char* C = Hex; *C != '\0'; ++C)
            Folder += static_cast<char16_t>(*C);
        Error = CreateDirectoryW(Wide(Folder), nullptr) ? ERROR_SUCCESS : GetLastError();
    }
    if (Error != ERROR_SUCCESS)
        return ResultOf(Error);
    std::u16string Prefix;
    if (!FolderPrefix(Folder, Prefix)) {
        RemoveDirectoryW(Wide(Folder));
        return ResultOf(GetLastError());
    }
    RealPrefix = OutPrefix;
    RealFinal = FinalFolder;
    OutPrefix = Prefix;
    FinalFolder = FinalFolderPath(OutPrefix);
    Testing = true;
    OutFolderRefuses = Refuses;
    PrivateToRemove = &OutPrefix;
    SetConsoleCtrlHandler(RemoveOnControl, TRUE);
    return IoOk;
}

void PlatformWin32::EndTestMode()
{
    if (!Testing)
        return;
    SetConsoleCtrlHandler(RemoveOnControl, FALSE);
    PrivateToRemove = nullptr;
    RemovePrivateFolder(OutPrefix);
    OutPrefix = RealPrefix;
    FinalFolder = RealFinal;
    Testing = false;
    OutFolderRefuses = IoOk;
}

uint64_t PlatformWin32::Milliseconds()
{
    return GetTickCount64();
}

bool PlatformWin32::InputSize(const char* Name, uint64_t& Size)
{
    HANDLE Handle = GetStdHandle(STD_INPUT_HANDLE);
    bool Opened = false;
    if (Name != nullptr) {
        std::u16string Path;
        if (!FromUtf8(Name, Path))
            return false;
        Handle = CreateFileW(Wide(Path), FILE_READ_ATTRIBUTES, ShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
        Opened = Handle != INVALID_HANDLE_VALUE;
    }
    LARGE_INTEGER Length;
    bool Known = Handle != INVALID_HANDLE_VALUE && GetFileType(Handle) == FILE_TYPE_DISK && GetFileSizeEx(Handle, &Length);
    if (Opened)
        CloseHandle(Handle);
    if (Known)
        Size = static_cast<uint64_t>(Length.QuadPart);
    return Known;
}
