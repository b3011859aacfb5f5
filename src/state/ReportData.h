// The records of the run's report (--report), its JSON writer and the progress line on a
// terminal (their operations are in report/).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/Platform.h"
#include "text/FixedText.h"

// ---- what the report says of a file (report/FileReport.h)

// How a file was carried in the input; each decoder sets its own.
enum class FileForm : uint8_t {
    SinglePart,     // one encoding from begin to end
    Sections,       // sections with "section N of M of file NAME" headers
    NumberedPosts,  // articles numbered only in their Subject lines
    Base64,
    Mime,
    Yenc,
    Xx,
    BinHex,
};

// What became of it: written whole and verified; written, but known to lack bytes or to be
// cut short; nothing usable (not created, or it failed a check of its bytes).
enum class FileFate : uint8_t { Whole, Incomplete, Failed };

enum class CheckKind : uint8_t {
    Size,        // a byte count the input gives ("sum -r/size", yEnc size=)
    Checksum,    // a sum -r checksum the input gives
    Crc32,       // a CRC-32 the input gives
    Terminator,  // the encoding's end mark
    SectionChecksum,  // the sum -r checksums of a multi-part file's sections
    SectionSize,      // their sizes
    Crc16,       // BinHex: the CRC-16 of the data fork (its header's is checked before)
    PartCrc32,   // yEnc: the pcrc32 of each part
    Alphabet,    // base64: every character of the body of its alphabet, a whole length
};

enum class CheckResult : uint8_t { Ok, Mismatch, Absent };

struct FileCheck {
    CheckKind Kind;
    CheckResult Result;
};

constexpr uint32_t MaxFileChecks = 8;

// A joined file's record kept back until the next file is reported or the run ends: its
// whole-file ("entire") line may follow the section that completed it.
struct HeldFileRecord {
    bool Held = false;
    int32_t File = -1;          // its index in the file table
    NameText Name;
    NameText InputName;
    FileForm Form = FileForm::Sections;
    int64_t Size = 0;
    uint32_t PartsFound = 0;
    FileCheck Checks[MaxFileChecks] = {};
    uint32_t CheckCount = 0;
    FileFate Fate = FileFate::Whole;
};

// ---- the writer and the report

// Where a JSON writer's bytes go: Count bytes at Bytes; false when they could not be written.
using JsonSink = bool (*)(void* Context, const char* Bytes, size_t Count);

constexpr size_t JsonBufferSize = 4096;
// Objects and arrays open at once; a report record needs three (record, checks, a check).
constexpr int JsonMaxDepth = 8;

struct JsonWriter {
    JsonSink Sink = nullptr;
    void* Context = nullptr;
    char Buffer[JsonBufferSize];
    size_t Fill = 0;
    int Depth = 0;                      // objects and arrays open
    bool HasItem[JsonMaxDepth] = {};    // the open container at each depth holds an item already
    bool AfterKey = false;              // a key was written: its value needs no comma
    bool Failed = false;                // the sink refused bytes: everything after is dropped
};

// What the run's report counts and where it goes.
struct RunReport {
    bool Open = false;         // --report was given and its file is open
    bool ToStandardOutput = false;  // the report is standard output (--report=-)
    Platform* System = nullptr;
    FileHandle File;           // the report's file
    JsonWriter Writer;         // writes into File
    HeldFileRecord Held;       // a joined file whose "entire" line may still come
    uint32_t Files = 0;        // files met so far, reported or not
    uint32_t Whole = 0;
    uint32_t Incomplete = 0;
    uint32_t Failed = 0;
    const char* Name = "";     // as the command line gave it
    int Placed = 0;            // what the platform said when the report was given its name
};

// The status line on a terminal: bytes read of the inputs' total, the rate, the files so far.
struct ProgressMeter {
    bool Enabled = false;       // standard error is a terminal, -q was not given
    bool Showing = false;       // the size passed the threshold: the line is shown
    Platform* System = nullptr;
    uint64_t Total = 0;         // sum of the sizes of the regular-file inputs; 0: unknown
    uint64_t Read = 0;          // bytes read so far
    uint64_t StartedAt = 0;     // milliseconds of the platform's clock at the start
    uint64_t NextAt = 0;        // no update before this time
    const uint32_t* Files = nullptr;  // the run's count of files so far
};
