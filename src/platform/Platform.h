// The seam between the decoder and the system it runs on.
//
// Everything the decoder takes from the outside world goes through one Platform object: the
// console, inputs, outputs in their folder, the directory listing, file times, the clock, the
// random source and the heap.
// PlatformPosix implements it over POSIX; the tests plug in an in-memory platform with a fixed
// clock and injected faults. This header includes no OS header, and nothing outside platform/
// needs one. The platform never prints: callers report from the message catalogue.
#pragma once

#include <cstddef>
#include <cstdint>

// An open file of the platform; -1 when nothing is open.
struct FileHandle {
    int Id = -1;
};

// Result codes of the open and create calls: 0 is success, anything else the system's reason.
constexpr int IoOk = 0;
constexpr int IoExists = 17;    // CreateExclusive: the name is taken
constexpr int IoFailed = 5;     // any other failure without a better code

struct ClockReading {
    int Month;       // 1..12
    int Day;         // 1..31
    int Hour;        // 0..23
    int Minute;      // 0..59
    int Second;      // 0..59
    int Hundredths;  // 0..99
};

// What tells one file from another: device and inode, or volume serial number and file index.
struct FileIdentity {
    uint64_t Device = 0;
    uint64_t Index = 0;
};

inline bool operator==(const FileIdentity& A, const FileIdentity& B)
{
    return A.Device == B.Device && A.Index == B.Index;
}

// Called once per entry found by ListFiles and per name found by ExpandInputName.
using ListVisitor = void (*)(void* Context, const char* Name, size_t Length);

// The work of a helper thread: runs once, on its own thread, and returns when done.
using ThreadEntry = void (*)(void* Context);

class Platform {
public:
    virtual ~Platform() = default;

    // Console: one call per line, without the line end; the platform adds it.
    virtual void WriteLine(const char* Bytes, size_t Count) = 0;
    // True when the console shows UTF-8 rather than code page 437.
    virtual bool Utf8Console() = 0;
    // True when the console is a terminal (a console window), which would act on control
    // characters in names; false for a file or a pipe, which take every byte as it is.
    virtual bool ConsoleIsTerminal() = 0;
    // From now on the console lines go to standard error, and ConsoleIsTerminal tells of it:
    // standard output carries decoded bytes.
    virtual void ConsoleToStandardError() = 0;
    // Standard error, for what is not part of the console report: one call per line.
    virtual void WriteErrorLine(const char* Bytes, size_t Count) = 0;
    // True when standard error is a terminal: its lines are then made safe as the console's.
    virtual bool ErrorIsTerminal() { return StatusIsTerminal(); }
    // The system's words for a result code of an open or a read.
    virtual const char* ErrorText(int Code) = 0;

    // Inputs. Their names are taken relative to the folder the program was started in.
    // Visits every input a command-line name stands for: the name itself where the shell
    // expands wildcards, else each match in name order (none when nothing matches).
    virtual void ExpandInputName(const char* Name, ListVisitor Visit, void* Context) = 0;
    // True when an entry of that name exists and is not a directory.
    virtual bool EntryExists(const char* Name) = 0;
    // Opens an existing file for reading.
    virtual int OpenRead(const char* Name, FileHandle& File) = 0;
    // Standard input, to be read like any other input.
    virtual int OpenStandardInput(FileHandle& File) = 0;
    // True when standard input is a terminal (a console window): nothing was piped in.
    virtual bool StandardInputIsTerminal() = 0;
    // The identity of the file Name names, following links; false when there is none.
    virtual bool IdentifyInput(const char* Name, FileIdentity& Id) = 0;
    // The identity of an open input; false when it is no regular file (a pipe, a terminal).
    virtual bool IdentifyOpen(FileHandle File, FileIdentity& Id) = 0;
    // Bytes read (0 at the end), or minus the system's result code on failure.
    virtual long Read(FileHandle File, void* Bytes, size_t Count) = 0;

    // Outputs and temporary files. Their names are relative to the output folder, which is the
    // start folder until SetOutputFolder names another.
    // IoOk, or the system's code when Folder is no folder that can be used.
    virtual int SetOutputFolder(const char* Folder) = 0;
    // Creates a file under Name, replacing a file or link of that name; never writes through a
    // link. Fails when Name is a directory.
    virtual int CreateReplacing(const char* Name, FileHandle& File) = 0;
    // Creates a new file under Name; IoExists when anything of that name is already there.
    virtual int CreateExclusive(const char* Name, FileHandle& File) = 0;
    // The identity of the entry Name itself (a link is not its target); false when none.
    virtual bool IdentifyEntry(const char* Name, FileIdentity& Id) = 0;
    // Standard output, to be written like an output (never closed). Take it only after
    // ConsoleToStandardError.
    virtual int OpenStandardOutput(FileHandle& File) = 0;
    // Bytes written, or -1 on failure.
    virtual long Write(FileHandle File, const void* Bytes, size_t Count) = 0;
    // Closes and forgets the handle; false when the data may not have reached the disk.
    virtual bool Close(FileHandle& File) = 0;
    // Opens a file of the output folder for reading (a temporary file being joined).
    virtual int OpenOutputRead(const char* Name, FileHandle& File) = 0;
    // Removes the file; errors are ignored.
    virtual void Erase(const char* Name) = 0;
    // Visits every regular file of the output folder whose name starts with Prefix.
    virtual void ListFiles(const char* Prefix, ListVisitor Visit, void* Context) = 0;
    // Gives a file a DOS packed date-time (date high, time low), read as local time. A value
    // whose fields are no date leaves the file alone.
    virtual void SetFileTime(const char* Name, uint32_t DosTime) = 0;

