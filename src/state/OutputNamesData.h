// The table of the names the run's single-part outputs were written under (its operations are
// in output/OutputNames.h).
#pragma once

#include <cstdint>

#include "state/GrowableArray.h"
#include "state/HashIndexData.h"

// The final names the single-part outputs of this run were written under, each with the name
// its begin line gave: a different file that reduces to the same name must not replace one.
struct WrittenName {
    uint32_t At;            // its two names in Bytes: the final name, then the begin line's
    uint16_t FinalLength;
    uint16_t BeginLength;
    uint32_t NextNumber;    // the first N not yet tried for BASE~N.EXT of this final name
                            // (0: none tried), so that choosing among many stays linear
};

struct WrittenNames {
    GrowableArray<WrittenName> Entries;
    NameIndex ByFinal;        // finds an entry by its final name
    char* Bytes = nullptr;    // the names, back to back, from the run's heap
    uint32_t Capacity = 0;
    uint32_t Used = 0;
};
