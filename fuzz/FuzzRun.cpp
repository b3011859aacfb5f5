// A whole decoding run on arbitrary input bytes, against the in-memory platform.
//
// The first byte and the split points after it cut the rest into one to four inputs (one of
// them perhaps standard input, read a few bytes at a time perhaps); a run on those must print
// and write exactly what one run on their concatenation does. An input ends its last line, and
// a Ctrl-Z ends just the input that holds it, the line before it ending there, so the
// concatenation keeps each input up to its Ctrl-Z and a line end after its last line. MIME
// structure ends with its input too: an input that may hold some is run split only. The inputs are named
// "in/N", a name no output can take, so outputs never collide with them in one run and not in
// the other; a single input is named IN.UUE instead, which an output may well try to replace.
//
// The platform is watched while the run goes: which names are created, which handles are open,
// which writes and closes failed, and, for each join, which temporary files were read into which
// output. That makes "nothing lost" decidable where it matters:
//   - at a success line " ■ NAME" the output named is closed and none of its writes failed;
//   - at " ■ NAME (N)" it holds exactly the N temporary files it read, each as it was when its
//     section finished writing it, none of them damaged, and none of them still there;
//   - a temporary file is erased only once its bytes are in a closed, undamaged join output, or
//     when it was damaged itself, or reported as not decoded completely (a line of it was lost).
// (Later in the run a file of the input may legitimately reuse a deleted temporary name, so
// these checks belong to those moments, not to the end of the run.)
//
// FuzzRunFaults builds this file with FUZZ_RUN_FAULTS, on one input: the first two bytes choose a
// fault to inject (a create or close that fails, a full disk, a short input, a temporary file
// that vanishes or is cut short before its join) and where it strikes, or one of two changes
// that must change nothing: reads that return only a few bytes at a time (every line may then
// straddle a refill of the reader's block), and every lone line feed written as CR LF. For
// those two the run is compared with a plain run of the same input: same console, same files.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ConsoleForms.h"
#include "FuzzSupport.h"
#include "MemoryPlatform.h"
#include "app/RunDecoder.h"
#include "input/ArchiveInput.h"

#ifndef FUZZ_RUN_FAULTS
#define FUZZ_RUN_FAULTS 0
#endif

namespace {

constexpr const char* InputName = "IN.UUE";

// An input of a run: a file, or standard input when Name is "-".
struct RunInput {
    std::string Name;
    std::string Bytes;
};

// Names no output can take: the decoder never creates a name holding '/'.
bool IsSplitInputName(std::string_view Name)
{
    return Name.substr(0, 3) == "in/";
}

bool IsTempName(std::string_view Name)
{
    if (Name.size() != 12 || Name.substr(8) != ".TMP")
        return false;
    for (char C : Name.substr(0, 8))
        if (!((C >= '0' && C <= '9') || (C >= 'A' && C <= 'F')))
            return false;
    return true;
}

// Lower case, base padded to 8, a blank for the dot, extension padded to the full 12.
std::string ShownName(std::string_view Name)
{
    std::string Lower(Name);
    for (char& C : Lower)
        if (C >= 'A' && C <= 'Z')
            C = static_cast<char>(C - 'A' + 'a');
    size_t Dot = Lower.find('.');
    std::string Base = Lower.substr(0, Dot), Extension = Dot == std::string::npos ? "" : Lower.substr(Dot + 1);
    Base.resize(8, ' ');
    std::string Shown = Base + " " + Extension;
    Shown.resize(12, ' ');
    return Shown;
}

enum class Fault : uint8_t {
    None, FailCreate, DiskFull, FailClose, ShortInput, TempVanishes, TempCutShort, ShortReads, CrLf, Count
};

class WatchedPlatform : public MemoryPlatform {
public:
    struct TempRead {
        std::string Name;
        size_t BytesRead = 0;
    };
    struct Join {
        std::string Output;
        int OutputHandle = -1;
        bool Closed = false;
        bool ReadsTemps = false;  // opened (or tried to open) temporary files while open
        std::vector<TempRead> Temps;  // opened for reading while the output was open
    };
    // One per file created, in order: an output (a join when it reads temporary files while
    // open) or a section's temporary file. Only one is ever open for writing at a time.
    std::vector<Join> Joins;
    std::set<int> OpenHandles;
    std::map<int, std::string> Writers;          // handle -> name, for files open for writing
    std::map<int, std::pair<size_t, size_t>> TempReaders;  // handle -> (join, temp)
    std::map<std::string, bool> Damaged;         // a write or the close of this name failed
    std::map<std::string, std::string> Finished;  // bytes of each file when its writer closed
    std::set<std::string> SafelyJoined;          // temporary files whose bytes are in an output
    size_t CheckFailures = 0;                    // sections reported as failing their check
    size_t FailedCopiesErased = 0;               // temporary files erased on that account
    std::set<std::string> OpenedToRead;          // temporary files opened for reading since written

