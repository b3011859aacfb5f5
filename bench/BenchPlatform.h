// BenchPlatform: the smallest platform the hot-path benchmarks need.
//
// One input held in memory and handed out by Read; every Write is accepted and dropped, so a
// benchmark of the writer measures the buffering and not a disk. Heap blocks come from malloc.
// Everything else is a fixed answer: the benchmarks never list folders, set times or print.
#pragma once

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/Platform.h"

class BenchPlatform : public Platform {
public:
    std::string Input;       // the bytes of the one readable file
    size_t ReadAt = 0;       // next byte Read hands out
    size_t BytesWritten = 0; // everything Write accepted, so the work cannot be optimised away

    // Starts the input again from its first byte.
    void Rewind() { ReadAt = 0; }

    void WriteLine(const char*, size_t) override {}
    bool Utf8Console() override { return false; }
    bool ConsoleIsTerminal() override { return false; }
    void WriteErrorLine(const char*, size_t) override {}
    void ConsoleToStandardError() override {}
    int OpenStandardOutput(FileHandle& File) override { File.Id = -1; return IoFailed; }
    const char* ErrorText(int) override { return "error"; }
    void ExpandInputName(const char* Name, ListVisitor Visit, void* Context) override
    {
        Visit(Context, Name, std::strlen(Name));
    }
    bool EntryExists(const char*) override { return true; }
    int OpenStandardInput(FileHandle& File) override { return OpenRead("", File); }
    bool StandardInputIsTerminal() override { return false; }
    bool IdentifyInput(const char*, FileIdentity& Id) override
    {
        Id = FileIdentity{1, 1};
        return true;
    }
    bool IdentifyOpen(FileHandle, FileIdentity& Id) override { return IdentifyInput("", Id); }
    int SetOutputFolder(const char*) override { return IoOk; }
    bool IdentifyEntry(const char*, FileIdentity&) override { return false; }
    int CheckOutputName(const char*) override { return IoOk; }
    int CreateTemporary(const char*, uint32_t, bool& Unnamed, FileHandle& File) override
    {
        Unnamed = false;
        File.Id = 2;
        return IoOk;
    }
    int PlaceTemporary(FileHandle, const char*, const char*, bool) override { return IoOk; }
    int OpenOutputRead(const char*, FileHandle& File) override
    {
        File.Id = 3;
        return IoOk;
    }

    int OpenRead(const char*, FileHandle& File) override
    {
        File.Id = 1;
        ReadAt = 0;
        return IoOk;
    }
    int CreateReplacing(const char*, FileHandle& File) override
    {
        File.Id = 2;
        return IoOk;
    }
    int CreateExclusive(const char* Name, FileHandle& File) override
    {
        return CreateReplacing(Name, File);
    }

    long Read(FileHandle, void* Bytes, size_t Count) override
    {
        size_t Left = Input.size() - ReadAt;
        size_t Got = Count < Left ? Count : Left;
        std::memcpy(Bytes, Input.data() + ReadAt, Got);
        ReadAt += Got;
        return static_cast<long>(Got);
    }
    long Write(FileHandle, const void*, size_t Count) override
    {
        BytesWritten += Count;
        return static_cast<long>(Count);
    }
    bool Close(FileHandle& File) override
    {
        File.Id = -1;
        return true;
    }
    void Erase(const char*) override {}
    void ListFiles(const char*, ListVisitor, void*) override {}
    void SetFileTime(const char*, uint32_t) override {}

    ClockReading ReadClock() override { return ClockReading{1, 1, 0, 0, 0, 0}; }
    uint32_t Random(uint32_t Range) override { return Range > 1 ? 1 : 0; }

    void* TakeBlock(size_t Size) override
    {
        void* Block = std::malloc(Size);
        if (Block == nullptr)
            std::abort();
        return Block;
    }
    void ReleaseBlock(void* Block, size_t) override { std::free(Block); }
    int64_t FreeHeap() override { return int64_t{1} << 40; }
};
