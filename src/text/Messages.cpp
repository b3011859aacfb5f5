#include "text/Messages.h"

#include <array>
#include <cstring>

#include "state/DecoderState.h"
#include "text/TextOps.h"

namespace {

constexpr std::array<std::string_view, 26> Catalogue = {
    "Section",
    "Sections",
    "Listed",
    "Calculated",
    "Size mismatch of file",
    "CRC mismatch of file",
    "Internal error opening TMP file",
    "Can not create",
    "Failed to decode completely",
    "File name expected",
    "Filenames of \"section\" and \"begin\" mismatch",
    "Filetime number expected",
    "Invalid filetime number",
    "CRC error",
    "Size mismatch",
    "Can not interpret CheckSum format",
    "Can not interpret section header",
    "Maximal section number mismatch",
    "Duplicate section",
    "of file",
    "is absent",
    "are absent",
    "Unexpected \"end\" encourented",
    "File is not terminated",
    "Resource fork not written",
    "resource fork",
};
static_assert(Catalogue.size() == static_cast<size_t>(MessageId::ResourceFork) + 1);

}  // namespace

std::string_view Message(MessageId Id)
{
    size_t Index = static_cast<size_t>(Id);
    return Index < Catalogue.size() ? Catalogue[Index] : std::string_view();
}

// AddName and AddGlyph read these two flags, so a line has to start here: with the default values
// a name would be appended raw and a glyph as its single byte.
ConsoleLine StartLine(DecoderState& State)
{
    ConsoleLine Line;
    Line.Utf8 = State.System->Utf8Console();
    Line.Terminal = State.System->ConsoleIsTerminal();
    return Line;
}

void Add(ConsoleLine& Line, std::string_view Text)
{
    Append(Line.Text, Text);
}

bool MarksFailure(MessageId Id)
{
    // An id that falls to the default, such as DuplicateSection, can still head an error line but
    // leaves RunFailed as it was.
    switch (Id) {
    case MessageId::CanNotCreate:
    case MessageId::FailedToDecode:
    case MessageId::ErrorOpeningTmp:
    case MessageId::CrcError:
    case MessageId::SizeMismatch:
    case MessageId::CrcMismatchOfFile:
    case MessageId::SizeMismatchOfFile:
        return true;
    default:
        return false;
    }
}

void Add(ConsoleLine& Line, MessageId Id)
{
    Append(Line.Text, Message(Id));
    // Failure goes only from false to true, so a harmless message added after a failing one does
    // not clear it. Text added through the string_view overload leaves it alone, even when that
    // text came from Message.
    Line.Failure = Line.Failure || MarksFailure(Id);
}

void AddName(ConsoleLine& Line, std::string_view Name)
{
    if (!Line.Terminal) {
        Append(Line.Text, Name);
        return;
    }
    // MakeNameSafe writes no more bytes than it reads, so cutting the name to the size of Safe
    // first keeps the output inside the array.
    char Safe[sizeof(Line.Text.Bytes)];
    Name = Name.substr(0, sizeof(Safe));
    Append(Line.Text, std::string_view(Safe, MakeNameSafe(Name, Line.Utf8, Safe)));
}

void AddNumber(ConsoleLine& Line, int64_t Value)
{
    Append(Line.Text, NumberText(Value).View());
}

void AddGlyph(ConsoleLine& Line, Glyph Which)
{
    if (Line.Utf8)
        Append(Line.Text, Which == Glyph::Box ? "\xE2\x94\x80" : "\xE2\x96\xA0");
    else
        AppendChar(Line.Text, Which == Glyph::Box ? '\xC4' : '\xFE');
}

void PrintLine(DecoderState& State, const ConsoleLine& Line)
{
    State.System->WriteLine(Line.Text.Bytes, Line.Text.Length);
}

void PrintError(DecoderState& State, const ConsoleLine& Line)
{
    // Failure is read from Line because Full receives only the text, and its own flag stays false.
    // The mark takes 3 of the 1024 bytes, which leaves 1021 for the line.
    if (Line.Failure)
        State.RunFailed = true;
    ConsoleLine Full = StartLine(State);
    Add(Full, " * ");
    Add(Full, Line.Text.View());
    PrintLine(State, Full);
}

void PrintErrorAround(DecoderState& State, const ConsoleLine& Head, std::string_view Middle, const ConsoleLine& Tail)
{
    if (Head.Failure || Tail.Failure)
        State.RunFailed = true;
    static constexpr std::string_view Mark = " * ";
    // One array serves both the measuring and the copying, so the block fits exactly: 3 bytes of
    // mark, 20 of head, 5000 of middle and 10 of tail take 5033.
    std::string_view Parts[] = {Mark, Head.Text.View(), Middle, Tail.Text.View()};
    size_t Length = 0;
    for (std::string_view Part : Parts)
        Length += Part.size();
    char* Text = static_cast<char*>(State.System->TakeBlock(Length));
    size_t At = 0;
    for (std::string_view Part : Parts) {
        // An empty view may hold a null pointer, which memcpy must not be given even for zero
        // bytes.
        if (!Part.empty())
            std::memcpy(Text + At, Part.data(), Part.size());
        At += Part.size();
    }
    State.System->WriteLine(Text, Length);
    State.System->ReleaseBlock(Text, Length);
}

void PrintError(DecoderState& State, MessageId Id)
{
    ConsoleLine Line = StartLine(State);
    Add(Line, Id);
    PrintError(State, Line);
}

