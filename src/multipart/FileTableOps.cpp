#include "multipart/FileTableOps.h"

#include "state/DecoderState.h"
#include "state/HashSlots.h"
#include "multipart/Placement.h"
#include "output/OutputNames.h"
#include "output/OutputWriter.h"
#include "posts/Articles.h"
#include "text/Messages.h"

namespace {

// The key of (file, section number) in Received, one to one: the low 20 bits of the number and
// the low 11 of the file index make the low 31 bits, the rest lie above. The sections below
// 1,048,576 of the first 2,048 files so give keys that fit the set's narrow slots.
uint64_t SectionKey(int32_t FileIndex, uint32_t Number)
{
    // Passing through the unsigned 32-bit type keeps a negative index from being sign-extended
    // over the upper half of the key.
    uint64_t File = static_cast<uint32_t>(FileIndex);
    // File 1, section 3 gives 3 + 1 * 2^20 = 1048579. Section 1048576 of file 0 has its low 20
    // bits clear and its next bit at position 31, so it gives 2^31 and cannot meet a key of
    // another file.
    return (Number & 0xFFFFFu) | (File & 0x7FFu) << 20 | static_cast<uint64_t>(Number >> 20) << 31
        | (File >> 11) << 43;
}

// ---- NameIndex

// Points the slot of the entry Old at FileIndex, a new entry of the same name.
void ReindexFileName(FileTable& Files, int32_t Old, int32_t FileIndex)
{
    const NameIndex& Index = Files.ByName;
    uint32_t Mask = Index.Capacity - 1;
    uint32_t At = static_cast<uint32_t>(HashName(Files.Entries.Items[Old].Name.View())) & Mask;
    while (Index.Slots[At] != Old)
        At = (At + 1) & Mask;
    Index.Slots[At] = FileIndex;
}

void IndexFileName(Platform& System, FileTable& Files, int32_t FileIndex)
{
    // Hashes are worked out from the entry's stored name, so Name must be set before the file is
    // indexed and must not change afterwards.
    auto HomeOf = [&Files](int32_t Entry) { return HashName(Files.Entries.Items[Entry].Name.View()); };
    MakeRoom(System, Files.ByName, NoEntry, HomeOf);
    PlaceEntry(Files.ByName.Slots, Files.ByName.Capacity, NoEntry, HomeOf(FileIndex), FileIndex);
    ++Files.ByName.Used;
}

// Probes slot by slot from the name's hash, wrapping at the end. The mask needs a capacity that is
// a power of two, and a search for an unknown name ends only at a free slot, so the index must
// never be full.
int32_t FindFile(const FileTable& Files, std::string_view Name)
{
    const NameIndex& Index = Files.ByName;
    // With no slots yet the mask would wrap to all ones and the probe would read through a table
    // that does not exist.
    if (Index.Capacity == 0)
        return NoEntry;
    uint32_t Mask = Index.Capacity - 1;
    for (uint32_t At = static_cast<uint32_t>(HashName(Name)) & Mask;; At = (At + 1) & Mask) {
        int32_t Candidate = Index.Slots[At];
        if (Candidate == NoEntry || Files.Entries.Items[Candidate].Name.View() == Name)
            return Candidate;
    }
}

void ReportDuplicate(DecoderState& State)
{
    ConsoleLine Line = StartLine(State);
    Add(Line, MessageId::DuplicateSection);
    Add(Line, " ");
    AddNumber(Line, State.SectionNumber);
    Add(Line, " ");
    Add(Line, MessageId::OfFile);
    Add(Line, " ");
    AddName(Line, IsPostKey(State.FileName.View()) ? State.OutputName.View() : State.FileName.View());
    PrintError(State, Line);
    State.Skipping = true;
}

void ReportMaxMismatch(DecoderState& State)
{
    PrintError(State, MessageId::MaxSectionMismatch);
    State.Skipping = true;
}

bool HasSection(const DecoderState& State, int32_t FileIndex, uint32_t Number)
{
    return FindKey(State.Files.Received, SectionKey(FileIndex, Number)) >= 0;
}

// How many of the numbers Low..High the file holds, counted by whichever is shorter: the
// numbers of the range (looked up one by one) or the file's own sections.
uint32_t CountBetween(const DecoderState& State, int32_t FileIndex, uint32_t Low, uint32_t High)
{
    const FileEntry& File = State.Files.Entries.Items[FileIndex];
    uint32_t Count = 0;
    // Callers pass Low at least 1 and not above High, so the length of the range cannot wrap to
    // zero.
    if (High - Low + 1 <= File.Sections.Count) {
        for (uint32_t N = Low; N <= High; ++N)
            Count += HasSection(State, FileIndex, N) ? 1 : 0;
        return Count;
    }
    for (uint32_t I = 0; I < File.Sections.Count; ++I) {
        uint32_t N = File.Sections.Items[I].Number;
        Count += (N >= Low && N <= High) ? 1 : 0;
    }
    return Count;
}

// The section of the file numbered Number whose only copy failed its checks (a yEnc part), or
// NoEntry.
int32_t FailedCopy(const DecoderState& State, int32_t FileIndex, uint32_t Number)
{
    const FileEntry& File = State.Files.Entries.Items[FileIndex];
    // A section written to its place has no copy of its own to keep beside another.
    if (File.FailedParts == 0 || IsPlacedFile(State, File))
        return NoEntry;
    bool Failed = false;
    if (File.Yenc == NoEntry) {
        Failed = FindKey(State.Files.FailedSections, SectionKey(FileIndex, Number)) >= 0;
    } else {
        const YencFileEntry& Entry = State.Files.Yenc.Items[File.Yenc];
        for (uint32_t I = 0; I < Entry.Parts.Count && !Failed; ++I)
            Failed = Entry.Parts.Items[I].Number == Number && Entry.Parts.Items[I].Damaged;
    }
    if (!Failed)
        return NoEntry;
    for (uint32_t I = 0; I < File.Sections.Count; ++I)
        if (File.Sections.Items[I].Number == Number)
            return static_cast<int32_t>(I);
    return NoEntry;
}

// The repost of section Failed of the file: a section entry of its own, in a temporary file of
// its own, which replaces Failed's only if it passes its checks (SettleRepost). Its number is
// counted once.
void AddRepostEntry(DecoderState& State, int32_t FileIndex, int32_t Failed)
{
    Platform& System = *State.System;
    FileEntry& File = State.Files.Entries.Items[FileIndex];
    uint32_t At = GrowByOne(System, File.Sections);
    SectionEntry& Section = File.Sections.Items[At];
    Section.Number = State.SectionNumber;
    Section.TempNumber = NextTempNumber(State);
    Section.Size = 0;
    Section.TempIndex = NoTempIndex;
    Assign(State.OutName, TempFileName(Section.TempNumber).View());
    State.CurrentSection = static_cast<int32_t>(At);
    State.CurrentFile = FileIndex;
    State.RepostOf = Failed;
    State.RepostFile = FileIndex;
    State.RepostVerdict = -1;
    State.RepostEnded = false;
    InsertKey(System, State.Files.PendingTemps, static_cast<uint32_t>(Section.TempNumber));
}

// Keeps InRangeCount equal to the number of held sections within 1..CountedMax as one is added
// (+1) or dropped (-1). Numbers above CountedMax are left for CountSectionsInRange to pick up when
// it widens the range.
void NoteSectionNumber(FileEntry& File, uint32_t Number, int Direction)
{
    if (Number >= 1 && Number <= File.CountedMax)
        File.InRangeCount = static_cast<uint32_t>(static_cast<int64_t>(File.InRangeCount) + Direction);
}

}  // namespace

