// DecoderState: every piece of state of one decoding run, in one record.
//
// RunDecoder creates it for the run and hands it by reference to every operation. It is the
// decoder's model of where it stands: which header lines have been seen, which keyword lines are
// acceptable next, the running checksum of the encoded text, the one output being written, and
// the table of multi-part files. Its two parts are marked below: what lives for the whole run
// (outputs, tables, numbering, heap count) and what belongs to the input being read (reader,
// line, header flags, counters).
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/Platform.h"
#include "state/FileTableData.h"
#include "state/FullLinesData.h"
#include "state/GrowableArray.h"
#include "state/MimeData.h"
#include "state/OutputNamesData.h"
#include "state/PlacementData.h"
#include "state/ReaderData.h"
#include "state/ReportData.h"
#include "text/FixedText.h"

// An output grows in whole blocks of 4096 bytes until it is closed. The buffer holds 64 of
// them: one write per 4096 bytes cost more than the decoding itself.
constexpr size_t OutBlockSize = 4096;
constexpr size_t OutBufferSize = 64 * OutBlockSize;
// Permission bits of an output whose begin line gives no octal mode (narrowed by the umask).
constexpr uint32_t NewFileMode = 0666;

// What a line of a UU encoding was, for telling a damaged data line from prose: damage is a
// line standing between two data lines of one output, empty lines aside.
enum class UuLineKind : uint8_t { Other, Data, Damaged };
// A data line shorter than its count asks for, whose fate its next line decides: Held until a
// line that is not empty comes, Judging while that line is read.
enum class ShortLineState : uint8_t { None, Held, Judging };

struct DecoderState {
    Platform* System = nullptr;  // every service of the outside world

    // ======== what lives for the whole run

    // ---- what the command line asked for
    bool NoClobber = false;  // an existing entry of a final output's name is never replaced
    bool LongNames = false;  // outputs keep the names their headers give, case and length
    bool Quiet = false;      // no banner, success lines or completion line
    bool ToStandardOutput = false;  // every final output goes to standard output when finished
                                    // instead of taking its name
    FileHandle StandardOutput;      // standard output, open for that
    bool PlainPaths = false;  // every shortcut off: the plain reader, scanner, data-line test and
                              // fold, a line at a time; the reference the fast paths are held to

    bool TestRun = false;     // -t: decode and check everything, leave the output folder alone

    // ---- the report (--report) and the progress line
    RunReport Report;         // what the run met, file by file
    ProgressMeter Progress;   // the status line on a terminal

    // ---- the run's outcome
    bool RunFailed = false;    // a file was not extracted whole and verified: exit status 1
    bool InputFailed = false;  // an input was not found or could not be read: exit status 1
    bool SawEncoding = false;  // some encoding was met; a run without one fails

    // ---- the inputs of the run, read or not: no output may replace any of them
    FileIdentity* InputIds = nullptr;  // from the run's heap
    uint32_t InputIdCount = 0;

    // ---- output
    NameText OutName;             // name of the output being written (final or temporary)
    FileHandle OutFile;           // the output being written
    uint8_t* OutBuffer = nullptr;  // OutBufferSize bytes while an output is open, else null
    uint32_t BufferFill = 0;      // bytes pending in OutBuffer
    int LastIoError = 0;          // result of the last open or write: 0, 101 = short write, or the system's code
    bool OutputDamaged = false;   // a write or the close of the current output failed
    int64_t DecodedSize = 0;      // bytes decoded into the current output
    bool OutputTerminated = false;  // the current output met its terminator line (or, single-part,
                                    // its "end" line): it was not cut short
    FixedText<79> TempInName;     // temporary file being appended during a join
    FileHandle TempInFile;        // that file, open for reading
    int32_t LastTempNumber = 0;   // last number used for a temporary name; -1 before the first
    bool UnknownListed = false;   // the folder was searched for UNKNOWN.* once
    uint16_t UnknownHighest = 0;  // highest UNKNOWN.* number in the folder since then
    FullLinesDecoder FullLines = nullptr;  // decodes standard lines in bulk; null: the scalar loop
    WrittenNames Written;         // final names of the single-part outputs written so far
    bool NamelessHeld = false;    // a nameless output has met one data line, held in HeldBytes,
                                  // and has no file yet: alone, that line is a ruled line of prose
    uint8_t HeldBytes[45];        // the decoded bytes of that line
    uint32_t HeldCount = 0;       // how many of them
    NameText PartName;            // temporary entry the final output is written to; empty when
                                  // the output open is a section's or none
    bool PartUnnamed = false;     // that entry has no name in the folder yet
    bool RefusalHeld = false;     // the output open is part 1 of a numbered post whose name -n
                                  // refuses: refused only if it turns out a file of its own
    bool OutStreamed = false;     // -c: the final output open is standard output itself, with
                                  // no entry (never closed, never named)
    uint32_t PartNumber = 0;      // last number used in the name of such an entry
    uint32_t OutMode = NewFileMode;  // permission bits the final output gets
    FileForm OutputForm = FileForm::SinglePart;  // how the single output being written is
                                                 // carried, for the report

