// The platform over the Win32 API, every name passed as UTF-16 (the W calls).
//
// Names of outputs come from the input and are code page 437 bytes, as on DOS; names from the
// command line (inputs, the output folder) are UTF-8. Outputs are reached through the full path
// of the output folder in its \\?\ form, so Windows takes each name exactly as given; the
// names it would otherwise open as a device or change are refused before they reach it.
// Console lines go to a console window as UTF-16 text, and to a file or pipe as the DOS
// program's bytes: code page 437 glyphs and CR LF.
#pragma once

#include <string>

#include "platform/BlockHeap.h"
#include "platform/Platform.h"

// Where standard output or standard error ends up. The platform writes to the standard
// handles; a test gives a target of its own to see what a console window would receive.
class ConsoleTarget {
public:
    virtual ~ConsoleTarget() = default;
    // True for a console window, which takes text; false for a file or a pipe, which take bytes.
    virtual bool ShowsText() = 0;
    virtual void WriteText(const char16_t* Text, size_t Count) = 0;
    virtual void WriteBytes(const char* Bytes, size_t Count) = 0;
};

// A standard handle as a console target.
class StandardTarget : public ConsoleTarget {
public:
    // Which is STD_OUTPUT_HANDLE or STD_ERROR_HANDLE.
    explicit StandardTarget(unsigned long Which);
    bool ShowsText() override;
    void WriteText(const char16_t* Text, size_t Count) override;
    void WriteBytes(const char* Bytes, size_t Count) override;

private:
    void* Handle;
    bool Console;
};

class PlatformWin32 : public Platform {
public:
    // The console is standard output and standard error.
    PlatformWin32();
    // The console goes to the given targets.
    PlatformWin32(ConsoleTarget& Out, ConsoleTarget& Err);
    ~PlatformWin32() override;

    void WriteLine(const char* Bytes, size_t Count) override;
    bool Utf8Console() override;
    bool ConsoleIsTerminal() override;
    void ConsoleToStandardError() override;
    int OpenStandardOutput(FileHandle& File) override;
    void WriteErrorLine(const char* Bytes, size_t Count) override;
    bool ErrorIsTerminal() override;
    const char* ErrorText(int Code) override;
    void ExpandInputName(const char* Name, ListVisitor Visit, void* Context) override;
    bool EntryExists(const char* Name) override;
    int OpenRead(const char* Name, FileHandle& File) override;
    int OpenStandardInput(FileHandle& File) override;
    bool StandardInputIsTerminal() override;
    bool IdentifyInput(const char* Name, FileIdentity& Id) override;
    bool IdentifyOpen(FileHandle File, FileIdentity& Id) override;
    int SetOutputFolder(const char* Folder) override;
    bool IdentifyEntry(const char* Name, FileIdentity& Id) override;
    int OpenOutputRead(const char* Name, FileHandle& File) override;
    int CreateReplacing(const char* Name, FileHandle& File) override;
    int CreateExclusive(const char* Name, FileHandle& File) override;
    long Read(FileHandle File, void* Bytes, size_t Count) override;
    long Write(FileHandle File, const void* Bytes, size_t Count) override;
    bool Close(FileHandle& File) override;
    void Erase(const char* Name) override;
    void ListFiles(const char* Prefix, ListVisitor Visit, void* Context) override;
    void SetFileTime(const char* Name, uint32_t DosTime) override;
    int CheckOutputName(const char* Name) override;
    int CreateTemporary(const char* TempName, uint32_t Mode, bool& Unnamed, FileHandle& File) override;
    int PlaceTemporary(FileHandle File, const char* TempName, const char* Name, bool Replace) override;
    int CreateReport(const char* Name, FileHandle& File) override;
    int PlaceReport(FileHandle& File) override;
    void DropReport(FileHandle& File) override;
    int StartTestMode(bool CheckWritable, bool WhenNeeded) override;
    void EndTestMode() override;
    uint64_t Milliseconds() override;
    bool InputSize(const char* Name, uint64_t& Size) override;
    ClockReading ReadClock() override;
    uint32_t Random(uint32_t Range) override;
    void* TakeBlock(size_t Size) override;
    void ReleaseBlock(void* Block, size_t Size) override;
    int64_t FreeHeap() override;

    // Writes what the console holds.
    void FlushConsole();

private:
    void AddBytes(const char* Bytes, size_t Count);
    // Removes the private folder and the report's new entry.
    void RemoveLeftBehind();
    // Ends the process with status 1 when the reader of a pipe written to has closed it.
    [[noreturn]] void EndOnClosedPipe();
    // The report's new entry and the name it takes at PlaceReport.
    std::u16string ReportEntry, ReportPath;
    int ReportId = -1;
    bool ReportHad = false;
    // The \\?\ path of an output name; false when Windows cannot hold the name.
    bool OutputPath(const char* Name, std::u16string& Path);
    // In test mode, IoOk when the output folder itself has no entry Name, IoExists for a file,
    // ERROR_DIRECTORY for a folder; IoOk outside test mode.
    int InOutputFolder(const char* Name);
    int CreateNew(const std::u16string& Path, FileHandle& File);
    void ListFolder(const std::u16string& Prefix, const char* Name, ListVisitor Visit, void* Context);

    StandardTarget StandardOut;
    StandardTarget StandardErr;
    ConsoleTarget* Out;
    ConsoleTarget* Err;
    std::u16string OutPrefix;    // the output folder's full \\?\ path with its final backslash
    std::u16string FinalFolder;  // the same folder as the system resolves it; "" = unknown
    // Test mode: OutPrefix and FinalFolder name the private folder, where every entry is
    // made; these keep the output folder, whose names stay taken. Testing false: unused.
    bool Testing = false;
    int OutFolderRefuses = IoOk;  // -t: the code every create gets where the real run could not make one
    std::u16string RealPrefix;
    std::u16string RealFinal;
    uint32_t RandomSeed = 0;
    BlockHeap Heap;
    size_t PendingCount = 0;
    char Pending[64 * 1024];  // console bytes not yet written to a file or pipe
    char ErrorWords[512];     // the last text of ErrorText
};