    Fault Inject = Fault::None;
    unsigned Strike = 0;  // which create, close or temporary file the fault hits (from 0)
    size_t ReadCap = SIZE_MAX;  // most bytes one read returns

    int CreateReplacing(const char* Name, FileHandle& Handle) override
    {
        if (InjectCreateFault(Handle))
            return 13;
        int Result = MemoryPlatform::CreateReplacing(Name, Handle);
        if (Result == IoOk)
            NoteWriter(Name, Handle);
        return Result;
    }

    int CreateExclusive(const char* Name, FileHandle& Handle) override
    {
        if (!Files.count(Name) && InjectCreateFault(Handle))
            return 13;
        int Result = MemoryPlatform::CreateExclusive(Name, Handle);
        if (Result == IoOk)
            NoteWriter(Name, Handle);
        return Result;
    }

    // Standard input stays open for the whole run and is never closed by the decoder.
    std::set<int> StandardHandles;

    int OpenStandardInput(FileHandle& Handle) override
    {
        int Result = MemoryPlatform::OpenStandardInput(Handle);
        if (Result == IoOk)
            StandardHandles.insert(Handle.Id);
        return Result;
    }

    int OpenRead(const char* Name, FileHandle& Handle) override
    {
        bool Temp = IsTempName(Name) && !Joins.empty() && !Joins.back().Closed;
        if (Temp) {
            InjectTempFault(Name);
            Joins.back().ReadsTemps = true;
        }
        int Result = MemoryPlatform::OpenRead(Name, Handle);
        if (Result != IoOk)
            return Result;
        FUZZ_CHECK(OpenHandles.insert(Handle.Id).second, Name);
        if (IsTempName(Name))
            OpenedToRead.insert(Name);
        if (Temp) {
            Joins.back().Temps.push_back(TempRead{Name, 0});
            TempReaders[Handle.Id] = {Joins.size() - 1, Joins.back().Temps.size() - 1};
        }
        return Result;
    }

    long Read(FileHandle Handle, void* Bytes, size_t Count) override
    {
        FUZZ_CHECK(OpenHandles.count(Handle.Id) || StandardHandles.count(Handle.Id), "read from a handle that is not open");
        long Got = MemoryPlatform::Read(Handle, Bytes, Count < ReadCap ? Count : ReadCap);
        auto Reader = TempReaders.find(Handle.Id);
        if (Got > 0 && Reader != TempReaders.end())
            Joins[Reader->second.first].Temps[Reader->second.second].BytesRead += static_cast<size_t>(Got);
        return Got;
    }

    long Write(FileHandle Handle, const void* Bytes, size_t Count) override
    {
        FUZZ_CHECK(OpenHandles.count(Handle.Id), "write to a handle that is not open");
        long Written = MemoryPlatform::Write(Handle, Bytes, Count);
        auto Writer = Writers.find(Handle.Id);
        FUZZ_CHECK(Writer != Writers.end(), "write to a file open for reading");
        if (Written != static_cast<long>(Count))
            Damaged[Writer->second] = true;
        return Written;
    }

    bool Close(FileHandle& Handle) override
    {
        int Id = Handle.Id;
        if (Id == -1 || StandardHandles.erase(Id) == 1)
            return MemoryPlatform::Close(Handle);
        FUZZ_CHECK(OpenHandles.erase(Id) == 1, "close of a handle that is not open");
        TempReaders.erase(Id);
        auto Writer = Writers.find(Id);
        bool Ok = MemoryPlatform::Close(Handle);
        if (Writer == Writers.end())
            return Ok;
        std::string Name = Writer->second;
        Writers.erase(Writer);
        if (Inject == Fault::FailClose && Closes++ == Strike)
            Ok = false;
        if (!Ok)
            Damaged[Name] = true;
        auto File = Files.find(Name);
        Finished[Name] = File == Files.end() ? std::string() : File->second.Bytes;
        if (!Joins.empty() && Joins.back().OutputHandle == Id) {
            Joins.back().Closed = true;
            if (!Damaged[Name])
                for (const TempRead& Temp : Joins.back().Temps)
                    if (!Damaged[Temp.Name] && Temp.BytesRead == Finished[Temp.Name].size())
                        SafelyJoined.insert(Temp.Name);
        }
        return Ok;
    }

