#include "mime/MimeParts.h"

#include <cstring>

#include "state/DecoderState.h"
#include "base64/Base64Decode.h"
#include "base64/Base64Form.h"
#include "base64/Base64Stream.h"
#include "mime/MimeFields.h"
#include "mime/QuotedPrintable.h"
#include "decode/DecodingPasses.h"
#include "multipart/FileTableOps.h"
#include "output/FormOutput.h"
#include "output/OutputWriter.h"
#include "posts/SubjectLine.h"
#include "scan/BodyLines.h"
#include "scan/KeywordLines.h"
#include "text/TextOps.h"

namespace {

// An indented line that, its blanks and tabs dropped, is a section header or a begin line.
bool StartsHeaderLine(std::string_view Line)
{
    size_t At = 0;
    while (At < Line.size() && IsBlankOrTab(Line[At]))
        ++At;
    std::string_view Rest = Line.substr(At);
    return Rest.substr(0, 8) == "section " || Rest.substr(0, 6) == "begin ";
}

// The field Line starts, or None.
MimeField FieldOf(std::string_view Line)
{
    if (StartsWithNoCase(Line, "content-type:"))
        return MimeField::ContentType;
    if (StartsWithNoCase(Line, "content-transfer-encoding:"))
        return MimeField::TransferEncoding;
    if (StartsWithNoCase(Line, "content-disposition:"))
        return MimeField::Disposition;
    return MimeField::None;
}

FieldText& FieldValue(MimeData& Mime, MimeField Field)
{
    return Field == MimeField::ContentType ? Mime.Type
         : Field == MimeField::TransferEncoding ? Mime.Encoding
         : Mime.Disposition;
}

void ClearBlock(MimeData& Mime)
{
    Mime.QuotedText = false;
    Mime.Field = MimeField::None;
    Mime.HaveType = Mime.HaveEncoding = Mime.HaveDisposition = false;
    Mime.Type.Length = Mime.Encoding.Length = Mime.Disposition.Length = 0;
}

void OpenBlock(DecoderState& State)
{
    ClearBlock(State.Mime);
    State.Mime.HeaderOpen = true;
    State.Mime.OverData = false;
    State.Mime.Input = State.Reader.InputsOpened;
}

void TakeField(DecoderState& State, MimeField Field)
{
    MimeData& Mime = State.Mime;
    std::string_view Line = State.Line.View();
    std::string_view Value = Line.substr(Line.find(':') + 1);
    Mime.Field = Field;
    FieldText& Text = FieldValue(Mime, Field);
    Assign(Text, Value);
    (Field == MimeField::ContentType ? Mime.HaveType
     : Field == MimeField::TransferEncoding ? Mime.HaveEncoding : Mime.HaveDisposition) = true;
}

// A header field: a name of printable characters but the colon, then the colon.
bool IsFieldLine(std::string_view Line)
{
    size_t At = 0;
    while (At < Line.size() && Line[At] > 32 && Line[At] < 127 && Line[At] != ':')
        ++At;
    return At > 0 && At < Line.size() && Line[At] == ':';
}

// Which open boundary Line is, innermost first: Level, and whether it closes its multipart.
bool MatchBoundary(const MimeData& Mime, std::string_view Line, uint32_t& Level, bool& Close)
{
    if (Line.size() < 3 || Line[0] != '-' || Line[1] != '-')
        return false;
    std::string_view Rest = Line.substr(2);
    for (uint32_t I = Mime.Depth; I-- > 0;) {
        std::string_view Boundary = Mime.Boundaries[I].View();
        if (Rest.size() < Boundary.size() || Rest.substr(0, Boundary.size()) != Boundary)
            continue;
        std::string_view After = Rest.substr(Boundary.size());
        Close = After.size() >= 2 && After[0] == '-' && After[1] == '-';
        if (Close)
            After = After.substr(2);
        // Only blanks may pad a boundary line.
        bool Padding = true;
        for (char C : After)
            Padding = Padding && IsBlankOrTab(C);
        if (!Padding)
            continue;
        Level = I;
        return true;
    }
    return false;
}

// The boundary at Level: the parts inside it end; a close delimiter ends its multipart too,
// and the text after it is the epilogue; otherwise a body part's header block follows.
void ApplyBoundary(DecoderState& State, uint32_t Level, bool Close)
{
    State.Mime.Depth = Close ? Level : Level + 1;
    if (Close) {
        State.Mime.HeaderOpen = false;
        State.Mime.QuotedText = false;
        return;
    }
    OpenBlock(State);
}

bool IsTextType(const ContentType& Type)
{
    return Type.Type.View() == "text";
}

struct BodyEnd {
    bool Boundary = false;  // a boundary line of an open multipart ended it
    uint32_t Level = 0;
    bool Close = false;
    bool InputEnded = false;
    bool MessageEnded = false;  // the next message of a mailbox ended it
};

// The body of a part that is a file, decoded by its transfer encoding up to the boundary that
// ends it, the next message of a mailbox, or the end of the input.
void ReadFileBody(DecoderState& State, std::string_view Name, TransferEncoding Encoding, BodyEnd& End)
{
    bool Open = StartFormOutput(State, Name, -1, FileForm::Mime);
    Base64Kernel Kernel = State.PlainPaths ? DecodeBase64Plain : BestBase64Kernel();
    Base64Stream Stream;
    StartBase64(Stream);
    bool Damaged = false;
    bool FirstLine = true;
    bool SoftBreak = false;
    static_assert(RawLineLength >= LongLineLength);
    uint8_t Bytes[RawLineLength + 8];
    const bool Bulk = Open && Encoding == TransferEncoding::Base64 && !State.PlainPaths;
    for (;;) {
        // Whole lines of the alphabet a block at a time; the line path takes the rest.
        if (Bulk)
            DecodeBufferedBase64(State, Stream, Kernel);
        // Raw lines: an 8bit or binary body may hold a Ctrl-Z, and any body lines longer than a
        // header line's limit, which must not be cut.
        bool Cut;
        if (!ReadBodyLine(State, true, Cut)) {
            End.InputEnded = true;
            break;
        }
        std::string_view Line = State.Line.View();
        // An input ends every body open in it.
        if (State.Reader.InputsOpened != State.Mime.Input) {
            ReplayBodyLine(State);
            End.InputEnded = true;
            break;
        }
        if (State.Mime.Depth > 0 && MatchBoundary(State.Mime, Line, End.Level, End.Close)) {
            End.Boundary = true;
            break;
        }
        // A mailbox's next message ends a body; inside a multipart only one of base64, which
        // never holds a From line, since text in other encodings may start a line so.
        // A Subject line starts the next article of a news spool, and no base64 body holds one.
        if (((State.Mime.Depth == 0 || Encoding == TransferEncoding::Base64) && IsMailboxSeparator(Line))
            || (Encoding == TransferEncoding::Base64 && IsSubjectLine(Line))) {
            ReplayBodyLine(State);
            End.MessageEnded = true;
            break;
        }
        Damaged |= Cut;
        size_t Count = 0;
        if (Encoding == TransferEncoding::Base64) {
            Count = FeedBase64(Stream, Line.data(), Line.size(), Bytes, Kernel);
        } else if (Encoding == TransferEncoding::QuotedPrintable) {
            // A hard line break is written as the line end of the system's text files, and
            // only between lines: the last one's belongs to the boundary.
            if (!FirstLine && !SoftBreak)
                Bytes[Count++] = '\n';
            bool Malformed = false;
            Count += State.PlainPaths
                         ? DecodeQuotedPrintableLinePlain(Line.data(), Line.size(), Bytes + Count, SoftBreak, Malformed)
                         : DecodeQuotedPrintableLine(Line.data(), Line.size(), Bytes + Count, SoftBreak, Malformed);
            if (!SoftBreak)
                Count -= 2;
        } else {
            // The line end before a boundary belongs to the boundary: only those between lines
            // are the body's.
            if (!FirstLine)
                Bytes[Count++] = '\n';
            std::memcpy(Bytes + Count, Line.data(), Line.size());
            Count += Line.size();
        }
        FirstLine = false;
        if (Open && Count > 0)
            WriteOutput(State, Bytes, Count);
        State.DecodedSize += static_cast<int64_t>(Count);
    }
    if (Encoding == TransferEncoding::Base64) {
        size_t Count = FinishBase64(Stream, Bytes);
        if (Open && Count > 0)
            WriteOutput(State, Bytes, Count);
        State.DecodedSize += static_cast<int64_t>(Count);
        Damaged |= Stream.SawInvalid;
    }
    if (!Open)
        return;
    // Inside a multipart a body ends at a boundary; one the input ends in may be cut short, and
    // so may one that ends with a piece of a message in parts.
    bool EndedEarly = ((End.InputEnded || End.MessageEnded) && State.Mime.Depth > 0)
                   || ((End.InputEnded || End.MessageEnded) && State.Mime.InFragment);
    FormEnding Ending = Damaged ? FormEnding::Damaged : EndedEarly ? FormEnding::NotTerminated : FormEnding::Whole;
    // The closing boundary is the end mark of a body inside a multipart; base64 has its alphabet.
    FormCheck Checks[2];
    uint32_t CheckCount = 0;
    if (State.Mime.Depth > 0 || State.Mime.InFragment)
        Checks[CheckCount++] = {CheckKind::Terminator, EndedEarly ? CheckResult::Absent : CheckResult::Ok};
    if (Encoding == TransferEncoding::Base64)
        Checks[CheckCount++] = {CheckKind::Alphabet, Damaged ? CheckResult::Mismatch : CheckResult::Ok};
    EndFormOutput(State, Ending, "", Checks, CheckCount);
}

// The body of a part of a message sent in parts (message/partial): kept as a section of the
// message, whose parts are joined in number order and then read as an input of their own.
// It is kept up to its end, empty lines and all: only the one empty line a mailbox puts before
// its next From line is the mailbox's.
void ReadPartialBody(DecoderState& State, const ContentType& Type, BodyEnd& End)
{
    FinishIfDecoding(State);
    NameText Key;
    AppendChar(Key, '\x01');
    AppendChar(Key, 'm');
    Append(Key, Type.PartialId.View());
    State.FileName = Key;
    Assign(State.OutputName, Type.PartialId.View());
    RegisterFormPart(State, Type.PartialNumber, Type.HasTotal, Type.PartialTotal);
    // Only what the joined message holds is an encoding.
    bool Saw = State.SawEncoding;
    StartOutput(State);
    State.SawEncoding = Saw;
    bool Write = !State.Skipping;
    uint32_t Blanks = 0;
    static const uint8_t LineEnd = '\n';
    uint32_t Input = State.Reader.InputsOpened;
    // A mailbox puts an empty line after every message, its last one too.
    bool Mailbox = State.Reader.Mailbox;
    for (;;) {
        bool Cut;
        if (!ReadBodyLine(State, true, Cut)) {
            End.InputEnded = true;
            if (Mailbox && Blanks > 0)
                --Blanks;
            break;
        }
        std::string_view Line = State.Line.View();
        // A message saved to a file of its own ends with it.
        if (State.Reader.InputsOpened != Input) {
            if (Mailbox && Blanks > 0)
                --Blanks;
            ReplayBodyLine(State);
            break;
        }
        if (State.Mime.Depth > 0 && MatchBoundary(State.Mime, Line, End.Level, End.Close)) {
            End.Boundary = true;
            break;
        }
        if (IsMailboxSeparator(Line)) {
            if (Blanks > 0)
                --Blanks;
            ReplayBodyLine(State);
            break;
        }
        // A line cut at the raw limit lost bytes of the message.
        if (Cut)
            State.OutputDamaged = true;
        if (Line.empty()) {
            ++Blanks;
            continue;
        }
        for (; Blanks > 0; --Blanks) {
            if (Write)
                WriteOutput(State, &LineEnd, 1);
            ++State.DecodedSize;
        }
        if (Write) {
            WriteOutput(State, reinterpret_cast<const uint8_t*>(Line.data()), Line.size());
            WriteOutput(State, &LineEnd, 1);
        }
        State.DecodedSize += static_cast<int64_t>(Line.size() + 1);
    }
    for (; Blanks > 0; --Blanks) {
        if (Write)
            WriteOutput(State, &LineEnd, 1);
        ++State.DecodedSize;
    }
    // A part ends where its message does; each is whole as far as the transport shows.
    State.OutputTerminated = true;
    if (Write && State.CurrentFile != NoEntry)
        State.Files.Entries.Items[State.CurrentFile].Terminated = true;
    FinishOutput(State);
    ResetHeaderState(State);
}

// The header block's body read as Kind says.
void ReadBody(DecoderState& State, const ContentType& Type, MimeBody Kind)
{
    MimeData& Mime = State.Mime;
    switch (Kind) {
    case MimeBody::Multipart:
        // Its preamble is text; its parts begin at its boundary.
        if (!Type.Boundary.Empty() && Mime.Depth < MaxMimeDepth)
            Assign(Mime.Boundaries[Mime.Depth++], Type.Boundary.View());
        return;
    case MimeBody::Message:
        // A message inside: its own header block follows at once.
        OpenBlock(State);
        return;
    case MimeBody::Partial: {
        BodyEnd End;
        ReadPartialBody(State, Type, End);
        if (End.Boundary)
            ApplyBoundary(State, End.Level, End.Close);
        return;
    }
    case MimeBody::Fragment:
        // A piece of a message in parts that names no place among them: what its text holds
        // is only a piece of it.
        Mime.InFragment = true;
        return;
    case MimeBody::File: {
        TransferEncoding Encoding = Mime.HaveEncoding ? ParseTransferEncoding(Mime.Encoding.View())
                                                      : TransferEncoding::SevenBit;
        ContentDisposition Disposition;
        ParseContentDisposition(Mime.HaveDisposition ? Mime.Disposition.View() : std::string_view{},
                                Disposition);
        std::string_view Name = Disposition.HasFileName ? Disposition.FileName.View() : Type.Name.View();
        BodyEnd End;
        ReadFileBody(State, Name, Encoding, End);
        if (End.Boundary)
            ApplyBoundary(State, End.Level, End.Close);
        return;
    }
    case MimeBody::QuotedText:
        Mime.QuotedText = true;
        return;
    case MimeBody::Text:
    case MimeBody::EncodedText:
        return;
    }
}

// Makes room for Count more bytes and a line end after them.
void MakeRoom(Platform& System, GrowableArray<char>& Text, size_t Count)
{
    size_t Wanted = size_t{Text.Count} + Count + 1 + ReaderTailGuard;
    if (Wanted <= Text.Capacity)
        return;
    size_t Capacity = Text.Capacity == 0 ? 64 * 1024 : size_t{Text.Capacity};
    while (Capacity < Wanted)
        Capacity *= 2;
    char* Items = static_cast<char*>(System.TakeBlock(Capacity));
    if (Text.Count > 0)
        std::memcpy(Items, Text.Items, Text.Count);
    if (Text.Items != nullptr)
        System.ReleaseBlock(Text.Items, Text.Capacity);
    Text.Items = Items;
    Text.Capacity = static_cast<uint32_t>(Capacity);
}

// What the block's fields say its body is.
MimeBody KindOf(const MimeData& Mime, const ContentType& Type)
{
    if (Type.Type.View() == "multipart")
        return MimeBody::Multipart;
    if (Type.Type.View() == "message" && Type.Subtype.View() == "rfc822")
        return MimeBody::Message;
    if (Type.Type.View() == "message" && Type.Subtype.View() == "partial")
        return !Type.PartialId.Empty() && Type.HasNumber && Type.PartialNumber >= 1 ? MimeBody::Partial
                                                                                    : MimeBody::Fragment;
    if (Type.Type.View() == "message")
        return MimeBody::Text;
    // A body in a transfer encoding of no standard (x-uuencode above all) is read as text: the
    // scanner finds the encodings it holds.
    TransferEncoding Encoding = Mime.HaveEncoding ? ParseTransferEncoding(Mime.Encoding.View())
                                                  : TransferEncoding::SevenBit;
    if (Encoding == TransferEncoding::Unknown)
        return MimeBody::Text;
    ContentDisposition Disposition;
    ParseContentDisposition(Mime.HaveDisposition ? Mime.Disposition.View() : std::string_view{}, Disposition);
    bool Named = Disposition.HasFileName || !Type.Name.Empty();
    if (!Named && IsTextType(Type)) {
        // Plain text (a message without a Content-Type is that too) in base64 or
        // quoted-printable hides a UU file pasted into it. Quoted-printable is undone only from
        // a begin line on: nearly all the text of a mailbox is in it, and would be read twice.
        // HTML is read as it stands.
        bool Plain = !Mime.HaveType || Type.Subtype.View() == "plain";
        if (Plain && Encoding == TransferEncoding::Base64)
            return MimeBody::EncodedText;
        return Plain && Encoding == TransferEncoding::QuotedPrintable ? MimeBody::QuotedText : MimeBody::Text;
    }
    return MimeBody::File;
}

// A line straight after a header block's fields that is no field: the first line of a base64
// body when the block names one and the line is of base64's alphabet alone, long as a body's
// lines are or with its padding (prose after a field quoted in a mail never is).
bool StartsBase64Body(const MimeData& Mime, std::string_view Line)
{
    if (!Mime.HaveEncoding || ParseTransferEncoding(Mime.Encoding.View()) != TransferEncoding::Base64)
        return false;
    if (Line.size() < 40 && (Line.empty() || Line.back() != '='))
        return false;
    for (char C : Line) {
        bool Letter = (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9');
        if (!Letter && C != '+' && C != '/' && C != '=')
            return false;
    }
    return true;
}

}  // namespace

bool IsMimeFieldLine(std::string_view Line)
{
    return FieldOf(Line) != MimeField::None;
}

void OpenMimeHeader(DecoderState& State)
{
    // A MIME structure: from here on a Ctrl-Z in the input is a character of its line.
    State.Reader.CtrlZIsText = true;
    OpenBlock(State);
    State.Mime.OverData = State.Decoding;
    TakeField(State, FieldOf(State.Line.View()));
}

MimeLine TakeMimeHeaderLine(DecoderState& State)
{
    MimeData& Mime = State.Mime;
    std::string_view Line = State.Line.View();
    // An encoding being decoded (its first lines taken for fields) has ended the block, unless
    // the block opened over it.
    if (State.Decoding && !Mime.OverData) {
        Mime.HeaderOpen = false;
        return MimeLine::Other;
    }
    if (Line.empty()) {
        Mime.HeaderOpen = false;
        return MimeLine::BodyStarts;
    }
    if (IsBlankOrTab(Line[0])) {
        // A folded field goes on; only the block's own fields are kept. An indented section
        // header or begin line is no field's value: the block was a field quoted in text, and
        // the line is the scanner's, indented as it is.
        if (Mime.Field == MimeField::None)
            return MimeLine::Other;
        if (StartsHeaderLine(Line)) {
            Mime.HeaderOpen = false;
            return MimeLine::Other;
        }
        Append(FieldValue(Mime, Mime.Field), Line);
        return MimeLine::Taken;
    }
    MimeField Field = FieldOf(Line);
    if (Field != MimeField::None) {
        TakeField(State, Field);
        return MimeLine::Taken;
    }
    Mime.Field = MimeField::None;
    if (IsFieldLine(Line))
        return MimeLine::Other;
    Mime.HeaderOpen = false;
    // A body written straight after its fields, with no empty line between.
    if (StartsBase64Body(Mime, Line)) {
        ReplayBodyLine(State);
        return MimeLine::BodyStarts;
    }
    // A line that is no header field shows that the block has ended, or never was one.
    return MimeLine::Other;
}

void ReadTextBody(DecoderState& State, GrowableArray<char>& Text)
{
    MimeData& Mime = State.Mime;
    Base64Kernel Kernel = State.PlainPaths ? DecodeBase64Plain : BestBase64Kernel();
    Base64Stream Stream;
    StartBase64(Stream);
    Platform& System = *State.System;
    uint8_t Bytes[RawLineLength + 8];
    BodyEnd End;
    // The scanner's own lines: base64 is written in lines of 76 characters at most, and never
    // holds a Ctrl-Z.
    for (;;) {
        bool Cut;
        if (!ReadBodyLine(State, false, Cut))
            break;
        std::string_view Line = State.Line.View();
        if (State.Reader.InputsOpened != Mime.Input || IsMailboxSeparator(Line)) {
            ReplayBodyLine(State);
            break;
        }
        if (Mime.Depth > 0 && MatchBoundary(Mime, Line, End.Level, End.Close)) {
            End.Boundary = true;
            break;
        }
        size_t Count = FeedBase64(Stream, Line.data(), Line.size(), Bytes, Kernel);
        MakeRoom(System, Text, Count);
        std::memcpy(Text.Items + Text.Count, Bytes, Count);
        Text.Count += static_cast<uint32_t>(Count);
    }
    size_t Count = FinishBase64(Stream, Bytes);
    MakeRoom(System, Text, Count);
    std::memcpy(Text.Items + Text.Count, Bytes, Count);
    Text.Count += static_cast<uint32_t>(Count);
    // The text's last line ends with it; the bytes after it are the reader's guard.
    MakeRoom(System, Text, 0);
    if (Text.Count > 0 && Text.Items[Text.Count - 1] != '\n' && Text.Items[Text.Count - 1] != '\r')
        Text.Items[Text.Count++] = '\n';
    std::memset(Text.Items + Text.Count, 0, ReaderTailGuard);
    if (End.Boundary)
        ApplyBoundary(State, End.Level, End.Close);
}

void ReadQuotedTextBody(DecoderState& State, GrowableArray<char>& Text)
{
    MimeData& Mime = State.Mime;
    Mime.QuotedText = false;
    auto Decode = State.PlainPaths ? DecodeQuotedPrintableLinePlain : DecodeQuotedPrintableLine;
    Platform& System = *State.System;
    bool Malformed = false;
    BodyEnd End;
    // The begin line, then the rest of the body, a soft line break joining two lines in one.
    std::string_view Line = State.Line.View();
    for (;;) {
        bool Soft = false;
        MakeRoom(System, Text, Line.size() + 2);
        Text.Count += static_cast<uint32_t>(Decode(Line.data(), Line.size(),
                                                   reinterpret_cast<uint8_t*>(Text.Items + Text.Count), Soft, Malformed));
        bool Cut;
        if (!ReadBodyLine(State, false, Cut))
            break;
        Line = State.Line.View();
        if (State.Reader.InputsOpened != Mime.Input || IsMailboxSeparator(Line)) {
            ReplayBodyLine(State);
            break;
        }
        if (Mime.Depth > 0 && MatchBoundary(Mime, Line, End.Level, End.Close)) {
            End.Boundary = true;
            break;
        }
    }
    MakeRoom(System, Text, 0);
    if (Text.Count > 0 && Text.Items[Text.Count - 1] != '\n' && Text.Items[Text.Count - 1] != '\r')
        Text.Items[Text.Count++] = '\n';
    std::memset(Text.Items + Text.Count, 0, ReaderTailGuard);
    if (End.Boundary)
        ApplyBoundary(State, End.Level, End.Close);
}

void ReadMimeBlock(const DecoderState& State, MimeBlock& Block)
{
    const MimeData& Mime = State.Mime;
    ParseContentType(Mime.HaveType ? Mime.Type.View() : std::string_view{}, Block.Type);
    Block.Kind = KindOf(Mime, Block.Type);
}

void StartMimeBody(DecoderState& State, const MimeBlock& Block)
{
    ReadBody(State, Block.Type, Block.Kind);
}

bool TakeBoundaryLine(DecoderState& State)
{
    uint32_t Level;
    bool Close;
    if (!MatchBoundary(State.Mime, State.Line.View(), Level, Close))
        return false;
    FinishIfDecoding(State);
    ApplyBoundary(State, Level, Close);
    return true;
}

void EndMimeMessage(DecoderState& State)
{
    State.Mime.QuotedText = false;
    State.Mime.Depth = 0;
    State.Mime.HeaderOpen = false;
    State.Mime.InFragment = false;
}

void EndMimeInput(DecoderState& State)
{
    if (State.Reader.InputsOpened == State.Mime.Input)
        return;
    EndMimeMessage(State);
    State.Mime.Input = State.Reader.InputsOpened;
}

void EndMimeFragment(DecoderState& State)
{
    State.Mime.QuotedText = false;
    State.Mime.InFragment = false;
}
