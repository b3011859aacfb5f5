// The records of the multi-part files met in the input and of the sections received for each
// (their operations are in multipart/FileTableOps.h).
//
// Entries refer to each other by index, not by pointer, since a growing table moves them. Two
// hash indexes (file name -> file, file and section number -> section) keep registration O(1),
// so an input with tens of thousands of files or sections stays linear.
#pragma once

#include <cstdint>

#include "platform/Platform.h"
#include "state/GrowableArray.h"
#include "state/HashIndexData.h"
#include "state/ReportData.h"
#include "text/FixedText.h"

struct SectionEntry {
    uint32_t Number;      // section number
    int32_t TempNumber;   // number of its temporary file
    int64_t Size;         // bytes decoded into the temporary file; 0 until its output is finished
    uint64_t TempIndex;   // the file index (inode) of its temporary file as created, on the
                          // run's TempDevice, or NoTempIndex: a join reads no other file
};

using SectionTable = GrowableArray<SectionEntry>;
// A temporary file whose identity is unknown: no file read back at the join matches it.
constexpr uint64_t NoTempIndex = ~uint64_t{0};
// A section written to its place in its file's final output (PlacementData): it has no
// temporary file of its own.
constexpr uint64_t PlacedTempIndex = ~uint64_t{0} - 1;

struct FileEntry {
    NameText Name;          // normalised file name, the key of the table
    NameText OutputName;    // the name the joined file is written under
    bool Terminated;        // a terminator line was met in one of its sections
    bool HasEntireSum;      // ListedSize and ListedSum hold an "entire" checksum line
    bool Assembled;         // the file has been joined (or joining was attempted)
    int64_t ListedSize;     // whole-file size from the "entire" line
    int64_t CalcSize;       // sum of the sizes of the sections joined
    uint16_t ListedSum;     // whole-file checksum from the "entire" line
    uint16_t CalcSum;       // sum -r checksum of the joined bytes
    bool HasMax;            // MaxSection is the known total
    uint32_t MaxSection;    // the total when HasMax, else the highest section number seen
    int32_t FileTime;       // DOS packed date-time to give the joined file; 0 = none
    SectionTable Sections;  // the sections received, in arrival order; Sections.Count counts them
    uint32_t Mode;          // permission bits of the joined file, from section 1's begin line
    bool Unwritten;         // its joined file could not be created: nothing to check it against
    bool Renamed;           // its joined file took a numbered name, which OutputName now holds
    FileForm Form;          // sections with headers, or parts numbered in their Subject lines
    NameText InputName;     // the name the input gives it: the header's, or the Subject's
    bool SectionSums;       // some section was checked against its "sum -r/size" line
    bool SectionSumBad;     // and some section's checksum differed
    bool SectionSizeBad;    // or its size

    // Completeness bookkeeping: how many of the section numbers lie in 1..CountedMax.
    uint32_t InRangeCount;
    uint32_t CountedMax;
    int32_t Yenc;           // its entry in FileTable::Yenc when it is a yEnc file, else NoEntry
    uint32_t FailedParts;   // parts whose only copy failed its checks: the file waits for a good
                            // repost of them, and is joined at the end of the run at the latest
};

// A part of a yEnc file posted in parts: where its bytes lie in the file, and their CRC-32.
struct YencPartEntry {
    uint32_t Number;
    int64_t Begin;   // first byte's offset, from 1, as its =ypart line gives it; 0 when none did
    int64_t End;     // last byte's offset
    int64_t Size;    // bytes decoded
    uint32_t Crc;    // CRC-32 of the bytes decoded
    bool Damaged;    // it failed its pcrc32, was cut short, or came without its place
    bool CrcBad;     // it failed its pcrc32
};

// What a yEnc file posted in parts declares of itself, and what its parts showed.
struct YencFileEntry {
    int64_t ListedSize;   // =ybegin's size, the whole file's; -1 when no part gave one
    uint32_t ListedCrc;   // =yend's crc32, the whole file's
    bool HasListedCrc;
    bool Damaged;         // a part failed its pcrc32, was cut short, or came without its place
    bool HasPartCrc;      // some part gave a pcrc32
    bool PartCrcBad;      // and one of them differed
    GrowableArray<YencPartEntry> Parts;
};

struct FileTable {
    GrowableArray<FileEntry> Entries;  // in order of first appearance
    NameIndex ByName;                  // finds a file (by its index) by its name
    KeySet Received;                   // every (file, section number) registered, keyed
                                       // one to one by SectionKey (multipart/FileTableOps.cpp)
    KeySet PendingTemps;               // temporary numbers whose section awaits its join
    KeySet FailedSections;             // (file, section number), keyed as Received, of the
                                       // sections whose only copy failed its "sum -r/size" line
    GrowableArray<YencFileEntry> Yenc;  // the yEnc files among the entries
};
