// A base64 body decoded as its lines arrive. Lines of whole groups of the alphabet go straight
// to the kernel; the others (a group split over two lines, blanks, padding, damage) are taken a
// character at a time until a group ends, and then the kernel takes the rest of the line again.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base64/Base64Decode.h"

struct Base64Stream {
    uint8_t Pending[4];     // the characters of a group not yet whole, carried to the next line
    uint32_t PendingCount;  // 0 to 3
    bool SawPadding;        // an '=' ended the data
    bool SawInvalid;        // a character outside the alphabet, data after the padding, or a
                            // lone character left at the end
};

// The 6-bit value of a character of the alphabet, or -1.
int Base64AlphabetValue(char C);

void StartBase64(Base64Stream& Stream);
// Decodes one line (no line end) into Out (room: at least (Length + 3) / 4 * 3 + 3 bytes),
// carrying a group of four split over lines to the next; returns the bytes written. Blanks and
// tabs inside or at the end of a line are dropped (RFC 2045 6.8: decoders ignore them); any
// other character outside the alphabet sets SawInvalid (and is dropped); '=' padding ends the
// data: what follows it in the stream sets SawInvalid unless it is more padding or blanks.
// Kernel decodes the whole groups: the plain twin or the best one.
size_t FeedBase64(Base64Stream& Stream, const char* Line, size_t Length, uint8_t* Out, Base64Kernel Kernel);
// At the end of the body: the bytes of an incomplete last group (2 or 3 characters), returned
// into Out (room: 2 bytes); sets SawInvalid when a lone character is left, or when the group
// had no padding (the body's characters do not make whole groups: it was cut short). The
// stream then holds nothing pending.
size_t FinishBase64(Base64Stream& Stream, uint8_t* Out);
