#include "yenc/YencForm.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "state/DecoderState.h"
#include "decode/DecodingPasses.h"
#include "multipart/Assembly.h"
#include "multipart/FileTableOps.h"
#include "output/FormOutput.h"
#include "output/OutputWriter.h"
#include "scan/BodyLines.h"
#include "scan/HeaderLines.h"
#include "scan/KeywordLines.h"
#include "text/Messages.h"
#include "text/TextOps.h"
#include "yenc/Crc32.h"
#include "yenc/YencDecode.h"

namespace {

bool StartsWith(std::string_view Line, std::string_view Prefix)
{
    return Line.size() >= Prefix.size() && Line.substr(0, Prefix.size()) == Prefix;
}

// Takes digits alone, so a sign or a blank fails. On failure Value may be half written: callers go
// by the result.
bool ParseDecimal(std::string_view Text, int64_t& Value)
{
    // 18 digits stay below 2^63, so the loop needs no overflow check.
    if (Text.empty() || Text.size() > 18)
        return false;
    Value = 0;
    for (char C : Text) {
        if (C < '0' || C > '9')
            return false;
        Value = Value * 10 + (C - '0');
    }
    return true;
}

bool ParseHex(std::string_view Text, uint32_t& Value)
{
    // A bare "0x" keeps its prefix and then fails at the 'x'.
    if (Text.size() > 2 && Text[0] == '0' && (Text[1] == 'x' || Text[1] == 'X'))
        Text = Text.substr(2);
    // Eight digits fill the 32 bits exactly; a ninth would push the first one out.
    if (Text.empty() || Text.size() > 8)
        return false;
    Value = 0;
    for (char C : Text) {
        uint32_t Digit = C >= '0' && C <= '9' ? static_cast<uint32_t>(C - '0')
                       : C >= 'a' && C <= 'f' ? static_cast<uint32_t>(C - 'a' + 10)
                       : C >= 'A' && C <= 'F' ? static_cast<uint32_t>(C - 'A' + 10) : 16;
        if (Digit == 16)
            return false;
        // "1F" gives 1, then 1 << 4 | 15 = 31.
        Value = Value << 4 | Digit;
    }
    return true;
}

// The limit keeps the number within a signed 32-bit integer too.
bool ParseCount(std::string_view Text, uint32_t& Value)
{
    int64_t Wide;
    if (!ParseDecimal(Text, Wide) || Wide > 0x7FFFFFFF)
        return false;
    Value = static_cast<uint32_t>(Wide);
    return true;
}

// Unknown keys are ignored. When a key repeats, the last one counts, and a malformed value clears
// the Has flag even if an earlier one was good.
void TakeField(std::string_view Key, std::string_view Value, YencFields& Out)
{
    if (Key == "part")
        Out.HasPart = ParseCount(Value, Out.Part);
    else if (Key == "total")
        Out.HasTotal = ParseCount(Value, Out.Total);
    else if (Key == "size")
        Out.HasSize = ParseDecimal(Value, Out.Size);
    else if (Key == "begin")
        Out.HasBegin = ParseDecimal(Value, Out.Begin);
    else if (Key == "end")
        Out.HasEnd = ParseDecimal(Value, Out.End);
    else if (Key == "crc32")
        Out.HasCrc = ParseHex(Value, Out.Crc);
    else if (Key == "pcrc32")
        Out.HasPartCrc = ParseHex(Value, Out.PartCrc);
}

// The 64 bytes on top cover the 32 a kernel may use as scratch past the line's length.
constexpr uint32_t BytesRoom = RawLineLength + 64;

// A part's lines decoded into its output, up to its =yend line, which Tail then holds.
struct Body {
    bool Ended = false;    // its =yend line came
    bool Cut = false;      // a line was longer than the reader keeps
    uint32_t Crc = 0;      // CRC-32 of the bytes decoded
    YencFields Tail;
};

// The CRC of the bytes of the output buffer from From to its fill, which then is From: taken
// a block at a time, while the bytes just decoded are still in the cache.
void FoldPending(DecoderState& State, uint32_t& From, uint32_t& Crc)
{
    Crc = Crc32Update(Crc, State.OutBuffer + From, State.BufferFill - From);
    From = State.BufferFill;
}

// The first bytes of the lines the line path must see besides "=y": a dot (doubled by news
// transport), and the starts of another form's lines and of a mailbox's From line, which may
// end the body (StartsAnotherForm).
constexpr std::array<bool, 256> MakeLinePathStarts()
{
    std::array<bool, 256> Starts{};
    for (unsigned char C : {'.', 'b', '(', 'C', 'c', 'F'})
        Starts[C] = true;
    return Starts;
}
constexpr std::array<bool, 256> LinePathStarts = MakeLinePathStarts();

// The CRC is folded every this many bytes decoded straight into the output buffer.
constexpr uint32_t FoldStep = 16 * 1024;

// The bulk path of a body written to an open output: the data lines that the block buffer
// holds whole are decoded straight into the output buffer, without a call of the reader per
// line, and folded into the CRC a block at a time. It stops before the first line that is not
// plain data here (one that starts with "=y", a dot or what may start another form, one
// longer than a raw line, one that runs past the block, a carriage return at the block's end)
// and leaves it to the line path, which reads every line as the plain build does.
void DecodeBufferedLines(DecoderState& State, YencKernel Kernel, bool& Escape, Body& Out)
{
    const char* Buffer;
    size_t End;
    if (!BufferedBodyBytes(State, Buffer, End))
        return;
    size_t At = 0;
    uint32_t Pending = State.BufferFill;
    uint32_t Crc = Out.Crc;
    int64_t Decoded = 0;
    while (At < End) {
        const char* Line = Buffer + At;
        size_t Reach = End - At < RawLineLength + 1 ? End - At : RawLineLength + 1;
        const void* Feed = std::memchr(Line, '\n', Reach);
        size_t Length = Feed != nullptr ? static_cast<size_t>(static_cast<const char*>(Feed) - Line) : Reach;
        const void* Carriage = std::memchr(Line, '\r', Length);
        if (Carriage != nullptr)
            Length = static_cast<size_t>(static_cast<const char*>(Carriage) - Line);
        if (Length == Reach)
            break;
        if (Length > 0 && (LinePathStarts[static_cast<uint8_t>(Line[0])] || (Line[0] == '=' && Length > 1 && Line[1] == 'y')))
            break;
        size_t Next = At + Length + 1;
        bool Return = Line[Length] == '\r';
        if (Return && Next == End)
            break;  // its line feed may come with the next block
        if (Return && Buffer[Next] == '\n')
            ++Next;
        size_t Count;
        if (State.BufferFill + Length + 32 <= OutBufferSize) {
            Count = Kernel(Line, Length, State.OutBuffer + State.BufferFill, Escape);
            State.BufferFill += static_cast<uint32_t>(Count);
            if (State.BufferFill - Pending >= FoldStep)
                FoldPending(State, Pending, Crc);
        } else {
            // Near the buffer's end: the line goes through the writer, which may flush.
            uint8_t Bytes[BytesRoom];
            Count = Kernel(Line, Length, Bytes, Escape);
            FoldPending(State, Pending, Crc);
            Crc = Crc32Update(Crc, Bytes, Count);
            WriteOutput(State, Bytes, Count);
            Pending = State.BufferFill;
        }
        Decoded += static_cast<int64_t>(Count);
        At = Next;
    }
    FoldPending(State, Pending, Crc);
    Out.Crc = Crc;
    State.DecodedSize += Decoded;
    TakeBodyBytes(State, At);
}

void ReadBody(DecoderState& State, bool Write, Body& Out)
{
    YencKernel Kernel = State.PlainPaths ? DecodeYencPlain : BestYencKernel();
    const bool Bulk = !State.PlainPaths && Write && State.OutBuffer != nullptr;
    bool Escape = false;
    uint8_t Bytes[BytesRoom];
    for (;;) {
        bool Cut;
        if (Bulk)
            DecodeBufferedLines(State, Kernel, Escape, Out);
        if (!ReadBodyLine(State, true, Cut))
            return;
        std::string_view Line = State.Line.View();
        if (StartsWith(Line, "=y")) {
            if (StartsWith(Line, "=yend")) {
                ParseYencFields(Line.substr(5), false, Out.Tail);
                Out.Ended = true;
                return;
            }
            if (StartsWith(Line, "=ybegin ")) {
                // The next file or part begins: this one was cut short.
                ReplayBodyLine(State);
                return;
            }
        }
        // So does a file of another form, the MIME header of one, or a mailbox's next message.
        if (StartsAnotherForm(Line) || StartsWith(Line, "From ")) {
            ReplayBodyLine(State);
            return;
        }
        Out.Cut |= Cut;
        // News transport doubles a dot that starts a line.
        if (StartsWith(Line, ".."))
            Line = Line.substr(1);
        size_t Count = Kernel(Line.data(), Line.size(), Bytes, Escape);
        Out.Crc = Crc32Update(Out.Crc, Bytes, Count);
        if (Write && Count > 0)
            WriteOutput(State, Bytes, Count);
        State.DecodedSize += static_cast<int64_t>(Count);
    }
}

// Decodes a file that came in one piece. If the output can't be opened the body is still read,
// which keeps its lines from being taken for something else, but nothing is checked or reported
// here.
void TakeSingle(DecoderState& State, const YencFields& Head)
{
    bool Open = StartFormOutput(State, Head.Name, -1, FileForm::Yenc);
    Body Part;
    ReadBody(State, Open, Part);
    if (!Open)
        return;
    std::string_view Name = State.OutName.View();
    bool Mismatch = false, SizeBad = false, CrcBad = false;
    // The size is that of =ybegin and of =yend; a single-part file may give its CRC as pcrc32.
    if (Part.Ended) {
        // The size in =ybegin is reported first: with 1000 there, 990 in =yend and 990 decoded,
        // the message names 1000 against 990.
        bool HeadDiffers = Head.HasSize && Head.Size != State.DecodedSize;
        if (HeadDiffers || (Part.Tail.HasSize && Part.Tail.Size != State.DecodedSize)) {
            ReportFileSizeMismatch(State, Name, HeadDiffers ? Head.Size : Part.Tail.Size, State.DecodedSize);
            Mismatch = SizeBad = true;
        }
    }
    bool HasCrc = Part.Tail.HasCrc || Part.Tail.HasPartCrc;
    // crc32 wins when both are given. Without a =yend line Tail is empty, so the CRC counts as
    // absent.
    uint32_t ListedCrc = Part.Tail.HasCrc ? Part.Tail.Crc : Part.Tail.PartCrc;
    if (Part.Ended && HasCrc && ListedCrc != Part.Crc) {
        ReportFileCrcMismatch(State, Name, ListedCrc, Part.Crc);
        Mismatch = CrcBad = true;
    }
    // The order ranks the endings: a missing =yend hides a mismatch, and a mismatch hides mere
    // damage.
    FormEnding Ending = !Part.Ended ? FormEnding::NotTerminated
                      : Mismatch ? FormEnding::Mismatched
                      // A =ybegin line without the size it must give is no sound header.
                      : Part.Cut || !Head.HasSize ? FormEnding::Damaged
                      : FormEnding::Whole;
    FormCheck Checks[] = {{CheckKind::Size, !Head.HasSize ? CheckResult::Absent
                                            : SizeBad ? CheckResult::Mismatch : CheckResult::Ok},
                          {CheckKind::Crc32, !HasCrc ? CheckResult::Absent
                                             : CrcBad ? CheckResult::Mismatch : CheckResult::Ok}};
    EndFormOutput(State, Ending, "", Checks, 2);
}

YencFileEntry& YencEntryOf(DecoderState& State, FileEntry& File)
{
    if (File.Yenc == NoEntry) {
        File.Yenc = static_cast<int32_t>(GrowByOne(*State.System, State.Files.Yenc));
        YencFileEntry& Entry = State.Files.Yenc.Items[File.Yenc];
        Entry.ListedSize = -1;
        Entry.ListedCrc = 0;
        Entry.HasListedCrc = false;
        Entry.Damaged = false;
        Entry.HasPartCrc = false;
        Entry.PartCrcBad = false;
        Entry.Parts = {};
    }
    return State.Files.Yenc.Items[File.Yenc];
}

// A good repost of a part whose copy failed its checks takes that copy's place; the file is
// joined once nothing of it is missing or failed.
void MendPart(DecoderState& State, const YencPartEntry& Got)
{
    FileEntry& File = State.Files.Entries.Items[State.CurrentFile];
    YencFileEntry& Entry = State.Files.Yenc.Items[File.Yenc];
    Entry.Damaged = Entry.PartCrcBad = false;
    bool Replaced = false;
    for (uint32_t I = 0; I < Entry.Parts.Count; ++I) {
        YencPartEntry& Part = Entry.Parts.Items[I];
        if (!Replaced && Part.Number == Got.Number && Part.Damaged) {
            Part = Got;
            Replaced = true;
        }
        Entry.Damaged = Entry.Damaged || Part.Damaged;
        Entry.PartCrcBad = Entry.PartCrcBad || Part.CrcBad;
    }
    if (AllSectionsPresent(State, State.CurrentFile))
        AssembleFile(State);
}

// The key of a yEnc file posted in parts: its total and name, behind the byte that marks keys
// of files named by their posts, so that messages show the name.
void SetYencKey(DecoderState& State, const YencFields& Head)
{
    NameText Key;
    AppendChar(Key, '\x01');
    AppendChar(Key, 'y');
    // Total 3 and name a.bin give the bytes 01, "y3", 01, "a.bin". A missing total is keyed as 0,
    // so such a part does not join those that give one.
    Append(Key, NumberText(Head.HasTotal ? Head.Total : 0).View());
    AppendChar(Key, '\x01');
    Append(Key, State.OutputName.View());
    State.FileName = Key;
}

void TakePart(DecoderState& State, const YencFields& Head)
{
    TakeFormName(State, Head.Name);
    SetYencKey(State, Head);
    RegisterFormPart(State, Head.Part, Head.HasTotal, Head.Total);
    StartOutput(State);
    // The =ypart line places the part's bytes; any other line is the body's first.
    YencFields Place;
    bool Cut;
    if (ReadBodyLine(State, true, Cut)) {
        if (StartsWith(State.Line.View(), "=ypart "))
            ParseYencFields(State.Line.View().substr(7), false, Place);
        else if (!Cut)
            ReplayBodyLine(State);
    }
    bool Write = !State.Skipping;
    bool Repost = State.RepostOf != NoEntry;
    Body Part;
    Part.Cut = Cut;
    ReadBody(State, Write, Part);
    YencPartEntry Got{};
    if (Write && State.CurrentFile != NoEntry) {
        FileEntry& File = State.Files.Entries.Items[State.CurrentFile];
        File.Form = FileForm::Yenc;
        if (!Head.Name.empty())
            Assign(File.InputName, Head.Name);
        YencFileEntry& Entry = YencEntryOf(State, File);
        Got = YencPartEntry{Head.Part, Place.HasBegin ? Place.Begin : 0, Place.HasEnd ? Place.End : -1,
                            State.DecodedSize, Part.Crc, false, false};
        if (Head.HasSize)
            Entry.ListedSize = Head.Size;
        if (Part.Tail.HasCrc) {
            Entry.ListedCrc = Part.Tail.Crc;
            Entry.HasListedCrc = true;
        }
        Entry.HasPartCrc |= Part.Tail.HasPartCrc;
        if (Part.Tail.HasPartCrc && Part.Tail.PartCrc != Part.Crc) {
            ReportPartCrcError(State, File.OutputName.View(), Head.Part);
            Got.Damaged = Got.CrcBad = true;
        }
        if (!Part.Ended || Part.Cut || !Place.HasBegin || !Place.HasEnd)
            Got.Damaged = true;
        // A repost takes the place of the copy it mends only once it is known to be good.
        if (!Repost) {
            uint32_t At = GrowByOne(*State.System, Entry.Parts);
            Entry.Parts.Items[At] = Got;
            Entry.Damaged = Entry.Damaged || Got.Damaged;
            Entry.PartCrcBad = Entry.PartCrcBad || Got.CrcBad;
            File.FailedParts += Got.Damaged ? 1 : 0;
        }
        File.Terminated = true;
    }
    State.OutputTerminated = Part.Ended;
    FinishOutput(State);
    bool Passed = Write && !Got.Damaged && !State.OutputDamaged;
    State.RepostVerdict = Passed ? 1 : 0;
    if (Repost && SettleRepost(State, Passed))
        MendPart(State, Got);
}

}  // namespace