// Only the stretch between the last counted maximum and the present one is examined. If 1..3 was
// counted and the maximum is now 5, sections 4 and 5 are added; if it falls from 5 to 3, they are
// subtracted.
uint32_t CountSectionsInRange(DecoderState& State, int32_t FileIndex)
{
    FileEntry& File = State.Files.Entries.Items[FileIndex];
    uint32_t Old = File.CountedMax, New = File.MaxSection;
    if (New > Old)
        File.InRangeCount += CountBetween(State, FileIndex, Old + 1u, New);
    else if (New < Old)
        File.InRangeCount -= CountBetween(State, FileIndex, New + 1u, Old);
    File.CountedMax = New;
    return File.InRangeCount;
}

bool FileComplete(DecoderState& State, int32_t FileIndex)
{
    const FileEntry& File = State.Files.Entries.Items[FileIndex];
    // A part that failed its checks may still come again whole: such a file waits.
    return File.HasMax && File.MaxSection >= 1 && File.FailedParts == 0
        && CountSectionsInRange(State, FileIndex) == File.MaxSection;
}

// A total stated by the section must equal the file's. Without one, the section number is held
// against the file's known total, or, when there is none, raises MaxSection, which then means the
// highest number seen. A mismatch shows only in Skipping.
void CheckMaxSection(DecoderState& State, FileEntry& File)
{
    if (State.HaveMax) {
        if (File.MaxSection != State.MaxSection)
            ReportMaxMismatch(State);
        return;
    }
    if (File.HasMax) {
        if (State.SectionNumber > File.MaxSection)
            ReportMaxMismatch(State);
        return;
    }
    if (State.SectionNumber > File.MaxSection)
        File.MaxSection = State.SectionNumber;
}

