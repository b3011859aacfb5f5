/*
 * Routes the plain search and marker to the scalar forms and offers no AVX2 marker.
 */
#include "scan/LineEnd.h"

size_t FindLineEnd(const char* Buffer, size_t From, size_t To)
{
    return FindLineEndScalar(Buffer, From, To);
}

LineEndMarker PlainLineEndMarker()
{
    return MarkLineEndsScalar;
}

LineEndMarker Avx2LineEndMarker()
{
    return nullptr;
}
