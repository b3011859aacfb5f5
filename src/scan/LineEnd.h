// Finding line ends fast: the one search every line of the input goes through.
//
// FindLineEnd is the build's baseline search: LineEndSse2.cpp looks at sixteen bytes at a
// time, LineEndPortable.cpp at one; the reader uses it where it rarely runs. For every line it
// uses the fastest search of the processor, chosen at start-up (BestLineEndSearch): 32 bytes
// at a time with AVX2 where the processor has it. FindLineEndScalar is the reference the wide
// searches are tested against.
#pragma once

#include <cstddef>

inline bool IsLineEnd(unsigned char C)
{
    return C == '\r' || C == '\n' || C == 26;
}

// Position of the first carriage return, line feed or Ctrl-Z in [From, To), or To.
size_t FindLineEnd(const char* Buffer, size_t From, size_t To);
size_t FindLineEndScalar(const char* Buffer, size_t From, size_t To);

// The same search, allowed to read up to LineEndOverread bytes past To (the reader's block
// buffer has that much guard after its end); the bytes there do not change the result.
constexpr size_t LineEndOverread = 64;
using LineEndSearch = size_t (*)(const char* Buffer, size_t From, size_t To);
// The AVX2 search; null when the processor or the build has none.
LineEndSearch Avx2LineEndSearch();
// The fastest search this processor runs.
LineEndSearch BestLineEndSearch();
