// ArchiveInput for the build without libarchive (Windows: Debian has no libarchive for
// mingw-w64, and zlib is linked in already for CRC-32). A gzip stream is one entry without a
// name; every other form is recognised and said unsupported.
#include "input/ArchiveInput.h"

#include <new>

#include "input/GzipStream.h"
#include "input/InputSource.h"
#include "text/FixedText.h"

struct ArchiveInput {
    GzipStream* Gzip = nullptr;  // null: a form this build does not read
    bool Started = false;        // the one entry has been handed out
    bool Broken = false;
    bool Told = false;
    FixedText<256> Problem;
};

ArchiveInput* OpenArchive(Platform& System, FileHandle File, PackedForm Form, const char* First, size_t Count,
                          uint64_t)
{
    ArchiveInput* In = new (System.TakeBlock(sizeof(ArchiveInput))) ArchiveInput;
    if (Form == PackedForm::Gzip) {
        In->Gzip = OpenGzip(System, File, First, Count);
        return In;
    }
    Assign(In->Problem, PackedFormName(Form));
    Append(In->Problem, " input is not read by this build (gzip only)");
    In->Broken = true;
    return In;
}

void CloseArchive(Platform& System, ArchiveInput* Archive)
{
    if (Archive->Gzip != nullptr)
        CloseGzip(System, Archive->Gzip);
    Archive->~ArchiveInput();
    System.ReleaseBlock(Archive, sizeof(ArchiveInput));
}

EntryStep NextArchiveEntry(ArchiveInput& In)
{
    if (In.Broken) {
        if (In.Told)
            return EntryStep::End;
        In.Told = true;
        return EntryStep::Damaged;
    }
    if (In.Started)
        return EntryStep::End;
    In.Started = true;
    return EntryStep::Entry;
}

long ReadArchive(ArchiveInput& In, void* Bytes, size_t Count)
{
    if (In.Broken)
        return 0;
    long Got = InflateGzip(*In.Gzip, Bytes, Count);
    if (Got >= 0)
        return Got;
    // Told by the reader's owner as it is met: nothing more is read.
    Assign(In.Problem, GzipProblem(*In.Gzip));
    In.Broken = true;
    In.Told = true;
    return -IoArchiveProblem;
}

std::string_view ArchiveEntryName(const ArchiveInput&)
{
    return {};
}

uint64_t ArchiveFileBytes(const ArchiveInput& Archive)
{
    return Archive.Gzip != nullptr ? GzipFileBytes(*Archive.Gzip) : 0;
}

std::string_view ArchiveProblem(const ArchiveInput& Archive)
{
    return Archive.Problem.View();
}