namespace {

// A total that comes after parts without one becomes the known file's, where it can be.
void AdoptLateTotal(DecoderState& State)
{
    int32_t Found = FindFile(State.Files, State.FileName.View());
    if (!State.HaveMax || Found == NoEntry)
        return;
    FileEntry& File = State.Files.Entries.Items[Found];
    // With sections 1 and 2 seen, a total of 5 is adopted. With section 7 seen it is not, and
    // CheckMaxSection then reports 7 against 5.
    if (!File.HasMax && File.MaxSection <= State.MaxSection) {
        File.HasMax = true;
        File.MaxSection = State.MaxSection;
    }
}

}  // namespace

// Fills in the section fields of the state and registers the part; FileName and OutputName must
// already be set.
void RegisterFormPart(DecoderState& State, uint32_t Number, bool HasTotal, uint32_t Total)
{
    State.SectionMode = true;
    State.SectionNumber = Number;
    State.HaveMax = HasTotal;
    State.MaxSection = HasTotal ? Total : 0;
    State.HaveFiletime = false;
    // Cleared first, because UpdateFileEntry takes a set flag for a refusal and would drop the
    // part without a message.
    State.Skipping = false;
    // Must come before registration, or the new total would be compared with the highest number
    // seen so far and refused.
    AdoptLateTotal(State);
    RegisterSection(State);
}

void RegisterSection(DecoderState& State)
{
    // A repost that showed no check line before the next section proved nothing.
    SettleRepost(State, false);
    int32_t Found = FindFile(State.Files, State.FileName.View());
    // A file of that name joined already: this is the next posting of the name, a file of its own.
    if (Found != NoEntry && !State.Files.Entries.Items[Found].Assembled) {
        UpdateFileEntry(State, Found);
        return;
    }
    int32_t FileIndex = static_cast<int32_t>(GrowByOne(*State.System, State.Files.Entries));
    NewFileEntry(State, FileIndex);
}

void NewFileEntry(DecoderState& State, int32_t FileIndex)
{
    FileEntry& File = State.Files.Entries.Items[FileIndex];
    File.HasMax = State.HaveMax;
    File.MaxSection = State.HaveMax ? State.MaxSection : 0;
    CheckMaxSection(State, File);
    File.Name = State.FileName;
    File.OutputName = State.OutputName;
    File.CalcSize = 0;
    File.CalcSum = 0;
    File.Assembled = false;
    File.HasEntireSum = false;
    File.Terminated = false;
    File.FileTime = State.HaveFiletime ? State.FileTime : 0;
    File.InRangeCount = 0;
    File.CountedMax = 0;
    File.Mode = NewFileMode;
    File.Unwritten = false;
    File.Renamed = false;
    File.Yenc = NoEntry;
    File.FailedParts = 0;
    File.Form = State.ArticlePartOpen ? FileForm::NumberedPosts : FileForm::Sections;
    File.InputName = State.ArticlePartOpen ? State.ArticleName : State.HeaderName;
    File.SectionSums = File.SectionSumBad = File.SectionSizeBad = false;
    int32_t Earlier = FindFile(State.Files, File.Name.View());
    if (Earlier != NoEntry && Earlier != FileIndex)
        ReindexFileName(State.Files, Earlier, FileIndex);
    else
        IndexFileName(*State.System, State.Files, FileIndex);
    AddSectionEntry(State, FileIndex);
    State.CurrentFile = FileIndex;
}

