#include "scan/DataLine.h"

#include <cstring>

#include "scan/DataLineShape.h"
#include "state/DecoderState.h"

void FoldBytes(const uint8_t* Block, size_t Count, uint16_t& Sum)
{
    uint16_t S = Sum;
    for (size_t I = 0; I < Count; ++I)
        S = FoldByte(S, Block[I]);
    Sum = S;
}

void FoldText(std::string_view Text, uint16_t& Sum)
{
    FoldBytes(reinterpret_cast<const uint8_t*>(Text.data()), Text.size(), Sum);
    // An empty line changes the sum too: from 1 it rotates to 0x8000, and the line feed makes it
    // 0x800A.
    Sum = FoldByte(Sum, '\n');
}

void AddLineToChecksum(DecoderState& State)
{
    FoldText(State.Line.View(), State.TextSum);
    State.TextSize += State.Line.Length + 1;
}

namespace {

template <bool Summed, bool Stripped = false>
bool TestLine(TextSpan Work, uint16_t& Sum, bool InsideEncoding)
{
    if (Work.Length == 0)
        return false;
    uint8_t* Bytes = reinterpret_cast<uint8_t*>(Work.Data);
    // Folding into a copy is what leaves Sum untouched on every failing return.
    uint16_t S = Sum;
    uint8_t Count = Bytes[0];
    if constexpr (Summed)
        S = FoldByte(S, Count);
    if (Count < 33 || Count > 96)
        return false;
    // "M" (77) gives 45, which LengthFits admits with 58 to 66 characters; a grave accent (96)
    // gives 64 & 63 = 0, which no length fits.
    uint8_t N = static_cast<uint8_t>((Count - 32) & 63);
    // A count of 2 admits a line of one character: the count alone, which is no data line.
    if constexpr (Stripped) {
        if (!LengthFitsStripped(N, Work.Length))
            return false;
    } else if (!LengthFits(N, Work.Length, InsideEncoding) || Work.Length == 1) {
        return false;
    }
    const uint8_t* Values = InsideEncoding ? EncodingValueTable.data() : ValueTable.data();
    Bytes[0] = N;
    for (uint32_t I = 1; I < Work.Length; ++I) {
        // Read before its value overwrites it: the checksum covers the characters, not the values.
        uint8_t C = Bytes[I];
        if constexpr (Summed)
            S = FoldByte(S, C);
        uint8_t Value = Values[C];
        if (Value == NotAValue)
            return false;
        Bytes[I] = Value;
    }
    if constexpr (Summed)
        Sum = FoldByte(S, '\n');
    return true;
}

}  // namespace

bool CheckDataLine(TextSpan Work, uint16_t& Sum, bool InsideEncoding)
{
    return TestLine<true>(Work, Sum, InsideEncoding);
}

bool CheckDataLineUnsummed(TextSpan Work, bool InsideEncoding)
{
    uint16_t Unused = 0;
    return TestLine<false>(Work, Unused, InsideEncoding);
}

bool CheckStrippedDataLine(TextSpan Work, uint16_t& Sum)
{
    return TestLine<true, true>(Work, Sum, true);
}

bool CheckStrippedDataLineUnsummed(TextSpan Work)
{
    // Only fills the parameter; the unsummed test never writes it.
    uint16_t Unused = 0;
    return TestLine<false, true>(Work, Unused, true);
}

