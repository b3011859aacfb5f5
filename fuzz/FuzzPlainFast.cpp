// The fast paths against the plain ones: the same inputs run through the fast build and the
// plain build (every shortcut off) in one process, on the in-memory platform, must print the
// same console and error lines, write the same files with the same times, and end with the
// same exit status. The fast reader, the bitmap of line ends, the prose skip, the keyword
// prefix table, the shape check, the bulk loop, the wide folds and the sections written to
// their places are all on one side only.
//
// The first byte chooses the run and the split points after it cut the rest into inputs:
//   bits 0-1  inputs, less one (a fourth choice means one input read from standard input)
//   bits 2-4  the most bytes one read returns (an index into ReadCaps), so that lines and
//             line ends fall on every edge of the reader's block
//   bit 5     -l, the names as the headers give them
//   bit 6     -n, no existing file replaced
//   bit 7     sections of any size written straight to their places in the joined file
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "MemoryPlatform.h"
#include "app/RunDecoder.h"

namespace {

constexpr size_t ReadCaps[8] = {SIZE_MAX, SIZE_MAX, 1, 2, 3, 61, 62, 4097};

class CappedPlatform : public MemoryPlatform {
public:
    size_t ReadCap = SIZE_MAX;

    long Read(FileHandle Handle, void* Bytes, size_t Count) override
    {
        return MemoryPlatform::Read(Handle, Bytes, Count < ReadCap ? Count : ReadCap);
    }
};

struct Outcome {
    int Exit = 0;
    std::vector<std::string> Console;
    std::vector<std::string> Errors;
    std::map<std::string, std::pair<std::string, uint32_t>> Files;  // name -> bytes, time
};

struct Run {
    std::vector<std::string> Arguments;
    std::vector<std::pair<std::string, std::string>> Files;  // the inputs that are files
    std::string StandardInput;
    size_t ReadCap = SIZE_MAX;
    int64_t PlaceMinimum = 64 * 1024;  // sections from this size go straight to their places
};

Outcome RunOnce(const Run& Setup, bool PlainPaths)
{
    CappedPlatform System;
    System.ReadCap = Setup.ReadCap;
    System.PlaceMinimum = Setup.PlaceMinimum;
    System.StandardInput = Setup.StandardInput;
    for (const auto& [Name, Bytes] : Setup.Files)
        System.Files[Name].Bytes = Bytes;
    std::vector<const char*> Arguments;
    for (const std::string& Argument : Setup.Arguments)
        Arguments.push_back(Argument.c_str());
    Outcome Result;
    Result.Exit = RunProgram(System, static_cast<int>(Arguments.size()), Arguments.data(), PlainPaths);
    // FUZZ_PRINT=1 shows each run, to study a saved input.
    static const bool Print = std::getenv("FUZZ_PRINT") != nullptr;
    if (Print) {
        std::fprintf(stderr, "---- %s: exit %d, %lld bytes in %lld blocks still taken\n%s", PlainPaths ? "plain" : "fast",
                     Result.Exit, static_cast<long long>(System.Taken), static_cast<long long>(System.Blocks),
                     System.ConsoleText().c_str());
        for (const std::string& Line : System.ErrorLines)
            std::fprintf(stderr, "  stderr: %s\n", Line.c_str());
    }
    FUZZ_CHECK(System.Taken == 0 && System.Blocks == 0, PlainPaths ? "plain: heap not balanced" : "fast: heap not balanced");
    Result.Console = System.Console;
    Result.Errors = System.ErrorLines;
    for (const auto& [Name, File] : System.Files)
        Result.Files[Name] = {File.Bytes, File.DosTime};
    return Result;
}

void CheckSame(const Outcome& Fast, const Outcome& Plain)
{
    size_t Lines = std::min(Fast.Console.size(), Plain.Console.size());
    for (size_t I = 0; I < Lines; ++I)
        FUZZ_CHECK(Fast.Console[I] == Plain.Console[I], "console line " + std::to_string(I) + ": fast \"" + Fast.Console[I]
                       + "\", plain \"" + Plain.Console[I] + "\"");
    FUZZ_CHECK(Fast.Console.size() == Plain.Console.size(), "a different number of console lines");
    FUZZ_CHECK(Fast.Errors == Plain.Errors, "standard error differs");
    FUZZ_CHECK(Fast.Exit == Plain.Exit, "exit status: fast " + std::to_string(Fast.Exit) + ", plain " + std::to_string(Plain.Exit));
    auto A = Fast.Files.begin(), B = Plain.Files.begin();
    for (; A != Fast.Files.end() && B != Plain.Files.end(); ++A, ++B) {
        FUZZ_CHECK(A->first == B->first, "files: fast " + A->first + ", plain " + B->first);
        FUZZ_CHECK(A->second.first == B->second.first, "bytes of " + A->first);
        FUZZ_CHECK(A->second.second == B->second.second, "time of " + A->first);
    }
    FUZZ_CHECK(A == Fast.Files.end() && B == Plain.Files.end(), "a different number of files");
}

Run MakeRun(const uint8_t* Data, size_t Size)
{
    Run Setup;
    uint8_t Choices = Size > 0 ? Data[0] : 0;
    size_t Count = (Choices & 3u) + 1;
    bool Standard = Count == 4;
    if (Standard)
        Count = 1;
    Setup.ReadCap = ReadCaps[(Choices >> 2) & 7u];
    if (Choices & 0x20)
        Setup.Arguments.push_back("-l");
    if (Choices & 0x40)
        Setup.Arguments.push_back("-n");
    // Sections of any size written to their places: inputs this small have no others.
    if (Choices & 0x80)
        Setup.PlaceMinimum = 1;
    size_t Header = 1 + 2 * (Count - 1);
    if (Size < Header) {
        Count = 1;
        Header = Size > 0 ? 1 : 0;
    }
    std::string_view Body(reinterpret_cast<const char*>(Data + Header), Size - Header);
    if (Standard) {
        Setup.StandardInput = std::string(Body);
        Setup.Arguments.push_back("-");
        return Setup;
    }
    std::vector<size_t> Cuts{0, Body.size()};
    for (size_t I = 1; I < Count; ++I)
        Cuts.push_back((Data[2 * I - 1] | size_t{Data[2 * I]} << 8) % (Body.size() + 1));
    std::sort(Cuts.begin(), Cuts.end());
    for (size_t I = 0; I < Count; ++I) {
        // The first input is named as an output may be named, so both builds meet that too.
        std::string Name = I == 0 ? "IN.UUE" : "in/" + std::to_string(I);
        Setup.Files.emplace_back(Name, std::string(Body.substr(Cuts[I], Cuts[I + 1] - Cuts[I])));
        Setup.Arguments.push_back(Name);
    }
    return Setup;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    Run Setup = MakeRun(Data, Size);
    CheckSame(RunOnce(Setup, false), RunOnce(Setup, true));
    return 0;
}
