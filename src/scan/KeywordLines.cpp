#include "scan/KeywordLines.h"

#include "state/DecoderState.h"
#include "decode/DecodingPasses.h"
#include "multipart/FileTableOps.h"
#include "posts/Articles.h"
#include "scan/ChecksumLines.h"
#include "scan/DataLine.h"
#include "scan/HeaderLines.h"
#include "text/Messages.h"

void FinishIfDecoding(DecoderState& State)
{
    if (!State.Decoding)
        return;
    FinishOutput(State);
    ResetHeaderState(State);
}

void HandleTerminator(DecoderState& State)
{
    if (State.Skipping) {
        State.ExpectSumLine = false;
        ResetHeaderState(State);
        return;
    }
    // Below the total its header gave, a section is not the file's last: the header's total
    // wins, and the grave accent line is a line of the section's text that ends nothing.
    if (State.SectionMode && State.HaveMax && State.SectionNumber < State.MaxSection) {
        AddLineToChecksum(State);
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

void HandleFiletime(DecoderState& State)
{
    ClearCounters(State);
    ParseFiletimeLine(State);
}

bool IsQuotedBeginLine(const DecoderState& State)
{
    std::string_view Line = State.Work.View();
    return State.Mime.QuotedText && !State.InTextBody && State.ReadQuotedText != nullptr &&
           Line.size() > 8 && Line.substr(0, 8) == "begin=20";
}

bool HandleBegin(DecoderState& State)
{
    if (State.Mime.QuotedText && !State.InTextBody && State.ReadQuotedText != nullptr) {
        State.ReadQuotedText(State);
        return false;
    }
    FinishIfDecoding(State);
    if (State.AfterSectionHeader)
        State.AfterSectionHeader = false;
    else
        ClearCounters(State);
    ParseBeginLine(State);
    AddLineToChecksum(State);
    return true;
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
            // One held line before an "end" line ("end of message" under a ruled line) is
            // prose: only a terminator makes a file of one line.
            State.OutputTerminated = !State.NamelessHeld;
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

bool HandleSection(DecoderState& State)
{
    NoteArticleSection(State);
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

void HandleTable(DecoderState& State, TextSpan (*ReadNext)(LineReader& Reader))
{
    ClearCounters(State);
    AddLineToChecksum(State);
    for (int I = 0; I < 2; ++I) {
        State.Line = ReadNext(State.Reader);
        AddLineToChecksum(State);
    }
}