namespace {

// A line of N bytes is written with at least a character for every 6 bits after its count;
// fewer is a line cut short, or one a gateway stripped of its trailing blanks.
inline uint32_t ShortestWritten(uint8_t N)
{
    return 1 + (4u * N + 2) / 3;
}

// The text checksum is read only through a checksum line, and one can be reached only from a
// section or the lines after one: everywhere else the counters are cleared before any read.
inline bool ChecksumLive(const DecoderState& State)
{
    return State.SectionMode || State.ExpectSumLine;
}

// An article numbered as a later part of a post announces its encoding as a header would: its
// first full line, which makes the part, may write blanks for 0.
bool StartsLaterPart(const DecoderState& State)
{
    return State.ArticleNumbered && State.ArticlePart >= 2 && !State.ArticlePartOpen && !State.SectionMode
        && State.Work.Data[0] == 'M' && (State.Work.Length == 61 || State.Work.Length == 62);
}

// A piece of a line wrapped in two is no longer than a line of its count may be.
inline uint32_t PieceLengthLimit(uint8_t First)
{
    uint8_t N = static_cast<uint8_t>((First - 32) & 63);
    return N == 1 ? 7u : static_cast<uint8_t>(static_cast<uint8_t>(4 * N / 3) + 6);
}

// Every character after the count stands for a value, a blank included.
bool AllValues(TextSpan Work)
{
    for (uint32_t I = 1; I < Work.Length; ++I)
        if (EncodingValueTable[static_cast<uint8_t>(Work.Data[I])] == NotAValue)
            return false;
    return true;
}

// A line that is no data line but looks like a damaged one: it is damage only when a data
// line of the same output follows the run of such lines it stands in.
void NoteDamagedLooking(DecoderState& State)
{
    if (State.Decoding && State.UuLineBefore != UuLineKind::Other)
        State.LastUuLine = UuLineKind::Damaged;
}

// The held short line becomes a data line of the output: counted now, written by the next
// decode, and the encoding known to write blanks (only those get stripped).
void TakeHeldShort(DecoderState& State)
{
    State.Short = ShortLineState::None;
    State.ShortPadPending = true;
    State.BlankSeen = true;
    if (ChecksumLive(State))
        State.TextSum = State.ShortSum;
    State.TextSize += State.ShortLength + 1;
    if (State.ShortAfterDamage && State.Decoding)
        State.OutputDamaged = true;
    // What follows it follows a data line.
    State.UuLineBefore = UuLineKind::Data;
}

void HoldShort(DecoderState& State, uint8_t N, bool AtEnd)
{
    uint16_t Sum = State.TextSum;
    CheckStrippedDataLine(State.Work, Sum);
    std::memset(State.ShortValues, 0, sizeof(State.ShortValues));
    std::memcpy(State.ShortValues, State.Work.Data + 1, State.Work.Length - 1);
    State.ShortSum = Sum;
    State.ShortCount = N;
    State.ShortLength = State.Line.Length;
    State.ShortAtEnd = AtEnd;
    State.ShortAfterDamage = State.UuLineBefore == UuLineKind::Damaged;
    State.Short = ShortLineState::Held;
}

// Notes a data line taken: its damage, its size, and the style its characters show.
void TakeLine(DecoderState& State, bool Blank, bool Grave)
{
    if (State.Decoding && State.UuLineBefore == UuLineKind::Damaged)
        State.OutputDamaged = true;
    State.LastUuLine = UuLineKind::Data;
    State.TailCut = false;
    State.TextSize += State.Line.Length + 1;
    State.BlankSeen |= Blank;
    State.GraveSeen |= Grave;
}

// A line shorter than its count of N asks for, inside an encoding: padded with zeros where the
// style says trailing blanks were stripped (a full-line count, or the encoding's last line),
// held where its next line decides, damage or prose otherwise.
bool TakeShortLine(DecoderState& State, uint8_t N)
{
    bool Judged = State.Short == ShortLineState::Judging;
    bool PadsIfData = Judged && !State.ShortAtEnd;
    State.Short = ShortLineState::None;
    if (!AllValues(State.Work)) {
        if (LengthFits(N, State.Work.Length, true))
            NoteDamagedLooking(State);
        return false;
    }
    // A full-line count after a held one: the held line was data, the style is blank.
    if (PadsIfData && N == MaxUuLineBytes)
        TakeHeldShort(State);
    if (State.BlankSeen && N == MaxUuLineBytes) {
        if (ChecksumLive(State))
            CheckStrippedDataLine(State.Work, State.TextSum);
        else
            CheckStrippedDataLineUnsummed(State.Work);
        TakeLine(State, false, false);
        return true;
    }
    if (State.BlankSeen)
        HoldShort(State, N, true);
    else if (!State.GraveSeen && N == MaxUuLineBytes)
        HoldShort(State, N, false);
    // A full line cut short right after the last data line: the section or part it ends lost
    // its tail.
    if (N == MaxUuLineBytes && State.UuLineBefore == UuLineKind::Data)
        State.TailCut = true;
    NoteDamagedLooking(State);
    return false;
}

}  // namespace

