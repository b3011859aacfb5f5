#include "scan/LineScanner.h"

#include <array>

#include "state/DecoderState.h"
#include "decode/DecodingPasses.h"
#include "multipart/FileTableOps.h"
#include "scan/ChecksumLines.h"
#include "scan/DataLine.h"
#include "scan/DataLineShape.h"
#include "scan/HeaderLines.h"
#include "text/Messages.h"
#include "text/Tokenizer.h"

namespace {

// A one-byte line (it ends only a file of 1 more than a multiple of 45 bytes) and a blank for
// the value 0 count only inside an announced encoding, never in the prose around one, where
// nearly every line holds blanks.
bool InsideEncoding(const DecoderState& State)
{
    return State.HaveName || State.Decoding;
}

// The text checksum is read only through a checksum line, and one can be reached only from a
// section or the lines after one: everywhere else the counters are cleared before any read.
bool ChecksumLive(const DecoderState& State)
{
    return State.SectionMode || State.ExpectSumLine;
}

bool AcceptDataLine(DecoderState& State)
{
    bool Inside = InsideEncoding(State);
    // Most lines of prose fail on their count character or length: no call, no conversion.
    if (!DataLineShapeFits(State.Work, Inside))
        return false;
    if (!ChecksumLive(State)) {
        if (!CheckDataLineUnsummed(State.Work, Inside))
            return false;
    } else {
        State.LineSum = State.TextSum;
        if (!CheckDataLine(State.Work, State.LineSum, Inside))
            return false;
        State.TextSum = State.LineSum;
    }
    State.TextSize += State.Line.Length + 1;
    return true;
}

void FinishIfDecoding(DecoderState& State)
{
    if (!State.Decoding)
        return;
    FinishOutput(State);
    ResetHeaderState(State);
}

bool IsTerminator(const TextSpan& Work)
{
    return Work.View() == "`" || Work.View() == "``";
}

// The first bytes of the keyword lines of ScanToDataLine: "sum -r/size", "section", "filetime",
// "begin", "end" and "table".
constexpr std::array<bool, 256> MakeKeywordStarts()
{
    std::array<bool, 256> Starts{};
    for (unsigned char C : {'s', 'f', 'b', 'e', 't'})
        Starts[C] = true;
    return Starts;
}
constexpr std::array<bool, 256> KeywordStarts = MakeKeywordStarts();

// Drops the leading blanks and tabs of Work, as the first keyword test does, matched or not;
// false when what is left cannot start any keyword.
bool MayBeKeyword(TextSpan& Work)
{
    uint32_t Blanks = 0;
    while (Blanks < Work.Length && (Work.Data[Blanks] == ' ' || Work.Data[Blanks] == '\t'))
        ++Blanks;
    Work.Data += Blanks;
    Work.Length -= Blanks;
    return Work.Length > 0 && KeywordStarts[static_cast<unsigned char>(Work.Data[0])];
}

}  // namespace

void HandleTerminator(DecoderState& State)
{
    if (State.Skipping) {
        State.ExpectSumLine = false;
        ResetHeaderState(State);
        return;
    }
    if (State.SectionMode && State.CurrentFile != NoEntry)
        MarkTerminated(State, State.CurrentFile, State.SectionNumber);
    AddLineToChecksum(State);
    State.OutputTerminated = true;
    FinishOutput(State);
    ResetHeaderState(State);
    State.ExpectEnd = true;
}

namespace {

void HandleSumLine(DecoderState& State)
{
    State.ExpectEnd = false;
    if (State.Skipping) {
        ResetHeaderState(State);
        return;
    }
    if (State.SectionSum == 0)
        State.SectionSum = State.TextSum;
    ParseSumLine(State);
    FinishIfDecoding(State);
    ClearCounters(State);
}

void HandleBegin(DecoderState& State)
{
    FinishIfDecoding(State);
    if (State.AfterSectionHeader)
        State.AfterSectionHeader = false;
    else
        ClearCounters(State);
    ParseBeginLine(State);
    AddLineToChecksum(State);
}

void HandleEnd(DecoderState& State)
{
    AddLineToChecksum(State);
    State.SectionSum = State.TextSum;
    State.ExpectEnd = false;
    if (!State.SectionMode) {
        // A single-part encoding ends here as at a terminator: one written as a blank (or
        // stripped to an empty line) is no terminator line, and data-like lines after "end"
        // must not be appended. No data line starts with "end", so nothing of the file is lost.
        if (State.Decoding) {
            State.OutputTerminated = true;
            FinishIfDecoding(State);
        }
        return;
    }
    // A single-part encoding has no file entry to consult; a section may have none either.
    if (State.CurrentFile == NoEntry)
        return;
    if (!State.Files.Entries.Items[State.CurrentFile].Terminated)
        PrintError(State, MessageId::UnexpectedEnd);
}

// True when the header was understood.
bool HandleSection(DecoderState& State)
{
    FinishIfDecoding(State);
    if (!ParseSectionHeader(State)) {
        PrintError(State, MessageId::BadSectionHeader);
        State.Skipping = true;
        return false;
    }
    if (State.SectionNumber > 1)
        State.ExpectBegin = false;
    State.AfterSectionHeader = true;
    ClearCounters(State);
    return true;
}

// "table" and the two lines of the encoder's character table after it, which are counted
// but not interpreted: decoding always uses the standard alphabet.
void HandleTable(DecoderState& State)
{
    ClearCounters(State);
    AddLineToChecksum(State);
    for (int I = 0; I < 2; ++I) {
        State.Line = ReadLine(State.Reader);
        AddLineToChecksum(State);
    }
}

}  // namespace

bool ScanToDataLine(DecoderState& State)
{
    for (;;) {
        if (ReaderAtEnd(State.Reader))
            return false;
        State.Line = ReadLine(State.Reader);
        State.Work = State.Line;
        // Empty lines are not counted and change nothing.
        if (State.Work.Empty())
            continue;
        bool Announced = State.JustAnnounced;
        State.JustAnnounced = false;

        // A full 45-byte line is tested at once and never for keywords.
        if (State.Work.Data[0] == 'M') {
            if (AcceptDataLine(State))
                return true;
            continue;
        }
        if (IsTerminator(State.Work)) {
            if (State.Decoding) {
                HandleTerminator(State);
                continue;
            }
            // Straight after its announcement: an encoding of 0 bytes.
            if (Announced) {
                State.PendingTerminator = true;
                return true;
            }
        }
        // Most lines: one table lookup rules out every keyword below.
        if (!MayBeKeyword(State.Work)) {
            if (AcceptDataLine(State))
                return true;
            continue;
        }
        if (State.ExpectSumLine && MatchKeyword(State, "sum -r/size ")) {
            HandleSumLine(State);
            continue;
        }
        if (State.ExpectFiletime && MatchKeyword(State, "filetime ")) {
            ClearCounters(State);
            ParseFiletimeLine(State);
            State.JustAnnounced = true;
            continue;
        }
        if (State.ExpectBegin && MatchKeyword(State, "begin ")) {
            HandleBegin(State);
            State.JustAnnounced = true;
            continue;
        }
        if (State.ExpectEnd && MatchKeyword(State, "end")) {
            HandleEnd(State);
            continue;
        }
        if (MatchKeyword(State, "section ")) {
            State.JustAnnounced = HandleSection(State);
            continue;
        }
        if (State.AfterSectionHeader && State.Work.View() == "table") {
            HandleTable(State);
            State.JustAnnounced = true;
            continue;
        }
        if (AcceptDataLine(State))
            return true;
    }
}
