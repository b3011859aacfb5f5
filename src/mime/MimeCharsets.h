// The few charsets MIME names are converted from, and the bounded UTF-8 output they go to.
//
// UTF-8 and US-ASCII pass through; ISO-8859-1, ISO-8859-15 and Windows-1252 are converted with
// tables of their own (no iconv: the Windows build has none). Any other charset keeps its
// ASCII bytes and gives "_" for each other byte, since without its table no byte above 127
// can be read, and a name with a gap is still a usable name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text/FixedText.h"

enum class MimeCharset { Utf8, Ascii, Latin1, Latin9, Windows1252, Other };

// Case-insensitive, with the common aliases; an RFC 2231 language suffix ("utf-8*en") is
// ignored. An empty name is US-ASCII, the default of RFC 2045 and RFC 2231.
MimeCharset FindCharset(std::string_view Name);

// Capacity bytes at Bytes, *Length of them used. A character that does not fit whole sets
// Full, and nothing is written after it, so the text always ends at a character boundary.
struct Utf8Sink {
    char* Bytes;
    uint32_t* Length;
    uint32_t Capacity;
    bool Full;
};

template <size_t Capacity>
Utf8Sink SinkFor(FixedText<Capacity>& Text)
{
    return Utf8Sink{Text.Bytes, &Text.Length, static_cast<uint32_t>(Capacity), Text.Length >= Capacity};
}

// Bytes in Charset, appended as UTF-8. Passed-through text is cut by whole sequences; a byte
// that starts no well-formed sequence goes alone (the caller's name rules deal with it).
void AppendConverted(Utf8Sink& Sink, MimeCharset Charset, std::string_view Bytes);
