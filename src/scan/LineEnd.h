// Finding line ends fast: the one search every line of the input goes through.
//
// Two implementations, chosen by the build for the processor: LineEndSse2.cpp looks at
// sixteen bytes at a time, LineEndPortable.cpp at one.
#pragma once

#include <cstddef>

inline bool IsLineEnd(unsigned char C)
{
    return C == '\r' || C == '\n' || C == 26;
}

// Position of the first carriage return, line feed or Ctrl-Z in [From, To), or To.
size_t FindLineEnd(const char* Buffer, size_t From, size_t To);
