#include "scan/ChecksumLines.h"

#include "state/DecoderState.h"
#include "multipart/Assembly.h"
#include "multipart/FileTableOps.h"
#include "report/FileReport.h"
#include "text/Messages.h"
#include "text/Tokenizer.h"

namespace {

// "CRC error ─ NAME, Section N" and its twin for the size.
void ReportSectionMismatch(DecoderState& State, MessageId Id)
{
    ConsoleLine Line = StartLine(State);
    Add(Line, Id);
    Add(Line, " ");
    AddGlyph(Line, Glyph::Box);
    Add(Line, " ");
    if (State.CurrentFile != NoEntry)
        AddName(Line, ShownFileName(State, State.Files.Entries.Items[State.CurrentFile]));
    Add(Line, ", ");
    Add(Line, MessageId::Section);
    Add(Line, " ");
    AddNumber(Line, State.SectionNumber);
    PrintError(State, Line);
}

bool CheckSection(DecoderState& State, const TokenText& Sum, const TokenText& Size)
{
    State.Token = Sum;
    if (!TokenToWord(State, State.LineSum))
        return false;
    bool SumBad = State.LineSum != State.SectionSum;
    if (SumBad)
        ReportSectionMismatch(State, MessageId::CrcError);
    State.Token = Size;
    int64_t Listed = 0;
    if (!TokenToSize(State, Listed))
        return false;
    bool SizeBad = Listed != State.TextSize;
    if (SizeBad)
        ReportSectionMismatch(State, MessageId::SizeMismatch);
    // A repost of a section whose copy failed: it takes that copy's place only when it passes.
    if (State.RepostOf != NoEntry) {
        if (NoteRepostOutcome(State, !SumBad && !SizeBad ? 1 : 0, false))
            AssembleFile(State);
        return true;
    }
    // For the report: what the file's sections said of themselves.
    if (State.CurrentFile != NoEntry) {
        FileEntry& File = State.Files.Entries.Items[State.CurrentFile];
        File.SectionSums = true;
        File.SectionSumBad = File.SectionSumBad || SumBad;
        File.SectionSizeBad = File.SectionSizeBad || SizeBad;
        if (SumBad || SizeBad)
            NoteSectionFailed(State);
    }
    return true;
}

bool CheckEntireFile(DecoderState& State, const TokenText& Sum, const TokenText& Size)
{
    uint16_t ListedSum = 0;
    int64_t ListedSize = 0;
    State.Token = Sum;
    if (!TokenToWord(State, ListedSum))
        return false;
    State.Token = Size;
    if (!TokenToSize(State, ListedSize))
        return false;
    if (State.CurrentFile == NoEntry)
        return true;
    FileEntry& File = State.Files.Entries.Items[State.CurrentFile];
    // A message sent in parts has no such line: one after it is of no file.
    if (File.Unwritten || IsMessageKey(NameView(State.Files, File.Name)))
        return true;
    if (File.Assembled) {
        ReportSizeMismatch(State, ListedSize, File.CalcSize);
        ReportSumMismatch(State, ListedSum, File.CalcSum);
        AmendHeldFile(State, State.CurrentFile, ListedSize != File.CalcSize, ListedSum != File.CalcSum);
        return true;
    }
    File.ListedSum = ListedSum;
    File.ListedSize = ListedSize;
    File.HasEntireSum = true;
    return true;
}

}  // namespace

void ParseSumLine(DecoderState& State)
{
    TakeToken(State);
    // Copied because the next TakeToken puts the kind word into Token.
    TokenText Pair = State.Token;
    // A line with nothing after the pair is passed over without an error.
    if (State.Work.Empty())
        return;
    TakeToken(State);
    if (!CheckSumFields(State, TextSpan{Pair.Bytes, Pair.Length}))
        PrintError(State, MessageId::BadCheckSumFormat);
}

bool CheckSumFields(DecoderState& State, TextSpan Pair)
{
    TokenText Sum;
    NextNumber(Pair, Sum);
    if (Pair.Empty())
        return false;
    TokenText Size;
    Assign(Size, Pair.View());
    if (State.Token == "section")
        return CheckSection(State, Sum, Size);
    if (State.Token == "entire")
        return CheckEntireFile(State, Sum, Size);
    return false;
}
