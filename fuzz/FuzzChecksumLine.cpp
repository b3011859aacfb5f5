// ParseSumLine on Work = the input, in a state with one multi-part file. The first byte picks
// whether that file is already joined and whether the line belongs to it; two more bytes give
// the section checksum and size the scanner would have counted.
//
// After the arbitrary line, a line written from those counted values must pass without a
// report, and one off by one must be reported: the parser and the comparison agree with the
// format, whatever state the arbitrary line left behind.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "ConsoleForms.h"
#include "FuzzSupport.h"
#include "MemoryPlatform.h"
#include "state/DecoderState.h"
#include "state/GrowableArray.h"
#include "scan/ChecksumLines.h"

namespace {

void RunLine(DecoderState& State, char* Bytes, size_t Length)
{
    State.Work = TextSpan{Bytes, static_cast<uint32_t>(Length)};
    ParseSumLine(State);
}

void CheckConsole(const MemoryPlatform& System)
{
    for (const std::string& Text : System.Console)
        FUZZ_CHECK(ConsoleForms::BodyLine(Text), "console line outside the catalogue: " + Text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size < 3)
        return 0;
    uint8_t Select = Data[0];
    uint16_t CountedSum = static_cast<uint16_t>(Data[1] * 257u);
    int64_t CountedSize = Data[2] * 61;
    size_t Length = Size - 3;
    std::unique_ptr<char[]> Line(new char[Length == 0 ? 1 : Length]);
    std::memcpy(Line.get(), Data + 3, Length);

    MemoryPlatform System;
    DecoderState State;
    State.System = &System;
    uint32_t At = GrowByOne(System, State.Files.Entries);
    FileEntry& File = State.Files.Entries.Items[At];
    File.Name = StoreName(System, State.Files.Names, "PICTURE.BIN");
    File.Assembled = (Select & 1) != 0;
    File.CalcSize = 3000;
    File.CalcSum = 25221;
    State.CurrentFile = (Select & 2) ? NoEntry : static_cast<int32_t>(At);
    State.SectionNumber = 2;
    State.SectionSum = CountedSum;
    State.TextSize = CountedSize;

    RunLine(State, Line.get(), Length);
    CheckConsole(System);

    // The same state, a line the format defines.
    State.SectionSum = CountedSum;
    State.TextSize = CountedSize;
    size_t Before = System.Console.size();
    std::string Good = std::to_string(CountedSum) + "/" + std::to_string(CountedSize) + " section";
    RunLine(State, Good.data(), Good.size());
    FUZZ_CHECK(System.Console.size() == Before, "a matching section line was reported: " + Good);
    std::string Bad = std::to_string(CountedSum) + "/" + std::to_string(CountedSize + 1) + " section";
    RunLine(State, Bad.data(), Bad.size());
    FUZZ_CHECK(System.Console.size() == Before + 1
                   && System.Console.back().substr(0, 17) == " * Size mismatch ",
               "a wrong section size went unreported: " + Bad);
    CheckConsole(System);

    ReleaseArray(System, State.Files.Entries);
    ReleaseNames(System, State.Files.Names);
    FUZZ_CHECK(System.Taken == 0, "heap balance");
    return 0;
}
