/*
 * Maps a charset name to one of a few kinds and turns bytes of that kind into UTF-8 in a bounded
 * sink. AppendConverted walks the input, copying ASCII bytes and UTF-8 sequences with PutBytes and
 * sending the rest through PutCodePoint, which encodes and then calls PutBytes as well. All
 * writing thus passes one capacity check, and the Full flag it sets ends the walk.
 */
#include "mime/MimeCharsets.h"

#include <initializer_list>

#include "text/TextOps.h"

namespace {

char LowerAscii(char C)
{
    return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C;
}

// Only Name is folded, so Lower has to be given in lower case.
bool SameName(std::string_view Name, std::string_view Lower)
{
    if (Name.size() != Lower.size())
        return false;
    for (size_t I = 0; I < Name.size(); ++I)
        if (LowerAscii(Name[I]) != Lower[I])
            return false;
    return true;
}

bool AnyName(std::string_view Name, std::initializer_list<std::string_view> Names)
{
    for (std::string_view Candidate : Names)
        if (SameName(Name, Candidate))
            return true;
    return false;
}

// Windows-1252 from 0x80 to 0x9F; 0 marks the five bytes it leaves undefined.
constexpr uint16_t Windows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// ISO-8859-15 is ISO-8859-1 but for eight places.
uint32_t Latin9CodePoint(uint8_t Byte)
{
    switch (Byte) {
    case 0xA4: return 0x20AC;
    case 0xA6: return 0x0160;
    case 0xA8: return 0x0161;
    case 0xB4: return 0x017D;
    case 0xB8: return 0x017E;
    case 0xBC: return 0x0152;
    case 0xBD: return 0x0153;
    case 0xBE: return 0x0178;
    default: return Byte;
    }
}

// All or nothing: a sequence that does not fit ends the text.
void PutBytes(Utf8Sink& Sink, const char* Bytes, uint32_t Count)
{
    // The subtraction relies on the length staying within Capacity. With 2 bytes left, a 3-byte
    // character sets Full, and a 1-byte one after it is refused too, though it would fit.
    if (Sink.Full || Count > Sink.Capacity - *Sink.Length) {
        Sink.Full = true;
        return;
    }
    for (uint32_t I = 0; I < Count; ++I)
        Sink.Bytes[(*Sink.Length)++] = Bytes[I];
}

void PutCodePoint(Utf8Sink& Sink, uint32_t CodePoint)
{
    char Encoded[3];
    uint32_t Count;
    if (CodePoint < 0x80) {
        Encoded[0] = static_cast<char>(CodePoint);
        Count = 1;
    } else if (CodePoint < 0x800) {
        Encoded[0] = static_cast<char>(0xC0 | (CodePoint >> 6));
        Encoded[1] = static_cast<char>(0x80 | (CodePoint & 0x3F));
        Count = 2;
    } else {  // the tables hold nothing past U+FFFF
        // U+20AC splits into 2, 0x02 and 0x2C, giving the bytes E2 82 AC.
        Encoded[0] = static_cast<char>(0xE0 | (CodePoint >> 12));
        Encoded[1] = static_cast<char>(0x80 | ((CodePoint >> 6) & 0x3F));
        Encoded[2] = static_cast<char>(0x80 | (CodePoint & 0x3F));
        Count = 3;
    }
    PutBytes(Sink, Encoded, Count);
}

}  // namespace

MimeCharset FindCharset(std::string_view Name)
{
    // Cut before the test for empty, so "*en" counts as unnamed and gives Ascii.
    size_t Star = Name.find('*');
    if (Star != std::string_view::npos)
        Name = Name.substr(0, Star);
    if (Name.empty() || AnyName(Name, {"us-ascii", "ascii", "ansi_x3.4-1968", "iso646-us", "us"}))
        return MimeCharset::Ascii;
    if (AnyName(Name, {"utf-8", "utf8"}))
        return MimeCharset::Utf8;
    if (AnyName(Name, {"iso-8859-1", "iso8859-1", "iso_8859-1", "latin1", "latin-1", "l1", "cp819"}))
        return MimeCharset::Latin1;
    if (AnyName(Name, {"iso-8859-15", "iso8859-15", "iso_8859-15", "latin-9", "latin9", "l9"}))
        return MimeCharset::Latin9;
    if (AnyName(Name, {"windows-1252", "cp1252", "x-cp1252"}))
        return MimeCharset::Windows1252;
    return MimeCharset::Other;
}

void AppendConverted(Utf8Sink& Sink, MimeCharset Charset, std::string_view Bytes)
{
    for (size_t At = 0; At < Bytes.size() && !Sink.Full;) {
        uint8_t Byte = static_cast<uint8_t>(Bytes[At]);
        if (Byte < 0x80) {
            PutBytes(Sink, Bytes.data() + At, 1);
            ++At;
            continue;
        }
        switch (Charset) {
        case MimeCharset::Utf8:
        // Text labelled Ascii may still hold bytes above 127; they are read as UTF-8.
        case MimeCharset::Ascii: {
            uint32_t Length = Utf8SequenceLength(Bytes.substr(At));
            // No well-formed sequence starts here; a step of one byte keeps the loop moving.
            if (Length == 0)
                Length = 1;
            PutBytes(Sink, Bytes.data() + At, Length);
            At += Length;
            continue;
        }
        case MimeCharset::Latin1:
            // ISO-8859-1 bytes equal their Unicode code points, so no table is needed.
            PutCodePoint(Sink, Byte);
            break;
        case MimeCharset::Latin9:
            PutCodePoint(Sink, Latin9CodePoint(Byte));
            break;
        case MimeCharset::Windows1252: {
            // From 0xA0 up the byte is its own code point. Below that the table decides: 0x80
            // becomes U+20AC, while 0x81 finds 0 and becomes "_".
            uint32_t CodePoint = Byte < 0xA0 ? Windows1252High[Byte - 0x80] : Byte;
            PutCodePoint(Sink, CodePoint == 0 ? '_' : CodePoint);
            break;
        }
        case MimeCharset::Other:
            PutCodePoint(Sink, '_');
            break;
        }
        ++At;
    }
}