    // ---- multi-part tables (the temporary files all lie in the output folder, on one device,
    // so a section keeps only its file's index: a 65,535-section file stays within its bound)
    uint64_t TempDevice = 0;            // the device of the first temporary file identified
    bool TempDeviceKnown = false;
    FileTable Files;                    // every multi-part file met so far
    int32_t CurrentFile = NoEntry;      // file being decoded or assembled
    int32_t CurrentSection = NoEntry;   // section of CurrentFile being decoded
    int32_t RepostOf = NoEntry;         // the section of RepostFile the one being decoded, a
                                        // repost of its number, replaces if it passes its checks
    int32_t RepostFile = NoEntry;
    int RepostVerdict = -1;             // its check line: -1 none yet, 0 failed, 1 passed
    bool RepostEnded = false;           // its temporary file is finished
    PlacementData Place;                // the file whose sections go straight to their places

    // ---- messages sent in parts (message/partial), joined into temporary files (by their
    // numbers) that are read as inputs of their own once the inputs are done; each with the
    // identity of the file the join wrote, so that no other file is read in its place
    struct JoinedMessage {
        int32_t Number = 0;
        FileIdentity Id;
        bool IdKnown = false;
    };
    GrowableArray<JoinedMessage> JoinedMessages;

    // ---- heap balance
    int64_t HeapAtStart = 0;  // free heap when the run starts
    int64_t HeapAtEnd = 0;    // free heap when it ends

    // ======== what belongs to the input being read

    // ---- input
    std::string_view InputName;  // the name of the input being read
    FileHandle InputFile;        // the input, open for reading
    LineReader Reader;           // its block buffer and position
    TextSpan Line;               // the raw line last read
    TextSpan Work;               // working copy of Line, consumed from the front; after a
                                 // successful data-line test it holds the 6-bit values
    FixedText<255> Token;        // last token taken from Work
    bool JustAnnounced = false;      // the last line that was not empty was a section header,
                                     // filetime, begin or table line
    bool PendingTerminator = false;  // the pending line is a terminator that followed such a
                                     // line: an encoding of 0 bytes
    // The stream driver's decisions where forms meet, set by the run: what a closed MIME header
    // block's body is read as, and the end of open UU data where another form starts. Unset (a
    // scanner run on its own), the block's body is read as it says and the data ends as at a
    // header.
    void (*StartArticleBody)(DecoderState& State) = nullptr;
    void (*EndOpenData)(DecoderState& State) = nullptr;
    bool InTextBody = false;  // the lines read are those of a text part whose transfer encoding
                              // was undone: one inside is read as it stands
    GrowableArray<char> TextBody;  // that text, its block kept from one part to the next
    bool ReplayLine = false;  // Line, read by a form that it ended, is the scanner's next line

    // ---- the article being read: a file posted in parts, numbered in the Subject lines
    bool ArticleNumbered = false;  // the Subject designates part ArticlePart of ArticleTotal of
                                   // the file ArticleName, and no section header overrode it
    uint32_t ArticlePart = 0;
    uint32_t ArticleTotal = 0;
    NameText ArticleName;
    bool ArticlePartOpen = false;  // the article's data is being decoded as that part
    bool ArticleOutput = false;    // part 1: the single-part output being written began in it

