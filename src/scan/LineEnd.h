// Finding line ends fast: the one search every line of the input goes through.
//
// FindLineEnd is the build's plain search: LineEndSse2.cpp looks at sixteen bytes at a time,
// LineEndPortable.cpp at one; the reader uses it where it rarely runs. For every line the
// reader instead marks the line ends of a whole stretch of its block in a bitmap, in one wide
// pass, and walks the bitmap bit by bit (LineReader.h). The marking kernel is chosen at
// start-up: AVX2 where the processor has it. The scalar forms are the reference the wide ones
// are tested against.
#pragma once

#include <cstddef>
#include <cstdint>

#include "state/ReaderData.h"

inline bool IsLineEnd(unsigned char C)
{
    return C == '\r' || C == '\n' || C == 26;
}

// Position of the first carriage return, line feed or Ctrl-Z in [From, To), or To.
size_t FindLineEnd(const char* Buffer, size_t From, size_t To);
size_t FindLineEndScalar(const char* Buffer, size_t From, size_t To);

// The markers keep the contract of LineEndMarker (state/ReaderData.h).
void MarkLineEndsScalar(const char* From, size_t Words, uint64_t* Bits);
// The build's plain marker: SSE2 on x86, the scalar one elsewhere.
LineEndMarker PlainLineEndMarker();
// The AVX2 marker; null when the processor or the build has none.
LineEndMarker Avx2LineEndMarker();
// The fastest marker this processor runs.
LineEndMarker BestLineEndMarker();
