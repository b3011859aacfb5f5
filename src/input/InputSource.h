// InputSource: the bytes of an input as the line reader takes them, from its file or, when the
// file's first bytes show a compressed stream or an archive, from the entry of it being read.
//
// The first read of an input that asks for detection takes a short block and looks at its
// magic bytes (never at the name). Text goes on as it came, in the reader's own buffer: no
// decompressor is opened and nothing is copied. Anything else is handed to the archive reader
// (input/ArchiveInput.h) with those bytes, and from then on the reader gets the entries'
// decompressed bytes; each entry ends as an input ends, and the reader's owner moves on to the
// next one (NextInputHandler).
#pragma once

#include <cstddef>

#include "platform/Platform.h"
#include "state/ReaderData.h"

// The code of a failed read whose reason is the archive reader's (ArchiveProblem), not the
// system's: above every system code.
constexpr int IoArchiveProblem = 1 << 20;

// Reads up to Count bytes of the input: as Platform::Read, 0 at the end of the file or of the
// entry being read, or minus a result code. The first read of a detecting source may open its
// archive reader, and then gives 0: the entries start at the next input. FileBytes is what
// this read took of the file itself (for the progress line: an archive's bytes are counted
// as they are on disk, as its size is).
long ReadInput(InputSource& Source, Platform& System, void* Bytes, size_t Count, size_t& FileBytes);
