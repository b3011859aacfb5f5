#include "scan/DataLinePlain.h"

#include "state/DecoderState.h"

namespace {

// One sum -r step: the 16-bit sum rotated right by one bit, then the byte added.
uint16_t Fold(uint16_t Sum, unsigned Byte)
{
    unsigned Rotated = (Sum >> 1) + ((Sum & 1u) << 15);
    return static_cast<uint16_t>((Rotated + Byte) & 0xFFFFu);
}

// Whether a line of Length characters in all may carry a count of N bytes. The bounds are
// worked in 8 bits, as the original did: for N of 2 or more a line of q - 2 to q + 6
// characters, q = 4N / 3; for 0 and 1 no line at all, except that inside an encoding a count
// of 1 (the last line of a file of one more than a multiple of 45 bytes) takes 2 to 7.
bool LengthAllowed(unsigned N, unsigned Length, bool InsideEncoding, bool Stripped)
{
    // A gateway may have stripped the trailing blanks: any length from the count alone up to
    // the usual upper bound; a count of 0 is still no data line.
    if (Stripped) {
        unsigned Upper = N == 1 ? 7 : (4 * N / 3 + 6) % 256;
        return N != 0 && Length >= 1 && Length <= Upper;
    }
    if (N == 1 && InsideEncoding)
        return Length >= 2 && Length <= 7;
    unsigned Q = (4 * N / 3) % 256;
    unsigned Lower = (Q + 256 - 2) % 256;
    unsigned Upper = (Lower + 8) % 256;
    return Lower <= Length && Length <= Upper;
}

// A character after the count: "!" to "`", and inside an encoding the blank too, for 0.
bool IsValueCharacter(unsigned C, bool InsideEncoding)
{
    if (C == ' ')
        return InsideEncoding;
    return C >= 33 && C <= 96;
}

}  // namespace

bool CheckDataLinePlain(TextSpan Work, uint16_t& Sum, bool InsideEncoding, bool Stripped)
{
    if (Work.Length == 0)
        return false;
    unsigned char* Text = reinterpret_cast<unsigned char*>(Work.Data);
    uint16_t S = Fold(Sum, Text[0]);
    unsigned Count = Text[0];
    if (Count < 33 || Count > 96)
        return false;
    unsigned N = (Count - 32) & 63;
    if (!LengthAllowed(N, Work.Length, InsideEncoding, Stripped))
        return false;
    // The count alone, which a count of 2 would admit, is no data line, unless blanks were
    // stripped from after it.
    if (Work.Length == 1 && !Stripped)
        return false;
    Text[0] = static_cast<unsigned char>(N);
    for (uint32_t I = 1; I < Work.Length; ++I) {
        unsigned C = Text[I];
        S = Fold(S, C);
        if (!IsValueCharacter(C, InsideEncoding))
            return false;
        Text[I] = static_cast<unsigned char>((C - 32) & 63);
    }
    Sum = Fold(S, '\n');
    return true;
}

void FoldBytesPlain(const uint8_t* Block, size_t Count, uint16_t& Sum)
{
    for (size_t I = 0; I < Count; ++I)
        Sum = Fold(Sum, Block[I]);
}

namespace {

// Whether a data line's text checksum can still be read by a checksum line.
bool SumCounts(const DecoderState& State)
{
    return State.SectionMode || State.ExpectSumLine;
}

bool IsValueOrBlank(unsigned C)
{
    return C >= 32 && C <= 96;
}

bool IsCountCharacter(unsigned C)
{
    return C >= 33 && C <= 96;
}

// Whether any character after the count is C.
bool HoldsAfterCount(TextSpan Work, char C)
{
    for (uint32_t I = 1; I < Work.Length; ++I)
        if (Work.Data[I] == C)
            return true;
    return false;
}

bool AllAfterCountAreValues(TextSpan Work)
{
    for (uint32_t I = 1; I < Work.Length; ++I)
        if (!IsValueOrBlank(static_cast<unsigned char>(Work.Data[I])))
            return false;
    return true;
}

// A line that may be a damaged data line: damage when a run of such lines stands between two
// data lines of one output.
void MaybeDamage(DecoderState& State)
{
    if (State.Decoding && (State.UuLineBefore == UuLineKind::Data || State.UuLineBefore == UuLineKind::Damaged))
        State.LastUuLine = UuLineKind::Damaged;
}

// The held short line is data after all: its text counts, the next decode writes it, and the
// encoding writes blanks (only those can be stripped).
void ShortBecomesData(DecoderState& State)
{
    if (SumCounts(State))
        State.TextSum = State.ShortSum;
    State.TextSize += State.ShortLength + 1;
    State.ShortPadPending = true;
    State.BlankSeen = true;
    State.Short = ShortLineState::None;
    if (State.Decoding && State.ShortAfterDamage)
        State.OutputDamaged = true;
    State.UuLineBefore = UuLineKind::Data;
}

// Converts the short line in Work to its values, folded onto Sum, and keeps them.
void KeepShort(DecoderState& State, unsigned N, bool AtEnd)
{
    uint16_t Sum = State.TextSum;
    CheckDataLinePlain(State.Work, Sum, true, true);
    for (uint32_t I = 0; I < sizeof(State.ShortValues); ++I)
        State.ShortValues[I] = I + 1 < State.Work.Length ? static_cast<uint8_t>(State.Work.Data[I + 1]) : 0;
    State.ShortSum = Sum;
    State.ShortCount = static_cast<uint8_t>(N);
    State.ShortLength = State.Line.Length;
    State.ShortAtEnd = AtEnd;
    State.ShortAfterDamage = State.UuLineBefore == UuLineKind::Damaged;
    State.Short = ShortLineState::Held;
}

void CountDataLine(DecoderState& State)
{
    if (State.Decoding && State.UuLineBefore == UuLineKind::Damaged)
        State.OutputDamaged = true;
    State.LastUuLine = UuLineKind::Data;
    State.TailCut = false;
    State.TextSize += State.Line.Length + 1;
}

// The bounds of a line of N bytes, in 8 bits as the test has them.
bool WithinBounds(unsigned N, unsigned Length)
{
    if (N == 1)
        return Length >= 2 && Length <= 7;
    unsigned Q = (4 * N / 3) % 256;
    unsigned Lower = (Q + 256 - 2) % 256;
    return Length >= Lower && Length <= (Lower + 8) % 256;
}

// The longest line the test admits for a count of N, in 8 bits as the test has them.
unsigned LongestOfCount(unsigned N)
{
    if (N == 1)
        return 7;
    unsigned Q = (4 * N / 3) % 256;
    return ((Q + 256 - 2) % 256 + 8) % 256;
}

}  // namespace