void PrintErrorWithName(DecoderState& State, MessageId Id, std::string_view Name)
{
    ConsoleLine Line = StartLine(State);
    Add(Line, Id);
    Add(Line, " ");
    AddName(Line, Name);
    PrintError(State, Line);
}

// NotTerminated is not among the MarksFailure ids, so this line alone does not set RunFailed.
void PrintNotTerminated(DecoderState& State, std::string_view Name)
{
    ConsoleLine Line = StartLine(State);
    Add(Line, MessageId::NotTerminated);
    Add(Line, " (");
    AddName(Line, Name);
    Add(Line, ")");
    PrintError(State, Line);
}

void PrintSuccess(DecoderState& State, std::string_view Name, std::string_view Suffix)
{
    if (State.Quiet)
        return;
    ConsoleLine Line = StartLine(State);
    Add(Line, " ");
    AddGlyph(Line, Glyph::Square);
    Add(Line, " ");
    // The short form has a fixed width of 12 bytes, so suffixes line up from one file to the next;
    // a long name takes its own length.
    if (State.LongNames)
        AddName(Line, Name);
    else
        AddName(Line, DisplayName(Name).View());
    Add(Line, Suffix);
    PrintLine(State, Line);
}

namespace {

void ReportMismatch(DecoderState& State, MessageId Id, int64_t Listed, int64_t Calculated)
{
    if (Listed == Calculated)
        return;
    ConsoleLine Line = StartLine(State);
    Add(Line, Id);
    Add(Line, " ");
    if (State.CurrentFile != NoEntry) {
        // A join that went to a numbered name is named as it was written.
        const FileEntry& File = State.Files.Entries.Items[State.CurrentFile];
        AddName(Line, File.Renamed ? File.OutputName.View() : File.Name.View());
    }
    Add(Line, ", ");
    Add(Line, MessageId::Listed);
    Add(Line, "=");
    AddNumber(Line, Listed);
    Add(Line, ", ");
    Add(Line, MessageId::Calculated);
    Add(Line, "=");
    AddNumber(Line, Calculated);
    PrintError(State, Line);
}

}  // namespace

void ReportSizeMismatch(DecoderState& State, int64_t Listed, int64_t Calculated)
{
    ReportMismatch(State, MessageId::SizeMismatchOfFile, Listed, Calculated);
}

// The unsigned sums widen to int64_t without changing value: 65535 prints as 65535, not as -1.
void ReportSumMismatch(DecoderState& State, uint16_t Listed, uint16_t Calculated)
{
    ReportMismatch(State, MessageId::CrcMismatchOfFile, Listed, Calculated);
}

namespace {

// The cast only suits HexLong's parameter; HexLong turns the value back to unsigned, so 0xCAFEBABE
// prints as CAFEBABE.
void AddHex(ConsoleLine& Line, uint32_t Value)
{
    Add(Line, HexLong(static_cast<int32_t>(Value)).View());
}

// The line returned ends in "Listed=", so the caller must add the listed value next, in decimal or
// hexadecimal.
ConsoleLine StartFileMismatch(DecoderState& State, MessageId Id, std::string_view Name)
{
    ConsoleLine Line = StartLine(State);
    Add(Line, Id);
    Add(Line, " ");
    AddName(Line, Name);
    Add(Line, ", ");
    Add(Line, MessageId::Listed);
    Add(Line, "=");
    return Line;
}

}  // namespace

// Neither this nor ReportFileCrcMismatch compares the two values, unlike ReportMismatch: the
// caller must call them only when the values differ.
void ReportFileSizeMismatch(DecoderState& State, std::string_view Name, int64_t Listed, int64_t Calculated)
{
    ConsoleLine Line = StartFileMismatch(State, MessageId::SizeMismatchOfFile, Name);
    AddNumber(Line, Listed);
    Add(Line, ", ");
    Add(Line, MessageId::Calculated);
    Add(Line, "=");
    AddNumber(Line, Calculated);
    PrintError(State, Line);
}

void ReportFileCrcMismatch(DecoderState& State, std::string_view Name, uint32_t Listed, uint32_t Calculated)
{
    ConsoleLine Line = StartFileMismatch(State, MessageId::CrcMismatchOfFile, Name);
    AddHex(Line, Listed);
    Add(Line, ", ");
    Add(Line, MessageId::Calculated);
    Add(Line, "=");
    AddHex(Line, Calculated);
    PrintError(State, Line);
}

void ReportResourceCrcError(DecoderState& State, std::string_view Name)
{
    ConsoleLine Line = StartLine(State);
    Add(Line, MessageId::CrcError);
    Add(Line, " ");
    AddGlyph(Line, Glyph::Box);
    Add(Line, " ");
    AddName(Line, Name);
    Add(Line, ", ");
    Add(Line, MessageId::ResourceFork);
    PrintError(State, Line);
}

// CrcError marks the line as a failure, so one bad part is enough to set RunFailed.
void ReportPartCrcError(DecoderState& State, std::string_view Name, uint32_t Part)
{
    ConsoleLine Line = StartLine(State);
    Add(Line, MessageId::CrcError);
    Add(Line, " ");
    AddGlyph(Line, Glyph::Box);
    Add(Line, " ");
    AddName(Line, Name);
    Add(Line, ", ");
    Add(Line, MessageId::Section);
    Add(Line, " ");
    AddNumber(Line, Part);
    PrintError(State, Line);
}
