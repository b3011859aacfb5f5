// The record of the block line reader and the bounds it reads within (its operations are in
// scan/LineReader.h, its line-end kernels in scan/LineEnd.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/Platform.h"

constexpr size_t MaxLineLength = 255;
// With names kept whole (-l), header lines must hold a name of the system's longest (255
// bytes) with its keywords and numbers: lines are then kept to this length.
constexpr size_t LongLineLength = 1024;
constexpr size_t ReadBlockSize = 1024 * 1024;
// Lines of the forms that carry raw bytes (yEnc, 8-bit MIME bodies) are read whole up to this
// length: a yEnc line may be several times the length of a header line.
constexpr size_t RawLineLength = 8192;
// The stretch of the block whose line ends are marked at once: 4 KiB, many lines of prose.
constexpr size_t MarkedWords = 64;
// Bytes past the data that bulk loops and the line-end marker (up to 63) may read.
constexpr size_t ReaderTailGuard = 64;

// Sets bit I % 64 of Bits[I / 64] exactly when From[I] is a line end, for every I below
// 64 * Words; reads those bytes and no others.
using LineEndMarker = void (*)(const char* From, size_t Words, uint64_t* Bits);

struct ArchiveInput;  // input/ArchiveInput.h: the decompressor or archive reader over a file

// What the reader reads from: an open file, or, once the file's first bytes showed a
// compressed stream or an archive, the entry of it being read (input/InputSource.h).
struct InputSource {
    FileHandle File;
    ArchiveInput* Archive = nullptr;  // null: the file's bytes are the input
    bool Detect = false;   // look at the first bytes for a compressed stream or an archive
    bool Fresh = true;     // nothing read from File yet
    uint64_t Size = 0;     // the size of File when it is a regular file (it may be sought in),
                           // else 0
    uint64_t Counted = 0;  // bytes of File the archive reader had read at the last ReadInput
};

// Called when the input being read has ended: at its end or a Ctrl-Z (Error 0), or at a failed
// read (Error the system's code, or IoArchiveProblem). Moves on to the next entry of an
// archive, or closes the input and opens the next one into Source; false when no input is
// left.
using NextInputHandler = bool (*)(void* Context, int Error, InputSource& Source);

struct ProgressMeter;

struct LineReader {
    Platform* System = nullptr;
    ProgressMeter* Progress = nullptr;  // told of every block read; null: no status line
    InputSource Source;
    NextInputHandler NextInput = nullptr;  // null: the one input is all there is
    void* Context = nullptr;
    char* Buffer = nullptr;   // ReadBlockSize bytes plus a small tail guard, from the run's heap
    size_t Start = 0;         // first byte not yet consumed
    size_t End = 0;           // one past the last byte read
    bool FileDone = false;    // the input being read has no more bytes (end, failed read, Ctrl-Z)
    int ReadError = 0;        // why it has none: 0, or the system's code of a failed read
    bool ReadFailed = false;  // some read failed: an input ended before its end
    bool Stopped = false;     // no input is left
    uint32_t InputsOpened = 0;  // inputs moved on to after the first: a line read after it
                                // changed lies in a later input
    bool SkipLineFeed = false;  // the last line ended with a carriage return at the block's end
    // Ctrl-Z. One followed by nothing but Ctrl-Z, CR, LF and NUL up to the end of its input
    // ends that input (a DOS tool's end of file), in every reading. One followed by more is a
    // character of its line in a mailbox (an input whose first line is a From line) or a MIME
    // structure; anywhere else it still ends the input, and where it did is noted.
    bool CtrlZIsText = false;     // the input being read is a mailbox or holds a MIME structure
    bool Mailbox = false;         // the input being read is a mailbox: its first line a From line
    bool FirstBytesDue = false;   // the input being read has not been looked at for "From "
    size_t FirstBytesAt = 0;      // where its first bytes go in the buffer
    int64_t InputBase = 0;        // the offset in the input being read of Buffer[0]
    int64_t CtrlZStop = -1;       // the offset of a Ctrl-Z that ended it with more after it; -1
    // The line ends of Buffer[BitsFrom, BitsFrom + BitsLength), bit I % 64 of EndBits[I / 64]
    // for the byte at BitsFrom + I, every bit past BitsLength clear, and one clear word after
    // the last marked one. A refill moves the bytes: every path that may refill forgets the
    // bitmap first (BitsLength 0).
    LineEndMarker MarkEnds = nullptr;  // the processor's fastest marker
    size_t BitsFrom = 0;
    size_t BitsLength = 0;
    uint64_t EndBits[MarkedWords + 1];
    size_t LineLimit = MaxLineLength;  // a longer line keeps this many characters
    char CutLine[LongLineLength];
    char RawLine[RawLineLength];  // the plain reader's copy of a raw line, and a cut raw line
};