// Splits Rest at blanks into key=value tokens. Out.Name is a view into Rest and lives no longer
// than its text; fields after the name are not read, since they belong to it.
void ParseYencFields(std::string_view Rest, bool WithName, YencFields& Out)
{
    size_t At = 0;
    while (At < Rest.size()) {
        while (At < Rest.size() && (Rest[At] == ' ' || Rest[At] == '\t'))
            ++At;
        size_t Start = At;
        while (At < Rest.size() && Rest[At] != ' ' && Rest[At] != '\t')
            ++At;
        std::string_view Token = Rest.substr(Start, At - Start);
        size_t Equals = Token.find('=');
        // Also passes over the empty token that blanks at the end leave.
        if (Equals == std::string_view::npos)
            continue;
        std::string_view Key = Token.substr(0, Equals);
        if (WithName && Key == "name") {
            // The name is the rest of the line, blanks inside kept, those at its end dropped.
            std::string_view Name = Rest.substr(Start + Equals + 1);
            while (!Name.empty() && (Name.back() == ' ' || Name.back() == '\t'))
                Name.remove_suffix(1);
            Out.Name = Name;
            return;
        }
        TakeField(Key, Token.substr(Equals + 1), Out);
    }
}

// The length is tested first so that memcmp stays inside the line. The blank is part of the match,
// and TakeYencEncoding cuts off the same 8 characters.
bool IsYencBeginLine(const char* Line, uint32_t Length)
{
    return Length >= 8 && std::memcmp(Line, "=ybegin ", 8) == 0;
}

