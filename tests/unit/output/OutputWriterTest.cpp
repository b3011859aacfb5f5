/*
 * Exercises the buffered output writer on an in-memory platform that logs the name and size of
 * writes. A single decoder state carries the buffer, its fill, the last I/O error and the damage
 * flag from call to call, so a test opens an output, writes to it and then closes or aborts it on
 * the same state. The log shows when bytes left the buffer, the stored files show what arrived,
 * and Taken is back at zero once the buffer has been released. Two tests stand apart: one drives a
 * complete decoding run, the other checks name conversion without a platform.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "MemoryPlatform.h"
#include "UuTestInput.h"
#include "state/DecoderState.h"
#include "output/OutputWriter.h"

namespace {

using namespace UuTest;

// GoogleTest builds a new fixture for each test, so neither logged writes nor the damage flag
// carry over from one test to the next.
class OutputWriterTest : public testing::Test {
protected:
    MemoryPlatform System;
    DecoderState State;

    // The writer is handed only the state and reaches the platform through this pointer, so it has
    // to be set before the first open.
    void SetUp() override { State.System = &System; }

    // Sizes come back in the order they were logged, so back() is the latest write to that file.
    std::vector<size_t> WritesTo(const std::string& Name) const
    {
        std::vector<size_t> Sizes;
        for (const auto& [Written, Count] : System.Writes)
            if (Written == Name)
                Sizes.push_back(Count);
        return Sizes;
    }

    // Bytes must hold at least 45 * Calls bytes. Each use starts again at the first byte, so a
    // test that continues a payload advances the offset itself.
    void Write45(const std::string& Bytes, int Calls)
    {
        for (int I = 0; I < Calls; ++I)
            WriteOutput(State, reinterpret_cast<const uint8_t*>(Bytes.data()) + 45 * I, 45);
    }
};

// Whatever the buffer holds, the file grows in whole 4096-byte blocks until it is closed, and
// nothing is lost or reordered on the way.
TEST_F(OutputWriterTest, FileGrowsInWholeBlocksUntilClose)
{
    static_assert(OutBufferSize % 4096 == 0);
    // The payload ends 4096 to 4140 bytes past two full buffers: the division drops at most 44
    // bytes, and 92 * 45 adds 4140. The buffer therefore fills twice and leaves a tail for the
    // close.
    const int Calls = static_cast<int>(2 * OutBufferSize / 45) + 92;
    std::string Bytes = Payload(45 * static_cast<size_t>(Calls), 1);
    OpenOutput(State, "OUT.BIN");
    ASSERT_EQ(State.LastIoError, IoOk);

    // 91 * 45 = 4095, one byte short of a block, so the next call is the first that could complete
    // one.
    Write45(Bytes, 91);
    EXPECT_TRUE(WritesTo("OUT.BIN").empty()) << "4095 bytes must stay in the buffer";
    for (int I = 91; I < Calls; ++I) {
        WriteOutput(State, reinterpret_cast<const uint8_t*>(Bytes.data()) + 45 * I, 45);
        const std::string& File = System.Files["OUT.BIN"].Bytes;
        ASSERT_EQ(File.size() % 4096, 0u) << "after call " << I + 1;
        // Bytes in the file plus bytes still buffered equal the bytes given so far, which catches
        // a loss at the call that causes it and not only at the end.
        ASSERT_EQ(File.size() + State.BufferFill, 45u * static_cast<size_t>(I + 1)) << "after call " << I + 1;
        // A buffer that becomes full has to be emptied before the call returns.
        ASSERT_LT(State.BufferFill, OutBufferSize);
    }
    // The log is copied before the close so that the close's own write can be told apart from the
    // earlier ones.
    std::vector<size_t> BeforeClose = WritesTo("OUT.BIN");
    EXPECT_GE(BeforeClose.size(), 2u);
    for (size_t Size : BeforeClose)
        EXPECT_EQ(Size % 4096, 0u);

    CloseOutput(State);
    std::vector<size_t> All = WritesTo("OUT.BIN");
    // The close adds exactly one write, which carries whatever was still buffered.
    ASSERT_EQ(All.size(), BeforeClose.size() + 1);
    EXPECT_EQ(All.back(), Bytes.size() % OutBufferSize);
    EXPECT_TRUE(SameBytes(System.Files["OUT.BIN"].Bytes, Bytes));
    EXPECT_FALSE(State.OutputDamaged);
    EXPECT_EQ(State.OutBuffer, nullptr);
    EXPECT_EQ(System.Taken, 0);
}

TEST_F(OutputWriterTest, ExactlyFullBufferLeavesNothingPending)
{
    std::string Bytes = Payload(OutBufferSize, 2);
    OpenOutput(State, "OUT.BIN");
    // Steps of 1024 land exactly on the buffer's end, because its size is a multiple of 4096. The
    // last call fills it without a byte over.
    for (size_t At = 0; At < OutBufferSize; At += 1024)
        WriteOutput(State, reinterpret_cast<const uint8_t*>(Bytes.data()) + At, 1024);
    EXPECT_EQ(State.BufferFill, 0u);
    CloseOutput(State);
    // Braces give a vector with one element of that value. A second, empty write at the close
    // would make the comparison fail.
    EXPECT_EQ(WritesTo("OUT.BIN"), std::vector<size_t>{OutBufferSize});
    EXPECT_TRUE(SameBytes(System.Files["OUT.BIN"].Bytes, Bytes));
    EXPECT_EQ(System.Taken, 0);
}

TEST_F(OutputWriterTest, OutputThatReceivesNothingIsEmpty)
{
    OpenOutput(State, "EMPTY.BIN");
    ASSERT_EQ(State.LastIoError, IoOk);
    CloseOutput(State);
    EXPECT_TRUE(System.Writes.empty());
    // Presence is tested before the name is indexed, as indexing a standard map adds a missing
    // entry and would hide a file that was never created.
    ASSERT_TRUE(System.Files.count("EMPTY.BIN"));
    EXPECT_TRUE(SameBytes(System.Files["EMPTY.BIN"].Bytes, ""));
    EXPECT_FALSE(State.OutputDamaged);
    EXPECT_EQ(System.Taken, 0);
}

// An abort has to be harmless on a state that never opened an output, so a caller need not track
// whether one is open.
TEST_F(OutputWriterTest, AbortWithNothingOpenDoesNothing)
{
    AbortOutput(State);
    EXPECT_TRUE(System.Files.empty());
    EXPECT_TRUE(System.Writes.empty());
    EXPECT_EQ(State.OutBuffer, nullptr);
    EXPECT_EQ(System.Taken, 0);
    EXPECT_EQ(System.Blocks, 0);
}

TEST_F(OutputWriterTest, AbortDropsPendingBytes)
{
    std::string Bytes = Payload(450, 3);
    OpenOutput(State, "OUT.BIN");
    // 450 bytes are less than a block, so all of them are still in the buffer when the abort
    // comes.
    Write45(Bytes, 10);
    AbortOutput(State);
    EXPECT_TRUE(System.Writes.empty());
    EXPECT_TRUE(SameBytes(System.Files["OUT.BIN"].Bytes, ""));
    EXPECT_EQ(State.OutBuffer, nullptr);
    EXPECT_EQ(System.Taken, 0);
}

// No close follows the failed open here, so the open itself must leave nothing behind to release.
TEST_F(OutputWriterTest, FailedCreateTakesNoBuffer)
{
    System.FailCreate.insert("OUT.BIN");
    OpenOutput(State, "OUT.BIN");
    EXPECT_NE(State.LastIoError, IoOk);
    EXPECT_EQ(State.OutBuffer, nullptr);
    EXPECT_EQ(System.Taken, 0);
}

TEST_F(OutputWriterTest, ExclusiveCreateLeavesExistingFileAlone)
{
    // The file is put in place before the open, and its content shows whether the refused create
    // truncated it.
    System.Files["OUT.BIN"].Bytes = "precious";
    OpenOutputExclusive(State, "OUT.BIN");
    EXPECT_EQ(State.LastIoError, IoExists);
    EXPECT_EQ(State.OutBuffer, nullptr);
    EXPECT_TRUE(SameBytes(System.Files["OUT.BIN"].Bytes, "precious"));
}

// A write or close that does not reach the disk marks the output damaged, whichever block it hits.
TEST_F(OutputWriterTest, LostBytesMarkOutputDamaged)
{
    struct Case {
        const char* Name;
        size_t WriteLimit;  // SIZE_MAX: none
        bool FailClose;
        int Calls;          // writes of 45 bytes
    };
    // 92 calls make 4140 bytes, one block and 44 more. A limit of 1000 falls inside the first
    // block, while 4106 falls beyond it and 34 bytes short of the end. Three calls make only 135
    // bytes, less than a block, so their loss first shows at the close.
    const Case Cases[] = {
        {.Name = "FullBlockCut", .WriteLimit = 1000, .FailClose = false, .Calls = 92},
        {.Name = "RemainderCut", .WriteLimit = 4096 + 10, .FailClose = false, .Calls = 92},
        {.Name = "NothingFits", .WriteLimit = 0, .FailClose = false, .Calls = 3},
        {.Name = "CloseFails", .WriteLimit = SIZE_MAX, .FailClose = true, .Calls = 3},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Platform and state are new for each case, since a damage flag left from the previous one
        // would let this one pass.
        MemoryPlatform Fresh;
        DecoderState S;
        S.System = &Fresh;
        if (C.WriteLimit != SIZE_MAX)
            Fresh.WriteLimit["OUT.BIN"] = C.WriteLimit;
        Fresh.FailClose = C.FailClose;
        std::string Bytes = Payload(45 * static_cast<size_t>(C.Calls), 4);
        OpenOutput(S, "OUT.BIN");
        for (int I = 0; I < C.Calls; ++I)
            WriteOutput(S, reinterpret_cast<const uint8_t*>(Bytes.data()) + 45 * I, 45);
        CloseOutput(S);
        EXPECT_TRUE(S.OutputDamaged);
        // When only the close fails the bytes may all have arrived, so SIZE_MAX turns the size
        // check into one that holds for any length.
        EXPECT_LT(Fresh.Files["OUT.BIN"].Bytes.size(), C.FailClose ? SIZE_MAX : Bytes.size());
        // The buffer has to be given back even when its bytes were lost.
        EXPECT_EQ(Fresh.Taken, 0);
    }
}

// Through a whole run: whole blocks, then the rest at the close.
TEST(OutputWriterRun, DecodedFileIsWrittenInWholeBlocks)
{
    MemoryPlatform System;
    std::string Bytes = Payload(2 * OutBufferSize + 1000, 5);
    RunOn(System, EncodeSingle("blocks.bin", Bytes));
    std::vector<size_t> Sizes;
    // The run writes under the part name, yet the finished bytes are looked up below as
    // BLOCKS.BIN, so the log must be filtered by the former.
    for (const auto& [Name, Count] : System.Writes)
        if (Name == PartName(1))
            Sizes.push_back(Count);
    ASSERT_FALSE(Sizes.empty());
    for (size_t I = 0; I + 1 < Sizes.size(); ++I)
        EXPECT_EQ(Sizes[I] % 4096, 0u) << "write " << I;
    // Two buffers are a whole number of blocks, which leaves exactly the extra 1000 bytes for the
    // last write.
    EXPECT_EQ(Sizes.back(), 1000u);
    EXPECT_TRUE(SameBytes(System.Files["BLOCKS.BIN"].Bytes, Bytes));
    EXPECT_EQ(Report(System), std::vector<std::string>{" \xFE blocks   bin"});
    EXPECT_EQ(System.Taken, 0);
}

// The system name holds a path of up to 4096 bytes and its NUL; one byte more is refused
// before anything is copied, and so is a name with a NUL of its own.
TEST(MakeSystemName, LongestNameAndOneMore)
{
    struct Case {
        const char* Name;
        std::string Given;
        bool Made;
    };
    // The 4096-byte name ends in a different letter, so losing its last byte shows. Names with a
    // NUL are built with an explicit length, because a plain literal would end at the NUL.
    const Case Cases[] = {
        {.Name = "Empty", .Given = "", .Made = true},
        {.Name = "Short", .Given = "OUT.BIN", .Made = true},
        {.Name = "4095Bytes", .Given = std::string(4095, 'x'), .Made = true},
        {.Name = "4096Bytes", .Given = std::string(4095, 'x') + "y", .Made = true},
        {.Name = "4097Bytes", .Given = std::string(4097, 'x'), .Made = false},
        {.Name = "MuchLonger", .Given = std::string(70000, 'x'), .Made = false},
        {.Name = "NulInside", .Given = std::string("a\0b", 3), .Made = false},
        {.Name = "NulAtTheEnd", .Given = std::string("ab\0", 3), .Made = false},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Heap-allocated, so the sanitizer sees a write past its end.
        auto Out = std::make_unique<SystemName>();
        // The filler contains no NUL, so a made name reads back correctly only if its terminator
        // was written too.
        std::memset(Out->Bytes, '#', sizeof(Out->Bytes));
        ASSERT_EQ(MakeSystemName(C.Given, *Out), C.Made);
        if (C.Made) {
            EXPECT_EQ(std::string(Out->Bytes), C.Given);
        } else {
            EXPECT_EQ(Out->Bytes[0], '#') << "a refused name is not copied";
        }
    }
}

}  // namespace
