// LineReader: the input read in large blocks and cut into lines without copying them.
//
// A line ends at a carriage return, a carriage return with its line feed, or a line feed alone;
// the last line needs no line end. The inputs of a run are read as one stream, as cat joins
// them, so a line may run on from one input into the next; only a byte 26 (Ctrl-Z) ends just
// the input that holds it: the line before it ends there, the rest of that input is never
// read, and reading goes on with the next input. The reader asks its owner for the next input;
// the scanner never notices the change. A line longer than 255 characters keeps its first 255, and the rest up to its
// line end is skipped. Lines are handed out as spans into the buffer, valid until the next
// read; the rare cut line is kept in a side buffer instead. A regular file is shown through a
// moving window of its bytes where the platform can map it (one copy fewer than reading), and
// read in blocks otherwise and for its last stretch.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/Platform.h"
#include "text/FixedText.h"

constexpr size_t MaxLineLength = 255;
constexpr size_t ReadBlockSize = 1024 * 1024;
// A regular file is shown in place, a window of this many bytes at a time, rather than copied.
constexpr size_t MapWindowSize = 1024 * 1024;
constexpr size_t ReaderTailGuard = 64;  // bytes past the data that bulk loops may read

// Called when the input being read has ended: at its end or a Ctrl-Z (Error 0), or at a failed
// read (Error the system's code). Closes it, and opens the next input into File; false when
// no input is left.
using NextInputHandler = bool (*)(void* Context, int Error, FileHandle& File);

struct LineReader {
    Platform* System = nullptr;
    FileHandle File;
    NextInputHandler NextInput = nullptr;  // null: the one input is all there is
    void* Context = nullptr;
    // Where the bytes are: Block, or a window of the input shown in place. Either way at least
    // ReaderTailGuard bytes after End can be read.
    char* Buffer = nullptr;
    size_t Start = 0;         // first byte not yet consumed
    size_t End = 0;           // one past the last byte read
    char* Block = nullptr;    // ReadBlockSize bytes plus the tail guard, from the run's heap
    InputWindow Window;       // the window Buffer points into, while Mapped
    bool Mapped = false;
    bool MapRefused = false;  // the input being read is read, not shown in place
    size_t FromInput = 0;     // how many of the bytes before End the input being read gave
    bool FileDone = false;    // the input being read has no more bytes (end, failed read, Ctrl-Z)
    int ReadError = 0;        // why it has none: 0, or the system's code of a failed read
    bool ReadFailed = false;  // some read failed: an input ended before its end
    bool Stopped = false;     // no input is left
    bool SkipLineFeed = false;  // the last line ended with a carriage return at the block's end
    char CutLine[MaxLineLength];
};

// Takes the block buffer; the file must be open. NextInput, when given, supplies the inputs
// that follow.
void OpenReader(LineReader& Reader, Platform& System, FileHandle File,
                NextInputHandler NextInput = nullptr, void* Context = nullptr);
// Releases the block buffer and the window; the file stays open.
void CloseReader(LineReader& Reader);
// True when no line is left.
bool ReaderAtEnd(LineReader& Reader);
// The next line, without its line end; an empty span at the end of the input.
TextSpan ReadLine(LineReader& Reader);

// The bytes buffered after the current position, for the bulk decoding path, which consumes
// them by moving Start. Refills the block first when fewer than Wanted bytes are there. The
// bytes may hold a Ctrl-Z or anything else: callers stop at any byte they do not accept.
TextSpan BufferedInput(LineReader& Reader, size_t Wanted);
