// Quoted-printable bodies (RFC 2045 6.7), one encoded line at a time.
#pragma once

#include <cstddef>
#include <cstdint>

// One line without its line end into Out, which has room for Length + 2 bytes; returns the
// bytes written. "=XX" is a byte (hexadecimal digits in either case). Blanks and tabs at the
// end of the line are dropped, as transports add them (rule 3). A "=" then left last is a soft
// line break: SoftBreak is set and nothing ends the line. Any other line ends in CR LF, the
// canonical form of a hard line break (rule 4); the caller converts it to a local line end if
// it wants one, and drops it from the last line before a boundary, whose CR LF belongs to the
// delimiter (RFC 2046 5.1.1). A "=" followed by anything but two hexadecimal digits is kept as
// it is, as note (1) of 6.7 advises, and sets Malformed, which is otherwise left as it was, so
// that a caller can learn of a damaged body across its lines.
//
// The runs between two "=" are copied whole. DecodeQuotedPrintableLinePlain is its twin, one
// byte at a time, for the plain paths and to check it against.
size_t DecodeQuotedPrintableLine(const char* In, size_t Length, uint8_t* Out, bool& SoftBreak, bool& Malformed);
size_t DecodeQuotedPrintableLinePlain(const char* In, size_t Length, uint8_t* Out, bool& SoftBreak,
                                      bool& Malformed);