    // ---- the MIME structure of the message being read
    MimeData Mime;

    // ---- checksums of the encoded text
    uint16_t LineSum = 0;     // scratch: TextSum with the current line folded in
    uint16_t TextSum = 0;     // sum -r of the text lines counted since the last ClearCounters
    int64_t TextSize = 0;     // byte count of the same lines: length + 1 each
    uint16_t SectionSum = 0;  // TextSum frozen at the "end" line or the first checksum line

    // ---- header flags
    NameText FileName;                // normalised name from the section header or begin line
    NameText OutputName;              // what a multi-part FileName is written under: FileName,
                                      // or the begin line's name when a long-named header goes
                                      // on after it
    NameText BeginName;               // the whole rest of the begin line after the mode
    NameText HeaderName;              // the name of the last section header or begin line as
                                      // the input writes it, for the report
    bool Skipping = false;            // the current section or file is rejected
    bool Decoding = false;            // a decoding pass is active
    bool AfterSectionHeader = false;  // a section header and no begin line yet: "table" is acceptable
    bool ExpectBegin = false;         // a "begin " line is acceptable
    bool ExpectSumLine = false;       // a "sum -r/size " line is acceptable (section passes only)
    bool ExpectFiletime = false;      // a "filetime " line is acceptable
    bool ExpectEnd = false;           // an "end" line is acceptable
    bool HaveName = false;            // FileName holds a name from a header or begin line
    bool BlankSeen = false;           // an earlier data line of this encoding carried a blank
                                      // for 0: the encoding writes blanks, which a gateway may
                                      // strip from its lines' ends
    bool GraveSeen = false;           // an earlier data line carried a grave accent for 0: the
                                      // encoding has no trailing blanks to lose
    UuLineKind LastUuLine = UuLineKind::Other;  // what the last line that was not empty was
    UuLineKind UuLineBefore = UuLineKind::Other;  // and the one before the line being read
    ShortLineState Short = ShortLineState::None;  // a short line waiting for its next line
    bool ShortAtEnd = false;          // it is padded if the encoding ends after it (blank
                                      // style); otherwise if a data line follows (style not
                                      // yet known, a full-line count)
    bool ShortAfterDamage = false;    // damaged lines stood between it and the data before
    bool TailCut = false;             // a full line cut short followed the output's last data line
    uint8_t LastDataCount = 45;       // the count of the output's last data line
    bool ShortPadPending = false;     // the held line was taken: the next decode writes it first
    uint8_t ShortCount = 0;           // its count, at most 45
    uint32_t ShortLength = 0;         // its length as read, line end aside
    uint16_t ShortSum = 0;            // TextSum with it folded in
    uint8_t ShortValues[64] = {};     // its 6-bit values after the count, zeros past its end
    bool HaveFiletime = false;        // FileTime holds a value from a filetime line
    bool SectionMode = false;         // the data that follows belongs to a section
    bool HaveMax = false;             // the section header gave the total number of sections
    uint32_t MaxSection = 0;          // total number of sections from the header (0 when not given)
    uint32_t SectionNumber = 0;       // number of the current section
                                      // (both 0 to 2^31 - 1)
    int32_t FileTime = 0;             // DOS packed date-time from the filetime line
    int32_t BeginMode = -1;           // permission bits from the begin line's octal mode, masked
                                      // with 0777; -1 when no begin line gave one
};

// SectionMode, HaveMax, HaveName, BlankSeen, GraveSeen, Decoding, HaveFiletime, ExpectFiletime, ExpectEnd
// and AfterSectionHeader become false, ExpectBegin true; ExpectSumLine and Skipping stay.
void ResetHeaderState(DecoderState& State);
// TextSize, TextSum and SectionSum become 0. DecodedSize is left alone: it belongs to the output
// and is cleared when one starts, so a line met inside a section cannot shorten its size.
void ClearCounters(DecoderState& State);
// ExpectBegin, ExpectEnd and Decoding become true.
void ArmDecoding(DecoderState& State);
