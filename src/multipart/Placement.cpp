#include "multipart/Placement.h"

#include "state/DecoderState.h"
#include "multipart/FileTableOps.h"
#include "output/FinalOutput.h"
#include "output/OutputNames.h"
#include "output/OutputWriter.h"

namespace {

// Names of the files posted in parts, the yEnc files and the messages in parts are keys that
// start with this byte; only files in sections with headers are placed.
constexpr char KeyMark = '\x01';

// Indexes the tables unchecked, so CurrentFile and CurrentSection must both be real entries, not
// NoEntry.
SectionEntry& CurrentSection(DecoderState& State)
{
    return State.Files.Entries.Items[State.CurrentFile].Sections.Items[State.CurrentSection];
}

// Where section Number's place starts, or -1 when it lies too far out to be written there.
int64_t PlaceOf(const PlacementData& Place, uint32_t Number)
{
    if (Number < 1 || Place.Stride <= 0)
        return -1;
    int64_t Index = static_cast<int64_t>(Number) - 1;
    // Dividing instead of multiplying avoids overflow, and the whole stride must fit, not just its
    // start. With Stride 100 and MaxExtent 1000 the highest Index is 9: section 10 fills 900 to
    // 1000, section 11 is refused.
    if (Place.Stride > Place.MaxExtent || Index > (Place.MaxExtent - Place.Stride) / Place.Stride)
        return -1;
    return Index * Place.Stride;
}

}  // namespace

bool IsPlacedFile(const DecoderState& State, const FileEntry& File)
{
    // Compares addresses, so File must be the table's own element; a copy of it would never match.
    return State.Place.File != NoEntry && &State.Files.Entries.Items[State.Place.File] == &File;
}

bool PlaceCurrentSection(DecoderState& State)
{
    PlacementData& Place = State.Place;
    if (Place.File == NoEntry || Place.File != State.CurrentFile || Place.Broken || State.CurrentSection == NoEntry)
        return false;
    const FileEntry& File = State.Files.Entries.Items[State.CurrentFile];
    SectionEntry& Section = CurrentSection(State);
    // A section past the total is no part of the join.
    if (File.HasMax && Section.Number > File.MaxSection)
        return false;
    int64_t Start = PlaceOf(Place, Section.Number);
    if (Start < 0)
        return false;
    OpenPlacedOutput(State, Start);
    if (State.LastIoError != IoOk) {
        Place.Broken = true;
        return false;
    }
    // Marks the section as lying in the shared entry; set only after the open succeeded, since
    // EndPlacedSection and KeepPlacedSections rely on it.
    Section.TempIndex = PlacedTempIndex;
    return true;
}

bool EndPlacedSection(DecoderState& State)
{
    PlacementData& Place = State.Place;
    if (State.CurrentFile == NoEntry || State.CurrentSection == NoEntry)
        return false;
    SectionEntry& Section = CurrentSection(State);
    if (Section.TempIndex != PlacedTempIndex)
        return false;
    if (!Place.Spilled)
        return true;
    // Its file's sections are not all of one size: the rest go to temporary files.
    Place.Spilled = false;
    // Broken stops further placing for this file and makes PlacementFits fail, but sections
    // already placed keep their mark and can still be copied out.
    Place.Broken = true;
    Section.TempIndex = NoTempIndex;
    // The index identifies a file only together with its device, so it is recorded only when the
    // devices match.
    if (Place.SpillIdKnown && State.TempDeviceKnown && Place.SpillId.Device == State.TempDevice)
        Section.TempIndex = Place.SpillId.Index;
    return false;
}

void NotePlaceable(DecoderState& State)
{
    PlacementData& Place = State.Place;
    if (Place.File != NoEntry || Place.Unavailable || State.PlainPaths || State.ToStandardOutput || State.TestRun)
        return;
    Platform::PlacementLimits Limits = State.System->Placement();
    if (!Limits.Works) {
        Place.Unavailable = true;
        return;
    }
    const FileEntry& File = State.Files.Entries.Items[State.CurrentFile];
    const SectionEntry& Section = CurrentSection(State);
    // A yEnc file in parts is placed as sections are: each part at (number - 1) times the size
    // of the first whole one, which is where the copying join puts it when the parts are of one
    // size. Other files named by keys (posts, messages in parts) are not. A file with a section
    // whose check failed keeps every section in a temporary file of its own, where a good
    // repost can take the failed one's place.
    bool Yenc = File.Form == FileForm::Yenc && File.Yenc != NoEntry;
    if ((File.Form != FileForm::Sections && !Yenc) || (File.Yenc != NoEntry && !Yenc) || File.Assembled
        || File.Name.Empty() || (File.Name.View()[0] == KeyMark && !Yenc) || File.FailedParts > 0)
        return;
    // The last section may be shorter than the others.
    if (Section.Size < Limits.Minimum || Section.Size > Limits.Farthest || (File.Terminated && Section.Number == File.MaxSection))
        return;
    if (!OpenPlacementEntry(State, File.Mode)) {
        Place.Unavailable = true;
        return;
    }
    Place.File = State.CurrentFile;
    Place.Stride = Section.Size;
    Place.MaxExtent = Limits.Farthest;
    Place.Extent = 0;
    Place.Broken = false;
}

