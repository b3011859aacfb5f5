// The MIME header fields an attachment is found by: Content-Type, Content-Disposition and
// Content-Transfer-Encoding (RFC 2045, 2046, 2183), with parameter values as RFC 2231 extends
// them and names in RFC 2047 encoded words; and the cut of a header line into name and value.
//
// Each parser takes one unfolded value (continuation lines joined, each CRLF before a blank or
// tab dropped) and fills plain records of fixed capacity: nothing is allocated, a text that is
// too long is cut (names at a UTF-8 character boundary), and input that cannot be understood
// gives the empty or default fields, never a failure. Names come out as UTF-8 bytes, not yet
// made safe for a file system or a terminal.
#pragma once

#include <cstdint>
#include <string_view>

#include "text/FixedText.h"

enum class TransferEncoding { SevenBit, EightBit, Binary, Base64, QuotedPrintable, Unknown };

// "7bit", "8bit", "binary", "base64", "quoted-printable" in any case, after any blanks and
// comments; whatever follows the first token is ignored (mailers add ";" and worse). Any other
// token, or none, is Unknown, which RFC 2045 6.4 says to treat as application/octet-stream. A
// missing field means SevenBit: that is the caller's.
TransferEncoding ParseTransferEncoding(std::string_view Value);

// Media type and subtype names are at most 127 characters (RFC 6838 4.2), a boundary 70
// (RFC 2046 5.1.1).
using MediaName = FixedText<127>;
using BoundaryText = FixedText<70>;

struct ContentType {
    MediaName Type;          // lower case; "text" and "plain" when absent or not understood
    MediaName Subtype;
    BoundaryText Boundary;   // as given; empty when none, or when longer than 70 characters
    NameText Name;           // the "name" parameter, decoded to UTF-8
    NameText PartialId;      // message/partial's "id", as given
    uint32_t PartialNumber;  // its "number" and "total", when they are decimal numbers that fit
    uint32_t PartialTotal;
    bool HasNumber;
    bool HasTotal;
    FixedText<64> Charset;   // lower case; empty when none is given
};

// "type/subtype *(; attribute=value)". A value whose type or subtype is missing or not a token
// gives text/plain and no parameters (RFC 2045 5.2). Parameters come in any order; a
// parameter's name is matched in any case; its value is a token or a quoted string, and RFC
// 2231's forms are read for every parameter (name*=charset'lang'%XX, name*0=..., name*1*=...,
// sections 0 to 63, in any order, up to the first one missing). An RFC 2231 form wins over the
// plain parameter of the same name, which mailers send beside it for older readers. Every
// parameter is read whatever the type; the caller decides which ones count.
void ParseContentType(std::string_view Value, ContentType& Out);

struct ContentDisposition {
    bool Attachment;  // "attachment", or a type not known, which RFC 2183 2.8 reads as one
    bool Inline;      // "inline"
    NameText FileName;
    bool HasFileName;  // a "filename" parameter that decodes to at least one byte
};

void ParseContentDisposition(std::string_view Value, ContentDisposition& Out);

// RFC 2047 encoded words ("=?charset?B?...?=", "=?charset?Q?...?="), in unstructured text or in
// the value of a parameter, where many mailers put them against the rules: each decoded and
// converted to UTF-8, blanks between two encoded words dropped, other text kept as it is.
// A sequence that is no well-formed encoded word stays as it is.
void DecodeEncodedWords(std::string_view Value, NameText& Out);

// A header line "Name: value" (RFC 5322 2.2: the name printable ASCII but ":", then ":";
// blanks before the colon are tolerated, as RFC 822 allowed them). Value is the rest without
// the blanks around it. False for any other line, Name and Value then unchanged.
bool SplitHeaderField(std::string_view Line, std::string_view& Name, std::string_view& Value);
// A line that continues the field before it (it starts with a blank or a tab).
bool IsContinuationLine(std::string_view Line);