// State.Line must hold a line that IsYencBeginLine accepted. A part number that does not parse
// leaves HasPart false, and the file is then treated as a single one.
void TakeYencEncoding(DecoderState& State)
{
    FinishIfDecoding(State);
    ClearCounters(State);
    // The line lives in the reader's buffer until the next read; its name is kept apart.
    YencFields Head;
    ParseYencFields(State.Line.View().substr(8), true, Head);
    NameText Name;
    Assign(Name, Head.Name);
    Head.Name = Name.View();
    State.SawEncoding = true;
    if (Head.HasPart)
        TakePart(State, Head);
    else
        TakeSingle(State, Head);
    ResetHeaderState(State);
    State.Skipping = false;
}

YencVerdict CheckYencFile(DecoderState& State, const FileEntry& File)
{
    YencVerdict Verdict;
    if (File.Yenc == NoEntry)
        return Verdict;
    YencFileEntry& Entry = State.Files.Yenc.Items[File.Yenc];
    YencPartEntry* Parts = Entry.Parts.Items;
    std::sort(Parts, Parts + Entry.Parts.Count,
              [](const YencPartEntry& A, const YencPartEntry& B) { return A.Number < B.Number; });
    int64_t Expected = 1;
    uint32_t Crc = 0;
    for (uint32_t I = 0; I < Entry.Parts.Count; ++I) {
        const YencPartEntry& Part = Parts[I];
        if (Part.Number < 1 || Part.Number > File.MaxSection)
            continue;
        // Each part starts where the one before ended, and holds what its place says: a gap or
        // an overlap is a file that can't be put together.
        if (Part.Begin != Expected || Part.End - Part.Begin + 1 != Part.Size)
            Verdict.Damaged = true;
        Expected = Part.Begin + Part.Size;
        Verdict.CalcSize += Part.Size;
        Crc = Crc32Combine(Crc, Part.Crc, static_cast<uint64_t>(Part.Size));
    }
    Verdict.Damaged |= Entry.Damaged;
    Verdict.HasPartCrc = Entry.HasPartCrc;
    Verdict.PartCrcBad = Entry.PartCrcBad;
    Verdict.CalcCrc = Crc;
    Verdict.ListedSize = Entry.ListedSize;
    Verdict.SizeDiffers = Entry.ListedSize < 0 || Entry.ListedSize != Verdict.CalcSize;
    Verdict.ListedCrc = Entry.ListedCrc;
    Verdict.CrcDiffers = Entry.HasListedCrc && Entry.ListedCrc != Crc;
    Verdict.Whole = !Verdict.Damaged && !Verdict.SizeDiffers && !Verdict.CrcDiffers;
    return Verdict;
}

// A missing size has no number to print, so it gets the general failure message rather than the
// size one.
void ReportYencJoin(DecoderState& State, const YencVerdict& Verdict)
{
    std::string_view Name = State.OutName.View();
    if (Verdict.SizeDiffers && Verdict.ListedSize >= 0)
        ReportFileSizeMismatch(State, Name, Verdict.ListedSize, Verdict.CalcSize);
    if (Verdict.CrcDiffers)
        ReportFileCrcMismatch(State, Name, Verdict.ListedCrc, Verdict.CalcCrc);
    if (Verdict.Damaged || Verdict.ListedSize < 0)
        PrintErrorWithName(State, MessageId::FailedToDecode, Name);
}
