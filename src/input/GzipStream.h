// GzipStream: a gzip stream (of one member or several) inflated by zlib, with each member's
// CRC-32 and length checked at its end. libarchive's own gzip reader leaves the trailer
// unchecked, so a damaged .gz would decode to wrong bytes without a word: both builds read
// gzip through this.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/Platform.h"

struct GzipStream;

// Starts inflating File, whose first Count bytes were read already (First). Never fails: a
// stream that cannot be inflated says so at its first InflateGzip.
GzipStream* OpenGzip(Platform& System, FileHandle File, const char* First, size_t Count);
// Releases what OpenGzip took; File stays open.
void CloseGzip(Platform& System, GzipStream* Gzip);
// Up to Count inflated bytes (fewer only at the end), 0 at the end of the last member, -1 when
// the stream is damaged, cut short or unreadable (GzipProblem tells why); the bytes before a
// failure come first.
long InflateGzip(GzipStream& Gzip, void* Bytes, size_t Count);
std::string_view GzipProblem(const GzipStream& Gzip);
// The bytes of the file read so far, the first ones given to OpenGzip included.
uint64_t GzipFileBytes(const GzipStream& Gzip);
