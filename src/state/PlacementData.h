// The multi-part file whose sections are written straight to their places in the temporary
// entry of its final output, so that its join copies nothing and only reads the file once to
// check it (the operations are in multipart/Placement.h).
//
// Encoders cut a file into sections of the same size but the last, so once one section is in,
// section N is taken to start at (N - 1) times its size. A section that outgrows its place goes
// on in its own temporary file, and a file whose sections turn out not to fit is joined by
// copying, from its places and its temporary files, as any other.
#pragma once

#include <cstdint>

#include "platform/Platform.h"
#include "state/HashIndexData.h"
#include "text/FixedText.h"

struct PlacementData {
    int32_t File = NoEntry;   // the file placed, or NoEntry
    FileHandle Entry;         // its final output's temporary entry, open to read and write
    NameText PartName;        // the entry's name
    uint32_t EntryNumber = 0x80000000u;  // the last number in such a name: a range of their own,
                                         // so the other outputs' entries are named as ever
    int64_t Stride = 0;       // bytes of every section but the last
    int64_t Extent = 0;       // offset of the end of the furthest byte written to the entry
    bool Broken = false;      // a section outgrew its place: no more are placed
    bool Unavailable = false; // no entry could be made for one: none is tried again
    int64_t MaxExtent = 0;    // no place ends farther out
    // The section being written to its place.
    bool Writing = false;     // the output open is that section, at Start
    int64_t Start = 0;
    int64_t Flushed = 0;      // bytes of it written so far
    bool Spilled = false;     // it outgrew its place and went on in its temporary file,
    FileIdentity SpillId;     // which is this one (SpillIdKnown)
    bool SpillIdKnown = false;
};
