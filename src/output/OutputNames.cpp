#include "output/OutputNames.h"

#include <cstring>

#include "output/OutputWriter.h"
#include "state/HashSlots.h"
#include "state/DecoderState.h"
#include "text/TextOps.h"
#include "text/Tokenizer.h"

namespace {

constexpr std::string_view UnknownBase = "UNKNOWN.";

// Raises the number behind Context when the extension parses to a higher one; other extensions
// leave it alone. Name must be at least as long as UnknownBase, or substr throws.
void NoteUnknownNumber(void* Context, const char* Name, size_t Length)
{
    uint16_t& Highest = *static_cast<uint16_t*>(Context);
    // The whole extension: a number past 999 has four digits, more than a DOS name keeps.
    std::string_view Extension = std::string_view(Name, Length).substr(UnknownBase.size());
    ParsedLong Parsed = ParseLong(Extension);
    uint16_t Number = static_cast<uint16_t>(static_cast<uint32_t>(Parsed.Value));
    if (Parsed.Ok && Number > Highest)
        Highest = Number;
}

}  // namespace

// Does not count the name as used: until NoteCreatedOutput hears that the file exists, a second
// call returns the same name. With UNKNOWN.007 as the highest, the result is UNKNOWN.008.
NameText UnknownFileName(DecoderState& State)
{
    if (!State.UnknownListed) {
        State.System->ListFiles(UnknownBase.data(), NoteUnknownNumber, &State.UnknownHighest);
        State.UnknownListed = true;
    }
    NameText Name;
    Assign(Name, UnknownBase);
    Append(Name, PaddedNumber(static_cast<uint16_t>(State.UnknownHighest + 1), 3, '0').View());
    return Name;
}

void NoteCreatedOutput(DecoderState& State, std::string_view Name)
{
    // Before the folder has been listed there is nothing to update, since the listing will find
    // this file itself.
    if (State.UnknownListed && Name.substr(0, UnknownBase.size()) == UnknownBase)
        NoteUnknownNumber(&State.UnknownHighest, Name.data(), Name.size());
}

namespace {

// The view points into Names.Bytes and dies when StoreBytes moves that block.
std::string_view FinalOf(const WrittenNames& Names, int32_t Index)
{
    const WrittenName& Entry = Names.Entries.Items[Index];
    return std::string_view(Names.Bytes + Entry.At, Entry.FinalLength);
}

// Linear probing that wraps at the end: with 8 slots and a home of 7, slot 0 comes next. Capacity
// must be a power of two for the mask, and one slot must stay free, or a search for an absent name
// would not end.
int32_t FindWritten(const WrittenNames& Names, std::string_view Final)
{
    if (Names.ByFinal.Capacity == 0)
        return NoEntry;
    uint32_t Mask = Names.ByFinal.Capacity - 1;
    for (uint32_t At = static_cast<uint32_t>(HashName(Final)) & Mask;; At = (At + 1) & Mask) {
        int32_t Index = Names.ByFinal.Slots[At];
        if (Index == NoEntry || FinalOf(Names, Index) == Final)
            return Index;
    }
}

// Text must not point into Names.Bytes, because the old block is released before Text is copied.
// Capacity doubles until the text fits: 4000 bytes used plus 200 more turn 4096 into 8192.
void StoreBytes(Platform& System, WrittenNames& Names, std::string_view Text)
{
    if (Names.Used + Text.size() > Names.Capacity) {
        uint32_t Capacity = Names.Capacity == 0 ? 4096 : Names.Capacity;
        while (Names.Used + Text.size() > Capacity)
            Capacity *= 2;
        char* Bytes = static_cast<char*>(System.TakeBlock(Capacity));
        if (Names.Used > 0)
            std::memcpy(Bytes, Names.Bytes, Names.Used);
        if (Names.Bytes != nullptr)
            System.ReleaseBlock(Names.Bytes, Names.Capacity);
        Names.Bytes = Bytes;
        Names.Capacity = Capacity;
    }
    if (!Text.empty())
        std::memcpy(Names.Bytes + Names.Used, Text.data(), Text.size());
    Names.Used += static_cast<uint32_t>(Text.size());
}

// A name the system cannot take counts as taken, so the numbering loops pass over it.
bool Taken(DecoderState& State, std::string_view Name)
{
    if (FindWritten(State.Written, Name) != NoEntry)
        return true;
    SystemName Path;
    FileIdentity Unused;
    return !MakeSystemName(Name, Path) || State.System->IdentifyEntry(Path.Bytes, Unused);
}

// BASE~N.EXT from Name.
NameText NumberedName(DecoderState& State, std::string_view Name, uint32_t Number)
{
    // A final name has no directory; its base ends at the first dot, as in SplitName.
    size_t Dot = Name.find('.');
    std::string_view Base = Name.substr(0, Dot);
    std::string_view Extension = Dot == std::string_view::npos ? std::string_view() : Name.substr(Dot);
    FixedText<12> Suffix;
    Assign(Suffix, "~");
    Append(Suffix, PaddedNumber(Number, 1, '0').View());
    // In 8.3 mode the base gives way to the suffix: LONGNAME.TXT with number 12 has the
    // 3-character suffix ~12, so the base is cut to 5 and the result is LONGN~12.TXT. A 7-digit
    // number leaves no base at all.
    if (!State.LongNames && Base.size() + Suffix.Length > 8)
        Base = CutText(Base, Suffix.Length >= 8 ? 0 : 8 - Suffix.Length, IsValidUtf8(Name));
    NameText Numbered;
    Assign(Numbered, Base);
    Append(Numbered, Suffix.View());
    Append(Numbered, Extension);
    return Numbered;
}

constexpr uint32_t MaxNumberedNames = 9999999;  // BASE~N: N keeps to 7 digits

}  // namespace

