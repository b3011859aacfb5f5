// The status line of a long run on a terminal: "  312 MiB of 2.0 GiB  420 MiB/s  17 files",
// rewritten in place on standard error.
//
// It is shown only when standard error is a terminal, -q is not given and the input passes
// ProgressThreshold (the sum of the regular-file inputs' sizes, or the bytes read from a pipe
// so far). The reader calls NoteBlockRead once per block it reads (1 MiB), never per line,
// and the line is rewritten at most every ProgressInterval: it costs one clock reading per
// block. The platform erases it before every console line, and EndProgress at the end.
#pragma once

#include <cstddef>
#include <cstdint>

#include "state/ReportData.h"

constexpr uint64_t ProgressThreshold = uint64_t{64} << 20;
constexpr uint64_t ProgressInterval = 100;  // milliseconds

// Arms the meter when Allowed (no -q) and standard error is a terminal; Files is the run's
// count of files so far. Total must hold the inputs' sizes by now.
void StartProgress(ProgressMeter& Meter, Platform& System, bool Allowed, const uint32_t* Files);
// Counts a block of Count bytes read; shows the line when it is due.
void NoteBlockRead(ProgressMeter& Meter, size_t Count);
// Erases the line for good.
void EndProgress(ProgressMeter& Meter);
// The text of the line after Elapsed milliseconds, without the "\r"; returns its length.
size_t ProgressText(const ProgressMeter& Meter, uint64_t Elapsed, char* Text, size_t Capacity);
