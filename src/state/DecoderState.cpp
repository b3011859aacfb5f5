#include "state/DecoderState.h"

void ResetHeaderState(DecoderState& State)
{
    State.SectionMode = false;
    State.HaveMax = false;
    State.HaveName = false;
    State.BlankSeen = false;
    State.GraveSeen = false;
    State.LastUuLine = UuLineKind::Other;
    State.Short = ShortLineState::None;
    State.ShortPadPending = false;
    State.Decoding = false;
    State.HaveFiletime = false;
    State.BeginMode = -1;
    State.ExpectFiletime = false;
    State.ExpectEnd = false;
    State.AfterSectionHeader = false;
    State.ExpectBegin = true;
}

void ClearCounters(DecoderState& State)
{
    State.TextSize = 0;
    State.TextSum = 0;
    State.SectionSum = 0;
}

void ArmDecoding(DecoderState& State)
{
    State.ExpectBegin = true;
    State.ExpectEnd = true;
    State.Decoding = true;
}
