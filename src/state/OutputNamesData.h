// The table of the names the run's single-part outputs were written under (its operations are
// in output/OutputNames.h).
#pragma once

#include <cstdint>

#include "state/GrowableArray.h"
#include "state/HashIndexData.h"

// The final names the outputs of this run were given: no later output of the run may replace
// one, whatever name its header gives.
struct WrittenName {
    uint32_t At;            // its name in Bytes
    uint32_t FinalLength;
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
