#include "input/InputSource.h"

#include "input/ArchiveInput.h"

namespace {

// What the archive reader has read of the file since the last call.
size_t NewFileBytes(InputSource& Source)
{
    uint64_t Now = ArchiveFileBytes(*Source.Archive);
    size_t New = static_cast<size_t>(Now - Source.Counted);
    Source.Counted = Now;
    return New;
}

long Counted(long Got, size_t& FileBytes)
{
    FileBytes = Got > 0 ? static_cast<size_t>(Got) : 0;
    return Got;
}

}  // namespace

long ReadInput(InputSource& Source, Platform& System, void* Bytes, size_t Count, size_t& FileBytes)
{
    if (Source.Archive != nullptr) {
        long Got = ReadArchive(*Source.Archive, Bytes, Count);
        FileBytes = NewFileBytes(Source);
        return Got;
    }
    if (!Source.Fresh || !Source.Detect || Count == 0)
        return Counted(System.Read(Source.File, Bytes, Count), FileBytes);
    // A short first block: all the detection needs, and no more to hand on when it is packed.
    Source.Fresh = false;
    size_t First = Count < PackedSniffSize ? Count : PackedSniffSize;
    // A pipe may give fewer bytes a read: the form is told by all of them, however they come.
    char* Start = static_cast<char*>(Bytes);
    size_t Have = 0;
    while (Have < First) {
        long Got = System.Read(Source.File, Start + Have, First - Have);
        if (Got <= 0) {
            if (Have == 0)
                return Counted(Got, FileBytes);
            break;
        }
        Have += static_cast<size_t>(Got);
    }
    long Got = Counted(static_cast<long>(Have), FileBytes);
    PackedForm Form = LookForPackedForm(Start, Have);
    if (Form == PackedForm::None)
        return Got;
    Source.Archive = OpenArchive(System, Source.File, Form, Start, static_cast<size_t>(Got), Source.Size);
    return 0;
}
