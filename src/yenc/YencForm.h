// yEnc in the stream of lines: "=ybegin" (with part and total for a file posted in parts),
// "=ypart" with the place of a part's bytes in the file, lines of raw bytes offset by 42 with
// "=" escaping the critical ones, and "=yend" with the size and CRC-32 of what came. A file in
// parts is joined by its name and total as sections are, and checked whole at its join.
#pragma once

#include <cstdint>
#include <string_view>

struct DecoderState;
struct FileEntry;

// The fields of a =ybegin, =ypart or =yend line after its keyword. A =ybegin line's name is
// the rest of its line after "name=", blanks inside included.
struct YencFields {
    bool HasPart = false, HasTotal = false, HasSize = false, HasBegin = false, HasEnd = false;
    bool HasCrc = false, HasPartCrc = false;
    uint32_t Part = 0, Total = 0;
    int64_t Size = 0, Begin = 0, End = 0;
    uint32_t Crc = 0, PartCrc = 0;
    std::string_view Name;
};

// Parses Rest; WithName reads a name.
void ParseYencFields(std::string_view Rest, bool WithName, YencFields& Out);
// True when the line starts "=ybegin ".
bool IsYencBeginLine(const char* Line, uint32_t Length);
// The =ybegin line in Line and its encoding up to its =yend line: decoded, checked, and written
// (a single-part file) or kept for its join (a part).
void TakeYencEncoding(DecoderState& State);

// What the join of a yEnc file must report: the parts' places checked against each other and
// the whole file's size, their CRCs combined against the whole file's. True when every check
// holds; otherwise the lines that say what failed are printed by ReportYencJoin.
struct YencVerdict {
    bool Whole = true;
    bool SizeDiffers = false, CrcDiffers = false, Damaged = false;
    bool HasPartCrc = false, PartCrcBad = false;  // the parts' pcrc32s: given, one differed
    int64_t ListedSize = 0, CalcSize = 0;
    uint32_t ListedCrc = 0, CalcCrc = 0;
};
YencVerdict CheckYencFile(DecoderState& State, const FileEntry& File);
void ReportYencJoin(DecoderState& State, const YencVerdict& Verdict);