bool PlacementFits(const DecoderState& State, const FileEntry& File)
{
    const PlacementData& Place = State.Place;
    if (!IsPlacedFile(State, File) || Place.Broken || File.MaxSection < 1)
        return false;
    uint32_t Count = 0;
    int64_t Total = 0;
    for (uint32_t I = 0; I < File.Sections.Count; ++I) {
        const SectionEntry& Section = File.Sections.Items[I];
        if (Section.Number < 1 || Section.Number > File.MaxSection)
            continue;
        bool Last = Section.Number == File.MaxSection;
        if (Last ? Section.Size > Place.Stride : Section.Size != Place.Stride)
            return false;
        if (PlaceOf(Place, Section.Number) < 0)
            return false;
        ++Count;
        Total += Section.Size;
    }
    // Anything written past the file's end belongs to no section of it.
    return Count == File.MaxSection && Place.Extent <= Total;
}

bool SeekToPlace(DecoderState& State, const SectionEntry& Section)
{
    int64_t Start = PlaceOf(State.Place, Section.Number);
    return Start >= 0 && State.System->SeekFile(State.Place.Entry, Start);
}

void KeepPlacedSections(DecoderState& State, const FileEntry& File, bool OnlyUnjoined)
{
    // Needs Place.Entry still open, so it must run before AdoptPlacementEntry or EndPlacement
    // gives that handle up. Broken is not checked, as the bytes placed earlier are still wanted.
    Platform& System = *State.System;
    const PlacementData& Place = State.Place;
    if (!IsPlacedFile(State, File))
        return;
    for (uint32_t I = 0; I < File.Sections.Count; ++I) {
        const SectionEntry& Section = File.Sections.Items[I];
        int64_t Start = PlaceOf(Place, Section.Number);
        SystemName Path;
        FileHandle Temp;
        bool Joined = Section.Number >= 1 && Section.Number <= File.MaxSection;
        if (Section.TempIndex != PlacedTempIndex || (OnlyUnjoined && Joined) || Start < 0
            || !MakeSystemName(TempFileName(Section.TempNumber).View(), Path)
            || System.CreateExclusive(Path.Bytes, Temp) != IoOk)
            continue;
        CopyFileBytes(System, Place.Entry, Start, Section.Size, Temp);
        System.Close(Temp);
    }
}

void UnplaceFile(DecoderState& State, FileEntry& File)
{
    Platform& System = *State.System;
    if (!IsPlacedFile(State, File))
        return;
    for (uint32_t I = 0; I < File.Sections.Count; ++I) {
        SectionEntry& Section = File.Sections.Items[I];
        if (Section.TempIndex != PlacedTempIndex)
            continue;
        // A temporary file that cannot be made is no file of this run: its join reads nothing.
        Section.TempIndex = NoTempIndex;
        int64_t Start = PlaceOf(State.Place, Section.Number);
        SystemName Path;
        FileHandle Temp;
        if (Start < 0 || !MakeSystemName(TempFileName(Section.TempNumber).View(), Path)
            || System.CreateExclusive(Path.Bytes, Temp) != IoOk)
            continue;
        if (CopyFileBytes(System, State.Place.Entry, Start, Section.Size, Temp))
            NoteTempIdentity(State, Section, Temp);
        System.Close(Temp);
    }
    EndPlacement(State);
}

void EndPlacement(DecoderState& State)
{
    if (State.Place.File == NoEntry)
        return;
    // After an adoption the part name is empty, so the entry that became the output is not deleted
    // here. Unavailable is left as it is, while clearing File lets another file be placed.
    DropPlacementEntry(State);
    State.Place.File = NoEntry;
    State.Place.Stride = 0;
    State.Place.Extent = 0;
    State.Place.Broken = false;
}
