#include "yenc/YencDecode.h"

YencKernel Ssse3YencKernel()
{
    return nullptr;
}

YencKernel Avx2YencKernel()
{
    return nullptr;
}

YencKernel SimdYencKernel()
{
    return nullptr;
}

YencKernel Avx512YencKernel()
{
    return nullptr;
}
