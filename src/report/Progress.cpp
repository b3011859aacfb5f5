/*
 * Shows how much input has been read on a terminal's status line. StartProgress must come first,
 * as it sets the system and decides whether anything is shown; NoteBlockRead then counts each
 * block and redraws at intervals, and EndProgress erases the line. The file count is read through
 * a pointer at each redraw, so it must outlive the meter's use.
 */
#include "report/Progress.h"

#include <cstdio>

namespace {

// "312 MiB" below a GiB, "2.0 GiB" from there.
int SizeText(uint64_t Bytes, char* Text, size_t Capacity)
{
    // The shift rounds down, so one byte below a GiB gives "1023 MiB", while 1,610,612,736 bytes
    // give "1.5 GiB".
    if (Bytes < (uint64_t{1} << 30))
        return snprintf(Text, Capacity, "%llu MiB", static_cast<unsigned long long>(Bytes >> 20));
    return snprintf(Text, Capacity, "%.1f GiB", static_cast<double>(Bytes) / static_cast<double>(uint64_t{1} << 30));
}

}  // namespace

void StartProgress(ProgressMeter& Meter, Platform& System, bool Allowed, const uint32_t* Files)
{
    Meter.System = &System;
    Meter.Files = Files;
    Meter.Enabled = Allowed && System.StatusIsTerminal();
    if (!Meter.Enabled)
        return;
    Meter.StartedAt = System.Milliseconds();
    // Due at once, so the first block that passes the threshold test is shown without waiting.
    Meter.NextAt = Meter.StartedAt;
}

void NoteBlockRead(ProgressMeter& Meter, size_t Count)
{
    Meter.Read += Count;
    // A large known total shows progress from the first block; otherwise Read itself must pass the
    // threshold.
    if (!Meter.Enabled || (Meter.Total <= ProgressThreshold && Meter.Read <= ProgressThreshold))
        return;
    uint64_t Now = Meter.System->Milliseconds();
    if (Now < Meter.NextAt)
        return;
    // Counted from now, so a long pause is not followed by a burst of redraws.
    Meter.NextAt = Now + ProgressInterval;
    char Text[128];
    size_t Length = ProgressText(Meter, Now - Meter.StartedAt, Text, sizeof Text);
    Meter.System->ShowStatus(Text, Length);
    Meter.Showing = true;
}

void EndProgress(ProgressMeter& Meter)
{
    if (Meter.Showing)
        Meter.System->EraseStatus();
    Meter.Showing = false;
    Meter.Enabled = false;
}

size_t ProgressText(const ProgressMeter& Meter, uint64_t Elapsed, char* Text, size_t Capacity)
{
    char Read[32], Total[32];
    SizeText(Meter.Read, Read, sizeof Read);
    int Length = 0;
    // A total below what was already read cannot be right, so it is left out.
    if (Meter.Total >= Meter.Read && Meter.Total > 0) {
        SizeText(Meter.Total, Total, sizeof Total);
        Length = snprintf(Text, Capacity, "  %s of %s", Read, Total);
    } else {
        Length = snprintf(Text, Capacity, "  %s", Read);
    }
    if (Elapsed > 0 && Length >= 0 && static_cast<size_t>(Length) < Capacity) {
        // The division comes before the shift: 104,857,600 bytes in 2000 ms are 52,428,800 a
        // second, shown as 50 MiB/s.
        uint64_t Rate = Meter.Read * 1000 / Elapsed >> 20;
        Length += snprintf(Text + Length, Capacity - static_cast<size_t>(Length), "  %llu MiB/s",
                           static_cast<unsigned long long>(Rate));
    }
    uint32_t Files = Meter.Files != nullptr ? *Meter.Files : 0;
    // snprintf returns the length it wanted, so text that was cut short must skip this step, or
    // the remaining capacity would wrap around.
    if (Length >= 0 && static_cast<size_t>(Length) < Capacity)
        Length += snprintf(Text + Length, Capacity - static_cast<size_t>(Length), "  %u %s", Files,
                           Files == 1 ? "file" : "files");
    if (Length < 0)
        return 0;
    return static_cast<size_t>(Length) < Capacity ? static_cast<size_t>(Length) : Capacity - 1;
}