    // A final output is written under a temporary entry and renamed when finished: what is known
    // of the entry is known of the name from then on.
    int PlaceTemporary(FileHandle Handle, const char* TempName, const char* Name, bool Replace) override
    {
        int Result = MemoryPlatform::PlaceTemporary(Handle, TempName, Name, Replace);
        if (Result != IoOk)
            return Result;
        std::string From = TempName, To = Name;
        for (Join& J : Joins)
            if (J.Output == From)
                J.Output = To;
        for (auto& [Id, Written] : Writers)
            if (Written == From)
                Written = To;
        auto Moved = [&From, &To](auto& Map) {
            auto Found = Map.find(From);
            if (Found == Map.end())
                return;
            auto Value = Found->second;
            Map.erase(Found);
            Map[To] = Value;
        };
        Moved(Damaged);
        Moved(Finished);
        return Result;
    }

    void Erase(const char* Name) override
    {
        // A section that lost a line (a damaged data line) is reported, then dropped.
        const std::string Failed = " * Failed to decode completely ";
        bool Reported = !Console.empty() && Console.back() == Failed + Name;
        // A message sent in parts is joined into a temporary file of its own: lines of the
        // inputs rather than decoded bytes. It may go once it has been read as an input (perhaps
        // only up to a Ctrl-Z, which ends it as it ends any input); it and
        // its parts may go when the join fails and the failure names the message (by its id,
        // not a file).
        bool Failure = !Console.empty() && Console.back().compare(0, Failed.size(), Failed) == 0;
        if ((JoinedMessage(Name) && (Failure || OpenedToRead.count(Name))) || (Failure && PartOfMessage(Name)))
            Reported = true;
        // A file that was closed empty held nothing to lose.
        auto Closed = Finished.find(Name);
        if (Closed != Finished.end() && Closed->second.empty())
            Reported = true;
        // Of two copies of a section, the one that failed its check goes (the other stays for
        // the join): one such file for each failure reported.
        if (IsTempName(Name) && Finished.count(Name) && Files.count(Name) && !Damaged[Name] && !SafelyJoined.count(Name)
            && !Reported && FailedCopiesErased < CheckFailures) {
            ++FailedCopiesErased;
            Reported = true;
        }
        if (IsTempName(Name) && Finished.count(Name) && Files.count(Name))
            FUZZ_CHECK(Damaged[Name] || SafelyJoined.count(Name) || Reported,
                       std::string("temporary file erased before its bytes were safe: ") + Name
                           + (Console.empty() ? std::string() : " (after \"" + Console.back() + "\")"));
        MemoryPlatform::Erase(Name);
    }

    // The reader's block of a quarter megabyte, fresh from the system on every run, cost more
    // than the run itself; one block of that exact size is kept from run to run instead (so a
    // read past its end is still caught), filled with a pattern so no run sees the last one's.
    void* TakeBlock(size_t Size) override
    {
        if (Size < LargeBlock || CachedBlock == nullptr || CachedSize != Size)
            return MemoryPlatform::TakeBlock(Size);
        Taken += static_cast<int64_t>(Size);
        ++Blocks;
        void* Block = CachedBlock;
        CachedBlock = nullptr;
        std::memset(Block, 0xBE, Size);
        return Block;
    }

    void ReleaseBlock(void* Block, size_t Size) override
    {
        if (Size < LargeBlock || CachedBlock != nullptr)
            return MemoryPlatform::ReleaseBlock(Block, Size);
        Taken -= static_cast<int64_t>(Size);
        --Blocks;
        CachedBlock = Block;
        CachedSize = Size;
    }

    void WriteLine(const char* Bytes, size_t Count) override
    {
        MemoryPlatform::WriteLine(Bytes, Count);
        std::string_view Line(Bytes, Count);
        if (Line.substr(0, 3) == " \xFE " && ConsoleForms::SuccessLine(Line))
            CheckSuccess(Line);
        if (Line.substr(0, 13) == " * CRC error " || Line.substr(0, 17) == " * Size mismatch ")
            ++CheckFailures;
    }

    // A temporary file that read temporary files while written and kept its name: a message
    // joined from its parts (a joined output takes its final name).
    bool JoinedMessage(const std::string& Name) const
    {
        for (auto J = Joins.rbegin(); J != Joins.rend(); ++J)
            if (J->Output == Name)
                return IsTempName(Name) && J->ReadsTemps;
        return false;
    }

    bool PartOfMessage(const std::string& Name) const
    {
        for (const Join& J : Joins)
            if (JoinedMessage(J.Output))
                for (const TempRead& Temp : J.Temps)
                    if (Temp.Name == Name)
                        return true;
        return false;
    }

private:
    static constexpr size_t LargeBlock = 64 * 1024;
    static inline void* CachedBlock = nullptr;
    static inline size_t CachedSize = 0;
    unsigned Creates = 0, Closes = 0, TempOpens = 0;

