// The platform over POSIX: the console is standard output; inputs are named from the start
// folder, outputs live in the output folder, reached through its handle (openat and family)
// so that the working folder never changes; the heap count is kept here.
#pragma once

#include <cstdint>
#include <cstdio>
#include <sys/types.h>

#include "platform/BlockHeap.h"
#include "platform/Platform.h"
#include "platform/UnnamedPool.h"

// What the helper thread is to run; stays in place while it runs.
struct HelperStart {
    ThreadEntry Entry = nullptr;
    void* Context = nullptr;
};

class PlatformPosix : public Platform {
public:
    // Utf8 chooses how the two glyphs are written.
    explicit PlatformPosix(bool Utf8);
    ~PlatformPosix() override;

    void WriteLine(const char* Bytes, size_t Count) override;
    bool Utf8Console() override;
    bool ConsoleIsTerminal() override;
    void ConsoleToStandardError() override;
    int OpenStandardOutput(FileHandle& File) override;
    void WriteErrorLine(const char* Bytes, size_t Count) override;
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
    PlacementLimits Placement() override { return {true, 64 * 1024, int64_t{1} << 40}; }
    bool SeekFile(FileHandle File, int64_t Offset) override;
    bool SetOpenMode(FileHandle File, uint32_t Mode) override;
    int PlaceTemporary(FileHandle File, const char* TempName, const char* Name, bool Replace) override;
    int CreateReport(const char* Name, FileHandle& File) override;
    int PlaceReport(FileHandle& File) override;
    void DropReport(FileHandle& File) override;
    int StartTestMode(bool CheckWritable, bool WhenNeeded) override;
    void EndTestMode() override;
    bool StatusIsTerminal() override;
    void ShowStatus(const char* Text, size_t Count) override;
    void EraseStatus() override;
    uint64_t Milliseconds() override;
    bool InputSize(const char* Name, uint64_t& Size) override;
    ClockReading ReadClock() override;
    uint32_t Random(uint32_t Range) override;
    void* TakeBlock(size_t Size) override;
    void ReleaseBlock(void* Block, size_t Size) override;
    int64_t FreeHeap() override;
    bool StartThread(ThreadEntry Entry, void* Context) override;
    void JoinThread() override;

    // Writes what the console holds; false when some console line was not written whole.
    bool FlushConsole();

private:
    // Where the entries of the output folder are made, renamed and removed: the private
    // folder in test mode.
    // A private folder not made yet is no folder: nothing of the output folder is touched.
    int WriteFolder() const { return Private >= 0 ? Private : PrivateWanted ? -1 : OutFolder; }
    // Makes the private folder where one is wanted and not made yet: IoOk, or the system's code.
    int MakePrivateFolder();
    // In test mode, true when the output folder itself has an entry Name: its names stay taken.
    bool TakenInOutputFolder(const char* Name);
    // Closes and removes the report's new entry when it was never placed.
    void DropReportEntry();
    // A new file without a name in the folder of the outputs, made ahead or now; -1 on failure.
    int UnnamedFile(uint32_t Bits);

    bool Utf8;
    bool Terminal;  // the console (standard output, or error after ConsoleToStandardError) is a terminal
    FILE* Console;  // where the console lines go
    uint32_t RandomSeed = 0;
    BlockHeap Heap;
    int OutFolder;  // handle of the output folder, AT_FDCWD for the start folder
    int Private = -1;  // handle of the private folder of test mode, or -1
    bool PrivateWanted = false;  // test mode: the private folder is made (or is to be made at
                                 // the first create) and takes every write
    int OutFolderRefuses = IoOk;  // -t: the code every create gets where the real run could not make one
    int ReportFd = -1;            // the report's new entry, until PlaceReport
    bool ReportHad = false;       // a file stood under the report's name at the start
    FileIdentity ReportId;        // and this was it
    char ReportName[4096] = {};
    bool StatusShown = false;  // a status line stands on standard error
    int UnnamedFd = -1;    // the open temporary file that has no name yet, or -1
    int UnnamedWorks = -1;  // 1 when files without a name can be made and linked, 0 not, -1 untried
    uint32_t UnnamedMade = 0;  // files without a name this platform made itself
    UnnamedPool Pool;          // files without a name made ahead
    mode_t Umask;              // the process's umask, read when the platform is made
    HelperStart Starts[HelperThreads];
    uint64_t Helpers[HelperThreads] = {};  // the pthread_t of each helper thread running
    int HelpersRunning = 0;
};

// True when the locale of the environment uses UTF-8.
bool LocaleIsUtf8();
