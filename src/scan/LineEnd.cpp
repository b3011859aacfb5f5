#include "scan/LineEnd.h"

size_t FindLineEndScalar(const char* Buffer, size_t From, size_t To)
{
    for (size_t At = From; At < To; ++At)
        if (IsLineEnd(static_cast<unsigned char>(Buffer[At])))
            return At;
    return To;
}

LineEndSearch BestLineEndSearch()
{
    LineEndSearch Avx2 = Avx2LineEndSearch();
    return Avx2 != nullptr ? Avx2 : FindLineEnd;
}