    void NoteWriter(const char* Name, FileHandle Handle)
    {
        FUZZ_CHECK(OpenHandles.insert(Handle.Id).second, Name);
        Writers[Handle.Id] = Name;
        Joins.push_back(Join{Name, Handle.Id, false, false, {}});
        Damaged[Name] = false;
        Finished.erase(Name);
        SafelyJoined.erase(Name);
        OpenedToRead.erase(Name);
    }

    bool InjectCreateFault(FileHandle& Handle)
    {
        if (Inject != Fault::FailCreate || Creates++ != Strike)
            return false;
        Handle.Id = -1;
        return true;
    }

    void InjectTempFault(const char* Name)
    {
        if ((Inject != Fault::TempVanishes && Inject != Fault::TempCutShort) || TempOpens++ != Strike)
            return;
        auto File = Files.find(Name);
        if (File == Files.end())
            return;
        if (Inject == Fault::TempVanishes)
            Files.erase(File);
        else
            File->second.Bytes.resize(File->second.Bytes.size() / 2);
    }

    // The output named by a success line is the last one created; it is closed and whole, and
    // for a join it holds exactly what its sections wrote, whose temporary files are gone.
    void CheckSuccess(std::string_view Line)
    {
        FUZZ_CHECK(!Joins.empty(), Line);
        const Join& Last = Joins.back();
        FUZZ_CHECK(Last.Closed, Line);
        FUZZ_CHECK(Line.substr(3, 12) == ShownName(Last.Output), Line);
        FUZZ_CHECK(!Damaged[Last.Output], "success line for an output that was not written whole: " + std::string(Line));
        auto Output = Files.find(Last.Output);
        FUZZ_CHECK(Output != Files.end(), Line);
        std::string_view Suffix = Line.substr(15);
        if (Suffix.empty()) {
            FUZZ_CHECK(Last.Temps.empty(), Line);
            return;
        }
        std::string Count = std::string(Suffix.substr(2, Suffix.size() - 3));
        FUZZ_CHECK(Count == std::to_string(Last.Temps.size()), Line);
        std::string Expected;
        for (const TempRead& Temp : Last.Temps) {
            FUZZ_CHECK(Finished.count(Temp.Name), "joined a temporary file this run did not write: " + Temp.Name);
            FUZZ_CHECK(!Damaged[Temp.Name], "joined a damaged section: " + Temp.Name);
            FUZZ_CHECK(Temp.BytesRead == Finished[Temp.Name].size(), "joined part of a section: " + Temp.Name);
            FUZZ_CHECK(Files.count(Temp.Name) == 0, "temporary file left after a complete join: " + Temp.Name);
            Expected += Finished[Temp.Name];
        }
        FUZZ_CHECK(Output->second.Bytes == Expected, "joined output differs from its sections: " + Last.Output);
    }
};

bool PlainName(std::string_view Name)
{
    return !Name.empty() && Name != "." && Name != ".." && Name.find('/') == std::string_view::npos
        && Name.find('\0') == std::string_view::npos && Name.find('\\') == std::string_view::npos
        && Name.find(':') == std::string_view::npos;
}

void CheckConsole(const std::vector<std::string>& Console)
{
    FUZZ_CHECK(Console.size() >= 6, "too few console lines");
    FUZZ_CHECK(Console[0].empty(), Console[0]);
    FUZZ_CHECK(Console[1] == "UU VORN v0.-3 (The Third Testing Version)", Console[1]);
    std::string_view Contact = Console[2];
    FUZZ_CHECK(ConsoleForms::TakePrefix(Contact, "      \xC4 To get DPMI and OS/2 versions mail ")
                   && Contact.size() > 2 && Contact.substr(Contact.size() - 2) == " \xC4",
               Console[2]);
    FUZZ_CHECK(Console[3].empty(), Console[3]);
    size_t Last = Console.size() - 1;
    FUZZ_CHECK(Console[Last] == "UU VORN \xC4 Complete!", Console[Last]);
    FUZZ_CHECK(Console[Last - 1].empty(), Console[Last - 1]);
    for (size_t I = 4; I < Last - 1; ++I) {
        const std::string& Line = Console[I];
        FUZZ_CHECK(Line.find("heap mismatch") == std::string::npos, "heap report: " + Line);
        FUZZ_CHECK(ConsoleForms::BodyLine(Line), "console line outside the catalogue: " + Line);
    }
}

// The console lines that make the exit status 1: a file not extracted whole and verified.
bool FailureLine(std::string_view Line)
{
    static constexpr std::string_view Failures[] = {
        "Can not create ", "Failed to decode completely ", "Internal error opening TMP file",
        "CRC error \xC4 ", "Size mismatch", "CRC mismatch of file ",
    };
    if (!ConsoleForms::TakePrefix(Line, " * "))
        return false;
    for (std::string_view Form : Failures)
        if (Line.substr(0, Form.size()) == Form)
            return true;
    return false;
}

bool NotFoundLine(std::string_view Line)
{
    return ConsoleForms::TakePrefix(Line, "File ") && Line.size() >= 10 && Line.substr(Line.size() - 10) == " not found";
}

// 1 when a file failed or an input could not be read; 0 when nothing failed and something was
// decoded. The console does not tell the rest: whether an encoding was met at all, and whether
// a "File is not terminated" line is about a single-part file (a failure) or a multi-part one
// (not); the comparison of split and joined runs covers those.
void CheckExitStatus(const WatchedPlatform& System, int Exit)
{
    FUZZ_CHECK(Exit == 0 || Exit == 1, "exit status " + std::to_string(Exit));
    bool Failed = false, Decoded = !System.Created.empty(), Unterminated = false;
    // The note of a Ctrl-Z that ended an input is no failure.
    for (const std::string& Line : System.ErrorLines)
        Failed = Failed || Line.find(": input ends at a Ctrl-Z at byte ") == std::string::npos;
    for (const std::string& Line : System.Console) {
        Failed = Failed || FailureLine(Line) || NotFoundLine(Line);
        Decoded = Decoded || (Line.substr(0, 3) == " \xFE " && ConsoleForms::SuccessLine(Line));
        Unterminated = Unterminated || Line.substr(0, 27) == " * File is not terminated (";
    }
    if (Failed)
        FUZZ_CHECK(Exit == 1, "exit status 0 after a failure");
    else if (Decoded && !Unterminated)
        FUZZ_CHECK(Exit == 0, "exit status 1 with no failure, after decoding");
}

constexpr std::string_view NothingFound = ": no encoded file found";

bool NothingFoundLine(std::string_view Line)
{
    return Line.size() >= NothingFound.size() && Line.substr(Line.size() - NothingFound.size()) == NothingFound;
}

constexpr std::string_view CtrlZNote = ": input ends at a Ctrl-Z at byte ";

// "uuvorn: NAME: input ends at a Ctrl-Z at byte N": byte N of that input is a Ctrl-Z with more
// than Ctrl-Z, CR, LF and NUL after it.
bool TrueCtrlZNote(std::string_view Line, const std::vector<RunInput>& Inputs)
{
    for (const RunInput& Input : Inputs) {
        std::string Head = "uuvorn: " + Input.Name + std::string(CtrlZNote);
        if (Line.substr(0, Head.size()) != Head)
            continue;
        std::string_view Digits = Line.substr(Head.size());
        if (Digits.empty() || Digits.size() > 12)
            return false;
        size_t At = 0;
        for (char C : Digits) {
            if (C < '0' || C > '9')
                return false;
            At = At * 10 + static_cast<size_t>(C - '0');
        }
        if (At >= Input.Bytes.size() || Input.Bytes[At] != 26)
            return false;
        for (size_t I = At + 1; I < Input.Bytes.size(); ++I) {
            char C = Input.Bytes[I];
            if (C != 26 && C != '\r' && C != '\n' && C != 0)
                return true;
        }
        return false;
    }
    return false;
}

// Whether an input's first bytes show a compressed stream or an archive.
bool IsPacked(const RunInput& Input)
{
    return LookForPackedForm(Input.Bytes.data(), Input.Bytes.size()) != PackedForm::None;
}

// Standard error holds only "uuvorn: NAME: reason" for an input that could not be read, the
// note of a Ctrl-Z that ended an input with more after it, and a
// run that met no encoding at all says so for each of its inputs, in their order, with nothing
// created and no success line.
void CheckStandardError(const WatchedPlatform& System, const std::vector<RunInput>& Inputs)
{
    size_t Nothing = 0, Notes = 0;
    for (const std::string& Line : System.ErrorLines) {
        Nothing += NothingFoundLine(Line) ? 1 : 0;
        if (Line.find(CtrlZNote) != std::string::npos) {
            FUZZ_CHECK(TrueCtrlZNote(Line, Inputs), "standard error: " + Line);
            ++Notes;
        }
    }
    if (Nothing > 0) {
        FUZZ_CHECK(Nothing == Inputs.size(), "\"no encoded file found\" not for every input");
        for (size_t I = 0; I < Inputs.size(); ++I)
            FUZZ_CHECK(System.ErrorLines[System.ErrorLines.size() - Inputs.size() + I]
                           == "uuvorn: " + Inputs[I].Name + std::string(NothingFound),
                       System.ErrorLines[System.ErrorLines.size() - Inputs.size() + I]);
        // A message sent in parts is kept part by part in temporary files, joined into another
        // to be read; when it holds no encoding either, those files are gone by now, and
        // nothing else was made.
        std::set<std::string> Message;
        for (const WatchedPlatform::Join& J : System.Joins)
            if (System.JoinedMessage(J.Output)) {
                Message.insert(J.Output);
                for (const WatchedPlatform::TempRead& Temp : J.Temps)
                    Message.insert(Temp.Name);
            }
        for (const std::string& Name : System.Created)
            FUZZ_CHECK(Message.count(Name) && System.Files.count(Name) == 0,
                       "\"no encoded file found\" after creating " + Name);
        for (const std::string& Line : System.Console)
            FUZZ_CHECK(!ConsoleForms::SuccessLine(Line), "\"no encoded file found\" after " + Line);
    }
    // A compressed or archive input may tell of its damage or of an encrypted entry, naming
    // itself, or an entry of it as NAME:ENTRY.
    size_t Packed = 0;
    for (const std::string& Line : System.ErrorLines)
        for (const RunInput& Input : Inputs)
            if (!NothingFoundLine(Line) && Line.find(CtrlZNote) == std::string::npos && IsPacked(Input)
                && Line.rfind("uuvorn: " + Input.Name + ":", 0) == 0) {
                ++Packed;
                break;
            }
    if (!FUZZ_RUN_FAULTS)
        FUZZ_CHECK(System.ErrorLines.size() == Nothing + Packed + Notes, "standard error: " + System.ErrorLines.front());
    for (const std::string& Line : System.ErrorLines) {
        bool Known = false;
        for (const RunInput& Input : Inputs)
            Known = Known || Line.substr(0, 10 + Input.Name.size()) == "uuvorn: " + Input.Name + ": " ||
                    (IsPacked(Input) && Line.rfind("uuvorn: " + Input.Name + ":", 0) == 0);
        FUZZ_CHECK(Known, "standard error: " + Line);
    }
}

// One run on Inputs, with every invariant checked; returns the exit status.
int RunChecked(WatchedPlatform& System, const std::vector<RunInput>& Inputs)
{
    std::vector<const char*> Arguments;
    for (const RunInput& Input : Inputs) {
        if (Input.Name == "-")
            System.StandardInput = Input.Bytes;
        else
            System.Files[Input.Name].Bytes = Input.Bytes;
        Arguments.push_back(Input.Name.c_str());
    }
    int Exit = RunProgram(System, static_cast<int>(Arguments.size()), Arguments.data());

    // FUZZ_PRINT=1 shows the console and the files of each run, to study a saved input.
    static const bool Print = std::getenv("FUZZ_PRINT") != nullptr;
    if (Print) {
        std::fprintf(stderr, "---- run on");
        for (const RunInput& Input : Inputs)
            std::fprintf(stderr, " %s (%zu bytes)", Input.Name.c_str(), Input.Bytes.size());
        std::fprintf(stderr, ": exit %d\n%s", Exit, System.ConsoleText().c_str());
        for (const std::string& Line : System.ErrorLines)
            std::fprintf(stderr, "  stderr: %s\n", Line.c_str());
        for (const auto& [Name, File] : System.Files)
            std::fprintf(stderr, "  file %s: %zu bytes\n", Name.c_str(), File.Bytes.size());
    }
    FUZZ_CHECK(System.Taken == 0 && System.Blocks == 0, "heap balance: " + std::to_string(System.Taken) + " bytes in "
                   + std::to_string(System.Blocks) + " blocks still taken");
    FUZZ_CHECK(System.OpenHandles.empty(), "a file is still open at the end of the run");
    for (const std::string& Name : System.Created)
        FUZZ_CHECK(PlainName(Name), "created a name that is not plain: " + Name);
    for (const RunInput& Input : Inputs) {
        if (Input.Name == "-") {
            FUZZ_CHECK(System.StandardInput == Input.Bytes, "standard input was changed");
            continue;
        }
        auto Kept = System.Files.find(Input.Name);
        FUZZ_CHECK(Kept != System.Files.end() && Kept->second.Bytes == Input.Bytes, "the input was changed: " + Input.Name);
    }
    CheckConsole(System.Console);
    CheckStandardError(System, Inputs);
    CheckExitStatus(System, Exit);
    return Exit;
}

std::map<std::string, MemoryPlatform::File> Outputs(const WatchedPlatform& System)
{
    std::map<std::string, MemoryPlatform::File> Files;
    for (const auto& [Name, File] : System.Files)
        if (Name != InputName && !IsSplitInputName(Name))
            Files.emplace(Name, File);
    return Files;
}

// The same console, exit status and files, the inputs aside.
void CheckSameOutcome(const WatchedPlatform& Plain, int PlainExit, const WatchedPlatform& Changed, int ChangedExit)
{
    FUZZ_CHECK(Plain.Console.size() == Changed.Console.size(), "a different number of console lines");
    for (size_t I = 0; I < Plain.Console.size(); ++I)
        FUZZ_CHECK(Plain.Console[I] == Changed.Console[I], "console line differs: " + Plain.Console[I] + " / " + Changed.Console[I]);
    // A run that found nothing names each of its inputs, which the split run has more of.
    // The note of a Ctrl-Z names a place in one input, which the other run's inputs put
    // elsewhere or cut off; CheckStandardError holds each note to its input.
    auto Problems = [](const WatchedPlatform& System, bool& Nothing) {
        std::vector<std::string> Lines;
        Nothing = false;
        for (const std::string& Line : System.ErrorLines) {
            if (NothingFoundLine(Line))
                Nothing = true;
            else if (Line.find(CtrlZNote) == std::string::npos)
                Lines.push_back(Line);
        }
        return Lines;
    };
    bool PlainNothing, ChangedNothing;
    FUZZ_CHECK(Problems(Plain, PlainNothing) == Problems(Changed, ChangedNothing), "standard error differs");
    FUZZ_CHECK(PlainNothing == ChangedNothing, "\"no encoded file found\" in one run only");
    FUZZ_CHECK(PlainExit == ChangedExit, "exit status differs: " + std::to_string(PlainExit) + " / " + std::to_string(ChangedExit));
    std::map<std::string, MemoryPlatform::File> A = Outputs(Plain), B = Outputs(Changed);
    auto From = A.begin(), To = B.begin();
    for (; From != A.end() && To != B.end(); ++From, ++To) {
        FUZZ_CHECK(From->first == To->first, "different files: " + From->first + " / " + To->first);
        FUZZ_CHECK(From->second.Bytes == To->second.Bytes && From->second.DosTime == To->second.DosTime,
                   "file differs: " + From->first);
    }
    FUZZ_CHECK(From == A.end() && To == B.end(), "a different number of files");
}

std::string WithCrLf(std::string_view Input)
{
    std::string Out;
    for (size_t I = 0; I < Input.size(); ++I) {
        if (Input[I] == '\n' && (I == 0 || Input[I - 1] != '\r'))
            Out += '\r';
        Out += Input[I];
    }
    return Out;
}

// The one stream a run on Parts reads: each part up to its first Ctrl-Z, and a line end after
// its last line (a carriage return before a Ctrl-Z becomes one CR LF, so a line feed at the
// start of the next part stays a line of its own). Outside mailboxes and MIME, read by lines,
// every Ctrl-Z ends its input, with filler after it or not.
std::string JoinedStream(const std::vector<RunInput>& Parts)
{
    std::string Joined;
    for (const RunInput& Part : Parts) {
        size_t CtrlZ = Part.Bytes.find('\x1A');
        Joined += Part.Bytes.substr(0, CtrlZ);
        // An input ends its last line; a carriage return there still takes the line feed that
        // starts the next input, unless a Ctrl-Z ended the input.
        bool Open = !Joined.empty() && Joined.back() != '\n' && (Joined.back() != '\r' || CtrlZ != std::string::npos);
        if (Open)
            Joined += '\n';
    }
    return Joined;
}

// Whether Text may hold lines read raw: a yEnc keyword line, or a transfer encoding of 8bit or
// binary (matched in any case, wherever it stands).
bool MayHoldRawLines(std::string_view Text)
{
    if (Text.find("=y") != std::string_view::npos)
        return true;
    std::string Lower(Text);
    for (char& C : Lower)
        if (C >= 'A' && C <= 'Z')
            C = static_cast<char>(C - 'A' + 'a');
    return Lower.find("8bit") != std::string::npos || Lower.find("binary") != std::string::npos;
}

// Whether a Ctrl-Z in Text may be a character of its line: in a mailbox (an input that starts
// with a From line) or once a MIME field has been met, where the decoder alone knows which.
bool MayHoldTextCtrlZ(const std::vector<RunInput>& Parts)
{
    for (const RunInput& Part : Parts) {
        if (Part.Bytes.substr(0, 5) == "From ")
            return true;
        std::string Lower(Part.Bytes);
        for (char& C : Lower)
            if (C >= 'A' && C <= 'Z')
                C = static_cast<char>(C - 'A' + 'a');
        if (Lower.find("content-") != std::string::npos)
            return true;
    }
    return false;
}

// MIME structure (a header block, a multipart, a body) ends with the input that holds it, as a
// message saved to a file of its own does: cut into several inputs, such a message is not what
// the one joined stream holds. Only a Content- field opens one.
bool MayHoldMimeStructure(std::string_view Text)
{
    std::string Lower(Text);
    for (char& C : Lower)
        if (C >= 'A' && C <= 'Z')
            C = static_cast<char>(C - 'A' + 'a');
    return Lower.find("content-") != std::string::npos;
}

// An input is told compressed or an archive by its first bytes: cut elsewhere, the same bytes
// may start an input that is, or no longer start one.
bool MayBePacked(const std::vector<RunInput>& Parts, std::string_view Body)
{
    if (LookForPackedForm(Body.data(), Body.size()) != PackedForm::None)
        return true;
    for (const RunInput& Part : Parts)
        if (LookForPackedForm(Part.Bytes.data(), Part.Bytes.size()) != PackedForm::None)
            return true;
    return false;
}

// The layout of FuzzRun's data: a byte of choices, a 16-bit split point for each input after
// the first, then the bytes the inputs share out.
//   bits 0-1  inputs, less one
//   bits 2-4  the input that is standard input, when below the count
//   bits 5-7  how many bytes a read of the split run returns at most (an index into ReadCaps)
constexpr size_t ReadCaps[8] = {SIZE_MAX, SIZE_MAX, SIZE_MAX, SIZE_MAX, 1, 3, 16, 61};

void RunSplit(const uint8_t* Data, size_t Size)
{
    uint8_t Choices = Size > 0 ? Data[0] : 0;
    size_t Count = (Choices & 3u) + 1, Standard = (Choices >> 2) & 7u;
    size_t Header = 1 + 2 * (Count - 1);
    if (Size < Header) {
        Count = 1;
        Header = Size > 0 ? 1 : 0;
    }
    std::string_view Body(reinterpret_cast<const char*>(Data + Header), Size - Header);
    if (Count == 1) {
        WatchedPlatform System;
        RunChecked(System, {RunInput{Standard == 0 ? "-" : InputName, std::string(Body)}});
        return;
    }
    std::vector<size_t> Cuts{0, Body.size()};
    for (size_t I = 1; I < Count; ++I)
        Cuts.push_back((Data[2 * I - 1] | size_t{Data[2 * I]} << 8) % (Body.size() + 1));
    std::sort(Cuts.begin(), Cuts.end());
    std::vector<RunInput> Parts;
    for (size_t I = 0; I < Count; ++I)
        Parts.push_back(RunInput{I == Standard ? "-" : "in/" + std::to_string(I + 1),
                                 std::string(Body.substr(Cuts[I], Cuts[I + 1] - Cuts[I]))});

    // A yEnc body and an 8-bit or binary MIME part take a Ctrl-Z as data, and only the decoder
    // knows where those lines lie: with both, the joined stream is not known, so the split run is
    // only checked on its own; so too with MIME structure, which the end of an input ends, and
    // with a part that may be compressed or an archive.
    bool CtrlZ = false;
    for (const RunInput& Part : Parts)
        CtrlZ = CtrlZ || Part.Bytes.find('\x1A') != std::string::npos;
    if ((CtrlZ && (MayHoldRawLines(Body) || MayHoldTextCtrlZ(Parts))) || (Parts.size() > 1 && MayHoldMimeStructure(Body)) ||
        MayBePacked(Parts, Body)) {
        WatchedPlatform Split;
        Split.ReadCap = ReadCaps[Choices >> 5];
        RunChecked(Split, Parts);
        return;
    }
    WatchedPlatform Joined, Split;
    int JoinedExit = RunChecked(Joined, {RunInput{"in/0", JoinedStream(Parts)}});
    Split.ReadCap = ReadCaps[Choices >> 5];
    int SplitExit = RunChecked(Split, Parts);
    CheckSameOutcome(Joined, JoinedExit, Split, SplitExit);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (!FUZZ_RUN_FAULTS) {
        RunSplit(Data, Size);
        return 0;
    }
    if (Size < 2)
        return 0;
    WatchedPlatform System;
    System.Inject = static_cast<Fault>(Data[0] % static_cast<uint8_t>(Fault::Count));
    System.Strike = Data[1] % 16;
    std::string Input(reinterpret_cast<const char*>(Data + 2), Size - 2);
    switch (System.Inject) {
    case Fault::DiskFull:
        System.DiskSpace = Data[1] * 61;
        break;
    case Fault::ShortInput:
        System.InputReadLimit = Data[1] * 23;
        System.FailReadAtLimit = (Data[0] & 0x80) != 0;
        break;
    case Fault::ShortReads:
    case Fault::CrLf: {
        WatchedPlatform Plain;
        int PlainExit = RunChecked(Plain, {RunInput{InputName, Input}});
        System.ReadCap = System.Inject == Fault::ShortReads ? Data[1] % 64 + 1 : SIZE_MAX;
        int Exit = RunChecked(System, {RunInput{InputName, System.Inject == Fault::CrLf ? WithCrLf(Input) : Input}});
        CheckSameOutcome(Plain, PlainExit, System, Exit);
        return 0;
    }
    default:
        break;
    }
    RunChecked(System, {RunInput{InputName, Input}});
    return 0;
}
