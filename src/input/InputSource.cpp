#include "input/InputSource.h"

#include "input/ArchiveInput.h"

long ReadInput(InputSource& Source, Platform& System, void* Bytes, size_t Count)
{
    if (Source.Archive != nullptr)
        return ReadArchive(*Source.Archive, Bytes, Count);
    if (!Source.Fresh || !Source.Detect)
        return System.Read(Source.File, Bytes, Count);
    // A short first block: all the detection needs, and no more to hand on when it is packed.
    Source.Fresh = false;
    size_t First = Count < PackedSniffSize ? Count : PackedSniffSize;
    long Got = System.Read(Source.File, Bytes, First);
    if (Got <= 0)
        return Got;
    const char* Start = static_cast<const char*>(Bytes);
    PackedForm Form = LookForPackedForm(Start, static_cast<size_t>(Got));
    if (Form == PackedForm::None)
        return Got;
    Source.Archive = OpenArchive(System, Source.File, Form, Start, static_cast<size_t>(Got), Source.Size);
    return 0;
}
