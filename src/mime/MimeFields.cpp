#include "mime/MimeFields.h"

#include "mime/MimeCharsets.h"
#include "text/TextOps.h"

namespace {

// RFC 2231 sections 0 to 63 are read; a parameter split in more is cut there.
constexpr uint32_t MaxSections = 64;
// A parameter's bytes before conversion, where they cannot be taken in place: joined from
// sections, percent-decoded or rid of quoted pairs. Each decoded byte converts to at least one
// byte, so this holds far more than a name can take; only encoded words longer than this in
// sections or in a string with quoted pairs are cut, the last of them then kept as text.
using RawText = FixedText<2048>;

bool IsBlank(char C)
{
    return C == ' ' || C == '\t' || C == '\r' || C == '\n';
}

char LowerAscii(char C)
{
    return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C;
}

bool SameLower(std::string_view Text, std::string_view Lower)
{
    if (Text.size() != Lower.size())
        return false;
    for (size_t I = 0; I < Text.size(); ++I)
        if (LowerAscii(Text[I]) != Lower[I])
            return false;
    return true;
}

int HexValue(char C)
{
    if (C >= '0' && C <= '9')
        return C - '0';
    if (C >= 'a' && C <= 'f')
        return C - 'a' + 10;
    if (C >= 'A' && C <= 'F')
        return C - 'A' + 10;
    return -1;
}

// RFC 2045 token: US-ASCII but controls, space and tspecials.
bool IsTokenChar(char C)
{
    uint8_t Byte = static_cast<uint8_t>(C);
    if (Byte <= 32 || Byte >= 127)
        return false;
    return std::string_view("()<>@,;:\\\"/[]?=").find(C) == std::string_view::npos;
}

// At is on "("; comments nest and may quote any character with a backslash. An unclosed one
// runs to the end.
void SkipComment(std::string_view Text, size_t& At)
{
    size_t Depth = 0;
    while (At < Text.size()) {
        char C = Text[At++];
        if (C == '\\') {
            if (At < Text.size())
                ++At;
        } else if (C == '(') {
            ++Depth;
        } else if (C == ')') {
            if (--Depth == 0)
                return;
        }
    }
}

// Blanks and comments (RFC 822's CFWS).
void SkipCfws(std::string_view Text, size_t& At)
{
    while (At < Text.size()) {
        if (IsBlank(Text[At]))
            ++At;
        else if (Text[At] == '(')
            SkipComment(Text, At);
        else
            break;
    }
}

std::string_view ReadToken(std::string_view Text, size_t& At)
{
    size_t Start = At;
    while (At < Text.size() && IsTokenChar(Text[At]))
        ++At;
    return Text.substr(Start, At - Start);
}

// At is on the opening quote; on return it is past the closing one. The view is the text
// between them, quoted pairs still in it.
std::string_view ReadQuoted(std::string_view Text, size_t& At)
{
    size_t Start = ++At;
    while (At < Text.size() && Text[At] != '"') {
        if (Text[At] == '\\' && At + 1 < Text.size())
            ++At;
        ++At;
    }
    std::string_view Inside = Text.substr(Start, At - Start);
    if (At < Text.size())
        ++At;
    return Inside;
}

// Past whatever is left of a parameter, to its ";" or the end.
void SkipToSemicolon(std::string_view Text, size_t& At)
{
    while (At < Text.size() && Text[At] != ';') {
        if (Text[At] == '"')
            ReadQuoted(Text, At);
        else if (Text[At] == '(')
            SkipComment(Text, At);
        else
            ++At;
    }
}

bool IsAttributeChar(char C)
{
    return C != '=' && C != ';' && C != '"' && C != '(' && !IsBlank(C);
}

// After any blanks at At, "attribute=": a parameter whose ";" is missing, as in RFC 2231's own
// examples, and not the next word of a name left unquoted.
bool StartsParameter(std::string_view Text, size_t At)
{
    while (At < Text.size() && IsBlank(Text[At]))
        ++At;
    size_t Start = At;
    while (At < Text.size() && IsAttributeChar(Text[At]))
        ++At;
    return At > Start && At < Text.size() && Text[At] == '=';
}

struct Parameter {
    std::string_view Attribute;
    std::string_view Value;  // without its quotes; quoted pairs still in it when Quoted
    bool Quoted;
};

// The next "attribute=value" from At; false when none is left. Anything that is not one is
// passed over up to the next ";". A value that is not quoted runs up to a ";", a quote, a
// comment or the next parameter, blanks inside it kept: mailers leave names with blanks
// unquoted.
bool NextParameter(std::string_view Text, size_t& At, Parameter& Out)
{
    for (;;) {
        SkipCfws(Text, At);
        while (At < Text.size() && Text[At] == ';') {
            ++At;
            SkipCfws(Text, At);
        }
        if (At >= Text.size())
            return false;
        size_t Start = At;
        while (At < Text.size() && IsAttributeChar(Text[At]))
            ++At;
        std::string_view Attribute = Text.substr(Start, At - Start);
        SkipCfws(Text, At);
        if (Attribute.empty() || At >= Text.size() || Text[At] != '=') {
            SkipToSemicolon(Text, At);
            continue;
        }
        ++At;
        SkipCfws(Text, At);
        Out.Attribute = Attribute;
        if (At < Text.size() && Text[At] == '"') {
            Out.Value = ReadQuoted(Text, At);
            Out.Quoted = true;
        } else {
            Start = At;
            // Looked ahead from the first blank of a run only: the others would find the same.
            while (At < Text.size() && Text[At] != ';' && Text[At] != '"' && Text[At] != '('
                   && !(IsBlank(Text[At]) && !IsBlank(Text[At - 1]) && StartsParameter(Text, At)))
                ++At;
            size_t End = At;
            while (End > Start && IsBlank(Text[End - 1]))
                --End;
            Out.Value = Text.substr(Start, End - Start);
            Out.Quoted = false;
        }
        // What follows up to the ";" is junk, unless it is the next parameter with its ";"
        // left out.
        SkipCfws(Text, At);
        if (!StartsParameter(Text, At))
            SkipToSemicolon(Text, At);
        return true;
    }
}

struct Section {
    std::string_view Value;
    bool Quoted;
    bool Encoded;  // RFC 2231 "*": charset'language' (first section only) and %XX
    bool Present;
};

// Every form of one parameter found in a field.
struct ParameterForms {
    Section Plain;     // name=
    Section Extended;  // name*=
    Section Sections[MaxSections];  // name*N= and name*N*=
};

// "0", or digits without a leading zero (RFC 2231 section 7), below MaxSections.
bool ParseSectionNumber(std::string_view Text, uint32_t& Number)
{
    if (Text.empty() || Text.size() > 2 || (Text.size() == 2 && Text[0] == '0'))
        return false;
    Number = 0;
    for (char C : Text) {
        if (C < '0' || C > '9')
            return false;
        Number = Number * 10 + static_cast<uint32_t>(C - '0');
    }
    return Number < MaxSections;
}

// Name in lower case. The first of each form counts.
void CollectForms(std::string_view Text, size_t From, std::string_view Name, ParameterForms& Forms)
{
    Forms = ParameterForms{};
    size_t At = From;
    Parameter Found;
    while (NextParameter(Text, At, Found)) {
        std::string_view Attribute = Found.Attribute;
        if (Attribute.size() < Name.size() || !SameLower(Attribute.substr(0, Name.size()), Name))
            continue;
        std::string_view Rest = Attribute.substr(Name.size());
        Section Value{Found.Value, Found.Quoted, false, true};
        Section* Slot = nullptr;
        if (Rest.empty()) {
            Slot = &Forms.Plain;
        } else if (Rest == "*") {
            Value.Encoded = true;
            Slot = &Forms.Extended;
        } else if (Rest[0] == '*') {
            Rest.remove_prefix(1);
            if (Rest.back() == '*') {
                Value.Encoded = true;
                Rest.remove_suffix(1);
            }
            uint32_t Number;
            if (ParseSectionNumber(Rest, Number))
                Slot = &Forms.Sections[Number];
        }
        if (Slot != nullptr && !Slot->Present)
            *Slot = Value;
    }
}

void AppendUnquoted(RawText& Out, std::string_view Value, bool Quoted)
{
    for (size_t At = 0; At < Value.size(); ++At) {
        if (Quoted && Value[At] == '\\' && At + 1 < Value.size())
            ++At;
        AppendChar(Out, Value[At]);
    }
}

// "%XX" is a byte; a "%" without two hexadecimal digits stays as it is.
void AppendPercentDecoded(RawText& Out, std::string_view Value)
{
    for (size_t At = 0; At < Value.size(); ++At) {
        int High = -1, Low = -1;
        if (Value[At] == '%' && At + 2 < Value.size()) {
            High = HexValue(Value[At + 1]);
            Low = HexValue(Value[At + 2]);
        }
        if (High >= 0 && Low >= 0) {
            AppendChar(Out, static_cast<char>(High * 16 + Low));
            At += 2;
        } else {
            AppendChar(Out, Value[At]);
        }
    }
}

// A parameter's value, its forms joined, before conversion.
struct ParameterValue {
    std::string_view Text;  // in the field itself where it can be, else in Bytes
    RawText Bytes;
    MimeCharset Charset;    // of the text, when Extended
    bool Extended;          // an RFC 2231 encoded form: the text is in Charset, no encoded words
    bool Present;
};

void JoinForms(const ParameterForms& Forms, ParameterValue& Out)
{
    Out.Text = {};
    Out.Bytes.Length = 0;
    Out.Charset = MimeCharset::Ascii;
    Out.Extended = false;
    Out.Present = false;
    const Section* Parts = nullptr;
    uint32_t Count = 0;
    if (Forms.Extended.Present) {
        Parts = &Forms.Extended;
        Count = 1;
    } else if (Forms.Sections[0].Present) {
        Parts = Forms.Sections;
        while (Count < MaxSections && Forms.Sections[Count].Present)
            ++Count;
    } else if (Forms.Plain.Present) {
        // Taken in place unless quoted pairs must go, so that only a joined value is bounded
        // by Bytes.
        const Section& Plain = Forms.Plain;
        if (Plain.Quoted && Plain.Value.find('\\') != std::string_view::npos) {
            AppendUnquoted(Out.Bytes, Plain.Value, true);
            Out.Text = Out.Bytes.View();
        } else {
            Out.Text = Plain.Value;
        }
        Out.Present = true;
        return;
    } else {
        return;
    }
    Out.Present = true;
    for (uint32_t I = 0; I < Count; ++I) {
        const Section& Part = Parts[I];
        if (!Part.Encoded) {
            AppendUnquoted(Out.Bytes, Part.Value, Part.Quoted);
            continue;
        }
        Out.Extended = true;
        RawText Unquoted;
        AppendUnquoted(Unquoted, Part.Value, Part.Quoted);
        std::string_view Text = Unquoted.View();
        if (I == 0) {
            // charset'language'value; without both quotes the whole is the value.
            size_t First = Text.find('\'');
            size_t Second = First == std::string_view::npos ? First : Text.find('\'', First + 1);
            if (Second != std::string_view::npos) {
                Out.Charset = FindCharset(Text.substr(0, First));
                Text.remove_prefix(Second + 1);
            }
        }
        AppendPercentDecoded(Out.Bytes, Text);
    }
    Out.Text = Out.Bytes.View();
}

void ReadParameter(std::string_view Text, size_t From, std::string_view Name, ParameterValue& Out)
{
    ParameterForms Forms;
    CollectForms(Text, From, Name, Forms);
    JoinForms(Forms, Out);
}

// A name parameter: an RFC 2231 form converted from its charset, a plain one through its
// encoded words.
void ReadName(std::string_view Text, size_t From, std::string_view Name, NameText& Out)
{
    ParameterValue Value;
    ReadParameter(Text, From, Name, Value);
    Out.Length = 0;
    if (!Value.Present)
        return;
    if (Value.Extended) {
        Utf8Sink Sink = SinkFor(Out);
        AppendConverted(Sink, Value.Charset, Value.Text);
    } else {
        DecodeEncodedWords(Value.Text, Out);
    }
}

bool ParseNumber(std::string_view Text, uint32_t& Number)
{
    if (Text.empty())
        return false;
    uint64_t Sum = 0;
    for (char C : Text) {
        if (C < '0' || C > '9')
            return false;
        Sum = Sum * 10 + static_cast<uint64_t>(C - '0');
        if (Sum > UINT32_MAX)
            return false;
    }
    Number = static_cast<uint32_t>(Sum);
    return true;
}

struct EncodedWord {
    std::string_view Charset;
    char Encoding;  // 'b' or 'q'
    std::string_view Text;
    size_t End;     // past its "?="
};

// Where the search for "?=" found none: no encoded word starting later can close either, so
// a long value of open words is scanned once, not once for each.
struct WordScan {
    size_t NoCloseFrom = std::string_view::npos;
};

// At is on "=?". Lenient as mailers need: any length, and blanks inside the encoded text.
bool ParseEncodedWord(std::string_view Text, size_t At, WordScan& Scan, EncodedWord& Word)
{
    size_t CharsetStart = At + 2, Mark = CharsetStart;
    while (Mark < Text.size() && Text[Mark] != '?') {
        uint8_t Byte = static_cast<uint8_t>(Text[Mark]);
        if (Byte <= 32 || Byte >= 127)
            return false;
        ++Mark;
    }
    if (Mark == CharsetStart || Mark + 2 >= Text.size() || Text[Mark + 2] != '?')
        return false;
    char Encoding = LowerAscii(Text[Mark + 1]);
    if (Encoding != 'b' && Encoding != 'q')
        return false;
    size_t TextStart = Mark + 3;
    if (TextStart >= Scan.NoCloseFrom)
        return false;
    size_t Close = Text.find("?=", TextStart);
    if (Close == std::string_view::npos) {
        Scan.NoCloseFrom = TextStart;
        return false;
    }
    Word.Charset = Text.substr(CharsetStart, Mark - CharsetStart);
    Word.Encoding = Encoding;
    Word.Text = Text.substr(TextStart, Close - TextStart);
    Word.End = Close + 2;
    return true;
}

int Base64Value(char C)
{
    if (C >= 'A' && C <= 'Z')
        return C - 'A';
    if (C >= 'a' && C <= 'z')
        return C - 'a' + 26;
    if (C >= '0' && C <= '9')
        return C - '0' + 52;
    if (C == '+')
        return 62;
    if (C == '/')
        return 63;
    return -1;
}

// The "B" encoding: characters outside the alphabet (the padding too) are passed over, and
// bits short of a byte at the end dropped.
template <size_t N>
void AppendBase64(FixedText<N>& Out, std::string_view Text)
{
    uint32_t Bits = 0, Count = 0;
    for (char C : Text) {
        int Value = Base64Value(C);
        if (Value < 0)
            continue;
        Bits = (Bits << 6 | static_cast<uint32_t>(Value)) & 0xFFFFFF;
        Count += 6;
        if (Count >= 8) {
            Count -= 8;
            AppendChar(Out, static_cast<char>((Bits >> Count) & 0xFF));
        }
    }
}

// The "Q" encoding: "_" is a space, "=XX" a byte; a "=" without two hexadecimal digits stays.
template <size_t N>
void AppendQ(FixedText<N>& Out, std::string_view Text)
{
    for (size_t At = 0; At < Text.size(); ++At) {
        char C = Text[At];
        if (C == '_') {
            AppendChar(Out, ' ');
        } else if (C == '=' && At + 2 < Text.size() && HexValue(Text[At + 1]) >= 0
                   && HexValue(Text[At + 2]) >= 0) {
            AppendChar(Out, static_cast<char>(HexValue(Text[At + 1]) * 16 + HexValue(Text[At + 2])));
            At += 2;
        } else {
            AppendChar(Out, C);
        }
    }
}

bool AllBlank(std::string_view Text)
{
    for (char C : Text)
        if (!IsBlank(C))
            return false;
    return true;
}

}  // namespace

