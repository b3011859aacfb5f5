/*
 * Makes up names for outputs, with its counters kept in DecoderState. UnknownFileName lists the
 * folder on its first call and takes the highest number plus one. It does not raise that number
 * itself, so NoteCreatedOutput has to hear of a created file before the next name is asked for, or
 * the same name comes back.
 */
#include "decode/OutputNames.h"

#include "state/DecoderState.h"
#include "text/TextOps.h"
#include "text/Tokenizer.h"

namespace {

constexpr std::string_view UnknownBase = "UNKNOWN.";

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

FixedText<79> UnknownFileName(DecoderState& State)
{
    if (!State.UnknownListed) {
        State.System->ListFiles(UnknownBase.data(), NoteUnknownNumber, &State.UnknownHighest);
        State.UnknownListed = true;
    }
    FixedText<79> Name;
    Assign(Name, UnknownBase);
    Append(Name, PaddedNumber(static_cast<uint16_t>(State.UnknownHighest + 1), 3, '0').View());
    return Name;
}

void NoteCreatedOutput(DecoderState& State, std::string_view Name)
{
    // Before the first listing there is nothing to note: that listing will find the file itself.
    if (State.UnknownListed && Name.substr(0, UnknownBase.size()) == UnknownBase)
        NoteUnknownNumber(&State.UnknownHighest, Name.data(), Name.size());
}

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
    // -1 means no number was given out yet. If the clock stands still or goes back, the last
    // number plus one is used: after 500, a stamp of 498 becomes 501.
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
