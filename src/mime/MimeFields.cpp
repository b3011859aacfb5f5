#include "mime/MimeFields.h"

#include <bit>

#include "base64/Base64Stream.h"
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

// RFC 2045 token: US-ASCII but controls, space and tspecials. A switch, not a search of the
// tspecials, as it is asked for every byte of every token.
bool IsTokenChar(char C)
{
    uint8_t Byte = static_cast<uint8_t>(C);
    if (Byte <= 32 || Byte >= 127)
        return false;
    switch (C) {
    case '(': case ')': case '<': case '>': case '@': case ',': case ';': case ':': case '\\':
    case '"': case '/': case '[': case ']': case '?': case '=':
        return false;
    default:
        return true;
    }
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

// One form of a parameter, as a view into the field. Plain data without initializers, so that
// the forms of a parameter cost nothing until a section is seen.
struct Section {
    const char* Data;
    size_t Length;
    bool Quoted;
    bool Encoded;  // RFC 2231 "*": charset'language' (first section only) and %XX

    std::string_view Value() const { return std::string_view(Data, Length); }
};

// Every form of one parameter found in a field. Only what the flags and the mask name is set:
// a field names a section or two, and clearing all of them for each parameter cost more than
// the walk over the field.
struct ParameterForms {
    bool HasPlain;
    bool HasExtended;
    uint64_t SectionsSeen;          // bit N: Sections[N] is set
    Section Plain;                  // name=
    Section Extended;               // name*=
    Section Sections[MaxSections];  // name*N= and name*N*=
};

static_assert(MaxSections <= 64, "one bit of SectionsSeen for each section");

void ClearForms(ParameterForms& Forms)
{
    Forms.HasPlain = Forms.HasExtended = false;
    Forms.SectionsSeen = 0;
}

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

// The forms of each of Names (lower case) into the Forms of the same index, in one walk over
// the field. The first of each form counts. An attribute is a name, then "*", "*N" or "*N*" or
// nothing, and a name holds no "*": what comes before the first "*" is the name.
void CollectForms(std::string_view Text, size_t From, const std::string_view* Names, size_t Count,
                  ParameterForms* Forms)
{
    for (size_t I = 0; I < Count; ++I)
        ClearForms(Forms[I]);
    size_t At = From;
    Parameter Found;
    while (NextParameter(Text, At, Found)) {
        std::string_view Attribute = Found.Attribute;
        size_t Star = Attribute.find('*');
        std::string_view Base = Attribute.substr(0, Star);
        size_t Which = 0;
        while (Which < Count && !SameLower(Base, Names[Which]))
            ++Which;
        if (Which == Count)
            continue;
        ParameterForms& Into = Forms[Which];
        std::string_view Rest = Attribute.substr(Base.size());
        Section Value{Found.Value.data(), Found.Value.size(), Found.Quoted, false};
        if (Rest.empty()) {
            if (!Into.HasPlain) {
                Into.Plain = Value;
                Into.HasPlain = true;
            }
        } else if (Rest == "*") {
            if (!Into.HasExtended) {
                Value.Encoded = true;
                Into.Extended = Value;
                Into.HasExtended = true;
            }
        } else {
            Rest.remove_prefix(1);
            if (Rest.back() == '*') {
                Value.Encoded = true;
                Rest.remove_suffix(1);
            }
            uint32_t Number;
            uint64_t Bit = 0;
            if (ParseSectionNumber(Rest, Number))
                Bit = uint64_t{1} << Number;
            if (Bit != 0 && (Into.SectionsSeen & Bit) == 0) {
                Into.Sections[Number] = Value;
                Into.SectionsSeen |= Bit;
            }
        }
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
    if (Forms.HasExtended) {
        Parts = &Forms.Extended;
        Count = 1;
    } else if ((Forms.SectionsSeen & 1) != 0) {
        // Up to the first one missing.
        Parts = Forms.Sections;
        Count = static_cast<uint32_t>(std::countr_one(Forms.SectionsSeen));
    } else if (Forms.HasPlain) {
        // Taken in place unless quoted pairs must go, so that only a joined value is bounded
        // by Bytes.
        const Section& Plain = Forms.Plain;
        if (Plain.Quoted && Plain.Value().find('\\') != std::string_view::npos) {
            AppendUnquoted(Out.Bytes, Plain.Value(), true);
            Out.Text = Out.Bytes.View();
        } else {
            Out.Text = Plain.Value();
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
            AppendUnquoted(Out.Bytes, Part.Value(), Part.Quoted);
            continue;
        }
        Out.Extended = true;
        RawText Unquoted;
        AppendUnquoted(Unquoted, Part.Value(), Part.Quoted);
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

// A name parameter: an RFC 2231 form converted from its charset, a plain one through its
// encoded words.
void ReadName(const ParameterForms& Forms, NameText& Out)
{
    ParameterValue Value;
    JoinForms(Forms, Value);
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

// The "B" encoding: characters outside the alphabet (the padding too) are passed over, and
// bits short of a byte at the end dropped.
template <size_t N>
void AppendBase64(FixedText<N>& Out, std::string_view Text)
{
    uint32_t Bits = 0, Count = 0;
    for (char C : Text) {
        int Value = Base64AlphabetValue(C);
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
    // Field by field: clearing the whole record, texts' bytes and all, cost as much as reading
    // the parameters of a short field.
    Assign(Out.Type, "text");
    Assign(Out.Subtype, "plain");
    Out.Boundary.Length = Out.Name.Length = Out.PartialId.Length = Out.Charset.Length = 0;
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

    enum { Boundary, Charset, Id, Number, Total, Name, Wanted };
    static constexpr std::string_view Names[Wanted] = {"boundary", "charset", "id", "number", "total", "name"};
    ParameterForms Forms[Wanted];
    CollectForms(Value, At, Names, Wanted, Forms);
    ParameterValue Parameter;
    JoinForms(Forms[Boundary], Parameter);
    if (Parameter.Text.size() <= sizeof(Out.Boundary.Bytes))
        Assign(Out.Boundary, Parameter.Text);
    JoinForms(Forms[Charset], Parameter);
    Assign(Out.Charset, Parameter.Text);
    ToLower(Out.Charset);
    JoinForms(Forms[Id], Parameter);
    Assign(Out.PartialId, Parameter.Text);
    JoinForms(Forms[Number], Parameter);
    Out.HasNumber = ParseNumber(Parameter.Text, Out.PartialNumber);
    JoinForms(Forms[Total], Parameter);
    Out.HasTotal = ParseNumber(Parameter.Text, Out.PartialTotal);
    ReadName(Forms[Name], Out.Name);
}

void ParseContentDisposition(std::string_view Value, ContentDisposition& Out)
{
    Out.Attachment = Out.Inline = Out.HasFileName = false;
    Out.FileName.Length = 0;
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
    static constexpr std::string_view FileName = "filename";
    ParameterForms Forms;
    CollectForms(Value, At, &FileName, 1, &Forms);
    ReadName(Forms, Out.FileName);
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