void DecodeEncodedWords(std::string_view Value, NameText& Out)
{
    Out.Length = 0;
    Utf8Sink Sink = SinkFor(Out);
    // The bytes of adjacent words in one charset are converted together: mailers split a
    // character between two words against RFC 2047 5, and it is joined again here. Since every
    // byte converts to at least one, twice the name's capacity is more than can be used.
    FixedText<2 * sizeof(Out.Bytes)> Pending;
    Pending.Length = 0;
    MimeCharset PendingCharset = MimeCharset::Ascii;
    WordScan Scan;
    size_t At = 0, LiteralStart = 0;
    bool AfterWord = false;
    while (At + 1 < Value.size() && !Sink.Full) {
        EncodedWord Word;
        if (Value[At] != '=' || Value[At + 1] != '?' || !ParseEncodedWord(Value, At, Scan, Word)) {
            ++At;
            continue;
        }
        std::string_view Between = Value.substr(LiteralStart, At - LiteralStart);
        MimeCharset Charset = FindCharset(Word.Charset);
        if (!(AfterWord && AllBlank(Between)) || Charset != PendingCharset) {
            AppendConverted(Sink, PendingCharset, Pending.View());
            Pending.Length = 0;
        }
        if (!(AfterWord && AllBlank(Between)))
            AppendConverted(Sink, MimeCharset::Utf8, Between);
        PendingCharset = Charset;
        if (Word.Encoding == 'b')
            AppendBase64(Pending, Word.Text);
        else
            AppendQ(Pending, Word.Text);
        AfterWord = true;
        At = LiteralStart = Word.End;
    }
    AppendConverted(Sink, PendingCharset, Pending.View());
    AppendConverted(Sink, MimeCharset::Utf8, Value.substr(LiteralStart));
}