void BeginUuLine(DecoderState& State)
{
    State.UuLineBefore = State.LastUuLine;
    State.LastUuLine = UuLineKind::Other;
    if (State.Short == ShortLineState::Judging)
        State.Short = ShortLineState::None;
    // A line of one blank is the blank style's terminator: the line before it stays the last.
    else if (State.Short == ShortLineState::Held && State.Work.View() != " ")
        State.Short = ShortLineState::Judging;
}

bool AcceptUuDataLine(DecoderState& State)
{
    TextSpan Work = State.Work;
    if (Work.Length == 0) {
        State.Short = ShortLineState::None;
        return false;
    }
    bool Inside = State.HaveName || State.Decoding || StartsLaterPart(State);
    uint8_t First = static_cast<uint8_t>(Work.Data[0]);
    // Only an announced encoding has lines of a known length; a nameless one keeps the test.
    if (State.HaveName && First >= 33 && First <= 96) {
        uint8_t N = static_cast<uint8_t>((First - 32) & 63);
        // A count over a full line's is written by no encoder: such lines keep the plain test.
        if (N <= MaxUuLineBytes && Work.Length < ShortestWritten(N))
            return TakeShortLine(State, N);
    }
    bool PadsIfData = State.Short == ShortLineState::Judging && !State.ShortAtEnd;
    State.Short = ShortLineState::None;
    // Most lines of prose fail on their count character or length: no call, no conversion.
    if (!DataLineShapeFits(Work, Inside)) {
        // A line wrapped in two leaves a piece of value characters with no data line's shape.
        if (State.Decoding && State.UuLineBefore != UuLineKind::Other && First >= 33 && First < 96
            && Work.Length <= PieceLengthLimit(First) && AllValues(Work))
            NoteDamagedLooking(State);
        return false;
    }
    // The style is learnt from the lines before, so this one's characters are seen first.
    bool Blank = Inside && !State.BlankSeen && Work.Length > 1 && std::memchr(Work.Data + 1, ' ', Work.Length - 1);
    bool Grave = Inside && !State.GraveSeen && Work.Length > 1 && std::memchr(Work.Data + 1, '`', Work.Length - 1);
    bool Accepted;
    if (ChecksumLive(State)) {
        // A held line taken as data comes before this one in the checksum.
        State.LineSum = PadsIfData ? State.ShortSum : State.TextSum;
        Accepted = CheckDataLine(Work, State.LineSum, Inside);
        if (Accepted)
            State.TextSum = State.LineSum;
    } else {
        Accepted = CheckDataLineUnsummed(Work, Inside);
    }
    if (!Accepted) {
        // The count and length of a data line, a character of none: a damaged line.
        NoteDamagedLooking(State);
        return false;
    }
    if (PadsIfData) {
        uint16_t Sum = State.TextSum;
        TakeHeldShort(State);
        State.TextSum = Sum;
    }
    TakeLine(State, Blank, Grave);
    return true;
}

void EndUuEncoding(DecoderState& State)
{
    if (!State.Decoding)
        return;
    if (State.Short != ShortLineState::None && State.ShortAtEnd) {
        TakeHeldShort(State);
        return;
    }
    State.Short = ShortLineState::None;
    if (State.UuLineBefore == UuLineKind::Damaged && State.GraveSeen && !State.BlankSeen)
        State.OutputDamaged = true;
}
