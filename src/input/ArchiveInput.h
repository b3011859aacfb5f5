// ArchiveInput: an input that is a compressed stream or an archive, read as the inputs it
// holds, one regular entry after the other, in the archive's order.
//
// A bare compressed stream is one entry without a name. Directories, links and devices are
// passed over; an encrypted entry is passed over and told (EntryStep::Encrypted). Memory is the
// decompressor's window and fixed buffers, whatever the entries claim or hold: a bomb costs
// time, never memory. Entries that are themselves compressed or archives are read as they are
// stored, not opened: nesting costs nothing. The entries' names are for messages only.
//
// Two builds of it: over libarchive (ArchiveLibarchive.cpp), and where libarchive is not at
// hand (the Windows build) over zlib, for gzip alone (ArchiveZlib.cpp); there the other forms
// are recognised and said unsupported.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/Platform.h"

struct ArchiveInput;

// The compressed and archive forms known by their magic bytes.
enum class PackedForm : uint8_t {
    None,  // anything else: text, read as it is
    Gzip,
    Bzip2,
    Xz,
    Lzip,
    Zstd,
    Lz4,
    Compress,
    Zip,
    SevenZip,
    Tar,
    Cpio,
    Ar,
    Iso9660,
};

// How many bytes of an input's start LookForPackedForm is given (when the input holds them):
// an ISO 9660 image is known by bytes at 32769.
constexpr size_t PackedSniffSize = 64 * 1024;

// The form whose magic bytes the input's first Count bytes show; None for any other input.
PackedForm LookForPackedForm(const char* Bytes, size_t Count);
// The form's name in messages ("gzip", "zip", ...).
std::string_view PackedFormName(PackedForm Form);

// Starts reading File, of the form Form, whose first Count bytes were read already (First).
// Size is File's size when it may be sought in (a regular file), else 0. Never fails: an
// archive that cannot be read says so at its first NextArchiveEntry.
ArchiveInput* OpenArchive(Platform& System, FileHandle File, PackedForm Form, const char* First, size_t Count,
                          uint64_t Size);
// Ends the reading and releases everything it took; File stays open.
void CloseArchive(Platform& System, ArchiveInput* Archive);

enum class EntryStep : uint8_t {
    Entry,      // the next regular entry is open for ReadArchive
    Encrypted,  // an encrypted entry, passed over (ArchiveEntryName names it); call again
    End,        // no entry is left
    Damaged,    // the archive can be read no further (ArchiveProblem tells why)
};

// Moves on to the next regular entry, past those that are no file.
EntryStep NextArchiveEntry(ArchiveInput& Archive);
// Up to Count decompressed bytes of the entry; 0 at its end; -IoArchiveProblem when it is
// damaged (ArchiveProblem tells why; NextArchiveEntry may still reach the next entry).
long ReadArchive(ArchiveInput& Archive, void* Bytes, size_t Count);
// The name of the entry last met; empty for a bare compressed stream and before the first.
std::string_view ArchiveEntryName(const ArchiveInput& Archive);
// The bytes of the file read so far, the first ones given to OpenArchive included.
uint64_t ArchiveFileBytes(const ArchiveInput& Archive);
// The reason of the last failure, in the library's words.
std::string_view ArchiveProblem(const ArchiveInput& Archive);
