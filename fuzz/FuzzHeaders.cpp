// The three header parsers on Work = the input. The first byte picks the parser and the state
// the line meets (a name already known, a total already stored); the rest is the line after
// its keyword, in a heap block of exactly its size so a read past the end is caught.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "ConsoleForms.h"
#include "FuzzSupport.h"
#include "MemoryPlatform.h"
#include "state/DecoderState.h"
#include "scan/HeaderLines.h"

namespace {

// Tests the shape a stored name must have: no path separator or colon, no lower-case ASCII letter,
// at most 8 characters before the first dot and at most 4 from that dot on. An empty name passes.
bool NormalisedName(std::string_view Name)
{
    if (Name.find_first_of("/\\:") != std::string_view::npos)
        return false;
    size_t Dot = Name.find('.');
    size_t Base = Dot == std::string_view::npos ? Name.size() : Dot;
    for (char C : Name)
        if (C >= 'a' && C <= 'z')
            return false;
    // KNOWN.TXT gives Base 5 and a rest of 4, dot included. Without a dot Base is the whole size,
    // so the rest is 0.
    return Base <= 8 && Name.size() - Base <= 4;
}

// An empty Work passes wherever its pointer stands; otherwise both ends must lie within the block.
void CheckWorkInside(const DecoderState& State, const char* Start, size_t Size)
{
    FUZZ_CHECK(State.Work.Length == 0
                   || (State.Work.Data >= Start && State.Work.Data + State.Work.Length <= Start + Size),
               "Work left the line");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size == 0)
        return 0;
    uint8_t Select = Data[0];
    size_t Length = Size - 1;
    std::unique_ptr<char[]> Line(new char[Length == 0 ? 1 : Length]);
    std::memcpy(Line.get(), Data + 1, Length);

    MemoryPlatform System;
    DecoderState State;
    State.System = &System;
    State.Work = TextSpan{Line.get(), static_cast<uint32_t>(Length)};
    if (Select & 4) {
        Assign(State.FileName, "KNOWN.TXT");
        State.HaveName = true;
    }
    // HaveMax is not set along with the total, because the failure check below expects it false
    // after a rejected header.
    if (Select & 8) {
        State.SectionNumber = 7;
        State.MaxSection = 9;
    }

    // Select 0x0D, for example, runs the begin parser (low bits 1) with both the name and the
    // total preset.
    switch (Select & 3) {
    case 0: {
        // Copied first, since the parser works on State in place and a failure must leave the name
        // as it was.
        NameText NameBefore = State.FileName;
        bool Parsed = ParseSectionHeader(State);
        CheckWorkInside(State, Line.get(), Length);
        if (Parsed) {
            FUZZ_CHECK(State.SectionMode && State.HaveName && State.ExpectFiletime, "flags of a parsed header");
            FUZZ_CHECK(NormalisedName(State.FileName.View()), State.FileName.View());
            FUZZ_CHECK(!State.HaveMax || State.MaxSection > 0, "a total of 0 taken as known");
        } else {
            FUZZ_CHECK(!State.SectionMode && !State.HaveMax, "a failed header changed the mode");
            FUZZ_CHECK(State.FileName == NameBefore, "a failed header changed the name");
        }
        FUZZ_CHECK(System.Console.empty(), "the header parser printed");
        break;
    }
    case 1:
    case 3:
        ParseBeginLine(State);
        CheckWorkInside(State, Line.get(), Length);
        // The last console line tells a missing name from success; after any other message the
        // flags and name must still hold.
        if (System.Console.empty() || System.Console.back() != " * File name expected") {
            FUZZ_CHECK(State.HaveName && !State.ExpectFiletime, "flags of a begin line");
            FUZZ_CHECK(NormalisedName(State.FileName.View()), State.FileName.View());
        }
        break;
    case 2:
        ParseFiletimeLine(State);
        CheckWorkInside(State, Line.get(), Length);
        // The equality checks both directions: a parsed time prints nothing, a failed one prints
        // something.
        FUZZ_CHECK(State.HaveFiletime == System.Console.empty(), "a filetime line either parses or is reported");
        break;
    }
    for (const std::string& Text : System.Console)
        FUZZ_CHECK(ConsoleForms::BodyLine(Text), "console line outside the catalogue: " + Text);
    // State is still alive here, so the parsers themselves must have returned every block they
    // took.
    FUZZ_CHECK(System.Taken == 0, "heap balance");
    return 0;
}