void UpdateFileEntry(DecoderState& State, int32_t FileIndex)
{
    FileEntry& File = State.Files.Entries.Items[FileIndex];
    if (File.Assembled) {
        ReportDuplicate(State);
        return;
    }
    CheckMaxSection(State, File);
    if (State.Skipping)
        return;
    if (State.HaveFiletime)
        File.FileTime = State.FileTime;
    if (HasSection(State, FileIndex, State.SectionNumber)) {
        // A repost of a part whose copy failed its checks may mend it; two good copies keep the
        // first.
        int32_t Failed = FailedCopy(State, FileIndex, State.SectionNumber);
        if (Failed == NoEntry) {
            ReportDuplicate(State);
            return;
        }
        AddRepostEntry(State, FileIndex, Failed);
        return;
    }
    // Only a begin line makes the two names differ: its name is the one to write.
    if (!(State.OutputName == State.FileName))
        File.OutputName = State.OutputName;
    AddSectionEntry(State, FileIndex);
    State.CurrentFile = FileIndex;
}

// Records the section and makes its temporary file name the current output name. Callers rule out
// duplicates first, since nothing here checks for them.
void AddSectionEntry(DecoderState& State, int32_t FileIndex)
{
    Platform& System = *State.System;
    FileEntry& File = State.Files.Entries.Items[FileIndex];
    uint32_t At = GrowByOne(System, File.Sections);
    SectionEntry& Section = File.Sections.Items[At];
    Section.Number = State.SectionNumber;
    Section.TempNumber = NextTempNumber(State);
    Section.Size = 0;
    Section.TempIndex = NoTempIndex;
    Assign(State.OutName, TempFileName(Section.TempNumber).View());
    State.CurrentSection = static_cast<int32_t>(At);
    InsertKey(System, State.Files.Received, SectionKey(FileIndex, Section.Number));
    InsertKey(System, State.Files.PendingTemps, static_cast<uint32_t>(Section.TempNumber));
    NoteSectionNumber(File, Section.Number, +1);
}

// Number replaces even a total already known. The in-range count is brought into line by the next
// CountSectionsInRange.
void MarkTerminated(DecoderState& State, int32_t FileIndex, uint32_t Number)
{
    FileEntry& File = State.Files.Entries.Items[FileIndex];
    File.Terminated = true;
    File.HasMax = true;
    File.MaxSection = Number;
}

// Gives the current section the next temporary number and output name; its section number and
// received key stay. CurrentFile and CurrentSection must both be valid.
void RenumberCurrentSection(DecoderState& State)
{
    SectionEntry& Section =
        State.Files.Entries.Items[State.CurrentFile].Sections.Items[State.CurrentSection];
    ForgetTempNumber(State, Section.TempNumber);
    // Added as unsigned, since signed overflow at the largest value would be undefined.
    State.LastTempNumber = static_cast<int32_t>(static_cast<uint32_t>(State.LastTempNumber) + 1);
    Section.TempNumber = State.LastTempNumber;
    Assign(State.OutName, TempFileName(Section.TempNumber).View());
    InsertKey(*State.System, State.Files.PendingTemps, static_cast<uint32_t>(Section.TempNumber));
}

void DropCurrentSection(DecoderState& State)
{
    FileEntry& File = State.Files.Entries.Items[State.CurrentFile];
    SectionEntry& Section = File.Sections.Items[State.CurrentSection];
    ForgetTempNumber(State, Section.TempNumber);
    // A repost was never counted: the copy it would have replaced still is.
    if (State.RepostOf == NoEntry) {
        EraseKey(State.Files.Received, SectionKey(State.CurrentFile, Section.Number));
        NoteSectionNumber(File, Section.Number, -1);
    }
    State.RepostOf = NoEntry;
    State.RepostFile = NoEntry;
    // The current section is always the last one added to its file.
    --File.Sections.Count;
    State.CurrentSection = NoEntry;
}

void NoteSectionFailed(DecoderState& State)
{
    if (State.CurrentFile == NoEntry || State.RepostOf != NoEntry)
        return;
    FileEntry& File = State.Files.Entries.Items[State.CurrentFile];
    uint64_t Key = SectionKey(State.CurrentFile, State.SectionNumber);
    if (File.Assembled || File.Yenc != NoEntry || FindKey(State.Files.FailedSections, Key) >= 0)
        return;
    InsertKey(*State.System, State.Files.FailedSections, Key);
    ++File.FailedParts;
}

