#include "decode/GroupDecoding.h"

#include <cstring>

#include "state/DecoderState.h"
#include "output/OutputWriter.h"

void DecodeGroups(const uint8_t* Values, size_t Count, uint8_t (&Bytes)[MaxLineBytes])
{
    uint8_t Padded[60];
    const uint8_t* V = Values;
    if (Count < sizeof(Padded)) {
        std::memset(Padded, 0, sizeof(Padded));
        std::memcpy(Padded, Values, Count);
        V = Padded;
    }
    for (size_t Group = 0; Group < 15; ++Group) {
        uint32_t A = V[4 * Group], B = V[4 * Group + 1], C = V[4 * Group + 2], D = V[4 * Group + 3];
        // Values must already be 0 to 63, as D is not masked: 1, 2, 3, 4 give 4, 32, 196.
        Bytes[3 * Group] = static_cast<uint8_t>(A << 2 | B >> 4);
        Bytes[3 * Group + 1] = static_cast<uint8_t>(B << 4 | C >> 2);
        Bytes[3 * Group + 2] = static_cast<uint8_t>(C << 6 | D);
    }
}

void WritePendingShortLine(DecoderState& State)
{
    if (!State.ShortPadPending)
        return;
    State.ShortPadPending = false;
    if (State.Skipping)
        return;
    size_t Count = State.ShortCount < MaxLineBytes ? State.ShortCount : MaxLineBytes;
    uint8_t Bytes[MaxLineBytes];
    DecodeGroups(State.ShortValues, sizeof(State.ShortValues), Bytes);
    WriteOutput(State, Bytes, Count);
    State.DecodedSize += static_cast<int64_t>(Count);
}

void DecodeDataLine(DecoderState& State)
{
    WritePendingShortLine(State);
    const uint8_t* Line = reinterpret_cast<const uint8_t*>(State.Work.Data);
    size_t Count = Line[0] < MaxLineBytes ? Line[0] : MaxLineBytes;
    State.LastDataCount = static_cast<uint8_t>(Count);
    if (State.Skipping)
        return;
    uint8_t Bytes[MaxLineBytes];
    DecodeGroups(Line + 1, State.Work.Length - 1, Bytes);
    WriteOutput(State, Bytes, Count);
    State.DecodedSize += static_cast<int64_t>(Count);
}
