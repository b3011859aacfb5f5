// The MIME header parsers and the quoted-printable line decoders on arbitrary bytes: every
// text stays within its capacity (the records lie on the heap whole, so a length past a field
// would not show to AddressSanitizer: it is checked here), views stay inside the line,
// quoted-printable output within the room its caller gives, and the fast decoder gives what
// its plain twin gives. The bytes are also put into RFC 2231 values and encoded words, encoded
// here, which must give them back, cut at a character boundary: as UTF-8 when they are, as
// Latin-1 always.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "mime/MimeFields.h"
#include "mime/QuotedPrintable.h"
#include "text/TextOps.h"

namespace {

template <size_t N>
bool WithinCapacity(const FixedText<N>& Text)
{
    return Text.Length <= N;
}

bool IsLowerToken(std::string_view Text)
{
    for (char C : Text)
        if (static_cast<uint8_t>(C) <= 32 || static_cast<uint8_t>(C) >= 127 || (C >= 'A' && C <= 'Z'))
            return false;
    return !Text.empty();
}

bool Inside(std::string_view Part, std::string_view Whole)
{
    return Part.empty() || (Part.data() >= Whole.data() && Part.data() + Part.size() <= Whole.data() + Whole.size());
}

void CheckTypes(const std::string& Text)
{
    auto Type = std::make_unique<ContentType>();
    ParseContentType(Text, *Type);
    FUZZ_CHECK(WithinCapacity(Type->Type) && WithinCapacity(Type->Subtype) && WithinCapacity(Type->Boundary)
                   && WithinCapacity(Type->Name) && WithinCapacity(Type->PartialId) && WithinCapacity(Type->Charset),
               Text);
    FUZZ_CHECK(IsLowerToken(Type->Type.View()) && IsLowerToken(Type->Subtype.View()), Text);
    FUZZ_CHECK(Type->HasNumber || Type->PartialNumber == 0, Text);
    FUZZ_CHECK(Type->HasTotal || Type->PartialTotal == 0, Text);

    auto Disposition = std::make_unique<ContentDisposition>();
    ParseContentDisposition(Text, *Disposition);
    FUZZ_CHECK(WithinCapacity(Disposition->FileName), Text);
    FUZZ_CHECK(Disposition->HasFileName == (Disposition->FileName.Length > 0), Text);
    FUZZ_CHECK(!(Disposition->Attachment && Disposition->Inline), Text);

    TransferEncoding Encoding = ParseTransferEncoding(Text);
    FUZZ_CHECK(Encoding >= TransferEncoding::SevenBit && Encoding <= TransferEncoding::Unknown, Text);
}

void CheckWords(const std::string& Text)
{
    auto Name = std::make_unique<NameText>();
    DecodeEncodedWords(Text, *Name);
    FUZZ_CHECK(WithinCapacity(*Name), Text);
    // Without an encoded word the text passes through, cut as a name is.
    if (Text.find("=?") == std::string::npos && IsValidUtf8(Text))
        FUZZ_CHECK(Name->View() == CutText(Text, sizeof(Name->Bytes), true), Text);

    // The bytes in RFC 2231 and RFC 2047 form, every byte encoded, in UTF-8 and in a charset
    // without a table.
    static const char Digits[] = "0123456789ABCDEF";
    std::string Percent = "attachment; filename*=utf-8''", Word = "=?UTF-8?Q?", Unknown = "=?x-unknown?Q?";
    std::string Latin1 = "attachment; filename*=ISO-8859-1''", Latin1Utf8;
    for (unsigned char C : Text) {
        std::string Hex = std::string(1, Digits[C >> 4]) + Digits[C & 15];
        Percent += "%" + Hex;
        Latin1 += "%" + Hex;
        Word += "=" + Hex;
        Unknown += "=" + Hex;
        // Latin-1 is the first 256 code points: UTF-8 written here from its definition.
        if (C < 0x80) {
            Latin1Utf8 += static_cast<char>(C);
        } else {
            Latin1Utf8 += static_cast<char>(0xC0 | (C >> 6));
            Latin1Utf8 += static_cast<char>(0x80 | (C & 0x3F));
        }
    }
    Word += "?=";
    Unknown += "?=";
    auto Disposition = std::make_unique<ContentDisposition>();
    ParseContentDisposition(Percent, *Disposition);
    DecodeEncodedWords(Word, *Name);
    if (IsValidUtf8(Text)) {
        std::string_view Expected = CutText(Text, sizeof(Name->Bytes), true);
        FUZZ_CHECK(Disposition->FileName.View() == Expected, Percent);
        FUZZ_CHECK(Name->View() == Expected, Word);
    }
    FUZZ_CHECK(WithinCapacity(Disposition->FileName) && WithinCapacity(*Name), Text);
    ParseContentDisposition(Latin1, *Disposition);
    FUZZ_CHECK(Disposition->FileName.View() == CutText(Latin1Utf8, sizeof(Disposition->FileName.Bytes), true),
               Latin1);
    DecodeEncodedWords(Unknown, *Name);
    FUZZ_CHECK(Name->Length == (Text.size() < sizeof(Name->Bytes) ? Text.size() : sizeof(Name->Bytes)), Unknown);
    for (size_t I = 0; I < Name->Length; ++I) {
        unsigned char C = static_cast<unsigned char>(Text[I]);
        FUZZ_CHECK(Name->Bytes[I] == (C < 128 ? static_cast<char>(C) : '_'), Unknown);
    }
}

void CheckLine(const std::string& Text)
{
    std::string_view Line = Text, Name, Value;
    if (SplitHeaderField(Line, Name, Value)) {
        FUZZ_CHECK(!Name.empty() && Inside(Name, Line) && Inside(Value, Line), Text);
        for (char C : Name)
            FUZZ_CHECK(C >= 33 && C <= 126 && C != ':', Text);
    }
    FUZZ_CHECK(IsContinuationLine(Line) == (!Line.empty() && (Line[0] == ' ' || Line[0] == '\t')), Text);
}

void CheckQuotedPrintable(const std::string& Text)
{
    // Exactly the line and the room the contract gives, on the heap, so that a byte more read
    // or written shows (a string's buffer has room past its end).
    std::vector<char> Line(Text.begin(), Text.end());
    std::vector<uint8_t> Out(Text.size() + 2);
    bool SoftBreak = false, Malformed = false;
    size_t Written = DecodeQuotedPrintableLine(Line.data(), Line.size(), Out.data(), SoftBreak, Malformed);
    FUZZ_CHECK(Written <= Text.size() + 2, Text);
    bool LineEnd = Written >= 2 && Out[Written - 2] == '\r' && Out[Written - 1] == '\n';
    FUZZ_CHECK(SoftBreak ? Written + 1 <= Text.size() : LineEnd, Text);
    if (Text.find('=') == std::string::npos) {
        size_t End = Text.find_last_not_of(" \t");
        std::string Expected = (End == std::string::npos ? std::string() : Text.substr(0, End + 1)) + "\r\n";
        FUZZ_CHECK(!Malformed && std::string(Out.begin(), Out.begin() + static_cast<long>(Written)) == Expected, Text);
    }

    // The plain twin gives the same, from an input and into an output moved off the alignment
    // of the first, again in exactly the room given.
    size_t Shift = Text.empty() ? 0 : static_cast<uint8_t>(Text[0]) % 64;
    std::vector<char> In(Shift + Text.size());
    std::copy(Text.begin(), Text.end(), In.begin() + static_cast<long>(Shift));
    std::vector<uint8_t> PlainOut(Shift / 2 + Text.size() + 2);
    bool PlainSoftBreak = true, PlainMalformed = false;
    size_t PlainWritten = DecodeQuotedPrintableLinePlain(In.data() + Shift, Text.size(), PlainOut.data() + Shift / 2,
                                                         PlainSoftBreak, PlainMalformed);
    FUZZ_CHECK(PlainWritten == Written && PlainSoftBreak == SoftBreak && PlainMalformed == Malformed, Text);
    FUZZ_CHECK(std::equal(Out.begin(), Out.begin() + static_cast<long>(Written),
                          PlainOut.begin() + static_cast<long>(Shift / 2)),
               Text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    std::string Text(reinterpret_cast<const char*>(Data), Size);
    CheckTypes(Text);
    CheckWords(Text);
    CheckLine(Text);
    CheckQuotedPrintable(Text);
    return 0;
}