bool ChooseSingleName(DecoderState& State)
{
    return ChooseOutputName(State, State.FileName.View());
}

bool ChooseOutputName(DecoderState& State, std::string_view Name)
{
    NameText Wanted;
    Assign(Wanted, Name);
    State.OutName = Wanted;
    int32_t Earlier = FindWritten(State.Written, Wanted.View());
    if (Earlier == NoEntry)
        return true;
    uint32_t& Next = State.Written.Entries.Items[Earlier].NextNumber;
    for (uint32_t Number = Next == 0 ? 1 : Next; Number <= MaxNumberedNames; ++Number) {
        NameText Candidate = NumberedName(State, Wanted.View(), Number);
        if (!Taken(State, Candidate.View())) {
            State.OutName = Candidate;
            // Tried first next time: an output that never took it (one that became a part of a
            // file posted in parts) leaves it to the next file of the name.
            Next = Number;
            return true;
        }
    }
    Next = MaxNumberedNames + 1;
    return false;
}

bool ChooseNumberedName(DecoderState& State, std::string_view Name, NameText& Out)
{
    for (uint32_t Number = 1; Number <= MaxNumberedNames; ++Number) {
        NameText Candidate = NumberedName(State, Name, Number);
        if (!Taken(State, Candidate.View())) {
            Out = Candidate;
            return true;
        }
    }
    return false;
}

bool WrittenInRun(DecoderState& State, std::string_view Name)
{
    return FindWritten(State.Written, Name) != NoEntry;
}

void NoteWrittenOutput(DecoderState& State)
{
    WrittenNames& Names = State.Written;
    std::string_view Final = State.OutName.View();
    if (FindWritten(Names, Final) != NoEntry)
        return;
    Platform& System = *State.System;
    uint32_t At = Names.Used;
    StoreBytes(System, Names, Final);
    int32_t Index = static_cast<int32_t>(GrowByOne(System, Names.Entries));
    Names.Entries.Items[Index] = WrittenName{At, static_cast<uint32_t>(Final.size()), 0};
    auto HomeOf = [&Names](int32_t Entry) { return HashName(FinalOf(Names, Entry)); };
    MakeRoom(System, Names.ByFinal, NoEntry, HomeOf);
    PlaceEntry(Names.ByFinal.Slots, Names.ByFinal.Capacity, NoEntry, HomeOf(Index), Index);
    ++Names.ByFinal.Used;
}

