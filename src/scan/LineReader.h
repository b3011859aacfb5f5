// LineReader: the input read in large blocks and cut into lines without copying them.
//
// A line ends at a carriage return, a carriage return with its line feed, or a line feed alone;
// the last line needs no line end. The inputs of a run are read as one stream, as cat joins
// them, so a line may run on from one input into the next; a byte 26 (Ctrl-Z) ends just
// the input that holds it: the line before it ends there, the rest of that input is never
// read, and reading goes on with the next input. In a mailbox (an input whose first line is a
// From line) or a MIME structure, a Ctrl-Z with more than Ctrl-Z, CR, LF and NUL after it is a
// character of its line instead (ReaderData.h). The reader asks its owner for the next input;
// the scanner never notices the change. A line longer than the reader's limit (255
// characters, 1024 with names kept whole) keeps that many, and the rest up to its line end is
// skipped. Lines are handed out as spans into the block buffer, valid until the next read; the
// rare cut line is kept in a side buffer instead.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/Platform.h"
#include "scan/LineEnd.h"
#include "state/ReaderData.h"
#include "text/FixedText.h"

// Takes the block buffer; the file must be open. NextInput, when given, supplies the inputs
// that follow.
void OpenReader(LineReader& Reader, Platform& System, FileHandle File,
                NextInputHandler NextInput = nullptr, void* Context = nullptr);
// Releases the block buffer; the file stays open.
void CloseReader(LineReader& Reader);
// True when no line is left.
inline bool ReaderAtEnd(LineReader& Reader);
// The next line, without its line end; an empty span at the end of the input.
inline TextSpan ReadLine(LineReader& Reader);

// The next line as ReadLine gives it, except that a Ctrl-Z is a byte like any other (the
// bodies of yEnc and 8-bit MIME carry it) and a line keeps up to RawLineLength characters;
// Cut tells that a longer one lost the rest. False at the end of the input.
bool ReadRawLine(LineReader& Reader, TextSpan& Line, bool& Cut);
// The bytes buffered after the current position, for the bulk decoding path, which consumes
// them by moving Start. Refills the block first when fewer than Wanted bytes are there. The
// bytes may hold a Ctrl-Z or anything else: callers stop at any byte they do not accept.
TextSpan BufferedInput(LineReader& Reader, size_t Wanted);

// Both are called for every line: the common case is inline, the rest out of line.
bool ReaderAtEndSlow(LineReader& Reader);
TextSpan ReadLineSlow(LineReader& Reader);
// The first line end in [Start, To) or To, from the bitmap, marked anew where it falls short.
size_t FindMarkedLineEnd(LineReader& Reader, size_t Start, size_t To);

// A line feed after a carriage return that ended the last line belongs to that line.
inline void SkipPendingLineFeed(LineReader& Reader)
{
    if (Reader.SkipLineFeed && Reader.Start < Reader.End) {
        Reader.SkipLineFeed = false;
        if (Reader.Buffer[Reader.Start] == '\n')
            ++Reader.Start;
    }
}

inline bool ReaderAtEnd(LineReader& Reader)
{
    SkipPendingLineFeed(Reader);
    // A byte at the position that is not a Ctrl-Z starts a line.
    if (Reader.Start < Reader.End && Reader.Buffer[Reader.Start] != 26)
        return false;
    return ReaderAtEndSlow(Reader);
}

inline TextSpan ReadLine(LineReader& Reader)
{
    SkipPendingLineFeed(Reader);
    // A line that starts in the block and ends there within the length limit.
    size_t Start = Reader.Start;
    if (Start < Reader.End && Reader.Buffer[Start] != 26) {
        size_t At;
        // The 64 bits from Start on; a line end found there lies before the block's end and
        // within the length limit.
        size_t Offset = Start - Reader.BitsFrom;
        uint64_t Window = 0;
        if (Offset < Reader.BitsLength) {
            size_t Word = Offset / 64;
            unsigned Shift = Offset % 64;
            Window = Reader.EndBits[Word] >> Shift | (Reader.EndBits[Word + 1] << 1) << (63 - Shift);
        }
        if (Window != 0) {
            At = Start + static_cast<size_t>(__builtin_ctzll(Window));
        } else {
            size_t Limit = Start + Reader.LineLimit + 1;
            size_t To = Reader.End < Limit ? Reader.End : Limit;
            At = FindMarkedLineEnd(Reader, Start, To);
            if (At == To)
                return ReadLineSlow(Reader);
        }
        // A Ctrl-Z may be a character of the line or the end of the input: the slow path
        // tells. A carriage return may have its line feed next.
        char C = Reader.Buffer[At];
        if (C == 26)
            return ReadLineSlow(Reader);
        Reader.Start = At + 1;
        Reader.SkipLineFeed = C == '\r';
        return TextSpan{Reader.Buffer + Start, static_cast<uint32_t>(At - Start)};
    }
    return ReadLineSlow(Reader);
}

// Skips the lines from the position on for as long as Skip(Text, Length) says so, taking each
// line straight from the bitmap, without a call per line: only those that start and end
// inside the marked stretch within the length limit, at a line feed or a carriage return. It
// stops before the first line that Skip keeps or that ends any other way, and leaves that line
// to ReadLine. Empty lines are skipped without a look; the line feed of a carriage return and
// line feed ends an empty line here, which is the same. Skip may read the 4 bytes from the
// line's first one that is no blank or tab on, past its line end: they lie inside the block
// and its tail guard.
template <typename SkipRule>
inline void SkipMarkedLines(LineReader& Reader, SkipRule Skip)
{
    SkipPendingLineFeed(Reader);
    if (Reader.SkipLineFeed)
        return;
    size_t First = Reader.Start - Reader.BitsFrom;
    if (First >= Reader.BitsLength)
        return;
    const char* Base = Reader.Buffer + Reader.BitsFrom;
    const uint64_t* Bits = Reader.EndBits;
    // The bitmap is clear past BitsLength and in the word after the last marked one; the
    // words beyond that are stale.
    size_t LastWord = (Reader.BitsLength + 63) / 64;
    size_t Offset = First;
    size_t Word = Offset / 64;
    uint64_t Ends = Bits[Word] & ~uint64_t{0} << (Offset % 64);  // those not yet taken
    uint64_t Next = Bits[Word + 1];
    // Kept in locals: the calls of Skip would have them read again from the reader each line.
    const size_t LineLimit = Reader.LineLimit;
    for (;;) {
        // On to the next word, without a branch: a line of prose ends in this word or the next.
        bool Spent = Ends == 0;
        Ends = Spent ? Next : Ends;
        Word += Spent;
        Next = Spent ? Bits[Word + 1 < LastWord ? Word + 1 : LastWord] : Next;
        while (Ends == 0 && Word < LastWord) {
            Ends = Next;
            ++Word;
            Next = Bits[Word + 1 < LastWord ? Word + 1 : LastWord];
        }
        if (Ends == 0)
            break;
        size_t At = 64 * Word + static_cast<size_t>(__builtin_ctzll(Ends));
        Ends &= Ends - 1;
        size_t Length = At - Offset;
        if (Length > LineLimit || Base[At] == 26)
            break;
        if (Length != 0 && !Skip(Base + Offset, static_cast<uint32_t>(Length)))
            break;
        Offset = At + 1;
    }
    // A carriage return that ended the last line skipped may have its line feed next.
    if (Offset != First && Base[Offset - 1] == '\r')
        Reader.SkipLineFeed = true;
    Reader.Start = Reader.BitsFrom + Offset;
}
