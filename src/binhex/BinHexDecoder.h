// A streaming decoder of BinHex 4.0, fed one line at a time in constant memory.
//
// The scanner hands over every line after "(This file must be converted with BinHex 4.0)".
// Blank lines may come first; the data starts at a ':' and ends at the next ':'. Between them
// each character of the alphabet carries 6 bits, blanks and line ends are ignored, and the
// 8-bit stream is run-length coded (0x90 n repeats the byte before it n - 1 more times; 0x90 0
// is a literal 0x90). Decoded, the stream holds a header (name length, name, version, type,
// creator, flags, data and resource fork lengths, CRC), then the data fork and its CRC, then the
// resource fork and its CRC; each CRC is CRC-16/XMODEM of its section.
//
// The header is kept in the decoder, the data fork comes out through FeedBinHex, and the
// resource fork is decoded and checked but not returned. Since a run can expand two bytes to
// 255, no bound per line holds for the output: FeedBinHex stops when Out is full, keeps what is
// left of the run, and goes on at the next call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "text/FixedText.h"

enum class BinHexStage : uint8_t {
    Preamble,      // blank lines before the opening ':'
    Header,        // from the opening ':' to the end of the header CRC
    DataFork,
    DataCrc,
    ResourceFork,
    ResourceCrc,
    Closing,       // every section read; the bits up to the closing ':' carry nothing
    Done,          // the closing ':' after every section
    Failed,        // see Fault
};

enum class BinHexFault : uint8_t {
    None,
    NotBinHex,     // a line that is neither blank nor starts the data came where the data should
    BadCharacter,  // a character outside the alphabet inside the data
    BadHeader,     // a name length of 0 or above 63
    HeaderCrc,     // the header's CRC does not match: its lengths and name are not to be trusted
    EndedEarly,    // the closing ':', or the end of the input, before the resource fork's CRC
};

struct BinHexDecoder {
    BinHexStage Stage = BinHexStage::Preamble;
    BinHexFault Fault = BinHexFault::None;
    bool SawColonStart = false;

    // 6-bit characters gathered into bytes: BitCount (0 to 6 between characters) low bits of
    // Bits wait for the next character.
    uint32_t Bits = 0;
    uint32_t BitCount = 0;

    // Run-length state: a 0x90 waits for its count; Previous is the byte a run repeats; RunLeft
    // copies of RunByte are decoded but not yet taken (Out was full).
    bool MarkerPending = false;
    uint8_t Previous = 0;
    uint8_t RunByte = 0;
    uint32_t RunLeft = 0;

    // The section being read: its running CRC, the bytes of it still to come, and the stored
    // CRC as its two bytes arrive.
    uint16_t Crc = 0;
    uint32_t SectionLeft = 0;
    uint16_t StoredCrc = 0;
    uint32_t CrcBytesSeen = 0;

    // The header, gathered byte by byte: length byte, name, and 21 bytes of fields and CRC.
    uint8_t HeaderBytes[1 + 63 + 21] = {};
    uint32_t HeaderCount = 0;
    bool HeaderReady = false;  // the header and its CRC are read and agree

    // The header's fields, set when HeaderReady becomes true. Name is NUL-terminated and taken
    // as the header gives it, every byte value possible: the caller makes it safe.
    char Name[64] = {};
    uint32_t NameLength = 0;
    uint8_t Version = 0;
    uint8_t Type[4] = {};
    uint8_t Creator[4] = {};
    uint16_t Flags = 0;
    uint32_t DataLength = 0;
    uint32_t ResourceLength = 0;

    bool HeaderCrcOk = false;
    bool DataCrcOk = false;      // set once the data fork's CRC is read
    bool ResourceCrcOk = false;  // set once the resource fork's CRC is read
    uint32_t DataWritten = 0;    // data-fork bytes returned so far
};

// Makes Decoder ready for a new encoding: in Preamble, every field cleared.
void StartBinHex(BinHexDecoder& Decoder);

// Feeds one line (without its line end) from the front of Line and writes the data-fork bytes
// it decodes to Out, at most Room of them; returns how many it wrote.
//
// Line is consumed as it is read. When the call returns less than Room, nothing is held back:
// the line is used up, or the decoder is Done (Line then starts after the closing ':', for the
// caller to scan) or Failed (Line then starts at the character at fault; NotBinHex leaves the
// line untouched). When it returns Room exactly, call it again with what is left of Line
// (perhaps nothing), since a run may still be held. So with Room at least 1:
//
//     do { N = FeedBinHex(Decoder, Line, Out, Room); Write(Out, N); } while (N == Room);
//
// Data bytes come out only once HeaderReady is true. A data fork's bad CRC sets DataCrcOk false
// and the decoding goes on; the resource fork's likewise. Once Done or Failed, a call does
// nothing and returns 0.
//
// FeedBinHex is the fast decoder; FeedBinHexPlain its plain twin, a character at a time with
// the bitwise CRC, which the plain build runs. Either may be used for a whole encoding (not
// both on one decoder), and the two give the same bytes, stages, faults and CRC results.
size_t FeedBinHex(BinHexDecoder& Decoder, TextSpan& Line, uint8_t* Out, size_t Room);
size_t FeedBinHexPlain(BinHexDecoder& Decoder, TextSpan& Line, uint8_t* Out, size_t Room);
using BinHexFeed = size_t (*)(BinHexDecoder& Decoder, TextSpan& Line, uint8_t* Out, size_t Room);

// The input ended: a decoder still short of Done becomes Failed with EndedEarly.
void FinishBinHex(BinHexDecoder& Decoder);

// True while the decoder wants lines: neither Done nor Failed.
bool BinHexNeedsMore(const BinHexDecoder& Decoder);
