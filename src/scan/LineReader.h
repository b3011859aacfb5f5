// LineReader: the input read in large blocks and cut into lines without copying them.
//
// A line ends at a carriage return, a carriage return with its line feed, or a line feed alone;
// the last line needs no line end. The input ends at the end of the file or at the first byte
// 26 (Ctrl-Z). A line longer than 255 characters keeps its first 255, and the rest up to its
// line end is skipped. Lines are handed out as spans into the block buffer, valid until the
// next read; the rare cut line is kept in a side buffer instead.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/Platform.h"
#include "text/FixedText.h"

constexpr size_t MaxLineLength = 255;
constexpr size_t ReadBlockSize = 1024 * 1024;

struct LineReader {
    Platform* System = nullptr;
    FileHandle File;
    char* Buffer = nullptr;   // ReadBlockSize bytes plus a small tail guard, from the run's heap
    size_t Start = 0;         // first byte not yet consumed
    size_t End = 0;           // one past the last byte read
    bool FileDone = false;    // the platform has no more bytes (end, or a failed read)
    bool ReadFailed = false;  // a read failed: the input ended before its end
    bool Stopped = false;     // a Ctrl-Z was met: nothing after it is ever read
    bool SkipLineFeed = false;  // the last line ended with a carriage return at the block's end
    char CutLine[MaxLineLength];
};

// Takes the block buffer; the file must be open.
void OpenReader(LineReader& Reader, Platform& System, FileHandle File);
// Releases the block buffer; the file stays open.
void CloseReader(LineReader& Reader);
// True when no line is left.
bool ReaderAtEnd(LineReader& Reader);
// The next line, without its line end; an empty span at the end of the input.
TextSpan ReadLine(LineReader& Reader);

// The bytes buffered after the current position, for the bulk decoding path, which consumes
// them by moving Start. Refills the block first when fewer than Wanted bytes are there. The
// bytes may hold a Ctrl-Z or anything else: callers stop at any byte they do not accept.
TextSpan BufferedInput(LineReader& Reader, size_t Wanted);