    // Final outputs are written to a temporary entry and take their name only when finished,
    // so that no run leaves a file of that name half-written.
    // IoOk when nothing stands under Name, IoExists when an entry stands there that
    // PlaceTemporary may replace (a file, a link), any other code when no output can take the
    // name (a folder).
    virtual int CheckOutputName(const char* Name) = 0;
    // Creates the temporary entry of a final output with the permission bits Mode, narrowed by
    // the umask (a system without them ignores Mode). When Unnamed is true on entry the
    // platform may make a file without a name in the output folder, and Unnamed tells whether
    // it did; otherwise the file is created exclusively under TempName (IoExists when taken).
    virtual int CreateTemporary(const char* TempName, uint32_t Mode, bool& Unnamed, FileHandle& File) = 0;
    // Gives the temporary entry made by CreateTemporary (File still open) the name Name: in
    // place of a file or link of that name when Replace is true, else only when nothing has
    // that name (IoExists otherwise). On failure the entry stays as it was.
    virtual int PlaceTemporary(FileHandle File, const char* TempName, const char* Name, bool Replace) = 0;

    // Whether a multi-part file's sections may be written straight to their places (SeekFile,
    // SetOpenMode, temporary entries open to read back), from which section size, and up to
    // which offset.
    struct PlacementLimits {
        bool Works = false;
        int64_t Minimum = 64 * 1024;
        int64_t Farthest = int64_t{1} << 40;
    };
    virtual PlacementLimits Placement() { return {}; }
    // Where the next Read or Write of File takes place, from its start: a multi-part file's
    // sections are written straight to their places in its temporary entry (which is open for
    // reading too) when the platform can. False when it cannot; that system's joins copy.
    virtual bool SeekFile(FileHandle, int64_t) { return false; }
    // Gives the open temporary entry File the permission bits Mode, narrowed by the umask, as
    // CreateTemporary would have: such an entry is made before its begin line is read.
    virtual bool SetOpenMode(FileHandle, uint32_t) { return false; }

    // The report (--report=FILE), named relative to the start folder as inputs are: a new entry
    // beside Name is made for writing, and takes the name only at PlaceReport, so that a run
    // that dies leaves neither a half report nor an emptied file (the platform removes the new
    // entry at the end and on a signal that ends the process). An entry of that name that is
    // no regular file (a device, a pipe) is opened for writing as it stands. A system without
    // reports keeps this default.
    virtual int CreateReport(const char*, FileHandle& File) { File.Id = -1; return IoFailed; }
    // Closes the report and gives it its name: in place of the file that stood there when
    // CreateReport was called, else only where nothing has the name. IoExists when an entry
    // took the name during the run (an output of the run): the new entry is then removed.
    // Another code when it could not be written out or renamed.
    virtual int PlaceReport(FileHandle& File) { return Close(File) ? IoOk : IoFailed; }
    // Closes the report and removes its new entry: what stood under its name stays.
    virtual void DropReport(FileHandle& File) { Close(File); }

    // Test mode (-t): a private folder is made (created exclusively in the system's folder for
    // temporary files) and from then on every create, rename, removal and time change of the
    // output folder happens in it instead, while the checks whether a name is taken see the
    // private folder first and then the output folder, so names are chosen as in a real run.
    // The output folder is never written. EndTestMode removes the private folder and all in it;
    // so does a signal that ends the process (SIGINT, SIGTERM, SIGHUP), before it ends it, and a
    // write to a closed pipe (SIGPIPE), which then ends the process with exit status 1.
    // -c uses the same private folder for what must wait (sections, a file that may become
    // the first part of a file posted in parts), so that nothing is made in the output folder;
    // only -t (CheckWritable) also refuses every create when the output folder could not take
    // it (no write permission), as the real run would fail there. With WhenNeeded the platform
    // may put off making the folder until the first entry is created (a run of single-part
    // files under -c then makes none); a create then fails with the reason it could not be made.
    // IoOk, or the system's code when no private folder could be made.
    virtual int StartTestMode(bool /*CheckWritable*/, bool /*WhenNeeded*/) { return IoFailed; }
    virtual void EndTestMode() {}

    // The status line of a long run: on standard error, only when it is a terminal.
    // True when standard error is a terminal.
    virtual bool StatusIsTerminal() { return false; }
    // Shows Text as the one status line, in place of the one shown before. Every console line
    // and error line erases it first, and so does EraseStatus.
    virtual void ShowStatus(const char*, size_t) {}
    virtual void EraseStatus() {}
    // Milliseconds of a clock that never goes back, from an arbitrary start.
    virtual uint64_t Milliseconds() { return 0; }
    // The size of the input Name, or of standard input when Name is null; false when it is no
    // regular file (a pipe, a terminal) or there is none.
    virtual bool InputSize(const char*, uint64_t&) { return false; }

    // The local date and time of day.
    virtual ClockReading ReadClock() = 0;
    // The next value of a fixed-seed pseudo-random sequence, 0 <= value < Range.
    virtual uint32_t Random(uint32_t Range) = 0;

    // Heap blocks of the run. TakeBlock never returns null: running out ends the process.
    virtual void* TakeBlock(size_t Size) = 0;
    virtual void ReleaseBlock(void* Block, size_t Size) = 0;
    // Free heap as the decoder counts it: a fixed budget minus what is taken.
    virtual int64_t FreeHeap() = 0;

    // Helper threads, at most HelperThreads at a time: StartThread runs Entry(Context) on a
    // thread of its own and JoinThread waits until every thread started has returned. False
    // when no thread can be started: the caller then does the work itself. A platform without
    // threads keeps these defaults.
    static constexpr int HelperThreads = 2;
    virtual bool StartThread(ThreadEntry, void*) { return false; }
    virtual void JoinThread() {}
};