void BeginUuLinePlain(DecoderState& State)
{
    State.UuLineBefore = State.LastUuLine;
    State.LastUuLine = UuLineKind::Other;
    bool OneBlank = State.Work.Length == 1 && State.Work.Data[0] == ' ';
    if (State.Short == ShortLineState::Held && !OneBlank)
        State.Short = ShortLineState::Judging;
    else if (State.Short == ShortLineState::Judging)
        State.Short = ShortLineState::None;
}

bool AcceptUuDataLinePlain(DecoderState& State)
{
    TextSpan Work = State.Work;
    bool Judging = State.Short == ShortLineState::Judging;
    bool HeldPadsIfData = Judging && !State.ShortAtEnd;
    State.Short = ShortLineState::None;
    if (Work.Length == 0)
        return false;
    // A later part's article is announced by its Subject: its first full line may hold blanks.
    bool LaterPart = State.ArticleNumbered && State.ArticlePart >= 2 && !State.ArticlePartOpen
        && !State.SectionMode && Work.Data[0] == 'M' && Work.Length >= 61 && Work.Length <= 62;
    bool Inside = State.HaveName || State.Decoding || LaterPart;
    unsigned Count = static_cast<unsigned char>(Work.Data[0]);
    unsigned N = (Count - 32) & 63;
    bool Values = AllAfterCountAreValues(Work);
    // Shorter than a character for every 6 bits of its count: cut, or stripped of blanks.
    // (A count over 45 is written by no encoder; such a line has only the test.)
    // Only an announced encoding's lines have a known length: a nameless one keeps the test.
    if (State.HaveName && IsCountCharacter(Count) && N <= 45 && Work.Length < 1 + (4 * N + 2) / 3) {
        if (!Values) {
            if (WithinBounds(N, Work.Length))
                MaybeDamage(State);
            return false;
        }
        if (HeldPadsIfData && N == 45)
            ShortBecomesData(State);
        if (N == 45 && State.BlankSeen) {
            if (SumCounts(State)) {
                CheckDataLinePlain(Work, State.TextSum, true, true);
            } else {
                uint16_t Unused = 0;
                CheckDataLinePlain(Work, Unused, true, true);
            }
            CountDataLine(State);
            return true;
        }
        if (State.BlankSeen)
            KeepShort(State, N, true);
        else if (N == 45 && !State.GraveSeen)
            KeepShort(State, N, false);
        // A full line cut right after the last data line: what it ends lost its tail.
        if (N == 45 && State.UuLineBefore == UuLineKind::Data)
            State.TailCut = true;
        MaybeDamage(State);
        return false;
    }
    bool Blank = Inside && HoldsAfterCount(Work, ' ');
    bool Grave = Inside && HoldsAfterCount(Work, '`');
    uint16_t Start = HeldPadsIfData ? State.ShortSum : State.TextSum;
    uint16_t Sum = Start;
    if (!CheckDataLinePlain(Work, Sum, Inside, false)) {
        // Of a data line's shape but for its characters, or a piece of value characters of a
        // line wrapped in two: either may be damage.
        bool Shaped = IsCountCharacter(Count) && WithinBounds(N, Work.Length) && Work.Length > 1;
        bool Piece = IsCountCharacter(Count) && N != 0 && Values && Work.Length <= LongestOfCount(N);
        if (Shaped || Piece)
            MaybeDamage(State);
        return false;
    }
    if (HeldPadsIfData)
        ShortBecomesData(State);
    State.TextSum = Sum;
    CountDataLine(State);
    if (Blank)
        State.BlankSeen = true;
    if (Grave)
        State.GraveSeen = true;
    return true;
}

void EndUuEncodingPlain(DecoderState& State)
{
    if (!State.Decoding)
        return;
    bool Waiting = State.Short == ShortLineState::Held || State.Short == ShortLineState::Judging;
    if (Waiting && State.ShortAtEnd) {
        ShortBecomesData(State);
        return;
    }
    State.Short = ShortLineState::None;
    bool GraveStyle = State.GraveSeen && !State.BlankSeen;
    if (GraveStyle && State.UuLineBefore == UuLineKind::Damaged)
        State.OutputDamaged = true;
}