bool SettleRepost(DecoderState& State, bool Passed)
{
    if (State.RepostOf == NoEntry || State.RepostFile == NoEntry)
        return false;
    State.CurrentFile = State.RepostFile;
    FileEntry& File = State.Files.Entries.Items[State.CurrentFile];
    SectionEntry& Repost = File.Sections.Items[File.Sections.Count - 1];
    SectionEntry& Failed = File.Sections.Items[State.RepostOf];
    // The copy that stays goes on waiting for its join; the other's temporary file goes, but
    // for a repost that showed no check line: unproven, its bytes stay in it for the user.
    SectionEntry& Dropped = Passed ? Failed : Repost;
    ForgetTempNumber(State, Dropped.TempNumber);
    if (Passed || State.RepostVerdict >= 0)
        DeleteFile(State, TempFileName(Dropped.TempNumber).View());
    if (Passed) {
        Failed.TempNumber = Repost.TempNumber;
        Failed.Size = Repost.Size;
        Failed.TempIndex = Repost.TempIndex;
        --File.FailedParts;
        if (File.Yenc == NoEntry)
            EraseKey(State.Files.FailedSections, SectionKey(State.CurrentFile, Failed.Number));
        // Every section's check passed now: the file's report says so.
        if (File.FailedParts == 0)
            File.SectionSumBad = File.SectionSizeBad = false;
    }
    --File.Sections.Count;
    State.RepostOf = NoEntry;
    State.RepostFile = NoEntry;
    State.CurrentSection = NoEntry;
    return Passed;
}

bool NoteRepostOutcome(DecoderState& State, int Verdict, bool Ended)
{
    if (Verdict >= 0)
        State.RepostVerdict = Verdict;
    State.RepostEnded = State.RepostEnded || Ended;
    if (State.RepostVerdict < 0 || !State.RepostEnded)
        return false;
    return SettleRepost(State, State.RepostVerdict == 1) && FileComplete(State, State.CurrentFile);
}

void ForgetTempNumber(DecoderState& State, int32_t TempNumber)
{
    EraseKey(State.Files.PendingTemps, static_cast<uint32_t>(TempNumber));
}

void ReleaseFileTable(DecoderState& State)
{
    Platform& System = *State.System;
    FileTable& Files = State.Files;
    for (uint32_t I = 0; I < Files.Entries.Count; ++I)
        ReleaseArray(System, Files.Entries.Items[I].Sections);
    ReleaseArray(System, Files.Entries);
    for (uint32_t I = 0; I < Files.Yenc.Count; ++I)
        ReleaseArray(System, Files.Yenc.Items[I].Parts);
    ReleaseArray(System, Files.Yenc);
    if (Files.ByName.Slots != nullptr)
        System.ReleaseBlock(Files.ByName.Slots, sizeof(int32_t) * Files.ByName.Capacity);
    Files.ByName = NameIndex{};
    ReleaseKeySet(System, Files.Received);
    ReleaseKeySet(System, Files.PendingTemps);
    ReleaseKeySet(System, Files.FailedSections);
    State.CurrentFile = NoEntry;
    State.CurrentSection = NoEntry;
}

int32_t FindFileIndex(DecoderState& State, std::string_view Name)
{
    return FindFile(State.Files, Name);
}

// The view refers to the entry's text and must not outlive it.
std::string_view ShownFileName(const FileEntry& File)
{
    return IsPostKey(File.Name.View()) ? File.OutputName.View() : File.Name.View();
}

// Remembers the temporary file's index for IsSameTemp. The first file identified fixes the one
// device kept; a file on another device, or one that cannot be identified, keeps NoTempIndex and
// so never matches.
void NoteTempIdentity(DecoderState& State, SectionEntry& Section, FileHandle File)
{
    FileIdentity Id;
    Section.TempIndex = NoTempIndex;
    if (!State.System->IdentifyOpen(File, Id))
        return;
    if (!State.TempDeviceKnown) {
        State.TempDevice = Id.Device;
        State.TempDeviceKnown = true;
    }
    if (Id.Device == State.TempDevice)
        Section.TempIndex = Id.Index;
}

// An index tells files apart only within one device, so both must agree.
bool IsSameTemp(const DecoderState& State, const SectionEntry& Section, const FileIdentity& Id)
{
    return Section.TempIndex != NoTempIndex && State.TempDeviceKnown && Id.Device == State.TempDevice
        && Id.Index == Section.TempIndex;
}