void ReleaseWrittenNames(DecoderState& State)
{
    WrittenNames& Names = State.Written;
    Platform& System = *State.System;
    ReleaseArray(System, Names.Entries);
    if (Names.ByFinal.Slots != nullptr)
        System.ReleaseBlock(Names.ByFinal.Slots, sizeof(int32_t) * Names.ByFinal.Capacity);
    if (Names.Bytes != nullptr)
        System.ReleaseBlock(Names.Bytes, Names.Capacity);
    Names = WrittenNames{};
}

// Unsigned arithmetic, because the sum can pass 32 bits and has to wrap. Month & 7 gives September
// (9) the same value as January (1).
int32_t TimeStamp(DecoderState& State)
{
    ClockReading Now = State.System->ReadClock();
    uint32_t R = State.System->Random(4);
    uint32_t Stamp = static_cast<uint32_t>(Now.Month & 7) * 259200000u
        + static_cast<uint32_t>(Now.Day) * 8640000u + static_cast<uint32_t>(Now.Hour) * 360000u
        + static_cast<uint32_t>(Now.Minute) * 6000u + static_cast<uint32_t>(Now.Second) * 100u
        + static_cast<uint32_t>(Now.Hundredths) + R + 0xDEADFACEu;
    return static_cast<int32_t>(Stamp);
}

int32_t NextTempNumber(DecoderState& State)
{
    int32_t Stamp = TimeStamp(State);
    // Two calls within the same hundredth, or a clock set back, would repeat a number: with 500
    // given out last and a stamp of 498, the result is 501. A last number of -1 counts as none
    // given yet.
    if (State.LastTempNumber != -1 && State.LastTempNumber >= Stamp)
        Stamp = static_cast<int32_t>(static_cast<uint32_t>(State.LastTempNumber) + 1);
    State.LastTempNumber = Stamp;
    return Stamp;
}

FixedText<12> TempFileName(int32_t Number)
{
    FixedText<12> Name;
    Assign(Name, HexLong(Number).View());
    Append(Name, ".TMP");
    return Name;
}

bool IsPendingTempName(DecoderState& State, std::string_view Name)
{
    if (Name.size() != 12 || Name.substr(8) != ".TMP")
        return false;
    // Eight digits of 4 bits fill the 32 bits exactly: 0000001F.TMP gives 31. Lowercase digits are
    // refused.
    uint32_t Number = 0;
    for (char C : Name.substr(0, 8)) {
        int Digit = (C >= '0' && C <= '9') ? C - '0' : (C >= 'A' && C <= 'F') ? C - 'A' + 10 : -1;
        if (Digit < 0)
            return false;
        Number = Number << 4 | static_cast<uint32_t>(Digit);
    }
    return FindKey(State.Files.PendingTemps, Number) >= 0;
}

namespace {

// A leading dot and a hyphen: no 8.3 name from the input starts so, and a long name that would
// is refused (IsPartName), so no encoded name can land on an entry in progress.
constexpr std::string_view PartPrefix = ".uuvorn-";

}  // namespace

FixedText<24> PartFileName(uint32_t Number)
{
    FixedText<24> Name;
    Assign(Name, PartPrefix);
    Append(Name, HexLong(static_cast<int32_t>(Number)).View());
    Append(Name, ".part");
    return Name;
}

bool IsPartName(std::string_view Name)
{
    if (Name.size() < PartPrefix.size())
        return false;
    // Case folded: on Windows .UUVORN- is the same name.
    for (size_t I = 0; I < PartPrefix.size(); ++I) {
        char C = Name[I];
        if ((C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C) != PartPrefix[I])
            return false;
    }
    return true;
}