TransferEncoding ParseTransferEncoding(std::string_view Value)
{
    size_t At = 0;
    SkipCfws(Value, At);
    std::string_view Token = ReadToken(Value, At);
    if (SameLower(Token, "7bit"))
        return TransferEncoding::SevenBit;
    if (SameLower(Token, "8bit"))
        return TransferEncoding::EightBit;
    if (SameLower(Token, "binary"))
        return TransferEncoding::Binary;
    if (SameLower(Token, "base64"))
        return TransferEncoding::Base64;
    if (SameLower(Token, "quoted-printable"))
        return TransferEncoding::QuotedPrintable;
    return TransferEncoding::Unknown;
}

void ParseContentType(std::string_view Value, ContentType& Out)
{
    Out = ContentType{};
    Assign(Out.Type, "text");
    Assign(Out.Subtype, "plain");
    Out.PartialNumber = Out.PartialTotal = 0;
    Out.HasNumber = Out.HasTotal = false;

    size_t At = 0;
    SkipCfws(Value, At);
    std::string_view Type = ReadToken(Value, At);
    SkipCfws(Value, At);
    if (Type.empty() || At >= Value.size() || Value[At] != '/')
        return;
    ++At;
    SkipCfws(Value, At);
    std::string_view Subtype = ReadToken(Value, At);
    if (Subtype.empty() || Type.size() > sizeof(Out.Type.Bytes) || Subtype.size() > sizeof(Out.Subtype.Bytes))
        return;
    Assign(Out.Type, Type);
    Assign(Out.Subtype, Subtype);
    ToLower(Out.Type);
    ToLower(Out.Subtype);

    ParameterValue Parameter;
    ReadParameter(Value, At, "boundary", Parameter);
    if (Parameter.Text.size() <= sizeof(Out.Boundary.Bytes))
        Assign(Out.Boundary, Parameter.Text);
    ReadParameter(Value, At, "charset", Parameter);
    Assign(Out.Charset, Parameter.Text);
    ToLower(Out.Charset);
    ReadParameter(Value, At, "id", Parameter);
    Assign(Out.PartialId, Parameter.Text);
    ReadParameter(Value, At, "number", Parameter);
    Out.HasNumber = ParseNumber(Parameter.Text, Out.PartialNumber);
    ReadParameter(Value, At, "total", Parameter);
    Out.HasTotal = ParseNumber(Parameter.Text, Out.PartialTotal);
    ReadName(Value, At, "name", Out.Name);
}

void ParseContentDisposition(std::string_view Value, ContentDisposition& Out)
{
    Out = ContentDisposition{};
    size_t At = 0;
    SkipCfws(Value, At);
    size_t TypeStart = At;
    std::string_view Type = ReadToken(Value, At);
    size_t AfterType = At;
    SkipCfws(Value, At);
    if (At < Value.size() && Value[At] == '=') {
        // No type, only parameters: mailers do send "filename=..." alone.
        At = TypeStart;
    } else {
        At = AfterType;
        if (SameLower(Type, "inline"))
            Out.Inline = true;
        else if (!Type.empty())
            Out.Attachment = true;
    }
    ReadName(Value, At, "filename", Out.FileName);
    Out.HasFileName = Out.FileName.Length > 0;
}

bool SplitHeaderField(std::string_view Line, std::string_view& Name, std::string_view& Value)
{
    size_t At = 0;
    while (At < Line.size() && Line[At] >= 33 && Line[At] <= 126 && Line[At] != ':')
        ++At;
    size_t NameEnd = At;
    while (At < Line.size() && (Line[At] == ' ' || Line[At] == '\t'))
        ++At;
    if (NameEnd == 0 || At >= Line.size() || Line[At] != ':')
        return false;
    std::string_view Rest = Line.substr(At + 1);
    while (!Rest.empty() && IsBlank(Rest.front()))
        Rest.remove_prefix(1);
    while (!Rest.empty() && IsBlank(Rest.back()))
        Rest.remove_suffix(1);
    Name = Line.substr(0, NameEnd);
    Value = Rest;
    return true;
}

bool IsContinuationLine(std::string_view Line)
{
    return !Line.empty() && (Line[0] == ' ' || Line[0] == '\t');
}
